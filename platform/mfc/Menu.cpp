/*
 * Finds CMenu objects by menu handle and ties the life of a handle to its object. Attached menus
 * sit in one map shared by all threads under a mutex; other handles get temporary wrappers in a
 * map kept per thread, which DeleteTempMap clears.
 */
#include "mfc/Menu.h"

#include <mutex>
#include <unordered_map>

#include "mfc/TempMap.h"

#include "mfc/String.h"
#include "mfc/Wnd.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {

std::mutex& PermanentMenusLock() {
  static std::mutex m;
  return m;
}
std::unordered_map<HMENU, CMenu*>& Permanent() {
  static std::unordered_map<HMENU, CMenu*> map;
  return map;
}

CTempHandleMap<HMENU, CMenu>& TempMenus() {
  // The callback clears the handle of a temporary wrapper, since ~CMenu would otherwise destroy a
  // menu that the wrapper merely refers to.
  thread_local CTempHandleMap<HMENU, CMenu> temps([](CMenu* p) { p->m_hMenu = nullptr; });
  return temps;
}

}  // namespace

CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandlePermanent(HMENU hMenu) {
  if (hMenu == nullptr) return nullptr;
  std::lock_guard lock(PermanentMenusLock());
  auto it = Permanent().find(hMenu);
  return it == Permanent().end() ? nullptr : it->second;
}

CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (hMenu == nullptr) return nullptr;
  // Attached objects win, so a derived class's overrides are reached rather than a plain
  // wrapper's.
  if (CMenu* p = FromHandlePermanent(hMenu)) return p;
  return TempMenus().Get(hMenu, [](HMENU h) {
    CMenu* p = new CMenu;
    p->m_hMenu = h;
    return p;
  });
}

void CMenu::DeleteTempMap() { TempMenus().Clear(); }

BOOL CMenu::Attach(HMENU hMenu) {
  // Create and load calls pass their result straight in, so a failed call ends here as FALSE.
  if (hMenu == nullptr) return FALSE;
  m_hMenu = hMenu;
  std::lock_guard lock(PermanentMenusLock());
  Permanent()[hMenu] = this;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  if (h != nullptr) {
    std::lock_guard lock(PermanentMenusLock());
    auto it = Permanent().find(h);
    // Erases the entry only if it is still this object's; another CMenu may have attached the same
    // handle since.
    if (it != Permanent().end() && it->second == this) Permanent().erase(it);
  }
  m_hMenu = nullptr;
  return h;
}

BOOL CMenu::DestroyMenu() {
  if (m_hMenu == nullptr) return FALSE;
  // Detach runs first, so the map no longer holds the handle when Windows frees it and may reuse
  // its value.
  return ::DestroyMenu(Detach());
}

BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCE(nIDResource)); }

BOOL CMenu::LoadMenu(LPCSTR lpszResourceName) { return Attach(::LoadMenu(AfxGetResourceHandle(), lpszResourceName)); }

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  int nLen = ::GetMenuString(m_hMenu, nIDItem, nullptr, 0, nFlags);
  if (nLen <= 0) {
    rString.Empty();
    return 0;
  }
  ::GetMenuString(m_hMenu, nIDItem, rString.GetBufferSetLength(nLen), nLen + 1, nFlags);
  rString.ReleaseBuffer();
  return rString.GetLength();
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
  return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, AfxHwndOf(pWnd), lpRect);
}

BOOL CMenu::TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd* pWnd, LPTPMPARAMS lptpm) {
  return ::TrackPopupMenuEx(m_hMenu, fuFlags, x, y, AfxHwndOf(pWnd), lptpm);
}

