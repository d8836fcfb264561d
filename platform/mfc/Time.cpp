/*
 * Converts between a 64-bit count of seconds and calendar forms such as DOS, SYSTEMTIME and
 * FILETIME values, and formats times and spans as text. The constructors funnel into the one
 * taking separate fields, which reads them as local time. Going back, the getters and Format split
 * the count through GetLocalTm, and a failed conversion yields zero or an empty string.
 */
#include "mfc/Time.h"

CTime CTime::GetCurrentTime() { return CTime(_time64(nullptr)); }

BOOL CTime::IsValidFILETIME(const FILETIME& ft) {
  FILETIME local;
  SYSTEMTIME st;
  return FileTimeToLocalFileTime(&ft, &local) && FileTimeToSystemTime(&local, &st);
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
  struct tm t = {};
  // struct tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
  t.tm_year = nYear - 1900;
  t.tm_mon = nMonth - 1;
  t.tm_mday = nDay;
  t.tm_hour = nHour;
  t.tm_min = nMin;
  t.tm_sec = nSec;
  // Positive means daylight time, zero standard time, and negative lets the runtime decide.
  t.tm_isdst = nDST;
  m_time = _mktime64(&t);
}

// Date 0x586F unpacks to 2024-03-15 and time 0x6DAA to 13:45:20; seconds are stored halved, so odd
// ones cannot occur.
CTime::CTime(WORD wDosDate, WORD wDosTime, int nDST)
    : CTime((wDosDate >> 9) + 1980, (wDosDate >> 5) & 0x0F, wDosDate & 0x1F, wDosTime >> 11,
            (wDosTime >> 5) & 0x3F, (wDosTime & 0x1F) * 2, nDST) {}

// A year before 1900 (an unset SYSTEMTIME) gives the zero time.
CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear < 1900 ? CTime() : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST)) {}

CTime::CTime(const FILETIME& ft, int nDST) : m_time(0) {
  // Through local time, as the class library does, so a zone's daylight rules apply as nDST says.
  FILETIME local;
  SYSTEMTIME st;
  // If either conversion fails the time stays zero. Fractions of a second are dropped, since only
  // whole fields are passed on.
  if (FileTimeToLocalFileTime(&ft, &local) && FileTimeToSystemTime(&local, &st))
    *this = CTime(st, nDST);
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const {
  if (!ptm) return nullptr;
  return _localtime64_s(ptm, &m_time) == 0 ? ptm : nullptr;
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const {
  if (!ptm) return nullptr;
  return _gmtime64_s(ptm, &m_time) == 0 ? ptm : nullptr;
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const {
  struct tm t;
  if (!GetLocalTm(&t)) return FALSE;
  return platform::TmToSystemTime(t, 0, &st);
}

// The offset undoes the bases of struct tm: tm_year 124 gives 2024, and Sunday, 0 in tm_wday,
// gives 1.
int CTime::LocalField(int tm::*field, int offset) const {
  struct tm t;
  return GetLocalTm(&t) ? t.*field + offset : 0;
}

int CTime::GetYear() const { return LocalField(&tm::tm_year, 1900); }
int CTime::GetMonth() const { return LocalField(&tm::tm_mon, 1); }
int CTime::GetDay() const { return LocalField(&tm::tm_mday, 0); }
int CTime::GetHour() const { return LocalField(&tm::tm_hour, 0); }
int CTime::GetMinute() const { return LocalField(&tm::tm_min, 0); }
int CTime::GetSecond() const { return LocalField(&tm::tm_sec, 0); }
int CTime::GetDayOfWeek() const { return LocalField(&tm::tm_wday, 1); }

CString CTime::Format(LPCSTR pszFormat) const {
  struct tm t;
  return GetLocalTm(&t) ? CString(platform::FormatTm(pszFormat, t).c_str()) : CString();
}

CString CTime::FormatGmt(LPCSTR pszFormat) const {
  struct tm t;
  return GetGmtTm(&t) ? CString(platform::FormatTm(pszFormat, t).c_str()) : CString();
}

CString CTimeSpan::Format(LPCSTR pFormat) const {
  CString out;
  if (!pFormat) return out;
  for (const char* p = pFormat; *p; ++p) {
    // A percent sign that ends the format is copied as it is; without the p[1] test the switch
    // would step onto the terminator and the loop would run past it.
    if (*p != '%' || !p[1]) {
      out += *p;
      continue;
    }
    CString part;
    switch (*++p) {
      case 'D': part.Format("%lld", (long long)GetDays()); break;
      case 'H': part.Format("%02d", (int)GetHours()); break;
      case 'M': part.Format("%02d", (int)GetMinutes()); break;
      case 'S': part.Format("%02d", (int)GetSeconds()); break;
      case '%': part = "%"; break;
      // Unknown codes are kept whole, so "%x" comes out as "%x".
      default: part = CString('%') + *p; break;
    }
    out += part;
  }
  return out;
}
