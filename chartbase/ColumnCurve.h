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
    // The last point, and the rows covered so far in its column (none while low > high): all in
    // locals, the loop runs once a bar.
    int px = 0, py = 0, low = INT_MAX, high = INT_MIN;
    auto closeColumn = [&] {
      if (low <= high) {
        out[0] = POINT{px, low}, out[1] = POINT{px, high + 1};
        out += 2;
      }
      low = INT_MAX, high = INT_MIN;
    };
    for (int i = from; i < to;) {
      // A piece of the curve starts at its first point and runs to the next missing one.
      if (!pointAt(i++, px, py)) continue;
      for (int x, y; i < to && pointAt(i, x, y); ++i, px = x, py = y) {
        if (x == px) {
          // Down or up the open column, y itself left for the next segment.
          if (y != py) low = std::min(low, std::min(py, y + 1)), high = std::max(high, std::max(py, y - 1));
          continue;
        }
        const int dy = y - py, n = std::abs(dy);
        if (x == px + 1 && n <= kTallest) {
          // Into the next column: the walk keeps to this column for half the rows, the first row
          // included, and finishes the rest on the next one short of y.
          const int sy = dy < 0 ? -1 : 1, last = py + sy * (n <= 2 ? 0 : (n - 1) >> 1);
          low = std::min(low, std::min(py, last)), high = std::max(high, std::max(py, last));
          closeColumn();
          if (n >= 2) low = std::min(last + sy, y - sy), high = std::max(last + sy, y - sy);
        } else {
          // Back, over several columns or tall: walked whole by the pen.
          closeColumn();
          out[0] = POINT{px, py}, out[1] = POINT{x, y};
          out += 2;
        }
      }
      closeColumn();
    }
    DrawLines(dc, (size_t)(out - m_lines.data()) / 2);
  }

 private:
  // A segment taller than this (a value far off the scale) is left to the pen whole.
  static constexpr int kTallest = 1 << 12;
  // The first `count` lines of m_lines, two points each.
  void DrawLines(CDC* dc, size_t count);

  std::vector<POINT> m_lines;  // kept between paints
  std::vector<DWORD> m_counts;
};
