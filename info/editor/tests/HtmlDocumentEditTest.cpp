// The document's skeleton, element texts and the changes at the selection.
#include <gtest/gtest.h>

#include <string>

#include "info/editor/tests/EditedDocument.h"

namespace {

// Checks the document's edits and lookups at the selection, each test on its own EditedDocument. A
// test places a caret or selects text, calls the document's method, then compares the body's HTML
// or an element's attributes. Element lookups start from the page and walk up through ancestors.
// The copy tests read the result back from the system clipboard, which is shared state outside the
// page.
TEST(HtmlDocumentEditTest, BlankBodyGetsAnEmptyParagraph) {
  struct Case { const wchar_t* html; const char* body; };
  // Spaces, tabs and line breaks alone count as blank, and the body becomes an empty paragraph. A
  // single BR is content and is left as it is.
  const Case cases[] = {
      {L"<html><body> \r\n\t </body></html>", "<P></P>"},
      {L"<html><body><br></body></html>", "<BR>"},
  };
  for (const Case& c : cases) {
    EditedDocument page(c.html);
    EXPECT_TRUE(page.Doc().GetBody(0).IsValid());
    EXPECT_EQ(page.BodyHtml(), c.body);
  }
  EditedDocument page(L"<html><body></body></html>");
  EXPECT_TRUE(page.Doc().GetHtmlElement().IsValid());
  // The source text has no head element, yet one is there to be used.
  EXPECT_TRUE(page.Doc().GetHead().IsValid());
}

TEST(HtmlDocumentEditTest, TextsKeepCharactersAsReferences) {
  EditedDocument page(L"<html><body><table><tr><td class=c title=\"\x4E2D\">\x4E2D<b>x</b></td></tr></table></body></html>");
  const CHtmlElement cell = page.Element("TD");
  EXPECT_STREQ(cell.GetTagName(), "TD");
  // The text runs on across the B element, and the character outside ASCII comes as a reference
  // even in plain text.
  EXPECT_STREQ(cell.GetInnerText(), "&#x4E2D;x");
  EXPECT_STREQ(cell.GetInnerHtml(), "&#x4E2D;<B>x</B>");
  EXPECT_STREQ(cell.GetClassName(), "c");
  // Attribute values come in the code page, without references.
  EXPECT_STREQ(cell.GetAttributeText("title"), "中");
}

TEST(HtmlDocumentEditTest, AncestorWalks) {
  EditedDocument page(L"<html><body><p><font><b><i>x</i></b></font></p></body></html>");
  const CHtmlElement italic = page.Element("I");
  EXPECT_STREQ(italic.FindAncestor("P").GetTagName(), "P");
  EXPECT_STREQ(italic.FindAncestor("I").GetTagName(), "I");
  EXPECT_FALSE(italic.FindAncestor("TD").IsValid());
  EXPECT_FALSE(italic.FindAncestor("p").IsValid());  // tag names compare exactly
  EXPECT_STREQ(italic.SkipAncestors("<I><B>").GetTagName(), "FONT");
  EXPECT_STREQ(italic.SkipAncestors("<FONT><A><B><U><I><EM><STRONG><NOBR><DIV>").GetTagName(), "P");
  // With an empty list nothing can be passed, so the walk ends where it began.
  EXPECT_STREQ(italic.SkipAncestors("").GetTagName(), "I");
}

TEST(HtmlDocumentEditTest, InsertTableAndImageAtTheCaret) {
  EditedDocument page(L"<html><body><p>ab</p></body></html>");
  page.CaretIn(L"ab", 1);
  // Zero rows or zero columns insert nothing and return 0. The body check after both calls shows
  // that the paragraph wasn't split either.
  EXPECT_EQ(page.Doc().InsertTable(0, 2), 0);
  EXPECT_EQ(page.Doc().InsertTable(2, 0), 0);
  EXPECT_EQ(page.BodyHtml(), "<P>ab</P>");
  EXPECT_NE(page.Doc().InsertTable(2, 2), 0);
  // Each cell gets a paragraph with a no-break space, so no cell starts out empty.
  EXPECT_EQ(page.Html("TABLE"),
            "<TABLE border=1 cellpadding=3><TBODY><TR><TD><P>&nbsp;</P></TD><TD><P>&nbsp;</P></TD></TR>"
            "<TR><TD><P>&nbsp;</P></TD><TD><P>&nbsp;</P></TD></TR></TBODY></TABLE>");
  // A quote in the address stays inside the attribute.
  page.CaretIn(L"a");
  EXPECT_NE(page.Doc().InsertImage("x.png\" onerror=\"alert(1)"), 0);
  const CHtmlElement image = page.Element("IMG");
  ASSERT_TRUE(image.IsValid());
  EXPECT_STREQ(image.GetAttributeText("src"), "x.png\" onerror=\"alert(1)");
  // A missing attribute reads as empty text, so this shows that the quote did not begin a second
  // attribute.
  EXPECT_STREQ(image.GetAttributeText("onerror"), "");
  EXPECT_STREQ(image.GetAttributeText("hspace"), "3");
}

TEST(HtmlDocumentEditTest, WrapSelectionLeavesAnEnclosingDivOut) {
  EditedDocument page(L"<html><body><div>word</div><p>caret</p></body></html>");
  page.CaretIn(L"caret", 2);
  // A mere caret returns 0, which tells the caller that no wrapping was done.
  EXPECT_EQ(page.Doc().WrapSelection("<B>", "</B>"), 0);  // nothing selected
  ASSERT_TRUE(page.SelectTexts(L"word", L"word"));
  EXPECT_EQ(page.Doc().WrapSelection("<B>", "</B>"), 1);
  EXPECT_NE(page.BodyHtml().find("<B>word</B>"), std::string::npos) << page.BodyHtml();
  // The selection covers all the text of the DIV. The B must go directly around the word, with no
  // second DIV inside it.
  EXPECT_EQ(page.BodyHtml().find("<DIV><B><DIV>"), std::string::npos) << page.BodyHtml();
}

TEST(HtmlDocumentEditTest, ImageSourcesBecomeAbsoluteUnlessBlank) {
  const wchar_t* html = L"<html><body><img src=\"pic/a.gif\"><img src=\"http://h/b.gif\"></body></html>";
  EditedDocument blank(html);
  blank.Doc().MakeImageSourcesAbsolute();
  // This page was given no address, so there is nothing to resolve against and the relative source
  // stays as written.
  EXPECT_STREQ(blank.Element("IMG").GetAttributeText("src"), "pic/a.gif");
  EditedDocument served(html, L"http://server/items/1.htm");
  served.Doc().MakeImageSourcesAbsolute();
  // The relative source resolves against the page's folder: /items/1.htm with pic/a.gif gives
  // /items/pic/a.gif. A source that already names its host is left alone.
  EXPECT_STREQ(served.Element("IMG").GetAttributeText("src"), "http://server/items/pic/a.gif");
  EXPECT_STREQ(served.Element("IMG", 1).GetAttributeText("src"), "http://h/b.gif");
}

// Gives the text of one clipboard format, or an empty string if the clipboard won't open or lacks
// the format. The bytes are copied before closing, since the handle belongs to the clipboard. The
// memory block may be larger than the text, so the result is cut at the first zero.
std::string ClipboardText(UINT format) {
  std::string out;
  if (!OpenClipboard(nullptr)) return out;
  if (HANDLE h = GetClipboardData(format)) {
    out.assign(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out.substr(0, out.find('\0'));
}

TEST(HtmlDocumentEditTest, CopySelectionPutsTheHtmlWithReferencesAndThePlainText) {
  EditedDocument page(L"<html><body><p>a <b>\x4E2D\x6587</b> z</p><img src=p.gif></body></html>");
  page.CaretIn(L"a");
  EXPECT_EQ(page.Doc().CopySelection(), E_FAIL);  // a caret copies nothing
  ASSERT_TRUE(page.SelectTexts(L"\x4E2D", L"\x6587"));
  ASSERT_EQ(page.Doc().CopySelection(), S_OK);
  // Registering the same name again returns the same format number, so this finds what
  // CopySelection stored.
  const std::string html = ClipboardText(RegisterClipboardFormat("HTML Format"));
  EXPECT_NE(html.find("&#x4E2D;&#x6587;"), std::string::npos) << html;
  // The plain text carries the characters in the code page, while the HTML form carries them as
  // references.
  EXPECT_EQ(ClipboardText(CF_TEXT), "中文");
  // A picture selected as a whole copies its own HTML.
  page.Raw()->SelectElement(page.Element("IMG").GetNode());
  ASSERT_EQ(page.Doc().CopySelection(), S_OK);
  EXPECT_NE(ClipboardText(RegisterClipboardFormat("HTML Format")).find("<IMG src=p.gif>"), std::string::npos);
}

}  // namespace
