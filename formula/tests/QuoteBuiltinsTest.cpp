// Quote and finance fields of the stock, the index series on its bars, and the placeholders.
#include <cstring>

#include "market/Records.h"
#include "DataBuiltinsTestSupport.h"

namespace {


// What the query window knows of the stock "600000" and of the two composite indices.
struct Market {
  StockQuoteRecord quote;
  // FINANCE(n) reads slot n + 1, so FINANCE(3) finds finance[4] = 7.5.
  float finance[40] = {};
  BYTE shanghai[16] = {};
  BYTE shenzhen[16] = {};
  KLineRecord shanghaiBars[3];
  KLineRecord shenzhenBars[2];
  // The answers hold the addresses of the bar arrays in this same object, so a copied Market would
  // still hand out the bars of its source.
  KLineBufferAnswer shanghaiAnswer{shanghaiBars, 3};
  KLineBufferAnswer shenzhenAnswer{shenzhenBars, 2};
  std::vector<int> queries;

  Market() {
    quote.Init();
    quote.nHandSize = 100;
    // Prices are stored in hundredths and volumes in shares: ask level 2 is 1002 and 2000, read
    // back as 10.02 and, with 100 shares a hand, as 20.
    for (int i = 0; i < 5; ++i) {
      quote.bids[i] = {1000 - i, DWORD(100 * (i + 1))};
      quote.asks[i] = {1001 + i, DWORD(1000 * (i + 1))};
    }
    // Divided by the hand size these become SELLVOL 55 and BUYVOL 44.
    quote.dwOuterVolume = 5500;
    quote.dwInnerVolume = 4400;
    finance[0] = 1;
    finance[4] = 7.5f;  // finance index 3
    finance[9] = 2.0f;  // the capital field of ordinary shares
    const CodeInfo sh{0x1100, {'1', 'A', '0', '0', '0', '1'}}, sz{0x1200, {'2', 'A', '0', '1', 0, 0}};
    // The code sits at byte 4 of the record that a lookup by code hands back.
    std::memcpy(shanghai + 4, &sh, sizeof sh);
    std::memcpy(shenzhen + 4, &sz, sizeof sz);
    // The Shanghai composite lacks the second date of the stock, and has one the stock lacks.
    shanghaiBars[0] = Bar(20050613, 100000, 7000);
    shanghaiBars[1] = Bar(20050615, 102000, 7200);
    shanghaiBars[2] = Bar(20050616, 103000, 7300);
    // These bars end one date before the stock's, so its third bar finds no partner.
    shenzhenBars[0] = Bar(20050613, 50000, 3000);
    shenzhenBars[1] = Bar(20050614, 51000, 3100);
  }

  // Stands in for the query window: pointers travel as LRESULT and lead into this object, which
  // must outlive the host that forwards to it. 0 means there is no answer.
  LRESULT Answer(UINT code, LPARAM argument) {
    queries.push_back((int)code);
    switch (code) {
      case QUERY_QUOTE_RECORD:
        return std::strncmp(reinterpret_cast<LPCSTR>(argument), "600000", 6) == 0 ? (LRESULT)&quote : 0;
      case QUERY_PRICE_UNIT: return 100;
      case QUERY_DECIMALS: return 2;
      case QUERY_FINANCE_BLOCK: return (LRESULT)finance;
      case QUERY_STOCK_BY_CODE: {
        auto* code6 = reinterpret_cast<const CodeInfo*>(argument)->szCode;
        if (std::strncmp(code6, "1A0001", 6) == 0) return (LRESULT)shanghai;
        // Four characters are enough, as this code is shorter than six and padded with zeros.
        if (std::strncmp(code6, "2A01", 4) == 0) return (LRESULT)shenzhen;
        return 0;
      }
      case QUERY_KLINES: {
        auto* request = reinterpret_cast<const SingleCodeRequest*>(argument);
        // Only this request type gets bars, so a query with another type shows up as missing index
        // data.
        if (request->requestType != 0x412) return 0;
        return std::strncmp(request->code.szCode, "2A01", 4) == 0 ? (LRESULT)&shenzhenAnswer : (LRESULT)&shanghaiAnswer;
      }
      default: return 0;
    }
  }
};

class QuoteBuiltinsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FormulaMaps();
    SingleCodeRequest request{};
    request.code = CodeInfo{0x1101, {'6', '0', '0', '0', '0', '0'}};
    source = std::make_unique<CQvDataSource>(&request, 0x120000);
    // With the price unit of 100 the closes read 10.00, 10.01 and 10.02 on three consecutive
    // dates.
    for (int i = 0; i < 3; ++i) bars[i] = Bar(20050613 + i, 1000 + i, 100);
    source->SetData(bars, 3, 1, 1, 0, 100, 2, 0, FALSE);
  }

  // Moves the stock to another exchange but keeps its code and bars, which changes the index that
  // the INDEX functions look up.
  void SetMarket(WORD marketType) {
    SingleCodeRequest request{};
    request.code = CodeInfo{marketType, {'6', '0', '0', '0', '0', '0'}};
    source->SetCodeRecord(&request, 0);
  }

  // The market and the bars are declared before the source, so they are destroyed after it.
  Market market;
  KLineRecord bars[3];
  std::unique_ptr<CQvDataSource> source;
};

// A fractional level is cut, not rounded: 2.9 reads level 2. Levels outside 1 to 3 give X although
// the quote holds five, so ASKPRICE(4) is X and not 10.04.
TEST_F(QuoteBuiltinsTest, QuoteFieldsByLevelAndNumber) {
  QueryWindowHost host([this](UINT c, LPARAM a) { return market.Answer(c, a); });
  const struct {
    const char* formula;
    double value;
  } cases[] = {
      {"ASKPRICE(1)", 10.01}, {"ASKPRICE(2.9)", 10.02}, {"ASKPRICE(3)", 10.03}, {"ASKPRICE(4)", X},
      {"ASKPRICE(0)", X},     {"ASKPRICE(-1)", X},     {"BIDPRICE(1)", 10.00}, {"BIDPRICE(3)", 9.98},
      {"BIDVOL(3)", 3},       {"BIDVOL(1)", 1},        {"ASKVOL(2)", 20},      {"BUYVOL", 44},
      {"SELLVOL", 55},        {"DYNAINFO(34)", 10.01}, {"DYNAINFO(7.8)", 0},   {"FINANCE(3)", 7.5},
      {"FINANCE(38)", X},     {"CAPITAL", 200},
  };
  // Dividing by 100 is not exact in binary, hence the tolerance.
  for (const auto& c : cases) EXPECT_NEAR(c.value, EvaluateRootOver(c.formula, source.get()), 1e-9) << c.formula;
}

// A quote field is a single number and is added to each close: 10.00 + 10.01 = 20.01 on the first
// bar, 10.02 + 10.01 = 20.03 on the last.
TEST_F(QuoteBuiltinsTest, OneNumberStandsOnEveryBar) {
  QueryWindowHost host([this](UINT c, LPARAM a) { return market.Answer(c, a); });
  CExpression f;
  ASSERT_EQ(0, f.Compile(CString("C+ASKPRICE(1)")));
  std::vector<double> line = EvaluateLine(f, source.get());
  ASSERT_EQ(3u, line.size());
  EXPECT_NEAR(20.01, line[0], 1e-9);
  EXPECT_NEAR(20.03, line[2], 1e-9);
}

// No host exists here. The mark must come back unscaled, which is why the comparison is exact;
// ASKPRICE(5) gives X instead, as its level is out of range.
TEST_F(QuoteBuiltinsTest, WithoutAnswerTheQueryMarkPassesThrough) {
  const struct {
    const char* formula;
    double value;
  } cases[] = {{"BUYVOL", FORMULA_LOWMARK}, {"ASKPRICE(1)", FORMULA_LOWMARK}, {"FINANCE(3)", FORMULA_LOWMARK},
               {"CAPITAL", FORMULA_LOWMARK}, {"ASKPRICE(5)", X}};
  for (const auto& c : cases) EXPECT_EQ(c.value, EvaluateRootOver(c.formula, source.get())) << c.formula;
  SingleCodeRequest index{};
  // For this market type CAPITAL is 0 and not the mark, even with nobody to answer.
  index.code.wMarketType = 0x1100;
  source->SetCodeRecord(&index, 0);
  EXPECT_EQ(0.0, EvaluateRootOver("CAPITAL", source.get()));
}

// Runs without a host, so none of these values can come from a quote. PEAKBARS differs in
// reporting a series instead of a number.
TEST_F(QuoteBuiltinsTest, PlaceholdersGiveFixedValues) {
  const struct {
    const char* formula;
    double value;
  } cases[] = {{"ZIG(C,5)", 0.0},         {"WINNER(C)", 0.0},    {"COST(10)", 0.0},   {"PEAK(C,5,1)", 0.0},
               {"SAR(10,2,20)", 0.0},     {"SARTURN(10,2,20)", 0.0}, {"TROUGH(C,5,1)", 0.0},
               {"TROUGHBARS(C,5,1)", 0.0}, {"ADVANCE", 0.0},     {"DECLINE", 0.0},    {"EXTDATA(1)", 0.0},
               {"ISBUYORDER", 0.0},       {"INDEXADV", 0.0},     {"INDEXDEC", 0.0},   {"VOLUNIT", 0.0},
               {"PEAKBARS(C,5,1)", FORMULA_SERIES}, {"PROFFIN(1,2)", X}};
  for (const auto& c : cases) EXPECT_EQ(c.value, EvaluateRootOver(c.formula, source.get())) << c.formula;
}

// Index bars are matched to the stock's bars by date, not by position: 20050614 is missing in
// Shanghai, so the middle value is X and 102000 / 100 = 1020 still lands on the third bar. Volumes
// are not divided.
TEST_F(QuoteBuiltinsTest, IndexOfTheStocksExchangeOnItsBars) {
  QueryWindowHost host([this](UINT c, LPARAM a) { return market.Answer(c, a); });
  SetDefaultDataSource(source.get());
  const struct {
    WORD market;
    const char* formula;
    std::vector<double> values;
  } cases[] = {
      {0x1101, "INDEXC", {1000, X, 1020}},  // Shanghai, one date missing from the index
      {0x1101, "INDEXV", {7000, X, 7200}},
      {0x1101, "INDEXA", {1000000, X, 1020000}},
      {0x1201, "INDEXO", {500, 510, X}},    // Shenzhen composite, fewer bars than the stock
      {0x1201, "INDEXH", {500, 510, X}},
      {0x1201, "INDEXL", {500, 510, X}},
  };
  for (const auto& c : cases) {
    SetMarket(c.market);
    std::vector<double> series;
    EXPECT_EQ(FORMULA_SERIES, EvaluateRootOver(c.formula, source.get(), &series)) << c.formula;
    EXPECT_EQ(c.values, series) << c.formula << " " << c.market;
  }
  // The source dies with the fixture, so the global pointer to it has to be cleared first.
  SetDefaultDataSource(nullptr);
}

// In one-bar mode the result is the number at slot.index itself. Index 1 is X because its date is
// missing from the index, 3 and -1 because they lie outside the three bars.
TEST_F(QuoteBuiltinsTest, IndexInOneBarModeAndWithoutData) {
  QueryWindowHost host([this](UINT c, LPARAM a) { return market.Answer(c, a); });
  CExpression f;
  ASSERT_EQ(0, f.Compile(CString("INDEXC")));
  const struct {
    int index;
    double value;
  } bars[] = {{0, 1000}, {2, 1020}, {1, X}, {3, X}, {-1, X}};
  for (const auto& b : bars) {
    CalcSeries slot(CALC_ONE_BAR);
    slot.source = source.get();
    slot.index = b.index;
    double result = 0;
    f.EvaluateRoot(&result, &slot);
    EXPECT_EQ(b.value, result) << b.index;
  }
  // The answer itself is still there but holds no bars, which is a different path from having no
  // query window.
  market.shanghaiAnswer.count = 0;  // no index data in the local files
  EXPECT_EQ(X, EvaluateRootOver("INDEXC", source.get()));
}

TEST_F(QuoteBuiltinsTest, IndexWithoutQueryWindowIsInvalid) {
  EXPECT_EQ(X, EvaluateRootOver("INDEXC", source.get()));
}

}  // namespace
