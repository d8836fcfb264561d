/*
 * Holds the records of one market and finds them by code, name or pinyin key. Allocate sizes the
 * array and the key tables, AddStockKeys then enters the keys of each record, and FindStockInList
 * turns a text into an index for GetStock. The list owns its records and the cached byte blocks,
 * and FreeStocks releases both. Keys store positions, so they have to be entered again whenever
 * records move.
 */
#include "market/StockList.h"

#include "market/MarketType.h"

#include <cstring>

void InitStockInfoHead(CStockInfo* stock) {
  if (stock == nullptr) return;
  stock->m_dwClassTag = STOCKINFO_TAG;
  // This sets the market type to 0 as well, which is how TakeStockByCode knows a free record.
  memset(&stock->m_code, 0, sizeof stock->m_code);
}

CStockList::CStockList(WORD marketType) : m_wType(marketType) { memset(&m_info, 0, sizeof m_info); }

CStockList::~CStockList() { FreeStocks(); }

CStockInfo* CStockList::NewRecord() const {
  if (IsSectorList()) return new CSectorStockInfo;
  return new CStockInfo;
}

// The record itself tells its kind, so the delete goes through the matching type without knowing
// the list.
void CStockList::DeleteRecord(CStockInfo* stock) {
  if (stock && stock->IsSector())
    delete static_cast<CSectorStockInfo*>(stock);
  else
    delete stock;
}

CStockInfo* CStockList::GetStock(int index) const {
  if (m_pStocks == nullptr || index < 0 || index >= m_pStocks->GetSize()) return nullptr;
  return m_pStocks->GetAt(index);
}

CStockInfoArray* CStockList::Allocate(int count) {
  // Only the low 16 bits count: 65536 becomes 0 and returns null with the list and its keys
  // untouched.
  const int n = (WORD)count;
  if (n == 0) return nullptr;
  // The records are about to be renumbered: keys of the old order would point at other stocks.
  ClearKeys();
  m_codes.Init(n);
  m_names.Init(n);
  m_pinyins.Init(n);
  m_names.SetShared(1);
  m_pinyins.SetShared(1);
  const bool fresh = m_pStocks == nullptr;
  if (fresh) m_pStocks = new CStockInfoArray;
  if (fresh || n != m_nCount) {
    // Records already present are kept as they are, so pointers to them stay valid.
    for (INT_PTR i = m_pStocks->GetSize(); i < n; ++i) m_pStocks->Add(NewRecord());
    m_nCount = n;
  }
  return m_pStocks;
}

int CStockList::Grow(int count) {
  if (m_pStocks == nullptr) m_pStocks = new CStockInfoArray;
  if (count <= m_nCount) return 0;
  for (int i = m_nCount; i < count; ++i) m_pStocks->Add(NewRecord());
  m_nCount = count;
  return count;
}

int CStockList::Resize(int count) {
  if (count >= m_nCount) return Grow(count) ? count : m_nCount;
  if (m_pStocks) {
    while (m_pStocks->GetSize() > count) {
      const INT_PTR last = m_pStocks->GetSize() - 1;
      DeleteRecord(m_pStocks->GetAt(last));
      m_pStocks->RemoveAt(last);
    }
  }
  m_nCount = count < 0 ? 0 : count;
  return m_nCount;
}

// Takes over the records, while the caller's array still holds the same pointers. With 2 given and
// 3 held, the old ones move to indices 2 to 4. The keys are not adjusted.
void CStockList::ReplaceStocks(CStockInfoArray& stocks) {
  CStockInfoArray* fresh = new CStockInfoArray;
  fresh->Append(stocks);
  if (m_pStocks) {
    fresh->Append(*m_pStocks);
    delete m_pStocks;
  }
  m_pStocks = fresh;
  m_nCount = (int)fresh->GetSize();
}

CStockInfo* CStockList::TakeStockByCode(const CodeInfo* code, BOOL take) {
  if (m_pStocks == nullptr || code == nullptr) return nullptr;
  INT_PTR found = -1, lastFree = -1;
  for (INT_PTR i = 0; i < m_pStocks->GetSize(); ++i) {
    const CStockInfo* stock = m_pStocks->GetAt(i);
    // The whole CodeInfo is compared, so the same code under another market type is no match.
    if (memcmp(&stock->m_code, code, sizeof(CodeInfo)) == 0) {
      found = i;
      break;
    }
    if (stock->m_code.wMarketType == 0) lastFree = i;
  }
  if (found < 0) found = lastFree;
  if (found < 0) return nullptr;
  CStockInfo* stock = m_pStocks->GetAt(found);
  // Only the pointer leaves the array: the record is now the caller's to keep or delete, and later
  // records move down by one.
  if (take) m_pStocks->RemoveAt(found);
  return stock;
}

void CStockList::FreeStocks() {
  m_nCount = 0;
  if (m_pStocks) {
    for (INT_PTR i = 0; i < m_pStocks->GetSize(); ++i) DeleteRecord(m_pStocks->GetAt(i));
    delete m_pStocks;
    m_pStocks = nullptr;
  }
  ClearKeys();
  CString key;
  void* value;
  for (POSITION pos = m_massCache.GetStartPosition(); pos;) {
    m_massCache.GetNextAssoc(pos, key, value);
    delete[] static_cast<BYTE*>(value);
  }
  m_massCache.RemoveAll();
}

void CStockList::ClearKeys() {
  // Name and pinyin tables share the code table's values: clear them first.
  m_names.Clear();
  m_pinyins.Clear();
  m_codes.Clear();
}

BOOL CStockList::AddStockKeys(LPCSTR code, LPCSTR name, LPCSTR pinyin, int index) {
  int* value = new int(index);
  CString key(code ? code : "");
  // The first record with a code wins. A repeat adds no name or pinyin key either, as its index is
  // deleted here and those tables would point at freed memory.
  if (!m_codes.Add(key.MakeLower(), value)) {
    delete value;
    return TRUE;
  }
  CString nameKey(name ? name : "");
  // The result is ignored: when two stocks share a name, the first keeps the key and the code
  // table still owns the second index.
  m_names.Add(nameKey.MakeLower(), value);
  CString pinyinKey(pinyin ? pinyin : "");
  m_pinyins.Add(pinyinKey.MakeLower(), value);
  return TRUE;
}

SHORT CStockList::FindStockInList(LPCSTR text, int flags) const {
  if (m_pStocks == nullptr || m_wType == MARKET_SPECIAL || text == nullptr || *text == 0) return -1;
  const CStockKeyTable* table = nullptr;
  int limit = 0;
  if (flags & 1) table = &m_codes, limit = 6;
  if (flags & 2) table = &m_names, limit = 32;
  if (flags & 4) table = &m_pinyins, limit = 4;
  if (table == nullptr) return -1;
  // The length limit also serves texts without a terminator, such as a full code field; "600036XY"
  // searched as a code becomes "600036".
  CString key(text, (int)strnlen(text, limit));
  const int* hit = table->Lookup(key.MakeLower());
  // Keys are stored in lower case, so that form is tried first. Each retry changes key in place,
  // so the upper-case form is already without trailing blanks.
  if (!hit) hit = table->Lookup(key.TrimRight());
  if (!hit) hit = table->Lookup(key.MakeUpper());
  if (!hit) hit = table->Lookup(key.TrimRight());
  return hit ? (SHORT)*hit : -1;
}

BOOL CStockList::AddText(LPCSTR key, LPCSTR text) {
  CString existing;
  const BOOL present = m_texts.Lookup(key, existing);
  m_texts.SetAt(key, text);
  return !present;
}

const CString* CStockList::LookupText(LPCSTR key) const {
  const auto* pair = m_texts.PLookup(key);
  // This points into the map, so a later AddText under the same key changes the text the caller
  // sees.
  return pair ? &pair->value : nullptr;
}

int CStockList::CopyStockPointers(CPtrArray* out) const {
  if (out == nullptr || m_pStocks == nullptr) return 0;
  for (INT_PTR i = 0; i < m_pStocks->GetSize(); ++i) out->Add(m_pStocks->GetAt(i));
  // The size includes whatever the array held before the call.
  return (int)out->GetSize();
}
