#pragma once
// Where the built-ins' help texts come from: "FunctionHelp.cfg" in the settings folder.
#include "mfc/Afx.h"

// The settings folder, ending with a backslash; the shell sets it at start-up.
void SetFormulaSettingsFolder(LPCSTR folder);
CString GetFunctionHelpFile();
