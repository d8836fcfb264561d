#pragma once
// The inline style of an element or the style of a style-sheet rule, set and read by a fixed
// index of properties, and the document's embedded style sheet.
#include "mfc/Afx.h"
#include "info/editor/Forward.h"

// Property indices of CHtmlStyle::SetProperty and GetProperty.
enum HtmlStyleIndex {
  kStyleBackgroundColor = 0, kStyleColor = 1, kStyleBorder = 2, kStyleBorderWidth = 3, kStyleBorderStyle = 4,
  kStyleFontSize = 5, kStyleFontFamily = 6, kStyleWidth = 7, kStyleHeight = 8, kStyleTextDecoration = 9,
  kStyleBorderCollapse = 10, kStyleMargin = 11, kStyleMarginTop = 12, kStyleMarginLeft = 13,
  kStyleMarginBottom = 14, kStyleMarginRight = 15, kStyleTextIndent = 16, kStyleLineHeight = 17,
  kStyleLetterSpacing = 18, kStyleTextAlign = 19, kStyleIndexCount = 20
};
// The CSS name of a property index ("background-color"), or null.
LPCSTR HtmlStyleCssName(int index);

class CHtmlStyle {
 public:
  enum Part { InlinePart, Style2Part };
  CHtmlStyle() = default;
  // The inline style (InlinePart) or the border-collapse side (Style2Part) of an element.
  CHtmlStyle(platform::web::HtmlNode* element, Part part);
  explicit CHtmlStyle(platform::web::HtmlStyleRule* rule);
  CHtmlStyle(const CHtmlStyle& other);
  CHtmlStyle& operator=(const CHtmlStyle& other);
  ~CHtmlStyle();

  virtual BOOL IsValid() const { return m_pStyle || m_pStyle2 || m_pRuleStyle; }
  BOOL SetProperty(int index, LPCSTR value);
  CString GetProperty(int index) const;

 protected:
  platform::web::HtmlNode* m_pStyle = nullptr;   // element whose inline style this is
  platform::web::HtmlNode* m_pStyle2 = nullptr;  // element of the border-collapse side
  platform::web::HtmlStyleRule* m_pRuleStyle = nullptr;
};

class CHtmlStyleSheet {
 public:
  CHtmlStyleSheet() = default;
  explicit CHtmlStyleSheet(platform::web::HtmlStyleSheet* sheet);
  CHtmlStyleSheet(const CHtmlStyleSheet& other);
  CHtmlStyleSheet& operator=(const CHtmlStyleSheet& other);
  ~CHtmlStyleSheet();

  virtual BOOL IsValid() const { return m_pSheet && m_pRules; }
  CHtmlStyle FindRule(LPCSTR selector) const;
  BOOL AddRule(LPCSTR selector, int index, LPCSTR value);
  BOOL SetRuleProperty(LPCSTR selector, int index, LPCSTR value);
  platform::web::HtmlStyleSheet* GetSheet() const { return m_pSheet; }

 protected:
  platform::web::HtmlStyleSheet* m_pSheet = nullptr;
  platform::web::HtmlStyleSheet* m_pRules = nullptr;  // the rules side (same sheet, own reference)
};
