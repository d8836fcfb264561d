#pragma once
// The sector folder of a test's program folder: member files as bytes, and files written and read
// by the name the program sees.
#include <string>
#include <vector>

#include "foundation/FileRoutines.h"
#include "foundation/SectorFile.h"
#include "market/tests/MarketFixture.h"

// A member file: the magic, then one code record per code of the market type.
inline std::string MemberFileBytes(const std::vector<const char*>& codes, WORD type = 0x1101) {
  const LONG magic = BLK_MAGIC;
  std::string bytes((const char*)&magic, 4);
  for (const char* text : codes) {
    CodeInfo code;
    FillCode(code, type, text);
    bytes.append((const char*)&code, sizeof code);
  }
  return bytes;
}

inline void WriteProgramFile(const platform::TempFolder& folder, const std::string& relative, const std::string& bytes) {
  const std::string path = folder.Windows(relative);
  CreateFolderPath(path.c_str());
  ASSERT_TRUE(WriteFileWhole(path.c_str(), bytes.data(), bytes.size())) << relative;
}

inline std::string ReadProgramFile(const platform::TempFolder& folder, const std::string& relative) {
  std::vector<BYTE> data;
  if (!ReadWholeFile(folder.Windows(relative).c_str(), data)) return "<missing>";
  return std::string(data.begin(), data.end());
}
