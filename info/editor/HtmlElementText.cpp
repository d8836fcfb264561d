// Texts of an element as the editor keeps them, and the walks up to an ancestor.
#include <vector>

#include "info/editor/HtmlClipboard.h"
#include "info/editor/HtmlDocumentText.h"
#include "info/editor/HtmlNode.h"
#include "info/editor/HtmlTagText.h"
#include "info/editor/HtmlText.h"
#include "win32/web/HtmlDocument.h"

CString HtmlTextForm(std::wstring_view text) {
  CString result;
  if (text.empty()) return result;
  // Every character becomes at most "&#xHHHHHH;".
  std::vector<char> buffer(text.size() * 11 + 1);
  // Both counts go in as limits, and written is then used as the length produced. Three characters
  // get a buffer of 34 bytes and written starts at 33, which keeps one byte back.
  int consumed = int(text.size());
  int written = int(buffer.size()) - 1;
  EncodeCharRefs(text.data(), consumed, buffer.data(), written);
  result.SetString(buffer.data(), written);
  return result;
}

CString CHtmlElement::GetTagName() const { return m_pElement ? HtmlNarrow(m_pElement->TagName()) : CString(); }

CString CHtmlElement::GetInnerText() const { return m_pElement ? HtmlTextForm(m_pElement->InnerText()) : CString(); }

CString CHtmlElement::GetInnerHtml() const { return m_pElement ? HtmlTextForm(m_pElement->InnerHtml()) : CString(); }

CString CHtmlElement::GetOuterHtml() const { return m_pElement ? HtmlTextForm(m_pElement->OuterHtml()) : CString(); }

CString CHtmlElement::GetAttributeText(LPCSTR name) const {
  if (!m_pElement || !name) return CString();
  return HtmlNarrow(m_pElement->GetAttribute(HtmlWide(name)));
}

CString CHtmlElement::GetClassName() const { return GetAttributeText("class"); }

// An empty wrapper also counts as blank, because its inner HTML reads as an empty string.
BOOL CHtmlElement::IsBlank() const {
  CString inner = GetInnerHtml();
  inner.Trim(kHtmlBlankChars);
  return inner.IsEmpty();
}

// The walk starts at the element itself, so a P asked for its P returns itself. The comparison is
// exact, so the tag must be spelled in the case TagName gives.
CHtmlElement CHtmlElement::FindAncestor(LPCSTR tag) const {
  if (!m_pElement || !tag) return CHtmlElement();
  const std::wstring wanted = HtmlWide(tag);
  for (IHtmlNode* n = m_pElement; n; n = n->ParentElement())
    if (n->TagName() == wanted) return CHtmlElement(n);
  return CHtmlElement();
}

// Returns the first element, starting with this one, whose tag is not listed. The angle brackets
// make whole names match: without them TR would be found inside STRONG. A null list skips nothing.
CHtmlElement CHtmlElement::SkipAncestors(LPCSTR tagList) const {
  if (!m_pElement) return CHtmlElement();
  const CString list = tagList ? tagList : "";
  for (IHtmlNode* n = m_pElement; n; n = n->ParentElement())
    if (list.Find("<" + HtmlNarrow(n->TagName()) + ">") < 0) return CHtmlElement(n);
  return CHtmlElement();
}
