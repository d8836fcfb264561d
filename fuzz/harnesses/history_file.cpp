// A history database file (day records, trends, ticks): the header and index, then days read.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "localdata/DataBuffer.h"
#include "localdata/HisDataBaseFile.h"

// The first byte picks one of five file kinds and the rest becomes the file. If LoadIndex returns
// more than 0, four day values are each read twice, with different range arguments and a fresh
// buffer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size < 1 || size > (1 << 20)) return 0;
  static const int kinds[] = {HISDB_DAY_RECORDS, HISDB_TREND, HISDB_TICK, HISDB_TICK16, HISDB_SMALL};
  // A first byte of 7 gives 7 % 5 = 2, HISDB_TICK.
  const int kind = kinds[data[0] % 5];
  const std::string path = fuzz::WriteInput("history.dat", data + 1, size - 1);
  CHisDataBaseFile file(path.c_str(), kind);
  if (file.LoadIndex(TRUE) > 0) {
    BYTE entry[256];
    for (int day : {-1, 0, -3, 20240102}) {
      CDataBuffer target;
      file.ReadDay(&target, entry, day, -1, 0, 20240105);
      CDataBuffer part;
      file.ReadDay(&part, entry, day, 2, 5, 20240105);
    }
  }
  return 0;
}
