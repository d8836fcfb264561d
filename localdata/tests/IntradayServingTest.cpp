// Intraday requests sent to the local-disk connection over the sample tree: trend points, ticks
// and the index trend come back with the records of the sample's last day.
#include "foundation/FileRoutines.h"
#include "foundation/PackedDate.h"
#include "localdata/EtfFile.h"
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

#include <cmath>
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
  int trades = 0;
  for (int i = 0; i < 240; ++i) {
    TickItem t = ReadAt<TickItem>(day, 20 + 24 * i);
    volume += (DWORD)minutes[i].nVolume * 100;  // hands in the bars, shares in the ticks as in the quote
    // The trade lies in its bar's minute (the bar is stamped with its end), never after 15:00:00:
    // trading minute 0 is 09:30, 120 is 11:30, 121 is 13:01.
    const int clock = (t.nMinute <= 120 ? 570 + t.nMinute : 780 + t.nMinute - 120) * 60 + t.bySecond;
    const unsigned hhmm = (unsigned)minutes[i].nTime % 10000;  // the bar's stamp ends in HHMM
    const int end = (int)(hhmm / 100 * 60 + hhmm % 100) * 60;
    ASSERT_LE(clock, end) << i;
    ASSERT_GE(clock, end - 60) << i;
    ASSERT_LE(clock, 15 * 3600) << i;
    ASSERT_EQ(t.nPrice, minutes[i].nClose);
    ASSERT_EQ(t.dwVolume, volume);
    // The trades so far grow with every minute.
    ASSERT_GT(t.nExtra, trades) << i;
    trades = t.nExtra;
  }
  EXPECT_EQ(ReadAt<TickItem>(day, 20 + 24 * 239).nMinute, 240) << "the day ends with the closing match";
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

// An ETF of the sample tree: its day of extra lines in its ETF file, the ETF line requests and the
// ETF quote served from it, and a damaged file refused and kept.
namespace {

class EtfServingTest : public IntradayServingTest {
 protected:
  // An ETF line request as the intraday page builds it: mode 1 lists volume and price, then ids.
  static std::vector<BYTE> LineRequest(WORD type, const CodeInfo& code, const std::vector<SHORT>& ids) {
    std::vector<BYTE> r(40 + 2 * ids.size(), 0);
    RequestHead head{};
    head.wType = type;
    head.code = code;
    memcpy(r.data(), &head, sizeof head);
    const SHORT units = (SHORT)((r.size() - 20) / 8);
    memcpy(&r[16], &units, 2);
    memcpy(&r[20], &code, 8);
    std::vector<SHORT> listed = ids;
    if (type == 0x0306) listed.insert(listed.begin(), {1, 0});
    const SHORT given = (SHORT)(type == 0x0306 ? 2 * ids.size() + 2 : ids.size());
    memcpy(&r[28], &given, 2);
    memcpy(&r[30], listed.data(), 2 * listed.size());
    r.resize(std::max<size_t>(r.size(), 30 + 2 * listed.size()));
    return r;
  }
  const CodeInfo m_etf = SampleOtherCode(0x1109, "510050");
};

// The sample lists ETFs in both markets (kind 9), each with a day of lines.
TEST_F(EtfServingTest, TheSampleHasETFsWithTheirLines) {
  for (const CodeInfo& code : {SampleOtherCode(0x1109, "510050"), SampleOtherCode(0x1209, "159901")}) {
    CStockInfo* stock = FindStockByCode(&code, FALSE);
    ASSERT_NE(stock, nullptr) << code.szCode;
    EXPECT_GT(stock->m_nPrevClose, 0);
    EtfDayLines lines;
    ASSERT_TRUE(ReadEtfFile(code, &lines));
    EXPECT_EQ(lines.head.nPoints, 241);
    const int* price = lines.Line(0);
    const int* iopv = lines.Line(26);
    // The basket's value stays within a few tenths of a percent of the fund's price.
    for (int i = 0; i < 241; ++i) EXPECT_LE(std::abs(iopv[i] - price[i]) * 1000, price[i] * 4) << i;
  }
  // The ETF kind is listed where the market table looks for it.
  EXPECT_EQ(GetStockTypeCount(0x1109), 6);
}

// The lines asked for, in the order asked, each once; the price line is the day's minutes.
TEST_F(EtfServingTest, LineRequestsAnswerTheAskedLinesOfTheDay) {
  EtfDayLines file;
  ASSERT_TRUE(ReadEtfFile(m_etf, &file));
  const std::vector<BYTE> trend = m_link->Serve(IntradayRequest(0x0301, m_etf)).at(0);
  ASSERT_GE(trend.size(), 156u + 8 * 241);
  struct Case {
    WORD type;
    std::vector<SHORT> ids, expected;
  } const cases[] = {
      {0x0306, {26, 12, 26, 40, -3}, {1, 0, 26, 12}},
      {0x0308, {0, 26, 27, -1}, {0, 26, 27}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const auto answers = m_link->Serve(LineRequest(c.type, m_etf, c.ids));
    ASSERT_EQ(answers.size(), 1u);
    const std::vector<BYTE>& a = answers[0];
    ASSERT_EQ(ReadAt<SHORT>(a, 16), (SHORT)c.expected.size());
    ASSERT_EQ(ReadAt<SHORT>(a, 18), 241);
    ASSERT_EQ(a.size(), 20 + c.expected.size() * (4 + 4 * 241));
    for (size_t k = 0; k < c.expected.size(); ++k) {
      const size_t at = 20 + k * (4 + 4 * 241);
      const SHORT id = ReadAt<SHORT>(a, at);
      EXPECT_EQ(id, c.expected[k]);
      for (int i = 0; i < 241; ++i) {
        const int v = ReadAt<int>(a, at + 4 + 4 * (size_t)i);
        if (id == 0) {
          ASSERT_EQ(v, ReadAt<int>(trend, 156 + 8 * (size_t)i)) << i;
        } else if (id != 1) {
          ASSERT_EQ(v, file.Line(id)[i]) << id << " " << i;
        }
      }
    }
  }
  // A request cut inside its ids is read as far as it goes; one without ids gets no answer.
  std::vector<BYTE> cut = LineRequest(0x0308, m_etf, {26, 27});
  cut.resize(32);
  PutAt<SHORT>(cut, 16, 1);
  const auto some = m_link->Serve(cut);
  ASSERT_EQ(some.size(), 1u);
  EXPECT_EQ(ReadAt<SHORT>(some[0], 16), 1);
  EXPECT_EQ(ReadAt<SHORT>(some[0], 20), 26);
  PutAt<SHORT>(cut, 28, 0);
  EXPECT_TRUE(m_link->Serve(cut).empty());
}

// The ETF quote: the fund's levels from its quote, the basket's and the IOPV from the last minute
// of its lines; prices as float yuan.
TEST_F(EtfServingTest, TheEtfQuoteCarriesTheBasketAndTheIopv) {
  EtfDayLines file;
  ASSERT_TRUE(ReadEtfFile(m_etf, &file));
  const auto answers = m_link->Serve(IntradayRequest(0x0307, m_etf));
  ASSERT_EQ(answers.size(), 1u);
  const std::vector<BYTE>& a = answers[0];
  ASSERT_EQ(a.size(), 304u);
  const std::vector<BYTE> quote = m_link->Serve(IntradayRequest(0x0201, m_etf)).at(0);
  const int last = 240;
  auto yuan = [&](size_t at) { return (int)std::lround(ReadAt<float>(a, at) * 1000.0); };
  EXPECT_EQ(yuan(40 + 12), ReadAt<int>(quote, 52 + 12));  // the fund's new price
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(yuan(40 + 24 + 8 * k), ReadAt<int>(quote, 52 + 24 + 8 * k)) << k;
    EXPECT_EQ(yuan(152 + 8 * k), file.Line(12 + k)[last]) << k;
    EXPECT_EQ(ReadAt<int>(a, 156 + 8 * k), file.head.basketBidVolumes[k]) << k;
    EXPECT_EQ(yuan(192 + 8 * k), file.Line(17 + k)[last]) << k;
  }
  EXPECT_EQ(yuan(264), file.Line(26)[last]);
}

// A damaged ETF file answers nothing and stays on disk as it was.
TEST_F(EtfServingTest, ADamagedFileIsRefusedAndKept) {
  const CodeInfo other = SampleOtherCode(0x1109, "510051");
  const CString path = GetEtfFileName(other);
  std::vector<BYTE> bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  for (size_t keep : {bytes.size() - 3, (size_t)20}) {
    std::vector<BYTE> damaged(bytes.begin(), bytes.begin() + (long)keep);
    ASSERT_TRUE(WriteFileWhole(path, damaged.data(), damaged.size()));
    EtfDayLines lines;
    EXPECT_FALSE(ReadEtfFile(other, &lines));
    EXPECT_TRUE(m_link->Serve(IntradayRequest(0x0307, other)).empty());
    EXPECT_TRUE(m_link->Serve(LineRequest(0x0308, other, {26})).empty());
    std::vector<BYTE> after;
    ASSERT_TRUE(ReadWholeFile(path, after));
    EXPECT_EQ(after, damaged);
  }
  ASSERT_TRUE(WriteFileWhole(path, bytes.data(), bytes.size()));
}

}  // namespace
