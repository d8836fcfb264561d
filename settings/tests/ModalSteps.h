#pragma once
// Runs a modal dialog of the settings layer on the headless desktop: each time it waits for input
// the next step runs on it; with no step left it is cancelled, so a refused OK cannot hang a test.
#include <functional>
#include <vector>

#include "mfc/Afx.h"

template <class Dialog>
class ModalSteps {
 public:
  using Step = std::function<void(Dialog&)>;

  INT_PTR Run(Dialog& dialog, std::vector<Step> steps) {
    s_steps = std::move(steps);
    s_dialog = &dialog;
    s_hook = ::SetWindowsHookEx(WH_CALLWNDPROC, StepWhenIdle, nullptr, ::GetCurrentThreadId());
    const INT_PTR result = dialog.DoModal();
    ::UnhookWindowsHookEx(s_hook);
    s_dialog = nullptr;
    s_nested = nullptr;
    return result;
  }

  // A push button pressed as the user does: its notification reaches the dialog.
  static void Click(Dialog& d, UINT id) {
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)(d.GetDlgItem(id) ? d.GetDlgItem(id)->m_hWnd : nullptr));
  }
  static void Notify(Dialog& d, UINT id, UINT code) {
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)(d.GetDlgItem(id) ? d.GetDlgItem(id)->m_hWnd : nullptr));
  }

 // What the next box the dialog opens (an input box) gets: its window, once.
  static inline std::function<void(HWND)> s_nested;

 private:
  static LRESULT CALLBACK StepWhenIdle(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // Only the dialog under test steps: a box it opens itself waits with its own steps.
    if (code == HC_ACTION && sent->message == WM_ENTERIDLE && sent->wParam == MSGF_DIALOGBOX && s_dialog &&
        (HWND)sent->lParam == s_dialog->m_hWnd) {
      Dialog* dialog = s_dialog;
      if (s_steps.empty()) {
        ::PostMessage(dialog->m_hWnd, WM_COMMAND, IDCANCEL, 0);
      } else {
        auto step = s_steps.front();
        s_steps.erase(s_steps.begin());
        step(*dialog);
      }
      if (::IsWindow(dialog->m_hWnd)) ::PostMessage(dialog->m_hWnd, WM_NULL, 0, 0);
    } else if (code == HC_ACTION && sent->message == WM_ENTERIDLE && sent->wParam == MSGF_DIALOGBOX && s_dialog) {
      // A box the dialog opened: answered by the test, else cancelled.
      const HWND box = (HWND)sent->lParam;
      if (s_nested) {
        auto nested = s_nested;
        s_nested = nullptr;
        nested(box);
      } else {
        ::PostMessage(box, WM_COMMAND, IDCANCEL, 0);
      }
      if (::IsWindow(box)) ::PostMessage(box, WM_NULL, 0, 0);
    }
    return ::CallNextHookEx(s_hook, code, wParam, lParam);
  }

  static inline std::vector<Step> s_steps;
  static inline Dialog* s_dialog = nullptr;
  static inline HHOOK s_hook = nullptr;
};
