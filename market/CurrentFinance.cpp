/*
 * Holds one current-finance record per stock code and, separately, blocks of dated finance
 * reports. The records sit in a map by code text with a numeric index beside it; adding and
 * clearing update both and move a generation number on, by which holders of a record pointer can
 * tell that it may be stale. Loading replaces all records with those of a file. A CFinanceRecords
 * object copies report rows into a block from a replaceable allocator and finds them by date.
 */
#include "market/CurrentFinance.h"

#include "foundation/RecordSort.h"
#include "market/MarketFiles.h"
#include "market/MarketType.h"
#include "market/StockFind.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

CMapStringToPtr* g_finance = nullptr;
// The map's records by the code's six bytes (zero after its end): every row of a pushed answer
// looks its stock up, and the map's text keys compare slowly. Kept with the map.
std::unordered_map<unsigned long long, CurrentFinance*>* g_financeByCode = nullptr;
unsigned long long g_financeGeneration = 1;

// Packs up to six bytes into an integer, the rest zero: "ABC" becomes 0x434241. Longer codes are
// refused and not cut, as two of them could share their first six bytes.
bool CodeKey(const char* code, size_t n, unsigned long long& key) {
  if (n > 6) return false;
  key = 0;
  memcpy(&key, code, n);
  return true;
}
FinanceAllocProc g_alloc = nullptr;
FinanceFreeProc g_free = nullptr;

void* AllocBlock(size_t size) { return g_alloc ? g_alloc(size, 0) : ::operator new(size); }
void FreeBlock(void* block) {
  if (block == nullptr) return;
  if (g_free)
    g_free(block);
  else
    ::operator delete(block);
}

CString CodeField(const char* field) { return CString(field, (int)strnlen(field, 6)); }

// An empty or absent map writes nothing, so an existing file stays as it is.
int WriteCurrentFinance(const CString& path) {
  if (g_finance == nullptr || g_finance->IsEmpty()) return 0;
  std::string bytes(8, '\0');
  CString code;
  void* value;
  for (POSITION pos = g_finance->GetStartPosition(); pos;) {
    g_finance->GetNextAssoc(pos, code, value);
    CurrentFinanceFileRecord record{};
    memcpy(record.szCode, (LPCSTR)code, std::min(code.GetLength(), 6));
    memcpy(record.f, static_cast<CurrentFinance*>(value)->f, sizeof record.f);
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
  }
  WriteFileBytes(path, bytes.data(), bytes.size());
  return 0;
}

}  // namespace

CMapStringToPtr* GetCurrentFinanceMap() { return g_finance; }

int ClearFinanceMap(BOOL deleteMap) {
  if (g_finance == nullptr) return 0;
  CString code;
  void* value;
  for (POSITION pos = g_finance->GetStartPosition(); pos;) {
    g_finance->GetNextAssoc(pos, code, value);
    delete static_cast<CurrentFinance*>(value);
  }
  g_finance->RemoveAll();
  // Record pointers handed out earlier are dangling now; the new generation tells those who kept
  // one.
  ++g_financeGeneration;
  if (g_financeByCode) g_financeByCode->clear();
  if (deleteMap) {
    delete g_finance;
    g_finance = nullptr;
  }
  return 0;
}

int LoadCurrentFinance(LPCSTR path) {
  std::string bytes;
  CString defaultPath;
  const DataFileAction action = LoadSettingsDataFile(path, "curfinance.fin", bytes, &defaultPath);
  if (action == DataFileAction::Write) return WriteCurrentFinance(defaultPath);
  if (g_finance == nullptr) {
    g_finance = new CMapStringToPtr(10);
    const int stocks = CollectStocksOfClass(nullptr, 0);
    g_finance->InitHashTable(stocks > 0 ? stocks : 17);
  }
  // Done before the Missing check, so a missing file leaves an empty map and not the old records.
  ClearFinanceMap(FALSE);
  if (action == DataFileAction::Missing) return 0;
  // A file of broken length is read as far as its records are whole, and named in the run log.
  if (bytes.size() < 8 || (bytes.size() - 8) % sizeof(CurrentFinanceFileRecord) != 0) {
    CString text;
    text.Format("财务数据文件%s长度%d不是整记录，残缺部分未读入", (LPCSTR)defaultPath, (int)bytes.size());
    ReportMarketError(__LINE__, text);
    if (bytes.size() < 8) return 0;
  }
  const size_t records = (bytes.size() - 8) / sizeof(CurrentFinanceFileRecord);
  for (size_t i = 0; i < records; ++i) {
    CurrentFinanceFileRecord record;
    memcpy(&record, bytes.data() + 8 + i * sizeof record, sizeof record);
    auto* value = new CurrentFinance;
    value->nTag = 1;
    memcpy(value->f, record.f, sizeof value->f);
    // The first record of a code wins; a duplicate is refused and still belongs to this loop.
    if (!AddCurrentFinance(CodeField(record.szCode), value)) delete value;
  }
  return (int)g_finance->GetCount();
}

CurrentFinance* FindFinanceRecord(const CodeInfo* code) {
  if (g_finance == nullptr || code == nullptr) return nullptr;
  // The code's text as GetCodeText gives it, on the stack: every row of a push looks its stock up.
  const size_t n = strnlen(code->szCode, 6);
  unsigned long long key;
  // Equal sizes are the sign that the index covers the whole map. A code of more than six
  // characters makes them differ, and the text lookup below answers instead.
  if (g_financeByCode && g_financeByCode->size() == (size_t)g_finance->GetCount() && CodeKey(code->szCode, n, key)) {
    const auto at = g_financeByCode->find(key);
    return at == g_financeByCode->end() ? nullptr : at->second;
  }
  char text[7];
  memcpy(text, code->szCode, n);
  text[n] = 0;
  void* value;
  if (!g_finance->Lookup(text, value)) return nullptr;
  return static_cast<CurrentFinance*>(value);
}

unsigned long long FinanceRecordsGeneration() { return g_financeGeneration; }

BOOL AddCurrentFinance(LPCSTR code, CurrentFinance* value) {
  if (g_finance == nullptr) g_finance = new CMapStringToPtr(10);
  void* existing;
  if (g_finance->Lookup(code, existing)) return FALSE;
  g_finance->SetAt(code, value);
  ++g_financeGeneration;
  if (g_financeByCode == nullptr) g_financeByCode = new std::unordered_map<unsigned long long, CurrentFinance*>;
  unsigned long long key;
  // A longer code is never asked for by a stock's code; the index then stays short of the map and
  // is not used.
  if (CodeKey(code, strlen(code), key)) (*g_financeByCode)[key] = value;
  // Every row of a pushed answer looks its stock up: the chains stay a few codes long however the
  // map was started (a map made before the stock lists were read has the 17 buckets of none).
  g_finance->GrowAsItFills();
  return TRUE;
}

// FreeBlock uses the function installed at the time of freeing, so change the pair together and
// while no CFinanceRecords holds a block.
void SetFinanceAllocator(FinanceAllocProc alloc, FinanceFreeProc free) {
  g_alloc = alloc;
  g_free = free;
}

// The old block is freed first, so data must not point into this object's own records. Null data
// or less than one whole record leaves the object empty.
BOOL CFinanceRecords::Assign(const void* data, int sizeInBytes) {
  FreeBlock(m_pRecords);
  m_pRecords = nullptr;
  m_nSize = 0;
  const int whole = sizeInBytes < 0 ? 0 : sizeInBytes / (int)sizeof(FinanceRecord) * (int)sizeof(FinanceRecord);
  if (data == nullptr || whole == 0) return FALSE;
  m_pRecords = static_cast<FinanceRecord*>(AllocBlock(whole));
  memcpy(static_cast<void*>(m_pRecords), data, whole);
  m_nSize = whole;
  return TRUE;
}

FinanceRecord* CFinanceRecords::GetAt(int index) const {
  if (m_pRecords == nullptr || index < 0 || index >= GetCount()) return nullptr;
  return &m_pRecords[index];
}

void CFinanceRecords::SortByDate() {
  if (GetCount() < 2) return;
  std::stable_sort(m_pRecords, m_pRecords + GetCount(),
                   [](const FinanceRecord& a, const FinanceRecord& b) { return a.nDate < b.nDate; });
}

// Searches start up to but not including end. The sorted way needs ascending dates, as SortByDate
// leaves them, and may answer with a neighbour; the plain scan takes any order and gives the first
// exact match or -1.
int CFinanceRecords::FindByDate(int date, int start, int end, BOOL sorted, BOOL search) const {
  if (GetCount() == 0) return -1;
  if (start < 0) start = 0;
  if (end < 0 || end > GetCount()) end = GetCount();
  if (start >= end) return -1;
  if (sorted) {
    // With dates 10, 20, 30, a search for 25 lands on 20, sees 30 after it and gives 2, the first
    // later row. Dates outside give the nearest end, 5 giving 0 and 40 giving 2, so a result does
    // not prove a match.
    int low = start, high = end - 1, mid = start;
    while (low <= high) {
      mid = (low + high) / 2;
      const int d = m_pRecords[mid].nDate;
      if (d == date) return mid;
      if (mid > start && m_pRecords[mid - 1].nDate < date && date < d) return mid;
      if (mid + 1 < end && d < date && date < m_pRecords[mid + 1].nDate) return mid + 1;
      if (d < date)
        low = mid + 1;
      else
        high = mid - 1;
    }
    return mid;
  }
  if (search) {
    RecordSortDesc desc{reinterpret_cast<BYTE*>(m_pRecords), (SHORT)sizeof(FinanceRecord), 6, KEY_INT32, start, end - 1};
    return SearchFixedRecords(&desc, &date, TRUE);
  }
  for (int i = start; i < end; ++i)
    if (m_pRecords[i].nDate == date) return i;
  return -1;
}

// For a range, count is the index found for the upper date, not the number of rows from first:
// with 20200331, 20200630, 20200930 and 20201231, asking 20200630 to 20201231 gives first 1, count
// 3. Equal bounds ask for one report, -1 meaning the last.
void CFinanceRecords::FindRange(int from, int to, int& first, int& count) const {
  first = 0;
  count = GetCount();
  if (from != to) {
    if (from > 0) first = FindByDate(from, -1, -1, TRUE, FALSE);
    if (from < to) count = FindByDate(to, first, -1, TRUE, FALSE);
    return;
  }
  if (from == -1) {
    first = count - 1;
  } else if (from > 0) {
    first = FindByDate(from, -1, -1, FALSE, TRUE);
    count = first + 1;
  }
}

// Only the first row is checked, so a block is taken to hold a single stock.
BOOL CFinanceRecords::IsInvalidFor(LPCSTR code) const {
  if (GetCount() == 0) return TRUE;
  if (code && *code && strncmp(code, m_pRecords[0].szCode, 6) != 0) return TRUE;
  return m_pRecords[0].nDate < 19710101;
}

void CFinanceRecords::SetKey(int firstKey, int secondKey, LPCSTR code) {
  if (m_pKey == nullptr) {
    m_pKey = static_cast<KeyRecord*>(AllocBlock(sizeof(KeyRecord)));
    memset(static_cast<void*>(m_pKey), 0, sizeof(KeyRecord));
  }
  m_pKey->nFirstKey = firstKey;
  m_pKey->nSecondKey = secondKey;
  // Clearing the whole field keeps the copied text, at most 31 characters, terminated for the
  // strcmp in HasKey.
  memset(m_pKey->szCode, 0, sizeof m_pKey->szCode);
  if (code) strncpy(m_pKey->szCode, code, sizeof m_pKey->szCode - 1);
}

// The first key is not compared; a null code matches a key set without one.
BOOL CFinanceRecords::HasKey(int secondKey, LPCSTR code) const {
  return m_pKey != nullptr && m_pKey->nSecondKey == secondKey && strcmp(m_pKey->szCode, code ? code : "") == 0;
}

void CFinanceRecords::Release() {
  FreeBlock(m_pKey);
  m_pKey = nullptr;
  FreeBlock(m_pRecords);
  m_pRecords = nullptr;
  m_nSize = 0;
}
