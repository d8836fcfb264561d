/*
 * Makes a standard combo box look flat by letting it paint itself and then drawing its button and
 * frames over the result. The box and its subclassed edit field share one HoverTracker, so moving
 * between them keeps the box lit. Resizing works in two steps: the changing handler swaps the
 * requested height for one with room for the list, and the changed handler then gives the
 * selection field the height asked for. Focus colours and the Enter and Escape handling apply only
 * on a bar that can dock.
 */
#include "uikit/FlatComboBox.h"

#include "uikit/XPDraw.h"

// ---- CHoverEdit

BEGIN_MESSAGE_MAP(CHoverEdit, CTevEdit)
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

HoverTracker* CHoverEdit::ParentTracker() {
  // Only objects attached to their window are in the permanent map, so a parent without a
  // CFlatComboBox object gives null and the callers do nothing.
  auto* combo = dynamic_cast<CFlatComboBox*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
  return combo ? &combo->GetHoverTracker() : nullptr;
}

void CHoverEdit::OnMouseMove(UINT, CPoint) {
  Default();
  // Passing the edit's own handle lets the tracker move its leave request from the box to the
  // edit.
  if (HoverTracker* tracker = ParentTracker()) tracker->OnMouseMove(m_hWnd);
}

void CHoverEdit::OnMouseLeave() {
  if (HoverTracker* tracker = ParentTracker()) tracker->OnMouseLeave(m_hWnd);
}

void CHoverEdit::OnKillFocus(CWnd*) {
  // The focus change is completed first; the box then repaints without its active colours.
  Default();
  CWnd* parent = GetParent();
  if (parent && IsOnDockableBar(parent)) parent->Invalidate(FALSE);
}

// ---- CFlatComboBox

BEGIN_MESSAGE_MAP(CFlatComboBox, CComboBox)
  ON_WM_GETDLGCODE()
  ON_WM_WINDOWPOSCHANGING()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CFlatComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  m_bCreating = true;  // the set-up waits for the edit field, made during creation
  const BOOL made = CComboBox::Create(dwStyle, rect, pParentWnd, nID);
  m_bCreating = false;
  if (!made) return FALSE;
  SetFont(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  SetUpChildren();
  return TRUE;
}

void CFlatComboBox::SetUpChildren() {
  m_hover.Init(m_hWnd, HoverTracker::kRepaint);
  // A drop-down list style box has no edit child; m_edit then stays unattached. The null test also
  // keeps an edit already attached from being subclassed a second time.
  HWND edit = ::GetWindow(m_hWnd, GW_CHILD);
  if (edit && m_edit.m_hWnd == nullptr) m_edit.SubclassWindow(edit);
}

void CFlatComboBox::PreSubclassWindow() {
  CComboBox::PreSubclassWindow();
  if (m_bCreating) return;
  SetUpChildren();
  CRect rc;
  GetWindowRect(rc);
  SetWindowPos(nullptr, 0, 0, rc.Width(), 100, SWP_NOMOVE | SWP_NOZORDER);
}

// Enter reaches the parent as a plain command with the box's id, with no notification code. Escape
// first closes an open list, and only with the list closed does it return the focus to the active
// frame. Both keys still go on to the base class.
BOOL CFlatComboBox::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && IsOnDockableBar(this)) {
    if (pMsg->wParam == VK_RETURN) {
      if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, (WPARAM)GetDlgCtrlID(), 0);
    } else if (pMsg->wParam == VK_ESCAPE) {
      if (SendMessage(CB_GETDROPPEDSTATE)) {
        SendMessage(CB_SHOWDROPDOWN, FALSE);
      } else if (CFrameWnd* frame = GetParentFrame()) {
        if (CFrameWnd* active = frame->GetActiveFrame()) active->SetFocus();
      }
    }
  }
  return CComboBox::PreTranslateMessage(pMsg);
}

UINT CFlatComboBox::OnGetDlgCode() {
  UINT code = (UINT)Default();
  // While Enter is held down the box claims all keys, so a dialog does not take it for its default
  // button; otherwise navigation keys keep their usual meaning.
  if (::GetKeyState(VK_RETURN) & 0x8000) code |= DLGC_WANTALLKEYS;
  return code;
}

void CFlatComboBox::OnWindowPosChanging(WINDOWPOS* pos) {
  if (!(pos->flags & SWP_NOSIZE) && m_nSavedHeight == -1) {
    // The height asked for is the selection field's; the window's own height makes room for the
    // list of seven items.
    if (m_nSelFieldHeight == -1) m_nSelFieldHeight = (int)SendMessage(CB_GETITEMHEIGHT, (WPARAM)-1);
    // With items 16 high, a border of 1 and a field of 18, a request for 24 saves 24 and makes the
    // window 16 * 7 + 7 + 18 = 137 high. Until the saved height is back at -1, further size
    // changes pass through unaltered.
    m_nSavedHeight = pos->cy;
    pos->cy = (int)SendMessage(CB_GETITEMHEIGHT, 0) * m_nVisibleItems + ::GetSystemMetrics(SM_CYBORDER) * 7 +
              m_nSelFieldHeight;
  }
  CComboBox::OnWindowPosChanging(pos);
}

void CFlatComboBox::OnWindowPosChanged(WINDOWPOS* pos) {
  Default();
  if (!(pos->flags & SWP_NOSIZE) && m_nSavedHeight != -1) {
    // A request for 24 gives a selection field of 18; the 6 pixels are left for the frame around
    // it.
    SendMessage(CB_SETITEMHEIGHT, (WPARAM)-1, (LPARAM)(m_nSavedHeight - 6));
    m_nSavedHeight = -1;
  }
  // Resizing can leave the edit's text selected; a start of -1 removes the selection when the edit
  // does not have the focus.
  if (m_edit.m_hWnd && ::GetFocus() != m_edit.m_hWnd) m_edit.SendMessage(EM_SETSEL, (WPARAM)-1, 0);
}

void CFlatComboBox::OnSetFocus(CWnd*) {
  Default();
  if (IsOnDockableBar(this)) Invalidate(TRUE);
}

void CFlatComboBox::OnKillFocus(CWnd*) {
  Default();
  if (IsOnDockableBar(this)) Invalidate(TRUE);
}

void CFlatComboBox::OnMouseMove(UINT, CPoint) {
  Default();
  m_hover.OnMouseMove(nullptr);
}

void CFlatComboBox::OnMouseLeave() { m_hover.OnMouseLeave(nullptr); }

bool CFlatComboBox::HasFocusWithin() const {
  HWND focus = ::GetFocus();
  // The focus usually sits in the edit field, a child window, so comparing with the box alone
  // would miss it.
  return focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
}

CRect CFlatComboBox::GetFieldRect() const {
  CRect rc;
  GetClientRect(rc);
  // The window also covers the room kept for the list; the selection field is its top.
  const int field = (int)SendMessage(CB_GETITEMHEIGHT, (WPARAM)-1);
  // A failed query (-1) or a field as high as the window leaves the client rectangle as it is.
  if (field > 0 && field < rc.bottom) rc.bottom = field;
  return rc;
}

CRect CFlatComboBox::GetButtonRect() const {
  CRect rc = GetFieldRect();
  rc.left = rc.right - ::GetSystemMetrics(SM_CXHTHUMB);
  return rc;
}

WORD CFlatComboBox::GetButtonStyle() const {
  const bool enabled = IsWindowEnabled() != FALSE;
  const bool dockable = IsOnDockableBar(const_cast<CFlatComboBox*>(this));
  const bool dropped = SendMessage(CB_GETDROPPEDSTATE) != 0;
  const bool active = dockable && HasFocusWithin();
  WORD style = enabled ? (XPFB_XPLOOK | XPFB_DOWN) : (XPFB_XPLOOK | XPFB_DISABLED | XPFB_DOWN);
  if (!dockable) style |= XPFB_FLAT;
  if (active || m_hover.IsHovering()) style |= XPFB_HOT;
  // The hot bit is needed as well, because CXPFrameButton shows the pressed tint only on a hot
  // button.
  if (dropped) style |= XPFB_PRESSED | XPFB_HOT;
  return style;
}

void CFlatComboBox::OnPaint() {
  const CRect button = GetButtonRect();
  // This has to come before Default, whose painting is clipped to the region still invalid;
  // otherwise the system's button would flash up first.
  ValidateRect(button);  // the default painting leaves the button to us
  Default();
  const CRect client = GetFieldRect();
  const WORD style = GetButtonStyle();
  const bool enabled = IsWindowEnabled() != FALSE;
  const bool dockable = IsOnDockableBar(this);
  const bool dropped = (style & XPFB_PRESSED) != 0;
  const bool active = dockable && HasFocusWithin();
  // Default has already validated the window, so a paint DC would be clipped to nothing; a client
  // DC can draw over the finished picture.
  CClientDC dc(this);
  CXPFrameButton(style, button).Draw(&dc);
  HDC h = AfxHdcOf(&dc);
  // The hollow brush makes the rectangles outlines only, so the text painted by Default stays.
  HGDIOBJ oldBrush = ::SelectObject(h, ::GetStockObject(NULL_BRUSH));
  {
    const int frame = (active || dropped || m_hover.IsHovering()) ? COLOR_HIGHLIGHT
                      : !dockable                                 ? COLOR_BTNSHADOW
                                                                  : COLOR_WINDOW;
    CXPPenSelector pen(h, ::GetSysColor(frame));
    ::Rectangle(h, client.left, client.top, client.right, client.bottom);
  }
  {
    CXPPenSelector pen(h, ::GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    CRect field = client;
    field.DeflateRect(1, 1);
    // With a field 100 by 18 and the button from 83, this rectangle covers columns 1 to 82, as its
    // right edge is exclusive; the line after it fills column 83.
    field.right = button.left;
    ::Rectangle(h, field.left, field.top, field.right, field.bottom);
    ::MoveToEx(h, field.right, field.top, nullptr);
    ::LineTo(h, field.right, field.bottom);
  }
  ::SelectObject(h, oldBrush);
}
