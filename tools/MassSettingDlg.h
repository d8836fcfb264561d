#pragma once
// "大单级别设置": the two bounds of the large-order class, in hundreds of lots. A pair is valid when
// 4 <= lower < upper <= 30000; OK writes a valid pair back and ends the dialog, an invalid one is
// refused with its message and the dialog stays open as typed.
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"

enum : UINT { IDD_MASS_SETTING = 10104 };
enum : int { IDC_MASS_LOWER = 1001, IDC_MASS_UPPER = 1002 };

// The refusal of a pair: null for a valid one, else the message the dialog shows.
LPCSTR CheckMassClasses(int lower, int upper);

class CDlgMassSetting : public CTevBaseDialog {
 public:
  explicit CDlgMassSetting(CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;

  SHORT* m_pPair = nullptr;  // lower, upper; written on success only
  int m_lower = 4;
  int m_upper = 8;
};

// The dialog over the pair, on the window: IDOK when the pair was written.
int RunMassSettingDialog(CWnd* parent, SHORT* lower, SHORT* upper);
