// The 资讯 menu's window entries: 资讯树 shows the information-tree bar and hides it again, 实时解盘
// shows the kept live commentary in the information browser, or says there is none.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/DlgToolBarBase.h"
#include "app/DlgToolBars.h"
#include "app/MainFrm.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "localdata/LiveCommentary.h"
#include "resources/Resource.h"

namespace {

struct InfoMenuTerminalTest : terminal_testing::TerminalTest {
  InfoMenuTerminalTest() : TerminalTest(10, terminal_testing::kSampleDayAfternoon) {}

  void Command(UINT id) {
    terminal_testing::ActivePage()->SendMessage(WM_COMMAND, id, 0);
    Settle();
  }
  CWnd* InfoTreeBar() { return LookupWordMapPtr(&GetMainFrame()->GetBarTable(), BAR_ID_INFO_TREE); }
};

TEST_F(InfoMenuTerminalTest, TheInformationTreeEntryShowsTheBarAndHidesItAgain) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Offered(ID_SHOW_INFO_TREE));
  Command(ID_SHOW_INFO_TREE);
  CWnd* bar = InfoTreeBar();
  ASSERT_NE(bar, nullptr) << "no information-tree bar";
  EXPECT_TRUE(bar->IsWindowVisible());
  // Beside the pages it runs their whole height: no strip of the window below it is left to
  // nothing (where the screen kept what was there before, such as a bar that moved away).
  {
    CRect tree, pages;
    bar->GetWindowRect(&tree);
    ::GetWindowRect(GetMainFrame()->m_hWndMDIClient, &pages);
    EXPECT_LE(tree.right, pages.left + 1);
    EXPECT_LE(tree.top, pages.top);
    EXPECT_GE(tree.bottom, pages.bottom);
    // Hiding the status strip gives both the room it leaves.
    GetMainFrame()->SendMessage(WM_COMMAND, ID_VIEW_STATUS, 0);
    Settle();
    bar->GetWindowRect(&tree);
    ::GetWindowRect(GetMainFrame()->m_hWndMDIClient, &pages);
    EXPECT_GE(tree.bottom, pages.bottom) << "the bar stops short of the pages after the status strip went";
    GetMainFrame()->SendMessage(WM_COMMAND, ID_VIEW_STATUS, 0);
    Settle();
  }
  Shot("info-tree-shown");
  Command(ID_SHOW_INFO_TREE);
  EXPECT_FALSE(bar->IsWindowVisible());
  Command(ID_SHOW_INFO_TREE);
  EXPECT_EQ(InfoTreeBar(), bar) << "the bar is made once";
  EXPECT_TRUE(bar->IsWindowVisible());
}

// Without kept commentary the entry says so; with a list named in the server settings and an item
// stored in it, the browser opens on the item.
TEST_F(InfoMenuTerminalTest, TheLiveCommentaryEntryShowsTheKeptItemsOrSaysThereAreNone) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Offered(ID_LIVE_COMMENTARY));
  {
    platform::ModalWatch box{platform::ModalWatch::Ending::Cancel};
    Command(ID_LIVE_COMMENTARY);
    ASSERT_EQ(box.met.size(), 1u);
    EXPECT_EQ(box.met[0].caption, "提示");
  }
  EXPECT_EQ(::FindWindow(nullptr, "实时解盘"), nullptr) << "a browser without items";

  WritePrivateProfileString("实时解盘-258", "1", "早盘解盘;1", GetSpecialPath(4) + "serversetting.ini");
  const char text[] = "大盘早盘震荡走高";
  std::vector<BYTE> item(sizeof(LiveCommentaryItem) + sizeof text);
  auto* head = reinterpret_cast<LiveCommentaryItem*>(item.data());
  head->nGroupId = 7;
  head->nItemId = 1;
  std::strcpy(head->szTitle, "早盘点评");
  head->nItemKind = 0;
  head->wTextLength = sizeof text;
  std::memcpy(item.data() + sizeof(LiveCommentaryItem), text, sizeof text);
  StoreLiveCommentaryItem(head, "早盘解盘", 258);

  Command(ID_LIVE_COMMENTARY);
  HWND browser = ::FindWindow(nullptr, "实时解盘");
  ASSERT_NE(browser, nullptr) << "no browser titled 实时解盘";
  EXPECT_TRUE(::IsWindowVisible(browser));
  Shot("live-commentary");
  ::SendMessage(browser, WM_CLOSE, 0, 0);
  Settle();
}

}  // namespace
