// The toolbar's creation, its list of buttons and its window procedure.
#include "docking/UiToolControlBar.h"

#include "docking/CommandManager.h"
#include "docking/PaintManager.h"
#include "docking/UiBarQueries.h"
#include "docking/UiFrameworkStartup.h"
#include "docking/UiPopupMenuCommands.h"
#include "docking/UiPopupMenuWnd.h"

// Creates, owns and edits a toolbar's array of buttons and routes the window's messages.
// LoadToolBar obtains command ids and hands them to SetButtons, which replaces the whole array and
// puts the expand button last. That button is both an array entry and m_pExpandButton, so the two
// must change together. The pressed, hovered and tracked buttons are kept as array indexes, with
// -1 for none, and are reset whenever buttons are removed. WindowProc passes mouse and capture
// messages to the OnTb handlers and repositions the buttons when the window's size or position
// changes.
IMPLEMENT_DYNCREATE(CUiToolControlBar, CUiControlBar)

bool CUiToolControlBar::g_bLargeButtons = false;
bool CUiToolControlBar::g_bShowTooltips = true;
bool CUiToolControlBar::g_bShortcutsInTooltips = false;
// A reference to the menu code's flag, not a copy, so toolbars and popup menus see each other's
// changes at once.
bool& CUiToolControlBar::g_bMenuTracking = menucmd::BarMenuTrackingFlag();
bool CUiToolControlBar::g_bMenuExpanded = false;

CUiToolControlBar::CUiToolControlBar() {
  m_cxLeftBorder = m_cxRightBorder = 5;
  m_cyTopBorder = m_cyBottomBorder = 0;
  m_nCaptionThickness = 10;
  m_nCaptionIndent = 8;
  // Changes just these two flags and keeps the others set by the base class.
  m_nBarFlags = (BYTE)((m_nBarFlags & ~CaptionOnTop) | FixedSize);
  m_nTrackFlags &= ~SingleChildFill;
}

// Leaving the shared list is essential: UnmarkAllBars walks it and would otherwise follow a
// pointer to a destroyed bar.
CUiToolControlBar::~CUiToolControlBar() {
  RemoveAllButtons();
  RemoveFromAllBars(this);
}

void CUiToolControlBar::RemoveFromAllBars(CUiControlBar* pBar) {
  CSingleLock lock(&GetAllBarsLock(), TRUE);
  auto& all = GetAllBars();
  for (auto it = all.begin(); it != all.end(); ++it)
    if (*it == pBar) {
      all.erase(it);
      // The loop must stop here because erasing invalidates the iterator. A bar that is not in the
      // list is simply not found.
      break;
    }
}

bool CUiToolControlBar::IsMenuBar() const { return IsUiKindOf(this, "CUiMenuControlBar"); }

// Panel layout counts as horizontal whatever the docking style says.
bool CUiToolControlBar::IsHorzLayout() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || m_bPanelLayout; }

// Returns 2 for a bar that is not docked (outside a frame, without a window, or floating), 1 for
// vertical docking and 0 for horizontal.
int CUiToolControlBar::GetLayoutKind() const {
  if ((m_nBarFlags & OutsideFrame) || !GetSafeHwnd() || IsFloating()) return 2;
  return IsDockedVertically() ? 1 : 0;
}

// The font belongs to the paint manager, so callers must not delete it.
CFont* CUiToolControlBar::GetButtonFont(bool bHorz) const {
  CUiPaintManager* pm = GetPaintManager();
  return bHorz ? &pm->m_FontNormal : &pm->m_FontNormalVert;
}

// ---- buttons ----

CUiBarContentExpandButton* CUiToolControlBar::CreateExpandButton() {
  // Null here is a normal answer, so callers must test the result before adding it to the array.
  if (m_bPanelLayout) return nullptr;
  return new CUiBarContentExpandButton(this);
}

bool CUiToolControlBar::LoadToolBar(UINT nResourceID) {
  CUiCommandManager* cm = GetCommandManager();
  // The profile is found through the window handle, so the toolbar must have its window, and a
  // profile known for it, before loading.
  LPCSTR profile = GetSafeHwnd() ? cm->FindProfileName(m_hWnd) : nullptr;
  if (!profile) return false;
  UINT* ids = nullptr;
  int count = 0;
  if (!cm->RegisterToolBarResource(profile, nResourceID, &ids, &count, false, true, RGB(192, 192, 192))) return false;
  bool ok = SetButtons(ids, count);
  // The id array is released here whether or not SetButtons succeeded; the buttons were built from
  // the single values.
  delete[] ids;
  return ok;
}

// Replaces all buttons; an id of 0 makes a separator. The ids 10, 0, 11 give a button, a separator
// and a button, followed by the expand button if there is one. A null or empty list leaves the bar
// empty and still succeeds. Nothing is repositioned or repainted here.
bool CUiToolControlBar::SetButtons(const UINT* pIDs, int nCount) {
  RemoveAllButtons();
  if (!pIDs || nCount <= 0) return true;
  try {
    for (int i = 0; i < nCount; ++i)
      m_arrButtons.Add(new CUiBarButton(this, pIDs[i], pIDs[i] == 0 ? TBBS_SEPARATOR : 0));
    m_pExpandButton = CreateExpandButton();
    if (m_pExpandButton) m_arrButtons.Add(m_pExpandButton);
  } catch (CException* e) {
    e->Delete();
    // Buttons added before the failure stay in the array and are freed by the next
    // RemoveAllButtons.
    return false;
  } catch (std::bad_alloc&) {
    return false;
  }
  return true;
}

void CUiToolControlBar::RemoveAllButtons() {
  // The hidden list points at the same buttons, so it is emptied before they are deleted.
  if (m_pExpandButton) m_pExpandButton->m_arrHidden.RemoveAll();
  for (int i = 0; i < m_arrButtons.GetSize(); ++i) delete m_arrButtons[i];
  m_arrButtons.RemoveAll();
  // The expand button was an array entry and has just been deleted in the loop, so only the
  // pointer is left to clear.
  m_pExpandButton = nullptr;
  m_nMenuTrackingIndex = m_nPressedIndex = m_nHoverIndex = -1;
}

// A negative index appends. On success the bar owns the button and will delete it; on failure it
// stays the caller's. A button already in the array is refused, since it would otherwise be
// deleted twice.
bool CUiToolControlBar::InsertButton(int nIndex, CUiBarButton* pButton, bool bRepaint) {
  int count = GetButtonCount();
  if (!pButton || ButtonToIndex(pButton) >= 0) return false;
  if (nIndex < 0) nIndex = count;
  if (nIndex > count) return false;
  // Keeps the expand button last: with four entries, the expand button at 3, an insertion at 4
  // goes to 3 instead.
  if (nIndex == count && count > 0 && m_arrButtons[count - 1] == m_pExpandButton && m_pExpandButton) --nIndex;
  pButton->m_pBar = this;
  m_arrButtons.InsertAt(nIndex, pButton);
  if (bRepaint && GetSafeHwnd()) {
    RepositionButtons();
    Invalidate();
  }
  return true;
}

bool CUiToolControlBar::InsertButton(int nIndex, UINT nCmdID, bool bRepaint) {
  int count = GetButtonCount();
  if (nIndex > count) return false;
  CUiBarButton* b = nullptr;
  try {
    b = new CUiBarButton(this, nCmdID, 0);
  } catch (std::bad_alloc&) {
    return false;
  }
  if (!InsertButton(nIndex, b, bRepaint)) {
    // The other overload refused the button and so did not take ownership.
    delete b;
    return false;
  }
  return true;
}

bool CUiToolControlBar::RemoveButton(int nIndex, bool bRepaint) {
  CUiBarButton* b = GetButton(nIndex);
  // The expand button cannot be removed singly; RemoveAllButtons is what deletes it.
  if (!b || b == m_pExpandButton) return false;
  if (m_pExpandButton) {
    // Runs backwards so that removing an entry does not shift those still to be checked.
    for (int i = (int)m_pExpandButton->m_arrHidden.GetSize() - 1; i >= 0; --i)
      if (m_pExpandButton->m_arrHidden[i] == b) m_pExpandButton->m_arrHidden.RemoveAt(i);
  }
  delete b;
  m_arrButtons.RemoveAt(nIndex);
  // The buttons after the removed one move down by one, so a kept index could name the wrong
  // button.
  m_nMenuTrackingIndex = m_nPressedIndex = m_nHoverIndex = -1;
  if (bRepaint && GetSafeHwnd()) {
    RepositionButtons();
    Invalidate();
  }
  return true;
}

// If several buttons carry the same command, the first one's index is returned.
int CUiToolControlBar::CommandToIndex(UINT nCmdID) const {
  for (int i = 0; i < GetButtonCount(); ++i)
    if (m_arrButtons[i]->GetCmdID(false) == nCmdID) return i;
  return -1;
}

// Accepts any number and returns null outside the array. Callers rely on this to pass -1, meaning
// no button, without testing it first.
CUiBarButton* CUiToolControlBar::GetButton(int nIndex) const {
  return nIndex >= 0 && nIndex < GetButtonCount() ? m_arrButtons[nIndex] : nullptr;
}

int CUiToolControlBar::ButtonToIndex(const CUiBarButton* pButton) const {
  if (!pButton) return -1;
  for (int i = 0; i < GetButtonCount(); ++i)
    if (m_arrButtons[i] == pButton) return i;
  return -1;
}

UINT CUiToolControlBar::GetButtonID(int nIndex) const {
  CUiBarButton* b = GetButton(nIndex);
  return b ? b->GetCmdID(false) : 0;
}

// A bad index sets both outputs to 0, so they are never left unset.
void CUiToolControlBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle) const {
  CUiBarButton* b = GetButton(nIndex);
  nID = b ? b->GetCmdID(false) : 0;
  nStyle = b ? b->GetStyle() : 0;
}

// Repaints at once even when nothing changed, unlike SetButtonStyle.
void CUiToolControlBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle) {
  CUiBarButton* b = GetButton(nIndex);
  if (!b) return;
  b->SetCmdID(nID, false, false);
  b->SetStyle(nStyle);
  InvalidateButton(nIndex);
  if (GetSafeHwnd()) UpdateWindow();
}

UINT CUiToolControlBar::GetButtonStyle(int nIndex) const {
  CUiBarButton* b = GetButton(nIndex);
  return b ? b->GetStyle() : 0;
}

void CUiToolControlBar::SetButtonStyle(int nIndex, UINT nStyle) {
  CUiBarButton* b = GetButton(nIndex);
  // An unchanged style returns early. OnMouseMoveTracking calls this for each move during a press,
  // and repainting every time would be wasted work.
  if (!b || b->GetStyle() == nStyle) return;
  b->SetStyle(nStyle);
  InvalidateButton(nIndex);
  if (GetSafeHwnd()) UpdateWindow();
}

CWnd* CUiToolControlBar::GetButtonCtrl(int nIndex) const {
  CUiBarButton* b = GetButton(nIndex);
  return b ? b->GetCtrl() : nullptr;
}

bool CUiToolControlBar::SetButtonCtrl(int nIndex, CWnd* pCtrl, bool bNotOwned) {
  CUiBarButton* b = GetButton(nIndex);
  if (!b) return false;
  if (pCtrl) {
    // The control must have a window, be a direct child of this bar and carry the button's command
    // id as its control id. A null control skips these tests and is passed on to SetCtrl.
    if (!AfxHwndOf(pCtrl) || !(pCtrl->GetStyle() & WS_CHILD) || ::GetParent(pCtrl->m_hWnd) != m_hWnd ||
        (UINT)pCtrl->GetDlgCtrlID() != b->GetCmdID(false))
      return false;
  }
  b->SetCtrl(pCtrl, bNotOwned);
  if (GetSafeHwnd()) {
    RepositionButtons();
    Invalidate();
  }
  return true;
}

HMENU CUiToolControlBar::GetButtonMenu(int nIndex) const {
  CUiBarButton* b = GetButton(nIndex);
  return b ? b->GetMenu() : nullptr;
}

bool CUiToolControlBar::SetButtonMenu(int nIndex, HMENU hMenu, bool bFirstSubmenu, bool bOwned, bool bRepaint) {
  CUiBarButton* b = GetButton(nIndex);
  if (!b) return false;
  b->SetMenu(hMenu, bFirstSubmenu, bOwned);
  // With bRepaint false the layout is left stale, which lets a caller change several buttons and
  // reposition once.
  if (bRepaint && GetSafeHwnd()) {
    RepositionButtons();
    Invalidate();
  }
  return true;
}

bool CUiToolControlBar::IsExpandButton(int nIndex) const {
  CUiBarButton* b = GetButton(nIndex);
  // Testing b first matters: on a bar without an expand button, a bad index would otherwise
  // compare null with null and match.
  return b && b == m_pExpandButton;
}

// May be called repeatedly; it adds a button only if there is none yet. False means that
// CreateExpandButton gave none, as in panel layout.
bool CUiToolControlBar::EnsureExpandButton() {
  if (m_pExpandButton) return true;
  m_pExpandButton = CreateExpandButton();
  if (!m_pExpandButton) return false;
  m_arrButtons.Add(m_pExpandButton);
  return true;
}

// Changes the command items in the bar's profile, not the buttons. Showing copies the tip text;
// hiding sets an empty text. With a null id list it covers all buttons except separators and the
// expand button. It does not reposition the buttons.
void CUiToolControlBar::ShowButtonTexts(const UINT* pIDs, int nCount, bool bShow) {
  if (!GetSafeHwnd()) return;
  CUiCommandManager* cm = GetCommandManager();
  LPCSTR profile = cm->FindProfileName(m_hWnd);
  if (!profile) return;
  auto apply = [&](UINT id) {
    if (CUiCommandItem* item = cm->FindCommand(profile, id)) item->m_sToolbarText = bShow ? item->m_sTipText : "";
  };
  if (pIDs) {
    for (int i = 0; i < nCount; ++i) apply(pIDs[i]);
    return;
  }
  for (int i = 0; i < GetButtonCount(); ++i)
    if (m_arrButtons[i] != m_pExpandButton && !m_arrButtons[i]->IsSeparator()) apply(m_arrButtons[i]->GetCmdID(false));
}

void CUiToolControlBar::SetButtonCtrlShownVertically(int nIndex, bool b) {
  if (CUiBarButton* p = GetButton(nIndex)) p->SetCtrlShownVert(b);
}

bool CUiToolControlBar::IsButtonCtrlShownVertically(int nIndex) const {
  CUiBarButton* p = GetButton(nIndex);
  return p && p->IsCtrlShownVert();
}

bool CUiToolControlBar::SetButtonMdiList(int nIndex, bool b) {
  CUiBarButton* p = GetButton(nIndex);
  if (!p) return false;
  p->SetMdiList(b);
  return true;
}

// Replaces all four hooks together, so a null argument removes the hook held before.
void CUiToolControlBar::SetHooks(PaintHook p1, MouseHook m1, PaintHook p2, MouseHook m2) {
  m_pfnPaintHook1 = p1;
  m_pfnMouseHook1 = m1;
  m_pfnPaintHook2 = p2;
  m_pfnMouseHook2 = m2;
}

void CUiToolControlBar::GetButtonRect(int nIndex, RECT* prc) const {
  CUiBarButton* b = GetButton(nIndex);
  *prc = b ? (RECT)b->GetRect() : RECT{0, 0, 0, 0};
}

void CUiToolControlBar::GetExtraBorders(RECT* prc, bool) const { *prc = RECT{0, 0, 0, 0}; }

bool CUiToolControlBar::IsMultiRowLayout() const {
  if ((m_nBarFlags & OutsideFrame) || !m_pDockSite || m_bPanelLayout || IsFloating()) return false;
  return KeepFloatingZOrder();
}

// The null result makes UpdateDropDownMenu return without sending anything.
HWND CUiToolControlBar::GetMenuUpdateTarget(bool* pbMaximized) const {
  if (pbMaximized) *pbMaximized = false;
  return nullptr;
}

void CUiToolControlBar::UpdateDropDownMenu(HMENU hMenu, int nIndex) {
  HWND target = GetMenuUpdateTarget();
  if (!target || !::IsMenu(hMenu)) return;
  // The drop-down is the frame's own menu: its update runs as the frame's standard menu's would,
  // through the frame, whose routing asks the active child first.
  CFrameWnd* frame = GetDockingFrame();
  // The target itself receives the message when there is no docking frame or when it is not a
  // window inside that frame.
  HWND receiver = frame && ::IsChild(frame->m_hWnd, target) ? frame->m_hWnd : target;
  ::SendMessage(receiver, WM_INITMENUPOPUP, (WPARAM)hMenu, MAKELPARAM(nIndex, FALSE));
}

void CUiToolControlBar::InvalidateButton(int nIndex) {
  CUiBarButton* b = GetButton(nIndex);
  if (!b || !GetSafeHwnd()) return;
  CRect rc = b->GetRect();
  // An empty rectangle has nothing on screen to repaint.
  if (rc.IsRectEmpty()) return;
  if (b == m_pExpandButton) {
    if (IsSkinnedStyle()) {
      CSize margin = GetChevronMargin();
      // The skinned expand button needs repainting beyond its rectangle. A margin of (2,3) turns
      // 20..30 by 0..20 into 17..33 by -4..24.
      rc.InflateRect(margin.cx + 1, margin.cy + 1);
    }
  }
  InvalidateRect(&rc, TRUE);
}

// ---- hooks ----

namespace {
// Moves pass wherever they are, so a hook can notice the pointer leaving its area. Other messages
// must lie strictly between the sides: with 10 and 50, x from 11 to 49 passes. The height is not
// tested.
bool HookAreaTakes(const CRect& rc, CPoint pt, UINT message) {
  return message == WM_MOUSEMOVE || (pt.x > rc.left && pt.x < rc.right);
}
}  // namespace

int CUiToolControlBar::CallMouseHook1(UINT nFlags, CPoint pt, UINT message) {
  if (!m_pfnMouseHook1 || !HookAreaTakes(m_rcHookArea, pt, message)) return 0;
  return m_pfnMouseHook1(this, nFlags, pt.x, pt.y, &m_rcHookArea, message);
}

int CUiToolControlBar::CallMouseHook2(UINT nFlags, CPoint pt, UINT message) {
  if (!m_pfnMouseHook2 || !HookAreaTakes(m_rcHookArea, pt, message)) return 0;
  return m_pfnMouseHook2(this, nFlags, pt.x, pt.y, &m_rcHookArea, message);
}

// The second hook is asked first, and a nonzero answer from it keeps the first hook from being
// called.
bool CUiToolControlBar::CallHooks(UINT nFlags, CPoint pt, UINT message) {
  return CallMouseHook2(nFlags, pt, message) != 0 || CallMouseHook1(nFlags, pt, message) != 0;
}

// ---- window procedure ----

LRESULT CUiToolControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // These macros keep the sign, which matters while the capture is held: 5 pixels left of the bar
  // is -5, where LOWORD would give 65531. The point means something just for mouse messages.
  CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  if (message == CUiBarMessages::g_nMsgTrackButtonMenu) return OnTrackButtonMenu(wParam, lParam);
  switch (message) {
    case WM_LBUTTONDOWN: OnTbLButtonDown((UINT)wParam, pt); return 0;
    case WM_LBUTTONUP: OnTbLButtonUp((UINT)wParam, pt); return 0;
    // The second press of a double-click is dropped, so it neither starts a press nor runs the
    // command again.
    case WM_LBUTTONDBLCLK: return 0;
    case WM_RBUTTONUP: OnTbRButtonUp((UINT)wParam, pt); return 0;
    case WM_CANCELMODE: OnTbCancelMode(); return 0;
    case WM_CAPTURECHANGED: OnTbCaptureChanged((HWND)lParam); return 0;
    case WM_SIZE: {
      // The base class handles the new size first; the buttons are then laid out to match.
      LRESULT r = CUiControlBar::WindowProc(message, wParam, lParam);
      RepositionButtons();
      Invalidate();
      return r;
    }
    case WM_SETTINGCHANGE: {
      LRESULT r = CUiControlBar::WindowProc(message, wParam, lParam);
      // An outside-frame bar must rearrange itself, while a framed one asks its frame to lay out
      // all bars later.
      if (m_nBarFlags & OutsideFrame) {
        RepositionButtons();
        Invalidate();
        UpdateWindow();
      } else if (CFrameWnd* frame = GetParentFrame()) {
        frame->DelayRecalcLayout();
      }
      return r;
    }
    case WM_WINDOWPOSCHANGED:
      // Unlike the cases above, the buttons are repositioned before the base class sees the
      // message.
      RepositionButtons();
      Invalidate();
      break;
  }
  return CUiControlBar::WindowProc(message, wParam, lParam);
}

DWORD CUiToolControlBar::RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout) {
  DWORD r = CUiControlBar::RecalcDelayShow(lpLayout);
  // Hidden and floating bars are skipped, as is a bar that has no window yet.
  if (GetSafeHwnd() && IsWindowVisible() && !IsFloating()) RepositionButtons();
  return r;
}

void CUiToolControlBar::DelayRecalcFrameLayout() {
  CUiControlBar::DelayRecalcFrameLayout();
  RepositionButtons();
  if (m_nBarFlags & OutsideFrame) {
    if (GetSafeHwnd()) {
      Invalidate();
      UpdateWindow();
    }
    return;
  }
  // Only a multi-row bar in a dock bar also asks the frame for a new layout; for others,
  // repositioning the buttons is enough here.
  if (IsMultiRowLayout() && m_pDockBar && IsUiKindOf(m_pDockBar, "CUiDockBar")) {
    if (CFrameWnd* frame = GetParentFrame()) frame->DelayRecalcLayout();
  }
}

void CUiToolControlBar::ToggleDocking() {
  if (m_pDockContext) m_pDockContext->ToggleDocking();
  // The frame is looked up after the toggle, so the layout request goes to the one that applies to
  // the bar's new place.
  if (CFrameWnd* frame = GetDockingFrame()) frame->DelayRecalcLayout();
}

void CUiToolControlBar::SetBarCursor(CPoint ptClient) { CUiControlBar::SetBarCursor(ptClient); }

void CUiToolControlBar::UpdateDragging(CPoint ptScreen, bool bForceFloat) {
  CUiControlBar::UpdateDragging(ptScreen, bForceFloat);
}
