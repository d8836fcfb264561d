#pragma once
// Sector menus: one builder that fills a menu with user or system sectors from a first command id,
// and resolves a picked id back to the sector, so that the same id always means the same sector.
#include "mfc/Afx.h"

struct StockItemInfo;

// Kinds of BuildBlockMenu.
enum : WORD { BLOCKMENU_USER = 0xF1, BLOCKMENU_SYSTEM = 0xF2, BLOCKMENU_NONE = 0xF3 };

// First ids of the sector menus.
enum : UINT {
  ID_TAB_SECTOR_FIRST = 26237,    // report-tab sectors: "自选板块" then user sectors
  ID_ADD_TO_SECTOR_FIRST = 26258, // add-to-sector targets
  ID_SYSTEM_SECTOR_FIRST = 26265, // system sectors of the definition file
  ID_SYSTEM_SECTORS_MENU = 29889, // "系统板块..."
};

// Fill mode (menu given): appends the sectors of `id`'s block to the menu; popups made for a plain
// menu go to `popups` (the caller deletes them after tracking). Resolve mode (menu null): the
// sector the picked `id` names goes into the target's name, and its report market type (from the
// report-tab files) into its code record. Returns the items appended, or 1 when resolved.
int BuildBlockMenu(StockItemInfo* target, CMenu* menu, UINT id, CPtrArray* popups, WORD kind, LPCSTR checkName,
                   int numbering, LPCSTR section, LPCSTR definitionFile);

// The report market type of a report-tab value "a;b;type;..." (hexadecimal, third field without a
// comma); -1 when the value gives none.
int ParseReportTabMarket(const CString& value);
// Ids of the alternative numbering (27475-27868) mapped back to 26236-26687; others unchanged.
UINT MapAlternativeBlockId(UINT id);
