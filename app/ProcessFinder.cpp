/*
 * Lists processes, finds one by its executable path and ends processes, through PSAPI entries
 * bound at run time. The bound pointers sit in one static table shared by the class's static
 * methods, so LoadPsapi has to run before ListProcesses, GetProcessPath or FindOtherInstance can
 * give a result; unbound, they answer FALSE, an empty string or 0. TerminateProcessById does its
 * own load and release around the search, so entries bound before that call are gone after it.
 * TerminateProcessId works without the table.
 */
#include "app/ProcessFinder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "win32/ProcessApi.h"

namespace {

typedef BOOL (*EnumProcessesFn)(DWORD*, DWORD, DWORD*);
typedef BOOL (*EnumProcessModulesFn)(HANDLE, HMODULE*, DWORD, DWORD*);
typedef DWORD (*GetModuleFileNameExFn)(HANDLE, HMODULE, LPSTR, DWORD);

struct Psapi {
  HMODULE module = nullptr;
  EnumProcessesFn enumProcesses = nullptr;
  EnumProcessModulesFn enumModules = nullptr;
  GetModuleFileNameExFn moduleFileName = nullptr;
};

Psapi& ThePsapi() {
  static Psapi psapi;
  return psapi;
}

// No more processes than this are looked at; the list is read again when it grew past the buffer.
constexpr DWORD kMaxProcesses = 65536;

}  // namespace

// The module is loaded only while the table holds none, but the entries are bound again on each
// call. When one is missing, the module stays held until FreePsapi.
BOOL CProcessFinder::LoadPsapi() {
  Psapi& p = ThePsapi();
  if (!p.module) p.module = ::LoadLibrary("PSAPI.DLL");
  if (!p.module) return FALSE;
  p.enumProcesses = (EnumProcessesFn)::GetProcAddress(p.module, "EnumProcesses");
  p.enumModules = (EnumProcessModulesFn)::GetProcAddress(p.module, "EnumProcessModules");
  p.moduleFileName = (GetModuleFileNameExFn)::GetProcAddress(p.module, "GetModuleFileNameExA");
  return p.enumProcesses && p.enumModules && p.moduleFileName;
}

void CProcessFinder::FreePsapi() {
  Psapi& p = ThePsapi();
  if (p.module) ::FreeLibrary(p.module);
  // Clears the entry pointers along with the module, so none is left pointing into a library that
  // may be unloaded; a second call then finds nothing to free.
  p = Psapi{};
}

CString CProcessFinder::GetProcessPath(DWORD processId) {
  Psapi& p = ThePsapi();
  if (!p.moduleFileName) return CString();
  HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (!process) return CString();
  char path[MAX_PATH] = {};
  // A null module asks for the path of the process's own executable.
  const DWORD length = p.moduleFileName(process, nullptr, path, sizeof path);
  ::CloseHandle(process);
  return length > 0 ? CString(path) : CString();
}

DWORD CProcessFinder::FindOtherInstance(LPCSTR modulePath) {
  Psapi& p = ThePsapi();
  if (!p.enumProcesses || !p.moduleFileName || !modulePath) return 0;
  std::vector<DWORD> ids(1024);
  DWORD needed = 0;
  for (;;) {
    const DWORD bytes = (DWORD)(ids.size() * sizeof(DWORD));
    if (!p.enumProcesses(ids.data(), bytes, &needed)) return 0;
    // The call reports only the bytes it wrote, so a completely filled buffer may hide further
    // ids. With 1024 ids (4096 bytes), 4096 bytes written lead to another read with room for 2048,
    // while 4092 end the loop. At kMaxProcesses ids a full buffer is taken as it is.
    if (needed < bytes || ids.size() >= kMaxProcesses) break;
    ids.resize(ids.size() * 2);
  }
  const DWORD self = ::GetCurrentProcessId();
  for (DWORD i = 0, n = needed / sizeof(DWORD); i < n; ++i) {
    if (ids[i] == self || ids[i] == 0) continue;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i]);
    // A process that may not be opened is passed over, and the search goes on with the next id.
    if (!process) continue;
    char path[MAX_PATH] = {};
    const DWORD length = p.moduleFileName(process, nullptr, path, sizeof path);
    ::CloseHandle(process);
    if (length > 0 && _stricmp(path, modulePath) == 0) return ids[i];
  }
  return 0;
}

BOOL TerminateProcessById(DWORD processId) {
  BOOL ended = FALSE;
  if (CProcessFinder::LoadPsapi()) {
    if (processId == 0) {
      char self[MAX_PATH] = {};
      ::GetModuleFileName(nullptr, self, sizeof self);
      processId = CProcessFinder::FindOtherInstance(self);
    }
    // The id is still 0 here when the search found no other instance; nothing is opened then and
    // the result stays FALSE.
    HANDLE process = processId ? ::OpenProcess(PROCESS_TERMINATE, FALSE, processId) : nullptr;
    if (process) {
      ended = ::TerminateProcess(process, 0);
      ::CloseHandle(process);
      // TerminateProcess returns before the process is completely gone, so the pause gives it time
      // to disappear.
      if (ended) ::Sleep(500);
    }
  }
  CProcessFinder::FreePsapi();
  return ended;
}

BOOL CProcessFinder::ListProcesses(ProcessRecord* records, int capacity, int* count) {
  Psapi& p = ThePsapi();
  if (!count || !p.enumProcesses) return FALSE;
  if (!records && capacity != 0) return FALSE;
  std::vector<DWORD> ids(256);
  DWORD needed = 0;
  for (;;) {
    const DWORD bytes = (DWORD)(ids.size() * sizeof(DWORD));
    if (!p.enumProcesses(ids.data(), bytes, &needed)) return FALSE;
    if (needed < bytes || ids.size() >= kMaxProcesses) break;
    ids.resize(ids.size() * 2);
  }
  const int running = (int)(needed / sizeof(DWORD));
  if (!records) {
    *count = running;
    return TRUE;
  }
  // A negative capacity counts as 0. With 300 processes and room for 100, the first 100 are filled
  // and the count is 100; only the call without records tells the full number.
  const int filled = std::min(running, std::max(0, capacity));
  for (int i = 0; i < filled; ++i) {
    ProcessRecord& record = records[i];
    // The zeroed record supplies the terminators, since the strncpy calls below stop one byte
    // before the end of each field.
    memset(&record, 0, sizeof record);
    record.processId = ids[i];
    if (ids[i] == 0) {
      strcpy(record.szName, "System Idle Process");
      continue;
    }
    if (ids[i] == 8) {
      strcpy(record.szName, "System");
      continue;
    }
    const CString path = GetProcessPath(ids[i]);
    strncpy(record.szPath, path, sizeof record.szPath - 1);
    // Without a backslash ReverseFind gives -1, so the copy starts at 0 and takes the whole text;
    // an empty path gives an empty name.
    strncpy(record.szName, path.Mid(path.ReverseFind('\\') + 1), sizeof record.szName - 1);
  }
  *count = filled;
  return TRUE;
}

BOOL TerminateProcessId(DWORD processId) {
  HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, processId);
  if (!process) return FALSE;
  const BOOL ended = ::TerminateProcess(process, 0);
  ::CloseHandle(process);
  return ended;
}
