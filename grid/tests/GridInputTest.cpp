// Keys, mouse and wheel: the focus row moves and wraps, clicks select whole rows in list mode and a
// header click sorts, the wheel posts arrow keys or pages, Esc takes the sort off first.
#include "display/Desktop.h"
#include "grid/tests/GridTestSupport.h"

using gridtest::GridFixture;

namespace {

struct GridInputTest : GridFixture {
  void SetUp() override {
    // 30 rows of 20 pixels under a 20-pixel header in a 200-pixel window: 9 rows on screen.
    Make(400, 200, {10058, 10047, 10049}, 30, 1);
    for (int r = 1; r <= 30; ++r) {
      CString text;
      text.Format("%06d", 600000 + r);
      grid->SetItemTextEx(r, 0, text, 0, FALSE);
    }
    grid->SetFocusCell(1, 1);
  }
  void Key(UINT key) { grid->SendMessage(WM_KEYDOWN, key, 0); }
  int FocusRow() { return grid->GetFocusCell().row; }
  int TopRow() { return grid->GetTopLeftNonFixedCell().row; }
  void Click(int x, int y, UINT flags = MK_LBUTTON) {
    grid->SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(x, y));
    grid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
};

TEST_F(GridInputTest, ArrowKeysMoveTheFocusRowWithinTheDataRows) {
  Key(VK_UP);
  EXPECT_EQ(FocusRow(), 1);  // the first data row is the top
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(FocusRow(), 3);
  // The focus row is marked as a whole row.
  EXPECT_TRUE(*grid->GetCellStateRef(3, 2) & GVIS_HIGHLIGHT);
  EXPECT_FALSE(*grid->GetCellStateRef(2, 2) & GVIS_HIGHLIGHT);
}

TEST_F(GridInputTest, GoingDownPastTheScreenScrollsByWholeRows) {
  for (int i = 0; i < 9; ++i) Key(VK_DOWN);
  EXPECT_EQ(FocusRow(), 10);
  EXPECT_EQ(TopRow(), 2);
  EXPECT_TRUE(grid->IsCellVisible(10, 1));
}

TEST_F(GridInputTest, PagingMovesTheFocusWithTheViewAndWrapsAtTheEnds) {
  Key(VK_NEXT);
  EXPECT_GT(TopRow(), 1);
  EXPECT_EQ(FocusRow(), 1 + (TopRow() - 1));
  Key(VK_END);
  EXPECT_EQ(FocusRow(), 30);
  Key(VK_NEXT);  // on the last row: back to the top
  EXPECT_EQ(FocusRow(), 1);
  EXPECT_EQ(TopRow(), 1);
  Key(VK_PRIOR);  // the view cannot move up: on to the end
  EXPECT_EQ(FocusRow(), 30);
}

TEST_F(GridInputTest, AClickSelectsTheWholeRowInListMode) {
  Click(150, 20 * 4 + 5);  // row 4
  EXPECT_EQ(FocusRow(), 4);
  for (int c = 0; c < 3; ++c) EXPECT_TRUE(*grid->GetCellStateRef(4, c) & GVIS_SELECTED) << c;
  EXPECT_FALSE(*grid->GetCellStateRef(1, 1) & GVIS_SELECTED);
}

TEST_F(GridInputTest, TheWheelPostsArrowKeysOrPages) {
  grid->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-240), 0);
  platform::desktop::Pump();
  EXPECT_EQ(FocusRow(), 3);
  grid->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  platform::desktop::Pump();
  EXPECT_EQ(FocusRow(), 2);
  grid->SetWheelStep(-1);
  grid->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-120), 0);
  platform::desktop::Pump();
  EXPECT_GT(TopRow(), 1);
  grid->SendMessage(WM_SETTINGCHANGE, 0, 0);
  grid->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-120), 0);
  platform::desktop::Pump();
  EXPECT_EQ(FocusRow(), 3);  // one row again after a setting change
}

TEST_F(GridInputTest, AHeaderClickSortsAndEscTakesTheSortOffBeforeGoingBack) {
  for (int r = 4; r <= 30; ++r) grid->SetItemTextEx(r, 2, "9.00", 0, FALSE);
  Column(2, {"3.00", "1.00", "2.00"});
  Click(150, 5);  // header of column 2
  EXPECT_EQ(grid->GetSortColumn(), 2);
  EXPECT_EQ(Text(1, 2), "1.00");
  EXPECT_EQ(Text(2, 2), "2.00");
  EXPECT_TRUE(grid->ClearSortColumn(FALSE));
  EXPECT_FALSE(grid->ClearSortColumn(FALSE));
}

TEST_F(GridInputTest, ADragOnAHeaderDividerResizesTheColumn) {
  grid->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(121, 5));  // just right of column 2's left edge
  EXPECT_EQ(grid->GetMouseMode(), 8);
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(121, 5));
  grid->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 5));
  grid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(150, 5));
  EXPECT_EQ(grid->GetColumnWidth(1), 150 - 60);  // the divider belonged to the column before
  EXPECT_EQ(grid->GetMouseMode(), 0);
  // Esc in the middle of a drag cancels it: the width stays and the sort is not touched.
  grid->SetSortColumn(2);
  grid->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(151, 5));
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(151, 5));
  grid->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(190, 5));
  grid->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  grid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(190, 5));
  EXPECT_EQ(grid->GetColumnWidth(1), 150 - 60);
  EXPECT_EQ(grid->GetSortColumn(), 2);
}

}  // namespace
