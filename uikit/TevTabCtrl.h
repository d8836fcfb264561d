#pragma once
// Tab-control bases: CTevTabCtrl reaches every handler through a virtual operation, so subclasses
// override instead of adding map entries; CTevDrawTabCtrl paints trapezoid tabs hanging from the
// top edge, as sheet tabs at the bottom of a window, in colours its subclass supplies.
#include "mfc/Afx.h"

class CTevTabCtrl : public CTabCtrl {
  DECLARE_DYNCREATE(CTevTabCtrl)
public:
  virtual void OnLButtonDown(UINT nFlags, CPoint point);
  virtual void OnRButtonUp(UINT nFlags, CPoint point);
  virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
  virtual void OnPaint();
  virtual BOOL OnEraseBkgnd(CDC* pDC);
  virtual void OnSize(UINT nType, int cx, int cy);
  virtual HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  virtual void GetScrollOffset(CSize& size) const;
  virtual BOOL GetItemRect(int nItem, LPRECT lpRect) const;
  virtual int HitTest(TCHITTESTINFO* pHitTestInfo) const;
  virtual BOOL HighlightItem(int nItem, WORD fHighlight);

protected:
  DECLARE_MESSAGE_MAP()
  void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
};

class CTevDrawTabCtrl : public CTevTabCtrl {
  DECLARE_DYNCREATE(CTevDrawTabCtrl)
public:
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnPaint() override;
  void OnSize(UINT nType, int cx, int cy) override;

  virtual LRESULT OnSelChange(NMHDR* pNMHDR);
  virtual void DrawTab(CDC* pDC, const TCITEM& item, CRect rect);
  // Colours, pen, font and images come from the subclass; the base has none.
  virtual COLORREF* GetTextColor() { return nullptr; }
  virtual COLORREF* GetTabColor() { return nullptr; }
  virtual COLORREF* GetBackColor() { return nullptr; }
  virtual COLORREF* GetSelTextColor() { return nullptr; }
  virtual COLORREF* GetSelTabColor() { return nullptr; }
  virtual COLORREF* GetColor6() { return nullptr; }
  virtual void GetPen(CPen& pen) { (void)pen; }
  virtual CFont* GetFont() { return nullptr; }
  virtual CImageList* GetImageList() { return nullptr; }

protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnSelChangeReflect(NMHDR* pNMHDR, LRESULT* pResult);
  void DrawLeftEdge(CDC* pDC, const CRect& firstTab);
};
