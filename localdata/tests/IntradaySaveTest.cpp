// Answers handed to the local-disk connection for storing land in the market intraday files and
// come back when the same requests are served from the store.
#include "LocalDataFixture.h"
#include "localdata/MarketIntraday.h"
#include "localdata/tests/LocalConnection.h"
#include "market/CodeListFile.h"
#include "market/MarketTable.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// An answer with its head and `count` items of `itemSize` bytes, each byte made from the item's
// number and `seed`, so two answers of one type differ everywhere.
std::vector<BYTE> PointAnswer(WORD type, const CodeInfo& code, int count, BYTE seed) {
  // The layout table gives the offset of the item count, the offset of the first item and the item
  // size, so one builder fits each answer type used here. The type must be in that table, since
  // the result is used without a check.
  const TrendItemLayout* layout = FindTrendItemLayout(type);
  std::vector<BYTE> a = MakePacket(type, 0, code, (size_t)layout->nItemsAt + (size_t)layout->nItemSize * count);
  // Filling starts at 16 to leave the packet head as MakePacket wrote it. It has to run before the
  // count is put, because the count lies inside the filled range and would be overwritten.
  for (size_t i = 16; i < (size_t)layout->nItemsAt; ++i) a[i] = (BYTE)(seed + 3 * i);
  PutAt<SHORT>(a, layout->nCountAt, (SHORT)count);
  // The two bytes behind the count must not keep a fill value: the tests compare a served answer
  // with the stored one from byte 16 on, which includes them.
  if (layout->nCountAt == 96) PutAt<WORD>(a, 98, 0);
  if (layout->nCountAt == 16) PutAt<WORD>(a, 18, 0);
  // With seed 0x10, byte 3 of item 2 is 0x10 + 14 + 3 = 0x21. The cast wraps larger sums, so long
  // answers repeat values but neighbouring items still differ.
  for (int i = 0; i < count; ++i)
    for (int b = 0; b < layout->nItemSize; ++b) a[layout->nItemsAt + layout->nItemSize * i + b] = (BYTE)(seed + i * 7 + b);
  // The lead-line items end with two zero bytes.
  if (type == 0x0702 || type == 0x0705)
    for (int i = 0; i < count; ++i) PutAt<WORD>(a, layout->nItemsAt + 16 * i + 14, 0);
  return a;
}

// Ticks numbered `first` to `first + count - 1`, with minute, price and volume all derived from
// the number. A later run therefore equals the tail of a longer one: TickBytes(18, 8) is the last
// 18 ticks of TickBytes(25).
std::vector<BYTE> TickBytes(int count, int first = 1) {
  std::vector<BYTE> ticks;
  for (int i = first; i < first + count; ++i) {
    // Zero initialisation gives the fields not set below a fixed value, which the byte comparisons
    // of whole ticks rely on.
    TickItem t{};
    t.nMinute = (SHORT)i;
    t.nPrice = 10000 + i;
    t.dwVolume = 100u * i;
    ticks.insert(ticks.end(), (BYTE*)&t, (BYTE*)&t + sizeof t);
  }
  return ticks;
}

}  // namespace

class IntradaySaveTest : public LocalDataTest {
 protected:
  // The base set-up comes first, then the market tables for the day 20240105, and the connection
  // last, so that the codes are known before any answer is stored.
  void SetUp() override {
    LocalDataTest::SetUp();
    AddSmallMarkets(20240105);
    m_link = std::make_unique<LocalConnection>();
  }
  // Undoes SetUp in reverse: the connection goes first, then the intraday files of both markets,
  // then the base fixture. Releasing the files here keeps one test's cached day from reaching the
  // next.
  void TearDown() override {
    m_link.reset();
    for (WORD type : {0x1100, 0x1200}) ReleaseMassDataFile(GetMarketList(type), TRUE);
    LocalDataTest::TearDown();
  }
  // Returns an empty vector both for no answer and for more than one, so a size check in the test
  // fails in either case.
  std::vector<BYTE> ServeOne(const std::vector<BYTE>& request) {
    const std::vector<std::vector<BYTE>> answers = m_link->Serve(request);
    return answers.size() == 1 ? answers[0] : std::vector<BYTE>();
  }
  // A log that does not exist yet reads as empty, which lets a test compare the log's size before
  // and after even when the first line is still to come.
  std::string Log() const { return m_folder.Exists("Setting/runlog.dat") ? m_folder.Read("Setting/runlog.dat") : ""; }

  std::unique_ptr<LocalConnection> m_link;
  const CodeInfo m_stock = Code(0x1101, "600036");
  const CodeInfo m_index = Code(0x1100, "1A0001");
};

TEST_F(IntradaySaveTest, PointAnswersMergeFieldByFieldAndServeBack) {
  // Buy and sell force of 200 minutes, then 120 minutes of prices: the day is 120 minutes long
  // and keeps the force of those 120.
  const std::vector<BYTE> force = PointAnswer(0x0303, m_stock, 200, 0x10);
  const std::vector<BYTE> prices = PointAnswer(0x0301, m_stock, 120, 0x40);
  EXPECT_EQ(m_link->Store(force), 1);
  EXPECT_EQ(m_link->Store(prices), 1);

  const std::vector<BYTE> servedPrices = ServeOne(IntradayRequest(0x0301, m_stock));
  ASSERT_EQ(servedPrices.size(), prices.size());
  // The first 16 bytes are left out because a served answer carries the head of its request, not
  // that of the stored answer.
  EXPECT_EQ(Slice(servedPrices, 16, prices.size() - 16), Slice(prices, 16, prices.size() - 16));
  const std::vector<BYTE> servedForce = ServeOne(IntradayRequest(0x0303, m_stock));
  // 200 minutes of force were stored, but the later price answer set the day to 120, so 20 + 8 *
  // 120 = 980 bytes come back instead of 1620.
  ASSERT_EQ(servedForce.size(), 20u + 8 * 120);
  EXPECT_EQ(Slice(servedForce, 20, 8 * 120), Slice(force, 20, 8 * 120));

  // Each index layout writes its own fields and the index part of the quote.
  const struct {
    WORD type;
    BYTE seed;
  } index[] = {{0x0702, 0x21}, {0x0704, 0x52}, {0x0706, 0x63}, {0x0703, 0x74}};
  // Each answer is served back before the next one is stored, because the layouts share the quote
  // and the first eight bytes of every point, and the next answer overwrites those.
  for (const auto& c : index) {
    const std::vector<BYTE> answer = PointAnswer(c.type, m_index, 30, c.seed);
    EXPECT_EQ(m_link->Store(answer), 1) << c.type;
    const std::vector<BYTE> served = ServeOne(IntradayRequest(c.type, m_index));
    EXPECT_EQ(Slice(served, 16, answer.size() - 16), Slice(answer, 16, answer.size() - 16)) << c.type;
  }
  // The lead lines of 0x0702 survived the later answers of other fields.
  const std::vector<BYTE> lead = ServeOne(IntradayRequest(0x0705, m_index));
  ASSERT_EQ(lead.size(), 100u + 16 * 30);
  const std::vector<BYTE> first = PointAnswer(0x0702, m_index, 30, 0x21);
  // Of each 16-byte item, bytes 0 to 7 were replaced by the later answers and bytes 14 and 15 are
  // zero, so the six bytes from 8 on are what can show that the lead lines were kept.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(Slice(lead, 100 + 16 * i + 8, 6), Slice(first, 100 + 16 * i + 8, 6)) << i;
}

TEST_F(IntradaySaveTest, LatestTicksKeepTheNewestEighteenAndLeaveThePoints) {
  ASSERT_EQ(m_link->Store(PointAnswer(0x0301, m_stock, 50, 0x30)), 1);
  std::vector<BYTE> answer = MakePacket(0x0603, 0, m_stock, 20);
  // The count at offset 16 has to match the 25 ticks appended below;
  // CutAnswersAndCutBlocksAreRefusedWithARunLogLine covers a count that is too high.
  PutAt<int>(answer, 16, 25);
  const std::vector<BYTE> ticks = TickBytes(25);
  answer.insert(answer.end(), ticks.begin(), ticks.end());
  EXPECT_EQ(m_link->Store(answer), 1);

  std::vector<BYTE> ring = IntradayRequest(0x0603, m_stock, 30);
  // Offset 28 holds the number of ticks wanted.
  PutAt<SHORT>(ring, 28, 18);
  const std::vector<BYTE> served = ServeOne(ring);
  ASSERT_EQ(served.size(), 20u + 24 * 18);
  // Of ticks 1 to 25 the ring keeps 18, so the oldest seven are gone and the first one served is
  // number 8.
  const std::vector<BYTE> newest = TickBytes(18, 8);
  EXPECT_EQ(Slice(served, 20, 24 * 18), Slice(newest, 0, newest.size()));
  // Storing ticks must not touch the day's length: the 50 points stored before are still there.
  EXPECT_EQ(ReadAt<SHORT>(ServeOne(IntradayRequest(0x0301, m_stock)), 16), 50);
}

TEST_F(IntradaySaveTest, ADayHoldsTheMinutesOfItsStockType) {
  // A day of 240 minutes keeps 241 points, the extra one being point 0 at the open. The second
  // case sets a length of 2000, above the 1500 points sent, yet 1441 are kept, so a full calendar
  // day of 1440 minutes plus one is a limit of its own.
  const struct {
    CodeInfo code;
    SHORT dayMinutes;
    int sent, kept;
  } cases[] = {
      {Code(0x1101, "600000"), 240, 300, 241},
      {Code(0x1201, "000001"), 2000, 1500, 1441},
  };
  for (const auto& c : cases) {
    // The length is written straight into the stock type's table entry and must be in place before
    // the store, which cuts the points to it.
    GetStockTypeEntry(c.code.wMarketType)->nDayMinutes = c.dayMinutes;
    ASSERT_EQ(m_link->Store(PointAnswer(0x0301, c.code, c.sent, 0x11)), 1);
    EXPECT_EQ(ReadAt<SHORT>(ServeOne(IntradayRequest(0x0301, c.code)), 16), c.kept) << c.dayMinutes;
  }
}

TEST_F(IntradaySaveTest, QuotesReachTheStoredQuoteAndItsSnapshot) {
  // A quote answer with a stock (112-byte part) and an index (80-byte part).
  std::vector<BYTE> quotes = MakePacket(0x0201, 2, m_stock, 20);
  for (const CodeInfo& code : {m_stock, m_index}) {
    // The part's size depends on the kind of code: the stock's record is 32 + 112 = 144 bytes, the
    // index's 32 + 80 = 112. The second record can be found only if the first one's size was
    // judged correctly.
    std::vector<BYTE> record(32 + (code.wMarketType == 0x1100 ? 80 : 112));
    // The last character of the code enters every byte, so a quote stored under the wrong code
    // would show.
    for (size_t i = 8; i < record.size(); ++i) record[i] = (BYTE)(code.szCode[5] + i);
    memcpy(record.data(), &code, 8);
    quotes.insert(quotes.end(), record.begin(), record.end());
  }
  EXPECT_EQ(m_link->Store(quotes), 1);
  const CStockInfo* stock = FindStockByCode(&m_stock, FALSE);
  StockQuoteRecord* snapshot = FillStockQuoteRecord(stock);
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(memcmp(&snapshot->stock, stock, sizeof(CStockInfo)), 0);
  // The stock's record starts at 20 and its code takes 8 bytes, so its data starts at 28 and is
  // 144 - 8 = 136 bytes long. The snapshot holds the same bytes from offset 52.
  EXPECT_EQ(Slice(std::vector<BYTE>((BYTE*)snapshot, (BYTE*)snapshot + 208), 52, 136), Slice(quotes, 28, 136));
  // No finance data here: the finance values stay 0, the day length is the stock type's.
  const double shares = snapshot->dShares, earnings = snapshot->dEarnings;
  const int dayMinutes = snapshot->nDayMinutes;
  EXPECT_EQ(shares, 0.0);
  EXPECT_EQ(earnings, 0.0);
  EXPECT_EQ(dayMinutes, GetDayMinuteCount(0x1101));
  // Copied into a string so that the index's bytes, 24 + 80 = 104 of them, can be compared after
  // the masked answer.
  const std::string indexQuote(reinterpret_cast<const char*>(FillStockQuoteRecord(FindStockByCode(&m_index, FALSE))) + 52, 104);

  // A field-mask answer: the latest price and volume and the trade block's first value of the
  // stock; its index item is not applied.
  std::vector<BYTE> masked = MakePacket(0x0202, 0, m_stock, 28);
  // Two bits in the first mask and one in the second select three values, which is why each item
  // below is its 8-byte code plus 12 bytes.
  PutAt<DWORD>(masked, 16, (1u << 3) | (1u << 4));
  PutAt<DWORD>(masked, 20, 1u);
  for (const CodeInfo& code : {m_stock, m_index}) {
    std::vector<BYTE> item(8 + 12);
    memcpy(item.data(), &code, 8);
    PutAt<int>(item, 8, 11111);   // latest price
    PutAt<int>(item, 12, 22222);  // volume
    PutAt<int>(item, 16, 33333);  // trade block, first value
    masked.insert(masked.end(), item.begin(), item.end());
  }
  // The two items of 20 bytes each make 40.
  PutAt<int>(masked, 24, 40);
  EXPECT_EQ(m_link->Store(masked), 1);
  snapshot = FillStockQuoteRecord(stock);
  ASSERT_NE(snapshot, nullptr);
  const int last = snapshot->nLast, volume = (int)snapshot->dwVolume, minute = snapshot->nMinute;
  EXPECT_EQ(last, 11111);
  EXPECT_EQ(volume, 22222);
  EXPECT_EQ(minute, 33333);
  // Fields outside the mask must keep the earlier quote's bytes. The quote part starts at 28 + 24,
  // the amount lies 20 bytes into it and the first bid follows directly.
  EXPECT_EQ(Slice(quotes, 28 + 24 + 20, 8), std::string(reinterpret_cast<const char*>(&snapshot->fAmount), 4) +
                                               std::string(reinterpret_cast<const char*>(&snapshot->bids[0]), 4));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(FillStockQuoteRecord(FindStockByCode(&m_index, FALSE))) + 52, 104),
            indexQuote);
}

TEST_F(IntradaySaveTest, ACodeASortedPageCannotRankKeepsItsStoredQuote) {
  std::vector<BYTE> record(32 + 112);
  memcpy(record.data(), &m_stock, 8);
  // No byte after the code is zero here (they run from 9 to 144), so a later overwrite with the
  // page's zeros could not go unnoticed.
  for (size_t i = 8; i < record.size(); ++i) record[i] = (BYTE)(i + 1);
  std::vector<BYTE> quotes = MakePacket(0x0201, 1, m_stock, 20);
  quotes.insert(quotes.end(), record.begin(), record.end());
  ASSERT_EQ(m_link->Store(quotes), 1);
  const CStockInfo* stock = FindStockByCode(&m_stock, FALSE);
  const std::string before(reinterpret_cast<const char*>(FillStockQuoteRecord(stock)), 208);

  // The same code at the end of a sorted page: its code and nothing else.
  std::fill(record.begin() + 8, record.end(), 0);
  std::vector<BYTE> page = MakePacket(0x0203, 1, m_stock, 20);
  page.insert(page.end(), record.begin(), record.end());
  // The return value is left unchecked on purpose of scope: what counts here is that all 208 bytes
  // of the snapshot stay the same.
  m_link->Store(page);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(FillStockQuoteRecord(stock)), 208), before);
}

TEST_F(IntradaySaveTest, ATickDayKeepsItsQuoteAndTicksAndServesBack) {
  std::vector<BYTE> answer = MakePacket(0x0305, 0, m_stock, 156);
  // Bytes 16 to 151 are the 136 bytes of quote, the tick count follows at 152 and the ticks start
  // at 156.
  for (size_t i = 16; i < 152; ++i) answer[i] = (BYTE)(i * 5);
  PutAt<int>(answer, 152, 5);
  const std::vector<BYTE> ticks = TickBytes(5);
  answer.insert(answer.end(), ticks.begin(), ticks.end());
  EXPECT_EQ(m_link->Store(answer), 1);

  const std::vector<BYTE> served = ServeOne(IntradayRequest(0x0305, m_stock));
  ASSERT_EQ(served.size(), answer.size());
  EXPECT_EQ(Slice(served, 16, answer.size() - 16), Slice(answer, 16, answer.size() - 16));
  // The same stored ticks also answer the plain tick request, under its shorter 20-byte head.
  EXPECT_EQ(ServeOne(IntradayRequest(0x0601, m_stock)).size(), 20u + 24 * 5);
}

TEST_F(IntradaySaveTest, CutAnswersAndCutBlocksAreRefusedWithARunLogLine) {
  std::vector<BYTE> ticks = MakePacket(0x0603, 0, m_stock, 20);
  // Five ticks are announced and four follow.
  PutAt<int>(ticks, 16, 5);
  const std::vector<BYTE> four = TickBytes(4);
  ticks.insert(ticks.end(), four.begin(), four.end());
  std::vector<BYTE> quote = MakePacket(0x0201, 1, m_stock, 20 + 32 + 100);
  memcpy(quote.data() + 20, &m_stock, 8);
  std::vector<BYTE> points = PointAnswer(0x0301, m_stock, 10, 1);
  points.resize(points.size() - 1);
  std::vector<BYTE> index = PointAnswer(0x0702, m_index, 3, 1);
  // Exactly one 16-byte item is removed, so the answer still ends on an item boundary and the cut
  // shows only against the count of 3.
  index.resize(index.size() - 16);
  const struct {
    const char* name;
    std::vector<BYTE> answer;
    WORD servedBack;
    CodeInfo code;
  } cases[] = {
      {"ticks", ticks, 0x0603, m_stock},
      {"quote part", quote, 0, m_stock},
      {"points", points, 0x0301, m_stock},
      {"index points", index, 0x0702, m_index},
  };
  for (const auto& c : cases) {
    const size_t logged = Log().size();
    EXPECT_EQ(m_link->Store(c.answer), 0) << c.name;
    EXPECT_GT(Log().size(), logged) << c.name;
    // A zero type marks the case that has no request to serve back.
    if (c.servedBack) {
      std::vector<BYTE> request = IntradayRequest(c.servedBack, c.code, 30);
      PutAt<SHORT>(request, 28, 18);
      EXPECT_TRUE(m_link->Serve(request).empty()) << c.name;
    }
  }

  // A kill inside the last block written leaves the file short: the minutes that arrived whole are
  // served, the torn one is not; a file ending inside the tick ring serves nothing. Each is logged.
  const TrendItemLayout* layout = FindTrendItemLayout(0x0301);
  // A block holds the tick ring first and the points after it. The first cut ends 28 bytes into
  // the third point, the second exactly after the ninth of ten, the third inside the ring.
  const struct {
    int keep;  // bytes of the block left on disk
    int whole; // minutes served, -1 none
    const char* logged;
  } cuts[] = {
      {TICK_RING_SIZE + 2 * (int)sizeof(TrendPoint) + 28, 2, "2 whole minutes read"},
      {TICK_RING_SIZE + 9 * (int)sizeof(TrendPoint), 9, "9 whole minutes read"},
      {TICK_RING_SIZE - 10, -1, "cut short"},
  };
  CStockList* list = GetMarketList(0x1100);
  const std::string path = Disk(GetMarketFileName(list, "fen", TRUE));
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.keep);
    // A cache of the day started anew, so the stock's block is the file's last.
    ReleaseMassDataFile(list, TRUE);
    std::filesystem::remove(m_folder.Linux(path));
    const std::vector<BYTE> stored = PointAnswer(0x0301, m_stock, 10, 1);
    ASSERT_EQ(m_link->Store(stored), 1);
    // Releasing the file before it is shortened makes the request below read the block from disk
    // and not from the cache.
    ReleaseMassDataFile(list);
    std::string bytes = m_folder.Read(path);
    // Its block is reserved for the whole day.
    bytes.resize(bytes.size() - IntradayBlockCapacity(241) + cut.keep);
    m_folder.Write(path, bytes);
    const std::vector<BYTE> served = ServeOne(IntradayRequest(0x0301, m_stock));
    EXPECT_NE(Log().find(cut.logged), std::string::npos);
    if (cut.whole < 0) {
      EXPECT_TRUE(served.empty());
      continue;
    }
    ASSERT_EQ(served.size(), (size_t)layout->nItemsAt + (size_t)layout->nItemSize * cut.whole);
    SHORT count;
    memcpy(&count, &served[layout->nCountAt], 2);
    EXPECT_EQ(count, cut.whole);
    EXPECT_EQ(Slice(served, layout->nItemsAt, layout->nItemSize * cut.whole),
              Slice(stored, layout->nItemsAt, layout->nItemSize * cut.whole));
    // The file stays as it was found: the next store writes the block whole again.
    EXPECT_EQ(m_folder.Read(path).size(), bytes.size());
  }
}

TEST_F(IntradaySaveTest, StoredHistoryDaysServeBackAsTheyCame) {
  std::vector<BYTE> trendDay = MakePacket(0x0304, 0, m_stock, 140 + 20 * 3);
  for (size_t i = 20; i < trendDay.size(); ++i) trendDay[i] = (BYTE)(i * 3);
  // The date and the point count are put after the fill, which would otherwise overwrite them.
  PutAt<int>(trendDay, 16, 20240103);
  PutAt<int>(trendDay, 136, 3);  // the snapshot's point count
  std::vector<BYTE> trendRequest = IntradayRequest(0x0304, m_stock, 36, 2);
  PutAt<int>(trendRequest, 28, 20240103);
  std::vector<BYTE> newestTrend = IntradayRequest(0x0304, m_stock, 36, 2);
  // A date of -1 asks for the newest stored day, which is the same 20240103.
  PutAt<int>(newestTrend, 28, -1);

  std::vector<BYTE> records = MakePacket(0x0602, 0, m_stock, 28 + 96 * 3);
  for (size_t i = 28; i < records.size(); ++i) records[i] = (BYTE)(i * 7);
  PutAt<SHORT>(records, 18, 3);
  // This is the day the fixture's markets were set up with, so the records count as today's.
  PutAt<int>(records, 20, 20240105);
  PutAt<int>(records, 24, 3);
  std::vector<BYTE> recordsRequest = IntradayRequest(0x0602, m_stock, 36, 2);
  PutAt<WORD>(recordsRequest, 30, 3);

  std::vector<BYTE> shortTicks = MakePacket(0x0605, 4, m_stock, 20 + 16 * 4);
  for (size_t i = 20; i < shortTicks.size(); ++i) shortTicks[i] = (BYTE)(i * 11);
  std::vector<BYTE> ticks = MakePacket(0x0601, 5, m_stock, 20);
  const std::vector<BYTE> five = TickBytes(5);
  ticks.insert(ticks.end(), five.begin(), five.end());

  const struct {
    const char* name;
    std::vector<BYTE> answer;
    std::vector<BYTE> request;
  } cases[] = {
      {"trend day by date", trendDay, trendRequest},
      {"newest trend day", trendDay, newestTrend},
      {"day records of today", records, recordsRequest},
      {"short records of today", shortTicks, IntradayRequest(0x0605, m_stock)},
      {"ticks of today over the short records", ticks, IntradayRequest(0x0601, m_stock)},
  };
  // The order of the cases matters: the last one stores full ticks for the day whose short records
  // the case before it stored, and must replace them.
  for (const auto& c : cases) {
    EXPECT_EQ(m_link->Store(c.answer), 1) << c.name;
    const std::vector<BYTE> served = ServeOne(c.request);
    EXPECT_EQ(Slice(served, 16, c.answer.size() - 16), Slice(c.answer, 16, c.answer.size() - 16)) << c.name;
    EXPECT_EQ(served.size(), c.answer.size()) << c.name;
  }
}

TEST_F(IntradaySaveTest, OpeningAMarketAgainKeepsItsDayAndARebuildStartsItEmpty) {
  ASSERT_EQ(m_link->Store(PointAnswer(0x0301, m_stock, 10, 1)), 1);
  CStockList* list = GetMarketList(0x1100);
  // Opening without a rebuild must keep the ten points just stored; the second call, with TRUE,
  // drops them.
  EXPECT_TRUE(OpenMarketMassFile(list, FALSE));
  EXPECT_EQ(ReadAt<SHORT>(ServeOne(IntradayRequest(0x0301, m_stock)), 16), 10);

  EXPECT_TRUE(OpenMarketMassFile(list, TRUE));
  EXPECT_TRUE(m_link->Serve(IntradayRequest(0x0301, m_stock)).empty());
  // 16 + 318 * 3 = 970 bytes are left, with no stock's block behind them.
  EXPECT_EQ(m_folder.Read(Disk(GetMarketFileName(list, "fen", TRUE))).size(), 16u + 318 * 3);

  OpenAllMassFiles();
  // Nothing was stored for this market in this test, so its file comes from opening all markets;
  // the store below shows that it can be used.
  EXPECT_TRUE(m_folder.Exists(Disk(GetMarketFileName(GetMarketList(0x1200), "fen", TRUE))));
  EXPECT_EQ(m_link->Store(PointAnswer(0x0301, Code(0x1201, "000002"), 5, 1)), 1);
}
