/*
 * Wraps the common file dialog for opening and saving and builds the finance import on it: the
 * chosen path goes to the loader, then the size of the resulting finance map is shown to the user.
 */
#include "download/ImportExportDialog.h"

#include "market/CurrentFinance.h"
#include "uikit/TevFileDialogBase.h"

INT_PTR RunImportExportDialog(BOOL open, CString& fileName, LPCSTR filter, LPCSTR initialFolder, CWnd* parent) {
  CTevFileDialogBase dialog(open, nullptr, fileName.IsEmpty() ? nullptr : (LPCSTR)fileName,
                            OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, parent);
  dialog.m_ofn.lpstrTitle = open ? "引入数据" : "输出数据";
  if (initialFolder && *initialFolder) dialog.m_ofn.lpstrInitialDir = initialFolder;
  const INT_PTR result = dialog.DoModal();
  // Written only on IDOK, so a cancelled dialog leaves the caller's initial name as it was.
  if (result == IDOK) fileName = dialog.GetPathName();
  return result;
}

BOOL ImportFinanceFile(CWnd* parent) {
  CString file;
  if (RunImportExportDialog(TRUE, file, "财务数据 (*.FIN)|*.FIN||", nullptr, parent) != IDOK || file.IsEmpty()) return FALSE;
  LoadCurrentFinance(file);
  const CMapStringToPtr* map = GetCurrentFinanceMap();
  CString text;
  text.Format("导入了 %i 组财务数据!", map ? (int)map->GetCount() : 0);
  ::MessageBox(parent ? parent->m_hWnd : nullptr, text, "提示", MB_OK | MB_ICONINFORMATION);
  return TRUE;
}
