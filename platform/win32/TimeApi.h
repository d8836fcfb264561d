#pragma once
// Time as Windows and its C runtime report it, all from the layer's clock (win32/Clock.h), so a
// test that installs a manual clock controls every reading below.
//
// The CRT names here are the Windows 64-bit ones (_time64, _mktime64, _localtime64, ...). Plain
// time() is glibc's and reads the real wall clock: system code asks for the current time through
// CTime::GetCurrentTime, GetLocalTime or _time64 instead, and a call of time() warns.
#include <ctime>
#include <string>

#include "win32/Clock.h"
#include "win32/WinDef.h"

typedef int64_t __time64_t;

// A call of plain time() would read the real wall clock past a test's manual clock: it warns.
[[deprecated("time() does not follow the layer clock: use CTime::GetCurrentTime() or _time64()")]]
time_t time(time_t* timer) noexcept;

// Milliseconds since the layer's clock started; GetTickCount wraps at 2^32 (about 49.7 days).
DWORD GetTickCount();
ULONGLONG GetTickCount64();
DWORD timeGetTime();
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);

void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTime(LPSYSTEMTIME lpSystemTime);  // UTC
void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);

// FILETIME counts 100-nanosecond intervals since 1601-01-01 00:00 UTC. The conversions fail
// (FALSE, ERROR_INVALID_PARAMETER) on fields out of range or a value past the year 30827.
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
// These two apply the bias in force now, not the one at the converted moment, as Windows does.
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);
// MS-DOS date and time: two-second resolution, years 1980-2107.
BOOL FileTimeToDosDateTime(const FILETIME* lpFileTime, LPWORD lpFatDate, LPWORD lpFatTime);
BOOL DosDateTimeToFileTime(WORD wFatDate, WORD wFatTime, LPFILETIME lpFileTime);

// The C runtime's 64-bit time functions. _localtime64 and _gmtime64 fail (NULL) for times
// before 1970, and _mktime64 returns -1 for dates it cannot represent, as the Windows CRT does.
__time64_t _time64(__time64_t* timer);
__time64_t _mktime64(struct tm* timeptr);
__time64_t _mkgmtime64(struct tm* timeptr);
struct tm* _localtime64(const __time64_t* timer);  // thread-local result
struct tm* _gmtime64(const __time64_t* timer);
int _localtime64_s(struct tm* ptm, const __time64_t* timer);  // 0 or EINVAL
int _gmtime64_s(struct tm* ptm, const __time64_t* timer);

namespace platform {

// strftime as the Windows CRT does it in the Chinese (PRC) locale: "%A" is "星期一", "%B" "三月",
// "%p" "上午"/"下午", "%x" "2024-3-5", and the '#' flag drops leading zeros ("%#d").
std::string FormatTm(const char* format, const struct tm& t);

// Converters shared by CTime and the FILETIME functions.
constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;  // 1970-01-01 in FILETIME units
int64_t FileTimeValue(const FILETIME& ft);
FILETIME MakeFileTime(int64_t value);
bool TmToSystemTime(const struct tm& t, int milliseconds, SYSTEMTIME* st);

}  // namespace platform
