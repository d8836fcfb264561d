#pragma once
// 浮动盈亏计算器: purchases and sales of stocks booked against a fund balance. Each stock keeps its
// lots, average prices, net quantities, realised profit after tax and floating profit at the
// latest quote; the whole calculation lives in ".ykh" files, the tax rate in the profile.
#include "foundation/CodeInfo.h"
#include "mfc/Afx.h"
#include "mfc/ListCtrl.h"
#include "uikit/TevBaseDialog.h"

class CStockInfo;

enum : UINT { IDD_PROFIT_LOSS = 30860, IDD_TAX_RATE = 129 };
enum : int {
  IDC_PL_LOAD = 1000, IDC_PL_SAVE = 1001, IDC_PL_SAVE_AS = 1002, IDC_PL_FUNDS = 1003, IDC_PL_ADD_FUNDS = 1004,
  IDC_PL_CALCULATE = 1012, IDC_PL_WITHDRAW = 1017, IDC_PL_CLEAR = 1018, IDC_PL_STOCK = 1020, IDC_PL_PRICE = 1027,
  IDC_PL_BUY = 1028, IDC_PL_TOTAL = 1031, IDC_PL_REMAINING = 1032, IDC_PL_TAX_TEXT = 1033, IDC_PL_QUANTITY = 1034,
  IDC_PL_RESULT = 1036, IDC_PL_CHOOSE = 10003, IDC_PL_BOOK = 10009, IDC_PL_EXIT = 10081, IDC_PL_LIST = 10158,
  IDC_PL_SELL = 10324, IDC_PL_TAX = 10349, IDC_TAX_RATE = 1008,
};

// One booked step: price in yuan and a number of shares.
struct TradeLot {
  float price = 0;
  int quantity = 0;
};
using TradeLots = CArray<TradeLot, const TradeLot&>;

class CProfitLossRecord : public CObject {
 public:
  CProfitLossRecord() = default;
  CProfitLossRecord(const CProfitLossRecord& other) { *this = other; }
  CProfitLossRecord& operator=(const CProfitLossRecord& other);
  void Serialize(CArchive& ar) override;

  // Counts one side again from its lots: net quantity and average price (0 when none is held).
  void RecountBuys();
  void RecountSells();
  // Realised profit after tax: the rate (per mille) applies to the sold quantity at both prices.
  void UpdateRealisedProfit(float taxPerMille);
  // Floating profit at the latest price in yuan.
  void UpdateFloatingProfit(double latest);

  CodeInfo m_code = {};
  CString m_codeText, m_name;
  TradeLots m_bought, m_buyWithdrawn, m_sold, m_sellWithdrawn;
  float m_buyPrice = 0;
  int m_boughtQuantity = 0;
  float m_sellPrice = 0;
  int m_soldQuantity = 0;
  float m_profit = 0, m_floatingProfit = 0;
  CString m_date;
};

// The tax rate dialog: per mille, both sides together.
class CTaxDlg : public CTevBaseDialog {
  DECLARE_DYNAMIC(CTaxDlg)
 public:
  explicit CTaxDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  float m_rate = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};

class CProfitLossCalcDlg : public CTevBaseDialog {
 public:
  explicit CProfitLossCalcDlg(CWnd* parent = nullptr);
  ~CProfitLossCalcDlg() override;
  void Serialize(CArchive& ar) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  // Books (commit 1 加入, 0 减出) the controls' trade, or with `recompute` works record `index` out
  // again at the current tax rate. FALSE when refused.
  BOOL ApplyTrade(int commit, int recompute, int index);
  void AddStockToCombo(CStockInfo* stock);
  // Reads a ".ykh" file into the dialog / writes the dialog to one; FALSE (with the message for
  // a damaged file) when it fails.
  BOOL LoadFile(const CString& path);
  BOOL SaveFile(const CString& path);
  void SetTaxRate(float perMille);

  int GetRecordCount() const { return (int)m_records.GetSize(); }
  const CProfitLossRecord& GetRecord(int i) const { return m_records[i]; }
  double GetTotalFunds() const { return m_totalFunds; }
  double GetRemainingFunds() const { return m_remainingFunds; }
  float GetTaxRate() const { return m_taxRate; }
  CListCtrl& GetList() { return m_list; }

 protected:
  DECLARE_MESSAGE_MAP()
  void DoDataExchange(CDataExchange* pDX) override;
  void OnDestroy();
  void OnLoad();
  void OnSave();
  void OnSaveAs();
  void OnAddFunds();
  void OnCalculate();
  void OnBook();
  void OnWithdraw();
  void OnClear();
  void OnExit();
  void OnTax();
  void OnChoose();
  void OnStockSelChange();
  void OnListDblClk(NMHDR* header, LRESULT* result);
  void OnListKeyDown(NMHDR* header, LRESULT* result);
  LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);
  LRESULT OnQuoteAnswer(WPARAM wParam, LPARAM lParam);

  BOOL CheckInput();
  int FindRecord(const CodeInfo& code) const;
  void RequestQuotes(const CodeInfo* codes, int n);
  void UpdateRemainingFunds();
  void UpdateResultText();
  void FillList();
  void UpdateRow(const CProfitLossRecord& record, int row);
  void SetCaptionFor(int entry);
  void SelectComboByRecord(int row);
  CString ChooseFile(BOOL open);

 private:
  HICON m_hIcon = nullptr;
  CPtrArray m_comboStocks;
  CArray<CodeInfo, const CodeInfo&> m_comboCodes;
  CArray<CProfitLossRecord, const CProfitLossRecord&> m_records;
  CComboBox m_stocks;
  CListCtrl m_list;
  CString m_funds;
  double m_totalFunds = 0, m_remainingFunds = 0;
  float m_taxRate = 10.0f;
  float m_price = 0;
  int m_quantity = 0;
  int m_side = 0;
  CString m_taxText, m_resultText;
  CString m_file;
  CodeInfo m_currentCode = {};
};

// Command 30059: the calculator, modal.
void RunProfitLossCalculator(CWnd* parent);
