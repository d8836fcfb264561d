// IF, CROSS, ISUP, ISDOWN, ISEQUAL, ABS, MAX, MIN, MOD, NOT, REVERSE, SGN, LN, LOG.
#include "formula/BuiltinsConditions.h"

#include <cmath>

#include "formula/BuiltinCalls.h"

using namespace builtin;

namespace {

// The invalid value counts as false, so in a condition series a bar without a value takes the
// second branch of IF.
bool False(double v) { return !Valid(v) || v == 0.0; }

}  // namespace

FormulaValue FnIf(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  // The bar count is not tested, so an IF of plain numbers gets its answer even when the data
  // source holds no bars.
  if (CheckCall(formula, args, slot, status, 3, false) == nullptr) return FORMULA_INVALID;
  Arg c(slot), a(slot), b(slot);
  // All three arguments are evaluated before the condition is looked at, so the branch that is not
  // chosen runs as well.
  c.Eval(formula, Node(args, 0));
  a.Eval(formula, Node(args, 1));
  b.Eval(formula, Node(args, 2));
  // For a single bar the nodes are evaluated once more, this time with the call's own slot, which
  // carries the flag, and the answer is a plain number instead of a series.
  if (slot->TestFlag(CALC_ONE_BAR)) {
    const double cv = formula->Evaluate(Node(args, 0), slot);
    const double av = formula->Evaluate(Node(args, 1), slot);
    const double bv = formula->Evaluate(Node(args, 2), slot);
    return False(cv) ? bv : av;
  }
  if (!c.IsSeries() && !a.IsSeries() && !b.IsSeries()) return False(c.value) ? b.value : a.value;
  const int length = std::max({c.Count(), a.Count(), b.Count()});
  if (!StartSeries(slot, length)) return FORMULA_SERIES;
  FormulaValue* out = slot->data;
  // A constant has the same value at every bar, while a series is invalid past its own end. If the
  // condition has 2 bars and the second branch 5, bars 2 to 4 read an invalid condition and so
  // take the second branch.
  auto pick = [](const Arg& arg, int i) { return arg.IsSeries() ? arg.At(i) : arg.value; };
  if (c.IsSeries()) {
    for (int i = 0; i < length; ++i) out[i].value = False(c.At(i)) ? pick(b, i) : pick(a, i);
  } else {
    // A constant condition: only 0 chooses the second branch; the invalid value chooses the first.
    const Arg& chosen = c.value == 0.0 ? b : a;
    for (int i = 0; i < length; ++i) out[i].value = pick(chosen, i);
  }
  return FORMULA_SERIES;
}

FormulaValue FnCross(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  ArgPair pair(slot);
  if (!pair.Eval(formula, args, slot, status)) return FORMULA_INVALID;
  const Arg &a = pair.first, &b = pair.second;
  const int length = std::max(a.Count(), b.Count());
  if (!StartSeries(slot, length)) return FORMULA_SERIES;
  FormulaValue* out = slot->data;
  if (a.IsSeries() && b.IsSeries()) {
    // Both series need a value at the bar before, so the first bar that can be tested is the one
    // after the later of the two first valid bars.
    const int s = std::max(FirstValidIndex(a.Data(), a.Count()), FirstValidIndex(b.Data(), b.Count()));
    for (int t = s + 1; t < length; ++t) {
      // Both comparisons are strict: when A runs 1, 2, 3 against a B of 2, 2, 2, bar 1 only
      // touches and bar 2 starts from equality, so neither gives 1.
      const double a0 = a.At(t - 1), a1 = a.At(t), b0 = b.At(t - 1), b1 = b.At(t);
      if (Valid(a0) && Valid(a1) && Valid(b0) && Valid(b1)) out[t].value = a0 < b0 && a1 > b1 ? 1.0 : 0.0;
    }
  } else {
    // Against a constant: a series A crosses it upward, a series B downward.
    const bool upward = a.IsSeries();
    const Arg& line = upward ? a : b;
    // CROSS(5, X) asks when 5 rises above X, which is when X falls from above 5 to below it: X
    // going from 6 to 4 gives 1.
    const double k = upward ? b.value : a.value;
    for (int t = FirstValidIndex(line.Data(), line.Count()) + 1; t < length; ++t) {
      const double v0 = line.At(t - 1), v1 = line.At(t);
      if (!Valid(v0) || !Valid(v1)) continue;
      out[t].value = (upward ? v0 < k && v1 > k : v0 > k && v1 < k) ? 1.0 : 0.0;
    }
  }
  return FORMULA_SERIES;
}

namespace {

template <class Test>
FormulaValue CompareOpenClose(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status,
                              Test test) {
  // These checks are made here because the callers are registered without arguments, and CheckCall
  // turns an empty argument list away.
  if (slot == nullptr) return FORMULA_INVALID;
  CQvDataSource* source = GetDataSource(formula, args, slot, status);
  if (source == nullptr) return FORMULA_INVALID;
  const FormulaValue* open = source->GetSeries(SERIES_OPEN);
  const FormulaValue* close = source->GetSeries(SERIES_CLOSE);
  const int count = source->GetCount();
  if (open == nullptr || close == nullptr || count <= 0) return FORMULA_INVALID;
  if (slot->TestFlag(CALC_ONE_BAR)) {
    // The slot's index names the bar wanted. It is checked against the bar count before open and
    // close are read, since nothing else here bounds it.
    const int i = slot->index;
    if (i < 0 || i >= count || !Valid(open[i].value) || !Valid(close[i].value)) return FORMULA_INVALID;
    return test(close[i].value, open[i].value) ? 1.0 : 0.0;
  }
  if (!StartSeries(slot, count)) return FORMULA_SERIES;
  // A bar that lacks either price keeps the invalid value from StartSeries, so 0 means that both
  // prices were there and the test failed.
  for (int i = 0; i < count; ++i)
    if (Valid(open[i].value) && Valid(close[i].value))
      slot->data[i].value = test(close[i].value, open[i].value) ? 1.0 : 0.0;
  return FORMULA_SERIES;
}

// A function of one series argument, written at its valid bars; a constant gives the invalid value.
template <class Fn>
FormulaValue EachValid(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status, bool testBars,
                       Fn fn) {
  if (CheckCall(formula, args, slot, status, 1, testBars) == nullptr) return FORMULA_INVALID;
  Arg x(slot);
  // The argument lives in the child slot of x, so sizing the output slot afterwards does not
  // overwrite the data being read.
  if (!EvalSeries(formula, Node(args, 0), &x)) return FORMULA_INVALID;
  if (!StartSeries(slot, x.Count())) return FORMULA_SERIES;
  for (int i = 0; i < x.Count(); ++i) {
    const double v = x.At(i);
    if (Valid(v)) slot->data[i].value = fn(v);
  }
  return FORMULA_SERIES;
}

// MAX and MIN: the invalid value of either side wins, except a constant, which takes part as it is.
template <class Pick>
FormulaValue Extreme(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status, Pick pick) {
  if (CheckCall(formula, args, slot, status, 2, false) == nullptr) return FORMULA_INVALID;
  Arg a(slot), b(slot);
  a.Eval(formula, Node(args, 0));
  b.Eval(formula, Node(args, 1));
  // Without a series both sides must be valid; this is stricter than the loop below, where a
  // constant beside a series is not tested.
  auto scalar = [&](double x, double y) { return Valid(x) && Valid(y) ? pick(x, y) : FORMULA_INVALID; };
  if (slot->TestFlag(CALC_ONE_BAR)) {
    // The first value is taken in a statement of its own because C++ does not fix the order in
    // which the arguments of one call are evaluated.
    const double x = formula->Evaluate(Node(args, 0), slot);
    return scalar(x, formula->Evaluate(Node(args, 1), slot));
  }
  if (!a.IsSeries() && !b.IsSeries()) return scalar(a.value, b.value);
  const int length = std::max(a.Count(), b.Count());
  if (!StartSeries(slot, length)) return FORMULA_SERIES;
  for (int i = 0; i < length; ++i) {
    const double x = a.IsSeries() ? a.At(i) : a.value;
    const double y = b.IsSeries() ? b.At(i) : b.value;
    // Only a side that is a series can make a bar unusable, either by an invalid element or by
    // ending before the longer series does.
    const bool usable = (!a.IsSeries() || Valid(x)) && (!b.IsSeries() || Valid(y));
    if (usable) slot->data[i].value = pick(x, y);
  }
  return FORMULA_SERIES;
}

// trunc(a) mod trunc(b), the sign following the dividend; false where it has no value.
// A constant beside a series is not tested for validity.
bool Remainder(double a, double b, double* result, bool testA = true, bool testB = true) {
  // The zero test comes before truncation and the one on the divisor after it, because 0.5 is not
  // zero but truncates to it. For -7.9 and 3.2 the result is -7 % 3 = -1.
  if ((testA && !Valid(a)) || (testB && !Valid(b)) || b == 0.0) return false;
  const int divisor = Trunc(b);
  // A divisor of -1 is answered with 0 without dividing: INT_MIN % -1 overflows, and INT_MIN is
  // what Trunc gives for a dividend that does not fit an int.
  if (divisor == 0) return false;
  *result = divisor == -1 ? 0.0 : Trunc(a) % divisor;
  return true;
}

// The logarithm of x to a base, where x is valid and positive.
FormulaValue Logarithm(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status,
                       double (*log)(double)) {
  if (CheckCall(formula, args, slot, status, 1) == nullptr) return FORMULA_INVALID;
  Arg x(slot);
  x.Eval(formula, Node(args, 0));
  // Unlike EachValid, a constant argument is answered with a number here: the decimal logarithm of
  // a constant 100 is 2. Zero and negative numbers give the invalid value.
  if (!x.IsSeries()) return Valid(x.value) && x.value > 0 ? log(x.value) : FORMULA_INVALID;
  if (!StartSeries(slot, x.Count())) return FORMULA_SERIES;
  for (int i = 0; i < x.Count(); ++i) {
    const double v = x.At(i);
    if (Valid(v) && v > 0) slot->data[i].value = log(v);
  }
  return FORMULA_SERIES;
}

// std::log is an overloaded name; these wrappers give Logarithm one plain function of exactly the
// pointer type it takes.
double NaturalLog(double x) { return std::log(x); }
double DecimalLog(double x) { return std::log10(x); }

}  // namespace

FormulaValue FnIsUp(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return CompareOpenClose(f, a, s, st, [](double c, double o) { return c > o; });
}

FormulaValue FnIsDown(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return CompareOpenClose(f, a, s, st, [](double c, double o) { return c < o; });
}

// The prices are compared exactly, without a tolerance, so the smallest difference gives 0.
FormulaValue FnIsEqual(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return CompareOpenClose(f, a, s, st, [](double c, double o) { return c == o; });
}

FormulaValue FnAbs(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  // The check must come first because the slot's flag is read next and the slot may be null.
  // EachValid repeats it for the series case.
  if (CheckCall(formula, args, slot, status, 1, false) == nullptr) return FORMULA_INVALID;
  if (slot->TestFlag(CALC_ONE_BAR)) {
    const double v = formula->Evaluate(Node(args, 0), slot);
    return Valid(v) ? std::fabs(v) : FORMULA_INVALID;
  }
  return EachValid(formula, args, slot, status, false, [](double v) { return std::fabs(v); });
}

FormulaValue FnMax(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return Extreme(f, a, s, st, [](double x, double y) { return x > y ? x : y; });
}

FormulaValue FnMin(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return Extreme(f, a, s, st, [](double x, double y) { return x < y ? x : y; });
}

FormulaValue FnMod(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  if (CheckCall(formula, args, slot, status, 2) == nullptr) return FORMULA_INVALID;
  Arg a(slot), b(slot);
  a.Eval(formula, Node(args, 0));
  b.Eval(formula, Node(args, 1));
  double r;
  if (slot->TestFlag(CALC_ONE_BAR)) {
    const double x = formula->Evaluate(Node(args, 0), slot);
    return Remainder(x, formula->Evaluate(Node(args, 1), slot), &r) ? r : FORMULA_INVALID;
  }
  if (!a.IsSeries() && !b.IsSeries()) return Remainder(a.value, b.value, &r) ? r : FORMULA_INVALID;
  const int length = std::max(a.Count(), b.Count());
  if (!StartSeries(slot, length)) return FORMULA_SERIES;
  for (int i = 0; i < length; ++i) {
    const double x = a.IsSeries() ? a.At(i) : a.value;
    const double y = b.IsSeries() ? b.At(i) : b.value;
    // The flags switch off the validity test for a constant side only. Where Remainder has no
    // value the bar stays invalid, so a zero in the divisor series leaves a gap and does not stop
    // the loop.
    if (Remainder(x, y, &r, a.IsSeries(), b.IsSeries())) slot->data[i].value = r;
  }
  return FORMULA_SERIES;
}

// An invalid bar stays invalid under NOT, whereas IF takes an invalid element of its condition
// series as false; the two therefore differ on bars without a value.
FormulaValue FnNot(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return EachValid(f, a, s, st, true, [](double v) { return v == 0.0 ? 1.0 : 0.0; });
}

FormulaValue FnReverse(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return EachValid(f, a, s, st, true, [](double v) { return -v; });
}

FormulaValue FnSgn(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return EachValid(f, a, s, st, true, [](double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; });
}

// The natural logarithm proper: a base of 2.71828 would be off in the sixth digit.
FormulaValue FnLn(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return Logarithm(f, a, s, st, NaturalLog);
}

FormulaValue FnLog(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return Logarithm(f, a, s, st, DecimalLog);
}

FormulaValue FnMathPlaceholder(CExpression*, PtrArrayHolder*, CalcSeries*, int* status) {
  *status = -1;
  return 0.0;
}
