// The grid's model and geometry: counts, fixed rows, cell rectangles and hit tests, the visible
// range, stretching, the control ids, and the paged layout with column groups.
#include "grid/tests/GridTestSupport.h"

using gridtest::GridFixture;

namespace {

struct LayoutTest : GridFixture {};

TEST_F(LayoutTest, InsertingIntoAnEmptyGridMakesTheMissingRowOrColumnFirst) {
  CQvGridCtrl grid;
  EXPECT_EQ(grid.InsertRow("a"), 0);
  EXPECT_EQ(grid.GetColumnCount(), 1);
  EXPECT_EQ(grid.GetItemText(0, 0), "a");
  CQvGridCtrl other;
  EXPECT_EQ(other.InsertColumn(10049), 0);
  EXPECT_EQ(other.GetRowCount(), 1);
  EXPECT_EQ(other.InsertRow("x", 5), -1);
  EXPECT_EQ(other.GetCell(3, 0), nullptr);
  EXPECT_EQ(other.GetColumnWidth(7), -1);
  EXPECT_EQ(other.GetRowHeight(7), 0);
}

TEST_F(LayoutTest, FixedRowsAboveTheCountGrowTheRowsFirst) {
  CQvGridCtrl grid(0, 2, 0, 0);
  EXPECT_TRUE(grid.SetFixedRowCount(3));
  EXPECT_EQ(grid.GetRowCount(), 3);
  EXPECT_EQ(grid.GetFixedRowCount(), 3);
  grid.SetRowCount(1);
  EXPECT_EQ(grid.GetFixedRowCount(), 1);
}

TEST_F(LayoutTest, TheTableKnowsAColumnIdOnlyOnce) {
  Make(400, 200, {10058, 10047, 10049}, 3);
  EXPECT_EQ(grid->InsertColumn(10047), -2);
  EXPECT_EQ(grid->FindColumnById(10049), 2);
  EXPECT_EQ(grid->GetColumnIndex(10047), 1);
  EXPECT_EQ(grid->GetItemText(0, 1), "名称");
}

TEST_F(LayoutTest, CellRectanglesAndHitTestsFollowTheScrolledColumns) {
  Make(300, 200, {10058, 10047, 10049, 10050, 10051, 10052, 10053}, 20, 1);
  CRect rect;
  ASSERT_TRUE(grid->GetCellRect(2, 1, rect));
  EXPECT_EQ(rect, CRect(60, 40, 119, 59));  // inclusive of the last pixel
  EXPECT_EQ(grid->GetCellFromPt(CPoint(65, 45)), CQvCellId(2, 1));
  EXPECT_EQ(grid->GetCellFromPt(CPoint(5, 5)), CQvCellId(0, 0));
  EXPECT_EQ(grid->GetCellFromPt(CPoint(5, 5), FALSE), CQvCellId(-1, -1));
  EXPECT_EQ(grid->GetCellFromPt(CPoint(65, 199)).row, 9);
  // One column scrolled: column 2 follows the fixed column directly.
  grid->SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(grid->GetTopLeftNonFixedCell(), CQvCellId(1, 2));
  EXPECT_EQ(grid->GetCellFromPt(CPoint(65, 45)), CQvCellId(2, 2));
  EXPECT_FALSE(grid->GetCellRect(2, 1, rect));
  CQvCellRange visible;
  grid->GetVisibleNonFixedRange(visible);
  EXPECT_EQ(visible.minCol, 2);
  EXPECT_EQ(visible.maxCol, 5);  // a partly shown column counts
  CRect area;
  grid->GetGridRect(area);  // the horizontal bar now takes its height
  EXPECT_EQ(visible.maxRow, 1 + (area.bottom - 20 - 20) / 20);  // only whole rows
}

TEST_F(LayoutTest, StretchingSpreadsTheRemainderOverTheFirstColumns) {
  Make(173, 100, {10058, 10047, 10049}, 2);
  grid->SetColumnWidth(0, 58);
  grid->ExpandColumnsToWidth();  // free = 171 - 178 = -7: 2 off each, 1 more off the first
  EXPECT_EQ(grid->GetColumnWidth(0), 58 - 3);
  EXPECT_EQ(grid->GetColumnWidth(1), 60 - 2);
  EXPECT_EQ(grid->GetColumnWidth(2), 60 - 2);
}

TEST_F(LayoutTest, GridsWithoutAnIdTakeTheNextNumberOfTheCounter) {
  Make(100, 100, {10047}, 1);
  const UINT before = CQvGridCtrl::ControlIdCounter();
  CQvGridCtrl* a = new CQvGridCtrl;
  CQvGridCtrl* b = new CQvGridCtrl;
  CQvGridCtrl* c = new CQvGridCtrl;
  EXPECT_EQ(a->Create(CRect(0, 0, 10, 10), &parent, 0), before + 1);
  EXPECT_EQ(b->Create(CRect(0, 0, 10, 10), &parent, 77), 77u);
  EXPECT_EQ(c->Create(CRect(0, 0, 10, 10), &parent, 0), before + 3);
}

TEST_F(LayoutTest, ShrunkRowsStayAliveUntilTheDeletionTimer) {
  Make(200, 200, {10047}, 5);
  CQvGridCell* old = grid->GetCell(5, 0);
  grid->SetItemTextEx(5, 0, "kept", 0, FALSE);
  grid->SetRowCount(3);
  grid->SetRowCount(6);
  EXPECT_NE(grid->GetCell(5, 0), old);
  EXPECT_EQ(grid->GetItemText(5, 0), "");
  EXPECT_EQ(old->m_text, "kept");  // still alive: the timer has not fired
  grid->SendMessage(WM_TIMER, 4112, 0);
}

// ---- paged layout ----

struct PagedTest : GridFixture {
  void MakePaged(int groups, int listLength) {
    Make(600, 27 + 200, {10058, 10047, 10049}, 0);
    grid->SetRowHeight(0, 27);
    grid->SetPagedLayout(TRUE);
    grid->SetColumnGroups(groups);
    grid->m_nDefRowHeight = 20;
    ASSERT_TRUE(grid->SetRowCountGrouped(listLength, -1, 0));
  }
  std::pair<int, int> Page(int i) { return {grid->GetPage(i)->first, grid->GetPage(i)->last}; }
};

TEST_F(PagedTest, AListIsCutIntoPagesOfAllGroups) {
  MakePaged(2, 1 + 45);
  EXPECT_EQ(grid->GetRowsPerGroup(), 10);
  ASSERT_EQ(grid->GetPageCount(), 3);
  EXPECT_EQ(Page(0), std::make_pair(1, 20));
  EXPECT_EQ(Page(1), std::make_pair(21, 40));
  EXPECT_EQ(Page(2), std::make_pair(41, 45));
}

TEST_F(PagedTest, AWindowWithoutRoomForARowStillLaysOutItsGroupsPages) {
  MakePaged(2, 1 + 45);
  parent.MoveWindow(0, 0, 600, 30);
  grid->MoveWindow(0, 0, 600, 30);
  ASSERT_TRUE(grid->SetRowCountGrouped(1 + 45, -1, 0));
  // Every page the grid lists lies inside the list and inside the page list it allocated.
  ASSERT_GE(grid->GetPageCount(), 1);
  for (int i = 0; i < grid->GetPageCount(); ++i) {
    EXPECT_GE(Page(i).first, 1) << i;
    EXPECT_LE(Page(i).second, 45) << i;
  }
}

TEST_F(PagedTest, AnEmptyListStillHasOnePage) {
  MakePaged(1, 1);
  ASSERT_EQ(grid->GetPageCount(), 1);
  EXPECT_EQ(Page(0), std::make_pair(1, 0));
}

TEST_F(PagedTest, PageKeysWrapAroundAndMoveTheThumb) {
  MakePaged(1, 1 + 35);
  ASSERT_EQ(grid->GetPageCount(), 4);
  grid->OnPageKey(VK_PRIOR);
  EXPECT_EQ(grid->GetCurrentPageIndex(), 3);
  EXPECT_EQ(grid->GetScrollPos32Raw(FALSE), 4);  // the page count: the end of the track
  grid->OnPageKey(VK_NEXT);
  EXPECT_EQ(grid->GetCurrentPageIndex(), 0);
  EXPECT_EQ(grid->GetScrollPos32Raw(FALSE), 0);
  grid->OnPageKey(VK_END);
  EXPECT_EQ(grid->GetCurrentPageIndex(), 3);
}

// A list shown from its newest entries: opened on the last entry or moved to the end, its last
// page is full and the first takes the rest; from the first page the cut is the usual one.
TEST_F(PagedTest, AListShownFromItsEndKeepsItsLastPageFull) {
  const struct {
    int groups, length;
    std::vector<std::pair<int, int>> pages;
  } cases[] = {
      {1, 1 + 41, {{1, 1}, {2, 11}, {12, 21}, {22, 31}, {32, 41}}},
      {2, 1 + 45, {{1, 5}, {6, 25}, {26, 45}}},
      {1, 1 + 40, {{1, 10}, {11, 20}, {21, 30}, {31, 40}}},  // whole pages either way
      {1, 1 + 7, {{1, 7}}},
  };
  MakePaged(1, 1);
  grid->SetLastPageFull(TRUE);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    grid->SetColumnGroups(c.groups);
    ASSERT_TRUE(grid->SetRowCountGrouped(c.length, c.length - 1, 0));
    ASSERT_EQ(grid->GetPageCount(), (int)c.pages.size());
    for (size_t i = 0; i < c.pages.size(); ++i) EXPECT_EQ(Page((int)i), c.pages[i]) << i;
    EXPECT_EQ(grid->GetCurrentPageIndex(), (int)c.pages.size() - 1);
  }
  // Home cuts from the start again (the last page partial), End from the end.
  grid->SetColumnGroups(1);
  ASSERT_TRUE(grid->SetRowCountGrouped(1 + 41, 41, 0));
  grid->OnPageKey(VK_HOME);
  EXPECT_EQ(Page(0), std::make_pair(1, 10));
  EXPECT_EQ(Page(4), std::make_pair(41, 41));
  grid->OnPageKey(VK_END);
  EXPECT_EQ(grid->GetCurrentPageIndex(), 4);
  EXPECT_EQ(Page(4), std::make_pair(32, 41));
  EXPECT_EQ(Page(0), std::make_pair(1, 1));
  // Without the switch the last entry's page is the usual last one.
  grid->SetLastPageFull(FALSE);
  ASSERT_TRUE(grid->SetRowCountGrouped(1 + 41, 41, 0));
  EXPECT_EQ(Page(4), std::make_pair(41, 41));
}

TEST_F(PagedTest, RowsOfTheSecondGroupAreShiftedAndHitAsLaterRows) {
  MakePaged(2, 1 + 45);
  CRect first, second;
  ASSERT_TRUE(grid->GetCellRect(10, 1, first));
  ASSERT_TRUE(grid->GetCellRect(11, 1, second));
  EXPECT_EQ(first.left, 60);             // row 10 closes group 0
  CRect group;
  grid->GetGridRect(group);
  EXPECT_EQ(second.left, group.Width() + 60);  // row 11 opens group 1
  EXPECT_EQ(second.top, 27);
  // The third shown row of group 1, whatever column lies under the pointer.
  EXPECT_EQ(grid->GetCellFromPt(CPoint(group.Width() + 130, 27 + 2 * 20 + 5)), CQvCellId(13, 1));
}

TEST_F(PagedTest, AppendingFillsTheLastPageBeforeStartingANewOne) {
  MakePaged(1, 1 + 9);  // one page [1, 9] of 10 rows
  EXPECT_FALSE(grid->AppendToPages(1));
  EXPECT_EQ(Page(0), std::make_pair(1, 10));
  EXPECT_TRUE(grid->AppendToPages(1));
  ASSERT_EQ(grid->GetPageCount(), 2);
  EXPECT_EQ(Page(0), std::make_pair(1, 10));
  EXPECT_EQ(Page(1), std::make_pair(11, 11));
}

}  // namespace
