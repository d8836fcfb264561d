#pragma once
// A splitter with a flat look: one-pixel borders, 5-pixel bars and a light pane border.
#include "mfc/Afx.h"

class CFlatSplitterWnd : public CSplitterWnd {
  DECLARE_DYNCREATE(CFlatSplitterWnd)
 public:
  CFlatSplitterWnd();
  void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;
  // The platform's layout, but panes with a client edge (and nested splitters) grow by one pixel
  // a side instead of two.
  void RecalcLayout() override;

  int GetSplitterWidth() const { return m_cxSplitter; }
  int GetSplitterGap() const { return m_cxSplitterGap; }
  int GetBorder() const { return m_cxBorder; }
  int GetBorderShare() const { return m_cxBorderShare; }
};
