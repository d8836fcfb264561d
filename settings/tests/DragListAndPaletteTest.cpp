// The drag list's drop rule and line drawing, and the colour palette's table, keys, placement and
// what it reports to its owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/Desktop.h"
#include "settings/DropColorPalette.h"
#include "settings/QvDragListBox.h"

namespace {

// Fixture with a five-line drag list inside a real parent window. Each line's item data points at
// its own record, so a test can follow a record through a move independently of the line's text.
// The tests drive the list either by calling Dropped directly or by simulated mouse input, and
// then compare the resulting order.
struct DragListTest : ::testing::Test {
  CWnd parent;
  CQvDragListBox list;
  // Item data holds raw pointers into this vector, so it must not grow or shrink while the list
  // has lines.
  std::vector<DragListLineRecord> records{5};
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                CRect(0, 0, 300, 300), nullptr, 0));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY |
                                LBS_NOINTEGRALHEIGHT,
                            CRect(0, 0, 200, 200), &parent, 10008));
    for (int i = 0; i < 5; ++i) {
      records[i].text.Format("line%d", i);
      list.SetItemData(list.AddString(records[i].text), (DWORD_PTR)&records[i]);
    }
  }
  void TearDown() override {
    // Destroying the parent takes the child list window with it; the pump then drains what is
    // still queued before the next test.
    parent.DestroyWindow();
    platform::desktop::Pump();
  }
  // The result is in the list's client coordinates, which is what Dropped is given; mouse input
  // needs it converted to the screen first.
  CPoint PointOnLine(int line) {
    CRect r;
    list.GetItemRect(line, &r);
    return r.CenterPoint();
  }
  // Names each line by its record's index, found by pointer distance from the first record.
  // "12034" therefore means record 0 now sits third. One digit per line limits this to ten
  // records.
  std::string Order() {
    std::string order;
    for (int i = 0; i < list.GetCount(); ++i) order += (char)('0' + (reinterpret_cast<DragListLineRecord*>(list.GetItemData(i)) - records.data()));
    return order;
  }
};

// A dropped line goes in front of the line it is dropped on. Moving 0 onto 3 takes it out and puts
// it before 3, giving 1,2,0,3,4 with the selection at index 2. Moving 0 onto 1 would put it back
// where it was, so neither order nor selection changes.
TEST_F(DragListTest, DropsMoveTheLineWithItsRecordAndSelectIt) {
  struct Case {
    int from, onto;
    const char* order;
    int selected;
  } cases[] = {
      {0, 0, "01234", -1},  // onto itself
      {0, 1, "01234", -1},  // right below itself
      {0, 3, "12034", 2},
      {4, 1, "04123", 1},
  };
  for (const Case& c : cases) {
    // Clearing the selection first lets the -1 cases show that a drop without effect selects
    // nothing.
    list.SetCurSel(-1);
    // Back to the first order.
    while (list.GetCount()) list.DeleteString(0);
    for (int i = 0; i < 5; ++i) list.SetItemData(list.AddString(records[i].text), (DWORD_PTR)&records[i]);
    list.Dropped(c.from, PointOnLine(c.onto));
    EXPECT_EQ(Order(), c.order) << c.from << "->" << c.onto;
    EXPECT_EQ(list.GetCurSel(), c.selected) << c.from << "->" << c.onto;
  }
}

TEST_F(DragListTest, ADraggedLineLandsWhereTheMouseLetsGo) {
  namespace desk = platform::desktop;
  CPoint from = PointOnLine(0), onto = PointOnLine(3);
  list.ClientToScreen(&from);
  list.ClientToScreen(&onto);
  desk::MouseMove(from.x, from.y);
  desk::MouseDown();
  desk::MouseMove(from.x, from.y + 6);
  desk::MouseMove(onto.x, onto.y);
  desk::MouseUp();
  desk::Pump();
  EXPECT_EQ(Order(), "12034");
}

// The index counts eight cells to a row: 7 ends the first row, 8 starts the second, 17 is the
// second cell of the third. Values are COLORREFs with red in the low byte, so 0x0000FF is red, not
// blue.
TEST(DropColorPaletteTest, CellsRunRowByRowThroughTheTable) {
  // Spot values of the table: row 1 white to magenta tints, row 3 pure colours, the last cell.
  EXPECT_EQ(CQvDropColorPaletteControl::TableColour(0), 0xFFFFFFu);
  EXPECT_EQ(CQvDropColorPaletteControl::TableColour(7), 0xFFC0FFu);
  EXPECT_EQ(CQvDropColorPaletteControl::TableColour(8), 0xE0E0E0u);
  EXPECT_EQ(CQvDropColorPaletteControl::TableColour(17), 0x0000FFu);
  EXPECT_EQ(CQvDropColorPaletteControl::TableColour(18), 0x00C0FFu);
  EXPECT_EQ(CQvDropColorPaletteControl::TableColour(40), 0x000000u);
  EXPECT_EQ(CQvDropColorPaletteControl::TableColour(47), 0x400040u);
}

// Left and right step by 1 and up and down by 8, modulo 48 cells. Up from 3 gives 3 - 8 + 48 = 43,
// and down from 43 gives 51 - 48 = 3.
TEST(DropColorPaletteTest, ArrowsWrapAroundTheGrid) {
  CQvDropColorPaletteControl palette;
  palette.SetArea(CRect(0, 0, 176, 150));
  struct Case {
    int from;
    UINT key;
    int to;
  } cases[] = {
      {47, VK_RIGHT, 0}, {7, VK_RIGHT, 8}, {8, VK_LEFT, 7}, {0, VK_LEFT, 47},
      {3, VK_UP, 43},    {43, VK_DOWN, 3}, {10, VK_DOWN, 18},
  };
  for (const Case& c : cases) {
    // The selection is kept as a colour, not as an index, so the starting cell is set through its
    // table colour and the result is found by searching the cells.
    palette.m_selected = CQvDropColorPaletteControl::TableColour(c.from);
    palette.MoveSelection(c.key);
    EXPECT_EQ(palette.FindSelectedCell(), c.to) << c.from << " key " << c.key;
  }
  palette.m_selected = RGB(1, 2, 3);  // in no cell: the arrows start from the first
  EXPECT_EQ(palette.FindSelectedCell(), -1);
  palette.MoveSelection(VK_RIGHT);
  EXPECT_EQ(palette.FindSelectedCell(), 1);
}

TEST(DropColorPaletteTest, LayoutLeavesTheButtonRowAndCellsTileTheRest) {
  CQvDropColorPaletteControl palette;
  palette.m_bHideAfterPick = TRUE;
  palette.SetArea(CRect(0, 0, 176, 150));
  // The first and last cells pin down the whole grid. With 2 pixels free on each side, 172 remain
  // for eight columns, or 21.5 each, so the right edge at 174 also shows that rounding loses no
  // pixel.
  EXPECT_EQ(palette.m_cells[0].m_rect.top, 14);
  EXPECT_EQ(palette.m_cells[0].m_rect.left, 2);
  EXPECT_EQ(palette.m_cells[47].m_rect.right, 174);
  EXPECT_EQ(palette.m_cells[47].m_rect.bottom, palette.ButtonRowRect().top - 6);
  EXPECT_EQ(palette.ButtonRowRect().Height(), 18);
  // HitTest answers with a cell index for the grid and with a PART_ code for the two buttons.
  EXPECT_EQ(palette.HitTest(palette.m_cells[9].m_rect.CenterPoint()), 9);
  EXPECT_EQ(palette.HitTest(palette.LineStyleRect().CenterPoint()), CQvDropColorPaletteControl::PART_LINE_STYLE);
  EXPECT_EQ(palette.HitTest(palette.MoreColoursRect().CenterPoint()), CQvDropColorPaletteControl::PART_MORE_COLOURS);
}

// Below the first anchor, 120 + 150 = 270 fits. Below the second, 1020 + 150 passes 1040, so the
// popup's bottom meets the anchor's top. In the third, 1880 + 176 passes 1920, so the right edges
// are aligned instead. The last call passes 0 for the fourth argument, and the popup starts at the
// anchor's right edge.
TEST(DropColorPaletteTest, ThePopupOpensBelowOrAboveTheAnchorInsideTheWorkArea) {
  const CRect work(0, 0, 1920, 1040);
  const CSize client(176, 150);
  CRect below = CQvDropColorPaletteWnd::PlacePopup(CRect(100, 100, 140, 120), client, 1, WS_POPUP, work);
  EXPECT_EQ(below.top, 120);
  EXPECT_EQ(below.left, 100);
  CRect above = CQvDropColorPaletteWnd::PlacePopup(CRect(100, 1000, 140, 1020), client, 1, WS_POPUP, work);
  EXPECT_EQ(above.bottom, 1000);
  CRect right = CQvDropColorPaletteWnd::PlacePopup(CRect(1880, 100, 1910, 120), client, 1, WS_POPUP, work);
  EXPECT_EQ(right.right, 1910);
  CRect byRightEdge = CQvDropColorPaletteWnd::PlacePopup(CRect(100, 100, 140, 120), client, 0, WS_POPUP, work);
  EXPECT_EQ(byRightEdge.left, 140);
}

TEST(DropColorPaletteTest, AClickOnACellReportsItsColourToTheOwner) {
  namespace desk = platform::desktop;
  struct Owner : CWnd {
    std::vector<std::pair<UINT, COLORREF>> got;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      // Every message of the range is recorded, so the size checks below would also catch an
      // unexpected extra report.
      if (message >= WM_USER + 220 && message <= WM_USER + 224) got.push_back({message, (COLORREF)wParam});
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             CRect(0, 0, 400, 300), nullptr, 0));
  CQvDropColorPaletteWnd palette;
  ASSERT_TRUE(palette.CreatePalette(CRect(10, 10, 50, 30), RGB(1, 2, 3), &owner, TRUE, 1));
  desk::Pump();
  const CPoint cell = palette.Control().m_cells[17].m_rect.CenterPoint();
  desk::ClickClient(palette.m_hWnd, cell.x, cell.y);
  desk::Pump();
  ASSERT_EQ(owner.got.size(), 1u);
  EXPECT_EQ(owner.got[0].first, (UINT)WM_PALETTE_COLOUR_PICKED);
  EXPECT_EQ(owner.got[0].second, 0x0000FFu);
  EXPECT_FALSE(palette.IsWindowVisible()) << "hides after a pick";
  // The pick hid the popup, so it has to be shown and focused again before Escape can reach it.
  palette.ShowWindow(SW_SHOW);
  palette.SetFocus();
  desk::PressKey(VK_ESCAPE);
  desk::Pump();
  ASSERT_EQ(owner.got.size(), 2u);
  EXPECT_EQ(owner.got[1].first, (UINT)WM_PALETTE_CANCELLED);
  palette.DestroyWindow();
  owner.DestroyWindow();
  desk::Pump();
}

}  // namespace
