#pragma once
// The page frame's own caption strip, used when the main window's pages have no caption: dragging
// it moves the page frame and a double click toggles the frame between filling the MDI client and
// its previous place. It draws nothing.
#include "uikit/DialogBarBase.h"

enum : UINT { IDD_FRAME_CAPTION_BAR = 30877 };

class CFrameCaptionBar : public CDialogBarBase {
 public:
  BOOL Create(CWnd* frame, UINT style, UINT controlId);

 protected:
  DECLARE_MESSAGE_MAP()
  int OnCreate(LPCREATESTRUCT cs);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnPaint();
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
