// Spans between open and close texts, enclosing tags and affixes in HTML text.
#include "info/editor/HtmlTagText.h"

#include <gtest/gtest.h>

namespace {

// Only the search settings are filled in; the found positions keep the values of a fresh record
// until FindTagText writes them.
TagSpan Span(const char* open, const char* close, int mode, int start = 0) {
  TagSpan span;
  span.strOpen = open;
  span.strClose = close;
  span.nMode = mode;
  span.nSearchStart = start;
  return span;
}

TEST(HtmlTagTextTest, FindTagTextTakesLastOpenBeforeFirstClose) {
  struct Case {
    const char* text; const char* open; const char* close; int mode; int start; int inner;
    int found; const char* result; int from; int to;
  };
  // With both flags letter case is ignored, and the open text nearest before the first close is
  // the one taken.
  const int noCase = kTagSpanNoCase | kTagSpanLastOpen;
  // Positions count from 0 and the end is exclusive. In the first case "<TABLE" is 6 long and ">"
  // stands at 15, so the inner text is 6 to 15; with inner 0 both marks belong to the result,
  // giving 0 to 16. In "[[a]]" the second bracket is the last open one, hence 2 to 3. Nested mode
  // pairs the marks instead: in "[a[b]c]" the first "]" closes the inner pair, and the result runs
  // to the last one at 6.
  const Case cases[] = {
      {"<table border=1><tr>", "<TABLE", ">", noCase, 0, 1, 1, " border=1", 6, 15},
      {"<table border=1><tr>", "<TABLE", ">", noCase, 0, 0, 1, "<table border=1>", 0, 16},
      {"<table border=1>", "<TABLE", ">", kTagSpanLastOpen, 0, 1, 0, "", -1, -1},  // case kept
      {"a \"x\" b \"y\"", "\"", "\"", noCase, 0, 1, 1, "x", 3, 4},
      {"a \"x\" b \"y\"", "\"", "\"", noCase, 5, 1, 1, "y", 9, 10},
      {"[[a]]", "[", "]", kTagSpanLastOpen, -5, 1, 1, "a", 2, 3},   // below 0 counts as 0
      {"[a[b]c]", "[", "]", kTagSpanNested, 0, 1, 1, "a[b]c", 1, 6},
      {"[a[b]c", "[", "]", kTagSpanNested, 0, 1, 0, "", -1, -1},    // no matching close left
      {"no close <x", "<", ">", noCase, 0, 1, 0, "", -1, -1},
      {"<x>", "<", ">", noCase, -1, 1, 0, "", -1, -1},               // start -1 fails
      {"<x>", "<", ">", 3, 0, 1, 0, "", -1, -1},                      // unknown mode
      {"<x>", "", ">", noCase, 0, 1, 0, "", -1, -1},
      {"", "<", ">", noCase, 0, 1, 0, "", -1, -1},
  };
  for (const Case& c : cases) {
    TagSpan span = Span(c.open, c.close, c.mode, c.start);
    CString result = "untouched";
    EXPECT_EQ(FindTagText(c.text, span, result, c.inner), c.found) << c.text;
    if (c.found) {
      EXPECT_STREQ(result, c.result) << c.text;
    }
    // Checked for failures too: a search that finds nothing must leave both positions at -1.
    EXPECT_EQ(span.nFoundStart, c.from) << c.text;
    EXPECT_EQ(span.nFoundEnd, c.to) << c.text;
  }
  // A fresh record carries mode -1 and finds nothing.
  TagSpan fresh;
  fresh.strOpen = "<";
  fresh.strClose = ">";
  CString result;
  EXPECT_EQ(FindTagText("<x>", fresh, result, 1), 0);
}

TEST(HtmlTagTextTest, StripEnclosingTagAndAffix) {
  struct Strip { const char* text; const char* tag; const char* result; };
  // White space around the text goes even when the tag does not match, as with the tab before <B>.
  // The pair is removed only if both ends are there, so "<P>x" stays whole.
  const Strip strips[] = {
      {"  <P>a&nbsp;</P>\r\n", "P", "a&nbsp;"},
      {"<p class=x>b</P>", "P", "b"},
      {"<DIV><b>x</b></div>", "Div", "<b>x</b>"},
      {"<P>a</P><P>b</P>", "P", "a</P><P>b"},  // only the outer pair is looked at
      {"\t<B>x</B>", "P", "<B>x</B>"},
      {"<P>x", "P", "<P>x"},
      {"<P></P>", "P", ""},
  };
  for (const Strip& s : strips) EXPECT_STREQ(StripEnclosingTag(s.text, s.tag), s.result) << s.text;

  struct Affix { const char* text; const char* affix; int atEnd; const char* result; };
  // atEnd chooses the end (1) or the start (0) of the text. One call removes one affix, so
  // "&nbsp;&nbsp;" keeps one, and a text shorter than the affix is returned unchanged.
  const Affix affixes[] = {
      {"a&nbsp;", "&nbsp;", 1, "a"},       {"a&NBSP;", "&nbsp;", 1, "a"},
      {"&nbsp;b", "&nbsp;", 0, "b"},       {"&nbsp;b", "&nbsp;", 1, "&nbsp;b"},
      {"&nbsp;&nbsp;", "&nbsp;", 1, "&nbsp;"}, {"nb", "&nbsp;", 0, "nb"},
  };
  for (const Affix& a : affixes) EXPECT_STREQ(StripAffix(a.text, a.affix, a.atEnd), a.result) << a.text;
}

TEST(HtmlTagTextTest, OpeningTagAttributeReadsOnlyTheOpeningTag) {
  struct Case { const char* html; const char* name; const char* value; };
  // Attribute names match in any case, and the value comes without its quotes, single or double. A
  // value whose quote is not closed counts as not found.
  const Case cases[] = {
      {"<P style=\"MARGIN: 1px\" align=center>x</P>", "style", "MARGIN: 1px"},
      {"<P style=\"MARGIN: 1px\" align=center>x</P>", "ALIGN", "center"},
      {"<P title=\"a>b\" align='right'>x</P>", "align", "right"},   // '>' inside a value
      {"<P>x<IMG align=left></P>", "align", nullptr},                // a child's attribute
      {"<TD valign=top>x</TD>", "align", nullptr},
      {"<P title=\"open", "title", nullptr},
  };
  for (const Case& c : cases) {
    int from = -1, to = -1;
    const CString html = c.html;
    const bool found = OpeningTagAttribute(html, c.name, from, to);
    EXPECT_EQ(found, c.value != nullptr) << c.html;
    if (found && c.value) {
      // from is the first character of the value and to the one after its last, so the difference
      // is the length.
      EXPECT_STREQ(html.Mid(from, to - from), c.value) << c.html;
    }
  }
}

}  // namespace
