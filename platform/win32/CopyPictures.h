#pragma once
// Many small pictures copied from one memory DC at once, and many small rectangles filled: a push's
// paint copies a kept picture for each of hundreds of changed cells and clears what their old looks
// leave, and a call's own work (handles, scopes, the clip) would cost more than its pixels.
#include <cstddef>

#include "win32/Windows.h"

namespace platform {

// One copy: `width` x `height` from (`sx`, `sy`) on the source to (`x`, `y`) on the destination.
struct PictureCopy {
  int x, y, width, height, sx, sy;
};

// As BitBlt(to, x, y, width, height, from, sx, sy, SRCCOPY) for each copy, in their order.
BOOL CopyPictures(HDC to, HDC from, const PictureCopy* copies, size_t count);
// As CDC::FillSolidRect(rect, color) for each rectangle, in their order; the background colour is
// left as it was.
BOOL FillSolidRects(HDC dc, const RECT* rects, size_t count, COLORREF color);

}  // namespace platform
