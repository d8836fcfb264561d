// Pictures of the desktop for a person to look at.
#include "display/Desktop.h"
#include "win32/RecordingDC.h"
#include "win32/user/UserState.h"

namespace platform::desktop {

namespace user = platform::user;

bool SaveScreenPng(const char* utf8Path) { return platform::SavePng(user::ComposeScreen(), utf8Path); }

bool SaveWindowPng(HWND hwnd, const char* utf8Path) {
  platform::Surface copy;
  {
    // The lock covers the window lookup and the pixel copy; it is released before the PNG is
    // written, so file output does not hold up the window layer.
    user::UserGuard lock;
    user::Wnd* w = user::FindWnd(hwnd);
    if (!w) return false;
    user::Wnd* top = user::TopLevelOf(w);
    if (!top->surface) return false;
    // A child's part of its top-level window's pixels.
    int x0 = w->rcWindow.left - top->rcWindow.left, y0 = w->rcWindow.top - top->rcWindow.top;
    // The picture has the window's own size. A child at screen (120, 80) in a top-level window at
    // (100, 50) starts at x0 = 20, y0 = 30 of that window's surface.
    copy.Resize(w->rcWindow.right - w->rcWindow.left, w->rcWindow.bottom - w->rcWindow.top);
    for (int y = 0; y < copy.height; ++y)
      for (int x = 0; x < copy.width; ++x) {
        int sx = x0 + x, sy = y0 + y;
        // A child may reach beyond its top-level window, so points outside the surface are
        // skipped.
        if (sx >= 0 && sy >= 0 && sx < top->surface->width && sy < top->surface->height)
          copy.Row(y)[x] = top->surface->Row(sy)[sx];
      }
  }
  return platform::SavePng(copy, utf8Path);
}

}  // namespace platform::desktop
