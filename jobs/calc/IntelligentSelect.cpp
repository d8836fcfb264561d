/*
 * Tests a plan's conditions on the bars before a given date, and writes stock codes to an ini
 * section. EvaluateSmartStock walks the plan's items and either asks EvaluateAsOfItem for hits or
 * reads the main line's last value. Both ways run a formula through RunAsOf, which fetches bars
 * from the feed, cuts them to the window and leaves the lines in the scratch arena, where the
 * caller reads them before the next item runs. Field conditions skip the bars and use the finance
 * record.
 */
#include "jobs/calc/IntelligentSelect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/ProgramPaths.h"
#include "jobs/calc/TechSort.h"
#include "localdata/Records.h"
#include "market/CurrentFinance.h"
#include "market/FieldValues.h"
#include "market/MarketTable.h"

namespace {

// NaN differs from every number, so it would pass the two comparisons and needs its own test.
bool HasValue(double v) { return v != FORMULA_INVALID && v != INVALID_FIELD_VALUE && !std::isnan(v); }

// A field condition against the stock's current finance value of that field id.
bool FieldHolds(const CalcItem& item, const CStockInfo& stock) {
  const CurrentFinance* finance = FindFinanceRecord(&stock.m_code);
  if (finance == nullptr || item.condition == nullptr) return false;
  // The condition's text holds the field id as decimal digits.
  const double value = GetExtraFieldValue(finance, atoi(item.condition->text));
  return HasValue(value) && TestFieldValue(item.op, value, item.condition->marks.first, item.condition->marks.second);
}

}  // namespace

AsOfWindow FindAsOfWindow(const KLineRecord* bars, int count, int asOfDate, int lastBars) {
  AsOfWindow window;
  if (bars == nullptr || count <= 0) return window;
  const int before = FindBarLowerBound(bars, count, asOfDate);  // bars strictly before the date
  if (before <= 0) return window;
  // With bar dates 10, 20, 30, 40 and date 30, before is 2: lastBars 1 gives first 1 and count 1,
  // while lastBars 0 or 5 gives first 0 and count 2.
  window.count = lastBars > 0 ? std::min(lastBars, before) : before;
  window.first = before - window.count;
  return window;
}

namespace {

// Runs the item over the stock's bars before the date; the bars run (0: none) and their first.
int RunAsOf(const CalcItem& item, const CStockInfo& stock, KLineFeed feed, CalcScratch& scratch, int asOfDate,
            int lastBars, const KLineRecord** first) {
  StockKLines bars;
  if (!item.usable || feed == nullptr || !feed(stock, item.multiplier, item.periodCode, &bars)) return 0;
  const AsOfWindow window = FindAsOfWindow(bars.records, bars.count, asOfDate, lastBars);
  if (window.count <= 0) return 0;
  // The floor of 1 keeps a zero price unit from becoming a divisor.
  const double unit = std::max(1, GetPriceUnitOfCode(&stock.m_code));
  *first = bars.records + window.first;
  // The program gets the window alone, so a formula that looks further back than lastBars finds no
  // earlier bars.
  item.program.Run(scratch.arena, StockBars{*first, window.count, unit, 1.0, 1.0});
  return scratch.arena.Bars();
}

}  // namespace

int EvaluateAsOfItem(const CalcPlan& plan, const CalcItem& item, const CStockInfo& stock, KLineFeed feed,
                     CalcScratch& scratch, int asOfDate, int lastBars, std::vector<CalcHit>& hits) {
  hits.clear();
  if (item.kind == CALC_KIND_FIELD) {
    // A field condition belongs to no bar, so its single hit carries -1 in both places.
    if (FieldHolds(item, stock)) hits.push_back(CalcHit{-1, -1});
    return (int)hits.size();
  }
  const KLineRecord* first = nullptr;
  const int ran = RunAsOf(item, stock, feed, scratch, asOfDate, lastBars, &first);
  const double* main = ran > 0 ? item.program.Line(scratch.arena, item.mainLine) : nullptr;
  if (main == nullptr) return 0;
  // dates[i] must belong to the same bar as main[i], so both have the length that was run.
  scratch.dates.resize((size_t)ran);
  for (int i = 0; i < ran; ++i) scratch.dates[i] = first[i].nTime;
  // An operand is another line of the same program when its index is 0 or more, otherwise the
  // fixed number.
  auto operand = [&](int line, double number) {
    return line >= 0 ? CalcOperand{item.program.Line(scratch.arena, line), FORMULA_INVALID} : CalcOperand{nullptr, number};
  };
  return ApplyLineOperator(item.op, main, operand(item.secondLine, item.secondNumber),
                           operand(item.thirdLine, item.thirdNumber), scratch.dates.data(), ran, plan.everyBar, hits);
}

void EvaluateSmartStock(const CalcPlan& plan, const CStockInfo& stock, KLineFeed feed, CalcScratch& scratch,
                        int asOfDate, int lastBars, bool valueMode, SmartOutcome& outcome) {
  outcome.held.clear();
  outcome.value = FORMULA_INVALID;
  std::vector<CalcHit> hits;
  for (const CalcGroup& group : plan.groups) {
    for (const CalcItem& item : group.items) {
      if (!valueMode) {
        outcome.held.push_back(EvaluateAsOfItem(plan, item, stock, feed, scratch, asOfDate, lastBars, hits) > 0 ? 1 : 0);
        continue;
      }
      // The value as of the date: the main line at the last bar before it.
      outcome.value = FORMULA_INVALID;
      // Value mode still adds one entry per item, which keeps held aligned with the plan's items.
      outcome.held.push_back(0);
      const KLineRecord* first = nullptr;
      const int ran = item.kind == CALC_KIND_FIELD ? 0 : RunAsOf(item, stock, feed, scratch, asOfDate, lastBars, &first);
      const double* main = ran > 0 ? item.program.Line(scratch.arena, item.mainLine) : nullptr;
      if (main && HasValue(main[ran - 1])) outcome.value = main[ran - 1];
    }
  }
}

CString GetIntelligentSelectPath() { return GetSpecialPath(SF_SETTING) + "IntelligentSelect.ini"; }

BOOL WriteIntelligentSelectSection(LPCSTR formulaName, const std::vector<CString>& codes) {
  const CString section = formulaName ? formulaName : "";
  // A section name with brackets or line breaks would end up as another section.
  if (section.IsEmpty() || section.FindOneOf("[]\r\n") >= 0) return FALSE;
  const CString path = GetIntelligentSelectPath();
  ::WritePrivateProfileString(section, nullptr, nullptr, path);
  // The old section is already removed here, so an empty selection leaves no codes from an earlier
  // run.
  if (codes.empty()) return TRUE;
  // One write of the whole section: "600000=\0" ... "\0".
  std::string text;
  for (const CString& code : codes) {
    text.append((LPCSTR)code, (size_t)code.GetLength());
    text.append("=", 1);
    text.push_back('\0');
  }
  // The API reads strings until an empty one, so the list needs this second zero: codes 600000 and
  // 000001 become "600000=", zero, "000001=", zero, zero.
  text.push_back('\0');
  return ::WritePrivateProfileSection(section, text.data(), path);
}
