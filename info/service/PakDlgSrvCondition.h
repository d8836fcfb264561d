#pragma once
// 系统选股: the server's stock pools by named screening condition. The categories and conditions
// (with their explanations) come from "condition.ini" of the settings folder; the stocks of the
// chosen condition come from the server, with their live prices.
#include "uikit/TevBaseDialog.h"

#include <vector>

class CStockInfo;

enum : UINT { IDD_SERVER_SCREENING = 30866 };
enum : int {
  IDC_SCREENING_TABS = 1100,
  IDC_SCREENING_CONDITIONS = 1038,
  IDC_SCREENING_TREE = 10306,
  IDC_SCREENING_RESULTS = 1037,
  IDC_SCREENING_TEXT = 10409,
  IDC_SCREENING_EXPLAIN = 10408,
  IDC_SCREENING_TREND = 3,
  IDC_SCREENING_TECH = 4,
};

// Sends the 64-byte stock-pool request for a condition or pool name through the active page frame.
BOOL RequestServerStockPool(LPCSTR name, DWORD requester);

class PakDlgSrvCondition : public CTevBaseDialog {
 public:
  // The one window, made and shown on first use; `slot` is cleared when it goes.
  static PakDlgSrvCondition* Show(CWnd* parent);
  static PakDlgSrvCondition* Current();
  explicit PakDlgSrvCondition(CWnd* parent = nullptr);
  ~PakDlgSrvCondition() override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override {}

  void SelectCategory(int tab);
  void SelectCondition(int row);
  // Fills the results from a stock-pool answer; the number of rows.
  int FillResults(const BYTE* answer, int received);
  void UpdatePrices();
  CListCtrl& Results() { return m_results; }
  CListCtrl& Conditions() { return m_conditions; }
  const CString& Explanation() const { return m_explanation; }
  int Requests() const { return m_nRequests; }

 protected:
  LRESULT OnCommData(WPARAM, LPARAM lParam);
  void OnTabChange(NMHDR*, LRESULT* result);
  void OnConditionChanged(NMHDR* notify, LRESULT* result);
  void OnExplain();
  void OnTrend();
  void OnTech();
  LRESULT OnOpenChart(WPARAM, LPARAM);
  void OnSize(UINT type, int cx, int cy);
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()

 private:
  CString CategoryName(int tab) const;
  CStockInfo* SelectedStock() const;
  void Layout();

  CListCtrl m_results;
  CListCtrl m_conditions;
  CTabCtrl m_tabs;
  CString m_explanation;
  BOOL m_bExplain = FALSE;
  int m_nSerial = 0;
  std::vector<CStockInfo*> m_stocks;
  int m_nRequests = 0;
};
