/*
 * Shows item texts and page files in the browser control and keeps the last text with its HTML
 * flag. ShowText hands the control the text itself, while OpenFile lets it load the path.
 * OnBeforeNavigate2 sees each address first and turns the page's commands into messages to the
 * parent.
 */
#include "info/browse/InfoPageView.h"

#include "foundation/TextCodec.h"
#include "globals/Messages.h"

IMPLEMENT_DYNCREATE(CInfoPageView, CHtmlView)

CString PlainTextAsHtml(const CString& text) {
  CString escaped;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text[i];
    // Carriage returns are dropped; the line feeds that remain break the lines inside the pre
    // block.
    if (c == '<') escaped += "&lt;";
    else if (c == '>') escaped += "&gt;";
    else if (c == '&') escaped += "&amp;";
    else if (c == '"') escaped += "&quot;";
    else if (c != '\r') escaped += c;
  }
  return "<html><body><pre>" + escaped + "</pre></body></html>";
}

void CInfoPageView::ShowText(const CString& text, BOOL html) {
  m_text = text;
  m_bHtml = html;
  LoadHtml(html ? text : PlainTextAsHtml(text));
}

void CInfoPageView::OpenFile(const CString& path) {
  CFile file;
  CString text;
  if (file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
    const ULONGLONG length = file.GetLength();
    // An empty, oversized or unopenable file leaves the kept text empty, but the path is still
    // navigated to.
    if (length > 0 && length < 16 * 1024 * 1024) {
      const UINT got = file.Read(text.GetBuffer((int)length), (UINT)length);
      text.ReleaseBuffer((int)got);
    }
  }
  m_text = text;
  m_bHtml = TRUE;
  Navigate2(path);
}

void CInfoPageView::OnBeforeNavigate2(LPCSTR url, DWORD, LPCSTR, CByteArray&, LPCSTR, BOOL* cancel) {
  CString upper = url ? url : "";
  upper.MakeUpper();
  // The page's commands: the browser acts on them; nothing is fetched.
  if (upper.Find("ZARNETATTATCH") >= 0 || upper.Find("ZARNETRESERVATION") >= 0) {
    if (CWnd* parent = GetParent()) parent->SendMessage(g_nMsgHtmlClickUrl, 0, (LPARAM)url);
    *cancel = TRUE;
  }
}
