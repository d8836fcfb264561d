/*
 * Embeds a browser form in a page and keeps it as large as the page. The first initial update
 * creates it through EnsureBrowser, and later size changes reach it through LayoutView.
 */
#include "info/web/InfoTreeDisp.h"

#include "info/browse/DlgZarnetDataBrowse.h"

IMPLEMENT_DYNCREATE(CInfoTreeDisp, CViewCutPage)

BEGIN_MESSAGE_MAP(CInfoTreeDisp, CViewCutPage)
ON_WM_SIZE()
END_MESSAGE_MAP()

CInfoTreeDisp::CInfoTreeDisp() = default;

CInfoTreeDisp::~CInfoTreeDisp() {
  // Destroying the form's window deletes it and clears the slot.
  if (m_pBrowser && ::IsWindow(m_pBrowser->m_hWnd)) m_pBrowser->DestroyWindow();
  delete m_pBrowser;
}

CDlgZarnetDataBrowse* CInfoTreeDisp::GetBrowser() const { return static_cast<CDlgZarnetDataBrowse*>(m_pBrowser); }

CDlgZarnetDataBrowse* CInfoTreeDisp::EnsureBrowser() {
  if (!m_pBrowser && ::IsWindow(m_hWnd)) {
    auto* browser = new CDlgZarnetDataBrowse(this, &m_pBrowser, nullptr, IDD_INFO_BROWSER_FORM);
    // The constructor was given the slot's address; a slot still null means the form did not come
    // up, so the object is deleted here.
    if (m_pBrowser) {
      browser->m_pOwnerPage = this;
    } else {
      delete browser;
    }
  }
  LayoutView(CRect(0, 0, 0, 0), -1);
  return GetBrowser();
}

void CInfoTreeDisp::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  EnsureBrowser();
}

void CInfoTreeDisp::LayoutView(RECT rect, int value) {
  CViewCutPage::LayoutView(rect, value);
  if (!m_pBrowser || !::IsWindow(m_pBrowser->m_hWnd)) return;
  CRect area(rect);
  // An empty rectangle stands for the whole page; OnSize and EnsureBrowser pass one.
  if (area.IsRectEmpty()) GetPageRect(&area);
  m_pBrowser->MoveWindow(&area, TRUE);
}

void CInfoTreeDisp::OnSize(UINT type, int cx, int cy) {
  CViewCutPage::OnSize(type, cx, cy);
  LayoutView(CRect(0, 0, 0, 0), -1);
}
