// A trading-system test's records and statistics: what is stored comes back whole, each stock's
// statistics agree with plain loops over its trades, the summary weighs as a trader would, and the
// lists show trades by date and results with their units.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "jobs/systemtest/SystemTestEvaluation.h"
#include "market/Records.h"
#include "mfc/ListCtrl.h"
#include "win32/Dialogs.h"

namespace {

// Profit and days default to 0, so a buy can leave them out; a closing trade passes both.
TestTradeRecord Trade(short type, int date, double price, int volume, double profit = 0, int days = 0) {
  return TestTradeRecord{type, date, price, volume, profit, days};
}

// Zero-initialises the whole record and copies exactly six bytes without a terminator, so text
// must hold at least six characters. The zeroed rest matters because codes are later compared with
// memcmp.
CodeInfo Code(WORD market, const char* text) {
  CodeInfo code{};
  code.wMarketType = market;
  std::memcpy(code.szCode, text, 6);
  return code;
}

// AddTrade copies the trade it is given.
const TestTradeRecord* Keep(const TestTradeRecord& trade) {
  // Each call overwrites this one object, so a returned pointer stands for the latest trade only;
  // hand it to AddTrade before calling Keep again.
  static TestTradeRecord held;
  held = trade;
  return &held;
}

// Copies the global settings when built and puts them back when destroyed, also when an ASSERT
// leaves the test early. Declare it before the first change to the globals, or the changed values
// are what gets restored.
struct GlobalsGuard {
  SystemTestGlobals saved = GetSystemTestGlobals();
  ~GlobalsGuard() { GetSystemTestGlobals() = saved; }
};

}  // namespace

TEST(SystemTestRecordsTest, AStoredStockRecordComesBackWithItsTradesAndTheTestWideValues) {
  GlobalsGuard guard;
  SystemTestGlobals& globals = GetSystemTestGlobals();
  globals = SystemTestGlobals{0.002, 50000, 1, 20240102, 20241231, 7, 2.5};
  StockTestRecord record(Code(0x1101, "600036"), "招商银行", 50000);
  record.periodStartValue = 10;
  record.periodEndValue = 12.5;
  record.barCount = 240;
  record.signalCount = 9;
  record.counters[0] = 4;
  record.counters[4] = 2;
  record.peakValue = 61000;
  record.troughValue = 48000;
  record.AddTrade(Keep(Trade(TRADE_BUY, 20240105, 10.25, 1000)));
  // A null trade still appends a record and returns it for filling in, which is why two trades are
  // expected after loading.
  record.AddTrade(nullptr)->type = TRADE_SELL;

  CMemFile file;
  {
    // The archive buffers its writes and flushes them when destroyed, so this scope has to end
    // before the file is rewound and read.
    CArchive ar(&file, CArchive::store);
    record.Serialize(ar);
  }
  // Wiping the globals here means the test-wide values checked below can only have come from the
  // stored bytes.
  globals = SystemTestGlobals{};
  file.SeekToBegin();
  StockTestRecord back;
  {
    CArchive ar(&file, CArchive::load);
    back.Serialize(ar);
  }
  EXPECT_EQ(std::string(back.code.szCode, 6), "600036");
  EXPECT_EQ(back.code.wMarketType, 0x1101);
  EXPECT_EQ(back.label, "招商银行");  // the 6-character code did not run into the label
  EXPECT_EQ(back.finalEquity, 50000);
  EXPECT_EQ(back.barCount, 240);
  EXPECT_EQ(back.counters[4], 2);
  EXPECT_EQ(back.troughValue, 48000);
  ASSERT_EQ(back.GetTradeCount(), 2);
  EXPECT_EQ(back.TradeAt(0)->price, 10.25);
  EXPECT_EQ(back.TradeAt(1)->type, TRADE_SELL);
  // An index one past the last trade answers null.
  EXPECT_EQ(back.TradeAt(2), nullptr);
  EXPECT_EQ(globals.initialCapital, 50000);
  EXPECT_EQ(globals.includeFinalClose, 1);
  EXPECT_EQ(globals.keptDouble, 2.5);
  EXPECT_EQ(back.OpenVolume(), -1);  // the last trade closed
  back.AddTrade(Keep(Trade(TRADE_BUY, 20240301, 9.0, 300)));
  // OpenVolume looks at the last trade: its volume when that is a buy, here 300, and -1 after a
  // close.
  EXPECT_EQ(back.OpenVolume(), 300);
  EXPECT_EQ(back.LastTradePrice(), 9.0);
  // A record without trades has no last price and answers -1.
  EXPECT_EQ(StockTestRecord().LastTradePrice(), -1);
}

// The settings keep their stocks by code: a code the market tables no longer know comes back as
// an empty slot, and a stock of the same code in another market stays apart.
TEST(SystemTestRecordsTest, StoredStockSettingsComeBackByCodeWithTheCostRate) {
  GlobalsGuard guard;
  // Static storage lets the lookup lambda below use the table without capturing it.
  static CStockInfo known[2];
  known[0].m_code = Code(0x1101, "600000");
  known[1].m_code = Code(0x1201, "600000");
  CStockInfo gone;
  gone.m_code = Code(0x1201, "000999");
  TestStockSettings settings;
  settings.initialCapital = 250000;
  // The unknown stock sits in the middle and the known ones are out of table order, so both a lost
  // slot and a changed order would show.
  settings.stocks = {&known[1], &gone, &known[0]};
  GetSystemTestGlobals().costRate = 0.0015;
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    settings.Serialize(ar);
  }
  // Cleared so that the 0.0015 expected at the end must come from the file.
  GetSystemTestGlobals().costRate = 0;
  file.SeekToBegin();
  TestStockSettings back;
  // Loading turns each stored code back into a pointer through this callback, so it has to be set
  // before Serialize. Comparing the whole CodeInfo includes the market, which keeps the two 600000
  // stocks apart.
  back.lookup = [](const CodeInfo& code) -> CStockInfo* {
    for (CStockInfo& stock : known)
      if (std::memcmp(&stock.m_code, &code, sizeof code) == 0) return &stock;
    return nullptr;
  };
  {
    CArchive ar(&file, CArchive::load);
    back.Serialize(ar);
  }
  // The unknown code leaves a null in its place, so the stock after it keeps its index; users of
  // the list must expect nulls.
  EXPECT_EQ(back.stocks, (std::vector<CStockInfo*>{&known[1], nullptr, &known[0]}));
  EXPECT_EQ(back.initialCapital, 250000);
  EXPECT_EQ(GetSystemTestGlobals().costRate, 0.0015);
}

TEST(SystemTestRecordsTest, StoredResultsAndTradesKeepTheirFixedSizes) {
  // Measures a record's stored size. Close flushes the archive's buffer first; without it
  // GetLength could miss bytes not yet written.
  auto stored = [](auto& record) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    record.Serialize(ar);
    ar.Close();
    return file.GetLength();
  };
  TestResultSet set;
  const ULONGLONG empty = stored(set);
  set.AddResult(TestResultRecord{});
  // Subtracting the length of the empty set removes the fixed part and leaves the bytes of one
  // result.
  EXPECT_EQ(stored(set) - empty, 288u);
  StockTestRecord record;
  const ULONGLONG none = stored(record);
  record.AddTrade(Keep(Trade(TRADE_BUY, 20240102, 1, 1)));
  // 30 is the sum of the six values Trade takes, without padding: 2 + 4 + 8 + 4 + 8 + 4. A changed
  // field type would break the reading of stored files.
  EXPECT_EQ(stored(record) - none, 30u);
}

TEST(SystemTestRecordsTest, AStoredRecordWhoseTradeCountOutrunsItsBytesIsRefused) {
  StockTestRecord record(Code(0x1201, "000001"), "平安银行", 1000);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    record.Serialize(ar);
  }
  // The trade count is the last field: a huge one with no trades behind it.
  file.Seek(-4, CFile::end);
  const int huge = 0x7FFFFFF0;
  // Overwrites the count in place, since the file position stands four bytes before the end.
  file.Write(&huge, 4);
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  bool refused = false;
  // MFC throws exceptions by pointer, so the handler frees the object with Delete. The record is
  // built inside the try and is destroyed as the exception leaves it.
  try {
    StockTestRecord back;
    back.Serialize(ar);
  } catch (CException* e) {
    refused = true;
    e->Delete();
  }
  EXPECT_TRUE(refused);
}

// Each case gives a parameter's bounds, current value, step and the vary flag, then the expected
// range. In the first, 3 - 5 = -2 is cut to the lower bound 1 while 3 + 5 = 8 stands; in the
// fourth the missing step becomes the width, 5 - 1 = 4.
TEST(SystemTestRecordsTest, ParameterRangesFollowTheFormulasBounds) {
  struct Case {
    double lower, upper, current, step;
    bool vary;
    double wantLower, wantUpper, wantStep;
  } cases[] = {
      {1, 100, 3, 1, true, 1, 8, 1},       // near the lower bound
      {1, 100, 50, 2, true, 45, 55, 1},    // varied: current +-5 by 1
      {1, 100, 50, 2, false, 1, 100, 2},   // kept: the parameter's own
      {1, 5, 3, 0, true, 1, 5, 4},         // too narrow to vary, no step: the width
      {7, 7, 7, 0, true, 7, 7, 1},         // no width at all
  };
  for (const Case& c : cases) {
    TestParameterRange range{};
    SetRangeFromParameter(range, FormulaParameterBounds{"N", c.lower, c.upper, c.current, c.step}, c.vary);
    EXPECT_STREQ(range.name, "N");
    EXPECT_EQ(range.lower, c.wantLower) << c.lower << ".." << c.upper;
    EXPECT_EQ(range.upper, c.wantUpper) << c.lower << ".." << c.upper;
    EXPECT_EQ(range.step, c.wantStep) << c.lower << ".." << c.upper;
  }
  TestParameterSet set;
  // N varies around 12, giving 7 to 17, while M spans only 1 to 3. Two parameters also check that
  // names and ranges keep their order through the file.
  set.SetFromParameters({{"N", 1, 100, 12, 1}, {"M", 1, 3, 2, 1}}, true);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    set.Serialize(ar);
  }
  file.SeekToBegin();
  TestParameterSet back;
  CArchive ar(&file, CArchive::load);
  back.Serialize(ar);
  ASSERT_EQ(back.ranges.size(), 2u);
  EXPECT_STREQ(back.ranges[1].name, "M");
  EXPECT_EQ(back.ranges[0].lower, 7);
  // One flag character comes back for each parameter, 'y' for M too although its range is narrow.
  EXPECT_EQ(std::string(back.flags.begin(), back.flags.end()), "yy");
}

// The statistics of one stock against plain loops over its trades.
TEST(SystemTestEvaluationTest, OneStocksStatisticsAgreeWithPlainLoopsOverItsTrades) {
  GlobalsGuard guard;
  SystemTestGlobals& globals = GetSystemTestGlobals();
  // With default globals the costs come to 0.0035 of the turnover, the rate the expectations below
  // use.
  globals = SystemTestGlobals{};
  globals.initialCapital = 100000;
  // W W L W W W L, a profit of exactly 0 counting as a loss.
  const double profits[] = {300, 120, 0, 80, 40, 500, -260};
  const int days[] = {5, 3, 8, 2, 4, 10, 6};
  StockTestRecord record(Code(0x1101, "600000"), "浦发银行", 100000);
  record.barCount = 500;
  // The starting 100000 plus the sum of the profits, 780.
  record.finalEquity = 100780;
  record.periodStartValue = 8;
  record.periodEndValue = 10;
  record.signalCount = 7;
  record.counters[0] = 5;
  int date = 20240102;
  // Each round is a buy followed by its close, and the last closes by stop loss, which must count
  // as a closing trade like a sale. Price and volume both grow, so the largest buy is the last: 16
  // * 1600 = 25600.
  for (int i = 0; i < 7; ++i) {
    record.AddTrade(Keep(Trade(TRADE_BUY, date++, 10.0 + i, 1000 + 100 * i)));
    record.AddTrade(Keep(Trade(i == 6 ? TRADE_STOP_LOSS : TRADE_SELL, date++, 10.5 + i, 1000 + 100 * i, profits[i], days[i])));
  }
  const TestResultRecord r = EvaluateStockTest(record);

  double turnover = 0, gross = 0, loss = 0, largestBuy = 0, holding = 0;
  int wins = 0, longestWin = 0, longestLoss = 0, runWin = 0, runLoss = 0;
  for (const TestTradeRecord& t : record.trades) {
    turnover += t.price * t.volume;
    if (t.type == TRADE_BUY) {
      largestBuy = std::max(largestBuy, t.price * t.volume);
      // A buy adds to the turnover and the largest position only; days and profit are taken from
      // closing trades.
      continue;
    }
    holding += t.days;
    if (t.profit > 0) {
      ++wins, gross += t.profit, runLoss = 0;
      longestWin = std::max(longestWin, ++runWin);
    } else {
      // A loss ends the winning run and a win ends the losing one, so the profits above give a
      // longest winning run of 3 and a longest losing run of 1.
      loss += t.profit, runWin = 0;
      longestLoss = std::max(longestLoss, ++runLoss);
    }
  }
  EXPECT_EQ(r.closingTrades, 7);
  EXPECT_EQ(r.winningTrades, wins);
  EXPECT_EQ(r.losingTrades, 7 - wins);
  EXPECT_EQ(r.longestWinningRun, longestWin);
  // A fixed number beside the computed one, so a mistake shared by the loop and the code under
  // test would still show.
  EXPECT_EQ(r.longestWinningRun, 3);
  EXPECT_EQ(r.longestLosingRun, longestLoss);
  EXPECT_DOUBLE_EQ(r.turnover, turnover);
  EXPECT_DOUBLE_EQ(r.costs, turnover * 0.0035);
  EXPECT_DOUBLE_EQ(r.netProfit, gross + loss);
  EXPECT_DOUBLE_EQ(r.largestPositionWithCosts, largestBuy * 1.0035);
  // The base is the largest position with its costs, not the initial capital: 780 / 25689.6 is
  // about 3.04 percent.
  EXPECT_DOUBLE_EQ(r.profitRate, (gross + loss) / (largestBuy * 1.0035) * 100);
  // The yearly figure is a plain division by the years, not a compounded rate.
  EXPECT_NEAR(r.annualReturn, r.profitRate / 2, 1e-6);  // 500 bars are two years
  EXPECT_DOUBLE_EQ(r.winRate, wins * 100.0 / 7);
  EXPECT_DOUBLE_EQ(r.averageDays, holding / 7);
  EXPECT_DOUBLE_EQ(r.largestProfit, 500);
  EXPECT_DOUBLE_EQ(r.largestLoss, -260);
  // From the period's values 8 and 10: (10 - 8) / 8 is 25 percent.
  EXPECT_DOUBLE_EQ(r.holdingReturn, 25);
  // counters[0] over signalCount, 5 of 7, as a percentage.
  EXPECT_DOUBLE_EQ(r.successRate, 5 * 100.0 / 7);
  EXPECT_EQ(r.codeSecond != 0, true);
}

TEST(SystemTestEvaluationTest, EdgesOfTheStatistics) {
  GlobalsGuard guard;
  GetSystemTestGlobals() = SystemTestGlobals{};
  // Only buys: no closing trade, costs still count.
  StockTestRecord buys(Code(0x1101, "600000"), "", 0);
  buys.AddTrade(Keep(Trade(TRADE_BUY, 20240102, 10.0, 1000)));
  TestResultRecord r = EvaluateStockTest(buys);
  EXPECT_EQ(r.closingTrades, 0);
  // Without closing trades or a counted position the rates are 0 rather than the result of a
  // division by zero.
  EXPECT_EQ(r.winRate, 0);
  EXPECT_EQ(r.profitRate, 0);
  EXPECT_DOUBLE_EQ(r.turnover, 10000);
  EXPECT_DOUBLE_EQ(r.costs, 35);
  // A close at the period's end left out: no position counted.
  buys.AddTrade(Keep(Trade(TRADE_PERIOD_END, 20240103, 11.0, 1000, 1000, 1)));
  r = EvaluateStockTest(buys);
  // With default globals the period-end close is skipped, and the buy it would have closed no
  // longer gives a position either.
  EXPECT_EQ(r.closingTrades, 0);
  EXPECT_EQ(r.averagePosition, 0);
  EXPECT_EQ(r.largestPositionWithCosts, 0);
  // Bar counts of 250 and 0 both make one year.
  for (int bars : {250, 0}) {
    StockTestRecord one(Code(0x1101, "600000"), "", 0);
    one.barCount = bars;
    one.AddTrade(Keep(Trade(TRADE_BUY, 20240102, 10.0, 100)));
    one.AddTrade(Keep(Trade(TRADE_SELL, 20240103, 11.0, 100, 100, 1)));
    r = EvaluateStockTest(one);
    EXPECT_DOUBLE_EQ(r.annualReturn, r.profitRate) << bars;
  }
}

// Win rates are weighted by closing trades: (50 * 10 + 70 * 30) / 40 = 65, where a plain mean
// would give 60. Profit rates are a plain mean, (10 + 30) / 2 = 20.
TEST(SystemTestEvaluationTest, TheSummaryWeighsWinRatesByTradesAndSpansThePeriods) {
  TestResultSet set;
  TestResultRecord a{}, b{};
  a.codeSecond = b.codeSecond = 1;
  a.closingTrades = 10, a.winRate = 50, a.profitRate = 10, a.barCount = 100, a.largestPositionWithCosts = 2000;
  a.periodStart = 20240301, a.periodEnd = 20240630, a.largestLoss = -5, a.largestProfit = 9;
  b.closingTrades = 30, b.winRate = 70, b.profitRate = 30, b.barCount = 51, b.largestPositionWithCosts = 4000;
  b.periodStart = 20240101, b.periodEnd = 20240531, b.largestLoss = -8, b.largestProfit = 3;
  set.AddResult(a);
  set.AddResult(b);
  SummariseResults(set, false);
  const TestResultRecord& s = set.summary;
  // In the summary codeFirst holds the number of results and codeSecond is 0, while a stock's own
  // result has a non-zero codeSecond.
  EXPECT_EQ(s.codeFirst, 2);
  EXPECT_EQ(s.codeSecond, 0);
  EXPECT_DOUBLE_EQ(s.winRate, 65);
  EXPECT_DOUBLE_EQ(s.profitRate, 20);
  EXPECT_EQ(s.closingTrades, 40);
  // The mean of 100 and 51 in whole numbers, 151 / 2 = 75.
  EXPECT_EQ(s.barCount, 75);
  EXPECT_DOUBLE_EQ(s.largestPositionWithCosts, 3000);
  // The earliest start and the latest end come from different results, so the summary covers both
  // periods.
  EXPECT_EQ(s.periodStart, 20240101);
  EXPECT_EQ(s.periodEnd, 20240630);
  EXPECT_EQ(s.largestLoss, -8);
  EXPECT_EQ(s.largestProfit, 9);
  // The flag switches the largest position from the mean, 3000, to the sum, 2000 + 4000.
  SummariseResults(set, true);
  EXPECT_DOUBLE_EQ(set.summary.largestPositionWithCosts, 6000);
}

// Counters near int's limits, summed or read from a hostile file, never overflow: a summed counter
// stays at the end of int's range, a stored one is bounded when read.
TEST(SystemTestEvaluationTest, CountersNearTheLimitsNeitherOverflowWhenSummedNorWhenRead) {
  const int counts[] = {INT_MAX, INT_MAX - 1, 1, INT_MAX / 2 + 1};
  TestResultSet set;
  // The expected sums are kept in 64 bits because the counts add up to far more than an int holds.
  int64_t trades = 0, bars = 0;
  for (int count : counts) {
    TestResultRecord r{};
    r.codeSecond = 1;
    r.closingTrades = r.winningTrades = r.losingTrades = r.barCount = count;
    set.AddResult(r);
    trades += count;
    bars += count;
  }
  SummariseResults(set, false);
  const int64_t capped = std::min<int64_t>(trades, INT_MAX);
  EXPECT_EQ(set.summary.closingTrades, capped);
  EXPECT_EQ(set.summary.winningTrades, capped);
  EXPECT_EQ(set.summary.losingTrades, capped);
  // The sum is capped before it is divided: INT_MAX / 4 = 536870911. Dividing the full sum first
  // would give a larger mean.
  EXPECT_EQ(set.summary.barCount, std::min<int64_t>(bars, INT_MAX) / 4);

  // Stored counters of any value come back within the bounds of stored counts.
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    TestResultSet stored;
    TestResultRecord huge{}, negative{};
    huge.closingTrades = huge.winningTrades = huge.losingTrades = huge.barCount = INT_MAX;
    huge.longestWinningRun = huge.longestLosingRun = INT_MAX;
    // Negative counts, from INT_MIN to -1, are expected back as 0, and the INT_MAX ones as
    // something from 1 to 1000000.
    negative.closingTrades = negative.barCount = INT_MIN;
    negative.longestLosingRun = -1;
    stored.AddResult(huge);
    stored.AddResult(negative);
    stored.Serialize(ar);
  }
  file.SeekToBegin();
  TestResultSet back;
  {
    CArchive ar(&file, CArchive::load);
    back.Serialize(ar);
  }
  ASSERT_EQ(back.results.size(), 2u);
  const TestResultRecord& h = back.results[0];
  for (int value : {h.closingTrades, h.winningTrades, h.losingTrades, h.barCount, h.longestWinningRun,
                    h.longestLosingRun}) {
    EXPECT_GT(value, 0);
    EXPECT_LE(value, 1000000);
  }
  EXPECT_EQ(back.results[1].closingTrades, 0);
  EXPECT_EQ(back.results[1].barCount, 0);
  EXPECT_EQ(back.results[1].longestLosingRun, 0);
  SummariseResults(back, false);
  // The second result's count was read as 0, so the total equals the first one's.
  EXPECT_EQ(back.summary.closingTrades, h.closingTrades);
}

TEST(SystemTestEvaluationTest, TextsOfTypesKindsAndParameters) {
  EXPECT_EQ(GetTradeTypeName(TRADE_BUY), "买入");
  EXPECT_EQ(GetTradeTypeName(TRADE_PERIOD_END), "平仓");
  EXPECT_EQ(GetTradeTypeName(5), "止赢");
  // A trade type without a name of its own gets the text for "other", while an unknown formula
  // kind below gets an empty one.
  EXPECT_EQ(GetTradeTypeName(2), "其它");
  EXPECT_EQ(GetFormulaKindName(8), "五彩Ｋ线");
  EXPECT_EQ(GetFormulaKindName(3), "");
  // Values are joined by commas without spaces and trailing zeros are dropped, so 20.0 reads 20.
  EXPECT_EQ(GetParameterValuesText({5, 10.5, 0.25, 20.0}), "(5,10.5,0.25,20)");
  EXPECT_EQ(GetParameterValuesText({}), "无参数");
  EXPECT_EQ(GetFormulaParameterText(nullptr), "");
}

TEST(SystemTestEvaluationTest, ListsShowTradesByDateAndResultsWithTheirUnits) {
  // The control classes have to be registered before the list control is created.
  platform::RegisterControlClasses();
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP, 0, 0, 600, 300, nullptr, nullptr));
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 580, 280), &host, 1));
  SetupTradeListColumns(list, nullptr);
  EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 6);
  EXPECT_TRUE(list.GetExtendedStyle() & LVS_EX_FULLROWSELECT);
  std::vector<StockTestRecord> records(2);
  records[0].label = "A";
  records[0].AddTrade(Keep(Trade(TRADE_BUY, 20240105, 10, 100)));
  records[0].AddTrade(Keep(Trade(TRADE_SELL, 20240110, 11.5, 100, 150, 5)));
  records[1].label = "B";
  records[1].AddTrade(Keep(Trade(TRADE_BUY, 20240107, 20, 200)));
  // -1 lists the trades of all records; an index lists that record's alone, as the later call with
  // 1 does.
  FillTradeList(list, records, -1);
  ASSERT_EQ(list.GetItemCount(), 3);
  // B's trade falls between A's two, so this order appears only if the trades are merged across
  // stocks and not listed stock by stock.
  const char* dates[] = {"20240105", "20240107", "20240110"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.GetItemText(i, 0), dates[i]);
  EXPECT_EQ(list.GetItemText(1, 1), "B");
  EXPECT_EQ(list.GetItemText(2, 2), "卖出");
  EXPECT_EQ(list.GetItemText(2, 3), "11.50");
  EXPECT_EQ(list.GetItemText(2, 5), "150.00");
  EXPECT_EQ(list.GetItemText(0, 5), "");  // a buy has no profit
  FillTradeList(list, records, 1);
  EXPECT_EQ(list.GetItemCount(), 1);

  // The same control changes from trades to results; the row count of 2 below also shows that the
  // old trade row is gone.
  SetupResultListColumns(list, nullptr);
  TestResultSet set;
  TestResultRecord one{};
  const CodeInfo code = Code(0x1101, "600519");
  // The eight bytes of the code run from codeFirst on into codeSecond, the form in which a result
  // carries its stock.
  std::memcpy(&one.codeFirst, &code, 8);
  one.profitRate = 12.345, one.annualReturn = -3, one.winRate = 50, one.closingTrades = 4, one.successRate = 75;
  one.netProfit = -1;
  set.AddResult(one);
  // The summary has to be worked out before the list is filled, because it is shown as row 0 above
  // the stocks.
  SummariseResults(set, false);
  FillResultList(set, list);
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.GetItemText(0, 0), "全市场");
  EXPECT_EQ(list.GetItemText(1, 0), "600519");
  EXPECT_EQ(list.GetItemText(1, 1), "12.35%");
  EXPECT_EQ(list.GetItemText(1, 4), "4次");
  ParameterComboResult combo;
  combo.id = 42;
  combo.values = {12, 26.5};
  const int row = AddParameterComboRow(combo, list);
  EXPECT_EQ(list.GetItemText(row, 0), "(12,26.5)");
  // The row carries the combination's id as item data, so it can be identified without parsing its
  // text.
  EXPECT_EQ(list.GetItemData(row), 42u);
  // Destroys the list window along with its parent while both C++ objects are still alive.
  host.DestroyWindow();
}
