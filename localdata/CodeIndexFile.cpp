/*
 * Keeps a market's cache in one file: a header, a directory of fixed-size entries, then data
 * blocks of varying size. After Open, LoadDirectory accepts or rebuilds the header and directory
 * and copies the locator of each entry into the code map. Reads and writes for a code then start
 * at FindLocator, whose result holds the file offsets to seek to. WriteData changes that locator
 * in the map and afterwards writes it back to its directory entry. File exceptions become a 0 or
 * null result.
 */
#include "localdata/CodeIndexFile.h"

#include "localdata/StoreFile.h"
#include "market/MarketType.h"
#include "market/StockFind.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Runs a file operation; a file exception gives `failed`.
template <class Body>
auto Guarded(decltype(std::declval<Body>()()) failed, Body body) {
  // Only CFileException is caught. Another exception, such as one from a failed allocation, passes
  // through to the caller.
  try {
    return body();
  } catch (CFileException* e) {
    // MFC throws this exception by pointer, so the handler has to release it.
    e->Delete();
    return failed;
  }
}

// Takes six characters by count, so szCode needs no terminator. Filling the map and looking up
// both build the key here, so the two agree.
CString KeyOf(const CodeInfo& code) { return CString(code.szCode, 6); }

}  // namespace

CCodeIndexFile::~CCodeIndexFile() { CloseFile(); }

// A file already held is kept, and path and truncate are then ignored. The result is 0 while the
// map is still empty, even though the file was opened; IsOpen tells the two cases apart.
int CCodeIndexFile::Open(LPCSTR path, BOOL truncate) {
  if (m_pFile == nullptr) {
    auto file = std::make_unique<CFile>();
    const UINT share = CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary;
    CFileStatus status;
    const BOOL exists = CFile::GetStatus(path, status);
    // modeCreate would empty a file that exists, so it is added only when there is none.
    BOOL ok = file->Open(path, exists ? share : (share | CFile::modeCreate));
    // A folder the terminal may only read still serves what the cache holds; writes then fail one by one.
    if (!ok && exists && !truncate) ok = file->Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary);
    // If emptying fails, ok turns FALSE and the unique_ptr closes and frees the file, so no
    // half-prepared file is held.
    if (ok && exists && truncate) ok = Guarded(FALSE, [&] { file->SetLength(0); return TRUE; });
    if (ok) m_pFile = file.release();
    m_blocksKnown = false;
  }
  return m_pFile && m_pCodeMap && m_pCodeMap->GetCount() > 0 ? 1 : 0;
}

void CCodeIndexFile::CloseFile() {
  if (m_pFile) {
    // Abort closes without throwing, unlike Close, which matters because the destructor comes
    // through here. The code map and its locators are left alone.
    m_pFile->Abort();
    delete m_pFile;
    m_pFile = nullptr;
  }
  m_blocksKnown = false;
}

int CCodeIndexFile::CompareHeader(const CodeIndexHeader* a, const CodeIndexHeader* b) {
  // A missing header counts as different, so it can never pass as a match.
  if (a == nullptr || b == nullptr) return 1;
  // The comparison covers the raw bytes, so unused fields and padding in the expected header must
  // be filled the same way each time.
  const int r = memcmp(a, b, sizeof(CodeIndexHeader));
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int CCodeIndexFile::WriteHeader(const CodeIndexHeader* header) {
  if (m_pFile == nullptr || header == nullptr) return 0;
  return Guarded(0, [&] {
    m_pFile->SeekToBegin();
    m_pFile->Write(header, sizeof *header);
    return 1;
  });
}

int CCodeIndexFile::ReadHeader(CodeIndexHeader* header) {
  if (m_pFile == nullptr || header == nullptr) return 0;
  return Guarded(0, [&] {
    m_pFile->SeekToBegin();
    return m_pFile->Read(header, sizeof *header) == sizeof *header ? 1 : 0;
  });
}

// The expected header is changed as well: its count is set from the codes before the comparison,
// since CompareHeader looks at the count too.
int CCodeIndexFile::LoadDirectory(CodeIndexHeader* expected, const CStockInfoArray* codes, BOOL rebuild) {
  if (m_pFile == nullptr || expected == nullptr || GetCodeMap() == nullptr) return 0;
  CMapStringToPtr* map = GetCodeMap();
  CDiskLock lock;
  m_blocksKnown = false;
  // The directory holds the first codes only; a larger market is compared by what its file can
  // record, or its cache would be thrown away at every load.
  expected->nCodeCount = codes ? std::min((int)codes->GetSize(), CODE_INDEX_MAX_CODES) : 0;
  return Guarded(0, [&]() -> int {
    // Stays true for an empty, cut, foreign or rebuilt file; the directory is then written anew
    // instead of read.
    bool fresh = true;
    const ULONGLONG length = m_pFile->GetLength();
    if (length > sizeof(CodeIndexHeader)) {
      CodeIndexHeader found{};
      m_pFile->SeekToBegin();
      m_pFile->Read(&found, sizeof found);
      const int count = std::min(found.nCodeCount, CODE_INDEX_MAX_CODES);
      // A directory cut short is as foreign as another header: the cache starts over.
      const bool whole = count > 0 && length >= sizeof found + (ULONGLONG)count * sizeof(CodeIndexDirEntry);
      if (rebuild || CompareHeader(&found, expected) != 0 || !whole) {
        m_pFile->SetLength(0);
      } else {
        // CompareHeader is virtual, so an override may accept a header with another count. The
        // number of entries in the file then decides.
        expected->nCodeCount = found.nCodeCount;
        fresh = false;
      }
    } else if (length > 0) {
      m_pFile->SetLength(0);
    }
    if (expected->nCodeCount <= 0) return 0;
    if (expected->nCodeCount > CODE_INDEX_MAX_CODES) expected->nCodeCount = CODE_INDEX_MAX_CODES;
    const int count = expected->nCodeCount;
    if (fresh && (codes == nullptr || codes->GetSize() < count)) return 0;
    // The table can only be sized while the map is empty. 1000 codes give 1200 buckets, which
    // keeps the chains short.
    if (map->GetCount() == 0) map->InitHashTable((UINT)(count * 1.2));
    std::vector<CodeIndexDirEntry> entries(count);
    if (fresh) {
      for (int i = 0; i < count; ++i) {
        CodeIndexDirEntry& e = entries[i];
        // Zeroing leaves nDataOffset at 0, the mark of a code without a block, so its next
        // WriteData places a new one.
        memset(&e, 0, sizeof e);
        e.code = codes->GetAt(i)->m_code;
        // The offset points past the CodeInfo at the start of entry i, to the record itself.
        // WriteLocator, WritePayload and ReadRecord all count from there.
        e.record.head.nRecordOffset = (int)(sizeof(CodeIndexHeader) + (size_t)i * sizeof e + sizeof(CodeInfo));
      }
      m_pFile->SeekToBegin();
      m_pFile->Write(expected, sizeof *expected);
      m_pFile->Write(entries.data(), (UINT)(entries.size() * sizeof(CodeIndexDirEntry)));
    } else {
      m_pFile->Seek(sizeof(CodeIndexHeader), CFile::begin);
      const UINT want = (UINT)(entries.size() * sizeof(CodeIndexDirEntry));
      if (m_pFile->Read(entries.data(), want) != want) return 0;
    }
    for (const CodeIndexDirEntry& e : entries) {
      const CString key = KeyOf(e.code);
      void* value = nullptr;
      if (map->Lookup(key, value)) {
        // A known code keeps its locator's address and only the contents change, so pointers from
        // FindLocator stay usable. When two entries have the same key, the later one wins.
        memcpy(value, &e.record.head, sizeof(CodeIndexLocator));
      } else {
        BYTE* locator = new BYTE[sizeof(CodeIndexLocator)];
        memcpy(locator, &e.record.head, sizeof(CodeIndexLocator));
        map->SetAt(key, locator);
      }
    }
    return 1;
  });
}

// The key comes from the stock found, not from the argument, so a code missing from the stock list
// gives null even if the directory has it. The result points into the map: changes made through it
// are seen by later lookups.
CodeIndexLocator* CCodeIndexFile::FindLocator(const CodeInfo* code) {
  CMapStringToPtr* map = GetCodeMap();
  if (map == nullptr || code == nullptr) return nullptr;
  CStockInfo* stock = FindStockByCode(code, FALSE);
  if (stock == nullptr) return nullptr;
  void* value = nullptr;
  if (!map->Lookup(KeyOf(stock->m_code), value)) return nullptr;
  return static_cast<CodeIndexLocator*>(value);
}

// Writes only the head of the record, so the payload behind it is kept. The caller must have
// checked that the file is open and the locator is not null.
int CCodeIndexFile::WriteLocator(const CodeIndexLocator* locator) {
  return Guarded(0, [&] {
    m_pFile->Seek(locator->nRecordOffset, CFile::begin);
    m_pFile->Write(locator, sizeof *locator);
    return 1;
  });
}

int CCodeIndexFile::BlockCapacity(int offset) {
  // The starts are gathered from the map on first use and kept until Open, CloseFile,
  // LoadDirectory or ForgetBlocks drops them.
  if (!m_blocksKnown) {
    m_blockStarts.clear();
    CString key;
    void* value;
    for (POSITION pos = m_pCodeMap ? m_pCodeMap->GetStartPosition() : nullptr; pos;) {
      m_pCodeMap->GetNextAssoc(pos, key, value);
      const int start = static_cast<CodeIndexLocator*>(value)->nDataOffset;
      if (start > 0) m_blockStarts.push_back(start);
    }
    std::sort(m_blockStarts.begin(), m_blockStarts.end());
    m_blocksKnown = true;
  }
  // Finds the first start beyond this block. With starts 1000 and 5000 in a file of 9000 bytes,
  // both blocks have 4000 bytes. The result is 0 if the file ends before the block.
  auto next = std::upper_bound(m_blockStarts.begin(), m_blockStarts.end(), offset);
  const LONGLONG end = next != m_blockStarts.end() ? *next : (LONGLONG)m_pFile->GetLength();
  return (int)std::max<LONGLONG>(0, end - offset);
}

int CCodeIndexFile::WriteData(const CodeInfo* code, const void* source, int length, int reserve) {
  if (m_pFile == nullptr || source == nullptr || length <= 0) return 0;
  CodeIndexLocator* locator = FindLocator(code);
  if (locator == nullptr) return 0;
  const BYTE* bytes = static_cast<const BYTE*>(source);
  CDiskLock lock;
  const bool ok = Guarded(false, [&] {
    // Offset 0 belongs to the header, so it can stand for a code that has no block yet.
    if (locator->nDataOffset == 0) {
      if (reserve <= 0) return false;
      // The first write takes max(length, reserve) bytes straight from source, so source must be
      // readable that far, not just for length bytes.
      const int size = std::max(length, reserve);
      locator->nDataOffset = (int)m_pFile->SeekToEnd();
      locator->nDataLength = length;
      m_pFile->Write(bytes, (UINT)size);
      // The new block lies behind the others, so appending its start keeps the list sorted for the
      // binary searches.
      if (m_blocksKnown) m_blockStarts.push_back(locator->nDataOffset);
    } else if (length > TICK_RING_SIZE) {
      // A write longer than the ring replaces only what follows the ring; the first TICK_RING_SIZE
      // bytes of source are not used. For a capacity of 50000 and a length of 50100, the moved
      // block gets 100000 bytes.
      const int capacity = BlockCapacity(locator->nDataOffset);
      if (length > capacity) {
        // The block is full: carry its ring to the end of the file with room to grow, so the
        // next code's block is never written over.
        std::vector<BYTE> block((size_t)std::max(length, 2 * capacity), 0);
        m_pFile->Seek(locator->nDataOffset, CFile::begin);
        m_pFile->Read(block.data(), (UINT)std::min(capacity, TICK_RING_SIZE));
        memcpy(block.data() + TICK_RING_SIZE, bytes + TICK_RING_SIZE, (size_t)(length - TICK_RING_SIZE));
        const int old = locator->nDataOffset;
        locator->nDataOffset = (int)m_pFile->SeekToEnd();
        m_pFile->Write(block.data(), (UINT)block.size());
        if (m_blocksKnown) {
          // With the old start gone, the space left behind counts towards the capacity of the
          // block before it.
          m_blockStarts.erase(std::lower_bound(m_blockStarts.begin(), m_blockStarts.end(), old));
          m_blockStarts.push_back(locator->nDataOffset);
        }
      } else {
        m_pFile->Seek(locator->nDataOffset + TICK_RING_SIZE, CFile::begin);
        m_pFile->Write(bytes + TICK_RING_SIZE, (UINT)(length - TICK_RING_SIZE));
      }
      locator->nDataLength = length;
    } else {
      // A write no longer than the ring goes over the start of the block and leaves nDataLength as
      // it was.
      m_pFile->Seek(locator->nDataOffset, CFile::begin);
      m_pFile->Write(bytes, (UINT)length);
    }
    return true;
  });
  if (!ok) return 0;
  // The locator goes to the file after the data, so a stop in the middle of a move leaves the
  // directory pointing at the old block.
  return WriteLocator(locator);
}

// Needs the whole block: a file that ends inside it gives null. The record is an extra, and a
// failure to read it does not change the result.
CDataBuffer* CCodeIndexFile::ReadData(const CodeInfo* code, CDataBuffer* target, void* record, int recordLength) {
  if (m_pFile == nullptr || target == nullptr) return nullptr;
  CodeIndexLocator* locator = FindLocator(code);
  if (locator == nullptr || locator->nDataOffset == 0 || locator->nDataLength <= 0) return nullptr;
  const bool ok = Guarded(false, [&] {
    if (!target->Allocate(locator->nDataLength)) return false;
    m_pFile->Seek(locator->nDataOffset, CFile::begin);
    return m_pFile->Read(target->Data, (UINT)target->Length) == (UINT)target->Length;
  });
  if (!ok) return nullptr;
  if (record && recordLength > 0) ReadRecord(code, record, recordLength);
  return target;
}

CDataBuffer* CCodeIndexFile::ReadDataAsFarAsStored(const CodeInfo* code, CDataBuffer* target, void* record,
                                                   int recordLength) {
  if (m_pFile == nullptr || target == nullptr) return nullptr;
  CodeIndexLocator* locator = FindLocator(code);
  if (locator == nullptr || locator->nDataOffset <= 0 || locator->nDataLength <= 0) return nullptr;
  const bool ok = Guarded(false, [&] {
    const ULONGLONG length = m_pFile->GetLength();
    if (length <= (ULONGLONG)locator->nDataOffset) return false;
    // For a block at 1000 with a recorded length of 500, a file of 1200 bytes gives 200.
    const int stored = (int)std::min<ULONGLONG>(locator->nDataLength, length - locator->nDataOffset);
    if (!target->Allocate(stored)) return false;
    m_pFile->Seek(locator->nDataOffset, CFile::begin);
    target->Length = (int)m_pFile->Read(target->Data, (UINT)stored);
    return target->Length > 0;
  });
  if (!ok) return nullptr;
  if (record && recordLength > 0) ReadRecord(code, record, recordLength);
  return target;
}

int CCodeIndexFile::WritePayload(const CodeInfo* code, const void* source, int offset, int length) {
  if (m_pFile == nullptr || source == nullptr || offset < 0 || length <= 0) return 0;
  // Keeps the write inside this record's payload, so the next directory entry is not touched.
  if (offset + length > CODE_INDEX_PAYLOAD) return 0;
  CodeIndexLocator* locator = FindLocator(code);
  if (locator == nullptr) return 0;
  CDiskLock lock;
  return Guarded(0, [&] {
    m_pFile->Seek(locator->nRecordOffset + (int)sizeof(CodeIndexLocator) + offset, CFile::begin);
    m_pFile->Write(source, (UINT)length);
    return 1;
  });
}

int CCodeIndexFile::ReadRecord(const CodeInfo* code, void* buffer, int length) {
  if (m_pFile == nullptr || buffer == nullptr || length < 1) return 0;
  // A longer request is cut to one record and still gives 1; the rest of the buffer is not
  // written.
  length = std::min(length, (int)sizeof(CodeIndexRecord));
  CodeIndexLocator* locator = FindLocator(code);
  if (locator == nullptr) return 0;
  return Guarded(0, [&] {
    m_pFile->Seek(locator->nRecordOffset, CFile::begin);
    return m_pFile->Read(buffer, (UINT)length) == (UINT)length ? 1 : 0;
  });
}

CDataBuffer* CCodeIndexFile::ReadDirectory(int* count) {
  CDataBuffer& directory = m_directory;
  if (count) *count = 0;
  if (m_pFile == nullptr) return nullptr;
  return Guarded((CDataBuffer*)nullptr, [&]() -> CDataBuffer* {
    const ULONGLONG length = m_pFile->GetLength();
    if (length <= sizeof(CodeIndexHeader)) return nullptr;
    CodeIndexHeader header{};
    m_pFile->SeekToBegin();
    m_pFile->Read(&header, sizeof header);
    if (header.nMagic != CODE_INDEX_MAGIC || header.nCodeCount <= 0) return nullptr;
    // Never more entries than the file holds.
    const ULONGLONG room = (length - sizeof header) / sizeof(CodeIndexDirEntry);
    const int n = (int)std::min<ULONGLONG>(room, (ULONGLONG)std::min(header.nCodeCount, CODE_INDEX_MAX_CODES));
    if (count) *count = n;
    if (n <= 0 || !directory.Allocate(n * (int)sizeof(CodeIndexDirEntry))) return nullptr;
    // Reads on from where the header read stopped, which is the first directory entry.
    m_pFile->Read(directory.Data, (UINT)directory.Length);
    return &directory;
  });
}
