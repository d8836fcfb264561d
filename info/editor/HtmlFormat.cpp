// Character and paragraph formatting of the editor's document: default style rules, font sizes in
// pixels, the paragraphs a selection touches and their style.
#include <cstdlib>
#include <vector>

#include "info/editor/HtmlClipboard.h"
#include "info/editor/HtmlDocument.h"
#include "info/editor/HtmlDocumentText.h"
#include "info/editor/HtmlFormatValues.h"
#include "info/editor/HtmlText.h"
#include "win32/web/HtmlDocument.h"

namespace htmlformat {

// Deeper than any tree the document keeps; a guard for the recursive walks.
constexpr int kMaxFormatDepth = 512;
// Below this the default size is not believed.
constexpr int kSmallestDefaultFontSize = 4;
constexpr int kFallbackFontSize = 16;
// Larger sizes asked for are refused: no text of an item is meant to be that large.
constexpr long kLargestFontSize = 1000;

void ConvertFonts(CHtmlElement& element, LPCSTR size, int depth) {
  if (!element.IsValid() || depth > kMaxFormatDepth) return;
  if (element.GetTagName() == "FONT" && !element.GetAttributeText("size").IsEmpty()) {
    element.RemoveAttribute("size");
    element.GetStyle().SetProperty(kStyleFontSize, size);
  }
  if (platform::web::HtmlNode* node = element.GetNode())
    for (platform::web::HtmlNode* child : node->Children()) {
      CHtmlElement childElement(child);
      ConvertFonts(childElement, size, depth + 1);
    }
}

void StyleParagraph(CHtmlElement& element, const HyperParagraphProp& style) {
  CHtmlParagraph paragraph(element.FindAncestor("P"));
  if (!paragraph.IsValid()) return;
  CHtmlStyle inline_ = paragraph.GetStyle();
  for (int i = 0; i < HyperParagraphProp::kAlign; ++i) inline_.SetProperty(kParagraphStyleProperty[i], style.strValue[i]);
  paragraph.SetAlign(atoi(style.strValue[HyperParagraphProp::kAlign]));
}

// Elements whose content may become one paragraph: not a table's frame (a paragraph there would
// break the table apart) and not an element that holds no content at all.
bool HoldsParagraph(const CString& tag) {
  static const char kNoParagraph[] =
      "<TABLE><TBODY><THEAD><TFOOT><TR><COLGROUP><COL><IMG><HR><BR><INPUT><WBR><AREA><EMBED><PARAM>"
      "<META><LINK><BASE><HTML><HEAD><SELECT><OBJECT><TEXTAREA>";
  return !tag.IsEmpty() && CString(kNoParagraph).Find("<" + tag + ">") < 0;
}

// Pre-order positions of the nodes below root, for telling which elements a range touches.
void NumberNodes(platform::web::HtmlNode* node, std::vector<platform::web::HtmlNode*>& order, int depth) {
  if (!node || depth > kMaxFormatDepth) return;
  order.push_back(node);
  for (size_t i = 0; i < node->ChildNodeCount(); ++i) NumberNodes(node->ChildNode(i), order, depth + 1);
}

long PositionOf(const std::vector<platform::web::HtmlNode*>& order, platform::web::HtmlNode* node) {
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == node) return long(i);
  return -1;
}

// The point's node, or for a point between children the child after it (the last one at the end).
platform::web::HtmlNode* PointNode(const platform::web::HtmlPoint& point) {
  if (!point.node || point.node->Kind() == platform::web::HtmlNodeKind::Text) return point.node;
  if (point.node->ChildNodeCount() == 0) return point.node;
  const size_t index = point.offset < point.node->ChildNodeCount() ? point.offset : point.node->ChildNodeCount() - 1;
  return point.node->ChildNode(index);
}

}  // namespace htmlformat

CHtmlStyleSheet CHtmlDocument::GetStyleSheet() const {
  if (!m_pDocument) return CHtmlStyleSheet();
  for (int pass = 0; pass < 2; ++pass) {
    const long count = m_pDocument->StyleSheetCount();
    for (long i = 0; i < count; ++i) {
      platform::web::HtmlStyleSheet* sheet = m_pDocument->StyleSheet(i);
      if (sheet && sheet->Href().empty()) return CHtmlStyleSheet(sheet);
    }
    if (pass == 1) break;
    // The clean-up deletes STYLE elements: a sheet of our own comes back here.
    CHtmlElement head = GetHead();
    if (!head.IsValid() || !head.CreateChild("STYLE").IsValid()) break;
  }
  return CHtmlStyleSheet();
}

BOOL CHtmlDocument::SetStyleRule(LPCSTR selector, int index, LPCSTR value) {
  m_nDefaultFontSize = -1;
  CHtmlStyleSheet sheet = GetStyleSheet();
  return sheet.IsValid() && sheet.SetRuleProperty(selector, index, value);
}

int CHtmlDocument::GetDefaultFontSize() {
  if (m_nDefaultFontSize >= htmlformat::kSmallestDefaultFontSize) return m_nDefaultFontSize;
  int size = 0;
  CHtmlStyleSheet sheet = GetStyleSheet();
  if (sheet.IsValid()) {
    CHtmlStyle body = sheet.FindRule("BODY");
    if (body.IsValid()) size = CssLengthToPixels(body.GetProperty(kStyleFontSize));
  }
  if (size < htmlformat::kSmallestDefaultFontSize) size = htmlformat::kFallbackFontSize;
  m_nDefaultFontSize = size;
  return size;
}

BOOL CHtmlDocument::Exec(int id, const VARIANT& value, int showUI) {
  if (id == HTML_CMD_FONTSIZE_PX) {
    // The size comes as a number, or as the text a size box holds.
    long px = 0;
    if (value.vt == VT_I4) px = value.lVal;
    else if (value.vt == VT_BSTR && value.bstrVal) px = atol(HtmlNarrow(value.bstrVal));
    return px > 0 && px <= htmlformat::kLargestFontSize && SetFontSizePx(unsigned(px));
  }
  if (!m_pDocument) return FALSE;
  const DWORD option = showUI ? OLECMDEXECOPT_DODEFAULT : OLECMDEXECOPT_DONTPROMPTUSER;
  const VARIANT* in = value.vt == VT_EMPTY ? nullptr : &value;
  return SUCCEEDED(m_pDocument->Exec(UINT(id), option, in, nullptr));
}

BOOL CHtmlDocument::QueryValue(int id, VARIANT& out) {
  if (id == HTML_CMD_FONTSIZE_PX) {
    VariantClear(&out);
    out.vt = VT_I4;
    out.lVal = GetFontSizePx();
    return TRUE;
  }
  if (!m_pDocument) return FALSE;
  return SUCCEEDED(m_pDocument->Exec(UINT(id), OLECMDEXECOPT_DONTPROMPTUSER, nullptr, &out));
}

BOOL CHtmlDocument::SetFontSizePx(unsigned px) {
  if (!m_pDocument) return FALSE;
  VARIANT seven;
  VariantInit(&seven);
  seven.vt = VT_BSTR;
  seven.bstrVal = SysAllocString(L"7");
  const HRESULT hr = m_pDocument->Exec(platform::web::kHtmlCmdFontSize, OLECMDEXECOPT_DONTPROMPTUSER, &seven, nullptr);
  VariantClear(&seven);
  if (FAILED(hr)) return FALSE;
  CHtmlElement box = GetSelectedElement(TRUE).SkipAncestors(kFontSizeSkipTags);
  if (!box.IsValid()) return FALSE;
  CString size;
  size.Format("%upx", px);
  ConvertFontSizes(box, size);
  return TRUE;
}

int CHtmlDocument::GetFontSizePx() {
  CHtmlElement element = GetSelectedElement(TRUE);
  for (int depth = 0; element.IsValid() && depth < htmlformat::kMaxFormatDepth; ++depth) {
    element = element.SkipAncestors(kFontSizeSkipTags);
    if (!element.IsValid() || element.GetTagName() != "FONT") break;
    const int px = CssLengthToPixels(element.GetStyle().GetProperty(kStyleFontSize));
    if (px != 0) return px;
    const int step = FontSizeStepPixels(atoi(element.GetAttributeText("size")));
    if (step != 0) return step;
    element = element.GetParentElement();
  }
  return GetDefaultFontSize();
}

void CHtmlDocument::ConvertFontSizes(CHtmlElement& element, LPCSTR sizeText) {
  htmlformat::ConvertFonts(element, sizeText, 0);
}

CHtmlElement CHtmlDocument::EnsureParagraph(CHtmlElement& element) {
  CHtmlElement box = element.SkipAncestors(kParagraphSkipTags);
  // A selected picture, rule or table is no container of text: its paragraph is the one around
  // it, if any; wrapping what holds it would put the picture's neighbours into one paragraph.
  if (box.IsValid() && !htmlformat::HoldsParagraph(box.GetTagName())) {
    CHtmlElement around = box.GetParentElement().SkipAncestors(kParagraphSkipTags);
    return around.IsValid() && around.GetTagName() == "P" ? around : CHtmlElement();
  }
  if (!box.IsValid()) return box;
  const CString tag = box.GetTagName();
  if (tag == "P") return box;
  box.SetInnerHtml("<P>" + box.GetInnerHtml() + "</P>");
  // The body's content is now one paragraph, but the body itself is none.
  if (tag == "BODY") return CHtmlElement();
  return box;
}

int CHtmlDocument::CollectSelectedParagraphs(CArray<CHtmlElement, CHtmlElement&>& elements) {
  elements.RemoveAll();
  if (!m_pDocument) return 0;
  CHtmlRangeRef range(m_pDocument->CreateRange());
  if (!range.Get()) return 0;
  auto add = [&](CHtmlElement element) {
    CHtmlElement paragraph = EnsureParagraph(element);
    if (paragraph.IsValid()) elements.Add(paragraph);
  };
  if (range->IsControl()) {
    for (long i = 0; i < range->ControlCount(); ++i) add(CHtmlElement(range->ControlItem(i)));
    return int(elements.GetSize());
  }
  if (range->HtmlText().empty()) {
    add(CHtmlElement(range->ParentElement()));
    return int(elements.GetSize());
  }
  // Text selected: every paragraph from the one holding the start to the one holding the end.
  std::vector<platform::web::HtmlNode*> order;
  htmlformat::NumberNodes(m_pDocument->Root(), order, 0);
  const long first = htmlformat::PositionOf(order, htmlformat::PointNode(range->Start()));
  const long last = htmlformat::PositionOf(order, htmlformat::PointNode(range->End()));
  if (first >= 0 && last >= first) {
    for (size_t i = 0; i < order.size(); ++i) {
      platform::web::HtmlNode* node = order[i];
      if (!node->Is(L"P")) continue;
      // The paragraph's own span of positions: itself and everything below it.
      size_t end = i;
      while (end + 1 < order.size() && node->Contains(order[end + 1])) ++end;
      if (long(end) >= first && long(i) <= last) {
        CHtmlElement paragraph(node);
        elements.Add(paragraph);
      }
    }
  }
  if (elements.GetSize() == 0) add(CHtmlElement(range->ParentElement()));
  return int(elements.GetSize());
}

void CHtmlDocument::ReformatSelectedParagraph() {
  CHtmlElement element = GetSelectedElement(TRUE).SkipAncestors(kParagraphSkipTags);
  if (!element.IsValid()) return;
  ApplyParagraphStyle(element, ReadParagraphStyle(element.GetOuterHtml()));
}

void CHtmlDocument::ApplyParagraphStyle(CHtmlElement& element, const HyperParagraphProp& style) {
  if (!element.IsValid()) return;
  const CString tag = element.GetTagName();
  if (tag != "P" && htmlformat::HoldsParagraph(tag))
    element.SetInnerHtml("<P>" + RemoveDivTags(element.GetInnerHtml()) + "</P>");
  htmlformat::StyleParagraph(element, style);
  // Every paragraph below takes the same style; other elements below are left as they are, so
  // inline text is never wrapped into paragraphs of its own.
  if (platform::web::HtmlNode* node = element.GetNode())
    for (platform::web::HtmlNode* below : node->ElementsByTag(L"P")) {
      CHtmlElement paragraph(below);
      htmlformat::StyleParagraph(paragraph, style);
    }
}
