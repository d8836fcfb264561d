#pragma once
// The current-finance blocks of all codes ("curfinance.fin" in the settings folder), and the block
// of historical finance reports that the formula data source keeps per stock.
#include "market/Records.h"

// Loads a file (the default when empty; another file also replaces the default) and gives the
// number of codes; naming the default file writes the map to it instead (0).
int LoadCurrentFinance(LPCSTR path = "");
CurrentFinance* FindFinanceRecord(const CodeInfo* code);
// Moves on whenever a record is added or the records are cleared: the record found for a code
// stays the one FindFinanceRecord gives while this holds.
unsigned long long FinanceRecordsGeneration();
// 1 added; 0 when the code is present (the caller keeps its value).
BOOL AddCurrentFinance(LPCSTR code, CurrentFinance* value);
int ClearFinanceMap(BOOL deleteMap);
CMapStringToPtr* GetCurrentFinanceMap();

// Allocation of the report blocks, through the formula host when it installs one.
typedef void* (*FinanceAllocProc)(size_t size, int kind);
typedef void (*FinanceFreeProc)(void* block);
void SetFinanceAllocator(FinanceAllocProc alloc, FinanceFreeProc free);

class CFinanceRecords {
 public:
  CFinanceRecords() = default;
  ~CFinanceRecords() { Release(); }
  CFinanceRecords(const CFinanceRecords&) = delete;
  CFinanceRecords& operator=(const CFinanceRecords&) = delete;

  // Takes a copy of whole records; a trailing part record is left out.
  BOOL Assign(const void* data, int sizeInBytes);
  int GetCount() const { return m_nSize / (int)sizeof(FinanceRecord); }
  FinanceRecord* GetAt(int index) const;
  void SortByDate();
  int FindByDate(int date, int start, int end, BOOL sorted, BOOL search) const;
  void FindRange(int from, int to, int& first, int& count) const;
  BOOL IsInvalidFor(LPCSTR code) const;
  void SetKey(int firstKey, int secondKey, LPCSTR code);
  BOOL HasKey(int secondKey, LPCSTR code) const;
  void Release();

 private:
#pragma pack(push, 1)
  struct KeyRecord {
    int nFirstKey;
    int nSecondKey;
    BYTE reserved[8];
    char szCode[32];
  };
#pragma pack(pop)
  static_assert(sizeof(KeyRecord) == 48);

  FinanceRecord* m_pRecords = nullptr;
  int m_nSize = 0;
  KeyRecord* m_pKey = nullptr;
};
