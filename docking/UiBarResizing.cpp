// Resizing docked bars with the mouse: the row resizer changes the thickness of the whole row
// (the neighbouring row gives or takes the difference); the splitters between bars of a row move
// length from one bar to its neighbour.
#include <algorithm>
#include "docking/UiBarQueries.h"

#include "docking/PaintManager.h"
#include "docking/UiControlBar.h"
#include "docking/UiDockedBars.h"
#include "docking/UiDockBar.h"
#include "docking/UiPopupMenuWnd.h"

namespace {

using UiBar::AsResizable;

using UiBar::Along;
// Returns a reference, so callers assign or add to the stored docked size directly. The new size
// reaches the screen only at the next frame layout.
LONG& Thickness(CUiControlBar* p, bool horz) { return horz ? p->m_sizeDockedHorz.cy : p->m_sizeDockedVert.cx; }
using UiBar::MinAlong;

// Entries [first, last] of the row holding entry pos.
void RowOf(const CPtrArray& arr, int pos, int& first, int& last) {
  // A null entry ends a row. The scan to the left stops at entry 1, so entry 0 never becomes part
  // of a row. The entry at pos must itself be a bar, not a separator.
  first = last = pos;
  while (first > 1 && arr[first - 1] != nullptr) --first;
  while (last + 1 < (int)arr.GetSize() && arr[last + 1] != nullptr) ++last;
}

std::vector<CUiControlBar*> ResizablesOfRow(const CPtrArray& arr, int first, int last, bool bShownOnly) {
  std::vector<CUiControlBar*> out;
  for (int i = first; i <= last; ++i)
    if (CUiControlBar* p = AsResizable(arr[i]); p && (!bShownOnly || p->IsVisible())) out.push_back(p);
  return out;
}

}  // namespace

// Inverts the pixels under the halftone pattern, so drawing the same rectangle a second time
// restores the screen. The tracker code relies on this: each draw must be matched by one more draw
// with the same position and the same frame.
void UiDrawHalftoneRect(CWnd* pFrame, const CRect& rcScreen) {
  if (pFrame == nullptr || pFrame->m_hWnd == nullptr || rcScreen.IsRectEmpty()) return;
  CRect rcWnd;
  pFrame->GetWindowRect(rcWnd);
  CRect rc = rcScreen;
  // A DCX_WINDOW context has its origin at the window's top left corner, not at the client area,
  // so the screen rectangle is shifted by the window's position.
  rc.OffsetRect(-rcWnd.TopLeft());
  HDC hdc = ::GetDCEx(pFrame->m_hWnd, nullptr, DCX_WINDOW | DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
  if (hdc == nullptr) return;
  CBrush& brush = GetPaintManager()->m_brushHalftone;
  HGDIOBJ old = ::SelectObject(hdc, brush.GetSafeHandle());
  ::PatBlt(hdc, rc.left, rc.top, rc.Width(), rc.Height(), PATINVERT);
  ::SelectObject(hdc, old);
  ::ReleaseDC(pFrame->m_hWnd, hdc);
}

// Handles one message and returns false only when the thread is told to quit. Without a class
// library thread object it does the thread's work itself.
bool UiPumpMessage() {
  if (CWinThread* pThread = AfxGetThread()) return pThread->PumpMessage() != FALSE;
  MSG msg;
  if (!::GetMessage(&msg, nullptr, 0, 0)) return false;
  bool taken = false;
  // The target window and then its parents get a chance to take the message before it is
  // translated and dispatched. Only handles already attached to permanent window objects are
  // asked.
  for (HWND h = msg.hwnd; h != nullptr && !taken; h = ::GetParent(h))
    if (CWnd* pWnd = CWnd::FromHandlePermanent(h)) taken = pWnd->PreTranslateMessage(&msg) != FALSE;
  if (!taken) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  return true;
}

// Runs a nested message loop until the tracking flag is cleared, which the matching stop method
// does, either from a handler during dispatch or from the cancel branch here. Returns false if the
// thread is quitting or the window is gone, and true when tracking ended in the ordinary way.
bool CUiControlBar::RunTrackLoop(BYTE nFlag, UINT nExtraCancel) {
  while (m_nTrackFlags & nFlag) {
    ::WaitMessage();
    MSG msg;
    // The message is only looked at here. UiPumpMessage removes it afterwards, so the cancel test
    // sees each message before its handler runs.
    while ((m_nTrackFlags & nFlag) && ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      const UINT m = msg.message;
      bool cancel = m == WM_ACTIVATEAPP || m == WM_CANCELMODE || m == WM_CONTEXTMENU || m == nExtraCancel ||
                    m == WM_NCRBUTTONDOWN || m == WM_NCRBUTTONUP || m == WM_NCMBUTTONDOWN ||
                    m == WM_NCMBUTTONUP || (m >= WM_KEYDOWN && m <= WM_SYSDEADCHAR) || m == WM_RBUTTONDOWN ||
                    m == WM_MBUTTONDOWN || m == WM_MBUTTONUP;
      if (cancel) {
        // The message stays queued for whoever comes next.
        if (nFlag == RowResizing) StopRowResizing(true);
        else StopBarResizing(true);
        // Leaves the inner loop; the outer one ends too, since the stop method has just cleared
        // the flag.
        break;
      }
      // The nested loop has consumed the quit message, so it is posted again for the outer loop to
      // end as well.
      if (!UiPumpMessage()) {
        ::PostQuitMessage(0);
        return false;
      }
      // A dispatched message may have destroyed this window, in which case no stop method is
      // called from here.
      if (!::IsWindow(m_hWnd)) return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------- row resizing

// Bars whose size changed show new parts of their captions, zones and children at once.
void CUiControlBar::RedrawResizedBars() {
  if (m_pDockSite != nullptr && ::IsWindow(m_pDockSite->m_hWnd))
    m_pDockSite->RedrawWindow(nullptr, nullptr,
                              RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME | RDW_UPDATENOW | RDW_ERASENOW);
}

void CUiControlBar::TrackRowResizing() {
  CWnd::CancelToolTips();
  m_nTrackFlags |= RowResizing;
  m_mouseCapture.Capture(m_hWnd);
  const bool horz = IsDockedHorizontally();
  // Starting from the present thickness means that a release without movement finds no difference
  // and leaves the row alone. During a row drag this field holds an absolute thickness; during a
  // bar drag it holds a change in length.
  m_nTrackExtent = horz ? m_sizeDockedHorz.cy : m_sizeDockedVert.cx;
  if (!IsLiveRowResizing()) {
    CPoint pt;
    ::GetCursorPos(&pt);
    m_nTrackPos = horz ? pt.y : pt.x;
    // This first drawing is the one that the next update, or the stop, erases by drawing over it.
    DrawRowResizingTracker();
  }
  RunTrackLoop(RowResizing, WM_NCLBUTTONUP);
}

void CUiControlBar::ApplyRowThickness(int nThickness) {
  if (m_pDockBar == nullptr) return;
  const bool horz = IsDockedHorizontally();
  const CPtrArray& arr = m_pDockBar->m_arrBars;
  int pos = m_pDockBar->FindBar(this), first, last;
  if (pos < 0) return;
  RowOf(arr, pos, first, last);
  // Hidden bars of the row get the thickness too, so one shown later matches its neighbours.
  for (CUiControlBar* p : ResizablesOfRow(arr, first, last, false)) Thickness(p, horz) = nThickness;
}

void CUiControlBar::UpdateRowResizing() {
  CFrameWnd* pSite = m_pDockSite;
  if (pSite == nullptr || m_pDockBar == nullptr) return;
  CRect rcSite, rcWnd;
  pSite->GetWindowRect(rcSite);
  GetWindowRect(rcWnd);
  const bool horz = IsDockedHorizontally();
  // The upper limits keep one caption extent of the frame free. When the frame is so small that
  // nothing would remain, the drag is ignored.
  const int maxHorz = rcSite.Height() - GetNcExtentVert(), maxVert = rcSite.Width() - GetNcExtentHorz();
  if (maxHorz <= 0 || maxVert <= 0) return;
  CPoint pt;
  ::GetCursorPos(&pt);
  int extent;
  if (horz) {
    // The cursor is measured from the bar's top, and half the resizer is added so that its middle
    // follows the cursor. For a bar docked at the top the extent is y + h. At the bottom the
    // resizer is on the upper edge, so the extent grows as y falls: with a height of 100, h = 2
    // and y = -20 it is 100 + 2 + 20 = 122.
    int y = pt.y - rcWnd.top, h = m_rcRowResizer.Height() / 2;
    bool top = IsDockedAtTop();
    if (h + (top ? y : m_sizeDockedHorz.cy - y) < 2 * GetNcExtentVert()) extent = 2 * GetNcExtentVert();
    else extent = top ? y + h : m_sizeDockedHorz.cy + h - y;
    // The upper limit is applied last, so it wins over the lower limit of two caption extents in a
    // small frame.
    extent = std::min(extent, maxHorz);
    m_nTrackExtent = extent;
    if (extent == m_sizeDockedHorz.cy) return;
  } else {
    int x = pt.x - rcWnd.left, h = m_rcRowResizer.Width() / 2;
    bool left = IsDockedAtLeft();
    if (h + (left ? x : m_sizeDockedVert.cx - x) < 2 * GetNcExtentHorz()) extent = 2 * GetNcExtentHorz();
    else extent = left ? x + h : m_sizeDockedVert.cx + h - x;
    extent = std::min(extent, maxVert);
    m_nTrackExtent = extent;
    if (extent == m_sizeDockedVert.cx) return;
  }
  if (IsLiveRowResizing()) {
    ApplyRowThickness(extent);
    pSite->RecalcLayout();
    if (auto* pDock = DYNAMIC_DOWNCAST(CUiDockBar, m_pDockBar)) pDock->RedrawNested();
    return;
  }
  // Erase at the old position, move, then draw at the new one. The position must not change
  // between a drawing and its erasure.
  DrawRowResizingTracker();
  m_nTrackPos = horz ? pt.y : pt.x;
  DrawRowResizingTracker();
}

// Clearing the flag is what ends RunTrackLoop. The capture is released only if this window still
// holds it.
void CUiControlBar::StopRowResizing(bool bCancel) {
  m_nTrackFlags &= ~RowResizing;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // Live mode has applied each step already and drew no tracker, so the last size stays, on a
  // cancel as well.
  if (IsLiveRowResizing()) return;
  // Erases the tracker. This has to come before any layout, because the tracker's rectangle is
  // computed from the dock bar's current window rectangle.
  DrawRowResizingTracker();
  if (bCancel || m_pDockBar == nullptr) return;
  const bool horz = IsDockedHorizontally();
  const CPtrArray& arr = m_pDockBar->m_arrBars;
  int pos = m_pDockBar->FindBar(this), first, last;
  if (pos < 0) return;
  RowOf(arr, pos, first, last);
  std::vector<CUiControlBar*> row = ResizablesOfRow(arr, first, last, false);
  if (!row.empty() && m_nTrackExtent != Thickness(this, horz)) {
    // Taken before the loop below overwrites the old thickness. If the row grows from 100 to 120,
    // the difference is -20 and the neighbouring row loses 20.
    const int diff = Thickness(row.front(), horz) - m_nTrackExtent;
    for (CUiControlBar* p : row) Thickness(p, horz) = m_nTrackExtent;
    // The neighbouring row toward the client area takes the difference.
    const UINT id = GetDockBarID();
    const bool after = id == AFX_IDW_DOCKBAR_TOP || id == AFX_IDW_DOCKBAR_LEFT;
    int i = after ? last + 1 : first - 1;
    while (i > 0 && i < (int)arr.GetSize() && arr[i] == nullptr) i += after ? 1 : -1;
    if (i > 0 && i < (int)arr.GetSize()) {
      int nFirst, nLast;
      RowOf(arr, i, nFirst, nLast);
      for (CUiControlBar* p : ResizablesOfRow(arr, nFirst, nLast, true)) Thickness(p, horz) += diff;
    }
    if (m_pDockSite) m_pDockSite->RecalcLayout();
  }
  m_pDockBar->RedrawWindow(nullptr, nullptr, 0x0B85);
  RedrawResizedBars();
}

// ---------------------------------------------------------------- bar resizing

void CUiControlBar::TrackBarResizing() {
  CWnd::CancelToolTips();
  m_nTrackFlags |= BarResizing;
  m_mouseCapture.Capture(m_hWnd);
  // Here the field is the change in length, so zero means that nothing has moved.
  m_nTrackExtent = 0;
  if (!IsLiveBarResizing()) {
    CPoint pt;
    ::GetCursorPos(&pt);
    m_nTrackPos = IsDockedHorizontally() ? pt.x : pt.y;
    DrawBarResizingTracker();
  }
  RunTrackLoop(BarResizing, WM_NCLBUTTONDOWN);
}

// Finds the nearest shown resizable bar on one side, passing over hidden bars, fixed bars and row
// marks. The search does not leave the row and gives null when there is none.
CUiControlBar* CUiControlBar::FindResizeNeighbour(bool bTrailing) const {
  if (m_pDockBar == nullptr) return nullptr;
  const CPtrArray& arr = m_pDockBar->m_arrBars;
  int pos = m_pDockBar->FindBar(const_cast<CUiControlBar*>(this)), first, last;
  if (pos < 0) return nullptr;
  RowOf(arr, pos, first, last);
  if (bTrailing) {
    for (int i = pos + 1; i <= last; ++i)
      if (CUiControlBar* p = AsResizable(arr[i]); p && p->IsVisible()) return p;
  } else {
    for (int i = pos - 1; i >= first; --i)
      if (CUiControlBar* p = AsResizable(arr[i]); p && p->IsVisible()) return p;
  }
  return nullptr;
}

void CUiControlBar::UpdateBarResizing() {
  const bool horz = IsDockedHorizontally();
  // The same flag selects the splitter here, in the stop method and in the tracker drawing, so it
  // must stay unchanged for the whole drag.
  const bool leading = (m_nNcState & LeadingZoneTracked) != 0;
  CRect rcWnd;
  GetWindowRect(rcWnd);
  CPoint pt;
  ::GetCursorPos(&pt);
  // E is the bar's stored length along the row and M its minimum; p below is the cursor's distance
  // from the bar's leading edge.
  const int E = Along(this, horz), M = MinAlong(this, horz);
  const int p = horz ? pt.x - rcWnd.left : pt.y - rcWnd.top;
  int extent;
  if (!leading) {
    int w = (horz ? m_rcTrailingSplitter.Width() : m_rcTrailingSplitter.Height()) / 2;
    extent = p + w < M ? M : p + w;
  } else {
    int w = (horz ? m_rcLeadingSplitter.Width() : m_rcLeadingSplitter.Height()) / 2;
    // Dragging the leading splitter outwards makes p negative and the bar longer: with E = 200, w
    // = 2 and p = -30 the extent is 232.
    extent = w + E - p < M ? M : E + w - p;
  }
  // Positive when this bar shrinks, negative when it grows; the neighbour receives exactly this
  // amount. In the example above it is 200 - 232 = -32.
  m_nTrackExtent = E - extent;
  if (m_nTrackExtent == 0) return;
  if (IsLiveBarResizing()) {
    Along(this, horz) = extent;
    if (CUiControlBar* pNext = FindResizeNeighbour(!leading)) {
      Along(pNext, horz) += m_nTrackExtent;
      // What the neighbour lacks to its minimum is taken back from this bar, so their sum stays
      // the same. With a neighbour of 60, a minimum of 40 and a change of -32, it would drop to
      // 28; it is set to 40 and this bar goes from 232 to 220.
      int minN = MinAlong(pNext, horz);
      if (Along(pNext, horz) < minN) {
        Along(this, horz) -= minN - Along(pNext, horz);
        Along(pNext, horz) = minN;
      }
    }
    if (m_pDockSite) m_pDockSite->RecalcLayout();
    if (auto* pDock = DYNAMIC_DOWNCAST(CUiDockBar, m_pDockBar)) pDock->RedrawNested();
    return;
  }
  // The tracker stays where every bar keeps its minimum.
  CRect rcDock;
  m_pDockBar->GetWindowRect(rcDock);
  const CPtrArray& arr = m_pDockBar->m_arrBars;
  int pos = m_pDockBar->FindBar(this), first, last;
  RowOf(arr, pos, first, last);
  // A bar that cannot be resized needs its whole window length. The cast needs a real bar entry,
  // which the visibility test below establishes before each call.
  auto minOf = [&](void* e) {
    if (CUiControlBar* r = AsResizable(e)) return MinAlong(r, horz);
    CRect rc;
    static_cast<CControlBar*>(e)->GetWindowRect(rc);
    return horz ? rc.Width() : rc.Height();
  };
  auto visible = [&](int i) { return UiBar::IsBarEntry(arr[i]) && static_cast<CControlBar*>(arr[i])->IsVisible(); };
  int low, high;
  if (!leading) {
    // The edge may move from this bar's minimum up to the point where the shown bars after it
    // still fit at their smallest.
    low = (horz ? rcWnd.left : rcWnd.top) + M;
    high = horz ? rcDock.right : rcDock.bottom;
    for (int i = pos + 1; i <= last; ++i)
      if (visible(i)) high -= minOf(arr[i]);
  } else {
    low = horz ? rcDock.left : rcDock.top;
    for (int i = first; i <= pos; ++i)
      if (visible(i)) low += minOf(arr[i]);
    high = (horz ? rcWnd.right : rcWnd.bottom) - M;
  }
  DrawBarResizingTracker();
  int v = horz ? pt.x : pt.y;
  v = std::max(v, low);
  v = std::min(v, high);
  m_nTrackPos = v;
  DrawBarResizingTracker();
}

void CUiControlBar::StopBarResizing(bool bCancel) {
  m_nTrackFlags &= ~BarResizing;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (IsLiveBarResizing()) return;
  DrawBarResizingTracker();
  if (!bCancel && m_nTrackExtent != 0) {
    const bool horz = IsDockedHorizontally();
    const bool leading = (m_nNcState & LeadingZoneTracked) != 0;
    // Without a resizable neighbour on that side the stored lengths stay as they were.
    if (CUiControlBar* pNext = FindResizeNeighbour(!leading)) {
      Along(pNext, horz) += m_nTrackExtent;
      int minN = MinAlong(pNext, horz), shortfall = 0;
      if (Along(pNext, horz) < minN) {
        shortfall = minN - Along(pNext, horz);
        Along(pNext, horz) = minN;
      }
      // Same balance as in live mode, computed once: a change of -32 with a shortfall of 12
      // lengthens this bar by 20, which is what the neighbour gave.
      Along(this, horz) -= m_nTrackExtent + shortfall;
      Along(this, horz) = std::max<LONG>(Along(this, horz), MinAlong(this, horz));
    }
    if (m_pDockSite) m_pDockSite->RecalcLayout();
  }
  if (m_pDockBar) m_pDockBar->RedrawWindow(nullptr, nullptr, 0x0B85);
  RedrawResizedBars();
}

// False only when neither side of the splitter has length to give; a missing neighbour counts as
// having none.
bool CUiControlBar::CanResizeTrailing() {
  CUiControlBar* pNext = FindResizeNeighbour(true);
  const bool nextMinimal = pNext == nullptr || pNext->IsAtMinimalNcExtent();
  return !(IsAtMinimalNcExtent() && nextMinimal);
}

bool CUiControlBar::CanResizeLeading() {
  CUiControlBar* pNext = FindResizeNeighbour(true);
  if (pNext != nullptr && !pNext->IsAtMinimalNcExtent()) return true;
  return !IsAtMinimalNcExtent();
}

void CUiControlBar::DrawRowResizingTracker() {
  if (m_pDockBar == nullptr) return;
  CRect rc;
  // The tracker spans the whole dock bar and is as thick as the resizer, centred on the tracked
  // position: a thickness of 5 at 300 covers 298 to 303.
  m_pDockBar->GetWindowRect(rc);
  if (rc.IsRectEmpty()) return;
  if (IsDockedHorizontally()) {
    int h = m_rcRowResizer.Height();
    rc.top = m_nTrackPos - h / 2;
    rc.bottom = rc.top + h;
  } else {
    int w = m_rcRowResizer.Width();
    rc.left = m_nTrackPos - w / 2;
    rc.right = rc.left + w;
  }
  CWnd* pFrame = GetParentFrame();
  UiDrawHalftoneRect(pFrame ? (CWnd*)pFrame : (CWnd*)m_pDockSite, rc);
}

void CUiControlBar::DrawBarResizingTracker() {
  CRect rc;
  GetWindowRect(rc);
  // The tracker covers this bar's own thickness only. Its rectangle comes from the current window,
  // so the bar must not be moved while a tracker is on the screen.
  const CRect& zone = (m_nNcState & LeadingZoneTracked) ? m_rcLeadingSplitter : m_rcTrailingSplitter;
  if (IsDockedHorizontally()) {
    int w = zone.Width();
    rc.left = m_nTrackPos - w / 2;
    rc.right = rc.left + w;
  } else {
    int h = zone.Height();
    rc.top = m_nTrackPos - h / 2;
    rc.bottom = rc.top + h;
  }
  CWnd* pFrame = GetParentFrame();
  UiDrawHalftoneRect(pFrame ? (CWnd*)pFrame : (CWnd*)m_pDockSite, rc);
}
