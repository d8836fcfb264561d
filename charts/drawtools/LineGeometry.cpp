/*
 * Does line geometry on integer pixels: CLineEquation is an endless line kept as a point and a
 * slope, and CLineSegment adds two ends to it. Calculations run in double and go back to pixels
 * through Trunc. Vertical lines carry a flag, which the methods test before they rely on the
 * slope.
 */
#include "charts/drawtools/LineGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

int Trunc(double v) {
  // The negated test also catches NaN, which ends as the lowest int. Converting such values
  // directly is undefined in C++, and nearly parallel or nearly flat lines can produce very large
  // ones.
  if (!(v > -2147483648.0 && v < 2147483647.0)) return v > 0 ? 2147483647 : (int)0x80000000;
  return (int)v;
}

BOOL Within(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }

}  // namespace

CLineEquation::CLineEquation(int x0, int y0, int x1, int y1) : m_x0(x0), m_y0(y0) {
  // Two equal points also count as vertical, which avoids a division by zero.
  if (x0 == x1) {
    m_bVertical = TRUE;
    m_dSlope = LINE_VERTICAL_SLOPE;
  } else {
    m_dSlope = (double)(y1 - y0) / (double)(x1 - x0);
  }
}

CLineEquation::CLineEquation(int x0, int y0, double slope) : m_x0(x0), m_y0(y0), m_dSlope(slope) {
  // The comparison is exact: a caller gets a vertical line by passing the constant itself.
  m_bVertical = slope == LINE_VERTICAL_SLOPE;
}

int CLineEquation::SignedDistance(int px, int py) const {
  if (!m_bVertical && m_dSlope == 0.0) return py - m_y0;
  if (m_bVertical) return px - m_x0;
  POINT foot;
  // Measures to the foot of a perpendicular, positive when the point lies right of that foot. For
  // slope 1 through (0, 0), the point (10, 0) has its foot at (5, 5) and the distance 7.
  if (!Intersect(CLineEquation(px, py, -1.0 / m_dSlope), &foot)) return 0;
  const double dx = (double)foot.x - px, dy = (double)foot.y - py;
  const double d = std::sqrt(dx * dx + dy * dy);
  return Trunc(px < foot.x ? -d : d);
}

BOOL CLineEquation::IsNear(int px, int py) const { return std::abs(SignedDistance(px, py)) < 3; }

BOOL CLineEquation::Intersect(const CLineEquation& other, POINT* out) const {
  if (m_bVertical && other.m_bVertical) return FALSE;
  if (m_bVertical || other.m_bVertical) {
    const CLineEquation& v = m_bVertical ? *this : other;
    const CLineEquation& s = m_bVertical ? other : *this;
    out->x = v.m_x0;
    out->y = Trunc(s.m_dSlope * (double)(v.m_x0 - s.m_x0) + s.m_y0);
    return TRUE;
  }
  const double a = m_dSlope, b = other.m_dSlope;
  // Parallel lines have no single crossing, and out stays untouched; two identical lines end here
  // as well.
  if (a == b) return FALSE;
  const double x = (a * m_x0 - b * other.m_x0 + (double)(other.m_y0 - m_y0)) / (a - b);
  const double y = a * (x - m_x0) + m_y0;
  out->x = Trunc(x);
  out->y = Trunc(y);
  return TRUE;
}

// Crossings come in the order left, top, right, bottom edge, whatever direction the line was given
// in. Flat and vertical lines are handled first because the general case divides by the slope.
int CLineEquation::IntersectRect(const RECT& r, POINT* first, POINT* second) const {
  POINT found[2];
  int n = 0;
  auto take = [&](int x, int y) {
    if (n < 2) found[n] = POINT{x, y};
    ++n;
  };
  if (!m_bVertical && m_dSlope == 0.0) {
    if (m_y0 >= r.top && m_y0 <= r.bottom) {
      take(r.left, m_y0);
      take(r.right, m_y0);
    }
  } else if (m_bVertical) {
    if (m_x0 >= r.left && m_x0 <= r.right) {
      take(m_x0, r.top);
      take(m_x0, r.bottom);
    }
  } else {
    const int yLeft = Trunc(m_dSlope * (r.left - m_x0) + m_y0);
    if (yLeft >= r.top && yLeft <= r.bottom) take(r.left, yLeft);
    const int xTop = Trunc((r.top - m_y0) / m_dSlope + m_x0);
    if (xTop >= r.left && xTop <= r.right) take(xTop, r.top);
    const int yRight = Trunc(m_dSlope * (r.right - m_x0) + m_y0);
    if (yRight >= r.top && yRight <= r.bottom) take(r.right, yRight);
    const int xBottom = Trunc((r.bottom - m_y0) / m_dSlope + m_x0);
    if (xBottom > r.left && xBottom <= r.right) take(xBottom, r.bottom);
  }
  n = std::min(n, 2);
  if (n > 0 && first) *first = found[0];
  if (n > 1 && second) *second = found[1];
  return n;
}

CLineEquation CLineEquation::Perpendicular(const POINT* through) const {
  const POINT p = through ? *through : POINT{m_x0, m_y0};
  if (m_bVertical) return CLineEquation(p.x, p.y, 0.0);
  if (m_dSlope == 0.0) return CLineEquation(p.x, p.y, LINE_VERTICAL_SLOPE);
  return CLineEquation(p.x, p.y, -1.0 / m_dSlope);
}

POINT CLineEquation::PointAtDistance(int d, const POINT* near) const {
  POINT s{m_x0, m_y0};
  if (near && IsNear(near->x, near->y)) s = *near;
  if (m_bVertical) return POINT{s.x, s.y + d};
  // The step across is d / sqrt(1 + slope * slope): d = 10 at slope 0.75 gives 8 across and 6
  // down. Squaring loses the sign of d, so it is put back afterwards.
  double dx = std::sqrt((double)d * d / (m_dSlope * m_dSlope + 1.0));
  if (d < 0) dx = -dx;
  return POINT{s.x + Trunc(dx + 0.5), s.y + Trunc(m_dSlope * dx + 0.5)};
}

CLineSegment::CLineSegment(int x1, int y1, int x2, int y2)
    : CLineEquation(x1, y1, x2, y2), m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2) {}

BOOL CLineSegment::HitTest(int px, int py) const {
  if (!Within(px, m_x1, m_x2) && !Within(py, m_y1, m_y2)) return FALSE;
  return IsNear(px, py);
}

BOOL CLineSegment::YAtX(int x, int* y) const {
  // A vertical segment has no single y, so it fails just like an x outside the ends, and the
  // output is left alone.
  if (m_bVertical || !Within(x, m_x1, m_x2)) return FALSE;
  *y = Trunc((x - m_x0) * m_dSlope + m_y0);
  return TRUE;
}

BOOL CLineSegment::XAtY(int y, int* x) const {
  if (!Within(y, m_y1, m_y2) || (!m_bVertical && m_dSlope == 0.0)) return FALSE;
  *x = m_bVertical ? m_x0 : Trunc((y - m_y0) / m_dSlope + m_x0);
  return TRUE;
}

// Reports edge crossings, not the visible part: a segment wholly inside the rectangle returns 0.
int CLineSegment::ClipToRect(const RECT& rect, POINT* first, POINT* second) const {
  POINT a{}, b{};
  const int n = IntersectRect(rect, &a, &b);
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const POINT p = i == 0 ? a : b;
    if (!Within(p.x, m_x1, m_x2) || !Within(p.y, m_y1, m_y2)) continue;
    // The output is picked by kept and not by i, so a lone crossing lands in first even when it
    // was the second one found.
    if (kept == 0 && first) *first = p;
    if (kept == 1 && second) *second = p;
    ++kept;
  }
  return kept;
}
