// Local sorts (numbers, absolute numbers, texts in byte order, equal texts left in place, the focus
// following its stock), the clipboard record of the focus stock, pasting text into cells and the
// tab- and comma-separated text exports.
#include <cstring>

#include "grid/table/ColumnCatalogue.h"
#include "grid/tests/GridTestSupport.h"
#include "market/Records.h"
#include "display/Desktop.h"
#include "testing/TempFolder.h"

using gridtest::GridFixture;

namespace {

struct SortTest : GridFixture {
  // Five data rows below one header row, so the cells under test are rows 1 to 5; the code column
  // is fixed.
  void SetUp() override { Make(400, 300, {10058, 10047, 10049, 10050}, 5, 1); }
  // Starts at row 1 to leave the header out, and returns copies, so lists taken before and after a
  // click can be compared.
  std::vector<CString> ColumnTexts(int col) {
    std::vector<CString> texts;
    for (int r = 1; r < grid->GetRowCount(); ++r) texts.push_back(Text(r, col));
    return texts;
  }
  // Calls the grid's handler directly instead of sending mouse messages, so no test depends on
  // pixel positions.
  void ClickHeader(int col) { grid->OnFixedRowClick(CQvCellId(0, col), -1); }
};

TEST_F(SortTest, APriceColumnSortsByValueAscendingThenDescending) {
  Column(2, {"10.50", "9.80", "+11.00", "-1.00", " －"});
  ClickHeader(2);
  // The dash has no digits and takes the place a zero would: after -1.00 and before 9.80. A
  // leading plus does not disturb the value.
  EXPECT_EQ(ColumnTexts(2), (std::vector<CString>{"-1.00", " －", "9.80", "10.50", "+11.00"}));
  ClickHeader(2);
  EXPECT_EQ(ColumnTexts(2), (std::vector<CString>{"+11.00", "10.50", "9.80", " －", "-1.00"}));
}

TEST_F(SortTest, AbsoluteColumnsCompareMagnitudes) {
  *GetColumnDisplayFlags(10050) |= COLFLAG_ABS_SORT;
  // The flag is looked up by column id, not through this grid, so it is cleared again at the end
  // to keep it from later tests.
  Column(3, {"-5", "3", "-1", "4", "2"});
  ClickHeader(3);
  // Sorted by signed value, -5 would come first; by magnitude it is the largest and comes last,
  // its text unchanged.
  EXPECT_EQ(ColumnTexts(3), (std::vector<CString>{"-1", "2", "3", "4", "-5"}));
  *GetColumnDisplayFlags(10050) &= ~COLFLAG_ABS_SORT;
}

TEST_F(SortTest, ANameColumnSortsInDescendingByteOrderFirst) {
  Column(1, {"浦发银行", "ABC", "万科Ａ", "abc", "ABC"});
  ClickHeader(1);
  const auto texts = ColumnTexts(1);
  // Neighbours are compared with "greater or equal" because "ABC" occurs twice and gives 0.
  for (size_t i = 1; i < texts.size(); ++i)
    EXPECT_GE(strcmp(texts[i - 1], texts[i]), 0) << i;  // unsigned GBK bytes, largest first
}

TEST_F(SortTest, RowsOfEqualTextKeepTheirOrder) {
  // The sort key is the same in all rows, so these letters are what reveals whether two rows
  // changed places.
  Column(0, {"a", "b", "c", "d", "e"});
  Column(2, {"1.00", "1.00", "1.00", "1.00", "1.00"});
  ClickHeader(2);
  EXPECT_EQ(ColumnTexts(0), (std::vector<CString>{"a", "b", "c", "d", "e"}));
}

TEST_F(SortTest, TheFocusStaysOnItsRowAfterASort) {
  Column(0, {"a", "b", "c", "d", "e"});
  Column(2, {"5", "4", "3", "2", "1"});
  // Ascending order turns a to e into e to a, so "b" with key 4 moves from row 2 to row 4.
  grid->SetFocusCell(2, 2);  // "b"
  ClickHeader(2);
  EXPECT_EQ(Text(grid->GetFocusCell().row, 0), "b");
  EXPECT_EQ(grid->GetFocusCell().row, 4);
}

TEST_F(SortTest, AMemoColumnIsNotSorted) {
  *GetColumnDisplayFlags(10050) |= COLFLAG_MEMO;
  // Neither ascending nor descending, so a sort in either direction would show.
  Column(3, {"b", "a", "c", "e", "d"});
  ClickHeader(3);
  EXPECT_EQ(ColumnTexts(3), (std::vector<CString>{"b", "a", "c", "e", "d"}));
  *GetColumnDisplayFlags(10050) &= ~COLFLAG_MEMO;
}

TEST_F(SortTest, CopyPutsTheEightByteCodeOfTheFocusStockOnTheClipboard) {
  CStockInfo stock;
  // In memory the low byte comes first: 0x1101 is stored as 01 11, the first two of the eight
  // bytes compared below.
  stock.m_code.wMarketType = 0x1101;
  memcpy(stock.m_code.szCode, "600000", 6);
  grid->SetItemData(2, 1, reinterpret_cast<INT_PTR>(&stock));
  grid->SetFocusCell(2, 1);
  grid->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
  ASSERT_TRUE(::OpenClipboard(grid->m_hWnd));
  HANDLE data = ::GetClipboardData(CF_TEXT);
  ASSERT_NE(data, nullptr);
  ASSERT_GE(::GlobalSize(data), 8u);
  const BYTE* bytes = static_cast<const BYTE*>(::GlobalLock(data));
  // The literal is split because a hex escape takes in every hex digit that follows; unsplit,
  // "\x11" would run on into 600000.
  EXPECT_EQ(0, memcmp(bytes, "\x01\x11" "600000", 8));
  ::GlobalUnlock(data);
  ::CloseClipboard();
}

TEST_F(SortTest, PastedLinesGoToRowsAndFieldsToColumns) {
  grid->SetRowCount(9);
  grid->AddColumnById(10051);
  grid->AddColumnById(10052);
  grid->AddStyleFlags(GS_EDITABLE, FALSE);
  // Lies in the path of the blank pasted line, to tell clearing a cell from skipping it.
  grid->SetItemTextEx(6, 2, "old", 0, FALSE);
  const char text[] = "a, b\tc\r\n\r\nd";
  // Lines go to rows 5, 6 and 7 and fields to columns 2, 3 and 4. Comma and tab both separate
  // fields, and the blank after the comma is dropped. The length passed includes the terminating
  // zero.
  EXPECT_TRUE(grid->PasteIntoCell(5, 2, text, sizeof text));
  EXPECT_EQ(Text(5, 2), "a");
  EXPECT_EQ(Text(5, 3), "b");
  EXPECT_EQ(Text(5, 4), "c");
  EXPECT_EQ(Text(6, 2), "");
  EXPECT_EQ(Text(7, 2), "d");
  EXPECT_TRUE(grid->GetStyleWord() & GS_MODIFIED);
  *grid->GetCellStateRef(8, 2) |= GVIS_READONLY;
  // Row 8 is refused for its own read-only state while the grid is still editable; the last check
  // refuses a cell that took text before, once the grid's flag is gone.
  EXPECT_FALSE(grid->PasteIntoCell(8, 2, "x", 2));
  grid->RemoveStyleFlags(GS_EDITABLE);
  EXPECT_FALSE(grid->PasteIntoCell(5, 2, "x", 2));
}

// The saved text is what the cells show: no markup, no sign that only picks a price's colour, nothing
// for a cell marked empty, and no hidden column.
TEST_F(SortTest, TheSavedTextIsWhatTheGridShows) {
  grid->SetRowCount(3);
  Column(0, {"600000", "600001"});
  Column(1, {"浦发", "!x"});
  Column(2, {"-10.<sub>00</sub>", "+9.50"});
  Column(3, {"hidden", "hidden"});
  // Width zero is what makes a column hidden, both for the list of shown columns and for the two
  // exports.
  grid->SetColumnWidth(3, 0);
  EXPECT_EQ(grid->GetShownColumns(), (std::vector<int>{0, 1, 2}));
  platform::TempFolder folder;
  ASSERT_EQ(grid->SaveGridText(folder.Windows("grid.xls").c_str(), 1), 1);
  // The tab form ends each field with a tab, the last one too, while the comma form below puts
  // commas just between fields.
  EXPECT_EQ(folder.Read("grid.xls"), std::string("代码\t名称\t现价\t\r\n600000\t浦发\t10.00\t\r\n600001\t\t9.50\t\r\n"));
  ASSERT_TRUE(grid->SaveGridTextAs(folder.Windows("grid.csv").c_str()));
  EXPECT_EQ(folder.Read("grid.csv"), std::string("代码,名称,现价\r\n600000,浦发,10.00\r\n600001,,9.50\r\n"));
}

TEST_F(SortTest, TheGridTextIsSavedTabSeparatedWithCrLf) {
  grid->SetRowCount(2);
  Column(0, {"600000"});
  Column(1, {"浦发"});
  Column(2, {"10.00"});
  grid->DeleteColumn(3);
  platform::TempFolder folder;
  ASSERT_EQ(grid->SaveGridText(folder.Windows("grid.txt").c_str(), 0), 1);
  EXPECT_EQ(folder.Read("grid.txt"), std::string("代码\t名称\t现价\t\r\n600000\t浦发\t10.00\t\r\n"));
  // The comma form, and an existing file kept when the overwrite is declined.
  ASSERT_TRUE(grid->SaveGridTextAs(folder.Windows("grid.csv").c_str()));
  EXPECT_EQ(folder.Read("grid.csv"), std::string("代码,名称,现价\r\n600000,浦发,10.00\r\n"));
  // Changes the cell first, so that an overwrite would show up in the file.
  grid->SetItemTextEx(1, 0, "600001", 0, FALSE);
  // The key is queued before the call, as the question about overwriting is asked inside it and
  // waits for an answer.
  platform::desktop::PressKey('N');
  EXPECT_FALSE(grid->SaveGridTextAs(folder.Windows("grid.csv").c_str()));
  EXPECT_EQ(folder.Read("grid.csv"), std::string("代码,名称,现价\r\n600000,浦发,10.00\r\n"));
  // A picture that cannot be written is no success.
  EXPECT_FALSE(grid->SaveAsBitmap(folder.Windows("missing/folder/grid.bmp").c_str()));
  EXPECT_TRUE(grid->SaveAsBitmap(folder.Windows("grid.bmp").c_str()));
  // A bitmap file begins with the letters BM, which shows that a picture was written, though not
  // what it contains.
  EXPECT_EQ(folder.Read("grid.bmp").substr(0, 2), "BM");
}

}  // namespace
