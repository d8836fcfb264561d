#pragma once
// The layer's stand-in of the OLE picture loader: a still picture read from file bytes (GIF
// through giflib, JPEG through libjpeg-turbo, PNG through libpng, BMP through the layer's bitmap
// reader) as a 32-bit
// DIB section with premultiplied alpha, 0 where the picture is transparent. Draw it with
// AlphaBlend (AC_SRC_ALPHA). A GIF gives its first image at that image's own size.
#include "win32/WinDef.h"

// Null for data that is none of these formats or is damaged; never reads past `size`.
HBITMAP LoadPictureBitmap(const void* data, DWORD size, SIZE* pixelSize);

namespace platform {
// An RGB DIB section whose rows run top-down; null when it cannot be made. *bits receives its
// pixels (rows padded to 4 bytes).
HBITMAP CreateTopDownDib(int width, int height, int bitCount, void** bits);
}  // namespace platform
