// The main window's page-tab bar in the running terminal: a workspace opened from the bar's menu
// shows its pages as tabs, a click on a tab brings its page to the front, a page saved under a new
// name joins the workspace, and after a restart the workspace and its tabs are there again.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/PageFrameLink.h"
#include "app/Workspaces.h"
#include "display/Desktop.h"
#include "foundation/IniAccess.h"
#include "join/TerminalPageFrame.h"
#include "join/tests/TerminalTest.h"
#include "market/PageFrameState.h"
#include "pageframe/FrameCaptionBar.h"
#include "join/tests/TrackedMenuReader.h"
#include "pages/PageSettings.h"
#include "resources/Resource.h"
#include "settings/TevDlgNewPage.h"
#include "tabs/CoolTab.h"
#include "tabs/TabManagerWnd.h"
#include "testing/ModalWatch.h"

namespace {

using terminal_testing::ActivePage;

class PageTabsTerminalTest : public terminal_testing::TerminalTest {
 protected:
  PageTabsTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayAfternoon) {}

  static CTevCoolTab* Strip() {
    CTabManagerWnd* manager = CTabManagerWnd::Get();
    return manager ? manager->GetTabStrip() : nullptr;
  }
  static std::vector<std::string> TabTexts() {
    std::vector<std::string> texts;
    if (CTevCoolTab* strip = Strip())
      for (int i = 0; i < strip->GetItemCount(); ++i)
        if (CoolTabItem* item = strip->GetItemPtr(i)) texts.push_back((LPCSTR)item->text);
    return texts;
  }
  static int TabOf(const char* page) {
    CTevCoolTab* strip = Strip();
    return strip ? strip->FindItemByText(page) : -1;
  }
  static std::string ActiveName() {
    CTerminalPageFrame* page = ActivePage();
    return page ? std::string((LPCSTR)page->GetPageSetting()->m_strName) : std::string();
  }
  // A click on the tab, as a user clicks it (button: left or right).
  void ClickTab(int index, platform::desktop::Button button = platform::desktop::Button::Left) {
    CTevCoolTab* strip = Strip();
    ASSERT_NE(strip, nullptr);
    strip->UpdateWindow();  // the items know their rectangles once drawn
    CoolTabItem* item = strip->GetItemPtr(index);
    ASSERT_NE(item, nullptr);
    ASSERT_FALSE(item->rect.IsRectEmpty()) << "tab " << index << " is not drawn";
    platform::desktop::ClickClient(strip->m_hWnd, item->rect.CenterPoint().x, item->rect.CenterPoint().y, button);
    Settle();
  }
  // The entries of the next framework menu, and the entry chosen in it (none: it is closed).
  std::vector<std::string> ChooseInNextMenu(const std::string& entry, const std::function<void()>& open) {
    std::vector<std::string> seen;
    terminal_testing::TrackedMenuReader* self = nullptr;
    terminal_testing::TrackedMenuReader reader([&](CUiPopupMenuWnd* menu) {
      PopupMenuItem* chosen = nullptr;
      for (int i = 0; i < menu->GetItemCount(); ++i) {
        PopupMenuItem& item = menu->GetItem(i);
        if (item.IsSeparator()) continue;
        seen.push_back((LPCSTR)menu->GetItemText(i));
        if (seen.back() == entry && !chosen) chosen = &item;
      }
      if (chosen) menu->EndTracking(chosen->m_nCmdID, chosen->m_hTarget, nullptr);
      self->chosen = chosen != nullptr;
    });
    self = &reader;
    open();
    EXPECT_TRUE(reader.read) << "no menu for " << entry;
    return seen;
  }
  // A right click on the strip where no tab is: the workspace menu.
  void RightClickBesideTabs() {
    CTevCoolTab* strip = Strip();
    ASSERT_NE(strip, nullptr);
    strip->UpdateWindow();
    CRect client;
    strip->GetClientRect(&client);
    int x = 0;
    for (int i = 0; i < strip->GetItemCount(); ++i) x = std::max(x, (int)strip->GetItemPtr(i)->rect.right);
    x += 20;
    int index = -1;
    ASSERT_LT(x, client.Width() / 2) << "no room beside the tabs";
    ASSERT_EQ(strip->HitTest(CPoint(x, client.Height() / 2), &index), -1);
    platform::desktop::ClickClient(strip->m_hWnd, x, client.Height() / 2, platform::desktop::Button::Right);
    Settle();
  }
};

TEST_F(PageTabsTerminalTest, WorkspaceTabsSwitchPagesAndSurviveARestartWithASavedPage) {
  folder.Write("Setting/WindowTab.ini", "[盘面]\r\n盘面=盘面\r\n动态显示牌=动态显示牌\r\n技术分析=技术分析\r\n");
  ASSERT_TRUE(Start());
  CTevCoolTab* strip = Strip();
  ASSERT_NE(strip, nullptr) << "the main window has no page-tab bar";
  ASSERT_TRUE(strip->IsWindowVisible());
  EXPECT_GE(strip->GetItemCount(), 1) << "the start page has no tab";
  Shot("start");

  platform::ModalWatch modals{platform::ModalWatch::Ending::Cancel};
  EXPECT_EQ(ChooseInNextMenu("1、盘面", [this] { RightClickBesideTabs(); }),
            (std::vector<std::string>{"1、盘面", "管理工作区..."}));
  EXPECT_EQ(std::string((LPCSTR)ReadCurrentWorkspace()), "盘面");
  EXPECT_EQ(TabTexts(), (std::vector<std::string>{"动态显示牌", "技术分析"}));
  Shot("workspace");

  // The bar switches between the workspace's pages.
  const int board = TabOf("动态显示牌"), chart = TabOf("技术分析");
  ASSERT_GE(board, 0);
  ASSERT_GE(chart, 0);
  ClickTab(chart);
  EXPECT_EQ(ActiveName(), "技术分析");
  EXPECT_EQ(Strip()->GetCurSel(), chart);
  ClickTab(board);
  EXPECT_EQ(ActiveName(), "动态显示牌");
  EXPECT_EQ(Strip()->GetCurSel(), board);
  ClickTab(chart);
  ASSERT_EQ(ActiveName(), "技术分析");

  // 页面另存为... on the chart's tab: the page under its new name joins the workspace.
  modals.step = [](HWND modal, const std::string& caption, int visit) {
    if (caption != "页面另保存为..." || visit != 0) return false;
    ::SetDlgItemText(modal, IDC_NEW_PAGE_NAME, "我的分析");
    ::SetDlgItemText(modal, IDC_NEW_PAGE_HOTKEY, "WDFX");
    ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(modal, IDOK));
    return true;
  };
  EXPECT_EQ(ChooseInNextMenu("页面另存为...", [this] { ClickTab(TabOf("技术分析"), platform::desktop::Button::Right); }),
            (std::vector<std::string>{"从当前工作区中删除", "页面另存为...", "页面设置..."}));
  EXPECT_EQ(modals.Captions(), std::vector<std::string>{"页面另保存为..."});
  EXPECT_EQ(ActiveName(), "我的分析");
  EXPECT_TRUE(WorkspaceHasPage("盘面", "我的分析"));
  EXPECT_GE(TabOf("我的分析"), 0);
  Shot("saved");

  // A restart finds the workspace and its tabs, the saved page among them.
  ASSERT_TRUE(terminal_testing::CloseInProcess(app, [this] { Settle(); }));
  EXPECT_EQ(CTabManagerWnd::Get(), nullptr);
  ASSERT_TRUE(Start());
  ASSERT_NE(Strip(), nullptr);
  EXPECT_EQ(std::string((LPCSTR)ReadCurrentWorkspace()), "盘面");
  const std::vector<std::string> tabs = TabTexts();
  for (const char* page : {"动态显示牌", "技术分析", "我的分析"})
    EXPECT_EQ(std::count(tabs.begin(), tabs.end(), page), 1) << page << " is not one tab";
  ClickTab(TabOf("我的分析"));
  EXPECT_EQ(ActiveName(), "我的分析");
  Shot("restarted");
}

// A page style switched from the page menu closes the pages and opens the new style's default
// page: the page-tab bar it took away while the pages closed is there again with that page's tab.
TEST_F(PageTabsTerminalTest, ThePageTabBarStaysAcrossAPageStyleSwitch) {
  folder.Write("Setting/windowstyle.ini",
               "[页面风格]\r\n当前风格=经典\r\n[经典]\r\n风格ID=1\r\n默认页面=动态显示牌\r\n"
               "[看盘]\r\n风格ID=2\r\n默认页面=技术分析\r\n");
  ASSERT_TRUE(Start());
  ASSERT_NE(Strip(), nullptr);
  CTerminalPageFrame* page = ActivePage();
  ASSERT_NE(page, nullptr);
  page->SendMessage(WM_COMMAND, 40613 + 1);  // 2.看盘
  Settle();
  CTevCoolTab* strip = Strip();
  ASSERT_NE(strip, nullptr) << "the style switch left the main window without its page-tab bar";
  EXPECT_TRUE(strip->IsWindowVisible());
  EXPECT_EQ(ActiveName(), "技术分析");
  EXPECT_EQ(TabTexts(), std::vector<std::string>{"技术分析"});
  Shot("style-switched");
}

// The page-tab bar carries the 页面 button at its right end beside the tab list and notice buttons; a click opens the
// active page's page commands (新建, 保存, 另存为, 打开/删除) for the page to run.
TEST_F(PageTabsTerminalTest, ThePageTabBarsPageButtonOffersThePagesCommands) {
  ASSERT_TRUE(Start());
  CTevCoolTab* strip = Strip();
  ASSERT_NE(strip, nullptr);
  CWnd* pages = strip->GetDlgItem(ID_COOLTAB_PAGES);
  ASSERT_NE(pages, nullptr);
  EXPECT_TRUE(pages->IsWindowVisible());
  CWnd* list = strip->GetDlgItem(ID_COOLTAB_LIST);
  ASSERT_NE(list, nullptr);
  CRect pagesRect, listRect, noticeRect;
  pages->GetWindowRect(&pagesRect);
  list->GetWindowRect(&listRect);
  ASSERT_NE(strip->GetDlgItem(ID_COOLTAB_NOTIFY), nullptr);
  strip->GetDlgItem(ID_COOLTAB_NOTIFY)->GetWindowRect(&noticeRect);
  // From the right: the tab list, the notice button, 页面.
  EXPECT_EQ(noticeRect.right, listRect.left);
  EXPECT_EQ(pagesRect.right, noticeRect.left);
  std::vector<std::string> texts;
  terminal_testing::TrackedMenuReader reader([&](CUiPopupMenuWnd* menu) {
    for (int i = 0; i < menu->GetItemCount(); ++i) texts.push_back((LPCSTR)menu->GetItemText(i));
    Shot("page-button-menu");
  });
  CRect client;
  pages->GetClientRect(&client);
  platform::desktop::ClickClient(pages->m_hWnd, client.Width() / 3, client.Height() / 2);
  terminal_testing::PumpAsProgram(app);
  ASSERT_TRUE(reader.read);
  for (const char* entry : {"新建(&N)", "保存(&S)", "另存为(&A)...", "打开/删除(&O)..."})
    EXPECT_NE(std::find(texts.begin(), texts.end(), entry), texts.end()) << entry;
  Settle();
}

// The page-tab bar's notice button closes the current tab's page (saved and closed) and the next page
// comes to the front; the last page stays.
TEST_F(PageTabsTerminalTest, ThePageTabBarsNoticeButtonClosesTheCurrentPageButNotTheLast) {
  ASSERT_TRUE(Start());
  CTevCoolTab* strip = Strip();
  ASSERT_NE(strip, nullptr);
  CWnd* notice = strip->GetDlgItem(ID_COOLTAB_NOTIFY);
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->IsWindowVisible());
  CRect noticeRect, pagesRect;
  notice->GetWindowRect(&noticeRect);
  strip->GetDlgItem(ID_COOLTAB_PAGES)->GetWindowRect(&pagesRect);
  EXPECT_EQ(pagesRect.right, noticeRect.left);  // laid out from the right: tab list, notice, 页面
  auto press = [&] {
    CRect client;
    notice->GetClientRect(&client);
    platform::desktop::ClickClient(notice->m_hWnd, client.Width() / 2, client.Height() / 2);
    Settle();
  };
  CTerminalPageFrame* first = ActivePage();
  ASSERT_NE(first, nullptr);
  // Only one page: the button leaves it.
  press();
  EXPECT_EQ(ActivePage(), first);
  EXPECT_TRUE(first->IsWindowVisible());
  app->m_pMainWnd->SendMessage(WM_COMMAND, ID_OPEN_SPLIT_PAGE, 0);
  Settle();
  CTerminalPageFrame* second = ActivePage();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  Shot("notice-button-two-pages");
  const HWND secondWindow = second->m_hWnd;
  press();
  // Saved, then closed once no longer modified (or at least hidden).
  EXPECT_FALSE(::IsWindow(secondWindow) && ::IsWindowVisible(secondWindow));
  EXPECT_EQ(ActivePage(), first);
}

// Pages with a caption strip of their own, as the user's profile asks: the start page carries it
// along its top.
TEST_F(PageTabsTerminalTest, PagesCarryTheirCaptionStripWhenTheProfileAsksForIt) {
  ASSERT_TRUE(WriteProfileStringValue("窗口", "页面标题栏", "1", GetAppProfilePath()));
  ASSERT_TRUE(Start());
  CTerminalPageFrame* page = ActivePage();
  ASSERT_NE(page, nullptr);
  CFrameCaptionBar* bar = page->GetCaptionBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsWindowVisible());
  CRect strip, client;
  bar->GetWindowRect(&strip);
  page->ScreenToClient(&strip);
  page->GetClientRect(&client);
  EXPECT_EQ(strip.top, client.top);
  EXPECT_GT(strip.Height(), 0);
  Shot("page-caption-strip");
}

// The workspace menu tracked in place takes the user's click on an entry and the keys that walk
// to one, as any menu does.
TEST_F(PageTabsTerminalTest, TheWorkspaceMenuTakesAClickAndTheKeys) {
  folder.Write("Setting/WindowTab.ini", "[盘面]\r\n盘面=盘面\r\n技术分析=技术分析\r\n[看盘]\r\n看盘=看盘\r\n动态显示牌=动态显示牌\r\n");
  ASSERT_TRUE(Start());
  ASSERT_NE(Strip(), nullptr);
  const struct {
    bool keys;
    const char* workspace;
  } cases[] = {{false, "盘面"}, {true, "看盘"}};
  for (const auto& c : cases) {
    terminal_testing::TrackedMenuReader* self = nullptr;
    terminal_testing::TrackedMenuReader reader([&](CUiPopupMenuWnd* menu) {
      self->chosen = true;  // the menu stays for the user's input
      // The menu takes input once it has faded in, a step a timer tick; a user's keys and
      // buttons come some time apart.
      auto later = [&] {
        for (int tick = 0; tick < 8; ++tick) {
          clock.Advance(40);
          platform::desktop::Pump();
        }
      };
      later();
      if (c.keys) {
        for (UINT key : {VK_DOWN, VK_DOWN, VK_RETURN}) {
          platform::desktop::PressKey(key);
          later();
        }
        return;
      }
      CRect item = menu->GetItemRect(0);
      menu->ClientToScreen(&item);
      platform::desktop::MouseMove(item.CenterPoint().x, item.CenterPoint().y);
      later();
      platform::desktop::MouseDown(platform::desktop::Button::Left);
      later();
      platform::desktop::MouseUp(platform::desktop::Button::Left);
    });
    self = &reader;
    RightClickBesideTabs();
    EXPECT_TRUE(reader.read);
    EXPECT_EQ(CUiPopupMenuWnd::GetTrackedMenu(), nullptr) << c.workspace << ": the menu is still open";
    EXPECT_EQ(std::string((LPCSTR)ReadCurrentWorkspace()), c.workspace);
  }
}

// 新建页面 names and opens a page with its tab; 页面设置... on that tab renames the page, and its
// definition and tab follow.
TEST_F(PageTabsTerminalTest, ANewPageIsNamedAndItsPropertiesRenameItWithItsTab) {
  ASSERT_TRUE(Start());
  ASSERT_NE(Strip(), nullptr);
  platform::ModalWatch modals{platform::ModalWatch::Ending::Cancel};
  modals.step = [](HWND modal, const std::string& caption, int visit) {
    if (visit != 0) return false;
    if (caption == "新建页面") {
      ::SetDlgItemText(modal, IDC_NEW_PAGE_NAME, "我的分析");
      ::SetDlgItemText(modal, IDC_NEW_PAGE_HOTKEY, "WDFX");
    } else if (caption == "页面属性") {
      ::SetDlgItemText(modal, IDC_NEW_PAGE_NAME, "我的趋势");
      ::SetDlgItemText(modal, IDC_NEW_PAGE_HOTKEY, "wdqs");
      ::SetDlgItemText(modal, IDC_NEW_PAGE_DESCRIPTION, "改名后的页面");
    } else {
      return false;
    }
    ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(modal, IDOK));
    return true;
  };
  ASSERT_TRUE(Offered(ID_PAGE_NEW));
  ActivePage()->SendMessage(WM_COMMAND, ID_PAGE_NEW, 0);
  Settle();
  ASSERT_EQ(ActiveName(), "我的分析");
  ASSERT_GE(TabOf("我的分析"), 0);
  ChooseInNextMenu("页面设置...", [this] { ClickTab(TabOf("我的分析"), platform::desktop::Button::Right); });
  EXPECT_EQ(modals.Captions(), (std::vector<std::string>{"新建页面", "页面属性"}));
  EXPECT_TRUE(modals.Unexpected().empty());
  EXPECT_EQ(ActiveName(), "我的趋势");
  EXPECT_GE(TabOf("我的趋势"), 0);
  EXPECT_LT(TabOf("我的分析"), 0);
  // The page shows the edited definition (a page never saved to a file has no registry entry
  // that outlives it).
  const PageSetting* shown = ActivePage()->GetPageSetting();
  EXPECT_EQ(std::string((LPCSTR)shown->m_strHotKey), "WDQS");
  EXPECT_EQ(std::string((LPCSTR)shown->m_strDescription), "改名后的页面");
  Shot("renamed");
}

}  // namespace
