#pragma once
// A borderless window over the whole primary screen that takes the colour of the pixel the user
// clicks. It paints nothing, so the desktop stays visible under it. The colour settings page owns
// the one instance, shows it with Cover() and receives the colour through its picked routine.
#include "mfc/Afx.h"

class CScreenColourPicker : public CWnd {
public:
  CScreenColourPicker() = default;
  BOOL Create(CWnd* owner);
  void Cover();

  // The settings page's routine that takes the colour (and closes the overlay), and its flag of
  // picking in progress, which a key press clears.
  static void (*s_picked)(COLORREF colour, CWnd* owner);
  static BOOL* s_picking;

protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnTimer(UINT_PTR id);

  CWnd* m_owner = nullptr;
};
