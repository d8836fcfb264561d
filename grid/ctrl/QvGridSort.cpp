// The grid's sorting, clipboard, text export and own-sector codes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "chartbase/PublicData.h"
#include "foundation/CodeInfo.h"
#include "grid/ctrl/QvGridCtrl.h"
#include "foundation/ProgramPaths.h"
#include "foundation/IniAccess.h"
#include "localdata/StoreFile.h"
#include "grid/table/ColumnCatalogue.h"
#include "market/CurrentFinance.h"
#include "market/FieldValues.h"
#include "market/Records.h"

namespace {

// Orders grid rows by cell text or stock lists by local values, moves cell text to and from the
// clipboard, writes the shown cells to a file, and keeps one set of sector codes. A header click
// goes through StepSortState and SortTextColumn to SortTextItems, whose comparisons depend on the
// m_nSortColumnFlags that SortTextColumn loads first. SortByLocalValues works on a stock list
// instead and leaves its numbers in m_sortCache, which GetCachedValue and IsServerSorted read.
// Both text exports take their columns from GetShownColumns and their cells from GetShownText.
bool IsLocalValueColumn(int id) { return (id >= 11151 && id <= 11159) || (id >= 11172 && id <= 11199); }

// The leading numeric part of a text as a number; 0 without one. Signs and blanks in front count.
double LeadingNumber(LPCSTR text) {
  while (*text == ' ') ++text;
  return atof(text);
}

// One map shared by every grid of the process, built on first use. Only the keys carry meaning;
// the values are stored as null. The 10 is the map's allocation block size, not a limit.
CMapStringToPtr& OwnBlockCodes() {
  static CMapStringToPtr codes(10);
  return codes;
}

// Holds a copy of the text beside the stock, so the sort compares plain buffers. Texts longer than
// 63 bytes are compared by their first 63.
struct TextRecord {
  CStockInfo* stock;
  char text[64];
};

}  // namespace

// ---- sorting ----

void CQvGridCtrl::StepSortState(int col, int direction) {
  // -1 asks for a step: a repeated click on the same column flips the order, another column starts
  // at 1. Any other value is taken as the order itself and m_nSortColumn stays as it is.
  if (direction != -1) {
    m_bSortAscending = (BYTE)direction;
  } else if (col == m_nSortColumn) {
    m_bSortAscending = !m_bSortAscending;
  } else {
    m_bSortAscending = 1;
    m_nSortColumn = (short)col;
  }
}

void CQvGridCtrl::OnFixedRowClick(const CQvCellId& cell, int direction) {
  // Outside list mode a header click selects instead of sorting; the mouse mode is 1 over the
  // fixed columns and 2 elsewhere.
  if (!(m_dwStyle & GS_LIST_MODE)) {
    m_nMouseMode = cell.col < m_nFixedCols ? 1 : 2;
    OnSelecting(cell);
    return;
  }
  if (!(m_dwStyle & GS_SORT) || !IsValid(cell)) return;
  HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  StepSortState(cell.col, direction);
  SortTextColumn(m_nSortColumn, m_bSortAscending, TRUE);
  OnSortColumnChanged();
  InvalidateGrid();
  ::SetCursor(previous);
}

// Sorting exchanges cell objects between rows, so the focused cell is remembered by its pointer
// and looked up again afterwards. Returns FALSE when nothing was sorted: no column record, hidden
// window, memo column, or fewer than two rows to order.
BOOL CQvGridCtrl::SortTextColumn(int col, int direction, BOOL keepFocus) {
  CQvGridColumn* column = GetColumnRecord(col);
  if (column == nullptr || !::IsWindow(m_hWnd) || !IsWindowVisible()) return FALSE;
  // CompareItemText reads these flags, so they must be set before SortTextItems runs.
  m_nSortColumnFlags = column->GetFlags();
  if (m_nSortColumnFlags & COLFLAG_MEMO) return FALSE;
  // The selection is kept by row and column, so it is dropped before other content moves into
  // those rows.
  SelectCells(-1, -1, -1, -1, FALSE);
  const CQvCellId oldFocus = m_focus;
  const CQvGridCell* focusCell = GetCell(m_focus.row, m_focus.col);
  const CQvCellId top = GetTopLeftNonFixedCell();
  const BOOL sorted = SortTextItems(col, direction, m_nFixedRows, -1);
  if (IsValid(oldFocus) && keepFocus && sorted && !m_bPaged) {
    const int h = FindRowOfCell(focusCell, oldFocus.col);
    if (h >= 0) {
      // The row follows the cell, but the column is the one last clicked, kept out of the fixed
      // columns.
      m_focus = CQvCellId(std::max(h, m_nFixedRows), std::max(m_clickDown.col, m_nFixedCols));
      m_prevSelected.RemoveAll();
      MarkRow(h);
      // Keeps the focused row at its old distance from the top of the view. With focus on row 12
      // and row 10 on top, d is 2; if the cell lands on row 30 the call is ScrollToRow(30, 3). A
      // distance that is below 1 or not smaller than the new row falls back to 0.
      int d = IsValid(top) ? oldFocus.row - top.row : 0;
      if (d < 1 || d >= h) d = 0;
      ScrollToRow(h, d + 1);
      m_clickDown.row = h;
      return sorted;
    }
  }
  // Reached when the sort did nothing, the grid is paged, the caller does not keep the focus, or
  // the cell was not found: the focus then stays on the same row number, whatever that row now
  // holds.
  m_focus = CQvCellId(std::max(oldFocus.row, m_nFixedRows), std::max(m_clickDown.col, m_nFixedCols));
  MarkRow(m_focus.row);
  return sorted;
}

// Quicksort in place over rows lo to hi, both included; hi of -1 stands for the last row. Rows
// with equal text may end up in a different order among themselves.
BOOL CQvGridCtrl::SortTextItems(int col, int direction, int lo, int hi) {
  if (col < 0 || col >= m_nCols) return FALSE;
  if (hi == -1) hi = m_nRows - 1;
  if (lo >= hi) return FALSE;
  // Recursion only on the smaller side keeps the stack shallow whatever the data.
  while (lo < hi) {
    // A copy, because the exchanges below can move the middle row's cell while the pass still
    // compares against it.
    const CString pivot = GetItemText((lo + hi) / 2, col);
    int i = lo, j = hi;
    while (i <= j) {
      if (direction) {
        while (i < hi && CompareItemText(GetItemText(i, col), pivot) > 0) ++i;
        while (j > lo && CompareItemText(GetItemText(j, col), pivot) < 0) --j;
      } else {
        while (i < hi && CompareItemText(GetItemText(i, col), pivot) < 0) ++i;
        while (j > lo && CompareItemText(GetItemText(j, col), pivot) > 0) --j;
      }
      if (i <= j) {
        // Equal cells are not exchanged, yet both indexes still advance below, so a column of
        // identical texts also ends the pass.
        if (CompareItemText(GetItemText(i, col), GetItemText(j, col)) != 0) {
          auto* a = static_cast<CQvGridRow*>(m_rows[i]);
          auto* b = static_cast<CQvGridRow*>(m_rows[j]);
          // The row objects stay where they are and trade cell pointers column by column; the
          // height is kept outside them and has to be moved separately.
          for (int c = 0; c < m_nCols; ++c) {
            CObject* cell = a->GetAt(c);
            a->SetAt(c, b->GetAt(c));
            b->SetAt(c, cell);
          }
          const DWORD h = m_rowHeights[i];
          m_rowHeights[i] = m_rowHeights[j];
          m_rowHeights[j] = h;
        }
        ++i;
        --j;
      }
    }
    // Rows between j and i are already in place. With lo 0, hi 9, j 2 and i 4 the left part is
    // smaller, so rows 0 to 2 are sorted by the call and the loop goes on with 4 to 9.
    if (j - lo < hi - i) {
      if (lo < j) SortTextItems(col, direction, lo, j);
      lo = i;
    } else {
      if (i < hi) SortTextItems(col, direction, i, hi);
      hi = j;
    }
  }
  return TRUE;
}

int CQvGridCtrl::CompareItemText(LPCSTR a, LPCSTR b) {
  // Numbers answer with the opposite sign to texts: 5 against 3 gives -1, while "b" against "a"
  // gives 1. SortTextItems with a nonzero direction therefore puts 3 before 5. Only the leading
  // number counts, so "5a" and "5b" are equal here.
  if (m_nSortColumnFlags & (COLFLAG_NUMBER | COLFLAG_FLOAT)) {
    double x = LeadingNumber(a), y = LeadingNumber(b);
    if (m_nSortColumnFlags & COLFLAG_ABS_SORT) x = fabs(x), y = fabs(y);
    if (x == y) return 0;
    return x > y ? -1 : 1;
  }
  const int result = strcmp(a, b);  // unsigned byte order, as GBK code bytes
  return result < 0 ? -1 : result > 0 ? 1 : 0;
}

// Compares object addresses, not contents, so two cells with the same text are not confused. Fixed
// rows are not searched, a column out of range is taken as 0, and -1 means not found.
int CQvGridCtrl::FindRowOfCell(const CQvGridCell* cell, int col) const {
  if (col < 0 || col >= m_nCols) col = 0;
  for (int r = m_nFixedRows; r < m_nRows; ++r)
    if (GetCell(r, col) == cell) return r;
  return -1;
}

// Also forgets the column id, so the next SortByLocalValues cannot take its shortcut and has to
// build the values again.
void CQvGridCtrl::FreeLocalSortOrder() {
  delete[] m_sortCache.values;
  m_sortCache.values = nullptr;
  m_sortCache.count = 0;
  m_sortCache.skipped = 0;
  m_sortCache.lastDirection = -1;
  m_sortCache.columnId = -1;
}

// Returns FALSE when no column was sorted. The cached column id is kept here, unlike in
// FreeLocalSortOrder.
BOOL CQvGridCtrl::ClearSortColumn(BOOL redraw) {
  if (m_nSortColumn == -1) return FALSE;
  m_nSortColumn = -1;
  delete[] m_sortCache.values;
  m_sortCache.values = nullptr;
  m_sortCache.count = 0;
  m_sortCache.skipped = 0;
  m_sortCache.lastDirection = -1;
  if (redraw) InvalidateGrid();
  return TRUE;
}

BOOL CQvGridCtrl::IsColumnSortable(int, int col) {
  CQvGridColumn* column = GetColumnRecord(col);
  // A column without a record counts as sortable; only the three ids below are refused.
  if (column == nullptr) return TRUE;
  const int id = column->GetId();
  return id != 10073 && id != 10075 && id != 10076;
}

BOOL CQvGridCtrl::IsServerSorted() {
  if (m_nSortColumn == -1) return FALSE;
  CQvGridColumn* column = GetColumnRecord(m_nSortColumn);
  // A missing record gives -1, which equals the cached id after FreeLocalSortOrder and so answers
  // FALSE. Otherwise the answer is TRUE when the sorted column is not the one SortByLocalValues
  // last took.
  const int id = column ? column->GetId() : -1;
  return id != m_sortCache.columnId;
}

// Reorders the given list in place. The returned array belongs to m_sortCache and is replaced by
// the next value sort, so callers must not delete or keep it. Columns that are neither local
// values nor name or code give null and leave the list alone.
const CQvGridCtrl::SortValue* CQvGridCtrl::SortByLocalValues(CPtrArray* stocks, int columnId, int direction) {
  if (stocks == nullptr) return nullptr;
  const bool values = IsLocalValueColumn(columnId);
  const bool texts = columnId == COLID_NAME || columnId == COLID_CODE;
  // The size has to match stocks plus placeholders, for example 50 cached values and 1 skipped
  // entry against a list of 51. Only the size is compared, not the entries.
  const bool changed = columnId != m_sortCache.columnId || stocks->GetSize() != m_sortCache.count + m_sortCache.skipped;
  if (!changed && direction == m_sortCache.lastDirection && values) return m_sortCache.values;
  if (!values && !texts) return nullptr;
  m_sortCache.list = stocks;
  m_sortCache.columnId = columnId;
  // The leading entries stand for the fixed rows. They are left out of the sort and put back as
  // nulls, so list positions keep matching row numbers.
  const int skip = std::min<int>(m_nFixedRows, (int)stocks->GetSize());
  std::vector<CStockInfo*> entries;
  for (INT_PTR i = skip; i < stocks->GetSize(); ++i) entries.push_back(static_cast<CStockInfo*>(stocks->GetAt(i)));
  m_sortCache.skipped = skip;
  if (entries.empty()) return nullptr;
  const bool ascending = direction != 0;
  if (values) {
    delete[] m_sortCache.values;
    m_sortCache.values = new SortValue[entries.size()];
    m_sortCache.count = (int)entries.size();
    for (size_t i = 0; i < entries.size(); ++i) {
      SortValue& v = m_sortCache.values[i];
      v.stock = entries[i];
      v.value = -2147483648.0;  // the invalid marker
      // A null entry keeps the marker, which lies below every real value, since a value that low
      // becomes 0 below.
      if (v.stock == nullptr) continue;
      const CurrentFinance* finance = FindFinanceRecord(&v.stock->m_code);
      double value = finance ? GetExtraFieldValue(finance, columnId) : 0;
      // The second test is true only for NaN. A NaN would break the strict ordering that
      // stable_sort requires.
      if (value <= -2147483648.0 || value != value) value = 0;
      v.value = value;
    }
    // Stocks with equal values keep the order they had in the list, in both directions.
    std::stable_sort(m_sortCache.values, m_sortCache.values + m_sortCache.count,
                     [ascending](const SortValue& a, const SortValue& b) {
                       return ascending ? a.value < b.value : a.value > b.value;
                     });
    stocks->RemoveAll();
    for (int i = 0; i < skip; ++i) stocks->Add(nullptr);
    for (int i = 0; i < m_sortCache.count; ++i)
      if (m_sortCache.values[i].stock) stocks->Add(m_sortCache.values[i].stock);
  } else {
    std::vector<TextRecord> records(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      records[i].stock = entries[i];
      memset(records[i].text, 0, sizeof records[i].text);
      if (entries[i] == nullptr) continue;
      const CString text = columnId == COLID_NAME ? entries[i]->GetName() : entries[i]->GetCode();
      // Copies at most 63 bytes; the zeroed last byte ends a longer text.
      strncpy(records[i].text, text, sizeof records[i].text - 1);
    }
    std::stable_sort(records.begin(), records.end(), [ascending](const TextRecord& a, const TextRecord& b) {
      const int c = strcmp(a.text, b.text);
      return ascending ? c < 0 : c > 0;
    });
    stocks->RemoveAll();
    for (int i = 0; i < skip; ++i) stocks->Add(nullptr);
    for (const auto& record : records) stocks->Add(record.stock);
    // A text sort has no numbers to offer: with a count of 0, GetCachedValue answers 0 for any
    // index.
    m_sortCache.count = 0;
  }
  m_sortCache.lastDirection = direction;
  return m_sortCache.values;
}

// The index counts from the first stock after the fixed-row placeholders. Passing the stock guards
// against a list whose order has changed since: a mismatch gives 0, which a caller cannot tell
// from a real 0.
double CQvGridCtrl::GetCachedValue(int index, const CStockInfo* stock) const {
  if (index < 0 || index >= m_sortCache.count || m_sortCache.values == nullptr) return 0;
  if (stock != nullptr && m_sortCache.values[index].stock != stock) return 0;
  return m_sortCache.values[index].value;
}

// ---- clipboard ----

BOOL CQvGridCtrl::CreateClipboardData(std::string& bytes) {
  CStockInfo* stock = GetFocusStock();
  if (stock == nullptr) return FALSE;
  // The raw bytes of the code record, not a printable text; the explicit length keeps zero bytes
  // inside it.
  bytes.assign(reinterpret_cast<const char*>(&stock->m_code), sizeof(CodeInfo));
  return TRUE;
}

void CQvGridCtrl::OnEditCopy() {
  std::string bytes;
  if (!CreateClipboardData(bytes)) return;
  // One more zeroed byte: what goes on the clipboard as text is terminated.
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size() + 1);
  if (memory == nullptr) return;
  memcpy(::GlobalLock(memory), bytes.data(), bytes.size());
  ::GlobalUnlock(memory);
  if (!::OpenClipboard(m_hWnd)) {
    ::GlobalFree(memory);
    return;
  }
  ::EmptyClipboard();
  // On success the system owns the memory and it must not be freed here; only a refused block is
  // still ours.
  if (!::SetClipboardData(CF_TEXT, memory)) ::GlobalFree(memory);
  ::CloseClipboard();
}

void CQvGridCtrl::OnEditCut() {
  if (!(m_dwStyle & GS_EDITABLE)) return;
  std::string bytes;
  // Only tests that there is something to copy, so nothing is cleared otherwise; OnEditCopy builds
  // its own bytes.
  if (!CreateClipboardData(bytes)) return;
  OnEditCopy();
  ClearSelectedCells();
}

void CQvGridCtrl::OnEditPaste() {
  if (!(m_dwStyle & GS_EDITABLE)) return;
  CQvCellId target = m_focus;
  if (!IsValid(target)) target = GetTopLeftNonFixedCell();
  // OpenClipboard is tested last, so an early return never leaves the clipboard open.
  if (!IsValid(target) || !::IsClipboardFormatAvailable(CF_TEXT) || !::OpenClipboard(m_hWnd)) return;
  if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
    // The block can be larger than its text; PasteIntoCell stops at the first zero byte within
    // this size. The handle stays the clipboard's and is only locked.
    const SIZE_T size = ::GlobalSize(data);
    if (const char* text = static_cast<const char*>(::GlobalLock(data))) {
      PasteIntoCell(target.row, target.col, text, (int)size);
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
}

// Lines go to successive rows, and fields split at tabs or commas go to successive columns.
// "a\tb\nc" pasted at row 2, column 1 puts a in (2,1), b in (2,2) and c in (3,1). What would pass
// the last row or column is dropped, and separators in a row count as one.
BOOL CQvGridCtrl::PasteIntoCell(int row, int col, LPCSTR data, int length) {
  if (!IsValid(row, col) || !IsCellEditable(row, col) || data == nullptr) return FALSE;
  const int size = (int)strnlen(data, (size_t)std::max(length, 0));
  CString text(data, size);
  int r = row;
  int start = 0;
  while (start <= text.GetLength() && r < m_nRows) {
    int end = text.Find('\n', start);
    const bool more = end >= 0;
    CString line = more ? text.Mid(start, end - start) : text.Mid(start);
    // An empty line in the middle becomes one blank field, which clears the first cell of its row.
    // The empty rest after a closing line break gives no field and writes nothing.
    if (line.IsEmpty() && more) line = " ";
    CStringArray fields;
    for (int at = 0; at < line.GetLength();) {
      while (at < line.GetLength() && strchr("\t,\n", line[at])) ++at;
      int stop = at;
      while (stop < line.GetLength() && !strchr("\t,\n", line[stop])) ++stop;
      if (stop > at) fields.Add(line.Mid(at, stop - at));
      at = stop;
    }
    for (INT_PTR k = 0; k < fields.GetSize() && col + k < m_nCols; ++k) {
      CString field = fields[k];
      // Also removes the carriage return that a Windows line end leaves on the last field.
      field.Trim();
      SetItemTextEx(r, col + (int)k, field, 4, FALSE);
      if (int* state = GetCellStateRef(r, col + (int)k)) *state &= ~GVIS_SELECTED;
      m_dwStyle |= GS_MODIFIED;
    }
    ++r;
    if (!more) break;
    start = end + 1;
  }
  InvalidateGrid();
  return TRUE;
}

void CQvGridCtrl::ClearSelectedCells() {
  if (!(m_dwStyle & GS_EDITABLE)) return;
  DWORD key;
  CQvCellId cell;
  for (POSITION pos = m_selected.GetStartPosition(); pos;) {
    m_selected.GetNextAssoc(pos, key, cell);
    CQvGridCell* object = GetCell(cell.row, cell.col);
    // Read-only cells inside the selection are passed over, and the grid counts as modified only
    // if a cell was emptied.
    if (object && !(object->m_state & GVIS_READONLY)) {
      EmptyCell(object, cell.row, cell.col);
      m_dwStyle |= GS_MODIFIED;
    }
  }
  InvalidateGrid();
}

BOOL CQvGridCtrl::IsCellEditable(int row, int col) {
  if (!(m_dwStyle & GS_EDITABLE)) return FALSE;
  CQvGridCell* cell = GetCell(row, col);
  // A cell with no object yet has no read-only mark and can be edited.
  return cell == nullptr || !(cell->m_state & GVIS_READONLY);
}

void CQvGridCtrl::OnEditSelectAll() {
  if (!(m_dwStyle & GS_SELECTION)) return;
  SelectCells(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1, FALSE);
}

// ---- text export ----

CString CQvGridCtrl::GetShownText(int row, int col) {
  CString text = StripSubTags(GetItemText(row, col));
  // Header texts are returned as they are, without reading marks or trimming.
  if (row < m_nFixedRows || text.IsEmpty()) return text;
  // The marks the cell painter reads: '!' shows nothing, a leading sign or blank picks the colour.
  if (text[0] == '!') return CString();
  CQvGridColumn* column = GetColumnRecord(col);
  const int flags = column ? column->GetFlags() : COLFLAG_AUTO;
  const char first = text[0];
  // In these columns the leading sign only carries colour and is cut: "-5.20" in an automatic
  // column is exported as "5.20".
  const bool colourOnly = ((flags & COLFLAG_DECIMAL) && !(flags & COLFLAG_SIGN)) || (flags & COLFLAG_AUTO) ||
                          (flags & COLFLAG_ARROWS);
  // An arrow column keeps the minus of a falling value, so "-5.20" stays; a lone "-" is still cut
  // to nothing.
  const bool fall = (flags & COLFLAG_ARROWS) && first == '-' && text.GetLength() > 1;
  if ((first == '+' || first == '-' || first == ' ') && colourOnly && !fall) text = text.Mid(1);
  return text.Trim();
}

// A column of width 0 counts as hidden and is left out of both exports.
std::vector<int> CQvGridCtrl::GetShownColumns() const {
  std::vector<int> columns;
  for (int c = 0; c < m_nCols; ++c)
    if (GetColumnWidth(c) > 0) columns.push_back(c);
  return columns;
}

// Kind 2 saves a picture, any other kind tab-separated text. Returns 1 on success, -1 when the
// picture fails and 0 when the text cannot be written.
int CQvGridCtrl::SaveGridText(LPCSTR path, int kind, int) {
  if (kind == 2) {
    if (!SaveAsBitmap(path)) {
      AfxMessageBox("保存失败");
      return -1;
    }
    return 1;
  }
  // What the user sees: the shown columns, each cell as it shows.
  const std::vector<int> columns = GetShownColumns();
  CString text;
  for (int r = 0; r < m_nRows; ++r) {
    for (int c : columns) text += GetShownText(r, c) + "\t";
    text += "\r\n";
  }
  // Written whole: a failed write leaves any earlier file as it was.
  if (!WriteFileWhole(path, (LPCSTR)text, (size_t)text.GetLength())) {
    CFileException error(CFileException::genericException, ::GetLastError(), path);
    error.ReportError();
    return 0;
  }
  return 1;
}

// Writes comma-separated lines. FALSE also means that the user declined to overwrite, so it is not
// always an error.
BOOL CQvGridCtrl::SaveGridTextAs(LPCSTR path) {
  if (::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES) {
    CString question;
    question.Format("文件\"%s\"已经存在，确定覆盖吗(Y/N)？", path);
    if (::MessageBox(m_hWnd, question, "提示：", MB_YESNO | MB_ICONQUESTION) != IDYES) return FALSE;
  }
  const std::vector<int> columns = GetShownColumns();
  CString text;
  for (int r = 0; r < m_nRows; ++r)
    for (size_t k = 0; k < columns.size(); ++k)
      text += GetShownText(r, columns[k]) + (k + 1 < columns.size() ? "," : "\r\n");
  if (!WriteFileWhole(path, (LPCSTR)text, (size_t)text.GetLength())) {
    AfxMessageBox("Unable to save grid list");
    return FALSE;
  }
  return TRUE;
}

void CQvGridCtrl::SaveStyleOption(LPCSTR text) {
  const int id = GetStyleId();
  if (id == 0) return;
  CPublicData* settings = GetPublicData();
  COptionItem* option = settings ? settings->GetOptionItem(id) : nullptr;
  if (option == nullptr) return;
  CWinApp* app = AfxGetApp();
  const CString templateName = app ? app->GetProfileString("system", "ColorTempl.cfg", "") : CString();
  // Without a template name in the application's profile there is no section to write to, and
  // nothing is saved.
  if (templateName.IsEmpty()) return;
  CString key, value;
  // An option named Grid with id 5 gets the key "Grid-5". A switch then stores its own key when on
  // and 0 when off and ignores the text argument; other kinds store the text.
  key.Format("%s-%i", (LPCSTR)option->name, (int)option->id);
  if (option->kind == COptionItem::KIND_SWITCH)
    value.Format("%i;%i;%i;%i", 8, (int)option->id, 1, settings->TestSwitch((DWORD)option->key) ? option->key : 0);
  else
    value.Format("%i;%i;%i;%s", 8, (int)option->id, (int)option->kind, text ? text : "");
  WriteProfileStringValue(templateName, key, value, GetSpecialPath(SF_SETTING) + "ColorTempl.cfg");
}

void CQvGridCtrl::ReloadOwnBlockCodes() {
  // Emptied first, so without settings the set ends up empty rather than stale.
  OwnBlockCodes().RemoveAll();
  CPublicData* settings = GetPublicData();
  if (settings == nullptr) return;
  CString name = settings->GetDefaultBlockName();
  if (name.IsEmpty()) name = "自选板块";
  CPtrArray stocks;
  settings->LoadBlockFile(&stocks, name, FALSE, nullptr, nullptr, nullptr);
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i)
    if (auto* stock = static_cast<CStockInfo*>(stocks[i])) OwnBlockCodes().SetAt(stock->GetCode(), nullptr);
}

void CQvGridCtrl::SetOwnBlockCodes(const CStringArray& codes) {
  OwnBlockCodes().RemoveAll();
  // Replaces the whole set; a code listed twice is stored once.
  for (INT_PTR i = 0; i < codes.GetSize(); ++i) OwnBlockCodes().SetAt(codes[i], nullptr);
}

BOOL CQvGridCtrl::IsOwnBlockCode(LPCSTR text) {
  void* unused;
  // Only the presence of the key counts, and the match is exact, including case.
  return text != nullptr && OwnBlockCodes().Lookup(text, unused);
}
