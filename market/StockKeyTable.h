#pragma once
// One key table of a stock list: lower-case key text to a heap-held record index. The code table
// owns the indices; the name and pinyin tables share them.
#include "market/Records.h"

class CStockKeyTable {
 public:
  CStockKeyTable() = default;
  virtual ~CStockKeyTable();
  CStockKeyTable(const CStockKeyTable&) = delete;
  CStockKeyTable& operator=(const CStockKeyTable&) = delete;

  // Creates the map when missing and sizes its hash table.
  virtual void Init(int hashSize);
  // 1 when added; 0 when the key is present or there is no map.
  virtual BOOL Add(const CString& key, int* value);
  virtual BOOL Add(LPCSTR key, int* value) { return Add(CString(key ? key : ""), value); }
  virtual BOOL AddByStock(const CStockInfo* stock, int* value);
  virtual BOOL AddByCode(const CodeInfo* code, int* value);
  virtual BOOL Remove(const CString& key);
  virtual void Clear();
  virtual int* Lookup(LPCSTR key) const;
  virtual int* Lookup(const CString& key) const { return Lookup((LPCSTR)key); }
  virtual int* LookupByCode(const CodeInfo* code) const;
  virtual int* LookupByStock(const CStockInfo* stock) const;

  SHORT IsShared() const { return (signed char)m_byShared; }
  void SetShared(BYTE shared) { m_byShared = shared; }

 private:
  CMapStringToPtr* m_pMap = nullptr;
  int m_nHashSize = 0;
  BYTE m_byShared = 0;
};
