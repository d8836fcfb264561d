/*
 * Lets the user assemble a list of report tabs from a tree of markets and sectors. m_mode decides
 * where the tabs come from and go to: a section of the user's ini file, or the
 * "caption=definition" strings in m_entries. Opening settles m_group first, then builds the tree
 * and loads the list, since the list is read for that group. Each list row points to a TabEntry
 * owned by m_records, and changes to the tabs stay in these rows until OnOK collects them through
 * SaveTabs. Deleting a stored menu in OnRestore is different and takes effect at once.
 */
#include "tabs/TabManageSet.h"

#include "chartbase/PublicData.h"
#include "chartbase/SectorLists.h"
#include "foundation/IniAccess.h"
#include "foundation/TextCodec.h"
#include "market/MarketTable.h"
#include "tabs/NewTabDlg.h"
#include "tabs/ReportTabs.h"
#include "tabs/SectorMenus.h"
#include "tabs/TabPropertySet.h"
#include "win32/Dialogs.h"

namespace {

enum : UINT {
  IDD_TAB_MANAGE_SET = 30863,
  IDC_CATEGORY_TREE = 10305,
  IDC_TAB_ADD = 10009,
  IDC_TAB_ADD_ALL = 10139,
  IDC_TAB_REMOVE = 1218,
  IDC_TAB_REMOVE_ALL = 1219,
  IDC_TAB_PROPERTY = 10005,
  IDC_TAB_LIST = 10366,
  IDC_TAB_UP = 10010,
  IDC_TAB_DOWN = 10011,
  IDC_TAB_GROUP = 10367,
  IDC_TAB_RESTORE = 10417,
  IDC_TAB_NEW_GROUP = 10418,
};

const platform::DialogItem kManageItems[] = {
    {"Static", 10182, 7, 5, 60, 8, 0, "分类："},
    {WC_TREEVIEW, IDC_CATEGORY_TREE, 7, 15, 120, 160,
     WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, ""},
    {"ComboBox", IDC_TAB_GROUP, 7, 180, 120, 100, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, ""},
    {"Button", IDC_TAB_ADD, 133, 30, 56, 14, WS_TABSTOP, "添加(&A) ->"},
    {"Button", IDC_TAB_ADD_ALL, 133, 48, 56, 14, WS_TABSTOP, "全部添加(&B)->"},
    {"Button", IDC_TAB_REMOVE, 133, 74, 56, 14, WS_TABSTOP, "<- 删除(&R)"},
    {"Button", IDC_TAB_REMOVE_ALL, 133, 92, 56, 14, WS_TABSTOP, "<- 全部删除(&S)"},
    {"Button", IDC_TAB_PROPERTY, 133, 118, 56, 14, WS_TABSTOP, "TAB属性"},
    {"Button", IDC_TAB_RESTORE, 133, 179, 27, 14, WS_TABSTOP, "还原"},
    {"Button", IDC_TAB_NEW_GROUP, 162, 179, 27, 14, WS_TABSTOP, "新建"},
    {"Static", 10181, 195, 5, 90, 8, 0, "已选择的TAB页："},
    {"ListBox", IDC_TAB_LIST, 195, 15, 103, 160, WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, ""},
    {"Button", IDC_TAB_UP, 195, 179, 50, 14, WS_TABSTOP, "上移(&U)"},
    {"Button", IDC_TAB_DOWN, 248, 179, 50, 14, WS_TABSTOP, "下移(&D)"},
    {"Button", IDOK, 195, 200, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON, "确认"},
    {"Button", IDCANCEL, 248, 200, 50, 14, WS_TABSTOP, "取消"},
};
const platform::DialogTemplate kManageTemplates[] = {
    {IDD_TAB_MANAGE_SET, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 305, 220,
     "定义常用TAB页", kManageItems, (int)(sizeof kManageItems / sizeof kManageItems[0]), "宋体", 9},
};

// This section is left out of the group box, and SaveTabs refuses to write it.
constexpr char kHiddenGroup[] = "股票风格";
// The group and caption texts the bar's records can hold (31 bytes); longer ones are refused.
constexpr int kMaxTabName = 31;
// Limits both loading and adding; definitions past this count are not listed.
constexpr int kMaxTabs = 256;

// The market text carries its closing semicolon and the key its leading one, so MakeTabDefinition
// can join the pieces directly.
struct Category {
  const char* name;
  int code;
  const char* market;
  const char* key;
};
// Read as hexadecimal, the keys are those ShowGroupMarketMenu switches on: ";10" is 16, the case
// for 0x8000. "全部" in the group "港股" becomes "82;8100;2300;港股;2".
const Category kCategories[] = {
    {"股票", 0x1000, "1101;", ";1"}, {"港股", 0x2000, "2300;", ";2"}, {"期货", 0x4000, "4100;", ";4"},
    {"外盘", 0x5000, "5100;", ";8"}, {"外汇", 0x8000, "8100;", ";10"},
};

// The name a "市场名" caption shows: the stock type's name of the definition's market.
CString ShownCaption(const CString& caption, const ReportTabFields& fields) {
  if (caption.Find("市场名") < 0 || !fields.market) return caption;
  // The market splits into block and kind: 0x1101 is kind 1 of block 0x1100. When the block or the
  // kind is not found, the caption stays as it was written.
  const MarketInfo* info = GetMarketInfo((WORD)(fields.market & 0xFFF0));
  const int index = fields.market & 0xF;
  if (!info || index >= info->nTypeCount) return caption;
  const CString name = KindNameOfMarket(info, index);
  return name.IsEmpty() ? caption : name;
}

}  // namespace

void ListTabStockTypes(int category, CStringArray& names, CDWordArray& types) {
  names.RemoveAll();
  types.RemoveAll();
  // A kind is offered if it has a name, a positive nCount and a menu command, much as in the
  // drop-down menus.
  auto take = [&](const MarketInfo* info, int i) {
    const CString name = KindNameOfMarket(info, i);
    if (name.IsEmpty() || info->types[i].nCount <= 0 || info->nMenuIds[i] <= 0) return;
    names.Add(name);
    // The type is sign-extended, so 0x8100 is stored as 0xFFFF8100; TabMarketText masks it back to
    // 16 bits.
    types.Add((DWORD)(int)(SHORT)info->types[i].wType);
  };
  ForEachMarket([&](int key, CStockList*) {
    const WORD type = (WORD)key;
    if (type == 0x1400 || type == 0xF000 || type == 0) return false;
    // The top four bits name the category, so 0x1000 takes 0x1100 and 0x1200 alike, and category 0
    // takes the markets of every category.
    if (category && (type & 0xF000) != category) return false;
    if (const MarketInfo* info = GetMarketInfo(type))
      for (int i = 0; i < info->nTypeCount && i < MAX_STOCK_TYPES; ++i) take(info, i);
    return false;
  });
  // The all-of-a-kind entries of the stock market.
  if (category && category != 0x1000) return;
  // Slots 30 to 35 are read from the 0x1140 entry and reached only for category 0 or 0x1000.
  if (const MarketInfo* info = GetMarketInfo(0x1140))
    for (int i = 30; i <= 35 && i < info->nTypeCount; ++i) take(info, i);
}

CString TabMarketText(int type) {
  CString text;
  // Hexadecimal without a prefix, as the definitions hold it: a sign-extended 0xFFFF8100 gives
  // "8100" and not "ffff8100".
  text.Format("%x", type & 0xFFFF);
  return text;
}

CString GroupNameToSection(const CString& name) { return ReportTabSectionOfTitle(name); }
CString SectionToGroupName(const CString& section) { return ReportTabSectionTitle(section); }

// value is the tree item's data: a stock type, or -1 for headings and sectors. The group decides
// market, name and key.
CString MakeTabDefinition(const CString& text, int value, const CString& group) {
  int code = -1;
  for (const Category& c : kCategories)
    if (group.Find(c.name) >= 0) {
      code = c.code;
      break;
    }
  // A group shown under its own name ("国际指数") is read through its section, so its tabs get the
  // group's market rather than the stock market's.
  if (code < 0) code = (int)strtoul(GroupNameToSection(group), nullptr, 16);
  // These defaults stand when no category matches: market 1101 with an empty name and key. A group
  // whose section is "8000" is read as 0x8000 and takes the last row of the table.
  CString market = "1101;", name, key;
  for (const Category& c : kCategories)
    if ((code & 0xF000) == c.code) market = c.market, name = c.name, key = c.key;
  // The fixed captions are tested before the value, because their tree items carry -1 as well and
  // would otherwise be taken for sectors of that name.
  if (text.CompareNoCase("全部") == 0) return "82;8100;" + market + name + key;
  if (text.CompareNoCase("自选板块") == 0) return "82;300;;40";
  if (text.CompareNoCase("系统板块") == 0) return "82;200;" + market + name + ";20";
  // A sector's own name goes into the fourth field: sector X in the group "股票" gives
  // "82;200;1101;X".
  if (value == -1) return "82;200;" + market + text;
  // There is no fifth field here, so the result is a plain tab and not a group tab: type 0x1101 in
  // "股票" gives "82;8100;1101;股票".
  return "82;8100;" + TabMarketText(value) + ";" + name;
}

BEGIN_MESSAGE_MAP(CPakTabManageSet, CTevBaseDialog)
  ON_BN_CLICKED(IDC_TAB_ADD, OnAdd)
  ON_BN_CLICKED(IDC_TAB_ADD_ALL, OnAllAdd)
  ON_BN_CLICKED(IDC_TAB_REMOVE, OnRemove)
  ON_BN_CLICKED(IDC_TAB_REMOVE_ALL, OnRemoveAll)
  ON_BN_CLICKED(IDC_TAB_PROPERTY, OnTabProperty)
  ON_BN_CLICKED(IDC_TAB_UP, OnUp)
  ON_BN_CLICKED(IDC_TAB_DOWN, OnDown)
  ON_BN_CLICKED(IDC_TAB_RESTORE, OnRestore)
  ON_BN_CLICKED(IDC_TAB_NEW_GROUP, OnNewGroup)
  ON_CBN_SELCHANGE(IDC_TAB_GROUP, OnGroupChanged)
  ON_LBN_DBLCLK(IDC_TAB_LIST, OnRemove)
  ON_LBN_SETFOCUS(IDC_TAB_LIST, OnListFocus)
  ON_NOTIFY(NM_DBLCLK, IDC_CATEGORY_TREE, OnTreeDblClk)
  ON_NOTIFY(NM_SETFOCUS, IDC_CATEGORY_TREE, OnTreeFocus)
END_MESSAGE_MAP()

CPakTabManageSet::CPakTabManageSet(CWnd* parent) : CTevBaseDialog(IDD_TAB_MANAGE_SET, parent) {
  // Registered before the dialog is run, and only if no earlier dialog has done so.
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_TAB_MANAGE_SET))) platform::RegisterDialogTemplates(kManageTemplates);
}

CPakTabManageSet::~CPakTabManageSet() {
  // The one place where entries are freed. Deleting a row leaves its entry alive until here, so
  // the list must not own or delete them.
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i) delete static_cast<TabEntry*>(m_records[i]);
  m_records.RemoveAll();
}

void CPakTabManageSet::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_TevControl(pDX, IDC_TAB_LIST, m_list);
  DDX_TevControl(pDX, IDC_TAB_GROUP, m_groups);
  DDX_TevControl(pDX, IDC_CATEGORY_TREE, m_tree);
  // The box can be typed into, so UpdateData(TRUE) may bring a name into m_group that is not among
  // the listed groups.
  DDX_CBString(pDX, IDC_TAB_GROUP, m_group);
}

BOOL CPakTabManageSet::OnInitDialog() {
  // The base class comes first: its data exchange attaches the list, box and tree used below.
  CTevBaseDialog::OnInitDialog();
  if (m_mode == TABSET_INI) FillGroupList();
  if (m_mode == TABSET_MENU) {
    SetDlgItemText(IDOK, "定义");
    SetWindowText("定义tab菜单");
    SetDlgItemText(IDC_TAB_RESTORE, "删除");
    FillGroupList();
  }
  if (m_mode == TABSET_LIST) {
    m_groups.ShowWindow(SW_HIDE);
    if (CWnd* restore = GetDlgItem(IDC_TAB_RESTORE)) restore->ShowWindow(SW_HIDE);
  }
  if (m_mode != TABSET_INI)
    if (CWnd* create = GetDlgItem(IDC_TAB_NEW_GROUP)) create->ShowWindow(SW_HIDE);
  BuildCategoryTree();
  LoadTabList();
  // Starts disabled, as OnTreeFocus also leaves it, because the properties belong to a row of the
  // list and not to a tree item.
  if (CWnd* property = GetDlgItem(IDC_TAB_PROPERTY)) property->EnableWindow(FALSE);
  return TRUE;
}

// Matches the start of an item without regard to case. The search begins after index 0 and wraps
// round, so the first item is tried last. combo must agree with the real class of box, since the
// cast is unchecked.
int CPakTabManageSet::FindPrefix(const CString& text, CWnd& box, BOOL combo) const {
  if (text.IsEmpty()) return -1;
  return combo ? static_cast<CComboBox&>(box).FindString(0, text) : static_cast<CListBox&>(box).FindString(0, text);
}

void CPakTabManageSet::FillGroupList() {
  m_groups.ResetContent();
  // In menu mode the groups are the keys of m_section in m_file; nothing is selected and m_group
  // is not changed.
  if (m_mode == TABSET_MENU && !m_file.IsEmpty()) {
    CStringArray names;
    ReadProfileSectionKeys(m_section, names, m_file);
    for (INT_PTR i = 0; i < names.GetSize(); ++i) m_groups.SetItemData(m_groups.AddString(names[i]), (DWORD_PTR)i);
    return;
  }
  // The user's groups, else the installation's; the user's file is read, never replaced.
  CStringArray sections;
  ReadReportTabSections(sections);
  // Starts the box afresh on each call. The item data is the index in names, which runs ahead of
  // the row once the hidden group was skipped: with it at index 1, row 1 holds data 2.
  auto fill = [&](const CStringArray& names) {
    m_groups.ResetContent();
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
      if (names[i] != kHiddenGroup) m_groups.SetItemData(m_groups.AddString(SectionToGroupName(names[i])), (DWORD_PTR)i);
  };
  fill(sections);
  int found = FindPrefix(m_group, m_groups, TRUE);
  // A group asked for but absent from the first list is looked for among the installation's
  // sections, which then replace the whole content of the box.
  if (found < 0 && !m_group.IsEmpty()) {
    CStringArray defaults;
    // A null section asks for the names of the sections instead of the keys of one.
    if (ReadProfileSectionKeys(nullptr, defaults, GetReportTabIniPath()) && defaults.GetSize()) {
      fill(defaults);
      found = FindPrefix(m_group, m_groups, TRUE);
    }
  }
  if (found >= 0) {
    // The group typed may be the start of its name: the listed name is the group from here on.
    m_groups.SetCurSel(found);
    m_groups.GetLBText(found, m_group);
  } else if (m_groups.GetCount() > 0) {
    // With no match the first group is taken and m_group overwritten, so that box, list and a
    // later save speak of the same group.
    m_groups.SetCurSel(0);
    m_groups.GetLBText(0, m_group);
  }
}

TabEntry* CPakTabManageSet::NewRecord(const CString& definition, const CString& key) {
  auto* record = new TabEntry{definition, key};
  m_records.Add(record);
  return record;
}

TabEntry* CPakTabManageSet::RecordAt(int index) const {
  // Checked first because GetItemDataPtr reports a bad index as -1, which would come back as a
  // pointer that is not null.
  if (index < 0 || index >= m_list.GetCount()) return nullptr;
  return static_cast<TabEntry*>(m_list.GetItemDataPtr(index));
}

void CPakTabManageSet::ListTabs(const CStringArray& keys, const CStringArray& values) {
  // Counts accepted rows, so a value that does not parse leaves no gap: if the second of three
  // fails, the others get rows 0 and 1. Insertion starts at the top, so callers clear the list
  // beforehand.
  int next = 0;
  for (INT_PTR i = 0; i < keys.GetSize() && i < values.GetSize() && next < kMaxTabs; ++i) {
    ReportTabFields fields;
    if (!ParseReportTabValue(values[i], fields)) continue;
    const int at = m_list.InsertString(next++, ShownCaption(keys[i], fields));
    // The entry keeps the key as stored, while the row may show a market's name in its place;
    // SaveTabs needs the stored form.
    m_list.SetItemDataPtr(at, NewRecord(values[i], keys[i]));
  }
}

int CPakTabManageSet::LoadTabList() {
  m_list.ResetContent();
  CStringArray keys, values;
  if (m_mode != TABSET_INI) {
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) {
      CStringArray pieces;
      // An entry without "=" is dropped. The value is cut from the entry after the first "=", so
      // "a=b=c" gives the key "a" and the value "b=c".
      if (SplitStringByText(m_entries[i], "=", pieces) < 2) continue;
      keys.Add(pieces[0]);
      // A definition holding "=" itself keeps it.
      values.Add(CString(m_entries[i]).Mid(pieces[0].GetLength() + 1));
    }
  } else {
    ReadReportTabSection(GroupNameToSection(m_group), keys, values);
  }
  ListTabs(keys, values);
  return m_list.GetCount();
}

void CPakTabManageSet::BuildCategoryTree() {
  m_tree.DeleteAllItems();
  // The value becomes the item data that MakeTabDefinition later receives, so a new kind of item
  // must carry either its stock type or -1.
  auto add = [&](LPCSTR text, int value, HTREEITEM parent, int image = 0) {
    HTREEITEM item = m_tree.InsertItem(text, image, image, parent);
    m_tree.SetItemData(item, (DWORD_PTR)(INT_PTR)value);
    return item;
  };
  CPublicData* data = GetPublicData();
  CStringArray sectorFiles, userSectors;
  // Without public data the sector lists stay empty and the rest of the tree is still built.
  if (data) {
    data->GetBlockNames(BLOCK_NAMES_FILES, &sectorFiles, nullptr, nullptr);
    data->GetBlockNames(BLOCK_NAMES_USER, &userSectors, nullptr, nullptr);
  }
  HTREEITEM all = add("全部", -1, TVI_ROOT);
  HTREEITEM sectors = add("所有板块", -1, TVI_ROOT);
  HTREEITEM system = add("系统板块", -1, TVI_ROOT);
  HTREEITEM user = add("自选板块", -1, TVI_ROOT);
  add("自选板块", -1, all);
  add("系统板块", -1, all);
  CStringArray names;
  CDWordArray types;
  ListTabStockTypes(0, names, types);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) add(names[i], (int)types[i], all);
  for (INT_PTR i = 0; i < sectorFiles.GetSize(); ++i) add(sectorFiles[i], -1, all);
  add("自选板块", -1, sectors);
  add("系统板块", -1, sectors);
  for (INT_PTR i = 0; i < sectorFiles.GetSize(); ++i) add(sectorFiles[i], -1, sectors);
  CStringArray groups;
  ReadProfileSectionKeys(nullptr, groups, GetBlockDefPath());
  for (INT_PTR i = 0; i < groups.GetSize(); ++i) {
    // The user's sectors have a root of their own, filled from GetBlockNames, so their section is
    // not repeated under the system sectors.
    if (groups[i] == kUserSectorSection) continue;
    HTREEITEM group = add(groups[i], -1, system, 9);
    CStringArray keys;
    ReadProfileSectionKeys(groups[i], keys, GetBlockDefPath());
    for (INT_PTR j = 0; j < keys.GetSize(); ++j) add(keys[j], -1, group, 9);
  }
  for (INT_PTR i = 0; i < userSectors.GetSize(); ++i) add(userSectors[i], -1, user);
  for (const Category& c : kCategories) {
    HTREEITEM root = add(c.name, (int)(SHORT)c.code, TVI_ROOT);
    // Both arrays are emptied by the call, so they can be reused for each category.
    ListTabStockTypes(c.code, names, types);
    for (INT_PTR i = 0; i < names.GetSize(); ++i) add(names[i], (int)types[i], root);
  }
}

// TRUE means the caption is in the list and selected, whether it was added now or found there.
BOOL CPakTabManageSet::AddTreeItem(HTREEITEM item) {
  if (!item) return FALSE;
  const CString text = m_tree.GetItemText(item);
  // The category names are refused as top-level headings only; the same text deeper in the tree
  // can be added.
  if (!m_tree.GetParentItem(item))
    for (const Category& c : kCategories)
      if (text.CompareNoCase(c.name) == 0) return FALSE;
  if (text.CompareNoCase("所有板块") == 0 || text.CompareNoCase("板块分类") == 0) return FALSE;
  // A caption the bar cannot hold, or a list already full, is refused.
  if (text.IsEmpty() || text.GetLength() > kMaxTabName || m_list.GetCount() >= kMaxTabs) return FALSE;
  const int listed = FindPrefix(text, m_list, FALSE);
  if (listed >= 0) {
    m_list.SetCurSel(listed);
    return TRUE;
  }
  // The list box is unsorted, so the new tab goes to the end and the order the user arranged is
  // kept.
  const int at = m_list.AddString(text);
  // Brings a group just typed into m_group before the definition is built from it.
  UpdateData(TRUE);
  m_list.SetItemDataPtr(at, NewRecord(MakeTabDefinition(text, (int)(INT_PTR)m_tree.GetItemData(item), m_group), text));
  m_list.SetCurSel(at);
  return TRUE;
}

void CPakTabManageSet::OnAdd() { AddTreeItem(m_tree.GetSelectedItem()); }

void CPakTabManageSet::OnTreeDblClk(NMHDR*, LRESULT* result) {
  OnAdd();
  *result = 0;
}

void CPakTabManageSet::OnTreeFocus(NMHDR*, LRESULT* result) {
  if (CWnd* property = GetDlgItem(IDC_TAB_PROPERTY)) property->EnableWindow(FALSE);
  *result = 0;
}

void CPakTabManageSet::OnRemove() {
  const int i = m_list.GetCurSel();
  if (i < 0) return;
  m_list.DeleteString(i);
  const int n = m_list.GetCount();
  // i now names the row that followed the deleted one. From four rows, deleting row 1 selects row
  // 2, deleting row 2 selects row 2, and deleting the last selects row 2 as the new last. Deleting
  // the sole row passes -1, which clears the selection.
  m_list.SetCurSel(i + 1 < n ? i + 1 : i + 1 == n ? i : i - 1);
}

void CPakTabManageSet::OnRemoveAll() {
  if (m_list.GetCount() > 0) m_list.ResetContent();
}

BOOL MoveListItem(CListBox& list, BOOL up) {
  const int i = list.GetCurSel();
  const int j = up ? i - 1 : i + 1;
  // Without a selection i is -1 and moving down would give j = 0, so i needs its own test.
  if (i < 0 || j < 0 || j >= list.GetCount()) return FALSE;
  CString a, b;
  list.GetText(i, a);
  list.GetText(j, b);
  // The pointers are fetched before the swap because deleting a row loses its data and a new row
  // starts without any. Each delete is followed at once by an insert at the same place, so i and j
  // stay valid throughout.
  void* da = list.GetItemDataPtr(i);
  void* db = list.GetItemDataPtr(j);
  list.DeleteString(i);
  list.InsertString(i, b);
  list.SetItemDataPtr(i, db);
  list.DeleteString(j);
  list.InsertString(j, a);
  list.SetItemDataPtr(j, da);
  list.SetCurSel(j);
  return TRUE;
}

void CPakTabManageSet::MoveSelectedItem(BOOL up) { MoveListItem(m_list, up); }

void CPakTabManageSet::OnGroupChanged() {
  const int i = m_groups.GetCurSel();
  if (i < 0) return;
  // The text is taken from the list, since the edit part of the box still shows the old group when
  // this notification arrives.
  m_groups.GetLBText(i, m_group);
  // The rows are rebuilt, so changes to them that were not saved are gone.
  LoadTabList();
}

void CPakTabManageSet::OnTabProperty() {
  UpdateData(TRUE);
  const int i = m_list.GetCurSel();
  if (i < 0) {
    MessageBox("请选择要设置的Tab", "提示", MB_OK);
    return;
  }
  PakTabPropertySet property(this);
  m_list.GetText(i, property.m_caption);
  if (property.DoModal() != IDOK) return;
  // Just the definition is replaced; the row keeps its caption and the entry its key.
  if (TabEntry* record = RecordAt(i)) record->definition = property.m_definition;
}

void CPakTabManageSet::OnRestore() {
  if (m_mode == TABSET_MENU) {
    const int i = m_groups.GetCurSel();
    if (i < 0) return;
    CString name;
    m_groups.GetLBText(i, name);
    // A null value deletes the key, and it does so in the file right away; cancelling the dialog
    // does not bring the menu back.
    WriteProfileStringValue(m_section, name, nullptr, m_file);
    m_groups.DeleteString(i);
    return;
  }
  if (m_groups.GetCurSel() < 0) return;
  m_list.ResetContent();
  CStringArray keys, values;
  // The rows come from the defaults, but the user's file keeps its section until the dialog is
  // confirmed.
  ReadDefaultReportTabSection(GroupNameToSection(m_group), keys, values);
  ListTabs(keys, values);
}

BOOL CPakTabManageSet::AddGroupNamed(const CString& typed) {
  CString name = typed;
  name.Trim();
  // The name becomes a section of the user's file: one that would break its lines is refused.
  if (name.IsEmpty() || name.GetLength() > kMaxTabName || name.FindOneOf("[]=;\r\n") >= 0) return FALSE;
  // A listed group that begins with the typed text is taken instead of a new one; m_group then
  // receives its full name.
  int at = FindPrefix(name, m_groups, TRUE);
  if (at < 0) at = m_groups.AddString(name);
  m_groups.SetCurSel(at);
  m_groups.GetLBText(at, m_group);
  LoadTabList();
  return TRUE;
}

void CPakTabManageSet::OnNewGroup() {
  if (m_mode != TABSET_INI) return;
  CNewTabDlg ask(this);
  if (ask.DoModal() != IDOK) return;
  if (!AddGroupNamed(ask.m_strName)) MessageBox("名称不能为空，也不能含有 [ ] = ; 或换行。", "提示", MB_OK);
}

BOOL CPakTabManageSet::SaveTabs() {
  // Outside ini mode the rows are written back to m_entries in the form LoadTabList splits, and
  // nothing goes to a file.
  if (m_mode != TABSET_INI) {
    m_entries.RemoveAll();
    for (int i = 0; i < m_list.GetCount(); ++i)
      if (TabEntry* record = RecordAt(i)) {
        CString text, line;
        m_list.GetText(i, text);
        line.Format("%s=%s", (LPCSTR)text, (LPCSTR)record->definition);
        m_entries.Add(line);
      }
    return TRUE;
  }
  // Ini mode: the group's whole section in one write, so a failure leaves the old one in place.
  const CString section = GroupNameToSection(m_group);
  // FALSE leads OnOK to report the failure and keep the dialog open.
  if (section.IsEmpty() || section == kHiddenGroup) return FALSE;
  CStringArray keys, values;
  for (int i = 0; i < m_list.GetCount(); ++i) {
    TabEntry* record = RecordAt(i);
    if (!record || record->definition.IsEmpty()) continue;
    CString text;
    m_list.GetText(i, text);
    // A "市场名" caption keeps its placeholder key, so it follows the market's names.
    const CString key = record->key.Find("市场名") >= 0 ? record->key : text;
    // Ini keys are compared without case, so of two rows "A" and "a" one key remains: the first
    // one's place and spelling with the later one's definition.
    int same = -1;
    for (INT_PTR k = 0; k < keys.GetSize(); ++k)
      if (keys[k].CompareNoCase(key) == 0) same = (int)k;
    if (same >= 0) {
      values[same] = record->definition;
    } else {
      keys.Add(key);
      values.Add(record->definition);
    }
  }
  // WritePrivateProfileSection takes zero-terminated pairs closed by one more zero: a=1 and b=2
  // become "a=1\0b=2\0\0". With no rows the section ends up without keys, and the installation's
  // section is then read in its place.
  std::string block;
  for (INT_PTR k = 0; k < keys.GetSize(); ++k) {
    block += (LPCSTR)keys[k];
    block += '=';
    block += (LPCSTR)values[k];
    block += '\0';
  }
  block += '\0';
  return ::WritePrivateProfileSection(section, block.data(), GetReportTabUsrIniPath());
}

void CPakTabManageSet::OnOK() {
  UpdateData(TRUE);
  if (m_mode == TABSET_MENU) {
    SaveTabs();
    CNewTabDlg ask(this);
    // Cancelling the name leaves the dialog open with its rows, and nothing is written.
    if (ask.DoModal() != IDOK || ask.m_strName.IsEmpty()) return;
    CString value;
    // The entries are joined into one value with a "|" after each, the last included: two tabs
    // give "a=x|b=y|".
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) value += m_entries[i] + "|";
    WriteProfileStringValue(m_section, ask.m_strName, value, m_file);
    // Menu mode does not close on success; list and entries are cleared for the next menu.
    m_list.ResetContent();
    m_groups.AddString(ask.m_strName);
    m_entries.RemoveAll();
    return;
  }
  if (!SaveTabs()) {
    MessageBox("TAB页保存失败，原有设置未改动。", "提示", MB_OK);
    return;
  }
  EndDialog(IDOK);
}
