#pragma once
// Pixel coverage of GDI's shapes. A mask covers a box of device pixels; pixel (x, y) stands for the
// unit square right and below the point, so a mask of (0,0)-(10,10) has 10 x 10 pixels.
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

Mask EllipseMask(const RECT& box);
Mask RoundRectMask(const RECT& box, int ew, int eh);
Mask PolygonMask(const std::vector<std::vector<POINT>>& polys, bool winding);
Mask PredicateMask(const RECT& box, const std::function<bool(int, int)>& inside);
Region RegionFromMask(const Mask& m);

}  // namespace platform::gdi
