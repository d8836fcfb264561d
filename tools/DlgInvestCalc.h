#pragma once
// 股市计算器: break-even price, money in and out, fees and profit of one stock position, and the
// ex-rights reference price. Modeless, one at a time; the fee rate and the minimum fee are kept
// in the application profile.
#include "mfc/Afx.h"
#include "mfc/Controls.h"
#include "uikit/TevBaseDialog.h"

enum : UINT { IDD_INVEST_CALC = 10090 };

// The position's figures, worked out as the calculator shows them.
struct InvestFigures {
  float breakEven = 0, invested = 0, returned = 0, fees = 0, profit = 0, ratio = 0;
  BOOL hasRatio = FALSE;  // FALSE when nothing was invested (the ratio shows "0.000")
};
// `rate` is the fee rate as a fraction (5.5 per mille = 0.0055); the minimum fee applies per side.
float GetBreakEvenPrice(int shares, float buy, float rate, float minimumFee);
InvestFigures ComputeInvestFigures(int shares, float buy, float sell, float rate, float minimumFee);
// (base - dividend + rights price x rights ratio) / (1 + bonus + rights ratio).
float ComputeExRightsPrice(float base, float dividend, float bonus, float rightsRatio, float rightsPrice);

// The desktop calculator the calculator's button starts: the program named by "CalculatorProgram" in
// section "UserData" of the application profile, else the first of the usual desktop calculators
// found on the search path. The Linux path of the program; empty when there is none.
CString FindCalculatorProgram(LPCSTR configured);
// Starts the program by itself, without a shell reading anything; FALSE when it did not start.
BOOL StartCalculatorProgram(const CString& program);

class CDlgInvestCalc : public CTevBaseDialog {
 public:
  // Creates the modeless window over `parent`; `slot` is cleared when the calculator goes.
  CDlgInvestCalc(CWnd* parent, CTevBaseDialog** slot);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnCancel() override;
  void Calculate();

  CString m_code;
  CString m_calculator;  // the program of "&Windows计算器"; empty: the button is grayed
  int m_shares = 0;
  CString m_rate = "5.5";
  float m_minimumFee = 0, m_buy = 0, m_sell = 0;
  float m_bonus = 0, m_dividend = 0, m_base = 0, m_rightsRatio = 0, m_rightsPrice = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()
  void OnCalculate();
  void OnReset();
  void OnSystemCalculator();
  void OnCodeKillFocus();
  LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);

  CToolTipCtrl m_calculatorTip;  // says why the calculator button is grayed
};

// Shows the frame's calculator, made when there is none; the window it is.
CWnd* ShowInvestCalculator(CWnd* frame);
