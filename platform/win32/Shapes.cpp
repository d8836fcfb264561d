#include <algorithm>
#include <cmath>
#include <functional>

#include <vector>

#include "win32/Coordinates.h"
#include "win32/Recording.h"
#include "win32/Stroke.h"

using namespace platform::gdi;
using platform::DrawKind;

namespace {

// A closed shape: the brush fills what the pen's outline leaves, the pen draws the outline. With
// a null pen the shape loses its right and bottom pixel rows, as GDI's fills do.
RECT Grow(const RECT& r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

BOOL FillAndOutline(DC* dc, const RECT& logical, DrawKind kind,
                    const std::function<Mask(const RECT&, const RECT&)>& shape) {
  DrawScope scope(dc);
  Canvas cv(dc);
  RECT r = ToDevice(dc->st, logical);
  platform::RecordShape(dc, kind, r);
  if (!cv.Ok()) return TRUE;
  BrushPaint brush = PaintOf(dc, dc->st.brush);
  int w = PenWidth(dc);
  // Only the part near the clip is ever built, whatever the shape's size; the margin keeps the
  // window's own edge from reading as the shape's outline.
  RECT win = Grow(cv.ClipBounds(), w + 2);
  if (w == 0) {
    RECT in{r.left, r.top, r.right - 1, r.bottom - 1};
    if (in.right > in.left && in.bottom > in.top) cv.FillMask(shape(in, win), brush, dc->st.rop2);
    return TRUE;
  }
  Pen* pen = dc->SelectedPen();
  bool inside = pen->Kind() == PS_INSIDEFRAME || w == 1;
  // Wide pens are centred on the frame unless drawn inside it.
  RECT box = r;
  if (!inside) box = {r.left - w / 2, r.top - w / 2, r.right + (w - 1) / 2, r.bottom + (w - 1) / 2};
  if (box.right <= box.left || box.bottom <= box.top) return TRUE;
  Mask full = shape(box, win);
  Mask outline = full.Border(w);
  cv.FillMask(full.Minus(outline), brush, dc->st.rop2);
  uint32_t color = cv.Fit(PenColor(dc, pen));
  if (w == 1 && pen->Kind() >= PS_DASH && pen->Kind() <= PS_DASHDOTDOT) {
    // Styled outlines: trace the border as a path so the dashes follow it.
    std::vector<POINT> path;
    if (kind == DrawKind::Rectangle)
      path = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    if (!path.empty()) {
      StrokePath(cv, dc, path, true);
      return TRUE;
    }
  }
  cv.PlotMask(outline, color, dc->st.rop2);
  return TRUE;
}

RECT OrderedBox(int l, int t, int r, int b) { return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)}; }

struct Angles {
  double cx, cy, start, sweep;
  bool full;
  // Unit radials of the start and the end, for the quick side tests of Within.
  double sx = 1, sy = 0, ex = 1, ey = 0;
  bool In(double x, double y) const {
    if (full) return true;
    double a = std::atan2(-(y - cy), x - cx) - start;
    a = std::fmod(a, 2 * M_PI);
    if (a < 0) a += 2 * M_PI;
    return a <= sweep + 1e-9;
  }
  // In, decided by the sides of the two radials the point lies on; a point next to either
  // radial (or a sweep next to nothing) is left to In, so both give the same pixels.
  bool Within(double x, double y) const {
    if (full) return true;
    const double vx = x - cx, vy = -(y - cy);
    const double r = std::fabs(vx) + std::fabs(vy), margin = 1e-6 * r;
    const double toStart = sx * vy - sy * vx, toEnd = vx * ey - vy * ex;
    if (sweep < 1e-6 || std::fabs(toStart) <= margin || std::fabs(toEnd) <= margin) return In(x, y);
    return sweep <= M_PI ? toStart > 0 && toEnd > 0 : toStart > 0 || toEnd > 0;
  }
};

Angles AnglesOf(DC* dc, const RECT& r, POINT s, POINT e) {
  Angles a;
  a.cx = (r.left + r.right - 1) / 2.0;
  a.cy = (r.top + r.bottom - 1) / 2.0;
  double as = std::atan2(-(s.y - a.cy), s.x - a.cx), ae = std::atan2(-(e.y - a.cy), e.x - a.cx);
  // Radials through the same direction mean the whole ellipse.
  a.full = std::fabs(as - ae) < 1e-12;
  if (dc->st.arcDirection == AD_CLOCKWISE) std::swap(as, ae);
  a.start = as;
  a.sweep = std::fmod(ae - as, 2 * M_PI);
  if (a.sweep < 0) a.sweep += 2 * M_PI;
  a.sx = std::cos(a.start), a.sy = std::sin(a.start);
  a.ex = std::cos(a.start + a.sweep), a.ey = std::sin(a.start + a.sweep);
  return a;
}

// The outline a pen of width w draws around the ellipse of the box, row by row, as
// EllipseMask(box, window).Border(w) has it: each row's span less the pixels that stay inside when
// the ellipse (cut to the window) is eroded w times across and down, i.e. less the intersection of
// the rows within w of it, each narrowed by what is left of w. No mask of the box is built.
// Only the rows from `first` to `last` (device rows) are handed to f.
template <class F>
void ForEachRingSpan(const RECT& box, const RECT& window, int w, int first, int last, F&& f) {
  const RECT m{std::max(box.left, window.left), std::max(box.top, window.top), std::min(box.right, window.right),
               std::min(box.bottom, window.bottom)};
  if (m.right <= m.left || m.bottom <= m.top) return;
  const int rows = m.bottom - m.top;
  const int from = std::max(0, first - m.top), to = std::min(rows - 1, last - m.top);
  if (from > to) return;
  // The rows within w of those handed out decide their erosion.
  const int lo0 = std::max(0, from - w), hi0 = std::min(rows - 1, to + w);
  std::vector<LONG> left((size_t)rows, 0), right((size_t)rows, 0);
  for (int i = lo0; i <= hi0; ++i) {
    Span s;
    if (!EllipseRowSpan(box, m.top + i, &s)) continue;
    const LONG a = std::max(s.x0, m.left), b = std::min(s.x1, m.right);
    if (a < b) left[(size_t)i] = a, right[(size_t)i] = b;
  }
  for (int i = from; i <= to; ++i) {
    const LONG l = left[(size_t)i], r = right[(size_t)i];
    if (l >= r) continue;
    LONG lo = l, hi = r;
    for (int d = -w; d <= w && lo < hi; ++d) {
      const int j = i + d;
      if (j < 0 || j >= rows || left[(size_t)j] >= right[(size_t)j]) {
        lo = hi;
        break;
      }
      const LONG k = w - std::abs(d);
      lo = std::max(lo, left[(size_t)j] + k);
      hi = std::min(hi, right[(size_t)j] - k);
    }
    if (lo >= hi) {
      f(m.top + i, l, r);
    } else {
      if (l < lo) f(m.top + i, l, lo);
      if (hi < r) f(m.top + i, hi, r);
    }
  }
}

enum class ArcShape { Arc, Chord, Pie };

BOOL ArcFamily(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, ArcShape kind) {
  DC* dc = AsDC(hdc);
  if (!dc) return FALSE;
  RECT box = ToDevice(dc->st, OrderedBox(l, t, r, b));
  POINT s = ToDevice(dc->st, xs, ys), e = ToDevice(dc->st, xe, ye);
  Angles ang = AnglesOf(dc, box, s, e);
  if (kind == ArcShape::Arc) {
    DrawScope scope(dc);
    Canvas cv(dc);
    platform::RecordShape(dc, DrawKind::Arc, box, {s, e});
    int w = PenWidth(dc);
    if (!cv.Ok() || w == 0) return TRUE;
    const uint32_t color = cv.Fit(PenColor(dc, dc->SelectedPen()));
    const int rop2 = dc->st.rop2;
    // Only the pen's ring is walked, and only the rows the radials can reach: a large arc costs
    // its rows, not its box.
    int first = box.top, last = box.bottom - 1;
    const double ra = (box.right - box.left) / 2.0, rb = (box.bottom - box.top) / 2.0;
    if (!ang.full && ra > 0 && rb > 0 && std::max(ra, rb) <= 1.5 * std::min(ra, rb)) {
      // Going round a roundish ellipse, y falls from the right to the top and rises to the
      // bottom: the arc's rows lie between its ends' and the top or bottom it passes, give or
      // take the pen (a ring pixel lies near the outline on its own radial).
      auto rowAt = [&](double angle) {
        const double t = std::atan2(std::sin(angle) / rb, std::cos(angle) / ra);
        return ang.cy - rb * std::sin(t);
      };
      double top = std::min(rowAt(ang.start), rowAt(ang.start + ang.sweep));
      double bottom = std::max(rowAt(ang.start), rowAt(ang.start + ang.sweep));
      for (double turn : {M_PI / 2, 3 * M_PI / 2}) {
        const double along = std::fmod(std::fmod(turn - ang.start, 2 * M_PI) + 2 * M_PI, 2 * M_PI);
        if (along <= ang.sweep) top = std::min(top, rowAt(turn)), bottom = std::max(bottom, rowAt(turn));
      }
      first = std::max(first, (int)std::floor(top) - 2 * w - 4);
      last = std::min(last, (int)std::ceil(bottom) + 2 * w + 4);
    }
    // A copy pen stores its colour without reading what lies beneath.
    const bool copy = rop2 == R2_COPYPEN && !cv.View().mono;
    ForEachRingSpan(box, Grow(cv.ClipBounds(), w + 2), w, first, last, [&](int y, LONG x0, LONG x1) {
      cv.Spans(y, (int)x0, (int)x1, [&](int a, int z) {
        uint32_t* p = cv.Pixel(a, y);
        for (int x = a; x < z; ++x, ++p)
          if (ang.Within(x, y)) *p = copy ? color : cv.Fit(Rop2(rop2, color, *p & 0xFFFFFF));
      });
    });
    return TRUE;
  }
  // Chord: the ellipse on the arc's side of the line between the radials' ends on the ellipse.
  double a = (box.right - box.left) / 2.0, bb = (box.bottom - box.top) / 2.0;
  auto onEllipse = [&](double ang0) {
    return std::pair<double, double>{ang.cx + a * std::cos(ang0), ang.cy - bb * std::sin(ang0)};
  };
  auto [px, py] = onEllipse(std::atan2(-(s.y - ang.cy) / bb, (s.x - ang.cx) / a));
  auto [qx, qy] = onEllipse(std::atan2(-(e.y - ang.cy) / bb, (e.x - ang.cx) / a));
  double mid = ang.start + ang.sweep / 2;
  double mx = ang.cx + std::cos(mid), my = ang.cy - std::sin(mid);
  auto side = [&](double x, double y) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
  double arcSide = side(mx, my);
  return FillAndOutline(dc, OrderedBox(l, t, r, b), kind == ArcShape::Pie ? DrawKind::Pie : DrawKind::Chord,
                        [&](const RECT& rc, const RECT& win) {
                          Mask el = EllipseMask(rc, win);
                          return PredicateMask(rc, [&](int x, int y) {
                            if (!el.At(x, y)) return false;
                            if (ang.full) return true;
                            if (kind == ArcShape::Pie) return ang.In(x, y) || (std::fabs(x - ang.cx) < 0.5 && std::fabs(y - ang.cy) < 0.5);
                            double sd = side(x, y);
                            return sd == 0 || (sd > 0) == (arcSide > 0);
                          }, win);
                        });
}

}  // namespace

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  DC* dc = AsDC(hdc);
  if (!dc) return FALSE;
  return FillAndOutline(dc, OrderedBox(l, t, r, b), DrawKind::Rectangle, [](const RECT& rc, const RECT& win) {
    return RoundRectMask(rc, 0, 0, win);
  });
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h) {
  DC* dc = AsDC(hdc);
  if (!dc) return FALSE;
  int ew = LengthX(dc->st, std::abs(w)), eh = LengthY(dc->st, std::abs(h));
  return FillAndOutline(dc, OrderedBox(l, t, r, b), DrawKind::RoundRect,
                        [&](const RECT& rc, const RECT& win) { return RoundRectMask(rc, ew, eh, win); });
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  DC* dc = AsDC(hdc);
  if (!dc) return FALSE;
  return FillAndOutline(dc, OrderedBox(l, t, r, b), DrawKind::Ellipse, [](const RECT& rc, const RECT& win) { return EllipseMask(rc, win); });
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcFamily(hdc, l, t, r, b, xs, ys, xe, ye, ArcShape::Arc);
}

BOOL ArcTo(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  DC* dc = AsDC(hdc);
  if (!dc) return FALSE;
  BOOL ok = Arc(hdc, l, t, r, b, xs, ys, xe, ye);
  dc->st.current = {xe, ye};
  return ok;
}

BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcFamily(hdc, l, t, r, b, xs, ys, xe, ye, ArcShape::Chord);
}

BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcFamily(hdc, l, t, r, b, xs, ys, xe, ye, ArcShape::Pie);
}

namespace {

constexpr int kSmallPolygon = 16;

// The rows' spans of a small polygon, from its first point: a report draws the same arrow in each
// of its rows, so the spans of the last few shapes are kept and moved to where the shape goes
// (a fill sampled at pixel centres moves with its points by whole pixels).
struct ShapeSpans {
  int count = 0;
  bool winding = false;
  POINT from[kSmallPolygon];  // the points less the first
  struct RowSpan {
    int dy;
    Span span;
  };
  std::vector<RowSpan> rows;
};

const ShapeSpans& SpansOf(const POINT* dev, int count, bool winding, const RECT& box) {
  thread_local ShapeSpans kept[8];
  thread_local unsigned next = 0;
  const POINT o = dev[0];
  const auto same = [&](const ShapeSpans& k) {
    if (k.count != count || k.winding != winding) return false;
    for (int i = 0; i < count; ++i)
      if (k.from[i].x != dev[i].x - o.x || k.from[i].y != dev[i].y - o.y) return false;
    return true;
  };
  for (const ShapeSpans& k : kept)
    if (same(k)) return k;
  ShapeSpans& k = kept[next++ % 8];
  k.count = count, k.winding = winding;
  for (int i = 0; i < count; ++i) k.from[i] = {dev[i].x - o.x, dev[i].y - o.y};
  k.rows.clear();
  const PolygonPoints shape{dev, (size_t)count};
  thread_local std::vector<Span> spans;
  for (int y = box.top; y < box.bottom; ++y) {
    spans.clear();
    PolygonRowSpans(&shape, 1, winding, y, spans);
    for (const Span& s : spans) k.rows.push_back({y - o.y, {s.x0 - o.x, s.x1 - o.x}});
  }
  return k;
}

// One small polygon with a solid brush and a copy pen, not recorded (a report's arrow marks, drawn
// by the hundred): its points on the stack and its rows' spans (kept by shape) stored straight,
// through the clip only where one clip rectangle does not hold the shape. False when the general
// path must draw it.
bool FillSmallPolygon(DC* dc, const POINT* pts, int count) {
  constexpr int kMost = kSmallPolygon;
  if (count > kMost || platform::RecordingActive() || dc->st.rop2 != R2_COPYPEN) return false;
  const BrushPaint brush = PaintOf(dc, dc->st.brush);
  if (brush.Null() || brush.brush->style != BS_SOLID) return false;
  POINT dev[kMost];
  RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int k = 0; k < count; ++k) {
    dev[k] = ToDevice(dc->st, pts[k].x, pts[k].y);
    box = {std::min(box.left, dev[k].x), std::min(box.top, dev[k].y), std::max(box.right, dev[k].x), std::max(box.bottom, dev[k].y)};
  }
  DrawScope scope(dc);
  Canvas cv(dc);
  if (!cv.Ok()) return true;
  const RECT shapeBox = box;
  box = cv.Visible(box);
  if (box.left < box.right && box.top < box.bottom) {
    const bool whole = cv.Holds(box);
    const uint32_t color = cv.Fit(brush.color);
    const POINT o = dev[0];
    for (const ShapeSpans::RowSpan& r : SpansOf(dev, count, dc->st.fillMode == WINDING, shapeBox).rows) {
      const LONG y = o.y + r.dy;
      if (y < box.top || y >= box.bottom) continue;
      const LONG a = std::max(o.x + r.span.x0, box.left), b = std::min(o.x + r.span.x1, box.right);
      if (a >= b) continue;
      if (whole) std::fill_n(cv.Pixel(a, y), b - a, color);
      else cv.FillSolid(RECT{a, y, b, y + 1}, color);
    }
  }
  if (!PenIsNull(dc)) StrokePath(cv, dc, std::vector<POINT>(dev, dev + count), true);
  return true;
}

}  // namespace

BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int c) {
  DC* dc = AsDC(hdc);
  if (!dc || !pts || !counts || c <= 0) return FALSE;
  if (c == 1 && counts[0] >= 2 && FillSmallPolygon(dc, pts, counts[0])) return TRUE;
  std::vector<std::vector<POINT>> polys;
  std::vector<POINT> all;
  for (int i = 0; i < c; ++i) {
    if (counts[i] < 2) return FALSE;
    std::vector<POINT> p;
    for (int k = 0; k < counts[i]; ++k) p.push_back(ToDevice(dc->st, pts[k].x, pts[k].y));
    all.insert(all.end(), p.begin(), p.end());
    polys.push_back(std::move(p));
    pts += counts[i];
  }
  DrawScope scope(dc);
  Canvas cv(dc);
  platform::RecordShape(dc, DrawKind::Polygon, PolygonBox(polys), all);
  if (!cv.Ok()) return TRUE;
  Mask fill = PolygonMask(polys, dc->st.fillMode == WINDING, cv.ClipBounds());
  cv.FillMask(fill, PaintOf(dc, dc->st.brush), dc->st.rop2);
  for (auto& p : polys) StrokePath(cv, dc, p, true);
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int c) {
  INT n = c;
  return PolyPolygon(hdc, pts, &n, 1);
}

BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type) {
  DC* dc = AsDC(hdc);
  if (!dc) return FALSE;
  DrawScope scope(dc);
  Canvas cv(dc);
  POINT p = ToDevice(dc->st, x, y);
  if (!cv.Ok() || !cv.Visible(p.x, p.y)) return FALSE;
  uint32_t key = cv.Fit(ToPixel(ResolveColor(dc, color)));
  auto fillable = [&](int px, int py) {
    uint32_t c = *cv.Pixel(px, py) & 0xFFFFFF;
    return type == FLOODFILLSURFACE ? c == key : c != key;
  };
  if (!fillable(p.x, p.y)) return FALSE;
  RECT b = cv.ClipBounds();
  Mask m;
  m.Reset(b);
  std::vector<POINT> stack{p};
  while (!stack.empty()) {
    POINT q = stack.back();
    stack.pop_back();
    if (!cv.Visible(q.x, q.y) || m.At(q.x, q.y) || !fillable(q.x, q.y)) continue;
    m.Set(q.x, q.y);
    stack.push_back({q.x + 1, q.y}), stack.push_back({q.x - 1, q.y});
    stack.push_back({q.x, q.y + 1}), stack.push_back({q.x, q.y - 1});
  }
  cv.FillMask(m, PaintOf(dc, dc->st.brush), R2_COPYPEN);
  return TRUE;
}

BOOL FloodFill(HDC hdc, int x, int y, COLORREF color) { return ExtFloodFill(hdc, x, y, color, FLOODFILLBORDER); }

BOOL GradientFill(HDC hdc, TRIVERTEX* v, ULONG nv, void* mesh, ULONG nm, ULONG mode) {
  DC* dc = AsDC(hdc);
  if (!dc || !v || !mesh) return FALSE;
  if (mode == GRADIENT_FILL_TRIANGLE) return FALSE;  // nothing in the terminal draws triangles
  DrawScope scope(dc);
  Canvas cv(dc);
  auto* rects = static_cast<GRADIENT_RECT*>(mesh);
  for (ULONG i = 0; i < nm; ++i) {
    if (rects[i].UpperLeft >= nv || rects[i].LowerRight >= nv) return FALSE;
    const TRIVERTEX &a = v[rects[i].UpperLeft], &b = v[rects[i].LowerRight];
    POINT pa = ToDevice(dc->st, a.x, a.y), pb = ToDevice(dc->st, b.x, b.y);
    RECT r{std::min(pa.x, pb.x), std::min(pa.y, pb.y), std::max(pa.x, pb.x), std::max(pa.y, pb.y)};
    platform::RecordShape(dc, DrawKind::Gradient, r);
    bool vertical = mode == GRADIENT_FILL_RECT_V;
    int span = vertical ? r.bottom - r.top : r.right - r.left;
    if (!cv.Ok() || span <= 0) continue;
    RECT vis = cv.Visible(r);
    for (int y = vis.top; y < vis.bottom; ++y)
      cv.Spans(y, vis.left, vis.right, [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x) {
          int k = vertical ? y - r.top : x - r.left;
          bool flip = vertical ? pa.y > pb.y : pa.x > pb.x;
          double t = span > 1 ? (double)k / (span - 1) : 0;
          if (flip) t = 1 - t;
          auto mix = [&](USHORT c0, USHORT c1) { return (uint32_t)std::lround(((c0 >> 8) * (1 - t)) + ((c1 >> 8) * t)); };
          *cv.Pixel(x, y) = cv.Fit((mix(a.Red, b.Red) << 16) | (mix(a.Green, b.Green) << 8) | mix(a.Blue, b.Blue));
        }
      });
  }
  return TRUE;
}
