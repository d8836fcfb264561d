/*
 * Turns condition lines into compiled formulas, runs them over a stock's bars and reduces the
 * results to dated hits. BuildGroups prepares a plan once, and EvaluateStock then takes one stock
 * at a time through it: bars are loaded, the formula fills the arena, the operator tests its
 * output lines, and item hits are merged into group hits and groups into the final list. The plan
 * is only read during evaluation, while the scratch object is overwritten by each call, so callers
 * running at the same time need one each. An item that could not be prepared stays in the plan
 * with its reason and gives no hits.
 */
#include "jobs/calc/CalcConditions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "formula/Expression.h"
#include "formula/Values.h"
#include "foundation/PackedDate.h"
#include "localdata/KLineFile.h"
#include "market/CurrentFinance.h"
#include "market/MarketTable.h"

namespace {

// NaN needs its own test because it compares unequal to everything and would pass the first one.
bool Valid(double v) { return v != FORMULA_INVALID && !std::isnan(v); }

// Days since 1970-01-01 of a YYYYMMDD date (the civil calendar, any year).
long long DayNumber(int date) {
  long long y = date / 10000;
  const int m = date / 100 % 100, d = date % 100;
  // Years are counted from March, so the leap day comes last; January and February belong to the
  // year before.
  y -= m <= 2;
  // Subtracting 399 first makes the division round down for negative years too.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. For 19700101 the year is 1969, era 4, yoe 369, doy 306
  // and doe 135080; 584388 + 135080 - 719468 gives 0.
  return era * 146097 + doe - 719468;
}

// The test of one bar; `bar` >= 1 for the crossing operators.
bool Holds(BYTE op, const double* main, const CalcOperand& second, const CalcOperand& third, int bar) {
  // A bar without a valid main value fails every operator, the truth tests included, although the
  // invalid marker may differ from 0.
  const double m = main[bar];
  if (!Valid(m)) return false;
  switch (op) {
    case CALC_OP_GREATER:
    case CALC_OP_LESS:
    case CALC_OP_EQUAL: {
      const double o = second.At(bar);
      if (!Valid(o)) return false;
      return op == CALC_OP_GREATER ? m > o : op == CALC_OP_LESS ? m < o : m == o;
    }
    case CALC_OP_BETWEEN: {
      const double low = second.At(bar), high = third.At(bar);
      if (!Valid(low) || !Valid(high)) return false;
      // The bounds may come in either order and are themselves excluded: 5 lies between 10 and 1,
      // but not between 5 and 10.
      return (m > low && m < high) || (m < low && m > high);
    }
    case CALC_OP_CROSS_UP:
    case CALC_OP_CROSS_DOWN: {
      const double o = second.At(bar), pm = main[bar - 1], po = second.At(bar - 1);
      if (!Valid(o) || !Valid(pm) || !Valid(po)) return false;
      // The previous bar must lie strictly on the other side. Against a constant 10, going from 9
      // to 11 crosses up, while going from 10 to 11 does not.
      return op == CALC_OP_CROSS_UP ? pm < po && m > o : pm > po && m < o;
    }
    case CALC_OP_TRUE:
    case CALC_OP_TRUE_TOO:
      return m != 0.0;
    default:
      return false;
  }
}

}  // namespace

// Tests the last bar, or every bar with everyBar, and returns the number of hits. New hits are
// appended, so the caller clears the list; without dates nothing is appended.
int ApplyLineOperator(BYTE op, const double* main, const CalcOperand& second, const CalcOperand& third,
                      const int* dates, int count, bool everyBar, std::vector<CalcHit>& hits) {
  if (main == nullptr || count <= 0) return 0;
  if (op == CALC_OP_TRADING_SIGNAL) {
    // Entries on the main line, exits on the second; a bar with both counts twice.
    int n = 0;
    const int first = everyBar ? 0 : count - 1;
    for (int bar = first; bar < count; ++bar)
      for (const double* line : {main, second.line}) {
        // A missing second line just means no exits; main was checked above.
        if (line == nullptr || !Valid(line[bar]) || line[bar] == 0.0) continue;
        if (dates) hits.push_back({dates[bar], bar});
        ++n;
      }
    return dates ? n : 0;
  }
  if (op > CALC_OP_TRUE_TOO || op == 6 || op == 7) return 0;
  const bool crossing = op == CALC_OP_CROSS_UP || op == CALC_OP_CROSS_DOWN;
  // A crossing reads the bar before, so a full pass starts at 1.
  const int from = everyBar ? (crossing ? 1 : 0) : count - 1;
  // With a single bar and everyBar off, from would be 0 and the test would read index -1.
  if (crossing && count < 2) return 0;
  int n = 0;
  for (int bar = from; bar < count; ++bar) {
    if (!Holds(op, main, second, third, bar)) continue;
    if (dates) hits.push_back({dates[bar], bar});
    ++n;
  }
  // Without dates only the plain truth test counts.
  return dates || op == CALC_OP_TRUE ? n : 0;
}

bool TestFieldValue(BYTE op, double value, LPCSTR first, LPCSTR second) {
  // This value fails every test, even "less", which it would otherwise pass against nearly any
  // number.
  if (value == -2147483648.0) return false;
  char text[64];
  // Rounding to three decimals lets equality work against typed text: 0.1 + 0.2 becomes "0.300"
  // and equals "0.3".
  snprintf(text, sizeof text, "%.3f", value);
  // A null text, or one that does not start with a number, counts as 0.
  const double v = atof(text), a = atof(first ? first : ""), b = atof(second ? second : "");
  switch (op) {
    case CALC_OP_GREATER: return v > a;
    case CALC_OP_LESS: return v < a;
    case CALC_OP_EQUAL: return v == a;
    case CALC_OP_BETWEEN: return (v > a && v < b) || (v < a && v > b);
    default: return false;
  }
}

// The bounds count days back from the first hit. With 0 and 5, a first hit on 20240301 accepts
// 20240225 to 20240301; day numbers carry this across the end of the month.
bool WindowMatch(int lowerDays, int upperDays, const CalcHit& first, const CalcHit& hit) {
  if (first.IsWildcard() || hit.IsWildcard()) return true;
  const long long t0 = DayNumber(first.date), t = DayNumber(hit.date);
  return t0 - upperDays <= t && t <= t0 - lowerDays;
}

// Walks the variables in their order list beside the line index, so it relies on both having the
// same order. Lines beyond the list, or all of them without a formula, stay false.
std::vector<bool> FormulaOutputLines(CExpression* formula, int lines) {
  std::vector<bool> output(lines, false);
  CFormulaNameMap* variables = formula ? formula->GetVariableMap() : nullptr;
  CPtrList* order = variables ? variables->GetOrderList() : nullptr;
  int i = 0;
  for (POSITION pos = order ? order->GetHeadPosition() : nullptr; pos && i < lines; ++i)
    output[i] = static_cast<CValue*>(order->GetNext(pos))->HasFlag(VALUE_OUTPUT_LINE);
  return output;
}

namespace {

// The output line a text names; the last output for an empty text; -1 when none.
int ResolveLine(const CCompiledFormula& program, const std::vector<bool>& output, const CString& text) {
  if (text.IsEmpty()) {
    for (int i = program.GetLineCount() - 1; i >= 0; --i)
      if (output[i]) return i;
    return -1;
  }
  // Only output lines can be named; the name of an intermediate variable gives -1.
  for (int i = 0; i < program.GetLineCount(); ++i)
    if (output[i] && program.GetLineName(i).CompareNoCase(text) == 0) return i;
  return -1;
}

// Keeps a pointer to info, not a copy, so the condition must outlive the plan. The early returns
// leave usable as constructed, which is why BuildGroups passes a newly appended item.
void PrepareItem(CalcItem& item, const FormulaItemInfo* info, FormulaFinder find) {
  item.condition = info;
  item.kind = info->value;
  item.op = info->marks.mark;
  // A period the chart does not know tests day bars rather than nothing.
  const int dayPeriod = 6;
  item.periodSet = GetPeriodInfo(info->width, &item.multiplier, &item.periodCode) ||
                   GetPeriodInfo(dayPeriod, &item.multiplier, &item.periodCode);
  if (item.kind == CALC_KIND_FIELD) {
    item.why = "quote and finance fields are not tested by the jobs yet";
    return;
  }
  CExpression* formula = find ? find(info->name, item.kind) : nullptr;
  if (formula == nullptr) {
    item.why = "no formula of that name and kind";
    return;
  }
  if (!item.program.Compile(formula)) {
    item.why = item.program.Reason();
    return;
  }
  const std::vector<bool> output = FormulaOutputLines(formula, item.program.GetLineCount());
  CString mainName = info->text, secondName = info->marks.first;
  if (item.op == CALC_OP_TRADING_SIGNAL) {
    if (mainName.IsEmpty()) mainName = "ENTERLONG";
    if (secondName.IsEmpty()) secondName = "EXITLONG";
  }
  item.mainLine = ResolveLine(item.program, output, mainName);
  item.secondLine = ResolveLine(item.program, output, secondName);
  item.thirdLine = ResolveLine(item.program, output, info->marks.second);
  // Each operand text is kept both as a line and as a number. "10" normally names no line and
  // leaves -1, and EvaluateItem then uses the number 10.
  item.secondNumber = atof(info->marks.first);
  item.thirdNumber = atof(info->marks.second);
  // A missing second or third line is no obstacle, since a number can take its place.
  item.usable = item.mainLine >= 0 && item.periodSet;
  if (!item.usable) item.why = "the formula has no such output line";
}

}  // namespace

// The plan's start and end dates must be set before the call. A single condition takes precedence
// over a set.
void BuildGroups(CalcPlan& plan, const FormulaItemInfo* single, const ConditionGroup* set, FormulaFinder find) {
  plan.groups.clear();
  if (single) {
    CalcGroup& group = plan.groups.emplace_back();
    // EvaluateStock reads windows from the second group on, so this one has no effect on a single
    // group.
    group.windowLower = plan.startDate;
    group.windowUpper = plan.endDate;
    PrepareItem(group.items.emplace_back(), single, find);
    return;
  }
  if (set == nullptr || set->items == nullptr) return;
  for (INT_PTR i = 0; i < set->items->GetSize(); ++i) {
    const auto* line = static_cast<const ConditionItem*>(set->items->GetAt(i));
    if (line == nullptr) continue;
    CalcGroup& group = plan.groups.emplace_back();
    // The condition line keeps its window in its first two numbers and the all-flag in its byte.
    const bool noWindow = line->a == 0 && line->b == 0;
    group.windowLower = noWindow ? plan.startDate : line->a;
    group.windowUpper = noWindow ? plan.endDate : line->b;
    group.all = line->e != 0;
    // A line without an item list still leaves its group in the plan; such a group never has hits.
    if (line->items == nullptr) continue;
    for (INT_PTR f = 0; f < line->items->GetSize(); ++f)
      if (const auto* info = static_cast<const FormulaItemInfo*>(line->items->GetAt(f)))
        PrepareItem(group.items.emplace_back(), info, find);
  }
}

CString DescribeConditions(const CalcPlan& plan) {
  static const struct {
    int kind;
    LPCSTR name;
  } kKindNames[] = {{1, "技术指标"}, {2, "条件选股"}, {4, "交易系统"}, {8, "五彩Ｋ线"}};
  CString text, line;
  for (size_t g = 0; g < plan.groups.size(); ++g) {
    line.Format("%i.%s\r\n", (int)g + 1, plan.groups[g].all ? "下列条件同时成立" : "下列条件之一成立");
    text += line;
    for (size_t i = 0; i < plan.groups[g].items.size(); ++i) {
      const CalcItem& item = plan.groups[g].items[i];
      // A skipped item keeps its number, so the following ones still match their place in the
      // group.
      if (item.condition == nullptr) continue;
      LPCSTR kindName = "";
      for (const auto& k : kKindNames)
        if (k.kind == item.kind) kindName = k.name;
      // The joined text is a temporary that lives until Format returns, so its pointer is good for
      // this call only.
      line.Format("%i.%i%s %s%s\r\n", (int)g + 1, (int)i + 1, kindName, (LPCSTR)item.condition->name,
                  item.condition->text.IsEmpty() ? "" : (LPCSTR)("." + item.condition->text));
      text += line;
    }
  }
  return text;
}

bool LoadStoreKLines(const CStockInfo& stock, SHORT multiplier, WORD periodCode, StockKLines* out) {
  KLineRequest request{};
  request.head.wType = PACKET_KLINE;
  request.nCount = 3;
  request.block.nMultiplier = multiplier;
  request.block.wPeriodCode = periodCode;
  request.block.code = stock.m_code;
  const KLineHolder* holder = LoadLocalKLines(&request.head, &request.block, 1, 0);
  if (holder == nullptr || holder->pRecords == nullptr || holder->nCount <= 0) return false;
  // out points at the holder's own records; nothing is copied, and a failed load leaves out
  // untouched.
  out->records = holder->pRecords;
  out->count = holder->nCount;
  return true;
}

// Merges the item hits of one stock into results, from the last to the first, and empties the item
// lists. Without the all-flag a bar hit by two items is added twice.
void CombineGroup(const CalcGroup& group, std::vector<std::vector<CalcHit>>& itemHits, int startDate, int endDate,
                  std::vector<CalcHit>& results) {
  const size_t items = std::min(group.items.size(), itemHits.size());
  // A start date of 0 means no range, and field items are exempt from it.
  auto outside = [&](size_t item, const CalcHit& hit) {
    return group.items[item].kind != CALC_KIND_FIELD && startDate != 0 &&
           (hit.date < startDate || hit.date > endDate);
  };
  if (!group.all) {
    for (size_t i = items; i-- > 0;)
      for (size_t h = itemHits[i].size(); h-- > 0;)
        if (!outside(i, itemHits[i][h])) results.push_back(itemHits[i][h]);
  } else {
    bool everyItemHit = items > 0;
    // One item without hits settles an all-group, and the front() calls below need lists that are
    // not empty.
    for (size_t i = 0; i < items; ++i) everyItemHit = everyItemHit && !itemHits[i].empty();
    if (everyItemHit) {
      // The dated item with the fewest hits drives the search: with 5, 2 and 9 hits it is the
      // second. The value items means none found yet, and if all are wildcards the first item
      // drives.
      size_t driver = items;
      for (size_t i = 0; i < items; ++i)
        if (!itemHits[i].front().IsWildcard() && (driver == items || itemHits[i].size() < itemHits[driver].size()))
          driver = i;
      if (driver == items) driver = 0;
      for (size_t h = itemHits[driver].size(); h-- > 0;) {
        const CalcHit g = itemHits[driver][h];
        bool heldByAll = true;
        for (size_t i = 0; i < items && heldByAll; ++i) {
          if (i == driver) continue;
          heldByAll = std::any_of(itemHits[i].begin(), itemHits[i].end(),
                                  [&](const CalcHit& x) { return x.IsWildcard() || x.date == g.date; });
        }
        if (heldByAll && (startDate == 0 || (g.date >= startDate && g.date <= endDate))) results.push_back(g);
      }
    }
  }
  for (size_t i = 0; i < items; ++i) itemHits[i].clear();
}

namespace {

// Runs the item's formula over the stock's bars into the worker's arena; the bars, or none.
bool RunItem(const CalcItem& item, const CStockInfo& stock, KLineFeed feed, CalcScratch& scratch, StockKLines& bars) {
  if (!item.usable || feed == nullptr) return false;
  if (!feed(stock, item.multiplier, item.periodCode, &bars) || bars.count <= 0) return false;
  const double unit = std::max(1, GetPriceUnitOfCode(&stock.m_code));
  // Each run replaces the arena's contents, so an item's lines must be read before the next item
  // runs.
  item.program.Run(scratch.arena, StockBars{bars.records, bars.count, unit, 1.0, 1.0});
  return scratch.arena.Bars() > 0;
}

// The hits of one item for the stock.
void EvaluateItem(const CalcPlan& plan, const CalcItem& item, const CStockInfo& stock, KLineFeed feed,
                  CalcScratch& scratch, std::vector<CalcHit>& hits) {
  StockKLines bars;
  if (!RunItem(item, stock, feed, scratch, bars)) return;
  const int count = scratch.arena.Bars();
  // Without everyBar the earlier entries may still hold another stock's dates; ApplyLineOperator
  // then starts at the last bar and does not read them.
  scratch.dates.resize((size_t)count);
  // Only the bars the operator looks at need their dates: the last one, unless every bar counts.
  for (int i = plan.everyBar ? 0 : count - 1; i < count; ++i) scratch.dates[i] = bars.records[i].nTime;
  // A resolved line wins over the number; otherwise the null line makes the operand a constant.
  auto operand = [&](int line, double number) {
    return line >= 0 ? CalcOperand{item.program.Line(scratch.arena, line), FORMULA_INVALID} : CalcOperand{nullptr, number};
  };
  ApplyLineOperator(item.op, item.program.Line(scratch.arena, item.mainLine), operand(item.secondLine, item.secondNumber),
                    operand(item.thirdLine, item.thirdNumber), scratch.dates.data(), count, plan.everyBar, hits);
}

}  // namespace

// Gives the main line's value at the last bar and ignores the item's operator. Every failure, NaN
// included, comes back as FORMULA_INVALID, so callers have one value to test.
double EvaluateLastValue(const CalcItem& item, const CStockInfo& stock, KLineFeed feed, CalcScratch& scratch) {
  StockKLines bars;
  if (!RunItem(item, stock, feed, scratch, bars)) return FORMULA_INVALID;
  const double* line = item.program.Line(scratch.arena, item.mainLine);
  const double value = line ? line[scratch.arena.Bars() - 1] : FORMULA_INVALID;
  return Valid(value) ? value : FORMULA_INVALID;
}

double StockShareCapital(const CStockInfo& stock) {
  const WORD market = stock.m_code.wMarketType;
  const int kind = market & 0xF;
  // By these masks 0x1100 is an index and has no capital, while 0x1101 is not one.
  const bool index = (market & 0xF000) == 0x1000 && (market & 0x0FF0) != 0 && (kind == 0 || kind == 0xE);
  if (index && kind != 2) return 0.0;
  const CurrentFinance* finance = FindFinanceRecord(&stock.m_code);
  if (finance == nullptr) return 0.0;
  // The finance block's fields 11155 (tradable B capital) and 11157 (total capital), in hundreds.
  const double capital = finance->f[kind == 2 ? 6 : 8];
  return std::isfinite(capital) ? capital * 100 : 0.0;
}

int EvaluateStock(const CalcPlan& plan, const CStockInfo& stock, KLineFeed feed, CalcScratch& scratch,
                  std::vector<CalcHit>& hits) {
  hits.clear();
  const size_t groups = plan.groups.size();
  if (groups == 0) return 0;
  scratch.groupHits.resize(groups);
  for (size_t g = 0; g < groups; ++g) {
    const CalcGroup& group = plan.groups[g];
    std::vector<CalcHit>& results = scratch.groupHits[g];
    results.clear();
    // The list only grows, keeping its buffers between stocks, so it can be longer than the
    // current group.
    scratch.itemHits.resize(std::max(scratch.itemHits.size(), group.items.size()));
    for (size_t i = 0; i < group.items.size(); ++i) {
      scratch.itemHits[i].clear();
      EvaluateItem(plan, group.items[i], stock, feed, scratch, scratch.itemHits[i]);
    }
    // Here the hits keep their bar order, unlike in CombineGroup, which adds them backwards.
    if (group.items.size() == 1) {
      // One item: its hits, less the dated ones outside the task's range.
      for (const CalcHit& hit : scratch.itemHits[0])
        if (group.items[0].kind == CALC_KIND_FIELD || plan.startDate == 0 ||
            (hit.date >= plan.startDate && hit.date <= plan.endDate))
          results.push_back(hit);
      scratch.itemHits[0].clear();
    } else if (group.items.size() > 1) {
      CombineGroup(group, scratch.itemHits, plan.startDate, plan.endDate, results);
    }
  }
  if (groups == 1) {
    hits = scratch.groupHits[0];
    return (int)hits.size();
  }
  // The first group's hits are the ones reported. Each match in any later group adds the hit
  // again: two matches in the second group and one in the third give it three times.
  for (const CalcHit& first : scratch.groupHits[0])
    for (size_t g = 1; g < groups; ++g)
      for (const CalcHit& hit : scratch.groupHits[g])
        if (WindowMatch(plan.groups[g].windowLower, plan.groups[g].windowUpper, first, hit)) hits.push_back(first);
  return (int)hits.size();
}
