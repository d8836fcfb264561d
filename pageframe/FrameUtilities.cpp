/*
 * Looks up numbered or named entries in ini files of the settings folder, writes a byte buffer to
 * disk, and turns a login type, a stock code and a packed time into display values. Both ini
 * lookups share FindInSection, whose running number belongs to the caller, so a count can continue
 * from one section to the next. Failure shows in the result itself: an empty string, "未知" or 0.
 */
#include "pageframe/FrameUtilities.h"

#include "foundation/FileRoutines.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "market/CommDataManager.h"
#include "market/MarketTable.h"
#include "market/PacketRoutines.h"
#include "mfc/File.h"

namespace {

// Walks the items of one section; TRUE on the hit, with the running number advanced otherwise.
BOOL FindInSection(const CString& path, const CString& section, int index, int& running, LPCSTR wantedKey,
                   CString* key, CString& value) {
  CStringArray keys;
  ReadProfileSectionKeys(section, keys, path);
  for (int i = 0; i < keys.GetSize(); ++i) {
    CString text;
    // Entries without a value are passed over before counting, so they take no number: with a=1,
    // b= and c=3, index 1 is c.
    if (!ReadProfileString(section, keys[i], text, path) || text.IsEmpty()) continue;
    // With a wanted key the index plays no part; otherwise the number is compared before it
    // advances, so counting starts at 0.
    const BOOL hit = wantedKey ? keys[i].CompareNoCase(wantedKey) == 0 : running == index;
    ++running;
    if (!hit) continue;
    if (key) *key = keys[i];
    value = text;
    return TRUE;
  }
  return FALSE;
}

}  // namespace

CString FindMenuIniEntry(LPCSTR file, int index, CString* key, CString* section, LPCSTR wantedKey) {
  const CString path = GetSpecialPath(SF_SETTING) + file;
  CStringArray sections;
  ReadProfileSectionKeys(nullptr, sections, path);
  // Declared outside the loop so numbers run on: after a section of three items, index 3 is the
  // first item of the next.
  int running = 0;
  for (int s = 0; s < sections.GetSize(); ++s) {
    CString value;
    if (FindInSection(path, sections[s], index, running, wantedKey, key, value)) {
      if (section) *section = sections[s];
      return value;
    }
  }
  return CString();
}

CString FindSectionEntry(LPCSTR file, int index, CString* key, LPCSTR section, LPCSTR wantedKey) {
  const CString path = GetSpecialPath(SF_SETTING) + file;
  int running = 0;
  CString value;
  return section && FindInSection(path, section, index, running, wantedKey, key, value) ? value : CString();
}

CString SaveBufferToFile(const void* data, int length, LPCSTR path) {
  if (!data || length < 1) return CString();
  CString target = path ? path : "";
  if (target.IsEmpty()) target = GetSpecialPath(SF_SETTING) + "temp.txt";
  return WriteFileWhole(target, data, (size_t)length) ? target : CString();
}

CString GetServerNameOfLoginType(int loginType) {
  const int commClass = GetClassOfLoginType(loginType);
  if (commClass <= 0) return "未知";
  CCommLink* link = GetCommDataManager().GetSiteLink(commClass);
  if (!link) return "未知";
  // The length is bounded by the array, so a name that fills it without a terminating zero is not
  // read past its end.
  return CString(link->m_params.szName, (int)strnlen(link->m_params.szName, sizeof link->m_params.szName));
}

SHORT GetDisplayPriceDecimals(const CodeInfo* code) {
  if (!code) return 0;
  const CString text(code->szCode, (int)strnlen(code->szCode, sizeof code->szCode));
  if (text.Left(4) == "AGTD" || text.Left(5) == "AGT+D" || text == "XAGUSD") return 0;
  return (SHORT)GetPriceDecimals(code);
}

void MinuteStamp::Split(int& month, int& day, int& hour, int& minute) const {
  // Two decimal digits per part: 12311459 gives month 12, day 31, hour 14, minute 59.
  month = (int)(value / 1000000);
  day = (int)(value / 10000 % 100);
  hour = (int)(value / 100 % 100);
  minute = (int)(value % 100);
}

CString MinuteStamp::Format() const {
  int month, day, hour, minute;
  Split(month, day, hour, minute);
  CString text;
  text.Format("%02d-%02d %02d:%02d", month, day, hour, minute);
  return text;
}
