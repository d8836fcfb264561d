/*
 * Checks the values computed for numbered stock items from raw quote integers, a stock record and
 * a scale of 1000, including the zero results. The cases overwrite the quote array step by step,
 * so later checks see the earlier changes.
 */
#include <gtest/gtest.h>

#include "chartbase/StockItemValues.h"
#include "market/tests/MarketFixture.h"

class StockItemValuesTest : public MarketTest {
 protected:
  void SetUp() override {
    MarketTest::SetUp();
    AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 1)}, {{0x1101, "600000", "浦发银行", "PFYH", 1000}});
    m_stock = FindStock("600000", 0x1101, FIND_CODE, FALSE);
    ASSERT_NE(m_stock, nullptr);
    m_stock->m_nAvgVolume = 500;
  }
  CStockInfo* m_stock = nullptr;
  int q[28] = {};
  int e[6] = {};
};

TEST_F(StockItemValuesTest, QuoteFieldsFromTheUnpackedValues) {
  q[3] = 1100;
  q[0] = 990;
  q[4] = -2;  // read as unsigned
  q[7] = 300, q[17] = 100;
  float amount = 12345.0f;
  // Copies the float's bits; an assignment would convert the value.
  memcpy(&q[5], &amount, 4);
  // Item 10057 is the rise of 100 over the close of 1000 in percent, 10.0; 10071 is (300 - 100) /
  // (300 + 100) in percent, 50.0.
  const struct {
    int id;
    double value;
  } cases[] = {{10048, 0.99}, {10049, 1.1}, {10050, 0.1}, {10057, 10.0}, {10059, 1.0}, {10067, 1.2345},
               {10058, 0.0},  {10123, 500}, {10071, 50.0}};
  for (const auto& c : cases) EXPECT_NEAR(CalcStockItemValue(q, e, m_stock, 1000, c.id), c.value, 1e-9) << c.id;
  // As unsigned, -2 is 4294967294; divided by 100 that is 42949672.94, above the limit of
  // 21474836.48.
  EXPECT_GT(CalcStockItemValue(q, e, m_stock, 1000, 10051), 2147483648.0 / 100);
  q[3] = 0;
  EXPECT_EQ(CalcStockItemValue(q, e, m_stock, 1000, 10057), 0.0);
  EXPECT_EQ(CalcStockItemValue(q, e, m_stock, 0, 10048), 0.0);
  EXPECT_EQ(CalcStockItemValue(nullptr, e, m_stock, 1000, 10048), 0.0);
  q[7] = q[17] = 0;
  EXPECT_EQ(CalcStockItemValue(q, e, m_stock, 1000, 10071), 0.0);
  m_stock->m_nPrevClose = 0;
  EXPECT_EQ(CalcStockItemValue(q, e, m_stock, 1000, 10070), 0.0);
}

TEST_F(StockItemValuesTest, FinanceFieldsWithoutARecordAreZero) {
  EXPECT_EQ(CalcStockItemValue(q, e, m_stock, 1000, 11160), 0.0);
  EXPECT_EQ(CalcStockItemValue(q, e, m_stock, 1000, 10122), 0.0);
  EXPECT_EQ(CalcStockItemValue(q, e, m_stock, 1000, 10124), 0.0);
}
