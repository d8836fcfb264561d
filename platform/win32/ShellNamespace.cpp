// The shell namespace over the Linux tree. Identifiers follow the shape of the Windows ones:
// special folders as a class id with a sort order (0x1F), drives as their root (0x2F), files and
// folders (0x32, 0x31) with size, DOS time, attributes and the GBK name.
#include <atomic>
#include <cstring>
#include <cwchar>
#include <vector>

#include "win32/ComObject.h"
#include "win32/ErrorApi.h"
#include "win32/FileApi.h"
#include "win32/Mbstring.h"
#include "win32/Paths.h"
#include "win32/ShellApi.h"
#include "win32/ShellItems.h"
#include "win32/TimeApi.h"
#include "win32/WinNls.h"

// Turns shell identifiers into places in the file system and back, and serves them through COM
// folder and enumerator objects. Listing and parsing build item bytes from disk entries, and
// MakeList turns those bytes into a list the caller owns. In the other direction, Follow decodes a
// list one item at a time and moves a Location from the desktop or another base down to the
// target. ShellFolder holds such a Location and answers binding, naming and attribute calls by
// following the child identifier from it. The exported functions at the end start from the desktop
// and use the same helpers.
const IID IID_IShellFolder = {0x000214E6, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IEnumIDList = {0x000214F2, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const CLSID CLSID_MyComputer = {0x20D04FE0, 0x3AEA, 0x1069, {0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D}};
const CLSID CLSID_MyDocuments = {0x450D8FBA, 0xAD25, 0x11D0, {0x98, 0xA8, 0x08, 0x00, 0x36, 0x1B, 0x11, 0x03}};

namespace platform::shell {

namespace {

constexpr BYTE kVirtualItem = 0x1F, kDriveItem = 0x2F, kFolderItem = 0x31, kFileItem = 0x32;
constexpr BYTE kOrderDocuments = 0x48, kOrderComputer = 0x50;
constexpr size_t kVirtualSize = 20, kDriveSize = 25;
// The name starts right after these bytes: 2 for size, 1 for type, 1 zero, 4 for file size, 2 for
// date, 2 for time and 2 for attributes make 14. FsItem writes at these offsets, Decode reads
// them, and GetDisplayNameOf hands the offset to callers, so all three must change together.
constexpr size_t kFsHeader = 14;  // size field, type, 0, file size, DOS date and time, attributes
constexpr char kSystemDrive = 'Z';

// Raised in the constructors and lowered in the destructors of both COM classes here;
// LiveShellObjects reports it. It is atomic because objects may be created and released on
// different threads.
std::atomic<long> g_liveObjects{0};

// Which fields are filled depends on type: order and clsid for a virtual item, drive for a drive,
// name and attributes for a file or folder. The others keep their defaults.
struct Decoded {
  BYTE type = 0;
  BYTE order = 0;
  CLSID clsid{};
  char drive = 0;
  std::string name;
  DWORD attributes = 0;
};

// A name of one component: no separator (a trail byte of a double-byte character may be '\').
bool IsPlainName(const std::string& name) {
  if (name == "." || name == "..") return false;
  std::vector<std::string> parts = SplitWindowsPath(name);
  return parts.size() == 1 && parts[0] == name;
}

// Each field is read only after cb has shown that it lies inside the item, since lists come from
// callers. A false result can leave d partly filled, so callers must drop it.
bool Decode(LPCITEMIDLIST item, Decoded& d) {
  const BYTE* b = reinterpret_cast<const BYTE*>(item);
  const size_t cb = item->mkid.cb;
  if (cb < 3) return false;
  d.type = b[2];
  switch (d.type) {
    case kVirtualItem:
      if (cb < kVirtualSize) return false;
      d.order = b[3];
      std::memcpy(&d.clsid, b + 4, sizeof d.clsid);
      return d.clsid == CLSID_MyComputer || d.clsid == CLSID_MyDocuments;
    case kDriveItem:
      if (cb < 6 || b[3] < 'A' || b[3] > 'Z' || b[4] != ':') return false;
      d.drive = (char)b[3];
      return true;
    case kFolderItem:
    case kFileItem: {
      // The smallest valid item has a one-byte name and its terminator: 14 + 2 = 16 bytes. The
      // search for the terminator then stays within cb, so an unterminated name is refused instead
      // of being read into the next item.
      if (cb < kFsHeader + 2) return false;
      const BYTE* end = static_cast<const BYTE*>(std::memchr(b + kFsHeader, 0, cb - kFsHeader));
      if (!end) return false;
      d.name.assign(reinterpret_cast<const char*>(b + kFsHeader), (size_t)(end - (b + kFsHeader)));
      WORD attributes;
      std::memcpy(&attributes, b + 12, sizeof attributes);
      d.attributes = attributes;
      // The name is later joined to a folder path, so one holding a separator or ".." would lead
      // out of that folder.
      return IsPlainName(d.name);
    }
  }
  return false;
}

// Must run after the last byte is appended, because the stored size covers the whole item,
// including the size field itself. ILGetNext steps by this value.
void PutSize(std::string& item) {
  USHORT cb = (USHORT)item.size();
  std::memcpy(item.data(), &cb, sizeof cb);
}

std::string VirtualItem(BYTE order, const CLSID& clsid) {
  std::string item(kVirtualSize, '\0');
  item[2] = (char)kVirtualItem;
  item[3] = (char)order;
  std::memcpy(item.data() + 4, &clsid, sizeof clsid);
  PutSize(item);
  return item;
}

std::string DriveItem(char letter) {
  std::string item(kDriveSize, '\0');
  item[2] = (char)kDriveItem;
  item[3] = letter;
  item[4] = ':';
  item[5] = '\\';
  PutSize(item);
  return item;
}

std::string FsItem(const WIN32_FIND_DATA& fd) {
  const bool folder = fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  std::string item(kFsHeader, '\0');
  item[2] = (char)(folder ? kFolderItem : kFileItem);
  // The field has 32 bits, so only the low half of the file size is stored; folders store 0.
  DWORD size = folder ? 0 : fd.nFileSizeLow;
  // The low 16 bits are enough for what is read back later: the read-only (0x1), hidden (0x2) and
  // directory (0x10) flags all lie there.
  WORD date = 0, time = 0, attributes = (WORD)fd.dwFileAttributes;
  FileTimeToDosDateTime(&fd.ftLastWriteTime, &date, &time);
  std::memcpy(item.data() + 4, &size, 4);
  std::memcpy(item.data() + 8, &date, 2);
  std::memcpy(item.data() + 10, &time, 2);
  std::memcpy(item.data() + 12, &attributes, 2);
  item += fd.cFileName;
  item += '\0';
  // Keeps items at an even length, so the next item's size field stays on a two-byte boundary.
  // "ab.txt" gives 14 + 6 + 1 = 21 bytes and is padded to 22, while "a.txt" gives 20 and needs
  // nothing.
  if (item.size() & 1) item += '\0';
  PutSize(item);
  return item;
}

// Copies the items and adds the terminator, an item of size zero. An empty string therefore gives
// a valid two-byte list, which stands for the desktop. The caller frees the result with
// CoTaskMemFree.
LPITEMIDLIST MakeList(const std::string& items) {
  auto* out = static_cast<BYTE*>(CoTaskMemAlloc(items.size() + 2));
  if (!out) return nullptr;
  std::memcpy(out, items.data(), items.size());
  out[items.size()] = out[items.size() + 1] = 0;
  return reinterpret_cast<LPITEMIDLIST>(out);
}

std::string ListBytes(LPCITEMIDLIST pidl) {
  // ILGetSize counts the two-byte terminator. It is cut off here so that further items can be
  // appended directly; an empty list gives an empty string.
  UINT size = ILGetSize(pidl);
  return size > 2 ? std::string(reinterpret_cast<const char*>(pidl), size - 2) : std::string();
}

std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '\\') return folder + name;
  return folder + '\\' + name;
}

std::string DesktopPath() {
  std::string linux = SpecialFolderLinuxPath(CSIDL_DESKTOPDIRECTORY);
  return linux.empty() ? std::string() : WindowsPathFromLinux(linux);
}

std::string DocumentsPath() {
  char path[MAX_PATH];
  return SHGetFolderPath(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK ? path : "";
}

bool IsHidden(const WIN32_FIND_DATA& fd) {
  return fd.cFileName[0] == '.' || (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
}

bool IsDotEntry(const char* name) { return !std::strcmp(name, ".") || !std::strcmp(name, ".."); }

// Calls `each` for the entries of a folder; the Windows error when it cannot be listed.
template <class Each>
DWORD ForEachEntry(const std::string& folder, Each each) {
  // Checked first so that a missing folder and a path naming a file give distinct errors, instead
  // of whatever the search would report.
  DWORD a = GetFileAttributes(folder.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return GetLastError() ? GetLastError() : (DWORD)ERROR_PATH_NOT_FOUND;
  if (!(a & FILE_ATTRIBUTE_DIRECTORY)) return ERROR_DIRECTORY;
  WIN32_FIND_DATA fd;
  HANDLE h = FindFirstFile(Join(folder, "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    // A search that finds nothing means an empty folder, which counts as success with no calls.
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_NO_MORE_FILES ? 0 : e;
  }
  do {
    // The callback returns false to stop early. That still ends in FindClose and a result of 0, so
    // stopping is not an error.
    if (!IsDotEntry(fd.cFileName) && !each(fd)) break;
  } while (FindNextFile(h, &fd));
  FindClose(h);
  return 0;
}

// Stops at the first visible subfolder. A folder that cannot be listed gives false, as the error
// is dropped.
bool HasSubfolder(const std::string& folder) {
  bool found = false;
  ForEachEntry(folder, [&](const WIN32_FIND_DATA& fd) {
    found = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsHidden(fd);
    return !found;
  });
  return found;
}

DWORD ListFolder(const std::string& folder, SHCONTF flags, std::vector<std::string>& items) {
  return ForEachEntry(folder, [&](const WIN32_FIND_DATA& fd) {
    if (IsHidden(fd) && !(flags & SHCONTF_INCLUDEHIDDEN)) return true;
    bool isFolder = fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    // Folders and files are asked for by separate flags, so a call with neither flag lists
    // nothing, even from a full folder.
    if (flags & (isFolder ? SHCONTF_FOLDERS : SHCONTF_NONFOLDERS)) items.push_back(FsItem(fd));
    return true;
  });
}

bool IsFileSystem(Place p) { return p == Place::Documents || p == Place::Drive || p == Place::Folder || p == Place::File; }

bool StillThere(const Location& at) {
  if (!IsFileSystem(at.place)) return true;
  DWORD a = GetFileAttributes(at.path.c_str());
  // The kind must match too: an identifier for a folder no longer holds if a file of that name has
  // taken its place.
  return a != INVALID_FILE_ATTRIBUTES && ((a & FILE_ATTRIBUTE_DIRECTORY) != 0) == (at.place != Place::File);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Names as people sort them: runs of digits by their value, letters without case, double-byte
// characters by their GBK code (pinyin order for the common characters).
int LogicalCompare(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      size_t si = i, sj = j;
      while (i < a.size() && IsDigit(a[i])) ++i;
      while (j < b.size() && IsDigit(b[j])) ++j;
      while (si + 1 < i && a[si] == '0') ++si;
      while (sj + 1 < j && b[sj] == '0') ++sj;
      // Without leading zeros, the longer run is the larger number, and equal lengths can be
      // compared as text. No conversion is done, so long runs cannot overflow. "file10" against
      // "file9" has runs of 2 and 1 digits, so "file9" comes first.
      if (i - si != j - sj) return i - si < j - sj ? -1 : 1;
      int c = a.compare(si, i - si, b, sj, j - sj);
      if (c) return c < 0 ? -1 : 1;
      continue;
    }
    auto unit = [](const std::string& s, size_t& k) -> unsigned {
      unsigned c = (unsigned char)s[k++];
      // Lead and trail byte are taken as one unit, so a trail byte in the range of a letter is not
      // case-folded. A lead byte at the very end of the string counts alone.
      if (_ismbblead(c) && k < s.size()) return c << 8 | (unsigned char)s[k++];
      return c >= 'A' && c <= 'Z' ? c + 32 : c;
    };
    unsigned x = unit(a, i), y = unit(b, j);
    if (x != y) return x < y ? -1 : 1;
  }
  // One name is a prefix of the other here, up to case and leading zeros, and the shorter one
  // sorts first.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// Groups items by kind before names are looked at: virtual folders, then drives, folders and
// files.
int Rank(const Decoded& d) {
  switch (d.type) {
    case kVirtualItem: return 0;
    case kDriveItem: return 1;
    case kFolderItem: return 2;
    default: return 3;
  }
}

int CompareItems(const Decoded& a, const Decoded& b) {
  if (Rank(a) != Rank(b)) return Rank(a) < Rank(b) ? -1 : 1;
  switch (a.type) {
    case kVirtualItem:
      if (a.order != b.order) return a.order < b.order ? -1 : 1;
      return std::memcmp(&a.clsid, &b.clsid, sizeof a.clsid) < 0 ? -1 : std::memcmp(&a.clsid, &b.clsid, sizeof a.clsid) > 0;
    case kDriveItem: return a.drive < b.drive ? -1 : a.drive > b.drive;
  }
  int r = LogicalCompare(a.name, b.name);
  // LogicalCompare also ties "007" with "7". Without this byte comparison two different items
  // would count as the same one, since callers of CompareIDs read 0 as identity.
  if (r == 0) r = a.name < b.name ? -1 : a.name > b.name;  // Linux names may differ in case alone
  return r;
}

// The order in the code field of a success result, as the shell gives it.
HRESULT CompareResult(int r) { return (HRESULT)(USHORT)(short)r; }

// The first conversion only measures, and its count includes the terminator because the length
// passed is -1. The string in pOleStr passes to the caller, who must free it.
HRESULT WideName(const std::string& gbk, STRRET* out) {
  int n = MultiByteToWideChar(CP_ACP, 0, gbk.c_str(), -1, nullptr, 0);
  if (n <= 0) return E_FAIL;
  auto* wide = static_cast<LPWSTR>(CoTaskMemAlloc(sizeof(WCHAR) * (size_t)n));
  if (!wide) return E_OUTOFMEMORY;
  MultiByteToWideChar(CP_ACP, 0, gbk.c_str(), -1, wide, n);
  out->uType = STRRET_WSTR;
  out->pOleStr = wide;
  return S_OK;
}

HRESULT TextName(const std::string& gbk, STRRET* out) {
  // cStr holds MAX_PATH bytes with the terminator, so up to 259 bytes fit; longer names go out as
  // allocated wide strings.
  if (gbk.size() >= MAX_PATH) return WideName(gbk, out);
  out->uType = STRRET_CSTR;
  std::memcpy(out->cStr, gbk.c_str(), gbk.size() + 1);
  return S_OK;
}

std::string GbkFromWide(LPCOLESTR wide) {
  int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out((size_t)n, '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, -1, out.data(), n, nullptr, nullptr);
  // n counts the terminator, which a std::string must not hold as content, so the last byte is
  // dropped.
  out.resize((size_t)n - 1);
  return out;
}

// Identifiers of the named components under `folder`, each spelled as on disk.
HRESULT ParseComponents(std::string folder, const std::vector<std::string>& names, std::string& items) {
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string& name = names[k];
    // Wildcards are refused because FindFirstFile would expand them and return an identifier for
    // some other entry that happens to match.
    if (!IsPlainName(name) || name.find_first_of("*?") != std::string::npos) return E_INVALIDARG;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(Join(folder, name).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) {
      // As Windows reports a path: a missing folder on the way is a missing path.
      DWORD e = GetLastError();
      // For "a\b" with "a" missing, the failure comes at k = 0 with a name still to follow, so it
      // becomes a path error. If only "b" is missing, the file error stays.
      if (e == ERROR_FILE_NOT_FOUND && k + 1 < names.size()) e = ERROR_PATH_NOT_FOUND;
      return HRESULT_FROM_WIN32(e ? e : (DWORD)ERROR_FILE_NOT_FOUND);
    }
    FindClose(h);
    bool isFolder = fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    if (!isFolder && k + 1 < names.size()) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    items += FsItem(fd);
    // Goes on with the name the search returned, not the one typed, so the path matches the items
    // built so far.
    folder = Join(folder, fd.cFileName);
  }
  return S_OK;
}

class IdEnumerator final : public ComObject<IEnumIDList> {
public:
  IdEnumerator(std::vector<std::string> items, size_t next)
      : ComObject(IID_IEnumIDList), m_items(std::move(items)), m_next(next) {
    ++g_liveObjects;
  }
  ~IdEnumerator() override { --g_liveObjects; }

  // Hands out separately allocated copies, which the caller frees. pceltFetched may be null only
  // when at most one item is asked for, as the caller could not otherwise tell how many entries
  // were filled.
  HRESULT Next(ULONG celt, LPITEMIDLIST* rgelt, ULONG* pceltFetched) override {
    if (pceltFetched) *pceltFetched = 0;
    if (!rgelt || (celt > 1 && !pceltFetched)) return E_INVALIDARG;
    ULONG got = 0;
    while (got < celt && m_next < m_items.size()) {
      LPITEMIDLIST item = MakeList(m_items[m_next]);
      // When memory runs out, m_next still points at the item that failed, so a later call tries
      // it again. The items already copied are reported with S_FALSE.
      if (!item) break;
      rgelt[got++] = item;
      ++m_next;
    }
    if (pceltFetched) *pceltFetched = got;
    return got == celt ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG celt) override {
    // m_next never exceeds the number of items, so this cannot wrap. With 5 items and m_next at 3,
    // Skip(4) finds 2 left, moves to 5 and returns S_FALSE.
    size_t left = m_items.size() - m_next;
    m_next += celt < left ? celt : left;
    return celt <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    m_next = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumIDList** ppenum) override {
    if (!ppenum) return E_POINTER;
    *ppenum = new IdEnumerator(m_items, m_next);
    return S_OK;
  }

private:
  std::vector<std::string> m_items;
  size_t m_next;
};

class ShellFolder final : public ComObject<IShellFolder> {
public:
  ShellFolder(Location at, std::string absolute)
      : ComObject(IID_IShellFolder), m_at(std::move(at)), m_absolute(std::move(absolute)) {
    ++g_liveObjects;
  }
  ~ShellFolder() override { --g_liveObjects; }

  HRESULT ParseDisplayName(HWND, LPBC, LPOLESTR pszDisplayName, ULONG* pchEaten, LPITEMIDLIST* ppidl,
                           ULONG* pdwAttributes) override {
    if (!ppidl) return E_INVALIDARG;
    *ppidl = nullptr;
    if (!pszDisplayName) return E_INVALIDARG;
    std::string text = GbkFromWide(pszDisplayName), items;
    HRESULT hr;
    if (m_at.place == Place::Desktop) {
      hr = ParseFromDesktop(text, items);
    } else if (m_at.place == Place::Computer) {
      hr = ParseFromDesktop(text, items);
      // ParseFromDesktop puts the computer item first, exactly kVirtualSize bytes. Removing it
      // leaves the drive as the first item, which is what Follow expects from a Computer base.
      if (SUCCEEDED(hr)) items.erase(0, kVirtualSize);  // relative to this folder
    } else {
      // Names below this folder only: ParseComponents refuses "." and "..".
      hr = ParseComponents(m_at.path, SplitWindowsPath(text), items);
    }
    if (FAILED(hr)) return hr;
    // Text without components parses successfully into nothing, and an empty list would name this
    // folder itself.
    if (items.empty()) return E_INVALIDARG;
    *ppidl = MakeList(items);
    if (!*ppidl) return E_OUTOFMEMORY;
    if (pchEaten) *pchEaten = (ULONG)std::wcslen(pszDisplayName);
    if (pdwAttributes) {
      // On input the value says which attributes are wanted, on output which of them hold.
      Location to;
      *pdwAttributes = Follow(m_at, *ppidl, to) ? AttributesOf(to, *pdwAttributes) : 0;
    }
    return S_OK;
  }

  HRESULT EnumObjects(HWND, SHCONTF grfFlags, IEnumIDList** ppenumIDList) override {
    if (!ppenumIDList) return E_INVALIDARG;
    *ppenumIDList = nullptr;
    std::vector<std::string> items;
    switch (m_at.place) {
      case Place::Desktop:
        // The order matches CompareItems: both have rank 0, and 0x48 for documents sorts before
        // 0x50 for the computer.
        if (grfFlags & SHCONTF_FOLDERS) {
          items.push_back(VirtualItem(kOrderDocuments, CLSID_MyDocuments));
          items.push_back(VirtualItem(kOrderComputer, CLSID_MyComputer));
        }
        // A user without a desktop folder has the special folders alone.
        if (!m_at.path.empty()) ListFolder(m_at.path, grfFlags, items);
        break;
      case Place::Computer:
        if (grfFlags & SHCONTF_FOLDERS) items.push_back(DriveItem(kSystemDrive));
        break;
      case Place::File:
        return E_INVALIDARG;
      default:
        if (DWORD e = ListFolder(m_at.path, grfFlags, items)) return HRESULT_FROM_WIN32(e);
    }
    *ppenumIDList = new IdEnumerator(std::move(items), 0);
    return S_OK;
  }

  HRESULT BindToObject(PCUIDLIST_RELATIVE pidl, LPBC, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    Location to;
    // An empty list is refused, so binding cannot be used to get the same folder again.
    if (ILIsEmpty(pidl) || !Follow(m_at, pidl, to)) return E_INVALIDARG;
    if (to.place == Place::File) return HRESULT_FROM_WIN32(ERROR_DIRECTORY);
    if (riid != IID_IUnknown && riid != IID_IShellFolder) return E_NOINTERFACE;
    *ppv = static_cast<IShellFolder*>(new ShellFolder(std::move(to), m_absolute + ListBytes(pidl)));
    return S_OK;
  }

  HRESULT BindToStorage(PCUIDLIST_RELATIVE, LPBC, REFIID, void** ppv) override {
    if (ppv) *ppv = nullptr;
    return E_NOTIMPL;
  }

  HRESULT CompareIDs(LPARAM, PCUIDLIST_RELATIVE pidl1, PCUIDLIST_RELATIVE pidl2) override {
    if (!pidl1 || !pidl2) return E_INVALIDARG;
    // Walks both lists in step and stops at the first difference. A list that ends first sorts
    // first, so a folder comes before what it contains.
    for (LPCITEMIDLIST p = pidl1, q = pidl2;; p = ILGetNext(p), q = ILGetNext(q)) {
      bool pEnd = ILIsEmpty(p), qEnd = ILIsEmpty(q);
      if (pEnd || qEnd) return CompareResult(pEnd && qEnd ? 0 : pEnd ? -1 : 1);
      Decoded a, b;
      if (!Decode(p, a) || !Decode(q, b)) return E_INVALIDARG;
      if (int r = CompareItems(a, b)) return CompareResult(r);
    }
  }

  HRESULT CreateViewObject(HWND, REFIID, void** ppv) override {
    if (ppv) *ppv = nullptr;
    return E_NOTIMPL;
  }

  HRESULT GetAttributesOf(UINT cidl, PCUITEMID_CHILD* apidl, SFGAOF* rgfInOut) override {
    if (!rgfInOut || (cidl && !apidl)) return E_INVALIDARG;
    const SFGAOF asked = *rgfInOut;
    // With no items the question is about this folder itself. Otherwise it starts with all bits
    // set, and each item clears those it lacks, leaving what they have in common.
    SFGAOF common = cidl ? ~(SFGAOF)0 : AttributesOf(m_at, asked);
    for (UINT i = 0; i < cidl; ++i) {
      Location to;
      if (!apidl[i] || !Follow(m_at, apidl[i], to)) return E_INVALIDARG;
      // The disk is checked only on request; without the flag, an identifier of a deleted file
      // still gets its attributes.
      if ((asked & SFGAO_VALIDATE) && !StillThere(to)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
      common &= AttributesOf(to, asked);
    }
    *rgfInOut = common & asked & ~(SFGAOF)SFGAO_VALIDATE;
    return S_OK;
  }

  HRESULT GetUIObjectOf(HWND, UINT, PCUITEMID_CHILD*, REFIID, UINT*, void** ppv) override {
    if (ppv) *ppv = nullptr;
    return E_NOTIMPL;
  }

  HRESULT GetDisplayNameOf(PCUITEMID_CHILD pidl, SHGDNF uFlags, STRRET* pName) override {
    if (!pName) return E_INVALIDARG;
    Location to = m_at;
    // An empty identifier asks for the name of this folder, for which "to" already stands.
    if (!ILIsEmpty(pidl) && !Follow(m_at, pidl, to)) return E_INVALIDARG;
    const bool parsing = uFlags & SHGDN_FORPARSING, inFolder = uFlags & SHGDN_INFOLDER;
    switch (to.place) {
      case Place::Desktop:
      case Place::Computer:
        if (parsing && to.place == Place::Computer) return WideName("::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", pName);
        return WideName(parsing ? to.path : NormalName(to), pName);
      case Place::Documents:
        // Relative to the desktop the parsing name is the class id, while the full one is the real
        // directory path.
        if (parsing) return WideName(inFolder ? "::{450D8FBA-AD25-11D0-98A8-0800361B1103}" : to.path, pName);
        return WideName(NormalName(to), pName);
      case Place::Drive:
        return TextName(parsing ? to.path : NormalName(to), pName);
      default:
        if (parsing && !inFolder) return TextName(to.path, pName);
        // The name as it stands in the identifier.
        pName->uType = STRRET_OFFSET;
        // The offset counts from the start of pidl, where the caller reads the name. For a
        // single-item identifier it is 14, so nothing is copied, but pidl must outlive the use of
        // pName.
        pName->uOffset = (UINT)(reinterpret_cast<const BYTE*>(ILFindLastID(pidl)) - reinterpret_cast<const BYTE*>(pidl) + kFsHeader);
        return S_OK;
    }
  }

  HRESULT SetNameOf(HWND, PCUITEMID_CHILD, LPCOLESTR, SHGDNF, LPITEMIDLIST* ppidlOut) override {
    if (ppidlOut) *ppidlOut = nullptr;
    return E_NOTIMPL;
  }

private:
  Location m_at;
  std::string m_absolute;  // the identifier from the desktop, without its terminator
};

}  // namespace

Location DesktopLocation() {
  Location at;
  at.place = Place::Desktop;
  at.path = DesktopPath();
  return at;
}

// Checks at each step that the item kind may occur in the current place: virtual items under the
// desktop, the drive under the computer, files and folders below a real directory, nothing below a
// file. Name and attributes come from the identifier, not from disk, so success does not prove
// that the target exists. Works on a copy, so out is untouched on failure.
bool Follow(const Location& base, LPCITEMIDLIST pidl, Location& out) {
  Location at = base;
  for (LPCITEMIDLIST p = pidl; p && p->mkid.cb; p = ILGetNext(p)) {
    Decoded d;
    if (!Decode(p, d)) return false;
    const bool fs = d.type == kFolderItem || d.type == kFileItem;
    switch (at.place) {
      case Place::Desktop:
        if (d.type == kVirtualItem && d.clsid == CLSID_MyComputer) {
          at = Location{Place::Computer, "", "", 0};
          // This continues the for loop, not the switch. Steps that set the whole Location skip
          // the code below, which appends a name to the path.
          continue;
        }
        if (d.type == kVirtualItem) {
          at = Location{Place::Documents, DocumentsPath(), "", FILE_ATTRIBUTE_DIRECTORY};
          if (at.path.empty()) return false;
          continue;
        }
        // Files can lie directly on the desktop, but only if the user has a desktop directory to
        // join them to.
        if (!fs || at.path.empty()) return false;
        break;
      case Place::Computer:
        if (d.type != kDriveItem || d.drive != kSystemDrive) return false;
        at = Location{Place::Drive, std::string(1, kSystemDrive) + ":\\", "", FILE_ATTRIBUTE_DIRECTORY};
        continue;
      case Place::File:
        return false;
      default:
        if (!fs) return false;
    }
    at.place = d.type == kFolderItem ? Place::Folder : Place::File;
    at.path = Join(at.path, d.name);
    at.name = d.name;
    at.attributes = d.attributes;
  }
  out = std::move(at);
  return true;
}

SFGAOF AttributesOf(const Location& at, SFGAOF asked) {
  const SFGAOF folder = SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_HASPROPSHEET | SFGAO_CANLINK;
  const SFGAOF item = SFGAO_FILESYSTEM | SFGAO_HASPROPSHEET | SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANRENAME |
                      SFGAO_CANDELETE | SFGAO_CANLINK;
  // Collects what holds for the place; the mask at the end reduces it to the bits asked for.
  SFGAOF a = 0;
  switch (at.place) {
    case Place::Desktop: a = SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_FILESYSTEM | SFGAO_HASSUBFOLDER; break;
    case Place::Computer: a = folder | SFGAO_HASSUBFOLDER; break;
    case Place::Documents:
    case Place::Drive: a = folder | SFGAO_FILESYSTEM | SFGAO_DROPTARGET; break;
    case Place::Folder: a = folder | item | SFGAO_DROPTARGET; break;
    case Place::File: {
      a = item;
      size_t n = at.name.size();
      // The length test asks for something before the extension, so a file named just ".lnk" is
      // not a link.
      if (n > 4 && EqualsNoAsciiCase(std::string_view(at.name).substr(n - 4), ".lnk")) a |= SFGAO_LINK;
      break;
    }
  }
  if (at.place == Place::Folder || at.place == Place::File) {
    if (!at.name.empty() && (at.name[0] == '.' || (at.attributes & FILE_ATTRIBUTE_HIDDEN))) a |= SFGAO_HIDDEN;
    if (at.attributes & FILE_ATTRIBUTE_READONLY) a |= SFGAO_READONLY;
  }
  const bool looks = at.place == Place::Documents || at.place == Place::Drive || at.place == Place::Folder;
  // This has to list the directory, so it is done only when the caller asks for this bit. The
  // desktop and the computer have it set without looking.
  if (looks && (asked & SFGAO_HASSUBFOLDER) && HasSubfolder(at.path)) a |= SFGAO_HASSUBFOLDER;
  return a & asked;
}

std::string NormalName(const Location& at) {
  switch (at.place) {
    case Place::Desktop: return "桌面";
    case Place::Computer: return "我的电脑";
    case Place::Documents: return "我的文档";
    // The path is "Z:\", so its first two characters give the "Z:" shown in brackets.
    case Place::Drive: return "本地磁盘 (" + at.path.substr(0, 2) + ")";
    default: return at.name;
  }
}

HRESULT ParseFromDesktop(const std::string& windowsPath, std::string& items) {
  // Only full paths: a bare name is not something the desktop can find.
  if (windowsPath.size() < 2 || windowsPath[1] != ':') return E_INVALIDARG;
  std::string full;
  DWORD error = 0;
  if (!FullWindowsPath(windowsPath, full, error)) return HRESULT_FROM_WIN32(error ? error : (DWORD)ERROR_PATH_NOT_FOUND);
  // Clearing bit 0x20 turns a lower-case letter into upper case, 'z' (0x7A) into 'Z' (0x5A), so
  // both spellings reach the one drive.
  if (full.size() < 3 || (full[0] & ~0x20) != kSystemDrive) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  items = VirtualItem(kOrderComputer, CLSID_MyComputer) + DriveItem(kSystemDrive);
  // Splits "Z:\a\b" into the root "Z:\" and the components "a" and "b". Their items are appended
  // to the two already set; for the bare root nothing is added.
  return ParseComponents(full.substr(0, 3), SplitWindowsPath(full.substr(3)), items);
}

}  // namespace platform::shell

using namespace platform::shell;

long platform::LiveShellObjects() { return g_liveObjects.load(); }

HRESULT SHGetDesktopFolder(IShellFolder** ppshf) {
  if (!ppshf) return E_INVALIDARG;
  *ppshf = new ShellFolder(DesktopLocation(), std::string());
  return S_OK;
}

BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE pidl, LPSTR pszPath) {
  if (!pszPath) return FALSE;
  *pszPath = 0;
  Location at;
  if (!pidl || !Follow(DesktopLocation(), pidl, at)) return FALSE;
  // The computer is no directory and has no path. The size limit leaves room for the terminator in
  // a buffer of MAX_PATH bytes, which the caller must provide.
  if (at.place == Place::Computer || at.path.empty() || at.path.size() >= MAX_PATH) return FALSE;
  std::memcpy(pszPath, at.path.c_str(), at.path.size() + 1);
  return TRUE;
}

HRESULT SHGetSpecialFolderLocation(HWND, int csidl, LPITEMIDLIST* ppidl) {
  if (!ppidl) return E_INVALIDARG;
  *ppidl = nullptr;
  std::string items;
  // The create flag is masked only to choose the case; the default branch passes csidl on with the
  // flag still set.
  switch (csidl & ~CSIDL_FLAG_CREATE) {
    // Leaves items empty, which MakeList turns into the list of the desktop itself.
    case CSIDL_DESKTOP: break;
    case CSIDL_DRIVES: items = VirtualItem(kOrderComputer, CLSID_MyComputer); break;
    case CSIDL_PERSONAL: items = VirtualItem(kOrderDocuments, CLSID_MyDocuments); break;
    default: {
      char path[MAX_PATH];
      HRESULT hr = SHGetFolderPath(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
      // Compared with S_OK and not tested by FAILED, because S_FALSE is a success code too; it is
      // returned as it is, with *ppidl still null.
      if (hr != S_OK) return hr;
      if (FAILED(hr = ParseFromDesktop(path, items))) return hr;
    }
  }
  *ppidl = MakeList(items);
  return *ppidl ? S_OK : E_OUTOFMEMORY;
}
