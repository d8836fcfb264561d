// History packages downloaded for installing (".dad" and ".kvt"): indexed, then every indexed
// code's records read as K-lines and as raw records.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "localdata/DadPackageReader.h"
#include "localdata/KvtPackageReader.h"
#include "companions/RecvSend/PacketTypes.h"

namespace {

// The lowest bit of the first byte selects the package format and the remaining bytes become the
// file. ReadAll opens it with the matching reader and walks its index, which Opened makes publicly
// reachable through a using-declaration.
template <class Reader>
struct Opened : Reader {
  using Reader::m_index;
};

template <class Reader>
void ReadAll(const std::string& path) {
  Opened<Reader> reader;
  if (!reader.Open(path.c_str(), nullptr)) return;
  int n = 0;
  for (const auto& [key, entry] : reader.m_index) {
    // The ninth entry ends the loop, which bounds the work on a large index.
    if (++n > 8) break;
    CodeInfo code{};
    code.wMarketType = 0x1101;
    // A longer key is cut to the field; a shorter one leaves zeros behind it.
    memcpy(code.szCode, key.data(), std::min<size_t>(key.size(), sizeof code.szCode));
    KLineRequest request{};
    request.head.wType = PACKET_KLINE;
    request.nCount = 3;
    // Byte offset 20 ties this copy to the layout of KLineRequest.
    memcpy(reinterpret_cast<BYTE*>(&request) + 20, &code, sizeof code);
    reader.ReadKLines(&request.head, 1000);
    reader.ReadRawRecords(&code);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size < 1 || size > (1 << 20)) return 0;
  if (data[0] & 1)
    ReadAll<CKvtPackageReader>(fuzz::WriteInput("package.kvt", data + 1, size - 1));
  else
    ReadAll<CDadPackageReader>(fuzz::WriteInput("package.dad", data + 1, size - 1));
  return 0;
}
