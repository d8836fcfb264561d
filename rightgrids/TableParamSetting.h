#pragma once
// "设定强度参数": the day counts of the strength report, one edit per period. A blank or 0 leaves
// the period to the report's default for its position; counts above 999 days are refused.
#include <vector>

#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"

enum : UINT { IDD_TABLE_PARAM_SETTING = 10118 };
enum : int { IDC_TABLE_PARAM_FIRST = 1001 };

class CTableParamSetting : public CTevBaseDialog {
 public:
  static constexpr int kMaxPeriods = 5;
  static constexpr int kMaxDays = 999;

  explicit CTableParamSetting(CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;

  std::vector<int> m_periods;
};

// The dialog over the periods: TRUE when the user accepted (the periods are then written back).
BOOL ChoosePeriods(CWnd* parent, std::vector<int>& periods);
