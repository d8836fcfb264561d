#include "charts/drawtools/LineGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The distance of a point from the line through (ax, ay), (bx, by) by the textbook formula.
double PlainDistance(int ax, int ay, int bx, int by, int px, int py) {
  const double dx = bx - ax, dy = by - ay;
  return std::fabs(dy * (px - ax) - dx * (py - ay)) / std::sqrt(dx * dx + dy * dy);
}

TEST(LineGeometryTest, SegmentsAreHitWithinThreePixelsOfTheirLineWhereTheirExtentReaches) {
  struct Case {
    int x1, y1, x2, y2, px, py;
    bool hit;
  } cases[] = {
      {-100, -100, 100, 100, 2, -2, true},    // 2.83 px: truncated to 2
      {-100, -100, 100, 100, 3, -3, false},   // 4.24 px
      {10, 50, 100, 50, 60, 52, true},
      {10, 50, 100, 50, 60, 53, false},
      {10, 50, 100, 50, 150, 50, true},       // beyond the end, on the extended line, y within
      {10, 50, 100, 50, 150, 52, false},      // beyond the end and off both extents
      {40, 10, 40, 90, 42, 50, true},         // vertical
      {40, 10, 40, 90, 43, 50, false},
      {0, 0, 300, 100, 150, 52, true},        // 1.9 px off a shallow line
  };
  for (const Case& c : cases) {
    const CLineSegment s(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(s.HitTest(c.px, c.py) != FALSE, c.hit) << c.px << "," << c.py;
  }
}

TEST(LineGeometryTest, SignedDistanceMatchesThePerpendicularDistanceOnBothSides) {
  const int ax = 7, ay = 11, bx = 97, by = 64;
  const CLineEquation line(ax, ay, bx, by);
  for (int px = -40; px <= 140; px += 17)
    for (int py = -30; py <= 120; py += 13) {
      const double plain = PlainDistance(ax, ay, bx, by, px, py);
      const int d = line.SignedDistance(px, py);
      // The foot is truncated to whole pixels, so the distance may miss by a pixel.
      EXPECT_NEAR(std::abs(d), plain, 1.5) << px << "," << py;
      // The sign tells the side: points below this rising line lie left of their foot (the foot
      // is truncated to whole pixels, so points right at the line may fall either way).
      const double cross = (double)(bx - ax) * (py - ay) - (double)(by - ay) * (px - ax);
      if (std::abs(d) >= 4) {
        EXPECT_EQ(d < 0, cross > 0) << px << "," << py;
      }
    }
}

TEST(LineGeometryTest, RectangleCrossingsAndPointsAlongTheLine) {
  const RECT r{0, 0, 200, 100};
  POINT a{}, b{};
  EXPECT_EQ(CLineEquation(0, 50, 10, 50).IntersectRect(r, &a, &b), 2);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(b.x, 200);
  EXPECT_EQ(CLineEquation(60, 0, 60, 10).IntersectRect(r, &a, &b), 2);
  EXPECT_EQ(a.y, 0);
  EXPECT_EQ(b.y, 100);
  EXPECT_EQ(CLineEquation(0, 150, 10, 150).IntersectRect(r, &a, &b), 0);
  // A diagonal enters at the left edge and leaves at the bottom.
  EXPECT_EQ(CLineEquation(0, 20, 10, 30).IntersectRect(r, &a, &b), 2);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.y, 20);
  EXPECT_EQ(b.x, 80);
  EXPECT_EQ(b.y, 100);

  const POINT p = CLineEquation(0, 0, 10, 10).PointAtDistance(20);
  EXPECT_EQ(p.x, 14);
  EXPECT_EQ(p.y, 14);
  const POINT down = CLineEquation(5, 5, 5, 50).PointAtDistance(-7);
  EXPECT_EQ(down.x, 5);
  EXPECT_EQ(down.y, -2);
  // The perpendicular of a horizontal line is vertical, and back.
  EXPECT_TRUE(CLineEquation(0, 0, 10, 0).Perpendicular().IsVertical());
  EXPECT_EQ(CLineEquation(3, 0, 3, 10).Perpendicular().GetSlope(), 0.0);
  POINT meet{};
  EXPECT_FALSE(CLineEquation(0, 0, 10, 10).Intersect(CLineEquation(0, 5, 10, 15), &meet));
  ASSERT_TRUE(CLineEquation(0, 0, 10, 10).Intersect(CLineEquation(0, 20, 20, 0), &meet));
  EXPECT_EQ(meet.x, 10);
  EXPECT_EQ(meet.y, 10);
}

}  // namespace
