#pragma once
// The pixels of a picture, row by row from the top, without their unused top byte: for
// comparing what two paints showed.
#include <cstdint>
#include <vector>

#include "mfc/Afx.h"

// The header of a 32-bit picture of width x height pixels, rows from the top.
inline BITMAPINFO TopDownInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  return info;
}

// The pixels of a 32-bit bitmap, top row first, without their unused top byte.
std::vector<uint32_t> ReadPixels(HDC dc, HBITMAP bitmap, int width, int height);

// A window's client pixels as its window shows them.
std::vector<uint32_t> ClientPixels(HWND window);
