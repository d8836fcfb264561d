#pragma once
// Cutting GBK text without parting a lead byte from its trail byte.
#include "uikit/GbkTrim.h"

// The largest byte count, at most maxBytes, that ends on a character boundary of s (of length len).
inline int GbkWholeLength(const char* s, int len, int maxBytes) {
  return maxBytes >= len ? len : GbkTrimmedLength(s, maxBytes < 0 ? 0 : maxBytes);
}
