// Answer packets as the market's connections take them: bundles, compressed answers, the code
// blocks of the server's market tables, and the class a packet belongs to.
#include <cstdint>
#include <vector>

#include "market/CodeListFile.h"
#include "market/PacketRoutines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  std::vector<BYTE> bytes(data, data + size);
  for (const AnswerPart& part : SplitBundleAnswer(bytes.data(), (int)bytes.size())) {
    GetConnectionClassOfRequest(part.pData, (unsigned)part.nLength);
    std::vector<BYTE> unpacked;
    UnpackCompressedAnswer(part.pData, part.nLength, unpacked);
  }
  std::vector<BYTE> unpacked;
  UnpackCompressedAnswer(bytes.data(), (int)bytes.size(), unpacked);
  GetServerMarketBlockSize(bytes.data(), (int)bytes.size());
  GetConnectionClassOfRequest(bytes.data(), (unsigned)bytes.size());
  return 0;
}
