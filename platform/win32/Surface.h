#pragma once
// The meeting point of the window manager and GDI: every top-level window keeps a retained 32-bit
// pixel surface; device contexts draw into it, the desktop composes the surfaces.
#include <cstdint>
#include <vector>

#include "win32/WinDef.h"

namespace platform {

// Pixels are 0x00RRGGBB in host order (COLORREF has red in the low byte: convert at the edge).
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // width * height, row after row

  void Resize(int w, int h, uint32_t fill = 0xFFFFFF);
  uint32_t* Row(int y) { return pixels.data() + (size_t)y * (size_t)width; }
};

// A set of non-overlapping rectangles; update regions, clipping and HRGN all use it.
class Region {
public:
  Region() = default;
  explicit Region(const RECT& r);
  // The union of any rectangles (overlapping, touching, in any order, empty ones ignored), made in
  // one sweep down their edges rather than one union at a time.
  static Region FromRects(const RECT* rects, size_t count);
  bool IsEmpty() const { return m_rects.empty(); }
  const std::vector<RECT>& Rects() const { return m_rects; }
  RECT Bounds() const;
  bool Contains(int x, int y) const;
  void Clear() { m_rects.clear(); }
  void Offset(int dx, int dy);
  void Union(const Region& other);
  void Intersect(const Region& other);
  void Subtract(const Region& other);
  void Xor(const Region& other);
  bool operator==(const Region& other) const;  // same area

private:
  std::vector<RECT> m_rects;
};

// A device context that draws onto `surface` with its logical (0,0) at `origin` (surface
// coordinates), clipped to `visible` (surface coordinates). The window manager makes these for
// GetDC, GetWindowDC and BeginPaint; ReleaseDC / EndPaint hand them back.
HDC CreateSurfaceDC(Surface* surface, POINT origin, const Region& visible, HWND owner);
void DestroySurfaceDC(HDC dc);

}  // namespace platform
