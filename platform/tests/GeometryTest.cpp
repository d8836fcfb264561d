/*
 * Checks the rectangle arithmetic that the drawing code relies on, first through the plain RECT
 * functions and then through the CRect, CPoint and CSize classes over the same layout. Tables of
 * cases pair inputs with the expected return value and output rectangle. The CRect inflate test
 * changes one rectangle step by step, so each expectation there depends on the calls before it.
 */
#include "mfc/Afx.h"

#include <gtest/gtest.h>

namespace {

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b); }

TEST(RectApi, EdgesAreInclusiveExclusive) {
  RECT r{10, 20, 30, 40};
  struct Case { POINT pt; BOOL inside; } cases[] = {
      {{10, 20}, TRUE}, {{29, 39}, TRUE}, {{30, 25}, FALSE}, {{15, 40}, FALSE}, {{9, 25}, FALSE}};
  for (const Case& c : cases) EXPECT_EQ(PtInRect(&r, c.pt), c.inside) << c.pt.x << "," << c.pt.y;
  // The point (5, 15) lies between the inverted edges, yet is outside because 5 is less than left,
  // 10.
  RECT flat{5, 5, 5, 10}, inverted{10, 10, 0, 20};
  EXPECT_TRUE(IsRectEmpty(&flat));
  EXPECT_TRUE(IsRectEmpty(&inverted));
  EXPECT_FALSE(PtInRect(&inverted, POINT{5, 15}));
}

TEST(RectApi, IntersectAndUnion) {
  struct Case {
    RECT a, b;
    BOOL meet;
    RECT inter;
    RECT uni;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, {0, 0, 15, 15}},
      // Touching edges share no pixel.
      {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, {0, 0, 20, 10}},
      // An empty operand is ignored by the union whatever its coordinates.
      {{0, 0, 10, 10}, {100, 100, 100, 200}, FALSE, {0, 0, 0, 0}, {0, 0, 10, 10}},
      {{3, 3, 3, 3}, {-5, -5, -5, 0}, FALSE, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Starts with junk so that a call which fails without zeroing its output is caught.
    RECT out{1, 2, 3, 4};
    EXPECT_EQ(IntersectRect(&out, &c.a, &c.b), c.meet);
    EXPECT_TRUE(Same(out, c.inter));
    // The union reports failure exactly when its result is empty, as in the last row, where both
    // operands are empty.
    EXPECT_EQ(UnionRect(&out, &c.a, &c.b), !IsRectEmpty(&c.uni));
    EXPECT_TRUE(Same(out, c.uni));
  }
  // The destination may be one of the sources.
  RECT a{0, 0, 10, 10}, b{5, 5, 15, 15};
  // Clearing the destination before reading the sources would lose a and give an empty result.
  IntersectRect(&a, &a, &b);
  EXPECT_TRUE(Same(a, RECT{5, 5, 10, 10}));
}

// The cut must span the full width or height: {-1, -1, 11, 4} covers x 0 to 10, so top moves to 4,
// while the hole spans neither.
TEST(RectApi, SubtractLeavesARectangleOnlyForWholeSideCuts) {
  struct Case { RECT a, b; BOOL ok; RECT out; } cases[] = {
      {{0, 0, 10, 10}, {-1, -1, 11, 4}, TRUE, {0, 4, 10, 10}},   // top band
      {{0, 0, 10, 10}, {-1, 6, 11, 11}, TRUE, {0, 0, 10, 6}},    // bottom band
      {{0, 0, 10, 10}, {-1, -1, 3, 11}, TRUE, {3, 0, 10, 10}},   // left band
      {{0, 0, 10, 10}, {8, 0, 10, 10}, TRUE, {0, 0, 8, 10}},     // right band
      {{0, 0, 10, 10}, {2, 2, 4, 4}, TRUE, {0, 0, 10, 10}},      // a hole: unchanged
      {{0, 0, 10, 10}, {20, 20, 30, 30}, TRUE, {0, 0, 10, 10}},  // apart
      {{0, 0, 10, 10}, {-5, -5, 50, 50}, FALSE, {0, 0, 0, 0}},   // covered
  };
  for (const Case& c : cases) {
    RECT out;
    EXPECT_EQ(SubtractRect(&out, &c.a, &c.b), c.ok);
    EXPECT_TRUE(Same(out, c.out)) << out.left << " " << out.top << " " << out.right << " " << out.bottom;
  }
}

TEST(RectApi, NullPointersFailQuietly) {
  RECT r{0, 0, 1, 1};
  EXPECT_FALSE(SetRect(nullptr, 1, 2, 3, 4));
  EXPECT_FALSE(IntersectRect(nullptr, &r, &r));
  EXPECT_FALSE(EqualRect(&r, nullptr));
  // Null counts as empty, so this one answers TRUE where the others answer FALSE.
  EXPECT_TRUE(IsRectEmpty(nullptr));
  EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
}

TEST(CRectTest, CornersAreViewsIntoTheRectangle) {
  CRect r(1, 2, 11, 22);
  EXPECT_EQ(r.Width(), 10);
  EXPECT_EQ(r.Height(), 20);
  EXPECT_EQ(r.Size(), CSize(10, 20));
  EXPECT_EQ(r.CenterPoint(), CPoint(6, 12));
  r.BottomRight() = CPoint(5, 6);
  // Both corners must be references: copies would leave r at (1, 2, 11, 22).
  r.TopLeft().Offset(1, 1);
  EXPECT_EQ(r, CRect(2, 3, 5, 6));
  LPRECT p = r;
  EXPECT_EQ(p, static_cast<RECT*>(&r));
}

TEST(CRectTest, InflateDeflateOffsetNormalize) {
  CRect r(10, 10, 20, 20);
  r.InflateRect(2, 3);
  EXPECT_EQ(r, CRect(8, 7, 22, 23));
  r.DeflateRect(1, 2, 3, 4);
  EXPECT_EQ(r, CRect(9, 9, 19, 19));
  CRect border(1, 1, 1, 1);
  // A rectangle pointer operand gives a margin for each side, whereas a CPoint or CSize shifts the
  // whole; r itself stays (9, 9, 19, 19).
  EXPECT_EQ(r + &border, CRect(8, 8, 20, 20));
  EXPECT_EQ(r - &border, CRect(10, 10, 18, 18));
  EXPECT_EQ(r + CPoint(1, -1), CRect(10, 8, 20, 18));
  EXPECT_EQ(r - CSize(9, 9), CRect(0, 0, 10, 10));
  r.MoveToXY(0, 100);
  EXPECT_EQ(r, CRect(0, 100, 10, 110));
  CRect drag(50, 60, 10, 20);
  drag.NormalizeRect();
  EXPECT_EQ(drag, CRect(10, 20, 50, 60));
  EXPECT_TRUE(CRect().IsRectNull());
  // Null means all four coordinates are zero; empty means only that there is no area.
  EXPECT_FALSE(CRect(5, 5, 5, 5).IsRectNull());
  EXPECT_TRUE(CRect(5, 5, 5, 5).IsRectEmpty());
}

TEST(CRectTest, SetOperatorsAndScaling) {
  CRect a(0, 0, 10, 10), b(5, 5, 15, 15);
  EXPECT_EQ(a & b, CRect(5, 5, 10, 10));
  EXPECT_EQ(a | b, CRect(0, 0, 15, 15));
  a &= CRect(20, 20, 30, 30);
  EXPECT_TRUE(a.IsRectNull());
  EXPECT_EQ(CRect(-3, 3, 5, 7).MulDiv(3, 2), CRect(-5, 5, 8, 11));  // halves round away from zero
  // The packed low word must be sign-extended, or -5 would come back as 65531.
  EXPECT_EQ(CPoint(MAKELPARAM(-5, 7)), CPoint(-5, 7));
  EXPECT_EQ(CPoint(3, 4) - CPoint(1, 1), CSize(2, 3));
  EXPECT_EQ(-CSize(1, 2), CSize(-1, -2));
}

}  // namespace
