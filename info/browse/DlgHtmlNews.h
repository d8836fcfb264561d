#pragma once
// The login pop-up: one web page chosen in the profile ("登陆弹出窗口": "标题", "地址"), shown in
// a modeless window after the terminal has connected. Without an address it closes at once.
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"

class CInfoPageView;

enum : UINT { IDD_HTML_NEWS = 30858, IDC_HTML_NEWS_PAGE = 10002 };

class CDlgHtmlNews : public CTevBaseDialog {
  DECLARE_DYNAMIC(CDlgHtmlNews)
 public:
  // Reads title and address and makes the window; it deletes itself when it goes.
  explicit CDlgHtmlNews(CWnd* parent);
  ~CDlgHtmlNews() override;
  const CString& GetAddress() const { return m_address; }
  CInfoPageView* GetPageView() const { return m_pPage; }

 protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnInitDialog() override;
  void OnOK() override { Close(); }
  void OnCancel() override { Close(); }
  void PostNcDestroy() override;
  void OnSize(UINT type, int cx, int cy);

 private:
  void Close();
  CInfoPageView* m_pPage = nullptr;
  CString m_title, m_address;
};
