// A window's own scroll bars: range, page and position, shown or hidden by what there is to
// scroll, and their clicks and thumb drags turned into WM_HSCROLL / WM_VSCROLL. SB_CTL goes to the
// scroll-bar control itself through its SBM_ messages.
#include <algorithm>

#include "win32/ErrorApi.h"
#include "win32/user/UserState.h"

namespace platform::user {
namespace {

// Null for SB_BOTH and SB_CTL, which is how SetScrollInfo and GetScrollInfo turn away a bar
// without a state of its own.
ScrollState* StateOf(Wnd* w, int bar) { return bar == SB_HORZ ? &w->hscroll : bar == SB_VERT ? &w->vscroll : nullptr; }

// Whatever is not SB_HORZ counts as vertical, so SB_BOTH has to be sorted out before the call.
DWORD StyleOf(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

// The largest position a page still fits at.
int MaxPos(const ScrollState& s) { return std::max(s.min, s.max - std::max<int>((int)s.page - 1, 0)); }

// A page of 0 means no page size is set. For 0 to 99, a page of 99 can still scroll and a page of
// 100 cannot.
bool Scrollable(const ScrollState& s) { return s.min < s.max && (s.page == 0 || (int)s.page <= s.max - s.min); }

void SetBarVisible(HWND hwnd, int bar, bool show) {
  DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : StyleOf(bar);
  DWORD next = show ? (style | bits) : (style & ~bits);
  if (next == style) return;
  {
    UserGuard lock;
    // The lock was not held while the style was read, so the window is looked up again and may be
    // gone.
    if (Wnd* w = PeekWnd(hwnd)) w->style = next;
  }
  // Called after the lock is released, because it sends messages to the window. SWP_FRAMECHANGED
  // has the client area worked out again with or without the bar.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void RedrawFrame(HWND hwnd) { RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN); }

}  // namespace

// The rectangles are relative to the window's top left corner, not the client area's. False means
// the bar is not shown; true with an empty thumb means it is shown but has no thumb to drag.
bool ScrollBarParts(HWND hwnd, int bar, RECT* whole, RECT* thumb, int* arrow) {
  UserGuard lock;
  Wnd* w = PeekWnd(hwnd);
  if (!w || !(w->style & StyleOf(bar))) return false;
  RECT c = w->rcClient;
  OffsetRectBy(c, -w->rcWindow.left, -w->rcWindow.top);
  bool vert = bar == SB_VERT;
  *whole = vert ? RECT{c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom}
                : RECT{c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  *arrow = vert ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL);
  const ScrollState& s = *StateOf(w, bar);
  int start = (vert ? whole->top : whole->left) + *arrow;
  int track = (vert ? whole->bottom - whole->top : whole->right - whole->left) - 2 * *arrow;
  if (track < 8 || !Scrollable(s)) {
    *thumb = RECT{0, 0, 0, 0};
    return true;
  }
  // With 0 to 99, a page of 25 and a track of 200, the thumb is 200 * 25 / 100 = 50 long. The last
  // position is 75, so position 30 puts it 150 * 30 / 75 = 60 into the track, and 75 puts it flush
  // with the end. The products are 64-bit because large ranges would overflow an int.
  int range = s.max - s.min + 1;
  int len = s.page ? std::max(8, (int)((int64_t)track * s.page / range)) : GetSystemMetrics(SM_CYVTHUMB);
  // Without a page the length is a system metric, which may exceed a short track.
  len = std::min(len, track);
  int span = MaxPos(s) - s.min;
  int at = start + (span > 0 ? (int)((int64_t)(track - len) * (s.pos - s.min) / span) : 0);
  *thumb = vert ? RECT{whole->left, at, whole->right, at + len} : RECT{at, whole->top, at + len, whole->bottom};
  return true;
}

void ScrollBarClick(HWND hwnd, int bar, POINT screen) {
  RECT whole, thumb;
  int arrow;
  if (!ScrollBarParts(hwnd, bar, &whole, &thumb, &arrow)) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  POINT p{screen.x - wr.left, screen.y - wr.top};
  bool vert = bar == SB_VERT;
  int along = vert ? p.y : p.x;
  int lo = vert ? whole.top : whole.left, hi = vert ? whole.bottom : whole.right;
  int thumbLo = vert ? thumb.top : thumb.left, thumbHi = vert ? thumb.bottom : thumb.right;
  UINT msg = vert ? WM_VSCROLL : WM_HSCROLL;
  int code;
  // The arrows are tested first, so they work without a thumb too. The other codes need one; a
  // click on a bare track does nothing.
  if (along < lo + arrow) code = SB_LINEUP;
  else if (along >= hi - arrow) code = SB_LINEDOWN;
  else if (thumbHi > thumbLo && along < thumbLo) code = SB_PAGEUP;
  else if (thumbHi > thumbLo && along >= thumbHi) code = SB_PAGEDOWN;
  else if (thumbHi > thumbLo) code = SB_THUMBTRACK;
  else return;
  // One click gives one step and then SB_ENDSCROLL.
  if (code != SB_THUMBTRACK) {
    SendMessage(hwnd, msg, MAKEWPARAM(code, 0), 0);
    SendMessage(hwnd, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    return;
  }
  // Thumb drag: positions follow the mouse until the button comes up.
  ScrollState s;
  {
    UserGuard lock;
    Wnd* w = PeekWnd(hwnd);
    if (!w) return;
    // A copy, so range and page stay as they were at the start of the drag even if the window
    // changes them while handling the messages.
    s = *StateOf(w, bar);
  }
  // grab is how far into the thumb the button went down; taking it off each mouse position keeps
  // the thumb from jumping to the pointer.
  int grab = along - thumbLo, len = thumbHi - thumbLo, track = hi - lo - 2 * arrow;
  int pos = s.pos;
  // Keeps mouse moves coming when the pointer leaves the window.
  SetCapture(hwnd);
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0) > 0) {
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      int a = (vert ? m.pt.y - wr.top : m.pt.x - wr.left) - grab - (lo + arrow);
      int span = MaxPos(s) - s.min;
      // The reverse of the placing in ScrollBarParts: with track 200, thumb 50 and span 75, an
      // offset of 60 gives 60 * 75 / 150 = 30. A thumb as long as the track would divide by zero,
      // so it yields the minimum.
      pos = track > len ? s.min + (int)((int64_t)std::clamp(a, 0, track - len) * span / (track - len)) : s.min;
      {
        UserGuard lock;
        // Stored before the message goes out, so that the handler can ask for it with
        // SIF_TRACKPOS; the message itself carries only 16 bits of the position. The window is
        // looked up each time since a handler may destroy it.
        if (Wnd* w = PeekWnd(hwnd)) StateOf(w, bar)->trackPos = pos;
      }
      SendMessage(hwnd, msg, MAKEWPARAM(SB_THUMBTRACK, pos), 0);
    } else if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
      break;
    } else if (!(m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) &&
               !(m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)) {
      // Paints, timers and the like go on during the drag; other mouse messages and keys are
      // dropped.
      DispatchMessage(&m);
    }
  }
  // A handler may have moved the capture elsewhere, and that one is left alone.
  if (GetCapture() == hwnd) ReleaseCapture();
  SendMessage(hwnd, msg, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
  SendMessage(hwnd, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

}  // namespace platform::user

using namespace platform::user;

// Returns the position after clamping, which may differ from the one asked for. Range, page and
// position are applied in that order, as each is limited by the ones before.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO si, BOOL redraw) {
  if (!si) return 0;
  if (bar == SB_CTL) return (int)SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, (LPARAM)si);
  int pos;
  bool show, changedVisibility;
  {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    ScrollState* s = w ? StateOf(w, bar) : nullptr;
    if (!s) return 0;
    if (si->fMask & SIF_RANGE) {
      s->min = si->nMin;
      s->max = std::max(si->nMin, si->nMax);
    }
    // The page is at most the whole range: 150 on 0 to 99 becomes 100. The wider type keeps max -
    // min + 1 from overflowing.
    if (si->fMask & SIF_PAGE) s->page = (UINT)std::min<long long>(si->nPage, (long long)s->max - s->min + 1);
    if (si->fMask & SIF_POS) s->pos = si->nPos;
    // Done whatever the mask says, so a new range or page also pulls the old position in: with 0
    // to 99 and a page of 25, 90 becomes 75.
    s->pos = std::clamp(s->pos, s->min, MaxPos(*s));
    pos = s->pos;
    bool has = w->style & StyleOf(bar);
    // Nothing to scroll: the bar goes, unless asked to stay disabled.
    show = Scrollable(*s) || (si->fMask & SIF_DISABLENOSCROLL);
    // Setting the position alone never shows or hides the bar, so one hidden by ShowScrollBar
    // stays hidden.
    changedVisibility = (si->fMask & (SIF_RANGE | SIF_PAGE)) && show != has;
    if (si->fMask & SIF_DISABLENOSCROLL) s->disabled = Scrollable(*s) ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
  }
  // Both calls can reach the window's own procedure, so they wait until the lock is released.
  if (changedVisibility) SetBarVisible(hwnd, bar, show);
  else if (redraw) RedrawFrame(hwnd);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si) {
  if (!si) return FALSE;
  if (bar == SB_CTL) return (BOOL)SendMessage(hwnd, SBM_GETSCROLLINFO, 0, (LPARAM)si);
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  ScrollState* s = w ? StateOf(w, bar) : nullptr;
  if (!s) return FALSE;
  // Only the fields named in the mask are written; the others keep what the caller put there.
  if (si->fMask & SIF_RANGE) {
    si->nMin = s->min;
    si->nMax = s->max;
  }
  if (si->fMask & SIF_PAGE) si->nPage = s->page;
  if (si->fMask & SIF_POS) si->nPos = s->pos;
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s->trackPos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  // Read before the change, since SetScrollInfo returns the new position and not the old one.
  int old = GetScrollPos(hwnd, bar);
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  // Page and position are not in the mask, so they are kept, with the position clamped to the new
  // range.
  SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return IsWindow(hwnd);
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, bar, &si)) return FALSE;
  if (minPos) *minPos = si.nMin;
  if (maxPos) *maxPos = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) return FALSE;
  // For SB_CTL the handle is the scroll-bar control itself. ShowWindow returns the earlier
  // visibility, so its result is dropped in favour of TRUE.
  if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
  SetBarVisible(hwnd, bar, show);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (bar == SB_CTL) return (BOOL)SendMessage(hwnd, SBM_ENABLE_ARROWS, arrows, 0);
  {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return FALSE;
    // Stores the flags for the arrows only; range, page and position stay as they are.
    if (bar == SB_HORZ || bar == SB_BOTH) w->hscroll.disabled = arrows;
    if (bar == SB_VERT || bar == SB_BOTH) w->vscroll.disabled = arrows;
  }
  RedrawFrame(hwnd);
  return TRUE;
}
