// Bar times of the K-line page: weekdays and calendar steps of predicted bars, unsigned minute
// stamps, the nearest bar, the paging count, the live last bar and trend-merged bars.
#include "charts/kline/KLineTimes.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>

#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/KLineBars.h"
#include "localdata/Records.h"

namespace {

SYSTEMTIME Day(int y, int m, int d, int hour = 0, int minute = 0) {
  SYSTEMTIME t{};
  t.wYear = (WORD)y, t.wMonth = (WORD)m, t.wDay = (WORD)d, t.wHour = (WORD)hour, t.wMinute = (WORD)minute;
  return t;
}

__time64_t Local(int y, int m, int d, int hour = 0, int minute = 0) {
  struct tm t {};
  t.tm_year = y - 1900, t.tm_mon = m - 1, t.tm_mday = d, t.tm_hour = hour, t.tm_min = minute, t.tm_isdst = -1;
  return mktime(&t);
}

TEST(KLineTimesTest, WeekdaysAndMonthLengths) {
  EXPECT_EQ(WeekdayOf(2024, 1, 6), 5);  // Saturday, January counted in 2023
  EXPECT_EQ(WeekdayOf(2024, 3, 9), 5);
  EXPECT_EQ(WeekdayOf(2024, 3, 11), 0);
  EXPECT_EQ(WeekdayOf(2024, 3, 10), 6);
  EXPECT_EQ(DaysInMonth(2024, 1), 31);
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
}

TEST(KLineTimesTest, TradingDaysSkipTheWeekendAndMonthsClampTheDay) {
  struct Case {
    SYSTEMTIME from;
    int days;
    int y, m, d, weekday;
  } cases[] = {
      {Day(2024, 1, 31), 1, 2024, 2, 1, 3},
      {Day(2023, 2, 28), 1, 2023, 3, 1, 2},
      {Day(2024, 3, 8), 1, 2024, 3, 11, 0},   // Friday: Saturday is no trading day
      {Day(2024, 3, 9), 1, 2024, 3, 11, 0},   // Saturday: Sunday becomes Monday, not Tuesday
      {Day(2024, 3, 8), 7, 2024, 3, 15, 4},
      {Day(2023, 12, 29), 1, 2024, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SYSTEMTIME t = c.from;
    EXPECT_EQ(AddTradingDays(&t, c.days), c.weekday) << c.from.wYear << "-" << c.from.wMonth << "-" << c.from.wDay;
    EXPECT_EQ(t.wYear, c.y);
    EXPECT_EQ(t.wMonth, c.m);
    EXPECT_EQ(t.wDay, c.d);
  }
  SYSTEMTIME t = Day(2024, 1, 31);
  AddMonths(&t, 1);
  EXPECT_EQ(t.wMonth, 2);
  EXPECT_EQ(t.wDay, 29);  // no February 31
  t = Day(2023, 1, 31);
  AddMonths(&t, 1);
  EXPECT_EQ(t.wDay, 28);
  t = Day(2023, 12, 15);
  AddMonths(&t, 1);
  EXPECT_EQ(t.wYear, 2024);
  EXPECT_EQ(t.wMonth, 1);
  t = Day(2024, 1, 15);
  AddMonths(&t, -1);
  EXPECT_EQ(t.wYear, 2023);
  EXPECT_EQ(t.wMonth, 12);
}

TEST(KLineTimesTest, MinuteBarTimesStepThroughTheSessions) {
  auto step = [](SYSTEMTIME t, int period) {
    EXPECT_TRUE(AdvanceBarTime(&t, period));
    return t;
  };
  SYSTEMTIME t = step(Day(2024, 3, 8, 9, 59), 1);
  EXPECT_EQ(t.wHour * 100 + t.wMinute, 1000);
  t = step(Day(2024, 3, 8, 11, 29), 1);
  EXPECT_EQ(t.wHour * 100 + t.wMinute, 1300);
  t = step(Day(2024, 3, 8, 14, 59), 1);
  EXPECT_EQ(t.wHour * 100 + t.wMinute, 931);
  EXPECT_EQ(t.wDay, 11);  // the Monday after
  // Sixty minutes: 10:30, 13:00, 14:00, 15:00, then 10:30 of the next trading day.
  t = Day(2024, 3, 7, 10, 30);
  const int expected[] = {1300, 1400, 1500, 1030};
  for (int e : expected) {
    t = step(t, 5);
    EXPECT_EQ(t.wHour * 100 + t.wMinute, e);
  }
  EXPECT_EQ(t.wDay, 8);
  EXPECT_FALSE(AdvanceBarTime(&t, 6));
}

TEST(KLineTimesTest, MinuteStampsOf2024AreUnsignedEverywhere) {
  const UINT stamp = ToBarTime(Local(2024, 3, 8, 10, 35), 2);
  EXPECT_EQ(stamp, 3403081035u);
  EXPECT_GT(stamp, (UINT)INT_MAX);
  EXPECT_EQ(ToBarTime(Local(2024, 3, 8, 10, 35), 6), 20240308u);
  EXPECT_EQ(ToBarTime(Local(2024, 3, 8, 10, 35), 9, 2), 308103500u);
  EXPECT_EQ(ToBarTime(Local(2024, 3, 8), 11), 0u);
  // Merged bars sort 2011 (signed positive) before 2024 (negative as signed).
  auto bar = [](UINT stamp, int close) {
    BarWords b{};
    b.v[0] = (int)stamp;
    b.v[1] = b.v[2] = b.v[3] = b.v[4] = close;
    return b;
  };
  std::vector<BarWords> base = {bar(3403081035u, 10)};
  MergeBaseBars(base, {bar(2103081035u, 9), bar(3403081040u, 11)});
  ASSERT_EQ(base.size(), 3u);
  EXPECT_EQ((UINT)base[0].v[0], 2103081035u);
  EXPECT_EQ((UINT)base[2].v[0], 3403081040u);
  // The nearest bar: exact, nearest, the later one on a tie, 0 without bars.
  KLineRecord bars[3] = {};
  bars[0].nTime = (int)3403081030u, bars[1].nTime = (int)3403081040u, bars[2].nTime = (int)3403081050u;
  EXPECT_EQ(FindBarByTime(bars, 3, 3403081040u, 2), 1);
  EXPECT_EQ(FindBarByTime(bars, 3, 3403081045u, 2), 2);
  EXPECT_EQ(FindBarByTime(bars, 3, 3403081031u, 2), 0);
  EXPECT_EQ(FindBarByTime(bars, 0, 3403081031u, 2), 0);
}

TEST(KLineTimesTest, PagingCountsPerPeriod) {
  struct Case {
    int period, multi, start, last;
    BOOL pending;
    int count;
  } cases[] = {
      {3, 0, 100, 80, FALSE, 300},     {3, 0, 100, 1000, FALSE, 500}, {9, 0, 100, 80, FALSE, 1000},
      {10, 0, 5, 80, FALSE, 3600},     {6, 0, 5, 80, FALSE, 100},     {6, 0, 5, 80, TRUE, 0},
      {6, 0, -1, 80, FALSE, 0},        {8, 0, 0, 90000, FALSE, 32000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HistoryPagingCount(c.period, c.multi, c.start, c.last, c.pending), c.count) << c.period;
}

TEST(KLineTimesTest, LiveBarUpdatesTheDayOrStartsTheNext) {
  KLineRecord bar{};
  bar.nTime = 20240307;
  bar.nOpen = 10000, bar.nHigh = 10500, bar.nLow = 9900, bar.nClose = 10200;
  LiveBarState state;
  LiveQuote q;
  q.time = Local(2024, 3, 7, 14, 0);
  q.open = 10000, q.high = 10600, q.low = 9800, q.price = 10300, q.volume = 5000, q.amount = 5.0e6;
  EXPECT_EQ(UpdateLastBarFromQuote(&bar, q, 6, &state), 0);
  EXPECT_EQ(bar.nHigh, 10600);
  EXPECT_EQ(bar.nLow, 9800);
  EXPECT_EQ(bar.nClose, 10300);
  EXPECT_EQ(bar.nVolume, 5000u);
  EXPECT_EQ(bar.nAmount, 5000);  // thousands
  q.time = Local(2024, 3, 8, 9, 31);
  q.open = 10400, q.high = 10450, q.low = 10350, q.price = 10420;
  EXPECT_EQ(UpdateLastBarFromQuote(&bar, q, 6, &state), 1);
  EXPECT_EQ(bar.nTime, 20240308);
  EXPECT_EQ(bar.nOpen, 10400);
  // Five minutes: a quote inside the bar's interval updates it, one past it starts the next.
  KLineRecord m{};
  LiveBarState minutes;
  q.time = Local(2024, 3, 8, 10, 2);
  EXPECT_EQ(UpdateLastBarFromQuote(&m, q, 2, &minutes), 1);
  EXPECT_EQ((UINT)m.nTime, 3403081005u);
  q.time = Local(2024, 3, 8, 10, 4);
  q.price = 10500, q.volume = 5600;
  EXPECT_EQ(UpdateLastBarFromQuote(&m, q, 2, &minutes), 0);
  EXPECT_EQ(m.nVolume, 600u);
  EXPECT_EQ(m.nHigh, 10500);
  q.time = Local(2024, 3, 8, 10, 6);
  EXPECT_EQ(UpdateLastBarFromQuote(&m, q, 2, &minutes), 1);
  EXPECT_EQ((UINT)m.nTime, 3403081010u);
}

// A rate's record has its bid and ask where others carry the volume and amount: its quotes move
// the prices alone, the bars keep the volume they came with, and a new bar starts with none.
TEST(KLineTimesTest, ARatesQuoteMovesThePricesAlone) {
  for (int period : {6, 2}) {
    SCOPED_TRACE(period);
    KLineRecord bar{};
    bar.nTime = period == 6 ? 20240307 : (int)3403071500u;
    bar.nOpen = 71800, bar.nHigh = 71900, bar.nLow = 71700, bar.nClose = 71850;
    bar.nVolume = 4321, bar.nAmount = 77;
    LiveBarState state;
    LiveQuote q;
    q.trades = false;
    q.time = Local(2024, 3, 7, 14, 58);
    q.open = 71800, q.high = 71990, q.low = 71650, q.price = 71950;
    q.volume = 71940, q.amount = 71960;  // the bid and ask
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(UpdateLastBarFromQuote(&bar, q, period, &state), 0);
      EXPECT_EQ(bar.nClose, 71950);
      EXPECT_EQ(bar.nVolume, 4321u);
      EXPECT_EQ(bar.nAmount, 77);
      q.volume += 10, q.amount += 10;
    }
    q.time = Local(2024, 3, 8, 9, 31);
    EXPECT_EQ(UpdateLastBarFromQuote(&bar, q, period, &state), 1);
    EXPECT_EQ(bar.nClose, 71950);
    EXPECT_EQ(bar.nVolume, 0u);
    EXPECT_EQ(bar.nAmount, 0);
  }
}

// Quotes count shares and an index's amount in hundreds; the bars count lots and amounts in
// thousands of money: the day bar and the minute steps are brought to the bars' units.
TEST(KLineTimesTest, LiveBarsCountLotsAndTheIndexAmountInMoney) {
  struct Case {
    const char* name;
    int unit, factor;
    DWORD dayVolume, stepVolume;  // what the bars hold for a day of 1,234,500 shares, then 2,000 more
    int dayAmount, stepAmount;    // for an amount of 9,000,000, then 40,000 more
  } cases[] = {
      {"shares in lots of 100", 100, 1, 12345, 20, 9000, 40},
      {"an index: amounts in hundreds", 1, 100, 1234500, 2000, 900000, 4000},
  };
  for (const Case& c : cases) {
    LiveQuote q;
    q.volumeUnit = c.unit, q.amountFactor = c.factor;
    q.time = Local(2024, 3, 7, 14, 0);
    q.open = q.high = q.low = q.price = 10000;
    q.volume = 1234500, q.amount = 9.0e6;
    KLineRecord day{};
    day.nTime = 20240307, day.nOpen = day.nHigh = day.nLow = day.nClose = 10000;
    LiveBarState dayState;
    EXPECT_EQ(UpdateLastBarFromQuote(&day, q, 6, &dayState), 0) << c.name;
    EXPECT_EQ((DWORD)day.nVolume, c.dayVolume) << c.name;
    EXPECT_EQ(day.nAmount, c.dayAmount) << c.name;
    KLineRecord minute{};
    LiveBarState minuteState;
    q.time = Local(2024, 3, 7, 14, 1);
    EXPECT_EQ(UpdateLastBarFromQuote(&minute, q, 2, &minuteState), 1) << c.name;
    q.time = Local(2024, 3, 7, 14, 2);
    q.volume += 2000, q.amount += 40000;
    EXPECT_EQ(UpdateLastBarFromQuote(&minute, q, 2, &minuteState), 0) << c.name;
    EXPECT_EQ((DWORD)minute.nVolume, c.stepVolume) << c.name;
    EXPECT_EQ(minute.nAmount, c.stepAmount) << c.name;
  }
}

TEST(KLineTimesTest, LiveMinuteBarsFollowTheTradingSessions) {
  // 9:30-11:30 and 13:00-15:00: boundaries are trading minutes from the first session's start.
  LiveBarState state;
  state.sessions.count = 2;
  state.sessions.open[0] = 9 * 60 + 30, state.sessions.close[0] = 11 * 60 + 30;
  state.sessions.open[1] = 13 * 60, state.sessions.close[1] = 15 * 60;
  EXPECT_EQ(TradingMinuteOfClock(state.sessions, 12 * 60), 120);  // the break: the morning's end
  EXPECT_EQ(ClockOfTradingMinute(state.sessions, 120, FALSE), 11 * 60 + 30);
  EXPECT_EQ(ClockOfTradingMinute(state.sessions, 120, TRUE), 13 * 60);
  struct Case {
    int period, hour, minute, second;
    UINT stamp;
  } cases[] = {
      {5, 9, 25, 0, 3403081030u},    // before the opening: the first hour
      {5, 11, 29, 30, 3403081130u},  // the morning's second hour ends at 11:30, not 11:00
      {5, 11, 30, 20, 3403081130u},  // a late tick of the break stays in the morning's bar
      {5, 13, 0, 10, 3403081400u},   // the afternoon goes on counting: 14:00, then 15:00
      {5, 14, 30, 0, 3403081500u},
      {2, 10, 4, 59, 3403081005u},   {2, 10, 5, 0, 3403081005u}, {2, 10, 5, 1, 3403081010u},
      {1, 9, 30, 10, 3403080930u},   // one-minute bars carry the minute they began
      {1, 11, 30, 5, 3403081129u},   {1, 13, 0, 10, 3403081300u},
  };
  for (const Case& c : cases) {
    KLineRecord bar{};
    LiveQuote q;
    q.time = Local(2024, 3, 8, c.hour, c.minute) + c.second;
    q.price = 10000;
    EXPECT_EQ(UpdateLastBarFromQuote(&bar, q, c.period, &state), 1);
    EXPECT_EQ((UINT)bar.nTime, c.stamp) << c.period << " " << c.hour << ":" << c.minute << ":" << c.second;
  }
  // An afternoon quote on a morning bar starts the next bar.
  KLineRecord bar{};
  bar.nTime = (int)3403081130u, bar.nOpen = bar.nHigh = bar.nLow = bar.nClose = 10000;
  LiveQuote q;
  q.time = Local(2024, 3, 8, 13, 20);
  q.price = 10100;
  EXPECT_EQ(UpdateLastBarFromQuote(&bar, q, 5, &state), 1);
  EXPECT_EQ((UINT)bar.nTime, 3403081400u);
}

TEST(KLineTimesTest, LiveSecondBarsMoveOnByWholeIntervals) {
  LiveBarState state;
  state.multiKind = 2, state.multiLength = 3;
  KLineRecord bar{};
  LiveQuote q;
  q.price = 10000;
  q.time = Local(2024, 3, 8, 10, 0) + 10;
  EXPECT_EQ(UpdateLastBarFromQuote(&bar, q, 9, &state), 1);
  EXPECT_EQ((UINT)bar.nTime, 308100010u);  // MMDDHHMMSS
  q.time += 2;
  q.price = 10100;
  EXPECT_EQ(UpdateLastBarFromQuote(&bar, q, 9, &state), 0);
  EXPECT_EQ(bar.nClose, 10100);
  q.time += 5;  // 7 seconds after the bar began: two whole intervals
  EXPECT_EQ(UpdateLastBarFromQuote(&bar, q, 9, &state), 1);
  EXPECT_EQ((UINT)bar.nTime, 308100016u);
}

TEST(KLineTimesTest, EarlyServerBarsMoveToTheNextDay) {
  auto bars = [](std::initializer_list<UINT> stamps) {
    std::vector<BarWords> out;
    for (UINT s : stamps) {
      BarWords b{};
      b.v[0] = (int)s;
      out.push_back(b);
    }
    return out;
  };
  // Minute stamps of 2024 (past the signed range) at or before 9:30 move on; 0000 and later stay.
  std::vector<BarWords> minutes = bars({3403080925u, 3403080930u, 3403080000u, 3403081000u, 3412312100u, 3412310100u});
  RestampEarlyBars(minutes, 930, FALSE, 2024);
  EXPECT_EQ((UINT)minutes[0].v[0], 3403090925u);
  EXPECT_EQ((UINT)minutes[1].v[0], 3403090930u);
  EXPECT_EQ((UINT)minutes[2].v[0], 3403080000u);
  EXPECT_EQ((UINT)minutes[3].v[0], 3403081000u);
  EXPECT_EQ((UINT)minutes[4].v[0], 3412312100u);
  EXPECT_EQ((UINT)minutes[5].v[0], 3501010100u);  // New Year's Eve night: January 1 of 2025
  // Seconds: MMDDHHMMSS.
  std::vector<BarWords> seconds = bars({308092510u, 308093001u, 229092500u, 1231080000u});
  RestampEarlyBars(seconds, 930, TRUE, 2024);
  EXPECT_EQ((UINT)seconds[0].v[0], 309092510u);
  EXPECT_EQ((UINT)seconds[1].v[0], 308093001u);  // 9:30:01 is not before the opening minute's end
  EXPECT_EQ((UINT)seconds[2].v[0], 301092500u);  // 2024 is a leap year: February 29 on
  EXPECT_EQ((UINT)seconds[3].v[0], 101080000u);
  std::vector<BarWords> days = bars({20240308u});
  RestampEarlyBars(days, 930, FALSE, 2024);
  EXPECT_EQ(days[0].v[0], 20240308);
}

TEST(KLineTimesTest, TrendBarsMergeRunsAndOverlaysAlignToTheMainDates) {
  auto bar = [](int stamp, int high, int low, int close) {
    BarWords b{};
    b.v[0] = stamp, b.v[1] = close, b.v[2] = high, b.v[3] = low, b.v[4] = close, b.v[5] = 1, b.v[6] = 10;
    return b;
  };
  // 1000 -> 1010 -> 1020 rise; 1015, 1000 fall; 1000 stays.
  std::vector<BarWords> bars = {bar(1, 1000, 1000, 1000), bar(2, 1010, 990, 1010), bar(3, 1030, 1000, 1020),
                                bar(4, 1020, 1010, 1015), bar(5, 1015, 980, 1000), bar(6, 1000, 1000, 1000)};
  MergeTrendBars(bars);
  ASSERT_EQ(bars.size(), 4u);
  EXPECT_EQ(bars[1].v[0], 2);
  EXPECT_EQ(bars[1].v[2], 1030);
  EXPECT_EQ(bars[1].v[4], 1020);
  EXPECT_EQ(bars[1].v[6], 20);
  EXPECT_EQ(bars[2].v[3], 980);
  std::vector<BarWords> main = {bar(20240304, 1, 1, 1), bar(20240305, 1, 1, 1), bar(20240306, 1, 1, 1)};
  std::vector<BarWords> overlay = {bar(20240304, 5, 5, 5), bar(20240306, 7, 7, 7), bar(20240307, 8, 8, 8)};
  AlignOverlayBars(main, overlay);
  ASSERT_EQ(overlay.size(), 3u);
  EXPECT_EQ(overlay[0].v[4], 5);
  EXPECT_EQ(overlay[1].v[0], 0);  // a gap
  EXPECT_EQ(overlay[2].v[4], 7);
}

}  // namespace

TEST(KLineTimesTest, DayAndMinutePeriods) {
  // period, multi-period unit kind (0 days, 1 minutes, 2 seconds), day, minute
  struct Case {
    int period, multiKind;
    bool day, minute;
  } cases[] = {
      {1, 0, false, true},  {5, 0, false, true},  {6, 0, true, false},  {7, 0, false, false},
      {9, 0, false, false}, {9, 1, false, true},  {9, 2, false, false}, {10, 0, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsDayPeriod(c.period) != 0, c.day) << c.period;
    EXPECT_EQ(IsMinutePeriod(c.period, c.multiKind) != 0, c.minute) << c.period << "/" << c.multiKind;
  }
}
