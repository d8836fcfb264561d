#pragma once
// Private-profile (ini) files with the Windows rules: sections and keys without case, blanks around
// names and values trimmed, a quoted value unquoted, lists as NUL-separated names ended by an
// empty one, GBK text and CR LF lines on disk. Every write goes to disk at once. Thread-safe.
#include "win32/WinDef.h"

#include <string>

DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                              LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
DWORD GetPrivateProfileSection(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
DWORD GetPrivateProfileSectionNames(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName);
BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);
BOOL WritePrivateProfileSection(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName);
BOOL GetPrivateProfileStruct(LPCSTR lpszSection, LPCSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct,
                             LPCSTR szFile);
BOOL WritePrivateProfileStruct(LPCSTR lpszSection, LPCSTR lpszKey, LPCVOID lpStruct, UINT uSizeStruct,
                               LPCSTR szFile);

// win.ini of the profile folder.
DWORD GetProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                       DWORD nSize);
UINT GetProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault);
DWORD GetProfileSection(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize);
BOOL WriteProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString);
BOOL WriteProfileSection(LPCSTR lpAppName, LPCSTR lpString);

// The "A" names, as some callers spell them. Functions, not macros, so that CWinApp's members of
// the same short names are left alone.
inline DWORD GetPrivateProfileStringA(LPCSTR a, LPCSTR k, LPCSTR d, LPSTR r, DWORD n, LPCSTR f) {
  return GetPrivateProfileString(a, k, d, r, n, f);
}
inline UINT GetPrivateProfileIntA(LPCSTR a, LPCSTR k, INT d, LPCSTR f) { return GetPrivateProfileInt(a, k, d, f); }
inline DWORD GetPrivateProfileSectionA(LPCSTR a, LPSTR r, DWORD n, LPCSTR f) {
  return GetPrivateProfileSection(a, r, n, f);
}
inline DWORD GetPrivateProfileSectionNamesA(LPSTR r, DWORD n, LPCSTR f) {
  return GetPrivateProfileSectionNames(r, n, f);
}
inline BOOL WritePrivateProfileStringA(LPCSTR a, LPCSTR k, LPCSTR s, LPCSTR f) {
  return WritePrivateProfileString(a, k, s, f);
}
inline BOOL WritePrivateProfileSectionA(LPCSTR a, LPCSTR s, LPCSTR f) { return WritePrivateProfileSection(a, s, f); }

namespace platform {

// Where an ini file named without a folder lives (the Windows folder of the layer): a Linux path,
// by default the layer's configuration folder. Tests point it at their own folder.
void SetProfileFolder(const std::string& linuxFolder);
std::string ProfileFolder();

}  // namespace platform
