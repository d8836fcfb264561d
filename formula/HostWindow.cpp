/*
 * Passes the engine's window calls on to Win32 and hands out the identifier of the compile
 * message.
 */
#include "formula/HostWindow.h"
#include "globals/Messages.h"

BOOL FormulaIsWindow(HWND window) { return window != nullptr && IsWindow(window); }

LRESULT FormulaSendMessage(HWND window, UINT g_nMsgCompileData, WPARAM wParam, LPARAM lParam) {
  return SendMessage(window, g_nMsgCompileData, wParam, lParam);
}

UINT GetCompileDataMessage() {
  return g_nMsgCompileData;
}
