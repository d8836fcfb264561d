// The intraday page's tools in the running terminal, driven from its own commands: 区间统计 over
// the day's trades of the page's stock, answered by the local store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/AppMain.h"
#include "app/DlgToolBars.h"
#include "app/MainFrm.h"
#include "chartbase/CutRMainManager.h"
#include "charts/rightpanels/CutRBottom.h"
#include "charts/trend/CutStockTrend.h"
#include "pages/ViewRight.h"
#include "chartbase/PublicData.h"
#include "display/Desktop.h"
#include "join/OpenPages.h"
#include "join/TerminalJoin.h"
#include "join/tests/TerminalSession.h"
#include "localdata/SampleData.h"
#include "market/StockFind.h"
#include "resources/Resource.h"
#include "testing/TempFolder.h"
#include "tools/AreaStatisticsDlg.h"
#include "win32/Clock.h"

namespace {

// 2024-12-31 14:00 in Shanghai: the sample's last trading day, the market open.
constexpr int64_t kSampleDayTrading = 1735624800LL * 1000000;

std::filesystem::path ShotFolder() {
  const char* given = std::getenv("QV_TEST_OUTPUT");
  std::filesystem::path folder = given && *given ? given : "terminal_road";
  std::filesystem::create_directories(folder);
  return folder;
}

// What the interval statistics dialog showed while its modal loop waited: the value fields once
// the trades had come, then it is closed with its own button.
struct SeenDialog {
  std::string caption;
  std::string values[kAreaTickValueCount];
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
    ::GetDlgItemText(modal, IDC_AREA_FIRST_VALUE + 13, text, sizeof text);
    // The trades come from the store through the message loop; a few idle turns are enough.
    if ((text[0] || ++g_seen.waits > 200) && !g_seen.shot) {
      for (int i = 0; i < kAreaTickValueCount; ++i) {
        ::GetDlgItemText(modal, IDC_AREA_FIRST_VALUE + i, text, sizeof text);
        g_seen.values[i] = text;
      }
      ::RedrawWindow(modal, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      platform::desktop::SaveScreenPng((ShotFolder() / "trend-interval-statistics.png").string().c_str());
      g_seen.shot = true;
      ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)::GetDlgItem(modal, IDCANCEL));
    }
  }
  return ::CallNextHookEx(g_hook, code, wParam, lParam);
}

class TrendTerminalTest : public ::testing::Test {
 protected:
  platform::TempFolder folder;
  platform::ManualClock clock{kSampleDayTrading};
  platform::ScopedClock scopedClock{clock};
  CCorvanexApp* app = nullptr;

  void SetUp() override { ASSERT_TRUE(terminal_testing::PrepareSampleTerminal(folder, 40)); }
  void TearDown() override {
    if (g_hook) ::UnhookWindowsHookEx(g_hook), g_hook = nullptr;
    if (app && app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd))
      EXPECT_TRUE(terminal_testing::CloseInProcess(app, [this] { Settle(); }));
    SetOwnProcessTerminator(nullptr);
  }
  void Settle() { terminal_testing::Settle(app, clock); }
  bool Start() {
    app = app::StartTerminal("");
    if (!app) return false;
    if (COptionItem* ask = GetPublicData()->GetOptionItem(26211)) ask->text = "0";
    Settle();
    return true;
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
  } const cases[] = {{PANEL_TREND, "trend-panel-small-trend.png"}, {PANEL_INDEX, "trend-panel-index-trend.png"}};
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
    platform::desktop::SaveScreenPng((ShotFolder() / c.shot).string().c_str());
  }
  EXPECT_TRUE(IsSameCode(&bottom()->GetCommodityTrend()->GetStock()->m_code, &code));
}

TEST_F(TrendTerminalTest, IntervalStatisticsOfTheIntradayPageSumTheDaysTradesOfItsStock) {
  CStockInfo* stock = StartOnStock(1, false);
  ASSERT_NE(stock, nullptr);
  CTerminalPageFrame* page = terminal_testing::ActivePage();
  ASSERT_NE(page, nullptr);
  // The entry is offered, and runs the dialog for the page's stock.
  EXPECT_TRUE(page->IsCommandOffered(ID_INTERVAL_STATISTICS));
  g_seen = SeenDialog{};
  g_hook = ::SetWindowsHookEx(WH_CALLWNDPROC, ReadDialogWhenIdle, nullptr, ::GetCurrentThreadId());
  page->SendMessage(WM_COMMAND, ID_INTERVAL_STATISTICS, 0);
  ::UnhookWindowsHookEx(g_hook);
  g_hook = nullptr;
  ASSERT_TRUE(g_seen.shot) << "the dialog never waited for input";
  EXPECT_EQ(g_seen.caption, std::string(GetStockNameText(stock)) + " 区间统计");
  // The whole day: 241 minutes, trades counted, prices and the large orders shown.
  EXPECT_EQ(g_seen.values[2], "241个");
  EXPECT_GT(atoi(g_seen.values[13].c_str()), 0) << "no trades from the store";
  for (int i : {3, 4, 5, 6, 7, 9, 10, 14, 15}) EXPECT_FALSE(g_seen.values[i].empty()) << "field " << i;
  EXPECT_GE(atof(g_seen.values[4].c_str()), atof(g_seen.values[5].c_str()));  // high over low
}

}  // namespace
