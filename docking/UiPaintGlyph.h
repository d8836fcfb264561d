#pragma once
// A small picture of width x height cells, each cell a palette index drawn pixel by pixel
// (0 transparent, 1 the glyph colour). A glyph either borrows its cells or owns them; a copy
// always owns its own.
#include "mfc/Afx.h"

class CUiPaintGlyph {
 public:
  CUiPaintGlyph() = default;
  // `pixels` holds width * height indices, row by row; with `own` the glyph keeps a copy.
  CUiPaintGlyph(int width, int height, UINT colors, const UINT* pixels, bool own);
  CUiPaintGlyph(const CUiPaintGlyph& other);
  CUiPaintGlyph& operator=(const CUiPaintGlyph& other);
  ~CUiPaintGlyph();

  // Turns the picture clockwise by 90, 180 or 270 degrees (90 and 270 swap width and height:
  // an arrow pointing down then points left, respectively right). Other angles change nothing.
  void Rotate(int degrees);

  UINT Pixel(int x, int y) const { return m_pPixels[y * m_nWidth + x]; }

  int m_nWidth = 0;
  int m_nHeight = 0;
  UINT m_nColors = 2;
  const UINT* m_pPixels = nullptr;
  BYTE m_bOwnsPixels = 0;

 private:
  void Release();
  void Adopt(int width, int height, UINT colors, const UINT* pixels);
};
