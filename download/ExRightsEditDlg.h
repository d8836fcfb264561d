#pragma once
// "财务/除权数据": the ex-rights items of one stock, added, changed and deleted through the one-item
// dialog "除权数据", and whole ex-rights (*.PWR) and finance (*.FIN) files imported. Every change is
// announced to the active page frame so open charts adjust their prices again.
#include "foundation/CodeInfo.h"
#include "market/ExRights.h"
#include "mfc/Afx.h"
#include "mfc/ListCtrl.h"
#include "mfc/PickerCtrls.h"
#include "uikit/TevBaseDialog.h"

class CQvChildFrame;

enum : UINT {
  IDD_EXRIGHTS_EDIT = 229,
  IDD_EXRIGHTS_RECORD = 195,
  IDC_EXRIGHTS_NAME = 10082,
  IDC_EXRIGHTS_LIST = 1205,
  IDC_EXRIGHTS_STOCKS = 1037,
  IDC_EXRIGHTS_ADD = 1014,
  IDC_EXRIGHTS_MODIFY = 1015,
  IDC_EXRIGHTS_DELETE = 1016,
  IDC_EXRIGHTS_IMPORT = 1083,
  IDC_EXRIGHTS_EXPORT = 1084,
  IDC_EXRIGHTS_F10_FINANCE = 1611,
  IDC_EXRIGHTS_FINANCE_EXPORT = 1561,
  IDC_EXRIGHTS_FINANCE_IMPORT = 1562,
  IDC_RECORD_DATE = 10084,
  IDC_RECORD_BONUS = 1211,
  IDC_RECORD_RIGHTS = 1212,
  IDC_RECORD_PRICE = 1213,
  IDC_RECORD_CASH = 1216,
  IDC_RECORD_GUESS = 3,
};

// Factor and cash term of an item from its per-share values.
void ComputeExRightsTerms(ExRightsItem& item);
// A value as the list shows it: "%.3f" without trailing zeros or a dangling point.
CString ExRightsValueText(double value);
// Sets the kind of every item of the stock and hands the list to the page frame: 3 without a
// frame, -1 without a code, -2 when the stock has no items, else 0.
int SetExRightsKind(CQvChildFrame* frame, const CodeInfo* code, BYTE kind);

class CExRightsRecordDlg : public CTevBaseDialog {
 public:
  enum { MODE_ADD = 1, MODE_CHANGE = 2 };
  CExRightsRecordDlg(CWnd* parent, int mode);
  BOOL OnInitDialog() override;
  void OnOK() override;

  ExRightsItem m_item{};
  // Today as YYYYMMDD (a test gives its own).
  int m_nToday = 0;

 protected:
  virtual int Ask(LPCSTR text, LPCSTR caption, UINT type);
  int m_nMode;
  CDateTimeCtrl m_date;
};

class CExRightsEditDlg : public CTevBaseDialog {
 public:
  CExRightsEditDlg(CWnd* parent, const CodeInfo* code, int mode, UINT templateId = IDD_EXRIGHTS_EDIT);
  BOOL OnInitDialog() override;
  void OnOK() override { OnModify(); }

  void LoadStock(const CodeInfo& code);
  // Adds an item of the record dialog's values; FALSE when the date is 0 or the stock has one.
  BOOL AddItem(const ExRightsItem& values);
  // Overwrites the row's item; FALSE when nothing changed.
  BOOL ChangeItem(int row, const ExRightsItem& values);
  BOOL DeleteItem(int row);
  CListCtrl& GetList() { return m_list; }

 protected:
  DECLARE_MESSAGE_MAP()
  virtual int Ask(LPCSTR text, LPCSTR caption, UINT type);
  // Runs the record dialog; FALSE when cancelled.
  virtual BOOL RunRecordDialog(int mode, ExRightsItem& item);
  void OnAdd();
  void OnModify();
  void OnDelete();
  void OnImport();
  void OnImportFinance();
  void OnNothing() {}
  void OnStockChanged(NMHDR* notice, LRESULT* result);
  void Announce(void* what);
  void InsertRow(int at, const ExRightsItem& item);

  CodeInfo m_code{};
  BOOL m_bHasCode = FALSE;
  int m_nMode;
  CListCtrl m_list;
  CListCtrl m_stocks;
};
