#pragma once
// Moving averages: simple, exponential, weighted recursive and dynamic.
#include "formula/Values.h"

FormulaValue FnMa(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnEma(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnSma(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnDma(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
