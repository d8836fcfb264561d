/*
 * Measures painted pixels for tests: one function tallies the distinct values inside a rectangle,
 * the other folds a picture into one number. Both treat the pixel vector as rows of
 * `surface.width` values with no padding and compare all 32 bits, so two values that differ only
 * in the top byte count as different.
 */
#include "testing/PixelCounts.h"

#include <algorithm>
#include <unordered_map>

namespace platform {

ColourCounts CountColours(const Surface& surface, const RECT& rect) {
  ColourCounts out;
  // Columns -5 to 10 on a surface 8 wide become 0 to 7; a rectangle wholly outside returns zeros.
  const int left = std::max(0, (int)rect.left), right = std::min(surface.width, (int)rect.right);
  const int top = std::max(0, (int)rect.top), bottom = std::min(surface.height, (int)rect.bottom);
  if (left >= right || top >= bottom) return out;
  std::unordered_map<uint32_t, size_t> counts;
  for (int y = top; y < bottom; ++y) {
    const uint32_t* row = surface.pixels.data() + (size_t)y * (size_t)surface.width;
    // Runs of one value are counted together: most of a window is its background.
    for (int x = left; x < right;) {
      const uint32_t value = row[x];
      int end = x + 1;
      while (end < right && row[end] == value) ++end;
      counts[value] += (size_t)(end - x);
      x = end;
    }
  }
  out.colours = counts.size();
  out.pixels = (size_t)(right - left) * (size_t)(bottom - top);
  for (const auto& entry : counts) out.mostCommon = std::max(out.mostCommon, entry.second);
  return out;
}

uint64_t HashPixels(const Surface& surface, const RECT& except) {
  uint64_t hash = 1469598103934665603ULL;
  for (int y = 0; y < surface.height; ++y) {
    const uint32_t* row = surface.pixels.data() + (size_t)y * (size_t)surface.width;
    const bool cut = y >= except.top && y < except.bottom;
    for (int x = 0; x < surface.width; ++x) {
      if (cut && x >= except.left && x < except.right) continue;
      // Pixels left out do not enter the hash, so two hashes compare only when taken with the same
      // `except`.
      hash = (hash ^ row[x]) * 1099511628211ULL;
    }
  }
  return hash;
}

}  // namespace platform
