// References, sums, counts and extremes over windows.
#include "formula/BuiltinsSeries.h"
#include "BuiltinTestSupport.h"

namespace builtin_test {
namespace {

using SeriesBuiltinsTest = BuiltinTest;

// The first valid bar is 1, so SUM(C,3) has its three values at bar 3: 1+2+3 = 6. Periods 0 and 1
// both give a running total, the arguments may come in either order, and 2.5 starts a bar earlier
// than 3 but then sums three bars.
TEST_F(SeriesBuiltinsTest, SumsAndCountsStartAfterTheFirstValidBar) {
  // VOL is 100 at every bar, so VOL*0+3 is a per-bar period of 3.
  Check({X, 1, 2, 3, 4, 5},
        {
            {"SUM(C,0)", {X, 1, 3, 6, 10, 15}},
            {"SUM(C,1)", {X, 1, 3, 6, 10, 15}},
            {"SUM(C,3)", {X, X, X, 6, 9, 12}},
            {"SUM(3,C)", {X, X, X, 6, 9, 12}},
            {"SUM(C,2.5)", {X, X, 3, 6, 9, 12}},
            {"SUM(C,VOL*0+3)", {X, X, X, 6, 10, 14}},  // four bars, i-3 .. i
            {"COUNT(C>2,3)", {X, X, X, 1, 2, 3}},
            {"COUNT(C>9,3)", {X, X, X, X, X, X}},      // no hit is no value, not 0
            {"COUNT(2,C>2)", {X, X, X, 1, 2, 2}},
            {"COUNT(C>0,0)", {X, 1, 2, 3, 4, 5}},
        });
}

// A constant first argument has no bars to shift: REF(5,C) is X throughout and REF(1,2) gives no
// series.
TEST_F(SeriesBuiltinsTest, RefShiftsOnlyItsFirstArgument) {
  Check({X, 1, 2, 3, 4, 5},
        {
            {"REF(C,1)", {X, X, 1, 2, 3, 4}},
            {"REF(C,0)", {X, 1, 2, 3, 4, 5}},
            {"REF(C,VOL*0+2)", {X, X, X, 1, 2, 3}},
            {"REF(C,VOL-101)", {1, 2, 3, 4, 5, X}},  // a negative shift reads ahead, never past the end
            {"REF(C,-1)", {1, 2, 3, 4, 5, X}},
            {"REF(5,C)", {X, X, X, X, X, X}},
            {"REF(1,2)", {}},
        });
}

// Bar 2 is invalid. HHV gives X while its window holds that bar, so with a period of 10 it never
// recovers; LLV passes over it. HHVBARS passes over it too: at bar 2 it finds the 3 at bar 0 and
// answers 2.
TEST_F(SeriesBuiltinsTest, HighestTakesInvalidBarsLowestSkipsThem) {
  Check({3, 1, X, 4, 2, 5, 1},
        {
            {"HHV(C,2)", {3, 3, X, X, 4, 5, 5}},
            {"LLV(C,2)", {3, 1, 1, 4, 2, 2, 1}},
            {"HHV(C,10)", {3, 3, X, X, X, X, X}},  // partial windows from bar 0
            {"LLV(C,0)", {3, 1, 1, 1, 1, 1, 1}},
            {"HHVBARS(C,3)", {X, X, 2, 0, 1, 0, 1}},
            {"LLVBARS(C,3)", {X, X, 1, 2, 0, 1, 0}},
            {"HHVBARS(C,10)", {X, X, X, X, X, X, X}},  // no partial windows
            {"LLVBARS(C,VOL*0+2)", {X, 0, 1, 0, 0, 1, 0}},
            {"HHV(C,VOL*0+2)", {3, 3, X, X, 4, 5, 5}},
        });
}

// At the last bar the two 7s lie 2 and 1 bars back, and the answer is 2.
TEST_F(SeriesBuiltinsTest, ExtremeBarsCountFromTheEarliestEqualExtreme) {
  Check({5, 7, 7, 2}, {{"HHVBARS(C,4)", {X, X, X, 2}}, {"HHVBARS(C,0)", {0, 0, 1, 2}}});
}

// At bar 3, 3+2 reaches 5 after two bars; at bar 5 the 5 alone does. Bar 2 only gets to 2+1 = 3
// and stays X.
TEST_F(SeriesBuiltinsTest, SumBarsWalksBackUntilTheThreshold) {
  Check({X, 1, 2, 3, 4, 5},
        {
            {"SUMBARS(C,5)", {X, X, X, 2, 2, 1}},
            {"SUMBARS(C,VOL*0)", {0, 1, 1, 1, 1, 1}},  // an invalid bar meets a threshold of 0
            {"SUMBARS(C,100)", {X, X, X, X, X, X}},
        });
}

// Invalid bars are not counted: BARSLAST is 1 on the hit at bar 2 and 2 at bar 4, although three
// bars have passed. BARSSINCE starts at 0 on the first hit and runs on through later ones.
TEST_F(SeriesBuiltinsTest, BarCountersWriteOnlyAtValidBars) {
  Check({X, 0, 5, X, 0, 3},
        {
            {"BARSCOUNT(C)", {X, 1, 2, X, 3, 4}},
            {"BARSLAST(C)", {X, 0, 1, X, 2, 1}},
            {"BARSSINCE(C)", {X, X, 0, X, 1, 2}},
            {"BARSCOUNT(5)", {}},
        });
  Check({0, 1, 0, 0}, {{"BARSLAST(C)", {0, 1, 2, 3}}, {"BARSSINCE(C)", {X, 0, 1, 2}}});
}

TEST_F(SeriesBuiltinsTest, EmptyArgumentListClearsTheStatus) {
  SetCloses({1, 2});
  CExpression formula;
  CalcSeries slot(0u);
  slot.source = &source;
  const BuiltinFunction bodies[] = {FnRef,    FnSum,     FnCount,   FnHhv,       FnLlv,      FnHhvBars,
                                    FnLlvBars, FnSumBars, FnBarsCount, FnBarsLast, FnBarsSince};
  for (BuiltinFunction body : bodies) {
    PtrArrayHolder none;
    // Starts at -1 so that the 0 below proves the function wrote it.
    int status = -1;
    EXPECT_EQ(FORMULA_INVALID, body(&formula, &none, &slot, &status).value);
    EXPECT_EQ(0, status);
    EXPECT_EQ(nullptr, slot.data);
  }
}

TEST_F(SeriesBuiltinsTest, NoBarsNoSeries) {
  SetCloses({});
  EXPECT_EQ(FORMULA_INVALID, Scalar("SUM(C,2)"));
  EXPECT_EQ(FORMULA_INVALID, Scalar("HHV(C,2)"));
}

}  // namespace
}  // namespace builtin_test
