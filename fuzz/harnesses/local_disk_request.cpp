// Requests the local-disk link serves from the store (single requests and bundles).
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "localdata/LocalDiskLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size > (1 << 16)) return 0;
  std::vector<BYTE> packet(data, data + size);  // exactly the bytes given: reads past them show
  ServeFromLocalStore(packet.data(), (int)packet.size());
  return 0;
}
