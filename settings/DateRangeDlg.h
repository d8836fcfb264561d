#pragma once
// "阶段排序": the dates, criterion, stock scope and exact ex-rights switch of a stage sort, handed
// to the page frame, which starts the sort. The scope is chosen through the page frame's range
// dialog and shared by every instance until a dialog ends.
#include "uikit/TevBaseDialog.h"

struct RangeSettingsRecord;

enum : UINT {
  IDD_DATE_RANGE = 398,
  IDC_RANGE_START = 1781,
  IDC_RANGE_END = 1782,
  IDC_RANGE_SCOPE = 1364,
  IDC_RANGE_CHOOSE = 1654,
  IDC_RANGE_EXACT = 10300,
  IDC_RANGE_FORMULA = 10299,
};

class CDateRangeDlg : public CTevBaseDialog {
 public:
  // The criteria in the order of their radio buttons, and the sort command each sends (0: none).
  static const UINT kCriterionIds[6];
  static const int kSortCommands[6];

  explicit CDateRangeDlg(CWnd* parent = nullptr);
  ~CDateRangeDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The request OK hands over (dates YYYYMMDD); FALSE when the end lies before the start.
  BOOL FillRequest(RangeSettingsRecord& request);
  CString GetScopeText() const;
  static CPtrArray& SharedScope();
  static void ClearSharedScope();

  int m_criterion = 0;
  int m_startDate = 0;  // YYYYMMDD shown at opening; 0 a year before the end
  int m_endDate = 0;    // 0 today

 protected:
  LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  void SetPicker(UINT id, int date);
  int ReadPicker(UINT id) const;
  DECLARE_MESSAGE_MAP()

  int m_previousCriterion = 0;
};
