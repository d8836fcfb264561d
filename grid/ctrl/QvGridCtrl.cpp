// The grid's model: creation, rows, columns, cells, sizes, geometry and style.
#include "grid/ctrl/QvGridCtrl.h"

#include <algorithm>
#include <cstring>
#include <climits>
#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

#include "chartbase/PublicData.h"
#include "grid/ctrl/GridLook.h"
#include "grid/table/ColumnCatalogue.h"

namespace {

// Identifies the timer SetRowCount sets when it cuts rows off, so that they are freed two seconds
// later rather than at once.
constexpr UINT kDeleteTimer = 4112;
// GetColumnCellFormat hands out this variable's address when a column has no format of its own.
// All grids share it, so a caller should not count on what it wrote there still standing after the
// next such call.
int g_scratchFormat = 0x26;
// GetItem and GetItemWithColumn point both colours of a plain data cell at this one variable, so
// writing through either pointer would change the default for every grid.
COLORREF g_defaultColor = GRID_DEFAULT_COLOR;

}  // namespace

// Dynamic creation runs the constructor without arguments, so its four parameters must keep their
// default values.
IMPLEMENT_DYNCREATE(CQvGridCtrl, CWnd)

BEGIN_MESSAGE_MAP(CQvGridCtrl, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSEWHEEL()
  ON_WM_SETCURSOR()
  ON_WM_CAPTURECHANGED()
  ON_WM_TIMER()
  ON_WM_KEYDOWN()
  ON_WM_SYSKEYDOWN()
  ON_WM_CHAR()
  ON_WM_GETDLGCODE()
  ON_WM_SETTINGCHANGE()
  ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
  ON_COMMAND(ID_EDIT_CUT, OnEditCut)
  ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
  ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
END_MESSAGE_MAP()

DWORD CQvGridCtrl::s_dwLargeFont = 0;
// Shared by all grids: the profile is read on the first call of IsLargeFontOn, and later calls use
// the value kept in s_dwLargeFont.
BOOL CQvGridCtrl::s_bLargeFontRead = FALSE;

// Fills the row with new cells, which the row owns from then on. InsertRow starts from an empty
// row instead and puts in cells made by CreateCell.
CQvGridRow::CQvGridRow(int columns) {
  SetSize(columns);
  for (int i = 0; i < columns; ++i) SetAt(i, new CQvGridCell);
}

// Frees the cells still in the list. Code that takes a cell out of a living row has to delete it
// itself, as DeleteColumn and SetColumnCount do before they shorten the row.
CQvGridRow::~CQvGridRow() {
  for (INT_PTR i = GetSize() - 1; i >= 0; --i) delete GetAt(i);
  RemoveAll();
}

// Returned by reference so that Create can advance it. Create increments before it reads, so the
// first number handed out is 1002.
UINT& CQvGridCtrl::ControlIdCounter() {
  static UINT counter = 1001;
  return counter;
}

// The row and column counts are set before the fixed counts, because SetFixedRowCount and
// SetFixedColumnCount would enlarge the grid themselves if it were too small. No window exists
// yet, so the setters skip scroll bars and repainting here.
CQvGridCtrl::CQvGridCtrl(int rows, int cols, int fixedRows, int fixedCols) {
  RegisterWindowClass();
  BuildColumnCatalogue();
  m_dwStyle = GS_DEFAULT | (IsLargeFontOn() & GS_LARGE_FONT);
  m_selected.InitHashTable(17);
  m_prevSelected.InitHashTable(17);
  m_headerCaptions.InitHashTable(17);
  m_sortCache.owner = this;
  SetRowCount(rows);
  SetColumnCount(cols);
  SetFixedRowCount(fixedRows);
  SetFixedColumnCount(fixedCols);
}

CQvGridCtrl::~CQvGridCtrl() {
  // DestroyWindow below leads to PostNcDestroy, which deletes the object while this flag is set.
  // Clearing it first keeps the destructor from being entered a second time.
  m_bAutoDelete = 0;
  DeleteAllItems(FALSE);
  if (::IsWindow(m_hWnd)) DestroyWindow();
  FreeLocalSortOrder();
  FreePages();
  m_selected.RemoveAll();
  m_prevSelected.RemoveAll();
  // Rows cut off by SetRowCount may still be waiting for their timer, which cannot fire once the
  // window is gone. DeleteAllItems does not touch them.
  DeletePendingRows();
}

// Registers the window class once per module instance; later grids find it with GetClassInfo and
// return at once. CS_DBLCLKS is needed for the double-click handler to receive its message.
// Failure throws a resource exception instead of returning FALSE.
BOOL CQvGridCtrl::RegisterWindowClass() {
  WNDCLASS wc{};
  HINSTANCE instance = AfxGetInstanceHandle();
  if (::GetClassInfo(instance, "TEVGridCtrl", &wc)) return TRUE;
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = instance;
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = "TEVGridCtrl";
  if (!AfxRegisterClass(&wc)) AfxThrowResourceException();
  return TRUE;
}

// Returns the control id, or 0 on failure. An id of 0 asks for the next number of the counter,
// which advances even when the caller brings an id of its own.
UINT CQvGridCtrl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style) {
  const UINT next = ++ControlIdCounter();
  if (id == 0) id = next;
  if (!CWnd::Create("TEVGridCtrl", nullptr, style, rect, parent, id)) return 0;
  try {
    // OnCreate has already run inside CWnd::Create and read the default sizes from the profile.
    // Rows and columns made before the window existed get their sizes again here, so that those
    // settings reach them.
    m_rowHeights.SetSize(m_nRows);
    for (int r = 0; r < m_nRows; ++r) m_rowHeights[r] = m_nDefRowHeight;
    m_colWidths.SetSize(m_nCols);
    for (int c = 0; c < m_nCols; ++c) m_colWidths[c] = GetDefaultColumnWidth(c);
  } catch (CMemoryException* e) {
    e->ReportError();
    e->Delete();
    return 0;
  }
  return id;
}

int CQvGridCtrl::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  CWinApp* app = AfxGetApp();
  auto read = [app](LPCSTR key, int value) { return app ? (int)app->GetProfileInt("system", key, value) : value; };
  m_nDefRowHeight = read("表格行高度", 20);
  m_nDefColWidth = read("表格列宽度", 49);
  // Four pixels are added to the stored header height: the default 23 gives 27.
  m_nHeaderHeight = read("表格头高度", 23) + 4;
  // Clears the low four style bits and 0x4000, then sets the one low bit that GetDefaultStyleBits
  // chooses. The other bits, such as the large font, stay as the constructor or a caller set them.
  m_dwStyle = (m_dwStyle & ~0x400Fu) | (DWORD)GetDefaultStyleBits();
  return 0;
}

void CQvGridCtrl::OnSettingChange(UINT, LPCSTR) {
  Default();
  m_nWheelStep = 1;
}

// The rows are freed while the window still exists. FALSE skips the selection and scroll bar work,
// which would serve no purpose on a window that is going away.
void CQvGridCtrl::OnDestroy() {
  DeleteAllItems(FALSE);
  if (m_nPageTimer) KillTimer(m_nPageTimer), m_nPageTimer = 0;
  CWnd::OnDestroy();
}

// The last call a window object receives. With m_bAutoDelete set the grid must have been made with
// new, and nothing may use the object after this returns.
void CQvGridCtrl::PostNcDestroy() {
  if (m_bAutoDelete) delete this;
}

// ---- counts ----

void CQvGridCtrl::DeletePendingRows() {
  // The list is a copy of the whole row list, but just the rows from first up to, not including,
  // end belong to it; those before first are the grid's own. After a cut from 50 rows to 30,
  // entries 30 to 49 are deleted.
  for (int i = m_pending.first; i < m_pending.end && i < m_pending.rows.GetSize(); ++i)
    delete static_cast<CQvGridRow*>(m_pending.rows[i]);
  m_pending.rows.RemoveAll();
  m_pending.first = m_pending.end = 0;
}

// Shrinking moves the cut rows to m_pending, growing appends rows with m_nCols cells each. The
// fixed count and the focus are adjusted first so that neither refers to a row that is gone. A
// negative count is refused and an unchanged one does nothing.
BOOL CQvGridCtrl::SetRowCount(int n) {
  if (n == m_nRows) return TRUE;
  if (n < 0) return FALSE;
  if (n < m_nFixedRows) m_nFixedRows = n;
  if (m_focus.row >= n) m_focus = CQvCellId();
  const int old = m_nRows;
  if (n < old) {
    // Rows cut off stay alive a moment: a fill under way may still hold their cells.
    DeletePendingRows();
    m_pending.first = n;
    m_pending.end = old;
    // The copy has to be taken before m_rows is shortened below, or the pointers to the cut rows
    // would be lost.
    m_pending.rows.Copy(m_rows);
    if (::IsWindow(m_hWnd)) {
      // One timer serves the pending rows. DeletePendingRows has just freed the rows of an earlier
      // cut, so the two seconds start again for the new ones.
      if (m_nDeleteTimer) KillTimer(m_nDeleteTimer);
      m_nDeleteTimer = SetTimer(kDeleteTimer, 2000, nullptr);
    }
  }
  m_rowHeights.SetSize(n);
  m_rows.SetSize(n);
  m_nRows = n;
  // Runs when the grid grows: from 10 rows to 12 it makes rows 10 and 11. When it shrinks, old is
  // above n and the loop does nothing.
  for (int r = old; r < n; ++r) {
    m_rowHeights[r] = r < m_nFixedRows ? GetHeaderRowHeight(r) : m_nDefRowHeight;
    m_rows[r] = new CQvGridRow(m_nCols);
  }
  // Without a window there is no timer to free the cut rows later, so they go at once.
  if (n < old && !::IsWindow(m_hWnd)) DeletePendingRows();
  if (::IsWindow(m_hWnd) && (m_dwStyle & GS_LIVE)) ResetScrollBars();
  return TRUE;
}

BOOL CQvGridCtrl::SetColumnCount(int n) {
  if (n == m_nCols) return TRUE;
  if (n < 0) return FALSE;
  if (n < m_nFixedCols) m_nFixedCols = n;
  if (m_focus.col >= n) m_focus = CQvCellId();
  for (int r = 0; r < m_nRows; ++r) {
    auto* row = static_cast<CQvGridRow*>(m_rows[r]);
    if (row == nullptr) continue;
    // Cells of cut columns are deleted immediately, unlike cut rows, which live on for a while. A
    // cell pointer kept from before the call may therefore be dangling after it.
    for (int c = n; c < m_nCols; ++c) {
      CQvGridCell* cell = row->Cell(c);
      if (cell) EmptyCell(cell, r, c);
      delete cell;
    }
  }
  const int old = m_nCols;
  m_colWidths.SetSize(n);
  for (int r = 0; r < m_nRows; ++r) {
    auto* row = static_cast<CQvGridRow*>(m_rows[r]);
    if (row == nullptr) continue;
    row->SetSize(n);
    for (int c = old; c < n; ++c) row->SetAt(c, CreateCell(r, c));
  }
  m_nCols = n;
  for (int c = old; c < n; ++c) m_colWidths[c] = GetDefaultColumnWidth(c);
  if (::IsWindow(m_hWnd) && (m_dwStyle & GS_LIVE)) {
    ResetScrollBars();
    Invalidate();
  }
  return TRUE;
}

// Enlarges the grid if it has fewer than n rows. A focus that would now lie in the fixed rows is
// dropped, since the focus is kept to data rows.
BOOL CQvGridCtrl::SetFixedRowCount(int n) {
  if (n > m_nRows && !SetRowCount(n)) return FALSE;
  if (m_focus.row < n) m_focus = CQvCellId(-1, -1);
  m_nFixedRows = n;
  if (::IsWindow(m_hWnd) && (m_dwStyle & GS_LIVE)) Invalidate();
  return TRUE;
}

BOOL CQvGridCtrl::SetFixedColumnCount(int n) {
  if (n > m_nCols && !SetColumnCount(n)) return FALSE;
  if (m_focus.col < n) m_focus = CQvCellId(-1, -1);
  m_nFixedCols = n;
  if (::IsWindow(m_hWnd) && (m_dwStyle & GS_LIVE)) Invalidate();
  return TRUE;
}

// A negative place appends, while a place at or past the row count returns -1. A grid without
// columns is given one, so that the text has a cell to go to.
int CQvGridCtrl::InsertRow(LPCSTR text, int before) {
  if (before >= 0 && before >= m_nRows) return -1;
  if (m_nCols == 0) SetColumnCount(1);
  auto* row = new CQvGridRow;
  row->SetSize(m_nCols);
  const int index = before < 0 ? m_nRows : before;
  for (int c = 0; c < m_nCols; ++c) row->SetAt(c, CreateCell(index, c));
  m_rows.InsertAt(index, row);
  m_rowHeights.InsertAt(index, (DWORD)m_nDefRowHeight);
  // Raised before the text is set, because SetItemTextEx reaches the cell through GetCell, which
  // checks the place first.
  ++m_nRows;
  SetItemTextEx(index, 0, text, 0, FALSE);
  ResetScrollBars();
  return index;
}

// Returns the new column's index, -1 for a place past the last column, or -2 when the id is
// already shown. A negative place appends.
int CQvGridCtrl::InsertColumn(int columnId, int before, BOOL resetScroll) {
  if (before >= 0 && before >= m_nCols) return -1;
  if (IsColumnPresent(columnId)) return -2;
  const int width = ColumnWidthForId(columnId);
  SelectCells(-1, -1, -1, -1, FALSE);
  // A column's record is found through the data of its cell in row 0, so there must be at least
  // one row to carry it.
  if (m_nRows == 0) SetRowCount(1);
  const int index = before < 0 ? m_nCols : before;
  m_colWidths.InsertAt(index, (DWORD)width);
  for (int r = 0; r < m_nRows; ++r) static_cast<CQvGridRow*>(m_rows[r])->InsertAt(index, CreateCell(r, index));
  ++m_nCols;
  OnColumnInserted(columnId, index);
  if (resetScroll) ResetScrollBars();
  return index;
}

// Frees the row and its cells at once, without the delay SetRowCount gives. Rows below move up by
// one, and the fixed count drops when a fixed row is taken, so that the border stays between the
// same rows.
BOOL CQvGridCtrl::DeleteRow(int row) {
  if (row < 0 || row >= m_nRows || m_rows[row] == nullptr) return FALSE;
  ClearSelectionAndFocus();
  delete static_cast<CQvGridRow*>(m_rows[row]);
  m_rows.RemoveAt(row);
  m_rowHeights.RemoveAt(row);
  --m_nRows;
  if (row < m_nFixedRows) --m_nFixedRows;
  ResetScrollBars();
  return TRUE;
}

BOOL CQvGridCtrl::DeleteColumn(int col, BOOL reset) {
  if (col < 0 || col >= m_nCols) return FALSE;
  SelectCells(-1, -1, -1, -1, FALSE);
  for (int r = 0; r < m_nRows; ++r) {
    auto* row = static_cast<CQvGridRow*>(m_rows[r]);
    CQvGridCell* cell = row->Cell(col);
    if (cell) EmptyCell(cell, r, col);
    delete cell;
    row->RemoveAt(col);
  }
  m_colWidths.RemoveAt(col);
  --m_nCols;
  if (col < m_nFixedCols) --m_nFixedCols;
  // Told after the cells and the width are gone; col is the index the column had before, which by
  // now belongs to its right neighbour, if there is one.
  OnColumnDeleted(col);
  if (reset) ResetScrollBars();
  return TRUE;
}

int CQvGridCtrl::CopyColumn(int source, int before, BOOL reset) {
  if (before >= 0 && before >= m_nCols) return -1;
  SelectCells(-1, -1, -1, -1, FALSE);
  if (m_nRows == 0) SetRowCount(1);
  const int index = before < 0 ? m_nCols : before;
  // The argument is evaluated before the insertion, so source still means the original column
  // here.
  m_colWidths.InsertAt(index, (DWORD)GetColumnWidth(source));
  // The new cell pushes the source right if it stood at or after the insertion place. Copying
  // column 5 to place 2 reads from 6; copying column 1 to place 2 still reads from 1.
  const int from = source >= index ? source + 1 : source;
  for (int r = 0; r < m_nRows; ++r) {
    auto* row = static_cast<CQvGridRow*>(m_rows[r]);
    CQvGridCell* cell = CreateCell(r, index);
    row->InsertAt(index, cell);
    if (from >= 0 && from < row->GetSize()) {
      CQvGridCell* src = row->Cell(from);
      cell->m_state = src->m_state;
      cell->m_text = src->m_text;
      cell->m_text2 = src->m_text2;
      // In row 0 this is the address of the column record, so the copy and its source share one
      // record. MoveColumn relies on this: it copies the column and then deletes the original
      // cells.
      cell->m_data = src->m_data;
    }
  }
  ++m_nCols;
  OnColumnCopied(source, before);
  if (reset) ResetScrollBars();
  return index;
}

// Puts the column in front of the column now at index to, by copying it and deleting the original.
// Both indexes must lie among the data columns, so fixed columns neither move nor give way.
BOOL CQvGridCtrl::MoveColumn(int from, int to) {
  if (from < m_nFixedCols || to < m_nFixedCols || from >= m_nCols || to >= m_nCols) return FALSE;
  // Placing a column before itself or before its right neighbour would leave the order unchanged:
  // with from 3, both 3 and 4 are refused.
  if (to == from || to == from + 1) return FALSE;
  if (CopyColumn(from, to, FALSE) < 0) return FALSE;
  // Keeps the sort mark on the same column. Moving 2 to 5 leaves the column at 4 and shifts 3 and
  // 4 down by one. Moving 5 to 2 leaves it at 2 and shifts 2, 3 and 4 up by one.
  if (m_nSortColumn != -1) {
    if (m_nSortColumn == from)
      m_nSortColumn = (short)(to > from ? to - 1 : to);
    else if (to > from && m_nSortColumn > from && m_nSortColumn < to)
      --m_nSortColumn;
    else if (to < from && m_nSortColumn >= to && m_nSortColumn < from)
      ++m_nSortColumn;
  }
  // A copy inserted to the left has pushed the original to from + 1; one inserted to the right has
  // left it in place. The scroll bars wait until both steps are done.
  DeleteColumn(to < from ? from + 1 : from, FALSE);
  ResetScrollBars();
  InvalidateGrid();
  OnColumnsMoved();
  return TRUE;
}

BOOL CQvGridCtrl::DeleteNonFixedRows() {
  // Goes from the bottom up, so that removing a row does not shift the rows still to be deleted.
  for (int r = m_nRows - 1; r >= m_nFixedRows; --r) DeleteRow(r);
  m_nSortColumn = -1;
  return TRUE;
}

// Empties the grid down to no rows and no columns, fixed ones included. Without reset it leaves
// the selection and the scroll bars alone, which the destructor and OnDestroy use. Rows waiting in
// m_pending are not part of this.
void CQvGridCtrl::DeleteAllItems(BOOL reset) {
  FreePages();
  if (reset) ClearSelectionAndFocus();
  m_rowHeights.RemoveAll();
  m_colWidths.RemoveAll();
  for (INT_PTR r = 0; r < m_rows.GetSize(); ++r) delete static_cast<CQvGridRow*>(m_rows[r]);
  m_rows.RemoveAll();
  m_focus = CQvCellId();
  m_nRows = m_nCols = m_nFixedRows = m_nFixedCols = 0;
  if (reset) ResetScrollBars();
}

// ---- cells ----

namespace {

// A prefetch is a hint to the processor: it changes no data and does not fault on a bad address.
// Builds without SSE do nothing here.
inline void PrefetchLine(const void* p) {
#if defined(__SSE__) || defined(_M_X64)
  _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0);
#else
  (void)p;
#endif
}

}  // namespace

// With texts false it asks for the cell records, with texts true for the characters they point to.
// Finding the text pointers reads the records, so the call for records is of use when it comes
// some time before the one for texts.
void CQvGridCtrl::PrefetchRow(int row, bool texts) const {
  if (row < 0 || row >= m_nRows) return;
  const auto* cells = static_cast<const CQvGridRow*>(m_rows[row]);
  if (cells == nullptr) return;
  // The cell list is walked without its accessor's bounds checks: every row of every answer and
  // paint comes through here.
  CObject* const* at = cells->GetData();
  for (CObject* const* stop = at + cells->GetSize(); at < stop; ++at) {
    const auto* cell = static_cast<const CQvGridCell*>(*at);
    if (cell == nullptr) continue;
    // A record may straddle two lines; a text is asked for with the count of its copies before it.
    const char* first = texts ? cell->m_text.GetString() - 12 : reinterpret_cast<const char*>(cell);
    PrefetchLine(first);
    // The second request covers the start of the text itself, or the last byte of the record, in
    // case that lies on the next cache line.
    PrefetchLine(texts ? first + 12 : first + sizeof(CQvGridCell) - 1);
  }
}

// Gives null for a place outside the grid, a missing row or a row shorter than the column asked
// for. The accessors below turn that null into an empty text, 0 or FALSE.
CQvGridCell* CQvGridCtrl::GetCell(int row, int col) const {
  if (!IsValid(row, col)) return nullptr;
  auto* r = static_cast<CQvGridRow*>(m_rows[row]);
  return r && col < r->GetSize() ? r->Cell(col) : nullptr;
}

// Both ends are inclusive: a single cell has equal minimum and maximum, and a range with its ends
// swapped is not valid.
BOOL CQvGridCtrl::IsValidRange(const CQvCellRange& r) const {
  return r.minRow >= 0 && r.minCol >= 0 && r.maxRow >= 0 && r.maxCol >= 0 && r.maxRow < m_nRows &&
         r.maxCol < m_nCols && r.minRow <= r.maxRow && r.minCol <= r.maxCol;
}

// The item data of a row 0 cell holds the address of the column's record. Changing that data with
// SetItemData therefore changes which record the column uses, and data of 0 means a column without
// a record.
CQvGridColumn* CQvGridCtrl::GetColumnRecord(int col) {
  if (!IsValid(0, col)) return nullptr;
  return reinterpret_cast<CQvGridColumn*>(GetItemData(0, col));
}

// In a fixed row the text comes from the column's record, so each fixed row gives the same
// caption. The cell's own text is used there when the column has no record.
CString CQvGridCtrl::GetItemText(int row, int col) {
  if (!IsValid(row, col)) return CString();
  if (row < m_nFixedRows)
    if (CQvGridColumn* column = GetColumnRecord(col)) return column->GetCaption();
  CQvGridCell* cell = GetCell(row, col);
  return cell ? cell->m_text : CString();
}

CString CQvGridCtrl::GetItemSecondText(int row, int col) {
  if (!IsValid(row, col)) return CString();
  if (row < m_nFixedRows)
    if (CQvGridColumn* column = GetColumnRecord(col)) return column->GetCaption();
  CQvGridCell* cell = GetCell(row, col);
  return cell ? cell->m_text2 : CString();
}

// A result of 0 means either that there is no such cell or that its data is 0.
INT_PTR CQvGridCtrl::GetItemData(int row, int col) {
  CQvGridCell* cell = GetCell(row, col);
  return cell ? cell->m_data : 0;
}

// A null text is stored as an empty one, and the second text is set to the same value. Flag 4 also
// marks the cell and the row's fixed cells for repainting; without it the caller sees to the
// screen.
BOOL CQvGridCtrl::SetItemTextEx(int row, int col, LPCSTR text, int flags, BOOL) {
  CQvGridCell* cell = GetCell(row, col);
  if (cell == nullptr) return FALSE;
  cell->m_text = text ? text : "";
  cell->m_text2 = cell->m_text;
  if (flags & 4) {
    RedrawCell(row, col);
    for (int c = 0; c < m_nFixedCols; ++c) RedrawCell(row, c);
  }
  return TRUE;
}

BOOL CQvGridCtrl::SetItemData(int row, int col, INT_PTR data) {
  CQvGridCell* cell = GetCell(row, col);
  if (cell == nullptr) return FALSE;
  cell->m_data = data;
  return TRUE;
}

BOOL CQvGridCtrl::SetItemState(int row, int col, int state) {
  CQvGridCell* cell = GetCell(row, col);
  if (cell == nullptr) return FALSE;
  cell->m_state = state;
  return TRUE;
}

// The mask chooses which of text, data, state and format are filled in, while the colours are set
// regardless. Format and colours are pointers into the column record or shared defaults, so they
// must not outlive the record.
BOOL CQvGridCtrl::GetItem(CQvGridItem* item) {
  if (item == nullptr || !IsValid(item->row, item->col)) return FALSE;
  CQvGridCell* cell = GetCell(item->row, item->col);
  if (cell == nullptr) return FALSE;
  const int mask = item->Mask();
  if (mask & GVIF_TEXT) item->text = GetItemText(item->row, item->col);
  if (mask & GVIF_DATA) item->data = cell->m_data;
  if (mask & GVIF_STATE) item->state = cell->m_state;
  if (mask & GVIF_FORMAT) item->format = GetColumnCellFormat(item->row, item->col);
  item->backColor = item->textColor = &g_defaultColor;
  if (item->row < m_nFixedRows || item->col < m_nFixedCols)
    if (CQvGridColumn* column = GetColumnRecord(item->col)) {
      item->backColor = column->GetBackColorRef();
      item->textColor = column->GetTextColorRef();
    }
  return TRUE;
}

// The variant for a caller that already has the column record and format, which spares a lookup
// for each cell. It ignores the mask and fills in everything, and item must not be null.
BOOL CQvGridCtrl::GetItemWithColumn(CQvGridItem* item, CQvGridColumn* column, int* format) {
  CQvGridCell* cell = GetCell(item->row, item->col);
  if (cell == nullptr) return FALSE;
  if (item->row < m_nFixedRows && column != nullptr) {
    CString caption;
    // A caption stored in m_headerCaptions under the column's id takes precedence over the
    // record's own. GetItemText does not consult that table.
    item->text = m_headerCaptions.Lookup((WORD)column->GetId(), caption) ? caption : column->GetCaption();
  } else {
    item->text = cell->m_text;
  }
  item->state = cell->m_state;
  item->data = cell->m_data;
  item->format = format ? format : GetColumnCellFormat(item->row, item->col);
  item->backColor = item->textColor = &g_defaultColor;
  if (column && (item->row < m_nFixedRows || item->col < m_nFixedCols)) {
    item->backColor = column->GetBackColorRef();
    item->textColor = column->GetTextColorRef();
  }
  return TRUE;
}

BOOL CQvGridCtrl::SetCellFromItem(const CQvGridItem* item) {
  if (item == nullptr) return FALSE;
  CQvGridCell* cell = GetCell(item->row, item->col);
  if (cell == nullptr) return FALSE;
  const int mask = item->Mask();
  // Writes the first text alone; m_text2 keeps its value, whereas SetItemTextEx sets both.
  if (mask & GVIF_TEXT) cell->m_text = item->text;
  if (mask & GVIF_DATA) cell->m_data = item->data;
  if (mask & GVIF_STATE) cell->m_state = item->state;
  return TRUE;
}

// Puts the item's contents at the given place; the row and column inside the item are not looked
// at.
BOOL CQvGridCtrl::SetCellAt(int row, int col, const CQvGridItem* item) {
  if (item == nullptr || row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) return FALSE;
  CQvGridCell* cell = GetCell(row, col);
  if (cell == nullptr) return FALSE;
  const int mask = item->Mask();
  if (mask & GVIF_TEXT) cell->m_text = item->text;
  if (mask & GVIF_DATA) cell->m_data = item->data;
  if (mask & GVIF_STATE) cell->m_state = item->state;
  return TRUE;
}

// Leaves m_data alone, which in row 0 is the address of the column's record.
void CQvGridCtrl::EmptyCell(CQvGridCell* cell, int, int) {
  cell->m_state = 0;
  cell->m_text.Empty();
}

// Empties the data cells but keeps the rows, the columns and the cells' m_data. It asks for no
// repaint.
void CQvGridCtrl::ClearNonFixedCells() {
  for (int r = m_nFixedRows; r < m_nRows; ++r)
    for (int c = m_nFixedCols; c < m_nCols; ++c)
      if (CQvGridCell* cell = GetCell(r, c)) {
        cell->m_text.Empty();
        cell->m_text2.Empty();
        cell->m_state = 0;
      }
}

int* CQvGridCtrl::GetCellStateRef(int row, int col) {
  CQvGridCell* cell = GetCell(row, col);
  return cell ? &cell->m_state : nullptr;
}

// The format belongs to the column, not the cell: data rows share one value and fixed rows
// another. Writing through the pointer changes it for the whole column.
int* CQvGridCtrl::GetColumnCellFormat(int row, int col) {
  CQvGridColumn* column = GetColumnRecord(col);
  if (column != nullptr) {
    if (row >= m_nFixedRows) return &column->GetCellFormat();
    if (int* head = column->GetHeadFormatRef()) return head;
  }
  // Set again on each fallback, so that a value written through an earlier pointer does not leak
  // into this answer.
  g_scratchFormat = 0x26;
  return &g_scratchFormat;
}

BOOL CQvGridCtrl::SetColumnCellFormat(int row, int col, int format) {
  CQvGridColumn* column = GetColumnRecord(col);
  if (column == nullptr) return FALSE;
  column->SetCellFormat(format, row >= m_nFixedRows);
  return TRUE;
}

CQvGridCell* CQvGridCtrl::CreateCell(int, int) { return new CQvGridCell; }

// The new cell is not placed in the grid; it belongs to the caller until it is put into a row.
CQvGridCell* CQvGridCtrl::CreateCellFromItem(int row, int col, const CQvGridItem* item) {
  CQvGridCell* cell = CreateCell(row, col);
  if (item) {
    const int mask = item->Mask();
    if (mask & GVIF_TEXT) cell->m_text = item->text;
    if (mask & GVIF_DATA) cell->m_data = item->data;
    if (mask & GVIF_STATE) cell->m_state = item->state;
  }
  return cell;
}

// ---- sizes ----

int CQvGridCtrl::GetRowHeight(int row) const { return row >= 0 && row < m_rowHeights.GetSize() ? (int)m_rowHeights[row] : 0; }

// An index out of range gives -1 here but 0 in GetRowHeight, so a loop that adds up widths has to
// stay within the columns.
int CQvGridCtrl::GetColumnWidth(int col) const { return col >= 0 && col < m_colWidths.GetSize() ? (int)m_colWidths[col] : -1; }

BOOL CQvGridCtrl::SetRowHeight(int row, int height) {
  if (row < 0 || row >= m_rowHeights.GetSize() || height <= 0) return FALSE;
  m_rowHeights[row] = height;
  return TRUE;
}

// The range runs from first up to, not including, end, and -1 stands for the first row or the row
// count. A height of 0 or less changes nothing yet still returns TRUE for a valid range.
BOOL CQvGridCtrl::SetRowHeights(int height, int first, int end) {
  if (first == -1) first = 0;
  if (end == -1) end = m_nRows;
  if (first >= end || end > m_nRows) return FALSE;
  if (height > 0)
    for (int r = first; r < end; ++r) m_rowHeights[r] = height;
  return TRUE;
}

namespace {

// Takes the digit 0 as the typical character. The result is at least 1 because SetColumnWidth
// divides by it. The old font goes back into the DC, since callers measure several fonts with the
// same one.
int AverageCharWidth(CDC* dc, CFont* font) {
  CFont* old = dc->SelectObject(font);
  const int width = dc->GetTextExtent("0", 1).cx;
  dc->SelectObject(old);
  return std::max(width, 1);
}

// A DC to measure with: the grid's window DC, or the screen's before the window exists.
class MeasureDC {
 public:
  explicit MeasureDC(CWnd* wnd) : m_wnd(::IsWindow(wnd->m_hWnd) ? wnd->m_hWnd : nullptr) {
    m_hdc = ::GetDC(m_wnd);
    m_dc.Attach(m_hdc);
  }
  ~MeasureDC() {
    // The CDC would delete a handle still attached when it is destroyed, but a DC from GetDC has
    // to be released instead, so it is detached first.
    m_dc.Detach();
    ::ReleaseDC(m_wnd, m_hdc);
  }
  CDC* operator->() { return &m_dc; }
  CDC* get() { return &m_dc; }

 private:
  HWND m_wnd;
  HDC m_hdc;
  CDC m_dc;
};

}  // namespace

BOOL CQvGridCtrl::SetColumnWidth(int col, int width) {
  if (width < 0 || col < 0 || col >= m_colWidths.GetSize()) return FALSE;
  m_colWidths[col] = width;
  if (CQvGridColumn* column = GetColumnRecord(col)) {
    MeasureDC dc(this);
    const int height = AutoSizeRow(0, dc.get());
    if (height > 0) SetRowHeight(0, height);
    const int avg = AverageCharWidth(dc.get(), GetGridFont(col < m_nFixedCols ? 1 : 2));
    // The record keeps widths in characters, rounded up: 50 pixels at 7 per character give (50 +
    // 6) / 7 = 8. ApplyCatalogueWidths would later turn that into 56 pixels.
    column->SetWidthChars((width + avg - 1) / avg);
  }
  return TRUE;
}

// Works out the pixel widths again from the characters in the column records, as is needed when a
// font changes. Fixed columns are measured with font 1 and data columns with font 2; a column
// without a record gets seven characters.
void CQvGridCtrl::ApplyCatalogueWidths() {
  MeasureDC dc(this);
  const int fixedAvg = AverageCharWidth(dc.get(), GetGridFont(1));
  const int dataAvg = AverageCharWidth(dc.get(), GetGridFont(2));
  for (int c = 0; c < m_nCols; ++c) {
    CQvGridColumn* column = GetColumnRecord(c);
    m_colWidths[c] = column ? column->GetWidthChars() * (c < m_nFixedCols ? fixedAvg : dataAvg) : 7 * fixedAvg;
  }
  if (m_nRows > 0 && GetRowHeight(0) != GetHeaderRowHeight(0))
    for (int r = 0; r < m_nFixedRows; ++r) m_rowHeights[r] = GetHeaderRowHeight(r);
  // Comes after the default header heights, so the height the captions need has the last word for
  // row 0. A result of 0 means there was nothing to measure, and the default stays.
  const int height = AutoSizeRow(0, dc.get());
  if (height > 0) SetRowHeight(0, height);
}

// With no fixed rows, or with fixed rows of no height, the default header height is returned, so
// the area is not taken as empty.
int CQvGridCtrl::GetHeaderAreaHeight() {
  const int sum = GetFixedRowHeight();
  return sum > 0 ? sum : GetHeaderRowHeight(-1);
}

int CQvGridCtrl::GetFixedRowHeight() const {
  int sum = 0;
  for (int r = 0; r < m_nFixedRows; ++r) sum += GetRowHeight(r);
  return sum;
}

int CQvGridCtrl::GetFixedColumnWidth() const {
  int sum = 0;
  for (int c = 0; c < m_nFixedCols; ++c) sum += GetColumnWidth(c);
  return sum;
}

int CQvGridCtrl::GetVirtualHeight() const {
  int sum = 0;
  for (int r = 0; r < m_nRows; ++r) sum += GetRowHeight(r);
  return sum;
}

int CQvGridCtrl::GetVirtualWidth() const {
  int sum = 0;
  for (int c = 0; c < m_nCols; ++c) sum += GetColumnWidth(c);
  return sum;
}

int CQvGridCtrl::ColumnWidthForId(int columnId) {
  MeasureDC dc(this);
  const int fixedAvg = AverageCharWidth(dc.get(), GetGridFont(1));
  CQvColumnDef* def = GetColumnDefinition(columnId);
  if (def == nullptr) return 7 * fixedAvg;
  // The column is not placed yet, so it may become a fixed or a data column; the wider of the two
  // fonts makes its width enough for either.
  return def->m_width * std::max(fixedAvg, AverageCharWidth(dc.get(), GetGridFont(2)));
}

void CQvGridCtrl::SetColumnWidthById(int columnId) {
  int col = -1;
  CQvGridColumn* column = FindColumnRecordById(columnId, &col);
  if (column == nullptr || col < 0 || col >= m_nCols) return;
  MeasureDC dc(this);
  m_colWidths[col] = column->GetWidthChars() * AverageCharWidth(dc.get(), GetGridFont(col < m_nFixedCols ? 1 : 2));
}

// The caller can pass character widths it has measured once for many columns; a value of 0 or less
// makes the method measure for itself. Ten characters at 7 pixels give 71, the extra pixel
// included.
void CQvGridCtrl::SetColumnWidthByIndex(int col, int fixedAvg, int dataAvg) {
  if (col < 0 || col >= m_nCols) return;
  const bool fixed = col < m_nFixedCols;
  CQvGridColumn* column = GetColumnRecord(col);
  int avg = column == nullptr || fixed ? fixedAvg : dataAvg;
  if (avg <= 0) {
    MeasureDC dc(this);
    avg = AverageCharWidth(dc.get(), GetGridFont(column == nullptr || fixed ? 1 : 2));
  }
  m_colWidths[col] = column ? column->GetWidthChars() * avg + 1 : 7 * avg;
}

void CQvGridCtrl::SetColumnWidthForText(int columnId, LPCSTR text) {
  int col = -1;
  if (FindColumnRecordById(columnId, &col) == nullptr || col < 0 || col >= m_nCols) return;
  MeasureDC dc(this);
  CFont* old = dc->SelectObject(GetGridFont(0));
  const int a = std::max<int>(dc->GetTextExtent("A", 1).cx, 1);
  dc->SelectObject(old);
  // Allows for at least seven letters, also when the text is null. strlen counts bytes, so a
  // double-byte character counts as two letter widths.
  m_colWidths[col] = a * std::max<int>(text ? (int)strlen(text) : 0, 7);
}

// Measures the cell in each row, so its cost grows with the row count. The column record keeps its
// character width, and ApplyCatalogueWidths would bring that width back.
BOOL CQvGridCtrl::AutoSizeColumn(int col, BOOL reset) {
  if (col < 0 || col >= m_nCols) return FALSE;
  MeasureDC dc(this);
  int width = 0;
  for (int r = 0; r < m_nRows; ++r) width = std::max<int>(width, GetCellExtent(r, col, dc.get()).cx);
  m_colWidths[col] = width;
  if (reset) ResetScrollBars();
  return TRUE;
}

BOOL CQvGridCtrl::AutoSizeRowHeight(int row, BOOL reset) {
  if (row < 0 || row >= m_nRows) return FALSE;
  MeasureDC dc(this);
  int height = 0;
  for (int c = 0; c < m_nCols; ++c) height = std::max<int>(height, GetCellExtent(row, c, dc.get()).cy);
  m_rowHeights[row] = height;
  if (reset) ResetScrollBars();
  return TRUE;
}

void CQvGridCtrl::FitColumnsToText(BOOL reset) {
  MeasureDC dc(this);
  CFont* old = dc->GetCurrentFont();
  const CQvCellId top = GetTopLeftNonFixedCell();
  CQvCellRange visible;
  GetVisibleNonFixedRange(visible);
  for (int c = 0; c < m_nCols; ++c) {
    dc->SelectObject(GetCellFont(0, c));
    const CString header = GetItemText(0, c);
    int width = dc->GetTextExtent(header).cx + 4;
    // The default column width is the lower limit: a caption of 30 pixels needs 34 with its margin
    // and still gets 49 when that is the default.
    if (width <= m_nDefColWidth) width = m_nDefColWidth;
    if (top.row >= 0 && top.row < visible.maxRow) {
      dc->SelectObject(GetCellFont(top.row, c));
      width = std::max(width, GetColumnTextWidth(c, top.row, visible.maxRow, dc.get(), FALSE));
    }
    m_colWidths[c] = width;
  }
  dc->SelectObject(old);
  if (reset) ResetScrollBars();
}

// Measures with whatever font the caller has selected into the DC. The range excludes end, and -1
// means through the last row. An empty or invalid range gives 0, without the margin of 4.
int CQvGridCtrl::GetColumnTextWidth(int col, int first, int end, CDC* dc, BOOL reset) {
  if (first < 0) first = 0;
  if (end == -1) end = m_nRows;
  if (dc == nullptr || col < 0 || col >= m_nCols || first >= end || end > m_nRows) return 0;
  int width = 0;
  for (int r = first; r < end; ++r) width = std::max<int>(width, dc->GetTextExtent(GetItemText(r, col)).cx);
  if (reset) ResetScrollBars();
  return width + 4;
}

// The row argument is not used: the height always comes from the captions in the column records.
// The rectangle is as wide as the caption on one line, so further lines come from breaks in the
// text itself.
int CQvGridCtrl::AutoSizeRow(int, CDC* dc) {
  if (dc == nullptr) return 0;
  CFont* old = dc->SelectObject(GetGridFont(0));
  int need = 0;
  for (int c = 0; c < m_nCols; ++c) {
    CQvGridColumn* column = GetColumnRecord(c);
    if (column == nullptr) continue;
    const CString caption = column->GetCaption();
    CRect rect(0, 0, dc->GetTextExtent(caption).cx + 1, 0);
    dc->DrawText(caption, rect, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    int height = rect.Height();
    // A two-level header needs room for two captions: 16 pixels become 36, and the final margin
    // makes it 40, where a plain header of 16 ends at 20.
    if (column->GetFlags() & COLFLAG_TWO_LEVEL) height = height * 2 + 4;
    need = std::max(need, height);
  }
  dc->SelectObject(old);
  return need > 0 ? need + 4 : 0;
}

BOOL CQvGridCtrl::RedrawRowCells(int row) {
  if (!::IsWindow(m_hWnd)) return FALSE;
  CClientDC dc(this);
  BOOL all = TRUE;
  // RepaintCell stands before the && so that the remaining cells are still painted after one has
  // failed; the result then tells that one did.
  for (int c = 0; c < m_nCols; ++c)
    if (IsCellVisible(row, c)) all = RepaintCell(row, c, &dc, nullptr) && all;
  return all;
}

void CQvGridCtrl::ExpandColumnsToWidth() {
  if (m_nCols < 1) return;
  CRect rect;
  GetGridRect(rect);
  const int free = (rect.right - 2) - (rect.left + GetVirtualWidth());
  // The remainder goes to the first columns one pixel at a time. With 10 pixels free and three
  // columns, each gets 3 and the first one more. With 10 too many, each loses 3 and the first one
  // more, as the division rounds towards zero.
  const int each = free / m_nCols;
  for (int c = 0; c < m_nCols; ++c) m_colWidths[c] = (int)m_colWidths[c] + each;
  if (free >= 1)
    for (int c = 0; c < free % m_nCols; ++c) m_colWidths[c] = (int)m_colWidths[c] + 1;
  else
    for (int c = 0; c < (-free) % m_nCols; ++c) m_colWidths[c] = (int)m_colWidths[c] - 1;
  if (m_dwStyle & GS_LIVE) InvalidateGrid();
}

// ---- geometry ----

void CQvGridCtrl::GetGridRect(CRect& rect) const {
  rect.SetRectEmpty();
  if (::IsWindow(m_hWnd)) ::GetClientRect(m_hWnd, &rect);
  // The rectangle is that of the first group: a client area 900 wide with three groups gives 300.
  // Callers shift by multiples of this width to reach the others.
  if (m_nGroups > 1) rect.right /= m_nGroups;
}

// Turns the scroll positions, which are in pixels, into the first data cell shown. A paged grid
// takes its vertical position as 0, so its first data row is always on top.
CQvCellId CQvGridCtrl::GetTopLeftNonFixedCell() {
  const int vpos = m_bPaged ? 0 : GetScrollPos32(SB_VERT);
  const int hpos = GetScrollPos32(SB_HORZ);
  CQvCellId cell(m_nFixedRows, m_nFixedCols);
  const int firstHeight = GetRowHeight(m_nFixedRows);
  // Takes all data rows to be as high as the first and rounds up, so a row partly scrolled off is
  // skipped: at height 20, position 30 gives (30 + 19) / 20 = 2 rows down.
  if (m_nRows - m_nFixedRows >= 2 && firstHeight > 0) cell.row = m_nFixedRows + (vpos + firstHeight - 1) / firstHeight;
  if (hpos > 0) {
    int sum = 0;
    while (cell.col < m_nCols - 1 && sum < hpos) sum += GetColumnWidth(cell.col++);
  }
  return cell;
}

void CQvGridCtrl::GetVisibleNonFixedRange(CQvCellRange& range, CRect* rectOut) {
  CRect rect;
  GetGridRect(rect);
  const CQvCellId top = GetTopLeftNonFixedCell();
  const int topHeight = std::max(GetRowHeight(top.row), 1);
  // Counts rows that fit completely, taking the top row's height for each. With a bottom of 247, a
  // header of 27 and rows of 20 it adds 10, which makes 11 rows. In a window too low for a single
  // row the result can lie above the top row.
  int lastRow = top.row + (rect.bottom - topHeight - GetFixedRowHeight()) / topHeight;
  lastRow = std::min(lastRow, m_nRows - 1);
  int x = GetFixedColumnWidth();
  int lastCol = top.col;
  for (int c = top.col; c < m_nCols; ++c) {
    lastCol = c;
    x += GetColumnWidth(c);
    if (x >= rect.right) break;
  }
  range = CQvCellRange(top.row, top.col, lastRow, lastCol);
  if (rectOut) {
    int bottom = GetFixedRowHeight();
    for (int r = top.row; r <= lastRow; ++r) bottom += GetRowHeight(r);
    rectOut->SetRect(0, 0, std::min<int>(x, rect.right), bottom);
  }
}

int CQvGridCtrl::GetVisibleRowCount() {
  CQvCellRange range;
  GetVisibleNonFixedRange(range);
  // The last row may lie above the first when the window is very low, so the count is held at 0.
  return std::max(range.maxRow - range.minRow + 1, 0);
}

int CQvGridCtrl::VisibleLastRow() {
  CQvCellRange range;
  GetVisibleNonFixedRange(range);
  return range.maxRow;
}

BOOL CQvGridCtrl::GetCellOrigin(int row, int col, CPoint& point) {
  if (!IsValid(row, col)) return FALSE;
  const CQvCellId top = GetTopLeftNonFixedCell();
  // Cells scrolled off above or to the left have no origin. Cells beyond the right or bottom edge
  // still get one, so a caller that needs them on screen asks IsCellVisible.
  if ((row >= m_nFixedRows && row < top.row) || (col >= m_nFixedCols && col < top.col)) return FALSE;
  point.x = 0;
  if (col < m_nFixedCols) {
    for (int c = 0; c < col; ++c) point.x += GetColumnWidth(c);
  } else {
    point.x = GetFixedColumnWidth();
    for (int c = top.col; c < col; ++c) point.x += GetColumnWidth(c);
  }
  point.y = 0;
  if (row < m_nFixedRows) {
    for (int r = 0; r < row; ++r) point.y += GetRowHeight(r);
  } else {
    point.y = GetFixedRowHeight();
    for (int r = top.row; r < row; ++r) point.y += GetRowHeight(r);
  }
  return TRUE;
}

BOOL CQvGridCtrl::GetCellRect(int row, int col, CRect& rect) {
  int group = 0, inGroup = row;
  const int R = m_nRowsPerGroup;
  // Data rows are numbered from 1 below the header, so a multiple of R is the last row of its
  // group. With R = 20, row 21 is row 1 of group 1, row 40 is row 20 of group 1, and row 41 is row
  // 1 of group 2.
  if (m_nGroups > 1 && R > 0 && row > R) {
    if (row % R == 0) {
      group = (row - 1) / R;
      inGroup = R;
    } else {
      group = row / R;
      inGroup = row % R;
    }
  }
  CPoint origin;
  if (!GetCellOrigin(inGroup, col, origin)) return FALSE;
  rect.left = origin.x;
  rect.top = origin.y;
  rect.right = origin.x + GetColumnWidth(col) - 1;
  rect.bottom = origin.y + GetRowHeight(row) - 1;
  if (group > 0) {
    CRect grid;
    GetGridRect(grid);
    rect.OffsetRect(group * grid.Width(), 0);
  }
  return TRUE;
}

// The two directions differ: a column counts as visible when its left edge is inside the grid, a
// data row when its bottom is inside too.
BOOL CQvGridCtrl::IsCellVisible(int row, int col) {
  if (!IsValid(row, col)) return FALSE;
  const CQvCellId top = GetTopLeftNonFixedCell();
  if ((col >= m_nFixedCols && col < top.col) || (row >= m_nFixedRows && row < top.row)) return FALSE;
  CRect rect;
  GetGridRect(rect);
  int x = col >= m_nFixedCols ? GetFixedColumnWidth() : 0;
  for (int c = col >= m_nFixedCols ? top.col : 0; c < col; ++c) {
    x += GetColumnWidth(c);
    if (x >= rect.right) return FALSE;
  }
  if (x >= rect.right) return FALSE;
  if (row < m_nFixedRows) {
    int y = 0;
    for (int r = 0; r < row; ++r) y += GetRowHeight(r);
    return y < rect.bottom;
  }
  int bottom = GetFixedRowHeight() + GetRowHeight(top.row) * (row - top.row + 1);
  if (m_nGroups > 1) bottom /= m_nGroups;
  return bottom <= rect.bottom;
}

CQvCellId CQvGridCtrl::GetCellFromPt(CPoint point, BOOL allowFixed) {
  CQvCellId cell;
  const CQvCellId top = GetTopLeftNonFixedCell();
  const int fixedWidth = GetFixedColumnWidth(), fixedHeight = GetFixedRowHeight();
  CRect grid;
  GetGridRect(grid);
  int group = 0;
  if (m_nGroups > 1 && grid.Width() > 0 && point.x >= grid.Width()) {
    // The division of the client width may leave a few pixels at the right; they count to the last
    // group. With three groups of 300, x = 901 would otherwise give group 3.
    group = std::min<int>(point.x / grid.Width(), m_nGroups - 1);
    point.x -= group * grid.Width();
  }
  // The index whose span, counted from `pos0` at index `first`, holds `at`; `none` past the end.
  auto spanAt = [](int at, int pos0, int first, int end, int none, auto sizeOf) {
    // The end of a span belongs to the next one: with a first width of 50, position 49 is in
    // column 0 and position 50 in column 1.
    for (int i = first, edge = pos0; i < end; ++i) {
      edge += sizeOf(i);
      if (at < edge) return i;
    }
    return none;
  };
  auto width = [this](int c) { return GetColumnWidth(c); };
  auto height = [this](int r) { return GetRowHeight(r); };
  if (point.x < 0)
    cell.col = -1;
  else if (point.x < fixedWidth)
    cell.col = allowFixed ? spanAt(point.x, 0, 0, m_nFixedCols, -1, width) : -1;
  else
    cell.col = spanAt(point.x, fixedWidth, top.col, m_nCols, -1, width);
  // Below the last row the answer is m_nRows, whereas a point right of the last column gives
  // column -1, so callers must check the row against the count before they use it.
  if (point.y < 0)
    cell.row = -1;
  else if (point.y < fixedHeight)
    cell.row = allowFixed ? spanAt(point.y, 0, 0, m_nFixedRows, -1, height) : -1;
  else
    cell.row = spanAt(point.y, fixedHeight, top.row, m_nRows, m_nRows, height);
  // Undoes the split made by GetCellRect: row 3 of group 1 with 20 rows per group is row 23.
  // Beyond the first group the column is given as 1 wherever the point lies in the row, and the
  // header there gives no cell.
  if (group > 0) {
    if (cell.row >= 1 && cell.row < m_nRows)
      cell = CQvCellId(cell.row + group * m_nRowsPerGroup, 1);
    else
      cell = CQvCellId();
  }
  return cell;
}

// A grid not laid out yet borrows the client area of its third ancestor. The result tells whether
// the data area's height has changed; a change of width alone neither updates m_dataRect nor
// returns TRUE.
BOOL CQvGridCtrl::UpdateDataRect() {
  CRect rect;
  GetGridRect(rect);
  if (rect.IsRectEmpty()) {
    CWnd* up = GetParent();
    if (up) up = up->GetParent();
    if (up) up = up->GetParent();
    if (up) up->GetClientRect(rect);
  }
  rect.top += GetHeaderAreaHeight();
  if (rect.Height() != m_dataRect.Height()) {
    m_dataRect = rect;
    return TRUE;
  }
  return FALSE;
}

void CQvGridCtrl::InvalidateGrid(BOOL erase) {
  if (::IsWindow(m_hWnd)) Invalidate(erase);
}

void CQvGridCtrl::InvalidateGridRect(const RECT& rect, BOOL erase) {
  if (::IsWindow(m_hWnd)) InvalidateRect(&rect, erase);
}

void CQvGridCtrl::RedrawCell(int row, int col) {
  if (m_dwStyle & GS_LIVE) MarkChangedCell(row, col);
}

void CQvGridCtrl::MarkChangedCell(int row, int col) {
  // A pixel of the first cell on screen is invalidated at once, so a paint comes; the cells wait
  // for it in the list, which a push of hundreds of quotes fills faster than the update region
  // could grow. Their places are worked out together at the paint, the layout read once. The
  // window is asked for by the first: a window gone since then takes the list's region as any dead
  // handle does.
  if (!m_bChangePending) {
    if (!::IsWindow(m_hWnd)) return;
    CRect rect;
    // A first cell that is off screen is not recorded, because it is drawn when it scrolls into
    // view. Later cells join the list unchecked and are sorted out in ChangedCellRects.
    if (!IsCellVisible(row, col) || !GetCellRect(row, col, rect)) return;
    const CPoint middle = rect.CenterPoint();
    InvalidateRect(CRect(middle, CSize(1, 1)), FALSE);
    m_bChangePending = true;
  }
  // The row is in the high half and the column in the low half, so sorting the numbers orders
  // cells by row and then by column: row 3, column 5 is 0x00030005. Both must fit in 16 bits.
  m_changedCells.push_back((DWORD)row << 16 | (DWORD)(col & 0xFFFF));
  // A window that is never painted (hidden) folds its marks into its update region now and then.
  if (m_changedCells.size() > 4 * (size_t)std::max(m_nRows * m_nCols, 256)) InvalidateChangedCells();
}

// Without groups, cells must come sorted by row, because the walk adds up row heights downwards
// and never goes back. With inks set, a cell whose drawn part is known gives a narrower rectangle
// than its full area.
void CQvGridCtrl::ChangedCellRects(const std::vector<DWORD>& cells, std::vector<CRect>& rects, bool inks) {
  if (m_nGroups > 1) {
    for (DWORD cell : cells) {
      CRect rect;
      if (IsCellVisible((int)(cell >> 16), (int)(cell & 0xFFFF)) && GetCellRect((int)(cell >> 16), (int)(cell & 0xFFFF), rect)) {
        rect.InflateRect(1, 1);
        rects.push_back(rect);
      }
    }
    return;
  }
  // What IsCellVisible and GetCellRect give cell by cell, with the scroll place, the grid's
  // rectangle and the columns' edges read once and the rows walked down in order.
  const CQvCellId top = GetTopLeftNonFixedCell();
  CRect grid;
  GetGridRect(grid);
  const int fixedHeight = GetFixedRowHeight(), topHeight = GetRowHeight(top.row);
  std::vector<int> left((size_t)std::max(m_nCols, 0), INT_MIN);  // INT_MIN: scrolled off
  for (int c = 0, x = 0; c < m_nFixedCols && c < m_nCols && x < grid.right; x += GetColumnWidth(c), ++c) left[(size_t)c] = x;
  for (int c = top.col, x = GetFixedColumnWidth(); c < m_nCols; x += GetColumnWidth(c), ++c) {
    if (x >= grid.right) break;
    left[(size_t)c] = x;
  }
  ChangeScratch& scratch = m_changeScratch;
  scratch.inkLeft.assign(left.size(), INT_MAX);
  scratch.inkRight.assign(left.size(), INT_MIN);
  scratch.narrowedAt.clear();
  int row = -1, y = 0;  // the row walked to and its top
  for (DWORD cell : cells) {
    const int r = (int)(cell >> 16), c = (int)(cell & 0xFFFF);
    if (!IsValid(r, c) || left[(size_t)c] == INT_MIN) continue;
    if (r >= m_nFixedRows) {
      if (r < top.row || fixedHeight + topHeight * (r - top.row + 1) > grid.bottom) continue;
      // Jumps from the header straight to the first data row shown, since the rows scrolled off
      // between them take no space on the screen.
      if (row < top.row) row = top.row, y = fixedHeight;
    } else if (row < 0) {
      row = 0, y = 0;
    }
    for (; row < r; ++row) y += GetRowHeight(row);
    if (r < m_nFixedRows && y >= grid.bottom) continue;
    CRect rect(left[(size_t)c], y, left[(size_t)c] + GetColumnWidth(c) - 1, y + GetRowHeight(r) - 1);
    const CRect whole(rect);
    if (inks && NarrowToInk(r, c, rect)) {
      scratch.narrowed.push_back(cell);
      // The bottom is one more than the cell rectangle's, so boxes in adjacent rows touch: a row
      // at 27 with height 20 ends at 47, where the next begins. That lets InvalidateChangedCells
      // join them.
      scratch.narrowedAt.push_back({cell, rects.size(), whole.left, whole.top, whole.bottom + 1});
      scratch.inkLeft[(size_t)c] = std::min<int>(scratch.inkLeft[(size_t)c], rect.left);
      scratch.inkRight[(size_t)c] = std::max<int>(scratch.inkRight[(size_t)c], rect.right);
      rects.push_back(rect);
    } else if (inks && m_bPlainDataCells && r >= m_nFixedRows && c >= m_nFixedCols) {
      // All the cell may have drawn, so that its paint knows its ink from then on.
      rects.push_back(InkReach(rect));
    } else {
      rect.InflateRect(1, 1);
      rects.push_back(rect);
    }
  }
  // A column's ink boxes as wide as all of them and as tall as their rows: a push that changes
  // the column everywhere makes a tall rectangle of it, not one for each cell.
  for (const ChangeScratch::Narrowed& at : scratch.narrowedAt) {
    const size_t c = at.cell & 0xFFFF;
    CRect& box = rects[at.rect];
    box.SetRect(scratch.inkLeft[c], at.top, scratch.inkRight[c], at.bottom);
    // Tells the cell which area was granted to it, measured from its own corner: a cell at 100
    // with ink from 110 to 140 stores 10 and 40.
    if (CQvGridCell* given = GetCell((int)(at.cell >> 16), (int)c))
      given->m_inkGiven = {(int16_t)(box.left - at.left), 0, (int16_t)(box.right - at.left), (int16_t)(at.bottom - at.top)};
  }
}

void CQvGridCtrl::InvalidateChangedCells(bool inks) {
  // Cleared before anything else, so that the next change starts a new round and asks for a paint
  // of its own.
  m_bChangePending = false;
  if (m_changedCells.empty()) return;
  if (!::IsWindow(m_hWnd)) return m_changedCells.clear();
  ChangeScratch& scratch = m_changeScratch;
  std::vector<DWORD>& cells = scratch.cells;
  // Swapping with an emptied vector takes the list over without copying and leaves m_changedCells
  // empty, while both keep their memory for the next push.
  cells.clear();
  cells.swap(m_changedCells);
  // The order serves three steps: unique removes just neighbouring duplicates, ChangedCellRects
  // walks rows downwards, and the joining below compares each rectangle with the last one to its
  // left.
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  // Each row's changed cells as runs of touching rectangles, then runs of the same columns in
  // following rows as one rectangle: a push that changes the same columns everywhere makes a
  // few tall rectangles.
  std::vector<CRect>& rects = scratch.rects;
  std::vector<CRect>& runs = scratch.runs;
  rects.clear(), runs.clear();
  // The cells' colours are read once for all of them.
  const bool colorsKept = m_bPaintColors;
  // The flag is put back to its former value afterwards, not simply cleared, because a caller may
  // already be working with kept colours.
  m_paintColors = CellColorsNow();
  m_bPaintColors = true;
  ChangedCellRects(cells, rects, inks);
  m_bPaintColors = colorsKept;
  // Cells scrolled away since they changed leave nothing to draw.
  if (rects.empty()) return;
  // Inflated cells overlap slightly and so join: columns 0 and 1, each 50 wide, give -1 to 50 and
  // 49 to 100, which become -1 to 100. Narrowed boxes with a gap between them stay apart.
  for (const CRect& rect : rects) {
    if (!runs.empty() && runs.back().top == rect.top && runs.back().bottom == rect.bottom && rect.left <= runs.back().right)
      runs.back().right = std::max(runs.back().right, rect.right);
    else
      runs.push_back(rect);
  }
  std::vector<CRect>& merged = scratch.merged;
  std::vector<size_t>& open = scratch.open;  // merged rectangles that the next row's runs may still lengthen
  merged.clear(), open.clear();
  int openBottom = INT_MIN, prunedAt = INT_MIN;
  for (const CRect& run : runs) {
    // The runs come from top to bottom, so once one starts below everything so far, no open
    // rectangle can be lengthened any more.
    if (run.top > openBottom) open.clear();
    // A row further down: what ends above it (a pixel's leeway for a row's inflated cells) stays
    // as it is, so the list does not grow with the rows of a push that changes other columns in each.
    if (run.top > prunedAt + 1) {
      prunedAt = run.top;
      open.erase(std::remove_if(open.begin(), open.end(), [&](size_t k) { return merged[k].bottom < run.top - 1; }), open.end());
    }
    bool joined = false;
    for (size_t k : open) {
      CRect& m = merged[k];
      // Left and right must match exactly, or the joined rectangle would cover cells that have not
      // changed. Inflated rows from 26 to 47 and from 46 to 67 become one from 26 to 67.
      if (m.left == run.left && m.right == run.right && run.top <= m.bottom && run.bottom > m.bottom) {
        m.bottom = run.bottom;
        joined = true;
        break;
      }
    }
    if (!joined) {
      open.push_back(merged.size());
      merged.push_back(run);
    }
    openBottom = std::max(openBottom, run.bottom);
  }
  if (merged.size() == 1) return InvalidateRect(merged[0], FALSE);
  // Many rectangles at once: handed over as one region made from their list, where one rectangle
  // at a time would make the window's update region grow as the square of their count.
  std::vector<BYTE>& bytes = scratch.regionData;
  bytes.resize(sizeof(RGNDATAHEADER) + merged.size() * sizeof(RECT));
  auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = (DWORD)merged.size();
  data->rdh.nRgnSize = (DWORD)(merged.size() * sizeof(RECT));
  // The region header needs the rectangle that encloses the others. It also serves as the fallback
  // below: if the region cannot be made, more is repainted than needed but no change is missed.
  CRect bound(merged[0]);
  for (size_t k = 0; k < merged.size(); ++k) {
    std::memcpy(data->Buffer + k * sizeof(RECT), &merged[k], sizeof(RECT));
    bound.UnionRect(bound, merged[k]);
  }
  data->rdh.rcBound = bound;
  CRgn region;
  if (region.CreateFromData(nullptr, (int)bytes.size(), data)) InvalidateRgn(&region, FALSE);
  else InvalidateRect(bound, FALSE);
}

// ---- style ----

void CQvGridCtrl::AddStyleFlags(DWORD bits, BOOL redraw) {
  m_dwStyle |= bits;
  if (redraw) InvalidateGrid();
}

// Returns the bit it set, or 0 when apply is FALSE and the style was left as it was.
DWORD CQvGridCtrl::ResetStyleBits(BOOL apply) {
  if (!apply) return 0;
  const DWORD bits = (DWORD)GetDefaultStyleBits();
  m_dwStyle = (m_dwStyle & ~0x400Fu) | bits;
  return bits;
}

// The first character of the option's text decides: 1, 2 and 3 give 0x2, 0x4 and 0x8, anything
// else 0x1. Missing settings, no style id or an empty text count as 4, and a grid with several
// groups always gets 0x1.
int CQvGridCtrl::GetDefaultStyleBits() {
  if (m_nGroups > 1) return 1;
  CPublicData* settings = GetPublicData();
  COptionItem* item = settings && GetStyleId() ? settings->GetOptionItem(GetStyleId()) : nullptr;
  const char first = item && !item->text.IsEmpty() ? item->text[0] : '4';
  switch (first) {
    case '1':
      return 0x2;
    case '2':
      return 0x4;
    case '3':
      return 0x8;
    default:
      return 0x1;
  }
}

COLORREF CQvGridCtrl::GetBackgroundColour() { return GridColor("背景"); }

// Tests the window handle inside the host object, so that object itself must still exist even when
// its window has been destroyed.
BOOL CQvGridCtrl::HasHostWindow() const { return m_pHostWnd != nullptr && ::IsWindow(m_pHostWnd->m_hWnd); }

// Called with 0 it just reads the setting; any other value is kept and written to the profile.
// Switching the large font off therefore takes a nonzero value without the GS_LARGE_FONT bit.
// Grids that already exist keep the style bit they took in their constructor.
DWORD CQvGridCtrl::IsLargeFontOn(DWORD newValue) {
  if (!s_bLargeFontRead) {
    s_bLargeFontRead = TRUE;
    CWinApp* app = AfxGetApp();
    const int stored = app ? (int)app->GetProfileInt("报价表大字体", "报价表大字体", 0) : 0;
    s_dwLargeFont = stored == -1 ? 0 : (DWORD)stored;
  }
  if (newValue != 0) {
    s_dwLargeFont = newValue;
    if (CWinApp* app = AfxGetApp()) app->WriteProfileInt("报价表大字体", "报价表大字体", (int)newValue);
  }
  return s_dwLargeFont & GS_LARGE_FONT;
}

CWnd* CQvGridCtrl::GetHostWindow() { return m_pHostWnd && ::IsWindow(m_pHostWnd->m_hWnd) ? m_pHostWnd : nullptr; }

void CQvGridCtrl::ActivateInHost(CWnd*) {}

// SendMessage returns after the frame has handled the command, so the page may already have
// changed by then. Without a parent frame nothing happens.
void CQvGridCtrl::OnBackCommand() {
  // The enclosing page frame goes back ("返回").
  if (CWnd* frame = GetParentFrame()) frame->SendMessage(WM_COMMAND, 30009, 0);
}

// F10 arrives as a system key; without Alt it is the grid's own key (the row's stock information),
// every other system key keeps its default (the menu bar).
void CQvGridCtrl::OnSysKeyDown(UINT key, UINT repeat, UINT flags) {
  // GetKeyState is negative while a key is held, so this lets F10 through when Alt is up; Alt with
  // F10 goes on to the default handling.
  if (key == VK_F10 && ::GetKeyState(VK_MENU) >= 0) {
    OnKeyDown(key, repeat, flags);
    return;
  }
  Default();
}
