// Buttons of the framework's toolbars: state, measuring, painting, drop-downs and commands.
#include "docking/CommandManager.h"
#include "docking/PaintManager.h"
#include "docking/UiBarQueries.h"
#include "docking/UiBarsPopupMenu.h"
#include "docking/UiFrameworkStartup.h"
#include "docking/UiPopupColorMenuWnd.h"
#include "docking/UiPopupMenuWnd.h"
#include "docking/UiToolControlBar.h"

// These macros create objects through the default constructor. For CUiBarButton that gives a
// separator without a bar.
IMPLEMENT_DYNCREATE(CUiBarButton, CObject)
IMPLEMENT_DYNCREATE(CUiBarContentExpandButton, CUiBarButton)
IMPLEMENT_DYNCREATE(CUiBarColorButton, CUiBarButton)

namespace {

// "&&" becomes one ampersand, any other "&" goes.
CString StripMnemonics(const CString& s) {
  // Copies all but the mnemonic marks: "Save && &Exit" becomes "Save & Exit". A single "&" at the
  // end is dropped too.
  CString out;
  for (int i = 0; i < s.GetLength(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.GetLength() && s[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += s[i];
  }
  return out;
}

}  // namespace

// ---- CUiBarButton: state ----

CUiBarButton::CUiBarButton() { m_nStyle = TBBS_SEPARATOR; }

// The command id has the last word on the separator bit: SetCmdID sets it for id 0 and clears it
// for others, whatever nStyle says. No repaint is asked for, since the button isn't in the bar
// yet.
CUiBarButton::CUiBarButton(CUiToolControlBar* pBar, UINT nCmdID, UINT nStyle) : m_pBar(pBar), m_nStyle(nStyle) {
  SetCmdID(nCmdID, false, false);
}

// The control's window is destroyed in both cases; CtrlNotOwned only spares the C++ object. A
// control that deletes itself when its window goes must carry that flag, or it would be deleted
// twice.
CUiBarButton::~CUiBarButton() {
  if (m_pCtrl) {
    if (AfxHwndOf(m_pCtrl)) m_pCtrl->DestroyWindow();
    if (!(m_nFlagsA & CtrlNotOwned)) delete m_pCtrl;
    m_pCtrl = nullptr;
  }
  if (m_hMenu && (m_nFlagsB & MenuOwned)) ::DestroyMenu(m_hMenu);
}

// The bar's window leads to the profile and the profile to the command. Without a window there is
// no result, so callers must cope with null, for example while the bar is being set up.
CUiCommandItem* CUiBarButton::FindCommand(UINT nCmdID) const {
  if (!m_pBar || !AfxHwndOf(m_pBar)) return nullptr;
  CUiCommandManager* cm = GetCommandManager();
  LPCSTR profile = cm->FindProfileName(m_pBar->m_hWnd);
  return profile ? cm->FindCommand(profile, nCmdID) : nullptr;
}

bool CUiBarButton::IsLargeButtons() const { return !IsSeparator() && m_pBar && m_pBar->IsLargeButtons(); }
bool CUiBarButton::IsTooltipsShown() const { return !IsSeparator() && m_pBar && m_pBar->IsTooltipsShown(); }
bool CUiBarButton::IsShortcutsInTooltips() const {
  return !IsSeparator() && m_pBar && m_pBar->IsShortcutsInTooltips();
}

// A button has a base id and an effective id. Picture, tip and the command sent follow the
// effective one, so a button that takes over a menu choice can change these and keep its base id.
// With base 100 and choice 105, only the effective id becomes 105.
void CUiBarButton::SetCmdID(UINT nCmdID, bool bEffectiveOnly, bool bRepaint) {
  bool changed = m_nEffectiveCmdID != nCmdID;
  m_nEffectiveCmdID = nCmdID;
  if (!bEffectiveOnly) {
    m_nCmdID = nCmdID;
    // Id 0 and the separator style go together; SetStyle keeps the same rule from the other side.
    m_nStyle = nCmdID == 0 ? (m_nStyle | TBBS_SEPARATOR) : (m_nStyle & ~TBBS_SEPARATOR);
  }
  if (bRepaint && changed && m_pBar && AfxHwndOf(m_pBar)) {
    m_pBar->RepositionButtons();
    m_pBar->Invalidate();
  }
}

// On a bar laid out vertically the control is hidden unless CtrlShownVert is set. Paint draws the
// button itself when this is false.
bool CUiBarButton::IsCtrlShown() const {
  return IsVisible() && !(m_nStyle & TBBS_HIDDEN) && (!(m_nFlagsA & LaidOutVert) || (m_nFlagsB & CtrlShownVert));
}

// Brings the embedded control in line with the button's state. The setters below call it after
// each change, so new code that changes these flags directly has to do so too.
void CUiBarButton::UpdateCtrl() {
  if (!m_pCtrl || !AfxHwndOf(m_pCtrl)) return;
  m_pCtrl->ShowWindow(IsCtrlShown() ? SW_SHOW : SW_HIDE);
  m_pCtrl->EnableWindow(!IsDisabled());
  if (m_pCtrl->IsKindOf(RUNTIME_CLASS(CButton))) {
    // The check values of BM_SETCHECK: 2 is indeterminate, 1 checked, 0 unchecked. Indeterminate
    // wins when the button is pressed as well.
    WPARAM check = IsIndeterminate() ? 2 : IsPressed() ? 1 : 0;
    m_pCtrl->SendMessage(BM_SETCHECK, check, 0);
  }
}

// Replaces the embedded control and disposes of the old one as the destructor does. Passing the
// current control again changes only the ownership, and null just removes it.
void CUiBarButton::SetCtrl(CWnd* pCtrl, bool bNotOwned) {
  if (m_pCtrl && m_pCtrl != pCtrl) {
    if (AfxHwndOf(m_pCtrl)) m_pCtrl->DestroyWindow();
    if (!(m_nFlagsA & CtrlNotOwned)) delete m_pCtrl;
  }
  m_pCtrl = pCtrl;
  m_nFlagsA = bNotOwned ? (m_nFlagsA | CtrlNotOwned) : (m_nFlagsA & ~CtrlNotOwned);
  UpdateCtrl();
}

// The arrow can't stay pressed on a button that isn't, and a separator has no command, so both ids
// go back to 0.
void CUiBarButton::SetStyle(UINT nStyle) {
  m_nStyle = nStyle;
  if (!(m_nStyle & TBBS_PRESSED)) m_nFlagsB &= ~ArrowPressed;
  if (m_nStyle & TBBS_SEPARATOR) m_nCmdID = m_nEffectiveCmdID = 0;
  UpdateCtrl();
}

// Bits are removed first and added after that, so a bit given in both arguments ends up set.
void CUiBarButton::ModifyStyle(UINT nAdd, UINT nRemove) { SetStyle((GetStyle() & ~nRemove) | nAdd); }

void CUiBarButton::SetLaidOutVert(bool b) {
  m_nFlagsA = b ? (m_nFlagsA | LaidOutVert) : (m_nFlagsA & ~LaidOutVert);
  UpdateCtrl();
}

void CUiBarButton::SetWrap(int nKind, bool b) {
  // nKind is a bit position, so 2 gives the mask 4. The same field holds the visible, hover and
  // ownership flags, so a position that isn't a wrap bit would change one of those.
  BYTE mask = (BYTE)(1 << nKind);
  m_nFlagsA = b ? (m_nFlagsA | mask) : (m_nFlagsA & ~mask);
}

void CUiBarButton::SetVisible(bool b) {
  m_nFlagsA = b ? (m_nFlagsA | Visible) : (m_nFlagsA & ~Visible);
  UpdateCtrl();
}

void CUiBarButton::SetHover(bool b) {
  m_nFlagsA = b ? (m_nFlagsA | Hover) : (m_nFlagsA & ~Hover);
  UpdateCtrl();
}

// The text comes from the base id, not the effective one, so a menu choice taken over by the
// button doesn't change its text. Anything from a tab on is cut off.
CString CUiBarButton::GetText() const {
  if (IsSeparator()) return CString();
  CUiCommandItem* item = FindCommand(m_nCmdID);
  if (!item) return CString();
  CString s = item->m_sToolbarText;
  int tab = s.Find('\t');
  return tab >= 0 ? s.Left(tab) : s;
}

// The control is only moved and keeps its own size, which Measure has used for the button's width.
// It isn't redrawn by the move.
void CUiBarButton::SetRect(const CRect& rc) {
  m_rc = rc;
  if (m_pCtrl && AfxHwndOf(m_pCtrl) && (!(m_nFlagsA & LaidOutVert) || (m_nFlagsB & CtrlShownVert)))
    m_pCtrl->SetWindowPos(nullptr, rc.left, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  UpdateCtrl();
}

// The part of a split button that opens the menu: the right end, or the lower end on a vertical
// bar. std::max keeps it inside a button that is smaller than the arrow part.
CRect CUiBarButton::GetArrowRect() const {
  CRect rc(m_rc);
  bool horz = IsHorzOnly() || !(m_nFlagsA & LaidOutVert);
  if (horz)
    rc.left = std::max(rc.left, rc.right - kArrowPartExtent);
  else
    rc.top = std::max(rc.top, rc.bottom - kArrowPartExtent);
  return rc;
}

// Gives the button a drop-down menu. An earlier menu is destroyed if the button owned it, but not
// when the same handle is set again.
void CUiBarButton::SetMenu(HMENU hMenu, bool bFirstSubmenu, bool bOwned) {
  if (m_hMenu && m_hMenu != hMenu && (m_nFlagsB & MenuOwned)) ::DestroyMenu(m_hMenu);
  m_hMenu = hMenu;
  if (!hMenu) return;
  if (m_pBar && AfxHwndOf(m_pBar)) {
    CUiCommandManager* cm = GetCommandManager();
    // Registers the menu's commands with the bar's profile, which is possible only once the bar
    // has a window.
    if (LPCSTR profile = cm->FindProfileName(m_pBar->m_hWnd)) cm->RegisterMenu(profile, hMenu, false, true, true);
  }
  // With bFirstSubmenu the drop-down shows the submenu at position 0, and m_hMenu is just its
  // container. The button is also enabled, as it can now be opened.
  m_nFlagsA = bFirstSubmenu ? (m_nFlagsA | FirstSubmenu) : (m_nFlagsA & ~FirstSubmenu);
  m_nStyle &= ~TBBS_DISABLED;
  m_nFlagsB = bOwned ? (m_nFlagsB | MenuOwned) : (m_nFlagsB & ~MenuOwned);
}

// The bar's expand button has no HMENU and builds its menu when it is opened, so it is recognised
// by identity.
bool CUiBarButton::CanDropDown(bool) const { return m_hMenu != nullptr || (m_pBar && m_pBar->m_pExpandButton == this); }

bool CUiBarButton::IsMdiButton() const { return IsUiKindOf(this, "CUiBarMdiDocButton"); }

// Uses the effective id, so the picture changes with a choice taken from the menu.
CUiCommandIcon* CUiBarButton::GetIcon() {
  if (!m_pBar || !AfxHwndOf(m_pBar)) return nullptr;
  CUiCommandManager* cm = GetCommandManager();
  LPCSTR profile = cm->FindProfileName(m_pBar->m_hWnd);
  return profile ? cm->FindCommandIcon(profile, m_nEffectiveCmdID) : nullptr;
}

CWnd* CUiBarButton::GetCmdTarget() const {
  // The owner is the frame the bar was made in, also while a dock bar holds it.
  if (!m_pBar || !AfxHwndOf(m_pBar)) return nullptr;
  return m_pBar->GetOwner();
}

void CUiBarButton::Repaint(bool bUpdate) {
  if (!m_pBar || !AfxHwndOf(m_pBar) || !IsVisible() || (m_nStyle & TBBS_HIDDEN)) return;
  int index = m_pBar->ButtonToIndex(this);
  if (index >= 0) m_pBar->InvalidateButton(index);
  if (bUpdate) m_pBar->UpdateWindow();
}

UINT CUiBarButton::GetPopupAlignment() const {
  if (!m_pBar) return 4;
  // A bar outside the frame isn't docked, so its style bits decide. Left and right count only
  // without CBRS_ALIGN_TOP, and bottom only when it is the sole alignment bit; other mixtures end
  // at 4.
  if (m_pBar->m_nBarFlags & CUiControlBar::OutsideFrame) {
    DWORD st = m_pBar->m_dwStyle;
    if (st & CBRS_ALIGN_LEFT && !(st & CBRS_ALIGN_TOP)) return 1;
    if (st & CBRS_ALIGN_RIGHT && !(st & CBRS_ALIGN_TOP)) return 3;
    if ((st & CBRS_ALIGN_ANY) == CBRS_ALIGN_BOTTOM) return 6;
    return 4;
  }
  if (m_pBar->IsDockedAtLeft()) return 1;
  if (m_pBar->IsDockedAtRight()) return 3;
  if (m_pBar->IsDockedAtBottom()) return 6;
  return 4;
}

// ---- measuring and painting ----

CSize CUiBarButton::Measure(CDC& dc, CSize sizeDefault, bool bHorz) {
  // Works out the size, keeps it in m_size and returns it. A horizontal button with a 16 x 16 icon
  // and text of 40 x 13 goes from 18 x 18 to 68 x 18 with the text, then to 70 x 20 and 76 x 26
  // with the margins. A drop-down adds 11, giving 87 x 26.
  CSize size = sizeDefault;
  if (IsHorzOnly()) bHorz = true;
  // An embedded control sets the width with its window, while the height stays the default so that
  // it lines up with its neighbours.
  if (m_pCtrl && AfxHwndOf(m_pCtrl) && (bHorz || IsCtrlShownVert())) {
    CRect rc;
    m_pCtrl->GetWindowRect(&rc);
    m_size = CSize(rc.Width(), sizeDefault.cy);
    return m_size;
  }
  if (IsSeparator()) {
    if (bHorz)
      size.cx = 6;
    else
      size.cy = 6;
  } else {
    CUiCommandItem* item = FindCommand(m_nEffectiveCmdID);
    // An unknown command keeps the default size and gets no room for an arrow.
    if (!item) {
      m_size = size;
      return m_size;
    }
    int w = 0, h = 0;
    CUiCommandIcon* icon = GetIcon();
    if (icon && !icon->IsEmpty()) {
      CSize is = icon->GetSize();
      // Paint doubles the picture in the same way. Change both together, or a large icon won't fit
      // its button.
      if (IsLargeButtons()) is = CSize(is.cx * 2, is.cy * 2);
      w = is.cx + 2;
      h = is.cy + 2;
    }
    CString text = StripMnemonics(GetText());
    if (!text.IsEmpty() && m_pBar) {
      CRect rcText = CUiPaintManager::MeasureText(dc, text, m_pBar->GetButtonFont(true));
      if (bHorz) {
        w += rcText.Width() + 10;
        h = std::max<int>(h, rcText.Height());
      } else {
        // On a vertical bar the text runs downwards, so its width adds to the height and its
        // height counts across the bar.
        h += rcText.Width() + 5;
        w = std::max<int>(w, rcText.Height());
      }
      w += 2;
      h += 2;
    }
    // The defaults are a lower limit, so small contents don't make a button smaller than the rest.
    size.cx = std::max<int>(sizeDefault.cx, w + 6);
    size.cy = std::max<int>(sizeDefault.cy, h + 6);
  }
  if (CanDropDown() && m_pBar && !m_pBar->IsMenuBar()) {
    if (bHorz)
      size.cx += 5 + 6;
    else
      size.cy += 5 + 6;
  }
  m_size = size;
  return m_size;
}

// Collects the button's state and hands it to the paint manager in one record. Hidden buttons and
// those outside the clip area are left out.
void CUiBarButton::Paint(CDC& dc, bool bHorz) {
  if (!IsVisible() || (m_nStyle & TBBS_HIDDEN) || !m_pBar) return;
  CRect rc(m_rc);
  rc.DeflateRect(1, 1);
  if (rc.IsRectEmpty() || !dc.RectVisible(&rc)) return;
  // A shown control covers the button and paints itself.
  if (m_pCtrl && AfxHwndOf(m_pCtrl) && IsCtrlShown()) return;
  if (IsHorzOnly()) bHorz = true;
  CString text = GetText();
  CUiCommandIcon* icon = GetIcon();
  // Declared outside the block because the record below points to it, and it must live until
  // DrawPushButton returns. The same goes for the local text.
  CUiCommandIcon large;
  if (icon && !icon->IsEmpty() && IsLargeButtons()) {
    large.Scale(*icon, icon->GetSize().cx * 2, icon->GetSize().cy * 2);
    icon = &large;
  }
  bool tracking = CUiToolControlBar::g_bMenuTracking || CUiPopupMenuWnd::IsAnyMenuOpen();
  int index = m_pBar->ButtonToIndex(this);
  bool dropOpen = index >= 0 && index == m_pBar->m_nMenuTrackingIndex;
  // While a menu is open no button is drawn hot, not even under the mouse.
  bool hot = (IsHover() || dropOpen) && !tracking;
  bool pushed = IsPressed();
  bool enabled = !IsDisabled();
  CFont* font = m_pBar->GetButtonFont(bHorz);
  // The arguments are positional with many bools in a row. After the icon come flat, hover,
  // pushed, spare (here indeterminate), enabled, border, focus and default. The last one asks for
  // a transparent background unless an enabled button is hot or pushed.
  PushButtonDrawInfo info(this, bHorz, rc, text, icon, true, hot, pushed, IsIndeterminate(), enabled, false, false,
                          false, 4, font ? (HFONT)AfxHandleOf(font) : nullptr,
                          CanDropDown() && !m_pBar->IsMenuBar(), 0, !enabled || (!hot && !pushed));
  if (IsSplit() && CanDropDown()) {
    info.m_bSeparatedDropDown = true;
    // In a split button the arrow part looks pressed only if the arrow was hit or a menu is being
    // tracked. A press on the main part leaves it up.
    info.m_bPushedDropDown = pushed && ((m_nFlagsB & ArrowPressed) || CUiToolControlBar::g_bMenuTracking);
  }
  GetPaintManager()->DrawPushButton(dc, info);
}

// ---- drop-downs ----

UINT CUiBarButton::DropDownFlags(bool bSelectFirst, UINT nBase) const {
  UINT flags = GetPopupAlignment() | nBase | (bSelectFirst ? CUiPopupMenuWnd::TrackSelectFirst : 0);
  if (CUiToolControlBar::g_bMenuExpanded) flags |= CUiPopupMenuWnd::TrackShowAll;
  return flags;
}

// Common start of the drop-downs: it ends other tracking, brings a floating bar's windows forward
// and returns the window that gets the commands. Null means that no menu may open.
CWnd* CUiBarButton::BeginDropDown() {
  if (IsDisabled() || !m_pBar) return nullptr;
  // The menu of this button is already open. Opening it again, for example from a mouse move,
  // would close and rebuild it.
  if (CUiToolControlBar::g_bMenuTracking && m_pBar->ButtonToIndex(this) == m_pBar->m_nMenuTrackingIndex)
    return nullptr;
  // Saved around CancelAllTracking so that menu mode survives the step from one button to the
  // next.
  bool keep = CUiToolControlBar::g_bMenuTracking;
  m_pBar->CancelAllTracking();
  CUiToolControlBar::g_bMenuTracking = keep;
  if (m_pBar->IsFloating()) {
    if (CWnd* top = m_pBar->GetTopLevelParent()) top->SetActiveWindow();
    if (CFrameWnd* frame = m_pBar->GetParentFrame()) frame->BringWindowToTop();
  }
  return GetCmdTarget();
}

// Takes over the popup: if tracking fails it is deleted here, so callers must not delete it or use
// it after the call. True means that the menu was shown.
bool CUiBarButton::TrackDropDown(CUiPopupMenuWnd* pPopup, UINT nFlags, UINT* pResult) {
  int index = m_pBar->ButtonToIndex(this);
  CRect rc(m_rc);
  m_pBar->ClientToScreen(&rc);
  CPoint at;
  ::GetCursorPos(&at);
  // When a menu is opened by keyboard the cursor may be elsewhere, and the button's centre is used
  // instead.
  if (!rc.PtInRect(at)) at = rc.CenterPoint();
  m_pBar->SetMenuTrackingIndex(index);
  // The bar may be destroyed while the menu runs, and this button with it. The handle is kept in a
  // local so that the checks below can be made without touching members.
  HWND bar = m_pBar->m_hWnd;
  bool ok = pPopup->Track(nFlags, at.x, at.y, &rc, (LPARAM)m_pBar, CUiToolControlBar::PaintTrackedButton, pResult,
                          true);
  if (!ok) {
    delete pPopup;
    if (::IsWindow(bar)) m_pBar->CancelAllTracking();
    return false;
  }
  if (!::IsWindow(bar)) return true;
  // Without TrackSync the bar goes into menu mode here. OnHover reads the flag to open the next
  // button's menu as the mouse moves, and BeginDropDown compares the index.
  if (!(nFlags & CUiPopupMenuWnd::TrackSync)) {
    CUiToolControlBar::g_bMenuTracking = true;
    m_pBar->SetMenuTrackingIndex(index);
  }
  return true;
}

// Returns 0 when the menu was opened or the control was asked to open its own, and -1 when nothing
// was opened.
int CUiBarButton::OpenDropDown(CPoint, bool bSelectFirst) {
  if (IsDisabled() || !m_pBar) return -1;
  if (m_pCtrl && AfxHwndOf(m_pCtrl)) {
    m_pCtrl->SendMessage(CUiBarMessages::g_nMsgContinueTrackMenu, (WPARAM)this, bSelectFirst ? 1 : 0);
    return 0;
  }
  if (!CanDropDown()) return -1;
  CWnd* target = BeginDropDown();
  if (!target) return -1;
  HMENU shown = IsFirstSubmenu() ? ::GetSubMenu(m_hMenu, 0) : m_hMenu;
  // Both handles are taken before UpdateDropDownMenu, since afterwards the objects may be gone and
  // only the handles can be tested.
  const HWND bar = m_pBar->m_hWnd, owner = target->m_hWnd;
  m_pBar->UpdateDropDownMenu(shown, m_pBar->ButtonToIndex(this));
  if (!::IsWindow(bar) || !::IsWindow(owner)) return -1;  // a handler closed the window
  auto* popup = new CUiPopupMenuWnd;
  if (!popup->CreateEmpty(target->m_hWnd) || !popup->BuildFromMenu(target->m_hWnd, m_hMenu, IsFirstSubmenu(), true)) {
    // The popup hasn't been handed to TrackDropDown yet, so it is deleted here.
    delete popup;
    m_pBar->CancelAllTracking();
    return -1;
  }
  if (IsMdiList()) popup->AppendWindowList(m_pBar->GetDockingFrame());
  UINT flags = DropDownFlags(bSelectFirst, 0x820);
  bool help = CUiControlBar::IsFrameInHelpMode(m_pBar);
  // In the usual case the menu sends its own commands. In help mode the choice isn't taken over
  // either, so asking for help doesn't change the button.
  if (!IsTakeChosen() || help) return TrackDropDown(popup, flags, nullptr) ? 0 : -1;
  UINT chosen = 0;
  // Here the chosen id comes back in a variable instead. 0 means that nothing was chosen, and the
  // button stays as it is.
  if (!TrackDropDown(popup, flags | 0x280, &chosen)) return -1;
  if (chosen && ::IsWindow(bar)) {
    // Only the effective id changes, so SendCommand sends the chosen command and the button goes
    // on showing its picture.
    SetCmdID(chosen, true, true);
    SendCommand();
  }
  return 0;
}

// Puts the button into a popup, as the chevron does for buttons that don't fit on the bar. An
// embedded control is asked first, and a nonzero answer means that it has added itself.
bool CUiBarButton::AddToPopupMenu(CUiPopupMenuWnd* pPopup) {
  if (!pPopup) return false;
  if (m_pCtrl && AfxHwndOf(m_pCtrl) &&
      m_pCtrl->SendMessage(CUiBarMessages::g_nMsgPutToPopupMenu, (WPARAM)pPopup, 0))
    return true;
  // Without a drop-down it becomes a plain item; otherwise its menu is built as a submenu.
  if (!CanDropDown()) return pPopup->InsertItem((int)m_nEffectiveCmdID);
  CUiCommandItem* item = FindCommand(m_nEffectiveCmdID);
  CString text = item ? item->m_sMenuText : CString();
  // The toolbar text serves as the caption when the command has no menu text.
  if (text.IsEmpty() && item) text = item->m_sToolbarText;
  CUiCommandIcon* icon = GetIcon();
  HWND target = pPopup->GetCommandTarget();
  auto* sub = new CUiPopupMenuWnd;
  if (!sub->CreateEmpty(target) || !sub->BuildFromMenu(target, m_hMenu, IsFirstSubmenu(), true)) {
    delete sub;
    return false;
  }
  HICON h = icon && !icon->IsEmpty() ? icon->GetIconHandle(true) : nullptr;
  // A successful insert hands the submenu over to the popup; after a failure it is still ours to
  // delete. The icon is passed as a copy, so the command icon keeps its own handle.
  if (!pPopup->InsertSubMenu(sub, -1, text, h ? ::CopyIcon(h) : nullptr)) {
    delete sub;
    return false;
  }
  return true;
}

// ---- mouse and commands ----

void CUiBarButton::OnHover(CPoint, bool bEntering) {
  if (!m_pBar || !AfxHwndOf(m_pBar)) return;
  // On leaving, the status text goes back to idle, and the mouse capture is released only if the
  // bar still holds it.
  if (!bEntering) {
    CUiControlBar::ShowCommandTip(m_pBar, AFX_IDS_IDLEMESSAGE);
    if (::GetCapture() == m_pBar->m_hWnd) ::ReleaseCapture();
    return;
  }
  // In menu mode moving onto a button opens its menu without a click, as in a menu bar.
  if (CUiToolControlBar::g_bMenuTracking) {
    OpenDropDown(CPoint(m_rc.left, m_rc.bottom), false);
    return;
  }
  // Menu bars, the expand button and ids that are 0 or negative as an int have no command prompt
  // to show.
  bool idle = m_pBar->IsMenuBar() || this == m_pBar->m_pExpandButton || (int)m_nCmdID <= 0;
  CUiControlBar::ShowCommandTip(m_pBar, idle ? AFX_IDS_IDLEMESSAGE : m_nCmdID);
  // A visible control must get its own mouse messages, so the bar takes the capture only for
  // buttons without one.
  if (!(m_pCtrl && AfxHwndOf(m_pCtrl) && m_pCtrl->IsWindowVisible())) m_pBar->m_mouseCapture.Capture(m_pBar->m_hWnd);
}

// A button with a menu opens it on the press, a plain one acts on the release. For a split button
// the place of the press decides which of the two applies.
void CUiBarButton::OnClick(CPoint pt, bool bDown) {
  if (!m_pBar) return;
  if (bDown) {
    m_pBar->CancelAllTracking();
    // Remembers the hit part until the release, where the point may be different.
    if (IsSplit()) m_nFlagsB = GetArrowRect().PtInRect(pt) ? (m_nFlagsB | ArrowPressed) : (m_nFlagsB & ~ArrowPressed);
    if (!CanDropDown() || (IsSplit() && !(m_nFlagsB & ArrowPressed))) {
      if ((int)m_nCmdID > 0) CUiControlBar::ShowCommandTip(m_pBar, m_nCmdID);
      return;
    }
    // A click starts with the menu unexpanded; moving between buttons in menu mode doesn't reset
    // this.
    CUiToolControlBar::g_bMenuExpanded = false;
    OpenDropDown(pt, false);
    return;
  }
  CUiControlBar::ShowCommandTip(m_pBar, AFX_IDS_IDLEMESSAGE);
  // Read before it is cleared, because the next test needs to know whether the press opened the
  // menu.
  bool arrow = (m_nFlagsB & ArrowPressed) != 0;
  m_nFlagsB &= ~ArrowPressed;
  if (CanDropDown() && (!IsSplit() || arrow)) return;
  // With a visible control no command is sent from here. WM_CANCELMODE ends a capture that the bar
  // still holds.
  if (m_pCtrl && AfxHwndOf(m_pCtrl) && m_pCtrl->IsWindowVisible()) {
    if (::GetCapture() == m_pBar->m_hWnd) m_pBar->SendMessage(WM_CANCELMODE);
    return;
  }
  SendCommand();
}

void CUiBarButton::SendCommand() {
  // The base id decides whether the button has a command at all, while the effective id names the
  // one that is sent.
  if ((int)m_nCmdID <= 0 || !m_pBar) return;
  CUiCommandItem* item = FindCommand(m_nEffectiveCmdID);
  if (item) item->PostCommandToWindow(GetCmdTarget());
}

// Fills in the tooltip and returns the command id, or -1 for no tip. With shortcuts switched on,
// "Save" and Ctrl+S give "Save (Ctrl+S)". Without pTI only the id is wanted.
INT_PTR CUiBarButton::OnToolHitTest(CPoint, TOOLINFO* pTI) {
  if (!IsTooltipsShown()) return -1;
  CUiCommandItem* item = FindCommand(m_nEffectiveCmdID);
  if (!item || item->m_sTipText.IsEmpty()) return -1;
  if (!pTI) return (INT_PTR)m_nEffectiveCmdID;
  CString text = item->m_sTipText;
  if (IsShortcutsInTooltips() && !item->m_sAccelText.IsEmpty()) {
    if (!text.IsEmpty()) text += " ";
    text += "(" + item->m_sAccelText + ")";
  }
  pTI->rect = m_rc;
  pTI->uId = m_nEffectiveCmdID;
  pTI->hwnd = AfxHwndOf(m_pBar);
  // MFC's tooltip code releases this text with free, so it must come from malloc and not from new
  // or a CString. If that fails, the text is asked for later through the callback value.
  char* copy = (char*)malloc((size_t)text.GetLength() + 1);
  if (copy) memcpy(copy, (LPCSTR)text, (size_t)text.GetLength() + 1);
  pTI->lpszText = copy ? copy : LPSTR_TEXTCALLBACK;
  return (INT_PTR)m_nEffectiveCmdID;
}

int CUiBarButton::HitTestHelp(CPoint pt) {
  if (IsDisabled()) return -1;
  if (CanDropDown()) {
    // Outside help mode a drop-down button only reports -3. In help mode its menu is opened and
    // the bar's help loop finds the item that is pointed at.
    if (!m_pBar || !CUiControlBar::IsFrameInHelpMode(m_pBar)) return -3;
    OpenDropDown(pt, false);
    return m_pBar->HelpHitTestLoop();
  }
  return FindCommand(m_nCmdID) ? (int)m_nCmdID : -1;
}

// Runs the command's update handler, which answers through the CUiBarButtonCmdUI methods below.
// nIndex must be this button's current position, as they use it to find the button again.
void CUiBarButton::UpdateCmdUI(CWnd* pTarget, bool bDisableIfNoHandler, int nIndex) {
  if (IsSeparator() || !pTarget || !m_pBar) return;
  // The drop-down buttons of a menu bar aren't updated, so a missing handler can't gray them.
  if (CanDropDown() && m_pBar->IsMenuBar()) return;
  CUiBarButtonCmdUI ui;
  ui.m_pOther = m_pBar;
  ui.m_nIndex = (UINT)nIndex;
  ui.m_nIndexMax = (UINT)m_pBar->GetButtonCount();
  ui.m_nID = m_nCmdID;
  ui.DoUpdate(pTarget, bDisableIfNoHandler);
}

// ---- command UI of a button ----

namespace {
// Leads from the update object back to its button. The chevron gives null, so no handler can
// change its style.
CUiBarButton* CmdUIButton(CCmdUI* ui, CUiToolControlBar*& bar) {
  bar = (CUiToolControlBar*)ui->m_pOther;
  CUiBarButton* b = bar ? bar->GetButton((int)ui->m_nIndex) : nullptr;
  return b && b != bar->m_pExpandButton ? b : nullptr;
}
}  // namespace

void CUiBarButtonCmdUI::Enable(BOOL bOn) {
  // Tells DoUpdate that a handler has decided. It is set even if no button is found, or DoUpdate
  // would apply its own rule for commands without a handler.
  m_bEnableChanged = TRUE;
  CUiToolControlBar* bar;
  CUiBarButton* b = CmdUIButton(this, bar);
  if (!b) return;
  // A plain push button (style 0) is grayed too: left enabled, it looked pressable and did nothing.
  // A pressed button that goes gray comes up, or it would stay down after the mouse.
  UINT style = b->GetStyle() & ~TBBS_DISABLED;
  if (!bOn) style = (style | TBBS_DISABLED) & ~TBBS_PRESSED;
  bar->SetButtonStyle((int)m_nIndex, style);
  // The command item gets the same state, so other users of the item agree with the button.
  if (CUiCommandItem* item = b->FindCommand(m_nID)) item->Enable(bOn != FALSE);
}

void CUiBarButtonCmdUI::SetCheck(int nCheck) {
  CUiToolControlBar* bar;
  CUiBarButton* b = CmdUIButton(this, bar);
  if (!b) return;
  // Both bits are cleared first, so a button is never checked and indeterminate at once. The
  // command item knows only on and off, and state 2 counts as on there.
  UINT style = b->GetStyle() & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
  if (nCheck == 1) style |= TBBS_CHECKED;
  if (nCheck == 2) style |= TBBS_INDETERMINATE;
  bar->SetButtonStyle((int)m_nIndex, style | TBBS_CHECKBOX);
  if (CUiCommandItem* item = b->FindCommand(m_nID)) item->SetCheck(nCheck != 0);
}

// On the bar a radio item looks like a checked button; only the command item is told that it is a
// radio choice.
void CUiBarButtonCmdUI::SetRadio(BOOL bOn) {
  CUiToolControlBar* bar;
  CUiBarButton* b = CmdUIButton(this, bar);
  if (!b) return;
  UINT style = b->GetStyle() & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
  if (bOn) style |= TBBS_CHECKED;
  bar->SetButtonStyle((int)m_nIndex, style | TBBS_CHECKBOX);
  if (CUiCommandItem* item = b->FindCommand(m_nID)) item->SetRadio(bOn != FALSE);
}

// ---- the chevron ----

CUiBarContentExpandButton::CUiBarContentExpandButton(CUiToolControlBar* pBar) : CUiBarButton(pBar, kCmdID, 0) {}

bool CUiBarContentExpandButton::HasContent() const {
  return (m_pBar && m_pBar->m_bShowBarsSubmenu) || m_arrHidden.GetSize() > 0;
}

CSize CUiBarContentExpandButton::Measure(CDC&, CSize sizeDefault, bool bHorz) {
  // The chevron takes 13 pixels along the bar and is 2 larger than the default across it.
  m_size = bHorz ? CSize(13, sizeDefault.cy + 2) : CSize(sizeDefault.cx + 2, 13);
  return m_size;
}

void CUiBarContentExpandButton::Paint(CDC& dc, bool bHorz) {
  CRect rc(m_rc);
  rc.DeflateRect(1, 1);
  if (rc.IsRectEmpty() || !IsVisible() || !m_pBar) return;
  // Without hidden buttons or a bars submenu there is nothing to open, so the chevron is drawn
  // disabled and ignores pressed and hover states.
  bool content = HasContent();
  bool enabled = !IsDisabled() && content;
  bool pushed = IsPressed() && content;
  bool tracking = CUiToolControlBar::g_bMenuTracking || CUiPopupMenuWnd::IsAnyMenuOpen();
  bool hot = IsHover() && content && enabled && !tracking;
  GetPaintManager()->DrawToolbarChevron(dc, rc, bHorz, m_arrHidden.GetSize() == 0, enabled, pushed, hot, m_pBar,
                                        (LPARAM)this, !hot && !pushed);
}

void CUiBarContentExpandButton::OnClick(CPoint pt, bool bDown) {
  // The menu opens on the press, so the release has nothing left to do.
  if (!bDown) return;
  CUiToolControlBar::g_bMenuExpanded = false;
  OpenDropDown(pt, false);
}

INT_PTR CUiBarContentExpandButton::OnToolHitTest(CPoint, TOOLINFO* pTI) {
  if (!pTI) return -1;
  CString text;
  // The fixed text is used when the string resource is missing.
  if (!text.LoadString(30045)) text = "Where are buttons?";
  pTI->rect = m_rc;
  pTI->uId = kTipID;
  pTI->hwnd = AfxHwndOf(m_pBar);
  char* copy = (char*)malloc((size_t)text.GetLength() + 1);
  if (copy) memcpy(copy, (LPCSTR)text, (size_t)text.GetLength() + 1);
  pTI->lpszText = copy ? copy : LPSTR_TEXTCALLBACK;
  return kTipID;
}

// Builds the menu from the hidden buttons and the list of bars, shows it and returns 0, or -1 when
// there is nothing to show.
int CUiBarContentExpandButton::OpenDropDown(CPoint, bool bSelectFirst) {
  if (!m_pBar || (!m_pBar->m_bShowBarsSubmenu && m_arrHidden.GetSize() == 0)) return -1;
  CWnd* target = BeginDropDown();
  auto* popup = new CUiPopupMenuWnd;
  if (!target || !popup->CreateEmpty(target->m_hWnd)) {
    delete popup;
    return -1;
  }
  bool outside = (m_pBar->m_nBarFlags & CUiControlBar::OutsideFrame) != 0;
  CUiPopupMenuEventData event(12, popup, m_pBar, CPoint(-1, -1), 0, this);
  // When Notify(false) returns true, the default filling is skipped and the popup stays as the
  // handler left it. Notify(true) follows once the items are in place, in both cases.
  if (!event.Notify(false)) {
    bool added = false;
    for (int i = 0; i < m_arrHidden.GetSize(); ++i) {
      CUiBarButton* b = m_arrHidden[i];
      if (b->IsSeparator()) {
        // A separator is added only after some item, so none can start the menu.
        if (popup->GetItemCount() > 0) popup->InsertItem(0);
        continue;
      }
      // With |= the call is made for each button. Written with || it would stop after the first
      // success.
      added |= b->AddToPopupMenu(popup);
    }
    if (added && !outside && m_pBar->m_bShowBarsSubmenu) popup->InsertItem(0);
  }
  CFrameWnd* frame = m_pBar->GetDockingFrame();
  if (!outside && m_pBar->m_bShowBarsSubmenu && frame) {
    CUiPopupMenuEventData bars(13, popup, m_pBar, CPoint(-1, -1), 0, this);
    if (!bars.Notify(false)) {
      // The position is taken before the insert, because the new item goes to the end and its
      // submenu is then fetched by index.
      int pos = popup->GetItemCount();
      if (popup->InsertItem(-1, -1, "显示/隐藏")) {
        CUiPopupMenuWnd* sub = popup->GetSubMenu(pos);
        if (sub) FillBarsPopupMenu(frame, sub, 14, m_pBar, 0, this);
        // A submenu without entries is removed again, so it doesn't show as an item that opens
        // nothing.
        if (!sub || sub->GetItemCount() == 0) popup->RemoveItem(pos);
      }
    }
    bars.Notify(true);
  }
  event.Notify(true);
  // No separator may end the menu.
  while (popup->GetItemCount() > 0 && popup->GetItem(popup->GetItemCount() - 1).IsSeparator())
    popup->RemoveItem(popup->GetItemCount() - 1);
  if (popup->GetItemCount() == 0) {
    delete popup;
    return -1;
  }
  return TrackDropDown(popup, DropDownFlags(bSelectFirst, 0xC20), nullptr) ? 0 : -1;
}

// ---- the colour button ----

CUiBarColorButton::CUiBarColorButton() = default;

CUiBarColorButton::CUiBarColorButton(CUiToolControlBar* pBar, UINT nCmdID, UINT nStyle, COLORREF clr1,
                                     COLORREF clr2, LPARAM lCookie, bool bOption1, bool bOption2, LPCSTR sText1,
                                     LPCSTR sText2, int nIconKind)
    : CUiBarButton(pBar, nCmdID, nStyle),
      m_clr1(clr1),
      m_clr2(clr2),
      m_lCookie(lCookie),
      m_bOption1(bOption1),
      m_bOption2(bOption2),
      m_sText1(sText1 ? sText1 : ""),
      m_sText2(sText2 ? sText2 : ""),
      m_nIconKind(nIconKind) {
  // Comes last because it needs the members set above. If the bar has no window yet it does
  // nothing, and the icon has to be refreshed once there is one.
  RefreshIcon();
}

// Draws the icon from the first colour: kind 1 is a frame, kind 2 a letter above a colour bar, and
// other kinds a filled square. The caller owns the icon.
HICON CUiBarColorButton::GenerateIcon() {
  if (m_nIconKind == 1) return CUiPaintManager::CreateColorFrameIcon(m_clr1);
  if (m_nIconKind == 2) {
    CUiPaintManager* pm = GetPaintManager();
    LOGFONT lf{};
    pm->m_FontBold.GetLogFont(&lf);
    lstrcpyn(lf.lfFaceName, "Times New Roman", LF_FACESIZE);
    // Half as large again. The sign is kept, so a height of -12 becomes -18 and still means
    // character height.
    lf.lfHeight = ::MulDiv(lf.lfHeight, 3, 2);
    lf.lfWeight = 900;
    CFont font;
    font.CreateFontIndirect(&lf);
    HICON icon = CUiPaintManager::CreateTextColorIcon(m_clr1, &font, "A");
    font.DeleteObject();
    return icon;
  }
  return CUiPaintManager::CreateColorIcon(m_clr1);
}

// The new icon is stored with the command in the bar's profile, not in the button, so GetIcon
// finds it by the effective id. Without a profile nobody takes the icon, and it is destroyed here.
void CUiBarColorButton::RefreshIcon() {
  if (!m_pBar || !AfxHwndOf(m_pBar) || IsSeparator()) return;
  HICON icon = GenerateIcon();
  if (!icon) return;
  CUiCommandManager* cm = GetCommandManager();
  if (LPCSTR profile = cm->FindProfileName(m_pBar->m_hWnd)) cm->SetCommandIcon(profile, m_nEffectiveCmdID, icon, false);
  else ::DestroyIcon(icon);
}

void CUiBarColorButton::SetColor(COLORREF clr, bool bSecond) {
  COLORREF& target = bSecond ? m_clr2 : m_clr1;
  // An unchanged colour returns early, which saves drawing the icon and repainting. No message is
  // sent for a change made here.
  if (target == clr) return;
  target = clr;
  RefreshIcon();
  Repaint();
}

namespace {
// Copies the button's settings into a colour popup, both for its own drop-down and for a submenu
// of the chevron's menu. Empty texts leave the popup's own captions in place.
void SetupColorPopup(CUiPopupColorMenuWnd* popup, const CUiBarColorButton& b) {
  popup->m_lNotifyValue = b.m_lCookie;
  popup->m_bButtons = (BYTE)((b.m_bOption1 ? CUiPopupColorMenuWnd::ShowDefaultButton : 0) |
                             (b.m_bOption2 ? CUiPopupColorMenuWnd::ShowCustomButton : 0));
  popup->m_clrDefault = b.m_clr2;
  popup->m_clrCurrent = b.m_clr1;
  if (!b.m_sText1.IsEmpty()) popup->m_sDefaultText = b.m_sText1;
  if (!b.m_sText2.IsEmpty()) popup->m_sCustomText = b.m_sText2;
}
}  // namespace

// Shows a colour popup instead of building a menu from an HMENU. TrackDropDown takes over the
// popup, so it is deleted here only if its window can't be created.
int CUiBarColorButton::OpenDropDown(CPoint, bool bSelectFirst) {
  CWnd* target = BeginDropDown();
  if (!target) return -1;
  auto* popup = new CUiPopupColorMenuWnd;
  if (!popup->CreateEmpty(target->m_hWnd)) {
    delete popup;
    return -1;
  }
  SetupColorPopup(popup, *this);
  UINT result = 0;
  return TrackDropDown(popup, DropDownFlags(bSelectFirst, 0x820), &result) ? 0 : -1;
}

// A click reports the current colour to the target, with the cookie telling it which button is
// meant, in place of the base class's command. SendMessage returns only after the target has
// handled it.
void CUiBarColorButton::SendCommand() {
  CWnd* target = GetCmdTarget();
  if (target && AfxHwndOf(target))
    target->SendMessage(CUiPopupColorMenuWnd::g_nMsgNotifyColorChangedFinally, (WPARAM)m_clr1, m_lCookie);
}

bool CUiBarColorButton::AddToPopupMenu(CUiPopupMenuWnd* pPopup) {
  if (!pPopup) return false;
  // A disabled button becomes a plain item, so its colours can't be opened from the menu.
  if (IsDisabled()) return pPopup->InsertItem((int)m_nEffectiveCmdID);
  auto* sub = new CUiPopupColorMenuWnd;
  if (!sub->CreateEmpty(pPopup->GetCommandTarget())) {
    delete sub;
    return false;
  }
  SetupColorPopup(sub, *this);
  CUiCommandItem* item = FindCommand(m_nEffectiveCmdID);
  CUiCommandIcon* icon = GetIcon();
  HICON h = icon && !icon->IsEmpty() ? icon->GetIconHandle(true) : nullptr;
  // The submenu belongs to the popup after a successful insert and is deleted here after a failed
  // one. The command may be unknown, in which case the caption is empty.
  if (!pPopup->InsertSubMenu(sub, -1, item ? (LPCSTR)item->m_sMenuText : "", h ? ::CopyIcon(h) : nullptr)) {
    delete sub;
    return false;
  }
  return true;
}
