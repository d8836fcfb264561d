// Intraday requests sent to the local-disk connection over the sample tree: trend points, ticks
// and the index trend come back with the records of the sample's last day.
#include "foundation/PackedDate.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/MarketIntraday.h"
#include "localdata/MassDataFile.h"
#include "market/FieldValues.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "localdata/StoreFile.h"
#include "localdata/tests/LocalConnection.h"
#include "localdata/tests/SampleTreeFixture.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

class IntradayServingTest : public SampleTreeTest {
 protected:
  void SetUp() override {
    SampleTreeTest::SetUp();
    m_link = std::make_unique<LocalConnection>();
  }
  void TearDown() override {
    m_link.reset();
    for (WORD type : {0x1100, 0x1200}) ReleaseMassDataFile(GetMarketList(type));
    SampleTreeTest::TearDown();
  }
  // The one answer of a request; empty when none came.
  std::vector<BYTE> ServeOne(const std::vector<BYTE>& request) {
    const std::vector<std::vector<BYTE>> answers = m_link->Serve(request);
    EXPECT_LE(answers.size(), 1u);
    if (!answers.empty()) {
      EXPECT_EQ(Slice(answers[0], 0, 16), Slice(request, 0, 16));
    }
    return answers.empty() ? std::vector<BYTE>() : answers[0];
  }
  static std::vector<KLineRecord> Bars(const CodeInfo& code, WORD period) {
    const SHORT one = 1;
    std::vector<KLineRecord> bars;
    EXPECT_TRUE(ReadKLineFile(GetLocalDataFileName(&code, period, NAME_NORMAL, "", &one), bars));
    return bars;
  }

  std::unique_ptr<LocalConnection> m_link;
  const CodeInfo m_stock = SampleStockCode(0x1100, 3);
};

TEST_F(IntradayServingTest, TrendPointsAreTheLastDaysMinutesWithTheStoredQuote) {
  const std::vector<KLineRecord> minutes = Bars(m_stock, PERIOD_MIN1);
  const KLineRecord day = Bars(m_stock, PERIOD_DAY).back();
  ASSERT_EQ(minutes.size(), 240u);
  for (WORD type : {0x0301, 0x0302}) {
    const std::vector<BYTE> a = ServeOne(IntradayRequest(type, m_stock));
    ASSERT_EQ(a.size(), 156u + 8 * 241) << type;
    EXPECT_EQ(ReadAt<SHORT>(a, 16), 241);
    EXPECT_EQ(ReadAt<int>(a, 44 + 12), day.nClose);  // the quote's latest price
    EXPECT_EQ(ReadAt<int>(a, 156), day.nOpen);
    DWORD volume = 0;
    for (int i = 0; i < 240; ++i) {
      volume += (DWORD)minutes[i].nVolume * 100;  // hands in the bars, shares in the points
      ASSERT_EQ(ReadAt<int>(a, 156 + 8 * (i + 1)), minutes[i].nClose) << i;
      ASSERT_EQ(ReadAt<DWORD>(a, 160 + 8 * (i + 1)), volume) << i;
    }
  }
}

// A day request for the current day (selector 0) that the history does not hold yet: the day's
// minutes of the intraday cache, under the day head of a stored day, for stocks and the leading
// indices' requests alike.
TEST_F(IntradayServingTest, TheCurrentDayIsServedFromTheIntradayCache) {
  const std::vector<KLineRecord> minutes = Bars(m_stock, PERIOD_MIN1);
  const KLineRecord day = Bars(m_stock, PERIOD_DAY).back();
  ASSERT_EQ(minutes.size(), 240u);
  for (WORD type : {0x0304, 0x0309}) {
    const std::vector<BYTE> a = ServeOne(IntradayRequest(type, m_stock, 36, 2));
    ASSERT_EQ(a.size(), 140u + 20 * 241) << type;
    const int date = GetMarketInfoOfMarket(m_stock.wMarketType)->nDate, prevClose = FindStockByCode(&m_stock, FALSE)->m_nPrevClose;
    EXPECT_EQ(ReadAt<int>(a, 16), date);
    EXPECT_EQ(ReadAt<int>(a, 20), prevClose);
    EXPECT_EQ(ReadAt<int>(a, 24 + 12), day.nClose);  // the quote's latest price
    EXPECT_EQ(ReadAt<WORD>(a, 136), 241);
    EXPECT_EQ(ReadAt<int>(a, 140), day.nOpen);
    DWORD volume = 0;
    for (int i = 0; i < 240; ++i) {
      volume += (DWORD)minutes[i].nVolume * 100;
      ASSERT_EQ(ReadAt<int>(a, 140 + 20 * (i + 1)), minutes[i].nClose) << i;
      ASSERT_EQ(ReadAt<DWORD>(a, 144 + 20 * (i + 1)), volume) << i;
    }
  }
}

TEST_F(IntradayServingTest, TickRequestsServeTheDaysTicks) {
  const std::vector<KLineRecord> minutes = Bars(m_stock, PERIOD_MIN1);
  const std::vector<BYTE> day = ServeOne(IntradayRequest(0x0601, m_stock));
  ASSERT_EQ(day.size(), 20u + 24 * 240);
  EXPECT_EQ(ReadAt<int>(day, 16), 240);
  DWORD volume = 0;
  for (int i = 0; i < 240; ++i) {
    TickItem t = ReadAt<TickItem>(day, 20 + 24 * i);
    volume += (DWORD)minutes[i].nVolume * 100;  // hands in the bars, shares in the ticks as in the quote
    ASSERT_EQ(t.nMinute, i + 1);
    ASSERT_EQ(t.nPrice, minutes[i].nClose);
    ASSERT_EQ(t.dwVolume, volume);
  }
  const std::string ticks = Slice(day, 20, 24 * 240);

  const std::vector<BYTE> withQuote = ServeOne(IntradayRequest(0x0305, m_stock));
  ASSERT_EQ(withQuote.size(), 156u + 24 * 240);
  EXPECT_EQ(ReadAt<int>(withQuote, 152), 240);
  EXPECT_EQ(ReadAt<int>(withQuote, 40 + 12), minutes.back().nClose);
  EXPECT_EQ(Slice(withQuote, 156, 24 * 240), ticks);

  // The newest ticks: a part of the day by skip and count, and the cache's ring of 18.
  std::vector<BYTE> part = IntradayRequest(0x0604, m_stock, 36, 2);
  PutAt<SHORT>(part, 28, 0);
  PutAt<SHORT>(part, 30, 10);
  const std::vector<BYTE> last10 = ServeOne(part);
  ASSERT_EQ(last10.size(), 20u + 24 * 10);
  EXPECT_EQ(Slice(last10, 20, 240), ticks.substr(24 * 230));

  std::vector<BYTE> ring = IntradayRequest(0x0603, m_stock, 30);
  PutAt<SHORT>(ring, 28, 30);
  const std::vector<BYTE> last18 = ServeOne(ring);
  ASSERT_EQ(last18.size(), 20u + 24 * 18);
  EXPECT_EQ(ReadAt<int>(last18, 16), 18);
  EXPECT_EQ(Slice(last18, 20, 24 * 18), ticks.substr(24 * 222));
}

TEST_F(IntradayServingTest, IndexTrendLayoutsCarryTheSamePointsAndQuote) {
  const CodeInfo index = SampleIndexCode(0x1200);
  const std::vector<BYTE> plain = ServeOne(IntradayRequest(0x0301, index));
  ASSERT_EQ(plain.size(), 156u + 8 * 241);
  const struct {
    WORD type;
    size_t itemSize;
  } cases[] = {{0x0702, 16}, {0x0703, 8}, {0x0704, 12}, {0x0705, 16}, {0x0706, 16}};
  for (const auto& c : cases) {
    const std::vector<BYTE> a = ServeOne(IntradayRequest(c.type, index));
    ASSERT_EQ(a.size(), 100 + c.itemSize * 241) << c.type;
    EXPECT_EQ(ReadAt<SHORT>(a, 96), 241) << c.type;
    EXPECT_EQ(Slice(a, 16, 80), Slice(plain, 44, 80)) << c.type;
    for (size_t i = 0; i < 241; ++i)
      ASSERT_EQ(Slice(a, 100 + c.itemSize * i, 8), Slice(plain, 156 + 8 * i, 8)) << c.type << " point " << i;
  }
}

TEST_F(IntradayServingTest, RequestsThatCannotBeServedGetNoAnswer) {
  const CodeInfo unknown = {0x1101, {'6', '9', '9', '9', '9', '9'}};
  std::vector<BYTE> yesterday = IntradayRequest(0x0604, m_stock, 36, 2);
  PutAt<int>(yesterday, 32, 20000104);
  std::vector<BYTE> wantNone = IntradayRequest(0x0603, m_stock, 30);
  // A past day the history file does not hold (the current day is the intraday cache's).
  std::vector<BYTE> unstoredDay = IntradayRequest(0x0304, m_stock, 36, 2);
  PutAt<int>(unstoredDay, 28, 20000104);
  const struct {
    const char* name;
    std::vector<BYTE> request;
  } cases[] = {
      {"negative count below 8", IntradayRequest(0x0301, m_stock, 28, -4)},
      {"unknown code", IntradayRequest(0x0301, unknown)},
      {"no stored trend day", unstoredDay},
      {"trend day count -8", IntradayRequest(0x0304, m_stock, 28, -8)},
      {"tick day not stored", yesterday},
      {"no ticks wanted", wantNone},
      {"other index type", IntradayRequest(0x0708, m_stock)},
      {"ticks of unknown code", IntradayRequest(0x0601, unknown)},
  };
  for (const auto& c : cases) EXPECT_TRUE(m_link->Serve(c.request).empty()) << c.name;

  // The zero answer needs no file at all.
  const std::vector<BYTE> zero = ServeOne(IntradayRequest(0x0606, unknown));
  ASSERT_EQ(zero.size(), 68u);
  EXPECT_EQ(std::string(52, '\0'), Slice(zero, 16, 52));
}

TEST_F(IntradayServingTest, ShortRecordsOfATickFileAreRefusedWithoutTouchingIt) {
  const CString path = GetLocalDataFileName(&m_stock, DATA_TICKS, NAME_NORMAL, "", nullptr);
  const int size = GetDataFileSize(path);
  EXPECT_TRUE(m_link->Serve(IntradayRequest(0x0605, m_stock)).empty());
  EXPECT_EQ(GetDataFileSize(path), size);
  EXPECT_EQ(ServeOne(IntradayRequest(0x0601, m_stock)).size(), 20u + 24 * 240);
  const std::string log = Folder().Read("Setting/runlog.dat");
  EXPECT_NE(log.find(".tik"), std::string::npos);
}

TEST_F(IntradayServingTest, TheQuoteSnapshotJoinsTheStoredQuoteWithTheFinanceValues) {
  ASSERT_GT(LoadCurrentFinance(""), 0);
  const CStockInfo* stock = FindStockByCode(&m_stock, FALSE);
  ASSERT_NE(stock, nullptr);
  const StockQuoteRecord* snapshot = FillStockQuoteRecord(stock);
  ASSERT_NE(snapshot, nullptr);
  const StockQuoteRecord copy = *snapshot;
  EXPECT_EQ(memcmp(&copy.stock, stock, sizeof(CStockInfo)), 0);
  const int last = copy.nLast, dayMinutes = copy.nDayMinutes;
  EXPECT_EQ(last, Bars(m_stock, PERIOD_DAY).back().nClose);
  EXPECT_EQ(dayMinutes, GetDayMinuteCount(m_stock.wMarketType));
  const CurrentFinance* finance = FindFinanceRecord(&m_stock);
  ASSERT_NE(finance, nullptr);
  const double shares = copy.dShares;
  EXPECT_EQ(shares, GetScaledShareField(finance, &m_stock));
  EXPECT_GT(shares, 0.0);
  EXPECT_EQ(FillStockQuoteRecord(nullptr), nullptr);
}
