// A K-line file of the store (day bars of a stock), read whole, as a window, as merged weeks and
// as an answer.
#include <cstdint>
#include <cstring>
#include <vector>

#include "localdata/StoreFile.h"
#include "foundation/PackedDate.h"
#include "fuzz/FuzzSupport.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"

// Stores the input under the name the store gives to day bars of 600000, then reads it directly
// and through one request whose multiplier changes between loads. An input that can't be written
// ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size > (1 << 20)) return 0;
  KLineRequest request{};
  request.head.wType = PACKET_KLINE;
  request.nCount = 3;
  request.head.code.wMarketType = 0x1101;
  memcpy(request.head.code.szCode, "600000", 6);
  request.block.nMultiplier = 1;
  request.block.wWantCount = 50;
  request.block.wPeriodCode = PERIOD_DAY;
  // Copied only after the head's code is filled in, since both the path and the loads take the
  // block.
  request.block.code = request.head.code;
  SHORT one = 1;
  const CString path = GetLocalDataFileName(&request.block.code, PERIOD_DAY, NAME_NORMAL, "", &one);
  if (!WriteFileWhole(path, data, size)) return 0;
  std::vector<KLineRecord> records;
  ReadKLineFile(path, records);
  LoadLocalKLines(&request.head, &request.block, 0, 0);
  request.block.nMultiplier = 7;
  LoadLocalKLines(&request.head, &request.block, 1, 1);
  request.block.nMultiplier = 30;
  LoadLocalKLines(&request.head, &request.block, 1, 0);
  // The request is reused, so the multiplier of 30 must be undone before the answer is built.
  request.block.nMultiplier = 1;
  std::vector<BYTE> answer;
  BuildKLineAnswer(&request.head, answer);
  return 0;
}
