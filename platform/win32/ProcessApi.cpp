/*
 * Implements Win32 process calls on Linux. CreateProcessA splits the command line, finds the
 * program by Windows search rules, resolves the start folder, spawns the child and wraps its pid
 * in a ProcessObject behind handles. Waiting, exit codes and termination all go through
 * ProcessObject::Poll, which reaps a child and remembers the result, because the kernel hands out
 * an exit status only once. The registry of children is shared state under WaitLock(); it lets
 * OpenProcess find the existing object of a child and keeps pids whose handles closed early until
 * they can be reaped.
 */
#include "win32/ProcessApi.h"

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>

#include "win32/ErrorApi.h"
#include "win32/Paths.h"
#include "win32/ProcessSpawn.h"
#include "win32/TextCodec.h"
#include "win32/Waitable.h"

extern char** environ;

namespace {

// This value is not looked up as a registered handle, so functions that accept it compare against
// it first.
HANDLE const kCurrentProcess = (HANDLE)(LONG_PTR)-1;

// --- process objects ---------------------------------------------------------------------------

class ProcessObject final : public platform::Waitable {
public:
  ProcessObject(pid_t pid, bool child) : m_pid(pid), m_child(child) {}
  ~ProcessObject() override;
  // The cast is needed because Poll stores what it learns, while the interface's check is const.
  bool IsSignaled(const platform::WaitContext&) const override { return const_cast<ProcessObject*>(this)->Poll(); }
  // A process that ends by itself does not call NotifyWaiters here, so a waiter has to ask again.
  bool NeedsPolling() const override { return true; }
  // Whether the process has ended; reaps a child. Runs under WaitLock().
  bool Poll();

  const pid_t m_pid;
  // Chooses how Poll works: waitpid for a child of this process, /proc for any other.
  const bool m_child;
  // Once set, Poll never asks the system again. That matters after reaping, when Linux may give
  // the pid to another process.
  bool m_finished = false;
  DWORD m_exitCode = STILL_ACTIVE;
  bool m_killed = false;  // by TerminateProcess, whose code then stands
};

// The map holds weak pointers so that the registry does not keep an object alive after its last
// handle is closed.
struct Children {
  std::map<pid_t, std::weak_ptr<ProcessObject>> live;
  std::vector<pid_t> unreaped;  // children whose handles all closed before they ended
};
// The registry is never destroyed, so a ProcessObject released late in program exit can still use
// it.
Children& TheChildren() {  // guarded by WaitLock()
  static auto* children = new Children;
  return *children;
}

// Call with WaitLock() held. A result of 0 means still running and keeps the pid; a reaped pid or
// an error drops it. After an erase the index stays, since the next entry has moved into its
// place.
void ReapUnwaited() {
  auto& list = TheChildren().unreaped;
  for (size_t i = 0; i < list.size();) {
    if (waitpid(list[i], nullptr, WNOHANG) != 0)
      list.erase(list.begin() + (long)i);
    else
      ++i;
  }
}

// Takes WaitLock(), so the last reference must not be dropped while that lock is held. A child not
// yet seen to end goes to the unreaped list, or it would stay a zombie after ending.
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
    // WNOHANG makes this a check, not a wait: 0 means still running. An error, such as the pid
    // being no child any more, also counts as ended, with exit code 0.
    pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == 0) return false;
    m_finished = true;
    // A child killed by TerminateProcess would otherwise report 128 + 9 = 137 instead of the code
    // the caller gave.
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
  // A stat file that cannot be opened or read means the process no longer exists.
  bool gone = !std::getline(stat, line);
  if (!gone) {
    // The state letter follows the program name in parentheses. The name may itself hold spaces or
    // parentheses, so the last one is searched: in "42 (a) b) Z 1" the letter is two places after
    // it.
    size_t close = line.rfind(')');
    gone = close != std::string::npos && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X');
  }
  if (gone) {
    m_finished = true;
    if (!m_killed) m_exitCode = 0;  // another parent's child: its code is not ours to read
  }
  return gone;
}

// The returned shared pointer keeps the object alive even if another thread closes the handle
// meanwhile.
std::shared_ptr<ProcessObject> LookupProcess(HANDLE h) {
  auto p = platform::LookupHandleAs<ProcessObject>(h);
  if (!p) SetLastError(ERROR_INVALID_HANDLE);
  return p;
}

}  // namespace

namespace platform {

bool EndsWithNoCase(const std::string& s, const char* tail) {
  size_t n = strlen(tail);
  return s.size() >= n && platform::EqualsNoAsciiCase(std::string_view(s).substr(s.size() - n), tail);
}

// The regular-file test is needed because folders usually carry the execute permission too.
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
    // Empty entries are skipped: "/usr/bin::/bin" gives two folders.
    if (end > start) folders.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

// An empty folder stays empty, so that joining it to a name does not turn the name into a rooted
// path.
std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

// Returns an empty string for a path that is missing, unresolvable or not a folder; CreateProcessA
// turns that into ERROR_DIRECTORY.
std::string LinuxFolder(const std::string& windowsFolder) {
  platform::ResolvedPath resolved;
  DWORD e = 0;
  if (!platform::ResolvePath(windowsFolder, resolved, e) || !resolved.exists || !resolved.isDirectory) return "";
  return resolved.linuxPath;
}

// The Linux program for a Windows program name, looked for where Windows looks: the folder the
// name gives, else the program folder, the current folder and the folders of PATH. A program of
// the system's own may be built without ".exe", so "X.exe" also finds "X" (and "X" finds "X.exe").
std::string FindProgram(const std::string& name, DWORD* error) {
  std::vector<std::string> folders;
  // A name with a folder part is tried only as written; the single empty prefix leaves it
  // unchanged.
  if (platform::FileNameOffset(name) != 0) {
    folders.push_back("");
  } else {
    folders.push_back(platform::ProgramFolder());
    folders.push_back(WithSeparator(platform::CurrentDirectory()));
    for (const std::string& folder : SearchPathFolders())
      folders.push_back(WithSeparator(platform::WindowsPathFromLinux(folder)));
  }
  // "tool" is tried as "tool" then "tool.exe", "tool.exe" also as "tool", and "tool.com" only as
  // itself. The dot is looked for after the folder part, so a dot in a folder name does not count.
  std::vector<std::string> spellings{name};
  if (EndsWithNoCase(name, ".exe"))
    spellings.push_back(name.substr(0, name.size() - 4));
  else if (name.find('.', platform::FileNameOffset(name)) == std::string::npos)
    spellings.push_back(name + ".exe");
  *error = ERROR_FILE_NOT_FOUND;
  // Folders are the outer loop: an alternative spelling in an earlier folder beats the exact name
  // in a later one.
  for (const std::string& folder : folders)
    for (const std::string& spelling : spellings) {
      platform::ResolvedPath resolved;
      DWORD e = 0;
      if (!platform::ResolvePath(folder + spelling, resolved, e)) continue;
      if (!resolved.exists) {
        // Only a name that gave its own folder can report a missing path; after a search through
        // several folders the answer stays "file not found".
        if (folders.size() == 1 && !resolved.parentExists) *error = ERROR_PATH_NOT_FOUND;
        continue;
      }
      // A file that exists but cannot be executed does not stop the search; it only changes the
      // error reported if nothing better turns up.
      if (IsExecutableFile(resolved.linuxPath)) return resolved.linuxPath;
      *error = ERROR_ACCESS_DENIED;
    }
  return std::string();
}

// Starts a program with the arguments as given; no shell reads them.
bool SpawnProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::string& linuxFolder, LPVOID environment, DWORD* pid) {
  std::vector<std::string> utf8;
  for (const std::string& a : args) utf8.push_back(platform::GbkToUtf8(a));
  std::vector<char*> argv;
  // Pointers are taken only after all strings are in the vector, since growing it could move their
  // text. The vector must then stay untouched until the spawn.
  for (std::string& a : utf8) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envText;
  std::vector<char*> envp;
  char** env = environ;
  if (environment) {
    // The block is a run of zero-terminated strings closed by an empty one: "A=1", "B=2", "". Each
    // step skips a string and its zero.
    for (const char* p = static_cast<const char*>(environment); *p; p += strlen(p) + 1)
      envText.push_back(platform::GbkToUtf8(p));
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    env = envp.data();
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The folder change happens in the child before the program starts; this process keeps its own
  // directory.
  if (!linuxFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, linuxFolder.c_str());
  pid_t child = 0;
  int rc = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // posix_spawn returns its error code instead of setting errno, so rc is what gets translated.
    SetLastError(rc == ENOEXEC ? ERROR_BAD_EXE_FORMAT : rc == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    return false;
  }
  *pid = (DWORD)child;
  return true;
}

// The pid must be a child that nobody has reaped; otherwise the first Poll takes the failed
// waitpid for an end with code 0. Each adoption also reaps older abandoned children, so their list
// shrinks as new ones start.
HANDLE AdoptChildProcess(DWORD pid) {
  auto process = std::make_shared<ProcessObject>((pid_t)pid, true);
  {
    std::lock_guard lock(platform::WaitLock());
    TheChildren().live[(pid_t)pid] = process;
    ReapUnwaited();
  }
  return platform::RegisterHandle(process);
}

bool ProcessIdOfHandle(HANDLE hProcess, DWORD* pid) {
  if (hProcess == kCurrentProcess) {
    *pid = (DWORD)getpid();
    return true;
  }
  auto p = LookupProcess(hProcess);
  if (p) *pid = (DWORD)p->m_pid;
  return p != nullptr;
}

// Cuts the text to fit and always terminates it when there is room for anything: "abcdef" into 4
// bytes writes "abc" and returns 3. The count leaves out the zero.
DWORD CopyOutText(const std::string& text, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  DWORD n = (DWORD)std::min<size_t>(text.size(), size - 1);
  memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return n;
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
      // Without a closing quote the name takes the rest of the line. Text directly after a closing
      // quote, up to a blank, still belongs to the name.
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
      // Backslashes are counted first because their meaning depends on what follows. Before a
      // quote, each pair gives one backslash and an odd one left over makes the quote literal:
      // three and a quote give one backslash and a quote character. Elsewhere they are all kept.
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
    // Added even when empty, so "" on the command line passes an empty argument.
    args.push_back(arg);
  }
  return args;
}

}  // namespace platform

using namespace platform;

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
    // A child with an open handle is shared, not wrapped again: two objects would compete for its
    // single exit status. The lock fails if the last reference has just gone.
    if (it != TheChildren().live.end()) child = it->second.lock();
  }
  if (child) return platform::RegisterHandle(child);
  struct stat st;
  if (stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  // Treated as a foreign process, so its end can be seen in /proc but its exit code reads as 0.
  return platform::RegisterHandle(std::make_shared<ProcessObject>(pid, false));
}

BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA,
                    LPPROCESS_INFORMATION lpProcessInformation) {
  std::vector<std::string> args = platform::SplitCommandLine(lpCommandLine ? lpCommandLine : "");
  // The application name decides which program is found, while the arguments, including the first,
  // still come from the command line when there is one.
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
  DWORD pid = 0;
  if (!SpawnProgram(program, args, folder, lpEnvironment, &pid)) return FALSE;
  HANDLE process = AdoptChildProcess(pid);
  if (lpProcessInformation) {
    lpProcessInformation->hProcess = process;
    // A second handle to the same object. The caller must close both before the object is
    // released.
    lpProcessInformation->hThread = platform::RegisterHandle(platform::LookupHandle(process));
    lpProcessInformation->dwProcessId = (DWORD)pid;
    lpProcessInformation->dwThreadId = (DWORD)pid;
  } else {
    // Closing the handle does not end the child; its pid moves to the unreaped list and is
    // collected later.
    CloseHandle(process);
  }
  return TRUE;
}

UINT WinExec(LPCSTR lpCmdLine, UINT) {
  if (!lpCmdLine || !*lpCmdLine) return ERROR_FILE_NOT_FOUND;
  // CreateProcessA takes a writable command line, so it gets a copy.
  std::string line = lpCmdLine;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi)) {
    DWORD e = GetLastError();
    // Failures without a code of their own here, such as denied access, are reported as 2.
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
  // Covers a handle to the own process obtained through OpenProcess, which is not the pseudo
  // handle.
  if (p->m_pid == getpid()) _exit((int)uExitCode);
  std::lock_guard lock(platform::WaitLock());
  // The check and the kill share one lock. A child found running here cannot be reaped in between,
  // so its pid still belongs to it when the signal is sent.
  if (p->Poll()) {
    SetLastError(ERROR_ACCESS_DENIED);  // already ended, as Windows reports it
    return FALSE;
  }
  if (kill(p->m_pid, SIGKILL) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Set before the lock is released, so no Poll can record the signal as the exit code first.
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
  // Polling here lets a caller see the end without waiting first. A process that was killed but
  // has not yet gone still answers STILL_ACTIVE, though its code is already stored.
  std::lock_guard lock(platform::WaitLock());
  *lpExitCode = p->Poll() ? p->m_exitCode : STILL_ACTIVE;
  return TRUE;
}

DWORD WaitForInputIdle(HANDLE, DWORD) { return 0; }

namespace {

// A second is 10,000,000 units and a microsecond 10, so 1.5 s gives 15,000,000. The high half is
// needed from about 430 s on: 4,300,000,000 units split into 1 and 5,032,704.
FILETIME HundredNanoseconds(const timeval& t) {
  const unsigned long long units = (unsigned long long)t.tv_sec * 10000000ULL + (unsigned long long)t.tv_usec * 10ULL;
  FILETIME f;
  f.dwLowDateTime = (DWORD)units;
  f.dwHighDateTime = (DWORD)(units >> 32);
  return f;
}

bool IsThisProcess(HANDLE process) {
  return process == GetCurrentProcess();
}

}  // namespace

BOOL GetProcessTimes(HANDLE hProcess, LPFILETIME lpCreationTime, LPFILETIME lpExitTime, LPFILETIME lpKernelTime,
                     LPFILETIME lpUserTime) {
  if (!IsThisProcess(hProcess)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return FALSE;
  if (lpCreationTime) *lpCreationTime = FILETIME{};
  if (lpExitTime) *lpExitTime = FILETIME{};
  if (lpKernelTime) *lpKernelTime = HundredNanoseconds(usage.ru_stime);
  if (lpUserTime) *lpUserTime = HundredNanoseconds(usage.ru_utime);
  return TRUE;
}

BOOL GetProcessMemoryInfo(HANDLE hProcess, PPROCESS_MEMORY_COUNTERS counters, DWORD cb) {
  if (!counters || cb < sizeof(PROCESS_MEMORY_COUNTERS)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (!IsThisProcess(hProcess)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  memset(counters, 0, sizeof *counters);
  counters->cb = sizeof *counters;
  long size = 0, resident = 0;
  if (FILE* f = fopen("/proc/self/statm", "r")) {
    // The first two fields are the total and the resident size in pages; if either cannot be read,
    // both count as 0.
    if (fscanf(f, "%ld %ld", &size, &resident) != 2) size = resident = 0;
    fclose(f);
  }
  const long page = sysconf(_SC_PAGESIZE);
  // Negative values are raised to 0 before the unsigned cast, because a failed sysconf returns -1
  // and would become a huge size. 2500 resident pages of 4096 bytes give 10,240,000.
  counters->WorkingSetSize = (SIZE_T)std::max(0L, resident) * (SIZE_T)std::max(0L, page);
  counters->PagefileUsage = (SIZE_T)std::max(0L, size) * (SIZE_T)std::max(0L, page);
  rusage usage{};
  // Linux reports the peak resident size in units of 1024 bytes. On failure the field keeps the 0
  // from memset.
  if (getrusage(RUSAGE_SELF, &usage) == 0) counters->PeakWorkingSetSize = (SIZE_T)usage.ru_maxrss * 1024;
  // No peak is measured for this figure, so the current value stands in for it.
  counters->PeakPagefileUsage = counters->PagefileUsage;
  return TRUE;
}
