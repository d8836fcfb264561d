// The grid of a table over its cells' spans, against grids worked out by hand.
#include "info/editor/HtmlCellMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Row = std::vector<HtmlCellSpan>;

Row Spans(std::vector<int> colSpans) {
  Row row;
  for (int span : colSpans) row.push_back(HtmlCellSpan{span, 1});
  return row;
}

// The map is one flat vector, row after row. A cell puts its column span in its first slot and 0
// in the others it covers, so the row {2, 1} becomes 2 0 1.
TEST(HtmlCellMapTest, GridHoldsEachSpanAtItsFirstColumn) {
  // | a a | b |       2 0 1
  // | c | d | e |     1 1 1
  // | f f f |         3 0 0
  const std::vector<Row> rows = {Spans({2, 1}), Spans({1, 1, 1}), Spans({3})};
  // The first row sets the width, here 2 + 1 = 3, and the other rows are held to it.
  const int columns = CoveredColumns(rows[0]);
  ASSERT_EQ(columns, 3);
  std::vector<int> map;
  ASSERT_EQ(LayOutCellMap(rows, columns, map), kCellMapBuilt);
  const std::vector<int> expected = {2, 0, 1, 1, 1, 1, 3, 0, 0};
  EXPECT_EQ(map, expected);
}

TEST(HtmlCellMapTest, RefusesTablesItCannotRepresent) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    HtmlCellMapFault fault;
  };
  Row rowSpanned = Spans({1, 1});
  rowSpanned[1].nRowSpan = 2;
  const Case cases[] = {
      {"short row", {Spans({2, 1}), Spans({1, 1})}, kCellMapColumns},
      {"long row", {Spans({1, 1}), Spans({1, 1, 1})}, kCellMapColumns},
      {"row overshoots by a span", {Spans({1, 1}), Spans({1, 2})}, kCellMapColumns},
      {"cell spanning rows", {Spans({1, 1}), rowSpanned}, kCellMapRowSpan},
      {"cell spanning rows in row 0", {rowSpanned, Spans({1, 1})}, kCellMapRowSpan},
      {"first row without cells", {Row{}, Spans({1})}, kCellMapEmpty},
      {"no rows", {}, kCellMapEmpty},
  };
  for (const Case& c : cases) {
    // Starts with an entry, so the check for an empty map shows that a refusal clears it.
    std::vector<int> map = {7};
    const int columns = c.rows.empty() ? 0 : CoveredColumns(c.rows[0]);
    EXPECT_EQ(LayOutCellMap(c.rows, columns, map), c.fault) << c.what;
    EXPECT_TRUE(map.empty()) << c.what;
  }
  EXPECT_STREQ(CellMapFaultText(kCellMapColumns), "All rows must contain the same amount of columns!");
  EXPECT_STREQ(CellMapFaultText(kCellMapRowSpan), "Cells which span over multiple rows are NOT supported !");
  // An empty table has a fault code but no text, so a caller has to test for null before showing
  // one.
  EXPECT_EQ(CellMapFaultText(kCellMapEmpty), nullptr);
}

TEST(HtmlCellMapTest, CellAtColumnFindsStartOrCover) {
  const std::vector<int> spans = {2, 1, 3};  // columns 0-1, 2, 3-5
  struct Case { int column; bool cover; int index; };
  const Case cases[] = {
      {0, false, 0}, {2, false, 1}, {3, false, 2}, {1, false, -1}, {1, true, 0},
      {4, true, 2},  {5, false, -1}, {6, true, 2}, {7, true, 2},  {7, false, -1},
  };
  // Without cover a column matches just the cell that starts there, so column 1 gives -1; with
  // cover it gives cell 0, which spans 0-1. Columns past the end, 6 and 7, go to the last cell
  // when cover is set.
  for (const Case& c : cases)
    EXPECT_EQ(CellIndexAtColumn(spans, c.column, c.cover), c.index) << c.column << " " << c.cover;
  EXPECT_EQ(CellIndexAtColumn({}, 0, true), -1);
}

}  // namespace
