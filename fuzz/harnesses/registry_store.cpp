// The registry store file, read as the layer reads it at start, and written back.
#include <cstdint>
#include <string_view>

#include "win32/RegistryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  platform::RegistryStore store;
  if (store.Deserialize(std::string_view(reinterpret_cast<const char*>(data), size))) store.Serialize();
  return 0;
}
