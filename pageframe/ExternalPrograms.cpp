#include "pageframe/ExternalPrograms.h"

#include "foundation/CodeInfo.h"
#include "foundation/OutDataDll.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "pageframe/PageFrameLinks.h"
#include "win32/ProcessApi.h"

namespace {

BOOL IsInside(const CString& path, const CString& folder) {
  return !folder.IsEmpty() && path.GetLength() > folder.GetLength() && path.Left(folder.GetLength()).CompareNoCase(folder) == 0 &&
         path.Find("..") < 0;
}

}  // namespace

int LaunchExternalProgram(LPCSTR path, LPCSTR parameters, LPCSTR folder, LPCSTR extra) {
  if (!path) return 0;
  CString file = path;
  file.Trim();
  // Links may come from files the servers send: only programs on this computer are started, and
  // nothing is handed to a shell.
  if (file.IsEmpty() || file.Find("://") >= 0 || GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES) {
    WriteRunLog("external program refused: " + file);
    return 0;
  }
  const int dot = file.ReverseFind('.');
  const CString extension = dot >= 0 ? file.Mid(dot + 1) : CString();
  if (extension.CompareNoCase("dll") == 0) {
    // A plug-in runs inside the terminal: only those installed with it.
    if (!IsInside(file, GetProgramDir())) {
      WriteRunLog("output plug-in outside the program folder refused: " + file);
      return 0;
    }
    if (!parameters || !extra) return 0;
    return CallPluginCommand(file, extra, parameters, nullptr);
  }
  if (GetPageFrameHost().ActivateRunningProgram(file)) return 33;
  const CString arguments = parameters && strcmp(parameters, "无") != 0 ? parameters : "";
  CWnd* main = AfxGetMainWnd();
  return (int)(INT_PTR)ShellExecute(main ? main->m_hWnd : nullptr, nullptr, file,
                                    arguments.IsEmpty() ? nullptr : (LPCSTR)arguments, folder, SW_SHOWNORMAL);
}

int FindIndexQuote(BYTE* record, const CodeInfo* code, const BYTE* answer, int received) {
  if (!record || !code || !answer || received < 20) return 0;
  SHORT count;
  memcpy(&count, answer + 16, 2);
  const int fit = (received - 20) / 32;
  if (count > fit) count = (SHORT)fit;
  CString wanted(code->szCode, (int)strnlen(code->szCode, sizeof code->szCode));
  wanted.Trim();
  for (int i = 0; i < count; ++i) {
    const BYTE* entry = answer + 20 + 32 * i;
    CString text((const char*)entry + 2, (int)strnlen((const char*)entry + 2, 6));
    text.Trim();
    if (text != wanted) continue;
    memcpy(record + 12, entry + 8, 12);
    memcpy(record + 24, entry + 20, 4);
    memcpy(record + 42, entry + 24, 6);
    memcpy(record + 58, entry + 30, 2);
    return 1;
  }
  return 0;
}

CString GetExportTemplateFile() { return CString(); }
CString GetExportTemplateSection() { return CString(); }
