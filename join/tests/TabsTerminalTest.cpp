// The report's tab bar in the running terminal: the start report shows its markets and sectors
// along the bottom, and a click on a tab switches the report to that market or to the user's
// sector.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/AppMain.h"
#include "chartbase/PublicData.h"
#include "display/Desktop.h"
#include "join/tests/TerminalSession.h"
#include "localdata/SampleData.h"
#include "market/MarketTable.h"
#include "tabs/TableBaseWnd.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"

namespace {

// 2024-12-31 15:30 in Shanghai, the sample's last trading day.
constexpr int64_t kSampleDayAfternoon = 1735630200LL * 1000000;

std::filesystem::path OutputFolder() {
  const char* given = std::getenv("QV_TEST_OUTPUT");
  std::filesystem::path folder =
      given && *given ? std::filesystem::path(given) : std::filesystem::current_path() / "terminal_tabs";
  std::filesystem::create_directories(folder);
  return folder;
}

std::string Key(const CodeInfo& code) { return std::to_string(code.wMarketType) + ":" + std::string(code.szCode, 6); }

struct TabsTerminalTest : ::testing::Test {
  platform::TempFolder folder;
  platform::ManualClock clock{kSampleDayAfternoon};
  platform::ScopedClock scopedClock{clock};
  CCorvanexApp* app = nullptr;

  void SetUp() override { ASSERT_TRUE(terminal_testing::PrepareSampleTerminal(folder, 30)); }
  void TearDown() override {
    if (app && app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd))
      EXPECT_TRUE(terminal_testing::CloseInProcess(app, [this] { Settle(); }));
    SetOwnProcessTerminator(nullptr);
  }
  void Settle() { terminal_testing::Settle(app, clock); }
  void Start() {
    app = app::StartTerminal("");
    ASSERT_NE(app, nullptr);
    if (COptionItem* ask = GetPublicData()->GetOptionItem(26211)) ask->text = "0";
    Settle();
  }
  CTableBaseWnd* ReportBar() {
    CViewCutPage* view = terminal_testing::PageView(terminal_testing::ActivePage());
    return view ? DYNAMIC_DOWNCAST(CTableBaseWnd, view->GetTableWnd()) : nullptr;
  }
  // Clicks the tab with the text, as a person would; false when no tab has it.
  bool ClickTab(CTableBaseWnd* bar, const char* text) {
    CTevCoolTab& strip = bar->GetTabStrip();
    const int index = strip.FindItemByText(text);
    if (index < 0) return false;
    strip.EnsureVisible(index);
    strip.UpdateWindow();
    const CPoint at = strip.GetItemPtr(index)->rect.CenterPoint();
    platform::desktop::ClickClient(strip.m_hWnd, at.x, at.y);
    Settle();
    return true;
  }
  std::set<std::string> Rows(CTableBaseWnd* bar) {
    std::set<std::string> rows;
    auto* grid = dynamic_cast<CQvGridTable*>(bar->GetReport());
    for (int row = 1; grid && row < grid->GetRowCount(); ++row)
      if (CStockInfo* stock = grid->GetRowStock(row)) rows.insert(Key(stock->m_code));
    return rows;
  }
  std::set<std::string> StocksOf(WORD type) {
    std::set<std::string> codes;
    CStockList* list = GetMarketList((WORD)(type & 0xFFF0));
    for (int i = 0; list && i < list->GetCount(); ++i)
      if (list->GetStock(i)->m_code.wMarketType == type) codes.insert(Key(list->GetStock(i)->m_code));
    return codes;
  }
  void Shot(const char* name) {
    EXPECT_TRUE(platform::desktop::SaveScreenPng((OutputFolder() / name).string().c_str())) << name;
  }
};

TEST_F(TabsTerminalTest, TheReportSwitchesThroughItsMarketTabsAndAUserSectorTab) {
  // The user's own sector: three stocks of both markets.
  const CodeInfo mine[] = {SampleStockCode(0x1200, 2), SampleStockCode(0x1100, 5), SampleStockCode(0x1200, 9)};
  std::string blk("\x78\x03\x00\x00", 4);
  for (const CodeInfo& c : mine) blk.append(reinterpret_cast<const char*>(&c), sizeof c);
  folder.MakeFolder("Block");
  CFile file;
  ASSERT_TRUE(file.Open(GetSpecialPath(SF_BLOCK) + "自选板块.blk", CFile::modeCreate | CFile::modeWrite));
  file.Write(blk.data(), (UINT)blk.size());
  file.Close();

  Start();
  CTableBaseWnd* bar = ReportBar();
  ASSERT_NE(bar, nullptr);
  CTevCoolTab& strip = bar->GetTabStrip();
  ASSERT_TRUE(::IsWindowVisible(strip.m_hWnd));
  EXPECT_GE(strip.FindItemByText("沪深A股"), 0);
  EXPECT_GE(strip.FindItemByText("上证A股"), 0);
  EXPECT_GT(strip.GetGroupTabCount(), 0);
  // The strip lies along the bottom of the report, under the grid.
  CRect gridRect, stripRect;
  bar->GetReport()->GetTableWnd()->GetWindowRect(&gridRect);
  strip.GetWindowRect(&stripRect);
  EXPECT_EQ(gridRect.bottom, stripRect.top);
  EXPECT_GT(stripRect.Height(), 10);
  Shot("01-start-report-tabs.png");

  ASSERT_TRUE(ClickTab(bar, "深证A股"));
  EXPECT_EQ(strip.GetCurSel(), strip.FindItemByText("深证A股"));
  EXPECT_EQ(Rows(bar), StocksOf(0x1201));
  Shot("02-shenzhen-a.png");

  ASSERT_TRUE(ClickTab(bar, "上证B股"));
  EXPECT_EQ(Rows(bar), StocksOf(0x1102));

  ASSERT_TRUE(ClickTab(bar, "自选板块"));
  std::set<std::string> sector;
  for (const CodeInfo& c : mine) sector.insert(Key(c));
  EXPECT_EQ(Rows(bar), sector);
  Shot("03-own-sector.png");

  // The page's title follows its tab.
  EXPECT_EQ(terminal_testing::PageView(terminal_testing::ActivePage())->GetItem()->GetName(), CString("自选板块"));
}

}  // namespace
