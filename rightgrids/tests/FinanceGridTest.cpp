// The finance containers: the finance figures' texts and units, the finance table of a sample
// stock, the chart-value rows from the day statistics, limit prices and pushes, and the keys a
// container takes from its grid.
#include <cmath>
#include <memory>

#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "market/CurrentFinance.h"
#include "rightgrids/GridFinance.h"
#include "rightgrids/tests/RightGridFixture.h"

namespace {

using namespace rightgridtest;

TEST(FinanceValueText, ShowsUnitsAndCutsToTwoDecimals) {
  struct Case {
    int id;
    double value;
    const char* text;
  } cases[] = {
      {11151, 123456, "12.34亿"},  // shares in 万: 12.3456 cut, not rounded
      {11151, 8000, "8000万"},
      {11195, 0.005, "0.005元"},    // small values keep their decimals
      {11182, 50, "5万"},           // amounts in thousands
      {11182, 1000000, "10亿"},
      {11192, -2500, " -250万"},    // a blank before the minus
      {11199, 12.5, "12.5％"},
      {11180, 3.001, "3元"},        // ".00" after the cut goes
      {11182, 0, ""},
      {11195, 0.0000001, ""},       // "0." is nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(std::string(FormatFinanceValue(c.id, c.value)), c.text) << c.value;
  }
}

struct FinanceTest : RightGridFixture {
  std::unique_ptr<CDefRightBase> pane;
  CGridFinance* grid = nullptr;

  template <class Container>
  void Open(CStockInfo* stock) {
    ASSERT_NE(stock, nullptr);
    pane.reset(Make<Container>(300, 600));
    grid = dynamic_cast<CGridFinance*>(pane->GetGrid());
    ASSERT_NE(grid, nullptr);
    pane->EnsureGrid(stock);
  }
  void TearDown() override {
    pane.reset();
    RightGridFixture::TearDown();
  }
  CString Caption(int row) { return grid->GetItemText(grid->GetFixedRowCount() + row, 0); }
  CString Value(int row) { return grid->GetItemText(grid->GetFixedRowCount() + row, 1); }
  // The float of the finance record's 32-bit word `word` (word 0 is the record's tag).
  static double Word(const CurrentFinance* finance, int word) {
    float value;
    memcpy(&value, reinterpret_cast<const BYTE*>(finance) + 4 * word, 4);
    return value;
  }
};

TEST_F(FinanceTest, TheFinanceTableListsEveryFigureOfTheStock) {
  CStockInfo* stock = Stock(0x1101, "600000");
  Open<CDefFinance>(stock);
  const CurrentFinance* finance = FindFinanceRecord(&stock->m_code);
  ASSERT_NE(finance, nullptr);
  ASSERT_EQ(grid->GetRowCount() - grid->GetFixedRowCount(), 37);
  EXPECT_EQ(Caption(0), "总股本");
  EXPECT_EQ(Caption(1), "流通A股");
  EXPECT_EQ(Caption(14), "总资产");
  EXPECT_EQ(Caption(22), "每股公积金");
  // Total shares (word 3, in 万) and net profit (word 11192 - 11160 = 32, in thousands), worked out
  // here: above 1 亿 the value in 亿 cut to two decimals.
  const double shares = Word(finance, 3);
  ASSERT_GT(shares, 0);
  const bool yi = shares >= 10000;
  const long long hundredths = (long long)std::floor((yi ? shares / 10000 : shares) * 100 + 1e-9);
  std::string text = std::to_string(hundredths / 100);
  if (hundredths % 100) {
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%02d", (int)(hundredths % 100));
    text += fraction;
    if (text.back() == '0') text.pop_back();
  }
  text += yi ? "亿" : "万";
  EXPECT_EQ(std::string(Value(0)), text);
  // A stock without finance data keeps the captions with empty values.
  CStockInfo bare = *stock;
  memcpy(bare.m_code.szCode, "999999", 6);
  pane->EnsureGrid(&bare);
  EXPECT_EQ(grid->GetRowCount() - grid->GetFixedRowCount(), 37);
  EXPECT_EQ(Caption(2), "净资收益率%");
  EXPECT_EQ(Value(0), "");
}

struct ChartValueTest : FinanceTest {
  CStockInfo* stock = nullptr;
  CurrentFinance saved{};

  void SetUp() override {
    FinanceTest::SetUp();
    stock = Stock(0x1101, "600000");
    ASSERT_NE(stock, nullptr);
    CurrentFinance* finance = FindFinanceRecord(&stock->m_code);
    ASSERT_NE(finance, nullptr);
    saved = *finance;
    // Earnings 0.5 a share, 50,000 万 tradable shares (5 亿, 5,000,000 hundreds).
    finance->f[11195 - 11161] = 0.5f;
    finance->f[11157 - 11149] = 50000.0f;
    Open<CDefRightChartValue>(stock);
  }
  void TearDown() override {
    if (CurrentFinance* finance = stock ? FindFinanceRecord(&stock->m_code) : nullptr) *finance = saved;
    FinanceTest::TearDown();
  }
  Packet Statistics(int price, DWORD volume, float amount, DWORD trades, int minutes) {
    Packet p = Answer(0x0606, grid->GetLastSerial(), grid->RequesterId(), stock->m_code, 68);
    p.Put<int>(16, minutes).Put<DWORD>(20, volume).Put<float>(24, amount).Put<int>(28, price).Put<DWORD>(32, trades);
    for (int k = 0; k < 7; ++k) p.Put<int>(36 + 4 * k, price + 100 * (k - 3));
    return p;
  }
};

TEST_F(ChartValueTest, DayStatisticsGiveTheValueRows) {
  // 12.34 yuan, 1,234,500 shares in 300 trades, 15,234,567 yuan, 59 minutes traded.
  Packet answer = Statistics(12340, 1234500, 15234567.0f, 300, 59);
  Deliver(grid, answer);
  const int unit = GetPriceUnitOfCode(&stock->m_code);
  const int decimals = GetDisplayDecimals(&stock->m_code);
  EXPECT_EQ(Caption(2), "市盈率");
  EXPECT_EQ(std::string(Value(2)), " 24.68");                       // 12.34 / 0.5
  EXPECT_EQ(std::string(Value(4)), " 5.00亿");
  char text[64];
  // Turnover: the day's volume over the tradable shares (50,000 万), in percent.
  std::snprintf(text, sizeof text, " %.2f%%", 1234500.0 / (50000.0 * 10000) * 100);
  EXPECT_EQ(std::string(Value(3)), text);
  std::snprintf(text, sizeof text, "%.2f万", 15234567.0f * 0.0001f);
  EXPECT_EQ(std::string(Value(5)), text);
  EXPECT_EQ(Value(6), "300笔");
  std::snprintf(text, sizeof text, "%d手", 1234500 / 300 / 100);
  EXPECT_EQ(std::string(Value(7)), text);
  std::snprintf(text, sizeof text, "%d手", 1234500 / 60 / 100);  // 59 minutes passed: 60 minute points
  EXPECT_EQ(std::string(Value(9)), text);
  // Averages and extremes signed against the latest price.
  EXPECT_EQ(std::string(Value(11)), Signed(12340 - 300, 12340, unit, decimals));
  EXPECT_EQ(std::string(Value(17)), Signed(12340 + 300, 12340, unit, decimals));
}

TEST_F(ChartValueTest, PushesCountTradesAndOlderOnesAreDropped) {
  Packet answer = Statistics(12340, 10000, 123400.0f, 0, 59);
  Deliver(grid, answer);
  // No trades yet: the averages show 0.
  EXPECT_EQ(Value(11), "0");
  EXPECT_EQ(Value(7), "0手");
  auto push = [&](DWORD total, DWORD last) {
    Packet p = Push(stock->m_code, 112);
    p.Put<DWORD>(20 + 12, last).Put<int>(20 + 44, 12350).Put<DWORD>(20 + 48, total).Put<float>(20 + 52, 2e6f);
    return p;
  };
  Packet first = push(20000, 500), same = push(20000, 500), older = push(100, 500);
  Deliver(grid, first);
  Deliver(grid, same);  // the same total still counts a trade
  Deliver(grid, older);
  EXPECT_EQ(grid->GetTradingValues()->tradeCount, 2u);
  EXPECT_EQ(grid->GetTradingValues()->volume, 20000u);
  EXPECT_EQ(Value(6), "2笔");
  // Limit prices come only from the grid's own request.
  Packet limits = Answer(0x0207, grid->GetLastSerial(), grid->RequesterId() + 1, stock->m_code, 36);
  limits.Put<float>(28, 13574.0f).Put<float>(32, 11106.0f);
  Deliver(grid, limits);
  EXPECT_EQ(Value(0), "");
  limits.Put<DWORD>(4, grid->RequesterId());
  Deliver(grid, limits);
  const int unit = GetPriceUnitOfCode(&stock->m_code);
  const int decimals = GetDisplayDecimals(&stock->m_code);
  EXPECT_EQ(std::string(Value(0)), Signed(13574, stock->m_nPrevClose, unit, decimals));
  EXPECT_EQ(std::string(Value(1)), Signed(11106, stock->m_nPrevClose, unit, decimals));
}

TEST_F(ChartValueTest, AFinanceGridOutsideTheChartValuePaneTakesNoAnswers) {
  pane.reset();
  Open<CDefFinance>(stock);
  Packet answer = Statistics(12340, 10000, 123400.0f, 5, 59);
  Deliver(grid, answer);
  EXPECT_EQ(grid->GetTradingValues(), nullptr);
  EXPECT_EQ(Caption(2), "净资收益率%");
}

// The parent of a container, recording the keys it is sent.
class CKeyParent : public CWnd {
 public:
  std::vector<UINT> keys;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_KEYDOWN) keys.push_back((UINT)wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(FinanceTest, ArrowsStayWithTheGridAndPlusAndMinusReachTheParent) {
  CKeyParent keyParent;
  ASSERT_TRUE(keyParent.CreateEx(0, AfxRegisterWndClass(0), "k", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr,
                                 nullptr));
  auto container = std::make_unique<CDefFinance>();
  ASSERT_TRUE(container->Create(&keyParent, 40030));
  container->MoveWindow(0, 0, 300, 300);
  container->EnsureGrid(Stock(0x1101, "600000"));
  CQvGridTable* table = container->GetGrid();
  ASSERT_NE(table, nullptr);
  int record[7] = {0, WM_KEYDOWN, VK_DOWN, 0, 0, 0, 0};
  EXPECT_EQ(container->SendMessage(g_nMsgParent, (WPARAM)table, (LPARAM)record), 0);
  // A key from another window is not the container's.
  record[2] = '6';
  EXPECT_EQ(container->SendMessage(g_nMsgParent, (WPARAM)&keyParent, (LPARAM)record), 0);
  // Down moves the focus below the rows shown and scrolls.
  const int before = table->GetFocusCell().row;
  container->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_GT(table->GetFocusCell().row, before);
  container->SendMessage(WM_KEYDOWN, VK_ADD, 0);
  ASSERT_EQ(keyParent.keys.size(), 1u);
  EXPECT_EQ(keyParent.keys[0], (UINT)VK_ADD);
  container.reset();
  keyParent.DestroyWindow();
}

}  // namespace
