// The main window's own caption rules: only the frame sets its text, the caption bits follow the
// window state, and the non-client area goes to the client when maximised or full screen.
#include <gtest/gtest.h>

#include "app/tests/MainFrameFixture.h"
#include "app/CaptionSkins.h"
#include "app/MainFrameBars.h"
#include "app/tests/TestApp.h"
#include "docking/UiMenuControlBar.h"
#include "chartbase/PublicData.h"
#include "win32/ShlObj.h"

namespace {

struct CaptionTest : MainFrameFixture {
  void SetUp() override {
    MainFrameFixture::SetUp();
    frame->ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    GetPublicData()->RemoveSwitches(0x100, 0);
    MainFrameFixture::TearDown();
  }
  RECT CalcSize(RECT proposed) {
    NCCALCSIZE_PARAMS params{};
    params.rgrc[0] = proposed;
    ::SendMessage(frame->m_hWnd, WM_NCCALCSIZE, TRUE, (LPARAM)&params);
    return params.rgrc[0];
  }
};

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(CaptionTest, OnlyTheFrameSetsItsTextAndItHasTheSystemCaptionOnlyMaximised) {
  CString before;
  frame->GetWindowText(before);
  EXPECT_EQ(::SendMessage(frame->m_hWnd, WM_SETTEXT, 0, (LPARAM) "别的标题"), 0);
  CString after;
  frame->GetWindowText(after);
  EXPECT_EQ(after, before);

  // Made without the caption bits (the menu bar draws the caption), it has them only maximised.
  EXPECT_FALSE(frame->GetStyle() & WS_CAPTION);
  frame->ShowWindow(SW_SHOWMAXIMIZED);
  EXPECT_EQ(frame->GetStyle() & WS_CAPTION, (DWORD)WS_CAPTION);
  frame->ShowWindow(SW_MINIMIZE);
  EXPECT_EQ(frame->GetStyle() & WS_CAPTION, (DWORD)WS_CAPTION);  // minimising leaves them alone
  frame->ShowWindow(SW_RESTORE);
  EXPECT_FALSE(frame->GetStyle() & WS_CAPTION);
}

// A main window made after an earlier one closed in the same process (a restart, as the end-to-end
// tests do) is not closing from its first message on: made and shown normal, it has no caption bits.
TEST_F(CaptionTest, AMainWindowMadeAfterAnEarlierOneClosedIsNotClosing) {
  frame->DestroyWindow();
  platform::desktop::Pump();
  g_bAppClosing = TRUE;  // as the close of the earlier window leaves it
  frame = new CMainFrame;
  ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr));
  EXPECT_FALSE(g_bAppClosing);
  frame->ShowWindow(SW_SHOW);
  EXPECT_FALSE(frame->GetStyle() & WS_CAPTION);
  frame->ShowWindow(SW_SHOWMAXIMIZED);
  EXPECT_EQ(frame->GetStyle() & WS_CAPTION, (DWORD)WS_CAPTION);
}

// The main window's squares stand in only while the menu bar has no caption-button group of its
// own; once a page switch rebuilds the bar with its group, the bar shows one set, not two.
TEST_F(CaptionTest, TheWindowSquaresGiveWayToTheMenuBarsOwnCaptionButtons) {
  TheTestApp().m_pMainWnd = frame;
  CUiMenuControlBar* bar = GetMainMenuBar(frame);
  ASSERT_NE(bar, nullptr);
  CClientDC dc(bar);
  CRect area(0, 0, 600, 24);
  RECT strip = area;
  const bool groupAtStart = bar->HasMdiRightButtons();
  const int before = MenuBarTopButtonsPaintHook(&dc, &strip);
  const int x = area.right - 10, y = area.Height() / 2;
  if (!groupAtStart) {
    EXPECT_GT(before, 0);
    EXPECT_EQ(MenuBarTopButtonsMouseHook(bar, frame, x, y, &strip, WM_LBUTTONDBLCLK), 1);
  }
  // The rebuild of a page switch appends the group.
  ASSERT_TRUE(bar->RebuildFromMenu(false));
  ASSERT_TRUE(bar->HasMdiRightButtons());
  strip = area;
  EXPECT_EQ(MenuBarTopButtonsPaintHook(&dc, &strip), 0);
  EXPECT_EQ(MenuBarTopButtonsMouseHook(bar, frame, x, y, &strip, WM_LBUTTONDBLCLK), 0);
  // Rebuilt again, still one group.
  ASSERT_TRUE(bar->RebuildFromMenu(false));
  int groups = 0;
  for (int i = 0; i < bar->GetButtonCount(); ++i) groups += bar->GetButton(i)->IsKindOf(RUNTIME_CLASS(CUiBarMdiRightButton));
  EXPECT_EQ(groups, 1);
  TheTestApp().m_pMainWnd = nullptr;
}

TEST_F(CaptionTest, TheNonClientAreaGoesToTheClientWhenMaximisedOrFullScreen) {
  frame->ShowWindow(SW_SHOWMAXIMIZED);
  // Maximised: a proposal starting on the screen is taken whole; one above it loses the edge
  // strip only, the client starting at 0 and ending a pixel short.
  const RECT onScreen{0, 0, 800, 600};
  EXPECT_TRUE(Same(CalcSize(onScreen), onScreen));
  const RECT above{-4, -4, 804, 604};
  const RECT computed = CalcSize(above);
  EXPECT_EQ(computed.top, 0);
  EXPECT_LT(computed.bottom, 604);
  // Full screen: nothing is taken, even above the screen.
  GetPublicData()->AddSwitches(0x100, 0);
  EXPECT_TRUE(Same(CalcSize(above), above));
}

// What the folder browser is told once it exists: select a path (or nothing) and press a button.
std::string g_browseSelect;
UINT g_browseButton = IDOK;

LRESULT CALLBACK DriveBrowser(int code, WPARAM wParam, LPARAM lParam) {
  HWND made = (HWND)wParam;
  if (code == HCBT_CREATEWND && !(::GetWindowLong(made, GWL_STYLE) & WS_CHILD)) {
    if (!g_browseSelect.empty()) ::PostMessage(made, BFFM_SETSELECTION, TRUE, (LPARAM)g_browseSelect.c_str());
    ::PostMessage(made, WM_COMMAND, MAKEWPARAM(g_browseButton, BN_CLICKED), 0);
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(CaptionTest, TheFolderBrowserAnswersTheChosenPathWithABackslashAndNothingOnCancel) {
  for (const char* made : {"home", "home/Desktop", "home/Desktop/data"}) folder.MakeFolder(made);
  const long blocks = platform::TaskMemoryBlocksInUse();
  struct Case {
    UINT button;
    std::string select, result;
  } cases[] = {
      {IDOK, folder.Windows("home\\Desktop\\data"), folder.Windows("home\\Desktop\\data") + "\\"},
      {IDCANCEL, folder.Windows("home\\Desktop\\data"), ""},
      {IDOK, "", folder.Windows("home\\Desktop") + "\\"},  // the root item, the desktop
  };
  for (const Case& c : cases) {
    g_browseSelect = c.select;
    g_browseButton = c.button;
    HHOOK hook = ::SetWindowsHookEx(WH_CBT, DriveBrowser, nullptr, ::GetCurrentThreadId());
    const CString chosen = BrowseForFolder("选择目录", BIF_RETURNONLYFSDIRS);
    ::UnhookWindowsHookEx(hook);
    EXPECT_EQ(std::string((LPCSTR)chosen), c.result) << c.select;
  }
  EXPECT_EQ(platform::TaskMemoryBlocksInUse(), blocks);  // the identifier went back to the allocator
}

}  // namespace
