/*
 * Runs a text edit over a grid cell and reports the result when the focus leaves. Key handlers do
 * not finish the edit themselves: they note the ending key and give the focus to the grid, so
 * OnKillFocus is the common way out for keys, EndEdit and clicks elsewhere. It notifies the owner
 * once and posts the close that leads to PostNcDestroy, where the object deletes itself; it must
 * therefore be created with new.
 */
#include "settings/GridInPlaceEdit.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CGridInPlaceEdit, CTevEdit)
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_CHAR()
  ON_WM_KILLFOCUS()
  ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

namespace {

// Home and End are not listed, so they keep moving the caret inside the text.
bool IsCellNavigationKey(UINT key) {
  return key == VK_PRIOR || key == VK_NEXT || key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
}

}  // namespace

CGridInPlaceEdit::CGridInPlaceEdit(CWnd* grid, const CRect& cell, DWORD style, UINT id, int row, int column,
                                   const CString& text, UINT firstKey)
    : m_nRow(row), m_nColumn(column), m_strInitial(text), m_bExitOnArrows(firstKey != 1) {
  if (!Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | style, cell, grid, id)) return;
  if (grid) SetFont(grid->GetFont());
  SetWindowText(text);
  SetFocus();
  switch (firstKey) {
    case 1:
    case VK_RETURN:
      SetSel(text.GetLength(), text.GetLength());
      break;
    case VK_BACK:
      SetSel(text.GetLength(), text.GetLength());
      SendMessage(WM_CHAR, VK_BACK, 0);
      break;
    default:
      SetSel(0, -1);
      // Space and the navigation keys only select; any other key is typed over the text.
      if (firstKey < VK_SPACE || firstKey > VK_DOWN) SendMessage(WM_CHAR, firstKey, 0);
      break;
  }
}

BOOL CGridInPlaceEdit::PreTranslateMessage(MSG* pMsg) {
  // Enter, Tab and Escape are the edit's, not the surrounding dialog's.
  if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) {
    ::TranslateMessage(pMsg);
    ::DispatchMessage(pMsg);
    // Already dispatched above, so TRUE stops a second dispatch. TranslateMessage is needed there
    // to produce the WM_CHAR that OnChar handles.
    return TRUE;
  }
  if (pMsg->message == WM_SYSCHAR) return TRUE;
  return CTevEdit::PreTranslateMessage(pMsg);
}

UINT CGridInPlaceEdit::OnGetDlgCode() { return DLGC_WANTALLKEYS; }

void CGridInPlaceEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  m_nPressed = (int)nChar;
  // An edit opened with key code 1 keeps these keys for the caret unless Ctrl is held.
  if (IsCellNavigationKey(nChar) && (m_bExitOnArrows || ::GetKeyState(VK_CONTROL) < 0)) {
    m_nLastKey = (int)nChar;
    EndEdit();
    return;
  }
  if (nChar == VK_ESCAPE) {
    // The old text must be back before EndEdit, because OnKillFocus reports whatever the window
    // then contains.
    SetWindowText(m_strInitial);
    m_nLastKey = (int)nChar;
    EndEdit();
    return;
  }
  CTevEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CGridInPlaceEdit::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Only a key that went down here: the release of the Enter that opened the edit is not an end.
  if ((nChar == VK_TAB || nChar == VK_RETURN || nChar == VK_ESCAPE) && m_nPressed == (int)nChar) {
    m_nLastKey = (int)nChar;
    EndEdit();
    return;
  }
  CTevEdit::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CGridInPlaceEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Ended on their release; as characters they would only beep or insert a tab.
  if (nChar == VK_TAB || nChar == VK_RETURN || nChar == VK_ESCAPE) return;
  // The base class inserts the character first, so Widen measures the new text.
  CTevEdit::OnChar(nChar, nRepCnt, nFlags);
  Widen();
}

void CGridInPlaceEdit::Widen() {
  CWnd* grid = GetParent();
  if (!grid) return;
  CString text;
  GetWindowText(text);
  CClientDC dc(this);
  CFont* old = dc.SelectObject(GetFont());
  const CSize size = dc.GetTextExtent(text);
  dc.SelectObject(old);
  CRect bounds, client;
  GetWindowRect(&bounds);
  grid->ScreenToClient(&bounds);
  grid->GetClientRect(&client);
  // Grows only, and no further than the grid's client edge. With the left edge at 40 and text 100
  // wide, right becomes 145, or 130 if the client area ends there.
  const int right = std::min(bounds.left + (int)size.cx + 5, (int)client.right);
  if (right > bounds.right) SetWindowPos(nullptr, 0, 0, right - bounds.left, bounds.Height(), SWP_NOMOVE | SWP_NOZORDER);
}

void CGridInPlaceEdit::EndEdit() {
  if (CWnd* grid = GetParent()) grid->SetFocus();
}

void CGridInPlaceEdit::OnKillFocus(CWnd* pNewWnd) {
  CTevEdit::OnKillFocus(pNewWnd);
  if (m_bEnded) return;
  // Set before the owner is told, since its handler may move the focus and bring control back
  // here.
  m_bEnded = TRUE;
  CString text;
  GetWindowText(text);
  GridCellEditEnd end{};
  end.hdr.hwndFrom = m_hWnd;
  end.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
  end.hdr.code = GVN_END_CELL_EDIT;
  end.row = m_nRow;
  end.column = m_nColumn;
  end.text = text;
  end.lastKey = m_nLastKey;
  CWnd* owner = GetOwner();
  if (!owner) owner = GetParent();
  // Sent, not posted: the record and its text pointer refer to locals of this function.
  if (owner) owner->SendMessage(WM_NOTIFY, end.hdr.idFrom, (LPARAM)&end);
  PostMessage(WM_CLOSE, 0, 0);
}

void CGridInPlaceEdit::PostNcDestroy() { delete this; }
