#pragma once
// Pixel coverage of GDI's shapes. A mask covers a box of device pixels; pixel (x, y) stands for the
// unit square right and below the point, so a mask of (0,0)-(10,10) has 10 x 10 pixels.
// Shapes are described row by row, so a region of any size is built without a pixel buffer and a
// drawn shape only ever fills the part of its box inside a window (the clip bounds).
#include <cstdint>
#include <functional>
#include <vector>

#include "win32/GdiObjects.h"

namespace platform::gdi {

struct Mask {
  RECT box{0, 0, 0, 0};
  std::vector<uint8_t> bits;
  int W() const { return box.right - box.left; }
  int H() const { return box.bottom - box.top; }
  void Reset(const RECT& r);
  bool At(int x, int y) const {
    return x >= box.left && x < box.right && y >= box.top && y < box.bottom &&
           bits[(size_t)(y - box.top) * W() + (x - box.left)];
  }
  void Set(int x, int y) {
    if (x >= box.left && x < box.right && y >= box.top && y < box.bottom)
      bits[(size_t)(y - box.top) * W() + (x - box.left)] = 1;
  }
  // Pixels of this mask that lie within `width` steps of its outside: the outline a pen draws.
  Mask Border(int width) const;
  Mask Minus(const Mask& other) const;
};

// The spans [x0, x1) of one row of a shape.
struct Span {
  LONG x0, x1;
};
using RowSpans = std::function<void(int y, std::vector<Span>& out)>;

// A window that leaves nothing out.
constexpr RECT kEverywhere{INT32_MIN / 4, INT32_MIN / 4, INT32_MAX / 4, INT32_MAX / 4};

RowSpans EllipseRows(const RECT& box);
// The one span of row y of the ellipse inscribed in the box; false when the row misses it.
bool EllipseRowSpan(const RECT& box, int y, Span* span);
RowSpans RoundRectRows(const RECT& box, int ew, int eh);
RowSpans PolygonRows(const std::vector<std::vector<POINT>>& polys, bool winding);
// The spans of row y of polygons given by their points, as PolygonRows gives them.
struct PolygonPoints {
  const POINT* points;
  size_t count;
};
void PolygonRowSpans(const PolygonPoints* polys, size_t count, bool winding, int y, std::vector<Span>& out);
RECT PolygonBox(const std::vector<std::vector<POINT>>& polys);

Mask MaskFromRows(const RECT& box, const RECT& window, const RowSpans& rows);
Region RegionFromRows(const RECT& box, const RowSpans& rows);

inline Mask EllipseMask(const RECT& box, const RECT& window = kEverywhere) {
  return MaskFromRows(box, window, EllipseRows(box));
}
inline Mask RoundRectMask(const RECT& box, int ew, int eh, const RECT& window = kEverywhere) {
  return MaskFromRows(box, window, RoundRectRows(box, ew, eh));
}
inline Mask PolygonMask(const std::vector<std::vector<POINT>>& polys, bool winding, const RECT& window = kEverywhere) {
  return MaskFromRows(PolygonBox(polys), window, PolygonRows(polys, winding));
}
Mask PredicateMask(const RECT& box, const std::function<bool(int, int)>& inside, const RECT& window = kEverywhere);

}  // namespace platform::gdi
