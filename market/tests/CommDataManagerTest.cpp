// The connection manager's walk through a class's servers, manual switching, the status text,
// the data-server class and life without the transport library.
#include "companions/Companions.h"
#include "companions/QuoteServer/QuoteServer.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "market/ClassTables.h"
#include "market/CommDataManager.h"
#include "market/CommSiteSettings.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"
#include "win32/LibLoader.h"
#include "win32/Windows.h"

#include "CommTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Each test gets its own temporary folder, manual clock, host window and connection manager. A
// test writes server records and the site common record to the ini file, creates sites from them,
// then drives the manager by ticks, Reconnect, ConnectSite or menu commands, and checks the link,
// the site and the ini file. Timers move only with the manual clock and fire while messages are
// pumped, but sockets work in real time, so a test that needs a network result must wait for it
// besides ticking. The global site common record and the module registry outlive a test, so they
// are put back between tests.
struct CommDataManagerTest : ::testing::Test {
  platform::TempFolder folder;
  platform::ManualClock clock;
  // Must stay declared after clock: members are destroyed in reverse order, so the override ends
  // before the clock it refers to is gone.
  platform::ScopedClock useClock{clock};
  HWND host = nullptr;
  CString ini;
  CCommDataManager manager;

  void SetUp() override {
    // Comes before GetCommunicationIniPath, so that the path is worked out for this test's folder
    // and not for one remembered from an earlier test.
    ResetProgramDirCaches();
    RegisterCompanions();
    ini = GetCommunicationIniPath();
    host = CreateCommTestHost();
    // The record is shared by the whole process; zeroing it keeps one test's server names and
    // flags out of the next.
    memset(&GetSiteCommonRecord(), 0, sizeof(SiteCommonRecord));
  }
  void TearDown() override {
    // The order matters: sites go first, then the pump takes what they left in the queue while the
    // host window still exists. Some tests have already freed their sites, so FreeSites has to
    // bear a second call.
    manager.FreeSites();
    Pump();
    DestroyWindow(host);
    ResetProgramDirCaches();
  }

  // User and password stay empty because the record starts zeroed. A failed ASSERT leaves only
  // this helper, not the test that called it.
  void AddServer(const char* name, int port) {
    ServerRecord r{};
    strncpy(r.params.szName, name, 127);
    strcpy(r.params.szAddress, "127.0.0.1");
    r.params.wPort = (WORD)port;
    ASSERT_TRUE(CCommSiteSettings().WriteServerRecord(name, &r, ini));
  }
  // Slot 0 belongs to the quotes class, since slots are the class number less one. The whole
  // record is written, so the server names of the other classes become empty.
  void WriteSiteCommon(const char* quotesServer, BYTE autoConnect) {
    SiteCommonRecord sc{};
    strcpy(sc.szServer[0], quotesServer);
    sc.byAutoConnect = autoConnect;
    ASSERT_TRUE(CCommSiteSettings().WriteSiteCommon(&sc, ini));
  }
  static void Pump() { PumpMessages(); }
  // Both steps are needed: advancing the clock makes a timer due, and pumping runs it.
  void Tick() {
    clock.Advance(1000);
    Pump();
  }
  // Reads the ini file afresh instead of asking the manager, so a switch that was made in memory
  // but not saved is noticed.
  CString CurrentQuotesServer() {
    SiteCommonRecord sc{};
    CCommSiteSettings().ReadSiteCommon(&sc, ini);
    return GetClassServerName(&sc, COMM_CLASS_QUOTES);
  }
};

// Ports of servers that were started and stopped: nothing listens there.
int DeadPort() {
  companions::QuoteServer server;
  const int port = server.Start();
  server.Stop();
  return port;
}

// The record names 行情一, yet the first attempt is expected at 行情二: here the walk steps on before it
// connects. After 行情三 it wraps round to 行情一, and the fourth pass shows that it keeps going.
TEST_F(CommDataManagerTest, FailedAttemptsWalkTheServersOneByOneAndRecordEachStep) {
  AddServer("行情一", DeadPort());
  AddServer("行情二", DeadPort());
  AddServer("行情三", DeadPort());
  WriteSiteCommon("行情一", 0);
  ASSERT_EQ(manager.CreateSites(host, 0, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, nullptr), 1);
  CommThreadData* site = manager.FindSite(COMM_CLASS_QUOTES);
  ASSERT_NE(site, nullptr);
  ASSERT_NE(site->m_nTimer, 0u);
  const char* expected[] = {"行情二", "行情三", "行情一", "行情二"};
  for (const char* name : expected) {
    // The first tick connects; the attempt then waits out its countdown of ten ticks.
    Tick();
    EXPECT_EQ(site->m_strCurrentServer, name);
    // The step is saved as soon as the attempt starts, not once it succeeds; no server here ever
    // answers.
    EXPECT_EQ(CurrentQuotesServer(), name);
    EXPECT_STREQ(site->m_pLink->m_params.szName, name);
    EXPECT_EQ(site->m_byProgress, 0);
    // The refusal comes back in real time before the countdown runs out.
    for (int i = 0; i < 5000 && site->m_pLink->GetConnectStatus(0) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // One tick for the attempt and ten for the countdown make eleven simulated seconds per server,
    // so the first tick of the next pass starts the next attempt. One tick more or less would
    // shift every later name.
    for (int i = 0; i < 10; ++i) Tick();
  }
}

TEST_F(CommDataManagerTest, ReconnectTogglesOrSwitchesToTheNamedServer) {
  companions::QuoteServer one, two;
  AddServer("行情一", one.Start());
  AddServer("行情二", two.Start());
  WriteSiteCommon("行情一", 1);
  // Has to precede CreateSites, which is where the timers would be set. The connections below then
  // come from the Reconnect calls alone.
  manager.SetTimersOnCreate(FALSE);
  ASSERT_EQ(manager.CreateSites(host, 0, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, nullptr), 1);
  CCommLink* link = manager.GetSiteLink(COMM_CLASS_QUOTES);
  ASSERT_NE(link, nullptr);
  auto waitFor = [](auto done) { return PumpUntil(done); };
  manager.Reconnect(COMM_CLASS_QUOTES, "行情一");  // its own name: toggles, here on
  ASSERT_TRUE(waitFor([&] { return link->IsConnected() != 0; }));
  EXPECT_EQ(one.Logins().size(), 1u);
  // Switching the site on also started the timer that creation had left out.
  EXPECT_NE(manager.FindSite(COMM_CLASS_QUOTES)->m_nTimer, 0u);

  CString status;
  manager.GetConnectStatusText(status);
  EXPECT_EQ(status, "行情一：连接");
  manager.Reconnect(COMM_CLASS_QUOTES, "行情一");  // and off again
  // No pumping is needed before this check: switching off gives up the handle within the call.
  EXPECT_FALSE(link->HasHandle());
  manager.GetConnectStatusText(status);
  EXPECT_EQ(status, "行情一：断开");

  // The link is off at this point, so this also shows that naming another server connects rather
  // than toggles.
  manager.Reconnect(COMM_CLASS_QUOTES, "行情二");  // another name: switch and connect
  ASSERT_TRUE(waitFor([&] { return two.Logins().size() == 1u && link->IsConnected(); }));
  EXPECT_EQ(CurrentQuotesServer(), "行情二");
  EXPECT_EQ(manager.FindSite(COMM_CLASS_QUOTES)->m_strCurrentServer, "行情二");
  // The servers are locals and are destroyed before TearDown runs, so the sites are freed here
  // while both still exist.
  manager.FreeSites();
}

// The three steps build on the same ini file in order. The class must be read anew on each call,
// as an answer kept from the first one would fail the later checks.
TEST_F(CommDataManagerTest, DataServerClassFromTheSiteCommonRecord) {
  EXPECT_EQ(GetDataServerClass(), 0);  // no file
  WritePrivateProfileString("站点公共信息", "站点公共信息", "", ini);
  EXPECT_EQ(GetDataServerClass(), 1);  // unreadable record
  SiteCommonRecord sc{};
  sc.byDataServer[0] = 2;
  sc.byDataServer[3] = 1;
  ASSERT_TRUE(CCommSiteSettings().WriteSiteCommon(&sc, ini));
  EXPECT_EQ(GetDataServerClass(), 3);
}

TEST_F(CommDataManagerTest, WithoutTheTransportEverySiteStaysWithoutALink) {
  // Must happen before CreateSites, so that the links find no transport to load.
  platform::UnregisterBuiltinModule("RecvSend.dll");
  AddServer("行情一", 1);
  WriteSiteCommon("行情一", 1);
  // The count is of sites, not links: both sites exist although neither gets a link.
  EXPECT_EQ(manager.CreateSites(host, 0, TRUE, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, nullptr), 2);
  EXPECT_EQ(manager.GetSiteLink(COMM_CLASS_QUOTES), nullptr);
  EXPECT_EQ(manager.GetConnectedLink(COMM_CLASS_QUOTES), nullptr);
  EXPECT_EQ(manager.ConnectSite(COMM_CLASS_QUOTES, TRUE, 0, nullptr, 0), 0);
  CString status;
  manager.GetConnectStatusText(status);
  EXPECT_TRUE(status.IsEmpty());
  Tick();  // timers of link-less sites do nothing
  // A wrapper made while the module is absent still takes calls. Connect gives 0 for no handle,
  // while GetConnectStatus gives -1, which differs from the 0 that the server walk test waits for
  // after a refused attempt.
  CRecvSendDll dll;
  EXPECT_FALSE(dll.IsLoaded());
  EXPECT_EQ(dll.Connect(nullptr), 0);
  EXPECT_EQ(dll.GetConnectStatus(1, 0), -1);
  // Puts the transport back, since the registration belongs to the process and not to this test.
  RegisterCompanions();
}

TEST_F(CommDataManagerTest, ConnectedLinkMayComeFromAnotherClassThatServesIt) {
  companions::QuoteServer server;
  AddServer("行情一", server.Start());
  WriteSiteCommon("行情一", 1);
  manager.SetTimersOnCreate(FALSE);
  manager.CreateSites(host, 0, TRUE, FALSE, FALSE, FALSE, TRUE, FALSE, FALSE, nullptr);
  ASSERT_EQ(manager.ConnectSite(COMM_CLASS_QUOTES, TRUE, 0, nullptr, 0) != 0, true);
  CCommLink* quotes = manager.GetSiteLink(COMM_CLASS_QUOTES);
  PumpUntil([&] { return quotes->IsConnected() != 0; });
  ASSERT_TRUE(quotes->IsConnected());
  // The Hong Kong site exists but is not connected, and the quotes login does not yet claim to
  // serve its class, so there is no link to lend.
  EXPECT_EQ(manager.GetConnectedLink(COMM_CLASS_HONGKONG), nullptr);
  // Set by hand in place of a login that grants it. Hong Kong is class 5, and this flag alone
  // turns the answer from null into the quotes link.
  manager.FindSite(COMM_CLASS_QUOTES)->m_wLoginFlags = LOGIN_FLAG_CLASS5;
  CommThreadData* site = nullptr;
  EXPECT_EQ(manager.GetConnectedLink(COMM_CLASS_HONGKONG, &site), quotes);
  // The out parameter names the site that owns the link, not the class that was asked for.
  EXPECT_EQ(site, manager.FindSite(COMM_CLASS_QUOTES));
}

TEST_F(CommDataManagerTest, ReconnectToTakesOnlyTheEntrysNonEmptyFields) {
  CCommLink link;
  strcpy(link.m_params.szUserId, "olduser");
  strcpy(link.m_params.szPassword, "oldpw");
  strcpy(link.m_params.szAddress, "10.0.0.1");
  link.m_params.wPort = 1;
  // The password is left empty on purpose: it is the field that must not overwrite the old one.
  ProxyEntry entry{};
  strcpy(entry.szUserId, "newuser");
  strcpy(entry.szAddress, "127.0.0.1");
  entry.wPort = (WORD)DeadPort();
  // Cleared first, so that the check below proves ReconnectTo set it.
  g_bServerChanged = FALSE;
  link.ReconnectTo(&entry);
  EXPECT_STREQ(link.m_params.szUserId, "newuser");
  EXPECT_STREQ(link.m_params.szPassword, "oldpw");
  EXPECT_STREQ(link.m_params.szAddress, "127.0.0.1");
  EXPECT_EQ((int)link.m_params.wPort, (int)entry.wPort);
  EXPECT_EQ((int)link.m_params.wSaveMark, 100);
  EXPECT_TRUE(g_bServerChanged);
  // The handle exists once the attempt has begun, even though nothing listens at that port.
  EXPECT_TRUE(link.HasHandle());
  link.Disconnect();
  PumpMessages();
}

}  // namespace

namespace {
TEST_F(CommDataManagerTest, ConnectLinkTimerConnectsOnceThenStops) {
  CCommLink link;
  strcpy(link.m_params.szAddress, "127.0.0.1");
  link.m_params.wPort = (WORD)DeadPort();
  // Without a window the callback does nothing.
  ConnectLinkTimerProc(nullptr, WM_TIMER, (UINT_PTR)&link, 0);
  EXPECT_FALSE(link.HasHandle());
  // The timer's id is the address of the link, which is how the callback finds it, so the link
  // must outlive the timer.
  ASSERT_NE(SetTimer(host, (UINT_PTR)&link, 500, ConnectLinkTimerProc), 0u);
  clock.Advance(499);
  PumpMessages();
  EXPECT_FALSE(link.HasHandle());
  // 499 + 1 reaches the 500 ms period exactly; the check before it shows the timer does not fire a
  // millisecond early.
  clock.Advance(1);
  PumpMessages();
  EXPECT_TRUE(link.HasHandle());
  link.Disconnect();
  PumpMessages();
  // Four periods pass with the link disconnected, so a timer still running would have given it a
  // handle again.
  clock.Advance(2000);
  PumpMessages();
  EXPECT_FALSE(link.HasHandle());  // the timer was one-shot
}
}  // namespace

namespace {
// A menu as lines: "-" a separator, "text>" a submenu followed by its items indented, else
// "text=id" with "*" when checked.
void DescribeMenu(CMenu* menu, std::vector<CString>& lines, const CString& indent = "") {
  for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
    CString text;
    menu->GetMenuString(i, text, MF_BYPOSITION);
    const UINT state = menu->GetMenuState(i, MF_BYPOSITION);
    // Submenus are tested before the state bits: for a submenu GetMenuState puts the item count in
    // the high byte, so eight items would give 0x800, the value of MF_SEPARATOR.
    if (CMenu* sub = menu->GetSubMenu((int)i)) {
      lines.push_back(indent + text + ">");
      DescribeMenu(sub, lines, indent + "  ");
    } else if (state & MF_SEPARATOR) {
      lines.push_back(indent + "-");
    } else {
      CString line;
      line.Format("%s=%u%s", (LPCSTR)text, menu->GetMenuItemID((int)i), (state & MF_CHECKED) ? "*" : "");
      lines.push_back(indent + line);
    }
  }
}

// Builds a new menu on each call, so the lines show the sites as they are now. The menu's own
// count of connected sites is passed out only when asked for.
std::vector<CString> MenuOf(CCommDataManager& manager, BOOL withCommands, int* connected = nullptr) {
  CMenu menu;
  const int n = manager.BuildConnectMenu(&menu, withCommands);
  if (connected) *connected = n;
  std::vector<CString> lines;
  DescribeMenu(&menu, lines);
  return lines;
}

TEST_F(CommDataManagerTest, ConnectMenuFollowsTheSitesAndItsCommandsToggleAndSwitch) {
  companions::QuoteServer server;
  const int live = server.Start();
  // All three names share one live port: every switch can connect, and the servers are told apart
  // by name only.
  AddServer("行情一", live);
  AddServer("行情二", live);
  AddServer("港股一", live);
  SiteCommonRecord sc{};
  strcpy(sc.szServer[COMM_CLASS_QUOTES - 1], "行情一");
  strcpy(sc.szServer[COMM_CLASS_HONGKONG - 1], "港股一");
  ASSERT_TRUE(CCommSiteSettings().WriteSiteCommon(&sc, ini));
  manager.SetTimersOnCreate(FALSE);
  ASSERT_EQ(manager.CreateSites(host, 0, TRUE, FALSE, FALSE, FALSE, TRUE, FALSE, FALSE, nullptr), 2);

  struct Case {
    const char* what;
    BOOL withCommands;
    int connected;
    std::vector<CString> lines;
  };
  // A class with several servers gets a submenu, one with a single server a plain item whose id is
  // the class number, here 5. Submenu ids are 0x1000 + 16 * server index + class: 4097 is 0x1001,
  // the first quotes server, and 4113 is 0x1011, the second.
  const Case idle[] = {
      {"nothing connected", TRUE, 0,
       {"行情一 没有连接>", "  行情一 没有连接=4097*", "  行情二=4113", "连接港股一=5", "-", "通讯设置...=110",
        "全部重新连接...=200"}},
      {"without commands", FALSE, 0, {"行情一 没有连接>", "  行情一 没有连接=4097*", "  行情二=4113", "连接港股一=5"}},
  };
  for (const Case& c : idle) {
    // Starts at a value no menu returns, so an output left unset cannot pass for 0.
    int connected = -1;
    EXPECT_EQ(MenuOf(manager, c.withCommands, &connected), c.lines) << c.what;
    EXPECT_EQ(connected, c.connected) << c.what;
  }

  CCommLink* quotes = manager.GetSiteLink(COMM_CLASS_QUOTES);
  CCommLink* hongKong = manager.GetSiteLink(COMM_CLASS_HONGKONG);
  ASSERT_TRUE(manager.ConnectSite(COMM_CLASS_QUOTES, TRUE, 0, nullptr, 0));
  ASSERT_TRUE(manager.ConnectSite(COMM_CLASS_HONGKONG, TRUE, 0, nullptr, 0));
  ASSERT_TRUE(PumpUntil([&] { return quotes->IsConnected() && hongKong->IsConnected(); }));
  int connected = 0;
  EXPECT_EQ(MenuOf(manager, TRUE, &connected),
            (std::vector<CString>{"行情一 已连接>", "  行情一 已连接=4097*", "  行情二=4113", "断开港股一=5", "-",
                                  "断开所有=100", "通讯设置...=110", "全部重新连接...=200"}));
  EXPECT_EQ(connected, 2);

  // The Hong Kong item toggles its site off; one connected site offers no "断开所有".
  EXPECT_TRUE(manager.OnConnectMenuCommand(5));
  EXPECT_FALSE(hongKong->HasHandle());
  EXPECT_EQ(MenuOf(manager, TRUE),
            (std::vector<CString>{"行情一 已连接>", "  行情一 已连接=4097*", "  行情二=4113", "连接港股一=5", "-",
                                  "通讯设置...=110", "全部重新连接...=200"}));

  // The second server's item switches the quotes site over and connects it there.
  EXPECT_TRUE(manager.OnConnectMenuCommand(0x1011));
  EXPECT_EQ(CurrentQuotesServer(), "行情二");
  ASSERT_TRUE(PumpUntil([&] { return quotes->IsConnected() != 0; }));
  EXPECT_STREQ(quotes->m_params.szName, "行情二");

  EXPECT_FALSE(manager.OnConnectMenuCommand(0x1021));  // no third server
  EXPECT_FALSE(manager.OnConnectMenuCommand(110));     // the frames' own commands
  EXPECT_FALSE(manager.OnConnectMenuCommand(200));
  // Disconnecting all is accepted with a single site connected, although the menu does not offer
  // it then.
  EXPECT_TRUE(manager.OnConnectMenuCommand(100));
  EXPECT_FALSE(quotes->HasHandle());
  manager.FreeSites();
  Pump();
}

// Sites of classes with no server configured (the sample tree has none) offer no nameless
// "连接" entries; a class with a server keeps its entry.
TEST_F(CommDataManagerTest, ConnectMenuLeavesOutSitesWithoutAServer) {
  manager.SetTimersOnCreate(FALSE);
  ASSERT_EQ(manager.CreateSites(host, 0, TRUE, FALSE, FALSE, FALSE, TRUE, FALSE, FALSE, nullptr), 2);
  EXPECT_EQ(MenuOf(manager, TRUE), (std::vector<CString>{"通讯设置...=110", "全部重新连接...=200"}));
  EXPECT_TRUE(MenuOf(manager, FALSE).empty());

  AddServer("港股一", 1);
  SiteCommonRecord sc{};
  strcpy(sc.szServer[COMM_CLASS_HONGKONG - 1], "港股一");
  ASSERT_TRUE(CCommSiteSettings().WriteSiteCommon(&sc, ini));
  // The sites were created before this record was written, so the menu reads server names when it
  // is built. The quotes site still has none and stays out, and the separator appears now that an
  // entry stands above the commands.
  EXPECT_EQ(MenuOf(manager, TRUE),
            (std::vector<CString>{"连接港股一=5", "-", "通讯设置...=110", "全部重新连接...=200"}));
}

TEST_F(CommDataManagerTest, ConnectMenuWithoutSitesHoldsOnlyTheCommands) {
  EXPECT_EQ(MenuOf(manager, TRUE), (std::vector<CString>{"通讯设置...=110", "全部重新连接...=200"}));
  EXPECT_TRUE(MenuOf(manager, FALSE).empty());
  // Without a site of that class the id counts as not handled.
  EXPECT_FALSE(manager.OnConnectMenuCommand(COMM_CLASS_QUOTES));
}
}  // namespace

namespace {
TEST(CommSiteMapTest, AddSiteIfAbsentKeepsTheFirstSiteOfAClass) {
  CommSiteMap sites;
  auto* first = new CommThreadData(nullptr, COMM_CLASS_QUOTES, nullptr, 0, 0xFFFF, nullptr);
  EXPECT_EQ(AddSiteIfAbsent(sites, COMM_CLASS_QUOTES, first, TRUE), first);
  auto* second = new CommThreadData(nullptr, COMM_CLASS_QUOTES, nullptr, 0, 0xFFFF, nullptr);
  // FALSE leaves a rejected site with the caller, hence the delete that follows; with TRUE the
  // function destroys it.
  EXPECT_EQ(AddSiteIfAbsent(sites, COMM_CLASS_QUOTES, second, FALSE), first);  // the caller keeps it
  delete second;
  // Destroyed when asked: the leak checker of the checked build sees it otherwise.
  EXPECT_EQ(AddSiteIfAbsent(sites, COMM_CLASS_QUOTES, new CommThreadData(nullptr, 1, nullptr, 0, 0xFFFF, nullptr), TRUE),
            first);
  // Offering the stored site again with TRUE must not destroy it, or the map would hold a dangling
  // pointer.
  EXPECT_EQ(AddSiteIfAbsent(sites, COMM_CLASS_QUOTES, first, TRUE), first);  // never itself
  EXPECT_EQ(sites.size(), 1u);
  // The map does not own its sites, so the one it kept is deleted here.
  delete first;
}
}  // namespace
