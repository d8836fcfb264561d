// "ZipDll.dll": the archive library. Only UnZip does work; the other exports answer 0 (failure)
// so that a caller that tries them takes its failure path.
#include <minizip/unzip.h>

#include <string>
#include <vector>

#include "companions/Companions.h"
#include "win32/FileApi.h"
#include "win32/LibLoader.h"
#include "win32/Paths.h"
#include "win32/ProcessApi.h"
#include "win32/WinNls.h"

namespace {

// An entry name may only name something below the destination: no root, no drive, no "..".
bool IsSafeEntryName(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  if (name.find(':') != std::string::npos) return false;  // drive or alternate stream
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    // Windows drops trailing dots and blanks, so ". ." and "..." walk upwards as well.
    size_t keep = part.find_last_not_of(". ");
    if (!part.empty() && keep == std::string::npos && part.size() >= 2) return false;
    start = end + 1;
  }
  return true;
}

std::string ToWindowsRelative(std::string name) {
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

// Archives made on Linux mark UTF-8 names (general-purpose flag bit 11); the program's names
// are GBK. Unmarked names are taken as the bytes they are, as Windows tools write them.
bool ToProgramCodePage(std::string& name) {
  int wide = MultiByteToWideChar(CP_UTF8, 0, name.c_str(), (int)name.size(), nullptr, 0);
  if (wide <= 0) return false;
  std::vector<WCHAR> buffer(wide);
  MultiByteToWideChar(CP_UTF8, 0, name.c_str(), (int)name.size(), buffer.data(), wide);
  int narrow = WideCharToMultiByte(936, 0, buffer.data(), wide, nullptr, 0, nullptr, nullptr);
  if (narrow <= 0) return false;
  std::string converted(narrow, '\0');
  WideCharToMultiByte(936, 0, buffer.data(), wide, &converted[0], narrow, nullptr, nullptr);
  name = converted;
  return true;
}

struct Entry {
  std::string name;
  bool folder = false;
};

// Every level of a folder path below (and including) base.
bool MakeFolders(const std::string& base, const std::string& relativeFolder) {
  std::string path = base;
  size_t start = 0;
  while (start < relativeFolder.size()) {
    size_t end = relativeFolder.find('\\', start);
    if (end == std::string::npos) end = relativeFolder.size();
    if (end > start) {
      path += relativeFolder.substr(start, end - start);
      if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
      path += '\\';
    }
    start = end + 1;
  }
  return true;
}

// The entry is written beside its target and put in its place once whole and checked: a damaged
// entry or a kill leaves the file it replaces as it was.
bool ExtractCurrent(unzFile zip, const std::string& target) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  const std::string temp = target + ".~" + std::to_string(GetCurrentProcessId());
  HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = file != INVALID_HANDLE_VALUE;
  std::vector<char> buffer(64 * 1024);
  while (ok) {
    int n = unzReadCurrentFile(zip, buffer.data(), (unsigned)buffer.size());
    if (n < 0) ok = false;
    if (n <= 0) break;
    DWORD written = 0;
    ok = WriteFile(file, buffer.data(), (DWORD)n, &written, nullptr) && written == (DWORD)n;
  }
  if (file != INVALID_HANDLE_VALUE && !CloseHandle(file)) ok = false;
  // A damaged entry fails its CRC here.
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
  if (ok && !MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) ok = false;
  if (!ok && file != INVALID_HANDLE_VALUE) DeleteFileA(temp.c_str());
  return ok;
}

int WINAPI UnZip(const char* archive, const char* destination) {
  if (!archive || !destination || !*archive || !*destination) return 0;
  platform::ResolvedPath source;
  DWORD error = 0;
  if (!platform::ResolvePath(archive, source, error) || !source.exists || source.isDirectory)
    return 0;
  DWORD attributes = GetFileAttributesA(destination);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  std::string base = destination;
  if (base.back() != '\\' && base.back() != '/') base += '\\';

  unzFile zip = unzOpen64(source.linuxPath.c_str());
  if (!zip) return 0;
  // Look at every name first: one entry that would leave the folder refuses the whole archive,
  // before anything is written.
  std::vector<Entry> entries;
  bool ok = true;
  for (int rc = unzGoToFirstFile(zip); ok && rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    unz_file_info64 info;
    char name[1024];
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename >= sizeof name) {
      ok = false;
      break;
    }
    Entry entry;
    entry.name = name;
    if ((info.flag & 0x800) && !ToProgramCodePage(entry.name)) ok = false;
    if (!IsSafeEntryName(entry.name)) ok = false;
    entry.folder = entry.name.back() == '/' || entry.name.back() == '\\';
    entry.name = ToWindowsRelative(entry.name);
    entries.push_back(entry);
  }
  if (ok && entries.empty()) ok = false;
  size_t index = 0;
  for (int rc = ok ? unzGoToFirstFile(zip) : UNZ_END_OF_LIST_OF_FILE; ok && rc == UNZ_OK;
       rc = unzGoToNextFile(zip), ++index) {
    const Entry& entry = entries[index];
    size_t cut = entry.name.find_last_of('\\');
    std::string folder = entry.folder ? entry.name : cut == std::string::npos ? std::string() : entry.name.substr(0, cut);
    ok = MakeFolders(base, folder);
    if (ok && !entry.folder) ok = ExtractCurrent(zip, base + entry.name);
  }
  unzClose(zip);
  return ok ? 1 : 0;
}

int WINAPI Zip(const char*, const char*) { return 0; }
int WINAPI ZipMultiFiles(const char*, const char*, int, int, int) { return 0; }
int WINAPI TevZipup(const char*, const char*, int) { return 0; }
int WINAPI TevUnzip(const char*, const char*, int) { return 0; }
int WINAPI TevSZipup(const char*, const char*, int, int) { return 0; }
int WINAPI TevSUnzip(const char*, const char*, int, int) { return 0; }

}  // namespace

void RegisterZipDll() {
  platform::RegisterBuiltinModule("ZipDll.dll", {{"UnZip", &UnZip},
                                                 {"Zip", &Zip},
                                                 {"ZipMultiFiles", &ZipMultiFiles},
                                                 {"TevZipup", &TevZipup},
                                                 {"TevUnzip", &TevUnzip},
                                                 {"TevSZipup", &TevSZipup},
                                                 {"TevSUnzip", &TevSUnzip}});
}
