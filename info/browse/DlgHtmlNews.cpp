/*
 * Shows the page set in the application profile in a resizable modeless dialog. The constructor
 * reads title and address before Create, because Create runs OnInitDialog, which needs both.
 * OnSize keeps the page over the whole client area.
 */
#include "info/browse/DlgHtmlNews.h"

#include "info/browse/InfoPageView.h"
#include "win32/Resources.h"

namespace {

UINT RegisterHtmlNewsTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_HTML_NEWS))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_HTML_NEWS, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, 0, 0, 360, 260, "浏览", nullptr, 0,
         "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_HTML_NEWS;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDlgHtmlNews, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgHtmlNews, CTevBaseDialog)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CDlgHtmlNews::CDlgHtmlNews(CWnd* parent) : CTevBaseDialog(RegisterHtmlNewsTemplate(), parent) {
  if (CWinApp* app = AfxGetApp()) {
    m_title = app->GetProfileString("登陆弹出窗口", "标题", "");
    m_address = app->GetProfileString("登陆弹出窗口", "地址", "");
  }
  Create(IDD_HTML_NEWS, parent);
}

CDlgHtmlNews::~CDlgHtmlNews() { delete m_pPage; }

BOOL CDlgHtmlNews::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  SetWindowText(m_title);
  if (m_address.IsEmpty()) {
    // Posted, not done directly, because the window is still being created inside the constructor.
    PostMessage(WM_CLOSE);
    return TRUE;
  }
  CRect client;
  GetClientRect(&client);
  m_pPage = new CInfoPageView;
  if (m_pPage->Create(nullptr, "", WS_CHILD | WS_VISIBLE, client, this, IDC_HTML_NEWS_PAGE)) {
    m_pPage->Navigate2(m_address);
  } else {
    delete m_pPage;
    m_pPage = nullptr;
  }
  SetFocus();
  return TRUE;
}

void CDlgHtmlNews::OnSize(UINT type, int cx, int cy) {
  CTevBaseDialog::OnSize(type, cx, cy);
  if (m_pPage && m_pPage->m_hWnd) m_pPage->MoveWindow(0, 0, cx, cy);
}

void CDlgHtmlNews::Close() {
  if (m_pPage && m_pPage->m_hWnd) m_pPage->DestroyWindow();
  DestroyWindow();
}

void CDlgHtmlNews::PostNcDestroy() {
  CTevBaseDialog::PostNcDestroy();
  // The object goes with its window, so it must come from new, and a pointer to it must not be
  // used afterwards.
  delete this;
}
