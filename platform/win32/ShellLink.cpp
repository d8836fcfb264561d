/*
 * Implements the shell link object: it holds a shortcut's target, texts, icon and show settings in
 * memory and moves them to and from ".lnk" files. Texts are kept as GBK; Save turns them into
 * UTF-16 through Serialize, and Load reads the file's bytes through LinkReader in Parse, which
 * replaces the fields only once everything has been read. Saving into the desktop, menu or startup
 * folder also writes a ".desktop" entry beside the link. Other code reaches the class through COM,
 * so RegisterShellLinkClass has to run before links can be created.
 */
#include <atomic>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "win32/ErrorApi.h"
#include "win32/Paths.h"
#include "win32/ProcessApi.h"
#include "win32/ShellApi.h"
#include "win32/TextCodec.h"
#include "win32/WholeFile.h"
#include "win32/WinNls.h"

const CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IShellLinkA = {0x000214EE, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace platform {

namespace {

// The shell link file: a fixed header, the target in a link-info block, the texts as counted
// UTF-16 strings, and an empty extra-data list.
#pragma pack(push, 1)
struct LinkHeader {
  DWORD headerSize;
  GUID clsid;
  DWORD flags;
  DWORD attributes;
  BYTE times[24];  // creation, access and write times of the target
  DWORD fileSize;
  LONG iconIndex;
  DWORD showCommand;
  WORD hotKey;
  WORD reserved1;
  DWORD reserved2;
  DWORD reserved3;
};
// The offsets count from the start of this block, not from the start of the file.
struct LinkInfoHead {
  DWORD size;
  DWORD headerSize;
  DWORD flags;
  DWORD volumeIdOffset;
  DWORD localBasePathOffset;
  DWORD networkOffset;
  DWORD suffixOffset;
};
struct VolumeId {
  DWORD size;
  DWORD driveType;
  DWORD serial;
  DWORD labelOffset;
};
#pragma pack(pop)
// The structures are copied to and from the file as raw bytes, so their sizes are part of the
// format. Padding or a wider type would shift every field after it, and the build stops here
// instead.
static_assert(sizeof(LinkHeader) == 76 && sizeof(LinkInfoHead) == 28 && sizeof(VolumeId) == 16);

// Each bit announces an optional part of the file. The parts carry no marks of their own, so a
// reader finds them by these bits and their fixed order alone.
enum : DWORD {
  kHasIdList = 0x01, kHasLinkInfo = 0x02, kHasName = 0x04, kHasRelativePath = 0x08, kHasWorkingDir = 0x10,
  kHasArguments = 0x20, kHasIconLocation = 0x40, kIsUnicode = 0x80
};
const DWORD kVolumeIdAndLocalBasePath = 0x1;
const DWORD kDriveFixed = 3;

// WCHAR holds a whole code point here, while the file wants UTF-16, so characters from 0x10000 up
// are split in two. 0x1F600 less 0x10000 is 0xF600, which gives 0xD83D and 0xDE00.
std::u16string Utf16FromGbk(const std::string& gbk) {
  std::u16string out;
  if (gbk.empty()) return out;
  std::vector<WCHAR> wide(gbk.size() + 1);
  int n = MultiByteToWideChar(CP_ACP, 0, gbk.data(), (int)gbk.size(), wide.data(), (int)wide.size());
  for (int i = 0; i < n; ++i) {
    uint32_t c = (uint32_t)wide[i];
    if (c >= 0x10000) {
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

// The first call measures and the second converts. Empty input or a failed conversion gives an
// empty string, so callers cannot tell the two apart.
std::string GbkFromWide(const std::vector<WCHAR>& wide) {
  if (wide.empty()) return {};
  int need = WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), nullptr, 0, nullptr, nullptr);
  std::string out(need > 0 ? need : 0, '\0');
  if (need > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), out.data(), need, nullptr, nullptr);
  return out;
}

std::string GbkFromUtf16(const char16_t* text, size_t count) {
  std::vector<WCHAR> wide;
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = text[i];
    // Joins a high and a low surrogate into one character, the reverse of Utf16FromGbk, and moves
    // i past the second half. A half without its partner is passed on as it is; the test on count
    // keeps the last unit from looking beyond the text.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    wide.push_back((WCHAR)c);
  }
  return GbkFromWide(wide);
}

// A null pointer gives an empty string, which Load then reports as a path that was not found.
std::string GbkFromOleString(LPCOLESTR text) {
  std::vector<WCHAR> wide;
  for (; text && *text; ++text) wide.push_back(*text);
  return GbkFromWide(wide);
}

template <class T>
void Append(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void AppendCounted(std::string& out, const std::string& gbk) {
  std::u16string text = Utf16FromGbk(gbk);
  // The length is stored in 16 bits and counts UTF-16 units, so a longer text is cut to what the
  // count can express.
  if (text.size() > 0xFFFF) text.resize(0xFFFF);
  Append(out, (WORD)text.size());
  for (char16_t c : text) Append(out, (WORD)c);
}

// Reads the file's fields with every offset checked against its length.
class LinkReader {
public:
  explicit LinkReader(const std::string& bytes) : m_bytes(bytes) {}
  template <class T>
  bool Read(size_t at, T& value) const {
    // Comparing at with the size first keeps the subtraction from wrapping round; at + sizeof(T)
    // is never formed, so a huge offset from the file cannot overflow it.
    if (at > m_bytes.size() || sizeof(T) > m_bytes.size() - at) return false;
    std::memcpy(&value, m_bytes.data() + at, sizeof(T));
    return true;
  }
  // A zero-terminated text starting at `at`, not beyond `end`.
  bool Text(size_t at, size_t end, std::string& out) const {
    // The end comes from sizes stored in the file, so it is held to the real length. A start at or
    // beyond it finds no terminator and fails.
    end = std::min(end, m_bytes.size());
    for (size_t i = at; i < end; ++i)
      if (m_bytes[i] == 0) {
        out.assign(m_bytes, at, i - at);
        return true;
      }
    return false;
  }
  // Reads a 16-bit count and then that many characters, leaving `at` on the next field. A Unicode
  // text with count 3 moves it by 2 + 6 bytes. After a failure `at` may already have moved, so the
  // caller has to give up on the file.
  bool Counted(size_t& at, bool unicode, std::string& out) const {
    WORD count = 0;
    if (!Read(at, count)) return false;
    at += 2;
    const size_t bytes = (size_t)count * (unicode ? 2 : 1);
    if (bytes > m_bytes.size() - at) return false;
    if (unicode) {
      std::u16string text(count, u'\0');
      std::memcpy(text.data(), m_bytes.data() + at, bytes);
      out = GbkFromUtf16(text.data(), text.size());
    } else {
      out.assign(m_bytes, at, bytes);
    }
    at += bytes;
    return true;
  }

private:
  // A reference and not a copy: the bytes must outlive the reader.
  const std::string& m_bytes;
};

// A desktop entry beside a link on the desktop or in the menu, so the shortcut works here too.
// Values escape backslashes and line breaks; Exec arguments are quoted first, then escaped.
std::string EntryValue(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

// Backslashes guard the characters that stay special inside double quotes, and a percent sign is
// doubled because a single one starts a field code in Exec. EntryValue must be applied afterwards
// and doubles the backslashes again: a$b becomes "a\$b" here and "a\\$b" in the file.
std::string ExecQuoted(const std::string& utf8) {
  std::string quoted = "\"";
  for (char c : utf8) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

std::string FileUrl(const std::string& utf8) {
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : utf8) {
    if (isalnum(c) || strchr("/-._~", c)) {
      url += (char)c;
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

// False for an empty path as well as for one that cannot be resolved, which lets callers skip
// optional lines with one test. Success does not mean that the file exists.
bool LinuxPathOf(const std::string& windows, std::string& linux) {
  ResolvedPath resolved;
  DWORD error = 0;
  if (windows.empty() || !ResolvePath(windows, resolved, error)) return false;
  linux = resolved.linuxPath;
  return true;
}

bool InMenuOrDesktop(const std::string& linkLinux) {
  const std::string folder = linkLinux.substr(0, linkLinux.rfind('/'));
  const std::string desktop = SpecialFolderLinuxPath(CSIDL_DESKTOP);
  const std::string menu = SpecialFolderLinuxPath(CSIDL_PROGRAMS);
  const std::string startup = SpecialFolderLinuxPath(CSIDL_STARTUP);
  // Subfolders count for the menu but not for the desktop or startup. The added slash keeps a
  // sibling such as "applications2" from matching "applications".
  return folder == desktop || folder == startup || folder == menu || folder.compare(0, menu.size() + 1, menu + "/") == 0;
}

// One object behind two interfaces, with a single reference count for both. The setters mark it
// dirty; Load, and a Save that keeps its name, clear the mark.
class ShellLink final : public IShellLinkA, public IPersistFile {
public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    // IUnknown is reachable through both bases, so it is answered with the IShellLinkA pointer
    // each time. COM callers compare IUnknown pointers to tell whether two interfaces belong to
    // one object.
    if (riid == IID_IUnknown || riid == IID_IShellLinkA) {
      *ppv = static_cast<IShellLinkA*>(this);
    } else if (riid == IID_IPersistFile || riid == IID_IPersist) {
      *ppv = static_cast<IPersistFile*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    // The new count is kept in a local because the object, m_refs included, may be gone by the
    // time it is returned.
    ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetPath(LPSTR pszFile, int cch, WIN32_FIND_DATAA* pfd, DWORD) override {
    if (pfd) {
      std::memset(pfd, 0, sizeof *pfd);
      pfd->dwFileAttributes = m_attributes;
      const size_t slash = m_target.rfind('\\');
      const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
      // The structure was zeroed above and one byte is left over, so the name stays terminated
      // even when it is cut.
      std::strncpy(pfd->cFileName, name.c_str(), MAX_PATH - 1);
    }
    HRESULT hr = Copy(m_target, pszFile, cch);
    // An empty target still gives an empty string in the buffer, but S_FALSE tells the caller that
    // the link points nowhere.
    return SUCCEEDED(hr) && m_target.empty() ? S_FALSE : hr;
  }
  HRESULT GetDescription(LPSTR p, int cch) override { return Copy(m_description, p, cch); }
  HRESULT SetDescription(LPCSTR p) override { return Set(m_description, p); }
  HRESULT GetWorkingDirectory(LPSTR p, int cch) override { return Copy(m_workingDir, p, cch); }
  HRESULT SetWorkingDirectory(LPCSTR p) override { return Set(m_workingDir, p); }
  HRESULT GetArguments(LPSTR p, int cch) override { return Copy(m_arguments, p, cch); }
  HRESULT SetArguments(LPCSTR p) override { return Set(m_arguments, p); }
  HRESULT GetHotkey(WORD* key) override {
    if (!key) return E_POINTER;
    *key = m_hotKey;
    return S_OK;
  }
  HRESULT SetHotkey(WORD key) override {
    m_hotKey = key;
    m_dirty = true;
    return S_OK;
  }
  HRESULT GetShowCmd(int* show) override {
    if (!show) return E_POINTER;
    *show = (int)m_showCommand;
    return S_OK;
  }
  HRESULT SetShowCmd(int show) override {
    m_showCommand = (DWORD)show;
    m_dirty = true;
    return S_OK;
  }
  HRESULT GetIconLocation(LPSTR p, int cch, int* index) override {
    if (!index) return E_POINTER;
    *index = m_iconIndex;
    return Copy(m_iconPath, p, cch);
  }
  HRESULT SetIconLocation(LPCSTR p, int index) override {
    m_iconIndex = index;
    return Set(m_iconPath, p);
  }
  HRESULT Resolve(HWND, DWORD) override {
    return GetFileAttributesA(m_target.c_str()) == INVALID_FILE_ATTRIBUTES ? S_FALSE : S_OK;
  }
  // A path that cannot be completed is kept as given, so a link may point at something that does
  // not exist. The attributes are read now and saved with the link; later changes to the target do
  // not reach them, and a missing target leaves them 0.
  HRESULT SetPath(LPCSTR pszFile) override {
    if (!pszFile) return E_INVALIDARG;
    std::string full;
    DWORD error = 0;
    if (!*pszFile || !FullWindowsPath(pszFile, full, error)) full = pszFile;
    m_target = full;
    m_attributes = *pszFile ? GetFileAttributesA(full.c_str()) : INVALID_FILE_ATTRIBUTES;
    if (m_attributes == INVALID_FILE_ATTRIBUTES) m_attributes = 0;
    m_dirty = true;
    return S_OK;
  }

  HRESULT GetClassID(CLSID* id) override {
    if (!id) return E_POINTER;
    *id = CLSID_ShellLink;
    return S_OK;
  }
  HRESULT IsDirty() override { return m_dirty ? S_OK : S_FALSE; }
  HRESULT Load(LPCOLESTR pszFileName, DWORD) override {
    const std::string path = GbkFromOleString(pszFileName);
    std::string linux, bytes;
    if (!LinuxPathOf(path, linux)) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    if (!ReadWholeFile(linux, bytes)) return HRESULT_FROM_WIN32(GetLastError());
    // Parse stores nothing until the whole file has been read, so a damaged file leaves the
    // object's former contents and file name in place.
    if (!Parse(bytes, path)) return E_FAIL;
    m_file = path;
    m_dirty = false;
    return S_OK;
  }
  HRESULT Save(LPCOLESTR pszFileName, BOOL fRemember) override {
    // A null name means the file last loaded or remembered; without one the save fails with
    // E_INVALIDARG.
    const std::string path = pszFileName ? GbkFromOleString(pszFileName) : m_file;
    if (path.empty()) return E_INVALIDARG;
    ResolvedPath resolved;
    DWORD error = 0;
    if (!ResolvePath(path, resolved, error)) return HRESULT_FROM_WIN32(error);
    if (!resolved.parentExists) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    if (!ReplaceWholeFile(resolved.linuxPath, Serialize())) return HRESULT_FROM_WIN32(GetLastError());
    // The desktop entry is an extra: whether it can be written does not change the result of Save.
    if (InMenuOrDesktop(resolved.linuxPath)) WriteDesktopEntry(resolved.linuxPath);
    // Saving a copy under another name without fRemember leaves the current file and the dirty
    // mark as they were.
    if (fRemember || !pszFileName) {
      m_file = path;
      m_dirty = false;
    }
    return S_OK;
  }
  HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
  HRESULT GetCurFile(LPOLESTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    std::vector<WCHAR> wide(m_file.size() + 1);
    int n = MultiByteToWideChar(CP_ACP, 0, m_file.c_str(), -1, wide.data(), (int)wide.size());
    // Allocated with CoTaskMemAlloc because the caller has to free the name with CoTaskMemFree.
    // The length of -1 above makes n include the terminating zero, and a failed conversion still
    // gets room for an empty string.
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc(sizeof(OLECHAR) * (n > 0 ? n : 1)));
    if (!out) return E_OUTOFMEMORY;
    if (n > 0) std::memcpy(out, wide.data(), sizeof(OLECHAR) * n); else out[0] = 0;
    *name = out;
    return m_file.empty() ? S_FALSE : S_OK;
  }

private:
  // cch includes the terminating zero, so at most cch - 1 bytes are copied. A longer text is cut
  // and still reported as S_OK.
  static HRESULT Copy(const std::string& from, LPSTR to, int cch) {
    if (!to || cch <= 0) return E_INVALIDARG;
    const size_t n = std::min(from.size(), (size_t)cch - 1);
    std::memcpy(to, from.data(), n);
    to[n] = 0;
    return S_OK;
  }
  HRESULT Set(std::string& field, LPCSTR value) {
    field = value ? value : "";
    m_dirty = true;
    return S_OK;
  }

  // Writes the header, the link info, the texts and the end mark in the order Parse reads them.
  // The flags and the parts are both decided by which fields are empty, so the two sets of
  // conditions must stay in step. The target's times and size remain zero.
  std::string Serialize() const {
    LinkHeader head = {};
    head.headerSize = sizeof(LinkHeader);
    head.clsid = CLSID_ShellLink;
    head.flags = kIsUnicode | (m_target.empty() ? 0 : kHasLinkInfo) | (m_description.empty() ? 0 : kHasName) |
                 (m_workingDir.empty() ? 0 : kHasWorkingDir) | (m_arguments.empty() ? 0 : kHasArguments) |
                 (m_iconPath.empty() ? 0 : kHasIconLocation);
    head.attributes = m_attributes;
    head.iconIndex = m_iconIndex;
    head.showCommand = m_showCommand;
    head.hotKey = m_hotKey;
    std::string out;
    Append(out, head);
    if (!m_target.empty()) {
      LinkInfoHead info = {};
      info.headerSize = sizeof(LinkInfoHead);
      info.flags = kVolumeIdAndLocalBasePath;
      info.volumeIdOffset = sizeof(LinkInfoHead);
      // The size covers the one-byte empty label, which starts right after the structure.
      VolumeId volume = {sizeof(VolumeId) + 1, kDriveFixed, 0, sizeof(VolumeId)};
      // For the 8-byte target Z:\a.exe the volume block starts at 28 and takes 17 bytes, so the
      // path starts at 45, the suffix at 54 and the block is 55 bytes long.
      info.localBasePathOffset = info.volumeIdOffset + volume.size;
      info.suffixOffset = info.localBasePathOffset + (DWORD)m_target.size() + 1;
      info.size = info.suffixOffset + 1;
      Append(out, info);
      Append(out, volume);
      out += '\0';  // empty volume label
      out.append(m_target.c_str(), m_target.size() + 1);
      out += '\0';  // empty common path suffix
    }
    // The order is fixed by the format: description, working folder, arguments, icon. Nothing in
    // the file names a text, so swapping two of them would swap their meaning.
    if (!m_description.empty()) AppendCounted(out, m_description);
    if (!m_workingDir.empty()) AppendCounted(out, m_workingDir);
    if (!m_arguments.empty()) AppendCounted(out, m_arguments);
    if (!m_iconPath.empty()) AppendCounted(out, m_iconPath);
    Append(out, (DWORD)0);  // end of the extra data
    return out;
  }

  // Collects everything in locals and returns false at the first field that does not fit. The size
  // and class checks on the header turn away files that are not shell links.
  bool Parse(const std::string& bytes, const std::string& linkPath) {
    LinkReader reader(bytes);
    LinkHeader head;
    if (!reader.Read(0, head) || head.headerSize != sizeof(LinkHeader) || !(head.clsid == CLSID_ShellLink))
      return false;
    size_t at = sizeof(LinkHeader);
    if (head.flags & kHasIdList) {
      WORD size = 0;
      if (!reader.Read(at, size)) return false;
      // The identifier list is skipped unread: two bytes of length and then that many bytes.
      at += 2 + size;
    }
    std::string target;
    if (head.flags & kHasLinkInfo) {
      LinkInfoHead info;
      // A block smaller than its seven fixed fields is refused.
      if (!reader.Read(at, info) || info.size < sizeof(DWORD) * 7) return false;
      std::string base, suffix;
      if ((info.flags & kVolumeIdAndLocalBasePath) &&
          (!reader.Text(at + info.localBasePathOffset, at + info.size, base) ||
           !reader.Text(at + info.suffixOffset, at + info.size, suffix)))
        return false;
      // The path may be split into a base and a suffix, which are joined as they stand. Links
      // written by Serialize have an empty suffix.
      if (!base.empty()) target = base + suffix;
      // Moves on by the size the block declares, so fields that are not read here do not upset the
      // texts that follow.
      at += info.size;
    }
    const bool unicode = head.flags & kIsUnicode;
    std::string description, relative, workingDir, arguments, iconPath;
    // Each call moves `at` to the next text, so the calls must stay in file order. The relative
    // path has to be read even when it goes unused, or the texts after it would be taken from the
    // wrong place.
    if (((head.flags & kHasName) && !reader.Counted(at, unicode, description)) ||
        ((head.flags & kHasRelativePath) && !reader.Counted(at, unicode, relative)) ||
        ((head.flags & kHasWorkingDir) && !reader.Counted(at, unicode, workingDir)) ||
        ((head.flags & kHasArguments) && !reader.Counted(at, unicode, arguments)) ||
        ((head.flags & kHasIconLocation) && !reader.Counted(at, unicode, iconPath)))
      return false;
    // The relative path is a fallback for links whose link info gave no target.
    if (target.empty() && !relative.empty()) {
      // A path relative to the folder that holds the link.
      std::string full;
      DWORD error = 0;
      const std::string folder = linkPath.substr(0, linkPath.rfind('\\') + 1);
      if (FullWindowsPath(folder + relative, full, error)) target = full;
    }
    m_target = target;
    m_description = description;
    m_workingDir = workingDir;
    m_arguments = arguments;
    m_iconPath = iconPath;
    m_attributes = head.attributes;
    m_iconIndex = head.iconIndex;
    m_showCommand = head.showCommand;
    m_hotKey = head.hotKey;
    return true;
  }

  // Builds the entry from the link's current fields: a program becomes an Application entry,
  // anything else a Link entry with a file address. For Tool.lnk the file is Tool.desktop and the
  // name shown is Tool.
  void WriteDesktopEntry(const std::string& linkLinux) const {
    std::string entryPath = linkLinux;
    if (entryPath.size() > 4 && strcasecmp(entryPath.c_str() + entryPath.size() - 4, ".lnk") == 0)
      entryPath.resize(entryPath.size() - 4);
    const std::string name = entryPath.substr(entryPath.rfind('/') + 1);
    entryPath += ".desktop";
    std::string target;
    // Without a target that resolves there is nothing to start, so no entry is written.
    if (!LinuxPathOf(m_target, target)) return;
    struct stat st;
    // A target that cannot be examined is treated as a program. Folders and files without the
    // owner's execute bit become links.
    const bool program = stat(target.c_str(), &st) != 0 || (S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR));
    std::string entry = "[Desktop Entry]\nVersion=1.0\nName=" + EntryValue(name) + "\n";
    if (!m_description.empty()) entry += "Comment=" + EntryValue(GbkToUtf8(m_description)) + "\n";
    if (program) {
      std::string exec = ExecQuoted(target);
      // The arguments are split first and quoted one by one, so an argument with spaces stays
      // whole in Exec.
      for (const std::string& argument : SplitCommandLine(m_arguments)) exec += " " + ExecQuoted(GbkToUtf8(argument));
      entry += "Type=Application\nExec=" + EntryValue(exec) + "\n";
      std::string folder;
      if (LinuxPathOf(m_workingDir, folder)) entry += "Path=" + EntryValue(folder) + "\n";
    } else {
      entry += "Type=Link\nURL=" + FileUrl(target) + "\n";
    }
    std::string icon;
    if (LinuxPathOf(m_iconPath, icon)) entry += "Icon=" + EntryValue(icon) + "\n";
    if (ReplaceWholeFile(entryPath, entry)) chmod(entryPath.c_str(), 0755);  // desktops run only trusted entries
  }

  // Starts at 1, so a new object already counts the reference of whoever created it.
  std::atomic<ULONG> m_refs{1};
  std::string m_file, m_target, m_description, m_workingDir, m_arguments, m_iconPath;
  DWORD m_attributes = 0;
  int m_iconIndex = 0;
  DWORD m_showCommand = 1;  // SW_SHOWNORMAL
  WORD m_hotKey = 0;
  bool m_dirty = false;
};

}  // namespace

void RegisterShellLinkClass() {
  // The cast picks one of the two IUnknown bases; without it the conversion would be ambiguous and
  // would not compile.
  RegisterComClass(CLSID_ShellLink, []() -> IUnknown* { return static_cast<IShellLinkA*>(new ShellLink); });
}

}  // namespace platform
