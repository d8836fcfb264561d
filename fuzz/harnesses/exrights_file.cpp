// The ex-rights file (events of every stock), loaded into the process-wide map and applied.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "localdata/Records.h"
#include "market/ExRights.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size > (1 << 20)) return 0;
  const std::string path = fuzz::WriteInput("exright.pwr", data, size);
  LoadExRights(path.c_str());
  CodeInfo code{};
  code.wMarketType = 0x1101;
  memcpy(code.szCode, "600000", 6);
  // Four flat bars at 1000 on consecutive days, so any change in price comes from the events
  // applied.
  KLineRecord bars[4] = {};
  for (int i = 0; i < 4; ++i) {
    bars[i].nTime = 20240101 + i;
    bars[i].nOpen = bars[i].nHigh = bars[i].nLow = bars[i].nClose = 1000;
    bars[i].nVolume = 100;
  }
  // Both modes run on the same array, so mode 2 starts from the bars as mode 1 left them.
  for (int mode : {1, 2}) ApplyExRightsToRecords(reinterpret_cast<int*>(bars), 4, &code, mode);
  FreeExRightsMap(FALSE);
  return 0;
}
