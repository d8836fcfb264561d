#pragma once
// The zlib streams of compressed answers. Wrapped here so the program never sees the library's
// header.
#include <cstddef>
#include <vector>

namespace companions {

// zlib's uncompress: 0 on success with *destLength set to the bytes written; zlib's negative
// codes otherwise (a destination too small, a broken stream).
int UncompressStream(void* dest, unsigned long* destLength, const void* source, unsigned long sourceLength);

// A zlib stream of the bytes (what the quote server sends as a compressed answer).
std::vector<unsigned char> CompressStream(const void* source, size_t length);

}  // namespace companions
