// Positions, sizes, z-order and show states.
#include <algorithm>

#include "win32/ErrorApi.h"
#include "win32/RectApi.h"
#include "win32/user/UserState.h"

using namespace platform::user;

// These two bits are set by SetWindowPos itself once the new client rectangle is known, so that
// the receiver of WM_WINDOWPOSCHANGED can tell whether the client area was resized or moved.
#define SWP_NOCLIENTSIZE 0x0800
#define SWP_NOCLIENTMOVE 0x1000

namespace {

// Window rectangles are not stored relative to the parent, so when a client area moves, every
// descendant must be shifted by the same amount. The window w itself is left alone; its caller has
// already set its rectangles.
void MoveTree(Wnd* w, LONG dx, LONG dy) {
  for (Wnd* c : w->children) {
    OffsetRectBy(c->rcWindow, dx, dy);
    OffsetRectBy(c->rcClient, dx, dy);
    MoveTree(c, dx, dy);
  }
}

// The children list runs from top to bottom, front first. Among top-level windows the topmost ones
// form a band at the front. The window is taken out before any position is computed, so the
// iterators below refer to the list without it.
void Restack(Wnd* w, HWND after) {
  if (!w->parent) return;
  auto& sib = w->parent->children;
  sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
  bool topLevel = w->parent == DesktopWnd();
  if (after == HWND_TOPMOST) {
    if (topLevel) w->exStyle |= WS_EX_TOPMOST;
    after = HWND_TOP;
  } else if (after == HWND_NOTOPMOST) {
    if (topLevel) w->exStyle &= ~WS_EX_TOPMOST;
    after = HWND_TOP;
  }
  // An ordinary top-level window may go no higher than just below the topmost band. With T1, T2, A
  // in the list and B being raised, bandStart stops at A and the result is T1, T2, B, A.
  auto bandStart = sib.begin();
  if (topLevel && !(w->exStyle & WS_EX_TOPMOST))
    while (bandStart != sib.end() && ((*bandStart)->exStyle & WS_EX_TOPMOST)) ++bandStart;
  auto bandEnd = sib.end();
  // For a topmost window the bottom means the end of its own band, not the end of the whole list.
  if (topLevel && (w->exStyle & WS_EX_TOPMOST)) {
    bandEnd = sib.begin();
    while (bandEnd != sib.end() && ((*bandEnd)->exStyle & WS_EX_TOPMOST)) ++bandEnd;
  }
  if (after == HWND_TOP) {
    sib.insert(bandStart, w);
    if (topLevel) {
      // Windows owned by a window raised to the top stay above it (floating tool frames over
      // their main frame), keeping their own order.
      std::vector<Wnd*> owned;
      // Walking the whole owner chain also catches windows owned indirectly, such as a dialog
      // owned by a tool frame that w owns. The scan runs from top to bottom, so the collected
      // order is the present z-order.
      for (Wnd* s : sib)
        for (Wnd* o = s->owner; o != nullptr && s != w; o = o->owner)
          if (o == w) {
            owned.push_back(s);
            break;
          }
      if (!owned.empty()) {
        for (Wnd* o : owned) sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
        // The position of w is looked up again because the erasing above has invalidated earlier
        // iterators.
        auto at = std::find(sib.begin(), sib.end(), w);
        sib.insert(at, owned.begin(), owned.end());
      }
    }
  } else if (after == HWND_BOTTOM) {
    sib.insert(bandEnd, w);
  } else {
    auto it = std::find_if(sib.begin(), sib.end(), [&](Wnd* s) { return s->hwnd == after; });
    // If the given window is not a sibling, w goes to the top of its band. Otherwise it is placed
    // directly below that sibling, and the max keeps an ordinary window out of the topmost band.
    if (it == sib.end()) sib.insert(bandStart, w);
    else sib.insert(std::max(it + 1, bandStart), w);
  }
}

}  // namespace

// The work goes in stages: fill in the request, let the window alter it, compute the rectangles,
// commit them, then activate and notify. Messages are sent with the guard released, and a handler
// may move or destroy any window. So each stage looks hwnd up again instead of keeping a Wnd
// pointer, and gives up if it is gone.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
  {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return FALSE;
    if (w == DesktopWnd()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    POINT o = ParentOrigin(w);
    // The present position is filled in so that the handler sees real numbers. Later steps use
    // wp.x and wp.y without testing SWP_NOMOVE again, and the size is treated likewise.
    if (flags & SWP_NOMOVE) {
      wp.x = w->rcWindow.left - o.x;
      wp.y = w->rcWindow.top - o.y;
    }
    if (flags & SWP_NOSIZE) {
      wp.cx = w->rcWindow.right - w->rcWindow.left;
      wp.cy = w->rcWindow.bottom - w->rcWindow.top;
    }
    // Showing a visible window or hiding a hidden one is dropped here, so shown and hidden further
    // down stand for real changes.
    if ((flags & SWP_SHOWWINDOW) && (w->style & WS_VISIBLE)) wp.flags &= ~SWP_SHOWWINDOW;
    if ((flags & SWP_HIDEWINDOW) && !(w->style & WS_VISIBLE)) wp.flags &= ~SWP_HIDEWINDOW;
    if (w->style & WS_CHILD) wp.flags |= SWP_NOACTIVATE;
  }
  if (!(wp.flags & SWP_NOSENDCHANGING)) SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
  // This clamp comes after the message because the handler may have written a negative size into
  // wp.
  if (wp.cx < 0) wp.cx = 0;
  if (wp.cy < 0) wp.cy = 0;

  RECT newWindow, oldWindow, oldClient;
  {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return FALSE;
    POINT o = ParentOrigin(w);
    // The old rectangles are read only now, since the handler may itself have moved the window.
    oldWindow = w->rcWindow;
    oldClient = w->rcClient;
    // The request is relative to the parent's origin. With an origin of (100, 50), x 10, y 20, cx
    // 200 and cy 80 give {110, 70, 310, 150}.
    newWindow = RECT{o.x + wp.x, o.y + wp.y, o.x + wp.x + wp.cx, o.y + wp.y + wp.cy};
  }
  bool sized = (newWindow.right - newWindow.left) != (oldWindow.right - oldWindow.left) ||
               (newWindow.bottom - newWindow.top) != (oldWindow.bottom - oldWindow.top);
  bool moved = newWindow.left != oldWindow.left || newWindow.top != oldWindow.top;
  RECT newClient = oldClient;
  if (sized || moved || (wp.flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS nc{};
    POINT o;
    {
      UserGuard lock;
      Wnd* w = FindWnd(hwnd);
      if (!w) return FALSE;
      o = ParentOrigin(w);
    }
    // The window procedure gets the proposed window, the old window and the old client rectangle,
    // all in parent coordinates. It answers by overwriting the first with the new client
    // rectangle, which is then shifted back by the same origin.
    nc.rgrc[0] = newWindow;
    nc.rgrc[1] = oldWindow;
    nc.rgrc[2] = oldClient;
    for (RECT& r : nc.rgrc) OffsetRectBy(r, -o.x, -o.y);
    nc.lppos = &wp;
    SendMessage(hwnd, WM_NCCALCSIZE, TRUE, (LPARAM)&nc);
    newClient = nc.rgrc[0];
    OffsetRectBy(newClient, o.x, o.y);
  }

  bool shown = false, hidden = false, activateShown = false;
  {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return FALSE;
    bool wasVisible = IsReallyVisible(w);
    platform::Region oldArea;
    // Only a child's old area is recorded, in its parent's client coordinates. Top-level windows
    // uncover the screen instead, which is handled by marking the desktop dirty at the end.
    if (wasVisible && w->parent && w->parent != DesktopWnd()) {
      RECT r = oldWindow;
      OffsetRectBy(r, -w->parent->rcClient.left, -w->parent->rcClient.top);
      oldArea = platform::Region(r);
    }
    bool clientSized = (newClient.right - newClient.left) != (oldClient.right - oldClient.left) ||
                       (newClient.bottom - newClient.top) != (oldClient.bottom - oldClient.top);
    bool clientMoved = newClient.left != oldClient.left || newClient.top != oldClient.top;
    if (!clientSized) wp.flags |= SWP_NOCLIENTSIZE;
    if (!clientMoved) wp.flags |= SWP_NOCLIENTMOVE;
    w->rcWindow = newWindow;
    w->rcClient = newClient;
    // Children follow the client area, not the outer frame: if the client's left edge goes from
    // 110 to 130, they all shift by 20 and keep their place inside it.
    MoveTree(w, newClient.left - oldClient.left, newClient.top - oldClient.top);
    // The restore position is recorded only in the normal state. ShowWindow sets the minimise or
    // maximise bit before calling here, which is what keeps the temporary rectangle from replacing
    // it.
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
      POINT o = ParentOrigin(w);
      w->normalRect = newWindow;
      OffsetRectBy(w->normalRect, -o.x, -o.y);
    }
    if (w->surface && sized) w->surface->Resize(newWindow.right - newWindow.left, newWindow.bottom - newWindow.top);
    // A child raised over siblings shows what they covered: those that were above it and now are
    // not are found before and after the restack.
    bool uncoveredBySiblings = false;
    if (!(wp.flags & SWP_NOZORDER)) {
      std::vector<Wnd*> above;
      if (w->parent && w->parent != DesktopWnd())
        for (Wnd* s : w->parent->children) {
          if (s == w) break;
          if (s->style & WS_VISIBLE) above.push_back(s);
        }
      Restack(w, wp.hwndInsertAfter);
      if (!above.empty()) {
        const auto& sib = w->parent->children;
        const auto self = std::find(sib.begin(), sib.end(), w);
        for (Wnd* s : above) {
          RECT overlap;
          // A sibling that is no longer found ahead of w has ended up below it. It matters only if
          // it overlaps the new rectangle, since otherwise it covered nothing of w.
          if (std::find(sib.begin(), self, s) == self && IntersectRect(&overlap, &s->rcWindow, &newWindow))
            uncoveredBySiblings = true;
        }
      }
    }
    if (wp.flags & SWP_SHOWWINDOW) {
      TakeScreenBelow(w);
      w->style |= WS_VISIBLE;
      shown = true;
      activateShown = !(wp.flags & SWP_NOACTIVATE) && w->parent == DesktopWnd();
    }
    if (wp.flags & SWP_HIDEWINDOW) {
      w->style &= ~WS_VISIBLE;
      hidden = true;
    }
    bool nowVisible = IsReallyVisible(w);
    if (!(wp.flags & SWP_NOREDRAW)) {
      // The parent repaints what the window uncovered; the window repaints itself whole when
      // its size, frame or visibility changed, or when as a child it moved inside its parent's pixels.
      if (!oldArea.IsEmpty()) {
        // Only the part no longer covered is left to the parent: a window 100 wide that moves 20
        // to the right leaves a strip 20 wide. If the window is now hidden, nothing is subtracted
        // and the whole old area is repainted.
        if (nowVisible) {
          RECT r = newWindow;
          OffsetRectBy(r, -w->parent->rcClient.left, -w->parent->rcClient.top);
          oldArea.Subtract(platform::Region(r));
        }
        InvalidateWindowArea(w->parent, &oldArea, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      }
      bool childMoved = moved && w->parent != DesktopWnd();
      if (nowVisible && (sized || shown || childMoved || uncoveredBySiblings || (wp.flags & SWP_FRAMECHANGED) ||
                         (!wasVisible && nowVisible)))
        InvalidateWindowArea(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    if (Wnd* top = TopLevelOf(w)) MarkDirty(top);
    // A top-level window that moved, changed size, place in the z-order or visibility uncovers the screen.
    if (w->parent == DesktopWnd() && (sized || moved || shown || hidden || !(wp.flags & SWP_NOZORDER)))
      MarkDirty(DesktopWnd());
  }
  // Activation waits until the guard is released and happens before WM_WINDOWPOSCHANGED. Besides
  // showing, a plain z-order change also activates unless SWP_NOACTIVATE is set, which was forced
  // on for child windows above.
  if (activateShown) ActivateFromShow(hwnd);
  else if (!(wp.flags & SWP_NOACTIVATE) && !shown && !hidden && !(wp.flags & SWP_NOZORDER)) ActivateFromShow(hwnd);
  if (hidden) ActivateAfterHide(hwnd);
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// For a top-level window this also activates, as SWP_NOACTIVATE is not passed; a child is only
// restacked.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

namespace {

// The result is in parent coordinates, as SetWindowPos expects, so the parent's client area is
// first shifted by the origin.
RECT MaximizedRect(Wnd* w) {
  RECT area = w->parent ? w->parent->rcClient : DesktopWnd()->rcClient;
  POINT o = ParentOrigin(w);
  OffsetRectBy(area, -o.x, -o.y);
  // An MDI child's caption goes outside too: its client fills the whole area.
  if (w->exStyle & WS_EX_MDICHILD) {
    AdjustWindowRectEx(&area, w->style, FALSE, w->exStyle);
    return area;
  }
  // The frame lies outside the area, so the client fills it below the caption.
  RECT probe{0, 0, 0, 0};
  // Adjusting an empty rectangle yields the frame's thickness as a negative left edge. With a
  // thickness of 8, an area of {0, 0, 1920, 1080} becomes {-8, -8, 1928, 1088}.
  AdjustWindowRectEx(&probe, w->style & ~WS_CAPTION, FALSE, w->exStyle);
  int f = -probe.left;
  return RECT{area.left - f, area.top - f, area.right + f, area.bottom + f};
}

// The window goes to the bottom left corner of the parent's client area: with a height of 600 and
// cy of 30, it spans 570 to 600.
RECT MinimizedRect(Wnd* w) {
  RECT area = w->parent ? w->parent->rcClient : DesktopWnd()->rcClient;
  int cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
  int h = area.bottom - area.top;
  return RECT{0, h - cy, cx, h};
}

}  // namespace

// The state bits are switched first under the guard, and SetWindowPos then carries out the move.
// The local style keeps the bits from before the switch. The return value is the previous
// visibility, not success.
BOOL ShowWindow(HWND hwnd, int cmd) {
  bool wasVisible;
  DWORD style;
  RECT target{};
  bool placement = false;
  WPARAM sizeKind = SIZE_RESTORED;
  {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return FALSE;
    wasVisible = w->style & WS_VISIBLE;
    style = w->style;
    switch (cmd) {
      case SW_MAXIMIZE:
        // Without this test, a window already in the requested state would be placed again; as it
        // is, the command only shows or activates it.
        if (!(style & WS_MAXIMIZE)) {
          target = MaximizedRect(w);
          w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
          placement = true;
          sizeKind = SIZE_MAXIMIZED;
        }
        break;
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
      case SW_SHOWMINNOACTIVE:
      case SW_FORCEMINIMIZE:
        if (!(style & WS_MINIMIZE)) {
          target = MinimizedRect(w);
          w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
          placement = true;
          sizeKind = SIZE_MINIMIZED;
        }
        break;
      case SW_RESTORE:
      case SW_SHOWNORMAL:
      case SW_SHOWDEFAULT:
        if (style & (WS_MINIMIZE | WS_MAXIMIZE)) {
          target = w->normalRect;
          w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
          placement = true;
        }
        break;
    }
  }
  // A framed top-level window changing state is asked for its limits with the new state already
  // in its style, as the system's own sizing asks (a maximised window says where it goes).
  if (placement && !(style & WS_CHILD) && (style & (WS_THICKFRAME | WS_CAPTION))) {
    MINMAXINFO mmi{};
    mmi.ptMaxPosition = POINT{target.left, target.top};
    mmi.ptMaxSize = POINT{target.right - target.left, target.bottom - target.top};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    // The handler may have destroyed the window, so its handle is tested again after each message
    // sent here.
    if (!IsWindow(hwnd)) return wasVisible;
    // Only maximising takes its rectangle from the answer; minimising and restoring keep the
    // target computed above.
    if (sizeKind == SIZE_MAXIMIZED)
      target = RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                    mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
  }
  bool show = cmd != SW_HIDE;
  if (show != wasVisible) SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if (!IsWindow(hwnd)) return wasVisible;
  // Showing does not change the z-order, so the HWND_TOP passed below is ignored.
  UINT flags = SWP_NOZORDER;
  if (show && !wasVisible) flags |= SWP_SHOWWINDOW;
  if (!show && wasVisible) flags |= SWP_HIDEWINDOW;
  bool activate = cmd == SW_SHOWNORMAL || cmd == SW_SHOW || cmd == SW_SHOWMAXIMIZED || cmd == SW_RESTORE ||
                  cmd == SW_SHOWDEFAULT || cmd == SW_SHOWMINIMIZED;
  if (!activate) flags |= SWP_NOACTIVATE;
  if (placement) {
    // SWP_FRAMECHANGED forces the client area to be recomputed, since the state bits have changed
    // even if the rectangle happens to stay the same.
    SetWindowPos(hwnd, HWND_TOP, target.left, target.top, target.right - target.left, target.bottom - target.top,
                 flags | SWP_FRAMECHANGED);
  } else if (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) {
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE);
  } else if (activate && show) {
    ActivateFromShow(hwnd);
  }
  (void)sizeKind;
  return wasVisible;
}

BOOL ShowOwnedPopups(HWND owner, BOOL show) {
  // Handles are gathered first and used after the guard is released, because ShowWindow sends
  // messages that may reorder the children or destroy a popup. A handle that has died by then just
  // makes ShowWindow return FALSE.
  std::vector<HWND> list;
  {
    UserGuard lock;
    Wnd* o = FindWnd(owner);
    if (!o) return FALSE;
    for (Wnd* w : DesktopWnd()->children)
      if (w->owner == o && (w->style & WS_POPUP)) list.push_back(w->hwnd);
  }
  for (HWND h : list) ShowWindow(h, show ? SW_SHOWNOACTIVATE : SW_HIDE);
  return TRUE;
}

BOOL CloseWindow(HWND hwnd) { return IsWindow(hwnd) ? (ShowWindow(hwnd, SW_MINIMIZE), TRUE) : FALSE; }
BOOL OpenIcon(HWND hwnd) { return IsWindow(hwnd) ? (ShowWindow(hwnd, SW_RESTORE), TRUE) : FALSE; }

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w || !wp) return FALSE;
  wp->flags = 0;
  // Hidden is tested first, so a maximised window that is hidden reports SW_HIDE.
  wp->showCmd = !(w->style & WS_VISIBLE) ? SW_HIDE
                : (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                           : SW_SHOWNORMAL;
  wp->ptMinPosition = POINT{-1, -1};
  wp->ptMaxPosition = POINT{-1, -1};
  wp->rcNormalPosition = w->normalRect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
  if (!wp || !IsWindow(hwnd)) return FALSE;
  {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return FALSE;
    // Storing the rectangle first covers a window that is now minimised or maximised: it is not
    // moved here, but goes there when restored. A normal window is moved at once, before
    // ShowWindow, so that it appears in its new place.
    w->normalRect = wp->rcNormalPosition;
  }
  const RECT& r = wp->rcNormalPosition;
  if (!IsZoomed(hwnd) && !IsIconic(hwnd))
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd, (int)wp->showCmd);
  return TRUE;
}

// Deferred positions are applied in order at the end; there is nothing to gain from batching here.
namespace {
// The HDWP given to callers is a pointer to this list. It is freed by EndDeferWindowPos, or by
// DeferWindowPos when that fails.
struct DeferList {
  std::vector<WINDOWPOS> items;
};
}  // namespace

// The count is only checked for being negative; the list grows as needed, so more windows than
// announced may be added.
HDWP BeginDeferWindowPos(int count) {
  if (count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return (HDWP) new DeferList;
}

HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (!info) return nullptr;
  if (!IsWindow(hwnd)) {
    // A bad window cancels the whole batch: the list is freed and the positions gathered so far
    // are lost, so the caller must not use the old handle again.
    delete (DeferList*)info;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  ((DeferList*)info)->items.push_back(WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags});
  return info;
}

// Each entry goes through the full SetWindowPos, messages included. Its result is ignored, so a
// window destroyed since it was added is passed over and the rest still move. The handle is spent
// afterwards.
BOOL EndDeferWindowPos(HDWP info) {
  if (!info) return FALSE;
  auto* list = (DeferList*)info;
  for (const WINDOWPOS& p : list->items) SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags);
  delete list;
  return TRUE;
}
