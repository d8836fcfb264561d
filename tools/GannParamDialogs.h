#pragma once
// The two parameter dialogs of the Gann figures: "江恩正方参数设置" for the square and
// "江恩六角参数设置" for the hexagon. Each writes the fields of the record it is given as it checks
// them and ends with IDOK only when every field was valid.
#include "mfc/Afx.h"
#include "mfc/Controls.h"
#include "mfc/PickerCtrls.h"
#include "uikit/TevBaseDialog.h"

enum : UINT { IDD_GANN_SQUARE_PARAM = 10144, IDD_GANN_HEXAGON_PARAM = 10146 };
enum : int {
  IDC_GANN_START_PRICE = 1001,
  IDC_GANN_STEP = 1002,
  IDC_GANN_GRID = 1003,
  IDC_GANN_ALGORITHM = 1004,
  IDC_GANN_LAYOUT = 1005,
  IDC_GANN_SHOW_NUMBERS = 1006,
  IDC_GANN_DATE = 1007,
};

struct GannSquareParam {
  double startPrice = 0;
  double step = 0;
  int gridCount = 0;
  int layout = 0;      // 0 counter-clockwise spiral, 1 ordinary
  int descending = 0;  // 0 resistance levels, 1 support levels
  int showNumbers = 0;
};

struct GannHexagonParam {
  double startPrice = 0;
  double coefficient = 0;
  int date = 0;  // YYYYMMDD
};

// A field's text: blanks trimmed, then digits, signs and (for fractions) points only; an empty text
// is valid and reads 0. FALSE when the text holds anything else.
BOOL ReadGannNumber(CString text, BOOL fraction, double* value);

class CDlgGannSquareParam : public CTevBaseDialog {
 public:
  CDlgGannSquareParam(CWnd* parent, GannSquareParam* record);
  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  GannSquareParam* m_pRecord;
  CComboBox m_step, m_grid, m_algorithm, m_layout;
};

class CDlgGannHexagon : public CTevBaseDialog {
 public:
  CDlgGannHexagon(CWnd* parent, GannHexagonParam* record);
  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  GannHexagonParam* m_pRecord;
  CComboBox m_coefficient;
  CDateTimeCtrl m_date;
};

// The dialogs as the Gann figures ask for them, on the window of their view: 1 after OK.
int RunGannSquareDialog(HWND parent, GannSquareParam* record);
int RunGannHexagonDialog(HWND parent, GannHexagonParam* record);
