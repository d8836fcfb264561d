#pragma once
// Display texts that the report grids look up per market ("NegativeIndex.ini" names a list file
// per market in the settings folder).
#include "mfc/Afx.h"

void LoadNegativeIndexSettings();
// Loads (1) or unloads (0) the list of the type's market; the number of loaded lists, 0 when
// nothing was done.
int LoadNegativeIndexList(WORD marketType, BOOL load);
// The loaded text of "K-A" keys; empty when the market has none.
void GetNegativeIndexText(LPCSTR key, WORD marketType, CString& text);
// "1100": the market's key in the settings.
CString GetNegativeIndexKey(WORD marketType);
// A received file of that name (no folder): the market named so, and every market whose list
// file is the name followed by ".ini", is read again on its next load.
void MarkNegativeIndexFileReceived(LPCSTR name);

// The report grids' information sources are these lists: the rows of a market load its list when
// they are filled, and a column's text for a stock is kept under "<column id>-<code>".
// LoadInfoSources costs a test and nothing more while no market is listed.
int LoadInfoSources(WORD marketType, BOOL load);
void GetInfoSourceText(LPCSTR key, WORD marketType, CString& text);
// Whether any market's list is loaded: the grids look texts up only then.
bool HasInfoSourceLists();
