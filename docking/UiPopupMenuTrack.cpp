// Showing and tracking a popup menu: placement beside the area it drops from, the joined outline,
// the two thread hooks that route input to the active menu, and the end of tracking.
#include <algorithm>

#include "docking/PaintManager.h"
#include "docking/UiPopupMenuCommands.h"
#include "docking/UiPopupMenuWnd.h"
#include "docking/UiSoundPlayer.h"

namespace {

// Tick count of the last key given to a menu, modifiers aside; 0 means there was none yet.
// MenuKeyboardHook uses it to drop keys that follow too fast.
DWORD g_dwLastKeyTime = 0;

// Declared ahead because Track installs both hooks, while their bodies stand at the end.
LRESULT CALLBACK MenuMouseHook(int nCode, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MenuKeyboardHook(int nCode, WPARAM wParam, LPARAM lParam);

bool IsMenuWindowAlive(const CUiPopupMenuWnd* p) { return p != nullptr && p->m_hWnd != nullptr && ::IsWindow(p->m_hWnd); }

// The top-level frame of a window that is visible, or null.
HWND VisibleTopFrameOf(HWND hWnd) {
  HWND top = hWnd;
  while (top != nullptr && (::GetWindowLong(top, GWL_STYLE) & WS_CHILD)) top = ::GetParent(top);
  // Follows the owners up to the last one, so a dialog or floating window leads to the frame that
  // owns it.
  for (HWND h = top; h != nullptr; h = ::GetWindow(h, GW_OWNER)) top = h;
  return (top != nullptr && ::IsWindowVisible(top)) ? top : nullptr;
}

bool IsSystemCommand(int id) { return id >= 0xF000 && id <= 0xF1EF; }

}  // namespace

BEGIN_MESSAGE_MAP(CUiPopupMenuWnd, CUiPopupBaseWnd)
  ON_WM_TIMER()
  ON_WM_CANCELMODE()
  ON_WM_ACTIVATEAPP()
  ON_WM_SHOWWINDOW()
  ON_WM_MOUSEACTIVATE()
  ON_WM_SETCURSOR()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

bool CUiPopupMenuWnd::IsNoTracking() const {
  // A submenu inherits the setting: one flagged menu anywhere up the parent chain is enough.
  for (const CUiPopupMenuWnd* p = this; p != nullptr; p = p->m_pParentMenu)
    if (p->m_nTrackFlags & TrackNoTracking) return true;
  return false;
}

bool CUiPopupMenuWnd::IsHelpMode() const {
  for (const CUiPopupMenuWnd* p = this; p != nullptr; p = p->m_pParentMenu)
    if (p->m_nTrackFlags & TrackHelpMode) return true;
  return false;
}

bool CUiPopupMenuWnd::IsShadowsEnabled() const {
  return g_bMenuShadowsEnabled && (m_nTrackFlags & TrackNoShadows) == 0;
}

// A menu without a live window cannot take input, so in that case no menu is active.
void CUiPopupMenuWnd::MakeActive() { GetTrackingState().m_pActive = (m_hWnd != nullptr && ::IsWindow(m_hWnd)) ? this : nullptr; }

void CUiPopupMenuWnd::ClearActive() {
  MenuTrackingState& st = GetTrackingState();
  // Leaves the state alone when another menu has become active meanwhile, or while EndAllTracking
  // is at work.
  if (st.m_pActive == this && !st.IsClosing()) st.m_pActive = nullptr;
}

// ---- Track

bool CUiPopupMenuWnd::Track(UINT nFlags, int x, int y, const RECT* pExclude, LPARAM lCookie,
                            CombinedAreaPainter pfnPainter, UINT* pResult, bool bCookieIsObject) {
  // The caller reads 0 if no command is chosen; EndTracking stores the chosen id.
  if (pResult != nullptr) *pResult = 0;
  if (menucmd::IsInHelpMode(m_hCmdTarget)) nFlags |= TrackHelpMode;
  // An untracked menu is a mere display: it takes no input and delivers no command, so the flags
  // for joining, selecting, waiting and offered drawing are removed and everything is shown.
  if (nFlags & TrackNoTracking)
    nFlags = (nFlags & ~(TrackJoinAlways | TrackJoinByStyle | TrackSelectFirst | TrackSync | TrackOfferDrawing)) |
             TrackShowAll | TrackNoDelivery | TrackNoCmdUpdate | TrackNoShadows;
  if (HWND hFocus = ::GetFocus()) {
    // The focus may be in the edit field inside a combo box, so the parent is tried too. A list
    // left dropped down would stay open beside the menu.
    for (HWND h : {hFocus, ::GetParent(hFocus)}) {
      char cls[32] = {};
      if (h != nullptr && ::GetClassName(h, cls, sizeof(cls)) && ::lstrcmpi(cls, "ComboBox") == 0 &&
          (::GetWindowLong(h, GWL_STYLE) & 0x3) >= CBS_DROPDOWN && ::SendMessage(h, CB_GETDROPPEDSTATE, 0, 0))
        ::SendMessage(h, CB_SHOWDROPDOWN, FALSE, 0);
    }
  }
  MenuTrackingState& st = GetTrackingState();
  if (st.m_pTop != nullptr) {
    // Ending a menu pumps messages, so a new Track call can arrive halfway through; it is refused.
    // Otherwise the old menu is ended first, as there is one tracked top menu at a time.
    if (st.IsClosing()) return false;
    EndAllTracking();
  }
  if (HWND hCapture = ::GetCapture()) {
    ::ReleaseCapture();
    ::SendMessage(hCapture, WM_CANCELMODE, 0, 0);
  }
  const bool noTracking = (nFlags & TrackNoTracking) != 0;
  // Untracked menus leave the shared state and the hooks untouched, so they can be shown while
  // another menu is tracked.
  if (!noTracking) {
    st.m_pTop = this;
    const DWORD thread = ::GetCurrentThreadId();
    if (st.m_hMouseHook == nullptr) st.m_hMouseHook = ::SetWindowsHookEx(WH_MOUSE, MenuMouseHook, nullptr, thread);
    if (st.m_hKeyboardHook == nullptr)
      st.m_hKeyboardHook = ::SetWindowsHookEx(WH_KEYBOARD, MenuKeyboardHook, nullptr, thread);
    st.m_pResult = pResult;
  }
  m_nTrackFlags = nFlags;
  if (!noTracking) UpdateCommandStates();
  if (!TrackInternal(nFlags, x, y, pExclude, lCookie, pfnPainter, bCookieIsObject)) {
    if (!noTracking) {
      st.m_pTop = nullptr;  // the caller deletes this menu
      // With m_pTop already null this deletes no menu, but it still removes the hooks and resets
      // the shared state.
      EndAllTracking();
    }
    return false;
  }
  if ((nFlags & TrackSync) == 0) return true;
  // Copied because the menu can be deleted while messages are pumped. From here on no member may
  // be used.
  HWND hWnd = m_hWnd;
  while (st.m_pTop != nullptr && ::IsWindow(hWnd)) {
    ::WaitMessage();
    PumpMessages(false);
  }
  if (!menucmd::IsBarMenuTracking()) EndAllTracking();
  return true;
}

void CUiPopupMenuWnd::EnableSystemCommands() {
  for (int i = 0; i < GetItemCount(); ++i) {
    PopupMenuItem& it = *m_items[i];
    if (!it.IsCommand() || !IsSystemCommand(it.m_nCmdID)) continue;
    // An item can name its own target window; otherwise the command target's state decides.
    HWND hWnd = it.m_hTarget ? it.m_hTarget : m_hCmdTarget;
    if (!::IsWindow(hWnd)) continue;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof(wp);
    ::GetWindowPlacement(hWnd, &wp);
    const DWORD style = ::GetWindowLong(hWnd, GWL_STYLE), ex = ::GetWindowLong(hWnd, GWL_EXSTYLE);
    const bool minimized = wp.showCmd == SW_SHOWMINIMIZED || ::IsIconic(hWnd);
    const bool maximized = wp.showCmd == SW_SHOWMAXIMIZED || ::IsZoomed(hWnd);
    bool enable;
    // The low four bits are masked off, so a variant such as 0xF012 is handled as SC_MOVE, 0xF010.
    switch (it.m_nCmdID & 0xFFF0) {
      case SC_SIZE:
      case SC_MOVE:
        enable = !minimized && !maximized;
        break;
      case SC_MINIMIZE:
        enable = (style & WS_MINIMIZEBOX) && !minimized;
        break;
      case SC_MAXIMIZE:
        enable = (style & WS_MAXIMIZEBOX) && !maximized;
        break;
      case SC_CLOSE: {
        HMENU hSys = ::GetSystemMenu(hWnd, FALSE);
        // GetMenuState returns -1 when the system menu has no close entry. All bits are set in
        // that value, so the first test fails, and the comparison with -1 then enables the
        // command.
        enable = hSys == nullptr || !(::GetMenuState(hSys, SC_CLOSE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) ||
                 ::GetMenuState(hSys, SC_CLOSE, MF_BYCOMMAND) == (UINT)-1;
        break;
      }
      case SC_RESTORE:
        enable = (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) && (minimized || maximized);
        break;
      case SC_CONTEXTHELP:
        enable = (ex & WS_EX_CONTEXTHELP) != 0;
        break;
      default:
        // Other system commands keep the state they already had.
        continue;
    }
    // The shared command item is updated along with this item's own bit, so both report the same
    // state.
    if (CUiCommandItem* pCmd = menucmd::Find(m_hCmdTarget, it.m_nCmdID)) menucmd::Enable(pCmd, enable);
    if (enable)
      it.m_bState |= PopupMenuItem::StateEnabled;
    else
      it.m_bState &= ~PopupMenuItem::StateEnabled;
  }
}

bool CUiPopupMenuWnd::TrackInternal(UINT nFlags, int x, int y, const RECT* pExclude, LPARAM lCookie,
                                    CombinedAreaPainter pfnPainter, bool bCookieIsObject) {
  const bool showAll = (nFlags & TrackShowAll) || !g_bMenuHideRarelyUsed;
  MenuTrackingState& st = GetTrackingState();
  const bool noTracking = (nFlags & TrackNoTracking) != 0 || IsNoTracking();
  // Just the top menu asks its target to prepare. Bit 2 in the answer cancels the menu, and bit 1
  // asks for the command states to be updated again. Submenus pass through here without the
  // message.
  if (!noTracking && st.m_pTop == this) {
    PopupMenuPrepareData data;
    data.m_pMenu = this;
    if (::IsWindow(m_hCmdTarget)) ::SendMessage(m_hCmdTarget, g_nMsgPrepareMenu, (WPARAM)&data, (LPARAM)this);
    if (data.m_bFlags & 2) return false;
    if (data.m_bFlags & 1) UpdateCommandStates();
  }
  if (!noTracking) EnableSystemCommands();
  // These two flags describe the menu itself and not one showing of it, so they are carried over
  // the reset.
  const BYTE kept = m_bMenuFlags & (MenuTopLevel | MenuHasHidden);
  ResetState();
  m_nTrackFlags = nFlags;
  m_bMenuFlags |= kept;
  m_lCookie = lCookie;
  m_pfnCombinedAreaPainter = pfnPainter;
  m_bCookieIsObject = bCookieIsObject ? 1 : 0;
  // A submenu opened from an expanded menu opens expanded too, even when rarely used commands are
  // hidden.
  const bool parentExpanded = m_pParentMenu != nullptr && (m_pParentMenu->m_bMenuFlags & MenuExpanded);
  if ((m_bMenuFlags & MenuTopLevel) && !showAll) {
    SyncItems();
  } else if (showAll || parentExpanded) {
    m_bMenuFlags |= MenuExpanded;
    if (m_bMenuFlags & MenuHasHidden) {
      m_bMenuFlags &= ~MenuHasHidden;
      SyncItems();
    }
  }
  // A negative coordinate selects the current cursor position.
  if (x < 0 || y < 0) {
    POINT pt;
    ::GetCursorPos(&pt);
    x = pt.x;
    y = pt.y;
  }
  m_ptTrack = CPoint(x, y);
  if (pExclude != nullptr) {
    m_rcExclude = *pExclude;
    // Bit 1 records that the caller gave an area to keep clear. Without one, a square of 6 by 6
    // around the point is stored and the bit stays off.
    m_bPlacementFlags = 1;
  } else {
    m_rcExclude.SetRect(x - 3, y - 3, x + 3, y + 3);
    m_bPlacementFlags = 0;
  }
  if (m_bPlacementFlags & 1) {
    const UINT join = nFlags & 0x30;
    // Joining needs a given area and either the explicit flag or a paint manager that joins menus
    // to their owner.
    if (join == TrackJoinAlways || (join == TrackJoinByStyle && GetPaintManager()->JoinsMenuToOwner()))
      m_bPlacementFlags |= 2;
  }
  const CSize size = CalcSize();
  if (m_bPlacementFlags & 1) {
    // Sets the starting corner by side: 1 right, 3 left, 4 below, 6 above, with 2 and 5 centring
    // on the point. For an area from (100, 50) to (180, 70) and a menu 120 wide and 200 high, 1
    // gives (180, 50), 4 gives (100, 70) and 6 gives (100, -150). CalcWindowRect corrects what
    // does not fit the screen.
    switch (nFlags & TrackAlignMask) {
      case 1: m_ptTrack = CPoint(m_rcExclude.right, m_rcExclude.top); break;
      case 2: m_ptTrack.x -= size.cx / 2; break;
      case 3: m_ptTrack = CPoint(m_rcExclude.left - size.cx, m_rcExclude.top); break;
      case 4: m_ptTrack = CPoint(m_rcExclude.left, m_rcExclude.bottom); break;
      case 5: m_ptTrack.y -= size.cy / 2; break;
      case 6: m_ptTrack = CPoint(m_rcExclude.left, m_rcExclude.top - size.cy); break;
      default: break;
    }
  }
  if (!CreatePopupWindow(CWnd::FromHandle(m_hCmdTarget))) return false;
  if (nFlags & TrackSelectFirst) {
    const int first = FindNextItem(1);
    if (first >= 0) SetCurrent(first, false, false, true);
  }
  if (noTracking) {
    m_nAnimationKind = AnimNone;
  } else {
    m_nAnimationKind = menucmd::IsBarMenuTracking() ? AnimNone : g_nMenuDefaultAnimation;
    m_nPendingSound = CUiSoundPlayer::SoundMenuShown;
  }
  StartAnimation();
  // AnimNone, whether chosen above or left by the first call, is replaced by AnimInstant and
  // started again.
  if (m_nAnimationKind == AnimNone) {
    m_nAnimationKind = AnimInstant;
    StartAnimation();
  }
  if (m_rgnWindow.GetSafeHandle() != nullptr) {
    // SetWindowRgn takes the region over, so it gets a copy and m_rgnWindow stays with the menu.
    CRgn copy;
    copy.CreateRectRgn(0, 0, 0, 0);
    copy.CopyRgn(&m_rgnWindow);
    SetWindowRgn((HRGN)copy.Detach(), FALSE);
  }
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
  // Comes after the window exists, since MakeActive stores null for a menu without one.
  if (!noTracking) MakeActive();
  return true;
}

// Adds the shadow once and the border twice to the content: 150 by 200 with a shadow of 4 and a
// border of 3 gives 160 by 210. The expand row adds its height while items are hidden. The lower
// limit keeps an empty menu from having no size.
CSize CUiPopupMenuWnd::CalcSize() {
  CUiPaintManager* pm = GetPaintManager();
  const int s = GetShadowSize(), b = pm->GetMenuBorderMetrics(), r = pm->GetMenuCheckCellSize();
  int cx = m_nContentWidth + s + 2 * b + m_nLeftAreaWidth;
  int cy = m_nContentHeight + s + 2 * b + ((m_bMenuFlags & MenuHasHidden) ? r : 0);
  return CSize(std::max(cx, 2 * s + 10), std::max(cy, 2 * s + 10));
}

// Finds the window rectangle in screen coordinates and sets m_rcClientArea, m_nJoinedSide and the
// window region to match. A first guess is moved until it fits the screen. When the menu has to
// flip above its area or give up being joined, the flags are changed and the loop starts over.
// Both changes go one way, so the retries come to an end.
CRect CUiPopupMenuWnd::CalcWindowRect() {
  for (int attempt = 0; attempt < 4; ++attempt) {
    m_nJoinedSide = 0;
    const CSize size = CalcSize();
    const int s = GetShadowSize(), b = GetPaintManager()->GetMenuBorderMetrics();
    const bool areaValid = (m_bPlacementFlags & 1) != 0;
    bool joined = (m_bPlacementFlags & 2) != 0;
    const int e = joined ? 0 : s + b;
    const CRect A = m_rcExclude;
    const CPoint P = m_ptTrack;
    MonitorAreas areas;
    // The screen is chosen by the area, then by the parent menu, then by the point, so a submenu
    // stays on its parent's screen.
    if (areaValid)
      areas = CUiPaintManager::GetMonitorAreas(A);
    else if (m_pParentMenu != nullptr && IsMenuWindowAlive(m_pParentMenu))
      areas = CUiPaintManager::GetMonitorAreas(m_pParentMenu->m_hWnd);
    else
      areas = CUiPaintManager::GetMonitorAreas((POINT)P);
    const CRect R = g_bMenuFitToWorkArea ? areas.m_rcWork : areas.m_rcMonitor;
    UINT align = m_nTrackFlags & TrackAlignMask;
    // Keeps nested submenus running in one direction: if the parent lies left of the grandparent,
    // this menu opens to the left as well, otherwise to the right.
    if (align == 0 && !joined && m_pParentMenu != nullptr && (m_pParentMenu->m_nTrackFlags & TrackAlignMask) == 0 &&
        IsMenuWindowAlive(m_pParentMenu) && IsMenuWindowAlive(m_pParentMenu->m_pParentMenu)) {
      CRect rp, rg;
      m_pParentMenu->GetWindowRect(&rp);
      m_pParentMenu->m_pParentMenu->GetWindowRect(&rg);
      align = rp.CenterPoint().x < rg.CenterPoint().x ? 3 : 1;
    }
    CRect W(P.x, P.y, P.x + size.cx, P.y + size.cy);
    int f = 0;
    // A joined menu overlaps its area so that the two outlines share a line. Below and to the
    // right the overlap is 1; above and to the left the shadow lies between them, so it is s + 1.
    // The value f lets the later tests recognise the touching edges.
    if (joined) {
      if (align == 4) { W.OffsetRect(0, -1); f = 1; }
      else if (align == 1) { W.OffsetRect(-1, 0); f = 1; }
      else if (align == 6) { W.OffsetRect(0, s + 1); f = -(s + 1); }
      else if (align == 3) { W.OffsetRect(s + 1, 0); f = -(s + 1); }
    }
    const bool subMenu = (m_bMenuFlags & MenuTopLevel) == 0;
    if (W.bottom > R.bottom) {
      // Lines the menu's bottom up with the area's. For an unjoined menu from 700 to 1000, an area
      // from 700 to 720, a shadow of 4 and a border of 3, the shift is 20 - 300 + 7 = -273, giving
      // 427 to 727: the content ends at 720, with border and shadow below.
      if (areaValid) W.OffsetRect(0, (joined ? s : 0) + A.bottom - A.top + W.top - W.bottom + e);
      // Still too low: with an area the menu rests on the screen's bottom edge, without one it
      // goes above the point.
      if (W.bottom > R.bottom) W.OffsetRect(0, (areaValid ? R.bottom : W.top) - W.bottom);
    }
    if (W.top < R.top) W.OffsetRect(0, R.top - W.top);
    if (W.right > R.right) {
      // A submenu switches to the other side of its parent's item, over the width of both. If that
      // side has no room either, the test on the left edge below sends it back.
      if (subMenu && areaValid) W.OffsetRect(-((A.right - A.left) + W.Width()), 0);
      if (W.right > R.right) W.OffsetRect((areaValid ? R.right : W.left) - W.right, 0);
    }
    if (W.left < R.left) {
      if (subMenu && areaValid) W.OffsetRect((A.right - A.left) + W.Width(), 0);
      if (W.left < R.left) W.OffsetRect(R.left - W.left, 0);
    }
    if (areaValid || joined) {
      CRect inter;
      // The moves above may have pushed the menu over its area. It is set against the requested
      // side again if there is room.
      if (inter.IntersectRect(&W, &A) || joined) {
        const int L = std::max(0, (int)(A.left - R.left)), Rg = std::max(0, (int)(R.right - A.right));
        const int T = std::max(0, (int)(A.top - R.top)), B = std::max(0, (int)(R.bottom - A.bottom));
        if (align == 1 && Rg > W.Width()) W.OffsetRect(A.right - (joined ? f : 0) - W.left, 0);
        else if (align == 3 && L > W.Width()) W.OffsetRect(A.left - (joined ? f : 0) - W.right, 0);
        else if (align == 4) {
          if (B > W.Height()) {
            W.OffsetRect(0, A.bottom - (joined ? f : 0) - W.top);
          } else {
            // No room below, so the menu is turned to open above, and the loop starts over. A menu
            // already on screen is hidden first.
            if (IsMenuWindowAlive(this)) {
              ShowWindow(SW_HIDE);
              ReleaseResources();
              PumpMessages(false);
              // Pumping messages may have closed the menu. The empty rectangle tells
              // CreatePopupWindow to give up.
              if (!IsMenuWindowAlive(this)) return CRect(0, 0, 0, 0);
            }
            m_nTrackFlags = (m_nTrackFlags & ~TrackAlignMask) | 6;
            m_ptTrack = CPoint(A.left, A.top - size.cy);
            continue;
          }
        } else if (align == 6 && T > W.Height()) {
          W.OffsetRect(0, A.top - (joined ? f : 0) - W.bottom);
        }
      }
    }
    const bool top = (m_bMenuFlags & MenuTopLevel) != 0;
    // A top-level menu that had to be pushed no longer lines up with its area, so it drops the
    // area and the join. Submenus keep both.
    auto pushed = [&]() {
      if (top) {
        m_bPlacementFlags &= ~3;
        joined = false;
      }
    };
    if (W.right > R.right) { W.OffsetRect(R.right - W.right, 0); pushed(); }
    if (W.left < R.left) { W.OffsetRect(R.left - W.left, 0); pushed(); }
    if (W.bottom > R.bottom) { W.OffsetRect(0, R.bottom - W.bottom); pushed(); }
    if (W.top < R.top) { W.OffsetRect(0, R.top - W.top); pushed(); }
    // The top was fixed last, so a menu taller than the screen still overhangs at the bottom. It
    // is cut there and made to scroll: a height of 900 on a screen of 768 leaves 0 to 768.
    if (W.bottom > R.bottom) {
      W.bottom = R.bottom;
      m_bMenuFlags |= MenuScrolling;
    }
    if (!joined) {
      m_rcClientArea = W;
      m_rcClientArea.OffsetRect(-W.left, -W.top);
      // The shadow takes up the right and bottom edges of the window, outside the client area.
      m_rcClientArea.right -= s;
      m_rcClientArea.bottom -= s;
      m_rgnWindow.DeleteObject();
      return W;
    }
    // Finds the side on which the menu touches its area, allowing for the overlap f: 1 below, 2
    // above, 3 left, 4 right. With 0 they do not touch, and the menu is placed again as an
    // unjoined one.
    int side = 0;
    if (W.bottom == A.top - f) side = 2;
    if (W.top == A.bottom - f) side = 1;
    if (W.left == A.right - f) side = 4;
    if (W.right == A.left - f) side = 3;
    if (side == 0) {
      m_bPlacementFlags &= ~2;
      continue;
    }
    m_rgnWindow.DeleteObject();
    CRect M = A;
    M.right += s;
    M.bottom += s;
    CRect U;
    // A joined window covers the menu and the area with its shadow; the region cuts away the rest.
    // With the area (100, 50) to (180, 70), a shadow of 4 and a menu from (100, 69) to (264, 279),
    // the window starts at (100, 50) and the client area spans (0, 19) to (160, 225).
    U.UnionRect(&W, &M);
    if (subMenu) {
      if (side == 1 || side == 2) M.right -= s;
      if (side == 3 || side == 4) M.bottom = A.bottom;
    }
    CRgn rw, rm;
    if (!rw.CreateRectRgnIndirect(&W) || !rm.CreateRectRgnIndirect(&M) || !m_rgnWindow.CreateRectRgn(0, 0, 0, 0)) {
      m_rgnWindow.DeleteObject();
      m_bPlacementFlags &= ~2;
      continue;
    }
    m_rgnWindow.CombineRgn(&rw, &rm, RGN_OR);
    // Window regions count from the window's own corner, not from the screen's.
    m_rgnWindow.OffsetRgn(-U.left, -U.top);
    m_nJoinedSide = side;
    m_rcClientArea = W;
    m_rcClientArea.OffsetRect(-U.left, -U.top);
    m_rcClientArea.right -= s;
    m_rcClientArea.bottom -= s;
    // Region and client area are already relative to U, so this moves the window as a whole.
    if (subMenu && side == 3) U.OffsetRect(s + 1, 0);
    if (subMenu && side == 4) U.OffsetRect(-2, 0);
    return U;
  }
  return CRect(0, 0, 0, 0);
}

bool CUiPopupMenuWnd::CreatePopupWindow(CWnd* pParent) {
  bool hasEdits = false;
  for (int i = 0; i < GetItemCount(); ++i)
    if (m_items[i]->IsEditItem()) {
      // Edit windows from an earlier showing are forgotten here; new ones are created at the end,
      // once the layout gives them their places.
      m_items[i]->m_pEditWnd = nullptr;
      hasEdits = true;
    }
  if (hasEdits) SyncItems();
  const CRect rc = CalcWindowRect();
  if (rc.IsRectEmpty()) return false;
  LPCSTR cls = AfxRegisterWndClass(CS_SAVEBITS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
  // An untracked menu is not top-most, so other windows can cover it.
  const DWORD ex = IsNoTracking() ? 0 : WS_EX_TOPMOST;
  if (!CreateEx(ex, cls, "", WS_POPUP, rc.left, rc.top, rc.Width(), rc.Height(), pParent ? pParent->m_hWnd : nullptr,
                nullptr))
    return false;
  LayoutAreas();
  if (!IsHelpMode()) ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  if (hasEdits) {
    CArray<PopupMenuRow, const PopupMenuRow&> rows;
    CollectRows(nullptr, rows);
    for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
      PopupMenuItem& it = *m_items[rows[i].m_nIndex];
      if (it.IsEditItem()) it.CreateEditWindow(this, GetEditRect(rows[i].m_nIndex));
    }
  }
  return true;
}

// ---- ending

void CUiPopupMenuWnd::EndTracking(int nCmdID, HWND hTarget, PopupMenuItem* pItem) {
  // Ends tracking with a chosen command, or with 0 for none. The result is stored first, then the
  // chain of menus is hidden and the frame redrawn, and the command is posted last, so it runs
  // with the menus out of sight.
  MenuTrackingState& st = GetTrackingState();
  if (st.m_pResult != nullptr) *st.m_pResult = (UINT)nCmdID;
  CUiCommandItem* pCmd = nullptr;
  if (nCmdID != 0 && (m_nTrackFlags & TrackNoDelivery) == 0) {
    pCmd = menucmd::Find(m_hCmdTarget, nCmdID);
    // An id that the command target does not know leaves the menus open.
    if (pCmd == nullptr) return;
    if (pItem != nullptr) pItem->m_sText = menucmd::MenuText(pCmd);
  }
  if (hTarget == nullptr) hTarget = m_hCmdTarget;
  // Collects the screen area of the menus and their visible tips while they are hidden, so that
  // the frame can be redrawn there at once.
  CRect all(0, 0, 0, 0);
  for (CUiPopupMenuWnd* p = this; p != nullptr; p = p->m_pParentMenu) {
    if (!IsMenuWindowAlive(p)) continue;
    CRect rc;
    p->GetWindowRect(&rc);
    all.UnionRect(&all, &rc);
    if (p->m_wndTip.m_hWnd != nullptr && p->m_wndTip.IsWindowVisible()) {
      p->m_wndTip.GetWindowRect(&rc);
      all.UnionRect(&all, &rc);
    }
    p->ShowWindow(SW_HIDE);
  }
  if (!all.IsRectEmpty()) {
    if (HWND hFrame = VisibleTopFrameOf(m_hCmdTarget)) {
      ::MapWindowPoints(nullptr, hFrame, (POINT*)&all, 2);
      if (::GetWindowLong(hFrame, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) std::swap(all.left, all.right);
      ::RedrawWindow(hFrame, &all, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_VALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW |
                         RDW_FRAME);
    }
  }
  // The window is closed by a posted message, not directly, because this menu may belong to the
  // chain being closed and is still in use here.
  if (IsMenuWindowAlive(st.m_pTop)) st.m_pTop->PostMessage(WM_CLOSE);
  if (menucmd::IsBarMenuTracking()) menucmd::CancelBarMenuTracking();
  // With TrackNoDelivery pCmd is null, so the caller gets the id through the result and nothing is
  // posted.
  if (pCmd != nullptr && ::IsWindow(hTarget) && !IsNoTracking()) {
    menucmd::Post(pCmd, hTarget);
    GetSoundPlayer()->PlayMenuSound(CUiSoundPlayer::SoundMenuCommand);
  }
}

void CUiPopupMenuWnd::ShowChain(int nCmdShow) {
  // Follows the current item of each menu into its submenu and stops at the first menu whose
  // current item opens none, or whose window is gone.
  for (CUiPopupMenuWnd* p = this; IsMenuWindowAlive(p);) {
    p->ShowWindow(nCmdShow);
    if (p->m_nCurIndex < 0 || p->m_nCurIndex >= p->GetItemCount() || !p->m_items[p->m_nCurIndex]->IsSubMenu()) break;
    p = p->m_items[p->m_nCurIndex]->m_pSubMenu;
  }
}

// Takes back the highlight and the current item, and dismisses open submenus. With bKeepShown this
// menu stays visible, but its submenus are closed regardless. Closing is posted, so the object
// still exists when the call returns.
void CUiPopupMenuWnd::Dismiss(bool bKeepShown) {
  if (CWnd* pMain = AfxGetMainWnd(); pMain != nullptr && pMain->m_hWnd != nullptr && ::IsWindow(pMain->m_hWnd))
    menucmd::ShowStatusText(pMain->m_hWnd, AFX_IDS_IDLEMESSAGE);
  const bool noTracking = IsNoTracking();
  if (!noTracking) {
    HideTip(false);
    ReleaseResources();
    ClearActive();
  }
  for (int i = 0; i < GetItemCount(); ++i) {
    PopupMenuItem& it = *m_items[i];
    it.m_bDisplay &= ~PopupMenuItem::DispHighlighted;
    if (it.IsSubMenu() && IsMenuWindowAlive(it.m_pSubMenu)) it.m_pSubMenu->Dismiss(false);
  }
  m_nCurIndex = -1;
  if (bKeepShown || !IsMenuWindowAlive(this)) return;
  ShowWindow(SW_HIDE);
  if (!noTracking) PostMessage(WM_CLOSE);
  if (menucmd::IsBarMenuTracking() && (m_bMenuFlags & MenuTopLevel) && !noTracking) menucmd::CancelBarMenuTracking();
}

// The one place that tears tracking down: it destroys and deletes the top menu, so that menu must
// be allocated with new, and callers must not touch it afterwards.
void CUiPopupMenuWnd::EndAllTracking() {
  MenuTrackingState& st = GetTrackingState();
  // The closing mark comes first. Destroying the window runs PostNcDestroy and pumps messages, and
  // without the mark these could start a second teardown of the same menu.
  st.m_bFlags |= 1;
  st.m_pActive = nullptr;
  st.m_pAnimating = nullptr;
  st.m_pResult = nullptr;
  if (CUiPopupMenuWnd* top = st.m_pTop) {
    top->BuildItems(nullptr, true);
    if (IsMenuWindowAlive(top)) {
      HWND owner = ::GetWindow(top->m_hWnd, GW_OWNER);
      if (owner == nullptr) owner = ::GetParent(top->m_hWnd);
      if (owner != nullptr) menucmd::ShowStatusText(owner, AFX_IDS_IDLEMESSAGE);
      top->DestroyWindow();
      PumpMessages(false);
    }
    // Cleared before the delete, so code run by the destructor does not find the dying menu here.
    st.m_pTop = nullptr;
    delete top;
  }
  if (st.m_hMouseHook) ::UnhookWindowsHookEx(st.m_hMouseHook);
  if (st.m_hKeyboardHook) ::UnhookWindowsHookEx(st.m_hKeyboardHook);
  st.m_hMouseHook = st.m_hKeyboardHook = nullptr;
  // However the menus ended, the tool bar whose button opened them lets go of it.
  if (menucmd::IsBarMenuTracking()) menucmd::CancelBarMenuTracking();
  st.m_bFlags &= ~1;
}

// Edit windows go first and their pointers are cleared, so no item keeps a pointer to a destroyed
// window.
BOOL CUiPopupMenuWnd::DestroyWindow() {
  for (int i = 0; i < GetItemCount(); ++i) {
    PopupMenuItem& it = *m_items[i];
    if (it.m_pEditWnd != nullptr) {
      if (::IsWindow(it.m_pEditWnd->m_hWnd)) it.m_pEditWnd->DestroyWindow();
      it.m_pEditWnd = nullptr;
    }
  }
  return CUiPopupBaseWnd::DestroyWindow();
}

void CUiPopupMenuWnd::PostNcDestroy() {
  if ((m_bMenuFlags & MenuTopLevel) && !IsNoTracking()) {
    if (::IsWindow(m_hCmdTarget)) ::SendMessage(m_hCmdTarget, g_nMsgNotifyMenuClosed, 0, (LPARAM)this);
    MenuTrackingState& st = GetTrackingState();
    // Reached when the window was destroyed by something other than EndAllTracking. That call
    // deletes this menu, so it has to stay the last statement.
    if (!st.IsClosing() && st.m_pTop == this) EndAllTracking();
  }
}

// ---- messages of the menu window

void CUiPopupMenuWnd::OnCancelMode() {
  // This may delete the menu, so the next line must not use members.
  if (!IsNoTracking()) EndAllTracking();
  if (menucmd::IsBarMenuTracking()) menucmd::CancelBarMenuTracking();
}

void CUiPopupMenuWnd::OnActivateApp(BOOL, DWORD) { Dismiss(false); }

void CUiPopupMenuWnd::OnShowWindow(BOOL bShow, UINT nStatus) {
  CWnd::OnShowWindow(bShow, nStatus);
  // An untracked menu is painted as soon as it is shown instead of waiting for a paint message.
  if (bShow && IsNoTracking()) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

int CUiPopupMenuWnd::OnMouseActivate(CWnd*, UINT, UINT) {
  if (IsNoTracking()) {
    CArray<CUiPopupMenuWnd*, CUiPopupMenuWnd*> chain;
    CUiPopupMenuWnd* top = this;
    while (top->m_pParentMenu != nullptr) top = top->m_pParentMenu;
    for (CUiPopupMenuWnd* p = top; IsMenuWindowAlive(p);) {
      chain.Add(p);
      if (p->m_nCurIndex < 0 || p->m_nCurIndex >= p->GetItemCount() || !p->m_items[p->m_nCurIndex]->IsSubMenu()) break;
      p = p->m_items[p->m_nCurIndex]->m_pSubMenu;
    }
    HWND after = HWND_TOP;
    // Stacks the chain from the deepest submenu up: the last one goes on top and each parent
    // directly behind its child, so a click on a parent does not cover its submenus.
    for (INT_PTR i = chain.GetSize() - 1; i >= 0; --i) {
      ::SetWindowPos(chain[i]->m_hWnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      chain[i]->RedrawWindow();
      after = chain[i]->m_hWnd;
    }
    return MA_NOACTIVATE;
  }
  POINT pt;
  ::GetCursorPos(&pt);
  HWND under = ::WindowFromPoint(pt);
  // A click on a child window, such as an edit field, has to activate the menu so that the field
  // can take the focus. Other clicks are swallowed without activation.
  if (under != nullptr && under != m_hWnd && ::IsChild(m_hWnd, under)) return MA_ACTIVATE;
  return MA_NOACTIVATEANDEAT;
}

// ---- hooks

namespace {

bool IsClickMessage(WPARAM msg) {
  switch (msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONUP: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONUP:
    case WM_NCMBUTTONDOWN: case WM_NCMBUTTONUP:
      return true;
    default:
      return false;
  }
}

// Sends the thread's mouse messages to the active menu while one is tracked. Returning 1 keeps a
// message from its window; passing it to the next hook lets it through.
LRESULT CALLBACK MenuMouseHook(int nCode, WPARAM wParam, LPARAM lParam) {
  MenuTrackingState& st = CUiPopupMenuWnd::GetTrackingState();
  if (nCode < 0 || st.m_pTop == nullptr || st.IsClosing()) return ::CallNextHookEx(st.m_hMouseHook, nCode, wParam, lParam);
  CUiPopupMenuWnd* active = st.m_pActive;
  // During the short time between two active menus, mouse messages are swallowed so that they do
  // not reach the windows below.
  if (!IsMenuWindowAlive(active)) return 1;
  const MOUSEHOOKSTRUCT* mh = (const MOUSEHOOKSTRUCT*)lParam;
  CPoint pt = mh->pt;
  active->ScreenToClient(&pt);
  bool letThrough = false;
  if (IsClickMessage(wParam)) {
    const UINT msg = (UINT)wParam;
    if (active->OnTrackMouseClick(msg, pt, letThrough)) return 1;
    if (letThrough) return ::CallNextHookEx(st.m_hMouseHook, nCode, wParam, lParam);
    // The active menu is read again because handling the click may have changed or closed it. A
    // click on a menu of the chain or on its visible tip is swallowed and does not dismiss
    // anything.
    for (CUiPopupMenuWnd* p = IsMenuWindowAlive(st.m_pActive) ? st.m_pActive : nullptr; p != nullptr; p = p->GetParentMenu()) {
      if (!IsMenuWindowAlive(p)) continue;
      CPoint cp = mh->pt;
      p->ScreenToClient(&cp);
      if (p->IsOverWindow(cp)) return 1;
      CUiPopupMenuTipWnd& tip = p->GetTipWnd();
      if (tip.m_hWnd != nullptr && tip.IsWindowVisible() && ::WindowFromPoint(mh->pt) == tip.m_hWnd) return 1;
    }
    if (st.m_pTop != nullptr) st.m_pTop->Dismiss(false);
    // A click outside closes the menus. A press in a client area also goes on to the window under
    // the cursor, while releases and clicks on frames are swallowed.
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN)
      return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
    return 1;
  }
  if (wParam == WM_MOUSEMOVE || wParam == WM_NCMOUSEMOVE) {
    if (active->OnTrackMouseMove((UINT)wParam, pt, letThrough)) return 1;
    return ::CallNextHookEx(st.m_hMouseHook, nCode, wParam, lParam);
  }
  if (wParam == WM_MOUSEWHEEL) {
    if (active->OnWheel((UINT)wParam, 0, letThrough) || !letThrough) return 1;
    return ::CallNextHookEx(st.m_hMouseHook, nCode, wParam, lParam);
  }
  return ::CallNextHookEx(st.m_hMouseHook, nCode, wParam, lParam);
}

LRESULT CALLBACK MenuKeyboardHook(int nCode, WPARAM wParam, LPARAM lParam) {
  MenuTrackingState& st = CUiPopupMenuWnd::GetTrackingState();
  if (nCode >= 0 && st.m_pTop != nullptr && !st.IsClosing() && IsMenuWindowAlive(st.m_pActive)) {
    // Bit 31 marks a key release. The menu acted on the press, so the release is kept from the
    // focus window too.
    if (lParam & 0x80000000) return 1;
    const DWORD now = ::GetTickCount();
    // Shift or Control pressed just before a letter is no repeat of a key: it leaves the letter to the menu.
    const bool modifier = wParam == VK_SHIFT || wParam == VK_CONTROL;
    // Keys less than 20 ms after the last one skip the menu: after a key at 1000, one at 1010 is
    // passed on and one at 1020 is handled. The unsigned difference stays right when the tick
    // count wraps.
    if (now - g_dwLastKeyTime >= 20 || g_dwLastKeyTime == 0 || modifier) {
      if (!modifier) g_dwLastKeyTime = now;
      bool letThrough = false;
      if (st.m_pActive->OnTrackKey((UINT)wParam, LOWORD(lParam), HIWORD(lParam), letThrough) || !letThrough) return 1;
      return ::CallNextHookEx(st.m_hKeyboardHook, nCode, wParam, lParam);
    }
  }
  // A release gets this far just when no live menu is active, since the block above swallows it
  // otherwise. If it comes with a modifier or with Alt, bit 29, what is left of tracking is ended.
  if (nCode >= 0 && !menucmd::IsBarMenuTracking() && (lParam & 0x80000000)) {
    const bool modifier = ::GetKeyState(VK_MENU) < 0 || ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_SHIFT) < 0 ||
                          ::GetKeyState(VK_LMENU) < 0 || ::GetKeyState(VK_RMENU) < 0 ||
                          ::GetKeyState(VK_LCONTROL) < 0 || ::GetKeyState(VK_RCONTROL) < 0 ||
                          ::GetKeyState(VK_LSHIFT) < 0 || ::GetKeyState(VK_RSHIFT) < 0;
    if ((modifier || (lParam & (1 << 29))) && st.m_pTop != nullptr && !st.IsClosing())
      CUiPopupMenuWnd::EndAllTracking();
  }
  return ::CallNextHookEx(st.m_hKeyboardHook, nCode, wParam, lParam);
}

}  // namespace
