// The K-line page on the sample data: period bars from day bars, ex-rights, indicators computed
// through the formulas, keys moving the cursor and zooming, time labels and what is drawn.
#include "charts/kline/CutTechAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/TechAnalysisObj.h"
#include "charts/kline/tools/DefaultIndicators.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/PaneFactory.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "localdata/KLineFile.h"
#include "foundation/PackedDate.h"
#include "localdata/LocalDataPaths.h"
#include "market/Packets.h"
#include "formula/FormulaLine.h"
#include "charts/kline/tests/KLinePageFixture.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/StockFind.h"
#include "win32/RecordingDC.h"

namespace {

class KLinePageTest : public KLinePageFixture {};

TEST_F(KLinePageTest, DefaultPanesLayoutAndPeriodBars) {
  CStockInfo* stock = Stock();
  ASSERT_NE(stock, nullptr);
  CCutTechAnalysis page(nullptr, stock, 3, KPERIOD_DAY);
  ASSERT_EQ(page.GetPaneCount(), 3);
  EXPECT_EQ(page.GetPane(0).size(), 2u);  // the bars with the moving averages over them
  EXPECT_EQ(page.GetMainFigure()->GetId(), FIGURE_MAIN);
  page.RecalcLayout(&kArea, nullptr, 0);
  // Three panes: 6 units, 1.25 units and the rest, a unit being a ninth of the height.
  RECT first, second, third;
  page.GetPane(0)[0]->GetArea(&first);
  page.GetPane(1)[0]->GetArea(&second);
  page.GetPane(2)[0]->GetArea(&third);
  EXPECT_EQ(first.bottom, 6 * 66);
  EXPECT_EQ(second.top, first.bottom + 1);
  EXPECT_EQ(second.bottom - second.top, 66 + 16);
  EXPECT_EQ(third.bottom, 600);
  EXPECT_EQ(page.GetAxisFigure(), page.GetPane(2)[0]);

  const int days = page.GetShownCount();
  EXPECT_GT(days, 700);
  EXPECT_EQ(page.GetPeriodName(), "日线");
  const int weeks = page.ChangePeriod(KPERIOD_WEEK);
  EXPECT_EQ(weeks, page.GetShownCount());
  EXPECT_EQ(page.GetPeriodName(), "周线");
  EXPECT_NEAR(page.GetShownCount(), days / 5, 4);
  page.ChangePeriod(KPERIOD_MONTH);
  EXPECT_NEAR(page.GetShownCount(), 36, 1);
  // A week's high is the highest day of it, its close the last day's.
  const BarWords* months = page.GetBars();
  EXPECT_GE(months[0].v[2], months[0].v[4]);
  page.ChangePeriod(0);
  EXPECT_EQ(page.GetPeriodName(), "日线");
  EXPECT_EQ(KLinePeriodName(10, 0), "180分");
  EXPECT_EQ(NextKLinePeriod(10), 6);
  EXPECT_EQ(NextKLinePeriod(9), 1);
  // F7 walks the same cycle backwards.
  for (int period = 1; period <= 9; ++period) EXPECT_EQ(PreviousKLinePeriod(NextKLinePeriod(period)), period);
  EXPECT_EQ(NextKLinePeriod(5), 6);
}

TEST_F(KLinePageTest, ExRightsAdjustEarlierPricesOnly) {
  CStockInfo* stock = nullptr;
  for (int i = 0; i < Spec().stocksPerMarket && !stock; ++i) {
    CExRightsList* events = GetExRightsList(&Stock(i)->m_code);
    if (events && events->GetSize() > 0) stock = Stock(i);
  }
  ASSERT_NE(stock, nullptr);
  CCutTechAnalysis page(nullptr, stock, 1, KPERIOD_DAY);
  page.SetExRightsMode(KLINE_EXRIGHTS_NONE);
  page.ReloadBars();
  const std::vector<BarWords> plain(page.GetBars(), page.GetBars() + page.GetShownCount());
  page.SetExRightsMode(KLINE_EXRIGHTS_FORWARD);
  page.ReloadBars();
  ASSERT_EQ(page.GetShownCount(), (int)plain.size());
  const BarWords* adjusted = page.GetBars();
  // The last bar is after every event: unchanged. The first lies before them: lowered.
  EXPECT_EQ(adjusted[plain.size() - 1].v[4], plain.back().v[4]);
  EXPECT_LT(adjusted[0].v[4], plain[0].v[4]);
}

TEST_F(KLinePageTest, IndicatorsComputeThroughTheFormulas) {
  CCutTechAnalysis page(nullptr, Stock(2), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  const int n = page.GetShownCount();
  ASSERT_GT(n, 60);
  CTechAnalysisObj* ma = page.GetPane(0)[1]->GetTechObj();
  ASSERT_EQ(ma->GetLineCount(), 4);
  FormulaLine* ma5 = ma->GetOutputLine(0);
  ASSERT_NE(ma5->values, nullptr);
  double sum = 0;
  for (int i = n - 5; i < n; ++i) sum += page.GetBars()[i].v[4];
  EXPECT_NEAR(ma5->values[n - 1].value, sum / 5 / 1000.0, 1e-6);
  EXPECT_EQ(ma5->values[3].value, 2147483647.0);  // too few bars yet

  FormulaLine* volume = page.GetPane(1)[0]->GetTechObj()->GetOutputLine(0);
  ASSERT_NE(volume->values, nullptr);
  EXPECT_DOUBLE_EQ(volume->values[n - 1].value, (double)(unsigned)page.GetBars()[n - 1].v[6]);
  CTechAnalysisObj* macd = page.GetPane(2)[0]->GetTechObj();
  FormulaLine* dif = macd->GetOutputLine(0), *dea = macd->GetOutputLine(1), *bar = macd->GetOutputLine(2);
  EXPECT_NEAR(bar->values[n - 1].value, 2 * (dif->values[n - 1].value - dea->values[n - 1].value), 1e-9);
  // Another period computes over its own bars.
  page.ChangePeriod(KPERIOD_WEEK);
  const int weeks = page.GetShownCount();
  ma5 = ma->GetOutputLine(0);
  sum = 0;
  for (int i = weeks - 5; i < weeks; ++i) sum += page.GetBars()[i].v[4];
  EXPECT_NEAR(ma5->values[weeks - 1].value, sum / 5 / 1000.0, 1e-6);
  page.ChangePeriod(KPERIOD_DAY);
  // The MACD pane's range holds the shown values.
  EXPECT_LE(macd->GetLow(), dif->values[n - 1].value);
  EXPECT_GE(macd->GetHigh(), dif->values[n - 1].value);
}

TEST_F(KLinePageTest, KeysMoveTheCursorAndZoom) {
  CCutTechAnalysis page(nullptr, Stock(1), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CDrawTechKLine* main = page.GetMainFigure();
  const int n = page.GetShownCount();
  EXPECT_EQ(main->GetFirstBar() + main->GetVisibleCount(), n);  // the newest bars are shown
  EXPECT_EQ(page.GetCursorBar(), -1);
  ASSERT_EQ(page.OnKeyDown(VK_LEFT, 0, 0, nullptr), 1);
  EXPECT_EQ(page.GetCursorBar(), n - 1);  // the cursor starts on the last visible bar
  page.OnKeyDown(VK_LEFT, 0, 0, nullptr);
  page.OnKeyDown(VK_LEFT, 0, 0, nullptr);
  EXPECT_EQ(page.GetCursorBar(), n - 3);
  page.OnKeyDown(VK_RIGHT, 0, 0, nullptr);
  EXPECT_EQ(page.GetCursorBar(), n - 2);
  page.OnKeyDown(VK_HOME, 0, 0, nullptr);
  EXPECT_EQ(page.GetCursorBar(), main->GetFirstBar());
  // Walking left past the first shown bar scrolls the view with the cursor.
  const int first = main->GetFirstBar();
  page.OnKeyDown(VK_LEFT, 0, 0, nullptr);
  EXPECT_EQ(main->GetFirstBar(), first - 1);
  EXPECT_EQ(page.GetPane(2)[0]->GetFirstBar(), first - 1);
  page.OnKeyDown(VK_END, 0, 0, nullptr);
  EXPECT_EQ(page.GetCursorBar(), main->GetFirstBar() + main->GetVisibleCount() - 1);

  const float width = main->GetBarWidth();
  const int visible = main->GetVisibleCount();
  ASSERT_EQ(page.HandleKey(VK_UP, 0, 0), 1);
  EXPECT_GT(main->GetBarWidth(), width);
  EXPECT_LT(main->GetVisibleCount(), visible);
  EXPECT_GE(page.GetCursorBar(), main->GetFirstBar());
  EXPECT_LT(page.GetCursorBar(), main->GetFirstBar() + main->GetVisibleCount());
  page.HandleKey(VK_DOWN, 0, 0);
  page.HandleKey(VK_DOWN, 0, 0);
  EXPECT_LT(main->GetBarWidth(), width);
  for (int i = 0; i < 20; ++i) page.HandleKey(VK_DOWN, 0, 0);
  EXPECT_EQ(main->GetZoomLevel(), 0);  // the bars fitted into the width, less the right margin
  const RECT plot = main->GetPlotRect();
  const float fitted = (float)(plot.right - plot.left - 2) / page.GetShownCount();
  EXPECT_EQ(main->GetVisibleCount(), (int)((plot.right - plot.left - 2) / fitted * 0.96));
  // The view keeps its place within the bars; the ones left out are reached by scrolling.
  EXPECT_GE(main->GetFirstBar(), 0);
  EXPECT_LE(main->GetFirstBar() + main->GetVisibleCount(), page.GetShownCount());
  EXPECT_LT(main->GetVisibleCount(), page.GetShownCount());
  EXPECT_EQ(page.OnKeyDown(VK_ESCAPE, 0, 0, nullptr), 1);
  EXPECT_EQ(page.GetCursorBar(), -1);
  page.HandleKey(VK_F8, 0, 0);
  EXPECT_EQ(page.GetPeriod(), KPERIOD_WEEK);
}

// A right panel opening or closing beside the chart changes its width: a view that showed the
// newest bar still shows it at the right edge; a view the user moved back keeps its first bar; the
// cursor stays in view.
TEST_F(KLinePageTest, AWidthChangeKeepsTheNewestBarAtTheRightEdge) {
  CCutTechAnalysis page(nullptr, Stock(1), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  CDrawTechKLine* main = page.GetMainFigure();
  const int n = page.GetShownCount();
  auto lastShown = [&] { return std::min(n, main->GetFirstBar() + main->GetVisibleCount()) - 1; };
  ASSERT_EQ(lastShown(), n - 1);
  const int wide = main->GetVisibleCount();
  struct Step {
    int right;
    const char* why;
  } narrower[] = {{700, "the panel opens"}, {kArea.right, "the panel closes"}, {500, "a narrower window"}};
  for (const Step& step : narrower) {
    const RECT area{kArea.left, kArea.top, step.right, kArea.bottom};
    page.RecalcLayout(&area, nullptr, 1);
    EXPECT_EQ(lastShown(), n - 1) << step.why;
    for (int p = 0; p < page.GetPaneCount(); ++p)
      EXPECT_EQ(page.GetPane(p)[0]->GetFirstBar(), main->GetFirstBar()) << step.why << ", pane " << p;
  }
  page.RecalcLayout(&kArea, nullptr, 1);
  ASSERT_EQ(main->GetVisibleCount(), wide);
  // The cursor on the oldest shown bar: narrowing keeps it in view rather than the newest bar.
  ASSERT_EQ(page.OnKeyDown(VK_LEFT, 0, 0, nullptr), 1);
  page.OnKeyDown(VK_HOME, 0, 0, nullptr);
  const int cursor = page.GetCursorBar();
  ASSERT_EQ(cursor, n - wide);
  const RECT half{kArea.left, kArea.top, kArea.right / 2, kArea.bottom};
  page.RecalcLayout(&half, nullptr, 1);
  EXPECT_EQ(main->GetFirstBar(), cursor);
  page.OnKeyDown(VK_ESCAPE, 0, 0, nullptr);
  // Moved back from the newest bars, the view keeps its first bar through a width change.
  page.RecalcLayout(&kArea, nullptr, 1);
  main->SetFirstBar(n - wide - 40);
  const int first = main->GetFirstBar();
  page.RecalcLayout(&half, nullptr, 1);
  EXPECT_EQ(main->GetFirstBar(), first);
  EXPECT_LT(lastShown(), n - 1);
}

TEST_F(KLinePageTest, TimeLabelsStartNewMonthsAndYears) {
  CCutTechAnalysis page(nullptr, Stock(), 1, KPERIOD_DAY);
  CString text;
  const int at = page.GetNextTimeLabel(1, text);
  ASSERT_GT(at, 1);
  EXPECT_EQ(text, "2022/02");
  EXPECT_EQ(page.GetBars()[at].v[0] / 100, 202202);
  EXPECT_EQ(page.GetNextTimeLabel(-1, text), -1);
  EXPECT_EQ(page.GetNextTimeLabel(page.GetShownCount(), text), -1);
  // From every bar: the first bar of a month other than the previous bar's, read from the dates'
  // digits (month ends among them).
  const BarWords* bars = page.GetBars();
  auto month = [&](int i) { return bars[i].v[0] / 100; };
  for (int index = 1; index < page.GetShownCount(); ++index) {
    int want = -1;
    for (int i = index; i < page.GetShownCount() && want < 0; ++i)
      if (month(i) != month(index - 1)) want = i;
    ASSERT_EQ(page.GetNextTimeLabel(index, text), want) << index;
    if (want < 0) continue;
    CString label;
    label.Format("%04d/%02d", month(want) / 100, month(want) % 100);
    ASSERT_EQ(text, label) << index;
  }
  page.ChangePeriod(KPERIOD_MONTH);
  EXPECT_EQ(page.GetNextTimeLabel(1, text), 12);
  EXPECT_EQ(text, "2023");
}

TEST_F(KLinePageTest, PaintsCandlesCurvesAxisAndCursor) {
  CCutTechAnalysis page(nullptr, Stock(3), 3, KPERIOD_DAY);
  page.RecalcLayout(&kArea, nullptr, 0);
  platform::RecordingDC surface(900, 600, RGB(0, 0, 0));
  CDC* dc = CDC::FromHandle(surface.Handle());
  page.OnKeyDown(VK_LEFT, 0, 0, nullptr);
  page.DrawAll(dc);
  int upOutlines = 0, downFills = 0, curves = 0, labels = 0, periodBox = 0;
  const COLORREF up = PainterColor(41)->color, down = PainterColor(44)->color;
  for (const platform::DrawCall& c : surface.Calls()) {
    if (c.kind == platform::DrawKind::Line && c.penColor == up) ++upOutlines;
    if ((c.kind == platform::DrawKind::Fill || c.kind == platform::DrawKind::Rectangle) && c.brushColor == down) ++downFills;
    if (c.kind == platform::DrawKind::Line && c.points.size() > 20) ++curves;
    if (c.kind == platform::DrawKind::Text && c.text.size() == 7 && c.text[4] == '/') ++labels;
    if (c.kind == platform::DrawKind::Text && c.text == "日线") ++periodBox;
  }
  EXPECT_GT(upOutlines, 10);
  EXPECT_GT(downFills, 10);
  EXPECT_GE(curves, 4 + 2 + 2);  // four averages, the volume averages, DIF and DEA
  EXPECT_GT(labels, 2);
  EXPECT_EQ(periodBox, 1);
  // The cursor's date tag names the last bar.
  const int last = page.GetBars()[page.GetShownCount() - 1].v[0];
  char date[16];
  snprintf(date, sizeof date, "%04d/%02d/%02d", last / 10000, last / 100 % 100, last % 100);
  bool tag = false;
  for (const platform::DrawCall& c : surface.Calls()) tag |= c.kind == platform::DrawKind::Text && c.text == date;
  EXPECT_TRUE(tag);
}

// Indicators draw in the thirty-minute period (the formula's style is no period mask); one whose
// period flags refuse the period draws no lines and says so once, in its title.
TEST_F(KLinePageTest, IndicatorsRefuseOnlyThePeriodsTheirFlagsNameWithOneWarning) {
  auto paint = [&](int period, int* curves, int* warnings) {
    CCutTechAnalysis page(nullptr, Stock(3), 3, period);
    page.RecalcLayout(&kArea, nullptr, 0);
    platform::RecordingDC surface(900, 600, RGB(0, 0, 0));
    page.DrawAll(CDC::FromHandle(surface.Handle()));
    *curves = *warnings = 0;
    for (const platform::DrawCall& c : surface.Calls()) {
      if (c.kind == platform::DrawKind::Line && c.points.size() > 3) ++*curves;
      if (c.kind == platform::DrawKind::Text && c.text.find("指标不能用于当前周期") != std::string::npos) ++*warnings;
    }
  };
  int curves = 0, warnings = 0;
  paint(KPERIOD_MIN30, &curves, &warnings);
  // The sample's few half-hour bars give the two shorter averages values, and DIF and DEA.
  EXPECT_GE(curves, 2 + 2);
  EXPECT_EQ(warnings, 0);
  CExpression* macd = FindIndicatorFormula("MACD", 1);
  ASSERT_NE(macd, nullptr);
  macd->SetPeriodFlags(1 << KPERIOD_MIN30);
  int fewer = 0;
  paint(KPERIOD_MIN30, &fewer, &warnings);
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(fewer, curves - 2);
  paint(KPERIOD_DAY, &curves, &warnings);
  EXPECT_GE(curves, 4 + 2 + 2);  // four averages, the volume averages, DIF and DEA
  EXPECT_EQ(warnings, 0);
  macd->SetPeriodFlags(0);
}

TEST_F(KLinePageTest, KLineAnswersMergeIntoTheBaseBars) {
  CStockInfo* stock = Stock(4);
  CCutTechAnalysis page(nullptr, stock, 2, KPERIOD_DAY);
  const std::vector<BarWords> local(page.GetBars(), page.GetBars() + page.GetShownCount());
  const int base = page.GetBaseCount();
  CPtrArray packets;
  CArray<SHORT, SHORT> lengths;
  SHORT length = 0;
  const int serial = NextRequestSerial(0);
  BYTE* request = page.MakeRequests(nullptr, serial, &length, 0, 0, &packets, &lengths);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(length, (SHORT)sizeof(KLineRequest));
  // The bars, then the stock's real-time quote (its answer and pushes move the last bar).
  ASSERT_EQ(packets.GetSize(), 2);
  EXPECT_EQ(packets[0], request);
  std::unique_ptr<BYTE[]> quote(static_cast<BYTE*>(packets[1]));
  ASSERT_EQ(lengths[1], 28);
  const RequestHeader* head = reinterpret_cast<const RequestHeader*>(quote.get());
  EXPECT_EQ(head->head.wType, 0x0201);
  EXPECT_EQ(head->head.dwRequester, reinterpret_cast<const RequestHead*>(request)->dwRequester);
  EXPECT_EQ(head->nCount, 1);
  EXPECT_EQ(memcmp(quote.get() + 20, &stock->m_code, sizeof(CodeInfo)), 0);
  std::vector<BYTE> answer;
  ASSERT_TRUE(BuildKLineAnswer(reinterpret_cast<const RequestHead*>(request), answer));
  delete[] request;
  // The server's last bar differs from the file's: it replaces it; the others are the same.
  int close;
  memcpy(&close, answer.data() + answer.size() - 32 + 16, 4);
  close += 10;
  memcpy(answer.data() + answer.size() - 32 + 16, &close, 4);
  CommNotice notice{};
  notice.nStage = COMM_STAGE_COMPLETE;
  notice.pData = answer.data();
  notice.nReceived = (int)answer.size();
  ASSERT_EQ(page.OnCommData(&notice, nullptr), 1);
  EXPECT_EQ(page.GetBaseCount(), base);
  EXPECT_EQ(page.GetBars()[page.GetShownCount() - 1].v[4], local.back().v[4] + 10);
  EXPECT_EQ(page.GetBars()[0].v[4], local[0].v[4]);
  // A cut answer is read only as far as it goes; another stock's answer is not taken.
  notice.nReceived = 20 + 32 * 2 + 7;
  EXPECT_EQ(page.OnCommData(&notice, nullptr), 1);
  EXPECT_EQ(page.GetBaseCount(), base);
  const CodeInfo other = SampleStockCode(0x1100, 5);
  memcpy(answer.data() + 8, &other, sizeof other);
  notice.nReceived = (int)answer.size();
  EXPECT_EQ(page.OnCommData(&notice, nullptr), 0);
}

TEST(KLineBarsTest, MergeSortsReplacesAndDropsEmptyBars) {
  auto bar = [](int stamp, int close, int flags = 0) {
    BarWords b{};
    b.v[0] = stamp;
    b.v[1] = b.v[2] = b.v[3] = b.v[4] = close;
    b.v[8] = flags;
    return b;
  };
  std::vector<BarWords> base = {bar(20240102, 10, BAR_FROM_LOCAL_FILES), bar(20240103, 11, BAR_FROM_LOCAL_FILES)};
  MergeBaseBars(base, {bar(20240104, 12), bar(20240103, 15), bar(20240101, 0), bar(20240102, 99, BAR_FROM_LOCAL_FILES)});
  ASSERT_EQ(base.size(), 3u);
  EXPECT_EQ(base[0].v[4], 10);  // a local bar does not replace the kept one
  EXPECT_EQ(base[1].v[4], 15);  // a server bar does
  EXPECT_EQ(base[2].v[0], 20240104);
  std::vector<BarWords> parsed;
  EXPECT_FALSE(ParseKLineAnswer(nullptr, 0, nullptr, parsed));
  BYTE cut[19] = {0x02, 0x04};
  EXPECT_FALSE(ParseKLineAnswer(cut, sizeof cut, nullptr, parsed));
}

TEST_F(KLinePageTest, PageTableOpensAndReusesTheKLinePage) {
  RegisterKLinePage();
  PaneCreateArgs args;
  args.pStock = Stock();
  args.byPeriod = KPERIOD_WEEK;
  CCutBase* pane = CreatePaneOfClass(PANE_TECH_ANALYSIS, args);
  auto* page = dynamic_cast<CCutTechAnalysis*>(pane);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetPeriod(), KPERIOD_WEEK);
  args.byPeriod = KPERIOD_MONTH;
  args.pStock = Stock(1);
  ReusePaneOfClass(PANE_TECH_ANALYSIS, pane, args);
  EXPECT_EQ(page->GetPeriod(), KPERIOD_MONTH);
  EXPECT_EQ(memcmp(&page->GetStock()->m_code, &Stock(1)->m_code, sizeof(CodeInfo)), 0);
  delete pane;
  UnregisterPaneClass(PANE_TECH_ANALYSIS);
}

TEST_F(KLinePageTest, DroppingTheLocalDataDeletesOnlyThePagesOwnFile) {
  CStockInfo* stock = Stock(Spec().stocksPerMarket - 1);
  ASSERT_NE(stock, nullptr);
  // The sample tree serves the other tests: the file comes back afterwards.
  SHORT one = 1;
  const CString file = GetLocalDataFileName(&stock->m_code, PERIOD_DAY, NAME_NORMAL, "", &one);
  ASSERT_TRUE(::CopyFile(file, file + ".keep", FALSE));
  struct Restore {
    CString file;
    ~Restore() { ::MoveFileEx(file + ".keep", file, MOVEFILE_REPLACE_EXISTING); }
  } restore{file};
  CCutTechAnalysis page(nullptr, stock, 3, KPERIOD_DAY);
  ASSERT_GT(page.GetBaseCount(), 0);
  EXPECT_EQ(page.GetMainLineCommand(), 28724);
  EXPECT_EQ(page.GetMaGroupIndex(), 0);  // the default panes draw "MA" over the bars
  EXPECT_TRUE(page.HasIndicatorPanes());
  EXPECT_TRUE(page.AreIndicatorsShown());
  EXPECT_EQ(page.DropLocalData(), 1);
  EXPECT_EQ(page.GetBaseCount(), 0);
  // The file is gone: reading again finds nothing, and a second drop has nothing to drop.
  std::vector<BarWords> bars;
  EXPECT_FALSE(LoadBaseBars(stock->m_code, KPERIOD_DAY, bars));
  EXPECT_EQ(page.DropLocalData(), 0);
  // A code that could climb out of the market folder never shapes a deletion.
  CodeInfo climbing = stock->m_code;
  std::memcpy(climbing.szCode, "..\\..\\", 6);
  EXPECT_FALSE(DeleteBaseBarsFile(climbing, KPERIOD_DAY));
  CodeInfo blank{};
  EXPECT_FALSE(DeleteBaseBarsFile(blank, KPERIOD_DAY));
}

}  // namespace
