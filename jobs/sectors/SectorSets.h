#pragma once
// Stock sets built from sectors and ranges: the calculation jobs' stock set from a range of market
// sub-types, sectors and named stocks, and the union, difference and intersection of two sectors.
#include <vector>

#include "foundation/TextIntPair.h"
#include "mfc/Afx.h"

class CStockInfo;
struct CodeInfo;
struct StockItemInfo;

// One entry of a stock range: a market sub-type (its market type), a sector (-1) or a stock named
// by its name (-2). A range is a CPtrArray of RangeItem*, owned by whoever built it.
using RangeItem = TextIntPair;
enum : int { RANGE_SECTOR = -1, RANGE_STOCK_NAME = -2 };

// The stocks of a range in range order, each stock once. Stocks are told apart by market and code,
// so same-code stocks of two markets both stay; a name no stock has adds nothing.
std::vector<CStockInfo*> CollectRangeStocks(const CPtrArray* range);
// Rebuilds the calculation jobs' stock set from the range; its size. Nothing for a null range.
int FillStockMapFromList(const CPtrArray* range, const StockItemInfo* filter = nullptr);

// The raw code records of a sector's member file (unknown codes too); empty for a missing,
// damaged or unsafe name.
std::vector<CodeInfo> ReadSectorCodes(LPCSTR name);

enum SectorCombination : int { COMBINE_UNION = 0, COMBINE_DIFFERENCE = 1, COMBINE_INTERSECTION = 2 };
// The known stocks of the combination of two sectors: union (sector 1, then the stocks of sector 2
// whose code sector 1's file lacks), difference (sector 1 without the codes of sector 2's file)
// or intersection (the stocks of sector 2 whose code sector 1's file holds). Same names
// (case ignored): the difference is empty, the others give sector 1.
std::vector<CStockInfo*> CombineSectors(LPCSTR first, LPCSTR second, int operation);
