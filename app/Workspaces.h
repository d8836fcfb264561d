#pragma once
// Workspaces: named groups of pages kept in "WindowTab.ini" (one section a workspace, one line
// page=page a page), the context menus of the page tab bar that open them and add or remove
// pages, and the workspace manager dialog. Names that would break the file's lines are refused.
#include "mfc/Afx.h"
#include "mfc/ListCtrl.h"
#include "uikit/TevBaseDialog.h"

class CMenu;

CString GetWindowTabIniPath();
// FALSE for a name the file cannot hold as a section or a key: empty, longer than 127 bytes,
// with blanks at either end, with "[", "]", "=", a line break or another control character, or
// starting with ";".
BOOL IsValidWorkspaceName(const CString& name);

void ReadWorkspaceNames(CStringArray& names);
// The keys of a workspace's section in file order.
void ReadWorkspacePages(const CString& workspace, CStringArray& pages);
// The current workspace (profile "TAB页面分组"), empty when none.
CString ReadCurrentWorkspace();
BOOL WorkspaceHasPage(const CString& workspace, const CString& page);

// Each writes at once; FALSE (nothing written) for an invalid name.
BOOL AddWorkspace(const CString& name);
BOOL DeleteWorkspace(const CString& name);
// Copies every key into the new section, then deletes the old one.
BOOL RenameWorkspace(const CString& from, const CString& to);
BOOL AddPageToWorkspace(const CString& workspace, const CString& page);
BOOL RemovePageFromWorkspace(const CString& workspace, const CString& page);
// The page's definition is renamed first (through the page frame link); only then does the
// workspace's line follow. FALSE when nothing changed.
BOOL RenamePageInWorkspace(const CString& workspace, const CString& from, const CString& to);

enum : UINT { WORKSPACE_MENU_MANAGE = 1000, PAGE_MENU_ADD = 100, PAGE_MENU_REMOVE = 1, PAGE_MENU_PROPERTIES = 2,
              PAGE_MENU_SAVE_AS = 40505 };
// The workspace tab's menu: "n、name" (command n, checked for the current one), a separator and
// "管理工作区..."; the number of workspaces (0: no menu).
int BuildWorkspaceTabMenu(CMenu& menu);
// A page tab's menu: add to or remove from the current workspace (only with one), save as,
// properties.
void BuildPageTabMenu(CMenu& menu, const CString& page);

class CWorkMan : public CTevBaseDialog {
public:
  explicit CWorkMan(CWnd* parent);

  BOOL OnInitDialog() override;
  void FillPageList(const CString& workspace);
  // The selected workspace, empty when none.
  CString SelectedWorkspace() const;
  // The dialog's operations with the name already chosen (the buttons ask for it first).
  BOOL AddWorkspaceNamed(const CString& name);
  BOOL RenameWorkspaceTo(const CString& name);
  BOOL AddPageNamed(const CString& page);
  // The selected page of the page list takes the name.
  BOOL RenamePageTo(const CString& name);

  CListCtrl m_workspaces;
  CListCtrl m_pages;

protected:
  DECLARE_MESSAGE_MAP()
  void OnAddWorkspace();
  void OnDeleteWorkspace();
  void OnRenameWorkspace();
  void OnAddPage();
  void OnRemovePage();
  void OnRenamePage();
  void OnPageRenamed(NMHDR* header, LRESULT* result);
  void OnOpen();
  void OnWorkspaceChanged(NMHDR* header, LRESULT* result);
  void OnWorkspaceRenamed(NMHDR* header, LRESULT* result);
  BOOL m_renaming = FALSE;
};
