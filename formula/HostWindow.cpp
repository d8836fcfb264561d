#include "formula/HostWindow.h"

BOOL FormulaIsWindow(HWND window) { return window != nullptr && IsWindow(window); }

LRESULT FormulaSendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessage(window, message, wParam, lParam);
}

UINT GetCompileDataMessage() {
  static const UINT message = RegisterWindowMessage("Compile Data");
  return message;
}
