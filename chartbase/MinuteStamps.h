#pragma once
// The packed minute stamps of the K-line and trend pages: (year - 1990) * 10^8 + MMDDHHMM. From
// 2012 on they pass the signed 32-bit range, so they are kept unsigned, as the local store does.
#include "win32/WinDef.h"

// Month, day, hour, minute and second of the local time as one number; 0 for null.
int PackTimeMMDDhhmmss(const __time64_t* time);
// The minute stamp of a time; 0 for year <= 0 and for years whose stamp passes 32 bits (2033 on).
DWORD PackMinuteStamp(int year, int month, int day, int hour, int minute);
// The date YYYYMMDD of a minute stamp.
int MinuteStampToDate(DWORD stamp);

