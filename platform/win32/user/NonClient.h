#pragma once
// The non-client painter and the menu bar. Internal to the layer.
#include <vector>

#include "win32/WinUser.h"

namespace platform::user {

void DrawNonClient(HWND hwnd, bool active);
std::vector<RECT> MenuBarItemRects(HWND hwnd, HMENU* bar);  // window coordinates
int MenuBarItemAt(HWND hwnd, POINT screen);
int MenuBarMnemonic(HWND hwnd, BYTE ch);
void TrackMenuBarItem(HWND hwnd, int index);
// The bar taken by the keyboard (F10, Alt alone): `index` highlighted, its drop-down open or not.
void MenuBarKeyboard(HWND hwnd, int index, bool open);
// The window's system menu at a screen point, its entries enabled by the window's state; a
// choice comes back as WM_SYSCOMMAND.
void TrackSystemMenu(HWND hwnd, int x, int y, bool byKeyboard);
// Enables the system menu's entries by the window's state (restore only when zoomed or iconic...).
void PrepareSystemMenu(HWND hwnd, HMENU menu);
// Where a system menu opened from the keyboard or the caption icon shows: below the icon.
POINT SystemMenuOrigin(HWND hwnd);

// How a drop-down of the menu bar was left without a choice.
enum BarStep { kBarStay = 0, kBarLeft = -1, kBarRight = 1, kBarBack = 2 };

struct TrackOptions {
  int* barStep = nullptr;   // set: Left/Right past the drop-down's edge and Escape come back here
  bool selectFirst = false;  // opened from the keyboard: the first item starts selected
  bool systemMenu = false;   // the notifications carry the system-menu flag
};

// Tracks `menu` as a popup; `initMenu` is the menu WM_INITMENU names (the bar, for a drop-down).
UINT TrackMenu(HMENU menu, HMENU initMenu, UINT flags, int x, int y, HWND owner, const RECT* exclude,
               const TrackOptions* options = nullptr);

}  // namespace platform::user
