#pragma once
// The figures of the interval statistics, apart from the dialog that shows them: the trades of a
// day summed over a range of clock minutes (prices, volumes by side, large orders), and the big
// numbers shown with their Chinese magnitude units.
#include <vector>

#include "mfc/Afx.h"

struct TickItem;

// Minutes after midnight of a trading-minute index (index 0 is 9:30, 122 is 13:01).
int MinuteIndexToClock(int minute);

// Formats a volume (kind 0) or an amount in thousands (kind 1) counted in units of `multiplier`
// (1 or 1000); the shown value in base units.
double FormatBigValue(CString& out, int value, int multiplier, int kind);

// The clock minutes a range of HHMM times spans across the midday break; without a range (start
// or end 0 or less) the minutes of the whole day plus one.
int RangeMinuteCount(int start, int end, int minutesPerDay);

// One row of the large-trade list.
struct LargeTradeItem {
  BOOL buy = FALSE;  // 主买 (at the ask or above) or 主卖 (at the bid or below)
  int price = 0;     // price units
  int lots = 0;
  int clock = 0;     // minutes after midnight
};

struct TickStatistics {
  int trades = 0;    // deals
  int records = 0;   // tick records in the range
  int first = 0, last = 0, high = 0, low = 0;  // price units
  double lotsTimesPrice = 0;
  int totalLots = 0;
  // Active buys (外盘) and active sells (内盘), large and small; trades between the quotes
  // belong to neither side.
  int largeBuy = 0, largeSell = 0, smallBuy = 0, smallSell = 0;  // lots
  int largeBuyCount = 0, largeSellCount = 0;
  std::vector<LargeTradeItem> large;
};

// Sums the trades whose minute lies in the HHMM range (start or end 0 or less: the whole day).
// Volumes are cumulative except for Hong Kong codes, where each trade carries its own. A trade at
// or above the ask that stood before it is an active buy, one at or below the bid an active sell.
// With `dealCounts` a record's extra field is the day's cumulative number of deals, so a record
// that sums several deals counts them all (and is large when its lots per deal reach `threshold`);
// otherwise each record is one deal. Large trades are listed when `collect` is set.
TickStatistics ComputeTickStatistics(const TickItem* ticks, int count, int start, int end, int lotSize,
                                     BOOL ownVolumes, BOOL dealCounts, int threshold, BOOL collect);

// The five shares of the pie in percent: large buys, small buys, large sells, small sells, the rest.
void VolumeClassShares(const TickStatistics& s, int shares[5]);

struct KLineRecord;

// The K-line kind's figures over the bars whose packed time lies in [start, end] (start 0 or -1:
// the whole series). Sums count volume and amount as int32 and go over to thousands when a sum
// would pass the int32 range.
struct KLineRangeStatistics {
  int start = 0, end = 0;      // the times used
  int first = 0, count = 0;    // bars of the range
  int open = 0, high = 0, low = 0, close = 0;
  int volumeSum = 0, volumeMultiplier = 1;
  int amountSum = 0, amountMultiplier = 1;
};
// A K-line range bound that stands for the whole series (unset).
BOOL IsWholeSeriesTime(int time);
// The date (YYYYMMDD) of a packed bar time: a day bar's own, a minute bar's (YYMMDDHHMM, years
// from 1990) day. 0 for a time of 0 or less.
int BarTimeToDate(int time, BOOL dayBased);

KLineRangeStatistics ComputeKLineStatistics(const KLineRecord* bars, int count, int start, int end);

// How the ten value texts of the K-line kind are made for a stock.
struct KLineStatFormat {
  int priceUnit = 1000;
  int decimals = 2;
  int lotSize = 100;
  WORD market = 0;
  BOOL index = FALSE;            // no average price and no turnover
  BOOL hasFinance = FALSE;       // without finance data the turnover is empty
  double capital = 0;            // the finance record's share capital (its scaled field)
};
// 起始价, 最高价, 最低价, 终止价, 成交量, 成交额, 加权均价, 区间涨跌, 区间振幅, 换手率.
constexpr int kAreaKLineValueCount = 10;
std::vector<CString> BuildKLineStatTexts(const KLineRangeStatistics& s, const KLineStatFormat& f);
