/*
 * Turns raw ticks and K-line bars into the sums, extremes and texts of the interval statistics.
 * Nothing is kept between calls: the dialog passes an array and a range, gets a result struct back
 * and hands it on to the functions that make texts or percentages. Tick ranges are HHMM times
 * compared as minutes after midnight, while bar ranges are packed bar times compared unsigned.
 * Empty input gives a struct of defaults, which the later steps answer with blank texts or a pie
 * that is all rest.
 */
#include "tools/AreaStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "localdata/Records.h"

// Index 121 still falls on the morning side: 121 gives 691 (11:31) and 122 gives 781 (13:01).
int MinuteIndexToClock(int minute) { return minute <= 121 ? minute + 570 : minute + 659; }

double FormatBigValue(CString& out, int value, int multiplier, int kind) {
  const int m = std::max(1, multiplier);
  float x = (float)value;
  double unit = 1;
  if (kind == 1) {
    // The limits are divided by the multiplier instead of multiplying the value: with 1000 this
    // limit is 100000, not 100000000.
    if (x >= (float)(100000000 / m)) {
      x /= (float)(100000000 / m), unit = 1e11;
      out.Format("%.2f千亿", x);
    } else if (x >= (float)(100000 / m)) {
      x /= (float)(100000 / m), unit = 1e8;
      out.Format("%.2f亿", x);
    } else {
      if (m > 1) x *= (float)m;
      if (x >= 10) {
        x *= 0.1f, unit = 1e4;
        out.Format("%.2f万", x);
      } else {
        x *= 1000;
        out.Format("%.2f", x);
      }
    }
  } else if (x >= (float)(100000000 / m)) {
    x /= (float)(100000000 / m), unit = 1e8;
    out.Format("%.2f亿", x);
  } else if (x >= (float)(10000 / m)) {
    x /= (float)(10000 / m), unit = 1e4;
    out.Format("%.2f万", x);
  } else if (m > 1 && x * (float)m >= 10000) {
    x = x * (float)m * 0.0001f, unit = 1e4;
    out.Format("%.2f万", x);
  } else {
    if (m > 1) x *= (float)m;
    out.Format("%.f", x);
  }
  // Cuts to the two decimals of the larger units, so the result is not the exact input: 12345 of
  // kind 0 has x = 1.2345, trunc(123.95) = 123, and 123 * 10000 * 0.01 = 12300.
  return std::trunc(((double)x + 0.005) * 100 + 1e-15) * unit * 0.01;
}

int RangeMinuteCount(int start, int end, int minutesPerDay) {
  if (start <= 0 || end <= 0) return minutesPerDay + 1;
  const int s = (start / 100) * 60 + start % 100, e = (end / 100) * 60 + end % 100;
  constexpr int kMorningEnd = 690;  // 11:30
  if ((s <= kMorningEnd) == (e <= kMorningEnd)) return e - s + 1;
  // Across the break, 930 to 1500 gives 900 - 570 - 89 = 241, and 1130 to 1301 gives 2, one minute
  // on each side. An afternoon start with a morning end gives 0.
  return s <= kMorningEnd ? e - s - 89 : 0;
}

TickStatistics ComputeTickStatistics(const TickItem* ticks, int count, int start, int end, int lotSize,
                                     BOOL ownVolumes, BOOL dealCounts, int threshold, BOOL collect) {
  TickStatistics s;
  if (!ticks || count <= 0) return s;
  const int lot = lotSize > 0 ? lotSize : 100;
  const BOOL ranged = start > 0 && end > 0;
  const int from = (start / 100) * 60 + start % 100, to = (end / 100) * 60 + end % 100;
  for (int i = 0; i < count; ++i) {
    const TickItem& t = ticks[i];
    const int clock = MinuteIndexToClock(t.nMinute);
    if (ranged && (clock < from || clock > to)) continue;
    ++s.records;
    if (s.first == 0) s.first = t.nPrice;
    s.last = t.nPrice;
    s.high = std::max(s.high, t.nPrice);
    // Zero means no low yet, so a plain minimum would stay at 0.
    if (s.low == 0 || t.nPrice < s.low) s.low = t.nPrice;
    // Cumulative volumes give each trade the difference to the trade before it in the answer,
    // also for the first trade of a range that starts in the middle of the day.
    const TickItem* before = i > 0 ? &ticks[i - 1] : nullptr;
    const long long shares = ownVolumes || !before ? (long long)t.dwVolume : (long long)t.dwVolume - before->dwVolume;
    // A cumulative volume below the one before it counts as no lots, and a part of a lot is
    // dropped.
    const int lots = (int)std::max(0LL, shares / lot);
    const long long dealsSoFar = dealCounts ? (long long)t.nExtra - (before ? before->nExtra : 0) : 1;
    // At least one deal and no more deals than lots, which also keeps the divisor below above
    // zero. A record of 1200 lots in 3 deals has 400 per deal and is small at a threshold of 500.
    const int deals = (int)std::clamp<long long>(dealsSoFar, 1, std::max(1, lots));
    s.trades += deals;
    s.lotsTimesPrice += (double)lots * t.nPrice;
    s.totalLots += lots;
    // The quotes the trade met are those standing before it; the first trade has only its own.
    const TickItem& quote = before ? *before : t;
    const int bid = quote.nBuyPrice > 0 ? quote.nBuyPrice : t.nBuyPrice;
    const int ask = quote.nSellPrice > 0 ? quote.nSellPrice : t.nSellPrice;
    const BOOL buy = ask > 0 && t.nPrice >= ask;
    const BOOL sell = !buy && bid > 0 && t.nPrice <= bid;
    // The lots are already in totalLots, so a trade between the quotes ends up in the rest of the
    // pie.
    if (!buy && !sell) continue;
    if (lots / deals >= threshold) {
      (buy ? s.largeBuy : s.largeSell) += lots;
      (buy ? s.largeBuyCount : s.largeSellCount) += deals;
      if (collect) s.large.push_back(LargeTradeItem{buy, t.nPrice, lots, clock});
    } else {
      (buy ? s.smallBuy : s.smallSell) += lots;
    }
  }
  return s;
}

void VolumeClassShares(const TickStatistics& s, int shares[5]) {
  if (s.totalLots <= 0) {
    shares[0] = shares[1] = shares[2] = shares[3] = 0;
    shares[4] = 100;
    return;
  }
  const int parts[4] = {s.largeBuy, s.smallBuy, s.largeSell, s.smallSell};
  int sum = 0;
  // Each share is cut to a whole percent and the loss goes to the rest: three equal parts give 33
  // each and leave 1. The product is 64-bit because lots times 100 can pass int32.
  for (int i = 0; i < 4; ++i) sum += shares[i] = (int)((long long)parts[i] * 100 / s.totalLots);
  shares[4] = std::max(0, 100 - sum);
}

namespace {

CString AreaValueText(const CString& format, double value) {
  CString text;
  text.Format(format, value);
  return text;
}

// Adds v to a sum kept as int32: when the sum would pass the range it goes over to thousands.
void AddKeepingRange(int& sum, int& multiplier, long long v) {
  // With a sum of 2000000000 and v of 500000000, the sum becomes 2000000, v becomes 500000 and the
  // result is 2500000 thousands. The multiplier never goes back to 1 within a range.
  if (multiplier == 1 && (long long)sum + v > INT32_MAX) {
    sum /= 1000;
    multiplier = 1000;
  }
  if (multiplier != 1) v /= 1000;
  sum = (int)std::min<long long>((long long)sum + v, INT32_MAX);
}

}  // namespace

BOOL IsWholeSeriesTime(int time) { return time == 0 || time == -1; }

int BarTimeToDate(int time, BOOL dayBased) {
  if (IsWholeSeriesTime(time)) return 0;
  if (dayBased) return time;
  const DWORD stamp = (DWORD)time;
  // 2203051030 gives 22 + 1990 = 2012, month 3 and day 5, so 20120305.
  return (int)((stamp / 100000000u + 1990) * 10000 + stamp / 1000000u % 100 * 100 + stamp / 10000u % 100);
}

KLineRangeStatistics ComputeKLineStatistics(const KLineRecord* bars, int count, int start, int end) {
  KLineRangeStatistics s;
  if (!bars || count <= 0) return s;
  // Minute stamps of the years from 2012 on pass the int32 range: bar times compare unsigned, and
  // only 0 and -1 (the opener's unset value) mean the whole series.
  if (IsWholeSeriesTime(start)) start = bars[0].nTime, end = bars[count - 1].nTime;
  s.start = start, s.end = end;
  int first = 0;
  while (first < count && (DWORD)bars[first].nTime < (DWORD)start) ++first;
  // A start after the last bar falls back to the first bar; likewise stop stays at count when no
  // bar is as early as the end.
  if (first == count) first = 0;
  int stop = count;
  for (int i = count - 1; i >= 0; --i)
    if ((DWORD)bars[i].nTime <= (DWORD)end) {
      stop = i + 1;
      break;
    }
  s.first = first;
  // A range that lies between two neighbouring bars gives stop equal to first, so a count of 0.
  s.count = std::max(0, stop - first);
  if (s.count == 0) return s;
  s.high = INT32_MIN;
  s.low = 999999999;
  for (int i = first; i < stop; ++i) {
    s.high = std::max(s.high, bars[i].nHigh);
    s.low = std::min(s.low, bars[i].nLow);
    AddKeepingRange(s.volumeSum, s.volumeMultiplier, (long long)bars[i].nVolume);
    AddKeepingRange(s.amountSum, s.amountMultiplier, (long long)bars[i].nAmount);
  }
  s.open = bars[first].nOpen;
  s.close = bars[stop - 1].nClose;
  return s;
}

std::vector<CString> BuildKLineStatTexts(const KLineRangeStatistics& s, const KLineStatFormat& f) {
  std::vector<CString> texts((size_t)kAreaKLineValueCount);
  if (s.count <= 0) return texts;
  const float u = (float)std::max(1, f.priceUnit);
  CString format;
  // Two decimals make the format "%.2f" for the prices.
  format.Format("%%.%df", std::max(0, f.decimals));
  const int lot = f.lotSize > 0 ? f.lotSize : 100;
  auto price = [&](int v) { return AreaValueText(format, (double)((float)v / u)); };
  texts[0] = price(s.open);
  texts[1] = price(s.high);
  texts[2] = price(s.low);
  texts[3] = price(s.close);
  FormatBigValue(texts[4], s.volumeSum, s.volumeMultiplier, 0);
  FormatBigValue(texts[5], s.amountSum, s.amountMultiplier, 1);
  if (!f.index) {
    // The amount times 1000 over the volume in shares.
    double average = 0;
    if (s.volumeSum != 0) {
      // An amountSum of 5000 over 4000 lots of 100 gives 5000000 / 400000 = 12.5, already a price,
      // so it is not divided by the price unit.
      average = (double)s.amountSum * s.amountMultiplier * 1000.0 / ((double)s.volumeSum * s.volumeMultiplier * lot);
      const WORD category = (WORD)(f.market & 0xF000), kind = (WORD)(f.market & 0xF);
      if (category == 0x2000) average *= 0.001;
      if (category == 0x1000 && kind == 3) average *= 0.1;
      if (category == 0x1000 && kind == 0xA) average *= 0.0001;
    }
    texts[6] = AreaValueText(format, (double)(float)average);
  }
  const CString pair = format + "(%.2f%%)";
  CString text;
  text.Format(pair, (double)((float)(s.close - s.open) / u), s.open ? (double)((float)(s.close - s.open) * 100.0f / (float)s.open) : 0.0);
  texts[7] = text;
  // The amplitude is a percentage of the low, whereas the change above is one of the open.
  text.Format(pair, (double)((float)(s.high - s.low) / u), s.low ? (double)((float)(s.high - s.low) * 100.0f / (float)s.low) : 0.0);
  texts[8] = text;
  if (!f.index && f.hasFinance) {
    const double k = f.capital;
    // Both cases yield whole thousands: 123456 lots count as 123000.
    const double v = (double)(s.volumeMultiplier == 1 ? s.volumeSum / 1000 : s.volumeSum) * 1000.0;
    const double turnover = k > 10000 ? v / (lot * k * 0.0001) : k != 0 ? v / (lot * k) : 0;
    text.Format("%.2f%%", turnover);
    texts[9] = text;
  }
  return texts;
}
