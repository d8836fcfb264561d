#pragma once
// The "信息树浏览" page: the information-mine browser as a child form filling the page view, made
// at the page's first initial update and deleted with the page.
#include "pages/ViewCutPage.h"

class CDlgZarnetDataBrowse;
class CTevBaseDialog;

class CInfoTreeDisp : public CViewCutPage {
  DECLARE_DYNCREATE(CInfoTreeDisp)
 public:
  CInfoTreeDisp();
  ~CInfoTreeDisp() override;

  // The embedded browser, made on the first call; the page is laid out afterwards.
  CDlgZarnetDataBrowse* EnsureBrowser();
  CDlgZarnetDataBrowse* GetBrowser() const;

  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override { CViewCutPage::OnDraw(pDC); }
  void LayoutView(RECT rect, int value) override;
  // The page has no context menu of its own: the browser's list and page have theirs.
  void OnContextMenuView(CWnd*, CPoint) override {}
  void OnSize(UINT type, int cx, int cy);

 protected:
  DECLARE_MESSAGE_MAP()
  // The browser clears this slot when its window goes.
  CTevBaseDialog* m_pBrowser = nullptr;
};
