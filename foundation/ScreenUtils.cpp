/*
 * Asks Windows for menu, screen and version facts, keeping no state between calls.
 */
#include "foundation/ScreenUtils.h"

int DeleteMenuItemsFrom(HMENU menu, int position) {
  if (!menu) return 0;
  int count = GetMenuItemCount(menu);
  int deleted = 0;
  // Runs downwards because each deletion shifts the later items up; the test against 0 stops a
  // negative position.
  for (int i = count - 1; i >= position && i >= 0; --i)
    if (DeleteMenu(menu, (UINT)i, MF_BYPOSITION)) ++deleted;
  return deleted;
}

BOOL IsSmallScreen() { return GetSystemMetrics(SM_CXSCREEN) <= 800; }

BOOL CheckWindowsVersion(int kind) {
  OSVERSIONINFO info = {};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionEx(&info)) return FALSE;
  bool nt = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  switch (kind) {
    case 0: return nt;
    case 2: return !nt && info.dwMajorVersion > 3;
    case 1: return !nt && info.dwMajorVersion <= 3;
    default: return FALSE;
  }
}

void EmptyHandler21() {}
void EmptyHandler22() {}
