#pragma once
// The settings folder's files of the formula library: the built-ins' help and the formula pack.
#include "mfc/Afx.h"

// The settings folder, ending with a backslash: the program's "Setting\\" unless set here.
void SetFormulaSettingsFolder(LPCSTR folder);
CString GetFormulaSettingsFolder();
CString GetFunctionHelpFile();
// The default formula pack, "CompileFile.exp" in the settings folder.
CString GetFormulaPackPath();
