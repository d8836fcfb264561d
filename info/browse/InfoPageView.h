#pragma once
// The page below the browser's title list: item texts shown over the layer's browser control
// (which runs no script). Clicks on the page's pseudo addresses go to the parent as
// "HTML_MSG_CLICKURL" instead of being followed.
#include "mfc/Afx.h"
#include "mfc/HtmlView.h"

class CInfoPageView : public CHtmlView {
  DECLARE_DYNCREATE(CInfoPageView)
 public:
  // Shows a text: an HTML text as it is, any other text escaped as preformatted lines.
  void ShowText(const CString& text, BOOL html);
  // Opens a page file of the html folder.
  void OpenFile(const CString& path);
  // What is on display and whether it is HTML.
  const CString& GetPageText(BOOL* html) const {
    if (html) *html = m_bHtml;
    return m_text;
  }

 protected:
  void OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR targetFrame, CByteArray& postData, LPCSTR headers,
                         BOOL* cancel) override;
  void PostNcDestroy() override {}  // owned by the browser window

 private:
  CString m_text;
  BOOL m_bHtml = FALSE;
};

// Plain text as an HTML page: escaped, in preformatted lines.
CString PlainTextAsHtml(const CString& text);
