/*
 * Gives a splitter flat, fixed metrics: the constructor sets the sizes that RecalcLayout lays out
 * with, and OnDrawSplitter replaces only the pane border.
 */
#include "info/web/FlatSplitterWnd.h"

IMPLEMENT_DYNCREATE(CFlatSplitterWnd, CSplitterWnd)

CFlatSplitterWnd::CFlatSplitterWnd() {
  m_cxSplitter = m_cySplitter = 5;
  m_cxSplitterGap = m_cySplitterGap = 5;
  m_cxBorder = m_cyBorder = 1;
  m_cxBorderShare = m_cyBorderShare = 0;
}

void CFlatSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) {
  // Bars, boxes and calls without a device context stay with the base class.
  if (nType == splitBorder && pDC != nullptr) {
    pDC->Draw3dRect(rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    return;
  }
  CSplitterWnd::OnDrawSplitter(pDC, nType, rect);
}

void CFlatSplitterWnd::RecalcLayout() {
  if (m_nRows == 0 || m_nCols == 0 || m_pColInfo == nullptr || m_hWnd == nullptr) return;
  CRect rectClient;
  GetClientRect(&rectClient);
  rectClient.InflateRect(-m_cxBorder, -m_cyBorder);
  CRect rectInside;
  GetInsideRect(rectInside);
  LayoutRowCol(m_pColInfo, m_nCols, rectInside.Width(), m_cxSplitterGap);
  LayoutRowCol(m_pRowInfo, m_nRows, rectInside.Height(), m_cySplitterGap);
  // Room for the panes, scroll bars and spare entries: a 2 by 2 splitter asks for 3 * 3 + 1 = 10.
  HDWP hDWP = ::BeginDeferWindowPos((m_nCols + 1) * (m_nRows + 1) + 1);
  RepositionScrollBars(hDWP, rectClient, rectInside);
  RepositionPanes(hDWP, rectClient, 1);
  if (hDWP != nullptr) ::EndDeferWindowPos(hDWP);
  DrawAllSplitBars(nullptr, rectInside.right, rectInside.bottom);
}
