// Interval statistics over a figure's bars.
#include "charts/kline/KLineStatistics.h"

#include <gtest/gtest.h>

#include <vector>

#include "charts/kline/DrawTechKLine.h"
#include "formula/QvDataSource.h"

namespace {

// Five daily bars with a gap between 20240104 and 20240108, so that a date can fall between two
// bars. Each bar opens 2 below its close and reaches 5 to either side of it, which makes every
// expected price derivable from the closes.
class KLineStatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const int dates[] = {20240102, 20240103, 20240104, 20240108, 20240109};
    const int closes[] = {100, 110, 105, 120, 90};
    for (int i = 0; i < 5; ++i) {
      KLineRecord r{};
      r.nTime = dates[i];
      r.nOpen = closes[i] - 2, r.nClose = closes[i], r.nHigh = closes[i] + 5, r.nLow = closes[i] - 5;
      r.nVolume = 1000 * (i + 1);
      r.nAmount = 10 * (i + 1);
      bars.push_back(r);
    }
    figure.SetKLineData(bars.data(), (int)bars.size(), 0);
  }
  std::vector<KLineRecord> bars;
  RECT area{0, 0, 600, 300};
  // Stays declared after area, since members are initialised in declaration order and the figure
  // is built from area's address.
  CDrawTechKLine figure{&area, "KLINE", 8};
};

TEST_F(KLineStatisticsTest, DatesSearchAndCounts) {
  int nearest;
  EXPECT_EQ(FindBarByDate(&figure, 20240104, &nearest), 2);
  // No bar has this date, so the search reports -1 and leaves the last earlier bar, index 2, in
  // nearest; before the first bar there is none and nearest is -1 too.
  EXPECT_EQ(FindBarByDate(&figure, 20240105, &nearest), -1);
  EXPECT_EQ(nearest, 2);
  EXPECT_EQ(FindBarByDate(&figure, 20231231, &nearest), -1);
  EXPECT_EQ(nearest, -1);
  EXPECT_EQ(CountBarsBetween(&figure, 20240103, 20240108), 3);
  EXPECT_EQ(CountBarsBetween(&figure, 20240105, 20240131), 3);  // the nearest lower bars
  CDrawTechKLine empty{&area, "KLINE", 8};
  // A figure without bars gives -2, distinct from the -1 of a date not found.
  EXPECT_EQ(FindBarByDate(&empty, 20240104, &nearest), -2);
  EXPECT_EQ(CountBarsBetween(&empty, 20240101, 20240131), 0);
}

TEST_F(KLineStatisticsTest, RangeOfDatesAndOfTheSelection) {
  KLineStatistics r;
  r.startDate = 20240103, r.endDate = 20240108;
  // The dates cover bars 1 to 3: open 110 - 2, high 120 + 5, low 105 - 5, and the previous close
  // is that of bar 0.
  ASSERT_EQ(FillStatistics(&figure, &r, 0, 0, nullptr, 0), 1);
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(r.open, 108);
  EXPECT_EQ(r.close, 120);
  EXPECT_EQ(r.high, 125);
  EXPECT_EQ(r.low, 100);
  EXPECT_EQ(r.previousClose, 100);
  EXPECT_DOUBLE_EQ(r.volumeSum, 2000 + 3000 + 4000);
  EXPECT_DOUBLE_EQ(r.closeSum, 110 + 105 + 120);

  // A selection of one bar: that bar's prices.
  KLineStatistics one;
  one.startDate = one.endDate = -1;
  ASSERT_EQ(FillStatistics(&figure, &one, 1, 2.0, nullptr, 0), 1);  // last = 2 + 2
  EXPECT_EQ(one.count, 1);
  EXPECT_EQ(one.open, 88);
  EXPECT_EQ(one.high, 95);
  EXPECT_EQ(one.low, 85);
  EXPECT_EQ(one.close, 90);
  KLineStatistics none;
  none.startDate = none.endDate = -1;
  EXPECT_EQ(FillStatistics(&figure, &none, 3, 10.0, nullptr, 0), 0);  // starts past the bars
}

TEST_F(KLineStatisticsTest, PercentChangesAndAmountTexts) {
  double up, down;
  ASSERT_EQ(GetPercentChanges(&figure, &up, &down), 1);
  // Both changes are measured from the first bar's open, 100 - 2 = 98, to the highest high and the
  // lowest low.
  EXPECT_DOUBLE_EQ(up, (125 - 98) * 100.0 / 98);
  EXPECT_DOUBLE_EQ(down, (85 - 98) * 100.0 / 98);
  // Sums are in thousands: 100000000 x 1000 is 1e11, the point where the larger unit takes over.
  EXPECT_STREQ(FormatAmountSum(100000000, 2), "1.00千亿");
  EXPECT_STREQ(FormatAmountSum(99999000, 2), "999.99亿");
  EXPECT_STREQ(FormatAmountSum(100000, 2), "1.00亿");
  EXPECT_STREQ(FormatAmountSum(99999, 2), "9999.90万");
}

}  // namespace
