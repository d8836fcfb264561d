#pragma once
// The engine's few calls into the window manager: is a handle a window, send it a message, and
// the registered "Compile Data" message.
#include "mfc/Afx.h"

BOOL FormulaIsWindow(HWND window);
LRESULT FormulaSendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
UINT GetCompileDataMessage();
