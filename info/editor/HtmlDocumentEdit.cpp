// The document's skeleton (HTML, HEAD, BODY), its address and the changes made at the selection:
// tables, images, wrapping tags and copying.
#include <string>

#include "info/editor/HtmlClipboard.h"
#include "info/editor/HtmlDocument.h"
#include "info/editor/HtmlDocumentText.h"
#include "info/editor/HtmlTagText.h"
#include "info/editor/HtmlText.h"
#include "win32/web/HtmlDocument.h"
#include "win32/web/WebAddress.h"

namespace documentedit {

// CountElementsByTag hands over a reference to the collection, possibly with a count of zero, so
// that path releases it as well. When nothing matches, the caller gets a default element and must
// ask IsValid before using it.
CHtmlElement FirstByTag(const CHtmlDocument& document, LPCSTR tag) {
  platform::web::HtmlCollection* items = nullptr;
  if (document.CountElementsByTag(tag, &items) <= 0 || !items) {
    if (items) items->Release();
    return CHtmlElement();
  }
  CHtmlElement first = GetCollectionItem(items, 0);
  items->Release();
  return first;
}

// An address written into a double-quoted attribute: a quote in it must not end the attribute.
CString QuotedAttributeValue(LPCSTR text) {
  CString value = text ? text : "";
  // The ampersand goes first: replaced later, it would escape the ampersands of the references
  // just written. In this order a"b&c becomes a"b&amp;c and then a&quot;b&amp;c.
  value.Replace("&", "&amp;");
  value.Replace("\"", "&quot;");
  value.Replace("<", "&lt;");
  return value;
}

}  // namespace documentedit

CHtmlElement CHtmlDocument::GetHtmlElement() const { return documentedit::FirstByTag(*this, "HTML"); }

CHtmlElement CHtmlDocument::GetHead() const { return documentedit::FirstByTag(*this, "HEAD"); }

CHtmlElement CHtmlDocument::GetBody(int create) {
  CHtmlElement body = documentedit::FirstByTag(*this, "BODY");
  if (!body.IsValid() && create) {
    CHtmlElement html = GetHtmlElement();
    if (html.IsValid()) body = html.CreateChild("BODY");
  }
  // This runs with create 0 too, so merely asking for the body can change a blank document: it
  // then holds one empty paragraph.
  if (body.IsValid() && body.IsBlank()) body.SetInnerHtml("<P></P>");
  return body;
}

CString CHtmlDocument::GetUrl() const { return m_pDocument ? HtmlNarrow(m_pDocument->Url()) : CString(); }

void CHtmlDocument::MakeImageSourcesAbsolute() {
  const CString url = GetUrl();
  if (!m_pDocument || url == "about:blank") return;
  platform::web::HtmlCollection* images = nullptr;
  const long count = CountElementsByTag("IMG", &images);
  // The address the document resolved for each picture, so it still loads after a reload.
  const std::string base = (LPCSTR)HtmlNarrow(m_pDocument->Url());
  for (long i = 0; i < count; ++i) {
    CHtmlImage image(GetCollectionItem(images, i));
    if (!image.IsValid()) continue;
    const CString src = image.GetAttributeText("src");
    if (src.IsEmpty()) continue;
    const std::string absolute = platform::web::ResolveAddress(base, (LPCSTR)src);
    // A source that does not resolve, or already equals its resolved form, is left alone, so the
    // document is not changed needlessly.
    if (!absolute.empty() && absolute != (LPCSTR)src) image.SetSource(absolute.c_str());
  }
  if (images) images->Release();
}

int CHtmlDocument::InsertTable(int rows, int columns) {
  // A 2 by 3 call writes two TR rows of three TD cells, each cell with a paragraph holding a
  // no-break space. A zero or negative size inserts nothing and gives 0.
  if (rows <= 0 || columns <= 0) return 0;
  CString html = "<TABLE border=1 cellpadding=3>";
  for (int r = 0; r < rows; ++r) {
    html += "<TR>";
    for (int c = 0; c < columns; ++c) html += "<TD><P>&nbsp;</P></TD>";
    html += "</TR>";
  }
  html += "</TABLE>";
  return PasteHtml(html);
}

int CHtmlDocument::InsertImage(LPCSTR source) {
  CString html;
  html.Format("<img src=\"%s\" border=0 hspace=3 vspace=3>", (LPCSTR)documentedit::QuotedAttributeValue(source));
  return PasteHtml(html);
}

int CHtmlDocument::WrapSelection(LPCSTR openText, LPCSTR closeText) {
  if (!m_pDocument) return 0;
  CHtmlRangeRef range(m_pDocument->CreateRange());
  if (!range.Get() || range->IsControl()) return 0;
  const std::wstring html = range->HtmlText();
  if (html.empty()) return 0;
  // The Div around the fragment is stripped first, so the caller's tags enclose the content itself
  // and not an extra block. A null open or close text counts as empty.
  const CString text = StripEnclosingTag(HtmlTextForm(html), "Div");
  const CString wrapped = CString(openText ? openText : "") + text + (closeText ? closeText : "");
  return range->PasteHtml(HtmlWide(wrapped)) ? 1 : 0;
}

HRESULT CHtmlDocument::CopySelection() {
  if (!m_pDocument) return E_FAIL;
  CHtmlRangeRef range(m_pDocument->CreateRange());
  if (!range.Get()) return E_FAIL;
  std::wstring html, text;
  if (range->IsControl()) {
    // Just the first selected control is copied, even when several are picked.
    if (platform::web::HtmlNode* first = range->ControlItem(0)) {
      html = first->OuterHtml();
      text = first->InnerText();
    }
  } else {
    html = range->HtmlText();
    text = range->Text();
  }
  // Failing here leaves the clipboard's present content in place.
  if (html.empty() && text.empty()) return E_FAIL;
  return WriteHtmlClipboard(HtmlTextForm(html), HtmlNarrow(text));
}
