// The current-finance file of every code, loaded into the process-wide map and looked up.
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "market/CurrentFinance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size > (1 << 20)) return 0;
  const std::string path = fuzz::WriteInput("curfinance.fin", data, size);
  LoadCurrentFinance(path.c_str());
  CodeInfo code{};
  code.wMarketType = 0x1101;
  memcpy(code.szCode, "600000", 6);
  if (CurrentFinance* found = FindFinanceRecord(&code)) (void)found->f[0];
  ClearFinanceMap(FALSE);
  return 0;
}
