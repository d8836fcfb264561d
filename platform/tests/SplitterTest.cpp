// Splitter windows: panes laid out by their ideal and minimum sizes, bars found by their hit codes,
// dragged with the mouse and moved from the keyboard with a tracker that leaves no trace, the
// active pane, and the dynamic splitter's splitting and joining.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "mfc/Afx.h"

namespace desk = platform::desktop;

namespace {

class CPaneView : public CView {
  DECLARE_DYNCREATE(CPaneView)
public:
  void OnDraw(CDC* pDC) override {
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, RGB(255, 255, 255));
  }
};
IMPLEMENT_DYNCREATE(CPaneView, CView)

struct DrawCall {
  int type;
  CRect rect;
  bool operator==(const DrawCall& o) const { return type == o.type && rect == o.rect; }
};

// Keeps what it was asked to draw, so the bars and borders can be checked by place.
class CRecordingSplitter : public CSplitterWnd {
public:
  std::vector<DrawCall> drawn;
  void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override {
    if (pDC != nullptr) drawn.push_back({nType, rect});
    CSplitterWnd::OnDrawSplitter(pDC, nType, rect);
  }
};

// A frame whose client is a static splitter of 2 x 2 panes: column 0 150 wide, row 0 100 high.
class CSplitFrame : public CFrameWnd {
public:
  CRecordingSplitter splitter;
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext*) override {
    if (!splitter.CreateStatic(this, 2, 2)) return FALSE;
    for (int row = 0; row < 2; row++)
      for (int col = 0; col < 2; col++)
        if (!splitter.CreateView(row, col, RUNTIME_CLASS(CPaneView), CSize(150, 100), nullptr)) return FALSE;
    return TRUE;
  }
};

struct SplitterTest : ::testing::Test {
  wintest::CleanDesktop clean;
  CSplitFrame* frame = nullptr;
  CSplitterWnd* split = nullptr;
  void SetUp() override {
    frame = new CSplitFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Split", WS_POPUP | WS_VISIBLE, CRect(100, 100, 500, 400)));
    split = &frame->splitter;
    frame->UpdateWindow();
    desk::Pump();
  }
  // Where a pane's client area lies in the splitter, and its size.
  CRect PaneClient(int row, int col) {
    CWnd* pane = split->GetPane(row, col);
    CRect rc;
    pane->GetClientRect(&rc);
    pane->MapWindowPoints(split, &rc);
    return rc;
  }
  CPoint Screen(int x, int y) {
    CPoint pt(x, y);
    split->ClientToScreen(&pt);
    return pt;
  }
  void Drag(CPoint from, CPoint to) {
    desk::MouseMove(from.x, from.y);
    desk::MouseDown();
    desk::Pump();
    desk::MouseMove(to.x, to.y);
    desk::Pump();
    desk::MouseUp();
    desk::Pump();
  }
  int ColumnWidth(int col) {
    int cur, min;
    split->GetColumnInfo(col, cur, min);
    return cur;
  }
  int RowHeight(int row) {
    int cur, min;
    split->GetRowInfo(row, cur, min);
    return cur;
  }
};

TEST_F(SplitterTest, PanesTakeTheirIdealSizesAndTheLastTheRest) {
  // The frame's sunken edge went to the splitter, which fills the frame's client.
  EXPECT_FALSE(frame->GetExStyle() & WS_EX_CLIENTEDGE);
  CRect rc;
  split->GetClientRect(&rc);
  EXPECT_EQ(rc, CRect(0, 0, 400, 300));

  // 2-pixel border, 7-pixel bars.
  EXPECT_EQ(PaneClient(0, 0), CRect(2, 2, 152, 102));
  EXPECT_EQ(PaneClient(0, 1), CRect(159, 2, 398, 102));
  EXPECT_EQ(PaneClient(1, 0), CRect(2, 109, 152, 298));
  EXPECT_EQ(PaneClient(1, 1), CRect(159, 109, 398, 298));
  // A pane's sunken edge lies over the splitter's border.
  CRect win;
  split->GetPane(0, 0)->GetWindowRect(&win);
  split->ScreenToClient(&win);
  EXPECT_EQ(win, CRect(0, 0, 154, 104));
  EXPECT_EQ(ColumnWidth(1), 239);
  EXPECT_EQ(RowHeight(1), 189);

  // A pane that cannot have its minimum is hidden and its room goes to the one before.
  split->SetColumnInfo(1, 0, 300);
  split->RecalcLayout();
  EXPECT_EQ(ColumnWidth(1), 0);
  EXPECT_EQ(PaneClient(0, 0).Width(), 391);
  // Ideal sizes below their minimum count as nothing.
  split->SetColumnInfo(1, 0, 0);
  split->SetRowInfo(0, 20, 50);
  split->RecalcLayout();
  EXPECT_EQ(RowHeight(0), 0);
  EXPECT_EQ(RowHeight(1), 296 - 7);
}

TEST_F(SplitterTest, PanesAreFoundByTheirIds) {
  for (int row = 0; row < 2; row++) {
    for (int col = 0; col < 2; col++) {
      CWnd* pane = split->GetPane(row, col);
      ASSERT_NE(pane, nullptr);
      EXPECT_EQ(pane->GetDlgCtrlID(), 0xE900 + 16 * row + col);
      EXPECT_EQ(split->IdFromRowCol(row, col), 0xE900 + 16 * row + col);
      EXPECT_TRUE(pane->IsKindOf(RUNTIME_CLASS(CPaneView)));
      int r = -1, c = -1;
      EXPECT_TRUE(split->IsChildPane(pane, &r, &c));
      EXPECT_EQ(r, row);
      EXPECT_EQ(c, col);
    }
  }
  // The frame is no pane, and neither is a window elsewhere that happens to carry a pane id.
  int r = 0, c = 0;
  EXPECT_FALSE(split->IsChildPane(frame, &r, &c));
  EXPECT_EQ(r, -1);
  EXPECT_EQ(split->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
  EXPECT_FALSE(split->IsChildPane(split, &r, &c));
  // A second view in a taken pane is refused.
  EXPECT_FALSE(split->CreateView(1, 1, RUNTIME_CLASS(CPaneView), CSize(10, 10), nullptr));
}

TEST_F(SplitterTest, HitCodesNameTheBarsAndTheirCrossings) {
  struct Case {
    int x, y, ht;
  } cases[] = {
      {80, 50, CSplitterWnd::noHit},     {152, 50, 201}, {158, 250, 201}, {159, 50, CSplitterWnd::noHit},
      {80, 102, 101},                    {300, 108, 101}, {155, 105, 301}, {1, 1, CSplitterWnd::noHit},
  };
  for (const Case& c : cases) EXPECT_EQ(split->HitTest(CPoint(c.x, c.y)), c.ht) << c.x << "," << c.y;

  // In a 3 x 3 splitter the crossing of row bar r and column bar c is 301 + 15 r + c.
  CSplitterWnd grid;
  ASSERT_TRUE(grid.CreateStatic(frame, 3, 3, WS_CHILD | WS_VISIBLE, 100));
  for (int i = 0; i < 3; i++) {
    grid.SetRowInfo(i, 50, 0);
    grid.SetColumnInfo(i, 50, 0);
  }
  grid.MoveWindow(0, 0, 300, 300);
  // Bars start at 2 + 50 and 2 + 50 + 7 + 50.
  struct Case3 {
    int x, y, ht;
  } cases3[] = {{55, 55, 301}, {114, 55, 302}, {55, 114, 316}, {114, 114, 317}, {114, 20, 202}, {20, 114, 102}};
  for (const Case3& c : cases3) EXPECT_EQ(grid.HitTest(CPoint(c.x, c.y)), c.ht) << c.x << "," << c.y;
  grid.DestroyWindow();
}

TEST_F(SplitterTest, DraggingABarResizesThePanesWithinTheSplitter) {
  // The column bar (152..159) moves by as much as the mouse.
  Drag(Screen(155, 50), Screen(205, 60));
  EXPECT_EQ(ColumnWidth(0), 200);
  EXPECT_EQ(PaneClient(0, 1).left, 209);
  EXPECT_EQ(RowHeight(0), 100);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);

  // The crossing moves both bars.
  Drag(Screen(205, 105), Screen(185, 145));
  EXPECT_EQ(ColumnWidth(0), 180);
  EXPECT_EQ(RowHeight(0), 140);

  // Past the splitter's edge the bar stops at it and the last column is squeezed out.
  Drag(Screen(185, 50), Screen(900, 50));
  EXPECT_EQ(ColumnWidth(1), 0);
  EXPECT_EQ(ColumnWidth(0), 391);

  // Below its minimum a row is not shown: its room goes to the next.
  split->SetRowInfo(0, 140, 60);
  Drag(Screen(100, 144), Screen(100, 40));
  EXPECT_EQ(RowHeight(0), 0);
  EXPECT_EQ(RowHeight(1), 296 - 7);
}

TEST_F(SplitterTest, TheKeyboardMovesTheTrackerAndEscapeLeavesEverythingAsItWas) {
  split->RedrawWindow(nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
  // Over the bars where the tracker starts, and where the arrows take it.
  const CPoint spots[] = {Screen(154, 50), Screen(50, 104), Screen(170, 50), Screen(50, 121)};
  auto pixels = [&] {
    std::vector<COLORREF> v;
    HDC screen = ::GetDC(nullptr);
    for (CPoint pt : spots)
      for (int dx = 0; dx < 2; dx++) v.push_back(::GetPixel(screen, pt.x + dx, pt.y));
    ::ReleaseDC(nullptr, screen);
    return v;
  };
  std::vector<COLORREF> before = pixels();

  // Both bars track at once; arrows step 16 pixels.
  ASSERT_TRUE(split->DoKeyboardSplit());
  desk::Pump();
  EXPECT_TRUE(split->IsTracking());
  EXPECT_EQ(CWnd::GetCapture(), split);
  EXPECT_NE(pixels(), before);  // the tracker shows over the bars and panes
  desk::PressKey(VK_RIGHT);
  desk::Pump();
  desk::PressKey(VK_DOWN);
  desk::Pump();
  desk::PressKey(VK_ESCAPE);
  desk::Pump();
  EXPECT_FALSE(split->IsTracking());
  EXPECT_EQ(ColumnWidth(0), 150);
  EXPECT_EQ(RowHeight(0), 100);
  EXPECT_EQ(pixels(), before);

  // Enter takes the place.
  ASSERT_TRUE(split->DoKeyboardSplit());
  desk::Pump();
  for (UINT vk : {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN}) {
    desk::PressKey(vk);
    desk::Pump();
  }
  EXPECT_EQ(ColumnWidth(0), 182);
  EXPECT_EQ(RowHeight(0), 116);
}

TEST_F(SplitterTest, BarsAndBordersAreDrawnThroughTheOverridableHook) {
  frame->splitter.drawn.clear();
  split->Invalidate();
  split->UpdateWindow();
  using S = CSplitterWnd;
  std::vector<DrawCall> expected = {
      {S::splitBar, CRect(152, 0, 159, 300)},    {S::splitBar, CRect(0, 102, 400, 109)},
      {S::splitBorder, CRect(0, 0, 154, 104)},   {S::splitBorder, CRect(0, 107, 154, 300)},
      {S::splitBorder, CRect(157, 0, 400, 104)}, {S::splitBorder, CRect(157, 107, 400, 300)},
  };
  EXPECT_EQ(frame->splitter.drawn, expected);
}

TEST_F(SplitterTest, TheActivePaneFollowsClicksAndStepsInRowOrder) {
  EXPECT_EQ(split->GetActivePane(), nullptr);
  CPoint pt = Screen(300, 200);
  desk::Click(pt.x, pt.y);
  desk::Pump();
  int row = -1, col = -1;
  EXPECT_EQ(split->GetActivePane(&row, &col), split->GetPane(1, 1));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(frame->GetActiveView(), split->GetPane(1, 1));
  EXPECT_TRUE(split->CanActivateNext());
  split->ActivateNext();  // wraps to the first pane
  EXPECT_EQ(split->GetActivePane(), split->GetPane(0, 0));
  split->ActivateNext(TRUE);
  EXPECT_EQ(split->GetActivePane(), split->GetPane(1, 1));
  split->SetActivePane(0, 1);
  EXPECT_EQ(frame->GetActiveView(), split->GetPane(0, 1));

  // The pane commands reach the splitter through the frame and its active view.
  frame->SendMessage(WM_COMMAND, ID_NEXT_PANE);
  EXPECT_EQ(frame->GetActiveView(), split->GetPane(1, 0));
  frame->SendMessage(WM_COMMAND, ID_PREV_PANE);
  frame->SendMessage(WM_COMMAND, ID_PREV_PANE);
  EXPECT_EQ(frame->GetActiveView(), split->GetPane(0, 0));
}

TEST_F(SplitterTest, AFrameStartsWithTheFirstPaneActive) {
  frame->InitialUpdateFrame(nullptr, TRUE);
  EXPECT_EQ(frame->GetActiveView(), split->GetPane(0, 0));
}

// Two columns, the right one cut again into two rows by a splitter in its pane.
class CNestedFrame : public CFrameWnd {
public:
  CSplitterWnd outer, inner;
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext*) override {
    return outer.CreateStatic(this, 1, 2) &&
           outer.CreateView(0, 0, RUNTIME_CLASS(CPaneView), CSize(100, 0), nullptr) &&
           inner.CreateStatic(&outer, 2, 1, WS_CHILD | WS_VISIBLE, outer.IdFromRowCol(0, 1)) &&
           inner.CreateView(0, 0, RUNTIME_CLASS(CPaneView), CSize(0, 120), nullptr) &&
           inner.CreateView(1, 0, RUNTIME_CLASS(CPaneView), CSize(0, 0), nullptr);
  }
};

TEST(NestedSplitterTest, AnInnerSplitterFillsItsPaneAndKeepsItsOwnPanes) {
  wintest::CleanDesktop clean;
  auto* frame = new CNestedFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Nest", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300)));
  desk::Pump();
  // The inner splitter lies over the outer pane's border, so its panes get the whole pane.
  CWnd* top = frame->inner.GetPane(0, 0);
  CRect rc;
  top->GetClientRect(&rc);
  top->MapWindowPoints(&frame->outer, &rc);
  EXPECT_EQ(rc, CRect(109, 2, 398, 122));
  EXPECT_EQ(frame->outer.GetPane(0, 1), &frame->inner);

  // The first pane is found through the splitters; an inner pane belongs to the inner one only,
  // though its id is a pane id of the outer one too.
  frame->InitialUpdateFrame(nullptr, TRUE);
  EXPECT_EQ(frame->GetActiveView(), frame->outer.GetPane(0, 0));
  frame->inner.SetActivePane(0, 0);
  int row = -1, col = -1;
  EXPECT_EQ(frame->outer.GetActivePane(&row, &col), nullptr);
  EXPECT_EQ(row, -1);
  EXPECT_EQ(frame->inner.GetActivePane(&row, &col), top);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 0);
}

// ---- dynamic

class CDynamicFrame : public CFrameWnd {
public:
  CSplitterWnd splitter;
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext*) override {
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CPaneView);
    return splitter.Create(this, 2, 2, CSize(20, 20), &ctx);
  }
};

TEST(DynamicSplitterTest, SplitsAndJoinsKeepingPaneIdsInOrder) {
  platform::ManualClock clock;  // the two clicks of a double click stay within its time
  platform::ScopedClock useClock{clock};
  wintest::CleanDesktop clean;
  auto* frame = new CDynamicFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Dyn", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300)));
  CSplitterWnd& split = frame->splitter;
  desk::Pump();
  EXPECT_EQ(split.GetRowCount(), 1);
  ASSERT_NE(::GetDlgItem(split.m_hWnd, AFX_IDW_HSCROLL_FIRST), nullptr);  // shared scroll bars

  // Too close to the edge for the minimum: refused.
  EXPECT_FALSE(split.SplitRow(10));
  ASSERT_TRUE(split.SplitRow(100));
  EXPECT_EQ(split.GetRowCount(), 2);
  CWnd* second = split.GetPane(1, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->IsKindOf(RUNTIME_CLASS(CPaneView)));
  ASSERT_TRUE(split.SplitColumn(150));
  EXPECT_EQ(split.GetColumnCount(), 2);
  EXPECT_NE(split.GetPane(1, 1), nullptr);

  // Joining takes out a row; the one below moves up into its ids.
  HWND lowerRight = split.GetPane(1, 1)->m_hWnd;
  split.DeleteRow(0);
  EXPECT_EQ(split.GetRowCount(), 1);
  EXPECT_TRUE(::IsWindow(lowerRight));
  EXPECT_EQ(::GetDlgCtrlID(lowerRight), 0xE901);
  EXPECT_EQ(split.GetPane(0, 0)->m_hWnd, second->m_hWnd);
  split.DeleteColumn(1);
  EXPECT_FALSE(::IsWindow(lowerRight));
  EXPECT_EQ(split.GetColumnCount(), 1);
  // The last pane stays.
  split.DeleteRow(0);
  EXPECT_EQ(split.GetRowCount(), 1);

  // A double click on a bar joins the panes, and the active one is kept.
  ASSERT_TRUE(split.SplitRow(100));
  HWND first = split.GetPane(0, 0)->m_hWnd;
  split.SetActivePane(0, 0);
  CPoint bar(50, 2 + 98 + 3);
  split.ClientToScreen(&bar);
  desk::Click(bar.x, bar.y);
  desk::Click(bar.x, bar.y);
  desk::Pump();
  EXPECT_EQ(split.GetRowCount(), 1);
  EXPECT_EQ(split.GetPane(0, 0)->m_hWnd, first);
}

// ---- scrolling panes

// A page 1000 x 2000 that scrolls 10 pixels a line, white with a red band across at y 600.
class CPageView : public CScrollView {
  DECLARE_DYNCREATE(CPageView)
public:
  void OnDraw(CDC* pDC) override {
    pDC->FillSolidRect(0, 0, 1000, 2000, RGB(255, 255, 255));
    pDC->FillSolidRect(0, 600, 1000, 10, RGB(255, 0, 0));
  }
  void OnInitialUpdate() override { SetScrollSizes(MM_TEXT, CSize(1000, 2000), CSize(100, 100), CSize(10, 10)); }
};
IMPLEMENT_DYNCREATE(CPageView, CScrollView)

// Two scroll views side by side in one row, sharing the row's vertical bar.
class CScrollFrame : public CFrameWnd {
public:
  CSplitterWnd splitter;
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext*) override {
    if (!splitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL)) return FALSE;
    return splitter.CreateView(0, 0, RUNTIME_CLASS(CPageView), CSize(150, 100), nullptr) &&
           splitter.CreateView(0, 1, RUNTIME_CLASS(CPageView), CSize(150, 100), nullptr);
  }
};

struct SplitterScrollTest : ::testing::Test {
  wintest::CleanDesktop clean;
  CScrollFrame* frame = nullptr;
  CScrollView* left = nullptr;
  CScrollView* right = nullptr;
  CScrollBar* vert = nullptr;
  void SetUp() override {
    frame = new CScrollFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Scroll", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300)));
    left = static_cast<CScrollView*>(frame->splitter.GetPane(0, 0));
    right = static_cast<CScrollView*>(frame->splitter.GetPane(0, 1));
    desk::Pump();
    vert = left->GetScrollBarCtrl(SB_VERT);
    ASSERT_NE(vert, nullptr);
  }
  // Where the red band shows in a pane's client area, from its pixels; -1 when out of sight.
  static int BandTop(CWnd* pane) {
    CClientDC dc(pane);
    CRect rc;
    pane->GetClientRect(&rc);
    for (int y = 0; y < rc.bottom; y++)
      if (dc.GetPixel(5, y) == RGB(255, 0, 0)) return y;
    return -1;
  }
  // Each pane's band, then the shared bar's position; painted as scrolled and once more afresh,
  // so the pixels that were moved agree with what the bar would paint.
  std::string Seen() {
    desk::Pump();
    CString s;
    s.Format("%d %d bar %d", BandTop(left), BandTop(right), vert->GetScrollPos());
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    CString again;
    again.Format("%d %d bar %d", BandTop(left), BandTop(right), vert->GetScrollPos());
    return s == again ? std::string(s) : std::string(s) + " / repainted " + std::string(again);
  }
};

TEST_F(SplitterScrollTest, PanesOfARowShareTheVerticalBarAndTheirOwnColumnsHorizontalOnes) {
  EXPECT_EQ(right->GetScrollBarCtrl(SB_VERT)->m_hWnd, vert->m_hWnd);
  EXPECT_EQ(vert->GetDlgCtrlID(), AFX_IDW_VSCROLL_FIRST);
  EXPECT_EQ(left->GetScrollBarCtrl(SB_HORZ)->GetDlgCtrlID(), AFX_IDW_HSCROLL_FIRST);
  EXPECT_EQ(right->GetScrollBarCtrl(SB_HORZ)->GetDlgCtrlID(), AFX_IDW_HSCROLL_FIRST + 1);
  // The panes keep no bars of their own; the shared one carries the page.
  EXPECT_FALSE(left->GetStyle() & (WS_HSCROLL | WS_VSCROLL));
  SCROLLINFO si{};
  vert->GetScrollInfo(&si);
  CRect rc;
  left->GetClientRect(&rc);
  EXPECT_EQ(si.nMax, 1999);
  EXPECT_EQ((int)si.nPage, rc.Height());
  // A view outside any splitter keeps its own bars.
  CView* alone = new CPageView;
  ASSERT_TRUE(alone->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), frame, 1));
  EXPECT_EQ(alone->GetScrollBarCtrl(SB_VERT), nullptr);
}

TEST_F(SplitterScrollTest, TheSharedBarScrollsBothPanesOfItsRowAlike) {
  CRect bar;
  vert->GetWindowRect(&bar);
  desk::Click(bar.CenterPoint().x, bar.bottom - 3);  // the down arrow: a line
  EXPECT_EQ(Seen(), "-1 -1 bar 10");
  // The thumb dragged to 500 shows the band 100 down in both panes.
  frame->splitter.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 500), (LPARAM)vert->m_hWnd);
  EXPECT_EQ(Seen(), "100 100 bar 500");
  // A page from the left pane's keyboard: the right one follows down, not across.
  EXPECT_TRUE(frame->splitter.DoScroll(left, MAKEWORD(SB_PAGEDOWN, SB_PAGEDOWN)));
  EXPECT_EQ(Seen(), "0 0 bar 600");
  EXPECT_EQ(left->GetScrollPosition().x, 100);
  EXPECT_EQ(right->GetScrollPosition().x, 0);
}

TEST_F(SplitterScrollTest, TheWheelReachesTheFocusedPaneAndItsRowFollows) {
  frame->splitter.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 500), (LPARAM)vert->m_hWnd);
  right->SetFocus();
  desk::Wheel(-WHEEL_DELTA);  // one notch down: three lines
  EXPECT_EQ(Seen(), "70 70 bar 530");
  desk::Wheel(WHEEL_DELTA);
  EXPECT_EQ(Seen(), "100 100 bar 500");
}

}  // namespace
