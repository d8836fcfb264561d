// MA, EMA, SMA and DMA.
#include "formula/BuiltinsAverages.h"

#include "formula/BuiltinCalls.h"

using namespace builtin;

// MA(X, N): the sum of the window's valid elements divided by the period itself.
FormulaValue FnMa(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  ArgPair a(slot);
  if (!a.Eval(formula, args, slot, status)) return FORMULA_INVALID;
  const Arg& n = a.second;
  // Either order works when one side is constant: MA(X, 5) and MA(5, X) both average X over 5
  // bars. When both are series, the second gives each bar its own period.
  DataAndPeriod dp(a.first, n);
  if (!StartSeries(slot, dp.length)) return FORMULA_SERIES;
  FormulaValue* out = slot->data;
  const Arg& data = *dp.data;
  const FormulaValue* d = data.Data();
  const int count = std::min(data.Count(), dp.length);
  if (dp.period) {
    for (int i = FirstValidIndex(n.Data(), n.Count()); i < count; ++i) {
      const double p = n.At(i);
      // An invalid, zero, negative or too large period becomes 1, and 2.7 becomes 2, so w is at
      // least 1 and can divide.
      const int w = Valid(p) && Trunc(p) > 1 ? Trunc(p) : 1;
      double sum;
      if (w == 1) out[i].value = d[i].value;
      else if (i - w + 1 >= 0 && SumValid(d, i - w + 1, i, &sum)) out[i].value = sum / w;
    }
    return FORMULA_SERIES;
  }
  SumWindow window(dp.constant, data);
  // Handled apart because SumWindow::Start returns 0 for such periods, which would sum the whole
  // history; the average over one bar is the bar itself.
  if (window.p - 1 <= 0) {
    for (int i = window.Begin(); i < count; ++i)
      if (Valid(d[i].value)) out[i].value = d[i].value;
    return FORMULA_SERIES;
  }
  for (int i = window.Begin(); i < count;) {
    // With a period of 2.5, truncation gives bars 1 and 2 the same window start, 0, so the test
    // below refuses a group of four at bar 1 and that bar is summed singly.
    const int j = window.Start(i);
    // Four bars at once where their windows are equally long and in range.
    if (j >= 0 && i + 3 < count && window.Start(i + 3) == j + 3 && window.Start(i + 1) == j + 1) {
      double sums[4];
      bool any[4];
      SumValid4<false>(d, j, i - j + 1, sums, nullptr, any);
      for (int m = 0; m < 4; ++m)
        if (any[m]) out[i + m].value = sums[m] / window.p;
      i += 4;
      continue;
    }
    double sum;
    // Invalid elements add nothing but still count in the divisor: 4, invalid, 8 with period 3
    // gives 12 / 3 = 4.
    if (j >= 0 && SumValid(d, j, i, &sum)) out[i].value = sum / window.p;
    ++i;
  }
  return FORMULA_SERIES;
}

namespace {

// The recursive averages: seeded with the first valid X (not written), then Y = next(Y, X) at
// every later valid bar; invalid bars leave Y alone.
template <class Next>
FormulaValue Recursive(CalcSeries* slot, const Arg& x, Next next) {
  if (!StartSeries(slot, x.Count())) return FORMULA_SERIES;
  const FormulaValue* in = x.Data();
  FormulaValue* out = slot->data;
  const int count = x.Count();
  int i = FirstValidIndex(in, count);
  if (i >= count) return FORMULA_SERIES;
  // Both callers' formulas give X back, apart from rounding, when Y equals X, so this is the seed
  // itself.
  double y = next(in[i].value, in[i].value);
  for (++i; i < count; ++i) {
    const double v = in[i].value;
    if (!Valid(v)) continue;
    y = next(y, v);
    out[i].value = y;
  }
  slot->scalar.value = y;
  return FORMULA_SERIES;
}

}  // namespace

// EMA(X, 3) over 10, 14, 20 seeds with 10, then gives (2 * 10 + 2 * 14) / 4 = 12 and (2 * 12 + 2 *
// 20) / 4 = 16.
FormulaValue FnEma(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  int n;
  if (!CheckNumbersFirst(formula, args, slot, status, 2, 1, 1, &n) || n <= 0) return FORMULA_INVALID;
  Arg x(slot);
  if (!EvalSeries(formula, Node(args, 0), &x)) return FORMULA_INVALID;
  const double older = n - 1.0, divisor = n + 1.0;
  return Recursive(slot, x, [=](double y, double v) { return (older * y + 2 * v) / divisor; });
}

FormulaValue FnSma(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  int nm[2];
  if (!CheckNumbersFirst(formula, args, slot, status, 3, 1, 2, nm)) return FORMULA_INVALID;
  const int n = nm[0], m = nm[1];
  // Holds 1 <= m <= n, so the divisor is not zero and neither weight is negative. SMA(X, 3, 1)
  // over 10, 13 gives (13 + 2 * 10) / 3 = 11.
  if (n <= 0 || n < m || m <= 0) return FORMULA_INVALID;
  Arg x(slot);
  if (!EvalSeries(formula, Node(args, 0), &x)) return FORMULA_INVALID;
  const double weight = m, rest = n - m, divisor = n;
  return Recursive(slot, x, [=](double y, double v) { return (weight * v + rest * y) / divisor; });
}

// DMA(X, A): Y = A·X + (1 - A)·Y, seeded with the first usable X and written there too.
FormulaValue FnDma(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  ArgPair args2(slot);
  if (!args2.Eval(formula, args, slot, status)) return FORMULA_INVALID;
  const Arg &x = args2.first, &a = args2.second;
  DataAndPeriod dp(x, a);
  if (!StartSeries(slot, dp.length)) return FORMULA_SERIES;
  FormulaValue* out = slot->data;
  bool first = true;
  double y = 0.0;
  if (dp.period) {
    for (int i = 0; i < dp.length; ++i) {
      const double v = x.At(i), w = a.At(i);
      if (!Valid(v) || !Valid(w)) continue;
      if (first) {
        // With Y equal to X the formula below yields X for whatever weight, so the first usable
        // bar is written as X, apart from rounding.
        y = v;
        first = false;
      }
      y = w * v + (1 - w) * y;
      out[i].value = y;
    }
  } else if (dp.constant != FORMULA_SERIES) {
    const double w = dp.constant;
    for (int i = 0; i < dp.length; ++i) {
      const double v = dp.data->At(i);
      if (!Valid(v)) continue;
      if (first) {
        y = v;
        first = false;
      }
      y = (1 - w) * y + v * w;
      out[i].value = y;
    }
  }
  // The slot's scalar keeps the last average, or 0 when no bar was usable.
  slot->scalar.value = y;
  return FORMULA_SERIES;
}
