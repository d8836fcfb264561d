// The system's request to end the program (SIGTERM) reaches the windows as a session end.
#include <signal.h>

#include <chrono>
#include <future>
#include <thread>

#include "WindowTestSupport.h"
#include "win32/SessionEnd.h"

using namespace wintest;

// A top-level window of a thread that never reads its queue again does not keep the other
// windows from hearing the end.
TEST(SessionEnd, ATerminationRequestAsksThenEndsTheSessionOfEveryTopWindowOnItsThread) {
  CleanDesktop clean;
  ClearLog();
  HWND main = CreateWindowEx(0, LoggingClass(), "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND tool = CreateWindowEx(0, LoggingClass(), "tool", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(main && tool);
  std::promise<HWND> made;
  std::promise<void> release;
  std::thread deaf([&] {
    made.set_value(CreateWindowEx(0, "STATIC", "deaf", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
    release.get_future().wait();
  });
  struct Join {
    std::promise<void>& release;
    std::thread& thread;
    ~Join() { release.set_value(), thread.join(); }
  } join{release, deaf};
  ASSERT_TRUE(made.get_future().get());
  platform::EndSessionOnTermination();
  ASSERT_EQ(raise(SIGTERM), 0);  // the process goes on: the windows decide
  // The sends arrive on this (the windows') thread while it waits for messages.
  auto ended = [&] {
    std::lock_guard<std::mutex> lock(LogMutex());
    int count = 0;
    for (const Logged& l : Log()) count += l.msg == WM_ENDSESSION;
    return count == 2;
  };
  MSG msg;
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while (!ended() && std::chrono::steady_clock::now() < guard) {
    if (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE)) {
      std::this_thread::yield();
      continue;
    }
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
  const auto log = TakeLog();
  for (HWND hwnd : {main, tool}) {
    EXPECT_EQ(Only(MessagesOf(log, hwnd), {WM_QUERYENDSESSION, WM_ENDSESSION}),
              (std::vector<UINT>{WM_QUERYENDSESSION, WM_ENDSESSION}));
    for (const Logged& l : log)
      if (l.hwnd == hwnd && l.msg == WM_ENDSESSION) {
        EXPECT_EQ(l.wParam, (WPARAM)TRUE);
        EXPECT_EQ(l.lParam, (LPARAM)ENDSESSION_CLOSEAPP);
      }
  }
  // Every window has heard the question before any hears the end.
  size_t lastQuestion = 0, firstEnd = log.size();
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].msg == WM_QUERYENDSESSION) lastQuestion = i;
    if (log[i].msg == WM_ENDSESSION) firstEnd = std::min(firstEnd, i);
  }
  EXPECT_LT(lastQuestion, firstEnd);
  DestroyWindow(tool);
  DestroyWindow(main);
}
