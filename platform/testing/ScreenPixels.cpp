/*
 * Copies a window's client area into a bitmap in memory and reads it back as one number per pixel,
 * so that two paints can be compared as vectors.
 */
#include "testing/ScreenPixels.h"

#include "win32/LargePages.h"

// Optimised in the checked build with the other pixel loops: tests read whole windows often.
std::vector<uint32_t> ReadPixels(HDC dc, HBITMAP bitmap, int width, int height) {
  BITMAPINFO info = TopDownInfo(width, height);
  std::vector<uint32_t> pixels;
  platform::AssignLarge(pixels, (size_t)width * height, 0u);
  ::GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

std::vector<uint32_t> ClientPixels(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  const int w = client.right, h = client.bottom;
  HDC dc = ::GetDC(window);
  HDC memory = ::CreateCompatibleDC(dc);
  // Made from the window's DC: a new memory DC holds a monochrome bitmap, and one compatible with
  // it would lose the colours.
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
