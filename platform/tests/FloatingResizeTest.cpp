// A floating tool bar of dynamic size is resized by the edges of its small frame: the edge follows
// the mouse, the bar wraps its buttons to the length it gets, and keeps that shape until it docks.
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "mfc/Afx.h"

namespace {

class CResizeView : public CView {
  DECLARE_DYNCREATE(CResizeView)
public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CResizeView, CView)

// A small frame that draws its own thin border and caption, as a docking library's does.
class CThinMiniFrame : public CMiniDockFrameWnd {
  DECLARE_DYNCREATE(CThinMiniFrame)
public:
  void CalcWindowRect(LPRECT lpClientRect, UINT) override {
    ::InflateRect(lpClientRect, 2, 2);
    lpClientRect->top -= 12;
  }
  LRESULT WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) override {
    if (nMsg != WM_NCCALCSIZE) return CMiniDockFrameWnd::WindowProc(nMsg, wParam, lParam);
    RECT& r = ((NCCALCSIZE_PARAMS*)lParam)->rgrc[0];
    ::InflateRect(&r, -2, -2);
    r.top += 12;
    return 0;
  }
};
IMPLEMENT_DYNCREATE(CThinMiniFrame, CMiniDockFrameWnd)

// Six 23 x 22 buttons; the bar's gaps are 6 along and 2 across, so one row is 150 x 26.
const UINT kButtons[] = {0x8101, 0x8102, 0x8103, 0x8104, 0x8105, 0x8106};
const CSize kOneRow(6 * 23 + 12, 22 + 4);
const CSize kTwoRows(3 * 23 + 12, 2 * 22 + 4);
const CPoint kFloatAt(300, 200);

struct FloatingResizeTest : ::testing::Test {
  wintest::CleanDesktop clean;
  CWinApp app;
  CFrameWnd* frame = nullptr;
  CToolBar bar;

  void SetUp() override {
    frame = new CFrameWnd;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CResizeView);
    ASSERT_TRUE(frame->Create(nullptr, "行情", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 840, 640), nullptr,
                              nullptr, 0, &context));
    app.m_pMainWnd = frame;
    ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC));
    ASSERT_TRUE(bar.SetButtons(kButtons, 6));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&bar);
    frame->FloatControlBar(&bar, kFloatAt);
    wintest::Pump();
  }
  void TearDown() override {
    if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    app.m_pMainWnd = nullptr;
  }
  CMiniDockFrameWnd* Mini() { return DYNAMIC_DOWNCAST(CMiniDockFrameWnd, bar.GetParentFrame()); }
  CRect WindowOf(CWnd* w) {
    CRect r;
    w->GetWindowRect(r);
    return r;
  }
  // A point on the middle of one edge of the small frame, one pixel inside the window.
  CPoint OnEdge(UINT edge) {
    const CRect r = WindowOf(Mini());
    const CPoint mid((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    switch (edge) {
      case HTLEFT: return CPoint(r.left + 1, mid.y);
      case HTRIGHT: return CPoint(r.right - 2, mid.y);
      case HTTOP: return CPoint(mid.x, r.top + 1);
      default: return CPoint(mid.x, r.bottom - 2);
    }
  }
  LRESULT HitTest(CPoint pt) { return Mini()->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)); }
  // Presses the button where the frame says the point is, moves the mouse by `by` and lets go (or
  // first presses Escape or the right button, or moves with the button already up). The moves are
  // queued for the tracking loop, which runs on the bar.
  void Resize(CPoint grab, CSize by, UINT cancelWith = 0) {
    CPoint to = grab + by;
    bar.ScreenToClient(&to);
    HWND hMini = Mini()->m_hWnd;
    const LRESULT hit = HitTest(grab);
    ::SendMessage(hMini, WM_NCLBUTTONDOWN, hit, MAKELPARAM(grab.x, grab.y));
    ::PostMessage(bar.m_hWnd, WM_MOUSEMOVE, cancelWith == WM_MOUSEMOVE ? 0 : MK_LBUTTON, MAKELPARAM(to.x, to.y));
    if (cancelWith == WM_KEYDOWN) ::PostMessage(bar.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    if (cancelWith == WM_RBUTTONDOWN) ::PostMessage(bar.m_hWnd, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 0);
    ::PostMessage(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    wintest::Pump();
  }
  CRect Item(int i) {
    CRect r;
    bar.GetItemRect(i, r);
    return r;
  }
};

TEST_F(FloatingResizeTest, TheFramesEdgesSizeADynamicBarAndNothingElseDoes) {
  ASSERT_NE(Mini(), nullptr);
  EXPECT_EQ(WindowOf(&bar).Size(), kOneRow);
  const CRect window = WindowOf(Mini());
  CRect client;
  Mini()->GetClientRect(client);
  Mini()->ClientToScreen(client);
  struct Case {
    CPoint at;
    LRESULT hit;
  } cases[] = {
      {OnEdge(HTLEFT), HTLEFT},
      {OnEdge(HTRIGHT), HTRIGHT},
      {OnEdge(HTTOP), HTTOP},
      {OnEdge(HTBOTTOM), HTBOTTOM},
      {window.TopLeft(), HTLEFT},  // a corner sizes along the bar
      {CPoint(window.right - 1, window.bottom - 1), HTRIGHT},
      {CPoint(client.left + 10, client.top - 5), HTCAPTION},
      {client.CenterPoint(), HTCLIENT},
  };
  for (const Case& c : cases) EXPECT_EQ(HitTest(c.at), c.hit) << c.at.x << "," << c.at.y;

  // A bar of fixed size offers no edge, and a press on the frame's border leaves it as it is.
  bar.SetBarStyle(bar.GetBarStyle() & ~CBRS_SIZE_DYNAMIC);
  for (UINT edge : {HTLEFT, HTRIGHT, HTTOP, HTBOTTOM}) EXPECT_EQ(HitTest(OnEdge(edge)), HTBORDER) << edge;
  Resize(OnEdge(HTRIGHT), CSize(-60, 0));
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(WindowOf(&bar).Size(), kOneRow);
  EXPECT_EQ(WindowOf(Mini()), window);
}

TEST_F(FloatingResizeTest, TheDraggedEdgeGivesTheBarItsRowsAndTheFrameFollows) {
  const CRect window = WindowOf(Mini());
  const CSize borders = window.Size() - kOneRow;
  struct Case {
    const char* name;
    UINT edge;
    CSize by;
    UINT cancelWith;
    CSize size;  // the bar's
    CRect frame;
  } cases[] = {
      // 78 pixels of the 138 the buttons need: three to a row.
      {"right edge in", HTRIGHT, CSize(-60, 0), 0, kTwoRows,
       CRect(window.TopLeft(), kTwoRows + borders)},
      // The left edge moves, the right one stays.
      {"left edge in", HTLEFT, CSize(60, 0), 0, kTwoRows,
       CRect(CPoint(window.right - (kTwoRows + borders).cx, window.top), kTwoRows + borders)},
      // Room for two rows below: the narrowest bar that is no taller.
      {"bottom edge down", HTBOTTOM, CSize(0, 30), 0, kTwoRows, CRect(window.TopLeft(), kTwoRows + borders)},
      // Up from the top: the bottom edge stays.
      {"top edge up", HTTOP, CSize(0, -30), 0, kTwoRows,
       CRect(CPoint(window.left, window.bottom - (kTwoRows + borders).cy), kTwoRows + borders)},
      // Out past one row: still one row.
      {"right edge out", HTRIGHT, CSize(80, 0), 0, kOneRow, window},
      {"Escape", HTRIGHT, CSize(-60, 0), WM_KEYDOWN, kOneRow, window},
      {"right button", HTRIGHT, CSize(-60, 0), WM_RBUTTONDOWN, kOneRow, window},
      // A quick click: the button was up before the loop began.
      {"button up unseen", HTRIGHT, CSize(-60, 0), WM_MOUSEMOVE, kOneRow, window},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from one row at the first place.
    frame->DockControlBar(&bar);
    frame->RecalcLayout();
    bar.m_nMRUWidth = 32767;
    frame->FloatControlBar(&bar, kFloatAt);
    ASSERT_EQ(WindowOf(Mini()), window);
    Resize(OnEdge(c.edge), c.by, c.cancelWith);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_FALSE(bar.m_pDockContext->IsTracking());
    ASSERT_NE(Mini(), nullptr);
    EXPECT_TRUE(bar.IsFloating());
    EXPECT_EQ(WindowOf(&bar).Size(), c.size);
    EXPECT_EQ(WindowOf(Mini()), c.frame);
    // The buttons lie in the rows the bar's size shows.
    const bool twoRows = c.size == kTwoRows;
    EXPECT_EQ(Item(3).TopLeft(), twoRows ? CPoint(0, 22) : CPoint(3 * 23, 0));
    // The frame's own layout keeps the shape.
    Mini()->RecalcLayout();
    EXPECT_EQ(WindowOf(&bar).Size(), c.size);
  }
  // Docked again the bar lies in one row; floated, it takes the width it was last given.
  Resize(OnEdge(HTRIGHT), CSize(-60, 0));
  frame->DockControlBar(&bar);
  frame->RecalcLayout();
  EXPECT_EQ(WindowOf(&bar).Size(), kOneRow);
  EXPECT_EQ(Item(3).TopLeft(), CPoint(3 * 23, 0));
  frame->FloatControlBar(&bar, kFloatAt);
  EXPECT_EQ(WindowOf(&bar).Size(), kTwoRows);
}

TEST_F(FloatingResizeTest, AThinBarWrapsItsButtonsAtSeparatorsIntoGaps) {
  // A separator where a row breaks becomes the gap between the rows, as wide as itself.
  const UINT withGap[] = {0x8101, 0x8102, 0, 0x8103, 0x8104};
  ASSERT_TRUE(bar.SetButtons(withGap, 5));
  bar.ModifyStyle(0, TBSTYLE_FLAT);  // a flat bar draws its separators
  Mini()->RecalcLayout();
  const int sep = 8;
  EXPECT_EQ(WindowOf(&bar).Size(), CSize(4 * 23 + sep + 12, 26));
  Resize(OnEdge(HTRIGHT), CSize(-(2 * 23 + sep), 0));
  EXPECT_EQ(WindowOf(&bar).Size(), CSize(2 * 23 + 12, 2 * 22 + sep + 4));
  EXPECT_EQ(Item(3).TopLeft(), CPoint(0, 22 + sep));
  EXPECT_TRUE(bar.GetButtonStyle(2) & TBBS_WRAPPED);
  // The gap's etched line runs across the bar, under both buttons of the row.
  bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  CClientDC dc(&bar);
  for (int x : {2, 23 + 10, 2 * 23 - 2}) {
    EXPECT_EQ(dc.GetPixel(x, 22 + sep / 2 - 1), ::GetSysColor(COLOR_3DSHADOW)) << x;
    EXPECT_EQ(dc.GetPixel(x, 22 + sep / 2), ::GetSysColor(COLOR_3DHIGHLIGHT)) << x;
  }
  // Narrower than one button: one button to a row.
  Resize(OnEdge(HTRIGHT), CSize(-40, 0));
  EXPECT_EQ(WindowOf(&bar).Size(), CSize(23 + 12, 4 * 22 + sep + 4));
}

TEST_F(FloatingResizeTest, ADragOfTheBarLeavesItsButtonsAsTheyLie) {
  // Docked: a drag asks for the upright shape too, and Escape leaves the bar lying as it was.
  frame->DockControlBar(&bar);
  frame->RecalcLayout();
  CRect window = WindowOf(&bar);
  CPoint to(window.left + 200, window.top + 150);
  bar.ScreenToClient(&to);
  ::PostMessage(bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::PostMessage(bar.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  ::SendMessage(bar.m_hWnd, WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(window.left + 2, window.top + 10));
  wintest::Pump();
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_EQ(Item(1).TopLeft(), CPoint(23, 0));

  // Floating in two rows, a drag by the caption cancelled keeps the rows.
  frame->FloatControlBar(&bar, kFloatAt);
  Resize(OnEdge(HTRIGHT), CSize(-60, 0));
  ASSERT_EQ(WindowOf(&bar).Size(), kTwoRows);
  const CRect caption = WindowOf(Mini());
  const CPoint grab(caption.left + 20, caption.top + 8);
  ASSERT_EQ(HitTest(grab), HTCAPTION);
  ::SendMessage(Mini()->m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(grab.x, grab.y));
  ::PostMessage(bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::PostMessage(bar.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  wintest::Pump();
  EXPECT_EQ(WindowOf(&bar).Size(), kTwoRows);
  EXPECT_EQ(Item(3).TopLeft(), CPoint(0, 22));
}

TEST_F(FloatingResizeTest, AFrameOfItsOwnSnapsRoundTheBarWithItsOwnBorders) {
  frame->m_pFloatingFrameClass = RUNTIME_CLASS(CThinMiniFrame);
  frame->DockControlBar(&bar);
  frame->RecalcLayout();
  frame->FloatControlBar(&bar, kFloatAt);
  ASSERT_TRUE(Mini()->IsKindOf(RUNTIME_CLASS(CThinMiniFrame)));
  EXPECT_EQ(WindowOf(Mini()).Size(), kOneRow + CSize(4, 16));
  // Laid out again (as after a size change), it keeps its own borders.
  Mini()->RecalcLayout();
  EXPECT_EQ(WindowOf(Mini()).Size(), kOneRow + CSize(4, 16));
}

}  // namespace
