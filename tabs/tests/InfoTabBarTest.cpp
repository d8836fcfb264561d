// The information tab bar of a page: its information pages and the profile's web tabs, the tab
// list and operation items of its strip, and the stock its pages are handed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/DlgToolBars.h"
#include "chartbase/SettingsFiles.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "market/Records.h"
#include "mfc/Afx.h"
#include "pages/ViewInfo.h"
#include "tabs/CoolTab.h"
#include "tabs/DialogBarBaseEx.h"
#include "tabs/TevSplitViewInfo.h"
#include "tabs/tests/TabsSampleTree.h"

namespace desk = platform::desktop;

// A page of the bar that remembers the stocks it was handed.
class CHandedStockPage : public CViewCutPage {
  DECLARE_DYNCREATE(CHandedStockPage)
 public:
  std::vector<std::pair<const void*, DWORD>> handed;
  int SetTargetStock(const void* entry, DWORD flags, INT_PTR, CPtrArray*) override {
    handed.emplace_back(entry, flags);
    return 1;
  }
};
IMPLEMENT_DYNCREATE(CHandedStockPage, CViewCutPage)

namespace {

struct InfoTabBarTest : ::testing::Test {
  static inline platform::TempFolder* tree = nullptr;
  static void SetUpTestSuite() { tree = tabs_testing::MakeSampleTree(6); }
  static void TearDownTestSuite() { tabs_testing::DropSampleTree(tree); }

  CFrameWnd* frame = nullptr;
  CDialogBarBaseEx* bar = nullptr;

  void SetUp() override {
    ASSERT_NE(tree, nullptr);
    RegisterTabViews();
    ::WritePrivateProfileString("InfoTabPage", nullptr, nullptr, GetProfileIniPath());
  }
  void TearDown() override {
    if (frame) frame->DestroyWindow();  // the frame and its bar delete themselves
    desk::Pump();
    ::WritePrivateProfileString("InfoTabPage", nullptr, nullptr, GetProfileIniPath());
  }
  void MakeBar() {
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "页", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600)));
    bar = new CDialogBarBaseEx;
    ASSERT_TRUE(CreateTableBar(bar, frame, 0x8208, BAR_ID_INFO_TAB));
  }
  CTevSplitViewInfo* View() { return bar->GetContentView(); }
  std::string Tabs() {
    std::string out;
    CTevCoolTab* strip = View()->GetTabStrip();
    for (int i = 0; strip && i < strip->GetItemCount(); ++i) out += (i ? " " : "") + std::string(strip->GetItemPtr(i)->text);
    return out;
  }
  CHandedStockPage* AddPage(LPCSTR caption) {
    auto* page = static_cast<CHandedStockPage*>(View()->CreatePageWithTab(RUNTIME_CLASS(CHandedStockPage), caption, 0, -1));
    StockItemInfo target;
    target.code = SampleStockCode(0x1100, 2);
    page->SetItem(&target);
    return page;
  }
  LRESULT Notify(UINT message, WPARAM wParam, int code) {
    CoolTabNotify notice{code, View()->GetTabStrip()};
    return View()->SendMessage(message, wParam, (LPARAM)&notice);
  }
};

TEST_F(InfoTabBarTest, TheBarShowsTheInformationPagesAndTheProfilesWebTabs) {
  const CString profile = GetProfileIniPath();
  struct Entry {
    const char* key;
    const char* value;
  };
  // Only "caption;3[;address]" makes a tab; an address is optional.
  const Entry entries[] = {{"1", "新闻;3;about:blank"}, {"2", "公告;3"}, {"3", "行情;2;about:blank"},
                           {"4", "只有名字"},           {"5", ";;"},     {"6", "研究;3;"}};
  for (const Entry& e : entries) ::WritePrivateProfileString("InfoTabPage", e.key, e.value, profile);
  MakeBar();
  ASSERT_NE(View(), nullptr);
  EXPECT_EQ(Tabs(), "信息地雷 分类资料 新闻 公告 研究");
  struct Page {
    int index;
    DWORD id;
  };
  for (const Page& p : {Page{0, 101}, Page{1, 96}, Page{2, 28490}, Page{3, 28490}}) {
    auto* page = DYNAMIC_DOWNCAST(CViewInfo, View()->GetPageAt(p.index));
    ASSERT_NE(page, nullptr) << p.index;
    EXPECT_EQ(page->GetItem()->category, 80) << p.index;
    EXPECT_EQ(page->GetItem()->flags, p.id) << p.index;
  }
  // 信息地雷 is the page shown; the strip carries the tab list and the bar's operation item.
  EXPECT_EQ(View()->GetActiveIndex(), 0);
  CTevCoolTab* strip = View()->GetTabStrip();
  ASSERT_EQ(strip->GetGroupTabCount(), 1);
  EXPECT_EQ(strip->GetGroupTab(0)->text, CString("^"));
  EXPECT_EQ(strip->GetRightItemCount(), 1);
  // The content fills the bar but its one-pixel inner edge.
  frame->RecalcLayout();
  CRect client, content;
  bar->GetClientRect(&client);
  View()->GetWindowRect(&content);
  bar->ScreenToClient(&content);
  EXPECT_EQ(content.top, client.top + 1);
  EXPECT_EQ(content.bottom, client.bottom);
}

TEST_F(InfoTabBarTest, AChosenTabShowsItsPageWithItsStockAndADoubleClickOnlyHandsTheStock) {
  MakeBar();
  CHandedStockPage* first = AddPage("一");
  CHandedStockPage* second = AddPage("二");
  const int firstTab = View()->GetTabStrip()->FindItemByData((LPARAM)first);
  const int secondTab = View()->GetTabStrip()->FindItemByData((LPARAM)second);
  ASSERT_GE(firstTab, 0);

  EXPECT_EQ(Notify(g_nMsgChangeActiveTab, (WPARAM)secondTab, COOLTAB_CHOSEN), 1);
  EXPECT_EQ(View()->GetActivePage(), second);
  ASSERT_EQ(second->handed.size(), 1u);
  EXPECT_EQ(second->handed[0].first, second->GetStock());
  EXPECT_EQ(second->handed[0].second, 0x10001u);

  EXPECT_EQ(Notify(g_nMsgChangeActiveTab, (WPARAM)firstTab, COOLTAB_DBLCLK), 1);
  EXPECT_EQ(View()->GetActivePage(), second);
  EXPECT_EQ(second->handed.size(), 2u);
  EXPECT_TRUE(first->handed.empty());

  // A right click on a tab selects it (the strip tells the tab before), and opens no menu.
  EXPECT_EQ(Notify(g_nMsgRButtonUpActiveTab, (WPARAM)firstTab, secondTab), 0);
  EXPECT_EQ(View()->GetActivePage(), first);
  EXPECT_EQ(Notify(g_nMsgChangeActiveTab, (WPARAM)-1, COOLTAB_CHOSEN), 0);
  // Unit commands and the unit menu are not the bar's.
  const int pages = View()->GetPageCount();
  View()->OnSplitCommand(40533, 0, 0);
  EXPECT_EQ(View()->GetPageCount(), pages);
}

TEST_F(InfoTabBarTest, TheBarHandsAQuoteViewsStockToItsPagesAndItsAnswersToItsView) {
  MakeBar();
  CHandedStockPage* shown = AddPage("一");
  CHandedStockPage* hidden = AddPage("二");
  View()->ActivatePage(shown);
  const CodeInfo code = SampleStockCode(0x1100, 3);
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  ASSERT_NE(stock, nullptr);
  bar->FollowStock(stock);
  ASSERT_EQ(shown->handed.size(), 1u);
  EXPECT_EQ(shown->handed[0].first, stock);
  ASSERT_EQ(hidden->handed.size(), 1u);
  EXPECT_EQ(hidden->handed[0].second & 0x10000u, 0x10000u);  // a page in the background
  bar->FollowStock(nullptr);
  EXPECT_EQ(shown->handed.size(), 1u);
  // Without a content view the bar answers nothing and does not fail.
  bar->DestroyChild();
  EXPECT_EQ(bar->GetContentView(), nullptr);
  EXPECT_EQ(bar->SendMessage(g_nMsgTevCommData, (WPARAM)bar, 0), 0);
  bar->FollowStock(stock);
}

}  // namespace
