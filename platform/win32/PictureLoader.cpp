/*
 * Makes a 32-bit bitmap from the bytes of a picture file. LoadPictureBitmap picks the decoder by
 * the leading bytes, takes its straight-alpha pixels, and copies them with premultiplied alpha
 * into a DIB section from CreateTopDownDib. The caller owns the returned bitmap and frees it with
 * DeleteObject.
 */
#include "win32/PictureLoader.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "win32/PictureCodecs.h"

#include "win32/Picture.h"
#include "win32/WinGdi.h"

namespace {

// A PNG's pixels as 0xAARRGGBB, bounded like the other codecs' pictures (16384 a side, 2^24 pixels).
bool DecodePng(const void* data, size_t size, int& width, int& height, std::vector<uint32_t>& argb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  // Only the header has been read at this point, so an oversized picture is refused before its
  // buffer is made. 4096 x 4096 just passes; 16384 x 16384 does not.
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384 ||
      (uint64_t)image.width * image.height > (1u << 24)) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
  argb.assign((size_t)image.width * image.height, 0);
  // A row stride of 0 means rows packed without gaps, as argb holds them. libpng releases its own
  // state when this succeeds.
  if (!png_image_finish_read(&image, nullptr, argb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  width = (int)image.width;
  height = (int)image.height;
  return true;
}

}  // namespace

namespace platform {

HBITMAP CreateTopDownDib(int width, int height, int bitCount, void** bits) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = width;
  // A negative height is what makes the rows run top-down, so callers pass a positive one.
  bmi.bmiHeader.biHeight = -height;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = (WORD)bitCount;
  bmi.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace platform

HBITMAP LoadPictureBitmap(const void* data, DWORD size, SIZE* pixelSize) {
  // The signature tests below read up to four bytes.
  if (!data || size < 4) return nullptr;
  const unsigned char* b = (const unsigned char*)data;
  platform::Picture pic;
  bool ok = false;
  if (memcmp(b, "GIF", 3) == 0)
    ok = platform::codecs::DecodeGifImage(data, size, pic.width, pic.height, pic.argb);
  else if (b[0] == 0xFF && b[1] == 0xD8)
    ok = platform::codecs::DecodeJpeg(data, size, pic.width, pic.height, pic.argb);
  else if (b[0] == 'B' && b[1] == 'M')
    ok = platform::DecodePicture(data, size, pic);
  else if (size >= 8 && memcmp(b, "\x89PNG", 4) == 0)
    ok = DecodePng(data, size, pic.width, pic.height, pic.argb);
  if (!ok || pic.width <= 0 || pic.height <= 0) return nullptr;

  void* bits = nullptr;
  HBITMAP bmp = platform::CreateTopDownDib(pic.width, pic.height, 32, &bits);
  if (!bmp || !bits) {
    if (bmp) DeleteObject(bmp);
    return nullptr;
  }
  // One running index serves both sides because 32-bit rows need no padding and both run top-down.
  uint32_t* dst = (uint32_t*)bits;
  for (size_t i = 0; i < pic.argb.size(); ++i) {
    uint32_t p = pic.argb[i];
    uint32_t a = p >> 24;
    // Premultiplied, as AlphaBlend takes a per-pixel alpha.
    uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, bl = (p & 0xFF) * a / 255;
    // The division rounds down: a channel of 100 under alpha 128 becomes 12800 / 255 = 50, and
    // under alpha 0 it becomes 0.
    dst[i] = (a << 24) | (r << 16) | (g << 8) | bl;
  }
  if (pixelSize) *pixelSize = SIZE{pic.width, pic.height};
  return bmp;
}
