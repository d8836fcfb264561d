#pragma once
// The base of the program's dialog bars: docked by dragging, floated by a double click, with no
// frame of its own painted.
#include "mfc/Afx.h"

class CDialogBarBase : public CDialogBar {
  DECLARE_DYNAMIC(CDialogBarBase)
public:
  BOOL PreTranslateMessage(MSG* pMsg) override { return CControlBar::PreTranslateMessage(pMsg); }

protected:
  DECLARE_MESSAGE_MAP()
  int OnCreate(LPCREATESTRUCT lpCreateStruct) { return CControlBar::OnCreate(lpCreateStruct); }
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) { return CControlBar::OnCtlColor(pDC, pWnd, nCtlColor); }
  void OnLButtonDown(UINT nFlags, CPoint point) { CControlBar::OnLButtonDown(nFlags, point); }
  void OnLButtonDblClk(UINT nFlags, CPoint point) { CControlBar::OnLButtonDblClk(nFlags, point); }
  void OnNcPaint() {}
  void OnSize(UINT, int, int) { Default(); }
  void OnKeyDown(UINT, UINT, UINT) { Default(); }
  void OnLButtonUp(UINT, CPoint) { Default(); }
};
