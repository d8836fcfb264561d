#pragma once
// Property sheets: pages are child dialogs from their own templates, shown one at a time in the
// sheet's tab control above its OK, Cancel and Apply buttons. A page leaves, by a tab, by Ctrl+Tab
// or by a call, only when OnKillActive allows it; OK applies every page that was shown.
#include "mfc/Dialog.h"
#include "mfc/Collections.h"
#include "mfc/TabCtrl.h"

#define PSH_NOAPPLYNOW 0x00000080
#define PSH_HASHELP 0x00000200
#define PSH_WIZARD 0x00000020
#define PSH_MODELESS 0x00000400
#define PSH_WATERMARK 0x00008000
#define PSH_HEADER 0x00080000
#define PSH_WIZARD97 0x01000000
#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6
#define ID_APPLY_NOW 0x3021
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025
#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define AFX_IDC_TAB_CONTROL 0x3020

class CPropertySheet;

// The sheet's description, as the class library keeps it (m_psh).
struct PROPSHEETHEADER {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  HICON hIcon;
  LPCSTR pszCaption;
  UINT nPages;
  UINT nStartPage;
  void* ppsp;
  void* pfnCallback;
  HBITMAP hbmWatermark;
  HPALETTE hplWatermark;
  HBITMAP hbmHeader;
};

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
public:
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
  CPropertyPage();

  virtual BOOL OnSetActive();
  virtual BOOL OnKillActive();
  virtual BOOL OnApply();
  virtual void OnReset() { OnCancel(); }
  virtual BOOL OnQueryCancel() { return TRUE; }
  virtual LRESULT OnWizardBack() { return 0; }
  virtual LRESULT OnWizardNext() { return 0; }
  virtual BOOL OnWizardFinish() { return TRUE; }
  void OnOK() override {}
  void OnCancel() override {}
  // Keys of a page in a sheet are the sheet's to translate (Ctrl+Tab turns the page, Enter and
  // Escape reach the sheet's buttons); a page on its own translates them as a dialog does.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void SetModified(BOOL bChanged = TRUE);
  void CancelToClose();
  CPropertySheet* GetSheet() const { return m_pSheet; }

  CString m_strCaption;
  BOOL m_bFirstSetActive;
  BOOL m_bModified;
  CPropertySheet* m_pSheet;
};

class CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)
public:
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark,
                 HPALETTE hpalWatermark = nullptr, HBITMAP hbmHeader = nullptr);
  CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark,
                 HPALETTE hpalWatermark = nullptr, HBITMAP hbmHeader = nullptr);
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* pPage);
  void RemovePage(CPropertyPage* pPage);
  void RemovePage(int nPage);
  int GetPageCount() const { return (int)m_pages.GetSize(); }
  CPropertyPage* GetPage(int nPage) const { return (CPropertyPage*)m_pages[nPage]; }
  int GetPageIndex(CPropertyPage* pPage);
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const { return m_nCurPage; }
  BOOL SetActivePage(int nPage);
  BOOL SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }
  void SetTitle(LPCSTR lpszText, UINT nStyle = 0);
  void SetWizardMode() { m_dwFlags |= PSH_WIZARD; }
  // Stacked (the default): tabs that do not fit wrap into rows; otherwise one row that scrolls.
  void EnableStackedTabs(BOOL bStacked) { m_bStacked = bStacked; }
  void SetWizardButtons(DWORD dwFlags);
  void SetFinishText(LPCSTR lpszText);
  BOOL PressButton(int nButton);
  void EndDialog(int nEndID);
  CTabCtrl* GetTabControl() const;

  virtual INT_PTR DoModal();
  virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = (DWORD)-1, DWORD dwExStyle = 0);
  virtual BOOL OnInitDialog();
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  PROPSHEETHEADER m_psh;
  DWORD& m_dwFlags;  // m_psh.dwFlags
  BOOL m_bStacked;
  CString m_strCaption;
  CWnd* m_pParentWnd;
  BOOL m_bModeless;

  LRESULT HandleInitDialog(WPARAM, LPARAM);
  LRESULT OnGetTabControl(WPARAM, LPARAM);
  LRESULT OnGetCurrentPageHwnd(WPARAM, LPARAM);
  LRESULT OnSetCurSel(WPARAM, LPARAM);

protected:
  DECLARE_MESSAGE_MAP()
  CPtrArray m_pages;
  CTabCtrl m_wndTab;  // the sheet's tab strip, subclassed at initialisation
  int m_nCurPage;
  int m_nModalResult2;
  BOOL CreateSheetWindow(CWnd* pParentWnd, DWORD dwStyle, BOOL bModal);
  BOOL ApplyAll();
  void PlacePage(CPropertyPage* pPage);
  void LayoutSheet();
  BOOL ShowPage(int nPage);
  BOOL LeaveActivePage();
  CSize LargestPage() const;
  CString TabText(CPropertyPage* pPage) const;
  friend class CPropertyPage;
};
