/*
 * Draws the dotted gripper of a docked bar pixel by pixel and fills the bar from a resource,
 * laying it out again even when loading fails.
 */
#include "pageframe/FlatToolBarEx.h"

BEGIN_MESSAGE_MAP(CFlatToolBarEx, CToolBarEx)
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONUP()
  ON_WM_LBUTTONUP()
  ON_WM_SETCURSOR()
  ON_WM_SIZE()
END_MESSAGE_MAP()

void CFlatToolBarEx::DrawGripper(CDC* pDC, const CRect& rect) {
  if (pDC == nullptr || IsFloating() || (m_dwStyle & CBRS_GRIPPER) == 0) return;
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  if (m_dwStyle & CBRS_ORIENT_HORZ) {
    // Docked at the top or bottom: a column of dots at the left end.
    for (int i = 0; i < rect.Height() - 8; i += 2)
      for (int x = 3; x <= 6; ++x) pDC->SetPixel(rect.left + x, rect.top + 4 + i, shadow);
  } else {
    // Docked at a side: four rows of dots at the upper end. A width of 24 gives i = 0 to 14, eight
    // dots a row.
    for (int i = 0; i < rect.Width() - 8; i += 2)
      for (int y = 3; y <= 6; ++y) pDC->SetPixel(rect.left + 4 + i, rect.top + y, shadow);
  }
  GdiFlush();
}

BOOL CFlatToolBarEx::LoadToolBarResource(UINT nIDResource) {
  m_nResourceId = nIDResource;
  BOOL loaded = LoadToolBar(nIDResource);
  Layout();
  return loaded;
}
