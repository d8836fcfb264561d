#pragma once
// Ids of the information-menu entries generated from "InfoTree.ini": the main frame's builders
// record which section and key each id they hand out stands for, and the page frame opens the
// recorded entry, so an id never depends on how another builder counted.
#include "mfc/Afx.h"

// 28573-28586 are placeholders and fixed commands (web links, single links, external trading
// programs, the settings sheet): never handed out to a generated entry.
constexpr UINT kFirstReservedInfoMenuId = 28573, kLastReservedInfoMenuId = 28586;
inline bool IsReservedInfoMenuId(UINT id) { return id >= kFirstReservedInfoMenuId && id <= kLastReservedInfoMenuId; }

// Forgets the entries recorded for ids first..last (a builder rebuilding its popup).
void ClearInfoMenuEntries(UINT first, UINT last);
void RecordInfoMenuEntry(UINT id, const CString& section, const CString& key);
// FALSE when no builder recorded the id.
BOOL LookUpInfoMenuEntry(UINT id, CString* section, CString* key);
