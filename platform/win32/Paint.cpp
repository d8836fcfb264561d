// The paint cycle: update regions, WM_ERASEBKGND and WM_PAINT, window DCs, scrolling.
#include <algorithm>
#include <cstring>
#include <vector>

#include "win32/ErrorApi.h"
#include "win32/GdiObjects.h"
#include "win32/LargePages.h"
#include "win32/WinGdi.h"
#include "win32/user/UserState.h"

namespace platform::user {

using platform::Region;

namespace {

RECT ClientBox(const Wnd* w) {
  return RECT{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
}

// A DC that MakeWindowDC made and ReleaseDC has not yet taken back. It keeps the window's handle,
// not a Wnd pointer, because the window may be destroyed while the DC is still open.
struct DcRecord {
  HDC dc;
  HWND hwnd;
  bool paint;
};

// The list is never deleted, so it stays usable while static objects are torn down at exit. Use it
// under the user lock.
std::vector<DcRecord>& OpenDCs() {
  static std::vector<DcRecord>* v = new std::vector<DcRecord>;
  return *v;
}

// Update regions and clips are the same regions as those behind HRGN: taken and handed over whole.
Region RegionOf(HRGN rgn) {
  const gdi::Rgn* r = rgn ? gdi::AsRgn(rgn) : nullptr;
  return r ? r->rgn : Region();
}

// Returns the GDI complexity code of the stored region: none, one rectangle, or several. A handle
// that is not a region gives ERROR and stores nothing.
int StoreRegion(HRGN rgn, const Region& r) {
  gdi::Rgn* to = rgn ? gdi::AsRgn(rgn) : nullptr;
  if (!to) return ERROR;
  to->rgn = r;
  return r.IsEmpty() ? NULLREGION : r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

// Call this under the user lock after changing update, internalPaint or ncPaint. It compares the
// new state with needsPaint and moves the queue's paintCount by one only when the state flips, so
// repeated calls don't count a window twice. A window that PeekWnd no longer finds under its
// handle counts as needing no paint, which takes it out of the count.
void UpdatePaintFlag(Wnd* w) {
  bool needs = (!w->update.IsEmpty() || w->internalPaint || w->ncPaint) && PeekWnd(w->hwnd) == w;
  if (needs == w->needsPaint) return;
  w->needsPaint = needs;
  if (!w->queue) return;
  w->queue->paintCount += needs ? 1 : -1;
  WakeQueue(*w->queue);
}

void MarkDirty(Wnd* w) {
  if (w) w->dirty = true;
}

// Applies the RDW_ flags to one window and then to the children the area touches. clientRgn is in
// w's client coordinates; null means the whole client area. A window that is not really visible is
// left untouched, and so are its children.
void InvalidateWindowArea(Wnd* w, const Region* clientRgn, UINT flags) {
  if (!w || !IsReallyVisible(w)) return;
  Region area = clientRgn ? *clientRgn : Region(ClientBox(w));
  area.Intersect(Region(ClientBox(w)));
  if (flags & RDW_INVALIDATE) {
    if (!area.IsEmpty()) {
      w->update.Union(area);
      if (flags & RDW_ERASE) w->erase = true;
    }
    // A window whose WM_NCCALCSIZE kept a border of its own has a frame to paint as well.
    const RECT &rw = w->rcWindow, &rc = w->rcClient;
    bool ownFrame = rw.left != rc.left || rw.top != rc.top || rw.right != rc.right || rw.bottom != rc.bottom;
    if ((flags & RDW_FRAME) && (w->style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | WS_VSCROLL | WS_HSCROLL) ||
                                (w->exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME)) ||
                                (!(w->style & WS_CHILD) && w->menu) || ownFrame))
      w->ncPaint = true;
  }
  if (flags & RDW_VALIDATE) {
    w->update.Subtract(area);
    // The erase flag belongs to the update region: once nothing is left to update, no background
    // is due either.
    if (w->update.IsEmpty()) w->erase = false;
    if (flags & RDW_NOFRAME) w->ncPaint = false;
  }
  if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
  if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
  UpdatePaintFlag(w);
  // RDW_ALLCHILDREN wins over RDW_NOCHILDREN. With neither flag, a WS_CLIPCHILDREN parent leaves
  // its children alone, as its own drawing is kept off them.
  bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  if (!children) return;
  Region full = clientRgn ? *clientRgn : Region(ClientBox(w));
  for (Wnd* c : w->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    RECT cw = c->rcWindow;
    OffsetRectBy(cw, -w->rcClient.left, -w->rcClient.top);
    Region part = full;
    part.Intersect(Region(cw));
    if (part.IsEmpty()) continue;
    // Moves the region from the parent's client coordinates to the child's. With the parent's
    // client at x 100 and the child's at 130, a left edge of 40 becomes 40 + 100 - 130 = 10.
    part.Offset(w->rcClient.left - c->rcClient.left, w->rcClient.top - c->rcClient.top);
    UINT childFlags = flags & ~RDW_FRAME;
    RECT cc = ClientBox(c);
    Region inClient = part;
    inClient.Intersect(Region(cc));
    // Whatever part of the area falls outside the child's client area lies on its frame, so the
    // frame is asked to repaint too. Otherwise the parent's RDW_FRAME is not passed on.
    if (!(inClient == part) && (flags & RDW_INVALIDATE)) childFlags |= RDW_FRAME;
    InvalidateWindowArea(c, &part, childFlags);
  }
}

// Works out which pixels of w can be drawn, in coordinates of its top-level window's upper left
// corner, the same ones the surface uses. It starts from the client or window rectangle, cuts it
// by the client area of each ancestor on the way up, and takes out covering siblings and, if
// asked, children. A hidden window gives an empty region.
Region VisibleRegion(Wnd* w, bool client, bool clipChildren, bool clipSiblings) {
  Region vis;
  if (!w || !IsReallyVisible(w)) return vis;
  Wnd* top = TopLevelOf(w);
  if (w == DesktopWnd()) top = w;
  POINT base{top->rcWindow.left, top->rcWindow.top};
  RECT r = client ? w->rcClient : w->rcWindow;
  OffsetRectBy(r, -base.x, -base.y);
  vis = Region(r);
  for (Wnd* c = w; c != top && c->parent; c = c->parent) {
    Wnd* p = c->parent;
    RECT pc = p->rcClient;
    OffsetRectBy(pc, -base.x, -base.y);
    vis.Intersect(Region(pc));
    // The caller decides about sibling clipping for w itself; each ancestor follows its own style.
    bool siblings = c == w ? clipSiblings : (c->style & WS_CLIPSIBLINGS) != 0;
    if (!siblings) continue;
    for (Wnd* s : p->children) {
      // The children list runs from front to back here: windows before c cover it, and those after
      // it lie below and take nothing away.
      if (s == c) break;
      if (!(s->style & WS_VISIBLE)) continue;
      RECT sr = s->rcWindow;
      OffsetRectBy(sr, -base.x, -base.y);
      vis.Subtract(Region(sr));
    }
  }
  if (clipChildren) {
    for (Wnd* k : w->children) {
      if (!(k->style & WS_VISIBLE)) continue;
      RECT kr = k->rcWindow;
      OffsetRectBy(kr, -base.x, -base.y);
      vis.Subtract(Region(kr));
    }
  }
  return vis;
}

// A DC on the window's pixels: `client` picks the client or the whole window as its origin.
HDC MakeWindowDC(Wnd* w, bool client, bool clipChildren, bool clipSiblings, const Region* limit, bool paint) {
  Wnd* top = w == DesktopWnd() ? w : TopLevelOf(w);
  // One surface serves a top-level window and its descendants. It is created at the first DC, in
  // the size the window has then.
  if (!top->surface) {
    top->surface = std::make_unique<platform::Surface>();
    top->surface->Resize(top->rcWindow.right - top->rcWindow.left, top->rcWindow.bottom - top->rcWindow.top);
  }
  Region vis = VisibleRegion(w, client, clipChildren, clipSiblings);
  // Where the DC's point 0,0 falls on the surface. A top-level window at 200,100 with a child's
  // client area at 208,130 gives 8,30.
  POINT origin{(client ? w->rcClient.left : w->rcWindow.left) - top->rcWindow.left,
               (client ? w->rcClient.top : w->rcWindow.top) - top->rcWindow.top};
  if (limit) {
    // The limit comes in the DC's own coordinates while vis is in the surface's, so it is shifted
    // by the origin before the two are intersected.
    Region l = *limit;
    l.Offset(origin.x, origin.y);
    vis.Intersect(l);
  }
  HDC dc = platform::CreateSurfaceDC(top->surface.get(), origin, vis, w->hwnd);
  if (dc) OpenDCs().push_back(DcRecord{dc, w->hwnd, paint});
  // Drawing on the screen itself changes no window; drawing in a window is composed again.
  if (top != DesktopWnd()) MarkDirty(top);
  return dc;
}

}  // namespace platform::user

using namespace platform::user;
using platform::Region;

// Works in two locked stages, with the lock released around the messages, since their handlers run
// window code that may invalidate again or destroy the window. That is why the window is looked up
// anew in the second stage. EndPaint must follow to release the DC and show the caret again.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  if (!ps) return nullptr;
  memset(ps, 0, sizeof *ps);
  bool ncPaint;
  {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return nullptr;
    ncPaint = w->ncPaint;
    // Cleared before WM_NCPAINT goes out, so a frame invalidated by the handler itself stays
    // pending and is not lost.
    w->ncPaint = false;
    UpdatePaintFlag(w);
  }
  HideCaret(hwnd);
  if (ncPaint) SendMessage(hwnd, WM_NCPAINT, 1, 0);
  HDC dc;
  bool erase;
  {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return nullptr;
    Region update = w->update;
    erase = w->erase;
    // The region is taken over and emptied before any drawing. An invalidation made while erasing
    // or painting therefore starts a new update and leads to another WM_PAINT.
    w->update.Clear();
    w->erase = false;
    w->internalPaint = false;
    UpdatePaintFlag(w);
    bool clipChildren = w->style & WS_CLIPCHILDREN;
    bool clipSiblings = w->style & WS_CLIPSIBLINGS;
    dc = MakeWindowDC(w, true, clipChildren, clipSiblings, &update, true);
    // With nothing to update, rcPaint keeps the zeros from memset and the DC's clip is empty.
    if (!update.IsEmpty()) ps->rcPaint = update.Bounds();
  }
  ps->hdc = dc;
  ps->fErase = FALSE;
  // A handler that returns 0 did not erase, so fErase tells the painter that the background is
  // still its job.
  if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  ReleaseDC(hwnd, ps->hdc);
  ShowCaret(hwnd);
  return TRUE;
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
  Region limit;
  bool hasLimit = false;
  if (clip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
    limit = RegionOf(clip);
    hasLimit = true;
  }
  // The screen DC draws over what is shown now.
  if (!hwnd || hwnd == GetDesktopWindow()) ComposeScreen();
  UserGuard lock;
  Wnd* w = hwnd ? FindWnd(hwnd) : DesktopWnd();
  if (!w) return nullptr;
  bool client = !(flags & DCX_WINDOW);
  bool clipChildren = (flags & DCX_CLIPCHILDREN) != 0;
  bool clipSiblings = (flags & DCX_CLIPSIBLINGS) != 0;
  // Turns the excluded region into a permitted one: the DC's full box minus the region. If both
  // region flags are given, exclusion wins.
  if (hasLimit && (flags & DCX_EXCLUDERGN)) {
    RECT box = client ? RECT{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top}
                      : RECT{0, 0, w->rcWindow.right - w->rcWindow.left, w->rcWindow.bottom - w->rcWindow.top};
    Region all(box);
    all.Subtract(limit);
    limit = all;
  }
  if (flags & (DCX_INTERSECTUPDATE | DCX_VALIDATE)) {
    Region u = w->update;
    if (hasLimit) u.Intersect(limit);
    // An empty update region still counts as a limit, so the DC then draws nothing at all instead
    // of everything.
    limit = u;
    hasLimit = true;
    if (flags & DCX_VALIDATE) {
      w->update.Clear();
      UpdatePaintFlag(w);
    }
  }
  return MakeWindowDC(w, client, clipChildren, clipSiblings, hasLimit ? &limit : nullptr, false);
}

// Translates the window's clipping styles into DCX_ flags for GetDCEx. The desktop branch calls
// GetDCEx with the lock held, so the user lock has to allow nesting within one thread.
HDC GetDC(HWND hwnd) {
  DWORD flags = 0;
  {
    UserGuard lock;
    Wnd* w = hwnd ? FindWnd(hwnd) : DesktopWnd();
    if (!w) return nullptr;
    // The screen DC draws over every window.
    if (w == DesktopWnd()) return GetDCEx(nullptr, nullptr, 0);
    if (w->style & WS_CLIPCHILDREN) flags |= DCX_CLIPCHILDREN;
    if (w->style & WS_CLIPSIBLINGS) flags |= DCX_CLIPSIBLINGS;
  }
  return GetDCEx(hwnd, nullptr, flags);
}

// Siblings are clipped by the window's style, as for GetDC: an edit's border inside a group box
// made before it (above it, in the template's order) is drawn.
HDC GetWindowDC(HWND hwnd) {
  DWORD flags = DCX_WINDOW;
  {
    UserGuard lock;
    Wnd* w = hwnd ? FindWnd(hwnd) : nullptr;
    if (!w || (w->style & WS_CLIPSIBLINGS)) flags |= DCX_CLIPSIBLINGS;
  }
  return GetDCEx(hwnd, nullptr, flags);
}

bool platform::user::ScreenDCOpen() {
  UserGuard lock;
  const HWND desktop = DesktopWnd()->hwnd;
  const auto& open = OpenDCs();
  return std::any_of(open.begin(), open.end(), [&](const DcRecord& r) { return r.hwnd == desktop; });
}

// The record is found by the DC alone; hwnd plays no part. Returns 0 for a DC that is not open, so
// a second release does nothing.
int ReleaseDC(HWND hwnd, HDC dc) {
  UserGuard lock;
  auto& open = OpenDCs();
  auto it = std::find_if(open.begin(), open.end(), [&](const DcRecord& r) { return r.dc == dc; });
  if (it == open.end()) return 0;
  (void)hwnd;
  // Read before the erase, which invalidates the iterator. The result is null when the window was
  // destroyed in the meantime; the DC is still destroyed then.
  Wnd* w = PeekWnd(it->hwnd);
  open.erase(it);
  platform::DestroySurfaceDC(dc);
  // The window was marked when the DC was made, but a composition may have run since. Marking
  // again brings what was drawn after it to the screen.
  if (w && w != DesktopWnd()) MarkDirty(TopLevelOf(w));
  else if (w) ScreenChanged();
  return 1;
}

// First marks the area under the lock, then, for RDW_UPDATENOW or RDW_ERASENOW, sends the messages
// at once. A region takes precedence over a rectangle; with neither, the whole client area is
// meant. A null hwnd stands for the whole screen.
BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN rgn, UINT flags) {
  Region area;
  bool hasArea = false;
  if (rgn) {
    area = RegionOf(rgn);
    hasArea = true;
  } else if (rect) {
    area = Region(*rect);
    hasArea = true;
  }
  {
    UserGuard lock;
    Wnd* w = hwnd ? FindWnd(hwnd) : DesktopWnd();
    if (!w) return FALSE;
    if (w == DesktopWnd() && !hwnd) {
      // The whole screen: every top-level window.
      for (Wnd* t : w->children) InvalidateWindowArea(t, nullptr, flags | RDW_ALLCHILDREN);
      MarkDirty(w);
    } else {
      InvalidateWindowArea(w, hasArea ? &area : nullptr, flags);
    }
  }
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    std::vector<HWND> order;
    {
      UserGuard lock;
      Wnd* w = hwnd ? FindWnd(hwnd) : DesktopWnd();
      if (!w) return TRUE;
      // Collects handles in depth-first order, parents before children. Pushing children in
      // reverse makes the first one pop first: W with children A (holding A1) and B gives W, A,
      // A1, B. Handles are kept, not pointers, because the messages sent later may destroy
      // windows.
      std::vector<Wnd*> stack{w};
      while (!stack.empty()) {
        Wnd* c = stack.back();
        stack.pop_back();
        if (c != DesktopWnd()) order.push_back(c->hwnd);
        if (flags & RDW_NOCHILDREN) continue;
        for (auto it = c->children.rbegin(); it != c->children.rend(); ++it) stack.push_back(*it);
      }
    }
    for (HWND h : order) {
      bool needs;
      {
        UserGuard lock;
        Wnd* c = PeekWnd(h);
        // Checked just before each send, as an earlier handler may have validated or destroyed
        // this window.
        needs = c && c->needsPaint;
      }
      if (!needs) continue;
      if (flags & RDW_UPDATENOW) {
        SendMessage(h, WM_PAINT, 0, 0);
        UserGuard lock;
        if (Wnd* c = PeekWnd(h)) {
          // One WM_PAINT settles an internal paint request even if the handler never called
          // BeginPaint. An update region it left behind stays pending.
          c->internalPaint = false;
          UpdatePaintFlag(c);
        }
      } else {
        // Erase now: only the background, the paint stays pending.
        HDC dc = GetDCEx(h, nullptr, DCX_INTERSECTUPDATE | DCX_CLIPCHILDREN);
        bool erase;
        {
          UserGuard lock;
          Wnd* c = PeekWnd(h);
          erase = c && c->erase;
          // Cleared before the message, so BeginPaint won't erase a second time. The update region
          // is kept, and WM_PAINT still follows.
          if (c) c->erase = false;
        }
        if (erase) SendMessage(h, WM_ERASEBKGND, (WPARAM)dc, 0);
        ReleaseDC(h, dc);
      }
    }
  }
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
  return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  if (!rgn) return InvalidateRect(hwnd, nullptr, erase);
  return RedrawWindow(hwnd, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

// RDW_NOCHILDREN keeps pending updates of child windows, which would otherwise be validated along
// with the parent.
BOOL ValidateRect(HWND hwnd, LPCRECT rect) { return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN); }

BOOL ValidateRgn(HWND hwnd, HRGN rgn) { return RedrawWindow(hwnd, nullptr, rgn, RDW_VALIDATE | RDW_NOCHILDREN); }

namespace {

// The window's update region, erasing its background first when asked and still due.
bool ReadUpdate(HWND hwnd, BOOL erase, Region* out) {
  bool doErase;
  {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return false;
    *out = w->update;
    doErase = erase && !out->IsEmpty() && w->erase;
  }
  // Carries neither RDW_INVALIDATE nor RDW_VALIDATE, so the marking stage leaves the update region
  // as it is and just the due background is erased. It runs after the lock is released because it
  // sends a message.
  if (doErase) RedrawWindow(hwnd, nullptr, nullptr, RDW_ERASENOW | RDW_NOCHILDREN);
  return true;
}

}  // namespace

// The return value says whether anything is waiting to be painted; rect may be null when that is
// all the caller wants.
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  Region u;
  if (!ReadUpdate(hwnd, erase, &u)) return FALSE;
  if (rect) *rect = u.IsEmpty() ? RECT{0, 0, 0, 0} : u.Bounds();
  return !u.IsEmpty();
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  Region u;
  if (!ReadUpdate(hwnd, erase, &u)) return ERROR;
  return StoreRegion(rgn, u);
}

BOOL UpdateWindow(HWND hwnd) {
  // A null handle has to stop here, since RedrawWindow would take it for the whole screen.
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW);
}

namespace {
HWND g_lockedUpdate = nullptr;  // under the user lock
}  // namespace

HWND platform::user::LockedUpdateWindow() {
  UserGuard lock;
  return g_lockedUpdate;
}

BOOL LockWindowUpdate(HWND hwnd) {
  UserGuard lock;
  if (hwnd == nullptr) {
    g_lockedUpdate = nullptr;
    return TRUE;
  }
  // One window at a time.
  if (g_lockedUpdate != nullptr || FindWnd(hwnd) == nullptr) return FALSE;
  g_lockedUpdate = hwnd;
  return TRUE;
}

// Moves the pixels on the surface, shifts the pending update with them, and works out what was
// exposed, all under the lock; child windows follow once it is released. Returns the complexity of
// the exposed region, or ERROR for an unknown window.
int ScrollWindowEx(HWND hwnd, int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect, HRGN updateRgn,
                   LPRECT updateRect, UINT flags) {
  Region exposed;
  std::vector<std::pair<HWND, POINT>> moveKids;
  {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return ERROR;
    RECT client = ClientBox(w);
    RECT src = scrollRect ? *scrollRect : client;
    Region area(src);
    area.Intersect(Region(client));
    if (clipRect) area.Intersect(Region(*clipRect));
    // Pixels move inside the area where the window is really visible.
    Region vis = VisibleRegion(w, true, (w->style & WS_CLIPCHILDREN) != 0, (w->style & WS_CLIPSIBLINGS) != 0);
    Wnd* top = TopLevelOf(w);
    POINT org{w->rcClient.left - top->rcWindow.left, w->rcClient.top - top->rcWindow.top};
    // From surface coordinates back to client coordinates, to match area.
    vis.Offset(-org.x, -org.y);
    Region movable = area;
    movable.Intersect(vis);
    // Where pixels land: the visible source, shifted and cut to the area. In an area of rows 0 to
    // 100 with dy -10, the rows shift to -10..90 and are cut to 0..90, which leaves 90..100
    // exposed.
    Region dest = movable;
    dest.Offset(dx, dy);
    dest.Intersect(area);
    if (top->surface && !dest.IsEmpty()) {
      platform::Surface& s = *top->surface;
      std::vector<uint32_t> copy;
      // Source and destination usually overlap. Reading from a copy keeps the loop from picking up
      // pixels it has already overwritten.
      platform::AssignLarge(copy, s.pixels.begin(), s.pixels.end());
      for (const RECT& r : dest.Rects())
        for (int y = r.top; y < r.bottom; ++y)
          for (int x = r.left; x < r.right; ++x) {
            // Goes backwards from each target pixel to its source: with dy -10, client row 0 reads
            // row 10. Adding org turns client into surface coordinates.
            int sx = x - dx + org.x, sy = y - dy + org.y, tx = x + org.x, ty = y + org.y;
            if (sx < 0 || sy < 0 || sx >= s.width || sy >= s.height) continue;
            if (tx < 0 || ty < 0 || tx >= s.width || ty >= s.height) continue;
            s.pixels[(size_t)ty * s.width + tx] = copy[(size_t)sy * s.width + sx];
          }
      MarkDirty(top);
    }
    exposed = area;
    // Besides the uncovered strip, this includes spots whose source pixels were hidden or covered
    // and so could not be copied.
    exposed.Subtract(dest);
    // A pending update moves with the pixels it belongs to.
    Region moved = w->update;
    moved.Intersect(area);
    if (!moved.IsEmpty()) {
      // Rows 20 to 30 waiting for paint become rows 10 to 20 with dy -10; what leaves the area is
      // dropped.
      w->update.Subtract(moved);
      moved.Offset(dx, dy);
      moved.Intersect(area);
      w->update.Union(moved);
    }
    if (flags & SW_SCROLLCHILDREN) {
      for (Wnd* c : w->children) {
        POINT o{c->rcWindow.left - w->rcClient.left, c->rcWindow.top - w->rcClient.top};
        // With a scroll rectangle, a child moves only if its upper left corner lies inside it.
        if (!scrollRect || InRect(src, o)) moveKids.emplace_back(c->hwnd, POINT{o.x + dx, o.y + dy});
      }
    }
    if (flags & SW_INVALIDATE) InvalidateWindowArea(w, &exposed, RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0) | RDW_ALLCHILDREN);
  }
  // Done without the lock, because SetWindowPos can send messages to the children.
  for (auto& k : moveKids)
    SetWindowPos(k.first, nullptr, k.second.x, k.second.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (updateRect) *updateRect = exposed.IsEmpty() ? RECT{0, 0, 0, 0} : exposed.Bounds();
  if (updateRgn) StoreRegion(updateRgn, exposed);
  return exposed.IsEmpty() ? NULLREGION : exposed.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect) {
  // Children move along only when the whole client area scrolls.
  UINT flags = SW_INVALIDATE | SW_ERASE | (scrollRect ? 0 : SW_SCROLLCHILDREN);
  return ScrollWindowEx(hwnd, dx, dy, scrollRect, clipRect, nullptr, nullptr, flags) != ERROR;
}
