// Rows of a whole curve and of a page of candles, worked out in one pass, against the rows of the
// textbook rule: bottom - floor((value - low) * rows / (high - low) + 0.5), kept within 30000 rows
// of the plot, the bottom for a flat scale or a value that is not a number.
#include "charts/kline/PlotRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "formula/FormulaValue.h"
#include "localdata/Records.h"

namespace {

struct Scale {
  const char* name;
  double low, high;
  int top, bottom;
};

// Scales as figures have them: prices, a flipped axis, values around zero, a flat one, a tiny plot.
const Scale kScales[] = {
    {"prices", 9870.0, 15234.5, 14, 700},
    {"flipped", 15234.5, 9870.0, 14, 700},
    {"around zero", -3.25, 4.75, 300, 500},
    {"flat", 12.0, 12.0, 20, 220},
    {"two rows", 0.0, 1.0, 5, 7},
    // A bound without end: every row is worked out of a NaN and lands on the bottom.
    {"endless", -std::numeric_limits<double>::infinity(), 5.0, 10, 60},
};

double TextbookU(const Scale& s, double value) {
  const double rows = s.bottom - s.top;
  if (std::fabs(s.high - s.low) < 1e-12) return 0;
  const double u = std::floor((value - s.low) * rows / (s.high - s.low) + 0.5);
  return u != u ? 0 : u;
}

// Values on the scale, on the edges between rows and a hair either side of them, far off it, and
// the ones that are not numbers.
std::vector<double> ValuesFor(const Scale& s) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> values = {s.low, s.high, (s.low + s.high) / 2, s.low - 7 * (s.high - s.low),
                                s.high + 9 * (s.high - s.low), 1e15, -1e15, 1e300, -1e300, inf, -inf, 0.0, -0.0};
  const double rows = s.bottom - s.top;
  for (int k = -3; k <= (int)rows + 3; ++k) {
    const double edge = s.low + (k + 0.5) * (s.high - s.low) / rows;
    for (double v : {edge, std::nextafter(edge, -inf), std::nextafter(edge, inf)}) values.push_back(v);
  }
  return values;
}

TEST(PlotRowsTest, ACurvesRowsAreTheTextbookRowsAndMissingValuesHaveNone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Scale& s : kScales) {
    const PlotRows rows(s.low, s.high, s.top, s.bottom);
    for (double scale : {1.0, 0.001, -2.5}) {
      std::vector<FormulaValue> values;
      std::vector<int> columns;
      for (double v : ValuesFor(s)) values.emplace_back(v / scale);
      // Missing values, and bars whose column lies left of the picture.
      values.emplace_back(2147483647.0), values.emplace_back(-2147483648.0), values.emplace_back(nan);
      values.emplace_back(s.low), values.emplace_back(s.high);
      for (size_t i = 0; i < values.size(); ++i) columns.push_back(i + 2 >= values.size() ? -1 - (int)i % 2 : (int)i);
      // Every length from a lone value up: whole steps and a few values at the end; with the bars'
      // columns, and without (no column left of the picture).
      const int* const withColumns[] = {columns.data(), nullptr};
      for (int n : {1, 2, 3, 4, 5, (int)values.size() - 1, (int)values.size()}) {
        for (const int* column : withColumns) {
          std::vector<int> out((size_t)n + 1, 12345);
          rows.Fill(values.data(), column, n, scale, out.data());
          for (int i = 0; i < n; ++i) {
            const double v = values[(size_t)i].value;
            int want = PlotRows::kNoRow;
            if ((!column || column[i] >= 0) && v == v && v != 2147483647.0 && v != -2147483648.0) {
              const double u = std::clamp(TextbookU(s, v * scale), -30000.0, s.bottom - s.top + 30000.0);
              want = s.bottom - (int)u;
            }
            ASSERT_EQ(out[(size_t)i], want) << s.name << " scale " << scale << " value " << v << " at " << i;
            // The single-value rule agrees wherever there is a row.
            if (want != PlotRows::kNoRow) { ASSERT_EQ(rows(v * scale), want) << s.name << " value " << v; }
          }
          EXPECT_EQ(out[(size_t)n], 12345) << "nothing written past the values";
        }
      }
    }
  }
}

TEST(PlotRowsTest, CandlesRowsAreTheTextbookRowsKeptWithinThePlot) {
  for (const Scale& s : kScales) {
    const PlotRows rows(s.low, s.high, s.top, s.bottom);
    // Whole prices on and around the scale, a price beyond it each side and the extremes of an int.
    std::vector<int> prices;
    for (double v : ValuesFor(s))
      if (std::fabs(v) < 2e9) prices.push_back((int)std::lround(v)), prices.push_back((int)std::floor(v));
    for (int p : {INT_MIN, INT_MAX, 0, -1}) prices.push_back(p);
    std::vector<KLineRecord> bars;
    for (size_t i = 0; i + 3 < prices.size(); i += 3) {
      KLineRecord b{};
      b.nTime = 20240102, b.nOpen = prices[i], b.nHigh = prices[i + 1], b.nLow = prices[i + 2], b.nClose = prices[i + 3];
      bars.push_back(b);
    }
    for (int n : {1, (int)bars.size()}) {
      std::vector<int> out(4 * (size_t)n + 1, 12345);
      rows.FillBars(bars.data(), n, out.data());
      for (int i = 0; i < n; ++i) {
        const KLineRecord& b = bars[(size_t)i];
        const int prices4[4] = {b.nOpen, b.nHigh, b.nLow, b.nClose};
        for (int k = 0; k < 4; ++k) {
          const double u = std::clamp(TextbookU(s, prices4[k]), 0.0, (double)(s.bottom - s.top));
          ASSERT_EQ(out[4 * (size_t)i + k], s.bottom - (int)u) << s.name << " bar " << i << " price " << prices4[k];
        }
      }
      EXPECT_EQ(out[4 * (size_t)n], 12345) << "nothing written past the bars";
    }
  }
}

}  // namespace
