// The move and size loop that a caption or border drag runs, with WM_GETMINMAXINFO limits.
#include <algorithm>

#include "win32/user/UserState.h"

namespace platform::user {

void MoveSizeLoop(HWND hwnd, UINT command) {
  bool moving = (command & 0xFFF0) == SC_MOVE;
  UINT edge = command & 0x000F;  // WMSZ_* for a size
  // Move and Size of the system menu carry no edge: then the keys run it (arrows move by steps,
  // or pick an edge and size it; Enter keeps, Escape goes back). A drag runs while its button is held.
  const bool keyboard = edge == 0 && GetKeyState(VK_LBUTTON) >= 0;
  if (!keyboard && GetKeyState(VK_LBUTTON) >= 0) return;
  RECT orig;
  GetWindowRect(hwnd, &orig);
  // Where the press was, not where the mouse is now: later moves may already be queued.
  DWORD pos = GetMessagePos();
  POINT start{(SHORT)LOWORD(pos), (SHORT)HIWORD(pos)};
  MINMAXINFO mmi{};
  mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  mmi.ptMaxSize = POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (!moving) SendMessage(hwnd, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  HWND parent = (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
  SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  SetCapture(hwnd);
  auto place = [&](RECT r) {
    POINT tl{r.left, r.top};
    if (parent) ScreenToClient(parent, &tl);
    SetWindowPos(hwnd, nullptr, tl.x, tl.y, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (moving ? SWP_NOSIZE : 0));
  };
  // The window as it stands dx, dy away from where the loop began.
  auto track = [&](int dx, int dy) {
    RECT r = orig;
    if (moving) {
      OffsetRectBy(r, dx, dy);
      SendMessage(hwnd, WM_MOVING, 0, (LPARAM)&r);
    } else {
      bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
      bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
      bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
      bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
      if (left) r.left = std::clamp<LONG>(r.left + dx, r.right - mmi.ptMaxTrackSize.x, r.right - mmi.ptMinTrackSize.x);
      if (right) r.right = std::clamp<LONG>(r.right + dx, r.left + mmi.ptMinTrackSize.x, r.left + mmi.ptMaxTrackSize.x);
      if (top) r.top = std::clamp<LONG>(r.top + dy, r.bottom - mmi.ptMaxTrackSize.y, r.bottom - mmi.ptMinTrackSize.y);
      if (bottom) r.bottom = std::clamp<LONG>(r.bottom + dy, r.top + mmi.ptMinTrackSize.y, r.top + mmi.ptMaxTrackSize.y);
      SendMessage(hwnd, WM_SIZING, edge, (LPARAM)&r);
    }
    place(r);
  };
  constexpr int kKeyStep = 8;
  POINT keyed{0, 0};
  MSG msg;
  for (;;) {
    BOOL got = GetMessage(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage((int)msg.wParam);
      break;
    }
    const UINT m = msg.message;
    if (keyboard && (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) && msg.wParam >= VK_LEFT && msg.wParam <= VK_DOWN) {
      const int dx = msg.wParam == VK_LEFT ? -kKeyStep : msg.wParam == VK_RIGHT ? kKeyStep : 0;
      const int dy = msg.wParam == VK_UP ? -kKeyStep : msg.wParam == VK_DOWN ? kKeyStep : 0;
      if (!moving && edge == 0) {
        edge = dx < 0 ? WMSZ_LEFT : dx > 0 ? WMSZ_RIGHT : dy < 0 ? WMSZ_TOP : WMSZ_BOTTOM;
        continue;  // the first arrow picks the edge
      }
      keyed.x += dx;
      keyed.y += dy;
      track(keyed.x, keyed.y);
    } else if (!keyboard && (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE)) {
      track(msg.pt.x - start.x, msg.pt.y - start.y);
    } else if (m == WM_LBUTTONUP || m == WM_NCLBUTTONUP || (keyboard && (m == WM_LBUTTONDOWN || m == WM_NCLBUTTONDOWN))) {
      break;
    } else if ((m == WM_KEYDOWN || m == WM_SYSKEYDOWN) && (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN)) {
      if (msg.wParam == VK_ESCAPE) place(orig);
      break;
    } else if (m == WM_CANCELMODE || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_KEYFIRST && m <= WM_KEYLAST)) {
      continue;  // the loop owns the mouse and keyboard while it runs
    } else {
      DispatchMessage(&msg);
    }
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace platform::user
