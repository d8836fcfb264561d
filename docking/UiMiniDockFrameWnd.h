#pragma once
// The small frame a floating bar (or a floating container) lives in. It draws its own thin border
// and caption through the paint manager, shows the bar's caption buttons (or a close button of its
// own for a bar of the class library), resizes live, keeps its caption on the work area, and a
// double click on its caption docks a tool bar again.
#include "docking/UiControlBar.h"

class CUiMiniDockFrameWnd : public CMiniDockFrameWnd {
  DECLARE_DYNCREATE(CUiMiniDockFrameWnd)
public:
  enum : UINT { kTimerCreated = 1, kTimerCloseHover = 2, kTimerLayout = 3 };

  CUiMiniDockFrameWnd();

  void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = 0) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL Create(CWnd* pParent, DWORD dwBarStyle) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void RecalcLayout(BOOL bNotify = TRUE) override;

  // The bar held (the floating dock bar's first child), and that bar as a framework bar.
  CControlBar* GetHeldBar() const;
  CUiControlBar* GetFrameworkBar() const;
  void RecalcCaptionRects();
  void UpdateCloseButtonHover(CPoint ptScreen);
  void StartResizing(UINT nHitTest, CPoint ptScreen);
  void ResizeStep(CPoint ptScreen);
  void StopResizing();
  UINT HitTestFrame(CPoint ptScreen);
  void PaintFrame();
  CRect GetWorkArea() const;

  CUiMouseCapture m_mouseCapture;
  CToolTipCtrl m_ctrlCaptionTips;
  CRect m_rcCloseButton;
  bool m_bCloseHover;
  CRect m_rcFrameCaption;
  CPoint m_ptLastResize;
  int m_nResizeHit;
  CRect m_rcResizeStart;
};
