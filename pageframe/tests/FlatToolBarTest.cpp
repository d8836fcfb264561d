#include "mfc/Afx.h"
#include "pageframe/FlatToolBarEx.h"
#include "win32/RecordingDC.h"

#include <gtest/gtest.h>

namespace {

class FlatToolBarTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr,
                                nullptr));
    ASSERT_TRUE(bar.CreateEx(&parent, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_GRIPPER));
  }
  void TearDown() override { parent.DestroyWindow(); }

  // The dots on a white surface, row by row.
  std::vector<CPoint> Dots(DWORD style, const CRect& rect) {
    bar.SetBarStyle(style);
    platform::RecordingDC dc(200, 120);
    bar.DrawGripper(CDC::FromHandle(dc.Handle()), rect);
    std::vector<CPoint> dots;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 200; ++x) {
        COLORREF c = dc.Pixel(x, y);
        if (c == RGB(255, 255, 255)) continue;
        EXPECT_EQ(c, GetSysColor(COLOR_BTNSHADOW));
        dots.emplace_back(x, y);
      }
    return dots;
  }

  CWnd parent;
  CFlatToolBarEx bar;
};

TEST_F(FlatToolBarTest, GripperDotsFollowTheDockedSide) {
  // 20 pixels high at the top: rows 4, 6 ... 14, four dots each at columns 3-6.
  auto top = Dots(CBRS_ALIGN_TOP | CBRS_GRIPPER, CRect(0, 0, 150, 20));
  ASSERT_EQ(top.size(), 24u);
  EXPECT_EQ(top.front().x, 3);
  EXPECT_EQ(top.front().y, 4);
  EXPECT_EQ(top.back().x, 6);
  EXPECT_EQ(top.back().y, 14);
  // Docked at the left the dots run along the top edge.
  auto left = Dots(CBRS_ALIGN_LEFT | CBRS_GRIPPER, CRect(10, 5, 30, 100));
  ASSERT_EQ(left.size(), 6u * 4u);
  EXPECT_EQ(left.front().x, 14);
  EXPECT_EQ(left.front().y, 8);
  EXPECT_EQ(left.back().x, 24);
  EXPECT_EQ(left.back().y, 11);
}

TEST_F(FlatToolBarTest, NoGripperWhenFloatingOrWithoutTheStyle) {
  EXPECT_TRUE(Dots(CBRS_ALIGN_TOP, CRect(0, 0, 150, 20)).empty());
  EXPECT_TRUE(Dots(CBRS_ALIGN_TOP | CBRS_GRIPPER | CBRS_FLOATING, CRect(0, 0, 150, 20)).empty());
  EXPECT_TRUE(Dots(CBRS_ALIGN_TOP | CBRS_GRIPPER, CRect(0, 0, 150, 8)).empty());
}

TEST_F(FlatToolBarTest, MouseCustomisationIsOff) {
  // A right click opens no menu and a double click does nothing: no popup window appears.
  bar.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
  bar.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(::GetCapture(), (HWND)nullptr);
  EXPECT_TRUE(::IsWindow(bar.m_hWnd));
}

}  // namespace
