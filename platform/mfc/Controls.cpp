/*
 * Holds the control code that takes more than a single call: handing owner-draw messages to the
 * control's own virtual methods, turning packed or buffered replies into points, strings and
 * ranges, and registering tooltip tools. Messages passed back by the parent enter through
 * OnChildNotify, and whatever it does not take goes on to CWnd. Each tooltip method that names a
 * tool builds its record in FillInToolInfo, so later calls must give the same window and id the
 * tool was registered under.
 */
#include "mfc/Controls.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

// Owner-drawn controls draw themselves when the parent passes the drawing on.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  return TRUE;
}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  return TRUE;
}

// List and combo boxes take the owner-draw family of messages the same way.
template <class T>
static BOOL OwnerDrawnListNotify(T* self, UINT message, LPARAM lParam, LRESULT* pResult) {
  // The handlers are virtual, so a derived class's override runs here. FALSE lets the caller try
  // CWnd next.
  switch (message) {
    case WM_DRAWITEM: self->DrawItem((LPDRAWITEMSTRUCT)lParam); return TRUE;
    case WM_MEASUREITEM: self->MeasureItem((LPMEASUREITEMSTRUCT)lParam); return TRUE;
    case WM_COMPAREITEM:
      if (pResult) *pResult = self->CompareItem((LPCOMPAREITEMSTRUCT)lParam);
      return TRUE;
    case WM_DELETEITEM: self->DeleteItem((LPDELETEITEMSTRUCT)lParam); return TRUE;
    default: return FALSE;
  }
}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return OwnerDrawnListNotify(this, message, lParam, pResult) || CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return OwnerDrawnListNotify(this, message, lParam, pResult) || CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

CPoint CEdit::PosFromChar(UINT nChar) const {
  // The coordinates come packed as 16-bit halves, and a character scrolled out of view can have a
  // negative one. The short casts keep the sign: 0xFFF0 becomes -16, not 65520.
  LRESULT r = SendMessage(EM_POSFROMCHAR, nChar);
  return CPoint((short)LOWORD(r), (short)HIWORD(r));
}

void CListBox::GetText(int nIndex, CString& rString) const {
  int nLen = GetTextLen(nIndex);
  if (nLen == LB_ERR) {
    rString.Empty();
    return;
  }
  // The buffer has room for nLen characters and the terminator the message writes; ReleaseBuffer
  // then takes the string's length from that terminator.
  GetText(nIndex, rString.GetBufferSetLength(nLen));
  rString.ReleaseBuffer();
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
  DWORD r = (DWORD)SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
  // The high word is nonzero when the point lies outside the client area; the low word is the
  // nearest item's index either way.
  bOutside = HIWORD(r) != 0;
  return LOWORD(r);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
  int nLen = GetLBTextLen(nIndex);
  if (nLen == CB_ERR) {
    rString.Empty();
    return;
  }
  GetLBText(nIndex, rString.GetBufferSetLength(nLen));
  rString.ReleaseBuffer();
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
  PBRANGE range{};
  SendMessage(PBM_GETRANGE, FALSE, (LPARAM)&range);
  nLower = range.iLow;
  nUpper = range.iHigh;
}

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
  return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, NULL, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, AfxHwndOf(pParentWnd), NULL);
}

void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) {
  ti = TOOLINFO{};
  ti.cbSize = sizeof(ti);
  HWND hwnd = AfxHwndOf(pWnd);
  // Id 0 stands for a whole window: the tool is known by its own handle and belongs to its parent,
  // or to itself when it has no parent.
  if (nIDTool == 0) {
    HWND parent = ::GetParent(hwnd);
    ti.hwnd = parent ? parent : hwnd;
    ti.uFlags = TTF_IDISHWND;
    ti.uId = (UINT_PTR)hwnd;
  } else {
    ti.hwnd = hwnd;
    ti.uId = nIDTool;
  }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  TOOLINFO ti;
  // Without a rectangle the id is dropped: AddTool(w, text, NULL, 5) registers id 0, so DelTool
  // finds the tool with 0, not 5.
  FillInToolInfo(ti, pWnd, lpRectTool ? nIDTool : 0);
  if (lpRectTool) ti.rect = *lpRectTool;
  ti.lpszText = (LPSTR)lpszText;
  return (BOOL)SendMessage(TTM_ADDTOOL, 0, (LPARAM)&ti);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, lpRectTool ? nIDTool : 0);
  if (lpRectTool) ti.rect = *lpRectTool;
  ti.hinst = AfxGetResourceHandle();
  // The pointer carries only a string resource id, which the control looks up in hinst; without
  // hinst it would not know the module.
  ti.lpszText = (LPSTR)MAKEINTRESOURCE(nIDText);
  return (BOOL)SendMessage(TTM_ADDTOOL, 0, (LPARAM)&ti);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  SendMessage(TTM_DELTOOL, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.lpszText = (LPSTR)lpszText;
  SendMessage(TTM_UPDATETIPTEXT, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.hinst = AfxGetResourceHandle();
  ti.lpszText = (LPSTR)MAKEINTRESOURCE(nIDText);
  SendMessage(TTM_UPDATETIPTEXT, 0, (LPARAM)&ti);
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.rect = *lpRect;
  SendMessage(TTM_NEWTOOLRECT, 0, (LPARAM)&ti);
}
