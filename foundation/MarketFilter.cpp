/*
 * Decides which markets and categories are hidden, from two sets of market types and one cached
 * filter text. All three are created on first use, never deleted, and guarded by g_filterLock.
 * That mutex is not recursive, so code holding it must not call the Locked functions or
 * LoadCheckParams. IsCategoryHidden takes a copy of the filter text and searches it without the
 * lock.
 */
#include "foundation/MarketFilter.h"

#include <mutex>

#include <cstdlib>
#include <vector>

#include "foundation/FileRoutines.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextCodec.h"

namespace {

std::mutex g_filterLock;

CMapWordToPtr& RestrictedMarkets() {
  static CMapWordToPtr* map = new CMapWordToPtr;
  return *map;
}

CMapWordToPtr& KnownMarketTypes() {
  static CMapWordToPtr* map = new CMapWordToPtr(10);
  return *map;
}

CString& CheckParamsText() {
  static CString* text = new CString;
  return *text;
}

// Builds a key such as |1101-NAME| and searches for it. The bars at both ends keep 110 from
// matching inside |1101|. Only the key is upper-cased, so entries of the filter match when they
// are in upper case.
bool FilterHolds(const CString& filter, const CString& marketText, LPCSTR name) {
  CString key = "|" + marketText;
  if (name && *name) key += CString("-") + name;
  key += "|";
  key.MakeUpper();
  return filter.Find(key) >= 0;
}

}  // namespace

// A stored null counts as present, which is why the market sets can hold null values. It takes no
// lock itself.
void* AddMapEntryIfAbsent(CMapWordToPtr& map, WORD key, void* value) {
  void* stored = nullptr;
  if (map.Lookup(key, stored)) return stored;
  map.SetAt(key, value);
  return value;
}

namespace {

// The two market-type sets share one lock; their values are unused.
BOOL LockedHolds(CMapWordToPtr& set, WORD marketType) {
  std::lock_guard<std::mutex> lock(g_filterLock);
  void* unused;
  return set.Lookup(marketType, unused);
}

void LockedAdd(CMapWordToPtr& set, WORD marketType) {
  std::lock_guard<std::mutex> lock(g_filterLock);
  AddMapEntryIfAbsent(set, marketType, nullptr);
}

void LockedClear(CMapWordToPtr& set) {
  std::lock_guard<std::mutex> lock(g_filterLock);
  set.RemoveAll();
}

}  // namespace

BOOL IsMarketRestricted(WORD marketType) { return LockedHolds(RestrictedMarkets(), marketType); }
void AddRestrictedMarket(WORD marketType) { LockedAdd(RestrictedMarkets(), marketType); }
void ClearRestrictedMarkets() { LockedClear(RestrictedMarkets()); }

BOOL IsMarketTypeKnown(WORD marketType) { return LockedHolds(KnownMarketTypes(), marketType); }
void AddKnownMarketType(WORD marketType) { LockedAdd(KnownMarketTypes(), marketType); }
void ClearKnownMarketTypes() { LockedClear(KnownMarketTypes()); }

int LoadKnownMarketTypes() {
  const CString text = ReadProfileStringCopy("行情站点信息", "类型数据市场", "",
                                             GetSpecialPath(SF_SETTING) + "Communication.ini");
  CStringArray parts;
  SplitString(text, ",; \t", parts);
  std::vector<WORD> types;
  for (int i = 0; i < parts.GetSize() && (int)types.size() < MAX_KNOWN_MARKET_TYPES; ++i) {
    const CString& part = parts[i];
    char* end = nullptr;
    const unsigned long type = strtoul(part, &end, 16);
    // Skips parts without digits, with trailing characters, of value zero or above 16 bits; from
    // 1101,xyz,120B two types remain.
    if (end == (LPCSTR)part || *end != '\0' || type == 0 || type > 0xFFFF) continue;
    types.push_back((WORD)type);
  }
  // Parsing is finished before the lock is taken, so readers wait briefly and see either the old
  // set or the new one.
  std::lock_guard<std::mutex> lock(g_filterLock);
  KnownMarketTypes().RemoveAll();
  for (WORD type : types) AddMapEntryIfAbsent(KnownMarketTypes(), type, nullptr);
  // Duplicates collapse in the map, so the count can be below the number of entries accepted.
  return (int)KnownMarketTypes().GetCount();
}

CString LoadCheckParams() {
  std::lock_guard<std::mutex> lock(g_filterLock);
  CString& kept = CheckParamsText();
  if (!kept.IsEmpty()) return kept;
  std::vector<BYTE> data;
  if (ReadWholeFile(GetExeDir() + "Params\\CheckParams.dat", data) && !data.empty())
    kept = HexTextToBytes(CString((const char*)data.data(), (int)data.size()));
  return kept;
}

void ResetCheckParams() {
  std::lock_guard<std::mutex> lock(g_filterLock);
  CheckParamsText().Empty();
}

CString GetMarketFilterText(WORD marketType) {
  CString text;
  text.Format("%X", (unsigned)marketType);
  return text;
}

BOOL IsCategoryHidden(WORD marketType, LPCSTR categoryName) {
  CString filter = LoadCheckParams();
  if (filter.IsEmpty()) return FALSE;
  // For 0x8001 and the name A, |8001-A| is tried first and |FFFF-A| after it.
  if (FilterHolds(filter, GetMarketFilterText(marketType), categoryName)) return TRUE;
  // Filter files written for every market from 0x8000 under the one key FFFF keep hiding them all.
  return marketType >= 0x8000 && FilterHolds(filter, "FFFF", categoryName);
}
