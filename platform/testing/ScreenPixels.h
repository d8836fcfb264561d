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

inline std::vector<uint32_t> ReadPixels(HDC dc, HBITMAP bitmap, int width, int height) {
  BITMAPINFO info = TopDownInfo(width, height);
  std::vector<uint32_t> pixels((size_t)width * height);
  ::GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// A window's client pixels as its window shows them.
inline std::vector<uint32_t> ClientPixels(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  const int w = client.right, h = client.bottom;
  HDC dc = ::GetDC(window);
  HDC memory = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, w, h, dc, 0, 0, SRCCOPY);
  std::vector<uint32_t> pixels = ReadPixels(memory, bitmap, w, h);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(window, dc);
  return pixels;
}
