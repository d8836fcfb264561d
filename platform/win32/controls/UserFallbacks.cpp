// Stand-ins, weakly linked, for the window manager's modal calls while they are not in the layer:
// each fails the documented way so callers take their failure paths. The window manager's own
// definitions replace them.
#include "win32/Windows.h"

#ifndef ERROR_CALL_NOT_IMPLEMENTED
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#endif

__attribute__((weak)) int MessageBox(HWND, LPCSTR, LPCSTR, UINT) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return 0;
}

__attribute__((weak)) BOOL TrackPopupMenu(HMENU, UINT, int, int, int, HWND, LPCRECT) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

__attribute__((weak)) BOOL TrackPopupMenuEx(HMENU, UINT, int, int, HWND, LPTPMPARAMS) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}
