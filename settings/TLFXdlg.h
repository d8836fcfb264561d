#pragma once
// "套利分析": two instruments, the data item and the method make the text of the formula "TLFX";
// it is stored in the formula library and the page "套利分析" opens to show it.
#include "foundation/CodeInfo.h"
#include "uikit/TevBaseDialog.h"

enum : UINT {
  IDD_TLFX = 10204,
  IDC_TLFX_CODE1 = 10036,
  IDC_TLFX_CODE2 = 10037,
  IDC_TLFX_PICK1 = 10070,
  IDC_TLFX_PICK2 = 10064,
  IDC_TLFX_OPEN = 10307,
  IDC_TLFX_CLOSE = 10324,
  IDC_TLFX_HIGH = 10308,
  IDC_TLFX_LOW = 10325,
  IDC_TLFX_ARBITRAGE = 10349,
  IDC_TLFX_OVERLAY = 10350,
  IDC_TLFX_OPERATOR = 10042,
  IDC_TLFX_EXPRESSION1 = 10038,
  IDC_TLFX_EXPRESSION2 = 10039,
};

// What the dialog makes the formula of.
struct ArbitrageFormulaInput {
  CString code1, code2;       // code texts of the instruments
  int item = 1;               // 0 open, 1 close, 2 high, 3 low
  BOOL overlay = FALSE;       // 叠加显示 rather than 套利分析
  CString expression1 = "d1";
  CString op = "-";
  CString expression2 = "d2";
};
// The formula text; empty with the message to show when an expression lacks its variable.
CString BuildArbitrageFormula(const ArbitrageFormulaInput& input, CString* error);

class CTLFXdlg : public CTevBaseDialog {
 public:
  explicit CTLFXdlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Picks the instrument of field 1 or 2 with the stock picker.
  void PickInstrument(int field);
  // Takes a chosen stock into field 1 or 2.
  void SetInstrument(int field, const CodeInfo& code);
  // The controls as the formula input.
  ArbitrageFormulaInput ReadInput();

  CodeInfo m_codes[2] = {};
};
