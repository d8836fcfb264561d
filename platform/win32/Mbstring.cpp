/*
 * Implements the C runtime's multibyte string calls for double-byte text in code page 936, along
 * with byte-wise string helpers, number conversion and bounded formatting. The multibyte calls
 * step through text by character width, and must start from a character boundary because a trail
 * byte can have the value of a lead byte or an ASCII letter. The comparison calls share one
 * routine that takes a character limit and a byte limit, and the number calls share one digit
 * writer. The tokenizer alone keeps state between calls, separately for each thread.
 */
#include "win32/Mbstring.h"

#include "win32/Printf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using uchar = unsigned char;

// Lead bytes are 0x81 to 0xFE; 0x80 and 0xFF count as single bytes.
inline bool IsLead(uchar c) { return c >= 0x81 && c != 0xFF; }
// Folds ASCII letters only, whatever the locale, so lead bytes pass through unchanged.
inline uchar FoldLower(uchar c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
inline uchar FoldUpper(uchar c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// One character at s: its width in bytes (1 or 2; a lead byte before the terminator is 1) and
// its value (the double-byte value as lead << 8 | trail).
inline unsigned CharAt(const uchar* s, int* width) {
  // The bytes D6 D0 give width 2 and value 0xD6D0. Any nonzero byte is taken as the trail. The
  // s[1] test keeps a step by width from jumping over the terminator.
  if (IsLead(s[0]) && s[1]) {
    *width = 2;
    return (unsigned)s[0] << 8 | s[1];
  }
  *width = 1;
  return s[0];
}

// Double-byte values are 0x8100 or more, so their trail bytes are never folded as letters.
inline unsigned FoldChar(unsigned c) { return c < 0x100 ? FoldLower((uchar)c) : c; }

// Compares at most maxChars characters (or maxBytes bytes, whichever ends first).
int CompareChars(const uchar* a, const uchar* b, size_t maxChars, size_t maxBytes, bool noCase) {
  // One byte count serves both strings: the loop goes on only after equal values, and equal values
  // have equal widths.
  size_t used = 0;
  for (size_t n = 0; n < maxChars && used < maxBytes; ++n) {
    // A lead byte on the last counted byte: its trail lies past the count and is never read.
    if (used + 1 == maxBytes && (IsLead(a[0]) || IsLead(b[0]))) {
      // With maxBytes 3, 41 42 D6 D0 and 41 42 D6 D1 compare equal, as only the lead byte D6 is
      // counted.
      uchar x = noCase ? FoldLower(a[0]) : a[0], y = noCase ? FoldLower(b[0]) : b[0];
      return x == y ? 0 : (x < y ? -1 : 1);
    }
    int wa, wb;
    unsigned ca = CharAt(a, &wa), cb = CharAt(b, &wb);
    if (used + wa > maxBytes || used + wb > maxBytes) {
      // The byte count ends inside a double-byte character: compare what fits, bytewise.
      size_t left = maxBytes - used;
      for (size_t i = 0; i < left; ++i) {
        uchar x = noCase ? FoldLower(a[i]) : a[i], y = noCase ? FoldLower(b[i]) : b[i];
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
      }
      return 0;
    }
    if (noCase) {
      ca = FoldChar(ca);
      cb = FoldChar(cb);
    }
    // Orders by numeric value, so double-byte characters sort after single bytes and a string
    // sorts after its own prefix.
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
    a += wa;
    b += wb;
    used += wa;
  }
  return 0;
}

// Matches whole characters, so a trail byte in the set does not match an equal single byte. The
// terminator is not a member, and an empty set matches nothing.
bool InSet(const uchar* set, unsigned c) {
  for (const uchar* p = set; *p;) {
    int w;
    if (CharAt(p, &w) == c) return true;
    p += w;
  }
  return false;
}

// Collects digits from the lowest up in tmp, then copies them out in reverse. The do loop makes
// zero come out as "0", and 72 bytes are enough for the 64 digits of radix 2. A radix outside 2 to
// 36 gives an empty string.
char* ToText(UINT64 magnitude, bool negative, char* buf, int radix) {
  if (radix < 2 || radix > 36) {
    buf[0] = '\0';
    return buf;
  }
  char tmp[72];
  int n = 0;
  do {
    unsigned d = (unsigned)(magnitude % radix);
    tmp[n++] = (char)(d < 10 ? '0' + d : 'a' + d - 10);
    magnitude /= radix;
  } while (magnitude);
  char* p = buf;
  if (negative) *p++ = '-';
  while (n) *p++ = tmp[--n];
  *p = '\0';
  return buf;
}

}  // namespace

// The range test is needed because the cast drops the high bits: 0x1D6 would otherwise pass as D6.
int _ismbblead(unsigned int c) { return IsLead((uchar)c) && c < 0x100; }
int _ismbbtrail(unsigned int c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }
int _getmbcp() { return 936; }

// Walks from start, since the byte value alone cannot tell a lead from a trail. In D6 D0 41,
// offset 0 gives -1; for offset 1 the walk steps from 0 to 2 and the result is 0. A position
// beyond the terminator also gives 0.
int _ismbslead(const unsigned char* start, const unsigned char* current) {
  for (const uchar* p = start; *p && p <= current;) {
    int w;
    CharAt(p, &w);
    if (p == current) return w == 2 ? -1 : 0;
    p += w;
  }
  return 0;
}

// The same walk as _ismbslead, but it reports the second byte of a pair: offset 1 of D6 D0 gives
// -1.
int _ismbstrail(const unsigned char* start, const unsigned char* current) {
  for (const uchar* p = start; *p && p <= current;) {
    int w;
    CharAt(p, &w);
    if (w == 2 && p + 1 == current) return -1;
    p += w;
  }
  return 0;
}

// A ctype of 1 asks about a byte in trail position; other values ask about a byte that starts a
// character.
int _mbbtype(unsigned char c, int ctype) {
  if (ctype == 1) return _ismbbtrail(c) ? _MBC_TRAIL : _MBC_ILLEGAL;
  return IsLead(c) ? _MBC_LEAD : _MBC_SINGLE;
}

// The terminator has width 1, so a call there steps past the end; loops must test the byte first.
unsigned char* _mbsinc(const unsigned char* current) {
  int w;
  CharAt(current, &w);
  return const_cast<uchar*>(current + w);
}

unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current) {
  if (!start || !current || current <= start) return nullptr;
  // Lead bytes are also valid trail bytes, so the boundary is found by walking from the start.
  const uchar* p = start;
  for (;;) {
    int w;
    CharAt(p, &w);
    // For D6 D0 41, both offset 2 and offset 1 lead back to offset 0, so a position inside a pair
    // yields that pair's start.
    if (p + w >= current) return const_cast<uchar*>(p);
    p += w;
  }
}

// Stops at the terminator when count exceeds the characters left.
unsigned char* _mbsninc(const unsigned char* str, size_t count) {
  if (!str) return nullptr;
  const uchar* p = str;
  while (count-- && *p) p = _mbsinc(p);
  return const_cast<uchar*>(p);
}

size_t _mbslen(const unsigned char* str) {
  size_t n = 0;
  for (const uchar* p = str; *p; p = _mbsinc(p)) ++n;
  return n;
}

// Turns a character count into bytes: for D6 D0 41, a count of 2 gives 3.
size_t _mbsnbcnt(const unsigned char* str, size_t count) {
  const uchar* p = str;
  while (count-- && *p) p = _mbsinc(p);
  return p - str;
}

// Turns a byte count into characters. A character that starts before the limit counts in full, so
// D6 D0 with count 1 gives 1.
size_t _mbsnccnt(const unsigned char* str, size_t count) {
  size_t n = 0;
  for (const uchar* p = str; *p && (size_t)(p - str) < count; p = _mbsinc(p)) ++n;
  return n;
}

unsigned int _mbsnextc(const unsigned char* str) {
  int w;
  return CharAt(str, &w);
}

int _mbscmp(const unsigned char* a, const unsigned char* b) {
  return CompareChars(a, b, SIZE_MAX, SIZE_MAX, false);
}
int _mbsicmp(const unsigned char* a, const unsigned char* b) {
  return CompareChars(a, b, SIZE_MAX, SIZE_MAX, true);
}
// SIZE_MAX switches off the character limit here; the calls that count characters switch off the
// byte limit instead.
int _mbsnbcmp(const unsigned char* a, const unsigned char* b, size_t count) {
  return CompareChars(a, b, SIZE_MAX, count, false);
}
int _mbsnbicmp(const unsigned char* a, const unsigned char* b, size_t count) {
  return CompareChars(a, b, SIZE_MAX, count, true);
}
int _mbsncmp(const unsigned char* a, const unsigned char* b, size_t chars) {
  return CompareChars(a, b, chars, SIZE_MAX, false);
}
int _mbsnicmp(const unsigned char* a, const unsigned char* b, size_t chars) {
  return CompareChars(a, b, chars, SIZE_MAX, true);
}
// Collation is plain code order, with no language rules.
int _mbscoll(const unsigned char* a, const unsigned char* b) { return _mbscmp(a, b); }
int _mbsicoll(const unsigned char* a, const unsigned char* b) { return _mbsicmp(a, b); }

unsigned char* _mbschr(const unsigned char* str, unsigned int c) {
  for (const uchar* p = str;; ) {
    int w;
    unsigned ch = CharAt(p, &w);
    // Tested before the end check, so searching for 0 returns the terminator.
    if (ch == c) return const_cast<uchar*>(p);
    if (!ch) return nullptr;
    p += w;
  }
}

unsigned char* _mbsrchr(const unsigned char* str, unsigned int c) {
  const uchar* found = nullptr;
  for (const uchar* p = str;; ) {
    int w;
    unsigned ch = CharAt(p, &w);
    // Runs before the end check, so a search for 0 finds the terminator here too.
    if (ch == c) found = p;
    if (!ch) return const_cast<uchar*>(found);
    p += w;
  }
}

// Compares bytes, but only from character boundaries, so a match cannot begin at a trail byte. An
// empty sub matches at str.
unsigned char* _mbsstr(const unsigned char* str, const unsigned char* sub) {
  const size_t n = std::strlen(reinterpret_cast<const char*>(sub));
  if (n == 0) return const_cast<uchar*>(str);
  for (const uchar* p = str; *p; p = _mbsinc(p))
    if (*p == *sub && std::strncmp(reinterpret_cast<const char*>(p),
                                   reinterpret_cast<const char*>(sub), n) == 0)
      return const_cast<uchar*>(p);
  return nullptr;
}

unsigned char* _mbspbrk(const unsigned char* str, const unsigned char* set) {
  for (const uchar* p = str; *p; p = _mbsinc(p)) {
    int w;
    if (InSet(set, CharAt(p, &w))) return const_cast<uchar*>(p);
  }
  return nullptr;
}

size_t _mbsspn(const unsigned char* str, const unsigned char* set) {
  const uchar* p = str;
  // CharAt sets w inside the condition, and the step then uses it. The result is in bytes, not
  // characters.
  for (int w; *p && InSet(set, CharAt(p, &w)); p += w) {}
  return p - str;
}

size_t _mbscspn(const unsigned char* str, const unsigned char* set) {
  const uchar* p = str;
  // The *p test is what ends the walk, because InSet never reports the terminator.
  for (int w; *p && !InSet(set, CharAt(p, &w)); p += w) {}
  return p - str;
}

// Writes into the caller's string, which must outlive the token sequence. With "a,,b" and the
// delimiter ",", the first call returns "a" and leaves next at ",b"; a call with null then skips
// the comma and returns "b", so runs of delimiters give no empty tokens.
unsigned char* _mbstok(unsigned char* str, const unsigned char* delims) {
  thread_local uchar* next = nullptr;
  uchar* p = str ? str : next;
  if (!p) return nullptr;
  p += _mbsspn(p, delims);
  if (!*p) {
    next = nullptr;
    return nullptr;
  }
  uchar* end = p + _mbscspn(p, delims);
  if (*end) {
    int w;
    CharAt(end, &w);
    // Clears both bytes of a double-byte delimiter.
    for (int i = 0; i < w; ++i) end[i] = '\0';
    next = end + w;
  } else {
    next = nullptr;
  }
  return p;
}

unsigned char* _mbsnbcpy(unsigned char* dst, const unsigned char* src, size_t count) {
  // Copies up to count bytes; a double-byte character cut by count is not copied half, and
  // the rest up to count is padded with zeros, as strncpy does.
  size_t i = 0;
  while (i < count && src[i]) {
    int w;
    CharAt(src + i, &w);
    // With D6 D0 and count 1 nothing is copied and dst[0] becomes zero. A source that fills count
    // exactly leaves dst without a terminator.
    if (i + w > count) break;
    for (int k = 0; k < w; ++k) dst[i + k] = src[i + k];
    i += w;
  }
  for (; i < count; ++i) dst[i] = '\0';
  return dst;
}

// Here chars counts characters, so dst may need twice as many bytes. For D6 D0 41 and chars 4,
// three bytes are copied and two zeros follow. A source of chars or more characters gets no
// terminator.
unsigned char* _mbsncpy(unsigned char* dst, const unsigned char* src, size_t chars) {
  size_t n = _mbsnbcnt(src, chars);
  std::memcpy(dst, src, n);
  // Pads with zeros up to the count in characters, like strncpy.
  for (size_t i = 0; i < chars - _mbsnccnt(src, n); ++i) dst[n + i] = '\0';
  return dst;
}

// Here count limits the source bytes, and a pair that would be cut is dropped. The terminator is
// always written, so dst needs room for its text, count bytes and one more.
unsigned char* _mbsnbcat(unsigned char* dst, const unsigned char* src, size_t count) {
  size_t len = std::strlen(reinterpret_cast<char*>(dst));
  size_t i = 0;
  while (i < count && src[i]) {
    int w;
    CharAt(src + i, &w);
    if (i + w > count) break;
    i += w;
  }
  std::memcpy(dst + len, src, i);
  dst[len + i] = '\0';
  return dst;
}

unsigned char* _mbsupr(unsigned char* str) {
  // Only a character's first byte is folded; lead bytes lie outside the letter range and trail
  // bytes are stepped over.
  for (uchar* p = str; *p; p = _mbsinc(p)) *p = FoldUpper(*p);
  return str;
}

unsigned char* _mbslwr(unsigned char* str) {
  for (uchar* p = str; *p; p = _mbsinc(p)) *p = FoldLower(*p);
  return str;
}

unsigned char* _mbsrev(unsigned char* str) {
  // Reverse the bytes, then put each double-byte pair back in order.
  size_t n = std::strlen(reinterpret_cast<char*>(str));
  // The copy is needed because writing from the back overwrites bytes not yet read. For 41 D6 D0,
  // 41 goes to offset 2, then the pair goes to offset 0 in its own order.
  std::string copy(reinterpret_cast<char*>(str), n);
  size_t out = n;
  for (size_t i = 0; i < n;) {
    int w;
    CharAt(reinterpret_cast<const uchar*>(copy.data()) + i, &w);
    out -= w;
    std::memcpy(str + out, copy.data() + i, w);
    i += w;
  }
  return str;
}

unsigned char* _mbsdup(const unsigned char* str) {
  return reinterpret_cast<uchar*>(_strdup(reinterpret_cast<const char*>(str)));
}

// Compares unsigned bytes without pairing them, so trail bytes in the letter range fold as well,
// unlike in _mbsicmp.
int _stricmp(const char* a, const char* b) {
  const uchar* x = reinterpret_cast<const uchar*>(a);
  const uchar* y = reinterpret_cast<const uchar*>(b);
  for (;; ++x, ++y) {
    uchar cx = FoldLower(*x), cy = FoldLower(*y);
    if (cx != cy) return cx < cy ? -1 : 1;
    if (!cx) return 0;
  }
}

// A count of 0 compares equal.
int _strnicmp(const char* a, const char* b, size_t count) {
  const uchar* x = reinterpret_cast<const uchar*>(a);
  const uchar* y = reinterpret_cast<const uchar*>(b);
  for (; count; --count, ++x, ++y) {
    uchar cx = FoldLower(*x), cy = FoldLower(*y);
    if (cx != cy) return cx < cy ? -1 : 1;
    if (!cx) return 0;
  }
  return 0;
}

int _strcmpi(const char* a, const char* b) { return _stricmp(a, b); }
int _stricoll(const char* a, const char* b) { return _stricmp(a, b); }

char* _strupr(char* str) {
  // Folds every byte in the letter range, trail bytes included; _mbsupr steps over those.
  for (char* p = str; *p; ++p) *p = (char)FoldUpper((uchar)*p);
  return str;
}

char* _strlwr(char* str) {
  for (char* p = str; *p; ++p) *p = (char)FoldLower((uchar)*p);
  return str;
}

char* _strrev(char* str) {
  size_t n = std::strlen(str);
  for (size_t i = 0; i < n / 2; ++i) std::swap(str[i], str[n - 1 - i]);
  return str;
}

// The copy comes from malloc, so the caller releases it with free. Null input or a failed
// allocation gives null.
char* _strdup(const char* str) {
  if (!str) return nullptr;
  size_t n = std::strlen(str) + 1;
  char* p = static_cast<char*>(std::malloc(n));
  if (p) std::memcpy(p, str, n);
  return p;
}

// Only radix 10 gives a sign; other radixes show the two's complement bits.
char* _itoa(int value, char* buf, int radix) {
  // Negating in 64-bit unsigned avoids overflow at the minimum: -2147483648 becomes the magnitude
  // 2147483648.
  if (radix == 10) return ToText(value < 0 ? 0 - (UINT64)value : (UINT64)value, value < 0, buf, radix);
  // The cast to UINT keeps the width at 32 bits, so -1 in radix 16 is "ffffffff".
  return ToText((UINT)value, false, buf, radix);
}
char* _ltoa(LONG value, char* buf, int radix) { return _itoa(value, buf, radix); }
char* _ultoa(ULONG value, char* buf, int radix) { return ToText(value, false, buf, radix); }
char* _i64toa(__int64 value, char* buf, int radix) {
  if (radix == 10) return ToText(value < 0 ? 0 - (UINT64)value : (UINT64)value, value < 0, buf, radix);
  return ToText((UINT64)value, false, buf, radix);
}
char* _ui64toa(UINT64 value, char* buf, int radix) { return ToText(value, false, buf, radix); }

__int64 _atoi64(const char* str) {
  // Like atoi: leading blanks, a sign, digits; stops at anything else; 0 for no digits.
  const uchar* p = reinterpret_cast<const uchar*>(str);
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  // Unsigned, so too many digits wrap modulo 2 to the 64th instead of overflowing a signed type.
  UINT64 v = 0;
  while (*p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
  return negative ? (__int64)(0 - v) : (__int64)v;
}

char* _gcvt(double value, int digits, char* buf) {
  // The runtime's %g-like form with the given significant digits; the point stays, so 1 is "1.".
  std::string s = platform::Format("%.*g", digits, value);
  // 100 becomes "100.", while text that already has a point or an exponent stays as it is.
  if (s.find_first_of(".e#") == std::string::npos) s += '.';
  std::memcpy(buf, s.c_str(), s.size() + 1);
  return buf;
}

// Formats the whole text first, then fits it. For "abc", count 4 copies the terminator too and
// returns 3, count 3 copies three bytes without one and returns 3, and count 2 copies "ab" and
// returns -1.
int _vsnprintf(char* buf, size_t count, const char* format, va_list args) {
  std::string s;
  platform::AppendFormatV(s, format, args);
  // As the runtime does: the terminator only when it fits; -1 when the text was cut.
  if (s.size() < count) {
    std::memcpy(buf, s.c_str(), s.size() + 1);
    return (int)s.size();
  }
  if (count) std::memcpy(buf, s.data(), count);
  return s.size() == count ? (int)count : -1;
}

int _snprintf(char* buf, size_t count, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = _vsnprintf(buf, count, format, ap);
  va_end(ap);
  return n;
}

// The length excludes the terminator, so a buffer needs one byte more. To format with the same
// arguments afterwards, the caller needs its own va_copy.
int _vscprintf(const char* format, va_list args) {
  std::string s;
  platform::AppendFormatV(s, format, args);
  return (int)s.size();
}

int _scprintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = _vscprintf(format, ap);
  va_end(ap);
  return n;
}

// Returns the longest byte length up to n that does not split a pair: D6 D0 D6 D0 with n 3 gives
// 2. Unlike CharAt, it leaves out a lead byte that stands before the terminator.
size_t TruncateGbk(const char* s, size_t n) {
  size_t i = 0;
  while (i < n && s[i]) {
    bool lead = IsLead((unsigned char)s[i]);
    if (lead && (i + 1 >= n || !s[i + 1])) break;  // its trail byte is not within the length
    i += lead ? 2 : 1;
  }
  return i;
}

