/*
 * Serves blocks of bytes registered in memory through the Windows resource calls. RegisterResource
 * adds to a list guarded by one lock, FindResourceA hands out a place in that list, LoadResource
 * turns the place into a kernel handle, and LockResource gets the bytes back from the handle.
 * Replaced or cleared entries are only marked dead, so an old HRSRC fails instead of reaching
 * another resource.
 */
#include "win32/Resources.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "win32/ErrorApi.h"
#include "win32/HandleTable.h"
#include "win32/LibLoader.h"

namespace platform {

namespace {

// A type or a name: an id, or an upper-cased text.
struct ResourceKey {
  bool isId = false;
  WORD id = 0;
  std::string text;

  static ResourceKey From(LPCSTR value) {
    ResourceKey key;
    if (IS_INTRESOURCE(value)) {
      key.isId = true;
      key.id = (WORD)(ULONG_PTR)value;
      return key;
    }
    // "#123" becomes id 123, while "#12x" and "#70000" fail the test below and stay texts.
    if (value[0] == '#' && value[1]) {
      char* end = nullptr;
      unsigned long id = std::strtoul(value + 1, &end, 10);
      if (*end == 0 && id <= 0xFFFF) {
        key.isId = true;
        key.id = (WORD)id;
        return key;
      }
    }
    // Only ASCII letters are changed, so the match does not depend on the locale and other bytes
    // must agree exactly.
    for (const char* c = value; *c; ++c) key.text += (*c >= 'a' && *c <= 'z') ? char(*c - 32) : *c;
    return key;
  }
  // The half a key does not use keeps its default, so comparing all three fields suits ids and
  // texts alike.
  bool operator==(const ResourceKey& o) const { return isId == o.isId && id == o.id && text == o.text; }
};

struct ResourceData : KernelObject {
  const void* data = nullptr;
  size_t size = 0;
};

struct Entry {
  HMODULE module;
  ResourceKey type, name;
  std::shared_ptr<ResourceData> data;
  HGLOBAL loaded = nullptr;
  bool live = true;
};

// Entries are never erased, so an HRSRC (its index + 1) is never handed out twice.
std::mutex g_lock;
std::vector<Entry> g_entries;

// Applied both when registering and when looking up, so a null module and the program's own handle
// mean the same.
HMODULE Owner(HMODULE module) { return module ? module : ProgramModule(); }

// Call with g_lock held. The pointer goes into the vector, so it must not be kept past the lock: a
// later registration may move the entries.
Entry* EntryOf(HMODULE module, HRSRC handle) {
  size_t index = (size_t)(ULONG_PTR)handle;
  if (index == 0 || index > g_entries.size()) return nullptr;
  Entry& entry = g_entries[index - 1];
  return entry.live && entry.module == Owner(module) ? &entry : nullptr;
}

}  // namespace

void RegisterResource(HMODULE module, LPCSTR type, LPCSTR name, const void* data, size_t size) {
  std::lock_guard<std::mutex> hold(g_lock);
  Entry entry{Owner(module), ResourceKey::From(type), ResourceKey::From(name), std::make_shared<ResourceData>()};
  entry.data->data = data;
  entry.data->size = size;
  // Leaves at most one live entry for a module, type and name. A handle loaded from the old one is
  // kept until ClearResources.
  for (Entry& old : g_entries)
    if (old.live && old.module == entry.module && old.type == entry.type && old.name == entry.name) old.live = false;
  g_entries.push_back(std::move(entry));
}

void ClearResources() {
  std::lock_guard<std::mutex> hold(g_lock);
  for (Entry& entry : g_entries) {
    entry.live = false;
    if (entry.loaded) ReleaseHandle(entry.loaded);
    entry.loaded = nullptr;
  }
}

}  // namespace platform

using namespace platform;

HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
  if (!lpName || !lpType) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const ResourceKey type = ResourceKey::From(lpType), name = ResourceKey::From(lpName);
  const HMODULE module = Owner(hModule);
  std::lock_guard<std::mutex> hold(g_lock);
  bool typeSeen = false;
  for (size_t i = 0; i < g_entries.size(); ++i) {
    const Entry& entry = g_entries[i];
    if (!entry.live || entry.module != module || !(entry.type == type)) continue;
    typeSeen = true;
    // The index is shifted by one so that the first entry does not come out as a null HRSRC, which
    // means failure.
    if (entry.name == name) return (HRSRC)(ULONG_PTR)(i + 1);
  }
  // The two errors tell a type the module lacks altogether from a known type without this name.
  SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo) {
  std::lock_guard<std::mutex> hold(g_lock);
  Entry* entry = EntryOf(hModule, hResInfo);
  if (!entry) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // One handle per resource, kept for the program's life, as loaded resource data is.
  if (!entry->loaded) entry->loaded = RegisterHandle(entry->data);
  return entry->loaded;
}

DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  std::lock_guard<std::mutex> hold(g_lock);
  Entry* entry = EntryOf(hModule, hResInfo);
  if (!entry) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
  }
  return (DWORD)entry->data->size;
}

LPVOID LockResource(HGLOBAL hResData) {
  // Needs no g_lock: it goes through the handle table and the shared data, not through g_entries.
  auto data = LookupHandleAs<ResourceData>(hResData);
  return data ? const_cast<void*>(data->data) : nullptr;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }
