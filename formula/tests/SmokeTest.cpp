/*
 * Compiles and evaluates one formula, with powers grouped from the left, (2^3)^2 = 64, and rejects
 * 2*-3.
 */
#include <gtest/gtest.h>

#include "formula/Expression.h"
#include "formula/Values.h"
#include "FormulaTestSupport.h"

TEST(Smoke, CompilesAndEvaluates) {
  FormulaMaps();
  CExpression f;
  EXPECT_EQ(0, f.Compile(CString("2^3^2")));
  double result = 0;
  CalcSeries slot(CALC_RAISE_ERRORS);
  f.EvaluateRoot(&result, &slot);
  EXPECT_EQ(64.0, result);
  CExpression g;
  EXPECT_EQ(1, g.Compile(CString("2*-3")));
}
