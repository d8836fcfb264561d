#pragma once
// The popup menus of the HTML editor's formatting toolbar: each row's text, the editor's action
// code it returns and the flags it is inserted with. Built once at start-up, only read afterwards.
#include "mfc/String.h"
#include "win32/Windows.h"

struct MenuTextItem {
  MenuTextItem(CString text, int id, int flags) : text(text), id(id), flags(flags) {}
  CString text;  // empty for a separator
  int id;        // 0 for a separator
  int flags;     // MF_BYPOSITION for a text row, MF_SEPARATOR for a separator
};

extern const MenuTextItem g_TableMenuItems[15];
extern const MenuTextItem g_HorzLineMenuItems[2];
extern const MenuTextItem g_FileEditMenuItems[13];
extern const MenuTextItem g_BrowseMenuItems[2];
extern const MenuTextItem g_ParagraphMenuItems[1];

// Inserts the rows into the menu in table order, each at the position of the menu's current
// item count; the number of rows inserted.
int InsertMenuTextItems(HMENU menu, const MenuTextItem* rows, int count);
