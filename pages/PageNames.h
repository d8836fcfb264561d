#pragma once
// The page a command opens for a kind of stock, by the current window style's name set.
#include "mfc/Afx.h"

struct CodeInfo;

// Nonzero when a page name was written; an index or a command without a page gives none.
int GetPageNameForCommand(const CodeInfo* code, int command, CString* name);
// The same for a given window-style id (bit 4 the "图" names, bit 2 the "页" names, bit 1 none).
int GetPageNameForStyle(int styleId, const CodeInfo* code, int command, CString* name);
