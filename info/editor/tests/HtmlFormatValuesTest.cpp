// Style property names, FONT size steps and the paragraph style read from an element.
#include "info/editor/HtmlFormatValues.h"

#include <gtest/gtest.h>

namespace {

TEST(HtmlFormatValuesTest, RuleTextsAndParagraphProperties) {
  const char* const rules[10] = {"background-color:", "color:", "border:", "border-width:", "border-style:",
                                 "font-size:", "font-family:", "width:", "height:", "text-decoration:"};
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(StyleRuleText(i), rules[i]) << i;
  EXPECT_EQ(StyleRuleText(10), nullptr);
  EXPECT_EQ(StyleRuleText(-1), nullptr);
  // margin-top, -bottom, -left, -right, text-indent, line-height, letter-spacing.
  const int indices[] = {12, 14, 13, 15, 16, 17, 18};
  for (int i = 0; i < HyperParagraphProp::kAlign; ++i) EXPECT_EQ(kParagraphStyleProperty[i], indices[i]);
}

TEST(HtmlFormatValuesTest, FontSizeSteps) {
  const int pixels[] = {0, 10, 14, 16, 18, 24, 32, 48, 0};
  for (int size = 0; size <= 8; ++size) EXPECT_EQ(FontSizeStepPixels(size), pixels[size]) << size;
}

TEST(HtmlFormatValuesTest, ParagraphStyleReadFromOuterHtml) {
  struct Case { const char* html; const char* values[HyperParagraphProp::kCount]; };
  const Case cases[] = {
      {"<P>x</P>", {"1", "1", "1", "1", "20", "1", "0", "1"}},
      {"<P style=\"MARGIN-TOP: 5px; TEXT-INDENT: 2em; LETTER-SPACING: 1px\" align=right>x</P>",
       {"5px", "1", "1", "1", "2em", "1", "1px", "2"}},
      // Alignment written as a word keeps its meaning; an unknown word removes it.
      {"<P align=center>x</P>", {"1", "1", "1", "1", "20", "1", "0", "3"}},
      {"<P align=JUSTIFY>x</P>", {"1", "1", "1", "1", "20", "1", "0", "4"}},
      {"<P align=middle>x</P>", {"1", "1", "1", "1", "20", "1", "0", "-1"}},
      {"<P align=3>x</P>", {"1", "1", "1", "1", "20", "1", "0", "3"}},
      // A later item for the same name wins; a child's attributes are not the paragraph's.
      {"<P style=\"LINE-HEIGHT: 2; LINE-HEIGHT: 3\">x<IMG style=\"MARGIN-TOP: 9px\" align=left></P>",
       {"1", "1", "1", "1", "20", "3", "0", "1"}},
  };
  for (const Case& c : cases) {
    const HyperParagraphProp style = ReadParagraphStyle(c.html);
    for (int i = 0; i < HyperParagraphProp::kCount; ++i) EXPECT_STREQ(style.strValue[i], c.values[i]) << c.html << " " << i;
  }
}

TEST(HtmlFormatValuesTest, AlignmentsAndDivs) {
  struct Align { const char* text; int index; };
  const Align aligns[] = {{"", 0}, {"left", 1}, {"RIGHT", 2}, {"CENTER", 3}, {"justify", 4}, {"middle", -1}};
  for (const Align& a : aligns) EXPECT_EQ(ParagraphAlignIndex(a.text), a.index) << a.text;
  EXPECT_STREQ(RemoveDivTags("<DIV>a</DIV><DIV>&nbsp;</DIV><div>b</div>"), "ab");
}

}  // namespace
