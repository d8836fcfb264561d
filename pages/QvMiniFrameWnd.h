#pragma once
// A small floating frame with the analysis tool buttons of a page. It forwards its commands to
// the active page frame, hides when it loses the focus or when a key is pressed (the key goes on
// to the page view), and, shown with auto-hide, hides once the cursor has left it.
#include "mfc/Afx.h"

class CQvMiniFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CQvMiniFrameWnd)
 public:
  ~CQvMiniFrameWnd() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  virtual void OnPageCommand(UINT id);
  virtual void OnUpdatePageCommand(CCmdUI* ui);
  virtual void PrintPreviewActivePage();
  virtual void PrintActivePage();
  // SW_SHOW starts the auto-hide timer; any other command stops it.
  void ShowWithAutoHide(int showCommand);
  CToolBarCtrl* GetToolBar() { return &m_bar; }
  UINT_PTR GetAutoHideTimer() const { return m_nTimer; }
  static const UINT kButtons[14];

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnSize(UINT type, int cx, int cy);
  void OnKillFocus(CWnd* newWindow);
  void OnTimer(UINT_PTR id);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnFileCommand(UINT id);
  void OnUpdatePageRange(UINT, CCmdUI* ui) { OnUpdatePageCommand(ui); }

 protected:
  DECLARE_MESSAGE_MAP()
  CRect m_rcDrag{0, 0, 0, 0};
  CPoint m_ptPress{0, 0};
  BOOL m_bDragging = FALSE;
  UINT_PTR m_nTimer = 0;
  CToolBarCtrl m_bar;
};
