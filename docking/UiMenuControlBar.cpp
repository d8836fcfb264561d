// The menu bar: taking the frame's menu over, following the MDI children through hooks, the
// deferred rebuilds and the system menus.
#include "docking/UiMenuControlBar.h"

#include "docking/CommandManager.h"
#include "docking/UiBarNcAreaButton.h"
#include "docking/UiBarQueries.h"
#include "docking/UiBarsPopupMenu.h"
#include "docking/UiFrameworkStartup.h"
#include "docking/UiPopupMenuWnd.h"

IMPLEMENT_DYNCREATE(CUiMenuControlBar, CUiToolControlBar)

bool CUiMenuControlBar::g_bAltUpIgnored = false;

namespace {

// Item text with "&" gone and blanks trimmed, as the window-list name is kept.
CString PlainItemText(const CString& s) {
  // "&Window " and "Window" both become "Window". The ampersand goes first, so that a blank behind
  // a leading one is trimmed as well.
  CString t(s);
  t.Remove('&');
  t.Trim();
  return t;
}

bool IsMdiFrameWnd(CWnd* pWnd) { return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)); }

}  // namespace

CUiMenuControlBar::CUiMenuControlBar() : CUiWindowHook(true) { m_bNoClientDrag = 1; }

CUiMenuControlBar::~CUiMenuControlBar() {
  // A bar destroyed before its window leaves no hook behind pointing at it.
  RemoveAllHooks();
  RemoveFromAllBars(this);
  m_menuDefault.DestroyMenu();
  m_menuDocument.DestroyMenu();
}

// The active document's menu, received through WM_MDISETMENU, hides the default one taken from the
// frame or a resource. Once the document menu is gone the default shows again at the next rebuild.
HMENU CUiMenuControlBar::GetCurrentMenu() const {
  if (m_menuDocument.GetSafeHmenu()) return m_menuDocument.GetSafeHmenu();
  if (m_menuDefault.GetSafeHmenu()) return m_menuDefault.GetSafeHmenu();
  return nullptr;
}

// A bar used outside a frame treats its parent window as the frame, so one hook handler serves
// both uses.
CWnd* CUiMenuControlBar::GetHookFrame() const {
  if (m_nBarFlags & OutsideFrame) return GetParent();
  return GetDockingFrame();
}

HWND CUiMenuControlBar::GetMdiClient() const {
  CWnd* frame = GetDockingFrame();
  return IsMdiFrameWnd(frame) ? ((CMDIFrameWnd*)frame)->m_hWndMDIClient : nullptr;
}

bool CUiMenuControlBar::IsPreview() const {
  if (m_nBarFlags & OutsideFrame) return false;
  CFrameWnd* frame = GetDockingFrame();
  return frame && IsFrameInPrintPreview(frame);
}

// ---- base operations ----

void CUiMenuControlBar::PreSubclassWindow() {
  CUiToolControlBar::PreSubclassWindow();
  // Covers a bar already marked as outside a frame when its window is attached. OnCreateBar makes
  // the same hook for a bar that finds no frame, and the m_hWndFollowed test keeps the two from
  // doing it twice.
  if ((m_nBarFlags & OutsideFrame) && !m_hWndFollowed) {
    m_hWndFollowed = ::GetParent(m_hWnd);
    if (m_hWndFollowed && !IsHooked(m_hWndFollowed)) SetupHook(m_hWndFollowed);
  }
}

BOOL CUiMenuControlBar::PreTranslateMessage(MSG* pMsg) {
  // Outside a frame the bar offers the messages reaching its own window to the keyboard handler as
  // well.
  if ((m_nBarFlags & OutsideFrame) && PreTranslateFrameMessage(pMsg)) return TRUE;
  return CUiToolControlBar::PreTranslateMessage(pMsg);
}

void CUiMenuControlBar::GetExtraBorders(RECT* prc, bool) const {
  *prc = RECT{0, 0, 0, 0};
  prc->top = 1;
  prc->bottom -= 1;
}

CUiBarContentExpandButton* CUiMenuControlBar::CreateExpandButton() {
  // With multi-row layout no expand button is made; the layout uses more rows instead.
  if (m_nMenuBarOptions & MultiRowLayout) return nullptr;
  return CUiToolControlBar::CreateExpandButton();
}

bool CUiMenuControlBar::IsMultiRowLayout() const {
  if ((m_nBarFlags & OutsideFrame) || IsFloating()) return false;
  return (m_nMenuBarOptions & MultiRowLayout) != 0;
}

// Names the window whose state the menu follows. In an MDI frame that is the active child; with no
// child active, GetActiveFrame gives the frame itself, so the result can equal the frame. Outside
// MDI it is null. The maximized flag is set only for a child found through the MDI client.
HWND CUiMenuControlBar::GetMenuUpdateTarget(bool* pbMaximized) const {
  if (pbMaximized) *pbMaximized = false;
  if (!(m_nMenuBarOptions & MdiFrame)) return nullptr;
  HWND client = GetMdiClient();
  if (client) {
    BOOL maximized = FALSE;
    HWND active = (HWND)::SendMessage(client, WM_MDIGETACTIVE, 0, (LPARAM)&maximized);
    if (active && ::IsWindow(active)) {
      if (pbMaximized) *pbMaximized = maximized != FALSE;
      return active;
    }
  }
  CFrameWnd* frame = GetDockingFrame();
  if (!frame) return nullptr;
  CFrameWnd* active = frame->GetActiveFrame();
  return active ? AfxHwndOf(active) : AfxHwndOf(frame);
}

void CUiMenuControlBar::DelayRecalcFrameLayout() {
  CUiToolControlBar::DelayRecalcFrameLayout();
  if (m_nBarFlags & OutsideFrame) return;
  CFrameWnd* frame = GetDockingFrame();
  // A docked bar has the frame laid out at once. The m_bInRecalcLayout test stops this from
  // starting a second layout inside a running one.
  if (frame && m_pDockBar && !IsFloating() && !frame->m_bInRecalcLayout) frame->RecalcLayout();
}

void CUiMenuControlBar::CreateNcButtons() {
  // A floating menu bar shows only the options-menu caption button; it cannot be closed.
  if (!m_arrNcButtons.empty()) return;
  InsertNcButton(new CUiBarNcAreaButtonMenu(this));
}

// ---- the window ----

LRESULT CUiMenuControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_CREATE: {
      LRESULT r = CUiToolControlBar::WindowProc(message, wParam, lParam);
      if (r == -1) return -1;
      // The base has to finish creation first. The result of OnCreateBar is not passed on, so a
      // hook that cannot be set does not stop the window from being created.
      OnCreateBar();
      return r;
    }
    case WM_DESTROY:
      // The profile is looked up by window handle, so the command has to be removed here, while
      // the window still exists.
      if (m_nMdiButtonsCmdId) {
        CUiCommandManager* cm = GetCommandManager();
        if (LPCSTR profile = cm->FindProfileName(m_hWnd)) cm->RemoveCommand(profile, m_nMdiButtonsCmdId);
        m_nMdiButtonsCmdId = 0;
      }
      RemoveAllHooks();
      break;
    case WM_TIMER:
      // These ids arrive as WM_TIMER messages posted by the two Post methods below; no system
      // timer runs for them.
      if (wParam == kTimerFollow || wParam == kTimerRebuild) {
        OnTimerBar(wParam);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      // A press on the item whose drop-down is open is swallowed, so it is not taken as a new
      // request to open that item.
      if (!(m_nFlatState & FlatTracking) && HitTest(pt) >= 0 && HitTest(pt) == m_nMenuTrackingIndex) return 0;
      break;
    case WM_LBUTTONUP: {
      // Read before LeaveFlatTracking clears the bit. The base call may run a command that
      // destroys the bar's window, hence the handle test before the repaint.
      bool flat = (m_nFlatState & FlatTracking) != 0;
      LeaveFlatTracking();
      LRESULT r = CUiToolControlBar::WindowProc(message, wParam, lParam);
      if (flat && GetSafeHwnd()) Invalidate();
      return r;
    }
    case WM_LBUTTONDBLCLK:
      if (CallMouseHook2((UINT)wParam, pt, message) || CallMouseHook1((UINT)wParam, pt, message)) return 0;
      break;
  }
  return CUiToolControlBar::WindowProc(message, wParam, lParam);
}

// Moves the menu from the frame to the bar and sets the hooks. Without a docking frame the bar
// marks itself as outside a frame and hooks its parent instead; an MDI frame also gets its client
// window hooked and its active child followed.
int CUiMenuControlBar::OnCreateBar() {
  CFrameWnd* frame = GetDockingFrame();
  if (!frame) {
    m_nBarFlags |= OutsideFrame;
    if (!m_hWndFollowed) {
      m_hWndFollowed = ::GetParent(m_hWnd);
      if (m_hWndFollowed && !IsHooked(m_hWndFollowed)) SetupHook(m_hWndFollowed);
    }
    return 0;
  }
  if (HMENU menu = ::GetMenu(frame->m_hWnd)) {
    // The handle now belongs to m_menuDefault. SetMenu with null below takes the menu off the
    // frame without destroying it, so the handle stays valid and is freed together with the bar.
    m_menuDefault.Attach(menu);
    // The MdiFrame bit is not set yet, so this rebuild skips its MDI steps; FollowActiveMdiChild
    // is called further down, once the client is hooked.
    RebuildFromMenu(false);
    ::SetMenu(frame->m_hWnd, nullptr);
  }
  if (!SetupHook(frame->m_hWnd)) return 0;
  if (IsMdiFrameWnd(frame)) {
    m_nMenuBarOptions |= MdiFrame;
    HWND client = GetMdiClient();
    if (!client || !SetupHook(client)) return 0;
    ::SetWindowPos(client, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_NOOWNERZORDER |
                       SWP_FRAMECHANGED);
    FollowActiveMdiChild();
  }
  CUiPopupMenuWnd::PumpMessages(false);
  return 0;
}

void CUiMenuControlBar::OnTimerBar(UINT_PTR nID) {
  if (nID == kTimerFollow) {
    // The bit, not the message, carries the request. If the work was done or replaced in the
    // meantime, the bit is clear and the late message does nothing.
    if (m_nMenuBarOptions & FollowPosted) FollowActiveMdiChild();
    m_nMenuBarOptions &= ~FollowPosted;
  } else {
    if (m_nMenuBarOptions & RebuildPosted) RebuildFromMenu(true);
    // Cleared after the rebuild, so requests made while it runs find the bit set and post nothing
    // more.
    m_nMenuBarOptions &= ~RebuildPosted;
  }
}

// ---- menus ----

bool CUiMenuControlBar::LoadMenuResource(UINT nID) {
  // Both menus go before the new one is loaded, so a failed load leaves the bar without a menu
  // instead of with the old one.
  m_menuDefault.DestroyMenu();
  m_menuDocument.DestroyMenu();
  if (m_pDockSite && !GetSafeHwnd()) return false;
  if (!m_menuDefault.LoadMenu(nID)) return false;
  if (GetSafeHwnd()) {
    // The commands have to be registered before the rebuild, which gives up at the first plain
    // item whose command it cannot find.
    CUiCommandManager* cm = GetCommandManager();
    if (LPCSTR profile = cm->FindProfileName(m_hWnd))
      cm->RegisterMenu(profile, m_menuDefault.GetSafeHmenu(), false, true, true);
  }
  return RebuildFromMenu(true);
}

// Stored in the same form in which RebuildFromMenu compares item texts, so "&Window" here matches
// a menu item "Window".
void CUiMenuControlBar::SetWindowListPopupName(LPCSTR sText) { m_strWindowListPopup = PlainItemText(sText ? sText : ""); }

// Replaces the buttons with one for each item of the current menu: a popup gets a newly allocated
// command, a separator gets id 0, and a plain item uses its registered command. Popups and plain
// items need the command profile, which is looked up by window. The old buttons are gone from the
// start, and a false return leaves those inserted so far.
bool CUiMenuControlBar::RebuildFromMenu(bool bRecalcLayout) {
  RemoveAllButtons();
  CUiCommandManager* cm = GetCommandManager();
  LPCSTR profile = GetSafeHwnd() ? cm->FindProfileName(m_hWnd) : nullptr;
  // Takes away the popup commands that an earlier rebuild allocated, which would otherwise pile up
  // with each rebuild.
  if (profile) cm->RemoveCommandsByFlags(profile, 0x40, false);
  HMENU menu = GetCurrentMenu();
  bool mdi = (m_nMenuBarOptions & MdiFrame) != 0;
  int count = menu ? ::GetMenuItemCount(menu) : 0;
  for (int i = 0; i < count; ++i) {
    char text[1025] = {};
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_TYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_DATA;
    mii.dwTypeData = text;
    // One less than the buffer, so the last byte stays zero even for a text of full length.
    mii.cch = 1024;
    if (!::GetMenuItemInfo(menu, (UINT)i, TRUE, &mii)) return false;
    CUiCommandItem* item = nullptr;
    bool windowList = false;
    if (mii.hSubMenu) {
      // A popup item is not looked up by its menu id; the manager hands out a command of its own
      // for it.
      if (!profile || !(item = cm->AllocateCommand(profile, 0))) return false;
      item->m_dwFlags |= 0x10 | 0x40;  // framework-made, opens a popup
      if (mdi && !m_strWindowListPopup.IsEmpty() && PlainItemText(text) == m_strWindowListPopup) windowList = true;
    } else if (mii.wID == 0) {
      if (!InsertButton(-1, (UINT)0, false)) return false;
      continue;
    } else if (!profile || !(item = cm->FindCommand(profile, mii.wID))) {
      return false;
    }
    // Only empty texts are filled in, so a text set earlier for the same command survives the
    // rebuild.
    if (item->m_sMenuText.IsEmpty()) item->m_sMenuText = text;
    if (item->m_sToolbarText.IsEmpty()) item->m_sToolbarText = text;
    if (!InsertButton(-1, item->m_nCmdID, false)) return false;
    CUiBarButton* b = GetButton(GetButtonCount() - 1);
    if (mii.hSubMenu) b->SetMenu(mii.hSubMenu, false, false);
    if (windowList) b->SetMdiList(true);
  }
  bool recalc = bRecalcLayout;
  if (mdi) {
    // A change in the MDI buttons alters the bar's size, so it forces a layout even when the
    // caller asked for none.
    if (SyncMdiRightButtons(false)) recalc = true;
    FollowActiveMdiChild();
  }
  if (recalc) DelayRecalcFrameLayout();
  return true;
}

void CUiMenuControlBar::FollowActiveMdiChild() {
  // Does nothing for a hidden bar, a bar outside a frame or while a bar is being dragged;
  // m_hWndFollowed then keeps its old value, and a later call catches up.
  if ((m_nBarFlags & OutsideFrame) || GetDraggedBar() || !GetSafeHwnd() || !(GetStyle() & WS_VISIBLE)) return;
  HWND target = GetMenuUpdateTarget();
  if (target == m_hWndFollowed) return;
  // The frame keeps its own hook for the bar's whole life.
  CWnd* frame = GetHookFrame();
  // Moves the hook along: when the active child changes from A to B, A loses its hook and B gets
  // one. The frame and the MDI client keep theirs, since their messages are needed whichever child
  // is active.
  if (m_hWndFollowed && (!frame || m_hWndFollowed != frame->m_hWnd) && m_hWndFollowed != GetMdiClient())
    SetupHook(m_hWndFollowed, true);
  m_hWndFollowed = target;
  if (target && !IsHooked(target)) SetupHook(target);
  DelayRecalcFrameLayout();
}

void CUiMenuControlBar::PostFollowActiveMdiChild() {
  // One pending request is enough, and a pending rebuild covers a follow as well, because in an
  // MDI frame RebuildFromMenu follows the child itself.
  if ((m_nMenuBarOptions & (FollowPosted | RebuildPosted)) || !GetSafeHwnd()) return;
  m_nMenuBarOptions |= FollowPosted;
  PostMessage(WM_TIMER, kTimerFollow, 0);
}

void CUiMenuControlBar::PostRebuildFromMenu() {
  if (m_nMenuBarOptions & RebuildPosted) return;
  // A rebuild replaces a pending follow. Its message may still be in the queue, but with the bit
  // cleared OnTimerBar ignores it.
  m_nMenuBarOptions = (BYTE)((m_nMenuBarOptions & ~FollowPosted) | RebuildPosted);
  if (GetSafeHwnd()) PostMessage(WM_TIMER, kTimerRebuild, 0);
}

void CUiMenuControlBar::DropFrameMenu() {
  if (m_nBarFlags & OutsideFrame) return;
  CFrameWnd* frame = GetDockingFrame();
  // The frame can be given a menu again after the bar has taken its place, for instance when the
  // active document changes. It is taken off again and the bar rebuilt later, outside the message
  // being handled.
  if (frame && ::GetMenu(frame->m_hWnd)) {
    ::SetMenu(frame->m_hWnd, nullptr);
    PostRebuildFromMenu();
  }
}

// ---- hooked windows ----

void CUiMenuControlBar::EndOfTracking() {
  HWND capture = ::GetCapture();
  // The capture is released only when it belongs to this bar or to a tracking bar window; another
  // window's drag is left alone.
  if (capture && (capture == m_hWnd || FindTrackingBarWindow(capture))) ::ReleaseCapture();
  LeaveFlatTracking();
  if (g_bMenuTracking) CancelAllTracking();
}

// Receives the messages of the hooked windows ahead of their own procedures, and true keeps a
// message from them. It picks the handler by window and then offers the message to the keyboard
// code. While a bar is being dragged or this window is not intact, the message goes to the base
// hook alone.
bool CUiMenuControlBar::OnHookMessage(LRESULT& lResult, HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam) {
  if (!GetSafeHwnd() || !::IsWindow(m_hWnd) || CWnd::FromHandlePermanent(m_hWnd) != this || GetDraggedBar())
    return CUiWindowHook::OnHookMessage(lResult, hWnd, message, wParam, lParam);
  if (message == WM_PARENTNOTIFY && CUiPopupMenuWnd::IsAnyMenuOpen()) {
    lResult = 0;
    return true;
  }
  CWnd* frame = GetHookFrame();
  bool inFrame = !(m_nBarFlags & OutsideFrame);
  // The frame is tested first, because the followed window can be the frame itself when no child
  // is active; its messages then belong to the frame handler.
  if (frame && hWnd == frame->m_hWnd) {
    if (HandleFrameHook(lResult, hWnd, message, wParam, lParam)) return true;
  } else if (inFrame && hWnd == m_hWndFollowed) {
    if (HandleFollowedHook(lResult, hWnd, message, wParam, lParam)) return true;
  } else if (inFrame && hWnd == GetMdiClient()) {
    if (HandleMdiClientHook(lResult, hWnd, message, wParam, lParam)) return true;
  }
  // A handler can lead to the bar being destroyed, so the window is checked again before the
  // keyboard code uses it.
  if (!::IsWindow(m_hWnd)) return false;
  // Time and position are left at zero; the keyboard code reads the message, wParam and lParam
  // only.
  MSG msg{hWnd, message, wParam, lParam, 0, {0, 0}};
  if (PreTranslateFrameMessage(&msg)) {
    lResult = 0;
    return true;
  }
  return CUiWindowHook::OnHookMessage(lResult, hWnd, message, wParam, lParam);
}

bool CUiMenuControlBar::HandleFrameHook(LRESULT& lResult, HWND, UINT message, WPARAM& wParam, LPARAM&) {
  bool inFrame = !(m_nBarFlags & OutsideFrame);
  switch (message) {
    case WM_SIZE:
    case WM_ACTIVATEAPP:
    case WM_SYSCOMMAND:
      EndOfTracking();
      return false;
    case WM_COMMAND:
      // The high word is 0 for a menu and 1 for an accelerator. Higher values are notifications
      // from controls, which must not end the tracking.
      if (HIWORD(wParam) <= 1) EndOfTracking();
      return false;
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP:
    case WM_NCRBUTTONDOWN:
    case WM_NCLBUTTONDOWN: {
      if (!inFrame) break;
      bool sys = wParam == HTSYSMENU, caption = wParam == HTCAPTION;
      // The left button opens the menu when released on the system icon. The right button opens it
      // when released on the icon or caption, or already when pressed on the caption.
      bool show = (message == WM_NCLBUTTONUP && sys) || (message == WM_NCRBUTTONUP && (caption || sys)) ||
                  (message == WM_NCRBUTTONDOWN && caption);
      if (show) {
        g_bMenuExpanded = false;
        CPoint pt;
        ::GetCursorPos(&pt);
        // A left click passes no point, which places the menu at the top left of the client area;
        // a right click opens it at the cursor.
        ShowFrameSystemMenu(message == WM_NCLBUTTONUP ? nullptr : &pt, false);
        lResult = 0;
        return true;
      }
      // The press on the icon is swallowed so that Windows does not open its own system menu; the
      // bar's popup follows at the release.
      if ((message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN) && sys) {
        lResult = 0;
        return true;
      }
      break;
    }
  }
  if (message == CUiPopupMenuWnd::g_nMsgNotifyMenuClosed) {
    m_nFlatState &= ~SystemMenuShown;
    lResult = 0;
    return true;
  }
  if (message == CUiPopupMenuWnd::g_nMsgPopupNext || message == CUiPopupMenuWnd::g_nMsgPopupPrev) {
    OnPopupNextPrev(message == CUiPopupMenuWnd::g_nMsgPopupNext);
    lResult = 0;
    return true;
  }
  if (message == CUiPopupMenuWnd::g_nMsgNotifyMenuExpanded) {
    g_bMenuExpanded = true;
    lResult = 0;
    return true;
  }
  // Messages that get this far are used to notice a menu put back on the frame.
  if (inFrame) DropFrameMenu();
  return false;
}

// Watches the active MDI child or the window followed in its place. Size, activation and command
// messages close open menus and may start a rebuild, clicks on the caption or icon open the
// child's system menu, and notices from that menu move on to the neighbours.
bool CUiMenuControlBar::HandleFollowedHook(LRESULT& lResult, HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam) {
  switch (message) {
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
    case WM_ACTIVATEAPP:
    case WM_COMMAND:
    case WM_SYSCOMMAND: {
      if (message == WM_COMMAND && HIWORD(wParam) > 1) break;
      EndOfTracking();
      CUiPopupMenuWnd::CloseOpenMenus();
      bool framed = message == WM_WINDOWPOSCHANGED && (((WINDOWPOS*)lParam)->flags & SWP_FRAMECHANGED);
      // A plain move or resize only closes the menus. A frame change, as when a child is maximized
      // or restored, also takes the frame's menu off and may rebuild the bar.
      if (message != WM_SIZE && (message != WM_WINDOWPOSCHANGED || framed)) {
        DropFrameMenu();
        if (message == WM_WINDOWPOSCHANGED) {
          WINDOWPLACEMENT wp{};
          wp.length = sizeof wp;
          ::GetWindowPlacement(hWnd, &wp);
          CUiBarButton* first = GetButton(0);
          bool docFirst = first && first->IsKindOf(RUNTIME_CLASS(CUiBarMdiDocButton));
          // A maximized child with its document button already at position 0, or a bar without
          // buttons, needs no rebuild here. A restored child does, as does a maximized one whose
          // bar starts with another item.
          if (!(wp.showCmd == SW_SHOWMAXIMIZED && (!first || docFirst))) PostRebuildFromMenu();
        }
      }
      return false;
    }
  }
  // From here on the child's messages are swallowed during print preview, so clicks and menu
  // notices have no effect.
  if (IsPreview()) {
    lResult = 0;
    return true;
  }
  bool sys = wParam == HTSYSMENU, caption = wParam == HTCAPTION;
  bool minimized = ::IsIconic(hWnd) != FALSE;
  switch (message) {
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP:
    case WM_NCRBUTTONDOWN:
    case WM_NCLBUTTONDOWN: {
      // Same rules as for the frame, with one addition: a minimized child also opens its menu on a
      // left press on the caption. The matching release is swallowed further down.
      bool show = (message == WM_NCLBUTTONUP && sys) || (message == WM_NCRBUTTONUP && (caption || sys)) ||
                  (message == WM_NCRBUTTONDOWN && caption) || (minimized && message == WM_NCLBUTTONDOWN && caption);
      if (show) {
        g_bMenuExpanded = false;
        CPoint pt;
        ::GetCursorPos(&pt);
        bool atCursor = message == WM_NCRBUTTONUP || message == WM_NCRBUTTONDOWN;
        ShowChildSystemMenu(atCursor ? &pt : nullptr, false);
        lResult = 0;
        return true;
      }
      if (((message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN) && sys) ||
          (minimized && message == WM_NCLBUTTONUP && caption)) {
        lResult = 0;
        return true;
      }
      return false;
    }
  }
  if (message == CUiPopupMenuWnd::g_nMsgNotifyMenuClosed) {
    m_nFlatState &= ~SystemMenuShown;
    lResult = 0;
    return true;
  }
  if (message == CUiPopupMenuWnd::g_nMsgPopupNext) {
    // The child's system menu comes before the first item, so without a tracked item the search
    // starts at -1 and Right lands on the first visible one. Left goes to the frame's system menu.
    int from = m_nMenuTrackingIndex >= 0 ? m_nMenuTrackingIndex : -1;
    int next = GetNextVisibleButton(from, true);
    if (next >= 0) TrackButtonMenu(next);
    lResult = 0;
    return true;
  }
  if (message == CUiPopupMenuWnd::g_nMsgPopupPrev) {
    ShowFrameSystemMenu(nullptr, true);
    lResult = 0;
    return true;
  }
  return false;
}

bool CUiMenuControlBar::HandleMdiClientHook(LRESULT& lResult, HWND, UINT message, WPARAM& wParam, LPARAM& lParam) {
  switch (message) {
    case WM_MDISETMENU: {
      // The old document menu is detached, not destroyed, because the sender gets it back as the
      // message result and decides its fate. The new handle belongs to the bar until the next such
      // message.
      HMENU old = m_menuDocument.Detach();
      lResult = (LRESULT)old;
      if (wParam) m_menuDocument.Attach((HMENU)wParam);
      DropFrameMenu();
      PostRebuildFromMenu();
      // Zero arguments are passed on instead of the menu, so the client's default handling does
      // not put it on the frame, where the bar has taken its place.
      DefProcMessage(WM_MDISETMENU, 0, 0);
      FollowActiveMdiChild();
      // The child has just been followed directly, so a request still pending is dropped.
      m_nMenuBarOptions &= ~FollowPosted;
      return true;
    }
    case WM_MDIREFRESHMENU:
      DefProcMessage(WM_MDIREFRESHMENU, 0, 0);
      FollowActiveMdiChild();
      m_nMenuBarOptions &= ~FollowPosted;
      lResult = 0;
      return true;
    case WM_CONTEXTMENU: {
      lResult = 0;
      if (GetDraggedBar()) return true;
      CFrameWnd* frame = GetDockingFrame();
      if (!frame) return true;
      // The popup is deleted here when it cannot be created, filled or tracked. After a successful
      // Track this code no longer touches it.
      auto* popup = new CUiPopupMenuWnd;
      if (!popup->CreateEmpty(frame->m_hWnd) || !FillBarsPopupMenu(frame, popup, 0, this, WM_CONTEXTMENU) ||
          popup->GetItemCount() == 0) {
        delete popup;
        return true;
      }
      CPoint pt;
      ::GetCursorPos(&pt);
      frame->SetFocus();
      if (!popup->Track(0x800, pt.x, pt.y)) delete popup;
      return true;
    }
    case WM_MDIACTIVATE:
    case WM_MDIDESTROY:
    case WM_MDINEXT:
      // The hook runs before the client has switched children, so looking now would still find the
      // old one. The posted request looks again afterwards.
      PostFollowActiveMdiChild();
      return false;
  }
  (void)lParam;
  return false;
}

// ---- system menus ----

bool CUiMenuControlBar::ShowSystemMenuPopup(CWnd* pFrame, const CPoint* pPoint, bool bSelectFirst,
                                            const CRect* pExclude, int nAlignment, bool bCombined) {
  LeaveFlatTracking();
  if (nAlignment == -1) nAlignment = 6;
  // Tracking state and index are saved because the cancel below ends them, while the flags and the
  // restore further down still need the old values.
  bool wasTracking = g_bMenuTracking;
  int wasIndex = m_nMenuTrackingIndex;
  CancelAllTracking();
  if (!pFrame || !AfxHwndOf(pFrame)) return false;
  // FALSE returns the window's own copy of its system menu. It belongs to the window and is not
  // destroyed here.
  HMENU sys = ::GetSystemMenu(pFrame->m_hWnd, FALSE);
  if (!sys) return false;
  auto* popup = new CUiPopupMenuWnd;
  if (!popup->CreateEmpty(pFrame->m_hWnd) || !popup->BuildFromMenu(pFrame->m_hWnd, sys, false, true)) {
    delete popup;
    return false;
  }
  CPoint pt;
  if (pPoint) {
    pt = *pPoint;
  } else {
    CRect rcWnd, rcClient;
    pFrame->GetWindowRect(&rcWnd);
    pFrame->GetClientRect(&rcClient);
    pFrame->ClientToScreen(&rcClient);
    // Without a point the menu opens just inside the left frame border, at the top of the client
    // area: a window at x = 100 with a 4-pixel frame gives x = 104.
    pt = CPoint(rcWnd.left + ::GetSystemMetrics(SM_CXFRAME), rcClient.top);
  }
  // With the default alignment 6, selection of the first item and tracking already on, the sum is
  // 0x6 + 0x40 + 0x100 + 0x820 = 0x966.
  UINT flags = (UINT)nAlignment | (bSelectFirst ? 0x40u : 0u) | (wasTracking ? 0x100u : 0u) | 0x820u;
  pFrame->SetFocus();
  // Set before Track for the case where the menu takes over from one already open; after success
  // the flag is true in either case.
  g_bMenuTracking = bSelectFirst ? wasTracking : false;
  if (wasIndex >= 0) SetMenuTrackingIndex(wasIndex);
  bool ok = bCombined ? popup->Track(flags, pt.x, pt.y, pExclude, (LPARAM)this, PaintTrackedButton, nullptr, true)
                      : popup->Track(flags, pt.x, pt.y, pExclude);
  if (!ok) {
    delete popup;
    CancelAllTracking();
    return false;
  }
  g_bMenuTracking = true;
  return true;
}

bool CUiMenuControlBar::ShowFrameSystemMenu(const CPoint* pPoint, bool bSelectFirst) {
  // Tracking is switched on beforehand so that ShowSystemMenuPopup sees it as running and passes
  // the 0x100 flag. Index -1 says that no item of the bar is open, so none is restored.
  g_bMenuTracking = true;
  SetMenuTrackingIndex(-1);
  bool ok = ShowSystemMenuPopup(GetDockingFrame(), pPoint, bSelectFirst, nullptr, -1, false);
  // With the index at -1, this bit is what tells OnPopupNextPrev that a system menu is open and
  // that an arrow key should move on from it.
  m_nFlatState = ok ? (m_nFlatState | SystemMenuShown) : (m_nFlatState & ~SystemMenuShown);
  return ok;
}

bool CUiMenuControlBar::ShowChildSystemMenu(const CPoint* pPoint, bool bSelectFirst) {
  if (!(m_nMenuBarOptions & MdiFrame)) return false;
  CUiBarButton* first = GetButton(0);
  if (first && first->IsKindOf(RUNTIME_CLASS(CUiBarMdiDocButton)) &&
      !first->IsKindOf(RUNTIME_CLASS(CUiBarMdiRightButton))) {
    // The document button stands for the child's system menu when it is first in the bar. The
    // request is posted, so true is returned before its drop-down opens.
    PostMessage(CUiBarMessages::g_nMsgTrackButtonMenu, 0, 0);
    return true;
  }
  HWND target = GetMenuUpdateTarget();
  CWnd* wnd = target ? CWnd::FromHandle(target) : nullptr;
  // FromHandle may return a temporary plain CWnd for a window without an object of its own; that
  // is no frame window, and false is returned.
  if (!wnd || !wnd->IsFrameWnd()) return false;
  g_bMenuTracking = true;
  SetMenuTrackingIndex(-1);
  bool ok = ShowSystemMenuPopup(wnd, pPoint, bSelectFirst, nullptr, -1, false);
  m_nFlatState = ok ? (m_nFlatState | SystemMenuShown) : (m_nFlatState & ~SystemMenuShown);
  return ok;
}
