#pragma once
// Choices, comparisons and arithmetic bar by bar, and the mathematical names kept as placeholders.
#include "formula/Values.h"

FormulaValue FnIf(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnCross(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnIsUp(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnIsDown(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnIsEqual(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnAbs(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnMax(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnMin(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnMod(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnNot(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnReverse(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnSgn(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnLn(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnLog(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
// ACOS, ASIN, ATAN, COS, EXP, SIN, SQRT and TAN as calls: 0.0 whatever the arguments.
FormulaValue FnMathPlaceholder(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
