// The test quote server answering from the sample tree through the store: a K-line request sent
// over the transport and to the local-disk connection comes back as the same bytes.
#include "companions/Companions.h"
#include "companions/QuoteServer/QuoteServer.h"
#include "companions/RecvSend/LinkSlots.h"
#include "foundation/PackedDate.h"
#include "localdata/KLineFile.h"
#include "localdata/tests/KLineRequests.h"
#include "localdata/LocalDiskComm.h"
#include "localdata/MassDataFile.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/Packets.h"
#include "market/tests/CommTestSupport.h"
#include "market/RecvSendDll.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>
#include "globals/Messages.h"

namespace {

// One entry for each completed answer, whichever connection sent it. Partial notices are left out,
// so here one answer counts once.
std::vector<std::vector<BYTE>> g_answers;
// Set by the login notice, which ConnectToServer waits for.
bool g_loggedIn = false;

LRESULT CALLBACK ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == g_nMsgTevCommData) {
    const CommNotice* n = reinterpret_cast<const CommNotice*>(lParam);
    if (n->nEvent == COMM_EVENT_LOGGEDIN) g_loggedIn = true;
    if (n->nEvent == COMM_EVENT_DATA && n->nStage == COMM_STAGE_COMPLETE)
      g_answers.emplace_back(n->pData, n->pData + n->nReceived);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Puts one window behind two ways to the same store: a quote server reached through the transport,
// and the local-disk connection. Both deliver to ClientProc, so the two answers can be compared
// byte for byte.
class LocalStoreServerTest : public SampleTreeTest {
 protected:
  void SetUp() override {
    SampleTreeTest::SetUp();
    g_answers.clear();
    g_loggedIn = false;
    RegisterCompanions();
    m_transport = std::make_unique<CRecvSendDll>();
    ASSERT_TRUE(m_transport->IsLoaded());
    WNDCLASS wc{};
    wc.lpfnWndProc = ClientProc;
    wc.lpszClassName = "LocalStoreClient";
    RegisterClass(&wc);
    m_window = CreateWindow("LocalStoreClient", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_window, nullptr);
    // The handler is set before Start, so the server has it from the first request on. It hands
    // the packet to the store and copies each answer into the server's own packet type.
    m_server.SetRequestHandler([](const companions::QuoteServer::Packet& request) {
      std::vector<companions::QuoteServer::Packet> out;
      for (auto& answer : ServeFromLocalStore(request.data(), (int)request.size()))
        out.emplace_back(answer.begin(), answer.end());
      return out;
    });
    ASSERT_NE(m_server.Start(), 0);
  }
  // The link is closed before its slot is released, because the transport uses the slot while the
  // link lives. The pump's condition is never true, so it runs to its limit and lets late messages
  // arrive while the window still exists.
  void TearDown() override {
    if (m_handle) m_transport->Disconnect(m_handle);
    if (m_params.dwHandleSlot) companions::ReleaseLinkSlot(m_params.dwHandleSlot);
    m_server.Stop();
    PumpUntil([] { return false; }, 20);
    DestroyWindow(m_window);
    for (WORD type : {0x1100, 0x1200}) ReleaseMassDataFile(GetMarketList(type));
    SampleTreeTest::TearDown();
  }

  // The transport keeps the parameter block and the handle slot while the link lives.
  bool ConnectToServer() {
    strcpy(m_params.szAddress, "127.0.0.1");
    // The server's port is known only once it has started, so it is asked for here.
    m_params.wPort = (WORD)m_server.Port();
    m_params.dwWindow = (DWORD)(UINT_PTR)m_window;
    m_params.nLoginType = LOGIN_QUOTES;
    m_params.dwHandleSlot = companions::RegisterLinkSlot(&m_handle);
    m_transport->Connect(&m_params);
    // The login notice comes as a window message and needs pumping. The handle is checked too,
    // since it is filled in separately through the slot.
    return PumpUntil([] { return g_loggedIn; }) && m_handle != 0;
  }
  // The first answer the quote server sends back; empty when none came.
  std::vector<BYTE> ServeOverNetwork(const void* request, int length) {
    g_answers.clear();
    // The transport returns the number of bytes it took; a shorter result counts as no answer.
    if (m_transport->SendData(m_handle, request, length) != length) return {};
    PumpUntil([] { return !g_answers.empty(); });
    return g_answers.empty() ? std::vector<BYTE>() : g_answers[0];
  }
  // The one answer of the local-disk connection; empty unless exactly one came.
  std::vector<BYTE> ServeFromDisk(const void* request, int length) {
    g_answers.clear();
    int local = 0;
    ConnectParams params{};
    params.dwWindow = (DWORD)(UINT_PTR)m_window;
    params.dwHandleSlot = companions::RegisterLinkSlot(&local);
    // The connection lives for this one request. Unlike the network path it needs no pumping,
    // because the answer is there when SendData returns.
    EXPECT_EQ(GetLocalDiskComm().Connect(&params), 1);
    LocalSendBlock block{LOCAL_SEND_SERVE, 0, length, request, 1};
    EXPECT_EQ(GetLocalDiskComm().SendData(local, &block, 0), 1);
    GetLocalDiskComm().Disconnect(local);
    companions::ReleaseLinkSlot(params.dwHandleSlot);
    return g_answers.size() == 1 ? g_answers[0] : std::vector<BYTE>();
  }

  ConnectParams m_params{};
  HWND m_window = nullptr;
  companions::QuoteServer m_server;
  std::unique_ptr<CRecvSendDll> m_transport;
  int m_handle = 0;
};

TEST_F(LocalStoreServerTest, DayKLinesComeBackAsTheSameBytesOverTheNetworkAndFromDisk) {
  ASSERT_TRUE(ConnectToServer());
  const CodeInfo code = SampleStockCode(0x1200, 5);
  const KLineRequest request = DayKLineRequest(code, 300, 3, 0x5151);
  const std::vector<BYTE> network = ServeOverNetwork(&request, sizeof request);
  // More than 100 bars of 32 bytes after the 20-byte head. Without this check two empty answers
  // would also compare as equal.
  EXPECT_GT(network.size(), 20u + 32u * 100);
  EXPECT_EQ(ServeFromDisk(&request, sizeof request), network);
}

TEST_F(LocalStoreServerTest, IntradayAnswersComeBackAsTheSameBytesOverTheNetworkAndFromDisk) {
  ASSERT_TRUE(ConnectToServer());
  const CodeInfo stock = SampleStockCode(0x1100, 7);
  const CodeInfo index = SampleIndexCode(0x1100);
  const struct {
    WORD type;
    CodeInfo code;
    // Compared for equality below, so these are exact lengths: 156 + 8 * 241 makes 2084 bytes for
    // type 0x0301.
    size_t minimum;
  } cases[] = {
      {0x0301, stock, 156 + 8 * 241}, {0x0305, stock, 156 + 24 * 240}, {0x0601, stock, 20 + 24 * 240},
      {0x0702, index, 100 + 16 * 241},
  };
  // The code stands in the request twice, in the head at offset 8 and as the single item at offset
  // 20, which makes 28 bytes with count 1.
  for (const auto& c : cases) {
    std::vector<BYTE> request(28, 0);
    const SHORT one = 1;
    memcpy(request.data(), &c.type, 2);
    memcpy(request.data() + 8, &c.code, 8);
    memcpy(request.data() + 16, &one, 2);
    memcpy(request.data() + 20, &c.code, 8);
    const std::vector<BYTE> network = ServeOverNetwork(request.data(), (int)request.size());
    EXPECT_EQ(network.size(), c.minimum) << c.type;
    EXPECT_EQ(ServeFromDisk(request.data(), (int)request.size()), network) << c.type;
  }
}

TEST_F(LocalStoreServerTest, SortedPagesAndFinanceComeBackAsTheSameBytesOverTheNetworkAndFromDisk) {
  ASSERT_TRUE(ConnectToServer());
  const CodeInfo code = SampleStockCode(0x1200, 5);
  // A sorted page of the Shenzhen shares by latest price, and the code's finance items.
  std::vector<BYTE> sorted(44, 0), finance(20, 0);
  const WORD sortedType = PACKET_SORTED_PAGE, selector = 0x1201, financeType = PACKET_FINANCE;
  // The count field holds 3 units of 8 bytes after the 20-byte head, which gives the 44 bytes of
  // the sorted request. The page itself starts at 0 and asks for 12 rows.
  const SHORT units = 3, start = 0, count = 12, column = 10049;
  memcpy(sorted.data(), &sortedType, 2);
  memcpy(sorted.data() + 16, &units, 2);
  memcpy(sorted.data() + 20, &selector, 2);
  memcpy(sorted.data() + 22, &start, 2);
  memcpy(sorted.data() + 24, &count, 2);
  sorted[26] = 1;
  memcpy(sorted.data() + 28, &column, 2);
  memcpy(finance.data(), &financeType, 2);
  memcpy(finance.data() + 8, &code, 8);
  for (const std::vector<BYTE>& request : {sorted, finance}) {
    // Names the request type in a failure message, since both requests run through the same
    // checks.
    SCOPED_TRACE(testing::Message() << std::hex << *(const WORD*)request.data());
    const std::vector<BYTE> network = ServeOverNetwork(request.data(), (int)request.size());
    EXPECT_GE(network.size(), 20u + 160u * 4);  // no empty answer
    EXPECT_EQ(ServeFromDisk(request.data(), (int)request.size()), network);
  }
}
