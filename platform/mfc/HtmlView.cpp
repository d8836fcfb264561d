/*
 * Joins a view to a browser control in both directions. Create makes the view's window, then the
 * child window, and last fetches the control's interface; while m_pBrowserApp is null, the calls
 * to the browser do nothing or give an empty or failing answer. Events come back through OnNotify,
 * which picks one virtual method for each code. The view owns m_pBrowserWnd and deletes it, either
 * when Create fails or in the destructor.
 */
#include "mfc/HtmlView.h"

#include "mfc/Afx.h"

IMPLEMENT_DYNCREATE(CHtmlView, CView)

BEGIN_MESSAGE_MAP(CHtmlView, CView)
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CHtmlView::CHtmlView() = default;

CHtmlView::~CHtmlView() {
  // The child window usually goes with its parent's, hence the IsWindow test; the C++ object
  // remains and is deleted either way.
  if (m_pBrowserWnd && ::IsWindow(m_pBrowserWnd->m_hWnd)) m_pBrowserWnd->DestroyWindow();
  delete m_pBrowserWnd;
}

// An override must return an object made with new: Create uses it without a null test, and this
// class ends it with delete.
CWnd* CHtmlView::CreateBrowserWindow() { return new CWnd; }

BOOL CHtmlView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       UINT nID, CCreateContext* pContext) {
  if (!CView::Create(lpszClassName, lpszWindowName, dwStyle & ~WS_BORDER, rect, pParentWnd, nID, pContext)) return FALSE;
  // The window class must exist before CreateEx below names it.
  platform::RegisterWebBrowserClass();
  CRect client;
  // A WM_SIZE sent while the view's window was being created found no child and was skipped by
  // OnSize, so the child gets its first size from here.
  GetClientRect(&client);
  m_pBrowserWnd = CreateBrowserWindow();
  if (!m_pBrowserWnd->CreateEx(0, WC_WEBBROWSER, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, client, this, AFX_IDW_PANE_FIRST)) {
    delete m_pBrowserWnd;
    // Cleared before DestroyWindow, because messages sent during it can reach handlers that test
    // this pointer.
    m_pBrowserWnd = nullptr;
    DestroyWindow();
    return FALSE;
  }
  m_pBrowserApp = platform::WebBrowserOf(m_pBrowserWnd->m_hWnd);
  // Here the child window does exist, so it is destroyed before its object is deleted.
  if (!m_pBrowserApp) {
    m_pBrowserWnd->DestroyWindow();
    delete m_pBrowserWnd;
    m_pBrowserWnd = nullptr;
    DestroyWindow();
    return FALSE;
  }
  return TRUE;
}

void CHtmlView::Navigate2(LPCSTR url, DWORD flags, LPCSTR targetFrame, LPCSTR headers, const void* postData,
                          DWORD postLength) {
  if (m_pBrowserApp)
    m_pBrowserApp->Navigate(url, flags, targetFrame, static_cast<const BYTE*>(postData), (int)postLength, headers);
}

BOOL CHtmlView::LoadFromResource(LPCSTR resource) {
  if (!m_pBrowserApp || !resource) return FALSE;
  CString url;
  url.Format("res://program/%s", resource);
  Navigate2(url);
  // TRUE means the request was passed on, not that the page was found or loaded.
  return TRUE;
}

void CHtmlView::LoadHtml(const CString& html, LPCSTR baseUrl) {
  // The length is passed along, so text after an embedded zero byte is kept.
  if (m_pBrowserApp) m_pBrowserApp->LoadHtml(std::string((LPCSTR)html, (size_t)html.GetLength()), baseUrl);
}

void CHtmlView::GoBack() {
  if (m_pBrowserApp) m_pBrowserApp->GoBack();
}
void CHtmlView::GoForward() {
  if (m_pBrowserApp) m_pBrowserApp->GoForward();
}
void CHtmlView::Stop() {
  if (m_pBrowserApp) m_pBrowserApp->Stop();
}
void CHtmlView::Refresh() {
  if (m_pBrowserApp) m_pBrowserApp->Refresh();
}
CString CHtmlView::GetLocationURL() const { return m_pBrowserApp ? CString(m_pBrowserApp->LocationURL().c_str()) : CString(); }
CString CHtmlView::GetLocationName() const {
  return m_pBrowserApp ? CString(m_pBrowserApp->LocationName().c_str()) : CString();
}
BOOL CHtmlView::GetBusy() const { return m_pBrowserApp && m_pBrowserApp->Busy(); }
BOOL CHtmlView::GetOffline() const { return m_pBrowserApp && m_pBrowserApp->Offline(); }
void CHtmlView::SetOffline(BOOL offline) {
  if (m_pBrowserApp) m_pBrowserApp->SetOffline(offline);
}
HRESULT CHtmlView::ExecWB(int command, int value, int* result) {
  // Without a browser *result is left unwritten, so check the HRESULT first.
  return m_pBrowserApp ? m_pBrowserApp->ExecWB(command, value, result) : E_FAIL;
}

void CHtmlView::OnBeforeNavigate2(LPCSTR, DWORD, LPCSTR, CByteArray&, LPCSTR, BOOL*) {}
void CHtmlView::OnNavigateComplete2(LPCSTR) {}
void CHtmlView::OnDocumentComplete(LPCSTR) {}
void CHtmlView::OnTitleChange(LPCSTR) {}
void CHtmlView::OnNavigateError(LPCSTR, LPCSTR, DWORD, BOOL*) {}
void CHtmlView::OnNewWindow2(LPCSTR, BOOL*) {}
void CHtmlView::OnCommandStateChange(long, BOOL) {}
void CHtmlView::OnStatusTextChange(LPCSTR) {}

// Handlers get a copy of the post data, so changes to the array do not reach the control. Missing
// strings become "", and cancel points into the notification itself, where the sender can read the
// handler's answer.
void DispatchBeforeNavigate(CHtmlView* view, NMWEBBROWSER* nm) {
  CByteArray post;
  if (nm->postData && nm->postLength > 0) {
    post.SetSize(nm->postLength);
    memcpy(post.GetData(), nm->postData, (size_t)nm->postLength);
  }
  view->OnBeforeNavigate2(nm->url, nm->flags, nm->targetFrame ? nm->targetFrame : "", post, nm->headers ? nm->headers : "",
                          &nm->cancel);
}

BOOL CHtmlView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
  const bool fromBrowser = m_pBrowserWnd && hdr->hwndFrom == m_pBrowserWnd->m_hWnd;
  // The codes run downward from WBN_FIRST to WBN_STATUSTEXTCHANGE, which is why the comparisons
  // look reversed. A new code below the last one needs this bound moved.
  if (!fromBrowser || hdr->code > WBN_FIRST || hdr->code < WBN_STATUSTEXTCHANGE) return CView::OnNotify(wParam, lParam, pResult);
  *pResult = 0;
  // The wrapper window sees its control's events first.
  if (ReflectLastMsg(hdr->hwndFrom, pResult)) return TRUE;
  // Only the sender and range tests above make this cast valid, since other notifications carry
  // other structures.
  NMWEBBROWSER* nm = reinterpret_cast<NMWEBBROWSER*>(lParam);
  switch (hdr->code) {
    case WBN_BEFORENAVIGATE2: DispatchBeforeNavigate(this, nm); break;
    case WBN_NAVIGATECOMPLETE2: OnNavigateComplete2(nm->url); break;
    case WBN_DOCUMENTCOMPLETE: OnDocumentComplete(nm->url); break;
    case WBN_TITLECHANGE: OnTitleChange(nm->text); break;
    case WBN_NAVIGATEERROR: OnNavigateError(nm->url, nm->targetFrame, (DWORD)nm->statusCode, &nm->cancel); break;
    case WBN_NEWWINDOW2: OnNewWindow2(nm->url, &nm->cancel); break;
    case WBN_COMMANDSTATECHANGE: OnCommandStateChange(nm->command, nm->enable); break;
    case WBN_STATUSTEXTCHANGE: OnStatusTextChange(nm->text); break;
    default: break;
  }
  // Codes in the range but without a case also count as handled and do not go to CView.
  return TRUE;
}

void CHtmlView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  if (m_pBrowserWnd && ::IsWindow(m_pBrowserWnd->m_hWnd))
    m_pBrowserWnd->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CHtmlView::OnSetFocus(CWnd*) {
  // Keyboard input belongs to the browser, so the view hands on any focus it receives.
  if (m_pBrowserWnd && ::IsWindow(m_pBrowserWnd->m_hWnd)) m_pBrowserWnd->SetFocus();
}
