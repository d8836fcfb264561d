/*
 * Keeps a registry tree in memory, saves it to a file and serves it through the Win32 registry
 * calls. A call that reaches a key takes the one lock, has Resolve turn the handle into a node and
 * check its rights, then reads or changes that node; the first Resolve loads the file. Changes are
 * saved before the call returns, if saving is allowed. Handles share ownership of their nodes, so
 * a key can be removed while still open. The simpler calls built on an Ex function leave locking
 * to it, since the mutex is not recursive.
 */
#include "win32/Registry.h"

#include "win32/ConfigFolder.h"
#include "win32/ErrorApi.h"
#include "win32/NameFold.h"
#include "win32/RegistryStore.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

// Counted in bytes for one name, not for the whole path: 255 passes, 256 is refused.
constexpr size_t kMaxKeyName = 255;

// What a handle stands for. The access is stored as it was asked for at opening and only tested
// when the handle is used, so an open can succeed and a later write through it be denied.
struct OpenKey {
  std::shared_ptr<RegNode> node;
  REGSAM access = 0;
};

// The process has one of these, handed out by Reg(). The lock guards all the other fields, and the
// methods expect the caller to hold it already.
struct RegistryState {
  std::mutex lock;
  RegistryStore store;
  std::string path;
  bool loaded = false;
  // Set from the result of Load. While it is false, changes live in memory only and the file is
  // not written.
  bool canSave = true;
  std::unordered_map<UINT_PTR, OpenKey> handles;
  UINT_PTR nextHandle = 0x100;

  std::string StorePath() const { return path.empty() ? ConfigFolder() + "/registry.dat" : path; }

  void EnsureLoaded() {
    if (loaded) return;
    canSave = store.Load(StorePath());
    // Set whatever Load returned, so loading is not tried again until SetRegistryStoreFile clears
    // it.
    loaded = true;
    // Every Windows registry has these; programs open them without creating them.
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
      auto node = store.Root(root);
      if (!node->FindSubkey("Software")) node->AddSubkey(root == RegRoot::LocalMachine ? "SOFTWARE" : "Software");
    }
  }

  // Written through at once: the terminal ends by terminating itself.
  void Persist() {
    if (canSave) store.Save(StorePath());
  }

  HKEY NewHandle(std::shared_ptr<RegNode> node, REGSAM access) {
    // Handles go up in fours: 0x100, 0x104, 0x108. Zero is not given out, so a null HKEY does not
    // match an open key.
    UINT_PTR h = nextHandle;
    nextHandle += 4;
    if (nextHandle >= 0x80000000u) nextHandle = 0x100;  // never into the predefined range
    handles[h] = {std::move(node), access};
    return reinterpret_cast<HKEY>(h);
  }

  // The key behind a handle, if the handle may do what need asks.
  LONG Resolve(HKEY h, REGSAM need, std::shared_ptr<RegNode>& out) {
    // Loading is done here because no call gets at a node without resolving a handle first.
    EnsureLoaded();
    UINT_PTR v = reinterpret_cast<UINT_PTR>(h);
    if (h == HKEY_PERFORMANCE_DATA) return ERROR_FILE_NOT_FOUND;  // no performance data here
    // The predefined keys need no opening and skip the access check: 0x80000002 gives root 2
    // whatever need asks.
    if (v >= 0x80000000u && v <= 0x80000003u) {
      out = store.Root(static_cast<RegRoot>(v - 0x80000000u));
      return ERROR_SUCCESS;
    }
    auto it = handles.find(v);
    if (it == handles.end()) return ERROR_INVALID_HANDLE;
    if (it->second.node->deleted) return ERROR_KEY_DELETED;
    REGSAM granted = it->second.access;
    // Every bit of need must have been granted: a handle opened with KEY_QUERY_VALUE (1) fails for
    // KEY_SET_VALUE (2), as 1 & 2 is 0. A need of 0 passes for any handle, and MAXIMUM_ALLOWED
    // passes everything.
    if (!(granted & MAXIMUM_ALLOWED) && (granted & need) != need) return ERROR_ACCESS_DENIED;
    out = it->second.node;
    return ERROR_SUCCESS;
  }
};

RegistryState& Reg() {
  static RegistryState registry;
  return registry;
}

// The names of a subkey path; one trailing backslash is allowed, as Windows allows it.
LONG SplitPath(LPCSTR subKey, std::vector<std::string_view>& parts) {
  // The parts are views into subKey, so the caller's string must outlive them. No parts at all,
  // from a null or empty path, means the starting key itself.
  parts.clear();
  if (!subKey) return ERROR_SUCCESS;
  std::string_view s(subKey);
  if (!s.empty() && s.front() == '\\') return ERROR_BAD_PATHNAME;
  if (!s.empty() && s.back() == '\\') {
    // A trailing backslash counts only when it is not the trail byte of a GBK character.
    size_t last = std::string_view::npos;
    // Walked from the front, because only reading from the start tells whether a 0x5C byte is a
    // backslash or the second half of a GBK character.
    for (size_t at = FindSingleByte(s, '\\'); at != std::string_view::npos; at = FindSingleByte(s, '\\', at + 1))
      last = at;
    // Just one is taken off: a name followed by two backslashes keeps one, which leaves an empty
    // last part and gives ERROR_BAD_PATHNAME.
    if (last == s.size() - 1) s.remove_suffix(1);
  }
  if (s.empty()) return ERROR_SUCCESS;
  size_t start = 0;
  for (;;) {
    size_t sep = FindSingleByte(s, '\\', start);
    std::string_view part = s.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start);
    if (part.empty()) return ERROR_BAD_PATHNAME;
    if (part.size() > kMaxKeyName) return ERROR_INVALID_PARAMETER;
    parts.push_back(part);
    if (sep == std::string_view::npos) return ERROR_SUCCESS;
    start = sep + 1;
  }
}

// The start is taken by value and out is written only on success, so a caller may pass the same
// variable for both, as RegDeleteKey does.
LONG Walk(std::shared_ptr<RegNode> from, LPCSTR subKey, std::shared_ptr<RegNode>& out) {
  std::vector<std::string_view> parts;
  if (LONG err = SplitPath(subKey, parts)) return err;
  for (auto part : parts) {
    RegNode* child = from->FindSubkey(part);
    if (!child) return ERROR_FILE_NOT_FOUND;
    from = child->shared_from_this();
  }
  out = std::move(from);
  return ERROR_SUCCESS;
}

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Copies a value out the Windows way: the size alone when no buffer is given, ERROR_MORE_DATA and
// the size needed when the buffer is short (the buffer is then left alone).
LONG CopyData(const RegValue& v, LPBYTE data, LPDWORD cbData) {
  // With a buffer, cbData must not be null; the callers check that before coming here.
  DWORD size = static_cast<DWORD>(v.data.size());
  if (!data) {
    if (cbData) *cbData = size;
    return ERROR_SUCCESS;
  }
  if (*cbData < size) {
    *cbData = size;
    return ERROR_MORE_DATA;
  }
  // The added NUL is not counted: "abc" stored as 3 bytes and read into 8 gets a fourth byte of 0,
  // yet the size reported is 3.
  if (size) std::memcpy(data, v.data.data(), size);
  // A string stored without its NUL still reads as a string when there is room for one.
  if (IsStringType(v.type) && *cbData > size && (size == 0 || v.data.back() != 0)) data[size] = 0;
  *cbData = size;
  return ERROR_SUCCESS;
}

LONG CopyName(std::string_view name, LPSTR out, LPDWORD cch) {
  if (!out || !cch) return ERROR_INVALID_PARAMETER;
  // The length going in includes room for the NUL, the one coming out does not: "Run" needs 4 and
  // reports 3. When the buffer is short, the length is left unchanged and the size needed is not
  // told.
  if (name.size() + 1 > *cch) return ERROR_MORE_DATA;
  std::memcpy(out, name.data(), name.size());
  out[name.size()] = '\0';
  *cch = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

void Touch(RegNode& node) { node.lastWrite = RegistryNow(); }

// Opens a key below hKey, creating the missing ones when create is set (which needs the right to
// create below hKey; walking through existing keys does not).
LONG OpenPath(HKEY hKey, LPCSTR subKey, REGSAM access, PHKEY result, bool create, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  RegistryState& r = Reg();
  std::lock_guard lock(r.lock);
  std::shared_ptr<RegNode> node, unused;
  if (LONG err = r.Resolve(hKey, 0, node)) return err;
  std::vector<std::string_view> parts;
  // The whole path is checked before the first key is made, so a malformed one leaves no
  // half-built branch behind.
  if (LONG err = SplitPath(subKey, parts)) return err;
  // Only noted here, because a missing right matters only once a key turns out to be missing.
  bool mayCreate = create && r.Resolve(hKey, KEY_CREATE_SUB_KEY, unused) == ERROR_SUCCESS;
  bool created = false;
  for (auto part : parts) {
    RegNode* child = node->FindSubkey(part);
    if (!child) {
      if (!create) return ERROR_FILE_NOT_FOUND;
      if (!mayCreate) return ERROR_ACCESS_DENIED;
      child = node->AddSubkey(part);
      Touch(*node);
      created = true;
    }
    node = child->shared_from_this();
  }
  *result = r.NewHandle(node, access);
  // One new key anywhere along the path counts as created.
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  // Saved once for the whole path, however many keys were added.
  if (created) r.Persist();
  return ERROR_SUCCESS;
}

}  // namespace

void SetRegistryStoreFile(const std::string& linuxPath) {
  RegistryState& r = Reg();
  std::lock_guard lock(r.lock);
  // All open handles end here. nextHandle runs on, so an old handle gives ERROR_INVALID_HANDLE and
  // does not at once name a key of the new store.
  r.handles.clear();
  r.store.Clear();
  r.path = linuxPath;
  r.loaded = false;
}

}  // namespace platform

using namespace platform;

LONG RegCreateKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired, void*, PHKEY phkResult,
                    LPDWORD lpdwDisposition) {
  // Class, options and security attributes are ignored, so a key asked for as volatile is stored
  // like any other.
  return OpenPath(hKey, lpSubKey, samDesired, phkResult, true, lpdwDisposition);
}

LONG RegOpenKeyEx(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  return OpenPath(hKey, lpSubKey, samDesired, phkResult, false, nullptr);
}

LONG RegCloseKey(HKEY hKey) {
  UINT_PTR v = reinterpret_cast<UINT_PTR>(hKey);
  // Predefined keys are not in the handle table, so closing one succeeds and changes nothing. The
  // range goes two past the roots that Resolve serves.
  if (v >= 0x80000000u && v <= 0x80000005u) return ERROR_SUCCESS;
  RegistryState& r = Reg();
  std::lock_guard lock(r.lock);
  return r.handles.erase(v) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegFlushKey(HKEY hKey) {
  RegistryState& r = Reg();
  std::lock_guard lock(r.lock);
  std::shared_ptr<RegNode> node;
  return r.Resolve(hKey, 0, node);  // every change is already on disk
}

LONG RegQueryValueEx(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  RegistryState& r = Reg();
  std::lock_guard lock(r.lock);
  std::shared_ptr<RegNode> node;
  if (LONG err = r.Resolve(hKey, KEY_QUERY_VALUE, node)) return err;
  // A null name means the key's default value, which is stored under the empty name.
  const RegValue* v = node->FindValue(lpValueName ? lpValueName : "");
  if (!v) return ERROR_FILE_NOT_FOUND;
  // Written before the data is copied, so the type is known even when the answer is
  // ERROR_MORE_DATA.
  if (lpType) *lpType = v->type;
  return CopyData(*v, lpData, lpcbData);
}

LONG RegSetValueEx(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  RegistryState& r = Reg();
  std::lock_guard lock(r.lock);
  std::shared_ptr<RegNode> node;
  if (LONG err = r.Resolve(hKey, KEY_SET_VALUE, node)) return err;
  std::string_view name = lpValueName ? lpValueName : "";
  RegValue* v = node->FindValue(name);
  // The program publishes the same values again and again (its window, caption, paths): a value
  // that already holds these bytes has nothing new to put on disk.
  const bool unchanged = v && v->type == dwType && v->data.size() == cbData &&
                         (cbData == 0 || std::memcmp(v->data.data(), lpData, cbData) == 0);
  // The comparison above has to come before this: a value just added, even an empty one, must
  // count as changed. Adding may move the list in memory, so v is fetched again afterwards.
  if (!v) {
    node->values.push_back({std::string(name), FoldName(name), 0, {}});
    v = &node->values.back();
  }
  v->type = dwType;
  v->data.assign(lpData, lpData + cbData);
  // Setting the same bytes again still renews the time, but in memory only, until some other
  // change is saved.
  Touch(*node);
  if (!unchanged) r.Persist();
  return ERROR_SUCCESS;
}

LONG RegDeleteValue(HKEY hKey, LPCSTR lpValueName) {
  RegistryState& r = Reg();
  std::lock_guard lock(r.lock);
  std::shared_ptr<RegNode> node;
  if (LONG err = r.Resolve(hKey, KEY_SET_VALUE, node)) return err;
  std::string f = FoldName(lpValueName ? lpValueName : "");
  auto& values = node->values;
  size_t before = values.size();
  // Stored names carry their folded form, so folding the name asked for once is enough to compare
  // them all.
  std::erase_if(values, [&](const RegValue& v) { return v.folded == f; });
  if (values.size() == before) return ERROR_FILE_NOT_FOUND;
  Touch(*node);
  r.Persist();
  return ERROR_SUCCESS;
}

LONG RegDeleteKey(HKEY hKey, LPCSTR lpSubKey) {
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  RegistryState& r = Reg();
  std::lock_guard lock(r.lock);
  std::shared_ptr<RegNode> node;
  if (LONG err = r.Resolve(hKey, 0, node)) return err;
  // An empty path leads back to hKey's own key, which is then the one deleted; the check for a
  // parent keeps the roots from going that way.
  if (LONG err = Walk(node, lpSubKey, node)) return err;
  RegNode* parent = node->parent;
  if (!parent) return ERROR_ACCESS_DENIED;  // a root
  // Only a key without subkeys can go, so a branch has to be deleted from its leaves upward.
  if (!node->subkeys.empty()) return ERROR_ACCESS_DENIED;
  // The local shared pointer keeps the node alive while its parent lets go of it.
  parent->RemoveSubkey(node.get());
  Touch(*parent);
  r.Persist();
  return ERROR_SUCCESS;
}

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR lpClass,
                  LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  RegistryState& r = Reg();
  std::lock_guard lock(r.lock);
  std::shared_ptr<RegNode> node;
  if (LONG err = r.Resolve(hKey, KEY_ENUMERATE_SUB_KEYS, node)) return err;
  if (dwIndex >= node->subkeys.size()) return ERROR_NO_MORE_ITEMS;
  // The index is a place in the list as it stands now, so adding or deleting keys between calls
  // can shift what it names.
  const RegNode& child = *node->subkeys[dwIndex];
  if (LONG err = CopyName(child.name, lpName, lpcchName)) return err;
  if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = '\0';
  if (lpcchClass) *lpcchClass = 0;
  if (lpftLastWriteTime) {
    lpftLastWriteTime->dwLowDateTime = static_cast<DWORD>(child.lastWrite);
    lpftLastWriteTime->dwHighDateTime = static_cast<DWORD>(child.lastWrite >> 32);
  }
  return ERROR_SUCCESS;
}

LONG RegEnumKey(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
  // cchName is this function's own copy, so the length of the name does not reach the caller.
  return RegEnumKeyEx(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                  LPBYTE lpData, LPDWORD lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  RegistryState& r = Reg();
  std::lock_guard lock(r.lock);
  std::shared_ptr<RegNode> node;
  if (LONG err = r.Resolve(hKey, KEY_QUERY_VALUE, node)) return err;
  if (dwIndex >= node->values.size()) return ERROR_NO_MORE_ITEMS;
  const RegValue& v = node->values[dwIndex];
  // The name goes first: if it does not fit, type and data stay untouched. If only the data is
  // short, lpcchValueName already holds the name's length and must be set to the buffer size again
  // before a retry.
  if (LONG err = CopyName(v.name, lpValueName, lpcchValueName)) return err;
  if (lpType) *lpType = v.type;
  return CopyData(v, lpData, lpcbData);
}

LONG RegQueryInfoKey(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                     LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                     LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                     PFILETIME lpftLastWriteTime) {
  RegistryState& r = Reg();
  std::lock_guard lock(r.lock);
  std::shared_ptr<RegNode> node;
  if (LONG err = r.Resolve(hKey, KEY_QUERY_VALUE, node)) return err;
  if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = '\0';
  if (lpcchClass) *lpcchClass = 0;
  DWORD maxKey = 0, maxName = 0, maxData = 0;
  // Name lengths leave out the NUL: subkeys "Run" and "Software" give 8, so RegEnumKeyEx needs a
  // buffer of 9.
  for (const auto& k : node->subkeys) maxKey = std::max<DWORD>(maxKey, static_cast<DWORD>(k->name.size()));
  for (const auto& v : node->values) {
    maxName = std::max<DWORD>(maxName, static_cast<DWORD>(v.name.size()));
    maxData = std::max<DWORD>(maxData, static_cast<DWORD>(v.data.size()));
  }
  if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(node->subkeys.size());
  if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = maxKey;
  if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
  if (lpcValues) *lpcValues = static_cast<DWORD>(node->values.size());
  if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = maxName;
  if (lpcbMaxValueLen) *lpcbMaxValueLen = maxData;
  if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
  if (lpftLastWriteTime) {
    lpftLastWriteTime->dwLowDateTime = static_cast<DWORD>(node->lastWrite);
    lpftLastWriteTime->dwHighDateTime = static_cast<DWORD>(node->lastWrite >> 32);
  }
  return ERROR_SUCCESS;
}

LONG RegOpenKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  // Without a subkey the caller gets the same handle back, not a second one, so closing the result
  // closes hKey too.
  if (!lpSubKey || !*lpSubKey) {
    *phkResult = hKey;
    return ERROR_SUCCESS;
  }
  return RegOpenKeyEx(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
}

LONG RegCreateKey(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  if (!lpSubKey || !*lpSubKey) {
    *phkResult = hKey;
    return ERROR_SUCCESS;
  }
  return RegCreateKeyEx(hKey, lpSubKey, 0, nullptr, 0, MAXIMUM_ALLOWED, nullptr, phkResult, nullptr);
}

LONG RegQueryValue(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  HKEY key = hKey;
  if (lpSubKey && *lpSubKey) {
    if (LONG err = RegOpenKeyEx(hKey, lpSubKey, 0, KEY_QUERY_VALUE, &key)) return err;
  }
  // A local size is used because RegQueryValueEx overwrites it; the caller's count changes only on
  // success or ERROR_MORE_DATA.
  DWORD type = 0, size = lpcbData ? static_cast<DWORD>(*lpcbData) : 0;
  LONG err = RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(lpData), &size);
  if (err == ERROR_FILE_NOT_FOUND) {
    // A key without a default value reads as an empty string.
    err = lpData && lpcbData && *lpcbData < 1 ? ERROR_MORE_DATA : ERROR_SUCCESS;
    if (lpData && err == ERROR_SUCCESS) lpData[0] = '\0';
    // The empty string still takes one byte, its NUL.
    size = 1;
  }
  // Only a key opened here is closed; the caller's own handle stays open.
  if (key != hKey) RegCloseKey(key);
  if (lpcbData && (err == ERROR_SUCCESS || err == ERROR_MORE_DATA)) *lpcbData = static_cast<LONG>(size);
  return err;
}

LONG RegSetValue(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData, DWORD) {
  if (dwType != REG_SZ || !lpData) return ERROR_INVALID_PARAMETER;
  HKEY key = hKey;
  if (lpSubKey && *lpSubKey) {
    if (LONG err = RegCreateKeyEx(hKey, lpSubKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)) return err;
  }
  // The length passed in is ignored and the string measured instead, NUL included: "abc" is stored
  // as 4 bytes.
  LONG err = RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpData),
                           static_cast<DWORD>(std::strlen(lpData) + 1));
  if (key != hKey) RegCloseKey(key);
  return err;
}
