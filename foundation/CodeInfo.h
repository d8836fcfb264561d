#pragma once
// The 8-byte stock code record of files and packets, and the way to the stock records that the
// market tables keep. The foundation sits below the market tables, so they install the lookup.
#include "mfc/Afx.h"

#pragma pack(push, 1)
// Names a security in sector files, requests and answers.
struct CodeInfo {
  WORD wMarketType;  // category nibble, market and kind
  char szCode[6];    // blank- or NUL-padded, no terminator when all six are used
};
#pragma pack(pop)
static_assert(sizeof(CodeInfo) == 8);

// Parts of a market type, unsigned 16-bit so that 0x8000 (foreign exchange) compares as written:
// the category nibble, and the market without its kind.
inline WORD MarketCategory(WORD marketType) { return marketType & 0xF000; }
inline WORD MarketWithoutKind(WORD marketType) { return marketType & 0xFFF0; }

class CStockInfo;

// Installed by the market tables when they are built.
struct StockLookup {
  // The stock of a code; the default stock (0x1101 "000001") when no market holds it.
  CStockInfo* (*findOrDefault)(const CodeInfo* code);
  // The stock's own code record.
  CodeInfo (*codeOf)(const CStockInfo* stock);
  // The stock's display name.
  CString (*nameOf)(const CStockInfo* stock);
  // Releases a market's stock list.
  void (*freeMarket)(WORD marketType);
};
void SetStockLookup(const StockLookup* lookup);

// Null until the market tables installed their lookup.
CStockInfo* FindStockByCodeOrDefault(const CodeInfo* code);
// The stock's code record, zeros for a null stock.
void CopyCodeOfStock(CodeInfo* out, const CStockInfo* stock);
CString GetStockNameText(const CStockInfo* stock);
// The stock's 6 code characters.
CString GetStockCodeText(const CStockInfo* stock);
// Byte-wise three-way comparison of code records: -1, 0 or 1.
int CompareCodeRecords(const CodeInfo* a, const CodeInfo* b);
int CompareStockCode(const CodeInfo* code, const CStockInfo* stock);
int CompareCodeWithStock(const CodeInfo* code, const CStockInfo* stock);
// Frees every market of the process-wide list of markets to free; how many were freed. Nothing
// fills the list yet, so the connection's call frees nothing.
int FreeListedMarkets();
CWordArray& GetMarketsToFree();
// "合约", "货币" or "股票" by the market's category.
CString GetInstrumentWord(WORD marketType);
