#pragma once
// Texts cut at a buffer's end by a copy that counts bytes may end in a lead byte without its trail
// byte; such a half character is dropped before the text is drawn or shown.
#include <cstring>

// The length of s without a dangling lead byte at its end.
inline int GbkTrimmedLength(const char* s, int len) {
  int i = 0, last = 0;
  while (i < len) {
    last = i;
    i += ((unsigned char)s[i] >= 0x81 && (unsigned char)s[i] <= 0xFE) ? 2 : 1;
  }
  return i > len ? last : len;
}
inline int GbkTrimmedLength(const char* s) { return GbkTrimmedLength(s, (int)strlen(s)); }
