// The page edit permissions on a page view's menu: the profile can forbid page editing, and only a
// split part (or a view inside a split view) gets the window operations and the contents.
#include <gtest/gtest.h>

#include "foundation/ProgramPaths.h"
#include "market/tests/MarketFixture.h"
#include "mfc/Menu.h"
#include "mfc/View.h"
#include "pageframe/PageCommands.h"
#include "pageframe/PageEditPermission.h"
#include "pageframe/ScopedHostRoles.h"
#include "win32/Dialogs.h"

namespace {

class CStyledView : public CView, public CPageCommandView {
 public:
  void OnDraw(CDC*) override {}
  DWORD GetHostStyle() override { return style; }
  DWORD style = 0;
};

// The split views' contents: a fresh popup per call, as the tabs layer hands it over.
class CContentHost : public CPageBarHost {
 public:
  HMENU BuildContentMenu() override {
    ++calls;
    HMENU popup = ::CreatePopupMenu();
    ::AppendMenu(popup, MF_STRING, 41001, "分时走势");
    return popup;
  }
  int calls = 0;
};

struct MenuItem {
  UINT state;
  CString text;
  int subItems;  // -1 for an item without a popup
};

std::vector<MenuItem> Items(CMenu& menu) {
  std::vector<MenuItem> items;
  for (int i = 0; i < (int)menu.GetMenuItemCount(); ++i) {
    CString text;
    menu.GetMenuString(i, text, MF_BYPOSITION);
    CMenu* sub = menu.GetSubMenu(i);
    items.push_back({menu.GetMenuState(i, MF_BYPOSITION), text, sub ? (int)sub->GetMenuItemCount() : -1});
  }
  return items;
}

class PageEditPermissionTest : public MarketTest {
 protected:
  void SetUp() override {
    MarketTest::SetUp();
    using namespace platform::menu_flags;
    static const platform::MenuEntry kOperations[] = {
        {P, 0, "窗口"}, {T, 40101, "拆分"}, {S, 0, nullptr}, {T, 40102, "关闭"}, {E, 0, nullptr}};
    platform::RegisterMenu(IDR_WINDOW_OPERATIONS_MENU, kOperations);
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 30009, "返回");
  }
  void TearDown() override {
    menu.DestroyMenu();
    MarketTest::TearDown();
  }
  void Forbid(const char* value) {
    GetSpecialPath(SF_SETTING);  // the settings folder, made when missing
    m_folder.Write("Setting/Merowlind.ini", std::string("[拆分许可]\r\n不许可=") + value + "\r\n");
  }
  CMenu menu;
  CContentHost host;
  ScopedHostRoles<CPageBarHost> bound{&host};
};

TEST_F(PageEditPermissionTest, ForbiddenEditingLeavesTheMenuAsItWas) {
  Forbid("1");
  EXPECT_EQ(GetPageEditPermission(&menu, nullptr, TRUE), 0);
  EXPECT_EQ(menu.GetMenuItemCount(), 1u);
  EXPECT_EQ(host.calls, 0);
}

TEST_F(PageEditPermissionTest, OnlyASplitPartOrAForcedMenuGetsTheOperations) {
  Forbid("0");
  CStyledView view;
  const struct {
    CView* view;
    DWORD style;
    BOOL force;
    bool grows;
  } cases[] = {
      {nullptr, 0, FALSE, false},           // no view: nothing to edit
      {&view, 0, FALSE, false},             // a whole page
      {&view, 2, FALSE, true},              // a part of a split page
      {&view, 2 | 0x1000000, FALSE, false},  // a split page's own host
      {&view, 0x1000000, FALSE, false},
      {nullptr, 0, TRUE, true},             // a view inside a split view
  };
  for (const auto& c : cases) {
    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, 30009, "返回");
    view.style = c.style;
    EXPECT_EQ(GetPageEditPermission(&popup, c.view, c.force), 1);
    const std::vector<MenuItem> items = Items(popup);
    if (!c.grows) {
      EXPECT_EQ(items.size(), 1u) << "style " << c.style;
    } else {
      ASSERT_EQ(items.size(), 4u) << "style " << c.style;
      EXPECT_TRUE(items[1].state & MF_SEPARATOR);
      EXPECT_EQ(items[2].text, "窗口操作");
      EXPECT_EQ(items[2].subItems, 3) << "the resource's first popup, separator included";
      EXPECT_EQ(items[3].text, "插入内容");
      EXPECT_EQ(items[3].subItems, 1);
    }
    popup.DestroyMenu();
  }
}

TEST_F(PageEditPermissionTest, AMissingKeyPermitsAndTheContentsAreTheMenusOwn) {
  CMenu dead;
  EXPECT_EQ(GetPageEditPermission(&dead, nullptr, TRUE), 0) << "a menu object without a menu";
  EXPECT_EQ(GetPageEditPermission(nullptr, nullptr, TRUE), 0);
  EXPECT_EQ(host.calls, 0);
  EXPECT_EQ(GetPageEditPermission(&menu, nullptr, TRUE), 1);
  const std::vector<MenuItem> items = Items(menu);
  ASSERT_EQ(items.size(), 4u);
  // The popup copied from the resource keeps the items' ids; destroying the menu frees both popups.
  CMenu* operations = menu.GetSubMenu(2);
  ASSERT_NE(operations, nullptr);
  EXPECT_EQ(operations->GetMenuItemID(0), 40101u);
  EXPECT_EQ(operations->GetMenuItemID(2), 40102u);
  EXPECT_EQ(GetPageEditPermission(&menu, nullptr, TRUE), 1);
  EXPECT_EQ(host.calls, 2) << "each menu gets a copy of its own";
}

}  // namespace
