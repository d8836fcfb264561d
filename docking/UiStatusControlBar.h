#pragma once
// The class library's status bar painted in the installed style: its background follows the bar
// face colour, its borders and pane frames are the paint manager's, it draws its own size grip,
// and it is the one window of its frame that passes system notifications on.
#include "mfc/Afx.h"

class CUiStatusControlBar : public CStatusBar {
  DECLARE_DYNCREATE(CUiStatusControlBar)
public:
  CUiStatusControlBar() = default;

  void DrawBorders(CDC* pDC, CRect& rect) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Hands the bar face colour to the control when it changed.
  void SyncBackgroundColor();
  CFrameWnd* GetOwningFrame() const;

  BYTE m_nOptions = 0;  // bit 0: the first (message) pane gets a frame too
  COLORREF m_clrBackground = (COLORREF)-1;

private:
  void OnPaint();
  void OnNcPaint();
  void OnContextMenu(CPoint point);
};
