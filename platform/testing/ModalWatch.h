#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win32/Windows.h"

namespace platform {

// Modal loops (dialogs and message boxes) a program runs while a test drives it. Each is named
// when its loop first waits; the test's step may act on it, and whatever the step leaves is ended
// by the watch's policy, so a box can fail a test but never hang it. It hooks the thread for its
// lifetime; one watch at a time.
class ModalWatch {
 public:
  enum class Ending {
    Close,     // closed
    Ok,        // OK as a click sends it, then closed
    Cancel,    // Cancel as a click sends it, then closed
    Escalate,  // closed; then, while it stays, Cancel, No, OK and the N key in turn
  };
  struct Modal {
    HWND hwnd = nullptr;
    std::string caption;
    std::string text;      // the caption and its children's texts, as a user reads the box
    bool stepped = false;  // the test's step took its first wait
    int waits = 0;
  };
  // Acts on the modal's wait number `visit` (0 the first); false leaves it to the ending.
  using Step = std::function<bool(HWND modal, const std::string& caption, int visit)>;

  explicit ModalWatch(Ending ending = Ending::Close, bool endMenus = false) : m_ending(ending), m_endMenus(endMenus) {
    s_current = this;
    m_hook = ::SetWindowsHookEx(WH_CALLWNDPROC, Hook, nullptr, ::GetCurrentThreadId());
  }
  ~ModalWatch() {
    ::UnhookWindowsHookEx(m_hook);
    s_current = nullptr;
  }
  ModalWatch(const ModalWatch&) = delete;
  ModalWatch& operator=(const ModalWatch&) = delete;

  Step step;
  std::vector<Modal> met;  // in the order their loops first waited

  void Clear() {
    met.clear();
    m_live.clear();
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> out;
    for (const Modal& modal : met) out.push_back(modal.caption);
    return out;
  }
  // The captions of the modals the step did not take: boxes the test did not expect.
  std::vector<std::string> Unexpected() const {
    std::vector<std::string> out;
    for (const Modal& modal : met)
      if (!modal.stepped) out.push_back(modal.caption);
    return out;
  }

 private:
  static std::string TextOf(HWND window) {
    char text[256] = {};
    ::GetWindowText(window, text, sizeof text);
    return text;
  }
  static void Click(HWND modal, int id) {
    ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(modal, id));
  }

  void End(HWND modal, int wait) {
    switch (m_ending) {
      case Ending::Close: break;
      case Ending::Ok: Click(modal, IDOK); break;
      case Ending::Cancel: Click(modal, IDCANCEL); break;
      case Ending::Escalate:
        switch (wait % 5) {
          case 0: break;
          case 1: Click(modal, IDCANCEL); return;
          case 2: Click(modal, IDNO); return;
          case 3: Click(modal, IDOK); return;
          default: ::PostMessage(modal, WM_KEYDOWN, 'N', 0); return;
        }
        break;
    }
    ::PostMessage(modal, WM_CLOSE, 0, 0);
  }

  void Idle(HWND modal) {
    auto live = m_live.find(modal);
    if (live == m_live.end()) {
      Modal seen;
      seen.hwnd = modal;
      seen.caption = TextOf(modal);
      seen.text = seen.caption;
      for (HWND child = ::GetWindow(modal, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        seen.text += " " + TextOf(child);
      met.push_back(seen);
      live = m_live.emplace(modal, met.size() - 1).first;
    }
    // By index: a step may run a modal loop of its own, which adds to the records.
    const size_t index = live->second;
    const int wait = met[index].waits++;
    const std::string caption = met[index].caption;
    if (step && step(modal, caption, wait)) {
      if (wait == 0) met[index].stepped = true;
    } else {
      End(modal, wait);
    }
  }

  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    ModalWatch* watch = s_current;
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (watch && code == HC_ACTION && sent) {
      // A handle may be given again to a later window: what is known of it ends with it.
      if (sent->message == WM_NCDESTROY) watch->m_live.erase(sent->hwnd);
      if (sent->message == WM_ENTERIDLE) {
        const HWND modal = (HWND)sent->lParam;
        if (sent->wParam == MSGF_MENU) {
          if (watch->m_endMenus) ::PostMessage(modal, WM_KEYDOWN, VK_ESCAPE, 0);
        } else if (::IsWindow(modal)) {
          watch->Idle(modal);
        }
      }
    }
    return ::CallNextHookEx(watch ? watch->m_hook : nullptr, code, wParam, lParam);
  }

  static inline ModalWatch* s_current = nullptr;
  HHOOK m_hook = nullptr;
  Ending m_ending;
  bool m_endMenus;
  std::map<HWND, size_t> m_live;  // the open modals' records in `met`
};

}  // namespace platform
