#pragma once
// Shared by the popup menu tests: a command target window attached to its own profile, a manual
// clock that drives the animation and key timing, and a log of what the target received.
#include <gtest/gtest.h>

#include <vector>

#include "docking/CommandManager.h"
#include "docking/UiPopupMenuWnd.h"
#include "display/Desktop.h"
#include "win32/Clock.h"

namespace menutest {

struct Received {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

inline LRESULT CALLBACK TargetProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND || msg >= 0xC000) Log().push_back(Received{msg, wParam, lParam});
  return ::DefWindowProc(h, msg, wParam, lParam);
}

inline void Pump() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

struct MenuFixture : ::testing::Test {
  static constexpr const char* kProfile = "MenuTest";
  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  HWND target = nullptr;

  void SetUp() override {
    WNDCLASS wc{};
    if (!::GetClassInfo(nullptr, "MenuTestTarget", &wc)) {
      wc.lpfnWndProc = TargetProc;
      wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
      wc.lpszClassName = "MenuTestTarget";
      ::RegisterClass(&wc);
    }
    target = ::CreateWindowEx(0, "MenuTestTarget", "target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600, 400,
                              nullptr, nullptr, nullptr, nullptr);
    GetCommandManager()->EnsureProfile(kProfile, target);
    Log().clear();
  }
  void TearDown() override {
    CUiPopupMenuWnd::CloseOpenMenus();
    Pump();
    GetCommandManager()->DetachWindow(target);
    ::DestroyWindow(target);
    Pump();
    Log().clear();
  }
  CUiCommandItem* AddCommand(UINT id, LPCSTR text, LPCSTR status = "", bool basic = true) {
    CUiCommandItem tmpl(id);
    tmpl.m_sMenuText = text;
    tmpl.m_sStatusText = status;
    GetCommandManager()->SetupCommand(kProfile, tmpl, true);
    CUiCommandItem* p = GetCommandManager()->FindCommand(kProfile, id);
    if (p != nullptr) p->SetBasic(basic);
    return p;
  }
  // Lets the appearance animation run to its end (30 ms ticks on the manual clock).
  void FinishAnimations() {
    for (int i = 0; i < 8; ++i) {
      clock.Advance(31);
      Pump();
    }
  }
  void Key(UINT vk) {
    clock.Advance(25);  // keys closer than 20 ms go past the menu
    platform::desktop::PressKey(vk);
    Pump();
  }
  std::vector<UINT> Commands() const {
    std::vector<UINT> out;
    for (const Received& r : Log())
      if (r.msg == WM_COMMAND) out.push_back(LOWORD(r.wParam));
    return out;
  }
};

}  // namespace menutest
