#pragma once
// Static records of Hong Kong codes ("hkstatic.dat", indexed by code), the broker list of the
// order queues ("broker.ini") and the memo index files of the K-line pages.
#include "market/Records.h"

#include <string>

class CHKStaticData {
 public:
  CHKStaticData() = default;
  ~CHKStaticData();
  CHKStaticData(const CHKStaticData&) = delete;
  CHKStaticData& operator=(const CHKStaticData&) = delete;

  // 1 loaded, -1 on error, the number of codes when already loaded.
  int Load(LPCSTR path = nullptr);
  // The code's record in the reusable buffer; null without data or for an unlisted code.
  const BYTE* Find(const CodeInfo* code);
  // The record in a new buffer that the caller owns (delete[]).
  BOOL Read(const CodeInfo* code, BYTE*& buffer);
  // The cached value, or the record's value at offset 124 (read on first ask).
  int GetValue(const CodeInfo* code);
  void SetValue(const CodeInfo* code, int value);
  // Writes the cached values of listed codes into their records; -1 when not loaded.
  int WriteBack();
  void FreeIndex();
  int GetCount() const { return (int)m_index.GetCount(); }
  // Bytes of the code's record; 0 for an unlisted code (readers bound their fields by it).
  int RecordSize(const CodeInfo* code) const;

 private:
  const CodeIndexEntry* EntryOf(const CodeInfo* code) const;
  BOOL ReadRecord(const CodeIndexEntry& entry, BYTE* buffer);

  CodeIndexEntry* m_pEntries = nullptr;
  CMapStringToPtr m_index{10};
  BOOL m_bLoaded = FALSE;
  HANDLE m_hFile = INVALID_HANDLE_VALUE;
  CString m_strPath;
  DWORD m_dwFileSize = 0;
  BYTE* m_pBuffer = nullptr;
  int m_nBufferSize = 0;
  CMap<CString, LPCSTR, int, int> m_values{10};
};

constexpr int HKSTATIC_VALUE_OFFSET = 124;

CHKStaticData* GetHKStaticData();
const BYTE* FindHKStatic(const CodeInfo* code);
BOOL ReadHKStaticRecord(const CodeInfo* code, BYTE*& buffer);
int GetHKStaticValue(const CodeInfo* code);
int GetHKStaticRecordSize(const CodeInfo* code);
BOOL SetHKStaticEntry(const CodeInfo* code, int value);
void FreeHKStaticData(BOOL deleteData);

#pragma pack(push, 1)
// A broker and the seat numbers it trades under: nSeats four-character numbers follow the record.
struct BrokerRecord {
  char szSecondName[36];
  char szName[36];
  char szTel[16];
  int nSeats;

  char* Seat(int i) { return reinterpret_cast<char*>(this + 1) + 4 * i; }
  const char* Seat(int i) const { return reinterpret_cast<const char*>(this + 1) + 4 * i; }
};
#pragma pack(pop)

class CBrokerTable {
 public:
  CBrokerTable() = default;
  ~CBrokerTable() { Free(); }
  CBrokerTable(const CBrokerTable&) = delete;
  CBrokerTable& operator=(const CBrokerTable&) = delete;

  // Brokers in the table; -1 when "NUM" cannot be read.
  int Load(LPCSTR path = nullptr);
  BOOL Add(BrokerRecord* record);
  BrokerRecord* Lookup(const CString& key) const;
  void Free();
  int GetCount() const { return (int)m_records.GetSize(); }

 private:
  CPtrArray m_records;
  CMapStringToPtr m_keys{10};
};

CBrokerTable* GetBrokerTable();
BrokerRecord* FindBroker(LPCSTR text);
void FreeBrokerTable(BOOL deleteTable);

constexpr int MEMO_RECORD_SIZE = 335;
// Reads the code's memo index file into new 335-byte blocks (delete[]); the record count.
int LoadIdxFile(const CodeInfo* code, CPtrArray& records);
