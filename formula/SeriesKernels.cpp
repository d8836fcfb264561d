#include "formula/SeriesKernels.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "formula/BuiltinsStatistics.h"
#include "formula/ExpNode.h"
#include "formula/QvDataSource.h"

namespace series {
namespace {

// Two bars side by side, in the compiler's own vector type, so that loops without a branch run
// two bars to an instruction. A mask is a pair too: all ones where true, as the comparison
// instructions give it. g++ reads a comparison's mask combined with plain `&` as a select, which
// it cannot do two doubles at a time without SSE4.1, and takes the pair apart lane by lane: there
// the masks go through the instructions' own built-ins.
using Pair2 = double __attribute__((vector_size(16)));
using Mask2 = Pair2;
Pair2 LoadPair(const double* p) {
  Pair2 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void StorePair(double* p, Pair2 v) { std::memcpy(p, &v, sizeof v); }
#if defined(__GNUC__) && !defined(__clang__) && defined(__SSE2__)
Mask2 Ne(Pair2 a, Pair2 b) { return __builtin_ia32_cmpneqpd(a, b); }
Mask2 Eq(Pair2 a, Pair2 b) { return __builtin_ia32_cmpeqpd(a, b); }
Mask2 Lt(Pair2 a, Pair2 b) { return __builtin_ia32_cmpltpd(a, b); }
Mask2 Le(Pair2 a, Pair2 b) { return __builtin_ia32_cmplepd(a, b); }
Mask2 And(Mask2 m, Mask2 n) { return __builtin_ia32_andpd(m, n); }
Mask2 Or(Mask2 m, Mask2 n) { return __builtin_ia32_orpd(m, n); }
// v where the mask is set, +0.0 elsewhere.
Pair2 Keep(Pair2 v, Mask2 m) { return __builtin_ia32_andpd(v, m); }
// a where the mask is set, b elsewhere.
Pair2 Pick(Mask2 m, Pair2 a, Pair2 b) { return __builtin_ia32_orpd(__builtin_ia32_andpd(a, m), __builtin_ia32_andnpd(m, b)); }
#else
using Bits2 = long long __attribute__((vector_size(16)));
Mask2 Ne(Pair2 a, Pair2 b) { return (Mask2)(a != b); }
Mask2 Eq(Pair2 a, Pair2 b) { return (Mask2)(a == b); }
Mask2 Lt(Pair2 a, Pair2 b) { return (Mask2)(a < b); }
Mask2 Le(Pair2 a, Pair2 b) { return (Mask2)(a <= b); }
Mask2 And(Mask2 m, Mask2 n) { return (Mask2)((Bits2)m & (Bits2)n); }
Mask2 Or(Mask2 m, Mask2 n) { return (Mask2)((Bits2)m | (Bits2)n); }
Pair2 Keep(Pair2 v, Mask2 m) { return And(v, m); }
Pair2 Pick(Mask2 m, Pair2 a, Pair2 b) { return (Pair2)(((Bits2)a & (Bits2)m) | ((Bits2)b & ~(Bits2)m)); }
#endif

// 1.0 where the mask is set, 0.0 elsewhere.
Pair2 Truth(Mask2 m) { return Keep(Pair2{1.0, 1.0}, m); }

bool Valid(double v) { return v != FORMULA_INVALID; }
double Usable(double v) { return Valid(v) ? v : 0.0; }

// Operators: before the first bar with a result the invalid value, after it the result or 0.0
// (a bar without one), as the tree walk writes its series.
template <class Element>
void WriteOperator(double* o, int lo, int hi, StepState& state, Element element) {
  int i = lo;
  double r = 0.0;
  if (state.started < 0) {
    for (; i < hi; ++i) {
      if (element(i, &r)) {
        state.started = i;
        o[i++] = r;
        break;
      }
      o[i] = FORMULA_INVALID;
    }
  }
  for (; i < hi; ++i) {
    r = 0.0;
    const uint64_t keep = 0 - (uint64_t)element(i, &r);
    o[i] = std::bit_cast<double>(std::bit_cast<uint64_t>(r) & keep);
  }
}

template <class Op>
void Binary(const CompiledStep& step, StepState& state, SeriesArena& arena, int lo, int hi, Op op) {
  const double* a = step.in[0] >= 0 ? arena.Register(step.in[0]) : nullptr;
  const double* b = step.in[1] >= 0 ? arena.Register(step.in[1]) : nullptr;
  const double ka = step.k[0], kb = step.k[1];
  double* o = arena.Register(step.out);
  auto pair = [op](double x, double y, double* z) {
    double r = 0.0;
    const bool ok = op(x, y, &r);
    *z = r;
    return (int)ok & (int)Valid(x) & (int)Valid(y);
  };
  if (a && b)
    WriteOperator(o, lo, hi, state, [=](int i, double* z) { return pair(a[i], b[i], z); });
  else if (a)
    WriteOperator(o, lo, hi, state, [=](int i, double* z) { return pair(a[i], kb, z); });
  else
    WriteOperator(o, lo, hi, state, [=](int i, double* z) { return pair(ka, b[i], z); });
}

void RunBinary(const CompiledStep& step, StepState& state, SeriesArena& arena, int lo, int hi) {
  switch (step.op) {
    case OP_ADD: return Binary(step, state, arena, lo, hi, [](double x, double y, double* z) { *z = x + y; return true; });
    case OP_SUB: return Binary(step, state, arena, lo, hi, [](double x, double y, double* z) { *z = x - y; return true; });
    case OP_MUL: return Binary(step, state, arena, lo, hi, [](double x, double y, double* z) { *z = x * y; return true; });
    case OP_DIV:
      return Binary(step, state, arena, lo, hi, [](double x, double y, double* z) { return y != 0.0 && (*z = x / y, true); });
    case OP_LT: return Binary(step, state, arena, lo, hi, [](double x, double y, double* z) { *z = x < y ? 1.0 : 0.0; return true; });
    case OP_GT: return Binary(step, state, arena, lo, hi, [](double x, double y, double* z) { *z = x > y ? 1.0 : 0.0; return true; });
    case OP_EQ: return Binary(step, state, arena, lo, hi, [](double x, double y, double* z) { *z = x == y ? 1.0 : 0.0; return true; });
    case OP_GE: return Binary(step, state, arena, lo, hi, [](double x, double y, double* z) { *z = x >= y ? 1.0 : 0.0; return true; });
    case OP_LE: return Binary(step, state, arena, lo, hi, [](double x, double y, double* z) { *z = x <= y ? 1.0 : 0.0; return true; });
    case OP_NE: return Binary(step, state, arena, lo, hi, [](double x, double y, double* z) { *z = x != y ? 1.0 : 0.0; return true; });
    case OP_OR:
      return Binary(step, state, arena, lo, hi, [](double x, double y, double* z) { *z = (x != 0.0 || y != 0.0) ? 1.0 : 0.0; return true; });
    case OP_AND:
      return Binary(step, state, arena, lo, hi, [](double x, double y, double* z) { *z = (x != 0.0 && y != 0.0) ? 1.0 : 0.0; return true; });
    default: return;
  }
}

template <class Op>
void Unary(const CompiledStep& step, StepState& state, SeriesArena& arena, int lo, int hi, Op op) {
  const double* a = arena.Register(step.in[0]);
  WriteOperator(arena.Register(step.out), lo, hi, state, [=](int i, double* z) {
    *z = op(a[i]);
    return Valid(a[i]);
  });
}

// Finds the first valid bar of x in [lo, hi) unless known; false while none was seen.
bool SeeFirst(const double* x, int lo, int hi, int* first) {
  for (int i = lo; *first < 0 && i < hi; ++i)
    if (Valid(x[i])) *first = i;
  return *first >= 0;
}

void Fill(double* o, int lo, int hi, double v) {
  for (int i = lo; i < hi; ++i) o[i] = v;
}

// Whether x holds an invalid element (or with kZeroToo, 0.0) in [from, to): two at a time, no
// branch per element.
template <bool kZeroToo = false>
bool AnyInvalid(const double* x, int from, int to) {
  const Pair2 invalid = {FORMULA_INVALID, FORMULA_INVALID}, zero = {0.0, 0.0};
  const auto bad = [&](const double* q) {
    const Pair2 v = LoadPair(q);
    return kZeroToo ? Or(Eq(v, invalid), Eq(v, zero)) : Eq(v, invalid);
  };
  Mask2 seen = {0.0, 0.0};
  int k = from;
  for (; k + 4 <= to; k += 4) seen = Or(seen, Or(bad(x + k), bad(x + k + 2)));
  for (; k + 2 <= to; k += 2) seen = Or(seen, bad(x + k));
  uint64_t bits[2];
  std::memcpy(bits, &seen, sizeof bits);
  bool any = (bits[0] | bits[1]) != 0;
  for (; k < to; ++k) any |= !Valid(x[k]) || (kZeroToo && x[k] == 0.0);
  return any;
}

// Four bars to an instruction where the processor has them (checked once): the short windows'
// fresh sums, each still added up in the tree walk's order, sixteen windows side by side.
#if defined(__GNUC__) && defined(__x86_64__)
bool HasWideVectors() {
  static const bool has = __builtin_cpu_supports("avx");
  return has;
}
using Quad4 = double __attribute__((vector_size(32)));
__attribute__((target("avx"))) int FreshWindowSumsWide(const double* x, double* o, int i, int hi, int p, double divisor,
                                                       bool average) {
  const Quad4 divisors = {divisor, divisor, divisor, divisor};
  for (; i + 15 < hi; i += 16) {
    Quad4 sum[4] = {};
    const double* w = x + i - p + 1;
    // Short windows: the count of the loop costs nearly as much as the additions.
#pragma GCC unroll 8
    for (int k = 0; k < p; ++k)
      for (int m = 0; m < 4; ++m) {
        Quad4 v;
        std::memcpy(&v, w + k + 4 * m, sizeof v);
        sum[m] += v;
      }
    for (int m = 0; m < 4; ++m) {
      const Quad4 r = average ? sum[m] / divisors : sum[m];
      std::memcpy(o + i + 4 * m, &r, sizeof r);
    }
  }
  return i;
}
#else
bool HasWideVectors() { return false; }
int FreshWindowSumsWide(const double*, double*, int i, int, int, double, bool) { return i; }
#endif

#if defined(__GNUC__) && defined(__x86_64__)
// CROSS four bars to an instruction: 1.0 where A was below B the bar before and is above it now,
// else 0.0; kMasked: lines that may lack values, whose bars without all four values get none.
template <bool kMasked>
__attribute__((target("avx"))) int WideCrossing(const double* a, const double* b, double* o, int t, int to) {
  using Bits4 = long long __attribute__((vector_size(32)));
  const Quad4 ones = {1.0, 1.0, 1.0, 1.0};
  const Quad4 invalid = {FORMULA_INVALID, FORMULA_INVALID, FORMULA_INVALID, FORMULA_INVALID};
  for (; t + 4 <= to; t += 4) {
    Quad4 a0, a1, b0, b1;
    std::memcpy(&a0, a + t - 1, sizeof a0);
    std::memcpy(&a1, a + t, sizeof a1);
    std::memcpy(&b0, b + t - 1, sizeof b0);
    std::memcpy(&b1, b + t, sizeof b1);
    Quad4 r = (Quad4)((Bits4)(a0 < b0) & (Bits4)(b1 < a1) & (Bits4)ones);
    if constexpr (kMasked) {
      const Bits4 ok = (Bits4)(a0 != invalid) & (Bits4)(a1 != invalid) & (Bits4)(b0 != invalid) & (Bits4)(b1 != invalid);
      r = (Quad4)(((Bits4)r & ok) | ((Bits4)invalid & ~ok));
    }
    std::memcpy(o + t, &r, sizeof r);
  }
  return t;
}
#else
template <bool kMasked>
int WideCrossing(const double*, const double*, double*, int t, int) { return t; }
#endif

// o[from, to) divided by d, two to an instruction (the same numbers as one at a time).
void DivideAll(double* o, int from, int to, double d) {
  const Pair2 ds = {d, d};
  int k = from;
  for (; k + 2 <= to; k += 2) StorePair(o + k, LoadPair(o + k) / ds);
  for (; k < to; ++k) o[k] /= d;
}

// MA and SUM of a whole period p >= 2. Windows of up to kFreshWindow bars are summed afresh at
// every bar, to the bit as the tree walk sums them: short averages cross each other on flat
// minute bars, and a last bit would move such a cross. Longer windows' sums run: each bar adds the new element and takes
// the one that left the window; every max(64, p) bars it is taken afresh (over data with a hole
// or a zero in the order the tree walk adds), and a window without a nonzero element sums to 0.0
// exactly, as the tree walk's does.
// Between two fresh sums at most R = max(64, p) steps of two roundings each separate it from the
// exact sum, and the tree walk's own sum is p roundings from it, so the two differ by no more
// than (2R + p)·2^-53 of the largest window's sum of magnitudes over those bars: below 10^-13 of
// it for any p up to 400, 10^-12 up to 2,700. Sums of whole numbers (volumes) are exact anyway.
void WindowSum(const CompiledStep& step, StepState& st, SeriesArena& arena, int lo, int end, bool average) {
  const double* x = arena.Register(step.in[0]);
  double* o = arena.Register(step.out);
  // The bars past the stock's last pad the last block: no bar of the stock reads them, and their
  // invalid data would send its whole block down the slow road.
  const int hi = std::max(lo, std::min(end, arena.Bars()));
  Fill(o, hi, end, FORMULA_INVALID);
  const int p = step.period;
  const double divisor = p;
  if (!SeeFirst(x, lo, hi, &st.first)) return Fill(o, lo, hi, FORMULA_INVALID);
  const int begin = st.first + p - 1;
  int i = lo;
  for (; i < hi && i < begin; ++i) o[i] = FORMULA_INVALID;
  if (p <= kFreshWindow) {
    // Eight windows side by side, two to a vector, each added in the tree walk's order: four
    // chains of additions keep the adder busy where one would wait on itself. An invalid element
    // adds +0.0, which leaves a sum begun at +0.0 unchanged to the bit. Whether a window holds a
    // valid element at all is counted as the window slides.
    const Pair2 invalid = {FORMULA_INVALID, FORMULA_INVALID};
    const auto usable = [&invalid](const double* q) {
      const Pair2 v = LoadPair(q);
      return Keep(v, Ne(v, invalid));
    };
    int counted = i, valid = 0;  // valid elements of the window of bar `counted`
    for (int k = i - p + 1; k <= i && i < hi; ++k) valid += Valid(x[k]);
    // Data without a gap (prices and volumes nearly always) needs neither the masks nor the
    // count, and its averages divide two to an instruction: the same numbers.
    // What the data's writer said of it spares the look at each element.
    if (i < hi && (arena.IsClean(step.in[0], i - p + 1, hi) || !AnyInvalid(x, i - p + 1, hi))) {
      const int from = i;
      if (HasWideVectors()) i = FreshWindowSumsWide(x, o, i, hi, p, divisor, average);
      const Pair2 divisors = {divisor, divisor};
      for (; i + 7 < hi; i += 8) {
        Pair2 sum[4] = {};
        const double* w = x + i - p + 1;
        for (int k = 0; k < p; ++k)
          for (int m = 0; m < 4; ++m) sum[m] += LoadPair(w + k + 2 * m);
        for (int m = 0; m < 4; ++m) StorePair(o + i + 2 * m, average ? sum[m] / divisors : sum[m]);
      }
      // The last few one at a time, in the same order from the same +0.0.
      for (; i < hi; ++i) {
        double sum = 0.0;
        for (int k = i - p + 1; k <= i; ++k) sum += x[k];
        o[i] = average ? sum / divisor : sum;
      }
      // Windows of values only, to the last bar (the loops below finish the last few): values,
      // which their readers need not look at again.
      arena.Wrote(step.out, lo, from, false);
      arena.Wrote(step.out, from, hi, true);
      arena.Wrote(step.out, hi, end, false);
    }
    for (; i + 7 < hi; i += 8) {
      Pair2 sum[4] = {};
      const double* w = x + i - p + 1;
      for (int k = 0; k < p; ++k)
        for (int m = 0; m < 4; ++m) sum[m] += usable(w + k + 2 * m);
      for (int m = 0; m < 8; ++m) {
        const int bar = i + m;
        if (bar > counted) valid += (int)Valid(x[bar]) - (int)Valid(x[bar - p]), counted = bar;
        const double total = sum[m / 2][m % 2];
        o[bar] = valid > 0 ? (average ? total / divisor : total) : FORMULA_INVALID;
      }
    }
  }
  const int every = p <= kFreshWindow ? 1 : std::max(64, p);
  double s = st.y;
  long long n = st.count;  // valid elements of the window
  int nonzero = st.head;   // valid elements other than 0.0
  if (p > kFreshWindow && i < hi) {
    // Windows over data without a hole or a 0.0 (prices nearly always) keep both counts full: the
    // loop then only adds and takes away, the same numbers. What was found clean is kept from
    // block to block, so each element is looked at once.
    const int need = std::max(0, i - p);
    if (st.cleanFrom > need || st.cleanTo < need) st.cleanFrom = st.cleanTo = need;
    if (AnyInvalid<true>(x, st.cleanTo, hi))
      st.cleanFrom = st.cleanTo = hi;
    else
      st.cleanTo = hi;
    if (st.cleanFrom <= need && (i >= st.resync || (n == p && nonzero == p))) {
      // The sums first, then the averages two to a division: the loop carries one addition a bar.
      // A fresh sum is one chain in the tree walk's order: a window summed in any other order may
      // differ from it in the last bit, and a mean cut to the cent then shows another cent. The
      // chain of the next one is added up beside the running sum, over the bars before it
      // (`fresh` over [its window's first bar, freshTo)), so that neither waits on the other.
      const int from = i;
      double fresh = st.fresh;
      while (i < hi) {
        if (i >= st.resync) {
          if (st.freshTo != i || i != st.resync) {
            fresh = 0.0;
            for (int k = i - p + 1; k < i; ++k) fresh += x[k];
          }
          s = fresh + x[i];
          n = nonzero = p;
          st.resync = i + every;
          st.freshTo = -1;
          o[i++] = s;
        }
        const int start = st.resync - p + 1, stop = std::min(hi, st.resync);
        for (; i < stop && i < start; ++i) o[i] = s += x[i] - x[i - p];
        if (i == start) fresh = 0.0, st.freshTo = start;
        if (st.freshTo == i) {
          for (; i < stop; ++i) {
            o[i] = s += x[i] - x[i - p];
            fresh += x[i];
          }
          st.freshTo = i;
        }
        for (; i < stop; ++i) o[i] = s += x[i] - x[i - p];
      }
      st.fresh = fresh;
      if (average) DivideAll(o, from, i, divisor);
    }
  }
  for (; i < hi; ++i) {
    if (i >= st.resync) {
      s = 0.0;
      n = nonzero = 0;
      for (int k = i - p + 1; k <= i; ++k)
        if (Valid(x[k])) {
          s += x[k];
          ++n;
          nonzero += x[k] != 0.0;
        }
      st.resync = i + every;
    } else {
      const double in = Usable(x[i]), out = Usable(x[i - p]);
      s += in - out;
      n += (long long)Valid(x[i]) - (long long)Valid(x[i - p]);
      nonzero += (int)(in != 0.0) - (int)(out != 0.0);
      s = nonzero ? s : 0.0;
    }
    o[i] = n > 0 ? (average ? s / divisor : s) : FORMULA_INVALID;
  }
  st.y = s;
  st.count = n;
  st.head = nonzero;
}

// SUM(X, p <= 1): the running total from bar 0, which is the tree walk's own order of adding.
void RunningTotal(const CompiledStep& step, StepState& st, SeriesArena& arena, int lo, int hi) {
  const double* x = arena.Register(step.in[0]);
  double* o = arena.Register(step.out);
  SeeFirst(x, lo, hi, &st.first);
  double s = st.y;
  for (int i = lo; i < hi; ++i) {
    if (Valid(x[i])) s += x[i];
    o[i] = st.first >= 0 && i >= st.first ? s : FORMULA_INVALID;
  }
  st.y = s;
}

void WindowCount(const CompiledStep& step, StepState& st, SeriesArena& arena, int lo, int hi) {
  const double* x = arena.Register(step.in[0]);
  double* o = arena.Register(step.out);
  const int p = step.period;
  auto counts = [&](int k) { return (long long)(Valid(x[k]) && x[k] != 0.0); };
  SeeFirst(x, lo, hi, &st.first);
  const int begin = st.first < 0 ? hi : p > 1 ? st.first + p - 1 : st.first;
  for (int i = lo; i < hi; ++i) {
    st.count += counts(i);
    if (p > 1 && i - p >= 0) st.count -= counts(i - p);
    o[i] = i >= begin && st.count > 0 ? (double)st.count : FORMULA_INVALID;
  }
}

// HHV and LLV by blocks of p bars from bar 0 (van Herk, Gil and Werman): the window ending at bar
// i is the tail of the block before i's (its suffix extremes, kept when that block ended) and the
// head of i's own block (a running extreme), so a bar costs three comparisons and no branch on
// the data. Among equal values the earliest bar's is taken, as the tree walk's scan takes it
// (which tells +0.0 from -0.0). Values the tree walk's scan cannot take (beyond its starting mark, or
// NaN) count as the mark itself, which no window shows.
template <bool kHighest>
void Extreme(const CompiledStep& step, StepState& st, SeriesArena& arena, int lo, int hi) {
  const double* x = arena.Register(step.in[0]);
  double* o = arena.Register(step.out);
  double* tail = arena.Scratch(st.scratchAt);
  // A window of all bars so far: one block that never ends.
  const long long p = step.period > 0 && step.period <= arena.Padded() ? step.period : (long long)arena.Padded() + 2;
  constexpr double kMark = kHighest ? FORMULA_LOWMARK : FORMULA_INVALID;
  auto take = [](double v) { return kHighest ? (v > kMark ? v : kMark) : (v < kMark ? v : kMark); };
  auto pick = [](double older, double newer) { return kHighest ? (newer > older ? newer : older) : (newer < older ? newer : older); };
  SeeFirst(x, lo, hi, &st.first);
  const int first = st.first >= 0 ? st.first : hi;
  double head = st.y;
  long long at = st.count;  // i's place in its block
  for (int i = lo; i < hi; ++i) {
    head = at == 0 ? take(x[i]) : pick(head, take(x[i]));
    const double r = at + 1 < p && i >= p - 1 ? pick(tail[at + 1], head) : head;
    o[i] = i >= first && r != kMark ? r : FORMULA_INVALID;
    if (at + 1 == p) {
      // The block ends: its suffix extremes serve the windows of the next block.
      const int start = i - (int)at;
      tail[at] = take(x[i]);
      for (long long k = at - 1; k >= 0; --k) tail[k] = pick(take(x[start + k]), tail[k + 1]);
      at = 0;
    } else {
      ++at;
    }
  }
  st.y = head;
  st.count = at;
}

// STD and AVEDEV over windows of p bars, summed afresh at every bar in the tree walk's order, so
// their numbers are its own to the bit: the sum and the sum of squares with N·(N - 1) as the
// divisor (from the first valid bar on), or the mean absolute deviation around the window's mean
// (a window whose last bar has no value, or whose sum is 0, has none).
template <bool kStd>
void Deviation(const CompiledStep& step, StepState& st, SeriesArena& arena, int lo, int hi) {
  const double* x = arena.Register(step.in[0]);
  double* o = arena.Register(step.out);
  const int p = step.period;
  SeeFirst(x, lo, hi, &st.first);
  const long long begin = kStd ? (st.first < 0 ? (long long)hi : (long long)st.first + p - 1) : (long long)p - 1;
  for (int i = lo; i < hi; ++i) {
    o[i] = FORMULA_INVALID;
    if (i < begin) continue;
    double s1 = 0.0, s2 = 0.0;
    for (int k = i - p + 1; k <= i; ++k) {
      const double u = Usable(x[k]);
      s1 += u;
      if (kStd) s2 += u * u;
    }
    if (kStd) {
      const double n = p, spread = s2 != 0.0 ? n * s2 : 0.0, q = s1 * s1;
      if (p > 1 && q != 0.0 && spread != 0.0) o[i] = std::sqrt(std::max(0.0, (spread - q) / (n * (p - 1))));
    } else {
      if (!Valid(x[i]) || s1 == 0.0) continue;
      const double mean = s1 * (1.0 / p);
      double deviation = 0.0;
      for (int k = i - p + 1; k <= i; ++k)
        if (Valid(x[k])) deviation += std::fabs(x[k] - mean);
      if (deviation != 0.0) o[i] = deviation * (1.0 / p);
    }
  }
}

// SLOPE: the least-squares line through the valid elements of each window, bar numbers as x, the
// sums taken afresh at every bar in the tree walk's order (its numbers to the bit). A period
// below 2 is a window from bar 0 with a factor of 1, as the tree walk reads it.
void Regression(const CompiledStep& step, StepState& st, SeriesArena& arena, int lo, int hi) {
  const double* x = arena.Register(step.in[0]);
  double* o = arena.Register(step.out);
  const int p = step.period > 1 ? step.period : 1;
  const double f = p;
  SeeFirst(x, lo, hi, &st.first);
  const long long begin = st.first < 0 ? (long long)hi : (long long)st.first + p - 1;
  for (int i = lo; i < hi; ++i) {
    o[i] = FORMULA_INVALID;
    if (i < begin) continue;
    const RegressionSums s = SumRegression(p > 1 ? i - p + 1 : 0, i, [x](int k) { return x[k]; });
    if (s.any) o[i] = s.Slope(f);
  }
}

void Reference(const CompiledStep& step, SeriesArena& arena, int lo, int hi) {
  const double* x = arena.Register(step.in[0]);
  double* o = arena.Register(step.out);
  const int s = step.period;
  for (int i = lo; i < hi; ++i) o[i] = i - s >= 0 ? x[i - s] : FORMULA_INVALID;
}

void Cross(const CompiledStep& step, StepState& st, SeriesArena& arena, int lo, int hi) {
  const double* a = step.in[0] >= 0 ? arena.Register(step.in[0]) : nullptr;
  const double* b = step.in[1] >= 0 ? arena.Register(step.in[1]) : nullptr;
  double* o = arena.Register(step.out);
  if (a && b) {
    SeeFirst(a, lo, hi, &st.first);
    SeeFirst(b, lo, hi, &st.first2);
    const int from = st.first < 0 || st.first2 < 0 ? hi : std::max(st.first, st.first2) + 1;
    int t = lo;
    for (; t < hi && t < from; ++t) o[t] = FORMULA_INVALID;
    // Two bars at a time without a branch: the same numbers as the bar by bar loop below. Over
    // lines known to hold values, without looking at each bar's validity.
    const Pair2 invalid = {FORMULA_INVALID, FORMULA_INVALID};
    // The bars past the stock's last (the padding of the last block) go the slow road alone.
    const int last = std::max(t, std::min(hi, arena.Bars()));
    if (t < last && arena.IsClean(step.in[0], t - 1, last) && arena.IsClean(step.in[1], t - 1, last)) {
      const int clean = t;
      if (HasWideVectors()) t = WideCrossing<false>(a, b, o, t, last);
      for (; t + 2 <= last; t += 2) {
        const Pair2 a0 = LoadPair(a + t - 1), a1 = LoadPair(a + t), b0 = LoadPair(b + t - 1), b1 = LoadPair(b + t);
        StorePair(o + t, Truth(And(Lt(a0, b0), Lt(b1, a1))));
      }
      arena.Wrote(step.out, lo, clean, false);
      arena.Wrote(step.out, clean, t, true);
    }
    if (t + 4 <= hi && HasWideVectors()) t = WideCrossing<true>(a, b, o, t, hi);
    for (; t + 2 <= hi; t += 2) {
      const Pair2 a0 = LoadPair(a + t - 1), a1 = LoadPair(a + t), b0 = LoadPair(b + t - 1), b1 = LoadPair(b + t);
      const Mask2 ok = And(And(Ne(a0, invalid), Ne(a1, invalid)), And(Ne(b0, invalid), Ne(b1, invalid)));
      StorePair(o + t, Pick(ok, Truth(And(Lt(a0, b0), Lt(b1, a1))), invalid));
    }
    for (; t < hi; ++t) {
      const double a0 = a[t - 1], a1 = a[t], b0 = b[t - 1], b1 = b[t];
      o[t] = Valid(a0) && Valid(a1) && Valid(b0) && Valid(b1) ? (a0 < b0 && a1 > b1 ? 1.0 : 0.0) : FORMULA_INVALID;
    }
    return;
  }
  // Against a constant: a series A crosses it upward, a series B downward.
  const bool upward = a != nullptr;
  const double* line = upward ? a : b;
  const double k = upward ? step.k[1] : step.k[0];
  SeeFirst(line, lo, hi, &st.first);
  const int from = st.first < 0 ? hi : st.first + 1;
  for (int t = lo; t < hi; ++t) {
    const double v0 = t >= from ? line[t - 1] : FORMULA_INVALID, v1 = line[t];
    o[t] = t >= from && Valid(v0) && Valid(v1) ? ((upward ? v0 < k && v1 > k : v0 > k && v1 < k) ? 1.0 : 0.0)
                                               : FORMULA_INVALID;
  }
}

// MAX and MIN: a series operand must be valid; a constant takes part as it is.
template <class Pick>
void Pair(const CompiledStep& step, SeriesArena& arena, int lo, int hi, Pick pick) {
  const double* a = step.in[0] >= 0 ? arena.Register(step.in[0]) : nullptr;
  const double* b = step.in[1] >= 0 ? arena.Register(step.in[1]) : nullptr;
  double* o = arena.Register(step.out);
  for (int i = lo; i < hi; ++i) {
    const double x = a ? a[i] : step.k[0], y = b ? b[i] : step.k[1];
    o[i] = (!a || Valid(x)) && (!b || Valid(y)) ? pick(x, y) : FORMULA_INVALID;
  }
}

void Choose(const CompiledStep& step, SeriesArena& arena, int lo, int hi) {
  const double* c = arena.Register(step.in[0]);
  const double* a = step.in[1] >= 0 ? arena.Register(step.in[1]) : nullptr;
  const double* b = step.in[2] >= 0 ? arena.Register(step.in[2]) : nullptr;
  double* o = arena.Register(step.out);
  for (int i = lo; i < hi; ++i) {
    const bool no = !Valid(c[i]) || c[i] == 0.0;
    o[i] = no ? (b ? b[i] : step.k[2]) : (a ? a[i] : step.k[1]);
  }
}

// A step computed bar by bar inside the loop of the recursive averages (see RunBlock): the same
// numbers as its block loop above.
struct Lane;
using LaneFn = void (*)(Lane& lane, int from, int to);
struct Lane {
  LaneFn fn;
  SeriesArena* arena;
  const CompiledStep* step;
  StepState* st;
  int lo;
  const double* a;
  const double* b;
  const double* c;
  double* o;
  // Operators: 0 where the operand is a constant (read at its own place), else -1.
  long ma, mb;
  int started;  // the step's, copied in and back
  // What is known of the validity of the registers read (null: a constant) and written.
  SeriesArena::CleanRun* ca;
  SeriesArena::CleanRun* cb;
  SeriesArena::CleanRun* co;
  // Data series: the records, their count and the unit of the field.
  const KLineRecord* records;
  int count;
  double unit;
  // An operator over averages of the loop it runs in, at their bars: it runs inside that loop
  // right after them (see RunBlock), by `plain` over bars where every operand holds a value.
  bool inLoop;
  void (*plain)(const double* a, const double* b, double* o, int from, int to);
};

// A lane with nothing set, field by field: clearing it as a whole costs a string instruction whose
// start-up is longer than the rest of a lane's set-up, once a stock.
void ClearLane(Lane& l) {
  l.fn = nullptr;
  l.arena = nullptr;
  l.step = nullptr;
  l.st = nullptr;
  l.lo = 0;
  l.a = l.b = l.c = nullptr;
  l.o = nullptr;
  l.ma = l.mb = 0;
  l.started = 0;
  l.ca = l.cb = l.co = nullptr;
  l.records = nullptr;
  l.count = 0;
  l.unit = 0.0;
  l.inLoop = false;
  l.plain = nullptr;
}
// A field added to Lane is cleared above too: the size moves with it and stops the build here.
static_assert(sizeof(Lane) == 160, "ClearLane clears every field of Lane");

void InputLane(Lane& l, int from, int to) { LoadInput(*l.step, *l.arena, from, to); }

template <class Field, bool kDivide = true>
bool LoadField(const KLineRecord* r, Field KLineRecord::*field, double unit, double* o, int from, int n);

// A field of the records, resolved at setup (LoadInput reads which at every piece).
template <class Field, Field KLineRecord::*kField, bool kDivide>
void FieldLane(Lane& l, int from, int to) {
  const int n = std::min(to, l.count);
  const bool clean = LoadField<Field, kDivide>(l.records, kField, l.unit, l.o, from, n);
  for (int i = std::max(from, n); i < to; ++i) l.o[i] = FORMULA_INVALID;
  l.co->Wrote(from, std::max(from, n), clean);
  l.co->Wrote(std::max(from, n), to, false);
}

// Operators, resolved for the operation at setup: after the first result no branch per bar.

// + - * and the comparisons and logic over operands that hold values, four bars to an instruction
// (kOp as the operators' kWide below; kShape as below). A comparison is 1.0 or 0.0, as one at a time.
#if defined(__GNUC__) && defined(__x86_64__)
template <int kOp>
__attribute__((target("avx"))) inline Quad4 WideOp(Quad4 u, Quad4 v) {
  using Bits4 = long long __attribute__((vector_size(32)));
  const Quad4 ones = {1.0, 1.0, 1.0, 1.0}, zeros = {};
  if constexpr (kOp == 1) return u + v;
  if constexpr (kOp == 2) return u - v;
  if constexpr (kOp == 3) return u * v;
  Bits4 m;
  if constexpr (kOp == 4) m = (Bits4)(u < v);
  if constexpr (kOp == 5) m = (Bits4)(u > v);
  if constexpr (kOp == 6) m = (Bits4)(u == v);
  if constexpr (kOp == 7) m = (Bits4)(u >= v);
  if constexpr (kOp == 8) m = (Bits4)(u <= v);
  if constexpr (kOp == 9) m = (Bits4)(u != v);
  if constexpr (kOp == 10) m = (Bits4)(u != zeros) | (Bits4)(v != zeros);
  if constexpr (kOp == 11) m = (Bits4)(u != zeros) & (Bits4)(v != zeros);
  return (Quad4)(m & (Bits4)ones);
}

// kMasked: operands that may hold the invalid value, whose bars then get 0.0.
template <int kOp, int kShape, bool kMasked>
__attribute__((target("avx"))) int WideArithmetic(const double* a, const double* b, double* o, int i, int to) {
  using Bits4 = long long __attribute__((vector_size(32)));
  const Quad4 ka = {*a, *a, *a, *a}, kb = {*b, *b, *b, *b};
  const Quad4 invalid = {FORMULA_INVALID, FORMULA_INVALID, FORMULA_INVALID, FORMULA_INVALID};
  for (; i + 8 <= to; i += 8)
    for (int m = 0; m < 8; m += 4) {
      Quad4 u = ka, v = kb;
      if (kShape & 1) std::memcpy(&u, a + i + m, sizeof u);
      if (kShape & 2) std::memcpy(&v, b + i + m, sizeof v);
      Quad4 r = WideOp<kOp>(u, v);
      if constexpr (kMasked) r = (Quad4)((Bits4)r & (Bits4)(u != invalid) & (Bits4)(v != invalid));
      std::memcpy(o + i + m, &r, sizeof r);
    }
  return i;
}
#else
template <int kOp, int kShape, bool kMasked>
int WideArithmetic(const double*, const double*, double*, int i, int) { return i; }
#endif

// kShape: 3 two series, 1 a series and a constant, 2 a constant and a series.
template <class Op, int kShape>
void OperatorLane(Lane& l, int from, int to) {
  const double* a = l.a;
  const double* b = l.b;
  double* o = l.o;
  auto x = [a](int i) { return kShape & 1 ? a[i] : *a; };
  auto y = [b](int i) { return kShape & 2 ? b[i] : *b; };
  int i = from;
  for (; l.started < 0 && i < to; ++i) {
    double r = 0.0;
    if (Op()(x(i), y(i), &r) & Valid(x(i)) & Valid(y(i))) {
      l.started = i;
      o[i] = r;
    } else {
      o[i] = FORMULA_INVALID;
    }
  }
  // After the first result two bars at a time, without a branch: the lanes then take a small
  // part of the averages' loop instead of as long again as the averages themselves.
  // A constant operand is read once: the stores to o could otherwise be its own place.
  const Pair2 invalid = {FORMULA_INVALID, FORMULA_INVALID}, ka = {*a, *a}, kb = {*b, *b};
  // Operands whose writers said they hold values here need no look at each bar's validity; the
  // padding after the stock's last bar goes the other road.
  const int last = std::max(i, std::min(to, l.arena->Bars()));
  // A run of such bars may begin after the first bars of the piece (a window's first values):
  // the bars before it go the other road.
  int plainFrom = i;
  if (kShape & 1) plainFrom = std::max(plainFrom, l.ca->from);
  if (kShape & 2) plainFrom = std::max(plainFrom, l.cb->from);
  const bool plain = plainFrom < last && (kShape & 1 ? l.ca->Holds(plainFrom, last) : Valid(*a)) &&
                     (kShape & 2 ? l.cb->Holds(plainFrom, last) : Valid(*b));
  const auto two = [&](int k) {
    const Pair2 u = kShape & 1 ? LoadPair(a + k) : ka;
    const Pair2 v = kShape & 2 ? LoadPair(b + k) : kb;
    Mask2 ok = And(Ne(u, invalid), Ne(v, invalid));
    const Pair2 r = Op::Lanes(u, v, ok);
    StorePair(o + k, Keep(r, ok));
  };
  const auto plainTwo = [&](int k) {
    const Pair2 u = kShape & 1 ? LoadPair(a + k) : ka;
    const Pair2 v = kShape & 2 ? LoadPair(b + k) : kb;
    Mask2 ok = Eq(invalid, invalid);
    const Pair2 r = Op::Lanes(u, v, ok);
    StorePair(o + k, Op::kNarrows ? Keep(r, ok) : r);
  };
  // Bars [i, end) with a look at each operand.
  const auto checked = [&](int end) {
    if constexpr (Op::kWide != 0)
      if (i + 8 <= end && HasWideVectors()) i = WideArithmetic<Op::kWide, kShape, true>(a, b, o, i, end);
    for (; i + 4 <= end; i += 4) two(i), two(i + 2);
    for (; i + 2 <= end; i += 2) two(i);
    for (; i < end; ++i) {
      double r = 0.0;
      const bool ok = Op()(x(i), y(i), &r) & Valid(x(i)) & Valid(y(i));
      o[i] = ok ? r : 0.0;
    }
  };
  if (plain) {
    checked(plainFrom);
    if constexpr (Op::kWide != 0)
      if (HasWideVectors()) i = WideArithmetic<Op::kWide, kShape, false>(a, b, o, i, last);
    for (; i + 4 <= last; i += 4) plainTwo(i), plainTwo(i + 2);
  }
  checked(to);
  // From its first result on an operator writes a value at every bar (0.0 where it has none).
  if (l.started < 0) {
    l.co->Wrote(from, to, false);
  } else {
    const int started = std::max(from, l.started);
    l.co->Wrote(from, started, false);
    l.co->Wrote(started, to, true);
  }
}

template <class Op>
LaneFn OperatorShape(const Lane& l) {
  return l.ma && l.mb ? OperatorLane<Op, 3> : l.ma ? OperatorLane<Op, 1> : OperatorLane<Op, 2>;
}

// Each operator on one bar, and on two bars at once (Lanes: the same numbers; `ok` narrowed where
// the operator has no result).
constexpr Pair2 kZeros = {0.0, 0.0};
struct AddOp {
  static constexpr bool kNarrows = false;
  static constexpr int kWide = 1;
  bool operator()(double x, double y, double* z) const { *z = x + y; return true; }
  static Pair2 Lanes(Pair2 x, Pair2 y, Mask2&) { return x + y; }
};
struct SubOp {
  static constexpr bool kNarrows = false;
  static constexpr int kWide = 2;
  bool operator()(double x, double y, double* z) const { *z = x - y; return true; }
  static Pair2 Lanes(Pair2 x, Pair2 y, Mask2&) { return x - y; }
};
struct MulOp {
  static constexpr bool kNarrows = false;
  static constexpr int kWide = 3;
  bool operator()(double x, double y, double* z) const { *z = x * y; return true; }
  static Pair2 Lanes(Pair2 x, Pair2 y, Mask2&) { return x * y; }
};
struct DivOp {
  static constexpr bool kNarrows = true;
  static constexpr int kWide = 0;
  bool operator()(double x, double y, double* z) const { *z = x / y; return y != 0.0; }
  static Pair2 Lanes(Pair2 x, Pair2 y, Mask2& ok) {
    ok = And(ok, Ne(y, kZeros));
    return x / y;
  }
};
struct LtOp {
  static constexpr bool kNarrows = false;
  static constexpr int kWide = 4;
  bool operator()(double x, double y, double* z) const { *z = x < y ? 1.0 : 0.0; return true; }
  static Pair2 Lanes(Pair2 x, Pair2 y, Mask2&) { return Truth(Lt(x, y)); }
};
struct GtOp {
  static constexpr bool kNarrows = false;
  static constexpr int kWide = 5;
  bool operator()(double x, double y, double* z) const { *z = x > y ? 1.0 : 0.0; return true; }
  static Pair2 Lanes(Pair2 x, Pair2 y, Mask2&) { return Truth(Lt(y, x)); }
};
struct EqOp {
  static constexpr bool kNarrows = false;
  static constexpr int kWide = 6;
  bool operator()(double x, double y, double* z) const { *z = x == y ? 1.0 : 0.0; return true; }
  static Pair2 Lanes(Pair2 x, Pair2 y, Mask2&) { return Truth(Eq(x, y)); }
};
struct GeOp {
  static constexpr bool kNarrows = false;
  static constexpr int kWide = 7;
  bool operator()(double x, double y, double* z) const { *z = x >= y ? 1.0 : 0.0; return true; }
  static Pair2 Lanes(Pair2 x, Pair2 y, Mask2&) { return Truth(Le(y, x)); }
};
struct LeOp {
  static constexpr bool kNarrows = false;
  static constexpr int kWide = 8;
  bool operator()(double x, double y, double* z) const { *z = x <= y ? 1.0 : 0.0; return true; }
  static Pair2 Lanes(Pair2 x, Pair2 y, Mask2&) { return Truth(Le(x, y)); }
};
struct NeOp {
  static constexpr bool kNarrows = false;
  static constexpr int kWide = 9;
  bool operator()(double x, double y, double* z) const { *z = x != y ? 1.0 : 0.0; return true; }
  static Pair2 Lanes(Pair2 x, Pair2 y, Mask2&) { return Truth(Ne(x, y)); }
};
struct OrOp {
  static constexpr bool kNarrows = false;
  static constexpr int kWide = 10;
  bool operator()(double x, double y, double* z) const { *z = (x != 0.0 || y != 0.0) ? 1.0 : 0.0; return true; }
  static Pair2 Lanes(Pair2 x, Pair2 y, Mask2&) { return Truth(Or(Ne(x, kZeros), Ne(y, kZeros))); }
};
struct AndOp {
  static constexpr bool kNarrows = false;
  static constexpr int kWide = 11;
  bool operator()(double x, double y, double* z) const { *z = (x != 0.0 && y != 0.0) ? 1.0 : 0.0; return true; }
  static Pair2 Lanes(Pair2 x, Pair2 y, Mask2&) { return Truth(And(Ne(x, kZeros), Ne(y, kZeros))); }
};

LaneFn OperatorLaneFor(BYTE op, const Lane& l) {
  switch (op) {
    case OP_ADD: return OperatorShape<AddOp>(l);
    case OP_SUB: return OperatorShape<SubOp>(l);
    case OP_MUL: return OperatorShape<MulOp>(l);
    case OP_DIV: return OperatorShape<DivOp>(l);
    case OP_LT: return OperatorShape<LtOp>(l);
    case OP_GT: return OperatorShape<GtOp>(l);
    case OP_EQ: return OperatorShape<EqOp>(l);
    case OP_GE: return OperatorShape<GeOp>(l);
    case OP_LE: return OperatorShape<LeOp>(l);
    case OP_NE: return OperatorShape<NeOp>(l);
    case OP_OR: return OperatorShape<OrOp>(l);
    default: return OperatorShape<AndOp>(l);
  }
}

// Bars [from, to) of an operator whose operands hold values there: the numbers of OperatorLane's
// road for such bars, without its set-up (it runs a group of bars at a time inside the loop of
// the averages). Only for operators that give a result wherever their operands have values.
template <class Op, int kShape>
void PlainOperator(const double* a, const double* b, double* o, int from, int to) {
  static_assert(!Op::kNarrows, "an operator without a result somewhere needs its lane");
  int i = from;
  if constexpr (Op::kWide != 0)
    if (HasWideVectors()) i = WideArithmetic<Op::kWide, kShape, false>(a, b, o, i, to);
  const Pair2 ka = {*a, *a}, kb = {*b, *b};
  for (; i + 2 <= to; i += 2) {
    Mask2 ok = Eq(ka, ka);
    StorePair(o + i, Op::Lanes(kShape & 1 ? LoadPair(a + i) : ka, kShape & 2 ? LoadPair(b + i) : kb, ok));
  }
  for (; i < to; ++i) Op()(kShape & 1 ? a[i] : *a, kShape & 2 ? b[i] : *b, o + i);
}

template <class Op>
auto PlainShape(const Lane& l) {
  return l.ma && l.mb ? PlainOperator<Op, 3> : l.ma ? PlainOperator<Op, 1> : PlainOperator<Op, 2>;
}

// Null for an operator that needs its lane everywhere (a division has no result at a zero).
decltype(Lane::plain) PlainOperatorFor(BYTE op, const Lane& l) {
  switch (op) {
    case OP_ADD: return PlainShape<AddOp>(l);
    case OP_SUB: return PlainShape<SubOp>(l);
    case OP_MUL: return PlainShape<MulOp>(l);
    case OP_LT: return PlainShape<LtOp>(l);
    case OP_GT: return PlainShape<GtOp>(l);
    case OP_EQ: return PlainShape<EqOp>(l);
    case OP_GE: return PlainShape<GeOp>(l);
    case OP_LE: return PlainShape<LeOp>(l);
    case OP_NE: return PlainShape<NeOp>(l);
    case OP_OR: return PlainShape<OrOp>(l);
    case OP_AND: return PlainShape<AndOp>(l);
    default: return nullptr;
  }
}

template <class Op>
inline void OperatorAt(Lane& l, int i, Op op) {
  const double x = l.a ? l.a[i] : l.step->k[0], y = l.b ? l.b[i] : l.step->k[1];
  double r = 0.0;
  const bool ok = op(x, y, &r) && Valid(x) && Valid(y);
  if (ok && l.started < 0) l.started = i;
  l.o[i] = ok ? r : l.started >= 0 ? 0.0 : FORMULA_INVALID;
}

void LaneAt(Lane& l, int i);

void LaneRange(Lane& l, int from, int to) {
  for (int i = from; i < to; ++i) LaneAt(l, i);
}

void LaneAt(Lane& l, int i) {
  const CompiledStep& step = *l.step;
  switch (step.kind) {
    case SeriesOp::Binary:
      switch (step.op) {
        case OP_ADD: return OperatorAt(l, i, [](double x, double y, double* z) { *z = x + y; return true; });
        case OP_SUB: return OperatorAt(l, i, [](double x, double y, double* z) { *z = x - y; return true; });
        case OP_MUL: return OperatorAt(l, i, [](double x, double y, double* z) { *z = x * y; return true; });
        case OP_DIV:
          return OperatorAt(l, i, [](double x, double y, double* z) { return y != 0.0 && (*z = x / y, true); });
        case OP_LT: return OperatorAt(l, i, [](double x, double y, double* z) { *z = x < y ? 1.0 : 0.0; return true; });
        case OP_GT: return OperatorAt(l, i, [](double x, double y, double* z) { *z = x > y ? 1.0 : 0.0; return true; });
        case OP_EQ: return OperatorAt(l, i, [](double x, double y, double* z) { *z = x == y ? 1.0 : 0.0; return true; });
        case OP_GE: return OperatorAt(l, i, [](double x, double y, double* z) { *z = x >= y ? 1.0 : 0.0; return true; });
        case OP_LE: return OperatorAt(l, i, [](double x, double y, double* z) { *z = x <= y ? 1.0 : 0.0; return true; });
        case OP_NE: return OperatorAt(l, i, [](double x, double y, double* z) { *z = x != y ? 1.0 : 0.0; return true; });
        case OP_OR:
          return OperatorAt(l, i, [](double x, double y, double* z) { *z = (x != 0.0 || y != 0.0) ? 1.0 : 0.0; return true; });
        case OP_AND:
          return OperatorAt(l, i, [](double x, double y, double* z) { *z = (x != 0.0 && y != 0.0) ? 1.0 : 0.0; return true; });
        default: return;
      }
    case SeriesOp::Not: {
      const double u = l.a[i];
      const bool ok = Valid(u);
      if (ok && l.started < 0) l.started = i;
      l.o[i] = ok ? (u == 0.0 ? 1.0 : 0.0) : l.started >= 0 ? 0.0 : FORMULA_INVALID;
      return;
    }
    case SeriesOp::AbsOp: {
      const double u = l.a[i];
      const bool ok = Valid(u);
      if (ok && l.started < 0) l.started = i;
      l.o[i] = ok ? std::fabs(u) : l.started >= 0 ? 0.0 : FORMULA_INVALID;
      return;
    }
    case SeriesOp::AbsFn: l.o[i] = Valid(l.a[i]) ? std::fabs(l.a[i]) : FORMULA_INVALID; return;
    case SeriesOp::NotFn: l.o[i] = Valid(l.a[i]) ? (l.a[i] == 0.0 ? 1.0 : 0.0) : FORMULA_INVALID; return;
    case SeriesOp::Max:
    case SeriesOp::Min: {
      const double x = l.a ? l.a[i] : step.k[0], y = l.b ? l.b[i] : step.k[1];
      const double pick = step.kind == SeriesOp::Max ? (x > y ? x : y) : (x < y ? x : y);
      l.o[i] = (!l.a || Valid(x)) && (!l.b || Valid(y)) ? pick : FORMULA_INVALID;
      return;
    }
    case SeriesOp::If: {
      const bool no = !Valid(l.a[i]) || l.a[i] == 0.0;
      l.o[i] = no ? (l.c ? l.c[i] : step.k[2]) : (l.b ? l.b[i] : step.k[1]);
      return;
    }
    case SeriesOp::Ref: l.o[i] = i - step.period >= 0 ? l.a[i - step.period] : FORMULA_INVALID; return;
    default: return;
  }
}

// Whether the R inputs hold no invalid element over the stretch from j0: a mask of them all, one
// test.
template <int R>
inline bool CleanStretch(const double* const* in, int j0) {
  const Pair2 invalid = {FORMULA_INVALID, FORMULA_INVALID};
  Mask2 seen = {0.0, 0.0};
  for (int c = 0; c < R; ++c)
    for (int k = 0; k < kStretchBars; k += 2) seen = Or(seen, Eq(LoadPair(in[c] + j0 + k), invalid));
  uint64_t bits[2];
  std::memcpy(bits, &seen, sizeof bits);
  return (bits[0] | bits[1]) == 0;
}

// The operand a fused average takes (kFuse 1: the sum of the first two averages, 2: their
// difference), as the operator's lane gives it: no value before its first result, 0.0 after it
// where an average has none.
template <int kFuse>
inline double FusedOperand(double a, double b, bool* started) {
  const bool ok = Valid(a) & Valid(b);
  *started |= ok;
  const double r = kFuse == 1 ? a + b : a - b;
  return ok ? r : *started ? 0.0 : FORMULA_INVALID;
}

// The records of a stretch of bars from r on, one cache line after the other.
inline void FetchRecords(const KLineRecord* r) {
  constexpr int kLine = 64;
  static_assert(kStretchBars * sizeof(KLineRecord) % kLine == 0, "a stretch of records is whole lines");
  const char* p = reinterpret_cast<const char*>(r);
  for (size_t at = 0; at < kStretchBars * sizeof(KLineRecord); at += kLine) __builtin_prefetch(p + at);
}

// R recursive averages and the lanes in one loop: the averages' divisions and additions overlap
// as a hand-written loop's do, and the lanes fill the time they leave. Before its first valid bar
// a chain stands on that bar itself (the seed, written only when the step says so); invalid bars
// leave y alone and get no value. kFuse: the last average takes its operand from the first two at
// the same bar (see FusedOperand), not from its input register.
template <int R, int kFuse = 0>
void FusedChains(const double* const* x, double* const* o, StepState* const* st, const CompiledStep* const* steps,
                 const int* lo, SeriesArena& arena, int length, Lane* lanes, int laneCount, Lane* ahead,
                 int aheadCount) {
  static_assert(kFuse == 0 || R >= 3, "a fused average reads two others");
  constexpr int F = kFuse ? R - 1 : R;  // the fused average; the ones before read their registers
  double P[R ? R : 1], Q[R ? R : 1], D[R ? R : 1], y[R ? R : 1], seedMark[R ? R : 1];
  bool seeded[R ? R : 1];
  // The operator's first result seen; its numbers can never read as no value by chance (the two
  // averages' then cannot either): else every bar of the fused average is looked at.
  bool fusedStarted = false, fusedSafe = false;
  if constexpr (kFuse != 0) {
    fusedStarted = st[F]->started >= 0;
    fusedSafe = arena.Clean(steps[F]->fusedInput).safe;
  }
  const double* in[R ? R : 1];
  double* out[R ? R : 1];
  for (int c = 0; c < R; ++c) {
    P[c] = steps[c]->coef[0];
    Q[c] = steps[c]->coef[1];
    D[c] = steps[c]->coef[2];
    y[c] = st[c]->y;
    seeded[c] = st[c]->first >= 0;
    seedMark[c] = steps[c]->writeSeed ? 0.0 : FORMULA_INVALID;
    in[c] = x[c];
    out[c] = o[c];
  }
  // A stretch of bars of the averages, then (every kLaneBars) the lanes up to the stretch before
  // (ready by then) and the data a few stretches ahead. The averages wait on their divisions; a
  // stretch short enough that the lanes' work after it still fits in the processor's window of
  // pending instructions runs in those waits instead of after them (64 bars cost half again as
  // much as 8 on MACD). The lanes go every fourth stretch: a quarter of the calls, and still in
  // the waits (on MACD a tenth less time than every stretch, and every fourth takes 5 instructions
  // a bar fewer than every other). The data goes in pieces of four groups: a piece costs a call
  // and the setting up of its loop.
  constexpr int kBars = kStretchBars;
  constexpr int kAheadBars = 4 * kLaneBars;
  // What is known of the validity of the inputs (each clean up to knownTo) is asked for when their
  // writers ran, and what the averages write is said before their readers run: the stretches
  // between only compare bar numbers. Bars [said, dirtyTo) held a stretch that was not clean.
  int knownTo[R ? R : 1];
  SeriesArena::CleanRun* inRun[R ? R : 1];
  SeriesArena::CleanRun* outRun[R ? R : 1];
  for (int c = 0; c < R; ++c) {
    inRun[c] = &arena.Clean(steps[c]->in[0]);
    outRun[c] = &arena.Clean(steps[c]->out);
  }
  int said = 0, dirtyTo = 0;
  const auto ask = [&](int j) {
    for (int c = 0; c < F; ++c) {
      const int at = lo[c] + j;
      knownTo[c] = inRun[c]->from <= at && at < inRun[c]->to ? inRun[c]->to - lo[c] : j;
    }
    // The two averages hold values wherever their inputs do, once seeded (the loop asks that too).
    if constexpr (kFuse != 0) knownTo[F] = fusedSafe ? std::min(knownTo[0], knownTo[1]) : j;
  };
  const auto say = [&](int j) {
    const int dirty = std::max(said, dirtyTo);
    for (int c = 0; c < R; ++c) {
      outRun[c]->Wrote(lo[c] + said, lo[c] + dirty, false);
      outRun[c]->Wrote(lo[c] + dirty, lo[c] + j, true);
    }
    said = j;
  };
  static_assert(kAheadBars % kLaneBars == 0 && kLaneBars % kBars == 0, "the calls come once a group of stretches");
  // The lanes that run inside the loop (see RunBlock), in program order, and those that run behind.
  int inLoop[kMaxLanes], behindLanes[kMaxLanes];
  int inLoopCount = 0, behindCount = 0;
  for (int l = 0; l < laneCount; ++l) (lanes[l].inLoop ? inLoop[inLoopCount++] : behindLanes[behindCount++]) = l;
  // The operator that gives the fused average its operand, when it runs inside the loop: where
  // the averages hold values the loop writes that operand, which it takes anyway (the same
  // number), instead of the operator taking it again after the loop.
  // Without such an operator the loop writes the operand where the fused average writes itself
  // right after, which costs less than a test at each bar.
  int fusedLane = -1;
  double* fusedOut = out[kFuse != 0 ? F : 0];
  if constexpr (kFuse != 0)
    for (int k = 0; k < inLoopCount; ++k) {
      const Lane& lane = lanes[inLoop[k]];
      if (lane.step->out == steps[F]->fusedInput && lane.lo == lo[0] && lane.lo == lo[1]) {
        fusedLane = inLoop[k];
        fusedOut = lane.o + lane.lo;
      }
    }
  // The two averages of the fused one need not write their registers over clean stretches when
  // their one reader is the operator running in this loop: there it takes its numbers from the
  // loop, and on the other bars, which the loop writes in full, it reads the registers.
  const bool storeFrom = kFuse == 0 || fusedLane < 0 || !steps[0]->operandOnly || !steps[1]->operandOnly;
  // Bars [j0, j1) whose inputs all hold values, once every average has its seed: the recurrences
  // alone.
  const auto cleanStretch = [&]<bool kStore>(int j0, int j1) {
    for (int j = j0; j < j1; ++j) {
      for (int c = 0; c < F; ++c) {
        y[c] = (P[c] * y[c] + Q[c] * in[c][j]) / D[c];
        if (kStore || c >= 2) out[c][j] = y[c];
      }
      if constexpr (kFuse != 0) {
        const double v = kFuse == 1 ? y[0] + y[1] : y[0] - y[1];
        fusedOut[j] = v;
        out[F][j] = y[F] = (P[F] * y[F] + Q[F] * v) / D[F];
      }
    }
  };
  // Bars [from, to) of the operators inside the loop, right after the averages wrote them.
  // `clean`: every average had its value there.
  const auto runInLoop = [&](int from, int to, bool clean) {
    for (int k = 0; k < inLoopCount; ++k) {
      Lane& lane = lanes[inLoop[k]];
      if (!clean) {
        lane.fn(lane, lane.lo + from, lane.lo + to);
        continue;
      }
      if (inLoop[k] != fusedLane) lane.plain(lane.a, lane.b, lane.o, lane.lo + from, lane.lo + to);
      if (lane.started < 0) lane.started = lane.lo + from;
      lane.co->Wrote(lane.lo + from, lane.lo + to, true);
    }
  };
  // With no lane to run behind, a group is as long as a piece of data: fewer calls, and the
  // operators inside the loop set up once for as many bars.
  const int groupBars = behindCount > 0 ? kLaneBars : kAheadBars;
  // The records of the piece of data after the next, asked for a stretch at a time while the
  // averages wait on their divisions: asked for all at once as the piece loads, they came too late
  // and the loop waited on memory as long again (a hand-written loop reads them among its
  // divisions). They are asked for kFetchBars ahead, four stretches more than a piece: the piece
  // loads as its group starts, and the records of its last stretch, asked for one stretch before,
  // were still on their way. A piece is loaded only once the group that reads it starts: a
  // stock's first stretch (its averages' first values) ends its group early, and the next piece,
  // loaded there, had not been asked for yet.
  constexpr int kFetchBars = kAheadBars + 4 * kBars;
  static_assert(kFetchBars == kFirstFetchBars, "the run asks for a stock's records up to where the loop goes on");
  const KLineRecord* records = aheadCount > 0 ? ahead[0].records : nullptr;
  int fetchEnd = 0;
  // Past the stock's last records to ask for, the loop asks for the first ones of the stock that
  // runs next, from stretch nextFrom on (the run of that stock then asks for none before it sets
  // itself up: asked for all at once there, they came as it began and it waited on them).
  const KLineRecord* following = nullptr;
  int nextFrom = 0;
  if (records) {
    records += ahead[0].lo;
    fetchEnd = std::min(length, ahead[0].count - ahead[0].lo - kFetchBars - kBars + 1);
    if (ahead[0].lo + length >= ahead[0].count) following = arena.Feed().following;
    nextFrom = std::max(0, ahead[0].count - ahead[0].lo - kFetchBars) / kBars * kBars;
  }
  const auto fetch = [&](int j0) {
    if (j0 < fetchEnd) {
      FetchRecords(records + j0 + kFetchBars);
    } else if (following && j0 >= nextFrom && j0 < nextFrom + kFirstFetchBars) {
      FetchRecords(following + (j0 - nextFrom));
      if (j0 == nextFrom + kFirstFetchBars - kBars) arena.SetAsked(following);
    }
  };
  int behind = 0;
  int loaded = std::min(length, kAheadBars);
  for (int a = 0; a < aheadCount; ++a) ahead[a].fn(ahead[a], ahead[a].lo, ahead[a].lo + loaded);
  ask(0);
  bool all = true;
  for (int c = 0; c < R; ++c) all &= seeded[c];
  for (int j0 = 0; j0 < length;) {
    // The stretches of a group make no call, so that the averages' numbers stay in the
    // processor's registers from one stretch to the next; the data and the lanes go between groups.
    const int groupEnd = std::min(length, (j0 / groupBars + 1) * groupBars);
    // The stretches of the group whose inputs are known to hold values (nearly all) run as one
    // loop; those after them (the padding after a stock's last bar) one by one.
    int cleanEnd = groupEnd;
    for (int c = 0; c < R; ++c) cleanEnd = std::min(cleanEnd, knownTo[c]);
    cleanEnd = j0 + std::max(0, cleanEnd - j0) / kBars * kBars;
    if (all && cleanEnd > j0) {
      const int groupStart = j0;
      if (storeFrom) {
        for (; j0 < cleanEnd; j0 += kBars) {
          fetch(j0);
          cleanStretch.template operator()<true>(j0, j0 + kBars);
        }
      } else {
        for (; j0 < cleanEnd; j0 += kBars) {
          fetch(j0);
          cleanStretch.template operator()<false>(j0, j0 + kBars);
        }
      }
      if constexpr (kFuse != 0) fusedStarted = true;
      runInLoop(groupStart, cleanEnd, true);
    }
    for (; j0 < groupEnd; j0 += kBars) {
      fetch(j0);
      const int j1 = std::min(length, j0 + kBars);
      // Once every chain has its seed, nothing but the recurrence and the invalid bars is left;
      // over a whole stretch without an invalid input (nearly every one) nothing but the recurrence.
      bool known = all && j1 - j0 == kBars;
      for (int c = 0; c < R; ++c) known &= j1 <= knownTo[c];
      const bool clean =
          known || (all && j1 - j0 == kBars && (kFuse == 0 || fusedSafe) && CleanStretch<F>(in, j0));
      if (clean) {
        if (storeFrom) cleanStretch.template operator()<true>(j0, j1);
        else cleanStretch.template operator()<false>(j0, j1);
        if constexpr (kFuse != 0) fusedStarted = true;
        runInLoop(j0, j1, true);
        continue;
      }
      dirtyTo = j1;
      // The operand of a fused average, from what the two averages wrote at the same bar.
      const auto input = [&](int c, int j) {
        if constexpr (kFuse != 0)
          if (c == F) return FusedOperand<kFuse>(out[0][j], out[1][j], &fusedStarted);
        return in[c][j];
      };
      for (int j = j0; all && j < j1; ++j) {
        for (int c = 0; c < R; ++c) {
          const double v = input(c, j);
          const bool valid = Valid(v);
          const double next = (P[c] * y[c] + Q[c] * v) / D[c];
          y[c] = valid ? next : y[c];
          out[c][j] = valid ? next : FORMULA_INVALID;
        }
      }
      // A stock's first stretch: once every average has its seed, the rest of the stretch, when
      // its inputs are known to hold values, takes the road of the clean stretches.
      bool restKnown = !all;
      for (int c = 0; c < R; ++c) restKnown &= j1 <= knownTo[c];
      int cleanFrom = j1;
      for (int j = j0; !all && j < j1; ++j) {
        bool seededAll = true;
        for (int c = 0; c < R; ++c) {
          const double v = input(c, j);
          const bool valid = Valid(v);
          const double base = seeded[c] ? y[c] : v;
          const double next = (P[c] * base + Q[c] * v) / D[c];
          const double shown = seeded[c] || seedMark[c] == 0.0 ? next : FORMULA_INVALID;
          y[c] = valid ? next : y[c];
          out[c][j] = valid ? shown : FORMULA_INVALID;
          seeded[c] |= valid;
          seededAll &= seeded[c];
        }
        if (restKnown && seededAll) {
          cleanFrom = j + 1;
          break;
        }
      }
      if (!all) {
        all = true;
        for (int c = 0; c < R; ++c) all &= seeded[c];
      }
      runInLoop(j0, cleanFrom, false);
      if (cleanFrom < j1) {
        if (storeFrom) cleanStretch.template operator()<true>(cleanFrom, j1);
        else cleanStretch.template operator()<false>(cleanFrom, j1);
        if constexpr (kFuse != 0) fusedStarted = true;
        runInLoop(cleanFrom, j1, true);
      }
      // The rest of the group may hold values all through (the averages had their first values
      // in this stretch): it then runs as one loop.
      if (all && j1 < groupEnd) {
        j0 = j1;
        break;
      }
    }
    if (j0 >= length) break;
    // The data of the next group; the lanes up to the last stretch, whose numbers may still be
    // on their way (a chain reading a lane runs kSkewBars behind it, which this keeps).
    bool wrote = false;
    if (loaded < length && loaded < (j0 / groupBars + 1) * groupBars) {
      const int more = std::min(length, loaded + kAheadBars);
      for (int a = 0; a < aheadCount; ++a) ahead[a].fn(ahead[a], ahead[a].lo + loaded, ahead[a].lo + more);
      loaded = more;
      wrote = aheadCount > 0;
    }
    if (behindCount > 0) {
      say(j0);
      for (int k = 0; k < behindCount; ++k) {
        Lane& lane = lanes[behindLanes[k]];
        lane.fn(lane, lane.lo + behind, lane.lo + j0 - kBars);
      }
      behind = j0 - kBars;
      wrote = true;
    }
    if (wrote || inLoopCount > 0) ask(j0);
  }
  say(length);
  for (int k = 0; k < behindCount; ++k) {
    Lane& lane = lanes[behindLanes[k]];
    lane.fn(lane, lane.lo + behind, lane.lo + length);
  }
  for (int c = 0; c < R; ++c) {
    st[c]->y = y[c];
    st[c]->first = seeded[c] ? 0 : -1;
  }
  if constexpr (kFuse != 0) st[F]->started = fusedStarted ? 0 : -1;
}

}  // namespace

void RunStep(const CompiledStep& step, StepState& state, SeriesArena& arena, int lo, int hi, bool whole, bool* redo) {
  switch (step.kind) {
    case SeriesOp::Input:
    case SeriesOp::Recurrence:
      return;
    case SeriesOp::Binary:
      RunBinary(step, state, arena, lo, hi);
      break;
    case SeriesOp::Not:
      Unary(step, state, arena, lo, hi, [](double u) { return u == 0.0 ? 1.0 : 0.0; });
      break;
    case SeriesOp::AbsOp:
      Unary(step, state, arena, lo, hi, [](double u) { return std::fabs(u); });
      break;
    case SeriesOp::AbsFn: {
      const double* x = arena.Register(step.in[0]);
      double* o = arena.Register(step.out);
      for (int i = lo; i < hi; ++i) o[i] = Valid(x[i]) ? std::fabs(x[i]) : FORMULA_INVALID;
      return;
    }
    case SeriesOp::NotFn: {
      const double* x = arena.Register(step.in[0]);
      double* o = arena.Register(step.out);
      for (int i = lo; i < hi; ++i) o[i] = Valid(x[i]) ? (x[i] == 0.0 ? 1.0 : 0.0) : FORMULA_INVALID;
      return;
    }
    case SeriesOp::Max:
      return Pair(step, arena, lo, hi, [](double x, double y) { return x > y ? x : y; });
    case SeriesOp::Min:
      return Pair(step, arena, lo, hi, [](double x, double y) { return x < y ? x : y; });
    case SeriesOp::If:
      return Choose(step, arena, lo, hi);
    case SeriesOp::Ma:
      return WindowSum(step, state, arena, lo, hi, true);
    case SeriesOp::Sum:
      if (step.period > 1) return WindowSum(step, state, arena, lo, hi, false);
      return RunningTotal(step, state, arena, lo, hi);
    case SeriesOp::Count:
      return WindowCount(step, state, arena, lo, hi);
    case SeriesOp::Hhv:
      return Extreme<true>(step, state, arena, lo, hi);
    case SeriesOp::Llv:
      return Extreme<false>(step, state, arena, lo, hi);
    case SeriesOp::Ref:
      return Reference(step, arena, lo, hi);
    case SeriesOp::Cross:
      return Cross(step, state, arena, lo, hi);
    case SeriesOp::Std:
      return Deviation<true>(step, state, arena, lo, hi);
    case SeriesOp::AveDev:
      return Deviation<false>(step, state, arena, lo, hi);
    case SeriesOp::Slope:
      return Regression(step, state, arena, lo, hi);
  }
  // Operators: a series without any result is all 0.0, which only the last bar can tell.
  if (hi != arena.Padded() || (state.started >= 0 && state.started < arena.Bars())) return;
  if (whole)
    Fill(arena.Register(step.out), 0, arena.Bars(), 0.0);
  else
    *redo = true;
}

bool IsLane(SeriesOp kind) {
  switch (kind) {
    case SeriesOp::Binary: case SeriesOp::Not: case SeriesOp::AbsOp: case SeriesOp::AbsFn: case SeriesOp::NotFn:
    case SeriesOp::Max: case SeriesOp::Min: case SeriesOp::If: case SeriesOp::Ref:
      return true;
    default:
      return false;
  }
}

void MarkSafeRegisters(const std::vector<CompiledStep>& steps, SeriesArena& arena) {
  const InputFeed& feed = arena.Feed();
  constexpr double kUnknown = HUGE_VAL;
  // Bounds hold in exact arithmetic; half the invalid value leaves room for every rounding.
  constexpr double kSafeBound = FORMULA_INVALID / 2;
  const auto bound = [&](const CompiledStep& step, int i) {
    if (step.in[i] >= 0) return arena.Bound(step.in[i]);
    const double k = std::fabs(step.k[i]);
    return step.k[i] != FORMULA_INVALID && k < kUnknown ? k : kUnknown;
  };
  for (const CompiledStep& step : steps) {
    // Operands a step does not read come out unknown, and are not looked at.
    const double a = bound(step, 0), b = bound(step, 1);
    double r = kUnknown;
    switch (step.kind) {
      case SeriesOp::Input: {
        // Whole numbers of the records: the one that reads as the invalid value is the record's
        // own mark of no value, which the load reports; a unit below 1 or a divided volume could
        // make another one.
        bool safe = false;
        if (feed.records && step.op == SERIES_VOL) {
          safe = feed.volumeDivisor <= 1;
          r = 4294967296.0 / std::max(1u, feed.volumeDivisor);
        } else if (feed.records) {
          const double unit = step.op == SERIES_AMOUNT ? feed.amountUnit : feed.priceUnit;
          safe = unit >= 1.0;
          r = safe ? 2147483648.0 / unit : kUnknown;
        }
        arena.ResetClean(step.out, safe, r);
        continue;
      }
      case SeriesOp::Binary:
        switch (step.op) {
          case OP_ADD: case OP_SUB: r = a + b; break;
          case OP_MUL: r = a * b; break;
          case OP_DIV: break;
          default: r = 1.0; break;
        }
        break;
      case SeriesOp::Not: case SeriesOp::NotFn: case SeriesOp::Cross: r = 1.0; break;
      case SeriesOp::AbsOp: case SeriesOp::AbsFn: case SeriesOp::Ref: case SeriesOp::Ma: case SeriesOp::Hhv:
      case SeriesOp::Llv:
        r = a;
        break;
      case SeriesOp::Max: case SeriesOp::Min: r = std::max(a, b); break;
      case SeriesOp::If: r = std::max(b, bound(step, 2)); break;
      case SeriesOp::Recurrence: {
        // A weighted mean of its input and its last value stays within the input's bound.
        const double p = step.coef[0], q = step.coef[1], d = step.coef[2];
        if (p >= 0.0 && q >= 0.0 && d > 0.0 && p + q <= d * (1.0 + 1e-12)) r = a;
        break;
      }
      default: break;
    }
    arena.ResetClean(step.out, r < kSafeBound, std::isnan(r) ? kUnknown : r);
  }
}

namespace {

// The loader of a data series over pieces of the fused loop.
void InputLaneFor(const CompiledStep& step, SeriesArena& arena, int lo, Lane& lane) {
  ClearLane(lane);
  lane.fn = InputLane;
  lane.arena = &arena;
  lane.step = &step;
  lane.lo = lo;
  lane.o = arena.Register(step.out);
  lane.co = &arena.Clean(step.out);
  const InputFeed& feed = arena.Feed();
  if (feed.records == nullptr) return;
  lane.records = feed.records;
  lane.count = feed.count;
  lane.unit = step.op == SERIES_AMOUNT ? feed.amountUnit : feed.priceUnit;
  switch (step.op) {
    case SERIES_OPEN: lane.fn = FieldLane<int, &KLineRecord::nOpen, true>; break;
    case SERIES_HIGH: lane.fn = FieldLane<int, &KLineRecord::nHigh, true>; break;
    case SERIES_LOW: lane.fn = FieldLane<int, &KLineRecord::nLow, true>; break;
    case SERIES_CLOSE: lane.fn = FieldLane<int, &KLineRecord::nClose, true>; break;
    case SERIES_VOL:
      if (feed.volumeDivisor <= 1) lane.fn = FieldLane<DWORD, &KLineRecord::nVolume, false>;
      break;
    default: lane.fn = FieldLane<int, &KLineRecord::nAmount, true>; break;
  }
}

}  // namespace

void RunBlock(const CompiledStep* const* steps, StepState* const* states, const int* lo, int count,
              const CompiledStep* const* laneSteps, StepState* const* laneStates, const int* laneLo, int laneCount,
              const CompiledStep* const* inputs, int inputCount, int inputLo, int length, SeriesArena& arena,
              bool* redo, bool fuse) {
  constexpr int kMax = kChainsPerLoop;
  Lane ahead[SERIES_NETVALUE + 1];
  inputCount = std::min(inputCount, SERIES_NETVALUE + 1);
  if (count > kMax) {
    // Chains in more than one loop: the first loops read the whole block, so it is read first.
    for (int a = 0; a < inputCount; ++a) LoadInput(*inputs[a], arena, inputLo, inputLo + length);
    inputCount = 0;
  }
  for (int a = 0; a < inputCount; ++a)
    InputLaneFor(*inputs[a], arena, inputLo, ahead[a]);
  Lane lanes[kMaxLanes];
  laneCount = std::min(laneCount, kMaxLanes);
  for (int l = 0; l < laneCount; ++l) {
    const CompiledStep& step = *laneSteps[l];
    Lane& lane = lanes[l];
    ClearLane(lane);
    lane.fn = LaneRange;
    lane.arena = &arena;
    lane.step = &step;
    lane.st = laneStates[l];
    lane.lo = laneLo[l];
    lane.a = step.in[0] >= 0 ? arena.Register(step.in[0]) : nullptr;
    lane.b = step.in[1] >= 0 ? arena.Register(step.in[1]) : nullptr;
    lane.c = step.in[2] >= 0 ? arena.Register(step.in[2]) : nullptr;
    lane.o = arena.Register(step.out);
    lane.ma = lane.mb = -1;
    lane.started = laneStates[l]->started;
    lane.ca = step.in[0] >= 0 ? &arena.Clean(step.in[0]) : nullptr;
    lane.cb = step.in[1] >= 0 ? &arena.Clean(step.in[1]) : nullptr;
    lane.co = &arena.Clean(step.out);
    if (step.kind == SeriesOp::Binary) {
      if (!lane.a) lane.a = &step.k[0], lane.ma = 0;
      if (!lane.b) lane.b = &step.k[1], lane.mb = 0;
      lane.fn = OperatorLaneFor(step.op, lane);
    }
  }
  const CompiledStep* group[kMax];
  StepState* groupStates[kMax];
  int groupLo[kMax];
  const double* in[kMax];
  double* out[kMax];
  int n = 0;
  // A fused average (the schedule runs it only in one loop with its two averages) goes last, the
  // two first: the loop takes them at those places.
  int fused = 0;
  const auto placeFused = [&] {
    int f = -1, a = -1, b = -1;
    for (int c = 0; c < n; ++c)
      if (group[c]->fusedInput >= 0) f = c;
    if (f < 0) return;
    for (int c = 0; c < n; ++c) {
      if (group[c]->out == group[f]->fusedFrom[0]) a = c;
      if (group[c]->out == group[f]->fusedFrom[1]) b = c;
    }
    if (a < 0 || b < 0 || n < 3) return;
    int order[kMax], k = 0;
    order[k++] = a;
    order[k++] = b;
    for (int c = 0; c < n; ++c)
      if (c != a && c != b && c != f) order[k++] = c;
    order[k++] = f;
    const CompiledStep* g[kMax];
    StepState* gs[kMax];
    int gl[kMax];
    const double* gi[kMax];
    double* go[kMax];
    for (int c = 0; c < n; ++c)
      g[c] = group[order[c]], gs[c] = groupStates[order[c]], gl[c] = groupLo[order[c]], gi[c] = in[order[c]],
      go[c] = out[order[c]];
    for (int c = 0; c < n; ++c)
      group[c] = g[c], groupStates[c] = gs[c], groupLo[c] = gl[c], in[c] = gi[c], out[c] = go[c];
    fused = group[n - 1]->fusedSum ? 1 : 2;
  };
  // The chains in fours; the last four (or fewer) take the lanes along.
  auto flush = [&](bool withLanes) {
    const int lc = withLanes ? laneCount : 0, ic = withLanes ? inputCount : 0;
    if (fused != 0) {
      const auto run = n == 3 ? (fused == 1 ? FusedChains<3, 1> : FusedChains<3, 2>)
                              : (fused == 1 ? FusedChains<4, 1> : FusedChains<4, 2>);
      run(in, out, groupStates, group, groupLo, arena, length, lanes, lc, ahead, ic);
      n = 0;
      return;
    }
    switch (n) {
      case 0:
        // No average to wait on: each piece of data, then each lane, over the whole block step
        // in one call (in program order, so each reads what the ones before it wrote).
        for (int a = 0; a < ic; ++a) ahead[a].fn(ahead[a], ahead[a].lo, ahead[a].lo + length);
        for (int l = 0; l < lc; ++l) lanes[l].fn(lanes[l], lanes[l].lo, lanes[l].lo + length);
        break;
      case 1: FusedChains<1>(in, out, groupStates, group, groupLo, arena, length, lanes, lc, ahead, ic); break;
      case 2: FusedChains<2>(in, out, groupStates, group, groupLo, arena, length, lanes, lc, ahead, ic); break;
      case 3: FusedChains<3>(in, out, groupStates, group, groupLo, arena, length, lanes, lc, ahead, ic); break;
      default: FusedChains<4>(in, out, groupStates, group, groupLo, arena, length, lanes, lc, ahead, ic); break;
    }
    n = 0;
  };
  for (int c = 0; c < count; ++c) {
    const CompiledStep& step = *steps[c];
    group[n] = &step;
    groupStates[n] = states[c];
    groupLo[n] = lo[c];
    in[n] = arena.Register(step.in[0]) + lo[c];
    out[n] = arena.Register(step.out) + lo[c];
    if (++n == kMax && c + 1 < count) flush(false);
  }
  if (fuse && count <= kMax) placeFused();
  // An operator over averages of this loop (or over such operators before it in the program), at
  // the bars of those averages, runs inside the loop right after them: no call of its own and,
  // where the averages have values, no look at each bar's validity (their registers never hold
  // the invalid value by chance). The averages' numbers are then still in the cache.
  if (fuse && count <= kMax)
    for (int l = 0; l < laneCount; ++l) {
      Lane& lane = lanes[l];
      const CompiledStep& step = *lane.step;
      if (step.kind != SeriesOp::Binary || !(lane.plain = PlainOperatorFor(step.op, lane))) continue;
      bool ok = true;
      for (int i = 0; i < 2 && ok; ++i) {
        const int r = step.in[i];
        if (r < 0) continue;
        bool found = false;
        for (int c = 0; c < n && !found; ++c) found = group[c]->out == r && groupLo[c] == lane.lo;
        for (int m = 0; m < l && !found; ++m)
          found = lanes[m].inLoop && lanes[m].step->out == r && lanes[m].lo == lane.lo;
        ok = found && arena.Clean(r).safe;
      }
      lane.inLoop = ok;
    }
  flush(true);
  for (int l = 0; l < laneCount; ++l) laneStates[l]->started = lanes[l].started;
  // An operator that reached the last bar without a result is all 0.0 in the tree walk; its
  // readers took it for invalid, so the run starts again one step after the other.
  for (int l = 0; l < laneCount; ++l) {
    const SeriesOp kind = laneSteps[l]->kind;
    if ((kind == SeriesOp::Binary || kind == SeriesOp::Not || kind == SeriesOp::AbsOp) &&
        laneLo[l] + length == arena.Padded() && (laneStates[l]->started < 0 || laneStates[l]->started >= arena.Bars()))
      *redo = true;
  }
}

void RunChains(const CompiledStep* const* steps, StepState* const* states, const int* lo, int count, int length,
               SeriesArena& arena) {
  bool redo = false;
  RunBlock(steps, states, lo, count, nullptr, nullptr, nullptr, 0, nullptr, 0, 0, length, arena, &redo, false);
}

namespace {

constexpr int kPrefetchRecords = 64;

// A field of the records over bars [from, n), divided by its unit as the data source divides it
// (kDivide false: a volume of unit 1, which divides nothing; no value where the record has none),
// two bars at a time. True when no record of them had its mark of no value.
#if defined(__GNUC__) && defined(__x86_64__)
// Four records to an instruction where the processor has them: the field's 32 bits converted as
// signed and, for an unsigned field, 2^32 added back where they read negative (exact, as the
// one-at-a-time conversion is). Sets *seen when one of them held the mark of no value.
// The mark of no value is the largest int: a piece holds it where its largest field, read as
// signed, is it (an unsigned field of 2^31 and up reads negative), one instruction per four.
template <class Field, bool kDivide>
__attribute__((target("avx"))) int LoadFieldWide(const KLineRecord* r, Field KLineRecord::*field, double unit,
                                                 double* o, int i, int n, bool* seen) {
  using Bits4 = long long __attribute__((vector_size(32)));
  constexpr int kNone = 0x7FFFFFFF;
  const Quad4 units = {unit, unit, unit, unit};
  const Quad4 wrap = {4294967296.0, 4294967296.0, 4294967296.0, 4294967296.0}, zeros = {};
  __m128i largest = _mm_set1_epi32(INT_MIN);
  for (; i + 4 <= n; i += 4) {
    __builtin_prefetch(r + i + kPrefetchRecords);
    __builtin_prefetch(r + i + kPrefetchRecords + 2);
    const __m128i w = _mm_setr_epi32((int)(r[i].*field), (int)(r[i + 1].*field), (int)(r[i + 2].*field),
                                     (int)(r[i + 3].*field));
    largest = _mm_max_epi32(largest, w);
    Quad4 v = (Quad4)_mm256_cvtepi32_pd(w);
    if constexpr (!std::is_signed_v<Field>) v += (Quad4)((Bits4)(v < zeros) & (Bits4)wrap);
    const Quad4 q = kDivide ? v / units : v;
    std::memcpy(o + i, &q, sizeof q);
  }
  largest = _mm_max_epi32(largest, _mm_shuffle_epi32(largest, 0x4E));
  largest = _mm_max_epi32(largest, _mm_shuffle_epi32(largest, 0xB1));
  *seen = _mm_cvtsi128_si32(largest) == kNone;
  return i;
}
#else
template <class Field, bool kDivide>
int LoadFieldWide(const KLineRecord*, Field KLineRecord::*, double, double*, int i, int, bool* seen) {
  *seen = false;
  return i;
}
#endif

template <class Field, bool kDivide>
bool LoadField(const KLineRecord* r, Field KLineRecord::*field, double unit, double* o, int from, int n) {
  constexpr int kNone = 0x7FFFFFFF;
  const Pair2 units = {unit, unit}, invalid = {FORMULA_INVALID, FORMULA_INVALID}, nones = {kNone, kNone};
  Mask2 seen = {0.0, 0.0};
  int i = from;
  bool seenWide = false;
  if (HasWideVectors()) i = LoadFieldWide<Field, kDivide>(r, field, unit, o, i, n, &seenWide);
  if (seenWide) seen = Eq(invalid, invalid);
  for (; i + 2 <= n; i += 2) {
    // The records stream from memory in the short pieces the fused loop asks for, too short for
    // the processor to see the stream: ask for them a few pieces early.
    __builtin_prefetch(r + i + kPrefetchRecords);
    const Pair2 v = {(double)(r[i].*field), (double)(r[i + 1].*field)};
    seen = Or(seen, Eq(v, nones));
    StorePair(o + i, kDivide ? v / units : v);
  }
  uint64_t bits[2];
  std::memcpy(bits, &seen, sizeof bits);
  bool clean = (bits[0] | bits[1]) == 0;
  for (; i < n; ++i) {
    const double v = (double)(r[i].*field);
    clean &= v != kNone;
    o[i] = v == kNone ? FORMULA_INVALID : kDivide ? v / unit : v;
  }
  // Records without a value are rare: their bars are marked after the piece, not tested in it.
  for (int k = from; !clean && k < n; ++k)
    if ((double)(r[k].*field) == kNone) o[k] = invalid[0];
  return clean;
}

}  // namespace

void FetchFirstRecords(const InputFeed& feed) {
  if (feed.records == nullptr) return;
  const int bars = std::min(feed.count, kFirstFetchBars) / kStretchBars * kStretchBars;
  for (int i = 0; i < bars; i += kStretchBars) FetchRecords(feed.records + i);
}

void LoadInput(const CompiledStep& step, SeriesArena& arena, int from, int to) {
  const InputFeed& feed = arena.Feed();
  double* o = arena.Register(step.out);
  const int n = std::min(to, feed.count);
  bool clean = false;
  if (feed.records == nullptr) {
    const FormulaValue* values = feed.series ? feed.series[step.op] : nullptr;
    for (int i = from; i < n; ++i) o[i] = values ? values[i].value : FORMULA_INVALID;
  } else {
    const KLineRecord* r = feed.records;
    auto load = [&](auto value) {
      for (int i = from; i < n; ++i) o[i] = value(r[i]);
    };
    const double price = feed.priceUnit, amount = feed.amountUnit;
    const unsigned volume = feed.volumeDivisor;
    switch (step.op) {
      case SERIES_OPEN: clean = LoadField(r, &KLineRecord::nOpen, price, o, from, n); break;
      case SERIES_HIGH: clean = LoadField(r, &KLineRecord::nHigh, price, o, from, n); break;
      case SERIES_LOW: clean = LoadField(r, &KLineRecord::nLow, price, o, from, n); break;
      case SERIES_CLOSE: clean = LoadField(r, &KLineRecord::nClose, price, o, from, n); break;
      case SERIES_VOL:
        // As the data source reads it: unsigned, divided as a whole number (a unit of 1 divides
        // nothing, and dividing costs more than the rest of the bar).
        if (volume > 1)
          load([&](const KLineRecord& b) {
            return (int)b.nVolume == 0x7FFFFFFF ? FORMULA_INVALID : (double)(b.nVolume / volume);
          });
        else
          clean = LoadField<DWORD, false>(r, &KLineRecord::nVolume, 1.0, o, from, n);
        break;
      default: clean = LoadField(r, &KLineRecord::nAmount, amount, o, from, n); break;
    }
  }
  for (int i = std::max(from, n); i < to; ++i) o[i] = FORMULA_INVALID;
  // The bars past the stock's own pad the last block, without values.
  arena.Wrote(step.out, from, std::max(from, n), clean);
  if (n < to) arena.Wrote(step.out, std::max(from, n), to, false);
}

}  // namespace series
