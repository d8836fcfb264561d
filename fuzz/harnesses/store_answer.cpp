// Answers the local store keeps: the first two bytes choose the kind of the store call, the rest
// is the packet (K-line, intraday, downloaded file, information file, quote part answers).
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "localdata/AnswerSaver.h"
#include "localdata/MarketIntraday.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size < 2 || size > (1 << 20)) return 0;
  WORD kind;
  std::memcpy(&kind, data, 2);
  std::vector<BYTE> packet(data + 2, data + size);
  const int length = (int)packet.size();
  switch (kind % 6) {
    case 0: StoreAnswerPacket((WORD)(kind / 6), packet.data(), length, 0); break;
    case 1: SaveAnswerToDisk(packet.data(), length); break;
    case 2: SaveIntradayAnswer(packet.data(), length); break;
    case 3: SaveDownloadedFile(packet.data(), length); break;
    case 4: SaveInfoFile(packet.data(), length); break;
    default: ApplyMaskedQuotes(packet.data(), length); break;
  }
  return 0;
}
