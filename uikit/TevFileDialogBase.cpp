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
  for (const char* p = lpszFilter; *p; ++p) {
    if (*p != '|') {
      part += *p;
      continue;
    }
    if (part.IsEmpty()) break;
    m_filter.Add(part);
    part.Empty();
  }
  if (!part.IsEmpty()) m_filter.Add(part);
}

namespace {

IFolderTree* NoFolderTree() { return nullptr; }

CTevFileDialogHook::FolderTreeFactory g_treeFactory = NoFolderTree;

}  // namespace

BEGIN_MESSAGE_MAP(CTevFileDialogHook, CDialog)
  ON_NOTIFY(TVN_ITEMEXPANDINGA, IDC_FOLDER_TREE, OnTreeExpanding)
  ON_NOTIFY(NM_RCLICK, IDC_FOLDER_TREE, OnTreeRightClick)
  ON_NOTIFY(TVN_DELETEITEMA, IDC_FOLDER_TREE, OnTreeDeleteItem)
  ON_NOTIFY(TVN_SELCHANGEDA, IDC_FOLDER_TREE, OnTreeSelChanged)
  ON_COMMAND(26117, OnNothing)
  ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

void CTevFileDialogHook::SetFolderTreeFactory(FolderTreeFactory factory) {
  g_treeFactory = factory ? factory : NoFolderTree;
}

CTevFileDialogHook::CTevFileDialogHook(CString* pResult, CWnd* pParent)
    : CDialog(IDD_FOLDER_HOOK, pParent), m_pResult(pResult), m_pTree(nullptr) {}

CTevFileDialogHook::~CTevFileDialogHook() { delete m_pTree; }

BOOL CTevFileDialogHook::OnInitDialog() {
  CDialog::OnInitDialog();
  delete m_pTree;
  m_pTree = g_treeFactory();
  if (m_pTree) m_pTree->Init(::GetDlgItem(m_hWnd, IDC_FOLDER_TREE));
  return TRUE;
}

void CTevFileDialogHook::OnOK() {
  UpdateData(TRUE);
  GetDlgItemText(IDC_FOLDER_PATH, m_strText);
  if (m_pResult) *m_pResult = m_strText;
  EndDialog(IDOK);
}

void CTevFileDialogHook::OnTreeExpanding(NMHDR* pNMHDR, LRESULT* pResult) {
  if (m_pTree) m_pTree->OnItemExpanding(pNMHDR);
  *pResult = 0;
}

void CTevFileDialogHook::OnTreeRightClick(NMHDR* pNMHDR, LRESULT* pResult) {
  if (m_pTree) m_pTree->OnRightClick(pNMHDR);
  *pResult = 0;
}

void CTevFileDialogHook::OnTreeDeleteItem(NMHDR* pNMHDR, LRESULT* pResult) {
  if (m_pTree) m_pTree->OnDeleteItem(pNMHDR);
  *pResult = 0;
}

void CTevFileDialogHook::OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  CString path;
  if (m_pTree && m_pTree->OnSelChanged(pNMHDR, path)) SetDlgItemText(IDC_FOLDER_PATH, path);
  *pResult = 0;
}

void CTevFileDialogHook::OnSysCommand(UINT, LPARAM) { Default(); }
