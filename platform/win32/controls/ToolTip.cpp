// The "tooltips_class32" class: tools are windows or rectangles of windows; mouse messages relayed to
// the tip start the initial delay on the layer's clock, the tip shows the tool's text near the cursor in
// the info colours, and it hides when the mouse leaves the tool, on a click, or after the auto-pop delay.
#include <string>
#include <vector>

#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

// Shows a small text window for registered tools and decides when it appears and goes. Mouse
// messages reach Relay as TTM_RELAYEVENT, sent by the application or by RelayingProc, which is
// installed on the windows of TTF_SUBCLASS tools. Relay finds the tool under the mouse and starts
// the show timer; when that fires, Show fetches the text and sizes the window, and the pop timer
// is set to hide it again. Tracked tools skip this path and are driven by TTM_TRACKACTIVATE.
// current and tracked are positions in the tool list, so a deletion must keep them in step.
const UINT_PTR kShowTimer = 1;
const UINT_PTR kPopTimer = 2;
// Window properties set on a subclassed tool window. RelayingProc receives only the window handle
// and finds the tip and the previous procedure through them.
const char kSubclassProp[] = "ToolTipOfTool";
const char kOldProcProp[] = "ToolTipOldProc";

// The pair of hwnd and id identifies a tool. With TTF_IDISHWND the id is itself a window handle;
// otherwise rect is in client coordinates of hwnd.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE hinst = nullptr;
  bool callback = false;
  std::string text;
  LPARAM lParam = 0;
};

struct ToolTipState {
  std::vector<Tool> tools;
  bool active = true;
  // Negative means one line without wrapping; otherwise the width at which the text wraps.
  int maxWidth = -1;
  UINT initialDelay = 500;
  UINT autoPopDelay = 5000;
  UINT reshowDelay = 100;
  int current = -1;  // the tool under the mouse
  bool shown = false;
  int tracked = -1;  // the tool shown by TTM_TRACKACTIVATE
  POINT trackPos{};
  HFONT font = nullptr;
  // Kept from the last Show, so that painting does not have to ask a callback tool's owner again.
  std::string shownText;
};

int FindTool(ToolTipState* st, HWND hwnd, UINT_PTR id) {
  for (size_t i = 0; i < st->tools.size(); ++i)
    if (st->tools[i].hwnd == hwnd && st->tools[i].id == id) return (int)i;
  return -1;
}

// A TTF_IDISHWND tool covers its whole window; any other covers its rectangle of the owner's client area.
int HitTool(ToolTipState* st, HWND over, POINT clientPt) {
  // Where tools overlap, the one earlier in the list wins. Tracked tools do not react to the mouse
  // and are passed over.
  for (size_t i = 0; i < st->tools.size(); ++i) {
    const Tool& t = st->tools[i];
    if (t.flags & TTF_TRACK) continue;
    if (t.flags & TTF_IDISHWND) {
      if ((HWND)t.id == over) return (int)i;
    } else if (t.hwnd == over && PtInRect(&t.rect, clientPt)) {
      return (int)i;
    }
  }
  return -1;
}

// The pointer carries a resource number instead of an address. A failed load gives an empty
// string, and the buffer limits the text to 511 characters.
std::string ResourceText(HINSTANCE hinst, LPSTR text) {
  char buf[512];
  int n = LoadString(hinst, (UINT)(UINT_PTR)text, buf, (int)sizeof(buf));
  return std::string(buf, n > 0 ? (size_t)n : 0);
}

// The tool's text; a callback tool asks the window that owns it.
std::string TextOf(HWND tip, Tool& t) {
  if (!t.callback) return t.text;
  NMTTDISPINFO di{};
  di.hdr.hwndFrom = tip;
  di.hdr.idFrom = t.id;
  di.hdr.code = TTN_GETDISPINFO;
  di.uFlags = t.flags;
  di.lParam = t.lParam;
  HWND owner = t.hwnd ? t.hwnd : GetParent(tip);
  SendMessage(owner, WM_NOTIFY, (WPARAM)t.id, (LPARAM)&di);
  // di starts zeroed, so an owner that fills only szText leaves lpszText null and ends up here.
  // strnlen bounds the read if the array was filled without a terminator.
  if (di.lpszText == nullptr || di.lpszText == LPSTR_TEXTCALLBACK) return std::string(di.szText, strnlen(di.szText, sizeof(di.szText)));
  // Must come before the pointer is read as a string, since a resource number is not a valid
  // address.
  if (IS_INTRESOURCE(di.lpszText)) return ResourceText(di.hinst, di.lpszText);
  return di.lpszText;
}

// Used both to measure in Show and to draw in Paint; different flags there would make the text
// miss its window size.
UINT TextFormat(HWND tip, ToolTipState* st) {
  UINT fmt = DT_LEFT | DT_EXPANDTABS;
  fmt |= st->maxWidth >= 0 ? DT_WORDBREAK : DT_SINGLELINE;
  if (GetWindowLong(tip, GWL_STYLE) & TTS_NOPREFIX) fmt |= DT_NOPREFIX;
  return fmt;
}

void Notify(HWND tip, const Tool& t, UINT code) {
  NMHDR hdr{tip, t.id, code};
  HWND owner = t.hwnd ? t.hwnd : GetParent(tip);
  if (owner) SendMessage(owner, WM_NOTIFY, (WPARAM)t.id, (LPARAM)&hdr);
}

void Hide(HWND tip, ToolTipState* st) {
  // The timers stop even if the tip is not visible, which cancels a show that is still pending.
  KillTimer(tip, kShowTimer);
  KillTimer(tip, kPopTimer);
  if (!st->shown) return;
  // Cleared before the owner is notified, so a Hide triggered from its handler returns early and
  // sends no second TTN_POP.
  st->shown = false;
  ShowWindow(tip, SW_HIDE);
  int i = st->tracked >= 0 ? st->tracked : st->current;
  if (i >= 0 && i < (int)st->tools.size()) Notify(tip, st->tools[i], TTN_POP);
}

// Sizes the tip to its text and shows it at `at` (screen); an empty text shows nothing.
void Show(HWND tip, ToolTipState* st, int index, POINT at) {
  Tool& t = st->tools[index];
  std::string text = TextOf(tip, t);
  if (text.empty()) return;
  st->shownText = text;
  SetWindowText(tip, text.c_str());
  HDC dc = GetDC(tip);
  HGDIOBJ old = SelectObject(dc, ControlFont(st->font));
  // DT_CALCRECT widens the rectangle for a single line, so a width of 0 is enough there; wrapped
  // text needs the limit as its starting width.
  RECT rc{0, 0, st->maxWidth >= 0 ? st->maxWidth : 0, 0};
  DrawText(dc, text.c_str(), (int)text.size(), &rc, TextFormat(tip, st) | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(tip, dc);
  // Matches the inset in Paint: a text of 90 by 13 gets a window of 96 by 19.
  const int margin = 3;
  Notify(tip, t, TTN_SHOW);
  SetWindowPos(tip, HWND_TOPMOST, at.x, at.y, rc.right - rc.left + 2 * margin, rc.bottom - rc.top + 2 * margin,
               SWP_NOACTIVATE);
  ShowWindow(tip, SW_SHOWNOACTIVATE);
  InvalidateRect(tip, nullptr, TRUE);
  st->shown = true;
}

void Paint(HWND tip, ToolTipState* st, HDC dc) {
  RECT rc;
  GetClientRect(tip, &rc);
  FillRect(dc, &rc, GetSysColorBrush(COLOR_INFOBK));
  FrameRect(dc, &rc, GetSysColorBrush(COLOR_INFOTEXT));
  InflateRect(&rc, -3, -3);
  HGDIOBJ old = SelectObject(dc, ControlFont(st->font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  DrawText(dc, st->shownText.c_str(), (int)st->shownText.size(), &rc, TextFormat(tip, st));
  SelectObject(dc, old);
}

void Relay(HWND tip, ToolTipState* st, const MSG* m) {
  if (m == nullptr) return;
  switch (m->message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      Hide(tip, st);
      return;
    case WM_MOUSELEAVE:
      Hide(tip, st);
      st->current = -1;
      return;
    case WM_MOUSEMOVE: {
      POINT pt{(short)LOWORD(m->lParam), (short)HIWORD(m->lParam)};
      int hit = HitTool(st, m->hwnd, pt);
      // Moves within the same tool change nothing, so the initial delay counts from entering it.
      // This also keeps the tip away after a click or the auto-pop until the mouse has left the
      // tool.
      if (hit == st->current) return;
      // Runs before current changes, because Hide uses the old index to tell that tool's owner.
      Hide(tip, st);
      st->current = hit;
      if (hit < 0 || !st->active) return;
      // Without TTS_ALWAYSTIP the tip appears only if the tool's top-level window is in the
      // foreground or active.
      if (!(GetWindowLong(tip, GWL_STYLE) & TTS_ALWAYSTIP)) {
        HWND top = GetAncestor(m->hwnd, GA_ROOT);
        if (top && GetForegroundWindow() != top && GetActiveWindow() != top) return;
      }
      if (st->tools[hit].flags & TTF_SUBCLASS) {
        // Windows sends WM_MOUSELEAVE only on request. For these tools RelayingProc passes it on,
        // so the tip also goes when the mouse leaves the window.
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, m->hwnd, 0};
        TrackMouseEvent(&tme);
      }
      SetTimer(tip, kShowTimer, st->initialDelay, nullptr);
      return;
    }
    default:
      return;
  }
}

// The window procedure a TTF_SUBCLASS tool's window gets: mouse messages go to the tip first.
LRESULT CALLBACK RelayingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Both properties are read before anything else, since relaying or WM_NCDESTROY may remove them
  // and the message must still reach the old procedure.
  HWND tip = (HWND)GetProp(hwnd, kSubclassProp);
  WNDPROC old = (WNDPROC)(LONG_PTR)GetProp(hwnd, kOldProcProp);
  if (tip && ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_MOUSELEAVE)) {
    MSG m{hwnd, msg, wParam, lParam, 0, {}};
    SendMessage(tip, TTM_RELAYEVENT, 0, (LPARAM)&m);
  }
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtr(hwnd, GWLP_WNDPROC, (LONG_PTR)old);
    RemoveProp(hwnd, kSubclassProp);
    RemoveProp(hwnd, kOldProcProp);
  }
  return old ? CallWindowProc(old, hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND WindowOfTool(const Tool& t) { return (t.flags & TTF_IDISHWND) ? (HWND)t.id : t.hwnd; }

void Subclass(HWND tip, const Tool& t) {
  HWND w = WindowOfTool(t);
  // A window that already relays is left alone. Subclassing it again would store RelayingProc as
  // its own predecessor, and each message would recurse without end.
  if (!IsWindow(w) || GetProp(w, kSubclassProp)) return;
  // The properties must be in place before the procedure is swapped, because RelayingProc depends
  // on them from its first message.
  SetProp(w, kSubclassProp, (HANDLE)tip);
  SetProp(w, kOldProcProp, (HANDLE)GetWindowLongPtr(w, GWLP_WNDPROC));
  SetWindowLongPtr(w, GWLP_WNDPROC, (LONG_PTR)RelayingProc);
}

void Unsubclass(HWND tip, const Tool& t) {
  HWND w = WindowOfTool(t);
  // Touches only windows bound to this tip; a window relaying to another tip keeps its procedure.
  if (!IsWindow(w) || (HWND)GetProp(w, kSubclassProp) != tip) return;
  SetWindowLongPtr(w, GWLP_WNDPROC, (LONG_PTR)GetProp(w, kOldProcProp));
  RemoveProp(w, kSubclassProp);
  RemoveProp(w, kOldProcProp);
}

// Resource strings are loaded here once, while a callback tool stores no text and is asked at each
// show.
void SetText(Tool& t, const TOOLINFO* ti) {
  t.hinst = ti->hinst;
  t.callback = ti->lpszText == LPSTR_TEXTCALLBACK;
  if (t.callback || ti->lpszText == nullptr) t.text.clear();
  else if (IS_INTRESOURCE(ti->lpszText)) t.text = ResourceText(ti->hinst, ti->lpszText);
  else t.text = ti->lpszText;
}

LRESULT CALLBACK ToolTipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) AttachControlState<ToolTipState>(hwnd);
  ToolTipState* st = ControlState<ToolTipState>(hwnd);
  if (st == nullptr) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCDESTROY:
      // The tool windows can outlive the tip, so they get their procedures back while the tool
      // list still exists.
      for (const Tool& t : st->tools)
        if (t.flags & TTF_SUBCLASS) Unsubclass(hwnd, t);
      FreeControlState<ToolTipState>(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      Paint(hwnd, st, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_NCHITTEST:
      // Lets mouse messages through to the window beneath, so a tip under the cursor does not end
      // its own tool's hover.
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_TIMER: {
      if (wParam == kShowTimer) {
        // Windows timers repeat, and this one is meant to fire once.
        KillTimer(hwnd, kShowTimer);
        if (st->current < 0 || !st->active) return 0;
        POINT at;
        GetCursorPos(&at);
        at.y += 20;  // below the cursor
        Show(hwnd, st, st->current, at);
        // Show leaves shown false when the text is empty, and then there is nothing to pop.
        if (st->shown) SetTimer(hwnd, kPopTimer, st->autoPopDelay, nullptr);
      } else if (wParam == kPopTimer) {
        Hide(hwnd, st);  // the mouse stays on the tool: no second show until it moves to another
      }
      return 0;
    }
    case WM_SETFONT:
      st->font = (HFONT)wParam;
      return 0;
    case WM_GETFONT:
      return (LRESULT)st->font;
    case TTM_ACTIVATE:
      st->active = wParam != 0;
      if (!st->active) Hide(hwnd, st);
      return 0;
    case TTM_SETDELAYTIME: {
      // Negative values restore the default of the delay in question.
      int v = (short)LOWORD(lParam);
      switch (wParam) {
        case TTDT_INITIAL: st->initialDelay = v < 0 ? 500 : (UINT)v; break;
        case TTDT_AUTOPOP: st->autoPopDelay = v < 0 ? 5000 : (UINT)v; break;
        case TTDT_RESHOW: st->reshowDelay = v < 0 ? 100 : (UINT)v; break;
        default:  // one figure sets all three in the usual ratio
          // A value of 500 gives 500 initial, 5000 auto-pop and 100 reshow.
          v = v < 0 ? 500 : v;
          st->initialDelay = (UINT)v;
          st->autoPopDelay = (UINT)v * 10;
          st->reshowDelay = (UINT)v / 5;
          break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      switch (wParam) {
        case TTDT_AUTOPOP: return st->autoPopDelay;
        case TTDT_RESHOW: return st->reshowDelay;
        default: return st->initialDelay;
      }
    case TTM_ADDTOOL: {
      const TOOLINFO* ti = (const TOOLINFO*)lParam;
      if (ti == nullptr) return FALSE;
      Tool t;
      t.flags = ti->uFlags;
      t.hwnd = ti->hwnd;
      t.id = ti->uId;
      t.rect = ti->rect;
      t.lParam = ti->lParam;
      SetText(t, ti);
      // Adding a known pair of hwnd and id replaces the tool in place. The old entry is
      // unsubclassed first, because new flags may point to a different window.
      int i = FindTool(st, t.hwnd, t.id);
      if (i >= 0) {
        if (st->tools[i].flags & TTF_SUBCLASS) Unsubclass(hwnd, st->tools[i]);
        st->tools[i] = t;
      } else {
        st->tools.push_back(t);
      }
      if (t.flags & TTF_SUBCLASS) Subclass(hwnd, t);
      return TRUE;
    }
    case TTM_DELTOOL: {
      const TOOLINFO* ti = (const TOOLINFO*)lParam;
      int i = ti ? FindTool(st, ti->hwnd, ti->uId) : -1;
      if (i < 0) return 0;
      // The tip is hidden while the index is still valid, so that TTN_POP reaches the owner of the
      // tool being removed.
      if (i == st->current || i == st->tracked) {
        Hide(hwnd, st);
        st->current = st->tracked = -1;
      }
      if (st->tools[i].flags & TTF_SUBCLASS) Unsubclass(hwnd, st->tools[i]);
      st->tools.erase(st->tools.begin() + i);
      // Erasing moves later tools down by one: with current 4, deleting tool 2 makes it 3.
      if (st->current > i) --st->current;
      if (st->tracked > i) --st->tracked;
      return 0;
    }
    case TTM_NEWTOOLRECT: {
      const TOOLINFO* ti = (const TOOLINFO*)lParam;
      int i = ti ? FindTool(st, ti->hwnd, ti->uId) : -1;
      if (i >= 0) st->tools[i].rect = ti->rect;
      return 0;
    }
    case TTM_UPDATETIPTEXT: {
      const TOOLINFO* ti = (const TOOLINFO*)lParam;
      int i = ti ? FindTool(st, ti->hwnd, ti->uId) : -1;
      if (i < 0) return 0;
      SetText(st->tools[i], ti);
      // A visible tip is measured again for the new text and keeps its top left corner.
      if (st->shown && (i == st->current || i == st->tracked)) {
        RECT rc;
        GetWindowRect(hwnd, &rc);
        Show(hwnd, st, i, POINT{rc.left, rc.top});
      }
      return 0;
    }
    case TTM_GETTOOLCOUNT:
      return (LRESULT)st->tools.size();
    case TTM_GETTOOLINFO: {
      TOOLINFO* ti = (TOOLINFO*)lParam;
      int i = ti ? FindTool(st, ti->hwnd, ti->uId) : -1;
      if (i < 0) return FALSE;
      const Tool& t = st->tools[i];
      ti->uFlags = t.flags;
      ti->rect = t.rect;
      ti->hinst = t.hinst;
      ti->lParam = t.lParam;
      if (t.callback) ti->lpszText = LPSTR_TEXTCALLBACK;
      return TRUE;
    }
    case TTM_RELAYEVENT:
      Relay(hwnd, st, (const MSG*)lParam);
      return 0;
    case TTM_SETMAXTIPWIDTH: {
      int old = st->maxWidth;
      st->maxWidth = (int)lParam;
      return old;
    }
    case TTM_GETMAXTIPWIDTH:
      return st->maxWidth;
    case TTM_POP:
      Hide(hwnd, st);
      return 0;
    case TTM_TRACKPOSITION:
      // The signed casts keep negative screen coordinates, which occur on monitors left of or
      // above the primary one. The position is stored even while hidden, for the next
      // TTM_TRACKACTIVATE.
      st->trackPos = POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)};
      if (st->shown && st->tracked >= 0)
        SetWindowPos(hwnd, nullptr, st->trackPos.x, st->trackPos.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    case TTM_TRACKACTIVATE: {
      const TOOLINFO* ti = (const TOOLINFO*)lParam;
      int i = ti ? FindTool(st, ti->hwnd, ti->uId) : -1;
      if (!wParam) {
        if (st->tracked >= 0) Hide(hwnd, st);
        st->tracked = -1;
        return 0;
      }
      if (i < 0) return 0;
      // Hides whatever is showing before tracked changes, so TTN_POP goes to the previous tool.
      Hide(hwnd, st);
      st->tracked = i;
      Show(hwnd, st, i, st->trackPos);  // a tracked tip stays until it is deactivated
      return 0;
    }
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterToolTipClass() {
  RegisterControlClass(TOOLTIPS_CLASS, ToolTipProc, CS_SAVEBITS, IDC_ARROW);
}

}  // namespace platform
