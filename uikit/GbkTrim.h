#pragma once
// Texts cut at a buffer's end by a copy that counts bytes may end in a lead byte without its trail
// byte; such a half character is dropped before the text is drawn or shown.
#include <cstring>

#include "win32/Mbstring.h"

// The length of s without a dangling lead byte at its end.
inline int GbkTrimmedLength(const char* s, int len) { return len <= 0 ? 0 : (int)TruncateGbk(s, (size_t)len); }
inline int GbkTrimmedLength(const char* s) { return GbkTrimmedLength(s, (int)strlen(s)); }
