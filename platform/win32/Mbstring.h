#pragma once
// The C runtime's multibyte string calls for code page 936 (GBK), the runtime's code page from
// start-up, and the few non-standard string helpers of that runtime the system calls.
// A lead byte is 0x81-0xFE; a character is a lead byte and the byte after it unless that byte
// is the terminator. Case changes and no-case compares touch single-byte letters only.
#include "win32/WinDef.h"

#include <cstdarg>

// The longest length up to `n` that ends on a character boundary of `s` (stops at a terminator):
// a text cut at a byte count keeps no lead byte without its trail byte.
size_t TruncateGbk(const char* s, size_t n);

// Lead and trail byte tests.
int _ismbblead(unsigned int c);
int _ismbbtrail(unsigned int c);
int _ismbslead(const unsigned char* start, const unsigned char* current);
int _ismbstrail(const unsigned char* start, const unsigned char* current);
int _mbbtype(unsigned char c, int ctype);
int _getmbcp();
#define _MBC_SINGLE 0
#define _MBC_LEAD 1
#define _MBC_TRAIL 2
#define _MBC_ILLEGAL (-1)

// Walking.
unsigned char* _mbsinc(const unsigned char* current);
unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current);
unsigned char* _mbsninc(const unsigned char* str, size_t count);
size_t _mbslen(const unsigned char* str);
size_t _mbsnbcnt(const unsigned char* str, size_t count);
size_t _mbsnccnt(const unsigned char* str, size_t count);
unsigned int _mbsnextc(const unsigned char* str);

// Comparing: byte order, with the double-byte value as one unit.
int _mbscmp(const unsigned char* a, const unsigned char* b);
int _mbsicmp(const unsigned char* a, const unsigned char* b);
int _mbsnbcmp(const unsigned char* a, const unsigned char* b, size_t count);
int _mbsnbicmp(const unsigned char* a, const unsigned char* b, size_t count);
int _mbsncmp(const unsigned char* a, const unsigned char* b, size_t chars);
int _mbsnicmp(const unsigned char* a, const unsigned char* b, size_t chars);
int _mbscoll(const unsigned char* a, const unsigned char* b);
int _mbsicoll(const unsigned char* a, const unsigned char* b);

// Searching: matches start on character boundaries only, so a trail byte is never found as
// the single-byte character of the same value.
unsigned char* _mbschr(const unsigned char* str, unsigned int c);
unsigned char* _mbsrchr(const unsigned char* str, unsigned int c);
unsigned char* _mbsstr(const unsigned char* str, const unsigned char* sub);
unsigned char* _mbspbrk(const unsigned char* str, const unsigned char* set);
size_t _mbsspn(const unsigned char* str, const unsigned char* set);
size_t _mbscspn(const unsigned char* str, const unsigned char* set);
unsigned char* _mbstok(unsigned char* str, const unsigned char* delims);

// Copying and changing.
unsigned char* _mbsnbcpy(unsigned char* dst, const unsigned char* src, size_t count);
unsigned char* _mbsncpy(unsigned char* dst, const unsigned char* src, size_t chars);
unsigned char* _mbsnbcat(unsigned char* dst, const unsigned char* src, size_t count);
unsigned char* _mbsupr(unsigned char* str);
unsigned char* _mbslwr(unsigned char* str);
unsigned char* _mbsrev(unsigned char* str);
unsigned char* _mbsdup(const unsigned char* str);

// Runtime helpers outside the C standard.
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);
int _strcmpi(const char* a, const char* b);
int _stricoll(const char* a, const char* b);
char* _strupr(char* str);
char* _strlwr(char* str);
char* _strrev(char* str);
char* _strdup(const char* str);
char* _itoa(int value, char* buf, int radix);
char* _ltoa(LONG value, char* buf, int radix);
char* _ultoa(ULONG value, char* buf, int radix);
char* _i64toa(__int64 value, char* buf, int radix);
char* _ui64toa(UINT64 value, char* buf, int radix);
__int64 _atoi64(const char* str);
char* _gcvt(double value, int digits, char* buf);
int _snprintf(char* buf, size_t count, const char* format, ...);
int _vsnprintf(char* buf, size_t count, const char* format, va_list args);
int _scprintf(const char* format, ...);
int _vscprintf(const char* format, va_list args);
// The older names the runtime also answers to.
inline int stricmp(const char* a, const char* b) { return _stricmp(a, b); }
inline int strnicmp(const char* a, const char* b, size_t n) { return _strnicmp(a, b, n); }
inline char* strupr(char* s) { return _strupr(s); }
inline char* strlwr(char* s) { return _strlwr(s); }
inline char* itoa(int v, char* buf, int radix) { return _itoa(v, buf, radix); }
inline char* ltoa(LONG v, char* buf, int radix) { return _ltoa(v, buf, radix); }
