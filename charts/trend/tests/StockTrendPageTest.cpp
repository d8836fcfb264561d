// The stock intraday page on the sample data: the day's minutes from the local store with the
// average line, volumes and the volume ratio; pushes moving the last minute; the cursor, the keys,
// the sub-figures, the export; what is painted, by pixels.
#include "display/Desktop.h"
#include "foundation/FileRoutines.h"
#include "charts/trend/CutStockTrend.h"

#include <gtest/gtest.h>

#include <cmath>

#include "charts/trend/DrawTSubFigures.h"
#include "charts/trend/DrawTVolume.h"
#include "charts/trend/tests/TrendPageFixture.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/PaneFactory.h"
#include "testing/TempFolder.h"
#include "win32/RecordingDC.h"

namespace {

class StockTrendPageTest : public TrendPageFixture {};

TEST_F(StockTrendPageTest, TheDayComesFromTheStoreWithItsAverageAndVolumes) {
  CStockInfo* stock = Stock(3);
  ASSERT_NE(stock, nullptr);
  CCutStockTrend page(nullptr, stock, 0, TREND_SUB_VOLUME_RATIO);
  const auto answers = Open(page);
  ASSERT_FALSE(answers.empty());
  ASSERT_EQ(page.GetCount(), 241);
  // The same minutes read straight from the answer's bytes, with plain loops.
  TrendAnswerView view;
  ASSERT_TRUE(ReadTrendAnswer(answers[0].data(), (int)answers[0].size(), &view));
  int open;
  memcpy(&open, view.quote, 4);
  double cum = 0, amount = 0;
  BOOL traded = FALSE;
  for (int i = 0; i < 241; ++i) {
    const int volume = view.points[i].Volume > cum ? (int)(view.points[i].Volume - cum) : 0;
    if (view.points[i].Volume > cum) cum = view.points[i].Volume;
    int price = view.points[i].Price > 0 ? view.points[i].Price : page.Series().Points()[i - 1].Value;
    if (!traded && view.points[i].Price > 0 && open > 0) price = open;
    amount += (double)volume * price;
    if (cum > 0) traded = TRUE;
    EXPECT_EQ(page.Series().Volumes()[i], volume) << i;
    EXPECT_EQ((int)page.Series().Points()[i].Value, price) << i;
    if (cum > 0) {
      EXPECT_EQ(page.Series().Averages()[i], (int)(amount / cum + 0.5)) << i;
    }
    // The volume ratio: the day's volume per minute so far against the average day's, in hands.
    // A day has 241 minute points; the figure rounds as the quote board and the right panel do.
    const double perMinute = cum / 100.0 / (i + 1), averagePerMinute = stock->m_nAvgVolume / 241.0;
    EXPECT_NEAR(page.Series().VolumeRatios()[i], perMinute / averagePerMinute * 100, 0.5 + 1e-9) << i;
  }
  // Shown: price, volume and the volume ratio; the price axis holds the day's high and low.
  EXPECT_TRUE(page.GetPriceFigure()->IsShown());
  EXPECT_TRUE(page.GetVolumeFigure()->IsShown());
  ASSERT_NE(page.GetSubFigure(), nullptr);
  EXPECT_TRUE(page.GetSubFigure()->IsShown());
  int high, low;
  memcpy(&high, view.quote + 4, 4);
  memcpy(&low, view.quote + 8, 4);
  EXPECT_GE(page.GetPriceFigure()->GetTop(), high);
  EXPECT_LE(page.GetPriceFigure()->GetBottom(), low);
  // Symmetric about the previous close, each end cut to a whole price unit.
  EXPECT_NEAR(page.GetPriceFigure()->GetTop() + page.GetPriceFigure()->GetBottom(), 2.0 * page.GetPrevClose(), 1.0);
}

TEST_F(StockTrendPageTest, APushedQuoteMovesTheLastMinute) {
  CStockInfo* stock = Stock(3);
  CCutStockTrend page(nullptr, stock, 0, TREND_SUB_VOLUME_RATIO);
  Open(page);
  ASSERT_EQ(page.GetCount(), 241);
  std::vector<BYTE> push = QuotePush(stock->m_code);
  ASSERT_GT(push.size(), 20u + 144);
  // The walk's new price and a larger day volume in the stock's record.
  const int newPrice = page.Series().Points()[240].Value + 70;
  DWORD volume;
  memcpy(&volume, &push[20 + 48], 4);
  volume = (DWORD)page.Series().CumVolume() + 500;
  memcpy(&push[20 + 44], &newPrice, 4);
  memcpy(&push[20 + 48], &volume, 4);
  const WORD minute = 240;
  memcpy(&push[20 + 8], &minute, 2);
  const int before = page.Series().Volumes()[240];
  TrendCanvas canvas(kArea.right, kArea.bottom);
  canvas.Paint(page);
  ASSERT_EQ(page.TakeAnswer(push.data(), (int)push.size()), 1);
  EXPECT_EQ((int)page.Series().Points()[240].Value, newPrice);
  EXPECT_EQ(page.Series().Volumes()[240], before + 500);
  // Only what the push changed is painted again, and the picture is that of a whole repaint.
  page.RepaintDirty(&canvas.dc);
  TrendCanvas whole(kArea.right, kArea.bottom);
  whole.Paint(page);
  EXPECT_TRUE(canvas.Pixels() == whole.Pixels());
  // A push cut inside the record is not read.
  EXPECT_EQ(page.TakeAnswer(push.data(), 20 + 100), 0);
}

TEST_F(StockTrendPageTest, CursorKeysAndSubFigureKeys) {
  CStockInfo* stock = Stock(3);
  CCutStockTrend page(nullptr, stock, 0, TREND_SUB_VOLUME_RATIO);
  Open(page);
  // Left with the cursor hidden shows it on the last shown point.
  page.OnKeyDown(VK_LEFT, 1, 0, nullptr);
  EXPECT_EQ(page.GetCursor(), 240);
  page.OnKeyDown(VK_LEFT, 1, 0, nullptr);
  EXPECT_EQ(page.GetCursor(), 239);
  page.OnKeyDown(VK_RIGHT, 1, 0, nullptr);
  page.OnKeyDown(VK_RIGHT, 1, 0, nullptr);
  EXPECT_EQ(page.GetCursor(), 240);
  EXPECT_FALSE(page.GetTipLines().IsEmpty());
  EXPECT_EQ(page.GetTipLines()[0], "15:00");
  page.OnKeyDown(VK_ESCAPE, 1, 0, nullptr);
  EXPECT_EQ(page.GetCursor(), -1);
  // Without a cursor End and Home step the sub-figure: 50 -> 48 -> 49 -> 50, and back.
  const int forward[] = {TREND_SUB_VOLUME, TREND_SUB_BUY_SELL, TREND_SUB_VOLUME_RATIO};
  for (int kind : forward) {
    page.OnKeyDown(VK_END, 1, 0, nullptr);
    EXPECT_EQ(page.GetSubFigureKind(), kind);
  }
  page.OnKeyDown(VK_HOME, 1, 0, nullptr);
  EXPECT_EQ(page.GetSubFigureKind(), TREND_SUB_BUY_SELL);
  EXPECT_TRUE(page.GetSubFigure()->IsShown());
  page.OnKeyDown(VK_HOME, 1, 0, nullptr);
  EXPECT_EQ(page.GetSubFigureKind(), TREND_SUB_VOLUME);
  EXPECT_EQ(page.GetSubFigure(), nullptr);
  EXPECT_EQ(page.GetLowerFigure(), (CTrendFigure*)page.GetVolumeFigure());
  // A double click hides the lower area, a second one brings back the kind before.
  page.OnLButtonDblClk(0, 10, 10, nullptr);
  EXPECT_FALSE(page.GetVolumeFigure()->IsShown());
  page.OnLButtonDblClk(0, 10, 10, nullptr);
  EXPECT_EQ(page.GetSubFigureKind(), TREND_SUB_VOLUME);
  EXPECT_TRUE(page.GetVolumeFigure()->IsShown());
}

// Each cursor move repaints only the strips it changed (the lines, their tags, the legends); after
// many moves the picture is exactly that of a page painted once with the last cursor.
TEST_F(StockTrendPageTest, TheCrossHairLeavesNoTraceAfterManyMoves) {
  const RECT area{0, 0, 800, 500};
  CStockInfo* stock = Stock(3);
  CCutStockTrend moved(nullptr, stock, 0, TREND_SUB_VOLUME_RATIO);
  moved.RecalcLayout(&area, nullptr, 0);
  Serve(moved);
  TrendCanvas canvas(area.right, area.bottom);
  canvas.Paint(moved);
  for (int i = 0; i < 12; ++i) {
    if (i % 3 == 2)
      moved.OnKeyDown(VK_LEFT, 1, 0, nullptr);
    else
      moved.SetCursor((i * 37) % 241, 60 + (i * 13) % 200);
    moved.RepaintCursor(&canvas.dc);
  }
  moved.SetCursor(120, 150);
  moved.RepaintCursor(&canvas.dc);
  CCutStockTrend fresh(nullptr, stock, 0, TREND_SUB_VOLUME_RATIO);
  fresh.RecalcLayout(&area, nullptr, 0);
  Serve(fresh);
  fresh.SetCursor(120, 150);
  TrendCanvas once(area.right, area.bottom);
  once.Paint(fresh);
  EXPECT_TRUE(canvas.Pixels() == once.Pixels());
  // The lines are there: the cursor colour on the vertical line inside the volume plot and on the
  // horizontal line in the price plot.
  const COLORREF cursor = TrendColour(55, RGB(128, 128, 128));
  const int x = moved.GetPriceFigure()->PointX(120);
  EXPECT_EQ(canvas.At(x, moved.GetVolumeFigure()->GetPlot().top + 3), cursor);
  EXPECT_EQ(canvas.At(moved.GetPriceFigure()->GetPlot().left + 5, 150), cursor);
  // Hidden again: the page is exactly the one painted without a cursor.
  moved.SetCursor(-1, -1);
  moved.RepaintCursor(&canvas.dc);
  fresh.SetCursor(-1, -1);
  once.Paint(fresh);
  EXPECT_TRUE(canvas.Pixels() == once.Pixels());
}

TEST_F(StockTrendPageTest, PriceLineAverageAndVolumeBarsArePainted) {
  CStockInfo* stock = Stock(3);
  CCutStockTrend page(nullptr, stock, 0, TREND_SUB_VOLUME_RATIO);
  Open(page);
  TrendCanvas canvas(kArea.right, kArea.bottom);
  canvas.Paint(page);
  CDrawTStockTrend* price = page.GetPriceFigure();
  const COLORREF line = TrendColour(30, 0), up = TrendColour(34, 0), down = TrendColour(33, 0);
  int priceHits = 0, upBars = 0, downBars = 0;
  const MinutePoint* points = page.Series().Points();
  for (int i = 1; i < 241; ++i) {
    if (canvas.At(price->PointX(i), price->ValueY(points[i].Value)) == line) ++priceHits;
    const int volume = page.Series().Volumes()[i];
    if (volume <= 0) continue;
    const RECT plot = page.GetVolumeFigure()->GetPlot();
    const COLORREF bar = canvas.At(page.GetVolumeFigure()->PointX(i), plot.bottom - 1);
    const BOOL fell = points[i].Value < points[i - 1].Value;
    if (bar == (fell ? down : up)) ++(fell ? downBars : upBars);
  }
  // Where the average crosses the price the average's colour may win a pixel.
  EXPECT_GT(priceHits, 200);
  EXPECT_GT(upBars + downBars, 200);
}

// The day's highest volume ratio lies a grid row below the plot's top, so the line there is drawn
// whole, not clipped away along the top edge; its lowest lies on the plot's bottom row.
TEST_F(StockTrendPageTest, TheVolumeRatioLineKeepsAMarginAboveItsHighest) {
  CStockInfo* stock = Stock(3);
  CCutStockTrend page(nullptr, stock, 0, TREND_SUB_VOLUME_RATIO);
  Open(page);
  TrendCanvas canvas(kArea.right, kArea.bottom);
  canvas.Paint(page);
  CTrendSubFigure* ratio = page.GetSubFigure();
  ASSERT_NE(ratio, nullptr);
  const int* values = page.Series().VolumeRatios();
  int highest = 0, lowest = 0;
  for (int i = 1; i < page.GetCount(); ++i) {
    if (values[i] > values[highest]) highest = i;
    if (values[i] < values[lowest]) lowest = i;
  }
  ASSERT_GT(values[highest], values[lowest]);
  const RECT plot = ratio->GetPlot();
  const int rowHeight = (plot.bottom - plot.top) / ratio->GetRows();
  const int y = ratio->ValueY(values[highest]);
  EXPECT_GE(y, plot.top + rowHeight - 2);
  EXPECT_EQ(ratio->ValueY(values[lowest]), plot.bottom - 1);
  // The points at both ends of the line segment through the highest ratio are painted.
  const COLORREF colour = TrendColour(35, 0);
  if (highest + 1 < page.GetCount()) {
    EXPECT_EQ(canvas.At(ratio->PointX(highest), y), colour);
  }
}

TEST_F(StockTrendPageTest, ExportKeepsTheMinusSignOfAFall) {
  CStockInfo* stock = Stock(3);
  CCutStockTrend page(nullptr, stock, 0, TREND_SUB_VOLUME_RATIO);
  Open(page);
  CString text;
  ASSERT_TRUE(page.BuildExportText(1, text));
  EXPECT_EQ(text.Find("股票名称:\t"), 0);
  // The first minute below the previous close shows its change with a minus.
  int below = -1;
  for (int i = 0; i < page.GetCount() && below < 0; ++i)
    if (page.Series().Points()[i].Value < page.GetPrevClose()) below = i;
  if (below >= 0) {
    CString change;
    int unit, decimals;
    page.GetPriceFormat(&unit, &decimals);
    change.Format("\t-%.*f\t", decimals, (double)(page.GetPrevClose() - page.Series().Points()[below].Value) / unit);
    EXPECT_GE(text.Find(change), 0);
  }
  int lines = 0;
  for (int i = 0; i < text.GetLength(); ++i) lines += text[i] == '\n';
  EXPECT_EQ(lines, 2 + 1 + 241);
  platform::TempFolder folder;
  const CString path = CString(folder.Windows("trend.txt").c_str());
  EXPECT_EQ(page.Export(path, 1, nullptr), 1);
  EXPECT_EQ(folder.Read("trend.txt"), std::string((LPCSTR)text, text.GetLength()));
  // An export that cannot finish says so and leaves the file exported before.
  folder.MakeFolder(std::string("trend.txt") + WHOLE_FILE_TEMP_SUFFIX);
  // The failure's message box takes the key meant for the window that has the focus.
  HWND focus = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
  SetFocus(focus);
  platform::desktop::PressKey(VK_RETURN);
  EXPECT_EQ(page.Export(path, 1, nullptr), -1);
  DestroyWindow(focus);
  EXPECT_EQ(folder.Read("trend.txt"), std::string((LPCSTR)text, text.GetLength()));
}

TEST_F(StockTrendPageTest, ThePageTableOpensTheIntradayPage) {
  RegisterStockTrendPage();
  PaneCreateArgs args;
  args.pStock = Stock(3);
  CCutBase* pane = CreatePaneOfClass(PANE_STOCK_TREND, args);
  auto* page = dynamic_cast<CCutStockTrend*>(pane);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetSubFigureKind(), TREND_SUB_VOLUME_RATIO);
  args.pStock = Stock(4);
  ReusePaneOfClass(PANE_STOCK_TREND, pane, args);
  EXPECT_TRUE(IsSameCode(&page->GetStock()->m_code, &Stock(4)->m_code));
  delete pane;
  UnregisterPaneClass(PANE_STOCK_TREND);
}

}  // namespace

namespace {

// The small trends of the right panel (embedded, compact) in a pane a few labels wide: both scale
// bands keep their labels (prices left, percentages right) and the one-line legend (name, price,
// change) leaves out what does not fit whole instead of cutting it at the pane's edge.
TEST_F(StockTrendPageTest, ANarrowEmbeddedPageKeepsBothScalesAndAWholeTitle) {
  const CodeInfo indexCode = SampleIndexCode(0x1200);
  struct Case {
    const char* what;
    CStockInfo* stock;
    int width;
  } const cases[] = {
      {"a stock in the panel's width", Stock(3), 226},
      {"an index in the panel's width", FindStockByCode(&indexCode, FALSE), 226},
      {"a stock in a narrower pane", Stock(3), 190},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.stock, nullptr);
    CCutStockTrend page(nullptr, c.stock, 0x4004000);
    const RECT area{0, 0, c.width, 300};
    Open(page, area);
    ASSERT_GT(page.GetCount(), 0);
    TrendCanvas canvas(c.width, 300);
    platform::DrawRecorder recorder;
    canvas.Paint(page);
    const RECT plot = page.GetPriceFigure()->GetPlot();
    RECT price;
    page.GetPriceFigure()->GetArea(&price);
    int percents = 0, prices = 0, titles = 0;
    std::vector<std::string> title;
    for (const auto& call : recorder.Calls(platform::DrawKind::Text)) {
      if (call.text.empty()) continue;
      // Nothing is cut at the pane's edges.
      EXPECT_GE((int)call.rect.left, 0) << call.text;
      EXPECT_LE((int)call.rect.right, c.width) << call.text;
      if (call.rect.top >= plot.top && call.rect.bottom <= plot.bottom + 8 && call.rect.left >= plot.right &&
          call.text.back() == '%')
        ++percents;
      if (call.rect.top >= plot.top && call.rect.right <= plot.left && call.text.find('.') != std::string::npos)
        ++prices;
      if ((int)call.rect.top >= (int)price.top && (int)call.rect.top < (int)plot.top) {
        ++titles;
        title.push_back(call.text);
        EXPECT_LE(call.rect.right, price.right) << call.text << " cut at the pane's edge";
      }
    }
    EXPECT_GE(percents, 2) << "no percentages right of the plot";
    EXPECT_GE(prices, 2) << "no prices left of the plot";
    EXPECT_GE(titles, 1) << "no title";
    // The one-line legend: the name first, then the price of the day's quote.
    ASSERT_FALSE(title.empty());
    EXPECT_EQ(title[0], std::string((LPCSTR)c.stock->GetName()));
    if (c.width >= 226) {
      int last;
      memcpy(&last, page.GetCurrentDay().head.Quote + 12, 4);
      int unit = 0, decimals = 0;
      page.GetPriceFormat(&unit, &decimals);
      char price[32];
      snprintf(price, sizeof price, " 价:%.*f", decimals, (double)last / unit);
      ASSERT_GE(title.size(), 2u);
      EXPECT_EQ(title[1], price);
    }
    EXPECT_GT(plot.right - plot.left, c.width / 4) << "the bands leave the plot no room";
  }
}

// On a whole page the price band widens for labels longer than it (a contract priced in tens of
// thousands lost its first digit at the window's edge) and keeps its width for a share's.
TEST_F(StockTrendPageTest, ThePriceBandHoldsItsLongestLabelWhole) {
  const CodeInfo contract = SampleOtherCode(0x5100, "NQH5");
  std::vector<int> plotLefts;
  for (CStockInfo* stock : {FindStockByCode(&contract, FALSE), Stock(3)}) {
    ASSERT_NE(stock, nullptr);
    SCOPED_TRACE((LPCSTR)stock->GetName());
    CCutStockTrend page(nullptr, stock, 0);
    const RECT area{0, 0, 1200, 600};
    Open(page, area);
    ASSERT_GT(page.GetCount(), 0);
    TrendCanvas canvas(1200, 600);
    platform::DrawRecorder recorder;
    canvas.Paint(page);
    const RECT plot = page.GetPriceFigure()->GetPlot();
    int prices = 0;
    size_t longest = 0;
    for (const auto& call : recorder.Calls(platform::DrawKind::Text)) {
      if (call.rect.top < plot.top || call.rect.right > plot.left || call.text.find('.') == std::string::npos) continue;
      ++prices;
      longest = std::max(longest, call.text.size());
      EXPECT_GE((int)call.rect.left, 0) << call.text << " cut at the window's edge";
    }
    EXPECT_GE(prices, 4);
    plotLefts.push_back(plot.left);
    if (stock != Stock(3)) {
      EXPECT_GE(longest, 8u) << "the contract's prices are not in the tens of thousands";
    }
  }
  ASSERT_EQ(plotLefts.size(), 2u);
  EXPECT_GT(plotLefts[0], plotLefts[1]) << "the contract's band is no wider than a share's";
}

}  // namespace
