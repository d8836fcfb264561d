/*
 * Validates packed dates and does calendar arithmetic on them by splitting YYYYMMDD with division
 * and remainder, then handing the parts to CTime in local time. PackedDateToCTime relies on
 * IsValidPastPackedDate, which in turn uses the year range and month length helpers, so a CTime is
 * built there only from parts already checked.
 */
#include "market/PackedDateCheck.h"

#include "foundation/PackedDate.h"

BOOL IsLeapYear(int year) {
  if (year > 9999) year /= 10000;
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonthOfIndex(int year, int monthIndex) {
  if (monthIndex > 11) return 30;
  if (monthIndex < 0) return 31;
  if (year > 9999) year /= 10000;
  return DaysInMonth(year, monthIndex + 1);
}

BOOL IsYearInTimeRange(int year) { return year > 1970 && year <= 2038; }

BOOL IsValidPastPackedDate(int packedDate) {
  const int year = packedDate / 10000, month = packedDate / 100 % 100, day = packedDate % 100;
  // The month is tested before its length is looked up. 20230229 fails here, because day 29
  // exceeds the 28 days of month index 1.
  if (!IsYearInTimeRange(year) || month < 1 || month > 12 || day < 1 || day > DaysInMonthOfIndex(year, month - 1))
    return FALSE;
  // 2038 midnights lie past the 32-bit range; CTime holds them.
  const CTime midnight(year, month, day, 0, 0, 0);
  return midnight <= CTime::GetCurrentTime();
}

CTime PackedDateToCTime(int packedDate) {
  if (!IsValidPastPackedDate(packedDate)) return CTime(0);
  return CTime(packedDate / 10000, packedDate / 100 % 100, packedDate % 100, 0, 0, 0);
}

int NthMondayOfMonth(int year, int monthIndex, int n) {
  const CTime first(year, monthIndex + 1, 1, 0, 0, 0);
  const int weekday = first.GetDayOfWeek() - 1;  // 0 Sunday
  // A month starting on Wednesday (3) gives 1 + 5 % 7 = 6, on Sunday (0) 1 + 8 % 7 = 2, on Monday
  // (1) day 1 itself.
  const int firstMonday = 1 + (8 - weekday) % 7;
  const CTime monday(first.GetTime() + (__time64_t)(firstMonday - 1 + 7 * n) * 86400);
  return monday.GetYear() * 10000 + monday.GetMonth() * 100 + monday.GetDay();
}

// In 2024 the stamp 3151430 (March 15, 14:30) gives 20240000 + 315 = 20240315.
int PackedDateOfShortStamp(int stamp) { return CTime::GetCurrentTime().GetYear() * 10000 + stamp / 10000; }

BOOL IsTimeOfDayInRange(const CTime& time, const CTime& start, const CTime& end) {
  // Putting all three times on one fixed date leaves only hour and minute to compare; seconds are
  // dropped.
  auto onDay = [](const CTime& t) { return CTime(2002, 1, 1, t.GetHour(), t.GetMinute(), 0); };
  const CTime t = onDay(time), s = onDay(start), e = onDay(end);
  if (e > s) return s <= t && t <= e;
  if (t >= s) return TRUE;
  // For 21:00 to 02:30, 23:00 passed the test above and 01:00 passes here, but 00:00 exactly is
  // excluded.
  return t <= e && !(t.GetHour() == 0 && t.GetMinute() == 0);
}
