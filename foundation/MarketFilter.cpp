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

BOOL IsMarketRestricted(WORD marketType) {
  std::lock_guard<std::mutex> lock(g_filterLock);
  void* unused;
  return RestrictedMarkets().Lookup(marketType, unused);
}

void AddRestrictedMarket(WORD marketType) {
  std::lock_guard<std::mutex> lock(g_filterLock);
  AddMapEntryIfAbsent(RestrictedMarkets(), marketType, nullptr);
}

void ClearRestrictedMarkets() {
  std::lock_guard<std::mutex> lock(g_filterLock);
  RestrictedMarkets().RemoveAll();
}

BOOL IsMarketTypeKnown(WORD marketType) {
  std::lock_guard<std::mutex> lock(g_filterLock);
  void* unused;
  return KnownMarketTypes().Lookup(marketType, unused);
}

void AddKnownMarketType(WORD marketType) {
  std::lock_guard<std::mutex> lock(g_filterLock);
  AddMapEntryIfAbsent(KnownMarketTypes(), marketType, nullptr);
}

void ClearKnownMarketTypes() {
  std::lock_guard<std::mutex> lock(g_filterLock);
  KnownMarketTypes().RemoveAll();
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
  if (FilterHolds(filter, GetMarketFilterText(marketType), categoryName)) return TRUE;
  // Filter files written for every market from 0x8000 under the one key FFFF keep hiding them all.
  return marketType >= 0x8000 && FilterHolds(filter, "FFFF", categoryName);
}
