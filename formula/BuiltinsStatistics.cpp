// AVEDEV, DEVSQ, STD, STDP, VAR, VARP, SLOPE and FORCAST.
#include "formula/BuiltinsStatistics.h"

#include <cmath>

#include "formula/BuiltinCalls.h"

using namespace builtin;

namespace {

// What one window of N bars hands the statistic: its elements, sums and the period.
struct Window {
  const FormulaValue* x;
  int first, last, n;
  double s1, s2;
};

// The six statistics: N first (into the output slot), then X; windows of N bars ending at each
// bar from `firstBar`; the divisors use N, not the number of valid elements.
template <class Stat>
FormulaValue Statistic(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status, bool fromFirstValid,
                       Stat stat) {
  int n;
  if (!CheckNumbersFirst(formula, args, slot, status, 2, 1, 1, &n) || n <= 0) return FORMULA_INVALID;
  Arg x(slot);
  if (!EvalSeries(formula, Node(args, 0), &x)) return FORMULA_INVALID;
  const int count = x.Count();
  if (!StartSeries(slot, count)) return FORMULA_SERIES;
  const FormulaValue* in = x.Data();
  const long long begin = (fromFirstValid ? FirstValidIndex(in, count) : 0) + (long long)n - 1;
  for (long long i = begin; i < count;) {
    const int steps = i + 3 < count ? 4 : 1;
    double s1[4], s2[4];
    bool any[4];
    if (steps == 4) {
      SumValid4<true>(in, (int)i - n + 1, n, s1, s2, any);
    } else {
      s1[0] = s2[0] = 0.0;
      for (int k = (int)i - n + 1; k <= i; ++k)
        if (Valid(in[k].value)) {
          s1[0] += in[k].value;
          s2[0] += in[k].value * in[k].value;
        }
    }
    for (int m = 0; m < steps; ++m) {
      const Window w{in, (int)i + m - n + 1, (int)i + m, n, s1[m], s2[m]};
      double result;
      if (stat(w, &result)) slot->data[i + m].value = result;
    }
    i += steps;
  }
  return FORMULA_SERIES;
}

// N·S2 - S1² over a divisor; nothing for an all-zero window. Rounding can leave a flat window a
// hair below zero, which is no spread at all.
bool Spread(const Window& w, double divisor, double* result) {
  const double s2 = w.s2 != 0.0 ? w.n * w.s2 : 0.0;
  const double q = w.s1 * w.s1;
  if (q == 0.0 || s2 == 0.0) return false;
  *result = std::max(0.0, (s2 - q) / divisor);
  return true;
}

// The sample statistics of one bar have no value (the divisor N·(N - 1) would be 0).
bool SampleVariance(const Window& w, double* result) {
  return w.n > 1 && Spread(w, (double)w.n * (w.n - 1), result);
}

bool PopulationVariance(const Window& w, double* result) { return Spread(w, (double)w.n * w.n, result); }

bool Root(bool ok, double* result) {
  if (ok) *result = std::sqrt(*result);
  return ok;
}

}  // namespace

FormulaValue FnStd(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return Statistic(f, a, s, st, true, [](const Window& w, double* r) { return Root(SampleVariance(w, r), r); });
}

FormulaValue FnVar(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return Statistic(f, a, s, st, false, SampleVariance);
}

FormulaValue FnStdP(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return Statistic(f, a, s, st, false, [](const Window& w, double* r) { return Root(PopulationVariance(w, r), r); });
}

FormulaValue FnVarP(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return Statistic(f, a, s, st, false, PopulationVariance);
}

FormulaValue FnDevSq(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return Statistic(f, a, s, st, false, [](const Window& w, double* r) {
    const double mean = w.s1 * (1.0 / w.n);
    if (mean == 0.0) return false;
    double sum = 0.0;
    for (int k = w.first; k <= w.last; ++k)
      if (Valid(w.x[k].value)) sum += (w.x[k].value - mean) * (w.x[k].value - mean);
    *r = sum;
    return true;
  });
}

FormulaValue FnAveDev(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return Statistic(f, a, s, st, false, [](const Window& w, double* r) {
    if (!Valid(w.x[w.last].value) || w.s1 == 0.0) return false;
    const double mean = w.s1 * (1.0 / w.n);
    double deviation = 0.0;
    for (int k = w.first; k <= w.last; ++k)
      if (Valid(w.x[k].value)) deviation += std::fabs(w.x[k].value - mean);
    if (deviation == 0.0) return false;
    *r = deviation * (1.0 / w.n);
    return true;
  });
}

namespace {

// The least-squares line through the window, bar numbers as x; the period is the factor F.
template <class Out>
FormulaValue Regression(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status, Out outValue) {
  ArgPair a(slot);
  if (!a.Eval(formula, args, slot, status)) return FORMULA_INVALID;
  const Arg& n = a.second;
  DataAndPeriod dp(a.first, n);
  if (!StartSeries(slot, dp.length)) return FORMULA_SERIES;
  const FormulaValue* d = dp.data->Data();
  const int count = std::min(dp.data->Count(), dp.length);
  auto fit = [&](int j, int i, double f) {
    const RegressionSums s = SumRegression(j, i, [d](int k) { return d[k].value; });
    if (!s.any) return;
    const double b = s.Slope(f);
    slot->data[i].value = outValue(b, s.sy / f - b * s.sx / f, i);
  };
  if (dp.period) {
    for (int i = FirstValidIndex(n.Data(), n.Count()); i < count; ++i) {
      const double p = n.At(i);
      const int w = Valid(p) && Trunc(p) > 1 ? Trunc(p) : 1;
      if (w > 1 && i - w + 1 >= 0) fit(i - w + 1, i, w);
    }
    return FORMULA_SERIES;
  }
  SumWindow window(dp.constant, *dp.data);
  for (int i = window.Begin(); i < count; ++i) {
    const int j = window.Start(i);
    if (j >= 0) fit(j, i, window.p);
  }
  return FORMULA_SERIES;
}

}  // namespace

FormulaValue FnSlope(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return Regression(f, a, s, st, [](double b, double, int) { return b; });
}

FormulaValue FnForcast(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return Regression(f, a, s, st, [](double b, double a0, int i) { return a0 + b * i; });
}
