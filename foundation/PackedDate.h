#pragma once
// Packed dates (YYYYMMDD), packed times (HHMMSS) and chart periods (a base code and a multiplier).
#include "mfc/Afx.h"

// Base period codes of requests, local files and merged periods.
enum PeriodCode : WORD {
  PERIOD_DAY = 0x10, PERIOD_DAY2 = 0x20, PERIOD_MIN5 = 0x30, PERIOD_MIN15 = 0x40,
  PERIOD_MIN30 = 0x50, PERIOD_MIN60 = 0x60, PERIOD_MIN120 = 0x70, PERIOD_WEEK = 0x80,
  PERIOD_MONTH = 0x90, PERIOD_MIN1 = 0xC0, PERIOD_SECONDS = 0xE0,
};

int GetTodayPackedDate();
int GetTimeHHMMSS();

// Calendar time of a packed date, 0 when it cannot be built. 0 gives the latest weekday at or
// before the reference date (today when 0); values below 19700000 are MMDDhhmm of this year;
// years after 2037 become 1 January 2037; a day or month out of range becomes 1.
CTime PackedDateToTime(UINT packed, UINT referenceDate = 0);
void PackedDateToTime(CTime& out, UINT packed, UINT referenceDate);
// Steps back one day at a time until count weekdays (Monday to Friday) were passed; with count 0,
// until the day is a weekday.
CTime WalkBackWeekdays(CTime start, int count);
// The weekday before a date (Friday for Saturday, Sunday and Monday); -1 for an invalid date.
int GetPreviousWeekday(int packedDate);
// "%d年%d月%d日", with hours, minutes and seconds after it for a non-zero time.
CString FormatPackedDateText(int packedDate, int packedTime);

// Request period of a chart period number 1..10: TRUE with the outputs filled; FALSE otherwise
// (the multiplier is then 1). Number 9 is the user's multi-period from the profile.
BOOL GetPeriodInfo(int periodNumber, SHORT* multiplier, WORD* periodCode, CString* name = nullptr,
                   int* multiKind = nullptr);
// TRUE when the server serves the multiplier from local periods (option bit 0x2000).
BOOL IsLocalPeriodSupported(SHORT multiplier);

// The server's option word, stored by the page frame from the server identity answer.
void SetServerOptionWord(WORD options);
WORD GetServerOptionWord();

// Days of a month 1-12, February by the leap-year rule; 31 for a month outside 1-12. The one
// calendar month length of the system's code (the layer keeps its own below it).
int DaysInMonth(int year, int month);

// Date arithmetic on packed dates, valid for any year from 1 on.
BOOL IsValidPackedDate(int packedDate);
// 0 Sunday .. 6 Saturday.
int PackedDateWeekday(int packedDate);
int AddDaysToPackedDate(int packedDate, int days);
