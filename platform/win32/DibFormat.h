#pragma once
// Rows of device-independent bitmaps to and from 0x00RRGGBB pixels.
#include <cstdint>
#include <vector>

#include "win32/WinGdi.h"

namespace platform::gdi {

struct DibLayout {
  int width = 0, height = 0;  // height > 0
  bool topDown = false;
  int bpp = 0;
  DWORD compression = BI_RGB;
  std::vector<RGBQUAD> colors;
  DWORD masks[3] = {0, 0, 0};  // BI_BITFIELDS: red, green, blue
  int Stride() const { return ((width * bpp + 31) / 32) * 4; }
};

// Reads the header (and colour table) of a BITMAPINFO; false for what GDI would refuse.
bool ParseBitmapInfo(const BITMAPINFO* bmi, UINT usage, DibLayout& out);
void DecodeRow(const DibLayout& l, const uint8_t* src, uint32_t* out);
void EncodeRow(const DibLayout& l, const uint32_t* in, uint8_t* dst);
// Expands RLE4/RLE8 bits into a top-down pixel array; false on malformed data.
bool DecodeRle(const DibLayout& l, const uint8_t* src, size_t size, std::vector<uint32_t>& out);

}  // namespace platform::gdi
