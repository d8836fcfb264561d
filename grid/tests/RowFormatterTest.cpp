// The row formatters by market class: stock prices against the previous close, lots, missing
// prices, index columns in their second place, Hong Kong order books from price steps, futures
// against the previous settlement, and the quote-free cells of a row.
#include <climits>
#include <cstring>

#include "chartbase/PublicData.h"
#include "grid/table/ColumnCatalogue.h"
#include "grid/tests/GridTestSupport.h"
#include "market/MarketTable.h"
#include "market/Records.h"
#include "market/StockList.h"

using gridtest::GridFixture;

namespace {

struct Record {
  BYTE head[32] = {};
  BYTE body[112] = {};
  void Set(int offset, int value) { memcpy(body + offset, &value, 4); }
  void SetF(int offset, float value) { memcpy(body + offset, &value, 4); }
  void SetHead(int offset, int value) { memcpy(head + offset, &value, 4); }
};

struct FormatterTest : GridFixture {
  CStockInfo stock;
  Record rec;
  void MakeWith(std::initializer_list<int> columns, WORD type, int prevClose) {
    Make(800, 200, columns, 2);
    stock.m_code.wMarketType = type;
    memcpy(stock.m_code.szCode, "600000", 6);
    stock.m_nPrevClose = prevClose;
  }
  void Fill(int unit = 1000, int decimals = 2) {
    grid->FillRowByMarket(1, &stock, unit, decimals, stock.m_nPrevClose, rec.body, sizeof rec.body, rec.head + 8, nullptr,
                          0x18);
  }
  CString Cell(int id) { return Text(1, grid->FindColumnById(id)); }
};

TEST_F(FormatterTest, AStockRowShowsPricesAgainstThePreviousClose) {
  MakeWith({10076, 10048, 10049, 10050, 10051, 10052, 10057, 10067, 10070, 10071}, 0x1101, 10000);
  rec.Set(0, 9900);     // open
  rec.Set(4, 10600);    // high
  rec.Set(8, 9800);     // low
  rec.Set(12, 10500);   // last
  rec.Set(0x10, 123456);
  rec.SetF(0x14, 1.5e7f);
  rec.SetHead(12, 250);  // current volume
  rec.Set(0x1C, 300);    // bid volume 1
  rec.Set(0x44, 100);    // ask volume 1
  Fill();
  EXPECT_EQ(Cell(10076), "+");
  EXPECT_EQ(Cell(10048), "-9.90");
  EXPECT_EQ(Cell(10049), "+10.50");
  EXPECT_EQ(Cell(10050), "+0.50");
  EXPECT_EQ(Cell(10051), "+1234");  // lot 0 counts as 100; volumes sign against 0
  EXPECT_EQ(Cell(10052), "+2");
  EXPECT_EQ(Cell(10057), "+5.00");
  EXPECT_EQ(Cell(10067), "+1500.00");
  EXPECT_EQ(Cell(10070), "+8.00");
  EXPECT_EQ(Cell(10071), "+50.00");  // (300 - 100) / 400
}

// 涨幅% is a percentage: two decimals whatever the price's own (B shares and Hong Kong prices have
// three, indices as given), checked against the change worked out here.
TEST_F(FormatterTest, ThePercentChangeKeepsTwoDecimalsWhateverThePriceHas) {
  const struct {
    WORD type;
    int prevClose, last, decimals;
  } cases[] = {
      {0x1102, 1000, 1019, 3},    // a Shanghai B share, 1.019 against 1.000
      {0x1202, 12340, 12093, 3},  // a Shenzhen B share falling
      {0x2101, 5000, 5137, 3},    // Hong Kong
      {0x1100, 3000000, 3012345, 3},  // an index given three decimals
  };
  MakeWith({10049, 10057}, 0x1101, 1000);
  for (const auto& c : cases) {
    stock.m_code.wMarketType = c.type;
    stock.m_nPrevClose = c.prevClose;
    rec.Set(12, c.last);
    Fill(1000, c.decimals);
    char want[32];
    snprintf(want, sizeof want, "%+.2f", (double)(c.last - c.prevClose) * 100.0 / c.prevClose);
    EXPECT_EQ(Cell(10057), want) << std::hex << c.type;
  }
}

TEST_F(FormatterTest, AStockWithoutAPriceShowsTheMissingText) {
  MakeWith({10076, 10049, 10050, 10057}, 0x1101, 10000);
  Fill();
  const CString missing = GetInvalidValueText();
  EXPECT_EQ(Cell(10049), missing);
  EXPECT_EQ(Cell(10050), missing);
  EXPECT_EQ(Cell(10057), missing);
  EXPECT_EQ(Cell(10076), "-");
}

TEST_F(FormatterTest, AnIndexWritesToTheFuturesColumnWhenTheTableLacksTheStockOne) {
  MakeWith({10154, 10049, 10055}, 0x1100, 3000000);
  rec.Set(0, 3100000);
  rec.Set(12, 2950000);
  Fill(1000, 2);
  EXPECT_EQ(Cell(10154), "+3100.00");
  EXPECT_EQ(Cell(10049), "-2950.00");
  EXPECT_EQ(Cell(10055), GetInvalidValueText());  // indices have no bid
}

TEST_F(FormatterTest, HongKongOrderBooksStepFromTheBestPrices) {
  MakeWith({10102, 10104, 10106, 10108, 10110, 10114}, 0x2101, 1500);
  rec.Set(12, 1500);
  rec.Set(0x18, 1500);  // bid 1.50: steps of 0.01
  rec.Set(0x1C, 1510);  // ask 1.51
  Fill();
  EXPECT_EQ(Cell(10102), " 1.50");
  EXPECT_EQ(Cell(10104), "-1.49");
  EXPECT_EQ(Cell(10106), "-1.48");
  EXPECT_EQ(Cell(10108), "-1.47");
  EXPECT_EQ(Cell(10110), "-1.46");
  EXPECT_EQ(Cell(10114), "+1.52");
}

TEST_F(FormatterTest, FuturesCompareWithThePreviousSettlement) {
  MakeWith({10076, 10049, 10050}, 0x4101, 3000);
  rec.Set(12, 3050);
  rec.Set(0x28, 3100);  // previous settlement
  Fill(1, 0);
  EXPECT_EQ(Cell(10076), "-");
  EXPECT_EQ(Cell(10049), "-3050");
  EXPECT_EQ(Cell(10050), "-50");
  rec.Set(0x28, 0);  // no settlement: the previous close
  Fill(1, 0);
  EXPECT_EQ(Cell(10076), "+");
  EXPECT_EQ(Cell(10049), "+3050");
}

TEST_F(FormatterTest, QuoteFreeCellsShowNameCodeSequenceAndMarks) {
  MakeWith({10073, 10058, 10047, 10075, 10076}, 0x1101, 10000);
  memcpy(stock.m_code.szCode, "699999", 6);  // a code no market list holds: the row's own name
  strcpy(stock.m_szName, "浦发银行");
  for (int c = 0; c < grid->GetColumnCount(); ++c) {
    CQvGridItem item;
    grid->FormatRowCells(1, c, &item, &stock, 7, 0, 0);
  }
  EXPECT_EQ(Cell(10073), "7");
  EXPECT_EQ(Cell(10058), "699999");
  EXPECT_EQ(Cell(10047), "浦发银行");
  EXPECT_EQ(Cell(10075), " ");
  EXPECT_EQ(Cell(10076), "!");
  EXPECT_EQ(grid->GetRowStock(1), &stock);
}

TEST_F(FormatterTest, TheOrderRatioHoldsOrderBooksBeyondThirtyTwoBits) {
  MakeWith({10049, 10071, 10072}, 0x1101, 10000);
  rec.Set(12, 10100);
  for (int k = 0; k < 5; ++k) {
    rec.Set(0x1C + 8 * k, 1000000000);  // five bids of a billion
    rec.Set(0x44 + 8 * k, 500000000);   // five asks of half a billion
  }
  Fill();
  EXPECT_EQ(Cell(10071), "+33.33");  // (5e9 - 2.5e9) / 7.5e9
  EXPECT_EQ(Cell(10072), "+25000000");  // in hands of 100
}

TEST_F(FormatterTest, VolumeRatioComparesTheDayWithItsFiveDayAverageInHands) {
  // The ratio needs the market's minutes a day: the market tables are the process's, so a table
  // of the test's own when no other test of the program left one, else that one's entry set for
  // the test and put back.
  const bool ownTable = GetStockTypeEntry(0x1101) == nullptr;
  if (ownTable) {
    auto* list = new CStockList(0x1100);
    list->m_info.nTypeCount = 2;
    strcpy(list->m_info.types[1].szName, "A");
    ASSERT_TRUE(AddMarket(list));
  }
  StockTypeInfo* entry = GetStockTypeEntry(0x1101);
  ASSERT_NE(entry, nullptr);
  const SHORT dayMinutes = entry->nDayMinutes;
  entry->nDayMinutes = 240;
  MakeWith({10049, 10060}, 0x1101, 10000);
  struct Case {
    unsigned volume;  // shares
    int minutes;      // elapsed
    int average;      // lots a day
    int lot;          // shares per lot (0: 100)
    const char* text;
  } cases[] = {
      // The market's day has 241 minute points.
      {2400000u, 239, 24000, 0, "+1.00"},          // the whole day at its average
      {1200000u, 59, 24000, 0, "+2.01"},           // a quarter of the day, half the volume
      {4026531840u, 119, 10000000, 0, "+8.09"},    // beyond 32 bits when multiplied
      {2400000u, 239, 0, 0, ""},                   // no average: nothing written
      // Lots other than 100: the day and the average both count lots.
      {240000u, 239, 24000, 10, "+1.00"},
      {12000000u, 59, 24000, 1000, "+2.01"},
  };
  for (const auto& c : cases) {
    grid->SetItemTextEx(1, grid->FindColumnById(10060), "", 0, FALSE);
    stock.m_nAvgVolume = c.average;
    rec.Set(12, 10100);
    rec.Set(0x68, c.lot);
    memcpy(rec.body + 0x10, &c.volume, 4);
    const WORD minutes = (WORD)c.minutes;
    memcpy(rec.head + 8, &minutes, 2);
    Fill();
    EXPECT_EQ(Cell(10060), c.text) << c.volume << " " << c.minutes << " " << c.average;
  }
  entry->nDayMinutes = dayMinutes;
  if (ownTable) FreeMarket(0x1100);
}

// Server values at the ends of the int range: differences, percentages and per-lot counts are held
// to the range of a cell instead of overflowing (the sanitizers stop the test on an overflow).
TEST_F(FormatterTest, ServerValuesAtTheIntLimitsAreHeldNotOverflowed) {
  const std::initializer_list<int> columns = {10050, 10052, 10057, 10070, 10104, 10114, 10171, 10177, 10178, 10191};
  const WORD types[] = {0x1101, 0x1100, 0x4101, 0x8101, 0x2101};
  for (WORD type : types) {
    SCOPED_TRACE(type);
    MakeWith(columns, type, 10000);
    for (int offset = 0; offset < (int)sizeof rec.body; offset += 4) rec.Set(offset, INT_MIN);
    rec.Set(0x04, INT_MAX);       // high
    rec.Set(0x0C, INT_MAX - 15);  // last
    rec.Set(0x44, -1);            // futures: contracts per lot
    rec.Set(0x68, -1);            // stocks: shares per lot
    rec.SetHead(12, INT_MIN);     // current volume
    Fill();
    parent.DestroyWindow();
    platform::desktop::Pump();
  }
  // (INT_MAX - INT_MIN) * 100 and (last - 10000) * 100 both stop at INT_MAX: 214748.3647 of the close.
  MakeWith({10052, 10057, 10070}, 0x1101, 10000);
  rec.Set(0x04, INT_MAX);
  rec.Set(0x08, INT_MIN);
  rec.Set(0x0C, INT_MAX - 15);
  rec.Set(0x68, -1);
  rec.SetHead(12, INT_MIN);
  Fill();
  EXPECT_EQ(Cell(10057), "+214748.36");
  EXPECT_EQ(Cell(10070), "+214748.36");
  EXPECT_EQ(Cell(10052), "+2147483647");  // INT_MIN hands of -1 share each
}

}  // namespace
