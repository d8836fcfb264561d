#pragma once
// A browser page of the browser view: the layer's web browser control in a view that reports its
// title, address and back/forward state to the browser view that hosts it, asks it for new windows
// and hands it the pseudo-addresses it must not open itself.
#include "mfc/HtmlView.h"

class CQvHtmlManView;

class CQvIEView : public CHtmlView {
  DECLARE_DYNCREATE(CQvIEView)
 public:
  const CString& GetTitle() const { return m_strTitle; }
  // Tells the owner the address it leaves and goes to `address` (an address the user or the
  // program chose, so a local page may be opened).
  void NavigateTo(LPCSTR address);
  BOOL CanGoBack() const { return m_bCanBack; }
  BOOL CanGoForward() const { return m_bCanForward; }
  CQvHtmlManView* GetOwnerView() const;
  // The next navigation to this address is the program's own (no content check).
  void SetOwnAddress(const CString& address) { m_strOwnAddress = address; }

  void OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR targetFrame, CByteArray& postData, LPCSTR headers,
                         BOOL* cancel) override;
  void OnDocumentComplete(LPCSTR url) override;
  void OnTitleChange(LPCSTR text) override;
  void OnNewWindow2(LPCSTR url, BOOL* cancel) override;
  void OnCommandStateChange(long command, BOOL enable) override;
  // Typed characters are the terminal's stock-code entry unless a text field of the page has the
  // keyboard; Escape is the browser view's.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // "text" while a text field of the page has the keyboard, else empty.
  CString GetInputTypeAt() const;

 private:
  CString m_strTitle;
  CString m_strOwnAddress;  // the address the program itself sent the page to last
  BYTE m_bCanBack = 0;
  BYTE m_bCanForward = 0;
};

// Whether a page may go to an address that a page's content (a link, a redirect) asked for: web
// and blank addresses, and local pages only inside the program's own folders.
BOOL IsAddressAllowedFromContent(const CString& address);
