/*
 * Draws flat buttons by hand and keeps them lit while the mouse is over them. A HoverTracker turns
 * the first mouse move into a repaint and a request for WM_MOUSELEAVE, and the leave message ends
 * the hover with another repaint, in which DrawItem reads the state. For four command ids a press
 * opens a popup under the button instead of clicking, with content and follow-up supplied by the
 * callbacks in one shared services object. CXPFrameButton has no window: it paints into a given DC
 * and relies on its host window to pass mouse moves on.
 */
#include "uikit/FlatButton.h"

#include "uikit/TevButton.h"
#include "uikit/XPDraw.h"
#include "uikit/XPMenuLook.h"
#include "globals/Messages.h"

// ---- hover tracking

static void TrackLeave(HWND window, bool cancel) {
  // Windows drops a leave request once it has sent WM_MOUSELEAVE, so each new entry has to ask
  // again. With TME_CANCEL added the same call withdraws a pending request.
  TRACKMOUSEEVENT tme{};
  tme.cbSize = sizeof(tme);
  tme.dwFlags = TME_LEAVE | (cancel ? TME_CANCEL : 0);
  tme.hwndTrack = window;
  ::TrackMouseEvent(&tme);
}

void HoverTracker::Changed() {
  if (flags & kRepaint) ::InvalidateRect(owner, nullptr, FALSE);
  // SWP_FRAMECHANGED makes Windows recalculate and redraw the non-client area, which
  // InvalidateRect does not reach; the other flags keep size, place and order as they are.
  if (flags & kFrame) ::SetWindowPos(owner, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

// Returns true only on the move that starts the hover, so repeated moves cause no further
// repaints. Init must have set the owner first, as it also stands in for a null window.
bool HoverTracker::OnMouseMove(HWND window) {
  if (!window) window = owner;
  if (!hovering) {
    hovering = 1;
    Changed();
    TrackLeave(window, false);
    tracked = window;
    return true;
  }
  if (window != tracked) {
    // The mouse went from the control to its child (or back): keep hovering, move the tracking.
    TrackLeave(tracked, true);
    TrackLeave(window, false);
    tracked = window;
  }
  return false;
}

bool HoverTracker::OnMouseLeave(HWND window) {
  if (!window) window = owner;
  // A leave from a window that is no longer the tracked one is stale: the mouse has gone on to the
  // box's other window, and ending the hover here would make the control flicker.
  if (window != tracked) return false;
  hovering = 0;
  Changed();
  return true;
}

bool IsOnDockableBar(CWnd* control) {
  CWnd* parent = control ? control->GetParent() : nullptr;
  if (!parent || !parent->IsKindOf(RUNTIME_CLASS(CControlBar))) return false;
  return ((CControlBar*)parent)->m_pDockContext != nullptr;
}

FlatButtonServices& GetFlatButtonServices() {
  static FlatButtonServices services;
  return services;
}

// ---- CFlatButton

BEGIN_MESSAGE_MAP(CFlatButton, CButton)
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CFlatButton::CFlatButton(int commandId) : m_commandId(commandId) {}

// The window goes while the object is still a CFlatButton; in the base destructor the overrides of
// this class would no longer be reached.
CFlatButton::~CFlatButton() { DestroyWindow(); }

void CFlatButton::PreSubclassWindow() {
  // Without the owner-draw style the button paints itself and DrawItem is not called.
  ModifyStyle(0, BS_OWNERDRAW);
  m_hover.Init(m_hWnd, HoverTracker::kRepaint);
}

void CFlatButton::OnMouseMove(UINT, CPoint) {
  Default();
  m_hover.OnMouseMove(nullptr);
}

void CFlatButton::OnMouseLeave() { m_hover.OnMouseLeave(nullptr); }

void CFlatButton::OnLButtonUp(UINT, CPoint) { Default(); }

void CFlatButton::OnLButtonDown(UINT, CPoint) {
  // For the menu ids Default is skipped, so the button never enters its pressed state and sends no
  // click to its parent.
  switch (m_commandId) {
    case kTrendIndicators:
    case kOscillators:
    case kVolumeIndicators:
      TrackIndicatorMenu();
      break;
    case kMarkets:
      TrackMarketMenu();
      break;
    default:
      Default();
  }
}

void CFlatButton::TrackIndicatorMenu() {
  FlatButtonServices& s = GetFlatButtonServices();
  CWnd* frame = s.activeChildFrame ? s.activeChildFrame() : nullptr;
  if (!frame) return;
  CTevMenu menu;
  menu.CreatePopupMenu();
  if (s.buildIndicatorMenu) s.buildIndicatorMenu(frame, &menu, m_commandId);
  CXPMenuLook::UpdateMenuItems(frame, menu.GetSafeHmenu(), true, false);
  CRect rc;
  GetWindowRect(&rc);
  // TPM_RETURNCMD hands the chosen id back here instead of sending WM_COMMAND to the frame; 0
  // means the menu was closed without a choice.
  UINT chosen = (UINT)::TrackPopupMenu(menu.GetSafeHmenu(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, rc.left,
                                       rc.bottom, 0, AfxHwndOf(frame), nullptr);
  if (chosen) {
    CString text;
    if (!CXPMenuLook::LookupText(chosen, nullptr, text)) menu.GetMenuString(chosen, text, MF_BYCOMMAND);
    // The menu text is "name<TAB>formula[<TAB>...]": the second part names the formula.
    int tab = text.Find('\t');
    // For "RSI<TAB>RSI14<TAB>x", tab is 3, rest is "RSI14<TAB>x", next is 5 and the name is
    // "RSI14". Without a second tab the whole rest is the name; without a first one nothing is
    // sent.
    if (tab >= 0 && s.findFormula) {
      CString rest = text.Mid(tab + 1);
      int next = rest.Find('\t');
      CString name = next >= 0 ? rest.Left(next) : rest;
      if (void* formula = s.findFormula(name)) {
        frame->SendMessage(g_nMsgCompileDragData, 0x1002, (LPARAM)formula);
      }
    }
  }
  menu.DestroyMenu();
}

// Unlike the indicator menu this one is tracked without TPM_RETURNCMD, so the choice goes to the
// frame as a WM_COMMAND and nothing is left to do here.
void CFlatButton::TrackMarketMenu() {
  FlatButtonServices& s = GetFlatButtonServices();
  CWnd* frame = s.activeChildFrame ? s.activeChildFrame() : nullptr;
  CTevMenu menu;
  menu.CreatePopupMenu();
  if (frame && s.buildMarketMenu) s.buildMarketMenu(frame, &menu);
  CRect rc;
  GetWindowRect(&rc);
  ::TrackPopupMenu(menu.GetSafeHmenu(), TPM_RIGHTBUTTON, rc.left, rc.bottom, 0, AfxHwndOf(frame), nullptr);
  menu.DestroyMenu();
}

void CFlatButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  CRect clip;
  ::GetClipBox(dis->hDC, &clip);
  CXPMemDC dc(dis->hDC, clip);
  HDC h = dc.GetSafeHdc();
  CXPFontSelector font(h, DEFAULT_GUI_FONT);
  bool disabled = (dis->itemState & ODS_DISABLED) != 0;
  bool pressed = (dis->itemState & ODS_SELECTED) != 0;
  bool hovered = m_hover.IsHovering();
  COLORREF pen, brush;
  // Disabled wins over pressed, and pressed over hovered, both here and in the text colour below.
  if (!disabled && (hovered || pressed)) {
    pen = ::GetSysColor(COLOR_HIGHLIGHT);
    brush = pressed ? AdjustSysColor(COLOR_HIGHLIGHT, 50, -50) : AdjustSysColor(COLOR_HIGHLIGHT, 80, -66);
  } else {
    // The same colour for pen and brush leaves the idle button without a visible border.
    pen = brush = AdjustSysColor(COLOR_BTNFACE, 20, 0);
  }
  COLORREF text = disabled ? ::GetSysColor(COLOR_GRAYTEXT) : pressed ? RGB(0xF0, 0xF0, 0xF0)
                                                          : hovered ? RGB(0, 0, 0)
                                                                    : ::GetSysColor(COLOR_BTNTEXT);
  {
    CXPPenSelector p(h, pen);
    CXPBrushSelector b(h, brush);
    ::Rectangle(h, dis->rcItem.left, dis->rcItem.top, dis->rcItem.right, dis->rcItem.bottom);
  }
  ::SetBkMode(h, TRANSPARENT);
  CString caption;
  GetWindowText(caption);
  const UINT fmt = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  CRect r = dis->rcItem;
  // Under the mouse the text stands raised over a soft shadow.
  if (hovered) {
    // The shadow must be drawn first, so that the text covers it. It moves one pixel down and
    // right and the text one pixel up and left, which puts them two pixels apart each way.
    CRect shadow = r;
    shadow.OffsetRect(1, 1);
    ::SetTextColor(h, RGB(0xB4, 0xB4, 0xB4));
    ::DrawText(h, caption, caption.GetLength(), &shadow, fmt);
    r.OffsetRect(-1, -1);
  }
  ::SetTextColor(h, text);
  ::DrawText(h, caption, caption.GetLength(), &r, fmt);
}

// ---- CXPFrameButton

void CXPFrameButton::Draw(CDC* dc, WORD style) {
  if (!style) style = m_style;
  HDC h = AfxHdcOf(dc);
  CRect r = m_rect;
  CXPPenSelector pen(h, ::GetSysColor(COLOR_BTNFACE));
  CXPBrushSelector brush(h, ::GetSysColor(COLOR_BTNFACE));
  // LineTo leaves out its end point, and the top line's last pixel, at right - 1, is then
  // overdrawn in the dark shadow colour. The rectangle gives up its left column and top row so
  // that the background does not cover these lines.
  if ((m_style & XPFB_FLAT) && !(style & XPFB_XPLOOK)) {
    ::MoveToEx(h, r.left, r.bottom - 1, nullptr);
    ::LineTo(h, r.left, r.top);
    ::LineTo(h, r.right, r.top);
    ::SetPixel(h, r.right - 1, r.top, ::GetSysColor(COLOR_3DDKSHADOW));
    r.left++;
    r.top++;
  }
  bool xp = (style & XPFB_XPLOOK) != 0, disabled = (style & XPFB_DISABLED) != 0, hot = (style & XPFB_HOT) != 0;
  COLORREF pressedTint = AdjustSysColor(COLOR_HIGHLIGHT, 50, -50), hotTint = AdjustSysColor(COLOR_HIGHLIGHT, 70, -57);
  // The low byte is the kind and the high byte holds the state bits: 0x0802 is XPFB_XPLOOK with
  // kind 2, XPFB_DOWN.
  WORD kind = style & 0xFF;

  // In the XP look the pressed tint appears only together with XPFB_HOT; a caller that sets
  // XPFB_PRESSED alone gets the plain background. XPFB_NOBACK suppresses only that plain
  // background, not the hot one.
  auto background = [&](const CRect& part, bool pressed) {
    if (!xp) {
      CRect b = part;
      ::DrawFrameControl(h, &b, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    } else if (!disabled && hot) {
      pen.Select(::GetSysColor(COLOR_HIGHLIGHT));
      brush.Select(pressed ? pressedTint : hotTint);
      ::Rectangle(h, part.left, part.top, part.right, part.bottom);
    } else if (!(style & XPFB_NOBACK)) {
      pen.Select(::GetSysColor((m_style & XPFB_FLAT) ? COLOR_BTNSHADOW : COLOR_WINDOW));
      brush.Select(::GetSysColor(COLOR_BTNFACE));
      ::Rectangle(h, part.left, part.top, part.right, part.bottom);
    }
  };
  // Reads back the pixel just inside the border to see whether the hot tint was painted, so
  // background must have run for the same part before.
  auto glyphColor = [&](const CRect& part, bool pressed) -> COLORREF {
    if (!xp) return ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    if (pressed) return RGB(0xF0, 0xF0, 0xF0);
    if (disabled) return ::GetSysColor(COLOR_GRAYTEXT);
    return ::GetPixel(h, part.left + 1, part.top + 1) == hotTint ? RGB(0, 0, 0) : ::GetSysColor(COLOR_BTNTEXT);
  };

  if (kind == XPFB_SPIN) {
    CRect up = r, down = r;
    // The halves share the middle line: for top 0 and bottom 21 the upper part is rows 0 to 9 and
    // the lower one rows 10 to 20.
    up.bottom = down.top = (r.top + r.bottom) / 2;
    bool upPressed = (style & XPFB_PRESSED) != 0, downPressed = (style & XPFB_PRESSED_LOW) != 0;
    background(up, upPressed);
    background(down, downPressed);
    if (!xp && !upPressed && !downPressed) {
      pen.Select(::GetSysColor(COLOR_BTNSHADOW));
      ::MoveToEx(h, r.left, up.bottom, nullptr);
      ::LineTo(h, r.right, up.bottom);
    }
    DrawGlyph(dc, up, XPFB_UP, upPressed, xp, glyphColor(up, upPressed));
    DrawGlyph(dc, down, XPFB_DOWN, downPressed, xp, glyphColor(down, downPressed));
    return;
  }
  bool pressed = (style & XPFB_PRESSED) != 0;
  background(r, pressed);
  DrawGlyph(dc, r, kind, pressed, xp, glyphColor(r, pressed));
}

namespace {

// Tells the window of the mouse while the cursor is over another window.
void CALLBACK HoverMoveTimer(HWND window, UINT, UINT_PTR, DWORD) {
  POINT cursor;
  // Over the window itself real mouse moves arrive, so none is posted. Elsewhere the posted point
  // normally lies outside the button, and the window has to pass it to OnHoverMove for the hot
  // state and the timer to end.
  if (!::GetCursorPos(&cursor) || ::WindowFromPoint(cursor) == window) return;
  ::ScreenToClient(window, &cursor);
  ::PostMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x, cursor.y));
}

}  // namespace

void CXPFrameButton::OnHoverMove(CWnd* window, CPoint point) {
  HWND h = window ? window->GetSafeHwnd() : nullptr;
  if (!h) return;
  // Setting a timer with an id already in use restarts it, so repeated moves do not pile up
  // timers. Entering draws at once, while leaving invalidates with erase so that the window
  // restores what lay beneath.
  if (m_rect.PtInRect(point)) {
    ::SetTimer(h, kHoverTimer, 300, HoverMoveTimer);
    m_style |= XPFB_HOT;
    CClientDC dc(window);
    Draw(&dc);
  } else if (m_style & XPFB_HOT) {
    ::KillTimer(h, kHoverTimer);
    m_style &= ~XPFB_HOT;
    ::InvalidateRect(h, &m_rect, TRUE);
  }
}

void CXPFrameButton::DrawGlyph(CDC* dc, const CRect& r, WORD kind, bool pressed, bool xp, COLORREF color) {
  HDC h = AfxHdcOf(dc);
  CXPPenSelector pen(h, color);
  int cx = (r.left + r.right) / 2 + ((!xp && pressed) ? 1 : 0);
  int middle = (r.top + r.bottom) / 2;
  if (kind == XPFB_DOWN || kind == XPFB_UP) {
    // With middle 10 in the XP look, down has its tip at 12 and goes up to row 9, and up has its
    // tip at 9 and goes down to row 12. Both fill the same four rows, 1, 3, 5 and 7 pixels wide.
    int tip = middle + ((xp || pressed) ? 2 : 1);
    if (kind == XPFB_UP) tip -= 3;
    for (int i = 0; i < 4; ++i) {
      // Down: the one-pixel tip at the bottom; up: at the top.
      int y = kind == XPFB_DOWN ? tip - i : tip + i;
      ::MoveToEx(h, cx - i, y, nullptr);
      ::LineTo(h, cx + i + 1, y);
    }
  } else if (kind == XPFB_ELLIPSIS) {
    CRect t = r;
    ::SetBkMode(h, TRANSPARENT);
    ::SetTextColor(h, color);
    ::DrawText(h, "...", 3, &t, DT_CENTER | DT_SINGLELINE | DT_BOTTOM);
  } else if (kind == XPFB_CROSS) {
    // For a 12 by 12 part at 0 the corners are 4 and 8. LineTo omits the end point, so one stroke
    // covers columns 4 to 7; the other starts at x2 - 1 to cover the same ones. The second pass,
    // one pixel to the right, makes the strokes two pixels wide.
    int x1 = r.left + r.Width() / 3, x2 = r.left + r.Width() * 2 / 3;
    int y1 = r.top + r.Height() / 3, y2 = r.top + r.Height() * 2 / 3;
    for (int d = 0; d < 2; ++d) {
      ::MoveToEx(h, x1 + d, y1, nullptr);
      ::LineTo(h, x2 + d, y2);
      ::MoveToEx(h, x2 - 1 + d, y1, nullptr);
      ::LineTo(h, x1 - 1 + d, y2);
    }
  }
}
