// Request packets a client sends the quote station: answered from the store, the walk put into
// quote answers, quote requests kept for pushing (single packets, plain and timed bundles).
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "localdata/QuoteStation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size > (1 << 16)) return 0;
  static CQuoteStation* station = [] {
    auto* s = new CQuoteStation(3);
    s->PrepareWalk();
    return s;
  }();
  const std::vector<uint8_t> packet(data, data + size);  // exactly the bytes given: reads past them show
  station->Answer(1, packet);
  station->PushTick();
  return 0;
}
