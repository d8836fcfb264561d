#pragma once
// The grid of a multi-figure page: rows and columns by layout command.
#include "mfc/Afx.h"

// Kind words the panes of a multi-figure page get.
enum : DWORD { FIGURES_SPECIAL = 0x100, FIGURES_STOCKS = 0x200, FIGURES_PERIODS = 0x800 };

// 0 for a command without a grid. `option` is the "rows*columns" text of the multi-stock layout
// option, or null when the option is missing.
DWORD GetLayoutGrid(int command, LPCSTR option, int* rows, int* columns);
