#pragma once
// 研究报告查询: the research-report search. The user types stock codes or names (separated by blanks,
// commas or semicolons); 查询 hands the stocks found to the active page frame's research-report
// service, which opens the report window for them.
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"

enum : UINT { IDD_PAK_TIP = 10280, IDC_TIP_CODES = 10281, IDC_TIP_STATUS = 10282 };

// The stocks a typed text names, each once and in the order typed; at most `limit`.
void FindTypedStocks(const CString& text, CPtrArray& stocks, int limit = 50);

class CPakTip : public CTevBaseDialog {
  DECLARE_DYNAMIC(CPakTip)
 public:
  // Modeless, one at a time; `slot` is cleared when the window goes.
  CPakTip(CWnd* parent, CPakTip** slot);
  // Sends the search for what is typed; FALSE when no stock was found or no page frame answers.
  BOOL Search();
  CString GetStatus() const;

 protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnInitDialog() override;
  void OnOK() override { Search(); }
  void OnCancel() override { DestroyWindow(); }
  void PostNcDestroy() override;

 private:
  CPakTip** m_slot;
};

// Opens (or brings up) the search window.
CPakTip* ShowResearchReportSearch(CWnd* parent);
