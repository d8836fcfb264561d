#include "foundation/MarketFilter.h"

#include <mutex>

#include "foundation/FileRoutines.h"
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

bool FilterHolds(const CString& filter, const CString& marketText, LPCSTR name) {
  CString key = "|" + marketText;
  if (name && *name) key += CString("-") + name;
  key += "|";
  key.MakeUpper();
  return filter.Find(key) >= 0;
}

}  // namespace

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
  if (FilterHolds(filter, GetMarketFilterText(marketType), categoryName)) return TRUE;
  // Filter files written for every market from 0x8000 under the one key FFFF keep hiding them all.
  return marketType >= 0x8000 && FilterHolds(filter, "FFFF", categoryName);
}
