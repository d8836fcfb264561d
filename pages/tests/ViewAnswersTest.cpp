// Answers reach every view of a page: each view fans a notice out to the others and to its peer,
// figures that are shown take it with the view, and a table page hands it to its report grid
// unless the page frame routed it there already.
#include <cstring>

#include "PagesFixture.h"
#include "chartbase/AnswerRoutes.h"
#include "chartbase/QvDrawObj.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/RequesterIds.h"
#include "globals/Messages.h"
#include "market/tests/PacketBuilders.h"
#include "pages/PageTable.h"

namespace {

// Sends messages to page views and counts what arrives at the far end. An answer is sent to one
// view, which passes it round the frame's view list; recording figures, a forwarding page and a
// table's grid count how often they hear it. SendMessage returns only when the whole round is
// done, so counts are read straight after it. The later tests use the same kind of page for the
// wheel, the F10 command and dropped values.
class CRecordingFigure : public CQvBase {
 public:
  int OnCommData(CommNotice* notice, CWnd* view) override {
    m_nAnswers++;
    m_pLastView = view;
    return 0;
  }
  int m_nAnswers = 0;
  CWnd* m_pLastView = nullptr;
};

// A page view whose chart page holds two figures, the second hidden.
class CFigureView : public CViewCutPage {
  DECLARE_DYNCREATE(CFigureView)
 public:
  CFigureView() {
    m_page.GetChildren().Add(&m_shown);
    m_page.GetChildren().Add(&m_hidden);
    m_hidden.SetShown(0, nullptr);
    m_pCurrentPane = &m_page;
  }
  // The figures are members and die before the base destructor runs, so the child list and the
  // current pane are emptied here; otherwise the base would be left with pointers to destroyed
  // objects.
  ~CFigureView() override {
    m_page.GetChildren().RemoveAll();
    m_pCurrentPane = nullptr;
  }
  // Empty, so a reset asked of the view leaves the constructor's figures in place.
  void ResetFigures() override {}
  CCutBase m_page;
  CRecordingFigure m_shown, m_hidden;
};
IMPLEMENT_DYNCREATE(CFigureView, CViewCutPage)

// The report grid of the table: it takes the answers it asked for.
class CFakeGrid : public CWnd, public CAnswerReceiver {
 public:
  void OnRoutedAnswer(CommNotice*) override { m_nAnswers++; }
  HWND GetAnswerWindow() override { return m_hWnd; }
  int m_nAnswers = 0;
};

class CFakeTable : public CWnd, public CPageTable {
 public:
  CWnd* GetTableGrid() override { return &m_grid; }
  // Writes through count without a null check, so callers must pass one. The fixed 3 shows that an
  // answer came from the table, as the view alone gives 0.
  INT_PTR BuildTableRequests(int, SHORT* count, CPtrArray*, CArray<SHORT, SHORT>*) override {
    *count = 3;
    return 0;
  }
  void SerializeTable(CArchive&) override {}
  BOOL CreateTable(const StockItemInfo*, const RECT&, CWnd*, UINT) override { return FALSE; }
  CFakeGrid m_grid;
};

TEST_F(PagesTest, EveryViewOfThePageTakesTheNoticeOncePerDeliveringView) {
  CTestPageFrame* frame = nullptr;
  CQvDoc* doc = MakePage(3, RUNTIME_CLASS(CFigureView), &frame);
  auto* first = static_cast<CFigureView*>(ViewOf(doc, 0));
  auto* second = static_cast<CFigureView*>(ViewOf(doc, 1));
  auto* third = static_cast<CFigureView*>(ViewOf(doc, 2));
  CommNotice notice{};
  notice.nStage = 4;
  EXPECT_EQ(first->SendMessage(g_nMsgTevCommData, 1, (LPARAM)&notice), -2);
  for (CFigureView* view : {first, second, third}) {
    EXPECT_EQ(view->m_shown.m_nAnswers, 1);
    EXPECT_EQ(view->m_hidden.m_nAnswers, 0);
    // Each figure is handed the view it belongs to, not the one that first got the message.
    EXPECT_EQ(view->m_shown.m_pLastView, view);
  }
  // A linked peer hears it a second time through its peer's fan-out.
  first->LinkPeerView(third);
  first->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  EXPECT_EQ(first->m_shown.m_nAnswers, 2);
  EXPECT_EQ(second->m_shown.m_nAnswers, 2);
  // The third view goes from 1 to 3: one answer as a view of the page and one as the first view's
  // peer. The second has no peer and goes from 1 to 2.
  EXPECT_EQ(third->m_shown.m_nAnswers, 3);
}

// A chart page that keeps the answers itself and forwards them to its figures, as the K-line
// page does.
class CForwardingPage : public CCutBase {
 public:
  // Counts the answer first, then lets the base class carry it to the figures.
  int OnCommData(CommNotice* notice, CWnd* view) override {
    m_nAnswers++;
    return CCutBase::OnCommData(notice, view);
  }
  int m_nAnswers = 0;
};

class CPageFigureView : public CViewCutPage {
  DECLARE_DYNCREATE(CPageFigureView)
 public:
  CPageFigureView() {
    m_page.AddFigure(&m_figure);
    m_pCurrentPane = &m_page;
  }
  ~CPageFigureView() override {
    m_page.GetChildren().RemoveAll();
    // The figure was put in by AddFigure, so the figure array is emptied as well as the child list
    // before the member is destroyed.
    m_page.GetFigureArray()->RemoveAll();
    m_pCurrentPane = nullptr;
  }
  void ResetFigures() override {}
  CForwardingPage m_page;
  CRecordingFigure m_figure;
};
IMPLEMENT_DYNCREATE(CPageFigureView, CViewCutPage)

TEST_F(PagesTest, ThePageTakesTheAnswerAndItsFiguresHearItOnce) {
  CTestPageFrame* frame = nullptr;
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CPageFigureView), &frame);
  auto* view = static_cast<CPageFigureView*>(ViewOf(doc, 0));
  CommNotice notice{};
  notice.nStage = 4;
  EXPECT_EQ(view->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice), -2);
  EXPECT_EQ(view->m_page.m_nAnswers, 1);
  // One, not two: the page's own forwarding must be the only way the answer reaches the figure.
  EXPECT_EQ(view->m_figure.m_nAnswers, 1);
}

TEST_F(PagesTest, AViewLeavingTheListMidwayEndsTheRoundQuietly) {
  CTestPageFrame* frame = nullptr;
  CQvDoc* doc = MakePage(2, RUNTIME_CLASS(CFigureView), &frame);
  auto* first = static_cast<CFigureView*>(ViewOf(doc, 0));
  auto* second = static_cast<CFigureView*>(ViewOf(doc, 1));
  // The list becomes first, null, second. The gap must neither crash the round nor end it, since
  // the second view, now at index 2, still has to count one answer.
  frame->m_views.RemoveAt(1);
  frame->m_views.Add(nullptr);
  frame->m_views.Add(second);
  CommNotice notice{};
  EXPECT_EQ(first->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice), -2);
  EXPECT_EQ(second->m_shown.m_nAnswers, 1);
}

TEST_F(PagesTest, ATablePageAnswersWithItsTableAndAnEmptyBoxAsksNothing) {
  CTestPageFrame* frame = nullptr;
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewCutPage), &frame);
  CViewCutPage* view = ViewOf(doc, 0);
  CommNotice notice{};
  EXPECT_EQ(view->DispatchAnswer(5, &notice), -2);
  // Starts at 9 so that the 0 written for a view without a table can be seen.
  SHORT count = 9;
  EXPECT_EQ(view->BuildRequests(nullptr, 1, &count, nullptr, nullptr), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(view->IsEmptyBox());

  CFakeTable table;
  ASSERT_TRUE(table.Create(nullptr, "table", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), view, 1));
  ASSERT_TRUE(table.m_grid.Create(nullptr, "grid", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &table, 2));
  view->SetTableWnd(&table);
  EXPECT_TRUE(view->IsTablePage());
  EXPECT_EQ(view->SendMessage(g_nMsgTevCommData, 1, (LPARAM)&notice), -2);
  EXPECT_EQ(table.m_grid.m_nAnswers, 1);
  // With a table set the result is 0, where the same view gave -2 before.
  EXPECT_EQ(view->DispatchAnswer(0, &notice), 0);
  EXPECT_EQ(table.m_grid.m_nAnswers, 2);
  // An answer the page frame routed to the grid already is not handed to it again.
  Packet asked = MakeAnswer(0x0201, GetRequesterId(&table.m_grid), 40);
  CommNotice routedNotice = DataNotice(asked, 77);
  // The grid must be registered under its requester id before the routed answer is made, as that
  // id in the packet is what leads to it.
  RouteAnswersTo(GetRequesterId(&table.m_grid), &table.m_grid);
  {
    // Constructing this delivers the notice to the grid at once, from 2 to 3. While it lives, the
    // view sees the notice as already routed and leaves the grid alone.
    CRoutedAnswer routed(&routedNotice, frame->m_hWnd);
    EXPECT_EQ(table.m_grid.m_nAnswers, 3);
    view->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&routedNotice);
    EXPECT_EQ(table.m_grid.m_nAnswers, 3);
  }
  // The routed mark ended with the scope, so the same notice now goes to the grid in the normal
  // way, from 3 to 4.
  view->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&routedNotice);
  EXPECT_EQ(table.m_grid.m_nAnswers, 4);
  view->BuildRequests(nullptr, 1, &count, nullptr, nullptr);
  EXPECT_EQ(count, 3);
  // Table and grid are locals while the view lives until the fixture's teardown, so the view lets
  // go of them first. Then the grid is destroyed before its parent.
  view->SetTableWnd(nullptr);
  table.m_grid.DestroyWindow();
  table.DestroyWindow();
}

}  // namespace

namespace {

// A chart page of a stock: the kind the wheel pages through.
class CKLineView : public CViewCutPage {
  DECLARE_DYNCREATE(CKLineView)
 public:
  CKLineView() { m_nPageKind = 4; }
};
IMPLEMENT_DYNCREATE(CKLineView, CViewCutPage)

int CountPosted(HWND window, UINT message, WPARAM key) {
  int count = 0;
  MSG msg;
  // The message serves as both ends of the filter. Every match is removed, also those with another
  // key, so the next count starts from an empty queue.
  while (PeekMessage(&msg, window, message, message, PM_REMOVE))
    if (msg.wParam == key) count++;
  return count;
}

TEST_F(PagesTest, TheWheelPagesAChartOneKeyPerNotch) {
  CTestPageFrame* frame = nullptr;
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CKLineView), &frame);
  CViewCutPage* view = ViewOf(doc, 0);
  MSG drain;
  // Throws away key presses already waiting, which would otherwise be counted as the wheel's.
  while (PeekMessage(&drain, view->m_hWnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
  }
  view->RouteMouseWheel(0xF000, 120, CPoint(10, 10));
  EXPECT_EQ(CountPosted(view->m_hWnd, WM_KEYDOWN, VK_PRIOR), 1);
  // A notch is 120, so -240 is two notches the other way and posts VK_NEXT twice.
  view->RouteMouseWheel(0xF000, -240, CPoint(10, 10));
  EXPECT_EQ(CountPosted(view->m_hWnd, WM_KEYDOWN, VK_NEXT), 2);
}

TEST_F(PagesTest, F10ShowsTheInformationOfThePageType) {
  CQvDoc* doc = MakePage(1);
  CViewCutPage* view = ViewOf(doc, 0);
  struct Case {
    int category;
    int command;
  } cases[] = {{105, 30863}, {36, 30863}, {113, 30864}, {144, 30862}, {272, 30862}, {133, -1}, {0, -1}};
  for (const Case& c : cases) {
    StockItemInfo item;
    item.category = c.category;
    // One view serves all the cases, so each item must fully replace the one before; a command
    // left over would show up in the -1 cases.
    view->SetItem(&item);
    EXPECT_EQ(view->GetF10Command(), c.command) << c.category;
  }
}

}  // namespace

namespace {

class CRecordingPage : public CCutBase {
 public:
  int ForwardToChildren(WPARAM code, LPARAM value) override {
    m_code = code;
    // The value is a plain number for code 0x1000 and the address of a DragDataRecord for the
    // others. The record is copied, as the pointer is only sure to hold during the call.
    if (code == 0x1000)
      m_value = (int)value;
    else
      std::memcpy(&m_record, (const void*)value, sizeof(m_record));
    return 0;
  }
  WPARAM m_code = 0;
  int m_value = 0;
  DragDataRecord m_record{};
};

class CDropView : public CViewCutPage {
  DECLARE_DYNCREATE(CDropView)
 public:
  CDropView() { m_pCurrentPane = &m_page; }
  // The pane is a member, so the pointer to it is cleared before the base destructor runs.
  ~CDropView() override { m_pCurrentPane = nullptr; }
  void ResetFigures() override {}
  CRecordingPage m_page;
};
IMPLEMENT_DYNCREATE(CDropView, CViewCutPage)

TEST_F(PagesTest, DroppedValuesReachTheCurrentChartPage) {
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CDropView));
  auto* view = static_cast<CDropView*>(ViewOf(doc, 0));
  // Code 0x1007 reaches the page as 0x1000 with the bare value, while 0x1003 below keeps its code
  // and has its value wrapped in a record.
  view->SendMessage(g_nMsgCompileDragData, 0x1007, 55);
  EXPECT_EQ(view->m_page.m_code, 0x1000u);
  EXPECT_EQ(view->m_page.m_value, 55);
  view->SendMessage(g_nMsgCompileDragData, 0x1003, 77);
  EXPECT_EQ(view->m_page.m_code, 0x1003u);
  // The sender has to fill in the record's size along with the value.
  EXPECT_EQ(view->m_page.m_record.size, (int)sizeof(DragDataRecord));
  EXPECT_EQ(view->m_page.m_record.value, 77);
  // An indicator drop hands a pointer: it arrives whole, not cut to 32 bits.
  const LPARAM pointer = (LPARAM)0x7F1234567890;
  view->SendMessage(g_nMsgCompileDragData, 0x1003, pointer);
  // Cut to 32 bits the value would be 0x34567890 and the comparison would fail.
  EXPECT_EQ(view->m_page.m_record.value, pointer);
  // The field still holds 0x1003 from the last drop; cleared, it shows that code 0x100F is not
  // forwarded at all.
  view->m_page.m_code = 0;
  view->SendMessage(g_nMsgCompileDragData, 0x100F, 77);
  EXPECT_EQ(view->m_page.m_code, 0u);
}

}  // namespace
