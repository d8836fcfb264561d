/*
 * Starts programs, waits for their end, finds a running one by path and brings its window to the
 * front. LaunchProgram and FindRunningProcessByPath both send their path through ResolveShortcut,
 * which uses COM; the constructor therefore initialises COM and the destructor ends it, so an
 * object belongs to one thread for its whole life. ParseLaunchCommand splits a command text into
 * the folder, program and arguments that LaunchProgram takes. The process id from a launch or a
 * search is what ActivateProgramWindow expects.
 */
#include "app/ProcessManager.h"

#include <vector>

#include "app/ProcessList.h"
#include "win32/Com.h"
#include "win32/ShellApi.h"

namespace {

struct WindowsOfProcess {
  DWORD processId;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectProcessWindows(HWND window, LPARAM data) {
  auto* collect = (WindowsOfProcess*)data;
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == collect->processId) collect->windows.push_back(window);
  // TRUE keeps EnumWindows going, so that all windows of the process are gathered.
  return TRUE;
}

// The file name of an upper-cased path: after its last backslash, the whole path without one.
CString FileNamePart(const CString& path) {
  const int slash = path.ReverseFind('\\');
  return slash < 0 ? path : path.Mid(slash + 1);
}

struct SystemErrorText {
  DWORD code;
  const char* text;
};
const SystemErrorText kSystemErrors[] = {
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {8, "Not enough storage is available to process this command."},
    {193, "%1 is not a valid Win32 application."},
    {1155, "No application is associated with the specified file for this operation."},
};

}  // namespace

CProcessManager::CProcessManager() { ::CoInitialize(nullptr); }

CProcessManager::~CProcessManager() { ::CoUninitialize(); }

BOOL CProcessManager::ActivateProgramWindow(DWORD processId) {
  WindowsOfProcess collect{processId, {}};
  ::EnumWindows(CollectProcessWindows, (LPARAM)&collect);
  for (HWND window : collect.windows) {
    // Only the window of the process meant: its owner is checked again when it is used.
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != processId) continue;
    // Child and owned windows, such as dialogs, are passed over; what remains is an independent
    // top-level window.
    if (::GetParent(window) != nullptr || ::GetWindow(window, GW_OWNER) != nullptr) continue;
    char title[1024] = {};
    ::GetWindowText(window, title, 1023);
    if (title[0] == 0 || !::IsWindowVisible(window)) continue;
    // A minimised window is restored first, as bringing it to the foreground alone would leave it
    // an icon.
    if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
    ::SetForegroundWindow(window);
    ::SetActiveWindow(window);
    ::SetFocus(window);
    return TRUE;
  }
  return FALSE;
}

// On FALSE the target keeps its old value, and callers go on with the path they were given. An
// ordinary program file ends up there too, because it does not load as a shortcut.
BOOL CProcessManager::ResolveShortcut(LPCSTR path, CString& target) {
  if (path == nullptr || *path == 0) return FALSE;
  IShellLinkA* link = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&link)) || !link)
    return FALSE;
  BOOL ok = FALSE;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file)) && file) {
    WCHAR wide[261] = {};
    // Resolve is compared with S_OK itself because S_FALSE also counts as success for SUCCEEDED.
    // The flags 3 are SLR_NO_UI and SLR_ANY_MATCH, so no search dialog appears for a missing
    // target.
    if (::MultiByteToWideChar(CP_ACP, 0, path, -1, wide, 260) > 0 && SUCCEEDED(file->Load(wide, STGM_READ)) &&
        link->Resolve(nullptr, 3) == S_OK) {
      char resolved[261] = {};
      if (SUCCEEDED(link->GetPath(resolved, 260, nullptr, SLGP_SHORTPATH)) && resolved[0]) {
        target = resolved;
        // A stored target may still hold variables such as %SystemRoot%; if they cannot be
        // expanded, the text stays as it was read.
        if (target.Find('%') >= 0) {
          char expanded[261] = {};
          if (::ExpandEnvironmentStrings(target, expanded, 260) > 0) target = expanded;
        }
        ok = TRUE;
      }
    }
    file->Release();
  }
  link->Release();
  return ok;
}

// Gives -1 after showing a message when the program cannot be found or started, otherwise the
// process id, or the exit code when asked to wait.
int CProcessManager::LaunchProgram(LPCSTR path, LPCSTR arguments, LPCSTR folder, BOOL waitForExit) {
  CString target;
  if (!ResolveShortcut(path, target)) target = path ? path : "";
  const LPCSTR workFolder = folder && *folder ? folder : nullptr;
  char executable[MAX_PATH] = {};
  // FindExecutable reports success by a value above 32; lower values are error codes.
  if ((INT_PTR)::FindExecutable(target, workFolder, executable) <= 32) {
    ShowLaunchError(::GetLastError(), path);
    return -1;
  }
  CString commandLine = target;
  // Quotes keep a path with blanks together as one argument: C:\My App\run.exe with /x becomes
  // "C:\My App\run.exe" /x.
  if (target.FindOneOf(" \t") >= 0) commandLine = "\"" + target + "\"";
  if (arguments && *arguments) commandLine += CString(" ") + arguments;
  STARTUPINFO startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // CreateProcess may write into its command line, so it gets a writable copy; the extra byte
  // takes the terminator.
  std::vector<char> line(commandLine.GetLength() + 1);
  memcpy(line.data(), (LPCSTR)commandLine, line.size());
  if (!::CreateProcess(executable, line.data(), nullptr, nullptr, TRUE, 0, nullptr, workFolder, &startup, &info)) {
    ShowLaunchError(::GetLastError(), path);
    return -1;
  }
  ::WaitForInputIdle(info.hProcess, INFINITE);
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  if (waitForExit) return WaitForProcessExit(info.dwProcessId);
  return (int)info.dwProcessId;
}

int CProcessManager::WaitForProcessExit(DWORD processId) {
  // This right is enough to ask for the exit code, while waiting on the handle would need
  // SYNCHRONIZE; hence the polling every 500 ms.
  HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
  if (process == nullptr) return -1;
  DWORD code = STILL_ACTIVE;
  do {
    ::Sleep(500);
    if (!::GetExitCodeProcess(process, &code)) break;
  } while (code == STILL_ACTIVE);
  ::CloseHandle(process);
  return (int)code;
}

BOOL CProcessManager::FormatSystemError(DWORD code, CString& text) {
  for (const SystemErrorText& e : kSystemErrors)
    if (e.code == code) {
      text = e.text;
      return TRUE;
    }
  return FALSE;
}

// The main window may not exist yet, in which case the box has no owner. Codes outside the table
// are shown as "Unknown error."
void CProcessManager::ShowLaunchError(DWORD code, LPCSTR path) {
  CString reason;
  if (!FormatSystemError(code, reason)) reason = "Unknown error.";
  CString text = CString(path ? path : "") + "\r\n" + reason;
  CWnd* main = AfxGetMainWnd();
  ::MessageBox(main ? AfxHwndOf(main) : nullptr, text, nullptr, MB_ICONERROR | MB_OK);
}

// Returns 0 for "cd", 1 for another word, 2 for a semicolon and 3 at the end. The position is kept
// in members, so successive calls go through the text set by ParseLaunchCommand.
int CProcessManager::NextCommandToken(CString& token) {
  token.Empty();
  const CString& command = *m_command;
  while (m_position < m_length && m_separators.Find(command[m_position]) >= 0) ++m_position;
  if (m_position >= m_length) return 3;
  if (command[m_position] == '"') {
    // Inside quotes separators and semicolons are ordinary characters. Without a closing quote the
    // rest of the text belongs to the token.
    ++m_position;
    while (m_position < m_length && command[m_position] != '"') token += command[m_position++];
    if (m_position < m_length) ++m_position;
  } else {
    while (m_position < m_length) {
      const char c = command[m_position];
      if (m_separators.Find(c) >= 0) break;
      // A semicolon ends a word without being consumed: "a;b" gives "a", then ";" from the next
      // call, then "b".
      if (c == ';') {
        if (token.IsEmpty()) {
          token += c;
          ++m_position;
        }
        break;
      }
      token += c;
      ++m_position;
    }
  }
  if (token.CompareNoCase("cd") == 0) return 0;
  return token == ";" ? 2 : 1;
}

// With a blank as separator, cd "C:\My Dir"; run.exe /a /b gives the folder C:\My Dir, the program
// run.exe and the arguments "/a /b". A failed parse may leave some of the outputs filled.
BOOL CProcessManager::ParseLaunchCommand(LPCSTR commandText, CString& folder, CString& program, CString& arguments) {
  folder.Empty();
  program.Empty();
  arguments.Empty();
  const CString command = commandText ? commandText : "";
  m_command = &command;
  m_position = 0;
  m_length = command.GetLength();
  CString token;
  BOOL afterCd = FALSE;
  BOOL ok = TRUE;
  for (int kind; ok && (kind = NextCommandToken(token)) != 3;) {
    const BOOL rightAfterCd = afterCd;
    afterCd = kind == 0;
    if (kind == 1 && rightAfterCd) {
      // A folder change is accepted only ahead of the program.
      if (!program.IsEmpty()) {
        ok = FALSE;
        break;
      }
      folder = token;
      // Takes the semicolon that must follow the folder; any other token or the end of the text
      // makes the command invalid.
      if (NextCommandToken(token) != 2) ok = FALSE;
      continue;
    }
    if (kind == 1 && !token.IsEmpty()) {
      if (program.IsEmpty())
        program = token;
      else
        arguments += (arguments.IsEmpty() ? "" : " ") + token;
    }
  }
  // The member points at a local string, so it is cleared before that string goes away.
  m_command = nullptr;
  return ok && !program.IsEmpty();
}

DWORD CProcessManager::FindRunningProcessByPath(LPCSTR pathText) {
  if (pathText == nullptr || *pathText == 0) return 0;
  CString path;
  if (!ResolveShortcut(pathText, path)) path = pathText;
  path.MakeUpper();
  const CString fileName = FileNamePart(path);
  char shortBuffer[260] = {};
  CString shortPath;
  // Yields nothing when the file does not exist; the checks for an empty short path below then
  // keep it out of the comparison.
  if (::GetShortPathName(path, shortBuffer, 259) > 0) shortPath = shortBuffer;
  shortPath.MakeUpper();
  const CString shortName = FileNamePart(shortPath);
  CProcessList* list = CreateProcessList();
  if (list == nullptr) return 0;
  DWORD found = 0;
  if (list->Enumerate()) {
    while (CProcessEntry* entry = list->Next()) {
      // An entry whose name could not be read says nothing about which program it runs.
      if (entry->m_name.IsEmpty()) continue;
      CString name = entry->m_name;
      name.MakeUpper();
      const CString entryFile = FileNamePart(name);
      // Some list sources give only a file name and others a full path, so either form may match,
      // long or short. An equal file name is enough, whatever folder the process was started from.
      if (name == path || (!shortPath.IsEmpty() && name == shortPath) || entryFile == fileName ||
          (!shortName.IsEmpty() && entryFile == shortName)) {
        found = entry->m_id;
        break;
      }
    }
  }
  delete list;
  return found;
}
