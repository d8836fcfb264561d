/*
 * Looks up Hong Kong static records, brokers and memo blocks for a code or a text. CHKStaticData
 * reads the file's index once, then fetches records by offset on demand and caches one integer of
 * them in m_values; changes to it reach the disk in WriteBack, which the destructor also calls.
 * CBrokerTable instead holds its records in memory, with names and seat numbers as keys to them.
 * GetHKStaticData and GetBrokerTable create and load one shared object on first use, and the
 * matching Free functions release it. LoadIdxFile keeps no state of its own.
 */
#include "market/HKStaticData.h"

#include "foundation/TextCodec.h"
#include "market/MarketFiles.h"
#include "market/MarketType.h"

#include <cstring>

namespace {

CHKStaticData* g_hkStatic = nullptr;
CBrokerTable* g_brokers = nullptr;

// At most six characters make the key, and the bounded length copes with a code that fills them
// without a terminator. Index and value cache both use this key, so they match.
CString CodeKey(const CodeInfo& code) { return CString(code.szCode, (int)strnlen(code.szCode, 6)); }

BOOL ReadAt(HANDLE file, DWORD offset, void* buffer, DWORD size) {
  if (SetFilePointer(file, (LONG)offset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return FALSE;
  DWORD read = 0;
  // A short read counts as failure, so a caller does not go on with a partly filled buffer.
  return ReadFile(file, buffer, size, &read, nullptr) && read == size;
}

}  // namespace

CHKStaticData::~CHKStaticData() {
  // The values must be written before the index is freed, because WriteBack finds the record
  // offsets through it.
  WriteBack();
  if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
  FreeIndex();
  delete[] m_pBuffer;
}

void CHKStaticData::FreeIndex() {
  // The map's values point into this array, so both are dropped together.
  delete[] m_pEntries;
  m_pEntries = nullptr;
  m_index.RemoveAll();
}

int CHKStaticData::Load(LPCSTR path) {
  if (m_bLoaded) return GetCount();
  m_strPath = path ? CString(path) : GetMarketFileFolder(MARKET_FOLDER_SETTING) + "hkstatic.dat";
  if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
  m_hFile = CreateFile(m_strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  // Shared exit for errors: it reports, closes the file and leaves m_bLoaded unset, so a later
  // Load starts over.
  auto fail = [this](int line, LPCSTR description) {
    ReportMarketError(line, description);
    if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    return -1;
  };
  if (m_hFile == INVALID_HANDLE_VALUE) return fail(3202, "打开港股静态文件失败");
  m_dwFileSize = GetFileSize(m_hFile, nullptr);
  CodeIndexHead head;
  if (!ReadAt(m_hFile, 0, &head, sizeof head)) return fail(3209, "读港股静态文件头失败");
  if (head.nMagic != CODE_INDEX_MAGIC) return fail(3214, "非法的港股静态文件");
  FreeIndex();
  // The index must lie inside the file.
  if (head.nEntries < 0 || sizeof head + (unsigned long long)head.nEntries * sizeof(CodeIndexEntry) > m_dwFileSize)
    return fail(3229, "读港股静态文件记录索引失败");
  m_pEntries = new CodeIndexEntry[head.nEntries > 0 ? head.nEntries : 1];
  if (head.nEntries > 0 && !ReadAt(m_hFile, sizeof head, m_pEntries, head.nEntries * sizeof(CodeIndexEntry)))
    return fail(3229, "读港股静态文件记录索引失败");
  for (int i = 0; i < head.nEntries; ++i) {
    void* existing;
    const CString key = CodeKey(m_pEntries[i].code);
    // The first entry of a repeated code wins. The map stores addresses inside m_pEntries, so the
    // array must stay in place as long as the index is used.
    if (!m_index.Lookup(key, existing)) m_index.SetAt(key, &m_pEntries[i]);
  }
  m_bLoaded = TRUE;
  return 1;
}

// Gate for Find, Read and RecordSize: it hands out an entry only with the file open, the code
// listed and the record's whole range within the file.
const CodeIndexEntry* CHKStaticData::EntryOf(const CodeInfo* code) const {
  void* entry;
  if (code == nullptr || m_hFile == INVALID_HANDLE_VALUE || !m_index.Lookup(CodeKey(*code), entry)) return nullptr;
  const auto* e = static_cast<const CodeIndexEntry*>(entry);
  // A record that does not lie inside the file is not there.
  if (e->nOffset < 0 || e->nSize <= 0 || (unsigned long long)e->nOffset + e->nSize > m_dwFileSize) return nullptr;
  return e;
}

BOOL CHKStaticData::ReadRecord(const CodeIndexEntry& entry, BYTE* buffer) {
  if (!ReadAt(m_hFile, entry.nOffset, buffer, entry.nSize)) return FALSE;
  int value;
  // The value takes bytes 124 to 127, so shorter records have none. One already cached is kept, so
  // reading a record does not undo an earlier SetValue.
  if (entry.nSize >= HKSTATIC_VALUE_OFFSET + 4 && !m_values.Lookup(CodeKey(entry.code), value)) {
    memcpy(&value, buffer + HKSTATIC_VALUE_OFFSET, 4);
    m_values.SetAt(CodeKey(entry.code), value);
  }
  return TRUE;
}

int CHKStaticData::RecordSize(const CodeInfo* code) const {
  const CodeIndexEntry* entry = EntryOf(code);
  return entry ? entry->nSize : 0;
}

const BYTE* CHKStaticData::Find(const CodeInfo* code) {
  const CodeIndexEntry* entry = EntryOf(code);
  if (entry == nullptr) return nullptr;
  // The buffer is reallocated only when the record size changes. The pointer returned holds good
  // until the next Find, which overwrites or frees it; GetValue may call Find too.
  if (m_nBufferSize != entry->nSize) {
    delete[] m_pBuffer;
    m_pBuffer = new BYTE[entry->nSize];
    m_nBufferSize = entry->nSize;
  }
  return ReadRecord(*entry, m_pBuffer) ? m_pBuffer : nullptr;
}

BOOL CHKStaticData::Read(const CodeInfo* code, BYTE*& buffer) {
  buffer = nullptr;
  const CodeIndexEntry* entry = EntryOf(code);
  if (entry == nullptr) return FALSE;
  buffer = new BYTE[entry->nSize];
  if (ReadRecord(*entry, buffer)) return TRUE;
  delete[] buffer;
  buffer = nullptr;
  return FALSE;
}

int CHKStaticData::GetValue(const CodeInfo* code) {
  if (code == nullptr) return 1;
  int value;
  if (m_values.Lookup(CodeKey(*code), value)) return value;
  // Find is called for its side effect: ReadRecord puts the value into the cache, where the second
  // lookup picks it up. When that fails the answer is 1.
  if (Find(code) && m_values.Lookup(CodeKey(*code), value)) return value;
  return 1;
}

void CHKStaticData::SetValue(const CodeInfo* code, int value) {
  // Changes the cache only; the file follows in WriteBack.
  if (code) m_values.SetAt(CodeKey(*code), value);
}

int CHKStaticData::WriteBack() {
  if (!m_bLoaded) return -1;
  if (m_values.IsEmpty()) return 0;
  // The index was read through a read-only handle: the values go through one opened for writing.
  HANDLE file = CreateFile(m_strPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ReportMarketError(__LINE__, "写港股静态文件失败");
    return (int)m_values.GetCount();
  }
  CString key;
  int value;
  for (POSITION pos = m_values.GetStartPosition(); pos;) {
    m_values.GetNextAssoc(pos, key, value);
    void* found;
    // SetValue accepts codes that the file does not list; they have no record to write to.
    if (!m_index.Lookup(key, found)) continue;
    const auto* entry = static_cast<const CodeIndexEntry*>(found);
    // The same range test as in EntryOf, plus room for the value, so a write stays inside the
    // record and does not lengthen the file. A record at 1000 gets its value at 1124.
    if (entry->nOffset < 0 || entry->nSize < HKSTATIC_VALUE_OFFSET + 4 ||
        (unsigned long long)entry->nOffset + entry->nSize > m_dwFileSize)
      continue;
    DWORD written;
    if (SetFilePointer(file, entry->nOffset + HKSTATIC_VALUE_OFFSET, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER)
      WriteFile(file, &value, 4, &written, nullptr);
  }
  CloseHandle(file);
  // Counts the cached values, including those skipped above.
  return (int)m_values.GetCount();
}

CHKStaticData* GetHKStaticData() {
  if (g_hkStatic == nullptr) {
    g_hkStatic = new CHKStaticData;
    // The result is not looked at: without the file the object still exists, finds no records and
    // answers 1 for values not set.
    g_hkStatic->Load();
  }
  return g_hkStatic;
}

const BYTE* FindHKStatic(const CodeInfo* code) { return GetHKStaticData()->Find(code); }
BOOL ReadHKStaticRecord(const CodeInfo* code, BYTE*& buffer) { return GetHKStaticData()->Read(code, buffer); }
int GetHKStaticValue(const CodeInfo* code) { return GetHKStaticData()->GetValue(code); }

int GetHKStaticRecordSize(const CodeInfo* code) {
  CHKStaticData* data = GetHKStaticData();
  return data ? data->RecordSize(code) : 0;
}

BOOL SetHKStaticEntry(const CodeInfo* code, int value) {
  GetHKStaticData()->SetValue(code, value);
  return TRUE;
}

void FreeHKStaticData(BOOL deleteData) {
  if (g_hkStatic == nullptr) return;
  // Deleting also writes the cached values back, through the destructor. Otherwise the object
  // stays with its values but without an index, so records are no longer found.
  if (deleteData) {
    delete g_hkStatic;
    g_hkStatic = nullptr;
  } else {
    g_hkStatic->FreeIndex();
  }
}

namespace {

CString ReadDetail(LPCSTR format, int i, LPCSTR file) {
  CString key;
  key.Format(format, i);
  char value[1024] = {};
  GetPrivateProfileString("DETAIL", key, "", value, sizeof value, file);
  return value;
}

void CopyField(char* field, int size, const CString& text) {
  memset(field, 0, size);
  // At most size - 1 bytes are copied over the zeros, so the field stays terminated: a name of 40
  // bytes keeps 35 in a field of 36.
  memcpy(field, (LPCSTR)text, text.GetLength() < size - 1 ? text.GetLength() : size - 1);
}

}  // namespace

int CBrokerTable::Load(LPCSTR path) {
  const CString file = path ? CString(path) : GetMarketFileFolder(MARKET_FOLDER_SETTING) + "broker.ini";
  // A default that tells a missing "NUM" from a count of 0.
  const int absent = (int)0x80000000;
  const int count = (int)GetPrivateProfileInt("BROKER", "NUM", absent, file);
  if (count == absent) return -1;
  for (int i = 0; i < count; ++i) {
    const CString name = ReadDetail("NC%01d", i, file), second = ReadDetail("NE%01d", i, file);
    const int first = atoi(ReadDetail("CS%01d", i, file)), last = atoi(ReadDetail("CE%01d", i, file));
    const CString tel = ReadDetail("TEL%01d", i, file), others = ReadDetail("CO%01d", i, file);
    CStringArray extra;
    SplitString(others, ",", extra);
    // The seats are the range, both ends included, plus the single ones: 100 to 103 with two extra
    // make 2 + 103 - 100 + 1 = 6.
    const long long seats = (long long)extra.GetSize() + last - first + 1;
    if (seats <= 0 || seats > 200) continue;
    const size_t size = sizeof(BrokerRecord) + 4 * (size_t)seats;
    // The seat numbers lie in the same block right behind the record, so it is allocated as raw
    // bytes and must be released with ::operator delete, not plain delete.
    auto* record = static_cast<BrokerRecord*>(::operator new(size));
    memset(static_cast<void*>(record), 0, size);
    CopyField(record->szSecondName, sizeof record->szSecondName, second);
    CopyField(record->szName, sizeof record->szName, name);
    CopyField(record->szTel, sizeof record->szTel, tel);
    record->nSeats = (int)seats;
    int at = 0;
    for (int seat = first; seat <= last; ++seat, ++at) {
      CString text;
      // Seat 7 becomes "0007". Four bytes are stored without a terminator, so readers must bound
      // the length, as Add does.
      text.Format("%04d", seat);
      memcpy(record->Seat(at), (LPCSTR)text, 4);
    }
    for (INT_PTR e = 0; e < extra.GetSize(); ++e, ++at)
      memcpy(record->Seat(at), (LPCSTR)extra[e], extra[e].GetLength() < 4 ? extra[e].GetLength() : 4);
    // Add takes ownership only when it returns TRUE; a refused record is freed here.
    if (!Add(record)) ::operator delete(record);
  }
  return GetCount();
}

BOOL CBrokerTable::Add(BrokerRecord* record) {
  if (record == nullptr || record->szName[0] == 0 || Lookup(record->szName) != nullptr) return FALSE;
  m_records.Add(record);
  auto map = [&](const CString& key) {
    void* existing;
    // The first broker to claim a key keeps it, so a seat number listed twice leads to the earlier
    // one.
    if (!key.IsEmpty() && !m_keys.Lookup(key, existing)) m_keys.SetAt(key, record);
  };
  map(CString(record->szName, (int)strnlen(record->szName, 36)));
  map(CString(record->szSecondName, (int)strnlen(record->szSecondName, 36)));
  for (int i = 0; i < record->nSeats; ++i) map(CString(record->Seat(i), (int)strnlen(record->Seat(i), 4)));
  return TRUE;
}

BrokerRecord* CBrokerTable::Lookup(const CString& key) const {
  void* record;
  if (key.IsEmpty() || !m_keys.Lookup(key, record)) return nullptr;
  return static_cast<BrokerRecord*>(record);
}

void CBrokerTable::Free() {
  // Several keys may point to one record; freeing through the record list releases each just once.
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i) ::operator delete(m_records[i]);
  m_records.RemoveAll();
  m_keys.RemoveAll();
}

CBrokerTable* GetBrokerTable() {
  if (g_brokers == nullptr) {
    g_brokers = new CBrokerTable;
    g_brokers->Load();
  }
  return g_brokers;
}

BrokerRecord* FindBroker(LPCSTR text) {
  if (text == nullptr || *text == 0) return nullptr;
  return GetBrokerTable()->Lookup(text);
}

void FreeBrokerTable(BOOL deleteTable) {
  if (g_brokers == nullptr) return;
  // With deleteTable false the emptied table stays in place, and GetBrokerTable does not load it
  // again.
  g_brokers->Free();
  if (deleteTable) {
    delete g_brokers;
    g_brokers = nullptr;
  }
}

int LoadIdxFile(const CodeInfo* code, CPtrArray& records) {
  // Blocks from an earlier call are freed first, so the list must come in empty or holding only
  // blocks made with new BYTE[].
  for (INT_PTR i = 0; i < records.GetSize(); ++i) delete[] static_cast<BYTE*>(records[i]);
  records.RemoveAll();
  if (code == nullptr) return 0;
  CString text = GetCodeText(code);
  text.TrimRight(' ');
  if (text.IsEmpty()) return 0;
  std::string bytes;
  if (!ReadFileBytes(GetMarketFileFolder(MARKET_FOLDER_MEMO) + text + "\\" + text + ".idx", bytes)) return 0;
  // Only whole records are taken: 700 bytes give two, and the last 30 are ignored.
  for (size_t at = 0; at + MEMO_RECORD_SIZE <= bytes.size(); at += MEMO_RECORD_SIZE) {
    auto* record = new BYTE[MEMO_RECORD_SIZE];
    record[163] = record[194] = 0xFF;
    memcpy(record, bytes.data() + at, MEMO_RECORD_SIZE);
    records.Add(record);
  }
  return (int)records.GetSize();
}
