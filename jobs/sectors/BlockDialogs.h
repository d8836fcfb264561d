#pragma once
// The smaller sector dialogs: adding ticked report stocks to a sector, combining two sectors,
// the sectors that hold a stock, and the choice of a sector class for a sector report.
#include "uikit/TevBaseDialog.h"
#include "uikit/TevListCtrlBase.h"

class CStockInfo;

enum : UINT {
  IDD_BLOCK_BATCH = 10081,
  IDC_BATCH_LIST = 10192,
  IDC_BATCH_ADD = 10191,
  IDC_BATCH_ALL = 5,
  IDC_BATCH_NONE = 4,
  IDD_BLOCK_CALC = 30843,
  IDC_CALC_STATUS = 10202,
  IDC_CALC_RESULTS = 10193,
  IDC_CALC_CHOOSE_1 = 10194,
  IDC_CALC_NAME_1 = 10200,
  IDC_CALC_OPERATION = 10196,
  IDC_CALC_NAME_2 = 10201,
  IDC_CALC_CHOOSE_2 = 10195,
  IDC_CALC_RUN = 10197,
  IDC_CALC_STRIKE = 10199,
  IDC_CALC_SAVE = 10198,
  IDD_BLOCK_INCLUDE = 10069,
  IDC_INCLUDE_LIST = 7062,
  IDC_INCLUDE_REFRESH = 3,
  IDD_BLOCK_SUBTYPE = 10103,
  IDC_SUBTYPE_LIST = 10158,
};

// "批量操作": ticks on the stocks of the report on screen, added to a sector chosen in the
// sector manager.
class CBlockBatch : public CTevBaseDialog {
 public:
  // The stocks listed are the report's rows given (null: the active page's report rows).
  CBlockBatch(CWnd* parent, const CPtrArray* reportStocks = nullptr);
  BOOL OnInitDialog() override;
  // The ticked stocks in list order.
  void CollectTicked(CPtrArray& stocks);
  void TickAll(BOOL on);
  // The sector manager's choice: the ticked stocks go into that sector.
  LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  void UpdateAddButton();

  CTevListCtrlBase m_list;
  CPtrArray m_reportStocks;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnAddToSector();
  void OnAll() { TickAll(TRUE); }
  void OnNone() { TickAll(FALSE); }
  LRESULT OnTickChanged(WPARAM, LPARAM) { return UpdateAddButton(), 0; }
};

// "板块组合计算": union, difference or intersection of two sectors, saved into a sector.
class CBlockCalDlg : public CTevBaseDialog {
 public:
  explicit CBlockCalDlg(CWnd* parent);
  ~CBlockCalDlg() override;
  BOOL OnInitDialog() override;
  LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  void Calculate();
  void StrikeResult();
  CString ChosenName(int which);

  BYTE m_nOperation = 0;
  int m_nStage = 0;
  BOOL m_bChosen[2] = {FALSE, FALSE};
  CListCtrl m_results;
  CComboBox m_operation;
  CImageList m_images;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnChoose1();
  void OnChoose2();
  void OnOperationChange();
  void OnRun() { Calculate(); }
  void OnStrike() { StrikeResult(); }
  void OnSave();

 private:
  void Enable(int id, BOOL on);
  void UpdateRunButton();
};

// "所属板块": the sectors whose member file holds a stock, with their sizes. One window for the
// program; closing hides it.
class CBlockIncludeDlg : public CTevBaseDialog {
 public:
  CBlockIncludeDlg(CStockInfo* stock, CWnd* parent);
  BOOL OnInitDialog() override;
  void OnCancel() override;
  BOOL SetStock(CStockInfo* stock);
  BOOL FillSectorList();

  CListCtrl m_list;
  CImageList m_images;
  CStockInfo* m_pStock;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnRefresh();
  void OnActivate(NMHDR* header, LRESULT* result);
};

// "板块类型选择": all sector stocks or one sector class.
class CBlockSubTypeSelect : public CTevBaseDialog {
 public:
  explicit CBlockSubTypeSelect(CWnd* parent, LPCSTR caption = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;

  CString m_strResult;
  CString m_strCaption;
  CTevListCtrlBase m_list;

 protected:
  DECLARE_MESSAGE_MAP()
  LRESULT OnListNotice(WPARAM wParam, LPARAM lParam);
};
