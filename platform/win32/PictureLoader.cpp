#include "win32/PictureLoader.h"

#include <cstring>

#include "win32/PictureCodecs.h"

#include "win32/Picture.h"
#include "win32/WinGdi.h"



HBITMAP LoadPictureBitmap(const void* data, DWORD size, SIZE* pixelSize) {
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
  if (!ok || pic.width <= 0 || pic.height <= 0) return nullptr;

  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = pic.width;
  bmi.bmiHeader.biHeight = -pic.height;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp || !bits) {
    if (bmp) DeleteObject(bmp);
    return nullptr;
  }
  uint32_t* dst = (uint32_t*)bits;
  for (size_t i = 0; i < pic.argb.size(); ++i) {
    uint32_t p = pic.argb[i];
    uint32_t a = p >> 24;
    // Premultiplied, as AlphaBlend takes a per-pixel alpha.
    uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, bl = (p & 0xFF) * a / 255;
    dst[i] = (a << 24) | (r << 16) | (g << 8) | bl;
  }
  if (pixelSize) *pixelSize = SIZE{pic.width, pic.height};
  return bmp;
}
