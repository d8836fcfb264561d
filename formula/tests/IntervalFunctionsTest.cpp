// Statistics over the last N bars of the formula's own data.
#include "DataBuiltinsTestSupport.h"

namespace {


struct BarData {
  int open, high, low, close;
  DWORD volume;
};

class IntervalFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override { FormulaMaps(); }

  void Fill(std::initializer_list<BarData> data) {
    bars.clear();
    int date = 20050613;
    for (const BarData& d : data) {
      KLineRecord r = Bar(date++, d.close, d.volume);
      r.nOpen = d.open, r.nHigh = d.high, r.nLow = d.low;
      // Replaces the amount set by Bar with twice the close. A missing close is passed on as it
      // is, since doubling the marker would overflow an int.
      r.nAmount = d.close == NO ? NO : d.close * 2;
      bars.push_back(r);
    }
    source.SetData(bars.data(), (int)bars.size(), 1, 1, 0, 1, 0, 0, FALSE);
  }

  // The formula's value with the source as its own (the only source these functions read).
  double Value(const char* text) {
    CExpression f;
    EXPECT_EQ(0, f.Compile(CString(text))) << text;
    DataSourceHolder holder;
    holder.source = &source;
    f.SetDataSourceHolder(&holder);
    // The slot gets no source, so a value can only come from the holder attached to the formula.
    CalcSeries slot(0u);
    double result = X;
    f.EvaluateRoot(&result, &slot);
    EXPECT_EQ(nullptr, slot.data) << text;
    // Detached before the holder goes out of scope, because the source is a fixture member that
    // later calls still use.
    holder.source = nullptr;
    return result;
  }

  std::vector<KLineRecord> bars;
  CQvDataSource source;
};

TEST_F(IntervalFunctionsTest, OpenCloseExtremesAndSums) {
  // Five bars; the fourth has no data at all.
  Fill({{10, 12, 9, 11, 100}, {11, 14, 10, 13, 200}, {13, 13, 8, 9, 300}, {NO, NO, NO, NO, (DWORD)NO},
        {9, 10, 7, 10, 400}});
  // N counts bars back from the last one, including the bar without data. BETWEENOPEN(2) therefore
  // starts on the missing bar and is invalid, and N = 6 is beyond the five bars. Extremes, sums
  // and the begin date cut a large N down to the data instead. N = 0 is invalid except for the
  // volume sum, which is 0. BETWEENAMOUNT(3) adds 9*2 and 10*2 and skips the gap.
  const struct {
    const char* formula;
    double value;
  } cases[] = {
      {"BETWEENOPEN", 10},        {"BETWEENOPEN(2)", X},      {"BETWEENOPEN(3)", 13},   {"BETWEENOPEN(6)", X},
      {"BETWEENOPEN(0)", X},      {"BETWEENCLOSE", 10},       {"BETWEENCLOSE(3)", 10},  {"BETWEENHIGH", 14},
      {"BETWEENHIGH(2)", 10},     {"BETWEENHIGH(0)", X},      {"BETWEENHIGH(1)", 10},   {"BETWEENHIGH(99)", 14},
      {"BETWEENLOW(3)", 7},       {"BETWEENLOW", 7},          {"BETWEENLOW(2)", 7},     {"BETWEENVOL", 1000},
      {"BETWEENVOL(2)", 400},     {"BETWEENVOL(0)", 0.0},     {"BETWEENVOL(50)", 1000}, {"BETWEENAMOUNT(3)", 38},
      {"BETWEENBEGINDATE", 20050613}, {"BETWEENBEGINDATE(2)", 20050616}, {"BETWEENBEGINDATE(9)", 20050613},
      {"BETWEENBEGINDATE(0)", X}, {"BETWEENENDDATE", 20050617}, {"CENTERPRICE", X},
      {"ZHANGDIEFUDU", 0.0},      {"ZHANGDIEFUDU(3)", (10.0 - 13) / 13 * 100},
      {"ZHENGDANGFUDU", (14.0 - 7) / 7 * 100}, {"ZHENGDANGFUDU(1)", (10.0 - 7) / 7 * 100},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.value, Value(c.formula), 1e-9) << c.formula;
}

TEST_F(IntervalFunctionsTest, NAsAParameterOrExpression) {
  Fill({{10, 12, 9, 11, 100}, {11, 14, 10, 13, 200}, {13, 13, 8, 9, 300}});
  EXPECT_EQ(500.0, Value("BETWEENVOL(1+1)"));
}

TEST_F(IntervalFunctionsTest, ZeroOpenAndEmptyData) {
  // The first open is the divisor of the change and the lowest low that of the swing; both are 0
  // here, which gives the invalid value.
  Fill({{0, 5, 0, 5, 100}, {5, 6, 4, 6, 100}});
  EXPECT_EQ(X, Value("ZHANGDIEFUDU"));
  EXPECT_EQ(X, Value("ZHENGDANGFUDU"));  // a low of 0
  Fill({});
  for (const char* f : {"BETWEENCLOSE", "BETWEENENDDATE", "BETWEENHIGH", "BETWEENBEGINDATE", "BETWEENOPEN"})
    EXPECT_EQ(X, Value(f)) << f;
  EXPECT_EQ(X, Value("BETWEENVOL"));  // no series to sum
}

// Strength is the sum of the changes over the sum of their sizes, times 100, so it runs from -100
// to 100. With no change at all the divisor is 0 and the result is invalid.
TEST_F(IntervalFunctionsTest, StrengthOfRisesAgainstFalls) {
  const struct {
    std::vector<int> closes;
    const char* formula;
    double value;
  } cases[] = {
      {{1, 2, 3, 4, 5, 6}, "QIANGDU", 100},
      {{6, 5, 4, 3, 2, 1}, "QIANGDU", -100},
      {{3, 3, 3, 3, 3, 3}, "QIANGDU", X},
      {{1, 3, 2, 4}, "QIANGDU(4)", (4.0 - 1) / (4.0 + 1) * 100},  // rises 2+2, falls -1
      {{9, 1, 2, 3}, "QIANGDU(3)", 100},                          // the fall lies before the interval
      {{1, NO, 3}, "QIANGDU(3)", 100},                            // a missing close is skipped
  };
  for (const auto& c : cases) {
    std::vector<BarData> data;
    for (int close : c.closes) data.push_back({close, close, close, close, 100});
    // The closes come in a vector, which Fill does not accept, so the bars are loaded here
    // directly.
    bars.clear();
    int date = 20050613;
    for (const BarData& d : data) bars.push_back(Bar(date++, d.close, d.volume));
    source.SetData(bars.data(), (int)bars.size(), 1, 1, 0, 1, 0, 0, FALSE);
    EXPECT_NEAR(c.value, Value(c.formula), 1e-9) << c.formula;
  }
}

TEST_F(IntervalFunctionsTest, VolumeRatio) {
  std::vector<BarData> six;
  for (int i = 0; i < 6; ++i) six.push_back({1, 1, 1, 1, 100});
  Fill({six[0], six[1], six[2], six[3], six[4], six[5]});
  EXPECT_EQ(X, Value("LIANGBIFUDU"));  // no bar has five bars of history before it
  // Bars 0-5 at 100, bar 6 at 200, bar 7 at 300: ratios 200/100 and 300/120; bar 5 has no ratio,
  // its mean would start at bar 0.
  Fill({{1, 1, 1, 1, 100}, {1, 1, 1, 1, 100}, {1, 1, 1, 1, 100}, {1, 1, 1, 1, 100}, {1, 1, 1, 1, 100},
        {1, 1, 1, 1, 100}, {1, 1, 1, 1, 200}, {1, 1, 1, 1, 300}});
  EXPECT_NEAR((2.0 + 2.5) / 2, Value("LIANGBIFUDU"), 1e-9);
  EXPECT_NEAR(2.5, Value("LIANGBIFUDU(1)"), 1e-9);
  EXPECT_EQ(X, Value("LIANGBIFUDU(0)"));
  // The index names the last bar of the five: 6 covers bars 2 to 6, (4*100+200)/5 = 120, which is
  // the mean bar 7 is compared with. Index 4 would start at bar 0 and gives 0, while an index past
  // the data or a null source is invalid.
  EXPECT_EQ(0.0, GetAverageVolume5(&source, 4));
  EXPECT_EQ(120.0, GetAverageVolume5(&source, 6));
  EXPECT_EQ(X, GetAverageVolume5(&source, 8));
  EXPECT_EQ(X, GetAverageVolume5(nullptr, 5));
  // A missing volume in the window gives no mean rather than one swollen by the marker.
  bars[3].nVolume = NO;
  source.SetData(bars.data(), (int)bars.size(), 1, 1, 0, 1, 0, 0, FALSE);
  EXPECT_EQ(X, GetAverageVolume5(&source, 6));
  EXPECT_EQ(0.0, GetVolumeRatio(&source, 7));
}

// Both the default source and the slot's source hold usable bars, and the functions must still
// ignore them.
TEST_F(IntervalFunctionsTest, WithoutTheFormulasOwnSourceEverythingIsInvalid) {
  Fill({{10, 12, 9, 11, 100}});
  SetDefaultDataSource(&source);
  for (const char* text : {"BETWEENCLOSE", "BETWEENVOL", "QIANGDU", "HUANSHOULV", "BETWEENBEGINDATE"}) {
    CExpression f;
    ASSERT_EQ(0, f.Compile(CString(text)));
    CalcSeries slot(0u);
    slot.source = &source;  // a slot's source is not the formula's own
    double result = 0;
    f.EvaluateRoot(&result, &slot);
    EXPECT_EQ(X, result) << text;
  }
  // The default is process-wide and would otherwise keep pointing at a source that dies with this
  // fixture.
  SetDefaultDataSource(nullptr);
}

TEST_F(IntervalFunctionsTest, TurnoverAgainstTheShareCapital) {
  Fill({{10, 12, 9, 11, 100}, {11, 14, 10, 13, 300}});
  EXPECT_EQ(X, Value("HUANSHOULV"));  // no capital without the query window
  EXPECT_EQ(X, Value("BETWEENSHICHANGBILI"));
  float finance[40] = {1};
  finance[9] = 20.0f;  // capital 2000 shares
  // The host is in place before SetCodeRecord, so that a finance query made from then on gets this
  // array.
  QueryWindowHost host([&](UINT code, LPARAM) -> LRESULT { return code == QUERY_FINANCE_BLOCK ? (LRESULT)finance : 0; });
  source.FreeRecords();
  SingleCodeRequest request{};
  request.code.wMarketType = 0x1101;
  source.SetCodeRecord(&request, 0);
  // Volumes 100+300 over 2000 shares give 20 percent; the last bar alone gives 15.
  EXPECT_NEAR(400.0 / 2000 * 100, Value("HUANSHOULV"), 1e-9);
  EXPECT_NEAR(300.0 / 2000 * 100, Value("BETWEENSHICHANGBILI(1)"), 1e-9);
  finance[9] = 0;
  // Queries again after the capital changed to 0; a zero divisor gives the invalid value.
  source.QueryFinanceRecord(&request.code);
  EXPECT_EQ(X, Value("HUANSHOULV"));
}

}  // namespace

namespace {

// The end is exclusive, and the first of equal values wins. A range with nothing valid still
// overwrites both values, so a caller can tell it by the untouched indices.
TEST(FindMinMaxTest, ValidExtremesAndTheirPlaces) {
  FormulaValue values[5] = {FormulaValue(3.0), FormulaValue(), FormulaValue(-2.0), FormulaValue(7.0),
                            FormulaValue(-2.0)};
  const struct {
    int first, end;
    IndexedValue low, high;
  } cases[] = {
      {0, 5, {2, -2.0}, {3, 7.0}},          // the first of equal lows
      {1, 2, {-9, X}, {-9, FORMULA_LOWMARK}},  // nothing valid: indices untouched
      {3, 4, {3, 7.0}, {3, 7.0}},
  };
  for (const auto& c : cases) {
    // No scan can produce -9, so finding it afterwards proves that the index was not written.
    IndexedValue low{-9, 0}, high{-9, 0};
    FindMinMax(values, c.first, c.end, &low, &high);
    EXPECT_EQ(c.low.index, low.index) << c.first;
    EXPECT_EQ(c.low.value, low.value) << c.first;
    EXPECT_EQ(c.high.index, high.index) << c.first;
    EXPECT_EQ(c.high.value, high.value) << c.first;
  }
}

}  // namespace
