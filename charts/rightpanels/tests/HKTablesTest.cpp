#include <gtest/gtest.h>

#include "chartbase/MainDataObject.h"

#include <cmath>

#include "charts/rightpanels/CutRBottom.h"
#include "charts/rightpanels/DrawRHKBroker.h"
#include "charts/rightpanels/DrawRHKTable.h"
#include "charts/rightpanels/PanelRecords.h"
#include "charts/rightpanels/tests/PanelFixture.h"
#include "market/HKStaticData.h"
#include "market/MarketTable.h"
#include "market/QvChildFrameComm.h"

namespace {

class HKTablesTest : public PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    FreeHKStaticData(TRUE);
    FreeBrokerTable(TRUE);
  }
  static CStockInfo* HKStock(const char* code = "00700") {
    const CodeInfo c = SampleOtherCode(code[0] == '1' ? 0x2103 : 0x2101, code);
    return FindStockByCode(&c, FALSE);
  }
  // A Hong Kong market part: prices in thousandths around a previous close of 100.000.
  struct Block {
    BYTE b[HK_QUOTE_SIZE] = {};
    BYTE t[24] = {};
    template <class T>
    void Put(BYTE* at, int offset, T v) { memcpy(at + offset, &v, sizeof v); }
    Block() {
      const int prices[] = {100500, 103000, 99000, 102000};
      memcpy(b, prices, sizeof prices);
      Put<DWORD>(b, 16, 1234000);
      Put<float>(b, 20, 125000000.0f);
      Put<int>(b, 24, 101900), Put<int>(b, 28, 102000);
      for (int i = 0; i < 5; ++i) {
        Put<int>(b, 36 + 4 * i, 1000 * (i + 1));    // bid queue
        Put<int>(b, 56 + 4 * i, 500 * (i + 1));     // ask queue
        Put<WORD>(b, 76 + 2 * i, (WORD)(i + 1));    // ask orders
        Put<WORD>(b, 86 + 2 * i, (WORD)(2 * i + 1));  // bid orders
      }
      Put<int>(b, 96, 101500), Put<int>(b, 100, 3000), Put<int>(b, 104, 100);
      Put<WORD>(t, 0, 119);
      Put<int>(t, 4, 2500);
      Put<int>(t, 16, 617);  // deals
    }
  };
};

TEST_F(HKTablesTest, KAndMUnitsAndTheHandsOfTheCompactQuote) {
  struct Case {
    double value;
    const char* text;
  } const units[] = {{1234567.0, "+1.23M"}, {999.0, "+999"}, {1000.0, "+1000"}, {4567.0, "+4.57K"}};
  for (const Case& c : units) EXPECT_STREQ(HKUnitsText(c.value), c.text) << c.value;
  struct Volume {
    DWORD shares;
    const char* text;
  } const volumes[] = {{100000000, "+10000.00万"}, {100000001, "+1.00亿"}, {10000, "+10000"}};
  const RECT none{};
  CDrawRHKQuote table(&none);
  table.SetupRows(nullptr);
  CStockInfo stock = *HKStock();
  stock.m_nPrevClose = 100000;
  stock.m_nAvgVolume = 0;
  table.SetStocks(&stock, 1, nullptr);
  for (const Volume& v : volumes) {
    Block block;
    memcpy(block.b + 16, &v.shares, 4);
    PanelStockQuote q{};
    memcpy(&q, block.b, HK_QUOTE_SIZE);
    PanelTradeBlock t;
    memcpy(&t, block.t, sizeof t);
    table.FillQuote(q, t, 0);
    EXPECT_EQ(table.GetCellText(0, 3), v.text) << v.shares;
  }
}

TEST_F(HKTablesTest, TheCompactQuoteAgainstPlainComputations) {
  const RECT none{};
  CDrawRHKQuote table(&none);
  table.SetupRows(nullptr);
  ASSERT_EQ(table.GetRowsPerGroup(), 5);
  CStockInfo stock = *HKStock();
  stock.m_nPrevClose = 100000;
  stock.m_nAvgVolume = 20000;
  table.SetStocks(&stock, 1, nullptr);
  Block block;
  PanelStockQuote q{};
  memcpy(&q, block.b, HK_QUOTE_SIZE);
  PanelTradeBlock t;
  memcpy(&t, block.t, sizeof t);
  table.FillQuote(q, t, 0);
  const int d = GetDisplayDecimals(&stock.m_code);
  EXPECT_EQ(table.GetCellText(0, 0), PriceText(102000, 100000, d));  // 成交
  EXPECT_EQ(table.GetCellText(0, 1), PriceText(2000, 0, d));          // 涨跌
  EXPECT_EQ(table.GetCellText(0, 2), "+2.00%");                   // 幅度
  EXPECT_EQ(table.GetCellText(0, 4), "+2500");                    // 现量
  // 均价: the amount over the shares, in thousandths.
  EXPECT_EQ(table.GetCellText(0, 5), PriceText((int)(125000000.0 * 1000 / 1234000), 100000, d));
  // 量比: the day's shares against the average, per minute of the day.
  const double minutes = GetDayMinuteCount(stock.m_code.wMarketType);
  CString ratio;
  ratio.Format("+%.2f", std::round(1234000.0 * minutes * 100 / (120.0 * 20000)) / 100);
  EXPECT_EQ(table.GetCellText(0, 9), ratio);
  stock.m_nAvgVolume = 0;
  table.SetStocks(&stock, 1, nullptr);
  table.FillQuote(q, t, 0);
  EXPECT_EQ(table.GetCellText(0, 9), InvalidText());
  // The quote's trading unit is kept for the code (a unit of 1 would undo the static data's).
  EXPECT_EQ(GetHKStaticValue(&stock.m_code), 100);
}

TEST_F(HKTablesTest, TheTextQuoteShowsTheStaticTradingUnitBeforeTheFirstQuote) {
  const RECT none{};
  CDrawRHKTextQuote table(&none, 1);
  table.Init(nullptr);
  ASSERT_EQ(table.GetUsedRows(), 20);
  table.SetStocks(HKStock("00005"), 1, nullptr);
  EXPECT_EQ(table.GetCellText(0, 10), " 400");  // 交易单位 of the sample's static record
  // The store's quote of the stock fills the prices against its own previous close.
  Answer answer(QuotePush(HKStock("00005")->m_code));
  ASSERT_FALSE(answer.bytes.empty());
  ASSERT_EQ(table.OnCommData(&answer, nullptr), 1);
  const CStockInfo* stock = HKStock("00005");
  const BYTE* record = answer.bytes.data() + 20;
  int last;
  memcpy(&last, record + 32 + 12, 4);
  EXPECT_EQ(table.GetCellText(0, 3), PriceText(stock->m_nPrevClose, stock->m_nPrevClose, 3));  // 昨收价 at the level
  EXPECT_EQ(table.GetCellText(0, 4), PriceText(last, stock->m_nPrevClose, 3));
  CString change;
  change.Format("%+.2f%%", (last - stock->m_nPrevClose) * 100.0 / stock->m_nPrevClose);
  EXPECT_EQ(table.GetCellText(0, 6), last == stock->m_nPrevClose ? InvalidText() : change);
  EXPECT_EQ(table.GetCellText(0, 10), " 400");
  EXPECT_TRUE(table.GetCellText(0, 18).IsEmpty());  // 买价差 is never filled (drawn as the invalid text)
}

TEST_F(HKTablesTest, StatisticsAndLiveQuotesFillTheValueTable) {
  const RECT none{};
  CDrawRHKValue table(&none);
  table.Init(nullptr, 1);
  ASSERT_EQ(table.GetUsedRows(), 21);
  CStockInfo* stock = HKStock();
  table.SetStocks(stock, 1, nullptr);
  SHORT length = 0;
  BYTE* request = table.MakeRequests(nullptr, NextRequestSerial(0), &length, 0, 0, nullptr, nullptr);
  ASSERT_EQ(length, 28);
  Answer statistics(Serve(request, length));
  delete[] request;
  ASSERT_EQ(statistics.bytes.size(), (size_t)HK_STATISTICS_LENGTH);
  ASSERT_EQ(table.OnCommData(&statistics, nullptr), 1);
  const BYTE* a = statistics.bytes.data();
  auto at = [&](int offset) {
    int v;
    memcpy(&v, a + offset, 4);
    return v;
  };
  EXPECT_TRUE(table.GetCellText(0, 3).IsEmpty());  // 振幅 waits for a live quote
  CString text;
  text.Format("+%.3f", at(76) / 1000.0);
  EXPECT_EQ(table.GetCellText(0, 4), text);  // 历史波幅
  text.Format("+%.3f", at(36) / 1000.0);
  EXPECT_EQ(table.GetCellText(0, 5), text);  // variant 1's first ratio
  DWORD shares;
  memcpy(&shares, a + 20, 4);
  text.Format("+%u", shares / (DWORD)at(32));  // whole shares a deal
  EXPECT_EQ(table.GetCellText(0, 12), text);  // 股数/宗数
  EXPECT_EQ(table.GetCellText(0, 14), PriceText(at(48), at(28), 3));  // 10天均价
  // A live quote fills the range from its high and low.
  Block block;
  table.FillLive(block.b, block.t, 0);
  text.Format("+%.2f", (103000 - 99000) * 100.0 / 99000);
  EXPECT_EQ(table.GetCellText(0, 3), text);
  memset(block.t + 16, 0, 4);  // no deals
  table.FillLive(block.b, block.t, 0);
  EXPECT_EQ(table.GetCellText(0, 12), InvalidText());
  EXPECT_EQ(table.GetCellText(0, 13), InvalidText());
}

TEST_F(HKTablesTest, QueueLevelsAndTheBidShare) {
  struct Case {
    int volume, orders;
    const char* text;
  } const cases[] = {{1234, 5, " 1.23K (005)"}, {999, 1200, " 999 (01K)"},      {0, 5, ""},
                     {50, 0, ""},            {2500000, 7, " 2.50M (007)"}, {12, 34, " 12 (034)"}};
  for (const Case& c : cases) EXPECT_STREQ(CDrawRHKBidAsk::FormatQueueLevel(c.volume, c.orders), c.text);
  const RECT area{0, 0, 226, 300};
  CQvViewObj host;
  CDrawRHKBidAsk table(&area);
  table.Init(nullptr);
  CStockInfo stock = *HKStock();
  stock.m_nPrevClose = 100000;
  table.SetStocks(&stock, 1, &host);
  EXPECT_DOUBLE_EQ(table.BidShare(), 0.5);  // nothing queued: the middle
  Block block;
  table.FillLive(block.b, block.t, 0);
  EXPECT_DOUBLE_EQ(table.BidShare(), 15000.0 / (15000.0 + 7500.0));
  EXPECT_EQ(table.GetCellText(0, 2), PriceText(101900, 100000, 3));
  EXPECT_EQ(table.GetCellText(0, 4), CDrawRHKBidAsk::FormatQueueLevel(1000, 1));
  EXPECT_EQ(table.GetCellText(0, 17), CDrawRHKBidAsk::FormatQueueLevel(2500, 5));
  // While the Hong Kong quotes are delayed, a new block leaves the queues as they were.
  Block later;
  later.Put<int>(later.b, 24, 105000);
  SetHKDelay(30);
  table.FillLive(later.b, later.t, 0);
  SetHKDelay(0);
  EXPECT_EQ(table.GetCellText(0, 2), PriceText(101900, 100000, 3));
  // The bid price above the close is drawn without its '+' in the up colour.
  table.MoveTo(&area, nullptr);
  PanelCanvas canvas(226, 300);
  platform::DrawRecorder recorder;
  table.Draw(&canvas.dc, nullptr);
  const std::string bid = std::string(PriceText(101900, 100000, 3).Mid(1)) + " ";
  const platform::DrawCall* drawn = recorder.FindText(bid);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->textColor, *PanelColour(9));
}

// A broker queue answer: the stock's record with its items, after a record of another code.
std::vector<BYTE> QueueAnswer(const CodeInfo& code, const std::vector<BrokerQueueItem>& items) {
  std::vector<BYTE> answer(20, 0);
  RequestHead head{};
  head.wType = ANSWER_BROKER_QUEUE;
  head.code = code;
  memcpy(answer.data(), &head, sizeof head);
  const int records = 2;
  memcpy(answer.data() + 16, &records, 4);
  BrokerQueueHead other{};
  other.code = SampleOtherCode(0x2101, "00001");
  other.nItems = 1;
  const BYTE* o = reinterpret_cast<const BYTE*>(&other);
  answer.insert(answer.end(), o, o + sizeof other);
  const BrokerQueueItem stray{{'1', '4', '5', '1'}, 1, 1};
  const BYTE* s = reinterpret_cast<const BYTE*>(&stray);
  answer.insert(answer.end(), s, s + sizeof stray);
  BrokerQueueHead own{};
  own.code = code;
  own.nItems = (int)items.size();
  o = reinterpret_cast<const BYTE*>(&own);
  answer.insert(answer.end(), o, o + sizeof own);
  for (const BrokerQueueItem& item : items) {
    s = reinterpret_cast<const BYTE*>(&item);
    answer.insert(answer.end(), s, s + sizeof item);
  }
  return answer;
}

BrokerQueueItem Seat(const char* number, SHORT side, SHORT level) {
  BrokerQueueItem item{};
  memcpy(item.szNumber, number, 4);
  item.nSide = side;
  item.nLevel = level;
  return item;
}

TEST_F(HKTablesTest, BrokerQueuesRunDownColumnsPageByPage) {
  GetPublicData()->GetCurrentStyle().id |= 0x84;  // ten rows a column
  const RECT area{0, 0, 226, 400};
  CDrawRHKBroker table(&area, 1);
  table.Init(nullptr, 0);
  ASSERT_EQ(BrokerRowsPerPage(), 10);
  ASSERT_EQ(table.GetPageSize(), 40);
  CStockInfo* stock = HKStock();
  table.SetStocks(stock, 1, nullptr);
  // Forty buyers in four levels, the sellers between them skipped.
  std::vector<BrokerQueueItem> items;
  for (int level = 1; level <= 4; ++level)
    for (int k = 0; k < 10; ++k) {
      items.push_back(Seat(k % 2 ? "4400" : "8577", 1, (SHORT)-level));
      if (k == 5) items.push_back(Seat("6996", 0, (SHORT)level));
    }
  ASSERT_LE(items.size(), 80u);
  Answer answer(QueueAnswer(stock->m_code, items));
  ASSERT_EQ(table.OnCommData(&answer, nullptr), 1);
  EXPECT_EQ(table.GetPageCount(), 2);  // 44 entries, 40 a page
  // Entry m sits in page column m / 10, row m % 10: cell 4 + row * 4 + column.
  EXPECT_EQ(table.GetCellText(4 + 0), "`  -1s");         // the first level header, two blanks before -1s
  EXPECT_EQ(table.GetCellText(4 + 4 * 1), "` 8577");     // its first broker, in the header's colour
  EXPECT_EQ(table.GetCellText(4 + 1), "` 4400");         // entry 10 tops the second column: level 1's last
  EXPECT_EQ(table.GetCellText(4 + 4 * 1 + 1), "^  -2s");  // entry 11: level 2 in the third colour
  // The title band's arrows: back disabled on page 0, forward enabled.
  table.MoveTo(&area, nullptr);
  PanelCanvas canvas(226, 400);
  platform::DrawRecorder recorder;
  table.Draw(&canvas.dc, nullptr);
  ASSERT_NE(recorder.FindText("<<<"), nullptr);
  EXPECT_EQ(recorder.FindText("<<<")->textColor, *PanelColour(134));
  EXPECT_EQ(recorder.FindText(">>>")->textColor, *PanelColour(133));
  EXPECT_NE(recorder.FindText("买入经纪"), nullptr);
  // The third level's colour is the background's in the default settings: it shows in the fixed text's.
  ASSERT_EQ(*PanelColour(136), *PanelColour(4));
  const platform::DrawCall* third = recorder.FindText("  -3s");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->textColor, *PanelColour(5));
  table.NextPage();
  EXPECT_EQ(table.GetPageIndex(), 1);
  EXPECT_EQ(table.GetCellText(4 + 0), "` 8577");  // entry 40: level 4's seventh broker, coloured as header 4
  GetPublicData()->GetCurrentStyle().id &= ~0x84;
}

TEST_F(HKTablesTest, AnOversizedOrCutQueueLeavesTheTableEmpty) {
  const RECT area{0, 0, 226, 400};
  CDrawRHKBroker table(&area, 0);
  table.Init(nullptr, 0);
  CStockInfo* stock = HKStock();
  table.SetStocks(stock, 1, nullptr);
  std::vector<BrokerQueueItem> many(81, Seat("8577", 0, 1));
  Answer tooMany(QueueAnswer(stock->m_code, many));
  table.OnCommData(&tooMany, nullptr);
  EXPECT_FALSE(table.HasQueue());
  std::vector<BrokerQueueItem> few(6, Seat("8577", 0, 1));
  std::vector<BYTE> cut = QueueAnswer(stock->m_code, few);
  cut.resize(cut.size() - 4);  // the last item is cut: the record claims more than is there
  Answer truncated(cut);
  table.OnCommData(&truncated, nullptr);
  EXPECT_FALSE(table.HasQueue());
  // The level header of a sell table reads "+2s" after two blanks.
  few[3].nLevel = 2;
  Answer fine(QueueAnswer(stock->m_code, few));
  table.OnCommData(&fine, nullptr);
  EXPECT_TRUE(table.HasQueue());
  bool second = false;
  for (int i = 0; i < table.GetCellCount(); ++i) second |= table.GetCellText(i) == "^  +2s";
  EXPECT_TRUE(second);
}

TEST_F(HKTablesTest, BrokerNamesComeFromTheBrokerListAndTheTipNamesThem) {
  const RECT area{0, 0, 226, 400};
  CDrawRHKBroker names(&area, 1), seats(&area, 1);
  names.Init(nullptr, 1);
  seats.Init(nullptr, 0);
  CStockInfo* stock = HKStock();
  names.SetStocks(stock, 1, nullptr);
  seats.SetStocks(stock, 1, nullptr);
  Answer answer(QueueAnswer(stock->m_code, {Seat("1452", 1, 1), Seat("9999", 1, 1)}));
  seats.OnCommData(&answer, nullptr);
  names.CopyQueueFrom(&seats);
  ASSERT_TRUE(names.HasQueue());
  EXPECT_EQ(names.GetCellText(2 + 2), "` 高盛亚洲");  // a known seat shows its broker's name
  EXPECT_EQ(names.GetCellText(2 + 4), "` 9999");      // an unknown one its number
  names.SetNameMode(2);
  names.BuildPages();
  EXPECT_EQ(names.GetCellText(2 + 2), "` Goldman Sachs (Asia)");
  EXPECT_EQ(CDrawRHKBroker::BrokerTipText("1452"),
            "经纪名：高盛亚洲\r\nName:Goldman Sachs (Asia)\r\n代码：1451 1452 1453 1455 ");
  EXPECT_EQ(CDrawRHKBroker::BrokerTipText("9999"), "经纪名：无\r\nName:无\r\n代码：");
  // Another stock's queue is not taken over.
  CDrawRHKBroker other(&area, 1);
  other.Init(nullptr, 0);
  other.SetStocks(HKStock("00005"), 1, nullptr);
  other.CopyQueueFrom(&seats);
  EXPECT_FALSE(other.HasQueue());
}

TEST_F(HKTablesTest, RelatedSecuritiesComeFromTheStaticRecord) {
  const RECT area{0, 0, 226, 300};
  CDrawRHKRelated table(&area);
  table.Init(nullptr, 3);
  table.SetStocks(HKStock("00700"), 1, nullptr);
  EXPECT_EQ(table.GetFooterText(), "腾讯控股 每手100股");
  // Three groups of one: header and code each, down the columns of three rows.
  EXPECT_EQ(table.GetCellText(4 + 0), "~ 股票");
  EXPECT_EQ(table.GetCellText(4 + 4), "~ 00388");
  EXPECT_EQ(table.GetCellText(4 + 8), "` 认购证");
  EXPECT_EQ(table.GetCellText(4 + 1), "` 15001");
  EXPECT_EQ(table.GetCellText(4 + 5), "^ 认沽证");
  EXPECT_EQ(table.GetCellText(4 + 9), "^ 15002");
  // A stock without related codes keeps its text and an empty first page.
  table.SetStocks(HKStock("00941"), 1, nullptr);
  EXPECT_EQ(table.GetFooterText(), "中国移动 每手500股");
  EXPECT_EQ(table.GetPageCount(), 1);
  for (int i = 4; i < 4 + 12; ++i) EXPECT_TRUE(table.GetCellText(i).IsEmpty()) << i;
}

TEST_F(HKTablesTest, ThePaneShowsTheHongKongPanelsOfAHongKongStock) {
  PaneOfStock p(HKStock(), PANEL_TICKS);
  CCutRBottom& pane = p.pane;
  ASSERT_NE(pane.GetQuoteTable(), nullptr);
  EXPECT_NE(dynamic_cast<CDrawRHKQuote*>(pane.GetQuoteTable()), nullptr);
  EXPECT_TRUE(pane.CanShowKind(PANEL_HK_BID_ASK));
  EXPECT_FALSE(pane.CanShowKind(PANEL_LONG_SHORT));
  for (int kind : {PANEL_HK_TEXT_QUOTE, PANEL_HK_BID_ASK, PANEL_HK_BUY_CODES, PANEL_HK_SELL_NAMES, PANEL_HK_RELATED,
                   PANEL_HK_STATIC, PANEL_HK_VALUE, PANEL_HK_VALUE_0}) {
    pane.SetPanelType(kind);
    CDrawRTable* table = pane.GetKindTable(kind);
    ASSERT_NE(table, nullptr) << kind;
    EXPECT_TRUE(table->IsShown()) << kind;
    EXPECT_TRUE(pane.GetQuoteTable()->IsShown()) << kind;
    EXPECT_TRUE(p.StandsBelowTheQuotes(table)) << kind;
  }
  // The broker kinds ask for their queue.
  pane.SetPanelType(PANEL_HK_BUY_CODES);
  EXPECT_EQ(p.OwnRequestType(PANEL_HK_BUY_CODES), ANSWER_BROKER_QUEUE);
  // A stock of another market takes the pane back to its details.
  pane.SetStock(Stock());
  EXPECT_EQ(pane.GetPanelType(), PANEL_TICKS);
  EXPECT_FALSE(pane.CanShowKind(PANEL_HK_BID_ASK));
}

}  // namespace
