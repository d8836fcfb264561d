// The frames' docked bars: the factory, open and closed sizes, zoom marks, edge drags and the
// right bar's sizes per page kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BarServices.h"
#include "app/DlgToolBars.h"
#include "app/QvStatusWnd.h"
#include "chartbase/PublicData.h"
#include "display/Desktop.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"

namespace desk = platform::desktop;

namespace {

// Drives the docked bars of a plain frame through the factory, their menu commands and edge drags,
// and checks the resulting sizes. The fixture supplies what the bars ask of the program: a map
// from bar id to bar, and services that name this frame as the active one and return its map. The
// services are process-wide, so they are saved before each test and put back after it. Settings go
// to a temporary folder, which lets a test remove a bar and see what a new one reads back.
struct BarsTest : ::testing::Test {
  platform::TempFolder folder;
  CFrameWnd* frame = nullptr;
  // Belongs to the test, but the bars in it are destroyed through DestroyAllToolBars; 10 is only
  // the map's allocation block size.
  CMapWordToPtr map{10};
  BarServices saved;

  void SetUp() override {
    ResetProgramDirCaches();
    saved = GetBarServices();
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600)));
    // The service lambdas capture nothing and reach the test through these statics, which every
    // SetUp points at the new fixture's map and frame.
    static CMapWordToPtr* current = nullptr;
    static CFrameWnd* currentFrame = nullptr;
    current = &map;
    currentFrame = frame;
    GetBarServices().barMapOf = [](CWnd* w) -> CMapWordToPtr* { return w == currentFrame ? current : nullptr; };
    GetBarServices().activeChildFrame = []() -> CWnd* { return currentFrame; };
  }
  void TearDown() override {
    // The bars go first, while their parent frame and the replaced services still exist.
    DestroyAllToolBars(&map, TRUE);
    frame->DestroyWindow();
    desk::Pump();
    GetBarServices() = saved;
    ResetProgramDirCaches();
  }
  int ClientWidth() {
    CRect r;
    frame->GetClientRect(r);
    return r.Width();
  }
};

TEST_F(BarsTest, FactoryKeepsOneBarPerIdAndReplacesADestroyedOne) {
  CDlgToolBarBase* first = GetOrCreateToolBar(&map, frame, nullptr, BAR_ID_STATUS);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetOrCreateToolBar(&map, frame, nullptr, BAR_ID_STATUS), first);
  EXPECT_EQ(frame->m_listControlBars.Find(first), nullptr);  // placed by the frame's table, not MFC's list
  // Destroys the window but leaves the map entry, so the factory has to notice the dead window and
  // not hand out the stored bar.
  first->DestroyWindow();
  CDlgToolBarBase* second = GetOrCreateToolBar(&map, frame, nullptr, BAR_ID_STATUS);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(::IsWindow(AfxHwndOf(second)));
  EXPECT_EQ(GetOrCreateToolBar(&map, frame, nullptr, 4200), nullptr);
  EXPECT_EQ(GetOrCreateToolBar(&map, frame, nullptr, BAR_ID_INFO_TREE), nullptr);
}

TEST_F(BarsTest, StatusBarIsTwentyHighWithoutTheHypertextOption) {
  auto* bar = (CDlgToolBarStatus*)GetOrCreateToolBar(&map, frame, nullptr, BAR_ID_STATUS);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetDockedSize(), 20);
  EXPECT_TRUE(bar->GetDockFlags() & BAR_DOCK_BOTTOM);
  EXPECT_NE(bar->CreateStatusWindow(nullptr), nullptr);
  EXPECT_EQ(bar->GetInfoView(), nullptr);
  // With the option the bar is taller by its value.
  ::WritePrivateProfileString("选项", "是否使用超文本状态条_资讯浏览", "40", GetSpecialPath(SF_SETTING) + "FilterMenu.cfg");
  // The height is the plain 20 plus the option's 40.
  EXPECT_EQ(StatusToolBarHeight(), 60);
}

TEST_F(BarsTest, ClosingLeavesOnePixelAndOpeningRestoresTheOpenSize) {
  CDlgToolBarBase* bar = GetOrCreateToolBar(&map, frame, nullptr, BAR_ID_RIGHT);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsOpen());
  bar->ExecuteBarCommand(BAR_CMD_CLOSE);
  EXPECT_EQ(bar->GetDockedSize(), 1);
  EXPECT_FALSE(bar->IsOpen());
  // Zooming a closed bar opens it again, at half the frame's client width.
  bar->ExecuteBarCommand(BAR_CMD_ZOOM50);
  EXPECT_EQ(bar->GetDockedSize(), ClientWidth() / 2);
  EXPECT_EQ(bar->GetMenuItemState(BAR_CMD_ZOOM50), (UINT)MF_CHECKED);
  EXPECT_EQ(bar->GetMenuItemState(BAR_CMD_ZOOM30), 0u);
  bar->SetOpen(0);
  // Any nonzero value is meant to open, here 5, and the bar returns to its open width of 226, not
  // to the zoomed width it had before closing.
  bar->SetOpen(5);
  EXPECT_EQ(bar->GetDockedSize(), 226);
  // A fixed-size bar closes to nothing.
  CDlgToolBarBase* main = GetOrCreateToolBar(&map, frame, nullptr, BAR_ID_MAIN);
  main->ExecuteBarCommand(BAR_CMD_CLOSE);
  EXPECT_EQ(main->GetDockedSize(), 0);
}

TEST_F(BarsTest, TheStatusBarMenuOffersNoSideDocking) {
  auto texts = [](CDlgToolBarBase* bar) {
    CMenu menu;
    menu.CreatePopupMenu();
    bar->BuildBarMenu(menu);
    std::vector<std::string> out;
    for (int i = 0; i < (int)menu.GetMenuItemCount(); ++i) {
      CString text;
      menu.GetMenuString(i, text, MF_BYPOSITION);
      // Separators have no text and are left out; a star marks a checked entry.
      if (!text.IsEmpty()) out.push_back(std::string(text) + ((menu.GetMenuState(i, MF_BYPOSITION) & MF_CHECKED) ? "*" : ""));
    }
    return out;
  };
  EXPECT_EQ(texts(GetOrCreateToolBar(&map, frame, nullptr, BAR_ID_STATUS)),
            (std::vector<std::string>{"关闭", "位于上部", "位于下部*"}));
  CDlgToolBarBase* right = GetOrCreateToolBar(&map, frame, nullptr, BAR_ID_RIGHT);
  // Sets the zoom mark first, so the list shows two checked entries: the zoom and the dock side.
  right->ExecuteBarCommand(BAR_CMD_ZOOM50);
  EXPECT_EQ(texts(right), (std::vector<std::string>{"关闭", "放大到30%", "放大到50%*", "放大到75%", "放大到100%", "位于上部",
                                                    "位于下部", "位于左边", "位于右边*"}));
}

TEST_F(BarsTest, EdgeDragsFollowTheDockSideAndNeverGoBelowOnePixel) {
  CDlgToolBarBase* right = GetOrCreateToolBar(&map, frame, nullptr, BAR_ID_RIGHT);
  // Moving the left edge 30 to the left widens the bar: 226 + 30 = 256.
  right->ApplyEdgeDrag(-30, 0);  // the inner edge of a right bar is its left edge
  EXPECT_EQ(right->GetDockedSize(), 256);
  EXPECT_EQ(right->GetSavedSize().cx, 256);
  // 256 - 400 would be negative, so the size stops at 1.
  right->ApplyEdgeDrag(400, 0);
  EXPECT_EQ(right->GetDockedSize(), 1);
  right->ExecuteBarCommand(BAR_CMD_DOCK_BOTTOM);
  EXPECT_TRUE(right->GetDockFlags() & BAR_DOCK_BOTTOM);
  EXPECT_EQ(right->GetMenuItemState(BAR_CMD_DOCK_BOTTOM), (UINT)MF_CHECKED);
  EXPECT_EQ(right->GetDockedSize(), 200);  // the open height
  // Docked at the bottom, the inner edge is the top one, so moving up by 50 adds to the height:
  // 200 + 50 = 250.
  right->ApplyEdgeDrag(0, -50);
  EXPECT_EQ(right->GetDockedSize(), 250);
}

TEST_F(BarsTest, RightBarRemembersItsSizePerPageKindAcrossARestart) {
  auto* bar = (CDlgToolBarRight*)GetOrCreateToolBar(&map, frame, nullptr, BAR_ID_RIGHT);
  bar->OnPageChanged(0x1000, nullptr);
  bar->ApplyEdgeDrag(-74, 0);  // 300 wide on pages of kind 0x1000
  // Each drag is followed by a layout before the page changes, so the new size is in place for the
  // kind being left.
  bar->LayoutChild();
  bar->OnPageChanged(0x2000, nullptr);
  EXPECT_EQ(bar->GetDockedSize(), 300);  // a new kind starts from the current size
  // 300 - 100 = 200, for kind 0x2000 only; going back to 0x1000 below must still give 300.
  bar->ApplyEdgeDrag(100, 0);
  bar->LayoutChild();
  EXPECT_EQ(bar->GetDockedSize(), 200);
  bar->OnPageChanged(0x1000, nullptr);
  EXPECT_EQ(bar->GetDockedSize(), 300);
  RemoveToolBarFromMap(&map, BAR_ID_RIGHT, TRUE);  // saves the sizes

  // A new bar object, so both sizes can only come from what the removed bar saved.
  auto* again = (CDlgToolBarRight*)GetOrCreateToolBar(&map, frame, nullptr, BAR_ID_RIGHT);
  EXPECT_EQ(again->GetSizeForPageKind(0x2000).cx, 200);
  EXPECT_EQ(again->GetSizeForPageKind(0x1000).cx, 300);
}

}  // namespace
