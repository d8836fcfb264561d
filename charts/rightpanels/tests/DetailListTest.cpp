#include <gtest/gtest.h>

#include "chartbase/MainDataObject.h"
#include "chartbase/RequesterIds.h"
#include "foundation/SharedUtils.h"
#include "charts/rightpanels/DrawRStockDetail.h"
#include "charts/rightpanels/PanelRecords.h"
#include "charts/rightpanels/tests/PanelFixture.h"
#include "market/QvChildFrameComm.h"

namespace {

class DetailListTest : public PanelFixture {
 protected:
  void Make(CDrawRStockDetail& list, CStockInfo* stock, int layout = TICKS_PLAIN) {
    list.SetupColumns(nullptr, layout);
    const RECT area{0, 0, 300, 400};
    list.MoveTo(&area, nullptr);
    list.SetStocks(stock, 1, nullptr);
  }
  static TickItem Tick(int minute, int price, DWORD volume, int bid = 0, int ask = 0, int extra = 0) {
    TickItem t{};
    t.nMinute = (SHORT)minute;
    t.nPrice = price;
    t.dwVolume = volume;
    t.nBuyPrice = bid ? bid : price - 10;
    t.nSellPrice = ask ? ask : price + 10;
    t.nExtra = extra;
    return t;
  }
  // A tick answer (0x0603) of the stock with `count` in its head and the ticks given.
  static std::vector<BYTE> TickAnswer(const CodeInfo& code, int count, const std::vector<TickItem>& ticks) {
    std::vector<BYTE> bytes(20 + 24 * ticks.size(), 0);
    RequestHead head{};
    head.wType = 0x0603;
    head.code = code;
    memcpy(bytes.data(), &head, sizeof head);
    memcpy(&bytes[16], &count, 4);
    memcpy(&bytes[20], ticks.data(), 24 * ticks.size());
    return bytes;
  }
};

TEST_F(DetailListTest, TradesOfTheirOwnMakeRows) {
  CStockInfo* stock = Stock();
  CDrawRStockDetail list;
  Make(list, stock);
  EXPECT_TRUE(list.AddTick(Tick(10, 10000, 50000), 0, TRUE));
  EXPECT_FALSE(list.AddTick(Tick(10, 10010, 50000), 0, TRUE));  // the same cumulative volume
  EXPECT_FALSE(list.AddTick(Tick(11, 10010, 50050), 0, TRUE));  // less than one hand more
  EXPECT_TRUE(list.AddTick(Tick(11, 10020, 50300), 0, TRUE));
  EXPECT_EQ(list.GetUsedRows(), 2);
  // The second row's volume: (50300 - 50000) / 100 hands, bought at the ask ('+').
  EXPECT_EQ(list.GetCellText(2, 1), "+3");
  EXPECT_FALSE(list.AddTick(Tick(12, 10020, 100), 0, TRUE));  // a new day: no row, the count rebases
  EXPECT_EQ(list.GetUsedRows(), 2);
  EXPECT_TRUE(list.AddTick(Tick(12, 9990, 700, 9990, 10000), 0, TRUE));
  EXPECT_EQ(list.GetCellText(2, 2), "-6");  // sold at the bid
  EXPECT_TRUE(list.AddTick(Tick(12, 0, 900), 0, TRUE) == FALSE);  // no price, no row
}

// A pushed record reaching a list that holds none of the day's ticks yet (its stock just set, the
// tick answer still to come) carries the day's volume so far, not a trade's: it makes no row of
// 319522 hands but the base the next trade counts from. Once the day's ticks are in, pushes add
// their trades.
TEST_F(DetailListTest, APushBeforeTheDaysTicksIsTheBaseNotARowOfTheWholeDay) {
  CStockInfo* stock = Stock();
  CDrawRStockDetail list;
  Make(list, stock);
  Answer first(QuotePush(stock->m_code));
  ASSERT_GT(first.bytes.size(), 20u + 32 + 20);
  EXPECT_EQ(list.OnCommData(&first, nullptr), 0);
  EXPECT_EQ(list.GetUsedRows(), 0);
  // The same record a few hands later: one row of those hands.
  Answer next(QuotePush(stock->m_code));
  DWORD volume;
  memcpy(&volume, next.bytes.data() + 20 + 32 + 16, 4);
  volume += 700;
  memcpy(next.bytes.data() + 20 + 32 + 16, &volume, 4);
  EXPECT_EQ(list.OnCommData(&next, nullptr), 1);
  ASSERT_EQ(list.GetUsedRows(), 1);
  EXPECT_EQ(list.GetCellText(2, 0).Mid(1), "7");

  // A tick answer restarts the list; a push after it adds its trade.
  std::vector<TickItem> ticks;
  for (int i = 0; i < 3; ++i) ticks.push_back(Tick(230 + i, 10000 + i, volume + 1000u * (i + 1)));
  Answer day(TickAnswer(stock->m_code, 3, ticks));
  EXPECT_EQ(list.OnCommData(&day, nullptr), 1);
  ASSERT_EQ(list.GetUsedRows(), 3);
  volume += 5000;
  memcpy(next.bytes.data() + 20 + 32 + 16, &volume, 4);
  EXPECT_EQ(list.OnCommData(&next, nullptr), 1);
  ASSERT_EQ(list.GetUsedRows(), 4);
  EXPECT_EQ(list.GetCellText(2, 3).Mid(1), "20");
}

TEST_F(DetailListTest, ALongDayOfPushesKeepsTheNewestRowsWithinTheBound) {
  CStockInfo* stock = Stock();
  CDrawRStockDetail list;
  Make(list, stock);
  for (int i = 1; i <= MAX_TICK_ROWS + 10; ++i) list.AddTick(Tick(1, 10000 + i % 7, 100u * i), 0, TRUE);
  EXPECT_LE(list.GetUsedRows(), MAX_TICK_ROWS);
  // The newest trade is the last row, with its own volume of one hand.
  EXPECT_EQ(list.GetCellText(1, list.GetUsedRows() - 1),
            paneltext::Long(10000 + (MAX_TICK_ROWS + 10) % 7, stock->m_nPrevClose, GetPriceUnitOfCode(&stock->m_code),
                            GetDisplayDecimals(&stock->m_code)));
  EXPECT_EQ(list.GetCellText(2, list.GetUsedRows() - 1).Mid(1), "1");
}

TEST_F(DetailListTest, HongKongVolumesInThousandsAndMillions) {
  CStockInfo stock = *Stock();
  stock.m_code.wMarketType = 0x2101;
  CDrawRStockDetail list;
  Make(list, &stock);
  ASSERT_TRUE(list.AddTick(Tick(1, 10000, 2500000, 9990, 10010, 'A'), 0, TRUE));
  ASSERT_TRUE(list.AddTick(Tick(2, 10010, 3500, 9990, 10010, 'A'), 0, TRUE));
  ASSERT_TRUE(list.AddTick(Tick(3, 9990, 800, 9980, 10000, 'A'), 0, TRUE));
  EXPECT_EQ(list.GetCellText(2, 0), " 2M");
  EXPECT_EQ(list.GetCellText(2, 1), "+3K");
  EXPECT_EQ(list.GetCellText(2, 2), "-800");
}

TEST_F(DetailListTest, FuturesRowsTellTheOpenInterestChangeAndThePositionKind) {
  CStockInfo stock = *Stock();
  stock.m_code.wMarketType = 0x4501;
  CDrawRStockDetail list;
  Make(list, &stock, TICKS_FUTURES);
  ASSERT_TRUE(list.AddTick(Tick(1, 3500, 100, 3499, 3501, 1000), 0, FALSE));
  ASSERT_TRUE(list.AddTick(Tick(2, 3500, 130, 3500, 3502, 1012), 0, FALSE));
  EXPECT_EQ(list.GetCellText(3, 1), "+12");
  const CString kind = list.GetCellText(4, 1);
  EXPECT_EQ(kind.Find("仓"), -1);
  EXPECT_EQ(kind, " " + [] {
    CString t = GetPositionChangeText(30, 12, TRUE);
    t.Replace("仓", "");
    return t;
  }());
}

TEST_F(DetailListTest, TickAnswersRestartTheListAndAreBoundedByTheirLength) {
  CStockInfo* stock = Stock();
  CDrawRStockDetail list;
  Make(list, stock);
  std::vector<TickItem> ticks;
  for (int i = 0; i < 5; ++i) ticks.push_back(Tick(i, 10000 + i, 1000u * (i + 1)));
  // The head claims a thousand ticks; only the five the answer holds are read.
  Answer answer(TickAnswer(stock->m_code, 1000, ticks));
  EXPECT_EQ(list.OnCommData(&answer, nullptr), 1);
  EXPECT_EQ(list.GetUsedRows(), 5);
  // A negative count reads nothing and leaves an empty list.
  Answer negative(TickAnswer(stock->m_code, -3, ticks));
  list.OnCommData(&negative, nullptr);
  EXPECT_EQ(list.GetUsedRows(), 0);
  // Another stock's ticks are not this list's.
  Answer other(TickAnswer(Stock(0x1100, 5)->m_code, 5, ticks));
  EXPECT_EQ(list.OnCommData(&other, nullptr), 0);
}

TEST_F(DetailListTest, DelayedHongKongQuotesBringNoTickList) {
  CStockInfo stock = *Stock();
  stock.m_code.wMarketType = 0x2101;
  CDrawRStockDetail list;
  Make(list, &stock);
  std::vector<TickItem> ticks;
  for (int i = 0; i < 3; ++i) ticks.push_back(Tick(i, 10000 + i, 1000u * (i + 1), 9990, 10010, 'A'));
  Answer answer(TickAnswer(stock.m_code, 3, ticks));
  SetHKDelay(10);
  EXPECT_EQ(list.OnCommData(&answer, nullptr), 0);
  EXPECT_EQ(list.GetUsedRows(), 0);
  SetHKDelay(0);
  EXPECT_EQ(list.OnCommData(&answer, nullptr), 1);
  EXPECT_EQ(list.GetUsedRows(), 3);
}

TEST_F(DetailListTest, AHistoryHeadListsOnlyItsLatestEighteenTicks) {
  CStockInfo* stock = Stock();
  CDrawRStockDetail list;
  Make(list, stock);
  std::vector<BYTE> bytes(156 + 25 * 24, 0);
  RequestHead head{};
  head.wType = 0x0305;
  head.code = stock->m_code;
  memcpy(bytes.data(), &head, sizeof head);
  const int count = 25;
  memcpy(&bytes[152], &count, 4);
  for (int i = 0; i < 25; ++i) {
    TickItem t = Tick(i, 10000 + i, 1000u * (i + 1));
    memcpy(&bytes[156 + 24 * i], &t, 24);
  }
  Answer answer(bytes);
  list.OnCommData(&answer, nullptr);
  EXPECT_EQ(list.GetUsedRows(), 18);
}

// Whatever part of the day an answer holds, each row shows its own trade: the volume and the trade
// count since the day's tick before it, never what the day traded up to it.
TEST_F(DetailListTest, EveryRowOfATickAnswerShowsItsOwnTrade) {
  CStockInfo* stock = Stock();
  // A day of trades of 1 to 9 hands and 1 to 4 trades each, cumulative in the ticks as a station keeps them.
  std::vector<TickItem> day;
  DWORD volume = 0;
  int trades = 0;
  for (int i = 0; i < 40; ++i) {
    volume += 100u * (1 + (i * 7) % 9);
    trades += 1 + i % 4;
    day.push_back(Tick(i, 10000 + i % 5, volume, 0, 0, trades));
  }
  struct Case {
    const char* what;
    WORD type;
    int dayTicks;  // the day so far
    int answered;  // its latest ticks in the answer
    int firstRow;  // the day's tick the first row shows
  } cases[] = {
      {"the station's latest ticks of a long day", 0x0603, 40, 18, 23},
      {"a short day whole", 0x0603, 10, 10, 0},
      {"a history day's latest eighteen", 0x0305, 25, 25, 7},
      {"a short history day", 0x0305, 12, 12, 0},
  };
  for (const Case& c : cases) {
    CDrawRStockDetail list;
    Make(list, stock, TICKS_COUNT);
    const std::vector<TickItem> ticks(day.begin() + (c.dayTicks - c.answered), day.begin() + c.dayTicks);
    std::vector<BYTE> bytes;
    if (c.type == 0x0603) {
      bytes = TickAnswer(stock->m_code, c.answered, ticks);
    } else {
      bytes.assign(156 + 24 * ticks.size(), 0);
      RequestHead head{};
      head.wType = 0x0305;
      head.code = stock->m_code;
      memcpy(bytes.data(), &head, sizeof head);
      memcpy(&bytes[152], &c.answered, 4);
      memcpy(&bytes[156], ticks.data(), 24 * ticks.size());
    }
    Answer answer(bytes);
    ASSERT_EQ(list.OnCommData(&answer, nullptr), 1) << c.what;
    ASSERT_EQ(list.GetUsedRows(), c.dayTicks - c.firstRow) << c.what;
    for (int row = 0; row < list.GetUsedRows(); ++row) {
      const int k = c.firstRow + row;
      const DWORD before = k > 0 ? day[k - 1].dwVolume : 0;
      const int tradesBefore = k > 0 ? day[k - 1].nExtra : 0;
      EXPECT_EQ(atoi(list.GetCellText(2, row).Mid(1)), (int)(day[k].dwVolume - before) / 100) << c.what << " row " << row;
      EXPECT_EQ(atoi(list.GetCellText(3, row)), day[k].nExtra - tradesBefore) << c.what << " row " << row;
    }
  }
}

TEST_F(DetailListTest, TheWheelScrollsOneRowANotch) {
  CStockInfo* stock = Stock();
  CDrawRStockDetail list;
  list.SetupColumns(nullptr, TICKS_PLAIN);
  const RECT area{0, 0, 300, 120};
  list.MoveTo(&area, nullptr);
  list.SetStocks(stock, 1, nullptr);
  for (int i = 0; i < 30; ++i) list.AddTick(Tick(i, 10000, 1000u * (i + 1)), 0, TRUE);
  list.FollowNewest();
  const int newest = list.GetFirstRow();
  ASSERT_GT(newest, 0);
  EXPECT_EQ(list.OnMouseWheel(0, 120, 10, 10), 1);
  EXPECT_EQ(list.GetFirstRow(), newest - 1);
  EXPECT_EQ(list.OnMouseWheel(0, 120, 1000, 1000), 0);  // outside the list
  list.SetScrollPos(0, 0);
  list.OnMouseWheel(0, 120, 10, 10);
  EXPECT_EQ(list.GetFirstRow(), 0);
}

TEST_F(DetailListTest, TheListRequestNamesEveryCodeOnce) {
  CStockInfo* index = Index();
  std::vector<CodeInfo> codes;
  for (int i = 0; i < 25; ++i) codes.push_back(SampleStockCode(0x1100, i));
  const std::vector<BYTE> packet = BuildQuoteListRequest(index->m_code, codes.data(), 3, 9, 77);
  ASSERT_EQ(packet.size(), 20u + 3 * 8);
  SHORT count;
  memcpy(&count, &packet[16], 2);
  EXPECT_EQ(count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(memcmp(&packet[20 + 8 * i], &codes[i], 8), 0) << i;
  // More codes than a list request holds: the count says what was written.
  const std::vector<BYTE> full = BuildQuoteListRequest(index->m_code, codes.data(), 25, 9, 77);
  memcpy(&count, &full[16], 2);
  EXPECT_EQ(full.size(), 20u + 8 * (size_t)count);
  EXPECT_EQ(memcmp(&full[20 + 8 * (count - 1)], &codes[count - 1], 8), 0);
}

TEST_F(DetailListTest, AnIndexListsItsRelatedIndicesFromTheStore) {
  CStockInfo* index = Index();
  CDrawRStockDetail list;
  Make(list, index, TICKS_RELATED);
  SHORT length = 0;
  BYTE* packet = list.MakeRequests(nullptr, (BYTE)NextRequestSerial(0), &length, 0, 0, nullptr, nullptr);
  ASSERT_NE(packet, nullptr);
  CodeInfo first;
  memcpy(&first, packet + 20, 8);
  Answer answer(Serve(packet, length));
  delete[] packet;
  list.OnCommData(&answer, nullptr);
  ASSERT_GT(list.GetUsedRows(), 0);
  CStockInfo* listed = FindStockByCode(&first, FALSE);
  ASSERT_NE(listed, nullptr);
  CString name(listed->m_szName, (int)strnlen(listed->m_szName, 16));
  name.Trim();
  EXPECT_EQ(list.GetCellText(0, 0), name);
}

}  // namespace
