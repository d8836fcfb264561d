// Cursors, icons of the system, the caret and sounds: state the layer keeps for the desktop.
#include "win32/ErrorApi.h"
#include "win32/user/UserState.h"

using namespace platform::user;

namespace {

// With no call made yet there is no cursor and the show count is zero.
struct CursorState {
  HCURSOR current = nullptr;
  int showCount = 0;
};

// The state is created on first use and is not deleted, so it stays valid while other static
// objects are destroyed at exit. Callers take UserGuard before touching its fields.
CursorState& Cursor() {
  static CursorState* s = new CursorState;
  return *s;
}

// Stock cursors and icons are fixed handles derived from their ids, so loading one twice gives the same.
bool IsStockCursor(UINT_PTR id) { return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651); }

}  // namespace

// The handle is built from the id alone: stock id 32512 (0x7F00) gives 0x00047F00, and the same id
// with a module gives 0x00057F00. A string name, or an id outside the stock ranges without a
// module, fails with the last error set.
HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name) {
  if (!inst && IS_INTRESOURCE(name) && IsStockCursor((UINT_PTR)name))
    return ValueToHandle<HCURSOR>(0x00040000 | (DWORD)(UINT_PTR)name);
  if (inst && IS_INTRESOURCE(name)) return ValueToHandle<HCURSOR>(0x00050000 | (DWORD)(UINT_PTR)name);
  SetLastError(ERROR_INVALID_CURSOR_HANDLE);
  return nullptr;
}

HICON LoadIcon(HINSTANCE inst, LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return nullptr;
  return ValueToHandle<HICON>((inst ? 0x00070000 : 0x00060000) | (DWORD)(UINT_PTR)name);
}

HCURSOR SetCursor(HCURSOR cursor) {
  UserGuard lock;
  HCURSOR old = Cursor().current;
  Cursor().current = cursor;
  return old;
}

HCURSOR GetCursor() {
  UserGuard lock;
  return Cursor().current;
}

// Returns the new count, not the old one: the first hide from the initial zero returns -1.
int ShowCursor(BOOL show) {
  UserGuard lock;
  return show ? ++Cursor().showCount : --Cursor().showCount;
}

BOOL DestroyCursor(HCURSOR) { return TRUE; }

BOOL MessageBeep(UINT) { return TRUE; }

// ---- caret: one per desktop, owned by a window

namespace {

// A null owner means there is no caret; the other fields then keep their last values.
struct CaretState {
  HWND owner = nullptr;
  int width = 0, height = 0;
  POINT pos{0, 0};
  int hideCount = 1;  // created hidden
  UINT blink = 530;
};

CaretState& Caret() {
  static CaretState* s = new CaretState;
  return *s;
}

}  // namespace

// Takes the single caret over from whichever window had it. A zero width or height becomes the
// system border size, and hideCount restarts at 1, so one ShowCaret call is needed to bring the
// count to zero.
BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  UserGuard lock;
  if (!FindWnd(hwnd)) return FALSE;
  CaretState& c = Caret();
  c.owner = hwnd;
  c.width = width ? width : GetSystemMetrics(SM_CXBORDER);
  c.height = height ? height : GetSystemMetrics(SM_CYBORDER);
  c.pos = POINT{0, 0};
  c.hideCount = 1;
  return TRUE;
}

BOOL DestroyCaret() {
  UserGuard lock;
  if (!Caret().owner) return FALSE;
  Caret().owner = nullptr;
  return TRUE;
}

// A null hwnd matches any owner. The count stops at zero, so surplus shows are not saved up
// against later hides, while two HideCaret calls need two shows.
BOOL ShowCaret(HWND hwnd) {
  UserGuard lock;
  CaretState& c = Caret();
  if (!c.owner || (hwnd && hwnd != c.owner)) return FALSE;
  if (c.hideCount > 0) c.hideCount--;
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  UserGuard lock;
  CaretState& c = Caret();
  if (!c.owner || (hwnd && hwnd != c.owner)) return FALSE;
  c.hideCount++;
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  UserGuard lock;
  if (!Caret().owner) return FALSE;
  Caret().pos = POINT{x, y};
  return TRUE;
}

// The owner is not checked, so after DestroyCaret this still gives the last position.
BOOL GetCaretPos(LPPOINT pt) {
  if (!pt) return FALSE;
  UserGuard lock;
  *pt = Caret().pos;
  return TRUE;
}

UINT GetCaretBlinkTime() {
  UserGuard lock;
  return Caret().blink;
}

BOOL SetCaretBlinkTime(UINT ms) {
  UserGuard lock;
  Caret().blink = ms;
  return TRUE;
}

namespace platform::user {

// Clears the owner only if it is this window, so another window's caret is left alone.
void ForgetWindowCaret(HWND hwnd) {
  UserGuard lock;
  if (Caret().owner == hwnd) Caret().owner = nullptr;
}

}  // namespace platform::user
