// Dragging a control bar with the mouse and docking or floating it by program: the drag loop, the
// place a drop would take (shown as an inverted outline), and carrying a drop out.
#include <algorithm>
#include "docking/UiBarQueries.h"

#include "docking/UiBarDragState.h"

#include "docking/PaintManager.h"
#include "docking/UiControlBar.h"
#include "docking/UiDockedBars.h"
#include "docking/UiControlBarState.h"
#include "docking/UiDockBar.h"
#include "docking/UiDynControlBar.h"
#include "docking/UiMiniDockFrameWnd.h"
#include "docking/UiPopupMenuWnd.h"

// Moves a control bar with the mouse or by program and turns the cursor position into a place to
// dock or float. TrackDragging pumps messages, and UpdateDragging recomputes g_DragStateNew at a
// new cursor point and compares it with g_DragStateOld, the state now shown. A resizable bar
// normally gets just an inverted outline until StopDragging hands the last state to
// ApplyDragState. A bar with fixed docking is docked, slid or floated within the step itself. Both
// states are shared by the whole process, so one drag runs at a time, and Old must match what is
// on the screen or the outline cannot be erased.
CUiBarDragState g_DragStateOld;
CUiBarDragState g_DragStateNew;

namespace {

// Set for the length of one UpdateDragging step. Docking and layout inside a step can send
// messages that lead back here, and the flag makes such nested calls return at once; the drag loop
// also ignores keys while it is set.
bool g_bInDragStep = false;

using UiBar::AsResizable;

// Gives null for a null frame, a missing bar or a bar of another class, so callers test the result
// before use.
CUiDockBar* FrameDockBar(CFrameWnd* pFrame, UINT nID) {
  return pFrame ? DYNAMIC_DOWNCAST(CUiDockBar, pFrame->GetControlBar(nID)) : nullptr;
}

// Without a window the result stays the empty rectangle, in which PtInRect finds no point, so
// callers can hit-test it without checking first.
CRect WindowRectOf(CWnd* pWnd) {
  CRect rc;
  if (pWnd != nullptr && pWnd->m_hWnd != nullptr) pWnd->GetWindowRect(rc);
  return rc;
}

// The caption may run along the top or down a side, so its thickness is the smaller of its two
// dimensions. A value of 2 or less counts as no usable caption, and the system's small caption
// height takes its place.
int CaptionThickness(const CUiControlBar* pBar) {
  int t = std::min(pBar->m_rcCaption.Width(), pBar->m_rcCaption.Height());
  return t <= 2 ? ::GetSystemMetrics(SM_CYSMCAPTION) : t;
}

// The client area the frame's bars leave, in screen coordinates.
CRect FreeClientArea(CFrameWnd* pFrame) {
  CRect rc;
  pFrame->GetClientRect(rc);
  CRect rcFree;
  // With reposQuery the bars are laid out on paper and no window moves. What they leave over comes
  // back in rcFree in client coordinates, hence the conversion that follows.
  pFrame->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &rcFree, &rc, TRUE);
  pFrame->ClientToScreen(rcFree);
  return rcFree;
}

// A horizontal band of thickness t inside r along side (0 top, 1 bottom, 2 left, 3 right).
CRect Band(const CRect& r, int side, int t) {
  // The band lies inside r: for r = (0, 0, 100, 50), side 1 and t = 12 give (0, 38, 100, 50). A
  // thickness of 0 is allowed and gives an empty band on the edge itself, which CalcFixedBarTarget
  // uses for hidden dock bars.
  switch (side) {
    case 0: return CRect(r.left, r.top, r.right, r.top + t);
    case 1: return CRect(r.left, r.bottom - t, r.right, r.bottom);
    case 2: return CRect(r.left, r.top, r.left + t, r.bottom);
    default: return CRect(r.right - t, r.top, r.right, r.bottom);
  }
}

// A neighbour row that says it is full may still take the bar when its fixed bars shrink to their
// minimum lengths.
bool RowHasRoomFor(CDockBar* pDock, const std::vector<CControlBar*>& row, CUiControlBar* pBar) {
  const bool horz = (pDock->m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  int sum = 0;
  for (CControlBar* p : row) {
    CRect rc = WindowRectOf(p);
    int len = horz ? rc.Width() : rc.Height();
    auto* ui = DYNAMIC_DOWNCAST(CUiControlBar, p);
    // A fixed bar counts with its border extent in place of its client length: a window 200 long
    // with a client of 190 and an extent of 14 counts as 200 + 14 - 190 = 24. Bars that fill a
    // whole row keep their present length.
    if (ui != nullptr && ui->IsFixedSize() && !ui->IsFullRowBar()) {
      CRect client;
      ui->GetClientRect(client);
      const CSize nc = ui->GetNcExtent();
      len += horz ? nc.cx - client.Width() : nc.cy - client.Height();
    }
    sum += len;
  }
  const CSize own = pBar->GetNcExtent();
  CRect client;
  pDock->GetClientRect(client);
  // The comparison is strict, so a row that would be filled to the last pixel is reported as
  // having no room.
  return sum + (horz ? own.cx : own.cy) < (horz ? client.Width() : client.Height());
}

// After a fixed bar moved inside a dock bar: when the dock bar keeps its thickness only the bar's
// rows are laid out again; otherwise the frame lays out.
void RefreshDockBar(CDockBar* pDock) {
  CFrameWnd* pSite = pDock->GetParentFrame();
  if (pDock->IsWindowVisible()) {
    const BOOL query = pDock->m_bLayoutQuery;
    const CRect layoutRect = pDock->m_rectLayout;
    CRect rc = WindowRectOf(pDock);
    const UINT id = (UINT)pDock->GetDlgCtrlID();
    const bool horz = id == AFX_IDW_DOCKBAR_TOP || id == AFX_IDW_DOCKBAR_BOTTOM;
    // The first pass only measures. If the thickness comes out unchanged, a second pass with the
    // query flag off moves the bars, and the frame need not be laid out. Flag and layout rectangle
    // belong to whatever layout may be under way, so both are put back before returning.
    pDock->m_bLayoutQuery = TRUE;
    pDock->m_rectLayout = CRect(CPoint(0, 0), rc.Size());
    CSize size = pDock->CalcFixedLayout(FALSE, horz);
    const bool same = horz ? size.cy == rc.Height() : size.cx == rc.Width();
    if (same) {
      pDock->m_bLayoutQuery = FALSE;
      pDock->CalcFixedLayout(FALSE, horz);
    }
    pDock->m_bLayoutQuery = query;
    pDock->m_rectLayout = layoutRect;
    if (same) return;
  }
  if (pSite) pSite->RecalcLayout();
}

// The order top, bottom, left, right is shared by these two tables, by Band and by the DropInner
// and DropOuter kinds. That is what lets DropOuterTop + side name a kind: side 2 gives 11,
// DropOuterLeft. Reordering one of them means reordering them all.
const DWORD kSideAlign[4] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};
const UINT kSideID[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};

}  // namespace

// ---------------------------------------------------------------- the drag state

bool CUiBarDragState::operator==(const CUiBarDragState& o) const {
  // The slide axis is left out of the comparison on purpose of the result: two states that differ
  // just in the axis count as equal, so UpdateDragging does not redraw or copy for it.
  return m_bEmpty == o.m_bEmpty && m_bIntoContainer == o.m_bIntoContainer && m_nKind == o.m_nKind &&
         m_nRing == o.m_nRing && m_rect == o.m_rect && m_pBar == o.m_pBar && m_pTargetBar == o.m_pTargetBar;
}

// The bar, kind, ring and container flag keep their values. TrackDragging sets the bar again when
// a drag starts, and CalcDropTarget chooses the kind afresh.
void CUiBarDragState::Reset(bool bEmpty, bool bClearTarget) {
  m_nSlideAxis = 0;
  m_bEmpty = bEmpty;
  if (bClearTarget) m_pTargetBar = nullptr;
  if (m_bEmpty) m_rect.SetRectEmpty();
}

// Tries the places in a fixed order: beside a floating bar, the outer edge, the client-side edge,
// beside a docked bar, and at last floating. DropFloat doubles as "nothing found yet", so a stage
// runs only while the kind still has that value, and an earlier stage wins where zones overlap.
void CUiBarDragState::CalcDropTarget(CPoint pt, bool bForceFloat) {
  CUiControlBar* pBar = m_pBar;
  if (pBar == nullptr) return;
  if (pBar->IsFixedDocking()) {
    CalcFixedBarTarget(pt, bForceFloat);
    return;
  }
  const bool live = pBar->IsLiveDragging();
  // While a live-dragged bar is docked and the cursor is still over its own dock bar, the state is
  // left exactly as it was, so the bar is not moved again under the cursor.
  if (live && pBar->IsDocked() && pBar->m_pDockBar != nullptr && WindowRectOf(pBar->m_pDockBar).PtInRect(pt)) return;
  m_rect.SetRectEmpty();
  m_nKind = DropFloat;
  m_bIntoContainer = false;
  m_pTargetBar = nullptr;
  const int minW = std::max(pBar->GetNcExtentHorz(), 8), minH = std::max(pBar->GetNcExtentVert(), 8);
  CFrameWnd* pFrame = pBar->GetDockingFrame();
  if (pFrame == nullptr) return;
  const CRect frameRect = WindowRectOf(pFrame);
  const DWORD dockStyle = pBar->m_dwDockStyle;

  // A cursor within the bar's own floating frame means the frame is being moved, so docking is
  // ruled out; otherwise the bar could dock to something lying under its own window.
  if (!bForceFloat && pBar->IsFloating() && (pBar->IsKindOf(RUNTIME_CLASS(CUiDynControlBar)) || !live) &&
      WindowRectOf(pBar->GetParentFrame()).PtInRect(pt))
    bForceFloat = true;
  const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;

  if (!ctrl && !bForceFloat) {
    // Beside a floating bar.
    if (pBar->CanDockOntoFloatingBars() && !live) {
      std::vector<CControlBar*> found;
      CUiControlBar::EnumFrameBars(pFrame, found, CUiControlBar::BarsFirstAtPoint | CUiControlBar::BarsWindowVisible | CUiControlBar::BarsShown | CUiControlBar::BarsFloating | CUiControlBar::BarsResizableNormal, pt);
      // The bar must be allowed to dock on all four sides, since the drop puts it into a container
      // shared with the floating target.
      if (!found.empty() && found[0] != pBar && (dockStyle & CBRS_ALIGN_ANY) == CBRS_ALIGN_ANY) {
        auto* T = static_cast<CUiControlBar*>(found[0]);
        m_pTargetBar = T;
        CRect R = WindowRectOf(T->GetParentFrame());
        const int minTW = T->GetNcExtentHorz(), minTH = T->GetNcExtentVert();
        // Half the frame must hold the minimum height of the dragged bar and of the target. With a
        // frame 100 high, each gets 50, so a minimum of 60 for either rules out above and below.
        if (R.Width() >= minW && R.Height() / 2 >= minH && R.Height() / 2 >= minTH) {
          if (Band(R, 0, 32).PtInRect(pt)) m_nKind = DropAboveTarget, m_rect = R, m_rect.bottom = R.top + R.Height() / 2;
          else if (Band(R, 1, 32).PtInRect(pt)) m_nKind = DropBelowTarget, m_rect = R, m_rect.top = R.top + R.Height() / 2;
        }
        // The sides are tried after top and bottom found nothing, so in a corner where the
        // 32-pixel bands overlap, above or below wins.
        if (m_nKind == DropFloat && R.Height() >= minH && R.Width() / 2 >= minW && R.Width() / 2 >= minTW) {
          if (Band(R, 2, 32).PtInRect(pt)) m_nKind = DropLeftOfTarget, m_rect = R, m_rect.right = R.left + R.Width() / 2;
          else if (Band(R, 3, 32).PtInRect(pt)) m_nKind = DropRightOfTarget, m_rect = R, m_rect.left = R.left + R.Width() / 2;
        }
        if (m_nKind != DropFloat) {
          m_bIntoContainer = true;
          if (m_rect.Width() < minW || m_rect.Height() < minH) m_nKind = DropFloat;
        }
        if (m_nKind == DropFloat) m_pTargetBar = nullptr;
      }
    }
    // A new row at the outer edge of the inner area.
    if (m_nKind == DropFloat) {
      CRect A;
      CUiDockBar* pTop = FrameDockBar(pFrame, AFX_IDW_DOCKBAR_TOP);
      CUiDockBar* pBottom = FrameDockBar(pFrame, AFX_IDW_DOCKBAR_BOTTOM);
      CUiDockBar* pLeft = FrameDockBar(pFrame, AFX_IDW_DOCKBAR_LEFT);
      CUiDockBar* pRight = FrameDockBar(pFrame, AFX_IDW_DOCKBAR_RIGHT);
      // The inner area is bounded by the ring edges of the four outer dock bars, so without all
      // four there is no area to test and this stage is skipped.
      if (pTop && pBottom && pLeft && pRight) {
        A.SetRect(pLeft->GetRingEdge().right, pTop->GetRingEdge().bottom, pRight->GetRingEdge().left,
                  pBottom->GetRingEdge().top);
        CRect inflated = A;
        // Growing the area by 12 and then testing bands of 16 catches the cursor from 12 pixels
        // outside an edge to 4 inside it. With the left edge at 100 the band runs from 88 up to,
        // but not including, 104.
        inflated.InflateRect(12, 12);
        if (!A.IsRectEmpty() && inflated.PtInRect(pt)) {
          for (int side = 0; side < 4 && m_nKind == DropFloat; ++side) {
            if (!(dockStyle & kSideAlign[side])) continue;
            if (!Band(inflated, side, 16).PtInRect(pt)) continue;
            m_nKind = DropOuterTop + side;
            m_nRing = 1;
            m_rect = side < 2 ? Band(A, side, pBar->m_sizeDockedHorz.cy) : Band(A, side, pBar->m_sizeDockedVert.cx);
          }
        }
      }
    }
    // A new row at the client-side edge of the innermost ring.
    if (m_nKind == DropFloat) {
      // The free client area needs a layout query of the frame, so a cursor more than 32 pixels
      // away from the frame is turned down before that work.
      CRect around = frameRect;
      around.InflateRect(32, 32);
      if (around.PtInRect(pt)) {
        CRect V = FreeClientArea(pFrame);
        if (!V.IsRectEmpty() && V.PtInRect(pt)) {
          // The new row may take at most three quarters of the free area: 800 pixels of width
          // allow 600. Otherwise a wide bar could cover the whole client area.
          const int maxW = ::MulDiv(V.Width(), 3, 4), maxH = ::MulDiv(V.Height(), 3, 4);
          auto* pOwn = DYNAMIC_DOWNCAST(CUiDockBar, pBar->m_pDockBar);
          const int ownRing = pOwn ? pOwn->GetRingNo() : 0;
          for (int side = 0; side < 4 && m_nKind == DropFloat; ++side) {
            if (!(dockStyle & kSideAlign[side])) continue;
            CUiDockBar* pOuter = FrameDockBar(pFrame, kSideID[side]);
            if (pOuter == nullptr) continue;
            if (live && pOuter == pBar->m_pDockBar && pBar->IsDocked() && WindowRectOf(pOuter).PtInRect(pt)) {
              m_nKind = DropNoChange;
              return;
            }
            CUiDockBar* D = pOuter->GetInnermostRing();
            if (!Band(V, side, 12).PtInRect(pt)) continue;
            m_nKind = DropInnerTop + side;
            const int r = D->GetRingNo();
            // Normally the bar gets a new ring inside the innermost one. Once that ring is more
            // than two beyond the bar's own, it is used again if its two crossing dock bars exist
            // and are empty. For a bar in ring 0, an innermost ring 2 gives 3, while ring 3 gives
            // 3 or 4.
            if (r <= ownRing + 2) {
              m_nRing = r + 1;
            } else {
              UINT a = side < 2 ? AFX_IDW_DOCKBAR_LEFT : AFX_IDW_DOCKBAR_TOP;
              UINT b = side < 2 ? AFX_IDW_DOCKBAR_RIGHT : AFX_IDW_DOCKBAR_BOTTOM;
              CUiDockBar* pA = D->GetRingSibling(a, true);
              CUiDockBar* pB = D->GetRingSibling(b, true);
              m_nRing = (pA && pA->IsEmpty() && pB && pB->IsEmpty()) ? r : r + 1;
            }
            m_rect = side < 2 ? Band(V, side, std::min<int>(pBar->m_sizeDockedHorz.cy, maxH))
                              : Band(V, side, std::min<int>(pBar->m_sizeDockedVert.cx, maxW));
          }
        }
      }
    }
    // Beside a docked bar.
    if (m_nKind == DropFloat) {
      std::vector<CControlBar*> found;
      CUiControlBar::EnumFrameBars(pFrame, found, CUiControlBar::BarsFirstAtPoint | CUiControlBar::BarsWindowVisible | CUiControlBar::BarsShown | CUiControlBar::BarsDocked | CUiControlBar::BarsResizableNormal, pt);
      if (found.size() == 1) {
        auto* T = static_cast<CUiControlBar*>(found[0]);
        auto* pTDock = DYNAMIC_DOWNCAST(CUiDockBar, T->m_pDockBar);
        if (T == pBar) {
          // Bars that may not join floating bars can still land beside a target whose dock bar is
          // ring 0. A live drag skips this stage, as it has no outline to show the choice before
          // the bar moves.
          m_nKind = DropNoChange;
        } else if (!live && (pBar->CanDockOntoFloatingBars() || (pTDock && pTDock->GetRingNo() == 0))) {
          // A target inside a floating frame has no frame side of its own, so it is treated as if
          // it sat in the top dock bar.
          UINT sideID = T->IsFloating() ? AFX_IDW_DOCKBAR_TOP : T->GetDockBarID();
          const bool horz = sideID == AFX_IDW_DOCKBAR_TOP || sideID == AFX_IDW_DOCKBAR_BOTTOM;
          if (dockStyle & AfxDockBarSide(sideID)) {
            m_pTargetBar = T;
            const CRect R = WindowRectOf(T), row = WindowRectOf(T->m_pDockBar);
            const int minTW = T->GetNcExtentHorz(), minTH = T->GetNcExtentVert();
            if (R.Width() >= minW && minH <= 64 && minTH <= 64) {
              if (Band(R, 0, 32).PtInRect(pt)) {
                m_nKind = DropAboveTarget, m_rect = R, m_rect.bottom = R.top + R.Height() / 2;
                // The 32-pixel band is split in two. For a target whose top is 200, y from 200 to
                // 215 asks for a place beside it in the dock bar, and 216 to 231 asks for a
                // container shared with it.
                m_bIntoContainer = pt.y >= R.top + 16;
              } else if (Band(R, 1, 32).PtInRect(pt)) {
                m_nKind = DropBelowTarget, m_rect = R, m_rect.top = R.top + R.Height() / 2;
                m_bIntoContainer = pt.y < R.bottom - 16;
              }
              // In a horizontal dock bar, above or below without a container means a new row, and
              // a row runs the length of the dock bar, so the outline is widened to it.
              if (m_nKind != DropFloat && horz && !m_bIntoContainer) m_rect.left = row.left, m_rect.right = row.right;
            }
            if (m_nKind == DropFloat && R.Height() >= minH && minW <= 64 && minTW <= 64) {
              if (Band(R, 2, 32).PtInRect(pt)) {
                m_nKind = DropLeftOfTarget, m_rect = R, m_rect.right = R.left + R.Width() / 2;
                m_bIntoContainer = pt.x >= R.left + 16;
              } else if (Band(R, 3, 32).PtInRect(pt)) {
                m_nKind = DropRightOfTarget, m_rect = R, m_rect.left = R.left + R.Width() / 2;
                m_bIntoContainer = pt.x < R.right - 16;
              }
              // The same for vertical dock bars, where left or right of the target opens a new
              // column and the outline takes the dock bar's full height.
              if (m_nKind != DropFloat && !horz && !m_bIntoContainer) m_rect.top = row.top, m_rect.bottom = row.bottom;
            }
            // A target alone in its row needs no container: the bar can share the row or open a
            // new one next to it with the same result.
            if (m_bIntoContainer && T->IsDocked() && T->IsSingleVisibleInRow(false, false)) m_bIntoContainer = false;
            // The place must hold the bar's minimum along the row. If it does not, the target and
            // container flag are dropped together with the kind, so that the floating case below
            // starts clean.
            if ((horz && m_rect.Width() < minW) || (!horz && m_rect.Height() < minH)) m_nKind = DropFloat;
            if (m_nKind == DropFloat) m_pTargetBar = nullptr, m_bIntoContainer = false;
          }
        }
      }
    }
  }
  if (m_nKind != DropFloat) return;
  // Float: where the floating frame would go, displaced by the frame's origin.
  m_pTargetBar = nullptr;
  m_bIntoContainer = false;
  if (pBar->IsFloating()) {
    CRect rc = WindowRectOf(pBar->GetParentFrame());
    const int t = CaptionThickness(pBar);
    // The frame keeps its size and moves so that the grabbed point stays under the cursor. For a
    // cursor at (500, 300), an offset of (20, 8) and a caption of 16, the corner goes to (464,
    // 284).
    rc.OffsetRect(pt.x - pBar->m_ptDragOffsetFloat.x - t - rc.left, pt.y - pBar->m_ptDragOffsetFloat.y - t / 2 - rc.top);
    m_rect = rc;
  } else {
    m_rect.SetRect(pt.x, pt.y, pt.x + pBar->m_sizeFloated.cx, pt.y + pBar->m_sizeFloated.cy);
    m_rect.OffsetRect(-pBar->m_ptDragOffsetFloat);
  }
  // From here the rectangle of a floating place is in screen coordinates plus the frame's origin,
  // while docked places hold plain screen coordinates. DrawOutline and the DropFloat case of
  // ApplyDragState subtract the origin again, so the three must change together.
  m_rect.OffsetRect(frameRect.TopLeft());
}

// Acts at once instead of describing a drop. The state keeps an empty rectangle and DropFloat, so
// after the first step Old and New compare equal and no outline appears. DockFixedBarInto
// returning false means that dock bar does not accept the bar, and the search goes on.
void CUiBarDragState::CalcFixedBarTarget(CPoint pt, bool bForceFloat) {
  m_rect.SetRectEmpty();
  m_nKind = DropFloat;
  CUiControlBar* pBar = m_pBar;
  CFrameWnd* pFrame = pBar->GetDockingFrame();
  if (pFrame == nullptr) return;
  if ((::GetKeyState(VK_CONTROL) & 0x8000) || bForceFloat) {
    FloatFixedBar(pt);
    return;
  }
  CRect frame = WindowRectOf(pFrame);
  frame.InflateRect(2, 2);
  if (!frame.PtInRect(pt)) {
    FloatFixedBar(pt);
    return;
  }
  struct Zone {
    CDockBar* pDock;
    CRect rc;
    bool current, shown, outside;
  } zones[4];
  for (int s = 0; s < 4; ++s) {
    auto* pDock = static_cast<CDockBar*>(pFrame->GetControlBar(kSideID[s]));
    Zone& z = zones[s];
    z.pDock = pDock;
    z.current = pBar->m_pDockBar == pDock && pDock != nullptr;
    z.shown = pDock != nullptr && pDock->IsWindowVisible();
    // A hidden dock bar has no useful window rectangle, so it is stood for by a band of zero
    // thickness along its frame edge, which the margins below widen into something the cursor can
    // hit.
    z.rc = z.shown ? WindowRectOf(pDock) : Band(frame, s, 0);
  }
  // Each zone reaches out to the frame's edge and 6 pixels inward past its dock bar, so the cursor
  // need not be exactly on a thin bar.
  zones[0].rc.top = frame.top, zones[0].rc.bottom += 6;
  zones[1].rc.top -= 6, zones[1].rc.bottom = frame.bottom;
  zones[2].rc.left = frame.left, zones[2].rc.right += 6;
  zones[3].rc.left -= 6, zones[3].rc.right = frame.right;
  // Left and right zones fill the height between the top and bottom dock bars. The 6 pixels just
  // added are taken off again: a top bar ending at 80 has a zone ending at 86, and the side zones
  // start at 80.
  for (int s = 2; s < 4; ++s) zones[s].rc.top = zones[0].rc.bottom - 6, zones[s].rc.bottom = zones[1].rc.top + 6;
  for (Zone& z : zones) {
    CRect r = z.rc;
    r.InflateRect(12, 12);
    z.outside = !r.PtInRect(pt);
  }
  // The dock bar holding the bar is asked first and keeps it until the cursor is more than 12
  // pixels outside its zone. Without this preference the bar would jump to and fro where zones
  // meet. Visible dock bars under the cursor come next, then hidden ones close by, and then
  // floating.
  for (Zone& z : zones) {
    if (!z.current) continue;
    if (z.outside) z.current = false;
    else if (DockFixedBarInto(pt, z.pDock)) return;
  }
  for (Zone& z : zones)
    if (z.shown && !z.current && z.pDock && z.rc.PtInRect(pt) && DockFixedBarInto(pt, z.pDock)) return;
  for (Zone& z : zones)
    if (!z.current && !z.shown && !z.outside && z.pDock && DockFixedBarInto(pt, z.pDock)) return;
  FloatFixedBar(pt);
}

bool CUiBarDragState::DockFixedBarInto(CPoint pt, CDockBar* pDockBar) {
  g_DragStateOld.m_nSlideAxis = 0;
  CUiControlBar* pBar = m_pBar;
  auto* pDock = DYNAMIC_DOWNCAST(CUiDockBar, pDockBar);
  // Docking needs an alignment side allowed by both the bar and the dock bar.
  if (pDock == nullptr || !(pBar->m_dwDockStyle & pDock->m_dwStyle & CBRS_ALIGN_ANY)) return false;
  const bool horz = pDock->IsHorzDockBar();
  const CPoint offset = horz ? pBar->m_ptDragOffsetHorz : pBar->m_ptDragOffsetVert;
  CFrameWnd* pSite = pBar->GetDockingFrame();
  if (pBar->m_pDockBar != pDockBar) {
    // Coming from another dock bar, the bar's size is worked out for the new orientation first, so
    // that the rectangle passed for docking has the right shape and sits where the cursor holds
    // the bar.
    CSize size = pBar->CalcFixedLayout(FALSE, horz);
    CRect rc(CPoint(pt - offset), size);
    pBar->ResetDockRecord();
    pDock->DockControlBar(pBar, &rc, true);
    if (pBar->KeepFloatingZOrder() && !pBar->IsSingleVisibleInRow(false, false)) pBar->ResizeToRow();
    pBar->RegisterInOuterDockBar();
    if (pSite) pSite->RecalcLayout();
    return true;
  }
  // Sliding in its own row, moving to a new row beside it, or swapping rows with the neighbour.
  CRect rcRow;
  bool full = false;
  std::vector<CControlBar*> row;
  pBar->GetRowBars(row, &rcRow, &full);
  const UINT id = (UINT)pDock->GetDlgCtrlID();
  const bool nearFirst = id == AFX_IDW_DOCKBAR_TOP || id == AFX_IDW_DOCKBAR_LEFT;
  int nearEdge = horz ? rcRow.top - 1 : rcRow.left - 1, farEdge = horz ? rcRow.bottom + 1 : rcRow.right + 1;
  int c = horz ? pt.y : pt.x;
  // Leaving a row toward the frame's edge takes two pixels less than leaving it toward the client.
  // For a row from 50 to 80 the edges are 49 and 81: in a top or left dock bar 52 to 80 count as
  // inside, in a bottom or right one 50 to 78.
  bool inRow = nearFirst ? (c > nearEdge + 2 && c < farEdge) : (c > nearEdge && c < farEdge - 2);
  if (!inRow) {
    const int dir = c >= farEdge ? 1 : -1;
    // A bar that shares its row first moves out into a row of its own on the side the cursor went.
    // Entering or swapping with the neighbour row is left to a later step, when it stands alone.
    if (!pBar->IsSingleVisibleInRow(false, false)) {
      pBar->ResetDockRecord();
      pDock->DockInNewRowBeside(pBar, pBar, dir < 0);
      pBar->RegisterInOuterDockBar();
      pBar->RegisterInOuterDockBar();
      RefreshDockBar(pDock);
      return true;
    }
    std::vector<CControlBar*> adj;
    CRect rcAdj;
    bool adjFull = false;
    const bool hasAdj = pBar->GetAdjacentRowBars(dir, adj, &rcAdj, &adjFull);
    if (adjFull && RowHasRoomFor(pDock, adj, pBar)) adjFull = false;
    // The rows swap once the cursor has passed the neighbour row: it lies outside the place that row
    // would take after the swap.
    auto pastNeighbour = [&]() {
      if (!hasAdj) return false;
      // Take the bar's row at 50 to 80 and a neighbour above it at 10 to 50. After a swap the
      // neighbour would cover 40 to 80, so the swap waits until the cursor is above 40. Swapping
      // at 45 would leave the cursor on the neighbour's new place, and the next move could swap
      // the rows back.
      const int barFar = horz ? rcRow.bottom : rcRow.right, adjFar = horz ? rcAdj.bottom : rcAdj.right;
      const int shift = dir < 0 ? barFar - adjFar : -(adjFar - barFar);
      CRect shifted = rcAdj;
      if (horz) shifted.OffsetRect(0, shift);
      else shifted.OffsetRect(shift, 0);
      return !shifted.PtInRect(pt);
    };
    auto swapRows = [&]() {
      CUiControlBar::MoveRowBesideBar(adj.front(), pBar);
      RefreshDockBar(pDock);
      return true;
    };
    auto* pOuter = DYNAMIC_DOWNCAST(CUiDockOuterBar, pDock);
    // When either row is full the bar cannot join the neighbour, so swapping is the one way past
    // it. Otherwise joining the neighbour row is tried first and swapping second. If neither
    // happens, the code goes on below and still slides the bar along its row.
    if (adjFull || full || (pBar->KeepFloatingZOrder() && pBar->IsSingleVisibleInRow(false, false))) {
      if (pastNeighbour()) return swapRows();
    } else if (hasAdj) {
      CRect rcBar = WindowRectOf(pBar);
      CPoint ptDock = pt - offset;
      if (pOuter != nullptr && pOuter->MoveWithinRow(pBar, adj, horz ? ptDock.x - rcBar.left : ptDock.y - rcBar.top)) {
        pBar->RegisterInOuterDockBar();
        RefreshDockBar(pDock);
        return true;
      }
      if (pastNeighbour()) {
        pBar->RegisterInOuterDockBar();
        return swapRows();
      }
    }
  }
  auto* pOuter = DYNAMIC_DOWNCAST(CUiDockOuterBar, pDock);
  if (pOuter == nullptr) return true;
  CRect rcBar = WindowRectOf(pBar);
  CRect rcDockWnd = WindowRectOf(pDock);
  // The distance that brings the bar's near corner back to the grabbed point: cursor 300, offset 8
  // and a bar now at 280 give a slide of 12.
  const int delta = horz ? (pt.x - offset.x) - rcBar.left : (pt.y - offset.y) - rcBar.top;
  // A record that no longer makes sense for the row starts afresh; a fresh one puts the bar first.
  DockPositionRecord* rec = pBar->GetDockRecord();
  if (rec != nullptr && rec->m_nOrderWeight != 0 && !pBar->IsFullRowBar()) {
    const CRect rcRec(rec->m_rc);
    CRect client;
    pDock->GetClientRect(client);
    if ((rec->m_nFlags & 1) ||
        (horz && (rcRec.Width() >= client.Width() || rcRec.Height() >= client.Height()))) {
      pBar->ResetDockRecord();
      rec->m_nFlags &= ~1;
    }
  }
  if (rec == nullptr || CRect(rec->m_rc).IsRectEmpty()) pOuter->RenumberRowOrder(pBar);
  // The slide has to move windows, so the query flag is switched off and the layout rectangle is
  // set to the dock bar's size at origin (0, 0). Both are restored afterwards for the next regular
  // layout.
  const BOOL query = pOuter->m_bLayoutQuery;
  const CRect layoutRect = pOuter->m_rectLayout;
  pOuter->m_bLayoutQuery = FALSE;
  pOuter->m_rectLayout = CRect(CPoint(0, 0), rcDockWnd.Size());
  bool changed = false;
  pOuter->SlideToolbar(pBar, delta, &changed);
  pOuter->m_bLayoutQuery = query;
  pOuter->m_rectLayout = layoutRect;
  // The axis, 1 along x and 2 along y, goes into the Old state because UpdateDragging keeps that
  // one for fixed bars when it copies New over Old.
  if (changed) g_DragStateOld.m_nSlideAxis = horz ? 1 : 2;
  return true;
}

void CUiBarDragState::FloatFixedBar(CPoint pt) {
  g_DragStateOld.m_nSlideAxis = 0;
  CUiControlBar* pBar = m_pBar;
  const int t = CaptionThickness(pBar);
  CPoint at(pt.x - t, pt.y - t / 2);
  // A bar already afloat just has its frame moved; its layout is left to idle time, which keeps
  // the drag quick. The position is also stored in the dock context, where MFC looks when it
  // floats the bar again.
  if (pBar->IsFloating()) {
    CFrameWnd* pMini = pBar->GetParentFrame();
    if (pMini == nullptr) return;
    CPoint tl = at - pBar->m_ptDragOffsetFloat;
    ::SetWindowPos(pMini->m_hWnd, HWND_TOP, tl.x, tl.y, 0, 0,
                   SWP_NOSIZE | SWP_NOACTIVATE | (pBar->KeepFloatingZOrder() ? SWP_NOZORDER : 0));
    pMini->m_nIdleFlags |= idleLayout;
    if (pBar->m_pDockContext) pBar->m_pDockContext->m_ptMRUFloatPos = tl;
    return;
  }
  pBar->m_ptFloatPos = at;
  pBar->m_mouseCapture.Capture(pBar->m_hWnd);
  pBar->FloatAt(at.x, at.y, CBRS_ALIGN_TOP);
  if (pBar->m_pDockContext) pBar->m_pDockContext->m_ptMRUFloatPos = pBar->m_ptFloatPos;
}

// Erasing works by calling this again on an equal state, so the rectangle, the target and the
// frames' positions must not change between the two calls.
void CUiBarDragState::DrawOutline() {
  if (m_nKind == DropNoChange || m_pBar == nullptr || m_pBar->IsFixedDocking() || m_pBar->IsLiveDragging() ||
      m_rect.IsRectEmpty())
    return;
  CFrameWnd* pFrame = m_pBar->GetDockingFrame();
  if (pFrame == nullptr) return;
  CRect rc = m_rect;
  if (m_pTargetBar != nullptr && m_pTargetBar->m_pDockBar != nullptr) {
    // The outline is cut to the window that will hold the drop: the target's dock bar, or its
    // whole floating frame.
    CRect clip = WindowRectOf(m_pTargetBar->m_pDockBar);
    if (m_pTargetBar->IsFloating()) clip = WindowRectOf(m_pTargetBar->GetParentFrame());
    if (!rc.IntersectRect(rc, clip)) return;
  }
  // Relative to the docking frame's window; a floating place was displaced by that origin already.
  const CPoint origin = WindowRectOf(pFrame).TopLeft();
  rc.OffsetRect(-origin);
  const int fx = ::GetSystemMetrics(SM_CXFRAME), fy = ::GetSystemMetrics(SM_CYFRAME);
  // Below this size the two opposite sides would overlap, and pixels inverted twice would vanish.
  // For the same reason the vertical sides further down start and end inside the horizontal ones.
  if (rc.Width() < 2 * fx + 1 || rc.Height() < 2 * fy + 1) return;
  // The window painted on: the frame for an edge row, the target's frame beside a target, else the
  // desktop (screen coordinates).
  HWND hWnd = nullptr;
  if (m_pTargetBar != nullptr) {
    CFrameWnd* pTargetFrame = m_pTargetBar->GetParentFrame();
    if (pTargetFrame == nullptr) pTargetFrame = pFrame;
    // The rectangle is relative to the docking frame, so for a target in another frame it is moved
    // by the difference of the two origins.
    if (pTargetFrame != pFrame) rc.OffsetRect(origin - WindowRectOf(pTargetFrame).TopLeft());
    hWnd = pTargetFrame->m_hWnd;
  } else if (m_nKind >= DropInnerTop && m_nKind <= DropOuterRight) {
    hWnd = pFrame->m_hWnd;
  } else {
    hWnd = ::GetDesktopWindow();
    if (m_nKind != DropFloat) rc.OffsetRect(origin);
  }
  // DCX_WINDOW puts the origin at the window's corner rather than its client area, which fits the
  // window-relative rectangle. DCX_LOCKWINDOWUPDATE allows drawing even while updates of the
  // window are locked.
  HDC hdc = ::GetDCEx(hWnd, nullptr, DCX_WINDOW | DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
  if (hdc == nullptr) return;
  // The frame of the rectangle, inverted with the halftone brush: drawing twice erases.
  HGDIOBJ old = ::SelectObject(hdc, GetPaintManager()->m_brushHalftone.GetSafeHandle());
  ::PatBlt(hdc, rc.left, rc.top, rc.Width(), fy, PATINVERT);
  ::PatBlt(hdc, rc.left, rc.bottom - fy, rc.Width(), fy, PATINVERT);
  ::PatBlt(hdc, rc.left, rc.top + fy, fx, rc.Height() - 2 * fy, PATINVERT);
  ::PatBlt(hdc, rc.right - fx, rc.top + fy, fx, rc.Height() - 2 * fy, PATINVERT);
  ::SelectObject(hdc, old);
  ::ReleaseDC(hWnd, hdc);
}

// ---------------------------------------------------------------- the drag loop

void CUiControlBar::TrackDragging(CPoint ptScreen, CPoint ptOffset) {
  if (m_pDockContext == nullptr) return;
  g_DragStateOld.m_pBar = g_DragStateNew.m_pBar = this;
  g_DragStateNew.m_nSlideAxis = 0;
  g_DragStateNew.m_bEmpty = false;
  OnDraggingStarted();
  m_mouseCapture.Capture(m_hWnd);
  m_nTrackFlags |= Dragging;
  const int h = CaptionThickness(this) / 2;
  // Three offsets are kept because a bar changes shape as it floats or docks on another side. The
  // real grab point is valid for the present shape, and the other two stay at half a caption in
  // from the corner.
  m_ptDragOffsetFloat = m_ptDragOffsetHorz = m_ptDragOffsetVert = CPoint(h, h);
  if (ptOffset != CPoint(0, 0)) {
    if (IsFloating()) m_ptDragOffsetFloat = ptOffset;
    else if (IsDockedHorizontally()) m_ptDragOffsetHorz = ptOffset;
    else m_ptDragOffsetVert = ptOffset;
  }
  // A first step before any mouse movement fills the states, so an outline can appear as soon as
  // the drag begins.
  UpdateDragging(ptScreen, (::GetKeyState(VK_CONTROL) & 0x8000) != 0);
  // The handle is kept in a local because a dispatched message may destroy the bar. It is tested
  // with IsWindow before members are read again.
  const HWND hWnd = m_hWnd;
  while (m_nTrackFlags & Dragging) {
    ::WaitMessage();
    MSG msg;
    // Messages are looked at without being removed, so that the loop can decide first. Those it
    // lets through are fetched and dispatched by UiPumpMessage, and one that cancels the drag
    // stays queued for the normal message loop.
    while ((m_nTrackFlags & Dragging) && ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!::IsWindow(hWnd)) return;
      const UINT m = msg.message;
      if (m == WM_MOUSEMOVE) {
        CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
        // Mouse coordinates are relative to the window that received the message and have to be
        // converted to the bar's own client area.
        if (msg.hwnd != hWnd) {
          ::ClientToScreen(msg.hwnd, &pt);
          ::ScreenToClient(hWnd, &pt);
        }
        if (OnMouseMoveTracking((UINT)msg.wParam, pt)) {
          ::PeekMessage(&msg, nullptr, m, m, PM_REMOVE);
          continue;
        }
      } else if (m >= WM_KEYFIRST && m <= WM_KEYLAST) {
        if (!g_bInDragStep) {
          // Pressing or releasing Ctrl changes the result without moving the cursor, so a mouse
          // move is posted to force a new step. Any other key cancels the drag.
          if ((m == WM_KEYDOWN || m == WM_KEYUP) && msg.wParam == VK_CONTROL) {
            CPoint pt;
            ::GetCursorPos(&pt);
            // UpdateDragging ignores a point equal to the last one, so the stored point is shifted
            // by a pixel to let the posted move through.
            if (pt == m_ptLastDrag) --m_ptLastDrag.x;
            CPoint ptClient = pt;
            ScreenToClient(&ptClient);
            PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(ptClient.x, ptClient.y));
          } else {
            StopDragging(true);
            break;
          }
        }
      } else if (m == WM_ACTIVATEAPP || m == WM_CANCELMODE || m == WM_CONTEXTMENU || m == WM_NCLBUTTONUP ||
                 m == WM_NCRBUTTONDOWN || m == WM_NCRBUTTONUP || m == WM_NCMBUTTONDOWN || m == WM_NCMBUTTONUP ||
                 m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_MBUTTONUP) {
        StopDragging(true);
        break;
      } else if (m != WM_LBUTTONUP && m != WM_PAINT && m != WM_TIMER && m != WM_NCPAINT && m != WM_ERASEBKGND &&
                 !(::GetCapture() == hWnd && (::GetKeyState(VK_LBUTTON) & 0x8000) &&
                   !(::GetKeyState(VK_RBUTTON) & 0x8000) && !(::GetKeyState(VK_MBUTTON) & 0x8000))) {
        StopDragging(true);
        break;
      }
      // A false return ends the loop, and the quit message is posted again so that the outer
      // message loops see it too.
      if (!UiPumpMessage()) {
        ::PostQuitMessage(0);
        return;
      }
    }
    if (!::IsWindow(hWnd)) return;
  }
}

void CUiControlBar::UpdateDragging(CPoint ptScreen, bool bForceFloat) {
  if (g_bInDragStep || ptScreen == m_ptLastDrag) return;
  m_ptLastDrag = ptScreen;
  g_bInDragStep = true;
  g_DragStateNew.CalcDropTarget(ptScreen, bForceFloat);
  if (g_DragStateNew != g_DragStateOld) {
    // The old outline has to go before the new one is drawn, and an unchanged state skips both,
    // which avoids flicker.
    if (!g_DragStateOld.m_bEmpty) g_DragStateOld.DrawOutline();
    if (!g_DragStateNew.m_bEmpty) g_DragStateNew.DrawOutline();
    // A live bar moves during the drag, but not on the first step, when Old is still empty; a
    // plain click therefore does not move it.
    if (IsLiveDragging() && !g_DragStateOld.m_bEmpty) ApplyDragState(g_DragStateNew);
    // For a fixed bar the axis was written into Old during this very step, and the copy from New
    // would overwrite it, so it is saved and put back.
    const int axis = g_DragStateOld.m_nSlideAxis;
    g_DragStateOld = g_DragStateNew;
    g_DragStateOld.m_nSlideAxis = IsFixedDocking() ? axis : g_DragStateNew.m_nSlideAxis;
  }
  // Docking or floating within the step gives the bar a new parent and may cost it the capture,
  // without which the following mouse moves could go elsewhere.
  if (::IsWindow(m_hWnd)) m_mouseCapture.Capture(m_hWnd);
  g_bInDragStep = false;
}

void CUiControlBar::StopDragging(bool bCancel) {
  if (!(m_nTrackFlags & Dragging)) return;
  // Clearing the flag first makes a nested call, for example one caused by giving up the capture
  // below, return at the top. It also ends the loop in TrackDragging.
  m_nTrackFlags &= ~Dragging;
  // Resets the last point so that a later drag starting at the same place is not ignored as a
  // repeat.
  m_ptLastDrag = CPoint(-1, -1);
  const HWND hWnd = m_hWnd;
  CFrameWnd* pSite = m_pDockSite;
  if (!g_DragStateNew.m_bEmpty) {
    // New equals the state drawn last, so drawing it once more removes the outline before any
    // window moves.
    g_DragStateNew.DrawOutline();
    OnDraggingStopped(g_DragStateOld, g_DragStateNew, bCancel);
    // A live bar has normally been placed already, so a drop is carried out for it only if New
    // differs from a filled Old state.
    if (!bCancel && !(IsLiveDragging() && (g_DragStateOld.m_bEmpty || g_DragStateOld == g_DragStateNew))) {
      // The drop works on a copy, so nothing that runs during its layouts can change the state
      // beneath it.
      CUiBarDragState state = g_DragStateNew;
      ApplyDragState(state);
    }
  }
  g_DragStateOld.Reset(true, true);
  g_DragStateNew.Reset(true, true);
  if (!::IsWindow(hWnd)) return;
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  if (IsFloating() && !IsLiveDragging()) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  if (bCancel && pSite != nullptr) pSite->m_nIdleFlags |= idleLayout | idleNotify;
}

// Carries out a drop for a resizable bar and returns false if the state is empty, lacks its target
// or names an unknown kind. Sizes are stored before docking so that the layout following it can
// use them. The mouse drag and DockIntoDynBarPair both end here.
bool CUiControlBar::ApplyDragState(CUiBarDragState& state) {
  if (state.m_bEmpty || IsFixedDocking()) return false;
  CFrameWnd* F = GetDockingFrame();
  if (F == nullptr) return false;
  CFrameWnd* oldFrame = GetParentFrame();
  // The old floating frame can be destroyed once its last bar has left, so its handle is kept and
  // checked before the pointer is used again.
  HWND hOldFrame = oldFrame ? oldFrame->m_hWnd : nullptr;
  CUiControlBar* T = state.m_pTargetBar;
  const bool noDockBar = m_pDockBar == nullptr;
  const CRect& r = state.m_rect;
  const int W = r.Width(), H = r.Height();
  bool sameLine = false;
  CUiDockBar* D = T ? DYNAMIC_DOWNCAST(CUiDockBar, T->m_pDockBar) : nullptr;
  std::vector<CUiControlBar*> targetRow;
  // The target's row is collected before docking changes it, because a new row beside it takes its
  // space from the whole row.
  if (T != nullptr && T->m_pDockBar != nullptr) {
    std::vector<CControlBar*> row;
    T->GetRowBars(row, nullptr, nullptr, true);
    for (CControlBar* p : row)
      if (CUiControlBar* q = AsResizable(p)) targetRow.push_back(q);
  }
  switch (state.m_nKind) {
    case CUiBarDragState::DropFloat: {
      if (IsDocked() && !IsFixedSize() && m_pDockBar != nullptr) {
        const bool horz = IsDockedHorizontally();
        // The space the bar leaves goes to a resizable neighbour in its row: a bar 200 wide beside
        // one of 300 leaves the neighbour at 500. One direction is tried, then the other.
        CUiControlBar* heir = FindResizeNeighbour(true);
        if (heir == nullptr) heir = FindResizeNeighbour(false);
        if (heir != nullptr) {
          CRect rc = WindowRectOf(this);
          if (horz) heir->m_sizeDockedHorz.cx += rc.Width();
          else heir->m_sizeDockedVert.cy += rc.Height();
        }
      }
      // Takes off the frame origin that CalcDropTarget added to a floating place.
      CRect rcF = WindowRectOf(F);
      CPoint at(r.left - rcF.left, r.top - rcF.top);
      FloatAt(at.x, at.y, CBRS_ALIGN_TOP);
      if (m_pDockContext) m_pDockContext->m_ptMRUFloatPos = at;
      if (IsLiveDragging()) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
      else if (m_pDockSite) m_pDockSite->RecalcLayout();
      return true;
    }
    case CUiBarDragState::DropAboveTarget:
    case CUiBarDragState::DropBelowTarget:
      if (T == nullptr || D == nullptr) return false;
      // In a vertical dock bar above and below share the target's column, so the two bars divide
      // its height: a target 300 high gives a rectangle of 150, and both are set to 150.
      if (!state.m_bIntoContainer && T->IsDockedVertically() && !T->IsFloating()) {
        T->m_sizeDockedVert.cy = H;
        m_sizeDockedVert = CSize(T->m_sizeDockedVert.cx, H);
        D->DockControlBar(this, &r, false);
        sameLine = true;
      } else if (!state.m_bIntoContainer) {
        // For a new row the thickness is divided instead: with a target 120 high, the bars of its
        // row go to 60 and the new row gets 60.
        for (CUiControlBar* q : targetRow)
          if (q != this) q->m_sizeDockedHorz.cy = H;
        m_sizeDockedHorz = CSize(W, H);
        D->DockInNewRowBeside(T, this, state.m_nKind == CUiBarDragState::DropAboveTarget);
      } else {
        T->DockIntoNewDynBar(this, state.m_nKind == CUiBarDragState::DropAboveTarget ? AFX_IDW_DOCKBAR_TOP
                                                                                   : AFX_IDW_DOCKBAR_BOTTOM);
      }
      break;
    case CUiBarDragState::DropLeftOfTarget:
    case CUiBarDragState::DropRightOfTarget:
      if (T == nullptr || D == nullptr) return false;
      // The mirror image of the case above: left and right share a row in a horizontal dock bar,
      // and in a vertical one they open a new column.
      if (!state.m_bIntoContainer && T->IsDockedHorizontally() && !T->IsFloating()) {
        T->m_sizeDockedHorz.cx = W;
        m_sizeDockedHorz = CSize(W, T->m_sizeDockedHorz.cy);
        D->DockControlBar(this, &r, false);
        sameLine = true;
      } else if (!state.m_bIntoContainer) {
        for (CUiControlBar* q : targetRow)
          if (q != this) q->m_sizeDockedVert.cx = W;
        m_sizeDockedVert = CSize(W, H);
        D->DockInNewRowBeside(T, this, state.m_nKind == CUiBarDragState::DropLeftOfTarget);
      } else {
        T->DockIntoNewDynBar(this, state.m_nKind == CUiBarDragState::DropLeftOfTarget ? AFX_IDW_DOCKBAR_LEFT
                                                                                    : AFX_IDW_DOCKBAR_RIGHT);
      }
      break;
    case CUiBarDragState::DropInnerTop:
    case CUiBarDragState::DropInnerBottom:
    case CUiBarDragState::DropInnerLeft:
    case CUiBarDragState::DropInnerRight: {
      const int side = state.m_nKind - CUiBarDragState::DropInnerTop;
      if (side < 2) m_sizeDockedHorz.cy = H;
      else m_sizeDockedVert.cx = W;
      CUiDockBar* pOuter = FrameDockBar(F, kSideID[side]);
      if (pOuter == nullptr) return false;
      // Ring 0 stands for the frame's own dock bar; other numbers are looked up from it.
      CUiDockBar* pTo = state.m_nRing != 0 ? pOuter->GetRingBar(state.m_nRing) : pOuter;
      if (pTo != nullptr) pTo->DockInEdgeRow(this, true);
      sameLine = true;
      break;
    }
    case CUiBarDragState::DropOuterTop:
    case CUiBarDragState::DropOuterBottom:
    case CUiBarDragState::DropOuterLeft:
    case CUiBarDragState::DropOuterRight: {
      const int side = state.m_nKind - CUiBarDragState::DropOuterTop;
      CUiDockBar* pOuter = FrameDockBar(F, kSideID[side]);
      if (pOuter == nullptr) return false;
      // On the left and right a ring is inserted first, and ring 1 is fetched afterwards, so the
      // lookup finds the newly inserted arrangement.
      if (side >= 2) pOuter->InsertRingInside();
      if (CUiDockBar* pRing1 = pOuter->GetRingBar(1)) pRing1->DockInEdgeRow(this, false);
      sameLine = true;
      break;
    }
    case CUiBarDragState::DropNoChange: F->m_nIdleFlags |= idleLayout | idleNotify; return true;
    default: return false;
  }
  // A bar that had no dock bar before is not laid out here; that is left to the caller, as
  // DockIntoDynBarPair does.
  if (!noDockBar) {
    F->RecalcLayout();
    if (hOldFrame != nullptr && oldFrame != F && ::IsWindow(hOldFrame)) {
      oldFrame->RecalcLayout();
      oldFrame->RedrawWindow(nullptr, nullptr, 0x78D);
    }
  }
  // Neither size nor position changes; SWP_FRAMECHANGED makes Windows recompute the non-client
  // area, which depends on the bar's place in its row.
  if (sameLine && m_hWnd != nullptr && ::IsWindow(m_hWnd))
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return true;
}

// ---------------------------------------------------------------- by program

void CUiControlBar::FloatAt(int x, int y, DWORD dwDockStyle) {
  // A bar alone in a floating frame keeps that frame, which is simply moved. Creating another
  // would destroy and rebuild the window for no gain.
  if (m_pDockBar != nullptr && m_pDockBar->m_bFloating && m_pDockBar->GetDockedCount() == 1) {
    if (CFrameWnd* pMini = m_pDockBar->GetParentFrame()) {
      pMini->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      pMini->RecalcLayout();
      pMini->UpdateWindow();
    }
    m_ptFloatPos = CPoint(x, y);
    return;
  }
  // Bars of dynamic size float in the horizontal form, so a request for left or right alignment is
  // turned into top.
  if (m_dwStyle & CBRS_SIZE_DYNAMIC) {
    dwDockStyle |= CBRS_SIZE_DYNAMIC;
    if (dwDockStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) {
      dwDockStyle &= ~(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT | CBRS_ALIGN_BOTTOM);
      dwDockStyle |= CBRS_ALIGN_TOP;
    }
  }
  // A floating dock bar is dropped here because it may vanish with its frame; only a docked one
  // gets its containers collapsed later. Handles are stored beside the pointers so that the
  // windows can be checked after the move.
  auto* pOldDock = DYNAMIC_DOWNCAST(CUiDockBar, m_pDockBar);
  if (pOldDock != nullptr && pOldDock->m_bFloating) pOldDock = nullptr;
  HWND hOldDock = pOldDock ? pOldDock->m_hWnd : nullptr;
  CFrameWnd* pOldFrame = GetParentFrame();
  HWND hOldFrame = pOldFrame ? pOldFrame->m_hWnd : nullptr;
  // Visibility is read before the bar changes parents, as afterwards it would depend on the new
  // frame, which is not yet shown.
  const bool wasVisible = IsWindowVisible() != FALSE;
  CUiMiniDockFrameWnd* pMini = CreateFloatingFrame(dwDockStyle);
  pMini->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (pMini->GetOwner() == nullptr && m_pDockSite) pMini->SetOwner(m_pDockSite);
  m_nTrackFlags |= LayoutLocked;
  if (m_pDockSite != nullptr) m_pDockSite->DockControlBar(this, &pMini->m_wndDockBar, nullptr);
  else pMini->m_wndDockBar.DockControlBar(this, nullptr);
  m_nTrackFlags &= ~LayoutLocked;
  pMini->RecalcLayout();
  if (wasVisible) {
    // SW_SHOWNA shows the frame without activating it, so the focus stays where the user was
    // working.
    pMini->ShowWindow(SW_SHOWNA);
    pMini->UpdateWindow();
  }
  m_ptFloatPos = CPoint(x, y);
  if (hOldDock != nullptr && ::IsWindow(hOldDock)) pOldDock->CollapseContainers();
  if (hOldFrame != nullptr && pOldFrame != m_pDockSite && ::IsWindow(hOldFrame)) {
    pOldFrame->RecalcLayout();
    pOldFrame->RedrawWindow(nullptr, nullptr, 0x078D);
  }
  if (m_pDockSite != nullptr) {
    // The bar's placeholder entries and the rings left empty are removed before the site is laid
    // out, so that they take up no space in it.
    CUiDockBar::RemovePlaceHolderInFrame(m_pDockSite, (UINT)GetDlgCtrlID(), nullptr);
    CUiDockBar::RemoveEmptyRings(m_pDockSite);
    m_pDockSite->RecalcLayout();
  }
  RepositionSingleChild(-1, -1, true);
}

// Fixed bars switch both ways through MFC's dock context. A resizable bar is only ever floated
// here, at its remembered position, and one already floating is left alone.
void CUiControlBar::ToggleDocking() {
  if (IsFixedDocking()) {
    if (m_pDockContext != nullptr) m_pDockContext->ToggleDocking();
    if (CFrameWnd* pFrame = GetDockingFrame()) pFrame->m_nIdleFlags |= idleLayout | idleNotify;
    RecalcNonClientArea();
    return;
  }
  CFrameWnd* pParent = GetParentFrame();
  if (GetDockBarID() == AFX_IDW_DOCKBAR_FLOAT || (pParent && pParent->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))))
    return;
  FloatAt(m_ptFloatPos.x, m_ptFloatPos.y, CBRS_ALIGN_TOP);
}

// Ring 0 means the frame's own dock bar. A bar without a dock site is registered with the frame
// before docking. Passing false for bRecalc lets a caller dock several bars and lay out the frame
// once.
bool CUiControlBar::DockIntoFrameBar(UINT nDockBarID, int nRing, CFrameWnd* pFrame, bool bRecalc) {
  if (pFrame == nullptr) pFrame = m_pDockSite;
  CUiDockBar* pDock = FrameDockBar(pFrame, nDockBarID);
  if (pDock != nullptr && nRing != 0) pDock = pDock->GetRingBar(nRing);
  if (pDock != nullptr) {
    if (m_pDockSite == nullptr) {
      m_pDockSite = pFrame;
      pFrame->AddControlBar(this);
    }
    pDock->DockInEdgeRow(this, true);
  }
  if (bRecalc && pFrame) pFrame->RecalcLayout();
  return true;
}

// Puts a new container in this bar's place and moves this bar and pOther into it. nSide says on
// which side of this bar the other one goes. The order matters: container created, slot replaced,
// windows reparented, old entries removed, sizes set, then layout.
void CUiControlBar::DockIntoNewDynBar(CUiControlBar* pOther, UINT nSide) {
  CDockBar* D = m_pDockBar;
  if (D == nullptr || pOther == nullptr) return;
  CDockBar* pOtherDock = pOther->m_pDockBar;
  CRect R = WindowRectOf(this), T = R, O = R;
  UINT containerID = AFX_IDW_DOCKBAR_TOP;
  switch (nSide) {
    case AFX_IDW_DOCKBAR_TOP: {
      // The other bar gets the half rounded down. With a top of 100 and a height of 201, pOther
      // covers 100 to 200 and this bar 200 to 301. The left container side stacks the two; the
      // default top one sets them side by side.
      int m = R.top + R.Height() / 2;
      T.top = m, O.bottom = m, containerID = AFX_IDW_DOCKBAR_LEFT;
      break;
    }
    case AFX_IDW_DOCKBAR_BOTTOM: {
      int m = R.bottom - R.Height() / 2;
      T.bottom = m, O.top = m, containerID = AFX_IDW_DOCKBAR_LEFT;
      break;
    }
    case AFX_IDW_DOCKBAR_LEFT: {
      int m = R.left + R.Width() / 2;
      T.left = m, O.right = m;
      break;
    }
    case AFX_IDW_DOCKBAR_RIGHT: {
      int m = R.right - R.Width() / 2;
      T.right = m, O.left = m;
      break;
    }
    default: break;
  }
  auto* pDyn = new CUiDynControlBar;
  pDyn->m_sizeDockedHorz = m_sizeDockedHorz;
  pDyn->m_sizeDockedVert = m_sizeDockedVert;
  DWORD style = (GetStyle() | (m_dwStyle & CBRS_ALIGN_ANY)) & ~(CBRS_FLOATING | CBRS_GRIPPER);
  style |= CBRS_BORDER_ANY | CBRS_TOOLTIPS;
  // Nothing has been changed in the dock bar up to here, so a failed creation can simply return.
  if (!pDyn->Create(nullptr, m_pDockSite, containerID, style)) {
    delete pDyn;
    return;
  }
  pDyn->m_pDockSite = m_pDockSite;
  pDyn->m_pDockBar = D;
  pDyn->EnableDocking(CBRS_ALIGN_ANY);
  int pos = D->FindBar(this);
  // The container takes over the slot in the array, which keeps the row and its order. Slot 0
  // holds the row separator MFC starts with, so a real bar has a position above 0.
  if (pos > 0) D->m_arrBars[pos] = pDyn;
  CUiDockDynBar* pInner = pDyn->m_pInnerDockBar;
  m_pDockBar = pInner;
  pOther->m_pDockBar = pInner;
  pInner->m_bFloating = FALSE;
  pInner->m_dwStyle &= ~CBRS_FLOATING;
  if (D->m_bFloating) pInner->m_dwStyle |= CBRS_FLOATING;
  // The three windows are locked against layout while parents, arrays and sizes do not yet agree
  // with each other.
  m_nTrackFlags |= LayoutLocked;
  pDyn->m_nTrackFlags |= LayoutLocked;
  pOther->m_nTrackFlags |= LayoutLocked;
  SetBarStyle(m_dwStyle & ~CBRS_FLOATING);
  pOther->SetBarStyle(pOther->m_dwStyle & ~CBRS_FLOATING);
  pDyn->SetParent(D);
  SetParent(pInner);
  pOther->SetParent(pInner);
  // The entry is removed through the dock bar saved at the top, because m_pDockBar already names
  // the inner one. The window was reparented earlier, so pOther no longer depends on its former
  // frame.
  if (pOtherDock != nullptr) {
    auto* pUi = DYNAMIC_DOWNCAST(CUiDockBar, pOtherDock);
    if (pUi != nullptr && !pUi->m_bFloating) pUi->RemoveControlBar(pOther, -1, 0, false);
    else pOtherDock->RemoveControlBar(pOther, -1, TRUE);
  }
  CPtrArray& arr = pInner->m_arrBars;
  if (nSide == AFX_IDW_DOCKBAR_TOP || nSide == AFX_IDW_DOCKBAR_LEFT) {
    arr.Add(pOther);
    arr.Add(this);
  } else {
    arr.Add(this);
    arr.Add(pOther);
  }
  // A null entry ends a row in a dock bar's array.
  arr.Add(nullptr);
  // The halves stay as split through the frame's layout below: the container's client is smaller
  // than R by its splitter zones, and the inner dock bar would spread that difference over the bars
  // before the call returns. The next layout of the dock site fits them to the client.
  const bool wasLocked = (pInner->m_nDockBarFlags & CUiDockBar::RingsLocked) != 0;
  pInner->m_nDockBarFlags |= CUiDockBar::RingsLocked;
  // Both orientations get the same size, so the split holds whichever way the inner dock bar lies.
  m_sizeDockedHorz = m_sizeDockedVert = T.Size();
  pOther->m_sizeDockedHorz = pOther->m_sizeDockedVert = O.Size();
  // The container goes to R first: the halves are converted against the place it ends at, not the
  // one it was created at.
  pDyn->m_sizeFloated = R.Size();
  CRect rcR = R;
  D->ScreenToClient(rcR);
  pDyn->SetWindowPos(nullptr, rcR.left, rcR.top, rcR.Width(), rcR.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_SHOWWINDOW);
  CRect rcT = T, rcO = O;
  pDyn->ScreenToClient(rcT);
  pDyn->ScreenToClient(rcO);
  SetWindowPos(nullptr, rcT.left, rcT.top, rcT.Width(), rcT.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  pOther->SetWindowPos(nullptr, rcO.left, rcO.top, rcO.Width(), rcO.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  m_nTrackFlags &= ~LayoutLocked;
  pDyn->m_nTrackFlags &= ~LayoutLocked;
  pOther->m_nTrackFlags &= ~LayoutLocked;
  pOther->ShowWindow(SW_SHOWNA);
  if (m_pDockSite) CUiDockBar::RemoveEmptyRings(m_pDockSite);
  CFrameWnd* pParentFrame = pDyn->GetParentFrame();
  if (pParentFrame != nullptr) {
    pParentFrame->RecalcLayout();
    pParentFrame->RedrawWindow(nullptr, nullptr, 0x078D);
    pDyn->RepositionSingleChild(-1, -1, true);
    pDyn->CreateNcButtons();
    pDyn->RepositionNcButtons();
    if (pParentFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)))
      pParentFrame->m_nIdleFlags |= idleLayout | idleNotify;
  }
  // The lock is lifted only if this call set it, so one held by someone else survives.
  if (!wasLocked) pInner->m_nDockBarFlags &= ~CUiDockBar::RingsLocked;
}

// Does by program what a drop beside a bar does: it fills a state with this bar as the target and
// lets pBar apply it. The global drag states are not touched.
bool CUiControlBar::DockIntoDynBarPair(CUiControlBar* pBar, bool bAlongRow, bool bInnerSide, CFrameWnd* pFrame,
                                       bool bRecalcNow) {
  if (pFrame == nullptr) pFrame = m_pDockSite;
  CUiBarDragState state;
  state.m_bEmpty = false;
  // This is the target's whole window, not the half a mouse drop uses. A container drop splits the
  // target itself and does not read this rectangle.
  state.m_rect = WindowRectOf(this);
  state.m_pBar = pBar;
  state.m_pTargetBar = this;
  int kind = CUiBarDragState::DropFloat;
  bool container = false;
  switch (GetDockBarID()) {
    // The numbers are drop kinds: 1 above, 2 below, 3 left, 4 right. The inner side is the one
    // toward the client area, so across the row it is below for a top dock bar and above for a
    // bottom one.
    case AFX_IDW_DOCKBAR_TOP: kind = bAlongRow ? (bInnerSide ? 3 : 4) : (bInnerSide ? 2 : 1), container = bAlongRow; break;
    case AFX_IDW_DOCKBAR_BOTTOM: kind = bAlongRow ? (bInnerSide ? 3 : 4) : (bInnerSide ? 1 : 2), container = bAlongRow; break;
    case AFX_IDW_DOCKBAR_LEFT: kind = bAlongRow ? (bInnerSide ? 1 : 2) : (bInnerSide ? 4 : 3), container = !bAlongRow; break;
    case AFX_IDW_DOCKBAR_RIGHT: kind = bAlongRow ? (bInnerSide ? 1 : 2) : (bInnerSide ? 3 : 4), container = !bAlongRow; break;
    case AFX_IDW_DOCKBAR_FLOAT: kind = bAlongRow ? (bInnerSide ? 1 : 2) : (bInnerSide ? 3 : 4), container = true; break;
    default: state.m_pTargetBar = nullptr; break;
  }
  state.m_nKind = kind;
  state.m_bIntoContainer = container;
  bool ok = pBar != nullptr && pBar->ApplyDragState(state);
  // Layout is requested whether or not the drop succeeded, at once or in idle time, so that
  // several calls can share one layout.
  if (pFrame != nullptr) {
    if (bRecalcNow) pFrame->RecalcLayout();
    else pFrame->m_nIdleFlags |= idleLayout | idleNotify;
  }
  return ok;
}
