/*
 * Lays out, hides, swaps and saves the panes of splitters that can be nested. A pane is a child
 * window whose control id encodes its row and column, so panes are hidden, shown and exchanged by
 * moving ids and adjusting m_nRows or m_nCols. A bar drag runs from StopTracking through TrackSize
 * to RecalcUnlessMode5, which does its own layout in SPLITMODE_PAGE and otherwise leaves it to
 * RecalcLayout. m_kept holds the sizes that SaveState writes and RestoreState reads back.
 * CFlatSplitterWnd is a separate splitter with five-pixel bars and a one-pixel border.
 */
#include "info/browse/StSplitterWnd.h"

#include <algorithm>
#include <cstdio>

#include "globals/Messages.h"
#include "tabs/QvSplitViewBase.h"

namespace {

constexpr unsigned kFixedWidth = 0x2000, kFixedHeight = 0x4000;

// The split views keep a splitter of their own among their children.
template <typename Visit>
void ForEachSplitterIn(CWnd* window, Visit visit) {
  // Only direct children are visited; ResetMinSizes gets deeper by recursing.
  for (CWnd* child = window->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
    if (auto* splitter = dynamic_cast<ST_SplitterWnd*>(child)) visit(splitter);
}

}  // namespace

IMPLEMENT_DYNCREATE(ST_SplitterWnd, CQvSplitterWnd)

BEGIN_MESSAGE_MAP(ST_SplitterWnd, CQvSplitterWnd)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
END_MESSAGE_MAP()

ST_SplitterWnd::ST_SplitterWnd(int id, bool sideBySide) : m_bSideBySide(sideBySide), m_id(id) {
  m_rcTracker.SetRectEmpty();
}

ST_SplitterWnd::~ST_SplitterWnd() {
  // The nested splitters belong to this object. If their windows went down with the parent, m_hWnd
  // is null and only the object is left to delete.
  for (ST_SplitterWnd*& nested : m_nested) {
    if (nested && nested->m_hWnd) nested->DestroyWindow();
    delete nested;
    nested = nullptr;
  }
}

CString ST_SplitterWnd::GetProfileKey() const {
  CString key;
  key.Format("Panes_%d", m_id);
  return key;
}

void ST_SplitterWnd::GetInfo(bool rows, int index, int* current, int* ideal, int* minimum) const {
  const CRowColInfo* info = rows ? m_pRowInfo : m_pColInfo;
  const int count = rows ? m_nRows : m_nCols;
  const bool valid = info && index >= 0 && index < count;
  if (current) *current = valid ? info[index].nCurSize : -1;
  if (ideal) *ideal = valid ? info[index].nIdealSize : -1;
  if (minimum) *minimum = valid ? info[index].nMinSize : -1;
}

// ---- hidden panes

BOOL ST_SplitterWnd::IsPaneHidden(int index) const {
  return m_bSideBySide ? index == m_hiddenColumn : index == m_hiddenRow;
}

// One pane can be hidden at a time: until it is shown again, a call for another index does
// nothing.
void ST_SplitterWnd::TogglePane(int index) {
  if (index < 0) return;
  if (m_hiddenColumn == -1 && m_hiddenRow == -1) {
    if (m_bSideBySide) HideColumn(index);
    else HideRow(index);
  } else if (IsPaneHidden(index)) {
    if (m_bSideBySide) ShowHiddenColumn();
    else ShowHiddenRow();
  }
}

void ST_SplitterWnd::HideColumn(int column) { HideAlong(false, column); }
void ST_SplitterWnd::HideRow(int row) { HideAlong(true, row); }
void ST_SplitterWnd::ShowHiddenColumn() { ShowAlong(false); }
void ST_SplitterWnd::ShowHiddenRow() { ShowAlong(true); }

// A pane leaves the layout by changing its id, its window lives on. With two columns and column 0
// hidden, its pane takes the id of column 2, the pane of column 1 takes that of column 0, and
// m_nCols drops to 1.
void ST_SplitterWnd::HideAlong(bool rows, int index) {
  int& hidden = rows ? m_hiddenRow : m_hiddenColumn;
  int& count = rows ? m_nRows : m_nCols;
  CRowColInfo* info = rows ? m_pRowInfo : m_pColInfo;
  // The last pane of a direction stays: the layout needs one.
  if (index < 0 || hidden != -1 || !info || index >= count || count < 2) return;
  // This has to come before hidden is set, because RememberSizes keeps no new sizes once a pane is
  // hidden.
  RememberSizes();
  hidden = index;
  const int across = rows ? m_nCols : m_nRows;
  auto id = [&](int along, int other) { return rows ? IdFromRowCol(along, other) : IdFromRowCol(other, along); };
  for (int k = 0; k < across; ++k) {
    // The hidden pane is parked just past the last position, the later ones move up by one.
    if (CWnd* pane = GetDlgItem(id(index, k))) {
      pane->ShowWindow(SW_HIDE);
      pane->SetDlgCtrlID(id(count, k));
    }
    // Going upwards, each id moved to was given up one step earlier, so no two panes share an id.
    for (int j = index + 1; j < count; ++j)
      if (CWnd* pane = GetDlgItem(id(j, k))) pane->SetDlgCtrlID(id(j - 1, k));
  }
  --count;
  // The slot that falls out of the count keeps the hidden pane's size.
  info[count].nCurSize = info[index].nCurSize;
  RecalcLayout();
}

// Undoes HideAlong: with the count raised again, id(count, k) is the place where the pane was
// parked.
void ST_SplitterWnd::ShowAlong(bool rows) {
  int& hidden = rows ? m_hiddenRow : m_hiddenColumn;
  int& count = rows ? m_nRows : m_nCols;
  const int index = hidden;
  if (index < 0) return;
  hidden = -1;
  ++count;
  const int across = rows ? m_nCols : m_nRows;
  auto id = [&](int along, int other) { return rows ? IdFromRowCol(along, other) : IdFromRowCol(other, along); };
  for (int k = 0; k < across; ++k) {
    CWnd* parked = GetDlgItem(id(count, k));
    if (parked) parked->ShowWindow(SW_SHOWNA);
    // Going downwards, the last visible pane moves into the free last position first, and the
    // parked pane then takes the gap at index.
    for (int j = count - 2; j >= index; --j)
      if (CWnd* pane = GetDlgItem(id(j, k)); pane && pane != parked) pane->SetDlgCtrlID(id(j + 1, k));
    if (parked) parked->SetDlgCtrlID(id(index, k));
  }
  // While this rectangle is filled, RecalcUnlessMode5 stops at a plain RecalcLayout, so it is
  // emptied to let the page layout run.
  m_remembered.SetRectEmpty();
  RecalcUnlessMode5(false);
}

void ST_SplitterWnd::RememberSizes() {
  for (ST_SplitterWnd* nested : m_nested)
    if (nested) nested->RememberSizes();
  if (m_hWnd) GetClientRect(&m_remembered);
  const bool hidden = m_bSideBySide ? m_hiddenColumn != -1 : m_hiddenRow != -1;
  const CRowColInfo* info = m_bSideBySide ? m_pColInfo : m_pRowInfo;
  const int count = m_bSideBySide ? m_nCols : m_nRows;
  // With a pane hidden, the size slots no longer match the pane numbers, so the sizes kept before
  // the hide stand.
  if (hidden || !info) return;
  for (int i = 0; i < 2 && i < count; ++i) {
    m_kept[i] = info[i].nCurSize;
    m_keptMin[i] = info[i].nMinSize;
  }
}

void ST_SplitterWnd::ToggleMaximizePane(CWnd* window) {
  // With anything hidden, the call only brings it back, whatever window is passed.
  if (m_hiddenColumn != -1 || m_hiddenRow != -1) {
    if (m_hiddenColumn != -1) TogglePane(m_hiddenColumn);
    if (m_hiddenRow != -1) TogglePane(m_hiddenRow);
    return;
  }
  // Every other pane goes; the counts are read again after each hide.
  for (int row = 0; row < m_nRows; ++row)
    for (int column = 0; column < m_nCols; ++column) {
      CWnd* pane = GetPaneSafe(row, column);
      if (!pane || pane == window) continue;
      // With two stacked panes and the window in row 1, hiding row 0 makes m_nRows 1 and moves the
      // window to row 0; the loops then end.
      if (m_nRows > 1) HideRow(row);
      else if (m_nCols > 1) HideColumn(column);
    }
}

CWnd* ST_SplitterWnd::GetPaneSafe(int row, int column) {
  // Hidden panes are out of reach here, since their parked id lies past the reduced count.
  if (!m_hWnd || row < 0 || column < 0 || row >= m_nRows || column >= m_nCols) return nullptr;
  return GetDlgItem(IdFromRowCol(row, column));
}

// ---- sizes

void ST_SplitterWnd::SetPaneSize(int index, int total, int size, bool rows) {
  if ((index != 0 && index != 1) || total <= 0) return;
  // The size is kept even if the splitter does not have this pane yet; the layout's own arrays are
  // set only when it does.
  m_kept[index] = (int)(total * ((double)size / total));
  if (index < (rows ? m_nRows : m_nCols) && (rows ? m_pRowInfo : m_pColInfo)) {
    if (rows) SetRowInfo(index, m_kept[index], 0);
    else SetColumnInfo(index, m_kept[index], 0);
  }
}

void ST_SplitterWnd::GetPaneSize(int index, int* size) const {
  if ((index == 0 || index == 1) && size) *size = m_kept[index];
}

BOOL ST_SplitterWnd::IsPaneWidthFixed(int row, int column) {
  // A missing pane, or one that is not a split view, counts as not fixed.
  auto* view = dynamic_cast<CQvSplitViewBase*>(GetPaneSafe(row, column));
  return view && view->IsWidthFixed();
}

BOOL ST_SplitterWnd::IsPaneHeightFixed(int row, int column) {
  auto* view = dynamic_cast<CQvSplitViewBase*>(GetPaneSafe(row, column));
  return view && view->IsHeightFixed();
}

int ST_SplitterWnd::AdjustPaneMinSize(CWnd* window, int* size, unsigned flags, bool width) {
  if (!window || !size) return 0;
  int foundRow = -1, foundColumn = -1;
  for (int row = 0; row < m_nRows && foundRow < 0; ++row)
    for (int column = 0; column < m_nCols; ++column)
      if (GetPaneSafe(row, column) == window) {
        foundRow = row;
        foundColumn = column;
        break;
      }
  if (foundRow < 0) return 0;
  CRowColInfo* info = width ? m_pColInfo : m_pRowInfo;
  const int index = width ? foundColumn : foundRow;
  const unsigned flag = width ? kFixedWidth : kFixedHeight;
  // Across the split the panes share one extent, so nothing is recorded here for a flagged
  // request; it only travels outward.
  const bool along = width ? m_bSideBySide : !m_bSideBySide;
  // Without the flag of its direction the pane's minimum is released.
  if (!(flags & flag)) {
    info[index].nMinSize = 0;
  } else if (along) {
    if (*size > 0) {
      info[index].nMinSize = *size;
    } else {
      // A size of 0 holds the pane at its current size, and *size then carries the sum of the
      // minimums to the outer splitter: 120 here and 80 beside it hand on 200.
      info[index].nMinSize = info[index].nCurSize;
      const int count = width ? m_nCols : m_nRows;
      for (int i = 0; i < 2 && i < count; ++i) *size += info[i].nMinSize;
    }
  }
  // A split view holding this splitter passes the request on to the splitter that holds it.
  CWnd* parent = GetParent();
  if (parent && dynamic_cast<CQvSplitViewBase*>(parent))
    if (auto* outer = dynamic_cast<ST_SplitterWnd*>(parent->GetParent())) outer->AdjustPaneMinSize(parent, size, flags, width);
  return 1;
}

void ST_SplitterWnd::ResetMinSizes() {
  for (int i = 0; m_pColInfo && i < m_nCols; ++i) m_pColInfo[i].nMinSize = 0;
  for (int i = 0; m_pRowInfo && i < m_nRows; ++i) m_pRowInfo[i].nMinSize = 0;
  for (int row = 0; row < m_nRows; ++row)
    for (int column = 0; column < m_nCols; ++column)
      if (auto* view = dynamic_cast<CQvSplitViewBase*>(GetPaneSafe(row, column)))
        ForEachSplitterIn(view, [](ST_SplitterWnd* inner) { inner->ResetMinSizes(); });
}

// Along the split the two minimums add up; across it the first one counts. The flag tested follows
// the direction of the split, not the dimension asked for: side by side it is kFixedWidth for both
// width and height.
int ST_SplitterWnd::GetMinPaneWidth(unsigned flags) const {
  if (!m_pColInfo || m_nCols < 1) return 0;
  if (m_bSideBySide) return (flags & kFixedWidth) ? 0 : m_pColInfo[0].nMinSize + (m_nCols > 1 ? m_pColInfo[1].nMinSize : 0);
  return (flags & kFixedHeight) ? 0 : m_pColInfo[0].nMinSize;
}

int ST_SplitterWnd::GetMinPaneHeight(unsigned flags) const {
  if (!m_pRowInfo || m_nRows < 1) return 0;
  if (m_bSideBySide) return (flags & kFixedWidth) ? 0 : m_pRowInfo[0].nMinSize;
  return (flags & kFixedHeight) ? 0 : m_pRowInfo[0].nMinSize + (m_nRows > 1 ? m_pRowInfo[1].nMinSize : 0);
}

// ---- layout

int ST_SplitterWnd::RecalcUnlessMode5(bool keepSizes) {
  if (!m_remembered.IsRectEmpty()) {
    RecalcLayout();
    return 0;
  }
  if (m_nSplitMode != SPLITMODE_PAGE) {
    RecalcLayout();
    return 1;
  }
  if (!m_hWnd || !m_pColInfo || !m_pRowInfo || m_nRows == 0 || m_nCols == 0) return 1;
  CRect client;
  GetClientRect(&client);
  client.InflateRect(-m_cxBorder, -m_cyBorder);
  CRect inside;
  GetInsideRect(inside);
  const int gap = m_cySplitterGap;
  // After a drag the sizes that TrackSize stored are laid out as they stand; otherwise they are
  // worked out from the ratio and the minimums.
  if (!keepSizes) {
    CRowColInfo* along = m_bSideBySide ? m_pColInfo : m_pRowInfo;
    CRowColInfo* across = m_bSideBySide ? m_pRowInfo : m_pColInfo;
    const int count = m_bSideBySide ? m_nCols : m_nRows;
    const int extent = m_bSideBySide ? inside.Width() : inside.Height();
    int s0 = extent, s1 = 0;
    if (count >= 2) {
      const int m0 = along[0].nMinSize, m1 = along[1].nMinSize;
      const BOOL f0 = m_bSideBySide ? IsPaneWidthFixed(0, 0) : IsPaneHeightFixed(0, 0);
      const BOOL f1 = m_bSideBySide ? IsPaneWidthFixed(0, 1) : IsPaneHeightFixed(1, 0);
      const double share = m_fSplitRatio;
      auto shared = [&] { return (int)(extent * share + 0.5); };
      // The ratio alone decides: extent 400 at 0.25 gives 100 and 300.
      if (m0 == 0 && m1 == 0) {
        s0 = shared();
        s1 = extent - s0;
      } else if (f0 && f1) {
        // Two fixed panes share the spare room: extent 300 with minimums 100 and 60 leaves 70
        // each, so 170 and 130. Without spare room both take their minimums, even beyond the
        // extent.
        const int half = (extent - m0 - m1) / 2;
        if (half > 0) {
          s0 = m0 + half;
          s1 = extent - s0;
        } else {
          s0 = m0;
          s1 = m1;
        }
      } else if (m0 != 0) {
        if (f0) {
          s0 = m0;
          // The last pane gives up gap pixels when it is placed below, so a size of at least gap
          // keeps its width from going negative.
          s1 = std::max(extent - m0, gap);
        } else if (f1) {
          s1 = m1;
          s0 = std::max(extent - m1, gap);
        } else {
          // The first pane's minimum becomes its exact size here, although neither pane is fixed.
          s0 = m0;
          s1 = extent - m0;
        }
      } else if (f1) {
        s1 = m1;
        s0 = std::max(extent - m1, gap);
      } else {
        s0 = std::max(shared(), gap);
        // Extent 400 at 0.75 with m1 = 150: a first pane of 300 would leave only 100, so the sizes
        // become 250 and 150.
        if (extent - s0 > m1) {
          s1 = extent - s0;
        } else {
          s1 = m1;
          s0 = extent - m1;
        }
      }
      along[1].nCurSize = s1;
    }
    along[0].nCurSize = s0;
    across[0].nCurSize = m_bSideBySide ? inside.Height() : inside.Width();
  }
  HDWP defer = ::BeginDeferWindowPos((m_nCols + 1) * (m_nRows + 1) + 1);
  int x = client.left;
  for (int column = 0; column < m_nCols; ++column) {
    int width = m_pColInfo[column].nCurSize;
    // The two sizes fill the whole inside extent, so the room for the bar comes out of the last
    // pane: 100 and 300 with a gap of 5 place panes of 100 and 295.
    if (column == m_nCols - 1 && m_nCols > 1) width -= gap;
    int y = client.top;
    for (int row = 0; row < m_nRows; ++row) {
      int height = m_pRowInfo[row].nCurSize;
      if (row == m_nRows - 1 && m_nRows > 1) height -= gap;
      if (CWnd* pane = GetDlgItem(IdFromRowCol(row, column))) {
        DeferClientPos(defer, pane, x, y, std::max(width, 0), std::max(height, 0), FALSE);
        y += height + m_cySplitterGap;
      }
    }
    x += width + m_cxSplitterGap;
  }
  if (defer) ::EndDeferWindowPos(defer);
  // Without a device context the bars are invalidated and painted later.
  DrawAllSplitBars(nullptr, inside.right, inside.bottom);
  return 1;
}

// The ratio is the first pane's part of the whole: 100 of 400 gives 0.25. An empty rect stands for
// the client area. If that has no extent either, the two sizes added up serve as the whole, and
// 0.5 is taken when they come to nothing.
void ST_SplitterWnd::UpdateSplitRatio(CRect rect) {
  if (m_nSplitMode != SPLITMODE_PAGE) return;
  if (rect.IsRectEmpty() && m_hWnd) GetClientRect(&rect);
  const CRowColInfo* info = m_bSideBySide ? m_pColInfo : m_pRowInfo;
  const int count = m_bSideBySide ? m_nCols : m_nRows;
  if (!info || count < 2) return;
  int total = m_bSideBySide ? rect.Width() : rect.Height();
  // A negative current size counts as not set, and the ideal size stands in for it.
  const int c0 = info[0].nCurSize < 0 ? info[0].nIdealSize : info[0].nCurSize;
  const int c1 = info[1].nCurSize < 0 ? info[1].nIdealSize : info[1].nCurSize;
  if (total <= 0) {
    total = c0 + c1;
    if (total <= 0) {
      m_fSplitRatio = 0.5f;
      return;
    }
  }
  m_fSplitRatio = (float)((double)c0 / total);
}

void ST_SplitterWnd::TrackRowSize(int y, int row) { TrackSize(true, y, row); }
void ST_SplitterWnd::TrackColumnSize(int x, int column) { TrackSize(false, x, column); }

void ST_SplitterWnd::TrackSize(bool rows, int position, int index) {
  CRowColInfo* info = rows ? m_pRowInfo : m_pColInfo;
  const int count = rows ? m_nRows : m_nCols;
  if (!info || index < 0 || index + 1 >= count) return;
  CWnd* pane = rows ? GetPane(index, 0) : GetPane(0, index);
  if (!pane) return;
  // The bar's position in the splitter becomes a distance from the pane's own edge: a pane
  // starting at 40 and a bar at 190 give 150. The position fills both coordinates because only one
  // is read back.
  CPoint point(position, position);
  ClientToScreen(&point);
  pane->ScreenToClient(&point);
  int size = rows ? point.y : point.x;
  const BOOL dynamic = (GetStyle() & SPLS_DYNAMIC_SPLIT) != 0;
  // The size stays between the pane's minimum and what leaves the next pane its own: 300 for both
  // with a minimum of 80 beyond allows 220 at most. A dynamic splitter deletes the pane that was
  // squeezed too far instead.
  if (size < info[index].nMinSize) {
    size = info[index].nMinSize;
    if (dynamic) {
      if (rows) DeleteRow(index);
      else DeleteColumn(index);
      return;
    }
  } else if (info[index].nCurSize + info[index + 1].nCurSize < size + info[index + 1].nMinSize) {
    size = info[index].nCurSize + info[index + 1].nCurSize - info[index + 1].nMinSize;
    if (dynamic) {
      if (rows) DeleteRow(index + 1);
      else DeleteColumn(index + 1);
      return;
    }
  }
  info[index].nIdealSize = size;
  // Without minimums the new sizes hold at once, so a layout that keeps sizes shows them.
  if (size >= 1 && info[0].nMinSize <= 0 && info[1].nMinSize <= 0) {
    CRect inside;
    GetInsideRect(inside);
    const int extent = rows ? inside.Height() : inside.Width();
    const int dragged = index == 0 ? 0 : 1;
    info[dragged].nCurSize = size;
    info[1 - dragged].nCurSize = extent - size;
  }
}

void ST_SplitterWnd::StopTracking(BOOL accept) {
  // Split boxes, bar crossings and cancelled drags go to the base class; an accepted bar drag is
  // finished here so that it ends in RecalcUnlessMode5.
  const bool bar = (m_htTrack >= vSplitterBar1 && m_htTrack <= vSplitterBar15) ||
                   (m_htTrack >= hSplitterBar1 && m_htTrack <= hSplitterBar15);
  if (!m_bTracking || !accept || !bar) {
    CQvSplitterWnd::StopTracking(accept);
    return;
  }
  ReleaseCapture();
  // Inverting the tracker a second time takes it off the screen. This must precede the reset of
  // m_bTracking2, which tells whether there is a second one.
  OnInvertTracker(m_rectTracker);
  if (m_bTracking2) OnInvertTracker(m_rectTracker2);
  m_bTracking = m_bTracking2 = FALSE;
  CWnd* active = GetActivePane();
  // The tracker stood one pixel inside the bar.
  m_rectTracker.OffsetRect(-1, -1);
  // The v codes lie below the h codes, so one comparison separates them; the v bars change row
  // heights.
  if (m_htTrack <= vSplitterBar15) TrackRowSize(m_rectTracker.top, m_htTrack - vSplitterBar1);
  else TrackColumnSize(m_rectTracker.left, m_htTrack - hSplitterBar1);
  RecalcUnlessMode5(true);
  if (active && active == GetActivePane()) SetActivePane(-1, -1, active);
}

// ---- the profile record: hidden column, size 0, hidden row, size 1

void ST_SplitterWnd::SaveState() {
  RememberSizes();
  CString value;
  // Column 0 hidden with sizes 240 and 560 is written as "0 240 -1 560"; a size still at -1 is
  // written as 100.
  value.Format("%d %d %d %d", m_hiddenColumn, m_kept[0] == -1 ? 100 : m_kept[0], m_hiddenRow,
               m_kept[1] == -1 ? 100 : m_kept[1]);
  if (CWinApp* app = AfxGetApp()) app->WriteProfileString(m_section, GetProfileKey(), value);
  for (ST_SplitterWnd* nested : m_nested)
    if (nested) nested->SaveState();
}

void ST_SplitterWnd::RestoreState() {
  CWinApp* app = AfxGetApp();
  const CString value = app ? app->GetProfileString(m_section, GetProfileKey(), "") : CString();
  if (value.IsEmpty()) return;
  int column = -1, size0 = -1, row = -1, size1 = -1;
  // A damaged record counts as nothing hidden with the sizes it still gives.
  const int read = sscanf((LPCSTR)value, "%d %d %d %d", &column, &size0, &row, &size1);
  // sscanf fills the values in order, so two are enough for the first size, while a hidden pane is
  // taken only from a full record and only from -1 to 1.
  if (read >= 2 && size0 >= 0) m_kept[0] = size0;
  if (read >= 4 && size1 >= 0) m_kept[1] = size1;
  if (read < 4 || column < -1 || column > 1) column = -1;
  if (read < 4 || row < -1 || row > 1) row = -1;
  const int count = m_bSideBySide ? m_nCols : m_nRows;
  if ((m_bSideBySide ? m_pColInfo : m_pRowInfo) && count >= 2) {
    for (int i = 0; i < 2; ++i) {
      if (m_bSideBySide) SetColumnInfo(i, m_kept[i], m_keptMin[i]);
      else SetRowInfo(i, m_kept[i], m_keptMin[i]);
    }
    // Only the hidden pane in the direction of the split is restored; TogglePane does the layout
    // itself when it hides one.
    const int hidden = m_bSideBySide ? column : row;
    if (hidden >= 0) TogglePane(hidden);
    else RecalcLayout();
  }
  for (ST_SplitterWnd* nested : m_nested)
    if (nested) nested->RestoreState();
}

LRESULT ST_SplitterWnd::OnCommData(WPARAM wParam, LPARAM lParam) {
  if (!lParam) return 0;
  // Hidden panes do not get the message, as their parked ids lie outside these ranges.
  for (int row = 0; row < m_nRows; ++row)
    for (int column = 0; column < m_nCols; ++column)
      if (CWnd* pane = GetPaneSafe(row, column)) pane->SendMessage(g_nMsgTevCommData, wParam, lParam);
  return 0;
}

// ---- panes built by hand

void ST_SplitterWnd::PaneIndexToRowCol(int index, int* row, int* column) const {
  if (row) *row = m_bSideBySide ? 0 : index;
  if (column) *column = m_bSideBySide ? index : 0;
}

BOOL ST_SplitterWnd::AttachPane(int row, int column, CWnd* window) {
  if (!window) return FALSE;
  // The window must already be a child of the splitter and the position free: GetDlgItem searches
  // the children by id and returns just one of two that share it.
  window->SetDlgCtrlID(IdFromRowCol(row, column));
  window->ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL ST_SplitterWnd::DetachPane(int row, int column) {
  CWnd* pane = GetPaneSafe(row, column);
  if (!pane) return FALSE;
  // Id 0 takes the window out of the grid without destroying it, so it can be attached again
  // later.
  pane->SetDlgCtrlID(0);
  pane->ShowWindow(SW_HIDE);
  return TRUE;
}

BOOL ST_SplitterWnd::GetClientRectSafe(RECT* out) {
  if (!m_hWnd || !out) return FALSE;
  GetClientRect(out);
  return TRUE;
}

BOOL ST_SplitterWnd::CreateTwoPanes(CWnd* parent, CRuntimeClass* first, CRuntimeClass* second, CCreateContext* context,
                                    bool sideBySide, int id) {
  m_bSideBySide = sideBySide;
  CreateStatic(parent, sideBySide ? 1 : 2, sideBySide ? 2 : 1, WS_CHILD | WS_VISIBLE | WS_BORDER, (UINT)id);
  // A null class leaves its position empty, for AddPaneView or SplitPane to fill.
  if (first) CreateView(0, 0, first, CSize(100, 100), context);
  if (second) CreateView(sideBySide ? 0 : 1, sideBySide ? 1 : 0, second, CSize(100, 100), context);
  return TRUE;
}

int ST_SplitterWnd::AddPaneView(int index, CRuntimeClass* viewClass, CCreateContext* context) {
  if (index != 0 && index != 1) return -1;
  int row = 0, column = 0;
  PaneIndexToRowCol(index, &row, &column);
  if (GetPaneSafe(row, column)) DetachPane(row, column);
  if (!CreateView(row, column, viewClass, CSize(10, 10), context)) return -1;
  CWnd* window = GetPaneSafe(row, column);
  if (!window) return -1;
  // Views enter m_views only here, and the index returned is the one ShowPaneView takes. The view
  // shown before stays a hidden child of the splitter.
  m_views[index].push_back(window);
  m_currentView[index] = (int)m_views[index].size() - 1;
  window->SetDlgCtrlID(IdFromRowCol(row, column));
  window->ShowWindow(SW_SHOW);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return m_currentView[index];
}

void ST_SplitterWnd::ShowPaneView(int index, int view) {
  if ((index != 0 && index != 1) || m_views[index].empty()) return;
  const int count = (int)m_views[index].size();
  // -1 steps to the next view and wraps round: with three views, 2 is followed by 0.
  if (view == -1) view = m_currentView[index] + 1 >= count ? 0 : m_currentView[index] + 1;
  if (view < 0 || view >= count) return;
  int row = 0, column = 0;
  PaneIndexToRowCol(index, &row, &column);
  // With the first pane hidden, HideAlong has moved the second one up to position 0, so the view
  // must go there.
  if ((m_bSideBySide && m_hiddenColumn == 0) || (!m_bSideBySide && m_hiddenRow == 0)) row = column = 0;
  // This also works when the chosen view is the one on display: it loses its id here and gets it
  // back below.
  if (GetPaneSafe(row, column)) DetachPane(row, column);
  CWnd* chosen = m_views[index][(size_t)view];
  chosen->SetDlgCtrlID(IdFromRowCol(row, column));
  chosen->ShowWindow(SW_SHOW);
  m_currentView[index] = view;
  RecalcLayout();
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

ST_SplitterWnd* ST_SplitterWnd::SplitPane(int index, CRuntimeClass* first, CRuntimeClass* second,
                                          CCreateContext* context, bool sideBySide) {
  if (index != 0 && index != 1) return nullptr;
  // Splitting a pane again first removes the nested splitter made before, both window and object.
  if (m_nested[index]) {
    if (m_nested[index]->m_hWnd) m_nested[index]->DestroyWindow();
    delete m_nested[index];
  }
  auto* nested = new ST_SplitterWnd(m_id + 1, false);
  m_nested[index] = nested;
  int row = 0, column = 0;
  PaneIndexToRowCol(index, &row, &column);
  // Created under the position's own id, the nested splitter becomes that pane of this one, so no
  // other window may hold the position.
  nested->CreateTwoPanes(this, first, second, context, sideBySide, IdFromRowCol(row, column));
  return nested;
}

// ---- the flat splitter

IMPLEMENT_DYNCREATE(CFlatSplitterWnd, CSplitterWnd)

CFlatSplitterWnd::CFlatSplitterWnd() {
  m_cxSplitter = m_cySplitter = 5;
  m_cxSplitterGap = m_cySplitterGap = 5;
  m_cxBorderShare = m_cyBorderShare = 0;
  m_cxBorder = m_cyBorder = 1;
}

void CFlatSplitterWnd::RecalcLayout() {
  // An edged pane lies over the one-pixel border only.
  LayoutWithEdge(1);
}

void CFlatSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType type, const CRect& rect) {
  // Bars, boxes and calls without a device context are left to the base class; only the border is
  // drawn here.
  if (!pDC || type != splitBorder) {
    CSplitterWnd::OnDrawSplitter(pDC, type, rect);
    return;
  }
  pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
}
