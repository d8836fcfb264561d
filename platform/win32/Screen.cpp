// The screen: top-level windows' surfaces composed onto the desktop's by z-order. Only windows
// that drew since the last time are copied again, so what was drawn on the screen DC itself (drag
// rectangles in XOR) stays until a window under it changes, as on Windows.
#include <atomic>
#include <algorithm>
#include <cstring>

#include "win32/user/UserState.h"

namespace platform::user {
namespace {

uint32_t DesktopPixel() {
  COLORREF c = GetSysColor(COLOR_DESKTOP);
  return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c);
}

void Blit(platform::Surface& screen, const Wnd* w, const RECT& limit) {
  const platform::Surface& s = *w->surface;
  RECT r = w->rcWindow;
  int x0 = std::max<int>({r.left, limit.left, 0}), x1 = std::min<int>({r.right, limit.right, screen.width});
  int y0 = std::max<int>({r.top, limit.top, 0}), y1 = std::min<int>({r.bottom, limit.bottom, screen.height});
  for (int y = y0; y < y1; ++y) {
    int sy = y - r.top;
    if (sy >= s.height) break;
    int n = std::min(x1, (int)(r.left + s.width)) - x0;
    if (n <= 0) continue;
    if (w->shape) {  // a shaped window: only what lies inside its region
      for (int x = x0; x < x0 + n; ++x)
        if (w->shape->Contains(x - r.left, sy)) screen.Row(y)[x] = s.pixels[(size_t)sy * s.width + (x - r.left)];
      continue;
    }
    // memcpy: two surfaces never overlap, and the checked build's memmove copies a byte at a time.
    std::memcpy(screen.Row(y) + x0, s.pixels.data() + (size_t)sy * s.width + (x0 - r.left), (size_t)n * 4);
  }
}

}  // namespace

namespace {
std::atomic<uint64_t> g_screenGeneration{0};
}  // namespace

uint64_t ScreenGeneration() { return g_screenGeneration; }
void ScreenChanged() { ++g_screenGeneration; }

platform::Surface& ComposeScreen() {
  UserGuard lock;
  Wnd* d = DesktopWnd();
  int w = d->rcWindow.right - d->rcWindow.left, h = d->rcWindow.bottom - d->rcWindow.top;
  bool full = d->dirty || !d->surface || d->surface->width != w || d->surface->height != h;
  if (!d->surface) d->surface = std::make_unique<platform::Surface>();
  if (full) {
    d->surface->Resize(w, h);
    std::fill(d->surface->pixels.begin(), d->surface->pixels.end(), DesktopPixel());
  }
  // Bottom of the z-order first; above a changed window everything overlapping it is copied again.
  auto& tops = d->children;
  RECT all{0, 0, w, h};
  std::vector<RECT> changedRects;
  // Under LockWindowUpdate the screen keeps what it shows (and what is drawn on it): the locked
  // window, or with the desktop locked every window, shows its changes once unlocked.
  const HWND locked = LockedUpdateWindow();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    Wnd* t = *it;
    if (!(t->style & WS_VISIBLE) || !t->surface) {
      t->dirty = false;
      continue;
    }
    if (!full && locked != nullptr && (locked == d->hwnd || locked == t->hwnd)) continue;
    if (full || t->dirty) {
      Blit(*d->surface, t, all);
      changedRects.push_back(t->rcWindow);
    } else {
      for (const RECT& c : changedRects) Blit(*d->surface, t, c);
    }
    t->dirty = false;
  }
  d->dirty = false;
  if (full || !changedRects.empty() || ScreenDCOpen()) ++g_screenGeneration;
  return *d->surface;
}

void TakeScreenBelow(Wnd* w) {
  UserGuard lock;
  if (!w->surface || w->parent != DesktopWnd() || (w->style & WS_VISIBLE)) return;
  const platform::Surface& screen = ComposeScreen();
  platform::Surface& s = *w->surface;
  const RECT r = w->rcWindow;
  // Only the part of each row that lies on the screen is copied, a row at a time.
  const int x0 = std::max(0, -r.left), x1 = std::min(s.width, screen.width - r.left);
  if (x0 >= x1) return;
  for (int y = 0; y < s.height; ++y) {
    const int sy = r.top + y;
    if (sy < 0 || sy >= screen.height) continue;
    std::memcpy(s.Row(y) + x0, screen.pixels.data() + (size_t)sy * screen.width + (r.left + x0),
                (size_t)(x1 - x0) * sizeof(uint32_t));
  }
}

void ResizeScreen(int width, int height) {
  {
    UserGuard lock;
    Wnd* d = DesktopWnd();
    d->rcWindow = d->rcClient = RECT{0, 0, width, height};
    d->dirty = true;
  }
  SendMessage(HWND_BROADCAST, WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height));
}

}  // namespace platform::user
