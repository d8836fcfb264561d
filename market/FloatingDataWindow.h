#pragma once
// The floating data window that page commands open: while it is a live window it sees every
// data notice before the page does.
#include "mfc/Afx.h"

void SetFloatingDataWindow(HWND window);
// Null when none was set or the window is gone.
HWND GetFloatingDataWindow();
