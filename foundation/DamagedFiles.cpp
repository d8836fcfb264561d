#include "foundation/DamagedFiles.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"

void (*g_pfnTellDamagedFile)(const CString& text) = nullptr;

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
bool g_holding = false;
CString g_held;  // words of the files found while holding, one line each

void Tell(const CString& text) {
  if (g_pfnTellDamagedFile && !text.IsEmpty()) g_pfnTellDamagedFile(text);
}

}  // namespace

void ReportDamagedUserFile(LPCSTR path, LPCSTR why, LPCSTR keptAs) {
  CString text;
  if (keptAs)
    text.Format("文件“%s”已损坏，未读入，改用默认设置；原文件保留为“%s”。", path ? path : "", keptAs);
  else
    text.Format("文件“%s”已损坏，未读入，原文件保留在磁盘上。", path ? path : "");
  {
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_reported.insert(path ? path : "").second) return;
    if (g_holding) {
      if (!g_held.IsEmpty()) g_held += "\r\n";
      g_held += text;
      text.Empty();
    }
  }
  CString line;
  line.Format("damaged file kept on disk: %s (%s)", path ? path : "", why ? why : "");
  WriteRunLog(line);
  Tell(text);
}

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

int SetAsideDamagedSettings() {
  int setAside = 0;
  for (const char* name : {"Communication.ini", "Merowlind.ini"}) {
    const CString path = GetSpecialPath(SF_SETTING) + name;
    std::vector<BYTE> bytes;
    if (::GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES || !ReadWholeFile(path, bytes)) continue;
    CString why;
    if (!IsDamagedIniText(bytes.data(), bytes.size(), &why)) continue;
    const CString aside = path + ".damaged";
    const BOOL moved = ::MoveFileEx(path, aside, MOVEFILE_REPLACE_EXISTING);
    if (!moved) {
      why += "; could not be set aside";
    } else {
      why += "; kept as " + CString(name) + ".damaged, defaults used";
      ++setAside;
    }
    ReportDamagedUserFile(path, why, moved ? (LPCSTR)aside : nullptr);
  }
  return setAside;
}
