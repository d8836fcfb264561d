// The K-line page in the running terminal, driven as a user drives it: the cursor by keys and by
// the mouse across every pane; the live last bar moving with the quote station's pushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "pageframe/QvChildFrame.h"
#include "app/DlgToolBars.h"
#include "app/MainFrm.h"
#include "join/OpenPages.h"
#include "join/TerminalJoin.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "chartbase/PublicData.h"
#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/TechAnalysisObj.h"
#include "charts/trend/CutMajorIndexTrend.h"
#include "chartbase/ChartPainter.h"
#include "display/Desktop.h"
#include "formula/FormulaLine.h"
#include "foundation/ProgramPaths.h"
#include "foundation/FileRoutines.h"
#include "localdata/SampleData.h"
#include "market/StockFind.h"
#include "chartbase/RequestBatch.h"
#include "grid/reports/GridDetail.h"
#include "grid/table/QvGridTable.h"
#include "pages/CutPageBox.h"
#include "pages/ViewInfo.h"
#include "tabs/QvSplitViewBase.h"
#include "localdata/DataBuffer.h"
#include "localdata/HisDataBaseFile.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "resources/Resource.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"
#include "win32/Paths.h"
#include "win32/RecordingDC.h"

namespace {



class KLineTerminalTest : public terminal_testing::TerminalTest {
 protected:
  KLineTerminalTest() : TerminalTest(40, terminal_testing::kSampleDayTrading) {}

  // The detail grid of class G that the active page shows, once `filled` holds for it; null when
  // it never comes.
  template <class G, class Filled>
  G* WaitForDetailGrid(Filled filled) {
    G* grid = nullptr;
    const bool came = terminal_testing::WaitWithStation(app, clock, [&] {
      grid = dynamic_cast<G*>(terminal_testing::PageGridWindow(terminal_testing::ActivePage()));
      return grid && filled(grid);
    }, 400);
    return came ? grid : nullptr;
  }
  // The day chart of the sample stock that has local information files.
  CTerminalPageFrame* StartOnSampleStock() {
    if (!Start()) return nullptr;
    const CodeInfo code = SampleStockCode(0x1100, 2);
    CStockInfo* stock = FindStockByCode(&code, FALSE);
    if (!stock || !terminal::OpenStockKLinePage(stock)) return nullptr;
    Settle();
    return terminal_testing::ActivePage();
  }
  CTerminalPageFrame* StartOnKLine() {
    if (!Start()) return nullptr;
    CFrameWnd* frame = nullptr;
    if (!OpenPageOrDefault("技术分析", &frame)) return nullptr;
    Settle();
    return terminal_testing::ActivePage();
  }
  // A point of the page (its logical coordinates) on the screen.
  static POINT OnScreen(CViewCutPage* view, int x, int y) {
    RECT r{x, y, x + 1, y + 1};
    view->LPtoDP(&r);
    POINT screen{r.left, r.top};
    ::ClientToScreen(view->m_hWnd, &screen);
    return screen;
  }
  // Every text the view draws on a fresh paint.
  static std::vector<std::string> PaintedTexts(CViewCutPage* view, const std::function<void()>& settle) {
    platform::DrawRecorder recorder;
    view->Invalidate(FALSE);
    view->UpdateWindow();
    settle();
    std::vector<std::string> texts;
    for (const platform::DrawCall& call : recorder.Calls(platform::DrawKind::Text)) texts.push_back(call.text);
    return texts;
  }
  // The values every indicator pane's title shows at a bar, with the half step of their decimals.
  struct Shown {
    double value, tolerance;
  };
  static std::vector<Shown> TitleValues(CCutTechAnalysis* page, int bar) {
    std::vector<Shown> out;
    for (int p = 0; p < page->GetPaneCount(); ++p)
      for (CDrawTechKLine* figure : page->GetPane(p)) {
        CTechAnalysisObj* object = figure->GetTechObj();
        if (!object || object->IsMainChart()) continue;
        const int decimals = object->m_Label.name == "VOL" ? 0 : 2;
        for (int l = 0; l < object->GetLineCount(); ++l) {
          FormulaLine* line = object->GetOutputLine(l);
          if (!line->HasStyle(0x200000) || !line->values || bar >= line->count) continue;
          if (line->values[bar].value == FORMULA_INVALID) continue;
          out.push_back(Shown{line->values[bar].value, 0.51 * std::pow(10.0, -decimals)});
        }
      }
    return out;
  }
  void ExpectEveryPaneAt(CTerminalPageFrame* tech, int bar) {
    CCutTechAnalysis* page = terminal_testing::KLine(tech);
    ASSERT_EQ(page->GetCursorBar(), bar);
    for (int p = 0; p < page->GetPaneCount(); ++p)
      for (CDrawTechKLine* figure : page->GetPane(p)) EXPECT_EQ(figure->GetCursorBar(), bar) << "pane " << p;
    const std::vector<std::string> painted = PaintedTexts(terminal_testing::PageView(tech), [this] { Settle(); });
    std::string all;
    for (const std::string& t : painted) all += t + "|";
    for (const Shown& shown : TitleValues(page, bar)) {
      const bool found = std::any_of(painted.begin(), painted.end(), [&](const std::string& t) {
        char* end = nullptr;
        const double v = strtod(t.c_str(), &end);
        return end && *end == '\0' && end != t.c_str() && std::fabs(v - shown.value) <= shown.tolerance;
      });
      EXPECT_TRUE(found) << shown.value << " of bar " << bar << ": " << all;
    }
  }
};

TEST_F(KLineTerminalTest, KeysAndTheMouseMoveOneCursorThatEveryPaneTitleReads) {
  CTerminalPageFrame* tech = StartOnKLine();
  ASSERT_NE(tech, nullptr);
  CViewCutPage* view = terminal_testing::PageView(tech);
  CCutTechAnalysis* page = terminal_testing::KLine(tech);
  ASSERT_NE(page, nullptr);
  ASSERT_GE(page->GetPaneCount(), 3);
  view->SetFocus();
  // Keys: on at the last shown bar, then two bars to the left.
  platform::desktop::PressKey(VK_LEFT);
  Settle();
  const int last = page->GetCursorBar();
  ASSERT_GE(last, 2);
  platform::desktop::PressKey(VK_LEFT);
  platform::desktop::PressKey(VK_LEFT);
  Settle();
  ExpectEveryPaneAt(tech, last - 2);
  // The mouse over the MACD pane, twenty bars further left: every pane follows it.
  CDrawTechKLine* main = page->GetMainFigure();
  const int bar = last - 22;
  RECT macd;
  page->GetPane(2)[0]->GetArea(&macd);
  const POINT at = OnScreen(view, main->GetBarX(bar), (macd.top + macd.bottom) / 2);
  platform::desktop::MouseMove(at.x, at.y);
  Settle();
  ExpectEveryPaneAt(tech, bar);
  // The data tip and the value tag follow: the bar's date, the price at the mouse.
  EXPECT_FALSE(page->GetTip().date.IsEmpty());
  EXPECT_FALSE(page->GetBarInfoTexts().IsEmpty());
  // Keys after the mouse step from the mouse's bar.
  platform::desktop::PressKey(VK_RIGHT);
  Settle();
  ExpectEveryPaneAt(tech, bar + 1);
  // Over the bars the value axis tags the price at the mouse's height.
  const RECT plot = main->GetPlotRect();
  const int y = (plot.top + 2 * plot.bottom) / 3;
  const POINT over = OnScreen(view, main->GetBarX(bar), y);
  platform::desktop::MouseMove(over.x, over.y);
  Settle();
  ASSERT_FALSE(main->GetValueText(y).IsEmpty());
  const std::vector<std::string> painted = PaintedTexts(view, [this] { Settle(); });
  // The screen's pixel maps back to the page within a unit of its height.
  const bool tagged = std::any_of(painted.begin(), painted.end(), [&](const std::string& t) {
    for (int dy = -1; dy <= 1; ++dy)
      if (t == (LPCSTR)main->GetValueText(y + dy)) return true;
    return false;
  });
  EXPECT_TRUE(tagged) << (LPCSTR)main->GetValueText(y);
}

// The cross-hair is one vertical line through every pane: after the keys put it on a bar, the
// mouse moving over the page takes it along in every pane at once, as the page paints itself.
TEST_F(KLineTerminalTest, TheMouseTakesTheCrossHairsOneLineThroughEveryPane) {
  CTerminalPageFrame* tech = StartOnKLine();
  ASSERT_NE(tech, nullptr);
  CViewCutPage* view = terminal_testing::PageView(tech);
  CCutTechAnalysis* page = terminal_testing::KLine(tech);
  ASSERT_NE(page, nullptr);
  ASSERT_GE(page->GetPaneCount(), 3);
  view->SetFocus();
  for (int i = 0; i < 4; ++i) platform::desktop::PressKey(VK_LEFT);
  Settle();
  const int keyed = page->GetCursorBar();
  ASSERT_GE(keyed, 30);
  CDrawTechKLine* main = page->GetMainFigure();
  RECT macd, mainArea;
  page->GetPane(page->GetPaneCount() - 1)[0]->GetArea(&macd);
  main->GetArea(&mainArea);
  // The view's pixels as the page painted them, and as a whole repaint paints them.
  CRect shown;
  view->GetWindowRect(&shown);
  auto pixels = [&] {
    const platform::Surface& screen = platform::desktop::Screen();
    std::vector<uint32_t> out;
    for (int y = std::max<int>(shown.top, 0); y < std::min<int>(shown.bottom, screen.height); ++y)
      for (int x = std::max<int>(shown.left, 0); x < std::min<int>(shown.right, screen.width); ++x)
        out.push_back(screen.pixels[(size_t)y * screen.width + x] & 0xFFFFFF);
    return out;
  };
  // Over the bars of the main pane, then of the lowest pane, twenty and thirty bars back.
  const struct {
    int bar, y;
    const char* where;
  } moves[] = {{keyed - 20, (mainArea.top + 2 * mainArea.bottom) / 3, "main pane"},
               {keyed - 30, (macd.top + macd.bottom) / 2, "lowest pane"}};
  for (const auto& move : moves) {
    SCOPED_TRACE(move.where);
    const POINT at = OnScreen(view, main->GetBarX(move.bar), move.y);
    platform::desktop::MouseMove(at.x, at.y);
    Settle();
    ASSERT_EQ(page->GetCursorBar(), move.bar);
    const std::string name = move.bar == keyed - 20 ? "main" : "lowest";
    Shot("cross-hair-over-" + name);
    const std::vector<uint32_t> painted = pixels();
    // A whole repaint draws one vertical cross-hair line, from the main pane down into the lowest.
    platform::DrawRecorder recorder;
    view->Invalidate(FALSE);
    view->UpdateWindow();
    std::vector<platform::DrawCall> lines;
    for (const platform::DrawCall& call : recorder.Calls(platform::DrawKind::Line))
      if (call.rop2 == R2_XORPEN && call.points.size() == 2 && call.points[0].x == call.points[1].x) lines.push_back(call);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GT(std::abs(lines[0].points[1].y - lines[0].points[0].y), macd.top + KLINE_TITLE_HEIGHT - mainArea.top);
    // What the page painted by itself is what the whole repaint shows: no line left behind.
    const std::vector<uint32_t> whole = pixels();
    ASSERT_EQ(painted.size(), whole.size());
    size_t differing = 0;
    for (size_t i = 0; i < whole.size(); ++i) differing += painted[i] != whole[i];
    EXPECT_EQ(differing, 0u);
  }
}

// The day chart ends at the data's last day, its newest bar at the right edge of the plot beside
// the right panel, however it opens: Enter on a report row, a code typed into the keyboard wizard,
// F10 then Esc, a split page's unit; and still after the panel closes and opens again.
TEST_F(KLineTerminalTest, TheNewestBarStandsAtTheRightEdgeHoweverTheDayChartOpens) {
  ASSERT_TRUE(Start());
  // The chart's last shown bar is the day file's last bar (read plainly), in every pane, with only
  // the plot's right margin (a twenty-fifth of its width) and a bar's step right of it.
  auto expectNewestAtRightEdge = [&](CCutTechAnalysis* page, const char* how) {
    SCOPED_TRACE(how);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetStock(), nullptr);
    ASSERT_EQ(page->GetPeriod(), KPERIOD_DAY);
    const CodeInfo code = page->GetStock()->m_code;
    std::vector<KLineRecord> bars;
    SHORT one = 1;
    ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&code, PERIOD_DAY, NAME_NORMAL, "", &one), bars));
    ASSERT_FALSE(bars.empty());
    CDrawTechKLine* main = page->GetMainFigure();
    ASSERT_NE(main, nullptr);
    const int count = page->GetShownCount();
    ASSERT_GT(count, 0);
    const int last = std::min(main->GetBarCount(), main->GetFirstBar() + main->GetVisibleCount()) - 1;
    ASSERT_EQ(last, count - 1) << "first " << main->GetFirstBar() << ", " << main->GetVisibleCount() << " shown of "
                               << main->GetBarCount();
    EXPECT_EQ((UINT)page->GetBars()[last].v[0], bars.back().nTime);
    const RECT plot = main->GetPlotRect();
    const int x = main->GetBarX(last);
    ASSERT_GE(x, plot.left);
    EXPECT_LE(x, plot.right);
    // The fitted level leaves a twenty-fifth of the plot free and shows whole bars only: up to one more bar short.
    EXPECT_GE(x, plot.right - (plot.right - plot.left) / 25 - 2 * (int)std::ceil(main->GetBarWidth()) - 3);
    for (int p = 0; p < page->GetPaneCount(); ++p)
      for (CDrawTechKLine* figure : page->GetPane(p)) EXPECT_EQ(figure->GetFirstBar(), main->GetFirstBar()) << "pane " << p;
  };

  // Enter on a row of the start page's report.
  CTerminalPageFrame* board = terminal_testing::ActivePage();
  CQvGridTable* grid = terminal_testing::ReportGrid(board);
  ASSERT_NE(grid, nullptr);
  grid->SetFocus();
  platform::desktop::PressKey(VK_DOWN);
  platform::desktop::PressKey(VK_RETURN);
  Settle();
  CTerminalPageFrame* tech = terminal_testing::ActivePage();
  ASSERT_NE(tech, board);
  EXPECT_TRUE(terminal_testing::RightBarShown());
  expectNewestAtRightEdge(terminal_testing::KLine(tech), "Enter on the report");
  Shot("kline-from-report");

  // Bars zoomed wider than the width holds all of (the sample's bars fit it at first), then the
  // panel closes and opens again (显示/隐藏右边信息栏).
  terminal_testing::PageView(tech)->SetFocus();
  for (int i = 0; i < 4; ++i) platform::desktop::PressKey(VK_UP);
  Settle();
  ASSERT_GT(terminal_testing::KLine(tech)->GetMainFigure()->GetFirstBar(), 20);
  expectNewestAtRightEdge(terminal_testing::KLine(tech), "zoomed");
  for (const bool shown : {false, true}) {
    tech->SendMessage(WM_COMMAND, ID_RIGHT_BAR, 0);
    Settle();
    ASSERT_EQ(terminal_testing::RightBarShown(), shown);
    expectNewestAtRightEdge(terminal_testing::KLine(tech), shown ? "panel opened" : "panel closed");
  }

  // F10, then Esc back to the chart.
  platform::desktop::PressKey(VK_F10);
  Settle();
  for (int press = 0; press < 3 && terminal_testing::ActivePage() != tech; ++press) {
    platform::desktop::PressKey(VK_ESCAPE);
    Settle();
  }
  ASSERT_EQ(terminal_testing::ActivePage(), tech);
  expectNewestAtRightEdge(terminal_testing::KLine(tech), "F10 then Esc");

  // Back on the report, a code typed into the keyboard wizard.
  platform::desktop::PressKey(VK_ESCAPE);
  Settle();
  ASSERT_EQ(terminal_testing::ActivePage(), board);
  grid->SetFocus();
  platform::desktop::TypeText("600009");
  Settle();
  platform::desktop::PressKey(VK_RETURN);
  Settle();
  CTerminalPageFrame* typed = terminal_testing::ActivePage();
  ASSERT_NE(typed, board);
  if (!terminal_testing::KLine(typed)) {
    // The wizard opened the stock's intraday chart: F5 turns it to the day chart.
    platform::desktop::PressKey(VK_F5);
    Settle();
    typed = terminal_testing::ActivePage();
  }
  ASSERT_NE(terminal_testing::KLine(typed), nullptr);
  ASSERT_NE(terminal_testing::KLine(typed)->GetStock(), nullptr);
  EXPECT_EQ(std::string(terminal_testing::KLine(typed)->GetStock()->m_code.szCode, 6), "600009");
  expectNewestAtRightEdge(terminal_testing::KLine(typed), "the keyboard wizard");
  Shot("kline-from-wizard");

  // 日线图 in a unit of the split page.
  app->m_pMainWnd->SendMessage(WM_COMMAND, ID_OPEN_SPLIT_PAGE, 0);
  Settle();
  CTerminalPageFrame* split = terminal_testing::ActivePage();
  auto* unit = split ? dynamic_cast<CQvSplitViewBase*>(split->GetCutPageView()) : nullptr;
  ASSERT_NE(unit, nullptr);
  unit->SetFocus();
  split->SendMessage(WM_COMMAND, 40536, 0);
  Settle();
  CViewCutPage* chart = unit->GetSourceView();
  ASSERT_NE(chart, nullptr);
  expectNewestAtRightEdge(dynamic_cast<CCutTechAnalysis*>(chart->GetCurrentPane()), "a split unit");
  Shot("kline-in-split-unit");
}

// The chart page's hot keys: F7 and F8 step the period back and on, F1 opens the stock's day
// details (日线成交明细) over the page, each row a bar of the stock's own day file with its
// five-bar averages, and F3 shows the Shanghai leading-index page in the chart's place.
TEST_F(KLineTerminalTest, HotKeysStepThePeriodOpenTheDayDetailsAndTheLeadingIndex) {
  CTerminalPageFrame* tech = StartOnKLine();
  ASSERT_NE(tech, nullptr);
  CViewCutPage* view = terminal_testing::PageView(tech);
  view->SetFocus();
  ASSERT_EQ(terminal_testing::KLine(tech)->GetPeriod(), KPERIOD_DAY);
  platform::desktop::PressKey(VK_F7);
  Settle();
  ASSERT_NE(terminal_testing::KLine(tech), nullptr);
  EXPECT_EQ(terminal_testing::KLine(tech)->GetPeriod(), PreviousKLinePeriod(KPERIOD_DAY));
  platform::desktop::PressKey(VK_F8);
  Settle();
  EXPECT_EQ(terminal_testing::KLine(tech)->GetPeriod(), KPERIOD_DAY);
  ASSERT_NE(terminal_testing::KLine(tech)->GetStock(), nullptr);
  const CodeInfo code = terminal_testing::KLine(tech)->GetStock()->m_code;

  platform::desktop::PressKey(VK_F1);
  Settle();
  CTerminalPageFrame* detail = terminal_testing::ActivePage();
  ASSERT_NE(detail, tech);
  auto* grid = WaitForDetailGrid<CGridTechDetail>([](CGridTechDetail* g) { return g->GetBarCount() > 0; });
  ASSERT_NE(grid, nullptr) << "no day details";
  ASSERT_TRUE(IsSameCode(&grid->GetStock()->m_code, &code));
  // Each bar the grid has is the day file's bar of that date; the averages are of the five bars
  // up to it in the file, or the bar's own values for the file's first four.
  std::vector<KLineRecord> bars;
  SHORT one = 1;
  ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&code, PERIOD_DAY, NAME_NORMAL, "", &one), bars));
  ASSERT_GE(bars.size(), 5u);
  const DetailBarRecord* newest = grid->GetBar(grid->GetBarCount() - 1);
  EXPECT_EQ(newest->bar.nTime, bars.back().nTime);
  int checked = 0;
  for (int i = 0; i < grid->GetBarCount(); ++i) {
    const DetailBarRecord* shown = grid->GetBar(i);
    auto at = std::find_if(bars.begin(), bars.end(), [&](const KLineRecord& b) { return b.nTime == shown->bar.nTime; });
    ASSERT_NE(at, bars.end()) << shown->bar.nTime;
    EXPECT_EQ(shown->bar.nOpen, at->nOpen);
    EXPECT_EQ(shown->bar.nHigh, at->nHigh);
    EXPECT_EQ(shown->bar.nLow, at->nLow);
    EXPECT_EQ(shown->bar.nClose, at->nClose);
    EXPECT_EQ(shown->bar.nVolume, at->nVolume);
    const size_t k = (size_t)(at - bars.begin());
    // Averages run over the bars the grid holds: skip the first four it has.
    if (i >= 4 && k >= 4) {
      long long close = 0, volume = 0;
      for (size_t j = k - 4; j <= k; ++j) close += bars[j].nClose, volume += bars[j].nVolume;
      EXPECT_EQ(shown->nAvgClose, (int)(close / 5)) << shown->bar.nTime;
      EXPECT_EQ(shown->nAvgVolume, (int)(volume / 5)) << shown->bar.nTime;
    }
    ++checked;
  }
  EXPECT_GE(checked, 5);
  // On the screen: the grid fills the page below its strip, its rows painted with dates.
  CViewCutPage* detailView = terminal_testing::PageView(detail);
  ASSERT_NE(detailView, nullptr);
  CRect page, table;
  detailView->GetClientRect(&page);
  grid->GetClientRect(&table);
  EXPECT_GT(table.Height(), page.Height() * 3 / 4);
  // The rows' first cells carry the dates of the file's bars as year/month/day.
  int dated = 0;
  for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row) {
    const std::string text = (LPCSTR)grid->GetItemText(row, 0);
    if (text.empty()) continue;
    int y = 0, m = 0, d = 0;
    ASSERT_EQ(std::sscanf(text.c_str(), "%4d/%2d/%2d", &y, &m, &d), 3) << text;
    const int time = y * 10000 + m * 100 + d;
    EXPECT_NE(std::find_if(bars.begin(), bars.end(), [&](const KLineRecord& b) { return b.nTime == time; }), bars.end())
        << text;
    ++dated;
  }
  EXPECT_GE(dated, 5);

  // F3 on the chart shows the leading-index page in its place.
  tech->MDIActivate();
  view->SetFocus();
  platform::desktop::PressKey(VK_F3);
  Settle();
  auto* index = dynamic_cast<CCutMajorIndexTrend*>(view->GetCurrentPane());
  ASSERT_NE(index, nullptr);
  EXPECT_TRUE(index->IsLeading());
  // Of the Shanghai composite, not of the stock the chart showed.
  CStockInfo* composite = GetReferenceIndexStock(18);
  ASSERT_NE(composite, nullptr);
  ASSERT_NE(index->GetStock(), nullptr);
  EXPECT_TRUE(IsSameCode(&index->GetStock()->m_code, &composite->m_code));
}

// The after-hours information of the sample's first stocks lies in the local information files:
// the day chart asks for the list, marks the bars of its dates, and a press on a mark opens the
// information page on the stock's list with that item's text.
TEST_F(KLineTerminalTest, InformationMinesFromTheLocalFilesMarkTheirBarsAndOpenTheirText) {
  CTerminalPageFrame* tech = StartOnSampleStock();
  ASSERT_NE(tech, nullptr);
  CCutTechAnalysis* page = terminal_testing::KLine(tech);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetPeriod(), KPERIOD_DAY);
  // The list file as it lies on disk, read plainly: 256-byte items, date at 3, title at 11.
  const std::string folder = std::string(GetSpecialPath(SF_INFODATA)) + "本地资讯\\上证盘后资讯路径\\";
  std::vector<BYTE> list, texts;
  ASSERT_TRUE(ReadWholeFile((folder + "600002.lst").c_str(), list));
  ASSERT_TRUE(ReadWholeFile((folder + "600002.txt").c_str(), texts));
  ASSERT_EQ(list.size() % 256, 0u);
  ASSERT_GE(list.size(), 2 * 256u);
  ASSERT_EQ(page->GetInfoList().size(), list.size() / 256);
  int newest = -1, marked = 0;
  for (size_t at = 0; at < list.size(); at += 256) {
    int date;
    memcpy(&date, &list[at + 3], 4);
    const std::string title(reinterpret_cast<const char*>(&list[at + 11]));
    int bar = -1;
    for (int i = 0; i < page->GetShownCount(); ++i)
      if (page->GetBars()[i].v[0] == date) bar = i;
    ASSERT_GE(bar, 0) << date;
    EXPECT_TRUE(page->GetBars()[bar].v[8] & BAR_MARK_INFO) << date;
    const KLineInfoMark* mark = page->GetBarInfoMark(bar);
    ASSERT_NE(mark, nullptr);
    EXPECT_NE(std::find(mark->titles.begin(), mark->titles.end(), CString(title.c_str())), mark->titles.end());
    newest = std::max(newest, bar);
    ++marked;
  }
  EXPECT_EQ(marked, (int)(list.size() / 256));
  // A press on the newest mark, at the top of the bars.
  CDrawTechKLine* main = page->GetMainFigure();
  const KLineInfoMark* mark = page->GetBarInfoMark(newest);
  ASSERT_NE(mark, nullptr);
  const CString first = mark->titles.front();
  const RECT plot = main->GetPlotRect();
  const POINT at = OnScreen(terminal_testing::PageView(tech), main->GetBarX(newest), plot.top + 5);
  platform::desktop::MouseMove(at.x, at.y);
  platform::desktop::MouseDown();
  platform::desktop::MouseUp();
  Settle();
  EXPECT_FALSE(page->IsCrossHairOn());
  CTerminalPageFrame* shown = terminal_testing::ActivePage();
  ASSERT_NE(shown, nullptr);
  auto* info = DYNAMIC_DOWNCAST(CViewInfo, shown->GetCutPageView());
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->IsListMode());
  ASSERT_NE(info->GetTextWindow(), nullptr);
  EXPECT_TRUE(info->GetTextWindow()->IsWindowVisible());
  // The item's text is the range of the text file its list entry names.
  std::string expected;
  for (size_t item = 0; item < list.size(); item += 256)
    if (CString(reinterpret_cast<const char*>(&list[item + 11])) == first) {
      int offset, length;
      memcpy(&offset, &list[item + 155], 4);
      memcpy(&length, &list[item + 159], 4);
      ASSERT_LE((size_t)offset + length, texts.size());
      expected.assign(reinterpret_cast<const char*>(&texts[offset]), length);
    }
  ASSERT_FALSE(expected.empty());
  EXPECT_NE(std::string((LPCSTR)info->GetContentText(nullptr)).find(expected), std::string::npos)
      << (LPCSTR)info->GetContentText(nullptr);
}

// F10 on the K-line page opens the stock's information; Esc goes back to the chart the user came
// from, and the keys still open the information page after it.
TEST_F(KLineTerminalTest, EscapeFromTheInformationPageReturnsToTheChartAndKeysStillWork) {
  CTerminalPageFrame* tech = StartOnSampleStock();
  ASSERT_NE(tech, nullptr);
  ASSERT_NE(terminal_testing::KLine(tech), nullptr);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    platform::desktop::PressKey(VK_F10);
    Settle();
    CTerminalPageFrame* shown = terminal_testing::ActivePage();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(DYNAMIC_DOWNCAST(CViewInfo, shown->GetCutPageView()), nullptr);
    // One Esc from the text (the list takes the focus first where the page has one), one from the list.
    for (int press = 0; press < 2 && terminal_testing::ActivePage() == shown; ++press) {
      platform::desktop::PressKey(VK_ESCAPE);
      Settle();
    }
    CTerminalPageFrame* back = terminal_testing::ActivePage();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back, shown);
    EXPECT_TRUE(back->GetCutPageView()->IsWindowVisible());
    if (round == 0) {
      EXPECT_EQ(back, tech);
      EXPECT_NE(terminal_testing::KLine(back), nullptr);
      // The chart's own Esc, then the keys must still reach the pages.
      platform::desktop::PressKey(VK_ESCAPE);
      Settle();
    }
  }
}

// F7 and F8 on pages that are no K-line page turn them into the stock's technical page: the
// intraday chart at its one- or five-minute bars, the report at the focused row's day bars.
TEST_F(KLineTerminalTest, F7AndF8OnTheIntradayChartAndTheReportOpenTheTechnicalPage) {
  ASSERT_TRUE(Start());
  // The start report: its focused row's day chart.
  CQvGridTable* grid = terminal_testing::ReportGrid(terminal_testing::ActivePage());
  ASSERT_NE(grid, nullptr);
  grid->SetFocus();
  ASSERT_NE(grid->GetFocusStock(), nullptr);
  const CodeInfo focused = grid->GetFocusStock()->m_code;
  platform::desktop::PressKey(VK_F8);
  Settle();
  CCutTechAnalysis* page = terminal_testing::KLine(terminal_testing::ActivePage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetPeriod(), KPERIOD_DAY);
  ASSERT_NE(page->GetStock(), nullptr);
  EXPECT_TRUE(IsSameCode(&page->GetStock()->m_code, &focused));
  // The intraday chart: its minute bars.
  const CodeInfo code = SampleStockCode(0x1100, 3);
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  ASSERT_NE(stock, nullptr);
  const struct {
    UINT key;
    int period;
  } cases[] = {{VK_F7, KPERIOD_MIN1}, {VK_F8, KPERIOD_MIN5}};
  for (const auto& c : cases) {
    ASSERT_NE(terminal::OpenStockTrendChart(stock), nullptr);
    Settle();
    CTerminalPageFrame* trend = terminal_testing::ActivePage();
    ASSERT_EQ(terminal_testing::KLine(trend), nullptr);
    terminal_testing::PageView(trend)->SetFocus();
    platform::desktop::PressKey(c.key);
    Settle();
    page = terminal_testing::KLine(terminal_testing::ActivePage());
    ASSERT_NE(page, nullptr) << c.key;
    EXPECT_EQ(page->GetPeriod(), c.period) << c.key;
    ASSERT_NE(page->GetStock(), nullptr);
    EXPECT_TRUE(IsSameCode(&page->GetStock()->m_code, &code));
    EXPECT_GT(page->GetShownCount(), 0);
  }
}

// F1 on a stock's intraday page opens its tick details (成交明细): the ticks the grid lists are
// the day's ticks of the stock's tick file, in order; F2 there opens its price table.
TEST_F(KLineTerminalTest, F1OnAStocksIntradayPageListsTheDaysTicks) {
  ASSERT_TRUE(Start());
  const CodeInfo code = SampleStockCode(0x1100, 3);
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  ASSERT_NE(stock, nullptr);
  ASSERT_NE(terminal::OpenStockTrendChart(stock), nullptr);
  Settle();
  CTerminalPageFrame* trend = terminal_testing::ActivePage();
  terminal_testing::PageView(trend)->SetFocus();
  platform::desktop::PressKey(VK_F1);
  Settle();
  ASSERT_NE(terminal_testing::ActivePage(), trend);
  auto* grid = WaitForDetailGrid<CGridTrendDetail>([](CGridTrendDetail* g) { return g->GetTickCount() > 0; });
  ASSERT_NE(grid, nullptr) << "no tick details";
  ASSERT_TRUE(IsSameCode(&grid->GetStock()->m_code, &code));
  // The page's title bar names the stock and the report.
  CSuperTitle* title = terminal_testing::TitleBarOf(grid);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetTitle(), stock->GetName() + "[" + CString(code.szCode, 6) + "]-成交明细");

  CHisDataBaseFile file(GetLocalDataFileName(&code, DATA_TICKS, NAME_NORMAL, "", nullptr), HISDB_TICK);
  CDataBuffer day;
  ASSERT_TRUE(file.LoadIndex(TRUE) && file.ReadDay(&day, nullptr, -1, -1, 0, 99991231));
  const int count = day.Length / (int)sizeof(TickItem);
  ASSERT_GT(count, 0);
  std::vector<TickItem> ticks((size_t)count);
  memcpy(ticks.data(), day.Data, sizeof(TickItem) * (size_t)count);
  // The grid's ticks are the file's last ones, in the file's order.
  const int shown = grid->GetTickCount();
  ASSERT_LE(shown, count);
  for (int i = 0; i < shown; ++i) {
    const TickItem& want = ticks[(size_t)(count - shown + i)];
    const TickRecord* have = grid->GetTick(i);
    EXPECT_EQ(have->nMinute, want.nMinute) << i;
    EXPECT_EQ(have->nPrice, want.nPrice) << i;
    // The grid shows each trade's own volume: the day's total less the tick's before it.
    const DWORD own = i == 0 ? want.dwVolume : want.dwVolume - ticks[(size_t)(count - shown + i - 1)].dwVolume;
    EXPECT_EQ(have->dwVolume, own) << i;
  }
  EXPECT_TRUE(grid->IsWindowVisible());
  EXPECT_GT(grid->GetColumnCount(), 5) << "a grid without columns paints nothing";

  // F2 on the same stock: the price table of its day.
  ASSERT_NE(terminal::OpenStockTrendChart(stock), nullptr);
  Settle();
  terminal_testing::PageView(terminal_testing::ActivePage())->SetFocus();
  platform::desktop::PressKey(VK_F2);
  auto* prices = WaitForDetailGrid<CGridSpread>([](CGridSpread* g) { return g->GetEntryCount() > 0; });
  ASSERT_NE(prices, nullptr) << "no price table";
  EXPECT_GT(prices->GetColumnCount(), 3);

  // On the detail page itself, its grid holding the keyboard, F1 and F2 go between the two reports
  // of the same stock, never back to its chart; the keyboard stays with the report shown.
  CWnd* first = terminal_testing::PageGridWindow(terminal_testing::ActivePage());
  ASSERT_NE(first, nullptr);
  first->SetFocus();
  for (UINT key : {VK_F1, VK_F2, VK_F1}) {
    SCOPED_TRACE(key == VK_F1 ? "F1" : "F2");
    platform::desktop::PressKey(key);
    CGridTableDetailBase* detail = nullptr;
    const char* report = key == VK_F1 ? "成交明细" : "分价表";
    ASSERT_TRUE(terminal_testing::WaitWithStation(app, clock, [&] {
      CWnd* now = terminal_testing::PageGridWindow(terminal_testing::ActivePage());
      detail = key == VK_F1 ? static_cast<CGridTableDetailBase*>(dynamic_cast<CGridTrendDetail*>(now))
                            : static_cast<CGridTableDetailBase*>(dynamic_cast<CGridSpread*>(now));
      return detail != nullptr;
    }, 400)) << "not the " << report;
    EXPECT_EQ(::GetFocus(), detail->m_hWnd) << "the keyboard left the report";
    ASSERT_TRUE(IsSameCode(&detail->GetStock()->m_code, &code));
    CSuperTitle* title = terminal_testing::TitleBarOf(detail);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetTitle(), stock->GetName() + "[" + CString(code.szCode, 6) + "]-" + report);
  }

  // F1 on a row of the quote board: that row's stock's tick details.
  ASSERT_NE(terminal::OpenQuoteBoard(), nullptr);
  Settle();
  CQvGridTable* board = terminal_testing::ReportGrid(terminal_testing::ActivePage());
  ASSERT_NE(board, nullptr);
  board->SetFocus();
  platform::desktop::PressKey(VK_DOWN);
  platform::desktop::PressKey(VK_DOWN);
  Settle();
  CStockInfo* row = board->GetFocusStock();
  ASSERT_NE(row, nullptr);
  const CodeInfo rowCode = row->m_code;
  platform::desktop::PressKey(VK_F1);
  // The detail page open already comes to the front, and shows the row's stock.
  auto* rowTicks = WaitForDetailGrid<CGridTrendDetail>(
      [&](CGridTrendDetail* g) { return g->GetStock() && IsSameCode(&g->GetStock()->m_code, &rowCode); });
  EXPECT_NE(rowTicks, nullptr) << "F1 on the board opened no tick details of its row's stock";
}

// The floating data box of the technical page: the arrow key and the 十字光标 entry bring it with
// the cross-hair, it reads the cursor's bar as the cursor moves, and Esc or the entry again take it.
TEST_F(KLineTerminalTest, TheFloatingDataBoxComesAndGoesWithTheCrossHairAndReadsItsBar) {
  CTerminalPageFrame* tech = StartOnKLine();
  ASSERT_NE(tech, nullptr);
  CViewCutPage* view = terminal_testing::PageView(tech);
  CCutTechAnalysis* page = terminal_testing::KLine(tech);
  ASSERT_NE(page, nullptr);
  CCutPageBox* box = view->GetBoxFrame();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->IsWindowVisible());
  view->SetFocus();
  auto expectBar = [&](int bar) {
    ASSERT_TRUE(box->IsWindowVisible());
    const CStringArray& values = box->GetValues();
    ASSERT_GE(values.GetSize(), 9);
    const BarWords& b = page->GetBars()[bar];
    char text[32];
    snprintf(text, sizeof text, "%u", (UINT)b.v[0]);
    EXPECT_EQ(values[0], text);
    const int previous = page->GetBars()[bar - 1].v[4];
    snprintf(text, sizeof text, "%c%.2f", b.v[4] > previous ? '+' : b.v[4] < previous ? '-' : ' ', b.v[4] / 1000.0);
    EXPECT_EQ(values[4], text);
    snprintf(text, sizeof text, "%s%.2f%%", b.v[4] > previous ? "+" : "", (b.v[4] - previous) * 100.0 / previous);
    EXPECT_EQ(values[7], text);
  };
  platform::desktop::PressKey(VK_LEFT);
  Settle();
  const int last = page->GetCursorBar();
  ASSERT_GT(last, 3);
  expectBar(last);
  EXPECT_EQ(box->GetFlags() & 0xFF, (DWORD)BOX_ROWS_DAY);
  platform::desktop::PressKey(VK_LEFT);
  platform::desktop::PressKey(VK_LEFT);
  Settle();
  expectBar(last - 2);
  // The mouse moves it too.
  CDrawTechKLine* main = page->GetMainFigure();
  const RECT plot = main->GetPlotRect();
  const POINT at = OnScreen(view, main->GetBarX(last - 9), (plot.top + plot.bottom) / 2);
  platform::desktop::MouseMove(at.x, at.y);
  Settle();
  expectBar(last - 9);
  platform::desktop::PressKey(VK_ESCAPE);
  Settle();
  EXPECT_FALSE(box->IsWindowVisible());
  EXPECT_TRUE(page->IsCrossHairOn() == FALSE);
  // 十字光标 of the menus: on at the last shown bar with its box, off again without it.
  tech->SendMessage(WM_COMMAND, ID_CROSSHAIR);
  Settle();
  ASSERT_TRUE(page->IsCrossHairOn());
  expectBar(page->GetCursorBar());
  tech->SendMessage(WM_COMMAND, ID_CROSSHAIR);
  Settle();
  EXPECT_FALSE(page->IsCrossHairOn());
  EXPECT_FALSE(box->IsWindowVisible());
}

// Page Down and Page Up on the chart step to the next and previous stock of the list at once: the
// page, its view and its bars show the new stock, and Page Up comes back.
// A session closed on a 1920x1080 screen with a report behind the chart, started again on 1280x800:
// every page comes back maximised (the pages behind the front one were saved as normal-sized and
// came back at their 1920x1080 places), the chart's view fills the smaller frame, and so does the
// report brought to the front through the window list, which closes the chart's right bar.
TEST_F(KLineTerminalTest, AChartSavedOnALargeScreenComesBackMaximisedOnASmallerOne) {
  struct ScreenBack {
    ~ScreenBack() { platform::desktop::SetScreenSize(1920, 1080); }
  } screenBack;
  platform::desktop::SetScreenSize(1920, 1080);
  ASSERT_NE(StartOnSampleStock(), nullptr);
  ASSERT_TRUE(terminal_testing::CloseInProcess(app, [this] { Settle(); }));
  OpenPageList saved;
  ASSERT_TRUE(ReadOpenPages(GetOpenPagesPath(), saved));
  ASSERT_GE(saved.pages.size(), 2u);
  for (const OpenPageEntry& page : saved.pages) EXPECT_EQ(page.normal, 0) << (LPCSTR)page.name;

  platform::desktop::SetScreenSize(1280, 800);
  ASSERT_TRUE(Start());
  CTerminalPageFrame* page = terminal_testing::ActivePage();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(terminal_testing::KLine(page), nullptr);
  const HWND client = ::GetParent(page->m_hWnd);
  RECT area;
  ::GetClientRect(client, &area);
  POINT origin{0, 0};
  ::ClientToScreen(client, &origin);
  auto fills = [&](CTerminalPageFrame* frame) {
    RECT r;
    ::GetWindowRect(frame->m_hWnd, &r);
    return ::IsZoomed(frame->m_hWnd) && r.left <= origin.x && r.top <= origin.y && r.right >= origin.x + area.right &&
           r.bottom >= origin.y + area.bottom;
  };
  EXPECT_TRUE(fills(page));
  RECT view;
  ::GetWindowRect(terminal_testing::PageView(page)->m_hWnd, &view);
  EXPECT_LE(view.right, origin.x + area.right);
  EXPECT_LE(view.bottom, origin.y + area.bottom);

  // The report behind it comes to the front maximised as well, without the chart's right bar.
  EXPECT_TRUE(terminal_testing::RightBarShown());
  auto* report = DYNAMIC_DOWNCAST(CTerminalPageFrame, FindOpenPage("动态显示牌"));
  ASSERT_NE(report, nullptr);
  ::SendMessage(client, WM_MDIACTIVATE, (WPARAM)report->m_hWnd, 0);
  Settle();
  EXPECT_EQ(terminal_testing::ActivePage(), report);
  EXPECT_TRUE(fills(report));
  EXPECT_FALSE(terminal_testing::RightBarShown()) << "the chart's right bar stays over the report";
  ::SendMessage(client, WM_MDIACTIVATE, (WPARAM)page->m_hWnd, 0);
  Settle();
  EXPECT_TRUE(fills(page));
  EXPECT_TRUE(terminal_testing::RightBarShown());
}

TEST_F(KLineTerminalTest, PageDownAndUpStepTheChartsStockAtOnce) {
  CTerminalPageFrame* tech = StartOnKLine();
  ASSERT_NE(tech, nullptr);
  CViewCutPage* view = terminal_testing::PageView(tech);
  ASSERT_NE(terminal_testing::KLine(tech), nullptr);
  ASSERT_NE(terminal_testing::KLine(tech)->GetStock(), nullptr);
  const CodeInfo first = terminal_testing::KLine(tech)->GetStock()->m_code;
  view->SetFocus();
  // The page and its view on the stock, the last close shown that of its own day file, read plainly.
  auto expectShowing = [&](const CodeInfo& code) {
    CCutTechAnalysis* page = terminal_testing::KLine(terminal_testing::ActivePage());
    ASSERT_EQ(terminal_testing::ActivePage(), tech);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetStock(), nullptr);
    EXPECT_TRUE(IsSameCode(&page->GetStock()->m_code, &code));
    ASSERT_NE(view->GetStock(), nullptr);
    EXPECT_TRUE(IsSameCode(&view->GetStock()->m_code, &code));
    EXPECT_TRUE(IsSameCode(&view->GetItem()->code, &code));
    std::vector<KLineRecord> bars;
    SHORT one = 1;
    ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&code, PERIOD_DAY, NAME_NORMAL, "", &one), bars));
    ASSERT_FALSE(bars.empty());
    ASSERT_GT(page->GetShownCount(), 0);
    EXPECT_EQ(page->GetBars()[page->GetShownCount() - 1].v[4], bars.back().nClose);
  };
  auto press = [&](UINT key) {
    platform::desktop::PressKey(key);
    Settle();
    CCutTechAnalysis* page = terminal_testing::KLine(tech);
    return page && page->GetStock() ? page->GetStock()->m_code : CodeInfo{};
  };
  const CodeInfo second = press(VK_NEXT);
  EXPECT_FALSE(IsSameCode(&second, &first));
  expectShowing(second);
  const CodeInfo third = press(VK_NEXT);
  EXPECT_FALSE(IsSameCode(&third, &second));
  expectShowing(third);
  press(VK_PRIOR);
  expectShowing(second);
  press(VK_PRIOR);
  expectShowing(first);
}

namespace qs = quoteserver_testing;

// The terminal connected to the quote station, a program of its own serving a sample tree of its
// own (written once for the test program, outside the terminal's folder).
class KLineStationTest : public KLineTerminalTest {
 protected:
  static std::string StationTree() { return terminal_testing::StationTree(); }
  void SetUp() override {
    KLineTerminalTest::SetUp();
    ASSERT_TRUE(qs::StartStationForTerminal(station, StationTree()));
  }
  void TearDown() override {
    KLineTerminalTest::TearDown();
    station.Stop();
  }
  // The page's last shown bar closes at the station's latest price of the page's stock.
  static bool LastBarAtStationPrice(CCutTechAnalysis* page, std::string* seen) {
    CStockInfo* stock = page->GetStock();
    const int price = stock ? qs::StationPrice(StationTree(), stock->m_code) : 0;
    const int count = page->GetShownCount();
    const BarWords* last = count > 0 ? page->GetBars() + count - 1 : nullptr;
    *seen = "station " + std::to_string(price) +
            (last ? ", last bar " + std::to_string(last->v[0]) + " close " + std::to_string(last->v[4]) : ", no bars");
    return last && price > 0 && last->v[4] == price && last->v[2] >= price && last->v[3] <= price;
  }

  qs::QuoteServerProcess station;
};

// Each push of the station moves the day chart's last bar to the station's new price, and the
// bars before it stay as they were.
TEST_F(KLineStationTest, AStationPushMovesTheDayChartsLastBar) {
  app = app::StartTerminal("");
  ASSERT_NE(app, nullptr);
  if (COptionItem* ask = GetPublicData()->GetOptionItem(26211)) ask->text = "0";
  ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); })) << "never logged in";
  CFrameWnd* frame = nullptr;
  ASSERT_TRUE(OpenPageOrDefault("技术分析", &frame));
  CCutTechAnalysis* page = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (page = terminal_testing::KLine(terminal_testing::ActivePage())) != nullptr; }, 3000));
  ASSERT_EQ(page->GetPeriod(), KPERIOD_DAY);
  // The page's own quote answer already brings the station's price.
  std::string seen;
  ASSERT_TRUE(WaitFor([&] { return LastBarAtStationPrice(page, &seen); }, 5000)) << seen;
  const int count = page->GetShownCount();
  const std::vector<BarWords> before(page->GetBars(), page->GetBars() + count - 1);
  const CodeInfo code = page->GetStock()->m_code;
  // Other windows ask for their data meanwhile: the page's request is no longer the latest, and
  // the pushes must reach it all the same.
  NextRequestSerial(1);
  int moves = 0;
  for (int push = 0; push < 10 && moves < 2; ++push) {
    const int price = qs::StationPrice(StationTree(), code);
    // Answered once the push is in the station's files and written to the terminal.
    ASSERT_TRUE(station.PushNow());
    if (qs::StationPrice(StationTree(), code) == price) continue;  // the walk stood still
    ++moves;
    ASSERT_TRUE(WaitFor([&] { return LastBarAtStationPrice(page, &seen); }, 3000)) << seen;
    ASSERT_EQ(page->GetShownCount(), count);
    EXPECT_EQ(memcmp(page->GetBars(), before.data(), before.size() * sizeof(BarWords)), 0);
  }
  EXPECT_EQ(moves, 2);
  // Page Down: the next stock is asked for at once; its last bar comes at the station's price.
  terminal_testing::PageView(terminal_testing::ActivePage())->SetFocus();
  platform::desktop::PressKey(VK_NEXT);
  ASSERT_TRUE(WaitFor([&] { return page->GetStock() && !IsSameCode(&page->GetStock()->m_code, &code); }, 3000));
  ASSERT_TRUE(WaitFor([&] { return LastBarAtStationPrice(page, &seen); }, 5000)) << seen;
}

}  // namespace
