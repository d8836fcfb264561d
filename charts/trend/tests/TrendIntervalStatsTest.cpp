// The stock intraday page's interval statistics, the minute under a mouse point and the screen
// point of a figure's value, on a day of the sample store, against plain loops over its minutes.
#include <gtest/gtest.h>

#include <algorithm>

#include "charts/trend/CutStockTrend.h"
#include "charts/trend/DrawTVolume.h"
#include "charts/trend/tests/TrendPageFixture.h"
#include "market/MarketTable.h"
#include "mfc/Time.h"

namespace {

class TrendIntervalStatsTest : public TrendPageFixture {
 protected:
  // What the statistics of points [from, to] must be, counted plainly.
  struct Expected {
    int count = 0, first = 0, last = 0, high = 0, low = 0, before = 0, highAt = -1, lowAt = -1;
    double volume = 0, amount = 0, averages = 0;
  };
  static Expected Count(CCutStockTrend& page, int from, int to) {
    Expected e;
    const MinutePoint* p = page.Series().Points();
    e.count = to - from + 1;
    e.first = p[from].Value;
    e.last = p[to].Value;
    e.before = from > 0 ? p[from - 1].Value : page.GetPrevClose();
    e.high = e.low = p[from].Value;
    for (int i = from; i <= to; ++i) {
      if (p[i].Value > e.high) e.high = p[i].Value;
      if (p[i].Value < e.low) e.low = p[i].Value;
      e.volume += page.Series().Volumes()[i];
      e.amount += (double)page.Series().Volumes()[i] * p[i].Value / 10000.0;
      e.averages += page.Series().Averages()[i];
    }
    for (int i = to; i >= from; --i) {
      if (p[i].Value == e.high) e.highAt = i;
      if (p[i].Value == e.low) e.lowAt = i;
    }
    return e;
  }
  static int Hhmm(int seconds) {
    const CTime t((time_t)seconds);
    return t.GetHour() * 100 + t.GetMinute();
  }
};

TEST_F(TrendIntervalStatsTest, TheShownMinutesAndATimeRangeAgainstPlainSums) {
  CStockInfo* stock = Stock(3);
  ASSERT_NE(stock, nullptr);
  CCutStockTrend page(nullptr, stock);
  Open(page);
  ASSERT_EQ(page.GetCount(), 241);
  const WORD market = stock->m_code.wMarketType;
  struct Case {
    const char* what;
    int zoom;            // Up presses before the statistics
    int time1, time2;    // HHMM, or -1 -1 for the shown minutes
  } const cases[] = {
      {"the whole day", 0, -1, -1},
      {"the shown part after two zoom steps", 2, -1, -1},
      {"ten to half past ten", 0, 1000, 1030},
      {"the afternoon's first hour", 0, 1300, 1400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < c.zoom; ++i) page.StepZoom(1);
    IntervalStatsRecord stats{-1, -1, c.time1, c.time2};
    if (c.time1 >= 0) stats.Date1 = stats.Date2 = 20240102;
    int from, to;
    if (c.time1 < 0) {
      const CTrendFigure* price = page.GetPriceFigure();
      from = price->GetFirstShown();
      to = std::min(page.GetCount(), price->GetFirstShown() + price->GetShownPoints()) - 1;
      if (c.zoom) { ASSERT_LT(to - from + 1, 241); }
    } else {
      from = TimeToTradingMinute(market, c.time1);
      to = TimeToTradingMinute(market, c.time2);
    }
    ASSERT_TRUE(page.ComputeIntervalStats(&stats));
    const Expected e = Count(page, from, to);
    EXPECT_EQ(stats.Count, e.count);
    EXPECT_TRUE(IsSameCode(&stats.Code, &stock->m_code));
    EXPECT_EQ(stats.FirstPrice, e.first);
    EXPECT_EQ(stats.LastPrice, e.last);
    EXPECT_EQ(stats.High, e.high);
    EXPECT_EQ(stats.Low, e.low);
    EXPECT_EQ(stats.PriceBefore, e.before);
    EXPECT_DOUBLE_EQ(stats.Volume, e.volume);
    EXPECT_NEAR(stats.Amount, e.amount, 1e-6 * std::max(1.0, e.amount));
    EXPECT_DOUBLE_EQ(stats.AverageSum, e.averages);
    // The times are the minutes' clock times; the extremes' the first minute that reached them.
    EXPECT_EQ(stats.StartTime, page.PointTime(from));
    EXPECT_EQ(stats.EndTime, page.PointTime(to));
    EXPECT_EQ(stats.HighTime, page.PointTime(e.highAt));
    EXPECT_EQ(stats.LowTime, page.PointTime(e.lowAt));
    CTime start;
    ASSERT_TRUE(TradingMinuteToTime(start, market, from, FALSE));
    EXPECT_EQ(Hhmm(stats.StartTime), start.GetHour() * 100 + start.GetMinute());
    if (c.time1 < 0) {
      EXPECT_EQ(stats.Time1, Hhmm(stats.StartTime));  // filled in for the marked part
      EXPECT_EQ(stats.Time2, Hhmm(stats.EndTime));
    }
    // The price figure reads the same prices of its shown part.
    if (c.time1 < 0) {
      IntervalStatsRecord figure{-1, -1, -1, -1};
      ASSERT_TRUE(page.GetPriceFigure()->GetIntervalStats(&figure));
      EXPECT_EQ(figure.Count, e.count);
      EXPECT_EQ(figure.FirstPrice, e.first);
      EXPECT_EQ(figure.LastPrice, e.last);
      EXPECT_EQ(figure.High, e.high);
      EXPECT_EQ(figure.Low, e.low);
      EXPECT_EQ(figure.PriceBefore, e.before);
    }
    for (int i = 0; i < c.zoom; ++i) page.StepZoom(-1);
  }
  // A range after the last minute held, and a page without minutes, give nothing.
  CCutStockTrend empty(nullptr, stock);
  const RECT area = kArea;
  empty.RecalcLayout(&area, nullptr, 0);
  IntervalStatsRecord none{-1, -1, -1, -1};
  EXPECT_FALSE(empty.ComputeIntervalStats(&none));
  EXPECT_FALSE(empty.GetPriceFigure()->GetIntervalStats(&none));
}

TEST_F(TrendIntervalStatsTest, ThePointUnderTheMouseAndTheScreenPointOfAValue) {
  CStockInfo* stock = Stock(3);
  CCutStockTrend page(nullptr, stock);
  Open(page);
  ASSERT_EQ(page.GetCount(), 241);
  CDrawTStockTrend* price = page.GetPriceFigure();
  const RECT plot = price->GetPlot();
  int unit = 0, decimals = 0;
  page.GetPriceFormat(&unit, &decimals);
  for (int minute : {0, 57, 120, 240}) {
    SCOPED_TRACE(minute);
    const int x = price->PointX(minute);
    TrendPointInfo info{};
    ASSERT_TRUE(page.GetPointInfo(x, (plot.top + plot.bottom) / 2, &info));
    EXPECT_FLOAT_EQ(info.Price, (float)page.Series().Points()[minute].Value / (float)unit);
    EXPECT_EQ(memcmp(info.Stock, &stock->m_code, sizeof(CodeInfo)), 0);
    // The price and the volume of the minute where their figures draw them.
    POINT at;
    ASSERT_TRUE(page.ValueToPoint(minute, &at, price));
    EXPECT_EQ(at.x, x);
    EXPECT_EQ(at.y, price->ValueY(page.Series().Points()[minute].Value));
    ASSERT_TRUE(page.ValueToPoint(minute, &at, page.GetVolumeFigure()));
    EXPECT_EQ(at.y, page.GetVolumeFigure()->ValueY(page.Series().Volumes()[minute]));
  }
  TrendPointInfo info{};
  EXPECT_FALSE(page.GetPointInfo(plot.left - 5, plot.top + 5, &info));  // left of the plot
  EXPECT_FALSE(page.GetPointInfo(plot.left + 5, plot.bottom + 5, &info));
  // A figure of another page, or an index past the day, has no point.
  CCutStockTrend other(nullptr, stock);
  POINT at{0, 0};
  EXPECT_FALSE(page.ValueToPoint(10, &at, other.GetPriceFigure()));
  EXPECT_EQ(at.x, -1);
  EXPECT_EQ(at.y, -1);
  EXPECT_FALSE(page.ValueToPoint(page.Series().Capacity(), &at, price));
  EXPECT_FALSE(page.ValueToPoint(-1, &at, price));
}

}  // namespace
