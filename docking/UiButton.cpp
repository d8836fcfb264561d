// The framework's push button and colour button.
#include "docking/UiButton.h"

#include "docking/CommandManager.h"
#include "docking/PaintManager.h"
#include "docking/UiBarQueries.h"
#include "docking/UiBufferedDC.h"
#include "docking/UiColorPickerDialog.h"
#include "docking/UiCommandIcon.h"
#include "docking/UiFrameworkStartup.h"
#include "docking/UiPopupColorMenuWnd.h"
#include "docking/UiPopupMenuWnd.h"

IMPLEMENT_DYNCREATE(CUiButton, CButton)
IMPLEMENT_DYNCREATE(CUiColorButton, CUiButton)

namespace {

// While a framework menu is open, buttons stay unlit.
bool MenuOpen() { return CUiPopupMenuWnd::IsAnyMenuOpen(); }

bool SharesActiveAncestor(HWND hWnd) { return !MenuOpen() && UiBar::SharesActiveAncestor(hWnd); }

// Draws the part of the button that the joined outline of its open menu leaves visible.
void PaintJoinedButton(LPARAM lCookie, CDC& dc, CUiPopupBaseWnd* pPopup, const CRect& rcExclude, int) {
  auto* button = (CUiButton*)lCookie;
  if (rcExclude.IsRectEmpty() || !button || !::IsWindow(AfxHwndOf(button)) || !pPopup) return;
  CPoint origin(0, 0), menuOrigin(0, 0);
  button->ClientToScreen(&origin);
  pPopup->ClientToScreen(&menuOrigin);
  int saved = dc.SaveDC();
  // Moves the origin so that the button's client coordinates land at its place in the popup: a
  // button at screen (300, 200) and a popup at (290, 220) give (10, -20).
  dc.SetViewportOrg(origin.x - menuOrigin.x, origin.y - menuOrigin.y);
  // The button's own area only: its background may be the whole frame's.
  CRect rc;
  button->GetClientRect(&rc);
  dc.IntersectClipRect(&rc);
  button->PaintButton(dc, true);
  dc.RestoreDC(saved);
}

}  // namespace

CUiButton::CUiButton() = default;

CUiButton::~CUiButton() {
  DestroyIcons();
  if (m_hCursor) ::DestroyCursor(m_hCursor);
}

void CUiButton::DestroyIcons() {
  // Both members may hold the same handle, as SetIcons arranges when no normal icon is given, so
  // that handle is destroyed only once, through m_hIconHot.
  if (m_hIconNormal && m_hIconNormal != m_hIconHot) ::DestroyIcon(m_hIconNormal);
  if (m_hIconHot) ::DestroyIcon(m_hIconHot);
  m_hIconHot = m_hIconNormal = nullptr;
}

void CUiButton::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  UINT style = (UINT)GetStyle() & 0xFF;
  if (style & BS_DEFPUSHBUTTON) m_bDefault = true;
  // The control behaves as a plain push button; the window may not have its class procedure yet.
  if (style & (0x1 | 0x2 | 0x8)) ModifyStyle(0x1 | 0x2 | 0x8, 0);
  CUiPaintManager* pm = GetPaintManager();
  // Posted, not sent, so the font and the enabled state arrive through the message queue after the
  // subclassing is done.
  PostMessage(WM_SETFONT, (WPARAM)(m_bDefault ? pm->m_FontBold : pm->m_FontNormal).GetSafeHandle(), FALSE);
  PostMessage(WM_ENABLE, IsWindowEnabled(), 0);
}

void CUiButton::SetContentAlignment(UINT n) {
  // Only the single values 1, 2 and 4 are accepted; anything else, combinations included, leaves
  // the alignment unchanged.
  if (n != 1 && n != 2 && n != 4) return;
  m_nContentAlignment = n;
  Repaint();
}

void CUiButton::Repaint() {
  if (::IsWindow(GetSafeHwnd())) PaintNow();
}

// Draws at once through a client DC instead of invalidating, so a state change shows even before
// the next WM_PAINT is handled.
void CUiButton::PaintNow() {
  CClientDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CUiBufferedDC buffer(&dc, &rc, CUiBufferedDC::kBuffer | CUiBufferedDC::kFillBackground);
  PaintButton(buffer, false);
  GetPaintManager()->ReleaseCachedDCs(this);  // after the window's paint pass, not inside a menu's
}

// Takes ownership of both icons and destroys the previous pair first, so a handle that the button
// already holds must not be passed in again. A null hot icon with no normal one leaves the button
// without an icon.
void CUiButton::SetIcons(HICON hHot, HICON hNormal) {
  DestroyIcons();
  m_hIconHot = hHot;
  m_hIconNormal = hNormal ? hNormal : hHot;
  Repaint();
}

void CUiButton::SetIconResources(UINT nHotID, UINT nNormalID) {
  HINSTANCE inst = AfxGetResourceHandle();
  HICON hot = ::LoadIcon(inst, MAKEINTRESOURCE(nHotID));
  HICON normal = nNormalID ? ::LoadIcon(inst, MAKEINTRESOURCE(nNormalID)) : nullptr;
  SetIcons(hot, normal);
}

bool CUiButton::SetCursorResource(UINT nID) {
  if (m_hCursor) ::DestroyCursor(m_hCursor);
  m_hCursor = nullptr;
  // The value -1 means no cursor of its own: WM_SETCURSOR then falls through to the default
  // handling. Other ids are looked up in the resource module first and among the system cursors
  // next; false means neither had it.
  if (nID == (UINT)-1) return true;
  m_hCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nID));
  if (!m_hCursor) m_hCursor = ::LoadCursor(nullptr, MAKEINTRESOURCE(nID));
  return m_hCursor != nullptr;
}

// Creates the tooltip on first need and leaves it inactive until SetTipText or EnableTip turns it
// on. Safe to call repeatedly, since an existing tip or a missing window ends it early.
void CUiButton::EnsureTip() {
  if (m_tip.GetSafeHwnd() || !::IsWindow(GetSafeHwnd())) return;
  m_tip.Create(this);
  m_tip.Activate(FALSE);
}

void CUiButton::SetTipText(LPCSTR lpszText, bool bActivate) {
  if (!lpszText || !*lpszText || !::IsWindow(GetSafeHwnd())) return;
  EnsureTip();
  // The tool is registered once, under id 1; later calls only replace its text.
  if (m_tip.GetToolCount() == 0) {
    CRect rc;
    GetClientRect(&rc);
    m_tip.AddTool(this, lpszText, &rc, 1);
  }
  m_tip.UpdateTipText(lpszText, this, 1);
  m_tip.Activate(bActivate);
}

void CUiButton::SetTipText(UINT nID, bool bActivate) {
  CString s;
  if (s.LoadString(nID)) SetTipText(s, bActivate);
}

void CUiButton::EnableTip(bool bOn) {
  if (m_tip.GetSafeHwnd() && m_tip.GetToolCount() > 0) m_tip.Activate(bOn);
}

// The arrow part is a strip at the right edge, as wide as the glyph plus 6: in a client area 100
// wide with a glyph 7 wide it starts at 87.
CRect CUiButton::GetArrowPartRect() const {
  CRect rc;
  GetClientRect(&rc);
  rc.left = rc.right - (CUiPaintManager::GetNamedGlyph(NamedGlyph::ChevronArrow).m_nWidth + 6);
  return rc;
}

// Yields 0 outside the button, 2 on the arrow of a split button and 1 elsewhere. The mouse methods
// compare these numbers with m_nPressedPart.
int CUiButton::HitTest(CPoint pt) const {
  CRect rc;
  GetClientRect(&rc);
  if (!rc.PtInRect(pt)) return 0;
  if (m_bSplitDropDown && GetArrowPartRect().PtInRect(pt)) return 2;
  return 1;
}

int CUiButton::HitTestCursor() const {
  CPoint pt;
  ::GetCursorPos(&pt);
  // While the mouse is captured, messages also arrive for points outside the button or under
  // another window on top of it; asking which window is at the cursor makes both count as outside.
  if (::WindowFromPoint(pt) != m_hWnd) return 0;
  if (!m_bSplitDropDown) return 1;
  ScreenToClient(&pt);
  return HitTest(pt);
}

bool CUiButton::IsInsideControlBar() const {
  CWnd* parent = GetParent();
  return parent && parent->IsKindOf(RUNTIME_CLASS(CControlBar));
}

// ---- mouse ----

void CUiButton::OnLButtonDown() {
  // The part is remembered so that only a release over the same part counts as a click.
  m_nPressedPart = HitTestCursor();
  if (m_nPressedPart == 0) return;
  m_bMouseTracking = m_bPushed = m_bHover = true;
  SetCapture();
  Repaint();
}

void CUiButton::OnMouseMove() {
  int part = HitTestCursor();
  // During a press only the part first pressed stays lit: going from the main part (1) to the
  // arrow (2) of a split button turns the pushed look off, and coming back turns it on again.
  bool hover = m_bMouseTracking ? part == m_nPressedPart && part != 0 : part != 0;
  hover = hover && SharesActiveAncestor(m_hWnd);
  if (hover) {
    // Captured even for plain hovering, because otherwise no message would tell the button that
    // the cursor has left it.
    if (::GetCapture() != m_hWnd) SetCapture();
    if (!m_bHover) {
      m_bHover = true;
      m_bPushed = m_bMouseTracking && (::GetKeyState(VK_LBUTTON) & 0x8000);
      Repaint();
    }
    return;
  }
  // During a press the capture is kept, so that the button-up still reaches the button when it
  // happens outside.
  if (::GetCapture() == m_hWnd && !m_bMouseTracking) ::ReleaseCapture();
  if (m_bHover) {
    m_bHover = m_bPushed = false;
    Repaint();
  }
}

void CUiButton::OnLButtonUp() {
  int part = HitTestCursor();
  // Decided before the state is cleared, since the next lines reset the very members it reads.
  bool click = m_bPushed && m_bMouseTracking && part == m_nPressedPart;
  m_bMouseTracking = m_bPushed = m_bHover = false;
  m_nPressedPart = 0;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  Repaint();
  // Comes last, after capture and state are given up: the click may open a menu or run a command
  // that destroys the window.
  if (click && IsWindowEnabled() && IsWindowVisible()) OnClicked(false, m_bSplitDropDown && part == 2);
}

// Drops the lit look and the capture but leaves m_bMouseTracking and m_nPressedPart alone, so a
// press still in progress can light up again when the mouse moves over its part.
void CUiButton::Release(bool bRepaint) {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  m_bHover = m_bPushed = false;
  if (bRepaint) Repaint();
}

// ---- keyboard ----

BOOL CUiButton::PreTranslateMessage(MSG* pMsg) {
  if (!MenuOpen()) {
    EnsureTip();
    if (m_tip.GetSafeHwnd()) m_tip.RelayEvent(pMsg);
  }
  bool key = pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP;
  if (key && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_SPACE)) {
    // Return and Space are swallowed here in every case, so the native control never turns them
    // into a click of its own. A hidden or disabled button, or one being pressed with the mouse,
    // just ignores them.
    if (!IsWindowEnabled() || !IsWindowVisible() || m_bMouseTracking) return TRUE;
    bool down = pMsg->message == WM_KEYDOWN;
    // Return clicks on key down, Space on key up. Holding Space only shows the pushed look and
    // sets m_bKeyboardPress, which makes WindowProc ignore the mouse until the key is released.
    if ((down && pMsg->wParam == VK_RETURN) || (!down && pMsg->wParam == VK_SPACE)) {
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      m_bHover = m_bPushed = m_bMouseTracking = m_bKeyboardPress = false;
      Repaint();
      OnClicked(true, false);
    } else if (down) {
      m_bKeyboardPress = m_bPushed = m_bHover = true;
      SetCapture();
      Repaint();
    }
    return TRUE;
  }
  return CButton::PreTranslateMessage(pMsg);
}

// ---- clicks and the drop-down menu ----

void CUiButton::OnClicked(bool bKeyboard, bool bArrowPart) {
  // A plain button opens its menu from anywhere, a split one only from its arrow; Return and Space
  // pass false for the arrow, so they run the command of a split button. A true result ends the
  // click even when the menu could not be opened.
  if ((!m_bSplitDropDown || bArrowPart) && TrackDropDownMenu(bKeyboard)) return;
  if (HasDropDownMenu() && !(m_bSplitDropDown && !bArrowPart)) return;
  // The handle is copied because the parent's handler may destroy the button, after which its
  // members must not be read.
  HWND self = m_hWnd;
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), (LPARAM)m_hWnd);
  if (::IsWindow(self)) Repaint();
}

// Climbs past the enclosing control bars to the window that the menu is made for; a mini frame on
// the way ends the climb with its parent frame. The nearest bar that has a dock bar sets nAlign,
// for example 1 when docked left, and without one nAlign keeps the caller's value.
CWnd* CUiButton::GetMenuOwner(UINT& nAlign) const {
  CWnd* w = GetParent();
  bool aligned = false;
  while (w && (w->IsKindOf(RUNTIME_CLASS(CControlBar)) || UiBar::IsMiniFrame(w))) {
    if (UiBar::IsMiniFrame(w)) return w->GetParentFrame();
    auto* bar = (CControlBar*)w;
    if (!aligned && bar->m_pDockBar) {
      aligned = true;
      switch (((CWnd*)bar->m_pDockBar)->GetDlgCtrlID()) {
        case UiBar::kDockLeft: nAlign = 1; break;
        case UiBar::kDockRight: nAlign = 3; break;
        case UiBar::kDockBottom: nAlign = 6; break;
        default: nAlign = 4; break;
      }
    }
    w = w->GetParent();
  }
  return w;
}

// False means only that there is no menu. Failures to build or show it still return true, so that
// OnClicked does not send the button's command instead.
bool CUiButton::TrackDropDownMenu(bool bKeyboard) {
  if (!HasDropDownMenu()) return false;
  CUiCommandManager* cm = GetCommandManager();
  LPCSTR profile = cm->FindProfileName(m_hWnd);
  cm->RegisterMenu(profile, m_menu.GetSafeHmenu(), false, true, true);
  auto* menu = new CUiPopupMenuWnd;
  menu->SetLeftAreaWidth(m_nMenuLeftAreaWidth);
  UINT align = m_nMenuTrackFlags & 0xF;
  CWnd* owner = GetMenuOwner(align);
  // The menu is deleted here on each path where it was not shown; once Track succeeds, this method
  // no longer touches it.
  if (!owner || !menu->CreateEmpty(owner->m_hWnd) ||
      !menu->BuildFromMenu(owner->m_hWnd, m_menu.GetSafeHmenu(), true, true)) {
    delete menu;
    return true;
  }
  SetFocus();
  CRect rc;
  GetWindowRect(&rc);
  CPoint pt((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  // The low four bits hold the alignment and are replaced as a whole. Stored flags of 0x14 with a
  // left-docked bar give 0x10 | 1 | 0x20 = 0x31, or 0x71 when opened from the keyboard.
  UINT flags = (m_nMenuTrackFlags & ~0xFu) | align | 0x20 | (bKeyboard ? 0x40 : 0);
  if (!m_bTakeSelectedCommand) {
    if (!menu->Track(flags, pt.x, pt.y, &rc, (LPARAM)this, PaintJoinedButton, nullptr, true)) delete menu;
    return true;
  }
  UINT cmd = 0;
  HWND self = m_hWnd;
  if (!menu->Track(flags | 0x280, pt.x, pt.y, &rc, (LPARAM)this, PaintJoinedButton, &cmd, true)) {
    delete menu;
    return true;
  }
  // A zero command means nothing was chosen. The window is checked too, since it may have been
  // destroyed while the menu was open.
  if (!cmd || !::IsWindow(self)) return true;
  // The button takes over the chosen command's id, so a later click on the main part of a split
  // button sends that same command.
  SetDlgCtrlID((int)cmd);
  if (m_bShowSelectedCommand) {
    if (CUiCommandItem* item = cm->FindCommand(profile, cmd)) {
      SetWindowText(item->m_sToolbarText.IsEmpty() ? item->m_sMenuText : item->m_sToolbarText);
      CUiCommandIcon* icon = cm->FindCommandIcon(profile, cmd);
      HICON h = icon ? icon->GetIconHandle(true) : nullptr;
      // SetIcons takes ownership, so it gets a copy; the original belongs to the command's icon
      // and would otherwise be destroyed with the button's icons. A command without an icon clears
      // the button's.
      SetIcons(h ? ::CopyIcon(h) : nullptr);
    }
  }
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, MAKEWPARAM(cmd, 0), (LPARAM)m_hWnd);
  if (::IsWindow(self)) Repaint();
  return true;
}

// Adds the button's menu as a submenu of the given popup. False tells the sender that nothing was
// added, because there is no menu, the object is of another class or the submenu could not be
// built.
bool CUiButton::AddToPopupMenu(CObject* pPopupMenu) {
  if (!HasDropDownMenu() || !pPopupMenu || !pPopupMenu->IsKindOf(RUNTIME_CLASS(CUiPopupMenuWnd))) return false;
  auto* overflow = (CUiPopupMenuWnd*)pPopupMenu;
  HWND target = overflow->GetCommandTarget();
  auto* sub = new CUiPopupMenuWnd;
  if (!sub->CreateEmpty(target) || !sub->BuildFromMenu(target, m_menu.GetSafeHmenu(), true, true)) {
    delete sub;
    return false;
  }
  CUiCommandManager* cm = GetCommandManager();
  CUiCommandItem* item = cm->FindCommand(cm->FindProfileName(m_hWnd), (UINT)GetDlgCtrlID());
  CString text = item ? item->m_sMenuText : CString();
  if (text.IsEmpty()) GetWindowText(text);
  // The icon is copied because the button keeps and later destroys its own.
  overflow->InsertSubMenu(sub, -1, text, m_hIconHot ? ::CopyIcon(m_hIconHot) : nullptr);
  return true;
}

// ---- painting ----

HICON CUiButton::GetShownIcon(bool& bOwned) {
  // Not owned: the handle is a member that DestroyIcons frees, so PaintButton must leave it alone
  // after drawing.
  bOwned = false;
  return m_bHover && !MenuOpen() ? m_hIconHot : m_hIconNormal;
}

bool CUiButton::ShowsFocus() const { return ::GetFocus() == m_hWnd; }

void CUiButton::PaintButton(CDC& dc, bool bTransparent) {
  CUiPaintManager* pm = GetPaintManager();
  CRect rc;
  GetClientRect(&rc);
  CString text;
  GetWindowText(text);
  bool owned = false;
  HICON h = GetShownIcon(owned);
  CUiCommandIcon icon;
  if (h) icon.AssignIcon(h, true);
  bool inBar = IsInsideControlBar();
  bool hover = m_bHover && !MenuOpen();
  bool pushed = m_bPushed || GetCheck() != 0;
  PushButtonDrawInfo info(this, true, rc, text, h ? &icon : nullptr, m_bFlat || inBar, hover, pushed, false,
                          IsWindowEnabled() != FALSE, m_bHoverFrame && !MenuOpen(),
                          ShowsFocus() && !inBar, m_bDefault, m_nContentAlignment, nullptr, HasDropDownMenu(), 0,
                          bTransparent);
  // Only an idle button lets the docker background show through; a hovered or pushed one draws its
  // own face. Child windows are excluded first so the background does not paint over them.
  if (!hover && !pushed && pm->HasDockerBackground(this)) {
    CUiPaintManager::ExcludeChildWindowsFromClip(dc, this);
    pm->DrawDockerBackground(dc, this);
    info.m_bTransparent = true;
  }
  info.m_bSeparatedDropDown = m_bSplitDropDown;
  // With the arrow pressed, the pushed look moves from the whole button to the arrow part alone.
  if (m_bSplitDropDown && m_nPressedPart == 2 && info.m_bPushed) {
    info.m_bPushed = false;
    info.m_bPushedDropDown = true;
  }
  pm->DrawPushButton(dc, info);
  // Destroyed only after drawing, because the draw information refers to the icon assigned from
  // this handle.
  if (owned && h) ::DestroyIcon(h);
}

LRESULT CUiButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Opens the menu without a click; a nonzero lParam makes it count as opened from the keyboard.
  if (message == CUiBarMessages::g_nMsgContinueTrackMenu) {
    TrackDropDownMenu(lParam != 0);
    return 1;
  }
  if (message == CUiBarMessages::g_nMsgPutToPopupMenu) return AddToPopupMenu((CObject*)wParam);
  // What the button's menu asks goes to the button's parent.
  for (UINT m : {CUiPopupMenuWnd::g_nMsgPrepareMenu, CUiPopupMenuWnd::g_nMsgPopupNext, CUiPopupMenuWnd::g_nMsgPopupPrev,
                 CUiPopupMenuWnd::g_nMsgNotifyMenuExpanded, CUiPopupMenuWnd::g_nMsgNotifyMenuClosed,
                 CUiPopupMenuWnd::g_nMsgPopupDrawItem, CUiPopupMenuWnd::g_nMsgPopupDrawLeftArea})
    if (message == m) {
      CWnd* parent = GetParent();
      return parent ? parent->SendMessage(message, wParam, lParam) : 0;
    }
  switch (message) {
    case WM_PAINT: {
      CPaintDC dc(this);
      CRect rc;
      GetClientRect(&rc);
      CUiBufferedDC buffer(&dc, &rc, CUiBufferedDC::kBuffer | CUiBufferedDC::kFillBackground);
      PaintButton(buffer, false);
      GetPaintManager()->ReleaseCachedDCs(this);
      return 0;
    }
    // Nothing is erased, since WM_PAINT covers the whole client area from its buffer and erasing
    // first would flicker.
    case WM_ERASEBKGND: return 0;
    case WM_LBUTTONDBLCLK: return 0;  // the second press of a double click is no click
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
      // The button-up is ours alone: the control itself would report a second click.
      LRESULT r = message == WM_LBUTTONUP ? 0 : CButton::WindowProc(message, wParam, lParam);
      if (m_bKeyboardPress) return r;
      if (message == WM_MOUSEMOVE) OnMouseMove();
      else if (message == WM_LBUTTONDOWN) OnLButtonDown();
      else OnLButtonUp();
      return r;
    }
    case WM_KILLFOCUS: {
      LRESULT r = CButton::WindowProc(message, wParam, lParam);
      if (m_bHover || m_bPushed) Release(true);
      return r;
    }
    case WM_CAPTURECHANGED: {
      LRESULT r = CButton::WindowProc(message, wParam, lParam);
      // Losing the capture to another window ends a mere hover. A mouse or keyboard press keeps
      // its state here and is ended by its own release or by losing the focus.
      if ((HWND)lParam != m_hWnd && (m_bHover || m_bPushed) && !m_bMouseTracking && !m_bKeyboardPress) {
        m_bHover = m_bPushed = false;
        Repaint();
      }
      return r;
    }
    case WM_SETCURSOR:
      if (m_hCursor) {
        ::SetCursor(m_hCursor);
        return TRUE;
      }
      break;
    case WM_ENABLE: {
      LRESULT r = CButton::WindowProc(message, wParam, lParam);
      Repaint();
      return r;
    }
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_THEMECHANGED: {
      LRESULT r = CButton::WindowProc(message, wParam, lParam);
      RelaySystemChange(this, message, wParam, lParam);
      return r;
    }
  }
  // The base runs first so that PaintButton reads the new size, text or check state; the repaint
  // then also covers whatever the native control drew itself.
  LRESULT r = CButton::WindowProc(message, wParam, lParam);
  switch (message) {
    case WM_SIZE:
    case WM_SETTEXT:
    case WM_WINDOWPOSCHANGED:
    case BM_SETCHECK:
    case BM_SETSTATE:
    case BM_SETSTYLE:
    case BM_CLICK:
    case BM_SETIMAGE: Repaint(); break;
  }
  return r;
}

// ---- the colour button ----

// The colour menu's own registrations: one id per message in the program.
UINT CUiColorButton::MsgColorChanged() { return CUiPopupColorMenuWnd::g_nMsgNotifyColorChanged; }
UINT CUiColorButton::MsgColorChangedFinally() { return CUiPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally; }
UINT CUiColorButton::MsgCustColor() { return CUiPopupColorMenuWnd::g_nMsgNotifyCustColor; }

// Makes a new icon of the current colour on each call, so the caller owns it; PaintButton destroys
// it after each painting.
void CUiColorButton::GetColorIcon(HICON& hIcon, bool& bOwned) {
  hIcon = CUiPaintManager::CreateColorIcon(m_clrCurrent);
  bOwned = true;
}

HICON CUiColorButton::GetShownIcon(bool& bOwned) {
  HICON h = nullptr;
  GetColorIcon(h, bOwned);
  return h;
}

bool CUiColorButton::ShowsFocus() const {
  return ::GetFocus() == m_hWnd && !MenuOpen() && GetWindowTextLength() > 0;
}

void CUiColorButton::OnClicked(bool bKeyboard, bool bArrowPart) {
  if (!m_bSplitDropDown || bArrowPart) {
    TrackDropDownMenu(bKeyboard);
    return;
  }
  // The main part of a split button reports the current colour again as a final choice, in place
  // of the WM_COMMAND that a plain button sends.
  if (CWnd* parent = GetParent()) parent->SendMessage(MsgColorChangedFinally(), m_clrCurrent, m_lNotifyValue);
}

// Returns true on every path. The menu is set up from the members on each opening, so changed
// colours or texts take effect the next time.
bool CUiColorButton::TrackDropDownMenu(bool bKeyboard) {
  UINT align = m_nMenuTrackFlags & 0xF;
  CWnd* frame = GetMenuOwner(align);
  bool inBar = IsInsideControlBar();
  // Inside a control bar the menu is made for the frame, which also gets the focus; elsewhere the
  // button itself takes that role.
  CWnd* target = inBar && frame ? frame : this;
  auto* menu = new CUiPopupColorMenuWnd;
  menu->SetLeftAreaWidth(m_nMenuLeftAreaWidth);
  menu->m_lNotifyValue = m_lNotifyValue;
  if (!menu->CreateEmpty(target->m_hWnd)) {
    delete menu;
    return true;
  }
  // The button is named as the window to notify even when the frame owns the menu, so the colour
  // messages reach WindowProc below, which updates the button and tells the parent.
  menu->m_hNotifyWnd = m_hWnd;
  menu->m_bButtons = (m_bShowDefaultItem ? CUiPopupColorMenuWnd::ShowDefaultButton : 0) |
                     (m_bShowCustomItem ? CUiPopupColorMenuWnd::ShowCustomButton : 0);
  menu->m_clrDefault = m_clrDefault;
  menu->m_clrCurrent = m_clrCurrent;
  // An empty text leaves the menu's own wording in place.
  if (!m_sDefaultColorText.IsEmpty()) menu->m_sDefaultText = m_sDefaultColorText;
  if (!m_sCustomColorText.IsEmpty()) menu->m_sCustomText = m_sCustomColorText;
  target->SetFocus();
  CRect rc;
  GetWindowRect(&rc);
  UINT flags = (m_nMenuTrackFlags & ~0xFu) | align | 0x20 | (bKeyboard ? 0x40 : 0);
  if (!menu->Track(flags, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, &rc, (LPARAM)this, PaintJoinedButton,
                   nullptr, true))
    delete menu;
  return true;
}

LRESULT CUiColorButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // An intermediate colour is only passed on; m_clrCurrent changes with the final message, so
  // abandoning the menu keeps the old colour.
  if (message == MsgColorChanged()) {
    CWnd* parent = GetParent();
    return parent ? parent->SendMessage(message, wParam, lParam) : 0;
  }
  if (message == MsgColorChangedFinally()) {
    // The value -1 is no real colour, so the button stores 0 (black) for it, while the parent
    // still receives the original -1 and can tell the two apart.
    m_clrCurrent = wParam == (WPARAM)(COLORREF)-1 ? 0 : (COLORREF)wParam;
    Repaint();
    CWnd* parent = GetParent();
    return parent ? parent->SendMessage(message, wParam, lParam) : 0;
  }
  if (message == MsgCustColor()) {
    // The layer has no system colour dialog: the framework's colour picker serves both settings.
    CUiColorPickerDialog dlg(m_clrCurrent, m_clrCurrent, this);
    // Cancelling leaves the colour alone and sends nothing. On OK the parent gets the final-change
    // message instead of the custom-colour one, so it needs one handler for both ways of choosing.
    if (dlg.DoModal() != IDOK) return 0;
    m_clrCurrent = dlg.m_clrNew;
    if (CWnd* parent = GetParent()) parent->SendMessage(MsgColorChangedFinally(), m_clrCurrent, lParam);
    Repaint();
    return 0;
  }
  return CUiButton::WindowProc(message, wParam, lParam);
}
