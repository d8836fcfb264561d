// A sector file (".blk", the codes of a user or downloaded sector) read as codes and as stocks.
#include <cstdint>

#include "foundation/ProgramPaths.h"
#include "foundation/SectorFile.h"
#include "fuzz/FuzzSupport.h"
#include "localdata/StoreFile.h"
#include "mfc/Collections.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size > (1 << 20)) return 0;
  const CString path = GetSpecialPath(SF_BLOCK, 0) + "fuzz.blk";
  CreateDirectory(GetSpecialPath(SF_BLOCK, 0), nullptr);
  if (!WriteFileWhole(path, data, size)) return 0;
  CPtrArray codes;  // the market's own stocks
  ReadBlkCodes(&codes, "fuzz");
  HGLOBAL handle = nullptr;
  if (ReadBlkFile(handle, "fuzz") && handle) GlobalFree(handle);
  CPtrArray stocks;
  ReadBlkStocks(&stocks, "fuzz", FALSE, nullptr, nullptr, nullptr);
  return 0;
}
