/*
 * Hands out 32-bit numbers that stand for object pointers, using two maps that mirror each other,
 * object to id and id to object. GetRequesterId fills both and ReleaseRequesterId clears both. The
 * objects are not owned here, so each must be released before its memory goes.
 */
#include "foundation/RequesterIds.h"

#include <unordered_map>

namespace {
// Far above window handles and the literal type words some answers keep in the field.
constexpr DWORD kFirstId = 0x7E000001;

struct RequesterTable {
  std::unordered_map<const void*, DWORD> ids;
  std::unordered_map<DWORD, const void*> objects;
  DWORD next = kFirstId;
};

RequesterTable& Table() {
  static RequesterTable table;
  return table;
}
}  // namespace

DWORD GetRequesterId(const void* object) {
  if (!object) return 0;
  RequesterTable& t = Table();
  auto it = t.ids.find(object);
  if (it != t.ids.end()) return it->second;
  DWORD id = t.next++;
  if (t.next < kFirstId) t.next = kFirstId;  // wrapped after four billion objects
  t.ids[object] = id;
  t.objects[id] = object;
  return id;
}

DWORD FindRequesterId(const void* object) {
  auto it = Table().ids.find(object);
  return it == Table().ids.end() ? 0 : it->second;
}

void* FindRequester(DWORD id) {
  auto it = Table().objects.find(id);
  return it == Table().objects.end() ? nullptr : const_cast<void*>(it->second);
}

void ReleaseRequesterId(const void* object) {
  RequesterTable& t = Table();
  auto it = t.ids.find(object);
  if (it == t.ids.end()) return;
  // The reverse entry goes first: its key is read through the iterator that the next erase
  // invalidates.
  t.objects.erase(it->second);
  t.ids.erase(it);
}
