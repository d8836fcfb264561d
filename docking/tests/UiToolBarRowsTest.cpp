// Toolbars dragged through the rows of the frame's top dock bar: sliding along a row, swapping with
// the neighbour, moving into a neighbour row that has room, swapping whole rows, and the outline.
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "docking/CommandManager.h"
#include "docking/UiBarDragState.h"
#include "docking/UiControlBarState.h"
#include "docking/UiDockBar.h"
#include "docking/UiMiniDockFrameWnd.h"
#include "docking/UiPopupMenuWnd.h"
#include "docking/UiToolControlBar.h"
#include "mfc/HelpMode.h"

namespace {

using menutest::Pump;

class RowsFrame : public CFrameWnd {
public:
  RowsFrame() { Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 600)); }
  void PostNcDestroy() override {}
};

// A toolbar that always takes its whole row, as the menu bar does, and is thicker than the others.
class FullRowBar : public CUiToolControlBar {
public:
  bool IsFullRowBar() const override { return true; }
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override {
    CSize size = CUiToolControlBar::CalcDynamicLayout(nLength, nMode);
    size.cy += 20;
    return size;
  }
};

struct RowsFixture : ::testing::Test {
  RowsFrame* frame = nullptr;
  std::vector<CUiToolControlBar*> bars;

  void SetUp() override {
    frame = new RowsFrame;
    ASSERT_TRUE(CUiControlBar::FrameEnableDocking(frame));
    GetCommandManager()->EnsureProfile("RowsTest", frame->m_hWnd);
    for (UINT id = 101; id <= 112; ++id) {
      CUiCommandItem tmpl(id);
      CString text;
      text.Format("Command %u", id);
      tmpl.m_sToolbarText = text;
      tmpl.m_sMenuText = text;
      GetCommandManager()->SetupCommand("RowsTest", tmpl, true);
    }
  }
  void TearDown() override {
    g_DragStateOld.Reset(true, true);
    g_DragStateNew.Reset(true, true);
    Pump();
    frame->DestroyWindow();
    for (auto* b : bars) delete b;
    GetCommandManager()->DetachWindow(frame->m_hWnd);
    delete frame;
  }
  // A toolbar of n text buttons, docked at the top in a new row.
  CUiToolControlBar* MakeBar(UINT id, UINT firstCmd, int n, bool fullRow = false) {
    CUiToolControlBar* b = fullRow ? new FullRowBar : new CUiToolControlBar;
    bars.push_back(b);
    EXPECT_TRUE(b->Create("bar", frame, id, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_SIZE_DYNAMIC));
    std::vector<UINT> ids;
    for (int k = 0; k < n; ++k) ids.push_back(firstCmd + k);
    b->SetButtons(ids.data(), (int)ids.size());
    b->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(b, AFX_IDW_DOCKBAR_TOP);
    frame->RecalcLayout();
    Pump();
    return b;
  }
  CUiDockOuterBar* Top() { return DYNAMIC_DOWNCAST(CUiDockOuterBar, frame->GetControlBar(AFX_IDW_DOCKBAR_TOP)); }
  static CRect Window(CWnd* p) {
    CRect rc;
    p->GetWindowRect(rc);
    return rc;
  }
  // Puts b into the row of anchor, just after it.
  void JoinRow(CUiToolControlBar* b, CUiToolControlBar* anchor) {
    CRect rc = Window(anchor);
    CRect to(rc.right + 2, rc.top, rc.right + 2 + Window(b).Width(), rc.bottom);
    Top()->DockControlBar(b, &to, true);
    frame->RecalcLayout();
    Pump();
  }
  // One mouse step of a drag of b to the screen point pt.
  void DragTo(CUiToolControlBar* b, CPoint pt) {
    g_DragStateNew.m_pBar = g_DragStateOld.m_pBar = b;
    g_DragStateNew.m_bEmpty = false;
    b->m_ptDragOffsetHorz = CPoint(4, 4);
    g_DragStateNew.CalcFixedBarTarget(pt, false);
    Pump();
  }
  int RowOf(CControlBar* b) {
    CPtrArray& arr = Top()->m_arrBars;
    int row = 0;
    for (int i = 1; i < arr.GetSize(); ++i) {
      if (arr[i] == nullptr) ++row;
      else if (arr[i] == b) return row;
    }
    return -1;
  }
  int IndexOf(CControlBar* b) { return Top()->FindBar(b); }
};

// Two toolbars of n and m buttons in one row; b, the second, is dragged back step by step. It closes
// any gap, grows back toward its own length in a full row, pushes against a, and only when the
// cursor reaches a's start do the two change places.
void SlideBackUntilSwapped(RowsFixture& f, int n, int m) {
  auto* a = f.MakeBar(0xE801, 101, n);
  auto* b = f.MakeBar(0xE802, 101, m);
  f.JoinRow(b, a);
  ASSERT_EQ(f.RowOf(a), f.RowOf(b));
  ASSERT_LT(f.IndexOf(a), f.IndexOf(b));
  CRect ra = RowsFixture::Window(a), rb = RowsFixture::Window(b);
  int swappedAt = -1;
  for (int x = rb.left + 4; x >= ra.left + 4 && swappedAt < 0; x -= 10) {
    f.DragTo(b, CPoint(x, rb.top + 4));
    if (f.IndexOf(b) < f.IndexOf(a)) swappedAt = x - 4;
  }
  if (swappedAt < 0) {
    f.DragTo(b, CPoint(ra.left + 4, rb.top + 4));
    if (f.IndexOf(b) < f.IndexOf(a)) swappedAt = ra.left;
  }
  EXPECT_GE(swappedAt, ra.left);
  EXPECT_LE(swappedAt, ra.left + 1);
  EXPECT_LT(RowsFixture::Window(b).left, RowsFixture::Window(a).left);
  EXPECT_EQ(f.RowOf(a), f.RowOf(b));
}

// A frame layout that leaves every bar where it was (a page switch) repaints none of them; one that
// moves a bar (the row above it hidden) paints the dock bar and the moved bar again.
TEST_F(RowsFixture, OnlyALayoutThatMovesABarRepaintsTheDockBar) {
  auto* a = MakeBar(0xE801, 101, 3);
  auto* b = MakeBar(0xE802, 104, 3);
  ASSERT_NE(RowOf(a), RowOf(b));
  frame->RecalcLayout();
  Pump();
  HWND top = Top()->m_hWnd;
  ASSERT_FALSE(::GetUpdateRect(top, nullptr, FALSE));
  const CRect before = Window(b);
  for (int round = 0; round < 3; ++round) {
    frame->RecalcLayout();
    EXPECT_FALSE(::GetUpdateRect(top, nullptr, FALSE)) << round;
    EXPECT_FALSE(::GetUpdateRect(b->m_hWnd, nullptr, FALSE)) << round;
    Pump();
  }
  frame->ShowControlBar(a, FALSE, FALSE);
  frame->RecalcLayout();
  ASSERT_NE(Window(b), before);
  EXPECT_TRUE(::GetUpdateRect(top, nullptr, FALSE));
  EXPECT_TRUE(::GetUpdateRect(b->m_hWnd, nullptr, FALSE));
  Pump();
  EXPECT_FALSE(::GetUpdateRect(top, nullptr, FALSE));
}

TEST_F(RowsFixture, ABarSlidAlongARowWithRoomMovesAndSwapsOnlyAtItsNeighboursStart) {
  auto* a = MakeBar(0xE801, 101, 3);
  auto* b = MakeBar(0xE802, 104, 3);
  JoinRow(b, a);
  CRect rb = Window(b);
  // A small slide to the right keeps the order and moves b along.
  DragTo(b, CPoint(rb.left + 4 + 30, rb.top + 4));
  EXPECT_LT(IndexOf(a), IndexOf(b));
  EXPECT_EQ(Window(b).left, rb.left + 30);
  EXPECT_EQ(g_DragStateOld.m_nSlideAxis, 1);
  for (CUiToolControlBar* bar : bars) bar->DestroyWindow();
  SlideBackUntilSwapped(*this, 3, 3);
}

TEST_F(RowsFixture, InAFullRowABarSlidBackSwapsOnlyAtItsNeighboursStart) {
  SlideBackUntilSwapped(*this, 12, 8);
  std::vector<CControlBar*> row;
  bool full = false;
  bars[0]->GetRowBars(row, nullptr, &full);
  EXPECT_TRUE(full);
}

TEST_F(RowsFixture, ABarAloneInItsRowSwapsWithAFullNeighbourRowOnlyOnceTheCursorHasPassedIt) {
  // The first row is taken by a full-row bar; the second holds one small bar.
  auto* wide = MakeBar(0xE801, 101, 4, true);
  auto* small = MakeBar(0xE802, 105, 2);
  ASSERT_EQ(RowOf(wide), 0);
  ASSERT_EQ(RowOf(small), 1);
  CRect rw = Window(wide), rs = Window(small);
  ASSERT_GT(rw.Height(), rs.Height());
  // Inside the neighbour row but not yet past the place it would take after a swap: the bar slides.
  DragTo(small, CPoint(rs.left + 40, rs.top - 10));
  EXPECT_EQ(RowOf(small), 1);
  EXPECT_EQ(Window(small).top, rs.top);
  // Past it: the rows swap, and the cursor lies in the bar's new place.
  const CPoint past(Window(small).left + 40, rw.top + 10);
  DragTo(small, past);
  EXPECT_EQ(RowOf(small), 0);
  EXPECT_EQ(RowOf(wide), 1);
  EXPECT_TRUE(Window(small).PtInRect(CPoint(Window(small).left + 1, past.y)));
  EXPECT_LT(Window(small).top, Window(wide).top);
}

TEST_F(RowsFixture, ANeighbourRowThatSaysItIsFullButCanShrinkTakesTheBar) {
  auto* a = MakeBar(0xE801, 101, 6);
  auto* small = MakeBar(0xE802, 107, 2);
  ASSERT_EQ(RowOf(small), 1);
  // The first bar's window fills the row, but its buttons could shrink to its minimum.
  a->SetWindowPos(nullptr, 0, 0, Window(Top()).Width(), Window(a).Height(), SWP_NOMOVE | SWP_NOZORDER);
  std::vector<CControlBar*> adj;
  CRect rcAdj;
  bool adjFull = false;
  ASSERT_TRUE(small->GetAdjacentRowBars(-1, adj, &rcAdj, &adjFull));
  ASSERT_TRUE(adjFull);
  DragTo(small, CPoint(rcAdj.right - 40, rcAdj.top + rcAdj.Height() / 2));
  EXPECT_EQ(RowOf(small), RowOf(a));
}

TEST_F(RowsFixture, AnEdgeRowOutlineIsDrawnOnTheFrameAndASecondDrawingErasesIt) {
  auto* a = MakeBar(0xE801, 101, 2);
  (void)a;
  // A resizable bar's outline for a new inner row at the top of the free area.
  CUiControlBar bar;
  ASSERT_TRUE(bar.Create("Res", frame, 0xE900));
  bar.EnableDocking(CBRS_ALIGN_ANY);
  bar.DockIntoFrameBar(AFX_IDW_DOCKBAR_LEFT, 0, frame, true);
  Pump();
  CUiBarDragState s;
  s.m_bEmpty = false;
  s.m_pBar = &bar;
  s.m_nKind = CUiBarDragState::DropInnerTop;
  CRect frameRc = Window(frame);
  s.m_rect = CRect(frameRc.left + 200, frameRc.top + 200, frameRc.left + 400, frameRc.top + 300);
  HDC hdc = ::GetWindowDC(frame->m_hWnd);
  const COLORREF before = ::GetPixel(hdc, 201, 201);
  s.DrawOutline();
  const COLORREF drawn = ::GetPixel(hdc, 201, 201);
  s.DrawOutline();
  const COLORREF after = ::GetPixel(hdc, 201, 201);
  ::ReleaseDC(frame->m_hWnd, hdc);
  EXPECT_NE(drawn, before);
  EXPECT_EQ(after, before);
  bar.DestroyWindow();
}

// Context help: in the frame's help mode a plain button names its command, a drop-down button opens
// its menu and names the command chosen there; outside it nothing opens.
TEST_F(RowsFixture, InHelpModeADropDownOpensAndTheCommandChosenNamesTheTopic) {
  auto* a = MakeBar(0xE801, 101, 3);
  HMENU drop = ::CreatePopupMenu();
  ::AppendMenu(drop, MF_STRING, 110, "Ten");
  ::AppendMenu(drop, MF_STRING, 111, "Eleven");
  ASSERT_TRUE(a->SetButtonMenu(1, drop, false, true, false));
  const CPoint plain = a->GetButton(0)->GetRect().CenterPoint(), withMenu = a->GetButton(1)->GetRect().CenterPoint();
  auto helpAt = [&](CPoint pt) { return (DWORD)a->SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(pt.x, pt.y)); };

  // Outside help mode the drop-down button gives no topic and opens nothing.
  EXPECT_FALSE(CUiControlBar::IsFrameInHelpMode(a));
  EXPECT_EQ(helpAt(withMenu), 0u);
  EXPECT_EQ(a->HelpHitTestLoop(), -3);
  EXPECT_EQ(helpAt(plain), 0x10000u + 101);

  AfxSetFrameHelpMode(frame, HELP_ACTIVE);
  EXPECT_TRUE(CUiControlBar::IsFrameInHelpMode(a));
  a->PostMessage(WM_COMMAND, 111);
  EXPECT_EQ(helpAt(withMenu), 0x10000u + 111);
  // A system command in the loop names its own topic range.
  frame->PostMessage(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_EQ(a->HelpHitTestLoop(), 0x1EF00 + ((SC_CLOSE - 0xF000) >> 4));
  // The loop ends when the frame leaves help mode.
  frame->PostMessage(WM_NULL);
  AfxSetFrameHelpMode(frame, HELP_INACTIVE);
  EXPECT_EQ(a->HelpHitTestLoop(), -3);
  CUiPopupMenuWnd::CloseOpenMenus();
  Pump();
}

TEST_F(RowsFixture, AFloatingBarSeesTheHelpModeOfTheFrameItBelongsTo) {
  auto* a = MakeBar(0xE801, 101, 3);
  a->FloatAt(300, 300, CBRS_ALIGN_TOP);
  Pump();
  ASSERT_TRUE(a->IsFloating());
  EXPECT_FALSE(CUiControlBar::IsFrameInHelpMode(a));
  AfxSetFrameHelpMode(frame, HELP_ACTIVE);
  EXPECT_TRUE(CUiControlBar::IsFrameInHelpMode(a));
  AfxSetFrameHelpMode(frame, HELP_INACTIVE);
}

}  // namespace
