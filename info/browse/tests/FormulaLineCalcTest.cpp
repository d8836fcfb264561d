// The formula line calculator and the financial comparison table: lines, columns and cell values
// against moving averages and products worked out with plain loops.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "formula/tests/FormulaTestSupport.h"
#include "grid/table/ColumnCatalogue.h"
#include "formula/FormulaLine.h"
#include "formula/Values.h"
#include "info/browse/FormulaLineCalc.h"
#include "info/browse/InfoModule.h"
#include "info/browse/ViewFinancialTable.h"
#include "localdata/Records.h"
#include "market/MarketTable.h"

namespace {

// Closing prices of the test's bars.
std::vector<double> g_closes;

bool FeedBars(const CodeInfo& code, std::vector<KLineRecord>& bars) {
  bars.clear();
  // Prices in the market's own unit, as the local store keeps them.
  int unit = GetPriceUnitOfCode(&code);
  if (unit <= 0) unit = 1000;
  for (size_t i = 0; i < g_closes.size(); ++i) {
    KLineRecord r{};
    r.nTime = 20240101 + (int)i;
    r.nOpen = r.nHigh = r.nLow = r.nClose = (int)std::lround(g_closes[i] * unit);
    r.nVolume = 100;
    bars.push_back(r);
  }
  return !bars.empty();
}

std::vector<double> PlainMovingAverage(const std::vector<double>& x, int n) {
  std::vector<double> out(x.size(), NAN);
  for (size_t i = (size_t)n - 1; i < x.size(); ++i) {
    double sum = 0;
    for (int k = 0; k < n; ++k) sum += x[i - k];
    out[i] = sum / n;
  }
  return out;
}

// The calculator as an owner sees it: the lines it was told about and each value notice.
class CRecordingCalc : public CFormulaLineCalc {
 public:
  CRecordingCalc() : CFormulaLineCalc(nullptr) {}
  void OnLinesReady(CPtrArray* lines) override { readyCalls.push_back(lines ? (int)lines->GetSize() : -1); }
  void OnValue(int index, FormulaLine* line, CalcItemRecord*, int*, int flags) override {
    if (!line) {
      notices.push_back(flags);
      return;
    }
    std::vector<double> values;
    for (int i = 0; i < line->count; ++i) values.push_back(line->values[i].value);
    shown.push_back({index, line->name, values});
  }
  struct Shown {
    int index;
    CString name;
    std::vector<double> values;
  };
  std::vector<int> readyCalls;
  std::vector<int> notices;
  std::vector<Shown> shown;
};

class FormulaLineCalcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FormulaMaps();
    CFormulaLineCalc::SetBarFeed(FeedBars);
    // Whole prices: they keep their value in any price unit the market tables give the code.
    g_closes = {10, 11, 13, 12, 13, 15, 15, 14, 16, 18};
  }
  void TearDown() override { CFormulaLineCalc::SetBarFeed(nullptr); }
};

TEST_F(FormulaLineCalcTest, DrawnLinesAreComputedAndReferenceLinesAreNot) {
  ScopedTechFormula formula("TLINES", "M3:MA(CLOSE,3);REFLINE:12;D:CLOSE*2;");
  CRecordingCalc calc;
  ASSERT_EQ(calc.SetFormula("TLINES", 1), 1);
  ASSERT_EQ(calc.GetLineCount(), 3);
  EXPECT_TRUE(calc.GetLine(0)->HasStyle(kDrawableLine));
  EXPECT_FALSE(calc.GetLine(1)->HasStyle(kDrawableLine));
  EXPECT_TRUE(calc.GetLine(2)->HasStyle(kDrawableLine));
  CalcItemRecord item{};
  item.code.wMarketType = 0x1101;
  memcpy(item.code.szCode, "600000", 6);
  calc.Calculate(&item, &item, CALC_SINGLE);
  // The start and the end are announced around the two drawn lines, numbered among the drawn ones.
  ASSERT_EQ(calc.notices.size(), 2u);
  ASSERT_EQ(calc.shown.size(), 2u);
  EXPECT_EQ(calc.shown[0].index, 0);
  EXPECT_EQ(calc.shown[0].name, "M3");
  EXPECT_EQ(calc.shown[1].index, 1);
  EXPECT_EQ(calc.shown[1].name, "D");
  const std::vector<double> ma = PlainMovingAverage(g_closes, 3);
  ASSERT_EQ(calc.shown[0].values.size(), g_closes.size());
  for (size_t i = 2; i < g_closes.size(); ++i) {
    EXPECT_NEAR(calc.shown[0].values[i], ma[i], 1e-9) << i;
    EXPECT_NEAR(calc.shown[1].values[i], g_closes[i] * 2, 1e-9) << i;
  }
}

TEST_F(FormulaLineCalcTest, AMissingFormulaWaitsAndIsSetUpAtTheNextCalculation) {
  ScopedTechFormula formula("TPEN", "A:CLOSE;B:CLOSE+1;");
  CRecordingCalc calc;
  ASSERT_EQ(calc.SetFormula("TPEN", 1), 1);
  ASSERT_EQ(calc.GetLineCount(), 2);
  // A formula that is not there yet: set up later, at the next calculation.
  CRecordingCalc later;
  EXPECT_EQ(later.SetFormula("TLATER", 1), 1);
  EXPECT_TRUE(later.GetFormulaInfo().value & CALC_SETUP_PENDING);
  EXPECT_EQ(later.GetLineCount(), 0);
  ScopedTechFormula created("TLATER", "X:CLOSE+1;");
  CalcItemRecord item{};
  later.Calculate(&item, &item, CALC_SINGLE);
  ASSERT_EQ(later.shown.size(), 1u);
  EXPECT_NEAR(later.shown[0].values.back(), g_closes.back() + 1, 1e-9);
  // No name or an unknown kind sets nothing up.
  EXPECT_EQ(calc.SetFormula("", 1), 0);
  EXPECT_EQ(calc.SetFormula("TPEN", 3), 0);
}

// A list of stocks whose owner clears the continue flag after the second stock.
class CStoppingCalc : public CRecordingCalc {
 public:
  void OnValue(int index, FormulaLine* line, CalcItemRecord* item, int* counter, int flags) override {
    CRecordingCalc::OnValue(index, line, item, counter, flags);
    if (line && ++values == 2 && m_pContinue) *m_pContinue = 0;
  }
  int values = 0;
};

TEST_F(FormulaLineCalcTest, ClearingTheContinueFlagStopsBeforeTheNextStock) {
  ScopedTechFormula formula("TONE", "CC:CLOSE;");
  CStoppingCalc calc;
  ASSERT_EQ(calc.SetFormula("TONE", 1), 1);
  std::vector<CStockInfo> stocks(5);
  CPtrArray list;
  for (CStockInfo& stock : stocks) list.Add(&stock);
  calc.CalculateForStocks(list, nullptr);
  EXPECT_EQ(calc.shown.size(), 2u);
}

TEST_F(FormulaLineCalcTest, TheFinanceTableShowsOneRowPerBarNewestFirstWithTheFormulaColumns) {
  ScopedTechFormula formula("TFIN", "M4:MA(CLOSE,4);P:CLOSE*3;");
  SetLastFinFormula("TFIN");
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 600, 400), nullptr, 0));
  // The grid window deletes itself when it goes.
  auto* grid = new CTableFinanceAnalyse;
  CTableFinanceAnalyse& table = *grid;
  ASSERT_TRUE(table.CreateTable(&parent, CRect(0, 0, 600, 400), PAGE_FINANCE_ANALYSE));
  CodeInfo code{0x1101, {'6', '0', '0', '0', '0', '0'}};
  table.SetStockCode(code);
  table.FillTable();
  const int bars = (int)g_closes.size();
  ASSERT_EQ(table.GetRowCount(), 1 + bars);
  const int nameCol = table.FindColumnById(COL_NAME), orderCol = table.FindColumnById(COL_ORDER);
  const int maCol = table.FindColumnById(kFirstFormulaColumn), productCol = table.FindColumnById(kFirstFormulaColumn + 1);
  ASSERT_GE(nameCol, 0);
  ASSERT_GE(orderCol, 0);
  ASSERT_GE(maCol, 0);
  ASSERT_GE(productCol, 0);
  EXPECT_EQ(table.FindColumnRecordById(kFirstFormulaColumn, nullptr)->m_caption, "M4");
  const std::vector<double> ma = PlainMovingAverage(g_closes, 4);
  for (int r = 0; r < bars; ++r) {
    const int bar = bars - 1 - r;
    CString order;
    order.Format("%d", r + 1);
    EXPECT_EQ(table.GetItemText(1 + r, orderCol), order);
    CString date;
    date.Format("%04d-%02d-%02d", (20240101 + bar) / 10000, (20240101 + bar) / 100 % 100, (20240101 + bar) % 100);
    EXPECT_EQ(table.GetItemText(1 + r, nameCol), date) << r;
    CString product;
    product.Format("%.2f", g_closes[bar] * 3);
    EXPECT_EQ(table.GetItemText(1 + r, productCol), product) << r;
    CString average = "-";
    if (!std::isnan(ma[bar])) average.Format("%.2f", ma[bar]);
    EXPECT_EQ(table.GetItemText(1 + r, maCol), average) << r;
  }
  table.DestroyWindow();
  parent.DestroyWindow();
  SetLastFinFormula("");
}

}  // namespace
