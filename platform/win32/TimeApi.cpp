/*
 * Supplies Windows time readings and conversions between FILETIME, SYSTEMTIME, MS-DOS dates,
 * struct tm and Unix seconds. Current readings come from platform::CurrentClock(), and the results
 * derive from its Unix microseconds or monotonic milliseconds. FILETIME conversions do their own
 * calendar arithmetic through a day count from 1970, while local time and the CRT functions rely
 * on the C library. Divisions of signed times round down, so moments before 1970 still split into
 * a whole second and a non-negative remainder.
 */
#include "win32/TimeApi.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <time.h>

#include "win32/Clock.h"
#include "win32/ErrorApi.h"

namespace {

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kMaxCrtTime = 32535215999LL;  // 3000-12-31 23:59:59 UTC, the CRT's last second

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last; January and February therefore
  // belong to the year before.
  y -= m <= 2;
  // An era is 400 years, or 146097 days. The shift by 399 makes the division round down for
  // negative years: -1 falls in era -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = (unsigned)(y - era * 400);
  // March is month 0, and (153 * month + 2) / 5 is the number of days before it: April is month 1
  // and gives 155 / 5 = 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day number of 1970-01-01 counted from 0000-03-01. For that date era is 4, yoe
  // 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + (int64_t)doe - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = (unsigned)(z - era * 146097);
  // Takes out the leap days passed so far, so that dividing by 365 gives the year. The last term
  // keeps day 146096, the leap day that ends an era, in year 399 instead of 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months 10 and 11 are January and February, which belong to the next calendar year. Day 0 gives
  // doy 306 and mp 10, hence January 1, 1970.
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = (int64_t)yoe + era * 400 + (*m <= 2);
}

// Rounds toward minus infinity where plain division rounds toward zero: FloorDiv(-1, 1000000) is
// -1. Callers rely on this for a remainder that is never negative.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  // Indexed by m - 1, so the month must already be known to lie in 1 to 12.
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// The local offset from UTC in seconds at the clock's present moment.
int64_t CurrentBiasSeconds() {
  time_t now = (time_t)FloorDiv(platform::CurrentClock().UnixMicros(), 1000000);
  struct tm t;
  localtime_r(&now, &t);
  // Seconds east of UTC, so UTC+8 gives 28800: added to reach local time, subtracted to get back.
  return t.tm_gmtoff;
}

void UnixMicrosToSystemTime(int64_t micros, bool local, SYSTEMTIME* st) {
  time_t secs = (time_t)FloorDiv(micros, 1000000);
  // One microsecond before 1970 has secs -1 and a remainder of 999999, giving 999 ms of the
  // previous second.
  int ms = (int)((micros - (int64_t)secs * 1000000) / 1000);
  struct tm t;
  if (local)
    localtime_r(&secs, &t);
  else
    gmtime_r(&secs, &t);
  platform::TmToSystemTime(t, ms, st);
}

}  // namespace

namespace platform {

int64_t FileTimeValue(const FILETIME& ft) {
  // The high half must be widened before the shift, since shifting a 32-bit value by 32 is
  // undefined.
  return (int64_t)(((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime);
}

FILETIME MakeFileTime(int64_t value) {
  return FILETIME{(DWORD)((uint64_t)value & 0xFFFFFFFFu), (DWORD)((uint64_t)value >> 32)};
}

bool TmToSystemTime(const struct tm& t, int milliseconds, SYSTEMTIME* st) {
  // On a year outside the range, *st is left untouched.
  if (t.tm_year + 1900 < 1601 || t.tm_year + 1900 > 30827) return false;
  st->wYear = (WORD)(t.tm_year + 1900);
  st->wMonth = (WORD)(t.tm_mon + 1);
  st->wDayOfWeek = (WORD)t.tm_wday;
  st->wDay = (WORD)t.tm_mday;
  st->wHour = (WORD)t.tm_hour;
  st->wMinute = (WORD)t.tm_min;
  st->wSecond = (WORD)t.tm_sec;
  st->wMilliseconds = (WORD)milliseconds;
  return true;
}

namespace {

const char* const kDayNames[7] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
const char* const kMonthNames[12] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                     "七月", "八月", "九月", "十月", "十一月", "十二月"};

void AppendNumber(std::string& out, int value, int width, bool trim) {
  char buf[16];
  // With width 2 the value 5 prints as "05"; trimming lowers the minimum width to 1 and prints
  // "5", without cutting longer numbers.
  snprintf(buf, sizeof buf, "%0*d", trim ? 1 : width, value);
  out += buf;
}

// Week of the year with weeks starting on firstDay (0 Sunday, 1 Monday); days before the first
// such day are week 0.
int WeekOfYear(const struct tm& t, int firstDay) {
  // Days since the latest firstDay. If January 1 is a Monday, weeks from Monday give (0 + 7 - 0) /
  // 7 = 1, and weeks from Sunday give (0 + 7 - 1) / 7 = 0.
  int wday = (t.tm_wday + 7 - firstDay) % 7;
  return (t.tm_yday + 7 - wday) / 7;
}

}  // namespace

std::string FormatTm(const char* format, const struct tm& t) {
  std::string out;
  if (!format) return out;
  const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    bool trim = false;
    if (p[1] == '#') {
      trim = true;
      ++p;
    }
    const char c = *++p;
    // A format ending in "%" or "%#" stops here, before the loop could step past the terminator.
    if (!c) break;
    switch (c) {
      case 'a':
      // The unsigned remainder keeps the index inside the table even for a weekday out of range.
      case 'A': out += kDayNames[(unsigned)t.tm_wday % 7]; break;
      case 'b':
      case 'B': out += kMonthNames[(unsigned)t.tm_mon % 12]; break;
      case 'c':
        // These nested formats contain no %c, %x or %X, so the recursion goes one level deep.
        out += FormatTm(trim ? "%Y年%#m月%#d日 %#H:%M:%S" : "%Y-%#m-%#d %#H:%M:%S", t);
        break;
      case 'x': out += FormatTm(trim ? "%Y年%#m月%#d日" : "%Y-%#m-%#d", t); break;
      case 'X': out += FormatTm("%#H:%M:%S", t); break;
      case 'd': AppendNumber(out, t.tm_mday, 2, trim); break;
      case 'H': AppendNumber(out, t.tm_hour, 2, trim); break;
      case 'I': AppendNumber(out, hour12, 2, trim); break;
      case 'j': AppendNumber(out, t.tm_yday + 1, 3, trim); break;
      case 'm': AppendNumber(out, t.tm_mon + 1, 2, trim); break;
      case 'M': AppendNumber(out, t.tm_min, 2, trim); break;
      case 'p': out += t.tm_hour < 12 ? "上午" : "下午"; break;
      case 'S': AppendNumber(out, t.tm_sec, 2, trim); break;
      case 'U': AppendNumber(out, WeekOfYear(t, 0), 2, trim); break;
      case 'w': AppendNumber(out, t.tm_wday, 1, trim); break;
      case 'W': AppendNumber(out, WeekOfYear(t, 1), 2, trim); break;
      case 'y': AppendNumber(out, (t.tm_year + 1900) % 100, 2, trim); break;
      case 'Y': AppendNumber(out, t.tm_year + 1900, 4, trim); break;
      case 'z':
      case 'Z': out += "中国标准时间"; break;
      case '%': out += '%'; break;
      default: break;  // an unknown code writes nothing
    }
  }
  return out;
}

}  // namespace platform

DWORD GetTickCount() { return (DWORD)platform::CurrentClock().MonotonicMs(); }
ULONGLONG GetTickCount64() { return platform::CurrentClock().MonotonicMs(); }
DWORD timeGetTime() { return GetTickCount(); }

// The layer's clock counts milliseconds; the counter is given in microseconds so callers that
// divide by the frequency keep working with a finer clock later.
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (!lpPerformanceCount) return FALSE;
  lpPerformanceCount->QuadPart = (LONGLONG)platform::CurrentClock().MonotonicMs() * 1000;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (!lpFrequency) return FALSE;
  // Has to agree with the factor 1000 in QueryPerformanceCounter: 250 ms counts as 250000, which
  // divided by this is 0.25 s.
  lpFrequency->QuadPart = 1000000;
  return TRUE;
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  if (lpSystemTime) UnixMicrosToSystemTime(platform::CurrentClock().UnixMicros(), true, lpSystemTime);
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  if (lpSystemTime) UnixMicrosToSystemTime(platform::CurrentClock().UnixMicros(), false, lpSystemTime);
}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
  if (!lpSystemTimeAsFileTime) return;
  *lpSystemTimeAsFileTime =
      platform::MakeFileTime(platform::CurrentClock().UnixMicros() * 10 + platform::kFileTimeUnixEpoch);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME lpFileTime) {
  // The month is tested before the day because DaysInMonth uses it as an index. wDayOfWeek is
  // neither checked nor used.
  if (!st || !lpFileTime || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 ||
      st->wDay < 1 || st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 ||
      st->wSecond > 59 || st->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay);
  // 1601-01-01 is day -134774, or -11644473600 seconds; in ticks that cancels the epoch offset
  // exactly and yields FILETIME 0.
  int64_t secs = days * 86400 + st->wHour * 3600 + st->wMinute * 60 + st->wSecond;
  *lpFileTime = platform::MakeFileTime(secs * kTicksPerSecond + st->wMilliseconds * 10000LL +
                                       platform::kFileTimeUnixEpoch);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME st) {
  // Values with the top bit set would turn negative as int64_t, so they are refused first.
  if (!lpFileTime || !st || (lpFileTime->dwHighDateTime & 0x80000000u)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int64_t rel = platform::FileTimeValue(*lpFileTime) - platform::kFileTimeUnixEpoch;
  int64_t secs = FloorDiv(rel, kTicksPerSecond);
  int64_t days = FloorDiv(secs, 86400);
  // Second of the day, 0 to 86399 even before 1970, because days was rounded down.
  int64_t sod = secs - days * 86400;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, &y, &m, &d);
  // Tested while y is still 64 bits wide; the cast to WORD below could hide a larger year.
  if (y > 30827) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  st->wYear = (WORD)y;
  st->wMonth = (WORD)m;
  st->wDay = (WORD)d;
  // 11 is Thursday's 4 plus 7, which keeps the sum positive when days % 7 is negative: day -1
  // gives 10 % 7 = 3, a Wednesday.
  st->wDayOfWeek = (WORD)(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  st->wHour = (WORD)(sod / 3600);
  st->wMinute = (WORD)(sod / 60 % 60);
  st->wSecond = (WORD)(sod % 60);
  // What remains below a millisecond is dropped.
  st->wMilliseconds = (WORD)((rel - secs * kTicksPerSecond) / 10000);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
  if (!lpFileTime || !lpLocalFileTime) return FALSE;
  *lpLocalFileTime =
      platform::MakeFileTime(platform::FileTimeValue(*lpFileTime) + CurrentBiasSeconds() * kTicksPerSecond);
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
  if (!lpFileTime || !lpLocalFileTime) return FALSE;
  *lpFileTime =
      platform::MakeFileTime(platform::FileTimeValue(*lpLocalFileTime) - CurrentBiasSeconds() * kTicksPerSecond);
  return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  // Compared unsigned, so values with the top bit set sort last. Both pointers must be valid.
  uint64_t x = (uint64_t)platform::FileTimeValue(*a), y = (uint64_t)platform::FileTimeValue(*b);
  return x < y ? -1 : x > y ? 1 : 0;
}

BOOL FileTimeToDosDateTime(const FILETIME* lpFileTime, LPWORD lpFatDate, LPWORD lpFatTime) {
  SYSTEMTIME st;
  if (!lpFatDate || !lpFatTime || !FileTimeToSystemTime(lpFileTime, &st)) return FALSE;
  // The year has 7 bits counted from 1980, hence the limit 2107. 2024-03-05 packs to 44 << 9 | 3
  // << 5 | 5 = 22629. Seconds are halved to fit 5 bits, so an odd second is rounded down.
  if (st.wYear < 1980 || st.wYear > 2107) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpFatDate = (WORD)(((st.wYear - 1980) << 9) | (st.wMonth << 5) | st.wDay);
  *lpFatTime = (WORD)((st.wHour << 11) | (st.wMinute << 5) | (st.wSecond / 2));
  return TRUE;
}

BOOL DosDateTimeToFileTime(WORD wFatDate, WORD wFatTime, LPFILETIME lpFileTime) {
  // Cleared because the DOS format has no milliseconds, yet SystemTimeToFileTime checks and adds
  // them.
  SYSTEMTIME st{};
  st.wYear = (WORD)(1980 + (wFatDate >> 9));
  st.wMonth = (WORD)((wFatDate >> 5) & 0x0F);
  st.wDay = (WORD)(wFatDate & 0x1F);
  st.wHour = (WORD)(wFatTime >> 11);
  st.wMinute = (WORD)((wFatTime >> 5) & 0x3F);
  st.wSecond = (WORD)((wFatTime & 0x1F) * 2);
  // The bit fields can hold impossible values, such as month 0 or second 62; the range checks
  // there reject them.
  return SystemTimeToFileTime(&st, lpFileTime);
}

__time64_t _time64(__time64_t* timer) {
  __time64_t now = FloorDiv(platform::CurrentClock().UnixMicros(), 1000000);
  if (timer) *timer = now;
  return now;
}

namespace {

// With TZ unset the C library reads the zone file again at every mktime (a chart's time axis makes
// hundreds a paint); naming the same zone once makes later conversions cost no file system call.
void NameTheZoneOnce() {
  // A local static is initialized once, even if several threads arrive together, so the
  // environment is changed at most once from here.
  static const bool named = [] {
    if (!getenv("TZ")) setenv("TZ", ":/etc/localtime", 0);
    tzset();
    return true;
  }();
  (void)named;
}

}  // namespace

__time64_t _mktime64(struct tm* timeptr) {
  if (!timeptr) return -1;
  NameTheZoneOnce();
  // Works on a copy, so a failure leaves the caller's fields alone. On success they come back
  // normalized: January 32 becomes February 1.
  struct tm t = *timeptr;
  time_t v = mktime(&t);
  if (v == (time_t)-1 || v < 0 || v > kMaxCrtTime) return -1;
  *timeptr = t;
  return v;
}

__time64_t _mkgmtime64(struct tm* timeptr) {
  if (!timeptr) return -1;
  struct tm t = *timeptr;
  // Reads the fields as UTC, so the zone setup of _mktime64 is not needed.
  time_t v = timegm(&t);
  if (v < 0 || v > kMaxCrtTime) return -1;
  *timeptr = t;
  return v;
}

int _localtime64_s(struct tm* ptm, const __time64_t* timer) {
  // Checked before anything is written, so *ptm keeps its content on EINVAL.
  if (!ptm || !timer || *timer < 0 || *timer > kMaxCrtTime) return EINVAL;
  time_t v = (time_t)*timer;
  localtime_r(&v, ptm);
  return 0;
}

int _gmtime64_s(struct tm* ptm, const __time64_t* timer) {
  // Both ends of the range are valid: 0 and kMaxCrtTime convert, one second more does not.
  if (!ptm || !timer || *timer < 0 || *timer > kMaxCrtTime) return EINVAL;
  time_t v = (time_t)*timer;
  gmtime_r(&v, ptm);
  return 0;
}

struct tm* _localtime64(const __time64_t* timer) {
  // The next call on the same thread overwrites this buffer, so callers copy what they want to
  // keep.
  static thread_local struct tm t;
  return _localtime64_s(&t, timer) == 0 ? &t : nullptr;
}

struct tm* _gmtime64(const __time64_t* timer) {
  // Separate from the buffer in _localtime64, so a local and a UTC result can be held side by
  // side.
  static thread_local struct tm t;
  return _gmtime64_s(&t, timer) == 0 ? &t : nullptr;
}
