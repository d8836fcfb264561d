#pragma once
// "设置更改": the date range, the exact ex-rights switch and the stock scope of a selection or
// sorting result, edited on the result grid's own job record and scope. The scope is chosen
// through the page frame's range dialog, which reads and replaces this dialog's working copy.
#include "uikit/TevBaseDialog.h"

struct CalcTask;

enum : UINT {
  IDD_SEL_DATETIME = 10088,
  IDC_SELDATE_END = 1020,
  IDC_SELDATE_START = 1021,
  IDC_SELDATE_FROM = 10302,
  IDC_SELDATE_CALC = 10303,
  IDC_SELDATE_TO = 10304,
  IDC_SELDATE_SCOPE = 1364,
  IDC_SELDATE_CHOOSE = 1654,
  IDC_SELDATE_EXACT = 7106,
  IDC_SELDATE_ALL_HITS = 7048,
  IDC_SELDATE_TOGETHER = 7049,
};

class CDlgSelDatetime : public CTevBaseDialog {
 public:
  // `scope` is the caller's array of TextIntPair items: read now, rebuilt on OK (the caller owns
  // the items, as this dialog owns its working copy).
  CDlgSelDatetime(CWnd* parent, CalcTask* task, CPtrArray* scope);
  ~CDlgSelDatetime() override;

  BOOL OnInitDialog() override;
  // Ends with IDOK only when something changed, else as cancelled.
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  const CPtrArray& GetWorkingScope() const { return m_scope; }
  // The scope as the static lists it.
  CString GetScopeText() const;
  BOOL IsChanged() const { return m_bChanged; }

 protected:
  LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  void ReplaceScope(const CPtrArray& items);
  void ClearScope();
  void ChooseScope();
  int ReadPicker(UINT id) const;
  void SetPicker(UINT id, int date);
  DECLARE_MESSAGE_MAP()

  CalcTask* m_pTask;
  CPtrArray* m_pCallerScope;
  CPtrArray m_scope;  // TextIntPair*, owned
  int m_nExactExRights = 0;
  BOOL m_bChanged = FALSE;
};
