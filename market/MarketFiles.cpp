#include "market/MarketFiles.h"

namespace {

CString ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileName(nullptr, path, MAX_PATH);
  CString folder(path);
  const int slash = folder.ReverseFind('\\');
  return slash >= 0 ? folder.Left(slash + 1) : CString();
}

}  // namespace

CString GetMarketFolder(int kind) {
  const char* name = "Default\\";
  switch (kind) {
    case MARKET_FOLDER_SETTING: name = "Setting\\"; break;
    case MARKET_FOLDER_MEMO: name = "Memo\\"; break;
    case MARKET_FOLDER_FENSHI: name = "FenshiDat\\"; break;
    case MARKET_FOLDER_INITDAT: name = "InitDat\\"; break;
    default: break;
  }
  CString folder = ProgramFolder() + name;
  if (GetFileAttributes(folder) == INVALID_FILE_ATTRIBUTES) CreateDirectory(folder, nullptr);
  return folder;
}

void ReportMarketError(int line, LPCSTR description) {
  CString report;
  report.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "DoDavor", "StockManager", line, description);
  SYSTEMTIME now;
  GetLocalTime(&now);
  CString entry;
  entry.Format("%04d-%02d-%02d %02d:%02d:%02d\t%s\r\n", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
               now.wSecond, (LPCSTR)report);
  const CString path = GetMarketFolder(MARKET_FOLDER_SETTING) + "runlog.dat";
  HANDLE file = CreateFile(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  SetFilePointer(file, 0, nullptr, FILE_END);
  DWORD written;
  WriteFile(file, (LPCSTR)entry, entry.GetLength(), &written, nullptr);
  CloseHandle(file);
}

BOOL IsStockHiddenFromUser(WORD, LPCSTR) { return FALSE; }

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
    ok = size == 0 || (ReadFile(file, out.data(), size, &read, nullptr) && read == size);
    if (!ok) out.clear();
  }
  CloseHandle(file);
  return ok;
}

BOOL WriteFileBytes(LPCSTR path, const void* data, size_t size) {
  HANDLE file = CreateFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  DWORD written = 0;
  const BOOL ok = size == 0 || (WriteFile(file, data, (DWORD)size, &written, nullptr) && written == size);
  CloseHandle(file);
  return ok;
}

DataFileAction LoadSettingsDataFile(LPCSTR path, LPCSTR defaultName, std::string& bytes, CString* defaultPath) {
  const CString fallback = GetMarketFolder(MARKET_FOLDER_SETTING) + defaultName;
  if (defaultPath) *defaultPath = fallback;
  const CString given(path ? path : "");
  if (!given.IsEmpty() && given.CompareNoCase(fallback) == 0) return DataFileAction::Write;
  const CString source = given.IsEmpty() ? fallback : given;
  if (!ReadFileBytes(source, bytes) || bytes.empty()) return DataFileAction::Missing;
  if (!given.IsEmpty()) WriteFileBytes(fallback, bytes.data(), bytes.size());
  return DataFileAction::Loaded;
}
