#pragma once
// "新建页面": names a page and its keyboard-wizard text, shows or changes its description and
// options, picks a stored page to open, or deletes one. Four modes, each with its caption, name
// box and icon; after OK the caller reads the name and the definition and acts.
#include "pages/PageSettings.h"
#include "uikit/TevBaseDialog.h"

enum : UINT {
  IDD_NEW_PAGE = 10110,
  IDC_NEW_PAGE_NAME = 10269,
  IDC_NEW_PAGE_ICON = 10272,
  IDC_NEW_PAGE_HOTKEY = 10151,
  IDC_NEW_PAGE_DESCRIPTION = 10268,
  IDC_NEW_PAGE_NO_SAVE = 10131,
  IDC_NEW_PAGE_NO_RESIZE = 10132,
  IDC_NEW_PAGE_TAB_NAME = 10368,
  IDC_NEW_PAGE_OPTIONS = 10369,
  IDC_NEW_PAGE_DELETE = 3,
};

enum NewPageMode : int {
  NEW_PAGE_CREATE = 0,      // saving a page under a name
  NEW_PAGE_SAVE_AS = 1,     // "页面另保存为..."
  NEW_PAGE_OPEN = 2,        // "打开页面": a stored page chosen (or deleted)
  NEW_PAGE_PROPERTIES = 3,  // "页面属性"
};

// The height the dialog is cut to when it hides its options.
constexpr int kNewPageShortHeight = 148;
// What "打开页面" shows when the registry holds no page to list.
constexpr char kNothingToOpenText[] = "还没有保存过的用户页面";

// Why a page name is refused, or nullptr: empty, or one of \ / : * " < > |.
LPCSTR CheckNewPageName(const CString& name);

class CTevDlgNewPage : public CTevBaseDialog {
 public:
  explicit CTevDlgNewPage(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // Mode 3: the page's name and definition as they are now.
  void SetPage(const PageSetting& page);
  void OnDelete();

  CString m_strCaption;
  CComboBox m_nameBox;
  CStatic m_icon;
  CString m_strPageName;
  PageSetting m_page;
  CString m_strOldName;
  int m_nMode = NEW_PAGE_CREATE;

 protected:
  void CreateNameBox();
  void FillPageNames();
  void ShowPage(const CString& name);
  // The first listed page chosen and shown; with none listed, the dialog says so.
  void ShowFirstPage();
  void ReadControls();
  void Refuse(LPCSTR text, LPCSTR title, UINT focus);
};
