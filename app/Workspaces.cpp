/*
 * Stores workspaces as sections of an ini file, builds the tab menus from them and runs the dialog
 * that edits them. The free functions check names and write to the file at once; the dialog calls
 * them first and changes its list rows only when they succeed. The name of the current workspace
 * is kept apart, in the application's profile. Page definitions and opening a workspace are
 * reached through link callbacks, which are tested for null before use. Names are typed as label
 * edits in the lists, so adding and renaming finish in the end-of-edit handlers.
 */
#include "app/Workspaces.h"

#include "app/PageFrameLink.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "mfc/Menu.h"
#include "win32/Dialogs.h"
#include "win32/ListView.h"

namespace {

constexpr char kCurrentSection[] = "TAB页面分组";
// ReadValue's buffer is one byte larger for the terminating zero, so a name of the full 127 bytes
// reads back whole.
constexpr int kMaxName = 127;
enum : UINT {
  IDD_WORKSPACES = 406,
  IDC_WORKSPACE_LIST = 1184,
  IDC_PAGE_LIST = 1145,
  IDC_ADD_WORKSPACE = 10071,
  IDC_DELETE_WORKSPACE = 10065,
  IDC_RENAME_WORKSPACE = 10066,
  IDC_ADD_PAGE = 10070,
  IDC_REMOVE_PAGE = 10064,
  IDC_RENAME_PAGE = 10067,
  IDC_SHOW_AT_START = 1001,
};

// LVS_EDITLABELS is required by the EditLabel calls below and also lets the user start an edit by
// clicking a selected label. LVS_SINGLESEL lets the handlers take the first selected row as the
// only one, and LVS_SHOWSELALWAYS keeps it visible while a button has the focus.
const DWORD kListStyle = WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS;
const platform::DialogItem kWorkspaceItems[] = {
    {"Static", -1, 5, 6, 49, 8, 0, "所有工作区："},
    {"Static", -1, 120, 8, 89, 8, 0, "所在工作区的所有页面："},
    {WC_LISTVIEW, IDC_WORKSPACE_LIST, 5, 20, 104, 133, kListStyle, ""},
    {WC_LISTVIEW, IDC_PAGE_LIST, 120, 20, 207, 133, kListStyle, ""},
    {"Button", IDC_ADD_WORKSPACE, 5, 157, 46, 14, WS_TABSTOP, "添加工作区"},
    {"Button", IDC_DELETE_WORKSPACE, 53, 157, 23, 14, WS_TABSTOP, "删除"},
    {"Button", IDC_RENAME_WORKSPACE, 78, 157, 23, 14, WS_TABSTOP, "改名"},
    {"Button", IDC_ADD_PAGE, 120, 157, 52, 14, WS_TABSTOP, "添加分析页面"},
    {"Button", IDC_REMOVE_PAGE, 174, 157, 23, 14, WS_TABSTOP, "删除"},
    {"Button", IDC_RENAME_PAGE, 199, 157, 23, 14, WS_TABSTOP, "改名"},
    {"Button", IDOK, 224, 180, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON, "打开"},
    {"Button", IDCANCEL, 279, 180, 50, 14, WS_TABSTOP, "关闭"},
    {"Button", IDC_SHOW_AT_START, 7, 183, 55, 10, WS_TABSTOP | BS_AUTOCHECKBOX, "启动时显示"},
};
const platform::DialogTemplate kWorkspaceTemplates[] = {
    {IDD_WORKSPACES, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 335, 201,
     "设置/打开工作区...", kWorkspaceItems, (int)(sizeof kWorkspaceItems / sizeof kWorkspaceItems[0]), "宋体", 9},
};

// A missing key and a key with an empty value both come back as an empty string, so callers treat
// them alike.
CString ReadValue(const CString& section, const CString& key) {
  char value[kMaxName + 1] = {};
  ::GetPrivateProfileString(section, key, "", value, sizeof value, GetWindowTabIniPath());
  return value;
}

// Null has a meaning here: a null value deletes the key's line, and a null key deletes the whole
// section.
BOOL Write(const CString& section, LPCSTR key, LPCSTR value) {
  return ::WritePrivateProfileString(section, key, value, GetWindowTabIniPath());
}

}  // namespace

CString GetWindowTabIniPath() { return GetSpecialPath(4) + "WindowTab.ini"; }

// A name serves as section, key and value. The profile functions strip blanks at the ends and take
// ";" at the start as a comment, so such a name would not be found again.
BOOL IsValidWorkspaceName(const CString& name) {
  if (name.IsEmpty() || name.GetLength() > kMaxName) return FALSE;
  if (name[0] == ';' || name[0] == ' ' || name[0] == '\t') return FALSE;
  const char last = name[name.GetLength() - 1];
  if (last == ' ' || last == '\t') return FALSE;
  for (int i = 0; i < name.GetLength(); ++i) {
    // Without the unsigned cast, a byte of a Chinese character such as 0xB9 would be -71 where
    // char is signed, and would fail the test against 0x20.
    const unsigned char c = (unsigned char)name[i];
    if (c < 0x20 || c == 0x7F || c == '[' || c == ']' || c == '=') return FALSE;
  }
  return TRUE;
}

void ReadWorkspaceNames(CStringArray& names) {
  names.RemoveAll();
  // The null section asks for the section names instead of the keys of one section.
  ReadProfileSectionKeys(nullptr, names, GetWindowTabIniPath());
}

void ReadWorkspacePages(const CString& workspace, CStringArray& pages) {
  pages.RemoveAll();
  // An empty name is stopped here, so the list simply stays empty.
  if (!workspace.IsEmpty()) ReadProfileSectionKeys(workspace, pages, GetWindowTabIniPath());
}

// Read from the application's profile, not from WindowTab.ini, with one string as both section and
// key. The stored name may no longer have a section.
CString ReadCurrentWorkspace() {
  CWinApp* app = AfxGetApp();
  return app ? app->GetProfileString(kCurrentSection, kCurrentSection, "") : CString();
}

BOOL WorkspaceHasPage(const CString& workspace, const CString& page) {
  return !workspace.IsEmpty() && !page.IsEmpty() && !ReadValue(workspace, page).IsEmpty();
}

// The line name=name gives a workspace without pages a section to exist in. It looks like a page
// line, which is why FillPageList has to skip it.
BOOL AddWorkspace(const CString& name) { return IsValidWorkspaceName(name) && Write(name, name, name); }

// The null key removes the section together with all its page lines; the page definitions are not
// touched.
BOOL DeleteWorkspace(const CString& name) { return IsValidWorkspaceName(name) && Write(name, nullptr, nullptr); }

// Lines are written as key=key under the new name, and the old section's own line is copied like
// the others: renaming A to B puts A=A into [B]. A failed write returns before anything is
// deleted.
BOOL RenameWorkspace(const CString& from, const CString& to) {
  if (!IsValidWorkspaceName(from) || !IsValidWorkspaceName(to)) return FALSE;
  CStringArray pages;
  ReadWorkspacePages(from, pages);
  // The new section is whole before the old one goes, so a failure loses no page.
  for (int i = 0; i < pages.GetSize(); ++i)
    if (IsValidWorkspaceName(pages[i]) && !Write(to, pages[i], pages[i])) return FALSE;
  // With no keys to copy, this line alone creates the new section.
  if (pages.IsEmpty() && !Write(to, to, to)) return FALSE;
  // Section names match without regard to case, so for "abc" to "ABC" both names mean one section,
  // and deleting it would lose the lines just written.
  if (from.CompareNoCase(to) != 0) Write(from, nullptr, nullptr);
  return TRUE;
}

// A page already in the section has its line overwritten, so it isn't stored twice.
BOOL AddPageToWorkspace(const CString& workspace, const CString& page) {
  return IsValidWorkspaceName(workspace) && IsValidWorkspaceName(page) && Write(workspace, page, page);
}

BOOL RemovePageFromWorkspace(const CString& workspace, const CString& page) {
  return IsValidWorkspaceName(workspace) && IsValidWorkspaceName(page) && Write(workspace, page, nullptr);
}

// The definition goes first because it can be refused; the workspace's line is then still intact.
// Without the callback nothing is renamed.
BOOL RenamePageInWorkspace(const CString& workspace, const CString& from, const CString& to) {
  if (!IsValidWorkspaceName(workspace) || !IsValidWorkspaceName(from) || !IsValidWorkspaceName(to)) return FALSE;
  if (from == to) return FALSE;
  PageTemplateLink& link = GetPageTemplateLink();
  if (!link.renamePageDefinition || !link.renamePageDefinition(from, to)) return FALSE;
  // The old line goes before the new one is written. Keys match without regard to case, so in the
  // other order a change from "ma" to "MA" would delete the new line.
  Write(workspace, from, nullptr);
  return Write(workspace, to, to);
}

// Command n stands for names[n - 1] in file order, so a chosen command must be looked up in a list
// read in that same order. With no workspaces the menu is left untouched.
int BuildWorkspaceTabMenu(CMenu& menu) {
  CStringArray names;
  ReadWorkspaceNames(names);
  if (names.IsEmpty()) return 0;
  const CString current = ReadCurrentWorkspace();
  for (int i = 0; i < names.GetSize(); ++i) {
    CString text;
    text.Format("%i、%s", i + 1, (LPCSTR)names[i]);
    UINT flags = MF_STRING;
    if (names[i].CompareNoCase(current) == 0) flags |= MF_CHECKED;
    menu.AppendMenu(flags, (UINT_PTR)(i + 1), text);
  }
  menu.AppendMenu(MF_SEPARATOR, 0, (LPCSTR) nullptr);
  menu.AppendMenu(MF_STRING, WORKSPACE_MENU_MANAGE, "管理工作区...");
  return (int)names.GetSize();
}

void BuildPageTabMenu(CMenu& menu, const CString& page) {
  const CString current = ReadCurrentWorkspace();
  // Without a current workspace there is nothing to add to or remove from, so the menu starts with
  // the save entry.
  if (!current.IsEmpty()) {
    if (WorkspaceHasPage(current, page))
      menu.AppendMenu(MF_STRING, PAGE_MENU_REMOVE, "从当前工作区中删除");
    else
      menu.AppendMenu(MF_STRING, PAGE_MENU_ADD, "添加到当前工作区");
  }
  menu.AppendMenu(MF_STRING, PAGE_MENU_SAVE_AS, "页面另存为...");
  menu.AppendMenu(MF_SEPARATOR, 0, (LPCSTR) nullptr);
  menu.AppendMenu(MF_STRING, PAGE_MENU_PROPERTIES, "页面设置...");
}

// ---- the manager dialog ----

BEGIN_MESSAGE_MAP(CWorkMan, CTevBaseDialog)
  ON_BN_CLICKED(IDC_ADD_WORKSPACE, OnAddWorkspace)
  ON_BN_CLICKED(IDC_DELETE_WORKSPACE, OnDeleteWorkspace)
  ON_BN_CLICKED(IDC_RENAME_WORKSPACE, OnRenameWorkspace)
  ON_BN_CLICKED(IDC_ADD_PAGE, OnAddPage)
  ON_BN_CLICKED(IDC_REMOVE_PAGE, OnRemovePage)
  ON_BN_CLICKED(IDC_RENAME_PAGE, OnRenamePage)
  ON_BN_CLICKED(IDOK, OnOpen)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_WORKSPACE_LIST, OnWorkspaceChanged)
  ON_NOTIFY(LVN_ENDLABELEDIT, IDC_WORKSPACE_LIST, OnWorkspaceRenamed)
  ON_NOTIFY(LVN_ENDLABELEDIT, IDC_PAGE_LIST, OnPageRenamed)
END_MESSAGE_MAP()

CWorkMan::CWorkMan(CWnd* parent) : CTevBaseDialog(IDD_WORKSPACES, parent) {
  // The templates are registered only if the id is not yet known, so opening the dialog again
  // doesn't add them twice. This has to happen before the window is created from the id.
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_WORKSPACES)) == nullptr)
    platform::RegisterDialogTemplates(kWorkspaceTemplates);
}

BOOL CWorkMan::OnInitDialog() {
  // The base call comes first, since the list controls must exist before they can be subclassed.
  CTevBaseDialog::OnInitDialog();
  m_workspaces.SubclassDlgItem(IDC_WORKSPACE_LIST, this);
  m_pages.SubclassDlgItem(IDC_PAGE_LIST, this);
  for (CListCtrl* list : {&m_workspaces, &m_pages}) {
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    CRect client;
    list->GetClientRect(&client);
    // A report list shows no rows without a column; this one takes the full client width.
    list->InsertColumn(0, "标题列表", LVCFMT_LEFT, client.Width());
  }
  CStringArray names;
  ReadWorkspaceNames(names);
  const CString current = ReadCurrentWorkspace();
  int selected = -1;
  for (int i = 0; i < names.GetSize(); ++i) {
    m_workspaces.InsertItem(i, names[i], 0);
    if (selected < 0 && names[i].CompareNoCase(current) == 0) selected = i;
  }
  if (selected >= 0) {
    // Selecting the row also sends LVN_ITEMCHANGED. If that already fills the pages, the direct
    // call below does no harm, because FillPageList clears the list first.
    m_workspaces.SetItemState(selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_workspaces.EnsureVisible(selected, FALSE);
    FillPageList(names[selected]);
  } else if (current.IsEmpty() && !names.IsEmpty()) {
    // The first workspace's pages are shown, but no row is selected. SelectedWorkspace stays
    // empty, so the page buttons do nothing until the user picks one.
    FillPageList(names[0]);
  }
  return TRUE;
}

CString CWorkMan::SelectedWorkspace() const {
  const int item = m_workspaces.GetNextItem(-1, LVNI_SELECTED);
  return item >= 0 ? m_workspaces.GetItemText(item, 0) : CString();
}

// Rows show the key, while the definition is looked up by the value. For the lines A=A, P=P, Q=Q
// with only P defined, A is skipped, P starts the list and Q is shown too, though it has no
// definition. Without the lookup callback no line matches and the list stays empty.
void CWorkMan::FillPageList(const CString& workspace) {
  m_pages.DeleteAllItems();
  if (workspace.IsEmpty()) return;
  CStringArray keys;
  ReadWorkspacePages(workspace, keys);
  PageTemplateLink& link = GetPageTemplateLink();
  BOOL matched = FALSE;
  int first = -1;
  for (int i = 0; i < keys.GetSize(); ++i) {
    const CString value = ReadValue(workspace, keys[i]);
    if (keys[i].IsEmpty() || value.IsEmpty()) continue;
    // Lines before the first page that has a definition (the workspace's own line) are not pages.
    if (!matched && !(link.pageDefinitionExists && link.pageDefinitionExists(value))) continue;
    matched = TRUE;
    const int at = m_pages.InsertItem(m_pages.GetItemCount(), keys[i], 1);
    if (first < 0) first = at;
  }
  if (first >= 0) {
    m_pages.SetItemState(first, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_pages.EnsureVisible(first, FALSE);
  }
}

// The section is written before the row appears, so a refused name or failed write leaves no row.
// Selecting the new row then makes OnWorkspaceChanged fill the page list.
BOOL CWorkMan::AddWorkspaceNamed(const CString& name) {
  CStringArray names;
  ReadWorkspaceNames(names);
  for (int i = 0; i < names.GetSize(); ++i)
    if (names[i] == name) return FALSE;
  if (!AddWorkspace(name)) return FALSE;
  const int at = m_workspaces.InsertItem(m_workspaces.GetItemCount(), name, 0);
  m_workspaces.SetItemState(at, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_workspaces.EnsureVisible(at, FALSE);
  return TRUE;
}

BOOL CWorkMan::RenameWorkspaceTo(const CString& name) {
  const int item = m_workspaces.GetNextItem(-1, LVNI_SELECTED);
  if (item < 0) return FALSE;
  const CString old = m_workspaces.GetItemText(item, 0);
  // A change of case only is refused, because both spellings name the same section in the file.
  if (old.CompareNoCase(name) == 0) return FALSE;
  if (!RenameWorkspace(old, name)) return FALSE;
  m_workspaces.SetItemText(item, 0, name);
  return TRUE;
}

// Needs a selected workspace; the row is added only once the line is in the file.
BOOL CWorkMan::AddPageNamed(const CString& page) {
  const CString workspace = SelectedWorkspace();
  if (workspace.IsEmpty() || !AddPageToWorkspace(workspace, page)) return FALSE;
  const int at = m_pages.InsertItem(m_pages.GetItemCount(), page, 1);
  m_pages.SetItemState(at, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_pages.EnsureVisible(at, FALSE);
  return TRUE;
}

void CWorkMan::OnAddWorkspace() {
  // The name is typed into a new item of the list; its label edit ends in OnWorkspaceRenamed.
  const int at = m_workspaces.InsertItem(m_workspaces.GetItemCount(), "", 0);
  m_workspaces.SetFocus();
  // A cleared flag together with an empty label is how OnWorkspaceRenamed recognises a new
  // workspace, so it must be set before the edit starts. The list also needs the focus for
  // EditLabel to work.
  m_renaming = FALSE;
  m_workspaces.EditLabel(at);
}

void CWorkMan::OnDeleteWorkspace() {
  const int item = m_workspaces.GetNextItem(-1, LVNI_SELECTED);
  if (item < 0) return;
  const CString name = m_workspaces.GetItemText(item, 0);
  CString question;
  question.Format("确定删除工作区 [%s] 吗？", (LPCSTR)name);
  // No is the default button, so pressing Enter by habit deletes nothing.
  if (MessageBox(question, "提示", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
  if (DeleteWorkspace(name)) m_workspaces.DeleteItem(item);
}

void CWorkMan::OnRenameWorkspace() {
  const int item = m_workspaces.GetNextItem(-1, LVNI_SELECTED);
  if (item < 0) return;
  m_workspaces.SetFocus();
  // Marks the edit as a rename, so OnWorkspaceRenamed won't take the row for a new one and delete
  // it.
  m_renaming = TRUE;
  m_workspaces.EditLabel(item);
}

// Ends both kinds of label edit. The result stays 0, so the control doesn't take over the typed
// text itself; RenameWorkspaceTo sets the label after the file has accepted the name. An edit
// begun by clicking a label leaves the flag FALSE, but its old label isn't empty, so it still
// counts as a rename.
void CWorkMan::OnWorkspaceRenamed(NMHDR* header, LRESULT* result) {
  auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
  *result = 0;
  const int item = info->item.iItem;
  const CString text = info->item.pszText ? CString(info->item.pszText) : CString();
  const CString old = m_workspaces.GetItemText(item, 0);
  if (!m_renaming && old.IsEmpty()) {
    // A new workspace: a cancelled, empty, taken or unusable name leaves no trace.
    if (text.IsEmpty() || !IsValidWorkspaceName(text)) {
      if (!text.IsEmpty()) MessageBox("工作区名称不能为空，也不能含有 [ ] = 或控制字符。", "提示", MB_OK);
      m_workspaces.DeleteItem(item);
      return;
    }
    // The placeholder row goes first, because AddWorkspaceNamed inserts a row of its own. If the
    // name is already taken, no row remains.
    m_workspaces.DeleteItem(item);
    AddWorkspaceNamed(text);
    return;
  }
  // Reset before the cancel test, so an abandoned rename doesn't carry over to the next edit.
  m_renaming = FALSE;
  if (!info->item.pszText) return;  // cancelled
  if (!IsValidWorkspaceName(text)) {
    MessageBox("工作区名称不能为空，也不能含有 [ ] = 或控制字符。", "提示", MB_OK);
    return;
  }
  RenameWorkspaceTo(text);
}

// Offers the pages from the callback as a popup menu, with the hot key after the tab. The three
// arrays run in parallel, though positions may be shorter.
void CWorkMan::OnAddPage() {
  const CString workspace = SelectedWorkspace();
  PageTemplateLink& link = GetPageTemplateLink();
  if (workspace.IsEmpty() || !link.listMenuPages) return;
  CStringArray names, keys;
  CUIntArray positions;
  link.listMenuPages(names, keys, positions);
  if (names.IsEmpty()) return;
  CMenu menu;
  menu.CreatePopupMenu();
  for (int i = 0; i < names.GetSize(); ++i) {
    CString text;
    text.Format("%i、%s\t%s", i + 1, (LPCSTR)names[i], (LPCSTR)keys[i]);
    UINT flags = MF_STRING;
    // Positions 20, 40 and so on open a new column with a dividing bar. Position 0 is excluded,
    // since 0 % 20 is also 0 and would break before the first column.
    if (i < positions.GetSize() && positions[i] > 0 && positions[i] % 20 == 0) flags |= MF_MENUBARBREAK;
    menu.AppendMenu(flags, (UINT_PTR)(i + 1), text);
  }
  CPoint at;
  ::GetCursorPos(&at);
  // TPM_RETURNCMD returns the command instead of posting it, and 0 when the menu is dismissed.
  // That is why the commands start at 1: choosing 3 adds names[2].
  const UINT chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, at.x, at.y, this);
  if (chosen >= 1 && chosen <= (UINT)names.GetSize()) AddPageNamed(names[chosen - 1]);
}

void CWorkMan::OnRemovePage() {
  const CString workspace = SelectedWorkspace();
  const int item = m_pages.GetNextItem(-1, LVNI_SELECTED);
  if (workspace.IsEmpty() || item < 0) return;
  const CString page = m_pages.GetItemText(item, 0);
  CString question;
  question.Format("确定从工作区里删除页面 [%s] 吗？", (LPCSTR)page);
  if (MessageBox(question, "提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // Only the workspace's line is deleted; the page's definition stays.
  if (RemovePageFromWorkspace(workspace, page)) m_pages.DeleteItem(item);
}

// Works on the selected row, which must still be the one whose label was edited. The label changes
// only after both the definition and the workspace's line have been renamed.
BOOL CWorkMan::RenamePageTo(const CString& name) {
  const CString workspace = SelectedWorkspace();
  const int item = m_pages.GetNextItem(-1, LVNI_SELECTED);
  if (workspace.IsEmpty() || item < 0) return FALSE;
  if (!RenamePageInWorkspace(workspace, m_pages.GetItemText(item, 0), name)) return FALSE;
  m_pages.SetItemText(item, 0, name);
  return TRUE;
}

// No flag is needed here, as page rows are never created through a label edit.
void CWorkMan::OnRenamePage() {
  const int item = m_pages.GetNextItem(-1, LVNI_SELECTED);
  if (item < 0) return;
  m_pages.SetFocus();
  m_pages.EditLabel(item);
}

// As with workspaces, the result 0 keeps the old label until RenamePageTo sets the new one. The
// comparison is exact, so a change of case alone goes through as a rename.
void CWorkMan::OnPageRenamed(NMHDR* header, LRESULT* result) {
  auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
  *result = 0;
  if (!info->item.pszText) return;  // cancelled
  const CString text(info->item.pszText);
  if (text == m_pages.GetItemText(info->item.iItem, 0)) return;
  if (!IsValidWorkspaceName(text)) {
    MessageBox("页面名称不能为空，也不能含有 [ ] = 或控制字符。", "提示", MB_OK);
    return;
  }
  RenamePageTo(text);
}

void CWorkMan::OnOpen() {
  PageTabLink& link = GetPageTabLink();
  const CString workspace = SelectedWorkspace();
  // Opening needs a selected workspace, an existing tab manager and both callbacks. If one is
  // missing, the dialog just closes.
  if (!workspace.IsEmpty() && link.getTabManager && link.getTabManager() && link.openWorkspace)
    link.openWorkspace(workspace, 1);
  EndDialog(IDOK);
}

void CWorkMan::OnWorkspaceChanged(NMHDR* header, LRESULT* result) {
  auto* change = reinterpret_cast<NMLISTVIEW*>(header);
  *result = 0;
  // One click can send several state changes. Only one that leaves the row both selected and
  // focused refills the pages, so the notice for the row losing its selection is passed over.
  if ((change->uNewState & (LVIS_SELECTED | LVIS_FOCUSED)) == (LVIS_SELECTED | LVIS_FOCUSED))
    FillPageList(m_workspaces.GetItemText(change->iItem, 0));
}
