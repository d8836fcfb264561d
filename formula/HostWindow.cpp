#include "formula/HostWindow.h"

// The window calls as the Windows API declares them; weak, so the engine links without them.
__attribute__((weak)) BOOL IsWindow(HWND hWnd);
__attribute__((weak)) LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
__attribute__((weak)) UINT RegisterWindowMessageA(LPCSTR lpString);

BOOL FormulaIsWindow(HWND window) {
  if (window == nullptr || &IsWindow == nullptr) return FALSE;
  return IsWindow(window);
}

LRESULT FormulaSendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (&SendMessageA == nullptr) return 0;
  return SendMessageA(window, message, wParam, lParam);
}

UINT GetCompileDataMessage() {
  static const UINT message = &RegisterWindowMessageA ? RegisterWindowMessageA("Compile Data") : 0;
  return message;
}
