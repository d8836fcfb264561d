#pragma once
// Wrappers of three kinds of element the editor formats: images, horizontal rules, paragraphs.
#include "info/editor/HtmlNode.h"

class CHtmlImage : public CHtmlElement {
 public:
  CHtmlImage() = default;
  explicit CHtmlImage(IHtmlNode* element);  // valid for IMG
  explicit CHtmlImage(const CHtmlElement& element) : CHtmlImage(element.GetNode()) {}
  BOOL IsValid() const override { return m_pImage != nullptr; }
  BOOL SetSource(LPCSTR url);

 protected:
  IHtmlNode* m_pImage = nullptr;
};

class CHtmlRule : public CHtmlElement {
 public:
  CHtmlRule() = default;
  explicit CHtmlRule(IHtmlNode* element);  // valid for HR
  explicit CHtmlRule(const CHtmlElement& element) : CHtmlRule(element.GetNode()) {}
  BOOL IsValid() const override { return m_pRule != nullptr; }
  BOOL IsShaded() const;
  BOOL SetShaded(BOOL shaded);
  // 0 colour, 1 size, 2 width.
  BOOL SetProperty(int index, LPCSTR value);
  // The property text by the same index, in capitals ("2" and "100%" when size or width is unset).
  CString GetProperty(int index) const;

 protected:
  IHtmlNode* m_pRule = nullptr;
};

class CHtmlParagraph : public CHtmlElement {
 public:
  CHtmlParagraph() = default;
  explicit CHtmlParagraph(IHtmlNode* element);  // valid for P
  explicit CHtmlParagraph(const CHtmlElement& element) : CHtmlParagraph(element.GetNode()) {}
  BOOL IsValid() const override { return m_pParagraph != nullptr; }
  // 0 none, 1 left, 2 right, 3 center, 4 justify, -1 anything else.
  int GetAlign() const;
  BOOL SetAlign(int index);

 protected:
  IHtmlNode* m_pParagraph = nullptr;
};
