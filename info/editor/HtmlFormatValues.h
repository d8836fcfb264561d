#pragma once
// Values of the editor's character and paragraph formatting apart from the document: style
// properties by index, FONT size steps, the paragraph style record and the text it is read from.
#include "mfc/String.h"

// What a new style-sheet rule writes before the value of a property index ("font-size:"); null
// for the indices a rule does not hold (10 and above).
const char* StyleRuleText(int index);

// Pixels of a FONT element's Size attribute 1 to 7; 0 for any other value.
int FontSizeStepPixels(int size);

extern const char kFontSizeSkipTags[];  // inline tags passed over when looking for a FONT element
extern const char kParagraphSkipTags[]; // the same, with FONT and DIV: what a paragraph may hold

// Paragraph style: texts in the order the paragraph dialog and the reformatting use them.
struct HyperParagraphProp {
  enum { kMarginTop, kMarginBottom, kMarginLeft, kMarginRight, kTextIndent, kLineHeight,
         kLetterSpacing, kAlign, kCount };
  CString strValue[kCount];
  HyperParagraphProp();  // the values of a paragraph that sets none
};

// Style property index of each of the first seven paragraph values.
extern const int kParagraphStyleProperty[HyperParagraphProp::kAlign];

// The paragraph style an element's outer HTML sets, over the defaults: its style attribute split
// at ";" and its align attribute (a number, or a word as the paragraph alignment reads it).
HyperParagraphProp ReadParagraphStyle(const CString& outerHtml);

// Alignment number of an align value: "" 0, left 1, right 2, center 3, justify 4, else -1.
int ParagraphAlignIndex(const CString& align);

// Inner HTML of a block that becomes a paragraph: the DIVs it held taken away.
CString RemoveDivTags(const CString& innerHtml);

