/*
 * Looks back over the bars of a series to shift, total, count or find extremes. The functions
 * share one signature: they write their elements into the CalcSeries argument and return
 * FORMULA_SERIES, or return FORMULA_INVALID when the arguments cannot be evaluated.
 */
#pragma once
// References, sums, counts and extremes over windows of bars.
#include "formula/Values.h"

FormulaValue FnRef(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnSum(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnCount(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnHhv(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnLlv(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnHhvBars(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnLlvBars(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnSumBars(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnBarsCount(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnBarsLast(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnBarsSince(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
