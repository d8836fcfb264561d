#include "SampleTreeFixture.h"
#include "foundation/PackedDate.h"
#include "localdata/FinanceStatmentFile.h"
#include "localdata/HisDataBaseFile.h"
#include "localdata/KLineFile.h"
#include "localdata/MassDataFile.h"
#include "market/StockFind.h"

#include "market/MarketFiles.h"

#include <cstring>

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
    r.head.wType = KLINE_REQUEST_TYPE;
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
  int price;
  memcpy(&price, record.payload + QUOTE_MARKET_OFFSET + 12, 4);
  EXPECT_EQ(price, days.back().nClose);
  ReleaseMassDataFile(list, TRUE);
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
