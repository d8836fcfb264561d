// Clean-up of unsupported tags on live documents, hostile ones included.
#include <gtest/gtest.h>

#include <string>

#include "info/editor/tests/EditedDocument.h"

namespace {

std::wstring Body(const std::wstring& content) { return L"<html><head></head><body>" + content + L"</body></html>"; }

// Cleans the page and gives the removed tags the message listed ("" when no message came).
std::string CleanUp(EditedDocument& page) {
  // Has to be in place before the clean-up: the call waits on its message box, and the watch is
  // what closes it.
  BoxWatch boxes;
  // Earlier passes on the same page leave their notifications in the list, so the check is for one
  // more, not for a fixed total.
  const size_t notified = page.Notified().size();
  page.Doc().CleanUp();
  // The editor hears of every clean-up, message or not.
  EXPECT_EQ(page.Notified().size(), notified + 1);
  if (!page.Notified().empty()) {
    EXPECT_EQ(page.Notified().back(), kHtmlEditorDocumentLoaded);
  }
  EXPECT_LE(boxes.Count(), 1u);
  if (boxes.Count() == 0) return std::string();
  EXPECT_EQ(boxes.Caption(0), "Unsupported Tags");
  static const char kLead[] = "The following tags have been removed as the Editor does not support them:\n";
  // The sizeof counts the closing zero, hence the - 1. What follows the lead is returned as drawn,
  // including the space before the first tag, which is why the expected lists start with a space.
  for (const platform::DrawCall& call : boxes.drawn.Calls(platform::DrawKind::Text))
    if (call.text.compare(0, sizeof kLead - 1, kLead) == 0) return call.text.substr(sizeof kLead - 1);
  ADD_FAILURE() << "the box did not say which tags went";
  // No case expects this text, so a comparison with the expected list fails as well.
  return "?";
}

TEST(HtmlCleanUpTest, UnsupportedContentGoesAndIsReported) {
  struct Case { const char* what; const wchar_t* body; const char* html; const char* reported; };
  const Case cases[] = {
      {"scripts and frames go with their content, children met last to first",
       L"<p>a</p><script>alert(1)</script><iframe src=x>f</iframe>",
       "<P style=\"MARGIN-TOP: 1; MARGIN-BOTTOM: 1; MARGIN-LEFT: 1; MARGIN-RIGHT: 1; TEXT-INDENT: 20; "
       "LINE-HEIGHT: 1; LETTER-SPACING: 0\" align=left>a</P>",
       " <IFRAME> <SCRIPT>"},
      {"a heading becomes a bold FONT paragraph, unreported",
       L"<h2>Title</h2>", "<P><FONT size=5><B>Title</B></FONT></P>", nullptr},
      {"blank SPAN deleted, SPAN with text kept without class and style",
       L"<span> </span><span class=k style=\"color:red\" onclick=\"x()\">t</span>", "<SPAN>t</SPAN>", nullptr},
      {"an unknown tag is unwrapped and reported once",
       L"<center>x</center><center>y</center>", "xy", " <CENTER>"},
      {"a header cell takes its row",
       L"<table><tr><th>h</th></tr><tr><td>d</td></tr></table>",
       "<TABLE style=\"border-collapse: collapse\" rules=all bgcolor=#FFFFFF bordercolor=#000000 cellspacing=1 "
       "cellpadding=1 border=1><TBODY><TR><TD>d</TD></TR></TBODY></TABLE>",
       " <TH>"},
  };
  for (const Case& c : cases) {
    // One page at a time: the host pointer and the window lookup are shared by all pages, and the
    // destructor of one clears them, which would cut off a second page still in use.
    EditedDocument page(Body(c.body).c_str());
    const std::string message = CleanUp(page);
    EXPECT_EQ(page.BodyHtml(), c.html) << c.what;
    EXPECT_EQ(message, c.reported ? c.reported : "") << c.what;
    // A cleaned document has nothing more to report; after the house style has reached what the
    // first pass made, it stays as it is.
    EXPECT_EQ(CleanUp(page), "") << c.what;
    // Taken after the second pass, not the first. The heading case shows why: its new paragraph
    // comes out of the first pass without the margins and indent that an ordinary paragraph gets,
    // so the second pass may still change it.
    const std::string twice = page.BodyHtml();
    EXPECT_EQ(CleanUp(page), "") << c.what;
    EXPECT_EQ(page.BodyHtml(), twice) << c.what;
  }
}

TEST(HtmlCleanUpTest, WhatWentDoesNotComeBackWithUndo) {
  EditedDocument page(Body(L"<p>text</p>").c_str());
  CleanUp(page);
  page.CaretIn(L"text", 4);
  page.Raw()->TypeText(L"!");
  ASSERT_TRUE(page.Raw()->CanUndo());
  // Nothing more to clean: the user's steps stay.
  CleanUp(page);
  EXPECT_TRUE(page.Raw()->CanUndo());
  // A pasted script goes for good.
  page.CaretIn(L"text!", 5);
  ASSERT_TRUE(page.Doc().PasteHtml("<script>steal()</script>"));
  // Makes sure the paste really brought the script in; otherwise the checks after the clean-up
  // would pass without showing anything.
  ASSERT_NE(page.BodyHtml().find("SCRIPT"), std::string::npos);
  EXPECT_EQ(CleanUp(page), " <SCRIPT>");
  // Removing the script drops the whole undo history, the typed exclamation mark included. A step
  // kept from before could lead back to a document that still holds the script.
  EXPECT_FALSE(page.Raw()->CanUndo());
  page.Raw()->Undo();
  EXPECT_EQ(page.BodyHtml().find("SCRIPT"), std::string::npos);
}

TEST(HtmlCleanUpTest, MetaRefreshAndStyleGoQuietly) {
  EditedDocument page(L"<html><head><meta http-equiv=refresh content=\"0; url=http://x\">"
                      L"<meta content=yes name=MSThemeCompatible><style>p{color:red}</style></head>"
                      L"<body><p>a</p></body></html>");
  // An empty result means that no box came, although the refresh and the style sheet are both
  // taken out.
  EXPECT_EQ(CleanUp(page), "");
  const std::string head = page.Html("HEAD");
  EXPECT_EQ(head.find("refresh"), std::string::npos) << head;
  EXPECT_NE(head.find("MSThemeCompatible"), std::string::npos) << head;
  EXPECT_EQ(head.find("STYLE"), std::string::npos) << head;
}

TEST(HtmlCleanUpTest, HostileDocumentsAreCleanedWithinBounds) {
  std::wstring deep, deeper, many;
  // The 150 nested tags make one entry in the report, and it comes after SCRIPT: what lies inside
  // an element is reported before the element itself.
  for (int i = 0; i < 150; ++i) deep += L"<blink>";
  deep += L"<script>x()</script>deep";
  // Each round opens two elements, so this asks for 10000 levels.
  for (int i = 0; i < 5000; ++i) deeper += L"<blink><span>";
  deeper += L"<iframe>f</iframe>deeper";
  for (int i = 0; i < 2000; ++i) many += L"<b onclick=\"steal()\" onmouseover=\"y()\">n</b><object>o</object>";
  const std::wstring huge(1 << 20, L'x');
  struct Case { const char* what; std::wstring body; const char* kept; const char* reported; };
  const Case cases[] = {
      {"deep nesting with a script at the bottom", deep, "deep", " <SCRIPT> <BLINK>"},
      {"nesting deeper than the document keeps", deeper, "deeper", nullptr},
      {"handlers and objects by the thousand", many, "<B>n</B><B>n</B>", " <OBJECT>"},
      {"a megabyte in two attributes", L"<p title=\"" + huge + L"\" class=\"" + huge + L"\">big</p>", "big", ""},
  };
  for (const Case& c : cases) {
    EditedDocument page(Body(c.body).c_str());
    const std::string message = CleanUp(page);
    // Null here means that the report is left unchecked, unlike in the table of the first test,
    // where it means that no message may come. The list for the over-deep page is not pinned down;
    // its body still has to pass the checks below.
    if (c.reported) { EXPECT_EQ(message, c.reported) << c.what; }
    const std::string body = page.BodyHtml();
    EXPECT_NE(body.find(c.kept), std::string::npos) << c.what;
    // The search is case-sensitive and relies on how the document writes its HTML: tag names in
    // capitals, attribute names in lower case.
    for (const char* gone : {"SCRIPT", "BLINK", "IFRAME", "OBJECT", "onclick", "onmouseover", "class="})
      EXPECT_EQ(body.find(gone), std::string::npos) << c.what << ": " << gone;
    // Whatever the first pass left is clean.
    EXPECT_EQ(CleanUp(page), "") << c.what;
  }
}

}  // namespace
