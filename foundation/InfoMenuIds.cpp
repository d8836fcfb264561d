#include "foundation/InfoMenuIds.h"

#include <map>

namespace {

// The first generated id above the reserved block; profile links take ids from the top down,
// the builders from here up, so the two meet only when the range is full.
constexpr UINT kFirstFreeAboveReserved = kLastReservedInfoMenuId + 1;

struct Entry {
  CString section, key;
  BOOL profileLink;
};

// Menus are built and chosen on the interface thread only.
std::map<UINT, Entry>& Entries() {
  static std::map<UINT, Entry> entries;
  return entries;
}

}  // namespace

void ClearInfoMenuEntries(UINT first, UINT last) {
  auto& entries = Entries();
  for (auto it = entries.lower_bound(first); it != entries.end() && it->first <= last;)
    it = it->second.profileLink ? std::next(it) : entries.erase(it);
}

void RecordInfoMenuEntry(UINT id, const CString& section, const CString& key) { Entries()[id] = {section, key, FALSE}; }

UINT NextFreeInfoMenuId(UINT from, UINT last) {
  const auto& entries = Entries();
  for (UINT id = from; id <= last; ++id)
    if (!IsReservedInfoMenuId(id) && entries.find(id) == entries.end()) return id;
  return 0;
}

UINT RecordProfileLinkEntry(UINT fixedId, const CString& section, const CString& key) {
  auto& entries = Entries();
  UINT id = fixedId;
  for (UINT candidate = kLastInfoMenuId; !id && candidate >= kFirstFreeAboveReserved; --candidate)
    if (entries.find(candidate) == entries.end()) id = candidate;
  if (id) entries[id] = {section, key, TRUE};
  return id;
}

void ClearProfileLinkEntries(const CString& section) {
  auto& entries = Entries();
  for (auto it = entries.begin(); it != entries.end();)
    it = it->second.profileLink && it->second.section == section ? entries.erase(it) : std::next(it);
}

BOOL LookUpInfoMenuEntry(UINT id, CString* section, CString* key, BOOL* profileLink) {
  const auto& entries = Entries();
  const auto it = entries.find(id);
  if (it == entries.end()) return FALSE;
  if (section) *section = it->second.section;
  if (key) *key = it->second.key;
  if (profileLink) *profileLink = it->second.profileLink;
  return TRUE;
}
