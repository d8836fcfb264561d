#include "foundation/FileRoutines.h"

#include <cstring>

#include "foundation/ProgramPaths.h"

namespace {

struct CrcTable {
  DWORD v[256];
  CrcTable() {
    for (DWORD i = 0; i < 256; ++i) {
      DWORD c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      v[i] = c;
    }
  }
};

}  // namespace

DWORD CrcUpdate(DWORD crc, const void* data, size_t length) {
  static const CrcTable table;
  const BYTE* p = (const BYTE*)data;
  for (size_t i = 0; i < length; ++i) crc = table.v[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

bool ReadWholeFile(LPCSTR path, std::vector<BYTE>& data, DWORD access) {
  data.clear();
  if (!path || !*path) return false;
  HANDLE file = CreateFile(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(file, NULL);
  bool ok = size != INVALID_FILE_SIZE;
  if (ok && size) {
    data.resize(size);
    DWORD got = 0;
    ok = ReadFile(file, data.data(), size, &got, NULL) != FALSE;
    data.resize(ok ? got : 0);
  }
  CloseHandle(file);
  return ok;
}

DWORD FileRangeCrc(LPCSTR path, LONG first, LONG end) {
  std::vector<BYTE> raw;
  if (!ReadWholeFile(path, raw)) return 0;
  LONG length = (LONG)raw.size();
  if (first < 0 || first > length) first = 0;
  if (end < 0 || end > length) end = length;
  if (end <= first) return 0;
  // The range is read the way a text-mode stream delivers it from that raw position.
  std::vector<BYTE> text;
  size_t wanted = (size_t)(end - first);
  for (size_t i = (size_t)first; i < raw.size() && text.size() < wanted; ++i) {
    BYTE c = raw[i];
    if (c == 0x1A) break;
    if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text.push_back(c);
  }
  return CrcUpdate(0, text.data(), text.size());
}

int CreateFolderPath(LPCSTR path) {
  if (!path || !*path) return -1;
  char full[MAX_PATH * 2] = {0};
  if (!GetFullPathName(path, sizeof full, full, NULL)) return 0;
  char* slash = std::strrchr(full, '\\');
  if (!slash) return 0;
  *slash = 0;
  CreatePathFolders(full, TRUE);
  return 0;
}

char* AppendBackslash(char* path) {
  size_t n = path ? std::strlen(path) : 0;
  if (n > 0 && path[n - 1] != '\\') {
    path[n] = '\\';
    path[n + 1] = 0;
  }
  return path;
}

__time64_t GetFileModifiedTime(LPCSTR path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!path || !GetFileAttributesEx(path, GetFileExInfoStandard, &data)) return 0;
  return CTime(data.ftLastWriteTime).GetTime();
}

__time64_t SetFileModifiedTime(LPCSTR path, __time64_t t) {
  if (!path) return 0;
  HANDLE file = CreateFile(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 0;
  // 100-ns steps since 1601.
  ULONGLONG ticks = ((ULONGLONG)t + 11644473600ULL) * 10000000ULL;
  FILETIME ft = {(DWORD)ticks, (DWORD)(ticks >> 32)};
  BOOL ok = SetFileTime(file, NULL, NULL, &ft);
  CloseHandle(file);
  return ok ? t : 0;
}

bool IsSafeRelativeName(const CString& name) {
  if (name.IsEmpty() || name[0] == '\\' || name[0] == '/' || name.Find(':') >= 0) return false;
  CString rest = name;
  rest.Replace('/', '\\');
  for (int start = 0; start <= rest.GetLength();) {
    int end = rest.Find('\\', start);
    if (end < 0) end = rest.GetLength();
    // Windows drops trailing dots and blanks, so "..." and ". ." climb as well.
    const CString part = rest.Mid(start, end - start);
    if (part.GetLength() >= 2 && part.SpanIncluding(". ").GetLength() == part.GetLength()) return false;
    start = end + 1;
  }
  return true;
}
