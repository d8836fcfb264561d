/*
 * Runs one formula over one stock's bars and copies its main line, and the lines of up to two
 * operands, into the request's result. ExchangeCalc loads the bars, turns the dates into bar
 * positions, builds a plan with a single item and runs it. The result must have been allocated
 * beforehand, with room for the bars from start to end; otherwise the copy is refused and the call
 * reports a copy failure.
 */
#include "jobs/calc/ExchangeCalc.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "formula/Expression.h"
#include "foundation/RunLog.h"
#include "jobs/calc/CalcConditions.h"
#include "jobs/calc/FormulaCalc.h"
#include "jobs/calc/TechSort.h"
#include "localdata/Records.h"
#include "market/MarketTable.h"
#include "market/Records.h"

namespace {

// The request's own formula, handed to the group set-up as the one it finds.
thread_local CExpression* t_exchangeFormula = nullptr;
// A FormulaFinder is a plain function pointer with no room for a context, so the formula arrives
// through the thread's variable, and name and kind are ignored.
CExpression* FindExchangeFormula(LPCSTR, int) { return t_exchangeFormula; }

}  // namespace

CValueArrayContainer::CValueArrayContainer(const CValueArrayContainer* other) {
  if (other) CopyFrom(other);
}

// All three arrays or none: the old ones go first, and the new ones move in only once each has
// been obtained, so a failure leaves the container empty with capacity 0.
BOOL CValueArrayContainer::Allocate(int n) {
  Free();
  if (n <= 0) return FALSE;
  ValuePair fresh[3];
  for (ValuePair& pair : fresh) {
    pair.values.reset(new (std::nothrow) double[(size_t)n]);
    if (!pair.values) return FALSE;  // the ones obtained go with `fresh`
  }
  for (int i = 0; i < 3; ++i) m_pairs[i].values = std::move(fresh[i].values);
  m_capacity = n;
  return TRUE;
}

void CValueArrayContainer::Free() {
  for (ValuePair& pair : m_pairs) pair.values.reset(), pair.count = 0;
  m_capacity = 0;
}

int CValueArrayContainer::CopyValues(const double* source, int n, int which) {
  ValuePair& pair = m_pairs[Pair(which)];
  // More values than the arrays hold would run past them: refused.
  if (source == nullptr || !pair.values || n < 0 || n > m_capacity) return 0;
  std::copy(source, source + n, pair.values.get());
  pair.count = n;
  return 1;
}

int CValueArrayContainer::CopyFrom(const CValueArrayContainer* other) {
  if (other == nullptr || other->m_capacity <= 0) return 0;
  // Checked before anything changes, so a refused source leaves this container as it was.
  for (const ValuePair& pair : other->m_pairs)
    if (!pair.values || pair.count > other->m_capacity) return 0;
  id = other->id;
  if (!Allocate(other->m_capacity)) return 1;
  for (int which : {1, 2, 0}) CopyValues(other->GetValues(which), other->GetCount(which), which);
  return 1;
}

void ExchangeCalcRequest::Allocate() {
  result = std::make_unique<CValueArrayContainer>();
  result->Allocate(valueCapacity);
}

int ExchangeCalc(ExchangeCalcRequest* request) {
  SHORT multiplier = 1;
  WORD periodCode = 0;
  if (request == nullptr || request->code == nullptr || !GetPeriodInfo(request->period, &multiplier, &periodCode))
    return EXCHANGE_BAD_REQUEST;
  try {
    KLineFeed feed = GetCalcKLineFeed();
    CStockInfo stock{};
    stock.m_code = *request->code;
    StockKLines bars;
    if (feed == nullptr || !feed(stock, multiplier, periodCode, &bars) || bars.count <= 0) return EXCHANGE_NO_DATA;
    const int e = FindBarLowerBound(bars.records, bars.count, request->endDate);
    int s = FindBarOnOrAfter(bars.records, bars.count, request->startDate);
    // A start date that finds no bar, or one past the end, falls back to the first bar.
    if (s < 0 || s > e) s = 0;
    if (e <= 0) return EXCHANGE_NO_DATA;
    // e is a position, so the run takes e + 1 bars: with 100 bars and e = 60 it covers 0 to 60,
    // and s = 40 then gives 21 values. When e equals the bar count, all bars are taken.
    const int count = e < bars.count ? e + 1 : bars.count;
    // Matches the first copied value. It points into the feed's own bars, so it lasts only until
    // the feed's next call on this thread.
    request->firstRecord = bars.records + s;

    FormulaItemInfo info;
    CExpression* formula = request->formula;
    if (formula) {
      info.name = formula->GetName();
      info.value = formula->GetKind();
    }
    info.width = (short)request->period;
    info.text = request->lineName;
    info.marks.first = request->operand1;
    info.marks.second = request->operand2;
    CalcPlan plan;
    t_exchangeFormula = formula;
    BuildGroups(plan, &info, nullptr, FindExchangeFormula);
    // Cleared as soon as the set-up is over, and again in the handler below in case the set-up
    // throws, so the thread keeps no pointer to the caller's formula.
    t_exchangeFormula = nullptr;
    if (plan.groups.empty() || plan.groups[0].items.empty() || !plan.groups[0].items[0].usable)
      return EXCHANGE_EVALUATION_FAILED;
    const CalcItem& item = plan.groups[0].items[0];
    SeriesArena arena;
    const double unit = std::max(1, GetPriceUnitOfCode(request->code));
    // The run starts at bar 0 rather than s, because a value at s may depend on earlier bars; the
    // part before s is skipped when copying.
    item.program.Run(arena, StockBars{bars.records, count, unit, 1.0, 1.0});
    const double* main = item.program.Line(arena, item.mainLine);
    // The copies below read up to bar count - 1, so the arena must hold exactly that many bars.
    if (arena.Bars() != count || main == nullptr) return EXCHANGE_EVALUATION_FAILED;
    CValueArrayContainer* result = request->result.get();
    if (result == nullptr || !result->CopyValues(main + s, count - s, 0)) return EXCHANGE_COPY_FAILED;
    const struct {
      const CString& text;
      int line;
      int which;
    } operands[] = {{request->operand1, item.secondLine, 1}, {request->operand2, item.thirdLine, 2}};
    for (const auto& operand : operands) {
      // An empty operand, or one without a line of its own such as a plain number, is passed over
      // and its array is not written.
      if (operand.text.IsEmpty() || operand.line < 0) continue;
      if (!result->CopyValues(item.program.Line(arena, operand.line) + s, count - s, operand.which))
        return EXCHANGE_COPY_FAILED;
    }
    return EXCHANGE_DONE;
  } catch (...) {
    t_exchangeFormula = nullptr;
    CString text;
    text.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "FormulaCalcl", ".\\FormulaCalc", 0,
                "VakExchCalc other Exception: calculation failed");
    WriteRunLog(text);
    return EXCHANGE_COPY_FAILED;
  }
}
