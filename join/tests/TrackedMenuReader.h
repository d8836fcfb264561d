#pragma once
// A framework popup menu read from inside its own loop: once a menu tracks, a notice is posted
// that the loop hands to the reader, which may end the menu with a choice; the menu is closed
// after the reader.
#include <functional>

#include "docking/UiPopupMenuWnd.h"
#include "mfc/Afx.h"

namespace terminal_testing {

// Reads the popup menu a click opens from inside the menu's own loop and closes it: once the
// menu tracks, a notice is posted that its loop hands to the reader.
class TrackedMenuReader : public CWnd {
 public:
  explicit TrackedMenuReader(std::function<void(CUiPopupMenuWnd*)> readMenu) : m_read(std::move(readMenu)) {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr);
    s_reader = this;
    m_hook = ::SetWindowsHookEx(WH_CALLWNDPROC, WatchForMenu, nullptr, ::GetCurrentThreadId());
  }
  ~TrackedMenuReader() override {
    ::UnhookWindowsHookEx(m_hook);
    s_reader = nullptr;
    DestroyWindow();
  }
  bool read = false;
  // Set by a reader that ended the menu with a choice: the menu is not closed after it (a close
  // would cancel the choice).
  bool chosen = false;

 protected:
  static constexpr UINT kReadMenu = WM_APP + 71;
  static LRESULT CALLBACK WatchForMenu(int code, WPARAM wParam, LPARAM lParam) {
    TrackedMenuReader* reader = s_reader;
    if (code == HC_ACTION && reader && !reader->m_posted && CUiPopupMenuWnd::GetTrackedMenu()) {
      reader->m_posted = true;
      reader->PostMessage(kReadMenu);
    }
    return ::CallNextHookEx(reader ? reader->m_hook : nullptr, code, wParam, lParam);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kReadMenu) return CWnd::WindowProc(message, wParam, lParam);
    if (CUiPopupMenuWnd* menu = CUiPopupMenuWnd::GetTrackedMenu()) {
      read = true;
      m_read(menu);
      if (!chosen) CUiPopupMenuWnd::CloseOpenMenus();
    }
    return 0;
  }
  static inline TrackedMenuReader* s_reader = nullptr;
  HHOOK m_hook = nullptr;
  bool m_posted = false;
  std::function<void(CUiPopupMenuWnd*)> m_read;
};

}  // namespace terminal_testing
