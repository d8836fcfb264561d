#include <gtest/gtest.h>

#include <vector>

#include "win32/Surface.h"
#include "win32/Windows.h"

using platform::Region;

namespace {

Region R(LONG l, LONG t, LONG r, LONG b) { return Region(RECT{l, t, r, b}); }

// Counts covered pixels by probing, independent of how the region stores its rectangles.
int Area(const Region& g, int lim = 40) {
  int n = 0;
  for (int y = -lim; y < lim; ++y)
    for (int x = -lim; x < lim; ++x) n += g.Contains(x, y);
  return n;
}

}  // namespace

TEST(Region, CombinesAsSetsOfPixels) {
  struct Case {
    const char* name;
    int mode;
    int area;
    int complexity;
  } cases[] = {
      // (0,0,10,10) with (5,5,15,15): overlap 25 pixels
      {"and", RGN_AND, 25, SIMPLEREGION},
      {"or", RGN_OR, 175, COMPLEXREGION},
      {"xor", RGN_XOR, 150, COMPLEXREGION},
      {"diff", RGN_DIFF, 75, COMPLEXREGION},
      {"copy", RGN_COPY, 100, SIMPLEREGION},
  };
  for (const Case& c : cases) {
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.complexity) << c.name;
    int n = 0;
    for (int y = -2; y < 20; ++y)
      for (int x = -2; x < 20; ++x) n += PtInRegion(d, x, y) ? 1 : 0;
    EXPECT_EQ(n, c.area) << c.name;
    DeleteObject(a), DeleteObject(b), DeleteObject(d);
  }
}

TEST(Region, DisjointAndEmptyResults) {
  HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(4, 0, 8, 4), d = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), NULLREGION);  // touching edges share no pixel
  EXPECT_EQ(CombineRgn(d, a, b, RGN_OR), SIMPLEREGION);  // side by side become one rectangle
  RECT box;
  EXPECT_EQ(GetRgnBox(d, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 8);
  EXPECT_EQ(CombineRgn(d, a, a, RGN_DIFF), NULLREGION);
  EXPECT_EQ(CombineRgn(d, a, a, RGN_XOR), NULLREGION);
  DeleteObject(a), DeleteObject(b), DeleteObject(d);
}

TEST(Region, EqualityIsByAreaNotByHowItWasBuilt) {
  Region left = R(0, 0, 5, 10);
  left.Union(R(5, 0, 10, 10));
  Region top = R(0, 0, 10, 3);
  top.Union(R(0, 3, 10, 10));
  EXPECT_TRUE(left == R(0, 0, 10, 10));
  EXPECT_TRUE(top == R(0, 0, 10, 10));
  Region holed = R(0, 0, 10, 10);
  holed.Subtract(R(3, 3, 6, 6));
  EXPECT_FALSE(holed == R(0, 0, 10, 10));
  holed.Union(R(3, 3, 6, 6));
  EXPECT_TRUE(holed == R(0, 0, 10, 10));
}

TEST(Region, RectanglesNeverOverlapAndOffsetMoves) {
  Region g = R(0, 0, 10, 10);
  g.Union(R(5, 5, 20, 20));
  g.Union(R(-5, 8, 2, 30));
  g.Xor(R(1, 1, 3, 25));
  int sum = 0;
  for (const RECT& r : g.Rects()) sum += (r.right - r.left) * (r.bottom - r.top);
  EXPECT_EQ(sum, Area(g));
  int before = Area(g);
  g.Offset(3, -2);
  EXPECT_EQ(Area(g), before);
  EXPECT_TRUE(g.Contains(3, -2));
  EXPECT_FALSE(g.Contains(0, 0) && !g.Contains(3, -2));
  RECT b = g.Bounds();
  EXPECT_EQ(b.left, -2);
  EXPECT_EQ(b.top, -2);
}

TEST(Region, ShapedRegionsHitTest) {
  HRGN e = CreateEllipticRgn(0, 0, 20, 10);
  EXPECT_TRUE(PtInRegion(e, 10, 5));
  EXPECT_FALSE(PtInRegion(e, 0, 0));   // corner of the box is outside the ellipse
  EXPECT_FALSE(PtInRegion(e, 20, 5));  // right edge excluded
  POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
  HRGN p = CreatePolygonRgn(tri, 3, ALTERNATE);
  EXPECT_TRUE(PtInRegion(p, 1, 1));
  EXPECT_FALSE(PtInRegion(p, 8, 8));
  RECT in{2, 2, 4, 4}, out{30, 30, 40, 40};
  EXPECT_TRUE(RectInRegion(p, &in));
  EXPECT_FALSE(RectInRegion(p, &out));
  DeleteObject(e), DeleteObject(p);
}

TEST(Region, WindingFillsTheOverlapAlternateLeavesIt) {
  // Two overlapping squares drawn in the same direction as one polygon set.
  POINT pts[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}, {15, 5}, {15, 15}, {5, 15}};
  INT counts[] = {4, 4};
  HRGN alt = CreatePolyPolygonRgn(pts, counts, 2, ALTERNATE);
  HRGN wind = CreatePolyPolygonRgn(pts, counts, 2, WINDING);
  EXPECT_FALSE(PtInRegion(alt, 7, 7));
  EXPECT_TRUE(PtInRegion(wind, 7, 7));
  EXPECT_TRUE(PtInRegion(alt, 2, 2));
  DeleteObject(alt), DeleteObject(wind);
}

TEST(Region, DataListsTheRectanglesAndOffsetMovesThem) {
  HRGN a = CreateRectRgn(0, 0, 10, 4), b = CreateRectRgn(0, 4, 4, 10), d = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(d, a, b, RGN_OR);  // an L shape
  DWORD need = GetRegionData(d, 0, nullptr);
  std::vector<char> buf(need);
  auto* data = reinterpret_cast<RGNDATA*>(buf.data());
  ASSERT_EQ(GetRegionData(d, need, data), need);
  EXPECT_EQ(data->rdh.nCount, 2u);
  EXPECT_EQ(data->rdh.rcBound.right, 10);
  EXPECT_EQ(GetRegionData(d, need - 1, data), 0u);  // too small a buffer
  EXPECT_EQ(OffsetRgn(d, 5, 5), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(d, 5, 14));
  EXPECT_FALSE(PtInRegion(d, 14, 14));
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(copy, d, nullptr, RGN_COPY);
  EXPECT_TRUE(EqualRgn(copy, d));
  DeleteObject(a), DeleteObject(b), DeleteObject(d), DeleteObject(copy);
}

namespace {

// A region as a plain grid of pixels, the reference the region operations are checked against.
struct Pixels {
  static constexpr int kLo = -4, kHi = 76;
  std::vector<bool> on = std::vector<bool>((kHi - kLo) * (kHi - kLo), false);
  bool At(int x, int y) const { return on[(y - kLo) * (kHi - kLo) + (x - kLo)]; }
  void Set(int x, int y, bool v) { on[(y - kLo) * (kHi - kLo) + (x - kLo)] = v; }
  void Fill(const RECT& r) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) Set(x, y, true);
  }
};

// A region is canonical: bands sorted by y with rectangles of one top and bottom, sorted by x and
// never touching, and no two touching bands with the same spans.
::testing::AssertionResult Canonical(const Region& g) {
  const auto& r = g.Rects();
  for (size_t i = 0; i < r.size(); ++i) {
    if (r[i].left >= r[i].right || r[i].top >= r[i].bottom) return ::testing::AssertionFailure() << "empty rect " << i;
    if (i == 0) continue;
    const RECT &p = r[i - 1], &c = r[i];
    if (p.top == c.top) {
      if (p.bottom != c.bottom || p.right >= c.left) return ::testing::AssertionFailure() << "band broken at " << i;
    } else if (c.top < p.bottom) {
      return ::testing::AssertionFailure() << "bands overlap at " << i;
    }
  }
  for (size_t i = 0; i < r.size();) {
    size_t e = i;
    while (e < r.size() && r[e].top == r[i].top) ++e;
    size_t f = e;
    while (f < r.size() && r[f].top == r[e < r.size() ? e : i].top) ++f;
    if (e < r.size() && r[e].top == r[i].bottom && f - e == e - i) {
      bool same = true;
      for (size_t k = 0; k < e - i; ++k) same = same && r[i + k].left == r[e + k].left && r[i + k].right == r[e + k].right;
      if (same) return ::testing::AssertionFailure() << "touching bands with the same spans at " << e;
    }
    i = e;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

// Regions of a few random rectangles (overlapping, touching, nested, empty) combined by every
// operation, and cells of a table joined a row at a time as a report invalidates them: each
// result covers exactly the pixels a plain grid gives, and stays canonical.
TEST(Region, OperationsCoverThePixelsAPlainGridGives) {
  unsigned seed = 4242;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return (int)((seed >> 8) % (unsigned)n);
  };
  auto randomRegion = [&](Region& g, Pixels& p) {
    const int count = 1 + next(7);
    for (int k = 0; k < count; ++k) {
      const LONG l = next(50), t = next(50);
      const RECT r{l, t, l + next(20), t + next(20)};  // may be empty
      g.Union(Region(r));
      p.Fill(r);
    }
  };
  for (int round = 0; round < 300; ++round) {
    Region a, b;
    Pixels pa, pb;
    randomRegion(a, pa);
    randomRegion(b, pb);
    ASSERT_TRUE(Canonical(a));
    struct Op {
      const char* name;
      void (Region::*apply)(const Region&);
      bool (*want)(bool, bool);
    } ops[] = {{"union", &Region::Union, [](bool x, bool y) { return x || y; }},
               {"intersect", &Region::Intersect, [](bool x, bool y) { return x && y; }},
               {"subtract", &Region::Subtract, [](bool x, bool y) { return x && !y; }},
               {"xor", &Region::Xor, [](bool x, bool y) { return x != y; }}};
    for (const Op& op : ops) {
      Region g = a;
      (g.*op.apply)(b);
      ASSERT_TRUE(Canonical(g)) << op.name << " round " << round;
      for (int y = Pixels::kLo; y < Pixels::kHi; ++y)
        for (int x = Pixels::kLo; x < Pixels::kHi; ++x)
          ASSERT_EQ(g.Contains(x, y), op.want(pa.At(x, y), pb.At(x, y)))
              << op.name << " round " << round << " at " << x << "," << y;
    }
  }
  // A table's changed cells, row by row top down and in a scattered order: the same region.
  Region byRows, scattered;
  Pixels cells;
  std::vector<RECT> boxes;
  for (int row = 0; row < 12; ++row)
    for (int col = 0; col < 6; ++col)
      if (next(3)) boxes.push_back(RECT{col * 9 + 1, row * 4, col * 9 + 1 + 7 + next(3), row * 4 + 4});
  for (const RECT& r : boxes) byRows.Union(Region(r)), cells.Fill(r);
  for (size_t k = boxes.size(); k-- > 0;) scattered.Union(Region(boxes[k]));
  ASSERT_TRUE(Canonical(byRows));
  EXPECT_TRUE(byRows == scattered);
  for (int y = Pixels::kLo; y < Pixels::kHi; ++y)
    for (int x = Pixels::kLo; x < Pixels::kHi; ++x) ASSERT_EQ(byRows.Contains(x, y), cells.At(x, y)) << x << "," << y;
}

// A region made at once from a list of rectangles (overlapping, touching, nested, empty, upside
// down, any order), directly and through a region's data: each covers the pixels a plain grid
// gives, in canonical form, and is the region the same rectangles give united one at a time.
TEST(Region, MadeFromAListCoversThePixelsAPlainGridGives) {
  unsigned seed = 977;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return (int)((seed >> 8) % (unsigned)n);
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<RECT> list;
    Pixels want;
    Region oneByOne;
    const int count = next(40);
    for (int k = 0; k < count; ++k) {
      const LONG l = next(50), t = next(50);
      RECT r{l, t, l + next(20) - 2, t + next(20) - 2};  // some empty or inside out
      if (round % 3 == 0) r = RECT{(LONG)(next(6) * 8), (LONG)(next(12) * 4), 0, 0}, r.right = r.left + 8, r.bottom = r.top + 4;
      list.push_back(r);
      want.Fill(r);
      oneByOne.Union(Region(r));
    }
    const Region g = Region::FromRects(list.data(), list.size());
    ASSERT_TRUE(Canonical(g)) << "round " << round;
    EXPECT_TRUE(g == oneByOne) << "round " << round;
    for (int y = Pixels::kLo; y < Pixels::kHi; ++y)
      for (int x = Pixels::kLo; x < Pixels::kHi; ++x)
        ASSERT_EQ(g.Contains(x, y), want.At(x, y)) << "round " << round << " at " << x << "," << y;

    // The same list through a region's data: GetRegionData gives back what ExtCreateRegion took.
    std::vector<BYTE> bytes(sizeof(RGNDATAHEADER) + list.size() * sizeof(RECT));
    auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
    data->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, (DWORD)list.size(), 0, RECT{}};
    if (!list.empty()) memcpy(data->Buffer, list.data(), list.size() * sizeof(RECT));
    HRGN h = ExtCreateRegion(nullptr, (DWORD)bytes.size(), data);
    ASSERT_NE(h, nullptr);
    const DWORD size = GetRegionData(h, 0, nullptr);
    std::vector<BYTE> back(size);
    ASSERT_EQ(GetRegionData(h, size, reinterpret_cast<RGNDATA*>(back.data())), size);
    const auto* got = reinterpret_cast<const RECT*>(reinterpret_cast<RGNDATA*>(back.data())->Buffer);
    ASSERT_EQ(reinterpret_cast<RGNDATA*>(back.data())->rdh.nCount, g.Rects().size());
    for (size_t k = 0; k < g.Rects().size(); ++k) {
      EXPECT_EQ(got[k].left, g.Rects()[k].left);
      EXPECT_EQ(got[k].top, g.Rects()[k].top);
      EXPECT_EQ(got[k].right, g.Rects()[k].right);
      EXPECT_EQ(got[k].bottom, g.Rects()[k].bottom);
    }
    DeleteObject(h);
  }
}

// Region data is taken only as far as its size goes; a transform scales and moves, never turns.
TEST(Region, MadeFromDataChecksItsCountAndTransform) {
  struct Data {
    RGNDATAHEADER rdh;
    RECT rects[2];
  } d{{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 2, 0, RECT{}}, {{0, 0, 4, 2}, {2, 2, 6, 4}}};
  const auto* data = reinterpret_cast<const RGNDATA*>(&d);
  EXPECT_EQ(ExtCreateRegion(nullptr, sizeof(RGNDATAHEADER) + sizeof(RECT), data), nullptr);  // count past the size
  EXPECT_EQ(ExtCreateRegion(nullptr, 8, data), nullptr);
  EXPECT_EQ(ExtCreateRegion(nullptr, sizeof d, nullptr), nullptr);
  const XFORM turn{0, 1, -1, 0, 0, 0}, scaleMove{2, 0, 0, 2, 10, 20};
  EXPECT_EQ(ExtCreateRegion(&turn, sizeof d, data), nullptr);
  HRGN h = ExtCreateRegion(&scaleMove, sizeof d, data);
  ASSERT_NE(h, nullptr);
  HRGN want = CreateRectRgn(10, 20, 18, 24), second = CreateRectRgn(14, 24, 22, 28);
  CombineRgn(want, want, second, RGN_OR);
  EXPECT_TRUE(EqualRgn(h, want));
  DeleteObject(h), DeleteObject(want), DeleteObject(second);
}
