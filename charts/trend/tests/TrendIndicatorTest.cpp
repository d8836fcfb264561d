// Formulas on the intraday figures: the minutes as bars, where a dropped formula goes, its lines
// against a plain computation, the page file bringing it back, and its lines on the canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chartbase/FigureSplitter.h"
#include "charts/kline/TechAnalysisObj.h"
#include "charts/kline/tools/DefaultIndicators.h"
#include "charts/trend/DrawTSubFigures.h"
#include "charts/trend/DrawTVolume.h"
#include "charts/trend/tests/TrendPageFixture.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/tests/WindowedChartHost.h"
#include "formula/FormulaLine.h"
#include "win32/Windows.h"
#include "formula/QvDataSource.h"
#include "docking/tests/ArchiveBytes.h"
#include "formula/StockItemInfo.h"
#include "mfc/Archive.h"
#include "mfc/File.h"

namespace {

class TrendIndicatorTest : public TrendPageFixture {
 protected:
  void SetUp() override {
    TrendPageFixture::SetUp();
    kline_demo::InstallDefaultIndicators();
    // A curve drawn over the prices (style 8).
    kline_demo::AddIndicator("PRICEMA", "M5:MA(CLOSE,5);");
    if (CExpression* f = FindIndicatorFormula("PRICEMA", 1)) f->AddStyle(8);
  }
  // The page's prices as a chart reads them: a minute without a trade carries the last price.
  static std::vector<double> Closes(CCutStockTrend& page, int unit) {
    std::vector<double> out;
    double last = page.GetPrevClose();
    for (int i = 0; i < page.GetCount(); ++i) {
      const int v = page.Series().Points()[i].Value;
      if (v != TREND_INVALID && v > 0) last = v;
      out.push_back(last / unit);
    }
    return out;
  }
  static std::vector<double> Ema(const std::vector<double>& x, int n) {
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) y[i] = i == 0 ? x[0] : (2 * x[i] + (n - 1) * y[i - 1]) / (n + 1);
    return y;
  }
};

TEST_F(TrendIndicatorTest, AFormulaOnTheVolumeFigureComputesOverTheMinutesAsBars) {
  CCutStockTrend page(nullptr, Stock(2));
  Open(page);
  ASSERT_GT(page.GetCount(), 30);
  ASSERT_EQ(page.DropIndicator(CCutStockTrend::INDICATOR_DROP_FORMULA, "MACD", 1), 1);
  // Not drawn over the prices and no sub-figure clicked: the volume figure takes it.
  CTrendFigure* volume = page.GetDataFigure(1);
  ASSERT_NE(volume->GetIndicator(), nullptr);
  EXPECT_EQ(page.GetDataFigure(0)->GetIndicator(), nullptr);
  EXPECT_EQ(page.GetFigureFormula(1), "MACD");

  // The bars: the points' prices and minute volumes, the time as the point's "MMDDHHMM".
  int unit = 0, decimals = 0;
  page.GetPriceFormat(&unit, &decimals);
  const std::vector<double> closes = Closes(page, unit);
  ASSERT_EQ((int)page.GetBars().size(), page.GetCount());
  for (int i = 0; i < page.GetCount(); ++i) {
    const KLineRecord& bar = page.GetBars()[(size_t)i];
    EXPECT_DOUBLE_EQ(bar.nClose / (double)unit, closes[(size_t)i]) << i;
    EXPECT_EQ(bar.nOpen, bar.nClose);
    EXPECT_EQ((int)bar.nVolume, page.Series().Volumes()[i]) << i;
    EXPECT_EQ(bar.nTime, atoi(page.GetTimeText(i, 0))) << i;
  }
  // DIF = EMA(CLOSE,12) - EMA(CLOSE,26), DEA = EMA(DIF,9), from the textbook recurrences.
  const std::vector<double> e12 = Ema(closes, 12), e26 = Ema(closes, 26);
  std::vector<double> dif(closes.size());
  for (size_t i = 0; i < closes.size(); ++i) dif[i] = e12[i] - e26[i];
  const std::vector<double> dea = Ema(dif, 9);
  const FormulaLine* difLine = volume->GetIndicator()->GetOutputLine(0);
  const FormulaLine* deaLine = volume->GetIndicator()->GetOutputLine(1);
  ASSERT_TRUE(difLine && deaLine);
  ASSERT_GE(difLine->count, page.GetCount());
  // The engine leaves a difference's first bar and its average's first two without a value, as
  // on the K-line pages.
  for (int i = 2; i < page.GetCount(); ++i) {
    EXPECT_NEAR(difLine->values[i].value, dif[(size_t)i], 1e-9) << i;
    EXPECT_NEAR(deaLine->values[i].value, dea[(size_t)i], 1e-9) << i;
  }
  double low = 0, high = 0;
  ASSERT_TRUE(volume->GetIndicatorRange(&low, &high));
  EXPECT_LE(low, high);

  // A new push extends the bars and the lines with it.
  const int before = page.GetCount();
  page.TakeAnswer(QuotePush(Stock(2)->m_code).data(), (int)QuotePush(Stock(2)->m_code).size());
  EXPECT_GE((int)page.GetBars().size(), before);

  // The same formula dropped again takes it off; the page file then names none.
  ASSERT_EQ(page.DropIndicator(CCutStockTrend::INDICATOR_DROP_FORMULA, "MACD", 1), 1);
  EXPECT_EQ(volume->GetIndicator(), nullptr);
  EXPECT_TRUE(page.GetFigureFormula(1).IsEmpty());
}

TEST_F(TrendIndicatorTest, WhereADroppedFormulaGoes) {
  struct Case {
    const char* what;
    const char* formula;
    int clicked;  // data figure pressed before the drop, -1 none
    int style;    // page mode bits
    int figure;   // figure that takes it, -1 none
  } cases[] = {
      {"a curve over the prices", "PRICEMA", -1, 0, 0},
      {"an indicator, nothing clicked", "MACD", -1, 0, 1},
      {"an indicator after a press on the volume ratio figure", "MACD", 2, 0, 2},
      {"an unknown formula", "NOSUCH", -1, 0, -1},
      {"the multi-day page draws its own lines", "MACD", -1, TrendStyleMultiDay, -1},
      {"the TICK page too", "MACD", -1, TrendStyleTick, -1},
      {"and the embedded page", "MACD", -1, TrendStyleEmbedded, -1},
  };
  for (const Case& c : cases) {
    // The multi-day mode is taken after the stock (a stock switch returns to one day).
    CCutStockTrend page(nullptr, Stock(2), c.style & ~TrendStyleMultiDay);
    Open(page);
    if (c.style & TrendStyleMultiDay) page.ShowSeveralDays(2);
    if (c.clicked >= 0) {
      page.SetSubFigureType(TREND_SUB_VOLUME_RATIO, FALSE);
      CTrendFigure* f = page.GetDataFigure(c.clicked);
      ASSERT_TRUE(f->IsShown()) << c.what;
      const RECT plot = f->GetPlot();
      page.OnLButtonDown(0, (plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2, nullptr);
    }
    EXPECT_EQ(page.DropIndicator(CCutStockTrend::INDICATOR_DROP_FORMULA, c.formula, 1), c.figure >= 0 ? 1 : 0) << c.what;
    for (int i = 0; i < 5; ++i)
      if (CTrendFigure* f = page.GetDataFigure(i)) { EXPECT_EQ(f->GetIndicator() != nullptr, i == c.figure) << c.what << " figure " << i; }
  }
}

TEST_F(TrendIndicatorTest, ThePageFileBringsTheFiguresFormulasBack) {
  const WORD format = GetPageFileFormat();
  SetPageFileFormat(3);
  CCutStockTrend saved(nullptr, Stock(4));
  Open(saved);
  ASSERT_EQ(saved.DropIndicator(CCutStockTrend::INDICATOR_DROP_FORMULA, "PRICEMA", 1), 1);
  ASSERT_EQ(saved.DropIndicator(CCutStockTrend::INDICATOR_DROP_FORMULA, "MACD", 1), 1);
  CCutStockTrend loaded(nullptr, Stock(4));
  Open(loaded);
  ASSERT_TRUE(LoadFromBytes(StoreToBytes(saved), loaded));
  EXPECT_EQ(loaded.GetDataFigure(0)->GetIndicatorName(), "PRICEMA");
  EXPECT_EQ(loaded.GetDataFigure(1)->GetIndicatorName(), "MACD");
  // Computed over the loaded page's minutes at once.
  const FormulaLine* line = loaded.GetDataFigure(1)->GetIndicator()->GetOutputLine(0);
  ASSERT_NE(line, nullptr);
  EXPECT_GE(line->count, loaded.GetCount());
  SetPageFileFormat(format);
}

TEST_F(TrendIndicatorTest, TheFormulaLinesReplaceTheVolumesOnTheCanvas) {
  CCutStockTrend page(nullptr, Stock(2));
  Open(page);
  TrendCanvas before(1200, 800);
  before.Paint(page);
  ASSERT_EQ(page.DropIndicator(CCutStockTrend::INDICATOR_DROP_FORMULA, "MACD", 1), 1);
  TrendCanvas after(1200, 800);
  after.Paint(page);
  const FormulaLine* dif = page.GetDataFigure(1)->GetIndicator()->GetOutputLine(0);
  const COLORREF pen = dif->pen.color & 0xFFFFFF;
  const RECT plot = page.GetDataFigure(1)->GetPlot();
  auto count = [&](const TrendCanvas& canvas) {
    int n = 0;
    for (int y = plot.top; y < plot.bottom; ++y)
      for (int x = plot.left; x < plot.right; x += 1) n += canvas.At(x, y) == pen;
    return n;
  };
  // The DIF line's colour fills a line's worth of pixels across the plot once the formula is on.
  EXPECT_GT(count(after), count(before) + (plot.right - plot.left) / 2);
}

TEST_F(TrendIndicatorTest, APlainDrawingLeavesTheFormulaOutAndTheTitleLineCanGo) {
  CCutStockTrend page(nullptr, Stock(2));
  Open(page);
  ASSERT_EQ(page.DropIndicator(CCutStockTrend::INDICATOR_DROP_FORMULA, "PRICEMA", 1), 1);
  CTrendFigure* price = page.GetDataFigure(0);
  // A colour nothing else on the page has.
  const COLORREF curve = RGB(1, 254, 3);
  price->GetIndicator()->GetOutputLine(0)->pen.color = curve;
  const RECT plot = price->GetPlot();
  auto pixels = [&](auto draw) {
    TrendCanvas canvas(1200, 800);
    draw(canvas);
    int n = 0;
    for (int y = plot.top; y < plot.bottom; ++y)
      for (int x = plot.left; x < plot.right; ++x) n += canvas.At(x, y) == curve;
    return n;
  };
  const int drawn = pixels([&](TrendCanvas& c) { price->Draw(&c.dc, nullptr); });
  const int plain = pixels([&](TrendCanvas& c) { price->DrawPlain(&c.dc, nullptr); });
  EXPECT_GT(drawn, (plot.right - plot.left) / 2);
  EXPECT_LT(plain, drawn / 4);

  // Off: the plot takes the title band; on again: back where it was.
  page.ShowTitle(0);
  RECT area;
  price->GetArea(&area);
  EXPECT_EQ(price->GetPlot().top, area.top);
  page.ShowTitle(1);
  EXPECT_EQ(price->GetPlot().top, plot.top);
  page.ShowTitle(2);
  EXPECT_TRUE(price->GetDisplayName().IsEmpty());
}

TEST_F(TrendIndicatorTest, TheSplitterBarsLieUnderThePriceAndTheVolumesAndKeepAMovedSplit) {
  struct Case {
    int kind;
    BOOL lowerBar;  // 0x10001 between the volumes and the sub-figure
  } cases[] = {{TREND_SUB_VOLUME, FALSE}, {TREND_SUB_OPEN_INTEREST, FALSE}, {TREND_SUB_VOLUME_RATIO, TRUE},
               {TREND_SUB_BUY_SELL, TRUE}};
  for (const Case& c : cases) {
    CCutStockTrend page(nullptr, Stock(2));
    Open(page);
    page.SetSubFigureType(c.kind, FALSE);
    page.RecalcLayout(&kArea, nullptr, 0);
    RECT price, volume;
    page.GetDataFigure(0)->GetArea(&price);
    page.GetDataFigure(1)->GetArea(&volume);
    EXPECT_EQ(page.SplitterAt(600, price.bottom), page.GetSplitter(0)) << c.kind;
    EXPECT_EQ(page.SplitterAt(600, volume.bottom) == page.GetSplitter(1), c.lowerBar) << c.kind;
    EXPECT_EQ(page.SplitterAt(600, (price.top + price.bottom) / 2), nullptr) << c.kind;
  }
  // A bar moved 100 pixels up (as a drag leaves it): the figures follow and a new layout of the
  // same area keeps the split.
  CCutStockTrend page(nullptr, Stock(2));
  Open(page);
  CFigureSplitter* bar = page.GetSplitter(0);
  RECT r;
  bar->GetAreaRect(&r);
  OffsetRect(&r, 0, -100);
  bar->CQvDrawObj::MoveTo(&r, nullptr);
  bar->Relayout();
  RECT price;
  page.GetDataFigure(0)->GetArea(&price);
  const int moved = price.bottom;
  page.RecalcLayout(&kArea, nullptr, 1);
  page.GetDataFigure(0)->GetArea(&price);
  EXPECT_NEAR(price.bottom, moved, 1);
  EXPECT_EQ(page.SplitterAt(600, price.bottom), bar);
}

TEST_F(TrendIndicatorTest, DraggingTheBarUnderThePriceFigureMovesTheSplit) {
  // The bar captures the mouse on the host's window while it is dragged.
  WindowedChartHost host(1200, 800);
  CCutStockTrend page(nullptr, Stock(2));
  Open(page);
  page.RecalcLayout(&kArea, &host, 0);
  RECT price;
  page.GetDataFigure(0)->GetArea(&price);
  const int from = price.bottom, to = price.bottom - 120;
  PostMessage(host.window, WM_MOUSEMOVE, 0, MAKELPARAM(600, to));
  PostMessage(host.window, WM_LBUTTONUP, 0, MAKELPARAM(600, to));
  EXPECT_EQ(page.OnLButtonDown(0, 600, from, nullptr), 1);
  page.GetDataFigure(0)->GetArea(&price);
  EXPECT_NEAR(price.bottom, to, 2);
  RECT volume;
  page.GetDataFigure(1)->GetArea(&volume);
  EXPECT_NEAR(volume.top, to, 3);
  EXPECT_EQ(page.SplitterAt(600, price.bottom), page.GetSplitter(0));
}

}  // namespace
