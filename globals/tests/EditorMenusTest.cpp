/*
 * Checks the toolbar menu tables by building real Windows popup menus and reading them back. Read
 * turns a menu into one line of text, which the tests compare with the expected rows. This covers
 * order, ids and separators together, while another test looks at the table rows directly.
 */
#include "globals/EditorMenus.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The menu as a user reads it: "-" for a separator, "text=id" for an entry.
std::string Read(HMENU menu) {
  std::string out;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    if (i) out += "|";
    // Separators are recognised by their state, since they have no text or id worth printing.
    if (::GetMenuState(menu, (UINT)i, MF_BYPOSITION) & MF_SEPARATOR) {
      out += "-";
      continue;
    }
    char text[128] = {};
    ::GetMenuString(menu, (UINT)i, text, sizeof text, MF_BYPOSITION);
    out += std::string(text) + "=" + std::to_string(::GetMenuItemID(menu, i));
  }
  return out;
}

struct MenuCase {
  const MenuTextItem* rows;
  int count;
  const char* expected;
};

}  // namespace

TEST(EditorMenus, EachTableBuildsItsMenuInOrder) {
  const MenuCase cases[] = {
      {g_TableMenuItems, 15,
       "插入表格\tCtrl + T=4098|表格属性=4099|-|向上添加行=4100|向下添加行=4101|向左添加列=4102|向右添加列=4103|-|"
       "删除当前行=4104|删除当前列=4105|-|拆分单元格=4106|合并单元格=4107|-|表格背景色=4108"},
      {g_HorzLineMenuItems, 2, "插入分割线=4096|分割线属性=4097"},
      {g_FileEditMenuItems, 13,
       "打开=32|加载=4110|保存=33|清空=4109|-|剪切=34|复制=35|粘贴=36|-|恢复=31|撤销=30|-|颜色设置=4111"},
      {g_BrowseMenuItems, 2, "向后=4113|向前=4114"},
      {g_ParagraphMenuItems, 1, "段落=4115"},
  };
  for (const MenuCase& c : cases) {
    HMENU menu = ::CreatePopupMenu();
    EXPECT_EQ(c.count, InsertMenuTextItems(menu, c.rows, c.count));
    // Expected is compared with a std::string, so the contents count and not the pointers.
    EXPECT_EQ(c.expected, Read(menu));
    ::DestroyMenu(menu);
  }
}

TEST(EditorMenus, SeparatorsCarryNoTextOrIdAndTextRowsInsertByPosition) {
  int separators = 0;
  for (const MenuTextItem& row : g_TableMenuItems) {
    if (row.flags == MF_SEPARATOR) {
      ++separators;
      EXPECT_TRUE(row.text.IsEmpty());
      EXPECT_EQ(0, row.id);
    } else {
      EXPECT_EQ(MF_BYPOSITION, row.flags) << (LPCSTR)row.text;
      EXPECT_FALSE(row.text.IsEmpty());
    }
  }
  // The 15 rows of the table menu are 11 entries and 4 separators.
  EXPECT_EQ(4, separators);
}

TEST(EditorMenus, RowsAreAppendedAfterWhatTheMenuAlreadyHolds) {
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenu(menu, MF_STRING, 7, "先有");
  // The result counts the rows inserted, 2, although the menu now holds 3 items.
  EXPECT_EQ(2, InsertMenuTextItems(menu, g_BrowseMenuItems, 2));
  EXPECT_EQ("先有=7|向后=4113|向前=4114", Read(menu));
  // A null menu takes no rows, so the count is 0.
  EXPECT_EQ(0, InsertMenuTextItems(nullptr, g_BrowseMenuItems, 2));
  ::DestroyMenu(menu);
}
