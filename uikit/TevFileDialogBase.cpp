/*
 * Splits the filter text of a file dialog into parts and runs a folder chooser built from a shell
 * tree and a path box. The chooser's tree notifications arrive at the dialog, which hands them to
 * the tree control; a selection that yields a path is written to the box. OK then takes its result
 * from the box, not from the tree.
 */
#include "uikit/TevFileDialogBase.h"

#include "foundation/ScreenUtils.h"
#include "resources/Resource.h"

IMPLEMENT_DYNAMIC(CTevFileDialogBase, CFileDialog)

CTevFileDialogBase::CTevFileDialogBase(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                                       LPCSTR lpszFilter, CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd,
                  CheckWindowsVersion(2) ? kShortRecordSize : kFullRecordSize) {
  // "Text|*.txt|All|*.*||": the parts up to the first empty one.
  if (!lpszFilter) return;
  CString part;
  // The sample gives "Text", "*.txt", "All" and "*.*"; the second of the two closing bars meets an
  // empty part and ends the loop.
  for (const char* p = lpszFilter; *p; ++p) {
    if (*p != '|') {
      part += *p;
      continue;
    }
    if (part.IsEmpty()) break;
    m_filter.Add(part);
    part.Empty();
  }
  // Keeps a last part that has no bar after it, as in "Text|*.txt".
  if (!part.IsEmpty()) m_filter.Add(part);
}

BEGIN_MESSAGE_MAP(CTevFileDialogHook, CDialog)
  ON_NOTIFY(TVN_ITEMEXPANDINGA, IDC_FOLDER_TREE, OnTreeExpanding)
  ON_NOTIFY(NM_RCLICK, IDC_FOLDER_TREE, OnTreeRightClick)
  ON_NOTIFY(TVN_DELETEITEMA, IDC_FOLDER_TREE, OnTreeDeleteItem)
  ON_NOTIFY(TVN_SELCHANGEDA, IDC_FOLDER_TREE, OnTreeSelChanged)
  ON_COMMAND(26117, OnNothing)
  ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

CTevFileDialogHook::CTevFileDialogHook(CString* pResult, CWnd* pParent)
    : CDialog(IDD_FOLDER_HOOK, pParent), m_pResult(pResult) {}

CTevFileDialogHook::~CTevFileDialogHook() {
  if (m_hWnd) DestroyWindow();
}

BOOL CTevFileDialogHook::OnInitDialog() {
  CDialog::OnInitDialog();
  // Subclassing comes first because the image list and the items are put in through the attached
  // window.
  m_tree.SubclassDlgItem(IDC_FOLDER_TREE, this);
  m_tree.SetSystemImageList();
  m_tree.FillFromDesktop();
  return TRUE;
}

void CTevFileDialogHook::OnOK() {
  UpdateData(TRUE);
  // Read while the controls still exist; the caller's string is written here too, so it must
  // outlive the dialog.
  GetDlgItemText(IDC_FOLDER_PATH, m_strText);
  if (m_pResult) *m_pResult = m_strText;
  EndDialog(IDOK);
}

void CTevFileDialogHook::OnTreeExpanding(NMHDR* pNMHDR, LRESULT* pResult) {
  m_tree.OnItemExpanding(reinterpret_cast<NMTREEVIEW*>(pNMHDR), pResult);
}

void CTevFileDialogHook::OnTreeRightClick(NMHDR*, LRESULT* pResult) { m_tree.OnRightClick(pResult); }

void CTevFileDialogHook::OnTreeDeleteItem(NMHDR* pNMHDR, LRESULT* pResult) {
  m_tree.OnDeleteItem(reinterpret_cast<NMTREEVIEW*>(pNMHDR), pResult);
}

void CTevFileDialogHook::OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  CString path;
  if (m_tree.OnSelChanged(reinterpret_cast<NMTREEVIEW*>(pNMHDR), pResult, &path)) SetDlgItemText(IDC_FOLDER_PATH, path);
}

void CTevFileDialogHook::OnSysCommand(UINT, LPARAM) { Default(); }
