// The detail and analysis bars: F1 and F2 between the detail reports, titles by code, one tab, the
// grid that fits the code, and an analysis grid that refuses to close left alive.
#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "grid/reports/GridAnalysis.h"
#include "grid/reports/GridDetail.h"
#include "mfc/Afx.h"
#include "pages/SuperTitle.h"
#include "pages/ViewFamily.h"
#include "tabs/tests/TabsSampleTree.h"
#include "tabs/TableBaseWndDetail.h"
#include "testing/TempFolder.h"
#include "foundation/ProgramPaths.h"

#include <string>
#include <vector>

namespace desk = platform::desktop;

namespace {

constexpr UINT kF1 = 0x70, kF2 = 0x71;

StockItemInfo Item(int code, WORD market) {
  StockItemInfo item{};
  item.category = code;
  item.code.wMarketType = market;
  memcpy(item.code.szCode, "600000", 6);
  return item;
}

TEST(DetailKindTest, F1AndF2SwitchBetweenTheDetailReports) {
  struct Case {
    int code;
    WORD market;
    UINT key;
    int want;
  };
  const WORD stock = 0x1101, index = 0x1100;
  const Case cases[] = {
      {97, stock, kF2, 98},  {97, index, kF2, 103}, {101, stock, kF1, 101}, {98, stock, kF1, 97},
      {98, index, kF1, 102}, {36, index, kF1, 101}, {99, stock, 0, 99},     {100, stock, 0, 97},
      {100, index, 0, 102},  {104, index, 0, 102},  {120, stock, 0, 97},    {103, stock, 0, 98},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << std::hex << c.market << " key " << c.key);
    StockItemInfo item = Item(c.code, c.market);
    EXPECT_EQ(MapDetailKind(&item, c.key), 1);
    EXPECT_EQ(item.category, c.want);
  }
  StockItemInfo sectors = Item(144, stock);
  EXPECT_EQ(MapDetailKind(&sectors, kF1), 0);
  EXPECT_EQ(sectors.category, 144);
  EXPECT_EQ(MapDetailKind(nullptr, kF1), 0);

  // Titles normalise the code in place.
  StockItemInfo item = Item(100, stock);
  EXPECT_EQ(DetailTitle(&item), CString("成交明细"));
  EXPECT_EQ(item.category, 97);
  item = Item(101, 0x5900);
  EXPECT_EQ(DetailTitle(&item), CString("成交明细"));
  EXPECT_TRUE(IsIndexMarket(0x110E));
  EXPECT_FALSE(IsIndexMarket(0x1001));
  EXPECT_FALSE(IsIndexMarket(0x2100));

  CString text;
  EXPECT_EQ(CTableBaseWndDetail::CompanionKey(104, stock, &text), 0u);  // 买卖盘明细: no menu
  EXPECT_EQ(CTableBaseWndDetail::CompanionKey(101, index, &text), kF2);
  EXPECT_EQ(text, CString("大盘五分钟成交明细"));
}

struct DetailTabBarTest : ::testing::Test {
  platform::TempFolder folder;
  CWnd parent;
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 0, 0, 800, 400, nullptr, nullptr));
  }
  void TearDown() override {
    if (::IsWindow(parent.m_hWnd)) parent.DestroyWindow();
    desk::Pump();
  }
};

TEST_F(DetailTabBarTest, TheDetailBarMakesTheGridOfEachKindOnOneHiddenTab) {
  auto* bar = new CTableBaseWndDetail;
  StockItemInfo item = Item(97, 0x1101);
  ASSERT_TRUE(bar->CreateTable(&item, CRect(0, 0, 800, 400), &parent, 101));
  EXPECT_NE(dynamic_cast<CGridTrendDetail*>(bar->GetReport()), nullptr);
  EXPECT_EQ(bar->GetTabStrip().GetItemCount(), 1);
  EXPECT_FALSE(bar->GetTabStrip().IsWindowVisible());
  item.category = 98;
  bar->SetTarget(&item, TRUE);
  EXPECT_NE(dynamic_cast<CGridSpread*>(bar->GetReport()), nullptr);
  EXPECT_EQ(bar->GetTabStrip().GetItemCount(), 1);
  EXPECT_EQ(bar->GetTabItemName(), CString("分价表"));
  item.category = 101;
  bar->SetTarget(&item, TRUE);
  EXPECT_NE(dynamic_cast<CGridTechDetail*>(bar->GetReport()), nullptr);
  // A kind without a grid here: the placeholder, no stale grid.
  item.category = 104;
  bar->SetTarget(&item, TRUE);
  EXPECT_EQ(bar->GetReport(), nullptr);
  bar->DestroyWindow();
  delete bar;
}

// An analysis grid whose calculation cannot stop.
struct BusyAnalysis : CGridTechSortResult {
  BOOL busy = TRUE;
  BOOL DestroyWindow() override { return busy ? FALSE : CGridTechSortResult::DestroyWindow(); }
};

struct BusyAnalysisBar : CTableBaseWndReportAnalysis {
  BusyAnalysis* made = nullptr;
  IReportTable* CreateOwnerGrid(const StockItemInfo& item) override {
    if (LiveReport()) return CTableBaseWndReportAnalysis::CreateOwnerGrid(item);
    made = new BusyAnalysis;
    AdoptGrid(made);
    m_nGridCode = item.category;
    return made;
  }
};

TEST_F(DetailTabBarTest, AnAnalysisGridThatRefusesToCloseIsKeptNotDeleted) {
  auto* bar = new BusyAnalysisBar;
  StockItemInfo item = Item(134, 0x1101);
  ASSERT_TRUE(bar->CreateTable(&item, CRect(0, 0, 800, 400), &parent, 101));
  ASSERT_NE(bar->made, nullptr);
  EXPECT_EQ(bar->GetTabStrip().GetGroupTabCount(), 0);  // an analysis kind took the group tabs away
  EXPECT_EQ(bar->GetTabItemName(), CString("指标排列分析"));
  // Another kind while the calculation runs: everything stays, the grid is neither dropped nor freed.
  item.category = 135;
  bar->SetTarget(&item, TRUE);
  EXPECT_EQ(bar->GetReport(), static_cast<IReportTable*>(bar->made));
  bar->ClearTabs(TRUE);
  EXPECT_TRUE(::IsWindow(bar->made->m_hWnd));
  EXPECT_EQ(bar->GetReport(), static_cast<IReportTable*>(bar->made));
  // Once it may close, it goes with its window.
  bar->made->busy = FALSE;
  bar->ClearTabs(TRUE);
  EXPECT_EQ(bar->GetReport(), nullptr);
  bar->DestroyWindow();
  delete bar;
}

// The title bar of a detail page names the stock and the report the bar shows, and follows the
// bar from report to report and stock to stock.
struct DetailTitleTest : ::testing::Test {
  static platform::TempFolder* tree;
  static void SetUpTestSuite() { tree = tabs_testing::MakeSampleTree(3); }
  static void TearDownTestSuite() { tabs_testing::DropSampleTree(tree); }
};
platform::TempFolder* DetailTitleTest::tree = nullptr;

TEST_F(DetailTitleTest, TheTitleBarAndTheGridFollowTheStockAndTheReport) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 0, 0, 800, 400, nullptr, nullptr));
  auto* view = new CViewDetail;
  ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 400), &parent, 1, nullptr));
  ASSERT_NE(view->GetTitleBar(), nullptr);
  auto* bar = new CTableBaseWndDetail;
  const CodeInfo share = SampleStockCode(0x1100, 1), index = SampleIndexCode(0x1100);
  CodeInfo unknown = share;
  memcpy(unknown.szCode, "699999", 6);
  auto named = [](const CodeInfo& code, const char* report) {
    const CStockInfo* stock = FindStockByCode(&code, FALSE);
    if (!stock) return std::string(report);
    return std::string(stock->m_szName, strnlen(stock->m_szName, sizeof stock->m_szName)) + "[" +
           std::string(code.szCode, strnlen(code.szCode, sizeof code.szCode)) + "]-" + report;
  };
  struct Case {
    int kind;
    CodeInfo code;
    const char* report;
  } cases[] = {
      {97, share, "成交明细"},  {98, share, "分价表"},          {101, share, "日线成交明细"},
      {100, share, "成交明细"}, {102, index, "大盘一分钟成交明细"}, {103, index, "大盘五分钟成交明细"},
      {97, unknown, "成交明细"},
  };
  ASSERT_NE(FindStockByCode(&share, FALSE), nullptr);
  ASSERT_NE(FindStockByCode(&index, FALSE), nullptr);
  StockItemInfo item{};
  item.category = cases[0].kind;
  item.code = cases[0].code;
  ASSERT_TRUE(bar->CreateTable(&item, CRect(0, 20, 800, 400), view, 101));
  for (const Case& c : cases) {
    item.category = c.kind;
    item.code = c.code;
    bar->SetTarget(&item, TRUE);
    EXPECT_EQ(std::string(view->GetTitleBar()->GetTitle()), named(c.code, c.report)) << c.kind;
  }
  // The same report of another stock lists that stock, not the one shown before.
  for (const CodeInfo& c : {share, SampleStockCode(0x1100, 2), share}) {
    item.category = 97;
    item.code = c;
    bar->SetTarget(&item, TRUE);
    auto* grid = dynamic_cast<CGridTrendDetail*>(bar->GetReport());
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->GetStock(), nullptr);
    EXPECT_EQ(memcmp(&grid->GetStock()->m_code, &c, sizeof c), 0) << std::string(c.szCode, 6);
  }
  bar->DestroyWindow();
  delete bar;
  view->DestroyWindow();
  parent.DestroyWindow();
  desk::Pump();
}

// What the analysis bar's boxes said; each box is answered OK as soon as it shows.
std::vector<std::string> g_boxTexts;
BOOL CALLBACK CollectText(HWND child, LPARAM text) {
  char buffer[512] = {};
  ::GetWindowText(child, buffer, sizeof buffer);
  *reinterpret_cast<std::string*>(text) += buffer;
  return TRUE;
}
BOOL CALLBACK AnswerBox(HWND window, LPARAM) {
  char caption[64] = {};
  ::GetWindowText(window, caption, sizeof caption);
  if (strcmp(caption, "提示") != 0 || !::IsWindowVisible(window)) return TRUE;
  std::string text;
  ::EnumChildWindows(window, CollectText, (LPARAM)&text);
  g_boxTexts.push_back(text);
  ::PostMessage(window, WM_COMMAND, IDOK, 0);
  return FALSE;
}

// An analysis report titles its page from its name and range, clears the dates and status the
// last report left there, and warns of the history data its results need, until the user ticks
// the warning away for that kind.
TEST_F(DetailTitleTest, AnAnalysisReportTitlesItsPageAndWarnsOfTheHistoryData) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 0, 0, 800, 400, nullptr, nullptr));
  auto* view = new CViewReportAnalysis;
  ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 400), &parent, 1, nullptr));
  CSuperTitle* title = view->GetTitleBar();
  ASSERT_NE(title, nullptr);
  auto text = [&](UINT id) {
    CString value;
    if (CWnd* item = title->GetDlgItem(id)) item->GetWindowText(value);
    return std::string(value);
  };
  const UINT_PTR answering = ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ::EnumWindows(AnswerBox, 0); });
  const std::string warning = "为保证计算结果的正确，请确保历史数据的完整。\n如无完整历史数据，则先用数据下载功能下载历史数据!";
  for (int round = 0; round < 2; ++round) {
    g_boxTexts.clear();
    title->SetItemText(IDC_TITLE_TIP2, "时间：从2024年1月1日");
    title->SetItemText(IDC_TITLE_TIP3, "指标:MACD");
    auto* bar = new CTableBaseWndReportAnalysis;
    StockItemInfo item = Item(134, 0x1101);
    ASSERT_TRUE(bar->CreateTable(&item, CRect(0, 20, 800, 400), view, 101));
    ASSERT_NE(dynamic_cast<CGridTechSortResult*>(bar->GetReport()), nullptr);
    EXPECT_EQ(text(IDC_TITLE_TIP2), "");
    EXPECT_EQ(text(IDC_TITLE_TIP3), "");
    EXPECT_EQ(text(IDC_TITLE_TIP1).rfind("股票:", 0), 0u) << text(IDC_TITLE_TIP1);
    if (round == 0) {
      ASSERT_EQ(g_boxTexts.size(), 1u);
      EXPECT_NE(g_boxTexts[0].find(warning), std::string::npos) << g_boxTexts[0];
      // The user ticks "下次不再提示!" and answers OK: remembered under the kind's name.
      const CString again = GetSpecialPath(SF_SETTING) + "again.ini";
      ::WritePrivateProfileString(HistoryWarningTopic(134), "33554432", "0", again);
      ::WritePrivateProfileString(HistoryWarningTopic(134), "33554432Answer", "1", again);
    } else {
      EXPECT_TRUE(g_boxTexts.empty());
    }
    bar->DestroyWindow();
    delete bar;
  }
  ::KillTimer(nullptr, answering);
  EXPECT_STREQ(HistoryWarningTopic(135), "强弱排序报价分析");
  EXPECT_STREQ(HistoryWarningTopic(136), "阶段排序报价分析");
  EXPECT_EQ(HistoryWarningTopic(144), nullptr);
  view->DestroyWindow();
  parent.DestroyWindow();
  desk::Pump();
}

// The detail bar shows a detail item given with its values; nothing for none.
TEST_F(DetailTabBarTest, ADetailItemShowsOnTheDetailBarOnly) {
  auto* bar = new CTableBaseWndDetail;
  StockItemInfo item = Item(97, 0x1101);
  ASSERT_TRUE(bar->CreateTable(&item, CRect(0, 0, 800, 400), &parent, 101));
  EXPECT_EQ(bar->ShowDetailItem(nullptr, 1, 2, 3, TRUE), 0);
  item.category = 98;
  EXPECT_EQ(bar->ShowDetailItem(&item, 1, 2, 3, TRUE), 1);
  EXPECT_NE(dynamic_cast<CGridSpread*>(bar->GetReport()), nullptr);
  EXPECT_EQ(bar->GetTabItemName(), CString("分价表"));
  // A kind without a grid has nothing to hand the values to.
  item.category = 104;
  EXPECT_EQ(bar->ShowDetailItem(&item, 1, 2, 3, TRUE), 0);
  bar->DestroyWindow();
  delete bar;
  CTableBaseWnd plain;
  EXPECT_EQ(static_cast<CTableBaseWnd&>(plain).ShowDetailItem(&item, 0, 0, 0, TRUE), 0);
}

}  // namespace
