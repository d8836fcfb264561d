// The stock intraday page's points as the screen and the statistics windows see them: the minute
// under a mouse point, the screen point of a figure's value, the time of a point and the interval
// statistics of a range of minutes.
#include <algorithm>
#include <cstring>

#include "charts/trend/CutStockTrend.h"
#include "charts/trend/DrawTSubFigures.h"
#include "charts/trend/DrawTVolume.h"
#include "market/MarketTable.h"
#include "mfc/Time.h"

namespace {

// The day and the minute of the day of point `index` on a page of `perDay` points a day (several
// days side by side when `days` holds the previous ones).
struct DayMinute {
  int day;
  int minute;
};
// On a single-day page the index is already the minute and the day is 0. With 240 points a day,
// index 500 becomes day 2, minute 20.
DayMinute SplitIndex(int index, int perDay, BOOL severalDays) {
  if (!severalDays || perDay <= 0) return {0, index};
  return {index / perDay, index % perDay};
}

// The prices of points [from, from + count) into the record (from Code on it is cleared).
void FillPrices(IntervalStatsRecord* stats, const MinutePoint* points, int from, int count, int before) {
  // The range must hold at least one existing point: points[from] and points[last] are read
  // without a check, so the callers reject empty ranges first.
  const int last = from + count - 1;
  stats->Count = count;
  stats->FirstPrice = points[from].Value;
  stats->LastPrice = points[last].Value;
  stats->High = stats->Low = points[from].Value;
  // The price before the range is the preceding point's; a range that starts at point 0 has none
  // and takes the caller's reference instead.
  stats->PriceBefore = from > 0 ? points[from - 1].Value : before;
  // Packed records: values are copied out before they are compared.
  int high = points[from].Value, low = high;
  for (int i = from; i <= last; ++i) {
    const int value = points[i].Value;
    high = std::max(high, value);
    low = std::min(low, value);
  }
  stats->High = high;
  stats->Low = low;
}

void ClearFromCode(IntervalStatsRecord* stats) {
  // Everything from Code to the end of the record becomes zero, while members declared ahead of
  // Code keep what the caller put there. The sums and first-time tests in ComputeIntervalStats
  // start from these zeros.
  memset(&stats->Code, 0, sizeof *stats - offsetof(IntervalStatsRecord, Code));
}

}  // namespace

BOOL CCutStockTrend::GetPointInfo(int x, int y, TrendPointInfo* out) const {
  if (!out || !m_pStock || !m_pPrice) return FALSE;
  const RECT plot = m_pPrice->GetPlot();
  // y matters only for this test; the minute is found from x alone.
  if (!PtInRect(&plot, POINT{x, y})) return FALSE;
  const int minute = m_pPrice->PointAtX(x);
  // Slots at or past Count hold no point yet, so the mouse over the empty rest of the day gives
  // FALSE and leaves the record untouched.
  if (minute < 0 || minute >= m_series.Count()) return FALSE;
  memset(out, 0, sizeof *out);
  const size_t from = offsetof(CStockInfo, m_code);
  // The copy starts at m_code and is limited by both the target's size and what remains of
  // CStockInfo after that offset; target bytes beyond it stay zero from the memset above.
  memcpy(out->Stock, reinterpret_cast<const BYTE*>(m_pStock) + from, std::min(sizeof out->Stock, sizeof(CStockInfo) - from));
  // Points store prices as integers scaled by the price unit: 12340 with a unit of 1000 becomes
  // 12.34. The lower limit of 1 prevents a division by zero.
  out->Price = (float)m_series.Points()[minute].Value / (float)std::max(1, m_nPriceUnit);
  return TRUE;
}

// Maps the figure to its series by comparing pointers, then asks the figure for the pixel. Once
// out is known to be non-null, every FALSE return leaves {-1, -1} in it.
BOOL CCutStockTrend::ValueToPoint(int index, POINT* out, const CTrendFigure* figure) const {
  if (!out) return FALSE;
  *out = POINT{-1, -1};
  if (index < 0 || index >= m_series.Capacity() || !figure) return FALSE;
  const int* values = nullptr;
  if (figure == m_pVolume)
    values = m_series.Volumes();
  else if (figure == m_pRatio)
    values = const_cast<CTrendSeries&>(m_series).VolumeRatios();
  else if (figure == m_pForce)
    values = const_cast<CTrendSeries&>(m_series).BuyForces();
  else if (figure == m_pInterest)
    values = const_cast<CTrendSeries&>(m_series).OpenInterests();
  else if (figure != m_pPrice)
    return FALSE;
  int value;
  if (figure == m_pPrice) {
    if (!m_series.Points()) return FALSE;
    value = m_series.Points()[index].Value;
  } else {
    // A figure whose series has no array is still placed, with -1 as its value.
    value = values ? values[index] : -1;
  }
  const int x = figure->PointX(index);
  if (x < 0) return FALSE;
  *out = POINT{x, figure->ValueY(value)};
  return TRUE;
}

// Gives the time in seconds as an int, or 0 when the index is out of range or the minute has no
// clock time; callers test for that 0.
int CCutStockTrend::PointTime(int index) const {
  if (!m_pStock || index < 0 || index >= std::max(m_series.Capacity(), m_series.Count())) return 0;
  const BOOL severalDays = TestStyle(TrendStyleMultiDay) && !TestStyle(TrendStyleTick);
  DayMinute at = SplitIndex(index, m_nPointsPerDay, severalDays);
  // Tick points are not one per minute, so the index says nothing about the time and the minute is
  // read from the point itself.
  if (TestStyle(TrendStyleTick)) at.minute = index < m_series.Count() ? (int)m_series.Points()[index].InfoGroup : 0;
  CTime t;
  if (!TradingMinuteToTime(t, m_pStock->m_code.wMarketType, at.minute, FALSE)) return 0;
  // The minute's clock time on the day the point belongs to.
  int date = m_currentDay.head.Date;
  // m_days holds the earlier days only; a day index equal to its size is the current day and keeps
  // the date set above.
  if (severalDays && at.day < (int)m_days.size()) date = m_days[(size_t)at.day].head.Date;
  if (date > 19900101) {
    // The date is a decimal yyyymmdd: 20240315 splits into 2024, 3 and 15. Without a usable date
    // the time keeps the day that TradingMinuteToTime gave it.
    const CTime day(date / 10000, date / 100 % 100, date % 100, t.GetHour(), t.GetMinute(), 0);
    return (int)day.GetTime();
  }
  return (int)t.GetTime();
}

// The record is both request and answer: its dates and times choose the range, the rest is filled
// in. Nothing is written before the range is known to hold a point, so FALSE leaves the request as
// it was.
BOOL CCutStockTrend::ComputeIntervalStats(IntervalStatsRecord* stats) const {
  if (!stats || !m_pPrice || !m_pStock || !m_series.Points()) return FALSE;
  // Exclusive end of the usable points: the filled ones, cut at the right edge of the shown part.
  const int limit = std::min(m_series.Count(), m_pPrice->GetFirstShown() + m_pPrice->GetShownPoints());
  const BOOL severalDays = TestStyle(TrendStyleMultiDay) && !TestStyle(TrendStyleTick);
  int from, to, n;
  if (stats->Date1 == -1 && stats->Date2 == -1) {
    // The marked part: the points the price figure shows.
    const int length = m_pPrice->GetShownPoints();
    to = m_pPrice->GetFirstShown() + length;
    from = to - length;
    if (from >= limit) return FALSE;
    from = std::max(0, from);
    to = std::min(to, limit - 1);
    // With 240 points shown from 0 and 100 filled, limit is 100, to becomes 99 and n is 100.
    n = std::min(length, std::min(m_series.Capacity(), to + 1 - from));
  } else {
    const WORD market = m_pStock->m_code.wMarketType;
    from = TimeToTradingMinute(market, stats->Time1);
    to = TimeToTradingMinute(market, stats->Time2);
    if (severalDays) {
      // The day of each date among the days shown (the current day last); another date is the last day.
      auto dayOf = [&](int date) {
        for (size_t d = 0; d < m_days.size(); ++d)
          if (m_days[d].head.Date == date) return (int)d;
        return (int)m_days.size();
      };
      // Minutes of the day become page indexes: minute 30 of the second day shown, at 240 points a
      // day, is 270.
      from += dayOf(stats->Date1) * m_nPointsPerDay;
      to += dayOf(stats->Date2) * m_nPointsPerDay;
    }
    // Ends outside the filled points move to the nearest one. The inner max keeps the clamp bounds
    // in order when limit is 0, a case rejected below together with reversed ranges.
    from = std::clamp(from, 0, std::max(0, limit - 1));
    to = std::clamp(to, 0, std::max(0, limit - 1));
    n = to - from + 1;
  }
  if (n <= 0 || limit <= 0) return FALSE;
  ClearFromCode(stats);
  stats->Code = m_pStock->m_code;
  const MinutePoint* points = m_series.Points();
  FillPrices(stats, points, from, n, m_stock.prevClose);
  if (stats->PriceBefore == 0) stats->PriceBefore = m_stock.prevClose;
  const int last = from + n - 1;
  stats->StartTime = PointTime(from);
  stats->EndTime = PointTime(last);
  auto hhmm = [](int seconds) {
    const CTime t((time_t)seconds);
    return t.GetHour() * 100 + t.GetMinute();
  };
  auto yyyymmdd = [](int seconds) {
    const CTime t((time_t)seconds);
    return t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay();
  };
  if (severalDays && stats->StartTime && stats->Date1 < 19900101) stats->Date1 = yyyymmdd(stats->StartTime);
  if (severalDays && stats->EndTime && stats->Date2 < 19900101) stats->Date2 = yyyymmdd(stats->EndTime);
  // Only times passed as negative are replaced, in the form hour * 100 + minute: 09:31 gives 931.
  if (stats->Time1 < 0 && stats->StartTime) stats->Time1 = hhmm(stats->StartTime);
  if (stats->Time2 < 0 && stats->EndTime) stats->Time2 = hhmm(stats->EndTime);
  const int* volumes = m_series.Volumes();
  const int* averages = m_series.Averages();
  for (int i = from; i <= last; ++i) {
    // A time of 0 means not found yet, so the first point at the extreme wins: a high reached at
    // 10:02 and again at 10:30 reports 10:02.
    if (points[i].Value == stats->High && !stats->HighTime) stats->HighTime = PointTime(i);
    if (points[i].Value == stats->Low && !stats->LowTime) stats->LowTime = PointTime(i);
    const double volume = volumes ? (double)volumes[i] : 0.0;
    stats->Volume += volume;
    stats->Amount += volume * points[i].Value * 0.0001;
    if (averages) stats->AverageSum += averages[i];
  }
  // Markets that hide the average line report no amount, so the sum just built is dropped.
  if (HidesAverageLine(m_stock.market)) stats->Amount = 0;
  return TRUE;
}

// The figure's own version fills prices and the code only, without times, volumes or averages, and
// works on the points it was last given.
BOOL CDrawTStockTrend::GetIntervalStats(IntervalStatsRecord* stats) const {
  if (!stats || !m_pPoints || m_nCount <= 0) return FALSE;
  const int end = std::min(m_nCapacity, m_nFirst + m_nShown);
  int from, count;
  if (stats->Date1 == -1 && stats->Date2 == -1) {
    const int to = std::min(m_nFirst + m_nShown, end - 1);
    from = std::max(0, m_nFirst);
    if (from >= end) return FALSE;
    count = std::min(m_nShown, to - from + 1);
  } else {
    // The dates are only checked for their order here; the range itself comes from the two times.
    if (stats->Date2 < stats->Date1) return FALSE;
    const WORD market = m_pPage && m_pPage->GetStock() ? m_pPage->GetStock()->m_code.wMarketType : 0;
    const int toTime = TimeToTradingMinute(market, stats->Time2);
    from = TimeToTradingMinute(market, stats->Time1);
    // An end time that maps to no trading minute means up to the end of the shown part; an
    // unmapped start means point 0.
    const int to = toTime >= 0 ? toTime : end;
    if (from < 0) from = 0;
    count = std::min(to - from + 1, end - from);
    if (from >= end || count < 1) return FALSE;
  }
  // Only the points the figure holds are read.
  count = std::min(count, m_nCount - from);
  // A start past the filled points makes the count zero or negative here.
  if (count < 1) return FALSE;
  ClearFromCode(stats);
  if (m_pPage && m_pPage->GetStock()) stats->Code = m_pPage->GetStock()->m_code;
  const int before = m_pPage && m_pPage->GetStock() ? m_pPage->GetStock()->m_nPrevClose : m_pPoints[0].Value;
  FillPrices(stats, m_pPoints, from, count, before);
  return TRUE;
}
