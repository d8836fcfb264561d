#pragma once
// Cutting GBK text without parting a lead byte from its trail byte.

// The largest byte count, at most maxBytes, that ends on a character boundary of s (of length len).
inline int GbkWholeLength(const char* s, int len, int maxBytes) {
  if (maxBytes >= len) return len;
  int i = 0;
  while (i < maxBytes) {
    unsigned char c = (unsigned char)s[i];
    int step = (c >= 0x81 && c <= 0xFE && i + 1 < len) ? 2 : 1;
    if (i + step > maxBytes) break;
    i += step;
  }
  return i;
}
