// Window classes: registration, lookup by name or atom, class longs.
#include <cstring>
#include <strings.h>

#include "win32/ErrorApi.h"
#include "win32/user/UserState.h"

namespace platform::user {
namespace {

// The classes are held through unique_ptr, so a WndClass keeps its address when the vector shifts
// or grows. Windows rely on this, because they reach their class through a plain pointer. An atom
// number is not handed back when its class is unregistered.
struct ClassTable {
  std::vector<std::unique_ptr<WndClass>> classes;
  ATOM nextAtom = 0xC001;
};

// The table is created on first use and is not deleted, so code that runs during static
// destruction can still look up classes.
ClassTable& Classes() {
  static ClassTable* t = new ClassTable;
  return *t;
}

// A name whose pointer value fits in 16 bits is an atom and is compared by number. Any other
// pointer is read as text, ignoring case, so "Button" and "BUTTON" name the same class.
bool SameName(const WndClass& c, LPCSTR name) {
  if (IS_INTRESOURCE(name)) return c.atom == (ATOM)(ULONG_PTR)name;
  return strcasecmp(c.name.c_str(), name) == 0;
}

// Both public registration calls end here. The same name may be registered once per instance, so
// only a match on name and instance together is a duplicate. Negative extra sizes are refused up
// front because the size is later cast to size_t, where -1 would become a huge allocation.
ATOM Register(const WNDCLASSEX& wc) {
  if (!wc.lpszClassName || (!IS_INTRESOURCE(wc.lpszClassName) && !*wc.lpszClassName) ||
      wc.cbClsExtra < 0 || wc.cbWndExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UserGuard lock;
  RegisterSystemClasses();
  for (auto& c : Classes().classes) {
    if (SameName(*c, wc.lpszClassName) && c->inst == wc.hInstance) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto c = std::make_unique<WndClass>();
  c->atom = Classes().nextAtom++;
  c->name = IS_INTRESOURCE(wc.lpszClassName) ? std::string() : std::string(wc.lpszClassName);
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->clsExtra = wc.cbClsExtra;
  c->wndExtra = wc.cbWndExtra;
  c->inst = wc.hInstance;
  c->icon = wc.hIcon;
  c->iconSm = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  // The menu name text is copied so that the caller may free its own string, and menuName then
  // points into that copy. The WndClass must therefore not be copied or moved by value afterwards.
  // A resource number has no text and is stored as it is.
  if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
    c->menuNameText = wc.lpszMenuName;
    c->menuName = c->menuNameText.c_str();
  } else {
    c->menuName = wc.lpszMenuName;
  }
  c->extra.assign((size_t)wc.cbClsExtra, 0);
  // The atom is read out here because c is empty once it has been moved into the table.
  ATOM atom = c->atom;
  // Newest first, so a program's own class shadows a system one of the same name.
  Classes().classes.insert(Classes().classes.begin(), std::move(c));
  return atom;
}

}  // namespace

// An exact instance match wins at once. Otherwise the first class of that name in the list is
// returned, whatever its instance. The guard ends with this call, so a caller that uses the
// pointer must hold its own guard, or UnregisterClass could free the class meanwhile.
WndClass* FindClass(LPCSTR name, HINSTANCE inst) {
  if (!name) return nullptr;
  UserGuard lock;
  RegisterSystemClasses();
  WndClass* any = nullptr;
  for (auto& c : Classes().classes) {
    if (!SameName(*c, name)) continue;
    if (c->inst == inst) return c.get();
    if (!any) any = c.get();
  }
  return any;
}

// Extra bytes are read and written like the unaligned memory they stand for.
LONG_PTR ReadExtra(const std::vector<BYTE>& bytes, int index, size_t size, bool* ok) {
  // The sign is tested first so that the cast to size_t is sound. With 8 bytes stored and a size
  // of 8, index 0 passes (8 > 8 is false) and index 1 fails (9 > 8).
  if (index < 0 || (size_t)index + size > bytes.size()) {
    *ok = false;
    return 0;
  }
  *ok = true;
  LONG_PTR v = 0;
  // Going through a LONG extends the sign, so stored bytes FF FF FF FF come back as -1, while a
  // WORD is widened with zeros. The last branch copies straight into v, so size must not exceed
  // sizeof(LONG_PTR).
  if (size == sizeof(LONG)) {
    LONG l;
    memcpy(&l, bytes.data() + index, size);
    v = l;
  } else if (size == sizeof(WORD)) {
    WORD w;
    memcpy(&w, bytes.data() + index, size);
    v = w;
  } else {
    memcpy(&v, bytes.data() + index, size);
  }
  return v;
}

// There is no range check here: callers must first have had ReadExtra succeed with the same index
// and size. Narrowing through a local of the right type stores the low part of the value whatever
// the byte order.
void WriteExtra(std::vector<BYTE>& bytes, int index, size_t size, LONG_PTR value) {
  if (size == sizeof(LONG)) {
    LONG l = (LONG)value;
    memcpy(bytes.data() + index, &l, size);
  } else if (size == sizeof(WORD)) {
    WORD w = (WORD)value;
    memcpy(bytes.data() + index, &w, size);
  } else {
    memcpy(bytes.data() + index, &value, size);
  }
}

}  // namespace platform::user

using namespace platform::user;

// The smaller structure is widened to WNDCLASSEX. Zero-initialising ex leaves hIconSm null, as
// WNDCLASS has no such field.
ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEX ex{};
  ex.cbSize = sizeof ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return Register(ex);
}

ATOM RegisterClassEx(const WNDCLASSEX* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(*wc);
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE inst) {
  UserGuard lock;
  auto& list = Classes().classes;
  for (auto it = list.begin(); it != list.end(); ++it) {
    // The instance must match exactly; unlike FindClass, there is no fallback to another
    // instance's class of the same name.
    if (!SameName(**it, className) || (*it)->inst != inst) continue;
    // Windows hold a plain pointer to their class, so erasing it while any remain would leave them
    // dangling.
    if ((*it)->windows > 0) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
    list.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

// The guard taken here spans both the lookup and the copying, and FindClass takes it again inside,
// so UserGuard has to be re-entrant.
BOOL GetClassInfoEx(HINSTANCE inst, LPCSTR className, WNDCLASSEX* wc) {
  UserGuard lock;
  WndClass* c = FindClass(className, inst);
  if (!c || !wc) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = c->clsExtra;
  wc->cbWndExtra = c->wndExtra;
  // A class registered without an instance reports the caller's instance instead of null.
  wc->hInstance = c->inst ? c->inst : inst;
  wc->hIcon = c->icon;
  wc->hIconSm = c->iconSm;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  // This pointer may lead into the class's own text, so it is good only while the class stays
  // registered. The class name below is simply the caller's pointer handed back.
  wc->lpszMenuName = c->menuName;
  wc->lpszClassName = className;
  return c->atom;
}

BOOL GetClassInfo(HINSTANCE inst, LPCSTR className, WNDCLASS* wc) {
  WNDCLASSEX ex{};
  ex.cbSize = sizeof ex;
  BOOL ok = GetClassInfoEx(inst, className, &ex);
  if (ok && wc) {
    wc->style = ex.style;
    wc->lpfnWndProc = ex.lpfnWndProc;
    wc->cbClsExtra = ex.cbClsExtra;
    wc->cbWndExtra = ex.cbWndExtra;
    wc->hInstance = ex.hInstance;
    wc->hIcon = ex.hIcon;
    wc->hCursor = ex.hCursor;
    wc->hbrBackground = ex.hbrBackground;
    wc->lpszMenuName = ex.lpszMenuName;
    wc->lpszClassName = ex.lpszClassName;
  }
  return ok;
}

int GetClassName(HWND hwnd, LPSTR name, int maxCount) {
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w || !name || maxCount <= 0) return 0;
  // One place is kept for the terminator: "Button" with maxCount 4 gives "But" and returns 3.
  int n = (int)std::min<size_t>(w->cls->name.size(), (size_t)maxCount - 1);
  memcpy(name, w->cls->name.data(), (size_t)n);
  name[n] = 0;
  return n;
}

// The named indexes are negative and select fields; offsets from 0 up address the class's extra
// bytes. An unknown negative index falls through to ReadExtra, which rejects it.
ULONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w) return 0;
  WndClass* c = w->cls;
  switch (index) {
    case GCL_MENUNAME: return (ULONG_PTR)c->menuName;
    case GCL_HBRBACKGROUND: return (ULONG_PTR)c->background;
    case GCL_HCURSOR: return (ULONG_PTR)c->cursor;
    case GCL_HICON: return (ULONG_PTR)c->icon;
    case GCL_HICONSM: return (ULONG_PTR)c->iconSm;
    case GCL_HMODULE: return (ULONG_PTR)c->inst;
    case GCL_CBWNDEXTRA: return (ULONG_PTR)c->wndExtra;
    case GCL_CBCLSEXTRA: return (ULONG_PTR)c->clsExtra;
    case GCL_WNDPROC: return (ULONG_PTR)c->proc;
    case GCL_STYLE: return c->style;
    case GCW_ATOM: return c->atom;
  }
  bool ok;
  LONG_PTR v = ReadExtra(c->extra, index, sizeof(LONG_PTR), &ok);
  if (!ok) SetLastError(ERROR_INVALID_INDEX);
  return (ULONG_PTR)v;
}

// The class is shared, so a change affects all its windows. Fields without a case here, such as
// GCW_ATOM or GCL_CBCLSEXTRA, cannot be set: their negative index fails in ReadExtra. A result of
// 0 may be the old value or a failure.
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  UserGuard lock;
  Wnd* w = FindWnd(hwnd);
  if (!w) return 0;
  WndClass* c = w->cls;
  ULONG_PTR old = 0;
  switch (index) {
    case GCL_HBRBACKGROUND: old = (ULONG_PTR)c->background; c->background = (HBRUSH)value; return old;
    case GCL_HCURSOR: old = (ULONG_PTR)c->cursor; c->cursor = (HCURSOR)value; return old;
    case GCL_HICON: old = (ULONG_PTR)c->icon; c->icon = (HICON)value; return old;
    case GCL_HICONSM: old = (ULONG_PTR)c->iconSm; c->iconSm = (HICON)value; return old;
    case GCL_WNDPROC: old = (ULONG_PTR)c->proc; c->proc = (WNDPROC)value; return old;
    case GCL_STYLE: old = c->style; c->style = (UINT)value; return old;
  }
  bool ok;
  old = (ULONG_PTR)ReadExtra(c->extra, index, sizeof(LONG_PTR), &ok);
  if (!ok) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  WriteExtra(c->extra, index, sizeof(LONG_PTR), value);
  return old;
}

DWORD GetClassLong(HWND hwnd, int index) {
  // Extra bytes are accessed here as a 4-byte LONG. Passing the index on would ask for a LONG_PTR,
  // which on 64-bit fails for a class with only 4 extra bytes.
  if (index >= 0) {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return 0;
    bool ok;
    LONG_PTR v = ReadExtra(w->cls->extra, index, sizeof(LONG), &ok);
    if (!ok) SetLastError(ERROR_INVALID_INDEX);
    return (DWORD)v;
  }
  return (DWORD)GetClassLongPtr(hwnd, index);
}

DWORD SetClassLong(HWND hwnd, int index, LONG value) {
  if (index >= 0) {
    UserGuard lock;
    Wnd* w = FindWnd(hwnd);
    if (!w) return 0;
    bool ok;
    LONG_PTR old = ReadExtra(w->cls->extra, index, sizeof(LONG), &ok);
    if (!ok) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    // ReadExtra has just accepted this index and size, which is the check WriteExtra depends on.
    WriteExtra(w->cls->extra, index, sizeof(LONG), value);
    return (DWORD)old;
  }
  return (DWORD)SetClassLongPtr(hwnd, index, value);
}
