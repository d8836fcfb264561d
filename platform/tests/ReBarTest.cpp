// The rebar control: bands share rows, the last of a row takes the rest, a break starts a row,
// children follow their bands, and the parent hears of every change of the bar's height. CReBar
// carries a tool bar on top of a frame.
#include <gtest/gtest.h>

#include <vector>

#include "WindowTestSupport.h"
#include "mfc/Afx.h"

namespace {

std::vector<UINT> g_bandCodes;  // rebar notifications the parent got

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY) g_bandCodes.push_back(((NMHDR*)lParam)->code);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

struct ReBarTest : ::testing::Test {
  wintest::CleanDesktop clean;
  HWND parent = nullptr, bar = nullptr;
  HWND child[2] = {};
  void SetUp() override {
    platform::RegisterControlClasses();
    g_bandCodes.clear();
    parent = CreateWindowEx(0, wintest::ClassWith("ReBarParent", ParentProc), "", WS_POPUP | WS_VISIBLE, 0, 0, 300,
                            200, nullptr, nullptr, nullptr, nullptr);
    bar = CreateWindowEx(0, REBARCLASSNAME, "", WS_CHILD | WS_VISIBLE | RBS_BANDBORDERS, 0, 0, 0, 0, parent,
                         (HMENU)7, nullptr, nullptr);
    for (HWND& c : child)
      c = CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
  }
  // Band i: child i, at least 100 + 20 i wide and 20 + 10 i high, asking for 150.
  void Add(int i, UINT style = 0) {
    REBARBANDINFO rbbi{};
    rbbi.cbSize = sizeof rbbi;
    rbbi.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID;
    rbbi.fStyle = style;
    rbbi.hwndChild = child[i];
    rbbi.cxMinChild = 100 + 20 * i;
    rbbi.cyMinChild = 20 + 10 * i;
    rbbi.cx = 150;
    rbbi.wID = 40 + i;
    ASSERT_TRUE(SendMessage(bar, RB_INSERTBAND, (WPARAM)-1, (LPARAM)&rbbi));
  }
  CRect Band(int i) {
    CRect rc(0, 0, 0, 0);
    SendMessage(bar, RB_GETRECT, i, (LPARAM)&rc);
    return rc;
  }
  CRect InBar(HWND w) {
    CRect rc;
    GetWindowRect(w, &rc);
    MapWindowPoints(nullptr, bar, (LPPOINT)&rc, 2);
    return rc;
  }
  int Height() {
    RECT rc;
    GetWindowRect(bar, &rc);
    return rc.bottom - rc.top;
  }
  int HeightChanges() {
    int n = 0;
    for (UINT c : g_bandCodes) n += c == RBN_HEIGHTCHANGE;
    g_bandCodes.clear();
    return n;
  }
};

TEST_F(ReBarTest, TwoBandsShareARowAndTheLastTakesTheRest) {
  Add(0);
  EXPECT_EQ(24, Height());  // 20 and a margin above and below
  EXPECT_EQ(1, HeightChanges());
  Add(1);
  EXPECT_EQ(34, Height());
  EXPECT_EQ(1, HeightChanges());
  EXPECT_EQ(1, SendMessage(bar, RB_GETROWCOUNT, 0, 0));
  EXPECT_EQ(34, SendMessage(bar, RB_GETBARHEIGHT, 0, 0));
  EXPECT_EQ(GetParent(child[0]), bar);  // the bar took the children
  EXPECT_EQ(CRect(0, 0, 150, 34), Band(0));
  EXPECT_EQ(CRect(152, 0, 300, 34), Band(1));  // two pixels of border between
  // The children sit right of the gripper, centred in the row at their own height.
  EXPECT_EQ(CRect(162, 2, 300, 32), InBar(child[1]));
  EXPECT_EQ(CRect(10, 7, 150, 27), InBar(child[0]));
  EXPECT_EQ(1, SendMessage(bar, RB_IDTOINDEX, 41, 0));
}

TEST_F(ReBarTest, ABreakStartsARowAndTheChildMovesWithItsBand) {
  Add(0);
  Add(1);
  HeightChanges();
  REBARBANDINFO rbbi{};
  rbbi.cbSize = sizeof rbbi;
  rbbi.fMask = RBBIM_STYLE;
  rbbi.fStyle = RBBS_BREAK;
  ASSERT_TRUE(SendMessage(bar, RB_SETBANDINFO, 1, (LPARAM)&rbbi));
  EXPECT_EQ(2, SendMessage(bar, RB_GETROWCOUNT, 0, 0));
  EXPECT_EQ(70, Height());  // two rows of 34 and a border
  EXPECT_EQ(1, HeightChanges());
  EXPECT_EQ(CRect(0, 36, 300, 70), Band(1));
  EXPECT_EQ(CRect(10, 38, 300, 68), InBar(child[1]));
  EXPECT_EQ(CRect(0, 0, 300, 34), Band(0));  // alone in its row it takes it all

  // Hidden, the band leaves its row and its child goes from sight.
  ASSERT_TRUE(SendMessage(bar, RB_SHOWBAND, 1, FALSE));
  EXPECT_FALSE(IsWindowVisible(child[1]));
  EXPECT_EQ(1, SendMessage(bar, RB_GETROWCOUNT, 0, 0));
  EXPECT_EQ(24, Height());  // the row is as high as the bands still shown need
  EXPECT_EQ(1, HeightChanges());
  ASSERT_TRUE(SendMessage(bar, RB_SHOWBAND, 1, TRUE));
  EXPECT_TRUE(IsWindowVisible(child[1]));
  EXPECT_EQ(70, Height());
}

TEST_F(ReBarTest, ANarrowBarWrapsAndShrinksBandsToTheirLeast) {
  SetWindowPos(parent, nullptr, 0, 0, 230, 200, SWP_NOMOVE | SWP_NOZORDER);
  Add(0);
  Add(1);
  // 110 + 2 + 130 does not fit in 230: the second band wraps.
  EXPECT_EQ(2, SendMessage(bar, RB_GETROWCOUNT, 0, 0));
  SetWindowPos(parent, nullptr, 0, 0, 260, 200, SWP_NOMOVE | SWP_NOZORDER);
  SendMessage(bar, WM_SIZE, 0, 0);
  EXPECT_EQ(1, SendMessage(bar, RB_GETROWCOUNT, 0, 0));
  EXPECT_EQ(34, Height());
  // They fit at their least widths: the last gives way first, down to its least.
  EXPECT_EQ(CRect(0, 0, 128, 34), Band(0));
  EXPECT_EQ(CRect(130, 0, 260, 34), Band(1));
}

TEST_F(ReBarTest, MaximizeAndMinimizeShareTheRowOut) {
  Add(0);
  Add(1);
  SendMessage(bar, RB_MAXIMIZEBAND, 0, FALSE);
  EXPECT_EQ(CRect(0, 0, 168, 34), Band(0));  // the other keeps only its least, 10 + 120
  EXPECT_EQ(CRect(170, 0, 300, 34), Band(1));
  SendMessage(bar, RB_MINIMIZEBAND, 0, 0);
  EXPECT_EQ(CRect(0, 0, 110, 34), Band(0));
  EXPECT_EQ(CRect(122, 2, 300, 32), InBar(child[1]));
}

TEST_F(ReBarTest, DraggingAGripperMovesTheBorderWithinTheLeastWidths) {
  Add(0);
  Add(1);
  g_bandCodes.clear();
  struct Case {
    int to;        // where the gripper, grabbed at 156, is let go
    int border;    // band 0's right edge after
  } cases[] = {
      {126, 120},  // 30 to the left
      {166, 160},  // and 10 to the right of where it began
      {-50, 110},  // band 0 keeps its least width
      {299, 168},  // and so does band 1: 10 + 120 before the bar's right edge
  };
  for (const Case& c : cases) {
    SendMessage(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(156, 10));
    SendMessage(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.to, 10));
    SendMessage(bar, WM_LBUTTONUP, 0, MAKELPARAM(c.to, 10));
    EXPECT_EQ(c.border, Band(0).right) << c.to;
    EXPECT_EQ(300, Band(1).right) << c.to;
    EXPECT_EQ(c.border + 12, InBar(child[1]).left) << c.to;  // the child follows
    // Put the border back where the next case grabs it.
    SendMessage(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.border + 6, 10));
    SendMessage(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(156, 10));
    SendMessage(bar, WM_LBUTTONUP, 0, MAKELPARAM(156, 10));
    EXPECT_EQ(150, Band(0).right) << c.to;
  }
  EXPECT_EQ(std::vector<UINT>(8, RBN_LAYOUTCHANGED), g_bandCodes);
  EXPECT_EQ(nullptr, GetCapture());

  // The first band of a row has no border before it to move.
  SendMessage(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 10));
  EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(ReBarTest, DeletingABandNotifiesAndHeightFollows) {
  Add(0);
  Add(1);
  g_bandCodes.clear();
  ASSERT_TRUE(SendMessage(bar, RB_DELETEBAND, 1, 0));
  EXPECT_EQ((std::vector<UINT>{RBN_DELETINGBAND, RBN_DELETEDBAND, RBN_HEIGHTCHANGE}), g_bandCodes);
  EXPECT_EQ(24, Height());
  EXPECT_EQ(1, SendMessage(bar, RB_GETBANDCOUNT, 0, 0));
  EXPECT_FALSE(SendMessage(bar, RB_DELETEBAND, 5, 0));
  REBARBANDINFO out{};
  out.cbSize = sizeof out;
  out.fMask = RBBIM_CHILD | RBBIM_ID | RBBIM_CHILDSIZE;
  ASSERT_TRUE(SendMessage(bar, RB_GETBANDINFO, 0, (LPARAM)&out));
  EXPECT_EQ(child[0], out.hwndChild);
  EXPECT_EQ(40u, out.wID);
  EXPECT_EQ(100u, out.cxMinChild);
  EXPECT_FALSE(SendMessage(bar, RB_GETBANDINFO, 1, (LPARAM)&out));
}

const UINT ID_QUOTE = 0x8101, ID_BAND_CHART = 0x8102;
std::vector<UINT> g_bandCommands;

class CReBarView : public CView {
  DECLARE_DYNCREATE(CReBarView)
public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CReBarView, CView)

class CReBarFrame : public CFrameWnd {
public:
  CReBar m_wndReBar;
  CToolBar m_wndToolBar;
  void OnQuote() { g_bandCommands.push_back(ID_QUOTE); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReBarFrame, CFrameWnd)
  ON_COMMAND(ID_QUOTE, OnQuote)
END_MESSAGE_MAP()

struct CReBarTest : ::testing::Test {
  wintest::CleanDesktop clean;
  CWinApp app;
  CReBarFrame* frame = nullptr;
  void SetUp() override {
    g_bandCommands.clear();
    frame = new CReBarFrame;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CReBarView);
    ASSERT_TRUE(frame->Create(nullptr, "行情", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480), nullptr,
                              nullptr, 0, &context));
    app.m_pMainWnd = frame;
    ASSERT_TRUE(frame->m_wndToolBar.Create(frame));
    const UINT ids[] = {ID_QUOTE, ID_BAND_CHART};
    ASSERT_TRUE(frame->m_wndToolBar.SetButtons(ids, 2));
    ASSERT_TRUE(frame->m_wndReBar.Create(frame));
    ASSERT_TRUE(frame->m_wndReBar.AddBar(&frame->m_wndToolBar, "工具"));
    frame->RecalcLayout();
  }
  void TearDown() override {
    if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    app.m_pMainWnd = nullptr;
  }
  CRect InFrame(HWND hwnd) {
    CRect r;
    ::GetWindowRect(hwnd, &r);
    ::MapWindowPoints(nullptr, frame->m_hWnd, (LPPOINT)&r, 2);
    return r;
  }
};

TEST_F(CReBarTest, CarriesItsBarsOnTopAndTheViewFollowsItsHeight) {
  CRect client;
  frame->GetClientRect(&client);
  CRect bar = InFrame(frame->m_wndReBar.m_hWnd);
  CReBarCtrl& ctrl = frame->m_wndReBar.GetReBarCtrl();
  EXPECT_EQ(CRect(0, 0, client.right, (int)ctrl.GetBarHeight()), bar);
  EXPECT_GT(bar.Height(), 0);
  EXPECT_EQ(frame->m_wndReBar.m_hWnd, ::GetParent(frame->m_wndToolBar.m_hWnd));
  CRect view = InFrame(::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST));
  EXPECT_EQ(bar.bottom, view.top);

  // The tool bar's buttons still command the frame.
  CRect item;
  frame->m_wndToolBar.GetItemRect(0, item);
  ::SendMessage(frame->m_wndToolBar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(item.CenterPoint().x, 5));
  ::SendMessage(frame->m_wndToolBar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(item.CenterPoint().x, 5));
  EXPECT_EQ(std::vector<UINT>{ID_QUOTE}, g_bandCommands);

  // A second band on a row of its own makes the bar taller, and the frame makes room for it.
  CStatic label;
  ASSERT_TRUE(label.Create("上证指数", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 40), frame));
  ASSERT_TRUE(frame->m_wndReBar.AddBar(&label, nullptr, nullptr, RBBS_BREAK | RBBS_GRIPPERALWAYS));
  EXPECT_EQ(2u, ctrl.GetRowCount());
  CRect taller = InFrame(frame->m_wndReBar.m_hWnd);
  EXPECT_EQ((int)ctrl.GetBarHeight(), taller.Height());
  EXPECT_GE(taller.Height(), bar.Height() + 40);
  EXPECT_EQ(taller.bottom, InFrame(::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST)).top);
  EXPECT_GE(InFrame(label.m_hWnd).top, bar.bottom);
}

}  // namespace
