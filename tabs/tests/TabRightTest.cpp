// The right panel's strip: which pages a stock gets on which kind of page, the container pages,
// and the page names other strips and menus read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartbase/PublicData.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "mfc/Afx.h"
#include "pageframe/HostRoles.h"
#include "pages/ViewRight.h"
#include "tabs/TabRight.h"
#include "testing/TempFolder.h"

namespace desk = platform::desktop;

namespace {

// Records which containers the strip asked for; a container is a plain object (no window).
struct FakePanes : CRightPaneHost {
  // Page ids in the order the strip requested them, so a test can check both which pages need a
  // container and that the others asked for none.
  std::vector<int> made;
  CWnd* CreateRightPane(int page, CWnd*) override {
    made.push_back(page);
    return new CWnd;
  }
};

struct TabRightTest : ::testing::Test {
  platform::TempFolder folder;
  CWnd parent;
  CTabRight strip;
  FakePanes panes;

  void SetUp() override {
    // The folder member already exists here. Dropping the cached directories makes this test's
    // paths resolve anew, and TearDown repeats it so the next test doesn't inherit them.
    ResetProgramDirCaches();
    BindHost<CRightPaneHost>(&panes);
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(strip.CreateStrip(&parent, WS_CHILD | WS_VISIBLE, (UINT)-1));
    // A strip without an owner view keeps its tabs on a rebuild; this one has one.
    const CDWordArray none;
    // An empty list leaves the strip without tabs, whereas a null list would fill in the default
    // pages. Tests can therefore count tabs from index 0.
    strip.SetOwnerView(&parent, &none);
  }
  void TearDown() override {
    BindHost<CRightPaneHost>(nullptr);
    // The switch lives in the shared public data, not in the fixture, so it is cleared here even
    // when a test stops at a failed assertion.
    if (CPublicData* settings = GetPublicData()) settings->RemoveSwitches(0x200000, 0);
    strip.DestroyWindow();
    parent.DestroyWindow();
    desk::Pump();
    ResetProgramDirCaches();
  }
  // The tabs as "text:page" in strip order.
  std::string Tabs() {
    std::string out;
    for (int i = 0; i < strip.GetItemCount(); ++i) {
      CoolTabItem* item = strip.GetItemPtr(i);
      if (!out.empty()) out += ' ';
      out += std::string((LPCSTR)item->text) + ":" + std::to_string((int)item->data);
    }
    return out;
  }
};

TEST_F(TabRightTest, EachMarketCategoryGetsItsPagesOnChartAndOtherPages) {
  struct Case {
    int market, kind;
    const char* tabs;
    int current, result;
  };
  // Kind 1 adds 势:40003 in each category and leaves no tab current, except for 0x8101, which
  // selects tab 0 and returns 1. The low byte can matter too: 0x2103 gets 值:40023 where 0x2101
  // gets 值:40020. For 0x5101 the kind also changes the first page, 40025 on kind 15 but 40001 on
  // kind 1.
  static const Case kCases[] = {
      {0x1101, 3, "笔:40001 价:40002 指:40004 配:40032 财:40030 值:40034", 0, 0},
      {0x1101, 1, "笔:40001 价:40002 势:40003 指:40004 配:40032 财:40030 值:40034 成:40008", -1, 0},
      {0x2101, 6, "笔:40001 价:40002 买:40014 卖:40015 关:40018 值:40020", 0, 0},
      {0x2103, 1, "笔:40001 价:40002 势:40003 买:40014 卖:40015 关:40018 值:40023", -1, 0},
      {0x4101, 7, "笔:40025 价:40002", 0, 0},
      {0x4101, 1, "笔:40025 价:40002 势:40003", -1, 0},
      {0x5101, 15, "笔:40025 价:40002 值:40024", 0, 0},
      {0x5101, 1, "笔:40001 价:40002 势:40003 值:40024", -1, 0},
      {0x8101, 3, "笔:40001", 0, 1},
      {0x8101, 1, "笔:40001 势:40003", 0, 1},
      {0x3101, 3, "笔:40001 价:40002", 0, 0},
      {0x3101, 1, "笔:40001 价:40002 势:40003", -1, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.market) + " kind " + std::to_string(c.kind));
    // Each case needs its own strip: one without an owner view keeps its old tabs on a rebuild,
    // which would mix the cases.
    CTabRight fresh;
    ASSERT_TRUE(fresh.CreateStrip(&parent, WS_CHILD, (UINT)-1));
    EXPECT_EQ(fresh.SetPageContext(0, c.kind, c.market), c.result);
    std::string got;
    for (int i = 0; i < fresh.GetItemCount(); ++i)
      got += (i ? " " : "") + std::string((LPCSTR)fresh.GetItemPtr(i)->text) + ":" +
             std::to_string((int)fresh.GetItemPtr(i)->data);
    EXPECT_EQ(got, c.tabs);
    EXPECT_EQ(fresh.GetCurSel(), c.current);
    fresh.DestroyWindow();
  }
}

TEST_F(TabRightTest, ASecondContextOfTheSameKindAndCategoryRebuildsNothing) {
  strip.SetPageContext(0, 1, 0x1101);
  // Tab 2 serves as a marker. A rebuild for kind 1 resets the selection to -1, so a surviving 2
  // proves that going from 0x1101 to 0x1201 rebuilt nothing.
  strip.SetCurSel(2, TRUE);
  strip.SetPageContext(0, 1, 0x1201);
  EXPECT_EQ(strip.GetCurSel(), 2);  // untouched
  strip.SetPageContext(0, 1, 0x2101);
  EXPECT_EQ(strip.GetCurSel(), -1);
  EXPECT_EQ(Tabs(), "笔:40001 价:40002 势:40003 买:40014 卖:40015 关:40018 值:40020");
}

TEST_F(TabRightTest, IndexStocksWebOnlyAndTheCostSwitchNarrowTheStrip) {
  strip.SetPageContext(1, 3, 0x1101);
  EXPECT_EQ(Tabs(), "");
  strip.SetPageContext(1, 1, 0x1101);
  EXPECT_EQ(Tabs(), "势:40003");

  // With the switch set, the list equals the kind 1 list for 0x1101 in the table above, minus
  // 成:40008.
  GetPublicData()->AddSwitches(0x200000, 0);
  strip.SetPageContext(0, 2, 0x1101);
  EXPECT_EQ(Tabs(), "笔:40001 价:40002 势:40003 指:40004 配:40032 财:40030 值:40034");

  folder.Write("Setting/FilterMenu.cfg", "[选项]\n右边小图只显示ie页面=1\n");
  // The kind changes on every pass, so each call really rebuilds instead of keeping the previous
  // tabs.
  for (int kind : {1, 3, 9}) {
    strip.SetPageContext(0, kind, 0x2101);
    EXPECT_EQ(Tabs(), "网:40007") << kind;
  }
}

TEST_F(TabRightTest, PanelPagesAreAddedOnceAndContainerPagesGetTheirWindow) {
  EXPECT_EQ(strip.AddPanelTab("笔", 40001, -1), 0);
  EXPECT_EQ(strip.AddPanelTab("价", 40002, -1), 1);
  // The result is 1 although 笔 sits at index 0, so for a duplicate it is not the existing tab's
  // position; FindItemByWindow gives that.
  EXPECT_EQ(strip.AddPanelTab("笔", 40001, 0), 1);  // already there: nothing added
  EXPECT_EQ(strip.GetItemCount(), 2);
  EXPECT_EQ(strip.FindItemByWindow(40002), 1);
  EXPECT_EQ(strip.FindItemByWindow(40003), -1);

  EXPECT_EQ(strip.AddPanelPage(nullptr, 40030, -1), nullptr);
  EXPECT_EQ(strip.GetItemCount(), 2);

  CViewRight view;
  // Page -1 is stored as 40000. Null is returned here although a tab was added, unlike the call
  // without a view above, so null alone does not mean failure.
  EXPECT_EQ(strip.AddPanelPage(&view, -1, -1), nullptr);  // the quote page: a tab, no container
  EXPECT_EQ(Tabs(), "笔:40001 价:40002 报:40000");
  CWnd* finance = strip.AddPanelPage(&view, 40030, -1);
  ASSERT_NE(finance, nullptr);
  EXPECT_EQ(view.FindPane(40030), finance);
  EXPECT_EQ(panes.made, std::vector<int>{40030});

  // Hiding empties the strip; the view keeps its containers.
  strip.HidePanelPages();
  EXPECT_EQ(strip.GetItemCount(), 0);
  EXPECT_EQ(view.FindPane(40030), finance);
}

TEST_F(TabRightTest, AViewWithoutAListGetsTheDefaultPagesAndAListGivesOnlyItsPages) {
  CViewRight view;
  strip.SetOwnerView(&view, nullptr);
  EXPECT_EQ(Tabs(), "笔:40001 价:40002 指:40004 值:40034 配:40032 成:40008 财:40030");
  // Only three of the seven default pages request a container, and they do so in tab order.
  EXPECT_EQ(panes.made, (std::vector<int>{40034, 40032, 40030}));

  CTabRight history;
  ASSERT_TRUE(history.CreateStrip(&parent, WS_CHILD, (UINT)-1));
  CDWordArray only;
  only.Add(40000);
  history.SetOwnerView(&view, &only);
  ASSERT_EQ(history.GetItemCount(), 1);
  EXPECT_EQ(history.GetItemPtr(0)->text, "报");
  history.DestroyWindow();
}

TEST_F(TabRightTest, PageNamesComeShortOrLongAndUnnamedIdsAreEmpty) {
  struct Case {
    int page;
    const char* shortName;
    const char* longName;
  };
  // 40005 and 40035 lie between named ids, and 39999 just below the first, so gaps and outside ids
  // alike must give empty text.
  static const Case kCases[] = {
      {40000, "报", "报价"}, {40028, "多", "多空统计表"}, {40039, "ETF", "ETF"}, {40040, "标题", "标题"},
      {40005, "", ""},       {40035, "", ""},             {39999, "", ""},       {40042, "", ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(GetRightPanelPageName(c.page, TRUE), c.shortName) << c.page;
    EXPECT_EQ(GetRightPanelPageName(c.page, FALSE), c.longName) << c.page;
  }
}

}  // namespace
