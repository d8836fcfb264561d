// The "MDIClient" class and the default MDI procedures: the client makes, activates, arranges and
// destroys the child windows of a frame; children get ids from the client's first child id on.
#include <algorithm>
#include <string>
#include <vector>

#include "win32/Windows.h"
#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

// Per-client record attached to each MDI client at WM_NCCREATE and freed at WM_NCDESTROY. The
// client's procedure works on it directly, while the frame and child default procedures mostly
// reach it by sending WM_MDI messages to the client. Activate moves the active child, and
// RefreshWindowMenu and SyncMaximised then derive the window menu, menu bar and title from this
// record.
struct ClientState {
  HANDLE windowMenu = nullptr;
  UINT firstChild = 0xFF00;
  // Can outlive the window it names, so users test it with IsWindow before relying on it.
  HWND active = nullptr;
  int cascade = 0;  // where the next default-placed child goes
  std::string frameTitle;    // the frame's own title, before a maximised child's is added
  HMENU buttonsMenu = nullptr;  // the frame menu that carries a maximised child's icon and buttons
  // The child whose icon and buttons are in buttonsMenu. SyncMaximised compares both fields with
  // the wanted state, so the bar is rebuilt only when one of them differs.
  HWND buttonsChild = nullptr;
};

// Returns null unless the window really is of the client class, because callers pass whatever
// handle the application gave them and the state may be read only from this class. A longer class
// name is cut to 15 characters and still fails to match.
ClientState* MdiStateOf(HWND client) {
  char name[16] = {};
  if (client == nullptr || !GetClassName(client, name, sizeof name) || lstrcmpi(name, "MDIClient") != 0) return nullptr;
  return ControlState<ClientState>(client);
}

// Lists the children from the top of the z-order down. The result is a snapshot, so callers may
// reorder, resize or destroy children while they walk it.
std::vector<HWND> MdiChildren(HWND client) {
  std::vector<HWND> kids;
  for (HWND h = GetWindow(client, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT))
    if (GetWindowLong(h, GWL_EXSTYLE) & WS_EX_MDICHILD) kids.push_back(h);
  return kids;
}

// The frame's window menu ends with one numbered entry per child (up to nine), the active one
// checked, after a separator; the entries are rebuilt whenever the children change.
void StripChildEntries(HMENU menu, UINT first) {
  if (menu == nullptr || !IsMenu(menu)) return;
  bool removed = false;
  // Runs backwards because deleting an entry shifts the positions of those after it.
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
    UINT id = GetMenuItemID(menu, i);
    // Nine ids at most, matching the nine entries RefreshWindowMenu adds: with a first id of
    // 0xFF00 this covers 0xFF00 to 0xFF08. A submenu reports an id of -1 and so is left alone.
    if (id >= first && id <= first + 8) {
      DeleteMenu(menu, (UINT)i, MF_BYPOSITION);
      removed = true;
    }
  }
  int n = GetMenuItemCount(menu);
  // The separator goes only if child entries went too, so a menu that ends in a separator of its
  // own keeps it.
  if (removed && n > 0 && (GetMenuState(menu, (UINT)(n - 1), MF_BYPOSITION) & MF_SEPARATOR))
    DeleteMenu(menu, (UINT)(n - 1), MF_BYPOSITION);
}

// Rebuilds the entries from scratch out of the children's current ids, titles and st->active. Call
// it after any of these has changed, and after Renumber when ids move, since DefFrameProc looks a
// chosen entry up by child id.
void RefreshWindowMenu(HWND client, ClientState* st) {
  HMENU menu = (HMENU)st->windowMenu;
  if (menu == nullptr || !IsMenu(menu)) return;
  const UINT first = st->firstChild;
  StripChildEntries(menu, first);
  std::vector<HWND> kids = MdiChildren(client);
  // In the order of their ids, which run from the oldest; an entry's command is its child's id.
  std::sort(kids.begin(), kids.end(), [](HWND a, HWND b) { return GetDlgCtrlID(a) < GetDlgCtrlID(b); });
  bool separated = false;
  int shown = 0;
  for (HWND h : kids) {
    if (shown == 9) break;
    // The separator waits for the first child, so a client without children leaves no stray line
    // in the menu.
    if (!separated) {
      AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
      separated = true;
    }
    char title[256] = {};
    GetWindowText(h, title, sizeof(title));
    char entry[300];
    wsprintf(entry, "&%d %s", shown + 1, title);
    AppendMenu(menu, MF_STRING | (h == st->active ? MF_CHECKED : MF_UNCHECKED), (UINT)GetDlgCtrlID(h), entry);
    ++shown;
  }
}

// A maximised child gives up its caption: its icon opens the frame's menu bar, its minimise,
// restore and close buttons end it, and its title joins the frame's as "frame - [child]".
const UINT kBarButtons[] = {SC_MINIMIZE, SC_RESTORE, SC_CLOSE};

// Clears the record first, then takes out only items it recognises, as the application may have
// changed or destroyed the menu meanwhile. RemoveMenu is used rather than DeleteMenu, which would
// also destroy the child's system menu hanging under the icon.
void RemoveChildButtons(ClientState* st) {
  HMENU menu = st->buttonsMenu;
  st->buttonsMenu = nullptr;
  st->buttonsChild = nullptr;
  if (menu == nullptr || !IsMenu(menu)) return;
  MENUITEMINFO mii{sizeof mii, MIIM_BITMAP};
  if (GetMenuItemInfo(menu, 0, TRUE, &mii) && mii.hbmpItem == HBMMENU_SYSTEM) RemoveMenu(menu, 0, MF_BYPOSITION);
  // The buttons were appended as minimise, restore, close, so they are peeled off the end in
  // reverse: close first, then restore, then minimise.
  for (int i = (int)std::size(kBarButtons) - 1; i >= 0; --i) {
    int last = GetMenuItemCount(menu) - 1;
    if (last >= 0 && GetMenuItemID(menu, last) == kBarButtons[i]) RemoveMenu(menu, (UINT)last, MF_BYPOSITION);
  }
}

// Puts the icon at position 0 and the three buttons at the end, the layout RemoveChildButtons
// expects. The icon's popup is the child's own system menu, not a copy. Without a system menu
// nothing is added or recorded.
void AddChildButtons(ClientState* st, HMENU menu, HWND child) {
  HMENU sys = GetSystemMenu(child, FALSE);
  if (sys == nullptr) return;
  InsertMenu(menu, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, (UINT_PTR)sys, (LPCSTR)HBMMENU_SYSTEM);
  MENUITEMINFO mii{sizeof mii, MIIM_DATA};
  // The system bitmap draws the icon of the window named in the item data.
  mii.dwItemData = (ULONG_PTR)child;
  SetMenuItemInfo(menu, 0, TRUE, &mii);
  const DWORD style = (DWORD)GetWindowLong(child, GWL_STYLE);
  const UINT closeState = GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND);
  // GetMenuState gives -1 when the system menu has no close item, which also greys the button.
  const bool canClose = closeState != (UINT)-1 && !(closeState & (MF_GRAYED | MF_DISABLED));
  AppendMenu(menu, MF_BITMAP | MF_RIGHTJUSTIFY | ((style & WS_MINIMIZEBOX) ? 0 : MF_GRAYED), SC_MINIMIZE,
             (LPCSTR)((style & WS_MINIMIZEBOX) ? HBMMENU_MBAR_MINIMIZE : HBMMENU_MBAR_MINIMIZE_D));
  AppendMenu(menu, MF_BITMAP | MF_RIGHTJUSTIFY, SC_RESTORE, (LPCSTR)HBMMENU_MBAR_RESTORE);
  AppendMenu(menu, MF_BITMAP | MF_RIGHTJUSTIFY | (canClose ? 0 : MF_GRAYED), SC_CLOSE,
             (LPCSTR)(canClose ? HBMMENU_MBAR_CLOSE : HBMMENU_MBAR_CLOSE_D));
  st->buttonsMenu = menu;
  st->buttonsChild = child;
}

HWND MaximisedChild(ClientState* st) {
  return st->active && IsWindow(st->active) && IsZoomed(st->active) ? st->active : nullptr;
}

// Composes the title from frameTitle each time, never from what the frame shows, so child titles
// don't pile up. A frame "Editor" with a maximised child "a.txt" shows "Editor - [a.txt]"; with an
// empty frame title it shows "[a.txt]".
void ShowFrameTitle(HWND client, ClientState* st) {
  HWND frame = GetParent(client);
  std::string title = st->frameTitle;
  if (HWND child = MaximisedChild(st)) {
    char text[256] = {};
    GetWindowText(child, text, sizeof text);
    if (text[0]) title += (title.empty() ? "[" : " - [") + std::string(text) + "]";
  }
  char shown[512] = {};
  GetWindowText(frame, shown, sizeof shown);
  // Goes straight to DefWindowProc: sent to the frame, WM_SETTEXT would reach DefFrameProc, which
  // would store the combined title as the frame's own. The comparison spares a redraw when nothing
  // changed.
  if (title != shown) DefWindowProc(frame, WM_SETTEXT, 0, (LPARAM)title.c_str());
}

// Brings the frame's menu bar and title in line with the active child's state.
void SyncMaximised(HWND client, ClientState* st) {
  HWND frame = GetParent(client);
  HMENU menu = GetMenu(frame);
  HWND child = MaximisedChild(st);
  // A child without a system menu gets no icon or buttons, but ShowFrameTitle still adds its
  // title.
  if (child && !(GetWindowLong(child, GWL_STYLE) & WS_SYSMENU)) child = nullptr;
  if (st->buttonsMenu != (child ? menu : nullptr) || st->buttonsChild != child) {
    RemoveChildButtons(st);
    if (child && menu) AddChildButtons(st, menu, child);
    DrawMenuBar(frame);
  }
  ShowFrameTitle(client, st);
}

// Switches the active child, or clears it when child is null. The old child is told first, then
// the new one, both with the old handle in wParam and the new one in lParam. Choosing the child
// that is already active only gives it the focus.
void Activate(HWND client, ClientState* st, HWND child) {
  HWND old = st->active;
  if (old == child) {
    if (child) SetFocus(child);
    return;
  }
  // A maximised child hands its state on: the one coming forward fills the client instead. Each
  // changes while the active one is the one it would ask for, so no activation starts over.
  const bool keepMaximised = old && IsWindow(old) && IsZoomed(old) && child && !IsZoomed(child) &&
                             (GetWindowLong(child, GWL_STYLE) & WS_MAXIMIZEBOX);
  if (keepMaximised) ShowWindow(old, SW_RESTORE);
  st->active = child;
  if (keepMaximised) ShowWindow(child, SW_SHOWMAXIMIZED);
  if (old && IsWindow(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_MDIACTIVATE, (WPARAM)old, (LPARAM)child);
  }
  if (child) {
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessage(child, WM_NCACTIVATE, TRUE, 0);
    SendMessage(child, WM_MDIACTIVATE, (WPARAM)old, (LPARAM)child);
    // The messages above run the child's own code, which may have destroyed it.
    if (IsWindow(child)) SetFocus(child);
  } else {
    SetFocus(client);
  }
  // Comes after st->active is set, because the check mark, buttons and title all follow it.
  RefreshWindowMenu(client, st);
  SyncMaximised(client, st);
}

// The window that comes forward when the active one goes: the next in z-order.
HWND NextAfter(HWND client, HWND gone) {
  for (HWND h : MdiChildren(client))
    if (h != gone && IsWindowVisible(h)) return h;
  return nullptr;
}

// The children an arrangement moves: not minimised ones, nor disabled ones when asked.
std::vector<HWND> Arranged(HWND client, UINT how) {
  std::vector<HWND> out;
  for (HWND h : MdiChildren(client)) {
    if (!IsWindowVisible(h) || IsIconic(h)) continue;
    if ((how & MDITILE_SKIPDISABLED) && !IsWindowEnabled(h)) continue;
    out.push_back(h);
  }
  return out;
}

// Rows needed by the minimised children, rounded up: with 4 to a row, 5 icons give (5 + 3) / 4 = 2
// rows, and none give 0. A row holds at least one icon even in a very narrow client.
int IconRows(HWND client) {
  RECT rc;
  GetClientRect(client, &rc);
  const int perRow = std::max(1, (int)rc.right / GetSystemMetrics(SM_CXMINIMIZED));
  int icons = 0;
  for (HWND h : MdiChildren(client))
    if (IsIconic(h)) ++icons;
  return (icons + perRow - 1) / perRow;
}

// Closes the gap a destroyed child leaves, so ids again run without holes from firstChild.
// WM_MDICREATE relies on this when it takes firstChild plus the number of children as the next
// free id.
void Renumber(HWND client, ClientState* st) {
  UINT id = st->firstChild;
  std::vector<HWND> kids = MdiChildren(client);
  std::reverse(kids.begin(), kids.end());  // oldest first
  for (HWND h : kids) SetWindowLong(h, GWL_ID, (LONG)id++);
}

LRESULT CALLBACK MdiClientProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The state has to exist before WM_CREATE fills it. Messages that arrive without a state go to
  // DefWindowProc.
  if (msg == WM_NCCREATE) AttachControlState<ClientState>(h);
  ClientState* st = ControlState<ClientState>(h);
  if (st == nullptr) return DefWindowProc(h, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE: {
      const CREATESTRUCT* cs = (const CREATESTRUCT*)lParam;
      // Without creation parameters the defaults stay: no window menu and a first id of 0xFF00.
      if (const CLIENTCREATESTRUCT* ccs = (const CLIENTCREATESTRUCT*)cs->lpCreateParams) {
        st->windowMenu = ccs->hWindowMenu;
        st->firstChild = ccs->idFirstChild;
      }
      char title[512] = {};
      GetWindowText(GetParent(h), title, sizeof title);
      st->frameTitle = title;
      return 0;
    }
    case WM_NCDESTROY:
      // The frame's menu may outlive the client, so its items are taken out while the state still
      // knows them.
      RemoveChildButtons(st);
      FreeControlState<ClientState>(h);
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_MDICREATE: {
      MDICREATESTRUCT* mcs = (MDICREATESTRUCT*)lParam;
      RECT rc;
      GetClientRect(h, &rc);
      int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
      if (x == CW_USEDEFAULT) {
        int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
        // A default x sets y as well. Positions step down the diagonal and start over after eight:
        // the first child is at 0, the second at one step, the ninth at 0 again.
        x = y = (st->cascade++ % 8) * step;
      }
      // A default width also replaces the height; a client of 800 by 600 gives a child of 600 by
      // 450.
      if (cx == CW_USEDEFAULT) {
        cx = rc.right * 3 / 4;
        cy = rc.bottom * 3 / 4;
      }
      DWORD style = mcs->style | WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE;
      if (!(GetWindowLong(h, GWL_STYLE) & MDIS_ALLCHILDSTYLES))
        style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
      UINT id = st->firstChild + (UINT)MdiChildren(h).size();
      // Created hidden and shown below once it is complete. The child's creation parameter is the
      // MDICREATESTRUCT itself, so the caller's own value is found in its lParam.
      HWND child = CreateWindowEx(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle, style & ~WS_VISIBLE, x, y, cx, cy, h,
                                  (HMENU)(UINT_PTR)id, (HINSTANCE)mcs->hOwner, mcs);
      if (child == nullptr) return 0;
      if (style & WS_MAXIMIZE) ShowWindow(child, SW_SHOWMAXIMIZED);
      else ShowWindow(child, SW_SHOW);
      Activate(h, st, child);
      return (LRESULT)child;
    }
    case WM_MDIDESTROY: {
      HWND child = (HWND)wParam;
      if (!IsWindow(child) || GetParent(child) != h) return 0;
      // The successor is activated while the child still exists, so the leaving child gets its
      // deactivation messages. NextAfter has to skip it, since it is still in the list.
      if (st->active == child) Activate(h, st, NextAfter(h, child));
      // Covers the child being active still after Activate, whose messages run application code;
      // no destroyed handle may stay in the state.
      if (st->active == child) st->active = nullptr;
      if (st->buttonsChild == child) SyncMaximised(h, st);
      DestroyWindow(child);
      // New ids first, then the menu, whose entries carry those ids as commands.
      Renumber(h, st);
      RefreshWindowMenu(h, st);
      return 0;
    }
    case WM_MDIACTIVATE:
      if (IsWindow((HWND)wParam) && GetParent((HWND)wParam) == h) Activate(h, st, (HWND)wParam);
      return 0;
    case WM_MDIGETACTIVE:
      if (lParam) *(BOOL*)lParam = st->active && IsZoomed(st->active);
      return (LRESULT)(st->active && IsWindow(st->active) ? st->active : nullptr);
    case WM_MDINEXT: {
      std::vector<HWND> kids = MdiChildren(h);
      if (kids.size() < 2) return 0;
      HWND from = wParam ? (HWND)wParam : st->active;
      auto it = std::find(kids.begin(), kids.end(), from);
      // The modulo wraps round: with three children and the last one as the start, (2 + 1) % 3
      // leads back to the top one.
      size_t i = it == kids.end() ? 0 : (size_t)(it - kids.begin());
      // Next means the window behind; previous is the bottom one.
      HWND next = lParam ? kids.back() : kids[(i + 1) % kids.size()];
      Activate(h, st, next);
      // Sending the left window to the bottom makes repeated "next" commands walk through all the
      // children instead of swapping between the top two.
      if (!lParam && from) SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return 0;
    }
    case WM_MDIMAXIMIZE:
      // Only the window state changes here. The resulting WM_SIZE reaches DefMDIChildProc, which
      // updates the frame's bar and title.
      ShowWindow((HWND)wParam, SW_MAXIMIZE);
      return 0;
    case WM_MDIRESTORE:
      ShowWindow((HWND)wParam, SW_RESTORE);
      return 0;
    case WM_MDICASCADE: {
      int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
      RECT rc;
      GetClientRect(h, &rc);
      std::vector<HWND> kids = Arranged(h, (UINT)wParam);
      int n = 0;
      // Goes from the bottom child up, so the topmost gets the last place on the diagonal and the
      // captions of those behind stay visible.
      for (auto it = kids.rbegin(); it != kids.rend(); ++it, ++n) {
        ShowWindow(*it, SW_RESTORE);
        MoveWindow(*it, n * step, n * step, rc.right * 3 / 4, rc.bottom * 3 / 4, TRUE);
      }
      return !kids.empty();
    }
    case WM_MDITILE: {
      RECT rc;
      GetClientRect(h, &rc);
      std::vector<HWND> kids = Arranged(h, (UINT)wParam);
      int n = (int)kids.size();
      if (n == 0) return FALSE;
      if (IconRows(h) > 0) rc.bottom -= IconRows(h) * GetSystemMetrics(SM_CYMINIMIZED);  // icons keep their row
      // Columns are the default, as MDITILE_VERTICAL is zero and cannot be tested as a bit.
      bool vertical = !(wParam & MDITILE_HORIZONTAL);
      int i = 0;
      for (auto it = kids.rbegin(); it != kids.rend(); ++it, ++i) {
        ShowWindow(*it, SW_RESTORE);
        // Each size is the difference of two rounded edges, so the tiles meet without gaps and
        // fill the client: a width of 1000 for three children gives 333, 333 and 334.
        if (vertical) MoveWindow(*it, rc.right * i / n, 0, rc.right * (i + 1) / n - rc.right * i / n, rc.bottom, TRUE);
        else MoveWindow(*it, 0, rc.bottom * i / n, rc.right, rc.bottom * (i + 1) / n - rc.bottom * i / n, TRUE);
      }
      return TRUE;
    }
    case WM_MDIICONARRANGE: {
      // Minimised children line up along the bottom, oldest first, rows growing upward.
      RECT rc;
      GetClientRect(h, &rc);
      const int cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
      const int perRow = std::max(1, (int)rc.right / cx);
      std::vector<HWND> kids = MdiChildren(h);
      int i = 0;
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if (!IsIconic(*it)) continue;
        // With 4 to a row, the sixth icon (i = 5) goes to column 1 of the second row from the
        // bottom.
        SetWindowPos(*it, nullptr, (i % perRow) * cx, rc.bottom - (i / perRow + 1) * cy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ++i;
      }
      return 0;
    }
    case WM_MDISETMENU: {
      HWND frame = GetParent(h);
      HMENU old = GetMenu(frame);
      // The maximised child's icon and buttons move over to the new menu.
      if (wParam && (HMENU)wParam != old) RemoveChildButtons(st);
      if (wParam) SetMenu(frame, (HMENU)wParam);
      if (lParam) {
        // The old window menu gives up the child entries to the new one.
        if (st->windowMenu != (HANDLE)lParam) StripChildEntries((HMENU)st->windowMenu, st->firstChild);
        st->windowMenu = (HANDLE)lParam;
      }
      RefreshWindowMenu(h, st);
      SyncMaximised(h, st);
      return (LRESULT)old;
    }
    case WM_MDIREFRESHMENU:
      RefreshWindowMenu(h, st);
      SyncMaximised(h, st);
      DrawMenuBar(GetParent(h));
      return (LRESULT)GetMenu(GetParent(h));
    case WM_SIZE:
      // A maximised child keeps filling the client, its frame and caption outside.
      for (HWND child : MdiChildren(h))
        if (IsZoomed(child)) {
          RECT r{0, 0, LOWORD(lParam), HIWORD(lParam)};
          // Grows the client-sized rectangle outwards by the child's borders and caption, giving a
          // negative left and top, so the child's inner area covers the client exactly.
          AdjustWindowRectEx(&r, (DWORD)GetWindowLong(child, GWL_STYLE), FALSE, (DWORD)GetWindowLong(child, GWL_EXSTYLE));
          SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
      return 0;
    case WM_SETFOCUS:
      // With no active child the focus stays on the client, where Activate puts it.
      if (st->active && IsWindow(st->active)) SetFocus(st->active);
      return 0;
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(h, &rc);
      FillRect((HDC)wParam, &rc, GetSysColorBrush(COLOR_APPWORKSPACE));
      return 1;
    }
    default:
      break;
  }
  return DefWindowProc(h, msg, wParam, lParam);
}

}  // namespace

void RegisterMdiClientClass() {
  // The class has no background brush; MdiClientProc paints the background itself in
  // WM_ERASEBKGND. Registration must come before the first client is created.
  WNDCLASS wc{};
  wc.lpfnWndProc = MdiClientProc;
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "MDIClient";
  RegisterClass(&wc);
}

}  // namespace platform

LRESULT DefFrameProc(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND: {
      // A window-menu entry names a child by its id.
      HWND child = client ? GetDlgItem(client, LOWORD(wParam)) : nullptr;
      if (child && lParam == 0 && (GetWindowLong(child, GWL_EXSTYLE) & WS_EX_MDICHILD)) {
        SendMessage(client, WM_MDIACTIVATE, (WPARAM)child, 0);
        return 0;
      }
      // The maximised child's buttons and system menu in the bar are that child's commands.
      if (lParam == 0 && LOWORD(wParam) >= 0xF000 && client) {
        BOOL maximised = FALSE;
        HWND active = (HWND)SendMessage(client, WM_MDIGETACTIVE, 0, (LPARAM)&maximised);
        if (active && maximised) {
          SendMessage(active, WM_SYSCOMMAND, LOWORD(wParam), 0);
          return 0;
        }
      }
      break;
    }
    case WM_SETTEXT:
      // The frame keeps its own title; a maximised child's is shown after it.
      if (platform::ClientState* st = platform::MdiStateOf(client)) {
        st->frameTitle = lParam ? (LPCSTR)lParam : "";
        platform::ShowFrameTitle(client, st);
        return TRUE;
      }
      break;
    case WM_SIZE:
      // The client then gets its own WM_SIZE, which refits a maximised child.
      if (client) MoveWindow(client, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      if (client) SetFocus(client);
      return 0;
    case WM_SYSCOMMAND:
      // Alt+- belongs to the active child.
      if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == '-' && client) {
        if (HWND child = (HWND)SendMessage(client, WM_MDIGETACTIVE, 0, 0))
          SendMessage(child, WM_SYSCOMMAND, SC_KEYMENU, '-');
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProc(frame, msg, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND child, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND client = GetParent(child);
  switch (msg) {
    case WM_CLOSE:
      // Closing goes through the client rather than DestroyWindow, so the active child, the ids
      // and the window menu are kept up to date.
      SendMessage(client, WM_MDIDESTROY, (WPARAM)child, 0);
      return 0;
    case WM_CHILDACTIVATE:
    case WM_MOUSEACTIVATE:
      // Activate raises the child after setting st->active, so a WM_CHILDACTIVATE caused by that
      // finds the child already active and stops here.
      if ((HWND)SendMessage(client, WM_MDIGETACTIVE, 0, 0) != child)
        SendMessage(client, WM_MDIACTIVATE, (WPARAM)child, 0);
      return msg == WM_MOUSEACTIVATE ? MA_ACTIVATE : 0;
    case WM_SYSCOMMAND:
      // The low four bits of wParam are used by the system and must be masked off before
      // comparing.
      switch (wParam & 0xFFF0) {
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
          SendMessage(client, WM_MDINEXT, (WPARAM)child, (wParam & 0xFFF0) == SC_PREVWINDOW);
          return 0;
        case SC_KEYMENU:
          // Alt+Space is the frame's system menu, Alt+- this child's own.
          if (lParam != '-') return SendMessage(GetParent(client), WM_SYSCOMMAND, wParam, lParam);
          break;
      }
      break;
    case WM_SETTEXT: {
      // The new text must be stored first, because the refresh reads the title back from the
      // window.
      LRESULT r = DefWindowProc(child, msg, wParam, lParam);
      SendMessage(client, WM_MDIREFRESHMENU, 0, 0);
      return r;
    }
    case WM_SIZE:
      // Maximised or restored from its own caption or system menu: the frame's bar follows.
      if (platform::ClientState* st = platform::MdiStateOf(client)) platform::SyncMaximised(client, st);
      break;
    default:
      break;
  }
  return DefWindowProc(child, msg, wParam, lParam);
}

// Turns Ctrl+F4, Ctrl+F6 and Ctrl+Tab, with Shift for backwards, into system commands for the
// active child. TRUE means the key was used, and the message loop should not dispatch it further.
BOOL TranslateMDISysAccel(HWND client, LPMSG msg) {
  if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  // GetKeyState is negative while a key is down, so this asks for Ctrl held and Alt not held.
  if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return FALSE;
  HWND child = client ? (HWND)SendMessage(client, WM_MDIGETACTIVE, 0, 0) : nullptr;
  if (child == nullptr || !IsWindowEnabled(child)) return FALSE;
  WPARAM command;
  switch (msg->wParam) {
    case VK_F4: command = SC_CLOSE; break;
    case VK_F6:
    case VK_TAB: command = GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW; break;
    default: return FALSE;
  }
  SendMessage(child, WM_SYSCOMMAND, command, 0);
  return TRUE;
}

HWND CreateMDIWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int cx, int cy, HWND client,
                     HINSTANCE inst, LPARAM lParam) {
  // The structure lives on this stack frame, which is enough because SendMessage returns only
  // after the child is created. A child that needs the values later has to copy them.
  MDICREATESTRUCT mcs{className, title, (HANDLE)inst, x, y, cx, cy, style, lParam};
  return (HWND)SendMessage(client, WM_MDICREATE, 0, (LPARAM)&mcs);
}
