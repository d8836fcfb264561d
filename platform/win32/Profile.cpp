/*
 * Serves the Win32 ini-file calls on top of IniDocument. A call first resolves the file name to a
 * Linux path, then takes the shared ini lock to load the document and copy text out, or to apply a
 * change; the caller's buffer is filled after the lock is released. Single values pass through
 * ReadValue, lists through ReadList and edits through Change. Structs travel as hex text over the
 * same string calls, and the win.ini variants only fix the file name.
 */
#include "win32/Profile.h"

#include "win32/ConfigFolder.h"
#include "win32/ErrorApi.h"
#include "win32/IniStore.h"
#include "win32/Paths.h"

#include <cstring>
#include <functional>
#include <vector>

namespace platform {

namespace {

// Guards only the folder below. Paths are resolved before the ini lock is taken, so this file does
// not hold both locks at once.
std::mutex g_folderLock;
std::string g_profileFolder;

// The Linux path of an ini file; a bare file name lives in the profile folder, as Windows keeps
// such files in its own folder.
bool ResolveIniPath(LPCSTR file, std::string& out) {
  // A null name means win.ini, but an empty one is an error.
  std::string name = file ? file : "win.ini";
  if (name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // The folder is a Linux path and is put into Windows form first, because ResolvePath gets the
  // joined name. A name with a colon, such as C:a.ini, is not taken as bare.
  if (FileNameOffset(name) == 0 && name.find(':') == std::string::npos) name = WindowsPathFromLinux(ProfileFolder()) + "\\" + name;
  ResolvedPath resolved;
  DWORD error = 0;
  if (!ResolvePath(name, resolved, error)) {
    SetLastError(error);
    return false;
  }
  out = std::move(resolved.linuxPath);
  return true;
}

DWORD CopyString(std::string_view s, LPSTR buf, DWORD n) {
  if (!buf || n == 0) return 0;
  // The count leaves out the NUL. With n = 4, "abcd" becomes "abc" and answers 3, just as "abc"
  // itself does; only ERROR_MORE_DATA tells the two apart.
  if (s.size() >= n) {
    std::memcpy(buf, s.data(), n - 1);
    buf[n - 1] = '\0';
    SetLastError(ERROR_MORE_DATA);
    return n - 1;
  }
  std::memcpy(buf, s.data(), s.size());
  buf[s.size()] = '\0';
  return static_cast<DWORD>(s.size());
}

// A list of NUL-ended items gets a final NUL; a list cut short ends in two NULs and answers n - 2.
DWORD CopyList(std::string_view list, LPSTR buf, DWORD n) {
  if (!buf || n == 0) return 0;
  if (list.empty()) {
    buf[0] = '\0';
    if (n > 1) buf[1] = '\0';
    return 0;
  }
  // Two items "a" and "b" take 4 bytes with their NULs, so they need n = 5 and answer 4.
  if (list.size() + 1 <= n) {
    std::memcpy(buf, list.data(), list.size());
    buf[list.size()] = '\0';
    return static_cast<DWORD>(list.size());
  }
  // One byte cannot hold the two closing NULs.
  if (n < 2) {
    buf[0] = '\0';
    return 0;
  }
  // With n = 4 the same list keeps "a" and its NUL, then gets the two closing NULs, and the answer
  // is 2.
  std::memcpy(buf, list.data(), n - 2);
  buf[n - 2] = '\0';
  buf[n - 1] = '\0';
  SetLastError(ERROR_MORE_DATA);
  return n - 2;
}

std::string_view Unquote(std::string_view v) {
  // Only one matching pair comes off; the size test keeps a lone quote, which is both first and
  // last, as it is.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

std::string_view TrimTrailingBlanks(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The value of a key, unquoted; false when the file or the key is absent.
bool ReadValue(LPCSTR app, LPCSTR key, LPCSTR file, std::string& value) {
  std::string path;
  if (!ResolveIniPath(file, path)) return false;
  std::lock_guard lock(IniLock());
  const IniDocument* doc = nullptr;
  if (LoadIni(path, &doc) != IniLoad::Ok) return false;
  const std::string* v = doc->FindValue(app, key);
  if (!v) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  // The value is copied while the lock is held, since v points into the loaded document.
  value.assign(Unquote(*v));
  return true;
}

// If the path or the file fails, the list stays empty, so the caller still gets a properly ended
// buffer and 0. The read callback returns its own string, which outlives the lock.
template <class Read>
DWORD ReadList(LPCSTR file, LPSTR buf, DWORD n, Read read) {
  std::string path, list;
  if (ResolveIniPath(file, path)) {
    std::lock_guard lock(IniLock());
    const IniDocument* doc = nullptr;
    if (LoadIni(path, &doc) == IniLoad::Ok) list = read(*doc);
  }
  return CopyList(list, buf, n);
}

// Callers that store text pass createMissing as true; those that delete pass false, as there is
// nothing to remove from an absent file.
bool Change(LPCSTR file, const std::function<bool(IniDocument&)>& change, bool createMissing) {
  std::string path;
  if (!ResolveIniPath(file, path)) return false;
  std::lock_guard lock(IniLock());
  return ChangeIni(path, change, createMissing);
}

// Decimal text as the profile keeps integers, wrapping as 32-bit arithmetic does.
UINT ParseProfileInt(std::string_view s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  UINT v = 0;
  // Reading stops at the first other character: "12ab" gives 12 and "abc" gives 0.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + static_cast<UINT>(s[i] - '0');
  // "-5" gives 4294967291, which is -5 again once read as an INT.
  return negative ? 0u - v : v;
}

const char kHex[] = "0123456789ABCDEF";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Applies to names resolved from now on; an empty folder brings the default back.
void SetProfileFolder(const std::string& linuxFolder) {
  std::lock_guard lock(g_folderLock);
  g_profileFolder = linuxFolder;
}

std::string ProfileFolder() {
  std::lock_guard lock(g_folderLock);
  // ConfigFolder runs under this lock, which is not recursive, so it must not call back into
  // ProfileFolder or SetProfileFolder.
  return g_profileFolder.empty() ? ConfigFolder() : g_profileFolder;
}

}  // namespace platform

using namespace platform;

DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                              DWORD nSize, LPCSTR lpFileName) {
  // A null section asks for the section names and a null key for the key names; the default text
  // plays no part in either.
  if (!lpAppName)
    return ReadList(lpFileName, lpReturnedString, nSize, [](const IniDocument& d) { return d.SectionNames(); });
  if (!lpKeyName)
    return ReadList(lpFileName, lpReturnedString, nSize,
                    [&](const IniDocument& d) { return d.KeyNames(lpAppName); });
  std::string value;
  if (ReadValue(lpAppName, lpKeyName, lpFileName, value)) return CopyString(value, lpReturnedString, nSize);
  // The reason for the failed read is kept across the copy of the default and put back, unless the
  // default itself was cut short, in which case ERROR_MORE_DATA stands.
  DWORD err = GetLastError();
  DWORD n = CopyString(TrimTrailingBlanks(lpDefault ? lpDefault : ""), lpReturnedString, nSize);
  if (GetLastError() != ERROR_MORE_DATA) SetLastError(err);
  return n;
}

UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  std::string value;
  // An empty value counts as missing and gives the default, but text without leading digits goes
  // to the parser and gives 0.
  if (!lpAppName || !lpKeyName || !ReadValue(lpAppName, lpKeyName, lpFileName, value) || value.empty())
    return static_cast<UINT>(nDefault);
  return ParseProfileInt(value);
}

DWORD GetPrivateProfileSection(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  if (!lpAppName) {
    // The buffer is still ended as an empty list, so no old contents are read from it.
    CopyList({}, lpReturnedString, nSize);
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return ReadList(lpFileName, lpReturnedString, nSize,
                  [&](const IniDocument& d) { return d.SectionLines(lpAppName); });
}

DWORD GetPrivateProfileSectionNames(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName) {
  // The null section name selects the branch that lists sections.
  return GetPrivateProfileString(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}

BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpAppName) {
    if (!lpKeyName && !lpString) return TRUE;  // a cache flush: every write is already on disk
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The key is tested before the string, so a null key deletes the whole section even when a
  // string is given.
  if (!lpKeyName)
    return Change(lpFileName, [&](IniDocument& d) { return d.DeleteSection(lpAppName); }, false);
  if (!lpString)
    return Change(lpFileName, [&](IniDocument& d) { return d.DeleteKey(lpAppName, lpKeyName); }, false);
  return Change(lpFileName, [&](IniDocument& d) {
    d.SetValue(lpAppName, lpKeyName, lpString);
    return true;
  }, true);
}

BOOL WritePrivateProfileSection(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpAppName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!lpString)
    return Change(lpFileName, [&](IniDocument& d) { return d.DeleteSection(lpAppName); }, false);
  std::vector<std::string_view> lines;
  // Each step jumps past one NUL, and the first empty string ends the list. The views point into
  // lpString, so it must stay unchanged until the call returns.
  for (const char* p = lpString; *p; p += std::strlen(p) + 1) lines.emplace_back(p);
  return Change(lpFileName, [&](IniDocument& d) {
    d.ReplaceSection(lpAppName, lines);
    return true;
  }, true);
}

// A struct is kept as hex text, two digits a byte, followed by the byte sum as a check.
BOOL WritePrivateProfileStruct(LPCSTR lpszSection, LPCSTR lpszKey, LPCVOID lpStruct, UINT uSizeStruct,
                               LPCSTR szFile) {
  // A null struct becomes a null string, which deletes the key.
  if (!lpStruct) return WritePrivateProfileString(lpszSection, lpszKey, nullptr, szFile);
  const BYTE* p = static_cast<const BYTE*>(lpStruct);
  std::string text;
  text.reserve(uSizeStruct * 2 + 2);
  BYTE sum = 0;
  for (UINT i = 0; i < uSizeStruct; ++i) {
    // The sum wraps at 256: the bytes 01 FF add up to 00 and are stored as "01FF00".
    sum = static_cast<BYTE>(sum + p[i]);
    text.push_back(kHex[p[i] >> 4]);
    text.push_back(kHex[p[i] & 15]);
  }
  text.push_back(kHex[sum >> 4]);
  text.push_back(kHex[sum & 15]);
  return WritePrivateProfileString(lpszSection, lpszKey, text.c_str(), szFile);
}

BOOL GetPrivateProfileStruct(LPCSTR lpszSection, LPCSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct,
                             LPCSTR szFile) {
  std::string text;
  if (!lpszSection || !lpszKey || !lpStruct || !ReadValue(lpszSection, lpszKey, szFile, text)) return FALSE;
  // The length is settled before decoding because the loop indexes the text without further tests;
  // a struct of 2 bytes needs exactly 6 digits. Widening first keeps the doubling from wrapping at
  // 32 bits.
  if (text.size() != static_cast<size_t>(uSizeStruct) * 2 + 2) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  // The extra last byte receives the stored check, which the loop leaves out of its own sum.
  std::vector<BYTE> bytes(uSizeStruct + 1);
  BYTE sum = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    bytes[i] = static_cast<BYTE>(hi << 4 | lo);
    if (i < uSizeStruct) sum = static_cast<BYTE>(sum + bytes[i]);
  }
  if (sum != bytes[uSizeStruct]) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  // The caller's struct is written only after every test has passed, so a failure leaves it
  // untouched.
  std::memcpy(lpStruct, bytes.data(), uSizeStruct);
  return TRUE;
}

DWORD GetProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize) {
  // The bare name makes ResolveIniPath look in the profile folder.
  return GetPrivateProfileString(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, "win.ini");
}

UINT GetProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault) {
  return GetPrivateProfileInt(lpAppName, lpKeyName, nDefault, "win.ini");
}

DWORD GetProfileSection(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize) {
  return GetPrivateProfileSection(lpAppName, lpReturnedString, nSize, "win.ini");
}

BOOL WriteProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString) {
  // Null arguments keep their meaning here: a null string deletes the key, a null key the section.
  return WritePrivateProfileString(lpAppName, lpKeyName, lpString, "win.ini");
}

BOOL WriteProfileSection(LPCSTR lpAppName, LPCSTR lpString) {
  // A null string deletes the section from win.ini.
  return WritePrivateProfileSection(lpAppName, lpString, "win.ini");
}
