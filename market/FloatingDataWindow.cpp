/*
 * Remembers one window handle and hands it out only while IsWindow confirms it.
 */
#include "market/FloatingDataWindow.h"

namespace {
HWND g_floatingDataWindow = nullptr;
}  // namespace

void SetFloatingDataWindow(HWND window) { g_floatingDataWindow = window; }

HWND GetFloatingDataWindow() {
  return g_floatingDataWindow && IsWindow(g_floatingDataWindow) ? g_floatingDataWindow : nullptr;
}
