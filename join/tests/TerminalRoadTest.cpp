// The terminal as a user meets it, on the off-screen desktop with the layer's input: it starts on
// the sample data tree with the Shanghai A-share report, sorts and moves through it, opens a
// stock's K-line page with Enter, switches its period, goes back with Esc, closes and comes back
// with the same pages. A PNG of the screen is written at each step into the folder
// $QV_TEST_OUTPUT names, when it is set.
#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <regex>
#include <set>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "testing/PixelCounts.h"
#include "testing/ModalWatch.h"
#include "tools/DlgChangePassword.h"
#include "app/AppMain.h"
#include "app/PromptThread.h"
#include "foundation/DamagedFiles.h"
#include "foundation/FileRoutines.h"
#include "foundation/RunLog.h"
#include "join/ServiceSlots.h"
#include "pages/ViewInfo.h"
#include "app/CorvanexApp.h"
#include "app/MainFrm.h"
#include "market/StockFind.h"
#include "market/CurrentFinance.h"
#include "localdata/HisDataBaseFile.h"
#include "market/MarketType.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/KLineFile.h"
#include "docking/UiMenuControlBar.h"
#include "docking/UiPopupMenuWnd.h"
#include "docking/UiToolControlBar.h"
#include "app/DlgToolBarBase.h"
#include "app/MainFrameBars.h"
#include "app/QvStatusWnd.h"
#include "join/OpenPages.h"
#include "tabs/TableBaseWnd.h"
#include "join/TerminalCommandHost.h"
#include "join/TerminalJoin.h"
#include "join/TerminalPageFrame.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "grid/table/ColumnCatalogue.h"
#include "chartbase/CommonIndicators.h"
#include "chartbase/PaneFactory.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "charts/kline/CutTechAnalysis.h"
#include "chartbase/ChartPainter.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/TechAnalysisObj.h"
#include "charts/trend/CutMajorIndexADLBBI.h"
#include "charts/trend/CutMajorIndexTrend.h"
#include "charts/trend/CutMulIndex.h"
#include "charts/trend/DrawTOverlayTrend.h"
#include "charts/trend/CutStockTrend.h"
#include "charts/trend/CutSHSZIndex.h"
#include "charts/rightpanels/CutRBottom.h"
#include "charts/rightpanels/DrawRTable.h"
#include "charts/rightpanels/DrawRStockDetail.h"
#include "charts/rightpanels/DrawRStockTitle.h"
#include "charts/rightpanels/IndexSmallPane.h"
#include "charts/rightpanels/DrawRIndexInfo.h"
#include "charts/rightpanels/DrawRHKBroker.h"
#include "app/DlgToolBars.h"
#include "pages/ViewRight.h"
#include "chartbase/CutRMainManager.h"
#include "charts/trend/DrawTSubFigures.h"
#include "charts/trend/DrawTVolume.h"
#include "formulastore/FormulaStore.h"
#include "formula/Expression.h"
#include "formula/FormulaLine.h"
#include "formula/QvDataSource.h"
#include "market/MarketTable.h"
#include "companions/RecvSend/CommNotice.h"
#include "formulastore/KeyboardWizard.h"
#include "display/Desktop.h"
#include "foundation/PackedDate.h"
#include "foundation/ProgramPaths.h"
#include "formula/SharedRecords.h"
#include "globals/Messages.h"
#include "grid/table/QvGridTable.h"
#include "localdata/SampleData.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "market/CommDataManager.h"
#include "market/PacketRoutines.h"
#include "market/CommLink.h"
#include "market/Records.h"
#include "localdata/Records.h"
#include "pageframe/PageCommands.h"
#include "pageframe/QvChildFrame.h"
#include "pages/CutPageBox.h"
#include "pages/PageFrameLink.h"
#include "pages/PageMenus.h"
#include "pages/QvDocManager.h"
#include "pages/ViewCutPage.h"
#include "pages/ViewMulti.h"
#include "pages/ViewRight.h"
#include "testing/MenuWatch.h"
#include "testing/TempFolder.h"
#include "companions/RecvSend/AnswerFolding.h"
#include "win32/Clock.h"
#include "win32/LibLoader.h"
#include "win32/Paths.h"
#include "win32/Surface.h"
#include "win32/TextCodec.h"
#include "win32/user/Messages.h"
#include "resources/Resource.h"

namespace {

BOOL NoOtherInstance(DWORD) { return FALSE; }




struct TerminalRoadTest : terminal_testing::TerminalTest {
  TerminalRoadTest() : TerminalTest(60, terminal_testing::kSampleDayAfternoon) {}

  // The program's own message loop: each message is offered to the windows' PreTranslateMessage.
  void PumpAsProgram() { terminal_testing::PumpAsProgram(app); }

  void Close() { EXPECT_TRUE(terminal_testing::CloseInProcess(app, [this] { Settle(); })); }

  // The main window keeps its own text; the caption strip adds the active page's title to it.
  CString Caption() {
    char text[256] = {};
    ::GetWindowText(app->m_pMainWnd->m_hWnd, text, sizeof text);
    CFrameWnd* page = GetActiveChildFrame(nullptr);
    return page ? CString(text) + " - " + page->GetTitle() : CString(text);
  }

  CTerminalPageFrame* ActivePage() { return terminal_testing::ActivePage(); }
  // Opens a page by name and lets it settle; the active page then, null when nothing opened.
  CTerminalPageFrame* OpenByName(const char* name) {
    CFrameWnd* frame = nullptr;
    if (!OpenPageOrDefault(name, &frame)) return nullptr;
    Settle();
    return ActivePage();
  }
  CViewCutPage* PageView(CTerminalPageFrame* page) { return terminal_testing::PageView(page); }
  // Starts the terminal on its start report; its grid, holding the keyboard focus.
  CQvGridTable* StartOnReportGrid() {
    Start();
    CQvGridTable* grid = ActivePage() ? ReportGrid(ActivePage()) : nullptr;
    if (grid) grid->SetFocus();
    return grid;
  }
  // Starts the terminal on the technical page; the page's stock goes to `stock`.
  CTerminalPageFrame* StartOnTechnicalPage(CStockInfo** stock) {
    Start();
    CTerminalPageFrame* tech = OpenByName("技术分析");
    *stock = tech ? PageView(tech)->GetStock() : nullptr;
    return *stock ? tech : nullptr;
  }
  CQvGridTable* ReportGrid(CTerminalPageFrame* page) { return terminal_testing::ReportGrid(page); }
  CCutTechAnalysis* KLine(CTerminalPageFrame* page) { return terminal_testing::KLine(page); }
  // Starts the terminal and shows the stock's intraday page (分时走势 from its K-line page); the
  // page frame, null when it did not open.
  CTerminalPageFrame* StartOnIntradayPage(const CodeInfo& code) {
    Start();
    CStockInfo* stock = FindStockByCode(&code, FALSE);
    if (!stock || !terminal::OpenStockKLinePage(stock)) return nullptr;
    Settle();
    CTerminalPageFrame* page = ActivePage();
    if (!KLine(page)) return nullptr;
    page->SendMessage(WM_COMMAND, 30013);
    Settle();
    return page;
  }
  // The grid keeps the keyboard focus of the report page.
  void Press(UINT key) {
    platform::desktop::PressKey(key);
    Settle();
  }
};

TEST_F(TerminalRoadTest, ReportToKLineAndBackThenPagesComeBackAfterRestart) {
  // ---- 1. the start page: maximised, its caption, the Shanghai A shares ranked by 涨幅%
  Start();
  Shot("start");
  EXPECT_TRUE(::IsZoomed(app->m_pMainWnd->m_hWnd));
  EXPECT_STREQ(Caption(), "QvCorvanex证券分析系统 - [动态显示牌]");
  CTerminalPageFrame* board = ActivePage();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->GetPageSetting()->m_strName, CString("动态显示牌"));
  CQvGridTable* grid = ReportGrid(board);
  ASSERT_NE(grid, nullptr);
  ASSERT_GT(grid->GetRowCount(), 10);
  for (int row = 1; row < grid->GetRowCount(); ++row) {
    CStockInfo* stock = grid->GetRowStock(row);
    if (!stock) continue;
    EXPECT_EQ(stock->m_code.wMarketType, 0x1101) << row;
  }
  const int rankCol = grid->FindColumnById(kDefaultRankColumn);
  ASSERT_GE(rankCol, 0);
  EXPECT_EQ(grid->GetSortColumn(), rankCol);
  EXPECT_FALSE(grid->GetItemText(1, rankCol).IsEmpty());
  const double top = atof(grid->GetItemText(1, rankCol)), next = atof(grid->GetItemText(2, rankCol));
  EXPECT_GE(top, next);

  // ---- 2. a header click sorts; Page Down and the arrows move the focus row
  const int priceCol = grid->FindColumnById(10049);
  ASSERT_GE(priceCol, 0);
  CRect header;
  ASSERT_TRUE(grid->GetCellRect(0, priceCol, header));
  platform::desktop::ClickClient(grid->m_hWnd, header.CenterPoint().x, header.CenterPoint().y);
  Settle();
  EXPECT_EQ(grid->GetSortColumn(), priceCol);
  Shot("sorted-by-price");
  grid->SetFocus();
  const int firstRow = grid->GetFocusCell().row;
  Press(VK_NEXT);
  Press(VK_DOWN);
  Press(VK_DOWN);
  const int movedRow = grid->GetFocusCell().row;
  EXPECT_GT(movedRow, firstRow);
  CStockInfo* chosen = grid->GetFocusStock();
  ASSERT_NE(chosen, nullptr);
  const CodeInfo chosenCode = chosen->m_code;
  const BOOL ascending = grid->GetSortAscending();
  Shot("moved");

  // ---- 3. Enter opens the stock's K-line page with MA, VOL and MACD
  Press(VK_RETURN);
  CTerminalPageFrame* tech = ActivePage();
  ASSERT_NE(tech, nullptr);
  ASSERT_NE(tech, board);
  EXPECT_EQ(tech->GetPageSetting()->m_strName, CString("技术分析"));
  EXPECT_STREQ(Caption(), "QvCorvanex证券分析系统 - [技术分析]");
  CCutTechAnalysis* kline = KLine(tech);
  ASSERT_NE(kline, nullptr);
  ASSERT_NE(PageView(tech)->GetStock(), nullptr);
  EXPECT_EQ(memcmp(&PageView(tech)->GetStock()->m_code, &chosen->m_code, sizeof(CodeInfo)), 0);
  EXPECT_EQ(kline->GetPeriod(), KPERIOD_DAY);
  EXPECT_GT(kline->GetShownCount(), 20);
  EXPECT_EQ(kline->GetPaneCount(), 3);
  Shot("kline-day");

  // ---- 4. F8 and the period menu switch periods
  Press(VK_F8);
  EXPECT_EQ(kline->GetPeriod(), NextKLinePeriod(KPERIOD_DAY));
  EXPECT_GT(kline->GetShownCount(), 0);
  Shot("kline-f8");
  tech->SendMessage(WM_COMMAND, 29850);  // 周线
  Settle();
  EXPECT_EQ(kline->GetPeriod(), KPERIOD_WEEK);
  Shot("kline-week");

  // ---- 5. Esc goes back to the report, its row kept
  Press(VK_ESCAPE);
  EXPECT_EQ(ActivePage(), board);
  ASSERT_NE(grid->GetFocusStock(), nullptr);
  EXPECT_EQ(memcmp(&grid->GetFocusStock()->m_code, &chosen->m_code, sizeof(CodeInfo)), 0);
  EXPECT_STREQ(Caption(), "QvCorvanex证券分析系统 - [动态显示牌]");
  Shot("back-to-report");

  // ---- 6. closing saves the open pages and the window state
  tech->ActivateFrame(-1);
  Settle();
  Close();
  EXPECT_TRUE(folder.Exists("Setting/OpenPages.ini"));
  EXPECT_TRUE(folder.Exists("Setting/Merow.UIstate"));
  OpenPageList saved;
  ASSERT_TRUE(ReadOpenPages(GetOpenPagesPath(), saved));
  ASSERT_EQ(saved.pages.size(), 2u);
  EXPECT_EQ(saved.pages[saved.active].name, CString("技术分析"));

  // ---- 7. the next start shows the same pages, the K-line page active on its stock and period
  Start();
  Shot("restarted");
  CTerminalPageFrame* back = ActivePage();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetPageSetting()->m_strName, CString("技术分析"));
  ASSERT_NE(KLine(back), nullptr);
  EXPECT_EQ(KLine(back)->GetPeriod(), KPERIOD_WEEK);
  ASSERT_NE(PageView(back)->GetStock(), nullptr);
  EXPECT_EQ(memcmp(&PageView(back)->GetStock()->m_code, &chosenCode, sizeof(CodeInfo)), 0);
  // The report comes back in its order.
  auto* report = DYNAMIC_DOWNCAST(CTerminalPageFrame, FindOpenPage("动态显示牌"));
  ASSERT_NE(report, nullptr);
  CQvGridTable* restored = ReportGrid(report);
  ASSERT_NE(restored, nullptr);
  ASSERT_GE(restored->GetSortColumn(), 0);
  EXPECT_EQ(restored->GetColumnRecord(restored->GetSortColumn())->GetId(), 10049);
  EXPECT_EQ(restored->GetSortAscending(), ascending);
  // Its row bar stands on the stock the user chose when the page comes to the front.
  report->ActivateFrame(-1);
  Settle();
  ASSERT_NE(restored->GetFocusStock(), nullptr);
  EXPECT_TRUE(IsSameCode(&restored->GetFocusStock()->m_code, &chosenCode));
  EXPECT_GE(restored->GetFocusCell().row, restored->GetFixedRowCount());
}

// A damaged list of open pages is refused and kept; the terminal starts on its start page.
TEST_F(TerminalRoadTest, DamagedOpenPagesFileIsRefusedAndKept) {
  folder.MakeFolder("Setting");
  const std::string damaged = "[OpenPages]\r\nCount=2\r\nActive=0\r\nName0=..\\..\\x\r\nTemplate0=-1\r\n";
  folder.Write("Setting/OpenPages.ini", damaged);
  Start();
  CTerminalPageFrame* page = ActivePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetPageSetting()->m_strName, CString("动态显示牌"));
  EXPECT_EQ(FindOpenPage("技术分析"), nullptr);
  // Set aside whole for the user to look at and named in the run log; the next close writes the list
  // anew beside it.
  EXPECT_FALSE(folder.Exists("Setting/OpenPages.ini"));
  EXPECT_EQ(folder.Read("Setting/OpenPages.ini.damaged"), damaged);
  EXPECT_NE(folder.Read("Setting/runlog.dat").find("OpenPages.ini"), std::string::npos);
  Close();
  EXPECT_NE(folder.Read("Setting/OpenPages.ini"), damaged);
  EXPECT_EQ(folder.Read("Setting/OpenPages.ini.damaged"), damaged);
  OpenPageList list;
  EXPECT_TRUE(ReadOpenPages(GetOpenPagesPath(), list));
}

// The start page's market comes from "FilterMenu.cfg" when it names one: here Shenzhen A shares.
TEST_F(TerminalRoadTest, StartPageShowsTheMarketTheFilterFileNames) {
  folder.MakeFolder("Setting");
  folder.Write("Setting/FilterMenu.cfg", "[启动首页]\r\n报价类别=1201\r\n");
  Start();
  CQvGridTable* grid = ReportGrid(ActivePage());
  ASSERT_NE(grid, nullptr);
  ASSERT_GT(grid->GetRowCount(), 10);
  for (int row = 1; row < grid->GetRowCount(); ++row)
    if (CStockInfo* stock = grid->GetRowStock(row)) {
      EXPECT_EQ(stock->m_code.wMarketType, 0x1201) << row;
    }
}

// A technical page opened without a stock shows a stock's chart under its name, not an empty page:
// opened by name, and as 新建行情窗口 (a fresh page of the quote template).
TEST_F(TerminalRoadTest, TechnicalPagesOpenedWithoutAStockShowOne) {
  Start();
  struct Case {
    const char* shot;
    std::function<CTerminalPageFrame*()> open;
  };
  const Case cases[] = {
      {"tech-by-name", [&] { return OpenByName("技术分析"); }},
      {"new-quote-window",
       [&]() -> CTerminalPageFrame* {
         CTerminalPageFrame* before = ActivePage();
         AfxGetMainWnd()->SendMessage(WM_COMMAND, 57613);
         Settle();
         return ActivePage() != before ? ActivePage() : nullptr;
       }},
  };
  for (const Case& c : cases) {
    CTerminalPageFrame* tech = c.open();
    ASSERT_NE(tech, nullptr) << c.shot;
    EXPECT_EQ(tech->GetPageSetting()->m_strName, CString("技术分析")) << c.shot;
    ASSERT_NE(KLine(tech), nullptr) << c.shot;
    ASSERT_NE(PageView(tech)->GetStock(), nullptr) << c.shot;
    EXPECT_GT(KLine(tech)->GetShownCount(), 0) << c.shot;
    Shot(c.shot);
  }
}

// The candle of a bar as the view's surface shows it: the wick's ends in the column of the bar's
// x, the body's ends in the column of its left edge (rising bodies are hollow, falling ones filled).
struct PaintedCandle {
  int high = -1, low = -1, bodyTop = -1, bodyBottom = -1;
};

PaintedCandle ReadCandle(CDC& dc, int x, int half, const RECT& plot, COLORREF colour) {
  PaintedCandle c;
  for (int y = plot.top; y <= plot.bottom; ++y) {
    if (dc.GetPixel(x, y) == colour) {
      if (c.high < 0) c.high = y;
      c.low = y;
    }
    if (dc.GetPixel(x - half, y) == colour) {
      if (c.bodyTop < 0) c.bodyTop = y;
      c.bodyBottom = y;
    }
  }
  return c;
}

// The candles of the newest shown bars stand at their bars' x where one value axis puts their
// prices: every wick end and body end lies, within two pixels, where the scale through one bar's
// high and low puts it. The figure lays out in the view's logical units; the pixels are read where
// the view's mapping puts them on the screen.
void ExpectCandlesFollowTheBars(CViewCutPage* view, CDrawTechKLine* figure) {
  ASSERT_NE(view, nullptr);
  ASSERT_NE(figure, nullptr);
  view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  int count = 0;
  const KLineRecord* bars = figure->GetBars(&count);
  ASSERT_GT(count, 5);
  RECT plot = figure->GetPlotRect();
  view->LPtoDP(&plot);
  auto deviceX = [&](int x) {
    RECT r{x, 0, x, 0};
    view->LPtoDP(&r);
    return (int)r.left;
  };
  const int half = std::max(1, deviceX((int)figure->GetBodyWidth() / 2) - deviceX(0));
  const COLORREF up = PainterColor(41) ? PainterColor(41)->color : RGB(255, 60, 60);
  const COLORREF down = PainterColor(42) ? PainterColor(42)->color : RGB(0, 255, 230);
  CClientDC dc(view);
  struct Seen {
    const KLineRecord* bar;
    PaintedCandle candle;
  };
  std::vector<Seen> seen;
  const int last = figure->GetFirstBar() + figure->GetVisibleCount() - 1;
  for (int i = std::min(last, count - 1); i >= 0 && seen.size() < 6; --i) {
    const KLineRecord& b = bars[i];
    const int at = figure->GetBarX(i);
    if (at < 0 || b.nHigh <= b.nLow || b.nOpen == b.nClose) continue;
    const int x = deviceX(at);
    const PaintedCandle c = ReadCandle(dc, x, half, plot, b.nClose > b.nOpen ? up : down);
    ASSERT_GE(c.high, 0) << "no candle drawn for bar " << b.nTime;
    if (c.bodyBottom - c.bodyTop < 4) continue;  // too flat to tell its ends from its wick
    seen.push_back({&b, c});
  }
  ASSERT_GE(seen.size(), 3u);
  // The scale from the bar of the tallest candle: pixels a price unit.
  const Seen& ref = *std::max_element(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) {
    return a.candle.low - a.candle.high < b.candle.low - b.candle.high;
  });
  const double scale = double(ref.candle.low - ref.candle.high) / (ref.bar->nHigh - ref.bar->nLow);
  auto yOf = [&](int price) { return ref.candle.high + (ref.bar->nHigh - price) * scale; };
  for (const Seen& s : seen) {
    const KLineRecord& b = *s.bar;
    EXPECT_NEAR(s.candle.high, yOf(b.nHigh), 2.0) << b.nTime;
    EXPECT_NEAR(s.candle.low, yOf(b.nLow), 2.0) << b.nTime;
    EXPECT_NEAR(s.candle.bodyTop, yOf(std::max(b.nOpen, b.nClose)), 2.0) << b.nTime;
    EXPECT_NEAR(s.candle.bodyBottom, yOf(std::min(b.nOpen, b.nClose)), 2.0) << b.nTime;
  }
}

// Characters typed over the report go to the keyboard wizard, not into the grid; the code the
// wizard answers with ("Compile Drag Data") opens its K-line page.
TEST_F(TerminalRoadTest, ATypedCodeAndEnterInTheWizardOpenTheStocksKLinePage) {
  Start();
  CTerminalPageFrame* board = ActivePage();
  CQvGridTable* grid = ReportGrid(board);
  ASSERT_NE(grid, nullptr);
  grid->SetFocus();
  // The formula library's wizard opens on the first key and follows the typing; with no room
  // below the maximised page it sits in the page's lower right corner, on the screen.
  platform::desktop::TypeText("60001");
  Settle();
  HWND wizard = ruzizev::GetKeyboardWizardPopup();
  ASSERT_NE(wizard, nullptr);
  EXPECT_TRUE(::IsWindowVisible(wizard));
  CRect page, rect;
  board->GetWindowRect(&page);
  ::GetWindowRect(wizard, &rect);
  EXPECT_GT(rect.left, page.CenterPoint().x);
  EXPECT_GT(rect.top, page.CenterPoint().y);
  EXPECT_LE(rect.right, std::min<LONG>(page.right, ::GetSystemMetrics(SM_CXSCREEN)));
  EXPECT_LE(rect.bottom, std::min<LONG>(page.bottom, ::GetSystemMetrics(SM_CYSCREEN)));
  Shot("wizard");

  platform::desktop::PressKey(VK_RETURN);
  Settle();
  CTerminalPageFrame* tech = ActivePage();
  ASSERT_NE(tech, nullptr);
  ASSERT_NE(KLine(tech), nullptr);
  ASSERT_NE(PageView(tech)->GetStock(), nullptr);
  const CodeInfo& code = PageView(tech)->GetStock()->m_code;
  EXPECT_EQ(std::string(code.szCode, 5), "60001");
  Shot("wizard-kline");
}

// The page the wizard opened paints the stock's candles where its bars are.
TEST_F(TerminalRoadTest, TheWizardsKLinePagePaintsEachCandleAtItsBar) {
  CQvGridTable* grid = StartOnReportGrid();
  ASSERT_NE(grid, nullptr);
  platform::desktop::TypeText("60001");
  Settle();
  platform::desktop::PressKey(VK_RETURN);
  Settle();
  CTerminalPageFrame* tech = ActivePage();
  ASSERT_NE(KLine(tech), nullptr);
  ExpectCandlesFollowTheBars(PageView(tech), KLine(tech)->GetMainFigure());
}

// A stock chosen elsewhere ("Compile Drag Data" 0x1000 without a quick code) opens its K-line page.
TEST_F(TerminalRoadTest, AChosenStockOpensItsKLinePage) {
  Start();
  CQvGridTable* grid = ReportGrid(ActivePage());
  ASSERT_NE(grid, nullptr);
  CStockInfo* wanted = grid->GetRowStock(3);
  ASSERT_NE(wanted, nullptr);
  StockScope scope;
  scope.SetCode(&wanted->m_code);
  ::SendMessage(ActivePage()->m_hWnd, g_nMsgCompileDragData, 0x1000, (LPARAM)&scope);
  Settle();
  CTerminalPageFrame* tech = ActivePage();
  ASSERT_NE(tech, nullptr);
  ASSERT_NE(KLine(tech), nullptr);
  ASSERT_NE(PageView(tech)->GetStock(), nullptr);
  EXPECT_EQ(memcmp(&PageView(tech)->GetStock()->m_code, &wanted->m_code, sizeof(CodeInfo)), 0);
}

// The K-line page draws the formula store's MA, VOL and MACD: each line of each figure equals, bar
// for bar, the built-in formula's text (parameters written in) evaluated directly on the page's bars.
TEST_F(TerminalRoadTest, KLineFiguresEqualTheStoresFormulasEvaluatedDirectly) {
  Start();
  CQvGridTable* grid = ReportGrid(ActivePage());
  ASSERT_NE(grid, nullptr);
  CStockInfo* wanted = grid->GetRowStock(2);
  ASSERT_NE(wanted, nullptr);
  StockScope scope;
  scope.SetCode(&wanted->m_code);
  ::SendMessage(ActivePage()->m_hWnd, g_nMsgCompileDragData, 0x1000, (LPARAM)&scope);
  Settle();
  CCutTechAnalysis* page = KLine(ActivePage());
  ASSERT_NE(page, nullptr);
  std::set<std::string> checked;
  for (int p = 0; p < page->GetPaneCount(); ++p)
    for (CDrawTechKLine* figure : page->GetPane(p)) {
      CTechAnalysisObj* tech = figure->GetTechObj();
      if (!tech) continue;
      const std::string name = (LPCSTR)tech->m_Label.name;
      const ruzizev::BuiltinFormula* builtin = nullptr;
      for (const auto& b : ruzizev::BuiltinFormulas())
        if (name == b.name) builtin = &b;
      if (!builtin) continue;
      int count = 0;
      const KLineRecord* bars = figure->GetBars(&count);
      ASSERT_GT(count, 100);
      CQvDataSource source;
      source.SetData(const_cast<KLineRecord*>(bars), count, 1, 1, 0, GetPriceUnitOfCode(&wanted->m_code), 2, 0, FALSE);
      std::string text = builtin->source;
      for (const ruzizev::BuiltinParam& param : builtin->params) {
        char number[32];
        snprintf(number, sizeof number, "%g", param.value);
        text = std::regex_replace(text, std::regex("\\b" + std::string(param.name) + "\\b"), number);
      }
      CExpression direct;
      ASSERT_EQ(0, direct.Compile(CString(text.c_str()))) << name;
      CFormulaNameMap* variables = direct.GetVariableMap();
      CPtrList* order = variables->GetOrderList();
      std::vector<std::unique_ptr<FormulaLine>> kept;
      for (int i = 0; i < tech->GetLineCount(); ++i) {
        FormulaLine* drawn = tech->GetOutputLine(i);
        ASSERT_NE(drawn, nullptr);
        CValue* value = nullptr;
        for (POSITION pos = order->GetHeadPosition(); pos && !value;) {
          auto* v = static_cast<CValue*>(order->GetNext(pos));
          if (variables->FindKeyOf(v) == drawn->name) value = v;
        }
        ASSERT_NE(value, nullptr) << name << " " << (LPCSTR)drawn->name;
        kept.push_back(std::make_unique<FormulaLine>());
        kept.back()->source = &source;
        value->CalcLines(kept.back().get(), 0, 0, nullptr);
        ASSERT_EQ(kept.back()->count, count) << name;
        for (int bar = 0; bar < count; ++bar) {
          const double a = drawn->values[bar].value, b = kept.back()->values[bar].value;
          if (a == FORMULA_INVALID || b == FORMULA_INVALID) {
            ASSERT_EQ(a, b) << name << " " << (LPCSTR)drawn->name << " bar " << bar;
          } else {
            ASSERT_NEAR(a, b, 1e-9 * std::max(1.0, std::fabs(a))) << name << " " << (LPCSTR)drawn->name << " bar " << bar;
          }
        }
      }
      for (POSITION pos = order->GetHeadPosition(); pos;)
        if (auto* v = DYNAMIC_DOWNCAST(CExpValue, static_cast<CObject*>(order->GetNext(pos)))) v->ResetCalcState();
      checked.insert(name);
    }
  EXPECT_EQ(checked, (std::set<std::string>{"MA", "VOL", "MACD"}));
}

// Every file of the folder but those `skip` names, with its bytes and, when asked, the time of its
// last writing.
std::map<std::string, std::string> FilesOf(const platform::TempFolder& folder, bool withTimes,
                                           bool (*skip)(const std::string&) = nullptr) {
  std::map<std::string, std::string> files;
  const std::filesystem::path root = folder.LinuxPath();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = std::filesystem::relative(entry.path(), root).string();
    if (skip && skip(name)) continue;
    files[name] = folder.Read(name);
    if (withTimes) files[name] += "@" + std::to_string(entry.last_write_time().time_since_epoch().count());
  }
  return files;
}

// A settings file a torn write filled with zero bytes is set aside whole beside its name, named in
// the run log and said on screen above the main window (the words come before the window is up and
// wait for it); the terminal starts on the defaults.
TEST_F(TerminalRoadTest, ADamagedSettingsFileIsSetAsideSaidAndTheStartGoesOn) {
  folder.MakeFolder("Setting");
  std::string damaged = "[system]\r\n";
  damaged += std::string(600, '\0');
  folder.Write("Setting/Merowlind.ini", damaged);
  Start();
  EXPECT_NE(ActivePage(), nullptr);
  ASSERT_TRUE(folder.Exists("Setting/Merowlind.ini.damaged"));
  EXPECT_EQ(folder.Read("Setting/Merowlind.ini.damaged"), damaged);
  const std::string log = folder.Read("Setting/runlog.dat");
  EXPECT_NE(log.find("Merowlind.ini"), std::string::npos) << log;
  EXPECT_NE(log.find("0x00"), std::string::npos) << log;
  HWND prompt = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    prompt = ::FindWindow(nullptr, "提示：");
    return prompt && ::IsWindowVisible(prompt);
  }, 8000)) << "nothing said on screen";
  char text[2048] = {};
  ::GetDlgItemText(prompt, 1309, text, sizeof text);
  EXPECT_NE(std::string(text).find("Merowlind.ini.damaged"), std::string::npos) << text;
  // A user sees it: once the start has settled, no window of the program covers its middle.
  Settle();
  ASSERT_TRUE(::IsWindowVisible(prompt));
  RECT box{};
  ::GetWindowRect(prompt, &box);
  const POINT middle{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  HWND hit = ::WindowFromPoint(middle);
  char hitClass[64] = {};
  ::GetClassName(hit, hitClass, sizeof hitClass);
  EXPECT_TRUE(hit == prompt || ::IsChild(prompt, hit)) << "the prompt is covered by a " << hitClass;
  Shot("damaged-settings");
  ::PostMessage(prompt, WM_COMMAND, IDOK, 0);
  // The next close writes a settings file of its own; the damaged one stays.
  Close();
  EXPECT_EQ(folder.Read("Setting/Merowlind.ini.damaged"), damaged);
}

// A close that cannot write its settings (the disk full: no file may grow past a few bytes) says
// so once and gives the program's exit code for it; every file it could not write is the old one
// and nothing half-written is left beside them.
TEST_F(TerminalRoadTest, AFullDiskAtCloseIsSaidAndEveryOldFileKept) {
  Start();
  Close();  // the settings of a first run: the old files
  Start();
  auto unlogged = [](const std::string& name) { return name.find("runlog") != std::string::npos; };
  const auto before = FilesOf(folder, false, unlogged);
  WriteRunLog("a line of the run before the disk fills");
  const std::string logBefore = folder.Read("Setting/runlog.dat");
  static int told = 0;
  told = 0;
  void (*const saved)() = g_pfnTellExitSaveFailed;
  g_pfnTellExitSaveFailed = [] { ++told; };
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  rlimit full = limit;
  full.rlim_cur = 8;
  const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  Close();
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, oldSignal);
  g_pfnTellExitSaveFailed = saved;
  EXPECT_EQ(told, 1);
  EXPECT_EQ(app->ExitInstance(), EXIT_SAVE_FAILED);
  const auto after = FilesOf(folder, false, unlogged);
  for (const auto& [name, bytes] : after) {
    EXPECT_EQ(name.find(WHOLE_FILE_TEMP_SUFFIX), std::string::npos) << name;
    EXPECT_EQ(name.find(".~"), std::string::npos) << name;
    const auto old = before.find(name);
    if (old != before.end() && old->second.size() > 8) {
      EXPECT_EQ(old->second, bytes) << name;
    }
  }
  for (const char* kept : {"Setting/OpenPages.ini", "Setting/Merowlind.ini"}) {
    ASSERT_TRUE(before.count(kept)) << kept;
    EXPECT_TRUE(after.count(kept)) << kept;
  }
  // The run log's failed writes cut nothing of it.
  ASSERT_FALSE(logBefore.empty());
  EXPECT_EQ(folder.Read("Setting/runlog.dat").substr(0, logBefore.size()), logBefore);
}

// ---- the connection step: the quote station as a program of its own on the loopback address

namespace qs = quoteserver_testing;

// The station serves a sample tree of its own, written once for the test program outside the terminal's
// folder; the terminal keeps its embedded sample data.
class TerminalConnectionTest : public TerminalRoadTest {
 protected:
  static std::string StationTree() { return terminal_testing::StationTree(); }
  void SetUp() override {
    TerminalRoadTest::SetUp();
    // The server list names the station before the first page frame makes the connection sites.
    ASSERT_TRUE(qs::StartStationForTerminal(station, StationTree()));
  }
  void TearDown() override {
    if (app && app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd)) Close();
    station.Stop();
    TerminalRoadTest::TearDown();
  }

  CCommLink* QuotesLink() { return GetCommDataManager().GetSiteLink(COMM_CLASS_QUOTES); }
  bool LoggedIn() { return terminal_testing::QuotesLoggedIn(); }

  // The price column's text of each stock on the report's rows, by code.
  std::map<std::string, CString> Prices(CQvGridTable* grid) {
    std::map<std::string, CString> prices;
    const int col = grid->FindColumnById(10049);
    for (int row = 1; col >= 0 && row < grid->GetRowCount(); ++row)
      if (CStockInfo* stock = grid->GetRowStock(row)) {
        const CString text = grid->GetItemText(row, col);
        if (!text.IsEmpty()) prices[std::string(stock->m_code.szCode, 6)] = text;
      }
    return prices;
  }
  // True when a stock shown in both has another price.
  static bool Moved(const std::map<std::string, CString>& before, const std::map<std::string, CString>& now) {
    for (const auto& [code, text] : now)
      if (auto it = before.find(code); it != before.end() && it->second != text) return true;
    return false;
  }
  static int StationPrice(const CodeInfo& code) { return qs::StationPrice(StationTree(), code); }
  // The view of the right bar beside the charts, while the bar is shown.
  static CViewRight* RightView() {
    auto* main = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd());
    void* bar = nullptr;
    if (!main || !main->GetBarTable().Lookup(BAR_ID_RIGHT, bar) || !bar) return nullptr;
    auto* right = static_cast<CDlgToolBarRight*>(bar);
    return right->IsWindowVisible() ? DYNAMIC_DOWNCAST(CViewRight, right->GetView()) : nullptr;
  }
  // The right bar's panel now shown, and its quote table.
  static CCutBase* RightPanel() {
    CViewRight* view = RightView();
    CCutRMainManager* manager = view ? view->GetRightManager() : nullptr;
    return manager ? manager->GetCurrentPanel() : nullptr;
  }
  static CDrawRTable* RightQuoteTable() {
    if (auto* pane = dynamic_cast<CCutRBottom*>(RightPanel())) return pane->GetQuoteTable();
    auto* index = dynamic_cast<CIndexSmallPane*>(RightPanel());
    return index ? index->GetQuoteTable() : nullptr;
  }
  // The quote table's value at a row for the stock it shows (成交 of a stock, the value of an
  // index); empty while it shows another stock or no value.
  static CString ShownInRightPanel(CStockInfo* stock, int row) {
    CDrawRTable* quote = RightQuoteTable();
    if (!quote || !quote->IsShown() || !quote->HoldsCode(&stock->m_code)) return CString();
    const CString text = quote->GetCellText(0, row);
    return text == InvalidText() ? CString() : text;
  }
  // The price cell of the report's first row shows the station's price of that row's stock.
  bool FirstRowShowsTheStationsPrice(CQvGridTable* grid, std::string* seen) {
    const int col = grid->FindColumnById(10049);
    CStockInfo* stock = grid->GetRowCount() > 1 ? grid->GetRowStock(1) : nullptr;
    if (col < 0 || !stock) return false;
    const int price = StationPrice(stock->m_code);
    const double unit = std::max(1, GetPriceUnitOfCode(&stock->m_code));
    const CString text = grid->GetItemText(1, col);
    *seen = std::string(stock->m_code.szCode, 6) + ": cell " + (LPCSTR)text + ", station " + std::to_string(price);
    return price > 0 && std::fabs(atof(text) - price / unit) < 0.006;
  }
  // Pushes until a row of the report shows another price.
  bool PushUntilRowsMove(CQvGridTable* grid) {
    const auto before = Prices(grid);
    return PushUntil(station, [&] { return Moved(before, Prices(grid)); });
  }

  // The terminal's stored K-lines and code lists, with their bytes (intraday caches change with
  // every push, settings and logs with the run, and are left out).
  // The names of the files that differ between two pictures of the folder.
  static std::string Changed(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
    std::string names;
    for (const auto& [name, bytes] : a)
      if (!b.count(name) || b.at(name) != bytes) names += name + " ";
    for (const auto& [name, bytes] : b)
      if (!a.count(name)) names += name + " ";
    return names;
  }
  std::map<std::string, std::string> StoredFiles() const {
    return FilesOf(folder, false, [](const std::string& name) {
      return name.find("Fenshi") != std::string::npos || name.rfind("Setting", 0) == 0 || name.find(".log") != std::string::npos;
    });
  }

  qs::QuoteServerProcess station;
};

// The station's notice, asked for at login, shows in the prompt window; a later one in the same
// run is kept without a window.
TEST_F(TerminalConnectionTest, TheStationsNoticeShowsInThePromptWindow) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return LoggedIn(); })) << "never logged in";
  HWND prompt = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    prompt = ::FindWindow(nullptr, "提示：");
    return prompt && ::IsWindowVisible(prompt);
  }, 8000)) << "no notice shown";
  char text[2048] = {};
  ::GetDlgItemText(prompt, 1309, text, sizeof text);
  EXPECT_NE(std::string(text).find("行情主站公告"), std::string::npos) << text;
  Shot("notice");
  // The window goes on its own thread: the default bound guards against a hang, it sets no pace.
  ::PostMessage(prompt, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return !::IsWindow(prompt); }));
}

// 系统 > 修改密码 while connected: the dialog is preset with the connection's user, its scrambled
// passwords go to the station, and the station's word on them shows in a box.
TEST_F(TerminalConnectionTest, APasswordChangeGoesToTheStationWhichAnswersInWords) {
  platform::ModalWatch modals{platform::ModalWatch::Ending::Ok};
  std::string oldPassword, newPassword, presetUser;
  modals.step = [&](HWND modal, const std::string&, int visit) {
    if (visit > 0 || !::GetDlgItem(modal, IDC_PASSWORD_NEW)) return visit > 0;  // the answer's box: OK ends it
    char user[80] = {};
    ::GetDlgItemText(modal, IDC_PASSWORD_USER, user, sizeof user);
    presetUser = user;
    ::SetDlgItemText(modal, IDC_PASSWORD_OLD, oldPassword.c_str());
    ::SetDlgItemText(modal, IDC_PASSWORD_NEW, newPassword.c_str());
    ::SetDlgItemText(modal, IDC_PASSWORD_CONFIRM, newPassword.c_str());
    ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(modal, IDOK));
    return true;
  };
  Start();
  ASSERT_TRUE(WaitFor([&] { return LoggedIn(); })) << "never logged in";
  auto change = [&](const char* from, const char* to, const std::string& said) {
    SCOPED_TRACE(said);
    oldPassword = from, newPassword = to;
    modals.Clear();
    app->m_pMainWnd->SendMessage(WM_COMMAND, ID_CHANGE_PASSWORD, 0);
    const bool answered = WaitFor([&] {
      for (const auto& modal : modals.met)
        if (modal.text.find(said) != std::string::npos) return true;
      return false;
    }, 8000);
    EXPECT_TRUE(answered);
    EXPECT_EQ(presetUser, "guest");
  };
  change("anything", "first", "密码修改成功!");
  change("wrong", "second", "旧密码不正确,密码没有修改!");
  change("first", "second", "密码修改成功!");
}

TEST_F(TerminalConnectionTest, ConnectsPushedQuotesMoveTheReportLossShowsAndItReconnects) {
  // ---- 1. the terminal starts on its sample data and connects to the station on its own
  Start();
  ASSERT_TRUE(WaitFor([&] { return LoggedIn(); })) << "never logged in";
  CQvGridTable* grid = ReportGrid(ActivePage());
  ASSERT_NE(grid, nullptr);
  // The initial packets bring the station's markets; the report asks for its rows' quotes again.
  ASSERT_TRUE(WaitFor([&] { return grid->GetRowCount() > 10 && !Prices(grid).empty(); }));
  Settle();
  CQvStatusWnd* status = GetStatusWindow();
  ASSERT_NE(status, nullptr);
  CString text;
  GetCommDataManager().GetConnectStatusText(text);
  EXPECT_EQ(text.Find("断开"), -1) << (LPCSTR)text;
  // The station's markets hold stocks the terminal's own tree lacks (it has 60 a market, the
  // station 150): their finance values came with the login, so their turnover shows.
  const CodeInfo beyond = SampleStockCode(0x1100, 100);
  ASSERT_TRUE(WaitFor([&] { return FindFinanceRecord(&beyond) != nullptr; }, 5000));
  const int turnoverCol = grid->FindColumnById(10122);
  ASSERT_GE(turnoverCol, 0);
  // The local rows may show first; the station's own rows follow once its code lists are in.
  const auto beyondRows = [&] {
    int rows = 0;
    for (int row = 1; row < grid->GetRowCount(); ++row) {
      CStockInfo* stock = grid->GetRowStock(row);
      if (stock && atoi(CString(stock->m_code.szCode, 6)) >= 600060) ++rows;
    }
    return rows;
  };
  EXPECT_TRUE(WaitFor([&] { return beyondRows() > 0; })) << "the station's own stocks never reached the report";
  for (int row = 1; row < grid->GetRowCount(); ++row) {
    CStockInfo* stock = grid->GetRowStock(row);
    if (!stock || atoi(CString(stock->m_code.szCode, 6)) < 600060) continue;
    const CString turnover = grid->GetItemText(row, turnoverCol);
    EXPECT_GT(atof(turnover), 0.0) << stock->m_code.szCode << " " << (LPCSTR)turnover;
  }
  // Connected: the connection icon's screens are green; the index comes from the station.
  ASSERT_TRUE(WaitFor([&] { return status->GetProgress() == 1.0f || status->GetProgress() <= 0; }, 3000));
  {
    CClientDC dc(status);
    const CRect icons = status->GetIconArea();
    status->UpdateWindow();
    EXPECT_EQ(dc.GetPixel(icons.left + 5, icons.top + (icons.Height() - 16) / 2 + 3), RGB(0, 200, 0));
  }
  EXPECT_EQ(std::string(GetStatusTextItems()[0].text), " 上证指数");
  Shot("connected");

  // ---- 2. every push moves the report's rows, to the prices the station's walk gave
  ASSERT_TRUE(PushUntilRowsMove(grid));
  std::string seen;
  EXPECT_TRUE(WaitFor([&] { return FirstRowShowsTheStationsPrice(grid, &seen); }, 3000)) << seen;
  Settle();
  Shot("pushed");

  // ---- 3. the station stops: the status bar shows the loss of the connection
  ASSERT_TRUE(station.Stop());
  ASSERT_TRUE(WaitFor([&] { return !QuotesLink() || !QuotesLink()->IsConnected(); }));
  ASSERT_TRUE(WaitFor([&] { return GetCommDataManager().CountSites(nullptr) == 0 && status->GetProgress() < 0; }, 5000));
  // The status text says the link broke, or, once the reconnect timer has tried, that it cannot connect.
  GetCommDataManager().GetConnectStatusText(text);
  EXPECT_TRUE(text.Find("断开") >= 0 || text.Find("无法连接") >= 0) << (LPCSTR)text;
  // The strip says it in red words beside the icon, not by the icon alone.
  ASSERT_TRUE(WaitFor([&] { return status->IsConnectionLost(); }, 3000));
  Settle();
  status->UpdateWindow();
  {
    CClientDC dc(status);
    const CRect words = status->GetLostTextBox();
    int red = 0;
    for (int y = words.top; y < words.bottom; ++y)
      for (int x = words.left; x < words.right; ++x) red += dc.GetPixel(x, y) == RGB(255, 0, 0);
    EXPECT_GT(red, 20) << "no words for the lost connection";
  }
  Shot("station-stopped");
  // What the connected terminal stored, once the last answers are in.
  const auto stored = StoredFiles();
  ASSERT_FALSE(stored.empty());
  // Attempts while it is away fail and change nothing stored.
  EXPECT_FALSE(WaitFor([&] { return LoggedIn(); }, 500));
  EXPECT_EQ(Changed(stored, StoredFiles()), "");

  // ---- 4. back on its port: the terminal connects again and the rows move again
  ASSERT_TRUE(station.Start(StationTree(), station.Port()));
  ASSERT_TRUE(WaitFor([&] { return LoggedIn(); })) << "never logged in again";
  ASSERT_TRUE(WaitFor([&] { return !Prices(grid).empty(); }));
  GetCommDataManager().GetConnectStatusText(text);
  EXPECT_EQ(text.Find("断开"), -1) << (LPCSTR)text;
  EXPECT_TRUE(WaitFor([&] { return !status->IsConnectionLost(); }, 3000));
  ASSERT_TRUE(PushUntilRowsMove(grid));
  Settle();
  Shot("reconnected");
  // Nothing stored is lost or emptied by the drop and the new connection (new answers may add).
  const auto now = StoredFiles();
  for (const auto& [name, bytes] : stored) {
    ASSERT_TRUE(now.count(name)) << name;
    EXPECT_EQ(now.at(name).empty(), bytes.empty()) << name;
  }
}

// With the quote station: an overlaid stock's minutes come from the station, and its line follows
// the station's pushes of that stock.
TEST_F(TerminalConnectionTest, AnOverlaidStocksLineComesFromTheStationAndMovesWithItsPushes) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return LoggedIn(); })) << "never logged in";
  const CodeInfo code = SampleStockCode(0x1100, 3), other = SampleStockCode(0x1100, 5);
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  ASSERT_NE(stock, nullptr);
  ASSERT_NE(terminal::OpenStockTrendChart(stock), nullptr);
  CViewCutPage* view = PageView(ActivePage());
  CCutStockTrend* trend = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    trend = dynamic_cast<CCutStockTrend*>(view->GetCurrentPane());
    return trend && trend->GetCount() > 0;
  }, 5000)) << "no minutes of the page's stock";
  ASSERT_TRUE(view->OverlayStock(other));
  ASSERT_EQ(trend->GetOverlayCount(), 1);
  CDrawTOverlayTrend* overlay = trend->GetOverlay(0);
  ASSERT_TRUE(WaitFor([&] { return overlay->Series().Count() > 0; }, 5000)) << "no minutes of the overlay";
  auto lastPrice = [&] {
    const int n = overlay->Series().Count();
    return n > 0 ? overlay->Series().Points()[n - 1].Value : 0;
  };
  // A line that never moves meets the station's walk now and then by chance: only a push that
  // moved the station's price away from the line's last value and brought the line to it counts.
  int followed = 0;
  for (int push = 0; push < 12 && followed < 3; ++push) {
    const int before = lastPrice();
    // Answered once the push is in the station's files: a walk that stood at the line's value
    // cannot count, and is not waited out.
    ASSERT_TRUE(station.PushNow());
    if (StationPrice(other) == before) continue;
    followed += WaitFor([&] {
      const int now = StationPrice(other);
      return now != before && lastPrice() == now;
    }, 3000);
  }
  EXPECT_GE(followed, 3) << "overlay " << lastPrice() << ", station " << StationPrice(other);
  Settle();
  Shot("station-overlay");
}

// The panel beside the charts: the K-line and intraday pages of a Shanghai stock and the K-line
// page of an index show the right bar with the stock's quote table, filled from the station and
// moved by its pushes.
TEST_F(TerminalConnectionTest, StockAndIndexChartsShowTheirPanelWithValuesThatMoveWithPushes) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return LoggedIn(); })) << "never logged in";
  auto bottom = [&]() { return dynamic_cast<CCutRBottom*>(RightPanel()); };
  auto quoteTable = [&] { return RightQuoteTable(); };
  auto shown = [&](CStockInfo* stock, int row) { return ShownInRightPanel(stock, row); };
  auto pushUntilMoved = [&](CStockInfo* stock, int row) {
    const CString before = shown(stock, row);
    return PushUntil(station, [&] { const CString now = shown(stock, row); return !now.IsEmpty() && now != before; });
  };
  const CodeInfo code = SampleStockCode(0x1100, 3);
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  ASSERT_NE(stock, nullptr);

  // ---- the K-line page
  ASSERT_NE(terminal::OpenStockKLinePage(stock), nullptr);
  ASSERT_TRUE(WaitFor([&] { return !shown(stock, 11).IsEmpty(); }, 5000)) << "no quote in the panel";
  CCutRBottom* pane = bottom();
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->GetTitleTable() && pane->GetTitleTable()->IsShown());
  ASSERT_TRUE(WaitFor([&] { return pane->GetDetailTable() && pane->GetDetailTable()->GetUsedRows() > 0; }, 3000));
  EXPECT_TRUE(pushUntilMoved(stock, 11)) << "the panel's last trade never moved";
  Settle();
  Shot("panel-kline");

  // ---- the intraday page of the same stock
  ASSERT_NE(terminal::OpenStockTrendChart(stock), nullptr);
  ASSERT_TRUE(WaitFor([&] { return !shown(stock, 11).IsEmpty(); }, 5000));
  EXPECT_TRUE(pushUntilMoved(stock, 11));
  Settle();
  Shot("panel-intraday");

  // ---- an index: the index quote table with its value
  const CodeInfo indexCode = SampleIndexCode(0x1100);
  CStockInfo* index = FindStockByCode(&indexCode, FALSE);
  ASSERT_NE(index, nullptr);
  ASSERT_NE(terminal::OpenStockKLinePage(index), nullptr);
  ASSERT_TRUE(WaitFor([&] { return !shown(index, 0).IsEmpty(); }, 5000)) << "no index quote in the panel";
  EXPECT_STREQ(quoteTable()->GetRuntimeClass()->m_lpszClassName, "CDrawRIndexInfo");
  EXPECT_TRUE(pushUntilMoved(index, 0));
  Settle();
  Shot("panel-index");
}

// The tick list under the quote of an intraday page after the close: the day's last trades in
// their order, each with its own time, volume and number of trades (笔), ending with the closing
// match at 15:00:00. The station keeps the day's last 18: the first of them only counts the
// volume of the next, since the day traded before it. The station's pushes after the close move the price but trade nothing, so
// the list gains no row.
TEST_F(TerminalConnectionTest, TheTickListEndsAtTheCloseAndPushesAfterItAddNoRow) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return LoggedIn(); })) << "never logged in";
  // A Shenzhen share: its list counts the trades of each row.
  const CodeInfo code = SampleStockCode(0x1200, 2);
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  ASSERT_NE(stock, nullptr);
  auto bottom = []() -> CCutRBottom* {
    CViewRight* view = RightView();
    CCutRMainManager* manager = view ? view->GetRightManager() : nullptr;
    return manager ? dynamic_cast<CCutRBottom*>(manager->GetCurrentPanel()) : nullptr;
  };
  ASSERT_NE(terminal::OpenStockTrendChart(stock), nullptr);
  CDrawRStockDetail* list = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    list = bottom() ? bottom()->GetDetailTable() : nullptr;
    return list && list->IsShown() && list->HoldsCode(&code) && list->GetUsedRows() > 0;
  }, 5000)) << "no ticks in the panel";
  ASSERT_EQ(list->GetColumns(), 4);

  // The day's last 18 trades, as the station's store keeps them; the rows worked out here from
  // them. Its files lie where the terminal's own do, below its own folder.
  CString path = GetLocalDataFileName(&code, DATA_TICKS, NAME_NORMAL, "", nullptr);
  CString root = GetProgramDir();
  if (root.Right(1) != "\\") root += "\\";
  ASSERT_EQ(path.Left(root.GetLength()).CompareNoCase(root), 0) << (LPCSTR)path;
  CString stationRoot = ("Z:" + StationTree() + "/").c_str();
  stationRoot.Replace('/', '\\');
  path = stationRoot + path.Mid(root.GetLength());
  CHisDataBaseFile file(path, HISDB_TICK);
  CDataBuffer day;
  ASSERT_TRUE(file.LoadIndex(TRUE) && file.ReadDay(&day, nullptr, -1, -1, 0, 99991231));
  std::vector<TickItem> ticks((size_t)day.Length / sizeof(TickItem));
  memcpy(ticks.data(), day.Data, ticks.size() * sizeof(TickItem));
  ASSERT_GE(ticks.size(), 19u);
  ticks.erase(ticks.begin(), ticks.end() - 18);
  const int hand = std::max(1, GetHandSize(&code));
  auto expectTheDaysLastTrades = [&](const char* when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(list->GetUsedRows(), 17);
    for (int row = 0; row < 17; ++row) {
      SCOPED_TRACE(row);
      const TickItem& t = ticks[(size_t)row + 1];
      // Trading minute 0 is 09:30, 120 is 11:30, 121 is 13:01.
      const int minute = t.nMinute <= 120 ? 570 + t.nMinute : 780 + t.nMinute - 120;
      char time[16];
      std::snprintf(time, sizeof time, "%02d:%02d:%02d", minute / 60, minute % 60, (int)t.bySecond);
      EXPECT_EQ(std::string((LPCSTR)list->GetCellText(0, row)), time);
      const TickItem& before = ticks[(size_t)row];
      EXPECT_EQ(atoi((LPCSTR)list->GetCellText(2, row) + 1), (int)((t.dwVolume - before.dwVolume) / hand));
      EXPECT_EQ(atoi((LPCSTR)list->GetCellText(3, row)), t.nExtra - before.nExtra);
    }
    EXPECT_EQ(list->GetCellText(0, 16), CString("15:00:00"));
    EXPECT_NE(list->GetCellText(0, 15), CString("15:00:00"));
  };
  expectTheDaysLastTrades("first asked");
  // The station away and back: the login asks again, and the list shows the same trades.
  ASSERT_TRUE(station.Stop());
  ASSERT_TRUE(WaitFor([&] { return !QuotesLink() || !QuotesLink()->IsConnected(); }));
  const CStockInfo shown = *list->GetStock();
  list->SetStocks(&shown, 1, nullptr);  // emptied, so that the answer asked again fills it
  ASSERT_TRUE(station.Start(StationTree(), station.Port()));
  ASSERT_TRUE(WaitFor([&] { return LoggedIn(); })) << "never logged in again";
  ASSERT_TRUE(WaitFor([&] { return list->GetUsedRows() > 0; }, 5000)) << "the list was not asked again";
  expectTheDaysLastTrades("asked again after the login");

  // Pushes after the close: the price walks, the list stays.
  auto price = [&] { return StationPrice(code); };
  int moves = 0;
  for (int push = 0; push < 10 && moves < 2; ++push) {
    const int was = price();
    CDrawRTable* quote = bottom() ? bottom()->GetQuoteTable() : nullptr;
    ASSERT_NE(quote, nullptr);
    const CString before = quote->GetCellText(0, 11);
    // Answered once the push is in the station's files and written to the terminal.
    ASSERT_TRUE(station.PushNow());
    if (price() == was) continue;  // the walk stood still
    // The push is in once the quote table's last trade price (成交) moved.
    if (WaitFor([&] { return quote->GetCellText(0, 11) != before; }, 3000)) ++moves;
  }
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(list->GetUsedRows(), 17);
  EXPECT_EQ(list->GetCellText(0, 16), CString("15:00:00"));
  Settle();
  Shot("ticks-after-the-close");
}

// The K-line page's panel once connected, against the station's own files read with plain
// loops: its tick list holds the day's last trades, each with its own volume (never one row of
// the day's volume), ending at the close; its 均价 is the day's amount over its volume, which the
// minutes traded, as the intraday average line ends.
TEST_F(TerminalConnectionTest, TheKLinePagesPanelShowsTheDaysTicksAndAverageOnceConnected) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return LoggedIn(); })) << "never logged in";
  CodeInfo code{};
  code.wMarketType = 0x1101;
  memcpy(code.szCode, "600009", 6);
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  ASSERT_NE(stock, nullptr);
  ASSERT_NE(terminal::OpenStockKLinePage(stock), nullptr);
  auto bottom = [] { return dynamic_cast<CCutRBottom*>(RightPanel()); };
  CDrawRStockDetail* list = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    list = bottom() ? bottom()->GetDetailTable() : nullptr;
    return list && list->IsShown() && list->HoldsCode(&code) && list->GetUsedRows() > 0;
  }, 5000)) << "no ticks in the panel";
  for (int push = 0; push < 3; ++push) {
    ASSERT_TRUE(station.Push());
    Settle();
  }

  // The station's files lie where the terminal's own do, below its own folder.
  CString root = GetProgramDir();
  if (root.Right(1) != "\\") root += "\\";
  CString stationRoot = ("Z:" + StationTree() + "/").c_str();
  stationRoot.Replace('/', '\\');
  auto stationPath = [&](const CString& path) { return stationRoot + path.Mid(root.GetLength()); };
  CHisDataBaseFile file(stationPath(GetLocalDataFileName(&code, DATA_TICKS, NAME_NORMAL, "", nullptr)), HISDB_TICK);
  CDataBuffer day;
  ASSERT_TRUE(file.LoadIndex(TRUE) && file.ReadDay(&day, nullptr, -1, -1, 0, 99991231));
  std::vector<TickItem> ticks((size_t)day.Length / sizeof(TickItem));
  memcpy(ticks.data(), day.Data, ticks.size() * sizeof(TickItem));
  ASSERT_GE(ticks.size(), 19u);
  const int hand = std::max(1, GetHandSize(&code));
  const int rows = list->GetUsedRows();
  ASSERT_GE(rows, 2) << "the list holds " << rows << " row: " << (LPCSTR)list->GetCellText(0, 0) << " "
                     << (LPCSTR)list->GetCellText(1, 0) << " " << (LPCSTR)list->GetCellText(2, 0);
  ASSERT_LT((size_t)rows, ticks.size());
  EXPECT_EQ(list->GetCellText(0, rows - 1), CString("15:00:00"));
  for (int row = 0; row < rows; ++row) {
    SCOPED_TRACE(row);
    const TickItem& t = ticks[ticks.size() - (size_t)rows + (size_t)row];
    const TickItem& before = ticks[ticks.size() - (size_t)rows + (size_t)row - 1];
    EXPECT_EQ(atoi((LPCSTR)list->GetCellText(2, row) + 1), (int)((t.dwVolume - before.dwVolume) / hand));
    EXPECT_NEAR(atof((LPCSTR)list->GetCellText(1, row) + 1), t.nPrice / 1000.0, 0.0005);
  }

  // 均价: the minutes' amounts (thousands of yuan) over their hands.
  SHORT one = 1;
  std::vector<KLineRecord> minutes;
  ASSERT_TRUE(ReadKLineFile(stationPath(GetLocalDataFileName(&code, PERIOD_MIN1, NAME_NORMAL, "", &one)), minutes));
  ASSERT_EQ(minutes.size(), 240u);
  double amount = 0, volume = 0;
  for (const KLineRecord& m : minutes) amount += m.nAmount, volume += m.nVolume;
  ASSERT_GT(volume, 0);
  CString average;
  average.Format("%.2f", amount * 1000 / (volume * hand));
  CDrawRTable* quote = RightQuoteTable();
  ASSERT_NE(quote, nullptr);
  EXPECT_EQ(quote->GetCellText(0, 29).Mid(1), average);
  Settle();
  Shot("kline-panel");
}

// The right bar's panel after a restart, logged in at the station: a chart page that came back
// behind the quote board or behind the finance chart and is brought to the front shows its stock's
// quote (the login's re-request went to the page in front only); beside the finance chart, which
// takes no right bar, the bar is not left showing a panel linked to nothing.
TEST_F(TerminalConnectionTest, TheRightPanelShowsItsQuoteAfterARestart) {
  const CodeInfo code = SampleStockCode(0x1100, 3);
  for (const bool finance : {false, true}) {
    SCOPED_TRACE(finance ? "behind the finance chart" : "behind the board");
    Start();
    ASSERT_TRUE(WaitFor([&] { return LoggedIn(); })) << "never logged in";
    CStockInfo* stock = FindStockByCode(&code, FALSE);
    ASSERT_NE(stock, nullptr);
    CFrameWnd* chart = terminal::OpenStockKLinePage(stock);
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !ShownInRightPanel(stock, 11).IsEmpty(); }, 5000)) << "no quote in the panel";
    if (finance) {
      chart->SendMessage(WM_COMMAND, ID_FINANCE_CHART_FIRST, 0);
    } else {
      ASSERT_NE(terminal::OpenQuoteBoard(), nullptr);
    }
    Settle();
    Close();

    Start();
    ASSERT_TRUE(WaitFor([&] { return LoggedIn(); })) << "never logged in";
    if (finance) {
      EXPECT_EQ(RightView(), nullptr) << "the right bar stays beside the finance chart";
    } else {
      CQvGridTable* grid = ReportGrid(ActivePage());
      ASSERT_NE(grid, nullptr) << "the board is not in front";
      ASSERT_TRUE(WaitFor([&] { return !Prices(grid).empty(); }));
    }
    auto* behind = DYNAMIC_DOWNCAST(CTerminalPageFrame, FindOpenPage("技术分析"));
    ASSERT_NE(behind, nullptr);
    behind->ActivateFrame(-1);
    Settle();
    stock = FindStockByCode(&code, FALSE);
    ASSERT_NE(stock, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !ShownInRightPanel(stock, 11).IsEmpty(); }, 5000)) << "the panel shows no quote";
    // (the cell's sign says up or down)
    const double unit = std::max(1, GetPriceUnitOfCode(&code));
    EXPECT_NEAR(std::fabs(atof(ShownInRightPanel(stock, 11))), StationPrice(code) / unit, 0.006);
    Shot(finance ? "restored-behind-finance" : "restored-behind-board");
    Close();
  }
}

// The panel of a Hong Kong stock and of a futures contract, on their K-line and intraday pages:
// the market's own quote table and panels (queues, brokers, the contract's deeper book and
// long/short figures) with real values. The station's quotes login serves the Hong Kong and
// futures classes too, so their requests reach it and its pushes move the values.
TEST_F(TerminalConnectionTest, HongKongAndFuturesChartsShowTheirOwnPanels) {
  SampleDataSpec spec;
  spec.stocksPerMarket = 60;
  spec.firstDate = 20240601;
  spec.hongKongAndFutures = true;
  ASSERT_TRUE(terminal_testing::FillSampleTree(folder, spec));
  Start();
  ASSERT_TRUE(WaitFor([&] { return LoggedIn(); })) << "never logged in";
  auto view = [] { return RightView(); };
  auto bottom = [&]() -> CCutRBottom* {
    CViewRight* v = view();
    CCutRMainManager* manager = v ? v->GetRightManager() : nullptr;
    return manager ? dynamic_cast<CCutRBottom*>(manager->GetCurrentPanel()) : nullptr;
  };
  auto cell = [](CDrawRTable* table, const CodeInfo& code, int row) -> CString {
    if (!table || !table->IsShown() || !table->HoldsCode(&code)) return CString();
    const CString text = table->GetCellText(0, row);
    return text == InvalidText() ? CString() : text;
  };
  auto quote = [&]() { return bottom() ? bottom()->GetQuoteTable() : nullptr; };
  // Pushes reach the panel only through a live link of the code's class.
  auto live = [&](const CodeInfo& code) {
    CCommLink* link = GetCommDataManager().GetConnectedLink(GetConnectionClassOfCode(&code), nullptr);
    return link && link->HasHandle();
  };
  auto pushUntilMoved = [&](const CodeInfo& code, int row) {
    if (!live(code)) return false;
    const CString before = cell(quote(), code, row);
    return PushUntil(station, [&] { const CString now = cell(quote(), code, row); return !now.IsEmpty() && now != before; });
  };
  // The markets come with the login.
  const CodeInfo hkCode = SampleOtherCode(0x2101, "00700");
  const CodeInfo ifCode = SampleOtherCode(0x4501, "IF2501");
  ASSERT_TRUE(WaitFor([&] { return FindStockByCode(&hkCode, FALSE) && FindStockByCode(&ifCode, FALSE); }, 5000));
  CStockInfo* hk = FindStockByCode(&hkCode, FALSE);
  CStockInfo* contract = FindStockByCode(&ifCode, FALSE);

  // ---- a Hong Kong stock: the compact quote, then the queues and the brokers
  for (bool kline : {true, false}) {
    SCOPED_TRACE(kline ? "K-line" : "intraday");
    ASSERT_NE(kline ? terminal::OpenStockKLinePage(hk) : terminal::OpenStockTrendChart(hk), nullptr);
    ASSERT_TRUE(WaitFor([&] { return !cell(quote(), hkCode, 0).IsEmpty(); }, 5000)) << "no Hong Kong quote";
    EXPECT_STREQ(quote()->GetDisplayName(), "[个股-右小图基本信息]");
    EXPECT_TRUE(pushUntilMoved(hkCode, 0)) << "the Hong Kong quote never moved";
  }
  Settle();
  Shot("panel-hk");
  CViewRight* right = view();
  ASSERT_NE(right, nullptr);
  // + walks the tab strip: beside a chart a Hong Kong stock's tabs are 笔 and 价, then the market's
  // own (买, 卖, 关, 值), so the price ladder follows the details.
  right->SendMessage(WM_KEYDOWN, VK_ADD, 1);
  Settle();
  const std::vector<UINT> hkTabs(right->GetTabs().GetData(), right->GetTabs().GetData() + right->GetTabs().GetSize());
  EXPECT_EQ(hkTabs, (std::vector<UINT>{40001, 40002, 40014, 40015, 40018, 40020}));
  EXPECT_EQ(bottom()->GetPanelType(), PANEL_LADDER);
  right->OnPanelCommand(PANEL_HK_BID_ASK);
  CDrawRTable* bidAsk = bottom()->GetKindTable(PANEL_HK_BID_ASK);
  ASSERT_NE(bidAsk, nullptr);
  EXPECT_TRUE(WaitFor([&] { return !cell(bidAsk, hkCode, 2).IsEmpty() && !cell(bidAsk, hkCode, 4).IsEmpty(); }, 5000));
  Settle();
  Shot("panel-hk-bidask");
  right->OnPanelCommand(PANEL_HK_BUY_NAMES);
  auto* brokers = dynamic_cast<CDrawRHKBroker*>(bottom()->GetKindTable(PANEL_HK_BUY_NAMES));
  ASSERT_NE(brokers, nullptr);
  EXPECT_TRUE(WaitFor([&] { return brokers->HasQueue(); }, 5000)) << "no broker queue";
  Settle();
  Shot("panel-hk-brokers");

  // ---- a futures contract: its quote with the deeper book, then the long/short figures
  for (bool kline : {true, false}) {
    SCOPED_TRACE(kline ? "K-line" : "intraday");
    ASSERT_NE(kline ? terminal::OpenStockKLinePage(contract) : terminal::OpenStockTrendChart(contract), nullptr);
    ASSERT_TRUE(WaitFor([&] { return !cell(quote(), ifCode, 1).IsEmpty(); }, 5000)) << "no futures quote";
    EXPECT_STREQ(quote()->GetDisplayName(), "[期货-右小图基本信息]");
    // 买② comes with the contract's book.
    EXPECT_TRUE(WaitFor([&] { return !cell(quote(), ifCode, 12).IsEmpty(); }, 5000)) << "no deeper book";
    EXPECT_TRUE(pushUntilMoved(ifCode, 1)) << "the contract's last price never moved";
  }
  Settle();
  Shot("panel-futures");
  right = view();
  ASSERT_NE(right, nullptr);
  right->OnPanelCommand(PANEL_LONG_SHORT);
  CDrawRTable* longShort = bottom()->GetKindTable(PANEL_LONG_SHORT);
  ASSERT_NE(longShort, nullptr);
  EXPECT_TRUE(WaitFor([&] { return !cell(longShort, ifCode, 1).IsEmpty(); }, 5000)) << "no open interest";
  Settle();
  Shot("panel-futures-longshort");
}

// A station that misbehaves after the login, in each way a hostile one can (its initial markets,
// its answers and its pushes garbled, cut, mutated, miscounted, oversized, unasked, flooded,
// trickled, reset or withheld): the terminal keeps running and unharmed, and once a good station
// is back on the port it logs in again and the rows move.
TEST_F(TerminalConnectionTest, EachHostileStationModeDoesNoHarmAndAGoodStationIsTakenAgain) {
  const companions::TransportLimits saved = companions::GetTransportLimits();
  companions::TransportLimits limits = saved;
  limits.heartbeatFloorMs = 0;  // the probes of the test's clock count at once
  companions::SetTransportLimits(limits);
  Start();
  ASSERT_TRUE(WaitFor([&] { return LoggedIn(); })) << "never logged in";
  CQvGridTable* grid = ReportGrid(ActivePage());
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(WaitFor([&] { return !Prices(grid).empty(); }));
  // One station changes its mode while it runs and drops its connections, so each login meets the
  // next mode: no station starts between the modes.
  for (const char* mode : {"garbage", "mutate", "cut", "oversize", "overcount", "unasked", "flood", "reset", "slow",
                           "silence"}) {
    SCOPED_TRACE(mode);
    const bool quiet = strcmp(mode, "slow") == 0 || strcmp(mode, "silence") == 0;
    const bool flood = strcmp(mode, "flood") == 0;
    if (flood) {
      // A small queue that gives up at once: the flood reaches the bound within its first answers
      // instead of after every copy has been handled, and the connection is dropped and taken again.
      companions::TransportLimits tight = limits;
      tight.queueBytes = 64u << 10;
      tight.stallMs = 0;
      companions::SetTransportLimits(tight);
    }
    ASSERT_TRUE(station.SetHostility(mode));
    const long logins = station.LoginCount();
    ASSERT_GE(logins, 0);
    // The terminal finds its connection gone and logs in again: the station's markets and answers
    // come the mode's way from the login on. Only the program's reconnect timer is awaited here, so
    // the clock moves on faster.
    ASSERT_TRUE(WaitFor([&] { return station.LoginCount() > logins; }, 20000, 200)) << "never met the mode";
    // What the mode does to a push (the flood mode floods by itself), written before the mode changes.
    if (!quiet) {
      ASSERT_TRUE(station.PushNow());
    }
    // A trickling or silent station is found out by the link's probes, one every ten seconds of the
    // clock, which moves on faster here: only the program's timers are awaited.
    if (quiet) {
      ASSERT_TRUE(WaitFor([&] { return LoggedIn(); })) << "the login answer never came";
      EXPECT_TRUE(WaitFor([&] { return !LoggedIn(); }, 6000, 250));
    }
    ASSERT_TRUE(station.SetHostility("none"));
    if (flood) companions::SetTransportLimits(limits);
    ASSERT_TRUE(WaitFor([&] { return LoggedIn(); }, 20000, 200)) << "never logged in again";
    ASSERT_TRUE(WaitFor([&] { return !Prices(grid).empty(); }));
    ASSERT_TRUE(PushUntilRowsMove(grid));
    if (flood) {
      EXPECT_NE(folder.Read("Setting/runlog.dat").find("接收队列积压"), std::string::npos) << "the flood never met the bound";
    }
  }
  companions::SetTransportLimits(saved);
}

// ---- one terminal per data folder

#ifdef QV_TERMINAL_PATH
// The shell's own check, kept before the fixture puts in its stand-in.
BOOL (*const kRealInstanceCheck)(DWORD) = g_pfnOtherInstanceRuns;

struct ChildRun {
  int exitCode = -1;
  std::string errors;
};

// The terminal program started on `home` as a process of its own, on the off-screen desktop; waits
// (bounded) for its end.
ChildRun RunTerminalProgram(const std::string& home) {
  ChildRun run;
  std::vector<std::string> env = {"QV_HOME=" + home, "TZ=Asia/Shanghai", "ASAN_OPTIONS=detect_leaks=0"};
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("QV_", 0) != 0 && entry.rfind("TZ=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0) env.push_back(entry);
  }
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  char program[] = QV_TERMINAL_PATH;
  char* argv[] = {program, nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    return run;
  }
  // The child needs real time to start; a guard of two minutes, counted by the clock rather than by
  // rounds, since every piece of output the child writes ends a round early.
  int status = 0;
  pid_t done = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd out{pipeEnds[0], POLLIN, 0};
    if (poll(&out, 1, 10) > 0) {
      char buffer[512];
      const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
      if (n > 0) run.errors.append(buffer, (size_t)n);
    }
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    status = -1;
  }
  char buffer[512];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) run.errors.append(buffer, (size_t)n);
  close(pipeEnds[0]);
  run.exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A second start of the terminal program on the data folder of a running terminal says so and
// ends without writing a byte; the running one holds the folder until its end.
TEST_F(TerminalRoadTest, ASecondStartOnTheSameFolderSaysSoAndLeavesTheFilesAlone) {
  g_pfnOtherInstanceRuns = kRealInstanceCheck;
  Start();
  ASSERT_TRUE(folder.Exists("Merowlind.lock"));
  Close();  // the pages and settings written, the process (and its lock) still there
  Start();
  const auto before = FilesOf(folder, true);

  const ChildRun second = RunTerminalProgram(folder.LinuxPath());
  EXPECT_EQ(second.exitCode, 1) << second.errors;
  // The shell's message, in the terminal's UTF-8 (nobody could answer a box on the off-screen desktop).
  EXPECT_NE(second.errors.find(platform::GbkToUtf8(g_szAlreadyRunning)), std::string::npos) << second.errors;
  const auto after = FilesOf(folder, true);
  for (const auto& [name, bytes] : after)
    EXPECT_TRUE(before.count(name) && before.at(name) == bytes) << name << " written by the second start";
  EXPECT_EQ(after.size(), before.size());

  // Held while it runs, free once it ended.
  const std::string lockPath = folder.WindowsPath() + "Merowlind.lock";
  HANDLE other = ::CreateFile(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(::LockFile(other, 0, 0, 1, 0));
  Close();
  app->ExitInstance();
  EXPECT_TRUE(::LockFile(other, 0, 0, 1, 0));
  ::CloseHandle(other);
  g_pfnOtherInstanceRuns = NoOtherInstance;
}

// A data folder the terminal may only read (every file read-only, the lock file too, as a
// read-only disk gives them): the start says so once, the report shows its rows with their prices
// and the status strip its index from what the folder holds, and nothing in the folder changes.
TEST_F(TerminalRoadTest, AReadOnlyFolderIsSaidOnceShowsWhatItHoldsAndKeepsEveryByte) {
  namespace fs = std::filesystem;
  folder.Write("Merowlind.lock", "");
  auto setWritable = [&](bool writable) {
    for (const auto& entry : fs::recursive_directory_iterator(folder.LinuxPath()))
      if (entry.is_regular_file())
        fs::permissions(entry.path(), fs::perms::owner_write, writable ? fs::perm_options::add : fs::perm_options::remove);
  };
  setWritable(false);
  const auto before = FilesOf(folder, false);
  static int told = 0;
  told = 0;
  void (*const savedTell)() = g_pfnTellFolderUnwritable;
  void (*const savedExitTell)() = g_pfnTellExitSaveFailed;
  g_pfnTellFolderUnwritable = [] { ++told; };
  g_pfnTellExitSaveFailed = [] { ++told; };
  g_pfnOtherInstanceRuns = kRealInstanceCheck;
  Start();
  CQvGridTable* grid = ReportGrid(ActivePage());
  ASSERT_NE(grid, nullptr);
  const int priceCol = grid->FindColumnById(10049);
  ASSERT_GE(priceCol, 0);
  int priced = 0;
  for (int row = 1; row < grid->GetRowCount(); ++row) priced += atof(grid->GetItemText(row, priceCol)) > 0;
  EXPECT_GT(priced, 10) << "rows with a price: " << priced << " of " << grid->GetRowCount() - 1;
  EXPECT_EQ(std::string(GetStatusTextItems()[0].text), " 上证指数");
  EXPECT_GT(atof(GetStatusTextItems()[1].text), 0.0) << (LPCSTR)GetStatusTextItems()[1].text;
  Close();
  // The close could keep nothing either: its exit code says so, the words are not said again.
  EXPECT_EQ(app->ExitInstance(), EXIT_SAVE_FAILED);
  g_pfnTellFolderUnwritable = savedTell;
  g_pfnTellExitSaveFailed = savedExitTell;
  g_pfnOtherInstanceRuns = NoOtherInstance;
  EXPECT_EQ(told, 1);
  // Every file the folder held is as it was. (The test runs as a user whom a read-only folder does
  // not stop from making new files in it; a read-only disk would refuse those too.)
  const auto after = FilesOf(folder, false);
  for (const auto& [name, bytes] : before) {
    ASSERT_TRUE(after.count(name)) << name << " gone";
    EXPECT_EQ(after.at(name), bytes) << name << " written in a read-only folder";
  }
  setWritable(true);
}
#endif

// The main frame as the commands' host, with the user's answers to its message boxes given.
class CAnsweringHost : public terminal::CTerminalCommandHost {
 public:
  int Ask(LPCSTR text, LPCSTR, UINT) override {
    asked.push_back(text ? text : "");
    return IDOK;
  }
  std::vector<std::string> asked;
};

// Page commands from the main menu reach the K-line page through the page frame: the cross-hair,
// the periods (checked in the menu), the price adjustment and full screen.
TEST_F(TerminalRoadTest, MainMenuPageCommandsChangeTheKLinePage) {
  CAnsweringHost host;
  terminal::BindCommandHost(host);
  Start();
  CTerminalPageFrame* tech = OpenByName("技术分析");
  ASSERT_NE(tech, nullptr);
  CCutTechAnalysis* kline = KLine(tech);
  ASSERT_NE(kline, nullptr);
  auto* commands = dynamic_cast<CPageCommandView*>(PageView(tech));
  ASSERT_NE(commands, nullptr);
  CWnd* main = app->m_pMainWnd;
  auto command = [&](UINT id) {
    main->SendMessage(WM_COMMAND, id);
    Settle();
  };

  // The cross-hair comes and goes with the command, and with the display switch.
  ASSERT_FALSE(kline->IsCrossHairOn());
  command(29801);
  EXPECT_TRUE(kline->IsCrossHairOn());
  EXPECT_TRUE(GetPublicData()->TestSwitch(0x200));
  EXPECT_GE(kline->GetCursorBar(), 0);
  Shot("menu-crosshair");
  command(29801);
  EXPECT_FALSE(kline->IsCrossHairOn());
  EXPECT_FALSE(GetPublicData()->TestSwitch(0x200));

  // Periods: the page changes and the frame's view reports the period the menu checks.
  static const struct {
    UINT id;
    int period;
  } periods[] = {{29850, KPERIOD_WEEK}, {29845, KPERIOD_MIN5}, {29849, KPERIOD_DAY}};
  for (const auto& p : periods) {
    command(p.id);
    EXPECT_EQ(kline->GetPeriod(), p.period) << p.id;
    EXPECT_EQ(commands->GetPeriodIndex(), (int)p.id - 29843) << p.id;
  }
  EXPECT_EQ(commands->GetPageType(), 105);
  CodeInfo code{};
  ASSERT_TRUE(commands->GetCurrentCode(code));
  EXPECT_EQ(memcmp(&code, &PageView(tech)->GetStock()->m_code, sizeof code), 0);

  // Adjustment: backward, none, forward; the bars are built again each time.
  static const struct {
    UINT id;
    int mode;
  } adjustments[] = {{29926, KLINE_EXRIGHTS_BACKWARD}, {29928, KLINE_EXRIGHTS_NONE}, {29925, KLINE_EXRIGHTS_FORWARD}};
  for (const auto& a : adjustments) {
    command(a.id);
    EXPECT_EQ(kline->GetExRightsMode(), a.mode) << a.id;
    EXPECT_GT(kline->GetShownCount(), 0) << a.id;
  }

  // Full screen: the notice, a popup main window; the second command gives the frame back.
  const HWND hwnd = main->m_hWnd;
  command(29996);
  ASSERT_EQ(host.asked.size(), 1u);
  EXPECT_EQ(host.asked[0].rfind("将切换到全屏状态", 0), 0u);
  EXPECT_TRUE(::GetWindowLong(hwnd, GWL_STYLE) & WS_POPUP);
  EXPECT_NE(::GetWindowLong(hwnd, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(::IsZoomed(hwnd));
  Shot("menu-full-screen");
  command(29996);
  EXPECT_FALSE(::GetWindowLong(hwnd, GWL_STYLE) & WS_POPUP);
  EXPECT_EQ(::GetWindowLong(hwnd, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(::IsZoomed(hwnd));
  EXPECT_EQ(host.asked.size(), 1u);
  terminal::BindCommandHost(terminal::GetTerminalCommandHost());
}

// The registry's pages through the host: names, the menu flag, a page by name, and without a
// name the page dialog "打开页面" (cancelled: no page); its caption is kept whole.
TEST_F(TerminalRoadTest, TheHostOpensRegisteredPagesByName) {
  Start();
  EXPECT_EQ(&Host<CPageRegistryHost>(), static_cast<CPageRegistryHost*>(&terminal::GetTerminalCommandHost()));
  {
    platform::ModalWatch chooser{platform::ModalWatch::Ending::Cancel};
    EXPECT_EQ(Host<CPageRegistryHost>().ShowOpenPageDialog("", TRUE), nullptr);
    ASSERT_EQ(chooser.met.size(), 1u);
    EXPECT_EQ(chooser.met[0].caption, "打开页面");
  }
  const terminal::OpenPageDialogRequest request = terminal::MakeOpenPageDialogRequest();
  EXPECT_EQ(request.mode, 2);
  EXPECT_EQ(request.caption, CString("打开页面"));
  EXPECT_EQ(request.caption.GetLength(), 8);
  BOOL inMenu = TRUE;
  CString hotKey = "x";
  EXPECT_FALSE(Host<CPageRegistryHost>().ReadMenuPage("no such page", inMenu, hotKey));
  EXPECT_FALSE(inMenu);
  EXPECT_TRUE(hotKey.IsEmpty());
  CQvChildFrame* tech = Host<CPageRegistryHost>().ShowOpenPageDialog("技术分析", TRUE);
  Settle();
  ASSERT_NE(tech, nullptr);
  EXPECT_EQ(tech, GetActivePageFrame());
  EXPECT_NE(KLine(ActivePage()), nullptr);
}

// The page menu's save writes the active page's file (the command itself is grayed on built-in
// pages, so the host's save is asked directly); closing the only page leaves it open.
TEST_F(TerminalRoadTest, ThePageMenuSavesThePageFileAndKeepsTheLastPage) {
  Start();
  CTerminalPageFrame* tech = OpenByName("技术分析");
  ASSERT_NE(tech, nullptr);
  const CString file = tech->GetPageSetting()->GetFilePath(".qte");
  ASSERT_FALSE(file.IsEmpty());
  ::DeleteFile(file);
  EXPECT_TRUE(Host<CPageRegistryHost>().IsBuiltInPageName("技术分析"));
  EXPECT_FALSE(Host<CPageRegistryHost>().IsBuiltInPageName("我的页面"));
  EXPECT_EQ(Host<CPageRegistryHost>().SavePage(tech, SAVE_PAGE_PLAIN), 1);
  EXPECT_NE(::GetFileAttributes(file), INVALID_FILE_ATTRIBUTES);
  CloseAllPageFrames(tech);
  Settle();
  tech->SendMessage(WM_COMMAND, 40507);
  Settle();
  EXPECT_EQ(ActivePage(), tech);
}

// 多股票组合 on the technical page opens the multi-stock page cut into panes, its stock first.
TEST_F(TerminalRoadTest, TheMultiStockCommandOpensTheMultiStockPageWithThePagesStock) {
  CStockInfo* stock = nullptr;
  CTerminalPageFrame* tech = StartOnTechnicalPage(&stock);
  ASSERT_NE(tech, nullptr);
  EXPECT_TRUE(Host<CPageRegistryHost>().HasPageCommand(29856));
  tech->SendMessage(WM_COMMAND, ID_MULTI_STOCK);
  Settle();
  CTerminalPageFrame* multi = ActivePage();
  ASSERT_NE(multi, nullptr);
  // The first pane is the page's current view; the page view holds the panes.
  auto* view = DYNAMIC_DOWNCAST(CViewMulti, multi->GetPageView());
  ASSERT_NE(view, nullptr);
  EXPECT_GT(view->GetPanes().GetSize(), 1);
  ASSERT_GT(view->GetItemCount(), 0);
  // Each pane shows a stock of its own on a K-line chart with bars, the page's stock first.
  std::set<std::string> shown;
  for (INT_PTR k = 0; k < view->GetPanes().GetSize(); ++k) {
    SCOPED_TRACE(k);
    auto* pane = static_cast<CViewCutPage*>(view->GetPanes()[k]);
    auto* chart = dynamic_cast<CCutTechAnalysis*>(pane->GetCurrentPane());
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(pane->GetStock(), nullptr);
    EXPECT_GT(chart->GetShownCount(), 0);
    // The chart fills its pane: a chart without an area paints nothing on the pane's black.
    CRect area, client;
    chart->GetArea(&area);
    pane->GetClientRect(&client);
    EXPECT_GT(area.Width(), client.Width() / 2);
    EXPECT_GT(area.Height(), client.Height() / 2);
    shown.insert(std::string(pane->GetStock()->m_code.szCode, 6));
    if (k == 0) {
      EXPECT_EQ(memcmp(&pane->GetStock()->m_code, &stock->m_code, sizeof(CodeInfo)), 0);
    }
  }
  EXPECT_EQ((INT_PTR)shown.size(), view->GetPanes().GetSize());
  Shot("multi-stock");
}

// F10 on a stock's chart opens the information page of that stock with its title strip.
TEST_F(TerminalRoadTest, F10OnAChartOpensTheStocksInformationPage) {
  CStockInfo* stock = nullptr;
  CTerminalPageFrame* tech = StartOnTechnicalPage(&stock);
  ASSERT_NE(tech, nullptr);
  // The chart's menu offers the same information.
  {
    CMenu menu;
    CPtrArray popups;
    CMenu* popup = PageView(tech)->BuildChartMenu(menu, popups);
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->GetMenuState(30014, MF_BYCOMMAND), (UINT)-1);
    for (INT_PTR i = 0; i < popups.GetSize(); ++i) delete static_cast<CMenu*>(popups[i]);
  }
  Press(VK_F10);
  CTerminalPageFrame* info = ActivePage();
  ASSERT_NE(info, nullptr);
  EXPECT_NE(info, tech);
  auto* view = DYNAMIC_DOWNCAST(CViewInfo, info->GetCutPageView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(memcmp(&view->GetItem()->code, &stock->m_code, sizeof(CodeInfo)), 0);
  EXPECT_EQ((int)view->GetItem()->flags, 96);
  Shot("f10-information");
}

// F10 on a report row opens the information page of that row's stock.
TEST_F(TerminalRoadTest, F10OnAReportRowOpensThatStocksInformationPage) {
  CQvGridTable* grid = StartOnReportGrid();
  ASSERT_NE(grid, nullptr);
  Press(VK_DOWN);
  CStockInfo* stock = grid->GetFocusStock();
  ASSERT_NE(stock, nullptr);
  Press(VK_F10);
  CTerminalPageFrame* info = ActivePage();
  ASSERT_NE(info, nullptr);
  auto* view = DYNAMIC_DOWNCAST(CViewInfo, info->GetCutPageView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(memcmp(&view->GetItem()->code, &stock->m_code, sizeof(CodeInfo)), 0);
}

// Esc goes back the way the user came, one page at a time, and never returns to the page it left.
TEST_F(TerminalRoadTest, EscGoesBackAlongTheRoadTheUserCame) {
  CQvGridTable* grid = StartOnReportGrid();
  ASSERT_NE(grid, nullptr);
  // Every open page has its name: the 窗口 menu lists the open pages by it.
  auto expectNamed = [&](const char* step) {
    CStringArray names;
    CPtrArray frames;
    ASSERT_GT(GetOpenPages(names, frames), 0) << step;
    for (INT_PTR i = 0; i < frames.GetSize(); ++i) {
      auto* page = static_cast<CQvChildFrame*>(frames[i]);
      EXPECT_FALSE(page->GetListedName(names[i]).IsEmpty()) << step << " " << i;
      if (auto* frame = DYNAMIC_DOWNCAST(CTerminalPageFrame, page)) {
        EXPECT_FALSE(frame->GetPageSetting()->m_strName.IsEmpty()) << step << " " << i;
      }
    }
  };
  CTerminalPageFrame* board = ActivePage();
  Press(VK_DOWN);
  Press(VK_RETURN);
  CTerminalPageFrame* tech = ActivePage();
  ASSERT_NE(tech, board);
  ASSERT_NE(KLine(tech), nullptr);
  expectNamed("chart");
  Press(VK_F10);
  CTerminalPageFrame* info = ActivePage();
  ASSERT_NE(info, tech);
  expectNamed("information");
  Press(VK_ESCAPE);
  EXPECT_EQ(ActivePage(), tech);
  // Page Down on the chart after the way there and back: another stock, still the same named page.
  Press(VK_NEXT);
  EXPECT_EQ(ActivePage(), tech);
  expectNamed("page down");
  Press(VK_ESCAPE);
  EXPECT_EQ(ActivePage(), board);
  expectNamed("back");
  // Nothing before the start page: Esc stays there.
  Press(VK_ESCAPE);
  EXPECT_EQ(ActivePage(), board);
}

// Esc on the start page's report, with nothing to go back to, leaves its rows shown.
TEST_F(TerminalRoadTest, EscOnTheStartReportKeepsItsRows) {
  CQvGridTable* grid = StartOnReportGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_GT(grid->GetRowCount(), 10);
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  CTerminalPageFrame* report = ActivePage();
  ASSERT_NE(report, nullptr);
  grid = ReportGrid(report);
  ASSERT_NE(grid, nullptr);
  EXPECT_GT(grid->GetRowCount(), 10);
  ASSERT_NE(grid->GetRowStock(1), nullptr);
  Shot("report-after-esc");
}

// The page layer asks its frame whether an answer came from the local-disk store.
TEST_F(TerminalRoadTest, ThePageFrameKnowsLocalDiskAnswers) {
  Start();
  CTerminalPageFrame* page = ActivePage();
  ASSERT_NE(page, nullptr);
  CPageFrameLink* link = page;
  EXPECT_EQ(link->IsFromLocalLink(nullptr), 0);
  const int local = GetLocalDiskLinkHandle();
  ASSERT_NE(local, 0);
  CommNotice notice{};
  notice.nSender = local;
  EXPECT_EQ(link->IsFromLocalLink(&notice), 1);
  notice.nSender = local + 1;
  EXPECT_EQ(link->IsFromLocalLink(&notice), 0);
}

// Before a program update the main frame stops asking at exit, and a running program's main
// window is brought to the front by its process id.
// A menu item's state as the menu bar asks the active page for it.
struct MenuState : CCmdUI {
  bool enabled = true;
  void Enable(BOOL on) override { enabled = on != FALSE; }
  void SetCheck(int) override {}
  void SetText(LPCTSTR) override {}
};

// What the start shows around the report: the status strip with the Shanghai composite's value
// and the market's breadth from the local data, the offline connection icon; no tool bar under the
// menu bar until the main tool bar command shows it there; the information entries whose windows
// this terminal lacks grayed.
TEST_F(TerminalRoadTest, TheStatusStripToolBarAndInformationMenuAsAUserMeetsThem) {
  Start();
  CQvStatusWnd* status = GetStatusWindow();
  ASSERT_NE(status, nullptr);
  StatusTextItem* items = GetStatusTextItems();
  EXPECT_EQ(std::string(items[0].text), " 上证指数");
  CodeInfo index{};
  index.wMarketType = 0x1100;
  memcpy(index.szCode, "1A0001", 6);
  CStockInfo* composite = FindStockByCode(&index, FALSE);
  ASSERT_NE(composite, nullptr);
  SHORT one = 1;
  std::vector<KLineRecord> days;
  ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&index, PERIOD_DAY, 0, "", &one), days));
  CString value;
  value.Format("%.2lf ", days.back().nClose / 1000.0);
  ASSERT_GE(items[1].text.GetLength(), 2);
  EXPECT_EQ(std::string(items[1].text.Mid(1)), std::string(value)) << (LPCSTR)items[1].text;
  EXPECT_NE(items[4].text.Find("亿"), -1) << (LPCSTR)items[4].text;
  // The breadth of the market's 60 stocks on the last day.
  EXPECT_EQ(status->m_stats1[5], 60);
  EXPECT_GT(status->m_stats1[0] + status->m_stats1[1], 0);
  EXPECT_LE(status->m_stats1[0] + status->m_stats1[1], 60);
  // Offline: the connection icon's screens are grey.
  {
    CClientDC dc(status);
    const CRect icons = status->GetIconArea();
    EXPECT_EQ(dc.GetPixel(icons.left + 5, icons.top + (icons.Height() - 16) / 2 + 3), RGB(192, 192, 192));
  }
  Shot("status-strip-offline");

  CUiToolControlBar* tools = GetMainToolBar();
  ASSERT_NE(tools, nullptr);
  EXPECT_FALSE(tools->IsWindowVisible());
  CTerminalPageFrame* page = ActivePage();
  ASSERT_NE(page, nullptr);
  page->SendMessage(WM_COMMAND, ID_VIEW_MAIN_TOOLBAR, 0);
  Settle();
  ASSERT_TRUE(tools->IsWindowVisible());
  CRect toolRect, menuRect;
  tools->GetWindowRect(&toolRect);
  GetMainMenuBar(GetMainFrame())->GetWindowRect(&menuRect);
  EXPECT_GE(toolRect.top, menuRect.bottom - 2);
  EXPECT_LE(toolRect.top, menuRect.bottom + 4);
  EXPECT_GE(toolRect.Height(), 20);
  EXPECT_EQ(terminal::GetTerminalCommandHost().IsBarVisible(29796), 1);
  Shot("main-tool-bar");
  page->SendMessage(WM_COMMAND, ID_VIEW_MAIN_TOOLBAR, 0);
  Settle();
  EXPECT_FALSE(tools->IsWindowVisible());

  // Shown when the terminal closes, it is there again at the next start, in its place (once the
  // program's idle time has shown the bars the saved layout shows).
  page->SendMessage(WM_COMMAND, ID_VIEW_MAIN_TOOLBAR, 0);
  Settle();
  Close();
  Start();
  for (int i = 0; i < 3; ++i) app->OnIdle(i);
  Settle();
  tools = GetMainToolBar();
  ASSERT_NE(tools, nullptr);
  EXPECT_TRUE(tools->IsWindowVisible());
  CRect again;
  tools->GetWindowRect(&again);
  EXPECT_EQ(again.top, toolRect.top);
  Shot("main-tool-bar-after-restart");
  page = ActivePage();
  ASSERT_NE(page, nullptr);

  // The information tree and the live commentary have their windows: both entries are offered.
  for (UINT id : {28508u, 28512u}) {
    MenuState state;
    state.m_nID = id;
    page->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    EXPECT_TRUE(state.enabled) << id;
  }
}

// Over an open page the menu bar's drop-downs are built as they open: the information menu from
// "InfoTree.ini" in place of its placeholder, the service menu with its login hint.
TEST_F(TerminalRoadTest, TheInformationAndServiceDropDownsAreBuiltWhenTheyOpenOverAPage) {
  folder.MakeFolder("Setting");
  folder.Write("Setting/InfoTree.ini", "[财经-要闻]\r\n今日要闻=a\r\n[添加主菜单]\r\n行情快讯=b\r\n");
  Start();
  ASSERT_NE(ActivePage(), nullptr);
  CUiMenuControlBar* bar = GetMainMenuBar(GetMainFrame());
  ASSERT_NE(bar, nullptr);
  auto open = [&](const char* caption) {
    std::string texts;
    for (int i = 0; i < bar->GetButtonCount(); ++i) {
      if (bar->GetButton(i)->GetText() != caption) continue;
      CPoint pt = bar->GetButton(i)->GetRect().CenterPoint(), screen = pt;
      bar->ClientToScreen(&screen);
      ::SetCursorPos(screen.x, screen.y);
      bar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
      bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
      PumpAsProgram();
      CUiPopupMenuWnd* popup = CUiPopupMenuWnd::GetTrackedMenu();
      for (int k = 0; popup && k < popup->GetItemCount(); ++k) texts += std::string(popup->GetItemText(k)) + "|";
      CUiPopupMenuWnd::CloseOpenMenus();
      PumpAsProgram();
    }
    return texts;
  };
  const std::string info = open("资讯(&I)");
  EXPECT_NE(info.find("财经|"), std::string::npos) << info;
  EXPECT_EQ(info.find("服务端没有定制项目"), std::string::npos) << info;
  EXPECT_EQ(open("服务(&S)"), "请登陆!用户功能限制|预约功能申请...|");
  EXPECT_EQ(open("扩展(&E)"), "行情快讯|");
}

TEST_F(TerminalRoadTest, TheHostClearsTheExitQuestionAndFindsAProgramsWindow) {
  Start();
  COptionItem* ask = GetPublicData()->GetOptionItem(26211);
  ASSERT_NE(ask, nullptr);
  ask->text = "1";
  Host<CProgramUpdateHost>().ClearExitConfirmation();
  EXPECT_EQ(atoi(ask->text), 0);
  DWORD processId = 0;
  ::GetWindowThreadProcessId(app->m_pMainWnd->m_hWnd, &processId);
  EXPECT_TRUE(Host<CProgramUpdateHost>().ActivateProgramWindow(processId));
  EXPECT_FALSE(Host<CProgramUpdateHost>().ActivateProgramWindow(processId + 100000));
}

// The technical page's frame keeps one data box of its own for its views; a click on the chart
// makes the chart the frame's current view (the frame lines the view's side panel up).
TEST_F(TerminalRoadTest, TheTechnicalPageKeepsADataBoxAndAClickMakesTheChartCurrent) {
  CStockInfo* stock = nullptr;
  CTerminalPageFrame* tech = StartOnTechnicalPage(&stock);
  ASSERT_NE(tech, nullptr);
  CViewCutPage* view = PageView(tech);
  CCutPageBox* box = view->GetBoxFrame();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(view->GetBoxFrame(), box);  // made once
  EXPECT_EQ(box->GetParent(), tech);
  EXPECT_FALSE(box->IsWindowVisible());
  CStringArray values;
  for (const char* text : {"20241231", "18.21", "18.69", "17.97", "18.66", "463198", "8645", "2.50", "1.88"})
    values.Add(text);
  EXPECT_EQ(view->ShowPageBox(&values, BOX_ROWS_DAY, 8, stock, 0), 0);  // kind 8 shows nothing
  EXPECT_FALSE(box->IsWindowVisible());
  EXPECT_EQ(view->ShowPageBox(&values, BOX_ROWS_DAY, 0, stock, 0), 1);
  Settle();
  EXPECT_TRUE(box->IsWindowVisible());
  EXPECT_EQ(box->GetValues().GetSize(), values.GetSize());
  Shot("data-box");
  // A character typed over the box opens the keyboard wizard; a release there makes the chart
  // the page's active view.
  box->SendMessage(WM_CHAR, '6', 1);
  Settle();
  EXPECT_NE(ruzizev::GetKeyboardWizardPopup(), nullptr);
  ruzizev::CloseKeyboardWizardPopup();
  tech->SetActiveView(nullptr, FALSE);
  box->SendMessage(WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(tech->GetActiveView(), view);

  tech->SetCurrentView(nullptr);
  ASSERT_EQ(tech->GetCurrentView(), nullptr);
  CRect client;
  view->GetClientRect(&client);
  platform::desktop::ClickClient(view->m_hWnd, client.Width() / 2, client.Height() / 3);
  Settle();
  EXPECT_EQ(tech->GetCurrentView(), view);
}

// Keys over the K-line chart reach the chart (no figure keeps keys it has no use for): the left
// arrow shows the cursor, and a typed digit opens the keyboard wizard.
TEST_F(TerminalRoadTest, ArrowsMoveTheChartsCursorAndDigitsOpenTheWizard) {
  CStockInfo* stock = nullptr;
  CTerminalPageFrame* tech = StartOnTechnicalPage(&stock);
  ASSERT_NE(tech, nullptr);
  ASSERT_NE(KLine(tech), nullptr);
  PageView(tech)->SetFocus();
  ASSERT_LT(KLine(tech)->GetCursorBar(), 0);
  Press(VK_LEFT);
  EXPECT_GE(KLine(tech)->GetCursorBar(), 0);
  const int bar = KLine(tech)->GetCursorBar();
  Press(VK_LEFT);
  EXPECT_EQ(KLine(tech)->GetCursorBar(), bar - 1);
  Shot("kline-cursor");
  platform::desktop::TypeText("6");
  Settle();
  HWND wizard = ruzizev::GetKeyboardWizardPopup();
  ASSERT_NE(wizard, nullptr);
  EXPECT_TRUE(::IsWindowVisible(wizard));
  Shot("kline-wizard");
}

// With the keyboard restricted, Esc over the chart puts the keyboard wizard away.
TEST_F(TerminalRoadTest, EscOverARestrictedChartHidesTheKeyboardWizard) {
  CStockInfo* stock = nullptr;
  CTerminalPageFrame* tech = StartOnTechnicalPage(&stock);
  ASSERT_NE(tech, nullptr);
  CViewCutPage* view = PageView(tech);
  view->SetFocus();
  platform::desktop::TypeText("6");
  Settle();
  HWND wizard = ruzizev::GetKeyboardWizardPopup();
  ASSERT_NE(wizard, nullptr);
  ASSERT_TRUE(::IsWindowVisible(wizard));
  view->SetStyleBits2(0x800000);
  ::SendMessage(view->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_FALSE(::IsWindow(wizard) && ::IsWindowVisible(wizard));
  view->ClearStyleBits2(0x800000);
}

// A right bar that records what the page tells it.
class CRecordingRightBar : public CDlgToolBarBase {
 public:
  void OnPageKindChanged(int entering, int kind, const void* code) override {
    m_kinds.push_back({entering, kind});
    m_codes.push_back(code);
  }
  void OnPageChanged(int kind, const void* code) override {
    m_markets.push_back(kind);
    m_codes.push_back(code);
  }
  std::vector<std::pair<int, int>> m_kinds;
  std::vector<int> m_markets;
  std::vector<const void*> m_codes;
};

// A view's side panel lined up on the technical page tells the page's right bar the page kind with
// the stock, then the stock's market type; a page without the bar says so.
TEST_F(TerminalRoadTest, ThePagesRightBarHearsOfTheKindAndMarketOfTheViewsPanel) {
  CStockInfo* stock = nullptr;
  CTerminalPageFrame* tech = StartOnTechnicalPage(&stock);
  ASSERT_NE(tech, nullptr);
  EXPECT_EQ(tech->NotifyPageBar(4, stock), 0);
  CRecordingRightBar bar;
  ASSERT_TRUE(bar.Create(tech, IDD_TOOLBAR_EMPTY, 0x4108, 4096));
  tech->SetPageBar(4096, &bar);
  EXPECT_EQ(tech->NotifyPageBar(4, stock), 1);
  EXPECT_EQ(tech->NotifyPageBar(3, nullptr), 1);
  ASSERT_EQ(bar.m_kinds.size(), 2u);
  EXPECT_EQ(bar.m_kinds[0], std::make_pair(2, 4));
  EXPECT_EQ(bar.m_kinds[1], std::make_pair(2, 3));
  EXPECT_EQ(bar.m_markets, std::vector<int>({stock->m_code.wMarketType, 0}));
  EXPECT_EQ(bar.m_codes, std::vector<const void*>({&stock->m_code, &stock->m_code, nullptr, nullptr}));
  // A view with a side panel that has none yet: the bar hears of the view's kind.
  CViewCutPage* view = PageView(tech);
  CViewRight* panel = new CViewRight;
  ASSERT_TRUE(panel->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 200, 300), &bar, AFX_IDW_PANE_FIRST, nullptr));
  view->LinkPeerView(panel);
  bar.m_kinds.clear();
  tech->SyncViewPanel(view, 1);
  EXPECT_FALSE(bar.m_kinds.empty());
  if (!bar.m_kinds.empty()) {
    EXPECT_EQ(bar.m_kinds[0], std::make_pair(2, view->GetPageKind()));
  }
  view->LinkPeerView(nullptr);
  panel->LinkPeerView(nullptr);
  panel->DestroyWindow();
  tech->SetPageBar(4096, nullptr);
  bar.DestroyWindow();
}

int g_menusReleased = 0;

// The orderly close of the main window releases the page views' shared menus once.
TEST_F(TerminalRoadTest, ClosingReleasesThePageViewsMenus) {
  Start();
  g_menusReleased = 0;
  void (*const bound)() = GetPageLayerServices().releaseViewMenus;
  ASSERT_NE(bound, nullptr);
  GetPageLayerServices().releaseViewMenus = [] { ++g_menusReleased; };
  Close();
  GetPageLayerServices().releaseViewMenus = bound;
  EXPECT_EQ(g_menusReleased, 1);
}

// The K-line page's menu offers what the formula store has: the common indicators and the moving
// average group, as a user opening it sees them.
TEST_F(TerminalRoadTest, TheKLineMenuListsTheCommonIndicatorsAndTheMovingAverageGroup) {
  CStockInfo* stock = nullptr;
  CTerminalPageFrame* tech = StartOnTechnicalPage(&stock);
  ASSERT_NE(tech, nullptr);
  CMenu menu;
  CPtrArray popups;
  CMenu* popup = PageView(tech)->BuildChartMenu(menu, popups);
  ASSERT_NE(popup, nullptr);
  auto texts = [](CMenu* sub) {
    std::vector<std::string> out;
    for (int i = 0; sub && i < (int)sub->GetMenuItemCount(); ++i) {
      CString text;
      sub->GetMenuString(i, text, MF_BYPOSITION);
      if (!text.IsEmpty()) out.push_back((LPCSTR)text);
    }
    return out;
  };
  const std::vector<std::string> common = texts(FindSubMenuByText(popup, "常用指标"));
  ASSERT_GE(common.size(), 10u);
  EXPECT_EQ(common[0].rfind("MA ", 0), 0u) << common[0];
  EXPECT_TRUE(std::any_of(common.begin(), common.end(), [](const std::string& t) { return t.rfind("KDJ ", 0) == 0; }));
  const std::vector<std::string> groups = texts(FindSubMenuByText(popup, "均线组切换"));
  ASSERT_FALSE(groups.empty());
  EXPECT_EQ(groups[0], "均线组");
  for (INT_PTR i = 0; i < popups.GetSize(); ++i) delete static_cast<CMenu*>(popups[i]);
}

// The K-line page takes what its menus and the keyboard wizard send: a common indicator replaces
// the lower figure's, "缩小" zooms out, and an indicator typed and chosen in the wizard shows.
TEST_F(TerminalRoadTest, KLineMenuCommandsAndAWizardIndicatorChangeTheFigures) {
  CStockInfo* stock = nullptr;
  CTerminalPageFrame* tech = StartOnTechnicalPage(&stock);
  ASSERT_NE(tech, nullptr);
  CCutTechAnalysis* kline = KLine(tech);
  ASSERT_NE(kline, nullptr);
  auto shows = [&](const char* name) {
    for (int p = 0; p < kline->GetPaneCount(); ++p)
      for (CDrawTechKLine* f : kline->GetPane(p))
        if (f->GetTechObj() && f->GetTechObj()->m_Label.name.CompareNoCase(name) == 0) return true;
    return false;
  };
  ASSERT_TRUE(shows("MACD"));
  ASSERT_FALSE(shows("KDJ"));
  int kdj = -1;
  for (int i = 0; i < GetFormulaMapCount(); ++i)
    if (GetFormulaNameAt(i) == "KDJ") kdj = i;
  ASSERT_GE(kdj, 0);
  tech->SendMessage(WM_COMMAND, 28827 + kdj);
  Settle();
  EXPECT_TRUE(shows("KDJ"));
  Shot("kline-common-kdj");

  const int visible = kline->GetMainFigure()->GetVisibleCount();
  tech->SendMessage(WM_COMMAND, 30043);  // 缩小
  Settle();
  EXPECT_GT(kline->GetMainFigure()->GetVisibleCount(), visible);

  // Typed over the chart: the wizard lists RSI; Enter puts it on the page.
  ASSERT_FALSE(shows("RSI"));
  PageView(tech)->SetFocus();
  platform::desktop::TypeText("rsi");
  Settle();
  Press(VK_RETURN);
  EXPECT_TRUE(shows("RSI"));
  Shot("kline-wizard-rsi");
}


// 多周期组合 shows its periods on intraday pages: with the intraday page built, the command is offered.
TEST_F(TerminalRoadTest, TheSeveralPeriodsCommandIsOfferedWithTheIntradayPage) {
  CStockInfo* stock = nullptr;
  CTerminalPageFrame* tech = StartOnTechnicalPage(&stock);
  ASSERT_NE(tech, nullptr);
  ASSERT_NE(FindPaneClass(PANE_STOCK_TREND), nullptr);
  EXPECT_TRUE(Host<CPageRegistryHost>().HasPageCommand(29856));
  EXPECT_TRUE(Host<CPageRegistryHost>().HasPageCommand(29857));
}

// The colours the screen shows inside a window.
size_t ColoursShownIn(CWnd* window) {
  CRect r;
  window->GetWindowRect(&r);
  return platform::CountColours(platform::desktop::Screen(), r).colours;
}


// 分时走势 on a K-line page shows the stock's intraday page in the same view, repainted whole.
TEST_F(TerminalRoadTest, TheIntradayCommandShowsTheIntradayPage) {
  CStockInfo* stock = nullptr;
  CTerminalPageFrame* tech = StartOnTechnicalPage(&stock);
  ASSERT_NE(tech, nullptr);
  CViewCutPage* view = PageView(tech);
  ASSERT_NE(KLine(tech), nullptr);
  view->ValidateRect(nullptr);
  tech->SendMessage(WM_COMMAND, 30013);
  auto* trend = dynamic_cast<CCutStockTrend*>(view->GetCurrentPane());
  ASSERT_NE(trend, nullptr);
  EXPECT_TRUE(IsSameCode(&trend->GetStock()->m_code, &stock->m_code));
  CRect dirty;
  EXPECT_TRUE(view->GetUpdateRect(&dirty));
  Settle();
  EXPECT_GT(ColoursShownIn(view), 8u);
  Shot("intraday-from-kline");
}

// F5 on a report row shows the stock's intraday chart from the local store: the price line with
// its average, the minute volumes and the volume ratio under them; arrows move its cursor, End
// switches the sub-figure, F5 again goes back to the stock's K-line page.
TEST_F(TerminalRoadTest, F5OnAReportRowShowsTheIntradayChartAndF5AgainTheKLine) {
  CQvGridTable* grid = StartOnReportGrid();
  ASSERT_NE(grid, nullptr);
  Press(VK_DOWN);
  Press(VK_DOWN);
  CStockInfo* chosen = grid->GetFocusStock();
  ASSERT_NE(chosen, nullptr);
  Press(VK_F5);
  CTerminalPageFrame* page = ActivePage();
  ASSERT_NE(page, nullptr);
  CViewCutPage* view = PageView(page);
  ASSERT_NE(view, nullptr);
  auto* trend = dynamic_cast<CCutStockTrend*>(view->GetCurrentPane());
  ASSERT_NE(trend, nullptr) << (LPCSTR)page->GetPageSetting()->m_strName << " "
                            << (view->GetCurrentPane() ? view->GetCurrentPane()->GetRuntimeClass()->m_lpszClassName : "none")
                            << " kind " << view->GetPageKind() << " category " << view->GetItem()->category;
  ASSERT_NE(trend->GetStock(), nullptr);
  EXPECT_TRUE(IsSameCode(&trend->GetStock()->m_code, &chosen->m_code));
  // The store answered: a whole day of minutes with its averages and volumes.
  EXPECT_EQ(trend->GetCount(), 241);
  EXPECT_TRUE(trend->GetPriceFigure()->IsShown());
  EXPECT_NE(trend->GetPriceFigure()->GetAverage(), nullptr);
  EXPECT_TRUE(trend->GetVolumeFigure()->IsShown());
  ASSERT_NE(trend->GetSubFigure(), nullptr);
  EXPECT_TRUE(trend->GetSubFigure()->IsShown());
  EXPECT_GT(trend->GetVolumeFigure()->GetMaximum(), 0);
  EXPECT_GT(ColoursShownIn(view), 8u);
  Shot("intraday-from-report");
  view->SetFocus();
  Press(VK_LEFT);
  EXPECT_EQ(trend->GetCursor(), 240);
  Press(VK_LEFT);
  EXPECT_EQ(trend->GetCursor(), 239);
  Shot("intraday-cursor");
  Press(VK_ESCAPE);
  EXPECT_EQ(trend->GetCursor(), -1);
  const int kind = trend->GetSubFigureKind();
  Press(VK_END);
  EXPECT_NE(trend->GetSubFigureKind(), kind);
  Press(VK_F5);
  CTerminalPageFrame* back = ActivePage();
  ASSERT_NE(back, nullptr);
  CCutTechAnalysis* kline = KLine(back);
  ASSERT_NE(kline, nullptr);
  EXPECT_TRUE(IsSameCode(&kline->GetStock()->m_code, &chosen->m_code));
  Shot("kline-after-intraday");
  Press(VK_F5);
  EXPECT_NE(dynamic_cast<CCutStockTrend*>(PageView(ActivePage())->GetCurrentPane()), nullptr);
}

// On the intraday page Tab switches to one point per trade and back, Down adds the previous day
// from the store's history (最近2日分时) and Up goes back to the one day; the caption names the
// intraday page.
TEST_F(TerminalRoadTest, TabShowsTheTicksAndDownThePreviousDay) {
  // A stock whose last days the sample keeps minute by minute.
  CTerminalPageFrame* page = StartOnIntradayPage(SampleStockCode(0x1100, 1));
  ASSERT_NE(page, nullptr);
  CViewCutPage* view = PageView(page);
  auto* trend = dynamic_cast<CCutStockTrend*>(view->GetCurrentPane());
  ASSERT_NE(trend, nullptr);
  ASSERT_EQ(trend->GetCount(), 241);
  EXPECT_NE(Caption().Find("分时"), -1) << (LPCSTR)Caption();
  view->SetFocus();
  Press(VK_TAB);
  EXPECT_TRUE(trend->TestStyle(TrendStyleTick));
  EXPECT_GT(trend->GetCount(), 1);
  EXPECT_EQ(trend->GetTimeText(0, 2), "0");
  Shot("intraday-ticks");
  Press(VK_TAB);
  EXPECT_FALSE(trend->TestStyle(TrendStyleTick));
  EXPECT_EQ(trend->GetCount(), 241);
  Press(VK_DOWN);
  EXPECT_TRUE(trend->TestStyle(TrendStyleMultiDay));
  EXPECT_EQ(trend->GetPrevDays(), 1);
  ASSERT_EQ(trend->GetDays().size(), 1u);
  EXPECT_EQ(trend->GetCount(), 2 * 241);
  Shot("intraday-two-days");
  Press(VK_UP);
  EXPECT_FALSE(trend->TestStyle(TrendStyleMultiDay));
  EXPECT_EQ(trend->GetCount(), 241);
}

// 分时走势 on the Shanghai composite's K-line page opens the index's own page: the leading page
// with the composite's line, its leading line, rises minus falls and the minute volumes.
TEST_F(TerminalRoadTest, TheShanghaiCompositeOpensItsLeadingIndexPage) {
  CTerminalPageFrame* tech = StartOnIntradayPage(SampleIndexCode(0x1100));
  ASSERT_NE(tech, nullptr);
  auto* page = dynamic_cast<CCutMajorIndexTrend*>(PageView(tech)->GetCurrentPane());
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsLeading());
  EXPECT_EQ(page->GetCount(), 241);
  ASSERT_FALSE(page->GetLeadLine().empty());
  EXPECT_GT(page->GetLeadLine()[100], 0);
  EXPECT_TRUE(page->GetVolumeFigure()->IsShown());
  EXPECT_GT(ColoursShownIn(PageView(tech)), 8u);
  Shot("shanghai-composite-index-page");
  // 上证深证走势 of the index page's menu: both markets' indices, each from its own answer.
  tech->SendMessage(WM_COMMAND, 28483);
  Settle();
  auto* both = dynamic_cast<CCutSHSZIndex*>(PageView(tech)->GetCurrentPane());
  ASSERT_NE(both, nullptr);
  ASSERT_TRUE(both->IsReady());
  EXPECT_EQ(both->GetIndexPage(0)->GetCount(), 241);
  EXPECT_EQ(both->GetIndexPage(1)->GetCount(), 241);
  EXPECT_GT(ColoursShownIn(PageView(tech)), 8u);
  Shot("shanghai-shenzhen-page");
}

// The index pages of the page menu's 大盘分析: the composite with its ADL, the Shenzhen component
// with its buy/sell force, and the six classified indices of each market, each from the store.
TEST_F(TerminalRoadTest, TheIndexAnalysisEntriesOpenTheSubFigureAndClassifiedIndexPages) {
  CTerminalPageFrame* tech = StartOnIntradayPage(SampleIndexCode(0x1100));
  ASSERT_NE(tech, nullptr);
  const struct {
    UINT command;
    int kind;
    const char* code;
    const char* shot;
  } kSubFigures[] = {{28470, CCutMajorIndexADLBBI::KIND_ADL, "1A0001", "shanghai-adl"},
                     {28481, CCutMajorIndexADLBBI::KIND_BUY_SELL, "2A01", "shenzhen-buy-sell-force"},
                     {28471, CCutMajorIndexADLBBI::KIND_LONG_SHORT, "1A0001", "shanghai-long-short"}};
  for (const auto& c : kSubFigures) {
    SCOPED_TRACE(c.command);
    tech->SendMessage(WM_COMMAND, c.command);
    Settle();
    auto* page = dynamic_cast<CCutMajorIndexADLBBI*>(PageView(tech)->GetCurrentPane());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetKind(), c.kind);
    EXPECT_EQ(CString(page->GetStock()->GetCode()).Trim(), c.code);
    EXPECT_EQ(page->GetCount(), 241);
    ASSERT_NE(page->GetThirdFigure(), nullptr);
    EXPECT_TRUE(page->GetThirdFigure()->IsShown());
    EXPECT_GT(ColoursShownIn(PageView(tech)), 8u);
    Shot(c.shot);
  }
  for (UINT command : {28473u, 28482u}) {
    tech->SendMessage(WM_COMMAND, command);
    Settle();
    auto* page = dynamic_cast<CCutMulIndex*>(PageView(tech)->GetCurrentPane());
    ASSERT_NE(page, nullptr) << command;
    ASSERT_EQ(page->GetIndexCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(page->GetIndexPage(i)->GetCount(), 241) << command << " " << i;
    EXPECT_GT(ColoursShownIn(PageView(tech)), 8u);
    Shot(command == 28473u ? "shanghai-classified-indices" : "shenzhen-classified-indices");
  }
}

// Overlays on the intraday page: the wizard's choice with Ctrl held is drawn over the stock's
// line on the shared percent scale; Delete takes every overlay off.
TEST_F(TerminalRoadTest, CtrlWithTheWizardsChoiceOverlaysAStockOnTheIntradayPage) {
  const CodeInfo code = SampleStockCode(0x1100, 3);
  CTerminalPageFrame* page = StartOnIntradayPage(code);
  ASSERT_NE(page, nullptr);
  CViewCutPage* view = PageView(page);
  auto* trend = dynamic_cast<CCutStockTrend*>(view->GetCurrentPane());
  ASSERT_NE(trend, nullptr);
  view->SetFocus();
  for (const char* typed : {"600005", "000002"}) {
    platform::desktop::TypeText(typed);
    Settle();
    platform::desktop::KeyDown(VK_CONTROL);
    platform::desktop::PressKey(VK_RETURN);
    platform::desktop::KeyUp(VK_CONTROL);
    Settle();
  }
  // Still the same page and stock, with two overlays that got their minutes.
  ASSERT_EQ(PageView(ActivePage())->GetCurrentPane(), trend);
  EXPECT_TRUE(IsSameCode(&trend->GetStock()->m_code, &code));
  ASSERT_EQ(trend->GetOverlayCount(), 2);
  EXPECT_EQ(trend->GetAxisMode(), TREND_AXIS_PERCENT);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(trend->GetOverlay(i)->Series().Count(), 241) << i;
  EXPECT_EQ(CString(trend->GetOverlay(0)->GetStock()->GetCode()).Trim(), "600005");
  Shot("intraday-overlays");
  view->SetFocus();
  Press(VK_DELETE);
  EXPECT_EQ(trend->GetOverlayCount(), 0);
  EXPECT_EQ(trend->GetAxisMode(), TREND_AXIS_PRICE);
  // The overlaid choice is used up: Enter on the stock's K-line page does not take it again.
  Press(VK_F5);
  ASSERT_NE(KLine(ActivePage()), nullptr);
  PageView(ActivePage())->SetFocus();
  Press(VK_RETURN);
  ASSERT_NE(PageView(ActivePage())->GetStock(), nullptr);
  EXPECT_TRUE(IsSameCode(&PageView(ActivePage())->GetStock()->m_code, &code));
}

// The day's news of a stock (the sample's local information files) marks the minutes it was
// published at on the intraday page; a press on a mark opens the item's list in the information
// page.
TEST_F(TerminalRoadTest, InformationMinesMarkTheIntradayPageAndAPressOpensTheItem) {
  CTerminalPageFrame* page = StartOnIntradayPage(SampleStockCode(0x1100, 1));
  ASSERT_NE(page, nullptr);
  CViewCutPage* view = PageView(page);
  auto* trend = dynamic_cast<CCutStockTrend*>(view->GetCurrentPane());
  ASSERT_NE(trend, nullptr);
  ASSERT_TRUE(trend->IsInfoListReceived());
  ASSERT_EQ(trend->GetInfoItems().size(), 5u);
  int marked = -1, marks = 0;
  for (int i = 0; i < trend->GetCount(); ++i)
    if (trend->Series().Points()[i].Flags & 1) {
      if (marked < 0) marked = i;
      ++marks;
    }
  EXPECT_EQ(marks, 4);
  ASSERT_GE(marked, 0);
  Shot("intraday-information-mines");
  const RECT plot = trend->GetPriceFigure()->GetPlot();
  platform::desktop::ClickClient(view->m_hWnd, trend->GetPriceFigure()->PointX(marked), plot.top + 8);
  Settle();
  CTerminalPageFrame* info = ActivePage();
  ASSERT_NE(info, nullptr);
  EXPECT_NE(info, page);
  EXPECT_NE(DYNAMIC_DOWNCAST(CViewInfo, PageView(info)), nullptr);
  Shot("intraday-information-item");
}

// F5 on the composite's K-line page shows its index page, and F5 again its K-line.
TEST_F(TerminalRoadTest, F5OnTheCompositesKLineShowsItsIndexPage) {
  Start();
  const CodeInfo code = SampleIndexCode(0x1100);
  CStockInfo* index = FindStockByCode(&code, FALSE);
  ASSERT_NE(index, nullptr);
  ASSERT_NE(terminal::OpenStockKLinePage(index), nullptr);
  Settle();
  CTerminalPageFrame* tech = ActivePage();
  ASSERT_NE(KLine(tech), nullptr);
  PageView(tech)->SetFocus();
  Press(VK_F5);
  auto* page = dynamic_cast<CCutMajorIndexTrend*>(PageView(ActivePage())->GetCurrentPane());
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(IsSameCode(&page->GetStock()->m_code, &index->m_code));
  Press(VK_F5);
  EXPECT_NE(KLine(ActivePage()), nullptr);
}

// On the several-stocks page the period menu of a pane's time axis changes that pane alone: the
// click makes the pane the frame's active view, and the frame gives the menu's command to it.
TEST_F(TerminalRoadTest, APanesPeriodMenuChangesThatPaneAlone) {
  CStockInfo* stock = nullptr;
  CTerminalPageFrame* tech = StartOnTechnicalPage(&stock);
  ASSERT_NE(tech, nullptr);
  tech->SendMessage(WM_COMMAND, ID_MULTI_STOCK);
  Settle();
  CTerminalPageFrame* multi = ActivePage();
  ASSERT_NE(multi, nullptr);
  auto* view = DYNAMIC_DOWNCAST(CViewMulti, multi->GetPageView());
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetPanes().GetSize(), 4);
  std::vector<CCutTechAnalysis*> charts;
  for (INT_PTR k = 0; k < 4; ++k) {
    charts.push_back(dynamic_cast<CCutTechAnalysis*>(static_cast<CViewCutPage*>(view->GetPanes()[k])->GetCurrentPane()));
    ASSERT_NE(charts.back(), nullptr) << k;
    EXPECT_EQ(charts.back()->GetPeriod(), KPERIOD_DAY) << k;
  }
  auto* pane = static_cast<CViewCutPage*>(view->GetPanes()[2]);  // bottom left
  // A right click on the pane shows its menu (off screen the pane's chart is laid out taller than
  // the pane, its time axis below the pane's bottom, so the click goes to the chart's middle; the
  // period menu is shown for the same frame and its command takes the same road).
  CRect client;
  pane->GetClientRect(&client);
  HWND owner = nullptr;
  {
    platform::MenuWatch watch;
    platform::desktop::ClickClient(pane->m_hWnd, client.CenterPoint().x, client.CenterPoint().y,
                                   platform::desktop::Button::Right);
    Settle();
    ASSERT_FALSE(watch.menus.empty());
    EXPECT_FALSE(watch.menus.back().empty());
    owner = watch.owner;
  }
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(multi->GetActiveView(), pane);
  ::SendMessage(owner, WM_COMMAND, 29850, 0);  // 周线图
  Settle();
  Shot("multi-stock-pane-week");
  for (int k = 0; k < 4; ++k) EXPECT_EQ(charts[k]->GetPeriod(), k == 2 ? KPERIOD_WEEK : KPERIOD_DAY) << k;
  EXPECT_GT(charts[2]->GetShownCount(), 0);
}

// Keys over a K-line chart reach the chart past its figures: Left shows the cursor and moves it,
// Up zooms in, Down zooms out, Esc puts the cursor away.
TEST_F(TerminalRoadTest, ArrowsMoveTheKLineCursorAndUpDownZoom) {
  CStockInfo* stock = nullptr;
  CTerminalPageFrame* tech = StartOnTechnicalPage(&stock);
  ASSERT_NE(tech, nullptr);
  CCutTechAnalysis* kline = KLine(tech);
  ASSERT_NE(kline, nullptr);
  PageView(tech)->SetFocus();
  ASSERT_EQ(kline->GetCursorBar(), -1);
  Press(VK_LEFT);
  const int first = kline->GetCursorBar();
  EXPECT_GE(first, 0);
  Press(VK_LEFT);
  EXPECT_EQ(kline->GetCursorBar(), first - 1);
  const int visible = kline->GetMainFigure()->GetVisibleCount();
  Press(VK_UP);
  EXPECT_LT(kline->GetMainFigure()->GetVisibleCount(), visible);
  Press(VK_DOWN);
  Press(VK_DOWN);
  EXPECT_GT(kline->GetMainFigure()->GetVisibleCount(), visible);
  Press(VK_ESCAPE);
  EXPECT_EQ(kline->GetCursorBar(), -1);
  EXPECT_EQ(ActivePage(), tech);
}

// ---- the program's hook slots

// The main frame asks the active page for its data view's request with the seven values of a
// view's request pass: the serial reaches the packet, the length comes back through the count, and
// the packet joins the caller's arrays.
TEST_F(TerminalRoadTest, TheMainFrameBuildsTheActivePagesRequestThroughItsSlot) {
  Start();
  auto* main = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd());
  ASSERT_NE(main, nullptr);
  ASSERT_NE(ActivePage(), nullptr);
  void* extra = nullptr;
  CPtrArray receivers, packets;
  CShortArray lengths;
  WORD count = 0xFFFF;
  const BYTE serial = 0x5A;
  ASSERT_EQ(main->MakeActivePageRequests((WPARAM)&extra, serial, &count, 0, (LPARAM)&receivers, (LPARAM)&packets,
                                         (LPARAM)&lengths),
            1);
  ASSERT_GE(packets.GetSize(), 1);
  ASSERT_EQ(packets.GetSize(), lengths.GetSize());
  const auto* head = static_cast<const RequestHead*>(packets[packets.GetSize() - 1]);
  EXPECT_EQ(lengths[lengths.GetSize() - 1], (SHORT)count);
  EXPECT_GE(count, sizeof(RequestHead));
  EXPECT_EQ(head->bySerial, serial);
  EXPECT_NE(head->wType, 0);
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
  // Without arrays to take it the packet is not kept, and the count still says its length.
  count = 0;
  EXPECT_EQ(main->MakeActivePageRequests((WPARAM)&extra, serial, &count, 0, 0, 0, 0), 0);
  EXPECT_GT(count, 0);
  // The answer dispatch without arguments leaves the page where it was.
  CTerminalPageFrame* before = ActivePage();
  main->DispatchActivePageAnswers();
  EXPECT_EQ(ActivePage(), before);
}

// Every hook slot the libraries leave to the program is filled once the terminal runs, or waits
// for a subsystem not built yet, named here: the table shrinks as those subsystems come.
TEST_F(TerminalRoadTest, EveryServiceSlotIsBoundOrWaitsForASubsystemNotBuiltYet) {
  Start();
  struct Waiting {
    const char* table;
    const char* name;
    const char* subsystem;
  };
  static const Waiting kWaiting[] = {
      {"PageLayerServices", "createTradeWindow", "the trading library (a companion this platform lacks)"},
      // Role methods a bound host leaves on the role's body.
  };
  auto waiting = [&](const terminal::ServiceSlot& slot) -> const Waiting* {
    for (const Waiting& w : kWaiting)
      if (std::string(w.table) == slot.table && std::string(w.name) == slot.name) return &w;
    return nullptr;
  };
  const std::vector<terminal::ServiceSlot> slots = terminal::ListServiceSlots();
  ASSERT_FALSE(slots.empty());
  std::map<std::string, int> emptyByRole;
  for (const terminal::ServiceSlot& slot : slots) {
    const Waiting* w = waiting(slot);
    if (!slot.bound) {
      ++emptyByRole[slot.role];
      EXPECT_NE(w, nullptr) << slot.table << "::" << slot.name << " (" << slot.role
                            << ") is empty and waits for no subsystem named in the table";
    } else {
      EXPECT_EQ(w, nullptr) << slot.table << "::" << slot.name << " is bound now: take it out of the table";
    }
  }
  for (const Waiting& w : kWaiting) {
    bool listed = false;
    for (const terminal::ServiceSlot& slot : slots) listed |= std::string(w.table) == slot.table && std::string(w.name) == slot.name;
    EXPECT_TRUE(listed) << w.table << "::" << w.name << " is no slot of the program";
  }
  for (const auto& [role, count] : emptyByRole) std::printf("empty %s slots: %d\n", role.c_str(), count);
}

// The main window's own paint is empty: every place of its client area belongs to a bar or to the
// pages, or it would go on showing what the screen held there (the expert bar's old place once the
// status strip is hidden). So it stays with the bars hidden and shown, over tiled and minimised pages
// and beside the information tree bar.
TEST_F(TerminalRoadTest, HidingTheBarsLeavesNoPlaceOfTheWindowToNothing) {
  ASSERT_TRUE(Start());
  CMainFrame* main = GetMainFrame();
  ASSERT_NE(main, nullptr);
  main->SendMessage(WM_COMMAND, ID_SECTOR_HOT_SPOTS, 0);
  Settle();
  // A point of the client area no child covers, or (-1, -1).
  auto uncovered = [&] {
    CRect client;
    main->GetClientRect(&client);
    for (int y = client.top + 2; y < client.bottom; y += 6)
      for (int x = client.left + 2; x < client.right; x += 6) {
        CPoint at(x, y);
        main->ClientToScreen(&at);
        if (::WindowFromPoint(at) == main->m_hWnd) return CPoint(x, y);
      }
    return CPoint(-1, -1);
  };
  for (const char* arrangement : {"maximised", "tiled", "with a minimised page", "beside the information tree"}) {
    SCOPED_TRACE(arrangement);
    const std::string now = arrangement;
    if (now == "tiled") main->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ, 0);
    if (now == "with a minimised page") ActivePage()->ShowWindow(SW_MINIMIZE);
    if (now == "beside the information tree") ActivePage()->SendMessage(WM_COMMAND, ID_SHOW_INFO_TREE, 0);
    Settle();
    for (UINT bar : {(UINT)ID_VIEW_STATUS, (UINT)ID_VIEW_MAIN_TOOLBAR, (UINT)ID_VIEW_STATUS, (UINT)ID_VIEW_MAIN_TOOLBAR}) {
      main->SendMessage(WM_COMMAND, bar, 0);
      Settle();
      const CPoint at = uncovered();
      EXPECT_EQ(at, CPoint(-1, -1)) << "after bar " << bar << " nothing covers " << at.x << "," << at.y;
    }
  }
  Shot("bars-hidden-beside-the-information-tree");
}

// Pages tiled while the board is behind the chart: the board shows its rows with their prices at
// once, without being brought forward (answers go to the page in front).
TEST_F(TerminalRoadTest, ABoardBehindWhenThePagesAreTiledShowsItsRows) {
  CQvGridTable* grid = StartOnReportGrid();
  ASSERT_NE(grid, nullptr);
  CTerminalPageFrame* board = ActivePage();
  CMainFrame* main = GetMainFrame();
  const int priceCol = grid->FindColumnById(10049);
  ASSERT_GE(priceCol, 0);
  CStockInfo* stock = grid->GetRowStock(1);
  ASSERT_NE(stock, nullptr);
  ASSERT_NE(terminal::OpenStockKLinePage(stock), nullptr);
  Settle();
  ASSERT_NE(ActivePage(), board);
  main->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ, 0);
  Settle();
  Shot("tiled-board-behind");
  EXPECT_NE(ActivePage(), board);
  CRect area;
  grid->GetClientRect(&area);
  EXPECT_GT(area.Height(), 100);
  int shown = 0;
  for (int row = 1; row < grid->GetRowCount(); ++row) {
    CRect cell;
    if (!grid->GetCellRect(row, priceCol, cell) || cell.bottom > area.bottom) break;
    if (grid->GetRowStock(row) && !grid->GetItemText(row, priceCol).IsEmpty()) ++shown;
  }
  EXPECT_GT(shown, 5);
}

}  // namespace
