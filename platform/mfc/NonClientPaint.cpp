/*
 * Paints a window's frame through a window DC, working in window-relative coordinates.
 */
#include "mfc/NonClientPaint.h"

#include "mfc/DC.h"
#include "mfc/Wnd.h"

void PaintOwnBorder(CWnd* wnd, const CBorderDrawing& drawBorder) {
  CWindowDC dc(wnd);
  CRect client, window;
  wnd->GetClientRect(&client);
  wnd->ClientToScreen(&client);
  wnd->GetWindowRect(&window);
  // With the window at 100 and the client at 108, the client's left becomes 8.
  client.OffsetRect(-window.left, -window.top);
  dc.ExcludeClipRect(&client);
  window.OffsetRect(-window.left, -window.top);
  drawBorder(&dc, window);
  dc.IntersectClipRect(&window);
  wnd->SendMessage(WM_ERASEBKGND, (WPARAM)dc.GetSafeHdc());
}
