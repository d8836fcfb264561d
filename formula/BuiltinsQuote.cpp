// Quote and finance fields of the stock being calculated, and the placeholder bodies. These give
// one number, not a series: in a series context the same value stands on every bar.
#include "formula/DataBuiltins.h"

namespace {

// Order-book fields by level 1..3.
constexpr int kBidVolFields[3] = {25, 26, 27};
constexpr int kBidPriceFields[3] = {28, 29, 30};
constexpr int kAskVolFields[3] = {31, 32, 33};
constexpr int kAskPriceFields[3] = {34, 35, 36};
constexpr int kSellVolField = 22;
constexpr int kBuyVolField = 23;

// The truncated number of argument 0, or false when the call cannot be made.
bool NumberArgument(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status,
                    CQvDataSource** source, int* number) {
  if (ArgumentCount(args) < 1) {
    *status = 0;
    return false;
  }
  *source = GetDataSource(formula, args, slot, status);
  ExpNode* node = ArgumentNode(args, 0);
  if (*source == nullptr || node == nullptr || formula == nullptr) return false;
  CalcSeries child(slot);
  *number = TruncateToInt(formula->Evaluate(node, &child));
  return true;
}

FormulaValue LevelQuote(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status,
                        const int (&fields)[3]) {
  CQvDataSource* source = nullptr;
  int level = 0;
  if (!NumberArgument(formula, args, slot, status, &source, &level)) return FORMULA_INVALID;
  if (level < 1 || level > 3) return FORMULA_INVALID;
  return TakeValue(source->QueryStockValue(fields[level - 1], 0, nullptr));
}

FormulaValue PlainQuote(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status, int field) {
  CQvDataSource* source = GetDataSource(formula, args, slot, status);
  if (source == nullptr) return FORMULA_INVALID;
  return TakeValue(source->QueryStockValue(field, 0, nullptr));
}

}  // namespace

FormulaValue FnAskPrice(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return LevelQuote(f, a, s, st, kAskPriceFields);
}
FormulaValue FnAskVol(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return LevelQuote(f, a, s, st, kAskVolFields);
}
FormulaValue FnBidPrice(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return LevelQuote(f, a, s, st, kBidPriceFields);
}
FormulaValue FnBidVol(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return LevelQuote(f, a, s, st, kBidVolFields);
}
FormulaValue FnBuyVol(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return PlainQuote(f, a, s, st, kBuyVolField);
}
FormulaValue FnSellVol(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return PlainQuote(f, a, s, st, kSellVolField);
}

FormulaValue FnDynaInfo(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  CQvDataSource* source = nullptr;
  int field = 0;
  if (!NumberArgument(formula, args, slot, status, &source, &field)) return FORMULA_INVALID;
  return TakeValue(source->QueryStockValue(field, 0, nullptr));
}

FormulaValue FnFinance(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  CQvDataSource* source = nullptr;
  int index = 0;
  if (!NumberArgument(formula, args, slot, status, &source, &index)) return FORMULA_INVALID;
  return TakeValue(source->GetFinanceArrayValue(index));
}

FormulaValue FnCapital(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  CQvDataSource* source = GetDataSource(formula, args, slot, status);
  if (source == nullptr) return FORMULA_INVALID;
  return TakeValue(source->GetCapitalValue());
}

// Names kept so that formulas using them compile; they compute nothing and give 0.0.
FormulaValue FnPlaceholderZero(CExpression*, PtrArrayHolder*, CalcSeries*, int* status) {
  *status = -1;
  return 0.0;
}

// Leaves the slot as it is and points at it: normally no series, so the caller sees the marker.
FormulaValue FnPeakBars(CExpression*, PtrArrayHolder*, CalcSeries*, int*) { return FORMULA_SERIES; }
