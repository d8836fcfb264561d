#pragma once
// The engine's few calls into the window manager: is a handle a window, send it a message, and
// the registered "Compile Data" message. They bind to the layer's window calls when those are
// linked in and answer "no window" otherwise, so the engine also runs where no windows exist.
#include "mfc/Afx.h"

BOOL FormulaIsWindow(HWND window);
LRESULT FormulaSendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
UINT GetCompileDataMessage();
