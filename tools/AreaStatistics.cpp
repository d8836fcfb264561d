#include "tools/AreaStatistics.h"

#include <algorithm>
#include <cmath>

#include "localdata/Records.h"

int MinuteIndexToClock(int minute) { return minute <= 121 ? minute + 570 : minute + 659; }

double FormatBigValue(CString& out, int value, int multiplier, int kind) {
  const int m = std::max(1, multiplier);
  float x = (float)value;
  double unit = 1;
  if (kind == 1) {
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
  return std::trunc(((double)x + 0.005) * 100 + 1e-15) * unit * 0.01;
}

int RangeMinuteCount(int start, int end, int minutesPerDay) {
  if (start <= 0 || end <= 0) return minutesPerDay + 1;
  const int s = (start / 100) * 60 + start % 100, e = (end / 100) * 60 + end % 100;
  constexpr int kMorningEnd = 690;  // 11:30
  if ((s <= kMorningEnd) == (e <= kMorningEnd)) return e - s + 1;
  return s <= kMorningEnd ? e - s - 89 : 0;
}

TickStatistics ComputeTickStatistics(const TickItem* ticks, int count, int start, int end, int lotSize,
                                     BOOL ownVolumes, int threshold, BOOL collect) {
  TickStatistics s;
  if (!ticks || count <= 0) return s;
  const int lot = lotSize > 0 ? lotSize : 100;
  const BOOL ranged = start > 0 && end > 0;
  const int from = (start / 100) * 60 + start % 100, to = (end / 100) * 60 + end % 100;
  for (int i = 0; i < count; ++i) {
    const TickItem& t = ticks[i];
    const int clock = MinuteIndexToClock(t.nMinute);
    if (ranged && (clock < from || clock > to)) continue;
    ++s.trades;
    if (s.first == 0) s.first = t.nPrice;
    s.last = t.nPrice;
    s.high = std::max(s.high, t.nPrice);
    if (s.low == 0 || t.nPrice < s.low) s.low = t.nPrice;
    // Cumulative volumes give each trade the difference to the trade before it in the answer,
    // also for the first trade of a range that starts in the middle of the day.
    const long long shares = ownVolumes || i == 0 ? (long long)t.dwVolume : (long long)t.dwVolume - ticks[i - 1].dwVolume;
    const int lots = (int)(shares / lot);
    s.lotsTimesPrice += (double)lots * t.nPrice;
    s.totalLots += lots;
    const BOOL buy = t.nPrice == t.nBuyPrice;
    if (lots >= threshold) {
      (buy ? s.largeBuy : s.largeSell) += lots;
      ++(buy ? s.largeBuyCount : s.largeSellCount);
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
  for (int i = 0; i < 4; ++i) sum += shares[i] = (int)((long long)parts[i] * 100 / s.totalLots);
  shares[4] = std::max(0, 100 - sum);
}
