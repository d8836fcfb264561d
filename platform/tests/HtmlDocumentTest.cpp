// The editable document: what it writes reads back to the same tree; edits through the node
// calls, ranges, commands and keys give the expected HTML and survive a second parse; undo brings
// back the text before; outside text is bounded; the clipboard's HTML format reads both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "win32/Windows.h"
#include "win32/web/HtmlDocument.h"
#include "win32/web/HtmlPage.h"
#include "win32/RecordingDC.h"
#include "WindowTestSupport.h"

using platform::web::HtmlDocument;
using platform::web::HtmlNode;
using platform::web::HtmlPoint;
using platform::web::HtmlRange;
using platform::web::HtmlWhere;

namespace {

std::string Narrow(const std::wstring& w) {
  std::string out;
  for (wchar_t c : w) out += c < 128 ? char(c) : '?';
  return out;
}

struct Doc {
  HtmlDocument* doc = HtmlDocument::Create();
  explicit Doc(const wchar_t* html) {
    doc->LoadHtml(html);
    doc->SetDesignMode(L"On");
  }
  ~Doc() { doc->Release(); }
  HtmlDocument* operator->() const { return doc; }
  std::string Body() const { return Narrow(doc->Body()->InnerHtml()); }
  HtmlNode* First(const wchar_t* tag) const { return doc->Root()->ElementsByTag(tag).at(0); }
  // The text node of the first element of the tag.
  HtmlNode* TextIn(const wchar_t* tag) const { return First(tag)->FirstChild(); }
};

// What the document writes, parsed again, writes the same.
void ExpectStable(HtmlDocument* doc) {
  std::wstring once = doc->Html();
  HtmlDocument* again = HtmlDocument::Create();
  again->LoadHtml(once);
  EXPECT_EQ(Narrow(again->Html()), Narrow(once));
  again->Release();
}

}  // namespace

TEST(HtmlDocumentTest, WritesCapitalTagsAndReadsBackTheSameTree) {
  struct Case {
    const wchar_t* in;
    const char* body;
  } cases[] = {
      {L"<p align=center>a &amp; b</p>", "<P align=center>a &amp; b</P>"},
      {L"<table border=1 cellpadding=3><tr><td>x</td></tr></table>",
       "<TABLE border=1 cellpadding=3><TBODY><TR><TD>x</TD></TR></TBODY></TABLE>"},
      {L"<img src='a b.gif' border=0><br><hr noshade>", "<IMG src=\"a b.gif\" border=0><BR><HR noshade=\"\">"},
      {L"<p>&nbsp;&lt;tag&gt; \"q\"</p>", "<P>&nbsp;&lt;tag&gt; \"q\"</P>"},
      {L"<font face=\"Arial\" color=#ff0000>red</font><!-- note -->", "<FONT face=Arial color=#ff0000>red</FONT><!-- note -->"},
      {L"<p title='say \"hi\"'>t</p>", "<P title=\"say &quot;hi&quot;\">t</P>"},
      {L"<ul><li>one<li>two</ul>", "<UL><LI>one</LI><LI>two</LI></UL>"},
  };
  for (const Case& c : cases) {
    Doc d(c.in);
    EXPECT_EQ(d.Body(), c.body) << Narrow(c.in);
    ExpectStable(d.doc);
  }
}

TEST(HtmlDocumentTest, DeepAndLargeInputIsBounded) {
  std::wstring deep;
  for (int i = 0; i < 20000; ++i) deep += L"<div>";
  deep += L"x";
  Doc d(deep.c_str());
  int depth = 0;
  for (HtmlNode* n = d.doc->Root(); n->LastChild(); n = n->LastChild()) ++depth;
  EXPECT_LE(depth, platform::web::HtmlDocumentLimits::kMaxDepth + 2);
  EXPECT_NE(d.Body().find('x'), std::string::npos);  // the text is kept, lifted up
  // Deep inner HTML set through an element is bounded the same way.
  HtmlNode* div = d.First(L"DIV");
  EXPECT_TRUE(div->SetInnerHtml(deep));
  depth = 0;
  for (HtmlNode* n = d.doc->Root(); n->LastChild(); n = n->LastChild()) ++depth;
  EXPECT_LE(depth, platform::web::HtmlDocumentLimits::kMaxDepth + 2);
}

TEST(HtmlDocumentTest, AdjacentHtmlGoesToItsFourPlaces) {
  struct Case {
    HtmlWhere where;
    const char* body;
  } cases[] = {
      {HtmlWhere::BeforeBegin, "<B>n</B><P>t</P>"},
      {HtmlWhere::AfterBegin, "<P><B>n</B>t</P>"},
      {HtmlWhere::BeforeEnd, "<P>t<B>n</B></P>"},
      {HtmlWhere::AfterEnd, "<P>t</P><B>n</B>"},
  };
  for (const Case& c : cases) {
    Doc d(L"<p>t</p>");
    EXPECT_TRUE(d.First(L"P")->InsertAdjacentHtml(c.where, L"<b>n</b>"));
    EXPECT_EQ(d.Body(), c.body);
    ExpectStable(d.doc);
  }
  // The HTML element has no outside in the document.
  Doc d(L"<p>t</p>");
  EXPECT_FALSE(d.First(L"HTML")->InsertAdjacentHtml(HtmlWhere::BeforeBegin, L"<b>n</b>"));
}

TEST(HtmlDocumentTest, NodeChangesAndTheirUndo) {
  Doc d(L"<p>a<b>b</b>c</p><table><tr><td>1</td><td>2</td></tr></table>");
  const std::string before = d.Body();
  d->BeginUndoUnit();
  d.First(L"B")->RemoveNode(false);  // children stay in place
  EXPECT_EQ(d.Body().substr(0, 11), "<P>abc</P><");
  HtmlNode* row = d.First(L"TABLE")->InsertRow(-1);
  ASSERT_NE(row, nullptr);
  row->InsertCell(0)->SetInnerText(L"3");
  d.First(L"TD")->SetAttribute(L"colspan", L"2");
  d.First(L"TD")->SetStyleProperty(L"background-color", L"#FFFF00");
  EXPECT_TRUE(d.First(L"TABLE")->TableRows().at(0)->DeleteCell(1));
  d->EndUndoUnit();
  EXPECT_EQ(d.Body(),
            "<P>abc</P><TABLE><TBODY><TR><TD colspan=2 style=\"BACKGROUND-COLOR: #FFFF00\">1</TD></TR>"
            "<TR><TD>3</TD></TR></TBODY></TABLE>");
  EXPECT_EQ(row->RowIndex(), 1);
  ExpectStable(d.doc);
  // One unit, one step back.
  EXPECT_TRUE(d->Undo());
  EXPECT_EQ(d.Body(), before);
  EXPECT_FALSE(d->CanUndo());
  EXPECT_TRUE(d->Redo());
  EXPECT_NE(d.Body().find("colspan=2"), std::string::npos);
}

TEST(HtmlDocumentTest, PastingBlocksIntoAParagraphSplitsIt) {
  Doc d(L"<p>abcd</p>");
  HtmlRange* r = d->CreateTextRange();
  HtmlNode* text = d.TextIn(L"P");
  ASSERT_TRUE(r->SetStart({text, 2}));
  ASSERT_TRUE(r->SetEnd({text, 2}));
  EXPECT_TRUE(r->PasteHtml(L"<TABLE><TR><TD>t</TD></TR></TABLE>"));
  r->Release();
  EXPECT_EQ(d.Body(), "<P>ab</P><TABLE><TBODY><TR><TD>t</TD></TR></TBODY></TABLE><P>cd</P>");
  ExpectStable(d.doc);
}

TEST(HtmlDocumentTest, PastingOverTwoParagraphsJoinsWhatIsLeft) {
  Doc d(L"<p>one</p><p>two</p>");
  HtmlRange* r = d->CreateTextRange();
  ASSERT_TRUE(r->SetStart({d.doc->Root()->ElementsByTag(L"P")[0]->FirstChild(), 1}));
  ASSERT_TRUE(r->SetEnd({d.doc->Root()->ElementsByTag(L"P")[1]->FirstChild(), 2}));
  EXPECT_EQ(Narrow(r->Text()), "ne\r\ntw");
  EXPECT_EQ(Narrow(r->HtmlText()), "<P>ne</P><P>tw</P>");
  EXPECT_TRUE(r->PasteHtml(L"<I>x</I>"));
  r->Release();
  EXPECT_EQ(d.Body(), "<P>o<I>x</I>o</P>");
  ExpectStable(d.doc);
  EXPECT_TRUE(d->Undo());
  EXPECT_EQ(d.Body(), "<P>one</P><P>two</P>");
}

TEST(HtmlDocumentTest, BoldTogglesAndSplitsAroundTheSelection) {
  Doc d(L"<p>abcdef</p>");
  HtmlNode* text = d.TextIn(L"P");
  HtmlRange* r = d->CreateTextRange();
  r->SetStart({text, 1});
  r->SetEnd({text, 5});
  r->Select();
  r->Release();
  EXPECT_EQ(d->QueryStatus(52) & OLECMDF_LATCHED, 0u);
  ASSERT_EQ(d->Exec(52, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr), S_OK);
  EXPECT_EQ(d.Body(), "<P>a<B>bcde</B>f</P>");
  EXPECT_NE(d->QueryStatus(52) & OLECMDF_LATCHED, 0u);
  // Unbolding the middle leaves bold on both sides.
  HtmlNode* bold = d.TextIn(L"B");
  r = d->CreateTextRange();
  r->SetStart({bold, 1});
  r->SetEnd({bold, 3});
  r->Select();
  r->Release();
  ASSERT_EQ(d->Exec(52, 0, nullptr, nullptr), S_OK);
  EXPECT_EQ(d.Body(), "<P>a<B>b</B>cd<B>e</B>f</P>");
  ExpectStable(d.doc);
  EXPECT_TRUE(d->Undo());
  EXPECT_EQ(d.Body(), "<P>a<B>bcde</B>f</P>");
  EXPECT_TRUE(d->Undo());
  EXPECT_EQ(d.Body(), "<P>abcdef</P>");
}

TEST(HtmlDocumentTest, FontAlignListAndLinkCommands) {
  auto selectAll = [](HtmlDocument* doc) { ASSERT_EQ(doc->Exec(31, 0, nullptr, nullptr), S_OK); };
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(L"Arial");
  {
    Doc d(L"<p>one</p><p>two</p>");
    selectAll(d.doc);
    ASSERT_EQ(d->Exec(18, 0, &value, nullptr), S_OK);
    EXPECT_EQ(d.Body(), "<P><FONT face=Arial>one</FONT></P><P><FONT face=Arial>two</FONT></P>");
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(d->Exec(18, 0, nullptr, &out), S_OK);
    ASSERT_EQ(out.vt, VT_BSTR);
    EXPECT_EQ(std::wstring(out.bstrVal), L"Arial");
    VariantClear(&out);
    ASSERT_EQ(d->Exec(57, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(d.Body(), "<P align=center><FONT face=Arial>one</FONT></P><P align=center><FONT face=Arial>two</FONT></P>");
    EXPECT_NE(d->QueryStatus(57) & OLECMDF_LATCHED, 0u);
    ASSERT_EQ(d->Exec(2184, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(d.Body(), "<OL><LI><FONT face=Arial>one</FONT></LI><LI><FONT face=Arial>two</FONT></LI></OL>");
    EXPECT_NE(d->QueryStatus(2184) & OLECMDF_LATCHED, 0u);
    ASSERT_EQ(d->Exec(2184, 0, nullptr, nullptr), S_OK);  // off again
    EXPECT_EQ(d.Body(), "<P><FONT face=Arial>one</FONT></P><P><FONT face=Arial>two</FONT></P>");
    ASSERT_EQ(d->Exec(2230, 0, nullptr, nullptr), S_OK);
    EXPECT_EQ(d.Body(), "<P>one</P><P>two</P>");
    ExpectStable(d.doc);
  }
  {
    // A link's address is an attribute value, never markup.
    Doc d(L"<p>go</p>");
    selectAll(d.doc);
    VariantClear(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(L"http://x/?a=1&b=\"><script>");
    ASSERT_EQ(d->Exec(2124, 0, &value, nullptr), S_OK);
    EXPECT_EQ(d.Body(), "<P><A href=\"http://x/?a=1&amp;b=&quot;><script>\">go</A></P>");
    EXPECT_TRUE(d.doc->Root()->ElementsByTag(L"SCRIPT").empty());
    ExpectStable(d.doc);
  }
  VariantClear(&value);
}

TEST(HtmlDocumentTest, TypingEnterAndBackspace) {
  Doc d(L"<HTML><HEAD></HEAD><BODY><P></P></BODY></HTML>");
  EXPECT_TRUE(d->TypeText(L"ab"));
  EXPECT_TRUE(d->KeyDown(VK_RETURN, false, false));
  EXPECT_TRUE(d->TypeText(L"c d"));
  EXPECT_EQ(d.Body(), "<P>ab</P><P>c d</P>");
  // Home, then Backspace at the start of a paragraph joins it to the one before.
  EXPECT_TRUE(d->KeyDown(VK_HOME, false, false));
  EXPECT_TRUE(d->KeyDown(VK_BACK, false, false));
  EXPECT_EQ(d.Body(), "<P>abc d</P>");
  EXPECT_TRUE(d->KeyDown(VK_BACK, false, false));
  EXPECT_EQ(d.Body(), "<P>ac d</P>");
  // Shift+Left twice selects; typing replaces the selection.
  EXPECT_TRUE(d->KeyDown(VK_END, false, false));
  EXPECT_TRUE(d->KeyDown(VK_LEFT, true, false));
  EXPECT_TRUE(d->KeyDown(VK_LEFT, true, false));
  EXPECT_TRUE(d->TypeText(L"Z"));
  EXPECT_EQ(d.Body(), "<P>acZ</P>");
  ExpectStable(d.doc);
  // A trailing typed space stays visible.
  EXPECT_TRUE(d->TypeText(L" "));
  EXPECT_EQ(d.Body(), "<P>acZ&nbsp;</P>");
  EXPECT_TRUE(d->TypeText(L"y"));
  EXPECT_EQ(d.Body(), "<P>acZ y</P>");
  // Typed runs undo as one step.
  while (d->CanUndo()) d->Undo();
  EXPECT_EQ(d.Body(), "<P></P>");
  // Typing after the caret moved is a step of its own.
  EXPECT_TRUE(d->TypeText(L"ab"));
  d->SetCaret({d.TextIn(L"P"), 0});
  EXPECT_TRUE(d->TypeText(L"c"));
  EXPECT_EQ(d.Body(), "<P>cab</P>");
  EXPECT_TRUE(d->Undo());
  EXPECT_EQ(d.Body(), "<P>ab</P>");
  // A forgotten record has nothing to undo or redo.
  d->ClearUndo();
  EXPECT_FALSE(d->CanUndo());
  EXPECT_FALSE(d->CanRedo());
  EXPECT_FALSE(d->Undo());
}

TEST(HtmlDocumentTest, TabMovesBetweenCells) {
  Doc d(L"<table><tr><td>a</td><td><p>b</p></td></tr><tr><td></td></tr></table>");
  d->SetCaret({d.TextIn(L"TD"), 1});
  EXPECT_TRUE(d->KeyDown(VK_TAB, false, false));
  EXPECT_TRUE(d->TypeText(L"1"));
  EXPECT_TRUE(d->KeyDown(VK_TAB, false, false));
  EXPECT_TRUE(d->TypeText(L"2"));
  EXPECT_TRUE(d->KeyDown(VK_TAB, false, false));  // the last cell: the caret stays
  EXPECT_TRUE(d->TypeText(L"3"));
  EXPECT_TRUE(d->KeyDown(VK_TAB, true, false));  // back to the start of the cell before
  EXPECT_TRUE(d->TypeText(L"4"));
  EXPECT_EQ(d.Body(), "<TABLE><TBODY><TR><TD>a</TD><TD><P>41b</P></TD></TR><TR><TD><P>23</P></TD></TR></TBODY></TABLE>");
  d->SetCaret(HtmlPoint{d.doc->Body(), 0});
  EXPECT_FALSE(d->KeyDown(VK_TAB, false, false));  // outside a table
}

TEST(HtmlDocumentTest, ControlSelectionOfAnImageIsDeleted) {
  Doc d(L"<p>a<img src=x.gif>b</p>");
  d->SelectElement(d.First(L"IMG"));
  EXPECT_EQ(d->SelectionType(), platform::web::HtmlSelectionType::Control);
  HtmlRange* r = d->CreateRange();
  ASSERT_TRUE(r->IsControl());
  EXPECT_EQ(r->ControlItem(0), d.First(L"IMG"));
  r->Release();
  ASSERT_EQ(d->Exec(17, 0, nullptr, nullptr), S_OK);
  EXPECT_EQ(d.Body(), "<P>ab</P>");
  EXPECT_TRUE(d->TypeText(L"-"));
  EXPECT_EQ(d.Body(), "<P>a-b</P>");
}

TEST(HtmlDocumentTest, StyleRulesAreWrittenIntoTheDocument) {
  Doc d(L"<html><head><style>p { margin-top: 0px }</style></head><body><p>x</p></body></html>");
  ASSERT_EQ(d->StyleSheetCount(), 1);
  auto* sheet = d->StyleSheet(0);
  ASSERT_EQ(sheet->RuleCount(), 1);
  EXPECT_EQ(Narrow(sheet->Rule(0)->SelectorText()), "P");
  EXPECT_EQ(Narrow(sheet->Rule(0)->GetProperty(L"MARGIN-TOP")), "0px");
  EXPECT_EQ(sheet->AddRule(L"body", L"font-size: 12px", -1), 1);
  sheet->Rule(0)->SetProperty(L"margin-bottom", L"2px");
  // Read again from the written text.
  Doc again(d->Html().c_str());
  auto* reread = again->StyleSheet(0);
  ASSERT_EQ(reread->RuleCount(), 2);
  EXPECT_EQ(Narrow(reread->Rule(0)->GetProperty(L"margin-bottom")), "2px");
  EXPECT_EQ(Narrow(reread->Rule(1)->SelectorText()), "BODY");
  EXPECT_EQ(Narrow(reread->Rule(1)->GetProperty(L"font-size")), "12px");
  // Text that would end the rule or the element is refused.
  EXPECT_EQ(sheet->AddRule(L"p } body { x", L"color: red", -1), -1);
  sheet->Rule(0)->SetProperty(L"color", L"red; } </style><script>");
  EXPECT_TRUE(d.doc->Root()->ElementsByTag(L"SCRIPT").empty());
  EXPECT_EQ(Narrow(sheet->Rule(0)->GetProperty(L"color")), "");
}

TEST(HtmlDocumentTest, ClipboardFragmentReadsBothMeaningsOfTheStart) {
  std::string block = platform::web::BuildClipboardHtml("<B>x</B>");
  // The numbers: eight digits each, pointing where they say.
  auto number = [&](const char* key) {
    size_t at = block.find(key) + strlen(key);
    return std::stoul(block.substr(at, 8));
  };
  EXPECT_EQ(block.compare(number("StartHTML:"), 6, "<html>"), 0);
  EXPECT_EQ(number("EndHTML:"), block.size());
  EXPECT_EQ(block.compare(number("EndFragment:"), 18, "<!--EndFragment-->"), 0);
  std::string marker = "<!--StartFragment -->";
  EXPECT_EQ(number("StartFragment:"), block.find(marker) + marker.size());
  EXPECT_EQ(platform::web::ClipboardHtmlFragment(block), "\r\n<B>x</B>\r\n");
  // A writer whose StartFragment names the marker comment itself.
  std::string other = block;
  char digits[9];
  snprintf(digits, sizeof digits, "%08zu", block.find(marker));
  other.replace(other.find("StartFragment:") + 14, 8, digits);
  EXPECT_EQ(platform::web::ClipboardHtmlFragment(other), "\r\n<B>x</B>\r\n");
  // Offsets past the end fall back to the markers; no markers at all give nothing.
  std::string broken = block;
  broken.replace(broken.find("EndFragment:") + 12, 8, "99999999");
  EXPECT_EQ(platform::web::ClipboardHtmlFragment(broken), "\r\n<B>x</B>\r\n");
  EXPECT_EQ(platform::web::ClipboardHtmlFragment("Version:0.9\r\nnothing"), "");
}

TEST(HtmlDocumentTest, CopyAndPasteThroughTheClipboard) {
  Doc d(L"<p>one <b>two</b></p><p>three</p>");
  HtmlRange* r = d->CreateTextRange();
  r->SetStart({d.TextIn(L"B"), 0});
  r->SetEnd({d.TextIn(L"B"), 3});
  r->Select();
  r->Release();
  ASSERT_EQ(d->Exec(15, 0, nullptr, nullptr), S_OK);
  d->SetCaret({d.doc->Root()->ElementsByTag(L"P")[1]->FirstChild(), 5});
  ASSERT_EQ(d->Exec(26, 0, nullptr, nullptr), S_OK);
  EXPECT_EQ(d.Body(), "<P>one <B>two</B></P><P>three<B>two</B></P>");
  ExpectStable(d.doc);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE text = GetClipboardData(CF_TEXT);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(text)), "two");
  GlobalUnlock(text);
  EmptyClipboard();
  CloseClipboard();
}

namespace {

struct QuietHost : platform::web::PageHost {
  void FollowLink(const std::string&, const std::string&) override {}
  void SubmitForm(const std::string&, const std::string&, const std::string&, bool) override {}
  void RequestImage(const std::string&) override {}
  bool ReadStyleSheet(const std::string&, std::string&) override { return false; }
};

std::string Utf8Of(const std::wstring& w) {
  std::string out;
  for (wchar_t c : w) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

// The page laid out from the display text names the document's places: a click at a caret's
// rectangle comes back to the same run and character, and typing there lands in that text.
TEST(HtmlDocumentTest, PagePointsAndCaretsMapToTheDocument) {
  Doc d(L"<p>hello <b>world</b></p><p></p><table><tr><td>c</td></tr></table>");
  QuietHost host;
  platform::web::HtmlPage page(&host);
  std::wstring display = d->DisplayHtml();
  EXPECT_EQ(display.find(L"QVRUN"), display.find(L"<QVRUN n=0>hello </QVRUN>") + 1);
  page.Load(Utf8Of(display), "utf-8", "about:blank");
  page.Layout(800, 600);
  // Runs: "hello ", "world", the empty paragraph, "c".
  RECT first{}, later{};
  ASSERT_TRUE(page.EditCaretRect(1, 0, first));
  ASSERT_TRUE(page.EditCaretRect(1, 3, later));
  EXPECT_GT(later.left, first.left);
  EXPECT_EQ(later.top, first.top);
  RECT empty{};
  ASSERT_TRUE(page.EditCaretRect(2, 0, empty));
  EXPECT_GT(empty.top, first.top);  // the empty paragraph keeps a line of its own
  size_t run = 99, offset = 99;
  ASSERT_TRUE(page.EditPointAt(later.left, (later.top + later.bottom) / 2, run, offset));
  EXPECT_EQ(run, 1u);
  EXPECT_EQ(offset, 3u);
  HtmlPoint p = d->RunPoint(run, offset);
  ASSERT_EQ(p.node, d.TextIn(L"B"));
  EXPECT_EQ(p.offset, 3u);
  d->SetCaret(p);
  EXPECT_TRUE(d->TypeText(L"X"));
  EXPECT_EQ(d.Body().substr(0, 30), "<P>hello <B>worXld</B></P><P><");
  // Back from a point between nodes: the end of the run before it.
  size_t r2 = 0, o2 = 0;
  ASSERT_TRUE(d->PointRun({d.First(L"B"), 1}, r2, o2));
  EXPECT_EQ(r2, 1u);
  EXPECT_EQ(o2, 6u);
  ASSERT_TRUE(d->PointRun({d.First(L"TD")->FirstChild(), 1}, r2, o2));
  EXPECT_EQ(r2, 3u);
  EXPECT_EQ(o2, 1u);
  // A point far below the page lands on the last line.
  ASSERT_TRUE(page.EditPointAt(0, 5000, run, offset));
  EXPECT_EQ(run, 3u);
}

// Spaces typed key by key: plain between words, so a line can break there; a no-break space
// only where a plain one would collapse (at the line's start or end, after another space). A
// no-break space the user put in on purpose stays one.
TEST(HtmlDocumentTest, TypedSpacesArePlainBetweenWordsAndKeptWhereTheyWouldCollapse) {
  struct Case {
    const wchar_t* start;  // the paragraph's text before typing, the caret at its end
    std::vector<const wchar_t*> typed;  // each piece key by key; "<B>" toggles bold
    const char* body;
  };
  const Case cases[] = {
      {L"", {L"Volume rose strongly"}, "<P>Volume rose strongly</P>"},
      {L"", {L" a"}, "<P>&nbsp;a</P>"},
      {L"", {L"a "}, "<P>a&nbsp;</P>"},
      {L"", {L"a  b"}, "<P>a &nbsp;b</P>"},
      {L"", {L"a   b"}, "<P>a &nbsp; b</P>"},
      {L"", {L"a  "}, "<P>a &nbsp;</P>"},
      {L"", {L"hello ", L"<B>", L"world"}, "<P>hello <B>world</B></P>"},
      {L"", {L"<B>", L"hello", L"<B>", L" world"}, "<P><B>hello</B> world</P>"},
      {L"a&nbsp;", {L"b"}, "<P>a&nbsp;b</P>"},
      {L"ab", {L" c"}, "<P>ab c</P>"},
  };
  for (const Case& c : cases) {
    Doc d((std::wstring(L"<P>") + c.start + L"</P>").c_str());
    HtmlNode* p = d.First(L"P");
    HtmlNode* text = p->FirstChild();
    d->SetCaret(text ? HtmlPoint{text, text->Data().size()} : HtmlPoint{p, 0});
    for (const wchar_t* piece : c.typed) {
      if (std::wstring(piece) == L"<B>") {
        ASSERT_EQ(d->Exec(52, 0, nullptr, nullptr), S_OK);
        continue;
      }
      for (const wchar_t* k = piece; *k; ++k) ASSERT_TRUE(d->TypeText(std::wstring(1, *k)));
    }
    EXPECT_EQ(d.Body(), c.body) << Narrow(c.typed[0]);
    ExpectStable(d.doc);
  }
}

// Backspace and Delete write the spaces that meet where they deleted again, as typing does: none
// left to collapse at the line's ends or beside another, none kept no-break between words; the
// deletion and the spaces undo as one step.
TEST(HtmlDocumentTest, DeletingBesideSpacesKeepsThemVisible) {
  struct Case {
    const wchar_t* start;  // the paragraph's text
    size_t from, to;       // the caret (from == to) or the selection
    UINT key;
    const char* body;
  };
  const Case cases[] = {
      {L"ab c", 4, 4, VK_BACK, "<P>ab&nbsp;</P>"},
      {L"a b", 0, 0, VK_DELETE, "<P>&nbsp;b</P>"},
      {L"a &nbsp;b", 1, 1, VK_DELETE, "<P>a b</P>"},
      {L"a &nbsp;b", 3, 3, VK_BACK, "<P>a b</P>"},
      {L"a b c", 2, 3, VK_DELETE, "<P>a &nbsp;c</P>"},
      {L"a b c", 2, 3, VK_BACK, "<P>a &nbsp;c</P>"},
      {L"a bc", 2, 4, VK_BACK, "<P>a&nbsp;</P>"},
      {L"ab cd", 2, 2, VK_DELETE, "<P>abcd</P>"},
  };
  for (const Case& c : cases) {
    Doc d((std::wstring(L"<P>") + c.start + L"</P>").c_str());
    HtmlNode* text = d.TextIn(L"P");
    const std::string before = d.Body();
    d->SetCaret({text, c.from});
    if (c.to != c.from) d->ExtendSelection({text, c.to});
    EXPECT_TRUE(d->KeyDown(c.key, false, false));
    EXPECT_EQ(d.Body(), c.body) << Narrow(c.start) << " " << c.from << " " << c.to;
    ExpectStable(d.doc);
    EXPECT_TRUE(d->Undo());
    EXPECT_EQ(d.Body(), before) << Narrow(c.start);
  }
}

// A sentence typed into the editor wraps in a reader's narrow page between its words; the same
// words joined by no-break spaces stay one line that runs out of the page.
TEST(HtmlDocumentTest, ATypedSentenceWrapsInANarrowPage) {
  Doc d(L"<P></P>");
  d->SetCaret({d.First(L"P"), 0});
  const std::wstring sentence = L"Volume rose strongly while brokers led the market higher";
  for (wchar_t k : sentence) ASSERT_TRUE(d->TypeText(std::wstring(1, k)));
  // Read back as a reader's view gets it: serialised, parsed again, laid out 120 pixels wide.
  auto lines = [](const std::wstring& html, int& widest) {
    QuietHost host;
    platform::web::HtmlPage page(&host);
    page.Load(Utf8Of(html), "utf-8", "about:blank");
    page.Layout(120, 400);
    platform::RecordingDC dc(600, 400);
    RECT clip{0, 0, 600, 400};
    page.Paint(dc, 0, 0, clip);
    std::vector<LONG> tops;
    widest = 0;
    for (const platform::DrawCall& call : dc.Calls()) {
      if (call.kind != platform::DrawKind::Text || call.text.find_first_not_of(" ") == std::string::npos) continue;
      if (std::find(tops.begin(), tops.end(), call.rect.top) == tops.end()) tops.push_back(call.rect.top);
      widest = std::max(widest, int(call.rect.right));
    }
    return tops.size();
  };
  int widest = 0;
  EXPECT_GE(lines(d->Html(), widest), 4u) << Narrow(d->Html());
  EXPECT_LE(widest, 120) << Narrow(d->Html());
  std::wstring joined = L"<P>" + sentence + L"</P>";
  for (size_t at = joined.find(L' '); at != std::wstring::npos; at = joined.find(L' ', at)) joined.replace(at, 1, L"&nbsp;");
  EXPECT_EQ(lines(joined, widest), 1u);
  EXPECT_GT(widest, 120);
}

// Empty paragraphs and cells of the editor hold a no-break space, which GBK lacks: the page draws
// and measures it as a space, never as "?".
TEST(HtmlDocumentTest, NoBreakSpacesDrawAsSpaces) {
  QuietHost host;
  platform::web::HtmlPage page(&host);
  page.Load("<p>a&nbsp;b</p><p>a b</p>", "utf-8", "about:blank");
  page.Layout(400, 300);
  platform::RecordingDC dc(400, 300);
  RECT clip{0, 0, 400, 300};
  page.Paint(dc, 0, 0, clip);
  std::vector<std::string> drawn;
  for (const platform::DrawCall& call : dc.Calls())
    if (call.kind == platform::DrawKind::Text) drawn.push_back(call.text);
  for (const std::string& text : drawn) EXPECT_EQ(text.find('?'), std::string::npos) << text;
  // Both lines are as wide: the no-break space measures as a space.
  int right[2] = {0, 0};
  int line = -1, lastTop = -1;
  for (const platform::DrawCall& call : dc.Calls()) {
    if (call.kind != platform::DrawKind::Text) continue;
    if (call.rect.top != lastTop) ++line, lastTop = call.rect.top;
    if (line >= 0 && line < 2) right[line] = std::max(right[line], int(call.rect.right));
  }
  EXPECT_GT(right[0], 0);
  EXPECT_EQ(right[0], right[1]);
}

namespace {

const char* g_dialogAnswer = nullptr;  // the address typed, or null to cancel
bool g_dialogAsked = false;

LRESULT CALLBACK AddressOwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENTERIDLE && w == MSGF_DIALOGBOX && !g_dialogAsked) {
    g_dialogAsked = true;
    HWND dlg = (HWND)l;
    char proposed[256] = {};
    GetDlgItemText(dlg, 1001, proposed, sizeof proposed);
    EXPECT_STREQ(proposed, "http://");
    if (g_dialogAnswer) SetDlgItemText(dlg, 1001, g_dialogAnswer);
    PostMessage(dlg, WM_COMMAND, g_dialogAnswer ? IDOK : IDCANCEL, 0);
  }
  return DefWindowProc(h, m, w, l);
}

}  // namespace

// A link or picture command without an address asks for one; cancelling changes nothing.
TEST(HtmlDocumentTest, LinkWithoutAnAddressAsksForOne) {
  wintest::CleanDesktop clean;
  WNDCLASS wc{};
  wc.lpfnWndProc = AddressOwnerProc;
  wc.lpszClassName = "HtmlAddressOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindow("HtmlAddressOwner", "editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                            nullptr, nullptr, nullptr, nullptr);
  SetActiveWindow(owner);
  struct Case {
    const char* answer;
    const char* body;
  } cases[] = {
      {"http://a/b", "<P><A href=http://a/b>go</A></P>"},
      {nullptr, "<P>go</P>"},
  };
  for (const Case& c : cases) {
    Doc d(L"<p>go</p>");
    ASSERT_EQ(d->Exec(31, 0, nullptr, nullptr), S_OK);
    g_dialogAnswer = c.answer;
    g_dialogAsked = false;
    EXPECT_EQ(d->Exec(2124, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr), S_OK);
    EXPECT_TRUE(g_dialogAsked);
    EXPECT_EQ(d.Body(), c.body);
  }
  // Not asked when told not to prompt.
  Doc d(L"<p>go</p>");
  g_dialogAsked = false;
  EXPECT_EQ(d->Exec(2124, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr), E_FAIL);
  EXPECT_FALSE(g_dialogAsked);
  DestroyWindow(owner);
}

// Moving nodes cannot build a tree deeper than a parse keeps.
TEST(HtmlDocumentTest, MovedNodesKeepTheNestingBound) {
  std::wstring deep;
  for (int i = 0; i < 150; ++i) deep += L"<div>";
  Doc d(deep.c_str());
  std::vector<HtmlNode*> divs = d.doc->Root()->ElementsByTag(L"DIV");
  HtmlNode* innermost = divs.back();
  HtmlNode* tall = d->CreateElement(L"SPAN");
  HtmlNode* at = tall;
  for (int i = 0; i < 100; ++i) {
    HtmlNode* inner = d->CreateElement(L"SPAN");
    ASSERT_NE(at->AppendChild(inner), nullptr);
    inner->Release();
    at = inner;
  }
  EXPECT_EQ(innermost->AppendChild(tall), nullptr);
  EXPECT_NE(divs.front()->AppendChild(tall), nullptr);  // shallow enough there
  tall->Release();
}

// A node held past its document is a node of no document: its calls still work on it alone.
TEST(HtmlDocumentTest, NodesOutliveTheirDocument) {
  HtmlNode* kept = nullptr;
  HtmlNode* loose = nullptr;
  {
    Doc d(L"<p>t<b>b</b></p>");
    kept = d.First(L"P");
    kept->AddRef();
    loose = d->CreateElement(L"I");
  }
  EXPECT_EQ(kept->OwnerDocument(), nullptr);
  EXPECT_FALSE(kept->InDocument());
  EXPECT_TRUE(kept->SetInnerHtml(L"<u>u</u>"));
  kept->SetAttribute(L"align", L"left");
  EXPECT_EQ(Narrow(kept->OuterHtml()), "<P align=left><U>u</U></P>");
  EXPECT_NE(kept->AppendChild(loose), nullptr);
  EXPECT_EQ(Narrow(kept->OuterHtml()), "<P align=left><U>u</U><I></I></P>");
  loose->Release();
  kept->Release();
}

// Pictures, rules and tables are named by the page so a click selects them whole; a click in a
// table's cell is the text's. Selected text is painted word part by word part.
TEST(HtmlDocumentTest, PageNamesControlsAndSelectionBoxes) {
  Doc d(L"<p>ab<img src=x.gif width=40 height=30>cd</p><hr><table border=4 cellspacing=4><tr><td>cell</td></tr></table>");
  size_t index = 99;
  ASSERT_TRUE(d->ControlIndex(d.First(L"IMG"), index));
  EXPECT_EQ(index, 0u);
  ASSERT_TRUE(d->ControlIndex(d.First(L"TABLE"), index));
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(d->ControlNode(1), d.First(L"HR"));
  EXPECT_EQ(d->ControlNode(3), nullptr);
  QuietHost host;
  platform::web::HtmlPage page(&host);
  page.Load(Utf8Of(d->DisplayHtml()), "utf-8", "about:blank");
  page.Layout(600, 400);
  RECT img{}, rule{}, table{};
  ASSERT_TRUE(page.EditControlRect(0, img));
  ASSERT_TRUE(page.EditControlRect(1, rule));
  ASSERT_TRUE(page.EditControlRect(2, table));
  EXPECT_EQ(img.right - img.left, 40);
  EXPECT_EQ(img.bottom - img.top, 30);
  size_t hit = 99;
  ASSERT_TRUE(page.EditControlAt((img.left + img.right) / 2, (img.top + img.bottom) / 2, hit));
  EXPECT_EQ(hit, 0u);
  ASSERT_TRUE(page.EditControlAt((rule.left + rule.right) / 2, (rule.top + rule.bottom) / 2, hit));
  EXPECT_EQ(hit, 1u);
  ASSERT_TRUE(page.EditControlAt(table.left + 1, (table.top + table.bottom) / 2, hit));  // the frame
  EXPECT_EQ(hit, 2u);
  RECT cellText{};
  ASSERT_TRUE(page.EditCaretRect(2, 1, cellText));  // runs: "ab", "cd", "cell"
  EXPECT_FALSE(page.EditControlAt(cellText.left, (cellText.top + cellText.bottom) / 2, hit));
  // "b" to "c": two parts, one on each side of the picture.
  std::vector<RECT> parts = page.EditSelectionRects(1, 1, 0, 1);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_LE(parts[0].right, img.left);
  EXPECT_GE(parts[1].left, img.right);
  RECT b{};
  ASSERT_TRUE(page.EditCaretRect(0, 1, b));
  EXPECT_EQ(parts[0].left, b.left);
}

// Every command over every pair of places of a few mixed documents: the result reads back the
// same after a second parse, and one undo brings back the document before.
TEST(HtmlDocumentTest, EveryEditOverEveryRangeStaysWellFormedAndUndoes) {
  const wchar_t* documents[] = {
      L"<p>ab <b>cd</b></p><p>ef</p>",
      L"<h1>t</h1><ul><li>x<li>y</ul><p>z<img src=a.gif>w</p>",
      L"<p>a</p><table><tr><td>b</td><td><p>c</p></td></tr></table><p>d</p>",
      L"<blockquote><p>i<a href=x>j</a></p></blockquote><p></p><p><font color=red>k<br>l</font></p>",
      L"<ol><li><i>m</i><li><p>n</p></ol>o<hr>",
  };
  struct Edit {
    const char* name;
    std::function<void(HtmlDocument*)> run;
  } edits[] = {
      {"delete", [](HtmlDocument* d) { d->Exec(17, 0, nullptr, nullptr); }},
      {"bold", [](HtmlDocument* d) { d->Exec(52, 0, nullptr, nullptr); }},
      {"enter", [](HtmlDocument* d) { d->KeyDown(VK_RETURN, false, false); }},
      {"backspace", [](HtmlDocument* d) { d->KeyDown(VK_BACK, false, false); }},
      {"type", [](HtmlDocument* d) { d->TypeText(L"q"); }},
      {"list", [](HtmlDocument* d) { d->Exec(2185, 0, nullptr, nullptr); }},
      {"center", [](HtmlDocument* d) { d->Exec(57, 0, nullptr, nullptr); }},
      {"rule", [](HtmlDocument* d) { d->Exec(2150, 0, nullptr, nullptr); }},
      {"indent", [](HtmlDocument* d) { d->Exec(2186, 0, nullptr, nullptr); }},
      {"outdent", [](HtmlDocument* d) { d->Exec(2187, 0, nullptr, nullptr); }},
      {"plain", [](HtmlDocument* d) { d->Exec(2230, 0, nullptr, nullptr); }},
      {"numbers", [](HtmlDocument* d) { d->Exec(2184, 0, nullptr, nullptr); }},
      {"forward delete", [](HtmlDocument* d) { d->KeyDown(VK_DELETE, false, false); }},
      {"paste", [](HtmlDocument* d) {
         HtmlRange* r = d->CreateRange();
         if (!r->IsControl()) r->PasteHtml(L"<P>p</P><TABLE><TR><TD>t</TD></TR></TABLE>");
         r->Release();
       }},
  };
  for (const wchar_t* html : documents) {
    Doc probe(html);
    const std::wstring original = probe->Html();
    size_t runs = 0;
    while (probe->RunPoint(runs, 0).node) ++runs;
    // The places: both ends of every run.
    std::vector<std::pair<size_t, size_t>> places;
    for (size_t r = 0; r < runs; ++r) {
      HtmlPoint p = probe->RunPoint(r, 0);
      places.push_back({r, 0});
      if (p.node->Kind() == platform::web::HtmlNodeKind::Text) places.push_back({r, p.node->Data().size()});
    }
    for (const Edit& edit : edits)
      for (size_t a = 0; a < places.size(); ++a)
        for (size_t b = a; b < places.size(); ++b) {
          Doc d(html);
          d->SetCaret(d->RunPoint(places[a].first, places[a].second));
          d->ExtendSelection(d->RunPoint(places[b].first, places[b].second));
          edit.run(d.doc);
          SCOPED_TRACE(std::string(edit.name) + " " + std::to_string(a) + ".." + std::to_string(b) + " in " +
                       Narrow(html));
          ExpectStable(d.doc);
          while (d->CanUndo()) d->Undo();
          EXPECT_EQ(Narrow(d->Html()), Narrow(original));
        }
  }
}
