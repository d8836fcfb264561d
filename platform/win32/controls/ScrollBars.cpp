// Scroll-bar state: the bars of a window's frame (SB_HORZ, SB_VERT) kept by the layer, and scroll
// bar controls (SB_CTL) asked through their messages.
#include <algorithm>
#include <map>
#include <mutex>

#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

// Keeps the range, page and position of window-frame scroll bars in a single map guarded by one
// mutex, keyed by window and bar. SetScrollInfo and GetScrollInfo are the two functions that touch
// the map; the position and range calls wrap them with a SCROLLINFO whose mask names just the
// fields concerned. For SB_CTL both send a message to the control instead. ShowScrollBar works on
// the window's style bits, not on the map.
struct BarState {
  int nMin = 0, nMax = 100, nPos = 0, nTrackPos = 0;
  UINT nPage = 0;
  bool shown = true;
};

std::mutex& Lock() {
  static std::mutex m;
  return m;
}
std::map<std::pair<HWND, int>, BarState>& Bars() {
  static std::map<std::pair<HWND, int>, BarState> map;
  return map;
}

// Position kept within min .. max - page + 1, as Windows clamps it.
void Clamp(BarState& b) {
  // With range 0..100 and page 10 the highest position is 91, so 95 becomes 91; with page 0 it is
  // 100.
  int hi = b.nMax - (b.nPage > 0 ? (int)b.nPage - 1 : 0);
  // The inner max keeps the upper bound from falling below nMin, so an inverted range yields nMin.
  b.nPos = std::max(b.nMin, std::min(b.nPos, std::max(b.nMin, hi)));
}

}  // namespace
}  // namespace platform

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (bar == SB_CTL) return (int)SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, (LPARAM)info);
  if (!IsWindow(hwnd) || info == nullptr) return 0;
  int pos;
  {
    std::lock_guard lock(platform::Lock());
    // The first set for a bar creates its entry with the defaults, range 0..100 and no page.
    platform::BarState& b = platform::Bars()[{hwnd, bar}];
    if (info->fMask & SIF_RANGE) {
      b.nMin = info->nMin;
      b.nMax = info->nMax;
    }
    // The range is stored first because it limits the page: for 0..9 a page of 50 is cut to 10.
    if (info->fMask & SIF_PAGE) b.nPage = std::min<UINT>(info->nPage, (UINT)std::max(0, b.nMax - b.nMin + 1));
    if (info->fMask & SIF_POS) b.nPos = info->nPos;
    // Runs whatever the mask holds, since a new range or page can leave the old position out of
    // bounds.
    platform::Clamp(b);
    pos = b.nPos;
  }
  // The mutex isn't recursive and is released by now, so a window procedure reached from here can
  // call these functions again.
  if (redraw) RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  if (bar == SB_CTL) return (BOOL)SendMessage(hwnd, SBM_GETSCROLLINFO, 0, (LPARAM)info);
  if (!IsWindow(hwnd) || info == nullptr) return FALSE;
  std::lock_guard lock(platform::Lock());
  auto it = platform::Bars().find({hwnd, bar});
  // A bar that was never set fails here and leaves the caller's structure untouched.
  if (it == platform::Bars().end()) return FALSE;
  const platform::BarState& b = it->second;
  if (info->fMask & SIF_RANGE) {
    info->nMin = b.nMin;
    info->nMax = b.nMax;
  }
  if (info->fMask & SIF_PAGE) info->nPage = b.nPage;
  if (info->fMask & SIF_POS) info->nPos = b.nPos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = b.nTrackPos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  SCROLLINFO old{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  // Read before the set overwrites it; if the read fails, the zero placed in old is returned.
  GetScrollInfo(hwnd, bar, &old);
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old.nPos;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
  BOOL ok = GetScrollInfo(hwnd, bar, &si);
  if (minPos) *minPos = ok ? si.nMin : 0;
  if (maxPos) *maxPos = ok ? si.nMax : 0;
  return ok;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
  DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : (WS_HSCROLL | WS_VSCROLL);
  LONG style = GetWindowLong(hwnd, GWL_STYLE);
  LONG next = show ? (style | (LONG)bits) : (style & ~(LONG)bits);
  if (next != style) {
    SetWindowLong(hwnd, GWL_STYLE, next);
    // SWP_FRAMECHANGED makes the window recalculate its frame; without it the new style bits would
    // not change the client area.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (bar == SB_CTL) return (BOOL)SendMessage(hwnd, SBM_ENABLE_ARROWS, arrows, 0);
  return IsWindow(hwnd);
}
