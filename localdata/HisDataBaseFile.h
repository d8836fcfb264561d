#pragma once
// One code's data of many days (trend points, ticks, day records): a header, an index of days
// sorted by date, and one block of fixed-size records per day.
#include "localdata/DataBuffer.h"
#include "localdata/Records.h"

#include <vector>

class CHisDataBaseFile {
 public:
  // Opens or creates the file; another kind than the five known ones stores nothing. The store's
  // disk lock is held from here to Close, so a load, read or write sees no other writer's half.
  CHisDataBaseFile(LPCSTR path, int kind);
  ~CHisDataBaseFile() { Close(); }
  CHisDataBaseFile(const CHisDataBaseFile&) = delete;
  CHisDataBaseFile& operator=(const CHisDataBaseFile&) = delete;

  // Reads the header and the index; a header of another kind or size starts the file over, unless
  // the file is only being read (`keepForeign`): then it is refused and left as it is.
  int LoadIndex(BOOL keepForeign = FALSE);
  // Day < 0: that many days before the newest stored day (the current day counts when it is not
  // stored); 0: the current date; > 0: that date. The `count` records that end `start` records
  // before the day's end (start -1: the whole day). 1 when read.
  int ReadDay(CDataBuffer* target, void* entryCopy, int day, int start, int count, int currentDate);
  // Stores the day's records (replacing a stored day of that date, else the oldest day when the
  // index is full). `entry`, when given, supplies the index entry's other bytes (a day head).
  int WriteDay(const void* records, int count, const void* entry, int date);
  void Close();
  // The creation stamp a new file gets (by default the time it was opened).
  void SetStamp(int seconds) { m_header.nStamp = seconds; }

  const HisDbHeader& GetHeader() const { return m_header; }
  BOOL IsOpen() const { return m_pFile != nullptr; }

 private:
  HisDbIndexEntry& Entry(int i) { return *reinterpret_cast<HisDbIndexEntry*>(&m_index[(size_t)i * m_header.wIndexEntrySize]); }
  static bool IsValidDate(int date) { return date > 0 && (date & 0xFFFF) != 0; }
  static bool IsWellFormed(const HisDbIndexEntry& e) { return e.nDataOffset > 0 && e.wRecordCount > 0 && e.wRecordSpace >= e.wRecordCount; }
  int FindDate(int date);
  void Report(int line, CFileException* e);

  BOOL m_bLocked = FALSE;
  CFile* m_pFile = nullptr;
  CString m_strPath;
  std::vector<BYTE> m_index;
  HisDbHeader m_header{};
};
