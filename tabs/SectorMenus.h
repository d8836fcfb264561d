#pragma once
// The drop-down menus of the report's group tabs: the kinds of markets, system and user sectors,
// and the rankings. They only fill and show menus; a chosen command goes to the page frame,
// which shows the kind, sector or ranking in its report.
#include "mfc/Afx.h"

class CCmdUI;
class CMenu;
class CWnd;

struct MarketInfo;
// The name of a kind of a market: its names-table entry, else (a block read from a code list file
// has no names table) the kind's own name; blanks trimmed.
CString KindNameOfMarket(const MarketInfo* info, int index);

// Appends the kinds of one market (command ids of the market information), the current type
// checked; kinds whose type is excluded are left out. 1 when an item was added.
int AppendMarketKindItems(CMenu* menu, WORD market, int currentType, const CDWordArray& excluded);
// The market kinds of the markets, then (kind class 0x200 or 0x300) the sectors; shown at (x, y)
// for the frame. 0 without a frame.
int ShowSectorMenu(DWORD kindClass, int x, int y, CWnd* frame, const CDWordArray& markets,
                   const CDWordArray& excluded, LPCSTR title);
// Appends the rankings of the profile's "排名菜单项目" (a first and a second direction each),
// checking the grid's current ranking column; the number of items appended.
int AppendRankingItems(CMenu* menu, int currentColumn, int direction);
// Fills a menu in place from an update handler: the item of the command's id (the placeholder, or
// the first item of an earlier build) and the ids after it are replaced by the rankings and a
// separator. The number of items made.
int InsertRankingItems(CCmdUI* ui, int currentColumn, int direction);
// The rankings for a frame's report: in place with a command-UI object, else a popup at (x, y).
// 0 for a page frame without a page view.
int ShowRankingMenu(int x, int y, CWnd* frame, CCmdUI* ui = nullptr);
// The menu of a fixed group tab by its key; 1 when a menu was shown.
int ShowGroupMarketMenu(CWnd* frame, int x, int y, int key, UINT mask, LPCSTR text);
