// An answer of the information services: the envelope, the head and the table text.
#include <cstdint>

#include "market/ServicePacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  CMapStringToPtr map;
  CString error;
  CheckServicePacket(map, data, (int)size, error);
  FreeServiceTableMap(map);
  return 0;
}
