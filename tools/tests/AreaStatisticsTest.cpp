// The interval statistics of a day's trades, against sums written out from the definitions, and
// the dialog's handling of the trade answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "chartbase/PublicData.h"
#include "localdata/Records.h"
#include "localdata/SampleData.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "localdata/LocalDiskLink.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "tools/AreaStatistics.h"
#include "tools/AreaStatisticsDlg.h"

namespace {

TickItem Tick(int minute, int price, unsigned volume, int bid, int ask, int deals = 0) {
  TickItem t{};
  t.nMinute = (SHORT)minute;
  t.nPrice = price;
  t.dwVolume = volume;
  t.nBuyPrice = bid;
  t.nSellPrice = ask;
  t.nExtra = deals;
  return t;
}

TEST(AreaStatisticsTest, BigValuesCarryTheirMagnitudeUnits) {
  struct Case {
    int value, multiplier, kind;
    const char* text;
    double returned;
  } const cases[] = {
      {123456789, 1, 0, "1.23亿", 1.23e8}, {99999, 1, 0, "10.00万", 1.0e5}, {999, 1, 0, "999", 999},
      {150000, 1, 1, "1.50亿", 1.5e8},     {5, 1, 1, "5000.00", 5000},      {2500, 1000, 0, "250.00万", 2.5e6},
      {250000000, 1, 1, "2.50千亿", 2.5e11},
  };
  for (const Case& c : cases) {
    CString text;
    const double shown = FormatBigValue(text, c.value, c.multiplier, c.kind);
    EXPECT_STREQ(text, c.text) << c.value;
    EXPECT_NEAR(shown, c.returned, c.returned * 1e-6) << c.value;
  }
}

TEST(AreaStatisticsTest, RangesCountTheirMinutesAcrossTheMiddayBreak) {
  struct Case {
    int start, end, minutes;
  } const cases[] = {{930, 1500, 241}, {1301, 1400, 60}, {930, 1130, 121}, {1400, 1000, 0}, {0, 0, 241}};
  for (const Case& c : cases) EXPECT_EQ(RangeMinuteCount(c.start, c.end, 240), c.minutes) << c.start << "-" << c.end;
  // Index 121 is 11:31 and 122 is 13:01.
  EXPECT_EQ(MinuteIndexToClock(0), 9 * 60 + 30);
  EXPECT_EQ(MinuteIndexToClock(121), 11 * 60 + 31);
  EXPECT_EQ(MinuteIndexToClock(122), 13 * 60 + 1);
}

// A day of trades with cumulative volumes and deals: some at the ask that stood before them, some
// at the bid, some between; a few large.
std::vector<TickItem> Day() {
  std::vector<TickItem> ticks;
  unsigned volume = 0;
  int deals = 0, bid = 9990, ask = 10010;
  for (int i = 0; i < 60; ++i) {
    const int minute = i * 4;                 // across the whole day, both sessions
    const unsigned lots = (i % 11 == 0) ? 800 + i : 20 + (i * 13) % 150;
    volume += lots * 100 + (i % 3) * 30;      // odd shares: the lots truncate
    const int price = i % 3 == 0 ? ask : i % 3 == 1 ? bid : (bid + ask) / 2;
    deals += 1 + (i % 4 == 0 ? 2 : 0);
    ticks.push_back(Tick(minute, price, volume, price - 10 - i % 2, price + 10 + i % 5, deals));
    bid = ticks.back().nBuyPrice, ask = ticks.back().nSellPrice;
  }
  return ticks;
}

struct Sums {
  int trades = 0, first = 0, last = 0, high = 0, low = 0, lots = 0, largeBuy = 0, largeSell = 0, smallBuy = 0,
      smallSell = 0, largeCount = 0;
};

// The textbook sums: the trades whose clock minute is in the range, each trade's own volume; a
// trade at or above the ask standing before it was bought, at or below the bid sold; a record's
// deals are the growth of the day's deal count (or one).
Sums Expected(const std::vector<TickItem>& ticks, int from, int to, bool own, int threshold, bool dealCounts = false) {
  Sums s;
  bool any = false;
  for (size_t i = 0; i < ticks.size(); ++i) {
    const int m = ticks[i].nMinute;
    const int clock = m <= 121 ? m + 570 : m + 659;
    if (from > 0 && (clock < from || clock > to)) continue;
    const long long shares = own || i == 0 ? ticks[i].dwVolume : (long long)ticks[i].dwVolume - ticks[i - 1].dwVolume;
    const int lots = (int)(shares / 100);
    int deals = 1;
    if (dealCounts) deals = std::max(1, ticks[i].nExtra - (i == 0 ? 0 : ticks[i - 1].nExtra));
    const int p = ticks[i].nPrice;
    if (!any) s.first = p, s.low = p, any = true;
    s.trades += deals;
    s.last = p;
    s.high = std::max(s.high, p);
    s.low = std::min(s.low, p);
    s.lots += lots;
    const TickItem& quote = i == 0 ? ticks[i] : ticks[i - 1];
    const bool buy = p >= quote.nSellPrice, sell = p <= quote.nBuyPrice;
    if (!buy && !sell) continue;
    if (lots / deals >= threshold) (buy ? s.largeBuy : s.largeSell) += lots, s.largeCount += deals;
    else (buy ? s.smallBuy : s.smallSell) += lots;
  }
  return s;
}

TEST(AreaStatisticsTest, TradesOfARangeSumAsTheirDefinitionsSay) {
  const std::vector<TickItem> ticks = Day();
  struct Case {
    int start, end;
    bool own, deals;
    int threshold;
  } const cases[] = {{0, 0, false, false, 500},    {1000, 1400, false, true, 500}, {1301, 1500, false, false, 100},
                     {930, 1130, true, false, 500}, {0, 0, false, true, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "-" << c.end << (c.own ? " own" : " cumulative") << (c.deals ? " deals" : ""));
    const int from = c.start > 0 ? c.start / 100 * 60 + c.start % 100 : 0, to = c.end / 100 * 60 + c.end % 100;
    const Sums e = Expected(ticks, from, to, c.own, c.threshold, c.deals);
    const TickStatistics s =
        ComputeTickStatistics(ticks.data(), (int)ticks.size(), c.start, c.end, 100, c.own, c.deals, c.threshold, TRUE);
    ASSERT_GT(e.trades, 0);
    EXPECT_EQ(s.trades, e.trades);
    EXPECT_EQ(s.first, e.first);
    EXPECT_EQ(s.last, e.last);
    EXPECT_EQ(s.high, e.high);
    EXPECT_EQ(s.low, e.low);
    EXPECT_EQ(s.totalLots, e.lots);
    EXPECT_EQ(s.largeBuy, e.largeBuy);
    EXPECT_EQ(s.largeSell, e.largeSell);
    EXPECT_EQ(s.smallBuy, e.smallBuy);
    EXPECT_EQ(s.smallSell, e.smallSell);
    EXPECT_EQ(s.largeBuyCount + s.largeSellCount, e.largeCount);
    // Both sides and the trades between the quotes occur.
    EXPECT_GT(e.largeBuy + e.smallBuy, 0);
    EXPECT_GT(e.largeSell + e.smallSell, 0);
    EXPECT_LT(e.largeBuy + e.smallBuy + e.largeSell + e.smallSell, e.lots);
    int shares[5];
    VolumeClassShares(s, shares);
    EXPECT_EQ(shares[0], (int)((long long)e.largeBuy * 100 / e.lots));
    EXPECT_EQ(shares[2], (int)((long long)e.largeSell * 100 / e.lots));
    EXPECT_EQ(shares[0] + shares[1] + shares[2] + shares[3] + shares[4], 100);
  }
  // A lower threshold only adds large trades.
  const TickStatistics high = ComputeTickStatistics(ticks.data(), (int)ticks.size(), 0, 0, 100, FALSE, FALSE, 500, FALSE);
  const TickStatistics low = ComputeTickStatistics(ticks.data(), (int)ticks.size(), 0, 0, 100, FALSE, FALSE, 100, FALSE);
  EXPECT_GT(low.largeBuyCount + low.largeSellCount, high.largeBuyCount + high.largeSellCount);
  EXPECT_TRUE(low.large.empty());  // listed only when asked for
}

class AreaStatisticsDlgTest : public SampleStoreTest {
 protected:
  void SetUp() override {
    SampleStoreTest::SetUp();
    GetPublicData()->BuildDefaultItems();
  }
  static std::vector<BYTE> Answer(const CAreaStatisticsDlg& dlg, const std::vector<TickItem>& ticks, int count) {
    std::vector<BYTE> answer = dlg.BuildTickRequest(1);
    answer.resize(20 + sizeof(TickItem) * ticks.size());
    memcpy(&answer[16], &count, 4);
    if (!ticks.empty()) memcpy(&answer[20], ticks.data(), sizeof(TickItem) * ticks.size());
    return answer;
  }
};

TEST_F(AreaStatisticsDlgTest, TheTradeAnswerIsBoundedByItsLengthAndAnEmptyOneKeepsTheTrades) {
  const CodeInfo code = SampleStockCode(0x1100, 0);
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  ASSERT_NE(stock, nullptr);
  CAreaStatisticsDlg dlg(stock, nullptr);
  // The request: type, requester, the code twice, all trades.
  const std::vector<BYTE> request = dlg.BuildTickRequest(7);
  ASSERT_EQ(request.size(), 36u);
  EXPECT_EQ(request[0], 0x01);
  EXPECT_EQ(request[1], 0x06);
  EXPECT_EQ(request[2], 7);
  EXPECT_EQ(memcmp(&request[8], &code, 8), 0);
  EXPECT_EQ(memcmp(&request[20], &code, 8), 0);
  EXPECT_EQ(request[16], 0xF0);
  EXPECT_EQ(request[28], 0xFF);

  const std::vector<TickItem> day = Day();
  // A count far beyond the bytes: only the trades the answer holds are read.
  std::vector<BYTE> lying = Answer(dlg, day, 1 << 30);
  ASSERT_EQ(dlg.TakeAnswer(lying.data(), (int)lying.size()), 1);
  EXPECT_EQ(dlg.Ticks().size(), day.size());
  const std::vector<CString> texts = dlg.BuildTickTexts();
  ASSERT_EQ(texts.size(), (size_t)kAreaTickValueCount);
  EXPECT_STREQ(texts[2], "241个");
  CString dealsText;
  dealsText.Format("%d", day.back().nExtra);  // a share's ticks count the day's deals
  EXPECT_STREQ(texts[13], dealsText);
  // Empty or foreign answers leave the trades as they were.
  std::vector<BYTE> empty = Answer(dlg, {}, 0);
  EXPECT_EQ(dlg.TakeAnswer(empty.data(), (int)empty.size()), 0);
  std::vector<BYTE> foreign = Answer(dlg, day, (int)day.size());
  foreign[4] ^= 0x55;
  EXPECT_EQ(dlg.TakeAnswer(foreign.data(), (int)foreign.size()), 0);
  EXPECT_EQ(dlg.TakeAnswer(lying.data(), 19), 0);
  EXPECT_EQ(dlg.Ticks().size(), day.size());

  // A range of the afternoon counts only its trades.
  StatRangeRecord range;
  range.tickStart = 1301, range.tickEnd = 1400;
  dlg.SetRange(range);
  const std::vector<CString> afternoon = dlg.BuildTickTexts();
  ASSERT_EQ(afternoon.size(), (size_t)kAreaTickValueCount);
  EXPECT_STREQ(afternoon[2], "60个");
  CString trades;
  trades.Format("%d", Expected(day, 13 * 60 + 1, 14 * 60, false, 500, true).trades);
  EXPECT_STREQ(afternoon[13], trades);
}

// The sample's own day as the local store answers the dialog's request: the day is the market's
// (not the machine's), the deals are the day's deals (not its minutes), and 内盘 (sold into the
// bids), 外盘 (bought at the asks) and the large orders of each side agree, against plain loops.
TEST_F(AreaStatisticsDlgTest, TheSamplesDayShowsItsDateItsDealsAndBothSidesAsTheTicksSay) {
  const CodeInfo code = SampleStockCode(0x1100, 9);
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  ASSERT_NE(stock, nullptr);
  CAreaStatisticsDlg dlg(stock, nullptr);
  const std::vector<BYTE> request = dlg.BuildTickRequest(3);
  const std::vector<std::vector<BYTE>> answers = ServeFromLocalStore(request.data(), (int)request.size());
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_EQ(dlg.TakeAnswer(answers[0].data(), (int)answers[0].size()), 1);
  const std::vector<TickItem>& ticks = dlg.Ticks();
  ASSERT_GT(ticks.size(), 100u);
  const std::vector<CString> texts = dlg.BuildTickTexts();
  ASSERT_EQ(texts.size(), (size_t)kAreaTickValueCount);

  const MarketInfo* market = GetMarketInfoOfMarket((WORD)(code.wMarketType & 0xFFF0));
  ASSERT_NE(market, nullptr);
  CString day;
  day.Format("%02d/%02d ", market->nDate / 100 % 100, market->nDate % 100);
  EXPECT_EQ(texts[0].Left(6), day);
  EXPECT_EQ(texts[1], day + "15:00");

  long long deals = 0, lots = 0, bought = 0, sold = 0;
  for (size_t i = 0; i < ticks.size(); ++i) {
    const long long shares = (long long)ticks[i].dwVolume - (i ? ticks[i - 1].dwVolume : 0);
    const TickItem& quote = i ? ticks[i - 1] : ticks[i];
    deals += std::max(1, ticks[i].nExtra - (i ? ticks[i - 1].nExtra : 0));
    lots += shares / 100;
    if (ticks[i].nPrice >= quote.nSellPrice) bought += shares / 100;
    else if (ticks[i].nPrice <= quote.nBuyPrice) sold += shares / 100;
  }
  EXPECT_GT(deals, (long long)ticks.size()) << "a minute's record sums several deals";
  EXPECT_GT(bought, 0);
  EXPECT_GT(sold, 0);
  auto volume = [](long long v) {
    CString text;
    FormatBigValue(text, (int)v, 1, 0);
    return text;
  };
  CString dealsText;
  dealsText.Format("%lld", deals);
  EXPECT_EQ(texts[13], dealsText);
  EXPECT_EQ(texts[11], volume(sold));    // 区间内盘
  EXPECT_EQ(texts[12], volume(bought));  // 区间外盘
  EXPECT_EQ(texts[14], volume(lots));    // 总成交量
  const TickStatistics& s = dlg.Statistics();
  EXPECT_EQ(s.largeBuy + s.smallBuy, bought);
  EXPECT_EQ(s.largeSell + s.smallSell, sold);
  // The lots per deal stay far below the threshold of 500: a minute is not one large order.
  EXPECT_LT(s.largeBuy + s.largeSell, lots / 2);
}

}  // namespace

namespace {

KLineRecord Bar(int time, int open, int high, int low, int close, DWORD volume, int amount) {
  KLineRecord b{};
  b.nTime = time, b.nOpen = open, b.nHigh = high, b.nLow = low, b.nClose = close, b.nVolume = volume, b.nAmount = amount;
  return b;
}

// The K-line kind's range and sums against plain loops over the bars of the range.
TEST(AreaStatisticsTest, TheKLineRangeSumsItsBarsAsTheDefinitionsSay) {
  const std::vector<KLineRecord> bars = {
      Bar(20241225, 7100, 7300, 7000, 7200, 120000, 86000), Bar(20241226, 7200, 7500, 7150, 7400, 150000, 110000),
      Bar(20241227, 7400, 7450, 6900, 6950, 200000, 140000), Bar(20241230, 6950, 7050, 6800, 7000, 90000, 63000),
      Bar(20241231, 7000, 7600, 6990, 7550, 300000, 220000)};
  const struct {
    const char* name;
    int start, end;
    int first, count;
  } cases[] = {
      {"whole series", 0, 0, 0, 5},
      {"inner dates", 20241226, 20241230, 1, 3},
      {"dates between bars", 20241225 + 1, 20241229, 1, 2},  // 26th .. 27th
      {"past both ends", 20240101, 20251231, 0, 5},
  };
  for (const auto& c : cases) {
    const KLineRangeStatistics s = ComputeKLineStatistics(bars.data(), (int)bars.size(), c.start, c.end);
    ASSERT_EQ(s.first, c.first) << c.name;
    ASSERT_EQ(s.count, c.count) << c.name;
    int high = INT32_MIN, low = INT32_MAX;
    long long volume = 0, amount = 0;
    for (int i = c.first; i < c.first + c.count; ++i) {
      high = std::max(high, bars[(size_t)i].nHigh);
      low = std::min(low, bars[(size_t)i].nLow);
      volume += bars[(size_t)i].nVolume;
      amount += bars[(size_t)i].nAmount;
    }
    EXPECT_EQ(s.high, high) << c.name;
    EXPECT_EQ(s.low, low) << c.name;
    EXPECT_EQ(s.open, bars[(size_t)c.first].nOpen) << c.name;
    EXPECT_EQ(s.close, bars[(size_t)(c.first + c.count - 1)].nClose) << c.name;
    EXPECT_EQ(s.volumeSum, volume) << c.name;
    EXPECT_EQ(s.amountSum, amount) << c.name;
  }
  // The texts: prices in units, change and amplitude with their percentages, the average price.
  const KLineRangeStatistics s = ComputeKLineStatistics(bars.data(), (int)bars.size(), 20241226, 20241230);
  KLineStatFormat f;
  f.market = 0x1101;
  f.hasFinance = TRUE;
  f.capital = 50000;
  const std::vector<CString> texts = BuildKLineStatTexts(s, f);
  ASSERT_EQ(texts.size(), (size_t)kAreaKLineValueCount);
  EXPECT_STREQ(texts[0], "7.20");
  EXPECT_STREQ(texts[1], "7.50");
  EXPECT_STREQ(texts[2], "6.80");
  EXPECT_STREQ(texts[3], "7.00");
  CString expected;
  expected.Format("%.2f", (110000.0 + 140000 + 63000) * 1000 / ((150000.0 + 200000 + 90000) * 100));
  EXPECT_STREQ(texts[6], expected);
  expected.Format("%.2f(%.2f%%)", (7000 - 7200) / 1000.0, (7000 - 7200) * 100.0 / 7200);
  EXPECT_STREQ(texts[7], expected);
  expected.Format("%.2f(%.2f%%)", (7500 - 6800) / 1000.0, (7500 - 6800) * 100.0 / 6800);
  EXPECT_STREQ(texts[8], expected);
  // Turnover: the volume in thousands over the lot size times the capital in ten thousands.
  expected.Format("%.2f%%", (440000 / 1000) * 1000.0 / (100 * 50000 * 0.0001));
  EXPECT_STREQ(texts[9], expected);
  // An index has no average and no turnover; without finance data the turnover is empty.
  f.index = TRUE;
  EXPECT_TRUE(BuildKLineStatTexts(s, f)[6].IsEmpty());
  f.index = FALSE;
  f.hasFinance = FALSE;
  EXPECT_TRUE(BuildKLineStatTexts(s, f)[9].IsEmpty());
  // No bars, no texts.
  EXPECT_EQ(ComputeKLineStatistics(nullptr, 0, 0, 0).count, 0);
}

// Sums that would pass the int32 range go over to thousands and keep counting in them.
TEST(AreaStatisticsTest, AVolumeSumPastTheInt32RangeIsKeptInThousands) {
  std::vector<KLineRecord> bars;
  for (int i = 0; i < 4; ++i) bars.push_back(Bar(20241201 + i, 1000, 1000, 1000, 1000, 900000000u, 5000));
  const KLineRangeStatistics s = ComputeKLineStatistics(bars.data(), (int)bars.size(), 0, 0);
  EXPECT_EQ(s.volumeMultiplier, 1000);
  EXPECT_EQ(s.amountMultiplier, 1);
  // Two whole bars, then thousands: 1,800,000,000 / 1000 + 2 x 900,000.
  EXPECT_EQ(s.volumeSum, 1800000000 / 1000 + 2 * 900000);
  EXPECT_EQ(s.amountSum, 4 * 5000);
}

}  // namespace

namespace {

// Minute bars of 2024 carry stamps (YYMMDDHHMM from 1990) past the int32 range: a range of them
// still selects its own bars, and the stage ranking reads their dates.
TEST(AreaStatisticsTest, AMinuteRangeOfTodaysYearsSelectsItsOwnBars) {
  auto stamp = [](unsigned date, unsigned hhmm) {
    return (int)((date / 10000 - 1990) * 100000000u + date % 10000 * 10000u + hhmm);
  };
  std::vector<KLineRecord> bars;
  const unsigned times[] = {930, 1000, 1030, 1100, 1330, 1400};
  for (size_t i = 0; i < 6; ++i)
    bars.push_back(Bar(stamp(20241231, times[i]), 1000, 1000 + (int)i * 10, 990, 1005, 100 + (DWORD)i, 50));
  const KLineRangeStatistics s =
      ComputeKLineStatistics(bars.data(), (int)bars.size(), stamp(20241231, 1000), stamp(20241231, 1100));
  EXPECT_EQ(s.first, 1);
  EXPECT_EQ(s.count, 3);
  long long volume = 0;
  for (size_t i = 1; i < 4; ++i) volume += bars[i].nVolume;
  EXPECT_EQ(s.volumeSum, volume);
  // The opener's unset bound (-1) and 0 both mean the whole series.
  EXPECT_EQ(ComputeKLineStatistics(bars.data(), (int)bars.size(), -1, -1).count, 6);
  EXPECT_EQ(ComputeKLineStatistics(bars.data(), (int)bars.size(), 0, 0).count, 6);

  const struct {
    int time;
    BOOL dayBased;
    int date;
  } cases[] = {
      {20241231, TRUE, 20241231},
      {stamp(20241231, 1030), FALSE, 20241231},
      {stamp(20000105, 930), FALSE, 20000105},
      {0, FALSE, 0},
      {-1, TRUE, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(BarTimeToDate(c.time, c.dayBased), c.date) << c.time;
}

}  // namespace
