// The "Static" class: text, frames, rectangles, bitmaps, icons and owner-drawn labels.
// With SS_NOTIFY a click tells the parent STN_CLICKED; otherwise the label is transparent to the mouse.
#include "win32/Dialogs.h"
#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

// Runs a label control that paints itself according to the type bits in its window style.
// StaticProc attaches this state at WM_NCCREATE, looks it up for each message and frees it at
// WM_NCDESTROY. Messages that change the font, image, text or enabled state invalidate the window,
// and PaintStatic then reads the current values afresh. The state holds font and image handles it
// does not own: nothing here deletes them.
struct StaticState {
  HFONT font = nullptr;
  HANDLE image = nullptr;
};

void PaintStatic(HWND hwnd, HDC dc) {
  StaticState* st = ControlState<StaticState>(hwnd);
  DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  DWORD type = style & SS_TYPEMASK;
  RECT rc;
  GetClientRect(hwnd, &rc);
  // The parent paints the whole item, so this returns before any background is filled.
  if (type == SS_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_STATIC;
    dis.CtlID = (UINT)GetDlgCtrlID(hwnd);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = rc;
    SendMessage(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, (LPARAM)&dis);
    return;
  }
  switch (type) {
    case SS_BLACKRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_3DDKSHADOW)); return;
    case SS_GRAYRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_3DSHADOW)); return;
    case SS_WHITERECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_3DHILIGHT)); return;
    case SS_BLACKFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_3DDKSHADOW)); return;
    case SS_GRAYFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_3DSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_3DHILIGHT)); return;
    // The two etched lines draw one side of the rectangle, top or left, however large the control
    // is.
    case SS_ETCHEDHORZ: DrawEdge(dc, &rc, EDGE_ETCHED, BF_TOP); return;
    case SS_ETCHEDVERT: DrawEdge(dc, &rc, EDGE_ETCHED, BF_LEFT); return;
    case SS_ETCHEDFRAME: DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT); return;
    default: break;
  }
  HBRUSH br = ControlBrush(hwnd, dc, WM_CTLCOLORSTATIC);
  // The whole client area is filled here because WM_ERASEBKGND paints nothing.
  FillRect(dc, &rc, br);
  if (type == SS_BITMAP && st->image) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, st->image);
    BITMAP bm{};
    GetObject(st->image, sizeof(bm), &bm);
    BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    // The bitmap must leave the memory DC before that is deleted, so that the handle can be
    // selected again at the next paint.
    SelectObject(mem, old);
    DeleteDC(mem);
    return;
  }
  if (type == SS_ICON) {
    // An icon loaded by id may have no picture of its own: the layer's glyph stands in for it.
    if (st->image && !DrawIcon(dc, 0, 0, (HICON)st->image))
      DrawIconOrGlyph(dc, 0, 0, (HICON)st->image, GetSystemMetrics(SM_CXICON));
    return;
  }
  // Longer text is cut to 1023 characters plus the terminating zero.
  char text[1024];
  int len = GetWindowText(hwnd, text, (int)sizeof(text));
  HGDIOBJ oldFont = SelectObject(dc, ControlFont(st->font));
  SetBkMode(dc, TRANSPARENT);
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  UINT fmt = DT_EXPANDTABS;
  if (type == SS_CENTER) fmt |= DT_CENTER | DT_WORDBREAK;
  else if (type == SS_RIGHT) fmt |= DT_RIGHT | DT_WORDBREAK;
  else if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) fmt |= DT_SINGLELINE;
  else fmt |= DT_WORDBREAK;
  if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  // DT_VCENTER works only on single-line text, so the word break chosen above is taken out:
  // DT_CENTER | DT_WORDBREAK becomes DT_CENTER | DT_SINGLELINE | DT_VCENTER. This must follow the
  // choice by type.
  if (style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (style & SS_ENDELLIPSIS) fmt |= DT_END_ELLIPSIS;
  DrawText(dc, text, len, &rc, fmt);
  SelectObject(dc, oldFont);
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) AttachControlState<StaticState>(hwnd);
  StaticState* st = ControlState<StaticState>(hwnd);
  // Messages that arrive before WM_NCCREATE find no state and get default handling.
  if (st == nullptr) return DefWindowProc(hwnd, msg, wParam, lParam);
  DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  switch (msg) {
    case WM_NCDESTROY:
      // From here st points to freed state, so the case returns without using it again.
      FreeControlState<StaticState>(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CREATE: {
      // An icon static's text names its icon resource ("#id"), as in a dialog template.
      const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      // Zero means no icon resource, either because the type isn't SS_ICON or because the text
      // names none; the image then stays null until a message sets it.
      const UINT id = (style & SS_TYPEMASK) == SS_ICON && cs ? ResourceId(cs->lpszName) : 0;
      if (id) st->image = LoadIcon(cs->hInstance, MAKEINTRESOURCE(id));
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      PaintStatic(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Reports the background as erased, which avoids a flash before WM_PAINT fills it.
      return 1;
    case WM_NCHITTEST:
      // HTTRANSPARENT hands the mouse to the window beneath, so clicks on a plain label reach what
      // lies under it.
      return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_LBUTTONDOWN:
      if (style & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (style & SS_NOTIFY) NotifyParent(hwnd, STN_DBLCLK);
      return 0;
    case WM_SETFONT:
      st->font = (HFONT)wParam;
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return (LRESULT)st->font;
    case WM_SETTEXT:
    case WM_ENABLE: {
      // Default handling goes first so that the new text is stored before the repaint reads it.
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case STM_SETIMAGE:
    case STM_SETICON: {
      HANDLE old = st->image;
      // STM_SETICON carries the handle in wParam, STM_SETIMAGE in lParam. The previous handle goes
      // back to the sender, who can then release it.
      st->image = msg == STM_SETICON ? (HANDLE)wParam : (HANDLE)lParam;
      InvalidateRect(hwnd, nullptr, TRUE);
      return (LRESULT)old;
    }
    case STM_GETIMAGE:
    case STM_GETICON:
      return (LRESULT)st->image;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterStaticClass() {
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive, and so for STN_DBLCLK to be sent.
  RegisterControlClass(WC_STATIC, StaticProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW);
}

}  // namespace platform
