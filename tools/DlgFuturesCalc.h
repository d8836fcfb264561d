#pragma once
// 期货计算器: margins, fees, amounts, net profit and its ratio, the break-even close price and the
// prices of the target profit and the stop loss of one futures trade; the contract varieties and
// the targets live in "Setting\FuturesCalc.ini" and are edited in 费率设置.
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"

enum : UINT { IDD_FUTURES_CALC = 10186, IDD_FUTURES_SETTING = 10188 };
enum : int {
  IDC_FC_LONG = 10307, IDC_FC_SHORT = 10324, IDC_FC_MODIFY = 10323, IDC_FC_CLEAR = 5, IDC_FC_VARIETY = 10340,
  IDC_FC_OPEN = 10342, IDC_FC_CLOSE = 10343, IDC_FC_QUANTITY = 10344, IDC_FC_OPEN_MARGIN = 10325,
  IDC_FC_CLOSE_MARGIN = 10326, IDC_FC_FEES = 10327, IDC_FC_OPEN_AMOUNT = 10328, IDC_FC_CLOSE_AMOUNT = 10329,
  IDC_FC_PROFIT = 10330, IDC_FC_RATIO = 10331, IDC_FC_BREAK_EVEN = 10332, IDC_FC_MIN_PROFIT = 10333,
  IDC_FC_MAX_LOSS = 10334, IDC_FC_RESULTS = 10335,
  // The settings dialog.
  IDC_FS_NAME = 10042, IDC_FS_ADD = 3, IDC_FS_DELETE = 4, IDC_FS_MARGIN = 10036, IDC_FS_FEE = 10037,
  IDC_FS_UNIT = 10038, IDC_FS_MIN_PROFIT = 10039, IDC_FS_MAX_LOSS = 10040, IDC_FS_T0_FEE = 10041,
  IDC_FS_PER_MILLE = 10307, IDC_FS_PER_LOT = 10324, IDC_FS_T0_PER_MILLE = 10308, IDC_FS_T0_PER_LOT = 10325,
};

struct FuturesContract {
  CString name;
  float margin = 0;  // percent of the amount
  float fee = 0;     // per mille of the amount, or yuan a lot
  float t0Fee = 0;
  float unit = 0;    // tons a lot
  BYTE feeMode = 0;  // 0 per mille, 1 yuan a lot
  BYTE t0FeeMode = 0;
};

class FuturesSettings {
 public:
  FuturesSettings();  // reads the file
  ~FuturesSettings();  // writes it back
  FuturesSettings(const FuturesSettings&) = delete;
  FuturesSettings& operator=(const FuturesSettings&) = delete;
  void Load();
  void Save();
  void FreeContracts();
  FuturesContract* GetContract(int i) const;
  int FindContract(const CString& name) const;
  FuturesContract* AddContract(const CString& name);

  CString m_path;
  CPtrArray m_contracts;  // FuturesContract*, owned
  float m_minProfit = 0, m_maxLoss = 0;
  int m_direction = 0;  // 0 long, 1 short
  int m_variety = 0;
  int m_t0 = 0;
};

// The figures of one trade; prices per ton, quantity in lots. A trade without lots has no
// break-even price (0), and a ratio over nothing is 0.
struct FuturesFigures {
  float openMargin = 0, closeMargin = 0, fees = 0, openAmount = 0, closeAmount = 0, profit = 0, ratio = 0;
  float breakEven = 0, minProfitPrice = 0, maxLossPrice = 0;
};
FuturesFigures ComputeFuturesFigures(const FuturesContract& contract, float open, float close, float quantity,
                                     int direction, float minProfit, float maxLoss);

class CDlgFuturesCalc : public CTevBaseDialog {
  DECLARE_DYNAMIC(CDlgFuturesCalc)
 public:
  explicit CDlgFuturesCalc(CWnd* parent = nullptr);
  ~CDlgFuturesCalc() override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  // FALSE with "计算失败" when no contract is chosen.
  BOOL Calculate();
  void FillVarieties();
  FuturesSettings& Settings() { return m_settings; }

  float m_open = 0, m_close = 0, m_quantity = 0;
  FuturesFigures m_figures;

 protected:
  DECLARE_MESSAGE_MAP()
  void DoDataExchange(CDataExchange* pDX) override;
  void OnVarietyChange();
  void OnLong();
  void OnShort();
  void OnModify();
  void OnClear();

 private:
  FuturesSettings m_settings;
};

class CDlgFuturesSetting : public CTevBaseDialog {
  DECLARE_DYNAMIC(CDlgFuturesSetting)
 public:
  CDlgFuturesSetting(FuturesSettings* settings, int current, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  // Takes the edits into the current contract and the targets; FALSE (with its message) at the
  // first field that is not a number.
  BOOL StoreValues();
  void ShowContract();

 protected:
  DECLARE_MESSAGE_MAP()
  void OnNameChange();
  void OnAdd();
  void OnDelete();

 private:
  FuturesSettings* m_settings;
  int m_current = -1;
};

// Command 29818: the calculator, modal.
void RunFuturesCalculator(CWnd* parent);
