#include "win32/ProcessApi.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "win32/ErrorApi.h"
#include "win32/LibLoader.h"
#include "win32/Paths.h"
#include "win32/TextCodec.h"
#include "win32/Waitable.h"

extern char** environ;

namespace {

HANDLE const kCurrentProcess = (HANDLE)(LONG_PTR)-1;

// --- process objects ---------------------------------------------------------------------------

class ProcessObject final : public platform::Waitable {
public:
  ProcessObject(pid_t pid, bool child) : m_pid(pid), m_child(child) {}
  ~ProcessObject() override;
  bool IsSignaled(const platform::WaitContext&) const override { return const_cast<ProcessObject*>(this)->Poll(); }
  bool NeedsPolling() const override { return true; }
  // Whether the process has ended; reaps a child. Runs under WaitLock().
  bool Poll();

  const pid_t m_pid;
  const bool m_child;
  bool m_finished = false;
  DWORD m_exitCode = STILL_ACTIVE;
  bool m_killed = false;  // by TerminateProcess, whose code then stands
};

struct Children {
  std::map<pid_t, std::weak_ptr<ProcessObject>> live;
  std::vector<pid_t> unreaped;  // children whose handles all closed before they ended
};
Children& TheChildren() {  // guarded by WaitLock()
  static auto* children = new Children;
  return *children;
}

void ReapUnwaited() {
  auto& list = TheChildren().unreaped;
  for (size_t i = 0; i < list.size();) {
    if (waitpid(list[i], nullptr, WNOHANG) != 0)
      list.erase(list.begin() + (long)i);
    else
      ++i;
  }
}

ProcessObject::~ProcessObject() {
  if (!m_child) return;
  std::lock_guard lock(platform::WaitLock());
  TheChildren().live.erase(m_pid);
  if (!m_finished) TheChildren().unreaped.push_back(m_pid);
  ReapUnwaited();
}

bool ProcessObject::Poll() {
  if (m_finished) return true;
  if (m_child) {
    int status = 0;
    pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == 0) return false;
    m_finished = true;
    if (!m_killed) {
      if (r == m_pid && WIFEXITED(status))
        m_exitCode = (DWORD)WEXITSTATUS(status);
      else if (r == m_pid && WIFSIGNALED(status))
        m_exitCode = 128 + (DWORD)WTERMSIG(status);
      else
        m_exitCode = 0;
    }
    return true;
  }
  // Not ours: gone when it no longer exists or is a zombie waiting for its parent.
  std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
  std::string line;
  bool gone = !std::getline(stat, line);
  if (!gone) {
    size_t close = line.rfind(')');
    gone = close != std::string::npos && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X');
  }
  if (gone) {
    m_finished = true;
    if (!m_killed) m_exitCode = 0;  // another parent's child: its code is not ours to read
  }
  return gone;
}

std::shared_ptr<ProcessObject> LookupProcess(HANDLE h) {
  auto p = platform::LookupHandleAs<ProcessObject>(h);
  if (!p) SetLastError(ERROR_INVALID_HANDLE);
  return p;
}

// --- finding programs --------------------------------------------------------------------------

bool EndsWithNoCase(const std::string& s, const char* tail) {
  size_t n = strlen(tail);
  return s.size() >= n && platform::EqualsNoAsciiCase(std::string_view(s).substr(s.size() - n), tail);
}

bool IsExecutableFile(const std::string& linuxPath) {
  struct stat st;
  return stat(linuxPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(linuxPath.c_str(), X_OK) == 0;
}

// The folders of PATH, in order.
std::vector<std::string> SearchPathFolders() {
  std::vector<std::string> folders;
  const char* path = getenv("PATH");
  std::string all = path ? path : "";
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    if (end > start) folders.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

// The Linux program for a Windows program name, looked for where Windows looks: the folder the
// name gives, else the program folder, the current folder and the folders of PATH. A program of
// the system's own may be built without ".exe", so "X.exe" also finds "X" (and "X" finds "X.exe").
std::string FindProgram(const std::string& name, DWORD* error) {
  std::vector<std::string> folders;
  if (platform::FileNameOffset(name) != 0) {
    folders.push_back("");
  } else {
    folders.push_back(platform::ProgramFolder());
    folders.push_back(WithSeparator(platform::CurrentDirectory()));
    for (const std::string& folder : SearchPathFolders())
      folders.push_back(WithSeparator(platform::WindowsPathFromLinux(folder)));
  }
  std::vector<std::string> spellings{name};
  if (EndsWithNoCase(name, ".exe"))
    spellings.push_back(name.substr(0, name.size() - 4));
  else if (name.find('.', platform::FileNameOffset(name)) == std::string::npos)
    spellings.push_back(name + ".exe");
  *error = ERROR_FILE_NOT_FOUND;
  for (const std::string& folder : folders)
    for (const std::string& spelling : spellings) {
      platform::ResolvedPath resolved;
      DWORD e = 0;
      if (!platform::ResolvePath(folder + spelling, resolved, e)) continue;
      if (!resolved.exists) {
        if (folders.size() == 1 && !resolved.parentExists) *error = ERROR_PATH_NOT_FOUND;
        continue;
      }
      if (IsExecutableFile(resolved.linuxPath)) return resolved.linuxPath;
      *error = ERROR_ACCESS_DENIED;
    }
  return std::string();
}

// Starts a program with the arguments as given; no shell reads them.
bool Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& linuxFolder,
           LPVOID environment, pid_t* pid) {
  std::vector<std::string> utf8;
  for (const std::string& a : args) utf8.push_back(platform::GbkToUtf8(a));
  std::vector<char*> argv;
  for (std::string& a : utf8) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envText;
  std::vector<char*> envp;
  char** env = environ;
  if (environment) {
    for (const char* p = static_cast<const char*>(environment); *p; p += strlen(p) + 1)
      envText.push_back(platform::GbkToUtf8(p));
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    env = envp.data();
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!linuxFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, linuxFolder.c_str());
  int rc = posix_spawn(pid, program.c_str(), &actions, nullptr, argv.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    SetLastError(rc == ENOEXEC ? ERROR_BAD_EXE_FORMAT : rc == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    return false;
  }
  return true;
}

std::string LinuxFolder(const std::string& windowsFolder) {
  platform::ResolvedPath resolved;
  DWORD e = 0;
  if (!platform::ResolvePath(windowsFolder, resolved, e) || !resolved.exists || !resolved.isDirectory) return "";
  return resolved.linuxPath;
}

HANDLE AdoptChild(pid_t pid) {
  auto process = std::make_shared<ProcessObject>(pid, true);
  {
    std::lock_guard lock(platform::WaitLock());
    TheChildren().live[pid] = process;
    ReapUnwaited();
  }
  return platform::RegisterHandle(process);
}

struct Opener {
  std::mutex lock;
  std::string path = "?";  // "?" until looked up in PATH
};
Opener& TheOpener() {
  static auto* opener = new Opener;
  return *opener;
}

std::string DesktopOpener() {
  std::lock_guard lock(TheOpener().lock);
  std::string& opener = TheOpener().path;
  if (opener == "?") {
    opener.clear();
    for (const std::string& folder : SearchPathFolders())
      if (IsExecutableFile(folder + "/xdg-open")) {
        opener = folder + "/xdg-open";
        break;
      }
  }
  return opener;
}

bool IsAddress(const std::string& file) {
  for (const char* scheme : {"http:", "https:", "ftp:", "mailto:", "file:", "news:"})
    if (file.size() >= strlen(scheme) && platform::EqualsNoAsciiCase(std::string_view(file).substr(0, strlen(scheme)), scheme))
      return true;
  return false;
}

bool IsProgramFile(const std::string& file) {
  return EndsWithNoCase(file, ".exe") || EndsWithNoCase(file, ".com") || EndsWithNoCase(file, ".bat");
}

HINSTANCE ShellResult(INT_PTR code) { return (HINSTANCE)code; }

// --- /proc -------------------------------------------------------------------------------------

std::vector<pid_t> RunningProcessIds() {
  std::vector<pid_t> ids;
  if (DIR* d = opendir("/proc")) {
    while (dirent* e = readdir(d)) {
      char* end = nullptr;
      long v = strtol(e->d_name, &end, 10);
      if (end && *end == 0 && v > 0) ids.push_back((pid_t)v);
    }
    closedir(d);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The program file of a process as Linux path; empty when it cannot be read (another user's).
std::string ProgramOf(pid_t pid) {
  char buf[4096];
  ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  std::string path(buf, (size_t)n);
  const char* deleted = " (deleted)";
  if (path.size() > strlen(deleted) && path.compare(path.size() - strlen(deleted), std::string::npos, deleted) == 0)
    path.resize(path.size() - strlen(deleted));
  return path;
}

bool ReadProcessEntry(pid_t pid, PROCESSENTRY32* pe) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  std::string name = line.substr(open + 1, close - open - 1);
  std::vector<std::string> fields;  // from the state on
  for (size_t i = close + 2; i < line.size();) {
    size_t sp = line.find(' ', i);
    if (sp == std::string::npos) sp = line.size();
    fields.push_back(line.substr(i, sp - i));
    i = sp + 1;
  }
  std::string program = ProgramOf(pid);
  if (pid == getpid()) {
    // The program sees itself by the name it gives itself, as everywhere else.
    std::string own = platform::ModuleFileName();
    name = own.substr(platform::FileNameOffset(own));
  } else {
    name = platform::Utf8ToGbk(program.empty() ? name : program.substr(program.rfind('/') + 1));
  }
  memset(pe, 0, sizeof *pe);
  pe->dwSize = sizeof *pe;
  pe->th32ProcessID = (DWORD)pid;
  pe->th32ParentProcessID = fields.size() > 1 ? (DWORD)strtoul(fields[1].c_str(), nullptr, 10) : 0;
  pe->cntThreads = fields.size() > 17 ? (DWORD)strtoul(fields[17].c_str(), nullptr, 10) : 1;
  pe->pcPriClassBase = 8;  // normal priority class
  strncpy(pe->szExeFile, name.c_str(), MAX_PATH - 1);
  return true;
}

class Snapshot final : public platform::KernelObject {
public:
  std::vector<PROCESSENTRY32> entries;
  size_t next = 0;
};

BOOL NextEntry(HANDLE hSnapshot, LPPROCESSENTRY32 lppe, bool first) {
  auto snapshot = platform::LookupHandleAs<Snapshot>(hSnapshot);
  if (!snapshot) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!lppe || lppe->dwSize < sizeof(PROCESSENTRY32)) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  if (first) snapshot->next = 0;
  if (snapshot->next >= snapshot->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *lppe = snapshot->entries[snapshot->next++];
  return TRUE;
}

DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  DWORD n = (DWORD)std::min<size_t>(text.size(), size - 1);
  memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return n;
}

}  // namespace

DWORD GetCurrentProcessId() { return (DWORD)getpid(); }
HANDLE GetCurrentProcess() { return kCurrentProcess; }

HANDLE OpenProcess(DWORD, BOOL, DWORD dwProcessId) {
  if (dwProcessId == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  pid_t pid = (pid_t)dwProcessId;
  std::shared_ptr<ProcessObject> child;  // released outside the lock: its destructor takes it
  {
    std::lock_guard lock(platform::WaitLock());
    auto it = TheChildren().live.find(pid);
    if (it != TheChildren().live.end()) child = it->second.lock();
  }
  if (child) return platform::RegisterHandle(child);
  struct stat st;
  if (stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  return platform::RegisterHandle(std::make_shared<ProcessObject>(pid, false));
}

BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA,
                    LPPROCESS_INFORMATION lpProcessInformation) {
  std::vector<std::string> args = platform::SplitCommandLine(lpCommandLine ? lpCommandLine : "");
  std::string name = lpApplicationName ? std::string(lpApplicationName) : args.empty() ? std::string() : args[0];
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (args.empty()) args.push_back(name);
  DWORD error = 0;
  std::string program = FindProgram(name, &error);
  if (program.empty()) {
    SetLastError(error);
    return FALSE;
  }
  // The child starts in the given folder, else in the layer's current folder, as Windows
  // children inherit the parent's.
  std::string folder = LinuxFolder(lpCurrentDirectory ? std::string(lpCurrentDirectory) : platform::CurrentDirectory());
  if (folder.empty()) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  pid_t pid = 0;
  if (!Spawn(program, args, folder, lpEnvironment, &pid)) return FALSE;
  HANDLE process = AdoptChild(pid);
  if (lpProcessInformation) {
    lpProcessInformation->hProcess = process;
    lpProcessInformation->hThread = platform::RegisterHandle(platform::LookupHandle(process));
    lpProcessInformation->dwProcessId = (DWORD)pid;
    lpProcessInformation->dwThreadId = (DWORD)pid;
  } else {
    CloseHandle(process);
  }
  return TRUE;
}

UINT WinExec(LPCSTR lpCmdLine, UINT) {
  if (!lpCmdLine || !*lpCmdLine) return ERROR_FILE_NOT_FOUND;
  std::string line = lpCmdLine;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi)) {
    DWORD e = GetLastError();
    return e == ERROR_PATH_NOT_FOUND ? 3 : e == ERROR_BAD_EXE_FORMAT ? 11 : e == ERROR_NOT_ENOUGH_MEMORY ? 0 : 2;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 33;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  if (hProcess == kCurrentProcess) _exit((int)uExitCode);
  auto p = LookupProcess(hProcess);
  if (!p) return FALSE;
  if (p->m_pid == getpid()) _exit((int)uExitCode);
  std::lock_guard lock(platform::WaitLock());
  if (p->Poll()) {
    SetLastError(ERROR_ACCESS_DENIED);  // already ended, as Windows reports it
    return FALSE;
  }
  if (kill(p->m_pid, SIGKILL) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  p->m_killed = true;
  p->m_exitCode = uExitCode;
  platform::NotifyWaiters();
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  if (!lpExitCode) return FALSE;
  if (hProcess == kCurrentProcess) {
    *lpExitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto p = LookupProcess(hProcess);
  if (!p) return FALSE;
  std::lock_guard lock(platform::WaitLock());
  *lpExitCode = p->Poll() ? p->m_exitCode : STILL_ACTIVE;
  return TRUE;
}

DWORD WaitForInputIdle(HANDLE, DWORD) { return 0; }

HINSTANCE ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory, INT) {
  if (!lpFile || !*lpFile) return ShellResult(SE_ERR_FNF);
  const std::string file = lpFile;
  const bool open = !lpOperation || !*lpOperation || platform::EqualsNoAsciiCase(lpOperation, "open") ||
                    platform::EqualsNoAsciiCase(lpOperation, "explore");
  if (!open) return ShellResult(SE_ERR_NOASSOC);
  std::string opener = DesktopOpener();
  pid_t pid = 0;
  if (IsAddress(file)) {
    if (opener.empty()) return ShellResult(SE_ERR_NOASSOC);
    if (!Spawn(opener, {opener, file}, LinuxFolder(platform::CurrentDirectory()), nullptr, &pid)) return ShellResult(SE_ERR_NOASSOC);
    CloseHandle(AdoptChild(pid));
    return ShellResult(42);
  }
  if (IsProgramFile(file)) {
    std::string line = "\"" + file + "\"";
    if (lpParameters && *lpParameters) line += std::string(" ") + lpParameters;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(file.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, lpDirectory, nullptr, &pi)) {
      DWORD e = GetLastError();
      return ShellResult(e == ERROR_PATH_NOT_FOUND ? SE_ERR_PNF : e == ERROR_ACCESS_DENIED ? SE_ERR_ACCESSDENIED
                                                                                           : SE_ERR_FNF);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return ShellResult(42);
  }
  // A document or folder: it must exist; then the desktop decides what opens it.
  std::string path = file;
  if (platform::FileNameOffset(path) == 0 && lpDirectory && *lpDirectory) path = WithSeparator(lpDirectory) + path;
  platform::ResolvedPath resolved;
  DWORD e = 0;
  if (!platform::ResolvePath(path, resolved, e) || !resolved.exists)
    return ShellResult(resolved.parentExists ? SE_ERR_FNF : SE_ERR_PNF);
  if (opener.empty() || !Spawn(opener, {opener, resolved.linuxPath}, std::string(), nullptr, &pid))
    return ShellResult(SE_ERR_NOASSOC);
  CloseHandle(AdoptChild(pid));
  return ShellResult(42);
}

HINSTANCE FindExecutableA(LPCSTR lpFile, LPCSTR lpDirectory, LPSTR lpResult) {
  if (lpResult) *lpResult = 0;
  if (!lpFile || !*lpFile || !lpResult) return ShellResult(SE_ERR_FNF);
  std::string path = lpFile;
  if (platform::FileNameOffset(path) == 0 && lpDirectory && *lpDirectory) path = WithSeparator(lpDirectory) + path;
  if (IsProgramFile(path)) {
    DWORD error = 0;
    std::string program = FindProgram(path, &error);
    if (program.empty())
      return ShellResult(error == ERROR_PATH_NOT_FOUND ? SE_ERR_PNF
                         : error == ERROR_ACCESS_DENIED ? SE_ERR_ACCESSDENIED
                                                         : SE_ERR_FNF);
    CopyOut(platform::WindowsPathFromLinux(program), lpResult, MAX_PATH);
    return ShellResult(42);
  }
  platform::ResolvedPath resolved;
  DWORD e = 0;
  if (!platform::ResolvePath(path, resolved, e) || !resolved.exists)
    return ShellResult(resolved.parentExists ? SE_ERR_FNF : SE_ERR_PNF);
  return ShellResult(SE_ERR_NOASSOC);
}

HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD) {
  auto snapshot = std::make_shared<Snapshot>();
  if (dwFlags & TH32CS_SNAPPROCESS)
    for (pid_t pid : RunningProcessIds()) {
      PROCESSENTRY32 pe;
      if (ReadProcessEntry(pid, &pe)) snapshot->entries.push_back(pe);
    }
  return platform::RegisterHandle(snapshot);
}

BOOL Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) { return NextEntry(hSnapshot, lppe, true); }
BOOL Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) { return NextEntry(hSnapshot, lppe, false); }

BOOL EnumProcesses(DWORD* lpidProcess, DWORD cb, LPDWORD lpcbNeeded) {
  if (!lpidProcess || !lpcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<pid_t> ids = RunningProcessIds();
  DWORD n = (DWORD)std::min<size_t>(ids.size(), cb / sizeof(DWORD));
  for (DWORD i = 0; i < n; ++i) lpidProcess[i] = (DWORD)ids[i];
  *lpcbNeeded = n * (DWORD)sizeof(DWORD);
  return TRUE;
}

BOOL EnumProcessModules(HANDLE hProcess, HMODULE* lphModule, DWORD cb, LPDWORD lpcbNeeded) {
  if (hProcess != kCurrentProcess && !LookupProcess(hProcess)) return FALSE;
  if (!lpcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpcbNeeded = sizeof(HMODULE);
  if (lphModule && cb >= sizeof(HMODULE)) lphModule[0] = platform::ProgramModule();
  return TRUE;
}

DWORD GetModuleFileNameExA(HANDLE hProcess, HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  if (hModule && hModule != platform::ProgramModule()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  pid_t pid;
  if (hProcess == kCurrentProcess) {
    pid = getpid();
  } else {
    auto p = LookupProcess(hProcess);
    if (!p) return 0;
    pid = p->m_pid;
  }
  if (pid == getpid()) return CopyOut(platform::ModuleFileName(), lpFilename, nSize);
  std::string program = ProgramOf(pid);
  if (program.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  return CopyOut(platform::WindowsPathFromLinux(program), lpFilename, nSize);
}

DWORD GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) {
  if (!lpName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string value;
  if (const char* v = getenv(platform::GbkToUtf8(lpName).c_str())) {
    value = platform::Utf8ToGbk(v);
  } else if (platform::EqualsNoAsciiCase(lpName, "TEMP") || platform::EqualsNoAsciiCase(lpName, "TMP")) {
    value = platform::TempFilesFolder();
    if (value.size() > 3 && value.back() == '\\') value.pop_back();
  } else {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  if (!lpBuffer || nSize <= value.size()) return (DWORD)value.size() + 1;  // the size it needs
  memcpy(lpBuffer, value.c_str(), value.size() + 1);
  return (DWORD)value.size();
}

DWORD ExpandEnvironmentStringsA(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize) {
  if (!lpSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string out;
  for (const char* p = lpSrc; *p;) {
    const char* close = *p == '%' ? strchr(p + 1, '%') : nullptr;
    if (!close) {
      out += *p++;
      continue;
    }
    std::string name(p + 1, close);
    DWORD size = name.empty() ? 0 : GetEnvironmentVariableA(name.c_str(), nullptr, 0);
    if (size == 0) {
      out += '%';  // not a variable: the text stays, and its closing '%' may open the next one
      ++p;
      continue;
    }
    std::string value(size, '\0');
    value.resize(GetEnvironmentVariableA(name.c_str(), value.data(), size));
    out += value;
    p = close + 1;
  }
  DWORD needed = (DWORD)out.size() + 1;
  if (lpDst && nSize >= needed) memcpy(lpDst, out.c_str(), needed);
  return needed;
}

BOOL SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue) {
  if (!lpName || !*lpName || strchr(lpName, '=')) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string name = platform::GbkToUtf8(lpName);
  int rc = lpValue ? setenv(name.c_str(), platform::GbkToUtf8(lpValue).c_str(), 1) : unsetenv(name.c_str());
  return rc == 0;
}

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = 5;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 2600;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  strcpy(info->szCSDVersion, "Service Pack 3");
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA)) {
    auto* ex = static_cast<OSVERSIONINFOEXA*>(info);
    ex->wServicePackMajor = 3;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = 0x0100;  // single-user terminal services, as a workstation reports
    ex->wProductType = VER_NT_WORKSTATION;
    ex->wReserved = 0;
  }
  return TRUE;
}

namespace platform {

void SetDesktopOpener(const std::string& linuxPath) {
  std::lock_guard lock(TheOpener().lock);
  TheOpener().path = linuxPath;
}

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> args;
  size_t i = 0;
  const size_t n = line.size();
  auto blank = [&](size_t k) { return k < n && (line[k] == ' ' || line[k] == '\t'); };
  while (blank(i)) ++i;
  // The program name ends at the closing quote or the first blank; backslashes are plain there.
  if (i < n) {
    std::string arg;
    if (line[i] == '"') {
      ++i;
      while (i < n && line[i] != '"') arg += line[i++];
      if (i < n) ++i;
    }
    while (i < n && !blank(i)) arg += line[i++];
    args.push_back(arg);
  }
  for (;;) {
    while (blank(i)) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || !blank(i))) {
      size_t slashes = 0;
      while (i < n && line[i] == '\\') {
        ++slashes;
        ++i;
      }
      if (i < n && line[i] == '"') {
        arg.append(slashes / 2, '\\');
        if (slashes % 2) {
          arg += '"';
        } else if (quoted && i + 1 < n && line[i + 1] == '"') {
          arg += '"';  // "" inside quotes is a literal quote
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(slashes, '\\');
        if (i < n && (quoted || !blank(i))) arg += line[i++];
      }
    }
    args.push_back(arg);
  }
  return args;
}

// The layer's stand-ins for the system libraries that the program binds at run time.
void RegisterSystemModules() {
  RegisterBuiltinModule("kernel32.dll", {{"CreateToolhelp32Snapshot", &CreateToolhelp32Snapshot},
                                         {"Process32First", &Process32First},
                                         {"Process32Next", &Process32Next},
                                         {"GetVersionExA", &GetVersionExA}});
  RegisterBuiltinModule("psapi.dll", {{"EnumProcesses", &EnumProcesses},
                                      {"EnumProcessModules", &EnumProcessModules},
                                      {"GetModuleFileNameExA", &GetModuleFileNameExA}});
  // The kernel is always in the process: it is found without being loaded.
  LoadLibraryA("kernel32.dll");
}

}  // namespace platform
