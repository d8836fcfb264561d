#pragma once
// The stocks of one market with the market's block and its key tables by code, name and pinyin.
#include "market/StockKeyTable.h"

typedef CTypedPtrArray<CPtrArray, CStockInfo*> CStockInfoArray;

// Makes raw bytes a plain stock record with no code; the other fields stay as they are.
void InitStockInfoHead(CStockInfo* stock);

class CStockList {
 public:
  explicit CStockList(WORD marketType);
  ~CStockList();
  CStockList(const CStockList&) = delete;
  CStockList& operator=(const CStockList&) = delete;

  int GetCount() const { return m_nCount; }
  CStockInfo* GetStock(int index) const;
  BOOL IsSectorList() const { return (m_wType & 0xFFF0) == 0x1400; }

  // Sizes the key tables and appends zeroed records up to the count (low 16 bits).
  CStockInfoArray* Allocate(int count);
  int Grow(int count);
  int Resize(int count);
  // The given records first, then every record the list still held.
  void ReplaceStocks(CStockInfoArray& stocks);
  // The record of the code, else the last free record (market type 0); removed when taking.
  CStockInfo* TakeStockByCode(const CodeInfo* code, BOOL take);
  void FreeStocks();
  void ClearKeys();
  BOOL AddStockKeys(LPCSTR code, LPCSTR name, LPCSTR pinyin, int index);
  // Flags 1 code (6 characters), 2 name (32), 4 pinyin key (4); the last set flag wins.
  SHORT FindStockInList(LPCSTR text, int flags) const;
  BOOL AddText(LPCSTR key, LPCSTR text);
  const CString* LookupText(LPCSTR key) const;
  int CopyStockPointers(CPtrArray* out) const;

  // A zeroed record of this market's kind, and its release.
  CStockInfo* NewRecord() const;
  static void DeleteRecord(CStockInfo* stock);

  MarketInfo m_info;
  WORD m_wType;
  CStockInfoArray* m_pStocks = nullptr;
  int m_nCount = 0;
  CMapStringToString m_texts{10};
  void* m_pMassFile = nullptr;   // attached and owned by the local data store
  CStockKeyTable m_codes;
  CStockKeyTable m_names;
  CStockKeyTable m_pinyins;
  CMapStringToPtr m_massCache{10};  // code text -> heap record (new BYTE[])
};
