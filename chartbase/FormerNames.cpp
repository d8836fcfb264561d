/*
 * Turns the old names listed in an ini file into extra stock records of a market list, so each can
 * be found like a stock. A first pass over five sections counts the names and sizes the list; a
 * second looks up each code, copies its record and replaces name and pinyin key. The file's
 * modification time, kept in the list's nDate, lets unforced calls skip the work while the file is
 * unchanged.
 */
#include "chartbase/FormerNames.h"

#include <cstring>

#include "chartbase/SectorLists.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "foundation/TextCodec.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/Pinyin.h"
#include "market/StockFind.h"

namespace {

// Each ini section is paired with the market type in which its codes are looked up.
const struct {
  const char* section;
  WORD marketType;
} kSections[] = {{"股票曾用名", 0},      {"期货曾用名", 0x4000}, {"外汇曾用名", 0x8000},
                 {"外盘曾用名", 0x5000}, {"港股曾用名", 0x2000}};

constexpr WORD kFormerNameType = 0xF001;

int StampOf(const CTime& time) {
  // Packs the time as MMDDhhmm: 5 March 14:07 gives 3051407. The largest value, 12312359, fits an
  // int.
  return ((time.GetMonth() * 100 + time.GetDay()) * 100 + time.GetHour()) * 100 + time.GetMinute();
}

// The former names of a key, trimmed, last first; empty names are dropped.
void ReadNames(LPCSTR section, const CString& key, LPCSTR path, CStringArray& names) {
  names.RemoveAll();
  CString value;
  if (!ReadProfileString(section, key, value, path) || value.IsEmpty()) return;
  CStringArray parts;
  SplitStringByText(value, ",", parts);
  // Reads from the end, so "A, ,B" yields B, then A.
  for (INT_PTR i = parts.GetSize() - 1; i >= 0; i--) {
    CString name = parts[i];
    name.Trim(" ");
    if (!name.IsEmpty()) names.Add(name);
  }
}

}  // namespace

int AddFormerNameStocks(const CStringArray& keys, LPCSTR section, LPCSTR path, WORD marketType, CStockList* list) {
  // Only read here: nCount says where free records begin, and the caller must add the returned
  // number before the next section.
  StockTypeInfo& entry = list->m_info.types[0];
  int stored = 0;
  CStringArray names;
  for (INT_PTR k = 0; k < keys.GetSize(); k++) {
    CString code = keys[k];
    code.Trim(" ");
    // Uses the key untrimmed, as the ini lookup needs it as read; the trimmed code is for the
    // stock search.
    ReadNames(section, keys[k], path, names);
    if (names.GetSize() == 0) continue;
    CStockInfo* own = FindStock(code, marketType, FIND_CODE | FIND_NO_DEFAULT, FALSE);
    // Names of a code without a record are dropped, so fewer may be stored than were counted.
    if (own == nullptr) continue;
    for (INT_PTR i = 0; i < names.GetSize(); i++) {
      CStockInfo* slot = list->GetStock(entry.nCount + stored);
      if (slot == nullptr) continue;
      stored++;
      // Copies the whole record first; the name and pinyin written below would otherwise be
      // overwritten.
      slot->CopyFrom(own);
      memset(slot->m_szName, 0, sizeof(slot->m_szName));
      CopyGbkPrefix(slot->m_szName, names[i], (int)sizeof(slot->m_szName));
      memset(slot->m_szPinyin, 0, sizeof(slot->m_szPinyin));
      // One byte longer than the field, so the text ends in zero even when the name fills it.
      char name[sizeof(slot->m_szName) + 1] = {};
      memcpy(name, slot->m_szName, sizeof(slot->m_szName));
      BuildPinyinKey(name, slot->m_szPinyin, 8);
    }
  }
  return stored;
}

int LoadFormerNames(int force) {
  const CString path = GetSpecialPath(SF_SETTING) + "oldname.ini";
  if (!FileExists(path)) return 0;
  CStockList* list = GetMarketList(MARKET_SPECIAL);
  if (list == nullptr) return 0;
  CFileStatus status;
  bool stamped = false;
  int stamp = 0;
  try {
    if (CFile::GetStatus(path, status)) {
      stamp = StampOf(status.m_mtime);
      stamped = true;
    } else if (!force) {
      // Without a file time nothing shows a change, so an unforced call keeps what is loaded.
      return 1;
    }
  } catch (...) {
    WriteErrorReport("DrawBaseLib", "PublicData", 418, "得到时间错误");
    if (!force) return 1;
  }
  if (stamped) {
    if (!force && stamp == list->m_info.nDate) return 1;
    list->m_info.nDate = stamp;
  }

  CStringArray keys[5];
  int names = 0;
  CStringArray scratch;
  for (int s = 0; s < 5; s++) {
    ReadProfileSectionKeys(kSections[s].section, keys[s], path);
    // Room for every name the file holds, counted before the records are made.
    for (INT_PTR k = 0; k < keys[s].GetSize(); k++) {
      ReadNames(kSections[s].section, keys[s][k], path, scratch);
      names += (int)scratch.GetSize();
    }
  }
  list->FreeStocks();
  int keyCount = 0;
  for (const CStringArray& k : keys) keyCount += (int)k.GetSize();
  if (keyCount == 0) return 0;
  if (names > 0 && list->Allocate(names) == nullptr) return 0;
  list->m_info.nTypeCount = 1;
  StockTypeInfo& entry = list->m_info.types[0];
  entry.wType = kFormerNameType;
  // Must be zero before the sections are added: if the first stores 3 and the second 2, the second
  // starts at record 3 and the total is 5.
  entry.nCount = 0;
  entry.nFirst = 0;
  memset(list->m_info.szDisplayNames[0], 0, sizeof(list->m_info.szDisplayNames[0]));
  strcpy(list->m_info.szDisplayNames[0], "曾用名");
  for (int s = 0; s < 5; s++)
    entry.nCount = (SHORT)(entry.nCount + AddFormerNameStocks(keys[s], kSections[s].section, path,
                                                               kSections[s].marketType, list));
  // The allocation was an upper bound; the list is cut to the records really stored.
  list->Resize(entry.nCount);
  return 1;
}
