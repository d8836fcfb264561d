// RGB and the drawing functions: each drawn bar carries an extension saying what to draw there.
#include "formula/BuiltinsDrawing.h"

#include "formula/BuiltinCalls.h"

using namespace builtin;

namespace {

bool Holds(double v) { return Valid(v) && v != 0.0; }

// Gives the element its value and a fresh extension of the kind; null when none could be made.
FormulaValueExt* Mark(FormulaValue& element, double value, BYTE kind) {
  element.value = value;
  FormulaValueExt* ext = element.SetExt(nullptr, 1);
  if (ext) ext->flags[0] = kind;
  return ext;
}

// The checks of DRAWLINE and DRAWTEXT: too few arguments or a missing node give 0.0.
bool DrawingCall(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status, int needed,
                 FormulaValue* result) {
  *result = 0.0;
  if (args == nullptr || args->GetCount() < 2) {
    *status = 0;
    return false;
  }
  for (int i = 0; i < needed; ++i)
    if (Node(args, i) == nullptr) return false;
  *result = FORMULA_INVALID;
  return formula && slot && GetDataSource(formula, args, slot, status);
}

}  // namespace

FormulaValue FnRgb(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  if (args == nullptr || args->GetCount() < 2) {
    *status = 0;
    return 0.0;
  }
  if (formula == nullptr || Node(args, 0) == nullptr || Node(args, 1) == nullptr || Node(args, 2) == nullptr)
    return 0.0;
  const int b = Trunc(formula->Evaluate(Node(args, 2), slot)) & 0xFF;
  const int g = Trunc(formula->Evaluate(Node(args, 1), slot)) & 0xFF;
  const int r = Trunc(formula->Evaluate(Node(args, 0), slot)) & 0xFF;
  return (double)(r + 256 * g + 65536 * b);
}

// DRAWLINE(COND1, PRICE1, COND2, PRICE2, EXPAND): segments from a bar where COND1 holds to the
// next bar where COND2 holds; that end bar cannot start a segment itself.
FormulaValue FnDrawLine(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  FormulaValue failed;
  if (!DrawingCall(formula, args, slot, status, 5, &failed)) return failed;
  Arg c1(slot), p1(slot), c2(slot), p2(slot), expand(slot);
  c1.Eval(formula, Node(args, 0));
  p1.Eval(formula, Node(args, 1));
  c2.Eval(formula, Node(args, 2));
  p2.Eval(formula, Node(args, 3));
  expand.Eval(formula, Node(args, 4));
  if (!c1.IsSeries() || !p1.IsSeries() || !c2.IsSeries() || !p2.IsSeries()) return FORMULA_INVALID;
  const int length = std::max(c1.Count(), p1.Count());
  slot->SetFlag(CALC_DRAWING);
  if (!StartSeries(slot, length)) return FORMULA_SERIES;
  const BYTE style = (BYTE)(Trunc(expand.value) & 0xFF);
  for (int i = 0; i < length;) {
    if (!Holds(c1.At(i)) || !Valid(p1.At(i))) {
      ++i;
      continue;
    }
    FormulaValueExt* ext = Mark(slot->data[i], p1.At(i), DRAW_KIND_LINE);
    if (ext) ext->flags[3] = style;
    int j = i + 1;
    while (j < length && !Holds(c2.At(j))) ++j;
    if (j >= length) break;
    if (ext) {
      ext->flags[1] = (BYTE)((j - i) & 0xFF);
      ext->number = p2.At(j);
    }
    i = j + 1;
  }
  return FORMULA_SERIES;
}

// DRAWTEXT(COND, PRICE, TEXT): the text goes with the bar only when it is written as a literal.
FormulaValue FnDrawText(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  FormulaValue failed;
  if (!DrawingCall(formula, args, slot, status, 3, &failed)) return failed;
  Arg cond(slot), price(slot), text(slot);
  cond.Eval(formula, Node(args, 0));
  price.Eval(formula, Node(args, 1));
  text.Eval(formula, Node(args, 2));
  if (!cond.IsSeries() && !price.IsSeries()) return FORMULA_INVALID;
  const int length = std::max(cond.Count(), price.Count());
  slot->SetFlag(CALC_DRAWING);
  if (!StartSeries(slot, length)) return FORMULA_SERIES;
  const ExpNode* textNode = Node(args, 2);
  const CString* literal =
      (textNode->flags & (NODE_TEXT | NODE_LITERAL)) == (NODE_TEXT | NODE_LITERAL) ? textNode->Text() : nullptr;
  FormulaValue* out = slot->data;
  auto mark = [&](int i, double value) {
    FormulaValueExt* ext = Mark(out[i], value, DRAW_KIND_TEXT);
    if (ext && literal) ext->SetText(*literal);
  };
  for (int i = 0; i < length; ++i) {
    if (cond.IsSeries() && price.IsSeries()) {
      out[i].value = price.At(i);
      if (Holds(cond.At(i))) mark(i, price.At(i));
    } else if (cond.IsSeries()) {
      if (Holds(cond.At(i))) mark(i, price.value);
    } else {
      out[i].value = price.At(i);
      if (Valid(price.At(i))) mark(i, price.At(i));
    }
  }
  return FORMULA_SERIES;
}

// POLYLINE(COND, PRICE): the points of a line through the bars where the condition holds.
FormulaValue FnPolyline(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  ArgPair pair(slot);
  if (!pair.Eval(formula, args, slot, status)) return FORMULA_INVALID;
  const Arg &cond = pair.first, &price = pair.second;
  const int length = std::max(cond.Count(), price.Count());
  slot->SetFlag(CALC_DRAWING);
  if (!StartSeries(slot, length)) return FORMULA_SERIES;
  for (int i = 0; i < length; ++i) {
    if (cond.IsSeries() && price.IsSeries()) {
      if (Holds(cond.At(i)) && Valid(price.At(i))) Mark(slot->data[i], price.At(i), DRAW_KIND_POLYLINE);
    } else if (cond.IsSeries()) {
      if (Holds(cond.At(i)) && Valid(price.value)) Mark(slot->data[i], price.value, DRAW_KIND_POLYLINE);
    } else if (Holds(price.At(i)) && Valid(cond.value)) {
      Mark(slot->data[i], cond.value, DRAW_KIND_POLYLINE);
    }
  }
  return FORMULA_SERIES;
}
