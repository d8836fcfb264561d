// A docked bar's non-client area: its caption with the caption buttons and the splitter zones the
// user drags to resize its row or its share of the row.
#include <algorithm>

#include "docking/PaintManager.h"
#include "docking/UiBarNcAreaButton.h"
#include "docking/UiBarsPopupMenu.h"
#include "docking/UiFrameworkStartup.h"
#include "docking/UiBufferedDC.h"
#include "docking/UiControlBar.h"
#include "docking/UiDockBar.h"
#include "docking/UiDynControlBar.h"
#include "docking/UiMiniDockFrameWnd.h"
#include "docking/UiPopupMenuWnd.h"

// Works out a bar's non-client layout once and reuses it for hit testing, mouse tracking and
// painting. OnNcCalcSizeBar cuts splitter zones and a caption off the window rectangle, stores
// them in window coordinates, then places the buttons inside the caption. The mouse handlers and
// OnNcPaintBar read those stored rectangles, so they depend on a size calculation having run
// first. When a bar floats, or is alone in a floating frame, the caption belongs to the mini
// frame, and the buttons take their place from the frame's caption rectangle. Button state bits
// set during hit testing decide how the next paint looks.
IMPLEMENT_DYNCREATE(CUiBarNcAreaButton, CObject)
IMPLEMENT_DYNCREATE(CUiBarNcAreaButtonExpand, CUiBarNcAreaButton)
IMPLEMENT_DYNCREATE(CUiBarNcAreaButtonClose, CUiBarNcAreaButton)
IMPLEMENT_DYNCREATE(CUiBarNcAreaButtonMenu, CUiBarNcAreaButton)

namespace {

bool IsUiBar(const void* p) {
  // MFC dock bars keep a control ID in place of a pointer for a bar that is not currently docked
  // there. Such IDs are below 0x10000, so the range test must come before the IsKindOf call, which
  // would otherwise dereference an ID.
  return p != nullptr && (UINT_PTR)p >= 0x10000 &&
         static_cast<const CObject*>(p)->IsKindOf(RUNTIME_CLASS(CUiControlBar));
}

// The window whose caption holds the bar's buttons: the mini frame of a floating bar or of a bar
// alone in one, else the bar.
CWnd* CaptionWindow(CUiControlBar* pBar) {
  // Button rectangles are relative to the window returned here, so callers subtract or add this
  // window's top-left corner. If the parent frame turns out not to be a mini frame, the bar itself
  // is used.
  if (pBar->IsFloating() || pBar->IsSoleBarOfFloatingFrame())
    if (auto* pMini = DYNAMIC_DOWNCAST(CUiMiniDockFrameWnd, pBar->GetParentFrame())) return pMini;
  return pBar;
}

}  // namespace

// ---------------------------------------------------------------- caption and zones

bool CUiControlBar::QueryCaption(bool* pbCaptionOnTop, bool* pbShown) {
  bool onTop = false, shown = false;
  // The outputs are cleared before the early returns, so a caller that ignores the return value
  // still reads false for both.
  if (pbCaptionOnTop) *pbCaptionOnTop = false;
  if (pbShown) *pbShown = false;
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) return false;
  // Without the gripper style there is no caption. A floating bar, or one alone in a floating
  // frame, has its caption drawn by the frame, so reporting one here would double it.
  if (!(m_dwStyle & CBRS_GRIPPER) || IsFloating()) return false;
  if (IsSoleBarOfFloatingFrame()) return false;
  // A vertically docked bar has its caption on top whatever its flags say; a horizontally docked
  // one has it on the left side unless CaptionOnTop is set.
  onTop = (m_nBarFlags & CaptionOnTop) || IsDockedVertically();
  shown = true;
  if (pbCaptionOnTop) *pbCaptionOnTop = onTop;
  if (pbShown) *pbShown = shown;
  return true;
}

// Decides which sides of the bar border on something and so need an edge. All four start as true,
// and that answer stands for fixed-size, hidden or undocked bars and for a dock bar with at most
// one entry. Otherwise the visible bars around this one in the dock bar's array decide.
void CUiControlBar::CalcNcEdges(bool& bLeft, bool& bTop, bool& bRight, bool& bBottom) const {
  bLeft = bTop = bRight = bBottom = true;
  if (IsFixedSize() || !IsVisible() || m_pDockSite == nullptr || m_pDockBar == nullptr) return;
  auto* pDock = DYNAMIC_DOWNCAST(CUiDockBar, m_pDockBar);
  if (pDock == nullptr) return;
  const CPtrArray& arr = pDock->m_arrBars;
  const int n = (int)arr.GetSize();
  if (n <= 1) return;
  int pos = pDock->FindBar(const_cast<CUiControlBar*>(this));
  if (pos < 0) return;
  // An entry counts only if it is a real, visible bar: null separators and ID placeholders are
  // ruled out before the pointer is used.
  auto visibleAt = [&](int i) {
    void* p = arr[i];
    return p != nullptr && (UINT_PTR)p >= 0x10000 && static_cast<CControlBar*>(p)->IsVisible();
  };
  // Null entries separate rows, so the row is the unbroken run of non-null entries around pos.
  // With {null, A, B, null, C, null} and B at 2, the row spans 1 to 2.
  int rowStart = pos, rowEnd = pos;
  while (rowStart > 0 && arr[rowStart - 1] != nullptr) --rowStart;
  while (rowEnd + 1 < n && arr[rowEnd + 1] != nullptr) ++rowEnd;
  // In that array, with all bars visible, B gets beforeEmpty false because of A, afterEmpty true,
  // earlier false and later true because of C.
  bool beforeEmpty = true, afterEmpty = true, earlier = false, later = false;
  for (int i = rowStart; i < pos; ++i) beforeEmpty = beforeEmpty && !visibleAt(i);
  for (int i = pos + 1; i <= rowEnd; ++i) afterEmpty = afterEmpty && !visibleAt(i);
  for (int i = 0; i < rowStart; ++i) earlier = earlier || visibleAt(i);
  for (int i = rowEnd + 1; i < n; ++i) later = later || visibleAt(i);
  const UINT id = (UINT)pDock->GetDlgCtrlID();
  // In a CUiDockDynBar all four sides depend on neighbours: across the rows on earlier and later
  // rows, along the row on bars before and after. A side with no visible neighbour gets no edge.
  if (pDock->IsKindOf(RUNTIME_CLASS(CUiDockDynBar))) {
    if (id == AFX_IDW_DOCKBAR_TOP || id == AFX_IDW_DOCKBAR_BOTTOM) {
      bTop = earlier, bBottom = later, bLeft = !beforeEmpty, bRight = !afterEmpty;
    } else {
      bLeft = earlier, bRight = later, bTop = !beforeEmpty, bBottom = !afterEmpty;
    }
    return;
  }
  if (pDock->m_nRingNo == 0) return;
  // Here one side keeps its initial true: the bottom for the top dock bar, the top for the bottom
  // one, and likewise right and left. For B in the example, docked at the top, this gives top
  // false, left true, right false, bottom true.
  switch (id) {
    case AFX_IDW_DOCKBAR_TOP: bTop = earlier, bLeft = !beforeEmpty, bRight = !afterEmpty; break;
    case AFX_IDW_DOCKBAR_BOTTOM: bBottom = later, bLeft = !beforeEmpty, bRight = !afterEmpty; break;
    case AFX_IDW_DOCKBAR_LEFT: bLeft = earlier, bTop = !beforeEmpty, bBottom = !afterEmpty; break;
    case AFX_IDW_DOCKBAR_RIGHT: bRight = later, bTop = !beforeEmpty, bBottom = !afterEmpty; break;
    default: break;
  }
}

// Turns the proposed window rectangle in rgrc[0] into the client rectangle and records the zones
// on the way. The steps must keep their order: splitters first, then the caption in what is left,
// then the buttons, which read m_rcCaption.
void CUiControlBar::OnNcCalcSizeBar(BOOL, NCCALCSIZE_PARAMS* lpncsp) {
  CRect& rcOut = *reinterpret_cast<CRect*>(&lpncsp->rgrc[0]);
  // A floating bar returns early, leaving its zones, caption rectangle and buttons untouched; its
  // caption is the mini frame's.
  if (IsFloating()) {
    CRect rc = rcOut;
    if (!IsFixedSize()) rc.DeflateRect(1, 1);
    rcOut = rc;
    return;
  }
  bool bLeft, bTop, bRight, bBottom;
  CalcNcEdges(bLeft, bTop, bRight, bBottom);
  const CRect rcWindow = rcOut;
  // Zones are kept relative to the window's corner, so they stay valid when the window moves
  // without being resized; the corner is added back to rc at the end.
  CRect rc(0, 0, rcWindow.Width(), rcWindow.Height());  // window coordinates
  // Cleared first because a zone that does not apply this time is not assigned below, and a stale
  // rectangle would still answer hit tests.
  m_rcRowResizer.SetRectEmpty();
  m_rcTrailingSplitter.SetRectEmpty();
  m_rcLeadingSplitter.SetRectEmpty();
  m_rcCaption.SetRectEmpty();
  m_nNcExtentHorz = m_nSplitterWidth;
  m_nNcExtentVert = m_nSplitterHeight;
  bool onTop = false, shown = false;
  QueryCaption(&onTop, &shown);
  const int S = m_nSplitterWidth, H = m_nSplitterHeight;
  // Collects how much was cut from the left and top, since the caption is built from (0, 0) and
  // has to be moved by that amount.
  CPoint shift(0, 0);
  if (IsFixedSize()) {
    if (IsDockedVertically()) rc.DeflateRect(1, 3);
    else rc.DeflateRect(3, 1);
  } else {
    // A leading zone only when the visible entry before the bar in its row is a resizable bar.
    bool leading = false;
    if (m_pDockBar != nullptr) {
      const CPtrArray& arr = m_pDockBar->m_arrBars;
      // Walks back towards the row's start and stops at a null separator. Hidden bars and ID
      // placeholders are skipped, and the nearest visible bar alone decides: if it has a fixed
      // size there is no leading zone.
      for (int i = m_pDockBar->FindBar(this) - 1; i > 0 && arr[i] != nullptr; --i) {
        void* p = arr[i];
        if ((UINT_PTR)p < 0x10000 || !static_cast<CControlBar*>(p)->IsVisible()) continue;
        leading = IsUiBar(p) && !static_cast<CUiControlBar*>(p)->IsFixedSize();
        break;
      }
    }
    switch (GetDockBarID()) {
      case AFX_IDW_DOCKBAR_TOP:
        // Taken before the bottom is cut, so this zone spans the full height and shares a corner
        // with the row resizer. Hit testing checks the row resizer first, so that corner resizes
        // the row.
        if (bRight) m_rcTrailingSplitter.SetRect(rc.right - S, rc.top, rc.right, rc.bottom), rc.right -= S;
        if (bBottom) rc.bottom -= H, m_rcRowResizer.SetRect(0, rc.bottom, rcWindow.Width(), rc.bottom + H);
        // With a 200 by 100 window, S and H of 4 and all three zones present, the trailing zone is
        // x 196 to 200, the row resizer y 96 to 100 and the leading zone x 0 to 4. That leaves rc
        // as (4, 0, 196, 96) and shift.x as 4.
        if (leading) m_rcLeadingSplitter.SetRect(rc.left, rc.top, rc.left + S, rc.bottom), rc.left += S, shift.x += S;
        break;
      case AFX_IDW_DOCKBAR_LEFT:
      case AFX_IDW_DOCKBAR_RIGHT: {
        bool left = GetDockBarID() == AFX_IDW_DOCKBAR_LEFT;
        if (bBottom) m_rcTrailingSplitter.SetRect(rc.left, rc.bottom - H, rc.right, rc.bottom), rc.bottom -= H;
        if (left && bRight) rc.right -= H, m_rcRowResizer.SetRect(rc.right, 0, rc.right + S, rcWindow.Height());
        if (!left && bLeft) rc.left += H, m_rcRowResizer.SetRect(rc.left - S, 0, rc.left, rcWindow.Height()), shift.x += S;
        if (leading) m_rcLeadingSplitter.SetRect(rc.left, rc.top, rc.right, rc.top + S), rc.top += H, shift.y += H;
        break;
      }
      case AFX_IDW_DOCKBAR_BOTTOM:
        if (bRight) m_rcTrailingSplitter.SetRect(rc.right - S, rc.top, rc.right, rc.bottom), rc.right -= S;
        if (bTop) rc.top += H, m_rcRowResizer.SetRect(0, rc.top - H, rcWindow.Width(), rc.top), shift.y += H;
        if (leading) m_rcLeadingSplitter.SetRect(rc.left, rc.top, rc.left + S, rc.bottom), rc.left += S, shift.x += S;
        break;
      default: break;
    }
  }
  if (shown) {
    // Continuing that example with a top caption 16 thick, cap starts as (0, 0, 192, 16) and the
    // shift moves it to (4, 0, 196, 16).
    CRect cap(0, 0, rc.Width(), rc.Height());
    if (onTop) {
      cap.bottom = cap.top + m_nCaptionThickness;
      m_nNcExtentVert += m_nCaptionThickness;
      if (IsFixedSize()) cap.DeflateRect(1, 0);
    } else {
      cap.right = cap.left + m_nCaptionThickness;
      m_nNcExtentHorz += m_nCaptionThickness;
      if (IsFixedSize()) cap.DeflateRect(0, 1);
    }
    // The splitter zones cut off before the caption move it.
    cap.OffsetRect(shift);
    if (IsFixedSize()) {
      switch (GetDockBarID()) {
        case AFX_IDW_DOCKBAR_LEFT: cap.left += 1; break;
        case AFX_IDW_DOCKBAR_TOP: cap.top += 1; break;
        case AFX_IDW_DOCKBAR_RIGHT: cap.right -= 1; break;
        case AFX_IDW_DOCKBAR_BOTTOM: cap.bottom -= 1; break;
        default: break;
      }
    }
    m_rcCaption = cap;
  }
  // Creation does nothing once the list is filled, but repositioning must happen on each pass,
  // after m_rcCaption is stored, or the buttons would sit where the old caption was.
  CreateNcButtons();
  RepositionNcButtons();
  if (shown) {
    if (onTop) rc.top += m_nCaptionThickness + 1;
    else rc.left += m_nCaptionIndent + 1;
  }
  rc.OffsetRect(rcWindow.TopLeft());
  // A window smaller than its zones and caption would give an inverted rectangle; clamping turns
  // it into an empty client area.
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  if (rc.right < rc.left) rc.right = rc.left;
  rcOut = rc;
}

LRESULT CUiControlBar::OnNcHitTestBar(WPARAM, LPARAM lParam) {
  CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  // Buttons go first because they lie inside the non-client area too. HTCLIENT serves throughout
  // as the answer for "nothing hit here".
  UINT hit = HitTestNcButtons(pt.x, pt.y);
  if (hit != HTCLIENT) {
    // Remembered for OnNcLButtonUp, which treats the release as a button click only while this bit
    // is set.
    m_nNcState |= NcButtonHover;
    return hit;
  }
  // The mouse has just left the buttons. One repaint is posted to remove the highlight, and
  // clearing the bit keeps later mouse moves from posting more.
  if (m_nNcState & NcButtonHover) {
    PostMessage(WM_NCPAINT);
    m_nNcState &= ~NcButtonHover;
  }
  CRect rcWnd, rcClient;
  GetWindowRect(rcWnd);
  GetClientRect(rcClient);
  ClientToScreen(rcClient);
  // Equal window and client rectangles mean there is no non-client area, so no zone can be hit.
  if (IsFixedSize() || IsFloating() || rcWnd == rcClient) return HTCLIENT;
  pt -= rcWnd.TopLeft();
  const bool vert = IsDockedVertically();
  // The sizing hit codes give the matching cursor by default. A vertical bar's row changes in
  // width, hence HTRIGHT; a horizontal bar's row changes in height, hence HTBOTTOM.
  if (m_rcRowResizer.PtInRect(pt)) return vert ? HTRIGHT : HTBOTTOM;
  std::vector<CControlBar*> row;
  GetRowBars(row, nullptr, nullptr, true);
  std::vector<CUiControlBar*> resizable;
  for (CControlBar* p : row)
    if (!static_cast<CUiControlBar*>(p)->IsFixedSize()) resizable.push_back(static_cast<CUiControlBar*>(p));
  // The outermost resizable bars have no resizable partner on that side to trade space with, so
  // their zone there is ignored even if a rectangle was stored.
  bool last = !resizable.empty() && resizable.back() == this;
  bool first = !resizable.empty() && resizable.front() == this;
  if (m_rcTrailingSplitter.PtInRect(pt) && !last && CanResizeTrailing()) return vert ? HTBOTTOM : HTRIGHT;
  if (m_rcLeadingSplitter.PtInRect(pt) && !first && CanResizeLeading()) return vert ? HTTOP : HTLEFT;
  return HTCLIENT;
}

UINT CUiControlBar::HitTestNcButtons(int xScreen, int yScreen, CUiBarNcAreaButton** ppButton) {
  // Works in two modes. Without ppButton it tracks the mouse: it visits every visible button and
  // repaints if a highlight may have changed. With ppButton it is a lookup that returns the first
  // button hit and sends no repaint.
  if (ppButton) *ppButton = nullptr;
  CWnd* pRef = this;
  if (IsFloating()) {
    pRef = DYNAMIC_DOWNCAST(CUiMiniDockFrameWnd, GetParentFrame());
    if (pRef == nullptr) return HTCLIENT;
  }
  if (pRef->m_hWnd == nullptr) return HTCLIENT;
  CRect rc;
  pRef->GetWindowRect(rc);
  CPoint pt(xScreen - rc.left, yScreen - rc.top);
  // While a bar is being dragged or a popup menu is open, the buttons do not react and their state
  // bits stay as they are.
  if (GetDraggedBar() != nullptr || CUiPopupMenuWnd::IsAnyMenuOpen()) return HTCLIENT;
  UINT result = HTCLIENT;
  bool repaint = false;
  for (CUiBarNcAreaButton* b : m_arrNcButtons) {
    if (!b->OnQueryVisibility()) continue;
    // A button already highlighted forces a repaint, since it may be about to lose its highlight.
    // During row or bar resizing or dragging the highlight is dropped and the button is not tested
    // at all.
    if (ppButton == nullptr && (b->m_nState & (CUiBarNcAreaButton::Hover | CUiBarNcAreaButton::Pushed))) {
      repaint = true;
      if (GetDraggedBar() != nullptr || (m_nTrackFlags & (RowResizing | BarResizing | Dragging))) {
        b->m_nState &= ~(CUiBarNcAreaButton::Hover | CUiBarNcAreaButton::Pushed);
        continue;
      }
    }
    UINT hit = b->OnNcAreaHitTest(pt);
    if (hit != HTCLIENT) {
      if (ppButton != nullptr) {
        *ppButton = b;
        return hit;
      }
      // No early exit in tracking mode: the remaining buttons still need their hit test, because
      // that is what clears their old Hover and Pushed bits.
      result = hit;
      repaint = true;
    }
  }
  // Sent to the window whose caption shows the buttons, which for a floating bar is the mini
  // frame, not the bar.
  if (repaint) pRef->SendMessage(WM_NCPAINT);
  return result;
}

void CUiControlBar::OnNcLButtonDownBar(UINT nHitTest, CPoint point) {
  if (IsFixedSize() || IsFloating()) return;
  if (nHitTest != HTLEFT && nHitTest != HTBOTTOM && !IsAtMinimalNcExtent()) SetFocus();
  CRect rcWnd, rcClient;
  GetWindowRect(rcWnd);
  GetClientRect(rcClient);
  ClientToScreen(rcClient);
  // The point arrives in screen coordinates; past this check it is made relative to the window's
  // corner to match the stored zones.
  if (rcWnd == rcClient) return;
  CPoint pt(point - rcWnd.TopLeft());
  if (m_rcRowResizer.PtInRect(pt)) {
    TrackRowResizing();
  } else if (m_rcTrailingSplitter.PtInRect(pt)) {
    // This bit tells which end of the bar is being dragged, so it has to be settled before
    // TrackBarResizing starts.
    m_nNcState &= ~LeadingZoneTracked;
    if (CanResizeTrailing()) TrackBarResizing();
  } else if (m_rcLeadingSplitter.PtInRect(pt) && CanResizeLeading()) {
    m_nNcState |= LeadingZoneTracked;
    TrackBarResizing();
  }
}

void CUiControlBar::OnNcLButtonUp(UINT nHitTest, CPoint point) {
  // Buttons act on release rather than on press. The point is made relative to the caption's
  // window, and the first visible button that accepts the click ends the search.
  if (m_nNcState & NcButtonHover) {
    CWnd* pRef = CaptionWindow(this);
    CRect rc;
    pRef->GetWindowRect(rc);
    CPoint pt(point - rc.TopLeft());
    for (CUiBarNcAreaButton* b : m_arrNcButtons)
      if (b->OnQueryVisibility() && b->OnNcAreaClicked(pt)) break;
    return;
  }
  // Ends whichever resize is in progress. A release that belongs to neither a resize nor a drag
  // goes to default processing.
  if (m_nTrackFlags & RowResizing) StopRowResizing(false);
  else if (m_nTrackFlags & BarResizing) StopBarResizing(false);
  else if (!(m_nTrackFlags & Dragging)) DefWindowProc(WM_NCLBUTTONUP, nHitTest, MAKELPARAM(point.x, point.y));
}

void CUiControlBar::OnNcPaintBar() {
  CRect rcWnd, rcClient;
  GetWindowRect(rcWnd);
  GetClientRect(rcClient);
  ClientToScreen(rcClient);
  // The client rectangle must be moved before rcWnd, because the next line sets rcWnd's own corner
  // to (0, 0). A window at (100, 50) with its client area at (104, 67) gives a client corner of
  // (4, 17).
  rcClient.OffsetRect(-rcWnd.TopLeft());
  rcWnd.OffsetRect(-rcWnd.TopLeft());
  CWindowDC wdc(this);
  // Keeps the frame painting from overwriting the bar's contents.
  wdc.ExcludeClipRect(&rcClient);
  CUiPaintManager* pm = GetPaintManager();
  {
    CUiBufferedDC dc(&wdc, &rcWnd, CUiBufferedDC::kBuffer | CUiBufferedDC::kFillBackground);
    DockingFrameDrawInfo frame;
    frame.m_pHelperSrc = this;
    frame.m_rcWindow = rcWnd;
    frame.m_rcClient = rcClient;
    frame.m_bFloating = IsFloating();
    frame.m_bSideBar = !IsFixedSize();
    pm->DrawDockingFrame(dc, frame);
    bool onTop = false, shown = false;
    if (QueryCaption(&onTop, &shown) && !IsFloating()) {
      const bool sideOfHorz = !onTop && !IsDockedVertically();
      CRect rcText = m_rcCaption;
      if (!sideOfHorz) rcText.DeflateRect(2, 0);
      else rcText.DeflateRect(0, 2), rcText.OffsetRect(-2, 0);
      // Shortens the text area so that the caption text ends before the buttons.
      AdjustNcButtonsRect(rcText);
      CString text;
      GetWindowText(text);
      if (text.GetLength() > 1024) text = text.Left(1024);
      // Confines a long caption and the buttons to the caption strip; the clip is lifted again
      // after the buttons are drawn.
      dc.IntersectClipRect(&m_rcCaption);
      GripperDrawInfo cap;
      cap.m_pHelperSrc = this;
      cap.m_rcBar = m_rcCaption;
      cap.m_rcGripper = rcText;
      cap.m_bActive = (m_nNcState & Focused) != 0;
      cap.m_bHorz = sideOfHorz;
      cap.m_bSideBar = !IsFixedSize();
      cap.m_sText = text;
      if (!IsFixedSize()) {
        // The caption strip is filled whole; the painter only lays text into its rectangle.
        GripperDrawInfo strip = cap;
        strip.m_rcGripper = m_rcCaption;
        strip.m_sText = "";
        pm->DrawGripper(dc, strip);
        cap.m_bSkipBackground = true;
      }
      pm->DrawGripper(dc, cap);
      // Drawn after the caption fill, which would otherwise cover the buttons.
      PaintNcButtons(dc);
      dc.SelectClipRgn(nullptr);
    }
  }
}

// ---------------------------------------------------------------- buttons of the bar

void CUiControlBar::AdjustNcButtonsRect(CRect& rc) {
  if (m_arrNcButtons.empty()) return;
  bool onTop = true;
  if (!IsFloating()) {
    bool shown = false;
    if (!QueryCaption(&onTop, &shown)) return;
    onTop = onTop || !IsDockedHorizontally();
  }
  // Buttons are laid out inwards from the caption's end, so the last visible one marks the limit
  // for the text. In a top caption that is its left side: a button starting at x 183 makes the
  // text end at 182. In a side caption the text starts just below it.
  CUiBarNcAreaButton* pLast = nullptr;
  for (CUiBarNcAreaButton* b : m_arrNcButtons)
    if (b->OnQueryVisibility()) pLast = b;
  if (pLast == nullptr) return;
  if (onTop) {
    rc.right = pLast->m_rc.left - 1;
    if (rc.left > rc.right) rc.left = rc.right;
  } else {
    rc.top = pLast->m_rc.bottom + 1;
  }
}

void CUiControlBar::CreateNcButtons() {
  // Insertion order is layout order: the close button takes the outermost place and the menu
  // button follows it. Which of them shows is decided by each button's OnQueryVisibility.
  if (!m_arrNcButtons.empty()) return;
  InsertNcButton(new CUiBarNcAreaButtonClose(this));
  InsertNcButton(new CUiBarNcAreaButtonMenu(this));
}

void CUiControlBar::RepositionNcButtons() {
  CUiBarNcAreaButton* pPrev = nullptr;
  for (CUiBarNcAreaButton* b : m_arrNcButtons) {
    b->OnNcAreaReposition(pPrev);
    // A hidden button is not passed on as the previous one, so it leaves no gap in the row.
    if (b->OnQueryVisibility()) pPrev = b;
  }
}

CUiBarNcAreaButton* CUiControlBar::GetNcButton(int nIndex) const {
  if (nIndex < 0 || nIndex >= (int)m_arrNcButtons.size()) AfxThrowInvalidArgException();
  return m_arrNcButtons[nIndex];
}

// Hands the button over to the bar, which later destroys it through OnNcDestroy, so it must be
// allocated with new. Null is ignored. The button has no position until the next
// RepositionNcButtons.
void CUiControlBar::InsertNcButton(CUiBarNcAreaButton* pButton) {
  if (pButton != nullptr) m_arrNcButtons.push_back(pButton);
}

void CUiControlBar::RemoveAllNcButtons() {
  std::vector<CUiBarNcAreaButton*> buttons;
  // The list is emptied before the buttons are destroyed, so nothing that runs meanwhile can reach
  // a deleted button through m_arrNcButtons.
  buttons.swap(m_arrNcButtons);
  for (CUiBarNcAreaButton* b : buttons) b->OnNcDestroy();
}

void CUiControlBar::PaintNcButtons(CDC& dc) {
  for (CUiBarNcAreaButton* b : m_arrNcButtons)
    if (b->OnQueryVisibility()) b->OnNcAreaDraw(dc);
}

// ---------------------------------------------------------------- the buttons

CUiBarNcAreaButton::CUiBarNcAreaButton(CUiControlBar* pBar) : m_pBar(pBar), m_nState(0) {}

void CUiBarNcAreaButton::OnNcDestroy() { delete this; }

// Finds the caption that holds the button: rcWindow is the owning window in screen coordinates,
// rcCaption is relative to that window. Returns false when there is no such caption or it is
// empty, which also makes the button invisible. In a mini frame the caption counts as being on
// top.
bool CUiBarNcAreaButton::GetCaptionRects(CRect& rcCaption, CRect& rcWindow, bool& bCaptionOnTop) {
  rcCaption.SetRectEmpty();
  bCaptionOnTop = true;
  if (m_pBar == nullptr || m_pBar->m_hWnd == nullptr) return false;
  if (m_pBar->IsFloating() || m_pBar->IsSoleBarOfFloatingFrame()) {
    CFrameWnd* pFrame = m_pBar->GetParentFrame();
    auto* pMini = DYNAMIC_DOWNCAST(CUiMiniDockFrameWnd, pFrame);
    if (pMini == nullptr) return false;
    pMini->GetWindowRect(rcWindow);
    rcCaption = pMini->m_rcFrameCaption;
    return !rcCaption.IsRectEmpty();
  }
  m_pBar->GetWindowRect(rcWindow);
  bool shown = false;
  if (!m_pBar->QueryCaption(&bCaptionOnTop, &shown)) return false;
  rcCaption = m_pBar->m_rcCaption;
  return !rcCaption.IsRectEmpty();
}

void CUiBarNcAreaButton::OnNcAreaReposition(CUiBarNcAreaButton* pPrev) {
  CRect rcWindow;
  bool onTop = true;
  // m_rc receives the whole caption here and is then trimmed down to the button; without a caption
  // it becomes empty and can no longer be hit.
  if (!GetCaptionRects(m_rc, rcWindow, onTop)) {
    m_rc.SetRectEmpty();
    return;
  }
  if (onTop) {
    // For a caption of (4, 0, 196, 16) the trimmed rectangle is (6, 3, 194, 13), giving a 10 by 10
    // square that ends up at (183, 3, 193, 13). A second button moves 13 to the left, to (170, 3,
    // 180, 13), which leaves a gap of 3.
    m_rc.DeflateRect(2, 3);
    m_rc.left = m_rc.right - m_rc.Height();
    m_rc.OffsetRect(-1, 0);
    if (pPrev != nullptr) m_rc.OffsetRect(pPrev->m_rc.left - 3 - m_rc.right, 0);
  } else {
    // The same layout turned by a quarter: the square takes its side from the caption's width and
    // the buttons run from the top down.
    m_rc.DeflateRect(3, 2);
    m_rc.bottom = m_rc.top + m_rc.Width();
    m_rc.OffsetRect(0, 1);
    if (pPrev != nullptr) m_rc.OffsetRect(0, pPrev->m_rc.bottom + 3 - m_rc.top);
  }
}

bool CUiBarNcAreaButton::OnQueryVisibility() {
  if (m_pBar == nullptr || m_pBar->m_hWnd == nullptr || !m_pBar->IsVisible()) return false;
  CRect cap, wnd;
  bool onTop;
  return GetCaptionRects(cap, wnd, onTop);
}

void CUiBarNcAreaButton::OnNcAreaDraw(CDC&) {}

UINT CUiBarNcAreaButton::OnNcAreaHitTest(CPoint point) {
  if (m_rc.PtInRect(point)) {
    // Testing changes state: a hit sets Hover, a miss clears Hover and Pushed, and the next paint
    // shows the result. Pushed follows the live mouse buttons and needs the left one down alone.
    m_nState |= Hover;
    bool down = (::GetKeyState(VK_LBUTTON) & 0x8000) && !(::GetKeyState(VK_MBUTTON) & 0x8000) &&
                !(::GetKeyState(VK_RBUTTON) & 0x8000);
    if (down) m_nState |= Pushed;
    else m_nState &= ~Pushed;
    // Just a marker for "inside" that differs from HTCLIENT; the derived buttons replace it with
    // HTMINBUTTON.
    return HTNOWHERE;
  }
  m_nState &= ~(Hover | Pushed);
  return HTCLIENT;
}

HCURSOR CUiBarNcAreaButton::OnNcAreaQueryCursor(CPoint point) {
  return m_rc.PtInRect(point) ? ::LoadCursor(nullptr, IDC_ARROW) : nullptr;
}

bool CUiBarNcAreaButton::OnNcAreaClicked(CPoint point) { return m_rc.PtInRect(point) != FALSE; }
INT_PTR CUiBarNcAreaButton::OnToolHitTest(CPoint, TOOLINFO*) { return -1; }

bool CUiBarNcAreaButton::IsBarFloating() const { return m_pBar != nullptr && m_pBar->IsFloating(); }

bool CUiBarNcAreaButton::IsBarActive() const {
  if (m_pBar == nullptr) return false;
  // A floating bar counts as active when the focus is on its mini frame or on a window inside it;
  // a docked bar relies on its own Focused bit.
  if (IsBarFloating()) {
    CFrameWnd* pMini = m_pBar->GetParentFrame();
    HWND hFocus = ::GetFocus();
    return pMini != nullptr && hFocus != nullptr && (hFocus == pMini->m_hWnd || ::IsChild(pMini->m_hWnd, hFocus));
  }
  return (m_pBar->m_nNcState & CUiControlBar::Focused) != 0;
}

CFrameWnd* CUiBarNcAreaButton::GetDockingFrame() const { return m_pBar ? m_pBar->GetDockingFrame() : nullptr; }

void CUiBarNcAreaButton::DrawButton(CDC& dc, int nKind) {
  if (m_rc.IsRectEmpty()) return;
  const bool tracking = CUiPopupMenuWnd::IsAnyMenuOpen();
  const bool forMenu = (m_nState & DrawForMenu) != 0, disabled = (m_nState & Disabled) != 0;
  CaptionButtonDrawInfo info;
  info.m_pHelperSrc = this;
  info.m_rcItem = m_rc;
  info.m_nGlyph = nKind;
  // Highlights are suppressed for a disabled button, while any popup menu is open and when the
  // button is drawn for a menu, even though the state bits may still be set.
  info.m_bHover = (m_nState & Hover) && !disabled && !tracking && !forMenu;
  info.m_bPushed = (m_nState & Pushed) && !disabled && !tracking && !forMenu;
  info.m_bEnabled = !disabled;
  info.m_bOnFilledCaption = (m_pBar && !m_pBar->IsFixedSize()) || forMenu;
  info.m_bCaptionActive = IsBarActive();
  info.m_bFloatingFrame = IsBarFloating();
  GetPaintManager()->DrawCaptionButton(dc, info);
}

INT_PTR CUiBarNcAreaButton::FillToolInfo(TOOLINFO* pTI, LPCSTR lpszText) {
  if (pTI == nullptr || m_pBar == nullptr) return -1;
  CWnd* pWnd = CaptionWindow(m_pBar);
  CRect rcWnd, rcClient;
  pWnd->GetWindowRect(rcWnd);
  // The tooltip rectangle must be in the bar's client coordinates, because the bar is the tool's
  // window, so it goes through the screen. It can be negative: a button at (183, 3) in a window at
  // (100, 50) whose client area starts at (104, 67) becomes (179, -14).
  CRect rc = m_rc;
  rc.OffsetRect(rcWnd.TopLeft());
  m_pBar->ScreenToClient(rc);
  pTI->rect = rc;
  pTI->uId = (UINT_PTR)m_pBar->GetDlgCtrlID();
  pTI->hwnd = m_pBar->m_hWnd;
  size_t n = strlen(lpszText) + 1;
  // MFC releases a tooltip text with free(), so it needs a malloc copy and not the literal itself.
  // If the allocation fails, the text is left to be asked for by callback.
  char* copy = (char*)malloc(n);
  if (copy != nullptr) memcpy(copy, lpszText, n);
  pTI->lpszText = copy ? copy : LPSTR_TEXTCALLBACK;
  return pTI->uId;
}

// Expand: maximise or restore the bar in its row.
bool CUiBarNcAreaButtonExpand::OnQueryVisibility() {
  return CUiBarNcAreaButton::OnQueryVisibility() && !m_pBar->IsFixedSize() && !m_pBar->IsFloating();
}

void CUiBarNcAreaButtonExpand::OnNcAreaDraw(CDC& dc) {
  // Refreshed on each paint, since bars shown or hidden elsewhere in the row change whether there
  // is anything to expand over.
  if (m_pBar->IsSingleVisibleInRow(false, false)) m_nState |= Disabled;
  else m_nState &= ~Disabled;
  // Neighbours squeezed to their minimum mean the bar is already expanded, so the arrow is
  // reversed to offer the way back. The click handler and the tooltip use the same test.
  const bool expanded = m_pBar->AreRowNeighboursMinimal();
  int kind = m_pBar->IsDockedHorizontally() ? (expanded ? KindArrowRight : KindArrowLeft)
                                            : (expanded ? KindArrowDown : KindArrowUp);
  DrawButton(dc, kind);
}

UINT CUiBarNcAreaButtonExpand::OnNcAreaHitTest(CPoint point) {
  if (CUiBarNcAreaButton::OnNcAreaHitTest(point) == HTCLIENT) return HTCLIENT;
  return m_pBar->IsSingleVisibleInRow(false, false) ? HTCLIENT : HTMINBUTTON;
}

bool CUiBarNcAreaButtonExpand::OnNcAreaClicked(CPoint point) {
  if (!m_rc.PtInRect(point)) return false;
  // Alone in its row, the bar can neither grow nor shrink, so the click just gives it the focus
  // and counts as handled.
  if (m_pBar->IsSingleVisibleInRow(false, false)) {
    if (!(m_pBar->m_nNcState & CUiControlBar::Focused)) m_pBar->SetFocus();
    return true;
  }
  if (m_pBar->AreRowNeighboursMinimal()) {
    m_pBar->ContractInRow();
    return true;
  }
  m_pBar->ExpandInRow();
  m_pBar->SetFocus();
  return true;
}

INT_PTR CUiBarNcAreaButtonExpand::OnToolHitTest(CPoint, TOOLINFO* pTI) {
  return FillToolInfo(pTI, m_pBar->AreRowNeighboursMinimal() ? "Contract" : "Expand");
}

// Close: hides the bar.
bool CUiBarNcAreaButtonClose::OnQueryVisibility() {
  // Resizable bars have this button whether docked or floating; a fixed-size bar has it only while
  // floating.
  return CUiBarNcAreaButton::OnQueryVisibility() && (!m_pBar->IsFixedSize() || m_pBar->IsFloating());
}

void CUiBarNcAreaButtonClose::OnNcAreaDraw(CDC& dc) { DrawButton(dc, KindClose); }

UINT CUiBarNcAreaButtonClose::OnNcAreaHitTest(CPoint point) {
  return CUiBarNcAreaButton::OnNcAreaHitTest(point) == HTCLIENT ? HTCLIENT : HTMINBUTTON;
}

bool CUiBarNcAreaButtonClose::OnNcAreaClicked(CPoint point) {
  if (!m_rc.PtInRect(point)) return false;
  // Hides the bar at once, without delayed layout, and does not destroy it. The click counts as
  // handled even if there is no docking frame.
  if (CFrameWnd* pFrame = m_pBar->GetDockingFrame()) pFrame->ShowControlBar(m_pBar, FALSE, FALSE);
  return true;
}

INT_PTR CUiBarNcAreaButtonClose::OnToolHitTest(CPoint, TOOLINFO* pTI) { return FillToolInfo(pTI, "关闭"); }

// Menu: the options menu of a floating tool bar.
bool CUiBarNcAreaButtonMenu::OnQueryVisibility() {
  return CUiBarNcAreaButton::OnQueryVisibility() && m_pBar->IsFixedSize() && m_pBar->IsFloating();
}

void CUiBarNcAreaButtonMenu::OnNcAreaDraw(CDC& dc) { DrawButton(dc, KindArrowDown); }

UINT CUiBarNcAreaButtonMenu::OnNcAreaHitTest(CPoint point) {
  return CUiBarNcAreaButton::OnNcAreaHitTest(point) == HTCLIENT ? HTCLIENT : HTMINBUTTON;
}

bool CUiBarNcAreaButtonMenu::OnNcAreaClicked(CPoint point) {
  if (!m_rc.PtInRect(point)) return false;
  // In help mode the click is swallowed and no menu opens.
  if (CUiControlBar::IsFrameInHelpMode(m_pBar)) return true;
  CFrameWnd* pFrame = GetDockingFrame();
  if (pFrame == nullptr) return false;
  auto* pMenu = new CUiPopupMenuWnd;
  if (!pMenu->CreateEmpty(pFrame->m_hWnd)) {
    delete pMenu;
    return false;
  }
  CUiPopupMenuEventData event(CUiPopupMenuEventData::kMenuCaptionButton, pMenu, m_pBar, CPoint(-1, -1),
                              WM_NCLBUTTONDOWN, this);
  // Handlers get the empty menu first. If one returns true, the default submenu is skipped; the
  // second notification follows in either case, so the finished menu can still be changed.
  if (!event.Notify(false)) {
    auto* pSub = new CUiPopupMenuWnd;
    // Once inserted, the submenu belongs to pMenu, so it is deleted here only when creation or
    // insertion failed.
    if (pSub->CreateEmpty(pFrame->m_hWnd) && pMenu->InsertSubMenu(pSub, -1, "显示/隐藏")) {
      // If filling fails or yields no items, the entry just added is removed again, so that no
      // empty submenu is offered.
      if (!FillBarsPopupMenu(pFrame, pSub, CUiPopupMenuEventData::kMenuCaptionButtonBars, m_pBar, WM_NCLBUTTONDOWN,
                             this) ||
          pSub->GetItemCount() == 0)
        pMenu->RemoveItem(pMenu->GetItemCount() - 1);
    } else {
      delete pSub;
    }
  }
  event.Notify(true);
  // A menu that is still empty after both notifications is not shown; it is deleted and the click
  // is reported as unhandled.
  if (pMenu->GetItemCount() > 0) {
    // The button's rectangle on the screen, through the window whose caption holds it.
    CRect rcWnd;
    CaptionWindow(m_pBar)->GetWindowRect(rcWnd);
    CRect rc = m_rc;
    rc.OffsetRect(rcWnd.TopLeft());
    rc.InflateRect(1, 1);
    pFrame->SetFocus();
    // After a successful Track the menu is no longer deleted here; if it fails, pMenu is still
    // ours and is freed below.
    if (pMenu->Track(0x0824, rc.CenterPoint().x, rc.CenterPoint().y, &rc)) return true;
  }
  delete pMenu;
  return false;
}

INT_PTR CUiBarNcAreaButtonMenu::OnToolHitTest(CPoint, TOOLINFO* pTI) { return FillToolInfo(pTI, "配置..."); }
