// Control bars in a frame: the frame's layout gives each bar its edge and the view the rest, the
// View menu's commands show and hide bars, idle updates reach the bars' items, and a status bar
// draws its panes' texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "mfc/Afx.h"
#include "win32/RecordingDC.h"

namespace {

const UINT ID_INDICATOR_QUOTE = 0x7001;
const platform::StringEntry kStrings[] = {
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_QUOTE, "上证 3000.00"},
    {AFX_IDS_IDLEMESSAGE, "就绪"},
};
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_QUOTE, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};

int g_idleSeen = 0;  // idle updates that reached a plain child window
BOOL g_capsEnabled = TRUE;

class CBarView : public CView {
  DECLARE_DYNCREATE(CBarView)
public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CBarView, CView)

// A window of the frame that is neither a frame nor a bar and uses the idle message's number itself.
class CPlainChild : public CWnd {
public:
  LRESULT OnOwnNotice(WPARAM, LPARAM) {
    ++g_idleSeen;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPlainChild, CWnd)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnOwnNotice)
END_MESSAGE_MAP()

class CBarFrame : public CFrameWnd {
public:
  CStatusBar m_wndStatusBar;
  void OnUpdateCaps(CCmdUI* pCmdUI) { pCmdUI->Enable(g_capsEnabled); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBarFrame, CFrameWnd)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateCaps)
END_MESSAGE_MAP()

struct ControlBarTest : ::testing::Test {
  wintest::CleanDesktop clean;
  CWinApp app;
  CBarFrame* frame = nullptr;
  void SetUp() override {
    platform::RegisterStrings(kStrings);
    g_idleSeen = 0;
    g_capsEnabled = TRUE;
    frame = new CBarFrame;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CBarView);
    ASSERT_TRUE(frame->Create(nullptr, "行情", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 660, 500), nullptr,
                              nullptr, 0, &context));
    app.m_pMainWnd = frame;
    ASSERT_TRUE(frame->m_wndStatusBar.Create(frame));
    ASSERT_TRUE(frame->m_wndStatusBar.SetIndicators(kIndicators, 4));
    frame->RecalcLayout();
    wintest::Pump();
  }
  void TearDown() override {
    if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    app.m_pMainWnd = nullptr;
  }
  CRect RectInFrame(HWND hwnd) {
    CRect r;
    ::GetWindowRect(hwnd, &r);
    ::MapWindowPoints(nullptr, frame->m_hWnd, (LPPOINT)&r, 2);
    return r;
  }
  HWND View() { return ::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST); }
};

TEST_F(ControlBarTest, StatusBarTakesTheBottomAndTheViewTheRest) {
  CRect client;
  frame->GetClientRect(client);
  CRect bar = RectInFrame(frame->m_wndStatusBar.m_hWnd);
  EXPECT_EQ(::GetDlgCtrlID(frame->m_wndStatusBar.m_hWnd), AFX_IDW_STATUS_BAR);
  EXPECT_GT(bar.Height(), 10);
  EXPECT_EQ(bar, CRect(0, client.bottom - bar.Height(), client.right, client.bottom));
  EXPECT_EQ(RectInFrame(View()), CRect(0, 0, client.right, bar.top));

  // Resizing the frame lays it out again.
  frame->SetWindowPos(nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
  frame->GetClientRect(client);
  bar = RectInFrame(frame->m_wndStatusBar.m_hWnd);
  EXPECT_EQ(bar.bottom, client.bottom);
  EXPECT_EQ(bar.right, client.right);
  EXPECT_EQ(RectInFrame(View()), CRect(0, 0, client.right, bar.top));
}

TEST_F(ControlBarTest, ViewMenuCommandHidesAndShowsTheBar) {
  CRect client;
  frame->GetClientRect(client);
  frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
  EXPECT_FALSE(frame->m_wndStatusBar.IsWindowVisible());
  EXPECT_EQ(RectInFrame(View()), client);

  struct CheckSeen : CCmdUI {
    int check = -1;
    void SetCheck(int n) override { check = n; }
  } seen;
  seen.m_nID = ID_VIEW_STATUS_BAR;
  seen.DoUpdate(frame, TRUE);
  EXPECT_EQ(seen.check, 0);

  // A delayed show waits for the next layout.
  frame->ShowControlBar(&frame->m_wndStatusBar, TRUE, TRUE);
  EXPECT_FALSE(frame->m_wndStatusBar.IsWindowVisible());
  EXPECT_TRUE(frame->m_wndStatusBar.IsVisible());
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_TRUE(frame->m_wndStatusBar.IsWindowVisible());
  EXPECT_EQ(RectInFrame(View()).bottom, RectInFrame(frame->m_wndStatusBar.m_hWnd).top);
}

TEST_F(ControlBarTest, PanesShowTheirTextsAndTheFramesMessages) {
  CStatusBar& bar = frame->m_wndStatusBar;
  EXPECT_EQ(bar.CommandToIndex(ID_INDICATOR_CAPS), 2);
  EXPECT_STREQ((LPCSTR)bar.GetPaneText(1), "上证 3000.00");
  EXPECT_STREQ((LPCSTR)bar.GetPaneText(0), "就绪");  // the idle prompt, posted at creation

  frame->SetMessageText("正在连接行情主站");
  EXPECT_STREQ((LPCSTR)bar.GetPaneText(0), "正在连接行情主站");
  ASSERT_TRUE(bar.SetPaneText(1, "上证 3012.50"));

  platform::DrawRecorder rec(bar.m_hWnd);
  bar.RedrawWindow();
  const platform::DrawCall* quote = rec.FindText("上证 3012.50");
  ASSERT_NE(quote, nullptr);
  CRect pane;
  bar.GetItemRect(1, pane);
  CRect drawn(quote->rect);
  EXPECT_TRUE(pane.PtInRect(drawn.TopLeft())) << drawn.left << "," << drawn.top;
  EXPECT_EQ(quote->textColor, ::GetSysColor(COLOR_BTNTEXT));
  ASSERT_NE(rec.FindText("正在连接行情主站"), nullptr);

  // Panes follow one another from the left; the message pane takes what is left.
  CRect first, last, client;
  bar.GetItemRect(0, first);
  bar.GetItemRect(3, last);
  bar.GetClientRect(client);
  EXPECT_EQ(first.left, 0);
  EXPECT_GT(first.Width(), pane.Width());
  EXPECT_LE(last.right, client.right);
  EXPECT_GE(last.right, client.right - 2);
}

TEST_F(ControlBarTest, IdleUpdateDisablesAPaneAndReachesOnlyFramesAndBars) {
  CPlainChild child;
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), frame, 0x5000));
  g_capsEnabled = FALSE;
  app.OnIdle(0);
  EXPECT_EQ(g_idleSeen, 0);
  CStatusBar& bar = frame->m_wndStatusBar;
  EXPECT_TRUE(bar.GetPaneStyle(2) & SBPS_DISABLED);
  EXPECT_EQ(bar.GetStatusBarCtrl().GetText(2), CString(""));  // a disabled pane shows nothing
  EXPECT_EQ(bar.GetStatusBarCtrl().GetText(3), CString("NUM"));

  g_capsEnabled = TRUE;
  app.OnIdle(0);
  EXPECT_FALSE(bar.GetPaneStyle(2) & SBPS_DISABLED);
  EXPECT_EQ(bar.GetStatusBarCtrl().GetText(2), CString("CAP"));
}

}  // namespace
