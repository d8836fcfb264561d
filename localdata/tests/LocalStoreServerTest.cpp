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

namespace {

std::vector<std::vector<BYTE>> g_answers;
bool g_loggedIn = false;

LRESULT CALLBACK ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == GetCommDataMessage()) {
    const CommNotice* n = reinterpret_cast<const CommNotice*>(lParam);
    if (n->nEvent == COMM_EVENT_LOGGEDIN) g_loggedIn = true;
    if (n->nEvent == COMM_EVENT_DATA && n->nStage == COMM_STAGE_COMPLETE)
      g_answers.emplace_back(n->pData, n->pData + n->nReceived);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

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
    m_server.SetRequestHandler([](const companions::QuoteServer::Packet& request) {
      std::vector<companions::QuoteServer::Packet> out;
      for (auto& answer : ServeFromLocalStore(request.data(), (int)request.size()))
        out.emplace_back(answer.begin(), answer.end());
      return out;
    });
    ASSERT_NE(m_server.Start(), 0);
  }
  void TearDown() override {
    if (m_handle) m_transport->Disconnect(m_handle);
    m_server.Stop();
    PumpUntil([] { return false; }, 20);
    DestroyWindow(m_window);
    for (WORD type : {0x1100, 0x1200}) ReleaseMassDataFile(GetMarketList(type));
    SampleTreeTest::TearDown();
  }

  HWND m_window = nullptr;
  companions::QuoteServer m_server;
  std::unique_ptr<CRecvSendDll> m_transport;
  int m_handle = 0;
};

TEST_F(LocalStoreServerTest, AnswersComeBackAsTheSameBytesOverTheNetworkAndFromDisk) {
  ConnectParams params{};
  strcpy(params.szAddress, "127.0.0.1");
  params.wPort = (WORD)m_server.Port();
  params.dwWindow = (DWORD)(UINT_PTR)m_window;
  params.nLoginType = LOGIN_QUOTES;
  params.dwHandleSlot = companions::RegisterLinkSlot(&m_handle);
  m_transport->Connect(&params);
  ASSERT_TRUE(PumpUntil([] { return g_loggedIn; }));
  ASSERT_NE(m_handle, 0);

  const CodeInfo code = SampleStockCode(0x1200, 5);
  const KLineRequest kline = DayKLineRequest(code, 300, 3, 0x5151);
  // A sorted page of the Shenzhen shares by latest price, and the code's finance items.
  std::vector<BYTE> sorted(44, 0), finance(20, 0);
  const WORD sortedType = 0x0203, selector = 0x1201, financeType = 0x0802;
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
  const std::vector<BYTE> requests[] = {
      std::vector<BYTE>((const BYTE*)&kline, (const BYTE*)&kline + sizeof kline), sorted, finance};

  int local = 0;
  ConnectParams localParams{};
  localParams.dwWindow = (DWORD)(UINT_PTR)m_window;
  localParams.dwHandleSlot = companions::RegisterLinkSlot(&local);
  ASSERT_EQ(GetLocalDiskComm().Connect(&localParams), 1);
  for (const std::vector<BYTE>& request : requests) {
    SCOPED_TRACE(testing::Message() << std::hex << *(const WORD*)request.data());
    g_answers.clear();
    ASSERT_EQ(m_transport->SendData(m_handle, request.data(), (int)request.size()), (int)request.size());
    ASSERT_TRUE(PumpUntil([] { return !g_answers.empty(); }));
    const std::vector<BYTE> network = g_answers[0];

    g_answers.clear();
    LocalSendBlock block{LOCAL_SEND_SERVE, 0, (int)request.size(), request.data(), 1};
    EXPECT_EQ(GetLocalDiskComm().SendData(local, &block, 0), 1);
    ASSERT_EQ(g_answers.size(), 1u);
    EXPECT_GE(network.size(), 20u + 160u * 4);  // no empty answer
    EXPECT_EQ(g_answers[0], network);
  }
  GetLocalDiskComm().Disconnect(local);
  companions::ReleaseLinkSlot(localParams.dwHandleSlot);
  companions::ReleaseLinkSlot(params.dwHandleSlot);
}
