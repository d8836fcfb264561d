/*
 * Converts between time values and packed bar stamps, steps calendar times forward for predicted
 * bars, and merges real-time quotes into the last bar. For a quote, UpdateLastBarFromQuote derives
 * the stamp of the bar it belongs to, compares it with the bar's own stamp to choose between
 * extending and starting anew, and then writes prices, volume and amount. Minute stamps go through
 * trading minutes, which count session time without the breaks, and back to the clock. Volume and
 * amount steps are differences to the previous quote, so one LiveBarState must accompany the same
 * bar from quote to quote.
 */
#include "charts/kline/KLineTimes.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "localdata/Records.h"
#include "mfc/Time.h"

// January and February count as months 13 and 14 of the year before, which puts the leap day at
// the year's end. For 2024-01-01 the sum is 1 + 26 + 8 + 2023 + 505 - 20 + 5 = 2548, a multiple of
// 7, so 0, Monday.
int WeekdayOf(int y, int m, int d) {
  if (m < 3) {
    m += 12;
    y -= 1;
  }
  return (d + 2 * m + 3 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400) % 7;
}

namespace {

// Only for n >= 0: the loop carries days forward, never back. Month and day are clamped first, so
// a zeroed time still gives a valid date.
void AddDays(SYSTEMTIME* t, int n) {
  int year = t->wYear, month = std::clamp((int)t->wMonth, 1, 12);
  int day = std::clamp((int)t->wDay, 1, DaysInMonth(year, month)) + n;
  while (day > DaysInMonth(year, month)) {
    day -= DaysInMonth(year, month);
    if (++month > 12) month = 1, ++year;
  }
  t->wYear = (WORD)year;
  t->wMonth = (WORD)month;
  t->wDay = (WORD)day;
}

}  // namespace

int AddTradingDays(SYSTEMTIME* t, int n) {
  if (!t) return -1;
  // n counts calendar days: Thursday plus 2 is Saturday, which then moves on to Monday. Holidays
  // are not considered.
  AddDays(t, std::clamp(n, 0, 36600));
  // Saturday and Sunday are no trading days: the step lands on the Monday after.
  const int weekday = WeekdayOf(t->wYear, t->wMonth, t->wDay);
  if (weekday >= 5) AddDays(t, 7 - weekday);
  return WeekdayOf(t->wYear, t->wMonth, t->wDay);
}

void AddMonths(SYSTEMTIME* t, int n) {
  if (!t) return;
  const int m = n + std::clamp((int)t->wMonth, 1, 12) - 1;
  // Rounds down for negative values as well: January minus one month gives m = -1, years = -1 and
  // month 12 of the year before.
  const int years = m >= 0 ? m / 12 : -((11 - m) / 12);
  t->wYear = (WORD)(t->wYear + years);
  t->wMonth = (WORD)(m - years * 12 + 1);
  // Needs the new year and month already stored: 31 January 2024 plus one month becomes 29
  // February.
  t->wDay = (WORD)std::min((int)t->wDay, DaysInMonth(t->wYear, t->wMonth));
}

BOOL AdvanceBarTime(SYSTEMTIME* t, int period) {
  // nextStart is the first stamp of a day; middayEnd and dayEnd are the last stamps before the
  // jump to the afternoon or the next day. For 60 minutes the row runs 10:30, 13:00, 14:00, 15:00.
  // The jumps need an exact match, so a time off this grid just moves on by the step.
  struct Session {
    int step, nextStart, middayEnd, afternoonStart, dayEnd;  // minutes of the day
  };
  static const Session kTable[5] = {
      {1, 9 * 60 + 31, 11 * 60 + 29, 13 * 60, 14 * 60 + 59}, {5, 9 * 60 + 35, 11 * 60 + 25, 13 * 60, 15 * 60},
      {15, 9 * 60 + 45, 11 * 60 + 15, 13 * 60, 15 * 60},     {30, 10 * 60, 11 * 60, 13 * 60, 15 * 60},
      {60, 10 * 60 + 30, 10 * 60 + 30, 13 * 60, 15 * 60}};
  if (!t || period < 1 || period > 5) return FALSE;
  const Session& s = kTable[period - 1];
  const int now = t->wHour * 60 + t->wMinute;
  int next;
  if (now == s.dayEnd) {
    AddTradingDays(t, 1);
    next = s.nextStart;
  } else if (now == s.middayEnd) {
    next = s.afternoonStart;
  } else {
    next = now + s.step;
  }
  t->wHour = (WORD)(next / 60 % 24);
  t->wMinute = (WORD)(next % 60);
  return TRUE;
}

UINT ToBarTime(__time64_t t, int period, int multiKind) {
  if (period < 1 || period > 10) return 0;
  struct tm local {};
  const time_t value = (time_t)t;
  // A time that cannot be converted counts as year 1900 with zero fields: the day form gives
  // 19000000, the other forms 0.
  const BOOL ok = t > 0 && localtime_r(&value, &local) != nullptr;
  const int year = ok ? local.tm_year + 1900 : 1900;
  const UINT month = ok ? local.tm_mon + 1 : 0, day = ok ? local.tm_mday : 0;
  const UINT hour = ok ? local.tm_hour : 0, minute = ok ? local.tm_min : 0, second = ok ? local.tm_sec : 0;
  if (period >= 6 && period <= 9 && multiKind == 2) return month * 100000000u + day * 1000000u + hour * 10000u + minute * 100u + second;
  const UINT mdhm = month * 1000000u + day * 10000u + hour * 100u + minute;
  if (period >= 6 && period <= 9 && multiKind == 1) {
    // Equals year - 1990 for 1990 to 2089: 1998 gives 8 and 2015 gives 25, so BarTimeToTime reads
    // both minute forms alike.
    const UINT code = year < 2000 ? (UINT)(year % 10) : (UINT)(year % 100 + 10);
    return code * 100000000u + mdhm;
  }
  if (period >= 6 && period <= 9) return (UINT)std::max(0, year) * 10000u + month * 100u + day;
  // 42 is the largest year code that fits: 4212312359 is still within 32 unsigned bits, while 43 *
  // 10^8 is not. Years after 2032 therefore keep the code 42.
  return (UINT)std::clamp(year - 1990, 0, 42) * 100000000u + mdhm;
}

__time64_t BarTimeToTime(UINT stamp, int period) {
  int year, month, day, hour = 0, minute = 0;
  // A day stamp has at most eight digits, so a larger value is read as the minute form even for
  // periods 6..9.
  if (period >= 6 && period <= 9 && stamp <= 100000000u) {
    year = (int)(stamp / 10000), month = (int)(stamp / 100 % 100), day = (int)(stamp % 100);
  } else if (stamp > 100000000u) {
    year = (int)(stamp / 100000000u) + 1990;
    month = (int)(stamp / 1000000 % 100), day = (int)(stamp / 10000 % 100);
    hour = (int)(stamp / 100 % 100), minute = (int)(stamp % 100);
  } else {
    return 0;
  }
  // The day is checked against 31 only; mktime carries an excess over, so 30 February becomes a
  // day in March.
  if (year < 1971 || year > 2100 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59) return 0;
  struct tm local {};
  local.tm_year = year - 1900, local.tm_mon = month - 1, local.tm_mday = day;
  local.tm_hour = hour, local.tm_min = minute, local.tm_isdst = -1;
  const time_t t = mktime(&local);
  return t == (time_t)-1 ? 0 : (__time64_t)t;
}

int FindBarByTime(const KLineRecord* bars, int count, UINT stamp, int period) {
  if (!bars || count <= 0) return 0;
  const __time64_t target = BarTimeToTime(stamp, period);
  int best = count - 1;
  long long bestDistance = -1;
  // A full scan, so the bars need no order. An exact stamp ends it at once; otherwise `<=` lets
  // the later of two equally near bars win.
  for (int i = 0; i < count; ++i) {
    if ((UINT)bars[i].nTime == stamp) return i;
    const long long distance = std::llabs((long long)(BarTimeToTime((UINT)bars[i].nTime, period) - target));
    if (bestDistance < 0 || distance <= bestDistance) bestDistance = distance, best = i;
  }
  return best;
}

int HistoryPagingCount(int period, int multiDays, int startPosition, int lastBarCount, BOOL pending) {
  if (pending || startPosition == -1) return 0;
  int per;
  switch (period) {
    case 3: per = 3; break;
    case 4: per = 6; break;
    case 5: per = 12; break;
    case 7: per = 5; break;
    case 8: per = 30; break;
    case 9: per = multiDays > 0 ? std::min(multiDays, 1000) : 10; break;
    case 10: per = 36; break;
    default: per = 1; break;
  }
  int count = per * 100;
  // Period 5 asks for 1200 bars; after a last request of 3000 it asks for 1500.
  if (lastBarCount / 2 > count) count = lastBarCount / 2;
  return count >= 0x8000 ? 32000 : count;
}

// Adds up the lengths of the sessions already over. With 9:30-11:30 and 13:00-15:00, 10:00 gives
// 30, 12:00 gives 120 and 14:00 gives 180. A session whose close is not after its open counts as
// empty.
int TradingMinuteOfClock(const KLineSessions& s, int minute) {
  int before = 0;
  for (int i = 0; i < s.count && i < 11; ++i) {
    if (minute <= s.open[i]) return before;
    const int length = std::max(0, s.close[i] - s.open[i]);
    if (minute < s.open[i] + length) return before + minute - s.open[i];
    before += length;
  }
  return before;
}

// The way back from TradingMinuteOfClock. With sessions 9:30-11:30 and 13:00-15:00, index 120 is
// 13:00 with `start` and 11:30 without.
int ClockOfTradingMinute(const KLineSessions& s, int index, BOOL start) {
  int before = 0;
  for (int i = 0; i < s.count && i < 11; ++i) {
    const int length = std::max(0, s.close[i] - s.open[i]);
    // An index on a border is the end of the session before it, or the start of the next.
    if (start ? index < before + length : index <= before + length) return s.open[i] + index - before;
    before += length;
  }
  return s.count > 0 ? s.close[std::min(s.count, 11) - 1] : 0;
}

namespace {

// Indexed by period. The minute path reads 1..5 and 10; a multi-period takes its length from the
// state instead.
constexpr int kMinutesPerBar[11] = {1, 1, 5, 15, 30, 60, 1, 1, 1, 1, 180};

// The stamp of the minute bar a quote belongs to: the end of its interval of `length` trading
// minutes counted from the first session's start; one-minute bars carry the minute they began.
UINT MinuteBarStamp(__time64_t t, int period, int multiKind, int length, const KLineSessions& sessions) {
  struct tm local {};
  const time_t value = (time_t)t;
  if (t <= 0 || !localtime_r(&value, &local)) return 0;
  const int clock = local.tm_hour * 60 + local.tm_min;
  int minute;
  if (sessions.count > 0) {
    const int total = TradingMinuteOfClock(sessions, 24 * 60);
    const int passed = TradingMinuteOfClock(sessions, clock);
    // Seconds count only inside a session: a quote of the break belongs to the bar before it.
    const BOOL inside = passed > 0 && passed < total && TradingMinuteOfClock(sessions, clock + 1) == passed + 1;
    const long long seconds = passed * 60LL + (inside || passed == 0 ? local.tm_sec : 0);
    if (length <= 1) {
      // One-minute bars carry the minute they began; a quote of a break joins the minute before.
      const int index = inside || passed == 0 ? passed : passed - 1;
      minute = ClockOfTradingMinute(sessions, std::clamp(index, 0, std::max(0, total - 1)), TRUE);
    } else {
      const long long step = length * 60LL;
      // Rounds up, so a quote exactly on a boundary still belongs to the bar ending there: with
      // 5-minute bars from 9:30, 9:35:00 gives 9:35 and 9:35:01 gives 9:40. The minimum of 1 puts
      // quotes up to the open into the first bar.
      const long long intervals = std::max<long long>(1, (seconds + step - 1) / step);
      // The cap ends a short last interval at the close: with 180-minute bars and 240 trading
      // minutes the second bar ends at 240, not 360.
      minute = ClockOfTradingMinute(sessions, (int)std::min<long long>(total, intervals * length), FALSE);
    }
  } else {
    // Here a boundary opens the next interval: with length 15, both 10:15 and 10:20 give 10:30.
    // The cap at 23:59 keeps the stamp on the quote's day.
    minute = length <= 1 ? clock : std::min(24 * 60 - 1, (clock / length + 1) * length);
  }
  local.tm_hour = minute / 60;
  local.tm_min = minute % 60;
  local.tm_sec = 0;
  local.tm_isdst = -1;
  const time_t end = mktime(&local);
  return end == (time_t)-1 ? 0 : ToBarTime((__time64_t)end, period, multiKind);
}

}  // namespace

int UpdateLastBarFromQuote(KLineRecord* bar, const LiveQuote& q, int period, LiveBarState* state) {
  // A rejected quote changes neither bar nor state, so the next difference still starts from the
  // last accepted one.
  if (!bar || !state || q.time <= 0 || q.price <= 0) return 0;
  const int multiKind = period == 9 ? state->multiKind : 0;
  const BOOL minutes = (period >= 1 && period <= 5) || period == 10 || multiKind == 1;
  const int length = multiKind ? std::max(1, state->multiLength) : kMinutesPerBar[period >= 1 && period <= 10 ? period : 0];
  UINT stamp;
  if (minutes)
    stamp = MinuteBarStamp(q.time, period, multiKind, length, state->sessions);
  else
    stamp = ToBarTime(q.time, period, multiKind);
  const BOOL dayBased = period >= 6 && period <= 9 && multiKind == 0;
  BOOL fresh = bar->nTime == 0;
  if (multiKind == 2) {
    // Seconds: the bar lasts `length` seconds from the quote that began it; later quotes move it
    // on by the whole intervals passed.
    if (fresh || state->lastTime <= 0) {
      state->lastTime = q.time;
    } else if (q.time >= state->lastTime + length) {
      // With length 10, lastTime 100 and a quote at 125, two intervals have passed: the stamp
      // stands for 120, but the next bar is counted from 125.
      const long long intervals = std::max<long long>(1, (q.time - state->lastTime) / length);
      stamp = ToBarTime(state->lastTime + intervals * length, period, 2);
      state->lastTime = q.time;
      fresh = TRUE;
    } else {
      stamp = (UINT)bar->nTime;
    }
  } else if (!fresh) {
    const UINT barStamp = (UINT)bar->nTime;
    if (period == 6) {
      fresh = barStamp != stamp;
    } else if (period == 7) {
      // The same week while the quote's weekday does not go back and less than 7 days passed.
      const __time64_t barTime = BarTimeToTime(barStamp, 6);
      const int qd = WeekdayOf((int)(stamp / 10000), (int)(stamp / 100 % 100), (int)(stamp % 100));
      const int bd = WeekdayOf((int)(barStamp / 10000), (int)(barStamp / 100 % 100), (int)(barStamp % 100));
      // For a bar of Wednesday 2024-01-03, Friday the 5th extends it. Monday the 8th has a lower
      // weekday and Wednesday the 10th is 7 days on, so either starts a new bar.
      fresh = !(qd >= bd && q.time - barTime < 7 * 86400);
    } else if (period == 8) {
      fresh = stamp / 100 != barStamp / 100;
    } else if (period == 9 && multiKind == 0) {
      // A multi-day bar is only extended here; it starts anew only when its stamp was 0.
      fresh = FALSE;
    } else {
      // Minute periods: a quote after the bar's closing minute starts the next bar.
      fresh = stamp > barStamp;
    }
  }
  const DWORD unit = (DWORD)std::max(1, q.volumeUnit);
  const double factor = std::max(1, q.amountFactor);
  // Quotes carry day totals, so a bar gets the difference: from 12000 to 12500 shares at unit 100
  // adds 5 lots. The first quote, or a total that fell, adds nothing and only sets the new base.
  const DWORD volumeStep = state->counted && q.volume >= state->lastVolume ? (q.volume - state->lastVolume) / unit : 0;
  const double amountStep = state->counted && q.amount >= state->lastAmount ? (q.amount - state->lastAmount) * factor : 0;
  const DWORD dayVolume = q.volume / unit;
  const double dayAmount = q.amount * factor;
  if (fresh) {
    bar->nTime = (int)stamp;
    // Day-based bars take the day's open, high and low from the quote and fall back to the price
    // where a field is not positive; other bars start from the price alone.
    bar->nOpen = dayBased && q.open > 0 ? q.open : q.price;
    bar->nHigh = dayBased && q.high > 0 ? q.high : q.price;
    bar->nLow = dayBased && q.low > 0 ? q.low : q.price;
    bar->nClose = q.price;
    if (!q.trades) {
      // Not the bar it was copied from.
      bar->nVolume = 0, bar->nAmount = 0;
    } else {
      bar->nVolume = (int)std::min<DWORD>(period == 6 ? dayVolume : volumeStep, 0x7FFFFFFF);
      bar->nAmount = (int)std::clamp((period == 6 ? dayAmount : amountStep) / 1000.0, 0.0, 2147483647.0);
    }
  } else {
    if (period == 6) bar->nTime = (int)stamp;
    bar->nClose = q.price;
    // The quote's day totals replace the day bar's values, so quotes missed in between do no harm.
    // Adding steps here would count volume twice.
    if (period == 6) {
      if (q.high > 0) bar->nHigh = q.high;
      if (q.low > 0) bar->nLow = q.low;
      if (q.trades) {
        bar->nVolume = (int)std::min<DWORD>(dayVolume, 0x7FFFFFFF);
        bar->nAmount = (int)std::clamp(dayAmount / 1000.0, 0.0, 2147483647.0);
      }
    } else {
      bar->nHigh = std::max(bar->nHigh, q.price);
      // A low of 0 or less counts as unset; otherwise it would stay the minimum for good.
      bar->nLow = bar->nLow > 0 ? std::min(bar->nLow, q.price) : q.price;
      // Week, month and multi-day bars keep their volume and amount here; only close, high and low
      // follow the quote.
      if (!dayBased && q.trades) {
        bar->nVolume += volumeStep;
        bar->nAmount = (int)std::clamp(bar->nAmount + amountStep / 1000.0, 0.0, 2147483647.0);
      }
    }
  }
  // Must come after the steps above are taken, which still need the previous totals.
  state->lastVolume = q.volume;
  state->lastAmount = q.amount;
  state->counted = TRUE;
  return fresh ? 1 : 0;
}
