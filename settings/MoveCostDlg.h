#pragma once
// "成本分布设置": the day's cost algorithm and the two lists of day counts of the moving cost
// distribution ("火焰山": N days before, "活跃度": within N days). Every change is applied to the
// page's cost figure and saved at once, so the dialog has nothing to save when it ends.
#include "uikit/SettingsListBox.h"
#include "uikit/TevBaseDialog.h"

struct CostDistributionSettings;

enum : UINT {
  IDD_MOVE_COST = 425,
  IDC_COST_EVEN = 1166,
  IDC_COST_TRIANGLE = 1167,
  IDC_COST_TABS = 1100,
  IDC_COST_LIST = 1005,
  IDC_COST_ADD = 1306,
  IDC_COST_DELETE = 1016,
  IDC_COST_APPLY = 1936,
};

// What adding a day count to a list did.
enum class CostDaysChange { Added, AlreadyThere, ListFull, NotPositive };

// The ten slots of a list of day counts, kept ascending with the free slots (-1) after the used.
CostDaysChange AddCostDays(int (&slots)[10], int& count, int days);
// Frees one slot (an index into the used ones); FALSE for an index outside them.
BOOL RemoveCostDays(int (&slots)[10], int& count, int slot);

class CMoveCostDlg : public CTevBaseDialog {
 public:
  explicit CMoveCostDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // The day count the user typed after "添加", or 0 when cancelled; tests answer it themselves.
  virtual int AskDays();
  void AddDays(int days);
  void DeleteSelected();
  void SetAlgorithm(int algorithm);
  // 0 "火焰山" (the before list), 1 "活跃度" (the within list).
  int CurrentTab() const { return m_tab; }
  void ShowTab(int tab);

  CSettingsListBox m_list;

 protected:
  void FillList(int select);
  // The active page's cost figure drawn anew; the record written to the profile.
  void ApplyAndSave();

  int m_tab = 0;
};
