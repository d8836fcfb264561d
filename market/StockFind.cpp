/*
 * Finds stock records in the market lists. A search walks the lists, each list turns the text into
 * an index through its key tables, and the index is then resolved to a record of that same list,
 * so an index means nothing without its list. A miss gives -1 or null unless the caller allows the
 * default stock. The state kept here is the stock hook and the single default record that it is
 * shown.
 */
#include "market/StockFind.h"

#include "market/MarketTable.h"
#include "market/MarketType.h"

#include <cstring>

namespace {

StockHookProc g_stockHook = nullptr;

bool IsLeftOutOfScans(int key) { return (key & 0xFFF0) == MARKET_SECTOR || (WORD)key == MARKET_SPECIAL; }

SHORT FindInLists(CStockList** out, LPCSTR text, WORD marketType, int flags, bool anyMarket) {
  SHORT index = -1;
  CStockList* list = ForEachMarket([&](int key, CStockList* list) {
    // The low four bits are ignored: type 0x1101 searches list 0x1100 (XOR 0x0001, masked 0) but
    // not list 0x1200 (XOR 0x0301, masked 0x0300). Type 0 also lets the sector list in, which the
    // any-market search leaves out.
    if (anyMarket ? IsLeftOutOfScans(key) : (marketType != 0 && ((key ^ marketType) & 0xFFF0) != 0)) return false;
    return (index = list->FindStockInList(text, flags)) >= 0;
  });
  if (out) *out = list;
  return list ? index : -1;
}

CStockInfo* StockAt(CStockList* list, SHORT index) { return index >= 0 && list ? list->GetStock(index) : nullptr; }

bool IsEmptyStock(const CStockInfo* stock) {
  return stock == nullptr || stock->m_code.szCode[0] == 0 || stock->m_code.szCode[0] == ' ';
}

// The search ignores the low type bits, so the stock found may lie outside the range of stockType;
// the guard then ends the walk after count + 1 steps. With first 1, count 2 and found 2, a step
// forward gives 3, which wraps to 1. Coming back to the start gives null, so a lone stock has no
// neighbour.
CStockInfo* StepStockOfType(LPCSTR text, WORD stockType, int flags, int step) {
  CStockList* list = nullptr;
  const SHORT found = FindStockIndex(&list, text, stockType, flags);
  if (found < 0) return nullptr;
  const int first = GetStockTypeFirstIndex(stockType);
  const int count = GetStockTypeCount(stockType);
  if (count <= 0) return nullptr;
  int i = found;
  for (int guard = 0; guard <= count; ++guard) {
    i += step;
    if (i >= first + count) i = first;
    if (i < first) i = first + count - 1;
    if (i == found) return nullptr;
    CStockInfo* stock = list->GetStock(i);
    if (!IsEmptyStock(stock)) return stock;
  }
  return nullptr;
}

CStockInfo* FindOrDefaultForFoundation(const CodeInfo* code) { return FindStockByCode(code, TRUE); }
CodeInfo CodeOfStock(const CStockInfo* stock) { return stock->m_code; }
CString NameOfStock(const CStockInfo* stock) { return stock->GetName(); }

}  // namespace

void InstallStockLookup() {
  // Static, because SetStockLookup is handed only its address.
  static const StockLookup lookup = {FindOrDefaultForFoundation, CodeOfStock, NameOfStock};
  SetStockLookup(&lookup);
}

void SetStockHook(StockHookProc hook) { g_stockHook = hook; }

SHORT FindStockIndex(CStockList** list, LPCSTR text, WORD marketType, int flags) {
  return FindInLists(list, text, marketType, flags, false);
}

SHORT FindStockIndexAnyMarket(CStockList** list, LPCSTR text, int flags) {
  return FindInLists(list, text, 0, flags, true);
}

CStockInfo* FindStock(LPCSTR text, WORD marketType, int flags, BOOL allowDefault) {
  // The index first: it sets the list the stock is taken from.
  CStockList* list = nullptr;
  const SHORT index = FindStockIndex(&list, text, marketType, flags);
  CStockInfo* stock = StockAt(list, index);
  if (stock == nullptr && !(flags & FIND_NO_DEFAULT) && allowDefault) return GetDefaultStock();
  return stock;
}

CStockInfo* FindStockEx(LPCSTR text, WORD marketType, int flags, BOOL allowDefault) {
  if (g_stockHook) {
    CStockInfo empty;
    g_stockHook(&empty, 0);
  }
  return FindStock(text, marketType, flags, allowDefault);
}

// The inner search passes FALSE, so the default is decided here once, for a null code as well as
// for a miss.
CStockInfo* FindStockByCode(const CodeInfo* code, BOOL allowDefault) {
  CStockInfo* stock = code ? FindStock(GetCodeText(code), code->wMarketType, FIND_CODE, FALSE) : nullptr;
  if (stock == nullptr && allowDefault) return GetDefaultStock();
  return stock;
}

int FindStockIndexOfCode(const CodeInfo* code) {
  return code ? FindStockIndex(nullptr, GetCodeText(code), code->wMarketType, FIND_CODE) : -1;
}

CStockInfo* FindStockByTextAnyMarket(LPCSTR text, int flags) {
  // The search sets list: it runs first, whatever order a compiler gives a call's arguments.
  CStockList* list = nullptr;
  const int index = FindStockIndexAnyMarket(&list, text, flags);
  return StockAt(list, index);
}

// The any-market search skips the sector list, so it is fetched directly by its key.
CStockInfo* FindSectorIndex(LPCSTR text, int flags) {
  CStockList* list = nullptr;
  if (!GetMarketTable().Lookup(MARKET_SECTOR, list)) return nullptr;
  return StockAt(list, list->FindStockInList(text, flags));
}

CStockInfo* NextStockOfType(LPCSTR text, WORD stockType, int flags) { return StepStockOfType(text, stockType, flags, 1); }

CStockInfo* PrevStockOfType(LPCSTR text, WORD stockType, int flags) { return StepStockOfType(text, stockType, flags, -1); }

// One record, built on the first call and handed to every caller: nobody may delete it, and
// whatever the hook writes into it stays for the next caller.
CStockInfo* GetDefaultStock() {
  static CStockInfo* stock = [] {
    auto* s = new CStockInfo;
    s->m_code.wMarketType = 0x1101;
    memcpy(s->m_code.szCode, "000001", 6);
    return s;
  }();
  if (g_stockHook) g_stockHook(stock, 0);
  return stock;
}

CStockInfo* GetReferenceIndexStock(int category) {
  WORD type;
  CString code;
  GetReferenceIndexCode(category, &type, &code);
  if (type == 0xFFFF) return nullptr;
  return FindStock(code, type, FIND_CODE, FALSE);
}

const CString* FindStockByText(LPCSTR text, WORD marketType) {
  CStockList* list = GetMarketList(MarketOfType(marketType));
  return list ? list->LookupText(text) : nullptr;
}

int CollectStocksOfClass(CPtrArray* stocks, WORD category) {
  int count = 0;
  ForEachMarket([&](int key, CStockList* list) {
    // Only the top four bits of the category count, so 0x1101 takes in lists 0x1100 and 0x1200
    // alike.
    if (IsLeftOutOfScans(key) || (category != 0 && (key & 0xF000) != (category & 0xF000))) return false;
    if (stocks)
      list->CopyStockPointers(stocks);
    else
      count += list->m_pStocks ? (int)list->m_pStocks->GetSize() : 0;
    return false;
  });
  return stocks ? (int)stocks->GetSize() : count;
}
