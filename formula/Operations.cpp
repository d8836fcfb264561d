// Arithmetic, comparison, logic and the elementary functions, element by element over series.
// Invalid operands never raise: a scalar result becomes 0.0, a series position is skipped.
#include "formula/Operations.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <mutex>

#include "formula/CompileMessages.h"
#include "formula/Expression.h"

namespace {

// Indexed by the operation code of a node. Entries that FillTable does not set remain null.
OperationFn g_table[256];
std::once_flag g_tableFilled;

bool ValidOperand(double v) { return v != FORMULA_INVALID; }

// Writes all n elements of a result series: from `start` to `m` each element's result where it
// has one and 0.0 where it has none, invalid before the first result, 0.0 everywhere else.
// `element(i, &r)` says whether bar i has a result.
template <class Element>
void WriteSeries(FormulaValue* o, int n, int start, int m, Element element) {
  // With n 6, start 1 and m 5, and results only at bar 3, the output is three invalid values, the
  // result, then 0.0 twice. Bars before start are written as 0.0 at first and turn invalid once a
  // first result is found.
  start = std::max(start, 0);
  m = std::min(m, n);
  for (int i = 0; i < start && i < n; ++i) o[i].value = 0.0;
  int i = start;
  double r = 0.0;
  for (; i < m; ++i)
    if (element(i, &r)) break;
  if (i < m) {
    for (int k = 0; k < i; ++k) o[k].value = FORMULA_INVALID;
    o[i++].value = r;
    for (; i < m; ++i) {
      // For a bar with a result keep is all ones and r passes unchanged; without one it is 0,
      // which clears whatever element may have left in r.
      r = 0.0;
      // The result's bits masked to +0.0 where there is none: no branch per bar.
      const uint64_t keep = 0 - (uint64_t)element(i, &r);
      o[i].value = std::bit_cast<double>(std::bit_cast<uint64_t>(r) & keep);
    }
  } else {
    for (int k = start; k < m; ++k) o[k].value = 0.0;
  }
  // The larger of m and start is used because start may lie beyond m, and the bars before start
  // are already written.
  for (i = std::max(m, start); i < n; ++i) o[i].value = 0.0;
}

// Two operands: both children evaluated, left first, no short-circuit.
template <class Op>
double Binary(ExpNode* node, CalcSeries* out, CExpression* formula, double* left, double* right,
              CalcSeries* ls, CalcSeries* rs, Op op) {
  *left = formula->Evaluate(node->left, ls);
  *right = formula->Evaluate(node->right, rs);
  double result = 0.0;
  // Whether an operand is a series is decided by its data pointer, not by the returned number.
  if (ls->data == nullptr && rs->data == nullptr) {
    if (!ValidOperand(*left) || !ValidOperand(*right)) return 0.0;
    return op(*left, *right, &result) ? result : 0.0;
  }
  // A series result needs somewhere to go; without an output it is reported as invalid.
  if (out == nullptr) return FORMULA_INVALID;
  // The output is as long as the longer operand, but results are computed only where both have
  // bars: with 10 and 8 bars the last two become 0.0.
  const int n = std::max(ls->count, rs->count);
  out->Allocate(n);
  if (out->data == nullptr) return FORMULA_SERIES;
  const FormulaValue* a = nullptr;  // left series
  const FormulaValue* b = nullptr;  // right series
  int aCount = 0, bCount = 0;
  if (ls->data && rs->data) {
    a = ls->data, aCount = ls->count;
    b = rs->data, bCount = rs->count;
  } else {
    CalcSeries* s = ls->data ? ls : rs;
    // The operand that did not return FORMULA_SERIES is the scalar, and the series takes the other
    // side, which matters for subtraction and division. If both claim to be series while only one
    // has data, the output is filled with 0.0.
    if (*right != FORMULA_SERIES)
      a = s->data, aCount = s->count;
    else if (*left != FORMULA_SERIES)
      b = s->data, bCount = s->count;
    else {
      FillValues(out->data, n, 0.0);
      return FORMULA_SERIES;
    }
  }
  const int start = GetStartIndex(out, 0, 0);
  const double x = *left, y = *right;
  // The operation runs on invalid numbers too (harmless, and its result is dropped): no branch per bar.
  auto pair = [op](double u, double v, double* z) {
    double r = 0.0;
    const bool ok = op(u, v, &r);
    *z = r;
    // Bitwise & evaluates all three tests without branching; the value in *z counts only when the
    // result is 1.
    return (int)ok & (int)ValidOperand(u) & (int)ValidOperand(v);
  };
  if (a && b)
    WriteSeries(out->data, n, start, std::min(aCount, bCount),
                [=](int i, double* z) { return pair(a[i].value, b[i].value, z); });
  else if (a)
    WriteSeries(out->data, n, start, aCount, [=](int i, double* z) { return pair(a[i].value, y, z); });
  else
    WriteSeries(out->data, n, start, bCount, [=](int i, double* z) { return pair(x, b[i].value, z); });
  return FORMULA_SERIES;
}

// One operand; NOT reads the right child, the functions the left child.
template <class Op>
double Unary(ExpNode* node, CalcSeries* out, CExpression* formula, double* left, CalcSeries* ls, bool rightChild,
             Op op, bool domainMessage) {
  *left = formula->Evaluate(rightChild ? node->right : node->left, ls);
  double result = 0.0;
  if (ls->data == nullptr) {
    if (!ValidOperand(*left)) return 0.0;
    if (op(*left, &result)) return result;
    // Only a scalar outside the domain can raise this message: SQRT(-1) gives 0.0 and message
    // -1004 when there is no output or its flag asks for errors. In a series such a bar simply has
    // no result.
    if (domainMessage && (out == nullptr || out->TestFlag(CALC_RAISE_ERRORS)))
      AddCompileMessage(-1004, -1, -1, nullptr, nullptr);
    return 0.0;
  }
  if (out == nullptr) return FORMULA_INVALID;
  const int n = ls->count;
  out->Allocate(n);
  if (out->data == nullptr) return FORMULA_SERIES;
  const FormulaValue* a = ls->data;
  // For a series, an invalid operand and one outside the domain are treated alike: WriteSeries
  // drops whatever was written to z.
  WriteSeries(out->data, n, GetStartIndex(out, 0, 0), n, [=](int i, double* z) {
    const double u = a[i].value;
    return (int)ValidOperand(u) & (int)op(u, z);
  });
  return FORMULA_SERIES;
}

// expr must store the result in *z and yield whether there is one; the comma form ending in true
// always has one.
#define BINARY_OP(fname, expr)                                                                          \
  double fname(ExpNode* n, CalcSeries* o, CExpression* f, double* l, double* r, CalcSeries* ls,       \
               CalcSeries* rs) {                                                                        \
    return Binary(n, o, f, l, r, ls, rs, [](double x, double y, double* z) { return (expr); });        \
  }

// rightChild selects the operand's side and must agree with where the parser hangs it; domain
// enables the message for scalars that expr rejects.
#define UNARY_OP(fname, rightChild, domain, expr)                                                       \
  double fname(ExpNode* n, CalcSeries* o, CExpression* f, double* l, double*, CalcSeries* ls,          \
               CalcSeries*) {                                                                           \
    return Unary(n, o, f, l, ls, rightChild, [](double x, double* z) { return (expr); }, domain);      \
  }

// Division has a result only for a nonzero divisor: 6 / 3 gives 2, while the scalar 6 / 0 becomes
// 0.0. In logic any nonzero number counts as true, and the answers are 1.0 or 0.0.
BINARY_OP(OpAdd, (*z = x + y, true))
BINARY_OP(OpSub, (*z = x - y, true))
BINARY_OP(OpMul, (*z = x * y, true))
BINARY_OP(OpDiv, (y != 0.0 && (*z = x / y, true)))
BINARY_OP(OpPow, (*z = std::pow(x, y), true))
BINARY_OP(OpLt, (*z = x < y ? 1.0 : 0.0, true))
BINARY_OP(OpGt, (*z = x > y ? 1.0 : 0.0, true))
BINARY_OP(OpEq, (*z = x == y ? 1.0 : 0.0, true))
BINARY_OP(OpGe, (*z = x >= y ? 1.0 : 0.0, true))
BINARY_OP(OpLe, (*z = x <= y ? 1.0 : 0.0, true))
BINARY_OP(OpNe, (*z = x != y ? 1.0 : 0.0, true))
BINARY_OP(OpOr, (*z = (x != 0.0 || y != 0.0) ? 1.0 : 0.0, true))
BINARY_OP(OpAnd, (*z = (x != 0.0 && y != 0.0) ? 1.0 : 0.0, true))

UNARY_OP(OpNot, true, false, (*z = x == 0.0 ? 1.0 : 0.0, true))
UNARY_OP(OpAbs, false, false, (*z = std::fabs(x), true))
UNARY_OP(OpSin, false, false, (*z = std::sin(x), true))
UNARY_OP(OpCos, false, false, (*z = std::cos(x), true))
UNARY_OP(OpExp, false, false, (*z = std::exp2(x * 1.4426950408889634), true))
UNARY_OP(OpSqrt, false, true, (x >= 0.0 && (*z = std::sqrt(x), true)))
UNARY_OP(OpLogx, false, true, (x > 0.0 && (*z = std::log(x), true)))
UNARY_OP(OpTg, false, false, (*z = std::tan(x), true))
UNARY_OP(OpCtg, false, false, (*z = 1.0 / std::tan(x), true))
UNARY_OP(OpAsin, false, false, (*z = std::asin(x), true))
UNARY_OP(OpAcos, false, false, (*z = std::acos(x), true))
UNARY_OP(OpAtan, false, false, (*z = std::atan(x), true))

double OpConst(ExpNode* n, CalcSeries*, CExpression*, double*, double*, CalcSeries*, CalcSeries*) {
  return n->payload.number;
}
double OpStatements(ExpNode*, CalcSeries*, CExpression*, double*, double*, CalcSeries*, CalcSeries*) {
  // Yields 0.0 without evaluating the children of the node.
  return 0.0;
}
double OpComma(ExpNode* n, CalcSeries* o, CExpression* f, double*, double*, CalcSeries*, CalcSeries*) {
  // This function and the ones after it pass the node to the formula, which evaluates the children
  // itself; the operand slots in the shared signature stay unused.
  return f->EvaluateComma(n, o);
}
double OpDefinition(ExpNode* n, CalcSeries* o, CExpression* f, double*, double*, CalcSeries*, CalcSeries*) {
  return f->EvaluateDefinition(n, o);
}
double OpCall(ExpNode* n, CalcSeries* o, CExpression* f, double*, double*, CalcSeries*, CalcSeries*) {
  return f->EvaluateCall(n, o);
}
double OpReference(ExpNode* n, CalcSeries* o, CExpression* f, double*, double*, CalcSeries*, CalcSeries*) {
  return f->EvaluateReference(n, o);
}
double OpOtherSource(ExpNode* n, CalcSeries* o, CExpression* f, double*, double*, CalcSeries*, CalcSeries*) {
  return f->EvaluateOtherSource(n, o);
}

// A new operation code needs its entry here, otherwise GetOperation returns null for it.
void FillTable() {
  g_table[OP_ADD] = OpAdd;
  g_table[OP_SUB] = OpSub;
  g_table[OP_MUL] = OpMul;
  g_table[OP_DIV] = OpDiv;
  g_table[OP_POW] = OpPow;
  g_table[OP_LT] = OpLt;
  g_table[OP_GT] = OpGt;
  g_table[OP_EQ] = OpEq;
  g_table[OP_GE] = OpGe;
  g_table[OP_LE] = OpLe;
  g_table[OP_NE] = OpNe;
  g_table[OP_OR] = OpOr;
  g_table[OP_AND] = OpAnd;
  g_table[OP_NOT] = OpNot;
  g_table[OP_ABS] = OpAbs;
  g_table[OP_SIN] = OpSin;
  g_table[OP_COS] = OpCos;
  g_table[OP_EXP] = OpExp;
  g_table[OP_SQRT] = OpSqrt;
  g_table[OP_LOGX] = OpLogx;
  g_table[OP_TG] = OpTg;
  g_table[OP_CTG] = OpCtg;
  g_table[OP_ASIN] = OpAsin;
  g_table[OP_ACOS] = OpAcos;
  g_table[OP_ATAN] = OpAtan;
  g_table[OP_CONST] = OpConst;
  g_table[OP_STATEMENTS] = OpStatements;
  g_table[OP_COMMA] = OpComma;
  // Both kinds of definition share one function, so any difference between them has to be made in
  // EvaluateDefinition.
  g_table[OP_VARIABLE] = OpDefinition;
  g_table[OP_OUTPUT] = OpDefinition;
  g_table[OP_CALL] = OpCall;
  g_table[OP_FORMULA_REF] = OpReference;
  g_table[OP_OTHER_SOURCE] = OpOtherSource;
}

}  // namespace

void InitOperationTable() {
  // Workers may ask first; call_once lets no reader see a half-filled table.
  std::call_once(g_tableFilled, FillTable);
}

// Fills the table on first use, so callers need no set-up call. Null is returned for a code
// outside 0 to 254 and for one without an entry, so the result must be tested before it is called.
OperationFn GetOperation(int op) {
  InitOperationTable();
  return op >= 0 && op < 255 ? g_table[op] : nullptr;
}
