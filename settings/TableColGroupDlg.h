#pragma once
// "显示字段" and "选项": two lists, the fields to choose from and the fields chosen in order. One
// class serves the report's named field groups ("TableColGroup.cfg"), the items of the ranking menu
// (profile section "排名菜单项目") and the two axes of the star-field chart ("星空图X", "星空图Y").
#include <cstdint>

#include "uikit/TevBaseDialog.h"

class PageSetting;

enum : UINT {
  IDD_TABLE_COL_GROUP = 10002,
  IDD_RANKING_MENU_ITEMS = 30842,
  IDD_STAR_FIELD_AXES = 10138,
  IDD_RELATED_PAGES = 30850,

  IDC_COLGROUP_AVAILABLE = 10004,
  IDC_COLGROUP_PROPERTIES = 10005,
  IDC_COLGROUP_DELETE_FIELD = 10006,
  IDC_COLGROUP_CATALOGUE = 10007,
  IDC_COLGROUP_CHOSEN = 10008,
  IDC_COLGROUP_ADD = 10009,
  IDC_COLGROUP_UP = 10010,
  IDC_COLGROUP_DOWN = 10011,
  IDC_COLGROUP_NEW_FIELD = 10012,
  IDC_COLGROUP_GROUPS = 10013,
  IDC_COLGROUP_SAVE_AS = 10015,
  IDC_COLGROUP_DELETE = 10016,
  IDC_COLGROUP_SAVE = 10017,
  IDC_COLGROUP_ADD_ALL = 10139,
  IDC_COLGROUP_REMOVE = 1218,
  IDC_COLGROUP_REMOVE_ALL = 1219,
  IDC_COLGROUP_DESCENDING = 10185,
  IDC_COLGROUP_ASCENDING = 10186,
  IDC_COLGROUP_AXIS_X = 10291,
  IDC_COLGROUP_AXIS_Y = 10292,
};

#pragma pack(push, 1)
// One entry of the ranking menu, kept two letters per byte under its column id.
struct RankingMenuItem {
  int32_t columnId;
  int32_t firstCommand;   // 0: none
  int32_t secondCommand;  // 0: none
  char firstName[32];     // "降"
  char secondName[32];    // "升"
};
#pragma pack(pop)
static_assert(sizeof(RankingMenuItem) == 76, "ranking menu record");

class CTableColGroupDlg : public CTevBaseDialog {
 public:
  enum { kStarFieldPlaces = 20, kRankingLimit = 59, kFirstRankingCommand = 27221, kRankingCommandEnd = 27280 };
  // What FillFieldList lists.
  enum { FILL_STORED_GROUP = 1, FILL_CATALOGUE_GROUP = 2, FILL_RANKING_ITEMS = 4, FILL_RELATED_PAGES = 5 };

  CTableColGroupDlg(CWnd* parent, UINT templateId);
  ~CTableColGroupDlg() override;

  // The report's field group shown first (the field groups' dialog).
  void SetCurrentGroup(LPCSTR name) { m_currentGroup = name; }
  // The field group chosen when the dialog ended.
  CString GetChosenGroup() const { return m_currentGroup; }
  // The related-pages dialog: the pages to choose from (names and ids), the owner whose relation
  // is edited (its name in the caption, its id the key) and the pages related to it now.
  void SetRelatedPages(LPCSTR ownerName, int ownerId, const CStringArray& names, const CDWordArray& ids,
                       const CDWordArray& related);
  // The relation as stored: the ids of the chosen pages, each followed by ",".
  CString GetRelatedList() const { return m_relatedList; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  int FillFieldList(int mode, CListBox& list, LPCSTR group, LPCSTR select);

  // The buttons, also for the tests.
  void AddSelected();
  void AddAll();
  void RemoveSelected();
  void RemoveAll();
  void MoveSelected(int step);
  void SaveGroup();
  void SaveGroupAs();
  void DeleteGroup();
  void DeleteField();
  void EditFieldProperties();
  void ShowCatalogueGroup();
  void ShowStoredGroup();
  void ShowAxis(int axis);
  void OnChosenSelection();

  CListBox& Available() { return m_available; }
  CListBox& Chosen() { return m_chosen; }
  CComboBox& Groups() { return m_groups; }
  CComboBox& CatalogueGroups() { return m_catalogue; }
  // A list row's text without its chosen mark.
  static CString FieldName(const CString& row);
  // The ranking records read or edited while the dialog runs, by column id (emptied after OK).
  static CMap<int, int, RankingMenuItem*, RankingMenuItem*>& RankingCache();
  static void ClearRankingCache();

 protected:
  void ReadStoredGroup(LPCSTR name, CDWordArray& ids);
  BOOL WriteStoredGroup(LPCSTR name);
  void MarkAvailable(const CString& name, BOOL chosen);
  int FindChosen(const CString& name);
  void AddRow(int availableRow);
  void RemoveRow(int chosenRow);
  void StoreShownAxis();
  void StoreRankingEdits();
  void UpdateFieldButtons();
  void OkRankingMenu();
  void OkStarField();

  UINT m_templateId;
  CString m_currentGroup;
  CComboBox m_groups;     // the stored field groups
  CComboBox m_catalogue;  // the catalogue's groups
  CListBox m_chosen;
  CListBox m_available;
  int m_rankingRow = -1;
  int m_shownAxis = -1;  // -1 none yet, 0 X, 1 Y
  int m_axisFields[2][kStarFieldPlaces] = {};
  CString m_ownerName;
  int m_ownerId = 0;
  CStringArray m_pageNames;
  CDWordArray m_pageIds;
  CDWordArray m_related;
  CString m_relatedList;
};

// The related-pages dialog over the pages of a page (null: the active one); the relation is stored
// in the page's definition under the owner's id. IDOK when the user confirmed.
int RunRelatedPagesDialog(CWnd* parent, LPCSTR ownerName, int ownerId, const CStringArray& names,
                          const CDWordArray& ids, const PageSetting* page = nullptr);

// The template of the dialog now being built, which the handlers consult.
extern UINT g_nTableColGroupTemplate;
