/*
 * Holds the tables that tie style properties, font steps and alignments to numbers, and reads a
 * paragraph's style back out of its HTML text. Several tables depend on position alone, so
 * reordering one changes what an index means to its users. Reading starts from the defaults and
 * overwrites just the values that the opening tag sets.
 */
#include "info/editor/HtmlFormatValues.h"

#include <cstdio>
#include <cstring>

#include "info/editor/HtmlTagText.h"

namespace formatvalues {

const char* const kRuleTexts[10] = {
    "background-color:", "color:", "border:", "border-width:", "border-style:",
    "font-size:", "font-family:", "width:", "height:", "text-decoration:"};

// Names in the style text, in the order an item is matched against them.
const char* const kParagraphNames[HyperParagraphProp::kAlign] = {
    "margin-top:", "margin-bottom:", "margin-left:", "margin-right:",
    "text-indent:", "line-height:", "letter-spacing:"};

// The position is the alignment number, the same numbering that the paragraph wrapper's GetAlign
// and SetAlign use.
const char* const kAlignTexts[5] = {"", "left", "right", "center", "justify"};

}  // namespace formatvalues

const char kFontSizeSkipTags[] = "<A><B><U><I><EM><STRONG><NOBR>";
const char kParagraphSkipTags[] = "<FONT><A><B><U><I><EM><STRONG><NOBR><DIV>";

// The numbers do not rise evenly: the bottom margin, second in the record, is property 14, and the
// left margin, third, is 13.
const int kParagraphStyleProperty[HyperParagraphProp::kAlign] = {12, 14, 13, 15, 16, 17, 18};

const char* StyleRuleText(int index) {
  return index >= 0 && index < 10 ? formatvalues::kRuleTexts[index] : nullptr;
}

int FontSizeStepPixels(int size) {
  static const int kPixels[8] = {0, 10, 14, 16, 18, 24, 32, 48};
  return size >= 1 && size <= 7 ? kPixels[size] : 0;
}

// The last default, "1", is the alignment number for left.
HyperParagraphProp::HyperParagraphProp() {
  static const char* const kDefaults[kCount] = {"1", "1", "1", "1", "20", "1", "0", "1"};
  for (int i = 0; i < kCount; ++i) strValue[i] = kDefaults[i];
}

int ParagraphAlignIndex(const CString& align) {
  for (int i = 0; i < 5; ++i)
    if (align.CompareNoCase(formatvalues::kAlignTexts[i]) == 0) return i;
  return -1;
}

HyperParagraphProp ReadParagraphStyle(const CString& outerHtml) {
  HyperParagraphProp style;
  int start = -1, end = -1;
  if (OpeningTagAttribute(outerHtml, "style", start, end)) {
    CString text = outerHtml.Mid(start, end - start);
    // The names searched for are in lower case, so the whole style text is lowered, values
    // included.
    text.MakeLower();
    int pos = 0;
    // The last item ends at the text's length, which sets pos one past it and stops the loop. A
    // trailing semicolon just adds an empty item that matches no name.
    while (pos <= text.GetLength()) {
      int semicolon = text.Find(';', pos);
      if (semicolon < 0) semicolon = text.GetLength();
      const CString item = text.Mid(pos, semicolon - pos);
      pos = semicolon + 1;
      for (int n = 0; n < HyperParagraphProp::kAlign; ++n) {
        const int at = item.Find(formatvalues::kParagraphNames[n]);
        if (at < 0) continue;
        // Cutting the name out leaves the value: " margin-top: 5px" becomes "  5px" and is trimmed
        // to "5px".
        CString value = item.Left(at) + item.Mid(at + (int)strlen(formatvalues::kParagraphNames[n]));
        value.Trim(kHtmlBlankChars);
        style.strValue[n] = value;
        break;
      }
    }
  }
  if (OpeningTagAttribute(outerHtml, "align", start, end)) {
    const CString align = outerHtml.Mid(start, end - start);
    // A number stands as it is; a word is read as the paragraph's own alignment reads it, so
    // that a centred paragraph stays centred.
    int number = 0;
    // "3" is stored as 3. "center" fails the number scan and becomes 3 through the table, and an
    // unknown word becomes -1.
    if (sscanf(align, "%d", &number) == 1)
      style.strValue[HyperParagraphProp::kAlign].Format("%d", number);
    else
      style.strValue[HyperParagraphProp::kAlign].Format("%d", ParagraphAlignIndex(align));
  }
  return style;
}

CString RemoveDivTags(const CString& innerHtml) {
  CString text = innerHtml;
  // The document writes tag names in capitals; a pasted lower-case div is the same element.
  static const char* const kDivTexts[] = {"<DIV>&nbsp;</DIV>", "<DIV>", "</DIV>"};
  // The blank DIV must go first, since removing plain "<DIV>" before it would leave its "&nbsp;"
  // behind. Matches are found in a capitalised copy and deleted from both strings, which keeps
  // their positions equal. The search resumes at the same position because the following text has
  // moved there.
  for (const char* div : kDivTexts) {
    CString upper = text;
    upper.MakeUpper();
    CString pattern = div;
    pattern.MakeUpper();
    const int length = pattern.GetLength();
    for (int at = upper.Find(pattern); at >= 0; at = upper.Find(pattern, at)) {
      text.Delete(at, length);
      upper.Delete(at, length);
    }
  }
  return text;
}

