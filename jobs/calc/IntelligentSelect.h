#pragma once
// The intelligent selection (task flag 0x8000): conditions tested as of a past date, on the bars
// before it only (the last N of them, or all). In condition mode each formula keeps the stocks it
// held for, written to "IntelligentSelect.ini" (a section per formula, a key per stock code); in
// value mode the job reports each stock's value of the formula.
#include <vector>

#include "jobs/calc/CalcConditions.h"

// The bars an as-of selection uses: [first, first + count), all before the as-of date; count 0
// when there are none (the as-of date on or before the first bar).
struct AsOfWindow {
  int first = 0;
  int count = 0;
};
// `lastBars` 0: every bar before the date; else at most that many of them. Bars on or after the
// as-of date are never used, whatever the number asked for.
AsOfWindow FindAsOfWindow(const KLineRecord* bars, int count, int asOfDate, int lastBars);

// The hits of one item on the stock's bars before the date (a field condition: the wildcard when it
// holds); their number.
int EvaluateAsOfItem(const CalcPlan& plan, const CalcItem& item, const CStockInfo& stock, KLineFeed feed,
                     CalcScratch& scratch, int asOfDate, int lastBars, std::vector<CalcHit>& hits);

// One stock's outcome: per item of the plan (groups in order, items in order) whether it held, and
// the value of the last item's main line at the last bar used (FORMULA_INVALID when none).
struct SmartOutcome {
  std::vector<char> held;
  double value = FORMULA_INVALID;
};
void EvaluateSmartStock(const CalcPlan& plan, const CStockInfo& stock, KLineFeed feed, CalcScratch& scratch,
                        int asOfDate, int lastBars, bool valueMode, SmartOutcome& outcome);

// Replaces the section of the formula in the settings folder's "IntelligentSelect.ini" by the
// codes (each a key with an empty value); the file is made when it is missing. FALSE when the
// name cannot be a section.
BOOL WriteIntelligentSelectSection(LPCSTR formulaName, const std::vector<CString>& codes);
CString GetIntelligentSelectPath();
