#include "win32/Surface.h"

#include "win32/LargePages.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Keeps what was drawn where the old and new sizes overlap, so a window that grows repaints only
// its new part.
void Surface::Resize(int w, int h, uint32_t fill) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == width && h == height) return;
  std::vector<uint32_t> next;
  platform::AssignLarge(next, (size_t)w * (size_t)h, fill);
  int cw = std::min(w, width), ch = std::min(h, height);
  for (int y = 0; cw > 0 && y < ch; ++y)
    std::memcpy(next.data() + (size_t)y * w, pixels.data() + (size_t)y * width, (size_t)cw * 4);
  pixels.swap(next);
  width = w;
  height = h;
}

}  // namespace platform
