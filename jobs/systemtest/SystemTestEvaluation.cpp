/*
 * Turns a tested stock's trades into a statistics record, condenses such records into a
 * market-wide summary, and shows trades, results and parameter combinations in list controls.
 * EvaluateStockTest combines the trades with the shared test globals, which must hold the capital,
 * cost rate and period beforehand. SummariseResults zeroes the summary, passes each result through
 * AccumulateResult and then turns part of the sums into means. For display, a Setup function lays
 * out the columns first, and the Fill and Add functions then write cells by those column numbers.
 */
#include "jobs/systemtest/SystemTestEvaluation.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstring>

#include "formula/Expression.h"
#include "mfc/ListCtrl.h"

namespace {

enum class Run { None, Winning, Losing };

// Guards a divisor: zero becomes 1, so a test without capital or position doesn't divide by zero.
double OrOne(double value) { return value == 0 ? 1 : value; }

// Counters of stored results are summed without overflowing int: a sum past its range stays at
// the range's end.
void AddCapped(int& sum, int value) {
  // Widening to 64 bits first keeps the addition itself from overflowing before the clamp.
  const int64_t total = (int64_t)sum + value;
  sum = (int)std::clamp<int64_t>(total, INT_MIN, INT_MAX);
}

// Joins the two code halves back into eight bytes. The text starts at the third byte and stops at
// a NUL or after six characters, so a six-character code needs no terminator.
CString CodeText(const TestResultRecord& result) {
  char code[8];
  std::memcpy(code, &result.codeFirst, 4);
  std::memcpy(code + 4, &result.codeSecond, 4);
  return CString(code + 2, (int)strnlen(code + 2, 6));
}

void ClearList(CListCtrl& list, CImageList* images, DWORD style) {
  if (images) list.SetImageList(images, LVSIL_SMALL);
  list.SetExtendedStyle(list.GetExtendedStyle() | style);
  list.DeleteAllItems();
  // Column 0 is deleted repeatedly because the remaining columns move down by one; the loop ends
  // when a deletion fails, with 300 as a bound.
  for (int i = 0; i < 300 && list.DeleteColumn(0); ++i) {
  }
}

void AddColumns(CListCtrl& list, std::initializer_list<std::pair<LPCSTR, int>> columns) {
  int index = 0;
  for (const auto& [title, width] : columns) {
    list.InsertColumn(index, title, index == 0 ? LVCFMT_CENTER : LVCFMT_RIGHT, width);
    ++index;
  }
}

// Returns the new row's index, or -1 on failure, which callers check before filling further cells.
// `data` is the value SortItems hands to ByItemData.
int AppendRow(CListCtrl& list, LPCSTR text, int image, LPARAM data) {
  return list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, list.GetItemCount(), text, 0, 0, image, data);
}

void SetCell(CListCtrl& list, int row, int column, LPCSTR format, double value) {
  CString text;
  text.Format(format, value);
  list.SetItemText(row, column, text);
}

void FillResultCells(CListCtrl& list, int row, const TestResultRecord& result) {
  SetCell(list, row, 1, "%.2f%%", result.profitRate);
  SetCell(list, row, 2, "%.2f%%", result.annualReturn);
  SetCell(list, row, 3, "%.2f%%", result.winRate);
  CString trades;
  trades.Format("%d次", result.closingTrades);
  list.SetItemText(row, 4, trades);
  SetCell(list, row, 5, "%.2f%%", result.successRate);
}

// Compares instead of subtracting, so distant values can't overflow the int result. Trade rows
// carry their YYYYMMDD date, whose numeric order is time order.
int CALLBACK ByItemData(LPARAM first, LPARAM second, LPARAM) { return first < second ? -1 : first > second ? 1 : 0; }

}  // namespace

TestResultRecord EvaluateStockTest(const StockTestRecord& record) {
  const SystemTestGlobals& globals = GetSystemTestGlobals();
  TestResultRecord r{};
  double position = 0, deployed = 0, openBuys = 0, largest = 0, volumeSum = 0;
  double holdingDays = 0, winningDays = 0, losingDays = 0;
  Run run = Run::None;
  int winningRun = 0, losingRun = 0;
  for (const TestTradeRecord& trade : record.trades) {
    const double value = (double)trade.volume * trade.price;
    // Turnover and costs are added before the branches, so a period-end close that is skipped
    // below still counts in them.
    r.turnover += value;
    r.costs += value * globals.costRate;
    if (trade.type == TRADE_BUY) {
      position += value;
      deployed += value;
      openBuys += value;
      continue;
    }
    // When the final close is excluded, the buys since the last counted close leave `deployed`
    // again. With closed buys of 10000 and open buys of 4000 it falls from 14000 to 10000.
    if (trade.type == TRADE_PERIOD_END && globals.includeFinalClose == 0) {
      deployed -= openBuys;
      openBuys = 0;
      continue;
    }
    openBuys = 0;
    // Buys add up until a counted close: 100 shares at 10 and 100 at 12 make a position of 2200,
    // which must be compared before it is cleared.
    largest = std::max(largest, position);
    position = 0;
    volumeSum += trade.volume;
    r.largestClosingVolume = std::max(r.largestClosingVolume, (double)trade.volume);
    // A profit of exactly 0 falls into the losing branch, so winning and losing trades together
    // make up closingTrades.
    if (trade.profit > 0) {
      ++r.winningTrades;
      r.grossProfit += trade.profit;
      r.largestProfit = std::max(r.largestProfit, trade.profit);
      winningDays += trade.days;
      // A run is recorded when the opposite outcome ends it. Profits of 5, 3, -2, 4 give a longest
      // winning run of 2, recorded at the -2.
      if (run == Run::Losing) r.longestLosingRun = std::max(r.longestLosingRun, losingRun);
      winningRun = run == Run::Winning ? winningRun + 1 : 1;
      run = Run::Winning;
    } else {
      ++r.losingTrades;
      r.grossLoss += trade.profit;
      r.largestLoss = std::min(r.largestLoss, trade.profit);
      losingDays += trade.days;
      if (run == Run::Winning) r.longestWinningRun = std::max(r.longestWinningRun, winningRun);
      losingRun = run == Run::Losing ? losingRun + 1 : 1;
      run = Run::Losing;
    }
    ++r.closingTrades;
    holdingDays += trade.days;
  }
  // The run still open after the last trade has met no opposite close, so it is recorded here.
  if (run == Run::Winning) r.longestWinningRun = std::max(r.longestWinningRun, winningRun);
  if (run == Run::Losing) r.longestLosingRun = std::max(r.longestLosingRun, losingRun);

  const int n = r.closingTrades;
  const double trades = n ? n : 1;
  const double capital = OrOne(globals.initialCapital);
  r.averagePosition = deployed / capital / trades * 100;
  r.largestPosition = largest / capital * 100;
  r.averageClosingVolume = volumeSum / trades;
  // The largest position plus costs is the base of the profit rate: 10000 at a cost rate of 0.0035
  // gives 10035, on which a net profit of 1003.5 is 10%.
  r.largestPositionWithCosts = largest * (1 + globals.costRate);
  const double q = OrOne(r.largestPositionWithCosts);
  r.netProfit = r.grossProfit + r.grossLoss;
  r.profitRate = r.netProfit / q * 100;
  // A bar counts as 0.004 of a year, so 250 bars make one year. Without bars the span would be 0,
  // hence the fallback to one year before the divisions below.
  double years = (float)(record.barCount * 0.004);
  if (std::fabs(years) < 0.001) years = 1;
  r.averageDays = holdingDays / trades;
  r.averageWinningDays = winningDays / (r.winningTrades ? r.winningTrades : 1);
  r.averageLosingDays = losingDays / (r.losingTrades ? r.losingTrades : 1);
  r.tradesPerYear = n / years;
  r.winRate = r.winningTrades * 100.0 / trades;
  // Annual figures are plain divisions without compounding: 30% over 500 bars, two years, is 15%.
  r.annualReturn = r.profitRate / years;
  r.annualReturnOnLargest = (record.finalEquity - globals.initialCapital) * 100 / (years * q);
  const double start = OrOne(record.periodStartValue);
  r.holdingReturn = (record.periodEndValue - start) / start * 100;
  r.annualHoldingReturn = r.holdingReturn / years;
  std::memcpy(&r.codeFirst, &record.code, 4);
  std::memcpy(&r.codeSecond, reinterpret_cast<const char*>(&record.code) + 4, 4);
  r.initialCapital = globals.initialCapital;
  r.periodStart = globals.periodStart;
  r.periodEnd = globals.periodEnd;
  r.barCount = record.barCount;
  r.peakValue = record.peakValue;
  r.troughValue = record.troughValue;
  r.signalCount = record.signalCount;
  const double signals = record.signalCount ? record.signalCount : 1;
  r.successRate = record.counters[0] * 100.0 / signals;
  for (int i = 0; i < 4; ++i) r.counterRates[i] = record.counters[i + 1] * 100.0 / signals;
  return r;
}

// Expects a summary that started zeroed and counts the results in codeFirst. Averages and rates
// are bare sums until SummariseResults divides them.
void AccumulateResult(TestResultRecord& s, const TestResultRecord& r) {
  ++s.codeFirst;
  for (auto field : {&TestResultRecord::netProfit, &TestResultRecord::profitRate, &TestResultRecord::grossProfit,
                     &TestResultRecord::grossLoss, &TestResultRecord::tradesPerYear, &TestResultRecord::averageDays,
                     &TestResultRecord::averageWinningDays, &TestResultRecord::averageLosingDays,
                     &TestResultRecord::initialCapital, &TestResultRecord::largestPositionWithCosts,
                     &TestResultRecord::annualReturn, &TestResultRecord::annualReturnOnLargest,
                     &TestResultRecord::holdingReturn, &TestResultRecord::annualHoldingReturn,
                     &TestResultRecord::turnover, &TestResultRecord::costs, &TestResultRecord::averagePosition,
                     &TestResultRecord::averageClosingVolume, &TestResultRecord::successRate,
                     &TestResultRecord::signalCount})
    s.*field += r.*field;
  for (int i = 0; i < 4; ++i) s.counterRates[i] += r.counterRates[i];
  AddCapped(s.closingTrades, r.closingTrades);
  AddCapped(s.winningTrades, r.winningTrades);
  AddCapped(s.losingTrades, r.losingTrades);
  AddCapped(s.barCount, r.barCount);
  // Weights the win rate by trades: 10 trades at 60% and 30 at 20% add up to 1200, which
  // SummariseResults divides by 40 to get 30%.
  s.winRate += r.closingTrades * r.winRate;
  s.largestProfit = std::max(s.largestProfit, r.largestProfit);
  s.longestWinningRun = std::max(s.longestWinningRun, r.longestWinningRun);
  s.longestLosingRun = std::max(s.longestLosingRun, r.longestLosingRun);
  s.peakValue = std::max(s.peakValue, r.peakValue);
  s.largestPosition = std::max(s.largestPosition, r.largestPosition);
  s.largestClosingVolume = std::max(s.largestClosingVolume, r.largestClosingVolume);
  s.largestLoss = std::min(s.largestLoss, r.largestLoss);
  s.troughValue = std::min(s.troughValue, r.troughValue);
  // A start of 0 marks a summary without a period yet; taking the minimum with it would hold the
  // start at 0.
  if (s.periodStart == 0) {
    s.periodStart = r.periodStart;
    s.periodEnd = r.periodEnd;
  } else {
    s.periodStart = std::min(s.periodStart, r.periodStart);
    s.periodEnd = std::max(s.periodEnd, r.periodEnd);
  }
}

void SummariseResults(TestResultSet& set, bool keepLargestSum) {
  TestResultRecord& s = set.summary;
  s = TestResultRecord{};
  for (const TestResultRecord& result : set.results) AccumulateResult(s, result);
  if (!keepLargestSum) s.largestPositionWithCosts /= set.results.empty() ? 1 : (double)set.results.size();
  // An empty set counts as one result, which keeps the divisions below defined.
  if (s.codeFirst == 0) s.codeFirst = 1;
  const double f = 1.0 / s.codeFirst;
  s.profitRate *= f;
  s.winRate /= s.closingTrades ? s.closingTrades : 1;
  s.barCount /= s.codeFirst;
  for (auto field : {&TestResultRecord::averageDays, &TestResultRecord::averageWinningDays,
                     &TestResultRecord::averageLosingDays, &TestResultRecord::annualReturn,
                     &TestResultRecord::annualReturnOnLargest, &TestResultRecord::holdingReturn,
                     &TestResultRecord::annualHoldingReturn, &TestResultRecord::averagePosition,
                     &TestResultRecord::averageClosingVolume, &TestResultRecord::successRate})
    s.*field *= f;
  for (double& rate : s.counterRates) rate *= f;
  // A second half of 0 is what makes AddResultRow label the row as the whole market.
  s.codeSecond = 0;
}

CString GetTradeTypeName(int type) {
  switch (type) {
    case TRADE_BUY: return "买入";
    case TRADE_CLOSE:
    case TRADE_PERIOD_END: return "平仓";
    case TRADE_SELL: return "卖出";
    case TRADE_STOP_LOSS: return "止损";
    case TRADE_TAKE_PROFIT: return "止赢";
    case TRADE_RETRACEMENT: return "回落";
    case TRADE_SIDEWAYS: return "横盘";
    default: return "其它";
  }
}

CString GetFormulaKindName(int kind) {
  switch (kind) {
    case 1: return "技术指标";
    case 2: return "条件选股";
    case 4: return "交易系统";
    case 8: return "五彩Ｋ线";
    default: return CString();
  }
}

CString GetParameterValuesText(const std::vector<double>& values) {
  if (values.empty()) return "无参数";
  CString text = "(";
  for (size_t i = 0; i < values.size(); ++i) {
    CString number;
    number.Format("%.2f", values[i]);
    // Zeros go first, then the point: 10.50 becomes 10.5 and 5.00 becomes 5. The point stops the
    // first trim, so 10.00 ends as 10 and not 1.
    number.TrimRight('0');
    number.TrimRight('.');
    if (i) text += ",";
    text += number;
  }
  return text + ")";
}

CString GetFormulaParameterText(const CExpression* formula) {
  if (formula == nullptr) return CString();
  CString text = "(";
  const std::vector<FormulaParameterBounds> parameters = GetFormulaParameters(formula);
  for (size_t i = 0; i < parameters.size(); ++i) {
    CString number;
    number.Format("%.2f", parameters[i].current);
    // 12.00 first loses one zero to become 12.0, then the second test removes the other zero
    // together with the point. 10.50 stops at 10.5.
    if (number.Right(1) == "0") number = number.Left(number.GetLength() - 1);
    if (number.Right(1) == "0") number = number.Left(number.GetLength() - 2);
    if (i) text += ",";
    text += number;
  }
  return text + ")";
}

void SetupTradeListColumns(CListCtrl& list, CImageList* images) {
  ClearList(list, images, LVS_EX_FULLROWSELECT);
  AddColumns(list, {{"成交日期", 80}, {"股票代码", 80}, {"交易类型", 70}, {"成交价", 70}, {"成交量", 70}, {"收益(元)", 80}});
}

int AddTradeRow(CListCtrl& list, const TestTradeRecord& trade, LPCSTR label) {
  CString date;
  date.Format("%d", trade.date);
  // The date is kept as item data as well as text because FillTradeList sorts by item data.
  const int row = AppendRow(list, date, trade.type == TRADE_BUY ? 1 : 0, trade.date);
  if (row < 0) return row;
  list.SetItemText(row, 1, label);
  list.SetItemText(row, 2, GetTradeTypeName(trade.type));
  SetCell(list, row, 3, "%.2f", trade.price);
  CString volume;
  volume.Format("%d", trade.volume);
  list.SetItemText(row, 4, volume);
  if (trade.type != TRADE_BUY) SetCell(list, row, 5, "%.2f", trade.profit);
  return row;
}

void FillTradeList(CListCtrl& list, const std::vector<StockTestRecord>& records, int index) {
  list.DeleteAllItems();
  if (index < 0 || index >= (int)records.size()) {
    // Rows are added stock by stock here, so they need the sort by date afterwards; a single
    // stock's trades keep their stored order.
    for (const StockTestRecord& record : records)
      for (const TestTradeRecord& trade : record.trades) AddTradeRow(list, trade, record.label);
    list.SortItems(ByItemData, 0);
  } else {
    const StockTestRecord& record = records[(size_t)index];
    for (const TestTradeRecord& trade : record.trades) AddTradeRow(list, trade, record.label);
  }
  list.SetSelectionMark(0);
}

void SetupResultListColumns(CListCtrl& list, CImageList* images) {
  ClearList(list, images, LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  AddColumns(list, {{"股票代码", 80}, {"利润率", 80}, {"年回报", 80}, {"胜率", 80}, {"交易数", 80}, {"成功率", 80}});
}

int AddResultRow(const TestResultRecord& result, CListCtrl& list) {
  const CString code = result.codeSecond == 0 ? CString("全市场") : CodeText(result);
  const int row = AppendRow(list, code, result.netProfit >= 0 ? 1 : 0, 0);
  if (row >= 0) FillResultCells(list, row, result);
  return row;
}

// Shows the summary as it stands in the first row, so it must have been worked out or loaded
// before.
void FillResultList(const TestResultSet& set, CListCtrl& list) {
  list.DeleteAllItems();
  AddResultRow(set.summary, list);
  for (const TestResultRecord& result : set.results) AddResultRow(result, list);
  list.SetFocus();
  list.SetSelectionMark(0);
}

int AddParameterComboRow(const ParameterComboResult& combo, CListCtrl& list) {
  // The combination's id goes into the item data, which ties the row to its combination whatever
  // its position in the list.
  const int row = AppendRow(list, GetParameterValuesText(combo.values), combo.result.netProfit >= 0 ? 1 : 0, combo.id);
  if (row >= 0) FillResultCells(list, row, combo.result);
  return row;
}
