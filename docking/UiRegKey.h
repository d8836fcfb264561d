#pragma once
// Command ids that the class library makes itself, and a registry key that closes itself.
#include "mfc/Afx.h"
#include "win32/Registry.h"

// Ranges of ids the class library generates (all bounds inclusive).
struct CUiCommandIdRanges {
  static bool IsSystemCommand(UINT nID);   // 0xF000..0xF1EF
  static bool IsMdiWindowCommand(UINT nID);  // 0xFF00..0xFF09
  static bool IsMruFileCommand(UINT nID);  // 0xE110..0xE11F
  static bool IsOleVerbCommand(UINT nID);  // 0xE210..0xE21F
  static bool IsFrameworkCommand(UINT nID);  // any of the four
  static bool IsSystemOrMdiCommand(UINT nID);
  static bool IsReservedCommand(UINT) { return false; }  // no id is reserved beyond the four
};

// One registry key handle. The static forms open (KEY_READ) or create (KEY_WRITE) the subkey for
// the call when one is named, else work on the parent itself; every operation answers success.
class CUiRegKey {
public:
  CUiRegKey() = default;
  explicit CUiRegKey(HKEY hKey) : m_hKey(hKey) {}
  ~CUiRegKey() { Close(); }
  CUiRegKey(const CUiRegKey&) = delete;
  CUiRegKey& operator=(const CUiRegKey&) = delete;

  HKEY GetKey() const { return m_hKey; }
  operator HKEY() const { return m_hKey; }
  void Close();
  HKEY Detach();

  static HKEY Create(HKEY hParent, LPCSTR pszSubKey, REGSAM access = KEY_ALL_ACCESS);
  static HKEY Open(HKEY hParent, LPCSTR pszSubKey, REGSAM access = KEY_READ);
  bool Create(LPCSTR pszSubKey, HKEY hParent, REGSAM access = KEY_ALL_ACCESS);
  bool Open(LPCSTR pszSubKey, HKEY hParent, REGSAM access = KEY_READ);
  // Takes a key that this object then closes.
  void Attach(HKEY hKey);

  static bool QueryString(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValue, LPSTR pBuffer, DWORD cbBuffer);
  static bool SetString(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValue, LPCSTR pszText);
  static bool QueryDword(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValue, DWORD& dwValue);
  static bool SetDword(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValue, DWORD dwValue);
  static bool QueryBinary(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValue, void* pBuffer, DWORD cbBuffer);
  static bool SetBinary(HKEY hKey, LPCSTR pszSubKey, LPCSTR pszValue, const void* pData, DWORD cbData);
  // Deletes every subkey below the key, deepest first.
  static bool DeleteSubKeys(HKEY hKey);

  bool QueryString(LPCSTR pszValue, LPSTR pBuffer, DWORD cbBuffer) const {
    return QueryString(m_hKey, nullptr, pszValue, pBuffer, cbBuffer);
  }
  bool SetString(LPCSTR pszValue, LPCSTR pszText) const { return SetString(m_hKey, nullptr, pszValue, pszText); }
  bool QueryDword(LPCSTR pszValue, DWORD& dwValue) const { return QueryDword(m_hKey, nullptr, pszValue, dwValue); }
  bool SetDword(LPCSTR pszValue, DWORD dwValue) const { return SetDword(m_hKey, nullptr, pszValue, dwValue); }
  bool QueryBinary(LPCSTR pszValue, void* pBuffer, DWORD cbBuffer) const {
    return QueryBinary(m_hKey, nullptr, pszValue, pBuffer, cbBuffer);
  }
  bool SetBinary(LPCSTR pszValue, const void* pData, DWORD cbData) const {
    return SetBinary(m_hKey, nullptr, pszValue, pData, cbData);
  }
  bool DeleteSubKeys() const { return DeleteSubKeys(m_hKey); }

private:
  HKEY m_hKey = nullptr;
};
