// Menus: items, sub-menus, states and strings; the menu bar of a window; system menus.
#include <algorithm>
#include <cstring>
#include <map>

#include "win32/ErrorApi.h"
#include "win32/user/MenuState.h"
#include "win32/user/UserState.h"

namespace platform::user {
namespace {

// Owns every menu through byHandle. systemMenus holds bare handles that can outlive their menu, so
// GetSystemMenu checks them before use.
struct MenuTable {
  std::map<DWORD, std::unique_ptr<Menu>> byHandle;
  std::map<HWND, HMENU> systemMenus;
  // Advances by 2, so handles run 0x30001, 0x30003 and so on, and the number of a destroyed menu
  // is not handed out again at once.
  DWORD next = 0x00030001;
};

// Callers hold UserGuard while they touch the table. Lookups nest the guard, as when FindItem
// calls FindMenu, so it has to allow re-entry by the same thread.
MenuTable& Menus() {
  static MenuTable* t = new MenuTable;
  return *t;
}

HMENU NewMenu(bool popup) {
  UserGuard lock;
  auto m = std::make_unique<Menu>();
  m->handle = ValueToHandle<HMENU>(Menus().next);
  Menus().next += 2;
  m->popup = popup;
  HMENU h = m->handle;
  Menus().byHandle[HandleToValue(h)] = std::move(m);
  return h;
}

// Fills an item from the flags/id/content triple of AppendMenu, InsertMenu and ModifyMenu.
void FillItem(MenuItem& it, UINT flags, UINT_PTR id, LPCSTR content) {
  // Splits the flags into type and state. Bits in neither mask, such as MF_POPUP and
  // MF_BYPOSITION, are dropped; a popup is recognised later by its sub handle.
  it.type = flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK | MF_RIGHTJUSTIFY |
                     MFT_RADIOCHECK);
  it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  if (flags & MF_POPUP) {
    it.sub = (HMENU)id;
    // The sub-menu's handle doubles as the item's id, so a search by command can find the item by
    // that value.
    it.id = (UINT)(UINT_PTR)id;
    if (Menu* s = FindMenu(it.sub)) s->popup = true;
  } else {
    it.sub = nullptr;
    it.id = (UINT)id;
  }
  // Clears old content so a modified item keeps no text or bitmap from before. The check-mark
  // bitmaps are left alone, and data is too unless the item is owner-drawn.
  it.text.clear();
  it.bitmap = nullptr;
  // The content pointer is read by type, with owner-draw ahead of bitmap: caller data, a bitmap
  // handle, or a string that is copied.
  if (flags & MF_OWNERDRAW) {
    it.data = (ULONG_PTR)content;
  } else if (flags & MF_BITMAP) {
    it.bitmap = (HBITMAP)content;
  } else if (!(flags & MF_SEPARATOR) && content) {
    it.text = content;
  }
  // An item with neither text nor a special type becomes a separator, so flags of 0 with null
  // content draw a line.
  if (!(flags & (MF_OWNERDRAW | MF_BITMAP | MF_SEPARATOR)) && !content) it.type |= MF_SEPARATOR;
}

}  // namespace

// The guard ends on return, so a caller that uses the pointer must hold its own guard, or another
// thread could destroy the menu meanwhile.
Menu* FindMenu(HMENU h) {
  UserGuard lock;
  auto it = Menus().byHandle.find(HandleToValue(h));
  return it == Menus().byHandle.end() ? nullptr : it->second.get();
}

// Finds an item by position in this menu alone, or by command through all nested sub-menus. On
// success owner and pos name the menu that really holds it, which may be a nested one; on failure
// both are left unset. The returned pointer goes stale once that menu's items are inserted or
// erased.
MenuItem* FindItem(HMENU h, UINT item, UINT flags, Menu** owner, int* pos) {
  UserGuard lock;
  Menu* m = FindMenu(h);
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (owner) *owner = m;
    if (pos) *pos = (int)item;
    return &m->items[item];
  }
  // By command: the item itself first, then inside sub-menus, as Windows searches.
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    // The contents of a sub-menu are searched before the id of the item that opens it, so a nested
    // command with the same id wins.
    if (it.sub) {
      if (MenuItem* found = FindItem(it.sub, item, flags, owner, pos)) return found;
      if (it.id == item) {
        if (owner) *owner = m;
        if (pos) *pos = (int)i;
        return &it;
      }
    } else if (it.id == item && !(it.type & MF_SEPARATOR)) {
      if (owner) *owner = m;
      if (pos) *pos = (int)i;
      return &it;
    }
  }
  return nullptr;
}

void DestroyWindowMenu(HMENU menu) { DestroyMenu(menu); }

// The entry is taken out first, so the table no longer names the menu when it is destroyed.
void ForgetSystemMenu(HWND hwnd) {
  HMENU m = nullptr;
  {
    UserGuard lock;
    auto it = Menus().systemMenus.find(hwnd);
    if (it == Menus().systemMenus.end()) return;
    m = it->second;
    Menus().systemMenus.erase(it);
  }
  DestroyMenu(m);
}

int MenuBarHeight(const Wnd*) { return GetSystemMetrics(SM_CYMENU); }

}  // namespace platform::user

using namespace platform::user;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu) {
  // Sub-menu handles are collected before the erase, which frees the items. Since the parent
  // leaves the table before its children are visited, a menu that contains itself ends the
  // recursion at a failed lookup instead of looping.
  std::vector<HMENU> subs;
  {
    UserGuard lock;
    auto it = Menus().byHandle.find(HandleToValue(menu));
    if (it == Menus().byHandle.end()) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    for (auto& item : it->second->items)
      if (item.sub) subs.push_back(item.sub);
    Menus().byHandle.erase(it);
  }
  for (HMENU s : subs) DestroyMenu(s);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return FindMenu(menu) != nullptr; }

// The position is an index or the command to insert before. A command found in a nested sub-menu
// puts the new item there, not in the menu passed in.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNew, LPCSTR item) {
  UserGuard lock;
  Menu* owner = nullptr;
  int pos = -1;
  Menu* m = FindMenu(menu);
  if (!m) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (flags & MF_BYPOSITION) {
    owner = m;
    // An index past the end appends: position 9 in a menu of 3 items becomes 3.
    pos = position >= m->items.size() ? (int)m->items.size() : (int)position;
  } else if (position == (UINT)-1) {
    owner = m;
    pos = (int)m->items.size();
  } else if (!FindItem(menu, position, MF_BYCOMMAND, &owner, &pos)) {
    // A command that is not found appends to the menu itself.
    owner = m;
    pos = (int)m->items.size();
  }
  MenuItem it;
  FillItem(it, flags, idNew, item);
  // May move the whole vector, so item pointers obtained earlier must not be used after this.
  owner->items.insert(owner->items.begin() + pos, it);
  return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idNew, LPCSTR item) {
  // As an index, -1 is the largest UINT, which InsertMenu cuts back to the end of the list.
  return InsertMenu(menu, (UINT)-1, (flags & ~MF_BYCOMMAND) | MF_BYPOSITION, idNew, item);
}

// Replaces type, state, id and content together, so a check mark is lost unless the flags repeat
// it. A former sub-menu is detached, not destroyed.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNew, LPCSTR item) {
  UserGuard lock;
  MenuItem* it = FindItem(menu, position, flags, nullptr, nullptr);
  if (!it) return FALSE;
  FillItem(*it, flags, idNew, item);
  return TRUE;
}

namespace {

// Shared by RemoveMenu, which leaves a sub-menu alive for reuse, and DeleteMenu, which destroys it
// with its own sub-menus.
BOOL Remove(HMENU menu, UINT position, UINT flags, bool destroy) {
  HMENU sub = nullptr;
  {
    UserGuard lock;
    Menu* owner;
    int pos;
    MenuItem* it = FindItem(menu, position, flags, &owner, &pos);
    if (!it) return FALSE;
    // Read before the erase, which ends the life of the item it points to.
    sub = it->sub;
    owner->items.erase(owner->items.begin() + pos);
  }
  if (destroy && sub) DestroyMenu(sub);
  return TRUE;
}

}  // namespace

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, false); }
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, true); }

// The check argument both selects the lookup and carries the new state. Returns the earlier
// MF_CHECKED bit, or -1 when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT id, UINT check) {
  UserGuard lock;
  MenuItem* it = FindItem(menu, id, check, nullptr, nullptr);
  if (!it) return (DWORD)-1;
  DWORD old = it->state & MF_CHECKED;
  it->state = (it->state & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable) {
  UserGuard lock;
  MenuItem* it = FindItem(menu, id, enable, nullptr, nullptr);
  if (!it) return -1;
  UINT old = it->state & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together, so passing neither enables the item again.
  it->state = (it->state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return (BOOL)old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  UserGuard lock;
  Menu* m = FindMenu(menu);
  if (!m) return FALSE;
  bool found = false;
  if (flags & MF_BYPOSITION) {
    // Stops at the end of the menu even when last lies beyond it. The result tells whether the
    // item to check was reached.
    for (UINT i = first; i <= last && i < m->items.size(); ++i) {
      MenuItem& it = m->items[i];
      if (i == check) {
        it.state |= MF_CHECKED;
        it.type |= MFT_RADIOCHECK;
        found = true;
      } else {
        // Only the check goes; the radio type stays, so the item keeps its bullet style when
        // checked again.
        it.state &= ~MF_CHECKED;
      }
    }
    return found;
  }
  Menu* owner;
  int pos;
  // Locates the menu that holds the chosen command, and only items of that menu are changed. For
  // the range 10 to 12 with 11 chosen, 10 and 12 lose their checks.
  if (!FindItem(menu, check, MF_BYCOMMAND, &owner, &pos)) return FALSE;
  for (MenuItem& it : owner->items) {
    if (it.sub || it.id < first || it.id > last) continue;
    if (it.id == check) {
      it.state |= MF_CHECKED;
      it.type |= MFT_RADIOCHECK;
    } else {
      it.state &= ~MF_CHECKED;
    }
  }
  return TRUE;
}

BOOL HiliteMenuItem(HWND, HMENU menu, UINT item, UINT hilite) {
  UserGuard lock;
  MenuItem* it = FindItem(menu, item, hilite, nullptr, nullptr);
  if (!it) return FALSE;
  it->state = (it->state & ~MF_HILITE) | (hilite & MF_HILITE);
  return TRUE;
}

UINT GetMenuItemID(HMENU menu, int pos) {
  UserGuard lock;
  MenuItem* it = pos < 0 ? nullptr : FindItem(menu, (UINT)pos, MF_BYPOSITION, nullptr, nullptr);
  // An item that opens a sub-menu has no command to report, so it gives -1 like a missing one.
  if (!it || it->sub) return (UINT)-1;
  return it->id;
}

HMENU GetSubMenu(HMENU menu, int pos) {
  UserGuard lock;
  MenuItem* it = pos < 0 ? nullptr : FindItem(menu, (UINT)pos, MF_BYPOSITION, nullptr, nullptr);
  return it ? it->sub : nullptr;
}

int GetMenuItemCount(HMENU menu) {
  UserGuard lock;
  Menu* m = FindMenu(menu);
  if (!m) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return (int)m->items.size();
}

int GetMenuString(HMENU menu, UINT item, LPSTR text, int maxCount, UINT flags) {
  UserGuard lock;
  MenuItem* it = FindItem(menu, item, flags, nullptr, nullptr);
  if (!it) return 0;
  if (!text) return (int)it->text.size();
  if (maxCount <= 0) return 0;
  // maxCount includes the terminator: "Open" with 3 copies "Op" and returns 2. A null buffer has
  // already returned the full length.
  int n = (int)std::min<size_t>(it->text.size(), (size_t)maxCount - 1);
  memcpy(text, it->text.data(), (size_t)n);
  text[n] = 0;
  return n;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
  UserGuard lock;
  MenuItem* it = FindItem(menu, id, flags, nullptr, nullptr);
  if (!it) return (UINT)-1;
  UINT state = it->state | (it->type & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBREAK | MF_MENUBARBREAK));
  if (it->sub) {
    Menu* s = FindMenu(it->sub);
    // For a sub-menu the second byte becomes its item count, so the higher state bits are masked
    // off first. Three items without other flags give 0x0310.
    state = (state & 0xFF) | MF_POPUP | ((s ? (UINT)s->items.size() : 0) << 8);
  }
  return state;
}

BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFO info) {
  if (!info) return FALSE;
  UserGuard lock;
  MenuItem* it = FindItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, nullptr, nullptr);
  if (!it) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  UINT mask = info->fMask;
  if (mask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it->type;
  if (mask & MIIM_STATE) info->fState = it->state;
  if (mask & MIIM_ID) info->wID = it->id;
  if (mask & MIIM_SUBMENU) info->hSubMenu = it->sub;
  if (mask & MIIM_CHECKMARKS) {
    info->hbmpChecked = it->bmpChecked;
    info->hbmpUnchecked = it->bmpUnchecked;
  }
  if (mask & MIIM_DATA) info->dwItemData = it->data;
  if (mask & MIIM_BITMAP) info->hbmpItem = it->bitmap;
  if (mask & (MIIM_STRING | MIIM_TYPE)) {
    // MIIM_TYPE returns what the type calls for, such as a bitmap handle in the string field.
    // MIIM_STRING alone reads the text of any item.
    if ((mask & MIIM_TYPE) && (it->type & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR))) {
      if (it->type & MF_BITMAP) info->dwTypeData = (LPSTR)it->bitmap;
    } else if (info->dwTypeData && info->cch) {
      // On entry cch is the buffer size with the terminator, on return the length copied. With no
      // buffer or a zero cch only the full length is reported, so a caller can ask first and
      // allocate one more.
      UINT n = (UINT)std::min<size_t>(it->text.size(), info->cch - 1);
      memcpy(info->dwTypeData, it->text.data(), n);
      info->dwTypeData[n] = 0;
      info->cch = n;
    } else {
      info->cch = (UINT)it->text.size();
    }
  }
  return TRUE;
}

BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info) {
  if (!info) return FALSE;
  UserGuard lock;
  MenuItem* it = FindItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, nullptr, nullptr);
  if (!it) return FALSE;
  UINT mask = info->fMask;
  if (mask & MIIM_TYPE) {
    // The new type replaces the old one whole. The string field is then taken as text, as a bitmap
    // handle or, for owner-drawn items and separators, not at all.
    it->type = info->fType;
    if (!(info->fType & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR)))
      it->text = info->dwTypeData ? info->dwTypeData : "";
    else if (info->fType & MF_BITMAP)
      it->bitmap = (HBITMAP)info->dwTypeData;
  }
  if (mask & MIIM_FTYPE) it->type = info->fType;
  if (mask & MIIM_STRING) it->text = info->dwTypeData ? info->dwTypeData : "";
  if (mask & MIIM_STATE) it->state = info->fState;
  if (mask & MIIM_ID) it->id = info->wID;
  // The previous sub-menu is only detached; whoever needs it gone must destroy it.
  if (mask & MIIM_SUBMENU) it->sub = info->hSubMenu;
  if (mask & MIIM_CHECKMARKS) {
    it->bmpChecked = info->hbmpChecked;
    it->bmpUnchecked = info->hbmpUnchecked;
  }
  if (mask & MIIM_DATA) it->data = info->dwItemData;
  if (mask & MIIM_BITMAP) it->bitmap = info->hbmpItem;
  return TRUE;
}

BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info) {
  if (!info) return FALSE;
  UINT pos = item;
  {
    UserGuard lock;
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    if (!byPosition) {
      Menu* owner;
      int p;
      // A match inside a sub-menu does not count here, unlike in InsertMenu: the item is appended
      // to this menu instead.
      if (FindItem(menu, item, MF_BYCOMMAND, &owner, &p) && owner == m) pos = (UINT)p;
      else pos = (UINT)m->items.size();
    }
    if (pos > m->items.size()) pos = (UINT)m->items.size();
    // Puts in a blank item that SetMenuItemInfo then fills by position, so inserting and changing
    // follow the same mask rules.
    m->items.insert(m->items.begin() + pos, MenuItem{});
  }
  return SetMenuItemInfo(menu, pos, TRUE, info);
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPos, UINT) {
  UserGuard lock;
  Menu* m = FindMenu(menu);
  if (!m) return (UINT)-1;
  // Looks at this menu's own items only and returns the first one marked, as its index or its id.
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].state & MF_DEFAULT) return byPos ? (UINT)i : m->items[i].id;
  return (UINT)-1;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPos) {
  UserGuard lock;
  Menu* m = FindMenu(menu);
  if (!m) return FALSE;
  // An item of -1 matches no index, so the loop clears every default mark and the call counts as
  // success.
  bool found = item == (UINT)-1;
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    bool me = byPos ? i == item : it.id == item;
    // Marks are cleared as the loop goes, so a target that is not found leaves the menu without a
    // default.
    it.state = me ? (it.state | MF_DEFAULT) : (it.state & ~MF_DEFAULT);
    found |= me;
  }
  return found;
}

BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked) {
  UserGuard lock;
  MenuItem* it = FindItem(menu, position, flags, nullptr, nullptr);
  if (!it) return FALSE;
  it->bmpChecked = checked;
  it->bmpUnchecked = unchecked;
  return TRUE;
}

DWORD GetMenuContextHelpId(HMENU menu) {
  Menu* m = FindMenu(menu);
  return m ? m->helpId : 0;
}

BOOL SetMenuContextHelpId(HMENU menu, DWORD id) {
  UserGuard lock;
  Menu* m = FindMenu(menu);
  if (!m) return FALSE;
  m->helpId = id;
  return TRUE;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return FALSE;
    // Child windows cannot have a menu bar, and GetMenu returns null for them.
    if (w->style & WS_CHILD) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (menu && !FindMenu(menu)) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    // The former menu is not destroyed and stays the caller's to free; null takes the bar away.
    w->menu = menu;
  }
  // The client area shrinks or grows by the bar.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w || (w->style & WS_CHILD)) return nullptr;
  return w->menu;
}

BOOL DrawMenuBar(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  return RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

// Builds a window's system menu at the first request and returns the same one afterwards, so
// changes made by the caller last. With revert it discards that menu and returns null, and the
// next plain call builds a fresh one.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  HMENU old = nullptr;
  {
    UserGuard lock;
    if (!FindWnd(hwnd)) return nullptr;
    auto it = Menus().systemMenus.find(hwnd);
    // One destroyed along with a menu it was lent to (a maximised MDI child's) is made anew.
    if (it != Menus().systemMenus.end() && !FindMenu(it->second)) {
      Menus().systemMenus.erase(it);
      it = Menus().systemMenus.end();
    }
    if (it != Menus().systemMenus.end()) {
      if (!revert) return it->second;
      old = it->second;
      Menus().systemMenus.erase(it);
    }
  }
  // Runs after the table entry is gone and the guard is released.
  if (old) DestroyMenu(old);
  if (revert) return nullptr;
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, SC_RESTORE, "还原(&R)");
  AppendMenu(m, MF_STRING, SC_MOVE, "移动(&M)");
  AppendMenu(m, MF_STRING, SC_SIZE, "大小(&S)");
  AppendMenu(m, MF_STRING, SC_MINIMIZE, "最小化(&N)");
  AppendMenu(m, MF_STRING, SC_MAXIMIZE, "最大化(&X)");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  // An MDI child closes with Ctrl+F4 and offers the next child.
  const bool mdiChild = GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_MDICHILD;
  // In these strings & marks the access key, and the text after the tab is the shortcut shown at
  // the right edge.
  AppendMenu(m, MF_STRING, SC_CLOSE, mdiChild ? "关闭(&C)\tCtrl+F4" : "关闭(&C)\tAlt+F4");
  if (mdiChild) {
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, SC_NEXTWINDOW, "下一个(&T)\tCtrl+F6");
  }
  UserGuard lock;
  // Filed only once complete, so a lookup by window does not meet a half-built menu.
  Menus().systemMenus[hwnd] = m;
  return m;
}

LONG GetMenuCheckMarkDimensions() {
  // Width in the low word, height in the high word: 13 by 15 pixels give 0x000F000D.
  return MAKELONG(GetSystemMetrics(SM_CXMENUCHECK), GetSystemMetrics(SM_CYMENUCHECK));
}
