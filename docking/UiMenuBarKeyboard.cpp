// Keyboard access to the menu bar: flat tracking after a lone Alt, mnemonics, arrows, Enter and
// Esc, the system menus, and switching from one open drop-down to its neighbour.
#include "docking/CommandManager.h"
#include "docking/UiFrameworkStartup.h"
#include "docking/UiMenuControlBar.h"
#include "docking/UiPopupMenuWnd.h"

namespace {

// GetKeyState reports the key as of the message being handled, not at this instant, which suits
// decisions made while a key message is processed.
bool IsKeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

// The window, or its parent, is a drop-down combo box whose list is open.
bool IsComboDropped(HWND hWnd) {
  // The parent is tried too because the focus in an editable combo box lies in its edit child. The
  // two low style bits give 1 for a simple combo, 2 for a drop-down and 3 for a drop-down list, so
  // a simple one fails the test against CBS_DROPDOWN.
  for (HWND h : {hWnd, hWnd ? ::GetParent(hWnd) : nullptr}) {
    char cls[32] = {};
    if (h && ::GetClassName(h, cls, sizeof cls) && ::lstrcmpi(cls, "ComboBox") == 0 &&
        (::GetWindowLong(h, GWL_STYLE) & 0x3) >= CBS_DROPDOWN && ::SendMessage(h, CB_GETDROPPEDSTATE, 0, 0))
      return true;
  }
  return false;
}

}  // namespace

// The bit is cleared before the refresh because the refresh chooses its work by it: with the bit
// set it moves the highlight, with it clear it wipes the highlight and resets both indexes to -1.
void CUiMenuControlBar::LeaveFlatTracking() {
  if (!(m_nFlatState & FlatTracking)) return;
  m_nFlatState &= ~FlatTracking;
  RefreshFlatHighlight(true);
}

void CUiMenuControlBar::RefreshFlatHighlight(bool bRepaint) {
  // With neither a current nor a previous item there is nothing to highlight, so the mode itself
  // ends here.
  if (m_nFlatHotIndex < 0 && m_nFlatPrevIndex < 0) {
    m_nFlatState &= ~FlatTracking;
    return;
  }
  if (HWND focus = ::GetFocus()) {
    for (HWND h : {focus, ::GetParent(focus)})
      if (h && IsComboDropped(h)) ::SendMessage(h, CB_SHOWDROPDOWN, FALSE, 0);
  }
  if (m_nFlatState & FlatTracking) {
    // Moves the highlight from the previous item to the current one. With previous 1 and current
    // 2, button 1 loses its checked and pressed bits, button 2 becomes pressed, and the previous
    // index becomes 2, so that a second call returns here at once.
    if (m_nFlatHotIndex == m_nFlatPrevIndex) return;
    if (CUiBarButton* prev = GetButton(m_nFlatPrevIndex)) {
      prev->ModifyStyle(0, TBBS_CHECKED | TBBS_PRESSED);
      if (bRepaint) InvalidateButton(m_nFlatPrevIndex);
    }
    if (CUiBarButton* hot = GetButton(m_nFlatHotIndex)) {
      hot->ModifyStyle(TBBS_PRESSED);
      if (bRepaint) InvalidateButton(m_nFlatHotIndex);
    }
    m_nFlatPrevIndex = m_nFlatHotIndex;
    if (GetSafeHwnd()) UpdateWindow();
    return;
  }
  if (CUiBarButton* hot = GetButton(m_nFlatHotIndex)) {
    hot->ModifyStyle(0, TBBS_PRESSED);
    if (bRepaint) {
      InvalidateButton(m_nFlatHotIndex);
      if (GetSafeHwnd()) UpdateWindow();
    }
  }
  if (CUiBarButton* prev = GetButton(m_nFlatPrevIndex)) {
    prev->ModifyStyle(0, TBBS_PRESSED);
    if (bRepaint) InvalidateButton(m_nFlatPrevIndex);
  }
  m_nFlatHotIndex = m_nFlatPrevIndex = -1;
}

// The request is posted, so the drop-down opens after the current message has been handled, in
// OnTrackButtonMenu. True therefore means that the request was accepted or the item is already
// being tracked, not that a menu is on screen.
bool CUiMenuControlBar::TrackButtonMenu(int nIndex, bool, bool) {
  if (g_bMenuTracking && nIndex == m_nMenuTrackingIndex) return true;
  if (!ShowIfHidden()) return false;
  LeaveFlatTracking();
  PostMessage(CUiBarMessages::g_nMsgTrackButtonMenu, (WPARAM)nIndex, 0);
  return true;
}

LRESULT CUiMenuControlBar::OnTrackButtonMenu(WPARAM wParam, LPARAM lParam) {
  int index = (int)wParam;
  // Taken before the base call, which may pump messages or change the buttons; the result decides
  // below whether a highlight may stand in for the drop-down.
  bool valid = IsTrackFrameEnabled() && GetButton(index) != nullptr;
  if (!GetButton(index)) LeaveFlatTracking();
  CUiToolControlBar::OnTrackButtonMenu(wParam, lParam);
  // No drop-down opened: the item is highlighted for the keyboard instead.
  if (!valid || g_bMenuTracking || CUiPopupMenuWnd::IsAnyMenuOpen()) return 0;
  m_nFlatHotIndex = index;
  m_nFlatState |= FlatTracking;
  RefreshFlatHighlight(true);
  return 0;
}

bool CUiMenuControlBar::OnMouseMoveTracking(UINT nFlags, CPoint pt) {
  if (m_nFlatState & FlatTracking) {
    if (CallMouseHook2(nFlags, pt, WM_MOUSEMOVE)) return true;
    int index = HitTest(pt);
    // Moving onto another item posts the same request as the keyboard does; a point outside the
    // items gives a negative index and leaves the highlight alone.
    if (index >= 0 && index != m_nFlatHotIndex) PostMessage(CUiBarMessages::g_nMsgTrackButtonMenu, (WPARAM)index, 0);
    return true;
  }
  return CUiToolControlBar::OnMouseMoveTracking(nFlags, pt);
}

void CUiMenuControlBar::OnDraggingStarted() {
  LeaveFlatTracking();
  if (g_bMenuTracking) CancelAllTracking();
  CUiToolControlBar::OnDraggingStarted();
}

// ---- switching between drop-downs ----

bool CUiMenuControlBar::OnPopupNextPrev(bool bNext) {
  // Handles the right and left arrows inside an open menu. The cycle runs through the items and
  // the system menus, which count as stops beyond the first and last item; false means that no
  // menu of this bar was involved.
  int open = m_nMenuTrackingIndex;
  int last = GetNextVisibleButton(-1, false);
  bool preview = IsPreview();
  bool inFrame = !(m_nBarFlags & OutsideFrame);
  bool mdiTarget = (m_nMenuBarOptions & MdiFrame) && GetMenuUpdateTarget();
  // With no item open, the arrow can only come from a system menu. Right goes to the child's
  // system menu in an MDI frame and otherwise to the first item; left goes to the last item.
  if (open < 0 && !preview) {
    if (!(m_nFlatState & SystemMenuShown)) return false;
    if (bNext && mdiTarget) {
      ShowChildSystemMenu(nullptr, true);
      return true;
    }
    int b = GetNextVisibleButton(-1, bNext);
    // Naming the class calls this version directly and bypasses an override in a derived bar.
    if (b >= 0) CUiMenuControlBar::TrackButtonMenu(b);
    return true;
  }
  if (bNext && inFrame && open == last) {
    ShowFrameSystemMenu(nullptr, true);
    return true;
  }
  if (!bNext && inFrame && open == 0) {
    // Left of item 0 comes the child's system menu, and the frame's takes its place when the
    // child's cannot be shown or a print preview is active.
    if (!(mdiTarget && !preview && ShowChildSystemMenu(nullptr, true))) ShowFrameSystemMenu(nullptr, true);
    return true;
  }
  int b = GetNextVisibleButton(open, bNext);
  // With a single visible item the neighbour is the item itself, and its open menu is left as it
  // is.
  if (b != open && !preview) CUiMenuControlBar::TrackButtonMenu(b);
  return true;
}

// ---- the frame's messages ----

bool CUiMenuControlBar::PreTranslateFrameMessage(MSG* pMsg) {
  // Sees the frame's messages before their normal handling; true swallows the message. The cases
  // run in a fixed order: focus changes, mouse input, a lone Alt, the system-menu keys, the keys
  // of flat tracking, and last the mnemonics.
  if (!GetSafeHwnd() || !::IsWindow(m_hWnd)) return false;
  UINT msg = pMsg->message;
  if (msg == WM_ACTIVATE || msg == WM_SETFOCUS || msg == WM_KILLFOCUS || msg == WM_ACTIVATEAPP) {
    // A change of activation or focus between the press and the release of Alt, as with Alt+Tab,
    // means that the release no longer counts as a lone Alt.
    g_bAltUpIgnored = true;
    return false;
  }
  bool inFrame = !(m_nBarFlags & OutsideFrame);
  bool preview = IsPreview();
  bool combo = IsComboDropped(::GetFocus());
  bool flat = (m_nFlatState & FlatTracking) != 0;
  if (msg != WM_KEYDOWN && msg != WM_KEYUP && msg != WM_SYSKEYDOWN && msg != WM_SYSKEYUP) {
    if (msg == WM_CONTEXTMENU) return g_bMenuTracking || flat;
    if (flat && ((msg >= WM_LBUTTONDOWN && msg <= WM_MBUTTONDBLCLK && msg != WM_MOUSEMOVE) || msg == WM_MOUSEWHEEL ||
                 (msg >= WM_NCLBUTTONDOWN && msg <= WM_NCMBUTTONDBLCLK)))
      LeaveFlatTracking();
    return false;
  }
  bool keyUp = msg == WM_KEYUP || msg == WM_SYSKEYUP;
  UINT key = (UINT)pMsg->wParam;
  bool altFlag = (HIWORD(pMsg->lParam) & KF_ALTDOWN) != 0;
  if (key == VK_MENU && !IsKeyDown(VK_CONTROL) && !IsKeyDown(VK_SHIFT)) {
    if (preview || combo) return false;
    if (flat) {
      // The mode ends at the release, not the press. Ending it at the press would let the
      // following release start the highlight again.
      if (keyUp) LeaveFlatTracking();
      return true;
    }
    if (!keyUp) {
      // The press arms the release. Whatever sets the flag again before Alt comes up, such as an
      // unmatched mnemonic or a focus change, disarms it.
      g_bAltUpIgnored = false;
      return false;
    }
    if (g_bAltUpIgnored) return false;
    if (g_bMenuTracking) return true;
    if (GetButtonCount() > 0) {
      g_bMenuExpanded = false;
      CUiMenuControlBar::TrackButtonMenu(0);
    }
    return true;
  }
  bool mdi = (m_nMenuBarOptions & MdiFrame) != 0;
  if (inFrame && altFlag && (key == VK_SPACE || (mdi && (key == VK_SUBTRACT || key == VK_OEM_MINUS)))) {
    // The release of the second key is swallowed as well, since the press has already been dealt
    // with.
    if (keyUp) return true;
    HWND active = ::GetActiveWindow();
    CWnd* frame = GetDockingFrame();
    // While another popup window is active, such as a dialog, the frame's system menu must not
    // open over it.
    if (active && frame && active != frame->m_hWnd && (::GetWindowLong(active, GWL_STYLE) & WS_POPUP)) return true;
    g_bMenuExpanded = false;
    LeaveFlatTracking();
    if (key == VK_SPACE) {
      ShowFrameSystemMenu(nullptr, true);
    } else if (msg == WM_KEYDOWN) {
      // a plain key-down of minus is no system-menu request
    } else if (!GetMenuUpdateTarget()) {
      g_bAltUpIgnored = true;
    } else if (CUiBarButton* first = GetButton(0);
               first && first->IsKindOf(RUNTIME_CLASS(CUiBarMdiDocButton)) &&
               !first->IsKindOf(RUNTIME_CLASS(CUiBarMdiRightButton))) {
      // The document button at position 0 opens its own drop-down, so a request for index 0 takes
      // the place of a separate popup.
      PostMessage(CUiBarMessages::g_nMsgTrackButtonMenu, 0, 0);
    } else {
      ShowChildSystemMenu(nullptr, true);
    }
    return true;
  }
  if (preview || combo) return false;
  if (flat && !altFlag) {
    // In this mode key releases are swallowed together with the presses, so the focused window
    // does not receive half a keystroke.
    if (keyUp) return true;
    switch (key) {
      case VK_RETURN:
      case VK_UP:
      case VK_DOWN:
        if (!CUiPopupMenuWnd::IsAnyMenuOpen()) {
          if (CUiBarButton* hot = GetButton(m_nFlatHotIndex)) {
            if (hot->CanDropDown()) {
              // The index is saved because the refresh resets m_nFlatHotIndex to -1. The refresh
              // runs without repainting so that the item does not flicker between highlight and
              // drop-down.
              int index = m_nFlatHotIndex;
              m_nFlatState &= ~FlatTracking;
              RefreshFlatHighlight(false);
              g_bMenuExpanded = false;
              // Goes straight to the base version; this class's own version would leave flat
              // tracking again and post the request.
              CUiToolControlBar::TrackButtonMenu(index, true, false);
            } else if (key == VK_RETURN && (int)hot->GetCmdID(false) > 0) {
              LeaveFlatTracking();
              hot->SendCommand();
            }
          }
        }
        break;
      case VK_ESCAPE:
        LeaveFlatTracking();
        break;
      case VK_LEFT:
      case VK_RIGHT: {
        int next = GetNextVisibleButton(m_nFlatHotIndex, key == VK_RIGHT);
        // Past either end the walk wraps around: with 5 buttons, Right goes on at 0 and Left at 4.
        if (next < 0) next = key == VK_RIGHT ? 0 : GetButtonCount() - 1;
        if (next >= GetButtonCount()) next = 0;
        m_nFlatHotIndex = next;
        RefreshFlatHighlight(true);
        break;
      }
      default:
        RefreshFlatHighlight(true);
        break;
    }
    return true;
  }
  if (altFlag) return HandleMnemonic(pMsg, keyUp);
  return false;
}

// Finds the item for Alt plus a character, first in this bar and then in the other tool bars
// around it. A match opens the drop-down or sends the command and swallows the key; without one
// the key goes on to its normal handling.
bool CUiMenuControlBar::HandleMnemonic(MSG* pMsg, bool bKeyUp) {
  if (g_bAltUpIgnored) return false;
  if (bKeyUp) return true;
  LeaveFlatTracking();
  BYTE state[256] = {};
  ::GetKeyboardState(state);
  WORD chars[2] = {};
  // Bits 16 to 23 of lParam hold the scan code, which is the low byte of the high word.
  UINT scan = (HIWORD(pMsg->lParam) & 0xFF);
  // Zero means that the key yields no character and a negative result is a dead key; neither can
  // be a mnemonic, and the Alt release that follows is disarmed.
  if (::ToAsciiEx((UINT)pMsg->wParam, scan, state, chars, 0, nullptr) <= 0 || (chars[0] & 0xFF) == 0) {
    g_bAltUpIgnored = true;
    return false;
  }
  UINT c = chars[0] & 0xFF;
  // Only a to z are folded: 'f' (0x66) becomes 'F' (0x46), and other characters are compared as
  // they come.
  UINT upper = c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
  auto act = [&](CUiToolControlBar* bar, int index) {
    CUiBarButton* b = bar->GetButton(index);
    if (b->CanDropDown()) {
      g_bMenuExpanded = false;
      bar->CUiToolControlBar::TrackButtonMenu(index, true, false);
    } else {
      b->SendCommand();
      // If Alt is still down after the command, its release belongs to this keystroke and must not
      // highlight the menu bar.
      g_bAltUpIgnored = IsKeyDown(VK_MENU);
    }
  };
  int index = FindMnemonic(upper);
  if (index >= 0) {
    act(this, index);
    return true;
  }
  std::vector<CWnd*> others;
  CFrameWnd* frame = GetDockingFrame();
  CWnd* parent = GetParent();
  // A docked bar or a direct child of a frame searches the frame's list of control bars. A bar in
  // another kind of parent searches its visible sibling windows instead.
  if (m_pDockSite || (parent && parent->IsFrameWnd())) {
    if (!frame && parent && parent->IsFrameWnd()) frame = (CFrameWnd*)parent;
    if (frame)
      for (POSITION pos = frame->m_listControlBars.GetHeadPosition(); pos;)
        others.push_back((CWnd*)frame->m_listControlBars.GetNext(pos));
  } else if (parent) {
    for (HWND h = ::GetWindow(parent->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
      if (::IsWindowVisible(h))
        if (CWnd* w = CWnd::FromHandlePermanent(h)) others.push_back(w);
  }
  for (CWnd* w : others) {
    // Both lists can hold windows of other kinds, so the class is tested before the cast below.
    if (w == this || !w->IsKindOf(RUNTIME_CLASS(CUiToolControlBar))) continue;
    auto* bar = (CUiToolControlBar*)w;
    int i = bar->FindMnemonic(upper);
    if (i >= 0) {
      act(bar, i);
      return true;
    }
  }
  // A letter nobody took: the release of Alt that follows starts no highlight.
  g_bAltUpIgnored = true;
  return false;
}
