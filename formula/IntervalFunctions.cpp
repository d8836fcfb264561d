// Statistics over the last N bars of everything the formula's own data source holds. The
// interval ends at the last loaded bar, so each function gives one value for all bars.
#include <cmath>

#include "formula/DataBuiltins.h"

namespace {

constexpr double X = FORMULA_INVALID;

// Only the exact marker is rejected; FORMULA_LOWMARK passes and needs its own test where it can
// occur.
inline bool ValidInput(double v) { return v != FORMULA_INVALID; }

// The formula's own source with its bar count; these functions take no other source.
struct Interval {
  CQvDataSource* source = nullptr;
  int count = 0;
  int n = 0;          // the interval length asked for
  bool given = false;  // whether the call gave N

  const FormulaValue* Series(int type) const { return source ? source->GetSeries(type) : nullptr; }
};

// N is the number written as the first argument. Anything else written there is evaluated, so
// that a parameter also serves as the length.
Interval Prepare(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int defaultN) {
  // Without a formula or a source the interval comes back with a null source; Series then returns
  // null, which the functions below turn into an invalid result.
  Interval in;
  if (formula == nullptr) return in;
  in.source = formula->GetDataSource();
  if (in.source == nullptr) return in;
  in.count = in.source->GetCount();
  // A negative default stands for all loaded bars. N is not clamped here, so each reader must deal
  // with zero, negative or too large lengths itself.
  in.n = defaultN < 0 ? in.count : defaultN;
  if (ExpNode* node = ArgumentNode(args, 0)) {
    in.given = true;
    if (node->op == OP_CONST) {
      in.n = TruncateToInt(node->payload.number);
    } else {
      // The argument gets a slot of its own, so evaluating it does not write its result into the
      // caller's slot.
      CalcSeries child(slot);
      in.n = TruncateToInt(formula->Evaluate(node, &child));
    }
  }
  return in;
}

// The open of the interval's first bar: with 100 bars and N = 5 that is element 95. An N beyond
// the loaded bars gives no value here, while the extremes and sums shorten the interval instead.
double OpenOf(const Interval& in) {
  const FormulaValue* open = in.Series(SERIES_OPEN);
  if (open == nullptr || in.n < 1 || in.n > in.count) return X;
  return open[in.count - in.n].value;
}

// The interval ends at the last bar whatever N is, so N plays no part.
double CloseOf(const Interval& in) {
  const FormulaValue* close = in.Series(SERIES_CLOSE);
  if (close == nullptr || in.count < 1) return X;
  return close[in.count - 1].value;
}

template <bool Highest>
double ExtremeOf(const Interval& in) {
  const FormulaValue* values = in.Series(Highest ? SERIES_HIGH : SERIES_LOW);
  if (values == nullptr) return X;
  // An N of zero or less leaves the loop without a pass and the result invalid.
  const int bars = in.n < in.count ? in.n : in.count;
  double result = X;
  for (int k = 0; k < bars; ++k) {
    const double v = values[in.count - 1 - k].value;
    if (!ValidInput(v)) continue;
    // The first valid value must be taken without comparing: the marker is a huge number, and no
    // ordinary high would ever exceed it.
    if (!ValidInput(result) || (Highest ? v > result : v < result)) result = v;
  }
  return result;
}

double SumOf(const Interval& in, int type) {
  const FormulaValue* values = in.Series(type);
  if (values == nullptr) return X;
  // An empty interval sums to 0, not to "no value"; only a missing series is invalid.
  if (in.n <= 0) return 0.0;
  double sum = 0.0;
  // The start is held at 0 when N exceeds the count: 100 bars and N = 120 sum all 100. Missing
  // bars are skipped.
  for (int i = in.count - in.n < 0 ? 0 : in.count - in.n; i < in.count; ++i)
    if (ValidInput(values[i].value)) sum += values[i].value;
  return sum;
}

// Volume over the share capital in percent, or invalid when either is missing.
double TurnoverOf(const Interval& in) {
  if (in.source == nullptr) return X;
  const double capital = TakeValue(in.source->GetCapitalValue());
  // A capital this close to zero counts as missing, which also keeps the division below from
  // blowing up. Otherwise a volume of 50 on a capital of 1000 gives 5.
  if (capital == FORMULA_LOWMARK || !ValidInput(capital) || std::fabs(capital) <= 0.0001) return X;
  const double volume = SumOf(in, SERIES_VOL);
  if (!ValidInput(volume) || volume == FORMULA_LOWMARK) return X;
  return volume / capital * 100;
}

}  // namespace

// The source is tested before the expression runs. The expression sees the prepared interval as
// "in", and its double converts to a FormulaValue without extension.
#define INTERVAL_FN(name, defaultN, expr)                                                    \
  FormulaValue name(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int*) {   \
    Interval in = Prepare(formula, args, slot, defaultN);                                   \
    if (in.source == nullptr) return X;                                                     \
    return (expr);                                                                          \
  }

INTERVAL_FN(FnBetweenOpen, -1, OpenOf(in))
INTERVAL_FN(FnBetweenClose, -1, CloseOf(in))
INTERVAL_FN(FnBetweenHigh, -1, ExtremeOf<true>(in))
INTERVAL_FN(FnBetweenLow, -1, ExtremeOf<false>(in))
INTERVAL_FN(FnBetweenVol, -1, SumOf(in, SERIES_VOL))
INTERVAL_FN(FnBetweenAmount, -1, SumOf(in, SERIES_AMOUNT))
INTERVAL_FN(FnHuanShouLv, -1, TurnoverOf(in))
INTERVAL_FN(FnBetweenShiChangBiLi, -1, TurnoverOf(in))

// The date functions leave a status below -1: the value still stands, and callers that format
// results can tell a date from a number.
FormulaValue FnBetweenBeginDate(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  *status = -30000;
  Interval in = Prepare(formula, args, slot, -1);
  const FormulaValue* dates = in.Series(SERIES_DATE);
  if (dates == nullptr || in.n <= 0 || in.count < 1) return X;
  // An N larger than the count falls back to the first loaded bar.
  return dates[in.n > in.count ? 0 : in.count - in.n].value;
}

FormulaValue FnBetweenEndDate(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  *status = -30000;
  // N is still evaluated, but the last bar's date does not depend on it.
  Interval in = Prepare(formula, args, slot, -1);
  const FormulaValue* dates = in.Series(SERIES_DATE);
  if (dates == nullptr || in.count < 1) return X;
  return dates[in.count - 1].value;
}

// Change from the interval's first open to its last close, in percent: 10 to 12 gives 20. A
// missing source needs no test of its own, since both prices are then invalid.
FormulaValue FnZhangDieFuDu(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int*) {
  Interval in = Prepare(formula, args, slot, -1);
  const double open = OpenOf(in), close = CloseOf(in);
  if (!ValidInput(open) || !ValidInput(close) || std::fabs(open) <= 0.0001) return X;
  return (close - open) / open * 100;
}

// Range of the interval relative to its low, in percent: a high of 12 over a low of 10 gives 20.
FormulaValue FnZhengDangFuDu(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int*) {
  Interval in = Prepare(formula, args, slot, -1);
  const double high = ExtremeOf<true>(in), low = ExtremeOf<false>(in);
  if (!ValidInput(high) || !ValidInput(low) || std::fabs(low) <= 0.0001) return X;
  return (high - low) / low * 100;
}

// Rises against falls of the close: +100 all up, -100 all down.
FormulaValue FnQiangDu(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int*) {
  Interval in = Prepare(formula, args, slot, 5);
  const FormulaValue* close = in.Series(SERIES_CLOSE);
  if (close == nullptr) return X;
  double rise = 0.0, fall = 0.0, previous = -1.0;
  bool havePrevious = false;
  // N bars give at most N - 1 changes, because the first valid close only serves as the starting
  // point.
  for (int i = in.count - in.n < 0 ? 0 : in.count - in.n; i < in.count; ++i) {
    const double v = close[i].value;
    // A missing bar is bridged: the next change runs from the last valid close before the gap.
    if (!ValidInput(v)) continue;
    if (havePrevious) {
      const double change = v - previous;
      if (change > 0) rise += change;
      else fall += change;
    }
    previous = v;
    havePrevious = true;
  }
  // The falls are summed as a negative number, so the difference is the total distance moved.
  // Closes of 10, 12, 11 give rise 2, fall -1 and spread 3, hence 33.3.
  const double spread = rise - fall;
  // A close that hardly moved has no direction to measure, and the division would fail on zero.
  if (std::fabs(spread) < 0.0001) return X;
  return (rise + fall) / spread * 100;
}

// Mean volume of the five bars ending at the given one. Too early a bar gives 0, while missing
// data gives the invalid marker, so callers have to test for both.
double GetAverageVolume5(CQvDataSource* source, int bar) {
  if (source == nullptr) return X;
  if (bar < 5) return 0.0;
  const FormulaValue* vol = source->GetSeries(SERIES_VOL);
  const int count = source->GetCount();
  if (vol == nullptr || count <= 5 || bar >= count) return X;
  double sum = 0.0;
  for (int k = 0; k < 5; ++k) {
    // A missing bar would add the no-value marker itself to the mean.
    if (!ValidInput(vol[bar - k].value)) return X;
    sum += vol[bar - k].value;
  }
  return sum * 0.2;
}

// Volume of a bar against the mean of the five bars before it: 300 after a mean of 200 gives 1.5.
// Every failure returns 0 instead of the marker, and bars below 6 always do, as their mean is 0.
double GetVolumeRatio(CQvDataSource* source, int bar) {
  const double mean = GetAverageVolume5(source, bar - 1);
  if (!ValidInput(mean) || !(mean > 0) || std::fabs(mean) <= 0.0001) return 0.0;
  const FormulaValue* vol = source->GetSeries(SERIES_VOL);
  if (vol == nullptr || bar < 0 || bar >= source->GetCount() || !ValidInput(vol[bar].value)) return 0.0;
  return vol[bar].value / mean;
}

FormulaValue FnLiangBiFuDu(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int*) {
  Interval in = Prepare(formula, args, slot, -1);
  if (in.source == nullptr) return X;
  const int bars = in.n < in.count ? in.n : in.count;
  if (bars <= 0) return X;
  double sum = 0.0;
  int taken = 0;
  for (int j = 0; j < bars; ++j) {
    const double ratio = GetVolumeRatio(in.source, in.count - j - 1);
    // Zero means no ratio could be formed, or no volume on that bar; such bars are left out of
    // both the sum and the divisor.
    if (ratio != 0.0) {
      sum += ratio;
      ++taken;
    }
  }
  return taken ? sum / taken : X;
}

// Searches from first up to but not including end. Strict comparisons keep the earliest bar among
// equals. If nothing valid is found, the values stay at their starting markers and the indexes are
// not written, so check the value before using an index.
void FindMinMax(const FormulaValue* values, int first, int end, IndexedValue* lowest, IndexedValue* highest) {
  lowest->value = X;
  highest->value = FORMULA_LOWMARK;
  if (values == nullptr) return;
  for (int i = first < 0 ? 0 : first; i < end; ++i) {
    const double v = values[i].value;
    if (!ValidInput(v)) continue;
    if (v < lowest->value) *lowest = {i, v};
    if (v > highest->value) *highest = {i, v};
  }
}

FormulaValue FnCenterPrice(CExpression*, PtrArrayHolder*, CalcSeries*, int*) { return X; }
FormulaValue FnStickLine(CExpression*, PtrArrayHolder*, CalcSeries*, int*) { return X; }
