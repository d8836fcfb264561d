// A stock's file of finance statements in the store.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "localdata/DataBuffer.h"
#include "localdata/FinanceStatmentFile.h"
#include "localdata/StoreFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size > (1 << 20)) return 0;
  const CString path = CFinanceStatmentFile::GetStockFilePath("600000");
  // A failed write ends the run, since the load below finds its file by the same stock code and
  // could otherwise read an earlier input's data.
  if (!WriteFileWhole(path, data, size)) return 0;
  CDataBuffer buffer;
  CFinanceStatmentFile::LoadFinanceStatements("600000", &buffer);
  return 0;
}
