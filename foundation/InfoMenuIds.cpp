#include "foundation/InfoMenuIds.h"

#include <map>
#include <utility>

namespace {

// Menus are built and chosen on the interface thread only.
std::map<UINT, std::pair<CString, CString>>& Entries() {
  static std::map<UINT, std::pair<CString, CString>> entries;
  return entries;
}

}  // namespace

void ClearInfoMenuEntries(UINT first, UINT last) {
  auto& entries = Entries();
  entries.erase(entries.lower_bound(first), entries.upper_bound(last));
}

void RecordInfoMenuEntry(UINT id, const CString& section, const CString& key) { Entries()[id] = {section, key}; }

BOOL LookUpInfoMenuEntry(UINT id, CString* section, CString* key) {
  const auto& entries = Entries();
  const auto it = entries.find(id);
  if (it == entries.end()) return FALSE;
  if (section) *section = it->second.first;
  if (key) *key = it->second.second;
  return TRUE;
}
