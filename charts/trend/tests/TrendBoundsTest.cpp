// Values from a station at the ends of their types: the buy/sell force difference, the leading
// index's line of a day answer and pushed prices and volumes stay within an int (a signed
// overflow or a double beyond an int is undefined, and the checked build stops on it).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "charts/trend/DrawTSubFigures.h"
#include "charts/trend/TrendSeries.h"
#include "charts/trend/tests/TrendPageFixture.h"

namespace {

class TrendBoundsTest : public TrendPageFixture {};

// The bars of buy minus sell stand on a zero line: the larger pull up from it, the others down,
// whatever the sizes.
TEST_F(TrendBoundsTest, BuyMinusSellBarsTakeTheWholeRangeOfTheForces) {
  const struct {
    int buy, sell;
  } cases[] = {{INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}, {INT_MAX - 1, -2}, {0, INT_MIN}, {5, 3}};
  for (const auto& c : cases) {
    CDrawTBuySellForce figure;
    figure.SetCapacity(4);
    const RECT area{0, 0, 400, 300};
    figure.MoveTo(&area, nullptr);
    // Two points: the case and its mirror, so both directions are drawn.
    const int buy[2] = {c.buy, c.sell}, sell[2] = {c.sell, c.buy};
    const void* series[2] = {buy, sell};
    TrendFigureData data;
    data.Count = 2;
    data.SeriesCount = 2;
    data.Series = series;
    figure.SetData(data);
    TrendCanvas canvas(400, 300);
    figure.DrawPane(&canvas.dc, area);
    EXPECT_EQ(figure.GetCount(), 2);
    EXPECT_FALSE(figure.GetLegendText().IsEmpty());
  }
}

// A leading index's day answer: its line is the close moved by the float lead, within an int.
TEST_F(TrendBoundsTest, TheLeadingLineOfADayStaysWithinAnInt) {
  const struct {
    int prevClose;
    float ratio;
    int line;
  } cases[] = {{2000000, 150.0f, 2030000},
               {INT_MAX, 1e30f, INT_MAX},
               {INT_MAX, -1e30f, INT_MIN},
               {2000000, std::numeric_limits<float>::quiet_NaN(), 0},
               {2000000, std::numeric_limits<float>::infinity(), INT_MAX}};
  for (const auto& c : cases) {
    std::vector<DayPoint> points(2);
    for (DayPoint& p : points) p = DayPoint{2000000, 100, c.ratio, {0, 0}};
    TrendDayView day;
    day.header.PrevClose = c.prevClose;
    day.count = 2;
    day.points = points.data();
    TrendStockContext stock;
    stock.market = 0x1100;
    stock.leadingIndex = TRUE;
    CTrendSeries series;
    series.SetCapacity(241);
    ASSERT_EQ(series.TakeDay(day, stock), 2);
    EXPECT_EQ(series.Averages()[1], c.line) << c.prevClose << " " << c.ratio;
  }
}

// Pushed records whose volume leaps to the type's end, or a price at it: the minute volume and the
// average stay within an int.
TEST_F(TrendBoundsTest, PushedVolumesAndPricesAtTheirEndsStayWithinAnInt) {
  const struct {
    int price;
    DWORD volume;
  } cases[] = {{INT_MAX, 0xFFFFFFFFu}, {1, 0xFFFFFFFFu}, {INT_MAX, 1}};
  for (const auto& c : cases) {
    std::vector<BYTE> answer(TREND_ANSWER_POINTS + 8, 0);
    const SHORT one = 1;
    memcpy(&answer[16], &one, 2);
    const int price = 1000;
    const DWORD volume = 10;
    memcpy(&answer[TREND_ANSWER_POINTS], &price, 4);
    memcpy(&answer[TREND_ANSWER_POINTS + 4], &volume, 4);
    TrendAnswerView view;
    ASSERT_TRUE(ReadTrendAnswer(answer.data(), (int)answer.size(), &view));
    TrendStockContext stock;
    stock.market = 0x1101;
    stock.prevClose = 1000;
    stock.avgVolume = 1;
    CTrendSeries series;
    ASSERT_EQ(series.TakeTrendPoints(view, stock, 241), 1);
    for (int minute : {0, 5}) {
      RealtimeRecord r;
      r.minute = minute;
      r.price = c.price;
      r.volume = c.volume;
      EXPECT_GE(series.ApplyRealtime(r, stock, 0), 0);
    }
    EXPECT_EQ(series.Count(), 6);
    EXPECT_GE(series.Volumes()[0], 0);
    EXPECT_GE(series.Averages()[5], 0);
  }
}

}  // namespace
