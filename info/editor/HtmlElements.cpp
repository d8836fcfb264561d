// Images, horizontal rules and paragraphs of the editor's document.
#include "info/editor/HtmlElements.h"

#include "info/editor/HtmlText.h"
#include "win32/web/HtmlDocument.h"

// For another tag only m_pImage stays null. The base keeps the element, so its texts can still be
// read while SetSource refuses.
CHtmlImage::CHtmlImage(IHtmlNode* element) : CHtmlElement(element) {
  m_pImage = m_pElement && m_pElement->Is(L"IMG") ? m_pElement : nullptr;
}

BOOL CHtmlImage::SetSource(LPCSTR url) {
  if (!m_pImage) return FALSE;
  m_pImage->SetAttribute(L"src", HtmlWide(url));
  return TRUE;
}

CHtmlRule::CHtmlRule(IHtmlNode* element) : CHtmlElement(element) {
  m_pRule = m_pElement && m_pElement->Is(L"HR") ? m_pElement : nullptr;
}

// FALSE has two meanings here: the rule carries noshade, or the wrapper holds no rule at all.
BOOL CHtmlRule::IsShaded() const { return m_pRule && !m_pRule->HasAttribute(L"noshade"); }

// The presence of noshade alone turns shading off, whatever its value. Shading therefore comes
// back by removing the attribute, not by writing another value.
BOOL CHtmlRule::SetShaded(BOOL shaded) {
  if (!m_pRule) return FALSE;
  if (shaded)
    m_pRule->RemoveAttribute(L"noshade");
  else
    m_pRule->SetAttribute(L"noshade", L"");
  return TRUE;
}

namespace {
// The position is the property index callers pass, so the order must stay in step with the range
// check and the defaults in GetProperty.
const wchar_t* const kHtmlRuleProperty[] = {L"color", L"size", L"width"};
}

BOOL CHtmlRule::SetProperty(int index, LPCSTR value) {
  if (!m_pRule || index < 0 || index > 2) return FALSE;
  m_pRule->SetAttribute(kHtmlRuleProperty[index], HtmlWide(value));
  return TRUE;
}

CString CHtmlRule::GetProperty(int index) const {
  if (!m_pRule || index < 0 || index > 2) return CString();
  CString text = HtmlNarrow(m_pRule->GetAttribute(kHtmlRuleProperty[index]));
  if (text.IsEmpty() && index == 1) text = "2";
  if (text.IsEmpty() && index == 2) text = "100%";
  text.MakeUpper();
  return text;
}

CHtmlParagraph::CHtmlParagraph(IHtmlNode* element) : CHtmlElement(element) {
  m_pParagraph = m_pElement && m_pElement->Is(L"P") ? m_pElement : nullptr;
}

// The result is the table position plus one, so "center" at position 2 gives 3. A wrapper without
// a paragraph and an unknown word both give -1.
int CHtmlParagraph::GetAlign() const {
  if (!m_pParagraph) return -1;
  CString align = HtmlNarrow(m_pParagraph->GetAttribute(L"align"));
  if (align.IsEmpty()) return 0;
  static const char* const kNames[] = {"left", "right", "center", "justify"};
  for (int i = 0; i < 4; ++i)
    if (align.CompareNoCase(kNames[i]) == 0) return i + 1;
  return -1;
}

// Index 4 writes kNames[3], "justify". Every index outside 1 to 4 removes the attribute, including
// the 0 and -1 that GetAlign can return.
BOOL CHtmlParagraph::SetAlign(int index) {
  if (!m_pParagraph) return FALSE;
  static const wchar_t* const kNames[] = {L"left", L"right", L"center", L"justify"};
  if (index >= 1 && index <= 4)
    m_pParagraph->SetAttribute(L"align", kNames[index - 1]);
  else
    m_pParagraph->RemoveAttribute(L"align");
  return TRUE;
}
