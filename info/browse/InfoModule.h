#pragma once
// Shared names of the advanced information module: its pane keys, page ids, commands and the record
// that "Info Module Operate Message" carries, and the module-wide last financial formula.
#include "info/browse/DlgInfoSearch.h"
#include "mfc/Afx.h"

// Panes of the module: left top, left bottom, right top, right bottom.
enum : int { MODULE_PANE_LEFT_TOP = 1, MODULE_PANE_LEFT_BOTTOM = 2, MODULE_PANE_RIGHT_TOP = 4, MODULE_PANE_RIGHT_BOTTOM = 8 };

// The module's pages (each pane owns a block of ten ids) and its other commands.
enum : int {
  PAGE_SECRET_TREE = 30756,   // 秘笈
  PAGE_INFO_TREE = 30757,     // 资讯
  PAGE_STOCK_TREE = 30758,    // 个股
  PAGE_FORMULA_TREE = 30759,  // 财务
  PAGE_EXPERT = 30766,        // 专家
  PAGE_LITTLE_TREND = 30767,  // 走势
  PAGE_SH_INDEX = 30768,      // 沪指
  PAGE_SZ_INDEX = 30769,      // 深指
  PAGE_INFO_INDEX = 30776,    // 资讯索引
  PAGE_GRAPH_ANALYSE = 30777, // 图形分析
  PAGE_QUOTE_ANALYSE = 30778, // 行情分析
  PAGE_INFO_BROWSE = 30786,   // 资讯浏览
  PAGE_FINANCE_ANALYSE = 30787,  // 图表分析
  PAGE_SAME_INDUSTRY = 30788,    // 同业对比
  PAGE_SECTOR_COMPARE = 30789,   // 板块对比
  ID_MODULE_ADD_FAVOURITE = 30796,
  ID_MODULE_DELETE_SELECTED = 30797,
  ID_MODULE_SELECT_ALL = 30798,
  ID_MODULE_TOGGLE_LEFT = 30799,
  ID_MODULE_FIRST = 30756,
  ID_MODULE_LAST = 30956,
};

// The page id of the module's page template and menu.
constexpr int kInfoModulePageId = 26046;
// The module's page name (its tab and caption): the text of the 资讯 menu entry that opens it.
constexpr char kInfoModulePageName[] = "高级资讯";

// What the index and browser panes say while they have nothing to show.
constexpr char kNoIndexItemsText[] = "没有资讯条目：在左边的资讯树中选择一个栏目。";
constexpr char kBrowseHintText[] = "在资讯索引中双击一条资讯，这里显示它的内容。";
constexpr char kItemNotSentText[] = "没有连接资讯服务器，取不到这条资讯的内容。";

// "Compile Drag Data" wParam of a financial formula (lParam the formula) for the module's pages.
constexpr WPARAM kApplyFinFormula = 4098;

// Operations of "Info Module Operate Message" (wParam).
enum : int {
  MODULE_OP_FIND = 0,
  MODULE_OP_ADD_FAVOURITE = 1,
  MODULE_OP_TREE_ENTRY = 2,
  MODULE_OP_CHANGE_STOCK = 4,
  MODULE_OP_TOGGLE_PANE = 5,
  MODULE_OP_CLEAR = 6,
};

// Flags of a find: do not create, do not forward to a hidden page, make it the active tab.
enum : int { MODULE_NO_CREATE = 1, MODULE_SKIP_HIDDEN = 2, MODULE_ACTIVATE = 4 };

// What "Info Module Operate Message" carries in lParam.
struct InfoModuleOperation {
  HWND sender = nullptr;
  int pane = 0;  // 0: the pane of the page id
  int pageId = 0;
  int flags = 0;
  UINT message = 0;  // 0: only find the page
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// InfoTreeEntry (the information trees' entry; value2 is its remove flag) is the search's.

// The pane of a page id, 0 for ids outside the four blocks.
int PaneOfPage(int pageId);

// The module-wide financial formula: read from "UserData"/"LastFinFormula" while it is empty.
CString GetLastFinFormula();
void SetLastFinFormula(LPCSTR name);
// A non-empty formula is written back to the profile and the name emptied.
void SaveLastFinFormula();
