// The data source asks a query window on another thread, as the page frame answers it.
#include <gtest/gtest.h>

#include <memory>

#include "formula/Expression.h"
#include "formula/HostWindow.h"
#include "market/Records.h"
#include "DataBuiltinsTestSupport.h"
#include "FormulaTestSupport.h"

namespace {


// What the query window knows: one stock, its bars (one date missing), its finance block.
struct Fixture {
  BYTE stock[16] = {};
  KLineRecord bars[4] = {Bar(20050613, 1000, 500), Bar(20050614, 1100, 600), Bar(20050616, 1300, 800),
                         Bar(20050617, 1400, 900)};
  KLineBufferAnswer answer{bars, 4};
  float finance[40] = {};
  StockQuoteRecord quote;
  ExRightsItem split{1, 20050620, 1.5f, -0.5f, 0, 0, 0, 0};
  ExRightsItem other{2, 20050620, 9.0f, 0, 0, 0, 0, 0};
  void* exRightsItems[2] = {&split, &other};
  ExRightsListAnswer exRights{nullptr, exRightsItems, 2};
  // Counts queries by message number less 0x10000. The numbers run from 1 to 8, so slot 0 stays
  // unused.
  int queries[9] = {};
};
Fixture g_fixture;

// Plays the query window. The range test also keeps the counter index within its array. Answers
// are addresses inside g_fixture, so they hold as long as the fixture is not replaced, and 0 means
// there is no answer. The bars are returned whatever stock or period is asked for.
LRESULT AnswerQuery(UINT w, LPARAM l) {
  if (w >= 0x10001 && w <= 0x10008 && l != 0) {
    ++g_fixture.queries[w - 0x10000];
    switch (w) {
      case QUERY_STOCK_BY_CODE: {
        auto* code = reinterpret_cast<const CodeInfo*>(l);
        return std::memcmp(code->szCode, "600000", 6) == 0 ? (LRESULT)g_fixture.stock : 0;
      }
      case QUERY_KLINES: return (LRESULT)&g_fixture.answer;
      case QUERY_DECIMALS: return 2;
      case QUERY_PRICE_UNIT: return 100;
      case QUERY_FINANCE_BLOCK: return (LRESULT)g_fixture.finance;
      case QUERY_EX_RIGHTS: return (LRESULT)&g_fixture.exRights;
      case QUERY_QUOTE_RECORD:
        return std::strncmp(reinterpret_cast<LPCSTR>(l), "600000", 6) == 0 ? (LRESULT)&g_fixture.quote : 0;
      default: return 0;
    }
  }
  return 0;
}

class QueryWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FormulaMaps();
    // The assignment copies pointers into the temporary, which is gone after this statement. The
    // four assignments below turn them to the fixture's own members, and this has to be done
    // before the host starts to answer.
    g_fixture = Fixture{};
    g_fixture.answer.records = g_fixture.bars;  // the copy points at its own bars
    g_fixture.exRightsItems[0] = &g_fixture.split;
    g_fixture.exRightsItems[1] = &g_fixture.other;
    g_fixture.exRights.items = g_fixture.exRightsItems;
    CodeInfo code{0x1101, {'6', '0', '0', '0', '0', '0'}};
    std::memcpy(g_fixture.stock + 4, &code, sizeof code);
    g_fixture.finance[0] = 1;
    g_fixture.finance[9] = 2.5f;  // field 11157
    g_fixture.quote.Init();
    g_fixture.quote.nLast = 1234;
    host = std::make_unique<QueryWindowHost>(AnswerQuery);
    for (int i = 0; i < 5; ++i) own[i] = Bar(20050613 + i, 100, 1);
    reference.SetData(own, 5, 1, 1, 0, 1, 0, 0, FALSE);
  }
  void TearDown() override {
    // The default source may be the member reference, so it is cleared before the members are
    // destroyed.
    SetDefaultDataSource(nullptr);
    host.reset();
  }

  std::unique_ptr<QueryWindowHost> host;
  KLineRecord own[5];
  CQvDataSource reference;
};

TEST_F(QueryWindowTest, OtherStockAlignedToTheReferenceDates) {
  SingleCodeRequest request{};
  CQvDataSource other(&request, 0x120000);
  // The reference has five days in a row, 13 to 17 June, and the loaded stock lacks the 15th. Its
  // bars are placed by date, which leaves index 2 empty: 10 * 500 = 5000, 11 * 600 = 6600, a gap,
  // then 13 * 800 = 10400.
  other.SetReferenceSource(&reference);
  ASSERT_EQ(1, other.LoadOtherStock("600000"));
  EXPECT_EQ(0x1101, other.GetCodeRecord()->code.wMarketType);
  CExpression f;
  ASSERT_EQ(0, f.Compile(CString("C*VOL")));
  // Prices come in units of 1/100; the missing date has no close, and the product skips it.
  EXPECT_EQ((std::vector<double>{5000, 6600, 0, 10400, 12600}), EvaluateLine(f, &other));
  EXPECT_EQ(X, other.GetSeries(SERIES_CLOSE)[2].value);
  EXPECT_EQ(X, other.GetSeries(SERIES_DATE)[2].value);
  EXPECT_GE(g_fixture.queries[8], 1);
  EXPECT_GE(g_fixture.queries[4], 1);
  EXPECT_EQ(2.5 * 100, other.GetCapitalValue().value);
}

TEST_F(QueryWindowTest, QuoteFieldsOfTheCode) {
  SingleCodeRequest request{};
  std::memcpy(request.code.szCode, "600000", 6);
  CQvDataSource source(&request, 0x120000);
  EXPECT_DOUBLE_EQ(12.34, source.QueryStockValue(7, 0, nullptr).value);  // last price over the unit
  // A null code stands for the source's own stock. A code the window does not know gives
  // FORMULA_LOWMARK, not 0, which could pass for a real value.
  EXPECT_EQ(FORMULA_LOWMARK, source.QueryStockValue(7, 0, "000001").value);
}

TEST_F(QueryWindowTest, LaterExRightsAdjustEarlierBars) {
  SingleCodeRequest request{};
  std::memcpy(request.code.szCode, "600000", 6);
  CQvDataSource source(&request, SOURCE_EXRIGHTS_LATER);
  KLineRecord bars[1] = {Bar(20050613, 1000, 300)};
  source.SetData(bars, 1, 1, 1, 0, 100, 2, 0, FALSE);
  EXPECT_EQ(2, source.GetExRightsCount());
  KLineRecord before = Bar(20050613, 1000, 300), after = Bar(20050621, 1000, 300);
  // The bar is changed in place. It is dated before 20 June, so its price falls and its volume
  // grows by the same factor, 300 * 1.5 = 450. The later bar also returns 1 but keeps its price,
  // so 1 does not mean that something changed.
  EXPECT_EQ(1, source.AdjustForExRights(&before));
  EXPECT_EQ(633, before.nClose);  // (10 - 0.5) / 1.5 in units of 1/100; kind 2 is not applied
  EXPECT_EQ(450u, before.nVolume);
  EXPECT_EQ(1, source.AdjustForExRights(&after));
  EXPECT_EQ(1000, after.nClose);
  CQvDataSource plain(&request, 0);
  EXPECT_EQ(0, plain.AdjustForExRights(&after));
}

// The stock lookup itself must end the load: a query for bars would be answered here even for
// 999999.
TEST_F(QueryWindowTest, UnknownStockGivesNoData) {
  CQvDataSource other;
  other.SetReferenceSource(&reference);
  EXPECT_EQ(0, other.LoadOtherStock("999999"));
  EXPECT_EQ(nullptr, other.GetSeries(SERIES_CLOSE));
}

TEST_F(QueryWindowTest, CodeQualifiedCallReadsTheOtherStock) {
  SetDefaultDataSource(&reference);
  CExpression f;
  ASSERT_EQ(0, f.Compile(CString("\"600000$CLOSE\"+VOL")));
  // The closes come from the other stock and the volume of 1 from the reference: 10 + 1 = 11. On
  // the missing day the sum is 0.
  EXPECT_EQ((std::vector<double>{11, 12, 0, 14, 15}), EvaluateLine(f, &reference));
}

TEST_F(QueryWindowTest, AnotherPeriodOfAFormulaLineLoadsTheReferringStock) {
  ScopedTechFormula lines("CL", "X:C;");
  SingleCodeRequest own{};
  std::memcpy(own.code.szCode, "600000", 6);
  CQvDataSource chart(&own, 0x120000);
  chart.SetData(this->own, 5, 1, 1, 0, 1, 0, 0, FALSE);
  SetDefaultDataSource(&chart);
  CExpression f;
  ASSERT_EQ(0, f.Compile(CString("\"CL.X#WEEK\"")));
  // The chart's own closes differ from these values, so the result must come from the bars the
  // window returned for 600000. No arithmetic is applied to the line here, so the missing day
  // stays X.
  EXPECT_EQ((std::vector<double>{10, 11, X, 13, 14}), EvaluateLine(f, &chart));
}

}  // namespace
