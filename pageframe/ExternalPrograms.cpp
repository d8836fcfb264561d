/*
 * Decides whether a path from a menu or link may run, then calls it as a plug-in, brings a running
 * copy forward or starts a new process. ResolveLinkProgram turns link text into a path below the
 * program folder, and StartProgramInFolder checks that folder again before it passes the path to
 * LaunchExternalProgram. The results follow the shell's habit that values above 32 mean success: 0
 * is refused or failed, 33 a running copy, 42 a new process, while a plug-in returns its own
 * answer. The index lookup stands apart and only picks one entry out of a binary answer.
 */
#include "pageframe/ExternalPrograms.h"

#include "foundation/CodeInfo.h"
#include "foundation/OutDataDll.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "pageframe/InfoLinks.h"
#include "pageframe/PageFrameLinks.h"
#include "win32/ProcessApi.h"

namespace {

// A text comparison, so the folder must end with a backslash, as the plain joining in
// ResolveLinkProgram also expects. The folder itself is not inside, and ".." refuses a path
// wherever it stands.
BOOL IsInside(const CString& path, const CString& folder) {
  return !folder.IsEmpty() && path.GetLength() > folder.GetLength() && path.Left(folder.GetLength()).CompareNoCase(folder) == 0 &&
         path.Find("..") < 0;
}

}  // namespace

BOOL IsRunningImageOf(const CString& path, LPCSTR image) {
  if (!image || !*image) return FALSE;
  CString wanted = path, text = image;
  wanted.MakeLower();
  text.MakeLower();
  return wanted.Find(text) >= 0;
}

namespace {

// The first running program whose image path the path contains; 0 when none. Processes whose
// image path cannot be read never match (an empty text is part of every path).
DWORD FindRunningProgram(const CString& path) {
  DWORD ids[1024];
  DWORD bytes = 0;
  if (!EnumProcesses(ids, sizeof ids, &bytes)) return 0;
  const DWORD own = GetCurrentProcessId();
  // EnumProcesses reports bytes, not entries: 800 bytes are 200 ids. Processes beyond the 1024 the
  // array holds are not looked at.
  for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
    if (ids[i] == own) continue;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i]);
    if (!process) continue;
    char image[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameEx(process, nullptr, image, MAX_PATH);
    CloseHandle(process);
    if (length == 0 || !image[0]) continue;
    if (IsRunningImageOf(path, image)) return ids[i];
  }
  return 0;
}

// Starts the file directly: the parameters are its arguments, nothing is read by a shell.
int StartDirectly(const CString& file, const CString& arguments, LPCSTR folder) {
  // The quotes keep a path with spaces in one piece: C:\My Tools\a.exe with -x becomes "C:\My
  // Tools\a.exe" -x.
  CString commandLine = "\"" + file + "\"";
  if (!arguments.IsEmpty()) commandLine += " " + arguments;
  STARTUPINFO startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcess(file, commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr,
                                     folder && *folder ? folder : nullptr, &startup, &process);
  commandLine.ReleaseBuffer();
  if (!started) return 0;
  // Closing the handles does not end the program; it only gives up this process's hold on it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 42;  // above 32, as a successful shell start answers
}

}  // namespace

int LaunchExternalProgram(LPCSTR path, LPCSTR parameters, LPCSTR folder, LPCSTR extra) {
  if (!path) return 0;
  CString file = path;
  file.Trim();
  // Only programs on this computer are started, and nothing is handed to a shell.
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
  // The search comes after the plug-in branch, since a DLL is never a process of its own, and
  // before the start, so that no second copy opens.
  if (const DWORD running = FindRunningProgram(file)) {
    Host<CProgramUpdateHost>().ActivateProgramWindow(running);
    return 33;
  }
  const CString arguments = parameters && strcmp(parameters, "无") != 0 ? parameters : "";
  return StartDirectly(file, arguments, folder);
}

// Builds a path below the program folder, or an empty one when the target could lead elsewhere.
// With dropDrive, "C:/tools/a.exe" becomes "tools\a.exe" and is joined to the program folder;
// without it the colon refuses the target.
CString ResolveLinkProgram(const CString& target, BOOL dropDrive) {
  CString relative = target;
  relative.Trim();
  relative.Replace('/', '\\');
  if (dropDrive && relative.GetLength() >= 2 && relative[1] == ':') relative = relative.Mid(2).TrimLeft('\\');
  // A drive, a root, a parent step or an address would leave the program folder.
  if (relative.IsEmpty() || relative.Find(':') >= 0 || relative[0] == '\\' || relative.Find("..") >= 0)
    return CString();
  return GetProgramDir() + relative;
}

int StartProgramInFolder(const CString& path, const CString& parameters) {
  if (path.IsEmpty() || !IsInside(path, GetProgramDir())) {
    WriteRunLog("program outside the program folder refused: " + path);
    return 0;
  }
  const int slash = path.ReverseFind('\\');
  const CString folder = slash > 0 ? path.Left(slash + 1) : GetProgramDir();
  return LaunchExternalProgram(path, parameters, folder, nullptr);
}

int FindIndexQuote(BYTE* record, const CodeInfo* code, const BYTE* answer, int received) {
  if (!record || !code || !answer || received < 20) return 0;
  SHORT count;
  // The entry count is limited to what really arrived: 84 bytes hold (84 - 20) / 32 = 2 entries,
  // even if the count says 5. A negative count skips the loop.
  memcpy(&count, answer + 16, 2);
  const int fit = (received - 20) / 32;
  if (count > fit) count = (SHORT)fit;
  // Code fields may fill their whole width without a closing zero, so strnlen bounds both reads.
  CString wanted(code->szCode, (int)strnlen(code->szCode, sizeof code->szCode));
  wanted.Trim();
  for (int i = 0; i < count; ++i) {
    const BYTE* entry = answer + 20 + 32 * i;
    CString text((const char*)entry + 2, (int)strnlen((const char*)entry + 2, 6));
    text.Trim();
    if (text != wanted) continue;
    // These four copies take bytes 8 to 31 of the entry; the last ends exactly at byte 60 of the
    // record. The record's other bytes keep their values.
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
