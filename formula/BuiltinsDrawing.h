#pragma once
// Style, colour and pen keywords, RGB, and the drawing functions DRAWLINE, DRAWTEXT and POLYLINE.
#include "formula/Values.h"

// Drawing kinds in byte 0 of an element's extension.
enum : BYTE { DRAW_KIND_LINE = 2, DRAW_KIND_TEXT = 3, DRAW_KIND_POLYLINE = 4 };

// A keyword: the fixed number, whatever the call.
template <int kValue>
FormulaValue FnKeyword(CExpression*, PtrArrayHolder*, CalcSeries*, int*) {
  return (double)kValue;
}

FormulaValue FnRgb(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnDrawLine(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnDrawText(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnPolyline(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
