// Tables of the editor's document: the model (rows, cells, spans, the cell map) and the edits of
// rows, columns and cells that keep every row at the same number of grid columns.
#include "info/editor/HtmlTable.h"

#include <algorithm>
#include <vector>

#include "info/editor/HtmlCellMap.h"
#include "info/editor/HtmlDocument.h"
#include "info/editor/HtmlEditorWindows.h"
#include "info/editor/HtmlTagText.h"
#include "info/editor/HtmlText.h"
#include "foundation/RunLog.h"
#include "win32/web/HtmlDocument.h"

namespace htmltable {

// Spans above this are read as this: a page from outside must not make the cell map huge.
constexpr int kMaxSpan = 1000;
// Entries of the largest cell map built; a larger table is left as it is.
constexpr long long kMaxCellMapEntries = 4 << 20;

// Content of each cell made by InsertCell. The non-breaking space gives the paragraph a line of
// text, since an empty one would collapse.
const char kNewCellParagraph[] = "&nbsp;";

// Reads a span the lenient way: leading blanks are skipped and reading stops at the first
// character that is not a digit. "3px" gives 3, while a missing value, "0" or "-2" gives 1, so
// callers can add spans without testing them.
int SpanAttribute(IHtmlNode* cell, const wchar_t* name) {
  if (!cell) return 1;
  const std::wstring text = cell->GetAttribute(name);
  long value = 0;
  size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
  bool digits = false;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    digits = true;
    value = value * 10 + (text[i] - L'0');
    // Capping inside the loop keeps a long run of digits from overflowing: "12345" reaches 1234,
    // becomes 1000, and stays there.
    if (value > kMaxSpan) value = kMaxSpan;
  }
  return digits && value >= 1 ? int(value) : 1;
}

// One column span per cell in row order. Their sum is the row's width in grid columns: 1, 2, 1 is
// four columns from three cells.
std::vector<int> RowSpans(const CHtmlTableRow& row) {
  std::vector<int> spans;
  const int count = row.GetCellCount();
  for (int i = 0; i < count; ++i) spans.push_back(row.GetCell(i).GetColSpan());
  return spans;
}

bool IsCell(IHtmlNode* node) { return node && (node->Is(L"TD") || node->Is(L"TH")); }

}  // namespace htmltable

// ---- Table ----

CHtmlTable::CHtmlTable(IHtmlNode* element) : CHtmlElement(element) {
  // Set for a TABLE element only. The methods test it first, so a wrapper round some other element
  // changes nothing. It adds no reference, as the base class keeps the node alive.
  if (m_pElement && m_pElement->Is(L"TABLE")) m_pTable = m_pElement;
}

int CHtmlTable::GetRowCount() const { return m_pTable ? int(m_pTable->TableRows().size()) : 0; }

CHtmlTableRow CHtmlTable::GetRow(int index) const {
  if (!m_pTable || index < 0) return CHtmlTableRow();
  const std::vector<IHtmlNode*> rows = m_pTable->TableRows();
  return size_t(index) < rows.size() ? CHtmlTableRow(rows[index]) : CHtmlTableRow();
}

// The width of the first row stands for the whole table, which holds as long as the edits keep all
// rows equally wide. No rows means 0.
int CHtmlTable::GetColumnCount() const {
  const CHtmlTableRow first = GetRow(0);
  if (!first.IsValid()) return 0;
  int columns = 0;
  for (int span : htmltable::RowSpans(first)) columns += span;
  return columns;
}

CHtmlTableCell CHtmlTable::GetCellAt(int row, int column, BOOL coverIfNone) const {
  const CHtmlTableRow r = GetRow(row);
  return r.IsValid() ? r.GetCellAtColumn(column, coverIfNone) : CHtmlTableCell();
}

// On TRUE the caller owns map and must free it with delete[]. On FALSE map is null, though rows
// and columns are already filled in. Entry (r, c) is at r * columns + c.
BOOL CHtmlTable::BuildCellMap(int& rows, int& columns, int*& map) const {
  map = nullptr;
  rows = GetRowCount();
  columns = GetColumnCount();
  if (rows == 0 || columns == 0) return FALSE;
  std::vector<std::vector<HtmlCellSpan>> spans(rows);
  for (int r = 0; r < rows; ++r) {
    const CHtmlTableRow row = GetRow(r);
    const int count = row.GetCellCount();
    for (int i = 0; i < count; ++i) {
      const CHtmlTableCell cell = row.GetCell(i);
      spans[r].push_back(HtmlCellSpan{cell.GetColSpan(), cell.GetRowSpan()});
    }
  }
  // Starting from a fault sends a table over the size limit down the same failure path as a layout
  // that did not work out.
  HtmlCellMapFault fault = kCellMapEmpty;
  std::vector<int> grid;
  // Widened before multiplying, so that the product cannot overflow an int. 5000 rows of 1000
  // columns are 5,000,000 entries, above the limit of 4,194,304, and no map is built.
  if (static_cast<long long>(rows) * columns <= htmltable::kMaxCellMapEntries)
    fault = LayOutCellMap(spans, columns, grid);
  else
    WriteRunLog("HTML editor: a table of too many cells is left as it is");
  if (fault != kCellMapBuilt) {
    if (const char* text = CellMapFaultText(fault)) ShowHtmlEditorError(m_pMessageWnd, text);
    return FALSE;
  }
  map = new int[grid.size()];
  std::copy(grid.begin(), grid.end(), map);
  return TRUE;
}

// Returns the index that SetRules takes, so the two name lists must keep the same order. A missing
// or unknown value reads as 0, "all".
int CHtmlTable::GetRules() const {
  static const char* const kRules[4] = {"all", "rows", "cols", "none"};
  const CString rules = GetAttributeText("rules");
  for (int i = 0; i < 4; ++i)
    if (rules.CompareNoCase(kRules[i]) == 0) return i;
  return 0;
}

BOOL CHtmlTable::SetRules(int index) {
  static const char* const kRules[4] = {"all", "rows", "cols", "none"};
  return index >= 0 && index < 4 && m_pTable && SetAttribute("rules", kRules[index]);
}

BOOL CHtmlTable::SetBorder(LPCSTR border) { return m_pTable && SetAttribute("border", border); }
BOOL CHtmlTable::SetBorderColor(LPCSTR colour) { return m_pTable && SetAttribute("bordercolor", colour); }
BOOL CHtmlTable::SetBackgroundColor(LPCSTR colour) { return m_pTable && SetAttribute("bgcolor", colour); }
BOOL CHtmlTable::SetCellSpacing(LPCSTR spacing) { return m_pTable && SetAttribute("cellspacing", spacing); }
BOOL CHtmlTable::SetCellPadding(LPCSTR padding) { return m_pTable && SetAttribute("cellpadding", padding); }

// The defaults here and in the next two getters are what a browser uses when the attribute is
// absent, so a caller sees the effective value rather than an empty text.
CString CHtmlTable::GetCellSpacing() const {
  const CString text = GetAttributeText("cellspacing");
  return text.IsEmpty() ? CString("2") : text;
}

CString CHtmlTable::GetCellPadding() const {
  const CString text = GetAttributeText("cellpadding");
  return text.IsEmpty() ? CString("1") : text;
}

CString CHtmlTable::GetBorder() const {
  const CString text = GetAttributeText("border");
  return text.IsEmpty() ? CString("0") : text;
}

CString CHtmlTable::GetBorderColor() const {
  CString text = GetAttributeText("bordercolor");
  // One spelling for comparing: "#ff8000" comes back as "#FF8000".
  text.MakeUpper();
  return text;
}

CString CHtmlTable::GetBackgroundColor() const { return GetAttributeText("bgcolor"); }

CHtmlTableRow CHtmlTable::InsertRow(int index, int cellCount) {
  if (!m_pTable) return CHtmlTableRow();
  // Counted before the row is added: a new row at index 0 would itself be the first row, and
  // GetColumnCount would find no cells in it.
  if (cellCount < 0) cellCount = GetColumnCount();
  CHtmlTableRow row(m_pTable->InsertRow(index));
  if (!row.IsValid()) return row;
  for (int i = 0; i < cellCount; ++i) row.InsertCell(0);
  return row;
}

// Adds one grid column to each row, either as a new cell or by widening the cell that lies across
// it. A row that fails turns the result to 0, but the remaining rows are still done.
int CHtmlTable::InsertColumn(int column) {
  if (!m_pTable) return 0;
  int result = 1;
  const int rows = GetRowCount();
  for (int r = 0; r < rows; ++r)
    if (!GetRow(r).InsertCellAtColumn(column).IsValid()) result = 0;
  return result;
}

int CHtmlTable::DeleteColumn(int column) {
  if (!m_pTable) return 0;
  // The rows are taken first: the last cell of a row takes the whole table with it.
  std::vector<CHtmlTableRow> rows;
  for (IHtmlNode* row : m_pTable->TableRows()) rows.push_back(CHtmlTableRow(row));
  int result = 1;
  for (CHtmlTableRow& row : rows) {
    if (!row.DeleteCellAtColumn(column)) result = 0;
    // DeleteCellAtColumn removes the table once a row has lost its last cell. This wrapper's
    // reference keeps the node usable, so a missing parent shows that it is gone and the other
    // rows need no edit.
    if (!m_pTable->ParentNode()) break;  // the table went
  }
  return result;
}

BOOL CHtmlTable::DeleteRow(int index) {
  if (!m_pTable) return FALSE;
  const BOOL deleted = m_pTable->DeleteRow(index);
  if (!deleted) return FALSE;
  // A table without rows is removed whole. Otherwise the deleted row may have held the only cells
  // beginning in some column, and such columns are taken out.
  if (GetRowCount() == 0)
    RemoveNode(TRUE);
  else
    RemoveUncoveredColumns();
  return TRUE;
}

// Drops grid columns in which no cell of any row begins. If both rows of a table hold one cell of
// span 2, nothing begins in column 1, and deleting it brings both spans down to 1.
void CHtmlTable::RemoveUncoveredColumns() {
  int rows = 0, columns = 0;
  int* map = nullptr;
  if (!BuildCellMap(rows, columns, map)) return;
  // Runs from right to left, because the map is a snapshot: deleting a column shifts only those to
  // its right, which are already done.
  for (int col = columns - 1; col >= 0; --col) {
    bool begins = false;
    for (int r = 0; r < rows && !begins; ++r) begins = map[r * columns + col] != 0;
    if (!begins) DeleteColumn(col);
  }
  delete[] map;
}

// ---- Row ----

CHtmlTableRow::CHtmlTableRow(IHtmlNode* element) : CHtmlElement(element) {
  if (m_pElement && m_pElement->Is(L"TR")) m_pRow = m_pElement;
}

int CHtmlTableRow::GetCellCount() const { return m_pRow ? int(m_pRow->RowCells().size()) : 0; }

CHtmlTableCell CHtmlTableRow::GetCell(int index) const {
  if (!m_pRow || index < 0) return CHtmlTableCell();
  const std::vector<IHtmlNode*> cells = m_pRow->RowCells();
  return size_t(index) < cells.size() ? CHtmlTableCell(cells[index]) : CHtmlTableCell();
}

CHtmlTableCell CHtmlTableRow::GetCellAtColumn(int column, BOOL coverIfNone) const {
  // Turns a grid column into a cell index, which differ as soon as a cell spans: with spans 2, 1
  // the second cell stands at column 2.
  const int index = CellIndexAtColumn(htmltable::RowSpans(*this), column, coverIfNone != FALSE);
  return index >= 0 ? GetCell(index) : CHtmlTableCell();
}

int CHtmlTableRow::GetRowIndex() const { return m_pRow ? int(m_pRow->RowIndex()) : 0; }

BOOL CHtmlTableRow::DeleteCell(int index) { return m_pRow && m_pRow->DeleteCell(index); }

CHtmlTableCell CHtmlTableRow::InsertCell(int index) {
  if (!m_pRow) return CHtmlTableCell();
  CHtmlTableCell cell(m_pRow->InsertCell(index));
  if (cell.IsValid()) cell.SetParagraphHtml(htmltable::kNewCellParagraph);
  return cell;
}

// Makes the row one column wider at the given grid column. With spans 1, 3, 1, column 1 puts a new
// cell before the second one, column 2 widens that cell to 4, and column 5 appends. The returned
// cell is therefore not always a new one.
CHtmlTableCell CHtmlTableRow::InsertCellAtColumn(int column) {
  if (!m_pRow) return CHtmlTableCell();
  const int count = GetCellCount();
  int pos = 0;
  for (int i = 0; i < count; ++i) {
    CHtmlTableCell cell = GetCell(i);
    const int span = cell.GetColSpan();
    // Tested before the widening case: a cell that starts exactly at the column is pushed right
    // and keeps its span.
    if (pos == column) return InsertCell(i);
    // A cell across the column widens instead of being cut.
    if (pos < column && column < pos + span) {
      cell.SetColSpan(span + 1);
      return cell;
    }
    pos += span;
  }
  // No cell starts at or covers the column, so the new cell goes to the end of the row.
  return InsertCell(-1);
}

// Makes the row one column narrower. With spans 1, 3, 1, column 4 deletes the last cell, while
// column 2 only reduces the middle span to 2. A column past the end of the row gives FALSE.
BOOL CHtmlTableRow::DeleteCellAtColumn(int column) {
  if (!m_pRow) return FALSE;
  const int count = GetCellCount();
  int pos = 0;
  for (int i = 0; i < count; ++i) {
    CHtmlTableCell cell = GetCell(i);
    const int span = cell.GetColSpan();
    if (span == 1 && pos == column) {
      if (!m_pRow->DeleteCell(i)) return FALSE;
      if (GetCellCount() == 0) {
        // A table with an empty row cannot be edited any more: it goes whole.
        CHtmlElement table = FindAncestor("TABLE");
        if (table.IsValid()) table.RemoveNode(TRUE);
      }
      return TRUE;
    }
    if (span > 1 && pos <= column && column < pos + span) return cell.SetColSpan(span - 1);
    pos += span;
  }
  return FALSE;
}

// ---- Cell ----

CHtmlTableCell::CHtmlTableCell(IHtmlNode* element) : CHtmlElement(element) {
  // Header cells count as cells too, so TH and TD are handled alike in spans, merging and column
  // counts.
  if (htmltable::IsCell(m_pElement)) m_pCell = m_pElement;
}

int CHtmlTableCell::GetColSpan() const { return m_pCell ? htmltable::SpanAttribute(m_pCell, L"colspan") : 1; }

BOOL CHtmlTableCell::SetColSpan(int span) {
  // A cell covers at least one column, so 0 and negative spans are refused and the attribute stays
  // as it was.
  if (!m_pCell || span < 1) return FALSE;
  if (span == 1) {
    m_pCell->RemoveAttribute(L"colspan");  // one column is what a cell covers without it
    return TRUE;
  }
  CString text;
  text.Format("%d", span);
  return SetAttribute("colspan", text);
}

int CHtmlTableCell::GetRowSpan() const { return m_pCell ? htmltable::SpanAttribute(m_pCell, L"rowspan") : 1; }

int CHtmlTableCell::GetCellIndex() const {
  if (!m_pCell) return 0;
  const long index = m_pCell->CellIndex();
  // A negative index from the layer is reported as 0, the same answer as for an invalid cell.
  return index >= 0 ? int(index) : 0;
}

BOOL CHtmlTableCell::SetBackgroundColor(LPCSTR colour) { return m_pCell && SetAttribute("bgcolor", colour); }

CHtmlTableCell CHtmlTableCell::NextCell() const {
  if (!m_pCell) return CHtmlTableCell();
  for (IHtmlNode* n = m_pCell->NextSibling(); n; n = n->NextSibling())
    if (htmltable::IsCell(n)) return CHtmlTableCell(n);
  return CHtmlTableCell();
}

// Adds up the spans of the cells to the left: after cells of span 1 and 2 this one is at column 3.
// InsertCellAtColumn and DeleteCellAtColumn count the same way, so the result can be passed to
// them.
int CHtmlTableCell::GetColumn() const {
  if (!m_pCell) return 0;
  int column = 0;
  for (IHtmlNode* n = m_pCell->PreviousSibling(); n; n = n->PreviousSibling())
    if (htmltable::IsCell(n)) column += htmltable::SpanAttribute(n, L"colspan");
  return column;
}

// GetNode only lends the node. The temporary from FindAncestor lives to the end of the statement,
// by which time the new wrapper has its own reference.
CHtmlTableRow CHtmlTableCell::GetRow() const { return CHtmlTableRow(FindAncestor("TR").GetNode()); }

CHtmlTable CHtmlTableCell::GetTable() const { return CHtmlTable(FindAncestor("TABLE").GetNode()); }

int CHtmlTableCell::GetRowIndex() const { return GetRow().GetRowIndex(); }

// Splits the cell in two side by side while keeping all rows equally wide. A cell of one column
// needs an extra grid column; a wider one shares out the columns it has.
void CHtmlTableCell::SplitCell() {
  if (!m_pCell) return;
  const int col = GetColumn();
  const int span = GetColSpan();
  CHtmlTableRow row = GetRow();
  CHtmlTable table = GetTable();
  // col + span is always a cell boundary or the end of the row, so this makes a new cell and never
  // widens a neighbour.
  CHtmlTableCell added = row.InsertCellAtColumn(col + span);
  if (span == 1) {
    // The column is split in two: every other row's cell over it widens.
    const int rows = table.GetRowCount();
    const int self = row.GetRowIndex();
    for (int r = 0; r < rows; ++r) {
      // This row already grew by the added cell; widening here as well would make it one column
      // too wide.
      if (r == self) continue;
      CHtmlTableCell cover = table.GetCellAt(r, col, TRUE);
      if (cover.IsValid()) cover.SetColSpan(cover.GetColSpan() + 1);
    }
  } else if (added.IsValid()) {
    // The added cell gets the odd column: a span of 5 becomes 2 and 3, and the sum stays 5.
    SetColSpan(span / 2);
    added.SetColSpan(span - span / 2);
  }
}

// Joins the cell with its right neighbour, giving 1, or 0 when there is none. The neighbour's text
// and span are both read before it is removed.
int CHtmlTableCell::MergeRight() {
  CHtmlTableCell right = NextCell();
  if (!m_pCell || !right.IsValid()) return 0;
  const CString left = StripAffix(StripEnclosingTag(GetInnerHtml(), "P"), "&nbsp;", 1);
  const CString next = StripAffix(StripEnclosingTag(right.GetInnerHtml(), "P"), "&nbsp;", 0);
  // The stripped contents share one new paragraph, so "<P>a</P>" and "<P>b</P>" become
  // "<P>a&nbsp;b</P>" rather than two paragraphs below each other.
  SetInnerHtml("<P>" + left + "&nbsp;" + next + "</P>");
  const int span = GetColSpan() + right.GetColSpan();
  // The sum is held to the limit that SpanAttribute reads: 600 and 700 are written as 1000.
  SetColSpan(span > htmltable::kMaxSpan ? htmltable::kMaxSpan : span);
  right.RemoveNode(TRUE);
  CHtmlTable table = GetTable();
  // The merge may leave a column in which no cell begins any more; it is taken out here.
  if (table.IsValid()) table.RemoveUncoveredColumns();
  return 1;
}

BOOL CHtmlTableCell::SetParagraphHtml(LPCSTR text) {
  return m_pCell && SetInnerHtml(CString("<P>") + (text ? text : "") + "</P>");
}

// ---- Document: the table at the selection ----

CHtmlTableCell CHtmlDocument::GetSelectedCell() {
  CWnd* owner = HtmlEditorParentWindow(m_pOwner);
  const CHtmlElement element = GetSelectedElement(TRUE);
  const CString tag = element.IsValid() ? element.GetTagName() : CString();
  // A row, body or table as the selected element means that the selection reaches over several
  // cells. The names are in capitals because GetTagName returns them so.
  if (tag == "TR" || tag == "TBODY" || tag == "TABLE") {
    ShowHtmlEditorError(owner, "A selection spanning over multiple cells is not allowed.");
    return CHtmlTableCell();
  }
  CHtmlTableCell cell(element.FindAncestor("TD").GetNode());
  if (!cell.IsValid()) ShowHtmlEditorError(owner, "Please set the cursor into a table cell!");
  return cell;
}

void CHtmlDocument::InsertColumn(int after) {
  CHtmlTableCell cell = GetSelectedCell();
  if (!cell.IsValid()) return;
  CHtmlTable table = cell.GetTable();
  // Set before the edit, so that messages from building the cell map have a parent window.
  table.SetMessageWindow(HtmlEditorParentWindow(m_pOwner));
  // For a cell at column 2 with span 2, the new column goes in at 2, or at 4 with after set, which
  // is past the whole cell.
  table.InsertColumn(cell.GetColumn() + (after ? cell.GetColSpan() : 0));
}

void CHtmlDocument::InsertRow(int after) {
  CHtmlTableCell cell = GetSelectedCell();
  if (!cell.IsValid()) return;
  CHtmlTable table = cell.GetTable();
  table.SetMessageWindow(HtmlEditorParentWindow(m_pOwner));
  // The -1 asks for as many cells as the first row has grid columns, so a spanning cell there
  // yields several single ones in the new row.
  table.InsertRow(cell.GetRowIndex() + (after ? 1 : 0), -1);
}
