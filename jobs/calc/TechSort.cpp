/*
 * Computes the cells of a sort report: price fields, built-in functions and formula lines, read at
 * one end bar per stock. BuildSortPlan turns captions and formulas into columns whose ids come
 * from one shared counter, and the caller sets the plan's dates. EvaluateSortRow then fetches a
 * stock's bars, finds the end bar with FindSortRange and fills the cells by kind of column. The
 * plan is only read at that stage; what changes from stock to stock lives in the caller's scratch,
 * including the data source and argument node of the built-in functions.
 */
#include "jobs/calc/TechSort.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formula/DataBuiltins.h"
#include "formula/Expression.h"
#include "formula/QvDataSource.h"
#include "formula/Values.h"
#include "foundation/PackedDate.h"
#include "grid/reports/GridAnalysis.h"
#include "localdata/Records.h"
#include "market/MarketTable.h"

int FindBarLowerBound(const KLineRecord* bars, int count, int date) {
  if (bars == nullptr || count <= 0) return 0;
  const KLineRecord* at =
      std::lower_bound(bars, bars + count, date, [](const KLineRecord& r, int d) { return r.nTime < d; });
  return (int)(at - bars);
}

int FindBarOnOrBefore(const KLineRecord* bars, int count, int date) {
  if (bars == nullptr || count <= 0 || date > bars[count - 1].nTime) return -1;
  if (date < bars[0].nTime) return 0;
  const int at = FindBarLowerBound(bars, count, date);
  // The checks above keep both indexes in range: the date is not after the last bar, so at is
  // below count, and not before the first, so at - 1 is used only when at is 1 or more. With dates
  // 10, 20, 30, date 25 finds 2 and steps back to 1.
  return bars[at].nTime == date ? at : at - 1;
}

int FindBarOnOrAfter(const KLineRecord* bars, int count, int date) {
  if (bars == nullptr || count <= 0 || date > bars[count - 1].nTime) return -1;
  if (date < bars[0].nTime) return count >= 2 ? 1 : 0;
  return FindBarLowerBound(bars, count, date);
}

SortRange FindSortRange(const KLineRecord* bars, int count, int startDate, int endDate, bool lowerBoundEnd) {
  SortRange range;
  if (bars == nullptr || count <= 0) return range;
  const int start = startDate > 0 ? FindBarOnOrAfter(bars, count, startDate) : 0;
  int end;
  if (lowerBoundEnd) {
    // With dates 10, 20, 30 and end date 25 this gives bar 2, the other branch bar 1. For end date
    // 35 this falls back to the last bar, while the other branch gives -1 and so an empty range.
    end = FindBarLowerBound(bars, count, endDate);
    if (end == count) end = count - 1;
  } else {
    end = FindBarOnOrBefore(bars, count, endDate);
  }
  // One missing end is enough to return the default range, with both ends -1.
  if (start < 0 || end < 0) return range;
  // A start on the first or second bar counts from the first.
  range.start = start <= 1 ? 0 : start;
  range.end = end;
  return range;
}

namespace {

// The report's price captions and the field of the bar each shows.
const struct {
  const char* caption;
  int field;
} kPriceFields[] = {{"开盘价", 0}, {"收盘价", 1}, {"最低价", 2}, {"最高价", 3}, {"成交量", 4}, {"成交额", 5}};

int FieldOfCaption(const CString& caption) {
  for (const auto& f : kPriceFields)
    if (caption == f.caption) return f.field;
  // A caption must match exactly; with -1 and no function, BuildSortPlan adds no column for it.
  return -1;
}

double FieldValue(const KLineRecord& bar, int field, double unit) {
  switch (field) {
    // unit is a double, so the division keeps the decimals: 1234 with unit 100 gives 12.34.
    case 0: return bar.nOpen / unit;
    case 1: return bar.nClose / unit;
    case 2: return bar.nLow / unit;
    case 3: return bar.nHigh / unit;
    case 4: return (double)bar.nVolume;
    // The grid multiplies the amount column by the price unit again.
    default: return bar.nAmount / unit;
  }
}

// The first argument's number: the day count of a strength or interval column.
bool ConstantArgument(const PtrArrayHolder* arguments, double* value) {
  const ExpNode* node = arguments ? ArgumentNode(arguments, 0) : nullptr;
  // Without a constant first argument, value is left alone, so the column keeps its default day
  // count of 0.
  if (node == nullptr || node->op != OP_CONST) return false;
  *value = node->payload.number;
  return true;
}

}  // namespace

// A worker's own data source and argument: the job passes each stock's bar count through the
// argument, so the report's nodes are never written from a worker.
struct SortFunctionScratch {
  DataSourceHolder holder{new CQvDataSource(nullptr, SOURCE_HAS_DATES)};
  CExpression formula;
  // One node serves every function column; its number is rewritten before each call.
  ExpNode* argument = NewConstNode(0);
  PtrArrayHolder arguments;
  SingleCodeRequest request{};

  SortFunctionScratch() {
    formula.SetDataSourceHolder(&holder);
    arguments.Add(argument);
  }
  ~SortFunctionScratch() {
    // The formula only borrows the holder, which is a member here, so it is detached before the
    // members are destroyed.
    formula.SetDataSourceHolder(nullptr);
    FreeTree(argument);
  }
  // A copy would share the argument node, and both destructors would free it.
  SortFunctionScratch(const SortFunctionScratch&) = delete;
  SortFunctionScratch& operator=(const SortFunctionScratch&) = delete;
};

namespace {

constexpr int kStatusDate = -30000;

// The built-in columns over bars 0..end of the stock; the stock's finance block is asked for once.
void EvaluateFunctionColumns(const SortPlan& plan, const CStockInfo& stock, const StockKLines& bars, SortRange range,
                             double unit, CalcScratch& scratch, std::vector<std::pair<int, double>>& cells,
                             std::vector<std::pair<int, CString>>* texts) {
  // Made at the first stock that needs it and kept in the scratch, so later stocks reuse the same
  // data source.
  if (!scratch.sortFunctions) scratch.sortFunctions = std::make_shared<SortFunctionScratch>();
  SortFunctionScratch& f = *scratch.sortFunctions;
  CQvDataSource* source = f.holder.source;
  f.request.code = stock.m_code;
  source->SetCodeRecord(&f.request, 6);
  source->SetStockInfo(const_cast<CStockInfo*>(&stock));
  source->QueryFinanceRecord(&stock.m_code);
  // Amounts in the unit the price columns use: the report scales the amount column back.
  source->SetData(bars.records, range.end + 1, 1, unit, 0, unit, -1, 0, FALSE);
  // Both ends count: start 2 and end 6 make 5 bars.
  const int rangeBars = range.end - range.start + 1;
  for (const SortColumn& column : plan.columns) {
    if (column.function == nullptr) continue;
    // With a start date, the length of the range replaces the column's own day count, so it can
    // differ between stocks.
    f.argument->payload.number = plan.startDate > 0 ? (double)rangeBars : column.argument;
    CalcSeries slot(4u);
    slot.index = range.end;
    double value = FORMULA_INVALID;
    const int status = column.function->Calc(&f.formula, column.hasArgument ? &f.arguments : nullptr, &slot, &value);
    if (value == FORMULA_INVALID || std::isnan(value)) continue;
    if (status == kStatusDate) {
      // A caller that passes no texts loses the date, which must not appear among the numeric
      // cells.
      if (texts) {
        CString text;
        text.Format("%.0f", value);
        texts->emplace_back(column.id, text);
      }
    } else {
      cells.emplace_back(column.id, value);
    }
  }
  // The source outlives this stock but the bars belong to the caller, so its pointer to them is
  // cleared.
  source->SetData(nullptr, 0, 0, 0, -1, 0, -1, 0, FALSE);
}

}  // namespace

void BuildSortPlan(SortPlan& plan, CPtrArray* captions, const CPtrArray* formulas, FormulaFinder find, int* counter,
                   CPtrArray* registered, CStringArray* refused) {
  plan.columns.clear();
  plan.programs.clear();
  const int dayPeriod = 6;
  // If the period lookup fails, these fixed values are used in its place.
  if (!GetPeriodInfo(dayPeriod, &plan.multiplier, &plan.periodCode)) plan.periodCode = 16, plan.multiplier = 1;
  for (INT_PTR i = 0; captions && i < captions->GetSize(); ++i) {
    auto* caption = static_cast<AnalysisCaption*>(captions->GetAt(i));
    if (caption == nullptr) continue;
    // The id is used up even when the caption yields no column, so the ids of the columns can have
    // gaps.
    caption->id = (*counter)++;
    SortColumn column;
    column.id = caption->id;
    if (caption->calculation) {
      column.function = caption->calculation;
      column.hasArgument = caption->arguments != nullptr;
      ConstantArgument(caption->arguments, &column.argument);
    } else {
      column.field = FieldOfCaption(caption->caption);
    }
    if (column.field >= 0 || column.function) plan.columns.push_back(column);
  }
  for (INT_PTR f = 0; formulas && f < formulas->GetSize(); ++f) {
    const auto* info = static_cast<const FormulaItemInfo*>(formulas->GetAt(f));
    if (info == nullptr) continue;
    CExpression* formula = find ? find(info->name, info->value) : nullptr;
    auto program = std::make_unique<CCompiledFormula>();
    if (formula == nullptr || !program->Compile(formula)) {
      if (refused) refused->Add(info->name + ": " + (formula ? CString(program->Reason().c_str()) : CString("no such formula")));
      continue;
    }
    // Lines that are not outputs get neither a caption nor an id.
    const std::vector<bool> output = FormulaOutputLines(formula, program->GetLineCount());
    for (int line = 0; line < program->GetLineCount(); ++line) {
      if (!output[line]) continue;
      auto* caption = new AnalysisCaption;
      const CString& name = program->GetLineName(line);
      // Formula KDJ with line K becomes "KDJ.K"; a line named NONE, in upper or lower case, gives
      // just "KDJ".
      caption->caption = name.CompareNoCase("NONE") == 0 ? info->name : info->name + "." + name;
      caption->id = (*counter)++;
      // The new caption is not freed here, and registered must not be null once a formula has an
      // output line.
      registered->Add(caption);
      SortColumn column;
      column.id = caption->id;
      // This is the index the program gets at the push_back below. Refused formulas are not
      // stored, so if the first is refused, the second has index 0.
      column.formula = (int)plan.programs.size();
      column.line = line;
      plan.columns.push_back(column);
    }
    plan.programs.push_back(std::move(program));
  }
}

void EvaluateSortRow(const SortPlan& plan, const CStockInfo& stock, KLineFeed feed, CalcScratch& scratch,
                     std::vector<std::pair<int, double>>& cells, std::vector<std::pair<int, CString>>* texts) {
  cells.clear();
  if (texts) texts->clear();
  StockKLines bars;
  if (feed == nullptr || !feed(stock, plan.multiplier, plan.periodCode, &bars) || bars.count <= 0) return;
  const SortRange range = FindSortRange(bars.records, bars.count, plan.startDate, plan.endDate, plan.lowerBoundEnd);
  // No end bar means no cells at all, not even prices.
  if (range.end < 0) return;
  const double unit = std::max(1, GetPriceUnitOfCode(&stock.m_code));
  const int end = range.end;
  for (const SortColumn& column : plan.columns)
    if (column.field >= 0) cells.emplace_back(column.id, FieldValue(bars.records[end], column.field, unit));
  // Plans without function columns skip the set-up of the data source and the finance query.
  if (std::any_of(plan.columns.begin(), plan.columns.end(), [](const SortColumn& c) { return c.function != nullptr; }))
    EvaluateFunctionColumns(plan, stock, bars, range, unit, scratch, cells, texts);
  // Each formula over the bars up to the end one; its lines' values at that bar.
  for (size_t f = 0; f < plan.programs.size(); ++f) {
    const CCompiledFormula& program = *plan.programs[f];
    // All programs share one arena, so a program's lines are read right after its run. With end 4
    // it gets bars 0 to 4, and its result is at index 4.
    program.Run(scratch.arena, StockBars{bars.records, end + 1, unit, 1.0, 1.0});
    // A run that did not cover all these bars has no reliable value at index end, so its columns
    // stay empty.
    if (scratch.arena.Bars() != end + 1) continue;
    for (const SortColumn& column : plan.columns) {
      if (column.formula != (int)f) continue;
      const double value = program.Line(scratch.arena, column.line)[end];
      // Cells come out by kind, not in plan order, so a reader must match them by id.
      if (value != FORMULA_INVALID && !std::isnan(value)) cells.emplace_back(column.id, value);
    }
  }
}
