/*
 * Lists the running processes from one of three sources behind a common interface.
 * CreateProcessList probes the system, which fills the shared API table, and picks the list class:
 * Toolhelp first, then PSAPI, then the registry's performance data. The caller runs Enumerate,
 * which replaces the old entries, and then calls Next until it gives null. The list owns its
 * entries and each entry owns its process handle, so emptying or deleting the list ends the life
 * of both; FindProcessById shows the whole sequence.
 */
#include "app/ProcessList.h"

#include <cstring>
#include <vector>

namespace {

constexpr DWORD kSnapProcesses = 2;
// PROCESS_QUERY_INFORMATION (0x400) together with PROCESS_VM_READ (0x10), both needed to read
// another process's module names.
constexpr DWORD kQueryAndRead = 0x410;
constexpr LONG kMoreData = 234;


template <class T>
bool ReadAt(const BYTE* data, size_t size, size_t offset, T& out) {
  // The offset is checked first because size - offset is unsigned and would wrap. With size 32,
  // offset 40 is refused at once, and offset 30 leaves 2 bytes, too few for a DWORD. The copy by
  // memcpy also allows unaligned offsets.
  if (offset > size || size - offset < sizeof(T)) return false;
  memcpy(&out, data + offset, sizeof(T));
  return true;
}

// The layer's Toolhelp record is wider than the 32-bit one: the entry points take its record.
BOOL NextRecord(BOOL(WINAPI* fn)(HANDLE, PROCESSENTRY32*), HANDLE snapshot, PROCESSENTRY32& record) {
  // Toolhelp checks this size before it fills the record, so it is set ahead of each call.
  record.dwSize = sizeof record;
  return fn(snapshot, &record);
}

}  // namespace

ProcessApiTable& GetProcessApiTable() {
  static ProcessApiTable table;
  return table;
}

BOOL LoadToolhelpApi() {
  ProcessApiTable& t = GetProcessApiTable();
  // GetModuleHandle adds no reference, so there is nothing to release for this module.
  t.kernel = ::GetModuleHandle("KERNEL32.DLL");
  if (t.kernel == nullptr) return t.toolhelp = FALSE;
  t.createSnapshot = (HANDLE(WINAPI*)(DWORD, DWORD))::GetProcAddress(t.kernel, "CreateToolhelp32Snapshot");
  t.process32First = (BOOL(WINAPI*)(HANDLE, PROCESSENTRY32*))::GetProcAddress(t.kernel, "Process32First");
  t.process32Next = (BOOL(WINAPI*)(HANDLE, PROCESSENTRY32*))::GetProcAddress(t.kernel, "Process32Next");
  return t.toolhelp = t.createSnapshot && t.process32First && t.process32Next;
}

BOOL LoadPsapiApi() {
  ProcessApiTable& t = GetProcessApiTable();
  if (t.psapiModule == nullptr) {
    // A PSAPI module already in the process is used without a reference of its own;
    // psapiLoadedHere records the other case, where LoadLibrary took one. The module stays in the
    // table, so later calls only bind the entries again.
    t.psapiModule = ::GetModuleHandle("PSAPI.DLL");
    if (t.psapiModule == nullptr) {
      t.psapiModule = ::LoadLibrary("PSAPI.DLL");
      if (t.psapiModule == nullptr) return t.psapi = FALSE;
      t.psapiLoadedHere = TRUE;
    }
  }
  t.enumProcesses = (BOOL(WINAPI*)(DWORD*, DWORD, DWORD*))::GetProcAddress(t.psapiModule, "EnumProcesses");
  t.getModuleFileNameEx =
      (DWORD(WINAPI*)(HANDLE, HMODULE, LPSTR, DWORD))::GetProcAddress(t.psapiModule, "GetModuleFileNameExA");
  t.enumProcessModules =
      (BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*))::GetProcAddress(t.psapiModule, "EnumProcessModules");
  return t.psapi = t.enumProcesses && t.getModuleFileNameEx && t.enumProcessModules;
}

CProcessEntry::CProcessEntry(DWORD id, LPCSTR name, HANDLE handle) : m_id(id), m_name(name ? name : ""), m_handle(handle) {
  // When the process may not be opened the handle stays null and the entry still carries its id
  // and name. A handle passed in becomes the entry's own and is closed by the destructor.
  if (m_handle == nullptr && id != 0) m_handle = ::OpenProcess(kQueryAndRead, FALSE, id);
}

CProcessEntry::~CProcessEntry() {
  if (m_handle) ::CloseHandle(m_handle);
}

// The base class opens the handle and sets an empty name, which remains when a step here fails;
// callers must expect entries without a name.
CPsapiProcessEntry::CPsapiProcessEntry(DWORD id) : CProcessEntry(id, "") {
  ProcessApiTable& t = GetProcessApiTable();
  if (m_handle == nullptr || id == 0 || !t.enumProcessModules || !t.getModuleFileNameEx) return;
  std::vector<HMODULE> modules(2000);
  DWORD needed = 0;
  // The 8000 bytes offered fit in 2000 handles whether a handle takes 4 or 8 bytes. The first
  // module of the result is the executable itself.
  if (!t.enumProcessModules(m_handle, modules.data(), 8000, &needed) || needed == 0) return;
  char path[261] = {};
  if (t.getModuleFileNameEx(m_handle, modules[0], path, 260)) m_name = path;
}

CProcessList::~CProcessList() { Empty(); }

void CProcessList::Empty() {
  while (!m_entries.IsEmpty()) delete (CProcessEntry*)m_entries.RemoveHead();
  // The old position refers to a removed node, so the walk is reset and the next call of Next
  // starts at the new head.
  m_cursor = nullptr;
  m_started = FALSE;
}

// The base list has no source of its own: it ends up empty and reports failure, and the derived
// classes supply the real listing.
BOOL CProcessList::Enumerate() {
  Empty();
  return FALSE;
}

// The head position is fetched at the first call rather than at creation, because the entries
// arrive only with Enumerate. GetNext returns the current entry and moves the cursor on; after the
// last one the result stays null until the list is emptied.
CProcessEntry* CProcessList::Next() {
  if (!m_started) {
    m_started = TRUE;
    m_cursor = m_entries.GetHeadPosition();
  }
  if (m_cursor == nullptr) return nullptr;
  return (CProcessEntry*)m_entries.GetNext(m_cursor);
}

BOOL CToolhelpProcessList::Enumerate() {
  Empty();
  ProcessApiTable& t = GetProcessApiTable();
  if (!t.createSnapshot) return FALSE;
  HANDLE snapshot = t.createSnapshot(kSnapProcesses, 0);
  if (snapshot == INVALID_HANDLE_VALUE || snapshot == nullptr) return FALSE;
  PROCESSENTRY32 record{};
  BOOL ok = NextRecord(t.process32First, snapshot, record);
  if (ok || ::GetLastError() != ERROR_NO_MORE_FILES) {
    for (;;) {
      if (ok) {
        // Forces a terminator, so that a name filling the whole field can still be read as a
        // string.
        record.szExeFile[sizeof record.szExeFile - 1] = 0;
        Append(new CToolhelpProcessEntry(record.th32ProcessID, record.szExeFile));
      }
      ok = NextRecord(t.process32Next, snapshot, record);
      if (!ok && ::GetLastError() == ERROR_NO_MORE_FILES) break;
    }
  }
  ::CloseHandle(snapshot);
  return TRUE;
}

BOOL CPsapiProcessList::Enumerate() {
  Empty();
  ProcessApiTable& t = GetProcessApiTable();
  if (!t.enumProcesses) return FALSE;
  std::vector<DWORD> ids(10000);
  DWORD bytes = 0;
  if (!t.enumProcesses(ids.data(), 40000, &bytes)) return FALSE;
  // The call reports bytes, and an id takes 4: 480 bytes are 120 processes.
  const DWORD count = std::min<DWORD>(bytes / 4, 10000);
  for (DWORD i = 0; i < count; ++i) Append(new CPsapiProcessEntry(ids[i]));
  return TRUE;
}

// Walks the strings and remembers the one before, since each name follows its index. The strings
// "230", "Process", "784", "ID Process" give the query name "230" and the counter index 784. An
// empty string ends the list.
BOOL CPerfDataProcessList::ParseCounterNames(const char* data, size_t size, CString& queryName, DWORD& idCounter) {
  queryName.Empty();
  idCounter = 0;
  bool haveId = false;
  const char* previous = nullptr;
  size_t pos = 0;
  while (pos < size && data[pos] != 0) {
    const char* text = data + pos;
    const size_t length = strnlen(text, size - pos);
    if (length == size - pos) break;  // not terminated inside the data
    if (previous && _stricmp(text, "Process") == 0) queryName = previous;
    if (previous && _stricmp(text, "ID Process") == 0) {
      idCounter = (DWORD)strtoul(previous, nullptr, 10);
      haveId = true;
    }
    previous = text;
    pos += length + 1;
  }
  return !queryName.IsEmpty() && haveId;
}

// Reads the data header, then the first object, its counter definitions and its instances. FALSE
// means that the header, the object or the wanted counter could not be read; damage met later
// among the instances only ends the walk, keeps the entries already appended and still gives TRUE.
BOOL CPerfDataProcessList::ParsePerfData(const BYTE* data, size_t size, DWORD idCounter) {
  // The data is UTF-16 whatever the width of the layer's wide characters.
  static const uint16_t kSignature[4] = {'P', 'E', 'R', 'F'};
  if (data == nullptr || size < 32 || memcmp(data, kSignature, sizeof kSignature) != 0) return FALSE;
  DWORD headerLength = 0;
  if (!ReadAt(data, size, 24, headerLength)) return FALSE;
  const size_t object = headerLength;
  DWORD definitionLength = 0, objectHeader = 0, counters = 0;
  LONG instances = 0;
  if (!ReadAt(data, size, object + 4, definitionLength) || !ReadAt(data, size, object + 8, objectHeader) ||
      !ReadAt(data, size, object + 32, counters) || !ReadAt(data, size, object + 40, instances))
    return FALSE;
  DWORD counterOffset = 0;
  bool found = false;
  for (DWORD i = 0; i < counters && !found; ++i) {
    // Definitions are 40 bytes apart behind the object's header. With the object at 112 and a
    // header of 64, definition 2 starts at 256, its name index is at 260 and its counter offset at
    // 292.
    const size_t def = object + objectHeader + (size_t)i * 40;
    DWORD nameIndex = 0;
    if (!ReadAt(data, size, def + 4, nameIndex)) return FALSE;
    if (nameIndex == idCounter) found = ReadAt(data, size, def + 36, counterOffset);
  }
  if (!found) return FALSE;
  // Each instance is followed by its counter block, whose end is the start of the next instance. A
  // zero length in either would keep the walk from moving on as laid out, so it stops there.
  size_t instance = object + definitionLength;
  for (LONG i = 0; i < instances; ++i) {
    DWORD instanceLength = 0, nameOffset = 0, nameLength = 0, blockLength = 0;
    if (!ReadAt(data, size, instance, instanceLength) || !ReadAt(data, size, instance + 16, nameOffset) ||
        !ReadAt(data, size, instance + 20, nameLength) || instanceLength == 0)
      break;
    const size_t block = instance + instanceLength;
    if (!ReadAt(data, size, block, blockLength) || blockLength == 0) break;
    // The instance name: UTF-16 inside the instance, converted to the system code page.
    char name[261] = {};
    bool named = false;
    if ((size_t)nameOffset + nameLength <= instanceLength && block <= size) {
      // The length is in bytes, so 10 bytes are 5 UTF-16 units; the extra zero element of the copy
      // ends names stored without a terminator.
      const int chars = (int)(nameLength / 2);
      std::vector<WCHAR> copy((size_t)chars + 1, 0);
      for (int k = 0; k < chars; ++k) {
        uint16_t unit;
        memcpy(&unit, data + instance + nameOffset + 2 * (size_t)k, 2);
        copy[(size_t)k] = (WCHAR)unit;
      }
      named = ::WideCharToMultiByte(CP_ACP, 0, copy.data(), -1, name, 260, nullptr, nullptr) > 0;
    }
    DWORD id = 0;
    // The counter offset is measured from the start of the instance's counter block. Instances
    // with id 0, such as the idle process and the total, are left out.
    if (named && ReadAt(data, size, block + counterOffset, id) && id != 0) Append(new CPerfDataProcessEntry(id, name));
    instance = block + blockLength;
  }
  return TRUE;
}

BOOL CPerfDataProcessList::Enumerate() {
  Empty();
  CString keyName;
  // Gives the subkey "009", the English name table, which is why ParseCounterNames can compare
  // with English words on a system in another language.
  keyName.Format("%s\\%03x", "software\\microsoft\\windows nt\\currentversion\\perflib", 9);
  HKEY key = nullptr;
  if (::RegOpenKeyEx(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  BOOL result = FALSE;
  DWORD size = 0, type = 0;
  if (::RegQueryValueEx(key, "Counters", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size > 0 &&
      size < (64u << 20)) {
    std::vector<char> counters(size + 1, 0);
    CString queryName;
    DWORD idCounter = 0;
    if (::RegQueryValueEx(key, "Counters", nullptr, &type, (LPBYTE)counters.data(), &size) == ERROR_SUCCESS &&
        ParseCounterNames(counters.data(), size, queryName, idCounter)) {
      std::vector<BYTE> data(51200, 0);
      LONG status;
      for (;;) {
        // Set anew for each pass, because the size returned with a "more data" status cannot be
        // relied on for performance data. The buffer therefore grows by fixed steps, 51200, 76800,
        // 102400 and so on, until the data fits or the buffer has passed 64 MB.
        DWORD got = (DWORD)data.size();
        status = ::RegQueryValueEx(HKEY_PERFORMANCE_DATA, queryName, nullptr, &type, data.data(), &got);
        if (status != kMoreData || data.size() > (64u << 20)) {
          if (status == ERROR_SUCCESS && got > 0) result = ParsePerfData(data.data(), got, idCounter);
          break;
        }
        data.assign(data.size() + 25600, 0);
      }
    }
  }
  ::RegCloseKey(key);
  return result;
}

CProcessList* CreateProcessList() {
  const BOOL toolhelp = LoadToolhelpApi();
  // Probed even when Toolhelp is there, so that both halves of the table are filled for other
  // users of it.
  const BOOL psapi = LoadPsapiApi();
  if (toolhelp) return new (std::nothrow) CToolhelpProcessList;
  if (psapi) return new (std::nothrow) CPsapiProcessList;
  return new (std::nothrow) CPerfDataProcessList;
}

BOOL FindProcessById(DWORD id) {
  CProcessList* list = CreateProcessList();
  if (list == nullptr) return FALSE;
  BOOL found = FALSE;
  if (list->Enumerate())
    while (CProcessEntry* entry = list->Next())
      if (entry->m_id == id) {
        found = TRUE;
        break;
      }
  // Also closes the handles of all entries. A list that could not be made or filled gives the same
  // FALSE as an id that is not running.
  delete list;
  return found;
}
