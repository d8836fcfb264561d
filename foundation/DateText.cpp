#include "foundation/DateText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/PackedDate.h"

namespace {

__time64_t LocalTime(int y, int mo, int d, int h, int mi, int s) {
  int date = y * 10000 + mo * 100 + d;
  if (y < 1970 || y > 2037 || !IsValidPackedDate(date) || h < 0 || h > 23 || mi < 0 || mi > 59 ||
      s < 0 || s > 59)
    return -1;
  return CTime(y, mo, d, h, mi, s, -1).GetTime();
}

}  // namespace

__time64_t PackedStampToTime(int stamp) {
  char digits[16];
  int len = std::snprintf(digits, sizeof digits, "%d", stamp);
  if (len > 8) {
    int rest = stamp % 100000000;
    return LocalTime(1990 + stamp / 100000000, rest / 1000000, (rest / 10000) % 100,
                     (rest / 100) % 100, rest % 100, 0);
  }
  if (stamp / 10000 >= 1900)
    return LocalTime(stamp / 10000, (stamp / 100) % 100, stamp % 100, 0, 0, 0);
  return LocalTime(CTime::GetCurrentTime().GetYear(), stamp / 1000000, (stamp / 10000) % 100,
                   (stamp / 100) % 100, stamp % 100, 0);
}

__time64_t PackedStampToTimeOrNow(int stamp) {
  __time64_t t = PackedStampToTime(stamp);
  return t > 99999999 ? t : CTime::GetCurrentTime().GetTime();
}

CString FormatPackedDateTime(int packedDate, int packedTime) {
  CString text;
  if (packedDate > 19710101)
    text.Format("%04d年%02d月%02d日", packedDate / 10000, (packedDate / 100) % 100,
                packedDate % 100);
  if (packedTime >= 0) {
    CString hms;
    hms.Format("%02d:%02d:%02d", packedTime / 10000, (packedTime / 100) % 100, packedTime % 100);
    text += hms;
  }
  return text;
}

int TimeToPackedDate(__time64_t t) {
  CTime time(t);
  return time.GetYear() * 10000 + time.GetMonth() * 100 + time.GetDay();
}

__time64_t TimeTextToToday(LPCSTR text) {
  int h = 0, m = 0, s = 0;
  if (text) {
    const char* first = std::strchr(text, ':');
    const char* last = std::strrchr(text, ':');
    h = std::atoi(text);
    if (first) m = std::atoi(first + 1);
    if (last && last != first) s = std::atoi(last + 1);
  }
  CTime now = CTime::GetCurrentTime();
  return LocalTime(now.GetYear(), now.GetMonth(), now.GetDay(), h, m, s);
}

CString FormatTimeOfDay(__time64_t t) {
  CTime time(t);
  CString text;
  text.Format("%02d:%02d:%02d", time.GetHour(), time.GetMinute(), time.GetSecond());
  return text;
}

__time64_t TimeFromText(LPCSTR text) {
  if (!text || !*text) return CTime::GetCurrentTime().GetTime();
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  if (y < 1980 || y > 2033) y = 2033;
  if (mo < 1 || mo > 12) mo = 1;
  if (d < 1 || d > 31) d = 1;
  if (h < 0 || h > 23) h = 0;
  if (mi < 0 || mi > 59) mi = 0;
  if (s < 0 || s > 59) s = 0;
  return LocalTime(y, mo, d, h, mi, s);
}

CString TimeToText(__time64_t t) {
  CString text;
  if (t < 0) return text;
  CTime time(t);
  text.Format("%d-%d-%d %d:%d:%d", time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(),
              time.GetMinute(), time.GetSecond());
  return text;
}
