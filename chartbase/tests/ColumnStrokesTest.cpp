#include "chartbase/ColumnStrokes.h"
#include "chartbase/ColumnCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <string>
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

constexpr int kCurveWidth = 60, kCurveHeight = 50;

// Lines of three pens falling several to a column, with the picture's pixels read back.
// `kept` gathers them instead of a new one (what one flush leaves must not reach the next).
std::vector<COLORREF> Picture(const std::vector<Line>& lines, bool gathered, bool clipped, bool walked = true,
                              CColumnStrokes* kept = nullptr) {
  PictureTarget target(220, 60, walked, clipped);
  CDC* dc = target.Dc();
  CPen red(PS_SOLID, 1, RGB(255, 0, 0)), green(PS_SOLID, 1, RGB(0, 200, 0)), blue(PS_SOLID, 1, RGB(0, 0, 255));
  CPen* pens[] = {&red, &green, &blue};
  CPen* before = dc->SelectObject(&blue);
  CColumnStrokes own;
  CColumnStrokes& columns = kept ? *kept : own;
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

// One gatherer flushed again and again, as a chart's pane keeps its own: strokes out of column
// order in three pens, then fewer in column order in one pen, then in two pens and out of order
// again, each flush giving the pixels of its own lines drawn in turn.
TEST(ColumnStrokes, AGathererFlushedAgainKeepsNothingOfTheLastFlush) {
  StrokeRandom next{4711};
  auto random = [&](int count, int pens, bool inOrder) {
    std::vector<Line> lines;
    for (int i = 0; i < count; ++i) {
      const int x = inOrder ? i * 200 / count : next(200);
      lines.push_back({x, next(60), next(60), next(pens)});
    }
    return lines;
  };
  const std::vector<std::vector<Line>> flushes = {random(900, 3, false), random(120, 1, true), random(60, 1, false),
                                                  random(700, 2, true), random(400, 2, false)};
  CColumnStrokes kept;
  for (size_t k = 0; k < flushes.size(); ++k)
    EXPECT_EQ(Picture(flushes[k], true, false, false, &kept), Picture(flushes[k], false, false)) << "flush " << k;
}

namespace {

// A break in a curve's points (a missing value).
constexpr LONG kGap = INT_MIN;
// No clip, a chart's plot inside the picture, or the two rectangles of PictureTarget.
enum class CurveClip { None, Plot, TwoRectangles };
const RECT kCurvePlot{3, 4, kCurveWidth - 5, kCurveHeight - 6};

// The curve through `points` (pieces split at kGap) on a small picture, read back: drawn by
// CColumnCurve, or as a polyline a piece.
std::vector<COLORREF> CurvePicture(const std::vector<POINT>& points, bool byColumn, CurveClip clip, bool walked,
                                   POINT origin) {
  PictureTarget target(kCurveWidth, kCurveHeight, walked, clip == CurveClip::TwoRectangles);
  CDC* dc = target.Dc();
  if (clip == CurveClip::Plot) dc->IntersectClipRect(&kCurvePlot);
  dc->SetViewportOrg(origin);
  CPen pen(PS_SOLID, 1, RGB(255, 255, 0));
  CPen* before = dc->SelectObject(&pen);
  if (byColumn) {
    CColumnCurve curve;
    curve.Draw(dc, 0, (int)points.size(), [&](int i, int& x, int& y) {
      x = points[(size_t)i].x, y = points[(size_t)i].y;
      return y != kGap;
    });
  } else {
    std::vector<POINT> piece;
    for (size_t i = 0; i <= points.size(); ++i) {
      if (i < points.size() && points[i].y != kGap) {
        piece.push_back(points[i]);
        continue;
      }
      if (piece.size() > 1) dc->Polyline(piece.data(), (int)piece.size());
      piece.clear();
    }
  }
  EXPECT_EQ(::GetCurrentObject(dc->m_hDC, OBJ_PEN), pen.GetSafeHandle()) << "the DC keeps its pen";
  dc->SelectObject(before);
  dc->SetViewportOrg(0, 0);
  return target.Pixels();
}

// The textbook picture of the same curve: every segment walked from its start with Bresenham's
// steps, its end point left out, moved by the origin and kept inside the clip of PictureTarget.
std::vector<COLORREF> WalkedPicture(const std::vector<POINT>& points, CurveClip clip, POINT origin) {
  const int w = kCurveWidth, h = kCurveHeight;
  auto inside = [&](long long x, long long y) {
    if (x < 0 || x >= w || y < 0 || y >= h) return false;
    if (clip == CurveClip::Plot)
      return x >= kCurvePlot.left && x < kCurvePlot.right && y >= kCurvePlot.top && y < kCurvePlot.bottom;
    if (clip == CurveClip::None) return true;
    return y < h * 2 / 5 || (y >= h / 2 && x >= w / 4 && x < w * 3 / 4);
  };
  std::vector<COLORREF> pixels((size_t)(w * h), RGB(1, 2, 3));
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    if (points[i].y == kGap || points[i + 1].y == kGap) continue;
    const POINT a{points[i].x + origin.x, points[i].y + origin.y}, b{points[i + 1].x + origin.x, points[i + 1].y + origin.y};
    const long long dx = std::llabs((long long)b.x - a.x), dy = -std::llabs((long long)b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    long long err = dx + dy, x = a.x, y = a.y;
    while (x != b.x || y != b.y) {
      if (inside(x, y)) pixels[(size_t)(y * w + x)] = RGB(255, 255, 0);
      const long long e2 = 2 * err;
      if (e2 >= dy) err += dy, x += sx;
      if (e2 <= dx) err += dx, y += sy;
    }
  }
  return pixels;
}

}  // namespace

// Curves many points a pixel column, drawn column by column: the pixels of every segment walked
// in turn, end points left out, on a memory picture and on one that walks each line, with no clip,
// a plot's rectangle or two rectangles, and a moved origin. Ties, a curve staying on or coming back to its extreme, flat
// runs, jumps, missing values, one-point pieces, steps back and over several columns, values far
// off the scale and rows beyond the picture's edges.
TEST(ColumnStrokes, ACurveDrawnByColumnHasThePixelsOfEverySegment) {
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
      {"steps of one to four rows", {{1, 10}, {2, 11}, {3, 13}, {4, 16}, {5, 20}, {6, 16}, {7, 13}, {8, 11}, {9, 10}}},
      {"flat across columns", {{1, 25}, {2, 25}, {3, 25}, {3, 25}, {4, 25}}},
      {"a point alone between gaps", {{1, 5}, {2, 9}, {0, kGap}, {4, 20}, {0, kGap}, {6, 30}, {7, 2}}},
      {"back a column and over several", {{10, 10}, {11, 30}, {10, 20}, {14, 5}, {14, 40}, {15, 41}}},
      {"off the scale and back", {{20, 25}, {21, -20000}, {22, 25}, {22, 30000}, {23, 20}, {23, 21}}},
      {"beyond the edges", {{-2, 5}, {-1, 6}, {0, -3}, {1, 60}, {59, 10}, {60, 12}, {61, 14}}},
  };
  for (int n = 0; n < 40; ++n) {
    Case c{"random", {}};
    const int perColumn = 1 + n % 9;
    int x = next(3) - 1, y = next(50);
    for (int i = 0; i < 300; ++i) {
      if (i % perColumn == 0 && next(4) != 0) x += next(12) == 0 ? 2 + next(3) : 1;
      // Small steps with ties, now and then a jump, a gap, a few beyond the picture.
      const int kind = next(40);
      if (kind == 0) {
        c.points.push_back({x, kGap});
        continue;
      }
      y = kind < 5 ? next(70) - 10 : kind == 5 ? (next(2) ? -9000 : 9000) : std::clamp(y + next(7) - 3, -5, 55);
      c.points.push_back({x, y});
    }
    cases.push_back(c);
  }
  // The first pixel where a picture differs from the reference, or "" where none does.
  auto difference = [](const std::vector<COLORREF>& picture, const std::vector<COLORREF>& reference) {
    for (size_t i = 0; i < reference.size(); ++i)
      if (picture[i] != reference[i])
        return "differs at " + std::to_string(i % kCurveWidth) + "," + std::to_string(i / kCurveWidth);
    return std::string();
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    for (CurveClip clip : {CurveClip::None, CurveClip::Plot, CurveClip::TwoRectangles}) {
      // The window's origin moved now and then, as a pane inside a larger picture draws.
      const POINT origin = k % 3 == 1 ? POINT{-7, 5} : POINT{0, 0};
      const std::vector<COLORREF> reference = WalkedPicture(c.points, clip, origin);
      const std::string where = std::string(c.name) + " " + std::to_string(k) + " clip " + std::to_string((int)clip);
      EXPECT_EQ(difference(CurvePicture(c.points, false, clip, true, origin), reference), "") << where << ", polyline";
      EXPECT_EQ(difference(CurvePicture(c.points, true, clip, false, origin), reference), "") << where;
      EXPECT_EQ(difference(CurvePicture(c.points, true, clip, true, origin), reference), "") << where << ", walked";
    }
  }
}
