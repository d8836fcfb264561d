/*
 * Checks the conversions between packed numbers, date text and time values. Tests that depend on
 * the current year or day install a manual clock first, so "now" stays fixed while both sides of a
 * comparison are computed.
 */
#include <gtest/gtest.h>

#include "foundation/DateText.h"
#include "win32/Clock.h"

namespace {

constexpr int64_t kJune12 = 1718158830LL * 1000000;  // 2024-06-12 10:20:30 in Shanghai

__time64_t Local(int y, int mo, int d, int h, int mi) { return CTime(y, mo, d, h, mi, 0).GetTime(); }

TEST(PackedStampToTime, ReadsThreeStampForms) {
  platform::ManualClock clock(kJune12);
  platform::ScopedClock use(clock);
  struct Case {
    // Ten digits carry a year counted from 1990: 1501151030 is 15, 01-15, 10:30, hence 2005. Seven
    // digits have no year and take the clock's, 2024.
    int stamp;
    __time64_t expected;
  } cases[] = {
      {20050115, Local(2005, 1, 15, 0, 0)},
      {1501151030, Local(2005, 1, 15, 10, 30)},
      {1151030, Local(2024, 1, 15, 10, 30)},
      {20051315, -1},
      {1151060, -1},
      {20050231, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(PackedStampToTime(c.stamp), c.expected) << c.stamp;
  EXPECT_EQ(PackedStampToTimeOrNow(20051315), CTime::GetCurrentTime().GetTime());
}

TEST(FormatPackedDateTime, DateAndTimeRunTogether) {
  // 19710101 and -1 each blank their half; a date of 0 is blank too, but a time of 0 is midnight.
  EXPECT_STREQ(FormatPackedDateTime(19710101, -1), "");
  EXPECT_STREQ(FormatPackedDateTime(20050115, 93005), "2005年01月15日09:30:05");
  EXPECT_STREQ(FormatPackedDateTime(0, 0), "00:00:00");
}

TEST(TimeTexts, OutOfRangeFieldsAreReplaced) {
  platform::ManualClock clock(kJune12);
  platform::ScopedClock use(clock);
  EXPECT_EQ(TimeFromText("2005-13-40 25:61:61"), Local(2005, 1, 1, 0, 0));
  EXPECT_EQ(TimeFromText("1975-3-4 1:2:3"), CTime(2033, 3, 4, 1, 2, 3).GetTime());
  EXPECT_EQ(TimeFromText(""), CTime::GetCurrentTime().GetTime());
  EXPECT_STREQ(TimeToText(Local(2005, 1, 15, 10, 30)), "2005-1-15 10:30:0");
  EXPECT_STREQ(FormatTimeOfDay(Local(2005, 1, 15, 9, 5)), "09:05:00");
  EXPECT_EQ(TimeToPackedDate(Local(2005, 1, 15, 10, 30)), 20050115);
  EXPECT_EQ(TimeTextToToday("9:30:15"), CTime(2024, 6, 12, 9, 30, 15).GetTime());
}

}  // namespace
