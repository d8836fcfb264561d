// IF, CROSS, the open-close tests, ABS, MAX, MIN, MOD, NOT, REVERSE, SGN and the logarithms.
#include <cmath>

#include "formula/BuiltinsConditions.h"
#include "BuiltinTestSupport.h"

namespace builtin_test {
namespace {

// Bar 0 rises, bar 1 falls, bar 2 closes where it opened, bar 3 has no open.
class ConditionBuiltinsTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    SetBars({{1, 3, 0.5, 2}, {3, 4, 1, 2}, {2, 2.5, 1.5, 2}, {X, 6, 4, 5}});
  }
};

TEST_F(ConditionBuiltinsTest, ChoicesAndOpenCloseTests) {
  CheckCases({
      {"IF(C>O,H,L)", {3, 1, 1.5, 4}},  // a bar without a comparison takes the second branch
      {"IF(C>O,H,0)", {3, 0, 0, 0}},
      {"IF(C>O,7,L)", {7, 1, 1.5, 4}},
      {"IF(C>O,7,8)", {7, 8, 8, 8}},
      {"IF(0,H,L)", {0.5, 1, 1.5, 4}},
      {"IF(2,H,L)", {3, 4, 2.5, 6}},
      {"IF(1,O,L)", {1, 3, 2, X}},  // the chosen invalid value is copied
      {"ISUP", {1, 0, 0, X}},
      {"ISDOWN", {0, 1, 0, X}},
      {"ISEQUAL", {0, 0, 1, X}},
  });
  EXPECT_EQ(5.0, Scalar("IF(1,5,7)"));
  EXPECT_EQ(7.0, Scalar("IF(0,5,7)"));
}

TEST_F(ConditionBuiltinsTest, ArithmeticBarByBar) {
  CheckCases({
      {"MAX(C,O)", {2, 3, 2, X}},
      {"MIN(C,O)", {1, 2, 2, X}},
      {"MAX(C,2.5)", {2.5, 2.5, 2.5, 5}},
      {"MIN(3,H)", {3, 3, 2.5, 3}},
      {"ABS(C-4)", {2, 2, 2, 1}},
      {"ABS(0-5)", {}},
      {"NOT(C-2)", {1, 1, 1, 0}},
      {"REVERSE(C)", {-2, -2, -2, -5}},
      {"SGN(C-3)", {-1, -1, -1, 1}},
      {"SGN(C-2)", {0, 0, 0, 1}},
      {"SGN(0)", {}},
      {"MOD(H*2,3)", {0, 2, 2, 0}},
      {"MOD(C,0)", {X, X, X, X}},
      {"MOD(C,0.5)", {X, X, X, X}},  // a divisor that truncates to 0 has no remainder
      {"MOD(7,C)", {1, 1, 1, 2}},
      {"LOG(C*50)", {2, 2, 2, std::log10(250.0)}},
      {"LOG(C-2)", {X, X, X, std::log10(3.0)}},
  });
  const struct {
    const char* text;
    double expected;
  } scalars[] = {
      {"MAX(3,7)", 7},   {"MIN(3,7)", 3},    {"MOD(7,3)", 1},       {"MOD(-7,3)", -1},
      {"MOD(7.9,3.2)", 1}, {"MOD(7,0.5)", X}, {"LOG(1000)", 3},      {"LOG(0)", X},
      {"LOG(-1)", X},    {"LN(1)", 0},       {"TAN(1)", 0},         {"SQRT(4)", 2},
  };
  for (const auto& c : scalars) EXPECT_DOUBLE_EQ(c.expected, Scalar(c.text)) << c.text;
  EXPECT_NEAR(4.605170185988, Scalar("LN(100)"), 1e-12);  // the natural logarithm, not base 2.71828
}

TEST_F(ConditionBuiltinsTest, OneBarModeGivesTheValueAtTheIndex) {
  const struct {
    const char* text;
    int index;
    double expected;
  } cases[] = {
      {"IF(ISUP,H,L)", 0, 3}, {"IF(ISUP,H,L)", 1, 1}, {"MAX(C,O)", 1, 3}, {"MIN(C,O)", 0, 1},
      {"MAX(C,O)", 3, X},    {"ABS(0-5)", 0, 5},    {"ISUP", 0, 1},     {"ISDOWN", 3, X},
      {"ISEQUAL", 9, X},     {"MOD(H,2)", 0, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, Scalar(c.text, CALC_ONE_BAR, c.index)) << c.text << " at " << c.index;
}

TEST_F(ConditionBuiltinsTest, CrossingsAreStrict) {
  SetCloses({8, 9, 11, 12, 9, 10, 11});
  CheckCases({
      {"CROSS(C,10)", {X, 0, 1, 0, 0, 0, 0}},  // touching 10 at bar 5 is no cross
      {"CROSS(10,C)", {X, 0, 0, 0, 1, 0, 0}},  // a constant first: the series crosses it downward
      {"CROSS(C,REF(C,1))", {X, X, 0, 0, 0, 1, 0}},
      {"CROSS(1,2)", {}},
  });
}

TEST_F(ConditionBuiltinsTest, PlaceholdersTouchNothing) {
  int status = 5;
  CalcSeries slot(0u);
  EXPECT_EQ(0.0, FnMathPlaceholder(nullptr, nullptr, &slot, &status).value);
  EXPECT_EQ(-1, status);
  EXPECT_EQ(nullptr, slot.data);
}

}  // namespace
}  // namespace builtin_test
