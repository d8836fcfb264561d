// The grid's keys, and its paged layout with column groups.
#include <algorithm>

#include "foundation/CodeInfo.h"
#include "grid/ctrl/GridDetailKeys.h"
#include "grid/ctrl/QvGridCtrl.h"
#include "market/Records.h"

namespace {

constexpr UINT kPageTimer = 0x5047;
GridDetailKeyHandler g_detailKeys = nullptr;

bool KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

// Whether the grid sits in a page frame that another page frame has the activation from. Answers
// reach the active page frame alone, so a grid of a page behind (tiled or cascaded windows) that
// laid out its pages anew would empty its rows and never see them filled.
bool InInactivePageFrame(const CWnd* grid) {
  CFrameWnd* top = grid->GetTopLevelFrame();
  CFrameWnd* page = grid->GetParentFrame();
  if (top == nullptr || page == nullptr || page == top) return false;
  // The page frame is the one right below the main frame: split and tab pages nest frames.
  for (CFrameWnd* up = page->GetParentFrame(); up != nullptr && up != top; up = up->GetParentFrame()) page = up;
  if (!page->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) return false;  // a floating window is never behind
  CFrameWnd* active = top->GetActiveFrame();
  return active != nullptr && active != top && active != page;
}

}  // namespace

void SetGridDetailKeyHandler(GridDetailKeyHandler handler) { g_detailKeys = handler; }

// ---- keyboard ----

void CQvGridCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (!IsValid(m_focus)) {
    const CQvCellId top = GetTopLeftNonFixedCell();
    m_focus = CQvCellId(top.row - 1, m_nFixedCols);
  }
  CQvCellId next = m_focus;
  int scroll = 0;  // 2 right, 4 left
  if (KeyDown(VK_CONTROL)) {
    if (key == 'A') OnEditSelectAll();
    if (key == 'C') OnEditCopy();
    if (key == 'V') OnEditPaste();
    if (key == 'X') OnEditCut();
  }
  CQvCellRange visible;
  GetVisibleNonFixedRange(visible);
  const int lastRow = m_nRows - 1;
  switch (key) {
    case VK_TAB: {
      if (!CanSwitchColumnSet()) return;
      CStockInfo* stock = GetFocusStock();
      if (stock == nullptr || (stock->m_code.wMarketType & 0xF000) == 0x1000)
        ApplyColumnSet(GetCurrentColumnSetName().CompareNoCase("股票") == 0 ? "财务" : "股票");
      m_focus = CQvCellId(m_focus.row, m_nFixedCols);
      return;
    }
    case VK_ESCAPE:
      // Esc during a drag cancels the drag and nothing else.
      if (CancelDrag()) return;
      if (!ClearSortColumn(TRUE)) {
        OnBackCommand();
        return;
      }
      break;
    case VK_PRIOR: {
      if (m_bPaged) {
        OnPageKey(key);
        return;
      }
      if (m_focus.row == 0) return;
      const int topBefore = GetTopLeftNonFixedCell().row;
      SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
      const int delta = GetTopLeftNonFixedCell().row - topBefore;
      if (delta != 0) {
        next.row = std::max(m_focus.row + delta, m_nFixedRows);
        if (next.row != m_focus.row) UnmarkFocusRow();
      } else {
        if (m_focus.row != m_nFixedRows) UnmarkFocusRow();
        OnKeyDown(VK_END, repeat, flags);
        return;
      }
      break;
    }
    case VK_NEXT: {
      if (m_bPaged) {
        OnPageKey(key);
        return;
      }
      if (m_focus.row == lastRow) {
        OnKeyDown(VK_HOME, repeat, flags);
        return;
      }
      const int topBefore = GetTopLeftNonFixedCell().row;
      SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
      const int delta = GetTopLeftNonFixedCell().row - topBefore;
      if (delta != 0) {
        next.row = std::min(m_focus.row + delta, lastRow);
        if (next.row != m_focus.row) UnmarkFocusRow();
      } else {
        if (m_focus.row != lastRow) UnmarkFocusRow();
        OnKeyDown(VK_HOME, repeat, flags);
        return;
      }
      break;
    }
    case VK_HOME:
      if (m_bPaged) {
        OnPageKey(key);
        return;
      }
      SendMessage(WM_VSCROLL, SB_TOP, 0);
      next.row = m_nFixedRows;
      break;
    case VK_END:
      if (m_bPaged) {
        OnPageKey(key);
        return;
      }
      SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
      next.row = lastRow;
      break;
    case VK_UP:
      if (m_focus.row > m_nFixedRows)
        --next.row;
      else if (m_bPaged) {
        StepPagesUp();
        return;
      }
      break;
    case VK_DOWN: {
      const int slots = m_bPaged ? m_nGroups * m_nRowsPerGroup : lastRow;
      if (m_focus.row < slots)
        next.row = std::min(m_focus.row + 1, lastRow);
      else if (m_bPaged) {
        StepPagesDown();
        return;
      }
      break;
    }
    case VK_LEFT:
      if (m_nRowsPerGroup > 0 && m_focus.row > m_nRowsPerGroup) next.row = m_focus.row % m_nRowsPerGroup;
      if (visible.minCol == m_nCols - 1) {
        next.col = visible.minCol;
        scroll = 4;
      } else {
        next.col = visible.minCol > m_nFixedCols ? visible.minCol - 1 : visible.minCol;
        if (visible.minCol > m_nFixedCols) scroll = 4;
      }
      break;
    case VK_RIGHT: {
      int col = m_focus.col == visible.maxCol + 1 ? m_focus.col + 1 : visible.maxCol + 1;
      next.col = std::min(col, m_nCols - 1);
      if (visible.minCol != visible.maxCol && next.col == m_nCols - 1) scroll = 2;
      break;
    }
    case VK_DELETE:
      if (IsCellEditable(m_focus.row, m_focus.col)) {
        SetItemTextEx(m_focus.row, m_focus.col, "", 4, FALSE);
        RepaintCell(m_focus.row, m_focus.col, nullptr, nullptr);
        m_dwStyle |= GS_MODIFIED;
      }
      return;
    case VK_F1:
    case VK_F2:
      // The row stock's details, as on its charts: not its charts themselves.
      if (CStockInfo* stock = GetFocusStock(); stock && g_detailKeys) g_detailKeys(key, stock->m_code);
      return;
    case VK_F10:
      if (GetFocusStock() != nullptr)
        if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(WM_COMMAND, 30014, 0);
      return;
    default:
      CWnd::OnKeyDown(key, repeat, flags);
      return;
  }
  if (next == m_focus && scroll == 0) return;
  if (m_nMouseMode == 0) {
    m_prevSelected.RemoveAll();
    if (!KeyDown(VK_SHIFT) || key == VK_TAB) m_selStart = next;
  }
  if (m_nMouseMode == 14) next.row = m_focus.row;
  const CQvCellId old = m_focus;
  SetFocusCell(next.row, next.col);
  if (scroll || !IsCellVisible(next.row, next.col)) {
    ScrollCellsBy(next.row, next.col, scroll == 4 ? 1 : -1, scroll == 2 ? 1 : -1);
    if (key == VK_PRIOR || key == VK_NEXT) {
      MarkRow(next.row);
      return;
    }
    InvalidateGrid();
  }
  if (old.row != next.row && key != VK_PRIOR && key != VK_NEXT && old.row >= m_nFixedRows && old.row < m_nRows) {
    m_focus = old;
    UnmarkFocusRow();
    m_focus = next;
  }
  MarkRow(next.row);
}

// ---- paged layout ----

void CQvGridCtrl::FreePages() {
  for (INT_PTR i = 0; i < m_pages.GetSize(); ++i) delete static_cast<GridPage*>(m_pages[i]);
  m_pages.RemoveAll();
  m_nPageCount = 0;
}

void CQvGridCtrl::ResizePages(int count) {
  while (m_pages.GetSize() > count) {
    delete static_cast<GridPage*>(m_pages[m_pages.GetSize() - 1]);
    m_pages.RemoveAt(m_pages.GetSize() - 1);
  }
  while (m_pages.GetSize() < count) m_pages.Add(new GridPage{0, 0});
  m_nPageCount = count;
}

void CQvGridCtrl::SetColumnGroups(int count) {
  m_nGroups = (short)std::max(count, 1);
  m_dwStyle = (m_dwStyle & ~0xEu) | 0x4001;
}

BOOL CQvGridCtrl::SetRowCountGrouped(int L, int f, int flags) {
  // Setting the scroll bars below may show or hide one, and the size change lays the pages out
  // again before the row is shown: that inner layout keeps the row asked for here.
  struct Restore {
    int& focus;
    int kept;
    ~Restore() { focus = kept; }
  } restore{m_nLayoutFocus, m_nLayoutFocus};
  m_nLayoutFocus = f;
  const bool empty = L <= 0 || (UpdateDataRect(), m_dataRect.Height() <= 0 || m_dataRect.Width() <= 0);
  const int G = m_nGroups;
  int R = 0, B = 0;
  if (!empty) {
    if (m_nDefRowHeight <= 0) m_nDefRowHeight = 10;
    R = m_dataRect.Height() / m_nDefRowHeight;
    const int k = std::max(L - m_nFixedRows, 0);
    B = R >= 1 ? std::max((k + R - 1) / R, 1) : k + 1;
  }
  int P = (B + G - 1) / G;
  if (R == 0 && B > 0) P = B;  // one page per entry when no row fits
  m_nListLength = std::max(L, 0);
  m_nRowsPerGroup = R;
  // The list index is kept in 16 bits.
  P = std::min(P, 32767);
  ResizePages(P);
  if (P == 0) return FALSE;
  for (int m = 0; m < P; ++m) {
    auto* page = static_cast<GridPage*>(m_pages[m]);
    if (R == 0) {
      page->first = (short)(m_nFixedRows + m - 1 + (m == 0 ? 1 : 0));
      page->last = (short)(m_nFixedRows + m - 1);
      if (m == 0) page->first = (short)m_nFixedRows, page->last = (short)(m_nFixedRows - 1);
      continue;
    }
    page->first = (short)std::min(m_nFixedRows + m * G * R, 32767);
    page->last = (short)std::min(std::min(m_nFixedRows + (m + 1) * G * R - 1, L - 1), 32767);
  }
  if (m_bLastPageFull && R > 0 && P > 1 && L <= 32767 && f == L - 1) {
    // Cut from the end: page m ends (P - 1 - m) pages before the last entry.
    const int span = G * R;
    for (int m = 0; m < P; ++m) {
      auto* page = static_cast<GridPage*>(m_pages[m]);
      const int last = L - 1 - (P - 1 - m) * span;
      page->last = (short)last;
      page->first = (short)std::max(last - span + 1, m_nFixedRows);
    }
  }
  if (m_nCurPage >= P) m_nCurPage = P - 1;
  ApplyPagedScrollBars();
  if (!(flags & 0x1000000)) GoToRowPage(f, TRUE);
  return TRUE;
}

void CQvGridCtrl::ApplyPagedScrollBars() {
  if (!(m_dwStyle & GS_LIVE) || !::IsWindow(m_hWnd) || IsHeaderRowDrawnWhole() || !IsVScrollWanted() || m_nCols < 1)
    return;
  CRect grid;
  GetGridRect(grid);
  const int fixedWidth = GetFixedColumnWidth(), fixedHeight = GetFixedRowHeight();
  if (grid.Width() <= fixedWidth || grid.Height() <= fixedHeight) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  m_nHScrollMax = std::max(GetVirtualWidth() - fixedWidth - 1, 0);
  info.nMax = m_nHScrollMax;
  info.nPage = (UINT)(grid.Width() - fixedWidth);
  if (IsHScrollWanted()) SetBarInfo(SB_HORZ, &info, TRUE);
  info.nMax = m_nPageCount;
  info.nPage = 1;
  m_nVScrollMax = m_nPageCount;
  SetBarInfo(SB_VERT, &info, TRUE);
}

void CQvGridCtrl::GoToRowPage(int r, BOOL find) {
  if (m_nPendingFocusRow != -1 && r == -1) {
    r = m_nPendingFocusRow;
    m_nPendingFocusRow = -1;
  }
  if (find) {
    if (r == -1) {
      m_nCurPage = 0;
    } else {
      for (int m = 0; m < m_nPageCount; ++m) {
        const GridPage* page = GetPage(m);
        if (r >= page->first && r <= page->last) {
          m_nCurPage = m;
          break;
        }
      }
    }
  }
  GridPage* page = GetCurrentPage();
  if (page == nullptr) return;
  // The selection's anchor goes with the focus: it names the row bar's stock (a resize that moves
  // the list entry to another page or row must not leave it on the old row).
  if (r != -1) m_selStart = m_focus = CQvCellId(r - page->first + 1, m_nFixedCols);
  if (find) SetScrollPosRaw(m_nCurPage);
  FillRange(page);
}

GridPage* CQvGridCtrl::GetCurrentPage() const {
  if (m_nCurPage < 0 || m_nCurPage >= m_nPageCount || m_nCurPage >= m_pages.GetSize()) return nullptr;
  return static_cast<GridPage*>(m_pages[m_nCurPage]);
}

int CQvGridCtrl::GetFocusListRow() const {
  const GridPage* page = GetCurrentPage();
  return m_focus.row + (page ? page->first : -1) - m_nFixedRows;
}

// The grid is found from its window, not from the timer id, so a timer that outlives its grid
// finds nothing.
void CALLBACK GridDeferredTimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(window, id);
  auto* grid = dynamic_cast<CQvGridCtrl*>(CWnd::FromHandlePermanent(window));
  if (grid == nullptr) return;
  grid->m_nPageTimer = 0;
  grid->OnDeferredRefresh(0, 0);
}

void CQvGridCtrl::OnPageKey(UINT key) {
  if (m_nPageCount <= 0) return;
  bool toEnd = false;
  switch (key) {
    case VK_PRIOR:
      if (m_nCurPage > 0) {
        --m_nCurPage;
      } else {
        m_nCurPage = m_nPageCount - 1;
        toEnd = true;
      }
      break;
    case VK_NEXT:
      if (m_nCurPage < m_nPageCount - 1) {
        ++m_nCurPage;
        toEnd = m_nCurPage == m_nPageCount - 1;
      } else {
        m_nCurPage = 0;
      }
      break;
    case VK_HOME:
      m_nCurPage = 0;
      break;
    case VK_END:
      m_nCurPage = m_nPageCount - 1;
      toEnd = true;
      break;
    default:
      return;
  }
  if (m_nCurPage == 0 && m_nPageCount > 1) SetRowCountGrouped(m_nListLength, GetFocusListRow(), 0x1000000);
  // The last page of a list shown from its newest entries is full again.
  if (toEnd && m_bLastPageFull && m_nPageCount > 1) {
    SetRowCountGrouped(m_nListLength, m_nListLength - 1, 0x1000000);
    m_nCurPage = m_nPageCount - 1;
  }
  if (GridPage* page = GetCurrentPage()) FillRange(page);
  SetScrollPosRaw(toEnd ? m_nCurPage + 1 : m_nCurPage);
  if (::IsWindow(m_hWnd)) {
    if (m_nPageTimer) ::KillTimer(m_hWnd, m_nPageTimer);
    m_nPageTimer = ::SetTimer(m_hWnd, kPageTimer, 50, GridDeferredTimerProc);
  }
}

BOOL CQvGridCtrl::AppendToPages(int n) {
  const int capacity = m_nGroups * m_nRowsPerGroup;
  if (m_nPageCount == 0) {
    ResizePages(1);
    auto* page = static_cast<GridPage*>(m_pages[0]);
    page->first = page->last = (short)m_nFixedRows;
  }
  // The list grows with the appended entries, so that a later relayout keeps them.
  m_nListLength = std::max(m_nListLength, m_nFixedRows) + n;
  auto* last = static_cast<GridPage*>(m_pages[m_nPageCount - 1]);
  if (last->last - last->first + n < capacity) {
    last->last = (short)(last->last + n);
    return FALSE;
  }
  const bool wasLast = m_nCurPage == m_nPageCount - 1;
  last->last = (short)(last->first + capacity - 1);
  const short start = (short)(last->last + 1);
  ResizePages(m_nPageCount + 1);
  auto* page = static_cast<GridPage*>(m_pages[m_nPageCount - 1]);
  page->first = page->last = start;
  if (wasLast) GoToRowPage(start, TRUE);
  return TRUE;
}

void CQvGridCtrl::AfterLayoutChange(BOOL refresh) {
  // A grid of a page behind keeps the pages it shows until its page is active again; its first
  // layout is made wherever it is.
  if (m_bPaged && m_nPageCount > 0 && InInactivePageFrame(this)) {
    m_bLayoutOwed = true;
    ApplyPagedScrollBars();
    ResetScrollBars();
    return;
  }
  m_bLayoutOwed = false;
  if (m_bPaged && UpdateDataRect()) {
    const bool was = m_bSizeLayout;
    m_bSizeLayout = true;
    SetRowCountGrouped(m_nListLength, m_nLayoutFocus != kNotLayingOut ? m_nLayoutFocus : GetFocusListRow(), 0);
    m_bSizeLayout = was;
    if (refresh) OnScrolled(0, 0);
  } else if (m_bPaged) {
    // A change of width alone moves no row, but the columns may fit now or no longer: the
    // horizontal bar follows the width (a bar left from a narrower window hides the last row).
    ApplyPagedScrollBars();
  }
  if (m_dwStyle & GS_EXPAND_COLUMNS) ExpandColumnsToWidth();
  ResetScrollBars();
}

void CQvGridCtrl::LayOutOwedPages() {
  if (!m_bLayoutOwed || InInactivePageFrame(this)) return;
  AfterLayoutChange(TRUE);
  Invalidate(FALSE);
}

void CQvGridCtrl::StepPagesDown() {
  const int total = m_nListLength;
  const int capacity = m_nGroups * m_nRowsPerGroup;
  const int focusList = GetFocusListRow() + m_nFixedRows;
  if (total <= 0 || m_nRowsPerGroup <= 0 || m_nPageCount < 2) return;
  if (m_nCurPage == m_nPageCount - 1 && focusList >= total - 1) return;
  for (int m = 1; m < m_nPageCount; ++m) {
    auto* page = static_cast<GridPage*>(m_pages[m]);
    auto* before = static_cast<GridPage*>(m_pages[m - 1]);
    if (m == m_nPageCount - 1) {
      ++page->first;
      if (page->first >= total) {
        if (before->last >= total - 1) {
          ResizePages(m_nPageCount - 1);
        } else {
          page->first = (short)(before->last + 1);
          page->last = (short)(total - 1);
        }
      } else if (page->last - page->first + 1 > capacity && page->last + 1 <= total - 1) {
        ++page->last;
        const short start = (short)(page->last + 1);
        ResizePages(m_nPageCount + 1);
        static_cast<GridPage*>(m_pages[m_nPageCount - 1])->first = start;
        static_cast<GridPage*>(m_pages[m_nPageCount - 1])->last = (short)(total - 1);
      }
      break;
    }
    ++page->first;
    page->last = (short)std::min(page->last + 1, total - 1);
  }
  auto* firstPage = static_cast<GridPage*>(m_pages[0]);
  if (m_nPageCount > 1) {
    auto* second = static_cast<GridPage*>(m_pages[1]);
    if (second->first > firstPage->last + 1) {
      auto* inserted = new GridPage{(short)(firstPage->first + 1), (short)std::min(firstPage->last + 1, total - 1)};
      m_pages.InsertAt(1, inserted);
      ++m_nPageCount;
    }
  }
  GoToRowPage(focusList + 1, TRUE);
  OnScrolled(0, 0);
}

void CQvGridCtrl::StepPagesUp() {
  const int total = m_nListLength;
  const int capacity = m_nGroups * m_nRowsPerGroup;
  const int focusList = GetFocusListRow() + m_nFixedRows;
  if (total <= 0 || m_nRowsPerGroup <= 0 || m_nPageCount < 2 || m_nCurPage == 0) return;
  for (int m = 1; m < m_nPageCount; ++m) {
    auto* page = static_cast<GridPage*>(m_pages[m]);
    if (m == m_nPageCount - 1) {
      --page->first;
      if (page->last - page->first + 1 > capacity) {
        --page->last;
        const short start = (short)(page->last + 1);
        ResizePages(m_nPageCount + 1);
        static_cast<GridPage*>(m_pages[m_nPageCount - 1])->first = start;
        static_cast<GridPage*>(m_pages[m_nPageCount - 1])->last = (short)(total - 1);
      }
      break;
    }
    --page->first;
    page->last = (short)std::min(page->last - 1, total - 1);
  }
  if (m_nPageCount > 1 && static_cast<GridPage*>(m_pages[1])->first == static_cast<GridPage*>(m_pages[0])->first)
    SetRowCountGrouped(total, focusList, 0x1000000);
  GoToRowPage(focusList - 1, TRUE);
  OnScrolled(0, 0);
}
