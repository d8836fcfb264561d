// What the right-panel grids do with double clicks and with the view's request record, and which
// answers the bid/ask detail grid takes.
#include <memory>
#include <vector>

#include "chartbase/QvViewObj.h"
#include "grid/table/ReportTableHost.h"
#include "rightgrids/GridHisBuySellOrder.h"
#include "rightgrids/tests/RightGridFixture.h"

namespace {

using namespace rightgridtest;

// Records the messages that reach it from its containers.
class CRecordingParent : public CWnd {
 public:
  std::vector<UINT> messages;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONDBLCLK || message == WM_KEYDOWN) messages.push_back(message);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

int g_opened = 0;

struct RightPanelGridTest : RightGridFixture {
  CRecordingParent recorder;
  void SetUp() override {
    RightGridFixture::SetUp();
    ASSERT_TRUE(recorder.CreateEx(0, AfxRegisterWndClass(0), "r", WS_POPUP | WS_VISIBLE, 0, 0, 300, 600, nullptr,
                                  nullptr));
    g_opened = 0;
    CQvGridTable::SetOpenStockHandler([](IReportTable*, CStockInfo*, const CPtrArray&, int) {
      ++g_opened;
      return TRUE;
    });
  }
  void TearDown() override {
    CQvGridTable::SetOpenStockHandler(nullptr);
    if (::IsWindow(recorder.m_hWnd)) recorder.DestroyWindow();
    RightGridFixture::TearDown();
  }
};

// A double click on a row of a right-panel grid goes up to the view and opens no chart page.
TEST_F(RightPanelGridTest, ADoubleClickOnARightPanelGridOpensNoChartPage) {
  struct Case {
    const char* what;
    std::unique_ptr<CDefRightBase> pane;
    int command;
  } cases[] = {{"finance", std::make_unique<CDefFinance>(), 40030}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    recorder.messages.clear();
    ASSERT_TRUE(c.pane->Create(&recorder, (UINT)c.command));
    c.pane->MoveWindow(0, 0, 300, 600);
    c.pane->EnsureGrid(Stock(0x1101, "600000"));
    CQvGridTable* grid = c.pane->GetGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->GetRowCount(), grid->GetFixedRowCount());
    CRect cell;
    ASSERT_TRUE(grid->GetCellRect(grid->GetFixedRowCount(), 0, cell));
    grid->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y));
    EXPECT_EQ(g_opened, 0);
    EXPECT_EQ(recorder.messages, std::vector<UINT>{(UINT)WM_LBUTTONDBLCLK}) << "the container hands it on";
    c.pane.reset();
  }
}

// The view's nine-word request record of the chart-value pane: the grid's requests; any other
// record or command is the base's key handling.
TEST_F(RightPanelGridTest, TheChartValuePaneAnswersTheViewsRequestRecord) {
  auto pane = std::make_unique<CDefRightChartValue>();
  ASSERT_TRUE(pane->Create(&recorder, 40034));
  CStockInfo* stock = Stock(0x1101, "600000");
  pane->EnsureGrid(stock);
  struct Case {
    WPARAM command;
    INT_PTR word0;
    bool built;
  } cases[] = {{40034, 40034, true}, {40034, 40031, false}, {40031, 40034, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word0);
    int serial = 77;
    SHORT length = 0;
    CPtrArray packets;
    CArray<SHORT, SHORT> lengths;
    PaneRequestRecord record;
    record.command = c.word0;
    record.serial = &serial;
    record.length = &length;
    record.packets = &packets;
    record.lengths = &lengths;
    auto* packet = reinterpret_cast<BYTE*>(pane->SendMessage(g_nMsgParent, c.command, (LPARAM)&record));
    if (!c.built) {
      EXPECT_EQ(packet, nullptr);
      EXPECT_EQ(packets.GetSize(), 0);
      continue;
    }
    ASSERT_NE(packet, nullptr);
    Packet main(28);
    memcpy(main.bytes.data(), packet, 28);
    EXPECT_EQ(main.Get<WORD>(0), 0x0606);
    EXPECT_EQ(main.Get<BYTE>(2), 77);
    EXPECT_EQ(length, 28);
    EXPECT_EQ(record.stock, stock);
    ASSERT_EQ(packets.GetSize(), 1);
    WORD limits;
    memcpy(&limits, packets[0], 2);
    EXPECT_EQ(limits, 0x0207);
    EXPECT_EQ(static_cast<CGridRightBase*>(pane->GetGrid())->GetLastSerial(), 77) << "its answers are taken";
    delete[] packet;
    delete[] static_cast<BYTE*>(packets[0]);
  }
}

// The bid/ask detail page of a past day takes only the answers to its own requests: the 盘 pane's
// answer for today (another requester, another serial) leaves the day's list as it is.
TEST_F(RightPanelGridTest, TheHistoryBidAskGridTakesOnlyItsOwnAnswers) {
  auto* grid = new CGridHisBuySellOrder;  // deletes itself with its window
  ASSERT_TRUE(grid->CreateTable(&parent, CRect(0, 0, 800, 500), 301));
  CStockInfo* stock = Stock(0x1101, "600004");
  ASSERT_NE(stock, nullptr);
  ReportScope scope;
  scope.first = 104;
  scope.code = stock->m_code;
  grid->SetScopeAndColumns(scope);
  SHORT size = 0;
  delete[] grid->BuildRequests(nullptr, 7, &size, 0, nullptr, nullptr, nullptr);
  auto book = [&](BYTE serial, DWORD requester, int records) {
    Packet p = Answer(0x0602, serial, requester, stock->m_code, 28 + 96 * (size_t)records);
    p.Put<int>(24, records);
    for (int i = 0; i < records; ++i) {
      const size_t at = 28 + 96 * (size_t)i;
      p.Put<SHORT>(at, (SHORT)(10 + i)).Put<SHORT>(at + 2, 100).Put<int>(at + 4, 1000 * (i + 1)).Put<int>(at + 8, 10000);
      p.Put<int>(at + 12, stock->m_nPrevClose).Put<int>(at + 16, 9990).Put<int>(at + 20, 500).Put<int>(at + 56, 10010);
    }
    return p;
  };
  Packet own = book(7, grid->RequesterId(), 3);
  Deliver(grid, own);
  const int rows = grid->GetRowCount();
  ASSERT_GT(rows, grid->GetFixedRowCount());
  struct Case {
    const char* what;
    BYTE serial;
    DWORD requester;
  } cases[] = {{"another requester", 7, grid->RequesterId() + 1}, {"another serial", 8, grid->RequesterId()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Packet other = book(c.serial, c.requester, 1);
    Deliver(grid, other);
    EXPECT_EQ(grid->GetRowCount(), rows);
  }
  grid->DestroyWindow();
}

}  // namespace
