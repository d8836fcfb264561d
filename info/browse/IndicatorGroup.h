#pragma once
// Indicator combinations: named sets of chart panes kept in one section of the application profile,
// one key per combination. A value "VOL;MACD" is two panes; "MA,VOL" one pane, MA with VOL overlaid.
#include "uikit/TevPageDialog.h"
#include "mfc/Afx.h"

class CExpression;
class CComboBox;
class CListBox;

// The profile section of the combinations.
extern const char kIndicatorGroupSection[];

// One pane of a combination: its main indicator and the indicators overlaid on it.
struct IndicatorGroup {
  CString name;  // empty: no pane
  CStringArray items;

  IndicatorGroup() = default;
  // The names of the formulas; a null main formula leaves both empty.
  IndicatorGroup(const CExpression* main, const CPtrArray* overlays);
  ~IndicatorGroup();
};
// The entry the settings page stores a row as: the formula's name and its parameter texts, which
// the stored text writes as a pane's overlays are written.
using IndicatorEntry = IndicatorGroup;

// Writes (or, with a null value, removes) one combination; nothing without an application object.
void WriteIndicatorGroup(LPCSTR name, LPCSTR value);
// Appends a heap record per stored pane to the list (not cleared first); the list's count.
int ReadIndicatorGroup(LPCSTR name, CPtrArray& groups);
// Builds the stored text of the list and writes it; 0 and nothing written for an empty name.
int SaveIndicatorGroupAs(LPCSTR name, const CPtrArray& groups);
// Frees the records of a list read above and empties it.
void FreeIndicatorGroups(CPtrArray& groups);
// The stored text of a list of panes.
CString FormatIndicatorGroup(const CPtrArray& groups);
// Appends the names of all stored combinations in file order; the array's count.
int GetIndicatorGroupNames(CStringArray& names);
// Adds the names to the list box (without clearing it); with none given, to the function-group tree
// under a new root "我的收藏夹" when the terminal has that tree.
void FillIndicatorGroupMenu(CListBox* list);
// Replaces the combo box's content by the names, when there is at least one.
void FillIndicatorGroupCombo(CComboBox* combo);
// Shows the stored combination on the chart page in front (an empty list when it is not stored).
void ApplyIndicatorGroup(LPCSTR name);

// The indicator-combination wizard: pages that build a combination, and Finish that shows it on
// the chart page in front. Modeless, made at once; it deletes itself when its window goes.
class CDlgIndicatorGroupWizard : public CTevPageDialog {
 public:
  enum : UINT { IDD = 10005, IDC_PAGE_AREA = 10040, IDC_WIZARD_CANCEL = 10081, IDD_LAST_PAGE = 10008 };
  // A keyed entry of the wizard's pages.
  struct Entry {
    int key = 0;
    int value = 0;
    CStringArray items;
  };
  explicit CDlgIndicatorGroupWizard(CWnd* parent);
  ~CDlgIndicatorGroupWizard() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnFinish() override;
  void OnNext() override {}
  void PostNcDestroy() override;

  Entry* FindEntry(int key);
  void RemoveEntry(int key);
  void FreeEntries();

  CPtrArray m_entries;  // Entry*
  CPtrArray m_panes;    // IndicatorGroup*, what Finish shows
  int m_bReady = 0;     // set by a page when the panes are complete

 protected:
  DECLARE_MESSAGE_MAP()
  void OnCancelButton() { OnCancel(); }
};
// The wizard that is open, if any (cleared when it closes).
CDlgIndicatorGroupWizard*& IndicatorGroupWizard();

// Where the function-group tree lives: the terminal sets it (null when the bar does not exist).
using FunctionGroupTreeFinder = CTreeCtrl* (*)();
void SetFunctionGroupTreeFinder(FunctionGroupTreeFinder finder);
