#include "foundation/FileRoutines.h"

#include <cstdlib>
#include <cstring>

#include "foundation/ProgramPaths.h"
#include "foundation/WholeFileBatch.h"
#include "win32/ProcessApi.h"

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

namespace {
// Batches open on this thread (see CWholeFileBatch).
thread_local int t_openBatches = 0;
}  // namespace

CWholeFileBatch::CWholeFileBatch(LPCSTR folder) : m_folder(folder ? folder : "") { ++t_openBatches; }

CWholeFileBatch::~CWholeFileBatch() { Commit(); }

BOOL CWholeFileBatch::Commit() {
  if (!m_open) return TRUE;
  m_open = false;
  --t_openBatches;
  HANDLE folder = CreateFile(m_folder, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return FALSE;
  const BOOL ok = FlushFileBuffers(folder);
  const DWORD error = GetLastError();
  CloseHandle(folder);
  if (!ok) SetLastError(error);
  return ok;
}

BOOL WriteFileWhole(LPCSTR path, const void* data, size_t size) {
  if (path == nullptr || *path == 0 || (data == nullptr && size != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const CString temp = CString(path) + WHOLE_FILE_TEMP_SUFFIX;
  HANDLE file = CreateFile(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  BOOL ok = TRUE;
  size_t done = 0;
  while (ok && done < size) {
    const DWORD chunk = (DWORD)((size - done) > 0x40000000 ? 0x40000000 : (size - done));
    DWORD written = 0;
    ok = WriteFile(file, bytes + done, chunk, &written, nullptr) && written == chunk;
    done += written;
  }
  if (ok && t_openBatches == 0) ok = FlushFileBuffers(file);
  DWORD error = ok ? 0 : GetLastError();
  CloseHandle(file);
  if (ok && !MoveFileEx(temp, path, MOVEFILE_REPLACE_EXISTING)) ok = FALSE, error = GetLastError();
  if (!ok) {
    DeleteFile(temp);
    // A short write with no error of its own is a full disk.
    SetLastError(error ? error : ERROR_DISK_FULL);
  }
  return ok;
}

BOOL WriteFileWhole(LPCSTR path, CMemFile& memory) {
  const size_t length = (size_t)memory.GetLength();
  BYTE* bytes = memory.Detach();
  const BOOL ok = WriteFileWhole(path, bytes, length);
  free(bytes);
  return ok;
}

namespace {
// The layer's own whole-file writes (settings, the registry) go through "<name>.~<process id>";
// one of another process is what a kill left.
bool IsOtherProcessLayerTemp(const CString& name) {
  const int mark = name.ReverseFind('~');
  if (mark < 2 || name[mark - 1] != '.' || mark + 1 >= name.GetLength()) return false;
  const CString digits = name.Mid(mark + 1);
  for (int i = 0; i < digits.GetLength(); ++i)
    if (digits[i] < '0' || digits[i] > '9') return false;
  return digits.GetLength() <= 10 && strtoul(digits, nullptr, 10) != GetCurrentProcessId();
}
}  // namespace

int RemoveStaleWholeFileTemps(LPCSTR folder, int depth) {
  if (folder == nullptr || *folder == 0 || depth < 0) return 0;
  CString base(folder);
  if (base.Right(1) != "\\" && base.Right(1) != "/") base += "\\";
  int removed = 0;
  WIN32_FIND_DATA found;
  // Only names that look like a temporary are asked for their status, and for the folders below
  // only the folders: a data folder holds thousands of files, each status a call to the system.
  const int suffix = (int)strlen(WHOLE_FILE_TEMP_SUFFIX);
  for (const char* pattern : {"*" WHOLE_FILE_TEMP_SUFFIX, "*.~*"}) {
    HANDLE find = FindFirstFileEx(base + pattern, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const CString name(found.cFileName);
      if ((name.GetLength() > suffix && name.Right(suffix).CompareNoCase(WHOLE_FILE_TEMP_SUFFIX) == 0) ||
          IsOtherProcessLayerTemp(name)) {
        if (DeleteFile(base + name)) ++removed;
      }
    } while (FindNextFile(find, &found));
    FindClose(find);
  }
  HANDLE find = FindFirstFileEx(base + "*", FindExInfoBasic, &found, FindExSearchLimitToDirectories, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return removed;
  do {
    const CString name(found.cFileName);
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == "." || name == "..") continue;
    removed += RemoveStaleWholeFileTemps(base + name, depth - 1);
  } while (FindNextFile(find, &found));
  FindClose(find);
  return removed;
}
