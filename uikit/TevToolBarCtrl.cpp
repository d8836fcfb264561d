/*
 * Builds a toolbar from the command ids in m_ids and a bitmap strip in the same order, then
 * answers the control's mouse messages and notifications. One index serves the id, the image and
 * the record kept in m_pButtons, from which customisation is answered. The ids must be filled in
 * before Create or LoadButtons runs, because the button count is taken from them. Message map
 * handlers pass mouse messages on to virtual methods that a derived class can override.
 */
#include "uikit/TevToolBarCtrl.h"

#include <cstring>

#include "uikit/GbkText.h"

const char CTevToolBarCtrl::kStateKey[] = "Software\\Microsoft\\VC40\\Samples\\CtrlDemo";
const char CTevToolBarCtrl::kStateValue[] = "Standard Tool Bar";

BEGIN_MESSAGE_MAP(CTevToolBarCtrl, CToolBarCtrl)
  AFX_MAP_ENTRY(WM_LBUTTONDOWN, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDownMsg),
  AFX_MAP_ENTRY(WM_LBUTTONUP, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonUpMsg),
  AFX_MAP_ENTRY(WM_RBUTTONDOWN, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDownMsg),
  AFX_MAP_ENTRY(WM_RBUTTONUP, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonUpMsg),
  ON_NOTIFY_REFLECT_EX(TBN_GETBUTTONINFO, OnGetButtonInfo)
  ON_NOTIFY_REFLECT_EX(TBN_BEGINDRAG, OnBeginDrag)
  ON_NOTIFY_REFLECT_EX(TBN_ENDDRAG, OnEndDrag)
  ON_NOTIFY_REFLECT_EX(TBN_BEGINADJUST, OnBeginAdjust)
  ON_NOTIFY_REFLECT_EX(TBN_ENDADJUST, OnEndAdjust)
  ON_NOTIFY_REFLECT_EX(TBN_RESET, OnReset)
  ON_NOTIFY_REFLECT_EX(TBN_QUERYINSERT, OnQueryInsertOrDelete)
  ON_NOTIFY_REFLECT_EX(TBN_QUERYDELETE, OnQueryInsertOrDelete)
  ON_NOTIFY_REFLECT_EX(TBN_TOOLBARCHANGE, OnToolBarChange)
  ON_NOTIFY_REFLECT_EX(TBN_CUSTHELP, OnCustHelp)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFF, OnToolTipTextA)
END_MESSAGE_MAP()

CTevToolBarCtrl::CTevToolBarCtrl() : m_pButtons(nullptr) {}

// During destruction the virtual call reaches this class's ClearButtons, not an override further
// down.
CTevToolBarCtrl::~CTevToolBarCtrl() { ClearButtons(); }

BOOL CTevToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, UINT bitmapId,
                             int bitmapWidth, int bitmapHeight, int buttonWidth, int buttonHeight) {
  BOOL ok = CToolBarCtrl::Create(dwStyle, rect, pParentWnd, nID);
  // LoadButtons works by sending messages to the control, so the window has to exist first.
  if (ok) LoadButtons(bitmapId, bitmapWidth, bitmapHeight, buttonWidth, buttonHeight);
  return ok;
}

BOOL CTevToolBarCtrl::LoadButtons(UINT bitmapId, int bitmapWidth, int bitmapHeight, int buttonWidth,
                                  int buttonHeight) {
  // The control accepts an image size only before bitmaps are added, so both sizes go in front of
  // AddBitmap.
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(bitmapWidth, bitmapHeight));
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(buttonWidth, buttonHeight));
  int n = (int)m_ids.GetSize();
  m_bitmap.DeleteObject();
  // If the bitmap can't be loaded, the buttons are still added, only without new images.
  if (m_bitmap.Attach(::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(bitmapId)))) AddBitmap(n, &m_bitmap);
  delete[] m_pButtons;
  // The trailing parentheses zero the records, so fields not set below, such as dwData, start at
  // 0.
  m_pButtons = new TBBUTTON[(size_t)n]();
  for (int i = 0; i < n; ++i) {
    TBBUTTON& b = m_pButtons[i];
    b.iBitmap = i;
    b.idCommand = (int)m_ids[i];
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = TBSTYLE_BUTTON;
    AddButtons(1, &b);
    // Called after the button is on the bar: a change to b here alters the kept record, not the
    // button shown.
    OnAddButton(bitmapId, i, &b);
  }
  return TRUE;
}

BOOL CTevToolBarCtrl::OnAddButton(UINT, int, TBBUTTON*) { return FALSE; }

// GetItemRect fails for a hidden button, so hidden ones are passed over. A point outside the
// buttons gives -1.
int CTevToolBarCtrl::CommandFromPoint(CPoint point) {
  int count = GetButtonCount();
  for (int i = 0; i < count; ++i) {
    CRect r;
    if (!GetItemRect(i, &r) || !r.PtInRect(point)) continue;
    TBBUTTON b{};
    GetButton(i, &b);
    return b.idCommand;
  }
  return -1;
}

LRESULT CTevToolBarCtrl::SendCommand(WPARAM wParam, LPARAM lParam) {
  CWnd* main = AfxGetMainWnd();
  return main ? main->SendMessage(WM_COMMAND, wParam, lParam) : 0;
}

// Forgets the ids as well, so m_ids must be filled again before the next LoadButtons. The buttons
// already in the control are not removed.
void CTevToolBarCtrl::ClearButtons() {
  delete[] m_pButtons;
  m_pButtons = nullptr;
  m_ids.RemoveAll();
  m_bitmap.DeleteObject();
}

BOOL CTevToolBarCtrl::OnLButtonDown(UINT, CPoint point) {
  // The control handles the press first; the command then goes out on the press, not on the
  // release.
  Default();
  int id = CommandFromPoint(point);
  if (id != -1) SendCommand((WPARAM)id, 0);
  return TRUE;
}

BOOL CTevToolBarCtrl::OnLButtonUp(UINT, CPoint) { return (BOOL)Default(); }
BOOL CTevToolBarCtrl::OnRButtonDown(UINT, CPoint) { return (BOOL)Default(); }
BOOL CTevToolBarCtrl::OnRButtonUp(UINT, CPoint) { return (BOOL)Default(); }

void CTevToolBarCtrl::OnLButtonDownMsg(UINT nFlags, CPoint point) { OnLButtonDown(nFlags, point); }
void CTevToolBarCtrl::OnLButtonUpMsg(UINT nFlags, CPoint point) { OnLButtonUp(nFlags, point); }
void CTevToolBarCtrl::OnRButtonDownMsg(UINT nFlags, CPoint point) { OnRButtonDown(nFlags, point); }
void CTevToolBarCtrl::OnRButtonUpMsg(UINT nFlags, CPoint point) { OnRButtonUp(nFlags, point); }

// "Open\nOpens a file" gives "Open": the newline is found at 4 and the first 4 bytes are kept. A
// missing string gives an empty tip.
CString CTevToolBarCtrl::TipTextOf(UINT id) {
  CString text;
  if (!text.LoadString(id)) return CString();
  int nl = text.Find('\n');
  if (nl >= 0) text = text.Left(nl);
  // The request's buffer holds 80 bytes: 79 and the terminator, never half a character.
  int keep = GbkWholeLength(text, text.GetLength(), 79);
  return text.Left(keep);
}

BOOL CTevToolBarCtrl::OnToolTipTextA(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
  NMTTDISPINFO* info = (NMTTDISPINFO*)pNMHDR;
  UINT id = (UINT)pNMHDR->idFrom;
  // With this flag idFrom holds a window handle, and the command is that window's control id.
  if (info->uFlags & TTF_IDISHWND) id = (UINT)::GetDlgCtrlID((HWND)pNMHDR->idFrom);
  CString tip = TipTextOf(id);
  lstrcpyn(info->szText, tip, sizeof(info->szText));
  // Points at the request's own buffer, since tip is gone once this returns.
  info->lpszText = info->szText;
  *pResult = 0;
  return TRUE;
}

BOOL CTevToolBarCtrl::OnToolTipTextW(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
  TipTextOf((UINT)pNMHDR->idFrom);  // the layer has no wide requests; the text is only computed
  *pResult = 0;
  return TRUE;
}

BOOL CTevToolBarCtrl::OnGetButtonInfo(NMHDR* pNMHDR, LRESULT* pResult) {
  NMTOOLBAR* tb = (NMTOOLBAR*)pNMHDR;
  // The customise dialog asks for index 0, 1, 2 and so on until it is told FALSE, so the end of
  // m_ids ends its list.
  if (tb->iItem < 0 || tb->iItem >= (int)m_ids.GetSize() || !m_pButtons) {
    *pResult = FALSE;
    return TRUE;
  }
  if (tb->pszText && tb->cchText > 0) {
    CString text;
    text.LoadString((UINT)m_pButtons[tb->iItem].idCommand);
    // One byte stays free for the terminator: a 128-byte buffer takes at most 127 bytes of text.
    int keep = GbkWholeLength(text, text.GetLength(), tb->cchText - 1);
    memcpy(tb->pszText, (LPCSTR)text, (size_t)keep);
    tb->pszText[keep] = 0;
  }
  tb->tbButton = m_pButtons[tb->iItem];
  *pResult = TRUE;
  return TRUE;
}

BOOL CTevToolBarCtrl::OnBeginDrag(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  return FALSE;  // the parent hears of it too
}

BOOL CTevToolBarCtrl::OnEndDrag(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  return TRUE;
}

BOOL CTevToolBarCtrl::OnBeginAdjust(NMHDR*, LRESULT* pResult) {
  // Saved before the user changes anything, so that OnReset can bring this layout back from the
  // same key and value.
  SaveState(HKEY_CURRENT_USER, kStateKey, kStateValue);
  *pResult = 0;
  return TRUE;
}

BOOL CTevToolBarCtrl::OnEndAdjust(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  return TRUE;
}

BOOL CTevToolBarCtrl::OnReset(NMHDR*, LRESULT* pResult) {
  RestoreState(HKEY_CURRENT_USER, kStateKey, kStateValue);
  *pResult = 1;
  return TRUE;
}

// A result of 1 permits the insertion or removal asked about.
BOOL CTevToolBarCtrl::OnQueryInsertOrDelete(NMHDR*, LRESULT* pResult) {
  *pResult = 1;
  return TRUE;
}

BOOL CTevToolBarCtrl::OnToolBarChange(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  return TRUE;
}

BOOL CTevToolBarCtrl::OnCustHelp(NMHDR*, LRESULT* pResult) {
  AfxMessageBox("Help not implemented!");
  *pResult = 0;
  return TRUE;
}
