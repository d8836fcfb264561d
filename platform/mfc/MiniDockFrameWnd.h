#pragma once
// CMiniDockFrameWnd: the small tool window with a thin caption that holds floating bars in its own
// dock bar. It sizes itself to the bars, and closing it hides them rather than destroying them.
// Its caption drags (or, double-clicked, docks) the bar it holds; its edges resize a bar of
// dynamic size held alone.
#include "mfc/DockBar.h"

class CMiniDockFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMiniDockFrameWnd)
public:
  CMiniDockFrameWnd();
  virtual BOOL Create(CWnd* pParent, DWORD dwBarStyle);
  void RecalcLayout(BOOL bNotify = TRUE) override;
  // No sunken client edge: the bars fill the frame.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override { return CWnd::PreCreateWindow(cs); }

  CDockBar m_wndDockBar;

  // The bar the frame's edges size: the one bar it holds when that has a dock context and the
  // dynamic-size style.
  CControlBar* GetSizableBar() const;

  void OnClose();
  LRESULT OnNcHitTest(CPoint pt);
  void OnNcLButtonDown(UINT nHitTest, CPoint pt);
  void OnNcLButtonDblClk(UINT nHitTest, CPoint pt);

protected:
  DECLARE_MESSAGE_MAP()
};
