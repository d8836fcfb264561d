#pragma once
// The date of the bid/ask detail page ("选择日期"): a date picker preset to the shown day.
#include "mfc/Afx.h"
#include "mfc/PickerCtrls.h"
#include "uikit/TevBaseDialog.h"

enum : UINT { IDD_HIS_BUY_SELL_DATE = 10109 };
enum : int { IDC_HIS_BUY_SELL_DATE = 1001 };

class CDlgHisBuySellSetDate : public CTevBaseDialog {
 public:
  explicit CDlgHisBuySellSetDate(CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;

  int m_date = 0;  // YYYYMMDD, in and out

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  CDateTimeCtrl m_picker;
};

// The dialog over `date`: TRUE with the chosen day after OK.
BOOL RunHisBuySellDateDialog(CWnd* parent, int& date);
