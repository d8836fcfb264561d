#pragma once
// Conversions between packed stamps, date texts and time values (seconds since 1970).
#include "mfc/Afx.h"

// YYYYMMDD (midnight), (year - 1990) * 100000000 + MMDDHHMM for more than 8 digits, or MMDDHHMM
// of this year for a short value; -1 when a field is out of range.
__time64_t PackedStampToTime(int stamp);
// The current time when the stamp gives no time after 99,999,999.
__time64_t PackedStampToTimeOrNow(int stamp);
// "%04d年%02d月%02d日" of a date above 19710101, then "%02d:%02d:%02d" of a time of 0 or more.
CString FormatPackedDateTime(int packedDate, int packedTime);

// YYYYMMDD of a time value, local.
int TimeToPackedDate(__time64_t t);

// Today at the "h:m:s" of the text.
__time64_t TimeTextToToday(LPCSTR text);
CString FormatTimeOfDay(__time64_t t);
// Time of a "%d-%d-%d %d:%d:%d" text; the current time for a null or empty text. A year outside
// 1980..2033 becomes 2033, a day or month out of range 1, an hour, minute or second 0.
__time64_t TimeFromText(LPCSTR text);
// "%d-%d-%d %d:%d:%d"; empty when the time cannot be converted.
CString TimeToText(__time64_t t);
