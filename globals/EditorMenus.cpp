/*
 * Holds the fixed rows of the editor's menus, each with a text, a command id and menu flags, and
 * puts such rows into a menu the caller owns. The tables carry no end mark, so a caller passes the
 * row count along with the table.
 */
#include "globals/EditorMenus.h"

namespace {
// MF_STRING is zero, so this flag alone makes a text item and has InsertMenu read its position
// argument as an index.
constexpr int kText = MF_BYPOSITION;
constexpr int kSeparator = MF_SEPARATOR;
}  // namespace

const MenuTextItem g_TableMenuItems[15] = {
    {"插入表格\tCtrl + T", 0x1002, kText},
    {"表格属性", 0x1003, kText},
    {"", 0, kSeparator},
    {"向上添加行", 0x1004, kText},
    {"向下添加行", 0x1005, kText},
    {"向左添加列", 0x1006, kText},
    {"向右添加列", 0x1007, kText},
    {"", 0, kSeparator},
    {"删除当前行", 0x1008, kText},
    {"删除当前列", 0x1009, kText},
    {"", 0, kSeparator},
    {"拆分单元格", 0x100A, kText},
    {"合并单元格", 0x100B, kText},
    {"", 0, kSeparator},
    {"表格背景色", 0x100C, kText},
};

const MenuTextItem g_HorzLineMenuItems[2] = {
    {"插入分割线", 0x1000, kText},
    {"分割线属性", 0x1001, kText},
};

const MenuTextItem g_FileEditMenuItems[13] = {
    {"打开", 0x20, kText},
    {"加载", 0x100E, kText},
    {"保存", 0x21, kText},
    {"清空", 0x100D, kText},
    {"", 0, kSeparator},
    {"剪切", 0x22, kText},
    {"复制", 0x23, kText},
    {"粘贴", 0x24, kText},
    {"", 0, kSeparator},
    {"恢复", 0x1F, kText},
    {"撤销", 0x1E, kText},
    {"", 0, kSeparator},
    {"颜色设置", 0x100F, kText},
};

const MenuTextItem g_BrowseMenuItems[2] = {
    {"向后", 0x1011, kText},
    {"向前", 0x1012, kText},
};

const MenuTextItem g_ParagraphMenuItems[1] = {
    {"段落", 0x1013, kText},
};

// Returns how many rows went in, which is 0 for a null menu or table. The count must not exceed
// the table's length.
int InsertMenuTextItems(HMENU menu, const MenuTextItem* rows, int count) {
  if (menu == nullptr || rows == nullptr) return 0;
  int inserted = 0;
  for (int i = 0; i < count; ++i) {
    const MenuTextItem& row = rows[i];
    // Read again for each row, as the menu grows: in a menu of two items a text row gets index 2,
    // the end.
    const UINT position = (UINT)::GetMenuItemCount(menu);
    const BOOL ok = (row.flags & MF_SEPARATOR)
                        ? ::InsertMenu(menu, position, (UINT)row.flags, 0, nullptr)
                        : ::InsertMenu(menu, position, (UINT)row.flags, (UINT_PTR)row.id, row.text);
    // A row that fails is left out of the count and the loop goes on.
    if (ok) ++inserted;
  }
  return inserted;
}
