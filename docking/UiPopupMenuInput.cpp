// A tracking menu's answers to the hooks: hit testing, the highlight, sub-menus opened at once or
// after a delay, activation, scrolling, expanding, the status prompt and the tip on hover.
#include <algorithm>

#include "docking/PaintManager.h"
#include "docking/UiPopupMenuCommands.h"
#include "docking/UiPopupMenuWnd.h"

namespace {

// Covers a null pointer, an object without a window and a handle whose window is already
// destroyed. The tracking code asks this before touching another menu or edit control.
bool IsAlive(const CWnd* p) { return p != nullptr && p->m_hWnd != nullptr && ::IsWindow(p->m_hWnd); }

bool AnyMenuAnimating() { return CUiPopupMenuWnd::GetTrackingState().m_pAnimating != nullptr; }

bool IsButtonUp(UINT msg) { return msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_NCLBUTTONUP; }

bool IsButtonDown(UINT msg) {
  return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN || msg == WM_NCLBUTTONDOWN ||
         msg == WM_NCRBUTTONDOWN || msg == WM_NCMBUTTONDOWN;
}

// Ids from 0xF000 to 0xF1EF have their low four bits masked off before the lookup: 0xF012 becomes
// 0xF010 and gives 0xEF01. An unlisted one such as 0xF070 shows the idle text. Ids outside the
// range are their own prompt id.
UINT PromptOfCommand(int id) {
  if (id < 0xF000 || id > 0xF1EF) return (UINT)id;
  switch (id & 0xFFF0) {
    case 0xF000: return 0xEF00;
    case 0xF010: return 0xEF01;
    case 0xF020: return 0xEF02;
    case 0xF030: return 0xEF03;
    case 0xF040: return 0xEF04;
    case 0xF050: return 0xEF05;
    case 0xF060: return 0xEF06;
    case 0xF120: return 0xEF12;
    case 0xF130: return 0xEF13;
    default: return AFX_IDS_IDLEMESSAGE;
  }
}

}  // namespace

// ---- geometry

void CUiPopupMenuWnd::LayoutAreas() {
  // Places the strips at the edges of the client area. With an area 200 high, b = 2 and r = 20,
  // the expand strip is 178 to 198, the lower scroll strip 158 to 178 and the upper one 2 to 22. A
  // strip whose flag is off stays empty and so cannot be hit.
  CUiPaintManager* pm = GetPaintManager();
  const int b = pm->GetMenuBorderMetrics(), r = pm->GetMenuCheckCellSize();
  const CRect& K = m_rcClientArea;
  m_rcExpand.SetRectEmpty();
  m_rcScrollUp.SetRectEmpty();
  m_rcScrollDown.SetRectEmpty();
  auto narrow = [this](CRect& rc) {
    rc.DeflateRect(1, 0);
    rc.left += m_nLeftAreaWidth;
  };
  if (m_bMenuFlags & MenuHasHidden) {
    m_rcExpand.SetRect(K.left + b, K.bottom - b - r, K.right - b, K.bottom - b);
    narrow(m_rcExpand);
  }
  if (m_bMenuFlags & MenuScrolling) {
    m_rcScrollUp.SetRect(K.left + b, K.top + b, K.right - b, K.top + b + r);
    m_rcScrollDown.SetRect(K.left + b, K.bottom - b - r, K.right - b, K.bottom - b);
    // Both strips want the bottom edge; the expand strip keeps it and the scroll strip moves up by
    // one cell.
    if (m_bMenuFlags & MenuHasHidden) m_rcScrollDown.OffsetRect(0, -r);
    narrow(m_rcScrollUp);
    narrow(m_rcScrollDown);
  }
}

// Adds up the heights of the shown items above, starting from the scroll offset, so a scrolled-out
// item has a top above the client area. Hit codes give their strip. Hidden items and bad indexes
// give an empty rectangle, which callers rely on as "not there".
CRect CUiPopupMenuWnd::GetItemRect(int nIndex) const {
  if (nIndex == HitScrollUp) return (m_bMenuFlags & MenuScrolling) ? m_rcScrollUp : CRect(0, 0, 0, 0);
  if (nIndex == HitScrollDown) return (m_bMenuFlags & MenuScrolling) ? m_rcScrollDown : CRect(0, 0, 0, 0);
  if (nIndex == HitExpand) return (m_bMenuFlags & MenuHasHidden) ? m_rcExpand : CRect(0, 0, 0, 0);
  if (nIndex < 0 || nIndex >= GetItemCount() || !m_items[nIndex]->IsShown()) return CRect(0, 0, 0, 0);
  const int b = GetPaintManager()->GetMenuBorderMetrics();
  int top = b + m_nScrollOffset;
  for (int i = 0; i < nIndex; ++i)
    if (m_items[i]->IsShown()) top += m_items[i]->m_nHeight;
  const PopupMenuItem& it = *m_items[nIndex];
  CRect rc;
  if (it.m_bDisplay & PopupMenuItem::DispFlatButton)
    rc.SetRect(b + 3, top, b + 3 + it.m_nWidth, top + it.m_nHeight);
  else
    rc.SetRect(b + 1, top, b + m_nContentWidth - 1, top + it.m_nHeight);
  rc.OffsetRect(m_rcClientArea.left + m_nLeftAreaWidth, m_rcClientArea.top);
  return rc;
}

// The offset runs from this value up to 0. With content 500 high, b = 2, a shadow of 4 and an area
// of 300, it is -(500 + 4 + 4 - 300) = -208; an expand strip of 20 makes it -228. Content that
// fits gives 0.
int CUiPopupMenuWnd::GetMinScrollOffset() const {
  CUiPaintManager* pm = GetPaintManager();
  const int b = pm->GetMenuBorderMetrics();
  int v = -(m_nContentHeight + 2 * b + GetShadowSize() + m_rcClientArea.top - m_rcClientArea.bottom);
  if (m_bMenuFlags & MenuHasHidden) v -= pm->GetMenuCheckCellSize();
  return std::min(v, 0);
}

// The edit sits at the right end of the item, and a sub-menu arrow is cut out of its width. For an
// item ending at 200 with an edit width of 80 and an arrow of 17, the edit runs from 119 to 182.
CRect CUiPopupMenuWnd::GetEditRect(int nIndex) const {
  CRect rc = GetItemRect(nIndex);
  if (rc.IsRectEmpty()) return rc;
  const PopupMenuItem& it = *m_items[nIndex];
  rc.top += 2;
  rc.bottom -= 3;
  rc.right -= 1;
  rc.left = rc.right - it.m_nEditWidth;
  if (it.IsSubMenu()) rc.right -= ::GetSystemMetrics(SM_CXHTHUMB);
  return rc;
}

int CUiPopupMenuWnd::HitTest(CPoint pt, bool* pInEdit, bool* pInArrow) {
  if (pInEdit) *pInEdit = false;
  if (pInArrow) *pInArrow = false;
  if (!IsAlive(this)) return HitNone;
  CRect client;
  GetClientRect(&client);
  if (!client.PtInRect(pt)) return HitNone;
  // The strips are tested before the items because scrolled items lie under them. A scroll strip
  // counts only while there is something left in its direction; at offset 0 the upper one lets the
  // item below it be hit.
  if (m_bMenuFlags & MenuScrolling) {
    if (m_nScrollOffset != 0 && m_rcScrollUp.PtInRect(pt)) return HitScrollUp;
    if (m_nScrollOffset != GetMinScrollOffset() && m_rcScrollDown.PtInRect(pt)) return HitScrollDown;
  }
  if ((m_bMenuFlags & MenuHasHidden) && m_rcExpand.PtInRect(pt)) return HitExpand;
  for (int i = 0; i < GetItemCount(); ++i) {
    const PopupMenuItem& it = *m_items[i];
    if (!it.IsShown()) continue;
    if (!GetItemRect(i).PtInRect(pt)) continue;
    if (it.IsEditItem() && (pInEdit || pInArrow)) {
      const CRect rcEdit = GetEditRect(i);
      if (pInEdit && rcEdit.PtInRect(pt)) *pInEdit = true;
      if (pInArrow && it.IsSubMenu()) {
        CRect arrow(rcEdit.right, rcEdit.top, rcEdit.right + ::GetSystemMetrics(SM_CXHTHUMB), rcEdit.bottom);
        if (arrow.PtInRect(pt)) *pInArrow = true;
      }
    }
    // Callers use the result as an index into m_items, so m_nIndex must equal the item's position
    // there.
    return it.m_nIndex;
  }
  return HitNone;
}

bool CUiPopupMenuWnd::IsOverWindow(CPoint pt) const {
  CPoint s = pt;
  ::ClientToScreen(m_hWnd, &s);
  // Asks for the topmost window at the point, so a place covered by a sub-menu or an edit control
  // does not count as being over this menu.
  return ::WindowFromPoint(s) == m_hWnd;
}

// ---- navigation

int CUiPopupMenuWnd::FindNextItem(int nKind) {
  // nKind 1 keeps the current item or takes the first selectable one, 2 goes down and 3 goes up.
  // The result may be a negative hit code, so callers must test it before using it as an index.
  const bool expandAvailable = (m_bMenuFlags & MenuHasHidden) && !(m_bMenuFlags & MenuExpanded);
  const int none = expandAvailable ? HitExpand : HitNone;
  const int n = GetItemCount();
  if (expandAvailable && IsEverythingHidden()) return HitExpand;
  if (nKind == 0 || n == 0) return none;
  const int c = m_nCurIndex;
  if (nKind == 1 && c >= 0) return c;
  if (c < 0) {
    for (int i = 0; i < n; ++i)
      if (m_items[i]->IsSelectable()) return i;
    return none;
  }
  if (nKind == 2) {
    if (n < 2) return none;
    // Going down stops at the expand strip before wrapping. From item 4 of 5 the answer is
    // HitExpand while hidden items can be unfolded, and otherwise the first selectable item before
    // 4.
    for (int i = c + 1; i < n; ++i)
      if (m_items[i]->IsSelectable()) return i;
    if (expandAvailable) return HitExpand;
    for (int i = 0; i < c; ++i)
      if (m_items[i]->IsSelectable()) return i;
    return HitNone;
  }
  if (nKind == 3) {
    if (n < 2) return HitNone;
    for (int i = c - 1; i >= 0; --i)
      if (m_items[i]->IsSelectable()) return i;
    // Going up wraps straight to the bottom item and never stops at the expand strip.
    for (int i = n - 1; i > c; --i)
      if (m_items[i]->IsSelectable()) return i;
    return HitNone;
  }
  return HitNone;
}

void CUiPopupMenuWnd::ShowStatusPrompt(UINT nStringId) {
  // Tries the owner window, then the parent, then the command target, so a prompt can be shown
  // even before this menu has a window.
  HWND owner = IsAlive(this) ? ::GetWindow(m_hWnd, GW_OWNER) : nullptr;
  if (owner == nullptr && IsAlive(this)) owner = ::GetParent(m_hWnd);
  if (owner == nullptr) owner = m_hCmdTarget;
  if (owner != nullptr) menucmd::ShowStatusText(owner, nStringId);
}

void CUiPopupMenuWnd::RepaintNow() {
  if (IsAlive(this) && IsWindowVisible()) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

bool CUiPopupMenuWnd::SetCurrent(int nIndex, bool bDrop, bool bRepaint, bool bSelectFirst) {
  // Too large an index throws, while a negative one is valid and just clears the highlight.
  if (nIndex >= GetItemCount()) AfxThrowInvalidArgException();
  if (nIndex != m_nCurIndex) {
    // Clears the old item first, which also closes its sub-menu and hides its edit control.
    ClearCurrent(false);
    m_nCurIndex = nIndex;
    if (nIndex < 0) return false;
  }
  if (nIndex < 0) return false;
  PopupMenuItem& it = *m_items[nIndex];
  bool highlighted = false;
  // A sub-menu is highlighted even when disabled; a command must be enabled.
  if (it.IsShown() && (it.IsSubMenu() || (it.IsCommand() && it.IsEnabled()))) {
    it.m_bDisplay |= PopupMenuItem::DispHighlighted;
    highlighted = true;
    if (m_bMenuFlags & MenuScrolling) {
      const CRect I = GetItemRect(nIndex);
      const CRect& K = m_rcClientArea;
      const int b = GetPaintManager()->GetMenuBorderMetrics();
      const int minOffset = GetMinScrollOffset();
      // Scrolls the item into view, clear of the strips. With an area ending at 300, a strip of
      // 20, b = 2 and an item ending at 310, the offset changes by 280 - 4 - 310 = -34, so the
      // item ends at 276.
      int lower = K.bottom;
      if (m_nScrollOffset != minOffset) lower -= m_rcScrollDown.Height();
      if (m_bMenuFlags & MenuHasHidden) lower -= m_rcExpand.Height();
      if (I.bottom >= lower) m_nScrollOffset += lower - 2 * b - I.bottom;
      int upper = K.top;
      if (m_nScrollOffset != 0) upper += m_rcScrollUp.Height();
      if (I.top <= upper) m_nScrollOffset = 2 * b - I.top + m_nScrollOffset + upper;
      // The clamp needs minOffset <= 0, which GetMinScrollOffset guarantees.
      m_nScrollOffset = std::clamp(m_nScrollOffset, minOffset, 0);
    }
  }
  UINT prompt = AFX_IDS_IDLEMESSAGE;
  if (highlighted && it.m_nCmdID > 0) prompt = PromptOfCommand(it.m_nCmdID);
  ShowStatusPrompt(prompt);
  if (bRepaint) RepaintNow();
  // While the item's edit control is showing, its sub-menu is not dropped.
  const bool editVisible = it.m_pEditWnd != nullptr && IsAlive(it.m_pEditWnd) && it.m_pEditWnd->IsWindowVisible();
  if (bDrop && highlighted && it.IsSubMenu() && !editVisible && it.m_pSubMenu != nullptr &&
      it.m_pSubMenu->CanOpenSubMenu()) {
    if (!IsNoTracking()) ClearActive();
    CRect rc = GetItemRect(nIndex);
    // Widened over the left area so that the sub-menu is placed against the whole row.
    rc.left -= m_nLeftAreaWidth;
    ClientToScreen(&rc);
    CUiPopupMenuWnd* sub = it.m_pSubMenu;
    // Needed before the sub-menu tracks: it passes outside mouse moves and the Left key to its
    // parent through this pointer.
    sub->m_pParentMenu = this;
    // A sub-menu that still has its window is only shown again; a new one goes through
    // TrackInternal, inheriting the 0x1600 bits of this menu's flags.
    if (IsAlive(sub)) {
      if (!sub->IsWindowVisible()) {
        sub->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        sub->RepaintNow();
      }
    } else {
      const UINT flags = ((it.m_bDisplay & PopupMenuItem::DispJoinedSubMenu) ? TrackJoinByStyle : 0) |
                         (m_nTrackFlags & 0x1600);
      if (!sub->TrackInternal(flags, rc.right, rc.top, &rc, nIndex, &CUiPopupMenuWnd::PaintJoinedItem, false))
        return false;
    }
    if (bSelectFirst && sub->GetItemCount() > 0) {
      const int first = sub->FindNextItem(1);
      // Does not drop, so opening one level does not cascade into the next, and it leaves the
      // painting alone while an animation runs.
      if (first >= 0) sub->SetCurrent(first, false, !AnyMenuAnimating(), true);
    }
  }
  if (it.IsEditItem()) RepaintNow();
  return true;
}

void CUiPopupMenuWnd::ClearCurrent(bool bRepaint) {
  if (!IsNoTracking()) HideTip(true);
  // m_nCurIndex can also hold a scroll strip's hit code, put there by StartScrolling, so it is
  // checked before indexing.
  if (m_nCurIndex >= 0 && m_nCurIndex < GetItemCount()) {
    PopupMenuItem& it = *m_items[m_nCurIndex];
    if (it.IsEditItem()) {
      it.m_bEditFlags &= ~0x02;
      if (IsAlive(it.m_pEditWnd) && it.m_pEditWnd->IsWindowVisible()) it.m_pEditWnd->ShowWindow(SW_HIDE);
    }
    it.m_bDisplay &= ~PopupMenuItem::DispHighlighted;
    // Clearing an item closes the sub-menu below it, so callers that want to keep the sub-menu
    // must not clear.
    if (it.IsSubMenu() && it.m_pSubMenu != nullptr) it.m_pSubMenu->Dismiss(false);
  }
  m_nCurIndex = -1;
  ShowStatusPrompt(AFX_IDS_IDLEMESSAGE);
  if (bRepaint) RepaintNow();
}

// Keeps at most one pending sub-menu. A new index restarts the 500 ms wait, the same index lets
// the running wait go on, and a negative one cancels it.
void CUiPopupMenuWnd::ScheduleOpen(int nIndex) {
  if (!IsAlive(this)) return;
  if (m_nPendingIndex >= 0 && m_nPendingIndex != nIndex) KillTimer(kTimerSubMenuDelay);
  if (nIndex < 0) {
    m_nPendingIndex = -1;
    return;
  }
  if (nIndex != m_nPendingIndex) {
    m_nPendingIndex = nIndex;
    SetTimer(kTimerSubMenuDelay, 500, nullptr);
  }
}

// Answers false for anything but a scroll strip, so callers can hand it any hit and go on when it
// declines. The timer does the actual scrolling.
bool CUiPopupMenuWnd::StartScrolling(int nIndex) {
  if ((nIndex != HitScrollUp && nIndex != HitScrollDown) || !IsAlive(this)) return false;
  ScheduleOpen(-1);
  ClearCurrent(false);
  m_nCurIndex = nIndex;
  Invalidate(FALSE);
  SetTimer(kTimerAutoScroll, 15, nullptr);
  if (!IsNoTracking()) MakeActive();
  return true;
}

void CUiPopupMenuWnd::Expand() {
  ScheduleOpen(-1);
  HideTip(false);
  if (AnyMenuAnimating() || IsTipShown()) return;
  // The old content size is kept to find out whether showing the hidden items changed anything; if
  // not, the window keeps its place and no animation starts.
  const CSize before(m_nContentWidth, m_nContentHeight);
  m_bMenuFlags |= MenuExpanded;
  SyncItems();
  LayoutAreas();
  if (before == CSize(m_nContentWidth, m_nContentHeight) || !IsAlive(this)) {
    if (IsAlive(this)) UpdateWindow();
  } else {
    SetWindowRgn(nullptr, FALSE);
    CRect old;
    GetWindowRect(&old);
    // The window is hidden and the area it covered is redrawn at once, so that the screen behind
    // is whole before the larger menu appears.
    ShowWindow(SW_HIDE);
    if (CWnd* pTop = GetTopLevelParent(); pTop != nullptr && pTop->m_hWnd != m_hWnd) {
      pTop->ScreenToClient(&old);
      pTop->RedrawWindow(&old, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    // The saved shadow strips and animation images belong to the old size and must not be
    // replayed.
    ReleaseResources();
    // Dropped before CalcWindowRect so that no room is kept for the expand strip.
    m_bMenuFlags &= ~MenuHasHidden;
    const CRect rc = CalcWindowRect();
    if (m_rgnWindow.GetSafeHandle() != nullptr) {
      // SetWindowRgn takes over the handle it gets, so it receives a detached copy and m_rgnWindow
      // stays owned by this object.
      CRgn copy;
      copy.CreateRectRgn(0, 0, 0, 0);
      copy.CopyRgn(&m_rgnWindow);
      SetWindowRgn((HRGN)copy.Detach(), FALSE);
    }
    m_nPendingSound = 1;
    m_nAnimationKind = g_bMenuExpandAnimated ? AnimUnfoldRows : AnimInstant;
    StartAnimation();
    // StartAnimation may leave the kind at AnimNone; the second start with AnimInstant covers that
    // case.
    if (m_nAnimationKind == AnimNone) {
      m_nAnimationKind = AnimInstant;
      StartAnimation();
    }
    if (m_bPlacementFlags & 2) LayoutAreas();
    LayoutAreas();
    // Shown last, once region, animation and strips match the new size.
    SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
  }
  // Sent in both cases, so the target hears of the expansion even when the size stayed the same.
  if (::IsWindow(m_hCmdTarget)) ::SendMessage(m_hCmdTarget, g_nMsgNotifyMenuExpanded, 0, (LPARAM)this);
}

bool CUiPopupMenuWnd::CanOpenSubMenu() const { return true; }

bool CUiPopupMenuWnd::OnWheel(UINT, WPARAM, bool&) { return true; }

bool CUiPopupMenuWnd::IsTipShown() const {
  if (IsNoTracking() || !IsAlive(this) || GetTrackingState().m_pActive != this) return false;
  return m_wndTip.m_hWnd != nullptr && ::IsWindow(m_wndTip.m_hWnd) && ::IsWindowVisible(m_wndTip.m_hWnd);
}

void CUiPopupMenuWnd::HideTip(bool bRestartAnimation) {
  if (bRestartAnimation && !AnyMenuAnimating() && IsAlive(this) && m_wndTip.m_hWnd != nullptr &&
      ::IsWindowVisible(m_wndTip.m_hWnd)) {
    m_nAnimationKind = AnimInstant;
    // The qualified call bypasses this class's StartAnimation, which would cancel the pending
    // sub-menu and update the shared m_pAnimating.
    CUiPopupBaseWnd::StartAnimation();
  }
  m_wndTip.Hide();
}

void CUiPopupMenuWnd::ReleaseResources() {
  m_rgnWindow.DeleteObject();
  m_shadow.Release();
  m_shadowExclude.Release();
  ReleaseAnimationImages();
  // The animation images are gone by now, so a later tick must not come.
  if (IsAlive(this)) KillTimer(kTimerAnimation);
}

// Enter on an item, a unique mnemonic or a click: edit, toggle or deliver.
void CUiPopupMenuWnd::ActivateItem(int nIndex, bool) {
  PopupMenuItem& it = *m_items[nIndex];
  // An editable item takes the focus instead of ending the menu; later keys then go through the
  // focus branch of OnTrackKey.
  if (it.IsEditItem() && !it.IsSubMenu()) {
    if ((it.m_bEditFlags & 1) && IsAlive(it.m_pEditWnd)) {
      const CRect rc = GetEditRect(nIndex);
      if (!it.m_pEditWnd->IsWindowVisible())
        it.m_pEditWnd->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                                    SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
      it.m_pEditWnd->SetFocus();
    }
    return;
  }
  // A toggle keeps the menu open and only repaints it.
  if (it.IsCommand() && it.m_pfnToggle != nullptr) {
    it.m_pfnToggle(this, &it);
    RepaintNow();
    return;
  }
  if (it.IsCommand()) {
    // A handler returning true has dealt with the item: the command is not delivered and the menu
    // stays open.
    if (it.m_pfnBeforeCommand != nullptr && it.m_pfnBeforeCommand(this, &it)) return;
    EndTracking(it.m_nCmdID, it.m_hTarget, nullptr);
  }
}

// ---- keys

bool CUiPopupMenuWnd::OnTrackKey(UINT nKey, UINT, UINT, bool& bLetThrough) {
  MenuTrackingState& st = GetTrackingState();
  // Keys are swallowed while the menus animate or close, so the state cannot change underneath
  // them.
  if (!IsAnimationFinished() || st.IsClosing() || st.m_pTop == nullptr || AnyMenuAnimating()) return true;
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0, alt = ::GetKeyState(VK_MENU) < 0;
  HWND focus = ::GetFocus();
  // With the focus in an item's edit control, keys belong to the text. Escape only takes the focus
  // back to the menu, so a second Escape is needed to end tracking.
  if (focus != nullptr && IsAlive(this) && ::IsChild(m_hWnd, focus)) {
    if (alt) {
      PostMessage(WM_CANCELMODE);
      return true;
    }
    if (nKey == VK_ESCAPE) {
      SetFocus();
      return true;
    }
    if (ctrl && (nKey == VK_INSERT || nKey == 'C')) return ::SendMessage(focus, WM_COPY, 0, 0), true;
    if ((shift && nKey == VK_INSERT) || (ctrl && nKey == 'V')) return ::SendMessage(focus, WM_PASTE, 0, 0), true;
    // Must come before the plain Delete test below, which ignores Shift and would otherwise delete
    // instead of cutting.
    if ((shift && nKey == VK_DELETE) || (ctrl && nKey == 'X')) return ::SendMessage(focus, WM_CUT, 0, 0), true;
    if (nKey == VK_DELETE) return ::SendMessage(focus, CInPlaceEditWnd::g_nMsgDeleteSelection, 0, 0), true;
    if (ctrl && nKey == 'A') return ::SendMessage(focus, CInPlaceEditWnd::g_nMsgSelectAll, 0, 0), true;
    // Other keys are let through so that the edit control receives them normally.
    bLetThrough = true;
    return false;
  }
  const int c = m_nCurIndex;
  const bool barTracking = menucmd::IsBarMenuTracking();
  int kind = -1;
  switch (nKey) {
    case VK_RETURN: {
      if (c < 0) return true;
      PopupMenuItem& it = *m_items[c];
      if (it.IsSubMenu()) return OnTrackKey(VK_RIGHT, 1, 0, bLetThrough);
      ActivateItem(c, false);
      return true;
    }
    case VK_RIGHT:
      // Opens only a sub-menu without a window. On other items Right asks the bar's target for the
      // next drop-down.
      if (c >= 0 && m_items[c]->IsSubMenu() && m_items[c]->m_pSubMenu != nullptr && !IsAlive(m_items[c]->m_pSubMenu)) {
        ScheduleOpen(-1);
        SetCurrent(c, true, true, true);
        return false;
      }
      if (c < 0 && GetItemCount() == 0) return true;
      if (barTracking && ::IsWindow(m_hCmdTarget)) ::PostMessage(m_hCmdTarget, g_nMsgPopupNext, 0, (LPARAM)this);
      return true;
    case VK_LEFT:
      if (m_pParentMenu != nullptr) {
        CUiPopupMenuWnd* parent = m_pParentMenu;
        // The index is saved because ClearCurrent resets it to -1 and closes the sub-menu of the
        // parent's current item. Selecting it again without dropping leaves just the highlight.
        const int p = parent->m_nCurIndex;
        parent->ClearCurrent(false);
        parent->SetCurrent(p, false, true, true);
        parent->MakeActive();
        return true;
      }
      if (barTracking && ::IsWindow(m_hCmdTarget)) ::PostMessage(m_hCmdTarget, g_nMsgPopupPrev, 0, (LPARAM)this);
      return true;
    case VK_ESCAPE:
    case VK_MENU:
      EndTracking(0);
      return true;
    case VK_SPACE:
      return true;
    case VK_UP:
      kind = 3;
      break;
    case VK_DOWN:
      if (ctrl) {
        if (m_bMenuFlags & MenuHasHidden) Expand();
        return true;
      }
      kind = 2;
      break;
    case VK_PRIOR:
      kind = 4;
      break;
    case VK_NEXT:
      kind = 5;
      break;
    default: {
      // Shift or Caps Lock gives the capital letter, which is the same mnemonic.
      if (ctrl || alt) return false;
      BYTE keys[256] = {};
      ::GetKeyboardState(keys);
      WORD chars = 0;
      // Anything other than exactly one character, such as a dead key or a function key, is not a
      // mnemonic.
      if (::ToAsciiEx(nKey, 0, keys, &chars, 0, nullptr) != 1) return false;
      const UINT ch = chars & 0xFF;
      const int m = FindMnemonic(ch, c);
      if (m < 0) {
        if (c >= 0 && m_items[c]->IsSelectable()) {
          // No match was found, so the current item itself is tried, with the letter in upper case
          // as m_cMnemonic holds it.
          char buf[2] = {(char)ch, 0};
          ::CharUpper(buf);
          if (m_items[c]->m_cMnemonic == (BYTE)buf[0] && ch != '0') {
            if (m_items[c]->IsSubMenu()) return false;
            ActivateItem(c, false);
            return true;
          }
        }
        return false;
      }
      if (m == c) return false;
      SetCurrent(m, true, true, true);
      // A letter several items share only moves on to the next of them, wrapping round.
      if (FindMnemonic(ch, m) >= 0) return true;
      // A sub-menu was already opened by the drop argument of SetCurrent above, so only other
      // items are activated.
      if (!m_items[m]->IsSubMenu()) ActivateItem(m, false);
      return true;
    }
  }
  const int n = FindNextItem(kind);
  if (GetItemCount() > 0 && n >= 0 && n != c) {
    SetCurrent(n, false, true, true);
    return true;
  }
  if (n == HitExpand) {
    Expand();
    if (c >= 0) {
      SetCurrent(c, false, !AnyMenuAnimating(), true);
      const int next = FindNextItem(2);
      // A result below 1 is a hit code or a wrap to item 0, and both leave the old item current.
      // With c = 4 as the last item, FindNextItem may wrap to 0, and 4 stays.
      SetCurrent(next < 1 ? c : next, false, !AnyMenuAnimating(), true);
    }
    return true;
  }
  return false;
}

// ---- mouse

// The mouse over an item's edit control makes that item current and goes on to the edit.
bool CUiPopupMenuWnd::PassToEditUnder(HWND hUnder) {
  if (hUnder == nullptr || hUnder == m_hWnd || !::IsChild(m_hWnd, hUnder)) return false;
  for (int i = 0; i < GetItemCount(); ++i)
    if (m_items[i]->m_pEditWnd != nullptr && m_items[i]->m_pEditWnd->m_hWnd == hUnder && m_nCurIndex != i)
      SetCurrent(i, false, true, true);
  // True for any child window under the pointer, even one that belongs to no item or to the item
  // already current.
  return true;
}

// A move outside this sub-menu belongs to its parent; when the parent takes it, this menu closes.
bool CUiPopupMenuWnd::ForwardMoveToParent(UINT message, CPoint screen) {
  if (m_pParentMenu == nullptr || !IsAlive(m_pParentMenu)) return false;
  CPoint pp = screen;
  m_pParentMenu->ScreenToClient(&pp);
  bool parentLet = false;
  // The parent answers false for a move over its current item, which keeps this sub-menu open
  // while the pointer is on the item that opened it. It passes the move further up the chain
  // itself when the pointer is outside it too.
  if (m_pParentMenu->OnTrackMouseMove(message, pp, parentLet) && !parentLet) {
    Dismiss(false);
    return true;
  }
  return false;
}

bool CUiPopupMenuWnd::OnTrackMouseMove(UINT message, CPoint pt, bool& bLetThrough) {
  MenuTrackingState& st = GetTrackingState();
  if (!IsAnimationFinished() || st.IsClosing() || st.m_pTop == nullptr || AnyMenuAnimating()) return true;
  CPoint screen = pt;
  ClientToScreen(&screen);
  HWND under = ::WindowFromPoint(screen);
  if (PassToEditUnder(under)) {
    bLetThrough = true;
    return false;
  }
  HWND focus = ::GetFocus();
  // While an edit control has the focus, moving the mouse does not change the highlight.
  if (focus != nullptr && ::IsChild(m_hWnd, focus)) return true;
  if (!IsOverWindow(pt)) return ForwardMoveToParent(message, screen);
  const int h = HitTest(pt);
  if (h == HitExpand) {
    ClearCurrent(true);
    if (g_bMenuExpandOnHover) {
      MakeActive();
      // The counter is non-zero while the hover timer runs, so further moves over the strip do not
      // restart it.
      if (m_nExpandHoverCounter == 0) {
        SetTimer(kTimerExpandHover, 30, nullptr);
        m_nExpandHoverCounter = 1;
      }
    }
    return true;
  }
  if (StartScrolling(h)) return true;
  // Separators and disabled items leave the current highlight where it is.
  if (h < 0 || m_items[h]->IsSeparator() || !m_items[h]->IsEnabled()) return false;
  if (h == m_nCurIndex) return false;
  // Cancels a wait for the item just left, so its sub-menu does not open late.
  ScheduleOpen(-1);
  MakeActive();
  SetCurrent(h, false, true, true);
  PopupMenuItem& it = *m_items[h];
  if (it.IsSubMenu()) {
    HideTip(false);
    // Moving the mouse opens a sub-menu after the delay, whereas a click opens it at once.
    if (it.m_pSubMenu != nullptr && !IsAlive(it.m_pSubMenu)) ScheduleOpen(h);
    return true;
  }
  if (g_bMenuTipsEnabled && st.m_pActive == this) {
    const CString tip = it.GetTipText();
    if (!tip.IsEmpty()) {
      CRect rc = GetItemRect(h);
      ClientToScreen(&rc);
      m_wndTip.SetText(tip);
      m_wndTip.Show(this, rc);
    }
  }
  return true;
}

bool CUiPopupMenuWnd::OnTrackMouseClick(UINT message, CPoint pt, bool& bLetThrough) {
  MenuTrackingState& st = GetTrackingState();
  if (!IsAnimationFinished() || st.IsClosing() || st.m_pTop == nullptr || AnyMenuAnimating()) return true;
  CPoint screen = pt;
  ClientToScreen(&screen);
  HWND under = ::WindowFromPoint(screen);
  if (PassToEditUnder(under)) {
    bLetThrough = true;
    return false;
  }
  const bool up = IsButtonUp(message);
  if (up && !IsOverWindow(pt)) {
    // A release on this menu's own tip is swallowed, so it closes nothing.
    if (m_wndTip.m_hWnd != nullptr && m_wndTip.IsWindowVisible() && under == m_wndTip.m_hWnd) return true;
    if (m_pParentMenu != nullptr && IsAlive(m_pParentMenu)) {
      CPoint pp = screen;
      m_pParentMenu->ScreenToClient(&pp);
      bool parentLet = false;
      // When the parent takes the click, this menu closes too. The check that follows matters
      // because the parent may already have destroyed this window.
      if (!m_pParentMenu->OnTrackMouseClick(message, pp, parentLet) || parentLet) return false;
      if (IsAlive(this)) Dismiss(false);
      return true;
    }
    if (message == WM_NCLBUTTONUP) {
      Dismiss(false);
      return false;
    }
    return true;
  }
  bool inEdit = false, inArrow = false;
  const int h = HitTest(pt, &inEdit, &inArrow);
  if (up && StartScrolling(h)) return true;
  if (h < 0) {
    if (up) {
      if (h == HitExpand) {
        if ((m_bMenuFlags & MenuHasHidden) && !(m_bMenuFlags & MenuExpanded)) Expand();
        return true;
      }
      if (h == HitScrollUp || h == HitScrollDown) return true;
      if (message == WM_NCLBUTTONUP) {
        Dismiss(false);
        return true;
      }
    }
    // A press on the area a joined top-level menu dropped from closes the menu.
    if ((m_bPlacementFlags & 2) && (m_bMenuFlags & MenuTopLevel) && IsButtonDown(message) &&
        m_rcExclude.PtInRect(screen)) {
      Dismiss(false);
      return true;
    }
    return false;
  }
  PopupMenuItem& it = *m_items[h];
  if (up && it.IsEnabled() && !it.IsSeparator()) {
    // An edit item with a sub-menu whose edit bit is off acts as an arrow over its whole width.
    if (it.IsSubMenu() && it.IsEditItem() && (it.m_bEditFlags & 1) == 0) inArrow = true;
    if (!it.IsEditItem() || it.IsSubMenu() || inArrow || IsHelpMode()) {
      if (it.IsSubMenu()) {
        // An open sub-menu is left as it is, and the click is reported as not handled.
        if (it.m_pSubMenu != nullptr && IsAlive(it.m_pSubMenu)) return false;
        if (inArrow && it.IsEditItem()) ClearCurrent(false);
        SetCurrent(h, true, true, true);
      } else if (it.m_pfnToggle != nullptr) {
        it.m_pfnToggle(this, &it);
        RepaintNow();
      } else if (it.IsCommand()) {
        // As in ActivateItem, true from the handler keeps the menu open.
        if (it.m_pfnBeforeCommand != nullptr && it.m_pfnBeforeCommand(this, &it)) return true;
        EndTracking(it.m_nCmdID, it.m_hTarget, &it);
      } else {
        Dismiss(false);
      }
    } else {
      // A plain edit item does not end the menu: it becomes current and its edit control is
      // placed, shown and focused.
      MakeActive();
      SetCurrent(h, false, true, true);
      if ((it.m_bEditFlags & 1) && IsAlive(it.m_pEditWnd)) {
        const CRect rc = GetEditRect(h);
        if (!it.m_pEditWnd->IsWindowVisible())
          it.m_pEditWnd->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                                      SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
        it.m_pEditWnd->SetFocus();
      }
    }
  }
  return true;
}

// ---- timers and cursor

void CUiPopupMenuWnd::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case kTimerSubMenuDelay: {
      // Returns without killing the timer, so the sub-menu gets another try at the next tick.
      if (AnyMenuAnimating()) return;
      KillTimer(kTimerSubMenuDelay);
      if (GetTrackingState().IsClosing()) return;
      // Taken out and reset before SetCurrent, so that the item can be scheduled again later.
      const int pending = m_nPendingIndex;
      m_nPendingIndex = -1;
      if (pending >= 0 && pending < GetItemCount()) {
        POINT pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        // Opens only if the pointer is still on the item after the wait.
        if (GetItemRect(pending).PtInRect(pt)) SetCurrent(pending, true, true, false);
      }
      return;
    }
    case kTimerAutoScroll: {
      ScheduleOpen(-1);
      if (m_nCurIndex >= 0) ClearCurrent(true);
      POINT pt;
      ::GetCursorPos(&pt);
      ScreenToClient(&pt);
      // The content moves 5 pixels per tick, down over the upper strip and up over the lower one.
      // Elsewhere the step is 0, which ends the scrolling.
      m_nScrollStep = m_rcScrollUp.PtInRect(pt) ? 5 : m_rcScrollDown.PtInRect(pt) ? -5 : 0;
      m_nScrollOffset += m_nScrollStep;
      const int minOffset = GetMinScrollOffset();
      bool stop = m_nScrollStep == 0;
      // Overshoot is cut at both ends: with a minimum of -208, an offset of -205 goes to -210, is
      // set to -208 and stops the timer.
      if (m_nScrollOffset >= 1) {
        m_nScrollOffset = 0;
        stop = true;
      } else if (m_nScrollOffset < minOffset) {
        m_nScrollOffset = minOffset;
        stop = true;
      }
      if (stop) {
        KillTimer(kTimerAutoScroll);
        m_nScrollStep = 0;
      }
      Invalidate(FALSE);
      return;
    }
    case kTimerExpandHover: {
      // The counter starts at 1, becomes 50 on the first tick and grows by 50 up to 1500 on the
      // thirtieth; the next tick expands the menu. At 30 ms a tick that is a little under a
      // second.
      if (m_nExpandHoverCounter <= 1499) {
        if (m_nExpandHoverCounter < 2) m_nExpandHoverCounter = 0;
        m_nExpandHoverCounter += 50;
        return;
      }
      KillTimer(kTimerExpandHover);
      m_nExpandHoverCounter = 0;
      POINT pt;
      ::GetCursorPos(&pt);
      ScreenToClient(&pt);
      // The pointer may have left the strip meanwhile, and the menu may have been expanded by a
      // click or key, so both are checked again.
      if ((m_bMenuFlags & MenuHasHidden) && !(m_bMenuFlags & MenuExpanded) && !AnyMenuAnimating() &&
          m_rcExpand.PtInRect(pt))
        Expand();
      return;
    }
    default:
      CUiPopupBaseWnd::OnTimer(nIDEvent);
  }
}

BOOL CUiPopupMenuWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (IsHelpMode()) {
    ::SetCursor(::LoadCursor(nullptr, IDC_HELP));
    return TRUE;
  }
  POINT pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  for (int i = 0; i < GetItemCount(); ++i) {
    const PopupMenuItem& it = *m_items[i];
    // The I-beam shows only where a click would put the caret: a shown item with its edit bit set
    // and no toggle handler.
    if (it.IsEditItem() && it.m_pfnToggle == nullptr && (it.m_bEditFlags & 1) && it.IsShown() &&
        GetEditRect(i).PtInRect(pt)) {
      ::SetCursor(::LoadCursor(nullptr, IDC_IBEAM));
      return TRUE;
    }
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

// ---- animation hooks of menus

void CUiPopupMenuWnd::StartAnimation() {
  if (IsNoTracking()) return;
  ScheduleOpen(-1);
  HideTip(false);
  CUiPopupBaseWnd::StartAnimation();
  // Publishes this menu as the animating one, which makes the input handlers of the whole chain
  // hold still. An animation that finished at once publishes null.
  GetTrackingState().m_pAnimating = IsAnimationFinished() ? nullptr : this;
}

void CUiPopupMenuWnd::EndAnimation() {
  CUiPopupBaseWnd::EndAnimation();
  if (IsAlive(this)) {
    Invalidate(FALSE);
    // Made active only while a chain is still being tracked, as the animation may end after
    // tracking has.
    if (!IsNoTracking() && GetTrackingState().m_pTop != nullptr) MakeActive();
  }
}
