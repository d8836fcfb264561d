// Control bars in a small frame: where they dock, how rows share their length, the caption and its
// buttons, resizing rows and bars, floating and docking by program and by drop, containers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "MenuTestSupport.h"
#include "docking/UiBarDragState.h"
#include "docking/UiBarNcAreaButton.h"
#include "docking/UiControlBar.h"
#include "docking/UiControlBarState.h"
#include "docking/UiDockBar.h"
#include "docking/UiDynControlBar.h"
#include "docking/UiFrameworkStartup.h"
#include "docking/UiMiniDockFrameWnd.h"

namespace {

using menutest::Pump;

// The main window of the docking tests, made in its own constructor. CFrameWnd would delete itself
// with its window; the empty PostNcDestroy stops that, because TearDown deletes the object.
class BarFrame : public CFrameWnd {
public:
  BarFrame() {
    Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600));
  }
  void PostNcDestroy() override {}  // lives in the fixture
};

// A resizable bar with one child window filling it.
class Bar : public CUiControlBar {
public:
  CWnd child;
};

// Gives each test a fresh frame with docking switched on and owns the bars made for it. Tests move
// bars by direct calls and then run Layout or Pump before they read any sizes.
struct DockFixture : ::testing::Test {
  BarFrame* frame = nullptr;
  std::vector<Bar*> bars;

  void SetUp() override {
    frame = new BarFrame;
    ASSERT_TRUE(CUiControlBar::FrameEnableDocking(frame));
  }
  // Waiting messages are handled while the windows still exist. Then the frame's window goes,
  // taking its child windows along, and the bar objects are deleted after that, once no window
  // refers to them.
  void TearDown() override {
    Pump();
    frame->DestroyWindow();
    for (Bar* b : bars) delete b;
    delete frame;
  }
  // The bar joins the list before its window is made, so TearDown frees it even if Create fails.
  // Without EnableDocking for all four sides it could not be docked where the tests want it.
  Bar* MakeBar(UINT id, LPCSTR text) {
    auto* b = new Bar;
    bars.push_back(b);
    EXPECT_TRUE(b->Create(text, frame, id));
    b->child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), b, 1);
    b->EnableDocking(CBRS_ALIGN_ANY);
    return b;
  }
  // Null if the frame has no bar with this id or the bar is of another class, so callers can test
  // the type and the presence in one step.
  CUiDockBar* DockBar(UINT id) { return DYNAMIC_DOWNCAST(CUiDockBar, frame->GetControlBar(id)); }
  // The layout posts some of its work, so the queue is emptied before sizes and places are read.
  void Layout() {
    frame->RecalcLayout();
    Pump();
  }
  // In screen coordinates, so the rectangles of windows with different parents can be compared
  // directly.
  static CRect Window(CWnd* p) {
    CRect rc;
    p->GetWindowRect(rc);
    return rc;
  }
};

TEST_F(DockFixture, NewBarsHaveTheirDefaultSizesAndTheFrameGetsOuterDockBars) {
  for (UINT id : g_arrDockBarIDs) {
    auto* dock = DockBar(id);
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->IsKindOf(RUNTIME_CLASS(CUiDockOuterBar)));
    EXPECT_EQ(dock->GetRingNo(), 0);
  }
  EXPECT_EQ(frame->m_pFloatingFrameClass, RUNTIME_CLASS(CUiMiniDockFrameWnd));
  // Each edge keeps its own side: a bar docked at the bottom sits below the client area.
  Bar* bottom = MakeBar(310, "Bottom");
  bottom->DockIntoFrameBar(AFX_IDW_DOCKBAR_BOTTOM, 0, frame, true);
  Layout();
  CRect rcClient;
  frame->GetClientRect(rcClient);
  frame->ClientToScreen(rcClient);
  EXPECT_EQ(Window(DockBar(AFX_IDW_DOCKBAR_BOTTOM)).bottom, rcClient.bottom);
  EXPECT_GT(Window(bottom).top, rcClient.CenterPoint().y);
  Bar* b = MakeBar(300, "Tree");
  EXPECT_EQ(b->m_sizeDockedHorz, CSize(200, 150));
  EXPECT_EQ(b->m_sizeDockedVert, CSize(150, 200));
  EXPECT_EQ(b->m_sizeFloated, CSize(200, 200));
  // With the caption on top and no leading splitter the minimum width never drops below 10.
  b->m_nNcExtentHorz = 3;
  EXPECT_EQ(b->GetNcExtentHorz(), 10);
  // The bar takes the close message itself and answers 0; the window has to outlive it.
  EXPECT_EQ(b->SendMessage(WM_CLOSE), 0);
  EXPECT_TRUE(::IsWindow(b->m_hWnd));
}

TEST_F(DockFixture, DestroyingABarRemovesExactlyItsOwnEntryFromTheListOfBars) {
  // Bars may be listed already, so the checks count from here and not from zero.
  const size_t before = GetAllBars().size();
  auto* a = new Bar;
  auto* b = new Bar;
  auto* c = new Bar;
  ASSERT_EQ(GetAllBars().size(), before + 3);
  delete b;
  auto& all = GetAllBars();
  ASSERT_EQ(all.size(), before + 2);
  // The others keep their order: with b gone from the middle, c moves down from before + 2 to
  // before + 1.
  EXPECT_EQ(all[before], a);
  EXPECT_EQ(all[before + 1], c);
  delete a;
  delete c;
}

TEST_F(DockFixture, ACommandIdGivesTheBarTheStringTextUpToTheLineFeed) {
  // Not made with MakeBar, since the text has to be null for the resource string to be looked up.
  // It still goes into the list so that TearDown deletes it.
  auto* b = new Bar;
  bars.push_back(b);
  // No resource string with this id: an empty text.
  ASSERT_TRUE(b->Create(nullptr, frame, 0x7FF0));
  CString text;
  b->GetWindowText(text);
  EXPECT_TRUE(text.IsEmpty());
  Bar* c = MakeBar(301, "Name\nPrompt");
  c->GetWindowText(text);
  EXPECT_EQ(text, "Name");
}

TEST_F(DockFixture, ASingleBarTakesTheWholeRowAndTwoBarsShareIt) {
  Bar* a = MakeBar(300, "A");
  a->DockIntoFrameBar(AFX_IDW_DOCKBAR_TOP, 0, frame, true);
  Layout();
  CRect rcClient;
  frame->GetClientRect(rcClient);
  // The bar starts 200 wide and is stretched to the row; the stored docked size follows the window
  // and does not keep the old value.
  EXPECT_EQ(a->m_sizeDockedHorz.cx, rcClient.Width());
  EXPECT_EQ(Window(a).Width(), rcClient.Width());
  EXPECT_TRUE(a->IsDockedAtTop());
  EXPECT_FALSE(a->IsFloating());

  // A second bar dropped beside the first one in the same row.
  Bar* b = MakeBar(301, "B");
  // b is docked at the left first, so the drop also has to take it out of another dock bar.
  b->DockIntoFrameBar(AFX_IDW_DOCKBAR_LEFT, 0, frame, true);
  Layout();
  // Filled by hand in place of a mouse drag: no longer empty, with the moving bar, the bar it is
  // dropped on, the kind of drop and, as its rectangle, the right half of a.
  CUiBarDragState s;
  s.m_bEmpty = false;
  s.m_pBar = b;
  s.m_pTargetBar = a;
  s.m_nKind = CUiBarDragState::DropRightOfTarget;
  CRect rcA = Window(a);
  s.m_rect = CRect(rcA.CenterPoint().x, rcA.top, rcA.right, rcA.bottom);
  ASSERT_TRUE(b->ApplyDragState(s));
  Layout();
  EXPECT_EQ(b->m_pDockBar, a->m_pDockBar);
  // The two widths add up to the row exactly, with no gap and no overlap between the bars.
  EXPECT_EQ(a->m_sizeDockedHorz.cx + b->m_sizeDockedHorz.cx, rcClient.Width());
  EXPECT_EQ(Window(a).right, Window(b).left);
  EXPECT_EQ(Window(a).top, Window(b).top);
}

TEST_F(DockFixture, AShorterRowTakesOnePixelPerBarPerPassFirstBarFirst) {
  Bar* a = MakeBar(300, "A");
  Bar* b = MakeBar(301, "B");
  Bar* c = MakeBar(302, "C");
  CUiDockBar* top = DockBar(AFX_IDW_DOCKBAR_TOP);
  a->DockIntoFrameBar(AFX_IDW_DOCKBAR_TOP, 0, frame, false);
  // Put b and c into a's row.
  CPtrArray& arr = top->m_arrBars;
  for (Bar* x : {b, c}) {
    x->DockIntoFrameBar(AFX_IDW_DOCKBAR_TOP, 0, frame, false);
    int pos = top->FindBar(x);
    // Each docking gives the bar a row of its own. Taking out the null before it joins that row to
    // the one above: {0, a, 0, b, 0} becomes {0, a, b, 0}, and c then follows b in the same way.
    arr.RemoveAt(pos - 1);  // the separator before it
  }
  Layout();
  CRect rcClient;
  frame->GetClientRect(rcClient);
  const int total = a->m_sizeDockedHorz.cx + b->m_sizeDockedHorz.cx + c->m_sizeDockedHorz.cx;
  // The row has to be exactly full before the frame shrinks; otherwise spare room would take up
  // part of the 10 pixels.
  ASSERT_EQ(total, rcClient.Width());
  const int ea = a->m_sizeDockedHorz.cx, eb = b->m_sizeDockedHorz.cx, ec = c->m_sizeDockedHorz.cx;
  // The frame gets 10 pixels narrower. Three passes take one pixel from each of the three bars, 9
  // in all, and the tenth comes off a, the first: 4, 3 and 3.
  frame->SetWindowPos(nullptr, 0, 0, Window(frame).Width() - 10, Window(frame).Height(), SWP_NOMOVE | SWP_NOZORDER);
  Layout();
  EXPECT_EQ(a->m_sizeDockedHorz.cx, ea - 4);
  EXPECT_EQ(b->m_sizeDockedHorz.cx, eb - 3);
  EXPECT_EQ(c->m_sizeDockedHorz.cx, ec - 3);
}

TEST_F(DockFixture, ExpandGivesTheRowToTheBarAndContractHandsItBack) {
  Bar* a = MakeBar(300, "A");
  Bar* b = MakeBar(301, "B");
  CUiDockBar* left = DockBar(AFX_IDW_DOCKBAR_LEFT);
  a->DockIntoFrameBar(AFX_IDW_DOCKBAR_LEFT, 0, frame, false);
  b->DockIntoFrameBar(AFX_IDW_DOCKBAR_LEFT, 0, frame, false);
  // Joins b to a's row by removing the null between them; two rows would leave neither bar a
  // neighbour to take length from.
  left->m_arrBars.RemoveAt(left->FindBar(b) - 1);
  Layout();
  const int sum = a->m_sizeDockedVert.cy + b->m_sizeDockedVert.cy;
  EXPECT_FALSE(a->AreRowNeighboursMinimal());
  a->ExpandInRow();
  Pump();
  // The neighbour shrinks to the least it needs for its own border and caption, and a gets the
  // rest. The sum stays the same because length just moves within the row.
  EXPECT_EQ(b->m_sizeDockedVert.cy, b->GetNcExtentVert());
  EXPECT_EQ(a->m_sizeDockedVert.cy + b->m_sizeDockedVert.cy, sum);
  EXPECT_TRUE(a->AreRowNeighboursMinimal());
  a->ContractInRow();
  Pump();
  EXPECT_EQ(a->m_sizeDockedVert.cy, a->GetNcExtentVert());
  EXPECT_EQ(a->m_sizeDockedVert.cy + b->m_sizeDockedVert.cy, sum);
  // A bar alone in its row, or floating, neither expands nor contracts.
  Bar* c = MakeBar(302, "C");
  c->DockIntoFrameBar(AFX_IDW_DOCKBAR_RIGHT, 0, frame, true);
  Layout();
  const CSize before = c->m_sizeDockedVert;
  // There is no neighbour to hand the length to, so the size has to stay as it was.
  c->ContractInRow();
  EXPECT_EQ(c->m_sizeDockedVert, before);
}

TEST_F(DockFixture, TheCaptionRunsAcrossTheTopWithCloseAtItsRightEnd) {
  Bar* a = MakeBar(300, "Caption text");
  a->DockIntoFrameBar(AFX_IDW_DOCKBAR_TOP, 0, frame, true);
  Layout();
  bool onTop = false, shown = false;
  ASSERT_TRUE(a->QueryCaption(&onTop, &shown));
  EXPECT_TRUE(onTop);
  EXPECT_EQ(a->m_rcCaption.Height(), a->m_nCaptionThickness);
  ASSERT_EQ(a->GetNcButtonCount(), 2);
  CUiBarNcAreaButton* close = a->GetNcButton(0);
  CUiBarNcAreaButton* menu = a->GetNcButton(1);
  EXPECT_TRUE(close->IsKindOf(RUNTIME_CLASS(CUiBarNcAreaButtonClose)));
  EXPECT_TRUE(close->OnQueryVisibility());
  // The menu button is in the list although it is not shown, so the number of buttons says nothing
  // about how many can be seen.
  EXPECT_FALSE(menu->OnQueryVisibility());
  EXPECT_EQ(close->m_rc.right, a->m_rcCaption.right - 3);
  EXPECT_EQ(close->m_rc.Width(), close->m_rc.Height());
  bool thrown = false;
  try {
    // Index 2 is the first past the two buttons. The accessor throws an MFC exception by pointer,
    // which the catcher has to delete.
    a->GetNcButton(2);
  } catch (CInvalidArgException* e) {
    thrown = true;
    e->Delete();
  }
  EXPECT_TRUE(thrown);
  // The client area starts below the caption.
  CRect rcClient, rcWnd = Window(a);
  a->GetClientRect(rcClient);
  a->ClientToScreen(rcClient);
  EXPECT_EQ(rcClient.top - rcWnd.top, a->m_nCaptionThickness + 1);
  // Clicking Close hides the bar.
  CPoint pt = rcWnd.TopLeft() + close->m_rc.CenterPoint();
  // Button rectangles count from the window's corner, and non-client messages carry screen
  // coordinates, hence the sum above. The bar reports its own buttons as HTMINBUTTON, and that
  // code must come back with the button message.
  EXPECT_EQ(a->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)), HTMINBUTTON);
  // The release alone triggers the button; no press is sent before it.
  a->SendMessage(WM_NCLBUTTONUP, HTMINBUTTON, MAKELPARAM(pt.x, pt.y));
  EXPECT_FALSE(a->IsVisible());
}

TEST_F(DockFixture, TheRowResizerFacesTheClientAreaAndMovesThicknessToTheNextRow) {
  Bar* a = MakeBar(300, "A");
  Bar* b = MakeBar(301, "B");
  a->DockIntoFrameBar(AFX_IDW_DOCKBAR_TOP, 0, frame, false);
  b->DockIntoFrameBar(AFX_IDW_DOCKBAR_TOP, 0, frame, false);
  // In the outer ring every edge may carry a zone: the top bar of the top dock bar has its resizer below.
  Layout();
  ASSERT_FALSE(a->m_rcRowResizer.IsRectEmpty());
  // The zone is in window coordinates and ends at the window's lower edge, the side toward the
  // client area for a bar docked at the top.
  EXPECT_EQ(a->m_rcRowResizer.bottom, Window(a).Height());
  const int ha = a->m_sizeDockedHorz.cy, hb = b->m_sizeDockedHorz.cy;
  // Puts the bar at the end of a resize without a mouse: the flag says a resize is running, and
  // the extent is the thickness reached. StopRowResizing(false) takes it, so a gains 30 and the
  // row below gives up 30.
  a->m_nTrackFlags |= CUiControlBar::RowResizing;
  a->m_nTrackExtent = ha + 30;
  a->StopRowResizing(false);
  Pump();
  EXPECT_EQ(a->m_sizeDockedHorz.cy, ha + 30);
  EXPECT_EQ(b->m_sizeDockedHorz.cy, hb - 30);
  // Cancelled: nothing changes.
  a->m_nTrackFlags |= CUiControlBar::RowResizing;
  a->m_nTrackExtent = ha;
  // The extent asks for the old thickness, so if cancelling applied it, the row would fall back by
  // 30.
  a->StopRowResizing(true);
  EXPECT_EQ(a->m_sizeDockedHorz.cy, ha + 30);
}

TEST_F(DockFixture, DoubleClickFloatsADockedBarAtItsLastFloatingPlaceAndNotBack) {
  Bar* a = MakeBar(300, "A");
  a->DockIntoFrameBar(AFX_IDW_DOCKBAR_LEFT, 0, frame, true);
  Layout();
  // The place where the bar is to float next; the double click reads it, and the frame check below
  // compares against it.
  a->m_ptFloatPos = CPoint(120, 90);
  a->SendMessage(WM_LBUTTONDBLCLK, 0, 0);
  Pump();
  ASSERT_TRUE(a->IsFloating());
  auto* mini = DYNAMIC_DOWNCAST(CUiMiniDockFrameWnd, a->GetParentFrame());
  ASSERT_NE(mini, nullptr);
  EXPECT_EQ(Window(mini).TopLeft(), CPoint(120, 90));
  EXPECT_EQ(a->GetDockBarID(), (UINT)AFX_IDW_DOCKBAR_FLOAT);
  // The floating frame shows the bar's text and no caption of the bar itself.
  bool onTop, shown;
  // Once floating, the bar answers false here: the caption is the floating frame's affair.
  EXPECT_FALSE(a->QueryCaption(&onTop, &shown));
  // Double-clicking a floating resizable bar leaves it floating.
  a->ToggleDocking();
  Pump();
  EXPECT_TRUE(a->IsFloating());
  // Floating again moves the same frame and keeps its size.
  const CSize size = Window(mini).Size();
  // Already floating, so the same frame is moved. A new frame here would lose the size that the
  // user gave it.
  a->FloatAt(200, 150, CBRS_ALIGN_TOP);
  EXPECT_EQ(a->GetParentFrame(), mini);
  EXPECT_EQ(Window(mini), CRect(CPoint(200, 150), size));
  // And docking it by program puts it back in a frame dock bar; the empty floating frame goes.
  HWND hMini = mini->m_hWnd;
  // The floating frame's window goes once its bar has left, which is why its handle was kept
  // above: IsWindow can still be asked about it when the object is gone.
  a->DockIntoFrameBar(AFX_IDW_DOCKBAR_RIGHT, 0, frame, true);
  Pump();
  EXPECT_TRUE(a->IsDockedAtRight());
  EXPECT_FALSE(::IsWindow(hMini));
}

TEST_F(DockFixture, ASharedContainerSplitsTheTargetAndDissolvesWhenOneBarIsLeft) {
  Bar* a = MakeBar(300, "A");
  Bar* b = MakeBar(301, "B");
  a->DockIntoFrameBar(AFX_IDW_DOCKBAR_LEFT, 0, frame, true);
  b->DockIntoFrameBar(AFX_IDW_DOCKBAR_RIGHT, 0, frame, true);
  Layout();
  // Make a 301 pixels high so the halves differ.
  CRect rc = Window(a);
  a->SetWindowPos(nullptr, 0, 0, rc.Width(), 301, SWP_NOMOVE | SWP_NOZORDER);
  rc = Window(a);
  // b joins a in a new container that takes a's place, with b in the top part.
  a->DockIntoNewDynBar(b, AFX_IDW_DOCKBAR_TOP);
  // The container is two parents up: the bar sits in the inner dock bar, and that sits in the
  // container. FromHandlePermanent gives null for a window without a lasting object instead of
  // making a temporary one.
  auto* dyn = DYNAMIC_DOWNCAST(CUiDynControlBar, CWnd::FromHandlePermanent(::GetParent(::GetParent(a->m_hWnd))));
  ASSERT_NE(dyn, nullptr);
  // Stacked: the container's id says so, and the other bar sits above.
  EXPECT_EQ(dyn->GetDlgCtrlID(), AFX_IDW_DOCKBAR_LEFT);
  EXPECT_EQ(dyn->m_sizeFloated, rc.Size());
  Layout();
  CRect ra = Window(a), rb = Window(b), rd;
  dyn->GetClientRect(rd);
  EXPECT_EQ(rb.bottom, ra.top);
  EXPECT_EQ(ra.Height() + rb.Height(), rd.Height());
  // An odd height cannot be halved evenly, so one pixel of difference is allowed.
  EXPECT_LE(std::abs(ra.Height() - rb.Height()), 1);
  EXPECT_FALSE(dyn->QueryCaption(nullptr, nullptr));
  EXPECT_EQ(a->m_pDockBar, dyn->m_pInnerDockBar);
  EXPECT_EQ(b->m_pDockBar, dyn->m_pInnerDockBar);
  // A container is no entry of the bars menu and no bar of the frame's enumeration.
  std::vector<CControlBar*> all;
  CUiControlBar::EnumFrameBars(frame, all, 0xFFF);
  EXPECT_EQ(std::count(all.begin(), all.end(), (CControlBar*)dyn), 0);
  // Just a and b: the bars inside a container still count as bars of the frame.
  EXPECT_EQ(all.size(), 2u);

  // Floating b out of the container leaves a alone, and the container goes.
  b->FloatAt(300, 300, CBRS_ALIGN_TOP);
  Pump();
  EXPECT_TRUE(b->IsFloating());
  // a moves back to the dock bar that held the container, both in the dock bar's records and as a
  // child window.
  EXPECT_EQ(a->m_pDockBar, DockBar(AFX_IDW_DOCKBAR_LEFT));
  EXPECT_EQ(::GetParent(a->m_hWnd), DockBar(AFX_IDW_DOCKBAR_LEFT)->m_hWnd);
}

// A bar 151 wide and 301 high, docked alone at the left, takes another bar in by each side in turn.
struct SplitFixture : DockFixture, ::testing::WithParamInterface<UINT> {};

TEST_P(SplitFixture, TheOtherBarTakesTheSmallerHalfAndBothKeepTheirHalvesThroughTheFramesLayout) {
  const UINT side = GetParam();
  Bar* a = MakeBar(300, "A");
  Bar* b = MakeBar(301, "B");
  // Set before docking: a row at the left takes its width from m_sizeDockedVert.cx. 151 is odd, so
  // the two halves differ by one pixel and the test can tell which bar got which.
  a->m_sizeDockedVert.cx = 151;
  a->DockIntoFrameBar(AFX_IDW_DOCKBAR_LEFT, 0, frame, true);
  b->DockIntoFrameBar(AFX_IDW_DOCKBAR_RIGHT, 0, frame, true);
  Layout();
  // The frame shrinks until the left column, and so the bar, is 301 pixels high.
  CRect fr = Window(frame);
  // The bar fills the height of its column, so the frame loses exactly what the bar has beyond
  // 301.
  frame->SetWindowPos(nullptr, 0, 0, fr.Width(), fr.Height() - (Window(a).Height() - 301), SWP_NOMOVE | SWP_NOZORDER);
  Layout();
  const CRect R = Window(a);
  ASSERT_EQ(R.Size(), CSize(151, 301));

  // The halves worked out by hand: top/bottom cut the height 301 at 150, left/right the width 151 at 75.
  CRect T = R, O = R;
  UINT containerID = AFX_IDW_DOCKBAR_TOP;
  switch (side) {
    // At the top the cut lies at R.top + 150: O is 150 high and T 151. At the bottom it is
    // measured from the lower edge, so O has 150 again; left and right split 151 into 75 and 76.
    case AFX_IDW_DOCKBAR_TOP: O.bottom = T.top = R.top + 150, containerID = AFX_IDW_DOCKBAR_LEFT; break;
    case AFX_IDW_DOCKBAR_BOTTOM: O.top = T.bottom = R.bottom - 150, containerID = AFX_IDW_DOCKBAR_LEFT; break;
    case AFX_IDW_DOCKBAR_LEFT: O.right = T.left = R.left + 75; break;
    case AFX_IDW_DOCKBAR_RIGHT: O.left = T.right = R.right - 75; break;
  }
  a->DockIntoNewDynBar(b, side);
  auto* dyn = DYNAMIC_DOWNCAST(CUiDynControlBar, CWnd::FromHandlePermanent(::GetParent(::GetParent(a->m_hWnd))));
  ASSERT_NE(dyn, nullptr);
  // The id tells how the container is split: the left dock bar's id for stacked bars, the top
  // one's for bars side by side.
  EXPECT_EQ(dyn->GetDlgCtrlID(), (int)containerID);
  EXPECT_EQ(Window(dyn), R);
  EXPECT_EQ(dyn->m_sizeFloated, R.Size());
  EXPECT_EQ(Window(b), O);
  EXPECT_EQ(Window(a), T);
  // Both docked sizes are set to the part just taken, so the next layout starts from the halves
  // whichever way the row runs.
  EXPECT_EQ(b->m_sizeDockedHorz, O.Size());
  EXPECT_EQ(b->m_sizeDockedVert, O.Size());
  EXPECT_EQ(a->m_sizeDockedHorz, T.Size());
  EXPECT_EQ(a->m_sizeDockedVert, T.Size());

  // The dock site's next layout fits both to the container's client, the other bar still the smaller half.
  Layout();
  CRect client;
  dyn->GetClientRect(client);
  dyn->ClientToScreen(client);
  const bool stacked = containerID == AFX_IDW_DOCKBAR_LEFT;
  const bool otherFirst = side == AFX_IDW_DOCKBAR_TOP || side == AFX_IDW_DOCKBAR_LEFT;
  CRect first = client, second = client;
  // The container's client area may be smaller than R, so the halves are worked out again. Integer
  // division gives the other bar the smaller part: of 301 it would get 150.
  const int along = stacked ? client.Height() : client.Width(), otherPart = along / 2;
  // The cut comes after the first bar. That is the other bar's half when it goes first, and the
  // target's larger part otherwise; a length of 301 would be cut at 150 or at 151.
  const int cut = (stacked ? client.top : client.left) + (otherFirst ? otherPart : along - otherPart);
  (stacked ? first.bottom : first.right) = cut;
  (stacked ? second.top : second.left) = cut;
  EXPECT_EQ(Window(otherFirst ? b : a), first);
  EXPECT_EQ(Window(otherFirst ? a : b), second);
}

// Runs the test once for each of the four sides.
INSTANTIATE_TEST_SUITE_P(EachSide, SplitFixture,
                         ::testing::Values((UINT)AFX_IDW_DOCKBAR_TOP, (UINT)AFX_IDW_DOCKBAR_BOTTOM,
                                           (UINT)AFX_IDW_DOCKBAR_LEFT, (UINT)AFX_IDW_DOCKBAR_RIGHT));

TEST_F(DockFixture, DropsFloatFarAwayAndStayPutOverTheBarItself) {
  Bar* a = MakeBar(300, "A");
  a->DockIntoFrameBar(AFX_IDW_DOCKBAR_LEFT, 0, frame, true);
  Layout();
  CUiBarDragState s;
  s.m_bEmpty = false;
  s.m_pBar = a;
  // Far outside the frame: float at the point less the grab offset, displaced by the frame origin.
  a->m_ptDragOffsetFloat = CPoint(5, 5);
  // The frame is 800 by 600, so this point is well clear of any dock bar and floating is all that
  // is left.
  s.CalcDropTarget(CPoint(1500, 900), false);
  EXPECT_EQ(s.m_nKind, CUiBarDragState::DropFloat);
  CRect frameRc = Window(frame);
  // The grab offset of (5, 5) takes (1500, 900) to (1495, 895), and the frame's origin is added to
  // that.
  EXPECT_EQ(s.m_rect.TopLeft(), CPoint(1495, 895) + frameRc.TopLeft());
  EXPECT_EQ(s.m_rect.Size(), a->m_sizeFloated);
  // Over the middle of the bar itself: no change.
  CRect rc = Window(a);
  s.CalcDropTarget(rc.CenterPoint(), false);
  EXPECT_EQ(s.m_nKind, CUiBarDragState::DropNoChange);
  // An empty state or a fixed-docking bar is refused.
  CUiBarDragState empty;
  EXPECT_FALSE(a->ApplyDragState(empty));
}

TEST_F(DockFixture, DragsStopWithCancelOnCancelModeButNotOnALostCapture) {
  Bar* a = MakeBar(300, "A");
  a->DockIntoFrameBar(AFX_IDW_DOCKBAR_LEFT, 0, frame, true);
  Layout();
  // A running drag put together without a mouse loop: both global states name the bar, the new one
  // is marked as in use, and the bar carries the Dragging flag. GetDraggedBar relies on these.
  g_DragStateOld.m_pBar = g_DragStateNew.m_pBar = a;
  g_DragStateNew.m_bEmpty = false;
  a->m_nTrackFlags |= CUiControlBar::Dragging;
  a->UpdateDragging(CPoint(1500, 900), false);
  EXPECT_EQ(CUiControlBar::GetDraggedBar(), a);
  a->SendMessage(WM_CAPTURECHANGED, 0, 0);
  // The same bar as before the message: a lost capture leaves the drag running.
  EXPECT_EQ(CUiControlBar::GetDraggedBar(), a);
  a->SendMessage(WM_CANCELMODE);
  EXPECT_EQ(CUiControlBar::GetDraggedBar(), nullptr);
  EXPECT_TRUE(g_DragStateOld.m_bEmpty);
  EXPECT_TRUE(a->IsDockedAtLeft());  // cancelled: nothing moved
}

TEST_F(DockFixture, EnumerationNeedsAKindAShownAndAWindowBit) {
  Bar* a = MakeBar(300, "A");
  a->DockIntoFrameBar(AFX_IDW_DOCKBAR_TOP, 0, frame, true);
  Layout();
  std::vector<CControlBar*> out;
  CUiControlBar::EnumFrameBars(frame, out, 0x0FC);  // no kind bit
  EXPECT_TRUE(out.empty());
  CUiControlBar::EnumFrameBars(frame, out, 0x4FF);  // no shown bit
  EXPECT_TRUE(out.empty());
  CUiControlBar::EnumFrameBars(frame, out, 0x5FC | 0x004);
  EXPECT_EQ(out.size(), 1u);
  // The vector still holds a bar from the call before, so the empty result also shows that each
  // call replaces what was in it.
  CUiControlBar::EnumFrameBars(frame, out, 0x5F4 & ~0x008);  // docked at the top not asked for
  EXPECT_TRUE(out.empty());
}

TEST_F(DockFixture, EnumerationFiltersBySideFloatingAndShownState) {
  using B = CUiControlBar;
  // One bar for each state that a filter can tell apart: docked at the top, docked at the left,
  // floating, and docked but hidden.
  Bar* top = MakeBar(300, "Top");
  Bar* left = MakeBar(301, "Left");
  Bar* fl = MakeBar(302, "Float");
  Bar* hidden = MakeBar(303, "Hidden");
  top->DockIntoFrameBar(AFX_IDW_DOCKBAR_TOP, 0, frame, true);
  left->DockIntoFrameBar(AFX_IDW_DOCKBAR_LEFT, 0, frame, true);
  hidden->DockIntoFrameBar(AFX_IDW_DOCKBAR_LEFT, 0, frame, true);
  fl->FloatAt(400, 400, CBRS_ALIGN_TOP);
  frame->ShowControlBar(hidden, FALSE, FALSE);
  Layout();
  Pump();
  // A filter needs a bit from each of several groups: the kind of bar, whether it is shown,
  // whether its window is visible, and where it is. These two constants fill all groups but the
  // place.
  const DWORD resizable = B::BarsResizableMinimal | B::BarsResizableNormal;
  const DWORD shown = B::BarsShown | B::BarsWindowVisible;
  // Each row pairs a filter with the bars it has to find. The last row asks for fixed bars, and
  // since all bars here are resizable, it finds none.
  struct Case {
    DWORD filter;
    std::vector<CControlBar*> want;
  } cases[] = {
      {0x7FFF, {top, left, fl, hidden}},
      {B::BarsAll, {top, left, fl, hidden}},
      {resizable | shown | B::BarsDockedTop, {top}},
      {resizable | shown | B::BarsDockedLeft, {left}},
      {resizable | shown | B::BarsDocked, {top, left}},
      {resizable | shown | B::BarsFloating, {fl}},
      {resizable | B::BarsNotShown | B::BarsWindowHidden | B::BarsDocked, {hidden}},
      {B::BarsFixed | shown | B::BarsDocked | B::BarsFloating, {}},
  };
  for (const Case& c : cases) {
    std::vector<CControlBar*> out;
    CUiControlBar::EnumFrameBars(frame, out, c.filter);
    // The order of the result does not matter here, so both lists are sorted by address before
    // they are compared.
    std::sort(out.begin(), out.end());
    std::vector<CControlBar*> want = c.want;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(out, want) << std::hex << c.filter;
  }
}

TEST_F(DockFixture, AFloatingFrameGivesItsCaptionButtonsTips) {
  Bar* a = MakeBar(300, "A");
  a->FloatAt(300, 300, CBRS_ALIGN_TOP);
  Pump();
  auto* mini = DYNAMIC_DOWNCAST(CUiMiniDockFrameWnd, a->GetParentFrame());
  ASSERT_NE(mini, nullptr);
  ASSERT_TRUE(::IsWindow(mini->m_ctrlCaptionTips.GetSafeHwnd()));
  ASSERT_GT(a->GetNcButtonCount(), 0);
  const CRect rcMini = Window(mini);
  // While the bar floats, the button's rectangle counts from the corner of the floating frame. The
  // sum is a screen point, which is then turned into the frame's client coordinates for the hit
  // test.
  CPoint pt = a->m_arrNcButtons[0]->m_rc.CenterPoint() + rcMini.TopLeft();
  mini->ScreenToClient(&pt);
  // Without the tool-tip style nothing is added.
  a->SetBarStyle(a->GetBarStyle() & ~CBRS_TOOLTIPS);
  // The answer is -1 with the style and without it, since the tip belongs to the frame's own tip
  // control. The number of tools there shows whether anything was added.
  EXPECT_EQ(mini->OnToolHitTest(pt, nullptr), -1);
  EXPECT_EQ(mini->m_ctrlCaptionTips.GetToolCount(), 0);
  // With it the button's tip joins the caption's tip control, once however often the pointer comes back.
  a->SetBarStyle(a->GetBarStyle() | CBRS_TOOLTIPS);
  EXPECT_EQ(mini->OnToolHitTest(pt, nullptr), -1);
  EXPECT_EQ(mini->OnToolHitTest(pt, nullptr), -1);
  EXPECT_EQ(mini->m_ctrlCaptionTips.GetToolCount(), 1);
  // Away from the buttons nothing more is added.
  EXPECT_EQ(mini->OnToolHitTest(CPoint(5, 60), nullptr), -1);
  EXPECT_EQ(mini->m_ctrlCaptionTips.GetToolCount(), 1);
}

TEST_F(DockFixture, InnerRingsAreMadeOnDemandAndRemovedWhenEmpty) {
  CUiDockBar* top = DockBar(AFX_IDW_DOCKBAR_TOP);
  EXPECT_EQ(top->m_pInnerRing, nullptr);
  // Asking for ring 2 also makes ring 1, which has to lie between it and the outer bar.
  CUiDockBar* ring2 = top->GetRingBar(2);
  ASSERT_NE(ring2, nullptr);
  EXPECT_EQ(ring2->GetRingNo(), 2);
  EXPECT_EQ(ring2->m_pOuterRing->GetRingNo(), 1);
  // The left edge has its rings as well, although just the top was asked: the edges go inward
  // together.
  EXPECT_EQ(DockBar(AFX_IDW_DOCKBAR_LEFT)->GetInnermostRing()->GetRingNo(), 2);
  Bar* a = MakeBar(300, "A");
  // Docked in ring 2 while ring 1 holds nothing, which is the state that the layout has to tidy
  // up.
  a->DockIntoFrameBar(AFX_IDW_DOCKBAR_TOP, 2, frame, true);
  Layout();
  // Ring 1 is empty and goes; the ring inside it becomes ring 1.
  EXPECT_EQ(top->m_pInnerRing, ring2);
  // Ring numbers give the present depth and are no lasting names, so code that keeps one over a
  // layout may end up in another ring.
  EXPECT_EQ(ring2->GetRingNo(), 1);
  EXPECT_EQ(a->m_pDockBar, ring2);
  // The last bar leaves the ring, so after the pending work the outer bar stands alone again.
  a->FloatAt(400, 400, CBRS_ALIGN_TOP);
  Pump();
  EXPECT_EQ(top->m_pInnerRing, nullptr);
}

// The dock bar's array as written: bars, nulls ending rows, place holders as their ids.
std::vector<UINT_PTR> Entries(const CDockBar* dock) {
  std::vector<UINT_PTR> entries;
  for (INT_PTR i = 0; i < dock->m_arrBars.GetSize(); ++i) entries.push_back((UINT_PTR)dock->m_arrBars[i]);
  return entries;
}

TEST_F(DockFixture, DockingAtAPointPicksTheRowAndPlaceUnderThePoint) {
  CUiDockBar* ring = DockBar(AFX_IDW_DOCKBAR_TOP)->GetRingBar(1);
  ASSERT_NE(ring, nullptr);
  Bar* a = MakeBar(300, "A");
  Bar* b = MakeBar(301, "B");
  // Without a rectangle each bar gets a row of its own, which makes {0, a, 0, b, 0}.
  ring->DockControlBar(a, nullptr, false);
  ring->DockControlBar(b, nullptr, false);
  Layout();
  const CRect rcA = Window(a), rcB = Window(b);
  ASSERT_LT(rcA.bottom, rcB.bottom) << "two rows, A above B";
  auto id = [](CWnd* p) { return (UINT_PTR)p; };
  // One drop: the point in screen coordinates and the array expected afterwards. The zeros end
  // rows, so C beside a or b without a zero between them means the same row.
  struct Case {
    const char* what;
    CPoint point;
    std::vector<UINT_PTR> expected;  // with C standing for the new bar
  };
  Bar* c = MakeBar(302, "C");
  const UINT_PTR C = id(c);
  const std::vector<Case> cases = {
      {"left half of B: before it", CPoint(rcB.left + 2, rcB.CenterPoint().y), {0, id(a), 0, C, id(b), 0}},
      {"right half of A: after it", CPoint(rcA.right - 2, rcA.CenterPoint().y), {0, id(a), C, 0, id(b), 0}},
      {"above every row: a first row", CPoint(rcA.left + 2, rcA.top - 1), {0, C, 0, id(a), 0, id(b), 0}},
      {"below every row: a last row", CPoint(rcB.left + 2, rcB.bottom + 5), {0, id(a), 0, id(b), 0, C, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case starts from the same two rows: C floats first.
    if (c->m_pDockBar) ring->RemoveControlBar(c, -1, 0, false);
    // Checked before each drop, so that a case that went wrong is not blamed on the next one.
    ASSERT_EQ(Entries(ring), (std::vector<UINT_PTR>{0, id(a), 0, id(b), 0}));
    CPoint point = k.point;
    ring->DockControlBarAtPoint(c, nullptr, false, &point);
    EXPECT_EQ(Entries(ring), k.expected);
    EXPECT_EQ(c->m_pDockBar, ring);
  }
  ring->RemoveControlBar(c, -1, 0, false);
}

TEST_F(DockFixture, RemovingAllPlaceHoldersEmptiesTheirRowsAndOnAskTheFramesOtherPlaces) {
  CUiDockBar* top = DockBar(AFX_IDW_DOCKBAR_TOP)->GetRingBar(1);
  CUiDockBar* left = DockBar(AFX_IDW_DOCKBAR_LEFT)->GetRingBar(1);
  ASSERT_NE(top, nullptr);
  ASSERT_NE(left, nullptr);
  Bar* a = MakeBar(300, "A");
  top->DockControlBar(a, nullptr, false);
  const UINT_PTR A = (UINT_PTR)a;
  // Writes both arrays directly, with made-up ids as place holders: 777 stands at both edges, 778
  // just at the top and 779 just at the left.
  auto fill = [&] {
    top->m_arrBars.RemoveAll();
    for (UINT_PTR e : {UINT_PTR(0), UINT_PTR(777), UINT_PTR(0), A, UINT_PTR(778), UINT_PTR(0)})
      top->m_arrBars.Add((void*)e);
    left->m_arrBars.RemoveAll();
    for (UINT_PTR e : {UINT_PTR(0), UINT_PTR(777), UINT_PTR(0), UINT_PTR(779), UINT_PTR(0)})
      left->m_arrBars.Add((void*)e);
  };
  fill();
  top->RemoveAllPlaceHolders(false);
  // The row that held nothing but 777 goes with its separator. From the row shared with A just the
  // place holder 778 goes, and the bar stays.
  EXPECT_EQ(Entries(top), (std::vector<UINT_PTR>{0, A, 0}));
  EXPECT_EQ(Entries(left), (std::vector<UINT_PTR>{0, 777, 0, 779, 0}));
  fill();
  top->RemoveAllPlaceHolders(true);
  // With true, the ids found at the top are looked up at the frame's other dock bars too: 777 goes
  // from the left, while 779, which was not at the top, stays.
  EXPECT_EQ(Entries(top), (std::vector<UINT_PTR>{0, A, 0}));
  EXPECT_EQ(Entries(left), (std::vector<UINT_PTR>{0, 779, 0})) << "only the ids that were here";
  // Takes the made-up ids out before TearDown, since docking code would meet numbers where it
  // looks for bars. A single null is an empty dock bar.
  left->m_arrBars.RemoveAll();
  left->m_arrBars.Add(nullptr);
}

TEST_F(DockFixture, ABarInsideAPlainDialogTakesNoPartInDocking) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
  CWnd raw;
  ASSERT_TRUE(raw.Create(nullptr, "raw", WS_CHILD, CRect(0, 0, 50, 50), &host, 5));
  // The window changes hands: raw lets go of the handle so that the bar can be attached to the
  // same window. The host is a plain popup, so the bar finds no frame above it.
  HWND h = raw.Detach();
  auto* b = new Bar;
  bars.push_back(b);
  ASSERT_TRUE(b->SubclassWindow(h));
  EXPECT_TRUE(b->m_nBarFlags & CUiControlBar::OutsideFrame);
  // The window was made without WS_VISIBLE. For a bar outside a frame the call answers false while
  // the window is hidden and true once it is visible.
  EXPECT_FALSE(b->ShowIfHidden());
  b->ShowWindow(SW_SHOW);
  EXPECT_TRUE(b->ShowIfHidden());
  // Just the windows go here, the bar's before its parent's; the bar object stays for TearDown to
  // delete.
  b->DestroyWindow();
  host.DestroyWindow();
}

}  // namespace

namespace {

TEST_F(DockFixture, TheEdgeTowardTheClientAreaResizesTheRow) {
  Bar* a = MakeBar(300, "A");
  a->DockIntoFrameBar(AFX_IDW_DOCKBAR_LEFT, 0, frame, true);
  Layout();
  CRect rc = Window(a);
  ASSERT_FALSE(a->m_rcRowResizer.IsRectEmpty());
  // Two pixels inside the right edge, which is the side toward the client area for a bar docked at
  // the left.
  CPoint pt(rc.right - 2, rc.CenterPoint().y);
  EXPECT_EQ(a->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)), HTRIGHT);
  EXPECT_EQ(::WindowFromPoint(pt), a->m_hWnd);
  // Floated and dropped at the left edge of the client area again: a new row of the inner ring.
  a->FloatAt(300, 300, CBRS_ALIGN_TOP);
  Pump();
  CUiBarDragState s;
  s.m_bEmpty = false;
  s.m_pBar = a;
  CRect rcClient;
  frame->GetClientRect(rcClient);
  frame->ClientToScreen(rcClient);
  // Four pixels inside the left edge of the client area is close enough for a drop there, and the
  // kind that comes out puts the bar in an inner ring.
  s.CalcDropTarget(CPoint(rcClient.left + 4, rcClient.CenterPoint().y), false);
  ASSERT_EQ(s.m_nKind, CUiBarDragState::DropInnerLeft);
  ASSERT_TRUE(a->ApplyDragState(s));
  Layout();
  EXPECT_TRUE(a->IsDockedAtLeft());
  rc = Window(a);
  pt = CPoint(rc.right - 2, rc.CenterPoint().y);
  EXPECT_FALSE(a->m_rcRowResizer.IsRectEmpty());
  EXPECT_EQ(a->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)), HTRIGHT);
  // The row resizer's loop runs until the button goes up, and the row takes the new width.
  const int before = a->m_sizeDockedVert.cx;
  ::SetCursorPos(pt.x + 40, pt.y);
  a->PostMessage(WM_MOUSEMOVE, 0, 0);
  a->PostMessage(WM_LBUTTONUP, 0, 0);
  // The resize loop runs inside this call, so the move and the release had to be queued
  // beforehand: it reads the cursor, 40 pixels to the right, and ends with the release. Without
  // them it would wait for input that nobody gives.
  a->SendMessage(WM_NCLBUTTONDOWN, HTRIGHT, MAKELPARAM(pt.x, pt.y));
  EXPECT_FALSE(a->m_nTrackFlags & CUiControlBar::RowResizing);
  EXPECT_EQ(a->m_sizeDockedVert.cx, before + 40);
}

}  // namespace

namespace {

// Lets an archive store and load the bars of a live frame. The placement is null, so the frame
// itself stays where it is and just the bars are tested.
struct FrameState {
  CFrameWnd* pFrame;
  void Serialize(CArchive& ar) { ProfileBarStateSerialize(ar, pFrame, nullptr); }
};

std::string SaveBars(CFrameWnd* frame) {
  FrameState s{frame};
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    s.Serialize(ar);
    // Writes out what the archive still holds in its buffer; the file's length, read below, would
    // be too short without it.
    ar.Close();
  }
  std::string bytes((size_t)file.GetLength(), '\0');
  // Writing left the position at the end of the file, so reading has to go back to the start.
  file.SeekToBegin();
  file.Read(bytes.data(), (UINT)bytes.size());
  return bytes;
}

bool LoadBars(CFrameWnd* frame, const std::string& bytes) {
  FrameState s{frame};
  // The file works on the string's own bytes without a copy, so the string has to live as long as
  // the archive does. Loading just reads them.
  CMemFile file((BYTE*)bytes.data(), (UINT)bytes.size());
  CArchive ar(&file, CArchive::load);
  // Damaged data is reported by an MFC exception; it is deleted here and becomes a plain false for
  // the tests.
  try {
    s.Serialize(ar);
  } catch (CException* e) {
    e->Delete();
    return false;
  }
  return true;
}

TEST_F(DockFixture, TheSavedBarStateBringsBackSidesRingsSizesAndFloatingBars) {
  Bar* a = MakeBar(300, "A");
  Bar* b = MakeBar(301, "B");
  Bar* c = MakeBar(302, "C");
  a->m_sizeDockedVert = CSize(180, 200);
  a->DockIntoFrameBar(AFX_IDW_DOCKBAR_RIGHT, 0, frame, true);
  b->m_sizeFloated = CSize(210, 120);
  b->FloatAt(250, 260, CBRS_ALIGN_TOP);
  c->m_sizeDockedHorz = CSize(300, 90);
  c->DockIntoFrameBar(AFX_IDW_DOCKBAR_TOP, 2, frame, true);
  Layout();
  // Docked in ring 2, but the empty ring 1 went in the layout, so c now sits in ring 1 and is
  // saved there.
  ASSERT_EQ(c->m_pDockBar, DockBar(AFX_IDW_DOCKBAR_TOP)->GetRingBar(1));
  const std::string bytes = SaveBars(frame);

  // Everything moved elsewhere.
  a->FloatAt(400, 100, CBRS_ALIGN_TOP);
  b->DockIntoFrameBar(AFX_IDW_DOCKBAR_LEFT, 0, frame, true);
  c->FloatAt(100, 400, CBRS_ALIGN_TOP);
  // Overwritten so that the 180 checked below has to come from the saved state.
  a->m_sizeDockedVert = CSize(50, 50);
  Pump();
  ASSERT_TRUE(LoadBars(frame, bytes));
  Pump();
  EXPECT_TRUE(a->IsDockedAtRight());
  EXPECT_EQ(a->m_sizeDockedVert.cx, 180);
  EXPECT_TRUE(b->IsFloating());
  EXPECT_EQ(b->m_sizeFloated, CSize(210, 120));
  EXPECT_TRUE(c->IsDockedAtTop());
  auto* ring = DYNAMIC_DOWNCAST(CUiDockBar, c->m_pDockBar);
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->GetRingNo(), 1);
  EXPECT_EQ(c->m_sizeDockedHorz.cy, 90);

  // A damaged state changes nothing.
  b->DockIntoFrameBar(AFX_IDW_DOCKBAR_LEFT, 0, frame, true);
  Pump();
  // One byte short, cut in half, and cut after the first 20 bytes: the damage shows at the very
  // end, in the middle and near the start.
  for (size_t cut : {bytes.size() - 1, bytes.size() / 2, (size_t)20}) {
    EXPECT_FALSE(LoadBars(frame, bytes.substr(0, cut)));
    EXPECT_TRUE(b->IsDockedAtLeft());
    EXPECT_TRUE(a->IsDockedAtRight());
  }
}

TEST_F(DockFixture, TwoBarsSharingAFloatingContainerComeBackFloatingTogether) {
  Bar* a = MakeBar(300, "A");
  Bar* b = MakeBar(301, "B");
  Bar* c = MakeBar(302, "C");
  a->FloatAt(300, 200, CBRS_ALIGN_TOP);
  b->DockIntoFrameBar(AFX_IDW_DOCKBAR_LEFT, 0, frame, true);
  c->DockIntoFrameBar(AFX_IDW_DOCKBAR_RIGHT, 0, frame, true);
  Layout();
  // a floats, so the container takes its place in the floating frame and holds both bars there.
  a->DockIntoNewDynBar(b, AFX_IDW_DOCKBAR_TOP);
  Layout();
  // Null for a bar docked without a container: its second parent is then another kind of window
  // and the cast fails.
  auto containerOf = [](Bar* bar) {
    return DYNAMIC_DOWNCAST(CUiDynControlBar, CWnd::FromHandlePermanent(::GetParent(::GetParent(bar->m_hWnd))));
  };
  ASSERT_NE(containerOf(a), nullptr);
  ASSERT_TRUE(containerOf(a)->IsFloating());
  CRect miniBefore = Window(a->GetParentFrame());
  // Kept as found, so the test asks for the same order after loading and does not have to know
  // which bar goes on top.
  const bool bAboveA = Window(b).top < Window(a).top;
  const std::string bytes = SaveBars(frame);

  // Both docked apart, as a fresh start would have them.
  a->DockIntoFrameBar(AFX_IDW_DOCKBAR_LEFT, 0, frame, true);
  b->DockIntoFrameBar(AFX_IDW_DOCKBAR_BOTTOM, 0, frame, true);
  Pump();
  // The old container has to be gone, so that loading must build a new one and not find it still
  // there.
  ASSERT_EQ(containerOf(a), nullptr);
  ASSERT_TRUE(LoadBars(frame, bytes));
  Pump();
  auto* dyn = containerOf(a);
  ASSERT_NE(dyn, nullptr);
  EXPECT_EQ(containerOf(b), dyn);
  EXPECT_TRUE(dyn->IsFloating());
  EXPECT_TRUE(a->IsWindowVisible());
  EXPECT_TRUE(b->IsWindowVisible());
  // Just the corner is compared; the size of the floating frame is left open.
  EXPECT_EQ(Window(a->GetParentFrame()).TopLeft(), miniBefore.TopLeft());
  EXPECT_EQ(Window(b).top < Window(a).top, bAboveA);
  // c stayed at the right all along, and bringing the others back must not move it.
  EXPECT_TRUE(c->IsDockedAtRight());
}

}  // namespace
