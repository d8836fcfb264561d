// A market's code list file (the stocks of a market), read back into the market's list: the input
// takes the place of the file the reader opens.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "market/CodeListFile.h"
#include "market/MarketTable.h"
#include "market/StockList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size > (1 << 20)) return 0;
  CStockList* list = GetMarketList(0x1200);
  if (list == nullptr) return 0;
  const CString path = GetMarketFileName(list, "int");
  const std::string written = fuzz::WriteInput("codes.cod", data, size);
  if (!CopyFile(written.c_str(), path, FALSE)) return 0;
  ReadCodeListFile(list);
  return 0;
}
