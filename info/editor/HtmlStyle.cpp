// Inline and rule styles of the editor's document, set by the fixed property index.
#include "info/editor/HtmlStyle.h"

#include "info/editor/HtmlText.h"
#include "win32/web/HtmlDocument.h"

namespace {

// Indexed by HtmlStyleIndex, so the order must match the enum entry for entry: 12 is
// kStyleMarginTop and "margin-top". A new property needs its enum value and its name at the same
// place.
const char* const kHtmlStyleCssNames[kStyleIndexCount] = {
    "background-color", "color",      "border",      "border-width",  "border-style",
    "font-size",        "font-family", "width",      "height",        "text-decoration",
    "border-collapse",  "margin",     "margin-top",  "margin-left",   "margin-bottom",
    "margin-right",     "text-indent", "line-height", "letter-spacing", "text-align"};

}  // namespace

// The range check for both SetProperty and GetProperty: -1 or 20 gives null, which they treat as
// an unknown property.
LPCSTR HtmlStyleCssName(int index) {
  return index >= 0 && index < kStyleIndexCount ? kHtmlStyleCssNames[index] : nullptr;
}

CHtmlStyle::CHtmlStyle(platform::web::HtmlNode* element, Part part) {
  // A null or non-element node leaves all the pointers null, so IsValid is false and SetProperty
  // refuses everything.
  if (!element || !element->IsElement()) return;
  element->AddRef();
  (part == InlinePart ? m_pStyle : m_pStyle2) = element;
}

CHtmlStyle::CHtmlStyle(platform::web::HtmlStyleRule* rule) : m_pRuleStyle(rule) {
  if (m_pRuleStyle) m_pRuleStyle->AddRef();
}

CHtmlStyle::CHtmlStyle(const CHtmlStyle& other)
    : m_pStyle(other.m_pStyle), m_pStyle2(other.m_pStyle2), m_pRuleStyle(other.m_pRuleStyle) {
  if (m_pStyle) m_pStyle->AddRef();
  if (m_pStyle2) m_pStyle2->AddRef();
  if (m_pRuleStyle) m_pRuleStyle->AddRef();
}

CHtmlStyle& CHtmlStyle::operator=(const CHtmlStyle& other) {
  if (this == &other) return *this;
  // The copy takes its own references first. After the swaps it holds the old pointers, and its
  // destructor releases them.
  CHtmlStyle copy(other);
  std::swap(m_pStyle, copy.m_pStyle);
  std::swap(m_pStyle2, copy.m_pStyle2);
  std::swap(m_pRuleStyle, copy.m_pRuleStyle);
  return *this;
}

CHtmlStyle::~CHtmlStyle() {
  if (m_pStyle) m_pStyle->Release();
  if (m_pStyle2) m_pStyle2->Release();
  if (m_pRuleStyle) m_pRuleStyle->Release();
}

// The inline style takes every index but border-collapse, a rule style 0 to 9, the second
// style interface border-collapse only.
BOOL CHtmlStyle::SetProperty(int index, LPCSTR value) {
  LPCSTR name = HtmlStyleCssName(index);
  if (!name) return FALSE;
  std::wstring wideName = HtmlWide(name);
  std::wstring wideValue = HtmlWide(value);
  // The constructors fill at most one of the three pointers, and the first one set decides which
  // indices are accepted. TRUE means that the text was handed over, not that the value was
  // checked.
  if (m_pStyle) {
    if (index == kStyleBorderCollapse) return FALSE;
    m_pStyle->SetStyleProperty(wideName, wideValue);
    return TRUE;
  }
  if (m_pRuleStyle) {
    // Index 9, text-decoration, is the last one a rule takes; 11, margin, is refused.
    if (index > kStyleTextDecoration) return FALSE;
    m_pRuleStyle->SetProperty(wideName, wideValue);
    return TRUE;
  }
  if (m_pStyle2) {
    if (index != kStyleBorderCollapse) return FALSE;
    m_pStyle2->SetStyleProperty(wideName, wideValue);
    return TRUE;
  }
  return FALSE;
}

CHtmlStyleSheet::CHtmlStyleSheet(platform::web::HtmlStyleSheet* sheet) {
  if (!sheet) return;
  m_pSheet = sheet;
  m_pSheet->AddRef();
  // A sheet without rules of its own (a linked one) has no rules side.
  if (sheet->OwnerNode() && sheet->OwnerNode()->Is(L"STYLE")) {
    // The same sheet counted a second time, because the destructor releases m_pSheet and m_pRules
    // separately. For a linked sheet this stays null: IsValid is false, though GetSheet still
    // returns the sheet.
    m_pRules = sheet;
    m_pRules->AddRef();
  }
}

CHtmlStyleSheet::CHtmlStyleSheet(const CHtmlStyleSheet& other) : m_pSheet(other.m_pSheet), m_pRules(other.m_pRules) {
  if (m_pSheet) m_pSheet->AddRef();
  if (m_pRules) m_pRules->AddRef();
}

CHtmlStyleSheet& CHtmlStyleSheet::operator=(const CHtmlStyleSheet& other) {
  if (this == &other) return *this;
  // Copy and swap as in CHtmlStyle: the old references leave with the temporary.
  CHtmlStyleSheet copy(other);
  std::swap(m_pSheet, copy.m_pSheet);
  std::swap(m_pRules, copy.m_pRules);
  return *this;
}

CHtmlStyleSheet::~CHtmlStyleSheet() {
  if (m_pSheet) m_pSheet->Release();
  if (m_pRules) m_pRules->Release();
}
