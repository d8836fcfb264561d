#pragma once
// Spread of a series over a window, and the least-squares line through one.
#include "formula/Values.h"

FormulaValue FnAveDev(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnDevSq(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnStd(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnStdP(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnVar(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnVarP(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnSlope(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnForcast(CExpression*, PtrArrayHolder*, CalcSeries*, int*);

// The sums of a least-squares line through the valid elements of bars j..i (bar numbers as x), in
// the one order both the tree walk and the compiled program add them: their slopes agree to the bit.
struct RegressionSums {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  bool any = false;
  // The slope with the factor f (the period).
  double Slope(double f) const { return (f * sxy - sx * sy) / (f * sxx - sx * sx); }
};
template <class Value>
RegressionSums SumRegression(int j, int i, Value value) {
  RegressionSums s;
  for (int k = j; k <= i; ++k) {
    const double y = value(k);
    if (y == FORMULA_INVALID) continue;
    s.sx += k;
    s.sy += y;
    s.sxx += (double)k * k;
    s.sxy += k * y;
    s.any = true;
  }
  return s;
}
