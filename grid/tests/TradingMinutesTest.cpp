// The report tables' trading times: a market's sessions on its date and minute offsets as clock times.
#include "grid/table/QvGridTable.h"
#include "market/tests/MarketFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

namespace {

// The stock item the reports pass: a 32-bit word, then the stock's code.
struct StockItem {
  BYTE bytes[12] = {};
  explicit StockItem(WORD type) {
    CodeInfo code;
    FillCode(code, type, "600000");
    memcpy(bytes + 4, &code, sizeof code);
  }
};

struct tm LocalFields(__time64_t value) {
  const time_t plain = (time_t)value;
  struct tm t {};
  localtime_r(&plain, &t);
  return t;
}

// The market tables are the process's: the Shanghai market another test of the program left is
// used with its date and first stock type set for the test and put back; without one the test
// adds its own, as the other grid tests do.
class TradingMinutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GetMarketInfoOfMarket(0x1101) == nullptr) AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 0)}, {});
    m_info = GetMarketInfoOfMarket(0x1101);
    ASSERT_NE(m_info, nullptr);
    m_entry = GetStockTypeEntry(0x1101);
    ASSERT_NE(m_entry, nullptr);
    m_savedDate = m_info->nDate;
    m_savedEntry = *m_entry;
    // Morning 09:30-11:30, afternoon 13:00-15:00 on 2024-01-05.
    m_info->nDate = 20240105;
    m_entry->sessions[0] = {570, 690};
    m_entry->sessions[1] = {780, 900};
  }
  void TearDown() override {
    if (m_info) m_info->nDate = m_savedDate;
    if (m_entry) *m_entry = m_savedEntry;
  }
  MarketInfo* m_info = nullptr;
  StockTypeInfo* m_entry = nullptr;
  int m_savedDate = 0;
  StockTypeInfo m_savedEntry{};
};

TEST_F(TradingMinutesTest, SessionsOfTheStocksMarketOnItsDate) {
  SHORT length = 0, open = 0, second = 0;
  __time64_t firstTime = 0, secondTime = 0;
  ASSERT_EQ(CQvGridTable::GetStockPeriodData(StockItem(0x1101).bytes, &length, &open, &second, &firstTime, &secondTime), 1);
  EXPECT_EQ(length, 121);          // 11:30 - 09:30, both ends counted
  EXPECT_EQ(open, 9 * 60 + 30);
  EXPECT_EQ(second, 13 * 60 + 1);  // the afternoon's first minute after its open
  const struct tm a = LocalFields(firstTime), b = LocalFields(secondTime);
  EXPECT_EQ(a.tm_year + 1900, 2024);
  EXPECT_EQ(a.tm_mon + 1, 1);
  EXPECT_EQ(a.tm_mday, 5);
  EXPECT_EQ(a.tm_hour * 60 + a.tm_min, 570);
  EXPECT_EQ(b.tm_mday, 5);
  EXPECT_EQ(b.tm_hour * 60 + b.tm_min, 781);
}

TEST_F(TradingMinutesTest, WithoutADatedMarketNothingIsWritten) {
  struct Case {
    WORD type;
    int date;  // of the Shanghai market meanwhile
  } cases[] = {
      {0x1101, 0},         // the market without a date
      {0x1101, -1},
      {0x7F01, 20240105},  // no such market
  };
  for (const auto& c : cases) {
    m_info->nDate = c.date;
    SHORT length = 7, open = 7, second = 7;
    __time64_t firstTime = 7, secondTime = 7;
    EXPECT_EQ(CQvGridTable::GetStockPeriodData(StockItem(c.type).bytes, &length, &open, &second, &firstTime, &secondTime), 0)
        << std::hex << c.type;
    EXPECT_EQ(length, 7);
    EXPECT_EQ(open, 7);
    EXPECT_EQ(second, 7);
    EXPECT_EQ(firstTime, 7);
    EXPECT_EQ(secondTime, 7);
  }
  EXPECT_EQ(CQvGridTable::GetStockPeriodData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(TradingMinuteText, OffsetsPastTheFirstSessionContinueInTheSecond) {
  // A morning of 121 minutes from 09:30 (570), the afternoon counted from 13:01 (781).
  struct Case {
    int offset;
    const char* text;
  } cases[] = {
      {0, "09:30"},    {30, "10:00"},  {120, "11:30"},
      {121, "11:31"},  // not past the length: still counted from the open
      {122, "13:02"},  {240, "15:00"}, {-30, "09:00"},
  };
  for (const auto& c : cases) {
    char text[16];
    EXPECT_EQ(FormatTradingMinute(text, sizeof text, c.offset, 121, 781, 570), 5) << c.offset;
    EXPECT_STREQ(text, c.text) << c.offset;
  }
  char small[3];
  EXPECT_EQ(FormatTradingMinute(small, sizeof small, 0, 121, 781, 570), 2);
  EXPECT_STREQ(small, "09");
}

}  // namespace
