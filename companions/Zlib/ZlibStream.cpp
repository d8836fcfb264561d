/*
 * Thin wrappers over zlib's one-shot calls, each working on a whole buffer in memory and keeping
 * no state between calls.
 */
#include "companions/Zlib/ZlibStream.h"

#include <zlib.h>

namespace companions {

int UncompressStream(void* dest, unsigned long* destLength, const void* source, unsigned long sourceLength) {
  uLongf out = *destLength;
  const int rc = uncompress(static_cast<Bytef*>(dest), &out, static_cast<const Bytef*>(source), sourceLength);
  *destLength = out;
  return rc;
}

std::vector<unsigned char> CompressStream(const void* source, size_t length) {
  // compressBound gives the worst-case size, so the output fits; the resize below trims it.
  uLongf size = compressBound(length);
  std::vector<unsigned char> out(size);
  if (compress(out.data(), &size, static_cast<const Bytef*>(source), length) != Z_OK) return {};
  out.resize(size);
  return out;
}

}  // namespace companions
