#pragma once
// What the bits of a market type mean: category, market, kind; hand sizes; the reference indices
// of the report categories.
#include "market/Records.h"

// Market types the terminal tests by number.
enum : WORD {
  MARKET_SHANGHAI = 0x1100,
  MARKET_SHENZHEN = 0x1200,
  MARKET_SECTOR = 0x1400,
  MARKET_ALL_KINDS = 0x1140,
  MARKET_SPECIAL = 0xF000,
  CATEGORY_DOMESTIC = 0x1000,
  CATEGORY_HONGKONG = 0x2000,
  CATEGORY_FUTURES = 0x4000,
  CATEGORY_OUTER = 0x5000,
  CATEGORY_FOREX = 0x8000,
};

// MarketCategory and MarketWithoutKind come with the code record; these name the same parts here.
inline WORD MarketOfType(WORD type) { return MarketWithoutKind(type); }
inline int MarketKind(WORD type) { return type & 0xF; }
inline WORD CategoryNibble(WORD type) { return MarketCategory(type); }

// A day's minute points carry each minute's own volume (exchange rates: their ticks; Hong Kong
// markets but 0x2300) rather than the day's running total.
inline bool HasPerMinuteTrendVolumes(WORD type) {
  const WORD category = MarketCategory(type);
  return category == CATEGORY_FOREX || (category == CATEGORY_HONGKONG && MarketOfType(type) != 0x2300);
}

BOOL IsSameMarketClass(WORD a, WORD b);
BOOL IsIndexKind(WORD type);
// 3 for codes priced with three decimals ("13", "18", "20", "500", "58", "03"), else -1.
SHORT GetCodePrefixKind(const CodeInfo* code);

// Shares per hand. A positive given value (taken as 16-bit) wins.
int GetHandSizeOfType(WORD type, int given = 0);
int GetHandSize(const CodeInfo* code, int given = 0);
// With the hand-size fields of a quote answer's realtime record.
int GetHandSizeEx(const CodeInfo* code, const void* realtime);

// Category number of an index code text, -1 when none.
int GetIndexCategory(LPCSTR code);
// 96 for null and non-index codes; an index's category, or 40.
int GetCategoryOfCode(const CodeInfo* code);
int GetCategoryOfCodeEx(const CodeInfo* code);
// Market type -1 (0xFFFF) and an empty text outside 16..34.
void GetReferenceIndexCode(int category, WORD* marketType, CString* code);

int GetMarketKindName(WORD type, char* buffer);
BOOL IsDomesticKind9(const CodeInfo* code);

// The six code characters, up to the first NUL; trailing blanks stay.
CString GetCodeText(const CodeInfo* code);
