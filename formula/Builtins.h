#pragma once
// The built-in function table: every name the language knows, its id, argument count and body.
#include "formula/Values.h"

// One registration: names (aliases joined by '='), id, argument count, body, extra flag bits.
struct BuiltinEntry {
  LPCSTR names;
  WORD id;
  short argCount;
  BuiltinFunction body;
  DWORD flags;
};

// The whole table in registration order.
const BuiltinEntry* GetBuiltinTable(int* count);
// Creates one CFunExpresion per name into the map (created when the pointer holds null).
void RegisterBuiltinFunctions(CFormulaNameMap** map);

// A body that a later family fills: the call yields the invalid value until then.
FormulaValue PendingBuiltin(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status);

// The data variables and BACKSET (DataVariables.cpp).
FormulaValue FnOpen(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnHigh(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnLow(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnClose(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnVol(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnAmount(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnNetValue(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnDate(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnDay(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnMonth(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnYear(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnWeekday(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnHour(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnMinute(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnTime(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
FormulaValue FnBackset(CExpression*, PtrArrayHolder*, CalcSeries*, int*);
// Calendar time of a packed date or minute stamp; -1 when it names no moment.
__time64_t DateToTime(int packed);
