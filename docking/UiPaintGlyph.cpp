/*
 * Manages who frees a glyph's cells and turns the picture in quarter steps. Copying and assigning
 * go through Adopt, which allocates a fresh array, while Release frees the cells a glyph owns.
 * Adopt overwrites the pointer without freeing, so Release has to run first on a glyph that
 * already holds cells.
 */
#include "docking/UiPaintGlyph.h"

#include <algorithm>

CUiPaintGlyph::CUiPaintGlyph(int width, int height, UINT colors, const UINT* pixels, bool own) {
  if (own) {
    Adopt(width, height, colors, pixels);
    return;
  }
  // A borrowed array is neither copied nor freed here, so it has to outlive the glyph.
  m_nWidth = width;
  m_nHeight = height;
  m_nColors = colors;
  m_pPixels = pixels;
}

CUiPaintGlyph::CUiPaintGlyph(const CUiPaintGlyph& other) {
  Adopt(other.m_nWidth, other.m_nHeight, other.m_nColors, other.m_pPixels);
}

CUiPaintGlyph& CUiPaintGlyph::operator=(const CUiPaintGlyph& other) {
  if (this != &other) {
    Release();
    Adopt(other.m_nWidth, other.m_nHeight, other.m_nColors, other.m_pPixels);
  }
  return *this;
}

CUiPaintGlyph::~CUiPaintGlyph() { Release(); }

void CUiPaintGlyph::Release() {
  if (m_bOwnsPixels) delete[] m_pPixels;
  m_pPixels = nullptr;
  m_bOwnsPixels = 0;
  m_nWidth = m_nHeight = 0;
}

void CUiPaintGlyph::Adopt(int width, int height, UINT colors, const UINT* pixels) {
  m_nWidth = std::max(0, width);
  m_nHeight = std::max(0, height);
  m_nColors = colors;
  const size_t count = (size_t)m_nWidth * (size_t)m_nHeight;
  if (!pixels || count == 0) {
    m_nWidth = m_nHeight = 0;
    return;
  }
  UINT* copy = new UINT[count];
  std::copy(pixels, pixels + count, copy);
  m_pPixels = copy;
  m_bOwnsPixels = 1;
}

void CUiPaintGlyph::Rotate(int degrees) {
  if ((degrees != 90 && degrees != 180 && degrees != 270) || !m_pPixels) return;
  const int w = m_nWidth, h = m_nHeight;
  const bool swap = degrees != 180;
  const int nw = swap ? h : w;
  UINT* turned = new UINT[(size_t)w * (size_t)h];
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      // In a picture 3 wide and 2 high, 90 degrees sends the top left cell to row 0, column 1, the
      // top right of the 2 wide result.
      int nr, nc;
      if (degrees == 90) {
        nr = c;
        nc = h - 1 - r;
      } else if (degrees == 270) {
        nr = w - 1 - c;
        nc = r;
      } else {
        nr = h - 1 - r;
        nc = w - 1 - c;
      }
      turned[nr * nw + nc] = Pixel(c, r);
    }
  const UINT colors = m_nColors;
  // Pixel reads the old cells, so they are freed after the loop.
  Release();
  m_nWidth = nw;
  m_nHeight = swap ? w : h;
  m_nColors = colors;
  m_pPixels = turned;
  m_bOwnsPixels = 1;
}
