// The function-group bar's trees (menus copied as folders and commands, the user sectors of
// "UsrDefblock.def") and the screen colour picker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FunctionGroupBar.h"
#include "app/ScreenColourPicker.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"

namespace desk = platform::desktop;

namespace {

// Each item as "path=data".
void Items(CTreeCtrl& tree, HTREEITEM parent, const std::string& prefix, std::vector<std::string>& out) {
  // A null parent starts at the first top-level item. Each item is listed before its children, so
  // the result follows the tree from top to bottom.
  for (HTREEITEM c = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); c; c = tree.GetNextSiblingItem(c)) {
    const std::string path = prefix + std::string(tree.GetItemText(c));
    // The data passes through int first, so a folder's all-ones value prints as -1 however wide
    // the item data is.
    out.push_back(path + "=" + std::to_string((long long)(int)tree.GetItemData(c)));
    Items(tree, c, path + "/", out);
  }
}

struct TreeTest : ::testing::Test {
  platform::TempFolder folder;
  CWnd host;
  CTreeCtrl tree;
  void SetUp() override {
    ResetProgramDirCaches();
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr));
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &host, 32802));
  }
  void TearDown() override {
    host.DestroyWindow();
    desk::Pump();
    ResetProgramDirCaches();
  }
  std::vector<std::string> All() {
    std::vector<std::string> out;
    Items(tree, nullptr, "", out);
    return out;
  }
};

TEST_F(TreeTest, MenusBecomeFoldersAndCommandsWithoutSeparators) {
  CMenu menu, sub;
  menu.CreatePopupMenu();
  sub.CreatePopupMenu();
  sub.AppendMenu(MF_STRING, 30013, "分时走势");
  sub.AppendMenu(MF_SEPARATOR);
  sub.AppendMenu(MF_STRING, 29849, "日线图");
  // Detach hands the handle to the parent menu, which destroys its submenus with itself; without
  // it, sub's destructor would destroy the same handle too.
  menu.AppendMenu(MF_POPUP, (UINT_PTR)sub.Detach(), "分析");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, 29878, "选择股票");
  CopyMenuToTree(&menu, &tree, TVI_ROOT);
  EXPECT_EQ(All(), (std::vector<std::string>{"分析=-1", "分析/分时走势=30013", "分析/日线图=29849", "选择股票=29878"}));
}

TEST_F(TreeTest, UserSectorsSkipEmptySectionsAndNumberOnWithoutAGap) {
  folder.MakeFolder("Block");
  folder.Write("Block/UsrDefblock.def", "[行业]\r\n银行=1\r\n钢铁=1\r\n[空组]\r\n[概念]\r\n新能源=1\r\n");
  HTREEITEM group = tree.InsertItem("自定义板块", TVI_ROOT);
  // This leftover child is absent from the expected list: filling the branch first empties it.
  tree.InsertItem("旧的", group);
  CFunctionGroupBar::FillSectorBranch(&tree, 242, group);
  // The numbers run on across folders: 银行 26265 and 钢铁 26266 in the first sector, then 新能源 26267
  // in the next, since the section without keys gets neither folder nor number.
  EXPECT_EQ(All(), (std::vector<std::string>{"自定义板块=0", "自定义板块/行业=-1", "自定义板块/行业/银行=26265",
                                              "自定义板块/行业/钢铁=26266", "自定义板块/概念=-1",
                                              "自定义板块/概念/新能源=26267"}));
}

TEST(FunctionGroupStringsTest, UniqueStringsIgnoreCase) {
  CStringArray names;
  // The result tells whether the name was there already: FALSE for the first one, which is added,
  // TRUE for the second, which is not.
  EXPECT_FALSE(CFunctionGroupBar::AddUniqueString(names, "Abc"));
  EXPECT_TRUE(CFunctionGroupBar::AddUniqueString(names, "aBC"));
  EXPECT_EQ(names.GetSize(), 1);
  EXPECT_STREQ(CFunctionGroupBar::FolderTitle(3), "股票");
}

COLORREF g_picked = CLR_INVALID;
void Picked(COLORREF colour, CWnd*) { g_picked = colour; }

TEST(ScreenColourPickerTest, AClickTakesThePixelAndAKeyEndsWithoutAColour) {
  desk::SetScreenSize(400, 300);
  CWnd painted;
  ASSERT_TRUE(painted.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, nullptr, nullptr));
  {
    CClientDC dc(&painted);
    dc.FillSolidRect(0, 0, 50, 50, RGB(12, 34, 56));
  }
  BOOL picking = TRUE;
  CScreenColourPicker::s_picked = Picked;
  CScreenColourPicker::s_picking = &picking;
  CScreenColourPicker picker;
  ASSERT_TRUE(picker.Create(nullptr));
  CRect r;
  picker.GetWindowRect(r);
  EXPECT_EQ(r, CRect(0, 0, 400, 300));  // the primary screen only
  // The overlay starts at the screen's origin, so its client point (20, 20) is the same screen
  // point, inside the painted window that covers 10 to 60.
  picker.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(20, 20));
  EXPECT_EQ(g_picked, RGB(12, 34, 56));  // the overlay paints nothing over it
  // Reset to the no-colour value, so a colour reported on the key press would show.
  g_picked = CLR_INVALID;
  picker.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_FALSE(::IsWindow(picker.GetSafeHwnd()));
  EXPECT_FALSE(picking);
  EXPECT_EQ(g_picked, CLR_INVALID);
  painted.DestroyWindow();
  CScreenColourPicker::s_picked = nullptr;
  // The flag is a local of this test, so the static pointer must not outlive it.
  CScreenColourPicker::s_picking = nullptr;
  desk::Pump();
  desk::SetScreenSize(1920, 1080);
}

}  // namespace
