#pragma once
// The minute series of an intraday page and how answers and pushes fill them: prices, volumes,
// average price, volume ratio, buy/sell force and open interest. The page owns one; the figures
// point into its arrays.
#include <algorithm>
#include <vector>

#include "charts/trend/TrendPackets.h"

// What the series rules need of the shown stock.
struct TrendStockContext {
  WORD market = 0;     // market type word
  int prevClose = 0;   // the stock record's previous close (updated by the rules where they say so)
  int avgVolume = 0;   // the stock record's average-volume field, in hands
  int handSize = 1;    // shares per hand: the points count shares
  BOOL leadingIndex = FALSE;
};

class CTrendSeries {
 public:
  // Points of the arrays; a different n empties them, a positive one makes them anew zero-filled.
  void SetCapacity(int n);
  // Grows every array by n empty slots (only when fewer than margin slots are free).
  BOOL InsertGap(int n, int margin);
  // Opens n empty slots at `position` in every array (later points move up); the count grows by n
  // when points lay at or after it.
  void InsertGapAt(int n, int position);
  // Drops the first n points of every array (the capacity and count shrink by them).
  void DropFront(int n);
  // One day of a day answer into the n slots from `at` (the multi-day page's joined arrays): its
  // own running volume and average, the day's slots past its points left invalid. The current
  // day's running sums are not touched.
  void WriteDayAt(const TrendDayView& day, int at, int slots, int fallback, WORD market);
  // The joined days' end: the count is at least `end`.
  void ExtendCount(int end) { m_nCount = std::clamp(std::max(m_nCount, end), 0, m_nCapacity); }
  void Clear();

  // The answers: each returns the point count taken.
  int TakeTrendPoints(const TrendAnswerView& answer, TrendStockContext& stock, int pointsPerDay);
  int TakeBuySell(const TrendValuesView& pairs, int pointsPerDay);
  int TakeOpenInterest(const TrendValuesView& values, BOOL fillLeadingZeros, int pointsPerDay);
  int TakeDay(const TrendDayView& day, TrendStockContext& stock);
  int TakeTicks(const TickAnswerView& ticks, TrendStockContext& stock);
  // An index trend answer: values and volumes of the minutes (a negative minute volume is kept
  // at 0); the first minute without value or volume starts at the answer's open, else the
  // previous close.
  int TakeIndexPoints(const IndexTrendView& answer, const TrendStockContext& stock, int pointsPerDay);
  // A pushed tick of the stock: the first point it changed, -1 when nothing changed.
  int ApplyPushedTick(const TickItem& tick, const TrendStockContext& stock);
  // A pushed real-time record in the minute mode; the minute offset of the multi-day mode. The
  // first point changed, -1 when the record changed nothing.
  int ApplyRealtime(const RealtimeRecord& record, const TrendStockContext& stock, int minuteOffset);
  // A pushed real-time record in the TICK mode: a new point when the volume grew.
  int ApplyRealtimeTick(const RealtimeRecord& record, const TrendStockContext& stock);

  int Capacity() const { return m_nCapacity; }
  int Count() const { return m_nCount; }
  double CumVolume() const { return m_dCumVolume; }
  MinutePoint* Points() { return m_points.empty() ? nullptr : m_points.data(); }
  int* Volumes() { return Array(m_volumes); }
  int* Averages() { return Array(m_averages); }
  int* VolumeRatios() { return Array(m_ratios); }
  int* BuyForces() { return Array(m_buy); }
  int* SellForces() { return Array(m_sell); }
  int* OpenInterests() { return Array(m_interest); }
  const MinutePoint* Points() const { return m_points.empty() ? nullptr : m_points.data(); }
  const int* Volumes() const { return m_volumes.empty() ? nullptr : m_volumes.data(); }
  const int* Averages() const { return m_averages.empty() ? nullptr : m_averages.data(); }

 private:
  static int* Array(std::vector<int>& v) { return v.empty() ? nullptr : v.data(); }
  int RatioAt(int i, const TrendStockContext& stock) const;
  int Average(int fallback) const;
  // Minutes from m_nCount to m - 1 copy the point before them with no volume.
  void FillGap(int m, const TrendStockContext& stock);

  int m_nCapacity = 0;
  int m_nCount = 0;
  double m_dCumVolume = 0;
  double m_dCumAmount = 0;
  std::vector<MinutePoint> m_points;
  std::vector<int> m_volumes, m_averages, m_ratios, m_buy, m_sell, m_interest;
};

// A station's double as an int: values beyond an int's range stop at its ends, NaN gives 0.
int ClampToInt(double value);
// The leading (unweighted) index: the previous close moved by `lead` ten-thousandths of it,
// truncated toward zero. Whole leads come out exact (the close times 1 + lead x 0.0001 in doubles
// loses the last unit); a lead from a station's float stops at an int's ends.
int LeadingValue(int prevClose, double lead);

// Market tests of the series rules.
inline BOOL IsForexMarket(WORD market) { return (market & 0xF000) == 0x8000; }
inline int MarketTopNibble(WORD market) { return market >> 12; }
