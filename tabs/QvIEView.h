#pragma once
// A browser page of the browser view: the layer's web browser control in a view that reports its
// title, address and back/forward state to the browser view that hosts it, asks it for new windows
// and hands it the pseudo-addresses it must not open itself.
#include "tabs/MoreHtmlView.h"

class CQvHtmlManView;
class CTevBaseDialog;

// Messages a browser page sends its parent: a new tab (wParam 0 a window of the page, 1 Ctrl+N;
// the answer is the new page or null) and a document that completed loading.
constexpr UINT WM_BROWSER_NEW_TAB = WM_USER + 20;
constexpr UINT WM_BROWSER_DOCUMENT_DONE = WM_USER + 21;
// Longest tab caption in bytes before it is cut and "..." follows.
constexpr int kBrowserTabCaptionBytes = 20;

class CQvIEView : public CMoreHtmlView {
  DECLARE_DYNCREATE(CQvIEView)
 public:
  const CString& GetTitle() const { return m_strTitle; }
  const CString& GetStatus() const { return m_strStatus; }
  // Tells the owner the address it leaves and goes to `address` (an address the user or the
  // program chose, so a local page may be opened).
  void NavigateTo(LPCSTR address);
  BOOL CanGoBack() const { return m_bCanBack; }
  BOOL CanGoForward() const { return m_bCanForward; }
  CQvHtmlManView* GetOwnerView() const;
  // The dialog the browser page sits in, and the information browser the view sits in, or null.
  CTevBaseDialog* GetHostDialog() const;
  CWnd* GetInfoDialog() const;
  // Prints the page shown (the layer's printing: a PDF of the default printer); FALSE when the
  // page could not be printed.
  BOOL Print();
  // Shows the local error page "default.htm" of the settings folder; TRUE when it navigated.
  BOOL ShowErrorPage();
  // S_OK: no menu (inside a dialog); S_FALSE: the browser page's own menu.
  HRESULT OnShowContextMenu() const;
  // The next navigation to this address is the program's own (no content check).
  void SetOwnAddress(const CString& address) { m_strOwnAddress = address; }

  // The browser works offline (network pages are refused); the owner navigates.
  void OnInitialUpdate() override;
  void OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR targetFrame, CByteArray& postData, LPCSTR headers,
                         BOOL* cancel) override;
  void OnNavigateComplete2(LPCSTR url) override;
  void OnNavigateError(LPCSTR url, LPCSTR targetFrame, DWORD statusCode, BOOL* cancel) override;
  void OnStatusTextChange(LPCSTR text) override;
  void OnDocumentComplete(LPCSTR url) override;
  void OnTitleChange(LPCSTR text) override;
  void OnNewWindow2(LPCSTR url, BOOL* cancel) override;
  void OnCommandStateChange(long command, BOOL enable) override;
  // Typed characters are the terminal's stock-code entry unless a text field of the page has the
  // keyboard; Escape is the browser view's.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // "text" while a text field of the page has the keyboard, else empty.
  CString GetInputTypeAt() const;

  LRESULT OnShowErrorPage(WPARAM, LPARAM) { return ShowErrorPage(); }
  void OnContextMenu(CWnd* window, CPoint point);
  void OnBrowserCommand(UINT id);
  void OnUpdateBrowserCommand(CCmdUI* ui);
  void OnIgnoredCommand(UINT) {}

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  CString m_strTitle;
  CString m_strStatus;
  CString m_strOwnAddress;  // the address the program itself sent the page to last
  BYTE m_bCanBack = 0;
  BYTE m_bCanForward = 0;
};

// The tab caption of a page title: the title whole up to 20 bytes, else its first 20 bytes (less
// a lead byte that would be cut from its character) and "...".
CString BrowserTabCaption(const CString& title);
// Whether a navigation error is one the local error page stands in for (the address could not be
// reached or read, not an answer of the server).
BOOL IsUnreachablePageError(DWORD statusCode);

// Whether a page may go to an address that a page's content (a link, a redirect) asked for: web
// and blank addresses, and local pages only inside the program's own folders.
BOOL IsAddressAllowedFromContent(const CString& address);
