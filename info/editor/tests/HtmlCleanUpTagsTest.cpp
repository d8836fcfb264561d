// What the clean-up does with each tag, and its text rewrites of headings and tables.
#include "info/editor/HtmlCleanUpTags.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The action and the right to keep a style are separate answers: FONT, TR and SPAN share
// kCleanInline, yet of these three just FONT keeps its style. An end tag does not get the action
// of its start tag: /P is unwrapped like the unknown H7.
TEST(HtmlCleanUpTagsTest, ActionOfEachTag) {
  struct Case { const char* tag; CleanAction action; bool keepsStyle; };
  const Case cases[] = {
      {"<SCRIPT>", kCleanRemove, false},     {"<IFRAME>", kCleanRemove, false},
      {"<MAP>", kCleanRemove, false},        {"<CAPTION>", kCleanRemove, false},
      {"<STYLE>", kCleanRemoveQuiet, false}, {"<META>", kCleanMeta, false},
      {"<TH>", kCleanHeaderCell, false},     {"<H1>", kCleanHeading, false},
      {"<H6>", kCleanHeading, false},        {"<P>", kCleanParagraph, true},
      {"<TABLE>", kCleanTable, true},        {"<FONT>", kCleanInline, true},
      {"<TR>", kCleanInline, false},         {"<SPAN>", kCleanInline, false},
      {"<TD>", kCleanStructure, false},      {"<IMG>", kCleanStructure, true},
      {"<BODY>", kCleanStructure, false},    {"<CENTER>", kCleanUnwrap, false},
      {"<H7>", kCleanUnwrap, false},         {"</P>", kCleanUnwrap, false},
      // Substring search of the whole tag: a name that is part of another does not match it.
      {"<S>", kCleanUnwrap, false},          {"<>", kCleanNothing, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanActionOf(c.tag), c.action) << c.tag;
    EXPECT_EQ(CleanKeepsStyle(c.tag), c.keepsStyle) << c.tag;
  }
}

TEST(HtmlCleanUpTagsTest, HeadingsBecomeBoldFontParagraphs) {
  const char* const tags[] = {"<H1>", "<H2>", "<H3>", "<H4>", "<H5>", "<H6>", "<HX>"};
  const int sizes[] = {6, 5, 4, 3, 2, 1, 2};
  // The size is 7 minus the level, so H1 gives 6 and H6 gives 1; HX, which has no level, gets 2.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(HeadingFontSize(tags[i]), sizes[i]) << tags[i];
  EXPECT_STREQ(HeadingParagraphHtml("<H2>", "Title"), "<P><FONT size=5><B>Title</B></FONT></P>");
}

TEST(HtmlCleanUpTagsTest, ReportsEachTagOnceAndNoEndTags) {
  CString removed;
  // The second SCRIPT adds nothing, and the end tag of CENTER is passed over without keeping the
  // start tag after it off the list. Each entry brings its own leading space.
  for (const char* tag : {"<SCRIPT>", "<IFRAME>", "<SCRIPT>", "</CENTER>", "<CENTER>"})
    ReportRemovedTag(removed, tag);
  EXPECT_STREQ(removed, " <SCRIPT> <IFRAME> <CENTER>");
  // However many invented tags a page holds, the list stays short and says there were more.
  CString many;
  // The names all differ, so leaving out repeats cannot keep this list short; the length limit has
  // to.
  for (int i = 0; i < 5000; ++i) ReportRemovedTag(many, CString("<X") + CString(std::to_string(i).c_str()) + ">");
  EXPECT_LE(many.GetLength(), 1024 + 4);
  EXPECT_STREQ(many.Right(4), " ...");
  // Find gives the first place of the mark, so meeting it at the very end shows it was added once,
  // however many tags came after the limit was reached.
  EXPECT_EQ(many.Find(" ..."), many.GetLength() - 4);
  EXPECT_STREQ(UnsupportedTagsMessage(removed),
               "The following tags have been removed as the Editor does not support them:\n <SCRIPT> <IFRAME> <CENTER>");
}

// Neither letter case nor quotes round the value matter; a META without http-equiv does not count.
TEST(HtmlCleanUpTagsTest, MetaRefreshIsFound) {
  EXPECT_TRUE(MetaRefreshes("<META http-equiv=refresh content=\"5; url=x\">"));
  EXPECT_TRUE(MetaRefreshes("<META HTTP-EQUIV=\"Refresh\">"));
  EXPECT_FALSE(MetaRefreshes("<META content=\"no\" name=MSThemeCompatible>"));
}

TEST(HtmlCleanUpTagsTest, TablesGetCollapsedBorders) {
  struct Case { const char* html; const char* result; };
  const Case cases[] = {
      {"<TABLE border=1><TR><TD>x</TD></TR></TABLE>",
       "<TABLE style=\"border-collapse: collapse\" border=1><TR><TD>x</TD></TR></TABLE>"},
      {"<TABLE style=\"WIDTH: 100%\" border=1><TBODY></TBODY></TABLE>",
       "<TABLE style=\"width: 100%; border-collapse: collapse\" border=1><TBODY></TBODY></TABLE>"},
      {"<TABLE style=\"BORDER-COLLAPSE: separate; WIDTH: 5px\">",
       "<TABLE style=\"border-collapse: collapse; width: 5px\">"},
      {"<TABLE style=\"COLOR: red; BORDER-COLLAPSE: separate; WIDTH: 5px\">",
       "<TABLE style=\"color: red; border-collapse: collapse; width: 5px\">"},
      {"<TABLE style=\"WIDTH: 5px; BORDER-COLLAPSE: separate\">",
       "<TABLE style=\"width: 5px; border-collapse: collapse\">"},
      // A quoted value of another attribute is not the style.
      {"<TABLE width=\"100%\"><TR><TD style=\"COLOR: red\">x</TD></TR></TABLE>",
       "<TABLE style=\"border-collapse: collapse\" width=\"100%\"><TR><TD style=\"COLOR: red\">x</TD></TR></TABLE>"},
  };
  // An existing border-collapse is replaced where it stands and a missing one goes to the end of
  // the style, so WIDTH: 100% becomes width: 100%; border-collapse: collapse. Property names in
  // the table's style come out in lower case, while the cell's COLOR: red stays as written.
  for (const Case& c : cases) {
    CString result;
    ASSERT_TRUE(CollapseTableBorders(c.html, result)) << c.html;
    EXPECT_STREQ(result, c.result) << c.html;
    // A cleaned table cleaned again stays as it is.
    CString again;
    ASSERT_TRUE(CollapseTableBorders(result, again));
    EXPECT_STREQ(again, result) << c.html;
  }
  CString result;
  // False means there was no table to rewrite; a table that already has the collapsed border still
  // gives true.
  EXPECT_FALSE(CollapseTableBorders("<P>no table</P>", result));
}

}  // namespace
