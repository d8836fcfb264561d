// Page-view menus: the market variants, the registered resources and finding items by text.
#include <gtest/gtest.h>

#include "mfc/Afx.h"
#include "pages/PageMenus.h"

namespace {

TEST(PageMenusTest, MarketClassesPickTheirVariant) {
  // The top hex digit of the market picks the variant. Classes 4 and 5 share 24603, and 0x0001
  // gets 24600.
  EXPECT_EQ(MenuIdForMarket(IDR_TABLE_MENU, 0x1101), 24601u);
  EXPECT_EQ(MenuIdForMarket(IDR_TABLE_MENU, 0x2001), 24602u);
  EXPECT_EQ(MenuIdForMarket(IDR_TABLE_MENU, 0x4101), 24603u);
  EXPECT_EQ(MenuIdForMarket(IDR_TABLE_MENU, 0x5101), 24603u);
  EXPECT_EQ(MenuIdForMarket(IDR_TABLE_MENU, 0x8001), 24605u);
  EXPECT_EQ(MenuIdForMarket(IDR_TABLE_MENU, 0x0001), 24600u);
}

TEST(PageMenusTest, ItemsAreFoundByTheirText) {
  // Registration comes first, because LoadMenu below asks for the menus by their ids.
  RegisterPageMenus();
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(24603));
  CMenu* popup = menu.GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  // With the third argument TRUE the whole caption has to match, including the tab and the
  // shortcut text.
  EXPECT_EQ(popup->GetMenuItemID(FindMenuItemByText(popup, "合约资料\tF10", TRUE, FALSE)), 30014u);
  EXPECT_EQ(FindMenuItemByText(popup, "加入到板块", TRUE, FALSE), -1);
  // The same words that fail as a whole caption are found once a partial match is allowed.
  EXPECT_EQ(popup->GetMenuItemID(FindMenuItemByText(popup, "加入到板块", FALSE, FALSE)), 29998u);
  EXPECT_EQ(FindMenuItemByText(popup, "没有", FALSE, FALSE), -1);

  CMenu figures;
  ASSERT_TRUE(figures.LoadMenu(IDR_KLINE_FIGURE_MENU));
  CMenu* periods = FindSubMenuByText(&figures, "分析周期");
  ASSERT_NE(periods, nullptr);
  EXPECT_EQ(periods->GetMenuItemID(FindMenuItemByText(periods, "日线图", TRUE, FALSE)), 29849u);
  // Searching popups answers the position inside the popup that matched.
  EXPECT_EQ(FindMenuItemByText(&figures, "宝塔线", TRUE, TRUE), 3);
  // A missing submenu gives a null pointer, whereas a missing item gives -1.
  EXPECT_EQ(FindSubMenuByText(&figures, "没有"), nullptr);
}

}  // namespace
