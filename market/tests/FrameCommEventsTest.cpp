// The page frame's side of connection events beyond the answers themselves: the floating data
// window, the status tip's place, refreshed negative-index lists, the transport's idle pump and
// relay mode, where the connections are opened elsewhere and only their notices come here.
#include "companions/Companions.h"
#include "foundation/ProgramPaths.h"
#include "market/ClassTables.h"
#include "market/CommSiteSettings.h"
#include "market/FloatingDataWindow.h"
#include "market/NegativeIndex.h"
#include "market/QvChildFrameComm.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"
#include "win32/Windows.h"

#include "CommTestSupport.h"
#include "PacketBuilders.h"

#include <gtest/gtest.h>

#include <thread>
#include "globals/Messages.h"

namespace {

constexpr int kEventsQuotesHandle = 77;
constexpr int kLocalDiskHandle = 90;

struct Tip {
  int x, y;
  CString title, text;
};

// The frame owns its endpoint as the page frame does, and answers its hooks.
class EventFrame : public CQvFrameServices {
public:
  explicit EventFrame(HWND window, CCommDataManager* manager = nullptr) : comm(window, manager, this) {}
  CQvChildFrameComm comm;
  std::vector<WORD> viewed;
  std::vector<Tip> tips;
  std::vector<CommProgressState> windowStates;  // as the progress window followed them

  void UpdateProgressWindow(const CommProgressState& progress) override { windowStates.push_back(progress); }
  void DispatchAnswer(CommNotice* n) override { viewed.push_back(*(const WORD*)n->pData); }
  BOOL IsLocalDiskSender(int sender) override { return sender == kLocalDiskHandle; }
  void ShowDataTip(int x, int y, const CString& title, const CString& text) override {
    tips.push_back({x, y, title, text});
  }
};

// What the floating window saw: the answer type and how many answers the views had by then.
struct FloatingSeen {
  WORD type;
  size_t viewedBefore;
};
std::vector<FloatingSeen> g_floatingSeen;
EventFrame* g_eventsFrame = nullptr;

LRESULT CALLBACK FloatingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == g_nMsgTevCommData && wParam == 0) {
    const auto* notice = reinterpret_cast<const CommNotice*>(lParam);
    g_floatingSeen.push_back({*(const WORD*)notice->pData, g_eventsFrame ? g_eventsFrame->viewed.size() : 0});
    return 1;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

std::vector<UINT> g_hostMessages;

LRESULT CALLBACK EventsHostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER) g_hostMessages.push_back(message);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

struct FrameCommEventsTest : ::testing::Test {
  platform::TempFolder folder;
  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  HWND host = nullptr;
  CCommDataManager manager;
  EventFrame* frame = nullptr;

  void SetUp() override {
    ResetProgramDirCaches();
    RegisterCompanions();
    g_hostMessages.clear();
    g_floatingSeen.clear();
    host = CreateCommTestHost(EventsHostProc, "FrameEventsHost");
    ASSERT_NE(host, nullptr);
    MoveWindow(host, 100, 200, 300, 150, FALSE);
    manager.SetTimersOnCreate(FALSE);
  }
  void TearDown() override {
    SetFloatingDataWindow(nullptr);
    for (int c = 1; c <= 6; ++c)
      if (CCommLink* link = manager.GetSiteLink(c)) link->m_nHandle = 0;
    manager.FreeSites();
    delete frame;
    g_eventsFrame = nullptr;
    PumpMessages();
    DestroyWindow(host);
    SetClassState(-1, 0);
    ResetProgramDirCaches();
  }
  // A quotes site whose link holds a made-up handle and names a server.
  void MakeQuotesSite(BOOL hongKong = FALSE) {
    ASSERT_EQ(manager.CreateSites(host, 0, TRUE, FALSE, FALSE, FALSE, hongKong, FALSE, FALSE, nullptr),
              hongKong ? 2 : 1);
    CCommLink* link = manager.GetSiteLink(COMM_CLASS_QUOTES);
    ASSERT_NE(link, nullptr);
    strcpy(link->m_params.szName, "行情一");
    strcpy(link->m_params.szAddress, "127.0.0.1");
    link->m_params.wPort = 1;
    link->m_nHandle = kEventsQuotesHandle;
    frame = new EventFrame(host, &manager);
    g_eventsFrame = frame;
  }
  static CommNotice Data(Packet& p, int sender = kEventsQuotesHandle) { return DataNotice(p, sender); }
  static CommNotice Event(int event, int sender, int value = LOGIN_QUOTES) { return EventNotice(event, sender, value); }
};

TEST_F(FrameCommEventsTest, FloatingDataWindowSeesNetworkAnswersBeforeTheViews) {
  MakeQuotesSite();
  HWND floating = CreateCommTestHost(FloatingProc, "FloatingDataTest");
  SetFloatingDataWindow(floating);
  struct Case {
    const char* what;
    WORD type;
    int sender;
    bool seen;
  };
  const Case cases[] = {
      {"network answer", 0x0201, kEventsQuotesHandle, true},
      {"local-disk answer", 0x0202, kLocalDiskHandle, false},
      {"type below the answer range", 0x0050, kEventsQuotesHandle, false},
  };
  for (const Case& c : cases) {
    g_floatingSeen.clear();
    frame->viewed.clear();
    Packet p = MakeAnswer(c.type, 0, 40);
    CommNotice n = Data(p, c.sender);
    frame->comm.OnCommNotice(0, &n);
    ASSERT_EQ(g_floatingSeen.size(), c.seen ? 1u : 0u) << c.what;
    if (c.seen) {
      EXPECT_EQ(g_floatingSeen[0].type, c.type) << c.what;
      EXPECT_EQ(g_floatingSeen[0].viewedBefore, 0u) << c.what;
      EXPECT_EQ(frame->viewed.size(), 1u) << c.what;
    }
  }
  // A window that is gone is passed over.
  DestroyWindow(floating);
  g_floatingSeen.clear();
  Packet p = MakeAnswer(0x0201, 0, 40);
  CommNotice n = Data(p);
  frame->comm.OnCommNotice(0, &n);
  EXPECT_TRUE(g_floatingSeen.empty());
  EXPECT_EQ(GetFloatingDataWindow(), nullptr);
}

TEST_F(FrameCommEventsTest, StatusTipShowsOnceBesideTheFramesLowerRightCorner) {
  MakeQuotesSite();
  CommNotice failed = Event(COMM_EVENT_FAILED, kEventsQuotesHandle);
  failed.pszError = "密码错误";
  frame->comm.OnCommNotice(0, &failed);
  EXPECT_TRUE(frame->tips.empty());  // only when asked for

  manager.m_byStatusTip = 1;
  frame->comm.OnCommNotice(0, &failed);
  ASSERT_EQ(frame->tips.size(), 1u);
  EXPECT_EQ(frame->tips[0].x, 395);
  EXPECT_EQ(frame->tips[0].y, 332);
  EXPECT_EQ(frame->tips[0].title, "连接/断开");
  EXPECT_EQ(frame->tips[0].text, "行情一：密码错误");
  EXPECT_EQ(manager.m_byStatusTip, 0);
  frame->comm.OnCommNotice(0, &failed);
  EXPECT_EQ(frame->tips.size(), 1u);
}

// A received list file is read again on its market's next load, whether the answer names the
// market itself or the list file without its extension.
TEST_F(FrameCommEventsTest, ReceivedNegativeIndexFileIsReloadedOnTheNextLoad) {
  MakeQuotesSite();
  const CString setting = GetSpecialPath(SF_SETTING);
  folder.Write("Setting/NegativeIndex.ini", "[SHOWVALUE]\r\n1100=\r\n1200=sz.ini\r\n");
  struct Case {
    const char* what;
    WORD market;
    const char* file;
    const char* path;  // at offset 224 of the file answer
  };
  const Case cases[] = {
      {"named by its market", 0x1100, "Setting/1100.ini", "Setting\\1100"},
      {"named by its list file", 0x1200, "Setting/sz.ini", "c:\\data\\SZ"},
  };
  for (const Case& c : cases) folder.Write(c.file, "[INFO]\r\nA=x=old\r\n");
  LoadNegativeIndexSettings();
  for (const Case& c : cases) {
    ASSERT_GT(LoadNegativeIndexList(c.market, TRUE), 0) << c.what;
    folder.Write(c.file, "[INFO]\r\nA=x=new\r\n");
    EXPECT_EQ(LoadNegativeIndexList(c.market, TRUE), 0) << c.what;  // loaded already
    CString text;
    GetNegativeIndexText("A-x", c.market, text);
    EXPECT_EQ(text, "old") << c.what;

    Packet p = MakeAnswer(0x0505, 0, 420, 0);
    strcpy((char*)&p[224], c.path);
    CommNotice n = Data(p);
    frame->comm.OnCommNotice(0, &n);
    EXPECT_GT(LoadNegativeIndexList(c.market, TRUE), 0) << c.what;
    GetNegativeIndexText("A-x", c.market, text);
    EXPECT_EQ(text, "new") << c.what;
  }
  // A path that names no listed market changes nothing; one cut short is not read past its end.
  Packet other = MakeAnswer(0x0505, 0, 420, 0);
  strcpy((char*)&other[224], "Setting\\1300");
  CommNotice n = Data(other);
  frame->comm.OnCommNotice(0, &n);
  EXPECT_EQ(LoadNegativeIndexList(0x1100, TRUE), 0);
  EXPECT_EQ(LoadNegativeIndexList(0x1200, TRUE), 0);
  Packet cut = MakeAnswer(0x0505, 0, 226, 'A');
  CommNotice shortNotice = Data(cut);
  frame->comm.OnCommNotice(0, &shortNotice);
  LoadNegativeIndexSettings();
}

// The start-up progress window opens at the first connecting notice and closes at the first
// complete answer after which no site still waits, unless it watches answers or is held open.
TEST_F(FrameCommEventsTest, ProgressWindowLivesFromConnectingUntilNoSiteWaits) {
  MakeQuotesSite(TRUE);  // the Hong Kong site has no connection yet and still waits
  CommNotice connecting = Event(COMM_EVENT_CONNECTING, kEventsQuotesHandle);
  frame->comm.OnCommData(0, (LPARAM)&connecting);
  ASSERT_FALSE(frame->windowStates.empty());
  EXPECT_TRUE(frame->windowStates.back().bExists);
  EXPECT_EQ(frame->windowStates.back().strStatus, "行情一:正在尝试连接...");

  struct Step {
    const char* what;
    WORD type;
    BOOL watch;
    int mode;
    BOOL open;
  };
  const Step steps[] = {
      {"index summaries never close it", 0x0A02, FALSE, 0, TRUE},
      {"the Hong Kong site is counted first", 0x0201, FALSE, 0, TRUE},
      {"watching answers keeps it", 0x0201, TRUE, 0, TRUE},
      {"mode 999 keeps it", 0x0201, FALSE, 999, TRUE},
      {"nothing waits any more", 0x0201, FALSE, 0, FALSE},
  };
  for (const Step& step : steps) {
    frame->comm.m_progress.bWatchAnswers = step.watch;
    frame->comm.m_progress.nMode = step.mode;
    frame->comm.m_progress.strStatus = "before";
    Packet p = MakeAnswer(step.type, 0, 40);
    CommNotice n = Data(p);
    frame->comm.OnCommData(0, (LPARAM)&n);
    const CommProgressState& shown = frame->windowStates.back();
    EXPECT_EQ(shown.bExists, step.open) << step.what;
    if (step.open) {
      EXPECT_EQ(shown.strStatus, step.watch ? "before" : "行情一:初始化传输完成") << step.what;
    }
  }
}

class IdleApp : public CWinApp {
public:
  std::vector<LONG> counts;
  HWND postTo = nullptr;  // a message arrives during the second idle call
  BOOL OnIdle(LONG count) override {
    counts.push_back(count);
    if (count == 1 && postTo) PostMessage(postTo, WM_USER + 5, 0, 0);
    return count < 2;
  }
};

TEST_F(FrameCommEventsTest, PumpEventIdlesWhileNothingWaitsThenProcessesOneMessage) {
  MakeQuotesSite();
  PumpMessages();
  IdleApp app;
  CommNotice pump = Event(COMM_EVENT_PUMP, kEventsQuotesHandle);

  EXPECT_EQ(frame->comm.OnCommNotice(0, &pump), 0);
  EXPECT_EQ(app.counts, (std::vector<LONG>{0, 1, 2}));

  app.counts.clear();
  app.postTo = host;
  EXPECT_EQ(frame->comm.OnCommNotice(0, &pump), 1);
  EXPECT_EQ(app.counts, (std::vector<LONG>{0, 1}));
  EXPECT_EQ(g_hostMessages, (std::vector<UINT>{WM_USER + 5}));

  // With messages waiting there is no idling, and one message is taken per event.
  app.counts.clear();
  app.postTo = nullptr;
  g_hostMessages.clear();
  PostMessage(host, WM_USER + 6, 0, 0);
  PostMessage(host, WM_USER + 7, 0, 0);
  EXPECT_EQ(frame->comm.OnCommNotice(0, &pump), 1);
  EXPECT_TRUE(app.counts.empty());
  EXPECT_EQ(g_hostMessages, (std::vector<UINT>{WM_USER + 6}));
  PumpMessages();

  // A quit is left for the application's own loop.
  PostQuitMessage(3);
  EXPECT_EQ(frame->comm.OnCommNotice(0, &pump), 0);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, (UINT)WM_QUIT);
  EXPECT_EQ((int)msg.wParam, 3);
}

TEST_F(FrameCommEventsTest, RelayModeTakesHandlesFromLoginNoticesAndPostsTheLogin) {
  CCommSiteSettings settings;
  ServerRecord server{};
  strcpy(server.params.szName, "行情一");
  strcpy(server.params.szAddress, "127.0.0.1");
  server.params.wPort = 9;
  ASSERT_TRUE(settings.WriteServerRecord("行情一", &server, GetCommunicationIniPath()));
  SiteCommonRecord sc{};
  strcpy(sc.szServer[0], "行情一");
  ASSERT_TRUE(settings.WriteSiteCommon(&sc, GetCommunicationIniPath()));

  manager.SetTimersOnCreate(TRUE);
  ASSERT_EQ(manager.CreateSites(host, 0, TRUE, FALSE, FALSE, FALSE, TRUE, FALSE, TRUE, nullptr), 2);
  EXPECT_TRUE(manager.IsRelay());
  CommThreadData* quotes = manager.FindSite(COMM_CLASS_QUOTES);
  ASSERT_NE(quotes->m_pLink, nullptr);
  EXPECT_EQ(quotes->m_nTimer, 0u);                      // connections are opened elsewhere
  EXPECT_EQ((int)quotes->m_pLink->m_params.wPort, 0);  // and their servers chosen there
  frame = new EventFrame(host, &manager);
  g_eventsFrame = frame;

  // The login notice names the class; its sender becomes the class's handle.
  CommNotice login = Event(COMM_EVENT_LOGGEDIN, 501, COMM_CLASS_HONGKONG);
  EXPECT_EQ(frame->comm.OnCommData(0, (LPARAM)&login), 1);
  EXPECT_TRUE(manager.GetSiteLink(COMM_CLASS_HONGKONG)->IsHandle(501));
  EXPECT_EQ(login.nValue, LOGIN_HONGKONG);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, host, g_nMsgGetTevMain, g_nMsgGetTevMain, PM_REMOVE));
  EXPECT_EQ(msg.wParam, (WPARAM)(g_nMsgGetTevMain + 103));
  EXPECT_EQ(msg.lParam, (LPARAM)(LOGIN_HONGKONG << 16));

  // A class without a site here: dropped.
  CommNotice stray = Event(COMM_EVENT_LOGGEDIN, 502, COMM_CLASS_FOREX);
  EXPECT_EQ(frame->comm.OnCommData(0, (LPARAM)&stray), 0);
  EXPECT_FALSE(PeekMessage(&msg, host, g_nMsgGetTevMain, g_nMsgGetTevMain, PM_REMOVE));

  // Relayed notices may come from another thread; a plain manager refuses those.
  Packet p = MakeAnswer(0x0201, 0, 40);
  CommNotice data = Data(p, 501);
  std::thread([&] { frame->comm.OnCommData(0, (LPARAM)&data); }).join();
  EXPECT_EQ(frame->viewed, (std::vector<WORD>{0x0201}));

  CCommDataManager plain;
  plain.SetTimersOnCreate(FALSE);
  EventFrame plainFrame(host, &plain);
  ASSERT_EQ(plain.CreateSites(host, 0, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, nullptr), 1);
  plain.GetSiteLink(COMM_CLASS_QUOTES)->m_nHandle = 601;
  CommNotice other = Data(p, 601);
  LRESULT result = -1;
  std::thread([&] { result = plainFrame.comm.OnCommData(0, (LPARAM)&other); }).join();
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(plainFrame.viewed.empty());
  plainFrame.comm.OnCommData(0, (LPARAM)&other);
  EXPECT_EQ(plainFrame.viewed.size(), 1u);
  plain.GetSiteLink(COMM_CLASS_QUOTES)->m_nHandle = 0;
}

}  // namespace
