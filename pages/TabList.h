#pragma once
// A tab strip of a page view with what each tab stands for: an indicator to put on the chart, a
// command for the page frame, or a heading that does nothing. The view fills it from a list of
// names, a menu resource or the common indicators, and acts on the tab chosen.
#include <vector>

#include "mfc/Afx.h"

class CTitleStrip;

// Kinds of a tab list's items.
enum : int {
  TABITEM_HEADING = 4096,     // the first name of a list: a title, no action
  TABITEM_COMMAND = -2,       // WM_COMMAND id to the active page frame
  TABITEM_INDICATOR = -3,     // the indicator of the item's name goes onto the page's chart
  TABITEM_GROUP = -4,         // a formula group (with the item flag)
  TABITEM_GROUP_PLAIN = -5,   // a formula group (without it)
};
// The style of a plain item, of an item whose name carries "^" (a menu of its own), and the bit of
// the heading item.
enum : DWORD { TABSTYLE_PLAIN = 8203, TABSTYLE_MENU = 12299, TABSTYLE_HEADING = 0x10000000 };
// The separator of the names in a list text ("指标;MACD;KDJ").
constexpr char kTabListSeparator = ';';

struct TabListItem {
  int id = 0;
  int kind = TABITEM_COMMAND;
  DWORD style = TABSTYLE_PLAIN;
  CString text;
};

struct CTabList {
  CTitleStrip* strip = nullptr;  // owned: destroyed with the list
  std::vector<TabListItem> items;
  WORD marketClass = 0;  // the market class the items were made for
  ~CTabList();
  void Clear();
};
