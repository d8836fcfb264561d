/*
 * Checks the Win32 time calls, the strftime-style formatter and CTime/CTimeSpan against worked-out
 * values. Tests that read the current time install a ManualClock through a ScopedClock first, so
 * the readings are fixed; the others convert values they supply. Expected local times are Beijing
 * time, eight hours ahead of UTC.
 */
#include "mfc/Afx.h"

#include <gtest/gtest.h>

namespace {

using platform::ManualClock;
using platform::ScopedClock;

// 2024-03-05 09:05:07.250 in Beijing (01:05:07.250 UTC), a Tuesday.
constexpr int64_t kMorning = 1709600707LL * 1000000 + 250000;

// Compares the fields one by one, weekday included, so a conversion that gets the date right but
// wDayOfWeek wrong still fails.
bool SameSystemTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds &&
         a.wDayOfWeek == b.wDayOfWeek;
}

TEST(TimeApi, ReadingsComeFromTheLayerClock) {
  ManualClock clock(kMorning, 0xFFFFFF00ull);
  // Declared after the clock and so destroyed before it: the scope ends while the clock it refers
  // to still exists.
  ScopedClock scope(clock);
  SYSTEMTIME local, utc;
  GetLocalTime(&local);
  GetSystemTime(&utc);
  EXPECT_TRUE(SameSystemTime(local, SYSTEMTIME{2024, 3, 2, 5, 9, 5, 7, 250}));
  EXPECT_TRUE(SameSystemTime(utc, SYSTEMTIME{2024, 3, 2, 5, 1, 5, 7, 250}));
  EXPECT_EQ(_time64(nullptr), 1709600707);
  EXPECT_EQ(GetTickCount(), 0xFFFFFF00u);
  clock.Advance(0x200);  // the 32-bit tick count wraps; the 64-bit one does not
  EXPECT_EQ(GetTickCount(), 0x100u);
  EXPECT_EQ(GetTickCount64(), 0x100000100ull);
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  SYSTEMTIME back;
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
  // The 0x200 step is 512 ms, so the wall clock moved with the tick count: 01:05:07.250 becomes
  // 01:05:07.762.
  EXPECT_EQ(back.wHour, 1);
  EXPECT_EQ(back.wMilliseconds, 762);
}

TEST(TimeApi, SystemTimeAndFileTimeRoundTrip) {
  // File times count 100 ns units from 1601-01-01 UTC, hence 0 for the first row. In the 2000 row
  // .999 s is 9,990,000 units, which are the last seven digits. SYSTEMTIME lists the weekday
  // third, before the day, with Sunday as 0.
  struct Case { SYSTEMTIME st; ULONGLONG ft; } cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
      {{2000, 2, 2, 29, 23, 59, 59, 999}, 125963423999990000ull},
      {{2038, 1, 2, 19, 3, 14, 8, 0}, 137919572480000000ull},
  };
  for (const Case& c : cases) {
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
    EXPECT_EQ(((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime, c.ft) << c.st.wYear;
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_TRUE(SameSystemTime(back, c.st)) << c.st.wYear;
  }
}

TEST(TimeApi, InvalidFieldsAreRefused) {
  SYSTEMTIME bad[] = {
      {2023, 2, 0, 29, 0, 0, 0, 0},  // not a leap year
      {1900, 2, 0, 29, 0, 0, 0, 0},  // nor is 1900
      {2024, 13, 0, 1, 0, 0, 0, 0},  {2024, 1, 0, 1, 24, 0, 0, 0},
      {2024, 1, 0, 1, 0, 0, 60, 0},  {1600, 12, 0, 31, 0, 0, 0, 0},
  };
  for (const SYSTEMTIME& st : bad) {
    FILETIME ft{7, 7};
    // Cleared on each pass so that an error left by the previous row can't satisfy the check
    // below.
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  }
  // The top bit of the 64-bit value is set, which would be negative as a signed count; the
  // conversion must refuse it.
  FILETIME huge{0, 0x80000000u};
  SYSTEMTIME out;
  EXPECT_FALSE(FileTimeToSystemTime(&huge, &out));
}

TEST(TimeApi, LocalFileTimeUsesTheZoneBias) {
  ManualClock clock(kMorning);
  ScopedClock scope(clock);
  SYSTEMTIME st{2024, 3, 0, 5, 1, 0, 0, 0};
  FILETIME utc, local, again;
  SystemTimeToFileTime(&st, &utc);
  FileTimeToLocalFileTime(&utc, &local);
  FileTimeToSystemTime(&local, &st);
  EXPECT_EQ(st.wHour, 9);
  LocalFileTimeToFileTime(&local, &again);
  EXPECT_EQ(CompareFileTime(&again, &utc), 0);
  EXPECT_EQ(CompareFileTime(&local, &utc), 1);
  // FAT dates keep even seconds only.
  WORD date, time;
  // A FAT time stores seconds halved: 7 / 2 gives 3, which reads back as 6.
  st = SYSTEMTIME{2024, 3, 0, 5, 9, 5, 7, 0};
  SystemTimeToFileTime(&st, &local);
  ASSERT_TRUE(FileTimeToDosDateTime(&local, &date, &time));
  DosDateTimeToFileTime(date, time, &again);
  FileTimeToSystemTime(&again, &st);
  EXPECT_EQ(st.wSecond, 6);
  EXPECT_EQ(CTime(date, time).GetSecond(), 6);
}

TEST(TimeApi, FormatUsesChineseNamesAndTheHashFlag) {
  struct tm t = {};
  // tm_year counts from 1900 and tm_mon from 0, so this is 2024-03-05. tm_yday is also zero-based:
  // 31 + 29 + 4 = 64, which %j prints as 065. Weeks starting on Sunday give (64 + 7 - 2) / 7 = 9
  // for %U, and weeks starting on Monday give (64 + 7 - 1) / 7 = 10 for %W.
  t.tm_year = 124; t.tm_mon = 2; t.tm_mday = 5; t.tm_hour = 21; t.tm_min = 5; t.tm_sec = 7;
  t.tm_wday = 2; t.tm_yday = 64;
  struct Case { const char* format; const char* text; } cases[] = {
      {"%Y-%m-%d %A %H:%M", "2024-03-05 星期二 21:05"},
      {"%y/%#m/%#d %a", "24/3/5 星期二"},
      {"%B %I%p %j", "三月 09下午 065"},
      {"%x %X", "2024-3-5 21:05:07"},
      {"%U %W %w", "09 10 2"},
      {"100%% %Q", "100% "},
      {"%", ""},
  };
  // An unknown specifier such as %Q, or a lone % at the end, adds nothing to the text.
  for (const Case& c : cases) EXPECT_EQ(platform::FormatTm(c.format, t), c.text) << c.format;
}

TEST(CTimeTest, CurrentTimeAndFields) {
  ManualClock clock(kMorning);
  ScopedClock scope(clock);
  CTime now = CTime::GetCurrentTime();
  EXPECT_EQ(now.GetTime(), 1709600707);
  // GetDayOfWeek counts Sunday as 1, so Tuesday is 3 here but 2 in SYSTEMTIME.
  struct Case { int value, expected; } fields[] = {
      {now.GetYear(), 2024}, {now.GetMonth(), 3}, {now.GetDay(), 5}, {now.GetHour(), 9},
      {now.GetMinute(), 5}, {now.GetSecond(), 7}, {now.GetDayOfWeek(), 3}};
  for (const Case& f : fields) EXPECT_EQ(f.value, f.expected);
  EXPECT_EQ(CTime(2024, 3, 5, 9, 5, 7), now);
  SYSTEMTIME st;
  ASSERT_TRUE(now.GetAsSystemTime(st));
  EXPECT_EQ(CTime(st), now);
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  // The file time carries the extra 250 ms; CTime holds whole seconds, so the two still compare
  // equal.
  EXPECT_EQ(CTime(ft), now);
}

TEST(CTimeTest, FormatsLocalAndUtcText) {
  ManualClock clock(kMorning);
  ScopedClock scope(clock);
  CTime now = CTime::GetCurrentTime();
  EXPECT_STREQ(now.Format("%Y-%m-%d %A %H:%M"), "2024-03-05 星期二 09:05");
  EXPECT_STREQ(now.FormatGmt("%H:%M:%S"), "01:05:07");
  EXPECT_STREQ(now.Format("%Y"), "2024");
  EXPECT_STREQ(CTime(-1).Format("%Y"), "");
  EXPECT_STREQ(CTimeSpan(3, 4, 5, 6).Format("%D天 %H:%M:%S %%"), "3天 04:05:06 %");
}

TEST(CTimeTest, DaylightSavingFollowsTheFlag) {
  // Beijing kept summer time from 1986 to 1991.
  EXPECT_EQ(CTime(1988, 7, 1, 0, 0, 0).GetTime(), 583686000);
  // A last argument of 0 reads the hour as standard time, 3600 s later than the summer-time
  // reading above. In 2024 no summer time applies, so 0 and -1 agree.
  EXPECT_EQ(CTime(1988, 7, 1, 0, 0, 0, 0).GetTime(), 583689600);
  EXPECT_EQ(CTime(2024, 7, 1, 0, 0, 0, 0), CTime(2024, 7, 1, 0, 0, 0, -1));
}

TEST(CTimeTest, RollOverAndUnrepresentableTimes) {
  EXPECT_EQ(CTime(2023, 2, 31, 0, 0, 0), CTime(2023, 3, 3, 0, 0, 0));  // rolls as mktime does
  // Midnight in Beijing on that day is 16:00 UTC on December 30, before the epoch, so the result
  // is the failure value -1.
  EXPECT_EQ(CTime(1969, 12, 31, 0, 0, 0).GetTime(), -1);
  CTime before1970(-5);
  EXPECT_EQ(before1970.GetYear(), 0);
  SYSTEMTIME unset = {};
  EXPECT_EQ(CTime(unset).GetTime(), 0);
}

TEST(CTimeTest, SpansAndArithmetic) {
  CTime a(2024, 3, 5, 9, 0, 0), b(2024, 3, 7, 12, 30, 15);
  CTimeSpan d = b - a;
  EXPECT_EQ(d.GetDays(), 2);
  EXPECT_EQ(d.GetHours(), 3);
  EXPECT_EQ(d.GetMinutes(), 30);
  EXPECT_EQ(d.GetSeconds(), 15);
  EXPECT_EQ(d.GetTotalMinutes(), 2 * 1440 + 3 * 60 + 30);
  EXPECT_EQ(a + d, b);
  a += CTimeSpan(1, 0, 0, 0);
  EXPECT_EQ(a.GetDay(), 6);
  EXPECT_TRUE(a < b);
  // March 6 09:00:00 minus March 7 12:30:15 is minus 1 day 3:30:15. Each part is cut toward zero
  // and keeps the sign, giving -1 day and -3 hours.
  CTimeSpan back = a - b;
  EXPECT_EQ(back.GetDays(), -1);
  EXPECT_EQ(back.GetHours(), -3);
}

}  // namespace
