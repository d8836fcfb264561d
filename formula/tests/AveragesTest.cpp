// MA, EMA, SMA and DMA: first bars, weights and the divisor.
#include "BuiltinTestSupport.h"

namespace builtin_test {
namespace {

using AveragesTest = BuiltinTest;

TEST_F(AveragesTest, SimpleAverageDividesByThePeriod) {
  Check({X, 2, 4, 6, 8, 10},
        {
            {"MA(C,1)", {X, 2, 4, 6, 8, 10}},
            {"MA(C,0)", {X, 2, 4, 6, 8, 10}},
            {"MA(C,-3)", {X, 2, 4, 6, 8, 10}},
            {"MA(C,3)", {X, X, X, 4, 6, 8}},
            {"MA(3,C)", {X, X, X, 4, 6, 8}},
            {"MA(C,2.5)", {X, X, 2.4, 4.8, 7.2, 9.6}},    // unrounded period, window from trunc(i - 1.5)
            {"MA(C,VOL*0+3)", {X, X, 2, 4, 6, 8}},        // per-bar period counts from N's first bar
            {"MA(C,VOL*0+1)", {X, 2, 4, 6, 8, 10}},
            {"MA(C,10)", {X, X, X, X, X, X}},
            {"MA(1,2)", {}},
        });
  Check({1, 2, X, 4, 5}, {{"MA(C,3)", {X, X, 1, 2, 3}}});  // invalid bars are left out, not the divisor
}

TEST_F(AveragesTest, RecursiveAveragesSeedWithoutWriting) {
  Check({X, 2, 4, 6, 8, 10},
        {
            {"EMA(C,3)", {X, X, 3, 4.5, 6.25, 8.125}},
            {"EMA(C,1)", {X, X, 4, 6, 8, 10}},
            {"EMA(C,0)", {}},
            {"EMA(5,3)", {}},
            {"SMA(C,3,1)", {X, X, 8.0 / 3, 34.0 / 9, 140.0 / 27, 550.0 / 81}},
            {"SMA(C,2,2)", {X, X, 4, 6, 8, 10}},
            {"SMA(C,5,6)", {}},
            {"SMA(C,5,0)", {}},
            {"DMA(C,1)", {X, 2, 4, 6, 8, 10}},
            {"DMA(C,0)", {X, 2, 2, 2, 2, 2}},
            {"DMA(C,0.5)", {X, 2, 3, 4.5, 6.25, 8.125}},
            {"DMA(0.5,C)", {X, 2, 3, 4.5, 6.25, 8.125}},
            {"DMA(C,VOL*0+0.5)", {X, 2, 3, 4.5, 6.25, 8.125}},
            {"DMA(C,DLLINPUT(1))", {X, X, X, X, X, X}},  // a weight that claims a series but has none
        });
  Check({2, X, 4, 6}, {{"EMA(C,3)", {X, X, 3, 4.5}}, {"DMA(C,0.5)", {2, X, 3, 4.5}}});  // gaps leave Y alone
}

// Every bar equals its own window added up in order and divided by the period, to the bit.
TEST_F(AveragesTest, LongSeriesMatchesWindowByWindow) {
  const Series closes = IrregularCloses();
  SetCloses(closes);
  for (double period : {2.0, 3.0, 4.0, 5.0, 2.5, 7.0}) {
    CString text;
    text.Format("MA(C,%g)", period);
    const Series actual = Run(text);
    ASSERT_EQ(closes.size(), actual.size());
    const int first = (int)(1 + period - 1);  // the first valid close is bar 1
    for (int i = 0; i < (int)closes.size(); ++i) {
      double expected = X, sum = 0;
      bool any = false;
      if (i >= first) {
        for (int k = (int)(i - (period - 1)); k <= i; ++k)
          if (closes[k] != X) sum += closes[k], any = true;
        if (any) expected = sum / period;
      }
      EXPECT_EQ(expected, actual[i]) << (LPCSTR)text << " at bar " << i;
    }
  }
}

}  // namespace
}  // namespace builtin_test
