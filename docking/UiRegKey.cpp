/*
 * Sorts command ids into ranges and wraps registry access. The static value operations go through
 * QueryTyped and SetTyped, which hold a key only for the length of the call, while the member
 * functions manage one handle kept in m_hKey. Failures come back as false or null, and the system
 * error code is dropped.
 */
#include "docking/UiRegKey.h"

#include <vector>

#include "docking/CommandManager.h"

bool CUiCommandIdRanges::IsSystemCommand(UINT nID) { return IsSystemCommandId(nID); }
// Both ends belong to the range, which makes ten ids: 0xFF09 passes and 0xFF0A does not.
bool CUiCommandIdRanges::IsMdiWindowCommand(UINT nID) { return nID >= 0xFF00 && nID <= 0xFF09; }
bool CUiCommandIdRanges::IsMruFileCommand(UINT nID) { return nID >= 0xE110 && nID <= 0xE11F; }
bool CUiCommandIdRanges::IsOleVerbCommand(UINT nID) { return nID >= 0xE210 && nID <= 0xE21F; }
bool CUiCommandIdRanges::IsFrameworkCommand(UINT nID) { return IsFixedCommandId(nID); }
bool CUiCommandIdRanges::IsSystemOrMdiCommand(UINT nID) { return IsSystemCommand(nID) || IsMdiWindowCommand(nID); }

namespace {
// The key a static operation works on: the named subkey, opened or created for the call, or the
// parent itself.
class ScopedKey {
public:
  ScopedKey(HKEY hParent, LPCSTR pszSubKey, bool bWrite) {
    if (!pszSubKey || !*pszSubKey) {
      // The caller's key is only borrowed: m_hOwned stays null, so the destructor leaves it open.
      m_hKey = hParent;
      return;
    }
    HKEY h = nullptr;
    // Writing creates a missing subkey, whereas reading fails on one and leaves m_hKey null, which
    // callers detect through Get.
    LONG rc = bWrite ? ::RegCreateKeyEx(hParent, pszSubKey, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr)
                     : ::RegOpenKeyEx(hParent, pszSubKey, 0, KEY_READ, &h);
    if (rc == ERROR_SUCCESS) m_hKey = m_hOwned = h;
  }
  ~ScopedKey() {
    if (m_hOwned) ::RegCloseKey(m_hOwned);
  }
  HKEY Get() const { return m_hKey; }

private:
  HKEY m_hKey = nullptr;
  HKEY m_hOwned = nullptr;
};

// Reads a value of one of the accepted types into a buffer it must fit; the buffer is untouched
// on failure.
bool QueryTyped(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValue, void* pBuffer, DWORD cbBuffer,
                std::initializer_list<DWORD> types) {
  ScopedKey key(hKey, pszSubKey, false);
  if (!key.Get() || !pBuffer) return false;
  DWORD type = 0, cb = 0;
  // With no data buffer this call reports only type and size, so both can be checked before any
  // data is fetched.
  if (::RegQueryValueEx(key.Get(), pszValue, nullptr, &type, nullptr, &cb) != ERROR_SUCCESS) return false;
  bool typeOk = false;
  for (DWORD t : types) typeOk = typeOk || t == type;
  if (!typeOk || cb > cbBuffer) return false;
  // An empty value still gets one byte, so data() is not null; a null pointer would turn the next
  // call into another size query.
  std::vector<BYTE> data(cb ? cb : 1);
  // Fails if the value has grown since its size was taken, because cb still holds the earlier
  // size.
  if (::RegQueryValueEx(key.Get(), pszValue, nullptr, &type, data.data(), &cb) != ERROR_SUCCESS || cb > cbBuffer)
    return false;
  memcpy(pBuffer, data.data(), cb);
  return true;
}

bool SetTyped(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValue, DWORD type, const void* pData, DWORD cbData) {
  ScopedKey key(hKey, pszSubKey, true);
  if (!key.Get()) return false;
  return ::RegSetValueEx(key.Get(), pszValue, 0, type, (const BYTE*)pData, cbData) == ERROR_SUCCESS;
}
}  // namespace

void CUiRegKey::Close() {
  if (m_hKey) ::RegCloseKey(m_hKey);
  m_hKey = nullptr;
}

HKEY CUiRegKey::Detach() {
  // Clearing the member passes ownership to the caller, who must now close the handle; Close will
  // no longer touch it.
  HKEY h = m_hKey;
  m_hKey = nullptr;
  return h;
}

// The static overloads take the parent key first and return a raw handle the caller owns; the
// member overloads take the name first and keep the handle.
HKEY CUiRegKey::Create(HKEY hParent, LPCSTR pszSubKey, REGSAM access) {
  HKEY h = nullptr;
  if (::RegCreateKeyEx(hParent, pszSubKey, 0, nullptr, 0, access, nullptr, &h, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return h;
}

HKEY CUiRegKey::Open(HKEY hParent, LPCSTR pszSubKey, REGSAM access) {
  HKEY h = nullptr;
  if (::RegOpenKeyEx(hParent, pszSubKey, 0, access, &h) != ERROR_SUCCESS) return nullptr;
  return h;
}

bool CUiRegKey::Create(LPCSTR pszSubKey, HKEY hParent, REGSAM access) {
  // The new key is obtained before Attach closes the old one, so a failure leaves the current key
  // in place.
  HKEY h = Create(hParent, pszSubKey, access);
  if (!h) return false;
  Attach(h);
  return true;
}

bool CUiRegKey::Open(LPCSTR pszSubKey, HKEY hParent, REGSAM access) {
  HKEY h = Open(hParent, pszSubKey, access);
  if (!h) return false;
  Attach(h);
  return true;
}

void CUiRegKey::Attach(HKEY hKey) {
  // Without this test, attaching the handle already held would close it and then store the closed
  // handle.
  if (hKey == m_hKey) return;
  Close();
  m_hKey = hKey;
}

bool CUiRegKey::QueryString(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValue, LPSTR pBuffer, DWORD cbBuffer) {
  // Text is copied as stored: REG_EXPAND_SZ is not expanded, and a stored terminator counts
  // towards cbBuffer, so "abc" with its terminator needs 4 bytes.
  return QueryTyped(hKey, pszSubKey, pszValue, pBuffer, cbBuffer, {REG_SZ, REG_EXPAND_SZ, REG_LINK, REG_MULTI_SZ});
}

bool CUiRegKey::SetString(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValue, LPCSTR pszText) {
  if (!pszText) pszText = "";
  // The extra byte stores the terminator; null text is written as an empty string of one byte.
  return SetTyped(hKey, pszSubKey, pszValue, REG_SZ, pszText, (DWORD)strlen(pszText) + 1);
}

bool CUiRegKey::QueryDword(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValue, DWORD& dwValue) {
  return QueryTyped(hKey, pszSubKey, pszValue, &dwValue, sizeof dwValue, {REG_DWORD});
}

bool CUiRegKey::SetDword(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValue, DWORD dwValue) {
  return SetTyped(hKey, pszSubKey, pszValue, REG_DWORD, &dwValue, sizeof dwValue);
}

bool CUiRegKey::QueryBinary(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValue, void* pBuffer, DWORD cbBuffer) {
  return QueryTyped(hKey, pszSubKey, pszValue, pBuffer, cbBuffer, {REG_BINARY});
}

bool CUiRegKey::SetBinary(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValue, const void* pData, DWORD cbData) {
  return SetTyped(hKey, pszSubKey, pszValue, REG_BINARY, pData, cbData);
}

// Works depth first because RegDeleteKey refuses a key that still has subkeys. The key passed in
// and its own values remain, and a failure part way leaves earlier deletions done.
bool CUiRegKey::DeleteSubKeys(HKEY hKey) {
  DWORD count = 0, longest = 0;
  if (::RegQueryInfoKey(hKey, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  if (count == 0) return true;
  // The reported length leaves out the terminator, so a longest name of 7 needs 8 characters.
  std::vector<char> name(longest + 1);
  // The highest index first, so the indexes of the rest stay put.
  while (count > 0) {
    // Reset on each pass, because RegEnumKeyEx overwrites it with the length of the name it
    // returned.
    DWORD cch = (DWORD)name.size();
    if (::RegEnumKeyEx(hKey, count - 1, name.data(), &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      return false;
    HKEY sub = nullptr;
    if (::RegOpenKeyEx(hKey, name.data(), 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &sub) != ERROR_SUCCESS)
      return false;
    // The result is held until the handle is closed, so a failed recursion does not leak the key.
    bool ok = DeleteSubKeys(sub);
    ::RegCloseKey(sub);
    if (!ok || ::RegDeleteKey(hKey, name.data()) != ERROR_SUCCESS) return false;
    --count;
  }
  return true;
}
