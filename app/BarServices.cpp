/*
 * Keeps one process-wide table of callbacks and reaches the active page frame through it.
 */
#include "app/BarServices.h"

BarServices& GetBarServices() {
  static BarServices services;
  return services;
}

CWnd* BarActiveChildFrame() {
  BarServices& s = GetBarServices();
  CWnd* frame = s.activeChildFrame ? s.activeChildFrame() : nullptr;
  // A frame object whose window has already been destroyed counts as no frame.
  return frame && ::IsWindow(AfxHwndOf(frame)) ? frame : nullptr;
}

void BarPageCommand(UINT command) {
  CWnd* frame = BarActiveChildFrame();
  if (frame == nullptr) return;
  if (GetBarServices().pageCommand)
    GetBarServices().pageCommand(frame, command);
  else
    frame->SendMessage(WM_COMMAND, command, 0);
}
