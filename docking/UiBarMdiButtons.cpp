// The document button and the caption buttons of the main window at the end of the menu bar.
#include <algorithm>

#include "docking/CommandManager.h"
#include "docking/PaintManager.h"
#include "docking/UiBarQueries.h"
#include "docking/UiFrameworkStartup.h"
#include "docking/UiMenuControlBar.h"
#include "docking/UiPopupMenuWnd.h"

// Puts the frame's system menu and its help, minimize, restore, maximize and close squares on a
// menu bar. A single bar button stands for the whole row of squares: CalcMdiButtonsLayout reads
// the frame's styles into a Layout, and PlaceSquares turns that into rectangles. Measuring,
// painting, clicking and tooltips build a fresh Layout on each call, so they agree as long as they
// go through these same helpers. SyncMdiRightButtons adds or removes the button, and
// RepositionButtons then pins it to the bar's end and measures the free run left for the hooks.
IMPLEMENT_DYNCREATE(CUiBarMdiDocButton, CUiBarButton)
IMPLEMENT_DYNCREATE(CUiBarMdiRightButton, CUiBarMdiDocButton)

namespace {

// Returns null for a button without a bar or on another kind of bar, so callers test the result
// before using menu bar members.
CUiMenuControlBar* MenuBarOf(const CUiBarButton* b) {
  return b->m_pBar && b->m_pBar->IsKindOf(RUNTIME_CLASS(CUiMenuControlBar)) ? (CUiMenuControlBar*)b->m_pBar
                                                                              : nullptr;
}

// Looks SC_CLOSE up by command, not by position. A window without a system menu, or a menu without
// that item, counts as close disabled, and the layout then has no close square.
bool IsCloseEnabled(CWnd* pFrame) {
  HMENU sys = ::GetSystemMenu(pFrame->m_hWnd, FALSE);
  if (!sys) return false;
  MENUITEMINFO mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_STATE;
  if (!::GetMenuItemInfo(sys, SC_CLOSE, FALSE, &mii)) return false;
  return !(mii.fState & (MFS_GRAYED | MFS_DISABLED));
}

}  // namespace

// ---- the document button ----

void CUiBarMdiDocButton::SetStyle(UINT nStyle) {
  // The disabled bit is dropped before the style is stored, so disabling through this setter has
  // no effect. ArrowPressed is cleared along with the pressed bit so that it cannot outlast the
  // press.
  nStyle &= ~TBBS_DISABLED;
  if (!(nStyle & TBBS_PRESSED)) m_nFlagsB &= ~ArrowPressed;
  if (nStyle & TBBS_SEPARATOR) m_size = CSize(0, 0);
  m_nStyle = nStyle;
  UpdateCtrl();
}

// Gives the docking frame only if it is an MDI frame. A null here switches off the icon, the popup
// entry, the drop-down and the layout of the squares, since they all start from this call.
CWnd* CUiBarMdiDocButton::GetCmdTarget() const {
  if (!m_pBar) return nullptr;
  CFrameWnd* frame = m_pBar->GetDockingFrame();
  return frame && frame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? frame : nullptr;
}

// Tries the registered query message first, then the window's small icon, its big icon and last
// the class's small icon; the first non-null handle wins. The result points at the member m_icon,
// which the next successful call assigns again.
CUiCommandIcon* CUiBarMdiDocButton::GetIcon() {
  CWnd* target = GetCmdTarget();
  if (!target || !AfxHwndOf(target)) return nullptr;
  HWND h = target->m_hWnd;
  HICON icon = (HICON)::SendMessage(h, CUiBarMessages::g_nMsgQueryIcon, 0, 0);
  if (!icon) icon = (HICON)::SendMessage(h, WM_GETICON, ICON_SMALL, 0);
  if (!icon) icon = (HICON)::SendMessage(h, WM_GETICON, ICON_BIG, 0);
  if (!icon) icon = (HICON)::GetClassLongPtr(h, GCLP_HICONSM);
  if (!icon) return nullptr;
  m_icon.AssignIcon(icon, true);
  return &m_icon;
}

// Adds the frame's system menu to pPopup as a submenu. The result is false if there is no target,
// no system menu, or a step of building or inserting fails.
bool CUiBarMdiDocButton::AddToPopupMenu(CUiPopupMenuWnd* pPopup) {
  CWnd* target = GetCmdTarget();
  if (!pPopup || !target) return false;
  HMENU sys = ::GetSystemMenu(target->m_hWnd, FALSE);
  if (!sys) return false;
  CString text;
  if (!text.LoadString(30003)) text = "Active document";
  // Until InsertSubMenu succeeds the submenu belongs to this method, so both failure paths delete
  // it. After success it must not be deleted here.
  auto* sub = new CUiPopupMenuWnd;
  if (!sub->CreateEmpty(target->m_hWnd) || !sub->BuildFromMenu(target->m_hWnd, sys, false, true)) {
    delete sub;
    return false;
  }
  CUiCommandIcon* icon = GetIcon();
  HICON h = icon ? icon->GetIconHandle(true) : nullptr;
  // The popup gets a copy of the icon, as the handle from GetIcon belongs to this button's m_icon
  // and can be replaced there.
  if (!pPopup->InsertSubMenu(sub, -1, text, h ? ::CopyIcon(h) : nullptr)) {
    delete sub;
    return false;
  }
  pPopup->InsertItem(0);
  return true;
}

// Opens the system menu beside the button, using its rectangle in screen coordinates and an
// alignment picked from the side the bar is docked on. Returns 0 if the menu was shown and -1 if
// not.
int CUiBarMdiDocButton::OpenDropDown(CPoint, bool bSelectFirst) {
  CUiMenuControlBar* bar = MenuBarOf(this);
  CWnd* target = GetCmdTarget();
  if (!bar || !target) return -1;
  CRect rc(m_rc);
  bar->ClientToScreen(&rc);
  CPoint pt = rc.CenterPoint();
  UINT dock = bar->GetDockBarID();
  int align = dock == UiBar::kDockLeft ? 1 : dock == UiBar::kDockRight ? 3 : dock == UiBar::kDockBottom ? 6 : 4;
  bool ok = bar->ShowSystemMenuPopup(target, &pt, bSelectFirst, &rc, align, true);
  // SystemMenuShown follows the outcome both ways, so a failed attempt also clears a flag left
  // from an earlier one.
  bar->m_nFlatState = ok ? (bar->m_nFlatState | CUiMenuControlBar::SystemMenuShown)
                         : (bar->m_nFlatState & ~CUiMenuControlBar::SystemMenuShown);
  return ok ? 0 : -1;
}

// ---- the caption buttons ----

bool CUiBarMdiRightButton::IsHorizontal() const {
  // Without a bar the answer is horizontal. A bar in a dock bar is judged by its docking, with
  // floating counted as horizontal; otherwise the top or bottom alignment style decides.
  if (!m_pBar) return true;
  if (m_pBar->m_pDockBar) return m_pBar->IsDockedHorizontally() || m_pBar->IsFloating();
  return (m_pBar->m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
}

// Fills in glyph size, flags and total size, but no rectangles; those need the button's final
// position and come from PlaceSquares.
void CUiMenuControlBar::CalcMdiButtonsLayout(CUiBarMdiRightButton::Layout& layout, const CUiBarMdiRightButton* pButton,
                                             bool bHorz) {
  // Starting from an empty Layout leaves Valid unset, so the early return for a missing frame is
  // seen by callers as no layout, even though the glyph size is already filled in.
  layout = CUiBarMdiRightButton::Layout();
  layout.m_pBar = this;
  if (GetPaintManagerHolder().m_nSystemFlags >= 7) {
    // The square is at least 16 pixels: metrics of 15 give max(16, 18) - 2 = 16, while 22 gives 23
    // - 2 = 21.
    int side = std::max(std::max(::GetSystemMetrics(SM_CXSMSIZE), ::GetSystemMetrics(SM_CYSMSIZE)) + 1, 18) - 2;
    layout.m_cxGlyph = layout.m_cyGlyph = side;
  } else {
    layout.m_cxGlyph = ::GetSystemMetrics(SM_CXSIZE) - 2;
    layout.m_cyGlyph = ::GetSystemMetrics(SM_CYSIZE) - 2;
  }
  CWnd* frame = pButton ? pButton->GetCmdTarget() : nullptr;
  if (!frame || !AfxHwndOf(frame)) return;
  layout.m_pFrame = frame;
  DWORD style = frame->GetStyle(), exStyle = frame->GetExStyle();
  if (IsCloseEnabled(frame)) layout.m_nFlags |= CUiBarMdiRightButton::CloseEnabled;
  if (style & WS_MAXIMIZEBOX) layout.m_nFlags |= CUiBarMdiRightButton::HasMaximizeBox;
  if (style & WS_MINIMIZEBOX) layout.m_nFlags |= CUiBarMdiRightButton::HasMinimizeBox;
  if ((style & WS_MAXIMIZEBOX) && (exStyle & WS_EX_CONTEXTHELP)) layout.m_nFlags |= CUiBarMdiRightButton::HasHelp;
  BYTE f = layout.m_nFlags;
  int along = bHorz ? layout.m_cxGlyph : layout.m_cyGlyph;
  int across = bHorz ? layout.m_cyGlyph : layout.m_cxGlyph;
  // Two pixels lead the row and two follow each square. With 16-pixel glyphs and minimize,
  // maximize and close present, the total is 2 + 2 * 18 + 18 = 56. These sums must match the
  // squares PlaceSquares hands out, or the row will not fit its button.
  int total = 2;
  if (f & CUiBarMdiRightButton::HasMinimizeBox) total += 2 * (along + 2);
  // A minimize box brings two squares, minimize and restore, and the restore square also
  // maximizes. The separate maximize square is therefore used only when there is no minimize box.
  if ((f & CUiBarMdiRightButton::HasMaximizeBox) && !(f & CUiBarMdiRightButton::HasMinimizeBox)) total += along + 2;
  if (f & CUiBarMdiRightButton::HasHelp) total += along + 2;
  if (f & CUiBarMdiRightButton::CloseEnabled) total += along + 2;
  if (bHorz) {
    layout.m_cxTotal = total;
    layout.m_cyTotal = across + 2;
  } else {
    layout.m_cxTotal = across + 2;
    layout.m_cyTotal = total;
  }
  layout.m_nFlags |= CUiBarMdiRightButton::Valid;
}

CSize CUiBarMdiRightButton::Measure(CDC&, CSize sizeDefault, bool bHorz) {
  CUiMenuControlBar* bar = MenuBarOf(this);
  Layout layout;
  if (bar) bar->CalcMdiButtonsLayout(layout, this, bHorz);
  // With no valid layout the button shrinks to a single pixel instead of keeping its earlier size.
  if (!(layout.m_nFlags & Valid)) {
    m_size = CSize(1, 1);
    return m_size;
  }
  m_size = CSize(layout.m_cxTotal, layout.m_cyTotal);
  // Across the bar the button grows to the default size if that is larger; PlaceSquares then
  // centres the glyphs in the extra room.
  if (bHorz)
    m_size.cy = std::max<int>(m_size.cy, sizeDefault.cy);
  else
    m_size.cx = std::max<int>(m_size.cx, sizeDefault.cx);
  return m_size;
}

// Needs a valid layout and the button's current m_rc. Squares whose flag is unset keep their empty
// rectangles, which painting and hit testing rely on to pass over them.
void CUiBarMdiRightButton::PlaceSquares(Layout& layout) const {
  bool horz = IsHorizontal();
  CPoint pos = horz ? CPoint(m_rc.left + 2, m_rc.top + (m_rc.Height() - layout.m_cyGlyph) / 2)
                    : CPoint(m_rc.left + (m_rc.Width() - layout.m_cxGlyph) / 2, m_rc.top + 2);
  CSize glyph(layout.m_cxGlyph, horz ? layout.m_cyGlyph : layout.m_cxGlyph);
  // Hands out the current position and then steps past it. With 16-pixel glyphs in a horizontal
  // row at left 100, the squares start at 102, 120 and 138.
  auto next = [&](CRect& rc) {
    rc = CRect(pos, glyph);
    if (horz)
      pos.x += layout.m_cxGlyph + 2;
    else
      pos.y += layout.m_cyGlyph + 2;
  };
  BYTE f = layout.m_nFlags;
  if (f & HasHelp) next(layout.m_rcHelp);
  if (f & HasMinimizeBox) {
    next(layout.m_rcMinimize);
    next(layout.m_rcRestore);
  }
  if ((f & HasMaximizeBox) && !(f & HasMinimizeBox)) next(layout.m_rcMaximize);
  if (f & CloseEnabled) next(layout.m_rcClose);
}

void CUiBarMdiRightButton::Paint(CDC& dc, bool bHorz) {
  CUiMenuControlBar* bar = MenuBarOf(this);
  if (!bar || !IsVisible()) return;
  Layout layout;
  bar->CalcMdiButtonsLayout(layout, this, bHorz);
  if (!(layout.m_nFlags & Valid)) return;
  PlaceSquares(layout);
  CPoint cursor;
  ::GetCursorPos(&cursor);
  // Button rectangles are in bar client coordinates, so the cursor must be converted before it is
  // tested against them.
  bar->ScreenToClient(&cursor);
  CWnd* main = AfxGetMainWnd();
  bool zoomed = main && AfxHwndOf(main) && ::IsZoomed(main->m_hWnd);
  // Holds references into the local layout, so the table must not outlive it.
  struct Square {
    const CRect& rc;
    UINT cmd;
  } squares[] = {{layout.m_rcHelp, SC_CONTEXTHELP},
                 {layout.m_rcMinimize, SC_MINIMIZE},
                 {layout.m_rcRestore, zoomed ? (UINT)SC_RESTORE : (UINT)SC_MAXIMIZE},
                 {layout.m_rcMaximize, SC_MAXIMIZE},
                 {layout.m_rcClose, SC_CLOSE}};
  for (const Square& s : squares) {
    if (s.rc.IsRectEmpty()) continue;
    bool in = s.rc.PtInRect(cursor) != FALSE;
    // Hover and pressed are states of the whole button; the cursor test narrows them to the one
    // square under the pointer.
    bool hover = IsHover() && in, pushed = IsPressed() && in;
    bool enabled = !(m_nStyle & TBBS_DISABLED);
    PushButtonDrawInfo info(this, bHorz, s.rc, "", nullptr, true, hover, pushed, false, enabled, true, false, false,
                            5, nullptr, false, s.cmd, !enabled || !(hover || pushed));
    GetPaintManager()->DrawPushButton(dc, info);
  }
}

// Acts on release, not on press. The layout is rebuilt here, so the hit test uses the frame's
// styles at the time of the click.
void CUiBarMdiRightButton::OnClick(CPoint pt, bool bDown) {
  if (bDown) return;
  CUiMenuControlBar* bar = MenuBarOf(this);
  CWnd* main = AfxGetMainWnd();
  if (!bar || !main || !AfxHwndOf(main) || !main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) return;
  Layout layout;
  bar->CalcMdiButtonsLayout(layout, this, IsHorizontal());
  if (!(layout.m_nFlags & Valid)) return;
  PlaceSquares(layout);
  LPARAM lp = MAKELPARAM(pt.x, pt.y);
  // An absent square has an empty rectangle, and PtInRect is false for those, so no flag needs
  // checking. System commands are posted, which lets this handler return before the window starts
  // to minimize or close.
  if (layout.m_rcHelp.PtInRect(pt)) {
    main->PostMessage(WM_SYSCOMMAND, SC_CONTEXTHELP, lp);
  } else if (layout.m_rcRestore.PtInRect(pt)) {
    // One square serves both directions, so the current zoom state is read at click time.
    main->ShowWindow(::IsZoomed(main->m_hWnd) ? SW_RESTORE : SW_MAXIMIZE);
  } else if (layout.m_rcMinimize.PtInRect(pt)) {
    main->PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, lp);
  } else if (layout.m_rcMaximize.PtInRect(pt)) {
    main->PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE, lp);
  } else if (layout.m_rcClose.PtInRect(pt)) {
    main->PostMessage(WM_SYSCOMMAND, SC_CLOSE, lp);
  }
}

// Returns the tip id of the square under pt, or -1. Different ids let the tooltip change as the
// pointer moves between squares of the same button.
INT_PTR CUiBarMdiRightButton::OnToolHitTest(CPoint pt, TOOLINFO* pTI) {
  CUiMenuControlBar* bar = MenuBarOf(this);
  if (!bar) return -1;
  Layout layout;
  bar->CalcMdiButtonsLayout(layout, this, IsHorizontal());
  if (!(layout.m_nFlags & Valid)) return -1;
  PlaceSquares(layout);
  struct Tip {
    const CRect& rc;
    UINT id;
    const char* text;
  } tips[] = {{layout.m_rcHelp, kTipHelp, "快速帮助\n帮助"},
              {layout.m_rcRestore, kTipRestore, "还原"},
              {layout.m_rcMinimize, kTipMinimize, "最小化"},
              {layout.m_rcMaximize, kTipMaximize, "最大化"},
              {layout.m_rcClose, kTipClose, "关闭"}};
  for (const Tip& t : tips) {
    if (t.rc.IsRectEmpty() || !t.rc.PtInRect(pt)) continue;
    if (pTI) {
      CString text;
      if (!text.LoadString(t.id)) text = t.text;
      int nl = text.Find('\n');
      // Keeps just the part after the line break, so "快速帮助\n帮助" gives "帮助"; text without a break
      // is used whole.
      if (nl >= 0) text = text.Mid(nl + 1);
      pTI->rect = t.rc;
      pTI->uId = t.id;
      pTI->hwnd = bar->m_hWnd;
      // MFC releases lpszText with free(), so the copy has to come from malloc. If that fails,
      // LPSTR_TEXTCALLBACK is set, which MFC does not free.
      char* copy = (char*)malloc((size_t)text.GetLength() + 1);
      if (copy) memcpy(copy, (LPCSTR)text, (size_t)text.GetLength() + 1);
      pTI->lpszText = copy ? copy : LPSTR_TEXTCALLBACK;
    }
    return t.id;
  }
  return -1;
}

// ---- the group at the end of the menu bar ----

bool CUiMenuControlBar::SyncMdiRightButtons(bool bRecalcLayout) {
  if (!WantsMdiButtons()) {
    if (bRecalcLayout) DelayRecalcFrameLayout();
    return true;
  }
  if (GetDraggedBar()) return false;
  HWND target = GetMenuUpdateTarget();
  int count = GetButtonCount();
  CUiBarButton* first = GetButton(0);
  CUiBarButton* last = GetButton(count - 1);
  bool hasRight = last && last->IsKindOf(RUNTIME_CLASS(CUiBarMdiRightButton));
  bool result = false;
  if (!target) {
    // The last button goes first, while count - 1 is still its index. The first button is then
    // fetched again, because it may have been the one just removed.
    if (hasRight) result |= RemoveButton(count - 1, false);
    first = GetButton(0);
    if (first && first->IsKindOf(RUNTIME_CLASS(CUiBarMdiDocButton)) &&
        !first->IsKindOf(RUNTIME_CLASS(CUiBarMdiRightButton)))
      result |= RemoveButton(0, false);
  } else {
    if (!::IsWindow(target)) return false;
    // The command id is allocated once and kept for later buttons. It has to wait for the bar's
    // window, since the profile name is looked up by its handle.
    if (m_nMdiButtonsCmdId == 0 && GetSafeHwnd()) {
      CUiCommandManager* cm = GetCommandManager();
      if (LPCSTR profile = cm->FindProfileName(m_hWnd))
        if (CUiCommandItem* item = cm->AllocateCommand(profile, 0)) {
          item->m_dwFlags |= 0x10;
          m_nMdiButtonsCmdId = item->m_nCmdID;
        }
    }
    if (!hasRight) {
      // Appended after the chevron-less items, so it stays the last button.
      auto* b = new CUiBarMdiRightButton(this, m_nMdiButtonsCmdId);
      // The button finds its menu bar and frame through m_pBar; with a null there it would have no
      // layout and would neither paint nor react.
      b->m_pBar = this;
      m_arrButtons.Add(b);
      result = true;
    }
  }
  if (result && bRecalcLayout) DelayRecalcFrameLayout();
  return result;
}

bool CUiMenuControlBar::HasMdiRightButtons() const {
  const int count = GetButtonCount();
  const CUiBarButton* last = count > 0 ? GetButton(count - 1) : nullptr;
  return last && last->IsKindOf(RUNTIME_CLASS(CUiBarMdiRightButton)) && last->IsVisible();
}

// The order matters: the base class lays out the row, the caption button then moves to the end,
// and the hook area is measured from where it landed.
void CUiMenuControlBar::RepositionButtons() {
  CUiToolControlBar::RepositionButtons();
  PlaceMdiRightButton();
  PlaceHookArea();
}

void CUiMenuControlBar::PlaceMdiRightButton() {
  int count = GetButtonCount();
  CUiBarButton* last = GetButton(count - 1);
  if (!last || !last->IsKindOf(RUNTIME_CLASS(CUiBarMdiRightButton)) || !GetSafeHwnd()) return;
  if (IsFloating()) return;
  bool horz = ((CUiBarMdiRightButton*)last)->IsHorizontal();
  CRect client;
  GetClientRect(&client);
  CRect rc = last->GetRect();
  // Slides the button along the bar without changing its size. With a client right of 800, a
  // border of 4 and a button ending at 500, it moves by 296 and ends at 796.
  if (horz)
    rc.OffsetRect(client.right - m_cxRightBorder - rc.right, 0);
  else
    rc.OffsetRect(0, client.bottom - m_cyBottomBorder - rc.bottom);
  last->SetRect(rc);
}

// The hooks (the frame's caption and window buttons) own the free run of a docked horizontal bar
// between its last menu title and the child window buttons or the chevron, so that nothing they
// draw lands on a title and a click on a title stays the title's.
void CUiMenuControlBar::PlaceHookArea() {
  // Cleared first, so the early returns and a row with no gap all leave an empty area.
  m_rcHookArea.SetRectEmpty();
  if (!GetSafeHwnd() || IsFloating() || !IsHorzLayout()) return;
  CRect client;
  GetClientRect(&client);
  int left = client.left, right = client.right;
  for (int i = 0; i < GetButtonCount(); ++i) {
    CUiBarButton* b = GetButton(i);
    if (!b || !b->IsVisible() || (b->GetStyle() & TBBS_HIDDEN)) continue;
    const CRect rc = b->GetRect();
    if (rc.IsRectEmpty()) continue;
    // The chevron and the caption button limit the area from the right, other visible buttons from
    // the left. Titles ending at 300 and a caption button starting at 740 leave 300 to 740.
    if (b == m_pExpandButton || b->IsKindOf(RUNTIME_CLASS(CUiBarMdiRightButton)))
      right = std::min<int>(right, rc.left);
    else
      left = std::max<int>(left, rc.right);
  }
  if (right > left) m_rcHookArea.SetRect(left, client.top, right, client.bottom);
}

// A docked row without free room paints no hook at all rather than over the titles.
bool CUiMenuControlBar::HookAreaMissing() {
  if (!m_rcHookArea.IsRectEmpty() || IsFloating()) return false;
  RepositionButtons();
  return m_rcHookArea.IsRectEmpty() && IsHorzLayout() && GetButtonCount() > 0;
}

// Returns 0 without calling the base class when there is no room; CallPaintHook2 does the same.
int CUiMenuControlBar::CallPaintHook1(CDC* pDC, int nArg) {
  return HookAreaMissing() ? 0 : CUiToolControlBar::CallPaintHook1(pDC, nArg);
}

int CUiMenuControlBar::CallPaintHook2(CDC* pDC, int nArg) {
  return HookAreaMissing() ? 0 : CUiToolControlBar::CallPaintHook2(pDC, nArg);
}
