// The quote station on the sample tree, spoken to in raw frames over loopback: its login answer
// and markets, quote answers pushed again per requester with the walk's prices, bad client bytes;
// and the station as a program of its own, stopped and started again on its port.
#include "companions/RecvSend/Framing.h"
#include "companions/RecvSend/SocketIo.h"
#include "localdata/LocalDiskLink.h"
#include "localdata/MarketIntraday.h"
#include "localdata/QuoteStation.h"
#include "localdata/PacketField.h"
#include "market/CommSiteSettings.h"
#include "localdata/SectorIndex.h"
#include "localdata/KLineFile.h"
#include "foundation/PackedDate.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "market/FieldValues.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "localdata/SampleData.h"
#include "localdata/MassDataFile.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/ClassTables.h"
#include "market/CodeListFile.h"
#include "market/CurrentFinance.h"
#include "market/QuoteRequests.h"
#include "market/StockFind.h"
#include "market/tests/CommTestSupport.h"
#include "market/Records.h"

#include <cmath>
#include <map>
#include <set>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <memory>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>
#include "companions/RecvSend/PacketTypes.h"

namespace {

using StationPacket = std::vector<uint8_t>;
namespace wire = companions::wire;

template <class T>
T At(const StationPacket& p, size_t offset) {
  T v{};
  if (offset + sizeof v <= p.size()) memcpy(&v, p.data() + offset, sizeof v);
  return v;
}

// A client of the framing that reads what the station sends, frame by frame.
class RawClient {
 public:
  explicit RawClient(int port) {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons((uint16_t)port);
    m_connected = connect(m_fd, (sockaddr*)&addr, sizeof addr) == 0;
  }
  ~RawClient() { close(m_fd); }
  bool Connected() const { return m_connected; }

  bool Send(const StationPacket& bytes) { return companions::SendAll(m_fd, bytes.data(), bytes.size()); }
  bool SendData(const StationPacket& packet) { return Send(wire::Frame(wire::kData, packet.data(), packet.size())); }
  bool Login(int type = 258) {
    StationPacket body(wire::kLoginFixed, 0);
    memcpy(body.data(), &type, 4);
    strcpy((char*)&body[5], "guest");
    return Send(wire::Frame(wire::kLogin, body.data(), body.size()));
  }

  struct Frame {
    uint16_t kind;
    StationPacket body;
  };
  // The next frame, or none when the station closed or nothing came in time.
  std::optional<Frame> Next(int ms = 20000) {
    wire::Head head;
    if (!ReadAll(&head, sizeof head, ms)) return std::nullopt;
    Frame f{head.kind, StationPacket(head.length)};
    if (head.length && !ReadAll(f.body.data(), head.length, ms)) return std::nullopt;
    return f;
  }
  // The next data frame, skipping others.
  std::optional<StationPacket> NextData(int ms = 20000) {
    for (;;) {
      auto f = Next(ms);
      if (!f) return std::nullopt;
      if (f->kind == wire::kData) return f->body;
    }
  }
  // True when the station ends the connection (reads give 0) within the time.
  bool Closed(int ms = 20000) {
    uint8_t byte;
    while (ReadAll(&byte, 1, ms)) {
    }
    return m_eof;
  }

 private:
  bool ReadAll(void* buffer, size_t length, int ms) {
    auto* p = static_cast<uint8_t*>(buffer);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (length) {
      const int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pollfd pfd{m_fd, POLLIN, 0};
      if (poll(&pfd, 1, left) <= 0) continue;
      const ssize_t n = recv(m_fd, p, length, 0);
      if (n <= 0) {
        m_eof = true;
        return false;
      }
      p += n;
      length -= (size_t)n;
    }
    return true;
  }
  int m_fd = -1;
  bool m_connected = false;
  bool m_eof = false;
};

// A quote request as the report builds it: an empty first unit, then the codes; 6 at 18.
StationPacket QuoteRequest(const std::vector<CodeInfo>& codes, uint8_t serial, uint32_t requester) {
  StationPacket p(20 + 8 * (codes.size() + 1), 0);
  const uint16_t type = PACKET_QUOTES;
  const int16_t count = (int16_t)(codes.size() + 1), word = 6;
  memcpy(p.data(), &type, 2);
  p[2] = serial;
  memcpy(&p[4], &requester, 4);
  memcpy(&p[8], &codes[0], 8);
  memcpy(&p[16], &count, 2);
  memcpy(&p[18], &word, 2);
  for (size_t i = 0; i < codes.size(); ++i) memcpy(&p[28 + 8 * i], &codes[i], 8);
  return p;
}

// A sorted page of a market as the report asks for it: rows [first, first + rows) by percent,
// descending.
StationPacket SortedPageRequest(uint16_t market, int16_t first, int16_t rows, uint32_t requester) {
  StationPacket p(44, 0);
  const uint16_t type = PACKET_SORTED_PAGE;
  const int16_t units = 3, word = 6;
  const int column = 10057;
  memcpy(p.data(), &type, 2);
  p[2] = 2;
  memcpy(&p[4], &requester, 4);
  memcpy(&p[16], &units, 2);
  memcpy(&p[18], &word, 2);
  memcpy(&p[20], &market, 2);
  memcpy(&p[22], &first, 2);
  memcpy(&p[24], &rows, 2);
  p[26] = 1;
  memcpy(&p[28], &column, 4);
  return p;
}

StationPacket StationBundle(const std::vector<StationPacket>& parts) {
  StationPacket b(18 + 2 * parts.size(), 0);
  const uint16_t type = PACKET_BUNDLE;
  const int16_t n = (int16_t)parts.size();
  memcpy(b.data(), &type, 2);
  memcpy(&b[16], &n, 2);
  for (size_t i = 0; i < parts.size(); ++i) {
    const int16_t length = (int16_t)parts[i].size();
    memcpy(&b[18 + 2 * i], &length, 2);
  }
  for (const auto& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

struct QuoteRow {
  CodeInfo code;
  int high, low, last;
  uint32_t volume;
};
// The records of a quote answer that name a code.
std::vector<QuoteRow> Rows(const StationPacket& answer) {
  std::vector<QuoteRow> rows;
  size_t at = 20;
  for (int i = 0; i < At<int16_t>(answer, 16) && at + 32 <= answer.size(); ++i) {
    QuoteRow r{};
    memcpy(&r.code, &answer[at], 8);
    const int size = QuotePartSize(r.code.wMarketType);
    if (size == 0) break;
    r.high = At<int>(answer, at + 36), r.low = At<int>(answer, at + 40), r.last = At<int>(answer, at + 44);
    r.volume = At<uint32_t>(answer, at + 48);
    rows.push_back(r);
    at += 32 + size;
  }
  return rows;
}

bool SameCode(const CodeInfo& a, const CodeInfo& b) { return memcmp(&a, &b, sizeof a) == 0; }

class QuoteStationTest : public SampleStoreTest {
 protected:
  void SetUp() override {
    SampleStoreTest::SetUp();
    ASSERT_GT(station.PrepareWalk(), 80);
    ASSERT_NE(station.Start(0), 0);
  }
  void TearDown() override {
    station.Stop();
    SampleStoreTest::TearDown();
  }
  // A logged-in client with its login answer and the pushed markets read.
  std::unique_ptr<RawClient> LoggedIn(StationPacket* loginAnswer = nullptr, StationPacket* markets = nullptr) {
    auto client = std::make_unique<RawClient>(station.Port());
    EXPECT_TRUE(client->Connected());
    EXPECT_TRUE(client->Login());
    auto answer = client->Next();
    EXPECT_TRUE(answer && answer->kind == wire::kLoginAnswer);
    if (answer && loginAnswer) *loginAnswer = answer->body;
    auto pushed = client->NextData();
    EXPECT_TRUE(pushed.has_value());
    if (pushed && markets) *markets = *pushed;
    return client;
  }

  CQuoteStation station{7};
};

TEST_F(QuoteStationTest, TheLoginSaysConfigurationFollowsAndTheMarketsOfTheTreeArePushedAndAnswered) {
  StationPacket login, pushed;
  auto client = LoggedIn(&login, &pushed);
  EXPECT_EQ(At<uint16_t>(login, 0), 258);
  EXPECT_EQ(At<int>(login, 4), station.Port());
  EXPECT_EQ(At<uint16_t>(login, 8), 258);
  EXPECT_EQ(At<int16_t>(login, 16), 0);  // configuration follows: the terminal completes its login
  // The one login serves the share, Hong Kong, futures, outer and forex classes (the terminal sends
  // their pages' requests here), and is not a finished login.
  for (int commClass : {COMM_CLASS_QUOTES, COMM_CLASS_HONGKONG, COMM_CLASS_FUTURES, COMM_CLASS_OUTER, COMM_CLASS_FOREX})
    EXPECT_NE(GetClassLoginFlag(commClass, At<uint16_t>(login, 10)), 0) << commClass;
  EXPECT_EQ(At<uint16_t>(login, 10) & LOGIN_FLAG_DONE, 0);

  // The pushed initial packet: origin 1, one whole block per market with every stock of its list.
  ASSERT_EQ(At<uint16_t>(pushed, 0), 0x0101);
  EXPECT_EQ(At<uint16_t>(pushed, 18), 1);
  // Shanghai and Shenzhen, then the Hong Kong stocks, the futures, the outer contracts and the rates.
  ASSERT_EQ(At<int16_t>(pushed, 16), 6);
  size_t at = 20;
  for (int b = 0; b < 6; ++b) {
    const int size = GetServerMarketBlockSize(pushed.data() + at, (int)(pushed.size() - at));
    ASSERT_GT(size, 0);
    ServerMarketHead head;
    memcpy(&head, &pushed[at], sizeof head);
    CStockList* list = GetMarketList(head.wType);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ((int)head.nDate, (int)list->m_info.nDate);
    const size_t records = at + sizeof head + sizeof(StockTypeInfo) * head.nTypeCount;
    ASSERT_EQ(At<int>(pushed, records), list->GetCount());
    ServerStockRecord last;
    memcpy(&last, &pushed[records + 4 + 32 * (list->GetCount() - 1)], sizeof last);
    EXPECT_TRUE(SameCode(last.code, list->GetStock(list->GetCount() - 1)->m_code));
    at += size;
  }
  EXPECT_EQ(at, pushed.size());

  // Asked for, in a bundle, the same markets come back with the request's head and origin 0.
  StationPacket ask(36, 0);
  ask[0] = 0x01, ask[1] = 0x01, ask[2] = 0x33;
  const uint32_t requester = 0xABCD;
  memcpy(&ask[4], &requester, 4);
  ASSERT_TRUE(client->SendData(StationBundle({ask})));
  auto answered = client->NextData();
  ASSERT_TRUE(answered);
  EXPECT_EQ((*answered)[2], 0x33);
  EXPECT_EQ(At<uint32_t>(*answered, 4), requester);
  EXPECT_EQ(At<uint16_t>(*answered, 18), 0);
  EXPECT_EQ(StationPacket(answered->begin() + 20, answered->end()), StationPacket(pushed.begin() + 20, pushed.end()));
}

TEST_F(QuoteStationTest, QuoteRequestsArePushedAgainToTheirRequesterWithTheWalksPrices) {
  auto client = LoggedIn();
  auto quiet = LoggedIn();  // asks nothing, so it is pushed nothing
  CQuoteStation same(7), other(8);  // walk from where the station starts
  same.PrepareWalk();
  other.PrepareWalk();
  const std::vector<CodeInfo> a = {SampleStockCode(0x1100, 0), SampleStockCode(0x1100, 1), SampleIndexCode(0x1100)};
  const std::vector<CodeInfo> b = {SampleStockCode(0x1200, 3), SampleStockCode(0x1200, 4)};
  // One request in a bundle and one alone; the second request of a requester replaces its first.
  ASSERT_TRUE(client->SendData(StationBundle({QuoteRequest({a[0]}, 4, 0xA), QuoteRequest(b, 6, 0xB)})));
  ASSERT_TRUE(client->SendData(QuoteRequest(a, 5, 0xA)));
  ASSERT_TRUE(client->SendData(SortedPageRequest(0x1101, 10, 8, 0xC)));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(client->NextData());

  uint32_t firstVolume = 0;
  for (int tick = 1; tick <= 3; ++tick) {
    ASSERT_EQ(station.PushTick(), 3);
    for (int i = 0; i < 3; ++i) {
      auto answer = client->NextData();
      ASSERT_TRUE(answer);
      if (At<uint32_t>(*answer, 4) == 0xC) {
        // The sorted page is ranked by the walk's prices, highest percent first, in the ranking's
        // own steps (hundredths of a percent, rounded half away from zero as the reports show
        // them): stocks within one step are equal and may come in either order. Earlier tests'
        // pushes leave the walk elsewhere in the shared tree, so such ties do come.
        const auto rows = Rows(*answer);
        ASSERT_EQ(rows.size(), 8u);
        long long previous = LLONG_MAX;
        for (const auto& row : rows) {
          EXPECT_EQ(row.last, station.LatestPrice(row.code));
          const CStockInfo* stock = FindStockByCode(&row.code, FALSE);
          ASSERT_NE(stock, nullptr);
          ASSERT_GT(stock->m_nPrevClose, 0);
          const long long percent = std::llround(((double)row.last - stock->m_nPrevClose) * 10000 / stock->m_nPrevClose);
          EXPECT_LE(percent, previous);
          previous = percent;
        }
        continue;
      }
      const bool ofA = At<uint32_t>(*answer, 4) == 0xA;
      EXPECT_EQ((*answer)[2], ofA ? 5 : 6);
      const auto rows = Rows(*answer);
      const auto& codes = ofA ? a : b;
      ASSERT_EQ(rows.size(), codes.size());
      for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_TRUE(SameCode(rows[k].code, codes[k]));
        EXPECT_EQ(rows[k].last, station.LatestPrice(codes[k]));
        EXPECT_LE(rows[k].low, rows[k].last);
        EXPECT_GE(rows[k].high, rows[k].last);
        const CStockInfo* stock = FindStockByCode(&codes[k], FALSE);
        ASSERT_NE(stock, nullptr);
        EXPECT_LE(std::abs(rows[k].last - stock->m_nPrevClose), stock->m_nPrevClose / 10);
        // Every price walked to is one the quote shows: whole cents of a price unit of 1000.
        for (int price : {rows[k].last, rows[k].high, rows[k].low}) EXPECT_EQ(price % 10, 0) << price;
      }
      if (ofA && tick == 1) firstVolume = rows[0].volume;
      // The sample's day has closed: the walk moves the price and makes no trade.
      if (ofA && tick == 3) { EXPECT_EQ(rows[0].volume, firstVolume); }
    }
  }
  // The quiet connection's first data is the answer to its own first request: no push came before.
  ASSERT_TRUE(quiet->SendData(QuoteRequest(b, 1, 0xF)));
  auto own = quiet->NextData();
  ASSERT_TRUE(own);
  EXPECT_EQ(At<uint32_t>(*own, 4), 0xFu);

  // The walk is the seed's: from the same start the same seed walks the same way, another seed
  // another way.
  std::vector<CodeInfo> all = a;
  all.insert(all.end(), b.begin(), b.end());
  auto prices = [&](const CQuoteStation& s) {
    std::vector<int> out;
    for (const auto& c : all) out.push_back(s.LatestPrice(c));
    return out;
  };
  for (int i = 0; i < 3; ++i) same.PushTick(), other.PushTick();
  EXPECT_EQ(prices(same), prices(station));
  EXPECT_NE(prices(other), prices(station));

  // A connection that went away is forgotten at the next push.
  client.reset();
  ASSERT_TRUE(PumpUntil([&] { return station.Server().LoggedInConnections().size() == 1; }));
  EXPECT_EQ(station.PushTick(), 1);
}

// A page showing a stock's minutes is pushed the stock's real-time record at every step of the
// walk (type 0x0A01, the record of a quote answer), and the day's last minute follows the walk.
// A market still open trades with every step: its day volume, amount and last trade's volume
// (现手) grow. After the close (the record's last trade at the day's end) the price still walks
// but nothing is traded: the volumes stay, so no tick list grows after the close.
TEST_F(QuoteStationTest, TheWalkTradesOnlyWhileTheMarketIsOpen) {
  const CodeInfo open = SampleStockCode(0x1100, 6), closed = SampleStockCode(0x1100, 7);
  auto record = [](const CodeInfo& code) {
    CodeIndexRecord r{};
    CMassDataFile* file = ReadyMassFile(code);
    EXPECT_TRUE(file && file->ReadRecord(&code, &r, sizeof r));
    return r;
  };
  auto field = [](const CodeIndexRecord& r, int at) {
    int value;
    memcpy(&value, r.payload + at, sizeof value);
    return value;
  };
  const CodeIndexRecord keptOpen = record(open), keptClosed = record(closed);
  ASSERT_EQ(GetDayMinuteCount(open.wMarketType), 241);  // points 0 (09:30) to 240 (15:00)
  ASSERT_EQ(field(keptClosed, QUOTE_COMMON_OFFSET) & 0xFFFF, 240);
  // The open one's last trade at trading minute 150 (14:00).
  const WORD midday = 150;
  ASSERT_TRUE(ReadyMassFile(open)->WritePayload(&open, &midday, QUOTE_COMMON_OFFSET, sizeof midday));
  CQuoteStation walk(11);
  ASSERT_GT(walk.PrepareWalk(), 80);
  bool moved = false;
  for (int step = 0; step < 6; ++step) {
    const int price = walk.LatestPrice(closed);
    walk.PushTick();
    moved |= walk.LatestPrice(closed) != price;
  }
  const CodeIndexRecord openNow = record(open), closedNow = record(closed);
  const int volumeAt = QUOTE_MARKET_OFFSET + 16, amountAt = QUOTE_MARKET_OFFSET + 20, currentAt = QUOTE_COMMON_OFFSET + 4;
  EXPECT_GT((uint32_t)field(openNow, volumeAt), (uint32_t)field(keptOpen, volumeAt));
  EXPECT_NE(field(openNow, amountAt), field(keptOpen, amountAt));
  EXPECT_GT(field(openNow, currentAt), 0);
  EXPECT_TRUE(moved) << "the closed market's price never walked";
  EXPECT_EQ(field(closedNow, QUOTE_MARKET_OFFSET + 12), walk.LatestPrice(closed));
  for (int at : {volumeAt, amountAt, currentAt}) EXPECT_EQ(field(closedNow, at), field(keptClosed, at)) << at;
  // The shared tree gets its records back.
  ASSERT_TRUE(ReadyMassFile(open)->WritePayload(&open, keptOpen.payload, 0, sizeof keptOpen.payload));
  ASSERT_TRUE(ReadyMassFile(closed)->WritePayload(&closed, keptClosed.payload, 0, sizeof keptClosed.payload));
}

// The books of a closed market still differ from stock to stock: with books leaning alike, both
// bid-ask (委比) rankings read one ratio for all their stocks.
TEST_F(QuoteStationTest, TheBooksOfAClosedMarketLeanApart) {
  CQuoteStation walk(12);
  ASSERT_GT(walk.PrepareWalk(), 80);
  walk.PushTick();
  std::set<long long> ratios;
  for (int i = 0; i < 40; ++i) {
    const CodeInfo code = SampleStockCode(0x1100, i);
    CodeIndexRecord r{};
    CMassDataFile* file = ReadyMassFile(code);
    if (code.wMarketType != 0x1101 || !file || !file->ReadRecord(&code, &r, sizeof r)) continue;
    ASSERT_EQ(Field<WORD>(r.payload + QUOTE_COMMON_OFFSET, 0), 240) << "the sample's day is closed";
    long long bids = 0, asks = 0;
    for (int level = 0; level < 5; ++level)
      bids += Field<int>(r.payload + QUOTE_MARKET_OFFSET, 28 + 8 * level),
          asks += Field<int>(r.payload + QUOTE_MARKET_OFFSET, 68 + 8 * level);
    ASSERT_GT(bids + asks, 0);
    ratios.insert((bids - asks) * 10000 / (bids + asks));
  }
  EXPECT_GE(ratios.size(), 12u);
}

// The walk moves Hong Kong stocks, futures, outer contracts and rates in their own layouts: the
// price, the day's volume (a rate has none) and the best bid and ask follow it; the queues, orders,
// trading unit and open interest stay.
TEST_F(QuoteStationTest, HongKongFuturesOuterAndForexRecordsMoveInTheirOwnLayouts) {
  struct Case {
    CodeInfo code;
    std::vector<int> kept;  // offsets in the market part that the walk leaves as they were
    int bidAt, askAt;
    bool volume = true;
  } const cases[] = {
      {SampleOtherCode(0x2101, "00700"), {36, 40, 56, 76, 86, 96, 104}, 24, 28},
      {SampleOtherCode(0x4501, "IF2501"), {20, 28, 36, 40, 72, 76, 92}, 24, 32},
      {SampleOtherCode(0x5100, "NQH5"), {20, 28, 36, 40, 72, 76, 92}, 24, 32},
      // 24 bytes: the bid and ask stand where the others keep the volume and amount.
      {SampleOtherCode(0x8100, "EURUSD"), {}, 16, 20, false},
  };
  auto part = [](const CodeInfo& code) {
    CodeIndexRecord record{};
    CMassDataFile* file = ReadyMassFile(code);
    EXPECT_TRUE(file && file->ReadRecord(&code, &record, sizeof record));
    return StationPacket(record.payload + QUOTE_MARKET_OFFSET, record.payload + QUOTE_MARKET_OFFSET + 108);
  };
  std::vector<StationPacket> before;
  for (const Case& c : cases) before.push_back(part(c.code));
  for (int tick = 0; tick < 5; ++tick) station.PushTick();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const StationPacket now = part(c.code);
    for (int offset : c.kept) EXPECT_EQ(At<int>(now, offset), At<int>(before[i], offset)) << i << " at " << offset;
    const int last = At<int>(now, 12);
    EXPECT_EQ(last, station.LatestPrice(c.code));
    EXPECT_LT(At<int>(now, c.bidAt), last) << i;
    EXPECT_GT(At<int>(now, c.askAt), last) << i;
    if (c.volume) {
      EXPECT_GE(At<uint32_t>(now, 16), At<uint32_t>(before[i], 16)) << i;
    }
    // The walk stays in the record's own bytes.
    const int size = QuotePartSize(c.code.wMarketType);
    EXPECT_EQ(StationPacket(now.begin() + size, now.end()), StationPacket(before[i].begin() + size, before[i].end())) << i;
  }
}

// The day's last minute point follows the walk: the day's running volume for shares and futures,
// the minute's own volume where the points carry each minute's (Hong Kong stocks, rates), which
// the tree's points do from the start.
TEST_F(QuoteStationTest, TheLastMinutePointGrowsInItsMarketsOwnKindOfVolume) {
  struct Case {
    CodeInfo code;
    bool perMinute;
  } const cases[] = {
      {SampleStockCode(0x1100, 2), false},
      {SampleOtherCode(0x4501, "IF2501"), false},
      {SampleOtherCode(0x2101, "00700"), true},
      {SampleOtherCode(0x8100, "EURUSD"), true},
  };
  auto points = [](const CodeInfo& code) {
    CDataBuffer data;
    int count = 0;
    const TrendPoint* p = ReadTrendPoints(&code, &data, &count);
    return p ? std::vector<TrendPoint>(p, p + count) : std::vector<TrendPoint>();
  };
  auto record = [](const CodeInfo& code) {
    CodeIndexRecord r{};
    CMassDataFile* file = ReadyMassFile(code);
    EXPECT_TRUE(file && file->ReadRecord(&code, &r, sizeof r));
    return r;
  };
  auto volume = [](const CodeIndexRecord& r) {
    uint32_t v;
    memcpy(&v, r.payload + QUOTE_MARKET_OFFSET + 16, sizeof v);
    return v;
  };
  std::vector<std::vector<TrendPoint>> before;
  std::vector<CodeIndexRecord> kept;
  std::vector<std::vector<BYTE>> keptData;
  for (const Case& c : cases) {
    SCOPED_TRACE(GetCodeText(&c.code));
    before.push_back(points(c.code));
    kept.push_back(record(c.code));
    CDataBuffer data;
    int count = 0;
    ReadTrendPoints(&c.code, &data, &count);
    keptData.emplace_back((const BYTE*)data.Data, (const BYTE*)data.Data + data.Length);
    const std::vector<TrendPoint>& day = before.back();
    ASSERT_GT(day.size(), 100u);
    bool falls = false;
    // (the last point is the walk's, which earlier tests' stations moved in the shared tree)
    for (size_t i = 2; i + 1 < day.size(); ++i) falls = falls || day[i].dwVolume < day[i - 1].dwVolume;
    EXPECT_EQ(falls, c.perMinute) << "the points run on through the day, or carry each minute's own";
    // Trading at 14:00, so that the walk trades.
    const WORD midday = 150;
    ASSERT_TRUE(ReadyMassFile(c.code)->WritePayload(&c.code, &midday, QUOTE_COMMON_OFFSET, sizeof midday));
  }
  CQuoteStation walk(11);
  ASSERT_GT(walk.PrepareWalk(), 80);
  for (int tick = 0; tick < 5; ++tick) walk.PushTick();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(GetCodeText(&c.code));
    const std::vector<TrendPoint> now = points(c.code);
    ASSERT_EQ(now.size(), before[i].size());
    const uint32_t last = now.back().dwVolume, was = before[i].back().dwVolume;
    if (!c.perMinute) {
      EXPECT_EQ(last, volume(record(c.code)));
      EXPECT_GT(last, volume(kept[i]));
    } else if (MarketCategory(c.code.wMarketType) != CATEGORY_FOREX) {
      EXPECT_GT(volume(record(c.code)), volume(kept[i]));
      EXPECT_EQ(last, was + (volume(record(c.code)) - volume(kept[i])));
    } else {
      // A rate's record has no volume: its ticks count in its points alone.
      EXPECT_GT(last, was);
      EXPECT_LE(last, was + 5 * 5000u) << "more than five steps' trades";
    }
    for (size_t k = 0; k + 1 < now.size(); ++k) EXPECT_EQ(now[k].dwVolume, before[i][k].dwVolume) << k;
    // The shared tree gets its record and points back.
    ASSERT_TRUE(ReadyMassFile(c.code)->WritePayload(&c.code, kept[i].payload, 0, sizeof kept[i].payload));
    ASSERT_TRUE(WriteCodeData(&c.code, keptData[i].data(), (int)keptData[i].size(), (int)keptData[i].size()));
  }
}

// The page's own minutes (0x0301) and an overlaid stock's (0x0302, asked by the overlay) are
// answered, and both stocks are pushed at every step to the requester that asked for them.
TEST_F(QuoteStationTest, ATrendRequestIsAnsweredAndItsStockPushedWithEveryStep) {
  auto client = LoggedIn();
  const struct {
    uint16_t type;
    uint32_t requester;
    CodeInfo code;
  } asks[] = {{PACKET_TREND, 0x77, SampleStockCode(0x1100, 2)}, {PACKET_OVERLAY_TREND, 0x78, SampleStockCode(0x1100, 4)}};
  auto request = [](const auto& ask) {
    StationPacket trend(28, 0);
    const int16_t one = 1;
    memcpy(trend.data(), &ask.type, 2);
    trend[2] = 9;
    memcpy(&trend[4], &ask.requester, 4);
    memcpy(&trend[8], &ask.code, 8);
    memcpy(&trend[16], &one, 2);
    memcpy(&trend[20], &ask.code, 8);
    return trend;
  };
  for (const auto& ask : asks) {
    ASSERT_TRUE(client->SendData(request(ask)));
    auto minutes = client->NextData();
    ASSERT_TRUE(minutes);
    ASSERT_EQ(At<uint16_t>(*minutes, 0), ask.type);
    ASSERT_EQ(At<int16_t>(*minutes, 16), 241);
  }
  for (int tick = 0; tick < 2; ++tick) {
    ASSERT_EQ(station.PushTick(), 2);
    std::map<uint32_t, StationPacket> pushes;
    for (int i = 0; i < 2; ++i) {
      auto pushed = client->NextData();
      ASSERT_TRUE(pushed);
      EXPECT_EQ(At<uint16_t>(*pushed, 0), 0x0A01);
      pushes[At<uint32_t>(*pushed, 4)] = *pushed;
    }
    for (const auto& ask : asks) {
      SCOPED_TRACE(ask.type);
      ASSERT_EQ(pushes.count(ask.requester), 1u);
      const StationPacket& pushed = pushes[ask.requester];
      const auto rows = Rows(pushed);
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_TRUE(SameCode(rows[0].code, ask.code));
      EXPECT_EQ(rows[0].last, station.LatestPrice(ask.code));
      EXPECT_EQ(At<uint16_t>(pushed, 20 + 8), 240);  // the day's last trading minute
      // Asked again, the minutes end on the walk's price and volume.
      ASSERT_TRUE(client->SendData(request(ask)));
      auto again = client->NextData();
      ASSERT_TRUE(again);
      EXPECT_EQ(At<int>(*again, 156 + 8 * 240), station.LatestPrice(ask.code));
      EXPECT_EQ(At<uint32_t>(*again, 160 + 8 * 240), rows[0].volume);
    }
  }
}

// An ETF page's line request and its panel's ETF quote are answered, then answered again at every
// step: the price line's last minute and the fund's new price follow the walk.
TEST_F(QuoteStationTest, AnEtfsLinesAndQuoteAreAnsweredAgainWithEveryStep) {
  auto client = LoggedIn();
  const CodeInfo code = SampleOtherCode(0x1109, "510050");
  auto request = [&](uint16_t type, uint32_t requester) {
    StationPacket p(40, 0);
    memcpy(p.data(), &type, 2);
    memcpy(&p[4], &requester, 4);
    memcpy(&p[8], &code, 8);
    const int16_t units = 2, given = 2, ids[2] = {0, 26};
    memcpy(&p[16], &units, 2);
    memcpy(&p[20], &code, 8);
    memcpy(&p[28], &given, 2);
    memcpy(&p[30], ids, sizeof ids);
    return p;
  };
  ASSERT_TRUE(client->SendData(request(0x0308, 0x51)));
  auto lines = client->NextData();
  ASSERT_TRUE(lines);
  ASSERT_EQ(At<uint16_t>(*lines, 0), 0x0308);
  ASSERT_EQ(At<int16_t>(*lines, 16), 2);
  ASSERT_TRUE(client->SendData(request(0x0307, 0x52)));
  auto quote = client->NextData();
  ASSERT_TRUE(quote);
  ASSERT_EQ(quote->size(), 304u);
  for (int tick = 0; tick < 2; ++tick) {
    ASSERT_EQ(station.PushTick(), 2);
    for (int k = 0; k < 2; ++k) {
      auto pushed = client->NextData();
      ASSERT_TRUE(pushed);
      if (At<uint16_t>(*pushed, 0) == 0x0308) {
        EXPECT_EQ(At<uint32_t>(*pushed, 4), 0x51u);
        EXPECT_EQ(At<int>(*pushed, 20 + 4 + 4 * 240), station.LatestPrice(code));  // price line, last minute
      } else {
        ASSERT_EQ(At<uint16_t>(*pushed, 0), 0x0307);
        EXPECT_EQ(At<uint32_t>(*pushed, 4), 0x52u);
        EXPECT_EQ((int)std::lround(At<float>(*pushed, 40 + 12) * 1000.0), station.LatestPrice(code));
      }
    }
  }
}

// A page that asks for its stocks' quotes by list (the real-time request of the chart pages) gets
// the answer at once, then every step of the walk as a push of the same records (0x0A01: int32
// count, the records and nothing after them), to that requester, whatever serials came since.
TEST_F(QuoteStationTest, AListQuoteRequestIsAnsweredThenPushedWithEveryStep) {
  auto client = LoggedIn();
  const std::vector<CodeInfo> codes = {SampleStockCode(0x1200, 5), SampleIndexCode(0x1100), SampleStockCode(0x1100, 7)};
  CPtrArray stocks;
  for (const CodeInfo& code : codes) {
    CStockInfo* stock = FindStockByCode(&code, FALSE);
    ASSERT_NE(stock, nullptr);
    stocks.Add(stock);
  }
  SHORT length = 0;
  const uint32_t requester = 0x5151;
  std::unique_ptr<BYTE[]> request(BuildRealtimeRequest(&stocks, 0x42, &length, requester, nullptr));
  ASSERT_NE(request, nullptr);
  ASSERT_TRUE(client->SendData(StationPacket(request.get(), request.get() + length)));
  auto answer = client->NextData();
  ASSERT_TRUE(answer);
  EXPECT_EQ(At<uint16_t>(*answer, 0), 0x0201);
  EXPECT_EQ((*answer)[2], 0x42);
  const auto expectRecords = [&](const StationPacket& packet) {
    const auto rows = Rows(packet);
    ASSERT_EQ(rows.size(), codes.size());
    for (size_t k = 0; k < rows.size(); ++k) {
      EXPECT_TRUE(SameCode(rows[k].code, codes[k])) << k;
      EXPECT_EQ(rows[k].last, station.LatestPrice(codes[k])) << k;
    }
  };
  expectRecords(*answer);
  for (int tick = 0; tick < 2; ++tick) {
    ASSERT_EQ(station.PushTick(), 1);
    auto pushed = client->NextData();
    ASSERT_TRUE(pushed);
    EXPECT_EQ(At<uint16_t>(*pushed, 0), 0x0A01);
    EXPECT_EQ(At<uint32_t>(*pushed, 4), requester);
    EXPECT_EQ(At<int32_t>(*pushed, 16), (int32_t)codes.size());
    size_t records = 20;
    for (const CodeInfo& code : codes) records += 32 + QuotePartSize(code.wMarketType);
    EXPECT_EQ(pushed->size(), records);
    expectRecords(*pushed);
  }
}

// The frame asks with one requester (0) for the alarm list's stocks (a quote request) and, with
// every page's data, for the status strip's indices: each request is answered again at every
// step, the later index request replacing neither the quote request nor an older subscription
// of another requester when the connection's room is full.
TEST_F(QuoteStationTest, OneRequestersQuoteAndIndexRequestsAreBothPushedAgain) {
  auto client = LoggedIn();
  const CodeInfo watched = SampleStockCode(0x1100, 9), index = SampleIndexCode(0x1100);
  CPtrArray stocks;
  stocks.Add(FindStockByCode(&watched, FALSE));
  ASSERT_NE(stocks[0], nullptr);
  SHORT length = 0;
  std::unique_ptr<BYTE[]> quotes(BuildRealtimeRequest(&stocks, 0x21, &length, 0, nullptr));
  ASSERT_NE(quotes, nullptr);
  ASSERT_TRUE(client->SendData(StationPacket(quotes.get(), quotes.get() + length)));
  ASSERT_TRUE(client->NextData());
  auto indexRequest = [&](uint32_t requester) {
    StationPacket request(36, 0);
    const uint16_t type = PACKET_INDEX_QUOTES;
    const int16_t one = 1;
    memcpy(request.data(), &type, 2);
    memcpy(&request[4], &requester, 4);
    memcpy(&request[16], &one, 2);
    memcpy(&request[20], &index, 8);
    return request;
  };
  // The frame's index request, then more requesters than the connection keeps, each renewing.
  for (uint32_t requester = 0; requester <= (uint32_t)CQuoteStation::kMaxSubscriptions + 2; ++requester) {
    ASSERT_TRUE(client->SendData(indexRequest(requester == 0 ? 0 : 0x100 + requester)));
    ASSERT_TRUE(client->NextData());
    if (requester % 4 == 0) {  // the frame renews its requests as pages ask again
      ASSERT_TRUE(client->SendData(StationPacket(quotes.get(), quotes.get() + length)));
      ASSERT_TRUE(client->NextData());
    }
  }
  const int sent = station.PushTick();
  ASSERT_GT(sent, 1);
  bool watchedPushed = false;
  for (int i = 0; i < sent; ++i) {
    auto pushed = client->NextData();
    ASSERT_TRUE(pushed);
    if (At<uint16_t>(*pushed, 0) != 0x0A01 || At<uint32_t>(*pushed, 4) != 0) continue;
    for (const auto& row : Rows(*pushed))
      if (SameCode(row.code, watched)) watchedPushed = row.last == station.LatestPrice(watched);
  }
  EXPECT_TRUE(watchedPushed) << "the quote request of requester 0 was dropped";
}

// The code list a request batch carries (0x0A01, five copies in a bundle: count at 16, codes from
// 20) names the stocks whose records the page keeps: the station pushes them at every step, all
// but those another answer of that step already carries (a report's rows); a list without codes,
// as a batch of no stocks sends, leaves the last one, and a new list replaces it.
TEST_F(QuoteStationTest, TheStocksOfTheLatestCodeListArePushedWithEveryStep) {
  auto client = LoggedIn();
  auto codeList = [](const std::vector<CodeInfo>& codes) {
    StationPacket p(28 + 8 * codes.size(), 0);
    const uint16_t type = 0x0A01;
    const int16_t count = (int16_t)codes.size();
    memcpy(p.data(), &type, 2);
    p[3] = 1 << 2;
    memcpy(&p[16], &count, 2);
    for (size_t i = 0; i < codes.size(); ++i) memcpy(&p[20 + 8 * i], &codes[i], 8);
    return p;
  };
  auto batch = [&](const std::vector<CodeInfo>& codes, std::vector<StationPacket> parts) {
    for (int copy = 0; copy < 5; ++copy) parts.push_back(codeList(codes));
    return StationBundle(parts);
  };
  const CodeInfo shanghai = SampleIndexCode(0x1100), shenzhen = SampleIndexCode(0x1200);
  const CodeInfo row = SampleStockCode(0x1100, 3);
  // Each batch carries the report's request for its row, whose answer says the batch was read.
  const StationPacket report = QuoteRequest({row}, 3, 0xD);
  auto send = [&](const StationPacket& bundle) {
    ASSERT_TRUE(client->SendData(bundle));
    auto answer = client->NextData();
    ASSERT_TRUE(answer);
    ASSERT_EQ(At<uint32_t>(*answer, 4), 0xDu);
  };
  // Two index charts and a report row.
  ASSERT_NO_FATAL_FAILURE(send(batch({shanghai, row, shenzhen, shanghai}, {report})));
  // Each step: the report's answer again, then one push of the indices, in the list's order.
  auto step = [&](const std::vector<CodeInfo>& pushed) {
    const int expected = pushed.empty() ? 1 : 2;
    ASSERT_EQ(station.PushTick(), expected);
    for (int i = 0; i < expected; ++i) {
      auto answer = client->NextData();
      ASSERT_TRUE(answer);
      if (At<uint16_t>(*answer, 0) == 0x0201) {
        EXPECT_EQ(At<uint32_t>(*answer, 4), 0xDu);
        continue;
      }
      ASSERT_EQ(At<uint16_t>(*answer, 0), 0x0A01);
      ASSERT_EQ(At<int32_t>(*answer, 16), (int32_t)pushed.size());
      const auto rows = Rows(*answer);
      ASSERT_EQ(rows.size(), pushed.size());
      for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_TRUE(SameCode(rows[k].code, pushed[k])) << k;
        EXPECT_EQ(rows[k].last, station.LatestPrice(pushed[k])) << k;
      }
    }
  };
  ASSERT_NO_FATAL_FAILURE(step({shanghai, shenzhen}));
  ASSERT_NO_FATAL_FAILURE(send(batch({}, {report})));
  ASSERT_NO_FATAL_FAILURE(step({shanghai, shenzhen}));
  ASSERT_NO_FATAL_FAILURE(send(batch({shenzhen}, {report})));
  ASSERT_NO_FATAL_FAILURE(step({shenzhen}));
  // A list longer than the bound is refused whole: the last one stays.
  ASSERT_NO_FATAL_FAILURE(send(StationBundle({codeList(std::vector<CodeInfo>(CQuoteStation::kMaxSubscribedCodes + 1, shanghai)), report})));
  ASSERT_NO_FATAL_FAILURE(step({shenzhen}));
}

// What a terminal asks at login besides quotes: every stock's current finance values (so it knows
// the capital of stocks its own tree lacks), and the status strip's index quotes, pushed again
// with the walk's index values.
TEST_F(QuoteStationTest, FinanceValuesOfEveryStockAndIndexQuotesThatArePushedAgain) {
  ASSERT_GT(LoadCurrentFinance(""), 0);
  auto client = LoggedIn();
  StationPacket finance(28, 0);
  const uint16_t financeType = PACKET_FINANCE_UPDATE;
  memcpy(finance.data(), &financeType, 2);
  finance[2] = 0x21;
  const int16_t one = 1;
  memcpy(&finance[16], &one, 2);
  const int stamp = 20991231;  // a date after the tree's: the values come all the same
  memcpy(&finance[20], &stamp, 4);
  ASSERT_TRUE(client->SendData(StationBundle({finance})));
  auto answer = client->NextData();
  ASSERT_TRUE(answer);
  ASSERT_EQ(At<uint16_t>(*answer, 0), 0x0801);
  EXPECT_EQ((*answer)[2], 0x21);
  const int count = At<int16_t>(*answer, 16);
  ASSERT_EQ(answer->size(), 20u + 168 * (size_t)count);
  int withValues = 0;
  for (WORD market : {WORD(0x1100), WORD(0x1200)})
    for (int i = 0; i < GetMarketList(market)->GetCount(); ++i)
      withValues += FindFinanceRecord(&GetMarketList(market)->GetStock(i)->m_code) != nullptr;
  EXPECT_GT(withValues, 0);
  EXPECT_EQ(count, withValues);
  for (int i = 0; i < count; ++i) {
    CodeInfo code;
    memcpy(&code, &(*answer)[20 + 168 * i], 8);
    const CurrentFinance* known = FindFinanceRecord(&code);
    ASSERT_NE(known, nullptr) << i;
    EXPECT_EQ(memcmp(&(*answer)[28 + 168 * i], known, sizeof *known), 0) << i;
  }

  const CodeInfo index = SampleIndexCode(0x1100);
  StationPacket indexRequest(36, 0);
  const uint16_t indexType = PACKET_INDEX_QUOTES;
  memcpy(indexRequest.data(), &indexType, 2);
  const uint32_t requester = 0x5A;
  memcpy(&indexRequest[4], &requester, 4);
  memcpy(&indexRequest[16], &one, 2);
  memcpy(&indexRequest[20], &index, 8);
  ASSERT_TRUE(client->SendData(indexRequest));
  auto first = client->NextData();
  ASSERT_TRUE(first);
  ASSERT_EQ(At<uint16_t>(*first, 0), 0x0A02);
  ASSERT_EQ(At<int16_t>(*first, 16), 1);
  EXPECT_EQ(At<int>(*first, 28), station.LatestPrice(index));
  ASSERT_EQ(station.PushTick(), 1);
  auto pushed = client->NextData();
  ASSERT_TRUE(pushed);
  EXPECT_EQ(At<uint16_t>(*pushed, 0), 0x0A02);
  EXPECT_EQ(At<uint32_t>(*pushed, 4), requester);
  EXPECT_EQ(At<int>(*pushed, 28), station.LatestPrice(index));
  EXPECT_GT(At<int16_t>(*pushed, 40) + At<int16_t>(*pushed, 42), 0);  // rising and falling stocks
}

// The notice a terminal asks for at login ("Notice.cfg" of the settings folder) is the station's
// own; other files it does not keep are not answered.
TEST_F(QuoteStationTest, TheNoticeFileIsAnsweredWithTheStationsNotice) {
  auto client = LoggedIn();
  auto fileRequest = [](const char* name) {
    StationPacket request(420, 0);
    const uint16_t type = PACKET_FILE;
    memcpy(request.data(), &type, 2);
    request[2] = 0x33;
    strcpy((char*)&request[228], name);
    return request;
  };
  ASSERT_TRUE(client->SendData(StationBundle({fileRequest("clientversion.ini"), fileRequest("Notice.cfg")})));
  auto answer = client->NextData();
  ASSERT_TRUE(answer);
  EXPECT_EQ(At<uint16_t>(*answer, 0), 0x0505);
  EXPECT_EQ((*answer)[2], 0x33);
  EXPECT_EQ(std::string((const char*)answer->data() + 224), "Notice.cfg");
  const int length = At<int>(*answer, 416);
  ASSERT_EQ((size_t)length + 420, answer->size());
  const std::string text((const char*)answer->data() + 420, (size_t)length);
  EXPECT_EQ(text, CQuoteStation::NoticeText());
  // Long enough for the terminal to show it (an answer of more than 450 bytes).
  EXPECT_GT(answer->size(), 450u);
  // On the station's signal the same notice goes to every terminal logged in, unasked.
  EXPECT_EQ(station.PushNotice(), (int)station.Server().LoggedInConnections().size());
  auto pushed = client->NextData();
  ASSERT_TRUE(pushed);
  EXPECT_EQ(std::string((const char*)pushed->data() + 224), "Notice.cfg");
  EXPECT_EQ(std::string((const char*)pushed->data() + 420, pushed->size() - 420), text);
}

// 修改密码: the station checks the old password against one changed there before and says in
// words what it did; a short request changes nothing.
TEST_F(QuoteStationTest, APasswordChangeIsCheckedAndAnsweredInWords) {
  auto client = LoggedIn();
  auto change = [](const char* user, const char* oldPassword, const char* newPassword) {
    StationPacket request(228, 0);
    const uint16_t type = 0x010C;
    memcpy(request.data(), &type, 2);
    request[2] = 0x21;
    const int16_t marker = 25;
    memcpy(&request[16], &marker, 2);
    strncpy((char*)&request[20], user, 64);
    strncpy((char*)&request[84], (LPCSTR)ScramblePassword(oldPassword), 64);
    strncpy((char*)&request[148], (LPCSTR)ScramblePassword(newPassword), 64);
    return request;
  };
  auto answered = [&](const StationPacket& request) {
    EXPECT_TRUE(client->SendData(request));
    auto answer = client->NextData();
    if (!answer || answer->size() <= 24) return std::string("(no answer)");
    EXPECT_EQ(At<uint16_t>(*answer, 0), 0x010C);
    EXPECT_EQ((*answer)[2], 0x21);
    return std::string((const char*)answer->data() + 24, strnlen((const char*)answer->data() + 24, answer->size() - 24));
  };
  const std::string changed = "密码修改成功!", wrongOld = "旧密码不正确,密码没有修改!";
  EXPECT_EQ(answered(change("guest", "anything", "first")), changed);
  EXPECT_EQ(answered(change("guest", "wrong", "second")), wrongOld);
  EXPECT_EQ(answered(change("guest", "first", "second")), changed);
  EXPECT_EQ(answered(change("guest", "first", "third")), wrongOld);
  StationPacket cut = change("guest", "second", "third");
  cut.resize(100);
  EXPECT_NE(answered(cut), changed);
  EXPECT_EQ(answered(change("guest", "second", "third")), changed);
}

TEST_F(QuoteStationTest, BadClientBytesCloseThatConnectionOnlyAndLeaveNoSubscription) {
  station.Server().SetMaxRequestBody(4096);
  const std::vector<CodeInfo> one = {SampleStockCode(0x1100, 2)};
  StationPacket overrun = QuoteRequest(one, 1, 0xC);
  overrun[16] = 0x40;  // 64 codes announced, 2 units sent
  StationPacket shortLogin = wire::Frame(wire::kLogin, "\x02\x01", 2);
  StationPacket longBody = wire::Frame(wire::kData, StationPacket(5000, 1).data(), 5000);
  StationPacket badBundle = StationBundle({QuoteRequest(one, 1, 0xD)});
  badBundle[18] = 0x7F;  // part longer than the bundle
  const struct {
    const char* what;
    bool login;
    StationPacket bytes;
    bool closes;
  } cases[] = {
      {"garbage head", true, StationPacket(24, 0xEE), true},
      {"body over the limit", true, longBody, true},
      {"login body cut", false, shortLogin, true},
      {"quote request past its bytes", true, wire::Frame(wire::kData, overrun.data(), overrun.size()), false},
      {"bundle part past its end", true, wire::Frame(wire::kData, badBundle.data(), badBundle.size()), false},
  };
  for (const auto& c : cases) {
    auto client = c.login ? LoggedIn() : std::make_unique<RawClient>(station.Port());
    ASSERT_TRUE(client->Send(c.bytes)) << c.what;
    if (c.closes) {
      EXPECT_TRUE(client->Closed()) << c.what;
    } else {
      EXPECT_EQ(station.PushTick(), 0) << c.what;
    }
  }
  // The station still serves a good client.
  auto good = LoggedIn();
  ASSERT_TRUE(good->SendData(QuoteRequest(one, 9, 0xE)));
  auto answer = good->NextData();
  ASSERT_TRUE(answer);
  EXPECT_EQ(Rows(*answer).size(), 1u);
  EXPECT_EQ(station.PushTick(), 1);

  // Connections beyond the limit are closed as they come.
  ASSERT_TRUE(PumpUntil([&] { return station.Server().LiveConnections() == 1; }));
  station.Server().SetMaxConnections(1);
  RawClient extra(station.Port());
  EXPECT_TRUE(extra.Closed());
  EXPECT_EQ(station.PushTick(), 1);
}

// A sector index as its definition makes it, in the test's own loops: the members of the sector
// named like the index (its ".blk" file), each weighted by its circulating shares; prices summed
// so over the members' base closes (the close of the second day on or after the tree's first
// trading day) summed the same way, times 100000.
struct SectorMembers {
  std::vector<CodeInfo> codes;
  std::vector<double> shares, bases;
  std::vector<std::vector<KLineRecord>> days;
};

SectorMembers MembersOfSector(const CString& name) {
  SectorMembers out;
  std::vector<BYTE> bytes;
  if (!ReadWholeFile(GetSpecialPath(SF_BLOCK) + name + ".blk", bytes) || bytes.size() < 4) return out;
  for (size_t at = 4; at + 8 <= bytes.size(); at += 8) {
    CodeInfo code;
    memcpy(&code, &bytes[at], 8);
    const SHORT one = 1;
    std::vector<KLineRecord> bars;
    ReadKLineFile(GetLocalDataFileName(&code, PERIOD_DAY, NAME_NORMAL, "", &one), bars);
    double shares = GetScaledShareField(FindFinanceRecord(&code), &code);
    if (shares == INVALID_FIELD_VALUE) shares = 0;
    out.codes.push_back(code);
    out.shares.push_back(shares);
    out.bases.push_back(bars.size() > 1 ? bars[1].nClose : 0);  // every bar is on or after the first day
    out.days.push_back(std::move(bars));
  }
  return out;
}

template <class Price>
long long SectorValue(const SectorMembers& m, Price price) {
  double weighted = 0, base = 0;
  for (size_t i = 0; i < m.codes.size(); ++i) {
    if (m.shares[i] <= 0 || m.bases[i] <= 0) continue;
    weighted += price(i) * m.shares[i];
    base += m.bases[i] * m.shares[i];
  }
  return base > 0 ? (long long)(weighted / base * 100000) : -1;
}

std::vector<const CStockInfo*> SectorIndices() {
  std::vector<const CStockInfo*> out;
  CStockList* list = GetMarketList(0x1200);
  for (int i = 0; list && i < list->GetCount(); ++i)
    if (list->GetStock(i)->m_code.wMarketType == 0x120E) out.push_back(list->GetStock(i));
  return out;
}

CString NameOf(const CStockInfo* stock) { return CString(stock->m_szName, (int)strnlen(stock->m_szName, 16)); }

using SectorIndexStoreTest = SampleStoreTest;

// The sample's sectors are sector indices of market 0x120E: the store answers their day bars,
// quotes and ranking with the values their members give, and their codes list their members.
TEST_F(SectorIndexStoreTest, SectorIndicesAreTheirMembersWeightedByCirculatingShares) {
  ASSERT_GT(LoadCurrentFinance(""), 0);
  const auto indices = SectorIndices();
  ASSERT_EQ(indices.size(), 6u);
  for (const CStockInfo* index : indices) {
    SCOPED_TRACE((LPCSTR)NameOf(index));
    const SectorMembers members = MembersOfSector(NameOf(index));
    ASSERT_GE(members.codes.size(), 2u);
    // The stocks of the sector its code names.
    CPtrArray stocks;
    ASSERT_EQ(AppendSectorIndexStocks(GetCodeText(&index->m_code), &stocks), (int)members.codes.size());
    for (int i = 0; i < stocks.GetSize(); ++i)
      EXPECT_TRUE(SameCode(static_cast<CStockInfo*>(stocks[i])->m_code, members.codes[(size_t)i]));

    // Its last days (after every ex-rights day of the sample) bar by bar.
    const SHORT one = 1;
    std::vector<KLineRecord> bars;
    ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&index->m_code, PERIOD_DAY, NAME_NORMAL, "", &one), bars));
    ASSERT_EQ(bars.size(), members.days[0].size());
    for (size_t back = 1; back <= 3; ++back) {
      const size_t d = bars.size() - back;
      const KLineRecord& bar = bars[d];
      EXPECT_EQ(bar.nTime, members.days[0][d].nTime);
      auto field = [&](int KLineRecord::*f) {
        return SectorValue(members, [&](size_t i) { return (double)(members.days[i][d].*f); });
      };
      EXPECT_NEAR(bar.nOpen, field(&KLineRecord::nOpen), 1);
      EXPECT_NEAR(bar.nHigh, field(&KLineRecord::nHigh), 1);
      EXPECT_NEAR(bar.nLow, field(&KLineRecord::nLow), 1);
      EXPECT_NEAR(bar.nClose, field(&KLineRecord::nClose), 1);
      unsigned long long volume = 0;
      for (const auto& memberDays : members.days) volume += (DWORD)memberDays[d].nVolume;
      EXPECT_EQ((DWORD)bar.nVolume, volume);
    }
    EXPECT_EQ(index->m_nPrevClose, bars[bars.size() - 2].nClose);

    // Its quote is the last day's close.
    const StationPacket quote = QuoteRequest({index->m_code}, 1, 0x31);
    const auto answers = ServeFromLocalStore(quote.data(), (int)quote.size());
    ASSERT_EQ(answers.size(), 1u);
    const auto rows = Rows(StationPacket(answers[0].begin(), answers[0].end()));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].last, bars.back().nClose);
  }

  // The ranking of the market: every sector index, by the day's percent, highest first.
  const StationPacket request = SortedPageRequest(0x120E, 0, 10, 0x32);
  const auto answers = ServeFromLocalStore(request.data(), (int)request.size());
  ASSERT_EQ(answers.size(), 1u);
  const auto rows = Rows(StationPacket(answers[0].begin(), answers[0].end()));
  ASSERT_EQ(rows.size(), indices.size());
  double previous = 1e9;
  for (const auto& row : rows) {
    const CStockInfo* stock = FindStockByCode(&row.code, FALSE);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(stock->m_code.wMarketType, 0x120E);
    const double percent = (double)(row.last - stock->m_nPrevClose) / stock->m_nPrevClose;
    EXPECT_LE(percent, previous + 1e-4);
    previous = percent;
  }
}

// The station moves a sector index with its members' walk, and pushes its quotes and its
// market's ranking again at every step.
TEST_F(QuoteStationTest, SectorIndicesFollowTheirMembersWalkAndArePushed) {
  ASSERT_GT(LoadCurrentFinance(""), 0);
  const auto indices = SectorIndices();
  ASSERT_EQ(indices.size(), 6u);
  std::vector<CodeInfo> codes;
  std::vector<SectorMembers> members;
  for (const CStockInfo* index : indices) {
    codes.push_back(index->m_code);
    members.push_back(MembersOfSector(NameOf(index)));
  }
  auto client = LoggedIn();
  ASSERT_TRUE(client->SendData(QuoteRequest(codes, 4, 0x41)));
  ASSERT_TRUE(client->SendData(SortedPageRequest(0x120E, 0, 6, 0x42)));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(client->NextData());
  std::vector<int> first;
  for (int tick = 1; tick <= 3; ++tick) {
    ASSERT_EQ(station.PushTick(), 2);
    for (int i = 0; i < 2; ++i) {
      auto answer = client->NextData();
      ASSERT_TRUE(answer);
      const auto rows = Rows(*answer);
      ASSERT_EQ(rows.size(), codes.size());
      for (size_t k = 0; k < rows.size(); ++k) {
        const auto at = std::find_if(codes.begin(), codes.end(), [&](const CodeInfo& c) { return SameCode(c, rows[k].code); });
        ASSERT_NE(at, codes.end());
        const SectorMembers& m = members[(size_t)(at - codes.begin())];
        const long long expected = SectorValue(m, [&](size_t j) { return (double)station.LatestPrice(m.codes[j]); });
        EXPECT_NEAR(rows[k].last, expected, 1) << k;
        EXPECT_EQ(rows[k].last, station.LatestPrice(rows[k].code));
        EXPECT_LE(rows[k].low, rows[k].last);
        EXPECT_GE(rows[k].high, rows[k].last);
      }
      if (At<uint32_t>(*answer, 4) == 0x41 && tick == 1)
        for (const auto& row : rows) first.push_back(row.last);
      if (At<uint32_t>(*answer, 4) == 0x41 && tick == 3) {
        std::vector<int> now;
        for (const auto& row : rows) now.push_back(row.last);
        EXPECT_NE(now, first);  // the walk moved them
      }
    }
  }
}

// The program: served from a tree that makesample wrote, pushed on a signal, stopped by SIGTERM
// and started again on the same port.
TEST(QuoteServerProgramTest, ServesPushesStopsCleanlyAndStartsAgainOnItsPort) {
  platform::TempFolder folder;
  ASSERT_TRUE(quoteserver_testing::MakeSampleTree(folder.Linux("tree")));
  quoteserver_testing::QuoteServerProcess server;
  ASSERT_TRUE(server.Start(folder.Linux("tree")));
  const int port = server.Port();
  for (int round = 0; round < 2; ++round) {
    RawClient client(port);
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(client.Login());
    auto login = client.Next();
    ASSERT_TRUE(login && login->kind == wire::kLoginAnswer);
    auto markets = client.NextData();
    ASSERT_TRUE(markets);
    EXPECT_EQ(At<uint16_t>(*markets, 0), 0x0101);
    // The first Shanghai stock of the pushed markets, asked for and pushed again.
    const size_t records = 20 + sizeof(ServerMarketHead) + sizeof(StockTypeInfo) * At<int16_t>(*markets, 20 + 22);
    ServerStockRecord stock;
    memcpy(&stock, &(*markets)[records + 4], sizeof stock);
    ASSERT_TRUE(client.SendData(QuoteRequest({stock.code}, 3, 0x77)));
    auto answer = client.NextData();
    ASSERT_TRUE(answer);
    ASSERT_EQ(Rows(*answer).size(), 1u);
    ASSERT_TRUE(server.Push());
    auto pushed = client.NextData();
    ASSERT_TRUE(pushed);
    EXPECT_EQ(At<uint32_t>(*pushed, 4), 0x77u);
    EXPECT_EQ(Rows(*pushed).size(), 1u);
    EXPECT_TRUE(server.Stop());
    EXPECT_TRUE(client.Closed());
    if (round == 0) {
      ASSERT_TRUE(server.Start(folder.Linux("tree"), port));
    }
  }
}

// A test program that dies before it can stop its station (a crash, a fatal signal, a runner's
// kill) leaves no station behind: a station left running would keep the runner's output open and
// the runner waiting on it.
TEST(QuoteServerProgramTest, TheStationEndsWhenTheProgramThatStartedItDies) {
  platform::TempFolder folder;
  ASSERT_TRUE(quoteserver_testing::MakeSampleTree(folder.Linux("tree")));
  int told[2];
  ASSERT_EQ(pipe(told), 0);
  const pid_t owner = fork();
  ASSERT_GE(owner, 0);
  if (owner == 0) {
    close(told[0]);
    auto* server = new quoteserver_testing::QuoteServerProcess;  // never stopped nor deleted
    const pid_t station = server->Start(folder.Linux("tree")) ? server->Pid() : -1;
    (void)!write(told[1], &station, sizeof station);
    _exit(0);
  }
  close(told[1]);
  pid_t station = -1;
  const bool read_whole = read(told[0], &station, sizeof station) == (ssize_t)sizeof station;
  close(told[0]);
  int status = 0;
  waitpid(owner, &status, 0);
  ASSERT_TRUE(read_whole);
  ASSERT_GT(station, 0);
  // Gone, or a zombie waiting for whoever adopted it.
  auto gone = [station] {
    if (kill(station, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(station) + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    return state == "Z";
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!gone() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const bool ended = gone();
  if (!ended) kill(station, SIGKILL);
  EXPECT_TRUE(ended);
}

}  // namespace

namespace {

// Pointing a terminal's server list at the station keeps the list's other servers and settings.
TEST(QuoteStationIniTest, TheStationBecomesTheQuotesServerAndTheOtherSettingsStay) {
  platform::TempFolder folder;
  folder.MakeFolder("Setting");
  const std::string ini = folder.Windows("Setting\\Communication.ini");
  CCommSiteSettings settings;
  ServerRecord other{};
  strcpy(other.params.szName, "行情二");
  strcpy(other.params.szAddress, "10.0.0.2");
  other.params.wPort = 7000;
  ASSERT_TRUE(settings.WriteServerRecord("行情二", &other, ini.c_str()));
  SiteCommonRecord common{};
  strcpy(common.szServer[0], "行情二");
  common.byDataServer[0] = 1;
  strcpy(common.szSharedUser, "trader");
  ASSERT_TRUE(settings.WriteSiteCommon(&common, ini.c_str()));

  ASSERT_TRUE(PointQuotesAtStation(ini.c_str(), 7709));
  ServerRecord station{};
  ASSERT_TRUE(settings.ReadServerRecord("行情主站", &station, COMM_CLASS_QUOTES, ini.c_str()));
  EXPECT_STREQ(station.params.szAddress, "127.0.0.1");
  EXPECT_EQ((int)station.params.wPort, 7709);
  ASSERT_TRUE(settings.ReadServerRecord("行情二", &other, COMM_CLASS_QUOTES, ini.c_str()));
  EXPECT_EQ((int)other.params.wPort, 7000);
  ASSERT_TRUE(settings.ReadSiteCommon(&common, ini.c_str()));
  EXPECT_STREQ(common.szServer[0], "行情主站");
  EXPECT_EQ(common.byAutoConnect, 1);
  EXPECT_EQ(common.byDataServer[0], 1);
  EXPECT_STREQ(common.szSharedUser, "trader");
  EXPECT_FALSE(PointQuotesAtStation(ini.c_str(), 0));
}

}  // namespace
