/*
 * Finds user files whose bytes were damaged, saves them under another name and tells the user once
 * per path. The ini checks judge the bytes; SetAsideDamagedFile renames a file and
 * CopyAsideDamagedFile leaves it in place beside a copy; both end in the one Report, which logs
 * and shows the words or holds them back. g_lock guards the shared lists and is released before
 * callbacks run. A separate list with its own lock remembers refused data files, so that a stock
 * code can be traced to the file.
 */
#include "foundation/DamagedFiles.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"

// While this is null the words for the user are dropped, but the log line is still written.
void (*g_pfnTellDamagedFile)(const CString& text) = nullptr;

// Rejects control bytes other than tab, CR and LF. Bytes from 0x80 up pass here, as they may
// belong to Chinese text; IsDamagedIniFile checks their pairing. Null or empty data counts as
// undamaged.
BOOL IsDamagedIniText(const BYTE* data, size_t size, CString* why) {
  for (size_t i = 0; data && i < size; ++i) {
    const BYTE c = data[i];
    if (c >= 0x20 || c == '\t' || c == '\r' || c == '\n') continue;
    if (why) why->Format("byte 0x%02X at offset %u is not text", c, (unsigned)i);
    return TRUE;
  }
  return FALSE;
}

namespace {

std::mutex g_lock;
std::set<std::string> g_reported;
std::map<std::string, CString> g_setAside;  // path -> the name its damaged bytes went to this run
std::vector<BOOL (*)()> g_checks;            // of files in formats of the libraries above
bool g_holding = false;
CString g_held;  // words of the files found while holding, one line each

void Tell(const CString& text) {
  if (g_pfnTellDamagedFile && !text.IsEmpty()) g_pfnTellDamagedFile(text);
}

}  // namespace

namespace {

// Said once and logged once per file a run; the words wait while the start holds them.
void Report(LPCSTR path, CString text, const CString& line) {
  {
    std::lock_guard<std::mutex> guard(g_lock);
    // The insert is both the test and the mark, so two threads reporting the same path cannot both
    // get through.
    if (!g_reported.insert(path ? path : "").second) return;
    if (g_holding) {
      if (!g_held.IsEmpty()) g_held += "\r\n";
      g_held += text;
      // Emptied so that Tell below stays silent; the log line is not held back.
      text.Empty();
    }
  }
  // Runs after the lock is released: the mutex is not recursive, and the callback could lead back
  // into this code.
  WriteRunLog(line);
  Tell(text);
}

}  // namespace

// A null keptAs means the file is still under its own name, and the words then leave out what was
// done about it.
void ReportDamagedUserFile(LPCSTR path, LPCSTR why, LPCSTR keptAs, LPCSTR done) {
  CString text;
  if (keptAs)
    text.Format("文件“%s”已损坏，未读入，%s；原文件保留为“%s”。", path ? path : "", done && *done ? done : "改用默认设置",
                keptAs);
  else
    text.Format("文件“%s”已损坏，未读入，原文件保留在磁盘上。", path ? path : "");
  CString line;
  if (keptAs)
    line.Format("damaged file set aside: %s (%s); kept as %s, %s", path ? path : "", why ? why : "", keptAs,
                done && *done ? done : "defaults used");
  else
    line.Format("damaged file kept on disk: %s (%s)", path ? path : "", why ? why : "");
  Report(path, text, line);
}

// Afterwards a path can be reported and copied aside again. Held words and registered checks stay.
void ResetDamagedFileReports() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_reported.clear();
  g_setAside.clear();
}

// Ending the hold shows all the collected words in one call, outside the lock; with nothing
// collected, nothing is shown.
void HoldDamagedFileWords(BOOL hold) {
  CString held;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    g_holding = hold != FALSE;
    if (g_holding) return;
    held = g_held;
    g_held.Empty();
  }
  Tell(held);
}

namespace {

// A line feed lies below this range, so a lead byte right before a line end counts as damage: its
// second byte was lost.
bool IsGbkTrail(BYTE c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// A line of an ini file that parses: blank, a comment, a whole section name or a key with "=".
bool IsIniLine(const BYTE* line, size_t size) {
  size_t i = 0;
  while (i < size && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i == size || line[i] == ';' || line[i] == '#') return true;
  if (line[i] == '[') return std::memchr(line + i, ']', size - i) != nullptr;
  // "=" is 0x3D, below the range of second bytes, so in checked text it cannot be half of a
  // character.
  return std::memchr(line + i, '=', size - i) != nullptr;
}

bool Exists(LPCSTR path) { return ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

BOOL IsDamagedIniFile(const BYTE* data, size_t size, CString* why) {
  if (!data || size == 0) {
    if (why) *why = "empty: a write cut to nothing";
    return TRUE;
  }
  if (IsDamagedIniText(data, size, why)) return TRUE;
  int lineNumber = 1;
  size_t lineStart = 0;
  // Runs one step past the last byte so that a final line without a line feed is checked too.
  for (size_t i = 0; i <= size; ++i) {
    if (i < size && data[i] >= 0x80) {
      if (data[i] == 0x80 || data[i] == 0xFF || i + 1 >= size || !IsGbkTrail(data[i + 1])) {
        if (why) why->Format("byte 0x%02X at offset %u is no GBK text", data[i], (unsigned)i);
        return TRUE;
      }
      ++i;  // the second byte of the character
      continue;
    }
    if (i < size && data[i] != '\n') continue;
    size_t end = i;
    if (end > lineStart && data[end - 1] == '\r') --end;
    if (!IsIniLine(data + lineStart, end - lineStart)) {
      if (why) why->Format("line %d is cut short", lineNumber);
      return TRUE;
    }
    ++lineNumber;
    lineStart = i + 1;
  }
  return FALSE;
}

namespace {

// An older damaged copy keeps its name: each one the user may still want back stays.
CString AsideName(LPCSTR path) {
  // Tries "x.ini.damaged", then "x.ini.damaged2" up to "x.ini.damaged99". If all are taken the
  // last name is returned although it exists, so callers test the name again.
  CString aside = CString(path) + ".damaged";
  for (int n = 2; Exists(aside) && n < 100; ++n) aside.Format("%s.damaged%d", path, n);
  return aside;
}

}  // namespace

// TRUE means the original is still in place with its damaged bytes kept elsewhere, or that this
// path was already set aside in this run.
BOOL CopyAsideDamagedFile(LPCSTR path, LPCSTR why, LPCSTR done) {
  if (!path || !*path) return FALSE;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_setAside.count(path)) return TRUE;  // one copy a run: the bytes found at its start
  }
  const CString aside = AsideName(path);
  // A copy that cannot be made (a full disk) leaves the rename: the whole file is set aside then.
  if (Exists(aside) || !::CopyFile(path, aside, TRUE)) return SetAsideDamagedFile(path, why) && FALSE;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    g_setAside[path] = aside;
  }
  const char* what = done && *done ? done : "损坏处改用默认设置";
  CString text, line;
  text.Format("文件“%s”有损坏的内容，%s；损坏的原文件另存为“%s”。", path, what, (LPCSTR)aside);
  line.Format("damaged file copied aside: %s (%s); kept as %s, %s", path, why ? why : "", (LPCSTR)aside, what);
  Report(path, text, line);
  return TRUE;
}

// The result tells whether the file was renamed. If not, it stays where it is and is still
// reported, with the failure added to the logged reason.
BOOL SetAsideDamagedFile(LPCSTR path, LPCSTR why, LPCSTR done) {
  if (!path || !*path) return FALSE;
  const CString aside = AsideName(path);
  const BOOL moved = !Exists(aside) && ::MoveFileEx(path, aside, 0);
  if (moved) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_setAside[path] = aside;
  }
  CString reason = why ? why : "";
  if (!moved) reason += "; could not be set aside";
  ReportDamagedUserFile(path, reason, moved ? (LPCSTR)aside : nullptr, done);
  return moved;
}

CString GetSetAsideCopy(LPCSTR path) {
  std::lock_guard<std::mutex> guard(g_lock);
  auto found = g_setAside.find(path ? path : "");
  return found == g_setAside.end() ? CString() : found->second;
}

// FALSE covers a missing, unreadable or undamaged file, and also a damaged one that could not be
// renamed.
BOOL SetAsideDamagedIniFile(LPCSTR path, LPCSTR done) {
  std::vector<BYTE> bytes;
  if (!Exists(path) || !ReadWholeFile(path, bytes)) return FALSE;
  CString why;
  if (!IsDamagedIniFile(bytes.data(), bytes.size(), &why)) return FALSE;
  return SetAsideDamagedFile(path, why, done);
}

int SetAsideDamagedSettings() {
  // Paths are collected first and renamed after the search is closed, so the folder does not
  // change while it is being listed.
  std::vector<CString> paths;
  const CString settings = GetSpecialPath(SF_SETTING);
  WIN32_FIND_DATA found{};
  HANDLE find = ::FindFirstFile(settings + "*.ini", &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) paths.push_back(settings + found.cFileName);
    } while (::FindNextFile(find, &found));
    ::FindClose(find);
  }
  paths.push_back(settings + "ColProperty.cfg");
  paths.push_back(GetSpecialPath(SF_BLOCK) + "block.def");
  paths.push_back(GetSpecialPath(SF_BLOCK) + "UsrDefblock.def");
  paths.push_back(GetSpecialPath(SF_SELFDIR) + "页面设置.cfg");
  int setAside = 0;
  for (const CString& path : paths)
    if (SetAsideDamagedIniFile(path)) ++setAside;
  std::vector<BOOL (*)()> checks;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    // Copied so that the checks run without the lock; a check that reports a damaged file needs it
    // itself.
    checks = g_checks;
  }
  for (auto check : checks)
    if (!check()) ++setAside;
  return setAside;
}

// Null and already registered checks are ignored, so registering twice does not count a file
// twice.
void AddDamagedFileCheck(BOOL (*check)()) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (check && std::find(g_checks.begin(), g_checks.end(), check) == g_checks.end()) g_checks.push_back(check);
}

namespace {

std::mutex g_dataLock;
std::multimap<std::string, std::string> g_refusedData;  // the file's name without extension, upper case -> path

// Turns "data\sh600000.day" into "SH600000". The name is cut at its first dot, so "a.b.day" gives
// "A".
std::string TitleOf(LPCSTR path) {
  std::string name = path ? path : "";
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.erase(dot);
  for (char& c : name) c = (char)toupper((unsigned char)c);
  return name;
}

}  // namespace

// Noting the same path again changes nothing; the paths are compared exactly, including case.
void NoteRefusedDataFile(LPCSTR path) {
  if (!path || !*path) return;
  std::lock_guard<std::mutex> guard(g_dataLock);
  const std::string title = TitleOf(path);
  auto [first, last] = g_refusedData.equal_range(title);
  for (auto it = first; it != last; ++it)
    if (it->second == path) return;
  g_refusedData.emplace(title, path);
}

CString (*g_pfnMarketDataFolder)(WORD marketType) = nullptr;

// Trailing blanks are cut because codes may be blank-padded, and letters are raised to match
// TitleOf. Files of the same name can come from several markets, so the path must begin with the
// market's folder, ignoring case; with no folder known, the first file noted under that name is
// returned.
CString FindRefusedDataFile(WORD marketType, LPCSTR code) {
  const CString folder = g_pfnMarketDataFolder ? g_pfnMarketDataFolder(marketType) : CString();
  std::string title = code ? code : "";
  while (!title.empty() && title.back() == ' ') title.pop_back();
  for (char& c : title) c = (char)toupper((unsigned char)c);
  if (title.empty()) return CString();
  std::lock_guard<std::mutex> guard(g_dataLock);
  auto [first, last] = g_refusedData.equal_range(title);
  for (auto it = first; it != last; ++it)
    if (folder.IsEmpty() || CString(it->second.c_str()).Left(folder.GetLength()).CompareNoCase(folder) == 0)
      return CString(it->second.c_str());
  return CString();
}
