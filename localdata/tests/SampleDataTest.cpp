#include "SampleTreeFixture.h"
#include "foundation/PackedDate.h"
#include "localdata/FinanceStatmentFile.h"
#include "localdata/HisDataBaseFile.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/MassDataFile.h"
#include "localdata/SectorIndex.h"
#include "market/CurrentFinance.h"
#include "market/FieldValues.h"
#include "market/StockFind.h"

#include "market/MarketFiles.h"
#include "market/MarketType.h"

#include <cmath>
#include <cstring>
#include "companions/RecvSend/PacketTypes.h"

namespace {

std::string GbkPathBytes(const CString& path) {
  std::string bytes;
  ReadFileBytes(path, bytes);
  return bytes;
}

}  // namespace

class SampleDataTest : public SampleTreeTest {
 protected:
  static KLineRequest Request(const CodeInfo& code, SHORT multiplier, WORD period) {
    KLineRequest r{};
    r.head.wType = PACKET_KLINE;
    r.head.bySerial = 3;
    r.head.code = code;
    r.nCount = 3;
    r.block.nMultiplier = multiplier;
    r.block.wWantCount = 1000;
    r.block.wPeriodCode = period;
    r.block.code = code;
    return r;
  }
};

TEST_F(SampleDataTest, CodeListsHoldTheStocksAndTheirIndices) {
  for (WORD market : {WORD(0x1100), WORD(0x1200)}) {
    CStockList* list = GetMarketList(market);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(+list->m_info.nDate, Spec().lastDate);
    const CodeInfo index = SampleIndexCode(market);
    EXPECT_NE(FindStockByCode(&index, FALSE), nullptr);
    const CodeInfo last = SampleStockCode(market, Spec().stocksPerMarket - 1);
    CStockInfo* stock = FindStockByCode(&last, FALSE);
    ASSERT_NE(stock, nullptr);
    EXPECT_GT(+stock->m_nPrevClose, 0);
  }
  const CodeInfo index = SampleIndexCode(0x1100);
  EXPECT_EQ(GetPriceUnitOfCode(&index), 1000);
}

TEST_F(SampleDataTest, DayBarsAnswerAndMergeIntoWeeks) {
  const CodeInfo code = SampleStockCode(0x1100, 4);
  KLineRequest days = Request(code, 1, PERIOD_DAY);
  std::vector<BYTE> answer;
  ASSERT_TRUE(BuildKLineAnswer(&days.head, answer));
  int count;
  memcpy(&count, answer.data() + 16, 4);
  EXPECT_GT(count, 700);  // three years of weekdays
  KLineRecord last{};
  memcpy(&last, answer.data() + 20 + 32 * (count - 1), 32);
  EXPECT_EQ(last.nTime, Spec().lastDate);
  EXPECT_GE(last.nHigh, last.nClose);
  EXPECT_LE(last.nLow, last.nClose);

  KLineHolder* weeks = LoadLocalKLines(&days.head, &days.block, 1, 0);
  ASSERT_NE(weeks, nullptr);
  EXPECT_EQ(weeks->nCount, count);  // multiplier 1: unchanged
  days.block.nMultiplier = 3;
  std::vector<KLineRecord> bars;
  SHORT one = 1;
  ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&code, PERIOD_DAY, 0, "", &one), bars));
  KLinePeriodBlock block = days.block;
  block.nMultiplier = 7;
  KLineHolder* merged = GetHisDataRecords(bars.data(), (int)bars.size(), &block, 1, 0);
  ASSERT_NE(merged, nullptr);
  EXPECT_NEAR(merged->nCount, count / 5, 3);
}

TEST_F(SampleDataTest, TheLastDayHasMinutesAndTicks) {
  const CodeInfo code = SampleStockCode(0x1200, 7);
  SHORT one = 1;
  std::vector<KLineRecord> minutes;
  ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&code, PERIOD_MIN1, 0, "", &one), minutes));
  ASSERT_EQ(minutes.size(), 240u);
  EXPECT_EQ((UINT)minutes[0].nTime, (UINT)MinuteStamp(Spec().lastDate, 931));
  EXPECT_EQ((UINT)minutes[239].nTime, (UINT)MinuteStamp(Spec().lastDate, 1500));
  std::vector<KLineRecord> days;
  ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&code, PERIOD_DAY, 0, "", &one), days));
  EXPECT_EQ(minutes[239].nClose, days.back().nClose);

  // Thirty-minute bars merged from the five-minute file: four in the morning, four after noon.
  KLinePeriodBlock block{};
  block.nMultiplier = 6;
  block.wPeriodCode = PERIOD_MIN5;
  block.code = code;
  std::vector<KLineRecord> fives;
  ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&code, PERIOD_MIN5, 0, "", &one), fives));
  KLineHolder* bars = GetHisDataRecords(fives.data(), (int)fives.size(), &block, 1, 0);
  ASSERT_NE(bars, nullptr);
  EXPECT_EQ(bars->nCount, 8);

  CHisDataBaseFile ticks(GetLocalDataFileName(&code, DATA_TICKS, 0, "", nullptr), HISDB_TICK);
  ASSERT_EQ(ticks.LoadIndex(), 1);
  CDataBuffer buffer;
  ASSERT_EQ(ticks.ReadDay(&buffer, nullptr, 0, -1, 0, Spec().lastDate), 1);
  ASSERT_EQ(buffer.Length, 240 * 24);
  const TickItem* items = reinterpret_cast<TickItem*>(buffer.Data);
  EXPECT_EQ(items[239].nPrice, days.back().nClose);
  EXPECT_GT(items[239].dwVolume, items[0].dwVolume);
}

TEST_F(SampleDataTest, TheIntradayCacheHoldsTheLastQuoteTicksAndMinutes) {
  const CodeInfo code = SampleStockCode(0x1100, 11);
  CStockList* list = GetMarketList(0x1100);
  CMassDataFile* cache = GetMassDataFile(list);
  ASSERT_NE(cache, nullptr);
  CDataBuffer block;
  CodeIndexRecord record;
  ASSERT_NE(cache->ReadData(&code, &block, &record, sizeof record), nullptr);
  ASSERT_EQ(block.Length, TICK_RING_SIZE + 36 * TREND_DAY_POINTS);
  SHORT one = 1;
  std::vector<KLineRecord> days;
  ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&code, PERIOD_DAY, 0, "", &one), days));
  TrendPoint last;
  memcpy(&last, block.Data + TICK_RING_SIZE + 36 * 240, sizeof last);
  EXPECT_EQ(last.nValue, days.back().nClose);
  TickItem newest;
  memcpy(&newest, block.Data + TICK_RING_SIZE - 24, sizeof newest);
  EXPECT_EQ(newest.nMinute, 240);
  // The quote counts the day's trades as its last tick does (the fourth value of its trade block).
  int trades;
  memcpy(&trades, record.payload + QUOTE_COMMON_OFFSET + 16, 4);
  EXPECT_GT(newest.nExtra, 240);
  EXPECT_EQ(trades, newest.nExtra);
  int price;
  memcpy(&price, record.payload + QUOTE_MARKET_OFFSET + 12, 4);
  EXPECT_EQ(price, days.back().nClose);
  ReleaseMassDataFile(list, TRUE);
}

// The index quotes the status strip asks for (0x0A02) come from the store: each index's day
// value, amount and the market's rising and falling stocks of the last day; codes the store does
// not know are left out. The start-up answer carries the same items for the reference indices.
TEST_F(SampleDataTest, IndexQuotesCountTheMarketsRisingAndFallingStocks) {
  CodeInfo unknown{};
  unknown.wMarketType = 0x1101;
  memcpy(unknown.szCode, "699999", 6);
  const CodeInfo codes[] = {SampleIndexCode(0x1100), unknown, SampleIndexCode(0x1200)};
  std::vector<BYTE> request(20 + 8 * 4, 0);
  const WORD type = PACKET_INDEX_QUOTES;
  const SHORT count = 3;
  memcpy(request.data(), &type, 2);
  request[2] = 9;
  memcpy(request.data() + 16, &count, 2);
  memcpy(request.data() + 20, codes, sizeof codes);
  const auto answers = ServeFromLocalStore(request.data(), (int)request.size());
  ASSERT_EQ(answers.size(), 1u);
  const std::vector<BYTE>& answer = answers[0];
  ASSERT_EQ(answer.size(), 20u + 2 * 32);
  EXPECT_EQ(answer[2], 9);
  SHORT items;
  memcpy(&items, answer.data() + 16, 2);
  ASSERT_EQ(items, 2);
  for (int i = 0; i < 2; ++i) {
    const BYTE* item = answer.data() + 20 + 32 * i;
    const WORD market = i == 0 ? 0x1100 : 0x1200;
    EXPECT_EQ(memcmp(item, &codes[2 * i], 8), 0);
    SHORT one = 1;
    std::vector<KLineRecord> days;
    ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&codes[2 * i], PERIOD_DAY, 0, "", &one), days));
    int value;
    float amount;
    SHORT rising, falling, total;
    memcpy(&value, item + 8, 4);
    memcpy(&amount, item + 16, 4);
    memcpy(&rising, item + 20, 2);
    memcpy(&falling, item + 22, 2);
    memcpy(&total, item + 30, 2);
    EXPECT_EQ(value, days.back().nClose);
    EXPECT_GT(amount, 0.0f);
    // The counts are the market's own A shares, compared with their previous closes.
    int up = 0, down = 0, stocks = 0;
    CStockList* list = GetMarketList(market);
    CMassDataFile* cache = GetMassDataFile(list);
    for (int k = 0; k < list->GetCount(); ++k) {
      const CStockInfo* stock = list->GetStock(k);
      if ((stock->m_code.wMarketType & 0x000F) != 1) continue;
      CodeIndexRecord record{};
      ASSERT_TRUE(cache->ReadRecord(&stock->m_code, &record, sizeof record));
      int price;
      memcpy(&price, record.payload + QUOTE_MARKET_OFFSET + 12, 4);
      ++stocks;
      up += price > stock->m_nPrevClose;
      down += price < stock->m_nPrevClose;
    }
    EXPECT_EQ(total, Spec().stocksPerMarket);
    EXPECT_EQ(total, stocks);
    EXPECT_EQ(rising, up);
    EXPECT_EQ(falling, down);
    EXPECT_GT(rising + falling, 0);
    ReleaseMassDataFile(list, TRUE);
  }
  // The start-up request's answer: the same two items.
  std::vector<BYTE> init(28, 0);
  const WORD initType = PACKET_INIT;
  memcpy(init.data(), &initType, 2);
  const auto started = ServeFromLocalStore(init.data(), (int)init.size());
  ASSERT_EQ(started.size(), 1u);
  ASSERT_EQ(started[0].size(), 84u);
  EXPECT_EQ(memcmp(started[0].data() + 20, answer.data() + 20, 64), 0);
  for (WORD market : {WORD(0x1100), WORD(0x1200)}) ReleaseMassDataFile(GetMarketList(market), TRUE);
}

// The index's minutes (大盘一分钟成交明细) count the rising and falling stocks as the day went: the
// stocks that moved by the close every minute, more of them up while the index stood above its
// close and fewer while below, and the day's own counts in the last minute.
TEST_F(SampleDataTest, TheIndexMinutesBreadthFollowsTheIndexAndEndsAtTheDaysCounts) {
  const CodeInfo index = SampleIndexCode(0x1100);
  auto request = [&](WORD type) {
    std::vector<BYTE> bytes(28, 0);
    memcpy(bytes.data(), &type, 2);
    memcpy(bytes.data() + 8, &index, 8);
    const SHORT one = 1;
    memcpy(bytes.data() + 16, &one, 2);
    memcpy(bytes.data() + 20, &index, 8);
    return ServeFromLocalStore(bytes.data(), (int)bytes.size());
  };
  const auto quotes = request(PACKET_INDEX_QUOTES);
  ASSERT_EQ(quotes.size(), 1u);
  ASSERT_GE(quotes[0].size(), 20u + 32);
  SHORT rising, falling;
  memcpy(&rising, quotes[0].data() + 20 + 20, 2);
  memcpy(&falling, quotes[0].data() + 20 + 22, 2);
  ASSERT_GT(rising + falling, 0);
  const auto minutes = request(0x0605);
  ASSERT_EQ(minutes.size(), 1u);
  // Record i is trading minute i: the opening value at 0, nothing traded, then the minutes to the
  // close at 240 (15:00), as the day's points run.
  constexpr int kClose = 240;
  SHORT count;
  memcpy(&count, minutes[0].data() + 16, 2);
  ASSERT_EQ(count, kClose + 1);
  ASSERT_EQ(minutes[0].size(), 20u + 16 * (kClose + 1));
  auto at = [&](int minute, int offset) {
    SHORT v = 0;
    memcpy(&v, minutes[0].data() + 20 + 16 * minute + offset, 2);
    return (int)v;
  };
  auto value = [&](int minute, int offset = 0) {
    int v;
    memcpy(&v, minutes[0].data() + 20 + 16 * minute + offset, 4);
    return v;
  };
  std::vector<KLineRecord> days;
  ASSERT_TRUE(LoadLocalDayBars(index, days));
  int now;
  memcpy(&now, quotes[0].data() + 20 + 8, 4);
  EXPECT_EQ(value(0), days.back().nOpen);
  EXPECT_EQ(value(0, 4), 0);
  EXPECT_EQ(at(0, 12) + at(0, 14), 0);
  EXPECT_GT(value(1, 4), 0);
  EXPECT_EQ(value(kClose), now);
  EXPECT_EQ(at(kClose, 12), rising);
  EXPECT_EQ(at(kClose, 14), falling);
  int moves = 0;
  for (int m = 1; m <= kClose; ++m) {
    SCOPED_TRACE(m);
    EXPECT_EQ(at(m, 12) + at(m, 14), rising + falling);
    if (value(m) > value(kClose)) { EXPECT_GE(at(m, 12), rising); }
    if (value(m) < value(kClose)) { EXPECT_LE(at(m, 12), rising); }
    moves += at(m, 12) != rising;
  }
  EXPECT_GT(moves, 100) << "the breadth stands still";
  ReleaseMassDataFile(GetMarketList(0x1100), TRUE);
}

// Every price the sample trades at is one its quotes can show: A shares and indices at two
// decimals of a price unit of 1000 move by 10, B shares at three by 1. Prices that differ only in a
// digit the terminal does not show would list one price twice (the price table, the ticks).
TEST_F(SampleDataTest, PricesOfBarsMinutesAndTicksLieOnTheShownStep) {
  const struct {
    CodeInfo code;
    int step;
  } cases[] = {{SampleStockCode(0x1100, 0), 10}, {SampleStockCode(0x1100, 4), 10},  // one with ex-rights
               {SampleStockCode(0x1200, 7), 10}, {SampleIndexCode(0x1200), 10},
               {SampleOtherCode(0x1102, "900901"), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE((LPCSTR)GetCodeText(&c.code));
    EXPECT_EQ(GetShownPriceStep(&c.code), c.step);
    const SHORT one = 1;
    std::vector<KLineRecord> days, minutes;
    ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&c.code, PERIOD_DAY, 0, "", &one), days));
    ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&c.code, PERIOD_MIN1, 0, "", &one), minutes));
    std::vector<int> prices;
    for (const auto* bars : {&days, &minutes})
      for (const KLineRecord& r : *bars) prices.insert(prices.end(), {r.nOpen, r.nHigh, r.nLow, r.nClose});
    std::vector<BYTE> request(28, 0);
    const WORD type = PACKET_TICKS;
    memcpy(request.data(), &type, 2);
    memcpy(request.data() + 8, &c.code, 8);
    const SHORT count = 1;
    memcpy(request.data() + 16, &count, 2);
    memcpy(request.data() + 20, &c.code, 8);
    const auto answers = ServeFromLocalStore(request.data(), (int)request.size());
    const bool index = (c.code.wMarketType & 0xF) == 0;
    if (!index) {
      ASSERT_EQ(answers.size(), 1u);
      int ticks;
      memcpy(&ticks, answers[0].data() + 16, 4);
      ASSERT_EQ(answers[0].size(), 20 + sizeof(TickItem) * (size_t)ticks);
      ASSERT_GT(ticks, 0);
      for (int t = 0; t < ticks; ++t) {
        TickItem tick;
        memcpy(&tick, answers[0].data() + 20 + sizeof tick * (size_t)t, sizeof tick);
        prices.insert(prices.end(), {tick.nPrice, tick.nBuyPrice, tick.nSellPrice});
      }
    }
    int off = 0;
    for (int price : prices) off += price <= 0 || price % c.step != 0;
    EXPECT_EQ(off, 0) << "of " << prices.size() << " prices";
  }
}

TEST_F(SampleDataTest, FinanceAndExRightsLoad) {
  const CodeInfo code = SampleStockCode(0x1100, 3);  // eighth in the list after five indices: two events
  EXPECT_GT(LoadExRights(""), 0);
  CExRightsList events;
  EXPECT_EQ(GetExRights(&code, events), 2);
  EXPECT_GT(LoadCurrentFinance(""), 0);
  EXPECT_NE(FindFinanceRecord(&code), nullptr);
  CDataBuffer statements;
  ASSERT_EQ(CFinanceStatmentFile::LoadFinanceStatements("600003", &statements), 1);
  ASSERT_EQ(statements.Length, 8 * 486);
  int first, last;
  memcpy(&first, statements.Data + 6, 4);
  memcpy(&last, statements.Data + 7 * 486 + 6, 4);
  EXPECT_LT(first, last);
}

// A finance item is the report date (YYYYMMDD) and then 39 values: the files the station serves
// hold real dates at the item's start, the oldest first and each a year after the one before it,
// so that the finance chart, which keeps a year's last report, has several years to show.
TEST_F(SampleDataTest, FinanceItemsStartWithTheirReportDate) {
  for (int place : {0, 3}) {
    const CodeInfo code = SampleStockCode(0x1100, place);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(GetLocalDataFileName(&code, DATA_FINANCE, NAME_NORMAL, CString(), nullptr), bytes));
    ASSERT_GT(bytes.size(), 160u) << "one report";
    ASSERT_EQ(bytes.size() % 160, 0u);
    int previous = 0;
    for (size_t at = 0; at < bytes.size(); at += 160) {
      int date;
      memcpy(&date, bytes.data() + at, 4);
      EXPECT_GE(date / 10000, 1990) << date;
      EXPECT_LE(date / 10000, 2100) << date;
      EXPECT_TRUE(date / 100 % 100 >= 1 && date / 100 % 100 <= 12) << date;
      EXPECT_TRUE(date % 100 >= 1 && date % 100 <= 31) << date;
      if (previous) {
        EXPECT_EQ(date, previous + 10000);
      }
      previous = date;
      float first;
      memcpy(&first, bytes.data() + at + 4, 4);
      EXPECT_GT(first, 0.0f);
    }
  }
}

// The reports' turnover (a day's volume over the tradable shares) and price-earnings ratio come
// out as a market's do, not in the thousands.
TEST_F(SampleDataTest, ShareCapitalAndEarningsGiveOrdinaryTurnoverAndRatios) {
  ASSERT_GT(LoadCurrentFinance(""), 0);
  int checked = 0;
  for (int i = 0; i < 40; ++i) {
    const CodeInfo code = SampleStockCode(0x1100, i);
    const CStockInfo* stock = FindStockByCode(&code, FALSE);
    const CurrentFinance* finance = FindFinanceRecord(&code);
    ASSERT_NE(stock, nullptr) << i;
    ASSERT_NE(finance, nullptr) << i;
    const double tradable = GetScaledShareField(finance, &code) / 100;  // in 万 shares
    ASSERT_GT(tradable, 0) << i;
    const double percent = stock->m_nAvgVolume * 100.0 / (tradable * 10000) * 100;
    EXPECT_GE(percent, 0.45) << i;
    EXPECT_LE(percent, 5.05) << i;
    EXPECT_GT(GetExtraFieldValue(finance, 11151), tradable) << i;
    const double earnings = GetExtraFieldValue(finance, 11195);
    ASSERT_GT(earnings, 0) << i;
    const double ratio = stock->m_nPrevClose / 1000.0 / earnings;
    EXPECT_GT(ratio, 5) << i;
    EXPECT_LT(ratio, 80) << i;
    ++checked;
  }
  EXPECT_EQ(checked, 40);
}

// The finance figures are a listed company's: per-share values times the shares give the totals
// (earnings and net profit, net assets and equity, the reserve), the return on equity and the
// equity ratio are what the totals say and lie where statements put them, and the price-to-book
// ratio is a market's; the latest statement and the yearly items agree with them. Amounts are in
// thousands of yuan, shares in 万.
TEST_F(SampleDataTest, FinanceFiguresAreConsistentAndInTheRangesOfRealStatements) {
  ASSERT_GT(LoadCurrentFinance(""), 0);
  GetFinanceFieldMap();
  auto near = [](double a, double b) { return std::fabs(a - b) <= 0.01 * std::max(std::fabs(a), std::fabs(b)) + 1e-6; };
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    const CodeInfo code = SampleStockCode(0x1100, i);
    const CStockInfo* stock = FindStockByCode(&code, FALSE);
    const CurrentFinance* f = FindFinanceRecord(&code);
    ASSERT_TRUE(stock && f);
    auto v = [&](int id) { return GetExtraFieldValue(f, id); };
    const double shares = v(11151) * 10;  // thousands
    const double eps = v(11195), bvps = v(11196), net = v(11192), equity = v(11181), assets = v(11172);
    ASSERT_GT(shares, 0);
    EXPECT_TRUE(near(eps * shares, net)) << eps << " x " << shares << " vs " << net;
    EXPECT_TRUE(near(bvps * shares, equity)) << bvps << " x " << shares << " vs " << equity;
    EXPECT_TRUE(near(v(11180) * shares, v(11179)));  // 每股公积金 x shares = 资本公积金
    EXPECT_TRUE(near(v(11194) * shares, v(11193)));  // 每股未分配
    EXPECT_TRUE(near(v(11199), net * 100 / equity));  // 净资收益率%
    EXPECT_TRUE(near(v(11198), equity * 100 / assets));
    EXPECT_GE(v(11199), 3);
    EXPECT_LE(v(11199), 30);
    EXPECT_GT(v(11198), 20);
    EXPECT_LT(v(11198), 80);
    EXPECT_GT(v(11180), 0);
    EXPECT_LT(v(11180), bvps);
    const double price = stock->m_nPrevClose / 1000.0;
    EXPECT_GE(price / bvps, 0.5);
    EXPECT_LE(price / bvps, 12);
    EXPECT_GT(v(11182), net);        // revenue
    EXPECT_GT(v(11190), net);        // profit before tax
    EXPECT_LE(v(11157), v(11151));   // tradable within the total
    EXPECT_GE(v(11172), v(11173) + v(11174));

    // The latest statement: the same company.
    char name[7] = {};
    memcpy(name, code.szCode, 6);
    CDataBuffer statements;
    ASSERT_EQ(CFinanceStatmentFile::LoadFinanceStatements(name, &statements), 1);
    const int count = statements.Length / (int)sizeof(FinanceRecord);
    ASSERT_GE(count, 1);
    for (int k = 0; k < count; ++k) {
      const auto* record = reinterpret_cast<const FinanceRecord*>(statements.Data + (size_t)k * sizeof(FinanceRecord));
      for (float field : record->fields) EXPECT_TRUE(std::isfinite(field) && std::fabs(field) < 1e11) << k;
    }
    const auto* latest = reinterpret_cast<const FinanceRecord*>(statements.Data + (size_t)(count - 1) * sizeof(FinanceRecord));
    auto s = [&](const char* keyword) { return GetFinanceFieldValueByKeyword(latest, keyword); };
    EXPECT_EQ(latest->nDate % 10000, 1231);
    EXPECT_TRUE(near(s("MGSY") * s("ZGB") * 10, s("JLR")));
    EXPECT_TRUE(near(s("MGJZC") * s("ZGB") * 10, s("GDQYHJ")));
    EXPECT_TRUE(near(s("JZCSYL"), s("JLR") * 100 / s("GDQYHJ")));
    EXPECT_TRUE(near(s("ZZC"), s("FZHJ") + s("GDQYHJ")));
    EXPECT_TRUE(near(s("ZCFZBL"), s("FZHJ") * 100 / s("ZZC")));
    EXPECT_TRUE(near(s("JLR"), net));
    EXPECT_LT(s("MGZBGJJ"), s("MGJZC"));
    EXPECT_GE(s("JZCSYL"), 3);
    EXPECT_LE(s("JZCSYL"), 30);

    // The yearly items: the same figures a year at a time, the latest the current one's.
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(GetLocalDataFileName(&code, DATA_FINANCE, NAME_NORMAL, CString(), nullptr), bytes));
    ASSERT_GE(bytes.size(), 160u);
    float item[39];
    for (size_t at = 0; at + 160 <= bytes.size(); at += 160) {
      memcpy(item, bytes.data() + at + 4, sizeof item);
      EXPECT_TRUE(near((double)item[34] * item[2] * 10, item[31])) << at;  // EPS x shares = net profit
      EXPECT_GE(item[38], 3.0f);
      EXPECT_LE(item[38], 30.0f);
    }
    EXPECT_TRUE(near(item[31], net));
  }
}

// The last day's amount is what its minutes traded: its average price (amount over volume) is
// the minutes' volume-weighted price, as the intraday average line ends, not the close.
TEST_F(SampleDataTest, TheLastDaysAmountIsItsMinutesAmount) {
  for (int place : {0, 9, 17}) {
    SCOPED_TRACE(place);
    const CodeInfo code = SampleStockCode(0x1100, place);
    SHORT one = 1;
    std::vector<KLineRecord> days, minutes;
    ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&code, PERIOD_DAY, NAME_NORMAL, "", &one), days));
    ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&code, PERIOD_MIN1, NAME_NORMAL, "", &one), minutes));
    ASSERT_FALSE(days.empty());
    ASSERT_EQ(minutes.size(), 240u);
    long long amount = 0, volume = 0;
    double priced = 0;
    for (const KLineRecord& m : minutes) amount += m.nAmount, volume += m.nVolume, priced += (double)m.nClose * m.nVolume;
    EXPECT_EQ(days.back().nAmount, amount);
    EXPECT_EQ(days.back().nVolume, volume);
    // 千元 over hands: yuan per share times 100 / 1000.
    const double average = (double)days.back().nAmount * 1000 / ((double)days.back().nVolume * 100);
    EXPECT_NEAR(average, priced / volume / 1000, 0.01);
  }
}

TEST_F(SampleDataTest, TheSameSpecWritesTheSameBytes) {
  const CodeInfo code = SampleStockCode(0x1200, 3);
  SHORT one = 1;
  const std::string day = GbkPathBytes(GetLocalDataFileName(&code, PERIOD_DAY, 0, "", &one));
  const std::string codes = GbkPathBytes(GetMarketFileName(GetMarketList(0x1200), "int"));
  ASSERT_FALSE(day.empty());
  ASSERT_TRUE(MakeSampleData(Spec()));
  EXPECT_EQ(GbkPathBytes(GetLocalDataFileName(&code, PERIOD_DAY, 0, "", &one)), day);
  EXPECT_EQ(GbkPathBytes(GetMarketFileName(GetMarketList(0x1200), "int")), codes);
}

TEST_F(SampleDataTest, AProgramFolderWithCodeListsIsLeftAsItIs) {
  const std::string codes = GbkPathBytes(GetMarketFileName(GetMarketList(0x1100), "int"));
  SampleDataSpec other = Spec();
  other.stocksPerMarket = 3;
  ASSERT_TRUE(MakeSampleDataIfMissing(other));
  EXPECT_EQ(GbkPathBytes(GetMarketFileName(GetMarketList(0x1100), "int")), codes);
}

TEST_F(SampleDataTest, AShortDateSpanKeepsItsExRightsDaysInsideIt) {
  SampleDataSpec shortSpan = Spec();
  shortSpan.stocksPerMarket = 9;
  shortSpan.firstDate = 20241216;
  shortSpan.lastDate = 20241231;
  EXPECT_TRUE(MakeSampleData(shortSpan));
  ASSERT_TRUE(MakeSampleData(Spec()));  // the fixture's tree for the tests after this one
}
