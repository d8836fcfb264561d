/*
 * Drives one CDrawRTable directly, with no pane around it, through the life a panel gives it.
 * Definitions go in through SetupTable, MoveTo lays them out, cell texts and used rows are set,
 * and Draw paints on a memory canvas. Results are read back as cell rectangles, recorded texts
 * with their colours, or single pixels. Keys, scrolling and the bytes of the quote request are
 * checked through return values and getters. Colours come from the shared public settings, so a
 * test that changes one has to put it back.
 */
#include "charts/rightpanels/DrawRTable.h"

#include "chartbase/RequesterIds.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "formula/ColorSetting.h"

#include "charts/rightpanels/tests/PanelFixture.h"

namespace {

class DrawRTableTest : public ::testing::Test {
 protected:
  // Runs before each test body, so the colour items can already be looked up by number when
  // definitions are built.
  void SetUp() override { GetPublicData()->BuildDefaultItems(); }

  // One value column, `rows` row labels, in `groups` groups; every row shows its value.
  static void Build(CDrawRTable& table, int rows, int groups, WORD valueFlags = 0x0A00) {
    // The setup only points at these two vectors, and both are gone when Build returns. The tests
    // go on using the table afterwards, so SetupTable must keep copies, not the pointers.
    std::vector<TableItemDef> rowDefs;
    for (int i = 0; i < rows; ++i) rowDefs.emplace_back(0, "行", valueFlags, 2, PanelColour(5), nullptr);
    std::vector<TableItemDef> columns{TableItemDef(0, "12345", 0x0300, 1, PanelColour(5), nullptr)};
    TableSetup setup;
    setup.wStyleBits = TABLE_LABELS;
    setup.nGroups = groups;
    setup.pFont = PanelFont(2003);
    setup.columns = &columns;
    setup.rows = &rowDefs;
    table.SetupTable(setup);
  }
};

TEST_F(DrawRTableTest, RowsFillTheFirstGroupThenTheNext) {
  const RECT area{0, 0, 300, 400};
  CDrawRTable table(&area);
  Build(table, 10, 2);
  EXPECT_EQ(table.GetRowsPerGroup(), 5);
  table.MoveTo(&area, nullptr);
  RECT row2, row7, row5;
  ASSERT_TRUE(table.GetCellRect(0, 2, &row2));
  ASSERT_TRUE(table.GetCellRect(0, 7, &row7));
  ASSERT_TRUE(table.GetCellRect(0, 5, &row5));
  // Content row 7 is the second group's third line: beside row 2, half the table to the right.
  EXPECT_EQ(row7.top, row2.top);
  EXPECT_EQ(row7.left - row2.left, (area.right - area.left) / 2);
  // Row 5 starts the second group at the top.
  RECT row0;
  table.GetCellRect(0, 0, &row0);
  EXPECT_EQ(row5.top, row0.top);
  // Outside the rows: an empty rectangle.
  RECT none;
  // Rows are numbered 0 to 9, which makes 10 the first index past the end.
  EXPECT_FALSE(table.GetCellRect(0, 10, &none));
  EXPECT_TRUE(IsRectEmpty(&none));
}

TEST_F(DrawRTableTest, TheFirstCharacterChoosesTheColourAndIsNotShown) {
  const RECT area{0, 0, 200, 120};
  CDrawRTable table(&area);
  std::vector<TableItemDef> rows{TableItemDef(0, "a", 0x0A00, 2, PanelColour(5), nullptr),
                                 TableItemDef(0, "b", 0x8A00, 2, PanelColour(5), nullptr),
                                 TableItemDef(0, "c", 0x0A00, 2, PanelColour(5), nullptr),
                                 TableItemDef(0, "d", 0x0A00, 2, PanelColour(5), nullptr),
                                 TableItemDef(0, "e", 0x0A00, 2, PanelColour(5), PanelColour(13))};
  std::vector<TableItemDef> columns{TableItemDef(0, "12345", 0x0300, 1, PanelColour(5), nullptr)};
  TableSetup setup;
  setup.wStyleBits = TABLE_LABELS;
  setup.columns = &columns;
  setup.rows = &rows;
  table.SetupTable(setup);
  table.MoveTo(&area, nullptr);
  // The first broker colour apart from the background (the settings' default is the background's).
  ColorSetting* broker = GetPublicData()->GetColorItem(136);
  ASSERT_NE(broker, nullptr);
  const COLORREF kept = broker->color;
  // Set before Draw, and compared below through the same setting. No fatal assertion stands
  // between here and the restore, so a failed check cannot leak this colour into later tests.
  broker->color = RGB(10, 20, 30);
  const char* values[] = {"+12.34", "-0.05", " 10", "~7", "-3"};
  for (int i = 0; i < 5; ++i) table.SetCellText(0, i, values[i]);
  // SetupTable leaves the used rows to the subclass.
  table.SetUsedRows(5);
  PanelCanvas canvas(200, 120);
  platform::DrawRecorder recorder;
  table.Draw(&canvas.dc, nullptr);
  const auto texts = DrawnTexts(recorder);
  // Finds a value by its text as drawn, without the code character, and takes the first match. The
  // five values must therefore differ from each other and from the labels. The fallback has a
  // non-zero top byte, which no RGB colour has, so a missing text also fails the comparison.
  auto colourOf = [&](const std::string& text) -> COLORREF {
    for (const auto& [t, c] : texts)
      if (t == text) return c;
    ADD_FAILURE() << "not drawn: " << text;
    return 0xFFFFFFFF;
  };
  EXPECT_EQ(colourOf("12.34"), *PanelColour(9));
  EXPECT_EQ(colourOf("-0.05"), *PanelColour(10));  // the minus stays under flag 0x8000
  EXPECT_EQ(colourOf("10"), *PanelColour(11));
  EXPECT_EQ(colourOf("7"), *PanelColour(136));
  EXPECT_EQ(colourOf("3"), *PanelColour(13));      // an item colour wins over the code
  broker->color = kept;
}

// The mark right of a value: a filled triangle up for a rise, down for a fall, and a small filled
// square in the level colour for a value without a direction (a tick neither at the bid nor the
// ask), never an empty outline.
TEST_F(DrawRTableTest, TheRightMarkOfALevelValueIsAFilledSquare) {
  const RECT area{0, 0, 200, 90};
  CDrawRTable table(&area);
  Build(table, 3, 1, 0x0A00 | ITEM_MARK_RIGHT);
  table.MoveTo(&area, nullptr);
  const char* values[] = {"+1513", "-1513", " 1513"};
  for (int i = 0; i < 3; ++i) table.SetCellText(0, i, values[i]);
  table.SetUsedRows(3);
  PanelCanvas canvas(200, 90);
  // Gives the pixels the table leaves unpainted a known colour before they are searched.
  canvas.dc.FillSolidRect(&area, *PanelColour(4));
  table.Draw(&canvas.dc, nullptr);
  // The mask clears the top byte of a pixel, so the value returned for points outside the area can
  // never match one.
  auto at = [&](int x, int y) -> COLORREF {
    return x < area.right && y < area.bottom ? ::GetPixel(canvas.dc.m_hDC, x, y) & 0xFFFFFF : 0xFFFFFFFF;
  };
  // The largest solid square of the colour whose corner lies in the row's cell.
  auto solidSquare = [&](int row, COLORREF colour) {
    // Grows a square from each corner by testing only the new right column and bottom row. At side
    // 2 it tests column x + 2 and row y + 2, and a full match makes side 3. Growth stops at 12.
    // The scan runs to the table's right edge, not the cell's, so a mark beyond the cell rectangle
    // still counts.
    RECT cell;
    if (!table.GetCellRect(0, row, &cell)) return 0;
    int best = 0;
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = cell.left; x < area.right; ++x) {
        int side = 0;
        for (bool solid = true; solid && side < 12;) {
          for (int k = 0; k <= side && solid; ++k)
            solid = at(x + side, y + k) == colour && at(x + k, y + side) == colour;
          if (solid) ++side;
        }
        best = std::max(best, side);
      }
    return best;
  };
  EXPECT_GE(solidSquare(0, *PanelColour(9)), 3) << "no rise triangle";
  EXPECT_GE(solidSquare(1, *PanelColour(10)), 3) << "no fall triangle";
  // A one-pixel outline would score only 1, so 5 proves a filled mark. The triangles above get a
  // lower limit because a slanted shape holds a smaller square than its own size.
  EXPECT_GE(solidSquare(2, *PanelColour(11)), 5) << "the level mark is not filled";
}

TEST_F(DrawRTableTest, AnEmptyCellShowsTheInvalidTextAndKeepsIt) {
  const RECT area{0, 0, 200, 60};
  CDrawRTable table(&area);
  Build(table, 2, 1);
  table.MoveTo(&area, nullptr);
  table.SetUsedRows(2);
  table.SetCellText(0, 0, "+1");
  PanelCanvas canvas(200, 60);
  platform::DrawRecorder recorder;
  table.Draw(&canvas.dc, nullptr);
  EXPECT_EQ(table.GetCellText(0, 1), InvalidText());
  bool shown = false;
  // The first character is the colour code and is not drawn, so it is cut off before comparing.
  // The text needs at least one character, or substr throws.
  for (const auto& [text, colour] : DrawnTexts(recorder)) shown |= text == std::string(InvalidText()).substr(1);
  EXPECT_TRUE(shown);
}

TEST_F(DrawRTableTest, AStretchColumnTakesTheRestButNotLessThanItsMinimum) {
  const RECT area{0, 0, 300, 40};
  CDrawRTable table(&area);
  std::vector<TableItemDef> rows{TableItemDef(0, "", 0x0000, 0, PanelColour(5), nullptr)};
  std::vector<TableItemDef> columns{TableItemDef(0, "0123456789", 0x0200, 0, PanelColour(5), nullptr),
                                    TableItemDef(0, "x", 0x0300, 0, PanelColour(5), nullptr)};
  TableSetup setup;
  setup.nColumns = 2;
  setup.nEdgeWidthX = 0;
  setup.columns = &columns;
  setup.rows = &rows;
  table.SetupTable(setup);
  const int first = table.GetColumnDefs()[0].nSize;
  table.MoveTo(&area, nullptr);
  EXPECT_EQ(table.GetColumnDefs()[1].nSize, 300 - table.GetColumnDefs()[0].nSize - 0);
  // Half the first column's width leaves first / 2 - first, a negative rest, so only the minimum
  // can keep the second column's size up.
  const RECT narrow{0, 0, first / 2, 40};
  table.MoveTo(&narrow, nullptr);
  EXPECT_GE(table.GetColumnDefs()[1].nSize, table.GetColumnDefs()[1].nMinSize);
  // Needed beside the check above, which a negative minimum would let through.
  EXPECT_GE(table.GetColumnDefs()[1].nSize, 0);
}

TEST_F(DrawRTableTest, KeysStopAtTheEdgesOfTheTable) {
  const RECT area{0, 0, 200, 200};
  CDrawRTable table(&area);
  Build(table, 6, 1);
  table.ClearStyleBits(0);
  table.SetStyleBits(TABLE_SELECTABLE);
  table.SetUsedRows(6);
  int column, row;
  table.GetSelection(&column, &row);
  ASSERT_EQ(row, 0);
  EXPECT_EQ(table.OnKeyDown(VK_UP, 1, 0, nullptr), 0);     // nothing above row 0
  EXPECT_EQ(table.OnKeyDown(VK_RIGHT, 1, 0, nullptr), 1);  // one group: the row stays
  table.GetSelection(&column, &row);
  EXPECT_EQ(row, 0);
  // Five presses go from row 0 to row 5; the other five must change nothing.
  for (int i = 0; i < 10; ++i) table.OnKeyDown(VK_DOWN, 1, 0, nullptr);
  table.GetSelection(&column, &row);
  EXPECT_EQ(row, 5);  // the last used row
}

TEST_F(DrawRTableTest, AScrollPositionPastTheCellsDrawsOnlyTheFrame) {
  const RECT area{0, 0, 200, 100};
  CDrawRTable table(&area);
  Build(table, 3, 1);
  table.SetUsedRows(3);
  table.SetCellText(0, 0, "+1");
  // With rows 0 to 2 in use, 3 is the first position with no row to show.
  table.SetScrollPos(0, 3);
  table.SetUsedRows(0);
  table.SetUsedRows(3);
  // Set again after the used rows went to 0 and back, so the cell surely holds a value and its
  // absence from the drawing comes from the scroll position.
  table.SetCellText(0, 0, "+1");
  PanelCanvas canvas(200, 100);
  platform::DrawRecorder recorder;
  table.Draw(&canvas.dc, nullptr);
  for (const auto& [text, colour] : DrawnTexts(recorder)) EXPECT_NE(text, "1");
}

TEST_F(DrawRTableTest, TheQuoteRequestNamesTheTableAndItsStock) {
  const RECT area{0, 0, 100, 100};
  CDrawRTable table(&area);
  EXPECT_EQ(table.MakeRequests(nullptr, 7, nullptr, 0, 0, nullptr, nullptr), nullptr);  // no stock yet
  CStockInfo stock;
  stock.m_code.wMarketType = 0x1101;
  // Exactly six characters without a terminator: with the two bytes of market type they make the
  // 8-byte code seen in the packet.
  memcpy(stock.m_code.szCode, "600000", 6);
  table.SetStocks(&stock, 1, nullptr);
  SHORT length = 0;
  BYTE* packet = table.MakeRequests(nullptr, 7, &length, 0, 0, nullptr, nullptr);
  ASSERT_NE(packet, nullptr);
  ASSERT_EQ(length, 28);
  // Low byte first: type 0x0201, the serial 7, four bytes for the requester, the stock's code, a
  // count of 1 and the code again, 20 + 8 = 28 bytes.
  const BYTE expected[28] = {0x01, 0x02, 7, 0, 0, 0, 0, 0, 0x01, 0x11, '6', '0', '0', '0', '0', '0',
                             1,    0,    0, 0, 0x01, 0x11, '6', '0', '0', '0', '0', '0'};
  // Bytes 4 to 7 are left out of both comparisons because the requester id is not a fixed number;
  // it is checked below against the id registered for this table.
  EXPECT_EQ(memcmp(packet, expected, 4), 0);
  EXPECT_EQ(memcmp(packet + 8, expected + 8, 20), 0);
  DWORD requester;
  memcpy(&requester, packet + 4, 4);
  EXPECT_EQ(requester, FindRequesterId(&table));
  // The packet belongs to the caller, who frees it as an array.
  delete[] packet;
}

}  // namespace
