// The flat tool bars' docking: the frame's dock bars become the program's own, keeping the bars
// docked there; their rows start at (-2, -2), flat bars of the program's class touch and other
// bars share their 2-pixel edges; a dropped bar goes behind the bars of its row and a double click
// brings a floating bar back to where it was dropped.
#include <gtest/gtest.h>

#include <vector>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "uikit/DockBarEx.h"
#include "uikit/ToolBarEx.h"

namespace {

struct DockBarExTest : ::testing::Test {
  CFrameWnd* frame = nullptr;
  std::vector<CToolBar*> bars;

  void SetUp() override {
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "dock", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 400)));
    frame->EnableDocking(CBRS_ALIGN_ANY);
    for (int i = 0; i < 3; ++i) AddBar(new CToolBarEx, TBSTYLE_FLAT);
  }
  // A bar of three buttons, allowed on every side with the program's drag context.
  CToolBar* AddBar(CToolBar* bar, DWORD ctrlStyle, int buttons = 3, DWORD sizeStyle = 0) {
    const UINT ids[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE};
    EXPECT_TRUE(bar->CreateEx(frame, ctrlStyle, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | sizeStyle, CRect(0, 0, 0, 0),
                              AFX_IDW_TOOLBAR + 1 + (UINT)bars.size()));
    bar->SetButtons(ids, buttons);
    EnableBarDockingEx(bar, CBRS_ALIGN_ANY);
    bars.push_back(bar);
    return bar;
  }
  void TearDown() override {
    for (CToolBar* bar : bars) {
      bar->DestroyWindow();
      delete bar;
    }
    frame->DestroyWindow();
    platform::desktop::Pump();
  }
  CDockBar* Top() { return (CDockBar*)frame->GetControlBar(AFX_IDW_DOCKBAR_TOP); }
  CRect InDock(CControlBar* bar) {
    CRect r;
    bar->GetWindowRect(&r);
    bar->GetParent()->ScreenToClient(&r);
    return r;
  }
  CRect OnScreen(CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    return r;
  }
  // Grabs the bar by its left edge, moves to the screen point and lets go, pressing the keys
  // first. The moves are queued for the drag's own message loop.
  void Drag(CControlBar* bar, CPoint to, std::vector<UINT> keys = {}) {
    const CRect window = OnScreen(bar);
    const CPoint grab(window.left + 1, window.top + window.Height() / 2);
    CPoint client = to;
    bar->ScreenToClient(&client);
    ::PostMessage(bar->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    for (UINT key : keys) ::PostMessage(bar->m_hWnd, WM_KEYDOWN, key, 0);
    ::PostMessage(bar->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    ::PostMessage(bar->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
    ::SendMessage(bar->m_hWnd, WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(grab.x, grab.y));
    platform::desktop::Pump();
  }
  // The bars from the first given on, each dropped over the second half of the one before.
  void DockBehind(size_t from) {
    for (size_t i = from; i < bars.size(); ++i) {
      CRect r = OnScreen(bars[i - 1]);
      r.OffsetRect(r.Width() / 2, 0);
      frame->DockControlBar(bars[i], Top(), &r);
      frame->RecalcLayout();
    }
  }
  // The three bars in one top row, left to right.
  void DockRow() {
    EnableDockingEx(frame, CBRS_ALIGN_ANY);
    frame->DockControlBar(bars[0], AFX_IDW_DOCKBAR_TOP);
    frame->RecalcLayout();
    DockBehind(1);
  }
};

TEST_F(DockBarExTest, TheFramesDockBarsBecomeTheProgramsOwnAndKeepTheirBars) {
  frame->DockControlBar(bars[0], AFX_IDW_DOCKBAR_TOP);
  EnableDockingEx(frame, CBRS_ALIGN_ANY);
  for (UINT id : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
    EXPECT_TRUE(frame->GetControlBar(id)->IsKindOf(RUNTIME_CLASS(CDockBarEx))) << id;
  EXPECT_EQ(bars[0]->m_pDockBar, frame->GetControlBar(AFX_IDW_DOCKBAR_TOP));
  EXPECT_NE(dynamic_cast<CDockContextEx*>(bars[0]->m_pDockContext), nullptr);
  EXPECT_EQ(bars[0]->m_pDockContext->m_ptMRUFloatPos.x, INT_MIN);
  EXPECT_EQ(bars[0]->m_pDockContext->m_dwMRUFloatStyle, (DWORD)CBRS_ALIGN_TOP);
  // A second call changes nothing.
  CControlBar* top = frame->GetControlBar(AFX_IDW_DOCKBAR_TOP);
  EnableDockingEx(frame, CBRS_ALIGN_ANY);
  EXPECT_EQ(frame->GetControlBar(AFX_IDW_DOCKBAR_TOP), top);
}

TEST_F(DockBarExTest, ADroppedBarGoesBehindTheBarsOfItsRowOrToTheStart) {
  EnableDockingEx(frame, CBRS_ALIGN_ANY);
  CDockBar* top = Top();
  // An empty row: the start edge.
  CRect dockRect;
  top->GetWindowRect(&dockRect);
  CRect drop(dockRect.left + 300, dockRect.top, dockRect.left + 360, dockRect.top + 20);
  EXPECT_EQ(PlaceDroppedBar(top, bars[2], drop).left, dockRect.left);
  // Two bars in the row: the drop over the first lands after the second, its size kept.
  frame->DockControlBar(bars[0], AFX_IDW_DOCKBAR_TOP);
  CRect first = OnScreen(bars[0]);
  CRect beside(first.right, first.top, first.right + 10, first.bottom);
  frame->DockControlBar(bars[1], top, &beside);
  frame->RecalcLayout();
  const CRect a = OnScreen(bars[0]), b = OnScreen(bars[1]);
  ASSERT_EQ(a.top, b.top);  // one row
  CRect over(a.left + 2, a.top, a.left + 62, a.top + a.Height());
  const CRect placed = PlaceDroppedBar(top, bars[2], over);
  EXPECT_EQ(placed.left, std::max(a.right, b.right));
  EXPECT_EQ(placed.Width(), 60);
  // A drop below the row's extent matches no bar.
  CRect below = over;
  below.OffsetRect(0, a.Height() + 50);
  EXPECT_EQ(PlaceDroppedBar(top, bars[2], below).left, dockRect.left);
}

TEST_F(DockBarExTest, RowsStartOutsideTheCornerFlatBarsTouchAndOtherBarsShareTheirEdges) {
  // Two flat bars of the program's class, then a plain tool bar and one more.
  AddBar(new CToolBar, TBSTYLE_FLAT);
  AddBar(new CToolBarEx, 0);
  EnableDockingEx(frame, CBRS_ALIGN_ANY);
  // Dropped left of the corner, the first bar starts the row outside it.
  CRect top;
  Top()->GetWindowRect(&top);
  frame->DockControlBar(bars[0], Top(), CRect(top.TopLeft() - CSize(20, 0), CSize(60, 20)));
  frame->RecalcLayout();
  DockBehind(1);
  std::vector<CRect> r;
  for (CToolBar* bar : bars) r.push_back(InDock(bar));
  EXPECT_EQ(r[0].TopLeft(), CPoint(-2, -2));
  for (const CRect& each : r) EXPECT_EQ(each.top, -2);
  EXPECT_EQ(r[1].left, r[0].right);      // flat CToolBarEx: touching
  EXPECT_EQ(r[2].left, r[1].right);      // after a flat CToolBarEx: touching
  EXPECT_EQ(r[3].left, r[2].right);      // the plain bar follows a flat CToolBarEx
  EXPECT_EQ(r[4].left, r[3].right - 2);  // after the plain bar: the shared edge
  // The dock bar is as deep as its row, less the edges above and below.
  CRect dock;
  Top()->GetClientRect(&dock);
  EXPECT_EQ(dock.Height(), r[0].Height() - 4);
}

TEST_F(DockBarExTest, BarsKeepTheirPlacePullBackFromTheEndAndWrapWhenNothingWouldShow) {
  DockRow();
  const CRect r0 = InDock(bars[0]), r1 = InDock(bars[1]);
  CRect client;
  Top()->GetClientRect(&client);
  struct Case {
    const char* name;
    int left;         // where the third bar is put, dock bar coordinates
    int expectLeft;   // where the layout leaves it; INT_MIN: wrapped to the next row's start
  } cases[] = {
      {"keeps a place right of the bar before", r1.right + 40, r1.right + 40},
      {"pushed on by the bar before", r1.left + 4, r1.right},
      {"pulled back from the end", client.right - 10, client.right - (r0.Width() - 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRect r = InDock(bars[2]);
    bars[2]->SetWindowPos(nullptr, c.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame->RecalcLayout();
    EXPECT_EQ(InDock(bars[2]).left, c.expectLeft);
    EXPECT_EQ(InDock(bars[2]).top, -2);
  }
  // A frame too narrow for anything of the third bar to show: it opens a second row, at its start.
  CRect frameRect = OnScreen(frame), frameClient;
  frame->GetClientRect(&frameClient);
  const int edges = frameRect.Width() - frameClient.Width();
  frame->SetWindowPos(nullptr, 0, 0, r1.right + 2 + edges, frameRect.Height(), SWP_NOMOVE | SWP_NOZORDER);
  frame->RecalcLayout();
  const CRect wrapped = InDock(bars[2]);
  EXPECT_EQ(wrapped.left, -2);
  EXPECT_EQ(wrapped.top, r0.bottom - 2);
  EXPECT_EQ(InDock(bars[1]).top, -2);
}

TEST_F(DockBarExTest, DragsDockBehindTheRowFloatWithCtrlAndEscapeLeavesTheBarBe) {
  DockRow();
  const CRect a = OnScreen(bars[0]);
  const CRect row2 = OnScreen(bars[2]);
  struct Case {
    const char* name;
    CPoint to;
    std::vector<UINT> keys;
    bool floats;
    int left;  // docked: left edge on screen after the drop; INT_MIN: where it was
  } cases[] = {
      {"over the first bar of the row", CPoint(a.left + 20, a.CenterPoint().y), {}, false, row2.right},
      {"over the first bar with Ctrl", CPoint(a.left + 20, a.CenterPoint().y), {VK_CONTROL}, true, 0},
      {"cancelled", CPoint(a.left + 300, a.top + 200), {VK_ESCAPE}, false, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CRect before = OnScreen(bars[1]);
    Drag(bars[1], c.to, c.keys);
    frame->RecalcLayout();
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(bars[1]->IsFloating() != FALSE, c.floats);
    if (c.floats) {
      // The row's dock bar repaints the place the bar left with the face colour.
      platform::desktop::Pump();
      CPoint left = before.CenterPoint();
      Top()->ScreenToClient(&left);
      CClientDC dc(Top());
      EXPECT_EQ(dc.GetPixel(left), ::GetSysColor(COLOR_BTNFACE));
      frame->DockControlBar(bars[1], Top(), &before);
      frame->RecalcLayout();
      continue;
    }
    EXPECT_EQ(bars[1]->m_pDockBar, Top());
    const CRect after = OnScreen(bars[1]);
    EXPECT_EQ(after.left, c.left == INT_MIN ? before.left : c.left);
    EXPECT_EQ(after.top, before.top);
    // Nothing in the row lies over anything else.
    for (int i = 0; i < 3; ++i)
      if (i != 1) {
        CRect overlap;
        EXPECT_LE(overlap.IntersectRect(OnScreen(bars[i]), after) ? overlap.Width() : 0, 0) << i;
      }
  }
  // A drop onto the empty bottom dock bar: at its start.
  CRect bottom;
  frame->GetControlBar(AFX_IDW_DOCKBAR_BOTTOM)->GetWindowRect(&bottom);
  Drag(bars[0], CPoint(bottom.left + 200, bottom.top));
  frame->RecalcLayout();
  ASSERT_EQ(bars[0]->m_pDockBar, frame->GetControlBar(AFX_IDW_DOCKBAR_BOTTOM));
  EXPECT_EQ(InDock(bars[0]).left, 0);
}

TEST_F(DockBarExTest, ADoubleClickBringsAFloatingBarBackToWhereItWasDropped) {
  DockRow();
  const CRect a = OnScreen(bars[0]);
  Drag(bars[1], CPoint(a.left + 20, a.CenterPoint().y));  // to the row's end
  frame->RecalcLayout();
  const CRect docked = OnScreen(bars[1]);
  CDockContext* context = bars[1]->m_pDockContext;
  EXPECT_EQ(context->m_uMRUDockID, (UINT)AFX_IDW_DOCKBAR_TOP);
  // Dragged into the middle of the frame it floats there; the place and style are kept.
  Drag(bars[1], CPoint(a.left + 300, a.top + 200));
  ASSERT_TRUE(bars[1]->IsFloating());
  EXPECT_EQ(context->m_dwMRUFloatStyle, (DWORD)CBRS_ALIGN_TOP);
  const CRect floating = OnScreen(bars[1]->GetParentFrame());
  EXPECT_EQ(floating.TopLeft(), context->m_ptMRUFloatPos);
  // Back home, then out to the same float place.
  ::SendMessage(bars[1]->m_hWnd, WM_NCLBUTTONDBLCLK, HTBORDER, 0);
  platform::desktop::Pump();
  frame->RecalcLayout();
  ASSERT_FALSE(bars[1]->IsFloating());
  EXPECT_EQ(bars[1]->m_pDockBar, Top());
  EXPECT_EQ(OnScreen(bars[1]), docked);
  ::SendMessage(bars[1]->m_hWnd, WM_NCLBUTTONDBLCLK, HTBORDER, 0);
  platform::desktop::Pump();
  ASSERT_TRUE(bars[1]->IsFloating());
  EXPECT_EQ(OnScreen(bars[1]->GetParentFrame()).TopLeft(), floating.TopLeft());
}

TEST_F(DockBarExTest, AResizedFloatingBarKeepsItsRowsAndIsRememberedFloatingFixedWhereItWasLeft) {
  // Six flat 23 x 22 buttons in one row, no gaps round them.
  CToolBar* bar = AddBar(new CToolBar, TBSTYLE_FLAT, 6, CBRS_SIZE_DYNAMIC);
  EnableDockingEx(frame, CBRS_ALIGN_ANY);
  frame->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
  frame->RecalcLayout();
  CDockContext* context = bar->m_pDockContext;
  ASSERT_NE(dynamic_cast<CDockContextEx*>(context), nullptr);
  frame->FloatControlBar(bar, CPoint(300, 200), CBRS_ALIGN_TOP);
  CMiniDockFrameWnd* mini = DYNAMIC_DOWNCAST(CMiniDockFrameWnd, bar->GetParentFrame());
  ASSERT_NE(mini, nullptr);
  const CRect oneRow = OnScreen(bar), window = OnScreen(mini);
  // The left edge of the small frame drawn 3 buttons to the right: three buttons a row, the right
  // edge where it was.
  const CPoint grab(window.left + 1, window.CenterPoint().y);
  ASSERT_EQ(mini->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(grab.x, grab.y)), HTLEFT);
  CPoint to = grab + CSize(3 * 23, 0);
  bar->ScreenToClient(&to);
  ::SendMessage(mini->m_hWnd, WM_NCLBUTTONDOWN, HTLEFT, MAKELPARAM(grab.x, grab.y));
  ::PostMessage(bar->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::PostMessage(bar->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  platform::desktop::Pump();
  EXPECT_EQ(::GetCapture(), nullptr);
  ASSERT_TRUE(bar->IsFloating());
  const CSize twoRows(oneRow.Width() - 3 * 23, 2 * oneRow.Height());
  EXPECT_EQ(OnScreen(bar).Size(), twoRows);
  const CRect resized = OnScreen(bar->GetParentFrame());
  EXPECT_EQ(resized.right, window.right);
  EXPECT_EQ(resized.top, window.top);
  EXPECT_EQ(context->m_ptMRUFloatPos, resized.TopLeft());
  EXPECT_EQ(context->m_dwMRUFloatStyle, (DWORD)(CBRS_ALIGN_TOP | CBRS_SIZE_FIXED));
  // Docked it lies in one row; floated again by a double click it comes back resized, where it was.
  ::SendMessage(bar->m_hWnd, WM_NCLBUTTONDBLCLK, HTBORDER, 0);
  platform::desktop::Pump();
  frame->RecalcLayout();
  ASSERT_FALSE(bar->IsFloating());
  EXPECT_EQ(OnScreen(bar).Width(), oneRow.Width());
  ::SendMessage(bar->m_hWnd, WM_NCLBUTTONDBLCLK, HTBORDER, 0);
  platform::desktop::Pump();
  ASSERT_TRUE(bar->IsFloating());
  EXPECT_EQ(OnScreen(bar->GetParentFrame()), resized);
  EXPECT_EQ(OnScreen(bar).Size(), twoRows);
}

TEST_F(DockBarExTest, OnlyADockedBarHasItsGripper) {
  CToolBar* bar = AddBar(new CToolBarEx, TBSTYLE_FLAT, 3, CBRS_GRIPPER);
  EnableDockingEx(frame, CBRS_ALIGN_ANY);
  struct Case {
    const char* name;
    bool floating;
    int start;  // the room the gripper takes at the bar's start
  } cases[] = {{"docked", false, 7}, {"floating", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.floating)
      frame->FloatControlBar(bar, CPoint(300, 300), CBRS_ALIGN_TOP);
    else
      frame->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
    frame->RecalcLayout();
    ASSERT_EQ(bar->IsFloating() != FALSE, c.floating);
    CRect inside(0, 0, 100, 30);
    bar->CalcInsideRect(inside, TRUE);
    EXPECT_EQ(inside.left, c.start);
    bar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
    CWindowDC dc(bar);
    EXPECT_EQ(dc.GetPixel(2, 3), ::GetSysColor(c.floating ? COLOR_BTNFACE : COLOR_BTNSHADOW));
  }
}

TEST_F(DockBarExTest, NeverFloatedABarFloatsAtItsDockedPlace) {
  DockRow();
  const CRect docked = OnScreen(bars[2]);
  ::SendMessage(bars[2]->m_hWnd, WM_NCLBUTTONDBLCLK, HTBORDER, 0);
  platform::desktop::Pump();
  ASSERT_TRUE(bars[2]->IsFloating());
  EXPECT_EQ(OnScreen(bars[2]->GetParentFrame()).TopLeft(), docked.TopLeft());
}

TEST(DockBarExBordersTest, FlatLinesOnTheNamedSidesShadowAlongTheTopAndBottomRows) {
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE), shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF paper = RGB(1, 2, 3), back = RGB(200, 100, 50);
  struct Case {
    const char* name;
    DWORD style;
    COLORREF left, top, bottom, insideBottom;  // (0,5), (5,0), (5,9), (5,8)
    CRect shrunk;
  } cases[] = {
      {"all sides, side bar", CBRS_BORDER_ANY | CBRS_ALIGN_LEFT, face, face, face, back, CRect(2, 2, 18, 8)},
      {"all sides, top bar", CBRS_BORDER_ANY | CBRS_ALIGN_TOP, face, shadow, shadow, back, CRect(2, 2, 18, 8)},
      {"3-D bottom only", CBRS_BORDER_BOTTOM | CBRS_BORDER_3D | CBRS_ALIGN_LEFT, paper, paper, face, face,
       CRect(0, 0, 20, 8)},
      {"none", CBRS_ALIGN_TOP, paper, paper, paper, paper, CRect(0, 0, 20, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, 20, 10);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 20, 10, paper);
    dc.SetBkColor(back);
    CDockBarEx dock;
    dock.m_dwStyle = c.style;
    CRect rect(0, 0, 20, 10);
    dock.DrawBorders(&dc, rect);
    EXPECT_EQ(dc.GetPixel(0, 5), c.left);
    EXPECT_EQ(dc.GetPixel(5, 0), c.top);
    EXPECT_EQ(dc.GetPixel(5, 9), c.bottom);
    EXPECT_EQ(dc.GetPixel(5, 8), c.insideBottom);
    EXPECT_EQ(rect, c.shrunk);
    dc.SelectObject(old);
  }
}

}  // namespace
