// The order bar between the business container and the quote servers: what the container gets
// for its requests, which answers reach it, and the request packets the bar builds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/TestApp.h"
#include "app/BarServices.h"
#include "app/DlgToolBarInfoXiaDan.h"
#include "app/DlgToolBars.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/RequesterIds.h"
#include "companions/RecvSend/CommNotice.h"
#include "display/Desktop.h"
#include "globals/Messages.h"
#include "market/tests/MarketFixture.h"

namespace desk = platform::desktop;

namespace {

// Stands in for the container window: keeps every packet it is sent.
struct ContainerWindow : CWnd {
  std::vector<std::pair<WPARAM, std::vector<BYTE>>> got;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == GetKormapxMessage()) got.push_back({wParam, std::vector<BYTE>((BYTE*)lParam, (BYTE*)lParam + wParam)});
    return CWnd::WindowProc(msg, wParam, lParam);
  }
  int KindOf(size_t i) const {
    int kind;
    memcpy(&kind, got[i].second.data(), 4);
    return kind;
  }
};

class OrderBarTest : public MarketTest {
 protected:
  // The program's one application object: a second one would replace it for the tests after.
  CWinApp& app = TheTestApp();
  CFrameWnd* frame = nullptr;
  ContainerWindow container;
  CMapWordToPtr map{10};
  CDlgToolBarInfoXiaDan* bar = nullptr;
  BarServices saved;

  void SetUp() override {
    MarketTest::SetUp();
    AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 2)},
                  {{0x1101, "600000", "浦发银行", "PFYH", 10000}, {0x1101, "600001", "邯郸钢铁", "HDGT", 5000}});
    AddTestMarket(0x4500, {MakeTypeEntry("期货", 0x4501, 0, 1)}, {{0x4501, "IF0001", "沪深300期货", "IF", 3000}});
    saved = GetBarServices();
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "order", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400)));
    app.m_pMainWnd = frame;
    static CFrameWnd* active = nullptr;
    active = frame;
    GetBarServices().activeChildFrame = []() -> CWnd* { return active; };
    ASSERT_TRUE(container.CreateEx(0, AfxRegisterWndClass(0), "container", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    bar = CDlgToolBarInfoXiaDan::CreateOrderBar(frame, &map);
    ASSERT_NE(bar, nullptr);
    GetBizContainer().m_window = container.GetSafeHwnd();
  }
  void TearDown() override {
    GetBizContainer().m_window = nullptr;
    bar->DestroyWindow();
    delete bar;
    container.DestroyWindow();
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
    desk::Pump();
    GetBarServices() = saved;
    MarketTest::TearDown();
  }
  static std::vector<BYTE> ListRequest(int kind, std::vector<std::pair<WORD, const char*>> codes) {
    std::vector<BYTE> r(8 + 8 * codes.size(), 0);
    const int n = (int)codes.size();
    memcpy(r.data(), &kind, 4);
    memcpy(r.data() + 4, &n, 4);
    for (int i = 0; i < n; ++i) {
      CodeInfo c;
      FillCode(c, codes[i].first, codes[i].second);
      memcpy(r.data() + 8 + 8 * i, &c, 8);
    }
    return r;
  }
  // A complete answer of the type with count records of the size.
  std::vector<BYTE> Answer(WORD type, int count, int recordSize, bool forBar, bool count16 = false) {
    std::vector<BYTE> a(20 + (size_t)count * recordSize, 0x5A);
    RequestHead head{};
    head.wType = type;
    head.bySerial = forBar ? (BYTE)bar->m_serial : (BYTE)(bar->m_serial + 1);
    head.dwRequester = forBar ? FindRequesterId(bar) : 12345;
    memcpy(a.data(), &head, sizeof head);
    if (count16) {
      const SHORT n = (SHORT)count;
      memcpy(a.data() + 16, &n, 2);
      a[18] = a[19] = 0;
    } else {
      memcpy(a.data() + 16, &count, 4);
    }
    return a;
  }
  LRESULT Deliver(std::vector<BYTE>& answer) {
    CommNotice notice{};
    notice.nSize = COMMNOTICE_SIZE;
    notice.nEvent = 32;
    notice.nStage = 4;
    notice.nTotal = notice.nReceived = (int)answer.size();
    notice.pData = answer.data();
    return bar->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  }
};

TEST_F(OrderBarTest, AListRequestSendsTheKnownStocksAndAnswersComeBackWithItsKind) {
  auto request = ListRequest(2, {{0x1101, "600000"}, {0x1101, "999999"}, {0x1101, "600001"}});
  bar->SendMessage(GetKormapxMessage(), request.size(), (LPARAM)request.data());
  ASSERT_EQ(container.got.size(), 1u);
  EXPECT_EQ(container.got[0].first, 112u);  // two 52-byte records and the head
  EXPECT_EQ(container.KindOf(0), 5);
  EXPECT_EQ(bar->m_list1.GetSize(), 2);

  auto quote = Answer(0x0201, 2, 144, true, true);
  Deliver(quote);
  ASSERT_EQ(container.got.size(), 2u);
  EXPECT_EQ(container.KindOf(1), 2);  // the kind of the container's last request
  EXPECT_EQ(container.got[1].first, 8u + 2 * 144);

  auto foreign = Answer(0x0207, 1, 16, false);  // another window's answer
  Deliver(foreign);
  EXPECT_EQ(container.got.size(), 2u);
  auto push = Answer(0x0A01, 1, 144, false);  // pushes pass whoever asked
  Deliver(push);
  ASSERT_EQ(container.got.size(), 3u);
  EXPECT_EQ(container.KindOf(2), 2);
  // A count beyond what arrived is cut to the records that came.
  auto lying = Answer(0x0A0A, 1, 88, false);
  const int huge = 1000000;
  memcpy(lying.data() + 16, &huge, 4);
  Deliver(lying);
  ASSERT_EQ(container.got.size(), 4u);
  EXPECT_EQ(container.got[3].first, 8u + 88);
}

TEST_F(OrderBarTest, OnlyFuturesOfType4501GetTheExtraRequest) {
  CPtrArray stocks, packets;
  CWordArray lengths;
  stocks.Add(FindStock("600000", 0x1101, FIND_CODE, FALSE));
  EXPECT_EQ(bar->BuildExtraRequest(stocks, 3, &packets, &lengths), nullptr);
  EXPECT_EQ(packets.GetSize(), 0);
  CStockInfo* future = FindStock("IF0001", 0x4501, FIND_CODE, FALSE);
  ASSERT_NE(future, nullptr);
  stocks.Add(future);
  BYTE* extra = bar->BuildExtraRequest(stocks, 3, &packets, &lengths);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(lengths[0], 20 + 16);
  RequestHead head;
  memcpy(&head, extra, sizeof head);
  EXPECT_EQ(head.wType, 0x0209);
  EXPECT_EQ(head.bySerial, 3);
  EXPECT_EQ(head.code.wMarketType, 0);  // two stocks: no code in the head
  delete[] extra;

  CStockInfo* none = nullptr;
  WORD length = 0;
  EXPECT_EQ(bar->BuildQuoteRequest(&none, 1, &length), nullptr);  // list 1 is empty
}

// The page requests and the watch list carry the stocks the order window asked for: both lists,
// each stock once; without the bar nothing is added.
TEST_F(OrderBarTest, TheBarsStocksAreBothListsEachOnce) {
  auto first = ListRequest(2, {{0x1101, "600000"}});
  bar->SendMessage(GetKormapxMessage(), first.size(), (LPARAM)first.data());
  auto second = ListRequest(4, {{0x1101, "600001"}, {0x1101, "600000"}});
  bar->SendMessage(GetKormapxMessage(), second.size(), (LPARAM)second.data());
  ASSERT_EQ(bar->m_list1.GetSize(), 1);
  ASSERT_EQ(bar->m_list2.GetSize(), 2);
  CPtrArray stocks;
  CStockInfo* kept = FindStock("600001", 0x1101, FIND_CODE, FALSE);
  ASSERT_NE(kept, nullptr);
  stocks.Add(kept);  // already collected by someone else: not added again
  CollectOrderBarStocks(bar, stocks);
  std::vector<std::string> codes;
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i) codes.push_back((LPCSTR)((CStockInfo*)stocks[i])->GetCode());
  EXPECT_EQ(codes, (std::vector<std::string>{"600001", "600000"}));
  CollectOrderBarStocks(nullptr, stocks);
  EXPECT_EQ(stocks.GetSize(), 2);
}

TEST_F(OrderBarTest, ADroppedStockReplacesListOne) {
  auto request = ListRequest(2, {{0x1101, "600000"}, {0x1101, "600001"}});
  bar->SendMessage(GetKormapxMessage(), request.size(), (LPARAM)request.data());
  StockScope scope;
  FillCode(scope.code, 0x1101, "600001");
  EXPECT_EQ(bar->SendMessage(g_nMsgCompileDragData, 4096, (LPARAM)&scope), 1);
  ASSERT_EQ(bar->m_list1.GetSize(), 1);
  EXPECT_EQ(((CStockInfo*)bar->m_list1[0])->GetCode(), "600001");
  EXPECT_EQ(container.KindOf(container.got.size() - 1), 1);
  EXPECT_EQ(container.got.back().first, 60u);
}

}  // namespace
