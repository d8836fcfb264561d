// The box tree of a page: boxes listed in pre-order with their unit numbers, even and side-column
// cuts, and a removed box leaving its sibling in the parent's place.
#include "PagesFixture.h"
#include "pages/QvSplitterWnd.h"

namespace {

class BoxTreeTest : public PagesTest {
 protected:
  CViewCutPage* Root(int width = 600, int height = 400) {
    CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewCutPage), &m_frame);
    CViewCutPage* root = ViewOf(doc, 0);
    root->MoveWindow(0, 0, width, height);
    m_doc = doc;
    return root;
  }
  int Column(CViewCutPage* view, int column) {
    int current = 0, minimum = 0;
    view->GetSplitter()->GetColumnInfo(column, current, minimum);
    return current;
  }
  CTestPageFrame* m_frame = nullptr;
  CQvDoc* m_doc = nullptr;
};

TEST_F(BoxTreeTest, TheViewListHoldsTheBoxesInPreOrderWithUnitNumbers) {
  CViewCutPage* root = Root();
  ASSERT_TRUE(root->SplitEvenly(BOX_ROWS, nullptr));
  CViewCutPage* first = root->GetFirstBox();
  CViewCutPage* second = root->GetSecondBox();
  ASSERT_TRUE(first->SplitEvenly(BOX_COLUMNS, nullptr));
  const std::vector<CViewCutPage*> expected = {first, first->GetFirstBox(), first->GetSecondBox(), second};
  ASSERT_EQ(m_frame->m_views.GetSize(), 4);
  for (size_t i = 0; i < expected.size(); i++) {
    EXPECT_EQ(m_frame->m_views[i], expected[i]) << i;
    EXPECT_EQ(expected[i]->GetUnitIndex(), (int)i + 2) << i;
  }
  // A box that is cut or shows content is not cut again.
  EXPECT_FALSE(first->SplitEvenly(BOX_ROWS, nullptr));
  EXPECT_FALSE(second->SplitEvenly(BOX_PAGE, nullptr));
}

TEST_F(BoxTreeTest, EvenAndSideColumnCutsShareTheWidth) {
  CViewCutPage* root = Root(300, 200);
  ASSERT_TRUE(root->SplitEvenly(BOX_COLUMNS, nullptr));
  EXPECT_EQ(Column(root, 0), 150);
  CViewCutPage* side = Root(300, 200);
  ASSERT_TRUE(side->SplitWithSideColumn(BOX_COLUMNS));
  EXPECT_EQ(Column(side, 0), 120);
  EXPECT_EQ(Column(side, 1), 180 - 1);  // the one-pixel bar comes out of the last column
  EXPECT_FALSE(side->SplitWithSideColumn(BOX_COLUMNS));
}

TEST_F(BoxTreeTest, ARemovedBoxLeavesItsSiblingInTheParentsPlace) {
  CViewCutPage* root = Root();
  ASSERT_TRUE(root->SplitEvenly(BOX_ROWS, nullptr));
  CViewCutPage* second = root->GetSecondBox();
  ASSERT_TRUE(second->SplitEvenly(BOX_COLUMNS, nullptr));
  CViewCutPage* kept = second->GetFirstBox();
  second->GetSecondBox()->RemoveCurrentBox();
  EXPECT_EQ(root->GetSecondBox(), kept);
  EXPECT_EQ(kept->GetParent(), root->GetSplitter());
  EXPECT_EQ(root->GetSplitter()->GetPaneWnd(1, 0), kept);
  ASSERT_EQ(m_frame->m_views.GetSize(), 2);
  EXPECT_EQ(m_frame->m_views[1], kept);

  // At the top the kept box becomes the frame's view and the page's document keeps one view.
  CViewCutPage* last = root->GetFirstBox();
  kept->RemoveCurrentBox();
  EXPECT_EQ(last->GetParent(), m_frame);
  EXPECT_EQ(m_doc->m_viewList.GetCount(), 1);
  EXPECT_EQ(m_doc->m_viewList.GetHead(), last);
  EXPECT_EQ(last->GetSplitMode(), BOX_PAGE);
}

}  // namespace
