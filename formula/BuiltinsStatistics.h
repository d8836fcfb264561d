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
