#pragma once
// "请输入分析周期": the number of days, or minutes, the multi-day chart shows, kept in the
// profile section "多日线天数".
#include "uikit/TevBaseDialog.h"

enum : UINT {
  IDD_INPUT_MULTI_PERIOD = 7109,
  IDC_MULTI_PERIOD_COUNT = 10036,
  IDC_MULTI_PERIOD_MINUTES = 10353,
  IDC_MULTI_PERIOD_UNIT = 10354,
};

class CInputMultiPeriod : public CTevBaseDialog {
 public:
  explicit CInputMultiPeriod(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  // Stores the mode and the count of that mode, then closes with 1.
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  int m_count = 10;
  int m_minutes = 0;  // 1 minutes, 0 days

 protected:
  void LoadCount();
  void ShowValues();
};
