/*
 * Checks the replaceable clock, the per-thread last error and the basic Windows types. A
 * ManualClock answers through CurrentClock only while its ScopedClock lives, so callers have to
 * ask CurrentClock each time.
 */
#include "win32/Clock.h"
#include "win32/ErrorApi.h"

#include <gtest/gtest.h>
#include <thread>

using platform::ManualClock;

TEST(Clock, ManualClockMovesOnlyWhenStepped) {
  ManualClock clock(0, 5000);
  platform::ScopedClock scope(clock);
  EXPECT_EQ(platform::CurrentClock().MonotonicMs(), 5000u);
  platform::CurrentClock().SleepMs(250);
  clock.Advance(750);
  // 5000 at the start, 250 slept and 750 advanced: sleeping on this clock moves it too. The Unix
  // time began at 0 and gains the same 1000 ms.
  EXPECT_EQ(platform::CurrentClock().MonotonicMs(), 6000u);
  EXPECT_EQ(platform::CurrentClock().UnixMicros(), 1000 * 1000);
}

TEST(Clock, SystemClockIsBackAfterScope) {
  {
    ManualClock clock(0, 1);
    platform::ScopedClock scope(clock);
  }
  EXPECT_GT(platform::CurrentClock().UnixMicros(), 1600000000LL * 1000000);
}

TEST(LastError, IsKeptPerThread) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  DWORD other = 0;
  std::thread([&] { other = GetLastError(); }).join();
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST(WinDef, PackedRecordsKeepWindowsSizes) {
  static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(WPARAM) == sizeof(void*));
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(MAKELONG(0x1234, 0xABCD), (LONG)0xABCD1234);
  // The low word holds -5 as 0xFFFB and must be read back sign-extended.
  EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(-5, 7)), -5);
}

TEST(WinDef, NarrowLiteralsAreGbk) {
  EXPECT_STREQ("提示", "\xCC\xE1\xCA\xBE");
}
