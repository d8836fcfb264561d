// Popup menus drawn by the layer: layout, painting, and the modal loop that tracks them.
#include <algorithm>
#include <cstring>

#include "win32/ErrorApi.h"
#include "win32/user/MenuState.h"
#include "win32/user/NonClient.h"
#include "win32/user/UserState.h"

namespace platform::user {
namespace {

// The class name Windows gives its own menu windows.
const char kPopupClass[] = "#32768";
constexpr int kMargin = 3;       // frame around the items
constexpr int kCheckWidth = 18;  // check mark column
constexpr int kArrowWidth = 16;  // sub-menu arrow column
constexpr int kSeparatorHeight = 9;

// One open popup. `boxes` holds the item rectangles in client coordinates, in item order, as they
// were when Layout ran; `selected` is -1 when no item is lit.
struct Level {
  HMENU menu = nullptr;
  HWND wnd = nullptr;
  int selected = -1;
  std::vector<RECT> boxes;
};

// The state of one TrackMenu call, living on its stack. levels[0] is the first popup, and each
// later level was opened from an item of the one before. `done` ends RunLoop, and `result` stays 0
// unless an item is chosen.
struct Tracker {
  HWND owner = nullptr;
  UINT flags = 0;
  std::vector<Level> levels;
  bool done = false;
  UINT result = 0;
  TrackOptions options;
  bool notify() const { return !(flags & TPM_NONOTIFY); }
  // Without a barStep the menu does not belong to a bar, and the key that led here does nothing.
  void leaveToBar(int step) {
    if (!options.barStep) return;
    *options.barStep = step;
    done = true;
  }
};

// The innermost menu running on this thread, or null. PopupProc, EndMenu and MenuItemScreenRect
// have no other way to reach the state of the loop.
thread_local Tracker* t_tracker = nullptr;

// Grayed items count as selectable: the arrow keys stop on them, and Choose then refuses them.
bool Selectable(const MenuItem& it) { return !(it.type & MF_SEPARATOR); }
bool Enabled(const MenuItem& it) { return !(it.state & (MF_GRAYED | MF_DISABLED)); }

// Returns a copy made under the lock, so callers can go on using it while messages to the owner
// change the menu. An unknown menu gives an empty list.
std::vector<MenuItem> ItemsOf(HMENU menu) {
  UserGuard lock;
  Menu* m = FindMenu(menu);
  return m ? m->items : std::vector<MenuItem>{};
}

// The text part before the tab and the accelerator part after it.
void SplitText(const std::string& text, std::string* label, std::string* accel) {
  // With no tab, find gives npos and the whole text becomes the label.
  size_t tab = text.find('\t');
  *label = text.substr(0, tab);
  *accel = tab == std::string::npos ? "" : text.substr(tab + 1);
}

SIZE TextSize(HDC dc, const std::string& s) {
  SIZE sz{0, 0};
  std::string shown;
  // "&File" is measured as "File" and "A&&B" as "A&B"; a single '&' at the very end is kept.
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) ++i;  // the mnemonic marker takes no room
    shown += s[i];
  }
  if (!shown.empty()) GetTextExtentPoint32(dc, shown.c_str(), (int)shown.size(), &sz);
  return sz;
}

// Lays the items out in one column (a new column at MF_MENUBREAK) and returns the client size.
SIZE Layout(HMENU menu, HWND owner, std::vector<RECT>* boxes) {
  std::vector<MenuItem> items = ItemsOf(menu);
  HDC dc = GetDC(nullptr);
  // PopupProc paints with this same font; measuring with another would make the boxes fit badly.
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  int itemHeight = GetSystemMetrics(SM_CYMENU) - 1;
  std::vector<SIZE> sizes;
  for (const MenuItem& it : items) {
    // A separator has no width of its own and takes that of its column.
    SIZE s{0, kSeparatorHeight};
    if (it.type & MF_OWNERDRAW) {
      // The owner fills in the size when it answers the message. The check mark column is added to
      // its width.
      MEASUREITEMSTRUCT mis{ODT_MENU, 0, it.id, 0, 0, it.data};
      SendMessage(owner, WM_MEASUREITEM, 0, (LPARAM)&mis);
      s = SIZE{(LONG)mis.itemWidth + kCheckWidth, (LONG)mis.itemHeight};
    } else if (!(it.type & MF_SEPARATOR)) {
      std::string label, accel;
      SplitText(it.text, &label, &accel);
      SIZE l = TextSize(dc, label), a = TextSize(dc, accel);
      // A label 60 wide with an accelerator 40 wide takes 18 + 60 + 24 + 40 + 16 = 158; without
      // the accelerator, 94.
      s.cx = kCheckWidth + l.cx + (accel.empty() ? 0 : 24 + a.cx) + kArrowWidth;
      s.cy = std::max<LONG>(itemHeight, l.cy + 4);
    }
    sizes.push_back(s);
  }
  SelectObject(dc, oldFont);
  ReleaseDC(nullptr, dc);
  // Columns: items until a break share one width.
  boxes->assign(items.size(), RECT{});
  int x = kMargin, maxBottom = kMargin;
  size_t start = 0;
  while (start < items.size()) {
    // The search begins one past `start`, so a break flag on the first item makes no empty column
    // and the loop moves on by at least one item.
    size_t end = start + 1;
    while (end < items.size() && !(items[end].type & (MF_MENUBREAK | MF_MENUBARBREAK))) ++end;
    LONG width = 0;
    for (size_t i = start; i < end; ++i) width = std::max(width, sizes[i].cx);
    int y = kMargin;
    for (size_t i = start; i < end; ++i) {
      (*boxes)[i] = RECT{x, y, x + width, y + sizes[i].cy};
      y += sizes[i].cy;
    }
    maxBottom = std::max(maxBottom, y);
    x += width;
    start = end;
  }
  // An empty menu still gets a small window of 46 x 10.
  if (items.empty()) return SIZE{2 * kMargin + 40, 2 * kMargin + 4};
  return SIZE{x + kMargin, maxBottom + kMargin};
}

// Gives null while CreateWindowEx is still running, since OpenLevel adds the level afterwards;
// PopupProc has to cope with that. The pointer holds until `levels` changes.
Level* LevelOf(HWND hwnd) {
  if (!t_tracker) return nullptr;
  for (Level& l : t_tracker->levels)
    if (l.wnd == hwnd) return &l;
  return nullptr;
}

void PaintItem(HDC dc, const MenuItem& it, const RECT& box, bool selected, HWND owner, HMENU menu) {
  if (it.type & MF_OWNERDRAW) {
    // For menus the window field of this struct carries the menu handle, hence the cast.
    DRAWITEMSTRUCT dis{ODT_MENU, 0, it.id, ODA_DRAWENTIRE, 0, (HWND)menu, dc, box, it.data};
    if (selected) dis.itemState |= ODS_SELECTED;
    if (!Enabled(it)) dis.itemState |= ODS_GRAYED | ODS_DISABLED;
    if (it.state & MF_CHECKED) dis.itemState |= ODS_CHECKED;
    SendMessage(owner, WM_DRAWITEM, 0, (LPARAM)&dis);
    // The system draws the submenu arrow of an owner-drawn item itself, after the owner.
    if (it.sub) {
      RECT arrow{box.right - kArrowWidth, box.top, box.right, box.bottom};
      DrawFrameControl(dc, &arrow, DFC_MENU, DFCS_MENUARROW);
    }
    return;
  }
  if (it.type & MF_SEPARATOR) {
    RECT line{box.left, (box.top + box.bottom) / 2 - 1, box.right, (box.top + box.bottom) / 2 + 1};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  RECT r = box;
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  SetBkMode(dc, TRANSPARENT);
  COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  if (it.state & MF_CHECKED) {
    RECT check{box.left + 2, box.top, box.left + kCheckWidth - 2, box.bottom};
    DrawFrameControl(dc, &check, DFC_MENU, (it.type & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK);
  }
  std::string label, accel;
  SplitText(it.text, &label, &accel);
  RECT tr{box.left + kCheckWidth, box.top, box.right - kArrowWidth, box.bottom};
  auto draw = [&](COLORREF colour, int dx) {
    SetTextColor(dc, colour);
    RECT a = tr;
    OffsetRectBy(a, dx, dx);
    DrawText(dc, label.c_str(), (int)label.size(), &a, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (!accel.empty()) DrawText(dc, accel.c_str(), (int)accel.size(), &a, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  };
  // Grayed text is drawn once in the gray text colour: an embossed second copy a pixel off blurs
  // the smoothed strokes of small CJK glyphs into each other.
  draw(Enabled(it) ? text : GetSysColor(COLOR_GRAYTEXT), 0);
  if (it.sub) {
    RECT arrow{box.right - kArrowWidth, box.top, box.right, box.bottom};
    DrawFrameControl(dc, &arrow, DFC_MENU, DFCS_MENUARROW);
  }
}

// Handles no mouse or key input: RunLoop takes those messages from the queue and does not dispatch
// them.
LRESULT CALLBACK PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // A click must not activate the popup, so that the owner stays the active window.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // Reported as erased because WM_PAINT fills the whole client area anyway.
    case WM_ERASEBKGND: return 1;
    case MN_GETHMENU: {
      Level* l = LevelOf(hwnd);
      return l ? (LRESULT)l->menu : 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(dc, &rc, GetSysColorBrush(COLOR_MENU));
      DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT);
      Level* l = LevelOf(hwnd);
      if (l && t_tracker) {
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        std::vector<MenuItem> items = ItemsOf(l->menu);
        // The menu may have changed since Layout ran, so painting stops at the shorter of the two
        // lists.
        for (size_t i = 0; i < items.size() && i < l->boxes.size(); ++i)
          PaintItem(dc, items[i], l->boxes[i], (int)i == l->selected, t_tracker->owner, l->menu);
        SelectObject(dc, old);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Places a popup of `size` at (x, y) by the alignment flags, kept on the screen and off `exclude`.
POINT Place(SIZE size, int x, int y, UINT flags, const RECT* exclude) {
  if (flags & TPM_RIGHTALIGN) x -= size.cx;
  else if (flags & TPM_CENTERALIGN) x -= size.cx / 2;
  if (flags & TPM_BOTTOMALIGN) y -= size.cy;
  else if (flags & TPM_VCENTERALIGN) y -= size.cy / 2;
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // With TPM_VERTICAL an overlapping popup moves below the excluded rectangle, or above it when
  // there is no room; otherwise it moves to the right, or to the left.
  if (exclude) {
    RECT me{x, y, x + size.cx, y + size.cy};
    bool overlaps = me.left < exclude->right && exclude->left < me.right && me.top < exclude->bottom &&
                    exclude->top < me.bottom;
    if (overlaps) {
      if (flags & TPM_VERTICAL) y = exclude->bottom + size.cy <= sh ? exclude->bottom : exclude->top - size.cy;
      else x = exclude->right + size.cx <= sw ? exclude->right : exclude->left - size.cx;
    }
  }
  // Too far right, the popup slides back: at x 1000, 100 wide on a 1024 screen, it lands at 924.
  // Too low, it flips up by its own height: at y 700, 200 high on a 768 screen, it lands at 500.
  if (x + size.cx > sw) x = sw - size.cx;
  if (y + size.cy > sh) y = std::max(0, y - size.cy);
  return POINT{std::max(0, x), std::max(0, y)};
}

void Select(Tracker& t, size_t level, int index) {
  Level& l = t.levels[level];
  // Mouse moves within one item end here, so the owner gets one WM_MENUSELECT per change and
  // nothing is repainted.
  if (l.selected == index) return;
  l.selected = index;
  InvalidateRect(l.wnd, nullptr, FALSE);
  if (!t.notify()) return;
  std::vector<MenuItem> items = ItemsOf(l.menu);
  if (index < 0 || index >= (int)items.size()) {
    SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    return;
  }
  const MenuItem& it = items[(size_t)index];
  UINT flags = it.state | (it.type & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP)) | MF_HILITE;
  if (it.sub) flags |= MF_POPUP;
  if (t.options.systemMenu) flags |= MF_SYSMENU;
  // An item that opens a submenu is reported by its position, a plain one by its id.
  WPARAM id = it.sub ? (WPARAM)index : it.id;
  SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(id, flags), (LPARAM)l.menu);
}

// `keep` is the index of the last level that stays, so at least one level remains. The deepest
// goes first, and it leaves the list before the owner hears of it and its window is destroyed, so
// no lookup finds a dying popup.
void CloseLevelsAbove(Tracker& t, size_t keep) {
  while (t.levels.size() > keep + 1) {
    Level l = t.levels.back();
    t.levels.pop_back();
    if (t.notify()) SendMessage(t.owner, WM_UNINITMENUPOPUP, (WPARAM)l.menu, 0);
    DestroyWindow(l.wnd);
  }
}

bool OpenLevel(Tracker& t, HMENU menu, int x, int y, UINT flags, const RECT* exclude, int indexInParent) {
  const BOOL system = t.options.systemMenu && t.levels.empty();
  // Sent before Layout because owners fill in or gray their items in answer to it.
  if (t.notify()) SendMessage(t.owner, WM_INITMENUPOPUP, (WPARAM)menu, MAKELPARAM(indexInParent, system));
  Level l;
  l.menu = menu;
  SIZE size = Layout(menu, t.owner, &l.boxes);
  POINT at = Place(size, x, y, flags, exclude);
  l.wnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, "", WS_POPUP, at.x, at.y, size.cx, size.cy,
                         t.owner, nullptr, nullptr, nullptr);
  if (!l.wnd) return false;
  // The level must be in the list before UpdateWindow: the paint it causes looks up its items and
  // boxes there.
  t.levels.push_back(l);
  // Shown without activation, so the owner keeps the focus.
  ShowWindow(l.wnd, SW_SHOWNA);
  UpdateWindow(l.wnd);
  return true;
}

void OpenSubmenu(Tracker& t, size_t level, int index) {
  std::vector<MenuItem> items = ItemsOf(t.levels[level].menu);
  if (index < 0 || index >= (int)items.size()) return;
  const MenuItem& it = items[(size_t)index];
  // Deeper levels close even when the item has no submenu or is grayed.
  CloseLevelsAbove(t, level);
  if (!it.sub || !Enabled(it)) return;
  // A copy, because OpenLevel appends to `levels` and may move the vector's contents.
  RECT box = t.levels[level].boxes[(size_t)index];
  MapWindowPoints(t.levels[level].wnd, nullptr, (LPPOINT)&box, 2);
  // The first item sits kMargin below the top of its popup, so starting that much higher lines it
  // up with the parent item.
  OpenLevel(t, it.sub, box.right, box.top - kMargin, 0, &box, index);
  Select(t, t.levels.size() - 1, -1);
}

// Separators and grayed items leave the menu open, an item with a submenu opens it, and a plain
// item ends the loop with its id.
void Choose(Tracker& t, size_t level, int index) {
  std::vector<MenuItem> items = ItemsOf(t.levels[level].menu);
  if (index < 0 || index >= (int)items.size()) return;
  const MenuItem& it = items[(size_t)index];
  if (!Selectable(it) || !Enabled(it)) return;
  if (it.sub) {
    OpenSubmenu(t, level, index);
    return;
  }
  t.result = it.id;
  t.done = true;
}

// The level and item under a screen point, deepest level first.
bool ItemAt(Tracker& t, POINT pt, size_t* level, int* index) {
  // Submenus can lie over their parents, so the last opened is asked first. Over a popup but on
  // none of its items, the index is -1; when false is returned, neither output is set.
  for (size_t i = t.levels.size(); i-- > 0;) {
    RECT wr;
    GetWindowRect(t.levels[i].wnd, &wr);
    if (!InRect(wr, pt)) continue;
    *level = i;
    *index = -1;
    POINT c = pt;
    ScreenToClient(t.levels[i].wnd, &c);
    for (size_t k = 0; k < t.levels[i].boxes.size(); ++k)
      if (InRect(t.levels[i].boxes[k], c)) *index = (int)k;
    return true;
  }
  return false;
}

// Steps round the ends: with five items, down from 4 gives 0 and up from 0 gives 4. Starting at -1
// with step 1 tries the first item first. An empty menu or one of separators gives -1.
int NextSelectable(HMENU menu, int from, int step) {
  std::vector<MenuItem> items = ItemsOf(menu);
  int n = (int)items.size();
  if (n == 0) return -1;
  int i = from;
  for (int tries = 0; tries < n; ++tries) {
    i = (i + step + n) % n;
    if (Selectable(items[(size_t)i])) return i;
  }
  return -1;
}

int MnemonicIndex(HMENU menu, BYTE ch) {
  std::vector<MenuItem> items = ItemsOf(menu);
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& s = items[i].text;
    // A doubled '&' is a literal character and is skipped: in "A&&B&C" the mnemonic is C. The
    // first item that matches wins, grayed or not.
    size_t amp = s.find('&');
    while (amp != std::string::npos && amp + 1 < s.size() && s[amp + 1] == '&') amp = s.find('&', amp + 2);
    if (amp != std::string::npos && amp + 1 < s.size() && toupper((unsigned char)s[amp + 1]) == toupper(ch))
      return (int)i;
  }
  return -1;
}

void HandleKey(Tracker& t, UINT vk) {
  size_t level = t.levels.size() - 1;
  // Keys act on the deepest popup. The reference is good until `levels` changes, so the cases pass
  // l.selected by value and do not touch `l` after opening or closing a level.
  Level& l = t.levels[level];
  switch (vk) {
    case VK_ESCAPE:
      // Escape goes back one level at a time. At the first popup it returns to the bar if there is
      // one, and otherwise ends the menu with result 0.
      if (level > 0) CloseLevelsAbove(t, level - 1);
      else if (t.options.barStep) t.leaveToBar(kBarBack);
      else t.done = true;
      break;
    case VK_UP:
    case VK_DOWN:
      Select(t, level, NextSelectable(l.menu, l.selected < 0 && vk == VK_DOWN ? -1 : l.selected, vk == VK_DOWN ? 1 : -1));
      break;
    case VK_RIGHT: {
      // Past a plain item, the bar's next drop-down takes over.
      std::vector<MenuItem> items = ItemsOf(l.menu);
      bool sub = l.selected >= 0 && l.selected < (int)items.size() && items[(size_t)l.selected].sub &&
                 Enabled(items[(size_t)l.selected]);
      if (sub) OpenSubmenu(t, level, l.selected);
      else t.leaveToBar(kBarRight);
      break;
    }
    case VK_LEFT:
      if (level > 0) CloseLevelsAbove(t, level - 1);
      else t.leaveToBar(kBarLeft);
      break;
    case VK_RETURN: Choose(t, level, l.selected); break;
  }
}

// The thread's message loop while a menu is open. Mouse and key messages are used up here; others,
// such as paints and timers, are dispatched, so the program's windows stay alive.
void RunLoop(Tracker& t) {
  MSG msg;
  UINT releaseMsg = (t.flags & TPM_RIGHTBUTTON) ? WM_RBUTTONUP : WM_LBUTTONUP;
  // Tells a press, drag and release, where the release picks an item, from a stray release after
  // the menu opened, which is passed over once.
  bool buttonWasDown = GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0;
  while (!t.done && !t.levels.empty()) {
    // The owner is told of the idle menu just before GetMessage would block. It may call EndMenu
    // from that message, hence the second look at `done`.
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (t.notify()) SendMessage(t.owner, WM_ENTERIDLE, MSGF_MENU, (LPARAM)t.levels.back().wnd);
      if (t.done) break;
    }
    BOOL got = GetMessage(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // The program is quitting: leave the menu and let the outer loop see the quit.
      if (got == 0) PostQuitMessage((int)msg.wParam);
      break;
    }
    if (CallMsgFilter(&msg, MSGF_MENU)) continue;
    UINT m = msg.message;
    if (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) {
      size_t level;
      int index;
      bool over = ItemAt(t, msg.pt, &level, &index);
      if (m == WM_MOUSEMOVE) {
        // On a margin the index is -1, and the selection and open submenus stay as they are.
        if (over && index >= 0) {
          CloseLevelsAbove(t, level);
          Select(t, level, index);
          std::vector<MenuItem> items = ItemsOf(t.levels[level].menu);
          if (items[(size_t)index].sub) OpenSubmenu(t, level, index);
        }
      } else if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN) {
        buttonWasDown = true;
        if (!over) t.done = true;  // a click elsewhere dismisses the menu and is spent on it
      } else if (m == releaseMsg || m == WM_LBUTTONUP) {
        // The left button's release chooses whatever the flags say; TPM_RIGHTBUTTON adds the right
        // one.
        if (over && index >= 0 && buttonWasDown) Choose(t, level, index);
        buttonWasDown = true;
      }
      continue;
    }
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
      HandleKey(t, (UINT)msg.wParam);
      TranslateMessage(&msg);  // letters come back as characters, for mnemonics
      continue;
    }
    if (m == WM_CHAR || m == WM_SYSCHAR) {
      size_t level = t.levels.size() - 1;
      int i = MnemonicIndex(t.levels[level].menu, (BYTE)msg.wParam);
      if (i < 0 && t.notify()) {
        LRESULT r = SendMessage(t.owner, WM_MENUCHAR, MAKEWPARAM(msg.wParam, MF_POPUP), (LPARAM)t.levels[level].menu);
        // The low word of the owner's answer is an item position and the high word says what to
        // do; execute and select are handled alike here.
        if (HIWORD(r) == MNC_EXECUTE || HIWORD(r) == MNC_SELECT) i = LOWORD(r);
        if (HIWORD(r) == MNC_CLOSE) t.done = true;
      }
      if (i >= 0) {
        Select(t, level, i);
        Choose(t, level, i);
      }
      continue;
    }
    // Dropped because the matching key presses went to the menu, and the focused window did not
    // see them.
    if (m == WM_KEYUP || m == WM_SYSKEYUP) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

}  // namespace

// Must have run before the first OpenLevel, which creates windows of this class. Later calls do
// nothing.
void RegisterSystemClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSEX wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = PopupProc;
  wc.lpszClassName = kPopupClass;
  RegisterClassEx(&wc);
}

// Finds the item just when its menu is open in this thread's innermost tracking; otherwise false,
// with `out` untouched.
bool MenuItemScreenRect(HMENU menu, UINT index, RECT* out) {
  if (!t_tracker) return false;
  for (Level& l : t_tracker->levels)
    if (l.menu == menu && index < l.boxes.size()) {
      *out = l.boxes[index];
      MapWindowPoints(l.wnd, nullptr, (LPPOINT)out, 2);
      return true;
    }
  return false;
}

}  // namespace platform::user

using namespace platform::user;

namespace platform::user {

// Runs one menu from start to finish and returns the chosen id, or 0 when it was dismissed. Unless
// TPM_NONOTIFY is set, the owner hears enter loop, init menu and init popup, then uninit popup, an
// empty WM_MENUSELECT and exit loop, in that order.
UINT TrackMenu(HMENU menu, HMENU initMenu, UINT flags, int x, int y, HWND owner, const RECT* exclude,
               const TrackOptions* options) {
  Tracker t;
  t.owner = owner;
  t.flags = flags;
  if (options) t.options = *options;
  // Reset first, so that the caller does not read a step left from an earlier menu.
  if (t.options.barStep) *t.options.barStep = kBarStay;
  // Kept for a menu started from within another; it must be put back before `t` goes out of scope.
  Tracker* outer = t_tracker;
  t_tracker = &t;
  if (t.notify()) {
    SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
    SendMessage(owner, WM_INITMENU, (WPARAM)initMenu, 0);
  }
  HWND oldCapture = GetCapture();
  if (OpenLevel(t, menu, x, y, flags, exclude, 0)) {
    if (t.options.selectFirst) Select(t, 0, NextSelectable(menu, -1, 1));
    // With the capture, clicks outside the popup arrive here too, which is how a click elsewhere
    // dismisses the menu.
    SetCapture(t.levels[0].wnd);
    RunLoop(t);
  }
  CloseLevelsAbove(t, 0);
  // CloseLevelsAbove leaves the first popup standing, so it is closed by hand.
  if (!t.levels.empty()) {
    if (t.notify()) SendMessage(owner, WM_UNINITMENUPOPUP, (WPARAM)t.levels[0].menu, 0);
    DestroyWindow(t.levels[0].wnd);
    t.levels.clear();
  }
  ReleaseCapture();
  // The window that had the capture may have been destroyed while the menu ran.
  if (oldCapture && IsWindow(oldCapture)) SetCapture(oldCapture);
  if (t.notify()) {
    SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
  }
  t_tracker = outer;
  return t.result;
}

}  // namespace platform::user

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params) {
  if (!IsMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (t_tracker && !(flags & TPM_RECURSE)) return FALSE;  // one menu at a time per thread
  UINT result = TrackMenu(menu, menu, flags, x, y, owner, params ? &params->rcExclude : nullptr);
  // With TPM_RETURNCMD the id is the return value and no WM_COMMAND is sent. Otherwise the command
  // is posted, and TRUE comes back even when nothing was chosen.
  if (flags & TPM_RETURNCMD) return (BOOL)result;
  // The owner may have been destroyed during the loop, so it is checked again.
  if (result && IsWindow(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(result, 0), 0);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, LPCRECT rect) {
  (void)rect;
  return TrackPopupMenuEx(menu, flags, x, y, hwnd, nullptr);
}

BOOL EndMenu() {
  if (!t_tracker) return FALSE;
  t_tracker->done = true;
  t_tracker->result = 0;
  // RunLoop may be blocked in GetMessage; this empty message wakes it so that it sees `done`.
  PostMessage(t_tracker->owner, WM_NULL, 0, 0);
  return TRUE;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect) {
  if (!rect) return FALSE;
  // An item of a window's menu bar, in screen coordinates.
  if (hwnd && menu && GetMenu(hwnd) == menu) {
    std::vector<RECT> rects = MenuBarItemRects(hwnd, nullptr);
    RECT wr;
    if (item >= rects.size() || !GetWindowRect(hwnd, &wr)) return FALSE;
    *rect = rects[item];
    // The bar's rectangles count from the window's corner, so its screen position is added.
    OffsetRectBy(*rect, wr.left, wr.top);
    return TRUE;
  }
  // Any other menu has a rectangle just while it is open as a popup.
  return MenuItemScreenRect(menu, item, rect);
}
