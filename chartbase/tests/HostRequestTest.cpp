// A pane of a chart host asks for day bars; the batch travels as a bundle over the local-disk
// connection to the sample data tree, and the answer comes back to the pane that asked.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/RequesterIds.h"
#include "chartbase/tests/TestPanes.h"
#include "companions/RecvSend/LinkSlots.h"
#include "localdata/LocalDiskComm.h"
#include "localdata/tests/KLineRequests.h"
#include "localdata/tests/SampleTreeFixture.h"
#include "market/PacketRoutines.h"
#include "market/StockFind.h"
#include "globals/Messages.h"

namespace {

// A K-line page standing in: it asks for the last bars of its stock and keeps its answers.
class KLinePane : public TestPane {
 public:
  KLinePane(CQvViewObj* host, CStockInfo* stock) : TestPane(host, stock, PANE_TECH_ANALYSIS) {}
  // Builds one request on the heap and puts the same pointer both in the list and in the return
  // value, so there is one packet to own and not two. The serial is cut to a byte here, which is
  // why the test cuts its own serial before using it.
  BYTE* MakeRequests(const CodeInfo*, int serial, SHORT* length, INT_PTR, INT_PTR, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override {
    KLineRequest r = DayKLineRequest(m_pStock->m_code, 5, (BYTE)serial, GetRequesterId(this));
    BYTE* p = new BYTE[sizeof r];
    memcpy(p, &r, sizeof r);
    packets->Add(p);
    lengths->Add((SHORT)sizeof r);
    *length = (SHORT)sizeof r;
    return p;
  }
  // Returns 1 only for an answer that is both current and this pane's own; otherwise nothing is
  // kept. The bytes are copied because pData belongs to the notice.
  int OnCommData(CommNotice* notice, CWnd*) override {
    const BYTE* data = notice->pData;
    if (!IsCurrentAnswer(data) || !IsOwnAnswer(data)) return 0;
    answers.emplace_back(data, data + notice->nReceived);
    return 1;
  }
  std::vector<std::vector<BYTE>> answers;
};

// The page frame's part: the local-disk link, and answers routed to the panes by requester.
class LocalPageFrame {
 public:
  // The window has to exist before Connect, which is given its handle. The slot lets a DWORD field
  // refer to m_handle, and it is released once Connect has returned.
  LocalPageFrame() {
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "ChartHostFrame";
    RegisterClass(&wc);
    m_window = CreateWindow(wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ConnectParams params{};
    params.dwWindow = (DWORD)(UINT_PTR)m_window;
    params.dwHandleSlot = companions::RegisterLinkSlot(&m_handle);
    GetLocalDiskComm().Connect(&params);
    companions::ReleaseLinkSlot(params.dwHandleSlot);
    // Captures this, so the destructor has to clear the sender. Counting calls lets the test see
    // that the batch left in a single send.
    SetRequestLinkSender([this](const BYTE* buffer, int size, int, int commClass) {
      ++bundles;
      LocalSendBlock block{LOCAL_SEND_SERVE, 0, size, buffer, 1};
      return GetLocalDiskComm().SendData(m_handle, &block, 0);
    });
  }
  // The sender goes first because it refers to this object. The window goes last, after the link
  // that was given its handle.
  ~LocalPageFrame() {
    SetRequestLinkSender(nullptr);
    GetLocalDiskComm().Disconnect(m_handle);
    DestroyWindow(m_window);
  }
  int bundles = 0;

 private:
  // Being static, it has no frame to work with and reaches the panes through FindRequester. Other
  // messages, unfinished stages and answers under 16 bytes are passed over.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != g_nMsgTevCommData) return DefWindowProc(hwnd, msg, wParam, lParam);
    CommNotice* n = reinterpret_cast<CommNotice*>(lParam);
    if (n->nEvent != COMM_EVENT_DATA || n->nStage != COMM_STAGE_COMPLETE || n->nReceived < 16) return 0;
    std::vector<AnswerPart> parts;
    if (*(WORD*)n->pData == PACKET_BUNDLE)
      parts = SplitBundleAnswer(n->pData, n->nReceived);
    else
      parts.push_back({n->pData, n->nReceived});
    // A lone answer was wrapped as one part above, so both forms take this path. The requester id
    // is read from bytes 4 to 7, which the 16-byte check keeps inside the part.
    for (const AnswerPart& part : parts) {
      if (part.nLength < 16) continue;
      DWORD requester;
      memcpy(&requester, part.pData + 4, 4);
      if (auto* pane = static_cast<CQvBase*>(FindRequester(requester))) {
        // The pane gets its own copy of the notice, narrowed to its part, so it can't read into a
        // neighbour's answer.
        CommNotice one = *n;
        one.pData = part.pData;
        one.nReceived = one.nTotal = part.nLength;
        pane->OnCommData(&one, nullptr);
      }
    }
    return 0;
  }
  HWND m_window = nullptr;
  int m_handle = 0;
};

class HostRequestTest : public SampleStoreTest {};

TEST_F(HostRequestTest, BatchFromTheHostComesBackToThePaneThatAsked) {
  LocalPageFrame frame;
  CQvViewObj host;
  CodeInfo code = SampleStockCode(0x1100, 2);
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  ASSERT_NE(stock, nullptr);
  PaneClassEntry entry;
  entry.create = [](const PaneCreateArgs& a) -> CCutBase* { return new KLinePane(a.pHost, a.pStock); };
  RegisterPaneClass(PANE_TECH_ANALYSIS, entry);
  ASSERT_EQ(host.OpenKLinePage(stock, 0), 1);
  KLinePane* pane = static_cast<KLinePane*>(host.GetCurrentPane());
  ASSERT_NE(pane, nullptr);
  // Another pane's id must not take this answer.
  KLinePane other(&host, stock);
  GetRequesterId(&other);

  int serial = (BYTE)NextRequestSerial(1);
  CPtrArray packets, codes;
  CShortArray lengths;
  SHORT length = 0;
  host.MakeRequests(&code, serial, &length, 0, 0, &packets, &lengths);
  ASSERT_EQ(packets.GetSize(), 1);
  codes.Add(stock);
  SendRequestBatch(serial, &packets, &lengths, &codes, 0x1801, &host);
  // The batch has taken the packet over and emptied its place in the list, so the test must not
  // free it.
  EXPECT_EQ(packets[0], nullptr);
  EXPECT_EQ(frame.bundles, 1);

  // No message loop runs in this test, so the answer must have reached the pane before
  // SendRequestBatch returned.
  ASSERT_EQ(pane->answers.size(), 1u);
  EXPECT_TRUE(other.answers.empty());
  const std::vector<BYTE>& a = pane->answers[0];
  ASSERT_GE(a.size(), 20u);
  EXPECT_EQ(*(WORD*)a.data(), PACKET_KLINE);
  EXPECT_EQ(a[2], serial);
  EXPECT_EQ(memcmp(a.data() + 8, &code, 8), 0);
  int count;
  memcpy(&count, a.data() + 16, 4);
  EXPECT_GT(count, 0);
  // The bar count sits at offset 16, after it come 32 bytes a bar: five bars would make 20 + 5 *
  // 32 = 180 bytes.
  EXPECT_EQ(a.size(), 20u + (size_t)count * 32);
  UnregisterPaneClass(PANE_TECH_ANALYSIS);
}

}  // namespace
