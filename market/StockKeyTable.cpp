/*
 * Maps key text to a pointer to a record index. Init has to come before the first Add, because
 * without a map additions are refused and lookups miss. A table not marked shared deletes its
 * values on Remove and Clear; a shared one only drops its entries, so it must be cleared before
 * the table that owns them.
 */
#include "market/StockKeyTable.h"

#include "market/MarketType.h"

CStockKeyTable::~CStockKeyTable() { Clear(); }

void CStockKeyTable::Init(int hashSize) {
  if (m_pMap == nullptr) m_pMap = new CMapStringToPtr(10);
  m_nHashSize = hashSize;
  // The hash table may be resized only while the map is empty, so a filled table needs Clear
  // first.
  if (hashSize > 0) m_pMap->InitHashTable(hashSize);
}

// An existing key keeps its first value. On FALSE the new value is not taken over and remains the
// caller's to delete.
BOOL CStockKeyTable::Add(const CString& key, int* value) {
  if (m_pMap == nullptr) return FALSE;
  void* existing;
  if (m_pMap->Lookup(key, existing)) return FALSE;
  m_pMap->SetAt(key, value);
  return TRUE;
}

BOOL CStockKeyTable::AddByStock(const CStockInfo* stock, int* value) {
  return stock ? AddByCode(&stock->m_code, value) : FALSE;
}

BOOL CStockKeyTable::AddByCode(const CodeInfo* code, int* value) {
  return code ? Add(GetCodeText(code), value) : FALSE;
}

BOOL CStockKeyTable::Remove(const CString& key) {
  if (m_pMap == nullptr) return FALSE;
  void* value;
  if (!m_pMap->Lookup(key, value)) return FALSE;
  if (!m_byShared) delete static_cast<int*>(value);
  m_pMap->RemoveKey(key);
  return TRUE;
}

void CStockKeyTable::Clear() {
  if (m_pMap == nullptr) return;
  if (!m_byShared) {
    CString key;
    void* value;
    for (POSITION pos = m_pMap->GetStartPosition(); pos;) {
      m_pMap->GetNextAssoc(pos, key, value);
      delete static_cast<int*>(value);
    }
  }
  // The map itself goes too, so the table takes no keys until Init runs again.
  delete m_pMap;
  m_pMap = nullptr;
}

int* CStockKeyTable::Lookup(LPCSTR key) const {
  void* value;
  if (m_pMap == nullptr || key == nullptr || !m_pMap->Lookup(key, value)) return nullptr;
  return static_cast<int*>(value);
}

int* CStockKeyTable::LookupByCode(const CodeInfo* code) const {
  return code ? Lookup(GetCodeText(code)) : nullptr;
}

int* CStockKeyTable::LookupByStock(const CStockInfo* stock) const {
  return stock ? LookupByCode(&stock->m_code) : nullptr;
}
