// Input: mouse and keyboard routing, key state, focus, activation, capture, hot keys, accelerators.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "win32/Clock.h"
#include "win32/ErrorApi.h"
#include "win32/user/UserState.h"

namespace platform::user {
namespace {

// With a null hwnd, WM_HOTKEY goes to the queue of threadId, the thread that registered the key;
// otherwise it goes to the queue of the window.
struct HotKey {
  HWND hwnd;
  int id;
  UINT mods;
  UINT vk;
  DWORD threadId;
};

// One state shared by all threads and guarded by UserGuard. The window handles in it may have gone
// stale, so readers check them with PeekWnd before use. SendMessage and CallHooks are called with
// the guard released, since they run window code that can change this state; values read before
// such a call must be checked again after it.
struct InputState {
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  BYTE syncKeys[256] = {};   // as the threads have read their messages
  BYTE asyncKeys[256] = {};  // as the devices are now
  POINT cursor{0, 0};
  bool clipped = false;
  RECT clip{};
  UINT doubleClickTime = 500;
  // The last button press, for double clicks.
  UINT lastDownMsg = 0;
  HWND lastDownWnd = nullptr;
  uint64_t lastDownTime = 0;
  POINT lastDownPt{};
  HWND tracking = nullptr;  // TrackMouseEvent leave
  std::vector<HotKey> hotKeys;
};

// Allocated once and never freed, so it stays usable while static objects are being destroyed at
// exit.
InputState& In() {
  static InputState* s = new InputState;
  return *s;
}

bool Down(const BYTE* keys, int vk) { return keys[vk & 0xFF] & 0x80; }

// Bit 0x80 means held and bit 0x01 is the toggle. From 0x00, a press gives 0x81, an auto-repeat
// leaves 0x81, the release gives 0x01, and the next press and release give 0x80 and 0x00.
void SetKey(BYTE* keys, UINT vk, bool down) {
  auto set = [&](UINT k) {
    if (down) {
      if (!(keys[k] & 0x80)) keys[k] ^= 0x01;  // toggles on each press
      keys[k] |= 0x80;
    } else {
      keys[k] &= ~0x80;
    }
  };
  set(vk & 0xFF);
  // A sided modifier also sets its general key, and a general one counts as the left key, so code
  // may test either form.
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: set(VK_SHIFT); break;
    case VK_LCONTROL:
    case VK_RCONTROL: set(VK_CONTROL); break;
    case VK_LMENU:
    case VK_RMENU: set(VK_MENU); break;
    case VK_SHIFT: set(VK_LSHIFT); break;
    case VK_CONTROL: set(VK_LCONTROL); break;
    case VK_MENU: set(VK_LMENU); break;
  }
}

WPARAM MouseKeys(const BYTE* keys) {
  WPARAM k = 0;
  if (Down(keys, VK_LBUTTON)) k |= MK_LBUTTON;
  if (Down(keys, VK_RBUTTON)) k |= MK_RBUTTON;
  if (Down(keys, VK_MBUTTON)) k |= MK_MBUTTON;
  if (Down(keys, VK_SHIFT)) k |= MK_SHIFT;
  if (Down(keys, VK_CONTROL)) k |= MK_CONTROL;
  return k;
}

// Message times are 32 bits and wrap after about 49.7 days; the double-click test reads the 64-bit
// clock instead.
DWORD Now() { return (DWORD)platform::CurrentClock().MonotonicMs(); }

// Returning a shared_ptr keeps the queue alive after the guard is released, even if the window is
// destroyed meanwhile.
std::shared_ptr<Queue> QueueOf(HWND hwnd) {
  UserGuard lock;
  Wnd* w = PeekWnd(hwnd);
  return w ? w->queue : nullptr;
}

// The desktop and unknown windows give null, so callers need not treat the desktop as something to
// activate.
HWND TopOf(HWND hwnd) {
  UserGuard lock;
  Wnd* w = PeekWnd(hwnd);
  if (!w || w == DesktopWnd()) return nullptr;
  return TopLevelOf(w)->hwnd;
}

// A window that has gone by now has no queue, and the message is dropped.
void PostInputTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, POINT pt) {
  auto q = QueueOf(hwnd);
  if (!q) return;
  PostInput(*q, MSG{hwnd, msg, wParam, lParam, Now(), pt});
}

// Windows that cannot take the mouse pass it to an enabled parent; a disabled top-level window eats it.
HWND EnabledTarget(HWND hwnd) {
  UserGuard lock;
  Wnd* w = PeekWnd(hwnd);
  while (w && w != DesktopWnd()) {
    bool blocked = false;
    // A disabled ancestor blocks its children too. A disabled button in an enabled dialog passes
    // the click to the dialog; in a disabled dialog both are blocked, and the dialog, not being a
    // child, ends the search with null.
    for (Wnd* a = w; a && a != DesktopWnd(); a = a->parent)
      if (a->style & WS_DISABLED) blocked = true;
    if (!blocked) return w->hwnd;
    if (!(w->style & WS_CHILD)) return nullptr;
    w = w->parent;
  }
  return nullptr;
}

UINT ButtonMessage(MouseButton b, bool down) {
  switch (b) {
    case MouseButton::Left: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case MouseButton::Right: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case MouseButton::Middle: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
  }
  return 0;
}

UINT ButtonVk(MouseButton b) {
  return b == MouseButton::Left ? VK_LBUTTON : b == MouseButton::Right ? VK_RBUTTON : VK_MBUTTON;
}

// Routes one mouse event: hit test, activation, cursor shape, then the client or non-client
// message, with double clicks where the class asks for them.
void RouteMouse(UINT msg, POINT pt) {
  HWND target;
  LRESULT hit = HTCLIENT;
  HWND capture;
  {
    UserGuard lock;
    // A capture window that has been destroyed counts as no capture.
    capture = In().capture && PeekWnd(In().capture) ? In().capture : nullptr;
  }
  // Under capture there is no hit test, activation or WM_SETCURSOR, and hit stays HTCLIENT, so the
  // window gets client messages even for points outside it.
  if (capture) {
    target = capture;
  } else {
    target = WindowFromPoint(pt);
    if (!target) return;
    target = EnabledTarget(target);
    if (!target) {
      if (msg != WM_MOUSEMOVE && (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN)) MessageBeep(0);
      return;
    }
    hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
  }
  {
    UserGuard lock;
    InputState& in = In();
    // Tracking is used up by one leave: it is cleared before WM_MOUSELEAVE is posted, and the
    // window must call TrackMouseEvent again for another.
    if (in.tracking && in.tracking != target && msg == WM_MOUSEMOVE) {
      HWND left = in.tracking;
      in.tracking = nullptr;
      auto q = PeekWnd(left) ? PeekWnd(left)->queue : nullptr;
      if (q) PostInput(*q, MSG{left, WM_MOUSELEAVE, 0, 0, Now(), pt});
    }
  }
  bool press = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
  if (press && !capture) {
    HWND top = TopOf(target);
    HWND active;
    {
      UserGuard lock;
      active = In().active;
    }
    // A child is never the active window, so a click on one always asks it (a view becomes its
    // frame's active view this way); only an inactive top level gets activated.
    if (top && (top != active || target != top)) {
      // The hit code travels in the low word and the button message in the high word. An answer of
      // 0 is treated below like MA_ACTIVATE.
      LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, (WPARAM)top, MAKELPARAM(hit, msg));
      if (top != active && (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0)) {
        bool canActivate;
        {
          UserGuard lock;
          // Looked up afresh, because the WM_MOUSEACTIVATE handler may have destroyed the window.
          Wnd* t = PeekWnd(top);
          canActivate = t && !(t->exStyle & WS_EX_NOACTIVATE);
        }
        if (canActivate) SetActiveWindow(top);
      }
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) {
        // The thread's mouse hooks see a click before its activation eats it, as on Windows: a
        // popup menu that never activates takes its clicks through its hook.
        if (HasHooks(WH_MOUSE) && QueueOf(target) == ThisQueue()) {
          MOUSEHOOKSTRUCT mh{pt, target, (UINT)hit, 0};
          CallHooks(WH_MOUSE, HC_ACTION, msg, (LPARAM)&mh);
        }
        return;
      }
    }
  }
  if (!capture && IsWindow(target)) SendMessage(target, WM_SETCURSOR, (WPARAM)target, MAKELPARAM(hit, msg));
  // The activation and cursor handlers above may have destroyed the target.
  if (!IsWindow(target)) return;

  bool client = capture || hit == HTCLIENT;
  // Client and non-client mouse messages run in the same order, so a shift converts them:
  // WM_LBUTTONDOWN 0x201 - 0x200 + 0xA0 gives WM_NCLBUTTONDOWN 0xA1.
  UINT out = client ? msg : msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
  if (press) {
    bool dbl = false;
    {
      UserGuard lock;
      InputState& in = In();
      uint64_t now = platform::CurrentClock().MonotonicMs();
      // The system metrics give the full width and height of the double-click area, so half of
      // each is allowed on either side of the first press.
      int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
      dbl = in.lastDownMsg == msg && in.lastDownWnd == target && now - in.lastDownTime <= in.doubleClickTime &&
            std::abs(pt.x - in.lastDownPt.x) <= cx && std::abs(pt.y - in.lastDownPt.y) <= cy;
      Wnd* w = PeekWnd(target);
      bool classWants = w && (w->cls->style & CS_DBLCLKS);
      // Client double clicks need CS_DBLCLKS in the class; non-client ones are sent regardless.
      if (dbl && (classWants || !client)) {
        out += 2;  // xBUTTONDOWN -> xBUTTONDBLCLK
        // Forgetting the press makes a quick third click a new single press instead of a second
        // double click.
        in.lastDownMsg = 0;
      } else {
        in.lastDownMsg = msg;
        in.lastDownWnd = target;
        in.lastDownTime = now;
        in.lastDownPt = pt;
      }
    }
  }
  WPARAM wParam;
  LPARAM lParam;
  {
    UserGuard lock;
    Wnd* w = PeekWnd(target);
    if (!w) return;
    if (client) {
      // Buttons and modifiers come from the device state, as the thread's own state lags until it
      // reads its messages.
      wParam = MouseKeys(In().asyncKeys);
      lParam = MAKELPARAM(pt.x - w->rcClient.left, pt.y - w->rcClient.top);
    } else {
      // Non-client messages carry the hit code in wParam and screen coordinates in lParam.
      wParam = (WPARAM)hit;
      lParam = MAKELPARAM(pt.x, pt.y);
    }
  }
  PostInputTo(target, out, wParam, lParam, pt);
}

}  // namespace

POINT CursorPosition() {
  UserGuard lock;
  return In().cursor;
}

void InjectMouseMove(POINT pt) {
  {
    UserGuard lock;
    InputState& in = In();
    if (in.clipped) {
      // RECT is byte-packed and may sit unaligned here: its fields are taken by value, never bound
      // to the references std::clamp takes.
      const LONG left = in.clip.left, top = in.clip.top, right = in.clip.right, bottom = in.clip.bottom;
      const LONG x = pt.x, y = pt.y;
      // The right and bottom edges are exclusive: with a clip from 10 to 20, x = 25 becomes 19.
      // The max keeps the upper bound from falling below the lower one for an empty rectangle,
      // which std::clamp requires.
      pt.x = std::clamp<LONG>(x, left, std::max<LONG>(left, right - 1));
      pt.y = std::clamp<LONG>(y, top, std::max<LONG>(top, bottom - 1));
    }
    in.cursor = pt;
  }
  // Called after the guard is released, as routing sends messages to windows.
  RouteMouse(WM_MOUSEMOVE, pt);
}

void InjectMouseButton(MouseButton button, bool down, POINT pt) {
  {
    UserGuard lock;
    In().cursor = pt;
    // Set before routing, so the MK_ flags of a press include its own button and those of a
    // release do not.
    SetKey(In().asyncKeys, ButtonVk(button), down);
  }
  RouteMouse(ButtonMessage(button, down), pt);
}

void InjectMouseWheel(int delta, POINT pt) {
  HWND target;
  WPARAM keys;
  {
    UserGuard lock;
    // The wheel follows the keyboard focus, not the window under the cursor, and falls back to the
    // active window.
    target = In().focus && PeekWnd(In().focus) ? In().focus : In().active;
    keys = MouseKeys(In().asyncKeys);
  }
  if (!target) return;
  // The cast through SHORT keeps the sign in 16 bits: -120 travels as 0xFF88. The point stays in
  // screen coordinates.
  PostInputTo(target, WM_MOUSEWHEEL, MAKEWPARAM(keys, (WORD)(SHORT)delta), MAKELPARAM(pt.x, pt.y), pt);
}

// Updates the device key state, lets hot keys take a press, then picks the window and message and
// queues the key. The window chosen here is provisional: FilterInputMessage may redirect the key
// when it is read.
void InjectKey(UINT vk, bool down) {
  HWND target;
  bool sys;
  LPARAM lParam;
  POINT pt;
  {
    UserGuard lock;
    InputState& in = In();
    // Must be read before SetKey, which would make every press look like a repeat.
    bool wasDown = Down(in.asyncKeys, (int)vk);
    SetKey(in.asyncKeys, vk, down);
    pt = in.cursor;
    if (down) {
      // Modifiers must match exactly: Ctrl+Shift+X does not fire a hot key registered as Ctrl+X.
      UINT mods = (Down(in.asyncKeys, VK_MENU) ? MOD_ALT : 0) | (Down(in.asyncKeys, VK_CONTROL) ? MOD_CONTROL : 0) |
                  (Down(in.asyncKeys, VK_SHIFT) ? MOD_SHIFT : 0) |
                  (Down(in.asyncKeys, VK_LWIN) || Down(in.asyncKeys, VK_RWIN) ? MOD_WIN : 0);
      for (const HotKey& h : in.hotKeys) {
        if (h.vk != vk || h.mods != mods) continue;
        MSG m{h.hwnd, WM_HOTKEY, (WPARAM)h.id, MAKELPARAM(mods, vk), Now(), pt};
        std::shared_ptr<Queue> q = h.hwnd ? (PeekWnd(h.hwnd) ? PeekWnd(h.hwnd)->queue : nullptr) : FindQueue(h.threadId);
        if (q) {
          // QueueLock is taken while the user guard is held; taking the two in the opposite order
          // elsewhere could deadlock.
          std::lock_guard<std::mutex> ql(QueueLock());
          q->posted.push_back(m);
          q->wakeSeq++;
          q->cv.notify_all();
        }
        // A matched press goes no further as a key message, though the device state already
        // records it as held.
        return;
      }
    }
    // Read after SetKey, so on the release of Alt this is already false; the VK_MENU test below
    // still makes that release a system key. Ctrl together with Alt gives ordinary key messages.
    bool alt = Down(in.asyncKeys, VK_MENU);
    bool ctrl = Down(in.asyncKeys, VK_CONTROL);
    target = in.focus && PeekWnd(in.focus) ? in.focus : nullptr;
    // With no focus the active window hears keys as system keys, as on Windows.
    sys = (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU || !target;
    if (!target) target = in.active && PeekWnd(in.active) ? in.active : nullptr;
    if (!target) return;
    UINT scan = MapVirtualKey(vk, MAPVK_VK_TO_VSC);
    // The low word is the repeat count, then come the scan code and the flags: bit 29 Alt, bit 30
    // previously down, bit 31 release. With scan code 0x1E and no Alt, a first press gives
    // 0x001E0001, a repeat 0x401E0001 and a release 0xC01E0001.
    DWORD flags = scan << 16 | 1;
    if (alt) flags |= 1u << 29;
    if (!down) flags |= 1u << 30 | 1u << 31;
    else if (wasDown) flags |= 1u << 30;
    lParam = (LPARAM)flags;
  }
  UINT msg = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  PostInputTo(target, msg, vk, lParam, pt);
}

// Queues one byte as WM_CHAR for the focus window. Unlike keys, characters do not fall back to the
// active window: without a focus they are dropped.
void InjectChar(BYTE b) {
  HWND target;
  POINT pt;
  {
    UserGuard lock;
    target = In().focus && PeekWnd(In().focus) ? In().focus : nullptr;
    pt = In().cursor;
  }
  if (target) PostInputTo(target, WM_CHAR, b, 1, pt);
}

// Adjusts an input message in place as a thread reads it, runs the hooks and brings syncKeys up to
// date. False means a hook ate the message. With remove false the message stays queued, so key
// state must not change yet.
bool FilterInputMessage(MSG& msg, bool remove) {
  UINT m = msg.message;
  if (m >= WM_KEYFIRST && m <= WM_KEYLAST) {
    // Keys belong to whichever window has the focus when they are read, as on Windows: a click
    // queued before some typing moves the focus first, and the typing follows it.
    {
      UserGuard lock;
      // The key moves only between windows of the reading thread. If the focus is on another
      // thread's window, msg.hwnd stays as posted.
      auto me = ThisQueue();
      Wnd* f = PeekWnd(In().focus);
      Wnd* a = PeekWnd(In().active);
      if (f && f->queue == me) msg.hwnd = f->hwnd;
      else if (a && a->queue == me && !(f && f->queue != me)) msg.hwnd = a->hwnd;
    }
    // WM_CHAR does not go to the keyboard hook. A peek passes HC_NOREMOVE, so a hook may see the
    // same key more than once and can tell the two cases apart.
    const bool eaten = m != WM_CHAR && HasHooks(WH_KEYBOARD) &&
                       CallHooks(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, msg.wParam, msg.lParam);
    // A key read from the queue changes the thread's key state even when a hook eats it, as on
    // Windows: a menu that eats the release of Alt leaves Alt up, not held for good.
    if (remove && (m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_KEYUP || m == WM_SYSKEYUP)) {
      UserGuard lock;
      SetKey(In().syncKeys, (UINT)msg.wParam, m == WM_KEYDOWN || m == WM_SYSKEYDOWN);
    }
    return !eaten;
  }
  bool mouse = (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
  if (mouse) {
    // Client coordinates are taken when the message is read, as on Windows: a window that moved
    // since (a bar dragged along its row) gets the point where the cursor really was.
    if (m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK) {
      // The range ends at WM_MBUTTONDBLCLK, which leaves out WM_MOUSEWHEEL and its screen
      // coordinates.
      UserGuard lock;
      if (Wnd* w = PeekWnd(msg.hwnd))
        msg.lParam = MAKELPARAM(msg.pt.x - w->rcClient.left, msg.pt.y - w->rcClient.top);
    }
    if (HasHooks(WH_MOUSE)) {
      // Non-client message numbers lie below WM_MOUSEFIRST and carry their hit code in wParam.
      MOUSEHOOKSTRUCT mh{msg.pt, msg.hwnd, (UINT)(m >= WM_MOUSEFIRST ? HTCLIENT : msg.wParam), 0};
      if (CallHooks(WH_MOUSE, remove ? HC_ACTION : HC_NOREMOVE, m, (LPARAM)&mh)) return false;
    }
    // Only a real removal counts; a peek followed by a read would otherwise apply the same event
    // twice. Double-click messages count as presses, since they replace the second button-down.
    if (remove) {
      int vk = 0;
      bool down = false;
      switch (m) {
        case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK: vk = VK_LBUTTON; down = true; break;
        case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK: vk = VK_RBUTTON; down = true; break;
        case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK: vk = VK_MBUTTON; down = true; break;
        case WM_LBUTTONUP: case WM_NCLBUTTONUP: vk = VK_LBUTTON; break;
        case WM_RBUTTONUP: case WM_NCRBUTTONUP: vk = VK_RBUTTON; break;
        case WM_MBUTTONUP: case WM_NCMBUTTONUP: vk = VK_MBUTTON; break;
      }
      if (vk) {
        UserGuard lock;
        SetKey(In().syncKeys, (UINT)vk, down);
      }
    }
  }
  return true;
}

// Clears every input reference to a window that is going away, then passes on its focus and
// activation. The fields are cleared first, so the SetFocus and SetActiveWindow calls below do not
// find the closing window as the old one and send it messages.
void ForgetWindowInput(HWND hwnd) {
  HWND parentForFocus = nullptr, owner = nullptr;
  bool wasActive = false;
  {
    UserGuard lock;
    InputState& in = In();
    Wnd* w = PeekWnd(hwnd);
    if (in.capture == hwnd) in.capture = nullptr;
    if (in.tracking == hwnd) in.tracking = nullptr;
    if (in.lastDownWnd == hwnd) in.lastDownWnd = nullptr;
    if (in.focus == hwnd) {
      in.focus = nullptr;
      if (w && (w->style & WS_CHILD) && w->parent && !w->parent->destroying) parentForFocus = w->parent->hwnd;
    }
    if (in.active == hwnd) {
      in.active = nullptr;
      wasActive = true;
      // As on Windows, a closing popup hands the activation back to its owner when it can.
      if (w && w->owner && !w->owner->destroying && (w->owner->style & WS_VISIBLE) &&
          !(w->owner->style & WS_DISABLED))
        owner = w->owner->hwnd;
    }
  }
  // Done after the guard is released, because both calls send messages.
  if (parentForFocus) SetFocus(parentForFocus);
  if (wasActive) {
    if (owner) SetActiveWindow(owner);
    else ActivateAfterHide(nullptr);
  }
}

// Gives the window that should get the focus when top becomes active: the remembered one if it
// still exists, belongs to top and can be used, else top itself.
HWND FocusToRestore(HWND top) {
  UserGuard lock;
  Wnd* t = PeekWnd(top);
  Wnd* f = t ? PeekWnd(t->lastFocus) : nullptr;
  if (!f || f->destroying || TopLevelOf(f) != t) return top;
  // Only a window the user can still type into: shown and enabled, with all its parents.
  for (Wnd* w = f; w; w = w->parent == DesktopWnd() ? nullptr : w->parent)
    if (!(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) return top;
  return f->hwnd;
}

void ForgetWindowHotKeys(HWND hwnd) {
  UserGuard lock;
  auto& v = In().hotKeys;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const HotKey& h) { return h.hwnd == hwnd; }), v.end());
}

// Ignores children and hidden or disabled windows, so a caller may pass any window it has just
// shown.
void ActivateFromShow(HWND hwnd) {
  {
    UserGuard lock;
    Wnd* w = PeekWnd(hwnd);
    if (!w || w->parent != DesktopWnd() || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) return;
  }
  SetActiveWindow(hwnd);
}

// Finds a new active window after hwnd is hidden. Null means the active window is already gone:
// the check against the active one is skipped, and if no successor is found the activation stays
// as it is.
void ActivateAfterHide(HWND hwnd) {
  HWND next = nullptr;
  {
    UserGuard lock;
    InputState& in = In();
    // Hiding a window that was not active must not move the activation.
    if (hwnd && in.active != hwnd) return;
    Wnd* w = hwnd ? PeekWnd(hwnd) : nullptr;
    // The owner takes over if it can; else the topmost visible, enabled top-level window.
    if (w && w->owner && (w->owner->style & WS_VISIBLE) && !(w->owner->style & WS_DISABLED)) next = w->owner->hwnd;
    if (!next)
      for (Wnd* t : DesktopWnd()->children)
        if (t != w && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) && !t->destroying &&
            !(t->exStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE))) {
          next = t->hwnd;
          break;
        }
  }
  if (next) SetActiveWindow(next);
  else if (hwnd) SetActiveWindow(nullptr);
}

}  // namespace platform::user

using namespace platform::user;

HWND GetFocus() {
  UserGuard lock;
  HWND f = In().focus;
  Wnd* w = PeekWnd(f);
  // Like Windows, a thread sees the focus only when it is on one of its own windows.
  if (!w || w->queue != ThisQueue()) return nullptr;
  return f;
}

// Moves the focus and returns the window that had it, or null when hwnd is unknown, a hook refuses
// or the window dies on the way. The order is hook, activation of the top-level window,
// WM_KILLFOCUS, state change, WM_SETFOCUS. Null for hwnd just takes the focus away.
HWND SetFocus(HWND hwnd) {
  HWND old, top = nullptr, active;
  {
    UserGuard lock;
    old = In().focus;
    if (!PeekWnd(old)) old = nullptr;
    if (hwnd) {
      Wnd* w = FindWnd(hwnd);
      if (!w) return nullptr;
      top = TopLevelOf(w)->hwnd;
    }
    active = In().active;
  }
  if (hwnd == old) return old;
  // Any nonzero answer from the hook refuses the change, before any window is told.
  if (HasHooks(WH_CBT) && CallHooks(WH_CBT, HCBT_SETFOCUS, (WPARAM)hwnd, (LPARAM)old)) return nullptr;
  if (hwnd && top != active) {
    SetActiveWindow(top);
    UserGuard lock;
    // The activation handler may itself have set the focus to this window, in which case
    // WM_SETFOCUS has already been sent.
    if (In().focus == hwnd) return old;
    if (!PeekWnd(hwnd)) return nullptr;
  }
  if (old) SendMessage(old, WM_KILLFOCUS, (WPARAM)hwnd, 0);
  {
    UserGuard lock;
    // The WM_KILLFOCUS handler may have destroyed the window, so it is looked up again before its
    // handle is stored.
    Wnd* w = hwnd ? PeekWnd(hwnd) : nullptr;
    if (hwnd && !w) return nullptr;
    // Stored before WM_SETFOCUS is sent, so the handler already sees itself as the focus.
    In().focus = hwnd;
    // Its top-level window remembers it, to give it back when the window is active again.
    if (w) TopLevelOf(w)->lastFocus = hwnd;
  }
  if (hwnd) SendMessage(hwnd, WM_SETFOCUS, (WPARAM)old, 0);
  return old;
}

HWND GetActiveWindow() {
  UserGuard lock;
  HWND a = In().active;
  Wnd* w = PeekWnd(a);
  if (!w || w->queue != ThisQueue()) return nullptr;
  return a;
}

// Unlike GetActiveWindow, this answers with the active window of whichever thread owns it.
HWND GetForegroundWindow() {
  UserGuard lock;
  return PeekWnd(In().active) ? In().active : nullptr;
}

// Makes a top-level window active and returns the one before it. The old window is told first,
// then the shared state changes, then the new window is raised and told. Null only deactivates. An
// already active window gets no messages, which also ends recursion from handlers that activate
// their own window.
HWND SetActiveWindow(HWND hwnd) {
  HWND old;
  {
    UserGuard lock;
    if (hwnd) {
      Wnd* w = FindWnd(hwnd);
      if (!w) return nullptr;
      // A child stands for its top-level window.
      hwnd = TopLevelOf(w)->hwnd;
    }
    old = PeekWnd(In().active) ? In().active : nullptr;
  }
  if (old == hwnd) return old;
  if (hwnd && HasHooks(WH_CBT)) {
    CBTACTIVATESTRUCT cbt{FALSE, old};
    // A nonzero answer keeps the activation where it is; nothing has been changed or sent yet.
    if (CallHooks(WH_CBT, HCBT_ACTIVATE, (WPARAM)hwnd, (LPARAM)&cbt)) return nullptr;
  }
  if (old) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), (LPARAM)hwnd);
  }
  HWND lostFocus = nullptr;
  {
    UserGuard lock;
    // The old window's handlers have run since the first lookup and may have destroyed the new
    // one.
    In().active = hwnd && PeekWnd(hwnd) ? hwnd : nullptr;
    Wnd* f = PeekWnd(In().focus);
    Wnd* a = PeekWnd(hwnd);
    // The focus may not stay in a top-level window that is no longer active. It is cleared under
    // the guard, and the loser is told once the guard is released.
    if (f && (!a || TopLevelOf(f) != a)) {
      lostFocus = In().focus;
      In().focus = nullptr;
    }
    if (a) {
      // The popup is recorded at the root of the owner chain: if a frame owns a dialog that owns a
      // message box, activating the box stores it in the frame.
      Wnd* root = a;
      while (root->owner) root = root->owner;
      root->lastActivePopup = a->hwnd;
    }
  }
  if (lostFocus) SendMessage(lostFocus, WM_KILLFOCUS, 0, 0);
  if (!hwnd || !IsWindow(hwnd)) return old;
  // SWP_NOACTIVATE raises the window without starting another activation from here.
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Moving between two windows of the same queue sends no WM_ACTIVATEAPP.
  if (!old || QueueOf(old) != QueueOf(hwnd)) SendMessage(hwnd, WM_ACTIVATEAPP, TRUE, 0);
  SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
  // No focus is set here. A handler that wants it calls SetFocus, which finds this window already
  // active and so does not activate it again.
  SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hwnd)), (LPARAM)old);
  return old;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  SetActiveWindow(hwnd);
  return TRUE;
}

// A null hwnd is accepted and releases the capture. An unknown window changes nothing.
HWND SetCapture(HWND hwnd) {
  HWND old;
  {
    UserGuard lock;
    if (hwnd && !FindWnd(hwnd)) return nullptr;
    old = PeekWnd(In().capture) ? In().capture : nullptr;
    In().capture = hwnd;
  }
  // Sent after the state has changed, so a handler asking for the capture sees the new holder.
  if (old && old != hwnd) SendMessage(old, WM_CAPTURECHANGED, 0, (LPARAM)hwnd);
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    UserGuard lock;
    old = PeekWnd(In().capture) ? In().capture : nullptr;
    In().capture = nullptr;
  }
  if (old) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

// A thread sees the capture only when it is on one of its own windows.
HWND GetCapture() {
  UserGuard lock;
  Wnd* w = PeekWnd(In().capture);
  return w && w->queue == ThisQueue() ? In().capture : nullptr;
}

SHORT GetKeyState(int vk) {
  UserGuard lock;
  BYTE b = In().syncKeys[vk & 0xFF];
  // The 0x8000 bit makes the SHORT negative, so callers such as TranslateAccelerator test for < 0.
  // The low bit is the toggle, as for Caps Lock.
  return (SHORT)(((b & 0x80) ? 0x8000 : 0) | (b & 0x01));
}

// Reads the device state, which may be ahead of the messages the thread has read; only the held
// bit is reported.
SHORT GetAsyncKeyState(int vk) {
  UserGuard lock;
  return (SHORT)((In().asyncKeys[vk & 0xFF] & 0x80) ? 0x8000 : 0);
}

// The buffer must hold 256 bytes, one for each virtual key.
BOOL GetKeyboardState(PBYTE keys) {
  if (!keys) return FALSE;
  UserGuard lock;
  memcpy(keys, In().syncKeys, 256);
  return TRUE;
}

// Changes only the state seen by GetKeyState and TranslateMessage; the device state stays as it
// is.
BOOL SetKeyboardState(PBYTE keys) {
  if (!keys) return FALSE;
  UserGuard lock;
  memcpy(In().syncKeys, keys, 256);
  return TRUE;
}

namespace {

// The US layout, which is what the system's keyboard handling expects of the 936 code page.
const char kShiftedDigits[] = ")!@#$%^&*(";
struct OemKey {
  BYTE vk;
  char plain, shifted;
};
const OemKey kOemKeys[] = {{VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'},
                           {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                           {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},    {VK_OEM_5, '\\', '|'},
                           {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'}};

// Gives the character a key makes under the given key state, or 0 when it makes none. ToAscii and
// MapVirtualKey both rely on it.
int CharOf(UINT vk, const BYTE* keys) {
  bool shift = keys[VK_SHIFT] & 0x80;
  bool ctrl = keys[VK_CONTROL] & 0x80;
  bool alt = keys[VK_MENU] & 0x80;
  bool caps = keys[VK_CAPITAL] & 0x01;
  if (ctrl && alt) return 0;
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter gives a control code: Ctrl+A is 1 and Ctrl+Z is 26.
    if (ctrl) return (int)(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other, so Shift+A with Caps Lock on gives 'a'. Caps Lock
    // affects letters only.
    return (shift != caps) ? (int)vk : (int)(vk - 'A' + 'a');
  }
  // With Ctrl held, only the keys listed here make a character; all others, digits included, give
  // 0.
  if (ctrl) {
    if (vk == VK_OEM_4) return 0x1B;
    if (vk == VK_OEM_5) return 0x1C;
    if (vk == VK_OEM_6) return 0x1D;
    if (vk == VK_RETURN) return '\n';
    if (vk == VK_BACK) return 0x7F;
    if (vk == VK_SPACE) return ' ';
    if (vk == VK_CANCEL) return 0x03;
    return 0;
  }
  if (vk >= '0' && vk <= '9') return shift ? kShiftedDigits[vk - '0'] : (int)vk;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return (int)('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
  }
  for (const OemKey& k : kOemKeys)
    if (k.vk == vk) return shift ? k.shifted : k.plain;
  return 0;
}

}  // namespace

// Returns 1 with the character in *chars, or 0 with *chars untouched. The scan code and flags have
// no effect.
int ToAscii(UINT vk, UINT, const BYTE* keys, LPWORD chars, UINT) {
  if (!keys || !chars) return 0;
  int c = CharOf(vk, keys);
  if (!c) return 0;
  *chars = (WORD)c;
  return 1;
}

int ToAsciiEx(UINT vk, UINT scan, const BYTE* keys, LPWORD chars, UINT flags, HANDLE) {
  return ToAscii(vk, scan, keys, chars, flags);
}

// The low byte is the virtual key; 0x100 adds Shift and 0x200 adds Ctrl. A character with no key
// gives -1.
SHORT VkKeyScan(CHAR ch) {
  unsigned char c = (unsigned char)ch;
  if (c >= 'a' && c <= 'z') return (SHORT)(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return (SHORT)(0x100 | c);
  if (c >= '0' && c <= '9') return (SHORT)c;
  // The index in the string is the digit on the same key: '!' is found at 1, giving 0x100 | 0x31 =
  // 0x131.
  for (int d = 0; d < 10; ++d)
    if (kShiftedDigits[d] == (char)c) return (SHORT)(0x100 | ('0' + d));
  switch (c) {
    case ' ': return VK_SPACE;
    case '\r': return VK_RETURN;
    case '\b': return VK_BACK;
    case '\t': return VK_TAB;
    case 0x1B: return VK_ESCAPE;
  }
  for (const OemKey& k : kOemKeys) {
    if (k.plain == (char)c) return k.vk;
    if (k.shifted == (char)c) return (SHORT)(0x100 | k.vk);
  }
  // Code 3 becomes 0x200 | 'C', which is 0x243.
  if (c >= 1 && c <= 26) return (SHORT)(0x200 | (c - 1 + 'A'));
  return -1;
}

UINT MapVirtualKey(UINT code, UINT mapType) {
  // Scan codes of the standard PC keyboard, enough for lParam bits and MapVirtualKey callers.
  static const BYTE scan[256] = {
      0,    0,    0,    0x46, 0,    0,    0,    0,    0x0E, 0x0F, 0,    0,    0x4C, 0x1C, 0,    0,
      0x2A, 0x1D, 0x38, 0,    0x3A, 0,    0,    0,    0,    0,    0,    0x01, 0,    0,    0,    0,
      0x39, 0x49, 0x51, 0x4F, 0x47, 0x4B, 0x48, 0x4D, 0x50, 0,    0,    0,    0x54, 0x52, 0x53, 0,
      0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0,    0,    0,    0,    0,    0,
      0,    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
      0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x5B, 0x5C, 0x5D, 0,    0,
      0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x37, 0x4E, 0,    0x4A, 0x53, 0x35,
      0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58, 0,    0,    0,    0,
      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
      0x45, 0x46, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
      0x2A, 0x36, 0x1D, 0x1D, 0x38, 0x38, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0x27, 0x0D, 0x33, 0x0C, 0x34, 0x35,
      0x29, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0x1A, 0x2B, 0x1B, 0x28, 0,
      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
  switch (mapType) {
    case MAPVK_VK_TO_VSC: return code < 256 ? scan[code] : 0;
    case MAPVK_VSC_TO_VK:
      // Several virtual keys can share a scan code, and the lowest one wins. Zero marks a key
      // without a scan code, so a code of 0 must not match.
      for (UINT vk = 1; vk < 0xA0; ++vk)
        if (scan[vk] == code && code) return vk;
      return 0;
    case MAPVK_VK_TO_CHAR: {
      // An empty key state gives the unshifted character; letters are then raised to upper case,
      // so 'A' returns 'A' and not 'a'.
      BYTE none[256] = {};
      int c = CharOf(code, none);
      return c >= 'a' && c <= 'z' ? (UINT)(c - 'a' + 'A') : (UINT)c;
    }
  }
  return 0;
}

// Posts the character that a key press makes. It uses the thread's key state, so it must run after
// the message was read and before later keys are. TRUE means a key message was seen, even if no
// character came of it.
BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_KEYUP && m != WM_SYSKEYUP) return FALSE;
  if (m == WM_KEYUP || m == WM_SYSKEYUP) return TRUE;
  BYTE keys[256];
  GetKeyboardState(keys);
  WORD ch;
  if (ToAscii((UINT)msg->wParam, 0, keys, &ch, 0) == 1) {
    // Alt+letter reaches the window as a system character (menu mnemonics).
    bool alt = keys[VK_MENU] & 0x80;
    // A system key without Alt, such as one typed while no window had the focus, still gives a
    // plain WM_CHAR.
    PostMessage(msg->hwnd, (m == WM_SYSKEYDOWN && alt) ? WM_SYSCHAR : WM_CHAR, ch, msg->lParam);
  }
  return TRUE;
}

BOOL GetCursorPos(LPPOINT pt) {
  if (!pt) return FALSE;
  *pt = CursorPosition();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  // Takes the same path as a real move, so the point is clipped and windows get WM_MOUSEMOVE.
  InjectMouseMove(POINT{x, y});
  return TRUE;
}

// Null lifts the clip. A rectangle takes effect at once by pulling the stored cursor inside it,
// without posting a mouse move.
BOOL ClipCursor(LPCRECT rect) {
  UserGuard lock;
  InputState& in = In();
  in.clipped = rect != nullptr;
  if (rect) {
    in.clip = *rect;
    const LONG left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
    const LONG x = in.cursor.x, y = in.cursor.y;
    in.cursor.x = std::clamp<LONG>(x, left, std::max<LONG>(left, right - 1));
    in.cursor.y = std::clamp<LONG>(y, top, std::max<LONG>(top, bottom - 1));
  }
  return TRUE;
}

BOOL GetClipCursor(LPRECT rect) {
  if (!rect) return FALSE;
  UserGuard lock;
  *rect = In().clipped ? In().clip : DesktopWnd()->rcWindow;
  return TRUE;
}

UINT GetDoubleClickTime() {
  UserGuard lock;
  return In().doubleClickTime;
}

BOOL SetDoubleClickTime(UINT ms) {
  UserGuard lock;
  // Zero restores the default of 500 ms.
  In().doubleClickTime = ms ? ms : 500;
  return TRUE;
}

// Only one window is tracked at a time, so a new request replaces the one before it. The leave
// itself is posted by RouteMouse.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme) {
  if (!tme) return FALSE;
  UserGuard lock;
  InputState& in = In();
  if (tme->dwFlags & TME_QUERY) {
    tme->dwFlags = in.tracking ? TME_LEAVE : 0;
    tme->hwndTrack = in.tracking;
    return TRUE;
  }
  if (!FindWnd(tme->hwndTrack)) return FALSE;
  if (tme->dwFlags & TME_CANCEL) {
    // Cancelling for a window that is not the tracked one leaves the other's request alone.
    if (in.tracking == tme->hwndTrack) in.tracking = nullptr;
    return TRUE;
  }
  if (tme->dwFlags & TME_LEAVE) in.tracking = tme->hwndTrack;
  return TRUE;
}

BOOL DragDetect(HWND hwnd, POINT pt) {
  // Runs a small loop until the mouse leaves the drag rectangle or the button comes up.
  RECT r{pt.x - GetSystemMetrics(SM_CXDRAG), pt.y - GetSystemMetrics(SM_CYDRAG), pt.x + GetSystemMetrics(SM_CXDRAG),
         pt.y + GetSystemMetrics(SM_CYDRAG)};
  // Each call converts one corner, reading left and top, then right and bottom, as a POINT. The
  // loop below compares with msg.pt, which is in screen coordinates.
  ClientToScreen(hwnd, (LPPOINT)&r.left);
  ClientToScreen(hwnd, (LPPOINT)&r.right);
  // The capture brings in moves outside the window too, without which leaving the rectangle near
  // its edge could go unseen.
  SetCapture(hwnd);
  MSG msg;
  BOOL dragged = FALSE;
  // WM_QUIT also ends the loop, as GetMessage then returns 0.
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_MOUSEMOVE) {
      if (!InRect(r, msg.pt)) {
        dragged = TRUE;
        break;
      }
    } else if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP || msg.message == WM_KEYDOWN) {
      // The message that ends the loop is consumed here and not dispatched.
      break;
    } else {
      DispatchMessage(&msg);
    }
  }
  ReleaseCapture();
  return dragged;
}

void keybd_event(BYTE vk, BYTE, DWORD flags, ULONG_PTR) { InjectKey(vk, !(flags & KEYEVENTF_KEYUP)); }

// Turns one call into separate events in a fixed order: the move first, then the buttons at the
// new point, then the wheel.
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR) {
  POINT pt = CursorPosition();
  if (flags & MOUSEEVENTF_MOVE) {
    if (flags & MOUSEEVENTF_ABSOLUTE) {
      // Absolute coordinates divide the screen into 65536 steps: 32768 on a screen 1920 wide gives
      // 960. The product is taken in 64 bits because it can exceed 32.
      pt.x = (LONG)((uint64_t)dx * GetSystemMetrics(SM_CXSCREEN) / 65536);
      pt.y = (LONG)((uint64_t)dy * GetSystemMetrics(SM_CYSCREEN) / 65536);
    } else {
      // Relative moves may be negative: 0xFFFFFFFF becomes -1 through the cast.
      pt.x += (LONG)dx;
      pt.y += (LONG)dy;
    }
    InjectMouseMove(pt);
  }
  if (flags & MOUSEEVENTF_LEFTDOWN) InjectMouseButton(MouseButton::Left, true, pt);
  if (flags & MOUSEEVENTF_LEFTUP) InjectMouseButton(MouseButton::Left, false, pt);
  if (flags & MOUSEEVENTF_RIGHTDOWN) InjectMouseButton(MouseButton::Right, true, pt);
  if (flags & MOUSEEVENTF_RIGHTUP) InjectMouseButton(MouseButton::Right, false, pt);
  if (flags & MOUSEEVENTF_MIDDLEDOWN) InjectMouseButton(MouseButton::Middle, true, pt);
  if (flags & MOUSEEVENTF_MIDDLEUP) InjectMouseButton(MouseButton::Middle, false, pt);
  if (flags & MOUSEEVENTF_WHEEL) InjectMouseWheel((int)(LONG)data, pt);
}

// ---- hot keys

BOOL RegisterHotKey(HWND hwnd, int id, UINT mods, UINT vk) {
  UserGuard lock;
  if (hwnd && !FindWnd(hwnd)) return FALSE;
  auto& v = In().hotKeys;
  // InjectKey compares modifiers for equality, so any other flag bit left in would keep the hot
  // key from ever matching.
  mods &= (MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN);
  for (const HotKey& h : v)
    if (h.mods == mods && h.vk == vk && !(h.hwnd == hwnd && h.id == id)) {
      SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
      return FALSE;
    }
  v.erase(std::remove_if(v.begin(), v.end(), [&](const HotKey& h) { return h.hwnd == hwnd && h.id == id; }), v.end());
  v.push_back(HotKey{hwnd, id, mods, vk, ThisThreadId()});
  return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id) {
  UserGuard lock;
  auto& v = In().hotKeys;
  auto it = std::find_if(v.begin(), v.end(), [&](const HotKey& h) { return h.hwnd == hwnd && h.id == id; });
  if (it == v.end()) {
    SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
    return FALSE;
  }
  v.erase(it);
  return TRUE;
}

// ---- accelerators

namespace {
// An HACCEL is a pointer to one of these, owned by the caller until DestroyAcceleratorTable.
struct AccelTable {
  std::vector<ACCEL> entries;
};
}  // namespace

HACCEL CreateAcceleratorTable(LPACCEL accels, int count) {
  if (!accels || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* t = new AccelTable;
  t->entries.assign(accels, accels + count);
  return (HACCEL)t;
}

// Null is accepted and answers FALSE, as deleting a null pointer does nothing.
BOOL DestroyAcceleratorTable(HACCEL accel) {
  delete (AccelTable*)accel;
  return accel != nullptr;
}

int CopyAcceleratorTable(HACCEL accel, LPACCEL dest, int count) {
  auto* t = (AccelTable*)accel;
  if (!t) return 0;
  // A null dest asks for the size, so a caller can allocate before copying.
  if (!dest) return (int)t->entries.size();
  int n = std::min(count, (int)t->entries.size());
  std::copy(t->entries.begin(), t->entries.begin() + n, dest);
  return n;
}

// Returns 1 when the key belongs to an entry; the caller should then skip TranslateMessage and
// DispatchMessage for it. The first matching entry wins.
int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg) {
  auto* t = (AccelTable*)accel;
  if (!t || !msg || !hwnd) return 0;
  UINT m = msg->message;
  bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  bool chr = m == WM_CHAR || m == WM_SYSCHAR;
  if (!key && !chr) return 0;
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
  for (const ACCEL& a : t->entries) {
    if (a.fVirt & FVIRTKEY) {
      if (!key || a.key != (WORD)msg->wParam) continue;
      // All three modifiers must match exactly: Ctrl+Shift+S does not trigger an entry for Ctrl+S.
      if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl ||
          ((a.fVirt & FALT) != 0) != alt)
        continue;
    } else {
      // Entries without FVIRTKEY match the character itself. Shift and Ctrl have already shaped
      // it, so only Alt is compared.
      if (!chr || a.key != (WORD)msg->wParam) continue;
      if (((a.fVirt & FALT) != 0) != alt) continue;
    }
    // A disabled window gets no command, but the key still counts as used.
    if (!IsWindowEnabled(hwnd)) return 1;
    // The 1 in the high word tells the handler that the command came from an accelerator; menus
    // send 0.
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}
