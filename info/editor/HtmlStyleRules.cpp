// Reading style properties by index, and the rules of the document's embedded style sheet.
#include "info/editor/HtmlFormatValues.h"
#include "info/editor/HtmlStyle.h"
#include "info/editor/HtmlText.h"
#include "win32/web/HtmlDocument.h"

// The inline part answers every index but border-collapse, a rule part 0 to 9, the second style
// interface border-collapse only when there is neither.
CString CHtmlStyle::GetProperty(int index) const {
  LPCSTR name = HtmlStyleCssName(index);
  if (!name) return CString();
  const std::wstring wideName = HtmlWide(name);
  if (m_pStyle) return index == kStyleBorderCollapse ? CString() : HtmlNarrow(m_pStyle->GetStyleProperty(wideName));
  if (m_pRuleStyle) return index > kStyleTextDecoration ? CString() : HtmlNarrow(m_pRuleStyle->GetProperty(wideName));
  if (m_pStyle2 && index == kStyleBorderCollapse) return HtmlNarrow(m_pStyle2->GetStyleProperty(wideName));
  return CString();
}

CHtmlStyle CHtmlStyleSheet::FindRule(LPCSTR selector) const {
  if (!m_pRules || !selector) return CHtmlStyle();
  const CString wanted = selector;
  const long count = m_pRules->RuleCount();
  for (long i = 0; i < count; ++i) {
    platform::web::HtmlStyleRule* rule = m_pRules->Rule(i);
    if (rule && wanted.CompareNoCase(HtmlNarrow(rule->SelectorText())) == 0) return CHtmlStyle(rule);
  }
  return CHtmlStyle();
}

BOOL CHtmlStyleSheet::AddRule(LPCSTR selector, int index, LPCSTR value) {
  // Only what a rule can hold has a text to write; the rest would make an empty rule.
  const char* ruleText = StyleRuleText(index);
  if (!m_pSheet || !selector || !*selector || !ruleText) return FALSE;
  const CString style = CString(ruleText) + (value ? value : "");
  return m_pSheet->AddRule(HtmlWide(selector), HtmlWide(style), -1) >= 0;
}

BOOL CHtmlStyleSheet::SetRuleProperty(LPCSTR selector, int index, LPCSTR value) {
  CHtmlStyle rule = FindRule(selector);
  if (rule.IsValid()) return rule.SetProperty(index, value);
  return AddRule(selector, index, value);
}
