#pragma once
// CFileDialog: the open or save dialog of the common dialogs, with a filter given as
// "Text|*.txt|All|*.*||".
#include "mfc/Dialog.h"
#include "win32/CommDlg.h"

class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)
public:
  explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr, DWORD dwSize = 0);
  INT_PTR DoModal() override;

  CString GetPathName() const;  // the whole chosen path
  CString GetFileName() const;  // its name with the extension
  CString GetFileExt() const;
  CString GetFileTitle() const;  // the name without the extension

  OPENFILENAME m_ofn;

protected:
  BOOL m_bOpenFileDialog;
  CString m_strFilter;  // '|' turned to NUL
  CString m_strDefExt;
  char m_szFileName[MAX_PATH];
  char m_szFileTitle[64];
};
