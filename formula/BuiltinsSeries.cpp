// REF, SUM, COUNT, HHV, LLV, HHVBARS, LLVBARS, SUMBARS, BARSCOUNT, BARSLAST and BARSSINCE.
#include "formula/BuiltinsSeries.h"

#include "formula/BuiltinCalls.h"

using namespace builtin;

namespace {

// How a function turns its period into the start of bar i's window.
enum class Reading { Sum, Extreme, ExtremeBars };

// Calls visit(i, j) for every bar i the function computes, j being its window's first bar.
template <class Visit>
void ForEachWindow(const DataAndPeriod& dp, Reading reading, Visit visit) {
  const int length = dp.length;
  if (dp.period) {
    const Arg& n = *dp.period;
    // SUM and COUNT wait for the first valid period; the extremes begin at bar 0 and test the
    // period at each bar instead.
    const int begin = reading == Reading::Sum ? FirstValidIndex(n.Data(), n.Count()) : 0;
    for (int i = begin; i < length; ++i) {
      const double p = n.At(i);
      int j;
      if (reading == Reading::Sum) {
        // An invalid or non-positive period puts the start at bar 0, so the window takes in
        // everything up to bar i.
        j = (!Valid(p) || Trunc(p) <= 0) ? 0 : i - Trunc(p);
      } else {
        if (!Valid(p)) continue;
        // With period 10 at bar 4, Extreme falls back to bar 0 and uses the five bars there are,
        // while ExtremeBars gets 4 - 10 + 1 = -5 and the bar is skipped below.
        j = p <= 0 || (reading == Reading::Extreme && p > i) ? 0 : Trunc(i - p + 1);
      }
      if (j < 0) continue;
      visit(i, j);
    }
    return;
  }
  const double p = dp.constant;
  if (reading == Reading::Sum) {
    SumWindow window(p, *dp.data);
    for (int i = window.Begin(); i < length; ++i) {
      int j = window.Start(i);
      if (j >= 0) visit(i, j);
    }
    return;
  }
  // With a constant period the leading invalid elements of the data get no window, so no result is
  // written for them.
  for (int i = FirstValidIndex(dp.data->Data(), dp.data->Count()); i < length; ++i) {
    int j = p <= 0 || (reading == Reading::Extreme && p > i) ? 0 : Trunc(i - p + 1);
    if (j >= 0) visit(i, j);
  }
}

// The body receives the window's first and last bar, both inclusive, and returns false to leave
// bar i as StartSeries left it. It reads the raw element array, so the range must stay inside the
// data.
template <class Body>
FormulaValue WindowFunction(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status,
                            Reading reading, Body body) {
  ArgPair a(slot);
  if (!a.Eval(formula, args, slot, status)) return FORMULA_INVALID;
  DataAndPeriod dp(a.first, a.second);
  if (!StartSeries(slot, dp.length)) return FORMULA_SERIES;
  const FormulaValue* data = dp.data->Data();
  const int count = dp.data->Count();
  FormulaValue* out = slot->data;
  ForEachWindow(dp, reading, [&](int i, int j) {
    if (i >= count) return;  // a shorter series is not read past its end
    double v;
    if (body(data, j, i, &v)) out[i].value = v;
  });
  return FORMULA_SERIES;
}

bool CountOf(const FormulaValue* x, int j, int i, double* result) {
  int count = 0;
  for (int k = j; k <= i; ++k)
    if (Valid(x[k].value) && x[k].value != 0.0) ++count;
  *result = count;
  // A window without a hit writes nothing; it does not give a count of 0.
  return count > 0;
}

// An invalid element counts as the largest number, so a window holding one is invalid.
bool HighestOf(const FormulaValue* x, int j, int i, double* result) {
  // The low mark stands for "nothing found yet", so elements equal to it are passed over and a
  // window of nothing else has no result.
  double high = FORMULA_LOWMARK;
  for (int k = j; k <= i; ++k)
    if (x[k].value != FORMULA_LOWMARK && x[k].value > high) high = x[k].value;
  *result = high;
  return high != FORMULA_LOWMARK;
}

// Unlike HighestOf, this skips invalid elements, so one valid element is enough for a result.
// Starting from FORMULA_INVALID works because it ranks above the valid values.
bool LowestOf(const FormulaValue* x, int j, int i, double* result) {
  double low = FORMULA_INVALID;
  for (int k = j; k <= i; ++k)
    if (Valid(x[k].value) && x[k].value < low) low = x[k].value;
  *result = low;
  return low != FORMULA_INVALID;
}

// Bars since the earliest bar holding the window's extreme.
template <bool kHighest>
bool ExtremeDistance(const FormulaValue* x, int j, int i, double* result) {
  const double none = kHighest ? FORMULA_LOWMARK : FORMULA_INVALID;
  double extreme = none;
  int distance = 0;
  for (int k = j; k <= i; ++k) {
    const double v = x[k].value;
    // The strict comparison keeps the earliest of equal extremes: for 3, 5, 5, 4 the highest is
    // taken at the first 5 and the distance ends at 2.
    if (Valid(v) && (kHighest ? v > extreme : v < extreme)) {
      extreme = v;
      distance = 0;
    } else if (extreme != none) {
      // Invalid bars after the extreme are counted too, so the result is a distance in bars, not
      // in valid elements.
      ++distance;
    }
  }
  *result = distance;
  return extreme != none;
}

}  // namespace

FormulaValue FnSum(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return WindowFunction(f, a, s, st, Reading::Sum, SumValid);
}

// Uses the same window reading as SUM, so both cover the same bars for the same period.
FormulaValue FnCount(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return WindowFunction(f, a, s, st, Reading::Sum, CountOf);
}

FormulaValue FnHhv(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return WindowFunction(f, a, s, st, Reading::Extreme, HighestOf);
}

FormulaValue FnLlv(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return WindowFunction(f, a, s, st, Reading::Extreme, LowestOf);
}

FormulaValue FnHhvBars(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return WindowFunction(f, a, s, st, Reading::ExtremeBars, ExtremeDistance<true>);
}

FormulaValue FnLlvBars(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return WindowFunction(f, a, s, st, Reading::ExtremeBars, ExtremeDistance<false>);
}

// SUMBARS(X, A): how many valid bars back the sum of X first reaches A.
FormulaValue FnSumBars(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  ArgPair a(slot);
  if (!a.Eval(formula, args, slot, status)) return FORMULA_INVALID;
  DataAndPeriod dp(a.first, a.second);
  if (!StartSeries(slot, dp.length)) return FORMULA_SERIES;
  const Arg& x = *dp.data;
  const int begin = dp.period ? 0 : FirstValidIndex(x.Data(), x.Count());
  for (int i = begin; i < dp.length; ++i) {
    const double threshold = dp.period ? dp.period->At(i) : dp.constant;
    // A bar whose own threshold is invalid is skipped; a constant threshold is not tested here.
    if (dp.period && !Valid(threshold)) continue;
    double sum = 0.0;
    int added = 0;
    // Each bar starts its sum afresh and walks back until the threshold is met. For X = 4, 3, 5
    // and A = 8, bar 2 adds 5, then 3, and gives 2. If bar 0 is passed without reaching A, nothing
    // is written.
    for (int k = i; k >= 0; --k) {
      const double v = x.At(k);
      if (Valid(v)) {
        sum += v;
        ++added;
      }
      if (sum >= threshold) {
        slot->data[i].value = added;
        break;
      }
    }
  }
  return FORMULA_SERIES;
}

// REF(X, N): X shifted N bars to the right; only X is ever the data.
FormulaValue FnRef(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  ArgPair a(slot);
  if (!a.Eval(formula, args, slot, status)) return FORMULA_INVALID;
  const int length = std::max(a.first.Count(), a.second.Count());
  if (!StartSeries(slot, length)) return FORMULA_SERIES;
  // A plain number as X cannot be shifted: the started series is returned with no element written.
  if (!a.first.IsSeries()) return FORMULA_SERIES;
  FormulaValue* out = slot->data;
  if (a.second.IsSeries()) {
    for (int i = 0; i < length; ++i) {
      const double n = a.second.At(i);
      if (!Valid(n)) continue;
      // The 64-bit difference cannot overflow for a huge period. A negative N points to later
      // bars, which is why the upper bound is checked as well as the lower.
      const long long d = (long long)i - Trunc(n);
      if (d >= 0 && d < length) out[i].value = a.first.At((int)d);
    }
    return FORMULA_SERIES;
  }
  const long long shift = Trunc(a.second.value);
  for (int i = 0; i < length; ++i) {
    const long long d = i - shift;
    // With N = 2, bar 5 takes the value of bar 3, while bars 0 and 1 have no source and are not
    // written.
    if (d >= 0 && d < length) out[i].value = a.first.At((int)d);
  }
  return FORMULA_SERIES;
}

namespace {

// The counters over one series argument: written only at its valid bars.
template <class Step>
FormulaValue CountSince(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status, Step step) {
  if (CheckCall(formula, args, slot, status, 1) == nullptr) return FORMULA_INVALID;
  Arg x(slot);
  if (!EvalSeries(formula, Node(args, 0), &x)) return FORMULA_INVALID;
  if (!StartSeries(slot, x.Count())) return FORMULA_SERIES;
  double previous = FORMULA_INVALID;
  for (int i = 0; i < x.Count(); ++i) {
    const double v = x.At(i);
    if (!Valid(v)) continue;
    // The previous result is carried across invalid bars, so these neither advance nor reset a
    // count. A step returning FORMULA_INVALID leaves its bar unwritten.
    previous = step(v, previous);
    if (Valid(previous)) slot->data[i].value = previous;
  }
  return FORMULA_SERIES;
}

}  // namespace

// Counts valid bars only: valid, invalid, valid gives 1, nothing, 2.
FormulaValue FnBarsCount(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return CountSince(f, a, s, st, [](double, double previous) { return Valid(previous) ? previous + 1 : 1.0; });
}

// The bar of the condition counts as 1; bars before any condition are 0.
FormulaValue FnBarsLast(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  // The flag is needed because the 0 given before any condition is itself a valid previous value
  // and would otherwise be counted up. Conditions 0, 1, 0, 0, 1 give 0, 1, 2, 3, 1.
  bool seen = false;
  return CountSince(f, a, s, st, [&seen](double v, double previous) {
    if (v != 0.0) {
      seen = true;
      return 1.0;
    }
    return seen ? previous + 1 : 0.0;
  });
}

// Invalid before the first condition, 0 at it, counting up from there on.
FormulaValue FnBarsSince(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  // Later conditions do not restart the count: 0, 1, 0, 1 gives nothing, 0, 1, 2.
  return CountSince(f, a, s, st, [](double v, double previous) {
    if (Valid(previous)) return previous + 1;
    return v != 0.0 ? 0.0 : FORMULA_INVALID;
  });
}
