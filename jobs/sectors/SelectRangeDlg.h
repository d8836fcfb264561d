#pragma once
// "选择范围": ticks on market sub-types and sectors, handed to the window that keeps a stock range
// (mode 0), or the frequently used sectors (mode 2).
#include "uikit/TevBaseDialog.h"
#include "uikit/TevListCtrlBase.h"

enum : UINT { IDD_SELECT_RANGE = 342, IDC_RANGE_LIST = 1038 };
enum : BYTE { RANGEDLG_STOCK_RANGE = 0, RANGEDLG_FREQUENT_SECTORS = 2 };

class CSelectRangeDlg : public CTevBaseDialog {
 public:
  explicit CSelectRangeDlg(CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;
  // Ticks every item (or none).
  void TickAll(BOOL on);
  void Tick(int item, BOOL on);
  BOOL IsTicked(int item);

  CTevListCtrlBase m_list;
  BYTE m_nMode = RANGEDLG_STOCK_RANGE;

 private:
  void FillMarketsAndSectors();
  void FillSectors();
  CWnd* m_pOpener;
};
