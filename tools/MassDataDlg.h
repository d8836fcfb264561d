#pragma once
// "大单": the modeless large-order window. It hosts its own large-order grid above the class fields
// and "应用(&A)"; one window at a time. The grid is the right panel's large-order grid, whose folder
// builds on this one: the window makes it by its class name and reaches the class pair through
// CMassClassGrid, which that grid implements.
#include "mfc/Afx.h"
#include "tools/MassSettingDlg.h"

class CQvGridTable;

// What the window asks of its grid beyond the report table.
class CMassClassGrid {
 public:
  virtual ~CMassClassGrid() = default;
  // The grid's class pair, lower bound then upper bound, in hundreds of lots.
  virtual SHORT* GetClassPair() = 0;
  // Asks again for the large orders of the shown stock's market under the current pair.
  virtual void SendClassRequests() = 0;
  // Opens the stock of the focus row in the page in front; FALSE when there is none.
  virtual BOOL OpenFocusStock() = 0;
};

// The class the window makes its grid of.
constexpr const char* kMassGridClass = "CGridMassData";

enum : UINT { IDD_MASS_DATA = 10152 };
enum : int { IDC_MASS_DATA_GRID = 10312, IDC_MASS_DATA_APPLY = 10314 };

class CDlgMassData : public CTevBaseDialog {
 public:
  // `holder` is the caller's variable for the one window; the window clears it when it goes.
  CDlgMassData(CWnd* parent, CTevBaseDialog** holder);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  CQvGridTable* GetGrid() const { return m_pGrid; }
  CMassClassGrid* GetClassGrid() const { return m_pClasses; }
  // Takes the two class edits as the grid's pair ("应用(&A)"); FALSE when nothing was applied.
  BOOL OnApply();

 protected:
  DECLARE_MESSAGE_MAP()
  void OnApplyButton() { OnApply(); }
  void OnDestroy();
  void LayoutGrid();
  void ShowGridPair();

  void DoDataExchange(CDataExchange* pDX) override;

  CQvGridTable* m_pGrid = nullptr;  // owned, lives as long as the window
  CMassClassGrid* m_pClasses = nullptr;
  // The edits as last exchanged: whole ints, so that a value past 16 bits is refused as typed.
  int m_lower = 0;
  int m_upper = 0;
};

// The one large-order window over the view: made into *holder when that is empty, then shown.
// Null when the window could not be made.
CDlgMassData* ShowMassDataWindow(CWnd* view, CTevBaseDialog** holder);
