#pragma once
// Ids of the information-menu entries generated from "InfoTree.ini" and of the profile's link
// lists: whoever builds a menu records which section and key each id it hands out stands for, and
// the page frame opens the recorded entry, so an id never depends on how another builder counted.
#include "mfc/Afx.h"

// 28573-28586 are placeholders and fixed commands (web links, single links, external trading
// programs, the settings sheet): never handed out to a generated entry.
constexpr UINT kFirstReservedInfoMenuId = 28573, kLastReservedInfoMenuId = 28586;
// The last id the page frame opens as a generated entry.
constexpr UINT kLastInfoMenuId = 28690;
inline bool IsReservedInfoMenuId(UINT id) { return id >= kFirstReservedInfoMenuId && id <= kLastReservedInfoMenuId; }

// Forgets the "InfoTree.ini" entries recorded for ids first..last (a builder rebuilding its popup);
// profile links recorded there stay.
void ClearInfoMenuEntries(UINT first, UINT last);
void RecordInfoMenuEntry(UINT id, const CString& section, const CString& key);
// The first id from `from` up to `last` that is neither reserved nor recorded; 0 when none is left.
UINT NextFreeInfoMenuId(UINT from, UINT last);

// A key of a profile link list (web links, external trading programs): it takes `fixedId` when
// that is not 0, otherwise the highest free generated id. The id, 0 when none is free.
UINT RecordProfileLinkEntry(UINT fixedId, const CString& section, const CString& key);
// Forgets every id recorded for keys of this profile section (its list being rebuilt).
void ClearProfileLinkEntries(const CString& section);

// FALSE when nobody recorded the id; `profileLink` tells a profile key from an "InfoTree.ini" one.
BOOL LookUpInfoMenuEntry(UINT id, CString* section, CString* key, BOOL* profileLink = nullptr);
