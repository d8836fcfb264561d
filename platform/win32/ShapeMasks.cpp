/*
 * Turns shapes into pixel coverage in two stages. A shape becomes a function that appends the
 * half-open spans of one row, and MaskFromRows or RegionFromRows calls it row by row to build a
 * byte mask or a Region. Both clear the span list before each row and cut the spans to their own
 * box, so a shape is computed from its full box even when only part of it is wanted. Border and
 * Minus then split a finished mask into outline and interior.
 */
#include "win32/ShapeMasks.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace platform::gdi {
namespace {

// Rectangles that do not overlap give zero width or height, never a negative one, so row and pixel
// loops over the result do not run.
RECT Meet(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Integer x range [ceil(lo), floor(hi)] as a half-open span.
void AddRange(double lo, double hi, LONG left, LONG right, std::vector<Span>& out) {
  // The 1e-9 slack keeps an end pixel that rounding has pushed just past a whole number:
  // 2.0000000001 to 5 still gives [2, 6).
  double a = std::max<double>(std::ceil(lo - 1e-9), left), b = std::min<double>(std::floor(hi + 1e-9) + 1, right);
  if (a < b) out.push_back({(LONG)a, (LONG)b});
}

}  // namespace

void Mask::Reset(const RECT& r) {
  box = r;
  if (box.right < box.left) box.right = box.left;
  if (box.bottom < box.top) box.bottom = box.top;
  bits.assign((size_t)W() * H(), 0);
}

// Peels one layer of edge pixels per step and returns what was peeled. At is false beyond the box,
// so a box edge counts as the shape's edge; a caller that cuts the shape to a window needs a
// margin wider than the pen. A full 10 x 10 mask with width 1 gives 36 pixels and leaves 64
// inside.
Mask Mask::Border(int width) const {
  Mask inner = *this;
  for (int k = 0; k < width; ++k) {
    // Tests read inner while clears go to next; clearing in place would let one pass eat on
    // through the shape.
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

// The result keeps this mask's box. The other mask may have a different box, as At reads false
// outside it.
Mask Mask::Minus(const Mask& other) const {
  Mask m = *this;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      if (other.At(x, y)) m.bits[(size_t)(y - box.top) * W() + (x - box.left)] = 0;
  return m;
}

Mask PredicateMask(const RECT& box, const std::function<bool(int, int)>& inside, const RECT& window) {
  Mask m;
  m.Reset(Meet(box, window));
  for (int y = m.box.top; y < m.box.bottom; ++y)
    for (int x = m.box.left; x < m.box.right; ++x)
      if (inside(x, y)) m.bits[(size_t)(y - m.box.top) * m.W() + (x - m.box.left)] = 1;
  return m;
}

bool EllipseRowSpan(const RECT& box, int y, Span* span) {
  // The centre is in pixel indices, hence the - 1. For a 10 x 10 box it is 4.5 with radius 5; row
  // 0 has dy = -0.9 and hw of about 2.18, which gives the span [3, 7).
  const double cx = (box.left + (double)box.right - 1) / 2.0, cy = (box.top + (double)box.bottom - 1) / 2.0;
  const double a = ((double)box.right - box.left) / 2.0, b = ((double)box.bottom - box.top) / 2.0;
  if (a <= 0 || b <= 0) return false;
  const double dy = (y - cy) / b, rest = 1.0 + 1e-9 - dy * dy;
  if (rest < 0) return false;
  const double hw = a * std::sqrt(rest);
  const double lo = std::max<double>(std::ceil(cx - hw - 1e-9), box.left);
  const double hi = std::min<double>(std::floor(cx + hw + 1e-9) + 1, box.right);
  // Near the tip of a narrow ellipse the chord can fall between two pixels: cx 4.5 with hw 0.3
  // holds no whole x.
  if (!(lo < hi)) return false;
  *span = Span{(LONG)lo, (LONG)hi};
  return true;
}

// The ellipse inscribed in the box's pixels: it touches the first and last row and column.
RowSpans EllipseRows(const RECT& box) {
  return [=](int y, std::vector<Span>& out) {
    Span s;
    if (EllipseRowSpan(box, y, &s)) out.push_back(s);
  };
}

RowSpans RoundRectRows(const RECT& box, int ew, int eh) {
  LONG w = box.right - box.left, h = box.bottom - box.top;
  ew = (int)std::min<LONG>(ew, w);
  eh = (int)std::min<LONG>(eh, h);
  double a = ew / 2.0, b = eh / 2.0;
  // Corner ellipses have their centres inset by the radii.
  double lx = box.left + (ew - 1) / 2.0, rx = box.right - 1 - (ew - 1) / 2.0;
  double ty = box.top + (eh - 1) / 2.0, by = box.bottom - 1 - (eh - 1) / 2.0;
  // A corner under two pixels cuts nothing off, and taking this path also keeps a zero b out of
  // the division below.
  bool square = ew < 2 || eh < 2;
  return [=](int y, std::vector<Span>& out) {
    if (y < box.top || y >= box.bottom) return;
    // Distance into the top or bottom corner band, zero for the straight rows between. In a 20 x
    // 20 box with 10 x 10 corners, ty is 4.5 and by is 14.5, so row 0 has ey = -4.5 and spans [3,
    // 17).
    double ey = y < ty ? y - ty : (y > by ? y - by : 0);
    if (square || ey == 0) {
      out.push_back({box.left, box.right});
      return;
    }
    double rest = 1.0 + 1e-9 - (ey / b) * (ey / b);
    if (rest < 0) return;
    double hw = a * std::sqrt(rest);
    AddRange(lx - hw, rx + hw, box.left, box.right, out);
  };
}

RECT PolygonBox(const std::vector<std::vector<POINT>>& polys) {
  RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (auto& p : polys)
    for (const POINT& q : p) {
      box.left = std::min(box.left, q.x), box.top = std::min(box.top, q.y);
      box.right = std::max(box.right, q.x), box.bottom = std::max(box.bottom, q.y);
    }
  // Without points the box is still inverted, so an empty one is returned instead.
  if (box.left > box.right) return {0, 0, 0, 0};
  return box;
}

// Scanline fill sampled at pixel centres: left and top edges are inside, right and bottom edges
// outside, so adjacent polygons share no pixel.
void PolygonRowSpans(const PolygonPoints* polys, size_t count, bool winding, int y, std::vector<Span>& out) {
  struct Cross {
    double x;
    int dir;
  };
  thread_local std::vector<Cross> xs;  // a polygon fills row after row: one buffer a thread
  xs.clear();
  double sy = y + 0.5;
  for (size_t k = 0; k < count; ++k) {
    const POINT* p = polys[k].points;
    const size_t n = polys[k].count;
    for (size_t i = 0; i < n && n > 1; ++i) {
      const POINT& a = p[i];
      const POINT& b = p[(i + 1) % n];
      // The row's centre y + 0.5 lies in [top, bottom) of the edge just when y does.
      const bool down = b.y > a.y;
      // The half-open test counts a vertex shared by two edges going the same way once. It also
      // skips horizontal edges, whose zero height would otherwise divide below.
      if (y < (down ? a.y : b.y) || y >= (down ? b.y : a.y)) continue;
      double t = (sy - a.y) / ((double)b.y - a.y);
      xs.push_back({a.x + t * ((double)b.x - a.x), down ? 1 : -1});
    }
  }
  std::sort(xs.begin(), xs.end(), [](const Cross& p, const Cross& q) { return p.x < q.x; });
  int wind = 0;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    wind += xs[i].dir;
    // For two nested squares drawn in the same direction wind runs 1, 2, 1, so winding fills the
    // middle while the alternate rule leaves a hole.
    bool in = winding ? wind != 0 : (i % 2 == 0);
    if (!in) continue;
    double x0 = std::ceil(xs[i].x - 0.5), x1 = std::ceil(xs[i + 1].x - 0.5);
    if (x0 < x1) {
      // Touching spans are merged, so out must not hold spans of another row on entry.
      if (!out.empty() && out.back().x1 >= (LONG)x0) out.back().x1 = std::max(out.back().x1, (LONG)x1);
      else out.push_back({(LONG)x0, (LONG)x1});
    }
  }
}

RowSpans PolygonRows(const std::vector<std::vector<POINT>>& polys, bool winding) {
  // The points are captured by copy, so the function may outlive the caller's polygons. The views
  // are shared by the whole thread and so are rebuilt for each row.
  return [polys, winding](int y, std::vector<Span>& out) {
    thread_local std::vector<PolygonPoints> views;
    views.clear();
    for (const auto& p : polys) views.push_back({p.data(), p.size()});
    PolygonRowSpans(views.data(), views.size(), winding, y, out);
  };
}

Mask MaskFromRows(const RECT& box, const RECT& window, const RowSpans& rows) {
  Mask m;
  m.Reset(Meet(box, window));
  std::vector<Span> spans;
  for (int y = m.box.top; y < m.box.bottom; ++y) {
    spans.clear();
    rows(y, spans);
    for (const Span& s : spans) {
      LONG a = std::max(s.x0, m.box.left), b = std::min(s.x1, m.box.right);
      for (LONG x = a; x < b; ++x) m.bits[(size_t)(y - m.box.top) * m.W() + (x - m.box.left)] = 1;
    }
  }
  return m;
}

Region RegionFromRows(const RECT& shapeBox, const RowSpans& rows) {
  // Shaped regions are kept to 16-bit coordinates, as GDI always kept them; a larger shape is cut
  // there rather than costing rows by the billion.
  RECT box = Meet(shapeBox, {-32768, -32768, 32768, 32768});
  // Row regions joined pairwise keep building a tall region near linear.
  std::vector<Region> parts;
  std::vector<Span> spans;
  for (LONG y = box.top; y < box.bottom; ++y) {
    spans.clear();
    rows((int)y, spans);
    Region row;
    for (const Span& s : spans) {
      LONG a = std::max(s.x0, box.left), b = std::min(s.x1, box.right);
      if (a < b) row.Union(Region(RECT{a, y, b, y + 1}));
    }
    if (!row.IsEmpty()) parts.push_back(std::move(row));
  }
  // Neighbours are joined in order and an odd last part is carried over: 5 parts become 3, then 2,
  // then 1.
  while (parts.size() > 1) {
    std::vector<Region> next;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
      parts[i].Union(parts[i + 1]);
      next.push_back(std::move(parts[i]));
    }
    if (parts.size() % 2) next.push_back(std::move(parts.back()));
    parts.swap(next);
  }
  return parts.empty() ? Region() : parts[0];
}

}  // namespace platform::gdi
