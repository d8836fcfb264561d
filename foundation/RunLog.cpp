#include "foundation/RunLog.h"

#include <mutex>

#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"

namespace {

// One lock for all three writers: threads of this process append whole lines, one at a time.
// Other processes still share the file freely.
std::mutex g_logLock;

CString StampedLine(const CString& text) {
  SYSTEMTIME st;
  GetLocalTime(&st);
  CString line;
  line.Format("%04d-%02d-%02d %02d:%02d:%02d\t%s\r\n", st.wYear, st.wMonth, st.wDay, st.wHour,
              st.wMinute, st.wSecond, (LPCSTR)text);
  return line;
}

void AppendToFile(const CString& path, const CString& data, bool sizeLimit) {
  // Shared both ways: other processes and other opens may read and write the log meanwhile.
  HANDLE file = CreateFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return;
  if (sizeLimit && GetFileSize(file, NULL) > RUNLOG_SIZE_LIMIT) {
    // Begun anew by replacing it whole: on a full disk the old log stays rather than an empty one.
    CloseHandle(file);
    WriteFileWhole(path, (LPCSTR)data, (size_t)data.GetLength());
    return;
  }
  SetFilePointer(file, 0, NULL, FILE_END);
  DWORD written = 0;
  WriteFile(file, (LPCSTR)data, (DWORD)data.GetLength(), &written, NULL);
  CloseHandle(file);
}

}  // namespace

void WriteRunLog(CString text, int /*flag*/) {
  std::lock_guard<std::mutex> lock(g_logLock);
  // Looked up on every call: the lookup recreates a settings folder that was removed meanwhile.
  AppendToFile(GetSpecialPath(SF_SETTING) + "runlog.dat", StampedLine(text), true);
}

void WriteRunTextLog(CString text) {
  std::lock_guard<std::mutex> lock(g_logLock);
  static CString name;  // named once per run, after the time of the first entry
  if (name.IsEmpty()) name.Format("%i.txt", (int)CTime::GetCurrentTime().GetTime());
  AppendToFile(GetSpecialPath(SF_SELFTEMP) + name, StampedLine(text), false);
}

void WriteDailyLog(CString text, CString fileName) {
  std::lock_guard<std::mutex> lock(g_logLock);
  if (fileName.IsEmpty()) {
    SYSTEMTIME st;
    GetLocalTime(&st);
    fileName.Format("VOV_%04d%02d%02d.log", st.wYear, st.wMonth, st.wDay);
  }
  AppendToFile(GetSpecialPath(SF_SETTING) + fileName, text, true);
}

CString FormatErrorReport(LPCSTR module, LPCSTR sourceFile, int line, LPCSTR description) {
  CString report;
  report.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", module ? module : "",
                sourceFile ? sourceFile : "", line, description ? description : "");
  return report;
}

void WriteErrorReport(LPCSTR module, LPCSTR sourceFile, int line, LPCSTR description) {
  WriteRunLog(FormatErrorReport(module, sourceFile, line, description));
}
