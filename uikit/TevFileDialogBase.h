#pragma once
// The file dialog of the export, import and settings dialogs, and the folder chooser beside it.
#include "mfc/Afx.h"
#include "mfc/FileDialog.h"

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

// The shell folder tree the folder chooser shows; whoever builds the tree implements it and
// installs a maker with CTevFileDialogHook::SetFolderTreeFactory.
class IFolderTree {
public:
  virtual ~IFolderTree() = default;
  virtual void Init(HWND hTree) = 0;
  virtual void OnItemExpanding(NMHDR* pNMHDR) = 0;
  // Selects the item under the cursor.
  virtual void OnRightClick(NMHDR* pNMHDR) = 0;
  virtual void OnDeleteItem(NMHDR* pNMHDR) = 0;
  // The selected folder's path; FALSE when the item has none.
  virtual BOOL OnSelChanged(NMHDR* pNMHDR, CString& path) = 0;
};

class CTevFileDialogHook : public CDialog {
public:
  using FolderTreeFactory = IFolderTree* (*)();
  static void SetFolderTreeFactory(FolderTreeFactory factory);

  // `pResult` receives the chosen folder when the dialog ends with OK.
  explicit CTevFileDialogHook(CString* pResult = nullptr, CWnd* pParent = nullptr);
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
  IFolderTree* m_pTree;
};
