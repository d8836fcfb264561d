#pragma once
// Code pages and the 8-bit string calls of the Windows API. The ANSI code page is 936 (GBK);
// UTF-8 (65001) is offered for conversions. Wide text (WCHAR) is UTF-32 here, one unit per
// character.
#include "win32/StringTable.h"
#include "win32/WinDef.h"

#include <cstdarg>

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_GBK 936
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_COMPOSITECHECK 0x00000200
#define WC_DEFAULTCHAR 0x00000040
#define WC_NO_BEST_FIT_CHARS 0x00000400
#define WC_ERR_INVALID_CHARS 0x00000080

#ifndef ERROR_NO_UNICODE_TRANSLATION
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#endif

UINT GetACP();
UINT GetOEMCP();
BOOL IsValidCodePage(UINT codePage);

// Conversions. cbMultiByte / cchWideChar of -1 means "up to and with the terminator". A zero
// output size asks for the size needed; an output too small fails with
// ERROR_INSUFFICIENT_BUFFER.
int MultiByteToWideChar(UINT codePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar);
int WideCharToMultiByte(UINT codePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar);

// Double-byte characters.
BOOL IsDBCSLeadByte(BYTE testChar);
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar);
LPSTR CharNext(LPCSTR lpsz);
LPSTR CharPrev(LPCSTR lpszStart, LPCSTR lpszCurrent);
LPSTR CharNextExA(WORD codePage, LPCSTR lpCurrentChar, DWORD dwFlags);
LPSTR CharPrevExA(WORD codePage, LPCSTR lpStart, LPCSTR lpCurrentChar, DWORD dwFlags);
#define CharNextA CharNext
#define CharPrevA CharPrev

// Case of single-byte letters; double-byte characters are left as they are. A "string" whose
// pointer value is below 0x10000 is one character, changed and returned in the pointer.
LPSTR CharUpper(LPSTR lpsz);
LPSTR CharLower(LPSTR lpsz);
DWORD CharUpperBuff(LPSTR lpsz, DWORD cchLength);
DWORD CharLowerBuff(LPSTR lpsz, DWORD cchLength);
#define CharUpperA CharUpper
#define CharLowerA CharLower

// The lstr calls accept null pointers as Windows does: lstrlen(NULL) is 0, a copy to or from
// NULL returns NULL. lstrcmp / lstrcmpi order like the user locale's word sort for Latin text:
// letters compare without case first, then lower case before upper case.
int lstrlen(LPCSTR lpString);
LPSTR lstrcpy(LPSTR lpString1, LPCSTR lpString2);
LPSTR lstrcpyn(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
LPSTR lstrcat(LPSTR lpString1, LPCSTR lpString2);
int lstrcmp(LPCSTR lpString1, LPCSTR lpString2);
int lstrcmpi(LPCSTR lpString1, LPCSTR lpString2);
#define lstrlenA lstrlen
#define lstrcpyA lstrcpy
#define lstrcpynA lstrcpyn
#define lstrcatA lstrcat
#define lstrcmpA lstrcmp
#define lstrcmpiA lstrcmpi

// wsprintf writes at most 1024 bytes and the terminator, and knows no floating point
// ("%f" prints "f" and takes no argument). Returns the bytes written.
int wsprintf(LPSTR lpOut, LPCSTR lpFmt, ...);
int wvsprintf(LPSTR lpOut, LPCSTR lpFmt, va_list arglist);
#define wsprintfA wsprintf
#define wvsprintfA wvsprintf
