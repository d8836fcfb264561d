/*
 * Implements an edit that renames a label in place and a static that opens a link when clicked.
 * Enter and Escape end the edit by closing it or by moving the focus away, and OnKillFocus then
 * reports the text unless m_bCancelled is set. PostNcDestroy deletes the edit, so it must be made
 * with new. The link's setters return the control so that calls can be chained, and CtlColor
 * passes the font and colours on at each paint.
 */
#include "uikit/InPlaceLabelEdit.h"

// ---- CInPlaceLabelEdit

BEGIN_MESSAGE_MAP(CInPlaceLabelEdit, CEdit)
  ON_WM_CREATE()
  ON_WM_CHAR()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CInPlaceLabelEdit::CInPlaceLabelEdit() : m_bCancelled(FALSE), m_nKind(3), m_bSingleLine(0), m_nIndex(-1) {}

int CInPlaceLabelEdit::OnCreate(LPCREATESTRUCT) {
  // The edit control must handle WM_CREATE itself before it can take a font.
  int result = (int)Default();
  SendMessage(WM_SETFONT, (WPARAM)::GetStockObject(DEFAULT_GUI_FONT), TRUE);
  return result;
}

BOOL CInPlaceLabelEdit::PreTranslateMessage(MSG* pMsg) {
  // Caught before dispatch, so that a dialog does not take Enter or Escape for its buttons. Both
  // have the same number as key and as character, so one test serves both messages.
  if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
    if (pMsg->wParam == VK_ESCAPE) m_bCancelled = TRUE;
    PostMessage(WM_CLOSE);
    return TRUE;
  }
  return CEdit::PreTranslateMessage(pMsg);
}

void CInPlaceLabelEdit::OnChar(UINT nChar, UINT, UINT) {
  if (m_nKind == 3) {
    Default();
    return;
  }
  if (nChar == VK_ESCAPE || nChar == VK_RETURN) {
    if (nChar == VK_ESCAPE) m_bCancelled = TRUE;
    if (CWnd* parent = GetParent()) parent->SetFocus();
    return;
  }
  Default();
  // Called after Default, so that the measured text already holds the new character.
  Grow();
}

void CInPlaceLabelEdit::Grow() {
  CWnd* parent = GetParent();
  if (!parent) return;
  CRect r, p;
  GetWindowRect(&r);
  parent->ScreenToClient(&r);
  parent->GetClientRect(&p);
  CString text;
  GetWindowText(text);
  CWindowDC dc(this);
  HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), (HGDIOBJ)parent->SendMessage(WM_GETFONT));
  CRect original = r;
  if (m_bSingleLine) {
    CRect calc(r.left, r.top, r.right, r.bottom);
    dc.DrawText(text, &calc, DT_CALCRECT);
    // Follows the text both ways. With left 20, a text 90 wide and a parent 100 wide, right is
    // min(110, 99) = 99.
    r.right = std::min(calc.right, p.right - 1);
  } else {
    CRect calc(r.left, r.top, r.right, r.bottom);
    dc.DrawText(text, &calc, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    // Widens when a word is wider than the box, else lengthens; it does not shrink.
    if (calc.Width() > r.Width())
      r.right = std::min(r.left + calc.Width(), p.right);
    else if (calc.Height() > r.Height())
      r.bottom = std::min(r.top + calc.Height(), p.bottom);
  }
  if (old) ::SelectObject(dc.GetSafeHdc(), old);
  if (r != original) MoveWindow(&r);
}

void CInPlaceLabelEdit::OnKillFocus(CWnd*) {
  Default();
  // Posted, not sent: the object must outlive the SendMessage below, whose receiver gets its
  // pointer.
  PostMessage(WM_CLOSE);
  if (m_bCancelled) return;
  GetWindowText(m_strText);
  if (m_strText.IsEmpty()) return;
  CWnd* owner = GetOwner();
  if (!owner) owner = GetParent();
  if (owner) owner->SendMessage(WM_USER + 1, (WPARAM)m_nKind, (LPARAM)this);
}

void CInPlaceLabelEdit::PostNcDestroy() { delete this; }

// ---- CHyperLinkStatic

BEGIN_MESSAGE_MAP(CHyperLinkStatic, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CHyperLinkStatic::CHyperLinkStatic()
    : m_crText(::GetSysColor(COLOR_WINDOWTEXT)),
      m_hBrush(::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE))),
      m_bLink(TRUE),
      m_hLinkCursor(nullptr) {
  ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof(m_lf), &m_lf);
  m_font.CreateFontIndirect(&m_lf);
}

CHyperLinkStatic::~CHyperLinkStatic() {
  if (m_hBrush) ::DeleteObject(m_hBrush);
}

CHyperLinkStatic& CHyperLinkStatic::SetTextColor(COLORREF color) {
  m_crText = color;
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
  return *this;
}

CHyperLinkStatic& CHyperLinkStatic::SetBkColor(COLORREF color) {
  if (m_hBrush) ::DeleteObject(m_hBrush);
  m_hBrush = ::CreateSolidBrush(color);
  return *this;
}

CHyperLinkStatic& CHyperLinkStatic::SetLink(BOOL link) {
  m_bLink = link;
  // A static without SS_NOTIFY receives no clicks.
  if (m_hWnd) ModifyStyle(link ? 0 : SS_NOTIFY, link ? SS_NOTIFY : 0);
  return *this;
}

CHyperLinkStatic& CHyperLinkStatic::SetLinkCursor(HCURSOR cursor) {
  // Only borrowed: the control does not destroy the cursor.
  m_hLinkCursor = cursor;
  return *this;
}

CHyperLinkStatic& CHyperLinkStatic::SetLinkURL(const CString& url) {
  m_strURL = url;
  return *this;
}

HBRUSH CHyperLinkStatic::CtlColor(CDC* pDC, UINT) {
  pDC->SelectObject(&m_font);
  pDC->SetTextColor(m_crText);
  pDC->SetBkMode(TRANSPARENT);
  // The control keeps the brush, which must live as long as painting uses it.
  return m_hBrush;
}

BOOL CHyperLinkStatic::OnSetCursor(CWnd*, UINT, UINT) {
  if (m_hLinkCursor) {
    ::SetCursor(m_hLinkCursor);
    return TRUE;
  }
  return (BOOL)Default();
}

void CHyperLinkStatic::OnLButtonDown(UINT, CPoint) {
  CString target = m_strURL;
  if (target.IsEmpty()) GetWindowText(target);
  ::ShellExecute(nullptr, "open", target, nullptr, nullptr, SW_SHOWNORMAL);
  Default();
}
