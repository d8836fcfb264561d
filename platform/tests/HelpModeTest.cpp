// Context-help mode of a frame: Shift+F1's command captures the mouse, a click asks the window under
// it for its help context, and Escape, a right click or leaving ends the mode without help.
#include <gtest/gtest.h>

#include <vector>

#include "mfc/Afx.h"
#include "mfc/HelpMode.h"

namespace {

class CHelpFrame : public CFrameWnd {
public:
  CHelpFrame() { Create(nullptr, "help", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 500, 400)); }
  void PostNcDestroy() override {}
  void WinHelp(DWORD_PTR data, UINT cmd) override { asked.push_back({(DWORD)data, cmd}); }
  std::vector<std::pair<DWORD, UINT>> asked;
};

// A pane that answers its help context and notes whether the frame was in help mode when asked.
class CHelpPane : public CWnd {
public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_HELPHITTEST) {
      sawHelpMode = AfxIsFrameInHelpMode(GetParentFrame());
      return answer;
    }
    if (message == WM_LBUTTONDOWN) ++clicks;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  LRESULT answer = 0x20042;
  bool sawHelpMode = false;
  int clicks = 0;
};

struct HelpModeFixture : ::testing::Test {
  CHelpFrame frame;
  CHelpPane pane;
  void SetUp() override {
    ASSERT_TRUE(pane.Create(nullptr, "pane", WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 150), &frame, 1));
  }
  void TearDown() override { frame.DestroyWindow(); }
  void PostClick(UINT message, CPoint ptClient) {
    // With the mouse captured by the frame its clicks arrive there, in frame client coordinates.
    pane.MapWindowPoints(&frame, &ptClient, 1);
    frame.PostMessage(message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(ptClient.x, ptClient.y));
  }
};

TEST_F(HelpModeFixture, AClickInHelpModeAsksTheWindowUnderItForHelpInsteadOfActing) {
  PostClick(WM_LBUTTONDOWN, CPoint(20, 20));
  frame.SendMessage(WM_COMMAND, ID_CONTEXT_HELP);
  EXPECT_TRUE(pane.sawHelpMode);
  EXPECT_EQ(pane.clicks, 0);
  ASSERT_EQ(frame.asked.size(), 1u);
  EXPECT_EQ(frame.asked[0].first, 0x20042u);
  EXPECT_EQ(frame.asked[0].second, (UINT)HELP_CONTEXT);
  EXPECT_FALSE(AfxIsFrameInHelpMode(&frame));
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(HelpModeFixture, AWindowAnsweringMinusOneKeepsTheModeAndZeroAsksItsParent) {
  pane.answer = -1;
  PostClick(WM_LBUTTONDOWN, CPoint(20, 20));
  frame.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(AfxRunFrameHelpMode(&frame), 0u);  // the click kept the mode; Escape ended it
  pane.answer = 0;
  PostClick(WM_LBUTTONDOWN, CPoint(20, 20));
  frame.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  // The frame itself answers nothing either, so the click ended the mode without a context.
  EXPECT_EQ(AfxRunFrameHelpMode(&frame), 0u);
  EXPECT_TRUE(frame.asked.empty());
  EXPECT_FALSE(AfxIsFrameInHelpMode(&frame));
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
}

TEST_F(HelpModeFixture, EscapeARightClickOrAnExitRequestEndTheModeWithoutHelp) {
  const UINT enders[] = {WM_KEYDOWN, WM_RBUTTONDOWN, WM_EXITHELPMODE, WM_CANCELMODE};
  for (UINT m : enders) {
    if (m == WM_KEYDOWN) frame.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    else frame.PostMessage(m, 0, 0);
    PostClick(WM_LBUTTONDOWN, CPoint(20, 20));  // after the end: an ordinary click
    EXPECT_EQ(AfxRunFrameHelpMode(&frame), 0u) << m;
    EXPECT_FALSE(AfxIsFrameInHelpMode(&frame));
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
  }
  EXPECT_TRUE(frame.asked.empty());
  EXPECT_FALSE(pane.sawHelpMode);
}

TEST_F(HelpModeFixture, TheModeDoesNotNestAndTheCommandIsDisabledWhileItRuns) {
  AfxSetFrameHelpMode(&frame, HELP_ACTIVE);
  EXPECT_EQ(AfxRunFrameHelpMode(&frame), 0u);
  EXPECT_TRUE(AfxIsFrameInHelpMode(&frame));
  struct RecordUI : CCmdUI {
    int enabled = -1;
    void Enable(BOOL bOn) override {
      enabled = bOn;
      m_bEnableChanged = TRUE;
    }
  } ui;
  ui.m_nID = ID_CONTEXT_HELP;
  ui.DoUpdate(&frame, TRUE);
  EXPECT_EQ(ui.enabled, 0);
  AfxSetFrameHelpMode(&frame, HELP_INACTIVE);
  EXPECT_FALSE(AfxIsFrameInHelpMode(&frame));
  ui.DoUpdate(&frame, TRUE);
  EXPECT_EQ(ui.enabled, 1);
}

}  // namespace
