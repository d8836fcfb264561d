// The intraday cache of a market (the code-indexed mass file): header, directory and records.
#include <cstdint>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "localdata/MassDataFile.h"
#include "localdata/Records.h"

namespace {
// The cache of one file, ready for every code it holds.
class FileUnderTest : public CMassDataFile {
 public:
  int IsReady(const CodeInfo*) override { return 1; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size > (1 << 20)) return 0;
  const std::string path = fuzz::WriteInput("intraday.dat", data, size);
  FileUnderTest file;
  if (!file.Open(path.c_str(), FALSE)) return 0;
  CodeIndexHeader header{};
  file.ReadHeader(&header);
  int count = 0;
  if (CDataBuffer* directory = file.ReadDirectory(&count)) {
    for (int i = 0; i < count && i < 8; ++i) {
      const auto* entry = reinterpret_cast<const CodeIndexDirEntry*>(directory->Data) + i;
      CodeInfo code;
      memcpy(&code, &entry->code, sizeof code);
      BYTE record[512];
      file.ReadRecord(&code, record, sizeof record);
      CDataBuffer target;
      file.ReadData(&code, &target, record, sizeof record);
    }
  }
  return 0;
}
