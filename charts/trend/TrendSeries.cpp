/*
 * Turns answers and pushed records into parallel arrays that share one index, one capacity and one
 * point count, so slot i of each array speaks of the same minute or tick. The Take methods load an
 * answer as far as the capacity reaches; the Apply methods then change the last point or append
 * after it. As a point is counted, its volume and price move a running volume and amount. Average
 * and RatioAt read those sums as they stand when called, so they must come after the counting.
 */
#include "charts/trend/TrendSeries.h"

#include "market/MarketTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The open is the quote's first four bytes; 0 stands for no open, and callers then fall back to a
// previous close.
int QuoteOpen(const BYTE* quote) { return quote ? ReadInt32(quote) : 0; }

// A difference of two server volumes, which may lie beyond an int either way.
int VolumeInt(double d) { return ClampToInt(d); }

// A minute's volume grown by a pushed delta, kept within an int.
void AddVolume(int& volume, double delta) { volume = ClampToInt((double)volume + delta); }

// Volume of a point from its cumulative (or, for some markets, per-minute) value.
int MinuteVolume(DWORD v, WORD market, double& cum, BOOL anyMarketGrows) {
  // A zero says nothing new, so it leaves before cum is touched and the next value is still
  // measured from the last real total.
  if (v == 0) return 0;
  const int top = MarketTopNibble(market);
  // Here the value is the minute's own volume and cum stays as it was, so answers of these markets
  // build no running volume and their averages use the fallback.
  if (top == 8) return (int)std::min<DWORD>(v, INT32_MAX);
  if (top == 2) {
    if ((market & 0xFFF0) == 0x2300) {
      // In this market the total may fall, and cum follows it down: 500 and then 450 give 500 and
      // -50.
      const double d = v - cum;
      cum = v;
      return VolumeInt(d);
    }
    // The other markets of this nibble send each minute's own volume, so cum is summed up here
    // instead of being replaced.
    cum += v;
    return (int)std::min<DWORD>(v, INT32_MAX);
  }
  // For the remaining markets the value is a running total that counts only when it rises: 100,
  // 250, 240, 300 give 100, 150, 0, 50.
  if ((anyMarketGrows && top == 1) || v > cum) {
    const double d = v - cum;
    if (d < 0) return 0;
    cum = v;
    return VolumeInt(d);
  }
  return 0;
}

}  // namespace

int ClampToInt(double value) {
  // NaN is the one value that differs from itself. It must be caught before the cast, since
  // casting NaN or an out-of-range double to int is undefined.
  if (!(value == value)) return 0;
  return (int)std::clamp(value, (double)INT32_MIN, (double)INT32_MAX);
}

// A close of 2500 with a lead of -1 gives 2500 x 9999 / 10000 = 2499.75, hence 2499.
int LeadingValue(int prevClose, double lead) {
  // The product is a whole number below 2^53 for whole leads, so the one division rounds it
  // correctly and no quotient lands on the wrong side of an integer.
  return ClampToInt(std::trunc((double)prevClose * (10000.0 + lead) / 10000.0));
}

void CTrendSeries::SetCapacity(int n) {
  // An unchanged size keeps points and count, which lets the buy/sell and open-interest answers
  // join minutes already taken. Callers that need empty arrays must call Clear as well.
  if (n == m_nCapacity) return;
  // The running sums are not reset here; each Take method that counts volume zeroes them itself.
  m_nCount = 0;
  if (n > 0) m_nCapacity = n;
  const size_t size = n > 0 ? (size_t)n : 0;
  m_points.assign(size, MinutePoint{});
  for (auto* v : {&m_volumes, &m_averages, &m_ratios, &m_buy, &m_sell, &m_interest}) v->assign(size, 0);
  if (n <= 0) m_nCapacity = 0;
}

BOOL CTrendSeries::InsertGap(int n, int margin) {
  // Grows once the free slots are down to margin: with capacity 100 and margin 3, a count of 96
  // returns FALSE and 97 grows.
  if (n <= 0 || m_nCount + margin < m_nCapacity) return FALSE;
  m_nCapacity += n;
  // Resizing may move the storage, so pointers got earlier from Points, Volumes and the like must
  // be fetched again.
  m_points.resize((size_t)m_nCapacity, MinutePoint{});
  for (auto* v : {&m_volumes, &m_averages, &m_ratios, &m_buy, &m_sell, &m_interest}) v->resize((size_t)m_nCapacity, 0);
  return TRUE;
}

void CTrendSeries::InsertGapAt(int n, int position) {
  if (n <= 0) return;
  // Clamped against the old capacity, before it grows, because the insert iterators below must lie
  // within the arrays as they still are.
  position = std::clamp(position, 0, m_nCapacity);
  m_nCapacity += n;
  m_points.insert(m_points.begin() + position, (size_t)n, MinutePoint{});
  for (auto* v : {&m_volumes, &m_averages, &m_ratios, &m_buy, &m_sell, &m_interest})
    v->insert(v->begin() + position, (size_t)n, 0);
  // With 241 points, 241 slots opened at 0 make the count 482. When the points end exactly at
  // position none of them moves, and the count stays.
  if (m_nCount > position) m_nCount += n;
}

void CTrendSeries::DropFront(int n) {
  n = std::clamp(n, 0, m_nCapacity);
  if (n == 0) return;
  m_nCapacity -= n;
  // Dropping more slots than there are points leaves a count of 0. The running sums are not
  // reduced.
  m_nCount = std::max(0, m_nCount - n);
  m_points.erase(m_points.begin(), m_points.begin() + n);
  for (auto* v : {&m_volumes, &m_averages, &m_ratios, &m_buy, &m_sell, &m_interest}) v->erase(v->begin(), v->begin() + n);
}

void CTrendSeries::WriteDayAt(const TrendDayView& day, int at, int slots, int fallback, WORD market) {
  // A range that does not fit is refused whole, with nothing written. The point count is not
  // raised here either; ExtendCount does that.
  if (at < 0 || slots <= 0 || at + slots > m_nCapacity) return;
  const int n = std::min(std::max(0, day.count), slots);
  // Local sums start from 0 for each day, so the day's first total is not measured against another
  // day's and the average covers this day alone.
  double cumVolume = 0, cumAmount = 0;
  for (int j = 0; j < slots; ++j) {
    MinutePoint& point = m_points[(size_t)(at + j)];
    point = MinutePoint{};
    // The volume ratio is the current day's alone: a past day draws none.
    m_ratios[(size_t)(at + j)] = TREND_INVALID;
    m_buy[(size_t)(at + j)] = m_sell[(size_t)(at + j)] = 0;
    if (j >= n) {
      // Minutes the day did not send draw nothing (a price of 0 would plunge the line).
      point.Value = TREND_INVALID;
      m_averages[(size_t)(at + j)] = TREND_INVALID;
      m_volumes[(size_t)(at + j)] = 0;
      continue;
    }
    const DayPoint pt = day.points[j];
    const int volume = MinuteVolume(pt.Volume, market, cumVolume, FALSE);
    m_volumes[(size_t)(at + j)] = volume;
    // Whichever branch runs, a minute without a price repeats the minute before it, and the day's
    // first minute takes the fallback.
    if (volume > 0 || pt.Price >= 1)
      point.Value = pt.Price > 0 ? pt.Price : (j == 0 ? fallback : (int)m_points[(size_t)(at + j - 1)].Value);
    else
      point.Value = j == 0 ? fallback : (int)m_points[(size_t)(at + j - 1)].Value;
    cumAmount += (double)volume * point.Value;
    m_averages[(size_t)(at + j)] = cumVolume > 0 ? ClampToInt(cumAmount / cumVolume + 0.5) : fallback;
  }
}

// Empties the values but keeps capacity and storage, so array pointers held elsewhere stay valid.
void CTrendSeries::Clear() {
  m_nCount = 0;
  m_dCumVolume = m_dCumAmount = 0;
  std::fill(m_points.begin(), m_points.end(), MinutePoint{});
  for (auto* v : {&m_volumes, &m_averages, &m_ratios, &m_buy, &m_sell, &m_interest}) std::fill(v->begin(), v->end(), 0);
}

int CTrendSeries::RatioAt(int i, const TrendStockContext& stock) const {
  // The figure for point i uses the running volume at this moment, so it must be asked for after
  // point i's volume is counted and before the next point's.
  if (stock.avgVolume == 0 || i < 0) return 0;
  // The points count shares; the points of a whole day as the quote board and the right panel
  // count them, so the three show one figure.
  const int dayPoints = GetDayMinuteCount(stock.market);
  return VolumeRatioHundredths(m_dCumVolume, std::max(1, stock.handSize), dayPoints > 0 ? dayPoints : m_nCapacity, i,
                               stock.avgVolume);
}

int CTrendSeries::Average(int fallback) const {
  if (m_dCumVolume <= 0) return fallback;
  // Adding a half before the cast rounds a positive average to the nearest unit: 100 at 1000 and
  // 200 at 1010 give 302000 / 300 = 1006.67, hence 1007.
  return ClampToInt(m_dCumAmount / m_dCumVolume + 0.5);
}

int CTrendSeries::TakeTrendPoints(const TrendAnswerView& answer, TrendStockContext& stock, int pointsPerDay) {
  // Clear is not called, so buy/sell forces and open interest taken earlier survive when the
  // capacity is unchanged.
  SetCapacity(pointsPerDay);
  if (m_nCapacity <= 0) return 0;
  const WORD market = stock.market;
  const int top = MarketTopNibble(market);
  // These markets take their previous close from the quote. It has to be set before the loop,
  // which falls back on it.
  if ((top == 4 || market == 0x5900) && answer.quote) stock.prevClose = ReadInt32(answer.quote + 40);
  const int open = QuoteOpen(answer.quote);
  m_nCount = std::min(answer.count, m_nCapacity);
  m_dCumVolume = m_dCumAmount = 0;
  // Set at the end of a minute, so for top nibble 1 the first minute with volume still shows the
  // open as well.
  BOOL averaged = FALSE;
  for (int i = 0; i < m_nCount; ++i) {
    const StockTrendPoint pt = answer.points[i];
    MinutePoint& point = m_points[(size_t)i];
    point.Flags = 0;
    const int volume = MinuteVolume(pt.Volume, market, m_dCumVolume, TRUE);
    m_volumes[(size_t)i] = volume;
    int price = pt.Price;
    // A minute without a price copies the one before it (a price of 0 would plunge the line).
    if (price > 0) {
      // Without a known previous close the first price stands in for it, and the caller's context
      // keeps it.
      if (stock.prevClose <= 0) stock.prevClose = price;
      // Before the first trade the minutes show the opening price.
      if (top == 1 && !averaged && price > 0 && open > 0) price = open;
      point.Value = price;
    } else if (i == 0) {
      point.Value = open > 0 ? open : stock.prevClose;
    } else {
      // Copies the whole point, flags and group included, not just its price.
      point = m_points[(size_t)i - 1];
    }
    m_dCumAmount += (double)volume * point.Value;
    if (m_dCumVolume > 0 && top != 8) {
      m_averages[(size_t)i] = Average(0);
      averaged = TRUE;
    } else {
      int fallback = open > 0 ? open : stock.prevClose;
      // Before any volume, a market of top nibble 1 lets the average follow the shown price rather
      // than lie flat at the open.
      if (top == 1 && pt.Price > 0) fallback = point.Value;
      m_averages[(size_t)i] = fallback;
    }
    m_ratios[(size_t)i] = RatioAt(i, stock);
  }
  return m_nCount;
}

int CTrendSeries::TakeBuySell(const TrendValuesView& pairs, int pointsPerDay) {
  SetCapacity(pointsPerDay);
  const int n = std::min(pairs.count, m_nCapacity);
  for (int j = 0; j < n; ++j) {
    // Each item is eight bytes, the buy force first and the sell force after it.
    m_buy[(size_t)j] = ReadInt32(pairs.items + 8 * j);
    m_sell[(size_t)j] = ReadInt32(pairs.items + 8 * j + 4);
  }
  // The count only rises here, so a short answer does not cut off minutes that already have
  // prices.
  m_nCount = std::max(m_nCount, n);
  return n;
}

int CTrendSeries::TakeOpenInterest(const TrendValuesView& values, BOOL fillLeadingZeros, int pointsPerDay) {
  SetCapacity(pointsPerDay);
  const int n = std::min(values.count, m_nCapacity);
  int firstNonZero = -1;
  for (int j = 0; j < n; ++j) {
    int v = ReadInt32(values.items + 4 * j);
    if (v != 0 && firstNonZero < 0) firstNonZero = j;
    // A zero means no new figure and repeats the one before: 0, 0, 500, 0, 520 becomes 0, 0, 500,
    // 500, 520.
    if (v == 0 && j > 0) v = m_interest[(size_t)j - 1];
    m_interest[(size_t)j] = v;
  }
  // The leading zeros have nothing before them to repeat, so they take the first real figure, 500
  // in that example. An answer of zeros alone stays as it is.
  if (fillLeadingZeros && firstNonZero > 0)
    for (int j = 0; j < firstNonZero; ++j) m_interest[(size_t)j] = m_interest[(size_t)firstNonZero];
  m_nCount = std::max(m_nCount, n);
  return n;
}

int CTrendSeries::TakeDay(const TrendDayView& day, TrendStockContext& stock) {
  // Unlike the other Take methods this one does not set the capacity; SetCapacity must have run
  // before.
  if (m_nCapacity <= 0) return 0;
  const WORD market = stock.market;
  const int top = MarketTopNibble(market);
  const int open = QuoteOpen(day.header.Quote);
  const int fallback = open > 0 ? open : day.header.PrevClose;
  Clear();
  m_nCount = std::min(day.count, m_nCapacity);
  for (int i = 0; i < m_nCount; ++i) {
    const DayPoint pt = day.points[i];
    MinutePoint& point = m_points[(size_t)i];
    const int volume = MinuteVolume(pt.Volume, market, m_dCumVolume, FALSE);
    m_volumes[(size_t)i] = volume;
    if (pt.Price > 0)
      point.Value = pt.Price;
    else
      point.Value = i == 0 ? fallback : (int)m_points[(size_t)i - 1].Value;
    m_dCumAmount += (double)volume * point.Value;
    // For a leading index the average array carries the leading value of each minute instead of a
    // volume-weighted price.
    if (stock.leadingIndex)
      m_averages[(size_t)i] = LeadingValue(day.header.PrevClose, pt.Ratio);
    else
      m_averages[(size_t)i] = top == 8 ? fallback : Average(fallback);
    m_ratios[(size_t)i] = RatioAt(i, stock);
  }
  return m_nCount;
}

int CTrendSeries::TakeTicks(const TickAnswerView& ticks, TrendStockContext& stock) {
  if (ticks.count <= 0) return 0;
  // The capacity is exactly the number of ticks, which leaves no free slot; ApplyRealtimeTick
  // makes room when it appends.
  SetCapacity(ticks.count);
  Clear();
  const int open = QuoteOpen(ticks.quote);
  const int fallback = open > 0 ? open : stock.prevClose;
  DWORD last = 0;
  m_nCount = ticks.count;
  for (int i = 0; i < m_nCount; ++i) {
    TickItem tick;
    memcpy(&tick, ticks.ticks + i, sizeof tick);
    MinutePoint& point = m_points[(size_t)i];
    // Totals that fall back count as no volume, and last keeps the highest seen: 100, 90, 130 give
    // 100, 0, 30.
    const int volume = tick.dwVolume > last ? ClampToInt((double)tick.dwVolume - last) : 0;
    if (tick.dwVolume > last) last = tick.dwVolume;
    m_dCumVolume = last;
    m_volumes[(size_t)i] = volume;
    if (tick.nPrice > 0)
      point.Value = tick.nPrice;
    else
      point.Value = i == 0 ? fallback : (int)m_points[(size_t)i - 1].Value;
    // Slots are ticks here, not minutes, so the minute has to be kept in the point itself.
    point.InfoGroup = (DWORD)tick.nMinute;
    m_dCumAmount += (double)volume * point.Value;
    m_averages[(size_t)i] = Average(fallback);
    m_ratios[(size_t)i] = RatioAt(i, stock);
  }
  return m_nCount;
}

int CTrendSeries::TakeIndexPoints(const IndexTrendView& answer, const TrendStockContext& stock, int pointsPerDay) {
  SetCapacity(pointsPerDay);
  Clear();
  m_nCount = std::min(answer.count, m_nCapacity);
  for (int i = 0; i < m_nCount; ++i) {
    // Steps by the item size the answer states and reads just the value and the volume at each
    // item's start.
    const BYTE* item = answer.items + (size_t)answer.itemSize * i;
    const int value = ReadInt32(item);
    DWORD v;
    memcpy(&v, item + 4, 4);
    int volume = 0;
    if (v != 0) {
      volume = v > m_dCumVolume ? (int)std::min<double>(v - m_dCumVolume, INT32_MAX) : 0;
      m_dCumVolume = std::max<double>(m_dCumVolume, v);
    }
    m_volumes[(size_t)i] = volume;
    MinutePoint& point = m_points[(size_t)i];
    if (volume > 0 || value > 0)
      point.Value = value > 0 ? value : (i > 0 ? (int)m_points[(size_t)i - 1].Value : stock.prevClose);
    else if (i == 0)
      point.Value = answer.open > 0 ? answer.open : stock.prevClose;
    else
      point = m_points[(size_t)i - 1];
    // An index has no volume-weighted average here, so this array repeats the value; the ratios
    // stay 0 from Clear.
    m_averages[(size_t)i] = point.Value;
  }
  return m_nCount;
}

void CTrendSeries::FillGap(int m, const TrendStockContext& stock) {
  // Starts at 1 at the earliest because each slot copies the one before. Callers check m against
  // the capacity, call this before adding new volume so the gap's ratios use the old total, and
  // raise the count themselves.
  for (int j = std::max(1, m_nCount); j < m; ++j) {
    m_points[(size_t)j] = m_points[(size_t)j - 1];
    m_volumes[(size_t)j] = 0;
    m_averages[(size_t)j] = m_averages[(size_t)j - 1];
    m_ratios[(size_t)j] = RatioAt(j, stock);
    m_buy[(size_t)j] = m_buy[(size_t)j - 1];
    m_sell[(size_t)j] = m_sell[(size_t)j - 1];
    m_interest[(size_t)j] = m_interest[(size_t)j - 1];
  }
}

int CTrendSeries::ApplyPushedTick(const TickItem& tick, const TrendStockContext& stock) {
  const int m = tick.nMinute;
  if (m < 0 || m >= m_nCapacity || m_nCount < 1) return -1;
  const double before = m_dCumVolume;
  double delta;
  if (MarketTopNibble(stock.market) == 5) {
    // For this market the tick carries a running total, so only its growth counts; for the others
    // it is the tick's own volume.
    delta = tick.dwVolume > before ? tick.dwVolume - before : 0;
  } else {
    delta = tick.dwVolume;
  }
  const int first = m < m_nCount ? m_nCount - 1 : m_nCount - 1;
  // A tick of the last minute or an earlier one goes into the last point.
  if (m < m_nCount) {
    // Leaves before the sums change, so a tick refused for its price adds no volume.
    if (tick.nPrice <= 0) return -1;
    const int at = m_nCount - 1;
    m_points[(size_t)at].Value = tick.nPrice;
    AddVolume(m_volumes[(size_t)at], delta);
    m_dCumVolume = before + delta;
    m_dCumAmount += delta * tick.nPrice;
    m_averages[(size_t)at] = m_dCumVolume > 0 ? Average(0) : (at > 0 ? m_averages[(size_t)at - 1] : stock.prevClose);
    m_ratios[(size_t)at] = RatioAt(at, stock);
    return at;
  }
  // With 100 points and a tick of minute 102, slots 100 and 101 are filled, 102 is written, the
  // count becomes 103 and 99 is returned, the old last point where the line to the new ones
  // begins.
  FillGap(m, stock);
  MinutePoint& point = m_points[(size_t)m];
  point = m_points[(size_t)m - 1];
  if (tick.nPrice > 0) point.Value = tick.nPrice;
  m_volumes[(size_t)m] = ClampToInt(delta);
  m_dCumVolume = before + delta;
  m_dCumAmount += delta * point.Value;
  m_averages[(size_t)m] = Average(stock.prevClose);
  m_ratios[(size_t)m] = RatioAt(m, stock);
  m_nCount = m + 1;
  return std::max(0, first);
}

int CTrendSeries::ApplyRealtime(const RealtimeRecord& r, const TrendStockContext& stock, int minuteOffset) {
  const int m = r.minute + minuteOffset;
  if (m < 0 || m >= m_nCapacity || m_nCount < 1) return -1;
  const WORD market = stock.market;
  const int top = MarketTopNibble(market);
  // A record older than what was counted does not take volume back.
  const double delta = r.volume > m_dCumVolume ? r.volume - m_dCumVolume : 0;
  // Reads the running sums when it is called, so the call must follow their update in both
  // branches below.
  auto average = [&](int at) {
    if (stock.leadingIndex) return LeadingValue(stock.prevClose, r.leadRatio);
    if (top == 8 || m_dCumVolume <= 0) return stock.prevClose;
    (void)at;
    return Average(stock.prevClose);
  };
  int at;
  const int first = m_nCount - 1;
  if (m < m_nCount) {
    at = m_nCount - 1;
    if (r.price <= 0) return -1;
    m_points[(size_t)at].Value = r.price;
    m_dCumAmount += r.price * delta;
    m_dCumVolume += delta;
    // Markets of top nibble 8 keep the point's volume as it is, though the running sums still
    // move.
    if (top != 8) AddVolume(m_volumes[(size_t)at], delta);
  } else {
    FillGap(m, stock);
    at = m;
    m_points[(size_t)m] = m_points[(size_t)m - 1];
    // The copy brings along the previous minute's flags and group, which do not belong to the new
    // minute.
    m_points[(size_t)m].Flags = 0;
    m_points[(size_t)m].InfoGroup = 0;
    if (r.price > 0) m_points[(size_t)m].Value = r.price;
    m_volumes[(size_t)m] = top == 8 ? 1 : ClampToInt(delta);
    m_dCumAmount += (double)m_points[(size_t)m].Value * delta;
    m_dCumVolume += delta;
    m_nCount = m + 1;
  }
  m_averages[(size_t)at] = average(at);
  if (top != 4) {
    // Clamped as long long first, since a force may exceed an int.
    m_buy[(size_t)at] = (int)std::clamp<long long>(r.bidVolume, INT32_MIN, INT32_MAX);
    m_sell[(size_t)at] = (int)std::clamp<long long>(r.askVolume, INT32_MIN, INT32_MAX);
  }
  m_ratios[(size_t)at] = RatioAt(at, stock);
  if (top == 4 || market == 0x5900)
    m_interest[(size_t)at] = r.openInterest != 0 || at == 0 ? r.openInterest : m_interest[(size_t)at - 1];
  return std::max(0, first);
}

int CTrendSeries::ApplyRealtimeTick(const RealtimeRecord& r, const TrendStockContext& stock) {
  // A record without volume growth adds no tick, except that the first point is accepted whatever
  // its volume.
  if (r.volume <= m_dCumVolume && m_nCount > 0) return -1;
  // Must run before the reference to the new point is taken, because growing may move the array.
  InsertGap(100, 3);
  if (m_nCount >= m_nCapacity) return -1;
  const int at = m_nCount;
  const int top = MarketTopNibble(stock.market);
  const double growth = r.volume - m_dCumVolume;
  MinutePoint& point = m_points[(size_t)at];
  point = MinutePoint{};
  point.InfoGroup = (DWORD)r.minute;
  m_volumes[(size_t)at] = top == 8 ? 0 : ClampToInt(growth);
  point.Value = r.price > 0 || at == 0 ? r.price : (int)m_points[(size_t)at - 1].Value;
  // The growth can be negative for a first point, so the amount is held at 0 or above.
  m_dCumAmount = std::max(0.0, m_dCumAmount + growth * point.Value);
  m_dCumVolume = r.volume;
  m_averages[(size_t)at] = Average(stock.prevClose);
  m_nCount = at + 1;
  m_ratios[(size_t)at] = RatioAt(at, stock);
  const int interest = ClampToInt(r.openInterestF);
  m_interest[(size_t)at] = interest != 0 || at == 0 ? interest : m_interest[(size_t)at - 1];
  return at;
}
