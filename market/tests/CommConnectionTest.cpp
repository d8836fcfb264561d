// The connection manager against the quote server on loopback: connect on the reconnect timer,
// log in, take the initial packets and answers, lose the connection and walk on to the next
// server; bad answers are dropped without harm. Timers run on a manual clock; the network is
// real, so the pump waits for it.
#include "companions/Companions.h"
#include "companions/QuoteServer/QuoteServer.h"
#include "companions/RecvSend/AnswerFolding.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "market/ClassTables.h"
#include "market/CommSiteSettings.h"
#include "market/PacketRoutines.h"
#include "market/QvChildFrameComm.h"
#include "CommTestSupport.h"
#include "PacketBuilders.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>
#include "globals/Messages.h"

namespace {

// The page frame of the test: owns its endpoint as the page frame does, keeps a copy of every
// answer its views would get and the event of every notice of its sites.
class TestFrame : public CQvFrameServices {
public:
  explicit TestFrame(HWND window, CCommDataManager* manager = nullptr) : comm(window, manager, this) {}
  CQvChildFrameComm comm;
  struct Seen {
    WORD type;
    DWORD requester;
    Packet bytes;
  };
  std::vector<Seen> answers;
  std::vector<int> events;
  std::vector<CString> prompts;

  int CountType(WORD type) const {
    int n = 0;
    for (const auto& a : answers) n += a.type == type;
    return n;
  }
  int CountEvent(int event) const {
    int n = 0;
    for (int e : events) n += e == event;
    return n;
  }

  void DispatchAnswer(CommNotice* notice) override {
    Seen s{};
    memcpy(&s.type, notice->pData, 2);
    memcpy(&s.requester, notice->pData + 4, 4);
    s.bytes.assign(notice->pData, notice->pData + notice->nReceived);
    answers.push_back(s);
  }
  void ShowPrompt(const CString& text) override { prompts.push_back(text); }
};

TestFrame* g_frame = nullptr;

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == g_nMsgTevCommData && g_frame) {
    // Notices of the sites (wParam 0); 1024-1026 are link commands.
    if (wParam == 0 && lParam) g_frame->events.push_back(reinterpret_cast<const CommNotice*>(lParam)->nEvent);
    return g_frame->comm.OnCommData(wParam, lParam);
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

struct CommConnectionTest : ::testing::Test {
  platform::TempFolder folder;
  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  companions::QuoteServer first, second;
  HWND host = nullptr;
  CString ini;
  TestFrame* frame = nullptr;

  void SetUp() override {
    ResetProgramDirCaches();
    RegisterCompanions();
    ini = GetCommunicationIniPath();
    ASSERT_NE(first.Start(), 0);
    ASSERT_NE(second.Start(), 0);
    host = CreateCommTestHost(HostProc);
    ASSERT_NE(host, nullptr);
    frame = new TestFrame(host);
    g_frame = frame;
    SetClassState(-1, 0);
    memset(&GetSiteCommonRecord(), 0, sizeof(SiteCommonRecord));
  }

  void TearDown() override {
    GetCommDataManager().FreeSites();
    Pump();
    g_frame = nullptr;
    delete frame;
    DestroyWindow(host);
    first.Stop();
    second.Stop();
    SetClassState(-1, 0);
    ResetProgramDirCaches();
  }

  void AddServer(const char* name, int port, const char* password = "pw") {
    ServerRecord r{};
    strncpy(r.params.szName, name, 127);
    strcpy(r.params.szAddress, "127.0.0.1");
    strcpy(r.params.szUserId, "trader");
    strncpy(r.params.szPassword, password, 63);
    r.params.wPort = (WORD)port;
    CCommSiteSettings settings;
    ASSERT_TRUE(settings.WriteServerRecord(name, &r, ini));
  }

  void WriteSiteCommon(const char* quotesServer, BYTE autoConnect) {
    SiteCommonRecord sc{};
    strcpy(sc.szServer[0], quotesServer);
    sc.byAutoConnect = autoConnect;
    CCommSiteSettings settings;
    ASSERT_TRUE(settings.WriteSiteCommon(&sc, ini));
  }

  static void Pump() { PumpMessages(); }

  void Tick(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      clock.Advance(1000);
      Pump();
    }
  }

  CommThreadData* QuotesSite() { return GetCommDataManager().FindSite(COMM_CLASS_QUOTES); }

  // Creates the quotes site and lets its timer connect it to the current server.
  void ConnectQuotes(companions::QuoteServer& server) {
    ASSERT_EQ(GetCommDataManager().CreateSites(host, 0, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, nullptr), 1);
    ASSERT_NE(QuotesSite(), nullptr);
    ASSERT_NE(QuotesSite()->m_pLink, nullptr);
    Tick();
    ASSERT_TRUE(PumpUntil([&] { return frame->CountEvent(COMM_EVENT_LOGGEDIN) == 1; }));
    EXPECT_EQ(server.Logins().size(), 1u);
  }
};

TEST_F(CommConnectionTest, QuotesConnectLogInTakeAnswersAndWalkOnWhenTheServerCloses) {
  AddServer("行情一", first.Port());
  AddServer("行情二", second.Port());
  WriteSiteCommon("行情一", 1);
  Packet initial = MakeAnswer(0x0101, 0, 64);
  first.AddInitialPacket(initial);
  first.AddInitialPacket(MakeCompressed(MakeAnswer(0x0A02, 0, 52, 0x22), 52));
  first.AddInitialPacket(MakeBundle({MakeAnswer(0x0201, 5, 40), MakeAnswer(0x0402, 6, 30)}));

  ConnectQuotes(first);
  const auto logins = first.Logins();
  EXPECT_EQ(logins[0].loginType, LOGIN_QUOTES);
  EXPECT_EQ(logins[0].user, "trader");
  // The login answer is taken: identity kept on the link and in the profile.
  EXPECT_EQ(QuotesSite()->m_pLink->m_params.wIdentity, (WORD)first.Port());
  EXPECT_EQ(GetQuotesServerIdentity(), first.Port());
  EXPECT_EQ(ReadProfileIntDefault("服务器标识", "行情一", 0, GetSpecialPath(SF_SETTING) + "Merowlind.ini"),
            first.Port());
  EXPECT_EQ(IsClassConnected(COMM_CLASS_QUOTES), 1);

  // Initial packets: plain, unpacked and split, each reaching the views whole.
  ASSERT_TRUE(PumpUntil([&] { return frame->answers.size() == 4; }));
  EXPECT_EQ(frame->answers[0].bytes, initial);
  EXPECT_EQ(frame->answers[1].type, 0x0A02);
  EXPECT_EQ(frame->answers[1].bytes.size(), 52u);
  EXPECT_EQ(frame->answers[2].type, 0x0201);
  EXPECT_EQ(frame->answers[2].requester, 5u);
  EXPECT_EQ(frame->answers[3].type, 0x0402);

  // A request goes out on the quotes link and its answer comes back to its requester.
  Packet request = MakeAnswer(0x0201, 0x4242, 28, 0);
  SHORT count = 1;
  memcpy(&request[16], &count, 2);
  WORD market = 0x1101;
  memcpy(&request[20], &market, 2);
  ASSERT_EQ(GetConnectionClassOfRequest(request.data(), 28), COMM_CLASS_QUOTES);
  CCommLink* link = GetCommDataManager().GetSiteLink(GetConnectionClassOfRequest(request.data(), 28));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->SendData(request.data(), (int)request.size()), 28);
  ASSERT_TRUE(PumpUntil([&] { return frame->answers.size() == 5; }));
  EXPECT_EQ(frame->answers[4].requester, 0x4242u);
  EXPECT_EQ(first.Requests().size(), 1u);

  // A live connection is probed every ten ticks.
  Tick(4);
  EXPECT_TRUE(PumpUntil([&] { return first.Probes() >= 1; }));

  // The server closes: the connection is lost and the next attempt goes to the next server.
  first.DropConnections();
  ASSERT_TRUE(PumpUntil([&] { return frame->CountEvent(COMM_EVENT_CLOSED) == 1; }));
  EXPECT_FLOAT_EQ(frame->comm.m_fIndicator, -1.0f);
  EXPECT_FALSE(link->IsConnected());
  for (int i = 0; i < 12 && second.Logins().empty(); ++i) {
    Tick();
    PumpUntil([&] { return !second.Logins().empty(); }, 50);
  }
  // On a loaded machine the login started by the last ticks may still be on its way.
  PumpUntil([&] { return !second.Logins().empty(); }, 5000);
  ASSERT_EQ(second.Logins().size(), 1u);
  EXPECT_EQ(first.Logins().size(), 1u);
  ASSERT_TRUE(PumpUntil([&] { return frame->CountEvent(COMM_EVENT_LOGGEDIN) == 2; }));
  EXPECT_EQ(QuotesSite()->m_strCurrentServer, "行情二");
  SiteCommonRecord sc{};
  CCommSiteSettings settings;
  ASSERT_TRUE(settings.ReadSiteCommon(&sc, ini));
  EXPECT_EQ(GetClassServerName(&sc, COMM_CLASS_QUOTES), "行情二");
}

TEST_F(CommConnectionTest, TruncatedAndMalformedAnswersAreDroppedWithoutHarm) {
  AddServer("行情一", first.Port());
  WriteSiteCommon("行情一", 1);
  ConnectQuotes(first);
  Packet good = MakeAnswer(0x0201, 9, 40);
  Packet sector = MakeAnswer(0x0408, 27190, 60);
  memcpy(&sector[16], "evil", 5);
  int huge = 100000;
  memcpy(&sector[48], &huge, 4);
  Packet config = MakeAnswer(PACKET_SERVER_CONFIG, 0, 300, 0);
  strcpy((char*)&config[20], "..\\..\\Communication.ini");
  int textLength = 1 << 20;
  memcpy(&config[276], &textLength, 4);
  std::vector<Packet> bad = {
      MakeBundle({MakeAnswer(0x0201, 1, 40), MakeAnswer(0x0201, 2, 40)}, 500),  // last part past the end
      MakeCompressed(MakeAnswer(0x0201, 3, 80), 81),                             // unpacks short
      MakeCompressed(MakeAnswer(0x0201, 3, 80), 0x7FFFFFFF),                     // absurd size
      Packet{0x01, 0x02},                                                       // shorter than a head
      MakeAnswer(LOGIN_QUOTES, 0, 20),                                          // login answer cut
      sector,                                                                   // length past the end
      config,                                                                   // text past the end
  };
  for (const auto& p : bad) first.SendToAll(p);
  first.SendToAll(good);
  ASSERT_TRUE(PumpUntil([&] { return frame->CountType(0x0201) >= 2; }));
  // Only the bundle's first part and the good answer reached the views.
  ASSERT_EQ(frame->CountType(0x0201), 2);
  EXPECT_EQ(frame->answers.back().requester, 9u);
  EXPECT_FALSE(folder.Exists("Block/evil.BLK"));
  EXPECT_TRUE(QuotesSite()->m_pLink->IsConnected());

  // A frame no peer sends ends the connection cleanly.
  Packet garbage(32, 0xEE);
  first.SendRawToAll(garbage);
  ASSERT_TRUE(PumpUntil([&] { return frame->CountEvent(COMM_EVENT_CLOSED) == 1; }));
  EXPECT_FALSE(QuotesSite()->m_pLink->IsConnected());
}

TEST_F(CommConnectionTest, RefusedLoginShowsTheTextAndAFinalRefusalStopsTheTimer) {
  AddServer("行情一", first.Port());
  WriteSiteCommon("行情一", 1);
  first.SetLoginMode(companions::QuoteServer::LoginMode::Refuse);
  ASSERT_EQ(GetCommDataManager().CreateSites(host, 0, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, nullptr), 1);
  Tick();
  ASSERT_TRUE(PumpUntil([&] { return frame->CountEvent(COMM_EVENT_FAILED) == 1; }));
  EXPECT_EQ(QuotesSite()->m_strLastError, "用户名或密码错误");
  EXPECT_EQ(frame->comm.m_progress.strStatus, "登陆失败,服务器行情一:用户名或密码错误");
  EXPECT_NE(QuotesSite()->m_nTimer, 0u);
  EXPECT_TRUE(frame->prompts.empty());

  first.SetLoginMode(companions::QuoteServer::LoginMode::RefuseFinal);
  for (int i = 0; i < 12 && frame->CountEvent(COMM_EVENT_FAILED) < 2; ++i) {
    Tick();
    PumpUntil([&] { return frame->CountEvent(COMM_EVENT_FAILED) == 2; }, 50);
  }
  ASSERT_EQ(frame->CountEvent(COMM_EVENT_FAILED), 2);
  EXPECT_EQ(QuotesSite()->m_nTimer, 0u);
  ASSERT_EQ(frame->prompts.size(), 1u);
  // Neither the password nor the user's secret reached a text the user sees.
  EXPECT_EQ(frame->comm.m_progress.strStatus.Find("pw"), -1);
}

TEST_F(CommConnectionTest, AStalledLoginIsGivenUpOnTheClockAndTheNextServerTried) {
  AddServer("行情一", first.Port());
  AddServer("行情二", second.Port());
  WriteSiteCommon("行情一", 1);
  first.SetLoginMode(companions::QuoteServer::LoginMode::Stall);
  ASSERT_EQ(GetCommDataManager().CreateSites(host, 0, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, nullptr), 1);
  Tick();
  ASSERT_TRUE(PumpUntil([&] { return first.Logins().size() == 1; }));
  // The attempt is under way for as long as the login may take.
  Tick(15);
  EXPECT_TRUE(second.Logins().empty());
  EXPECT_EQ(frame->CountEvent(COMM_EVENT_FAILED), 0);
  for (int i = 0; i < 30 && second.Logins().empty(); ++i) {
    Tick();
    PumpUntil([&] { return !second.Logins().empty(); }, 30);
  }
  EXPECT_EQ(second.Logins().size(), 1u);
  EXPECT_GE(frame->CountEvent(COMM_EVENT_FAILED), 1);
}

// A server that misbehaves in each way a hostile one can: the link survives it (or is dropped and
// says why), and once the server is good again the link is logged in and answers flow.
TEST_F(CommConnectionTest, AHostileServerDoesNoHarmAndTheLinkComesBackToAGoodOne) {
  using Hostility = companions::QuoteServer::Hostility;
  const companions::TransportLimits saved = companions::GetTransportLimits();
  companions::TransportLimits limits = saved;
  limits.heartbeatFloorMs = 0;  // the probes of the manual clock count at once
  companions::SetTransportLimits(limits);
  first.SetSlowPauseMs(200);  // a frame of 40 bytes takes eight seconds: longer than three probes
  first.SetFloodCount(50);
  AddServer("行情一", first.Port());
  WriteSiteCommon("行情一", 1);
  ConnectQuotes(first);
  const Hostility modes[] = {Hostility::Garbage,  Hostility::Mutate, Hostility::Cut,   Hostility::Oversize,
                             Hostility::Overcount, Hostility::Unasked, Hostility::Flood, Hostility::Reset,
                             Hostility::Slow,     Hostility::Silence};
  DWORD requester = 0x5000;
  for (Hostility mode : modes) {
    SCOPED_TRACE(companions::QuoteServer::HostilityName(mode));
    first.SetHostility(mode, 7);
    CCommLink* link = QuotesSite()->m_pLink;
    Packet request = MakeAnswer(0x0201, ++requester, 28, 0);
    link->SendData(request.data(), (int)request.size());
    // Slow and silent servers are found out by the link's probes, one every ten ticks.
    if (mode == Hostility::Slow || mode == Hostility::Silence) {
      for (int i = 0; i < 45 && link->IsConnected(); ++i) {
        Tick();
        PumpUntil([&] { return !link->IsConnected(); }, 20);
      }
      EXPECT_FALSE(link->IsConnected());
    } else {
      PumpUntil([&] { return !link->IsConnected(); }, 300);
    }
    first.SetHostility(Hostility::None);
    for (int i = 0; i < 40 && !link->IsConnected(); ++i) {
      Tick();
      PumpUntil([&] { return link->IsConnected(); }, 50);
    }
    ASSERT_TRUE(PumpUntil([&] { return link->IsConnected(); }, 5000));
    Packet good = MakeAnswer(0x0201, ++requester, 28, 0);
    ASSERT_EQ(link->SendData(good.data(), (int)good.size()), 28);
    ASSERT_TRUE(PumpUntil([&] { return !frame->answers.empty() && frame->answers.back().requester == requester; }));
  }
  // The transport said why it dropped the silent and the slow server.
  const std::string log = folder.Read("Setting/runlog.dat");
  EXPECT_NE(log.find("服务器长时间无响应"), std::string::npos);
  EXPECT_NE(log.find("数据帧未能按时收完"), std::string::npos);
  companions::SetTransportLimits(saved);
}

TEST_F(CommConnectionTest, FuturesWaitForTheQuotesConnection) {
  AddServer("行情一", first.Port());
  AddServer("期货一", second.Port());
  SiteCommonRecord sc{};
  strcpy(sc.szServer[0], "行情一");
  strcpy(sc.szServer[1], "期货一");
  sc.byAutoConnect = 1;
  CCommSiteSettings settings;
  ASSERT_TRUE(settings.WriteSiteCommon(&sc, ini));
  first.SetLoginMode(companions::QuoteServer::LoginMode::Stall);
  ASSERT_EQ(GetCommDataManager().CreateSites(host, 0, TRUE, FALSE, TRUE, FALSE, FALSE, FALSE, FALSE, nullptr), 2);
  Tick(3);
  // The quotes login must have reached its server (and stalled there) before the mode changes.
  ASSERT_TRUE(PumpUntil([&] { return first.Logins().size() == 1; }));
  PumpUntil([&] { return !second.Logins().empty(); }, 200);
  EXPECT_TRUE(second.Logins().empty());
  // Once quotes are in, futures connect on their next tick.
  first.SetLoginMode(companions::QuoteServer::LoginMode::Answer);
  GetCommDataManager().ConnectSite(COMM_CLASS_QUOTES, TRUE, 0, nullptr, 0);
  // The configuration worker's polls move the manual clock, so futures may already be on their way.
  ASSERT_TRUE(PumpUntil([&] { return frame->CountEvent(COMM_EVENT_LOGGEDIN) >= 1; }));
  Tick();
  ASSERT_TRUE(PumpUntil([&] { return second.Logins().size() == 1; }));
  EXPECT_EQ(second.Logins()[0].loginType, LOGIN_FUTURES);
}

}  // namespace
