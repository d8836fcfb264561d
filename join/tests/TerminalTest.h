#pragma once
// The fixture of an end-to-end test: a program folder holding the sample tree, the layer's clock
// stopped at a chosen moment, the terminal started in-process and closed the user's way at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/AppMain.h"
#include "chartbase/PublicData.h"
#include "display/Desktop.h"
#include "win32/Registry.h"
#include "join/tests/TerminalSession.h"

namespace terminal_testing {

// Pictures of the screen for a person to look at: saved as "<suite>.<test>-<name>.png" into the
// folder $QV_TEST_OUTPUT names, none when it is not set (encoding a full screen costs a fraction
// of a second under the sanitizers, and nobody looks at most runs). True unless a save failed.
inline bool SaveShot(const std::string& name) {
  const char* given = std::getenv("QV_TEST_OUTPUT");
  if (!given || !*given) return true;
  std::error_code error;
  std::filesystem::create_directories(given, error);
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string prefix = test ? std::string(test->test_suite_name()) + "." + test->name() + "-" : std::string();
  std::replace(prefix.begin(), prefix.end(), '/', '_');  // parameterised names carry '/'
  const std::string file = (std::filesystem::path(given) / (prefix + name + ".png")).string();
  return platform::desktop::SaveScreenPng(file.c_str());
}

class TerminalTest : public ::testing::Test {
 protected:
  // `stocksPerMarket` of the sample tree; `now` in microseconds since 1970 (UTC).
  TerminalTest(int stocksPerMarket, int64_t now) : clock(now), m_stocksPerMarket(stocksPerMarket) {}

  void SetUp() override {
    // The user's registry (the font zoom, tool bar places) is the test's own: tests run side by
    // side and after each other, and none may find what another stored.
    platform::SetRegistryStoreFile(folder.LinuxPath() + "/registry.dat");
    ASSERT_TRUE(PrepareSampleTerminal(folder, m_stocksPerMarket, m_otherMarkets));
  }
  void TearDown() override {
    if (app && app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd)) {
      EXPECT_TRUE(CloseInProcess(app, [this] { Settle(); }));
    }
    SetOwnProcessTerminator(nullptr);
    DismissPrompt();
  }

  // The prompt window lives as long as the process, on a thread of its own: a notice one test left
  // open would lie under the next test's main window and be shown there at once, not after it.
  static void DismissPrompt() {
    HWND prompt = ::FindWindow(nullptr, "提示：");
    if (!prompt || !::IsWindowVisible(prompt)) return;
    ::PostMessage(prompt, WM_COMMAND, IDOK, 0);
    for (int i = 0; i < 500 && ::IsWindow(prompt) && ::IsWindowVisible(prompt); ++i) ::Sleep(10);
  }

  // What a person waits for: queued messages, the start-up and page timers, the answers.
  void Settle() { terminal_testing::Settle(app, clock); }
  // Types into the active page's view, as a user types a code or a page's keys, and presses Enter.
  void TypeAndEnter(const char* text) {
    if (CWnd* view = terminal_testing::PageView(terminal_testing::ActivePage())) view->SetFocus();
    platform::desktop::TypeText(text);
    Settle();
    platform::desktop::PressKey(VK_RETURN);
    Settle();
  }

  // Pumps until done() holds, with a quote station's real time between rounds.
  template <class Done>
  bool WaitFor(Done done, int rounds = 20000, int stepMs = 20) {
    return WaitWithStation(app, clock, done, rounds, stepMs);
  }

  // Pushes from the station until `moved` holds. A push leaves a price where it was one time in
  // five (and at its day's limit), so pushes follow each other a fifth of a second apart instead of
  // each waiting out a long wait; under load an answer late for its push is met by the next one's.
  template <class Station, class Done>
  bool PushUntil(const Station& station, Done moved) {
    for (int push = 0; push < 150; ++push) {
      if (!station.Push()) return false;
      if (WaitFor(moved, 50)) return true;
    }
    return false;
  }

  // A picture of the screen at a step of the test, numbered in the order taken (see SaveShot).
  void Shot(const std::string& name) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d-", ++m_shots);
    EXPECT_TRUE(SaveShot(number + name)) << name;
  }

  // The terminal on its start page, settled; closing asks first only when `askOnExit`. False
  // (and a failure) when it did not start.
  bool Start(bool askOnExit = false) {
    app = app::StartTerminal("");
    EXPECT_NE(app, nullptr) << "the terminal did not start";
    if (!app) return false;
    if (COptionItem* ask = GetPublicData()->GetOptionItem(26211)) ask->text = askOnExit ? "1" : "0";
    Settle();
    return true;
  }

  // Whether the active page leaves the command enabled (a command no handler updates is).
  static bool Offered(UINT id) {
    struct Probe : CCmdUI {
      int enabled = -1;
      void Enable(BOOL on) override { enabled = on; }
    } probe;
    probe.m_nID = id;
    CTerminalPageFrame* page = ActivePage();
    if (page) page->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    return page && probe.enabled != 0;
  }

  platform::TempFolder folder;
  platform::ManualClock clock;
  platform::ScopedClock scopedClock{clock};
  CCorvanexApp* app = nullptr;
  // The sample with the Hong Kong, futures, outer and forex markets too (set before SetUp).
  bool m_otherMarkets = false;

 private:
  int m_stocksPerMarket;
  int m_shots = 0;
};

}  // namespace terminal_testing
