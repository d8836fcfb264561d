#pragma once
// Settings sheets and pages with skinned push buttons: the page bases, the sheet base with a
// compact tab strip, a caption help button and a button-less modeless form, and the settings
// sheet that hides instead of closing.
#include "mfc/Afx.h"
#include "uikit/TevButtonSkinMap.h"

#define IDC_SHEET_TAB 12320
#define IDC_SHEET_APPLY 12321

class CTevPropertyPage : public CPropertyPage {
  DECLARE_DYNCREATE(CTevPropertyPage)
public:
  CTevPropertyPage();
  explicit CTevPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
  BOOL OnInitDialog() override;
  CTevButtonSkinMap m_skinMap;

protected:
  DECLARE_MESSAGE_MAP()
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  void OnDestroy();
};

class CQvPropertyPageBase : public CTevPropertyPage {
  DECLARE_DYNAMIC(CQvPropertyPageBase)
public:
  CQvPropertyPageBase();
  explicit CQvPropertyPageBase(UINT nIDTemplate, UINT nIDCaption = 0);
  CQvPropertyPageBase(UINT nIDTemplate, CWnd* pParentWnd);
};

class CQvPropertySheetBase : public CPropertySheet {
  DECLARE_DYNAMIC(CQvPropertySheetBase)
public:
  explicit CQvPropertySheetBase(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CQvPropertySheetBase(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CQvPropertySheetBase() override;
  BOOL OnInitDialog() override;
  // The help text's key: "[caption-page caption]", or "[caption]" without an active page.
  CString GetHelpKey();
  CTevButtonSkinMap m_skinMap;

protected:
  DECLARE_MESSAGE_MAP()
  void OnDestroy();
  void OnNcLButtonDown(UINT nHitTest, CPoint point);
  void ShowHelpTip(CPoint point);
};

class CQvPropertySheet : public CQvPropertySheetBase {
  DECLARE_DYNAMIC(CQvPropertySheet)
public:
  explicit CQvPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CQvPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  CWnd* GetActiveTabWnd() const;

protected:
  DECLARE_MESSAGE_MAP()
  void OnClose();
  LRESULT OnNcHitTest(CPoint point);
  void OnNcLButtonDown(UINT nHitTest, CPoint point);
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnNcRButtonDown(UINT nHitTest, CPoint point);
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
};
