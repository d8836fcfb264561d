/*
 * Converts and checks dates packed as decimal yyyymmdd integers, steps them over weekends, and
 * looks up period numbers. Date arithmetic goes through a day count from 1970-01-01: DaysFromCivil
 * makes the count, the days are added, and CivilFromDays packs the result again. Conversions to
 * CTime end in MakeTime, which answers 0 for anything outside 1970 to 2037 or not on the calendar.
 * Only Saturdays and Sundays are skipped; holidays are not considered.
 */
#include "foundation/PackedDate.h"

#include <atomic>

namespace {

// Atomic, so one thread can set the word while others read it without a lock.
std::atomic<WORD> g_serverOptions{0};

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days since 1970-01-01 of a civil date, and back.
long long DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before. For 1970-01-01 that gives era 4, year 369 in it and day 306, so 584388 + 135080 -
  // 719468 = 0.
  y -= m <= 2;
  // An era is 400 years or 146097 days; the - 399 makes the division round down for negative
  // years.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = (unsigned)(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + (long long)doe - 719468;
}

int CivilFromDays(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = (unsigned)(z - era * 146097);
  // The corrections remove the leap days gathered so far, so that dividing by 365 gives the year
  // within the era.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = (long long)yoe + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month 0 is March, so 10 and 11 become January and February, for which the year is moved on
  // again below.
  const unsigned mp = (5 * doy + 2) / 153;
  const int d = (int)(doy - (153 * mp + 2) / 5 + 1);
  const int m = (int)(mp < 10 ? mp + 3 : mp - 9);
  y += m <= 2;
  return (int)(y * 10000 + m * 100 + d);
}

// Local calendar time, 0 for a date or time that does not exist.
CTime MakeTime(int y, int mo, int d, int h, int mi, int s) {
  if (y < 1970 || y > 2037 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h < 0 ||
      h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
    return CTime((__time64_t)0);
  // The -1 leaves it to the runtime to decide whether daylight saving applies.
  return CTime(y, mo, d, h, mi, s, -1);
}

bool IsWeekend(const CTime& t) {
  int dow = t.GetDayOfWeek();  // 1 Sunday .. 7 Saturday
  return dow == 1 || dow == 7;
}

}  // namespace

int GetTodayPackedDate() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return st.wYear * 10000 + st.wMonth * 100 + st.wDay;
}

int GetTimeHHMMSS() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return st.wHour * 10000 + st.wMinute * 100 + st.wSecond;
}

// The sign of count is ignored. Zero only leaves a weekend, so Sunday becomes Friday; 3 from a
// Monday steps to Friday, Thursday and Wednesday.
CTime WalkBackWeekdays(CTime start, int count) {
  if (count < 0) count = -count;
  CTime t = start;
  const CTimeSpan day(1, 0, 0, 0);
  if (count == 0) {
    while (IsWeekend(t)) t -= day;
    return t;
  }
  while (count > 0) {
    t -= day;
    if (!IsWeekend(t)) --count;
  }
  return t;
}

CTime PackedDateToTime(UINT packed, UINT referenceDate) {
  // Only the last eight digits count. Zero stands for the reference date, or for now without one,
  // moved back to a weekday.
  packed %= 100000000;
  if (packed == 0) {
    CTime start;
    if (referenceDate != 0) {
      referenceDate %= 100000000;
      start = MakeTime(referenceDate / 10000, (referenceDate / 100) % 100, referenceDate % 100, 0,
                       0, 0);
      if (start.GetTime() == 0) return start;
    } else {
      start = CTime::GetCurrentTime();
    }
    return WalkBackWeekdays(start, 0);
  }
  int y = packed / 10000, mo = (packed / 100) % 100, d = packed % 100, h = 0, mi = 0;
  if (y < 1970) {
    // The digits are read as month, day, hour and minute of the current year: 03151430 has 315 in
    // the year's place and gives 15 March, 14:30.
    mo = packed / 1000000;
    d = y % 100;
    h = (packed % 10000) / 100;
    mi = packed % 100;
    y = CTime::GetCurrentTime().GetYear();
  } else if (y > 2037) {
    y = 2037, mo = 1, d = 1;  // midnight, as every other full date
  }
  // A day or month out of range becomes 1, so 20231305 gives 5 January 2023; 20230230 passes here
  // and MakeTime turns it into 0.
  if (d < 1 || d > 31) d = 1;
  if (mo < 1 || mo > 12) mo = 1;
  return MakeTime(y, mo, d, h, mi, 0);
}

void PackedDateToTime(CTime& out, UINT packed, UINT referenceDate) {
  out = PackedDateToTime(packed, referenceDate);
}

BOOL IsValidPackedDate(int date) {
  int y = date / 10000, m = (date / 100) % 100, d = date % 100;
  return date > 0 && y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

int PackedDateWeekday(int date) {
  // The result counts from 0 for Sunday. Adding 7 keeps it positive before 1970: day -1 gives (-1
  // + 11) % 7 = 3, a Wednesday.
  long long days = DaysFromCivil(date / 10000, (date / 100) % 100, date % 100);
  return (int)(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
}

int AddDaysToPackedDate(int date, int days) {
  return CivilFromDays(DaysFromCivil(date / 10000, (date / 100) % 100, date % 100) + days);
}

// Saturday, Sunday and Monday all lead to Friday, so 20240304 gives 20240301. Dates before 1900 or
// not on the calendar give -1.
int GetPreviousWeekday(int date) {
  if (date / 10000 < 1900 || !IsValidPackedDate(date)) return -1;
  switch (PackedDateWeekday(date)) {
    case 0: return AddDaysToPackedDate(date, -2);  // Sunday
    case 1: return AddDaysToPackedDate(date, -3);  // Monday
    default: return AddDaysToPackedDate(date, -1);
  }
}

CString FormatPackedDateText(int packedDate, int packedTime) {
  CTime t = PackedDateToTime((UINT)packedDate);
  CString text;
  text.Format("%d年%d月%d日", t.GetYear(), t.GetMonth(), t.GetDay());
  // A time of 93005 prints as 9, 30 and 5; a time of 0 is left out, midnight included.
  if (packedTime != 0) {
    CString hms;
    hms.Format("%d时%d分%d秒", packedTime / 10000, (packedTime / 100) % 100, packedTime % 100);
    text += hms;
  }
  return text;
}

// The table answers the fixed numbers, where 5 means 12 units of PERIOD_MIN5. Number 9 is
// configured in the application's profile, and only it sets multiKind. Null outputs are skipped;
// an unknown number gives FALSE with the multiplier at 1.
BOOL GetPeriodInfo(int number, SHORT* multiplier, WORD* periodCode, CString* name, int* multiKind) {
  if (multiplier) *multiplier = 1;
  struct Fixed {
    int number;
    WORD code;
    SHORT mult;
    const char* name;
  };
  static const Fixed fixed[] = {
      {1, PERIOD_MIN1, 1, "1分"},  {2, PERIOD_MIN5, 1, "5分"},   {3, PERIOD_MIN5, 3, "15分"},
      {4, PERIOD_MIN5, 6, "30分"}, {5, PERIOD_MIN5, 12, "60分"}, {6, PERIOD_DAY, 1, "日线"},
      {7, PERIOD_DAY, 7, "周线"},  {8, PERIOD_DAY, 30, "月线"},  {10, PERIOD_MIN5, 36, "180分"},
  };
  for (const Fixed& f : fixed) {
    if (f.number != number) continue;
    if (multiplier) *multiplier = f.mult;
    if (periodCode) *periodCode = f.code;
    if (name) *name = f.name;
    return TRUE;
  }
  if (number != 9) return FALSE;

  CWinApp* app = AfxGetApp();
  const char* section = "多日线天数";
  auto profileInt = [&](const char* key, int def) {
    return app ? (int)app->GetProfileInt(section, key, def) : def;
  };
  int kind = profileInt("多周期类型", 0);
  WORD code;
  int mult;
  const char* format;
  if (kind == 2) {
    code = PERIOD_SECONDS, mult = profileInt("多秒钟", 3), format = "%d秒";
  } else if (kind == 1) {
    code = PERIOD_MIN1, mult = profileInt("多分钟", 3), format = "%d分";
  } else {
    // Kinds other than 1 and 2 count in days; without an application object the defaults hold,
    // here 10.
    code = PERIOD_DAY, mult = profileInt("多日线天数", 10), format = "%d日";
  }
  if (multiplier) *multiplier = (SHORT)mult;
  if (periodCode) *periodCode = code;
  if (name) name->Format(format, mult);
  if (multiKind) *multiKind = kind;
  return TRUE;
}

BOOL IsLocalPeriodSupported(SHORT multiplier) {
  // Without bit 0x2000 in the server option word no multiplier is accepted.
  if (!(GetServerOptionWord() & 0x2000)) return FALSE;
  switch (multiplier) {
    case 1: case 3: case 6: case 7: case 12: case 24: case 30: case 90: case 360: return TRUE;
    default: return FALSE;
  }
}

void SetServerOptionWord(WORD options) { g_serverOptions = options; }
WORD GetServerOptionWord() { return g_serverOptions; }

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Keeps the index inside the table; the callers here test the month themselves before relying on
  // the day limit.
  if (month < 1 || month > 12) return 31;
  return (month == 2 && IsLeap(year)) ? 29 : days[month - 1];
}
