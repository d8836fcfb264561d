#include "settings/IniSectionReaders.h"

#include <vector>

namespace ini_section_readers_detail {

// A list of names is never longer than the file it comes from; a file beyond any settings file's
// size is not read whole into memory.
constexpr ULONGLONG kLargestIniFile = 64ull * 1024 * 1024;

ULONGLONG IniFileSize(LPCSTR path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!path || !::GetFileAttributesEx(path, GetFileExInfoStandard, &data)) return 0;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  return ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

// Walks a run of zero-terminated names ended by an empty one.
template <class Take>
void WalkNameList(const char* list, size_t size, Take take) {
  for (size_t at = 0; at < size && list[at] != '\0';) {
    const size_t length = strnlen(list + at, size - at);
    take(CString(list + at, (int)length));
    at += length + 1;
  }
}

}  // namespace ini_section_readers_detail
using namespace ini_section_readers_detail;

int ReadIniSectionNames(LPCSTR path, CStringArray& names) {
  const ULONGLONG size = IniFileSize(path);
  if (size == 0 || size > kLargestIniFile) return size ? (int)names.GetSize() : 0;
  std::vector<char> buffer((size_t)size + 2, '\0');
  const DWORD got = ::GetPrivateProfileSectionNames(buffer.data(), (DWORD)size + 1, path);
  WalkNameList(buffer.data(), got, [&](const CString& name) { names.Add(name); });
  return (int)names.GetSize();
}

int ReadIniSectionEntries(LPCSTR path, LPCSTR section, CStringArray& keys, CStringArray* values) {
  const ULONGLONG size = IniFileSize(path);
  if (size == 0 || size > kLargestIniFile || !section) return size ? (int)keys.GetSize() : 0;
  std::vector<char> buffer((size_t)size + 2, '\0');
  const DWORD got = ::GetPrivateProfileString(section, nullptr, "", buffer.data(), (DWORD)size + 1, path);
  WalkNameList(buffer.data(), got, [&](const CString& key) {
    keys.Add(key);
    if (!values) return;
    char value[1024] = {};
    ::GetPrivateProfileString(section, key, "", value, sizeof value, path);
    values->Add(value);
  });
  return (int)keys.GetSize();
}
