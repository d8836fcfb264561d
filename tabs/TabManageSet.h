#pragma once
// "定义常用TAB页": the user composes the tabs of one group of the report's tab bar from a tree of
// markets, stock types and sectors. In ini mode the groups are the sections of "ReportTabUsr.ini"
// (the installation's "ReportTab.ini" is read, never written); in list mode the caller's own
// definition lines are edited and handed back; in menu mode the lines become one named entry of
// a caller's section.
#include "mfc/Afx.h"
#include "mfc/Controls.h"
#include "mfc/TreeCtrl.h"
#include "uikit/TevBaseDialog.h"

// What a listed tab stands for: its definition, and the key it was read under (a "市场名" caption
// is shown as the stock type's name but saved under its own key).
struct TabEntry {
  CString definition;
  CString key;
};

// Shown group name <-> section ("沪深股票" is "1000" ...); other names stand for themselves.
CString GroupNameToSection(const CString& name);
CString SectionToGroupName(const CString& section);
// The definition of a tab chosen in the category tree: its text, its item value (a market type,
// or -1 for a named item) and the group it goes into.
// A market type as definitions write it: 16 bits in lower-case hex, no leading zeros.
CString TabMarketText(int type);
CString MakeTabDefinition(const CString& text, int value, const CString& group);

// The named stock types with stocks of the markets of a category (0: all), in the market table's
// order: names trimmed and market types sign-extended as the category tree lists them.
void ListTabStockTypes(int category, CStringArray& names, CDWordArray& types);

// The selected item and its neighbour above (below) trade places, text and data; FALSE at an end.
BOOL MoveListItem(CListBox& list, BOOL up);

enum : BYTE { TABSET_INI = 0, TABSET_LIST = 1, TABSET_MENU = 2 };

class CPakTabManageSet : public CTevBaseDialog {
 public:
  explicit CPakTabManageSet(CWnd* parent = nullptr);
  ~CPakTabManageSet() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  void FillGroupList();
  int LoadTabList();
  void BuildCategoryTree();
  // The tree item's tab, or the listed tab it is already under; FALSE when it cannot be a tab.
  BOOL AddTreeItem(HTREEITEM item);
  void OnAdd();
  void OnRemove();
  void OnRemoveAll();
  void MoveSelectedItem(BOOL up);
  void OnGroupChanged();
  void OnTabProperty();
  void OnRestore();
  void OnNewGroup();
  void OnOK() override;
  // Adds a new group by name (the name dialog's part of OnNewGroup); FALSE for an unusable name.
  BOOL AddGroupNamed(const CString& name);
  // Saves the list (ini mode: the group's whole section in one write); FALSE when nothing was saved.
  BOOL SaveTabs();

  CListBox m_list;
  CComboBox m_groups;
  CTreeCtrl m_tree;
  CPtrArray m_records;  // TabEntry*, all deleted with the dialog
  CStringArray m_entries;
  BYTE m_mode = TABSET_INI;
  CString m_section;
  CString m_file;
  CString m_group;

 protected:
  DECLARE_MESSAGE_MAP()
  void ListTabs(const CStringArray& keys, const CStringArray& values);
  TabEntry* NewRecord(const CString& definition, const CString& key);
  TabEntry* RecordAt(int index) const;
  int FindPrefix(const CString& text, CWnd& box, BOOL combo) const;
  void OnTreeDblClk(NMHDR*, LRESULT* result);
  void OnListFocus() { if (CWnd* b = GetDlgItem(10005)) b->EnableWindow(TRUE); }
  void OnTreeFocus(NMHDR*, LRESULT* result);
  void OnAllAdd() {}
  void OnUp() { MoveSelectedItem(TRUE); }
  void OnDown() { MoveSelectedItem(FALSE); }
};
