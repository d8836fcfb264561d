// The template views: found by class name from page files, the comparison view's page types, and
// the report views' title bar taking its room above the page.
#include "PagesFixture.h"
#include "pages/SuperTitle.h"
#include "pages/ViewFamily.h"

namespace {

TEST(ViewFamilyTest, PageFilesNameOnlyTheTemplateViews) {
  EXPECT_EQ(FindViewClassByName("CViewQuote"), RUNTIME_CLASS(CViewQuote));
  EXPECT_EQ(FindViewClassByName("CViewDetail"), RUNTIME_CLASS(CViewDetail));
  EXPECT_EQ(FindViewClassByName("CViewCutPage"), nullptr);
  EXPECT_EQ(FindViewClassByName("cviewquote"), nullptr);
  EXPECT_EQ(FindViewClassByName(nullptr), nullptr);
}

TEST_F(PagesTest, TheComparisonViewShowsIndicesAndSharesOnTheirOwnPages) {
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewCompare));
  auto* view = static_cast<CViewCompare*>(ViewOf(doc, 0));
  StockItemInfo index;
  index.code = CodeInfo{0x1100, {'0', '0', '0', '0', '0', '1'}};
  view->ChangeStock(&index, 1, 1, 0, 0);
  EXPECT_EQ(index.category, 36);
  StockItemInfo share;
  share.code = CodeInfo{0x1101, {'6', '0', '0', '0', '0', '0'}};
  view->ChangeStock(&share, 1, 1, 0, 0);
  EXPECT_EQ(share.category, 105);
}

TEST_F(PagesTest, TheDetailViewsTitleBarSitsAboveItsPage) {
  CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewDetail));
  auto* view = static_cast<CViewDetail*>(ViewOf(doc, 0));
  ASSERT_NE(view->GetTitleBar(), nullptr);
  view->MoveWindow(0, 0, 400, 300);
  CRect title;
  view->GetTitleBar()->GetWindowRect(&title);
  view->ScreenToClient(&title);
  EXPECT_EQ(title.top, 0);
  EXPECT_EQ(title.Width(), 400);
  CRect page;
  view->GetPageRect(&page);
  EXPECT_EQ(page.top, title.Height());
  EXPECT_EQ(page.bottom, 300);
}

}  // namespace
