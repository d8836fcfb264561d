/*
 * Copies, trims, compares and tokenizes 8-bit text, much of it in fixed-width fields that may lack
 * a terminator. The copy and number functions measure their source through BoundedStrLen, which
 * keeps them inside such a field. Pattern lists are cut into single patterns for WildcardCompare,
 * whose 0 means a match. Only NextToken keeps state between calls, one stack of open texts per
 * thread.
 */
#include "foundation/TextRoutines.h"

#include <cstdlib>
#include <cstring>

// The limit is tested before the character is read, so a full field without a terminator is not
// read past its end. A null text counts as empty.
int BoundedStrLen(const char* text, int limit) {
  if (!text) return 0;
  int n = 0;
  while ((limit < 0 || n < limit) && text[n]) ++n;
  return n;
}

char* CopyTrimRight(char* dst, const char* src, int n) {
  int len = BoundedStrLen(src, n);
  while (len > 0 && src[len - 1] == ' ') --len;
  std::memcpy(dst, src, len);
  dst[len] = 0;
  return dst;
}

void PadCopy(char* dst, const char* src, int n) {
  if (n <= 0) return;
  std::memset(dst, ' ', n);
  std::memcpy(dst, src, BoundedStrLen(src, n));
}

int CopyField(char* dst, int fieldSize, const char* src, int srcLen, BOOL trimRight) {
  if (!dst || fieldSize <= 0) return 0;
  int len = src ? (srcLen < 0 ? (int)std::strlen(src) : BoundedStrLen(src, srcLen)) : 0;
  if (trimRight)
    while (len > 0 && (src[len - 1] == ' ' || src[len - 1] == '\t' || src[len - 1] == '\r' ||
                       src[len - 1] == '\n'))
      --len;
  if (len > fieldSize) len = fieldSize;
  std::memcpy(dst, src, len);
  // A text that fills the field leaves no terminator, so readers must bound it by the field size.
  if (len < fieldSize) dst[len] = 0;
  return len;
}

int CopyZeroPadded(char* dst, const char* src, int n) {
  if (!dst || n <= 0) return 0;
  std::memset(dst, 0, n);
  const int len = BoundedStrLen(src, n);
  if (len > 0) std::memcpy(dst, src, len);  // a null src copies nothing
  return len;
}

int CopyZeroTerminated(char* dst, const char* src, int size) {
  if (!dst || size <= 0) return 0;
  // With size 1 this copies nothing and returns 0; the terminator is then stored below.
  const int len = CopyZeroPadded(dst, src, size - 1);
  dst[size - 1] = 0;
  return len;
}

char* TrimRightSpaces(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
  return text;
}

char* TrimLeftSpaces(char* text) {
  size_t skip = 0;
  while (text[skip] == ' ') ++skip;
  // Source and target overlap, hence memmove; the extra byte moves the terminator along.
  if (skip) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
  return text;
}

char* TrimSpaces(char* text) { return TrimLeftSpaces(TrimRightSpaces(text)); }

char* PrependChar(char* text, char c) {
  std::memmove(text + 1, text, std::strlen(text) + 1);
  text[0] = c;
  return text;
}

// The grouped text is built in a local buffer and copied back over the digits, leaving a minus
// sign in place. Whole digits are grouped from the point leftwards, decimals from the point
// rightwards.
char* InsertThousandsSeparators(char* text, char separator) {
  char* digits = text + (text[0] == '-' ? 1 : 0);
  char* point = std::strchr(digits, '.');
  size_t intLen = point ? (size_t)(point - digits) : std::strlen(digits);
  char out[512];
  size_t o = 0;
  for (size_t i = 0; i < intLen && o < sizeof out - 2; ++i) {
    // For "1234567" intLen is 7, so separators go in before i = 1 and i = 4: "1,234,567".
    if (i > 0 && (intLen - i) % 3 == 0) out[o++] = separator;
    out[o++] = digits[i];
  }
  if (point) {
    out[o++] = '.';
    const char* frac = point + 1;
    for (size_t i = 0; frac[i] && o < sizeof out - 2; ++i) {
      if (i > 0 && i % 3 == 0) out[o++] = separator;
      out[o++] = frac[i];
    }
  }
  out[o] = 0;
  std::memcpy(digits, out, o + 1);
  return text;
}

namespace {
int Fold(char c) {
  // Unsigned values make bytes from 0x80 sort after ASCII instead of turning negative; only A to Z
  // are folded.
  unsigned char u = (unsigned char)c;
  return (u >= 'A' && u <= 'Z') ? u + 32 : u;
}
// After a star on one side, the other side skips to the next occurrence of the character that
// follows the star; no backtracking.
bool SkipStar(const char*& star, const char*& other) {
  ++star;
  // A star at the very end matches whatever is left, so the caller can stop with 0.
  if (!*star) return true;
  if (*star != '?')
    while (*other && Fold(*other) != Fold(*star)) ++other;
  return false;
}
}  // namespace

int WildcardCompare(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  while (*a && *b) {
    if (*a == '*') {
      if (SkipStar(a, b)) return 0;
      continue;
    }
    if (*b == '*') {
      if (SkipStar(b, a)) return 0;
      continue;
    }
    if (*a != '?' && *b != '?') {
      int x = Fold(*a), y = Fold(*b);
      if (x != y) return x < y ? -1 : 1;
    }
    ++a;
    ++b;
  }
  while (*a == '*') ++a;
  while (*b == '*') ++b;
  // Stars left at the end stand for an empty run, so "ab*" matches "ab". Any other remainder makes
  // its side the larger one.
  if (!*a && !*b) return 0;
  return *a ? 1 : -1;
}

// Tries the patterns from left to right and stops at the first match. For "SH*;SZ*" and "SZ01" the
// first gives -1, the second 0. Without a match the result is that of the last pattern.
int MatchAnyPattern(const char* patterns, char separator, const char* text) {
  if (!patterns || !*patterns) return 0;
  int result = 0;
  const char* p = patterns;
  while (true) {
    const char* end = std::strchr(p, separator);
    size_t len = end ? (size_t)(end - p) : std::strlen(p);
    char one[260];
    // A longer pattern is compared by its first 259 characters only.
    if (len >= sizeof one) len = sizeof one - 1;
    std::memcpy(one, p, len);
    one[len] = 0;
    result = WildcardCompare(one, text);
    if (result == 0 || !end) return result;
    p = end + 1;
  }
}

namespace {
// Gives atof and atol the terminated text they need, since a record field may run straight into
// the next one. The result points into buf, and skipped blanks count toward the length.
const char* NumberCopy(const char* text, int length, char (&buf)[32]) {
  int n = BoundedStrLen(text, length < 0 ? 31 : (length > 31 ? 31 : length));
  std::memcpy(buf, text, n);
  buf[n] = 0;
  const char* p = buf;
  while (*p == ' ') ++p;
  return p;
}
}  // namespace

double TextToDouble(const char* text, int length) {
  if (!text) return 0;
  char buf[32];
  return std::atof(NumberCopy(text, length, buf));
}

long TextToLong(const char* text, int length) {
  if (!text) return 0;
  char buf[32];
  return std::atol(NumberCopy(text, length, buf));
}

namespace {
// Each thread keeps its own levels, so a worker's walk never disturbs the UI thread's.
struct TokenLevels {
  // Only the entries below depth hold a position.
  char* next[10];
  int depth = 0;
};
thread_local TokenLevels t_tokens;
}  // namespace

// A level closes only when its text runs out, so a caller should go on until null; otherwise a
// later null call continues the abandoned text instead of the outer one.
char* NextToken(char* text, const char* delimiters) {
  TokenLevels& t = t_tokens;
  if (text) {
    if (t.depth == 10) return nullptr;
    t.next[t.depth++] = text;
  }
  if (t.depth == 0) return nullptr;
  // A reference, so that the steps below are stored in the level for the next call.
  char*& p = t.next[t.depth - 1];
  p += std::strspn(p, delimiters);
  if (!*p) {
    --t.depth;
    return nullptr;
  }
  char* token = p;
  p += std::strcspn(p, delimiters);
  // Steps past the cut delimiter. At the end of the text p stays on the terminator, and the next
  // call closes the level.
  if (*p) *p++ = 0;
  return token;
}
