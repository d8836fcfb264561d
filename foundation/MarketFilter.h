#pragma once
// Which markets and stock categories the user sees: markets the user's rights forbid, and the
// markets and categories that "Params\CheckParams.dat" beside the executable hides.
#include "mfc/Afx.h"

// Restricted-market table, filled by the information-configuration worker while the UI reads it.
BOOL IsMarketRestricted(WORD marketType);
void AddRestrictedMarket(WORD marketType);
void ClearRestrictedMarkets();

// Market types the server settings announce as answered by type data; empty until they are filled.
// Kept under the restricted-market table's lock.
BOOL IsMarketTypeKnown(WORD marketType);
void AddKnownMarketType(WORD marketType);
void ClearKnownMarketTypes();
// Fills the known types from the server settings: key "类型数据市场" of section "行情站点信息" in
// "Communication.ini", hexadecimal types ("1101,120B") apart by commas, semicolons or blanks.
// The set is replaced; malformed entries are skipped. The number of types read.
int LoadKnownMarketTypes();
constexpr int MAX_KNOWN_MARKET_TYPES = 64;

// TRUE when the filter holds |XXXX| (empty name) or |XXXX-name| for the market.
BOOL IsCategoryHidden(WORD marketType, LPCSTR categoryName);
// "1101", "120B", "100": the market's key text in the filter file.
CString GetMarketFilterText(WORD marketType);
// The decoded filter text; empty (and tried again next time) while the file is missing.
CString LoadCheckParams();
// Test support: forgets the decoded filter text.
void ResetCheckParams();

// The value stored for the key; an absent key gets the given value.
void* AddMapEntryIfAbsent(CMapWordToPtr& map, WORD key, void* value);
