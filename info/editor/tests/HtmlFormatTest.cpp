// Default style rules, font sizes in pixels and paragraph styles on live documents.
#include <gtest/gtest.h>

#include <string>

#include "info/editor/HtmlFormatValues.h"
#include "info/editor/tests/EditedDocument.h"

namespace {

// Checks how the document sets default style rules, measures and changes font sizes in pixels, and
// applies paragraph styles. Each test builds an EditedDocument, places a caret or selection, calls
// the document and reads the HTML or a style property back. Size changes are tried both through
// the direct method and through the command number with a VARIANT. The paragraph tests first
// collect the paragraphs of the selection, then check what restyling leaves alone.
TEST(HtmlFormatTest, StyleRuleIsAddedOnceThenChanged) {
  // No sheet of its own: the head gets one.
  EditedDocument page(L"<html><head></head><body><p>x</p></body></html>");
  // The selector is matched in any case: "body" in the next call changes this BODY rule from 16px
  // to 20px and adds none. With TABLE that makes two rules.
  ASSERT_TRUE(page.Doc().SetStyleRule("BODY", kStyleFontSize, "16px"));
  ASSERT_TRUE(page.Doc().SetStyleRule("body", kStyleFontSize, "20px"));
  ASSERT_TRUE(page.Doc().SetStyleRule("TABLE", kStyleFontFamily, "Arial"));
  const CHtmlStyleSheet sheet = page.Doc().GetStyleSheet();
  ASSERT_TRUE(sheet.IsValid());
  EXPECT_EQ(sheet.GetSheet()->RuleCount(), 2);
  EXPECT_STREQ(sheet.FindRule("Body").GetProperty(kStyleFontSize), "20px");
  EXPECT_STREQ(sheet.FindRule("TABLE").GetProperty(kStyleFontFamily), "Arial");
  // A selector without a rule gives an invalid style, which the caller must check for.
  EXPECT_FALSE(sheet.FindRule("P").IsValid());
  // A rule holds no property above 9.
  EXPECT_FALSE(page.Doc().SetStyleRule("P", kStyleMarginTop, "1px"));
  // The default size comes from the BODY rule set above, not from a fixed value.
  EXPECT_EQ(page.Doc().GetDefaultFontSize(), 20);
}

TEST(HtmlFormatTest, FontSizeAtTheCaret) {
  struct Case { const wchar_t* html; int px; };
  // In order: size 6 is 32 pixels; 12pt is 12 * 96 / 72 = 16; an inner font with only a colour is
  // passed over and the outer size 2 gives 14; no size at all gives 16. A BODY rule of 2px isn't
  // used and 16 stands, while one of 10pt gives 13.3, cut to 13.
  const Case cases[] = {
      {L"<html><body><p><font size=6><b>here</b></font></p></body></html>", 32},
      {L"<html><body><p><font style=\"font-size: 12pt\">here</font></p></body></html>", 16},
      {L"<html><body><font size=2><font color=red>here</font></font></body></html>", 14},
      {L"<html><body>here</body></html>", 16},
      {L"<html><head><style>BODY { font-size: 2px }</style></head><body>here</body></html>", 16},
      {L"<html><head><style>BODY { font-size: 10pt }</style></head><body>here</body></html>", 13},
  };
  for (const Case& c : cases) {
    EditedDocument page(c.html);
    ASSERT_TRUE(page.CaretIn(L"here", 1));
    EXPECT_EQ(page.Doc().GetFontSizePx(), c.px) << (const char*)HtmlNarrow(c.html);
    VARIANT value;
    VariantInit(&value);
    // The same size is also reached through the command number and arrives as a 32-bit integer.
    EXPECT_TRUE(page.Doc().QueryValue(HTML_CMD_FONTSIZE_PX, value));
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, c.px);
  }
}

TEST(HtmlFormatTest, PixelSizeReplacesFontSizeSteps) {
  EditedDocument page(L"<html><body><p><font size=3>one word</font> and <font size=5>two</font></p></body></html>");
  // Only "word" is selected, so "one" in the same font element is outside the change.
  ASSERT_TRUE(page.SelectTexts(L"word", L"word"));
  ASSERT_TRUE(page.Doc().SetFontSizePx(12));
  // The selection may sit deeper than the font element, so the test climbs from it to the nearest
  // FONT.
  const CHtmlElement font = page.Doc().GetSelectedElement(TRUE).FindAncestor("FONT");
  ASSERT_TRUE(font.IsValid());
  // The size step the command made is gone; the pixels stand in the style.
  EXPECT_STREQ(font.GetAttributeText("size"), "") << page.BodyHtml();
  EXPECT_STREQ(font.GetStyle().GetProperty(kStyleFontSize), "12px");
  page.CaretIn(L"word", 1);
  EXPECT_EQ(page.Doc().GetFontSizePx(), 12);
  page.CaretIn(L"two", 1);
  // The other font element was not touched: its size 5 still measures 24 pixels.
  EXPECT_EQ(page.Doc().GetFontSizePx(), 24);
  // Through the editor's own command number as well.
  ASSERT_TRUE(page.SelectTexts(L"two", L"two"));
  VARIANT px;
  VariantInit(&px);
  px.vt = VT_I4;
  px.lVal = 20;
  ASSERT_TRUE(page.Doc().Exec(HTML_CMD_FONTSIZE_PX, px, 0));
  page.CaretIn(L"two", 1);
  EXPECT_EQ(page.Doc().GetFontSizePx(), 20);
  // A size as text is taken too; nothing and a size past all reason are refused unchanged.
  const std::string before = page.BodyHtml();
  px.lVal = 0;
  EXPECT_FALSE(page.Doc().Exec(HTML_CMD_FONTSIZE_PX, px, 0));
  px.lVal = 100000;
  EXPECT_FALSE(page.Doc().Exec(HTML_CMD_FONTSIZE_PX, px, 0));
  EXPECT_EQ(page.BodyHtml(), before);
  ASSERT_TRUE(page.SelectTexts(L"two", L"two"));
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(L"18");
  EXPECT_TRUE(page.Doc().Exec(HTML_CMD_FONTSIZE_PX, text, 0));
  // The test allocated this string and frees it here, after Exec has used it.
  VariantClear(&text);
  page.CaretIn(L"two", 1);
  EXPECT_EQ(page.Doc().GetFontSizePx(), 18);
}

TEST(HtmlFormatTest, ParagraphsOfTheSelection) {
  {
    // A caret straight in the body: its content becomes one paragraph, and none is listed.
    EditedDocument page(L"<html><body>loose text</body></html>");
    page.CaretIn(L"loose", 2);
    CArray<CHtmlElement, CHtmlElement&> list;
    // The return value is the number of paragraphs listed. It is 0 here although the call has just
    // wrapped the loose text in a P, so the count doesn't tell whether the document changed.
    EXPECT_EQ(page.Doc().CollectSelectedParagraphs(list), 0);
    EXPECT_EQ(page.BodyHtml(), "<P>loose text</P>");
  }
  {
    EditedDocument page(L"<html><body><p>one</p><p>two</p><p>three</p></body></html>");
    page.CaretIn(L"two", 1);
    CArray<CHtmlElement, CHtmlElement&> list;
    ASSERT_EQ(page.Doc().CollectSelectedParagraphs(list), 1);
    EXPECT_STREQ(list[0].GetInnerHtml(), "two");
    ASSERT_TRUE(page.SelectTexts(L"one", L"two"));
    // The list still held "two" from the call before. The new result starts with "one" and has two
    // entries, so the call empties the list first.
    ASSERT_EQ(page.Doc().CollectSelectedParagraphs(list), 2);
    EXPECT_STREQ(list[0].GetInnerHtml(), "one");
    EXPECT_STREQ(list[1].GetInnerHtml(), "two");
  }
}

TEST(HtmlFormatTest, SelectedPicturesAndTablesGiveTheParagraphAroundThem) {
  const wchar_t* html = L"<html><body><p>see <img src=a.gif></p><table><tr><td>c</td></tr></table></body></html>";
  EditedDocument page(html);
  CArray<CHtmlElement, CHtmlElement&> list;
  // The picture is selected as an object, so the paragraph is found by going up from it.
  page.Raw()->SelectElement(page.Element("IMG").GetNode());
  ASSERT_EQ(page.Doc().CollectSelectedParagraphs(list), 1);
  EXPECT_STREQ(list[0].GetTagName(), "P");
  // A table straight in the body has no paragraph of its own, and stays a table.
  const std::string table = page.Html("TABLE"), body = page.BodyHtml();
  page.Raw()->SelectElement(page.Element("TABLE").GetNode());
  EXPECT_EQ(page.Doc().CollectSelectedParagraphs(list), 0);
  EXPECT_EQ(page.BodyHtml(), body);
  HyperParagraphProp style;
  CHtmlElement frame = page.Element("TABLE");
  // Applying a style to the table itself must leave its HTML unchanged, not wrap its rows in a
  // paragraph.
  page.Doc().ApplyParagraphStyle(frame, style);
  EXPECT_EQ(page.Html("TABLE"), table);
}

TEST(HtmlFormatTest, ReformattingKeepsTheParagraphsOwnStyle) {
  EditedDocument page(L"<html><body><p style=\"margin-top: 5px; text-indent: 2em\" align=center><b>x</b></p></body></html>");
  page.CaretIn(L"x");
  page.Doc().ReformatSelectedParagraph();
  const CHtmlParagraph paragraph(page.Element("P"));
  ASSERT_TRUE(paragraph.IsValid());
  // 3 is the index for center, read from the old align attribute and kept.
  EXPECT_EQ(paragraph.GetAlign(), 3);
  const CHtmlStyle style = paragraph.GetStyle();
  EXPECT_STREQ(style.GetProperty(kStyleMarginTop), "5px");
  EXPECT_STREQ(style.GetProperty(kStyleTextIndent), "2em");
  // The source set no letter spacing. Reformatting writes the default "0" for it, while the margin
  // and indent that were set keep their values.
  EXPECT_STREQ(style.GetProperty(kStyleLetterSpacing), "0");
  // Inline content is left inline: no paragraph inside the bold text.
  EXPECT_EQ(page.Element("P", 1).IsValid(), FALSE) << page.BodyHtml();
}

TEST(HtmlFormatTest, ParagraphStyleOnABlockWrapsItsContent) {
  EditedDocument page(L"<html><body><table><tr><td><div>a</div><div>&nbsp;</div><div>b</div></td></tr></table></body></html>");
  HyperParagraphProp style;
  // The alignment is given as an index in text form: "2" is right, and GetAlign returns 2 for it
  // below.
  style.strValue[HyperParagraphProp::kAlign] = "2";
  CHtmlElement cell = page.Element("TD");
  page.Doc().ApplyParagraphStyle(cell, style);
  const CHtmlParagraph paragraph(page.Element("P"));
  ASSERT_TRUE(paragraph.IsValid());
  // The cell's content moves into one paragraph: the DIV tags are dropped, the one holding only a
  // no-break space vanishes, and "a" and "b" join.
  EXPECT_STREQ(paragraph.GetInnerHtml(), "ab");
  EXPECT_EQ(paragraph.GetAlign(), 2);
  // The test sets only the alignment, so the indent of 20 comes from the style object's defaults.
  EXPECT_STREQ(paragraph.GetStyle().GetProperty(kStyleTextIndent), "20");
}

}  // namespace
