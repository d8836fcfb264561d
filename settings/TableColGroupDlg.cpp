/*
 * Runs one dialog class over four templates: stored column groups, ranking menu entries, the two
 * star-field axes and the related pages of a page. Rows are copied from an available list to a
 * chosen list and carry their column or page id as item data; an asterisk marks available rows
 * that are already chosen. The template id in g_nTableColGroupTemplate selects the variant at each
 * step. FillFieldList loads the lists, the chosen one first because the marks depend on it. OnOK
 * writes to the group file or the profile, or, for related pages, leaves an id list that
 * RunRelatedPagesDialog saves.
 */
#include "settings/TableColGroupDlg.h"

#include "pages/PageFrameLink.h"
#include "pages/PageSettings.h"

#include <vector>

#include "chartbase/SettingsFiles.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "grid/table/ColumnCatalogue.h"
#include "pageframe/HostRoles.h"
#include "settings/ColumnFormatDlg.h"
#include "settings/DlgPublicInput.h"
#include "win32/Dialogs.h"

// The kind of the dialog constructed or initialised last, shared by the whole process. The
// handlers branch on it rather than on m_templateId, so two of these dialogs with different
// templates must not be in use at once.
UINT g_nTableColGroupTemplate = IDD_TABLE_COL_GROUP;

namespace {

constexpr DWORD kFieldList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kButton = WS_TABSTOP;

// The parts every template shares: the catalogue group, both lists and the buttons between them,
// placed `top` units lower in the templates with a row above them.
void AddCommonItems(std::vector<platform::DialogItem>& items, short top) {
  // The lists end at top + 160, so a template's own controls below them must start there or lower:
  // with top 6 that is 166, and the ranking template's first edit field sits at 168.
  const short y = top;
  items.push_back({WC_STATIC, -1, 8, (short)(y + 2), 70, 10, SS_LEFT, "可用字段选自(&T):"});
  items.push_back({WC_COMBOBOX, IDC_COLGROUP_CATALOGUE, 80, y, 110, 160, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""});
  items.push_back({WC_STATIC, -1, 8, (short)(y + 18), 100, 10, SS_LEFT, "可用字段(&V):"});
  items.push_back({WC_LISTBOX, IDC_COLGROUP_AVAILABLE, 8, (short)(y + 30), 120, 130, kFieldList, ""});
  items.push_back({WC_BUTTON, IDC_COLGROUP_ADD, 134, (short)(y + 36), 62, 14, kButton, "添加(&A) ->"});
  items.push_back({WC_BUTTON, IDC_COLGROUP_ADD_ALL, 134, (short)(y + 54), 62, 14, kButton, "全部添加(&B)->"});
  items.push_back({WC_BUTTON, IDC_COLGROUP_REMOVE, 134, (short)(y + 78), 62, 14, kButton, "<- 删除"});
  items.push_back({WC_BUTTON, IDC_COLGROUP_REMOVE_ALL, 134, (short)(y + 96), 62, 14, kButton, "<- 全部删除"});
  items.push_back({WC_STATIC, -1, 202, (short)(y + 18), 100, 10, SS_LEFT, "显示字段(&S):"});
  items.push_back({WC_LISTBOX, IDC_COLGROUP_CHOSEN, 202, (short)(y + 30), 120, 130, kFieldList, ""});
  items.push_back({WC_BUTTON, IDC_COLGROUP_UP, 134, (short)(y + 120), 30, 14, kButton, "上移(&U)"});
  items.push_back({WC_BUTTON, IDC_COLGROUP_DOWN, 166, (short)(y + 120), 30, 14, kButton, "下移(&D)"});
}

// Registers the four templates together on the first call, so testing for one id is enough, and
// hands the id back for the base constructor.
UINT RegisterColGroupTemplates(UINT id) {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_TABLE_COL_GROUP))) {
    // Static, because the templates registered below point into these vectors. The items must be
    // complete before data() is taken; a later push_back could move them and leave a template with
    // a stale pointer.
    static std::vector<platform::DialogItem> groups, ranking, star, related;
    groups.push_back({WC_STATIC, -1, 8, 8, 60, 10, SS_LEFT, "字段分组(&G):"});
    groups.push_back({WC_COMBOBOX, IDC_COLGROUP_GROUPS, 70, 6, 120, 120, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, ""});
    groups.push_back({WC_BUTTON, IDC_COLGROUP_SAVE, 196, 5, 38, 14, kButton, "保存(&V)"});
    groups.push_back({WC_BUTTON, IDC_COLGROUP_SAVE_AS, 238, 5, 46, 14, kButton, "另存为(&S)..."});
    groups.push_back({WC_BUTTON, IDC_COLGROUP_DELETE, 288, 5, 34, 14, kButton, "删除(&E)"});
    AddCommonItems(groups, 26);
    groups.push_back({WC_BUTTON, IDC_COLGROUP_NEW_FIELD, 134, 172, 62, 14, kButton | WS_DISABLED, "新建字段(&N)"});
    groups.push_back({WC_BUTTON, IDC_COLGROUP_DELETE_FIELD, 134, 190, 62, 14, kButton | WS_DISABLED, "删除字段(&L)"});
    groups.push_back({WC_BUTTON, IDC_COLGROUP_PROPERTIES, 8, 210, 62, 14, kButton, "字段属性(&P)"});
    groups.push_back({WC_BUTTON, IDOK, 216, 210, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"});
    groups.push_back({WC_BUTTON, IDCANCEL, 272, 210, 50, 14, kButton, "取消"});
    // The new and delete field buttons are shown only while the custom group is listed.
    groups[groups.size() - 5].style &= ~WS_VISIBLE;

    AddCommonItems(ranking, 6);
    ranking.push_back({WC_STATIC, -1, 202, 170, 16, 10, SS_LEFT, "降:"});
    ranking.push_back({WC_EDIT, IDC_COLGROUP_DESCENDING, 218, 168, 104, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""});
    ranking.push_back({WC_STATIC, -1, 202, 186, 16, 10, SS_LEFT, "升:"});
    ranking.push_back({WC_EDIT, IDC_COLGROUP_ASCENDING, 218, 184, 104, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""});
    ranking.push_back({WC_BUTTON, IDOK, 216, 206, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"});
    ranking.push_back({WC_BUTTON, IDCANCEL, 272, 206, 50, 14, kButton, "取消"});

    related.push_back({WC_STATIC, -1, 8, 8, 100, 10, SS_LEFT, "可用页面:"});
    related.push_back({WC_LISTBOX, IDC_COLGROUP_AVAILABLE, 8, 20, 120, 130, kFieldList, ""});
    related.push_back({WC_BUTTON, IDC_COLGROUP_ADD, 134, 26, 62, 14, kButton, "添加(&A) ->"});
    related.push_back({WC_BUTTON, IDC_COLGROUP_ADD_ALL, 134, 44, 62, 14, kButton, "全部添加(&B)->"});
    related.push_back({WC_BUTTON, IDC_COLGROUP_REMOVE, 134, 68, 62, 14, kButton, "<- 删除"});
    related.push_back({WC_BUTTON, IDC_COLGROUP_REMOVE_ALL, 134, 86, 62, 14, kButton, "<- 全部删除"});
    related.push_back({WC_BUTTON, IDC_COLGROUP_UP, 134, 110, 30, 14, kButton, "上移(&U)"});
    related.push_back({WC_BUTTON, IDC_COLGROUP_DOWN, 166, 110, 30, 14, kButton, "下移(&D)"});
    related.push_back({WC_STATIC, -1, 202, 8, 100, 10, SS_LEFT, "已关联的页面:"});
    related.push_back({WC_LISTBOX, IDC_COLGROUP_CHOSEN, 202, 20, 120, 130, kFieldList, ""});
    related.push_back({WC_BUTTON, IDOK, 216, 158, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"});
    related.push_back({WC_BUTTON, IDCANCEL, 272, 158, 50, 14, kButton, "取消"});

    star.push_back({WC_BUTTON, IDC_COLGROUP_AXIS_X, 8, 6, 80, 12, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, "设置&X轴选项"});
    star.push_back({WC_BUTTON, IDC_COLGROUP_AXIS_Y, 96, 6, 80, 12, BS_AUTORADIOBUTTON, "设置&Y轴选项"});
    AddCommonItems(star, 24);
    star.push_back({WC_BUTTON, IDOK, 216, 190, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, "确定"});
    star.push_back({WC_BUTTON, IDCANCEL, 272, 190, 50, 14, kButton, "取消"});

    constexpr DWORD kStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER;
    static platform::DialogTemplate templates[] = {
        {IDD_TABLE_COL_GROUP, kStyle, 0, 0, 330, 230, "显示字段", groups.data(), (int)groups.size(), "宋体", 9},
        {IDD_RANKING_MENU_ITEMS, kStyle, 0, 0, 330, 226, "显示字段", ranking.data(), (int)ranking.size(), "宋体", 9},
        {IDD_STAR_FIELD_AXES, kStyle, 0, 0, 330, 210, "选项", star.data(), (int)star.size(), "宋体", 9},
        {IDD_RELATED_PAGES, kStyle, 0, 0, 330, 180, "请给\" %s \"设定关联页面", related.data(), (int)related.size(),
         "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return id;
}

CString GroupFile() { return GetSpecialPath(SF_SETTING) + "TableColGroup.cfg"; }
CString ProfileFile() { return GetProfileIniPath(); }

// Groups that may not be saved empty: SaveGroup skips such a write and OnOK refuses to close.
BOOL IsSystemGroup(const CString& name) { return name == "股票" || name == "期货" || name == "财务"; }

// The fields the star-field axes cannot take.
BOOL IsStarFieldExcluded(int id) {
  return id == 10047 || id == 10058 || id == 10068 || (id >= 10073 && id <= 10075) || id == 10125;
}
// The columns the ranking menu cannot rank by.
BOOL IsRankingExcluded(int id) {
  // Applied when the ranking dialog is confirmed, not while the available list is filled: such a
  // column can be added, but OkRankingMenu drops its row.
  static const int kIds[] = {10047, 10058, 10073, 10075, 10074, 11080, 11081, 10152, 10153, 10125};
  for (int excluded : kIds)
    if (excluded == id) return TRUE;
  return FALSE;
}

CString CaptionOf(int id) {
  CQvColumnDef* entry = GetColumnDefinition(id);
  return entry ? entry->m_caption : CString();
}

// Copies at most 31 bytes and takes null as empty. Clearing the whole field also matters because
// records are written as raw bytes: no remains of a longer earlier name reach the profile.
void CopyName(char (&to)[32], LPCSTR from) {
  // Kept with its terminating zero, so a reader never runs past the field.
  memset(to, 0, sizeof to);
  strncpy(to, from ? from : "", sizeof to - 1);
}

}  // namespace

// One cache for all instances, keyed by column id and owner of its records. It keeps the names
// typed for one row while other rows are selected.
CMap<int, int, RankingMenuItem*, RankingMenuItem*>& CTableColGroupDlg::RankingCache() {
  static CMap<int, int, RankingMenuItem*, RankingMenuItem*> cache;
  return cache;
}

void CTableColGroupDlg::ClearRankingCache() {
  auto& cache = RankingCache();
  int id;
  RankingMenuItem* item;
  // GetNextAssoc moves pos on before the record is deleted; RemoveAll then drops the pointers,
  // which are dangling by that time.
  for (POSITION pos = cache.GetStartPosition(); pos;) {
    cache.GetNextAssoc(pos, id, item);
    delete item;
  }
  cache.RemoveAll();
}

CTableColGroupDlg::CTableColGroupDlg(CWnd* parent, UINT templateId)
    : CTevBaseDialog(RegisterColGroupTemplates(templateId), parent), m_templateId(templateId) {
  g_nTableColGroupTemplate = templateId;
}

// Edits of a cancelled dialog do not outlive it.
CTableColGroupDlg::~CTableColGroupDlg() { ClearRankingCache(); }

// Takes off one trailing asterisk: "ABC*" gives "ABC", and "ABC" stays as it is. Needed before an
// available row is compared with the chosen list, whose rows are added without the mark.
CString CTableColGroupDlg::FieldName(const CString& row) {
  CString name = row;
  if (!name.IsEmpty() && name[name.GetLength() - 1] == '*') name = name.Left(name.GetLength() - 1);
  return name;
}

// Must be called before DoModal, since OnInitDialog fills the lists from these copies. names and
// ids run in parallel; related holds page ids in display order.
void CTableColGroupDlg::SetRelatedPages(LPCSTR ownerName, int ownerId, const CStringArray& names,
                                        const CDWordArray& ids, const CDWordArray& related) {
  m_ownerName = ownerName ? ownerName : "";
  m_ownerId = ownerId;
  m_pageNames.Copy(names);
  m_pageIds.Copy(ids);
  m_related.Copy(related);
}

BOOL CTableColGroupDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // Set again, because another of these dialogs may have been constructed since this one.
  g_nTableColGroupTemplate = m_templateId;
  const UINT kind = g_nTableColGroupTemplate;
  if (kind == IDD_RELATED_PAGES) {
    CString caption;
    GetWindowText(caption);
    CString text;
    // The template's caption contains a %s and serves as the format string for the owner's name.
    text.Format(caption, (LPCSTR)m_ownerName);
    SetWindowText(text);
    m_chosen.SubclassDlgItem(IDC_COLGROUP_CHOSEN, this);
    m_available.SubclassDlgItem(IDC_COLGROUP_AVAILABLE, this);
    // The chosen list goes first: an available page gets its mark by being looked up there.
    FillFieldList(FILL_RELATED_PAGES, m_chosen, nullptr, nullptr);
    FillFieldList(FILL_RELATED_PAGES, m_available, nullptr, nullptr);
    return TRUE;
  }
  if (kind == IDD_TABLE_COL_GROUP) m_groups.SubclassDlgItem(IDC_COLGROUP_GROUPS, this);
  m_catalogue.SubclassDlgItem(IDC_COLGROUP_CATALOGUE, this);
  m_chosen.SubclassDlgItem(IDC_COLGROUP_CHOSEN, this);
  m_available.SubclassDlgItem(IDC_COLGROUP_AVAILABLE, this);

  BuildColumnCatalogue();
  CStringArray names;
  GetColumnGroupNames(names);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    CQvColumnGroup* group = FindColumnGroup(names[i]);
    if (!group || names[i] == "明细表" || group->GetKind() == CQvColumnGroup::KIND_INTERNAL) continue;
    if (kind == IDD_STAR_FIELD_AXES && names[i] != "股票行情字段" && names[i] != "股票扩展行情" &&
        names[i] != "股本数据" && names[i] != "财务数据")
      continue;
    m_catalogue.AddString(names[i]);
  }

  if (kind == IDD_TABLE_COL_GROUP) {
    CStringArray stored;
    GetTemplateNames(stored, 4);
    for (INT_PTR i = 0; i < stored.GetSize(); ++i) m_groups.AddString(stored[i]);
    // A current group missing from the combo box is put into its edit field instead, so it can
    // still be saved under that name.
    const int at = m_currentGroup.IsEmpty() ? CB_ERR : m_groups.FindStringExact(-1, m_currentGroup);
    if (at != CB_ERR) m_groups.SetCurSel(at);
    else if (!m_currentGroup.IsEmpty()) m_groups.SetWindowText(m_currentGroup);
    FillFieldList(FILL_STORED_GROUP, m_chosen, m_currentGroup, nullptr);
  } else if (kind == IDD_RANKING_MENU_ITEMS) {
    FillFieldList(FILL_RANKING_ITEMS, m_chosen, nullptr, nullptr);
    // No row owns the edit fields yet. With -1 here OnChosenSelection stores nothing and only
    // loads the names of the selected row.
    m_rankingRow = -1;
    OnChosenSelection();
  } else if (kind == IDD_STAR_FIELD_AXES) {
    ShowAxis(IsDlgButtonChecked(IDC_COLGROUP_AXIS_Y) ? 1 : 0);
  }
  // The available list is filled last, when the chosen list is complete and the marks come out
  // right. Without the quotes group the first entry is taken.
  const int quotes = m_catalogue.FindStringExact(-1, "股票行情字段");
  m_catalogue.SetCurSel(quotes != CB_ERR ? quotes : 0);
  ShowCatalogueGroup();
  return TRUE;
}

void CTableColGroupDlg::ReadStoredGroup(LPCSTR name, CDWordArray& ids) {
  ids.RemoveAll();
  CStringArray values;
  if (!name || !*name || !ReadProfileSectionValues(name, values, GroupFile())) return;
  // Ids keep the order of the section and the keys play no part: "0=10058" yields 10058. A value
  // that atoi turns into 0 is dropped.
  for (INT_PTR i = 0; i < values.GetSize(); ++i)
    if (const int id = atoi(values[i])) ids.Add((DWORD)id);
}

// Empties the list, fills it from the source that mode names and returns the row count. The item
// data holds the id, which is what saving reads; the text serves display and finding rows by name.
int CTableColGroupDlg::FillFieldList(int mode, CListBox& list, LPCSTR group, LPCSTR select) {
  list.ResetContent();
  const UINT kind = g_nTableColGroupTemplate;
  auto addRow = [&](int id, const CString& name) {
    CString text = name;
    // A field to choose that is already chosen carries a mark.
    if (&list == &m_available && ::IsWindow(m_chosen.m_hWnd) && FindChosen(name) >= 0) text += "*";
    const int row = list.AddString(text);
    if (row >= 0) list.SetItemData(row, (DWORD_PTR)id);
  };
  if (mode == FILL_STORED_GROUP) {
    CDWordArray ids;
    ReadStoredGroup(group, ids);
    // Ids the catalogue does not know are skipped, so a later save writes the group without them.
    for (INT_PTR i = 0; i < ids.GetSize(); ++i)
      if (IsColumnInCatalogue((int)ids[i])) addRow((int)ids[i], CaptionOf((int)ids[i]));
  } else if (mode == FILL_CATALOGUE_GROUP) {
    CQvColumnGroup* columns = FindColumnGroup(group);
    for (INT_PTR i = 0; columns && i < columns->m_ids.GetSize(); ++i) {
      const int id = columns->m_ids[i];
      CQvColumnDef* entry = nullptr;
      if (!columns->Lookup(id, entry) || !entry || entry->m_caption.IsEmpty()) continue;
      if (kind == IDD_STAR_FIELD_AXES && IsStarFieldExcluded(id)) continue;
      addRow(id, entry->m_caption);
    }
  } else if (mode == FILL_RELATED_PAGES) {
    // The chosen list in the relation's order; the available list every page but the owner.
    auto nameOf = [&](DWORD id) -> CString {
      for (INT_PTR i = 0; i < m_pageIds.GetSize() && i < m_pageNames.GetSize(); ++i)
        if (m_pageIds[i] == id) return m_pageNames[i];
      return CString();
    };
    if (&list == &m_chosen) {
      // Leaves out pages without a name, the owner itself and names already listed: a stored
      // relation 5, 7, 5 between known pages shows two rows.
      for (INT_PTR i = 0; i < m_related.GetSize(); ++i) {
        const CString name = nameOf(m_related[i]);
        if (!name.IsEmpty() && (int)m_related[i] != m_ownerId && FindChosen(name) < 0) addRow((int)m_related[i], name);
      }
    } else {
      for (INT_PTR i = 0; i < m_pageIds.GetSize() && i < m_pageNames.GetSize(); ++i)
        if ((int)m_pageIds[i] != m_ownerId) addRow((int)m_pageIds[i], m_pageNames[i]);
    }
  } else if (mode == FILL_RANKING_ITEMS) {
    CStringArray keys;
    ReadProfileSectionKeys("排名菜单项目", keys, ProfileFile());
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
      RankingMenuItem record{};
      // The record is the raw bytes that OkRankingMenu wrote, so changing the layout of
      // RankingMenuItem changes how stored entries are read.
      if (ReadProfileBinary("排名菜单项目", keys[i], &record, sizeof record, ProfileFile()) <= 0) continue;
      if (!IsColumnInCatalogue(record.columnId)) continue;
      // Bytes from a file need not contain a terminator, so the last of the 32 is forced to zero
      // before the names are used as strings.
      record.firstName[31] = record.secondName[31] = 0;
      RankingMenuItem* cached = nullptr;
      if (!RankingCache().Lookup(record.columnId, cached)) RankingCache().SetAt(record.columnId, cached = new RankingMenuItem);
      *cached = record;
      addRow(record.columnId, CaptionOf(record.columnId));
    }
  }
  // select is compared with the whole row text, mark included. Without a match the first row is
  // selected, and an empty list gets no selection.
  int selected = -1;
  if (select && *select)
    for (int i = 0; i < list.GetCount() && selected < 0; ++i) {
      CString text;
      list.GetText(i, text);
      if (text == select) selected = i;
    }
  if (selected < 0 && list.GetCount() > 0) selected = 0;
  if (selected >= 0) list.SetCurSel(selected);
  return list.GetCount();
}

// Matches the caption exactly, case included, and returns the first hit or -1.
int CTableColGroupDlg::FindChosen(const CString& name) {
  for (int i = 0; i < m_chosen.GetCount(); ++i) {
    CString text;
    m_chosen.GetText(i, text);
    if (text == name) return i;
  }
  return -1;
}

// A list box cannot change a row's text in place, so the first matching row is deleted and
// inserted again at the same index. That loses its item data and perhaps the selection, so both
// are read beforehand and put back.
void CTableColGroupDlg::MarkAvailable(const CString& name, BOOL chosen) {
  for (int i = 0; i < m_available.GetCount(); ++i) {
    CString text;
    m_available.GetText(i, text);
    if (FieldName(text) != name) continue;
    const DWORD_PTR data = m_available.GetItemData(i);
    const int selected = m_available.GetCurSel();
    m_available.DeleteString(i);
    m_available.InsertString(i, chosen ? name + "*" : name);
    m_available.SetItemData(i, data);
    if (selected >= 0) m_available.SetCurSel(selected);
    return;
  }
}

// The chosen list is searched by name, so adding a row twice selects the existing entry instead of
// making a second one. The selection in the available list moves one down, which lets repeated
// adding walk through it; on the last row it stays.
void CTableColGroupDlg::AddRow(int row) {
  if (row < 0 || row >= m_available.GetCount()) return;
  CString text;
  m_available.GetText(row, text);
  const CString name = FieldName(text);
  const DWORD_PTR id = m_available.GetItemData(row);
  m_available.DeleteString(row);
  m_available.InsertString(row, name + "*");
  m_available.SetItemData(row, id);
  m_available.SetCurSel(row + 1 < m_available.GetCount() ? row + 1 : row);
  int chosen = FindChosen(name);
  if (chosen < 0) {
    chosen = m_chosen.AddString(name);
    m_chosen.SetItemData(chosen, id);
  }
  m_chosen.SetCurSel(chosen);
}

void CTableColGroupDlg::AddSelected() {
  // An axis has kStarFieldPlaces places in m_axisFields, so additions stop at that count; the
  // other variants have no limit here.
  if (g_nTableColGroupTemplate == IDD_STAR_FIELD_AXES && m_chosen.GetCount() >= kStarFieldPlaces) {
    Host<CDialogHost>().Ask("已超过可设置选项的最大数目，建议您删除一些不常用的选项", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  AddRow(m_available.GetCurSel());
}

void CTableColGroupDlg::AddAll() {
  // AddRow replaces a row in place, so the count does not change during the loop. The limit is
  // tested before each row: the rows that fit are added and the rest left.
  for (int i = 0; i < m_available.GetCount(); ++i) {
    if (g_nTableColGroupTemplate == IDD_STAR_FIELD_AXES && m_chosen.GetCount() >= kStarFieldPlaces) {
      Host<CDialogHost>().Ask("已超过可设置选项的最大数目，建议您删除一些不常用的选项", "提示", MB_OK | MB_ICONWARNING);
      return;
    }
    AddRow(i);
  }
}

void CTableColGroupDlg::RemoveRow(int row) {
  if (row < 0 || row >= m_chosen.GetCount()) return;
  if (g_nTableColGroupTemplate == IDD_RANKING_MENU_ITEMS) {
    // The typed names belong to a row index that the deletion below may shift. They are stored
    // first, and -1 then cuts the link between the edit fields and the list.
    StoreRankingEdits();
    m_rankingRow = -1;
  }
  CString name;
  m_chosen.GetText(row, name);
  m_chosen.DeleteString(row);
  // The row that moves up takes the selection, or else the new last one: with three rows, deleting
  // index 2 selects index 1.
  if (m_chosen.GetCount() > 0) m_chosen.SetCurSel(row < m_chosen.GetCount() ? row : row - 1);
  MarkAvailable(name, FALSE);
}

void CTableColGroupDlg::RemoveSelected() {
  RemoveRow(m_chosen.GetCurSel());
  // Win32 sends no LBN_SELCHANGE for a selection set by code, so the names of the newly selected
  // row are loaded by a direct call.
  if (g_nTableColGroupTemplate == IDD_RANKING_MENU_ITEMS) OnChosenSelection();
}

// Each RemoveRow(0) shortens the list by one, which ends the loop, and clears that row's mark.
void CTableColGroupDlg::RemoveAll() {
  while (m_chosen.GetCount() > 0) RemoveRow(0);
}

// Inserting at the target index after the deletion works in both directions: in A, B, C, moving
// index 0 by 1 first leaves B, C, and A inserted at 1 gives B, A, C.
void CTableColGroupDlg::MoveSelected(int step) {
  const int row = m_chosen.GetCurSel();
  const int other = row + step;
  if (row < 0 || other < 0 || other >= m_chosen.GetCount()) return;
  CString text;
  m_chosen.GetText(row, text);
  const DWORD_PTR data = m_chosen.GetItemData(row);
  m_chosen.DeleteString(row);
  m_chosen.InsertString(other, text);
  m_chosen.SetItemData(other, data);
  m_chosen.SetCurSel(other);
  // The text in the edit fields still belongs to the moved entry, so the remembered index moves
  // with it.
  if (g_nTableColGroupTemplate == IDD_RANKING_MENU_ITEMS) m_rankingRow = other;
}

// Listing the group again also recomputes the marks, so this is called after the chosen list has
// been reloaded.
void CTableColGroupDlg::ShowCatalogueGroup() {
  CString name;
  const int at = m_catalogue.GetCurSel();
  if (at >= 0) m_catalogue.GetLBText(at, name);
  FillFieldList(FILL_CATALOGUE_GROUP, m_available, name, nullptr);
  UpdateFieldButtons();
}

void CTableColGroupDlg::UpdateFieldButtons() {
  if (g_nTableColGroupTemplate != IDD_TABLE_COL_GROUP) return;
  CString name;
  if (m_catalogue.GetCurSel() >= 0) m_catalogue.GetLBText(m_catalogue.GetCurSel(), name);
  // Both buttons belong to the custom group and are hidden for others. Deleting also needs a
  // selected available row, so this runs again at each selection change in that list.
  const BOOL custom = name == "自定义";
  for (UINT id : {IDC_COLGROUP_NEW_FIELD, IDC_COLGROUP_DELETE_FIELD})
    if (CWnd* button = GetDlgItem(id)) button->ShowWindow(custom ? SW_SHOW : SW_HIDE);
  // A new field needs the formula chooser, which this dialog does not reach.
  if (CWnd* button = GetDlgItem(IDC_COLGROUP_NEW_FIELD)) button->EnableWindow(FALSE);
  if (CWnd* button = GetDlgItem(IDC_COLGROUP_DELETE_FIELD)) button->EnableWindow(custom && m_available.GetCurSel() >= 0);
}

// Reloads the chosen list from the file, so unsaved changes to the group shown before are dropped.
void CTableColGroupDlg::ShowStoredGroup() {
  const int at = m_groups.GetCurSel();
  if (at < 0) return;
  m_groups.GetLBText(at, m_currentGroup);
  FillFieldList(FILL_STORED_GROUP, m_chosen, m_currentGroup, nullptr);
  ShowCatalogueGroup();
}

BOOL CTableColGroupDlg::WriteStoredGroup(LPCSTR name) {
  // The group is replaced in one write of its section.
  std::string section;
  // Builds the block WritePrivateProfileSection expects: each key=value ends in a zero and one
  // more zero closes the block. Two rows give "0=10058", zero, "1=10047", zero, zero. The keys are
  // row numbers, so the file keeps the list order.
  for (int i = 0; i < m_chosen.GetCount(); ++i) {
    char line[32];
    snprintf(line, sizeof line, "%i=%i", i, (int)m_chosen.GetItemData(i));
    section.append(line).push_back('\0');
  }
  section.push_back('\0');
  const CString file = GroupFile();
  ::WritePrivateProfileString(name, nullptr, nullptr, file);
  // The old section is already deleted, so for an empty list nothing is left to write and the
  // result is TRUE.
  return m_chosen.GetCount() == 0 || ::WritePrivateProfileSection(name, section.data(), file);
}

// Takes the name from the edit field, so a typed name starts a new section. A blank name or an
// empty system group writes nothing.
void CTableColGroupDlg::SaveGroup() {
  CString name;
  m_groups.GetWindowText(name);
  name.Trim();
  if (name.IsEmpty()) return;
  if (IsSystemGroup(name) && m_chosen.GetCount() == 0) return;
  WriteStoredGroup(name);
  m_currentGroup = name;
}

void CTableColGroupDlg::SaveGroupAs() {
  if (m_chosen.GetCount() > 0) {
    // A group starts with the code and the name, in this order.
    static const int kHead[] = {10058, 10047};
    // For the ids 10047, X, 10058, place 0 finds 10058 at index 2, deletes it and inserts it at 0,
    // giving 10058, 10047, X; place 1 then finds 10047 where it belongs. A missing column has row
    // -1 and is simply inserted.
    for (int place = 0; place < 2; ++place) {
      const CString caption = CaptionOf(kHead[place]);
      int row = -1;
      for (int i = 0; i < m_chosen.GetCount() && row < 0; ++i)
        if ((int)m_chosen.GetItemData(i) == kHead[place]) row = i;
      if (row == place) continue;
      if (row > 0) m_chosen.DeleteString(row);
      m_chosen.InsertString(place, caption);
      m_chosen.SetItemData(place, (DWORD_PTR)kHead[place]);
    }
  }
  const CString name = PublicInputBox("字段分组另存为...", "输入字段分组名称:", nullptr, nullptr, 0, this);
  if (name.IsEmpty()) return;
  int at = -1;
  for (int i = 0; i < m_groups.GetCount() && at < 0; ++i) {
    CString text;
    m_groups.GetLBText(i, text);
    // Section names of an ini file ignore case, so a name differing only in case means the
    // existing group: its listed spelling is kept and its contents are replaced.
    if (text.CompareNoCase(name) == 0) at = i;
  }
  if (at < 0) at = m_groups.AddString(name);
  m_groups.SetCurSel(at);
  m_groups.GetLBText(at, m_currentGroup);
  WriteStoredGroup(m_currentGroup);
  FillFieldList(FILL_STORED_GROUP, m_chosen, m_currentGroup, nullptr);
  ShowCatalogueGroup();
}

void CTableColGroupDlg::DeleteGroup() {
  const int at = m_groups.GetCurSel();
  if (at < 0) return;
  CString name;
  m_groups.GetLBText(at, name);
  CString question;
  question.Format("您确定删除命名为:\"%s\"的字段分组吗？", (LPCSTR)name);
  if (Host<CDialogHost>().Ask(question, "提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  m_groups.DeleteString(at);
  ::WritePrivateProfileString(name, nullptr, nullptr, GroupFile());
  if (m_groups.GetCount() > 0) {
    // The following group takes the deleted one's place, or the new last one if the end was
    // deleted. SetCurSel sends no notification, so its columns are loaded by a direct call.
    m_groups.SetCurSel(at < m_groups.GetCount() ? at : at - 1);
    ShowStoredGroup();
  } else {
    m_currentGroup.Empty();
    m_groups.SetWindowText("");
    m_chosen.ResetContent();
    ShowCatalogueGroup();
  }
}

void CTableColGroupDlg::DeleteField() {
  const int row = m_available.GetCurSel();
  if (row < 0) return;
  if (Host<CDialogHost>().Ask("您确定要删除该列吗？", "提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  const int id = (int)m_available.GetItemData(row);
  CString name;
  m_available.GetText(row, name);
  DeleteColumnDefinition(id);
  m_available.DeleteString(row);
  // The text was read from the available list and may carry the mark, which has to come off before
  // the chosen list is searched.
  const int chosen = FindChosen(FieldName(name));
  if (chosen >= 0) m_chosen.DeleteString(chosen);
  UpdateFieldButtons();
}

void CTableColGroupDlg::EditFieldProperties() {
  const int row = m_chosen.GetCurSel();
  if (row < 0) return;
  CString name;
  m_chosen.GetText(row, name);
  const int id = (int)m_chosen.GetItemData(row);
  CColumnFormatDlg format(this);
  format.SetField(GetColumnGroupName(id), FieldName(name));
  if (format.DoModal() != IDOK) return;
  // Captions may have changed: both lists are read again.
  if (g_nTableColGroupTemplate == IDD_TABLE_COL_GROUP) {
    // Ids stay the same when a caption changes, so they are kept aside and the rows rebuilt from
    // them in the old order. Reading the group from the file instead would lose unsaved additions.
    CDWordArray ids;
    for (int i = 0; i < m_chosen.GetCount(); ++i) ids.Add((DWORD)m_chosen.GetItemData(i));
    m_chosen.ResetContent();
    for (INT_PTR i = 0; i < ids.GetSize(); ++i) m_chosen.SetItemData(m_chosen.AddString(CaptionOf((int)ids[i])), ids[i]);
    m_chosen.SetCurSel(row);
  }
  ShowCatalogueGroup();
}

// ---- the ranking menu

void CTableColGroupDlg::StoreRankingEdits() {
  // Stores the edit fields for m_rankingRow, not for the current selection: when a selection
  // change arrives, the list already points at the new row. An index of -1 or past the end means
  // that no row owns the text.
  if (m_rankingRow < 0 || m_rankingRow >= m_chosen.GetCount()) return;
  const int id = (int)m_chosen.GetItemData(m_rankingRow);
  RankingMenuItem* record = nullptr;
  if (!RankingCache().Lookup(id, record)) {
    record = new RankingMenuItem{};
    record->columnId = id;
    RankingCache().SetAt(id, record);
  }
  CString first, second;
  GetDlgItemText(IDC_COLGROUP_DESCENDING, first);
  GetDlgItemText(IDC_COLGROUP_ASCENDING, second);
  CopyName(record->firstName, first);
  CopyName(record->secondName, second);
  // Cleared so that a following row without a cached record does not show this row's names.
  SetDlgItemText(IDC_COLGROUP_DESCENDING, "");
  SetDlgItemText(IDC_COLGROUP_ASCENDING, "");
}

void CTableColGroupDlg::OnChosenSelection() {
  if (g_nTableColGroupTemplate != IDD_RANKING_MENU_ITEMS) return;
  const int row = m_chosen.GetCurSel();
  // The order matters: the old row's names are stored, then m_rankingRow moves on, then the new
  // row's names are loaded.
  if (row != m_rankingRow) StoreRankingEdits();
  m_rankingRow = row;
  if (row < 0) return;
  RankingMenuItem* record = nullptr;
  if (RankingCache().Lookup((int)m_chosen.GetItemData(row), record)) {
    SetDlgItemText(IDC_COLGROUP_DESCENDING, record->firstName);
    SetDlgItemText(IDC_COLGROUP_ASCENDING, record->secondName);
  }
}

void CTableColGroupDlg::OkRankingMenu() {
  StoreRankingEdits();
  const CString profile = ProfileFile();
  ::WritePrivateProfileString("排名菜单项目", nullptr, nullptr, profile);
  // Goes backwards, because a deletion shifts only the rows after it.
  for (int i = m_chosen.GetCount() - 1; i >= 0; --i)
    if (IsRankingExcluded((int)m_chosen.GetItemData(i))) m_chosen.DeleteString(i);
  // This only shows the message; the loop below stops when the command numbers run out.
  if (m_chosen.GetCount() > kRankingLimit) {
    CString text;
    text.Format("自定义排名项目超过最大数(%i项),超过的将自动删除", (int)kRankingLimit);
    Host<CDialogHost>().Ask(text, "提示", MB_OK | MB_ICONINFORMATION);
  }
  int command = kFirstRankingCommand;
  for (int i = 0; i < m_chosen.GetCount() && command < kRankingCommandEnd; ++i) {
    const int id = (int)m_chosen.GetItemData(i);
    RankingMenuItem record{};
    record.columnId = id;
    RankingMenuItem* cached = nullptr;
    if (RankingCache().Lookup(id, cached)) {
      // Earlier command numbers are discarded and given out again in list order. A row with both
      // names takes n and n + 1, and the next row starts at n + 2.
      record = *cached;
      record.columnId = id;
      record.firstCommand = record.secondCommand = 0;
      if (record.firstName[0]) record.firstCommand = command++;
      // The first name may have used the last number, so the range is tested again.
      if (record.secondName[0] && command < kRankingCommandEnd) record.secondCommand = command;
      // A row with both names blank still gets a menu entry, under the column's caption and with a
      // single number.
      if (!record.firstName[0] && !record.secondName[0]) {
        CopyName(record.firstName, CaptionOf(id));
        record.firstCommand = command;
      }
    } else {
      CopyName(record.firstName, CaptionOf(id));
      record.firstCommand = command;
    }
    CString key;
    key.Format("%i", id);
    // The section was deleted above, so the keys are added in list order, the order in which
    // FillFieldList later reads the rows back.
    WriteProfileBinary("排名菜单项目", key, &record, sizeof record, profile);
    ++command;
  }
  ClearRankingCache();
}

// ---- the star-field axes

void CTableColGroupDlg::StoreShownAxis() {
  // Nothing is on screen before the first ShowAxis. Places beyond the last row become 0, the value
  // of an empty place.
  if (m_shownAxis < 0) return;
  for (int i = 0; i < kStarFieldPlaces; ++i)
    m_axisFields[m_shownAxis][i] = i < m_chosen.GetCount() ? (int)m_chosen.GetItemData(i) : 0;
}

void CTableColGroupDlg::ShowAxis(int axis) {
  // A negative m_shownAxis marks the first call, which loads both axes. Later calls store the rows
  // on screen before switching, so edits to either axis last until OkStarField writes them.
  if (m_shownAxis < 0) {
    const CString profile = ProfileFile();
    for (int i = 0; i < kStarFieldPlaces; ++i) {
      CString key;
      // Place i has the key 29190 + i for X and 29211 + i for Y: place 2 uses 29192 and 29213.
      // OkStarField writes the same keys, so the two must change together.
      key.Format("%d", 29190 + i);
      m_axisFields[0][i] = ::GetPrivateProfileInt("星空图X", key, 0, profile);
      key.Format("%d", 29211 + i);
      m_axisFields[1][i] = ::GetPrivateProfileInt("星空图Y", key, 0, profile);
    }
  } else {
    StoreShownAxis();
  }
  m_shownAxis = axis;
  CheckRadioButton(IDC_COLGROUP_AXIS_X, IDC_COLGROUP_AXIS_Y, axis == 1 ? IDC_COLGROUP_AXIS_Y : IDC_COLGROUP_AXIS_X);
  m_chosen.ResetContent();
  for (int i = 0; i < kStarFieldPlaces; ++i) {
    const int id = m_axisFields[axis][i];
    // Empty places and unknown ids are passed over, so the remaining fields close up when
    // StoreShownAxis reads the list back: 5, 0, 9 becomes 5, 9, 0.
    if (id == 0 || !IsColumnInCatalogue(id)) continue;
    m_chosen.SetItemData(m_chosen.AddString(CaptionOf(id)), (DWORD_PTR)id);
  }
  if (m_chosen.GetCount() > 0) m_chosen.SetCurSel(0);
  // The marks depend on the axis shown. During OnInitDialog the catalogue box has no selection
  // yet, so this is skipped and the list is filled there.
  if (::IsWindow(m_available.m_hWnd) && m_catalogue.GetCurSel() >= 0) ShowCatalogueGroup();
}

void CTableColGroupDlg::OkStarField() {
  // The other axis is already in m_axisFields, as last shown or as loaded, so storing the visible
  // one completes the array.
  StoreShownAxis();
  const CString profile = ProfileFile();
  for (int axis = 0; axis < 2; ++axis)
    for (int i = 0; i < kStarFieldPlaces; ++i) {
      CString key, value;
      key.Format("%d", (axis == 0 ? 29190 : 29211) + i);
      const int id = m_axisFields[axis][i];
      // For an empty place a null value is passed instead of this text; it deletes the key, and
      // the next load gets the default 0.
      value.Format("%d", id);
      ::WritePrivateProfileString(axis == 0 ? "星空图X" : "星空图Y", key, id ? (LPCSTR)value : nullptr, profile);
    }
}

// ---- commands

void CTableColGroupDlg::OnOK() {
  const UINT kind = g_nTableColGroupTemplate;
  if (kind == IDD_TABLE_COL_GROUP) {
    CString name;
    m_groups.GetWindowText(name);
    name.Trim();
    // Tested ahead of SaveGroup, which skips such a group without a message; here the user is told
    // and the dialog stays open.
    if (IsSystemGroup(name) && m_chosen.GetCount() == 0) {
      Host<CDialogHost>().Ask("系统字段分组不允许为空！", "错误", MB_OK | MB_ICONWARNING);
      return;
    }
    SaveGroup();
  } else if (kind == IDD_RANKING_MENU_ITEMS) {
    OkRankingMenu();
  } else if (kind == IDD_STAR_FIELD_AXES) {
    OkStarField();
  } else if (kind == IDD_RELATED_PAGES) {
    // Collects the page ids in list order, each followed by a comma, as in "12,7,";
    // RunRelatedPagesDialog fetches the text after DoModal returns.
    m_relatedList.Empty();
    for (int i = 0; i < m_chosen.GetCount(); ++i) {
      CString id;
      id.Format("%i,", (int)m_chosen.GetItemData(i));
      m_relatedList += id;
    }
  }
  CTevBaseDialog::OnOK();
}

BOOL CTableColGroupDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // CBN_SELCHANGE and LBN_SELCHANGE have the same value, so the notification code alone does not
  // identify the control and the id is tested with it.
  if (code == CBN_SELCHANGE && id == IDC_COLGROUP_CATALOGUE) return ShowCatalogueGroup(), TRUE;
  if (code == CBN_SELCHANGE && id == IDC_COLGROUP_GROUPS) return ShowStoredGroup(), TRUE;
  if (code == LBN_SELCHANGE && id == IDC_COLGROUP_CHOSEN) return OnChosenSelection(), TRUE;
  if (code == LBN_SELCHANGE && id == IDC_COLGROUP_AVAILABLE) return UpdateFieldButtons(), TRUE;
  if (code == LBN_DBLCLK && id == IDC_COLGROUP_AVAILABLE) return AddSelected(), TRUE;
  if (code == LBN_DBLCLK && id == IDC_COLGROUP_CHOSEN) return RemoveSelected(), TRUE;
  if (code != BN_CLICKED) return CTevBaseDialog::OnCommand(wParam, lParam);
  switch (id) {
    case IDC_COLGROUP_ADD: AddSelected(); return TRUE;
    case IDC_COLGROUP_ADD_ALL: AddAll(); return TRUE;
    case IDC_COLGROUP_REMOVE: RemoveSelected(); return TRUE;
    case IDC_COLGROUP_REMOVE_ALL: RemoveAll(); return TRUE;
    case IDC_COLGROUP_UP: MoveSelected(-1); return TRUE;
    case IDC_COLGROUP_DOWN: MoveSelected(1); return TRUE;
    case IDC_COLGROUP_SAVE: SaveGroup(); return TRUE;
    case IDC_COLGROUP_SAVE_AS: SaveGroupAs(); return TRUE;
    case IDC_COLGROUP_DELETE: DeleteGroup(); return TRUE;
    case IDC_COLGROUP_DELETE_FIELD: DeleteField(); return TRUE;
    case IDC_COLGROUP_PROPERTIES: EditFieldProperties(); return TRUE;
    // A click on the axis already shown is ignored, so the lists are not rebuilt.
    case IDC_COLGROUP_AXIS_X: if (m_shownAxis != 0) ShowAxis(0); return TRUE;
    case IDC_COLGROUP_AXIS_Y: if (m_shownAxis != 1) ShowAxis(1); return TRUE;
    default: return CTevBaseDialog::OnCommand(wParam, lParam);
  }
}

int RunRelatedPagesDialog(CWnd* parent, LPCSTR ownerName, int ownerId, const CStringArray& names,
                          const CDWordArray& ids, const PageSetting* page) {
  CPageSettings* pages = GetPageSettings();
  // Without a given page, the one in the active frame is used. If that is missing too, page stays
  // null and nothing is saved at the end.
  if (!page)
    if (CPageFrameLink* link = GetPageFrameLink(GetActivePageFrameWnd())) page = link->GetPageSetting();
  CString key;
  key.Format("%i", ownerId);
  CDWordArray related;
  CStringArray stored;
  if (pages && pages->ReadPageList(key, stored, page))
    for (INT_PTR i = 0; i < stored.GetSize(); ++i)
      if (!stored[i].Trim().IsEmpty()) related.Add((DWORD)atoi(stored[i]));
  CTableColGroupDlg dialog(parent, IDD_RELATED_PAGES);
  dialog.SetRelatedPages(ownerName, ownerId, names, ids, related);
  const int result = (int)dialog.DoModal();
  // Kept in a page the user defined; a system page's definition is no section of the registry.
  if (result == IDOK && pages && page && pages->PageExists(page) == 1)
    pages->SetRelatedPages(key, dialog.GetRelatedList(), page);
  // Tells how the dialog ended, not whether the relation was stored: IDOK also comes back when the
  // page is not one that keeps it.
  return result;
}
