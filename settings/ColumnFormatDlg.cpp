/*
 * Edits the column definitions of the catalogue, one field at a time or all fields of a group
 * together. ShowGroup fills the field list, ShowField loads a definition into the controls, and
 * StoreField carries the controls back into the definition and writes it out. Each list row holds
 * its column id as item data, and EntryOf goes from there to the definition. m_shownRow remembers
 * which row the controls were loaded from, so a change of group can store that field before the
 * list is refilled.
 */
#include "settings/ColumnFormatDlg.h"

#include <algorithm>

#include "chartbase/PublicData.h"
#include "grid/table/ColumnCatalogue.h"
#include "win32/Dialogs.h"

namespace {

constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
// The WS_GROUP flags keep the two alignment sets apart, and the one on the colour combo ends the
// second set. The best-width button stands before the first set, so choosing an alignment does not
// clear it.
const platform::DialogItem kColumnFormatItems[] = {
    {WC_STATIC, -1, 8, 8, 70, 10, SS_LEFT, "可用字段选自(&T):"},
    {WC_COMBOBOX, 10007, 8, 20, 100, 160, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_STATIC, -1, 8, 38, 70, 10, SS_LEFT, "可用字段(&V):"},
    {WC_LISTBOX, 10004, 8, 50, 100, 130, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_COLFMT_ALL_FIELDS, 8, 184, 100, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "选中以上全部字段(&E)"},
    {WC_STATIC, -1, 118, 10, 24, 10, SS_LEFT, "文本:"},
    {WC_EDIT, IDC_COLFMT_CAPTION, 144, 8, 150, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 118, 28, 24, 10, SS_LEFT, "类型:"},
    {WC_COMBOBOX, IDC_COLFMT_TYPE, 144, 26, 150, 160, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_STATIC, -1, 118, 46, 24, 10, SS_LEFT, "宽度:"},
    {WC_EDIT, IDC_COLFMT_WIDTH, 144, 44, 30, 13, ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 178, 46, 40, 10, SS_LEFT, "个字符。"},
    {WC_BUTTON, IDC_COLFMT_BEST_FIT, 222, 45, 60, 10, kRadio, "最佳宽度:"},
    {WC_BUTTON, -1, 118, 62, 86, 54, BS_GROUPBOX, "列对齐:"},
    {WC_BUTTON, IDC_COLFMT_HEAD_LEFT, 124, 74, 60, 10, kRadio | WS_GROUP | WS_TABSTOP, "左对齐"},
    {WC_BUTTON, IDC_COLFMT_HEAD_LEFT + 1, 124, 88, 60, 10, kRadio, "居中"},
    {WC_BUTTON, IDC_COLFMT_HEAD_LEFT + 2, 124, 102, 60, 10, kRadio, "右对齐"},
    {WC_BUTTON, -1, 208, 62, 86, 54, BS_GROUPBOX, "文本对齐:"},
    {WC_BUTTON, IDC_COLFMT_TEXT_LEFT, 214, 74, 60, 10, kRadio | WS_GROUP | WS_TABSTOP, "左对齐"},
    {WC_BUTTON, IDC_COLFMT_TEXT_LEFT + 1, 214, 88, 60, 10, kRadio, "居中"},
    {WC_BUTTON, IDC_COLFMT_TEXT_LEFT + 2, 214, 102, 60, 10, kRadio, "右对齐"},
    {WC_STATIC, -1, 118, 124, 24, 10, SS_LEFT, "颜色:"},
    {WC_COMBOBOX, IDC_COLFMT_COLOUR, 144, 122, 150, 160,
     CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP | WS_GROUP, ""},
    {WC_BUTTON, IDC_COLFMT_SAME_COLOUR, 118, 140, 176, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "列文本和行文本使用同样的颜色。"},
    {WC_STATIC, -1, 118, 156, 24, 10, SS_LEFT, "属性:"},
    {WC_COMBOBOX, IDC_COLFMT_PROPERTY, 144, 154, 150, 160, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_COLFMT_ABS_SORT, 118, 172, 176, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "列排序时将数值取绝对值。"},
    {WC_BUTTON, IDC_COLFMT_FIXED, 118, 184, 176, 10, BS_AUTOCHECKBOX | WS_DISABLED, "设定为固定字段（列）。"},
    {WC_BUTTON, IDOK, 188, 200, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 244, 200, 50, 14, WS_TABSTOP, "取消"},
};

// Only the first dialog registers the template; later ones find it by its id.
UINT RegisterColumnFormatTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_COLUMN_FORMAT))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_COLUMN_FORMAT, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 302, 222,
         "设置列格式", kColumnFormatItems, (int)std::size(kColumnFormatItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_COLUMN_FORMAT;
}

const char* const kTypes[] = {"１、字符型", "２、数字或整型", "３、浮点型", "４、日期型",
                              "５、备注型", "６、横向绘图", "７、纵向绘图", "８、图文结合"};
// Parallel to kTypes. The last three share 0x08000000: 0x0A000000 adds 0x02000000, 0x0C000000 adds
// 0x04000000, and the eighth type has the shared bit alone.
const int kTypeBits[] = {0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x0A000000, 0x0C000000, 0x08000000};
// Covers the bits of every entry above, so one mask removes whichever type was set before.
constexpr int kAllTypeBits = 0x0E000000 | 0x1F0000;
const char* const kProperties[] = {"１、自动", "２、上下箭头", "３、下划线（小数表达法）", "４、＋－符号",
                                   "５、上下箭头和下划线（小数）组合", "６、＋－符号和下划线（小数）组合"};
// Parallel to kProperties; the last two combine earlier ones: 0x600 is 0x200 with 0x400, and 0xC00
// is 0x800 with 0x400.
const int kPropertyBits[] = {0x100, 0x200, 0x400, 0x800, 0x600, 0xC00};
constexpr int kAllPropertyBits = 0xF00;

// The two low bits of an alignment value: 0 left, 1 centre, 2 right.
int AlignmentIndex(int value) { return (value & 2) ? 2 : (value & 1); }

}  // namespace

CColumnFormatDlg::CColumnFormatDlg(CWnd* parent) : CTevBaseDialog(RegisterColumnFormatTemplate(), parent) {}

// The inverse of TypeBits. The first bit found decides, and the bit shared by the drawing types is
// not in the list: 0x0A000000 is found by 0x2000000 and gives 5, while 0x08000000 matches nothing
// and gives 7. Flags without a type bit give 7 as well.
int CColumnFormatDlg::TypeIndexOf(int flags) {
  static const int kFirstSet[] = {0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x2000000, 0x4000000};
  for (int i = 0; i < 7; ++i)
    if (flags & kFirstSet[i]) return i;
  return 7;
}

// The inverse of PropertyBits, with 0x100 winning over the other bits. 0x600 gives 4 and 0xC00
// gives 5; flags with none of the four bits also end at 5.
int CColumnFormatDlg::PropertyIndexOf(int flags) {
  if (flags & 0x100) return 0;
  const int bits = flags & 0xE00;
  if (bits == 0x200) return 1;
  if (bits == 0x400) return 2;
  if (bits == 0x800) return 3;
  if ((bits & 0x600) && !(bits & 0x800)) return 4;
  return 5;
}

// An index out of range, such as CB_ERR, gives no bits.
int CColumnFormatDlg::TypeBits(int index) { return index >= 0 && index < 8 ? kTypeBits[index] : 0; }
int CColumnFormatDlg::PropertyBits(int index) { return index >= 0 && index < 6 ? kPropertyBits[index] : 0; }

BOOL CColumnFormatDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // The member objects must be attached to their controls before the code below fills the lists
  // through them.
  m_groups.SubclassDlgItem(10007, this);
  m_fields.SubclassDlgItem(10004, this);
  m_colours.SubclassDlgItem(IDC_COLFMT_COLOUR, this);
  // Fixed columns and best width are the grid's own; their controls stay out of sight.
  for (UINT id : {(UINT)IDC_COLFMT_FIXED, (UINT)IDC_COLFMT_BEST_FIT})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
  for (const char* type : kTypes) SendDlgItemMessage(IDC_COLFMT_TYPE, CB_ADDSTRING, 0, (LPARAM)type);
  for (const char* property : kProperties) SendDlgItemMessage(IDC_COLFMT_PROPERTY, CB_ADDSTRING, 0, (LPARAM)property);

  // Added first so that it has index 0, which ShowField and SetAllFieldsMode select when no colour
  // applies. Its tag of -1 is what StoreField tests for.
  LineStyleComboItem automatic;
  automatic.value = -1;
  strcpy(automatic.text, "自动");
  automatic.tag = -1;
  m_colours.Add(automatic);
  if (CPublicData* settings = GetPublicData())
    for (INT_PTR i = 0; i < settings->GetColorItems()->GetSize(); ++i) {
      const auto* colour = static_cast<const ColorSetting*>(settings->GetColorItems()->GetAt(i));
      if (!colour) continue;
      LineStyleComboItem item;
      item.value = (int)colour->color;
      strncpy(item.text, colour->name, sizeof item.text - 1);
      // A definition keeps the colour item's id and not the colour itself; SelectByTag finds the
      // entry again by this tag.
      item.tag = colour->id;
      m_colours.Add(item);
    }

  // The catalogue is built first, because the group names and groups are looked up next.
  BuildColumnCatalogue();
  CStringArray names;
  GetColumnGroupNames(names);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    CQvColumnGroup* group = FindColumnGroup(names[i]);
    if (group && names[i] != "明细表" && group->GetKind() != CQvColumnGroup::KIND_INTERNAL) m_groups.AddString(names[i]);
  }
  // The group asked for in m_group comes first, then the stock quote fields, then whatever group
  // heads the list.
  int at = m_group.IsEmpty() ? CB_ERR : m_groups.FindStringExact(-1, m_group);
  if (at == CB_ERR) at = m_groups.FindStringExact(-1, "股票行情字段");
  m_groups.SetCurSel(at == CB_ERR ? 0 : at);
  ShowGroup();
  return TRUE;
}

// Gives null for a row outside the list, including the -1 of an empty selection, so callers can
// pass GetCurSel() unchecked.
CQvColumnDef* CColumnFormatDlg::EntryOf(int row) {
  if (row < 0 || row >= m_fields.GetCount()) return nullptr;
  return GetColumnDefinition((int)m_fields.GetItemData(row));
}

void CColumnFormatDlg::ShowGroup() {
  CString group;
  if (m_groups.GetCurSel() >= 0) m_groups.GetLBText(m_groups.GetCurSel(), group);
  m_fields.ResetContent();
  // The old row number means nothing in the new list; with -1 StoreField finds no entry until
  // ShowField sets a row.
  m_shownRow = -1;
  CQvColumnGroup* columns = FindColumnGroup(group);
  int select = 0;
  // An unknown group leaves the list empty, since the null pointer ends the loop before its first
  // pass.
  for (INT_PTR i = 0; columns && i < columns->m_ids.GetSize(); ++i) {
    CQvColumnDef* entry = nullptr;
    if (!columns->Lookup(columns->m_ids[i], entry) || !entry || entry->m_caption.IsEmpty()) continue;
    // Fields without a caption are passed over, so the row can differ from `i`; the id kept with
    // the row is the link to the definition. The list is not sorted, so a row remembered in
    // `select` stays right while more are added.
    const int row = m_fields.AddString(entry->m_caption);
    m_fields.SetItemData(row, columns->m_ids[i]);
    if (!m_field.IsEmpty() && entry->m_caption == m_field) select = row;
  }
  // The requested field is used for one filling only; a group chosen later starts at its first
  // row.
  m_field.Empty();
  if (m_fields.GetCount() > 0) {
    m_fields.SetCurSel(select);
    if (!m_allFields) ShowField(select);
  }
}

void CColumnFormatDlg::UpdateAbsoluteCheck() {
  // The indexes follow kTypes: 0 is text and 3 is a date. With no type selected the box is
  // disabled too.
  const int type = (int)SendDlgItemMessage(IDC_COLFMT_TYPE, CB_GETCURSEL);
  // Texts and dates have no magnitude to sort by.
  if (CWnd* check = GetDlgItem(IDC_COLFMT_ABS_SORT)) check->EnableWindow(type != CB_ERR && type != 0 && type != 3);
}

void CColumnFormatDlg::ShowField(int row) {
  CQvColumnDef* entry = EntryOf(row);
  m_shownRow = row;
  if (!entry) return;
  SetDlgItemText(IDC_COLFMT_CAPTION, entry->m_caption);
  CString width;
  width.Format("%d", (int)entry->m_savedWidth);
  SetDlgItemText(IDC_COLFMT_WIDTH, width);
  CheckRadioButton(IDC_COLFMT_HEAD_LEFT, IDC_COLFMT_HEAD_LEFT + 2,
                   IDC_COLFMT_HEAD_LEFT + AlignmentIndex(entry->m_headFormat));
  CheckRadioButton(IDC_COLFMT_TEXT_LEFT, IDC_COLFMT_TEXT_LEFT + 2,
                   IDC_COLFMT_TEXT_LEFT + AlignmentIndex(entry->m_cellFormat));
  // A colour id that is not in the list is shown as the automatic entry.
  if (m_colours.SelectByTag(entry->m_colorItem) < 0) m_colours.SetCurSel(0);
  const int flags = entry->m_flags;
  // -1 marks flags that were never set. Read as bits it would have every flag on, so type and
  // property are left blank instead.
  if (flags == -1) {
    SendDlgItemMessage(IDC_COLFMT_TYPE, CB_SETCURSEL, (WPARAM)-1);
    SendDlgItemMessage(IDC_COLFMT_PROPERTY, CB_SETCURSEL, (WPARAM)-1);
    for (UINT id : {IDC_COLFMT_SAME_COLOUR, IDC_COLFMT_ABS_SORT, IDC_COLFMT_FIXED}) CheckDlgButton(id, BST_UNCHECKED);
    if (CWnd* check = GetDlgItem(IDC_COLFMT_ABS_SORT)) check->EnableWindow(TRUE);
    return;
  }
  SendDlgItemMessage(IDC_COLFMT_TYPE, CB_SETCURSEL, TypeIndexOf(flags));
  SendDlgItemMessage(IDC_COLFMT_PROPERTY, CB_SETCURSEL, PropertyIndexOf(flags));
  CheckDlgButton(IDC_COLFMT_SAME_COLOUR, (flags & 0x1000) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_COLFMT_ABS_SORT, (flags & 0x800000) ? BST_CHECKED : BST_UNCHECKED);
  // This control and the next are hidden but still loaded, because StoreField takes these bits
  // from the buttons and would clear them if they were left unchecked.
  CheckDlgButton(IDC_COLFMT_FIXED, (flags & 0x200000) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_COLFMT_BEST_FIT, (flags & 0x400000) ? BST_CHECKED : BST_UNCHECKED);
  UpdateAbsoluteCheck();
}

// Returns `current` with only its two low bits changed by the checked button of the three that
// start at `firstId`.
int CColumnFormatDlg::ReadAlignment(UINT firstId, int current, BOOL allFields) {
  int chosen = -1;
  for (int i = 0; i < 3; ++i)
    if (IsDlgButtonChecked(firstId + i)) chosen = i;
  // With every field at once, "左对齐" or nothing keeps an alignment a field already has.
  if (allFields && chosen <= 0 && (current & 3) != 0) return current;
  // The other alignment bit is cleared first, so both are never set together: 0x25 with right
  // chosen becomes 0x24 and then 0x26, and with left chosen it becomes 0x24.
  if (chosen == 1) return (current & ~2) | 1;
  if (chosen == 2) return (current & ~1) | 2;
  return current & ~3;
}

// Writes the controls into the row's definition and saves it. A combo without a selection and an
// empty edit leave the definition's own value, which lets StoreAllFields run one set of controls
// over many rows.
void CColumnFormatDlg::StoreField(int row, BOOL allFields) {
  CQvColumnDef* entry = EntryOf(row);
  if (!entry) return;
  CString text;
  // A caption belongs to one field, so it is not stored when all fields are written; an empty one
  // never replaces the old.
  if (!allFields) {
    GetDlgItemText(IDC_COLFMT_CAPTION, text);
    if (!text.IsEmpty()) entry->m_caption = text;
  }
  // Unset flags start from 0; starting from -1 would turn on every bit that is not replaced below.
  int flags = entry->m_flags == -1 ? 0 : entry->m_flags;
  const int type = (int)SendDlgItemMessage(IDC_COLFMT_TYPE, CB_GETCURSEL);
  // The old type is removed before the new one is put in. Going from 0x0A000000 to 0x0C000000 by
  // adding bits alone would leave 0x0E000000, which TypeIndexOf still reads as the old type.
  if (type != CB_ERR) flags = (flags & ~kAllTypeBits) | TypeBits(type);
  const int property = (int)SendDlgItemMessage(IDC_COLFMT_PROPERTY, CB_GETCURSEL);
  if (property != CB_ERR) flags = (flags & ~kAllPropertyBits) | PropertyBits(property);
  auto setBit = [&](UINT id, int bit) { flags = IsDlgButtonChecked(id) ? (flags | bit) : (flags & ~bit); };
  setBit(IDC_COLFMT_SAME_COLOUR, 0x1000);
  setBit(IDC_COLFMT_ABS_SORT, 0x800000);
  setBit(IDC_COLFMT_FIXED, 0x200000);
  setBit(IDC_COLFMT_BEST_FIT, 0x400000);
  entry->m_flags = flags;
  GetDlgItemText(IDC_COLFMT_WIDTH, text);
  // The width is held in a signed char, so larger numbers are cut to 127: "200" is stored as 127.
  if (!text.IsEmpty()) entry->m_width = (signed char)std::min(127, atoi(text));
  const int colour = m_colours.GetCurSel();
  if (const LineStyleComboItem* item = colour >= 0 ? m_colours.GetEntry(colour) : nullptr) {
    // With all fields at once the automatic entry means no colour was chosen and each field keeps
    // its own; for a single field it is a choice and is stored as -1.
    if (item->tag != -1 || !allFields) entry->m_colorItem = item->tag;
  }
  // An unset format of -1 is passed as 0. Its low bits would otherwise look like an alignment the
  // field already has, and ReadAlignment would keep it.
  entry->m_headFormat = ReadAlignment(IDC_COLFMT_HEAD_LEFT, entry->m_headFormat == -1 ? 0 : entry->m_headFormat, allFields);
  entry->m_cellFormat = ReadAlignment(IDC_COLFMT_TEXT_LEFT, entry->m_cellFormat == -1 ? 0 : entry->m_cellFormat, allFields);
  // The group name comes from the column id and not from the combo, which already shows the new
  // group when OnCommand stores the field being left.
  WriteColumnProperty(GetColumnGroupName((int)m_fields.GetItemData(row)), (int)m_fields.GetItemData(row), entry);
}

// Covers the rows of the list, that is the captioned fields of the group on show, and no other
// group.
void CColumnFormatDlg::StoreAllFields() {
  for (int row = 0; row < m_fields.GetCount(); ++row) StoreField(row, TRUE);
}

void CColumnFormatDlg::SetAllFieldsMode(BOOL on) {
  m_allFields = on;
  // Locking the group and field lists keeps the rows that will be stored the same until the mode
  // ends.
  for (UINT id : {10004u, 10007u, (UINT)IDC_COLFMT_CAPTION})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(!on);
  if (on) {
    // The controls start empty: only what the user sets is stored.
    SetDlgItemText(IDC_COLFMT_CAPTION, "");
    SetDlgItemText(IDC_COLFMT_WIDTH, "");
    SendDlgItemMessage(IDC_COLFMT_TYPE, CB_SETCURSEL, (WPARAM)-1);
    SendDlgItemMessage(IDC_COLFMT_PROPERTY, CB_SETCURSEL, (WPARAM)-1);
    // Index 0 is the automatic entry, which StoreField passes over in this mode.
    m_colours.SetCurSel(0);
    // Runs through the ids from the first heading button to the last text button, so a button
    // given an id in between would be unchecked too.
    for (UINT id = IDC_COLFMT_HEAD_LEFT; id <= IDC_COLFMT_TEXT_LEFT + 2; ++id) CheckDlgButton(id, BST_UNCHECKED);
    for (UINT id : {IDC_COLFMT_SAME_COLOUR, IDC_COLFMT_ABS_SORT}) CheckDlgButton(id, BST_UNCHECKED);
  } else {
    // The blank controls are filled from the selected field again, so a later StoreField for one
    // field does not write the blanks.
    ShowField(m_fields.GetCurSel());
  }
  SetDlgItemText(IDOK, on ? "保存" : "确定");
  SetDlgItemText(IDCANCEL, on ? "关闭" : "取消");
}

void CColumnFormatDlg::OnOK() {
  // In this mode the button saves and the dialog stays open, since the base class is not called.
  if (m_allFields) {
    StoreAllFields();
    return;
  }
  StoreField(m_fields.GetCurSel(), FALSE);
  CTevBaseDialog::OnOK();
}

void CColumnFormatDlg::OnCancel() {
  // The button reads 关闭 in this mode and stores the fields before closing; for a single field the
  // controls are dropped unsaved.
  if (m_allFields) StoreAllFields();
  CTevBaseDialog::OnCancel();
}

BOOL CColumnFormatDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == 10007 && code == CBN_SELCHANGE) {
    // Must come before ShowGroup, which empties the list that StoreField needs to find the field's
    // id.
    if (!m_allFields) StoreField(m_shownRow, FALSE);
    ShowGroup();
    return TRUE;
  }
  if (id == 10004 && code == LBN_SELCHANGE) {
    ShowField(m_fields.GetCurSel());
    return TRUE;
  }
  if (id == IDC_COLFMT_TYPE && code == CBN_SELCHANGE) {
    UpdateAbsoluteCheck();
    return TRUE;
  }
  if (id == IDC_COLFMT_CAPTION && code == EN_CHANGE && !m_allFields) {
    // The list shows the new caption at once.
    const int row = m_fields.GetCurSel();
    CString text;
    GetDlgItemText(IDC_COLFMT_CAPTION, text);
    if (row >= 0 && !text.IsEmpty()) {
      CString shown;
      m_fields.GetText(row, shown);
      // ShowField also sets the caption edit and so arrives here; the text then equals the row's
      // and the list is left alone.
      if (shown != text) {
        // A list box cannot change a row's text, so the row is deleted and inserted again at the
        // same place. Its column id and the selection go with the deleted row and are put back.
        // SetCurSel sends no LBN_SELCHANGE, so the field is not reloaded while the user types.
        const DWORD_PTR data = m_fields.GetItemData(row);
        m_fields.DeleteString(row);
        m_fields.InsertString(row, text);
        m_fields.SetItemData(row, data);
        m_fields.SetCurSel(row);
      }
    }
    return TRUE;
  }
  if (id == IDC_COLFMT_ALL_FIELDS && code == BN_CLICKED) {
    SetAllFieldsMode(IsDlgButtonChecked(IDC_COLFMT_ALL_FIELDS));
    return TRUE;
  }
  return CTevBaseDialog::OnCommand(wParam, lParam);
}
