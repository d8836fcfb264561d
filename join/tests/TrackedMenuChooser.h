#pragma once
// A context menu chosen by the keys, as a user does: set the entry's text, let the modal watch
// hand the tracked menu to ChooseInTrackedMenu, and read what the menu showed.
#include <string>
#include <vector>

#include "win32/Windows.h"

namespace terminal_testing {

// The entry to choose in the next tracked menu; the entries the menu showed (grayed ones marked
// "~"). Without an entry to choose a menu is closed.
inline std::string g_chooseInMenu;
inline UINT g_chooseIdInMenu = 0;  // or the entry of this command, whatever its text
inline std::vector<std::string> g_menuSeen;

// Reads the tracked menu and walks down to `g_chooseInMenu`, or closes it.
inline void ChooseInTrackedMenu(HWND tracking) {
  HMENU menu = (HMENU)::SendMessage(tracking, MN_GETHMENU, 0, 0);
  if (!menu || (g_chooseInMenu.empty() && g_chooseIdInMenu == 0)) {
    ::PostMessage(tracking, WM_KEYDOWN, VK_ESCAPE, 0);
    return;
  }
  g_menuSeen.clear();
  int downs = 0, target = -1;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    char text[256] = {};
    ::GetMenuString(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
    const UINT state = ::GetMenuState(menu, (UINT)i, MF_BYPOSITION);
    const bool separator = !::GetSubMenu(menu, i) && (state & MF_SEPARATOR);
    const bool grayed = (state & (MF_GRAYED | MF_DISABLED)) != 0;
    if (!separator) g_menuSeen.push_back(std::string(grayed ? "~" : "") + text);
    // The arrow keys stop on grayed entries too.
    if (!separator && target < 0) ++downs;
    const bool named = g_chooseIdInMenu ? ::GetMenuItemID(menu, i) == g_chooseIdInMenu : g_chooseInMenu == text;
    if (target < 0 && named && !grayed) target = i;
  }
  g_chooseInMenu.clear();
  g_chooseIdInMenu = 0;
  if (target < 0) {
    ::PostMessage(tracking, WM_KEYDOWN, VK_ESCAPE, 0);
    return;
  }
  for (int i = 0; i < downs; ++i) ::PostMessage(tracking, WM_KEYDOWN, VK_DOWN, 0);
  ::PostMessage(tracking, WM_KEYDOWN, VK_RETURN, 0);
}

}  // namespace terminal_testing
