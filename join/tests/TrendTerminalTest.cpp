// The intraday page's tools in the running terminal, driven from its own commands: 区间统计 over
// the day's trades of the page's stock, answered by the local store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "app/DlgToolBars.h"
#include "app/MainFrm.h"
#include "mfc/Menu.h"
#include "chartbase/CutRMainManager.h"
#include "charts/rightpanels/CutRBasicInfo.h"
#include "charts/rightpanels/CutRBottom.h"
#include "charts/rightpanels/CutRCostPane.h"
#include "charts/rightpanels/DrawRBasicInfo.h"
#include "charts/rightpanels/DrawRStockInfo.h"
#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/trend/CutStockTrend.h"
#include "pages/FLHomeView.h"
#include "pages/ViewRight.h"
#include "pageframe/HistoryWindow.h"
#include "chartbase/PublicData.h"
#include "display/Desktop.h"
#include "grid/table/QvGridTable.h"
#include "join/OpenPages.h"
#include "join/TerminalJoin.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "localdata/EtfFile.h"
#include "localdata/tests/LatestStatement.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/MarketIntraday.h"
#include "localdata/MassDataFile.h"
#include "localdata/SampleData.h"
#include "market/MarketType.h"
#include "market/StockFind.h"
#include "resources/Resource.h"
#include "testing/TempFolder.h"
#include "settings/DateRangeDlg.h"
#include "testing/ModalWatch.h"
#include "tools/AreaStatisticsDlg.h"
#include "win32/PickerControls.h"
#include "win32/Clock.h"

namespace {



// What the interval statistics dialog showed while its modal loop waited: the value fields once
// the trades had come, then it is closed with its own button.
struct SeenDialog {
  std::string caption;
  std::string values[kAreaTickValueCount];
  std::string count;
  int waits = 0;
  bool shot = false;
};
SeenDialog g_seen;
HHOOK g_hook = nullptr;
std::function<void()> g_settleInLoop;

LRESULT CALLBACK ReadDialogWhenIdle(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent && sent->message == WM_ENTERIDLE && sent->wParam != MSGF_MENU) {
    const HWND modal = (HWND)sent->lParam;
    char text[128] = {};
    ::GetWindowText(modal, text, sizeof text);
    g_seen.caption = text;
    // The tick kind waits for its trades; the K-line kind shows its bar count at once.
    ::GetDlgItemText(modal, ::GetDlgItem(modal, IDC_AREA_KLINE_COUNT) ? IDC_AREA_KLINE_COUNT : IDC_AREA_FIRST_VALUE + 13,
                     text, sizeof text);
    g_seen.count = text;
    // The trades come from the store through the message loop; a few idle turns are enough.
    if ((text[0] || ++g_seen.waits > 200) && !g_seen.shot) {
      for (int i = 0; i < kAreaTickValueCount; ++i) {
        ::GetDlgItemText(modal, IDC_AREA_FIRST_VALUE + i, text, sizeof text);
        g_seen.values[i] = text;
      }
      ::RedrawWindow(modal, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      terminal_testing::SaveShot(::GetDlgItem(modal, IDC_AREA_KLINE_COUNT) ? "kline-interval-statistics"
                                                                            : "trend-interval-statistics");
      g_seen.shot = true;
      ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)::GetDlgItem(modal, IDCANCEL));
    }
  }
  return ::CallNextHookEx(g_hook, code, wParam, lParam);
}

// The right-click menu of a page: its entries when it waits for input; then the entry named
// `choose` (when set) is taken with the keys a user would press.
struct SeenMenu {
  std::vector<std::string> entries;
  std::string choose;
  bool grayed = false;
  bool done = false;
  int target = -1, downs = 0;
};
SeenMenu g_menu;

LRESULT CALLBACK ReadMenuOrDialogWhenIdle(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code != HC_ACTION || !sent || sent->message != WM_ENTERIDLE) return ::CallNextHookEx(g_hook, code, wParam, lParam);
  if (sent->wParam != MSGF_MENU) return ReadDialogWhenIdle(code, wParam, lParam);
  HMENU menu = (HMENU)::SendMessage((HWND)sent->lParam, MN_GETHMENU, 0, 0);
  if (!menu) return ::CallNextHookEx(g_hook, code, wParam, lParam);
  if (g_menu.done) {
    // The keys were spent and the menu is still open: the entry did nothing.
    ::EndMenu();
    return ::CallNextHookEx(g_hook, code, wParam, lParam);
  }
  g_menu.done = true;
  int downs = 0, target = -1;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    char text[256] = {};
    ::GetMenuString(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
    const UINT state = ::GetMenuState(menu, (UINT)i, MF_BYPOSITION);
    g_menu.entries.push_back(text);
    // A popup's state carries its item count in the high byte: it is never a separator.
    const bool separator = !::GetSubMenu(menu, i) && (state & MF_SEPARATOR);
    if (!separator && target < 0) ++downs;
    if (target < 0 && !g_menu.choose.empty() && g_menu.choose == text) {
      target = i;
      g_menu.grayed = (state & (MF_GRAYED | MF_DISABLED)) != 0;
    }
  }
  g_menu.target = target, g_menu.downs = downs;
  if (target < 0 || g_menu.grayed) {
    ::EndMenu();
  } else {
    for (int i = 0; i < downs; ++i) ::PostMessage(sent->hwnd, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessage(sent->hwnd, WM_KEYDOWN, VK_RETURN, 0);
  }
  return ::CallNextHookEx(g_hook, code, wParam, lParam);
}

class TrendTerminalTest : public terminal_testing::TerminalTest {
 protected:
  TrendTerminalTest() : TerminalTest(40, terminal_testing::kSampleDayTrading) {}
  void ExpectOneVolumeRatio(int lot);

  void TearDown() override {
    if (g_hook) ::UnhookWindowsHookEx(g_hook), g_hook = nullptr;
    TerminalTest::TearDown();
  }
  // 区间统计 run from the page frame's command; what its dialog showed is in g_seen.
  static void RunIntervalStatistics(CTerminalPageFrame* page) {
    g_seen = SeenDialog{};
    g_hook = ::SetWindowsHookEx(WH_CALLWNDPROC, ReadDialogWhenIdle, nullptr, ::GetCurrentThreadId());
    page->SendMessage(WM_COMMAND, ID_INTERVAL_STATISTICS, 0);
    ::UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
  }
  // The terminal started on the K-line or intraday page of the sample's Shanghai stock `index`.
  CStockInfo* StartOnStock(int index, bool kline) {
    if (!Start()) return nullptr;
    const CodeInfo code = SampleStockCode(0x1100, index);
    CStockInfo* stock = FindStockByCode(&code, FALSE);
    if (!stock || !(kline ? terminal::OpenStockKLinePage(stock) : terminal::OpenStockTrendChart(stock))) return nullptr;
    Settle();
    return stock;
  }
};

// The panel's small trends: the stock's own day (走势) and its market's index (指数) beside the
// K-line page, each answered by the store.
TEST_F(TrendTerminalTest, ThePanelsSmallTrendsShowTheStocksDayAndItsIndex) {
  CStockInfo* stock = StartOnStock(2, true);
  ASSERT_NE(stock, nullptr);
  const CodeInfo code = stock->m_code;
  auto right = []() -> CViewRight* {
    auto* main = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd());
    void* bar = nullptr;
    if (!main || !main->GetBarTable().Lookup(BAR_ID_RIGHT, bar) || !bar) return nullptr;
    auto* docked = static_cast<CDlgToolBarRight*>(bar);
    return docked->IsWindowVisible() ? DYNAMIC_DOWNCAST(CViewRight, docked->GetView()) : nullptr;
  };
  auto bottom = [&]() -> CCutRBottom* {
    CViewRight* view = right();
    CCutRMainManager* manager = view ? view->GetRightManager() : nullptr;
    return manager ? dynamic_cast<CCutRBottom*>(manager->GetCurrentPanel()) : nullptr;
  };
  ASSERT_NE(right(), nullptr) << "no right panel beside the K-line page";
  struct Case {
    int kind;
    const char* shot;
  } const cases[] = {{PANEL_TREND, "trend-panel-small-trend"}, {PANEL_INDEX, "trend-panel-index-trend"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    right()->OnPanelCommand(c.kind);
    Settle();
    ASSERT_NE(bottom(), nullptr);
    EXPECT_EQ(bottom()->GetPanelType(), c.kind);
    CCutStockTrend* page = c.kind == PANEL_TREND ? bottom()->GetCommodityTrend() : bottom()->GetIndexTrend();
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 50 && page->GetCount() == 0; ++i) Settle();
    EXPECT_GT(page->GetCount(), 0) << "no minutes in the small trend";
    EXPECT_TRUE(page->IsShown());
    Shot(c.shot);
  }
  EXPECT_TRUE(IsSameCode(&bottom()->GetCommodityTrend()->GetStock()->m_code, &code));
}

// 量比 is one figure wherever it shows: the intraday chart's ratio line at its last minute, the right
// panel's row and the quote board's column all read the textbook's, the day's lots per minute so
// far against the five-day average day's per minute (a day of 241 minute points), from the chart's
// own volume bars (shares, so many to the lot) and the average of the day bars (lots). `lot`, when
// given, is written into the stock's last quote before its page opens, as a station's quote for a
// stock of that lot says it.
void TrendTerminalTest::ExpectOneVolumeRatio(int lot) {
  ASSERT_TRUE(Start());
  const CodeInfo code = SampleStockCode(0x1100, 2);
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  ASSERT_NE(stock, nullptr);
  if (lot) {
    CMassDataFile* cache = nullptr;
    ASSERT_TRUE(OpenMarketIntradayFile(&code, &cache));
    ASSERT_TRUE(cache->WritePayload(&code, &lot, QUOTE_MARKET_OFFSET + REALTIME_STOCK_HAND_OFFSET, sizeof lot));
  } else {
    lot = 100;
  }
  ASSERT_TRUE(terminal::OpenStockTrendChart(stock));
  Settle();
  CViewCutPage* view = terminal_testing::PageView(terminal_testing::ActivePage());
  auto* page = view ? dynamic_cast<CCutStockTrend*>(view->GetCurrentPane()) : nullptr;
  ASSERT_NE(page, nullptr);
  for (int i = 0; i < 30 && page->GetCount() == 0; ++i) Settle();
  const int n = page->GetCount();
  ASSERT_GT(n, 1);
  ASSERT_LE(n, 241);
  // The five-day average: the five day bars before the day shown.
  std::vector<KLineRecord> days;
  SHORT one = 1;
  ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&code, PERIOD_DAY, NAME_NORMAL, "", &one), days));
  ASSERT_GT(days.size(), 6u);
  double fiveDays = 0;
  for (size_t k = days.size() - 6; k + 1 < days.size(); ++k) fiveDays += (DWORD)days[k].nVolume;
  ASSERT_NEAR(stock->m_nAvgVolume, fiveDays / 5, 1.0) << "the stock's average is not its day bars'";
  double shares = 0;
  for (int i = 0; i < n; ++i) shares += (DWORD)page->Series().Volumes()[i];
  const double perMinute = shares / lot / n, averagePerMinute = stock->m_nAvgVolume / 241.0;
  const double expected = std::floor(perMinute / averagePerMinute * 100 + 0.5) / 100;
  // The number of a cell's text, past its sign or colour mark.
  auto number = [](const CString& text) {
    const char* p = text;
    while (*p && !(*p >= '0' && *p <= '9')) ++p;
    return std::string(p);
  };
  char want[32];
  snprintf(want, sizeof want, "%.2f", expected);
  char line[32];
  snprintf(line, sizeof line, "%.2f", page->Series().VolumeRatios()[n - 1] / 100.0);
  EXPECT_EQ(std::string(line), want) << "the chart's ratio line";

  auto* main = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd());
  void* bar = nullptr;
  ASSERT_TRUE(main && main->GetBarTable().Lookup(BAR_ID_RIGHT, bar) && bar);
  auto* right = DYNAMIC_DOWNCAST(CViewRight, static_cast<CDlgToolBarRight*>(bar)->GetView());
  CCutRMainManager* manager = right ? right->GetRightManager() : nullptr;
  auto* bottom = manager ? dynamic_cast<CCutRBottom*>(manager->GetBottomPanel()) : nullptr;
  ASSERT_NE(bottom, nullptr);
  auto* quotes = dynamic_cast<CDrawRStockInfo*>(bottom->GetQuoteTable());
  ASSERT_NE(quotes, nullptr);
  int ratioRow = -1;
  for (size_t r = 0; r < quotes->GetRowDefs().size(); ++r)
    if (CString(quotes->GetRowDefs()[r].szText) == " 量比") ratioRow = (int)r;
  ASSERT_GE(ratioRow, 0);
  for (int i = 0; i < 30 && number(quotes->GetCellText(0, ratioRow)).empty(); ++i) Settle();
  EXPECT_EQ(number(quotes->GetCellText(0, ratioRow)), want) << "the right panel";
  // Its 均价 is the day's amount over the shares traded, whatever the lot.
  {
    CMassDataFile* cache = nullptr;
    CodeIndexRecord record{};
    ASSERT_TRUE(OpenMarketIntradayFile(&code, &cache));
    ASSERT_TRUE(cache->ReadRecord(&code, &record, sizeof record));
    DWORD volume = 0;
    float amount = 0;
    memcpy(&volume, record.payload + QUOTE_MARKET_OFFSET + 16, sizeof volume);
    memcpy(&amount, record.payload + QUOTE_MARKET_OFFSET + 20, sizeof amount);
    ASSERT_GT(volume, 0u);
    int averageRow = -1;
    for (size_t r = 0; r < quotes->GetRowDefs().size(); ++r)
      if (CString(quotes->GetRowDefs()[r].szText).Trim() == "均价") averageRow = (int)r;
    ASSERT_GE(averageRow, 0);
    EXPECT_NEAR(atof(number(quotes->GetCellText(0, averageRow)).c_str()), amount / volume, 0.011)
        << "the right panel's 均价";
  }

  ASSERT_NE(terminal::OpenQuoteBoard(), nullptr);
  Settle();
  CQvGridTable* board = terminal_testing::ReportGrid(terminal_testing::ActivePage());
  ASSERT_NE(board, nullptr);
  const int codeColumn = board->FindColumnById(10058), ratioColumn = board->FindColumnById(10060);
  ASSERT_GE(codeColumn, 0);
  ASSERT_GE(ratioColumn, 0);
  int row = -1;
  for (int r = board->GetFixedRowCount(); r < board->GetRowCount() && row < 0; ++r)
    if (number(board->GetItemText(r, codeColumn)) == std::string(code.szCode, 6)) row = r;
  ASSERT_GE(row, 0) << "no row of " << std::string(code.szCode, 6) << " on the board";
  EXPECT_EQ(number(board->GetItemText(row, ratioColumn)), want) << "the quote board";
}

TEST_F(TrendTerminalTest, TheVolumeRatioReadsTheSameOnTheChartThePanelAndTheBoard) {
  ExpectOneVolumeRatio(0);
  Shot("volume-ratio-board");
}

// A stock of 1000 shares to the lot: every view counts its day in lots, as its average is kept.
TEST_F(TrendTerminalTest, TheVolumeRatioOfAStockWhoseLotIsNotAHundredCountsLots) {
  ExpectOneVolumeRatio(1000);
  Shot("volume-ratio-lot-1000");
}

// An ETF's intraday page: its panel shows the fund's levels beside its basket's with the IOPV, and
// End brings its lines (price and IOPV) under the volumes, all from the store's ETF file.
TEST_F(TrendTerminalTest, AnEtfsPageShowsItsBasketAndItsLines) {
  ASSERT_TRUE(Start());
  const CodeInfo code = SampleOtherCode(0x1109, "510050");
  CStockInfo* etf = FindStockByCode(&code, FALSE);
  ASSERT_NE(etf, nullptr);
  ASSERT_TRUE(terminal::OpenStockTrendChart(etf));
  Settle();
  CViewCutPage* view = terminal_testing::PageView(terminal_testing::ActivePage());
  ASSERT_NE(view, nullptr);
  auto* page = dynamic_cast<CCutStockTrend*>(view->GetCurrentPane());
  ASSERT_NE(page, nullptr);
  EtfDayLines file;
  ASSERT_TRUE(ReadEtfFile(code, &file));
  const int last = file.head.nPoints - 1;
  auto* main = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd());
  void* bar = nullptr;
  ASSERT_TRUE(main && main->GetBarTable().Lookup(BAR_ID_RIGHT, bar) && bar);
  auto* right = DYNAMIC_DOWNCAST(CViewRight, static_cast<CDlgToolBarRight*>(bar)->GetView());
  ASSERT_NE(right, nullptr);
  CCutRMainManager* manager = right->GetRightManager();
  auto* bottom = manager ? dynamic_cast<CCutRBottom*>(manager->GetBottomPanel()) : nullptr;
  ASSERT_NE(bottom, nullptr);
  auto* quotes = dynamic_cast<CDrawRStockInfo*>(bottom->GetQuoteTable());
  ASSERT_NE(quotes, nullptr);
  EXPECT_EQ(quotes->GetVariant(), QUOTE_ETF);
  char iopv[32];
  snprintf(iopv, sizeof iopv, "%.3f", file.Line(26)[last] / 1000.0);
  for (int i = 0; i < 50 && quotes->GetCellText(0, 41).Mid(1) != iopv; ++i) Settle();
  EXPECT_EQ(std::string(quotes->GetCellText(0, 41).Mid(1)), iopv);
  view->SetFocus();
  for (int i = 0; i < 3 && page->GetSubFigureKind() != TREND_SUB_ETF; ++i) {
    platform::desktop::PressKey(VK_END);
    Settle();
  }
  ASSERT_EQ(page->GetSubFigureKind(), TREND_SUB_ETF);
  for (int i = 0; i < 50 && !(page->GetEtfLines().GetLine(26) && page->GetEtfLines().GetLine(26)[last]); ++i) Settle();
  const int* line = page->GetEtfLines().GetLine(26);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line[last], file.Line(26)[last]);
  EXPECT_TRUE(page->GetEtfFigure()->IsShown());
  Shot("trend-etf-page");
}

// 报价 > 板块热点追踪 opens the sector hot-spot page: its two index panes show the day of the two
// reference indices, answered by the store.
TEST_F(TrendTerminalTest, TheQuoteMenuOpensTheSectorHotSpotPageWithItsTwoIndexTrends) {
  ASSERT_TRUE(Start());
  auto* main = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd());
  ASSERT_NE(main, nullptr);
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_MAINFRAME));
  HMENU bar = menu.m_hMenu;
  UINT entry = 0;
  for (int i = 0; bar && i < ::GetMenuItemCount(bar) && !entry; ++i) {
    HMENU popup = ::GetSubMenu(bar, i);
    for (int j = 0; popup && j < ::GetMenuItemCount(popup); ++j) {
      char text[64] = {};
      ::GetMenuString(popup, (UINT)j, text, sizeof text, MF_BYPOSITION);
      if (std::string(text) == "板块热点追踪") entry = ::GetMenuItemID(popup, j);
    }
  }
  ASSERT_NE(entry, 0u) << "no 板块热点追踪 in the menu bar";
  main->SendMessage(WM_COMMAND, entry, 0);
  Settle();
  CTerminalPageFrame* page = terminal_testing::ActivePage();
  ASSERT_NE(page, nullptr);
  CFLHomeView* home = nullptr;
  for (CWnd* child = page->GetWindow(GW_CHILD); child && !home; child = child->GetWindow(GW_HWNDNEXT))
    home = DYNAMIC_DOWNCAST(CFLHomeView, child);
  ASSERT_NE(home, nullptr) << "the entry opened no hot-spot page";
  const int categories[2] = {18, 27};
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    CViewCutPage* pane = home->GetPane(row, 1);
    ASSERT_NE(pane, nullptr);
    auto* trend = dynamic_cast<CCutStockTrend*>(pane->GetCurrentPane());
    ASSERT_NE(trend, nullptr);
    for (int i = 0; i < 50 && trend->GetCount() == 0; ++i) Settle();
    EXPECT_GT(trend->GetCount(), 0) << "no minutes in the index pane";
    CStockInfo* index = GetReferenceIndexStock(categories[row]);
    ASSERT_NE(index, nullptr);
    ASSERT_NE(trend->GetStock(), nullptr);
    EXPECT_TRUE(IsSameCode(&trend->GetStock()->m_code, &index->m_code));
  }
  Shot("sector-hot-spot-page");
}

// A page whose item is the basic-information kind (132, as a stored page carries it) shows the
// table of report 基本资料: the sample's labels, the report date of the stock's latest statement.
TEST_F(TrendTerminalTest, TheBasicInformationPageShowsTheLatestReportOfItsStock) {
  CStockInfo* stock = StartOnStock(3, true);
  ASSERT_NE(stock, nullptr);
  CViewCutPage* view = terminal_testing::PageView(terminal_testing::ActivePage());
  ASSERT_NE(view, nullptr);
  StockItemInfo item = *view->GetItem();
  item.category = 132;
  view->ChangeStock(&item, 1, 1, 0, 0);
  Settle();
  auto* page = dynamic_cast<CCutRBasicInfo*>(view->GetCurrentPane());
  ASSERT_NE(page, nullptr) << "the basic-information page did not open";
  ASSERT_TRUE(page->HasRows());
  CDrawRBasicInfo* table = page->GetTable();
  // The latest report date, by a plain walk over the stock's statement file.
  const int latest = ReadLatestStatement(stock->m_code).date;
  ASSERT_GT(latest, 0);
  int dateRow = -1;
  for (size_t i = 0; i < table->GetRowDefs().size(); ++i)
    if (std::string(table->GetRowDefs()[i].szText) == "报告期") dateRow = (int)i;
  ASSERT_GE(dateRow, 0);
  EXPECT_EQ(std::string(table->GetCellText(0, dateRow).Mid(1)), std::to_string(latest));
  EXPECT_FALSE(table->GetCellText(0, 0).Mid(1).IsEmpty());
  view->Invalidate();
  Settle();
  Shot("basic-information-page");
}

TEST_F(TrendTerminalTest, IntervalStatisticsOfTheIntradayPageSumTheDaysTradesOfItsStock) {
  CStockInfo* stock = StartOnStock(1, false);
  ASSERT_NE(stock, nullptr);
  CTerminalPageFrame* page = terminal_testing::ActivePage();
  ASSERT_NE(page, nullptr);
  // The entry is offered, and runs the dialog for the page's stock.
  EXPECT_TRUE(page->IsCommandOffered(ID_INTERVAL_STATISTICS));
  RunIntervalStatistics(page);
  ASSERT_TRUE(g_seen.shot) << "the dialog never waited for input";
  EXPECT_EQ(g_seen.caption, std::string(GetStockNameText(stock)) + " 区间统计");
  // The whole day: 241 minutes, trades counted, prices and the large orders shown.
  EXPECT_EQ(g_seen.values[2], "241个");
  EXPECT_GT(atoi(g_seen.values[13].c_str()), 0) << "no trades from the store";
  for (int i : {3, 4, 5, 6, 7, 9, 10, 14, 15}) EXPECT_FALSE(g_seen.values[i].empty()) << "field " << i;
  EXPECT_GE(atof(g_seen.values[4].c_str()), atof(g_seen.values[5].c_str()));  // high over low
}

// A right click on the running intraday page shows its menu with 区间统计, and the entry opens the
// dialog for the page's stock.
TEST_F(TrendTerminalTest, TheRunningIntradayPagesRightClickMenuOpensIntervalStatistics) {
  CStockInfo* stock = StartOnStock(1, false);
  ASSERT_NE(stock, nullptr);
  CViewCutPage* view = terminal_testing::PageView(terminal_testing::ActivePage());
  ASSERT_NE(view, nullptr);
  auto* trend = dynamic_cast<CCutStockTrend*>(view->GetCurrentPane());
  ASSERT_NE(trend, nullptr);
  // The cursor's minute in the side table over the price scale (seen in the picture).
  view->SetFocus();
  for (UINT key : {(UINT)VK_LEFT, (UINT)VK_LEFT}) {
    platform::desktop::PressKey(key);
    Settle();
  }
  EXPECT_EQ(trend->GetCursor(), 239);
  ASSERT_NE(trend->GetSideTable(), nullptr);
  EXPECT_TRUE(trend->GetSideTable()->GetSideObject()->IsShown());
  Shot("trend-cursor-values");
  CRect client;
  view->GetClientRect(&client);
  const LPARAM middle = MAKELPARAM(client.Width() / 3, client.Height() / 3);
  g_seen = SeenDialog{};
  g_menu = SeenMenu{};
  g_menu.choose = "区间统计";
  g_hook = ::SetWindowsHookEx(WH_CALLWNDPROC, ReadMenuOrDialogWhenIdle, nullptr, ::GetCurrentThreadId());
  view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, middle);
  view->SendMessage(WM_RBUTTONUP, 0, middle);
  for (int i = 0; i < 5 && !g_seen.shot; ++i) Settle();
  ::UnhookWindowsHookEx(g_hook);
  g_hook = nullptr;
  std::string shown;
  for (const std::string& e : g_menu.entries) shown += e + "|";
  ASSERT_TRUE(g_menu.done) << "no menu";
  EXPECT_NE(shown.find("区间统计|"), std::string::npos) << shown;
  EXPECT_FALSE(g_menu.grayed);
  ASSERT_TRUE(g_seen.shot) << "the entry did not open the dialog; entry " << g_menu.target << " after " << g_menu.downs
                           << " steps; menu: " << shown;
  EXPECT_EQ(g_seen.caption, std::string(GetStockNameText(stock)) + " 区间统计");
  EXPECT_EQ(g_seen.values[2], "241个");
}

// A right click in the panel beside the intraday page (given as a person gives it, through the
// desktop's mouse) shows the panel menu; its 分价图 turns the panel to the price ladder.
TEST_F(TrendTerminalTest, ARightClickInThePanelShowsThePanelMenuWhoseEntriesTurnThePanel) {
  CStockInfo* stock = StartOnStock(1, false);
  ASSERT_NE(stock, nullptr);
  CViewCutPage* view = terminal_testing::PageView(terminal_testing::ActivePage());
  ASSERT_NE(view, nullptr);
  auto* right = DYNAMIC_DOWNCAST(CViewRight, view->GetPeerView());
  ASSERT_NE(right, nullptr) << "no panel beside the intraday page";
  CRect client;
  right->GetClientRect(&client);
  g_menu = SeenMenu{};
  g_menu.choose = "分价图";
  g_hook = ::SetWindowsHookEx(WH_CALLWNDPROC, ReadMenuOrDialogWhenIdle, nullptr, ::GetCurrentThreadId());
  platform::desktop::ClickClient(right->m_hWnd, client.Width() / 2, client.Height() / 2, platform::desktop::Button::Right);
  for (int i = 0; i < 5 && !g_menu.done; ++i) Settle();
  Settle();
  ::UnhookWindowsHookEx(g_hook);
  g_hook = nullptr;
  ASSERT_TRUE(g_menu.done) << "no menu";
  std::string shown;
  for (const std::string& e : g_menu.entries) shown += e + "|";
  for (const char* entry : {"明细", "分价图", "走势图", "大盘指数", "相关数值", "财务数据", "除权/配股", "成本分布"})
    EXPECT_NE(shown.find(std::string(entry) + "|"), std::string::npos) << entry << " missing from " << shown;
  EXPECT_FALSE(g_menu.grayed);
  CCutRMainManager* manager = right->GetRightManager();
  auto* bottom = manager ? dynamic_cast<CCutRBottom*>(manager->GetBottomPanel()) : nullptr;
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->GetPanelType(), PANEL_LADDER) << "the entry did not turn the panel; menu: " << shown;
  Shot("panel-menu-price-ladder");
}

// 成本分布 from the right panel's menu (its commands go through the page's frame to the K-line
// view and on to the panel) shows the cost pane; from then on the cost figure shows the day of the
// K-line cursor.
TEST_F(TrendTerminalTest, TheCostEntryOfThePanelMenuShowsTheCostPaneThatFollowsTheKLineCursor) {
  CStockInfo* stock = StartOnStock(2, true);
  ASSERT_NE(stock, nullptr);
  CTerminalPageFrame* page = terminal_testing::ActivePage();
  CViewCutPage* view = terminal_testing::PageView(page);
  CCutTechAnalysis* kline = terminal_testing::KLine(page);
  ASSERT_NE(kline, nullptr);
  auto* right = DYNAMIC_DOWNCAST(CViewRight, view->GetPeerView());
  ASSERT_NE(right, nullptr) << "no panel beside the K-line page";
  // The panel menu's entries are tracked with the page frame as their owner: the frame hands
  // them to its page view, which passes them to the panel beside it.
  page->SendMessage(WM_COMMAND, 40008, 0);
  Settle();
  CCutRMainManager* manager = right->GetRightManager();
  auto* bottom = manager ? dynamic_cast<CCutRBottom*>(manager->GetBottomPanel()) : nullptr;
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->GetPanelType(), PANEL_COST) << "the entry did not reach the panel";
  EXPECT_TRUE(GetPublicData()->TestSwitch(0x400000));
  CDrawRCostFigure* cost = GetCostPaneFigure(0);
  ASSERT_NE(cost, nullptr);
  for (int i = 0; i < 50 && cost->GetDayBarCount() == 0; ++i) Settle();
  ASSERT_GT(cost->GetDayBarCount(), 0);
  int count = 0;
  const KLineRecord* bars = kline->GetMainFigure() ? kline->GetMainFigure()->GetBars(&count) : nullptr;
  ASSERT_NE(bars, nullptr);
  view->SetFocus();
  for (int i = 0; i < 6; ++i) {
    platform::desktop::PressKey(VK_LEFT);
    Settle();
  }
  const int bar = kline->GetCursorBar();
  ASSERT_GE(bar, 0);
  ASSERT_LT(bar, count);
  EXPECT_EQ(cost->GetShownDay(), bars[bar].nTime);
  // The figure's caption names that day: its bar is the last one on or before it.
  const int shownBar = cost->ShownBar();
  ASSERT_GE(shownBar, 0);
  EXPECT_LE(cost->GetDayBars()[shownBar].nTime, bars[bar].nTime);
  Shot("kline-cost-follows-cursor");
}

// 阶段排名 of a K-line page's statistics ends them and opens the stage sort over the same days.
TEST_F(TrendTerminalTest, TheStageRankingOfKLineStatisticsOpensTheStageSortOverItsDays) {
  CStockInfo* stock = StartOnStock(2, true);
  ASSERT_NE(stock, nullptr);
  CTerminalPageFrame* page = terminal_testing::ActivePage();
  CCutTechAnalysis* kline = terminal_testing::KLine(page);
  ASSERT_NE(kline, nullptr);
  int count = 0;
  const KLineRecord* bars = kline->GetMainFigure() ? kline->GetMainFigure()->GetBars(&count) : nullptr;
  ASSERT_NE(bars, nullptr);
  ASSERT_GT(count, 1);
  auto picked = [](HWND dialog, int id) {
    SYSTEMTIME time{};
    if (::SendDlgItemMessage(dialog, id, DTM_GETSYSTEMTIME, 0, (LPARAM)&time) != GDT_VALID) return 0;
    return time.wYear * 10000 + time.wMonth * 100 + time.wDay;
  };
  int start = 0, end = 0;
  bool statisticsOpen = false;
  platform::ModalWatch watch;
  watch.step = [&](HWND modal, const std::string& caption, int visit) {
    if (caption.find("区间统计") != std::string::npos && visit == 0) {
      ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(IDC_AREA_STAGE_RANK, BN_CLICKED), (LPARAM)::GetDlgItem(modal, IDC_AREA_STAGE_RANK));
      return true;
    }
    if (caption == "阶段排序" && visit == 0) {
      start = picked(modal, IDC_RANGE_START);
      end = picked(modal, IDC_RANGE_END);
      // The statistics are gone when the stage sort is up.
      for (const auto& seen : watch.met)
        if (seen.caption.find("区间统计") != std::string::npos) statisticsOpen = ::IsWindowVisible(seen.hwnd) != FALSE;
      terminal_testing::SaveShot("kline-stage-ranking");
      ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)::GetDlgItem(modal, IDCANCEL));
      return true;
    }
    return false;
  };
  page->SendMessage(WM_COMMAND, ID_INTERVAL_STATISTICS, 0);
  ASSERT_EQ(watch.Captions().size(), 2u);
  EXPECT_EQ(watch.Captions()[1], "阶段排序");
  EXPECT_FALSE(statisticsOpen);
  EXPECT_EQ(start, bars[0].nTime);
  EXPECT_EQ(end, bars[count - 1].nTime);
}

// On a K-line page 区间统计 sums the page's bars: the whole series from the page frame's command,
// checked against a plain loop over the bars the page shows.
TEST_F(TrendTerminalTest, IntervalStatisticsOfAKLinePageSumItsBars) {
  CStockInfo* stock = StartOnStock(2, true);
  ASSERT_NE(stock, nullptr);
  CTerminalPageFrame* page = terminal_testing::ActivePage();
  CCutTechAnalysis* kline = terminal_testing::KLine(page);
  ASSERT_NE(kline, nullptr);
  int count = 0;
  const KLineRecord* bars = kline->GetMainFigure() ? kline->GetMainFigure()->GetBars(&count) : nullptr;
  ASSERT_NE(bars, nullptr);
  ASSERT_GT(count, 1);
  EXPECT_TRUE(page->IsCommandOffered(ID_INTERVAL_STATISTICS));
  RunIntervalStatistics(page);
  ASSERT_TRUE(g_seen.shot) << "the dialog never waited for input";
  EXPECT_EQ(g_seen.caption, std::string(GetStockNameText(stock)) + " 区间统计");
  EXPECT_EQ(g_seen.count, std::to_string(count) + "个");
  int high = INT32_MIN;
  for (int i = 0; i < count; ++i) high = std::max(high, bars[i].nHigh);
  char text[32];
  snprintf(text, sizeof text, "%.2f", bars[0].nOpen / 1000.0);
  EXPECT_EQ(g_seen.values[0], text);
  snprintf(text, sizeof text, "%.2f", high / 1000.0);
  EXPECT_EQ(g_seen.values[1], text);
}

// A stock chosen in the keyboard wizard is used up once its chart shows it: after Page Down to the
// next stock, Enter on a day bar opens that stock's day in the history window, not the wizard's stock
// again.
TEST_F(TrendTerminalTest, EnterOnADayBarAfterTheWizardsStockOpensTheHistoryOfTheStockShown) {
  ASSERT_TRUE(Start());
  CQvGridTable* grid = terminal_testing::ReportGrid(terminal_testing::ActivePage());
  ASSERT_NE(grid, nullptr);
  const CodeInfo chosen = SampleStockCode(0x1100, 0);
  grid->SetFocus();
  platform::desktop::TypeText(std::string(chosen.szCode, 6).c_str());
  Settle();
  platform::desktop::PressKey(VK_RETURN);
  Settle();
  if (!terminal_testing::KLine(terminal_testing::ActivePage())) {
    platform::desktop::PressKey(VK_F5);
    Settle();
  }
  CCutTechAnalysis* kline = terminal_testing::KLine(terminal_testing::ActivePage());
  ASSERT_NE(kline, nullptr);
  ASSERT_TRUE(IsSameCode(&kline->GetStock()->m_code, &chosen));
  terminal_testing::PageView(terminal_testing::ActivePage())->SetFocus();
  platform::desktop::PressKey(VK_NEXT);
  Settle();
  kline = terminal_testing::KLine(terminal_testing::ActivePage());
  ASSERT_NE(kline, nullptr);
  const CodeInfo shown = kline->GetStock()->m_code;
  ASSERT_FALSE(IsSameCode(&shown, &chosen));
  for (int i = 0; i < 50 && !kline->GetBars(); ++i) Settle();
  ASSERT_NE(kline->GetBars(), nullptr) << "no day bars";
  for (UINT key : {(UINT)VK_LEFT, (UINT)VK_LEFT, (UINT)VK_RETURN}) {
    platform::desktop::PressKey(key);
    Settle();
  }
  for (int i = 0; i < 5 && !GetHistoryMainWnd(FALSE); ++i) Settle();
  EXPECT_NE(GetHistoryMainWnd(FALSE), nullptr) << "no history window";
  kline = terminal_testing::KLine(terminal_testing::ActivePage());
  ASSERT_NE(kline, nullptr);
  EXPECT_TRUE(IsSameCode(&kline->GetStock()->m_code, &shown)) << "Enter took the wizard's stock again";
}

// Enter on a day bar of the K-line page opens the history window on that day: its quote pane shows
// the day's intraday chart from the store's history file, the right pane beside it.
TEST_F(TrendTerminalTest, EnterOnADayBarOpensTheHistoryWindowsDayPane) {
  CStockInfo* stock = StartOnStock(0, true);
  ASSERT_NE(stock, nullptr);
  CViewCutPage* view = terminal_testing::PageView(terminal_testing::ActivePage());
  ASSERT_NE(view, nullptr);
  // The keys need the day bars there: on a busy machine they come a few turns later.
  auto* kline = dynamic_cast<CCutTechAnalysis*>(view->GetCurrentPane());
  ASSERT_NE(kline, nullptr);
  for (int i = 0; i < 50 && !kline->GetBars(); ++i) Settle();
  ASSERT_NE(kline->GetBars(), nullptr) << "no day bars";
  view->SetFocus();
  for (UINT key : {(UINT)VK_LEFT, (UINT)VK_LEFT, (UINT)VK_LEFT, (UINT)VK_RETURN}) {
    platform::desktop::PressKey(key);
    Settle();
  }
  for (int i = 0; i < 5; ++i) Settle();
  CHisFrameWnd* history = GetHistoryMainWnd(FALSE);
  ASSERT_NE(history, nullptr) << "no history window";
  auto* quote = DYNAMIC_DOWNCAST(CViewCutPage, history->GetQuotePane());
  ASSERT_NE(quote, nullptr);
  auto* day = dynamic_cast<CCutStockTrend*>(quote->GetCurrentPane());
  ASSERT_NE(day, nullptr) << "no intraday page in the history window";
  for (int i = 0; i < 30 && day->GetCount() == 0; ++i) Settle();
  EXPECT_TRUE(day->TestStyle(TrendStyleHistoryDay));
  EXPECT_GT(day->GetCount(), 0) << "no minutes of the day";
  EXPECT_TRUE(IsSameCode(&day->GetStock()->m_code, &stock->m_code));
  // Beside it the stock's quote panel of that day, not a second chart: its 成交 is the day's close.
  auto* right = DYNAMIC_DOWNCAST(CViewRight, history->GetRightPane());
  ASSERT_NE(right, nullptr);
  CCutRMainManager* manager = right->GetRightManager();
  ASSERT_NE(manager, nullptr) << "the history window's right side shows no panel";
  EXPECT_EQ(right->GetCurrentPane(), manager);
  auto* bottom = dynamic_cast<CCutRBottom*>(manager->GetCurrentPanel());
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->GetPanelType(), PANEL_QUOTE_ONLY);
  ASSERT_NE(bottom->GetQuoteTable(), nullptr);
  EXPECT_TRUE(bottom->GetQuoteTable()->IsShown());
  const int date = history->GetRecord() ? history->GetRecord()->nDate : 0;
  std::vector<KLineRecord> bars;
  const SHORT one = 1;
  ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&stock->m_code, PERIOD_DAY, NAME_NORMAL, "", &one), bars));
  int close = 0;
  for (const KLineRecord& bar : bars)
    if (bar.nTime == date) close = bar.nClose;
  ASSERT_GT(close, 0) << "no day bar of " << date;
  for (int i = 0; i < 30 && bottom->GetQuoteTable()->GetCellText(0, 11).GetLength() < 2; ++i) Settle();
  char text[32];
  snprintf(text, sizeof text, "%.2f", close / 1000.0);
  EXPECT_EQ(std::string(bottom->GetQuoteTable()->GetCellText(0, 11).Mid(1)), text);
  Shot("trend-history-day-pane");
  // PageDown steps the window to the next trading day of the file, PageUp back: the page shows
  // that day's minutes and names it.
  size_t at = 0;
  while (at < bars.size() && bars[at].nTime != date) ++at;
  ASSERT_LT(at + 1, bars.size()) << "the day opened is the last of the file";
  const struct {
    UINT key;
    int date;
  } steps[] = {{(UINT)VK_NEXT, (int)bars[at + 1].nTime}, {(UINT)VK_PRIOR, date}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.date);
    quote->SetFocus();
    platform::desktop::PressKey(step.key);
    for (int i = 0; i < 30 && (!history->GetRecord() || history->GetRecord()->nDate != step.date); ++i) Settle();
    ASSERT_NE(history->GetRecord(), nullptr);
    EXPECT_EQ(history->GetRecord()->nDate, step.date);
    day = dynamic_cast<CCutStockTrend*>(quote->GetCurrentPane());
    ASSERT_NE(day, nullptr);
    for (int i = 0; i < 30 && day->GetCurrentDay().head.Date != step.date; ++i) Settle();
    EXPECT_EQ(day->GetCurrentDay().head.Date, step.date);
    EXPECT_GT(day->GetCount(), 0) << "no minutes of the day";
    EXPECT_EQ(day->GetDayTitle(), FormatDayTitle(step.date));
  }
  Shot("trend-history-day-paged");
}

}  // namespace
