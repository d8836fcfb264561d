// Controls that hold a position in a range: the "ScrollBar" control, the up-down (spin) control
// with its buddy, and the progress bar.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "win32/ImageList.h"
#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

// ---- scroll bar control

struct BarState {
  // Starts as 0 to 100 with no page. The fMask here stays 0, as the messages go by the caller's
  // mask.
  SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
  bool tracking = false;
  // Distance from the thumb's start to the pressed point, taken off later mouse positions so that
  // a drag begins at the current position.
  int grabOffset = 0;
  UINT arrows = ESB_ENABLE_BOTH;
};

bool Vertical(HWND h) { return (GetWindowLong(h, GWL_STYLE) & SBS_VERT) != 0; }

// The last page must end at nMax: for 0 to 100 with a page of 10 the highest position is 91. A
// page of 0 or 1 leaves nMax itself.
int MaxPos(const SCROLLINFO& si) { return si.nMax - std::max(0, (int)si.nPage - 1); }

// The inner max covers a range or page that puts MaxPos below nMin; the position then rests at
// nMin.
void ClampBar(SCROLLINFO& si) { si.nPos = std::max(si.nMin, std::min(si.nPos, std::max(si.nMin, MaxPos(si)))); }

// Lengths along the bar: arrow, track, thumb start and size.
struct BarGeometry {
  int length, arrow, thumbStart, thumbSize;
};

// Serves both painting and hit testing, so that what is drawn and what is pressed agree. With
// length 200, arrows of 17, range 0 to 100, page 10 and position 45, the track is 166, the thumb
// 16 and its start 17 + 150 * 45 / 91 = 91.
BarGeometry Geometry(HWND h, const SCROLLINFO& si) {
  RECT rc;
  GetClientRect(h, &rc);
  bool v = Vertical(h);
  int length = v ? rc.bottom : rc.right;
  // On a very short bar the two arrows meet in the middle instead of overlapping.
  int arrow = std::min(v ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL), length / 2);
  int track = std::max(0, length - 2 * arrow);
  int range = si.nMax - si.nMin + 1;
  // The thumb takes the share of the track that a page has of the range, but at least 8 pixels;
  // without a page it is 16. The product is taken in 64 bits because a large page could overflow
  // an int.
  int thumb = si.nPage > 0 && range > 0 ? std::max(8, (int)((long long)track * (int)si.nPage / range)) : 16;
  // On a track shorter than the least thumb the track wins, or the thumb would cover the far
  // arrow.
  thumb = std::min(thumb, track);
  int span = MaxPos(si) - si.nMin;
  // With a span of 0 or less there is nothing to scroll: the thumb stays next to the first arrow
  // and the division is skipped.
  int start = arrow + (span > 0 ? (int)((long long)(track - thumb) * (si.nPos - si.nMin) / span) : 0);
  return {length, arrow, start, thumb};
}

// Only tells the parent; the bar's own position changes when the parent sets it. The message
// carries 16 bits of the position, so for larger ranges the parent reads nTrackPos through
// SBM_GETSCROLLINFO during a drag.
void SendScroll(HWND h, UINT code, int pos) {
  HWND parent = GetParent(h);
  if (parent) SendMessage(parent, Vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, (WORD)pos), (LPARAM)h);
}

void PaintBar(HWND h, HDC dc, BarState* st) {
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH br = ControlBrush(h, dc, WM_CTLCOLORSCROLLBAR);
  FillRect(dc, &rc, br);
  BarGeometry g = Geometry(h, st->info);
  bool v = Vertical(h);
  RECT a1 = v ? RECT{0, 0, rc.right, g.arrow} : RECT{0, 0, g.arrow, rc.bottom};
  RECT a2 = v ? RECT{0, rc.bottom - g.arrow, rc.right, rc.bottom} : RECT{rc.right - g.arrow, 0, rc.right, rc.bottom};
  UINT off = IsWindowEnabled(h) ? 0 : DFCS_INACTIVE;
  DrawFrameControl(dc, &a1, DFC_SCROLL, (v ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | off);
  DrawFrameControl(dc, &a2, DFC_SCROLL, (v ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | off);
  // A disabled bar keeps its arrows, drawn inactive, but shows no thumb.
  if (g.thumbSize > 0 && IsWindowEnabled(h)) {
    RECT t = v ? RECT{0, g.thumbStart, rc.right, g.thumbStart + g.thumbSize}
               : RECT{g.thumbStart, 0, g.thumbStart + g.thumbSize, rc.bottom};
    DrawFrameControl(dc, &t, DFC_BUTTON, DFCS_BUTTONPUSH);
  }
}

LRESULT CALLBACK ScrollBarProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, find no state and go to the
  // default procedure.
  if (msg == WM_NCCREATE) AttachControlState<BarState>(h);
  BarState* st = ControlState<BarState>(h);
  if (st == nullptr) return DefWindowProc(h, msg, wParam, lParam);
  SCROLLINFO& si = st->info;
  switch (msg) {
    case WM_NCDESTROY:
      FreeControlState<BarState>(h);
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      PaintBar(h, dc, st);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // PaintBar fills the whole client area, so erasing first would only add flicker.
      return 1;
    // The arrows are tested first, then the track on either side of the thumb; what remains is the
    // thumb. A press elsewhere sends one code and SB_ENDSCROLL, while a press on the thumb leaves
    // SB_ENDSCROLL to the button's release.
    case WM_LBUTTONDOWN: {
      int at = Vertical(h) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
      BarGeometry g = Geometry(h, si);
      if (at < g.arrow) SendScroll(h, SB_LINEUP, 0);
      else if (at >= g.length - g.arrow) SendScroll(h, SB_LINEDOWN, 0);
      else if (at < g.thumbStart) SendScroll(h, SB_PAGEUP, 0);
      else if (at >= g.thumbStart + g.thumbSize) SendScroll(h, SB_PAGEDOWN, 0);
      else {
        st->tracking = true;
        st->grabOffset = at - g.thumbStart;
        // A release without a move sends nTrackPos, so it has to start at the current position.
        si.nTrackPos = si.nPos;
        SetCapture(h);
        return 0;
      }
      SendScroll(h, SB_ENDSCROLL, 0);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (st->tracking) {
        BarGeometry g = Geometry(h, si);
        int at = (Vertical(h) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam)) - st->grabOffset;
        // The pixels the thumb can travel. It is a divisor below, so it stays at least 1 even when
        // the thumb fills the track.
        int track = std::max(1, g.length - 2 * g.arrow - g.thumbSize);
        int span = MaxPos(si) - si.nMin;
        // Turns Geometry's thumb start back into a position: with 150 pixels of travel and a span
        // of 91, a thumb 75 pixels past the arrow gives 75 * 91 / 150 = 45. A cursor beyond either
        // end counts as that end.
        si.nTrackPos = si.nMin + (int)((long long)std::max(0, std::min(at - g.arrow, track)) * span / track);
        SendScroll(h, SB_THUMBTRACK, si.nTrackPos);
      }
      return 0;
    case WM_LBUTTONUP:
      if (st->tracking) {
        st->tracking = false;
        ReleaseCapture();
        // Sends the position of the last mouse move; the point of release is not read.
        SendScroll(h, SB_THUMBPOSITION, si.nTrackPos);
        SendScroll(h, SB_ENDSCROLL, 0);
      }
      return 0;
    // Keys become the same codes as mouse presses, and both pairs of arrow keys work whatever the
    // bar's direction.
    case WM_KEYDOWN: {
      UINT code;
      switch (wParam) {
        case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
      }
      SendScroll(h, code, 0);
      SendScroll(h, SB_ENDSCROLL, 0);
      return 0;
    }
    // Without this a dialog would use the arrow keys to move the focus between its controls.
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case SBM_SETPOS: {
      int old = si.nPos;
      si.nPos = (int)wParam;
      ClampBar(si);
      if (lParam) InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case SBM_GETPOS:
      return si.nPos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
      si.nMin = (int)wParam;
      si.nMax = (int)lParam;
      ClampBar(si);
      if (msg == SBM_SETRANGEREDRAW) InvalidateRect(h, nullptr, TRUE);
      return si.nPos;
    case SBM_GETRANGE:
      if (wParam) *(LPINT)wParam = si.nMin;
      if (lParam) *(LPINT)lParam = si.nMax;
      return 0;
    // The order matters: the page is limited by the new range, and the position is clamped last
    // against both. Fields the mask leaves out keep their values.
    case SBM_SETSCROLLINFO: {
      const SCROLLINFO* in = (const SCROLLINFO*)lParam;
      if (in->fMask & SIF_RANGE) {
        si.nMin = in->nMin;
        si.nMax = in->nMax;
      }
      // A page holds at most as many values as the range: with 0 to 100, a page of 500 becomes 101
      // and the only position left is 0.
      if (in->fMask & SIF_PAGE) si.nPage = std::min<UINT>(in->nPage, (UINT)std::max(0, si.nMax - si.nMin + 1));
      if (in->fMask & SIF_POS) si.nPos = in->nPos;
      ClampBar(si);
      if (wParam) InvalidateRect(h, nullptr, TRUE);
      return si.nPos;
    }
    case SBM_GETSCROLLINFO: {
      SCROLLINFO* out = (SCROLLINFO*)lParam;
      if (out->fMask & SIF_RANGE) {
        out->nMin = si.nMin;
        out->nMax = si.nMax;
      }
      if (out->fMask & SIF_PAGE) out->nPage = si.nPage;
      if (out->fMask & SIF_POS) out->nPos = si.nPos;
      // Outside a drag nTrackPos is a leftover, so the position is given instead.
      if (out->fMask & SIF_TRACKPOS) out->nTrackPos = st->tracking ? si.nTrackPos : si.nPos;
      return TRUE;
    }
    case SBM_ENABLE_ARROWS:
      st->arrows = (UINT)wParam;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    default:
      break;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

// ---- up-down

struct SpinState {
  int lower = 100, upper = 0;  // Windows' default range runs backwards
  int pos = 0;
  HWND buddy = nullptr;
  int base = 10;
};

// Does nothing without a buddy or UDS_SETBUDDYINT. In base 10, -1234567 becomes "-1,234,567"; in
// base 16 a negative position shows its 32-bit pattern, so -1 is 0xFFFFFFFF.
void SetBuddyText(HWND h, SpinState* st) {
  if (st->buddy == nullptr || !(GetWindowLong(h, GWL_STYLE) & UDS_SETBUDDYINT)) return;
  char buf[32];
  if (st->base == 16) snprintf(buf, sizeof(buf), "0x%X", st->pos);
  else if (!(GetWindowLong(h, GWL_STYLE) & UDS_NOTHOUSANDS) && (st->pos >= 1000 || st->pos <= -1000)) {
    // Thousands separated by commas, as the system locale writes them.
    char digits[32];
    // The sign is left out here so that the grouping counts digits alone; it is put back at the
    // end.
    snprintf(digits, sizeof(digits), "%d", std::abs(st->pos));
    std::string out;
    int n = (int)strlen(digits);
    for (int i = 0; i < n; ++i) {
      // A comma goes before a digit when the digits from there to the end are a multiple of three:
      // with 7 digits, before the second and the fifth.
      if (i > 0 && (n - i) % 3 == 0) out += ',';
      out += digits[i];
    }
    snprintf(buf, sizeof(buf), "%s%s", st->pos < 0 ? "-" : "", out.c_str());
  } else {
    snprintf(buf, sizeof(buf), "%d", st->pos);
  }
  SetWindowText(st->buddy, buf);
}

// One step up (+1) or down (-1), as the user asks: the parent may change or refuse it.
void Step(HWND h, SpinState* st, int delta) {
  if (st->lower > st->upper) delta = -delta;  // a backwards range counts down as it goes up
  NMUPDOWN nm{};
  nm.hdr.hwndFrom = h;
  nm.hdr.idFrom = (UINT_PTR)GetDlgCtrlID(h);
  nm.hdr.code = UDN_DELTAPOS;
  nm.iPos = st->pos;
  nm.iDelta = delta;
  HWND parent = GetParent(h);
  // The parent gets a pointer, so it may change iDelta, which is read again below. A nonzero
  // answer ends the step before anything has changed.
  if (parent && SendMessage(parent, WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm)) return;
  int lo = std::min(st->lower, st->upper), hi = std::max(st->lower, st->upper);
  int next = st->pos + nm.iDelta;
  // In 0 to 10, a step from 10 to 11 ends at 0 with UDS_WRAP and at 10 without. The overshoot is
  // dropped: 5 added to 8 also wraps to 0.
  if (next > hi) next = (GetWindowLong(h, GWL_STYLE) & UDS_WRAP) ? lo : hi;
  if (next < lo) next = (GetWindowLong(h, GWL_STYLE) & UDS_WRAP) ? hi : lo;
  st->pos = next;
  SetBuddyText(h, st);
  if (parent) {
    bool horz = (GetWindowLong(h, GWL_STYLE) & UDS_HORZ) != 0;
    // Sent after the position and the buddy's text are updated, so the parent can read either.
    // Only 16 bits of the position fit here; UDM_GETPOS32 gives all of it.
    SendMessage(parent, horz ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, (WORD)st->pos), (LPARAM)h);
    SendMessage(parent, horz ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, (WORD)st->pos), (LPARAM)h);
  }
}

LRESULT CALLBACK UpDownProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) AttachControlState<SpinState>(h);
  SpinState* st = ControlState<SpinState>(h);
  if (st == nullptr) return DefWindowProc(h, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE:
      // Takes the sibling just before this one in the z-order, so the buddy has to exist first.
      if (GetWindowLong(h, GWL_STYLE) & UDS_AUTOBUDDY) st->buddy = GetWindow(h, GW_HWNDPREV);
      return 0;
    case WM_NCDESTROY:
      FreeControlState<SpinState>(h);
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT rc;
      GetClientRect(h, &rc);
      bool horz = (GetWindowLong(h, GWL_STYLE) & UDS_HORZ) != 0;
      RECT a = rc, b = rc;
      // The same split decides in WM_LBUTTONDOWN which half was pressed; the two must stay alike.
      if (horz) a.right = b.left = rc.right / 2;
      else a.bottom = b.top = rc.bottom / 2;
      DrawFrameControl(dc, &a, DFC_SCROLL, horz ? DFCS_SCROLLLEFT : DFCS_SCROLLUP);
      DrawFrameControl(dc, &b, DFC_SCROLL, horz ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      RECT rc;
      GetClientRect(h, &rc);
      bool horz = (GetWindowLong(h, GWL_STYLE) & UDS_HORZ) != 0;
      bool first = horz ? GET_X_LPARAM(lParam) < rc.right / 2 : GET_Y_LPARAM(lParam) < rc.bottom / 2;
      // The top (or right) half counts up.
      Step(h, st, horz ? (first ? -1 : 1) : (first ? 1 : -1));
      return 0;
    }
    case UDM_SETRANGE:
      // The casts to short keep negative limits: 0xFFF6 is -10. The position is not clamped to the
      // new range until the next step or set position.
      st->upper = (short)LOWORD(lParam);
      st->lower = (short)HIWORD(lParam);
      return 0;
    case UDM_GETRANGE:
      return MAKELONG((WORD)st->upper, (WORD)st->lower);
    case UDM_SETRANGE32:
      st->lower = (int)wParam;
      st->upper = (int)lParam;
      return 0;
    case UDM_GETRANGE32:
      if (wParam) *(int*)wParam = st->lower;
      if (lParam) *(int*)lParam = st->upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      int old = st->pos;
      int lo = std::min(st->lower, st->upper), hi = std::max(st->lower, st->upper);
      // The lower limit may be the larger number, so the clamp uses the sorted pair. The parent
      // gets no message for a position set this way.
      st->pos = std::max(lo, std::min(hi, msg == UDM_SETPOS ? (int)(short)LOWORD(lParam) : (int)lParam));
      SetBuddyText(h, st);
      return old;
    }
    case UDM_GETPOS:
      return MAKELONG((WORD)st->pos, 0);
    case UDM_GETPOS32:
      if (lParam) *(BOOL*)lParam = FALSE;
      return st->pos;
    case UDM_SETBUDDY: {
      HWND old = st->buddy;
      st->buddy = (HWND)wParam;
      return (LRESULT)old;
    }
    case UDM_GETBUDDY:
      return (LRESULT)st->buddy;
    case UDM_SETBASE: {
      int old = st->base;
      // 0 cannot be a base, so the caller can tell a refusal from the old base.
      if (wParam != 10 && wParam != 16) return 0;
      st->base = (int)wParam;
      return old;
    }
    case UDM_GETBASE:
      return st->base;
    default:
      break;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

// ---- progress

struct ProgressState {
  int lower = 0, upper = 100, pos = 0, step = 10;
  // CLR_DEFAULT is looked up at each paint, so the system colours in force at that time are used.
  COLORREF bar = CLR_DEFAULT, back = CLR_DEFAULT;
};

LRESULT CALLBACK ProgressProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) AttachControlState<ProgressState>(h);
  ProgressState* st = ControlState<ProgressState>(h);
  if (st == nullptr) return DefWindowProc(h, msg, wParam, lParam);
  // Clamps, repaints only when the position really changes, and returns the old position as the
  // message's result.
  auto setPos = [&](int p) {
    int old = st->pos;
    st->pos = std::max(st->lower, std::min(st->upper, p));
    if (old != st->pos) InvalidateRect(h, nullptr, TRUE);
    return (LRESULT)old;
  };
  switch (msg) {
    case WM_NCDESTROY:
      FreeControlState<ProgressState>(h);
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT rc;
      GetClientRect(h, &rc);
      HBRUSH back = CreateSolidBrush(st->back == CLR_DEFAULT ? GetSysColor(COLOR_3DFACE) : st->back);
      FillRect(dc, &rc, back);
      DeleteObject(back);
      // Equal limits would otherwise divide by zero.
      int span = std::max(1, st->upper - st->lower);
      bool vertical = (GetWindowLong(h, GWL_STYLE) & PBS_VERTICAL) != 0;
      RECT done = rc;
      // A vertical bar fills from the bottom: at 25 of 0 to 100 and 200 pixels high, the fill
      // starts at 150.
      if (vertical) done.top = rc.bottom - (int)((long long)rc.bottom * (st->pos - st->lower) / span);
      else done.right = (int)((long long)rc.right * (st->pos - st->lower) / span);
      HBRUSH bar = CreateSolidBrush(st->bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : st->bar);
      FillRect(dc, &done, bar);
      DeleteObject(bar);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      LRESULT old = MAKELONG((WORD)st->lower, (WORD)st->upper);
      st->lower = msg == PBM_SETRANGE ? (int)(short)LOWORD(lParam) : (int)wParam;
      st->upper = msg == PBM_SETRANGE ? (int)(short)HIWORD(lParam) : (int)lParam;
      setPos(st->pos);
      // Needed even when the position did not move, since it now stands for a different share of
      // the range.
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case PBM_GETRANGE:
      if (lParam) {
        ((PBRANGE*)lParam)->iLow = st->lower;
        ((PBRANGE*)lParam)->iHigh = st->upper;
      }
      return wParam ? st->lower : st->upper;
    case PBM_SETPOS:
      return setPos((int)wParam);
    case PBM_DELTAPOS:
      return setPos(st->pos + (int)wParam);
    case PBM_GETPOS:
      return st->pos;
    case PBM_SETSTEP: {
      int old = st->step;
      st->step = (int)wParam;
      return old;
    }
    case PBM_STEPIT: {
      // Stepping past the end starts again from the beginning.
      int next = st->pos + st->step;
      // The excess carries over: with 0 to 100, 95 and a step of 10 give 105, which becomes 5. The
      // clamp below handles an excess larger than the range, and a negative step, which stops at
      // the lower limit.
      if (next > st->upper) next = st->lower + (next - st->upper);
      int old = st->pos;
      st->pos = std::max(st->lower, std::min(st->upper, next));
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case PBM_SETBARCOLOR: {
      COLORREF old = st->bar;
      st->bar = (COLORREF)lParam;
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case PBM_SETBKCOLOR: {
      COLORREF old = st->back;
      st->back = (COLORREF)lParam;
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    default:
      break;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace

void RegisterScrollBarClass() { RegisterControlClass(WC_SCROLLBAR, ScrollBarProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW); }

void RegisterCommonControlClasses() {
  RegisterControlClass(UPDOWN_CLASS, UpDownProc, CS_DBLCLKS, IDC_ARROW);
  RegisterControlClass(PROGRESS_CLASS, ProgressProc, 0, IDC_ARROW);
  RegisterToolTipClass();
}

}  // namespace platform
