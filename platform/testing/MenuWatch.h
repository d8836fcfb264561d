#pragma once
#include <string>
#include <vector>

#include "win32/Windows.h"

namespace platform {

// Every popup menu of the layer shown while it lives, read when the menu first waits and then
// closed: a test reads what a right click offers, then sends the chosen command to the owner.
// It hooks the thread for its lifetime; one watch at a time.
class MenuWatch {
 public:
  MenuWatch() {
    s_current = this;
    m_hook = ::SetWindowsHookEx(WH_CALLWNDPROC, Hook, nullptr, ::GetCurrentThreadId());
  }
  ~MenuWatch() {
    ::UnhookWindowsHookEx(m_hook);
    s_current = nullptr;
  }
  MenuWatch(const MenuWatch&) = delete;
  MenuWatch& operator=(const MenuWatch&) = delete;

  // A menu's entries in one line, "|" between them: "-" a separator, a popup "name[entries]".
  static std::string Entries(HMENU menu) {
    std::string out;
    for (int i = 0; i < ::GetMenuItemCount(menu); i++) {
      if (i) out += "|";
      char text[256] = {};
      ::GetMenuString(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
      // A popup's state carries its item count in the high byte: it is asked for first.
      if (HMENU sub = ::GetSubMenu(menu, i)) {
        out += std::string(text) + "[" + Entries(sub) + "]";
      } else if (::GetMenuState(menu, (UINT)i, MF_BYPOSITION) & MF_SEPARATOR) {
        out += "-";
      } else {
        out += text;
      }
    }
    return out;
  }

  std::vector<std::string> menus;  // each shown menu's Entries
  HWND owner = nullptr;            // the window the last one was shown for

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    MenuWatch* watch = s_current;
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (watch && code == HC_ACTION && call && call->message == WM_ENTERIDLE && call->wParam == MSGF_MENU) {
      const HMENU menu = (HMENU)::SendMessage((HWND)call->lParam, MN_GETHMENU, 0, 0);
      watch->menus.push_back(menu ? Entries(menu) : std::string());
      watch->owner = call->hwnd;
      ::EndMenu();
    }
    return ::CallNextHookEx(watch ? watch->m_hook : nullptr, code, wParam, lParam);
  }

  static inline MenuWatch* s_current = nullptr;
  HHOOK m_hook = nullptr;
};

}  // namespace platform
