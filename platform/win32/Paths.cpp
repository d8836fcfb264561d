#include "win32/Paths.h"

#include "win32/FileApi.h"
#include "win32/FolderNames.h"
#include "win32/TextCodec.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

struct PathState {
  std::mutex lock;
  std::string currentDirectory;  // empty until first asked: then the process's own
  std::string moduleFileName;
  std::string tempFolder;
};

PathState& ThePathState() {
  static PathState* state = new PathState;
  return *state;
}

std::string ProcessDirectory() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf))
    return "Z:\\";
  return WindowsPathFromLinux(buf);
}

std::string WithBackslash(std::string folder) {
  if (folder.empty() || folder.back() != '\\')
    folder += '\\';
  return folder;
}

// Windows drops trailing dots and blanks from every name it is given.
std::string TrimName(std::string_view name) {
  if (name == "." || name == "..")
    return std::string(name);
  size_t n = name.size();
  while (n > 0 && (name[n - 1] == '.' || name[n - 1] == ' '))
    --n;
  return std::string(name.substr(0, n));
}

// Characters Windows refuses in a name; a double-byte character's second byte is not one of them.
bool HasInvalidNameCharacter(std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = (unsigned char)name[i];
    if (IsLeadByte(c) && i + 1 < name.size()) {
      ++i;
      continue;
    }
    if (c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*')
      return true;
  }
  return false;
}

}  // namespace

bool EqualsNoAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i]))
      return false;
  return true;
}

std::vector<std::string> SplitWindowsPath(std::string_view path) {
  std::vector<std::string> parts;
  std::string cur;
  for (size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    if (IsLeadByte((unsigned char)c) && i + 1 < path.size()) {
      cur += c;
      cur += path[++i];
    } else if (IsSeparator(c)) {
      if (!cur.empty())
        parts.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty())
    parts.push_back(std::move(cur));
  return parts;
}

size_t FileNameOffset(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsLeadByte((unsigned char)path[i]) && i + 1 < path.size())
      ++i;
    else if (IsSeparator(path[i]) || (i == 1 && path[i] == ':'))
      start = i + 1;
  }
  return start;
}

bool FullWindowsPath(std::string_view path, std::string& full, DWORD& error) {
  if (path.empty()) {
    error = ERROR_PATH_NOT_FOUND;
    return false;
  }
  if (path.substr(0, 4) == "\\\\?\\")
    path.remove_prefix(4);
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    error = ERROR_BAD_NETPATH;  // no network shares on this machine
    return false;
  }
  std::string base;
  if (path.size() >= 2 && path[1] == ':' && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z')) {
    if ((path[0] | 0x20) != 'z') {
      error = ERROR_PATH_NOT_FOUND;  // a drive that is not there
      return false;
    }
    path.remove_prefix(2);
    if (path.empty() || !IsSeparator(path[0]))
      base = CurrentDirectory();  // "Z:name" is relative to Z:'s current folder
  } else if (!IsSeparator(path[0])) {  // path is not empty here
    base = CurrentDirectory();
  }
  bool trailing = !path.empty() && FileNameOffset(path) == path.size();
  std::vector<std::string> names;
  for (const std::string& part : SplitWindowsPath(base.empty() ? std::string_view() : std::string_view(base).substr(2)))
    names.push_back(part);
  for (const std::string& raw : SplitWindowsPath(path)) {
    std::string name = TrimName(raw);
    if (name.empty() || name == ".")
      continue;
    if (name == "..") {
      if (!names.empty())
        names.pop_back();
      continue;
    }
    names.push_back(std::move(name));
  }
  full = "Z:";
  for (const std::string& n : names)
    full += "\\" + n;
  if (names.empty() || trailing)
    full += '\\';
  return true;
}

namespace {

// The names of a full Windows path in UTF-8; false with the error when one is not a valid name.
bool LinuxNames(const std::string& windowsPath, std::vector<std::string>& names, DWORD& error) {
  names = SplitWindowsPath(std::string_view(windowsPath).substr(2));
  for (std::string& n : names) {
    if (HasInvalidNameCharacter(n)) {
      error = ERROR_INVALID_NAME;
      return false;
    }
    n = GbkToUtf8(n);
  }
  return true;
}

std::string JoinLinuxNames(const std::vector<std::string>& names) {
  std::string exact;
  for (const std::string& n : names)
    exact += "/" + n;
  return exact.empty() ? "/" : exact;
}

}  // namespace

namespace {

// True for a full path already in the form FullWindowsPath gives ("Z:\a\b": the drive, single
// separators, no "." or ".." and no name ending in a dot or blank, no character Windows refuses, no
// trailing separator): the form the program builds nearly all its paths in.
// `lastName` receives where the last name starts.
bool IsPlainFullPath(std::string_view path, size_t& lastName) {
  if (path.size() < 4 || (path[0] | 0x20) != 'z' || path[1] != ':' || path[2] != '\\')
    return false;
  size_t nameStart = 3;
  for (size_t i = 3; i < path.size(); ++i) {
    const unsigned char c = (unsigned char)path[i];
    if (IsLeadByte(c)) {
      if (++i == path.size())
        return false;
      continue;
    }
    if (c == '\\') {
      const std::string_view name = path.substr(nameStart, i - nameStart);
      if (name.empty() || name == "." || name == ".." || name.back() == '.' || name.back() == ' ')
        return false;
      nameStart = i + 1;
    } else if (c == '/' || c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' ||
               c == '*') {
      return false;
    }
  }
  const std::string_view last = path.substr(nameStart);
  lastName = nameStart;
  return !last.empty() && last != "." && last != ".." && last.back() != '.' && last.back() != ' ';
}

// The Linux form of a plain full path's folder ("Z:\a\b\" -> "/a/b/"), kept for the last few
// folders a thread converted: a reader of many files in a few folders converts only the names.
const std::string& LinuxFolderOf(std::string_view folder) {
  struct Entry {
    std::string gbk, posix;
  };
  thread_local Entry entries[4];
  thread_local unsigned next = 0;
  for (const Entry& e : entries)
    if (!e.gbk.empty() && e.gbk == folder)
      return e.posix;
  Entry& e = entries[next++ % 4];
  e.gbk.assign(folder);
  // UTF-8 never carries the separator's byte inside a character.
  e.posix = GbkToUtf8(folder.substr(2));
  for (char& c : e.posix)
    if (c == '\\')
      c = '/';
  return e.posix;
}

}  // namespace

bool ExactLinuxPath(std::string_view path, std::string& linuxPath, std::string& windowsPath, DWORD& error) {
  size_t lastName = 0;
  if (IsPlainFullPath(path, lastName)) {
    // Its separators are single bytes, the last name holds none.
    windowsPath.assign(path);
    windowsPath[0] = 'Z';
    linuxPath = LinuxFolderOf(path.substr(0, lastName));
    linuxPath += GbkToUtf8(path.substr(lastName));
    return true;
  }
  std::vector<std::string> names;
  if (!FullWindowsPath(path, windowsPath, error) || !LinuxNames(windowsPath, names, error))
    return false;
  linuxPath = JoinLinuxNames(names);
  return true;
}

bool ResolvePath(std::string_view path, ResolvedPath& out, DWORD& error) {
  out = ResolvedPath();
  std::vector<std::string> names;
  std::string exact;
  size_t lastName = 0;
  if (IsPlainFullPath(path, lastName)) {
    // Already in full form: only its last name is converted when its folder was seen lately.
    out.windowsPath.assign(path);
    out.windowsPath[0] = 'Z';
    exact = LinuxFolderOf(path.substr(0, lastName));
    exact += GbkToUtf8(path.substr(lastName));
  } else {
    if (!FullWindowsPath(path, out.windowsPath, error) || !LinuxNames(out.windowsPath, names, error))
      return false;
    exact = JoinLinuxNames(names);
  }

  struct stat st;
  if (stat(exact.c_str(), &st) == 0) {
    out.linuxPath = exact;
    out.exists = out.parentExists = true;
    out.isDirectory = S_ISDIR(st.st_mode);
    return true;
  }
  // A plain full path holds only valid names: they are split only when it was not found as spelled.
  if (names.empty() && !LinuxNames(out.windowsPath, names, error))
    return false;

  // A new name in a folder spelled as on disk (the common case of a file about to be made): the
  // folder is all the walk below would find, so only the last name is looked for without case.
  if (names.size() > 1) {
    const size_t cut = exact.size() - names.back().size() - 1;
    const std::string folder = cut == 0 ? "/" : exact.substr(0, cut);
    if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      std::string onDisk;
      if (FindFolderNameNoCase(folder, names.back(), onDisk)) {
        const std::string found = exact.substr(0, cut) + "/" + onDisk;
        if (stat(found.c_str(), &st) == 0) {
          out.linuxPath = found;
          out.exists = out.parentExists = true;
          out.isDirectory = S_ISDIR(st.st_mode);
          return true;
        }
      }
      out.linuxPath = exact;
      out.parentExists = true;
      return true;
    }
  }

  // Walk down, taking the spelling on disk of every name found without regard to case.
  std::string cur;
  bool curIsDir = true;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string dir = cur.empty() ? "/" : cur;
    std::string next = cur + "/" + names[i];
    bool found = curIsDir && stat(next.c_str(), &st) == 0;
    if (!found && curIsDir) {
      std::string onDisk;
      if (FindFolderNameNoCase(dir, names[i], onDisk)) {
        next = cur + "/" + onDisk;
        found = stat(next.c_str(), &st) == 0;
      }
    }
    if (!found) {
      out.parentExists = curIsDir && i + 1 == names.size();
      out.linuxPath = next;
      for (size_t j = i + 1; j < names.size(); ++j)
        out.linuxPath += "/" + names[j];
      return true;
    }
    cur = next;
    curIsDir = S_ISDIR(st.st_mode);
  }
  out.linuxPath = cur.empty() ? "/" : cur;
  out.exists = out.parentExists = true;
  out.isDirectory = curIsDir;
  return true;
}

std::string WindowsPathFromLinux(std::string_view linuxPath) {
  std::string gbk = Utf8ToGbk(linuxPath);
  std::string out = "Z:";
  if (gbk.empty() || gbk[0] != '/')
    out += '\\';
  for (char c : gbk)
    out += (c == '/') ? '\\' : c;
  return out;
}

std::string CurrentDirectory() {
  PathState& s = ThePathState();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.currentDirectory.empty())
    s.currentDirectory = ProcessDirectory();
  return s.currentDirectory;
}

void SetCurrentDirectoryPath(std::string fullWindowsPath) {
  if (fullWindowsPath.size() > 3 && fullWindowsPath.back() == '\\')
    fullWindowsPath.pop_back();
  PathState& s = ThePathState();
  std::lock_guard<std::mutex> guard(s.lock);
  s.currentDirectory = std::move(fullWindowsPath);
}

std::string ModuleFileName() {
  PathState& s = ThePathState();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.moduleFileName.empty()) {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    s.moduleFileName = WindowsPathFromLinux(n > 0 ? std::string_view(buf, n) : "/Merowlind.exe");
  }
  return s.moduleFileName;
}

std::string RunningProgramLinuxPath() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, (size_t)n) : std::string();
}

std::string ProgramFolder() {
  std::string module = ModuleFileName();
  return module.substr(0, FileNameOffset(module));
}

void SetModuleFileName(std::string_view windowsPath) {
  std::string full;
  DWORD error;
  if (!FullWindowsPath(windowsPath, full, error))
    return;
  PathState& s = ThePathState();
  std::lock_guard<std::mutex> guard(s.lock);
  s.moduleFileName = full;
}

void SetProgramFolder(std::string_view windowsFolder) {
  std::string folder(windowsFolder);
  SetModuleFileName(WithBackslash(folder) + "Merowlind.exe");
}

std::string TempFilesFolder() {
  PathState& s = ThePathState();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.tempFolder.empty()) {
    const char* env = getenv("TMPDIR");
    s.tempFolder = WithBackslash(WindowsPathFromLinux(env && *env == '/' ? env : "/tmp"));
  }
  return s.tempFolder;
}

void SetTempFilesFolder(std::string_view windowsFolder) {
  std::string full;
  DWORD error;
  if (!FullWindowsPath(windowsFolder, full, error))
    return;
  PathState& s = ThePathState();
  std::lock_guard<std::mutex> guard(s.lock);
  s.tempFolder = WithBackslash(full);
}

}  // namespace platform
