#pragma once
// What the series built-ins share: the checks every call starts with, arguments evaluated into
// child slots, reads that never leave a series, and the conversion of doubles to bar counts.
#include <algorithm>
#include <climits>

#include "formula/Builtins.h"
#include "formula/ExpNode.h"
#include "formula/QvDataSource.h"

namespace builtin {

// Double to int toward zero; what does not fit gives INT_MIN, as the processor's conversion does.
inline int Trunc(double x) {
  if (!(x > -2147483649.0 && x < 2147483648.0)) return INT_MIN;
  return (int)x;
}

inline bool Valid(double v) { return v != FORMULA_INVALID; }

// One argument evaluated into a child slot of the call's output slot.
struct Arg {
  CalcSeries slot;
  double value = FORMULA_INVALID;

  explicit Arg(const CalcSeries* parent) : slot(parent) {}
  bool IsSeries() const { return slot.data != nullptr; }
  int Count() const { return slot.data ? slot.count : 0; }
  const FormulaValue* Data() const { return slot.data; }
  // Element i, or the invalid value past the series' own end.
  double At(int i) const { return i >= 0 && i < slot.count && slot.data ? slot.data[i].value : FORMULA_INVALID; }
  void Eval(CExpression* formula, ExpNode* node) { value = formula->Evaluate(node, &slot); }
};

inline ExpNode* Node(PtrArrayHolder* args, int i) { return args ? static_cast<ExpNode*>(args->GetAt(i)) : nullptr; }

// The checks of a call that takes `needed` argument nodes: an empty list clears the status, then
// the slot, the data source, its bar count (when asked), the formula and the nodes. Null when one
// fails.
inline CQvDataSource* CheckCall(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status,
                                int needed, bool testBars = true) {
  if (args == nullptr || args->GetCount() <= 0) {
    *status = 0;
    return nullptr;
  }
  if (slot == nullptr) return nullptr;  // a call evaluated without a slot has nowhere to put a series
  CQvDataSource* source = GetDataSource(formula, args, slot, status);
  if (source == nullptr) return nullptr;
  if ((testBars && source->GetCount() <= 0) || formula == nullptr) return nullptr;
  for (int i = 0; i < needed; ++i)
    if (Node(args, i) == nullptr) return nullptr;
  return source;
}

// Calls whose leading numbers (periods, weights) go straight into the output slot before the data
// is looked at: every node must exist; the numbers are truncated. Null when a check fails.
inline CQvDataSource* CheckNumbersFirst(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status,
                                        int nodes, int firstNumber, int numberCount, int* numbers) {
  if (args == nullptr || args->GetCount() < 1) {
    *status = 0;
    return nullptr;
  }
  if (formula == nullptr || slot == nullptr) return nullptr;
  for (int i = 0; i < nodes; ++i)
    if (Node(args, i) == nullptr) return nullptr;
  for (int k = 0; k < numberCount; ++k) numbers[k] = Trunc(formula->Evaluate(Node(args, firstNumber + k), slot));
  CQvDataSource* source = GetDataSource(formula, args, slot, status);
  return source && source->GetCount() > 0 ? source : nullptr;
}

// Sizes the output to n bars, all invalid; false when there is nothing to write into.
inline bool StartSeries(CalcSeries* slot, int n) {
  slot->SetSize(n, FORMULA_INVALID);
  return slot->data != nullptr;
}

// The two arguments of a call, evaluated in order after the common checks.
struct ArgPair {
  Arg first, second;
  explicit ArgPair(CalcSeries* slot) : first(slot), second(slot) {}
  // False when a check fails or neither argument is a series.
  bool Eval(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status, bool testBars = true) {
    if (CheckCall(formula, args, slot, status, 2, testBars) == nullptr) return false;
    first.Eval(formula, Node(args, 0));
    second.Eval(formula, Node(args, 1));
    return first.IsSeries() || second.IsSeries();
  }
};

// One series argument that must be a series (and not say it is invalid), evaluated into x.
inline bool EvalSeries(CExpression* formula, ExpNode* node, Arg* x) {
  x->Eval(formula, node);
  return x->IsSeries() && Valid(x->value);
}

// Two arguments (data, period) in the roles the window functions give them: both series read the
// period per bar; a lone series is the data and the other argument's value the constant period.
struct DataAndPeriod {
  const Arg* data = nullptr;
  const Arg* period = nullptr;  // per-bar period, or null
  double constant = FORMULA_INVALID;
  int length = 0;

  DataAndPeriod(const Arg& x, const Arg& n) : length(std::max(x.Count(), n.Count())) {
    if (x.IsSeries() && n.IsSeries()) {
      data = &x;
      period = &n;
    } else if (x.IsSeries()) {
      data = &x;
      constant = n.value;
    } else if (n.IsSeries()) {
      data = &n;
      constant = x.value;
    }
  }
  bool Any() const { return data != nullptr; }
};

// The sum of the valid elements of bars j..i; false when none was valid.
inline bool SumValid(const FormulaValue* x, int j, int i, double* result) {
  double sum = 0.0;
  bool any = false;
  for (int k = j; k <= i; ++k)
    if (Valid(x[k].value)) {
      sum += x[k].value;
      any = true;
    }
  *result = sum;
  return any;
}

// The sums (and with kSquares the sums of squares) of the valid elements of the four windows of
// `length` bars starting at j, j+1, j+2 and j+3. Each window is added in ascending order, so each
// sum is the very number SumValid gives; the four chains only keep the adder busy. An invalid
// element adds +0.0, which leaves a sum that started at +0.0 unchanged to the bit.
template <bool kSquares>
inline void SumValid4(const FormulaValue* x, int j, int length, double sums[4], double squares[4], bool any[4]) {
  double s[4] = {0.0, 0.0, 0.0, 0.0}, q[4] = {0.0, 0.0, 0.0, 0.0};
  unsigned seen = 0;  // bit m: window m held a valid element
  for (int k = 0; k < length; ++k) {
    for (int m = 0; m < 4; ++m) {
      const double v = x[j + m + k].value;
      const bool valid = Valid(v);
      const double u = valid ? v : 0.0;
      s[m] += u;
      if constexpr (kSquares) q[m] += u * u;
      seen |= (unsigned)valid << m;
    }
  }
  for (int m = 0; m < 4; ++m) {
    sums[m] = s[m];
    if constexpr (kSquares) squares[m] = q[m];
    any[m] = (seen >> m) & 1;
  }
}

// The first bar and the window start of a constant period P as the sums and averages read it:
// periods of 1 or less take the whole history.
struct SumWindow {
  double p;
  int first;
  explicit SumWindow(double period, const Arg& data)
      : p(period > 1 ? period : 1.0), first(Trunc(FirstValidIndex(data.Data(), data.Count()) + p - 1)) {}
  int Begin() const { return std::max(first, 0); }
  int Start(int i) const { return p - 1 > 0 ? Trunc(i - (p - 1)) : 0; }
};

}  // namespace builtin
