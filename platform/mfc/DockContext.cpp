/*
 * Lets the user drag or resize a control bar with the mouse in a message loop of its own, showing
 * an outline drawn by inverting screen pixels. The start methods prepare rectangles for each
 * possible shape and enter Track, which feeds mouse moves to Move or Stretch and the release of
 * the button to EndDrag or EndResize. Moves and keys only update rectangles and the side under the
 * drag; the bar itself is docked or floated after CancelLoop has removed the outline and given
 * back the capture, the screen lock and the device context. The last docked and floating places
 * outlive the loop, so that ToggleDocking can switch between them.
 */
#include "mfc/DockContext.h"

#include "mfc/MiniDockFrameWnd.h"

namespace {

const int kFloatEdge = 3;  // the drag rectangle's thickness where the bar would float

// The frame a bar of the given size floats in, placed with its client at the bar's corner.
CRect FloatingFrameRect(const CRect& rectBar) {
  // The rectangle grows outwards from the client area, so the frame's corner lies above and to the
  // left of the bar's corner.
  CRect rect(rectBar);
  // The window edge is what a captioned window gets when it is made.
  ::AdjustWindowRectEx(rect, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE);
  return rect;
}

}  // namespace

// A dock id of 0 means no docked place is known yet, and a float position of (-1, -1) means no
// floating one; ToggleDocking tests for both.
CDockContext::CDockContext(CControlBar* pBar)
    : m_ptLast(0, 0), m_rectLast(0, 0, 0, 0), m_sizeLast(0, 0), m_dwOverDockStyle(0), m_dwDockStyle(0),
      m_dwStyle(0), m_bFlip(FALSE), m_bForceFrame(FALSE), m_hDC(nullptr), m_bDragging(FALSE), m_nHitTest(0),
      m_rectRequestedSize(0, 0, 0, 0), m_rectActualSize(0, 0, 0, 0), m_sizeFrameBorders(0, 0), m_pBar(pBar),
      m_pDockSite(pBar->m_pDockSite), m_uMRUDockID(0), m_rectMRUDockPos(0, 0, 0, 0), m_dwMRUFloatStyle(0),
      m_ptMRUFloatPos(-1, -1), m_bLockedDesktop(FALSE) {}

// Gives back the screen lock and device context if the tracker is destroyed while a loop still
// holds them; a leftover lock would keep windows from repainting.
CDockContext::~CDockContext() {
  if (m_bLockedDesktop) ::LockWindowUpdate(nullptr);
  if (m_hDC != nullptr) ::ReleaseDC(nullptr, m_hDC);
}

void CDockContext::InitLoop() {
  // An empty last rectangle tells DrawFocusRect that there is no outline to erase before the first
  // one.
  m_rectLast.SetRectEmpty();
  m_sizeLast = CSize(0, 0);
  m_bFlip = FALSE;
  m_bForceFrame = FALSE;
  // Windows repainting under the outline would wipe parts of it away.
  if (!m_bLockedDesktop) m_bLockedDesktop = ::LockWindowUpdate(::GetDesktopWindow());
  if (m_hDC == nullptr) m_hDC = ::GetDC(nullptr);
}

void CDockContext::StartDrag(CPoint pt) {
  m_pDockSite = m_pBar->GetDockingFrame();
  if (m_pDockSite == nullptr) return;
  m_dwDockStyle = m_pBar->m_dwDockStyle;
  m_dwStyle = m_pBar->m_dwStyle & CBRS_ALIGN_ANY;
  // The dynamic-size bit is kept only for a bar that floats already; EndDrag uses it to keep such
  // a bar lying.
  if (m_pBar->IsFloating()) m_dwStyle = m_pBar->m_dwStyle & (CBRS_ALIGN_ANY | CBRS_SIZE_DYNAMIC);
  m_bDragging = TRUE;
  InitLoop();

  // Both shapes start at the bar's corner; the cursor is kept inside the shape it drags.
  CRect rect;
  m_pBar->GetWindowRect(rect);
  m_ptLast = pt;
  CSize sizeHorz = m_pBar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
  CSize sizeVert = m_pBar->CalcDynamicLayout(-1, LM_VERTDOCK);
  m_rectDragHorz = CRect(rect.TopLeft(), sizeHorz);
  m_rectDragVert = CRect(rect.TopLeft(), sizeVert);
  // A shape that ends before the cursor is shifted until the cursor is at its middle. An upright
  // shape from 100 to 130 with the cursor at 250 moves by 250 - 130 + 15 = 135, to 235 to 265.
  for (CRect* r : {&m_rectDragHorz, &m_rectDragVert}) {
    if (pt.x >= r->right) r->OffsetRect(pt.x - r->right + r->Width() / 2, 0);
    if (pt.y >= r->bottom) r->OffsetRect(0, pt.y - r->bottom + r->Height() / 2);
  }
  m_rectFrameDragHorz = FloatingFrameRect(m_rectDragHorz);
  m_rectFrameDragVert = FloatingFrameRect(m_rectDragVert);
  // A floating bar drags its frame as it is.
  if (m_pBar->IsFloating()) {
    CWnd* pFrame = m_pBar->GetParentFrame();
    if (pFrame != nullptr) {
      pFrame->GetWindowRect(m_rectFrameDragHorz);
      m_rectFrameDragVert = m_rectFrameDragHorz;
    }
  }
  // The side has to be known before the first outline is drawn, since it decides both shape and
  // thickness.
  m_dwOverDockStyle = CanDock();
  DrawFocusRect();
  // Track does not return until the drag is over, so the bar may already have a new place after
  // this call.
  Track();
}

// All four rectangles move together, whichever is shown, so a change of side or a press of Shift
// can switch shape without working out positions again.
void CDockContext::Move(CPoint pt) {
  CPoint offset = pt - m_ptLast;
  m_rectDragHorz.OffsetRect(offset);
  m_rectDragVert.OffsetRect(offset);
  m_rectFrameDragHorz.OffsetRect(offset);
  m_rectFrameDragVert.OffsetRect(offset);
  m_ptLast = pt;
  m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
  DrawFocusRect();
}

void CDockContext::StartResize(int nHitTest, CPoint pt) {
  // Only the four straight edges are followed; a corner starts nothing.
  if (nHitTest != HTLEFT && nHitTest != HTRIGHT && nHitTest != HTTOP && nHitTest != HTBOTTOM) return;
  if (!m_pBar->IsFloating() || !(m_pBar->m_dwStyle & CBRS_SIZE_DYNAMIC)) return;
  m_pDockSite = m_pBar->GetDockingFrame();
  CWnd* pFrame = m_pBar->GetParentFrame();
  if (m_pDockSite == nullptr || pFrame == nullptr) return;
  m_dwDockStyle = m_pBar->m_dwDockStyle;
  m_dwStyle = CBRS_ALIGN_TOP | CBRS_SIZE_DYNAMIC;  // a resized bar floats lying, at its own size
  m_bDragging = FALSE;
  InitLoop();
  m_nHitTest = nHitTest;
  m_ptLast = pt;
  m_pBar->GetWindowRect(m_rectActualSize);
  m_rectRequestedSize = m_rectActualSize;
  pFrame->GetWindowRect(m_rectFrameDragHorz);
  m_rectFrameDragVert = m_rectFrameDragHorz;
  // Kept so that Stretch can build a frame around any new bar size. A 210x60 frame around a 200x30
  // bar gives 10x30.
  m_sizeFrameBorders = m_rectFrameDragHorz.Size() - m_rectActualSize.Size();
  m_dwOverDockStyle = 0;
  DrawFocusRect();
  Track();
}

// The requested rectangle follows the mouse exactly, while the actual one takes the size the bar's
// layout returns. Keeping them apart lets small moves add up even when the layout does not change
// for each of them.
void CDockContext::Stretch(CPoint pt) {
  const CPoint offset = pt - m_ptLast;
  m_ptLast = pt;
  const bool across = m_nHitTest == HTLEFT || m_nHitTest == HTRIGHT;
  switch (m_nHitTest) {
    case HTLEFT: m_rectRequestedSize.left += offset.x; break;
    case HTRIGHT: m_rectRequestedSize.right += offset.x; break;
    case HTTOP: m_rectRequestedSize.top += offset.y; break;
    default: m_rectRequestedSize.bottom += offset.y; break;
  }
  // The dragged edge can cross the opposite one, which would give a negative length.
  const int length = max(0, across ? m_rectRequestedSize.Width() : m_rectRequestedSize.Height());
  // LM_LENGTHY tells the layout that the length is a height, as it is when the top or bottom edge
  // is dragged.
  const CSize size = m_pBar->CalcDynamicLayout(length, LM_HORZ | (across ? 0 : LM_LENGTHY));
  // The dragged edge follows the mouse; the caption stays where it is unless the top edge moves.
  CRect frame = m_rectFrameDragHorz;
  const CSize frameSize = size + m_sizeFrameBorders;
  // The edge opposite the dragged one stays fixed. For a frame from 100 to 310 and a new frame
  // width of 170, dragging the left edge puts it at 310 - 170 = 140.
  if (m_nHitTest == HTLEFT) frame.left = frame.right - frameSize.cx;
  else frame.right = frame.left + frameSize.cx;
  if (m_nHitTest == HTTOP) frame.top = frame.bottom - frameSize.cy;
  else frame.bottom = frame.top + frameSize.cy;
  // A frame that would leave the desktop keeps its last size.
  CRect desk, inside;
  ::GetWindowRect(::GetDesktopWindow(), desk);
  // Only a frame with no part on the desktop is refused; one that is partly outside passes.
  if (!inside.IntersectRect(desk, frame)) return;
  // The bar's offset inside its frame has to be taken before both rectangles are overwritten.
  const CPoint inset = m_rectActualSize.TopLeft() - m_rectFrameDragHorz.TopLeft();
  m_rectFrameDragHorz = m_rectFrameDragVert = frame;
  m_rectActualSize = CRect(frame.TopLeft() + inset, size);
  DrawFocusRect();
}

// Returns the side found for the first shape that fits, or 0 to float. A style without orientation
// bits counts as lying. Each shape is tried only on the sides of its own orientation that the bar
// allows.
DWORD CDockContext::CanDock() {
  // The bar's own shape first, then the other one.
  // Shift held turns the bar the other way first.
  const bool horzFirst = ((m_dwStyle & CBRS_ORIENT_HORZ) != 0 || (m_dwStyle & CBRS_ORIENT_ANY) == 0) != (m_bFlip != FALSE);
  DWORD dw = 0;
  CDockBar* pDockBar = nullptr;
  if (horzFirst && (m_dwDockStyle & CBRS_ORIENT_HORZ))
    dw = m_pDockSite->CanDock(m_rectDragHorz, m_dwDockStyle & CBRS_ORIENT_HORZ, &pDockBar);
  else if (!horzFirst && (m_dwDockStyle & CBRS_ORIENT_VERT))
    dw = m_pDockSite->CanDock(m_rectDragVert, m_dwDockStyle & CBRS_ORIENT_VERT, &pDockBar);
  // With Shift held there is no second try: a lying bar is then tested only upright, and floats if
  // no upright side takes it.
  if (dw == 0 && !m_bFlip) {
    if (horzFirst && (m_dwDockStyle & CBRS_ORIENT_VERT))
      dw = m_pDockSite->CanDock(m_rectDragVert, m_dwDockStyle & CBRS_ORIENT_VERT, &pDockBar);
    else if (!horzFirst && (m_dwDockStyle & CBRS_ORIENT_HORZ))
      dw = m_pDockSite->CanDock(m_rectDragHorz, m_dwDockStyle & CBRS_ORIENT_HORZ, &pDockBar);
  }
  return dw;
}

CDockBar* CDockContext::GetDockBar(DWORD dwOverDockStyle) {
  static const struct {
    DWORD side;
    UINT id;
  } kBars[] = {{CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP},
               {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM},
               {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT},
               {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT}};
  // The first matching side wins, and a style without a side bit gives null, which EndDrag checks
  // for.
  for (const auto& b : kBars)
    if (dwOverDockStyle & b.side) return (CDockBar*)m_pDockSite->GetControlBar(b.id);
  return nullptr;
}

void CDockContext::DrawFocusRect(BOOL bRemoveRect) {
  CRect rect;
  CSize size;
  if (bRemoveRect) {
    rect.SetRectEmpty();
  } else if (m_dwOverDockStyle != 0) {
    rect = (m_dwOverDockStyle & CBRS_ORIENT_HORZ) ? m_rectDragHorz : m_rectDragVert;
    size = CSize(1, 1);
  } else {
    rect = FloatsUpright() ? m_rectFrameDragVert : m_rectFrameDragHorz;
    size = CSize(kFloatEdge, kFloatEdge);
  }
  // Redrawing an unchanged outline would only flicker. The thickness is compared too, because a
  // change between docking and floating can matter even when the rectangle is the same.
  if (rect == m_rectLast && size == m_sizeLast) return;
  // Inverting twice restores the screen: the old frame goes, the new one comes.
  auto invertFrame = [this](const CRect& r, CSize s) {
    // The side strips leave out the corners that the top and bottom strips cover, since a corner
    // inverted twice would disappear. At 40 high with an edge of 3, the sides are 34 high.
    if (r.IsRectEmpty() || m_hDC == nullptr) return;
    ::PatBlt(m_hDC, r.left, r.top, r.Width(), s.cy, DSTINVERT);
    ::PatBlt(m_hDC, r.left, r.bottom - s.cy, r.Width(), s.cy, DSTINVERT);
    ::PatBlt(m_hDC, r.left, r.top + s.cy, s.cx, r.Height() - 2 * s.cy, DSTINVERT);
    ::PatBlt(m_hDC, r.right - s.cx, r.top + s.cy, s.cx, r.Height() - 2 * s.cy, DSTINVERT);
  };
  invertFrame(m_rectLast, m_sizeLast);
  invertFrame(rect, size);
  m_rectLast = rect;
  m_sizeLast = size;
}

void CDockContext::OnKey(int nChar, BOOL bDown) {
  if (nChar == VK_CONTROL) {
    // A held key repeats its key-down message; only a real change of state goes on to a new dock
    // test.
    if (m_bForceFrame == bDown) return;
    m_bForceFrame = bDown;
  } else if (nChar == VK_SHIFT) {
    if (m_bFlip == bDown) return;
    m_bFlip = bDown;
  } else {
    return;
  }
  // The outline has to change at once, even if the mouse does not move after the key.
  m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
  DrawFocusRect();
}

BOOL CDockContext::FloatsUpright() const { return ((m_dwStyle & CBRS_ORIENT_VERT) != 0) != (m_bFlip != FALSE); }

// The outline is erased first, while the device context is still held and the lock still keeps
// other windows from painting. The drag rectangles and the side found stay as they are, because
// EndDrag reads them afterwards. Each resource is checked before release, so a second call does no
// harm.
void CDockContext::CancelLoop() {
  DrawFocusRect(TRUE);
  if (::GetCapture() == m_pBar->m_hWnd) ::ReleaseCapture();
  if (m_bLockedDesktop) {
    ::LockWindowUpdate(nullptr);
    m_bLockedDesktop = FALSE;
  }
  if (m_hDC != nullptr) {
    ::ReleaseDC(nullptr, m_hDC);
    m_hDC = nullptr;
  }
  m_bDragging = FALSE;
  m_nHitTest = 0;
}

// Returns TRUE only when the button was released and the drop or resize was carried out; every
// other way out cancels.
BOOL CDockContext::Track() {
  HWND hBar = m_pBar->m_hWnd;
  // Another window's drag or menu goes on undisturbed.
  if (::GetCapture() != nullptr && ::GetCapture() != hBar) {
    CancelLoop();
    return FALSE;
  }
  ::SetCapture(hBar);
  // If another window takes the capture, the loop ends and the drag is cancelled.
  while (::GetCapture() == hBar) {
    MSG msg;
    // GetMessage has taken WM_QUIT off the queue, so it is posted again for the application's main
    // loop to see.
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage((int)msg.wParam);
      break;
    }
    switch (msg.message) {
      case WM_LBUTTONUP:
        if (m_bDragging) EndDrag();
        else EndResize();
        return TRUE;
      // While the mouse is captured, the point can lie left of or above the window, so both halves
      // are read as signed: 0xFFF6 is -10, not 65526.
      case WM_MOUSEMOVE: {
        // The button went up where the loop did not see it (a quick click reaches the window
        // under the mouse before the loop takes the capture): nothing is dragged.
        if (!(msg.wParam & MK_LBUTTON)) {
          CancelLoop();
          return FALSE;
        }
        // Where the mouse is, from the message itself: posted moves carry their own point.
        POINT pt = {(short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam)};
        ::ClientToScreen(msg.hwnd, &pt);
        if (m_bDragging) Move(pt);
        else Stretch(pt);
        break;
      }
      // Keys are used up here and not dispatched, so the focused window does not react to them
      // during a drag.
      case WM_KEYDOWN:
      case WM_KEYUP:
        if (msg.wParam == VK_ESCAPE) {
          CancelLoop();
          return FALSE;
        }
        if (m_bDragging) OnKey((int)msg.wParam, msg.message == WM_KEYDOWN);
        break;
      case WM_RBUTTONDOWN:
        CancelLoop();
        return FALSE;
      // Everything else is dispatched, so timers and other windows' messages keep being handled
      // while the loop runs.
      default:
        ::DispatchMessage(&msg);
        break;
    }
  }
  CancelLoop();
  return FALSE;
}

// The place is stored in the dock bar's client coordinates, so it still holds after the frame has
// moved. A bar in a floating dock bar leaves the earlier docked place as it was.
void CDockContext::RememberDockedPlace() {
  if (m_pBar->m_pDockBar == nullptr || m_pBar->m_pDockBar->m_bFloating) return;
  UINT uID = (UINT)::GetDlgCtrlID(m_pBar->m_pDockBar->m_hWnd);
  if (AfxDockBarSide(uID) == 0) return;
  m_uMRUDockID = uID;
  m_pBar->GetWindowRect(m_rectMRUDockPos);
  m_pBar->m_pDockBar->ScreenToClient(m_rectMRUDockPos);
}

void CDockContext::EndDrag() {
  // The loop must be over before any window is moved, because the lock would hold back its
  // painting.
  CancelLoop();
  if (m_dwOverDockStyle != 0) {
    CDockBar* pDockBar = GetDockBar(m_dwOverDockStyle);
    if (pDockBar == nullptr) return;
    CRect rect = (m_dwOverDockStyle & CBRS_ORIENT_VERT) ? m_rectDragVert : m_rectDragHorz;
    m_uMRUDockID = (UINT)::GetDlgCtrlID(pDockBar->m_hWnd);
    // The remembered copy is converted to client coordinates, while the rectangle handed to the
    // frame stays in screen coordinates.
    m_rectMRUDockPos = rect;
    pDockBar->ScreenToClient(m_rectMRUDockPos);
    m_pDockSite->DockControlBar(m_pBar, pDockBar, &rect);
    m_pDockSite->RecalcLayout();
    return;
  }
  // This has to come before floating, which takes the bar out of the dock bar being remembered.
  RememberDockedPlace();
  const bool vert = FloatsUpright() && !(m_dwStyle & CBRS_SIZE_DYNAMIC);
  m_dwMRUFloatStyle = (vert ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP) | (m_dwDockStyle & CBRS_FLOAT_MULTI);
  m_ptMRUFloatPos = (vert ? m_rectFrameDragVert : m_rectFrameDragHorz).TopLeft();
  m_pDockSite->FloatControlBar(m_pBar, m_ptMRUFloatPos, m_dwMRUFloatStyle);
}

// The width is committed even after a top or bottom drag, because the fitted size already holds
// the width that goes with the chosen height. LM_COMMIT makes it the width that
// CDockBar::CalcFixedLayout later asks a floating bar for.
CPoint CDockContext::CommitResize() {
  const int width = m_rectActualSize.Width();
  const CPoint at = m_rectFrameDragHorz.TopLeft();
  CancelLoop();
  m_pBar->CalcDynamicLayout(width, LM_HORZ | LM_COMMIT);
  return at;
}

void CDockContext::EndResize() {
  const CPoint at = CommitResize();
  m_pDockSite->FloatControlBar(m_pBar, at, CBRS_ALIGN_TOP | (m_dwDockStyle & CBRS_FLOAT_MULTI) | CBRS_SIZE_DYNAMIC);
}

void CDockContext::ToggleDocking() {
  m_pDockSite = m_pBar->GetDockingFrame();
  if (m_pDockSite == nullptr) return;
  if (m_pBar->IsFloating()) {
    // The float place is kept for the way back; then the bar returns to where it was docked
    // last, or to the first side it may use.
    if (CWnd* pMini = m_pBar->GetParentFrame()) {
      CRect rect;
      pMini->GetWindowRect(rect);
      m_ptMRUFloatPos = rect.TopLeft();
      // The alignment of the floating dock bar shows which way the bar lay, so it can float the
      // same way next time.
      if (m_pBar->m_pDockBar != nullptr) m_dwMRUFloatStyle = m_pBar->m_pDockBar->m_dwStyle & CBRS_ALIGN_ANY;
    }
    if (m_uMRUDockID != 0) {
      CDockBar* pDockBar = (CDockBar*)m_pDockSite->GetControlBar(m_uMRUDockID);
      if (pDockBar != nullptr) {
        // Works on a copy, because ClientToScreen changes the rectangle and the stored one has to
        // stay in client coordinates.
        CRect rect = m_rectMRUDockPos;
        pDockBar->ClientToScreen(rect);
        m_pDockSite->DockControlBar(m_pBar, pDockBar, &rect);
        m_pDockSite->RecalcLayout();
        return;
      }
    }
    m_pDockSite->DockControlBar(m_pBar);
    m_pDockSite->RecalcLayout();
    return;
  }
  RememberDockedPlace();
  CPoint ptFloat = m_ptMRUFloatPos;
  if (ptFloat.x < 0 || ptFloat.y < 0) {
    // Never floated: the frame comes up where the bar is.
    CRect rect;
    m_pBar->GetWindowRect(rect);
    ptFloat = FloatingFrameRect(rect).TopLeft();
  }
  m_ptMRUFloatPos = ptFloat;
  // A style of 0 means none has been remembered, so the bar floats lying.
  m_pDockSite->FloatControlBar(m_pBar, ptFloat, m_dwMRUFloatStyle != 0 ? m_dwMRUFloatStyle : CBRS_ALIGN_TOP);
}
