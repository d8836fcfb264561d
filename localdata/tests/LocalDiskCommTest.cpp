/*
 * Drives the local-disk connection through its public calls and compares what reaches a window
 * with what the store's files hold. A test sends a packet, the connection serves it and notifies
 * the window, and the window procedure files the notices in g_seen. No test pumps messages, so an
 * answer has to be delivered before SendData returns. One answer makes two notices, which is why
 * the expected counts are 2 and 6. The list is shared by the tests of this file and has to be
 * cleared before another answer is counted.
 */
#include "localdata/LocalDiskComm.h"

#include "companions/RecvSend/LinkSlots.h"
#include "foundation/PackedDate.h"
#include "localdata/KLineFile.h"
#include "localdata/LargeOrderFile.h"
#include "localdata/StoreFile.h"
#include "localdata/tests/KLineRequests.h"
#include "localdata/MassDataFile.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/Packets.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "globals/Messages.h"

namespace {

// What the notify window saw: each notice's stage, counts and a copy of its data.
struct SeenNotice {
  int sender;
  int event;
  INT_PTR stage;
  int total;
  // Zero in the partial notice and the whole length in the complete one.
  int received;
  // A copy, so that comparing does not depend on how long the notice's memory stays valid.
  std::vector<BYTE> data;
};
std::vector<SeenNotice> g_seen;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == g_nMsgTevCommData) {
    const CommNotice* n = reinterpret_cast<const CommNotice*>(lParam);
    // The copy takes nTotal bytes, not nReceived: the partial notice reports 0 received but
    // already points to the whole answer.
    g_seen.push_back({n->nSender, n->nEvent, n->nStage, n->nTotal, n->nReceived,
                      std::vector<BYTE>(n->pData, n->pData + n->nTotal)});
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Builds a bare packet with the type at offset 0, the count at 16 and zeros elsewhere. The length
// must be at least 18, or the second copy would write past the end.
std::vector<BYTE> Packet(WORD type, SHORT count, int length) {
  std::vector<BYTE> p((size_t)length, 0);
  memcpy(p.data(), &type, 2);
  memcpy(p.data() + 16, &count, 2);
  return p;
}

// Builds a bundle: the head, a table with one two-byte length per part, then the parts back to
// back. extraDeclared makes the table claim more than follows: three parts of 20 bytes with 4
// extra declare 20, 20 and 24, so 64 bytes where 60 are present.
std::vector<BYTE> Bundle(const std::vector<std::vector<BYTE>>& parts, int extraDeclared = 0) {
  std::vector<BYTE> b(sizeof(BundleHead), 0);
  const WORD type = PACKET_BUNDLE;
  memcpy(b.data(), &type, 2);
  const SHORT n = (SHORT)parts.size();
  memcpy(b.data() + 16, &n, 2);
  for (size_t i = 0; i < parts.size(); ++i) {
    // Only the last length is raised, so the earlier parts still lie where the table says.
    SHORT len = (SHORT)(parts[i].size() + (i + 1 == parts.size() ? extraDeclared : 0));
    b.insert(b.end(), (BYTE*)&len, (BYTE*)&len + 2);
  }
  for (const auto& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

}  // namespace

// Gives each test a sample tree, a hidden window that records notices and one connection to it.
class LocalDiskCommTest : public SampleTreeTest {
 protected:
  void SetUp() override {
    SampleTreeTest::SetUp();
    g_seen.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "LocalDiskTestHost";
    // The result is not checked, because from the second test on the class is already registered
    // and the call fails, while the window can still be created.
    RegisterClass(&wc);
    m_window = CreateWindow("LocalDiskTestHost", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
    m_handle = ConnectTo(m_window);
    ASSERT_NE(m_handle, 0);
  }
  void TearDown() override {
    // The connection goes first, while the window it notifies still exists. The sample tree goes
    // last, after the cache files in it are released.
    GetLocalDiskComm().Disconnect(m_handle);
    // The lists do not own their cache files' type; the cache files go before the lists.
    for (WORD type : {0x1100, 0x1200}) ReleaseMassDataFile(GetMarketList(type));
    DestroyWindow(m_window);
    SampleTreeTest::TearDown();
  }

  // Returns the new handle, or 0 when the connection is refused. Connect gets a slot number that
  // stands for the address of handle, and it has to fill the handle before it returns, because the
  // slot is released right after.
  static int ConnectTo(HWND window) {
    int handle = -1;
    ConnectParams params{};
    // Windows keeps window handles within 32 bits, so the narrowing to DWORD loses nothing.
    params.dwWindow = (DWORD)(UINT_PTR)window;
    params.dwHandleSlot = companions::RegisterLinkSlot(&handle);
    const int result = GetLocalDiskComm().Connect(&params);
    companions::ReleaseLinkSlot(params.dwHandleSlot);
    return result == 1 ? handle : 0;
  }

  // The meaning of flag depends on kind: for a serve block it is the serve-all switch, for a store
  // block it must equal the length.
  int Send(SHORT kind, const void* packet, int length, int flag) {
    LocalSendBlock block{kind, 0, length, packet, flag};
    return GetLocalDiskComm().SendData(m_handle, &block, 0);
  }
  static std::string LastError() {
    char text[64] = "";
    GetLocalDiskComm().GetLastError(text, sizeof text);
    return text;
  }

  HWND m_window = nullptr;
  int m_handle = 0;
};

TEST_F(LocalDiskCommTest, DayKLineAnswerArrivesInTwoStagesAsTheFileServesIt) {
  const CodeInfo code = SampleStockCode(0x1100, 3);
  const KLineRequest request = DayKLineRequest(code, 100);
  std::vector<BYTE> expected;
  // The expected bytes come straight from the builder, so the test shows that the connection
  // passes them on unchanged.
  ASSERT_TRUE(BuildKLineAnswer(&request.head, expected));

  EXPECT_EQ(Send(LOCAL_SEND_SERVE, &request, sizeof request, 1), 1);
  EXPECT_EQ(LastError(), "");
  ASSERT_EQ(g_seen.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(g_seen[i].sender, m_handle);
    EXPECT_EQ(g_seen[i].event, COMM_EVENT_DATA);
    EXPECT_EQ(g_seen[i].total, (int)expected.size());
    EXPECT_EQ(g_seen[i].data, expected);
  }
  EXPECT_EQ(g_seen[0].stage, COMM_STAGE_PARTIAL);
  EXPECT_EQ(g_seen[0].received, 0);
  EXPECT_EQ(g_seen[1].stage, COMM_STAGE_COMPLETE);
  EXPECT_EQ(g_seen[1].received, (int)expected.size());

  // The bars are the file's, 32 bytes each, oldest first.
  std::vector<KLineRecord> file;
  ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&code, PERIOD_DAY, NAME_NORMAL, CString(), nullptr), file));
  // The count of a K-line answer is a four-byte integer, unlike the two-byte count of the quote
  // answers below. The bars start at offset 20.
  int count;
  memcpy(&count, expected.data() + 16, 4);
  ASSERT_EQ(count, (int)file.size());
  EXPECT_EQ(memcmp(expected.data() + 20, &file[0], 32), 0);
  EXPECT_EQ(memcmp(expected.data() + 20 + 32 * (count - 1), &file.back(), 32), 0);
}

// A positive count needs 20 + 8 * count bytes, so count 2 needs 36 and 35 are refused; count -1
// needs 28. Without serve-all some types are still taken and quotes are not. A bundle succeeds
// when at least one part is taken, and fails as a whole when its lengths overrun the packet.
TEST_F(LocalDiskCommTest, RefusedOrCutRequestsAreNotReportedAsServed) {
  const std::vector<BYTE> info = Packet(0x0501, 0, 20);
  const std::vector<BYTE> quotes = Packet(0x0201, 1, 28);
  struct Case {
    const char* what;
    std::vector<BYTE> packet;
    // -1 stands for the packet's own size, used for the bundles.
    int length;
    int serveAll;
    int result;
  } cases[] = {
      {"information without serve-all", info, 20, 0, 1},
      {"push 0x0A08 without serve-all", Packet(0x0A08, 0, 20), 20, 0, 1},
      {"quotes without serve-all", quotes, 28, 0, 0},
      {"quotes with serve-all", quotes, 28, 1, 1},
      {"count 2 needs 36 bytes", Packet(0x0501, 2, 35), 35, 0, 0},
      {"count 2 with 36 bytes", Packet(0x0501, 2, 36), 36, 0, 1},
      {"count -1 needs 28 bytes", Packet(0x0501, -1, 27), 27, 0, 0},
      {"count -1 with 28 bytes", Packet(0x0501, -1, 28), 28, 0, 1},
      {"bundle overrunning its packet", Bundle({info, info, info}, 4), -1, 1, 0},
      {"bundle of refused parts", Bundle({quotes, quotes}), -1, 0, 0},
      {"bundle with one part taken", Bundle({quotes, info}), -1, 0, 1},
  };
  for (const Case& c : cases) {
    const int length = c.length < 0 ? (int)c.packet.size() : c.length;
    EXPECT_EQ(Send(LOCAL_SEND_SERVE, c.packet.data(), length, c.serveAll), c.result) << c.what;
    // A success also clears the error text left by the refused case before it.
    EXPECT_EQ(LastError(), c.result ? "" : "一般性错误") << c.what;
  }
}

TEST_F(LocalDiskCommTest, RequestsCutShortAreNotServedAndAnswerNothing) {
  CLocalDiskLink* link = GetLocalDiskComm().FindLink(m_handle);
  ASSERT_NE(link, nullptr);
  const CodeInfo code = SampleStockCode(0x1100, 0);
  KLineRequest request = DayKLineRequest(code, 10);
  request.nCount = 4;  // claims 52 bytes
  // Count 4 claims 20 + 32 = 52 bytes, more than the request has. The link tells this case apart
  // with -2, while SendData reports it as a plain 0.
  EXPECT_EQ(link->ServeRequest(&request.head, sizeof request, 1), -2);
  EXPECT_EQ(Send(LOCAL_SEND_SERVE, &request, sizeof request, 1), 0);
  // A bundle whose declared parts overrun the packet serves none of them.
  request.nCount = 3;
  std::vector<BYTE> part((BYTE*)&request, (BYTE*)&request + sizeof request);
  // Only the third part is declared one byte too long; the first two are complete in themselves.
  const std::vector<BYTE> bundle = Bundle({part, part, part}, 1);
  EXPECT_EQ(Send(LOCAL_SEND_SERVE, bundle.data(), (int)bundle.size(), 1), 0);
  // The lengths have to be checked before the first part is served, or the two complete parts
  // would have left notices here.
  EXPECT_TRUE(g_seen.empty());
  // The same bundle whole answers each part in order.
  const std::vector<BYTE> whole = Bundle({part, part, part});
  EXPECT_EQ(Send(LOCAL_SEND_SERVE, whole.data(), (int)whole.size(), 1), 1);
  // Three parts with two notices each.
  EXPECT_EQ(g_seen.size(), 6u);
}

TEST_F(LocalDiskCommTest, KLineRequestTooShortForItsPeriodBlockAnswersNothing) {
  CLocalDiskLink* link = GetLocalDiskComm().FindLink(m_handle);
  ASSERT_NE(link, nullptr);
  const CodeInfo code = SampleStockCode(0x1100, 0);
  // Count 0 passes the size rule with 20 bytes, count -1 with 28: the period block at 20..39 is
  // not in either, and only the bytes given may be read (ASan guards the copy).
  for (SHORT count : {(SHORT)0, (SHORT)-1, (SHORT)-5}) {
    // Count -5 passes with 28 bytes just as -1 does, so for negative counts the required size does
    // not grow with the number.
    const int length = count == 0 ? 20 : 28;
    KLineRequest full = DayKLineRequest(code, 10);
    full.nCount = count;
    // The vector holds exactly the bytes sent, so that a read of the period block would leave its
    // memory.
    std::vector<BYTE> packet((BYTE*)&full, (BYTE*)&full + length);
    // The result 1 says that the request was taken, not that an answer was sent.
    EXPECT_EQ(link->ServeRequest(reinterpret_cast<const RequestHead*>(packet.data()), length, 1), 1) << count;
    EXPECT_TRUE(g_seen.empty()) << count;
    std::vector<BYTE> answer;
    // The builder is given no length, and here the whole request is in memory, so it has to refuse
    // by the count alone.
    EXPECT_FALSE(BuildKLineAnswer(&full.head, answer)) << count;
  }
}

TEST_F(LocalDiskCommTest, OperationsReportTheirErrorTexts) {
  CLocalDiskComm& comm = GetLocalDiskComm();
  const std::vector<BYTE> info = Packet(0x0501, 0, 20);
  EXPECT_EQ(Send(LOCAL_SEND_NONE, info.data(), 20, 1), 0);
  EXPECT_EQ(LastError(), "一般性错误");
  // A store whose flag does not match the length stores nothing and says so.
  EXPECT_EQ(Send(LOCAL_SEND_STORE, info.data(), 20, 19), 0);
  EXPECT_EQ(LastError(), "一般性错误");
  EXPECT_EQ(comm.SendFile(m_handle, 0), 0);
  EXPECT_EQ(LastError(), "本版本不支持此功能");
  EXPECT_EQ(comm.IsConnect(m_handle), 1);
  // A call that succeeds clears the text of the failed one before it.
  EXPECT_EQ(LastError(), "");

  // The same window can hold two connections, each with its own handle. The second is closed at
  // once so that its number is a known but dead handle.
  const int other = ConnectTo(m_window);
  ASSERT_NE(other, 0);
  EXPECT_NE(other, m_handle);
  EXPECT_EQ(comm.Disconnect(other), 1);
  struct Case {
    const char* what;
    // The calls run while the array is being filled, from top to bottom, so the error text checked
    // after the loop is that of the SendData call.
    int result;
  } unknown[] = {
      {"IsConnect", comm.IsConnect(other)},
      {"Disconnect", comm.Disconnect(other)},
      {"SendData", [&] {
         LocalSendBlock block{LOCAL_SEND_SERVE, 0, 20, info.data(), 1};
         return comm.SendData(other, &block, 0);
       }()},
  };
  for (const Case& c : unknown) EXPECT_EQ(c.result, 0) << c.what;
  EXPECT_EQ(LastError(), "非法的通讯句柄");
  // The failures on the dead handle leave the first connection open.
  EXPECT_EQ(comm.IsConnect(m_handle), 1);
}

TEST_F(LocalDiskCommTest, LastErrorCopiesWhatFitsWithItsTerminator) {
  CLocalDiskComm& comm = GetLocalDiskComm();
  comm.IsConnect(m_handle);
  char text[8];
  // The return value tells whether an error is pending: 0 after a successful call, 1 after a
  // failed one.
  EXPECT_EQ(comm.GetLastError(text, sizeof text), 0);
  comm.SendFile(m_handle, 0);
  struct Case {
    int size;
    const char* expect;  // null: the buffer stays untouched
  } cases[] = {{1, ""}, {0, nullptr}, {5, "\xB1\xBE\xB0\xE6"}};
  // Size 5 leaves room for four bytes and the terminator, which is the first two GBK characters of
  // the SendFile text; size 1 holds the terminator alone. Reading does not clear the error, so
  // each round still returns 1.
  for (const Case& c : cases) {
    memset(text, 'x', sizeof text);
    EXPECT_EQ(comm.GetLastError(text, c.size), 1) << c.size;
    if (c.expect) {
      EXPECT_STREQ(text, c.expect) << c.size;
    } else {
      EXPECT_EQ(text[0], 'x');
    }
  }
  EXPECT_EQ(comm.GetLastError(nullptr, 8), 1);
}

TEST_F(LocalDiskCommTest, RealtimeQuotesSkipCodesOfUnknownMarkets) {
  const CodeInfo first = SampleStockCode(0x1100, 1);
  CodeInfo unknown = first;
  unknown.wMarketType = 0x1701;
  const CodeInfo third = SampleIndexCode(0x1200);
  // The three codes take 8 bytes each after the 20-byte head, which makes 44.
  std::vector<BYTE> request = Packet(0x0201, 3, 20 + 24);
  memcpy(request.data() + 20, &first, 8);
  memcpy(request.data() + 28, &unknown, 8);
  memcpy(request.data() + 36, &third, 8);

  EXPECT_EQ(Send(LOCAL_SEND_SERVE, request.data(), (int)request.size(), 1), 1);
  ASSERT_EQ(g_seen.size(), 2u);
  const std::vector<BYTE>& a = g_seen[1].data;
  // The length is 20 + 296 * 4 = 1204 bytes and not the sum of the items, as the stock's item
  // takes only 144. It cannot be used to tell where the last item ends.
  ASSERT_EQ(a.size(), 20u + 296u * 4);
  EXPECT_EQ(memcmp(a.data(), request.data(), 16), 0);
  SHORT count;
  memcpy(&count, a.data() + 16, 2);
  // The count stays at the 3 codes asked for, although the unknown one gets no item. A reader has
  // to go by the codes in the items.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(memcmp(a.data() + 20, &first, 8), 0);
  // The stock's item is 32 + 112 bytes; the index follows it directly.
  EXPECT_EQ(memcmp(a.data() + 20 + 144, &third, 8), 0);
  // Its quote part carries the last day's close from the day file.
  std::vector<KLineRecord> days;
  ASSERT_TRUE(ReadKLineFile(GetLocalDataFileName(&first, PERIOD_DAY, NAME_NORMAL, CString(), nullptr), days));
  std::vector<BYTE> quote(a.begin() + 20 + 32, a.begin() + 20 + 144);
  int values[28];
  memcpy(values, quote.data(), sizeof values);
  // The close is looked for among the 28 integers of the 112-byte quote, so the test does not fix
  // its position.
  EXPECT_NE(std::find(values, values + 28, days.back().nClose), values + 28);
}

// Each case asks for one numbered file. Number 1 with 40 bytes and number 4 with 24 are served,
// number 2 with 32 bytes is refused as a wrong length. A refused or missing file sends no notice
// but leaves a line in the run log.
TEST_F(LocalDiskCommTest, RankingFilesAreServedWholeOnlyWhenTheirLengthFits) {
  const CString base = CLargeOrderFile::GetOtherFileName(0x1100, DATA_MARKET_OTHER);
  struct Case {
    int number;
    int size;      // -1: no file
    bool answered;
    const char* logged;
    WORD market = 0x1100;
  } cases[] = {
      {1, 40, true, nullptr},
      {2, 32, false, "81文件长度不合法"},
      // No file and no quotes of the market to rank either.
      {3, -1, false, "打开81文件", 0x1700},
      {4, 24, true, nullptr},
  };
  for (const Case& c : cases) {
    CString path;
    path.Format("%s%d", (LPCSTR)base, c.number);
    std::vector<BYTE> content(c.size > 0 ? c.size : 0);
    // The bytes start at 1 and differ from one another, so a shifted or zeroed copy would show.
    for (size_t i = 0; i < content.size(); ++i) content[i] = (BYTE)(i + 1);
    if (c.size > 0) {
      ASSERT_TRUE(WriteFileWhole(path, content.data(), content.size()));
    }
    std::vector<BYTE> request = Packet(0x0205, 1, 28);
    // A mark in the head, so that the comparison of the first 16 bytes below is not just zeros
    // against zeros.
    request[4] = 0x77;
    const WORD market = c.market;
    const SHORT one = 1, number = (SHORT)c.number;
    memcpy(request.data() + 20, &market, 2);
    memcpy(request.data() + 22, &one, 2);
    memcpy(request.data() + 24, &one, 2);
    memcpy(request.data() + 26, &number, 2);
    g_seen.clear();
    // The send succeeds even when no file can be served; only the absence of notices shows it.
    EXPECT_EQ(Send(LOCAL_SEND_SERVE, request.data(), 28, 1), 1) << c.number;
    if (!c.answered) {
      EXPECT_TRUE(g_seen.empty()) << c.number;
      CString log = (LPCSTR)Folder().Read("Setting/runlog.dat").c_str();
      EXPECT_GE(log.Find(c.logged), 0) << c.number;
      continue;
    }
    ASSERT_EQ(g_seen.size(), 2u) << c.number;
    const std::vector<BYTE>& a = g_seen[1].data;
    ASSERT_EQ(a.size(), (size_t)c.size);
    // The answer is a mix: its first 16 bytes come from the request and replace those of the file,
    // the rest is the file's content.
    EXPECT_EQ(memcmp(a.data(), request.data(), 16), 0);
    EXPECT_EQ(memcmp(a.data() + 16, content.data() + 16, c.size - 16), 0);
  }
}

TEST_F(LocalDiskCommTest, StartUpRequestAnswersTheReferenceIndices) {
  const std::vector<BYTE> request = Packet(0x0101, 0, 20);
  EXPECT_EQ(Send(LOCAL_SEND_SERVE, request.data(), 20, 1), 1);
  ASSERT_EQ(g_seen.size(), 2u);
  const std::vector<BYTE>& a = g_seen[1].data;
  // A 20-byte head and two items of 32 bytes. The answer carries its own type, and bytes 2 to 15
  // stay zero instead of repeating the request.
  ASSERT_EQ(a.size(), 84u);
  WORD type;
  SHORT count;
  memcpy(&type, a.data(), 2);
  memcpy(&count, a.data() + 16, 2);
  EXPECT_EQ(type, 0x0A02);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(std::all_of(a.begin() + 2, a.begin() + 16, [](BYTE b) { return b == 0; }));
  // Each found index carries its code and the latest value of its cached quote.
  for (int i = 0; i < 2; ++i) {
    CodeInfo code;
    memcpy(&code, a.data() + 20 + 32 * i, 8);
    // A market type of 0 would mean an item that was never filled.
    ASSERT_NE(code.wMarketType, 0) << i;
    int latest;
    memcpy(&latest, a.data() + 20 + 32 * i + 8, 4);
    EXPECT_GT(latest, 0) << i;
  }
}

TEST_F(LocalDiskCommTest, StoredAnswersAreReportedAsStoredAndServedBack) {
  const CodeInfo code = SampleStockCode(0x1200, 6);
  std::vector<BYTE> answer(20 + 2 * 160, 0);
  const WORD type = PACKET_FINANCE;
  const SHORT items = 2;
  memcpy(answer.data(), &type, 2);
  memcpy(answer.data() + 8, &code, 8);
  memcpy(answer.data() + 16, &items, 2);
  // The pattern makes the stored items differ from the sample's.
  for (size_t i = 20; i < answer.size(); ++i) answer[i] = (BYTE)(i * 3);
  std::vector<BYTE> request = Packet(0x0802, 0, 20);
  memcpy(request.data() + 8, &code, 8);

  // A block whose flag is not its length stores nothing.
  EXPECT_EQ(Send(LOCAL_SEND_STORE, answer.data(), (int)answer.size(), (int)answer.size() - 1), 0);
  EXPECT_EQ(LastError(), "一般性错误");
  EXPECT_EQ(Send(LOCAL_SEND_SERVE, request.data(), 20, 1), 1);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_NE(g_seen[1].data.size(), answer.size());  // still the sample's items

  EXPECT_EQ(Send(LOCAL_SEND_STORE, answer.data(), (int)answer.size(), (int)answer.size()), 1);
  EXPECT_EQ(LastError(), "");
  g_seen.clear();
  EXPECT_EQ(Send(LOCAL_SEND_SERVE, request.data(), 20, 1), 1);
  ASSERT_EQ(g_seen.size(), 2u);
  // Only the first 16 bytes repeat the request; from the count on, the bytes are those stored.
  EXPECT_EQ(memcmp(g_seen[1].data.data(), request.data(), 16), 0);
  EXPECT_EQ(std::vector<BYTE>(g_seen[1].data.begin() + 16, g_seen[1].data.end()),
            std::vector<BYTE>(answer.begin() + 16, answer.end()));
}
