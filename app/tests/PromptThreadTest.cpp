// The prompt window lives on a thread of its own: the first notice starts it, later notices reach
// the window through that thread only, a hidden window shows again and an empty notice changes
// nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <functional>
#include <thread>
#include <vector>

#include "app/PromptThread.h"
#include "win32/Clock.h"

namespace {

struct Seen {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> notices;  // what the window was told, first its starting text
  int created = 0, shown = 0;
  std::thread::id windowThread, readThread;
  HWND window = nullptr;
};
Seen* g_seen = nullptr;

// The prompt window's stand-in, gone with its window.
class CPromptStandIn : public CWnd {
public:
  void PostNcDestroy() override { delete this; }
};

// Waits for the prompt thread's next step while the program's clock moves on by `step` ms between
// looks (0: the clock stands still). The real-time bound guards against a hang, it is not a pause:
// the prompt thread signals every step.
template <class Done>
bool WaitFor(platform::ManualClock& clock, Done done, uint64_t step = 50) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::unique_lock<std::mutex> lock(g_seen->lock);
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    g_seen->changed.wait_for(lock, std::chrono::milliseconds(5));
    clock.Advance(step);
  }
  return true;
}

void Note(const std::function<void(Seen&)>& f) {
  {
    std::lock_guard<std::mutex> lock(g_seen->lock);
    f(*g_seen);
  }
  g_seen->changed.notify_all();
}

struct PromptThreadTest : ::testing::Test {
  platform::ManualClock clock;
  platform::ScopedClock scoped{clock};
  Seen seen;
  PromptWindowLink saved;

  void SetUp() override {
    g_seen = &seen;
    saved = GetPromptWindowLink();
    PromptWindowLink& link = GetPromptWindowLink();
    link.create = [](LPCSTR text, CWnd**) -> CWnd* {
      auto* w = new CPromptStandIn;
      w->CreateEx(0, AfxRegisterWndClass(0), "prompt", WS_POPUP, CRect(0, 0, 200, 80), nullptr, 0);
      const std::string first = text;
      Note([&](Seen& s) {
        ++s.created;
        s.notices.push_back(first);
        s.windowThread = std::this_thread::get_id();
        s.window = w->m_hWnd;
      });
      return w;
    };
    link.readNotice = [](CWnd*, LPCSTR text) {
      const std::string notice = text;
      Note([&](Seen& s) {
        s.notices.push_back(notice);
        s.readThread = std::this_thread::get_id();
      });
    };
    link.show = [](CWnd* w) {
      w->ShowWindow(SW_SHOW);
      Note([](Seen& s) { ++s.shown; });
    };
  }
  void TearDown() override {
    HWND window;
    {
      std::lock_guard<std::mutex> lock(seen.lock);
      window = seen.window;
    }
    // Closed on its own thread, the window ends that thread.
    if (::IsWindow(window)) ::SendMessage(window, WM_CLOSE, 0, 0);
    GetPromptWindowLink() = saved;
    g_seen = nullptr;
  }
};

TEST_F(PromptThreadTest, NoticesReachTheWindowOnItsOwnThreadOnly) {
  ShowPromptText(0, "第一条");
  // The window waits a second of the program's clock before it shows.
  ASSERT_TRUE(WaitFor(clock, [&] { return seen.created == 1; }, 0));
  clock.Advance(999);
  {
    std::lock_guard<std::mutex> lock(seen.lock);
    EXPECT_EQ(seen.shown, 0) << "shown before its second";
  }
  ASSERT_TRUE(WaitFor(clock, [&] { return seen.shown == 1; }));
  EXPECT_NE(seen.windowThread, std::this_thread::get_id());
  EXPECT_EQ(seen.notices, std::vector<std::string>{"第一条"});

  // The next notice goes to the window through its thread; the UI thread never touches it.
  ShowPromptText(0, "第二条");
  ASSERT_TRUE(WaitFor(clock, [&] { return seen.notices.size() == 2; }));
  EXPECT_EQ(seen.notices.back(), "第二条");
  EXPECT_EQ(seen.readThread, seen.windowThread);
  EXPECT_TRUE(GetPendingPromptText().IsEmpty());

  // An empty notice changes nothing; a hidden window shows again with the next one.
  ShowPromptText(0, "");
  ::ShowWindow(seen.window, SW_HIDE);
  ShowPromptText(0, "第三条");
  ASSERT_TRUE(WaitFor(clock, [&] { return seen.shown == 2; }));
  EXPECT_EQ(seen.notices, (std::vector<std::string>{"第一条", "第二条", "第三条"}));

  // A notice after the user closed the window gets a window of its own.
  HWND closed = seen.window;
  ::SendMessage(closed, WM_CLOSE, 0, 0);
  ASSERT_FALSE(::IsWindow(closed));
  ShowPromptText(0, "第四条");
  ASSERT_TRUE(WaitFor(clock, [&] { return seen.created == 2 && seen.shown == 3; }));
  EXPECT_EQ(seen.notices.back(), "第四条");
  EXPECT_NE(seen.window, closed);

}

// The window being made waits on the UI thread (its focus calls do), while the UI thread hands
// over a second notice: neither waits for the other, and both notices reach the window.
TEST_F(PromptThreadTest, ASecondNoticeWhileTheWindowIsMadeWaitingOnTheUiThreadCompletes) {
  struct Handshake {
    std::mutex lock;
    std::condition_variable changed;
    HWND uiWindow = nullptr;
    bool making = false, done = false;
  };
  static Handshake* s_hand = nullptr;
  Handshake hand;
  s_hand = &hand;
  PromptWindowLink& link = GetPromptWindowLink();
  auto plainCreate = link.create;
  static CWnd* (*s_plainCreate)(LPCSTR, CWnd**) = nullptr;
  s_plainCreate = plainCreate;
  link.create = [](LPCSTR text, CWnd** field) -> CWnd* {
    HWND ui;
    {
      std::lock_guard<std::mutex> lock(s_hand->lock);
      s_hand->making = true;
      ui = s_hand->uiWindow;
    }
    s_hand->changed.notify_all();
    ::SendMessage(ui, WM_NULL, 0, 0);  // served only when the UI thread takes messages
    return s_plainCreate(text, field);
  };
  // The UI thread: its own window, the two notices, then its message loop.
  std::thread ui([&] {
    HWND window = ::CreateWindowEx(0, "STATIC", "ui", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    {
      std::lock_guard<std::mutex> lock(hand.lock);
      hand.uiWindow = window;
    }
    ShowPromptText(0, "第一条");
    {
      std::unique_lock<std::mutex> lock(hand.lock);
      hand.changed.wait(lock, [&] { return hand.making; });
    }
    ShowPromptText(0, "第二条");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      MSG msg;
      while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
      {
        std::lock_guard<std::mutex> lock(seen.lock);
        if (seen.notices.size() >= 2 || std::chrono::steady_clock::now() > giveUp) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::DestroyWindow(window);
    {
      std::lock_guard<std::mutex> lock(hand.lock);
      hand.done = true;
    }
    hand.changed.notify_all();
  });
  bool finished;
  {
    std::unique_lock<std::mutex> lock(hand.lock);
    finished = hand.changed.wait_for(lock, std::chrono::seconds(30), [&] { return hand.done; });
  }
  if (!finished) {
    ui.detach();  // both threads stopped: the fault under test
    FAIL() << "the UI thread and the prompt thread wait for each other";
  }
  ui.join();
  link.create = plainCreate;
  EXPECT_EQ(seen.notices, (std::vector<std::string>{"第一条", "第二条"}));
}

}  // namespace
