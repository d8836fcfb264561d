/*
 * Lays out docked bars in rows that overlap by their edges, and controls where a bar lands when it
 * is dragged, resized or toggled between docked and floating. EnableDockingEx puts these dock bars
 * in place of a frame's plain ones, and EnableBarDockingEx gives a bar the matching dock context.
 * When a drag ends over a dock, the context asks PlaceDroppedBar for a rectangle, docks the bar
 * there and has the frame recalculate its layout. The context also remembers the last docked and
 * floating places, which ToggleDocking uses to switch back and forth.
 */
#include "uikit/DockBarEx.h"

#include <vector>

#include "mfc/DC.h"
#include "mfc/FrameWnd.h"
#include "mfc/NonClientPaint.h"
#include "uikit/ToolBarEx.h"

IMPLEMENT_DYNAMIC(CDockBarEx, CDockBar)

BEGIN_MESSAGE_MAP(CDockBarEx, CDockBar)
  ON_WM_PAINT()
  ON_WM_NCPAINT()
END_MESSAGE_MAP()

void CDockBarEx::OnPaint() {
  // Nothing of its own to paint: the paint only validates, erasing what moved bars left uncovered.
  CPaintDC dc(this);
}

void CDockBarEx::OnNcPaint() {
  PaintOwnBorder(this, [this](CDC* dc, CRect& rect) { DrawBorders(dc, rect); });
}

// Paints the edges named in the style and shrinks rect by 2 pixels on each of those sides, even
// when only a 1-pixel face line is drawn there.
void CDockBarEx::DrawBorders(CDC* dc, CRect& rect) {
  const DWORD style = m_dwStyle;
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE), shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const BOOL left = (style & CBRS_BORDER_LEFT) != 0, top = (style & CBRS_BORDER_TOP) != 0;
  const BOOL right = (style & CBRS_BORDER_RIGHT) != 0, bottom = (style & CBRS_BORDER_BOTTOM) != 0;
  const int inner = (style & CBRS_BORDER_3D) ? 2 : 1;
  if (bottom) dc->FillSolidRect(rect.left, rect.bottom - 2, rect.Width(), 2, dc->GetBkColor());
  for (int i = 0; i < inner; ++i) {
    if (left) dc->FillSolidRect(rect.left + i, rect.top, 1, rect.Height(), face);
    if (top) dc->FillSolidRect(rect.left, rect.top + i, rect.Width(), 1, face);
    if (right) dc->FillSolidRect(rect.right - 1 - i, rect.top, 1, rect.Height(), face);
    if (bottom) dc->FillSolidRect(rect.left, rect.bottom - 1 - i, rect.Width(), 1, face);
  }
  // Drawn after the face lines because it replaces the outermost of them; before the loop it would
  // be painted over.
  if (style & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) {
    if (top) dc->FillSolidRect(rect.left, rect.top, rect.Width(), 1, shadow);
    if (bottom) dc->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, shadow);
  }
  if (left) rect.left += 2;
  if (top) rect.top += 2;
  if (right) rect.right -= 2;
  if (bottom) rect.bottom -= 2;
}

namespace {

const int kOverlap = 2;  // bars of a row overlap by their 2-pixel edges

// Flat tool bars of the program's own class have no edge to share.
BOOL Touches(CControlBar* bar) {
  return bar->IsKindOf(RUNTIME_CLASS(CToolBarEx)) && (bar->GetStyle() & TBSTYLE_FLAT) != 0;
}

}  // namespace

// Places the visible bars row by row and returns the size the dock needs. In a layout query the
// sizes are worked out but no window is moved. A null entry in m_arrBars ends a row, and a row
// counts towards the size only when its null entry is reached.
CSize CDockBarEx::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize sizeFixed = CControlBar::CalcFixedLayout(bStretch, bHorz);
  CSize sizeMax = m_rectLayout.Size();
  if (m_rectLayout.IsRectEmpty()) {
    CRect client(0, 0, 0, 0);
    if (CFrameWnd* frame = GetParentFrame()) frame->GetClientRect(&client);
    sizeMax = client.Size();
  }
  // The length of a row, in the direction the bars follow each other.
  const int limit = bHorz ? sizeMax.cx : sizeMax.cy;
  AFX_SIZEPARENTPARAMS layout = {};
  layout.hDWP = m_bLayoutQuery ? nullptr : ::BeginDeferWindowPos((int)m_arrBars.GetSize());
  // "along" runs with the row, "across" from row to row.
  int along = -kOverlap, across = -kOverlap, depth = 0;
  BOOL wrapped = FALSE;
  // The size is read again on each pass because the loop itself may insert a row end.
  for (int i = 0; i < (int)m_arrBars.GetSize(); ++i) {
    CControlBar* bar = GetDockedControlBar(i);
    if (bar != nullptr && bar->IsVisible() && bar->m_hWnd != nullptr) {
      DWORD mode = bHorz ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK;
      if ((bar->m_dwStyle & CBRS_SIZE_DYNAMIC) && (bar->m_dwStyle & CBRS_FLOATING)) mode = LM_HORZ | LM_MRUWIDTH;
      const CSize size = bar->CalcDynamicLayout(-1, mode);
      const int length = bHorz ? size.cx : size.cy;
      CRect now;
      bar->GetWindowRect(&now);
      ScreenToClient(&now);
      int pos = along;
      if (!m_bFloating) {
        // A bar keeps its present place if that leaves no overlap with the one before; otherwise
        // it is pushed along. One that would stick out is pulled back: with limit 800, length 200,
        // along 98 and a present left of 700, pos becomes max(800 - 198, 98) = 602, so only its
        // 2-pixel edge passes the limit.
        pos = max(pos, bHorz ? (int)now.left : (int)now.top);
        if (pos + length > limit) pos = max(limit - (length - kOverlap), along);
      }
      // Second visit to a bar that was just moved to a new row: it goes to the row's start without
      // another test, so even a bar longer than the limit is placed and the loop moves on.
      if (wrapped) {
        wrapped = FALSE;
        pos = -kOverlap;
      } else if (pos >= limit - kOverlap && i > 0 && m_arrBars[i - 1] != nullptr) {
        // Nothing of it would show: it opens the next row.
        m_arrBars.InsertAt(i, (void*)nullptr);
        // The inserted null now sits at i and the bar at i + 1. Clearing bar lets this pass close
        // the row, and the next pass meets the same bar again.
        bar = nullptr;
        wrapped = TRUE;
      }
      if (!wrapped) {
        const CRect rect = bHorz ? CRect(CPoint(pos, across), size) : CRect(CPoint(across, pos), size);
        if (!m_bLayoutQuery) AfxRepositionWindow(&layout, bar->m_hWnd, rect);
        // A bar of length 100 placed at -2 ends at 98; the next starts at 96, sharing the edge, or
        // at 98 after a flat tool bar.
        along = pos + length - (Touches(bar) ? 0 : kOverlap);
        depth = max(depth, bHorz ? (int)size.cy : (int)size.cx);
      }
    }
    if (bar != nullptr && !wrapped && !m_bLayoutQuery) bar->RecalcDelayShow(&layout);
    if (m_arrBars[i] == nullptr && depth != 0) {
      // The end of a row.
      across += depth - kOverlap;
      // One row of 28-pixel bars takes across from -2 to 24, because both outer edges are left
      // out; a second such row takes it to 50.
      if (bHorz) {
        sizeFixed.cx = max(sizeFixed.cx, (LONG)along);
        sizeFixed.cy = max(sizeFixed.cy, (LONG)across);
      } else {
        sizeFixed.cx = max(sizeFixed.cx, (LONG)across);
        sizeFixed.cy = max(sizeFixed.cy, (LONG)along);
      }
      along = -kOverlap;
      depth = 0;
    }
  }
  if (layout.hDWP != nullptr) ::EndDeferWindowPos(layout.hDWP);
  // The dock bar's own borders.
  CRect inside(0, 0, 0, 0);
  CalcInsideRect(inside, bHorz);
  // CalcInsideRect starts from an empty rectangle, so insets of 2 give left 2 and right -2, and
  // the difference is the 4 pixels to add. A stretched direction is left alone, and a size of 0
  // stays 0 so that an empty dock takes no room.
  if ((!bStretch || !bHorz) && sizeFixed.cx != 0) sizeFixed.cx += inside.left - inside.right;
  if ((!bStretch || bHorz) && sizeFixed.cy != 0) sizeFixed.cy += inside.top - inside.bottom;
  return sizeFixed;
}

void EnableDockingEx(CFrameWnd* frame, DWORD styles) {
  if (frame == nullptr || frame->m_hWnd == nullptr) return;
  frame->EnableDocking(styles);
  static const UINT kIds[] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};
  for (UINT id : kIds) {
    const DWORD side = AfxDockBarSide(id);
    if (!(styles & side)) continue;
    CControlBar* old = frame->GetControlBar(id);
    // A side that already has this kind of dock bar is kept, so the function can be called again
    // for further sides.
    if (old != nullptr && old->IsKindOf(RUNTIME_CLASS(CDockBarEx))) continue;
    std::vector<CControlBar*> held;
    if (auto* oldDock = DYNAMIC_DOWNCAST(CDockBar, old)) {
      for (INT_PTR i = 0; i < oldDock->m_arrBars.GetSize(); ++i) {
        void* entry = oldDock->m_arrBars[i];
        // Small values are control ids held as placeholders, not pointers, and must not be
        // dereferenced.
        if (entry == nullptr || (UINT_PTR)entry < 0x10000) continue;
        held.push_back(static_cast<CControlBar*>(entry));
      }
      // Done after the walk above, since removing a bar changes the array being read.
      for (CControlBar* bar : held) oldDock->RemoveControlBar(bar, -1, FALSE);
    }
    if (old != nullptr) {
      // Read before DestroyWindow, because an auto-deleting bar is gone once its window is
      // destroyed.
      const BOOL autoDelete = old->m_bAutoDelete;
      old->DestroyWindow();
      if (!autoDelete) delete old;
    }
    auto* dock = new CDockBarEx;
    dock->m_bAutoDelete = TRUE;
    if (!dock->Create(frame, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | side, id)) {
      delete dock;
      AfxThrowResourceException();
    }
    for (CControlBar* bar : held) frame->DockControlBar(bar, dock);
  }
  frame->RecalcLayout();
}

// Moves the dropped rectangle only along the row, to just after the last bar found in the row
// under its centre, or to the dock's start if there is none. Without a dock window the rectangle
// comes back unchanged.
CRect PlaceDroppedBar(CDockBar* dock, CControlBar* bar, const CRect& rect) {
  CRect placed = rect;
  if (dock == nullptr || !::IsWindow(AfxHwndOf(dock))) return placed;
  const BOOL horz = (dock->m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
  const int drop = horz ? rect.CenterPoint().y : rect.CenterPoint().x;
  BOOL matched = FALSE;
  for (INT_PTR i = 0; i < dock->m_arrBars.GetSize(); ++i) {
    void* entry = dock->m_arrBars[i];
    if (entry == nullptr || (UINT_PTR)entry < 0x10000 || entry == bar) continue;
    auto* other = static_cast<CControlBar*>(entry);
    if (!::IsWindow(AfxHwndOf(other)) || !other->IsVisible()) continue;
    CRect r;
    other->GetWindowRect(&r);
    // The last 2 pixels are left out because the next row overlaps them. With rows at 100 to 128
    // and 126 to 154, a centre at 125 matches only the first and one at 126 only the second.
    const BOOL across = horz ? (drop >= r.top && drop + 2 < r.bottom) : (drop >= r.left && drop + 2 < r.right);
    if (!across) continue;
    matched = TRUE;
    // Each match sets the position afresh, so with right edges at 120 and then 260 the bar ends up
    // at 260.
    if (horz)
      placed.OffsetRect(r.right - placed.left, 0);
    else
      placed.OffsetRect(0, r.bottom - placed.top);
  }
  if (!matched) {
    CRect start;
    dock->GetWindowRect(&start);
    if (horz)
      placed.OffsetRect(start.left - placed.left, 0);
    else
      placed.OffsetRect(0, start.top - placed.top);
  }
  return placed;
}

// INT_MIN marks that the bar has no floating place yet; ToggleDocking tests for it.
CDockContextEx::CDockContextEx(CControlBar* bar) : CDockContext(bar) { m_ptMRUFloatPos = CPoint(INT_MIN, INT_MIN); }

void CDockContextEx::EndDrag() {
  CancelLoop();
  if (m_dwOverDockStyle != 0) {
    CDockBar* dock = GetDockBar(m_dwOverDockStyle);
    if (dock == nullptr) return;
    const CRect rect = (m_dwOverDockStyle & CBRS_ORIENT_VERT) ? m_rectDragVert : m_rectDragHorz;
    const CRect placed = PlaceDroppedBar(dock, m_pBar, rect);
    const UINT id = (UINT)dock->GetDlgCtrlID();
    if (AfxDockBarSide(id) != 0) {
      m_uMRUDockID = id;
      m_rectMRUDockPos = placed;
      // Kept in the dock's client coordinates, so the place stays right when the frame moves;
      // ToggleDocking turns it back into screen coordinates.
      dock->ScreenToClient(&m_rectMRUDockPos);
    }
    m_pDockSite->DockControlBar(m_pBar, dock, &placed);
    m_pDockSite->RecalcLayout();
    return;
  }
  // Has to run while the bar is still docked, before FloatControlBar takes it away.
  RememberDockedPlace();
  const BOOL upright = FloatsUpright();
  m_dwMRUFloatStyle = (m_pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) | (upright ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP);
  m_ptMRUFloatPos = (upright ? m_rectFrameDragVert : m_rectFrameDragHorz).TopLeft();
  m_pDockSite->FloatControlBar(m_pBar, m_ptMRUFloatPos, m_dwMRUFloatStyle);
}

void CDockContextEx::EndResize() {
  m_ptMRUFloatPos = CommitResize();
  m_dwMRUFloatStyle = CBRS_ALIGN_TOP | CBRS_SIZE_FIXED;
  m_pDockSite->FloatControlBar(m_pBar, m_ptMRUFloatPos, m_dwMRUFloatStyle);
}

void CDockContextEx::ToggleDocking() {
  m_pDockSite = m_pBar->GetDockingFrame();
  if (m_pDockSite == nullptr) return;
  auto rememberedDock = [this]() -> CDockBar* {
    return m_uMRUDockID != 0 ? DYNAMIC_DOWNCAST(CDockBar, m_pDockSite->GetControlBar(m_uMRUDockID)) : nullptr;
  };
  if (m_pBar->IsFloating()) {
    if (!(m_pBar->m_dwDockStyle & CBRS_ALIGN_ANY)) return;
    if (CWnd* mini = m_pBar->GetParentFrame()) {
      CRect rect;
      mini->GetWindowRect(&rect);
      // Saved before docking, so the next toggle floats the bar where it was.
      m_ptMRUFloatPos = rect.TopLeft();
    }
    if (CDockBar* dock = rememberedDock()) {
      CRect rect = m_rectMRUDockPos;
      dock->ClientToScreen(&rect);
      m_pDockSite->DockControlBar(m_pBar, dock, &rect);
    } else {
      m_pDockSite->DockControlBar(m_pBar);
    }
    m_pDockSite->RecalcLayout();
    return;
  }
  RememberDockedPlace();
  CPoint pt = m_ptMRUFloatPos;
  // First time afloat: the bar starts at the top left of its docked place, converted to the screen
  // if that dock is still there.
  if (pt.x == INT_MIN) {
    CRect rect = m_rectMRUDockPos;
    if (CDockBar* dock = rememberedDock()) dock->ClientToScreen(&rect);
    pt = rect.TopLeft();
  }
  m_pDockSite->FloatControlBar(m_pBar, pt, m_dwMRUFloatStyle);
}

void EnableBarDockingEx(CControlBar* bar, DWORD styles) {
  if (bar == nullptr) return;
  // The context is set before EnableDocking, which creates a plain one only for a bar that has
  // none. A bar that already has a context keeps it and just gets the new styles.
  if (bar->m_pDockContext == nullptr && (styles & CBRS_ALIGN_ANY)) {
    auto* context = new CDockContextEx(bar);
    // It floats as it is: fixed when it floats fixed, else dynamic or not, lying or upright.
    const DWORD style = bar->m_dwStyle;
    if ((style & CBRS_FLOATING) && (style & CBRS_SIZE_FIXED))
      context->m_dwMRUFloatStyle = style & CBRS_SIZE_FIXED;
    else
      context->m_dwMRUFloatStyle =
          (style & CBRS_SIZE_DYNAMIC) | ((style & CBRS_ORIENT_VERT) ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP);
    if (bar->m_hWnd != nullptr) context->m_pDockSite = DYNAMIC_DOWNCAST(CFrameWnd, bar->GetParent());
    bar->m_pDockContext = context;
  }
  bar->EnableDocking(styles);
}
