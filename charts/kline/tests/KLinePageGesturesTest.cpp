// The K-line page as the mouse and the menus change it: the opening width, panning by dragging,
// stretching the value axis, the axis menu's flip and inverse rate, the statistics of a selected
// range and the memo marks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/KLineStatistics.h"
#include "charts/kline/tests/KLinePageFixture.h"
#include "foundation/ProgramPaths.h"
#include "localdata/StoreFile.h"
#include "market/MarketFiles.h"

namespace {

class KLineGesturesTest : public KLinePageFixture {};

TEST_F(KLineGesturesTest, APageOpensWithItsBarsFillingTheWidth) {
  struct Case {
    int period;
  } cases[] = {{KPERIOD_DAY}, {KPERIOD_WEEK}, {KPERIOD_MONTH}, {KPERIOD_MIN60}};
  for (const Case& c : cases) {
    CCutTechAnalysis page(nullptr, Stock(0), 3, c.period);
    page.RecalcLayout(&kArea, nullptr, 0);
    CDrawTechKLine* main = page.GetMainFigure();
    const RECT plot = main->GetPlotRect();
    const int n = page.GetShownCount();
    ASSERT_GT(n, 0);
    if (n * 80 < plot.right - plot.left) {
      // Too few even for the widest bars: those, the rest of the plot empty.
      EXPECT_EQ(main->GetZoomLevel(), KLINE_ZOOM_LEVELS - 1);
      continue;
    }
    const int last = main->GetBarX(main->GetFirstBar() + main->GetVisibleCount() - 1);
    // The newest bar is shown and the bars reach across nine tenths of the plot or more.
    EXPECT_EQ(main->GetFirstBar() + main->GetVisibleCount(), n) << c.period;
    EXPECT_GT(last - plot.left, (plot.right - plot.left) * 9 / 10) << c.period << " " << n;
    // Fewer bars than the opening width (six pixels a bar) holds are fitted into the width.
    const BOOL few = n < (int)((plot.right - plot.left - 2) / 6.0 * 0.96);
    EXPECT_EQ(main->GetZoomLevel() == 0, few) << c.period << " " << n;
    // Fitted bars share the width; the right margin every level keeps leaves the oldest out
    // (the newest shown, the rest reached by scrolling).
    if (few) {
      const float fitted = (float)(plot.right - plot.left - 2) / n;
      const int visible = (int)((plot.right - plot.left - 2) / fitted * 0.96);
      EXPECT_EQ(main->GetVisibleCount(), visible) << c.period;
      EXPECT_EQ(main->GetFirstBar(), n - visible) << c.period << " " << n;
    }
    // Every figure shows the same bars.
    for (int p = 1; p < page.GetPaneCount(); ++p)
      EXPECT_EQ(page.GetPane(p)[0]->GetFirstBar(), main->GetFirstBar()) << c.period;
  }
}

TEST_F(KLineGesturesTest, DraggingPansTheBarsAndTheValueAxisStretchesTheScale) {
  CCutTechAnalysis page(nullptr, Stock(1), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CDrawTechKLine* main = page.GetMainFigure();
  const RECT plot = main->GetPlotRect();
  const int first = main->GetFirstBar();
  const int width = (int)main->GetBarWidth();
  ASSERT_GT(width, 0);
  const int y = (plot.top + plot.bottom) / 2;
  // Pressed and dragged 30 bars to the right: the bars 30 older come into view, in every pane.
  page.OnLButtonDown(MK_LBUTTON, plot.left + 200, y, nullptr);
  page.OnMouseMove(MK_LBUTTON, plot.left + 200 + 30 * width, y, nullptr);
  EXPECT_EQ(main->GetFirstBar(), first - 30);
  EXPECT_EQ(page.GetPane(2)[0]->GetFirstBar(), first - 30);
  // A drag is no click: no cross-hair stays.
  EXPECT_EQ(page.GetCursorBar(), -1);
  EXPECT_FALSE(page.IsCrossHairOn());
  page.OnLButtonUp(0, plot.left + 200 + 30 * width, y, nullptr);
  // A click without moving still turns the cross-hair on.
  page.OnLButtonDown(MK_LBUTTON, plot.left + 200, y, nullptr);
  page.OnLButtonUp(0, plot.left + 200, y, nullptr);
  EXPECT_TRUE(page.IsCrossHairOn());
  page.OnKeyDown(VK_ESCAPE, 1, 0, nullptr);

  // The value axis dragged down by 40 pixels: the top of the scale rises by 40 pixels' worth.
  RECT area;
  main->GetArea(&area);
  const BOOL right = GetPublicData()->TestSwitch(0x100000);
  const int axisX = right ? plot.right + 5 : (area.left + plot.left) / 2;
  ASSERT_TRUE(main->IsOnValueAxis(axisX, y));
  const double low = main->GetScaleMin(), high = main->GetScaleMax();
  const double perPixel = (high - low) / (plot.bottom - plot.top);
  page.OnLButtonDown(MK_LBUTTON, axisX, y, nullptr);
  page.OnMouseMove(MK_LBUTTON, axisX, y + 40, nullptr);
  page.OnLButtonUp(0, axisX, y + 40, nullptr);
  // The lower bound moves instead with "日线图, 纵向从底部开始缩放".
  const BOOL bottom = GetPublicData()->TestSwitch(0x40);
  EXPECT_NEAR(main->GetValueMax(), bottom ? high : high + 40 * perPixel, perPixel / 100);
  EXPECT_NEAR(main->GetValueMin(), bottom ? low - 40 * perPixel : low, perPixel / 100);
  EXPECT_FALSE(page.IsCrossHairOn());
}

TEST_F(KLineGesturesTest, TheAxisMenuFlipsTheChartAndInvertsExchangeRates) {
  CCutTechAnalysis page(nullptr, Stock(1), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CDrawTechKLine* main = page.GetMainFigure();
  const double low = main->GetValueMin(), high = main->GetValueMax();
  ASSERT_LT(low, high);
  EXPECT_EQ(page.OnCommand(28736), 1);  // 坐标翻转
  EXPECT_TRUE(main->IsFlipped());
  EXPECT_DOUBLE_EQ(main->GetValueMin(), high);
  EXPECT_TRUE(page.GetPane(0)[1]->IsFlipped());  // the averages over it turn with it
  // The highest price now lies at the bottom of the plot.
  const RECT plot = main->GetPlotRect();
  EXPECT_EQ(main->ValueToY(high), plot.bottom);
  page.OnCommand(28736);
  EXPECT_FALSE(main->IsFlipped());
  // The rates inverted: 1/r in the same unit, high and low changing places.
  std::vector<BarWords> bars(1);
  bars[0].v[1] = 8000, bars[0].v[2] = 8000, bars[0].v[3] = 5000, bars[0].v[4] = 6250;
  InvertRates(bars, 10000);
  EXPECT_EQ(bars[0].v[1], 12500);
  EXPECT_EQ(bars[0].v[2], 20000);
  EXPECT_EQ(bars[0].v[3], 12500);
  EXPECT_EQ(bars[0].v[4], 16000);
}

TEST_F(KLineGesturesTest, TheSelectedRangesStatisticsAreItsBars) {
  CCutTechAnalysis page(nullptr, Stock(2), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CDrawTechKLine* main = page.GetMainFigure();
  const RECT plot = main->GetPlotRect();
  const int a = main->GetFirstBar() + 10, b = main->GetFirstBar() + 29;
  const int y = (plot.top + plot.bottom) / 2;
  // A right-button drag over bars a..b selects them (the range menu would show).
  page.OnRButtonDown(0, main->GetBarX(a), y, nullptr, 0);
  page.OnRButtonUp(0, main->GetBarX(b), y, nullptr, 0);
  ASSERT_TRUE(page.HasRangeSelection());
  KLineStatistics s;
  ASSERT_EQ(page.FillSelectionStatistics(&s), 1);
  EXPECT_EQ(s.count, b - a + 1);
  const BarWords* bars = page.GetBars();
  EXPECT_EQ(s.open, bars[a].v[1]);
  EXPECT_EQ(s.close, bars[b].v[4]);
  int high = bars[a].v[2], low = bars[a].v[3];
  double volume = 0;
  for (int i = a; i <= b; ++i) high = std::max(high, bars[i].v[2]), low = std::min(low, bars[i].v[3]), volume += (unsigned)bars[i].v[6];
  EXPECT_EQ(s.high, high);
  EXPECT_EQ(s.low, low);
  EXPECT_DOUBLE_EQ(s.volumeSum, volume);
  EXPECT_EQ(s.previousClose, bars[a - 1].v[4]);
  // The command keeps them for the statistics window.
  EXPECT_EQ(page.OnCommand(28716), 1);
  EXPECT_EQ(page.GetLastStatistics().count, b - a + 1);
}

TEST_F(KLineGesturesTest, TheStocksMemosMarkTheirDaysWithTheirTitlesAsTips) {
  CStockInfo* stock = Stock(3);
  ASSERT_NE(stock, nullptr);
  int date;
  {
    CCutTechAnalysis probe(nullptr, stock, 3, KPERIOD_DAY);
    ASSERT_GT(probe.GetShownCount(), 20);
    date = probe.GetBars()[probe.GetShownCount() - 5].v[0];
  }
  // The memo book's index: two entries on that day, one on another.
  CString code(stock->m_code.szCode, 6);
  code.TrimRight();
  const CString folder = GetMarketFileFolder(MARKET_FOLDER_MEMO) + code + "\\";
  CreatePathFolders(folder, TRUE);
  std::string index;
  for (auto [day, title] : {std::pair<int, const char*>{date, "first"}, {date, "second"}, {19990101, "old"}}) {
    std::string record(335, '\0');
    memcpy(&record[5], title, strlen(title));
    memcpy(&record[195], &day, 4);
    index += record;
  }
  ASSERT_TRUE(WriteFileWhole(folder + code + ".idx", index.data(), index.size()));
  CCutTechAnalysis page(nullptr, stock, 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  const int bar = page.GetShownCount() - 5;
  EXPECT_TRUE(page.GetBars()[bar].v[8] & BAR_MARK_INDEX_FILE);
  EXPECT_FALSE(page.GetBars()[bar - 1].v[8] & BAR_MARK_INDEX_FILE);
  CDrawTechKLine* main = page.GetMainFigure();
  const RECT plot = main->GetPlotRect();
  CString title, text;
  ASSERT_TRUE(main->GetMarkTip(bar, main->GetBarX(bar), plot.bottom - 25, title, text));
  EXPECT_EQ(title, "备忘录提示");
  EXPECT_EQ(text, "1、first\r\n2、second\r\n");
}

}  // namespace
