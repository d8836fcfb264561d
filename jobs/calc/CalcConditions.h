#pragma once
// Conditions of a calculation job: each condition line of a task becomes a group of items, one item
// per formula. An item is compiled once per job and then tested stock after stock on any worker:
// the formula's lines run through the compiled engine over the stock's bars, and its operator
// records the bars where it holds. The items of a group are combined (all or any of them), and
// several groups are joined by a window of days.
#include <memory>
#include <string>
#include <vector>

#include "formula/CompiledFormula.h"
#include "formula/ConditionRecords.h"
#include "jobs/calc/CalcResults.h"

class CExpression;
class CStockInfo;

// The operators of a condition (the operator byte of FormulaItemInfo).
enum : BYTE {
  CALC_OP_GREATER = 0,
  CALC_OP_LESS = 1,
  CALC_OP_EQUAL = 2,
  CALC_OP_BETWEEN = 3,
  CALC_OP_CROSS_UP = 4,
  CALC_OP_CROSS_DOWN = 5,
  CALC_OP_TRUE = 8,
  CALC_OP_TRADING_SIGNAL = 9,
  CALC_OP_TRUE_TOO = 10,
};
constexpr int CALC_KIND_FIELD = 18;  // a quote or finance field: no time series

// One value a test reads at each bar: a line of the formula, or a number.
struct CalcOperand {
  const double* line = nullptr;
  double number = FORMULA_INVALID;
  double At(int bar) const { return line ? line[bar] : number; }
};

// Records a hit {date, bar} for each bar where the operator holds (every-bar mode) or for the last
// bar only; the number of hits. `second` is the other value (the low bound of "between", the exit
// line of a trading signal), `third` the high bound. Any other operator gives none.
int ApplyLineOperator(BYTE op, const double* main, const CalcOperand& second, const CalcOperand& third,
                      const int* dates, int count, bool everyBar, std::vector<CalcHit>& hits);

// A kind-18 test of a field's value against the operands as written: the value and the numbers
// compare as "%.3f" texts read back, as a person typed them.
bool TestFieldValue(BYTE op, double value, LPCSTR first, LPCSTR second);

// True when `hit`'s date lies between `lowerDays` and `upperDays` days before `first`'s (both 0:
// the same day). Dates are YYYYMMDD; a wildcard matches any.
bool WindowMatch(int lowerDays, int upperDays, const CalcHit& first, const CalcHit& hit);

// A formula of a group, ready for the job: looked up and compiled once, then only read.
struct CalcItem {
  const FormulaItemInfo* condition = nullptr;
  int kind = 0;
  BYTE op = 0;
  SHORT multiplier = 1;
  WORD periodCode = 0;
  bool periodSet = false;
  CCompiledFormula program;
  bool usable = false;  // found and compiled: without, the item never hits
  std::string why;      // why not, for the run log
  int mainLine = -1;
  int secondLine = -1, thirdLine = -1;  // operand lines (or the exit line of a signal)
  double secondNumber = FORMULA_INVALID, thirdNumber = FORMULA_INVALID;
};

struct CalcGroup {
  int windowLower = 0;
  int windowUpper = 0;
  bool all = false;
  std::vector<CalcItem> items;
};

// The conditions of a job and what bounds their dates.
struct CalcPlan {
  std::vector<CalcGroup> groups;
  int startDate = 0;  // 0: no lower bound
  int endDate = 0;
  bool everyBar = false;
};

// Which lines of the compiled formula are output lines (by the program's line index).
std::vector<bool> FormulaOutputLines(CExpression* formula, int lines);

// Finds a formula by name and kind (the job's name map); null when there is none.
using FormulaFinder = CExpression* (*)(LPCSTR name, int kind);

// Groups of a single formula (one group {start, end, any}) or of a condition set (one group per
// condition line; both window fields 0 take the task's start and end values).
void BuildGroups(CalcPlan& plan, const FormulaItemInfo* single, const ConditionGroup* set, FormulaFinder find);
// Readable text of the conditions ("1.下列条件同时成立\r\n1.1..."), kept for the chart's hint.
CString DescribeConditions(const CalcPlan& plan);

// Bars of one stock in one period, as the job's feed lends them (valid until the feed's next call
// on the same thread).
struct StockKLines {
  const KLineRecord* records = nullptr;
  int count = 0;
};
// Loads a stock's bars of a period on a worker thread; false when there are none.
using KLineFeed = bool (*)(const CStockInfo& stock, SHORT multiplier, WORD periodCode, StockKLines* out);
// The local store's files (merged to the period as the charts have them).
bool LoadStoreKLines(const CStockInfo& stock, SHORT multiplier, WORD periodCode, StockKLines* out);

struct SortFunctionScratch;
// What one worker keeps from stock to stock.
struct CalcScratch {
  SeriesArena arena;
  std::shared_ptr<SortFunctionScratch> sortFunctions;  // made by the technical sort on first use
  std::vector<int> dates;
  std::vector<std::vector<CalcHit>> itemHits;
  std::vector<std::vector<CalcHit>> groupHits;
};

// The value of the item's line at the stock's last bar: FORMULA_INVALID when the item cannot run, the
// stock has no bars or the value is not valid.
double EvaluateLastValue(const CalcItem& item, const CStockInfo& stock, KLineFeed feed, CalcScratch& scratch);

// The stock's share capital in shares from the current finance table (the tradable capital for B
// shares); 0 for an index or a stock without finance data.
double StockShareCapital(const CStockInfo& stock);

// Tests the stock against every group; the stock's hits go to `hits` (the first group's hits, or
// with several groups one copy of a first-group hit per match). Returns their number.
int EvaluateStock(const CalcPlan& plan, const CStockInfo& stock, KLineFeed feed, CalcScratch& scratch,
                  std::vector<CalcHit>& hits);

// The hits of a group of two or more items: with `all`, the dates every item holds (a wildcard
// holds everywhere), driven by the item with the fewest dated hits; otherwise every hit of every
// item. Hits of dated items outside [start, end] go when start is set. The items' hits are used up.
void CombineGroup(const CalcGroup& group, std::vector<std::vector<CalcHit>>& itemHits, int startDate, int endDate,
                  std::vector<CalcHit>& results);
