#pragma once
// The right-button menus of page views: the menu resources they load, the flat item record of a
// chart menu, and the lookup of a menu item by its text.
#include "mfc/Afx.h"

#pragma pack(push, 1)
// One item of a chart menu's flat list.
struct ContextMenuItem {
  char text[64] = {};  // zero-terminated, "-" for a separator
  int command = -1;    // -1 for an item that opens a popup
  SHORT parent = 0;    // 0 top menu, popup position + 1 inside a popup, -1 the popup item itself
  int state = 0;       // the item's menu flags
};
#pragma pack(pop)
static_assert(sizeof(ContextMenuItem) == 74);

// Menu resources of the page views.
enum : UINT {
  IDR_TABLE_MENU = 24600,  // + the market-class variant (24601 ... 24605)
  IDR_TREND_MENU = 24300,  // the intraday page's, + the market-class variant
  IDR_KLINE_MENU = 24400,  // the K-line page's, + the market-class variant
  IDR_INDEX_TABLE_MENU = 26030,
  IDR_RIGHT_PANEL_MENU = 26007,
  IDR_INDEX_MENU = 26036,
  IDR_BACK_MENU = 31906,
  IDR_BACK_ESC_MENU = 31911,
  IDR_TREND_TAB_MENU = 31907,  // the bottom tabs of an intraday page
  IDR_STOCK_TAB_MENU = 31912,  // the bottom tabs of a stock's information pages
  IDR_TREND_FIGURE_MENU = 26070,
  IDR_KLINE_FIGURE_MENU = 26071,
  IDR_INDEX_FIGURE_MENU = 26072,
  IDR_PLAIN_FIGURE_MENU = 26073,
  // The K-line page's own menus.
  IDR_KLINE_HOSTED_MENU = 24410,   // a figure of a linked-chart host of kind 1, + the market-class variant
  IDR_KLINE_TABLE_MENU = 31900,    // a figure of a host of kind 1
  IDR_KLINE_SERIES_MENU = 26034,   // a page showing a series (host mode 1)
  IDR_KLINE_PERIOD_MENU = 26033,   // the periods, on the time axis
  IDR_KLINE_RANGE_MENU = 26005,    // a range of bars selected with the right button
  IDR_KLINE_INDICATOR_MENU = 26006,
  IDR_KLINE_MAIN_MENU = 26009,     // the main chart's line types
  IDR_KLINE_OVERLAY_MENU = 26080,  // a stock drawn over the main chart
  IDR_KLINE_AXIS_MENU = 26010,     // the value axis: its kinds, 反汇率 and the flip
};

// The flat list of a menu in item order: a popup's own record (command -1, parent -1) is followed
// by the records of its items (parent: the popup's position + 1). Popups nest at most 8 deep.
void CollectMenuItems(CMenu* menu, CArray<ContextMenuItem, const ContextMenuItem&>& out);

// Registers the menu resources above once.
void RegisterPageMenus();
// The market-class variant of a menu id: +1 domestic, +2 Hong Kong, +3 futures, +5 foreign exchange.
UINT MenuIdForMarket(UINT baseId, WORD marketType);
// Drops popup items whose popups hold no entries (at any depth); the number of entries left
// that are not separators.
int DropEmptyPopups(CMenu* menu);
// Shows a popup at the cursor for the owner; a popup without entries is not shown (FALSE).
BOOL TrackMenuAtCursor(CMenu* popup, CWnd* owner);
// Position of the first item whose trimmed text equals (exact) or contains the text; -1 when none.
// Searching popups returns a position inside the popup where it matched.
int FindMenuItemByText(CMenu* menu, LPCSTR text, BOOL exact, BOOL searchPopups);
CMenu* FindSubMenuByText(CMenu* menu, LPCSTR text);

// The user's indicator combinations: the keys of the profile section "我的收藏夹", in file order.
int ReadIndicatorGroupNames(CStringArray& names);
// Appends a separator and the common indicators ("name description", ids from 28827), a new
// column every 15 entries.
void BuildIndicatorMenu(CMenu* menu);
// Appends a separator and the indicator combinations (ids from 28858), a new column every 15; a
// missing "缺省" combination is written as "VOL;MACD" first.
void BuildIndicatorComboMenu(CMenu* menu);
// Replaces the placeholder with the moving-average groups "均线组", "均线组1" ... (ids from 29233)
// whose formulas exist, or "无均线" (29244).
// The group `checked` (0-9) is radio-checked.
void BuildMaGroupMenu(CMenu* menu, int checked = -1);
