/*
 * Runs the settings page that lists chart actions with their keys and manages named template files
 * for them. The rows carry pointers to HotKeyAction records, and CActionRows lets the hot-key
 * functions fill and read the list without knowing the control. Choosing a template loads its file
 * into the shared tables and refills the rows; editing a row changes the action itself; saving
 * clears the lookups, rebuilds them from the rows and then writes the file. Choosing and saving
 * both record the template name for the style, which LoadStyleHotKeyTemplate later uses to load
 * the file without the page.
 */
#include "settings/KeyboardSet.h"

#include "chartbase/ChartHotKeys.h"
#include "chartbase/PublicData.h"
#include "foundation/ProgramPaths.h"
#include "mfc/FileFind.h"
#include "pageframe/HostRoles.h"
#include "settings/SettingsPageHooks.h"
#include "settings/SettingsTemplates.h"
#include "settings/SystemSetProSheet.h"
#include "settings/TemplateStore.h"

namespace keyboard_set_detail {

// The action list as the hot-key tables fill and read it.
class CActionRows : public CHotKeyListView {
 public:
  // Holds only a reference, so the list control must outlive the adapter; the page makes one on
  // the stack for each operation.
  explicit CActionRows(CListCtrl& list) : m_list(list) {}
  BOOL HasWindow() override { return ::IsWindow(m_list.m_hWnd); }
  int GetItemCount() override { return m_list.GetItemCount(); }
  int InsertItem(const CString& text, HotKeyAction* data) override {
    // Appends at the end with image 0 and keeps the bare action pointer as the row's data. The row
    // does not own the action, so the record must live as long as the row.
    return m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, m_list.GetItemCount(), text, 0, 0, 0, (LPARAM)data);
  }
  void SetItemText(int item, int column, const CString& text) override { m_list.SetItemText(item, column, text); }
  HotKeyAction* GetItemData(int item) override { return reinterpret_cast<HotKeyAction*>(m_list.GetItemData(item)); }

 private:
  CListCtrl& m_list;
};

// A name that stays inside "Keyboard\": no separators, no "." or "..".
BOOL IsPlainFileName(const CString& name) {
  return !name.IsEmpty() && name != "." && name != ".." && name.FindOneOf("\\/:*?\"<>|") < 0;
}

// Empties the key and wizard-text lookups; the actions (which the rows point to) stay.
void ClearHotKeyLookups() {
  // Both maps hold heap integers that are freed here. GetNextAssoc has already moved pos on when
  // the value is deleted, and RemoveAll then drops the entries whose pointers are no longer valid.
  CChartHotKeyMap& texts = GetChartHotKeyMap();
  for (POSITION pos = texts.GetStartPosition(); pos;) {
    CString text;
    int* code = nullptr;
    texts.GetNextAssoc(pos, text, code);
    delete code;
  }
  texts.RemoveAll();
  CHotKeyCodeMap& keys = GetHotKeyCodeMap();
  for (POSITION pos = keys.GetStartPosition(); pos;) {
    DWORD word = 0;
    int* code = nullptr;
    keys.GetNextAssoc(pos, word, code);
    delete code;
  }
  keys.RemoveAll();
}

}  // namespace keyboard_set_detail
using namespace keyboard_set_detail;

// A null name gives the folder part alone. The name is appended as it is, with no separator or
// extension added.
CString GetKeyboardTemplatePath(LPCSTR name) { return GetSpecialPath(SF_KEYBOARD) + (name ? name : ""); }

void LoadStyleHotKeyTemplate() {
  const CString name = GetStyleTemplateName(TEMPLATE_HOTKEYS);
  // The recorded name is checked before it becomes part of a path: "..\x" is refused for its
  // backslash, and the tables stay as they are.
  if (name.IsEmpty() || !IsPlainFileName(name)) return;
  ApplyHotKeyTemplate(GetKeyboardTemplatePath(name), 1);
}

IMPLEMENT_DYNAMIC(CKeyboardSet, CQvPropertyPageBase)

CKeyboardSet::CKeyboardSet() : CQvPropertyPageBase(IDD_SETTINGS_KEYBOARD) { RegisterSettingsTemplates(); }
CKeyboardSet::~CKeyboardSet() = default;

BOOL CKeyboardSet::OnInitDialog() {
  CQvPropertyPageBase::OnInitDialog();
  m_templates.SubclassDlgItem(IDC_KEYBOARD_TEMPLATES, this);
  m_actions.SubclassDlgItem(IDC_KEYBOARD_LIST, this);
  if (m_actions.GetHeaderCtrl()) {
    CRect client;
    m_actions.GetClientRect(&client);
    // Holds 20 pixels back from the columns: a client width of 420 leaves 400, split into 160, 120
    // and 120.
    const int width = client.Width() - 20;
    m_actions.InsertColumn(0, "页面名称", LVCFMT_LEFT, (int)(width * 0.4));
    m_actions.InsertColumn(1, "快键", LVCFMT_LEFT, (int)(width * 0.3));
    m_actions.InsertColumn(2, "键盘精灵", LVCFMT_LEFT, (int)(width * 0.3));
  }
  m_actions.SetExtendedStyle(m_actions.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  FillRows();
  // The list holds the single action icon at index 0, the image index that CActionRows gives to
  // its rows.
  if (m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1)) {
    if (HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_KEYBOARD_ACTION))) m_images.Add(icon);
    m_actions.SetImageList(&m_images, LVSIL_SMALL);
    m_actions.SetImageList(&m_images, LVSIL_NORMAL);
  }
  const CString current = GetStyleTemplateName(TEMPLATE_HOTKEYS);
  CFileFind finder;
  for (BOOL more = finder.FindFile(GetKeyboardTemplatePath("*.*")); more;) {
    // CFileFind has file data to read only after FindNextFile, whose result tells whether another
    // file follows. It must therefore run before the skip below, or the loop would not move on.
    more = finder.FindNextFile();
    if (finder.IsDots() || finder.IsDirectory()) continue;
    const int at = m_templates.AddString(finder.GetFileTitle());
    if (m_templates.GetCurSel() < 0 && !current.IsEmpty() && finder.GetFileTitle().CompareNoCase(current) == 0)
      m_templates.SetCurSel(at);
  }
  // The buttons work only when the matching hook is installed; OnSave and OnEditRow test the hooks
  // again because they can be reached in other ways, such as OK or a double click.
  if (CWnd* saveAs = GetDlgItem(IDC_KEYBOARD_SAVE_AS)) saveAs->EnableWindow(GetSettingsPageHooks().inputBox != nullptr);
  if (CWnd* edit = GetDlgItem(IDC_KEYBOARD_EDIT)) edit->EnableWindow(GetSettingsPageHooks().editHotKey != nullptr);
  return TRUE;
}

void CKeyboardSet::FillRows() {
  // Clearing first lets this run again after a template is loaded without listing the actions
  // twice.
  m_actions.DeleteAllItems();
  CActionRows rows(m_actions);
  BuildDefaultHotKeyActions(&rows);
}

void CKeyboardSet::OnSelectTemplate() {
  const int at = m_templates.GetCurSel();
  if (at < 0) return;
  CString name;
  m_templates.GetLBText(at, name);
  if (name.IsEmpty()) return;
  RecordStyleTemplateName(TEMPLATE_HOTKEYS, name);
  // A template that cannot be read is refused and left on disk; the tables stay as they were.
  ApplyHotKeyTemplate(GetKeyboardTemplatePath(name), 1);
  // The rows keep the text they were given on insertion, so new keys in the tables show only after
  // a refill.
  FillRows();
}

BOOL CKeyboardSet::OnSave(BOOL saveAs) {
  CString name;
  const int at = m_templates.GetCurSel();
  // A plain save reuses the selected name; with saveAs or no selection the name stays empty and
  // the user is asked below.
  if (!saveAs && at >= 0) m_templates.GetLBText(at, name);
  if (name.IsEmpty()) {
    SettingsPageHooks& hooks = GetSettingsPageHooks();
    if (!hooks.inputBox) return FALSE;
    CStringArray used;
    for (int i = 0; i < m_templates.GetCount(); ++i) {
      CString entry;
      m_templates.GetLBText(i, entry);
      used.Add(entry);
    }
    name = hooks.inputBox("请输入名称...", "键盘名称：", "", &used);
    if (name.IsEmpty()) return FALSE;
    if (!IsPlainFileName(name)) {
      Host<CDialogHost>().Ask("名称中不能含有 \\ / : * ? \" < > | 等字符。", "提示", MB_OK | MB_ICONINFORMATION);
      return FALSE;
    }
    // Only a new name gets here, and only after it passed the file name check. A negative result
    // means the box did not take it, and the save ends before the style's name or the lookups are
    // touched.
    const int added = m_templates.AddString(name);
    if (added < 0) return FALSE;
    m_templates.SetCurSel(added);
  }
  RecordStyleTemplateName(TEMPLATE_HOTKEYS, name);
  // The lookups are rebuilt from the rows, so a key taken off an action no longer reaches it.
  ClearHotKeyLookups();
  CActionRows rows(m_actions);
  ApplyHotKeyList(&rows);
  // Must come last, because the file is written from the tables that ApplyHotKeyList has just
  // brought in line with the rows.
  return ApplyHotKeyTemplate(GetKeyboardTemplatePath(name), 0) != 0;
}

void CKeyboardSet::OnDelete() {
  const int at = m_templates.GetCurSel();
  if (at < 0) return;
  CString name;
  m_templates.GetLBText(at, name);
  if (name.IsEmpty()) return;
  const CString question = "您确定删除键盘模板“" + name + "”吗？";
  if (Host<CDialogHost>().Ask(question, "提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  m_templates.DeleteString((UINT)at);
  // The name was copied out before its entry was deleted, and it is checked again so that the path
  // cannot leave the keyboard folder.
  if (IsPlainFileName(name)) ::DeleteFile(GetKeyboardTemplatePath(name));
}

void CKeyboardSet::OnEditRow() {
  const int row = m_actions.GetSelectionMark();
  if (row < 0) return;
  auto* action = reinterpret_cast<HotKeyAction*>(m_actions.GetItemData(row));
  SettingsPageHooks& hooks = GetSettingsPageHooks();
  if (!action || !hooks.editHotKey) return;
  // The hook edits the action through its pointer, so only the two text columns need refreshing
  // here. The lookups and the template file follow at the next OnSave.
  if (!hooks.editHotKey(this, action->strName, action)) return;
  m_actions.SetItemText(row, 1, CChartHotKeyMap::FormatKeyText(action->key));
  m_actions.SetItemText(row, 2, action->strWizardText);
}

BOOL CKeyboardSet::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // A nonzero lParam marks a notification from a control; menu and accelerator commands carry zero
  // and go to the base class.
  if (lParam != 0 && id == IDC_KEYBOARD_TEMPLATES && code == CBN_SELCHANGE) return OnSelectTemplate(), TRUE;
  if (lParam != 0 && code == BN_CLICKED) {
    switch (id) {
      case IDC_KEYBOARD_SAVE: return OnSave(FALSE), TRUE;
      case IDC_KEYBOARD_SAVE_AS: return OnSave(TRUE), TRUE;
      case IDC_KEYBOARD_DELETE: return OnDelete(), TRUE;
      case IDC_KEYBOARD_EDIT: return OnEditRow(), TRUE;
      default: break;
    }
  }
  return CQvPropertyPageBase::OnCommand(wParam, lParam);
}

BOOL CKeyboardSet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_KEYBOARD_LIST) {
    // A double click does the same as the edit button. Every notification from this list ends here
    // with result 0, so the base class does not see it.
    if (header->code == NM_DBLCLK) OnEditRow();
    if (pResult) *pResult = 0;
    return TRUE;
  }
  return CQvPropertyPageBase::OnNotify(wParam, lParam, pResult);
}

void CKeyboardSet::OnOK() {
  // The result is not used: cancelling the name prompt stops the save but not the closing of the
  // page.
  OnSave(FALSE);
  CQvPropertyPageBase::OnOK();
}
