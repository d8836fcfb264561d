#pragma once
// The page "指标组合设置": named, ordered lists of indicators kept in the profile's favourites
// section, created, filled, ordered, saved under another name and deleted. The default "缺省"
// (VOL;MACD) always exists and can be neither changed nor deleted.
#include "mfc/Afx.h"
#include "uikit/QvPropertySheet.h"

class CExpression;

enum : UINT {
  IDC_UNION_LIST = 10211,
  IDC_UNION_COMBO = 10219,
  IDC_UNION_SAVE = 10060,
  IDC_UNION_DELETE_GROUP = 10057,
  IDC_UNION_SAVE_AS = 10213,
  IDC_UNION_LIST_LABEL = 10181,
  IDC_UNION_ADD = 10207,
  IDC_UNION_REMOVE = 10212,
  IDC_UNION_REMOVE_ALL = 10210,
  IDC_UNION_UP = 10208,
  IDC_UNION_DOWN = 10209,
};

// The combination every profile has.
extern const char kDefaultIndicatorGroup[];       // "缺省"
extern const char kDefaultIndicatorGroupValue[];  // "VOL;MACD"
BOOL IsDefaultIndicatorGroup(LPCSTR name);

class CTechUnionDlg : public CQvPropertyPageBase {
  DECLARE_DYNAMIC(CTechUnionDlg)
 public:
  explicit CTechUnionDlg(CWnd* frame = nullptr);
  ~CTechUnionDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  void SelectCombination();
  void UpdateButtons();
  void MoveSelected(int step);
  void RemoveSelected();
  void RemoveAll();
  void AddIndicator();
  // Stores the rows shown under the box's name (asked for when the box is empty); FALSE when not stored.
  BOOL StoreCombination();
  void SaveAs();
  void DeleteCombination();

  // The formula chooser of the formula library; null when nothing was chosen.
  virtual CExpression* ChooseIndicator();

  CListBox m_list;
  CComboBox m_combo;

 protected:
  DECLARE_MESSAGE_MAP()
  // The rows' records go with the list, before its window does.
  void OnDestroy();
  CString CurrentName();
  CStringArray* CollectNames(CStringArray& names);
  // A name the user gives; empty when cancelled.
  CString AskName(LPCSTR caption, const CStringArray* used);
  int AppendRow(CExpression* formula);
  void FreeRows();
  // Puts the name into the box (once) and selects it.
  void ChooseName(const CString& name);
  void AddToFavouritesTree(const CString& name);
};
