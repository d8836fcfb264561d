// How a toolbar follows the mouse, shows hover and pressed buttons, hands an open drop-down from
// button to button, sends commands, answers tips and help, and follows its commands' state.
#include "docking/CommandManager.h"
#include "docking/PaintManager.h"
#include "docking/UiBarQueries.h"
#include "docking/UiFrameworkStartup.h"
#include "docking/UiPopupMenuCommands.h"
#include "docking/UiPopupMenuWnd.h"
#include "docking/UiToolControlBar.h"

namespace {

// Takes the bar list's lock for the whole walk and releases it on return. A toolbar whose tracking
// index is already negative is skipped, so no repaint is spent on it. Besides serving as the menu
// cancel handler, it is called by CancelAllTracking.
void UnmarkAllBars() {
  CSingleLock lock(&GetAllBarsLock(), TRUE);
  for (CUiControlBar* p : GetAllBars()) {
    if (!p || !p->IsKindOf(RUNTIME_CLASS(CUiToolControlBar))) continue;
    auto* bar = (CUiToolControlBar*)p;
    if (bar->m_nMenuTrackingIndex < 0) continue;
    bar->SetMenuTrackingIndex(-1);
  }
}

// When a chain of drop-downs ends in the popup menu, the bars let go of their marked buttons.
struct CancelHandlerSetup {
  // Constructing the global object below does the registration during static initialisation, so no
  // toolbar has to install the handler itself.
  CancelHandlerSetup() { menucmd::SetBarMenuCancelHandler(UnmarkAllBars); }
} g_cancelHandlerSetup;

// Maps ASCII letters only and ignores the locale: 'f' (102) becomes 70, 'F', while digits and
// accented characters come back unchanged.
UINT UpperChar(UINT c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// The handle is tested first because GetCapture returns null when nobody has the capture, and a
// bar without a window would then compare equal to it.
bool HoldsCapture(const CWnd* pWnd) { return AfxHwndOf(pWnd) && ::GetCapture() == pWnd->m_hWnd; }

}  // namespace

// ---- hit tests ----

int CUiToolControlBar::HitTest(CPoint pt) const {
  // With the capture held, mouse messages also arrive for points over other windows. Such a point
  // may still fall inside a button's rectangle, so the window under it must be this bar for the
  // hit to count.
  if (HoldsCapture(this)) {
    CPoint screen(pt);
    ClientToScreen(&screen);
    if (::WindowFromPoint(screen) != m_hWnd) return -1;
  }
  for (int i = 0; i < GetButtonCount(); ++i) {
    CUiBarButton* b = m_arrButtons[i];
    // Disabled buttons are not skipped, so callers must test IsDisabled themselves before acting
    // on a hit.
    if (!b->IsVisible() || (b->GetStyle() & TBBS_HIDDEN) || b->IsSeparator()) continue;
    if (b->GetRect().PtInRect(pt)) return i;
  }
  return -1;
}

// Falls back to the closest usable button when no button is hit, and returns -1 only if there is
// none. A button whose row (or column, on a vertical bar) contains the point beats one outside it,
// whatever the distance. For example, at (70,15) a button at 0..20 by 0..20 is in the row with
// squared distance 3625; it beats a button at 60..80 by 20..40, which is out of the row at 225.
int CUiToolControlBar::HitTestNearest(CPoint pt) const {
  int hit = HitTest(pt);
  if (hit >= 0) return hit;
  bool horz = IsHorzLayout();
  int best = -1;
  long long bestDist = 0;
  bool bestInBand = false;
  for (int i = 0; i < GetButtonCount(); ++i) {
    CUiBarButton* b = m_arrButtons[i];
    if (!b->IsVisible() || (b->GetStyle() & TBBS_HIDDEN) || b->IsSeparator()) continue;
    CRect rc = b->GetRect();
    bool inBand = horz ? (pt.y >= rc.top && pt.y < rc.bottom) : (pt.x >= rc.left && pt.x < rc.right);
    CPoint c = rc.CenterPoint();
    // The cast makes the products 64-bit, so squaring a large coordinate difference cannot
    // overflow an int.
    long long d = (long long)(c.x - pt.x) * (c.x - pt.x) + (long long)(c.y - pt.y) * (c.y - pt.y);
    if (best < 0 || (inBand && !bestInBand) || (inBand == bestInBand && d < bestDist)) {
      best = i;
      bestDist = d;
      bestInBand = inBand;
    }
  }
  return best;
}

// ---- mouse ----

void CUiToolControlBar::OnTbLButtonDown(UINT nFlags, CPoint pt) {
  if (CallHooks(nFlags, pt, WM_LBUTTONDOWN)) return;
  if (IsTrackingMode()) {
    CUiControlBar::OnLButtonDown(nFlags, pt);
    return;
  }
  FocusOwner();
  int index = HitTest(pt);
  m_nPressedIndex = index;
  if (index < 0) {
    CUiControlBar::OnLButtonDown(nFlags, pt);
    return;
  }
  // Refreshes the command's state first, so that the IsDisabled test below judges the current
  // state and not the one last painted.
  UpdateButtonCmdUI(index);
  CUiBarButton* b = GetButton(index);
  // OnClick runs foreign code that may destroy this bar. The handle is kept in a local so that the
  // check after the call reads no member of a deleted object.
  HWND self = m_hWnd;
  // A click on the button whose drop-down is already tracked starts no new press and falls through
  // to clear m_nPressedIndex.
  if (b && !b->IsDisabled() && index != m_nMenuTrackingIndex) {
    b->ModifyStyle(TBBS_PRESSED);
    b->SetHeld();
    InvalidateButton(index);
    b->OnClick(pt, true);
    if (!::IsWindow(self)) return;
    // If OnClick started a drop-down, menu tracking is on and the capture must be left alone; the
    // pressed index is then cleared below.
    if (!g_bMenuTracking) {
      // A button showing a child control does not wait for a release here, so the press ends at
      // once and no capture is taken.
      if (b->GetCtrl() && AfxHwndOf(b->GetCtrl()) && b->GetCtrl()->IsWindowVisible())
        m_nPressedIndex = -1;
      else
        SetCapture();
      return;
    }
  }
  m_nPressedIndex = -1;
}

// Returns true when the move has been dealt with; HelpHitTestLoop relies on that result to take
// the message off the queue.
bool CUiToolControlBar::OnMouseMoveTracking(UINT nFlags, CPoint pt) {
  if (CallHooks(nFlags, pt, WM_MOUSEMOVE)) return true;
  // A menu that is open without toolbar tracking swallows the moves, which leaves the hovered
  // button as it was.
  if (CUiPopupMenuWnd::IsAnyMenuOpen() && !g_bMenuTracking) return true;
  if (IsTrackingMode()) return CUiControlBar::OnMouseMoveTracking(nFlags, pt);
  if (m_nPressedIndex >= 0) {
    CUiBarButton* b = GetButton(m_nPressedIndex);
    if (!b) {
      m_nPressedIndex = -1;
      return true;
    }
    UINT style = b->GetStyle();
    // While the capture lasts, the button looks pressed only under the pointer: sliding off lifts
    // it and sliding back presses it again, with m_nPressedIndex unchanged.
    if (HoldsCapture(this)) {
      style = HitTest(pt) == m_nPressedIndex ? (style | TBBS_PRESSED) : (style & ~TBBS_PRESSED);
      SetButtonStyle(m_nPressedIndex, style);
    } else {
      // The capture was lost in mid-press, so the press ends. The index is copied because
      // SetButtonStyle still needs it after the member is reset.
      int index = m_nPressedIndex;
      m_nPressedIndex = -1;
      SetButtonStyle(index, style & ~TBBS_PRESSED);
    }
    UpdateWindow();
    return true;
  }
  HoverTo(pt);
  // With nothing hovered, pressed or dropped down, the capture has no further use once the pointer
  // is over another window, and keeping it would withhold mouse input from that window.
  if (HoldsCapture(this) && m_nHoverIndex < 0 && m_nPressedIndex < 0 && m_nMenuTrackingIndex < 0) {
    CPoint screen(pt);
    ClientToScreen(&screen);
    if (::WindowFromPoint(screen) != m_hWnd) ::ReleaseCapture();
  }
  return CUiControlBar::OnMouseMoveTracking(nFlags, pt);
}

// Moves the hover mark to the button under the point. A negative coordinate means that the
// cursor's present position is used instead.
void CUiToolControlBar::HoverTo(CPoint pt) {
  if (!GetSafeHwnd()) return;
  if (pt.x < 0 || pt.y < 0) {
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
  }
  bool popupOpen = CUiPopupMenuWnd::IsAnyMenuOpen();
  int index = -1;
  // With no menu open and the bar outside the active window's family, the index stays -1, which
  // removes an existing hover mark.
  if (popupOpen || UiBar::SharesActiveAncestor(m_hWnd)) index = HitTest(pt);
  if (index == m_nHoverIndex) return;
  if (CUiBarButton* old = GetButton(m_nHoverIndex)) {
    old->SetHover(false);
    InvalidateButton(m_nHoverIndex);
    // Reset before OnHover so that code reached from that call no longer finds the old button
    // recorded as hovered.
    m_nHoverIndex = -1;
    old->OnHover(pt, false);
  }
  m_nHoverIndex = -1;
  // In help mode a button can be hovered only if it has a drop-down and its own help test answers
  // -3.
  if (!IsFrameInHelpMode(this) || index < 0) {
    m_nHoverIndex = index;
  } else if (CUiBarButton* b = GetButton(index)) {
    if (b->CanDropDown() && b->HitTestHelp(pt) == -3) m_nHoverIndex = index;
  }
  CUiBarButton* b = GetButton(m_nHoverIndex);
  if (!b) return;
  // During menu tracking these buttons are still recorded in m_nHoverIndex, but they get neither
  // the hover look nor the OnHover call.
  if (g_bMenuTracking && (b->IsMdiButton() || b->IsDisabled())) return;
  b->SetHover(true);
  InvalidateButton(m_nHoverIndex);
  b->OnHover(pt, true);
}

// Ends a press, running the click if the pointer is still over the pressed button, and then
// removes the hover mark.
void CUiToolControlBar::OnTbLButtonUp(UINT nFlags, CPoint pt) {
  if ((m_nPressedIndex < 0 && m_nHoverIndex < 0) || IsTrackingMode()) {
    CUiControlBar::OnLButtonUp(nFlags, pt);
    return;
  }
  int hover = m_nHoverIndex;
  // Both indexes are cleared before ReleaseCapture. That call sends WM_CAPTURECHANGED, and
  // OnTbCaptureChanged would answer a remaining index with WM_CANCELMODE in the middle of the
  // click.
  m_nHoverIndex = -1;
  int pressed = m_nPressedIndex;
  HWND self = m_hWnd;
  if (CUiBarButton* b = GetButton(pressed)) {
    b->ClearHeld();
    InvalidateButton(pressed);
    m_nPressedIndex = -1;
    // Must be asked while the capture is still held, since HitTest rejects points over other
    // windows only then.
    bool over = HitTest(pt) == pressed;
    UINT style = 0;
    if (over) {
      UpdateButtonCmdUI(pressed);
      style = b->GetStyle() & ~TBBS_PRESSED;
      // Works out the check box's next state: indeterminate is dropped first, then the check is
      // flipped, so an unchecked indeterminate button becomes checked.
      if (!b->IsDisabled() && (style & TBBS_CHECKBOX)) {
        style &= ~TBBS_INDETERMINATE;
        style ^= TBBS_CHECKED;
      }
    }
    if (HoldsCapture(this)) ::ReleaseCapture();
    if (over) b->OnClick(pt, false);
    // The click may have destroyed the bar, so no member may be touched before this test.
    if (!::IsWindow(self)) return;
    // The click may also have rebuilt the button list. The pointer is only compared, not followed,
    // so a deleted button does no harm here.
    if (!g_bMenuTracking && GetButton(pressed) == b) {
      SetButtonStyle(pressed, style);
      // Gives the command's handler the last word over the check state just set.
      UpdateButtonCmdUI(pressed);
    }
  } else {
    m_nPressedIndex = -1;
    if (HoldsCapture(this)) ::ReleaseCapture();
  }
  if (CUiBarButton* h = GetButton(hover)) {
    h->SetHover(false);
    h->OnHover(pt, false);
    InvalidateButton(hover);
  }
  UpdateWindow();
}

void CUiToolControlBar::OnTbRButtonUp(UINT nFlags, CPoint pt) {
  if (CallHooks(nFlags, pt, WM_RBUTTONUP)) return;
  CUiControlBar::OnRButtonUp(nFlags, pt);
}

void CUiToolControlBar::OnTbCancelMode() {
  CUiControlBar::OnCancelMode();
  bool changed = false;
  if (CUiBarButton* b = GetButton(m_nPressedIndex)) {
    // A button with a tracked drop-down keeps its pressed look; SetMenuTrackingIndex removes it
    // when tracking moves on.
    if (m_nPressedIndex != m_nMenuTrackingIndex) b->ModifyStyle(0, TBBS_PRESSED);
    b->ClearHeld();
    changed = true;
  }
  m_nPressedIndex = -1;
  if (CUiBarButton* b = GetButton(m_nHoverIndex)) {
    b->SetHover(false);
    m_nHoverIndex = -1;
    b->OnHover(CPoint(-1, -1), false);
    changed = true;
  }
  m_nHoverIndex = -1;
  if (changed) {
    // Both indexes are -1 by now, so the WM_CAPTURECHANGED this causes does not send WM_CANCELMODE
    // again.
    if (HoldsCapture(this)) ::ReleaseCapture();
    Invalidate();
  }
}

// Losing the capture to another window cancels a press or hover. The message reaches
// OnTbCancelMode through WindowProc.
void CUiToolControlBar::OnTbCaptureChanged(HWND hNew) {
  if ((m_nPressedIndex >= 0 || m_nHoverIndex >= 0) && hNew != m_hWnd) SendMessage(WM_CANCELMODE);
  CUiControlBar::OnCaptureChanged(hNew ? CWnd::FromHandle(hNew) : nullptr);
}

// ---- drop-downs ----

void CUiToolControlBar::SetMenuTrackingIndex(int nIndex) {
  if (CUiBarButton* old = GetButton(m_nMenuTrackingIndex)) {
    old->ModifyStyle(0, TBBS_PRESSED | TBBS_CHECKED | TBBS_INDETERMINATE);
    old->ClearHeld();
    InvalidateButton(m_nMenuTrackingIndex);
  }
  if (CUiBarButton* b = GetButton(nIndex)) {
    b->ModifyStyle(TBBS_PRESSED, TBBS_CHECKED | TBBS_INDETERMINATE);
    b->SetHeld();
    InvalidateButton(nIndex);
  }
  // An index past the end is stored as -1: with 5 buttons, 4 is kept and 7 becomes -1.
  m_nMenuTrackingIndex = nIndex < GetButtonCount() ? nIndex : -1;
  if (GetSafeHwnd()) UpdateWindow();
}

// Ends drop-down tracking for all toolbars. The menu is posted its cancel message, not sent it, so
// it closes after the current handler has returned; one already closing is left alone.
void CUiToolControlBar::CancelAllTracking() {
  g_bMenuTracking = false;
  UnmarkAllBars();
  if (CUiPopupMenuWnd* menu = CUiPopupMenuWnd::GetTrackedMenu())
    if (!CUiPopupMenuWnd::GetTrackingState().IsClosing()) menu->PostMessage(WM_CANCELMODE);
  CWnd::CancelToolTips(FALSE);
}

// Opens a button's drop-down now or, with bPost, through a message. True from the posted form
// means only that the button qualified, because OnTrackButtonMenu checks again on arrival.
// bSelectFirst does not travel with the message.
bool CUiToolControlBar::TrackButtonMenu(int nIndex, bool bSelectFirst, bool bPost) {
  if (g_bMenuTracking && nIndex == m_nMenuTrackingIndex) return true;
  if (!ShowIfHidden()) return false;
  CUiBarButton* b = GetButton(nIndex);
  if (!b || b->IsDisabled() || (b->GetStyle() & TBBS_HIDDEN) || !b->CanDropDown()) return false;
  CPoint pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  if (bPost)
    PostMessage(CUiBarMessages::g_nMsgTrackButtonMenu, (WPARAM)nIndex, 0);
  else
    b->OpenDropDown(pt, bSelectFirst);
  return true;
}

// An outside-frame bar depends on its owner or parent, other bars on the docking frame. Having no
// such window counts as enabled.
bool CUiToolControlBar::IsTrackFrameEnabled() const {
  CWnd* frame = (m_nBarFlags & OutsideFrame) ? (GetOwner() ? GetOwner() : GetParent()) : GetDockingFrame();
  return !frame || frame->IsWindowEnabled();
}

LRESULT CUiToolControlBar::OnTrackButtonMenu(WPARAM wParam, LPARAM) {
  if (!IsTrackFrameEnabled() || GetButtonCount() == 0) return 0;
  int index = (int)wParam;
  CUiBarButton* b = GetButton(index);
  // Buttons may have changed since the message was posted, so a stale index ends tracking.
  if (!b) {
    CancelAllTracking();
    return 0;
  }
  // The posted request opens a drop-down only while another menu is open, which is the case when
  // moving from button to button. Otherwise it cancels tracking.
  if (b->CanDropDown() && CUiPopupMenuWnd::IsAnyMenuOpen()) {
    CPoint pt(b->GetRect().left, b->GetRect().bottom);
    b->OpenDropDown(pt, true);
    return 0;
  }
  CancelAllTracking();
  if (HoldsCapture(this)) ::ReleaseCapture();
  return 0;
}

// Paints the tracked button into the popup's own device context, so that the two look joined.
// lCookie carries the bar.
void CUiToolControlBar::PaintTrackedButton(LPARAM lCookie, CDC& dc, CUiPopupBaseWnd* pPopup, const CRect& rc, int) {
  auto* bar = (CUiToolControlBar*)lCookie;
  if (rc.IsRectEmpty() || !bar || !::IsWindow(AfxHwndOf(bar)) || !pPopup) return;
  CUiBarButton* b = bar->GetButton(bar->m_nMenuTrackingIndex);
  if (!b) return;
  if (IsSkinnedStyle() && b == bar->m_pExpandButton && !bar->IsMenuBar() && !(bar->m_nBarFlags & OutsideFrame))
    return;
  CPoint barOrigin(0, 0), popupOrigin(0, 0);
  bar->ClientToScreen(&barOrigin);
  pPopup->ClientToScreen(&popupOrigin);
  UINT style = b->GetStyle();
  BYTE flagsA = b->m_nFlagsA;
  // Hover, check and press marks are taken off for this one painting and put back below, so the
  // button's real state is unaffected.
  b->m_nFlagsA &= ~CUiBarButton::Hover;
  b->m_nStyle = style & ~(TBBS_CHECKED | TBBS_PRESSED | TBBS_CHECKBOX);
  // Shifts bar coordinates to popup coordinates. With the bar at (100,50) and the popup at
  // (100,74) the origin is (0,-24), so a button at 0..24 lands just above the popup's client area.
  CPoint oldOrg = dc.SetViewportOrg(barOrigin.x - popupOrigin.x, barOrigin.y - popupOrigin.y);
  b->Paint(dc, bar->IsHorzLayout());
  dc.SetViewportOrg(oldOrg);
  b->m_nStyle = style;
  b->m_nFlagsA = flagsA;
}

// ---- tips and help ----

INT_PTR CUiToolControlBar::OnToolHitTest(CPoint point, TOOLINFO* pTI) const {
  if (g_bMenuTracking || CUiPopupMenuWnd::IsAnyMenuOpen()) return -1;
  int index = HitTest(point);
  if (CUiBarButton* b = GetButton(index)) {
    INT_PTR r = b->OnToolHitTest(point, pTI);
    if (r != -1) return r;
  }
  return CUiControlBar::OnToolHitTest(point, pTI);
}

// -1 means no button at the point; -2 means a button that gave no help answer of its own.
int CUiToolControlBar::HitTestHelp(CPoint ptClient) {
  CUiBarButton* b = GetButton(HitTest(ptClient));
  if (!b) return -1;
  int r = b->HitTestHelp(ptClient);
  return r == -1 ? -2 : r;
}

namespace {
// The loop dispatches messages, which could start it again from inside, so one flag covers all
// toolbars.
bool g_bHelpLoopRunning = false;

CUiControlBar* FrameworkBarOf(HWND hWnd) {
  // The permanent map yields only windows already attached to a CWnd object, so no temporary
  // wrapper is made for a foreign window.
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  return pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CUiControlBar)) ? static_cast<CUiControlBar*>(pWnd) : nullptr;
}
}  // namespace

// Runs a private message loop until the user picks something to get help on. Messages are peeked
// without removal: those that give an answer are taken off the queue, while the rest go to
// UiPumpMessage. Returns -3 when there is no answer.
int CUiToolControlBar::HelpHitTestLoop() {
  CFrameWnd* pFrame = m_pDockSite;
  if (pFrame == nullptr || !IsFrameInHelpMode(this) || g_bHelpLoopRunning) return -3;
  g_bHelpLoopRunning = true;
  const HWND hBar = m_hWnd, hFrame = pFrame->m_hWnd;
  int answer = -3;
  for (bool done = false; !done;) {
    MSG msg;
    if (!::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // The bar's handle is tested before IsFrameInHelpMode(this), which must not run on a
      // destroyed bar.
      if (!::IsWindow(hFrame) || !::IsWindow(hBar) || !IsFrameInHelpMode(this)) break;
      ::WaitMessage();
      continue;
    }
    switch (msg.message) {
      case WM_LBUTTONDOWN:
        if (CUiControlBar* pBar = FrameworkBarOf(msg.hwnd)) {
          const int r = pBar->HitTestHelp(CPoint(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)));
          if (r > 0) {
            ::PeekMessage(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
            answer = r;
            done = true;
            continue;
          }
        }
        break;
      case WM_MOUSEMOVE:
        if (CUiControlBar* pBar = FrameworkBarOf(msg.hwnd)) {
          if (pBar->OnMouseMoveTracking((UINT)msg.wParam, CPoint(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)))) {
            ::PeekMessage(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
            continue;
          }
        }
        break;
      case WM_COMMAND:
        // A high word of 0 is a menu command and 1 an accelerator. Other notification codes go on
        // to normal dispatch.
        if (msg.wParam < 0x10000 || HIWORD(msg.wParam) == 1) {
          ::PeekMessage(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
          answer = LOWORD(msg.wParam);
          done = true;
          continue;
        }
        break;
      case WM_SYSCOMMAND: {
        ::PeekMessage(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
        // Windows uses the low four bits of this value internally, so they are masked off before
        // comparing.
        const UINT cmd = (UINT)(msg.wParam & 0xFFF0);
        switch (cmd) {
          case SC_SIZE: case SC_MOVE: case SC_MINIMIZE: case SC_MAXIMIZE: case SC_NEXTWINDOW: case SC_PREVWINDOW:
          case SC_CLOSE: case SC_RESTORE: case SC_TASKLIST:
            // For SC_CLOSE, 0xF060, the difference 0x60 shifted by four is 6, which gives 0x1EF06.
            answer = 0x1EF00 + ((int)(cmd - 0xF000) >> 4);
            break;
          default: answer = (int)msg.wParam; break;
        }
        done = true;
        continue;
      }
      default: break;
    }
    if (!UiPumpMessage()) {
      ::PostQuitMessage(0);
      answer = -3;
      break;
    }
  }
  g_bHelpLoopRunning = false;
  return answer;
}

// ---- command state ----

void CUiToolControlBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CWnd* target = pTarget;
  if (m_nBarFlags & OutsideFrame) {
    // An outside-frame bar ignores updates that name a frame and handles those with a null target,
    // using its owner or parent instead.
    if (pTarget) return;
    target = GetOwner() ? GetOwner() : GetParent();
  } else {
    CUiControlBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
    if (GetDraggedBar() || !target) return;
  }
  if (!GetSafeHwnd() || !(GetStyle() & WS_VISIBLE)) return;
  for (int i = 0; i < GetButtonCount(); ++i) m_arrButtons[i]->UpdateCmdUI(target, bDisableIfNoHndler != FALSE, i);
  UpdateDialogControls(target, bDisableIfNoHndler);
}

void CUiToolControlBar::UpdateButtonCmdUI(int nIndex) {
  CUiBarButton* b = GetButton(nIndex);
  if (!b) return;
  CWnd* target = GetOwner() ? GetOwner() : GetParent();
  if (!target) {
    if (m_nBarFlags & OutsideFrame) return;
    target = GetParentFrame();
  }
  if (!target) return;
  bool disable = true;
  // For a frame target, commands without a handler are disabled only if the frame asks for it; for
  // other targets they are always disabled.
  if (target->IsFrameWnd()) disable = ((CFrameWnd*)target)->m_bAutoMenuEnable != FALSE;
  b->UpdateCmdUI(target, disable, nIndex);
}

// ---- keyboard helpers ----

int CUiToolControlBar::FindMnemonic(UINT nUpperChar) const {
  for (int i = 0; i < GetButtonCount(); ++i) {
    CUiBarButton* b = m_arrButtons[i];
    if (!b->IsVisible() || b->IsSeparator() || (b->GetStyle() & TBBS_HIDDEN) || b == m_pExpandButton ||
        b->IsMdiButton())
      continue;
    CString text = b->GetText();
    for (int k = 0; k + 1 < text.GetLength(); ++k) {
      if (text[k] != '&') continue;
      if (text[k + 1] == '&') {
        ++k;
        continue;
      }
      // The BYTE cast keeps characters above 127 from turning negative.
      if (UpperChar((BYTE)text[k + 1]) == nUpperChar) return i;
      break;
    }
  }
  return -1;
}

// Steps around the bar with wrap-around and returns nIndex itself if no other button qualifies.
// Starting from -1 works too: with 5 buttons, forward gives 0 and backward goes from -2 to 4.
int CUiToolControlBar::GetNextVisibleButton(int nIndex, bool bForward, bool bSkipDisabled) const {
  int count = GetButtonCount();
  if (count == 0) return -1;
  if (count == 1) return 0;
  int i = nIndex;
  for (int step = 0; step < count; ++step) {
    i = bForward ? i + 1 : i - 1;
    if (i >= count) i = 0;
    if (i < 0) i = count - 1;
    if (i == nIndex) break;
    CUiBarButton* b = m_arrButtons[i];
    if (!b->IsVisible() || (b->GetStyle() & TBBS_HIDDEN) || b->IsSeparator() || b->IsMdiButton()) continue;
    if (bSkipDisabled && b->IsDisabled()) continue;
    return i;
  }
  return nIndex;
}
