// The page frame's handling of connection events, login answers and common answers, driven by
// notices built here against a manager whose links hold made-up handles.
#include "companions/Companions.h"
#include "companions/QuoteServer/QuoteServer.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "market/ClassTables.h"
#include "market/CurrentFinance.h"
#include "market/ExRights.h"
#include "market/QvChildFrameComm.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"
#include "win32/Windows.h"

#include "CommTestSupport.h"
#include "PacketBuilders.h"

#include <gtest/gtest.h>
#include "globals/Messages.h"

namespace {

// A notice names its sender by handle, so these numbers tie the built notices to the sites named
// in SetUp. No connection is opened under them.
constexpr int kQuotesHandle = 77;
constexpr int kInfoHandle = 78;

// The frame owns its endpoint as the page frame does, and answers its hooks.
class RecordingFrame : public CQvFrameServices {
public:
  // The endpoint gets this frame as its services, so what it handles comes back through the
  // overrides below and is recorded there.
  explicit RecordingFrame(HWND window, CCommDataManager* manager = nullptr) : comm(window, manager, this) {}
  CQvChildFrameComm comm;
  std::vector<Packet> viewed;
  int stored = 0;
  std::vector<CString> prompts;
  std::vector<CString> sectorFiles;

  // Copies the bytes, because the notice just points at a buffer owned by the sender.
  void DispatchAnswer(CommNotice* n) override { viewed.emplace_back(n->pData, n->pData + n->nReceived); }
  void StoreAnswerLocally(CommNotice*) override { ++stored; }
  void ShowPrompt(const CString& text) override { prompts.push_back(text); }
  void OnSectorFileSaved(const CString& name) override { sectorFiles.push_back(name); }
};

struct QvChildFrameCommTest : ::testing::Test {
  platform::TempFolder folder;
  platform::ManualClock clock;
  // Declared after the clock it refers to, so it is destroyed first.
  platform::ScopedClock useClock{clock};
  HWND host = nullptr;
  CCommDataManager manager;
  RecordingFrame* frame = nullptr;

  void SetUp() override {
    // Paths cached by an earlier test would otherwise point at a folder other than this test's.
    ResetProgramDirCaches();
    RegisterCompanions();
    host = CreateCommTestHost();
    ASSERT_NE(host, nullptr);
    // Must come before CreateSites: the tests expect m_nTimer to be 0 until something switches a
    // timer on.
    manager.SetTimersOnCreate(FALSE);
    ASSERT_EQ(manager.CreateSites(host, 0, TRUE, TRUE, FALSE, FALSE, TRUE, FALSE, FALSE, nullptr), 3);
    Name(COMM_CLASS_QUOTES, "行情一", kQuotesHandle);
    Name(COMM_CLASS_INFO, "资讯一", kInfoHandle);
    Name(COMM_CLASS_HONGKONG, "港股一", 79);
    frame = new RecordingFrame(nullptr, &manager);
    SetClassState(-1, 0);
  }
  void TearDown() override {
    // The handles were made up, so they are taken back before FreeSites could act on them as real
    // connections.
    for (int c : {1, 3, 5})
      if (CCommLink* link = manager.GetSiteLink(c)) link->m_nHandle = 0;
    manager.FreeSites();
    delete frame;
    DestroyWindow(host);
    SetClassState(-1, 0);
    ResetProgramDirCaches();
  }
  void Name(int commClass, const char* name, int handle) {
    CCommLink* link = manager.GetSiteLink(commClass);
    ASSERT_NE(link, nullptr);
    strcpy(link->m_params.szName, name);
    link->m_nHandle = handle;
  }

  static CommNotice Data(Packet& p, int sender = kQuotesHandle, int total = -1) { return DataNotice(p, sender, total); }
  static CommNotice Event(int event, int sender, LPCSTR error = nullptr, int stage = 0) {
    return EventNotice(event, sender, LOGIN_QUOTES, error, stage);
  }
};

TEST_F(QvChildFrameCommTest, LoginFailureTextsAndTheFinalStop) {
  CommNotice connecting = Event(COMM_EVENT_CONNECTING, kQuotesHandle);
  EXPECT_EQ(frame->comm.OnCommNotice(1, &connecting), 0);  // wParam 1: nothing
  EXPECT_FALSE(frame->comm.m_progress.bExists);
  frame->comm.OnCommNotice(0, &connecting);
  EXPECT_EQ(frame->comm.m_progress.strStatus, "行情一:正在尝试连接...");

  CommThreadData* site = manager.FindSite(COMM_CLASS_QUOTES);
  CommNotice failed = Event(COMM_EVENT_FAILED, kQuotesHandle, "密码错误");
  // The error text goes into the status line and into the site's last error, and the indicator
  // drops to -1.
  frame->comm.OnCommNotice(0, &failed);
  EXPECT_EQ(frame->comm.m_progress.strStatus, "登陆失败,服务器行情一:密码错误");
  EXPECT_EQ(site->m_strLastError, "密码错误");
  EXPECT_FLOAT_EQ(frame->comm.m_fIndicator, -1.0f);

  CommNotice noText = Event(COMM_EVENT_FAILED, kQuotesHandle);
  frame->comm.OnCommNotice(0, &noText);
  EXPECT_EQ(frame->comm.m_progress.strStatus, "登陆失败,服务器行情一:请查看网络");
  // The status line falls back to a general hint, but the site's last error is emptied and does
  // not keep the hint or the earlier text.
  EXPECT_TRUE(site->m_strLastError.IsEmpty());
  EXPECT_TRUE(frame->prompts.empty());

  // The timer is switched on first so that its stopping can be seen. Stage 1 marks the failure as
  // final: it ends the reconnecting and shows the text as a prompt, which the ordinary failures
  // above did not.
  site->EnableReconnectTimer(TRUE);
  ASSERT_NE(site->m_nTimer, 0u);
  CommNotice final = Event(COMM_EVENT_FAILED, kQuotesHandle, "帐号已停用", 1);
  frame->comm.OnCommNotice(0, &final);
  EXPECT_EQ(site->m_nTimer, 0u);
  ASSERT_EQ(frame->prompts.size(), 1u);
  EXPECT_EQ(frame->prompts[0], "帐号已停用");
}

TEST_F(QvChildFrameCommTest, SiteTimerAnswerSwitchesTheNamedSiteOnAndStopsThere) {
  Packet p = MakeAnswer(PACKET_SITE_TIMER, 0, 20, 0);
  WORD info = LOGIN_INFO;
  // The login type at offset 16 chooses the site, not the sender: the notice comes from the quotes
  // handle, yet the info site's timer starts.
  memcpy(&p[16], &info, 2);
  CommNotice n = Data(p);
  frame->comm.OnCommNotice(0, &n);
  EXPECT_NE(manager.FindSite(COMM_CLASS_INFO)->m_nTimer, 0u);
  EXPECT_EQ(manager.FindSite(COMM_CLASS_QUOTES)->m_nTimer, 0u);
  EXPECT_TRUE(frame->viewed.empty());
  EXPECT_EQ(frame->stored, 0);
}

TEST_F(QvChildFrameCommTest, ProgressFollowsDataExceptIndexSummariesAndSmallWatchedQuotes) {
  frame->comm.m_progress.bExists = TRUE;
  frame->comm.m_progress.bWatchAnswers = TRUE;
  frame->comm.m_progress.nMode = 999;  // kept open through the answers
  // Sends a notice for a packet of which a quarter has arrived, so an updated position reads 0.25.
  auto partial = [&](WORD type, int total) {
    Packet p = MakeAnswer(type, 0, (size_t)total);
    CommNotice n = Data(p);
    n.nStage = COMM_STAGE_PARTIAL;
    n.nReceived = total / 4;
    frame->comm.OnCommNotice(0, &n);
  };
  // 512 bytes is the largest size still skipped here; 516 already moves the position.
  partial(0x0201, 512);  // small quote answer while watching: position unchanged
  EXPECT_FLOAT_EQ(frame->comm.m_progress.fPosition, 0.0f);
  partial(0x0201, 516);
  EXPECT_FLOAT_EQ(frame->comm.m_progress.fPosition, 0.25f);
  partial(0x0A02, 400);  // index summary: the indicator moves, the window does not
  EXPECT_FLOAT_EQ(frame->comm.m_progress.fPosition, 0.25f);
  EXPECT_FLOAT_EQ(frame->comm.m_fIndicator, 0.25f);
  EXPECT_TRUE(frame->viewed.empty());  // partial notices are not dispatched
  // A complete summary reaches the viewer but is not stored, while the complete quote below is
  // both viewed and stored.
  Packet summary = MakeAnswer(0x0A02, 0, 52);
  CommNotice done = Data(summary);
  frame->comm.OnCommNotice(0, &done);
  EXPECT_EQ(frame->viewed.size(), 1u);
  EXPECT_EQ(frame->stored, 0);  // index summaries are not stored
  Packet quote = MakeAnswer(0x0201, 0, 52);
  CommNotice q = Data(quote);
  frame->comm.OnCommNotice(0, &q);
  EXPECT_EQ(frame->stored, 1);
}

TEST_F(QvChildFrameCommTest, BundleIsSplitBeforeItsCompressedPartIsUnpacked) {
  Packet inner = MakeAnswer(0x0402, 42, 200, 0x33);
  // The second part is itself a compressed packet, so it can be unpacked only after the bundle has
  // been cut up. The viewer must then receive the inner packet, not its wrapper.
  Packet bundle = MakeBundle({MakeAnswer(0x0201, 41, 30), MakeCompressed(inner, 200)});
  CommNotice n = Data(bundle);
  frame->comm.DispatchCommAnswer(&n);
  ASSERT_EQ(frame->viewed.size(), 2u);
  EXPECT_EQ(frame->viewed[1], inner);
  // The notice handed in is left as it was.
  EXPECT_EQ(n.pData, bundle.data());
  EXPECT_EQ(n.nReceived, (int)bundle.size());
}

TEST_F(QvChildFrameCommTest, LoginAnswerKeepsIdentityFlagsAndHongKongDelay) {
  CommThreadData* quotes = manager.FindSite(COMM_CLASS_QUOTES);
  // A preset value, different from the flags in both answers, so that it shows whether they were
  // overwritten.
  quotes->m_wLoginFlags = 0x11;
  Packet done = companions::QuoteServer::LoginAnswer(LOGIN_QUOTES, 4321, LOGIN_FLAG_DONE | LOGIN_FLAG_CLASS5);
  CommNotice n = Data(done);
  // With the done flag the identity is still taken over, but the call returns 1 and the answer's
  // other flags are ignored.
  EXPECT_EQ(frame->comm.OnServerIdentity(&n), 1);
  EXPECT_EQ(manager.GetSiteLink(1)->m_params.wIdentity, 4321);
  EXPECT_EQ(quotes->m_wLoginFlags, 0x11);  // bit 5: nothing further

  Packet full = companions::QuoteServer::LoginAnswer(LOGIN_QUOTES, 4322, LOGIN_FLAG_CLASS1 | LOGIN_FLAG_CLASS5);
  n = Data(full);
  // Without the done flag the call returns 0 and the flags go to the site, to the class table and
  // to the quotes login flags.
  EXPECT_EQ(frame->comm.OnServerIdentity(&n), 0);
  EXPECT_EQ(quotes->m_wLoginFlags, LOGIN_FLAG_CLASS1 | LOGIN_FLAG_CLASS5);
  EXPECT_NE(IsClassStateSet(1), 0);
  EXPECT_EQ(GetQuotesLoginFlags(), LOGIN_FLAG_CLASS1 | LOGIN_FLAG_CLASS5);

  // With the flag set the delay is ten times the given byte, so 3 becomes 30, and values of 0 or
  // below give 1. Without the flag it is 0, even for 3.
  struct Case {
    signed char delay;
    WORD flags;
    int expected;
  } cases[] = {{0, LOGIN_FLAG_HKDELAY, 1}, {3, LOGIN_FLAG_HKDELAY, 30}, {3, 0, 0}, {-2, LOGIN_FLAG_HKDELAY, 1}};
  for (const auto& c : cases) {
    Packet hk = companions::QuoteServer::LoginAnswer(LOGIN_HONGKONG, 1, c.flags);
    // Byte 3 is read as signed: -2 is stored as 0xFE and must not count as 254.
    hk[3] = (BYTE)c.delay;
    CommNotice h = Data(hk, 79);
    frame->comm.OnServerIdentity(&h);
    EXPECT_EQ(GetHKDelay(), c.expected) << (int)c.delay;
  }
}

TEST_F(QvChildFrameCommTest, LoginMessageIsShownOnlyWithinTheAnswer) {
  Packet answer = companions::QuoteServer::LoginAnswer(LOGIN_QUOTES, 1, 0);
  const char text[] = "欢迎";
  int length = (int)strlen(text);
  // The text length stands at offset 20 and the text itself follows the fixed part of the answer.
  memcpy(&answer[20], &length, 4);
  answer.insert(answer.end(), text, text + length);
  CommNotice n = Data(answer);
  frame->comm.OnServerIdentity(&n);
  ASSERT_EQ(frame->prompts.size(), 1u);
  EXPECT_EQ(frame->prompts[0], "欢迎");
  // 5000 runs far past the few bytes that came, so no second prompt may appear.
  length = 5000;
  memcpy(&answer[20], &length, 4);
  n = Data(answer);
  frame->comm.OnServerIdentity(&n);
  EXPECT_EQ(frame->prompts.size(), 1u);
}

// Lays out the file name in 256 bytes at 20, the text length at 276 and the text from 280. Copying
// at most 255 characters keeps the name terminated.
Packet ConfigAnswer(const char* path, const std::string& text) {
  Packet p = MakeAnswer(PACKET_SERVER_CONFIG, 0, 280, 0);
  strncpy((char*)&p[20], path, 255);
  int length = (int)text.size();
  memcpy(&p[276], &length, 4);
  p.insert(p.end(), text.begin(), text.end());
  return p;
}

TEST_F(QvChildFrameCommTest, ServerConfigurationMergesOrReplacesInsideTheSettingsFolder) {
  // 甲 is also in the answer and must be overwritten; 乙 is not and must survive the merge.
  const CString target = GetSpecialPath(SF_SETTING) + "InfoTree.ini";
  WritePrivateProfileString("甲", "a", "old", target);
  WritePrivateProfileString("乙", "b", "keep", target);
  const std::string merged = "[站点公共信息]\r\n当前版本号=7\r\n强制使用服务器配置=0\r\n[丙]\r\nc=new\r\n[甲]\r\na=1\r\n";
  Packet p = ConfigAnswer("InfoTree.ini", merged);
  frame->comm.ApplyServerConfig(p.data(), (int)p.size());
  EXPECT_EQ(ReadProfileStringCopy("甲", "a", "", target), "1");
  EXPECT_EQ(ReadProfileStringCopy("乙", "b", "", target), "keep");
  EXPECT_EQ(ReadProfileStringCopy("丙", "c", "", target), "new");
  EXPECT_EQ(ReadProfileStringCopy("站点公共信息", "当前版本号", "", target), "7");
  CStringArray sections;
  ReadProfileSectionKeys(nullptr, sections, target);
  ASSERT_GE(sections.GetSize(), 4);
  EXPECT_EQ(sections[sections.GetSize() - 1], "丙");  // new sections after the existing ones

  // With the force value at 1 the file is replaced byte for byte, so the earlier sections vanish,
  // and the old file remains under the added ending "Bak". The folders in the sent path are
  // dropped: the result lands in Setting under the plain file name.
  const std::string forced = "[站点公共信息]\r\n强制使用服务器配置=1\r\n[丁]\r\nd=1\r\n";
  p = ConfigAnswer("..\\..\\InfoTree.ini", forced);
  frame->comm.ApplyServerConfig(p.data(), (int)p.size());
  EXPECT_EQ(folder.Read("Setting/InfoTree.ini"), forced);
  EXPECT_TRUE(folder.Exists("Setting/InfoTree.iniBak"));
  EXPECT_FALSE(folder.Exists("InfoTree.ini"));

  // A text length beyond the answer changes nothing.
  p = ConfigAnswer("InfoTree.ini", "[戊]\r\ne=1\r\n");
  int tooLong = 4096;
  memcpy(&p[276], &tooLong, 4);
  frame->comm.ApplyServerConfig(p.data(), (int)p.size());
  EXPECT_EQ(folder.Read("Setting/InfoTree.ini"), forced);
}

// Lays out the name in 256 bytes at 24, the length at 280 and the content from 284.
Packet FileAnswer(const char* name, const std::string& bytes) {
  Packet p = MakeAnswer(PACKET_FUNCTION_FILE, 0, 284, 0x44);
  // The packet is filled with 0x44 and strncpy stops before the last byte of the field, so the
  // field is zeroed first to end a name of full length.
  memset(&p[24], 0, 256);
  strncpy((char*)&p[24], name, 255);
  int length = (int)bytes.size();
  memcpy(&p[280], &length, 4);
  p.insert(p.end(), bytes.begin(), bytes.end());
  return p;
}

TEST_F(QvChildFrameCommTest, ReceivedFilesStayInTheirFolderAndAreNotRun) {
  Packet plugin = FileAnswer("plug.dll", "0123456789");
  CommNotice n = Data(plugin);
  frame->comm.DispatchCommAnswer(&n);
  const std::string stored = folder.Read("ExternDll/plug.dll");
  // A .dll is not stored as sent. The ten bytes are split into two halves of 5, each preceded by 4
  // bytes and followed by a block of 285, which makes 588 bytes in all.
  ASSERT_EQ(stored.size(), 4u + 5 + 285 + 4 + 5 + 285);
  EXPECT_EQ(stored.substr(4, 5), "01234");
  EXPECT_EQ(stored.substr(4 + 5 + 285 + 4, 5), "56789");
  EXPECT_EQ(stored.substr(4 + 5, 285), stored.substr(stored.size() - 285));  // 10 bytes: no mixing

  Packet formula = FileAnswer("ma.fun", "FORMULA");
  n = Data(formula);
  frame->comm.DispatchCommAnswer(&n);
  EXPECT_EQ(folder.Read("ExternDll/ma.fun"), "FORMULA");  // kept, not imported or deleted

  // Names with a parent folder, a drive, a leading backslash or a subfolder: none may create
  // evil.dll in the program folder or a sub folder in ExternDll.
  for (const char* bad : {"..\\evil.dll", "C:\\evil.dll", "\\evil.dll", "sub/evil.dll", ".."}) {
    Packet p = FileAnswer(bad, "x");
    n = Data(p);
    frame->comm.DispatchCommAnswer(&n);
  }
  EXPECT_FALSE(folder.Exists("evil.dll"));
  EXPECT_FALSE(folder.Exists("ExternDll/sub"));
}

TEST_F(QvChildFrameCommTest, SectorAndStaticFilesFromCommonAnswers) {
  // The requester sits at 4, the sector name in 32 bytes at 16, the length at 48 and the content
  // from 52.
  auto sector = [](DWORD requester, const char* name) {
    Packet p = MakeAnswer(0x0408, requester, 52, 0);
    strncpy((char*)&p[16], name, 31);
    const char body[] = "000001";
    int length = 6;
    memcpy(&p[48], &length, 4);
    p.insert(p.end(), body, body + 6);
    return p;
  };
  // The two answers have the same form; the one for requester 1234 is left alone and the one for
  // 27190 is saved as a .BLK file and reported to the frame.
  Packet other = sector(1234, "自选");
  CommNotice n = Data(other);
  frame->comm.DispatchCommAnswer(&n);
  EXPECT_FALSE(folder.Exists("Block/自选.BLK"));
  Packet mine = sector(27190, "ABC");
  n = Data(mine);
  frame->comm.DispatchCommAnswer(&n);
  EXPECT_EQ(folder.Read("Block/ABC.BLK"), "000001");
  ASSERT_EQ(frame->sectorFiles.size(), 1u);
  Packet escape = sector(27190, "..\\..\\x");
  n = Data(escape);
  frame->comm.DispatchCommAnswer(&n);
  // Still the one report from "ABC": a name that leads out of the Block folder is not saved.
  EXPECT_EQ(frame->sectorFiles.size(), 1u);

  Packet hk = MakeAnswer(0x0505, 0, 420, 0);
  // The folder in the sent name is not followed; the content ends up in Setting.
  strcpy((char*)&hk[224], "data\\HKSTATIC.DAT");
  int length = 3;
  memcpy(&hk[416], &length, 4);
  hk.insert(hk.end(), {'h', 'k', '!'});
  n = Data(hk);
  frame->comm.DispatchCommAnswer(&n);
  EXPECT_EQ(folder.Read("Setting/hkstatic.dat"), "hk!");
}

// Copies six characters without a terminator, filling the whole code field.
CodeInfo Code(const char* text) {
  CodeInfo code{0x1101, {}};
  memcpy(code.szCode, text, 6);
  return code;
}

TEST_F(QvChildFrameCommTest, FinanceIncrementsReplaceOrAddAndStopAtTheReceivedBytes) {
  // The finance map is shared by the whole program, so it is emptied before and after the test.
  ClearFinanceMap(TRUE);
  auto* known = new CurrentFinance{};
  known->f[0] = 1.0f;
  // The map keeps this very pointer, and a later increment is written into the same record. The
  // test does not delete it; clearing the map ends its use.
  ASSERT_TRUE(AddCurrentFinance("600000", known));
  Packet p = MakeAnswer(0x0801, 0, 20, 0);
  // A record is 8 bytes of code and 160 of values, so the two take 336 bytes after the head. The
  // count of 3 must not lead to reading a third.
  SHORT count = 3;  // only two records come
  memcpy(&p[16], &count, 2);
  for (const char* text : {"600000", "600001"}) {
    CodeInfo code = Code(text);
    CurrentFinance value{};
    value.nTag = 1;
    value.f[0] = 9.5f;
    p.insert(p.end(), (BYTE*)&code, (BYTE*)&code + 8);
    p.insert(p.end(), (BYTE*)&value, (BYTE*)&value + 160);
  }
  CommNotice n = Data(p);
  frame->comm.DispatchCommAnswer(&n);
  CodeInfo first = Code("600000"), second = Code("600001");
  ASSERT_EQ(FindFinanceRecord(&first), known);
  EXPECT_FLOAT_EQ(known->f[0], 9.5f);
  ASSERT_NE(FindFinanceRecord(&second), nullptr);
  EXPECT_FLOAT_EQ(FindFinanceRecord(&second)->f[0], 9.5f);
  EXPECT_EQ((int)GetCurrentFinanceMap()->GetCount(), 2);
  EXPECT_TRUE(folder.Exists("Setting/curfinance.fin"));
  ClearFinanceMap(TRUE);
}

TEST_F(QvChildFrameCommTest, ExRightsIncrementsAppendWholeEventsOnly) {
  FreeExRightsMap(TRUE);
  LoadExRights();
  Packet p = MakeAnswer(0x0803, 0, 20, 0);
  auto put = [&p](const void* data, size_t size) { p.insert(p.end(), (const BYTE*)data, (const BYTE*)data + size); };
  const int minusOne = -1;
  CodeInfo code = Code("600000");
  // A stock's list opens with 16 bytes, the code in the first 8 and the rest zero here. Events of
  // 20 bytes follow, a date and four floats, and -1 in place of a date ends the list.
  BYTE head[16] = {};
  memcpy(head, &code, 8);
  put(head, 16);
  const int date = 20240105;
  const float values[4] = {0.5f, 0.0f, 0.0f, 0.2f};  // bonus, rights, price, cash
  put(&date, 4);
  put(values, 16);
  put(&minusOne, 4);
  CodeInfo cutCode = Code("600001");
  memcpy(head, &cutCode, 8);
  put(head, 16);
  put(&date, 4);
  // Only 12 of the event's 20 bytes are there and no -1 follows, so the walk has to stop at the
  // end of the data.
  put(values, 8);  // event cut off in the middle
  // The length leaves out the 20-byte head: 16 + 20 + 4 for the first stock and 16 + 12 for the
  // second give 68.
  int listLength = (int)p.size() - 20;
  memcpy(&p[16], &listLength, 4);
  CommNotice n = Data(p);
  frame->comm.DispatchCommAnswer(&n);
  CExRightsList* list = GetExRightsList(&code);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetSize(), 1);
  const ExRightsItem* item = list->GetAt(0);
  EXPECT_EQ((int)item->nDay, 20240105);
  // The bonus of 0.5 gives the factor 1.5, and the cash of 0.2 becomes a term of -0.2; rights and
  // price are zero and add nothing.
  EXPECT_FLOAT_EQ((float)item->fFactor, 1.5f);
  EXPECT_FLOAT_EQ((float)item->fCashTerm, -0.2f);
  CExRightsList* cut = GetExRightsList(&cutCode);
  EXPECT_TRUE(cut == nullptr || cut->GetSize() == 0);
  FreeExRightsMap(TRUE);
}

TEST_F(QvChildFrameCommTest, ServiceAnswersReachTheServiceWindowWithinTheirLength) {
  struct ServiceFrame : RecordingFrame {
    using RecordingFrame::RecordingFrame;
    HWND window = nullptr;
    HWND GetServiceWindow() override { return window; }
  };
  // The window procedure below is a lambda without captures, as a plain function pointer requires,
  // so it can reach this vector only because it is static. That also makes it outlive a run, hence
  // the clearing.
  static std::vector<std::vector<BYTE>> received;
  received.clear();
  HWND service = CreateCommTestHost([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == g_nMsgKormapx) {
      const BYTE* p = reinterpret_cast<const BYTE*>(l);
      // wParam is the byte count and lParam the address; the bytes are copied while the message is
      // being handled.
      received.emplace_back(p, p + w);
      return 1;
    }
    return DefWindowProc(h, m, w, l);
  }, "CommTestService");
  ServiceFrame service_frame(nullptr, &manager);
  service_frame.window = service;
  Packet p = MakeAnswer(0x0C0A, 0, 20, 0);
  const char body[] = "2,1,\r\n";
  int length = (int)strlen(body);
  memcpy(&p[16], &length, 4);
  p.insert(p.end(), body, body + length);
  CommNotice n = Data(p);
  service_frame.comm.DispatchCommAnswer(&n);
  ASSERT_EQ(received.size(), 1u);
  ASSERT_EQ(received[0].size(), (size_t)length + 8);
  int head[2];
  memcpy(head, received[0].data(), 8);
  EXPECT_EQ(head[0], 35);
  // The message starts with two ints, 35 and the total size including these 8 bytes: the 6-byte
  // body gives 14.
  EXPECT_EQ(head[1], length + 8);
  // The answer holds 6 bytes of body, so a claimed 1000 must send nothing and the count stays at
  // one.
  length = 1000;
  memcpy(&p[16], &length, 4);
  n = Data(p);
  service_frame.comm.DispatchCommAnswer(&n);
  EXPECT_EQ(received.size(), 1u);
  DestroyWindow(service);
}

}  // namespace
