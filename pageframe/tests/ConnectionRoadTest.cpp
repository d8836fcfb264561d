// The connection road with the quote station running as a program of its own: a terminal folder
// without code lists whose "Communication.ini" names the station connects on its reconnect timer,
// logs in, takes the markets from the initial packets, sends a view's quote request and gets the
// answers pushed again with changing prices; the station stops (the loss shows in the indicator
// and the status text), the timer connects again when it is back, and the stored K-lines stay
// whole. The reconnect timers run on the manual clock; the network and the station need real
// time, so the waits pump (bounded).
#include "PageFrameFixture.h"

#include "chartbase/PublicData.h"
#include "foundation/IniAccess.h"
#include "foundation/WindowStyleConfig.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "pageframe/PageCommands.h"
#include "pageframe/ScopedHostRoles.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/LocalDiskLink.h"
#include "market/CodeListFile.h"
#include "market/CommSiteSettings.h"
#include "testing/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include "companions/RecvSend/PacketTypes.h"

namespace {

namespace qs = quoteserver_testing;

// The station's data tree, written once for the suite outside the test's program folder.
std::string& TreeFolder() {
  static std::string folder;
  return folder;
}

// A quote request as the report sends it: an empty first unit, then the codes; 6 at 18 (a list
// with 0 there is a chart's, which the station answers with pushes of their own type).
Packet QuoteRequest(const std::vector<CodeInfo>& codes, DWORD requester) {
  Packet p(20 + 8 * (codes.size() + 1), 0);
  const WORD type = PACKET_QUOTES;
  const SHORT count = (SHORT)(codes.size() + 1), word = 6;
  memcpy(p.data(), &type, 2);
  memcpy(&p[4], &requester, 4);
  memcpy(&p[8], &codes[0], 8);
  memcpy(&p[16], &count, 2);
  memcpy(&p[18], &word, 2);
  for (size_t i = 0; i < codes.size(); ++i) memcpy(&p[28 + 8 * i], &codes[i], 8);
  return p;
}

// The latest prices of a quote answer's records, in order.
std::vector<int> LatestPrices(const Packet& answer) {
  std::vector<int> prices;
  SHORT count;
  memcpy(&count, &answer[16], 2);
  size_t at = 20;
  for (int i = 0; i < count && at + 32 <= answer.size(); ++i) {
    WORD market;
    memcpy(&market, &answer[at], 2);
    const size_t size = (market & 0x000F) == 0 ? 80 : 112;
    if (market == 0 || at + 32 + size > answer.size()) break;
    int last;
    memcpy(&last, &answer[at + 44], 4);
    prices.push_back(last);
    at += 32 + size;
  }
  return prices;
}

// Where the points of a trend answer (0x0301) begin, after the latest quote.
constexpr size_t kTrendPointsAt = 156;

// A day's ticks (or another intraday type) of a stock: the code in the head and as the one unit.
Packet TickRequest(const CodeInfo& code, DWORD requester, WORD type = 0x0305) {
  Packet p(28, 0);
  const SHORT count = 1;
  memcpy(p.data(), &type, 2);
  memcpy(&p[4], &requester, 4);
  memcpy(&p[8], &code, 8);
  memcpy(&p[16], &count, 2);
  memcpy(&p[20], &code, 8);
  return p;
}

}  // namespace

class ConnectionRoadTest : public PageFrameTest {
 protected:
  static void SetUpTestSuite() {
    TreeFolder() = platform::MakeTempFolder("qv-station-");
    ASSERT_FALSE(TreeFolder().empty());
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove_all(TreeFolder(), ignored);
  }
  void SetUp() override {
    // The server list is there before the first page frame makes the connection sites; the data
    // roots of an earlier test's folder must not take this one's answers.
    ResetProgramDirCaches();
    ResetLocalDataRoots();
    ASSERT_TRUE(qs::StartStationForTerminal(station, TreeFolder()));
    PageFrameTest::SetUp();
    BindHostRoles<CStatusStripHost>(&host);
  }
  void TearDown() override {
    // The transport keeps the link's parameters while it is connected: disconnect before the
    // fixture forgets the handles and frees the sites.
    if (CCommLink* link = QuotesLink())
      if (link->HasHandle()) link->Disconnect();
    station.Stop();
    PumpMessages();
    BindHostRoles<CStatusStripHost>(nullptr);
    PageFrameTest::TearDown();
  }

  // Every file of the terminal's folder with its bytes.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    const std::filesystem::path root = m_folder.LinuxPath();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = std::filesystem::relative(entry.path(), root).string();
      files[name] = m_folder.Read(name);
    }
    return files;
  }
  CCommLink* QuotesLink() { return GetCommDataManager().GetSiteLink(COMM_CLASS_QUOTES); }
  // Ticks the reconnect timers until the quotes link is logged in (at most `ticks` seconds of the
  // manual clock).
  bool TickUntilConnected(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      clock.Advance(1000);
      PumpMessages();
      CCommLink* link = QuotesLink();
      // Waits while an attempt is under way (connecting or awaiting the login answer).
      PumpUntil([&] { return !link || link->GetConnectStatus(0) == 0; });
      if (link && link->HasHandle() && link->IsConnected()) return true;
    }
    return false;
  }
  // Sends the view's request through the page frame, as its collection pass does.
  void SendViewRequest(const Packet& request) {
    view->request = request;
    CPtrArray receivers, packets;
    CShortArray lengths;
    const int serial = (BYTE)NextRequestSerial(1);
    ASSERT_EQ(frame->CollectRequests(&receivers, serial, &packets, &lengths), 1);
    SendRequestBatch(serial, &packets, &lengths, nullptr, BATCH_SEND_NOW | BATCH_NO_CODE_LISTS, frame);
  }
  // The answers of a type and requester the view got since `from`.
  std::vector<Packet> AnswersOf(WORD type, DWORD requester, size_t from = 0) {
    std::vector<Packet> out;
    for (size_t i = from; i < view->answers.size(); ++i) {
      const Packet& a = view->answers[i].bytes;
      WORD t;
      DWORD r;
      if (a.size() < 20) continue;
      memcpy(&t, a.data(), 2);
      memcpy(&r, &a[4], 4);
      if (t == type && r == requester) out.push_back(a);
    }
    return out;
  }

  struct Host : CStatusStripHost {
    std::vector<float> indicator;
    void SetConnectionIndicator(float v) override { indicator.push_back(v); }
  } host;
  qs::QuoteServerProcess station;
};

TEST_F(ConnectionRoadTest, ConnectTakeMarketsAndPushedQuotesLoseTheServerAndReconnectWithStoredDataWhole) {
  GetCommDataManager().EnableReconnect(TRUE, -1, FALSE);
  ASSERT_TRUE(TickUntilConnected(5));

  // The login completes and the initial packets bring the station's markets, with their code lists.
  ASSERT_TRUE(PumpUntil([] {
    CStockList* sh = GetMarketList(0x1100);
    CStockList* sz = GetMarketList(0x1200);
    return sh && sz && sh->GetCount() > 100 && sz->GetCount() > 100;
  }));
  EXPECT_TRUE(m_folder.Exists("InitDat/4352.int"));
  CStockList* shanghai = GetMarketList(0x1100);
  std::vector<CodeInfo> codes;
  for (int i = 0; i < shanghai->GetCount() && codes.size() < 3; ++i)
    if (shanghai->GetStock(i)->m_code.wMarketType & 0x000F) codes.push_back(shanghai->GetStock(i)->m_code);  // shares, not indices

  // The view's quote request is answered, and every push answers it again with moving prices.
  const DWORD requester = 0x5151;
  SendViewRequest(QuoteRequest(codes, requester));
  ASSERT_TRUE(PumpUntil([&] { return !AnswersOf(0x0201, requester).empty(); }));
  const std::vector<int> first = LatestPrices(AnswersOf(0x0201, requester)[0]);
  ASSERT_EQ(first.size(), 3u);
  std::vector<int> latest = first;
  for (int push = 1; push <= 5 && latest == first; ++push) {
    ASSERT_TRUE(station.Push());
    ASSERT_TRUE(PumpUntil([&] { return AnswersOf(0x0201, requester).size() == (size_t)push + 1; }));
    const auto answer = AnswersOf(0x0201, requester).back();
    EXPECT_EQ(answer[2], AnswersOf(0x0201, requester)[0][2]);  // the serial of the request
    latest = LatestPrices(answer);
  }
  EXPECT_NE(latest, first);

  // A stock's ticks come over the connection and are stored in the terminal's files.
  const auto before = Snapshot();
  const Packet ticks = TickRequest(codes[0], 0x6161);
  SendViewRequest(ticks);
  ASSERT_TRUE(PumpUntil([&] { return !AnswersOf(0x0305, 0x6161).empty(); }));
  std::map<std::string, std::string> stored;
  for (const auto& [name, bytes] : Snapshot())
    if (name.find("FenshiDat") == std::string::npos && (!before.count(name) || before.at(name) != bytes))
      stored[name] = bytes;
  ASSERT_FALSE(stored.empty());
  auto storedNow = [&] {
    const auto now = Snapshot();
    std::map<std::string, std::string> same;
    for (const auto& [name, bytes] : stored)
      if (now.count(name)) same[name] = now.at(name);
    return same;
  };

  // The stock's trend points of the day, stored in the market's intraday cache, as the local
  // store serves them back.
  const Packet trend = TickRequest(codes[0], 0x7171, 0x0301);
  SendViewRequest(trend);
  ASSERT_TRUE(PumpUntil([&] { return !AnswersOf(0x0301, 0x7171).empty(); }));
  auto localTrend = [&] {
    auto answers = ServeFromLocalStore(trend.data(), (int)trend.size());
    return answers.size() == 1 ? answers[0] : Packet();
  };
  const Packet dayPoints = localTrend();
  ASSERT_GT(dayPoints.size(), 100u);
  const Packet sent = AnswersOf(0x0301, 0x7171)[0];
  EXPECT_EQ(Packet(dayPoints.begin() + 16, dayPoints.end()), Packet(sent.begin() + 16, sent.end()));

  view->request = QuoteRequest(codes, requester);  // what the view shows

  // The station stops: the connection is lost, the indicator and the status text say so.
  host.indicator.clear();
  ASSERT_TRUE(station.Stop());
  ASSERT_TRUE(PumpUntil([&] { return !QuotesLink()->IsConnected(); }));
  PumpUntil([&] { return !host.indicator.empty(); });
  ASSERT_FALSE(host.indicator.empty());
  EXPECT_FLOAT_EQ(host.indicator.back(), -1.0f);
  CString status;
  GetCommDataManager().GetConnectStatusText(status);
  EXPECT_NE(status.Find("断开"), -1) << (LPCSTR)status;
  // Attempts while it is away fail and change nothing stored.
  EXPECT_FALSE(TickUntilConnected(3));
  EXPECT_EQ(storedNow(), stored);

  // Back on its port: the timer connects again, the markets come again, quotes flow again.
  const int port = station.Port();
  ASSERT_TRUE(station.Start(TreeFolder(), port));
  ASSERT_TRUE(TickUntilConnected(30));
  GetCommDataManager().GetConnectStatusText(status);
  EXPECT_NE(status.Find("连接"), -1) << (LPCSTR)status;
  // The page asks for its data again once the markets are in: the new connection's pushes reach
  // the view without the view asking.
  const size_t seen = view->answers.size();
  ASSERT_TRUE(PumpUntil([&] {
    clock.Advance(REQUEST_BATCH_DELAY);  // the re-request goes out on the batch timer
    return !AnswersOf(0x0201, requester, seen).empty();
  }));
  const size_t answered = AnswersOf(0x0201, requester, seen).size();
  ASSERT_TRUE(station.Push());
  ASSERT_TRUE(PumpUntil([&] { return AnswersOf(0x0201, requester, seen).size() > answered; }));
  EXPECT_EQ(LatestPrices(AnswersOf(0x0201, requester, seen).back()).size(), 3u);

  // The ticks stored before the loss are whole, the day's points are still in the intraday
  // cache, and storing the ticks again gives the same files.
  EXPECT_EQ(storedNow(), stored);
  // (the answer's head carries the latest quote, which the pushes moved; the points follow it)
  const Packet kept = localTrend();
  ASSERT_EQ(kept.size(), dayPoints.size());
  EXPECT_EQ(Packet(kept.begin() + kTrendPointsAt, kept.end()), Packet(dayPoints.begin() + kTrendPointsAt, dayPoints.end()));
  SendViewRequest(ticks);
  ASSERT_TRUE(PumpUntil([&] { return AnswersOf(0x0305, 0x6161, seen).size() == 1; }));
  EXPECT_EQ(storedNow(), stored);
}

// The link flags of a batch decide which ends serve it: the network station, the local store, or
// both; with no live connection the store serves it whatever the option says.
TEST_F(ConnectionRoadTest, EachRoadOfTheLinkFlagsReachesItsOwnEnds) {
  GetCommDataManager().EnableReconnect(TRUE, -1, FALSE);
  ASSERT_TRUE(TickUntilConnected(5));
  ASSERT_TRUE(PumpUntil([] { return GetMarketList(0x1100) && GetMarketList(0x1100)->GetCount() > 100; }));
  CStockList* shanghai = GetMarketList(0x1100);
  std::vector<CodeInfo> codes;
  for (int i = 0; i < shanghai->GetCount() && codes.size() < 2; ++i)
    if (shanghai->GetStock(i)->m_code.wMarketType & 0x000F) codes.push_back(shanghai->GetStock(i)->m_code);
  ASSERT_EQ(codes.size(), 2u);
  if (GetPublicData()->GetColorItems()->GetSize() == 0) GetPublicData()->BuildDefaultItems();
  COptionItem* readLocally = GetPublicData()->GetOptionItem(26209);  // "自动从本地盘读取数据"
  ASSERT_NE(readLocally, nullptr);
  const int local = GetLocalDiskLinkHandle();
  ASSERT_NE(local, 0);
  // Who answered each requester: the sender of every quote answer the view got.
  std::map<DWORD, std::vector<int>> senders;
  view->onAnswer = [&](const CommNotice* notice) {
    WORD type;
    DWORD requester;
    if (!notice->pData || notice->nReceived < 20) return;
    memcpy(&type, notice->pData, 2);
    memcpy(&requester, notice->pData + 4, 4);
    if (type == 0x0201) senders[requester].push_back(notice->nSender);
  };
  auto send = [&](DWORD requester, int linkFlags, int commClass = COMM_CLASS_QUOTES) {
    view->request = QuoteRequest(codes, requester);
    view->request[3] = (BYTE)(commClass << 2);
    CPtrArray receivers, packets;
    CShortArray lengths;
    const int serial = (BYTE)NextRequestSerial(1);
    frame->CollectRequests(&receivers, serial, &packets, &lengths);
    SendRequestBatch(serial, &packets, &lengths, nullptr, BATCH_SEND_NOW | BATCH_NO_CODE_LISTS | linkFlags, frame);
  };
  // The station answers in order: once a later request's answer is in, an earlier one's would be.
  DWORD fence = 0xF000;
  auto settle = [&] {
    send(++fence, 0);
    return PumpUntil([&] { return !senders[fence].empty(); });
  };

  // The quotes site logs in for the futures class as well, so it carries futures requests.
  CommThreadData* quotesSite = nullptr;
  ASSERT_EQ(GetCommDataManager().GetConnectedLink(COMM_CLASS_QUOTES, &quotesSite), QuotesLink());
  ASSERT_NE(quotesSite, nullptr);
  quotesSite->m_wLoginFlags |= LOGIN_FLAG_CLASS2;

  struct Road {
    const char* what;
    int flags, commClass;
    const char* option;
    bool network, store;
  };
  const int network = QuotesLink()->m_nHandle;
  const Road roads[] = {
      {"local only", LINK_LOCAL_ONLY, 1, "0", false, true},
      {"network and a local copy the option lets serve everything", LINK_ALSO_LOCAL, 1, "1", true, true},
      {"network and a local copy that serves information only", LINK_ALSO_LOCAL, 1, "0", true, false},
      {"network only", 0, 1, "1", true, false},
      {"a site of its own class carries it", LINK_OWN_CLASS_SITE, 1, "0", true, false},
      {"the quotes site carries a futures request", 0, 2, "0", true, false},
      {"only a site of its own class may carry it", LINK_OWN_CLASS_SITE, 2, "0", false, true},
  };
  DWORD requester = 0x100;
  for (const Road& road : roads) {
    readLocally->text = road.option;
    send(++requester, road.flags, road.commClass);
    ASSERT_TRUE(settle()) << road.what;
    std::vector<int> expected;
    if (road.store) expected.push_back(local);
    if (road.network) expected.push_back(network);
    std::vector<int> got = senders[requester];
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << road.what;
  }

  // No live link: the store serves everything, the option notwithstanding.
  readLocally->text = "0";
  ASSERT_TRUE(station.Stop());
  ASSERT_TRUE(PumpUntil([&] { return !QuotesLink()->IsConnected(); }));
  send(++requester, 0);
  PumpMessages();
  EXPECT_EQ(senders[requester], std::vector<int>{local});
  readLocally->text = "1";
}

// The terminal's way with pages: opening makes a frame, closing the others sends each one
// WM_CLOSE, which frees it at once.
class CClosingPagesHost : public CPageRegistryHost {
public:
  std::function<CQvChildFrame*()> open;
  std::vector<CString> opened;
  CQvChildFrame* OpenPageWithStock(CQvChildFrame*, LPCSTR name, const CodeInfo*) override {
    opened.push_back(name);
    return open();
  }
  void CloseOtherPages(CQvChildFrame* keep) override {
    CWnd* main = AfxGetMainWnd();
    std::vector<HWND> frames;
    for (HWND child = ::GetWindow(static_cast<CMDIFrameWnd*>(main)->m_hWndMDIClient, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT))
      frames.push_back(child);
    SetClosingAllPages(TRUE);
    for (HWND child : frames)
      if (child != keep->m_hWnd && ::IsWindow(child)) ::SendMessage(child, WM_CLOSE, 0, 0);
    SetClosingAllPages(FALSE);
  }
};

TEST_F(ConnectionRoadTest, ReconnectingOpensTheStylesDefaultPageAndTheNewPageFinishesTheReconnection) {
  GetCommDataManager().EnableReconnect(TRUE, -1, FALSE);
  ASSERT_TRUE(TickUntilConnected(5));
  CWindowStyleRecord style;
  style.strDefaultPage = "我的页面";
  const CString styles = GetSpecialPath(SF_SETTING) + "windowstyle.ini";
  WriteProfileStringValue("页面风格", "当前风格", "重连风格", styles);
  WriteProfileStringValue("重连风格", "风格ID", "3", styles);
  ASSERT_TRUE(GetWindowStyleConfig()->WriteStyle("重连风格", &style));

  CClosingPagesHost pages;
  CQvChildFrame* opened = nullptr;
  pages.open = [&] { return opened = OpenFrame(); };
  ScopedHostRoles<CPageRegistryHost> bound(&pages);
  const HWND old = frame->m_hWnd;
  CQvChildFrame* other = OpenFrame();  // a third page, closed before the default page opens
  const HWND otherWnd = other->m_hWnd;

  // The command's own frame stays alive until its handler is over.
  frame->SendMessage(WM_COMMAND, 30004);
  ASSERT_EQ(pages.opened, std::vector<CString>{"我的页面"});
  ASSERT_NE(opened, nullptr);
  EXPECT_FALSE(::IsWindow(otherWnd));
  EXPECT_TRUE(::IsWindow(old));
  // Then the new page closes it and reconnects; under the sanitizers a freed frame touched fails.
  PumpMessages();
  frame = nullptr;
  view = nullptr;
  EXPECT_FALSE(::IsWindow(old));
  ASSERT_TRUE(::IsWindow(opened->m_hWnd));
  EXPECT_TRUE(TickUntilConnected(30));
}
