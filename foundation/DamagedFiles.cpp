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

void ReportDamagedUserFile(LPCSTR path, LPCSTR why) {
  static std::mutex lock;
  static std::set<std::string> reported;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (!reported.insert(path ? path : "").second) return;
  }
  CString line;
  line.Format("damaged file kept on disk: %s (%s)", path ? path : "", why ? why : "");
  WriteRunLog(line);
  if (g_pfnTellDamagedFile) {
    CString text;
    text.Format("文件“%s”已损坏，未读入，原文件保留在磁盘上。", path ? path : "");
    g_pfnTellDamagedFile(text);
  }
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
    if (!::MoveFileEx(path, aside, MOVEFILE_REPLACE_EXISTING)) {
      why += "; could not be set aside";
    } else {
      why += "; kept as " + CString(name) + ".damaged, defaults used";
      ++setAside;
    }
    ReportDamagedUserFile(path, why);
  }
  return setAside;
}
