#pragma once
// The large-order records of a market's trading day ("OTHER\901.MSS"), and the names of the
// market's other "OTHER\" files.
#include "localdata/DataBuffer.h"
#include "localdata/Records.h"

class CLargeOrderFile {
 public:
  // The market's "OTHER\" folder (created) and, by kind, "901.MSS" or "<type in hex>.GEN".
  static CString GetOtherFileName(WORD marketType, WORD kind);
  // Opens the market's file; a file of another day, magic or version (or with reset) starts over
  // with a fresh header. 0 without the market's block.
  int Open(CFile& file, WORD marketType, BOOL reset);
  // The stored records of the market; 1 when there are any.
  int ReadAll(CDataBuffer* target, WORD marketType);
  // Replaces each market's file with that market's records of the answer.
  int StoreRecords(const MassRecord* records, SHORT count);
};
