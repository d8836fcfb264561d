#pragma once
// Finding a stock across the markets by code, name or pinyin key, and the default stock.
#include "market/StockList.h"

enum : int { FIND_CODE = 1, FIND_NAME = 2, FIND_PINYIN = 4, FIND_NO_DEFAULT = 0x10 };

// Lists whose key shares the market bits of the type (all for 0); the first hit.
SHORT FindStockIndex(CStockList** list, LPCSTR text, WORD marketType, int flags);
// Every list but the sector-index and special lists.
SHORT FindStockIndexAnyMarket(CStockList** list, LPCSTR text, int flags);
CStockInfo* FindStock(LPCSTR text, WORD marketType, int flags, BOOL allowDefault);
CStockInfo* FindStockEx(LPCSTR text, WORD marketType, int flags, BOOL allowDefault);
CStockInfo* FindStockByCode(const CodeInfo* code, BOOL allowDefault);
int FindStockIndexOfCode(const CodeInfo* code);
CStockInfo* FindStockByTextAnyMarket(LPCSTR text, int flags);
CStockInfo* FindSectorIndex(LPCSTR text, int flags);
// The next (previous) non-empty stock of the found stock's type, cyclically.
CStockInfo* NextStockOfType(LPCSTR text, WORD stockType, int flags);
CStockInfo* PrevStockOfType(LPCSTR text, WORD stockType, int flags);
// 0x1101 "000001"; the stock hook sees it on every call.
CStockInfo* GetDefaultStock();
CStockInfo* GetReferenceIndexStock(int category);
// The text the market's list keeps under the key.
const CString* FindStockByText(LPCSTR text, WORD marketType);
// With an array: appends the stocks of the category (all for 0) and gives the array size;
// without one gives their number. The sector-index and special lists are left out.
int CollectStocksOfClass(CPtrArray* stocks, WORD category);

// Installed by the display settings; told of stocks handed out.
typedef void (*StockHookProc)(CStockInfo* stock, int flag);
void SetStockHook(StockHookProc hook);

// Gives the foundation's code-record helpers their way to the stock records.
void InstallStockLookup();
