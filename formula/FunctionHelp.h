#pragma once
// The settings folder's files of the formula library: the built-ins' help and the formula pack.
#include "mfc/Afx.h"

// The settings folder, ending with a backslash; the shell sets it at start-up.
void SetFormulaSettingsFolder(LPCSTR folder);
CString GetFunctionHelpFile();
// The default formula pack, "CompileFile.exp" in the settings folder.
CString GetFormulaPackPath();
