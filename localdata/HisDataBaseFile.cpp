/*
 * Keeps blocks of records by day in one file: a header, an index of fixed capacity, then the
 * blocks. The constructor takes the disk lock, which Close gives back, and sets the header
 * expected for the kind. LoadIndex has to succeed next, since ReadDay and WriteDay return 0 while
 * the index in memory is empty. WriteDay keeps that index sorted by date and writes it back, and
 * ReadDay relies on the order to count days backwards.
 */
#include "localdata/HisDataBaseFile.h"

#include "foundation/RecordSort.h"
#include "localdata/StoreFile.h"

#include <algorithm>
#include <cstring>
#include <memory>

#define HISDB_SOURCE "HisDataBaseFile"

namespace {

struct KindSizes {
  int kind;
  int capacity;
  WORD recordSize;
  WORD entrySize;
};
// Per kind: days kept, bytes per record, bytes per index entry. LoadIndex compares them with the
// file's header, so changing a number makes existing files foreign.
const KindSizes kKinds[] = {
    {HISDB_DAY_RECORDS, 250, 96, 16}, {HISDB_TREND, 250, 20, 16 + HISDB_DAY_HEAD_SIZE},
    {HISDB_TICK, 250, 24, 16},        {HISDB_TICK16, 250, 16, 16},
    {HISDB_SMALL, 12, 16, 16},
};

}  // namespace

// If the file cannot be opened, m_pFile stays null and the reading and writing methods return 0;
// the lock is held all the same until Close.
CHisDataBaseFile::CHisDataBaseFile(LPCSTR path, int kind) : m_bLocked(LockDisk()), m_strPath(path) {
  auto file = std::make_unique<CFile>();
  if (!file->Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::shareDenyNone | CFile::modeReadWrite |
                            CFile::typeBinary))
    return;
  m_pFile = file.release();
  m_header.nKind = kind;
  m_header.nStamp = (int)CTime::GetCurrentTime().GetTime();
  m_header.nVersion = HISDB_VERSION;
  for (const KindSizes& k : kKinds) {
    if (k.kind != kind) continue;
    m_header.nCapacity = k.capacity;
    m_header.wRecordSize = k.recordSize;
    m_header.wIndexEntrySize = k.entrySize;
    return;
  }
  ReportStoreError(STORE_MODULE, HISDB_SOURCE, __LINE__, "Close file fialed!");
}

void CHisDataBaseFile::Report(int line, CFileException* e) { ReportFileException(STORE_MODULE, HISDB_SOURCE, line, e); }

void CHisDataBaseFile::Close() {
  if (m_pFile) {
    try {
      m_pFile->Close();
    } catch (CFileException* e) {
      e->Delete();
      ReportStoreError(STORE_MODULE, HISDB_SOURCE, __LINE__, "Close file fialed!");
      m_pFile->Abort();
    }
    delete m_pFile;
    m_pFile = nullptr;
  }
  m_index.clear();
  // Unlocked only after the file is closed, so the next holder finds it fully written. Clearing
  // the flag keeps a second Close from unlocking again.
  if (m_bLocked) UnlockDisk();
  m_bLocked = FALSE;
}

// With keepForeign a file whose header does not match is left untouched and 0 is returned; without
// it the file is emptied and started anew.
int CHisDataBaseFile::LoadIndex(BOOL keepForeign) {
  m_index.clear();
  if (m_pFile == nullptr || m_header.wRecordSize == 0) return 0;
  try {
    HisDbHeader found{};
    m_pFile->SeekToBegin();
    const UINT got = m_pFile->Read(&found, sizeof found);
    // nDayCount is checked against the capacity because it later bounds accesses to the index.
    const bool match = got == sizeof found && found.nCapacity >= found.nDayCount && found.nDayCount >= 0 &&
                       found.wRecordSize != 0 && found.wIndexEntrySize != 0 && found.nCapacity == m_header.nCapacity &&
                       found.wRecordSize == m_header.wRecordSize && found.wIndexEntrySize == m_header.wIndexEntrySize &&
                       found.nKind == m_header.nKind && found.nVersion == m_header.nVersion;
    if (match) {
      m_header = found;
    } else if (keepForeign) {
      // An empty file, as the constructor creates for a missing one, is refused without a report.
      if (got > 0) ReportRefusedFile(HISDB_SOURCE, __LINE__, m_strPath, "not a file of the kind asked for");
      return 0;
    } else {
      if (m_pFile->GetLength() > 0) {
        CString text;
        text.Format("File:%s, foreign header of kind %d started over", (LPCSTR)m_strPath, found.nKind);
        ReportStoreError(STORE_MODULE, HISDB_SOURCE, __LINE__, text);
      }
      m_header.nDayCount = 0;
      m_pFile->SetLength(0);
      m_pFile->SeekToBegin();
      m_pFile->Write(&m_header, sizeof m_header);
    }
    // Zeroed first: a file just started over has no index on disk yet, so the read brings nothing
    // and the entries stay empty.
    m_index.assign((size_t)m_header.nCapacity * m_header.wIndexEntrySize, 0);
    m_pFile->Seek(sizeof(HisDbHeader), CFile::begin);
    m_pFile->Read(m_index.data(), (UINT)m_index.size());
    return 1;
  } catch (CFileException* e) {
    Report(__LINE__, e);
    m_index.clear();
    return 0;
  }
}

int CHisDataBaseFile::FindDate(int date) {
  for (int i = 0; i < m_header.nDayCount; ++i)
    if (IsValidDate(Entry(i).nDate) && Entry(i).nDate == date) return i;
  return -1;
}

// A positive `day` is a date, 0 means currentDate, and a negative one counts back from it. A null
// target asks for the index entry alone.
int CHisDataBaseFile::ReadDay(CDataBuffer* target, void* entryCopy, int day, int start, int count, int currentDate) {
  if (m_pFile == nullptr || (target == nullptr && entryCopy == nullptr) || m_index.empty() || m_header.nDayCount < 1)
    return 0;
  int index = -1;
  if (day < 0) {
    const HisDbIndexEntry& last = Entry(m_header.nDayCount - 1);
    // With 5 days stored, -1 gives index 3, the day before the last. If currentDate is later than
    // the last stored day, that day is itself the previous one, so -1 becomes 0 and gives index 4.
    if (currentDate > last.nDate) ++day;
    if (IsWellFormed(last) && day >= -m_header.nDayCount) index = m_header.nDayCount - 1 + day;  // day may be INT_MIN
  } else {
    index = FindDate(day == 0 ? currentDate : day);
  }
  if (index < 0 || index >= m_header.nDayCount || !IsValidDate(Entry(index).nDate)) return 0;
  const HisDbIndexEntry entry = Entry(index);
  if (start == -1) {
    start = 0;
    count = entry.wRecordCount;
  } else {
    count = std::min(count, (int)entry.wRecordCount);
  }
  const int size = m_header.wRecordSize;
  // `start` counts back from the newest record: of 100 records, start 10 and count 20 read from
  // record 70. A range reaching back before the block is moved to its beginning with the same
  // count.
  LONGLONG first = entry.nDataOffset + (LONGLONG)size * (entry.wRecordCount - start - count);
  if (first < entry.nDataOffset) first = entry.nDataOffset;
  // Copies the whole entry, so the caller's memory must hold the kind's entry size, including the
  // day head for HISDB_TREND.
  if (entryCopy) memcpy(entryCopy, &Entry(index), m_header.wIndexEntrySize);
  if (target == nullptr) return 1;
  if (!target->Allocate(count * size)) return 0;
  try {
    m_pFile->Seek(first, CFile::begin);
    if (m_pFile->Read(target->Data, (UINT)target->Length) != (UINT)target->Length) {
      // The day's block runs past the end of the file: refuse it rather than hand out zeros.
      CString text;
      text.Format("File:%s, day %d cut short", (LPCSTR)m_strPath, entry.nDate);
      ReportStoreError(STORE_MODULE, HISDB_SOURCE, __LINE__, text);
      target->Free();
      return 0;
    }
  } catch (CFileException* e) {
    Report(__LINE__, e);
    target->Free();
    return 0;
  }
  return target->IsValid() ? 1 : 0;
}

// The count is stored in 16 bits, hence the upper limit. A date already present is rewritten in
// its own entry.
int CHisDataBaseFile::WriteDay(const void* records, int count, const void* entry, int date) {
  if (m_pFile == nullptr || m_index.empty() || count <= 0 || count > 0xFFFF || records == nullptr) return 0;
  const int size = m_header.wRecordSize;
  // The first byte behind the index; no block may begin before it.
  const int lowest = (int)sizeof(HisDbHeader) + m_header.wIndexEntrySize * m_header.nCapacity;
  try {
    int index = FindDate(date);
    if (index < 0) {
      if (m_header.nDayCount < m_header.nCapacity) {
        index = m_header.nDayCount++;
        memset(&Entry(index), 0, m_header.wIndexEntrySize);
        // The new entry has no space yet, so the growth branch below places its block.
        Entry(index).nDataOffset = (int)m_pFile->GetLength();
      } else {
        // The oldest day makes room; its block is reused, so a full file stops growing.
        index = 0;
      }
    }
    HisDbIndexEntry* e = &Entry(index);
    if (e->nDataOffset < lowest) e->nDataOffset = lowest;
    // A block that has become too small is cut out and set at the file's end. With 24-byte
    // records, space 100 and offset 10000, the data from 12400 on slide down by 2400, and an entry
    // at 15000 then points to 12600.
    if (count > e->wRecordSpace) {
      const LONGLONG length = (LONGLONG)m_pFile->GetLength();
      const LONGLONG blockEnd = (LONGLONG)e->nDataOffset + (LONGLONG)e->wRecordSpace * size;
      const int moved = e->wRecordSpace * size;
      if (moved > 0 && length > blockEnd) {
        std::vector<BYTE> tail((size_t)(length - blockEnd));
        m_pFile->Seek(blockEnd, CFile::begin);
        m_pFile->Read(tail.data(), (UINT)tail.size());
        m_pFile->Seek(e->nDataOffset, CFile::begin);
        m_pFile->Write(tail.data(), (UINT)tail.size());
        m_pFile->SetLength(length - moved);
        const int from = e->nDataOffset;
        for (int i = 0; i < m_header.nCapacity; ++i) {
          HisDbIndexEntry& other = Entry(i);
          if (!IsWellFormed(other)) break;
          if (other.nDataOffset > from) other.nDataOffset -= moved;
        }
      }
      // A file just started over holds only its header, so its length lies before the end of the
      // index and `lowest` applies.
      e->nDataOffset = (int)std::max<LONGLONG>(m_pFile->GetLength(), lowest);
      e->wRecordSpace = 0;
    }
    if (e->nDataOffset < lowest) e->nDataOffset = lowest;
    if (entry) {
      // The caller's entry brings its other bytes (the day head); where the block lies and how
      // much it holds stay the file's own.
      const int offset = e->nDataOffset;
      const WORD space = e->wRecordSpace;
      memcpy(e, entry, m_header.wIndexEntrySize);
      e->nDataOffset = offset;
      e->wRecordSpace = space;
    }
    e->nDate = date;
    e->wRecordCount = (WORD)count;
    // The space never shrinks here: 200 records written into space for 300 leave room to grow
    // without moving the block.
    if (e->wRecordSpace < count) e->wRecordSpace = (WORD)count;
    m_pFile->Seek(e->nDataOffset, CFile::begin);
    m_pFile->Write(records, (UINT)(count * size));
    // Reading takes the last entry as the newest and a full file gives up entry 0 as the oldest,
    // so the order must hold after each write. `e` may point to another day after the sort.
    RecordSortDesc sort{m_index.data(), (SHORT)m_header.wIndexEntrySize, 4, KEY_UINT32, 0, m_header.nDayCount - 1};
    SortFixedRecords(&sort);
    m_pFile->SeekToBegin();
    // Header and index lie next to each other, so the second write continues where the first ends.
    m_pFile->Write(&m_header, sizeof m_header);
    m_pFile->Write(m_index.data(), (UINT)m_index.size());
    return 1;
  } catch (CFileException* e) {
    Report(__LINE__, e);
    return 0;
  }
}
