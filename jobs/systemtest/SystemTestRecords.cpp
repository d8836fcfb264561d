/*
 * Holds the data of a trading-system test and moves it through an archive, with mostly one field
 * sequence serving both loading and storing. The order of the Field calls is therefore the stored
 * format, and changing it makes existing data unreadable. Settings and per-stock records also
 * carry parts of the shared globals, so loading them changes values that later evaluations use.
 * Counts that size a list are checked before memory is reserved, while the counters of result
 * records are clamped. Formula parameters are read into bounds, from which the ranges of a
 * parameter test are derived.
 */
#include "jobs/systemtest/SystemTestRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formula/Expression.h"
#include "formula/Persistence.h"
#include "formula/Values.h"
#include "market/Records.h"

namespace {

// Counts in a stored test come from a file: a stored count above this is refused.
constexpr int kMaxStoredCount = 1000000;

// Throws the archive exception for a bad index, so loading stops before a vector is sized by the
// count.
void CheckCount(int count) {
  if (count < 0 || count > kMaxStoredCount) AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
}

// Floats travel as their 32-bit pattern.
void SerializeFloatPattern(CArchive& ar, float& value) {
  int bits;
  if (ar.IsStoring()) {
    std::memcpy(&bits, &value, 4);
    ar << bits;
  } else {
    ar >> bits;
    std::memcpy(&value, &bits, 4);
  }
}

// Picks the direction from the archive, so one list of calls describes both reading and writing.
template <class T>
void Field(CArchive& ar, T& value) {
  if (ar.IsStoring())
    ar << value;
  else
    ar >> value;
}

// A stored code: its text, then its market word.
void SerializeCode(CArchive& ar, CodeInfo& code) {
  if (ar.IsStoring()) {
    // The length is bounded by the array, since a code that fills it has no terminator.
    ar << CString(code.szCode, (int)strnlen(code.szCode, sizeof code.szCode)) << (short)code.wMarketType;
    return;
  }
  CString text;
  short market = 0;
  ar >> text >> market;
  // Zeroing first leaves NULs behind a shorter text, which FindStockTest relies on when it
  // compares the whole array.
  code = CodeInfo{};
  std::memcpy(code.szCode, (LPCSTR)text, std::min<int>(text.GetLength(), (int)sizeof code.szCode));
  code.wMarketType = (WORD)market;
}

// A stored list: its count (bounded when read), then each record.
template <class T, class Each>
void SerializeList(CArchive& ar, std::vector<T>& list, Each each) {
  int count = (int)list.size();
  Field(ar, count);
  if (ar.IsLoading()) {
    // The check has to come before the assign, which allocates `count` records at once.
    CheckCount(count);
    list.assign((size_t)count, T{});
  }
  for (T& item : list) each(ar, item);
}

void SerializeTrade(CArchive& ar, TestTradeRecord& trade) {
  Field(ar, trade.type);
  Field(ar, trade.date);
  Field(ar, trade.price);
  Field(ar, trade.volume);
  Field(ar, trade.profit);
  Field(ar, trade.days);
}

// A stored counter is bounded as stored counts are: never below 0, never above the largest count.
void CounterField(CArchive& ar, int& value) {
  Field(ar, value);
  if (ar.IsLoading()) value = std::clamp(value, 0, kMaxStoredCount);
}

}  // namespace

// One instance, created on the first call and handed out by reference, so a change made through it
// is seen by every caller.
SystemTestGlobals& GetSystemTestGlobals() {
  static SystemTestGlobals globals;
  return globals;
}

// Follows the formula's order list and looks up each value's name in the map. A missing formula,
// map or order list gives an empty result.
std::vector<FormulaParameterBounds> GetFormulaParameters(const CExpression* formula) {
  std::vector<FormulaParameterBounds> parameters;
  CFormulaNameMap* map = formula ? formula->GetParameterMap() : nullptr;
  CPtrList* order = map ? map->GetOrderList() : nullptr;
  for (POSITION pos = order ? order->GetHeadPosition() : nullptr; pos;) {
    auto* value = static_cast<CValue*>(order->GetNext(pos));
    FormulaParameterBounds bounds;
    bounds.name = map->FindKeyOf(value);
    // A value that isn't a CNumericValue keeps bounds and step at 0 and supplies just its name and
    // current value.
    if (auto* number = DYNAMIC_DOWNCAST(CNumericValue, value)) {
      bounds.lower = number->GetMinimum();
      bounds.upper = number->GetMaximum();
      bounds.step = number->GetStep();
    }
    bounds.current = value->GetValue(0);
    parameters.push_back(bounds);
  }
  return parameters;
}

void SetRangeFromParameter(TestParameterRange& range, const FormulaParameterBounds& parameter, bool vary) {
  // The cleared array and the copy of at most 63 characters together guarantee a terminator;
  // longer names are cut.
  std::memset(range.name, 0, sizeof range.name);
  std::strncpy(range.name, parameter.name, sizeof range.name - 1);
  const double width = parameter.upper - parameter.lower;
  // A varied parameter with enough room is tested within 5 of its current value, cut to its
  // bounds. With bounds 1 to 100, a current 12 gives 7 to 17, and a current 3 gives 1 to 8. The
  // width is truncated first, so 5.9 is too narrow and the full bounds are used instead.
  if (vary && (int)width >= 6) {
    range.lower = std::max(parameter.current - 5, parameter.lower);
    range.upper = std::min(parameter.current + 5, parameter.upper);
    range.step = 1;
    return;
  }
  range.lower = parameter.lower;
  range.upper = parameter.upper;
  if (parameter.step != 0)
    range.step = parameter.step;
  else
    range.step = width / 10 == 0 ? 1 : width;
}

// Ten ints and 31 doubles add up to the 288 stored bytes. The fields go one by one because the
// struct in memory may contain padding.
void SerializeResultRecord(CArchive& ar, TestResultRecord& r) {
  Field(ar, r.codeFirst);
  Field(ar, r.codeSecond);
  for (double* d : {&r.netProfit, &r.profitRate, &r.grossProfit, &r.grossLoss}) Field(ar, *d);
  CounterField(ar, r.closingTrades);
  Field(ar, r.winRate);
  Field(ar, r.tradesPerYear);
  CounterField(ar, r.winningTrades);
  CounterField(ar, r.losingTrades);
  Field(ar, r.largestProfit);
  Field(ar, r.largestLoss);
  CounterField(ar, r.longestWinningRun);
  CounterField(ar, r.longestLosingRun);
  for (double* d : {&r.averageDays, &r.averageWinningDays, &r.averageLosingDays, &r.peakValue, &r.troughValue,
                    &r.initialCapital, &r.largestPositionWithCosts, &r.annualReturn, &r.annualReturnOnLargest,
                    &r.holdingReturn, &r.annualHoldingReturn, &r.turnover, &r.costs})
    Field(ar, *d);
  Field(ar, r.periodStart);
  Field(ar, r.periodEnd);
  CounterField(ar, r.barCount);
  for (double* d : {&r.averagePosition, &r.largestPosition, &r.averageClosingVolume, &r.largestClosingVolume,
                    &r.successRate, &r.signalCount, &r.counterRates[0], &r.counterRates[1], &r.counterRates[2],
                    &r.counterRates[3]})
    Field(ar, *d);
}

// ---- settings

void TestStockSettings::Serialize(CArchive& ar) {
  Field(ar, rule1Switch);
  Field(ar, rule1Value);
  Field(ar, rule2Switch);
  Field(ar, rule2Value);
  Field(ar, rule3Switch);
  Field(ar, rule3Value);
  Field(ar, initialCapital);
  formula.Serialize(ar);
  std::vector<CodeInfo> codes;
  // Stocks are stored as codes because a pointer means nothing in a later run. A null entry is
  // written as an empty code, which keeps the positions of the others.
  if (ar.IsStoring())
    for (CStockInfo* stock : stocks) codes.push_back(stock ? stock->m_code : CodeInfo{});
  SerializeList(ar, codes, SerializeCode);
  if (ar.IsLoading()) {
    stocks.clear();
    // `lookup` must be set before loading; without it the list has the right length but holds null
    // entries.
    for (const CodeInfo& code : codes) stocks.push_back(lookup ? lookup(code) : nullptr);
  }
  // The cost rate lives in the shared globals, so loading these settings changes the rate
  // EvaluateStockTest applies.
  Field(ar, GetSystemTestGlobals().costRate);
}

TestPeriodSettings::TestPeriodSettings() : TestSettingsRecord(3) {
  texts.mark = 0;
  texts.first = "5";
  texts.second = "5";
}

void TestPeriodSettings::Serialize(CArchive& ar) {
  SystemTestGlobals& globals = GetSystemTestGlobals();
  Field(ar, first);
  // The test period is shared too: loading replaces it for the whole test, and EvaluateStockTest
  // copies it into its results.
  Field(ar, globals.periodStart);
  Field(ar, globals.periodEnd);
  Field(ar, second);
  Field(ar, lineName);
  texts.Serialize(ar);
  Field(ar, value1);
  SerializeFloatPattern(ar, threshold1);
  Field(ar, value2);
  SerializeFloatPattern(ar, threshold2);
  Field(ar, value3);
  Field(ar, value4);
}

void TestPeriodSettings::SetFromFormula(const CExpression* formula, LPCSTR fallback) {
  // Without a formula the present settings stay as they are, the line name included.
  if (formula == nullptr) return;
  texts.mark = 0;
  texts.first = "5";
  texts.second = "5";
  CString parameters;
  CPtrArray lines;
  formula->CollectOutputLines(parameters, lines);
  CString last;
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    auto* record = static_cast<OutputLineRecord*>(lines[i]);
    // The name is copied before its record is deleted, since this method frees the records
    // CollectOutputLines put into `lines`. With no lines, or an empty last name, the fallback is
    // used.
    if (i + 1 == lines.GetSize()) last = CString(record->name, (int)strnlen(record->name, sizeof record->name));
    delete record;
  }
  lineName = last.IsEmpty() ? CString(fallback) : last;
}

// Five ints, three float patterns and four shorts take 40 bytes; the array sizes are part of the
// format, as no count is stored.
void TestOptionSettings::Serialize(CArchive& ar) {
  for (int& value : values) Field(ar, value);
  for (float& rate : rates) SerializeFloatPattern(ar, rate);
  for (short& count : counts) Field(ar, count);
}

void TestParameterSet::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << (int)ranges.size() << (int)std::max(ranges.size(), flags.size());
    for (TestParameterRange& range : ranges) {
      ar << CString(range.name, (int)strnlen(range.name, sizeof range.name));
      ar << range.lower << range.upper << range.step;
    }
    // Flags beyond the ranges are dropped, so the text has at most one letter per range.
    ar << CString(flags.data(), (int)std::min(flags.size(), ranges.size()));
    return;
  }
  int count = 0, capacity = 0;
  ar >> count >> capacity;
  CheckCount(capacity);
  CheckCount(count);
  ranges.clear();
  flags.clear();
  for (int i = 0; i < count; ++i) {
    CString name;
    TestParameterRange range{};
    // Ranges past the capacity are still read, so that the flag text behind them is found at its
    // place. With a count of 5 and a capacity of 3, five are read and three kept.
    ar >> name >> range.lower >> range.upper >> range.step;
    std::strncpy(range.name, name, sizeof range.name - 1);
    // A stored count above the capacity is cut to it.
    if (i < capacity) ranges.push_back(range);
  }
  CString letters;
  ar >> letters;
  for (int i = 0; i < letters.GetLength() && i < (int)ranges.size(); ++i) flags.push_back(letters[i]);
  // Ranges without a stored letter count as not varied: three ranges with the text "yn" end up as
  // "ynn".
  flags.resize(ranges.size(), 'n');
}

// Replaces both vectors with ones of equal length, so index i means the same parameter in each.
void TestParameterSet::SetFromParameters(const std::vector<FormulaParameterBounds>& parameters, bool vary) {
  ranges.assign(parameters.size(), TestParameterRange{});
  flags.assign(parameters.size(), vary ? 'y' : 'n');
  for (size_t i = 0; i < parameters.size(); ++i) SetRangeFromParameter(ranges[i], parameters[i], vary);
}

void TestParameterSet::SetFromFormula(const CExpression* formula, bool vary) {
  if (formula == nullptr) {
    ranges.clear();
    flags.clear();
    return;
  }
  SetFromParameters(GetFormulaParameters(formula), vary);
}

// ---- per-stock records

StockTestRecord::StockTestRecord(const CodeInfo& stockCode, LPCSTR stockLabel, double capital) {
  // Reset has to run first, as it clears the code and label and takes the equity from the shared
  // capital.
  Reset();
  code = stockCode;
  label = stockLabel;
  finalEquity = capital;
}

void StockTestRecord::Reset() {
  code = CodeInfo{};
  label.Empty();
  keptFirst = 0;
  // Starting from the shared capital means a record whose equity isn't changed shows no gain in
  // EvaluateStockTest.
  finalEquity = GetSystemTestGlobals().initialCapital;
  trades.clear();
  periodStartValue = periodEndValue = 0;
  barCount = signalCount = 0;
  std::fill(std::begin(counters), std::end(counters), 0);
  keptDouble = 0;
  keptInt = 0;
  peakValue = troughValue = 0;
}

void StockTestRecord::Serialize(CArchive& ar) {
  SystemTestGlobals& globals = GetSystemTestGlobals();
  if (ar.IsLoading()) {
    // The values are read into a copy, so an archive exception halfway leaves the shared globals
    // untouched. Fields not stored here, such as the cost rate, keep their values through the
    // copy.
    SystemTestGlobals stored = globals;
    ar >> stored.keptInt >> stored.initialCapital >> stored.includeFinalClose >> stored.keptDouble;
    globals = stored;
    Reset();
  } else {
    ar << globals.keptInt << globals.initialCapital << globals.includeFinalClose << globals.keptDouble;
  }
  SerializeCode(ar, code);
  Field(ar, label);
  Field(ar, keptFirst);
  Field(ar, finalEquity);
  Field(ar, periodStartValue);
  Field(ar, periodEndValue);
  Field(ar, barCount);
  Field(ar, signalCount);
  for (int& counter : counters) Field(ar, counter);
  Field(ar, keptDouble);
  Field(ar, keptInt);
  Field(ar, peakValue);
  Field(ar, troughValue);
  SerializeList(ar, trades, SerializeTrade);
}

// A null argument appends a zeroed trade for the caller to fill in. The returned pointer refers
// into the vector, so adding another trade can make it invalid.
TestTradeRecord* StockTestRecord::AddTrade(const TestTradeRecord* trade) {
  trades.push_back(trade ? *trade : TestTradeRecord{});
  return &trades.back();
}

TestTradeRecord* StockTestRecord::LastTrade() { return trades.empty() ? nullptr : &trades.back(); }

TestTradeRecord* StockTestRecord::TradeAt(int index) {
  return index >= 0 && index < (int)trades.size() ? &trades[(size_t)index] : nullptr;
}

// Without trades the result is -1, which callers must not take for a price.
double StockTestRecord::LastTradePrice() const { return trades.empty() ? -1 : trades.back().price; }

// Gives the volume of the last trade if that is a buy, not a sum over several buys: 100 then 200
// gives 200. No trade, or a last trade of another type, gives -1.
int StockTestRecord::OpenVolume() const {
  return !trades.empty() && trades.back().type == TRADE_BUY ? trades.back().volume : -1;
}

// Compares the full code array, bytes behind the terminator included, and ignores the market word.
// The first match is returned as a pointer into `records`, valid until that vector reallocates.
StockTestRecord* FindStockTest(std::vector<StockTestRecord>& records, const CodeInfo& code) {
  for (StockTestRecord& record : records)
    if (std::memcmp(record.code.szCode, code.szCode, sizeof code.szCode) == 0) return &record;
  return nullptr;
}

// The summary is stored ahead of the results and read back as it was, without being worked out
// again.
void TestResultSet::Serialize(CArchive& ar) {
  SerializeResultRecord(ar, summary);
  SerializeList(ar, results, SerializeResultRecord);
}
