// The main window's own caption rules: only the frame sets its text, the caption bits follow the
// window state, and the non-client area goes to the client when maximised or full screen.
#include <gtest/gtest.h>

#include "app/tests/MainFrameFixture.h"
#include "chartbase/PublicData.h"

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

}  // namespace
