// Docking: a frame's dock bars hold bars in rows, bars float in small tool frames, a drag of the
// bar docks it where it is dropped or floats it, and a double click toggles between the two.
#include <gtest/gtest.h>

#include <vector>

#include "WindowTestSupport.h"
#include "mfc/Afx.h"

namespace {

class CDockView : public CView {
  DECLARE_DYNCREATE(CDockView)
public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CDockView, CView)

// A bar 120 x 26 lying down and 26 x 120 standing up; its gaps (6 along, 2 across) are the places
// to grab it by.
class CQuoteBar : public CControlBar {
public:
  BOOL Create(CWnd* pParent, UINT nID) {
    m_dwStyle = CBRS_TOP;
    return CWnd::Create(AfxRegisterWndClass(0), nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), pParent, nID);
  }
  CSize CalcFixedLayout(BOOL, BOOL bHorz) override { return bHorz ? CSize(120, 26) : CSize(26, 120); }
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
};

// Samples the screen while a drag runs: the drag's loop hands it the queued WM_APP.
CPoint g_sampleAt;
COLORREF g_sampled = CLR_INVALID;
HWND g_repaintFirst = nullptr;  // a window that repaints under the outline before the sample
LRESULT CALLBACK SamplerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_APP) {
    if (g_repaintFirst != nullptr)
      ::RedrawWindow(g_repaintFirst, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    HDC hdc = ::GetDC(nullptr);
    g_sampled = ::GetPixel(hdc, g_sampleAt.x, g_sampleAt.y);
    ::ReleaseDC(nullptr, hdc);
    return 0;
  }
  return ::DefWindowProc(hwnd, msg, wParam, lParam);
}

struct DockingTest : ::testing::Test {
  wintest::CleanDesktop clean;
  CWinApp app;
  CFrameWnd* frame = nullptr;
  CQuoteBar bar, second;

  void SetUp() override {
    frame = new CFrameWnd;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CDockView);
    ASSERT_TRUE(frame->Create(nullptr, "行情", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 640, 440), nullptr,
                              nullptr, 0, &context));
    app.m_pMainWnd = frame;
    ASSERT_TRUE(bar.Create(frame, 0xE900 + 1));
    ASSERT_TRUE(second.Create(frame, 0xE900 + 2));
    bar.EnableDocking(CBRS_ALIGN_ANY);
    second.EnableDocking(CBRS_ALIGN_ANY);
    frame->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&bar);
    frame->DockControlBar(&second, AFX_IDW_DOCKBAR_BOTTOM);
    frame->RecalcLayout();
    wintest::Pump();
  }
  void TearDown() override {
    if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    app.m_pMainWnd = nullptr;
  }
  CDockBar* DockBar(UINT id) { return (CDockBar*)frame->GetControlBar(id); }
  std::vector<void*> Bars(UINT id) {
    CDockBar* pDockBar = DockBar(id);
    std::vector<void*> v;
    for (int i = 0; i < (int)pDockBar->m_arrBars.GetSize(); ++i) v.push_back(pDockBar->m_arrBars[i]);
    return v;
  }
  CRect RectInFrame(HWND hwnd) {
    CRect r;
    ::GetWindowRect(hwnd, &r);
    ::MapWindowPoints(nullptr, frame->m_hWnd, (LPPOINT)&r, 2);
    return r;
  }
  CRect ViewRect() { return RectInFrame(::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST)); }
  CRect Client() {
    CRect r;
    frame->GetClientRect(r);
    return r;
  }
  CPoint ScreenOf(CPoint ptFrameClient) {
    frame->ClientToScreen(&ptFrameClient);
    return ptFrameClient;
  }
  // Grabs the bar by its leading gap, moves the mouse to a screen point and lets go (or presses a
  // key first). The moves are queued for the drag's own message loop.
  void Drag(CControlBar& b, CPoint ptScreenTo, UINT keyBeforeRelease = 0, HWND hSampler = nullptr) {
    CRect window;
    b.GetWindowRect(window);
    CPoint grab(window.left + 2, window.top + 10);
    CPoint to = ptScreenTo;
    b.ScreenToClient(&to);
    ::PostMessage(b.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    if (hSampler != nullptr) ::PostMessage(hSampler, WM_APP, 0, 0);
    if (keyBeforeRelease != 0) ::PostMessage(b.m_hWnd, WM_KEYDOWN, keyBeforeRelease, 0);
    ::PostMessage(b.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    ::SendMessage(b.m_hWnd, WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(grab.x, grab.y));
    wintest::Pump();
  }
  CMiniDockFrameWnd* MiniFrameOf(CControlBar& b) {
    CFrameWnd* pFrame = b.GetParentFrame();
    return pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)) ? (CMiniDockFrameWnd*)pFrame
                                                                                   : nullptr;
  }
};

TEST_F(DockingTest, DockedBarsSitInRowsOfTheirDockBarAndTheViewTakesTheRest) {
  EXPECT_EQ(Bars(AFX_IDW_DOCKBAR_TOP), (std::vector<void*>{nullptr, &bar, nullptr}));
  EXPECT_EQ(Bars(AFX_IDW_DOCKBAR_BOTTOM), (std::vector<void*>{nullptr, &second, nullptr}));
  EXPECT_EQ(::GetParent(bar.m_hWnd), DockBar(AFX_IDW_DOCKBAR_TOP)->m_hWnd);
  EXPECT_EQ(bar.m_pDockBar, DockBar(AFX_IDW_DOCKBAR_TOP));
  EXPECT_EQ(bar.GetBarStyle() & CBRS_ALIGN_ANY, (DWORD)CBRS_ALIGN_TOP);
  const CRect client = Client();
  EXPECT_EQ(RectInFrame(bar.m_hWnd), CRect(0, 0, 120, 26));
  EXPECT_EQ(RectInFrame(second.m_hWnd), CRect(0, client.bottom - 26, 120, client.bottom));
  EXPECT_EQ(ViewRect(), CRect(0, 26, client.right, client.bottom - 26));

  // Dropped beside the first bar the second joins its row; dropped below it, it opens a row.
  struct Case {
    CPoint at;  // frame client point of the dropped bar's corner
    std::vector<void*> rows;
    int viewTop;
    CPoint placed;  // where the dropped bar ends up
  } cases[] = {
      {CPoint(200, 0), {nullptr, &bar, &second, nullptr}, 26, CPoint(200, 0)},
      {CPoint(60, 0), {nullptr, &bar, &second, nullptr}, 26, CPoint(120, 0)},  // no overlap
      {CPoint(0, 20), {nullptr, &bar, nullptr, &second, nullptr}, 52, CPoint(0, 26)},
      {CPoint(0, -20), {nullptr, &second, nullptr, &bar, nullptr}, 52, CPoint(0, 0)},
  };
  for (const Case& c : cases) {
    frame->DockControlBar(&second, AFX_IDW_DOCKBAR_BOTTOM);
    frame->RecalcLayout();
    CRect rect(ScreenOf(c.at), CSize(120, 26));
    frame->DockControlBar(&second, AFX_IDW_DOCKBAR_TOP, rect);
    frame->RecalcLayout();
    EXPECT_EQ(Bars(AFX_IDW_DOCKBAR_TOP), c.rows) << c.at.x << "," << c.at.y;
    EXPECT_EQ(Bars(AFX_IDW_DOCKBAR_BOTTOM), (std::vector<void*>{nullptr}));
    EXPECT_EQ(ViewRect(), CRect(0, c.viewTop, client.right, client.bottom)) << c.at.x << "," << c.at.y;
    EXPECT_EQ(RectInFrame(second.m_hWnd).TopLeft(), c.placed) << c.at.x << "," << c.at.y;
  }
  // Moved within its own dock bar, the bar stays docked there at the new place.
  frame->DockControlBar(&second, AFX_IDW_DOCKBAR_TOP, CRect(ScreenOf(CPoint(300, 0)), CSize(120, 26)));
  frame->RecalcLayout();
  EXPECT_EQ(second.m_pDockBar, DockBar(AFX_IDW_DOCKBAR_TOP));
  EXPECT_EQ(Bars(AFX_IDW_DOCKBAR_TOP), (std::vector<void*>{nullptr, &bar, &second, nullptr}));
  EXPECT_EQ(RectInFrame(second.m_hWnd).TopLeft(), CPoint(300, 0));
}

TEST_F(DockingTest, ARowTooLongForItsSideWrapsAndKeepsItsBarsInside) {
  frame->SetWindowPos(nullptr, 0, 0, 420, 300, SWP_NOMOVE | SWP_NOZORDER);
  const int width = Client().Width();
  frame->DockControlBar(&second, AFX_IDW_DOCKBAR_TOP, CRect(ScreenOf(CPoint(width - 60, 0)), CSize(120, 26)));
  frame->RecalcLayout();
  // Dropped half off the end, it is pulled back inside.
  EXPECT_EQ(RectInFrame(second.m_hWnd), CRect(width - 120, 0, width, 26));
  CQuoteBar third;
  ASSERT_TRUE(third.Create(frame, 0xE900 + 3));
  third.EnableDocking(CBRS_ALIGN_ANY);
  frame->DockControlBar(&third, AFX_IDW_DOCKBAR_TOP, CRect(ScreenOf(CPoint(width - 10, 0)), CSize(120, 26)));
  frame->RecalcLayout();
  // No room left in the row: the last bar starts a row of its own.
  EXPECT_EQ(Bars(AFX_IDW_DOCKBAR_TOP), (std::vector<void*>{nullptr, &bar, &second, nullptr, &third, nullptr}));
  EXPECT_EQ(RectInFrame(third.m_hWnd), CRect(0, 26, 120, 52));
  EXPECT_EQ(ViewRect().top, 52);
  // A bar destroyed leaves its row, and the emptied row goes too.
  third.DestroyWindow();
  EXPECT_EQ(Bars(AFX_IDW_DOCKBAR_TOP), (std::vector<void*>{nullptr, &bar, &second, nullptr}));
  frame->RecalcLayout();
  EXPECT_EQ(ViewRect().top, 26);
}

TEST_F(DockingTest, FloatingBarLivesInAToolFrameAtThePointAndClosingItHidesTheBar) {
  CPoint at(300, 200);
  bar.SetWindowText("自选股");
  frame->FloatControlBar(&bar, at);
  CMiniDockFrameWnd* mini = MiniFrameOf(bar);
  ASSERT_NE(mini, nullptr);
  CString title;
  mini->GetWindowText(title);
  EXPECT_STREQ((LPCSTR)title, "自选股");  // the caption names the bar
  EXPECT_TRUE(bar.IsFloating());
  EXPECT_EQ(bar.GetDockingFrame(), frame);
  EXPECT_EQ(Bars(AFX_IDW_DOCKBAR_TOP), (std::vector<void*>{nullptr}));
  EXPECT_EQ(mini->m_wndDockBar.m_arrBars.GetSize(), 3);
  EXPECT_EQ(mini->m_wndDockBar.m_arrBars[1], &bar);
  EXPECT_TRUE(mini->GetExStyle() & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(mini->IsWindowVisible());
  CRect window, client;
  mini->GetWindowRect(window);
  mini->GetClientRect(client);
  EXPECT_EQ(window.TopLeft(), at);
  EXPECT_EQ(client.Size(), CSize(120, 26));  // the frame snaps round its bar
  EXPECT_EQ(ViewRect().top, 0);

  // Floating again somewhere else moves the frame it already has.
  frame->FloatControlBar(&bar, CPoint(100, 120));
  EXPECT_EQ(MiniFrameOf(bar), mini);
  mini->GetWindowRect(window);
  EXPECT_EQ(window.TopLeft(), CPoint(100, 120));

  mini->SendMessage(WM_CLOSE);
  EXPECT_TRUE(::IsWindow(bar.m_hWnd));
  EXPECT_FALSE(bar.IsWindowVisible());
  EXPECT_FALSE(::IsWindowVisible(mini->m_hWnd));
  frame->ShowControlBar(&bar, TRUE, FALSE);
  EXPECT_TRUE(::IsWindowVisible(mini->m_hWnd));
  EXPECT_TRUE(bar.IsWindowVisible());

  // Docked again, the emptied tool frame goes.
  HWND hMini = mini->m_hWnd;
  frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
  frame->RecalcLayout();
  EXPECT_FALSE(::IsWindow(hMini));
  EXPECT_EQ(Bars(AFX_IDW_DOCKBAR_TOP), (std::vector<void*>{nullptr, &bar, nullptr}));
  EXPECT_EQ(ViewRect().top, 26);
}

TEST_F(DockingTest, DragDocksWhereItIsDroppedFloatsElsewhereAndEscapeLeavesItBe) {
  const CRect client = Client();
  struct Case {
    const char* name;
    CPoint to;  // frame client point
    UINT key;
    UINT dockBarID;  // 0: floats
    CSize size;
    CRect view;
  } cases[] = {
      {"left edge", CPoint(1, 150), 0, AFX_IDW_DOCKBAR_LEFT, CSize(26, 120),
       CRect(26, 0, client.right, client.bottom - 26)},
      {"right edge", CPoint(client.right - 1, 150), 0, AFX_IDW_DOCKBAR_RIGHT, CSize(26, 120),
       CRect(0, 0, client.right - 26, client.bottom - 26)},
      {"middle of the view", CPoint(250, 150), 0, 0, CSize(120, 26), CRect(0, 0, client.right, client.bottom - 26)},
      {"left edge with Ctrl", CPoint(1, 150), VK_CONTROL, 0, CSize(120, 26),
       CRect(0, 0, client.right, client.bottom - 26)},
      // Shift tries the bar upright only: no side bar under the top edge, so it floats.
      {"top edge with Shift", CPoint(250, 1), VK_SHIFT, 0, CSize(120, 26),
       CRect(0, 0, client.right, client.bottom - 26)},
      {"cancelled", CPoint(1, 150), VK_ESCAPE, AFX_IDW_DOCKBAR_TOP, CSize(120, 26),
       CRect(0, 26, client.right, client.bottom - 26)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    frame->RecalcLayout();
    CRect before;
    bar.GetWindowRect(before);
    Drag(bar, ScreenOf(c.to), c.key);
    frame->RecalcLayout();
    EXPECT_EQ(::GetCapture(), nullptr);
    CRect window;
    bar.GetWindowRect(window);
    EXPECT_EQ(window.Size(), c.size);
    EXPECT_EQ(ViewRect(), c.view);
    if (c.dockBarID != 0) {
      EXPECT_EQ(Bars(c.dockBarID), (std::vector<void*>{nullptr, &bar, nullptr}));
      EXPECT_FALSE(bar.IsFloating());
      continue;
    }
    ASSERT_NE(MiniFrameOf(bar), nullptr);
    // The frame comes up where the outline was: the bar moved as far as the mouse.
    CPoint moved = ScreenOf(c.to) - CPoint(before.left + 2, before.top + 10);
    EXPECT_EQ(window.TopLeft(), before.TopLeft() + moved);
  }
}

TEST_F(DockingTest, DragOutlineInvertsTheScreenWhileItRunsAndLeavesNoTrace) {
  HWND sampler = ::CreateWindow(wintest::ClassWith("DockSampler", SamplerProc), "", WS_POPUP, 0, 0, 1, 1, nullptr,
                                nullptr, nullptr, nullptr);
  CRect before;
  bar.GetWindowRect(before);
  CPoint to = ScreenOf(CPoint(250, 150));
  // Over the view the outline is the floating frame's, three pixels thick, round the moved bar.
  CRect outline(before.TopLeft() + (to - CPoint(before.left + 2, before.top + 10)), CSize(120, 26));
  ::AdjustWindowRectEx(outline, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE);
  g_sampleAt = outline.TopLeft() + CPoint(1, 1);
  HDC hdc = ::GetDC(nullptr);
  COLORREF screen = ::GetPixel(hdc, g_sampleAt.x, g_sampleAt.y);
  // The frame repaints while the drag runs: the screen holds its changes back, the outline stays.
  g_repaintFirst = frame->m_hWnd;
  Drag(bar, to, VK_ESCAPE, sampler);
  g_repaintFirst = nullptr;
  EXPECT_EQ(g_sampled, screen ^ 0xFFFFFF);
  EXPECT_EQ(::GetPixel(hdc, g_sampleAt.x, g_sampleAt.y), screen);
  ::ReleaseDC(nullptr, hdc);
  ::DestroyWindow(sampler);
  EXPECT_EQ(Bars(AFX_IDW_DOCKBAR_TOP), (std::vector<void*>{nullptr, &bar, nullptr}));
}

TEST_F(DockingTest, NoDragStartsWhileAnotherWindowHoldsTheMouse) {
  HWND other = ::CreateWindow(wintest::ClassWith("DockCapture", ::DefWindowProc), "", WS_POPUP, 0, 0, 1, 1, nullptr,
                              nullptr, nullptr, nullptr);
  ::SetCapture(other);
  CRect window;
  bar.GetWindowRect(window);
  ::SendMessage(bar.m_hWnd, WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(window.left + 2, window.top + 10));
  EXPECT_EQ(::GetCapture(), other);
  EXPECT_FALSE(bar.m_pDockContext->m_bDragging);
  EXPECT_EQ(Bars(AFX_IDW_DOCKBAR_TOP), (std::vector<void*>{nullptr, &bar, nullptr}));
  ::ReleaseCapture();
  ::DestroyWindow(other);
}

TEST_F(DockingTest, DoubleClickFloatsADockedBarAndDocksItBackWhereItWas) {
  Drag(bar, ScreenOf(CPoint(1, 150)));  // docked at the left
  frame->RecalcLayout();
  ASSERT_EQ(Bars(AFX_IDW_DOCKBAR_LEFT), (std::vector<void*>{nullptr, &bar, nullptr}));
  CRect docked = RectInFrame(bar.m_hWnd);
  CRect window;
  bar.GetWindowRect(window);

  ::SendMessage(bar.m_hWnd, WM_NCLBUTTONDBLCLK, HTBORDER, MAKELPARAM(window.left + 2, window.top + 10));
  ASSERT_NE(MiniFrameOf(bar), nullptr);
  EXPECT_EQ(Bars(AFX_IDW_DOCKBAR_LEFT), (std::vector<void*>{nullptr}));
  EXPECT_EQ(ViewRect().left, 0);
  CRect floating;
  bar.GetWindowRect(floating);
  EXPECT_EQ(floating.TopLeft(), window.TopLeft());  // it floats where it was
  EXPECT_EQ(floating.Size(), CSize(120, 26));

  bar.GetWindowRect(window);
  ::SendMessage(bar.m_hWnd, WM_NCLBUTTONDBLCLK, HTBORDER, MAKELPARAM(window.left + 2, window.top + 10));
  frame->RecalcLayout();
  EXPECT_EQ(MiniFrameOf(bar), nullptr);
  EXPECT_EQ(Bars(AFX_IDW_DOCKBAR_LEFT), (std::vector<void*>{nullptr, &bar, nullptr}));
  EXPECT_EQ(RectInFrame(bar.m_hWnd), docked);
  EXPECT_EQ(ViewRect().left, 26);

  // The small frame's caption drags the bar: dropped at the right edge it docks there.
  frame->FloatControlBar(&bar, CPoint(300, 200));
  CMiniDockFrameWnd* mini = MiniFrameOf(bar);
  ASSERT_NE(mini, nullptr);
  HWND hMini = mini->m_hWnd;
  CRect caption;
  mini->GetWindowRect(caption);
  CPoint grab(caption.left + 20, caption.top + 8);
  ::SendMessage(hMini, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(grab.x, grab.y));
  CPoint to = ScreenOf(CPoint(Client().right - 1, 150));
  bar.ScreenToClient(&to);
  ::PostMessage(bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::PostMessage(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  wintest::Pump();
  EXPECT_FALSE(::IsWindow(hMini));
  EXPECT_EQ(Bars(AFX_IDW_DOCKBAR_RIGHT), (std::vector<void*>{nullptr, &bar, nullptr}));
  frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
  frame->RecalcLayout();

  // Floated again it comes back to where it last floated.
  ::SendMessage(bar.m_hWnd, WM_NCLBUTTONDBLCLK, HTBORDER, MAKELPARAM(window.left + 2, window.top + 10));
  bar.GetWindowRect(window);
  EXPECT_EQ(window.TopLeft(), floating.TopLeft());
}

}  // namespace
