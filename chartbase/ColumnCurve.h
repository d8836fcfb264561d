#pragma once
// A curve of one-pixel copy pen through many points a pixel column (a chart of thousands of bars),
// drawn as the rows it covers in each column: each point goes straight into its column's run, and
// the paint stores one upright line a column. The pixels are those of a polyline through the
// points, every segment walked in turn with its end point left out.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "win32/Windows.h"

class CDC;

class CColumnCurve {
 public:
  // Draws the curve through points [from, to) with the DC's pen (a solid one-pixel copy pen).
  // `pointAt(i, x, y)` sets point i (coordinates within 2^29 of the origin), or returns false where
  // the curve breaks (a missing value): the next point starts a new piece.
  template <class PointAt>
  void Draw(CDC* dc, int from, int to, PointAt&& pointAt) {
    // At most a column's run and a walked segment a point, and the last run.
    const size_t most = 4 * (size_t)std::max(0, to - from) + 2;
    if (m_lines.size() < most) m_lines.resize(most);
    POINT* out = m_lines.data();
    for (int i = from; i < to;) {
      // A piece of the curve: from its first point to the next missing one.
      int px, py;
      if (!pointAt(i, px, py)) {
        ++i;
        continue;
      }
      // The open column's rows hold every point in it so far and the rows the walk brought into it
      // from the column before. The path leaves a column from its last point, so the points' rows
      // are all drawn; where the piece ends its last column is settled again (LastColumn).
      const int first = i;
      int low = py, high = py;
      for (int x, y; ++i < to && pointAt(i, x, y); px = x, py = y) {
        if (x == px) {
          // Down or up the column.
          low = std::min(low, y), high = std::max(high, y);
          continue;
        }
        const int dy = y - py, n = std::abs(dy);
        if (x == px + 1 && n <= kTallest) {
          // Into the next column: the walk keeps to this column for half the rows, the first row
          // included, and finishes the rest on the next one short of y.
          const int sign = (dy > 0) - (dy < 0), last = py + (dy - sign) / 2, start = last + sign;
          out[0] = POINT{px, std::min(low, last)}, out[1] = POINT{px, std::max(high, last) + 1};
          out += 2;
          low = std::min(start, y), high = std::max(start, y);
          continue;
        }
        // Back, over several columns or tall: walked whole by the pen from the column's last point.
        out[0] = POINT{px, low}, out[1] = POINT{px, high + 1};
        out[2] = POINT{px, py}, out[3] = POINT{x, y};
        out += 4;
        low = high = y;
      }
      out = LastColumn(out, first, i, pointAt);
    }
    m_drawn = (size_t)(out - m_lines.data()) / 2;
    DrawLines(dc, m_drawn);
  }
  // The curve of the last Draw again, with the DC's pen (its points have not changed).
  void DrawAgain(CDC* dc) { DrawLines(dc, m_drawn); }

 private:
  // A segment taller than this (a value far off the scale) is left to the pen whole.
  static constexpr int kTallest = 1 << 12;
  // The run of the last column of the piece of points [first, end): its last point is drawn only
  // where a segment of the column passes over it.
  template <class PointAt>
  static POINT* LastColumn(POINT* out, int first, int end, PointAt& pointAt) {
    int x, y, px, py, low = INT_MAX, high = INT_MIN;
    pointAt(end - 1, x, y);
    // The rows from `a` towards `b`, b left out.
    auto segment = [&](int a, int b) {
      if (a == b) return;
      low = std::min({low, a, b < a ? b + 1 : b - 1}), high = std::max({high, a, b < a ? b + 1 : b - 1});
    };
    // Back to the column's first point; the segment into it from the column before brings the rows
    // its walk finishes on this column.
    int at = end - 1;
    for (; at > first && pointAt(at - 1, px, py) && px == x; --at) segment(py, y), y = py;
    if (at > first && px == x - 1 && std::abs(y - py) <= kTallest) {
      const int dy = y - py, sign = dy > 0 ? 1 : -1, start = py + (dy - sign) / 2 + sign;
      if (std::abs(dy) >= 2) segment(start, y);
    }
    if (low <= high) out[0] = POINT{x, low}, out[1] = POINT{x, high + 1}, out += 2;
    return out;
  }
  // The first `count` lines of m_lines, two points each.
  void DrawLines(CDC* dc, size_t count);

  std::vector<POINT> m_lines;  // kept between paints
  size_t m_drawn = 0;          // the lines of the last Draw
  std::vector<DWORD> m_counts;
};
