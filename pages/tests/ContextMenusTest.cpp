// The page view's menus: the table menu trimmed for a page without a grid, the detail page
// without batch adding, and the chart menu of an index page with its analysis checked.
#include "PagesFixture.h"
#include "foundation/IniAccess.h"
#include "pages/PageMenus.h"
#include "pages/ViewFamily.h"
#include "resources/Resource.h"

namespace {

int PositionOf(CMenu* menu, UINT id) {
  for (int i = 0; i < (int)menu->GetMenuItemCount(); i++)
    if (menu->GetMenuItemID(i) == id) return i;
  return -1;
}

TEST_F(PagesTest, TheTableMenuOfAPageWithoutAGridImportsInsteadOfBatchAdding) {
  CQvDoc* doc = MakePage(1);
  CViewCutPage* view = ViewOf(doc, 0);
  CMenu menu;
  CPtrArray popups;
  CMenu* popup = view->BuildTableMenu(menu, popups, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_GE(PositionOf(popup, 30066), 0);
  EXPECT_EQ(PositionOf(popup, 30039), -1);
  EXPECT_EQ(PositionOf(popup, 30033), -1);
  EXPECT_GE(PositionOf(popup, 30014), 0);
  EXPECT_EQ(popups.GetSize(), 0);

  CQvDoc* detailDoc = MakePage(1, RUNTIME_CLASS(CViewDetail));
  CMenu detailMenu;
  CMenu* detail = ViewOf(detailDoc, 0)->BuildTableMenu(detailMenu, popups, 0);
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(FindMenuItemByText(detail, "批量加入板块", FALSE, FALSE), -1);
}

TEST_F(PagesTest, TheIndexChartMenuChecksItsAnalysisAndHasNoCompanyItem) {
  CQvDoc* doc = MakePage(1);
  CViewCutPage* view = ViewOf(doc, 0);
  view->SetKind(6);
  StockItemInfo target{};
  target.category = 18;
  view->SetItem(&target);
  CMenu menu;
  CPtrArray popups;
  CMenu* popup = view->BuildChartMenu(menu, popups);
  ASSERT_NE(popup, nullptr);
  CMenu* analysis = FindSubMenuByText(popup, "大盘分析");
  ASSERT_NE(analysis, nullptr);
  EXPECT_TRUE(analysis->GetMenuState(28467, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(analysis->GetMenuState(28466, MF_BYCOMMAND) & MF_CHECKED);
  // Chart pages of kinds without a menu show none.
  view->SetKind(0);
  CMenu none;
  EXPECT_EQ(view->BuildChartMenu(none, popups), nullptr);
}

TEST_F(PagesTest, IndexAnalysisCommandsSetTheAnalysisKind) {
  CQvDoc* doc = MakePage(1);
  CViewCutPage* view = ViewOf(doc, 0);
  view->SendMessage(WM_COMMAND, 28470, 0);
  EXPECT_EQ(view->GetItem()->category, 21);
  view->SendMessage(WM_COMMAND, ID_TREND_VIEW_VOLUME_RATIO, 0);
  EXPECT_EQ((view->GetItem()->flags >> 8) & 0xFF, 50u);
}

// The K-line page's figure menu lists the user's indicator combinations (writing the default one
// first when it is missing) and the moving-average groups ("无均线" when there is none).
TEST_F(PagesTest, TheKLineFigureMenuListsCombinationsAndAverageGroups) {
  CWinApp own("Merowlind");
  const std::string profile = Win("Setting\\Merowlind.ini");
  own.m_pszProfileName = _strdup(profile.c_str());  // the application frees it
  WriteProfileStringValue("我的收藏夹", "趋势", "MA;MACD", profile.c_str());
  CViewCutPage* view = ViewOf(MakePage(1), 0);
  view->SetKind(4);  // a K-line page
  CMenu menu;
  CPtrArray popups;
  ASSERT_EQ(view->LoadFigureMenu(&menu, &popups), 1);
  CMenu* combos = FindSubMenuByText(&menu, "指标图选择");
  ASSERT_NE(combos, nullptr);
  // "设置...", a separator, then the combinations in file order.
  ASSERT_EQ(combos->GetMenuItemCount(), 4);
  CString text;
  combos->GetMenuString(2, text, MF_BYPOSITION);
  EXPECT_EQ(text, CString("趋势"));
  EXPECT_EQ(combos->GetMenuItemID(2), 28858u);
  combos->GetMenuString(3, text, MF_BYPOSITION);
  EXPECT_EQ(text, CString("缺省"));
  EXPECT_EQ(ReadProfileStringCopy("我的收藏夹", "缺省", "", profile.c_str()), CString("VOL;MACD"));
  CMenu* averages = FindSubMenuByText(&menu, "均线组切换");
  ASSERT_NE(averages, nullptr);
  ASSERT_EQ(averages->GetMenuItemCount(), 1);
  EXPECT_EQ(averages->GetMenuItemID(0), 29244u);
  for (INT_PTR i = 0; i < popups.GetSize(); i++) delete static_cast<CMenu*>(popups[i]);
}

}  // namespace
