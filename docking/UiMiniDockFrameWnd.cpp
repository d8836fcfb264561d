// The floating frame of a bar: its own thin border and small caption, caption buttons, live
// resizing within the work area, and the caption kept reachable on screen.
#include "docking/UiMiniDockFrameWnd.h"

#include <algorithm>

#include "docking/PaintManager.h"
#include "docking/UiBarNcAreaButton.h"
#include "docking/UiBarsPopupMenu.h"
#include "docking/UiBufferedDC.h"
#include "docking/UiDockBar.h"
#include "docking/UiDynControlBar.h"
#include "docking/UiPopupMenuWnd.h"

// Floats one bar inside a window whose border and caption are non-client space measured,
// hit-tested and painted by this code instead of the system. WindowProc is the hub: WM_NCCALCSIZE
// reserves the space, WM_NCHITTEST goes through HitTestFrame, and WM_NCPAINT runs PaintFrame,
// which refreshes the caption rectangles before drawing. A press on the border enters
// StartResizing, a nested message loop in which captured mouse moves reach ResizeStep until
// StopResizing clears m_nResizeHit. That field doubles as the "resize in progress" state that
// layout, hover tracking and position correction consult. Where the held bar is a CUiControlBar it
// supplies the caption buttons; for other bars the frame draws and handles one close button
// itself.
IMPLEMENT_DYNCREATE(CUiMiniDockFrameWnd, CMiniDockFrameWnd)

namespace {

int FrameX() { return ::GetSystemMetrics(SM_CXFRAME); }
int FrameY() { return ::GetSystemMetrics(SM_CYFRAME); }
int CaptionY() { return ::GetSystemMetrics(SM_CYSMCAPTION); }

// Re-entrancy guards shared by every frame of this class: moving or sizing the window inside
// ResizeStep or the caption correction sends further messages that could lead straight back into
// the same code.
bool g_bInResizeStep = false;
bool g_bInCaptionFix = false;

}  // namespace

CUiMiniDockFrameWnd::CUiMiniDockFrameWnd()
    : m_bCloseHover(false), m_ptLastResize(-1, -1), m_nResizeHit(0) {}

BOOL CUiMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle) {
  if (!CMiniDockFrameWnd::Create(pParent, dwBarStyle)) return FALSE;
  // The base creates a captioned window, so the system caption and sizing border are taken off
  // afterwards. WM_WINDOWPOSCHANGING repeats this removal with the same masks and must be kept in
  // step with it.
  ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0, 0);
  ModifyStyleEx(0x20181, 0, 0);
  // SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE again, so the client area is recomputed
  // for the stripped styles. Without it the old non-client metrics would stay in effect.
  SetWindowPos(nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // The bar is docked into the frame after creation, so placing its caption buttons waits for this
  // one-shot timer.
  SetTimer(kTimerCreated, 1, nullptr);
  // Enabling tool tips makes the class library call OnToolHitTest, which is used here as the hook
  // that feeds m_ctrlCaptionTips.
  EnableToolTips(TRUE);
  if (m_ctrlCaptionTips.Create(this)) m_ctrlCaptionTips.Activate(TRUE);
  return TRUE;
}

// Exact inverse of the WM_NCCALCSIZE handler; change both together or layout and real client size
// drift apart. With a border of 4 and a caption of 20, a 200 x 100 client becomes a 208 x 128
// window.
void CUiMiniDockFrameWnd::CalcWindowRect(LPRECT lpClientRect, UINT) {
  CRect& rc = *reinterpret_cast<CRect*>(lpClientRect);
  rc.InflateRect(FrameX(), FrameY());
  rc.top -= CaptionY();
}

// Takes the first child window of the dock bar as the held bar. The permanent handle map is used,
// so a child without a lasting C++ object gives null, as does an empty dock bar; callers must
// handle both.
CControlBar* CUiMiniDockFrameWnd::GetHeldBar() const {
  if (m_wndDockBar.m_hWnd == nullptr) return nullptr;
  HWND h = ::GetWindow(m_wndDockBar.m_hWnd, GW_CHILD);
  return h ? DYNAMIC_DOWNCAST(CControlBar, CWnd::FromHandlePermanent(h)) : nullptr;
}

// Null both when no bar is held and when the held bar is a plain class library bar; the callers
// treat null as "the frame draws its own close button".
CUiControlBar* CUiMiniDockFrameWnd::GetFrameworkBar() const {
  return DYNAMIC_DOWNCAST(CUiControlBar, GetHeldBar());
}

// Both rectangles are relative to the window's top-left corner, the coordinates of a window DC, so
// screen points must have the window origin subtracted before testing. With width 208, border 4
// and a small button width of 19, the caption spans x 4 to 204 and the close button 185 to 201.
void CUiMiniDockFrameWnd::RecalcCaptionRects() {
  CRect rc;
  GetWindowRect(rc);
  m_rcFrameCaption.SetRect(FrameX(), FrameY(), rc.Width() - FrameX(), FrameY() + ::GetSystemMetrics(SM_CYSMSIZE));
  m_rcCloseButton.SetRect(m_rcFrameCaption.right - ::GetSystemMetrics(SM_CXSMSIZE), m_rcFrameCaption.top + 2,
                          m_rcFrameCaption.right - 3, m_rcFrameCaption.bottom - 2);
}

void CUiMiniDockFrameWnd::RecalcLayout(BOOL bNotify) {
  // Sizing the window below sends WM_SIZE, whose base handling can ask for a layout again; the
  // flag stops that recursion.
  if (m_bInRecalcLayout || m_hWnd == nullptr) return;
  CMiniDockFrameWnd::RecalcLayout(bNotify);
  // The class library sized the frame for a captioned window; ours is drawn by us.
  CRect rc(0, 0, 32767, 32767);
  m_bInRecalcLayout = TRUE;
  // The query pass moves nothing; it shrinks the huge rectangle to what the bars want. After the
  // shift to the origin and CalcWindowRect, just the size of rc is meaningful, since its left and
  // top have become negative.
  RepositionBars(0, 0xffff, AFX_IDW_PANE_FIRST, reposQuery, &rc, &rc, FALSE);
  rc.OffsetRect(-rc.left, -rc.top);
  CalcWindowRect(rc);
  CRect now;
  GetWindowRect(now);
  // During a resize the user's drag decides the size, so the frame keeps its rectangle and the
  // bars are merely laid out inside it.
  if (now.Size() != rc.Size() && m_nResizeHit == 0)
    SetWindowPos(nullptr, 0, 0, rc.Width(), rc.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RepositionBars(0, 0xffff, AFX_IDW_PANE_FIRST);
  m_bInRecalcLayout = FALSE;
  RecalcCaptionRects();
}

CRect CUiMiniDockFrameWnd::GetWorkArea() const {
  CRect rc;
  GetWindowRect(rc);
  return CUiPaintManager::GetMonitorAreas(rc).m_rcWork;
}

// Takes a screen point and returns a hit code. Corner zones reach one caption height along each
// border: with border 4 and caption 20, a point 2 right and 10 down from the corner is HTTOPLEFT,
// while 2 right and 50 down is HTLEFT.
UINT CUiMiniDockFrameWnd::HitTestFrame(CPoint pt) {
  CRect rc;
  GetWindowRect(rc);
  if (!rc.PtInRect(pt)) return HTNOWHERE;
  const int x = pt.x - rc.left, y = pt.y - rc.top, w = rc.Width(), h = rc.Height();
  const int fx = FrameX(), fy = FrameY(), c = CaptionY();
  UINT hit = HTCLIENT;
  if (x < fx) hit = y < c ? HTTOPLEFT : y >= h - c ? HTBOTTOMLEFT : HTLEFT;
  else if (x >= w - fx) hit = y < c ? HTTOPRIGHT : y >= h - c ? HTBOTTOMRIGHT : HTRIGHT;
  else if (y < fy) hit = x < c ? HTTOPLEFT : x >= w - c ? HTTOPRIGHT : HTTOP;
  else if (y >= h - fy) hit = x < c ? HTBOTTOMLEFT : x >= w - c ? HTBOTTOMRIGHT : HTBOTTOM;
  else if (y < fy + c) hit = HTCAPTION;
  CUiControlBar* pBar = GetFrameworkBar();
  if (pBar != nullptr) {
    // The bar's caption buttons win over the frame zones; HTCLIENT from the bar means that no
    // button was hit. The hover bit left in m_nNcState is what WM_NCLBUTTONUP later reads to
    // decide whether a release is a button click.
    UINT b = pBar->HitTestNcButtons(pt.x, pt.y);
    if (b != HTCLIENT) {
      pBar->m_nNcState |= CUiControlBar::NcButtonHover;
      return b;
    }
    pBar->m_nNcState &= ~CUiControlBar::NcButtonHover;
    // A fixed-size bar has one free dimension at a time, so corners act as the top or bottom edge.
    // ResizeStep applies the same mapping.
    if (pBar->IsFixedSize()) {
      if (hit == HTTOPLEFT || hit == HTTOPRIGHT) hit = HTTOP;
      if (hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT) hit = HTBOTTOM;
    }
  }
  return hit;
}

void CUiMiniDockFrameWnd::PaintFrame() {
  CRect rcWnd, rcClient;
  GetWindowRect(rcWnd);
  GetClientRect(rcClient);
  ClientToScreen(rcClient);
  rcClient.OffsetRect(-rcWnd.TopLeft());
  rcWnd.OffsetRect(-rcWnd.TopLeft());
  RecalcCaptionRects();
  CWindowDC wdc(this);
  // The client area is cut out of the window DC so that copying the buffer back does not paint
  // over the bars.
  wdc.ExcludeClipRect(&rcClient);
  CUiPaintManager* pm = GetPaintManager();
  CUiBufferedDC dc(&wdc, &rcWnd, CUiBufferedDC::kBuffer | CUiBufferedDC::kFillBackground);
  CUiControlBar* pBar = GetFrameworkBar();
  DockingFrameDrawInfo frame;
  frame.m_pHelperSrc = this;
  frame.m_rcWindow = rcWnd;
  frame.m_rcClient = rcClient;
  frame.m_bFloating = true;
  frame.m_bSideBar = pBar != nullptr && !pBar->IsFixedSize();
  pm->DrawDockingFrame(dc, frame);
  // Drops whatever clip region is selected in the buffer after the frame was drawn, then excludes
  // the client area again for the caption drawing.
  dc.SelectClipRgn(nullptr);
  dc.ExcludeClipRect(&rcClient);
  CString text;
  if (pBar != nullptr) {
    CUiControlBar* pTextBar = pBar;
    // A bar with an inner dock bar takes its caption from the first visible inner bar that is not
    // fixed-size. If there is none, or its text is empty, the frame's own window text is used.
    if (auto* pDyn = DYNAMIC_DOWNCAST(CUiDynControlBar, pBar); pDyn && pDyn->m_pInnerDockBar) {
      std::vector<CControlBar*> inner;
      pDyn->m_pInnerDockBar->GetContainedBars(inner);
      pTextBar = nullptr;
      for (CControlBar* p : inner)
        if (auto* q = DYNAMIC_DOWNCAST(CUiControlBar, p); q && q->IsVisible() && !q->IsFixedSize()) {
          pTextBar = q;
          break;
        }
    }
    if (pTextBar != nullptr) pTextBar->GetWindowText(text);
  }
  if (text.IsEmpty()) GetWindowText(text);
  // The text must stay clear of the buttons, so its rectangle ends at the frame's close button or
  // is adjusted by the bar that owns the buttons.
  CRect rcText = m_rcFrameCaption;
  if (pBar == nullptr) rcText.right = m_rcCloseButton.left;
  else pBar->AdjustNcButtonsRect(rcText);
  rcText.DeflateRect(2, 0);
  HWND hFocus = ::GetFocus();
  GripperDrawInfo cap;
  cap.m_pHelperSrc = this;
  cap.m_rcBar = m_rcFrameCaption;
  cap.m_rcGripper = m_rcFrameCaption;
  cap.m_bActive = hFocus != nullptr && (hFocus == m_hWnd || ::IsChild(m_hWnd, hFocus));
  cap.m_bFloating = true;
  cap.m_bSideBar = true;
  // The caption is drawn in two passes: first the background over the full width with no text,
  // then the text in the narrower rectangle with the background skipped, so the area under the
  // buttons is painted too.
  cap.m_sText = "";
  pm->DrawGripper(dc, cap);
  cap.m_rcGripper = rcText;
  cap.m_sText = text;
  cap.m_bSkipBackground = true;
  pm->DrawGripper(dc, cap);
  if (pBar != nullptr) {
    // Buttons are placed before painting because the caption rectangles may just have changed.
    pBar->RepositionNcButtons();
    pBar->PaintNcButtons(dc);
  } else {
    CaptionButtonDrawInfo info;
    info.m_pHelperSrc = this;
    info.m_rcItem = m_rcCloseButton;
    info.m_nGlyph = CUiBarNcAreaButton::KindClose;
    info.m_bHover = m_bCloseHover;
    info.m_bEnabled = true;
    info.m_bCaptionActive = cap.m_bActive;
    info.m_bFloatingFrame = true;
    pm->DrawCaptionButton(dc, info);
  }
}

void CUiMiniDockFrameWnd::UpdateCloseButtonHover(CPoint ptScreen) {
  // A framework bar follows hover on its own buttons through its hit test, so neither the flag nor
  // the timer below is used for it.
  if (CUiControlBar* pBar = GetFrameworkBar()) {
    pBar->HitTestNcButtons(ptScreen.x, ptScreen.y);
    return;
  }
  CRect rc;
  GetWindowRect(rc);
  const bool hover = m_rcCloseButton.PtInRect(CPoint(ptScreen - rc.TopLeft())) != FALSE;
  if (hover != m_bCloseHover) {
    m_bCloseHover = hover;
    SendMessage(WM_NCPAINT);
  }
  // Once the cursor leaves the window no further WM_NCMOUSEMOVE arrives, so the timer polls the
  // cursor position while the button is hot. The first poll outside the button clears the hover
  // and kills the timer.
  if (hover) SetTimer(kTimerCloseHover, 20, nullptr);
  else KillTimer(kTimerCloseHover);
}

// Blocks until the resize ends. The starting rectangle is captured before the first step because
// ResizeStep computes each size from it.
void CUiMiniDockFrameWnd::StartResizing(UINT nHitTest, CPoint ptScreen) {
  CUiPopupMenuWnd::CloseOpenMenus();
  CWnd::CancelToolTips();
  CUiControlBar* pBar = GetFrameworkBar();
  // Fixed-size bars without live dragging are not resized; m_nResizeHit stays 0, so no loop runs.
  if (pBar != nullptr && pBar->IsFixedSize() && !pBar->IsLiveDragging()) return;
  m_nResizeHit = (int)nHitTest;
  // Clipping of children is off for the duration of the drag; StopResizing puts the style back
  // under the same condition.
  if (pBar && !pBar->IsFixedSize()) ModifyStyle(WS_CLIPCHILDREN, 0);
  BringWindowToTop();
  m_mouseCapture.Capture(m_hWnd);
  GetWindowRect(m_rcResizeStart);
  ResizeStep(ptScreen);
  while (m_nResizeHit != 0) {
    ::WaitMessage();
    MSG msg;
    // Messages are peeked without removal. A key, command, activation change or lost capture ends
    // the resize with the message still queued, so the outer loop handles it normally; other
    // messages are left to UiPumpMessage.
    while (m_nResizeHit != 0 && ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      const UINT m = msg.message;
      if ((m >= WM_KEYFIRST && m <= WM_KEYLAST) || m == WM_COMMAND || m == WM_ACTIVATEAPP ||
          ::GetCapture() != m_hWnd) {
        StopResizing();
        break;
      }
      // A failed pump means quit, which is posted again so that the outer message loop ends too.
      if (!UiPumpMessage()) {
        ::PostQuitMessage(0);
        return;
      }
      if (!::IsWindow(m_hWnd)) return;
    }
  }
}

// Takes a screen point. Sizes derive from m_rcResizeStart rather than from the current window, so
// rounding by a bar's layout does not build up over many steps. Repeated points are dropped, as
// are calls outside a resize.
void CUiMiniDockFrameWnd::ResizeStep(CPoint pt) {
  if (g_bInResizeStep || pt == m_ptLastResize || m_nResizeHit == 0) return;
  g_bInResizeStep = true;
  m_ptLastResize = pt;
  CUiControlBar* pBar = GetFrameworkBar();
  CRect rcWnd, rcClient;
  GetWindowRect(rcWnd);
  GetClientRect(rcClient);
  // The non-client overhead is the least the window can be; a framework bar may need more room for
  // its caption parts.
  CSize minSize(rcWnd.Width() - rcClient.Width(), rcWnd.Height() - rcClient.Height());
  if (pBar) {
    minSize.cx = std::max<LONG>(minSize.cx, pBar->GetNcExtentHorz());
    minSize.cy = std::max<LONG>(minSize.cy, pBar->GetNcExtentVert());
  }
  int hit = m_nResizeHit;
  const bool fixed = pBar != nullptr && pBar->IsFixedSize();
  if (fixed) {
    if (hit == HTTOPLEFT || hit == HTTOPRIGHT) hit = HTTOP;
    if (hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT) hit = HTBOTTOM;
  }
  CRect rc = m_rcResizeStart;
  const bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
  const bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
  const bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
  const bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
  // A dragged edge stops at the opposite one, so the rectangle never turns inside out before the
  // minimum size is applied.
  if (left) rc.left = std::min<LONG>(pt.x, rc.right);
  if (right) rc.right = std::max<LONG>(pt.x, rc.left);
  if (top) rc.top = std::min<LONG>(pt.y, rc.bottom);
  if (bottom) rc.bottom = std::max<LONG>(pt.y, rc.top);
  CSize size = rc.Size();
  size.cx = std::max(size.cx, minSize.cx);
  size.cy = std::max(size.cy, minSize.cy);
  if (pBar != nullptr && fixed) {
    const int ncx = rcWnd.Width() - rcClient.Width(), ncy = rcWnd.Height() - rcClient.Height();
    // A fixed-size bar picks its own size for the offered length: width for a side edge, height
    // (LM_LENGTHY) for top or bottom. The frame then wraps the answer, so it moves in jumps
    // instead of following the mouse exactly.
    CSize want = (left || right) ? pBar->CalcDynamicLayout(size.cx - ncx, LM_COMMIT | LM_HORZ)
                                 : pBar->CalcDynamicLayout(size.cy - ncy - FrameY(), LM_COMMIT | LM_LENGTHY | LM_HORZ);
    // Without a change of size nothing is moved or redrawn, which avoids flicker between two
    // layouts of the bar.
    if (want != pBar->m_sizeFloated || CSize(want.cx + ncx, want.cy + ncy) != rcWnd.Size()) {
      pBar->m_sizeFloated = want;
      CRect out(m_rcResizeStart.TopLeft(), CSize(want.cx + ncx, want.cy + ncy));
      // Keeps the edge opposite the dragged one in place. Starting from x 100 to 300, with a
      // layout that gives a width of 160, out is first 100 to 260 and then shifts by 40 to 140 to
      // 300.
      if (left) out.OffsetRect(m_rcResizeStart.right - out.right, 0);
      if (top) out.OffsetRect(0, m_rcResizeStart.bottom - out.bottom);
      pBar->m_ptFloatPos = out.TopLeft();
      SetWindowPos(nullptr, out.left, out.top, out.Width(), out.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      SendMessage(WM_NCPAINT);
      RecalcLayout();
      pBar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
  } else {
    if (pBar) {
      CSize m = pBar->QueryMinSize();
      size.cx = std::max(size.cx, m.cx);
      size.cy = std::max(size.cy, m.cy);
    }
    // The work area limit comes after the minimum sizes and therefore wins if a bar asks for more
    // than the monitor offers.
    CRect work = GetWorkArea();
    size.cx = std::min<LONG>(size.cx, work.Width());
    size.cy = std::min<LONG>(size.cy, work.Height());
    CRect out(rc.TopLeft(), size);
    // Clamping may have widened the rectangle past the fixed edge. With that edge at 300, the
    // mouse at 260 and a minimum width of 120, out is 260 to 380 and moves back by 80 to 180 to
    // 300.
    if (left) out.OffsetRect(m_rcResizeStart.right - out.right, 0);
    if (top) out.OffsetRect(0, m_rcResizeStart.bottom - out.bottom);
    SetWindowPos(nullptr, out.left, out.top, out.Width(), out.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    if (pBar) {
      // The remembered floating size is the client size, without border and caption.
      pBar->m_sizeFloated = CSize(out.Width() - (rcWnd.Width() - rcClient.Width()),
                                  out.Height() - (rcWnd.Height() - rcClient.Height()));
    }
    // Layout is deferred: setting the same timer again restarts it, so a burst of mouse moves
    // leads to few layouts instead of one per move.
    SetTimer(kTimerLayout, 1, nullptr);
  }
  g_bInResizeStep = false;
}

void CUiMiniDockFrameWnd::StopResizing() {
  // Reset before the early return, so the first step of the next resize is not mistaken for a
  // repeat of the last point.
  m_ptLastResize = CPoint(-1, -1);
  if (m_nResizeHit == 0) return;
  // Releasing capture sends WM_CAPTURECHANGED, which enters this method again while m_nResizeHit
  // is still set. The nested call finds the capture gone and finishes the work; the remaining
  // steps here then change nothing.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  CUiControlBar* pBar = GetFrameworkBar();
  if (pBar && !pBar->IsFixedSize()) ModifyStyle(0, WS_CLIPCHILDREN);
  m_nResizeHit = 0;
}

// The caption buttons' tips go to the frame's own tip control; the frame itself offers no tool.
INT_PTR CUiMiniDockFrameWnd::OnToolHitTest(CPoint point, TOOLINFO*) const {
  CControlBar* pBar = GetHeldBar();
  if (pBar == nullptr || !::IsWindow(m_ctrlCaptionTips.GetSafeHwnd()) || !(pBar->GetBarStyle() & CBRS_TOOLTIPS))
    return -1;
  CPoint pt = point;
  ClientToScreen(&pt);
  pBar->ScreenToClient(&pt);
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  // The bar fills ti with its tool's window, rectangle and text. By class library convention the
  // text is heap memory that the caller must free, unless it is the LPSTR_TEXTCALLBACK marker.
  INT_PTR hit = pBar->OnToolHitTest(pt, &ti);
  if (hit != -1 && ti.lpszText != nullptr && ti.lpszText != LPSTR_TEXTCALLBACK) {
    CWnd* pTool = ti.hwnd ? CWnd::FromHandle(ti.hwnd) : pBar;
    auto& tips = const_cast<CToolTipCtrl&>(m_ctrlCaptionTips);
    // The tool is removed before being added, so a changed text or rectangle replaces the old
    // entry instead of duplicating it. An empty text just removes the tool.
    tips.DelTool(pTool, ti.uId);
    if (*ti.lpszText != '\0') tips.AddTool(pTool, ti.lpszText, &ti.rect, ti.uId);
  }
  if (ti.lpszText != nullptr && ti.lpszText != LPSTR_TEXTCALLBACK) free(ti.lpszText);
  return -1;
}

BOOL CUiMiniDockFrameWnd::PreTranslateMessage(MSG* pMsg) {
  // The tip control has no message hook of its own here; it must see the mouse messages before
  // they are dispatched to time its tips.
  if (::IsWindow(m_ctrlCaptionTips.GetSafeHwnd())) m_ctrlCaptionTips.RelayEvent(pMsg);
  return CMiniDockFrameWnd::PreTranslateMessage(pMsg);
}

LRESULT CUiMiniDockFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CUiControlBar* pBar = GetFrameworkBar();
  // Meaningful for mouse messages alone. The signed macros matter because screen coordinates are
  // negative on monitors left of or above the primary one.
  const CPoint ptMsg(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_NCCALCSIZE: {
      // The proposed window rectangle is the first member of the structure, so this also works
      // when the message passes a plain RECT. The clamps below keep a very small window from
      // getting a negative client area.
      auto* p = (NCCALCSIZE_PARAMS*)lParam;
      CRect rc(p->rgrc[0]);
      rc.DeflateRect(FrameX(), FrameY());
      rc.top += CaptionY();
      if (rc.bottom < rc.top) rc.bottom = rc.top;
      if (rc.right < rc.left) rc.right = rc.left;
      p->rgrc[0] = rc;
      return 0;
    }
    case WM_NCHITTEST: {
      UINT hit = HitTestFrame(ptMsg);
      // Painting follows the hit test because HitTestFrame updates the hover state of the bar's
      // buttons.
      SendMessage(WM_NCPAINT);
      return hit;
    }
    case WM_NCPAINT: PaintFrame(); return 0;
    case WM_NCACTIVATE: {
      LRESULT r = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      // Default handling of activation can draw a system caption, so the frame's own is painted
      // over it afterwards.
      SendMessage(WM_NCPAINT);
      if (wParam && pBar) pBar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      return r;
    }
    case WM_NCMOUSEMOVE:
      if (m_nResizeHit == 0) {
        DefWindowProc(message, wParam, lParam);
        UpdateCloseButtonHover(ptMsg);
      }
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wParam == HTCAPTION) {
        if (CWnd* pTop = GetTopLevelParent()) pTop->SetActiveWindow();
        if (!(pBar && pBar->KeepFloatingZOrder())) BringWindowToTop();
        if (m_wndDockBar.m_dwStyle & CBRS_FLOAT_MULTI) return 0;
        CControlBar* pHeld = GetHeldBar();
        // Two drag paths: plain bars and fixed-size bars without live dragging use the class
        // library's dock context, the others use the framework's own tracking.
        if (pBar == nullptr || (pBar->IsFixedSize() && !pBar->IsLiveDragging())) {
          if (pHeld && pHeld->m_pDockContext) pHeld->m_pDockContext->StartDrag(ptMsg);
        } else {
          CRect rc;
          GetWindowRect(rc);
          const int t = std::min(pBar->m_rcCaption.Width(), pBar->m_rcCaption.Height());
          // The second point is the grab offset, corrected by the caption thickness t. With a 200
          // x 16 caption and a press 50 right and 10 down from the window corner, it is (34, 2).
          pBar->TrackDragging(ptMsg, CPoint(ptMsg.x - rc.left - t, ptMsg.y - rc.top - t / 2));
        }
        return 0;
      }
      // The eight sizing codes are consecutive, so one range check covers all edges and corners.
      // Without a framework bar the system does the sizing.
      if (wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT) {
        if (CWnd* pTop = GetTopLevelParent()) pTop->SetActiveWindow();
        if (pBar == nullptr) return DefWindowProc(message, wParam, lParam);
        if (pBar->IsLiveDragging() || !pBar->IsFixedSize()) StartResizing((UINT)wParam, ptMsg);
        return 0;
      }
      // Swallowed so the system does not start its own button tracking; the bar's buttons act on
      // release, in WM_NCLBUTTONUP.
      if (wParam == HTGROWBOX || wParam == HTMINBUTTON || wParam == HTMAXBUTTON) return 0;
      return DefWindowProc(message, wParam, lParam);
    case WM_NCLBUTTONUP: {
      if (m_nResizeHit != 0) {
        StopResizing();
        return 0;
      }
      if (CUiControlBar::GetDraggedBar() != nullptr) return 0;
      CRect rc;
      GetWindowRect(rc);
      CPoint pt(ptMsg - rc.TopLeft());
      if (pBar && (pBar->m_nNcState & CUiControlBar::NcButtonHover)) {
        // Visible buttons are offered the window-relative point in turn until one accepts it.
        for (CUiBarNcAreaButton* b : pBar->m_arrNcButtons)
          if (b->OnQueryVisibility() && b->OnNcAreaClicked(pt)) break;
        return 0;
      }
      if (pBar == nullptr && m_rcCloseButton.PtInRect(pt)) {
        // Closing hides the held bar through its dock site rather than destroying the frame here.
        if (CControlBar* pHeld = GetHeldBar(); pHeld && m_wndDockBar.m_pDockSite)
          m_wndDockBar.m_pDockSite->ShowControlBar(pHeld, FALSE, FALSE);
        return 0;
      }
      return DefWindowProc(message, wParam, lParam);
    }
    case WM_NCLBUTTONDBLCLK: {
      CRect rc;
      GetWindowRect(rc);
      if (pBar == nullptr && m_rcCloseButton.PtInRect(CPoint(ptMsg - rc.TopLeft()))) return 0;
      if (pBar != nullptr && !pBar->IsFixedSize()) {
        pBar->ToggleDocking();
        return 0;
      }
      if (pBar != nullptr) {
        pBar->ToggleDocking();
        return 0;
      }
      return CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
    }
    case WM_NCRBUTTONDOWN:
      if (m_nResizeHit != 0) StopResizing();
      if (wParam == HTCAPTION && pBar != nullptr && !CUiControlBar::IsFrameInHelpMode(this)) {
        CFrameWnd* pFrame = pBar->GetDockingFrame();
        // The menu object belongs to this code until Track succeeds. The conditions are tested in
        // order, and a failure at any stage, including an empty menu, deletes it.
        auto* pMenu = new CUiPopupMenuWnd;
        if (pFrame == nullptr || !pMenu->CreateEmpty(pFrame->m_hWnd) ||
            !FillBarsPopupMenu(pFrame, pMenu, 5, pBar, WM_NCRBUTTONDOWN) || pMenu->GetItemCount() == 0 ||
            !pMenu->Track(CUiPopupMenuWnd::TrackOfferDrawing, ptMsg.x, ptMsg.y))
          delete pMenu;
        return 0;
      }
      return DefWindowProc(message, wParam, lParam);
    case WM_MOUSEMOVE:
      if (m_nResizeHit != 0) {
        CPoint pt = ptMsg;
        // Captured moves arrive in client coordinates, while ResizeStep works on the screen.
        ClientToScreen(&pt);
        ResizeStep(pt);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_CAPTURECHANGED:
      if (m_nResizeHit != 0) StopResizing();
      break;
    case WM_CANCELMODE: {
      LRESULT r = DefWindowProc(message, wParam, lParam);
      CUiPopupMenuWnd::CloseOpenMenus();
      CWnd::CancelToolTips();
      StopResizing();
      return r;
    }
    case WM_TIMER:
      // Timer messages end here for every id and are not passed to the base. The created and
      // layout timers kill themselves first and so fire once per request.
      if (wParam == kTimerCreated) {
        KillTimer(kTimerCreated);
        if (pBar) pBar->RepositionNcButtons();
      } else if (wParam == kTimerCloseHover) {
        CPoint pt;
        ::GetCursorPos(&pt);
        UpdateCloseButtonHover(pt);
      } else if (wParam == kTimerLayout) {
        KillTimer(kTimerLayout);
        RecalcLayout();
        if (pBar) pBar->RepositionNcButtons();
        SendMessage(WM_NCPAINT);
      }
      return 0;
    case WM_SIZE: {
      CRect rc;
      GetWindowRect(rc);
      CRect work = GetWorkArea();
      // An oversized frame is shrunk and this message abandoned, because the new size brings its
      // own WM_SIZE that does the layout. On a 1920 x 1040 work area, 2000 x 500 becomes 1920 x
      // 500.
      if (!work.IsRectEmpty() && (rc.Width() > work.Width() || rc.Height() > work.Height())) {
        SetWindowPos(nullptr, rc.left, rc.top, std::min(rc.Width(), work.Width()), std::min(rc.Height(), work.Height()),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      LRESULT r = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      RecalcCaptionRects();
      if (pBar) {
        pBar->CreateNcButtons();
        pBar->RepositionNcButtons();
      }
      // While resizing, a full synchronous redraw is skipped; the layout timer repaints the
      // caption instead.
      if (m_nResizeHit == 0)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
      return r;
    }
    case WM_GETMINMAXINFO: {
      LRESULT r = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      CRect work = GetWorkArea();
      auto* mmi = (MINMAXINFO*)lParam;
      if (!work.IsRectEmpty()) mmi->ptMaxTrackSize = CPoint(work.Width(), work.Height());
      return r;
    }
    case WM_WINDOWPOSCHANGING:
      // Strips the system styles again if they have come back. The flags argument of 0 keeps
      // ModifyStyle from calling SetWindowPos, which would send this message recursively.
      if ((GetStyle() & (WS_CAPTION | WS_THICKFRAME)) || (GetExStyle() & 0x20181)) {
        ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0, 0);
        ModifyStyleEx(0x20181, 0, 0);
      }
      break;
    case WM_WINDOWPOSCHANGED: {
      LRESULT r = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      auto* wp = (WINDOWPOS*)lParam;
      // Position is corrected just for real moves outside a resize, and not for the correction's
      // own move.
      if (m_nResizeHit != 0 || g_bInCaptionFix || (wp->flags & SWP_NOMOVE) || pBar == nullptr) return r;
      CRect rc, work = GetWorkArea();
      GetWindowRect(rc);
      int y = rc.top;
      // Keeps the caption reachable vertically; x is left alone. With a work area from 0 to 1040
      // and a caption of 20, a top of 1030 would end at 1050 and is moved to 1020. If the area is
      // lower than a caption, its top wins.
      if (y < work.top) y = work.top;
      else if (y + CaptionY() > work.bottom) y = std::max<int>(work.bottom - CaptionY(), work.top);
      if (y != rc.top) {
        g_bInCaptionFix = true;
        SetWindowPos(nullptr, rc.left, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        g_bInCaptionFix = false;
        pBar->RepositionNcButtons();
        PostMessage(WM_NCPAINT);
      }
      return r;
    }
    // Reports the background as erased, which avoids a flash before the bars paint themselves.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      // The bars cover the client area; nothing to draw here.
      PAINTSTRUCT ps;
      ::BeginPaint(m_hWnd, &ps);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    default: break;
  }
  return CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
}
