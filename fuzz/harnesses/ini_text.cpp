// Ini text: the settings files read through the profile calls and the in-memory ini reader.
#include <cstdint>

#include "foundation/IniAccess.h"
#include "fuzz/FuzzSupport.h"
#include "mfc/Collections.h"

// Runs the same bytes through two routes: written to a file for the profile calls, then handed
// straight from memory to ParseIniText.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  const std::string path = fuzz::WriteInput("fuzz.ini", data, size);
  char buffer[4096];
  GetPrivateProfileSectionNames(buffer, sizeof buffer, path.c_str());
  // The names arrive one after another, each ended by a NUL, so the buffer's start reads as the
  // first name alone: "[A]" and "[B]" give "A".
  const char* first = buffer;
  GetPrivateProfileSection(first, buffer, sizeof buffer, path.c_str());
  GetPrivateProfileString("Main", "Key", "", buffer, sizeof buffer, path.c_str());
  GetPrivateProfileInt("Main", "Count", 0, path.c_str());
  CStringArray keys, values;
  ReadProfileSectionKeys("Main", keys, path.c_str());
  ReadProfileSectionValues(nullptr, values, path.c_str());
  CUIntArray numbers;
  ReadProfileIntList("Main", "List", numbers, path.c_str());
  BYTE record[64];
  ReadProfileBinary("Main", "Bin", record, sizeof record, path.c_str());
  CString value;
  CStringArray names;
  const char* text = reinterpret_cast<const char*>(data);
  // The input has no terminating NUL, so its length must go along.
  ParseIniText(nullptr, nullptr, nullptr, &names, text, (int)size);
  ParseIniText("Main", nullptr, nullptr, &names, text, (int)size);
  ParseIniText("Main", "Key", &value, nullptr, text, (int)size);
  // This changes the file, so it follows the reads, which need the input as given.
  WritePrivateProfileString("Main", "Key", "v", path.c_str());
  return 0;
}
