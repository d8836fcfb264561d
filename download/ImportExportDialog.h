#pragma once
// The shared file dialog of the import and export buttons ("引入数据" / "输出数据"), and the finance
// import that the sector index dialog and the ex-rights editor offer.
#include "mfc/Afx.h"

class CWnd;

// Runs the system's file dialog (open or save) with hide-read-only and overwrite-prompt, the
// filter ("text|pattern|...|") and the initial folder; the chosen path comes back in `fileName`
// (which may give the initial name). The dialog's result (IDOK, IDCANCEL).
INT_PTR RunImportExportDialog(BOOL open, CString& fileName, LPCSTR filter, LPCSTR initialFolder, CWnd* parent = nullptr);

// "财务引入": the chosen *.FIN file becomes the current finance data and "导入了 %i 组财务数据!" says
// how many codes the finance map then holds. FALSE when the user chose nothing.
BOOL ImportFinanceFile(CWnd* parent);
