#pragma once
// The records of a trading-system test: its settings (told apart by a kind byte), one record per
// tested stock with the trades the test made, the statistics worked out from them, and the ranges
// over which a formula's parameters are varied. Stored through the class library's archive.
#include <vector>

#include "formula/ConditionRecords.h"
#include "formula/SharedRecords.h"
#include "mfc/Afx.h"

class CExpression;
class CStockInfo;

// Values shared by every record of one test.
struct SystemTestGlobals {
  double costRate = 0.0035;  // a fraction of the traded value
  double initialCapital = 0;
  int includeFinalClose = 0;  // 0: the closes at the end of the period are left out of the statistics
  int periodStart = 0;
  int periodEnd = 0;
  int keptInt = 0;  // stored with the per-stock records, not used by the statistics
  double keptDouble = 0;
};
SystemTestGlobals& GetSystemTestGlobals();

enum : short {
  TRADE_BUY = 100,
  TRADE_CLOSE = 1,
  TRADE_SELL = 3,
  TRADE_STOP_LOSS = 4,
  TRADE_TAKE_PROFIT = 5,
  TRADE_RETRACEMENT = 6,
  TRADE_SIDEWAYS = 7,
  TRADE_PERIOD_END = 8,
};

// One simulated trade; stored field by field as 30 bytes.
struct TestTradeRecord {
  short type;
  int date;  // YYYYMMDD
  double price;  // yuan
  int volume;    // shares
  double profit;  // yuan, closing trades
  int days;       // holding days, closing trades
};

// The statistics of one stock, or of the whole market in a summary (whose second code half is 0);
// stored field by field as 288 bytes.
struct TestResultRecord {
  int codeFirst;   // a summary: the number of results summed
  int codeSecond;
  double netProfit;
  double profitRate;
  double grossProfit;
  double grossLoss;
  int closingTrades;
  double winRate;
  double tradesPerYear;
  int winningTrades;
  int losingTrades;
  double largestProfit;
  double largestLoss;
  int longestWinningRun;
  int longestLosingRun;
  double averageDays;
  double averageWinningDays;
  double averageLosingDays;
  double peakValue;
  double troughValue;
  double initialCapital;
  double largestPositionWithCosts;
  double annualReturn;
  double annualReturnOnLargest;
  double holdingReturn;
  double annualHoldingReturn;
  double turnover;
  double costs;
  int periodStart;
  int periodEnd;
  int barCount;
  double averagePosition;
  double largestPosition;
  double averageClosingVolume;
  double largestClosingVolume;
  double successRate;
  double signalCount;
  double counterRates[4];  // counters 2 to 5 as percentages of the signals
};

#pragma pack(push, 1)
// One parameter of a formula and the values a test walks through.
struct TestParameterRange {
  char name[64];
  double lower;
  double upper;
  double step;
};
static_assert(sizeof(TestParameterRange) == 88, "parameter range");
#pragma pack(pop)

// The bounds of one parameter of a formula, as the formula holds them.
struct FormulaParameterBounds {
  CString name;
  double lower = 0;
  double upper = 0;
  double current = 0;
  double step = 0;
};
std::vector<FormulaParameterBounds> GetFormulaParameters(const CExpression* formula);

void SetRangeFromParameter(TestParameterRange& range, const FormulaParameterBounds& parameter, bool vary);
void SerializeResultRecord(CArchive& ar, TestResultRecord& record);

// Settings records: a kind byte and the fields of that kind.
class TestSettingsRecord {
 public:
  explicit TestSettingsRecord(BYTE kind) : m_kind(kind) {}
  virtual ~TestSettingsRecord() = default;
  virtual void Serialize(CArchive& ar) = 0;
  BYTE GetKind() const { return m_kind; }

 private:
  BYTE m_kind;
};

// Kind 2: the stocks, the formula and the capital.
class TestStockSettings : public TestSettingsRecord {
 public:
  using StockLookup = CStockInfo* (*)(const CodeInfo& code);
  TestStockSettings() : TestSettingsRecord(2) {}
  void Serialize(CArchive& ar) override;

  int rule1Switch = 1;
  short rule1Value = 30;
  int rule2Switch = 1;
  short rule2Value = 10;
  int rule3Switch = 1;
  int rule3Value = 0;
  FormulaItemInfo formula;
  double initialCapital = 100000.0;
  StockLookup lookup = nullptr;
  std::vector<CStockInfo*> stocks;  // null entries where a stored code was not found
};

// Kind 3: the period and the exit rules' values.
class TestPeriodSettings : public TestSettingsRecord {
 public:
  TestPeriodSettings();
  void Serialize(CArchive& ar) override;
  // The formula's last marked output line becomes the line name (or `fallback`).
  void SetFromFormula(const CExpression* formula, LPCSTR fallback);

  int first = 0;
  int second = 0;
  CString lineName;
  ByteTwoTexts texts;
  short value1 = 0;
  float threshold1 = 30.0f;
  short value2 = 0;
  float threshold2 = 50.0f;
  int value3 = 0;
  short value4 = 10;
};

// Kind 4: the options.
class TestOptionSettings : public TestSettingsRecord {
 public:
  TestOptionSettings() : TestSettingsRecord(4) {}
  void Serialize(CArchive& ar) override;

  int values[5] = {1, 0, 0, 0, 0};
  float rates[3] = {20.0f, 10.0f, 4.0f};
  short counts[4] = {4, 4, 10, 20};
};

// Kind 5: the parameters of the formula and whether each is varied ('y') or kept ('n').
class TestParameterSet : public TestSettingsRecord {
 public:
  TestParameterSet() : TestSettingsRecord(5) {}
  void Serialize(CArchive& ar) override;
  void SetFromFormula(const CExpression* formula, bool vary);
  void SetFromParameters(const std::vector<FormulaParameterBounds>& parameters, bool vary);

  std::vector<TestParameterRange> ranges;  // its size is the count
  std::vector<char> flags;
};

// One tested stock: its trades in time order and its counters.
class StockTestRecord {
 public:
  StockTestRecord() { Reset(); }
  StockTestRecord(const CodeInfo& code, LPCSTR label, double capital);
  StockTestRecord(const StockTestRecord& other) = default;
  StockTestRecord& operator=(const StockTestRecord& other) = default;

  void Reset();
  void Serialize(CArchive& ar);
  TestTradeRecord* AddTrade(const TestTradeRecord* trade = nullptr);
  TestTradeRecord* LastTrade();
  TestTradeRecord* TradeAt(int index);
  double LastTradePrice() const;
  int OpenVolume() const;
  int GetTradeCount() const { return (int)trades.size(); }

  CodeInfo code{};
  CString label;
  int keptFirst = 0;
  double finalEquity = 0;
  std::vector<TestTradeRecord> trades;
  double periodStartValue = 0;
  double periodEndValue = 0;
  int barCount = 0;
  int signalCount = 0;
  int counters[5] = {};
  double keptDouble = 0;
  int keptInt = 0;
  double peakValue = 0;
  double troughValue = 0;
};

StockTestRecord* FindStockTest(std::vector<StockTestRecord>& records, const CodeInfo& code);

// The whole-market summary and the result of each stock.
struct TestResultSet {
  TestResultRecord summary{};
  std::vector<TestResultRecord> results;
  void AddResult(const TestResultRecord& result) { results.push_back(result); }
  void Serialize(CArchive& ar);
};

// One combination of parameter values and its statistics.
struct ParameterComboResult {
  int id = 0;
  int kept = 0;
  std::vector<double> values;
  TestResultRecord result{};
};
