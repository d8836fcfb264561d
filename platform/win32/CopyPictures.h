#pragma once
// Many small pictures copied from one memory DC at once: a push's paint copies a kept picture for
// each of hundreds of changed cells, and a blit's own work (handles, scopes, the clip) would cost
// more than its few hundred pixels.
#include <cstddef>

#include "win32/Windows.h"

namespace platform {

// One copy: `width` x `height` from (`sx`, `sy`) on the source to (`x`, `y`) on the destination.
struct PictureCopy {
  int x, y, width, height, sx, sy;
};

// As BitBlt(to, x, y, width, height, from, sx, sy, SRCCOPY) for each copy, in their order.
BOOL CopyPictures(HDC to, HDC from, const PictureCopy* copies, size_t count);

}  // namespace platform
