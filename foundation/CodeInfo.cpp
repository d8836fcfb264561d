/*
 * Holds one pointer to a table of callbacks and answers questions about stocks through it. Code
 * text and comparisons with a stock go through CopyCodeOfStock, so a null stock or a table not yet
 * installed reads as a record of zeros there.
 */
#include "foundation/CodeInfo.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<const StockLookup*> g_lookup{nullptr};
}

// Keeps the pointer, not a copy: the table must outlive every later call made through it.
void SetStockLookup(const StockLookup* lookup) { g_lookup = lookup; }

CStockInfo* FindStockByCodeOrDefault(const CodeInfo* code) {
  // Loaded once, so the null tests and the call use the same table even if another is installed
  // meanwhile.
  const StockLookup* l = g_lookup;
  return l && l->findOrDefault ? l->findOrDefault(code) : nullptr;
}

void CopyCodeOfStock(CodeInfo* out, const CStockInfo* stock) {
  if (!out) return;
  const StockLookup* l = g_lookup;
  if (stock && l && l->codeOf)
    *out = l->codeOf(stock);
  else
    std::memset(out, 0, sizeof *out);
}

CString GetStockNameText(const CStockInfo* stock) {
  const StockLookup* l = g_lookup;
  return stock && l && l->nameOf ? l->nameOf(stock) : CString();
}

CString GetStockCodeText(const CStockInfo* stock) {
  CodeInfo code;
  CopyCodeOfStock(&code, stock);
  // The seventh byte ends the text when all six code characters are used.
  char text[7] = {0};
  std::memcpy(text, code.szCode, 6);
  return CString(text);
}

// The market type's low byte comes first in memory, so 0x1201 sorts before 0x1102 (01 12 against
// 02 11). A null record gives 0, the same as equal.
int CompareCodeRecords(const CodeInfo* a, const CodeInfo* b) {
  if (!a || !b) return 0;
  int c = std::memcmp(a, b, sizeof(CodeInfo));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareStockCode(const CodeInfo* code, const CStockInfo* stock) {
  CodeInfo other;
  CopyCodeOfStock(&other, stock);
  return CompareCodeRecords(code, &other);
}

int CompareCodeWithStock(const CodeInfo* code, const CStockInfo* stock) {
  return stock ? CompareStockCode(code, stock) : 0;
}

CWordArray& GetMarketsToFree() {
  static CWordArray* list = new CWordArray;
  return *list;
}

int FreeListedMarkets() {
  const StockLookup* l = g_lookup;
  CWordArray& list = GetMarketsToFree();
  int freed = 0;
  for (int i = 0; i < list.GetSize(); ++i)
    if (l && l->freeMarket) {
      l->freeMarket(list[i]);
      ++freed;
    }
  return freed;
}

CString GetInstrumentWord(WORD marketType) {
  switch (marketType & 0xF000) {
    case 0x4000:
    case 0x5000: return "合约";
    case 0x8000: return "货币";
    default: return "股票";
  }
}
