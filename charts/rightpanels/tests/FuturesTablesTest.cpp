#include <gtest/gtest.h>

#include "chartbase/MainDataObject.h"

#include <cmath>

#include "charts/rightpanels/CutRBottom.h"
#include "charts/rightpanels/DrawRFutures.h"
#include "charts/rightpanels/DrawRStockDetail.h"
#include "charts/rightpanels/PanelRecords.h"
#include "charts/rightpanels/tests/PanelFixture.h"
#include "market/MarketTable.h"

namespace {

class FuturesTablesTest : public PanelFixture {
 protected:
  static CStockInfo* Contract(const char* code = "IF2501") {
    const CodeInfo c = SampleOtherCode(code[0] == 'I' ? 0x4501 : 0x4502, code);
    return FindStockByCode(&c, FALSE);
  }
  template <class T>
  static void Put(std::vector<BYTE>& bytes, int offset, T value) {
    memcpy(bytes.data() + offset, &value, sizeof value);
  }
  template <class T>
  static T Get(const std::vector<BYTE>& bytes, int offset) {
    T value;
    memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
  }
  // A quote answer (0x0201) of one futures record; market part offsets from `part`.
  static std::vector<BYTE> QuoteAnswer(const CodeInfo& code, const int* values, size_t count) {
    std::vector<BYTE> answer(20 + 32 + FUTURES_QUOTE_SIZE, 0);
    RequestHead head{};
    head.wType = ANSWER_QUOTE;
    head.code = code;
    memcpy(answer.data(), &head, sizeof head);
    Put<int>(answer, 16, 1);
    memcpy(answer.data() + 20, &code, 8);
    memcpy(answer.data() + 52, values, count * 4);
    return answer;
  }
};

TEST_F(FuturesTablesTest, EachMarketHasItsLayout) {
  struct Case {
    WORD type;
    int items;
    const char* twelfth;  // the label of row 12 (the right group's top in the plain layout)
  } const cases[] = {{0x4502, 12, nullptr}, {0x4501, 32, "买⑤"}, {0x4401, 24, " 涨幅"}, {0x5900, 36, "总手"}};
  for (const Case& c : cases) {
    const RECT none{};
    CDrawRFuturesQuote table(&none);
    CStockInfo stock = *Contract();
    stock.m_code.wMarketType = c.type;
    table.Init(nullptr, &stock);
    EXPECT_EQ(table.GetUsedRows(), c.items) << std::hex << c.type;
    EXPECT_EQ(table.GetRowsPerGroup(), c.items / 2) << std::hex << c.type;
    EXPECT_EQ(table.GetRowDefs().back().nLineStyle, 6) << std::hex << c.type;  // the last item is separated
    if (c.twelfth) {
      EXPECT_STREQ(table.GetRowDefs()[c.items == 36 ? 14 : c.items == 24 ? 12 : 15].szText, c.twelfth);
    }
  }
}

TEST_F(FuturesTablesTest, TheQuoteAgainstPlainComputationsAndTheDeeperBook) {
  CStockInfo* stock = Contract();
  const RECT none{};
  CDrawRFuturesQuote table(&none);
  table.Init(nullptr, stock);
  table.SetStocks(stock, 1, nullptr);
  ASSERT_EQ(table.GetDepth(), 5);
  CPtrArray packets;
  CArray<SHORT, SHORT> lengths;
  SHORT length = 0;
  BYTE* own = table.MakeRequests(nullptr, NextRequestSerial(0), &length, 0, 0, &packets, &lengths);
  ASSERT_EQ(length, 28);
  ASSERT_EQ(packets.GetSize(), 1);  // the deeper book is asked for beside the quote
  WORD type;
  memcpy(&type, packets[0], 2);
  EXPECT_EQ(type, ANSWER_EXTRA_LEVELS);
  Answer quote(Serve(own, length));
  Answer book(Serve(packets[0], lengths[0]));
  delete[] own;
  delete[] static_cast<BYTE*>(packets[0]);
  ASSERT_EQ(table.OnCommData(&quote, nullptr), 1);
  ASSERT_EQ(table.OnCommData(&book, nullptr), 1);
  const std::vector<BYTE>& q = quote.bytes;
  const int last = Get<int>(q, 52 + 12), settle = Get<int>(q, 52 + 40), d = GetDisplayDecimals(&stock->m_code);
  EXPECT_EQ(table.GetCellText(0, 1), PriceText(last, settle, d));  // 最新 against the previous settlement
  CString change;
  change.Format("%c%.2f", last > settle ? '+' : last < settle ? '-' : ' ', std::abs(last - settle) / 1000.0);
  EXPECT_EQ(table.GetCellText(0, 0), last != settle ? change : InvalidText());
  CString rate;
  rate.Format("%c%.2f%%", last > settle ? '+' : '-', std::abs(last - settle) * 100.0 / settle);
  if (last != settle) {
    EXPECT_EQ(table.GetCellText(0, 16), rate); // 涨幅
  }
  // Level 1 from the quote, levels 2-5 from the book, each volume beside its price.
  EXPECT_EQ(table.GetCellText(0, 10), PriceText(Get<int>(q, 52 + 32), settle, d));  // 卖①
  EXPECT_EQ(table.GetCellText(0, 11), PriceText(Get<int>(q, 52 + 24), settle, d));  // 买①
  const std::vector<BYTE>& b = book.bytes;
  for (int level = 2; level <= 5; ++level) {
    const int bid = Get<int>(b, 20 + 8 + 8 * (level - 1)), ask = Get<int>(b, 20 + 48 + 8 * (level - 1));
    EXPECT_EQ(table.GetCellText(0, 10 + level), PriceText(bid, stock->m_nPrevClose, d)) << level;
    EXPECT_EQ(table.GetCellText(0, 11 - level), PriceText(ask, stock->m_nPrevClose, d)) << level;
    CString volume;
    volume.Format("+%u", Get<DWORD>(b, 20 + 12 + 8 * (level - 1)));
    EXPECT_EQ(table.GetCellText(0, 22 + 5 + level - 1), volume) << level;  // beside 买n
  }
  // A book push of other contracts only changes nothing.
  std::vector<BYTE> foreign = b;
  memcpy(foreign.data() + 20, &Contract("IF2502")->m_code, 8);
  Put<WORD>(foreign, 0, ANSWER_PUSH_EXTRA_LEVELS);
  Answer push(foreign);
  EXPECT_EQ(table.OnCommData(&push, nullptr), 0);
  // A count past the answer's end is bounded by its length.
  std::vector<BYTE> lying = b;
  Put<int>(lying, 16, 1000);
  Answer bounded(lying);
  EXPECT_EQ(table.OnCommData(&bounded, nullptr), 1);
}

TEST_F(FuturesTablesTest, ALockedBookIsCorrectedOnACopyTheOtherTablesNeverSee) {
  CStockInfo stock = *Contract("RB2505");
  const RECT none{};
  CDrawRFuturesQuote quote(&none), second(&none);
  for (CDrawRFuturesQuote* t : {&quote, &second}) {
    t->Init(nullptr, &stock);
    t->SetStocks(&stock, 1, nullptr);
  }
  // Best ask equal to the bid and to the two further ask prices, less offered than bid.
  int values[24] = {};
  values[0] = 3300000, values[1] = 3310000, values[2] = 3290000, values[3] = 3305000;  // open high low last
  values[10] = 3300000;                                                                // previous settlement
  values[6] = 3305000, values[7] = 40;                                                 // bid, bid volume
  values[8] = 3305000, values[9] = 10;                                                 // ask, ask volume
  values[12] = 3305000, values[14] = 3305000;                                          // the further asks
  Answer answer(QuoteAnswer(stock.m_code, values, std::size(values)));
  const std::vector<BYTE> bytes = answer.bytes;
  ASSERT_EQ(quote.OnCommData(&answer, nullptr), 1);
  EXPECT_EQ(quote.GetCellText(0, 4), InvalidText());  // 卖价
  EXPECT_EQ(quote.GetCellText(0, 10), InvalidText());  // 卖量
  EXPECT_EQ(quote.GetCellText(0, 5), PriceText(3305000, 3300000, GetDisplayDecimals(&stock.m_code)));  // 买价 stays
  // The answer handed on is the one that came: the next table reads the ask.
  EXPECT_EQ(memcmp(answer.bytes.data(), bytes.data(), bytes.size()), 0);
  ASSERT_EQ(second.OnCommData(&answer, nullptr), 1);
  EXPECT_EQ(second.GetCellText(0, 4), InvalidText());
  int ask;
  memcpy(&ask, answer.bytes.data() + 52 + 32, 4);
  EXPECT_EQ(ask, 3305000);
  // No last price: 涨跌 and 涨幅 show the invalid text.
  values[3] = 0;
  Answer empty(QuoteAnswer(stock.m_code, values, std::size(values)));
  quote.OnCommData(&empty, nullptr);
  EXPECT_EQ(quote.GetCellText(0, 0), InvalidText());
  EXPECT_EQ(quote.GetCellText(0, 6), InvalidText());
}

TEST_F(FuturesTablesTest, TheLongShortTableCountsTheGrowthOfOpenInterest) {
  CStockInfo stock = *Contract();
  const RECT none{};
  CDrawRFuturesLongShort table(&none);
  table.SetupRows(nullptr);
  ASSERT_EQ(table.GetUsedRows(), 14);
  table.SetStocks(&stock, 1, nullptr);
  int values[24] = {};
  values[3] = 3900000, values[4] = 12000, values[5] = 50000;  // last, volume, open interest
  values[10] = 3890000, values[11] = 3895000;                 // previous and present settlement
  values[18] = 48000;                                         // open interest of the day before
  values[19] = 700, values[20] = 300, values[21] = 650, values[22] = 280;
  Answer first(QuoteAnswer(stock.m_code, values, std::size(values)));
  ASSERT_EQ(table.OnCommData(&first, nullptr), 1);
  EXPECT_EQ(table.GetCellText(0, 8), InvalidText());  // 增仓: nothing to compare with yet
  EXPECT_EQ(table.GetCellText(0, 9), "+2000");        // 日增
  EXPECT_EQ(table.GetCellText(0, 4), "+700");         // 多头开仓
  EXPECT_EQ(table.GetCellText(0, 12), "+280");        // 空头平仓
  values[5] = 50350;
  Answer second(QuoteAnswer(stock.m_code, values, std::size(values)));
  table.OnCommData(&second, nullptr);
  EXPECT_EQ(table.GetCellText(0, 8), "+350");
  EXPECT_EQ(table.GetPrevOpenInterest(), 50350);
  table.SetStocks(&stock, 1, nullptr);  // a new stock starts again
  EXPECT_EQ(table.GetPrevOpenInterest(), 0);
}

TEST_F(FuturesTablesTest, ThePaneShowsAContractWithItsQuoteTicksAndLongShort) {
  PaneOfStock p(Contract(), PANEL_FUTURES_TICKS);
  CCutRBottom& pane = p.pane;
  ASSERT_NE(dynamic_cast<CDrawRFuturesQuote*>(pane.GetQuoteTable()), nullptr);
  EXPECT_TRUE(pane.GetQuoteTable()->IsShown());
  ASSERT_NE(pane.GetDetailTable(), nullptr);
  EXPECT_TRUE(pane.GetDetailTable()->IsShown());
  pane.SetPanelType(PANEL_LONG_SHORT);
  CDrawRTable* longShort = pane.GetKindTable(PANEL_LONG_SHORT);
  ASSERT_NE(longShort, nullptr);
  EXPECT_TRUE(longShort->IsShown());
  EXPECT_TRUE(p.StandsBelowTheQuotes(longShort));
  // A fixed table keeps the height of its rows; the rest of the pane stays free.
  RECT placed;
  longShort->GetAreaRect(&placed);
  EXPECT_LT(placed.bottom - placed.top, 2 * (longShort->GetClientRect().bottom - longShort->GetClientRect().top));
  EXPECT_LT(placed.bottom, p.area.bottom - 200);
  // Its data is the quote table's: the kind asks for the contract's quote.
  EXPECT_EQ(p.OwnRequestType(PANEL_LONG_SHORT), ANSWER_QUOTE);
  // A plain contract gets the plain table.
  pane.SetStock(Contract("RB2505"));
  auto* plain = dynamic_cast<CDrawRFuturesQuote*>(pane.GetQuoteTable());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetDepth(), 0);
}

}  // namespace
