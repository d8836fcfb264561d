#pragma once
// A 32-bit memory surface for pixel tests of painters, filled with a marker colour first.
#include "mfc/Afx.h"

class Canvas {
public:
  explicit Canvas(int cx = 200, int cy = 80, COLORREF fill = RGB(1, 2, 3)) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = cx;
    bi.bmiHeader.biHeight = -cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    m_bmp = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_dc.CreateCompatibleDC(nullptr);
    m_old = ::SelectObject(m_dc.GetSafeHdc(), m_bmp);
    m_dc.FillSolidRect(0, 0, cx, cy, fill);
    m_fill = fill;
  }
  ~Canvas() {
    ::SelectObject(m_dc.GetSafeHdc(), m_old);
    m_dc.DeleteDC();
    ::DeleteObject(m_bmp);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  CDC& dc() { return m_dc; }
  COLORREF At(int x, int y) { return m_dc.GetPixel(x, y); }
  // Whether any pixel of the rectangle has the colour.
  bool Has(const CRect& rc, COLORREF c) {
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x)
        if (At(x, y) == c) return true;
    return false;
  }
  // Whether any pixel of the rectangle has another colour (text drawn over a fill).
  bool HasOtherThan(const CRect& rc, COLORREF c) {
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x)
        if (At(x, y) != c) return true;
    return false;
  }
  COLORREF m_fill;

private:
  CDC m_dc;
  HBITMAP m_bmp;
  HGDIOBJ m_old;
};
