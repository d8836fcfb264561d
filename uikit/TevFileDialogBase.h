#pragma once
// The file dialog of the export, import and settings dialogs, and the folder chooser beside it.
#include "mfc/Afx.h"
#include "mfc/FileDialog.h"
#include "uikit/ShellFolderTree.h"

// The file dialog of the layer, handed the record size of the system it runs on: the older
// Windows 9x family knows only the short record.
class CTevFileDialogBase : public CFileDialog {
  DECLARE_DYNAMIC(CTevFileDialogBase)
public:
  static constexpr DWORD kShortRecordSize = OPENFILENAME_SIZE_VERSION_400;
  static constexpr DWORD kFullRecordSize = OPENFILENAME_SIZE_FULL;

  CTevFileDialogBase(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                     DWORD dwFlags = 0, LPCSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr);

  DWORD GetRecordSize() const { return m_ofn.lStructSize; }
  BOOL IsOpenDialog() const { return m_bOpenFileDialog; }
  const CString& GetDefExt() const { return m_strDefExt; }
  DWORD GetFlags() const { return m_ofn.Flags & ~(DWORD)OFN_EXPLORER; }
  // The filter as pairs of display text and pattern ("Text|*.txt|All|*.*||").
  const CStringArray& GetFilterParts() const { return m_filter; }
  CWnd* GetParentWnd() const { return m_pParentWnd; }

protected:
  CStringArray m_filter;
};

// The folder chooser: a shell folder tree and the path of the folder chosen in it.
class CTevFileDialogHook : public CDialog {
public:
  // `pResult` receives the chosen folder when the dialog ends with OK.
  explicit CTevFileDialogHook(CString* pResult = nullptr, CWnd* pParent = nullptr);
  // A chooser deleted while open closes first, so its tree's items are freed while it can hear them.
  ~CTevFileDialogHook() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  const CString& GetText() const { return m_strText; }

protected:
  DECLARE_MESSAGE_MAP()
  void OnTreeExpanding(NMHDR* pNMHDR, LRESULT* pResult);
  void OnTreeRightClick(NMHDR* pNMHDR, LRESULT* pResult);
  void OnTreeDeleteItem(NMHDR* pNMHDR, LRESULT* pResult);
  void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  void OnNothing() {}
  void OnSysCommand(UINT nID, LPARAM lParam);

  CString m_strText;
  CString* m_pResult;
  CShellFolderTree m_tree;
};
