/*
 * Answers the Toolhelp and PSAPI process queries from Linux's /proc. Creating a snapshot reads the
 * running processes once into a list kept behind a handle; the First and Next calls only move a
 * cursor over that copy, so processes started later do not appear in it. EnumProcesses lists ids
 * directly, while the module calls turn a process handle into an id and know one module per
 * process, the program itself. RegisterSystemModules publishes these functions under their DLL
 * names for lookup at run time.
 */
#include "win32/ProcessApi.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "win32/ErrorApi.h"
#include "win32/HandleTable.h"
#include "win32/LibLoader.h"
#include "win32/Paths.h"
#include "win32/ProcessSpawn.h"
#include "win32/TextCodec.h"

using namespace platform;

namespace {

std::vector<pid_t> RunningProcessIds() {
  std::vector<pid_t> ids;
  if (DIR* d = opendir("/proc")) {
    while (dirent* e = readdir(d)) {
      char* end = nullptr;
      long v = strtol(e->d_name, &end, 10);
      // The whole name must be a number: "123" is taken, while "self" or "12a" leaves end on a
      // letter and is passed over.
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
  // readlink adds no NUL, so the length has to come from its result.
  std::string path(buf, (size_t)n);
  // Linux appends this to the link once the program file has been removed or replaced while
  // running.
  const char* deleted = " (deleted)";
  if (path.size() > strlen(deleted) && path.compare(path.size() - strlen(deleted), std::string::npos, deleted) == 0)
    path.resize(path.size() - strlen(deleted));
  return path;
}

bool ReadProcessEntry(pid_t pid, PROCESSENTRY32* pe) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // The process may have ended since its id was listed; the caller then leaves it out.
  if (!std::getline(stat, line)) return false;
  // The name may itself hold blanks and parentheses, so the last ')' ends it: "7 (a) b) S 1" gives
  // "a) b".
  size_t open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  std::string name = line.substr(open + 1, close - open - 1);
  std::vector<std::string> fields;  // from the state on
  // Skipping ") " makes fields[0] the state, fields[1] the parent id and fields[17] the thread
  // count.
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
    // The kernel cuts the name in stat to 15 bytes, so the program's file name is preferred and
    // the short one serves only when the link cannot be read.
    name = platform::Utf8ToGbk(program.empty() ? name : program.substr(program.rfind('/') + 1));
  }
  memset(pe, 0, sizeof *pe);
  pe->dwSize = sizeof *pe;
  pe->th32ProcessID = (DWORD)pid;
  pe->th32ParentProcessID = fields.size() > 1 ? (DWORD)strtoul(fields[1].c_str(), nullptr, 10) : 0;
  pe->cntThreads = fields.size() > 17 ? (DWORD)strtoul(fields[17].c_str(), nullptr, 10) : 1;
  pe->pcPriClassBase = 8;  // normal priority class
  // The entry was zeroed above, so a name cut here still ends in a NUL.
  strncpy(pe->szExeFile, name.c_str(), MAX_PATH - 1);
  return true;
}

// The cursor lives in the snapshot, so two walks over the same handle disturb each other.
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
  // The caller sets dwSize before the first call; each copied entry carries the full size, so the
  // following calls pass.
  if (!lppe || lppe->dwSize < sizeof(PROCESSENTRY32)) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  if (first) snapshot->next = 0;
  if (snapshot->next >= snapshot->entries.size()) {
    // This is the normal end of a walk, not a failure.
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *lppe = snapshot->entries[snapshot->next++];
  return TRUE;
}

}  // namespace

HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD) {
  auto snapshot = std::make_shared<Snapshot>();
  // Without this flag the handle is valid but its list is empty, and the first walk step reports
  // no more files.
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
  // Only whole ids are written: a cb of 10 has room for two. The size reported is what was
  // written, so a completely filled buffer may mean that more processes exist.
  DWORD n = (DWORD)std::min<size_t>(ids.size(), cb / sizeof(DWORD));
  for (DWORD i = 0; i < n; ++i) lpidProcess[i] = (DWORD)ids[i];
  *lpcbNeeded = n * (DWORD)sizeof(DWORD);
  return TRUE;
}

BOOL EnumProcessModules(HANDLE hProcess, HMODULE* lphModule, DWORD cb, LPDWORD lpcbNeeded) {
  DWORD pid = 0;
  if (!ProcessIdOfHandle(hProcess, &pid)) return FALSE;
  if (!lpcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpcbNeeded = sizeof(HMODULE);
  // The size is reported even without a usable buffer, so a caller can ask for it first. The
  // handle is this program's own, whichever process was asked about.
  if (lphModule && cb >= sizeof(HMODULE)) lphModule[0] = platform::ProgramModule();
  return TRUE;
}

DWORD GetModuleFileNameExA(HANDLE hProcess, HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  if (hModule && hModule != platform::ProgramModule()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  DWORD pid = 0;
  if (!ProcessIdOfHandle(hProcess, &pid)) return 0;
  if (pid == (DWORD)getpid()) return CopyOutText(platform::ModuleFileName(), lpFilename, nSize);
  std::string program = ProgramOf((pid_t)pid);
  // A process that has already ended also lands here.
  if (program.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  return CopyOutText(platform::WindowsPathFromLinux(program), lpFilename, nSize);
}

namespace platform {

// The layer's stand-ins for the system libraries that the program binds at run time.
void RegisterSystemModules() {
  // Registration comes before the LoadLibraryA call below, which asks for this module by name.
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
