// Timers on the layer's clock: due exactly when the clock says so, coalesced, killed with their window.
#include "WindowTestSupport.h"

using namespace wintest;

namespace {

struct TimersTest : ::testing::Test {
  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  CleanDesktop clean;
};

// The timer messages one pass of the pump sees.
std::vector<MSG> Timers() {
  std::vector<MSG> out;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_TIMER) out.push_back(msg);
    DispatchMessage(&msg);
  }
  return out;
}

TEST_F(TimersTest, FiresExactlyWhenItsPeriodHasPassed) {
  HWND w = CreateWindow(LoggingClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(SetTimer(w, 7, 1000, nullptr), 7u);
  clock.Advance(999);
  EXPECT_TRUE(Timers().empty());
  clock.Advance(1);
  auto fired = Timers();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].hwnd, w);
  EXPECT_EQ(fired[0].wParam, 7u);
  EXPECT_TRUE(Timers().empty());  // once per period
  // Several periods missed come as one message, and the next period counts from then.
  clock.Advance(3500);
  EXPECT_EQ(Timers().size(), 1u);
  clock.Advance(999);
  EXPECT_TRUE(Timers().empty());
  clock.Advance(1);
  EXPECT_EQ(Timers().size(), 1u);
}

TEST_F(TimersTest, AMessageReadLateKeepsTheTimersBeat) {
  HWND w = CreateWindow(LoggingClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetTimer(w, 3, 16, nullptr);
  int fired = 0;
  // Every other message is read 5 ms after it fell due: the timer still fires on each beat.
  int at = 0;
  for (int beat = 1; beat <= 60; ++beat) {
    const int readAt = 16 * beat + (beat % 2 ? 5 : 0);
    clock.Advance(readAt - at);
    at = readAt;
    fired += (int)Timers().size();
  }
  EXPECT_EQ(fired, 60);
  clock.Advance(16 * 61 - 1 - at);  // just before the 61st beat: nothing yet
  EXPECT_TRUE(Timers().empty());
  DestroyWindow(w);
}

TEST_F(TimersTest, SettingAgainRestartsAndKillingStops) {
  HWND w = CreateWindow(LoggingClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetTimer(w, 1, 500, nullptr);
  SetTimer(w, 2, 300, nullptr);
  clock.Advance(400);
  auto fired = Timers();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].wParam, 2u);
  SetTimer(w, 1, 500, nullptr);  // restarts from now: due at 900, not 500
  clock.Advance(300);
  fired = Timers();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].wParam, 2u);
  EXPECT_TRUE(KillTimer(w, 2));
  EXPECT_FALSE(KillTimer(w, 2));
  clock.Advance(200);
  fired = Timers();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].wParam, 1u);
  DestroyWindow(w);
  clock.Advance(1000);
  EXPECT_TRUE(Timers().empty());  // gone with the window
  EXPECT_FALSE(KillTimer(w, 1));
}

std::vector<UINT_PTR> g_callbacks;
void CALLBACK OnTimer(HWND hwnd, UINT msg, UINT_PTR id, DWORD) {
  EXPECT_EQ(msg, (UINT)WM_TIMER);
  EXPECT_EQ(hwnd, nullptr);
  g_callbacks.push_back(id);
}

TEST_F(TimersTest, ThreadTimersGetTheirOwnIdsAndRunTheirCallback) {
  g_callbacks.clear();
  UINT_PTR a = SetTimer(nullptr, 0, 250, OnTimer);
  UINT_PTR b = SetTimer(nullptr, 0, 250, OnTimer);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(SetTimer(nullptr, a, 100, OnTimer), a);  // the same timer, set anew
  clock.Advance(100);
  Timers();
  EXPECT_EQ(g_callbacks, std::vector<UINT_PTR>{a});
  KillTimer(nullptr, a);
  clock.Advance(150);
  g_callbacks.clear();
  Timers();
  EXPECT_EQ(g_callbacks, std::vector<UINT_PTR>{b});
  KillTimer(nullptr, b);
}

TEST_F(TimersTest, GetMessageWakesForATimerWhenTheClockMoves) {
  HWND w = CreateWindow(LoggingClass(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetTimer(w, 3, 1000, nullptr);
  std::thread stepper([&] { clock.Advance(1000); });
  MSG msg;
  ASSERT_GT(GetMessage(&msg, nullptr, 0, 0), 0);
  stepper.join();
  EXPECT_EQ(msg.message, (UINT)WM_TIMER);
  EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
