// The owner-drawn button's frames by style and hover, its images, and the popup menu flag.
#include "uikit/TevButton.h"

#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "foundation/GdiTable.h"
#include "uikit/UikitBitmaps.h"

namespace {

struct TevButtonTest : ::testing::Test {
  CWnd parent;
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 20, 20, 200, 100, nullptr, nullptr));
  }
  void TearDown() override {
    parent.DestroyWindow();
    platform::desktop::Pump();
  }
  // Reads one client pixel after a forced repaint. UpdateWindow paints at once, so the colour
  // reflects the button's present state without waiting for a Pump.
  COLORREF Pixel(CWnd& w, int x, int y) {
    w.Invalidate();
    w.UpdateWindow();
    HDC dc = ::GetDC(w.m_hWnd);
    COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(w.m_hWnd, dc);
    return c;
  }
};

TEST_F(TevButtonTest, FlatButtonShowsItsFrameOnlyWhileHovered) {
  CTevButton button;
  ASSERT_TRUE(button.Create("买入", WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 40), &parent, 7));
  // The caller did not ask for BS_OWNERDRAW, so Create has to add it. The button type sits in the
  // low four bits of the style, hence the mask.
  EXPECT_EQ((DWORD)BS_OWNERDRAW, button.GetStyle() & 0xF);
  CGdiTable& t = GetGdiTable();
  EXPECT_EQ(t.m_clrBtnHilite, Pixel(button, 0, 0));  // 3D: the outer frame's light edge
  button.SetFrameStyle(1);
  EXPECT_EQ(t.m_clrBtnFace, Pixel(button, 0, 0));
  // Mouse positions are screen coordinates: parent origin 20, button offset 10, then half of the
  // 80 by 30 button, which gives (70, 45).
  platform::desktop::MouseMove(20 + 10 + 40, 20 + 10 + 15);
  platform::desktop::Pump();
  EXPECT_TRUE(button.IsHovered());
  EXPECT_EQ(t.m_clrBtnHilite, Pixel(button, 0, 0));
}

TEST_F(TevButtonTest, MissingBitmapHidesTheButtonAndALoadedOneGivesItsSize) {
  CTevButton button;
  ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &parent, 8));
  RegisterUikitBitmaps();
  button.SetBitmaps(MAKEINTRESOURCE(IDB_TIP_CLOSE));
  EXPECT_EQ(CSize(14, 14), button.GetImageSize());
  EXPECT_TRUE(button.IsWindowVisible());
  // An id with no bitmap behind it hides the button and also drops the earlier 14 by 14 image, as
  // the width of 10 below shows.
  button.SetBitmaps(MAKEINTRESOURCE(29999));
  EXPECT_FALSE(button.IsWindowVisible());
  CSize size = button.SizeToContent(nullptr, TRUE);
  EXPECT_EQ(10, size.cx);  // no image and no text left: the margins only
}

TEST_F(TevButtonTest, MenuFlagIsClearedAfterTracking) {
  CTevMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  // The id -1 is stored as 0, so the item cannot be told from a cancelled menu when TPM_RETURNCMD
  // returns the choice.
  menu.AppendMenu(MF_STRING, (UINT_PTR)-1, "分隔");
  EXPECT_EQ(0u, menu.GetMenuItemID(0));
  parent.SetActiveWindow();
  platform::desktop::PressKey(VK_ESCAPE);  // waits in the queue for the menu's loop
  EXPECT_EQ(0, menu.TrackPopupMenu(TPM_RETURNCMD, 50, 50, &parent));
  EXPECT_FALSE(CTevMenu::IsPopupMenuActive());
}

}  // namespace
