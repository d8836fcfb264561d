/*
 * Searches one folder for names matching a wildcard and hands the results out one at a time
 * through a handle. FindFirstFileEx splits the request into folder and pattern, reads the whole
 * folder, keeps the sorted matches in a FindObject and fills in the first; FindNextFile moves the
 * cursor in that object on, and FindClose ends the search. Because names are gathered once, files
 * made later do not appear, while ones deleted since are skipped when their status is read.
 */
#include "win32/FileApi.h"

#include "win32/FileObject.h"
#include "win32/Paths.h"
#include "win32/TextCodec.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {
namespace {

bool IsLead(char c) { return (unsigned char)c >= 0x81 && (unsigned char)c <= 0xFE; }
char Fold(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
// A lead byte with nothing after it counts as one byte, so stepping by this length never runs past
// the end.
size_t CharLen(std::string_view s, size_t i) { return (IsLead(s[i]) && i + 1 < s.size()) ? 2 : 1; }

// Remembers only the latest star; on a mismatch that star takes one more character and matching
// resumes after it. With "*AB" against "AAB", the first A matches, then B meets the second A and
// fails, so the star takes the first A and the retry matches "AB".
bool Glob(std::string_view p, std::string_view n) {
  size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      starP = ++pi;
      starN = ni;
      continue;
    }
    if (pi < p.size()) {
      size_t pl = CharLen(p, pi), nl = CharLen(n, ni);
      // A question mark takes a whole character, one or two bytes. Pairs must be equal byte for
      // byte: a GBK second byte can have the value of an ASCII letter, and folding it would make
      // different characters equal.
      bool same = p[pi] == '?' ? true
                  : pl == nl && (pl == 1 ? Fold(p[pi]) == Fold(n[ni]) : p.compare(pi, 2, n.substr(ni, 2)) == 0);
      if (same) {
        pi += p[pi] == '?' ? 1 : pl;
        ni += nl;
        continue;
      }
    }
    if (starP == std::string_view::npos)
      return false;
    pi = starP;
    // Advances by a whole character, so a retry does not start on the second byte of a pair.
    starN += CharLen(n, starN);
    ni = starN;
  }
  while (pi < p.size() && p[pi] == '*')
    ++pi;
  return pi == p.size();
}

bool ValidShortChar(char c) {
  return !(c == ' ' || c == '.' || c == '+' || c == ',' || c == ';' || c == '=' || c == '[' || c == ']');
}

struct FindEntry {
  std::string name;       // GBK, as the system sees it
  std::string linuxPath;
};

class FindObject final : public KernelObject {
public:
  std::vector<FindEntry> entries;
  size_t next = 0;
  bool basic = false;  // no short names
};

DWORD AttributesOfMode(mode_t mode) {
  DWORD a = S_ISDIR(mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!(mode & S_IWUSR))
    a |= FILE_ATTRIBUTE_READONLY;
  return a;
}

// One status of the entry, birth time included, serves its attributes, times and size: a listing
// of thousands of files makes two calls a file.
bool Fill(const FindEntry& e, WIN32_FIND_DATA* data, bool basic) {
  struct statx sx;
  // With no flags statx follows links, so a link whose target is missing fails here and is left
  // out of the results.
  if (statx(AT_FDCWD, e.linuxPath.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
    return false;  // gone since the search began
  memset(data, 0, sizeof *data);
  data->dwFileAttributes = AttributesOfMode(sx.stx_mode);
  data->ftLastAccessTime = FileTimeFromUnix(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
  data->ftLastWriteTime = FileTimeFromUnix(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
  // A creation time kept with the file wins over the birth time. The last write time is the last
  // resort, so it has to be filled in before this.
  if (!KeptCreationTime(-1, e.linuxPath, &data->ftCreationTime))
    data->ftCreationTime = (sx.stx_mask & STATX_BTIME) ? FileTimeFromUnix(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                                                       : data->ftLastWriteTime;
  if (!S_ISDIR(sx.stx_mode)) {
    data->nFileSizeHigh = (DWORD)(sx.stx_size >> 32);
    data->nFileSizeLow = (DWORD)sx.stx_size;
  }
  // The name is cut to spare the last byte of the field, which the memset has already made the
  // terminator.
  size_t n = std::min(e.name.size(), sizeof data->cFileName - 1);
  memcpy(data->cFileName, e.name.data(), n);
  if (basic) return true;
  std::string shortName = ShortNameOf(e.name);
  if (shortName != e.name && e.name != "." && e.name != "..")
    strncpy(data->cAlternateFileName, shortName.c_str(), sizeof data->cAlternateFileName - 1);
  return true;
}

bool LessNoCase(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = (unsigned char)Fold(a[i]), y = (unsigned char)Fold(b[i]);
    if (x != y)
      return x < y;
  }
  // After equal beginnings the shorter name goes first. Names differing only in case are ordered
  // by their bytes, so "README" comes before "readme" whatever order the folder gave them in.
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The cursor moves before the fill is known to have worked, so an entry that has vanished is
// passed over and not tried again. False means the list is used up.
bool NextFilled(FindObject& f, WIN32_FIND_DATA* data) {
  while (f.next < f.entries.size())
    if (Fill(f.entries[f.next++], data, f.basic))
      return true;
  return false;
}

}  // namespace

// Two DOS habits are added to the plain match. "*.*" also tries "*", so it finds "README"; "*."
// tries "*" only for names without a dot, so it finds "README" but not "a.txt".
bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  if (Glob(pattern, name))
    return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
    return Glob(pattern.substr(0, pattern.size() - 2), name);
  if (!pattern.empty() && pattern.back() == '.' && name.find('.') == std::string_view::npos)
    return Glob(pattern.substr(0, pattern.size() - 1), name);
  return false;
}

// A name that already fits 8.3 comes back unchanged, case included. Otherwise up to six bytes of
// the base and three of the extension are kept in upper case, without the refused characters:
// "Long File.html" with ordinal 1 becomes "LONGFI~1.HTM".
std::string ShortNameOf(std::string_view name, int ordinal) {
  if (name == "." || name == "..")
    return std::string(name);
  size_t dot = name.rfind('.');
  std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  bool fits = !base.empty() && base.size() <= 8 && ext.size() <= 3 &&
              std::all_of(base.begin(), base.end(), ValidShortChar) &&
              std::all_of(ext.begin(), ext.end(), ValidShortChar);
  if (fits)
    return std::string(name);
  std::string b, x;
  for (size_t i = 0; i < base.size() && b.size() < 6; i += CharLen(base, i)) {
    size_t l = CharLen(base, i);
    // A pair is not split: after five bytes, a two-byte character ends the base at five.
    if (l == 2 && b.size() + 2 > 6)
      break;
    if (l == 1 && !ValidShortChar(base[i]))
      continue;
    b += l == 1 ? std::string(1, Fold(base[i])) : std::string(base.substr(i, 2));
  }
  for (size_t i = 0; i < ext.size() && x.size() < 3; i += CharLen(ext, i)) {
    size_t l = CharLen(ext, i);
    if (l == 2 && x.size() + 2 > 3)
      break;
    if (l == 1 && !ValidShortChar(ext[i]))
      continue;
    x += l == 1 ? std::string(1, Fold(ext[i])) : std::string(ext.substr(i, 2));
  }
  std::string out = b + "~" + std::to_string(ordinal);
  if (!x.empty())
    out += "." + x;
  return out;
}

DWORD AttributesOfLinuxPath(const std::string& linuxPath, bool* exists) {
  struct stat st;
  if (stat(linuxPath.c_str(), &st) != 0) {
    if (exists)
      *exists = false;
    return INVALID_FILE_ATTRIBUTES;
  }
  if (exists)
    *exists = true;
  return AttributesOfMode(st.st_mode);
}

}  // namespace platform

using namespace platform;

HANDLE FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData) {
  return FindFirstFileEx(lpFileName, FindExInfoStandard, lpFindFileData, FindExSearchNameMatch, nullptr, 0);
}

HANDLE FindFirstFileEx(LPCSTR lpFileName, FINDEX_INFO_LEVELS fInfoLevelId, LPVOID lpData, FINDEX_SEARCH_OPS fSearchOp,
                       LPVOID lpSearchFilter, DWORD) {
  auto* lpFindFileData = static_cast<LPWIN32_FIND_DATA>(lpData);
  const bool knownLevel = fInfoLevelId == FindExInfoStandard || fInfoLevelId == FindExInfoBasic;
  const bool knownOp = fSearchOp == FindExSearchNameMatch || fSearchOp == FindExSearchLimitToDirectories;
  if (!lpFileName || !lpFindFileData || !knownLevel || !knownOp || lpSearchFilter) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string_view spec(lpFileName);
  size_t cut = FileNameOffset(spec);
  std::string pattern(spec.substr(cut));
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string folderPart(spec.substr(0, cut));
  if (folderPart.empty())
    folderPart = ".";
  // Wildcards are accepted in the last part only, since just one folder is read.
  if (folderPart.find_first_of("*?") != std::string::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  ResolvedPath folder;
  DWORD error;
  if (!ResolvePath(folderPart, folder, error)) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  DIR* d = folder.exists && folder.isDirectory ? opendir(folder.linuxPath.c_str()) : nullptr;
  if (!d) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  bool root = folder.linuxPath == "/";
  std::string prefix = root ? "/" : folder.linuxPath + "/";
  auto find = std::make_shared<FindObject>();
  find->basic = fInfoLevelId == FindExInfoBasic;
  const bool folders = fSearchOp == FindExSearchLimitToDirectories;
  std::vector<FindEntry> dots;
  while (dirent* e = readdir(d)) {
    std::string_view raw(e->d_name);
    bool isDot = raw == "." || raw == "..";
    if (isDot && root)
      continue;
    // A link or an unknown kind may still lead to a folder: only plain non-folders are left out.
    if (folders && e->d_type != DT_DIR && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
      continue;
    // The GBK name is matched and shown, while the path keeps the bytes read from the folder, so
    // reaching the file does not depend on converting the name back.
    std::string name = isDot ? std::string(raw) : Utf8ToGbk(raw);
    if (!MatchesWildcard(pattern, name))
      continue;
    (isDot ? dots : find->entries).push_back({name, prefix + std::string(raw)});
  }
  closedir(d);
  std::sort(dots.begin(), dots.end(), [](const FindEntry& a, const FindEntry& b) { return a.name < b.name; });
  std::sort(find->entries.begin(), find->entries.end(),
            [](const FindEntry& a, const FindEntry& b) { return LessNoCase(a.name, b.name); });
  find->entries.insert(find->entries.begin(), dots.begin(), dots.end());
  // Reached with no result both when nothing matched and when every match vanished before its
  // status was read.
  if (!NextFilled(*find, lpFindFileData)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_SUCCESS);
  return RegisterHandle(std::move(find));
}

BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData) {
  auto find = LookupHandleAs<FindObject>(hFindFile);
  if (!find) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!NextFilled(*find, lpFindFileData)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
  // The type check keeps this from closing a handle of another kind, such as an open file's.
  if (!LookupHandleAs<FindObject>(hFindFile)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(hFindFile);
}
