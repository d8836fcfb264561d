// The box tree of a page: boxes listed in pre-order with their unit numbers, even and side-column
// cuts, and a removed box leaving its sibling in the parent's place.
#include "PagesFixture.h"
#include "pageframe/PageCommands.h"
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

// A split container of the tabs layer: the frame's split commands cut it, and its unit zoom goes to it.
class CContainerView : public CViewCutPage, public CSplitViewLink {
  DECLARE_DYNCREATE(CContainerView)
 public:
  void OnSplitCommand(UINT id, int, int) override { m_commands.push_back(id); }
  std::vector<UINT> m_commands;
};
IMPLEMENT_DYNCREATE(CContainerView, CViewCutPage)

TEST_F(BoxTreeTest, SplitCommandsCutTheEnclosingContainer) {
  // Outside a container nothing is cut.
  CViewCutPage* plain = Root();
  plain->SplitCurrentBoxRows(0);
  EXPECT_EQ(plain->GetSplitter(), nullptr);

  auto* container = static_cast<CContainerView*>(ViewOf(MakePage(1, RUNTIME_CLASS(CContainerView)), 0));
  EXPECT_EQ(container->FindOuterContainer(), container);
  container->SplitCurrentBoxColumns(0);
  ASSERT_NE(container->GetSplitter(), nullptr);
  EXPECT_EQ(container->GetSplitMode(), BOX_COLUMNS);
  // A box inside finds the container above the page's own splitter; the zoom goes to it.
  CViewCutPage* box = container->GetFirstBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->FindOuterContainer(), container);
  box->SplitCurrentBoxColumns(29987);
  ASSERT_EQ(container->m_commands.size(), 1u);
  EXPECT_EQ(container->m_commands[0], 29987u);
}

}  // namespace
