#pragma once
// The process-wide table of markets: market type to the market's stock list and block, and what
// the blocks say about stock types, price units, decimals and trading minutes.
#include "market/StockList.h"

// Keys are market types taken as signed 16-bit numbers; 17 buckets, so the order of iteration
// (which numbers menu ids) is the class library's.
typedef CMap<int, int, CStockList*, CStockList*> CMarketMap;
CMarketMap& GetMarketTable();

// Walks the markets in the table's order until the visitor (key, list) returns true; gives that
// list, or null when the walk ran through.
template <class Visitor>
CStockList* ForEachMarket(Visitor visit) {
  CMarketMap& table = GetMarketTable();
  int key;
  CStockList* list;
  for (POSITION pos = table.GetStartPosition(); pos;) {
    table.GetNextAssoc(pos, key, list);
    if (visit(key, list)) return list;
  }
  return nullptr;
}

// Adds the list under its type unless the key exists; 0 for null or type 0.
BOOL AddMarket(CStockList* list);
BOOL FreeMarket(WORD type);
void FreeMarketTable();
// The empty sector-index (0x1400) and special (0xF000) lists of start-up.
void CreateSpecialStockLists();

// The list of the type's key, else of its category; null for 0.
CStockList* GetMarketList(WORD type);
MarketInfo* GetMarketInfo(WORD type);
MarketInfo* GetMarketInfoOfMarket(WORD type);

// The name a list shows for a market kind: its display name, with the market's name in front
// when another market names one of its kinds alike (both exchanges have an "A 股"); empty for a
// kind no market lists. `plain` receives the display name alone.
CString MarketKindLabel(WORD type, CString* plain = nullptr);

StockTypeInfo* GetStockTypeEntry(WORD type);
int GetStockTypeCount(WORD type);
int GetStockTypeFirstIndex(WORD type);
int GetPriceUnit(WORD type);
int GetPriceUnitOfCode(const CodeInfo* code);
int GetDayMinuteCount(WORD type);
SHORT GetDayMinuteCount16(WORD type);
// The volume ratio times 100, rounded: the day's volume in lots per point so far against the
// average day's (kept in lots) per point, round(100 x shares / lot x dayPoints / ((minute + 1) x
// average)); 0 when the average is not above 0. Every view hands it the day's shares and the stock's
// lot (100 when below 1), so one stock reads one figure whatever its lot.
int VolumeRatioHundredths(double shares, int lot, int dayPoints, int minute, double average);
int GetCurrentTradingMinute(WORD type);
const TradingSession* GetTradingSessions(WORD type, int* count);
int GetPriceDecimalsOfType(WORD type);
int GetStockPriceDecimals(const CStockInfo* stock);
int GetPriceDecimals(const CodeInfo* code);
// The smallest move a code's price shows, in its price units: one of its last shown decimal.
int GetShownPriceStep(const CodeInfo* code);
BOOL IsFuturesMarketPresent();

// Trading-minute index of a clock time HHMM; 0 outside the sessions.
int TimeToTradingMinute(WORD type, int hhmm);
// Clock time of a trading-minute index on the market's trading date.
BOOL TradingMinuteToTime(CTime& time, WORD type, int index, BOOL snap);
// With the first two sessions only.
int MinuteToTradingIndex(WORD type, int minute);
int TradingIndexToMinute(WORD type, int index, int* nextDay);

// Over all eleven sessions of an entry.
int SessionsWrapBefore(const StockTypeInfo* entry, int n);
int IndexFallsAfterMidnight(const StockTypeInfo* entry, int index);
int TradingIndexToMinuteAll(int index, int* nextDay, const StockTypeInfo* entry);
int TradingDateOfIndex(const StockTypeInfo* entry, int index, int date);
int ListStockTypesInUse(const MarketInfo* info, CDWordArray& types);

// Menu ids of the stock types.
int GetMarketTypesOfClass(WORD category, CDWordArray& types);
int GetMarketsOfClass(WORD category, CPtrArray& markets);
int GetMenuIdBase(WORD category);
int AssignStockTypeIds(WORD category);
int GetStockTypeId(const MarketInfo* info, WORD type);
int FindStockTypeIdInClass(WORD market, int kind);
int FindStockTypeInMarketById(int id, const MarketInfo* info);
int FindStockTypeById(int id);
// Fund category of 0x1100 or 0x1200, or the all-of-a-kind entries of 0x1140.
int AddDerivedStockTypes(WORD type);
