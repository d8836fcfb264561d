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
#include "market/StockFind.h"
#include "tools/AreaStatistics.h"
#include "tools/AreaStatisticsDlg.h"

namespace {

TickItem Tick(int minute, int price, unsigned volume, int quote) {
  TickItem t{};
  t.nMinute = (SHORT)minute;
  t.nPrice = price;
  t.dwVolume = volume;
  t.nBuyPrice = quote;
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

// A day of trades with cumulative volumes, some at the quote price, a few large.
std::vector<TickItem> Day() {
  std::vector<TickItem> ticks;
  unsigned volume = 0;
  for (int i = 0; i < 60; ++i) {
    const int minute = i * 4;                 // across the whole day, both sessions
    const int price = 10000 + (i * 37) % 90 - 45;
    const unsigned lots = (i % 11 == 0) ? 800 + i : 20 + (i * 13) % 150;
    volume += lots * 100 + (i % 3) * 30;      // odd shares: the lots truncate
    ticks.push_back(Tick(minute, price, volume, i % 3 == 0 ? price : price + 10));
  }
  return ticks;
}

struct Sums {
  int trades = 0, first = 0, last = 0, high = 0, low = 0, lots = 0, largeBuy = 0, largeSell = 0, smallBuy = 0,
      smallSell = 0, largeCount = 0;
};

// The textbook sums: the trades whose clock minute is in the range, each trade's own volume.
Sums Expected(const std::vector<TickItem>& ticks, int from, int to, bool own, int threshold) {
  Sums s;
  for (size_t i = 0; i < ticks.size(); ++i) {
    const int m = ticks[i].nMinute;
    const int clock = m <= 121 ? m + 570 : m + 659;
    if (from > 0 && (clock < from || clock > to)) continue;
    const long long shares = own || i == 0 ? ticks[i].dwVolume : (long long)ticks[i].dwVolume - ticks[i - 1].dwVolume;
    const int lots = (int)(shares / 100);
    const int p = ticks[i].nPrice;
    if (s.trades++ == 0) s.first = p, s.low = p;
    s.last = p;
    s.high = std::max(s.high, p);
    s.low = std::min(s.low, p);
    s.lots += lots;
    const bool buy = p == ticks[i].nBuyPrice;
    if (lots >= threshold) (buy ? s.largeBuy : s.largeSell) += lots, ++s.largeCount;
    else (buy ? s.smallBuy : s.smallSell) += lots;
  }
  return s;
}

TEST(AreaStatisticsTest, TradesOfARangeSumAsTheirDefinitionsSay) {
  const std::vector<TickItem> ticks = Day();
  struct Case {
    int start, end;
    bool own;
    int threshold;
  } const cases[] = {{0, 0, false, 500}, {1000, 1400, false, 500}, {1301, 1500, false, 100}, {930, 1130, true, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "-" << c.end << (c.own ? " own" : " cumulative"));
    const int from = c.start > 0 ? c.start / 100 * 60 + c.start % 100 : 0, to = c.end / 100 * 60 + c.end % 100;
    const Sums e = Expected(ticks, from, to, c.own, c.threshold);
    const TickStatistics s =
        ComputeTickStatistics(ticks.data(), (int)ticks.size(), c.start, c.end, 100, c.own, c.threshold, TRUE);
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
    EXPECT_EQ((int)s.large.size(), e.largeCount);
    int shares[5];
    VolumeClassShares(s, shares);
    EXPECT_EQ(shares[0], (int)((long long)e.largeBuy * 100 / e.lots));
    EXPECT_EQ(shares[0] + shares[1] + shares[2] + shares[3] + shares[4], 100);
  }
  // A lower threshold only adds large trades.
  const TickStatistics high = ComputeTickStatistics(ticks.data(), (int)ticks.size(), 0, 0, 100, FALSE, 500, FALSE);
  const TickStatistics low = ComputeTickStatistics(ticks.data(), (int)ticks.size(), 0, 0, 100, FALSE, 100, FALSE);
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
  EXPECT_STREQ(texts[13], "60");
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
  trades.Format("%d", Expected(day, 13 * 60 + 1, 14 * 60, false, 500).trades);
  EXPECT_STREQ(afternoon[13], trades);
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
