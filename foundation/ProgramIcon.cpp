/*
 * Reads and rewrites the main icon of a program file held in memory, and does shell and process
 * work: desktop entry, shortcuts, program groups, resource bytes, finding and ending processes.
 * ReplaceExeIcon and ExportProgramIcon load a whole file, let ResourceImage::Walk index its icon
 * resources by id, then follow the group entries to the images. Replacing works on the loaded copy
 * and writes it back last, so a failed check leaves the file as it was. FindOtherInstance filters
 * the result of FindProcessesByName and supplies TerminateProgramInstance with its default target.
 */
#include "foundation/ProgramIcon.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"

namespace {

const WORD kIconType = 3;
const WORD kGroupIconType = 14;
// Sizes in bytes. A group entry in the program and an entry in an icon file agree in their first
// 12 bytes; the group entry then ends with a 2-byte icon id, the file entry with a 4-byte image
// offset. That is why one is 14 and the other 16.
const int kGroupHead = 6, kGroupEntry = 14, kFileEntry = 16;

// Gives 0 when the value would reach past the end, so callers need no check of their own before
// reading; memcpy avoids an unaligned access.
DWORD Read32(const std::vector<BYTE>& b, size_t at) {
  DWORD v = 0;
  if (at + 4 <= b.size()) memcpy(&v, &b[at], 4);
  return v;
}
WORD Read16(const std::vector<BYTE>& b, size_t at) {
  WORD v = 0;
  if (at + 2 <= b.size()) memcpy(&v, &b[at], 2);
  return v;
}

// Where a resource's bytes lie in the file.
struct Blob {
  size_t offset = 0;
  size_t size = 0;
};

// The resources of a program file held in memory; every offset taken from the file is checked
// against its length, so a damaged file is refused instead of read past its end.
class ResourceImage {
public:
  // Keeps a reference, not a copy: the vector must outlive this object and keep its length,
  // because the stored blobs are offsets into it.
  explicit ResourceImage(std::vector<BYTE>& file) : m_file(file) {}

  // 0 when found, else the result code of what is missing.
  int Walk() {
    // Takes the first ".rsrc" in the file as the start of that section's header. Counted from the
    // name, the header holds the section's virtual address at +12 and its file offset at +20.
    static const BYTE kName[] = {'.', 'r', 's', 'r', 'c'};
    auto it = std::search(m_file.begin(), m_file.end(), std::begin(kName), std::end(kName));
    if (it == m_file.end()) return ICON_NO_RSRC;
    size_t name = (size_t)(it - m_file.begin());
    m_virtual = Read32(m_file, name + 12);
    m_root = Read32(m_file, name + 20);
    // A directory starts with a 16-byte header, so the root must have at least that much room
    // before it is walked.
    if (m_root + 16 > m_file.size()) return ICON_NO_GROUP_TYPE;
    if (!Collect(kGroupIconType, m_groups)) return ICON_NO_GROUP_TYPE;
    if (!Collect(kIconType, m_icons)) return ICON_NO_ICON_TYPE;
    return 0;
  }

  const Blob* Group(WORD id) const { return Find(m_groups, id); }
  const Blob* Icon(WORD id) const { return Find(m_icons, id); }

private:
  // The pointer refers into the map and stays valid as long as Walk is not run again.
  static const Blob* Find(const std::map<WORD, Blob>& map, WORD id) {
    auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
  }

  // Numbered entries of the directory at a section offset: id -> entry value.
  bool Entries(size_t dir, std::vector<std::pair<WORD, DWORD>>& out) const {
    if (dir + 16 > m_file.size()) return false;
    const size_t named = Read16(m_file, dir + 12), numbered = Read16(m_file, dir + 14);
    for (size_t i = named; i < named + numbered; ++i) {
      size_t at = dir + 16 + 8 * i;
      if (at + 8 > m_file.size()) return false;
      out.push_back({(WORD)Read32(m_file, at), Read32(m_file, at + 4)});
    }
    return true;
  }

  // Walks the three directory levels: type, resource id, language. The high bit of a value marks a
  // subdirectory, and the lower 31 bits are an offset from the section start. A resource that is
  // malformed or out of range is left out while the others are still collected; a missing type or
  // a truncated type or id directory gives false.
  bool Collect(WORD type, std::map<WORD, Blob>& out) const {
    std::vector<std::pair<WORD, DWORD>> types;
    if (!Entries(m_root, types)) return false;
    for (const auto& [id, value] : types) {
      if (id != type || !(value & 0x80000000u)) continue;
      std::vector<std::pair<WORD, DWORD>> ids;
      if (!Entries(m_root + (value & 0x7FFFFFFFu), ids)) return false;
      for (const auto& [resourceId, idValue] : ids) {
        std::vector<std::pair<WORD, DWORD>> languages;
        if (!(idValue & 0x80000000u) || !Entries(m_root + (idValue & 0x7FFFFFFFu), languages) ||
            languages.empty())
          continue;
        // Only the first language of a resource is used; its value leads to the data entry, which
        // holds address and size.
        size_t entry = m_root + (languages[0].second & 0x7FFFFFFFu);
        if (entry + 8 > m_file.size()) continue;
        Blob blob;
        // Turns the virtual address into a file offset. With the section at address 0x5000 and
        // file offset 0x3000, data at address 0x5120 lies at 0x3120.
        blob.offset = (size_t)(Read32(m_file, entry) - m_virtual + m_root);
        blob.size = Read32(m_file, entry + 4);
        // Testing the offset first keeps the subtraction from wrapping. Each blob stored here
        // therefore lies wholly inside the file, and the copies in the two icon functions depend
        // on that.
        if (blob.offset > m_file.size() || blob.size > m_file.size() - blob.offset) continue;
        out[resourceId] = blob;
      }
      return true;
    }
    return false;
  }

  std::vector<BYTE>& m_file;
  DWORD m_virtual = 0;
  size_t m_root = 0;
  std::map<WORD, Blob> m_groups, m_icons;
};

}  // namespace

int ReplaceExeIcon(LPCSTR exePath, LPCSTR iconPath) {
  if (!exePath || !*exePath || !iconPath || !*iconPath) return ICON_MISSING_ARGUMENT;
  std::vector<BYTE> exe;
  if (!ReadWholeFile(exePath, exe, GENERIC_READ | GENERIC_WRITE)) return ICON_EXE_UNOPENED;
  ResourceImage resources(exe);
  if (int missing = resources.Walk()) return missing;
  const Blob* group = resources.Group(MAIN_ICON_GROUP_ID);
  if (!group || group->size < (size_t)kGroupHead) return ICON_NO_MAIN_GROUP;
  const size_t count = Read16(exe, group->offset + 4);
  // The group must hold all the entries it announces: 3 images need 6 + 14 * 3 = 48 bytes. The
  // loop below then reads and writes entries without further checks.
  if (kGroupHead + kGroupEntry * count > group->size) return ICON_NO_MAIN_GROUP;

  std::vector<BYTE> ico;
  if (!ReadWholeFile(iconPath, ico)) return ICON_ICO_UNOPENED;
  // Type word and image count must match, since images are replaced slot by slot and no slot can
  // be added or dropped.
  if (ico.size() < (size_t)kGroupHead || Read16(ico, 2) != Read16(exe, group->offset + 2) ||
      Read16(ico, 4) != count)
    return ICON_SHAPE_DIFFERS;
  // The images follow the entries one after another, whatever the entries' offsets say.
  size_t source = kGroupHead + kFileEntry * count;
  // Ensures source <= ico.size(), which the loop maintains, so ico.size() - source cannot wrap.
  if (source > ico.size()) return ICON_ICO_UNOPENED;
  // Image bytes are copied only after the loop, so no copy can disturb a group entry that is still
  // to be read.
  std::vector<std::pair<const Blob*, std::pair<size_t, size_t>>> copies;  // target, (from, size)
  for (size_t i = 0; i < count; ++i) {
    const size_t from = kGroupHead + kFileEntry * i;
    const size_t to = group->offset + kGroupHead + kGroupEntry * i;
    const DWORD newSize = Read32(ico, from + 8);
    // The entry's present size is the limit, and it is lowered below when a smaller image goes in;
    // a later replacement is then measured against the smaller size.
    if (newSize > Read32(exe, to + 8)) return ICON_IMAGE_TOO_LARGE;
    // The id at +12 is left unchanged, so the entry goes on pointing to the same icon resource,
    // whose bytes are overwritten.
    const Blob* icon = resources.Icon(Read16(exe, to + 12));
    if (!icon) return ICON_NO_ICON_TYPE;
    if (newSize > icon->size) return ICON_IMAGE_TOO_LARGE;
    if (newSize > ico.size() - source) return ICON_ICO_UNOPENED;
    memcpy(&exe[to], &ico[from], 4);       // width, height, colours, reserved
    memcpy(&exe[to + 8], &ico[from + 8], 4);  // size
    copies.push_back({icon, {source, newSize}});
    source += newSize;
  }
  for (const auto& [icon, range] : copies) memcpy(&exe[icon->offset], &ico[range.first], range.second);

  return WriteFileWhole(exePath, exe.data(), exe.size()) ? ICON_DONE : ICON_EXE_UNOPENED;
}

BOOL ExportProgramIcon(LPCSTR iconPath) {
  if (!iconPath || !*iconPath) return FALSE;
  // Runs before the program's icon is looked up, so the folders may exist even when the export
  // then fails.
  CreateFolderPath(iconPath);
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::vector<BYTE> exe;
  if (!ReadWholeFile(self, exe)) return FALSE;
  ResourceImage resources(exe);
  if (resources.Walk()) return FALSE;
  const Blob* group = resources.Group(MAIN_ICON_GROUP_ID);
  if (!group || group->size < (size_t)kGroupHead) return FALSE;
  const size_t count = Read16(exe, group->offset + 4);
  if (kGroupHead + kGroupEntry * count > group->size) return FALSE;

  std::vector<BYTE> out(exe.begin() + group->offset, exe.begin() + group->offset + kGroupHead);
  std::vector<BYTE> images;
  // Image data starts after the header and all entries. With 2 images the first lies at 6 + 16 * 2
  // = 38; if it has 744 bytes, the second lies at 782.
  DWORD offset = (DWORD)(kGroupHead + kFileEntry * count);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = group->offset + kGroupHead + kGroupEntry * i;
    const DWORD size = Read32(exe, at + 8);
    const Blob* icon = resources.Icon(Read16(exe, at + 12));
    // The entry's size may not exceed the resource, which keeps the range copied below inside the
    // file.
    if (!icon || size > icon->size) return FALSE;
    BYTE entry[kFileEntry] = {};
    memcpy(entry, &exe[at], 4);
    memcpy(entry + 8, &size, 4);
    memcpy(entry + 12, &offset, 4);
    out.insert(out.end(), entry, entry + kFileEntry);
    images.insert(images.end(), exe.begin() + icon->offset, exe.begin() + icon->offset + size);
    offset += size;
  }
  out.insert(out.end(), images.begin(), images.end());
  return WriteFileWhole(iconPath, out.data(), out.size());
}

void RegisterDesktopNamespace(LPCSTR classId, LPCSTR name, LPCSTR iconPath, LPCSTR command) {
  if (!classId) return;
  // Creates or opens a key, sets its default value unless value is null, and returns the open key,
  // which the caller must close. Null means the key could not be opened; the remaining keys are
  // still tried.
  auto setDefault = [](HKEY root, const CString& key, LPCSTR value) {
    HKEY handle = nullptr;
    if (RegCreateKeyEx(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
      return HKEY(nullptr);
    if (value) RegSetValueEx(handle, nullptr, 0, REG_SZ, (const BYTE*)value, (DWORD)strlen(value) + 1);
    return handle;
  };
  CString clsid;
  clsid.Format("CLSID\\%s", classId);
  if (HKEY key = setDefault(HKEY_CLASSES_ROOT, clsid, name)) RegCloseKey(key);
  if (HKEY key = setDefault(HKEY_CLASSES_ROOT, clsid + "\\DefaultIcon", iconPath)) RegCloseKey(key);
  if (HKEY key = setDefault(HKEY_CLASSES_ROOT, clsid + "\\Shell\\Open\\Command", command)) RegCloseKey(key);
  if (HKEY key = setDefault(HKEY_CLASSES_ROOT, clsid + "\\ShellFolder", nullptr)) {
    const BYTE attributes[4] = {0x20, 0, 0, 0};
    RegSetValueEx(key, "Attributes", 0, REG_BINARY, attributes, sizeof attributes);
    RegCloseKey(key);
  }
  CString space;
  space.Format("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Desktop\\NameSpace\\%s", classId);
  if (HKEY key = setDefault(HKEY_LOCAL_MACHINE, space, name)) RegCloseKey(key);
  // Comes last, so that the shell is told to refresh when the class keys and the desktop entry
  // have been written.
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSHNOWAIT, nullptr, nullptr);
}

int CreateShellLink(LPCSTR folder, LPCSTR linkName, LPCSTR targetPath, CString* outPath) {
  if (!folder || !linkName || !targetPath) return 0;
  CString path;
  // These two names are compared as text, and the digit after '#' then selects the shell folder.
  if (strcmp(folder, "#1") == 0 || strcmp(folder, "#2") == 0) {
    char special[MAX_PATH] = {};
    const int csidl = folder[1] == '1' ? CSIDL_PROGRAMS : CSIDL_DESKTOPDIRECTORY;
    if (!SHGetSpecialFolderPath(nullptr, special, csidl, FALSE)) return 0;
    path = special;
  } else {
    path = folder;
  }
  if (!path.IsEmpty()) path += "\\";
  path += linkName;
  // Returns before COM is started, so asking for the path creates nothing; targetPath must still
  // be non-null.
  if (outPath) {
    *outPath = path;
    return 1;
  }

  CoInitialize(nullptr);
  IShellLink* link = nullptr;
  HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLink, (void**)&link);
  if (SUCCEEDED(result)) {
    result = link->SetPath(targetPath);
    IPersistFile* file = nullptr;
    if (SUCCEEDED(result)) result = link->QueryInterface(IID_IPersistFile, (void**)&file);
    if (SUCCEEDED(result)) {
      WCHAR wide[MAX_PATH] = {};
      // IPersistFile takes a wide path. The conversion gives 0 when the path does not fit
      // MAX_PATH, and that becomes E_INVALIDARG.
      result = MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) ? file->Save(wide, TRUE) : E_INVALIDARG;
      file->Release();
    }
    link->Release();
  }
  CoUninitialize();
  // Failing HRESULTs are negative as int, so they cannot be confused with 1 for success or the 0
  // returned earlier.
  return SUCCEEDED(result) ? 1 : (int)result;
}

int CreateProgramGroup(CString& groupName, CString* outPath) {
  char programs[MAX_PATH] = {};
  if (!SHGetSpecialFolderPath(nullptr, programs, CSIDL_PROGRAMS, FALSE)) return 0;
  // groupName is both input and output; passing the same string in again would put the programs
  // folder in front twice.
  groupName = CString(programs) + "\\" + groupName;
  if (outPath) {
    *outPath = groupName;
    return 1;
  }
  // CreateDirectory also gives 0 when the folder already exists.
  return CreateDirectory(groupName, nullptr);
}

DWORD LoadResourceBytes(CByteArray& bytes, LPCSTR name, LPCSTR type) {
  bytes.SetSize(0);
  // Each step runs only if the one before succeeded, so a failure at any point ends as size 0.
  HRSRC found = name && type ? FindResource(nullptr, name, type) : nullptr;
  HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = data ? SizeofResource(nullptr, found) : 0;
  if (size == 0) return 0;
  bytes.SetSize(size);
  memcpy(bytes.GetData(), data, size);
  return size;
}

void LaunchCompanionProgram(LPCSTR, BOOL start) {
  if (!start) return;
  CString folder = GetProgramDir();
  // GetProgramDir's own result ends with a backslash, so the name is appended directly; the folder
  // also serves as working directory.
  ShellExecuteA(nullptr, "open", folder + "Merowlind.exe", nullptr, folder, SW_SHOWNORMAL);
}

int FindProcessesByName(const CStringArray* keywords, CStringArray* paths, CDWordArray* ids) {
  if (!keywords || !paths || !ids) return 0;
  std::vector<DWORD> list(1024);
  DWORD needed = 0;
  if (!EnumProcesses(list.data(), (DWORD)(list.size() * sizeof(DWORD)), &needed)) return 0;
  int found = 0;
  // needed counts bytes, not ids: 480 bytes are 120 processes.
  for (size_t i = 0; i < needed / sizeof(DWORD); ++i) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, list[i]);
    if (!process) continue;
    char path[516] = {};
    GetModuleFileNameExA(process, nullptr, path, sizeof path);
    CloseHandle(process);
    for (INT_PTR k = 0; k < keywords->GetSize(); ++k) {
      // The match is case-sensitive and may lie anywhere in the path. An empty keyword is skipped
      // because strstr would find it in every path.
      if (!(*keywords)[k].IsEmpty() && strstr(path, (*keywords)[k])) {
        paths->Add(path);
        ids->Add(list[i]);
        ++found;
        // One match is enough: a process is added once however many keywords fit, and paths and
        // ids keep matching indexes.
        break;
      }
    }
  }
  return found;
}

DWORD FindOtherInstance() {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  CStringArray keywords, paths;
  CDWordArray ids;
  keywords.Add(self);
  FindProcessesByName(&keywords, &paths, &ids);
  // The list can include this process itself and paths that merely contain this one, so both the
  // id and the whole path are compared.
  for (INT_PTR i = 0; i < ids.GetSize(); ++i)
    if (ids[i] != GetCurrentProcessId() && paths[i].CompareNoCase(self) == 0) return ids[i];
  return 0;
}

void TerminateProgramInstance(DWORD processId) {
  if (processId == 0) processId = FindOtherInstance();
  if (processId == 0) return;
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
  if (!process) return;
  // Ends the process at once with exit code 0; it gets no chance to save or clean up.
  TerminateProcess(process, 0);
  CloseHandle(process);
}
