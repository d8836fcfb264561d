// The non-client area as the classic look draws it: frames, captions with their buttons, the
// menu bar, edges and scroll-bar places; and the menu bar's mouse and keyboard handling.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "win32/user/MenuState.h"
#include "win32/user/NonClient.h"
#include "win32/user/UserState.h"

namespace platform::user {
namespace {

// A snapshot that ReadGeometry fills under the user lock. Painting and measuring then work from
// the copy, so they can send messages and draw without holding the lock.
struct Geometry {
  RECT window;   // window coordinates: (0,0) is the window's top-left
  int frame = 0;
  int caption = 0;
  bool tool = false;
  RECT bar{};    // the menu bar, empty if none
  RECT client{};
  DWORD style = 0, exStyle = 0;
  HMENU menu = nullptr;
  bool sysMenu = false;
  HICON icon = nullptr;  // shown in the caption where the system menu opens
  std::string text;
};

bool ReadGeometry(HWND hwnd, Geometry* g) {
  UserGuard lock;
  Wnd* w = PeekWnd(hwnd);
  if (!w) return false;
  int width = w->rcWindow.right - w->rcWindow.left, height = w->rcWindow.bottom - w->rcWindow.top;
  g->window = RECT{0, 0, width, height};
  g->style = w->style;
  g->exStyle = w->exStyle;
  g->tool = w->exStyle & WS_EX_TOOLWINDOW;
  // An empty rectangle grown by AdjustWindowRectEx shows the frame's thickness as a negative left:
  // -4 there means a frame of 4. Caption and menu are left out because they are measured on their
  // own below, and the client and static edges because DrawNonClient draws them inside the frame.
  RECT probe{0, 0, 0, 0};
  // WS_CAPTION holds WS_BORDER and WS_DLGFRAME: a window with a plain border keeps it, a
  // captioned one its dialog frame.
  DWORD probeStyle = w->style & ~WS_CAPTION;
  if ((w->style & WS_CAPTION) == WS_BORDER) probeStyle |= WS_BORDER;
  else if (w->style & WS_DLGFRAME) probeStyle |= WS_DLGFRAME;
  AdjustWindowRectEx(&probe, probeStyle, FALSE, w->exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
  g->frame = -probe.left;
  // WS_CAPTION is two bits, and both must be set. A window with only WS_DLGFRAME gets a dialog
  // frame but a caption height of 0.
  g->caption = (w->style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(g->tool ? SM_CYSMCAPTION : SM_CYCAPTION) : 0;
  // A child window never gets a menu bar, so its menu value is not used as one.
  g->menu = !(w->style & WS_CHILD) ? w->menu : nullptr;
  if (g->menu)
    g->bar = RECT{g->frame, g->frame + g->caption, width - g->frame, g->frame + g->caption + MenuBarHeight(w)};
  // The client rectangle is kept in the same space as rcWindow, so taking away the window's origin
  // gives window coordinates.
  g->client = w->rcClient;
  OffsetRectBy(g->client, -w->rcWindow.left, -w->rcWindow.top);
  g->sysMenu = w->style & WS_SYSMENU;
  g->text = w->text;
  g->icon = w->cls->iconSm ? w->cls->iconSm : w->cls->icon;
  return true;
}

// The window's own icon, else its class's, else the standard application icon.
HICON CaptionIcon(HWND hwnd, HICON classIcon) {
  // SendMessage runs the window's own procedure, which is why DrawNonClient calls this only after
  // ReadGeometry has given up the lock.
  HICON own = (HICON)SendMessage(hwnd, WM_GETICON, ICON_SMALL, 0);
  if (!own) own = (HICON)SendMessage(hwnd, WM_GETICON, ICON_BIG, 0);
  if (own) return own;
  return classIcon ? classIcon : LoadIcon(nullptr, IDI_APPLICATION);
}

void Fill(HDC dc, RECT r, int colour) { FillRect(dc, &r, GetSysColorBrush(colour)); }

// The bar item the keyboard has selected, per window, while the bar is in menu mode.
std::mutex g_hotLock;
std::map<HWND, int> g_hotItems;

// A window without an entry has no highlighted item, reported as -1, which matches no index in
// DrawNonClient.
int HotItem(HWND hwnd) {
  std::lock_guard hold(g_hotLock);
  auto it = g_hotItems.find(hwnd);
  return it == g_hotItems.end() ? -1 : it->second;
}

// A negative index removes the entry. The redraw must stay outside the inner block: RDW_UPDATENOW
// paints at once, DrawNonClient asks HotItem for the index, and g_hotLock can't be taken twice by
// one thread.
void SetHotItem(HWND hwnd, int index) {
  {
    std::lock_guard hold(g_hotLock);
    if (index < 0) g_hotItems.erase(hwnd);
    else g_hotItems[hwnd] = index;
  }
  RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
}

// A ring `width` wide just inside r.
void Ring(HDC dc, const RECT& r, int width, int colour) {
  if (width <= 0) return;
  Fill(dc, RECT{r.left, r.top, r.right, r.top + width}, colour);
  Fill(dc, RECT{r.left, r.bottom - width, r.right, r.bottom}, colour);
  Fill(dc, RECT{r.left, r.top, r.left + width, r.bottom}, colour);
  Fill(dc, RECT{r.right - width, r.top, r.right, r.bottom}, colour);
}

// Gives the text as it will appear, for measuring: "&File" becomes "File" and "A&&B" becomes
// "A&B". A lone '&' at the very end is kept.
std::string WithoutMnemonic(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

// The caller owns the font and must delete it once it is no longer selected into a DC.
HFONT CaptionFont(bool bold) {
  LOGFONTA lf{};
  GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  if (bold) lf.lfWeight = FW_BOLD;
  return CreateFontIndirect(&lf);
}

void DrawSmallIcon(HDC dc, int ix, int iy, HICON icon) {
  platform::DrawIconOrGlyph(dc, ix, iy, icon, GetSystemMetrics(SM_CXSMICON));
}

}  // namespace
}  // namespace platform::user

void platform::DrawIconOrGlyph(HDC dc, int x, int y, HICON icon, int size) {
  // The drawn glyph below is only a fallback for when DrawIconEx reports failure.
  if (size <= 0 || DrawIconEx(dc, x, y, icon, size, size, 0, nullptr, DI_NORMAL)) return;
  // A small window: frame, caption band and client, in sixteenths of the size.
  auto fill = [&](int l, int t, int r, int b, int colour) {
    // r and b are insets from the right and bottom edges, not coordinates. At size 16 with x and y
    // 0, the caption band (2, 3, 2, 10) covers left 2, top 3, right 14, bottom 6.
    RECT rc{x + l * size / 16, y + t * size / 16, x + size - r * size / 16, y + size - b * size / 16};
    FillRect(dc, &rc, GetSysColorBrush(colour));
  };
  fill(1, 2, 1, 2, COLOR_WINDOWFRAME);
  fill(2, 3, 2, 10, COLOR_ACTIVECAPTION);
  fill(2, 6, 2, 3, COLOR_WINDOW);
}

namespace platform::user {
namespace {

// The bitmaps the system draws in a bar: a maximised MDI child's icon and caption buttons.
bool IsSystemBitmap(HBITMAP b) { return b == HBMMENU_SYSTEM || (b >= HBMMENU_MBAR_RESTORE && b <= HBMMENU_MBAR_MINIMIZE_D); }

void DrawSystemBitmap(HDC dc, const MenuItem& item, RECT r) {
  if (item.bitmap == HBMMENU_SYSTEM) {
    HWND owner = (HWND)item.data;
    // For the system bitmap, the item's data is the window whose icon is shown. The item is a
    // copy, so that window may be gone by now.
    if (!IsWindow(owner)) return;
    HICON classIcon = (HICON)GetClassLongPtr(owner, GCLP_HICONSM);
    if (!classIcon) classIcon = (HICON)GetClassLongPtr(owner, GCLP_HICON);
    const int size = GetSystemMetrics(SM_CXSMICON);
    DrawSmallIcon(dc, r.left + (r.right - r.left - size) / 2, r.top + (r.bottom - r.top - size) / 2,
                  CaptionIcon(owner, classIcon));
    return;
  }
  // Whatever is neither restore nor close is drawn as the minimise button.
  UINT kind = item.bitmap == HBMMENU_MBAR_RESTORE ? DFCS_CAPTIONRESTORE
              : item.bitmap == HBMMENU_MBAR_CLOSE || item.bitmap == HBMMENU_MBAR_CLOSE_D ? DFCS_CAPTIONCLOSE
                                                                                         : DFCS_CAPTIONMIN;
  // A button looks disabled either through its _D bitmap or through the state of its menu item.
  if (item.bitmap == HBMMENU_MBAR_CLOSE_D || item.bitmap == HBMMENU_MBAR_MINIMIZE_D ||
      (item.state & (MF_GRAYED | MF_DISABLED)))
    kind |= DFCS_INACTIVE;
  RECT button{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  DrawFrameControl(dc, &button, DFC_CAPTION, kind);
}

void DrawCaption(HDC dc, const Geometry& g, bool active) {
  // The band is one pixel shorter than the caption height; the row left over is filled with the
  // face colour below.
  RECT cap{g.frame, g.frame, g.window.right - g.frame, g.frame + g.caption - 1};
  COLORREF from = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  COLORREF to = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
  // TRIVERTEX channels are 16 bits wide, so each 8-bit colour value moves to the high byte: 0x80
  // becomes 0x8000.
  TRIVERTEX v[2] = {{cap.left, cap.top, (USHORT)(GetRValue(from) << 8), (USHORT)(GetGValue(from) << 8),
                     (USHORT)(GetBValue(from) << 8), 0},
                    {cap.right, cap.bottom, (USHORT)(GetRValue(to) << 8), (USHORT)(GetGValue(to) << 8),
                     (USHORT)(GetBValue(to) << 8), 0}};
  GRADIENT_RECT gr{0, 1};
  GradientFill(dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H);
  Fill(dc, RECT{cap.left, cap.bottom, cap.right, cap.bottom + 1}, COLOR_3DFACE);

  // Buttons are placed from right to left. x is the right edge of the space still free, and what
  // remains of it at the end limits the title text. With a caption of 19 the band is 18 high and a
  // button 14, which leaves 2 pixels above and below.
  int bw = GetSystemMetrics(g.tool ? SM_CXSMSIZE : SM_CXSIZE) - 2;
  int bh = g.caption - 5;
  int x = cap.right - 2;
  int top = cap.top + 2;
  if (g.sysMenu) {
    RECT close{x - bw, top, x, top + bh};
    DrawFrameControl(dc, &close, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    // The extra 2 pixels set Close apart; the maximise and minimise buttons touch each other.
    x -= bw + 2;
    // Either style brings both buttons, and the one whose style is missing is drawn inactive. The
    // help button is considered only when this pair is not drawn.
    if (!g.tool && (g.style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX))) {
      RECT max{x - bw, top, x, top + bh};
      UINT maxState = ((g.style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX) |
                      ((g.style & WS_MAXIMIZEBOX) ? 0 : DFCS_INACTIVE);
      DrawFrameControl(dc, &max, DFC_CAPTION, maxState);
      x -= bw;
      RECT min{x - bw, top, x, top + bh};
      DrawFrameControl(dc, &min, DFC_CAPTION, DFCS_CAPTIONMIN | ((g.style & WS_MINIMIZEBOX) ? 0 : DFCS_INACTIVE));
      x -= bw;
    } else if (g.exStyle & WS_EX_CONTEXTHELP) {
      RECT help{x - bw, top, x, top + bh};
      DrawFrameControl(dc, &help, DFC_CAPTION, DFCS_CAPTIONHELP);
      x -= bw;
    }
  }
  int textLeft = cap.left + 4;
  if (g.icon) {
    // The system menu's place: the small icon at the caption's left.
    const int size = GetSystemMetrics(SM_CXSMICON);
    DrawSmallIcon(dc, cap.left + 2, cap.top + (cap.bottom - cap.top - size) / 2, g.icon);
    textLeft = cap.left + size + 5;
  }
  // DT_NOPREFIX below keeps an '&' in a title visible, and a title too long for this space ends in
  // an ellipsis.
  RECT tr{textLeft, cap.top, x - 2, cap.bottom};
  HFONT font = CaptionFont(true);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  DrawText(dc, g.text.c_str(), (int)g.text.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
  // The font has to leave the DC first, since a GDI object should not be deleted while selected.
  SelectObject(dc, old);
  DeleteObject(font);
}


// Copies the item out under the lock, so the caller may go on using it while the menu changes.
// False means the menu is gone or the index is outside it.
bool BarItem(HMENU bar, int index, MenuItem* out) {
  UserGuard lock;
  Menu* m = FindMenu(bar);
  if (!m || index < 0 || (size_t)index >= m->items.size()) return false;
  *out = m->items[(size_t)index];
  return true;
}

// The menu bar in menu mode. A drop-down left by Left or Right opens its neighbour; one left by
// Escape (from the keyboard) returns to the highlighted bar, where arrows move, Enter or Down
// opens, a mnemonic opens its item, and Escape, Alt, F10 or a click elsewhere end the mode.
void MenuBarLoop(HWND hwnd, int index, bool open, bool keyboard) {
  HMENU bar = nullptr;
  const int count = (int)MenuBarItemRects(hwnd, &bar).size();
  if (index < 0 || index >= count) return;
  // Wraps at both ends: with 3 items, a step of -1 from 0 gives 2, and a step of 1 from 2 gives 0.
  // The check above guarantees that count is not zero here.
  auto move = [count](int at, int step) { return (at + step + count) % count; };
  for (;;) {
    // Messages dispatched or a drop-down tracked in the previous turn may have destroyed the
    // window.
    if (!IsWindow(hwnd)) return;
    SetHotItem(hwnd, index);
    MenuItem item;
    if (open && BarItem(bar, index, &item) && !(item.state & (MF_GRAYED | MF_DISABLED))) {
      // An item without a drop-down acts as a command. It is posted, not sent, so the handler runs
      // after this loop has returned.
      if (!item.sub) {
        SetHotItem(hwnd, -1);
        SendMessage(hwnd, WM_INITMENU, (WPARAM)bar, 0);
        PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(item.id, 0), 0);
        return;
      }
      // A maximised MDI child's icon opens that child's system menu.
      if (item.bitmap == HBMMENU_SYSTEM && IsWindow((HWND)item.data)) PrepareSystemMenu((HWND)item.data, item.sub);
      // Item rectangles are in window coordinates, while TrackMenu is given screen positions, so
      // the window's origin is added.
      RECT r = MenuBarItemRects(hwnd, nullptr)[(size_t)index];
      RECT wr;
      GetWindowRect(hwnd, &wr);
      OffsetRectBy(r, wr.left, wr.top);
      // TrackMenu reports through barStep how the drop-down was left. If it stays kBarStay and no
      // command was chosen, the mode ends below.
      int step = kBarStay;
      TrackOptions options;
      options.barStep = &step;
      options.selectFirst = keyboard;
      UINT cmd = TrackMenu(item.sub, bar, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_VERTICAL, r.left,
                           r.bottom, hwnd, &r, &options);
      // With TPM_RETURNCMD the chosen id comes back as the result, so posting WM_COMMAND is left
      // to this loop. Zero means nothing was chosen.
      if (cmd) {
        SetHotItem(hwnd, -1);
        PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(cmd, 0), 0);
        return;
      }
      // `open` stays true, so the neighbour drops down in the next turn. If the neighbour is
      // disabled, it is only highlighted and the loop waits for input.
      if (step == kBarLeft || step == kBarRight) {
        index = move(index, step);
        continue;
      }
      if (step != kBarBack || !keyboard) break;
      open = false;
      continue;
    }
    // Also reached with `open` set when the item is disabled; clearing it leaves the bar
    // highlighted with nothing dropped down.
    open = false;
    MSG msg;
    BOOL got = GetMessage(&msg, nullptr, 0, 0);
    // Zero means WM_QUIT was taken from the queue here. It is posted again with its exit code so
    // that the outer message loop ends too; -1 is an error and just ends the mode.
    if (got <= 0) {
      if (got == 0) PostQuitMessage((int)msg.wParam);
      break;
    }
    // Message filter hooks see the message first, and one that handles it keeps it from the loop.
    if (CallMsgFilter(&msg, MSGF_MENU)) continue;
    const UINT m = msg.message;
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
      const UINT vk = (UINT)msg.wParam;
      if (vk == VK_LEFT || vk == VK_RIGHT) index = move(index, vk == VK_LEFT ? -1 : 1);
      else if (vk == VK_RETURN || vk == VK_DOWN || vk == VK_UP) open = true;
      else if (vk == VK_ESCAPE || vk == VK_MENU || vk == VK_F10) break;
      else TranslateMessage(&msg);  // letters come back as characters, for mnemonics
      continue;
    }
    if (m == WM_CHAR || m == WM_SYSCHAR) {
      // A match opens its item in the next turn; a character without one only beeps and the mode
      // goes on.
      int found = MenuBarMnemonic(hwnd, (BYTE)msg.wParam);
      if (found >= 0) {
        index = found;
        open = true;
      } else {
        MessageBeep(0);
      }
      continue;
    }
    // Releases are swallowed because the loop handles keys on the press; dispatching them would
    // show the window half of a keystroke.
    if (m == WM_KEYUP || m == WM_SYSKEYUP) continue;
    if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_NCLBUTTONDOWN || m == WM_NCRBUTTONDOWN) {
      // msg.pt is in screen coordinates, as MenuBarItemAt expects. Only a left click on an item
      // opens it; a right click ends the mode even over the bar.
      int at = MenuBarItemAt(hwnd, msg.pt);
      if (at >= 0 && m != WM_RBUTTONDOWN && m != WM_NCRBUTTONDOWN) {
        index = at;
        open = true;
        continue;
      }
      // The highlight goes before the click is dispatched, since handling the click may destroy
      // the window or start another modal loop.
      SetHotItem(hwnd, -1);
      DispatchMessage(&msg);  // the click ends the mode and does what it does
      return;
    }
    // Everything else, such as paint and timer messages, still reaches its window, so the program
    // keeps running while the bar is active.
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (IsWindow(hwnd)) SetHotItem(hwnd, -1);
}

}  // namespace

// Gives one rectangle per item in window coordinates, or none when the window or its menu bar is
// missing. menuOut is written only when there is a menu bar. Drawing, hit testing and drop-down
// placement share this layout, so they agree on where items are.
std::vector<RECT> MenuBarItemRects(HWND hwnd, HMENU* menuOut) {
  Geometry g;
  std::vector<RECT> out;
  if (!ReadGeometry(hwnd, &g) || !g.menu) return out;
  if (menuOut) *menuOut = g.menu;
  std::vector<MenuItem> items;
  {
    UserGuard lock;
    if (Menu* m = FindMenu(g.menu)) items = m->items;
  }
  // Measured with the font DrawNonClient draws the bar with, or the text would not fit its
  // rectangle.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  int x = g.bar.left;
  size_t rightFrom = items.size();  // from the first right-justified item on, the items sit at the far end
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& it = items[i];
    int w;
    if ((it.type & MF_BITMAP) && IsSystemBitmap(it.bitmap)) {
      w = GetSystemMetrics(SM_CXMENUSIZE);
    } else {
      std::string s = WithoutMnemonic(it.text);
      SIZE sz{0, 0};
      if (!s.empty()) GetTextExtentPoint32(dc, s.c_str(), (int)s.size(), &sz);
      // The 16 pixels leave 8 on each side of the centred text: an extent of 30 gives an item 46
      // wide. An item with empty text is still 16 wide.
      w = sz.cx + 16;
    }
    if ((it.type & MF_RIGHTJUSTIFY) && rightFrom == items.size()) rightFrom = i;
    out.push_back(RECT{x, g.bar.top, x + w, g.bar.bottom - 1});
    x += w;
  }
  if (rightFrom < out.size()) {
    // With the bar ending at 300 and the last item at 200, every item from rightFrom on moves 100
    // to the right. When the items already overrun the bar, the shift is 0, so they don't slide
    // back over those on the left.
    const int shift = std::max(0, (int)(g.bar.right - out.back().right));
    for (size_t i = rightFrom; i < out.size(); ++i) OffsetRectBy(out[i], shift, 0);
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return out;
}

void DrawNonClient(HWND hwnd, bool active) {
  Geometry g;
  if (!ReadGeometry(hwnd, &g)) return;
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  // The window DC covers the client area as well; excluding it keeps the fills below from painting
  // over the program's content.
  ExcludeClipRect(dc, g.client.left, g.client.top, g.client.right, g.client.bottom);
  RECT r = g.window;
  // EDGE_RAISED takes two pixels and BF_ADJUST shrinks r by them, so the ring fills the remaining
  // frame - 2: a frame of 4 has a ring of 2.
  if (g.style & WS_THICKFRAME) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    Ring(dc, r, g.frame - 2, active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
  } else if (g.frame >= 3) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    Ring(dc, r, g.frame - 2, COLOR_3DFACE);
  } else if (g.frame == 1) {
    Ring(dc, r, 1, COLOR_WINDOWFRAME);
  }
  if (g.caption) {
    const bool withIcon = g.sysMenu && !g.tool && !(g.exStyle & WS_EX_DLGMODALFRAME);
    // ReadGeometry supplied only the class's icon. A null here tells DrawCaption to draw none and
    // to start the title near the left edge.
    g.icon = withIcon ? CaptionIcon(hwnd, g.icon) : nullptr;
    DrawCaption(dc, g, active);
  }
  if (g.menu) {
    Fill(dc, g.bar, COLOR_MENU);
    HMENU bar;
    std::vector<RECT> rects = MenuBarItemRects(hwnd, &bar);
    std::vector<MenuItem> items;
    {
      UserGuard lock;
      if (Menu* m = FindMenu(bar)) items = m->items;
    }
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    const int hot = HotItem(hwnd);
    // The rectangles and the items were read under separate locks, so the menu may have changed in
    // between; the loop stops at the shorter list.
    for (size_t i = 0; i < items.size() && i < rects.size(); ++i) {
      bool enabled = !(items[i].state & (MF_GRAYED | MF_DISABLED));
      int textColour = enabled ? COLOR_MENUTEXT : COLOR_GRAYTEXT;
      // A disabled item can be highlighted from the keyboard, but it keeps its grey text.
      if ((int)i == hot) {
        Fill(dc, rects[i], COLOR_HIGHLIGHT);
        if (enabled) textColour = COLOR_HIGHLIGHTTEXT;
      }
      SetTextColor(dc, GetSysColor(textColour));
      RECT tr = rects[i];
      if ((items[i].type & MF_BITMAP) && IsSystemBitmap(items[i].bitmap)) DrawSystemBitmap(dc, items[i], tr);
      else DrawText(dc, items[i].text.c_str(), (int)items[i].text.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    SelectObject(dc, old);
  }
  // Edges and scroll-bar places lie between the frame and the client.
  RECT inner{g.frame, g.frame + g.caption + (g.menu ? g.bar.bottom - g.bar.top : 0), g.window.right - g.frame,
             g.window.bottom - g.frame};
  // BF_ADJUST shrinks inner, so a window with both styles gets its static edge inside the client
  // edge.
  if (g.exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (g.exStyle & WS_EX_STATICEDGE) DrawEdge(dc, &inner, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  for (int bar : {SB_VERT, SB_HORZ}) {
    RECT whole, thumb;
    int arrow;
    if (!ScrollBarParts(hwnd, bar, &whole, &thumb, &arrow)) continue;
    Fill(dc, whole, COLOR_SCROLLBAR);
    bool vert = bar == SB_VERT;
    RECT first = vert ? RECT{whole.left, whole.top, whole.right, whole.top + arrow}
                      : RECT{whole.left, whole.top, whole.left + arrow, whole.bottom};
    RECT last = vert ? RECT{whole.left, whole.bottom - arrow, whole.right, whole.bottom}
                     : RECT{whole.right - arrow, whole.top, whole.right, whole.bottom};
    // An empty thumb rectangle is taken to mean there is nothing to scroll: both arrows are drawn
    // inactive and no thumb is drawn.
    UINT off = thumb.right > thumb.left ? 0 : DFCS_INACTIVE;
    DrawFrameControl(dc, &first, DFC_SCROLL, (vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | off);
    DrawFrameControl(dc, &last, DFC_SCROLL, (vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | off);
    if (!off) {
      Fill(dc, thumb, COLOR_3DFACE);
      DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    }
  }
  // Where both bars are present, the square at the client's bottom right corner belongs to neither
  // and is filled separately.
  if ((g.style & WS_VSCROLL) && (g.style & WS_HSCROLL))
    Fill(dc, RECT{g.client.right, g.client.bottom, g.client.right + GetSystemMetrics(SM_CXVSCROLL),
                  g.client.bottom + GetSystemMetrics(SM_CYHSCROLL)},
         COLOR_3DFACE);
  ReleaseDC(hwnd, dc);
}

// Opens the menu bar's item `index`: its drop-down is tracked below it, its choice becomes WM_COMMAND.
void TrackMenuBarItem(HWND hwnd, int index) { MenuBarLoop(hwnd, index, true, false); }

// Unlike the mouse entry above, this has the first entry of a drop-down selected and lets Escape
// return to the bar. With `open` false it begins with just the highlight.
void MenuBarKeyboard(HWND hwnd, int index, bool open) { MenuBarLoop(hwnd, index, open, true); }

// Moves the screen point into window coordinates, the space of the item rectangles. The result is
// -1 when no item is hit.
int MenuBarItemAt(HWND hwnd, POINT screen) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  POINT p{screen.x - wr.left, screen.y - wr.top};
  std::vector<RECT> rects = MenuBarItemRects(hwnd, nullptr);
  for (size_t i = 0; i < rects.size(); ++i)
    if (InRect(rects[i], p)) return (int)i;
  return -1;
}

// Compares ch, ignoring case, with the byte after the first '&' of each text, so 'f' finds
// "&File". The first matching item wins; -1 means none.
int MenuBarMnemonic(HWND hwnd, BYTE ch) {
  HMENU bar = GetMenu(hwnd);
  UserGuard lock;
  Menu* m = FindMenu(bar);
  if (!m) return -1;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const std::string& s = m->items[i].text;
    size_t amp = s.find('&');
    if (amp != std::string::npos && amp + 1 < s.size() && toupper((unsigned char)s[amp + 1]) == toupper(ch))
      return (int)i;
  }
  return -1;
}

// The caption's bottom left corner in screen coordinates, or (0, 0) if the window can't be read.
POINT SystemMenuOrigin(HWND hwnd) {
  Geometry g;
  RECT wr;
  if (!ReadGeometry(hwnd, &g) || !GetWindowRect(hwnd, &wr)) return POINT{0, 0};
  return POINT{wr.left + g.frame, wr.top + g.frame + g.caption};
}

// Brings the items in line with the window's present state, so it has to run before each opening;
// MenuBarLoop does the same for a maximised MDI child.
void PrepareSystemMenu(HWND hwnd, HMENU menu) {
  const DWORD style = (DWORD)GetWindowLong(hwnd, GWL_STYLE);
  const bool iconic = IsIconic(hwnd), zoomed = IsZoomed(hwnd);
  auto allow = [menu](UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
  // Close keeps whatever state the program gave it.
  allow(SC_RESTORE, iconic || zoomed);
  allow(SC_MOVE, !zoomed);
  allow(SC_SIZE, (style & WS_THICKFRAME) && !iconic && !zoomed);
  allow(SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !iconic);
  allow(SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !zoomed);
  // The default item is Restore while the window is minimised, and Close otherwise.
  SetMenuDefaultItem(menu, iconic ? SC_RESTORE : SC_CLOSE, FALSE);
}

void TrackSystemMenu(HWND hwnd, int x, int y, bool byKeyboard) {
  if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_SYSMENU)) return;
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  if (!menu) return;
  PrepareSystemMenu(hwnd, menu);
  TrackOptions options;
  options.selectFirst = byKeyboard;
  options.systemMenu = true;
  UINT cmd = TrackMenu(menu, menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, x, y, hwnd, nullptr, &options);
  // The window may have been destroyed while the menu was open. A mouse choice carries the opening
  // position in lParam, a keyboard choice carries 0.
  if (cmd && IsWindow(hwnd)) PostMessage(hwnd, WM_SYSCOMMAND, cmd, byKeyboard ? 0 : MAKELPARAM(x, y));
}

}  // namespace platform::user
