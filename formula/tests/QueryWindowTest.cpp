// The data source asks a query window on another thread, as the page frame answers it.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "formula/Expression.h"
#include "formula/HostWindow.h"
#include "FormulaTestSupport.h"

namespace {

constexpr double X = FORMULA_INVALID;

// What the query window knows: one stock, its bars (one date missing), its finance block.
struct Fixture {
  BYTE stock[16] = {};
  KLineRecord bars[4] = {Bar(20050613, 1000, 500), Bar(20050614, 1100, 600), Bar(20050616, 1300, 800),
                         Bar(20050617, 1400, 900)};
  KLineBufferAnswer answer{bars, 4};
  float finance[40] = {};
  int queries[9] = {};
};
Fixture g_fixture;

LRESULT CALLBACK QueryProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == GetCompileDataMessage() && w >= 0x10001 && w <= 0x10008 && l != 0) {
    ++g_fixture.queries[w - 0x10000];
    switch (w) {
      case QUERY_STOCK_BY_CODE: {
        auto* code = reinterpret_cast<const FormulaCode*>(l);
        return std::memcmp(code->code, "600000", 6) == 0 ? (LRESULT)g_fixture.stock : 0;
      }
      case QUERY_KLINES: return (LRESULT)&g_fixture.answer;
      case QUERY_DECIMALS: return 2;
      case QUERY_PRICE_UNIT: return 100;
      case QUERY_FINANCE_BLOCK: return (LRESULT)g_fixture.finance;
      default: return 0;
    }
  }
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProc(h, m, w, l);
}

class QueryWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FormulaMaps();
    g_fixture = Fixture{};
    g_fixture.answer.records = g_fixture.bars;  // the copy points at its own bars
    FormulaCode code{0x1101, {'6', '0', '0', '0', '0', '0'}};
    std::memcpy(g_fixture.stock + 4, &code, sizeof code);
    g_fixture.finance[0] = 1;
    g_fixture.finance[9] = 2.5f;  // field 11157
    std::promise<HWND> created;
    owner = std::thread([&created] {
      WNDCLASS wc{};
      wc.lpfnWndProc = QueryProc;
      wc.lpszClassName = "FormulaQueryWindow";
      RegisterClass(&wc);
      created.set_value(
          CreateWindow("FormulaQueryWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
      MSG msg;
      while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
    });
    window = created.get_future().get();
    SetFormulaQueryWindow(window);
    for (int i = 0; i < 5; ++i) own[i] = Bar(20050613 + i, 100, 1);
    reference.SetData(own, 5, 1, 1, 0, 1, 0, 0, FALSE);
  }
  void TearDown() override {
    SetFormulaQueryWindow(nullptr);
    SetDefaultDataSource(nullptr);
    PostMessage(window, WM_CLOSE, 0, 0);
    owner.join();
  }

  std::thread owner;
  HWND window = nullptr;
  KLineRecord own[5];
  CQvDataSource reference;
};

TEST_F(QueryWindowTest, OtherStockAlignedToTheReferenceDates) {
  SingleCodeRequest request{};
  CQvDataSource other(&request, 0x120000);
  other.SetReferenceSource(&reference);
  ASSERT_EQ(1, other.LoadOtherStock("600000"));
  EXPECT_EQ(0x1101, other.GetCodeRecord()->code.marketType);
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
  EXPECT_EQ((std::vector<double>{11, 12, 0, 14, 15}), EvaluateLine(f, &reference));
}

}  // namespace
