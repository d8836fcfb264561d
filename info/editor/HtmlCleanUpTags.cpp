/*
 * Decides by tag name what the clean-up does with an element, and makes the text rewrites that go
 * with it. Everything here works on strings: CleanActionOf picks the action, and the document's
 * pass then calls the matching rewrite and gathers the reported tags through ReportRemovedTag.
 * That gathered text belongs to the caller and ends up in UnsupportedTagsMessage.
 */
#include "info/editor/HtmlCleanUpTags.h"

#include "info/editor/HtmlTagText.h"

const char kCleanRemovedTags[] =
    "<COLGROUP><SCRIPT><NOSCRIPT><FRAMESET><IFRAME><LAYER><SELECT><OBJECT><APPLET><CAPTION><MAP>";
const char kCleanInlineTags[] = "<A><SPAN><FONT><EM><I><STRONG><B><U><NOBR><THEAD><TFOOT><TR><TITLE>";
const char kCleanStructureTags[] = "<HTML><BODY><HEAD><DIV><BR><TABLE><TBODY><TR><TD><OL><UL><LI><HR><IMG><WBR><P>";
const char kCleanHeadingTags[] = "<H1><H2><H3><H4><H5><H6>";
const char kCleanStyleKeptTags[] = "<FONT><TABLE><IMG><P>";
const char* const kCleanScriptAttributes[6] = {"className", "onMousedown", "onMouseover",
                                               "onMouseout", "onClick",    "onLoad"};

const char kUnsupportedTagsText[] = "The following tags have been removed as the Editor does not support them:\n";
const char kUnsupportedTagsCaption[] = "Unsupported Tags";

namespace cleanuptags {

// The angle brackets are part of the search text, so "<B>" does not match "<BR>" and "<TH>" does
// not match "<THEAD>". Empty text counts as being in no list.
bool Listed(const char* list, const CString& tagText) {
  return !tagText.IsEmpty() && CString(list).Find(tagText) >= 0;
}

}  // namespace cleanuptags

// The first match wins, so the order of the tests matters. TR stands in both the inline and the
// structure list and comes out as inline, which is why a blank row is deleted. P and TABLE are in
// the structure list too, but are caught before it is read.
CleanAction CleanActionOf(const CString& tagText) {
  using cleanuptags::Listed;
  if (tagText.GetLength() <= 2) return kCleanNothing;  // "<>": no tag name
  if (Listed(kCleanRemovedTags, tagText)) return kCleanRemove;
  if (tagText == "<STYLE>") return kCleanRemoveQuiet;
  if (tagText == "<META>") return kCleanMeta;
  if (tagText == "<TH>") return kCleanHeaderCell;
  if (Listed(kCleanHeadingTags, tagText)) return kCleanHeading;
  if (tagText == "<P>") return kCleanParagraph;
  if (tagText == "<TABLE>") return kCleanTable;
  if (Listed(kCleanInlineTags, tagText)) return kCleanInline;
  if (Listed(kCleanStructureTags, tagText)) return kCleanStructure;
  return kCleanUnwrap;
}

bool CleanKeepsStyle(const CString& tagText) { return cleanuptags::Listed(kCleanStyleKeptTags, tagText); }

int HeadingFontSize(const CString& tagText) {
  static const char* const headings[6] = {"<H1>", "<H2>", "<H3>", "<H4>", "<H5>", "<H6>"};
  for (int i = 0; i < 6; ++i)
    if (tagText == headings[i]) return 6 - i;
  return 2;
}

CString HeadingParagraphHtml(const CString& tagText, const CString& innerHtml) {
  CString html;
  html.Format("<P><FONT size=%d><B>%s</B></FONT></P>", HeadingFontSize(tagText), (LPCSTR)innerHtml);
  return html;
}

bool MetaRefreshes(const CString& outerHtml) {
  CString upper = outerHtml;
  // Raised to capitals so that the word is found in whatever case the page wrote it; it counts
  // anywhere in the element, not just in one attribute.
  upper.MakeUpper();
  return upper.Find("REFRESH", 1) >= 1;
}

void ReportRemovedTag(CString& removed, const CString& tagText) {
  // A page made up of invented tags must not make the message longer than a screen can show.
  static const int kMaxReported = 1024;
  static const char kMore[] = " ...";
  if (tagText.Left(2) == "</" || removed.Find(tagText) >= 0) return;
  // The 1 is the blank put before the tag. Once a tag no longer fits, the dots stand for it, and
  // they are not added twice in a row.
  if (removed.GetLength() + tagText.GetLength() + 1 > kMaxReported) {
    if (removed.Right(4) != kMore) removed += kMore;
    return;
  }
  removed += " ";
  removed += tagText;
}

CString UnsupportedTagsMessage(const CString& removed) { return CString(kUnsupportedTagsText) + removed; }

bool CollapseTableBorders(const CString& outerHtml, CString& result) {
  static const char kCollapse[] = "border-collapse";
  TagSpan tag;
  tag.strOpen = "<TABLE";
  tag.strClose = ">";
  tag.nMode = kTagSpanNoCase | kTagSpanLastOpen;
  CString attributes;
  if (!FindTagText(outerHtml, tag, attributes, 1)) return false;

  // The style attribute's own value: a first quoted value of another attribute (a width written
  // "100%") must not take the border rule.
  int valueStart = -1, valueEnd = -1;
  if (!OpeningTagAttribute(outerHtml, "style", valueStart, valueEnd)) {
    result = outerHtml;
    result.Insert(tag.nFoundStart, " style=\"border-collapse: collapse\"");
    return true;
  }
  CString value = outerHtml.Mid(valueStart, valueEnd - valueStart);
  value.MakeLower();
  const int at = value.Find(kCollapse);
  CString styled;
  if (at < 0) {
    styled = value + "; border-collapse: collapse";
  } else {
    // The old declaration is replaced where it stood, so that cleaning a cleaned table again
    // gives the same text.
    const int semicolon = value.Find(';', at);
    // For "color: red; border-collapse: separate; width: 5px" the part kept in front is "color:
    // red;", and the part from the next semicolon on, "; width: 5px", follows the new declaration.
    // Without a semicolon the old declaration ran to the end of the value, so nothing follows.
    styled = value.Left(at);
    styled.TrimRight(kHtmlBlankChars);
    if (!styled.IsEmpty()) styled += " ";
    styled += "border-collapse: collapse";
    if (semicolon >= 0) styled += value.Mid(semicolon);
  }
  result = outerHtml.Left(valueStart) + styled + outerHtml.Mid(valueEnd);
  return true;
}
