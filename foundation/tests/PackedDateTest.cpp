/*
 * Checks the conversion of dates packed as decimal numbers (20240229 is 29 February 2024), the
 * steps back over weekends, the mapping of chart periods to request codes, and the lengths of
 * months. Tests whose result depends on the present time install a ManualClock through a
 * ScopedClock, so "now" is a fixed moment while the test runs. The period tests use the built-in
 * table, except for the user's multi-period, number 9, which is read from the application's
 * profile. One test sets up an application object with a profile in a temporary folder for that.
 */
#include "foundation/PackedDate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "win32/Clock.h"

namespace {

// 2024-06-12 10:20:30 in Shanghai (UTC+8).
constexpr int64_t kPackedJune12 = 1718158830LL * 1000000;

// Has no seconds, because ExpectTime demands that they be 0.
struct Expect {
  int y, mo, d, h, mi;
};

void ExpectTime(const CTime& t, const Expect& e, const char* what) {
  // Time 0 is how a failed conversion is reported, so the parts are compared only after this
  // check. ASSERT leaves just this helper, and the caller goes on with its next row.
  ASSERT_NE(t.GetTime(), 0) << what;
  EXPECT_EQ(t.GetYear(), e.y) << what;
  EXPECT_EQ(t.GetMonth(), e.mo) << what;
  EXPECT_EQ(t.GetDay(), e.d) << what;
  EXPECT_EQ(t.GetHour(), e.h) << what;
  EXPECT_EQ(t.GetMinute(), e.mi) << what;
  EXPECT_EQ(t.GetSecond(), 0) << what;
}

TEST(PackedDateToTime, ClampsAndReadsShortDateTimes) {
  // The clock counts in microseconds, hence the factor of a million. It supplies the year for
  // dates that carry none.
  platform::ManualClock clock(kPackedJune12);
  platform::ScopedClock use(clock);
  struct Case {
    UINT packed, reference;
    Expect e;
    const char* what;
  } cases[] = {
      {20240229, 0, {2024, 2, 29, 0, 0}, "leap day"},
      {3051430, 0, {2024, 3, 5, 14, 30}, "MMDDhhmm of this year"},
      {20991231, 0, {2037, 1, 1, 0, 0}, "after 2037"},
      {20240013, 0, {2024, 1, 13, 0, 0}, "month 0 becomes January"},
      {20240500, 0, {2024, 5, 1, 0, 0}, "day 0 becomes 1"},
      {120240229, 0, {2024, 2, 29, 0, 0}, "reduced modulo 100000000"},
      {0, 20240309, {2024, 3, 8, 0, 0}, "Saturday walks back to Friday"},
      {0, 20240310, {2024, 3, 8, 0, 0}, "Sunday walks back to Friday"},
      {0, 20240311, {2024, 3, 11, 0, 0}, "Monday stays"},
  };
  // 3051430 is 03 05 14 30 with its leading zero lost: 5 March, 14:30, in the clock's year 2024.
  // 120240229 loses its first digit in the reduction and becomes 20240229. A packed value of 0
  // means the reference date is used, moved back to Friday if it falls on a weekend.
  for (const Case& c : cases) ExpectTime(PackedDateToTime(c.packed, c.reference), c.e, c.what);
}

TEST(PackedDateToTime, ImpossibleDatesGiveZero) {
  // A month out of range is corrected, but a day the month does not have makes the whole date
  // fail: 2023 is no leap year, so 20230229 gives time 0.
  for (UINT packed : {20230229u, 20240231u, 20240431u, 19991301u /* month 13 -> 1 is fine */}) {
    CTime t = PackedDateToTime(packed);
    if (packed == 19991301u) {
      EXPECT_EQ(t.GetMonth(), 1);
    } else {
      EXPECT_EQ(t.GetTime(), 0) << packed;
    }
  }
}

TEST(PackedDateToTime, ZeroWithoutReferenceWalksBackFromNowKeepingTheTime) {
  platform::ManualClock clock(1718418030LL * 1000000);  // Saturday 2024-06-15 10:20:30
  platform::ScopedClock use(clock);
  // With neither date nor reference, the clock's Saturday moves back to Friday the 14th and keeps
  // 10:20, whereas a reference date gives midnight.
  CTime t = PackedDateToTime(0);
  EXPECT_EQ(t.GetDay(), 14);
  EXPECT_EQ(t.GetHour(), 10);
  EXPECT_EQ(t.GetMinute(), 20);
  CTime out;
  // This form stores the result in its first argument and follows the same rules; the 11th is a
  // Monday and stays.
  PackedDateToTime(out, 0, 20240311);
  EXPECT_EQ(out.GetDay(), 11);
}

TEST(WalkBackWeekdays, CountsOnlyMondayToFriday) {
  CTime monday(2024, 3, 11, 0, 0, 0);
  EXPECT_EQ(WalkBackWeekdays(monday, 1).GetDay(), 8);
  // The sign of the count is ignored: -2 goes back two weekdays, from Monday the 11th over the 8th
  // to the 7th.
  EXPECT_EQ(WalkBackWeekdays(monday, -2).GetDay(), 7);
  // Six steps pass the 8th, 7th, 6th, 5th and 4th and end on Friday the 1st, over two weekends.
  EXPECT_EQ(WalkBackWeekdays(monday, 6).GetDay(), 1);
}

TEST(GetPreviousWeekday, StepsOverWeekendsAndRejectsBadDates) {
  struct Case {
    int date, expected;
  } cases[] = {{20240311, 20240308}, {20240312, 20240311}, {20240310, 20240308},
               {20240309, 20240308}, {20240301, 20240229}, {20230101, 20221230},
               {18991231, -1},       {20241301, -1},       {20240100, -1},
               {20240132, -1},       {19000102, 19000101}};
  // A Sunday and a Saturday both lead to the Friday before, and 20230101 crosses into the old
  // year. Unlike PackedDateToTime, a month or day out of range is refused with -1 and not
  // corrected, and so is a year before 1900.
  for (const Case& c : cases) EXPECT_EQ(GetPreviousWeekday(c.date), c.expected) << c.date;
}

TEST(GetPeriodInfo, MapsChartPeriodsToRequestPeriods) {
  struct Case {
    int number;
    WORD code;
    SHORT mult;
    const char* name;
  } cases[] = {{1, 0xC0, 1, "1分"},  {2, 0x30, 1, "5分"},   {3, 0x30, 3, "15分"},
               {4, 0x30, 6, "30分"}, {5, 0x30, 12, "60分"}, {6, 0x10, 1, "日线"},
               {7, 0x10, 7, "周线"}, {8, 0x10, 30, "月线"}, {10, 0x30, 36, "180分"}};
  // The multiplier counts units of the request code: 0x30 is five minutes, so 15 minutes is 3 of
  // them and 180 minutes is 36. Weeks and months are 7 and 30 days of code 0x10.
  for (const Case& c : cases) {
    SHORT mult = 0;
    WORD code = 0;
    CString name;
    ASSERT_TRUE(GetPeriodInfo(c.number, &mult, &code, &name)) << c.number;
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(mult, c.mult);
    EXPECT_STREQ(name, c.name);
  }
  // Preset values show what an unknown period touches: the multiplier is set to 1, while code and
  // name stay as they were.
  SHORT mult = 5;
  WORD code = 0x77;
  CString name = "x";
  EXPECT_FALSE(GetPeriodInfo(11, &mult, &code, &name));
  EXPECT_EQ(mult, 1);
  EXPECT_EQ(code, 0x77);
  EXPECT_STREQ(name, "x");
  EXPECT_FALSE(GetPeriodInfo(-1, &mult, nullptr));
}

TEST(GetPeriodInfo, UserMultiPeriodDefaultsToTenDays) {
  // Without a profile the multi-period is the ten-day default.
  SHORT mult = 0;
  WORD code = 0;
  CString name;
  // 0 is the expected answer, so the variable has to start with something else.
  int kind = -1;
  ASSERT_TRUE(GetPeriodInfo(9, &mult, &code, &name, &kind));
  EXPECT_EQ(code, 0x10);
  EXPECT_EQ(mult, 10);
  EXPECT_STREQ(name, "10日");
  EXPECT_EQ(kind, 0);
}

TEST(IsLocalPeriodSupported, NeedsTheServerOptionBit) {
  SetServerOptionWord(0);
  EXPECT_FALSE(IsLocalPeriodSupported(3));
  // With this bit off even multiplier 3 is refused; with it on, only certain multipliers pass. 36
  // is not among them, although period 10 maps to it.
  SetServerOptionWord(0x2000);
  for (SHORT m : {1, 3, 6, 7, 12, 24, 30, 90, 360}) EXPECT_TRUE(IsLocalPeriodSupported(m)) << m;
  for (SHORT m : {2, 5, 36, 0}) EXPECT_FALSE(IsLocalPeriodSupported(m)) << m;
  // The option word outlives the test, so it is put back to 0 for those that follow.
  SetServerOptionWord(0);
}

TEST(PackedNow, TodayAndTimeComeFromTheClock) {
  platform::ManualClock clock(kPackedJune12);
  platform::ScopedClock use(clock);
  EXPECT_EQ(GetTodayPackedDate(), 20240612);
  EXPECT_EQ(GetTimeHHMMSS(), 102030);
  // Time 0 leaves the time out of the text. Months, days and times are written without leading
  // zeros: 93005 is 9:30:05.
  EXPECT_STREQ(FormatPackedDateText(20240305, 0), "2024年3月5日");
  EXPECT_STREQ(FormatPackedDateText(20240305, 93005), "2024年3月5日9时30分5秒");
}

}  // namespace

#include "testing/TempFolder.h"

namespace {

TEST(GetPeriodInfo, UserMultiPeriodFollowsTheProfile) {
  platform::TempFolder folder;
  CWinApp app("Merowlind");
  std::string profile = folder.Windows("Merowlind.ini");
  // The name is a malloc block that the application object owns, so the old one is freed and the
  // new one must come from malloc as well. The extra byte holds the ending zero.
  std::free((void*)app.m_pszProfileName);
  char* copy = (char*)std::malloc(profile.size() + 1);
  std::memcpy(copy, profile.c_str(), profile.size() + 1);
  app.m_pszProfileName = copy;

  struct Case {
    int kind;
    const char* key;
    int count;
    WORD code;
    const char* name;
  } cases[] = {{2, "多秒钟", 15, 0xE0, "15秒"}, {1, "多分钟", 7, 0xC0, "7分"}, {5, "多日线天数", 4, 0x10, "4日"}};
  // The kind selects which key holds the count: kind 2 reads 多秒钟, so 15 gives code 0xE0 and "15秒".
  // Counts written in earlier passes remain in the profile and must not be picked up.
  for (const Case& c : cases) {
    app.WriteProfileInt("多日线天数", "多周期类型", c.kind);
    app.WriteProfileInt("多日线天数", c.key, c.count);
    SHORT mult = 0;
    WORD code = 0;
    CString name;
    int kind = -1;
    ASSERT_TRUE(GetPeriodInfo(9, &mult, &code, &name, &kind));
    EXPECT_EQ(mult, c.count);
    EXPECT_EQ(code, c.code);
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(kind, c.kind);
  }
}

}  // namespace

// Month lengths against the calendar rule written out here: 30 days hath September, April, June
// and November; February 29 in years divisible by 4 but not by 100, or by 400.
TEST(DaysInMonth, FollowsTheCalendarAndGives31OutsideTheMonths) {
  // 1900 and 2100 are divisible by 100 but not by 400 and have 28 days in February; 2000 has 29.
  for (int year : {1900, 1999, 2000, 2023, 2024, 2100}) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    for (int month = 1; month <= 12; ++month) {
      const int expected = month == 2 ? (leap ? 29 : 28)
                           : (month == 4 || month == 6 || month == 9 || month == 11) ? 30 : 31;
      EXPECT_EQ(DaysInMonth(year, month), expected) << year << "-" << month;
    }
  }
  // Months 0 and 13 give 31 rather than an error.
  EXPECT_EQ(DaysInMonth(2024, 0), 31);
  EXPECT_EQ(DaysInMonth(2024, 13), 31);
}
