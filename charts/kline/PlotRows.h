#pragma once
// Rows of values between `low` at a plot's bottom and `high` at its top, the scale's checks made
// once for a curve of thousands of points. A whole curve's or a whole page of candles' rows are
// worked out in one pass, two values a step, before the drawing walks them.
#include <algorithm>
#include <climits>
#include <cmath>

struct FormulaValue;
struct KLineRecord;

struct PlotRows {
  // The row of a missing value, or of a bar without a column.
  static constexpr int kNoRow = INT_MIN;

  double low, span, rows;
  int top, bottom;
  bool flat;
  // Rows above the bottom beyond which a value lands on the same row, 30000 rows off the plot: a
  // value far outside the scale still lands well off it, never wrapped around. A flat scale puts
  // every value beyond them (it lands on the bottom).
  double below, above;
  PlotRows(double low, double high, int top, int bottom)
      : low(low), span(high - low), rows(bottom - top), top(top), bottom(bottom), flat(std::fabs(high - low) < 1e-12),
        below(flat ? 1.0 : -30000.0), above(flat ? -1.0 : (double)bottom - top + 30000.0) {
    if (flat) span = 1;
  }
  // A value other than the two markers of a missing one (infinities are drawn). One between them is
  // settled by two compares (a curve of thousands of bars asks at every point).
  static bool IsValue(double v) {
    return (v > -2147483648.0 && v < 2147483647.0) || (v == v && v != 2147483647.0 && v != -2147483648.0);
  }
  // A value within reach of the plot takes two compares.
  [[gnu::always_inline]] int operator()(double value) const {
    const double u = (value - low) * rows / span + 0.5;
    return u > below && u < above ? bottom - Floor(u) : Beyond(u);
  }
  int Beyond(double u) const {
    if (flat || u != u) return bottom;
    return bottom - Floor(std::min(std::max(u, -30000.0), (double)bottom - top + 30000.0));
  }
  // The floor through an integer: without SSE4.1 std::floor is a long sequence.
  static int Floor(double u) {
    const int row = (int)u;
    return row - ((double)row > u);
  }

  // The rows of values[i].value * scale for i in [0, n), kNoRow where the value is missing or
  // columns[i] is negative (columns may be null: none is).
  void Fill(const FormulaValue* values, const int* columns, int n, double scale, int* out) const;
  // Four rows a bar for bars [0, n): open, high, low and close, each kept within the plot.
  void FillBars(const KLineRecord* bars, int n, int* out) const;
};
