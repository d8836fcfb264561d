#pragma once
// Small services of the information side: the information provider dialog (which providers'
// items are read, which one is current), the browser association dialog (named address templates
// of the browser page), the process-wide request pump flag, and the re-synchronising of the
// active page's technical-analysis figure.
#include "uikit/TevBaseDialog.h"

enum : UINT {
  IDD_ZIXUN_SETTING = 10118,
  IDC_ZIXUN_PROVIDERS = 10281,
  IDC_ZIXUN_CURRENT = 10282,
  IDD_IE_RELATION = 10117,
  IDC_RELATION_NAME = 10278,
  IDC_RELATION_ADD = 10279,
  IDC_RELATION_TEXT = 10280,
  IDC_RELATION_DELETE = 10145,
};

class CQvDlgZiXunSetting : public CTevBaseDialog {
  DECLARE_DYNAMIC(CQvDlgZiXunSetting)
 public:
  explicit CQvDlgZiXunSetting(CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;
  CListCtrl& GetProviders() { return m_providers; }
  CComboBox& GetCurrent() { return m_current; }

 private:
  CListCtrl m_providers;  // one checked line per provider, sorted
  CComboBox m_current;
};

// The association's name and address template ("%s" for the current code).
struct BrowserRelation {
  CString name;
  CString text;
};

class CQvIERelationStrSetDlg : public CTevBaseDialog {
  DECLARE_DYNAMIC(CQvIERelationStrSetDlg)
 public:
  explicit CQvIERelationStrSetDlg(CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnAdd();
  void OnDelete();
  BrowserRelation* m_pRelation = nullptr;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnNameChange();
};

// Runs the provider dialog modally; TRUE when left with OK.
BOOL RunInfoProviderSettings(CWnd* parent);
BOOL GetRequestPumpFlag();
void SetRequestPumpFlag(BOOL allowed);
void RefreshActiveInfoPage();
// The profile of the program (Setting\Merowlind.ini).
CString InfoProfilePath();
