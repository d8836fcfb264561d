#include "chartbase/ColumnStrokes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "mfc/DC.h"
#include "mfc/GdiObject.h"
#include "chartbase/tests/PictureTarget.h"

namespace {

struct Line {
  int x, from, to, pen;
};

// Repeatable numbers in [0, n).
struct StrokeRandom {
  uint32_t state;
  int operator()(int n) {
    state = state * 1103515245u + 12345u;
    return (int)((state >> 16) % (unsigned)n);
  }
};

// Lines of three pens falling several to a column, with the picture's pixels read back.
std::vector<COLORREF> Picture(const std::vector<Line>& lines, bool gathered, bool clipped, bool walked = true) {
  PictureTarget target(220, 60, walked, clipped);
  CDC* dc = target.Dc();
  CPen red(PS_SOLID, 1, RGB(255, 0, 0)), green(PS_SOLID, 1, RGB(0, 200, 0)), blue(PS_SOLID, 1, RGB(0, 0, 255));
  CPen* pens[] = {&red, &green, &blue};
  CPen* before = dc->SelectObject(&blue);
  CColumnStrokes columns;
  for (const Line& l : lines) {
    if (gathered) {
      columns.AddLine(l.x, l.from, l.to, l.pen);
    } else {
      dc->SelectObject(pens[l.pen]);
      dc->MoveTo(l.x, l.from);
      dc->LineTo(l.x, l.to);
    }
  }
  if (gathered) {
    dc->SelectObject(&blue);
    columns.Flush(dc, pens);
    EXPECT_TRUE(columns.IsEmpty());
    EXPECT_EQ(::GetCurrentObject(dc->m_hDC, OBJ_PEN), blue.GetSafeHandle()) << "the DC keeps the pen it had";
  }
  dc->SelectObject(before);
  return target.Pixels();
}

}  // namespace

// Sticks from a base line up and down, candle wicks and bodies of any length, many to a column,
// gathered and drawn by column: the same pixels as every line drawn in turn, with and without a
// clip of two rectangles.
TEST(ColumnStrokes, AColumnAtATimeGivesThePixelsOfEveryLineInTurn) {
  std::vector<Line> lines;
  StrokeRandom next{12345};
  for (int i = 0; i < 400; ++i) {
    const int x = i / 12;  // a dozen lines a column
    const int kind = next(3);
    if (kind == 0) lines.push_back({x, 30, next(60), next(3)});  // a stick from the base line
    else if (kind == 1) lines.push_back({x, next(60), next(60), next(3)});
    else lines.push_back({x + 1, next(60), next(60) + 1, next(3)});  // the body's second column
  }
  // Columns whose strokes all reach the rows of the later ones: sticks up and down from one base
  // row, and candles (a wick and a body two columns wide) of prices close to each other.
  for (int i = 0; i < 300; ++i) {
    const int x = 40 + i / 3;
    lines.push_back({x, 30, next(60), next(2)});
  }
  for (int i = 0; i < 200; ++i) {
    const int x = 150 + i / 4, high = 20 + next(10), low = high + 5 + next(20);
    const int open = high + next(low - high + 1), close = high + next(low - high + 1), pen = next(2);
    lines.push_back({x, high, low, pen});
    lines.push_back({x, std::min(open, close), std::max(open, close) + 1, pen});
    lines.push_back({x + 1, std::min(open, close), std::max(open, close) + 1, pen});
  }
  lines.push_back({5, 20, 20, 0});   // no pixel
  lines.push_back({6, -10, 70, 1});  // beyond both edges
  lines.push_back({7, -3000, 3000, 2});  // a column taller than its row bytes, with lines over it
  lines.push_back({7, 10, 20, 0});
  for (bool clipped : {false, true}) {
    const std::vector<COLORREF> reference = Picture(lines, false, clipped);
    EXPECT_EQ(Picture(lines, true, clipped), reference) << (clipped ? "clipped" : "");
    // The same on a memory picture, where the gathered parts go straight into memory.
    EXPECT_EQ(Picture(lines, true, clipped, false), reference) << (clipped ? "clipped, in memory" : "in memory");
  }
}

namespace {

// A polyline through `points` on a 60x50 picture, read back.
std::vector<COLORREF> CurvePicture(const std::vector<POINT>& points, bool clipped, bool walked) {
  PictureTarget target(60, 50, walked, clipped);
  CDC* dc = target.Dc();
  CPen pen(PS_SOLID, 1, RGB(255, 255, 0));
  CPen* before = dc->SelectObject(&pen);
  if (points.size() > 1) dc->Polyline(points.data(), (int)points.size());
  dc->SelectObject(before);
  return target.Pixels();
}

}  // namespace

// Curves of many points a column (ties, a curve staying on its extreme, coming back to it, one
// point columns, rows beyond the picture): the kept points draw every pixel of the whole curve.
TEST(ColumnStrokes, ACurveKeepsItsPixelsThroughEachColumnsExtremes) {
  StrokeRandom next{777};
  struct Case {
    const char* name;
    std::vector<POINT> points;
  };
  std::vector<Case> cases = {
      {"stays on the later extreme", {{3, 10}, {3, 4}, {3, 20}, {3, 20}, {4, 8}}},
      {"ends back on the later extreme", {{3, 10}, {3, 4}, {3, 20}, {3, 12}, {3, 20}}},
      {"ends staying on it", {{3, 10}, {3, 4}, {3, 20}, {3, 20}}},
      {"back on the earlier extreme", {{3, 10}, {3, 20}, {3, 4}, {3, 12}, {3, 20}}},
      {"flat column", {{2, 7}, {3, 9}, {3, 9}, {3, 9}, {4, 1}}},
      {"first is the extreme", {{5, 30}, {5, 2}, {5, 30}, {5, 15}, {6, 30}}},
  };
  for (int n = 0; n < 40; ++n) {
    Case c{"random", {}};
    const int perColumn = 1 + n % 9;
    int x = next(3) - 1, y = next(50);
    for (int i = 0; i < 300; ++i) {
      if (i % perColumn == 0 && next(4) != 0) x += next(6) == 0 ? 2 : 1;
      // Small steps with ties, now and then a jump, a few beyond the picture.
      y = next(8) == 0 ? next(70) - 10 : std::clamp(y + next(7) - 3, -5, 55);
      c.points.push_back({x, y});
    }
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    std::vector<POINT> kept = c.points;
    kept.resize((size_t)KeepColumnExtremes(kept.data(), (int)kept.size()));
    EXPECT_LE(kept.size(), c.points.size());
    for (bool clipped : {false, true}) {
      // Every segment of every point walked in turn, against the kept points drawn both ways.
      const std::vector<COLORREF> reference = CurvePicture(c.points, clipped, true);
      EXPECT_EQ(CurvePicture(kept, clipped, false), reference) << c.name << (clipped ? " clipped" : "");
      EXPECT_EQ(CurvePicture(kept, clipped, true), reference) << c.name << (clipped ? " clipped, walked" : " walked");
      EXPECT_EQ(CurvePicture(c.points, clipped, false), reference) << c.name << (clipped ? " clipped, all" : " all");
    }
  }
}

// A long curve keeps no more than five points a column, at most four unless it comes back to an extreme.
TEST(ColumnStrokes, ADenseCurveKeepsAFewPointsAColumn) {
  std::vector<POINT> points;
  for (int i = 0; i < 10000; ++i) points.push_back({i / 50, (i * 37) % 41});
  const int kept = KeepColumnExtremes(points.data(), (int)points.size());
  EXPECT_LE(kept, 200 * 5);
  EXPECT_GE(kept, 200 * 2);
}
