// The configuration text of a login answer spreads over the settings files, on a worker thread
// that tells the page frame's window when it is done.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "foundation/InfoConfigWorker.h"
#include "foundation/MarketFilter.h"
#include "foundation/tests/InfoFixture.h"
#include <thread>

namespace {

// Builds an answer as a 24-byte header followed by the text: type at offset 0, flag at 16, text
// length at 20. Both the length and the text go by bytes, not characters.
std::string Answer(WORD type, const std::string& text, short flag = 0) {
  std::string answer(24, '\0');
  memcpy(&answer[0], &type, 2);
  memcpy(&answer[16], &flag, 2);
  int length = (int)text.size();
  memcpy(&answer[20], &length, 4);
  return answer + text;
}

// What the server settings would be told.
struct ServerLog {
  int drops = 0;
  std::map<std::string, std::string> records;  // name -> 830 bytes
  std::vector<std::pair<std::string, int>> current;
};
// Global because the sink's callbacks are plain function pointers, so their lambdas cannot capture
// a fixture.
ServerLog g_servers;

const InfoConfigServerSink kSink = {
    [](LPCSTR) { ++g_servers.drops; },
    [](LPCSTR name, const BYTE* record, LPCSTR) {
      // Copies a fixed 830 bytes, zeros included, so the fields can later be found by offset; the
      // record passed in must be at least that long.
      g_servers.records[name] = std::string(reinterpret_cast<const char*>(record), 830);
    },
    [](LPCSTR name, int cls, LPCSTR) { g_servers.current.push_back({name, cls}); },
};

const char kMainText[] =
    "[首页超文本]\r\n首页超文本=http://home\r\n"
    "[外部超连接设置]\r\n链接1=a.exe\r\n空=\r\n"
    "[标题按钮]\r\nb=1\r\n"
    "[实时解盘]\r\n地址=1.2.3.4\r\n"
    "[用户分组]\r\n用户分组=vip组\r\n"
    "[用户权限]\r\n限制查看=market=4353; 4609 |express=a;b|group=vip|class=3\r\n"
    "[资讯路径-财经]\r\na=1\r\n"
    "[个股资料]\r\nx=y\r\n"
    "[行情服务器地址]\r\n行情-主站A=host:8000,1\r\n行情-主站B=host\r\n"
    "资讯-信息站=info.example:7000,0,user1,pw1\r\n其他-站=h:1\r\n";

// The server log, the sink and the table of restricted markets outlive a test, so setup clears
// them and teardown detaches the sink and empties the table again.
class InfoConfigWorkerTest : public InfoFolderTest {
protected:
  void SetUp() override {
    InfoFolderTest::SetUp();
    g_servers = ServerLog();
    SetInfoConfigServerSink(&kSink);
    ClearRestrictedMarkets();
  }
  void TearDown() override {
    SetInfoConfigServerSink(nullptr);
    ClearRestrictedMarkets();
    InfoFolderTest::TearDown();
  }
  // The answer is only borrowed for the call, and the results go straight into the fixture's
  // members.
  void Apply(const std::string& answer) {
    ApplyInfoConfig(reinterpret_cast<const BYTE*>(answer.data()), &m_home, &m_express, &m_groups, &m_class);
  }
  CString m_home;
  CStringArray m_express, m_groups;
  int m_class = 0;
};

TEST_F(InfoConfigWorkerTest, TheMainConfigurationSpreadsOverItsFiles) {
  WriteSetting("InfoTree.ini", "旧", "k", "v");
  WriteSetting("serversetting.ini", "实时解盘-258", "旧", "v");
  m_app.WriteProfileString("外部超连接设置", "旧链接", "x");
  // This choice has no counterpart in the new paths, so it has to give way to the one source the
  // text defines, checked at the end.
  SaveInfoServerSelection("旧资讯商", FALSE);
  // 0x102 is 258, the number found at the end of the "实时解盘-258" section name.
  Apply(Answer(0x102, kMainText));

  EXPECT_EQ(m_home, "http://home");
  EXPECT_EQ(m_app.GetProfileString("首页超文本", "首页超文本", ""), "http://home");
  EXPECT_EQ(m_app.GetProfileString("外部超连接设置", "链接1", ""), "a.exe");
  EXPECT_EQ(m_app.GetProfileString("外部超连接设置", "旧链接", "gone"), "gone");
  EXPECT_EQ(ReadSetting("serversetting.ini", "实时解盘-258", "地址"), "1.2.3.4");
  // The old key is gone, so the section is replaced as a whole, not merged with what was there.
  EXPECT_EQ(ReadSetting("serversetting.ini", "实时解盘-258", "旧"), "<absent>");
  EXPECT_EQ(GetUserGroupName(), "vip组");
  EXPECT_EQ(ReadSetting("infopath.ini", "财经", "a"), "1");
  EXPECT_EQ(ReadSetting("InfoTree.ini", "个股资料", "x"), "y");
  EXPECT_EQ(ReadSetting("InfoTree.ini", "旧", "k"), "<absent>");
  // Sections that have a home elsewhere must not also be left in the tree file.
  EXPECT_EQ(ReadSetting("InfoTree.ini", "标题按钮", "b"), "<absent>");
  EXPECT_EQ(ReadSetting("InfoTree.ini", "用户分组", "用户分组"), "<absent>");
  // Rights.
  EXPECT_TRUE(IsMarketRestricted(4353));
  // In the text 4609 has a space on both sides, so blanks around the numbers must be tolerated.
  EXPECT_TRUE(IsMarketRestricted(4609));
  EXPECT_FALSE(IsMarketRestricted(4354));
  ASSERT_EQ(m_express.GetSize(), 2);
  EXPECT_EQ(m_express[1], "b");
  ASSERT_EQ(m_groups.GetSize(), 1);
  EXPECT_EQ(m_groups[0], "vip");
  EXPECT_EQ(m_class, 3);
  // Servers: A becomes the current quote server, B (no port) and the unknown class are skipped.
  EXPECT_EQ(g_servers.drops, 0);
  ASSERT_EQ(g_servers.records.size(), 2u);
  const std::string& a = g_servers.records.at("行情-主站A");
  EXPECT_STREQ(a.c_str() + SERVER_NAME_AT, "行情-主站A");
  EXPECT_STREQ(a.c_str() + SERVER_ADDRESS_AT, "host");
  short port = 0;
  // The port is a 16-bit value inside a byte record, copied out because its offset need not be
  // aligned.
  memcpy(&port, a.data() + SERVER_PORT_AT, 2);
  EXPECT_EQ(port, 8000);
  const std::string& info = g_servers.records.at("资讯-信息站");
  EXPECT_STREQ(info.c_str() + SERVER_USER_AT, "user1");
  EXPECT_STREQ(info.c_str() + SERVER_PASSWORD_AT, "pw1");
  ASSERT_EQ(g_servers.current.size(), 1u);
  // The field after the port makes a server current: A has 1, the information server 0. The 1 in
  // the pair is the server class, not that flag.
  EXPECT_EQ(g_servers.current[0], std::make_pair(std::string("行情-主站A"), 1));
  // No temporary file stays behind, and the information server is chosen again.
  std::vector<std::string> left;
  for (auto& entry : std::filesystem::directory_iterator(Host("Setting")))
    left.push_back(entry.path().filename().string());
  // A name without a dot is what counts as a leftover temporary here.
  for (const std::string& name : left) EXPECT_NE(name.find('.'), std::string::npos) << name;
  EXPECT_EQ(GetCurrentInfoServer(), "财经");
}

// Type 264 sends path sections to secrettree.ini and the tree to baseinfotree.ini, leaving the
// main files alone. The "实时解盘" section still goes to the common server settings, kept apart by the
// type in its name.
TEST_F(InfoConfigWorkerTest, ABaseConfigurationKeepsToItsOwnFiles) {
  WriteSetting("InfoTree.ini", "主", "k", "v");
  WriteSetting("infopath.ini", "主", "k", "v");
  WriteSetting("baseinfotree.ini", "旧", "k", "v");
  Apply(Answer(264, "[资讯路径-财经]\r\na=1\r\n[树]\r\nb=2\r\n[实时解盘]\r\nx=1\r\n"));
  EXPECT_EQ(ReadSetting("InfoTree.ini", "主", "k"), "v");
  EXPECT_EQ(ReadSetting("infopath.ini", "主", "k"), "v");
  EXPECT_EQ(ReadSetting("secrettree.ini", "财经", "a"), "1");
  EXPECT_EQ(ReadSetting("baseinfotree.ini", "树", "b"), "2");
  EXPECT_EQ(ReadSetting("baseinfotree.ini", "旧", "k"), "<absent>");
  EXPECT_EQ(ReadSetting("serversetting.ini", "实时解盘-264", "x"), "1");
}

TEST_F(InfoConfigWorkerTest, EmptyOrMalformedRightsOnlyEmptyTheTable) {
  const char* rights[] = {"market=", "market", "x=|market=|=5", ""};
  for (const char* value : rights) {
    SCOPED_TRACE(value);
    // Seeded anew in each round; otherwise only the first value would prove that the table is
    // emptied.
    AddRestrictedMarket(4353);
    m_express.RemoveAll();
    std::string text = std::string("[用户权限]\r\n限制查看=") + value + "\r\n";
    Apply(Answer(0x102, text));
    EXPECT_FALSE(IsMarketRestricted(4353));
    EXPECT_EQ(m_express.GetSize(), 0);
  }
}

TEST_F(InfoConfigWorkerTest, TheSyncKeyDropsEveryServerFirst) {
  // The sync key has the same prefix as a server entry but must not become one: two keys, one
  // record. It works although it comes after the server.
  Apply(Answer(0x102, "[行情服务器地址]\r\n行情-主站A=h:1\r\n行情-客户端所有地址和服务器同步=1\r\n"));
  EXPECT_EQ(g_servers.drops, 1);
  EXPECT_EQ(g_servers.records.size(), 1u);
  g_servers = ServerLog();
  // An empty value does not ask for the drop.
  Apply(Answer(0x102, "[行情服务器地址]\r\n行情-客户端所有地址和服务器同步=\r\n"));
  EXPECT_EQ(g_servers.drops, 0);
}

TEST_F(InfoConfigWorkerTest, AnswersWithoutConfigurationChangeNothing) {
  WriteSetting("InfoTree.ini", "主", "k", "v");
  // A flag of -1 rejects the answer even though it carries text; the next two calls cover an empty
  // text and no answer at all.
  Apply(Answer(0x102, "[树]\r\nb=2\r\n", -1));
  Apply(Answer(0x102, ""));
  ApplyInfoConfig(nullptr, &m_home, nullptr, nullptr, nullptr);
  EXPECT_EQ(ReadSetting("InfoTree.ini", "主", "k"), "v");
}

// The page frame's side: a window on this thread that receives the completion message.
struct Completion {
  WPARAM wParam = 0;
  InfoConfigStartBlock* job = nullptr;
  CString answerText;
  int count = 0;
};
Completion g_done;
UINT g_doneMsg = 0;

// Runs on the test's own thread while that thread looks for messages, so g_done needs no lock.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == g_doneMsg) {
    ++g_done.count;
    g_done.wParam = wParam;
    g_done.job = reinterpret_cast<InfoConfigStartBlock*>(lParam);
    // The worker's copy lives until this handler returns.
    if (g_done.job->pAnswer) g_done.answerText = reinterpret_cast<const char*>(g_done.job->pAnswer + 24);
    // Returning releases the worker from its send, after which the copied answer may go; that is
    // why the text was copied above.
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

class InfoConfigThreadTest : public InfoConfigWorkerTest {
protected:
  void SetUp() override {
    InfoConfigWorkerTest::SetUp();
    g_done = Completion();
    // Registering the same name gives the same message number throughout the session. It is set
    // before the window exists because FrameProc compares against it.
    g_doneMsg = RegisterWindowMessage("TEV_GET_TEVMAIN");
    WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "InfoConfigFrame";
    RegisterClass(&wc);
    m_hwnd = CreateWindowEx(0, "InfoConfigFrame", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_hwnd, nullptr);
  }
  void TearDown() override {
    DestroyWindow(m_hwnd);
    InfoConfigWorkerTest::TearDown();
  }
  // The worker sends its one notice when done: wait until it has arrived, then serve it.
  void WaitForCompletion() {
    while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE)) std::this_thread::yield();
    MSG msg;
    // Looking for messages is what delivers one sent from another thread: FrameProc runs inside
    // this call, and msg itself is not used.
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    ASSERT_EQ(g_done.count, 1);
  }
  // The block points into the answer and the fixture, and the completion message carries the
  // block's own address, so a test must keep the block alive until WaitForCompletion returns.
  InfoConfigStartBlock Job(std::string& answer) {
    InfoConfigStartBlock job;
    job.pAnswer = reinterpret_cast<BYTE*>(answer.data());
    job.pHomePage = &m_home;
    job.pExpress = &m_express;
    job.pClass = &m_class;
    job.hWnd = m_hwnd;
    job.nMsgId = g_doneMsg;
    return job;
  }
  HWND m_hwnd = nullptr;
};

TEST_F(InfoConfigThreadTest, TheWorkerTakesItsCopyAndReportsWhenDone) {
  std::string answer = Answer(0x102, kMainText);
  InfoConfigStartBlock job = Job(answer);
  StartInfoConfigThread(&job);
  // The starter returns with the block already marked as taken and pAnswer pointing to the copy.
  EXPECT_EQ(job.nState, INFO_CONFIG_TAKEN);
  EXPECT_NE(job.pAnswer, reinterpret_cast<BYTE*>(answer.data()));
  // Overwritten in place at the same length, so a worker still reading the original would yield
  // wrong settings instead of passing by luck.
  answer.assign(answer.size(), 'x');  // the caller's answer may go once the starter returns
  WaitForCompletion();
  // The notice carries the message number plus 112 in wParam and the block in lParam.
  EXPECT_EQ(g_done.wParam, g_doneMsg + 112);
  EXPECT_EQ(g_done.job, &job);
  EXPECT_EQ(g_done.answerText, kMainText);
  CInfoConfigGuard guard;
  EXPECT_EQ(m_home, "http://home");
  EXPECT_EQ(m_class, 3);
}

// An empty text is no reason to stay silent: the frame still gets its notice, with pAnswer null,
// so a handler has to test the pointer before reading.
TEST_F(InfoConfigThreadTest, AnAnswerWithoutTextStillFinishesTheLogin) {
  std::string answer = Answer(0x102, "");
  InfoConfigStartBlock job = Job(answer);
  StartInfoConfigThread(&job);
  EXPECT_EQ(job.nState, INFO_CONFIG_TAKEN);
  WaitForCompletion();
  EXPECT_EQ(g_done.job, &job);
  EXPECT_EQ(job.pAnswer, nullptr);
  EXPECT_EQ(m_home, "");
}

TEST_F(InfoConfigThreadTest, ATextLongerThanWhatArrivedIsNotRead) {
  std::string answer = Answer(0x102, kMainText);
  InfoConfigStartBlock job = Job(answer);
  // Header and text together are one byte longer than the length given here, so the whole answer
  // is refused rather than cut short, and completion is still reported.
  job.nAnswerLength = (int)answer.size() - 1;
  StartInfoConfigThread(&job);
  WaitForCompletion();
  EXPECT_EQ(g_done.job, &job);
  EXPECT_EQ(job.pAnswer, nullptr);
  EXPECT_EQ(m_home, "");
  EXPECT_EQ(ReadSetting("InfoTree.ini", "个股资料", "x"), "<absent>");
}

}  // namespace
