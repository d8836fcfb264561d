#pragma once
// The technical sort: for every stock of the range, the values of a set of columns at the end bar
// of a date range: the price columns of the report (the bar's open, close, low, high, volume and
// amount), the columns that name a built-in function of the formula library with a day count
// (the strength and interval reports), and the column outputs of the chosen indicator formulas.
// The report grid orders the rows; the job only computes them.
#include <memory>
#include <utility>
#include <vector>

#include "jobs/calc/CalcConditions.h"

struct KLineRecord;
class CFunExpresion;

// Bar searches on bars sorted by date (YYYYMMDD).
// The first bar not before the date; the bar count when every bar is earlier.
int FindBarLowerBound(const KLineRecord* bars, int count, int date);
// The bar of the date, else the last one before it; 0 for a date before the first bar, -1 for one
// after the last.
int FindBarOnOrBefore(const KLineRecord* bars, int count, int date);
// The bar of the date, else the first one after it; -1 for a date after the last bar; for a date
// before the first bar 1 when there are two bars or more (0 for one).
int FindBarOnOrAfter(const KLineRecord* bars, int count, int date);

// The bars of a stock the sort reads: start and end bar, both -1 when the stock gets empty cells.
struct SortRange {
  int start = -1;
  int end = -1;
};
// `lowerBoundEnd`: the end is the first bar not before the end date (the last bar when none is),
// else the bar on or before it. A start date of 0 starts at the first bar.
SortRange FindSortRange(const KLineRecord* bars, int count, int startDate, int endDate, bool lowerBoundEnd);

// One column of the sort: a price field of the end bar, a built-in function over the bars up to the
// end bar, or an output line of an indicator.
struct SortColumn {
  int id = -1;
  int field = -1;    // 0..5 open, close, low, high, volume, amount; -1 for a function or a formula line
  int formula = -1;  // index into the plan's programs
  int line = -1;
  CFunExpresion* function = nullptr;
  bool hasArgument = false;
  double argument = 0;  // the day count; a range with a start date passes its own bar count
};

// What a worker keeps for the built-in functions: the data source they read and their argument.
struct SortFunctionScratch;

struct SortPlan {
  std::vector<SortColumn> columns;
  std::vector<std::unique_ptr<CCompiledFormula>> programs;
  int startDate = 0;
  int endDate = 0;
  bool lowerBoundEnd = false;
  SHORT multiplier = 1;
  WORD periodCode = 0;
};

// Columns of the plan: each caption of the report's column list (ids from the counter, written
// back into the captions): its built-in function when it names one, else its price field; and each column output of each formula the finder knows (a caption
// "name.line", or the name alone for a line named NONE, added to `registered` with its id). The
// lines of the formulas that could not be prepared, for the run log, go to `refused`.
void BuildSortPlan(SortPlan& plan, CPtrArray* captions, const CPtrArray* formulas, FormulaFinder find, int* counter,
                   CPtrArray* registered, CStringArray* refused);

// The cells of one stock: (column id, value) of every valid value at its end bar; none when the
// stock has no bars in the range. A function that marks its value as a date (status -30000) gives
// the text "%.0f" in `texts` instead.
void EvaluateSortRow(const SortPlan& plan, const CStockInfo& stock, KLineFeed feed, CalcScratch& scratch,
                     std::vector<std::pair<int, double>>& cells,
                     std::vector<std::pair<int, CString>>* texts = nullptr);
