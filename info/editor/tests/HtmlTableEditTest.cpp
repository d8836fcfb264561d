// Table model and table edits on a live document: each edit is checked by the table's HTML as the
// document serialises it, and the cell map against grids worked out by hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "info/editor/HtmlTable.h"
#include "info/editor/tests/EditedDocument.h"

namespace {

// The parser adds what the fragment leaves out, which is why the expected texts contain TBODY.
std::wstring Body(const wchar_t* content) { return std::wstring(L"<html><body>") + content + L"</body></html>"; }

// The grid columns each row of the table covers, counted from the serialised HTML's cells.
std::vector<int> CoveredColumnsByRow(CHtmlTable table) {
  std::vector<int> covered;
  for (int r = 0; r < table.GetRowCount(); ++r) {
    const CHtmlTableRow row = table.GetRow(r);
    int columns = 0;
    for (int i = 0; i < row.GetCellCount(); ++i) {
      // A missing colspan counts as one column. Reading the attribute directly keeps this count
      // independent of BuildCellMap, so a fault in the map cannot hide itself.
      const CString span = row.GetCell(i).GetAttributeText("colspan");
      columns += span.IsEmpty() ? 1 : atoi(span);
    }
    covered.push_back(columns);
  }
  return covered;
}

TEST(HtmlTableEditTest, CellMapOfALiveTable) {
  EditedDocument page(Body(L"<table><tr><td colspan=2>a</td><td>b</td></tr>"
                           L"<tr><td>c</td><td>d</td><td>e</td></tr></table>").c_str());
  CHtmlTable table(page.Element("TABLE"));
  ASSERT_TRUE(table.IsValid());
  EXPECT_EQ(table.GetRowCount(), 2);
  EXPECT_EQ(table.GetColumnCount(), 3);
  int rows = 0, columns = 0;
  int* map = nullptr;
  // On success the map is an array the caller owns and must free with delete[].
  ASSERT_TRUE(table.BuildCellMap(rows, columns, map));
  ASSERT_EQ(rows, 2);
  ASSERT_EQ(columns, 3);
  // The map runs row by row, rows * columns entries long. A cell writes its span at the column it
  // begins in and 0 at the columns it merely covers, so the first row, with spans 2 and 1, reads
  // 2, 0, 1.
  const int expected[6] = {2, 0, 1, 1, 1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(map[i], expected[i]) << i;
  delete[] map;
  // Wrappers of other kinds of element are invalid.
  EXPECT_FALSE(CHtmlTable(page.Element("TD")).IsValid());
  EXPECT_FALSE(CHtmlTableRow(page.Element("TABLE")).IsValid());
  EXPECT_FALSE(CHtmlTableCell(page.Element("TR")).IsValid());
}

TEST(HtmlTableEditTest, CellMapRefusalsTellTheUserAndChangeNothing) {
  struct Case { const wchar_t* table; const char* message; };
  // The first two tables have rows of 3 and 2 columns, in both orders, so neither a short nor a
  // long later row gets through. A table without rows, or with a row that has no cells, is refused
  // without a message, marked here by nullptr.
  const Case cases[] = {
      {L"<table><tr><td colspan=2>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>",
       "All rows must contain the same amount of columns!"},
      {L"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td colspan=2>d</td></tr></table>",
       "All rows must contain the same amount of columns!"},
      {L"<table><tr><td rowspan=2>a</td><td>b</td></tr><tr><td>c</td></tr></table>",
       "Cells which span over multiple rows are NOT supported !"},
      {L"<table></table>", nullptr},
      {L"<table><tr></tr></table>", nullptr},
  };
  for (const Case& c : cases) {
    EditedDocument page(Body(c.table).c_str());
    CHtmlTable table(page.Element("TABLE"));
    // A table with no rows still gives a valid wrapper; it is the map that is refused.
    ASSERT_TRUE(table.IsValid());
    table.SetMessageWindow(page.Window());
    const std::string before = page.Html("TABLE");
    BoxWatch boxes;
    int rows = 0, columns = 0;
    int* map = nullptr;
    EXPECT_FALSE(table.BuildCellMap(rows, columns, map));
    // A refusal leaves the pointer null, so there is nothing to free on this path.
    EXPECT_EQ(map, nullptr);
    // The same refusal stops the tidying of uncovered columns.
    table.RemoveUncoveredColumns();
    EXPECT_EQ(page.Html("TABLE"), before);
    if (c.message) {
      // One box comes from BuildCellMap and one from RemoveUncoveredColumns.
      ASSERT_EQ(boxes.Count(), 2u);
      EXPECT_EQ(boxes.Caption(0), "Error");
      EXPECT_TRUE(boxes.Said(c.message)) << c.message;
    } else {
      EXPECT_EQ(boxes.Count(), 0u);
    }
  }
}

TEST(HtmlTableEditTest, PropertyTextsOfTheTableDialog) {
  EditedDocument page(Body(L"<table rules=COLS bordercolor=#00ff00><tr><td>a</td></tr></table>"
                           L"<table><tr><td>b</td></tr></table>").c_str());
  CHtmlTable set(page.Element("TABLE"));
  CHtmlTable plain(page.Element("TABLE", 1));
  // Rules are read as a number, COLS being 2, and colours come back in upper case whatever the
  // page holds.
  EXPECT_EQ(set.GetRules(), 2);
  EXPECT_STREQ(set.GetBorderColor(), "#00FF00");
  // Unset attributes read as the browser's own defaults.
  EXPECT_EQ(plain.GetRules(), 0);
  EXPECT_STREQ(plain.GetCellSpacing(), "2");
  EXPECT_STREQ(plain.GetCellPadding(), "1");
  EXPECT_STREQ(plain.GetBorder(), "0");
  EXPECT_STREQ(plain.GetBackgroundColor(), "");
  // The chain stops at the first setter that fails, and the ASSERT then ends the test, since the
  // reads below rely on all of these values.
  ASSERT_TRUE(plain.SetRules(3) && plain.SetBorder("2") && plain.SetCellSpacing("4") && plain.SetCellPadding("5") &&
              plain.SetBackgroundColor("#ffffff") && plain.SetBorderColor("red"));
  // A number above 3 is refused and leaves the earlier setting in place.
  EXPECT_FALSE(plain.SetRules(4));
  EXPECT_EQ(plain.GetRules(), 3);
  EXPECT_STREQ(plain.GetCellSpacing(), "4");
  EXPECT_STREQ(plain.GetCellPadding(), "5");
  EXPECT_STREQ(plain.GetBorder(), "2");
  EXPECT_STREQ(plain.GetBorderColor(), "RED");
  // The element number counts through the whole document, so TD 1 is the only cell of the second
  // table, and its own cell and row index are both 0.
  CHtmlTableCell cell(page.Element("TD", 1));
  ASSERT_TRUE(cell.SetBackgroundColor("#123456"));
  EXPECT_STREQ(cell.GetAttributeText("bgcolor"), "#123456");
  EXPECT_EQ(cell.GetCellIndex(), 0);
  EXPECT_EQ(cell.GetRowIndex(), 0);
}

TEST(HtmlTableEditTest, CellAtColumnWalksTheSpans) {
  EditedDocument page(Body(L"<table><tr><td colspan=2>a</td><td>b</td><td colspan=3>c</td></tr></table>").c_str());
  CHtmlTableRow row(page.Element("TR"));
  struct Case { int column; BOOL cover; const char* text; };
  // Columns count from 0: a covers 0 and 1, b covers 2, c covers 3 to 5. With cover FALSE only a
  // cell that begins at the column is found, so column 1 gives none; with TRUE the cell lying over
  // it is taken, which is a. Column 7 is past the end and, with TRUE, gives the last cell.
  const Case cases[] = {{2, FALSE, "b"}, {1, FALSE, nullptr}, {1, TRUE, "a"}, {7, TRUE, "c"}, {3, FALSE, "c"}};
  for (const Case& c : cases) {
    const CHtmlTableCell cell = row.GetCellAtColumn(c.column, c.cover);
    EXPECT_EQ(cell.IsValid(), c.text != nullptr) << c.column;
    // The EXPECT above does not stop the test, so validity is asked again before the cell is read.
    if (c.text && cell.IsValid()) {
      EXPECT_STREQ(cell.GetInnerHtml(), c.text) << c.column;
    }
  }
}

// One edit: the table before, what is done to it, the table after (empty: the table is gone).
struct TableEdit {
  const char* what;
  const wchar_t* before;
  std::function<void(EditedDocument&)> edit;
  const char* after;
};

// Sets the caret in the text and climbs from the selected element to the enclosing TD, so the edit
// starts from a cell found through the selection. The caret stays there afterwards.
CHtmlTableCell CellWith(EditedDocument& page, const wchar_t* text) {
  page.CaretIn(text);
  return CHtmlTableCell(page.Doc().GetSelectedElement(TRUE).FindAncestor("TD"));
}

// Each edit must leave all rows covering the same number of columns, so a change in one row often
// shows up in others. Splitting c adds a column to its row, and a and e are widened to 2 to keep
// pace. Splitting a cell of span 3 needs no such help: 3 / 2 gives 1 for the old cell, the
// remaining 2 go to the new one, and the row still covers 3.
TEST(HtmlTableEditTest, EditsGiveTheExpectedHtml) {
  // InsertColumn and InsertRow take 1 for after or below the caret's cell and 0 for before or
  // above it. New cells are filled with a paragraph holding one &nbsp;. After deletions and
  // merges, columns in which no cell begins are dropped: once the row with b and c is gone, a
  // still spans 2 but nothing begins in column 1, so its colspan falls back to 1. Merging a with b
  // and c with d ends the same way, with two plain cells.
  const TableEdit edits[] = {
      {"column after the last cell (Ctrl+O)",
       L"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>",
       [](EditedDocument& p) { p.CaretIn(L"b"); p.Doc().InsertColumn(1); },
       "<TABLE><TBODY><TR><TD>a</TD><TD>b</TD><TD><P>&nbsp;</P></TD></TR>"
       "<TR><TD>c</TD><TD>d</TD><TD><P>&nbsp;</P></TD></TR></TBODY></TABLE>"},
      {"column before the first cell",
       L"<table><tr><td>a</td><td>b</td></tr></table>",
       [](EditedDocument& p) { p.CaretIn(L"a"); p.Doc().InsertColumn(0); },
       "<TABLE><TBODY><TR><TD><P>&nbsp;</P></TD><TD>a</TD><TD>b</TD></TR></TBODY></TABLE>"},
      {"column through a spanning cell widens it",
       L"<table><tr><td colspan=2>a</td></tr><tr><td>b</td><td>c</td></tr></table>",
       [](EditedDocument& p) { p.CaretIn(L"b"); p.Doc().InsertColumn(1); },
       "<TABLE><TBODY><TR><TD colspan=3>a</TD></TR>"
       "<TR><TD>b</TD><TD><P>&nbsp;</P></TD><TD>c</TD></TR></TBODY></TABLE>"},
      {"row below holds as many cells as the table has columns",
       L"<table><tr><td colspan=2>a</td><td>b</td></tr></table>",
       [](EditedDocument& p) { p.CaretIn(L"a"); p.Doc().InsertRow(1); },
       "<TABLE><TBODY><TR><TD colspan=2>a</TD><TD>b</TD></TR>"
       "<TR><TD><P>&nbsp;</P></TD><TD><P>&nbsp;</P></TD><TD><P>&nbsp;</P></TD></TR></TBODY></TABLE>"},
      {"row above",
       L"<table><tr><td>a</td></tr></table>",
       [](EditedDocument& p) { p.CaretIn(L"a"); p.Doc().InsertRow(0); },
       "<TABLE><TBODY><TR><TD><P>&nbsp;</P></TD></TR><TR><TD>a</TD></TR></TBODY></TABLE>"},
      {"split of a single cell widens the cells above and below",
       L"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr><tr><td>e</td><td>f</td></tr></table>",
       [](EditedDocument& p) { CellWith(p, L"c").SplitCell(); },
       "<TABLE><TBODY><TR><TD colspan=2>a</TD><TD>b</TD></TR>"
       "<TR><TD>c</TD><TD><P>&nbsp;</P></TD><TD>d</TD></TR>"
       "<TR><TD colspan=2>e</TD><TD>f</TD></TR></TBODY></TABLE>"},
      {"split of a cell of span 3 gives spans 1 and 2",
       L"<table><tr><td colspan=3>a</td></tr><tr><td>b</td><td>c</td><td>d</td></tr></table>",
       [](EditedDocument& p) { CellWith(p, L"a").SplitCell(); },
       "<TABLE><TBODY><TR><TD>a</TD><TD colspan=2><P>&nbsp;</P></TD></TR>"
       "<TR><TD>b</TD><TD>c</TD><TD>d</TD></TR></TBODY></TABLE>"},
      {"merge joins the texts over one blank and adds the spans",
       L"<table><tr><td><p>a&nbsp;</p></td><td colspan=2><p>&nbsp;b</p></td></tr>"
       L"<tr><td>c</td><td>d</td><td>e</td></tr></table>",
       [](EditedDocument& p) { EXPECT_EQ(CellWith(p, L"a").MergeRight(), 1); },
       "<TABLE><TBODY><TR><TD colspan=3><P>a&nbsp;b</P></TD></TR>"
       "<TR><TD>c</TD><TD>d</TD><TD>e</TD></TR></TBODY></TABLE>"},
      {"merge in every row leaves a column no cell begins in, and it goes",
       L"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>",
       [](EditedDocument& p) { CellWith(p, L"a").MergeRight(); CellWith(p, L"c").MergeRight(); },
       "<TABLE><TBODY><TR><TD><P>a&nbsp;b</P></TD></TR><TR><TD><P>c&nbsp;d</P></TD></TR></TBODY></TABLE>"},
      {"merge of the last cell of a row does nothing",
       L"<table><tr><td>a</td><td>b</td></tr></table>",
       [](EditedDocument& p) { EXPECT_EQ(CellWith(p, L"b").MergeRight(), 0); },
       "<TABLE><TBODY><TR><TD>a</TD><TD>b</TD></TR></TBODY></TABLE>"},
      {"column deleted through a spanning cell shrinks it",
       L"<table><tr><td colspan=2>a</td></tr><tr><td>b</td><td>c</td></tr></table>",
       [](EditedDocument& p) { EXPECT_EQ(CHtmlTable(p.Element("TABLE")).DeleteColumn(1), 1); },
       "<TABLE><TBODY><TR><TD>a</TD></TR><TR><TD>b</TD></TR></TBODY></TABLE>"},
      {"row deleted, and the column it alone began in goes",
       L"<table><tr><td colspan=2>a</td></tr><tr><td>b</td><td>c</td></tr></table>",
       [](EditedDocument& p) { EXPECT_TRUE(CHtmlTable(p.Element("TABLE")).DeleteRow(1)); },
       "<TABLE><TBODY><TR><TD>a</TD></TR></TBODY></TABLE>"},
      {"the only column deleted takes the table",
       L"<table><tr><td>a</td></tr><tr><td>b</td></tr></table>",
       [](EditedDocument& p) { CHtmlTable(p.Element("TABLE")).DeleteColumn(0); },
       ""},
      {"the last row deleted takes the table",
       L"<table><tr><td>a</td><td>b</td></tr></table>",
       [](EditedDocument& p) { EXPECT_TRUE(CHtmlTable(p.Element("TABLE")).DeleteRow(0)); },
       ""},
  };
  for (const TableEdit& e : edits) {
    EditedDocument page(Body(e.before).c_str());
    // Set up before the edit so that a message box raised by it is recorded; a permitted edit must
    // not show one.
    platform::ModalWatch watch;
    e.edit(page);
    EXPECT_EQ(page.Html("TABLE"), e.after) << e.what;
    EXPECT_TRUE(watch.met.empty()) << e.what;
    // What the document holds now reads back the same.
    if (*e.after) {
      EditedDocument again(Body(HtmlWide(e.after).c_str()).c_str());
      EXPECT_EQ(again.Html("TABLE"), e.after) << e.what;
    }
  }
}

TEST(HtmlTableEditTest, SelectionOutsideACellIsRefused) {
  struct Case { const char* what; std::function<void(EditedDocument&)> select; const char* message; };
  const Case cases[] = {
      {"caret outside any table", [](EditedDocument& p) { p.CaretIn(L"outside"); },
       "Please set the cursor into a table cell!"},
      {"selection over two cells", [](EditedDocument& p) { p.SelectTexts(L"a", L"b"); },
       "A selection spanning over multiple cells is not allowed."},
  };
  for (const Case& c : cases) {
    EditedDocument page(Body(L"<p>outside</p><table><tr><td>a</td><td>b</td></tr></table>").c_str());
    const std::string before = page.Html("TABLE");
    // The selection is made before the box watch starts, so the count below covers only the two
    // edits.
    c.select(page);
    BoxWatch boxes;
    page.Doc().InsertRow(1);
    page.Doc().InsertColumn(1);
    EXPECT_EQ(page.Html("TABLE"), before) << c.what;
    // Both edits check the selection for themselves, so each shows its own box.
    ASSERT_EQ(boxes.Count(), 2u) << c.what;
    EXPECT_EQ(boxes.Caption(0), "Error");
    EXPECT_TRUE(boxes.Said(c.message)) << c.what;
  }
}

// Any run of edits keeps every row at the table's number of columns; counted here from the
// cells' own colspan attributes, apart from the code's cell map.
TEST(HtmlTableEditTest, EditsKeepEveryRowAtTheSameColumns) {
  EditedDocument page(Body(L"<table><tr><td>a0</td><td>a1</td><td>a2</td></tr>"
                           L"<tr><td>b0</td><td>b1</td><td>b2</td></tr>"
                           L"<tr><td>c0</td><td>c1</td><td>c2</td></tr></table>").c_str());
  platform::ModalWatch watch;
  // A fixed seed gives the same run of edits each time, so the step number in a failure message
  // can be reached again.
  unsigned seed = 12345;
  // Unsigned arithmetic wraps by definition, so the overflow in the product is harmless. The upper
  // 16 bits are used because the low bits of such a generator repeat after few steps. n must not
  // be 0, as it is the divisor.
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int step = 0; step < 60; ++step) {
    // The table is looked up again at each step instead of carrying a wrapper over from before the
    // last edit.
    CHtmlTable table(page.Element("TABLE"));
    if (!table.IsValid()) break;
    const int rows = table.GetRowCount();
    // Row, cell and kind of edit are drawn in this order, and each draw advances the seed; adding
    // or moving a draw changes the whole run.
    const CHtmlTableRow row = table.GetRow(int(next(unsigned(rows))));
    const CHtmlTableCell cell = row.GetCell(int(next(unsigned(row.GetCellCount()))));
    CHtmlTableCell target = cell;
    switch (next(6)) {
      case 0: target.SplitCell(); break;
      case 1: target.MergeRight(); break;
      case 2: table.InsertColumn(cell.GetColumn()); break;
      // With rows + 1 possible positions, the new row can also land after the last one.
      case 3: table.InsertRow(int(next(unsigned(rows + 1))), -1); break;
      // Deleting the only column or the last row takes the table with it, as the edits above show.
      // Both deletions are therefore held back at one, or the validity check after the switch
      // would fail.
      case 4: if (table.GetColumnCount() > 1) table.DeleteColumn(cell.GetColumn()); break;
      case 5: if (rows > 1) table.DeleteRow(cell.GetRowIndex()); break;
    }
    CHtmlTable after(page.Element("TABLE"));
    ASSERT_TRUE(after.IsValid()) << step;
    const std::vector<int> covered = CoveredColumnsByRow(after);
    // Rows are compared with the first row, not with a fixed number, because the edits change the
    // table's width.
    for (int columns : covered) EXPECT_EQ(columns, covered[0]) << "step " << step << ": " << page.Html("TABLE");
  }
  EXPECT_TRUE(watch.met.empty());
}

}  // namespace
