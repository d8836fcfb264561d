// The minute series from answers and pushes, checked against plain loops over the same input.
#include "charts/trend/TrendSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Minute {
  int price;
  DWORD cumulative;
};

// A 0x0301 answer of the minutes with the quote's open.
std::vector<BYTE> Answer(const std::vector<Minute>& minutes, int open) {
  std::vector<BYTE> p(TREND_ANSWER_POINTS + 8 * minutes.size(), 0);
  const SHORT n = (SHORT)minutes.size();
  memcpy(&p[16], &n, 2);
  memcpy(&p[TREND_ANSWER_QUOTE], &open, 4);
  for (size_t i = 0; i < minutes.size(); ++i) {
    memcpy(&p[TREND_ANSWER_POINTS + 8 * i], &minutes[i].price, 4);
    memcpy(&p[TREND_ANSWER_POINTS + 8 * i + 4], &minutes[i].cumulative, 4);
  }
  return p;
}

class TrendSeriesTest : public ::testing::Test {
 protected:
  CTrendSeries Take(const std::vector<Minute>& minutes, WORD market, int open = 10000) {
    m_bytes = Answer(minutes, open);
    TrendAnswerView view;
    EXPECT_TRUE(ReadTrendAnswer(m_bytes.data(), (int)m_bytes.size(), &view));
    m_stock.market = market;
    m_stock.prevClose = 9900;
    m_stock.avgVolume = 5000;
    CTrendSeries s;
    s.TakeTrendPoints(view, m_stock, 241);
    return s;
  }
  std::vector<BYTE> m_bytes;
  TrendStockContext m_stock;
};

TEST_F(TrendSeriesTest, AveragesVolumesAndRatiosFollowTheTextbook) {
  // A Shenzhen share (0x12xx): no opening-price rule.
  const std::vector<Minute> minutes = {{10010, 300}, {10020, 800}, {0, 800}, {10040, 1000}, {10000, 1600}};
  CTrendSeries s = Take(minutes, 0x2211);
  ASSERT_EQ(s.Count(), 5);
  // Hong Kong minutes carry per-minute volumes: they add up.
  double cumVolume = 0, amount = 0;
  int lastPrice = 0;
  for (int i = 0; i < 5; ++i) {
    const int price = minutes[i].price > 0 ? minutes[i].price : lastPrice;
    const int volume = (int)minutes[i].cumulative;
    cumVolume += volume;
    amount += (double)volume * price;
    lastPrice = price;
    EXPECT_EQ(s.Volumes()[i], volume) << i;
    EXPECT_EQ(s.Averages()[i], (int)(amount / cumVolume + 0.5)) << i;
    // The volume per point so far against the average day's per point (241 points), x 100, rounded
    // as the quote board and the right panel show it.
    const double perPoint = cumVolume / (i + 1), averagePerPoint = 5000.0 / 241;
    EXPECT_EQ(s.VolumeRatios()[i], (int)std::floor(perPoint / averagePerPoint * 100 + 0.5)) << i;
  }

  // A domestic share with cumulative volumes: the volume of a minute is the growth.
  const std::vector<Minute> cumulative = {{0, 0}, {10010, 300}, {10020, 800}, {0, 800}, {10040, 1000}};
  CTrendSeries d = Take(cumulative, 0x1211, 10005);
  const int expectVolumes[] = {0, 300, 500, 0, 200};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d.Volumes()[i], expectVolumes[i]) << i;
  // Before the first trade the minutes show the opening price, and so does the first traded one;
  // the average equals the price until volume is traded.
  EXPECT_EQ((int)d.Points()[0].Value, 10005);
  EXPECT_EQ(d.Averages()[0], 10005);
  EXPECT_EQ((int)d.Points()[1].Value, 10005);
  EXPECT_EQ((int)d.Points()[2].Value, 10020);
  EXPECT_EQ((int)d.Points()[3].Value, 10020);  // no price and no volume: the minute before
  const double avg = (300.0 * 10005 + 500.0 * 10020 + 200.0 * 10040) / 1000.0;
  EXPECT_EQ(d.Averages()[4], (int)(avg + 0.5));
}

// Server volumes past an int (found by fuzzing live pages): a minute's growth is capped to the int
// range, never converted out of it; the cumulative volume keeps the real figure.
TEST_F(TrendSeriesTest, VolumesBeyondAnIntAreCapped) {
  const struct {
    WORD market;
    std::vector<Minute> minutes;
    std::vector<int> volumes;
  } cases[] = {
      {0x1211, {{10010, 4280000000u}, {10020, 4290000000u}}, {INT32_MAX, 10000000}},
      {0x2301, {{10010, 4280000000u}, {10020, 5}}, {INT32_MAX, INT32_MIN}},
  };
  for (const auto& c : cases) {
    CTrendSeries s = Take(c.minutes, c.market);
    ASSERT_EQ(s.Count(), (int)c.volumes.size());
    for (size_t i = 0; i < c.volumes.size(); ++i) EXPECT_EQ(s.Volumes()[i], c.volumes[i]) << c.market << " " << i;
  }
}

TEST_F(TrendSeriesTest, PushesMoveTheLastMinuteAndFillGaps) {
  CTrendSeries s = Take({{10000, 100}, {10010, 300}, {10020, 600}}, 0x1211);
  ASSERT_EQ(s.Count(), 3);
  RealtimeRecord r;
  // An earlier minute still updates the last point.
  r.minute = 1;
  r.price = 10050;
  r.volume = 700;
  r.bidVolume = 11;
  r.askVolume = 22;
  EXPECT_EQ(s.ApplyRealtime(r, m_stock, 0), 2);
  EXPECT_EQ(s.Count(), 3);
  EXPECT_EQ((int)s.Points()[2].Value, 10050);
  EXPECT_EQ(s.Volumes()[2], 300 + 100);
  EXPECT_EQ(s.BuyForces()[2], 11);
  // Three minutes past the last point: two minutes copy the price with no volume.
  r.minute = 5;
  r.price = 10100;
  r.volume = 900;
  EXPECT_EQ(s.ApplyRealtime(r, m_stock, 0), 2);
  ASSERT_EQ(s.Count(), 6);
  for (int m : {3, 4}) {
    EXPECT_EQ((int)s.Points()[m].Value, 10050) << m;
    EXPECT_EQ(s.Volumes()[m], 0) << m;
    EXPECT_EQ(s.Averages()[m], s.Averages()[2]) << m;
  }
  EXPECT_EQ((int)s.Points()[5].Value, 10100);
  EXPECT_EQ(s.Volumes()[5], 200);
  // A stale record with less volume takes none back; a minute outside the day changes nothing.
  r.minute = 5;
  r.volume = 100;
  r.price = 10090;
  s.ApplyRealtime(r, m_stock, 0);
  EXPECT_EQ(s.Volumes()[5], 200);
  EXPECT_DOUBLE_EQ(s.CumVolume(), 900);
  r.minute = 241;
  EXPECT_EQ(s.ApplyRealtime(r, m_stock, 0), -1);
  r.minute = -3;
  EXPECT_EQ(s.ApplyRealtime(r, m_stock, 0), -1);
}

TEST_F(TrendSeriesTest, TickModeAddsAPointOnlyWhenVolumeGrew) {
  CTrendSeries s;
  s.SetCapacity(2);
  TrendStockContext stock;
  stock.market = 0x1211;
  stock.prevClose = 9900;
  RealtimeRecord r;
  r.minute = 10;
  r.price = 10000;
  r.volume = 100;
  EXPECT_EQ(s.ApplyRealtimeTick(r, stock), 0);
  EXPECT_EQ(s.ApplyRealtimeTick(r, stock), -1);  // no growth: no point
  r.volume = 300;
  r.price = 10010;
  EXPECT_EQ(s.ApplyRealtimeTick(r, stock), 1);
  r.volume = 400;
  // The arrays grow when fewer than three slots are free.
  EXPECT_EQ(s.ApplyRealtimeTick(r, stock), 2);
  EXPECT_GE(s.Capacity(), 102);
  EXPECT_EQ(s.Volumes()[2], 100);
  EXPECT_EQ((DWORD)s.Points()[1].InfoGroup, 10u);
}

TEST_F(TrendSeriesTest, OpenInterestRepeatsZerosAndFillsLeadingOnes) {
  std::vector<BYTE> p(20 + 4 * 4, 0);
  const SHORT n = 4;
  memcpy(&p[16], &n, 2);
  const int values[] = {0, 0, 500, 0};
  memcpy(&p[20], values, sizeof values);
  TrendValuesView view;
  ASSERT_TRUE(ReadTrendValues(p.data(), (int)p.size(), 4, &view));
  CTrendSeries a;
  a.TakeOpenInterest(view, TRUE, 241);
  EXPECT_EQ(a.OpenInterests()[0], 500);
  EXPECT_EQ(a.OpenInterests()[3], 500);
  CTrendSeries b;
  b.TakeOpenInterest(view, FALSE, 241);
  EXPECT_EQ(b.OpenInterests()[0], 0);
  EXPECT_EQ(b.OpenInterests()[3], 500);
}

TEST_F(TrendSeriesTest, PushedTicksExtendTheDay) {
  CTrendSeries s = Take({{10000, 100}, {10010, 300}}, 0x1211);
  TickItem t{};
  t.nMinute = 4;
  t.nPrice = 10030;
  t.dwVolume = 50;  // the minute's own volume
  EXPECT_GE(s.ApplyPushedTick(t, m_stock), 0);
  ASSERT_EQ(s.Count(), 5);
  EXPECT_EQ((int)s.Points()[2].Value, (int)s.Points()[1].Value);
  EXPECT_EQ(s.Volumes()[4], 50);
  t.nMinute = 500;
  EXPECT_EQ(s.ApplyPushedTick(t, m_stock), -1);
}

}  // namespace
