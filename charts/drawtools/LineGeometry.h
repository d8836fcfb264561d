#pragma once
// Small integer screen geometry of the drawn lines: an infinite line and a segment with the
// 3-pixel hit test the tools share.
#include "mfc/Afx.h"

// The slope of a vertical line.
constexpr double LINE_VERTICAL_SLOPE = 1.7976931348623157e308;

class CLineEquation {
 public:
  CLineEquation() = default;
  // The line through two points.
  CLineEquation(int x0, int y0, int x1, int y1);
  // The line through a point with a slope; LINE_VERTICAL_SLOPE makes it vertical.
  CLineEquation(int x0, int y0, double slope);
  virtual ~CLineEquation() = default;

  double GetSlope() const { return m_dSlope; }
  BOOL IsVertical() const { return m_bVertical; }
  POINT GetBase() const { return POINT{m_x0, m_y0}; }

  // Pixels from the line, signed by the side, truncated toward zero.
  int SignedDistance(int px, int py) const;
  BOOL IsNear(int px, int py) const;
  // FALSE for parallel lines.
  BOOL Intersect(const CLineEquation& other, POINT* out) const;
  // The crossings with a rectangle's edges: 0, 1 or 2 points.
  int IntersectRect(const RECT& rect, POINT* first, POINT* second) const;
  CLineEquation Perpendicular(const POINT* through = nullptr) const;
  // The point d pixels along the line from the near point (on the line) or else the base point.
  POINT PointAtDistance(int d, const POINT* near = nullptr) const;

 protected:
  int m_x0 = 0, m_y0 = 0;
  double m_dSlope = 0.0;
  BOOL m_bVertical = FALSE;
};

class CLineSegment : public CLineEquation {
 public:
  CLineSegment() = default;
  CLineSegment(int x1, int y1, int x2, int y2);

  BOOL IsEmpty() const { return m_x1 == 0 && m_y1 == 0 && m_x2 == 0 && m_y2 == 0; }
  // Within 3 pixels of the line, where one of the point's coordinates lies in the segment's extent.
  BOOL HitTest(int px, int py) const;
  // y at x, FALSE for a vertical line or outside the segment's x extent.
  BOOL YAtX(int x, int* y) const;
  // x at y, FALSE for a horizontal line or outside the segment's y extent.
  BOOL XAtY(int y, int* x) const;
  // The crossings with the rectangle that lie within the segment's extent.
  int ClipToRect(const RECT& rect, POINT* first, POINT* second) const;

  int m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
};
