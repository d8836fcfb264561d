#pragma once
// Checks that a packed date YYYYMMDD is a real date that has come, and small calendar helpers.
#include "foundation/DateText.h"
#include "mfc/Afx.h"

// A year, or a packed date (above 9999 it is divided by 10000 first).
BOOL IsLeapYear(int year);
// Days of a month given by its index 0-11 (a year or a packed date); indexes above 11 give 30.
// Months 1-12 are DaysInMonth's (foundation/PackedDate.h).
int DaysInMonthOfIndex(int year, int monthIndex);
// Year 1971-2038, an existing day, and its midnight not later than now.
BOOL IsValidPastPackedDate(int packedDate);
// Midnight of the date, local time; the zero time when the date is not valid.
CTime PackedDateToCTime(int packedDate);
BOOL IsYearInTimeRange(int year);
// The Monday n weeks after the month's first Monday, as a packed date.
int NthMondayOfMonth(int year, int monthIndex, int n);
// This year with the MMDD of a MMDDhhmm stamp.
int PackedDateOfShortStamp(int stamp);
// Hour and minute only; a range whose end is not after its start runs past midnight.
BOOL IsTimeOfDayInRange(const CTime& time, const CTime& start, const CTime& end);
