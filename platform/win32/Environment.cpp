/*
 * Windows environment and version calls over the C library's environment, which holds UTF-8 while
 * callers pass and receive GBK. ExpandEnvironmentStringsA looks names up through
 * GetEnvironmentVariableA, so the temporary folder fallback applies there too. GetVersionExA
 * depends on none of this and reports fixed values.
 */
#include "win32/ProcessApi.h"

#include <cstdlib>
#include <cstring>

#include "win32/ErrorApi.h"
#include "win32/Paths.h"
#include "win32/TextCodec.h"

DWORD GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) {
  if (!lpName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string value;
  if (const char* v = getenv(platform::GbkToUtf8(lpName).c_str())) {
    value = platform::Utf8ToGbk(v);
  } else if (platform::EqualsNoAsciiCase(lpName, "TEMP") || platform::EqualsNoAsciiCase(lpName, "TMP")) {
    value = platform::TempFilesFolder();
    // The trailing backslash goes, except on a bare root such as "C:\", which needs it.
    if (value.size() > 3 && value.back() == '\\') value.pop_back();
  } else {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  // For "abc" a size of 3 returns 4 and copies nothing; a size of 4 copies and returns 3, without
  // the terminator.
  if (!lpBuffer || nSize <= value.size()) return (DWORD)value.size() + 1;  // the size it needs
  memcpy(lpBuffer, value.c_str(), value.size() + 1);
  return (DWORD)value.size();
}

DWORD ExpandEnvironmentStringsA(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize) {
  if (!lpSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string out;
  for (const char* p = lpSrc; *p;) {
    const char* close = *p == '%' ? strchr(p + 1, '%') : nullptr;
    if (!close) {
      out += *p++;
      continue;
    }
    std::string name(p + 1, close);
    // The size includes the terminator, so a variable with an empty value gives 1 and 0 means not
    // found.
    DWORD size = name.empty() ? 0 : GetEnvironmentVariableA(name.c_str(), nullptr, 0);
    if (size == 0) {
      out += '%';  // not a variable: the text stays, and its closing '%' may open the next one
      ++p;
      continue;
    }
    std::string value(size, '\0');
    // The second call returns the length without the terminator, and the resize trims that spare
    // byte.
    value.resize(GetEnvironmentVariableA(name.c_str(), value.data(), size));
    out += value;
    p = close + 1;
  }
  // Returned whether or not the text was copied, so a caller can ask for the size first.
  DWORD needed = (DWORD)out.size() + 1;
  if (lpDst && nSize >= needed) memcpy(lpDst, out.c_str(), needed);
  return needed;
}

BOOL SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue) {
  if (!lpName || !*lpName || strchr(lpName, '=')) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string name = platform::GbkToUtf8(lpName);
  // A null value removes the variable; otherwise an existing one is overwritten.
  int rc = lpValue ? setenv(name.c_str(), platform::GbkToUtf8(lpValue).c_str(), 1) : unsetenv(name.c_str());
  return rc == 0;
}

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = 5;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 2600;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  strcpy(info->szCSDVersion, "Service Pack 3");
  // Only the larger size proves the caller's structure has these fields; writing them otherwise
  // would run past its end.
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA)) {
    auto* ex = static_cast<OSVERSIONINFOEXA*>(info);
    ex->wServicePackMajor = 3;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = 0x0100;  // single-user terminal services, as a workstation reports
    ex->wProductType = VER_NT_WORKSTATION;
    ex->wReserved = 0;
  }
  return TRUE;
}
