// Spread over a window and the regression line.
#include <cmath>

#include "BuiltinTestSupport.h"

namespace builtin_test {
namespace {

using StatisticsTest = BuiltinTest;

TEST_F(StatisticsTest, SpreadDividesByThePeriod) {
  Check({1, 2, 3},
        {
            {"STD(C,3)", {X, X, 1}},
            {"STDP(C,3)", {X, X, std::sqrt(2.0 / 3)}},
            {"VAR(C,3)", {X, X, 1}},
            {"VARP(C,3)", {X, X, 2.0 / 3}},
            {"STD(C,0)", {}},
            {"VAR(5,3)", {}},
        });
  Check({2, 4}, {{"DEVSQ(C,2)", {X, 2}}, {"AVEDEV(C,2)", {X, 1}}});
  Check({0, 0, 0}, {{"STD(C,3)", {X, X, X}}, {"VAR(C,3)", {X, X, X}}});  // all-zero windows write nothing
}

TEST_F(StatisticsTest, OneBarWindows) {
  // A sample of one has no spread to divide by N·(N-1) = 0: nothing is written, never an infinity.
  Check({1, 2, X, 4},
        {
            {"STD(C,1)", {X, X, X, X}},
            {"VAR(C,1)", {X, X, X, X}},
            {"STDP(C,1)", {0, 0, X, 0}},
            {"AVEDEV(C,1)", {X, X, X, X}},
            {"DEVSQ(C,1)", {0, 0, X, 0}},
        });
}

TEST_F(StatisticsTest, FirstBarsDiffer) {
  Check({X, X, X, X, X, 1, 2, 3},
        {
            {"STD(C,3)", {X, X, X, X, X, X, X, 1}},
            {"VAR(C,3)", {X, X, X, X, X, 1.0 / 3, 1, 1}},
        });
}

TEST_F(StatisticsTest, FlatWindowHasNoSpreadRatherThanNotANumber) {
  Check({10.23, 10.23, 10.23, 10.23, 10.23, 10.23, 10.23},
        {{"STD(C,7)", {X, X, X, X, X, X, 0}}, {"STDP(C,7)", {X, X, X, X, X, X, 0}}});
}

TEST_F(StatisticsTest, RegressionLine) {
  Check({1, 3, 5, 7, 9},
        {
            {"SLOPE(C,3)", {X, X, 2, 2, 2}},
            {"FORCAST(C,3)", {X, X, 5, 7, 9}},
            {"SLOPE(C,VOL*0+3)", {X, X, 2, 2, 2}},
            {"SLOPE(3,C)", {X, X, 2, 2, 2}},
            {"SLOPE(C,VOL*0+1)", {X, X, X, X, X}},
            {"SLOPE(1,2)", {}},
        });
  // An invalid bar inside the window still counts in the factor F.
  Check({1, X, 5}, {{"SLOPE(C,3)", {X, X, (3 * 10.0 - 2 * 6) / (3 * 4.0 - 4)}}});
}

// Every bar equals the spread of its own window summed in order, to the bit.
TEST_F(StatisticsTest, LongSeriesMatchesWindowByWindow) {
  const Series closes = IrregularCloses();
  SetCloses(closes);
  for (int n : {2, 3, 5, 6}) {
    CString text;
    text.Format("VARP(C,%d)", n);
    const Series actual = Run(text);
    ASSERT_EQ(closes.size(), actual.size());
    for (int i = 0; i < (int)closes.size(); ++i) {
      double expected = X, s1 = 0, s2 = 0;
      if (i >= n - 1) {
        for (int k = i - n + 1; k <= i; ++k)
          if (closes[k] != X) s1 += closes[k], s2 += closes[k] * closes[k];
        if (s1 != 0 && s2 != 0) expected = std::max(0.0, (n * s2 - s1 * s1) / (n * n));
      }
      EXPECT_EQ(expected, actual[i]) << (LPCSTR)text << " at bar " << i;
    }
  }
}

}  // namespace
}  // namespace builtin_test
