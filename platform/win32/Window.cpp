// Windows: the handle table, creation and destruction, the tree, text, longs and properties.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "win32/Dialogs.h"
#include "win32/GdiObjects.h"
#include "win32/ErrorApi.h"
#include "win32/user/UserState.h"

namespace platform::user {
namespace {

// Counts the guards this thread holds, nested ones included. CallProc reads it to refuse running a
// window procedure under the lock, so the lock must be taken through UserGuard: locking UserLock()
// directly would leave the count at zero and hide the mistake.
thread_local int t_guardDepth = 0;

// The table owns each Wnd through byHandle, while desktop and the parent, owner and children links
// are plain pointers into it. Erasing an entry frees the window, so those links have to be cleared
// first, as FreeWindow does.
struct WindowTable {
  std::unordered_map<DWORD, std::unique_ptr<Wnd>> byHandle;
  DWORD nextHandle = 0x00010010;
  Wnd* desktop = nullptr;
  int cascade = 0;
};

WindowTable& TheWindowTable() {
  // Allocated once and not deleted, so code that runs during static destruction at exit can still
  // look windows up.
  static WindowTable* t = new WindowTable;
  return *t;
}

HWND NewHandle() {
  // Handles are never reused, so a stale one can never name a newer window; even values, as Windows.
  DWORD v = TheWindowTable().nextHandle;
  TheWindowTable().nextHandle += 2;
  return ValueToHandle<HWND>(v);
}

// Builds the root of the tree by hand, because LinkNew and CreateWindowEx both need a desktop to
// exist already. It gets the first handle, 0x00010010, and keeps no class, parent or surface set
// here.
void MakeDesktop() {
  auto d = std::make_unique<Wnd>();
  d->hwnd = NewHandle();
  d->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  d->rcWindow = d->rcClient = RECT{0, 0, 1920, 1080};
  d->text = "";
  d->created = true;
  // The raw pointer is taken before the next line moves ownership into the table, after which d is
  // null.
  TheWindowTable().desktop = d.get();
  TheWindowTable().byHandle[HandleToValue(d->hwnd)] = std::move(d);
}

}  // namespace

std::recursive_mutex& UserLock() {
  // Recursive, because functions here that hold a guard call others that take one, such as
  // GetTopWindow's callers or IsWindow inside a locked stretch. Like the table, it is not
  // destroyed at exit.
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

UserGuard::UserGuard() {
  UserLock().lock();
  ++t_guardDepth;
}
// Guards nest, so leaving an inner one does not make messages legal. With two guards held the
// depth goes from 2 to 1 here and CallProc still aborts; only the outermost destructor brings it
// to 0.
UserGuard::~UserGuard() {
  --t_guardDepth;
  UserLock().unlock();
}
int UserGuard::Depth() { return t_guardDepth; }

// Looks a handle up without touching the last error, for callers that expect the window may be
// gone. The caller must hold the user lock and drop the pointer when it releases it, since another
// thread or a message handler can free the window afterwards. The desktop is made on first use, so
// even the first lookup sees a complete table.
Wnd* PeekWnd(HWND hwnd) {
  if (!TheWindowTable().desktop) MakeDesktop();
  auto it = TheWindowTable().byHandle.find(HandleToValue(hwnd));
  if (it == TheWindowTable().byHandle.end()) return nullptr;
  return it->second.get();
}

// The variant for API entry points that report failure: an unknown handle sets
// ERROR_INVALID_WINDOW_HANDLE. Use PeekWnd where a missing window is no error.
Wnd* FindWnd(HWND hwnd) {
  Wnd* w = PeekWnd(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

Wnd* DesktopWnd() {
  if (!TheWindowTable().desktop) MakeDesktop();
  return TheWindowTable().desktop;
}

std::vector<Wnd*> AllWindows() {
  std::vector<Wnd*> out;
  // Tree order: parents before their children, siblings top of z-order first.
  std::vector<Wnd*> stack{DesktopWnd()};
  while (!stack.empty()) {
    Wnd* w = stack.back();
    stack.pop_back();
    out.push_back(w);
    // Children are pushed in reverse so that the topmost is popped first. For a desktop with A
    // (children B and C) above D the result is desktop, A, B, C, D.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

// Walks up from the parent of w, so a window is not its own descendant, and a null w gives false.
// SetParent depends on this to refuse cycles and tests the equal case separately.
bool IsDescendant(const Wnd* ancestor, const Wnd* w) {
  for (const Wnd* p = w ? w->parent : nullptr; p; p = p->parent)
    if (p == ancestor) return true;
  return false;
}

// Climbs until the parent is the desktop. A top-level window and the desktop itself come back
// unchanged, and null gives null, which lets FreeWindow and SetParent pass w->parent without a
// check.
Wnd* TopLevelOf(Wnd* w) {
  while (w && w->parent && w->parent != DesktopWnd()) w = w->parent;
  return w;
}

// A window shows only if it and each ancestor up to the desktop carry WS_VISIBLE; one hidden
// parent hides the whole subtree without changing the children's own bits.
bool IsReallyVisible(const Wnd* w) {
  for (; w; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

// Gives the screen position that child coordinates count from. Window rects are stored in screen
// coordinates, so callers add this origin to store and subtract it to report. The desktop has no
// parent and gets 0,0.
POINT ParentOrigin(const Wnd* w) {
  if (!w->parent) return POINT{0, 0};
  return POINT{w->parent->rcClient.left, w->parent->rcClient.top};
}

LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A window procedure can run any code, including calls that destroy windows or wait for another
  // thread that needs this lock. Aborting at once turns a possible deadlock or dangling Wnd
  // pointer into a visible failure at its cause.
  if (t_guardDepth != 0) {
    fprintf(stderr, "window manager: message 0x%04X sent while holding the user lock\n", msg);
    abort();
  }
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

// ---- non-client geometry

namespace {

// The styles are tested from the strongest down and only the first match counts. WS_CAPTION
// includes WS_DLGFRAME, so a captioned window that can't be sized gets the dialog frame, and a
// window that is neither child nor popup has a border even without WS_BORDER.
int FrameWidth(DWORD style, DWORD exStyle) {
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
  if ((style & WS_BORDER) || !(style & (WS_CHILD | WS_POPUP))) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

int CaptionHeight(DWORD style, DWORD exStyle) {
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, and both must be set. A plain test for
  // nonzero would give a caption to a window that has just a border.
  if ((style & WS_CAPTION) != WS_CAPTION) return 0;
  return GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

int EdgeWidth(DWORD exStyle) {
  int e = 0;
  if (exStyle & WS_EX_CLIENTEDGE) e += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) e += GetSystemMetrics(SM_CXBORDER);
  return e;
}

// The window rect minus frame, caption, menu bar and edges (no scroll bars).
RECT InsideFrame(DWORD style, DWORD exStyle, bool hasMenu, RECT r) {
  // The result may be inverted when the rect is smaller than its decorations. AdjustWindowRectEx
  // needs exactly that with its empty probe, so the clamping is left to ClientFromWindow.
  int f = FrameWidth(style, exStyle);
  r.left += f;
  r.right -= f;
  r.top += f;
  r.bottom -= f;
  r.top += CaptionHeight(style, exStyle);
  if (hasMenu) r.top += GetSystemMetrics(SM_CYMENU);
  int e = EdgeWidth(exStyle);
  r.left += e;
  r.right -= e;
  r.top += e;
  r.bottom -= e;
  return r;
}

}  // namespace

RECT ClientFromWindow(const Wnd* w, const RECT& window) {
  bool hasMenu = !(w->style & WS_CHILD) && w->menu;
  // The menu is left out here, because InsideFrame adds a single SM_CYMENU while MenuBarHeight
  // gives the height for this particular window. Passing hasMenu would count the menu twice.
  RECT r = InsideFrame(w->style, w->exStyle, false, window);
  if (hasMenu) r.top += MenuBarHeight(w);
  if (w->style & WS_VSCROLL) r.right -= GetSystemMetrics(SM_CXVSCROLL);
  if (w->style & WS_HSCROLL) r.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  // A window smaller than its frame, caption and scroll bars gets an empty client area instead of
  // a negative one, so widths computed from rcClient don't go below zero here.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Classifies a screen point by peeling the window from the outside in: frame, caption, menu,
// edges, scroll bars. Each test relies on the earlier ones having returned, so their order
// matters. The caller must hold the lock, since w is used throughout.
LRESULT DefaultHitTest(Wnd* w, POINT p) {
  const RECT& wr = w->rcWindow;
  if (!InRect(wr, p)) return HTNOWHERE;
  // A minimized window counts as caption all over, and this must come before the client test so
  // that its rcClient is not consulted.
  if (w->style & WS_MINIMIZE) return HTCAPTION;
  if (InRect(w->rcClient, p)) return HTCLIENT;
  DWORD style = w->style, ex = w->exStyle;
  int frame = FrameWidth(style, ex);
  RECT inner{wr.left + frame, wr.top + frame, wr.right - frame, wr.bottom - frame};
  if (!InRect(inner, p)) {
    if (!(style & WS_THICKFRAME)) return HTBORDER;
    // Corners reach along the frame beyond its thickness to make diagonal sizing easier to grab.
    // With a frame of 4 and SM_CXSIZE of 18 the corner is 22, so on a window at 0,0 both the point
    // 15,2 and the point 2,15 give HTTOPLEFT.
    int corner = GetSystemMetrics(SM_CXSIZE) + frame;
    bool left = p.x < inner.left, right = p.x >= inner.right;
    bool top = p.y < inner.top, bottom = p.y >= inner.bottom;
    if (top || bottom) {
      if (p.x < wr.left + corner) return top ? HTTOPLEFT : HTBOTTOMLEFT;
      if (p.x >= wr.right - corner) return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
      return top ? HTTOP : HTBOTTOM;
    }
    if (p.y < wr.top + corner) return left ? HTTOPLEFT : HTTOPRIGHT;
    if (p.y >= wr.bottom - corner) return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
    return left ? HTLEFT : (right ? HTRIGHT : HTBORDER);
  }
  int caption = CaptionHeight(style, ex);
  if (caption && p.y < inner.top + caption) {
    bool tool = ex & WS_EX_TOOLWINDOW;
    int bw = GetSystemMetrics(tool ? SM_CXSMSIZE : SM_CXSIZE) - 2;
    if (style & WS_SYSMENU) {
      if (!tool && !(ex & WS_EX_DLGMODALFRAME) && p.x < inner.left + caption - 1) return HTSYSMENU;
      // Buttons are measured leftwards from the inner right edge. With inner.right at 300 and
      // SM_CXSIZE of 18, bw is 16: close covers 282 to 297, then after a gap of 2 maximize covers
      // 264 to 279 and minimize 248 to 263. Code that draws the caption has to use the same
      // numbers.
      int x = inner.right - 2;
      if (p.x >= x - bw && p.x < x) return HTCLOSE;
      x -= bw + 2;
      // Having either box reserves both slots, so minimize keeps its place when maximize is
      // absent. The help button takes the slot next to close only when this branch is not taken.
      if (!tool && (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX))) {
        if (p.x >= x - bw && p.x < x) return HTMAXBUTTON;
        x -= bw;
        if (p.x >= x - bw && p.x < x) return HTMINBUTTON;
      } else if (ex & WS_EX_CONTEXTHELP) {
        if (p.x >= x - bw && p.x < x) return HTHELP;
      }
    }
    return HTCAPTION;
  }
  int menuTop = inner.top + caption;
  if (!(style & WS_CHILD) && w->menu && p.y < menuTop + MenuBarHeight(w)) return HTMENU;
  RECT edge = InsideFrame(style, ex, !(style & WS_CHILD) && w->menu, wr);
  // InsideFrame has already added one SM_CYMENU, so only the difference to the real height is
  // added. With a menu bar of 40 and SM_CYMENU of 20, edge.top moves down by another 20.
  if (!(style & WS_CHILD) && w->menu) edge.top += MenuBarHeight(w) - GetSystemMetrics(SM_CYMENU);
  if (!InRect(edge, p)) return HTBORDER;
  // Within the edges but past the client area lies a scroll bar: vertical ones sit on the right,
  // horizontal ones at the bottom. A point past both is the corner where the two bars meet.
  bool inV = (style & WS_VSCROLL) && p.x >= w->rcClient.right;
  bool inH = (style & WS_HSCROLL) && p.y >= w->rcClient.bottom;
  if (inV && inH) return HTGROWBOX;
  if (inV) return HTVSCROLL;
  if (inH) return HTHSCROLL;
  return HTNOWHERE;
}

}  // namespace platform::user

using namespace platform::user;

// Grows a wanted client rect to the window rect that holds it, by running an empty rect through
// InsideFrame and applying the shifts in reverse. With a frame of 4 and a caption of 20 the probe
// becomes 4,24,-4,-4, so left drops by 4, top by 24, and right and bottom grow by 4. Scroll bars
// are not counted, and a menu counts as one row.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  RECT probe{0, 0, 0, 0};
  RECT inner = InsideFrame(style, exStyle, menu, probe);
  rect->left += probe.left - inner.left;
  rect->top += probe.top - inner.top;
  rect->right += probe.right - inner.right;
  rect->bottom += probe.bottom - inner.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// ---- creation

namespace {

// Sends WM_PARENTNOTIFY up the chain of parents until a window that asked not to hear from its children.
void NotifyParents(HWND hwnd, UINT event) {
  HWND cur = hwnd;
  for (;;) {
    HWND parent;
    WPARAM wp;
    {
      UserGuard lock;
      Wnd* w = PeekWnd(cur);
      if (!w || !(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY) || !w->parent ||
          w->parent == DesktopWnd())
        return;
      parent = w->parent->hwnd;
      // The id comes from the window the event is about, not from the level reached in the climb.
      // For WM_CREATE (1) from a child with id 5, each parent gets wParam 0x00050001; if that
      // window is gone the id is 0.
      Wnd* me = PeekWnd(hwnd);
      wp = MAKEWPARAM(event, me ? (WORD)me->id : 0);
      cur = parent;
    }
    SendMessage(parent, WM_PARENTNOTIFY, wp, (LPARAM)hwnd);
  }
}

// Reports the client area, not the window rect: its size, and its corner relative to the parent's
// client area. With a parent client at 100,50 and a child client at 110,70, WM_MOVE carries 10,20.
// All values are gathered under the lock first, so the WM_SIZE handler can move or destroy the
// window without affecting the WM_MOVE values.
void SendSizeAndMove(HWND hwnd) {
  LPARAM size, pos;
  WPARAM kind;
  {
    UserGuard lock;
    Wnd* w = PeekWnd(hwnd);
    if (!w) return;
    POINT o = ParentOrigin(w);
    size = MAKELPARAM(w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top);
    pos = MAKELPARAM(w->rcClient.left - o.x, w->rcClient.top - o.y);
    kind = (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
  }
  SendMessage(hwnd, WM_SIZE, kind, size);
  SendMessage(hwnd, WM_MOVE, 0, pos);
}

// Takes the window out of its parent's child list but leaves w->parent set. FreeWindow and
// SetParent both read it afterwards to mark the old top-level window dirty.
void Unlink(Wnd* w) {
  if (w->parent) {
    auto& sib = w->parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
  }
}

// Inserts among siblings: children at the bottom (so the first control made is first in tab
// order), top-level windows at the top of their band.
void LinkNew(Wnd* w, Wnd* parent) {
  w->parent = parent;
  auto& sib = parent->children;
  if (parent != DesktopWnd()) {
    sib.push_back(w);
    return;
  }
  auto it = sib.begin();
  // Topmost windows form a band at the front of the desktop's list. A new ordinary window goes
  // just behind that band, and a topmost one goes to the very front.
  if (!(w->exStyle & WS_EX_TOPMOST))
    while (it != sib.end() && ((*it)->exStyle & WS_EX_TOPMOST)) ++it;
  sib.insert(it, w);
}

// Removes every reference to the window and then frees it; w is dangling on return. The caller
// holds the lock and has dealt with the children, since their parent pointers are not cleared
// here.
void FreeWindow(Wnd* w) {
  // Unlinked first, so the AllWindows walk below no longer reaches this window.
  Unlink(w);
  for (Wnd* other : AllWindows()) {
    // An owner pointer left behind would dangle. lastActivePopup is a handle and so could not
    // dangle, but it is cleared as well.
    if (other->owner == w) other->owner = nullptr;
    if (other->lastActivePopup == w->hwnd) other->lastActivePopup = nullptr;
  }
  // The pending paint state is emptied before UpdatePaintFlag, so the window is not counted as
  // still waiting for a paint. Both steps need w alive and so precede the erase.
  if (w->update.IsEmpty() == false || w->internalPaint) {
    w->update.Clear();
    w->internalPaint = false;
  }
  UpdatePaintFlag(w);
  if (w->cls) w->cls->windows--;
  if (Wnd* top = TopLevelOf(w->parent)) MarkDirty(top);
  TheWindowTable().byHandle.erase(HandleToValue(w->hwnd));
}

}  // namespace

// Creates in two phases: the Wnd is built and entered in the table under the lock, then the hooks
// and creation messages run without it. After each of those the window may be gone, so later steps
// look it up again by handle and give null if it is missing.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND hwndParent, HMENU menu, HINSTANCE inst, LPVOID param) {
  HWND hwnd;
  CREATESTRUCT cs{};
  std::string nameCopy = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
  // The standard controls exist from the start, as on Windows; registered outside the lock.
  platform::RegisterControlClasses();
  {
    UserGuard lock;
    WndClass* cls = FindClass(className, inst);
    if (!cls) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    Wnd* parent = DesktopWnd();
    Wnd* owner = nullptr;
    // HWND_MESSAGE is treated as no parent: the window becomes an ordinary top-level one, or with
    // WS_CHILD is refused just below.
    if (hwndParent == HWND_MESSAGE) hwndParent = nullptr;
    if (hwndParent) {
      Wnd* p = FindWnd(hwndParent);
      if (!p) return nullptr;
      // The same argument means two things. For WS_CHILD it is the parent in the tree; otherwise
      // the window hangs under the desktop and the argument names an owner, raised to its
      // top-level window. Passing a button on a dialog as the parent of a popup makes the dialog
      // the owner.
      if (style & WS_CHILD) parent = p;
      else owner = (p == DesktopWnd()) ? nullptr : TopLevelOf(p);
    } else if (style & WS_CHILD) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    auto owned = std::make_unique<Wnd>();
    Wnd* w = owned.get();
    w->hwnd = NewHandle();
    w->queue = ThisQueue();
    w->cls = cls;
    // Counted here and given back in FreeWindow. No path between this line and the table entry
    // returns early, so the count stays paired.
    cls->windows++;
    if (!(style & WS_CHILD)) {
      style |= WS_CLIPSIBLINGS;
      if (!(style & WS_POPUP)) style |= WS_CAPTION;
    }
    if ((exStyle & WS_EX_DLGMODALFRAME) || (style & (WS_DLGFRAME | WS_THICKFRAME))) exStyle |= WS_EX_WINDOWEDGE;
    // The window starts hidden and restored whatever was asked for. The local style keeps those
    // bits, both for the CREATESTRUCT and for the ShowWindow calls at the end, which need to see a
    // real change of state.
    w->style = style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
    w->exStyle = exStyle;
    w->owner = owner;
    w->proc = cls->proc;
    w->inst = inst;
    w->extra.assign((size_t)cls->wndExtra, 0);
    // One argument serves as control id for a child and as menu handle for other windows.
    // DestroyTree makes the same distinction, so that an id is not destroyed as if it were a menu.
    if (style & WS_CHILD) w->id = (LONG_PTR)menu;
    else w->menu = menu;

    // Default placement: cascaded overlapped windows, popups at the origin.
    RECT screen = DesktopWnd()->rcClient;
    if (!(style & (WS_CHILD | WS_POPUP))) {
      int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
      // CW_USEDEFAULT in x overrides y as well. The counter steps windows down and right by a
      // caption plus frame height and wraps after eight, so the ninth such window is back at the
      // corner of the screen.
      if (x == CW_USEDEFAULT) {
        int n = TheWindowTable().cascade++ % 8;
        x = screen.left + n * step;
        y = screen.top + n * step;
      }
      // The default size is three quarters of the desktop, 1440 by 810 on the 1920 by 1080 one
      // made here; the given height is ignored in that case.
      if (width == CW_USEDEFAULT) {
        width = (screen.right - screen.left) * 3 / 4;
        height = (screen.bottom - screen.top) * 3 / 4;
      }
    } else {
      if (x == CW_USEDEFAULT) x = y = 0;
      if (width == CW_USEDEFAULT) width = height = 0;
    }
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    LinkNew(w, parent);
    // Read after LinkNew, since it depends on w->parent. The x and y given are relative to the
    // parent's client area, while rcWindow and rcClient hold screen coordinates and normalRect
    // keeps the relative ones.
    POINT o = ParentOrigin(w);
    w->rcWindow = RECT{o.x + x, o.y + y, o.x + x + width, o.y + y + height};
    w->rcClient = ClientFromWindow(w, w->rcWindow);
    w->normalRect = RECT{x, y, x + width, y + height};
    // Only windows directly under the desktop own a surface; SetParent keeps to the same rule when
    // a window changes level.
    if (parent == DesktopWnd()) {
      w->surface = std::make_unique<platform::Surface>();
      w->surface->Resize(width, height);
    }
    hwnd = w->hwnd;
    TheWindowTable().byHandle[HandleToValue(hwnd)] = std::move(owned);

    // Filled with the adjusted values, so handlers see the resolved position and size instead of
    // CW_USEDEFAULT. The struct lives in this stack frame, so pointers to it are good only until
    // creation returns.
    cs.lpCreateParams = param;
    cs.hInstance = inst;
    cs.hMenu = menu;
    cs.hwndParent = hwndParent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = (LONG)style;
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
  }

  // The window is already in the table and linked, so giving up means a full DestroyWindow, with
  // its messages. A handler may have destroyed it already, hence the check.
  auto fail = [&]() -> HWND {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    return nullptr;
  };
  // A nonzero answer from the hook cancels the creation before the window's own procedure has seen
  // the first message.
  if (HasHooks(WH_CBT)) {
    CBT_CREATEWND cbt{&cs, HWND_TOP};
    if (CallHooks(WH_CBT, HCBT_CREATEWND, (WPARAM)hwnd, (LPARAM)&cbt)) return fail();
  }
  if (!(style & WS_CHILD) && (style & (WS_THICKFRAME | WS_CAPTION))) {
    MINMAXINFO mmi{};
    mmi.ptMaxSize = POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  }
  if (!SendMessage(hwnd, WM_NCCREATE, 0, (LPARAM)&cs)) return fail();
  {
    UserGuard lock;
    Wnd* w = PeekWnd(hwnd);
    if (!w) return nullptr;
    w->created = true;
  }
  {
    NCCALCSIZE_PARAMS nc{};
    RECT wr;
    {
      UserGuard lock;
      Wnd* w = PeekWnd(hwnd);
      if (!w) return nullptr;
      POINT o = ParentOrigin(w);
      wr = w->rcWindow;
      // WM_NCCALCSIZE works in the parent's client coordinates, so the screen rect is shifted on
      // the way in and the result shifted back below. With a parent client at 100,50, a child at
      // screen 110,70 is passed as 10,20.
      OffsetRectBy(wr, -o.x, -o.y);
    }
    nc.rgrc[0] = wr;
    SendMessage(hwnd, WM_NCCALCSIZE, FALSE, (LPARAM)&nc.rgrc[0]);
    UserGuard lock;
    Wnd* w = PeekWnd(hwnd);
    if (!w) return nullptr;
    // The origin is read again instead of reused, because the parent may have moved while the
    // message was handled.
    POINT o = ParentOrigin(w);
    w->rcClient = nc.rgrc[0];
    OffsetRectBy(w->rcClient, o.x, o.y);
  }
  // WM_CREATE refuses with -1, whereas WM_NCCREATE above refuses with zero.
  if (SendMessage(hwnd, WM_CREATE, 0, (LPARAM)&cs) == -1) return fail();
  if (!IsWindow(hwnd)) return nullptr;
  SendSizeAndMove(hwnd);
  NotifyParents(hwnd, WM_CREATE);
  if (!IsWindow(hwnd)) return nullptr;
  if (style & WS_VISIBLE) {
    int cmd = (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
    ShowWindow(hwnd, cmd);
  } else if (style & (WS_MAXIMIZE | WS_MINIMIZE)) {
    // An invisible window asked for as maximized or minimized is put into that state and then
    // hidden, since those bits were stripped from the stored style.
    ShowWindow(hwnd, (style & WS_MAXIMIZE) ? SW_MAXIMIZE : SW_MINIMIZE);
    ShowWindow(hwnd, SW_HIDE);
  }
  return IsWindow(hwnd) ? hwnd : nullptr;
}

// ---- destruction

namespace {

// Tears down one window and everything below it. WM_DESTROY goes from parent to children and
// WM_NCDESTROY from children to parent, so a parent can still reach its children in the first and
// finds them gone by the second. The lock is taken in short stretches around the messages.
void DestroyTree(HWND hwnd) {
  std::vector<HWND> kids;
  {
    UserGuard lock;
    Wnd* w = PeekWnd(hwnd);
    if (!w) return;
    // Makes a DestroyWindow call from within this window's own handlers return at once instead of
    // starting a second teardown.
    w->destroying = true;
  }
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  // A child's WM_DESTROY may hand its own children up to this window (a dock bar gives its bars
  // back to the frame); they go too, as under Windows, which empties the child list to its end.
  std::vector<HWND> done;
  // Repeats until a pass finds no child that has not been handled. With children A and B, where A
  // hands its child C up during WM_DESTROY, the first pass takes A and B and the second takes C.
  // The done list ensures that a handle is tried just once, so a child that stays in the list
  // can't keep the loop running.
  for (;;) {
    kids.clear();
    {
      UserGuard lock;
      Wnd* w = PeekWnd(hwnd);
      if (!w) return;
      for (Wnd* c : w->children)
        if (std::find(done.begin(), done.end(), c->hwnd) == done.end()) kids.push_back(c->hwnd);
    }
    if (kids.empty()) break;
    for (HWND k : kids) {
      done.push_back(k);
      DestroyTree(k);
    }
  }
  // Timers, input state, hot keys, the caret and the system menu are keyed by handle outside the
  // Wnd. They are dropped before WM_NCDESTROY, while the handle still names a window.
  RemoveWindowTimers(hwnd);
  ForgetWindowInput(hwnd);
  ForgetWindowHotKeys(hwnd);
  ForgetWindowCaret(hwnd);
  ForgetSystemMenu(hwnd);
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  HMENU menu = nullptr;
  {
    UserGuard lock;
    Wnd* w = PeekWnd(hwnd);
    if (!w) return;
    if (!(w->style & WS_CHILD)) menu = w->menu;
    FreeWindow(w);
  }
  // Destroyed after FreeWindow, so no live window still holds the handle, and with the lock
  // released.
  if (menu) DestroyWindowMenu(menu);
}

}  // namespace

// Checks and announces the destruction, hides the window, destroys the windows it owns and leaves
// the rest to DestroyTree. Only the thread whose queue the window belongs to may do this, and the
// desktop is refused. If a handler along the way has already destroyed the window, the result is
// still TRUE.
BOOL DestroyWindow(HWND hwnd) {
  bool child, visible;
  std::vector<HWND> owned;
  {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return FALSE;
    if (w == DesktopWnd()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (w->queue != ThisQueue()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // Success, not failure: a handler that calls DestroyWindow on a window already on its way out
    // gets what it asked for.
    if (w->destroying) return TRUE;
    child = w->style & WS_CHILD;
    visible = w->style & WS_VISIBLE;
  }
  if (HasHooks(WH_CBT) && CallHooks(WH_CBT, HCBT_DESTROYWND, (WPARAM)hwnd, 0)) return FALSE;
  if (child) NotifyParents(hwnd, WM_DESTROY);
  if (!IsWindow(hwnd)) return TRUE;
  // Hidden before the teardown, while the window and its tree are still whole.
  if (visible)
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  {
    UserGuard lock;
    Wnd* w = PeekWnd(hwnd);
    if (!w) return TRUE;
    // Owned windows are siblings under the desktop, so DestroyTree would not reach them. They are
    // collected as handles first, because destroying one runs handlers that can change the list.
    for (Wnd* other : AllWindows())
      if (other->owner == w) owned.push_back(other->hwnd);
  }
  for (HWND o : owned) DestroyWindow(o);
  DestroyTree(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (!hwnd) return FALSE;
  UserGuard lock;
  Wnd* w = PeekWnd(hwnd);
  return w != nullptr;
}

// ---- the tree

HWND GetDesktopWindow() {
  UserGuard lock;
  return DesktopWnd()->hwnd;
}

// Gives the parent for a child and the owner for a popup. An overlapped window gets null even if
// it has an owner, and a child directly under the desktop also gets null.
HWND GetParent(HWND hwnd) {
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return w->parent && w->parent != DesktopWnd() ? w->parent->hwnd : nullptr;
  if (w->style & WS_POPUP) return w->owner ? w->owner->hwnd : nullptr;
  return nullptr;
}

// Unlike GetParent, GA_PARENT follows the tree alone: it reports the desktop for a top-level
// window and ignores owners. GA_ROOTOWNER climbs to the top level first and then along the owners.
HWND GetAncestor(HWND hwnd, UINT flags) {
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w || w == DesktopWnd()) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent ? w->parent->hwnd : nullptr;
    case GA_ROOT: return TopLevelOf(w)->hwnd;
    case GA_ROOTOWNER: {
      Wnd* r = TopLevelOf(w);
      while (r->owner) r = r->owner;
      return r->hwnd;
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

// Moves a window with its whole subtree under another parent, or under the desktop for null, and
// returns the former parent. The style bits are left as they are; a caller that wants WS_CHILD
// changed has to do so itself.
HWND SetParent(HWND child, HWND newParent) {
  HWND old;
  bool visible;
  {
    UserGuard lock;
    Wnd* w = FindWnd(child);
    if (!w) return nullptr;
    Wnd* p = newParent ? FindWnd(newParent) : DesktopWnd();
    // A window can't go under itself or one of its own descendants: the loops that climb parent
    // pointers would then not end. When p is null FindWnd has already set the error.
    if (!p || p == w || IsDescendant(w, p)) {
      if (p) SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    old = w->parent ? w->parent->hwnd : nullptr;
    visible = w->style & WS_VISIBLE;
    // The old parent repaints the place the window leaves.
    if (visible && w->parent && w->parent != DesktopWnd() && IsReallyVisible(w)) {
      RECT r = w->rcWindow;
      OffsetRectBy(r, -w->parent->rcClient.left, -w->parent->rcClient.top);
      platform::Region left(r);
      InvalidateWindowArea(w->parent, &left, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    // The window keeps its position relative to its parent's client area.
    POINT oldO = ParentOrigin(w);
    Unlink(w);
    if (Wnd* top = TopLevelOf(w->parent)) MarkDirty(top);
    w->parent = p;
    // The window goes to the top of its new siblings, unlike LinkNew, which puts a new child at
    // the bottom.
    p->children.insert(p->children.begin(), w);
    POINT newO = ParentOrigin(w);
    // Rects are kept in screen coordinates, so the whole subtree shifts by the difference of the
    // two origins. Moving from a parent client at 100,100 to one at 300,50 adds 200 and -50 to
    // each rect.
    LONG dx = newO.x - oldO.x, dy = newO.y - oldO.y;
    std::vector<Wnd*> stack{w};
    while (!stack.empty()) {
      Wnd* c = stack.back();
      stack.pop_back();
      OffsetRectBy(c->rcWindow, dx, dy);
      OffsetRectBy(c->rcClient, dx, dy);
      for (Wnd* k : c->children) stack.push_back(k);
    }
    bool topLevel = p == DesktopWnd();
    // A window that becomes top-level needs its own surface at its present size, and one that
    // becomes a child gives its surface up.
    if (topLevel && !w->surface) {
      w->surface = std::make_unique<platform::Surface>();
      w->surface->Resize(w->rcWindow.right - w->rcWindow.left, w->rcWindow.bottom - w->rcWindow.top);
    } else if (!topLevel) {
      w->surface.reset();
    }
  }
  if (visible) RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  UserGuard lock;
  return old == DesktopWnd()->hwnd ? DesktopWnd()->hwnd : old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w) return nullptr;
  auto sibIndex = [&](Wnd* x) -> int {
    if (!x->parent) return -1;
    auto& s = x->parent->children;
    return (int)(std::find(s.begin(), s.end(), x) - s.begin());
  };
  switch (cmd) {
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front()->hwnd;
    case GW_OWNER: return w->owner ? w->owner->hwnd : nullptr;
    case GW_HWNDFIRST:
      return w->parent ? w->parent->children.front()->hwnd : w->hwnd;
    case GW_HWNDLAST:
      return w->parent ? w->parent->children.back()->hwnd : w->hwnd;
    case GW_HWNDNEXT: {
      if (!w->parent) return nullptr;
      size_t i = (size_t)sibIndex(w) + 1;
      return i < w->parent->children.size() ? w->parent->children[i]->hwnd : nullptr;
    }
    case GW_HWNDPREV: {
      if (!w->parent) return nullptr;
      int i = sibIndex(w) - 1;
      return i >= 0 ? w->parent->children[(size_t)i]->hwnd : nullptr;
    }
    // Takes the first match from the top of the z-order, and null when the window owns no popup
    // that is both visible and enabled.
    case GW_ENABLEDPOPUP:
      for (Wnd* o : DesktopWnd()->children)
        if (o->owner == w && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) return o->hwnd;
      return nullptr;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HWND GetTopWindow(HWND hwnd) {
  if (!hwnd) hwnd = GetDesktopWindow();
  return GetWindow(hwnd, GW_CHILD);
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

HWND GetLastActivePopup(HWND hwnd) {
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w) return nullptr;
  // The popup is remembered by handle, so one that has since been destroyed is simply not found.
  // In that case, or if it is hidden or disabled, the window itself is the answer.
  Wnd* p = w->lastActivePopup ? PeekWnd(w->lastActivePopup) : nullptr;
  return p && (p->style & WS_VISIBLE) && !(p->style & WS_DISABLED) ? p->hwnd : hwnd;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  UserGuard lock;
  Wnd* p = PeekWnd(parent);
  Wnd* w = PeekWnd(hwnd);
  if (!p || !w) return FALSE;
  // Only a chain of child windows counts, as on Windows.
  for (Wnd* c = w; c && (c->style & WS_CHILD); c = c->parent)
    if (c->parent == p) return TRUE;
  return FALSE;
}

HWND GetDlgItem(HWND dlg, int id) {
  UserGuard lock;
  Wnd* w = FindWnd(dlg);
  if (!w) return nullptr;
  // Looks at direct children only. If several share an id, the one highest in the z-order wins.
  for (Wnd* c : w->children)
    if ((int)c->id == id) return c->hwnd;
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w || !(w->style & WS_CHILD)) return 0;
  return (int)w->id;
}

namespace {

// A null class or title matches everything. The class may be an atom, compared by number, or a
// name, compared without regard to case, while the title must match exactly.
bool NameMatches(const Wnd* w, LPCSTR className, LPCSTR windowName) {
  if (className) {
    if (IS_INTRESOURCE(className)) {
      if (w->cls->atom != (ATOM)(ULONG_PTR)className) return false;
    } else if (strcasecmp(w->cls->name.c_str(), className) != 0) {
      return false;
    }
  }
  if (windowName && w->text != windowName) return false;
  return true;
}

// Enumeration works on a snapshot, so windows made or destroyed by the callback don't upset it.
std::vector<HWND> Snapshot(const std::vector<Wnd*>& list) {
  std::vector<HWND> out;
  for (Wnd* w : list) out.push_back(w->hwnd);
  return out;
}

// Calls back without the lock, which lets the callback send messages or destroy windows. Handles
// that have died since the snapshot are skipped, and a callback returning zero ends the run with
// FALSE. An empty list gives TRUE.
BOOL RunEnum(const std::vector<HWND>& list, WNDENUMPROC proc, LPARAM lParam) {
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

}  // namespace

HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  UserGuard lock;
  Wnd* p = parent ? FindWnd(parent) : DesktopWnd();
  if (!p) return nullptr;
  bool started = childAfter == nullptr;
  for (Wnd* c : p->children) {
    if (!started) {
      // The search begins with the sibling after childAfter. If that handle is not a direct child
      // of the parent, the search does not start and the result is null.
      started = c->hwnd == childAfter;
      continue;
    }
    if (NameMatches(c, className, windowName)) return c->hwnd;
  }
  return nullptr;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) { return FindWindowEx(nullptr, nullptr, className, windowName); }

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> list;
  {
    UserGuard lock;
    list = Snapshot(DesktopWnd()->children);
  }
  return RunEnum(list, proc, lParam);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> list;
  {
    UserGuard lock;
    Wnd* p = parent ? FindWnd(parent) : DesktopWnd();
    if (!p) return FALSE;
    // Every descendant, depth first: a child is followed by its own children.
    std::vector<Wnd*> order;
    // Seeded in reverse, like the pushes below, so the topmost child is popped first. The parent
    // itself is not part of the result.
    std::vector<Wnd*> stack(p->children.rbegin(), p->children.rend());
    while (!stack.empty()) {
      Wnd* w = stack.back();
      stack.pop_back();
      order.push_back(w);
      for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) stack.push_back(*it);
    }
    list = Snapshot(order);
  }
  return RunEnum(list, proc, lParam);
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> list;
  {
    UserGuard lock;
    for (Wnd* w : DesktopWnd()->children)
      if (w->queue && w->queue->threadId == threadId) list.push_back(w->hwnd);
  }
  return RunEnum(list, proc, lParam);
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w) return 0;
  if (processId) *processId = 1;
  return w->queue ? w->queue->threadId : 0;
}

BOOL IsWindowVisible(HWND hwnd) {
  UserGuard lock;
  Wnd* w = PeekWnd(hwnd);
  return w && IsReallyVisible(w);
}

BOOL IsWindowEnabled(HWND hwnd) {
  UserGuard lock;
  Wnd* w = PeekWnd(hwnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd) {
  UserGuard lock;
  Wnd* w = PeekWnd(hwnd);
  return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
  UserGuard lock;
  Wnd* w = PeekWnd(hwnd);
  return w && (w->style & WS_MAXIMIZE);
}

// Returns whether the window was disabled before, not whether the call succeeded. If the state is
// already as asked, no message is sent.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool wasDisabled;
  {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return FALSE;
    wasDisabled = w->style & WS_DISABLED;
    if (wasDisabled == !enable) return wasDisabled;
    if (enable) w->style &= ~WS_DISABLED;
  }
  if (!enable) {
    // Sent while the window is still enabled, so it can end a drag or other mode first. The
    // disabled bit follows, then the loss of focus, and WM_ENABLE comes last, when the new state
    // is in place.
    SendMessage(hwnd, WM_CANCELMODE, 0, 0);
    {
      UserGuard lock;
      if (Wnd* w = PeekWnd(hwnd)) w->style |= WS_DISABLED;
    }
    // A disabled window loses the focus, as does any child of it.
    HWND focus = GetFocus();
    if (focus && (focus == hwnd || IsChild(hwnd, focus))) SetFocus(nullptr);
  }
  SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

// ---- text

int InternalGetWindowText(HWND hwnd, LPSTR text, int maxCount) {
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w || !text || maxCount <= 0) return 0;
  int n = (int)std::min<size_t>(w->text.size(), (size_t)maxCount - 1);
  memcpy(text, w->text.data(), (size_t)n);
  text[n] = 0;
  return n;
}

int GetWindowText(HWND hwnd, LPSTR text, int maxCount) {
  if (!text || maxCount <= 0) return 0;
  // Terminated beforehand, so the caller has a valid empty string even if the procedure doesn't
  // handle WM_GETTEXT.
  text[0] = 0;
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return (int)SendMessage(hwnd, WM_GETTEXT, (WPARAM)maxCount, (LPARAM)text);
}

int GetWindowTextLength(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return (int)SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return (BOOL)SendMessage(hwnd, WM_SETTEXT, 0, (LPARAM)text);
}

// ---- longs and properties

namespace {

// Before the change the procedure may edit styleNew, and the edited value is handed back through
// newV. Afterwards the message only informs, and edits to the struct are dropped.
void NotifyStyle(HWND hwnd, int index, DWORD oldV, DWORD* newV, bool changing) {
  STYLESTRUCT ss{oldV, *newV};
  SendMessage(hwnd, changing ? WM_STYLECHANGING : WM_STYLECHANGED, (WPARAM)index, (LPARAM)&ss);
  if (changing) *newV = ss.styleNew;
}

// Styles take a path of their own because they send messages before and after the change, for
// which the lock has to be released. Everything else is swapped under one guard. The size says how
// many bytes of the extra window memory to use and has no effect on the negative indexes handled
// in the switch.
LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, size_t size) {
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    DWORD oldV;
    {
      UserGuard lock;
      Wnd* w = FindWnd(hwnd);
      if (!w) return 0;
      oldV = index == GWL_STYLE ? w->style : w->exStyle;
    }
    DWORD newV = (DWORD)value;
    NotifyStyle(hwnd, index, oldV, &newV, true);
    {
      UserGuard lock;
      Wnd* w = FindWnd(hwnd);
      if (!w) return 0;
      if (index == GWL_STYLE) {
        // The visible bit moves only through ShowWindow and SetWindowPos.
        w->style = (newV & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
        if ((newV & WS_VISIBLE) && !(oldV & WS_VISIBLE)) w->style |= WS_VISIBLE;
        if (!(newV & WS_VISIBLE) && (oldV & WS_VISIBLE)) w->style &= ~WS_VISIBLE;
      } else {
        w->exStyle = newV;
      }
    }
    NotifyStyle(hwnd, index, oldV, &newV, false);
    SetLastError(0);
    // Going through LONG sign-extends the value, so a style with WS_POPUP (0x80000000) comes back
    // negative. GetLong does the same, so the two results compare equal.
    return (LONG_PTR)(LONG)oldV;
  }
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w) return 0;
  if (w->queue != ThisQueue() && index == GWL_WNDPROC) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  LONG_PTR old = 0;
  // Zero is a legitimate old value. With the error cleared first, a caller can tell it from a
  // failure by looking at the last error.
  SetLastError(0);
  switch (index) {
    case GWL_WNDPROC: old = (LONG_PTR)w->proc; w->proc = (WNDPROC)value; return old;
    case GWL_HINSTANCE: old = (LONG_PTR)w->inst; w->inst = (HINSTANCE)value; return old;
    case GWL_USERDATA: old = w->userData; w->userData = value; return old;
    case GWL_ID:
      if (w->style & WS_CHILD) {
        old = w->id;
        w->id = value;
      } else {
        old = (LONG_PTR)w->menu;
        w->menu = (HMENU)value;
      }
      return old;
    case GWL_HWNDPARENT: {
      old = w->owner ? (LONG_PTR)w->owner->hwnd : 0;
      Wnd* o = value ? PeekWnd((HWND)value) : nullptr;
      // The owner is raised to its top-level window, as in CreateWindowEx. Zero or an unknown
      // handle leaves the window without an owner.
      w->owner = o ? TopLevelOf(o) : nullptr;
      return old;
    }
  }
  bool ok;
  // The read supplies the old value and also checks that the index and size fit the extra memory;
  // the write happens only once that has succeeded.
  old = ReadExtra(w->extra, index, size, &ok);
  if (!ok) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  WriteExtra(w->extra, index, size, value);
  return old;
}

LONG_PTR GetLong(HWND hwnd, int index, size_t size) {
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC: return (LONG_PTR)w->proc;
    case GWL_HINSTANCE: return (LONG_PTR)w->inst;
    case GWL_USERDATA: return w->userData;
    // Mirrors the double use of the menu argument in CreateWindowEx: the id for a child, the menu
    // handle for any other window.
    case GWL_ID: return (w->style & WS_CHILD) ? w->id : (LONG_PTR)w->menu;
    case GWL_HWNDPARENT:
      if (w->style & WS_CHILD) return w->parent ? (LONG_PTR)w->parent->hwnd : 0;
      return w->owner ? (LONG_PTR)w->owner->hwnd : 0;
    case GWL_STYLE: return (LONG_PTR)(LONG)w->style;
    case GWL_EXSTYLE: return (LONG_PTR)(LONG)w->exStyle;
  }
  bool ok;
  LONG_PTR v = ReadExtra(w->extra, index, size, &ok);
  if (!ok) SetLastError(ERROR_INVALID_INDEX);
  return v;
}

}  // namespace

LONG GetWindowLong(HWND hwnd, int index) { return (LONG)GetLong(hwnd, index, sizeof(LONG)); }
LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  // A procedure or pointer through the 32-bit call would be cut: the layer keeps the full value.
  if (index == GWL_WNDPROC || index == GWL_USERDATA || index == GWL_HINSTANCE || index == GWL_HWNDPARENT)
    return (LONG)SetLong(hwnd, index, (LONG_PTR)value, sizeof(LONG_PTR));
  return (LONG)SetLong(hwnd, index, value, sizeof(LONG));
}
LONG_PTR GetWindowLongPtr(HWND hwnd, int index) { return GetLong(hwnd, index, sizeof(LONG_PTR)); }
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  return SetLong(hwnd, index, value, sizeof(LONG_PTR));
}
WORD GetWindowWord(HWND hwnd, int index) { return (WORD)GetLong(hwnd, index, sizeof(WORD)); }
WORD SetWindowWord(HWND hwnd, int index, WORD value) { return (WORD)SetLong(hwnd, index, value, sizeof(WORD)); }

namespace {

// Atoms name properties as "#n", the way their names read back.
std::string PropKey(LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return name;
  std::string key(1, '#');
  key += std::to_string((ULONG_PTR)name);
  return key;
}

// Property names compare without regard to case, so lookups by different spellings reach the same
// entry.
bool PropKeyEquals(const std::string& key, LPCSTR name) { return strcasecmp(key.c_str(), PropKey(name).c_str()) == 0; }

}  // namespace

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  if (!name) return FALSE;
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w) return FALSE;
  // An existing entry is overwritten in place, so a name occurs once in the list. The old handle
  // is not freed; it stays the caller's business.
  for (auto& p : w->props)
    if (PropKeyEquals(p.first, name)) {
      p.second = data;
      return TRUE;
    }
  w->props.emplace_back(PropKey(name), data);
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
  if (!name) return nullptr;
  UserGuard lock;
  Wnd* w = PeekWnd(hwnd);
  if (!w) return nullptr;
  for (auto& p : w->props)
    if (PropKeyEquals(p.first, name)) return p.second;
  return nullptr;
}

// Hands the stored value back and forgets it without freeing it. Null can mean either that the
// property was absent or that null was stored.
HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  if (!name) return nullptr;
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w) return nullptr;
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (PropKeyEquals(it->first, name)) {
      HANDLE h = it->second;
      w->props.erase(it);
      return h;
    }
  return nullptr;
}

// ---- rectangles and points

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w || !rect) return FALSE;
  *rect = w->rcWindow;
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w || !pt) return FALSE;
  pt->x += w->rcClient.left;
  pt->y += w->rcClient.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w || !pt) return FALSE;
  pt->x -= w->rcClient.left;
  pt->y -= w->rcClient.top;
  return TRUE;
}

// Converts by way of screen coordinates, with null standing for the desktop. The return value
// packs the shift: -10 across and 20 down gives 0x0014FFF6.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  UserGuard lock;
  Wnd* a = from ? FindWnd(from) : DesktopWnd();
  Wnd* b = to ? FindWnd(to) : DesktopWnd();
  if (!a || !b) return 0;
  LONG dx = a->rcClient.left - b->rcClient.left;
  LONG dy = a->rcClient.top - b->rcClient.top;
  for (UINT i = 0; i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Two windows with the same client origin give a shift of zero, which looks like failure. The
  // cleared last error tells the two apart.
  SetLastError(0);
  return MAKELONG((WORD)(SHORT)dx, (WORD)(SHORT)dy);
}

namespace {

// The deepest visible window under a screen point, asking WM_NCHITTEST of windows of the caller's
// thread to let HTTRANSPARENT ones pass the point on.
Wnd* ChildAt(Wnd* parent, POINT p, UINT skip, bool recurse) {
  for (Wnd* c : parent->children) {
    if ((skip & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) continue;
    if (!(c->style & WS_VISIBLE) && recurse) continue;
    if ((skip & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
    if ((skip & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
    if (!InRect(c->rcWindow, p)) continue;
    // The search goes deeper only through the client area of an enabled window that is not
    // minimized. A disabled window is therefore returned itself, and its children are not
    // considered.
    if (recurse && !(c->style & WS_MINIMIZE) && !(c->style & WS_DISABLED) && InRect(c->rcClient, p))
      if (Wnd* deeper = ChildAt(c, p, skip, true)) return deeper;
    return c;
  }
  return nullptr;
}

}  // namespace

HWND WindowFromPoint(POINT pt) {
  HWND hit;
  {
    UserGuard lock;
    Wnd* w = ChildAt(DesktopWnd(), pt, CWP_SKIPINVISIBLE, true);
    hit = w ? w->hwnd : nullptr;
  }
  // Windows of this thread answering HTTRANSPARENT let the point through to what lies below.
  while (hit) {
    bool own;
    {
      UserGuard lock;
      Wnd* w = PeekWnd(hit);
      // Only windows of the calling thread are asked, so the call does not wait on another
      // thread's message loop.
      own = w && w->queue == ThisQueue();
    }
    if (!own || SendMessage(hit, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)) != HTTRANSPARENT) break;
    UserGuard lock;
    Wnd* w = PeekWnd(hit);
    if (!w || !w->parent) break;
    Wnd* next = nullptr;
    bool after = false;
    // Looks for the next visible sibling below the transparent one that contains the point, and
    // falls back to the parent. Whichever is found is asked in turn on the next round; when the
    // climb reaches the desktop the result is null.
    for (Wnd* c : w->parent->children) {
      if (c == w) {
        after = true;
        continue;
      }
      if (after && (c->style & WS_VISIBLE) && InRect(c->rcWindow, pt)) {
        next = c;
        break;
      }
    }
    if (!next) next = w->parent == DesktopWnd() ? nullptr : w->parent;
    hit = next ? next->hwnd : nullptr;
  }
  return hit;
}

HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
  UserGuard lock;
  Wnd* p = FindWnd(parent);
  if (!p) return nullptr;
  // The point arrives in the parent's client coordinates, while ChildAt compares against screen
  // rects.
  POINT s{pt.x + p->rcClient.left, pt.y + p->rcClient.top};
  if (!InRect(p->rcWindow, s)) return nullptr;
  Wnd* c = ChildAt(p, s, flags, false);
  // A point within the parent but on none of its children gives the parent itself; null is kept
  // for points outside it.
  return c ? c->hwnd : parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) { return ChildWindowFromPointEx(parent, pt, CWP_ALL); }
HWND RealChildWindowFromPoint(HWND parent, POINT pt) {
  return ChildWindowFromPointEx(parent, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
}

// The window takes the region over (it is deleted); outside it the window shows nothing of itself.
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
  {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return 0;
    // The region is copied into the window's shape, so the handle can be deleted below once the
    // lock is released. A null region removes the shape and makes the window a plain rectangle
    // again.
    platform::gdi::Rgn* r = rgn ? platform::gdi::AsRgn(rgn) : nullptr;
    if (r)
      w->shape = std::make_unique<platform::Region>(r->rgn);
    else
      w->shape.reset();
    w->dirty = true;
    // The desktop is marked too, because a smaller shape uncovers what lies behind the window.
    if (DesktopWnd()) DesktopWnd()->dirty = true;
  }
  if (rgn) DeleteObject(rgn);
  if (redraw) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
  return 1;
}

// Copies the shape into the caller's region, which must already exist. A window without a shape
// gives ERROR, which differs from an empty shape, reported as NULLREGION.
int GetWindowRgn(HWND hwnd, HRGN rgn) {
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  platform::gdi::Rgn* r = rgn ? platform::gdi::AsRgn(rgn) : nullptr;
  if (!w || !w->shape || !r) return ERROR;
  r->rgn = *w->shape;
  if (r->rgn.IsEmpty()) return NULLREGION;
  return r->rgn.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL FlashWindow(HWND hwnd, BOOL) { return IsWindow(hwnd) ? FALSE : FALSE; }

BOOL AnimateWindow(HWND hwnd, DWORD, DWORD flags) {
  // No animation on this desktop: show or hide at once.
  if (!IsWindow(hwnd)) return FALSE;
  if (flags & AW_HIDE) return ShowWindow(hwnd, SW_HIDE), TRUE;
  // Without AW_ACTIVATE the window is shown by SW_SHOWNA, which leaves the active window as it is.
  ShowWindow(hwnd, (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
  return TRUE;
}
