#pragma once
// Bar times of the K-line page: packed stamps (unsigned: minute stamps of 2012 and later pass the
// signed range), calendar steps for predicted bars, the nearest bar of a time, how many older bars
// a scroll back asks for, and the live last bar built from real-time quotes.
#include "foundation/PackedDate.h"  // DaysInMonth
#include "mfc/Afx.h"

struct KLineRecord;

// 0 Monday .. 5 Saturday, 6 Sunday.
int WeekdayOf(int year, int month, int day);
// Adds n days (n >= 0) and moves a Saturday or Sunday on to the Monday after; the weekday of the
// result. wYear, wMonth and wDay change; the time fields stay.
int AddTradingDays(SYSTEMTIME* t, int n);
// Adds n months; a day past the new month's end becomes its last day.
void AddMonths(SYSTEMTIME* t, int n);
// The next bar time of the minute periods 1..5 (one, five, 15, 30, 60 minutes): the step, the
// midday break, the next trading day after the close. FALSE for another period.
BOOL AdvanceBarTime(SYSTEMTIME* t, int period);

// Packed bar time of a time value for a period: YYYYMMDD for 6..9, the minute form
// (year - 1990) * 10^8 + MMDDHHMM for 1..5 and 10; multiKind 1 (minutes) and 2 (seconds, MMDDHHMMSS)
// of period 9. 0 for another period.
UINT ToBarTime(__time64_t t, int period, int multiKind = 0);
// The time value of a packed stamp of the period (local time); 0 when it cannot be built.
__time64_t BarTimeToTime(UINT stamp, int period);
// Index of the bar stamped with the time, else of the nearest one (the later on a tie); 0 without bars.
int FindBarByTime(const KLineRecord* bars, int count, UINT stamp, int period);
// Orders stamps of one period: unsigned, so 2024's minute stamps sort after 2011's.
inline bool BarStampLess(int a, int b) { return (UINT)a < (UINT)b; }

// Period tests of the page's period numbers: the day period, and the minute periods (1..5, and
// the multi-period 9 counted in minutes).
inline BOOL IsDayPeriod(int period) { return period == 6; }
inline BOOL IsMinutePeriod(int period, int multiKind) { return period < 6 || (period == 9 && multiKind == 1); }
// Domestic bonds and funds carry a net value in the bar's eighth word; kind 3 carries interest.
inline BOOL IsBondKindStock(WORD type) { return (type & 0xF000) == 0x1000 && ((type & 0xF) == 4 || (type & 0xF) == 8); }
inline BOOL IsKind3Stock(WORD type) { return (type & 0xF000) == 0x1000 && (type & 0xF) == 3; }

// Bars to ask for when the user scrolls past the oldest bar: per period, times 100, at least half
// the bars asked last, at most 32000. 0 while a page request is pending or no older bars exist
// (start position -1).
int HistoryPagingCount(int period, int multiDays, int startPosition, int lastBarCount, BOOL pending);

// A real-time quote as the live bar reads it (cumulated volume and amount of the day).
struct LiveQuote {
  __time64_t time = 0;
  int open = 0, high = 0, low = 0, price = 0;
  DWORD volume = 0;   // in shares
  double amount = 0;  // in money
  // Shares per lot (the bars count lots) and the factor that brings the amount to money (100 for
  // indices, whose quotes carry it in hundreds).
  int volumeUnit = 1;
  int amountFactor = 1;
  // A rate's record (category 0x8000) has its bid and ask where others carry the volume and
  // amount: the bars keep their own.
  bool trades = true;
};
// The trading sessions of a stock type as minutes of the day, in order (at most eleven).
struct KLineSessions {
  int count = 0;
  int open[11] = {}, close[11] = {};
};
// Trading minutes passed at a minute of the day: 0 before the first session, the sessions'
// whole length after the last; a break counts as the end of the session before it.
int TradingMinuteOfClock(const KLineSessions& sessions, int minuteOfDay);
// The minute of the day of a trading-minute index (the end of the last session beyond it); an
// index on a session border is the next session's start with `start`, else the session's end.
int ClockOfTradingMinute(const KLineSessions& sessions, int index, BOOL start);
// What the live bar remembers between quotes.
struct LiveBarState {
  DWORD lastVolume = 0;
  double lastAmount = 0;
  BOOL counted = FALSE;  // a quote was counted already
  // Minute bars: interval boundaries are trading minutes counted from the first session's start
  // in steps of the bar length (without sessions: clock minutes from midnight).
  KLineSessions sessions;
  // The multi-period: its kind (1 minutes, 2 seconds) and bar length in those units.
  int multiKind = 0, multiLength = 0;
  __time64_t lastTime = 0;  // seconds variant: time of the quote that last moved the bar on
};
// Extends the last bar with a quote, or starts a new bar in it: 1 when a new bar begins (the
// bar then holds it), 0 when the bar was updated. The amount is kept in thousands, as the bars hold it.
int UpdateLastBarFromQuote(KLineRecord* bar, const LiveQuote& quote, int period, LiveBarState* state);
