#include <algorithm>
#include <cmath>

#include "win32/ShapeMasks.h"

namespace platform::gdi {

void Mask::Reset(const RECT& r) {
  box = r;
  if (box.right < box.left) box.right = box.left;
  if (box.bottom < box.top) box.bottom = box.top;
  bits.assign((size_t)W() * H(), 0);
}

Mask Mask::Border(int width) const {
  Mask inner = *this;
  for (int k = 0; k < width; ++k) {
    Mask next = inner;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x)
        if (inner.At(x, y) && (!inner.At(x - 1, y) || !inner.At(x + 1, y) || !inner.At(x, y - 1) ||
                               !inner.At(x, y + 1)))
          next.bits[(size_t)(y - box.top) * W() + (x - box.left)] = 0;
    inner = std::move(next);
  }
  return Minus(inner);
}

Mask Mask::Minus(const Mask& other) const {
  Mask m = *this;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      if (other.At(x, y)) m.bits[(size_t)(y - box.top) * W() + (x - box.left)] = 0;
  return m;
}

Mask PredicateMask(const RECT& box, const std::function<bool(int, int)>& inside) {
  Mask m;
  m.Reset(box);
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      if (inside(x, y)) m.bits[(size_t)(y - box.top) * m.W() + (x - box.left)] = 1;
  return m;
}

// The ellipse inscribed in the box's pixels: it touches the first and last row and column.
Mask EllipseMask(const RECT& box) {
  double cx = (box.left + box.right - 1) / 2.0, cy = (box.top + box.bottom - 1) / 2.0;
  double a = (box.right - box.left) / 2.0, b = (box.bottom - box.top) / 2.0;
  if (a <= 0 || b <= 0) return PredicateMask(box, [](int, int) { return false; });
  return PredicateMask(box, [=](int x, int y) {
    double dx = (x - cx) / a, dy = (y - cy) / b;
    return dx * dx + dy * dy <= 1.0 + 1e-9;
  });
}

Mask RoundRectMask(const RECT& box, int ew, int eh) {
  int w = box.right - box.left, h = box.bottom - box.top;
  ew = std::min(ew, w);
  eh = std::min(eh, h);
  if (ew < 2 || eh < 2) return PredicateMask(box, [](int, int) { return true; });
  double a = ew / 2.0, b = eh / 2.0;
  return PredicateMask(box, [=](int x, int y) {
    // Corner ellipses have their centres inset by the radii.
    double lx = box.left + (ew - 1) / 2.0, rx = box.right - 1 - (ew - 1) / 2.0;
    double ty = box.top + (eh - 1) / 2.0, by = box.bottom - 1 - (eh - 1) / 2.0;
    double ex = x < lx ? x - lx : (x > rx ? x - rx : 0);
    double ey = y < ty ? y - ty : (y > by ? y - by : 0);
    if (ex == 0 || ey == 0) return true;
    ex /= a, ey /= b;
    return ex * ex + ey * ey <= 1.0 + 1e-9;
  });
}

// Scanline fill sampled at pixel centres: left and top edges are inside, right and bottom edges
// outside, so adjacent polygons share no pixel.
Mask PolygonMask(const std::vector<std::vector<POINT>>& polys, bool winding) {
  RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (auto& p : polys)
    for (const POINT& q : p) {
      box.left = std::min(box.left, q.x), box.top = std::min(box.top, q.y);
      box.right = std::max(box.right, q.x), box.bottom = std::max(box.bottom, q.y);
    }
  Mask m;
  if (box.left > box.right) {
    m.Reset({0, 0, 0, 0});
    return m;
  }
  m.Reset(box);
  struct Cross {
    double x;
    int dir;
  };
  std::vector<Cross> xs;
  for (int y = box.top; y < box.bottom; ++y) {
    double sy = y + 0.5;
    xs.clear();
    for (auto& p : polys) {
      size_t n = p.size();
      for (size_t i = 0; i < n && n > 1; ++i) {
        const POINT& a = p[i];
        const POINT& b = p[(i + 1) % n];
        if (a.y == b.y) continue;
        bool down = b.y > a.y;
        double y0 = down ? a.y : b.y, y1 = down ? b.y : a.y;
        if (sy < y0 || sy >= y1) continue;
        double t = (sy - a.y) / (double)(b.y - a.y);
        xs.push_back({a.x + t * (b.x - a.x), down ? 1 : -1});
      }
    }
    std::sort(xs.begin(), xs.end(), [](const Cross& p, const Cross& q) { return p.x < q.x; });
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      wind += xs[i].dir;
      bool in = winding ? wind != 0 : (i % 2 == 0);
      if (!in) continue;
      int x0 = (int)std::ceil(xs[i].x - 0.5), x1 = (int)std::ceil(xs[i + 1].x - 0.5);
      for (int x = x0; x < x1; ++x) m.Set(x, y);
    }
  }
  return m;
}

Region RegionFromMask(const Mask& m) {
  // Row spans joined pairwise keeps building a tall region near linear.
  std::vector<Region> rows;
  for (int y = m.box.top; y < m.box.bottom; ++y) {
    Region row;
    int x = m.box.left;
    while (x < m.box.right) {
      while (x < m.box.right && !m.At(x, y)) ++x;
      int s = x;
      while (x < m.box.right && m.At(x, y)) ++x;
      if (x > s) row.Union(Region(RECT{s, y, x, y + 1}));
    }
    if (!row.IsEmpty()) rows.push_back(std::move(row));
  }
  while (rows.size() > 1) {
    std::vector<Region> next;
    for (size_t i = 0; i + 1 < rows.size(); i += 2) {
      rows[i].Union(rows[i + 1]);
      next.push_back(std::move(rows[i]));
    }
    if (rows.size() % 2) next.push_back(std::move(rows.back()));
    rows.swap(next);
  }
  return rows.empty() ? Region() : rows[0];
}

}  // namespace platform::gdi
