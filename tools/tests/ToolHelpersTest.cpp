// The small helpers: a window object's liveness and the clock-digit age test of a saved stamp.
#include <gtest/gtest.h>

#include "tools/ToolHelpers.h"

namespace {

TEST(ToolHelpers, AWindowIsValidOnlyWhileItLives) {
  EXPECT_EQ(IsValidWindow(nullptr), 0);
  CWnd window;
  EXPECT_EQ(IsValidWindow(&window), 0);
  ASSERT_TRUE(window.CreateEx(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
  EXPECT_EQ(IsValidWindow(&window), 1);
  const HWND handle = window.m_hWnd;
  window.DestroyWindow();
  EXPECT_FALSE(::IsWindow(handle));
  EXPECT_EQ(IsValidWindow(&window), 0);
}

TEST(ToolHelpers, TheAgeTestCountsClockDigits) {
  struct Case {
    int date, time, minutes, today, now, older;
  } cases[] = {
      {20260101, 100000, 60, 20260102, 0, 1},        // another day, whatever the times
      {20260102, 235959, 60, 20260101, 235959, 1},   // a later day too
      {20260101, 100000, 60, 20260101, 105959, 0},
      {20260101, 100000, 60, 20260101, 110000, 1},
      {20260101, 103045, 60, 20260101, 113044, 0},
      {20260101, 103045, 60, 20260101, 113045, 1},
      {20260101, 120000, 60, 20260101, 110000, 0},   // a stamp after the clock
      {20260101, 120000, 1, 20260101, 110000, 0},
      {20260101, 105000, 30, 20260101, 105959, 0},
      {20260101, 105000, 30, 20260101, 110000, 1},   // the hour boundary adds 40
      {20260101, 100000, 90, 20260101, 112959, 0},
      {20260101, 100000, 90, 20260101, 113000, 1},
  };
  for (const Case& c : cases) {
    // The limit in clock digits and the difference with the seconds dropped, written out.
    const int limit = c.minutes / 60 * 100 + c.minutes % 60;
    const int expected = c.date != c.today ? 1 : ((c.now - c.time) / 100 >= limit ? 1 : 0);
    ASSERT_EQ(expected, c.older) << c.time << " " << c.now;
    EXPECT_EQ(IsStampOlderThan(c.date, c.time, c.minutes, c.today, c.now), c.older) << c.time << " " << c.now;
  }
  BlockReportStamp stamp;
  EXPECT_EQ(stamp.IsOlderThan(60), 1);  // dated 0: never today
}

}  // namespace
