// The grid's scrolling, mouse, selection and focus.
#include <algorithm>
#include <cstdlib>

#include "chartbase/PublicData.h"
#include "grid/ctrl/GridLook.h"
#include "grid/ctrl/QvGridCtrl.h"
#include "grid/table/ColumnCatalogue.h"

namespace {

// OnTimer tells these two window timers apart by id. The auto-scroll timer repeats while a press
// is held on a focus cell at the edge of the visible range; the delete timer is stopped on its
// first tick.
constexpr UINT kAutoScrollTimer = 513;
constexpr UINT kMouseDeleteTimer = 4112;

bool MouseKeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

}  // namespace

// ---- scroll positions ----

void CQvGridCtrl::SetSheetScrollBars(CScrollBar* horz, CScrollBar* vert) {
  // SB_HORZ is 0 and SB_VERT is 1, so the bar constants index the array directly here and in
  // GetScrollBarCtrl.
  m_pSheetBars[SB_HORZ] = horz;
  m_pSheetBars[SB_VERT] = vert;
  // The grid's own bars give way to those of the window around it.
  if (::IsWindow(m_hWnd)) {
    // Only the bar that has a replacement loses its window style. SWP_FRAMECHANGED is needed
    // because Windows keeps the old frame until it is told to work it out again.
    const DWORD own = (horz ? WS_HSCROLL : 0) | (vert ? WS_VSCROLL : 0);
    if (own) ModifyStyle(own, 0, SWP_FRAMECHANGED);
  }
}

// Null means that the grid's own bar is in use. The window handle is tested on each call, so a bar
// whose window has been destroyed falls back to the grid's own. The CScrollBar object itself is
// still read and must outlive its registration.
CScrollBar* CQvGridCtrl::GetScrollBarCtrl(int bar) const {
  if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
  CScrollBar* sheet = m_pSheetBars[bar];
  return sheet && ::IsWindow(sheet->m_hWnd) ? sheet : nullptr;
}

// Scroll calls of this class go through here and GetBarInfo, so they need not know which window
// carries the bar. The result is the scroll box position from SetScrollInfo, not a success flag.
BOOL CQvGridCtrl::SetBarInfo(int bar, SCROLLINFO* info, BOOL redraw) {
  if (CScrollBar* sheet = GetScrollBarCtrl(bar)) return ::SetScrollInfo(sheet->m_hWnd, SB_CTL, info, redraw);
  return ::SetScrollInfo(m_hWnd, bar, info, redraw);
}

BOOL CQvGridCtrl::GetBarInfo(int bar, SCROLLINFO* info) {
  if (CScrollBar* sheet = GetScrollBarCtrl(bar)) return ::GetScrollInfo(sheet->m_hWnd, SB_CTL, info);
  return ::GetScrollInfo(m_hWnd, bar, info);
}

// Positions here are pixels. In paged layout the vertical bar counts pages instead, so 0 is
// returned to keep a page number from being taken for a pixel offset; GetScrollPos32Raw reads the
// page position.
int CQvGridCtrl::GetScrollPos32(int bar, BOOL tracking) {
  if (bar == SB_VERT && m_bPaged) return 0;
  if (!::IsWindow(m_hWnd)) return 0;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = tracking ? SIF_TRACKPOS : SIF_POS;
  if (!GetBarInfo(bar, &info)) return 0;
  return tracking ? info.nTrackPos : info.nPos;
}

BOOL CQvGridCtrl::SetScrollPos32(int bar, int pos, BOOL redraw) {
  if (!::IsWindow(m_hWnd)) return FALSE;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  info.nPos = pos;
  SetBarInfo(bar, &info, redraw);
  return TRUE;
}

void CQvGridCtrl::ResetScrollBars() {
  // The page-based ranges belong to ApplyPagedScrollBars; setting pixel ranges here would
  // overwrite them.
  if (m_bPaged) {
    InvalidateGrid();
    return;
  }
  if (!(m_dwStyle & GS_LIVE) || !::IsWindow(m_hWnd) || m_nCols < 1) return;
  // Hiding an unwanted bar resizes the window, whose size handling comes back here: once is enough
  // (UI thread only).
  static const CQvGridCtrl* s_resetting = nullptr;
  if (s_resetting == this) return;
  // Resetting one grid may lead to another grid being reset. The guard keeps the outer grid and
  // puts it back on leaving, also through the early return below.
  const CQvGridCtrl* outer = s_resetting;
  s_resetting = this;
  struct Restore {
    const CQvGridCtrl* value;
    ~Restore() { s_resetting = value; }
  } restore{outer};
  CRect grid;
  GetGridRect(grid);
  const int fixedWidth = GetFixedColumnWidth(), fixedHeight = GetFixedRowHeight();
  CRect area(grid.left + fixedWidth, grid.top + fixedHeight, grid.right, grid.bottom);
  if (area.IsRectEmpty()) return;
  const int dataHeight = GetVirtualHeight() - fixedHeight;
  // The range is inclusive and Windows stops the thumb at nMax - nPage + 1. With 1000 pixels of
  // rows in a 300 pixel area, nMax is 999 and the last position is 700. When the rows fit, the
  // maximum is 0, which also stops the line and page steps in OnVScroll.
  m_nVScrollMax = dataHeight > area.Height() ? GetVirtualHeight() - fixedHeight - 1 : 0;
  m_nHScrollMax = std::max(GetVirtualWidth() - fixedWidth - 1, 0);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMin = 0;
  if (IsHScrollWanted()) {
    info.nMax = m_nHScrollMax;
    info.nPage = (UINT)std::max(grid.Width() - fixedWidth, 0);
    SetBarInfo(SB_HORZ, &info, TRUE);
  }
  info.nMax = m_nVScrollMax;
  info.nPage = (UINT)std::max(grid.Height() - fixedHeight, 0);
  SetBarInfo(SB_VERT, &info, TRUE);
  // A bar of the window around keeps its place: that window lays it out.
  if ((IsHeaderRowDrawnWhole() || !IsVScrollWanted()) && !m_pSheetBars[SB_VERT]) ShowScrollBar(SB_VERT, FALSE);
}

void CQvGridCtrl::ResetHorzScrollRange() {
  if (!(m_dwStyle & GS_LIVE) || !::IsWindow(m_hWnd) || IsHeaderRowDrawnWhole() || !IsVScrollWanted() || m_nCols < 1)
    return;
  CRect grid;
  GetGridRect(grid);
  const int fixedWidth = GetFixedColumnWidth(), fixedHeight = GetFixedRowHeight();
  CRect area(grid.left + fixedWidth, grid.top + fixedHeight, grid.right, grid.bottom);
  if (area.IsRectEmpty()) return;
  m_nHScrollMax = std::max(GetVirtualWidth() - fixedWidth - 1, 0);
  if (!IsHScrollWanted()) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  // The position is read first and written back together with the new range, so the columns stay
  // where they are unless the new range no longer reaches that far.
  info.fMask = SIF_ALL;
  GetBarInfo(SB_HORZ, &info);
  // The range is the columns' width itself: twice it would let the columns scroll out of sight.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = m_nHScrollMax;
  info.nPage = (UINT)std::max<int>(grid.right - fixedWidth, 0);
  SetBarInfo(SB_HORZ, &info, FALSE);
}

void CQvGridCtrl::ScrollToRow(int row, int k) {
  if (row < m_nFixedRows || row > m_nRows || k >= row) return;
  int pos = GetFixedRowHeight();
  for (int r = m_nFixedRows; r <= row - k - 1; ++r) pos += GetRowHeight(r);
  SetScrollPos32(SB_VERT, pos, TRUE);
}

// A step count of -1 means "as many as the target column needs"; other counts are used as given.
// With column 7 the last visible one and column 10 the target, stepsRight becomes 3. A negative
// result simply runs no loop.
void CQvGridCtrl::ScrollCellsBy(int targetRow, int targetCol, int stepsLeft, int stepsRight) {
  CQvCellRange visible;
  GetVisibleNonFixedRange(visible);
  if (stepsRight == -1) stepsRight = targetCol - visible.maxCol;
  if (stepsLeft == -1) stepsLeft = visible.minCol - targetCol;
  for (int i = 0; i < stepsRight; ++i) SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
  for (int i = 0; i < stepsLeft; ++i) SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
  int g = 1;
  // In a grouped layout, rows run on from one column group to the next. With 10 rows per group,
  // row 25 gives 24 / 10 + 1 = 3, the third group, so it is compared with three times the last
  // visible row.
  if (m_nGroups > 1 && m_nRowsPerGroup > 0) g = (targetRow - 1) / m_nRowsPerGroup + 1;
  const int down = targetRow - g * visible.maxRow;
  // The null bar keeps OnVScroll from moving the focus in an unpaged grid. In a paged grid each of
  // these steps becomes a Down or Up key and does move it.
  for (int i = 0; i < down; ++i) OnVScroll(SB_LINEDOWN, 0, nullptr);
  const int up = visible.minRow - targetRow;
  for (int i = 0; i < up; ++i) OnVScroll(SB_LINEUP, 0, nullptr);
}

void CQvGridCtrl::OnHScroll(UINT code, UINT, CScrollBar* bar) {
  if (::GetFocus() != m_hWnd) SetFocus();
  int pos = GetScrollPos32(SB_HORZ);
  const CQvCellId top = GetTopLeftNonFixedCell();
  // A bar pointer comes only with a scroll bar control. The grid's own bar and the messages sent
  // by ScrollCellsBy have none, and then the focus column stays put.
  if (bar != nullptr) m_focus.col = top.col;
  CRect grid;
  GetGridRect(grid);
  const int fixedWidth = GetFixedColumnWidth();
  CRect area(fixedWidth, 0, grid.right, grid.bottom + ::GetSystemMetrics(SM_CYHSCROLL));
  const int old = pos;
  switch (code) {
    case SB_LINELEFT:
      // Steps are whole columns although positions are pixels: going left takes the width of the
      // column just before the first visible one, going right the width of the first visible one.
      // Hidden columns of 80 and 60 pixels give position 140, and one step left gives 80.
      if (pos >= 1 && top.col > m_nFixedCols) pos = std::max(pos - GetColumnWidth(top.col - 1), 0);
      break;
    case SB_LINERIGHT:
      if (pos < m_nHScrollMax) pos = std::min(pos + GetColumnWidth(top.col), m_nHScrollMax);
      break;
    case SB_PAGELEFT:
      if (pos >= 1) pos = std::max(0, pos - (grid.Width() - fixedWidth));
      break;
    case SB_PAGERIGHT:
      if (pos < m_nHScrollMax) pos = std::min(m_nHScrollMax, pos + grid.Width() - fixedWidth);
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // The position in the scroll message holds only 16 bits, so the full 32-bit track position
      // is read from the bar.
      pos = GetScrollPos32(SB_HORZ, TRUE);
      break;
    case SB_LEFT:
      pos = 0;
      break;
    case SB_RIGHT:
      pos = m_nHScrollMax;
      break;
    default:
      return;
  }
  if (pos != old) {
    SetScrollPos32(SB_HORZ, pos, TRUE);
    InvalidateGrid();
  }
}

void CQvGridCtrl::OnVScroll(UINT code, UINT, CScrollBar* bar) {
  // The bar has two meanings. In paged layout its position is a page and line steps are handed to
  // the arrow keys, which may shift the page boundaries; otherwise it is a pixel offset into the
  // rows.
  if (m_bPaged) {
    int page = m_nCurPage;
    switch (code) {
      case SB_LINEUP:
        OnKeyDown(VK_UP, 1, 0);
        OnScrolled(0, 0);
        return;
      case SB_LINEDOWN:
        OnKeyDown(VK_DOWN, 1, 0);
        OnScrolled(0, 0);
        return;
      case SB_PAGEUP:
        if (page > 0) --page;
        break;
      case SB_PAGEDOWN:
        if (page < m_nPageCount - 1) ++page;
        break;
      case SB_THUMBPOSITION:
        // ApplyPagedScrollBars sets the range to 0 up to the page count with a page size of 1, so
        // the thumb can stand one past the last page index. With 5 pages, position 5 still means
        // page 4.
        page = std::min(GetScrollPos32Raw(TRUE), m_nPageCount - 1);
        break;
      case SB_TOP:
        page = 0;
        break;
      case SB_BOTTOM:
        page = m_nPageCount - 1;
        break;
      default:
        return;
    }
    // With no pages, the last page index works out as -1.
    if (page < 0) page = 0;
    if (page != m_nCurPage) {
      m_nCurPage = page;
      // StepPagesUp and StepPagesDown shift page boundaries by single entries, so returning to the
      // first page cuts the pages anew. The flag keeps SetRowCountGrouped from choosing a page
      // itself; that is done below.
      if (page == 0 && m_nPageCount > 1) SetRowCountGrouped(m_nListLength, GetFocusListRow(), 0x1000000);
      // The last page is shown one position further, so that the thumb touches the end of the bar:
      // with 5 pages, page 4 is put at position 5. A dropped thumb stays where it was dropped.
      int pos = page;
      if (code == SB_THUMBPOSITION) pos = GetScrollPos32Raw(TRUE);
      else if (page == m_nPageCount - 1 && code != SB_TOP) pos = page + 1;
      SetScrollPosRaw(pos);
      // With -1 and no search the current page is filled and the focus left alone, unless a
      // pending focus row is waiting, which is then applied.
      GoToRowPage(-1, FALSE);
      OnScrolled(0, 0);
    } else if (code == SB_TOP) {
      OnScrolled(0, 0);
    }
    return;
  }
  int pos = GetScrollPos32(SB_VERT);
  const CQvCellId top = GetTopLeftNonFixedCell();
  const CQvCellId focus = m_focus;
  CRect grid;
  GetGridRect(grid);
  const int fixedHeight = GetFixedRowHeight();
  CRect area(grid.left, fixedHeight, grid.right, grid.bottom);
  int direction = 0;  // 1 up, 2 down
  const int old = pos;
  switch (code) {
    case SB_LINEUP:
      if (pos > 0 && top.row > m_nFixedRows) {
        const int h = GetRowHeight(top.row - 1);
        pos = std::max(pos - h, 0);
        direction = 1;
      }
      break;
    case SB_LINEDOWN:
      if (pos < m_nVScrollMax) {
        pos = std::min(pos + GetRowHeight(top.row), m_nVScrollMax);
        direction = pos != old ? 2 : 0;
      }
      break;
    case SB_PAGEUP:
      if (pos > 0) {
        // The row mark is painted straight onto the window, so it is taken off while the focus row
        // still stands at its old place.
        UnmarkFocusRow();
        pos = std::max(0, pos - (grid.Height() - fixedHeight));
        direction = 1;
      }
      break;
    case SB_PAGEDOWN:
      if (pos < m_nVScrollMax) {
        UnmarkFocusRow();
        pos = std::min(m_nVScrollMax, pos + grid.Height() - fixedHeight);
        direction = 2;
      }
      break;
    case SB_THUMBPOSITION:
      pos = GetScrollPos32(SB_VERT, TRUE);
      break;
    case SB_THUMBTRACK:
      // Rows do not follow the thumb while it is dragged; they move when it is dropped. Columns,
      // in OnHScroll, do follow it.
      return;
    case SB_TOP:
      if (pos > 0) pos = 0;
      break;
    case SB_BOTTOM:
      if (pos < m_nVScrollMax) pos = m_nVScrollMax;
      break;
    default:
      return;
  }
  if (pos != old) {
    SetScrollPos32(SB_VERT, pos, TRUE);
    // Fixed rows do not move with the position, so only the area below them is painted again.
    InvalidateRect(area, FALSE);
  }
  if (bar != nullptr) {
    const CQvCellId now = GetTopLeftNonFixedCell();
    const int delta = now.row - top.row;
    // Thumb, top and bottom moves have no direction of their own, so it is taken from how the top
    // row changed. Setting the code to SB_PAGEUP here does not mean upwards: it only selects the
    // unmarking and the OnScrolled call below.
    if (direction == 0 && delta != 0) {
      direction = delta < 0 ? 1 : 2;
      code = SB_PAGEUP;
    }
    int row = focus.row;
    if (direction == 1)
      row = delta == 0 ? m_nRows - 1 : std::min(focus.row + delta, m_nRows - 1);
    else if (direction == 2)
      row = delta == 0 ? m_nFixedRows : std::max(focus.row + delta, m_nFixedRows);
    if (row != focus.row) {
      if (code == SB_LINEUP || code == SB_LINEDOWN || code == SB_PAGEUP) UnmarkFocusRow();
      m_focus = CQvCellId(row, focus.col);
      MarkRow(row);
    }
  }
  // Line steps do not report to OnScrolled; only the larger jumps do.
  if (code == SB_PAGEUP || code == SB_PAGEDOWN || code == SB_TOP || code == SB_BOTTOM) OnScrolled(0, 0);
}

// Unlike GetScrollPos32 this also answers in paged layout, where the value is a page position. If
// the bar can't be read, the zeroed structure gives 0.
int CQvGridCtrl::GetScrollPos32Raw(BOOL tracking) {
  if (!::IsWindow(m_hWnd)) return 0;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = tracking ? SIF_TRACKPOS : SIF_POS;
  GetBarInfo(SB_VERT, &info);
  return tracking ? info.nTrackPos : info.nPos;
}

void CQvGridCtrl::SetScrollPosRaw(int pos) {
  if (!::IsWindow(m_hWnd)) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  info.nPos = pos;
  SetBarInfo(SB_VERT, &info, TRUE);
}

// ---- focus and marking ----

CQvCellId CQvGridCtrl::SetFocusCell(int row, int col) {
  // Nothing is checked or painted here. The caller unmarks the old row beforehand and marks the
  // new one afterwards; -1, -1 is how ClearSelectionAndFocus leaves the grid without a focus.
  const CQvCellId previous = m_focus;
  m_focus = CQvCellId(row, col);
  return previous;
}

// The row is taken from m_focus, so this must run before m_focus changes. Otherwise the old row
// keeps its mark, which is why OnKeyDown puts the old focus back for a moment.
void CQvGridCtrl::UnmarkFocusRow() {
  if (m_focus.row >= m_nFixedRows && m_focus.row < m_nRows) {
    if (!::IsWindow(m_hWnd)) {
      RedrawRows(nullptr, m_focus.row, m_focus.row, FALSE, 0);
      return;
    }
    CClientDC dc(this);
    RedrawRows(&dc, m_focus.row, m_focus.row, FALSE, 0);
  }
}

void CQvGridCtrl::MarkRow(int row) {
  // Marking only paints and does not move m_focus. Rows out of range are ignored, so the
  // auto-scroll timer can pass on the row of a hit test that found no cell.
  if (row < m_nFixedRows || row >= m_nRows) return;
  if (!::IsWindow(m_hWnd)) {
    RedrawRows(nullptr, row, row, TRUE, 0);
    return;
  }
  CClientDC dc(this);
  RedrawRows(&dc, row, row, TRUE, 0);
}

// ---- selection ----

void CQvGridCtrl::SelectCells(int minRow, int minCol, int maxRow, int maxCol, BOOL forceRedraw) {
  if (!(m_dwStyle & GS_SELECTION)) return;
  const CQvCellRange range(minRow, minCol, maxRow, maxCol);
  // An invalid range such as -1, -1, -1, -1 is allowed and means that nothing new is selected;
  // ClearSelectionAndFocus relies on it.
  const bool valid = IsValidRange(range) != FALSE;
  auto repaint = [&](int r, int c) {
    if (forceRedraw && ::IsWindow(m_hWnd)) {
      CClientDC dc(this);
      RepaintCell(r, c, &dc, nullptr);
    } else {
      RedrawCell(r, c);
    }
  };
  DWORD key;
  CQvCellId cell;
  for (POSITION pos = m_selected.GetStartPosition(); pos;) {
    m_selected.GetNextAssoc(pos, key, cell);
    if (int* state = GetCellStateRef(cell.row, cell.col)) {
      *state &= ~GVIS_SELECTED;
      // A cell that stays selected is not painted in its unselected state first, which would
      // flicker; the last loop sets its flag again and paints it once.
      const bool inside = valid && cell.row >= minRow && cell.row <= maxRow && cell.col >= minCol && cell.col <= maxCol;
      if (!inside) repaint(cell.row, cell.col);
    }
  }
  // Cells held in m_prevSelected, filled by a Ctrl press, are selected again after the clearing,
  // so a new range adds to the earlier selection.
  for (POSITION pos = m_prevSelected.GetStartPosition(); pos;) {
    m_prevSelected.GetNextAssoc(pos, key, cell);
    if (int* state = GetCellStateRef(cell.row, cell.col)) {
      *state |= GVIS_SELECTED;
      repaint(cell.row, cell.col);
    }
  }
  if (!valid) return;
  for (int r = minRow; r <= maxRow; ++r)
    for (int c = minCol; c <= maxCol; ++c)
      if (int* state = GetCellStateRef(r, c))
        if (!(*state & GVIS_SELECTED)) {
          *state |= GVIS_SELECTED;
          repaint(r, c);
        }
}

void CQvGridCtrl::SelectAllCells() {
  SelectCells(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1, FALSE);
}

void CQvGridCtrl::OnSelecting(const CQvCellId& cell) {
  if (!(m_dwStyle & GS_SELECTION)) return;
  // The mouse mode gives the shape: 1 the whole grid, 2 columns, 3 rows, 4 a block. Each shape
  // runs from m_selStart to the cell, and min and max let it grow either way: starting on row 8
  // and reaching row 3 in mode 3 selects rows 3 to 8.
  switch (m_nMouseMode) {
    case 1:
      SelectAllCells();
      break;
    case 2:
      if (cell.col >= m_nFixedCols && cell.col < m_nCols)
        SelectCells(m_nFixedRows, std::min(m_selStart.col, cell.col), m_nRows - 1, std::max(m_selStart.col, cell.col),
                    FALSE);
      break;
    case 3:
      if (cell.row >= m_nFixedRows && cell.row < m_nRows)
        SelectCells(std::min(m_selStart.row, cell.row), m_nFixedCols, std::max(m_selStart.row, cell.row), m_nCols - 1,
                    FALSE);
      break;
    case 4:
      if (cell.row >= m_nFixedRows && cell.col >= m_nFixedCols && IsValid(cell))
        SelectCells(std::min(m_selStart.row, cell.row), std::min(m_selStart.col, cell.col),
                    std::max(m_selStart.row, cell.row), std::max(m_selStart.col, cell.col), FALSE);
      break;
  }
}

CQvCellRange CQvGridCtrl::GetSelectedCellRange() {
  // With nothing selected, the starting values come back unchanged: minimums past the end and
  // maximums of -1. Callers must test for such an invalid range.
  CQvCellRange range(m_nRows, m_nCols, -1, -1);
  DWORD key;
  CQvCellId cell;
  for (POSITION pos = m_selected.GetStartPosition(); pos;) {
    m_selected.GetNextAssoc(pos, key, cell);
    range.minRow = std::min(range.minRow, cell.row);
    range.minCol = std::min(range.minCol, cell.col);
    range.maxRow = std::max(range.maxRow, cell.row);
    range.maxCol = std::max(range.maxCol, cell.col);
  }
  return range;
}

void CQvGridCtrl::ClearSelectionAndFocus() {
  SelectCells(-1, -1, -1, -1, FALSE);
  SetFocusCell(-1, -1);
}

// ---- mouse ----

BOOL CQvGridCtrl::OnMouseWheel(UINT, short delta, CPoint) {
  // One wheel notch is 120. A step setting of -1 scrolls by pages, and there a movement of less
  // than a notch is dropped by the division.
  int n = delta / 120;
  if (m_nWheelStep == -1) {
    for (int i = 0; i < n; ++i) PostMessage(WM_VSCROLL, SB_PAGEUP, 0);
    for (int i = 0; i < -n; ++i) PostMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    return TRUE;
  }
  // Multiplying before dividing lets fine wheels work: with a step of 3, a delta of 40 gives 120 /
  // 120 = 1 row. The rows are posted as arrow keys, so the wheel moves the focus and turns pages
  // just as the keyboard does.
  n = (m_nWheelStep * delta) / 120;
  for (int i = 0; i < n; ++i) PostMessage(WM_KEYDOWN, VK_UP, 0);
  for (int i = 0; i < -n; ++i) PostMessage(WM_KEYDOWN, VK_DOWN, 0);
  return TRUE;
}

UINT CQvGridCtrl::OnGetDlgCode() {
  UINT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // Ctrl+Tab is left to the surrounding dialog even when the grid takes Tab for itself.
  if ((m_dwStyle & GS_WANT_TAB) && !MouseKeyDown(VK_CONTROL)) code |= DLGC_WANTTAB;
  return code;
}

void CQvGridCtrl::OnChar(UINT ch, UINT repeat, UINT flags) {
  // Typing opens the focus cell for editing with the typed character. Ctrl combinations are left
  // out because OnKeyDown handles them as commands, and Tab is left out when the grid uses it.
  if (!MouseKeyDown(VK_CONTROL) && m_nMouseMode == 0 && !(ch == VK_TAB && (m_dwStyle & GS_WANT_TAB)))
    OnEditCell(m_focus.row, m_focus.col, ch);
  CWnd::OnChar(ch, repeat, flags);
}

BOOL CQvGridCtrl::OnSetCursor(CWnd*, UINT hit, UINT) {
  if (hit != HTCLIENT) return (BOOL)Default();
  // Modes 6 and 8 are set by OnMouseMove while the pointer rests on a row or column border.
  LPCSTR cursor = m_nMouseMode == 6 ? IDC_SIZENS : m_nMouseMode == 8 ? IDC_SIZEWE : IDC_ARROW;
  ::SetCursor(::LoadCursor(nullptr, cursor));
  return FALSE;
}

void CQvGridCtrl::OnCaptureChanged(CWnd* wnd) {
  // Windows also sends this message when the grid captures the mouse a second time. That case must
  // not stop the auto-scroll.
  if (wnd == nullptr || wnd->m_hWnd != m_hWnd) {
    if (m_nAutoScrollTimer) KillTimer(m_nAutoScrollTimer);
    m_nAutoScrollTimer = 0;
    if (m_nMouseMode == 12) m_nMouseMode = 0;
  }
}

void CQvGridCtrl::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // A height of 0, as when the window is minimized, leaves the layout alone; otherwise the pages
  // would be cut for a window with no room for rows.
  if (cy > 0) AfterLayoutChange(TRUE);
}

// Inverting the same rectangle twice restores the picture, so a line is erased by drawing it again
// at exactly the same coordinates. The callers keep those in m_lastPoint.
void CQvGridCtrl::DrawInvertedLine(int x0, int y0, int x1, int y1) {
  CClientDC dc(this);
  CRect rect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
  dc.InvertRect(rect);
}

// m_nMouseMode carries a press through to its release: 6 and 8 are hovering over a row or column
// border, 7 and 9 sizing from there, 10 a press on the focus cell, 3 and 4 selecting rows or a
// block, 13 and 14 dragging a row or a column header. OnRButtonDown also comes here, with
// MK_RBUTTON set.
void CQvGridCtrl::OnLButtonDown(UINT flags, CPoint point) {
  CWnd* host = GetHostView();
  ActivateInHost(host);
  const CQvCellId cell = GetCellFromPt(point, TRUE);
  if (!IsValid(cell)) {
    SetFocus();
    return;
  }
  m_downPoint = point;
  m_clickDown = cell;
  // With Shift held, the old focus cell stays the anchor and the selection runs from there to the
  // cell pressed.
  m_selStart = (flags & MK_SHIFT) ? m_focus : cell;
  SetFocus();
  CQvCellRange visible;
  GetVisibleNonFixedRange(visible);
  if (cell == m_focus) {
    MarkRow(m_focus.row);
    // Pressing the cell that already has the focus opens it for editing when the button is
    // released. At the edge of the visible range the auto-scroll timer also starts, so that
    // holding the button outside the grid scrolls it.
    m_nMouseMode = 10;
    const bool border = m_focus.row <= visible.minRow || m_focus.row >= visible.maxRow ||
                        m_focus.col <= visible.minCol || m_focus.col >= visible.maxCol;
    if ((flags & MK_LBUTTON) && border) {
      SetCapture();
      m_nAutoScrollTimer = SetTimer(kAutoScrollTimer, m_nAutoScrollInterval, nullptr);
    }
    return;
  }
  UnmarkFocusRow();
  // The focus never lands on a header or fixed column, even when one was pressed; m_clickDown
  // keeps the cell really hit.
  m_focus = CQvCellId(std::max(cell.row, m_nFixedRows), std::max(cell.col, m_nFixedCols));
  if (flags & MK_RBUTTON) {
    // A right press drops the selection and moves the focus, then returns before any capture or
    // drag begins.
    if (m_selected.GetCount() > 0) {
      DWORD key;
      CQvCellId sel;
      for (POSITION pos = m_selected.GetStartPosition(); pos;) {
        m_selected.GetNextAssoc(pos, key, sel);
        if (int* state = GetCellStateRef(sel.row, sel.col)) *state &= ~(GVIS_SELECTED | GVIS_HIGHLIGHT);
      }
      InvalidateGrid();
      m_selected.RemoveAll();
      m_prevSelected.RemoveAll();
    }
    MarkRow(cell.row);
    return;
  }
  SetCapture();
  CRect grid;
  GetGridRect(grid);
  if (m_nMouseMode == 8) {
    if (cell.row > m_nFixedRows) return;
    m_nMouseMode = 9;
    CPoint origin;
    GetCellOrigin(cell.row, cell.col, origin);
    // A border belongs to the column on its left. If column 5 starts at x = 200 and the resize
    // range is 3, a press at 202 sizes column 4, whose origin is then fetched again.
    if (point.x - origin.x <= m_nResizeRange && cell.col > 0) {
      --m_clickDown.col;
      GetCellOrigin(cell.row, m_clickDown.col, origin);
    }
    DrawInvertedLine(point.x, grid.top, point.x + 2, grid.bottom);
    // The cursor is held to the right of the column's origin, so the new width can't turn
    // negative. The clip affects the whole desktop and must be lifted again, as OnLButtonUp and
    // CancelDrag do.
    CRect clip(origin.x, grid.top, grid.right, grid.bottom);
    ClientToScreen(clip);
    ::ClipCursor(clip);
  } else if (m_nMouseMode == 6) {
    m_nMouseMode = 7;
    CPoint origin;
    GetCellOrigin(cell.row, cell.col, origin);
    // The same rule for rows: a press just below a border sizes the row above it.
    if (point.y - origin.y <= m_nResizeRange && cell.row > 0) {
      --m_clickDown.row;
      GetCellOrigin(m_clickDown.row, cell.col, origin);
    }
    DrawInvertedLine(grid.left, point.y, grid.right, point.y + 2);
    CRect clip(grid.left, origin.y, grid.right, grid.bottom);
    ClientToScreen(clip);
    ::ClipCursor(clip);
  } else {
    m_prevSelected.RemoveAll();
    DWORD key;
    CQvCellId sel;
    if (flags & MK_CONTROL) {
      // With Ctrl the current selection is copied to m_prevSelected, from which SelectCells
      // restores it while the new range changes.
      for (POSITION pos = m_selected.GetStartPosition(); pos;) {
        m_selected.GetNextAssoc(pos, key, sel);
        m_prevSelected.SetAt(key, sel);
      }
    } else if (m_selected.GetCount() > 0) {
      for (POSITION pos = m_selected.GetStartPosition(); pos;) {
        m_selected.GetNextAssoc(pos, key, sel);
        if (int* state = GetCellStateRef(sel.row, sel.col)) *state &= ~(GVIS_SELECTED | GVIS_HIGHLIGHT);
      }
      InvalidateGrid();
      m_selected.RemoveAll();
    }
    if (cell.row < m_nFixedRows && !IsHeaderRowDrawnWhole()) {
      if (CanStartDrag(cell.row, cell.col) && cell.col >= m_nFixedCols) {
        m_nMouseMode = 14;
        if (!TrackDrag(flags, point.x, point.y)) {
          m_lastPoint = point;
          // The drag loop may already have swallowed the real button-up, so one is sent here to
          // run the header click through OnLButtonUp, which sorts. When the real one still comes,
          // m_clickDown has been reset and it does not sort again.
          SendMessage(WM_LBUTTONUP, flags, MAKELPARAM(point.x, point.y));
        }
      } else {
        m_lastPoint = point;
        ReleaseCapture();
      }
      return;
    }
    if (cell.col < m_nFixedCols && !IsHeaderRowDrawnWhole()) {
      // A failed row drag resets the mode to 0 and falls through, so the press then counts as an
      // ordinary selection.
      m_nMouseMode = 13;
      if (TrackDrag(flags, point.x, point.y)) {
        ReleaseCapture();
        return;
      }
    }
    m_nMouseMode = (m_dwStyle & GS_LIST_MODE) ? 3 : 4;
    MarkRow(cell.row);
  }
  m_lastPoint = point;
  OnCellButtonClick(flags, point.x, point.y);
}

void CQvGridCtrl::OnMouseMove(UINT flags, CPoint point) {
  CRect grid;
  GetGridRect(grid);
  if (m_nMouseMode != 12 && !grid.PtInRect(point)) return;
  if (m_nMouseMode == 13 || m_nMouseMode == 14) return;
  if (flags & MK_LBUTTON) {
    // After Esc cancels a drag the button may still be held, with m_clickDown reset. Such moves
    // only record the point and draw no sizing line.
    if (!IsValid(m_clickDown)) {
      m_lastPoint = point;
      return;
    }
    if (m_nMouseMode == 7) {
      // The first call erases the line at the last point and the second draws it at the new one,
      // so m_lastPoint must be updated after them and not before.
      DrawInvertedLine(grid.left, m_lastPoint.y, grid.right, m_lastPoint.y + 2);
      DrawInvertedLine(grid.left, point.y, grid.right, point.y + 2);
    } else if (m_nMouseMode == 9) {
      DrawInvertedLine(m_lastPoint.x, grid.top, m_lastPoint.x + 2, grid.bottom);
      DrawInvertedLine(point.x, grid.top, point.x + 2, grid.bottom);
    }
    m_lastPoint = point;
    return;
  }
  const int fixedHeight = GetFixedRowHeight(), fixedWidth = GetFixedColumnWidth();
  bool set = false;
  if (point.y < fixedHeight && (m_dwStyle & GS_COL_RESIZE) && !IsHeaderRowDrawnWhole()) {
    const CQvCellId cell = GetCellFromPt(point, TRUE);
    CRect rect;
    if (IsValid(cell) && cell.row < m_nFixedRows && CanStartDrag(cell.row, cell.col) &&
        GetCellRect(cell.row, cell.col, rect)) {
      // Either edge of the header counts as a border. The left edge of column 0 does not, as it
      // has no column before it to size.
      if ((point.x - rect.left <= m_nResizeRange && cell.col != 0) || rect.right - point.x <= m_nResizeRange) {
        if (m_nMouseMode != 8) ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
        m_nMouseMode = 8;
        set = true;
      }
    }
  } else if (point.x < fixedWidth && (m_dwStyle & GS_ROW_RESIZE)) {
    const CQvCellId cell = GetCellFromPt(point, TRUE);
    CRect rect;
    if (IsValid(cell) && GetCellRect(cell.row, cell.col, rect)) {
      if ((point.y - rect.top <= m_nResizeRange && cell.row != 0) || rect.bottom - point.y <= m_nResizeRange) {
        if (m_nMouseMode != 6) ::SetCursor(::LoadCursor(nullptr, IDC_SIZENS));
        m_nMouseMode = 6;
        set = true;
      }
    }
  }
  // Leaving a border ends the hover mode. This also clears a mode left over from an earlier press,
  // since no left button is down here.
  if (!set && m_nMouseMode != 0) {
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    m_nMouseMode = 0;
  }
  m_lastPoint = point;
}

void CQvGridCtrl::OnLButtonUp(UINT, CPoint point) {
  Default();
  ::ClipCursor(nullptr);
  if (::GetCapture() == m_hWnd) {
    ReleaseCapture();
    if (m_nAutoScrollTimer) KillTimer(m_nAutoScrollTimer);
    m_nAutoScrollTimer = 0;
  }
  CRect grid;
  GetGridRect(grid);
  // A press and release on the same point on a border changes no size.
  const bool moved = point != m_downPoint;
  if (m_nMouseMode == 10) {
    OnEditCell(m_focus.row, m_focus.col, 1);
  } else if (m_nMouseMode == 9) {
    DrawInvertedLine(m_lastPoint.x, grid.top, m_lastPoint.x + 2, grid.bottom);
    if (moved) {
      CPoint origin;
      if (GetCellOrigin(m_clickDown.row, m_clickDown.col, origin)) {
        SetColumnWidth(m_clickDown.col, point.x - origin.x);
        ResetScrollBars();
        InvalidateGrid();
      }
    }
  } else if (m_nMouseMode == 7) {
    DrawInvertedLine(grid.left, m_lastPoint.y, grid.right, m_lastPoint.y + 2);
    CPoint origin;
    if (moved && GetCellOrigin(m_clickDown.row, m_clickDown.col, origin)) {
      // Rows can't be dragged below 20 pixels.
      const int height = std::max<int>(point.y - origin.y, 20);
      CWinApp* app = AfxGetApp();
      if (m_clickDown.row < m_nFixedRows) {
        SetRowHeight(m_clickDown.row, height);
        if (app) app->WriteProfileInt("system", "表格头高度", height);
      } else {
        // Data rows share one height. The default is changed along with them because the paged
        // layout divides the grid's height by it to get the rows per group.
        m_nDefRowHeight = height;
        SetRowHeights(height, m_nFixedRows, -1);
        if (app) app->WriteProfileInt("system", "表格行高度", height);
      }
      ResetScrollBars();
      InvalidateGrid();
    }
  } else if (IsValid(m_clickDown) && !IsHeaderRowDrawnWhole() && m_clickDown.row < m_nFixedRows) {
    UnmarkFocusRow();
    const CQvCellId header = m_clickDown;
    // The press was answered already when no drag took it; the real button-up must not sort again.
    m_clickDown = CQvCellId();
    if (IsColumnSortable(header.row, header.col)) OnFixedRowClick(header, -1);
    return;
  }
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  m_nMouseMode = 0;
  if (IsValid(m_clickDown)) {
    // The owner, or the parent when there is none, is told of the click by a WM_COMMAND holding
    // the grid's id and window. It is posted, so it is handled after this method has returned.
    // Header clicks and cancelled drags do not get here with a valid m_clickDown.
    CWnd* owner = GetOwner();
    if (owner == nullptr) owner = GetParent();
    if (owner && ::IsWindow(owner->m_hWnd))
      owner->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), (LPARAM)m_hWnd);
  }
}

void CQvGridCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
  const CQvCellId cell = GetCellFromPt(point, TRUE);
  if (m_nMouseMode == 8 && IsValid(cell)) {
    CPoint origin;
    int col = cell.col;
    // The same border rule as in OnLButtonDown: just right of a border, the column before it is
    // meant.
    if (GetCellOrigin(cell.row, col, origin) && point.x - origin.x <= m_nResizeRange && col > 0) --col;
    AutoSizeColumn(col, TRUE);
    InvalidateGrid();
  } else if (m_nMouseMode == 6 && IsValid(cell)) {
    CPoint origin;
    int row = cell.row;
    if (GetCellOrigin(row, cell.col, origin) && point.y - origin.y <= m_nResizeRange && row > 0) --row;
    AutoSizeRowHeight(row, TRUE);
    InvalidateGrid();
  } else if (m_nMouseMode == 0) {
    if (IsValid(m_clickDown) && m_clickDown.row >= m_nFixedRows && m_clickDown.col >= m_nFixedCols)
      OnEditCell(m_focus.row, m_focus.col, 1);
    else if ((m_dwStyle & GS_LIST_MODE) && IsValid(cell) && cell.col < m_nFixedCols && cell.row >= m_nFixedRows)
      OnEditCell(cell.row, cell.col, 1);
  }
  CWnd::OnLButtonDblClk(flags, point);
}

void CQvGridCtrl::OnRButtonDown(UINT flags, CPoint point) {
  const CQvCellId cell = GetCellFromPt(point, TRUE);
  // A right press on a header row goes to the base class and leaves the focus and selection alone.
  if (IsValid(cell) && (cell.row >= m_nFixedRows || !(flags & MK_RBUTTON))) {
    OnLButtonDown(flags | MK_RBUTTON, point);
    return;
  }
  CWnd::OnRButtonDown(flags, point);
}

void CQvGridCtrl::OnRButtonUp(UINT flags, CPoint point) { CWnd::OnRButtonUp(flags, point); }

void CQvGridCtrl::OnTimer(UINT_PTR id) {
  if (id == kMouseDeleteTimer) {
    // Windows timers repeat, so this one is stopped before the rows are deleted, which makes it
    // fire once.
    KillTimer(kMouseDeleteTimer);
    m_nDeleteTimer = 0;
    DeletePendingRows();
    return;
  }
  if (id != kAutoScrollTimer) {
    CWnd::OnTimer(id);
    return;
  }
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  CRect grid;
  GetGridRect(grid);
  const int fixedHeight = GetFixedRowHeight(), fixedWidth = GetFixedColumnWidth();
  if (m_nMouseMode != 14) {
    // The pointer may be outside the grid, so x is pulled back inside for the hit tests to find a
    // row. The inner max keeps the upper bound from falling below the lower one in a very narrow
    // grid, for which std::clamp is undefined.
    const int x = std::clamp<int>(point.x, grid.left, std::max<int>(grid.right - 1, grid.left));
    if (point.y > grid.bottom) {
      // A pointer resting outside sends no mouse moves, so each tick sends an arrow key, and the
      // focus and scrolling follow the keyboard's path.
      SendMessage(WM_KEYDOWN, VK_DOWN, 0);
      const CQvCellId cell = GetCellFromPt(CPoint(x, grid.bottom - 1), TRUE);
      if (cell.row != m_focus.row) UnmarkFocusRow();
      MarkRow(cell.row);
    } else if (point.y < fixedHeight) {
      SendMessage(WM_KEYDOWN, VK_UP, 0);
      const CQvCellId cell = GetCellFromPt(CPoint(x, fixedHeight + 1), TRUE);
      if (cell.row != m_focus.row) UnmarkFocusRow();
      MarkRow(cell.row);
    }
  }
  if (point.x > grid.right && m_nGroups == 1) SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
  else if (point.x < fixedWidth && m_nGroups == 1) SendMessage(WM_KEYDOWN, VK_LEFT, 0);
}

BOOL CQvGridCtrl::CancelDrag() {
  // FALSE tells OnKeyDown that no drag was under way, and Esc goes on to clear the sorting or go
  // back.
  if (m_nMouseMode != 7 && m_nMouseMode != 9 && m_nMouseMode != 3 && m_nMouseMode != 4) return FALSE;
  CRect grid;
  GetGridRect(grid);
  // The inverted sizing line is drawn once more to take it away; nothing is resized.
  if (m_nMouseMode == 9) DrawInvertedLine(m_lastPoint.x, grid.top, m_lastPoint.x + 2, grid.bottom);
  if (m_nMouseMode == 7) DrawInvertedLine(grid.left, m_lastPoint.y, grid.right, m_lastPoint.y + 2);
  ::ClipCursor(nullptr);
  if (m_nAutoScrollTimer) KillTimer(m_nAutoScrollTimer);
  m_nAutoScrollTimer = 0;
  // The mode and m_clickDown are reset before the capture is released, because OnCaptureChanged
  // runs inside that call. With m_clickDown invalid, the later button-up neither sorts nor
  // notifies the owner.
  m_nMouseMode = 0;
  m_clickDown = CQvCellId();
  if (::GetCapture() == m_hWnd) ReleaseCapture();
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  return TRUE;
}

CQvGridCtrl::DragWindowMaker& CQvGridCtrl::DragMaker() {
  // One maker is shared by all grids. It stays null until SetDragWindowMaker is called, and until
  // then TrackDrag treats each press as a click.
  static DragWindowMaker maker = nullptr;
  return maker;
}

void CQvGridCtrl::SetDragWindowMaker(DragWindowMaker maker) { DragMaker() = maker; }

// Runs its own message loop until the button is released and returns TRUE only when a drag took
// place. FALSE means that the caller should treat the press as a click; on each way out the mouse
// mode is back to 0.
BOOL CQvGridCtrl::TrackDrag(UINT, int, int) {
  const BOOL rowDrag = m_nMouseMode == 13;
  CRect cell;
  // Without the drag window (the right-panel grids' library), or for a press no button holds (one
  // sent rather than read from the queue, whose release would never come), a press is a click.
  if (DragMaker() == nullptr || ::GetKeyState(VK_LBUTTON) >= 0 || !IsValid(m_clickDown) ||
      !GetCellRect(m_clickDown.row, m_clickDown.col, cell)) {
    m_nMouseMode = 0;
    return FALSE;
  }
  CRect area = cell;
  if (rowDrag) {
    CQvGridColumn* column = GetColumnRecord(m_clickDown.col);
    // Rows can be dragged only on the first page of a list the server does not sort, and only from
    // a data row whose focus has a stock. If the pressed column has a record, it must be the name
    // column.
    if (IsServerSorted() || m_clickDown.row < m_nFixedRows || m_nCurPage != 0 ||
        (column && column->GetId() != COLID_NAME) || GetFocusStock() == nullptr) {
      m_nMouseMode = 0;
      return FALSE;
    }
    GetGridRect(area);
  }
  CRect screenCell = cell, screenArea = area;
  ClientToScreen(screenCell);
  ClientToScreen(screenArea);
  CWnd* feedback = DragMaker()(screenCell, screenArea, this, m_clickDown.row, m_clickDown.col, rowDrag);
  if (feedback == nullptr) {
    m_nMouseMode = 0;
    return FALSE;
  }
  SetCapture();
  CRect grid;
  GetGridRect(grid);
  int target = -1;
  CPoint last = m_downPoint;
  CRect marker;
  // The two markers are removed differently: the row frame is painted in a plain colour and needs
  // the area repainted, while the column line is inverted and vanishes when drawn again.
  auto eraseMarker = [&] {
    if (marker.IsRectEmpty()) return;
    if (rowDrag) InvalidateRect(marker, FALSE);
    else DrawInvertedLine(marker.left, marker.top, marker.right, marker.bottom);
    marker.SetRectEmpty();
  };
  MSG msg;
  // The loop also ends when another window takes the capture. The message that ends it is not
  // dispatched, so OnLButtonUp does not see that release.
  while (::GetCapture() == m_hWnd && ::GetMessage(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONDOWN ||
        (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
      break;
    // Everything but the grid's own mouse moves is dispatched as usual, so painting and timers go
    // on during the drag.
    if (msg.message != WM_MOUSEMOVE || msg.hwnd != m_hWnd) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
      continue;
    }
    // Under capture the pointer can be left of or above the grid. The casts keep the sign: a low
    // word of 0xFFFB becomes -5 and not 65531.
    const CPoint point((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
    last = point;
    if (point.x > m_downPoint.x || point.y > m_downPoint.y) {
      CPoint at = point;
      ClientToScreen(&at);
      feedback->SetWindowPos(nullptr, at.x - screenCell.Width() / 2, at.y - screenCell.Height() / 2, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    eraseMarker();
    if (rowDrag) {
      const CQvCellId over = GetCellFromPt(point, FALSE);
      target = IsValid(over) && over.row >= m_nFixedRows ? over.row : -1;
      CRect row;
      if (target >= 0 && target != m_clickDown.row && GetCellRect(target, 0, row)) {
        row.right = grid.right;
        CDC* dc = GetDC();
        const COLORREF back = GridColor("背景");
        // Inverting the background colour makes the frame stand out: a background of 20, 20, 20
        // gives 235, 235, 235.
        const COLORREF inverse = RGB(255 - GetRValue(back), 255 - GetGValue(back), 255 - GetBValue(back));
        dc->Draw3dRect(row, inverse, inverse);
        ReleaseDC(dc);
        marker = row;
      }
    } else {
      target = -1;
      for (int c = m_nFixedCols; c < m_nCols; ++c) {
        CRect rect;
        if (!GetCellRect(0, c, rect)) continue;
        // The target is the first column whose left edge lies within half its width of the
        // pointer. A column from 200 to 280 is hit from 160 to 240. Where none matches, the target
        // stays -1 and no column moves.
        if (std::abs(point.x - rect.left) <= rect.Width() / 2) {
          target = c;
          marker.SetRect(rect.left - 1, grid.top, rect.left + 2, grid.bottom + ::GetSystemMetrics(SM_CYHSCROLL));
          DrawInvertedLine(marker.left, marker.top, marker.right, marker.bottom);
          break;
        }
      }
    }
  }
  if (::GetCapture() == m_hWnd) ReleaseCapture();
  feedback->DestroyWindow();
  eraseMarker();
  m_nMouseMode = 0;
  // A pointer that never moved, or came back to the exact point of the press, counts as a click.
  if (last == m_downPoint) return FALSE;
  if (!rowDrag) {
    if (target >= 0 && target != m_clickDown.col) MoveColumn(m_clickDown.col, target);
  } else if (grid.PtInRect(last)) {
    // A row dropped inside the grid is moved within it; one dropped outside is offered to the host
    // window instead.
    if (target >= m_nFixedRows) MoveRow(m_clickDown.row, target);
  } else if (LinkHostWindow() && HasHostWindow()) {
    // The record lives on the stack, so the message must be sent and not posted, and the receiver
    // must not keep the pointer.
    struct {
      int one;
      CQvGridCtrl* grid;
      CStockInfo* stock;
    } record{1, this, GetFocusStock()};
    m_pHostWnd->SendMessage(WM_USER + 101, (WPARAM)m_hWnd, (LPARAM)&record);
  }
  InvalidateGrid();
  return TRUE;
}

void CQvGridCtrl::OnCellButtonClick(UINT, int x, int y) {
  const CQvCellId cell = GetCellFromPt(CPoint(x, y), TRUE);
  CQvGridColumn* column = GetColumnRecord(cell.col);
  if (column == nullptr || column->GetId() != COLID_BUTTONS) return;
  CRect rect;
  if (!GetCellRect(cell.row, cell.col, rect)) return;
  CFrameWnd* frame = GetParentFrame();
  if (frame == nullptr) return;
  // The cell holds two buttons, each 16 pixels wide. A click 20 pixels from its left edge falls in
  // the second, and one at 32 or beyond does nothing.
  if (x - rect.left < 16)
    frame->PostMessage(WM_COMMAND, 30012, 0);
  else if (x - rect.left < 32)
    frame->PostMessage(WM_COMMAND, 30013, 0);
}
