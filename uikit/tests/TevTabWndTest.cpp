// The sheet tab window: pages shown and hidden with their tabs, what the parent hears, keyboard
// switching, tabs sharing a narrow strip, and the shared scroll bar's width.
#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "uikit/TevTabWnd.h"
#include "win32/RecordingDC.h"

namespace desk = platform::desktop;

namespace {

// Runs the sheet tab window inside a parent that records the active-tab and right-button messages
// it is sent. The fixture makes pages as children of the tab window, so a test must create that
// window before it adds tabs. Clicks are sent as messages and keys are passed to
// PreTranslateMessage, after which the tests compare the active index, page visibility and
// recorded messages. Label shortening and the shared scroll bar's width are measured separately.
struct TabParent : CWnd {
  std::vector<std::pair<WPARAM, LPARAM>> changes, rightUps;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == CTevTabWnd::ChangeActiveMessage()) changes.push_back({wParam, lParam});
    if (msg == CTevTabWnd::RightButtonUpMessage()) rightUps.push_back({wParam, lParam});
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

// A page that goes with its window, as the program's views do.
struct SelfDeletingPage : CWnd {
  // PostNcDestroy is the last call a window gets, so a page must come from new, and a pointer a
  // test still holds is dead once the page's window is destroyed.
  void PostNcDestroy() override { delete this; }
};

struct TevTabWndTest : ::testing::Test {
  TabParent parent;
  CTevTabWnd tabs;
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                                nullptr));
  }
  // Destroying the parent destroys the tab window and the pages below it, which is how the pages
  // get freed.
  void TearDown() override {
    parent.DestroyWindow();
    desk::Pump();
  }
  CWnd* Page() {
    CWnd* page = new SelfDeletingPage;
    page->CreateEx(0, AfxRegisterWndClass(0), "page", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, tabs.GetSafeHwnd(), nullptr);
    return page;
  }
  // On an empty strip the returned pages stand in tab order, so pages[i] belongs to tab i.
  std::vector<CWnd*> AddTabs(int n, const char* label = "标签") {
    std::vector<CWnd*> pages;
    for (int i = 0; i < n; ++i) {
      pages.push_back(Page());
      tabs.AddTab(pages.back(), label);
    }
    return pages;
  }
};

TEST_F(TevTabWndTest, TheFirstTabActivatesAndLaterPagesHide) {
  ASSERT_TRUE(tabs.Create(CTevTabWnd::kStyleFlat, CRect(0, 0, 600, 400), &parent, 1));
  EXPECT_EQ(tabs.GetActiveTab(), -1);
  EXPECT_EQ(tabs.GetActiveWnd(), nullptr);
  auto pages = AddTabs(3);
  EXPECT_EQ(tabs.GetActiveTab(), 0);
  EXPECT_TRUE(pages[0]->IsWindowVisible());
  EXPECT_FALSE(pages[1]->IsWindowVisible());
  EXPECT_FALSE(pages[2]->IsWindowVisible());
  CRect page;
  pages[0]->GetWindowRect(&page);
  tabs.ScreenToClient(&page);
  // The page's rectangle was turned into the tab window's client coordinates, the ones GetPageRect
  // uses.
  EXPECT_EQ(page.bottom, tabs.GetPageRect().bottom);
  EXPECT_EQ(tabs.GetPageRect().bottom, tabs.GetTabsRect().top);  // flat: the tabs at the bottom
  // An index past the end is answered with nullptr or -1. With three tabs the valid ones are 0 to
  // 2, so activating 3 fails as well.
  EXPECT_EQ(tabs.GetTabWnd(7), nullptr);
  EXPECT_EQ(tabs.GetTabIcon(7), -1);
  tabs.SetTabTag(2, 99);
  EXPECT_EQ(tabs.FindTabByTag(99), 2);
  EXPECT_EQ(tabs.FindTabByTag(98), -1);
  EXPECT_FALSE(tabs.SetActiveTab(3));
}

TEST_F(TevTabWndTest, ClicksKeysAndRemovalsTellTheParent) {
  ASSERT_TRUE(tabs.Create(CTevTabWnd::kStyleFlat, CRect(0, 0, 600, 400), &parent, 1));
  auto pages = AddTabs(5);
  CRect r;
  // A click on the active tab sends nothing; on another one the tab record goes with it.
  tabs.GetTabRect(0, r);
  tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y));
  EXPECT_TRUE(parent.changes.empty());
  tabs.GetTabRect(2, r);
  tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y));
  ASSERT_EQ(parent.changes.size(), 1u);
  EXPECT_EQ(parent.changes[0].first, 2u);
  // A click passes a value other than zero here, while the key switches and removals below pass 0.
  EXPECT_NE(parent.changes[0].second, 0);
  EXPECT_TRUE(pages[2]->IsWindowVisible());
  EXPECT_FALSE(pages[0]->IsWindowVisible());
  // The right button over a tab.
  tabs.GetTabRect(4, r);
  tabs.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y));
  ASSERT_EQ(parent.rightUps.size(), 1u);
  EXPECT_EQ(parent.rightUps[0].first, 4u);

  // Ctrl+Left on the first tab wraps to the last, Ctrl+Right on the last to the first.
  parent.changes.clear();
  // A switch made by the program is not reported. The active tab goes from 2 to 0 here, then to 4
  // and back to 0 by key, and only the two key switches are counted.
  tabs.SetActiveTab(0);
  // The key stays down on the shared desktop until KeyUp, which must follow or later input would
  // still count as Ctrl held.
  desk::KeyDown(VK_CONTROL);
  desk::Pump();
  MSG left{tabs.GetSafeHwnd(), WM_KEYDOWN, VK_LEFT, 0, 0, {0, 0}};
  tabs.PreTranslateMessage(&left);
  EXPECT_EQ(tabs.GetActiveTab(), 4);
  MSG right{tabs.GetSafeHwnd(), WM_KEYDOWN, VK_RIGHT, 0, 0, {0, 0}};
  tabs.PreTranslateMessage(&right);
  EXPECT_EQ(tabs.GetActiveTab(), 0);
  desk::KeyUp(VK_CONTROL);
  ASSERT_EQ(parent.changes.size(), 2u);
  EXPECT_EQ(parent.changes[1], std::make_pair((WPARAM)0, (LPARAM)0));

  // Removing the active tab 3 of 5 activates tab 2; removing tab 4 while 1 is active keeps 1.
  parent.changes.clear();
  tabs.SetActiveTab(3);
  EXPECT_TRUE(tabs.RemoveTab(3));
  EXPECT_EQ(tabs.GetActiveTab(), 2);
  tabs.SetActiveTab(1);
  // Four tabs are left, so index 3 is the tab that was number 4 at the start. The active index
  // stays 1, yet the parent is told again, with 1.
  EXPECT_TRUE(tabs.RemoveTab(3));
  EXPECT_EQ(tabs.GetActiveTab(), 1);
  ASSERT_EQ(parent.changes.size(), 2u);
  EXPECT_EQ(parent.changes[0], std::make_pair((WPARAM)2, (LPARAM)0));
  EXPECT_EQ(parent.changes[1], std::make_pair((WPARAM)1, (LPARAM)0));
  EXPECT_FALSE(tabs.RemoveTab(9));
  tabs.RemoveAllTabs();
  EXPECT_EQ(tabs.GetActiveTab(), -1);
  EXPECT_EQ(tabs.GetTabCount(), 0);
}

TEST_F(TevTabWndTest, ThreeDTabsShareANarrowStripWithShortenedLabels) {
  ASSERT_TRUE(tabs.Create(CTevTabWnd::kStyle3D, CRect(0, 0, 300, 200), &parent, 1, TRUE));
  auto pages = AddTabs(6, "沪深A股行情报价表");  // each label far wider than 50 pixels
  EXPECT_LT(tabs.GetTabsRect().bottom, 60);      // on top
  for (int i = 0; i < 6; ++i) {
    CRect r;
    tabs.GetTabRect(i, r);
    // Six tabs in 300 pixels leave at most 50 for each.
    EXPECT_LE(r.Width(), 50) << i;
    CString label;
    tabs.GetTabLabel(i, label);
    // GetTabLabel gives the shortened text, not the one passed to AddTab.
    EXPECT_LT(label.GetLength(), (int)strlen("沪深A股行情报价表"));
    ASSERT_GE(label.GetLength(), 3);
    EXPECT_EQ(label.Right(3), CString("..."));
  }
  // Shortening keeps characters whole.
  platform::RecordingDC dc(10, 10);
  // The width limit and the cut must be measured in the same font, so it is selected first and the
  // old one put back at the end.
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  CDC* cdc = CDC::FromHandle(dc.Handle());
  // The limit is exactly the width of the expected result, so a text that just fits is kept.
  CString cut = CTevTabWnd::TruncateText(cdc, "行情报价", cdc->GetTextExtent("行情...").cx);
  EXPECT_STREQ(cut, "行情...");
  // One pixel has no room even for the dots, so nothing is left.
  EXPECT_STREQ(CTevTabWnd::TruncateText(cdc, "行情", 1), "");
  EXPECT_STREQ(CTevTabWnd::TruncateText(cdc, "", 1), "");
  SelectObject(dc, old);
}

TEST_F(TevTabWndTest, TheSharedScrollBarTakesAFifthOfTheWidth) {
  ASSERT_TRUE(tabs.Create(CTevTabWnd::kStyleFlatSharedScroll, CRect(0, 0, 500, 300), &parent, 1));
  AddTabs(2);
  // Four scroll bar widths come off before the division, which rounds down: with a metric of 17,
  // 500 - 68 = 432 and a fifth is 86.
  int w = 500 - 4 * GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_EQ(tabs.GetSheetScrollWidth(), w / 5);
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "o", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr));
  CSheetScrollBar* bar = tabs.GetSharedScrollBar(&owner);
  ASSERT_NE(bar, nullptr);
  CRect r;
  bar->GetWindowRect(&r);
  EXPECT_EQ(r.Width(), w / 5);
  owner.DestroyWindow();
}

}  // namespace
