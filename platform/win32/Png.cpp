/*
 * Writes pixels to disk as an 8-bit RGB PNG, without alpha. The overload for a device context
 * copies its target into a Surface and passes that to the one that does the writing.
 */
#include <png.h>

#include <cstdio>
#include <vector>

#include "win32/GdiObjects.h"
#include "win32/RecordingDC.h"

namespace platform {

bool SavePng(const Surface& s, const char* path) {
  if (!path || s.width <= 0 || s.height <= 0) return false;
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // An error in the libpng calls below jumps back here, so the unfinished file is closed and
  // removed.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    std::remove(path);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, (png_uint_32)s.width, (png_uint_32)s.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row((size_t)s.width * 3);
  for (int y = 0; y < s.height; ++y) {
    const uint32_t* p = s.pixels.data() + (size_t)y * s.width;
    for (int x = 0; x < s.width; ++x) {
      // The pixel 0x112233 is written as the bytes 11 22 33: red, green, blue.
      row[3 * x] = (png_byte)(p[x] >> 16);
      row[3 * x + 1] = (png_byte)(p[x] >> 8);
      row[3 * x + 2] = (png_byte)p[x];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the buffered bytes, so a full disk may show up just here; its result decides.
  return std::fclose(f) == 0;
}

bool SavePng(HDC hdc, const char* path) {
  gdi::DC* dc = gdi::AsDC(hdc);
  if (!dc) return false;
  gdi::PixelView v = dc->Target();
  // A context without a valid target has no pixels to save.
  if (!v.Valid()) return false;
  Surface s;
  s.Resize(v.width, v.height);
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x) s.Row(y)[x] = v.Row(y)[x] & 0xFFFFFF;
  return SavePng(s, path);
}

}  // namespace platform
