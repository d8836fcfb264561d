#pragma once
// F1 and F2 on a grid row: the page layer opens the row stock's tick details or price table.
#include "mfc/Afx.h"

struct CodeInfo;

// The key and the row stock's code; TRUE when a page opened. Without a handler the keys do nothing.
using GridDetailKeyHandler = BOOL (*)(UINT key, const CodeInfo& code);
void SetGridDetailKeyHandler(GridDetailKeyHandler handler);
