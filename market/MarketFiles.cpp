/*
 * Gives the market tables whole-file reading and writing, error reports and the check for hidden
 * stocks. LoadSettingsDataFile combines the file helpers: it compares the given path with the
 * default one, then either asks the caller to write or reads the bytes and refreshes the default
 * file.
 */
#include "market/MarketFiles.h"

#include "foundation/FileRoutines.h"
#include "foundation/MarketFilter.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"

CString GetMarketFileFolder(int kind) { return GetSpecialPath(kind); }

void ReportMarketError(int line, LPCSTR description) {
  WriteErrorReport(RUNLOG_MODULE_BASE, "StockManager", line, description);
}

BOOL IsStockHiddenFromUser(WORD marketType, LPCSTR code) {
  // The empty code asks about the type as a whole before the single code is tried.
  return IsMarketRestricted(marketType) || IsCategoryHidden(marketType, "") || IsCategoryHidden(marketType, code);
}

BOOL ReadFileBytes(LPCSTR path, std::string& out) {
  out.clear();
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  const DWORD size = GetFileSize(file, nullptr);
  BOOL ok = size != INVALID_FILE_SIZE;
  if (ok) {
    out.resize(size);
    DWORD read = 0;
    // A short read counts as a failure, and the buffer is then emptied so that no partial data
    // gets out. An empty file succeeds.
    ok = size == 0 || (ReadFile(file, out.data(), size, &read, nullptr) && read == size);
    if (!ok) out.clear();
  }
  CloseHandle(file);
  return ok;
}

BOOL WriteFileBytes(LPCSTR path, const void* data, size_t size) { return WriteFileWhole(path, data, size); }

DataFileAction LoadSettingsDataFile(LPCSTR path, LPCSTR defaultName, std::string& bytes, CString* defaultPath) {
  const CString fallback = GetMarketFileFolder(MARKET_FOLDER_SETTING) + defaultName;
  if (defaultPath) *defaultPath = fallback;
  const CString given(path ? path : "");
  // The comparison ignores case, and `bytes` is not touched on this path.
  if (!given.IsEmpty() && given.CompareNoCase(fallback) == 0) return DataFileAction::Write;
  const CString source = given.IsEmpty() ? fallback : given;
  if (!ReadFileBytes(source, bytes) || bytes.empty()) return DataFileAction::Missing;
  // The result of the copy is ignored: the data counts as loaded even if the default file could
  // not be replaced.
  if (!given.IsEmpty()) WriteFileBytes(fallback, bytes.data(), bytes.size());
  return DataFileAction::Loaded;
}
