#pragma once
// "预警设置": the conditions and thresholds page and the watched-stocks page of the alarm engine,
// and the dialog of one stock's break prices. Confirming writes the alarm file; invalid input is
// refused whole, so the engine never keeps half of a confirmation.
#include "jobs/alarm/AlarmManager.h"
#include "uikit/QvPropertySheet.h"
#include "uikit/TevBaseDialog.h"

class CStockInfo;

enum : UINT {
  IDD_ALARM_CONDITIONS = 10072,
  IDD_ALARM_STOCKS = 10073,
  IDD_ALARM_PARAM = 10066,
  IDC_ALARM_DEFAULTS = 8,
  IDC_ALARM_SHOW_ON_HIT = 10177,
  IDC_ALARM_STOCK_LIST = 10158,
  IDC_ALARM_ADD = 4,
  IDC_ALARM_REMOVE = 5,
  IDC_ALARM_MODIFY = 6,
  IDC_ALARM_CLEAR_STOCKS = 7,
  IDC_PARAM_STOCK = 10168,
  IDC_PARAM_UPPER = 10169,
  IDC_PARAM_LOWER = 10170,
};

// A number as the alarm pages take it: blanks around it, digits, at most one ".", a "-" only
// first; empty reads as 0. FALSE for anything else.
BOOL ParseAlarmNumber(const CString& text, double* value);

class CHQAlarmSetPageCon : public CTevPropertyPage {
 public:
  CHQAlarmSetPageCon();
  BOOL OnInitDialog() override;
  // Loads the engine's mask and thresholds into the controls.
  void LoadFromEngine();
  // Checks every threshold whose box is ticked; FALSE with the message of the first bad one,
  // and then nothing was changed.
  BOOL Validate(CString* message);
  // Writes the mask and the ticked thresholds to the engine (after Validate).
  void ApplyToEngine();
  void OnSystemDefaults();

  CQvAlarmManager* m_pAlarm = nullptr;

 protected:
  DECLARE_MESSAGE_MAP()
};

class CHQAlarmSetPageStock : public CTevPropertyPage {
 public:
  CHQAlarmSetPageStock();
  BOOL OnInitDialog() override;
  BOOL OnApply() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  void CopyFromEngine();
  void FillList();
  // Adds a stock; FALSE with a message when it is watched already.
  BOOL AddStock(CStockInfo* stock);
  void RemoveSelected();
  void ModifySelected();
  void ClearAll();

  CQvAlarmManager* m_pAlarm = nullptr;
  CArray<AlarmRecord, const AlarmRecord&> m_workRecords;
  int m_nShowOnHit = 0;
  CListCtrl m_stockList;
  // The record index of each list row (records of unknown stocks get no row).
  CArray<int, int> m_rowRecords;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnAdd();
  void OnRemove() { RemoveSelected(); }
  void OnModify() { ModifySelected(); }
  void OnClear() { ClearAll(); }
  void OnShowOnHit();
  void OnListDoubleClick(NMHDR* header, LRESULT* result);
  LRESULT OnWizardChoice(WPARAM wParam, LPARAM lParam);

 private:
  int SelectedRecord();
  void UpdateButtons();
};

class CHQAlarmSetSheet : public CQvPropertySheetBase {
 public:
  CHQAlarmSetSheet(LPCSTR caption, CWnd* parent, UINT startPage, CQvAlarmManager* alarm);
  // The pages are members: the base must not reach them once they are gone.
  ~CHQAlarmSetSheet() override { m_pages.RemoveAll(); }
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The sheet's OK: FALSE (the sheet stays) when a threshold is invalid or the file was not saved.
  BOOL Confirm();

  CHQAlarmSetPageStock m_stockPage;
  CHQAlarmSetPageCon m_conditionPage;
  CQvAlarmManager* m_pAlarm;
};

class CDlgHQAlarmParam : public CTevBaseDialog {
 public:
  CDlgHQAlarmParam(CWnd* parent, AlarmRecord* record);
  BOOL OnInitDialog() override;
  void OnOK() override;

  double m_upper = 0;
  double m_lower = 0;
  AlarmRecord* m_pRecord;
};
