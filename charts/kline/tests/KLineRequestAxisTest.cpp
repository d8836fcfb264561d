// The K-line request as it goes on the wire (option and base-bar count) and what the local store
// answers it with; the fixed time axis of the figure.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/KLineBars.h"
#include "charts/kline/tests/KLinePageFixture.h"
#include "localdata/KLineFile.h"
#include "localdata/Records.h"

namespace {

template <class T>
T At(const std::vector<BYTE>& bytes, size_t offset) {
  T value;
  memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

TEST(KLineRequestTest, TheRequestCarriesOption0x80AndTheCountOfBaseBars) {
  const CodeInfo code = SampleStockCode(0x1100, 0);
  struct Case {
    int period, want;
    WORD multiplier, periodCode, count;
  } cases[] = {
      {KPERIOD_DAY, 80, 1, 0x10, 80},        {KPERIOD_WEEK, 80, 7, 0x10, 560},     {KPERIOD_MONTH, 200, 30, 0x10, 6000},
      {KPERIOD_MIN5, 134, 1, 0x30, 134},     {KPERIOD_MIN15, 100, 3, 0x30, 300},   {KPERIOD_MIN60, 80, 12, 0x30, 960},
      {KPERIOD_MIN180, 134, 36, 0x30, 4824}, {KPERIOD_MIN180, 1000, 36, 0x30, 32000},  // 36000 > 32767
      {KPERIOD_MIN180, 2000, 36, 0x30, 32000}, {KPERIOD_MIN1, 500, 1, 0xC0, 500},
  };
  for (const Case& c : cases) {
    const std::vector<BYTE> r = MakeKLineRequest(code, c.period, c.want, 0, 7, 0x1234, 0, 10);
    ASSERT_EQ(r.size(), 44u) << c.period;
    EXPECT_EQ(At<WORD>(r, 0), 0x0402);
    EXPECT_EQ(At<SHORT>(r, 16), 3);
    EXPECT_EQ(At<SHORT>(r, 18), 0x80) << c.period;
    EXPECT_EQ(At<WORD>(r, 20), c.multiplier) << c.period;
    EXPECT_EQ(At<WORD>(r, 28), c.count) << c.period << " " << c.want;
    EXPECT_EQ(At<WORD>(r, 30), c.periodCode) << c.period;
    EXPECT_EQ(memcmp(r.data() + 32, &code, sizeof code), 0);
    EXPECT_EQ(At<int>(r, 40), 0);
  }
}

class KLineStoreAnswerTest : public KLinePageFixture {};

TEST_F(KLineStoreAnswerTest, ThePagesRequestOfAMergedPeriodIsAnsweredWithBaseBars) {
  CStockInfo* stock = Stock(0);
  ASSERT_NE(stock, nullptr);
  std::vector<BarWords> days;
  ASSERT_TRUE(LoadBaseBars(stock->m_code, KPERIOD_DAY, days, 0));
  // A week asks for days, seven a week: the answer holds the day file's bars.
  for (int period : {KPERIOD_WEEK, KPERIOD_MONTH, KPERIOD_DAY}) {
    const std::vector<BYTE> request = MakeKLineRequest(stock->m_code, period, 80, 0, 1, 1, 0, 10);
    std::vector<BYTE> answer;
    ASSERT_TRUE(BuildKLineAnswer(reinterpret_cast<const RequestHead*>(request.data()), answer)) << period;
    const int count = At<int>(answer, 16);
    EXPECT_GE(count, std::min<int>((int)days.size(), At<WORD>(request, 28))) << period;
    EXPECT_EQ(At<int>(answer, 20 + (size_t)(count - 1) * KLINE_ANSWER_RECORD_SIZE), days.back().v[0]) << period;
  }
  // The page's own request: its figure's bars and warm-up, times the multiplier.
  CCutTechAnalysis page(nullptr, stock, 3, KPERIOD_WEEK);
  page.RecalcLayout(&kArea, nullptr, 0);
  SHORT length = 0;
  BYTE* request = page.MakeRequests(&stock->m_code, 1, &length, 0, 0, nullptr, nullptr);
  ASSERT_NE(request, nullptr);
  std::vector<BYTE> bytes(request, request + length);
  delete[] request;
  const int want = std::max(80, page.GetMainFigure()->GetExtraBars() < 30 ? 80 : page.GetMainFigure()->GetExtraBars());
  EXPECT_EQ(At<WORD>(bytes, 28), std::min(want * 7, 32000));
  EXPECT_EQ(At<SHORT>(bytes, 18), 0x80);
}

TEST(KLineFixedAxisTest, PointsSpreadOverTheWidthWithTheirGridColumns) {
  RECT area{0, 0, 600, 300};
  CDrawTechKLine figure(&area, -1, 6);
  ASSERT_TRUE(figure.IsFixedAxis());
  EXPECT_EQ(figure.GetTechObj(), nullptr);
  // Make the plot 482 pixels wide, whatever the value axis takes.
  figure.MoveTo(&area, nullptr);
  RECT plot = figure.GetPlotRect();
  area.right += 482 - (plot.right - plot.left);
  figure.MoveTo(&area, nullptr);
  plot = figure.GetPlotRect();
  ASSERT_EQ(plot.right - plot.left, 482);
  std::vector<KLineRecord> points(241);
  for (int i = 0; i < 241; ++i) points[i] = KLineRecord{20241231, 1000, 1000, 1000, 1000 + i % 7, 0, 10, 0, 0, 0};
  figure.SetPointsPerColumn(30);
  figure.SetKLineData(points.data(), 241, 0);
  // 241 points on 482 pixels: step 2, the first at left + 1.5.
  EXPECT_FLOAT_EQ(figure.GetBarWidth(), 2.0f);
  EXPECT_FLOAT_EQ(figure.GetFixedPointX(0), plot.left + 1.5f);
  EXPECT_FLOAT_EQ(figure.GetFixedPointX(240), plot.left + 481.5f);
  EXPECT_EQ(figure.GetVisibleCount(), 241);
  EXPECT_EQ(figure.GetBarX(241), -1);
  EXPECT_EQ(figure.GetBarX(-1), -1);
  EXPECT_EQ(figure.GetBarX(120), (int)(plot.left + 1.5f + 240));
  // Eight columns of 30 points and one point over (a remainder of 1 is no column): lines at the
  // left, every 30th point and the right.
  const std::vector<int>& grid = figure.GetGridXs();
  ASSERT_EQ(grid.size(), 10u);
  EXPECT_EQ(grid.front(), plot.left);
  EXPECT_EQ(grid[1], (int)figure.GetFixedPointX(30));
  EXPECT_EQ(grid.back(), plot.right);
}

// Zoom level 0 fits the bars into the plot: (width - 2) / bars a bar, bodies a pixel narrower, and
// the right margin of every level (4 %) leaves the oldest bars to scrolling.
TEST(KLineFitAxisTest, LevelZeroSharesThePlotAndLeavesTheOldestToScrolling) {
  struct Case {
    int bars, inner;    // bars held, plot width less the two-pixel edge
    float width, body;  // bar and body width
    int visible;
  } cases[] = {
      {300, 600, 2.0f, 1.0f, 288},  // trunc(600 / 2 x 0.96)
      {200, 600, 3.0f, 1.0f, 192},  // a body of 2 is made odd
      {100, 600, 6.0f, 5.0f, 96},
  };
  for (const Case& c : cases) {
    RECT area{0, 0, 800, 300};
    CDrawTechKLine figure(&area, 0, 0);
    figure.MoveTo(&area, nullptr);
    RECT plot = figure.GetPlotRect();
    area.right += c.inner + 2 - (plot.right - plot.left);
    figure.MoveTo(&area, nullptr);
    plot = figure.GetPlotRect();
    ASSERT_EQ(plot.right - plot.left - 2, c.inner);
    std::vector<KLineRecord> bars((size_t)c.bars, KLineRecord{20241231, 1000, 1010, 990, 1000, 0, 10, 0, 0, 0});
    figure.SetKLineData(bars.data(), c.bars, 0);
    figure.SetZoomLevel(0);
    EXPECT_FLOAT_EQ(figure.GetBarWidth(), c.width) << c.bars;
    EXPECT_FLOAT_EQ(figure.GetBodyWidth(), c.body) << c.bars;
    EXPECT_EQ(figure.GetVisibleCount(), c.visible) << c.bars;
    // The newest bar is shown; the ones left out come by scrolling to the start.
    EXPECT_EQ(figure.GetFirstBar(), c.bars - c.visible) << c.bars;
    figure.SetFirstBar(0);
    EXPECT_EQ(figure.GetFirstBar(), 0) << c.bars;
  }
}

}  // namespace
