/*
 * Forwards reflected scroll notifications to an owner window, and validates the rebar's area
 * without drawing anything in it.
 */
#include "uikit/SheetScrollBar.h"

BEGIN_MESSAGE_MAP(CSheetScrollBar, CScrollBar)
  ON_WM_HSCROLL_REFLECT()
  ON_WM_VSCROLL_REFLECT()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

// The owner learns which bar scrolled from lParam: the scroll-bar object itself.
void CSheetScrollBar::HScroll(UINT nSBCode, UINT nPos) {
  if (m_hOwner) ::SendMessage(m_hOwner, WM_HSCROLL, MAKEWPARAM(nSBCode, nPos), (LPARAM)this);
}

void CSheetScrollBar::VScroll(UINT nSBCode, UINT nPos) {
  if (m_hOwner) ::SendMessage(m_hOwner, WM_VSCROLL, MAKEWPARAM(nSBCode, nPos), (LPARAM)this);
}

void CSheetScrollBar::OnLButtonDown(UINT nFlags, CPoint point) {
  // The scroll bar's own handling tracks the mouse until the button is released, so OnButtonDown
  // runs after the scrolling is over.
  Default();
  OnButtonDown(nFlags, point.x, point.y);
}

BEGIN_MESSAGE_MAP(CTevReBar, CReBar)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CTevReBar::OnPaint() { ValidateRect(nullptr); }

BOOL CTevReBar::OnEraseBkgnd(CDC*) { return FALSE; }
