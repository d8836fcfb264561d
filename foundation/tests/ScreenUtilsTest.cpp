/*
 * Checks the helpers for trimming a menu, telling the Windows family and judging the screen width.
 */
#include "foundation/ScreenUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(DeleteMenuItemsFrom, DeletesFromThePositionToTheEnd) {
  HMENU menu = CreateMenu();
  for (UINT id = 1; id <= 5; ++id) AppendMenu(menu, MF_STRING, id, "item");
  // Five items hold positions 0 to 4: position 7 deletes nothing, 3 takes the last two, and 0 the
  // three left.
  EXPECT_EQ(DeleteMenuItemsFrom(menu, 7), 0);
  EXPECT_EQ(DeleteMenuItemsFrom(menu, 3), 2);
  EXPECT_EQ(GetMenuItemCount(menu), 3);
  EXPECT_EQ(DeleteMenuItemsFrom(menu, 0), 3);
  EXPECT_EQ(DeleteMenuItemsFrom(NULL, 0), 0);
  DestroyMenu(menu);
}

TEST(CheckWindowsVersion, TheTargetIsTheNtFamily) {
  EXPECT_TRUE(CheckWindowsVersion(0));
  EXPECT_FALSE(CheckWindowsVersion(1));
  EXPECT_FALSE(CheckWindowsVersion(2));
}

TEST(IsSmallScreen, TheDesktopIsWide) {
  // The layer's desktop is 1920 pixels wide.
  EXPECT_EQ(IsSmallScreen(), GetSystemMetrics(SM_CXSCREEN) <= 800);
  EXPECT_FALSE(IsSmallScreen());
}

}  // namespace
