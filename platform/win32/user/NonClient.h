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

// Tracks `menu` as a popup; `initMenu` is the menu WM_INITMENU names (the bar, for a drop-down).
UINT TrackMenu(HMENU menu, HMENU initMenu, UINT flags, int x, int y, HWND owner, const RECT* exclude);

}  // namespace platform::user
