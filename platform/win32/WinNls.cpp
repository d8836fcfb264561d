/*
 * Converts text between code pages and wide characters, and steps through, recases, copies,
 * compares and formats 8-bit strings. Both conversions check their arguments, turn the whole input
 * into a temporary string and let Deliver apply the output size rules. The stepping and case calls
 * go by GBK lead bytes, so that the second byte of a pair is not taken for a character of its own.
 * No state is kept here between calls; conversion failures are reported through SetLastError.
 */
#include "win32/WinNls.h"

#include "win32/ErrorApi.h"
#include "win32/Mbstring.h"
#include "win32/Printf.h"
#include "win32/TextCodecDetail.h"

#include <cstring>
#include <cwchar>
#include <string>

namespace {

enum class NlsPage { Gbk, Utf8, Unknown };

// The symbolic pages 0 to 3 all resolve to GBK. IsValidCodePage is narrower and accepts only the
// real numbers 936 and 65001.
NlsPage PageOf(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_MACCP:
    case CP_THREAD_ACP:
    case CP_GBK:
      return NlsPage::Gbk;
    case CP_UTF8:
      return NlsPage::Utf8;
    default:
      return NlsPage::Unknown;
  }
}

// Puts n units into the caller's buffer by the API's size rules.
template <class T>
int Deliver(const T* data, size_t n, T* out, int capacity) {
  // A zero capacity is a size query, answered before out is touched, so out may be null. For "A"
  // with its terminator n is 2: capacity 0 returns 2, capacity 1 fails with 0, and capacity 2
  // copies both units.
  if (capacity == 0) return (int)n;
  if ((size_t)capacity < n) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, data, n * sizeof(T));
  return (int)n;
}

inline bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

UINT GetACP() { return CP_GBK; }
UINT GetOEMCP() { return CP_GBK; }
BOOL IsValidCodePage(UINT codePage) { return codePage == CP_GBK || codePage == CP_UTF8; }

int MultiByteToWideChar(UINT codePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar) {
  const NlsPage page = PageOf(codePage);
  if (page == NlsPage::Unknown || !lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 ||
      cchWideChar < 0 || (cchWideChar > 0 && !lpWideCharStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the terminator is part of the input, so it is converted and counted in the result.
  // With an explicit count no terminator is added.
  const size_t n = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : (size_t)cbMultiByte;
  std::wstring wide;
  const std::string_view in(lpMultiByteStr, n);
  const bool clean = page == NlsPage::Gbk ? platform::detail::GbkToWide(in, wide)
                                       : platform::detail::Utf8ToWide(in, wide);
  // Without the flag, bad input is no failure: whatever the converter produced is delivered.
  if (!clean && (dwFlags & MB_ERR_INVALID_CHARS)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return Deliver(wide.data(), wide.size(), lpWideCharStr, cchWideChar);
}

int WideCharToMultiByte(UINT codePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar) {
  (void)dwFlags;
  const NlsPage page = PageOf(codePage);
  // UTF-8 refuses both default-character arguments, as Windows does, so they can be used only with
  // the GBK page.
  if (page == NlsPage::Unknown || !lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 ||
      cbMultiByte < 0 || (cbMultiByte > 0 && !lpMultiByteStr) ||
      (page == NlsPage::Utf8 && (lpDefaultChar || lpUsedDefaultChar))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t n = cchWideChar == -1 ? std::wcslen(lpWideCharStr) + 1 : (size_t)cchWideChar;
  std::string bytes;
  const std::wstring_view in(lpWideCharStr, n);
  bool clean;
  if (page == NlsPage::Gbk)
    clean = platform::detail::WideToGbk(in, bytes, lpDefaultChar ? *lpDefaultChar : '?');
  else
    clean = platform::detail::WideToUtf8(in, bytes);
  // Set before Deliver, so a size query or a call that fails for lack of room also reports whether
  // the conversion was clean.
  if (lpUsedDefaultChar) *lpUsedDefaultChar = clean ? FALSE : TRUE;
  return Deliver(bytes.data(), bytes.size(), lpMultiByteStr, cbMultiByte);
}

BOOL IsDBCSLeadByte(BYTE testChar) { return _ismbblead(testChar) ? TRUE : FALSE; }

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar) {
  return PageOf(codePage) == NlsPage::Gbk && _ismbblead(testChar) ? TRUE : FALSE;
}

LPSTR CharNext(LPCSTR lpsz) {
  // Stays on the terminator, so a loop that keeps stepping does not run past the end of the
  // string.
  if (!*lpsz) return const_cast<LPSTR>(lpsz);
  return reinterpret_cast<LPSTR>(_mbsinc(reinterpret_cast<const unsigned char*>(lpsz)));
}

LPSTR CharPrev(LPCSTR lpszStart, LPCSTR lpszCurrent) {
  if (lpszCurrent <= lpszStart) return const_cast<LPSTR>(lpszStart);
  return reinterpret_cast<LPSTR>(_mbsdec(reinterpret_cast<const unsigned char*>(lpszStart),
                                         reinterpret_cast<const unsigned char*>(lpszCurrent)));
}

LPSTR CharNextExA(WORD codePage, LPCSTR lpCurrentChar, DWORD) {
  if (PageOf(codePage) == NlsPage::Gbk) return CharNext(lpCurrentChar);
  // Pages other than GBK, UTF-8 included, step by one byte.
  return const_cast<LPSTR>(*lpCurrentChar ? lpCurrentChar + 1 : lpCurrentChar);
}

LPSTR CharPrevExA(WORD codePage, LPCSTR lpStart, LPCSTR lpCurrentChar, DWORD) {
  if (PageOf(codePage) == NlsPage::Gbk) return CharPrev(lpStart, lpCurrentChar);
  return const_cast<LPSTR>(lpCurrentChar > lpStart ? lpCurrentChar - 1 : lpStart);
}

DWORD CharUpperBuff(LPSTR lpsz, DWORD cchLength) {
  for (DWORD i = 0; i < cchLength; ++i) {
    // A GBK trail byte can have the value of an ASCII letter: in 0x81 0x61 the second byte looks
    // like 'a' and must stay. A lead byte in the last position has no partner within the count, so
    // nothing is skipped.
    if (_ismbblead((unsigned char)lpsz[i]) && i + 1 < cchLength) {
      ++i;
      continue;
    }
    if (IsLowerLetter(lpsz[i])) lpsz[i] -= 32;
  }
  return cchLength;
}

DWORD CharLowerBuff(LPSTR lpsz, DWORD cchLength) {
  for (DWORD i = 0; i < cchLength; ++i) {
    if (_ismbblead((unsigned char)lpsz[i]) && i + 1 < cchLength) {
      ++i;
      continue;
    }
    if (IsUpperLetter(lpsz[i])) lpsz[i] += 32;
  }
  return cchLength;
}

LPSTR CharUpper(LPSTR lpsz) {
  // A value with no bits above the low 16 is a character, not an address, and must not be
  // dereferenced. Its low byte is recased and returned in the pointer: 0x61 gives 0x41.
  if (((UINT_PTR)lpsz >> 16) == 0) {
    char c = (char)(UINT_PTR)lpsz;
    return (LPSTR)(UINT_PTR)(BYTE)(IsLowerLetter(c) ? c - 32 : c);
  }
  CharUpperBuff(lpsz, (DWORD)std::strlen(lpsz));
  return lpsz;
}

LPSTR CharLower(LPSTR lpsz) {
  if (((UINT_PTR)lpsz >> 16) == 0) {
    char c = (char)(UINT_PTR)lpsz;
    return (LPSTR)(UINT_PTR)(BYTE)(IsUpperLetter(c) ? c + 32 : c);
  }
  CharLowerBuff(lpsz, (DWORD)std::strlen(lpsz));
  return lpsz;
}

int lstrlen(LPCSTR lpString) { return lpString ? (int)std::strlen(lpString) : 0; }

LPSTR lstrcpy(LPSTR lpString1, LPCSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  return std::strcpy(lpString1, lpString2);
}

// iMaxLength counts the terminator: "abcdef" with 4 gives "abc". A limit of zero or less leaves
// the target untouched, without a terminator.
LPSTR lstrcpyn(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
  if (!lpString1 || !lpString2) return nullptr;
  if (iMaxLength <= 0) return lpString1;
  int i = 0;
  for (; i < iMaxLength - 1 && lpString2[i]; ++i) lpString1[i] = lpString2[i];
  lpString1[i] = '\0';
  return lpString1;
}

LPSTR lstrcat(LPSTR lpString1, LPCSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  return std::strcat(lpString1, lpString2);
}

namespace {

// Word-sort order for the Latin letters: case only breaks ties, lower case first.
int WordCompare(LPCSTR a, LPCSTR b, bool ignoreCase) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a ? a : "");
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b ? b : "");
  const int primary = _mbsicmp(x, y);
  if (primary != 0 || ignoreCase) return primary;
  // Reached only when the strings are equal apart from case, so x and y advance together and the
  // first differing byte decides. "ab" against "Ab" gives -1, because the lower-case letter is on
  // the left.
  for (; *x; ++x, ++y) {
    if (*x == *y) continue;
    // Same letter in another case: lower case sorts first.
    return IsLowerLetter((char)*x) ? -1 : 1;
  }
  return 0;
}

}  // namespace

int lstrcmp(LPCSTR lpString1, LPCSTR lpString2) { return WordCompare(lpString1, lpString2, false); }
int lstrcmpi(LPCSTR lpString1, LPCSTR lpString2) { return WordCompare(lpString1, lpString2, true); }

int wvsprintf(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) {
  std::string out;
  platform::AppendFormatV(out, lpFmt, arglist, platform::PrintfDialect::WinUser);
  // The text is formatted in full and then cut, so lpOut needs room for up to 1025 bytes,
  // terminator included.
  if (out.size() > 1024) out.resize(1024);
  std::memcpy(lpOut, out.c_str(), out.size() + 1);
  return (int)out.size();
}

int wsprintf(LPSTR lpOut, LPCSTR lpFmt, ...) {
  va_list ap;
  va_start(ap, lpFmt);
  int n = wvsprintf(lpOut, lpFmt, ap);
  va_end(ap);
  return n;
}
