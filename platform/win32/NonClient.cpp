// The non-client area as the classic look draws it: frames, captions with their buttons, the
// menu bar, edges and scroll-bar places; and the menu bar's mouse and keyboard handling.
#include <algorithm>
#include <cstring>

#include "win32/user/MenuState.h"
#include "win32/user/NonClient.h"
#include "win32/user/UserState.h"

namespace platform::user {
namespace {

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
  RECT probe{0, 0, 0, 0};
  AdjustWindowRectEx(&probe, w->style & ~WS_CAPTION, FALSE, w->exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
  g->frame = -probe.left;
  g->caption = (w->style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(g->tool ? SM_CYSMCAPTION : SM_CYCAPTION) : 0;
  g->menu = !(w->style & WS_CHILD) ? w->menu : nullptr;
  if (g->menu)
    g->bar = RECT{g->frame, g->frame + g->caption, width - g->frame, g->frame + g->caption + MenuBarHeight(w)};
  g->client = w->rcClient;
  OffsetRectBy(g->client, -w->rcWindow.left, -w->rcWindow.top);
  g->sysMenu = w->style & WS_SYSMENU;
  g->text = w->text;
  return true;
}

void Fill(HDC dc, RECT r, int colour) { FillRect(dc, &r, GetSysColorBrush(colour)); }

// A ring `width` wide just inside r.
void Ring(HDC dc, const RECT& r, int width, int colour) {
  if (width <= 0) return;
  Fill(dc, RECT{r.left, r.top, r.right, r.top + width}, colour);
  Fill(dc, RECT{r.left, r.bottom - width, r.right, r.bottom}, colour);
  Fill(dc, RECT{r.left, r.top, r.left + width, r.bottom}, colour);
  Fill(dc, RECT{r.right - width, r.top, r.right, r.bottom}, colour);
}

std::string WithoutMnemonic(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

HFONT CaptionFont(bool bold) {
  LOGFONTA lf{};
  GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  if (bold) lf.lfWeight = FW_BOLD;
  return CreateFontIndirect(&lf);
}

void DrawCaption(HDC dc, const Geometry& g, bool active) {
  RECT cap{g.frame, g.frame, g.window.right - g.frame, g.frame + g.caption - 1};
  COLORREF from = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  COLORREF to = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
  TRIVERTEX v[2] = {{cap.left, cap.top, (USHORT)(GetRValue(from) << 8), (USHORT)(GetGValue(from) << 8),
                     (USHORT)(GetBValue(from) << 8), 0},
                    {cap.right, cap.bottom, (USHORT)(GetRValue(to) << 8), (USHORT)(GetGValue(to) << 8),
                     (USHORT)(GetBValue(to) << 8), 0}};
  GRADIENT_RECT gr{0, 1};
  GradientFill(dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H);
  Fill(dc, RECT{cap.left, cap.bottom, cap.right, cap.bottom + 1}, COLOR_3DFACE);

  int bw = GetSystemMetrics(g.tool ? SM_CXSMSIZE : SM_CXSIZE) - 2;
  int bh = g.caption - 5;
  int x = cap.right - 2;
  int top = cap.top + 2;
  if (g.sysMenu) {
    RECT close{x - bw, top, x, top + bh};
    DrawFrameControl(dc, &close, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    x -= bw + 2;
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
  RECT tr{cap.left + 4, cap.top, x - 2, cap.bottom};
  HFONT font = CaptionFont(true);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  DrawText(dc, g.text.c_str(), (int)g.text.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteObject(font);
}

}  // namespace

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
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  int x = g.bar.left;
  for (const MenuItem& it : items) {
    std::string s = WithoutMnemonic(it.text);
    SIZE sz{0, 0};
    if (!s.empty()) GetTextExtentPoint32(dc, s.c_str(), (int)s.size(), &sz);
    int w = sz.cx + 16;
    out.push_back(RECT{x, g.bar.top, x + w, g.bar.bottom - 1});
    x += w;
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
  ExcludeClipRect(dc, g.client.left, g.client.top, g.client.right, g.client.bottom);
  RECT r = g.window;
  if (g.style & WS_THICKFRAME) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    Ring(dc, r, g.frame - 2, active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
  } else if (g.frame >= 3) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    Ring(dc, r, g.frame - 2, COLOR_3DFACE);
  } else if (g.frame == 1) {
    Ring(dc, r, 1, COLOR_WINDOWFRAME);
  }
  if (g.caption) DrawCaption(dc, g, active);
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
    for (size_t i = 0; i < items.size() && i < rects.size(); ++i) {
      bool enabled = !(items[i].state & (MF_GRAYED | MF_DISABLED));
      SetTextColor(dc, GetSysColor(enabled ? COLOR_MENUTEXT : COLOR_GRAYTEXT));
      RECT tr = rects[i];
      DrawText(dc, items[i].text.c_str(), (int)items[i].text.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    SelectObject(dc, old);
  }
  // Edges and scroll-bar places lie between the frame and the client.
  RECT inner{g.frame, g.frame + g.caption + (g.menu ? g.bar.bottom - g.bar.top : 0), g.window.right - g.frame,
             g.window.bottom - g.frame};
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
    UINT off = thumb.right > thumb.left ? 0 : DFCS_INACTIVE;
    DrawFrameControl(dc, &first, DFC_SCROLL, (vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | off);
    DrawFrameControl(dc, &last, DFC_SCROLL, (vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | off);
    if (!off) {
      Fill(dc, thumb, COLOR_3DFACE);
      DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    }
  }
  if ((g.style & WS_VSCROLL) && (g.style & WS_HSCROLL))
    Fill(dc, RECT{g.client.right, g.client.bottom, g.client.right + GetSystemMetrics(SM_CXVSCROLL),
                  g.client.bottom + GetSystemMetrics(SM_CYHSCROLL)},
         COLOR_3DFACE);
  ReleaseDC(hwnd, dc);
}

// Opens the menu bar's item `index`: its drop-down is tracked below it, its choice becomes WM_COMMAND.
void TrackMenuBarItem(HWND hwnd, int index) {
  HMENU bar = nullptr;
  std::vector<RECT> rects = MenuBarItemRects(hwnd, &bar);
  if (index < 0 || index >= (int)rects.size()) return;
  MenuItem item;
  {
    UserGuard lock;
    Menu* m = FindMenu(bar);
    if (!m || (size_t)index >= m->items.size()) return;
    item = m->items[(size_t)index];
  }
  if (item.state & (MF_GRAYED | MF_DISABLED)) return;
  if (!item.sub) {
    SendMessage(hwnd, WM_INITMENU, (WPARAM)bar, 0);
    PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(item.id, 0), 0);
    return;
  }
  RECT r = rects[(size_t)index];
  RECT wr;
  GetWindowRect(hwnd, &wr);
  OffsetRectBy(r, wr.left, wr.top);
  UINT cmd = TrackMenu(item.sub, bar, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_VERTICAL, r.left, r.bottom,
                       hwnd, &r);
  if (cmd) PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(cmd, 0), 0);
}

int MenuBarItemAt(HWND hwnd, POINT screen) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  POINT p{screen.x - wr.left, screen.y - wr.top};
  std::vector<RECT> rects = MenuBarItemRects(hwnd, nullptr);
  for (size_t i = 0; i < rects.size(); ++i)
    if (InRect(rects[i], p)) return (int)i;
  return -1;
}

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

}  // namespace platform::user
