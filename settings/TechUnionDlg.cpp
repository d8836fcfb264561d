/*
 * Edits named indicator groups on a settings page: a combo picks the group and a list holds its
 * indicators in order. Picking a group rebuilds the list from storage, each row owning a small
 * record that points at its formula. Adding an indicator stores the group at once, while removing
 * and moving change only the list until Save, Save As, a later Add or OK writes it. The default
 * group is created when missing and its rows cannot be edited here.
 */
#include "settings/TechUnionDlg.h"

#include "app/CompanionDlls.h"
#include "app/FunctionGroupBar.h"
#include "chartbase/FormulaEnvironment.h"
#include "formula/Expression.h"
#include "formula/SharedRecords.h"
#include "info/browse/IndicatorGroup.h"
#include "pageframe/HostRoles.h"
#include "settings/CommonTechSetDlg.h"
#include "settings/QvDragListBox.h"
#include "settings/SettingsPageHooks.h"
#include "settings/SettingsTemplates.h"
#include "settings/SystemSetProSheet.h"
#include "win32/Dialogs.h"

const char kDefaultIndicatorGroup[] = "缺省";
const char kDefaultIndicatorGroupValue[] = "VOL;MACD";

namespace tech_union_detail {

constexpr int kFormulaKindTech = 1;
constexpr int kFavouritesFolder = 4;
constexpr LPCSTR kNamePrompt = "指标组合名称：";

// The record of one row: the formula it shows.
struct IndicatorGroupRow {
  // Borrowed from the formula lookup or the chooser: deleting the row leaves the formula alone.
  CExpression* formula = nullptr;
};

constexpr DWORD kPage = WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT;
constexpr DWORD kTab = WS_TABSTOP;
const platform::DialogItem kTechUnionItems[] = {
    {WC_STATIC, -1, 7, 9, 58, 8, SS_LEFT, "指标组合名称："},
    {WC_COMBOBOX, IDC_UNION_COMBO, 64, 7, 68, 120, CBS_DROPDOWNLIST | WS_VSCROLL | kTab, nullptr},
    {WC_BUTTON, IDC_UNION_SAVE, 135, 6, 36, 14, kTab, "保存(&S)"},
    {WC_BUTTON, IDC_UNION_DELETE_GROUP, 174, 6, 36, 14, kTab, "删除(&D)"},
    {WC_BUTTON, IDC_UNION_SAVE_AS, 213, 6, 49, 14, kTab, "另存为(&V)..."},
    {WC_STATIC, IDC_UNION_LIST_LABEL, 7, 26, 100, 8, SS_LEFT, "请添加显示指标："},
    {WC_LISTBOX, IDC_UNION_LIST, 7, 37, 200, 161, WS_VSCROLL | WS_BORDER | kTab | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, ""},
    {WC_BUTTON, IDC_UNION_ADD, 212, 37, 50, 14, kTab, "添加(&A)"},
    {WC_BUTTON, IDC_UNION_REMOVE, 212, 55, 50, 14, kTab, "删除(&R)"},
    {WC_BUTTON, IDC_UNION_REMOVE_ALL, 212, 73, 50, 14, kTab, "全部删除(&S)"},
    {WC_BUTTON, IDC_UNION_UP, 212, 166, 50, 14, kTab, "上移(&U)"},
    {WC_BUTTON, IDC_UNION_DOWN, 212, 184, 50, 14, kTab, "下移(&D)"},
    {WC_BUTTON, IDOK, 0, 0, 1, 1, 0, "确定"},
    {WC_BUTTON, IDCANCEL, 0, 0, 1, 1, 0, "取消"},
};

// Runs while the constructor prepares the base class's arguments, so the template is registered
// before the base receives its id. The lookup keeps a second page from registering it again.
UINT RegisterTechUnionTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_SETTINGS_INDICATOR_GROUPS))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_SETTINGS_INDICATOR_GROUPS, kPage, 0, 0, 269, 205, "指标组合设置", kTechUnionItems,
         (int)std::size(kTechUnionItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_SETTINGS_INDICATOR_GROUPS;
}

// Gives null for a line out of range, so GetCurSel's -1 may be passed straight in, and for item
// data of 0 (no record) or -1 (LB_ERR).
IndicatorGroupRow* RowOf(CListBox& list, int line) {
  if (line < 0 || line >= list.GetCount()) return nullptr;
  const DWORD_PTR data = list.GetItemData(line);
  return data == 0 || data == (DWORD_PTR)-1 ? nullptr : reinterpret_cast<IndicatorGroupRow*>(data);
}

// Searches one level only, without descending. For the top level it starts at the first root item
// and goes on through its siblings.
HTREEITEM FindChildNoCase(CTreeCtrl* tree, HTREEITEM parent, LPCSTR text) {
  HTREEITEM item = parent == TVI_ROOT ? tree->GetRootItem() : tree->GetChildItem(parent);
  for (; item; item = tree->GetNextSiblingItem(item))
    if (tree->GetItemText(item).CompareNoCase(text) == 0) return item;
  return nullptr;
}

}  // namespace tech_union_detail
using namespace tech_union_detail;

// Null and the empty name do not count as the default, so the page stays editable while no group
// is chosen.
BOOL IsDefaultIndicatorGroup(LPCSTR name) { return name && CString(name).CompareNoCase(kDefaultIndicatorGroup) == 0; }

IMPLEMENT_DYNAMIC(CTechUnionDlg, CQvPropertyPageBase)

BEGIN_MESSAGE_MAP(CTechUnionDlg, CQvPropertyPageBase)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CTechUnionDlg::CTechUnionDlg(CWnd* frame) : CQvPropertyPageBase(RegisterTechUnionTemplate(), frame) {}

CTechUnionDlg::~CTechUnionDlg() { FreeRows(); }

BOOL CTechUnionDlg::OnInitDialog() {
  CQvPropertyPageBase::OnInitDialog();
  m_list.SubclassDlgItem(IDC_UNION_LIST, this);
  m_combo.SubclassDlgItem(IDC_UNION_COMBO, this);
  // These stay in the template but are not shown; Remove All keeps its handler.
  for (UINT hidden : {(UINT)IDC_UNION_REMOVE_ALL, (UINT)IDOK, (UINT)IDCANCEL})
    if (CWnd* button = GetDlgItem(hidden)) button->ShowWindow(SW_HIDE);
  UpdateButtons();
  CStringArray names;
  GetIndicatorGroupNames(names);
  BOOL hasDefault = FALSE;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) hasDefault = hasDefault || IsDefaultIndicatorGroup(names[i]);
  // Must come before the combo is filled, so that a default written just now can be listed.
  if (!hasDefault) WriteIndicatorGroup(kDefaultIndicatorGroup, kDefaultIndicatorGroupValue);
  FillIndicatorGroupCombo(&m_combo);
  if (m_combo.GetCount() > 0) m_combo.SetCurSel(0);
  // SetCurSel sends no CBN_SELCHANGE, so the list has to be filled by hand.
  SelectCombination();
  return TRUE;
}

// The row records hang on the list box's item data, so they must be freed while that window still
// exists. The destructor's call then finds no window and does nothing.
void CTechUnionDlg::OnDestroy() {
  FreeRows();
  CQvPropertyPageBase::OnDestroy();
}

BOOL CTechUnionDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDC_UNION_COMBO && code == CBN_SELCHANGE) {
    SelectCombination();
    return TRUE;
  }
  if (id == IDC_UNION_LIST && code == LBN_SELCHANGE) {
    UpdateButtons();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_UNION_SAVE: StoreCombination(); return TRUE;
      case IDC_UNION_DELETE_GROUP: DeleteCombination(); return TRUE;
      case IDC_UNION_SAVE_AS: SaveAs(); return TRUE;
      case IDC_UNION_ADD: AddIndicator(); return TRUE;
      case IDC_UNION_REMOVE: RemoveSelected(); return TRUE;
      case IDC_UNION_REMOVE_ALL: RemoveAll(); return TRUE;
      case IDC_UNION_UP: MoveSelected(-1); return TRUE;
      case IDC_UNION_DOWN: MoveSelected(1); return TRUE;
      default: break;
    }
  }
  return CQvPropertyPageBase::OnCommand(wParam, lParam);
}

// The combo is a drop-down list, so its text is the selected line, or empty when none is selected.
// Callers take empty as "no group yet".
CString CTechUnionDlg::CurrentName() {
  CString name;
  if (::IsWindow(m_combo.m_hWnd)) m_combo.GetWindowText(name);
  return name;
}

// Returns the caller's own array, so that the call can stand directly as an argument of AskName.
CStringArray* CTechUnionDlg::CollectNames(CStringArray& names) {
  for (int i = 0; ::IsWindow(m_combo.m_hWnd) && i < m_combo.GetCount(); ++i) {
    CString name;
    m_combo.GetLBText(i, name);
    names.Add(name);
  }
  return &names;
}

// An empty result means no name: no input hook is set, or the answer was blank after trimming.
// Callers then give up without storing.
CString CTechUnionDlg::AskName(LPCSTR caption, const CStringArray* used) {
  auto input = GetSettingsPageHooks().inputBox;
  CString name = input ? input(caption, kNamePrompt, "", used) : CString();
  name.Trim();
  return name;
}

// FindStringExact ignores case, so "abc" selects an existing "ABC" instead of adding a second
// line.
void CTechUnionDlg::ChooseName(const CString& name) {
  int line = m_combo.FindStringExact(-1, name);
  if (line < 0) line = m_combo.AddString(name);
  m_combo.SetCurSel(line);
}

// Deletes the records before ResetContent, which would drop the only pointers to them. Does
// nothing once the list window is gone.
void CTechUnionDlg::FreeRows() {
  for (int i = 0; ::IsWindow(m_list.m_hWnd) && i < m_list.GetCount(); ++i) {
    delete RowOf(m_list, i);
    m_list.SetItemData(i, 0);
  }
  if (::IsWindow(m_list.m_hWnd)) m_list.ResetContent();
}

// The list is unsorted, so the row lands at the end. A negative result from AddString means no
// line, and then no record is allocated.
int CTechUnionDlg::AppendRow(CExpression* formula) {
  const int line = m_list.AddString(IndicatorLineText(formula));
  if (line >= 0) m_list.SetItemData(line, (DWORD_PTR)new IndicatorGroupRow{formula});
  return line;
}

// Reloads the list from the stored group, dropping row changes not yet saved. Save, Delete and Add
// follow whether the group is the default; Up, Down and Remove go off because the refilled list
// has no selection.
void CTechUnionDlg::SelectCombination() {
  FreeRows();
  const CString name = CurrentName();
  const BOOL editable = !IsDefaultIndicatorGroup(name);
  for (UINT id : {(UINT)IDC_UNION_SAVE, (UINT)IDC_UNION_DELETE_GROUP, (UINT)IDC_UNION_ADD})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(editable);
  for (UINT id : {(UINT)IDC_UNION_UP, (UINT)IDC_UNION_DOWN, (UINT)IDC_UNION_REMOVE})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(FALSE);
  if (name.IsEmpty()) return;
  CPtrArray parts;
  ReadIndicatorGroup(name, parts);
  for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
    // A part with parameters ("MA,5") names no formula and is left out, as is a formula gone since.
    auto* part = static_cast<IndicatorGroup*>(parts[i]);
    if (!part || part->items.GetSize() > 0) continue;
    if (CExpression* formula = FindFormula(part->name, kFormulaKindTech)) AppendRow(formula);
  }
  // The rows hold only formula pointers found by name, so the parts that were read can go.
  FreeIndicatorGroups(parts);
}

// With three rows, selecting row 0 enables Down and Remove, row 1 adds Up, and row 2 leaves Up and
// Remove. For the default group all four stay off.
void CTechUnionDlg::UpdateButtons() {
  const BOOL editable = !IsDefaultIndicatorGroup(CurrentName());
  const int n = ::IsWindow(m_list.m_hWnd) ? m_list.GetCount() : 0;
  const int sel = n > 0 ? m_list.GetCurSel() : -1;
  const struct {
    UINT id;
    BOOL on;
  } states[] = {
      {IDC_UNION_DOWN, sel >= 0 && sel < n - 1},
      {IDC_UNION_UP, sel > 0},
      {IDC_UNION_REMOVE, sel >= 0},
      {IDC_UNION_REMOVE_ALL, n > 0},
  };
  for (const auto& state : states)
    if (CWnd* button = GetDlgItem(state.id)) button->EnableWindow(editable && state.on);
}

void CTechUnionDlg::MoveSelected(int step) {
  if (ExchangeListLines(m_list, m_list.GetCurSel(), step)) UpdateButtons();
}

void CTechUnionDlg::RemoveSelected() {
  const int sel = m_list.GetCurSel();
  if (sel < 0) return;
  // The record goes first, since DeleteString discards the item data that points to it.
  delete RowOf(m_list, sel);
  m_list.DeleteString((UINT)sel);
  // Selects the row above: removing row 2 selects row 1, removing row 0 selects the new row 0.
  if (m_list.GetCount() > 0) m_list.SetCurSel(sel > 0 ? sel - 1 : 0);
  UpdateButtons();
}

void CTechUnionDlg::RemoveAll() {
  FreeRows();
  UpdateButtons();
}

// The choice comes back through the address of a local, so OpenExpress must have finished with it
// on return. Null means that the DLL is absent or no formula was written.
CExpression* CTechUnionDlg::ChooseIndicator() {
  if (!g_pRuziZevDll) return nullptr;
  CExpression* chosen = nullptr;
  FormulaSelectInfo request;
  request.first = const_cast<char*>("请选择显示指标...");
  request.second = &chosen;
  request.requestCode = 0x801;
  request.fourth = m_hWnd;
  g_pRuziZevDll->OpenExpress(0, &request);
  return chosen;
}

void CTechUnionDlg::AddIndicator() {
  CString name = CurrentName();
  name.Trim();
  if (name.IsEmpty()) {
    name = AskName("请输入指标组名称...", nullptr);
    if (name.IsEmpty()) return;
    if (IsDefaultIndicatorGroup(name)) {
      Host<CDialogHost>().Ask("不能使用:" + name + " 作为指标组合名！", "提示", MB_OK | MB_ICONQUESTION);
      return;
    }
    ChooseName(name);
    StoreCombination();
  }
  // When no formula is chosen, the earlier selection is put back; otherwise the new row is
  // selected.
  const int kept = m_list.GetCurSel();
  int line = kept;
  if (CExpression* formula = ChooseIndicator()) line = AppendRow(formula);
  StoreCombination();
  m_list.SetFocus();
  if (line >= 0) m_list.SetCurSel(line);
  UpdateButtons();
}

// Writes the rows in list order under the current name, asking for one if there is none. FALSE
// means that nothing was stored: no name was given, or it is the default's.
BOOL CTechUnionDlg::StoreCombination() {
  CString name = CurrentName();
  if (name.IsEmpty()) {
    CStringArray names;
    name = AskName("指标组合另存为...", CollectNames(names));
    if (name.IsEmpty()) return FALSE;
    ChooseName(name);
  }
  // The default stays as it is, whatever the rows.
  if (IsDefaultIndicatorGroup(name)) return FALSE;
  // Temporary entries without parameters, built for this save and freed below; the rows keep their
  // own records.
  CPtrArray entries;
  for (int i = 0; i < m_list.GetCount(); ++i)
    if (IndicatorGroupRow* row = RowOf(m_list, i); row && row->formula)
      entries.Add(new IndicatorEntry(row->formula, nullptr));
  SaveIndicatorGroupAs(name, entries);
  AddToFavouritesTree(name);
  FreeIndicatorGroups(entries);
  return TRUE;
}

// Does nothing when the folder's tree is not open. Otherwise it finds or creates the section's
// root item and adds the name once, so saving the same group again makes no duplicate.
void CTechUnionDlg::AddToFavouritesTree(const CString& name) {
  auto* tree = dynamic_cast<CTreeCtrl*>(FindFunctionGroupWindow(kFavouritesFolder));
  if (!tree || !::IsWindow(tree->m_hWnd)) return;
  HTREEITEM root = FindChildNoCase(tree, TVI_ROOT, kIndicatorGroupSection);
  if (!root) root = tree->InsertItem(kIndicatorGroupSection, 0, 0, TVI_ROOT, TVI_LAST);
  if (root && !FindChildNoCase(tree, root, name)) tree->InsertItem(name, 5, 5, root, TVI_LAST);
}

void CTechUnionDlg::SaveAs() {
  CStringArray names;
  CollectNames(names);
  CString name = AskName("指标组合另存为...", &names);
  // An empty name is not the default, so a cancelled prompt leaves the loop and returns below.
  while (IsDefaultIndicatorGroup(name)) {
    const CString question = "不能使用:" + name + " 作为指标组合名!\n要重新输入吗？";
    if (Host<CDialogHost>().Ask(question, "提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    name = AskName("指标组合另存为...", &names);
  }
  if (name.IsEmpty()) return;
  // The order matters: the name must be current before the rows are stored under it, and the
  // reload must come last because it clears the rows. This also lets the default's rows be copied
  // to a new group.
  ChooseName(name);
  StoreCombination();
  SelectCombination();
  UpdateButtons();
}

void CTechUnionDlg::DeleteCombination() {
  const int line = m_combo.GetCurSel();
  if (line < 0) return;
  CString name;
  m_combo.GetLBText(line, name);
  if (IsDefaultIndicatorGroup(name)) {
    Host<CDialogHost>().Ask("“缺省”组合图不能删除!", "提示", MB_OK | MB_ICONINFORMATION);
    return;
  }
  CString question;
  question.Format("你确定要删除命名为：“%s”的指标组合图？", (LPCSTR)name);
  if (Host<CDialogHost>().Ask(question, "提示：", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // Null in place of a value removes the group.
  WriteIndicatorGroup(name, nullptr);
  m_combo.DeleteString((UINT)line);
  if (m_combo.GetCount() > 0) m_combo.SetCurSel(line > 0 ? line - 1 : 0);
  // Loads the neighbour now selected; when no group is left, the name is empty and the list stays
  // blank.
  SelectCombination();
}

void CTechUnionDlg::OnOK() {
  // Without this test, StoreCombination would ask for a name on OK even when no group is chosen.
  if (!CurrentName().IsEmpty()) StoreCombination();
  CQvPropertyPageBase::OnOK();
}
