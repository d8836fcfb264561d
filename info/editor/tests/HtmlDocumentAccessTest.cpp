// The editor's document wrappers over a live document: validity by kind, the selected element of
// a caret and of a picture, pasting over a picture, alignment and style indices, the four places
// of adjacent HTML, and the load and read of a text with Chinese characters.
#include <gtest/gtest.h>

#include "info/editor/HtmlDocument.h"
#include "info/editor/HtmlSourceEdit.h"
#include "win32/web/HtmlDocument.h"

using platform::web::HtmlDocument;

namespace {

// Checks the editor's document wrappers against a real document: each test loads HTML, changes it
// through CHtmlDocument or a node wrapper, then reads the result back through raw nodes or the
// body's HTML. LiveDocument builds that document in order: create the layer, load the HTML, turn
// design mode on, and hand the layer to the wrapper. First returns a bare node that the tests wrap
// as an element, paragraph, rule or image. The wrappers and the raw nodes share one document, so a
// change made through one side shows at once on the other.
struct LiveDocument {
  CHtmlDocument doc;
  explicit LiveDocument(const wchar_t* html) {
    HtmlDocument* layer = HtmlDocument::Create();
    layer->LoadHtml(html);
    layer->SetDesignMode(L"On");
    // LiveDocument has no destructor of its own: the reference from Create passes to doc here.
    doc.Attach(layer, nullptr);  // takes the reference
  }
  HtmlDocument* Layer() const { return doc.GetDocument(); }
  // at(0) throws when the tag is missing, so a wrong fixture ends the test here and no null node
  // reaches a wrapper.
  IHtmlNode* First(const wchar_t* tag) const { return Layer()->Root()->ElementsByTag(tag).at(0); }
  // Narrows one wide character at a time: codes below 128 stay and each other one becomes a single
  // '?', so comparisons don't depend on the code page.
  CString Body() const {
    CString out;
    for (wchar_t c : Layer()->Body()->InnerHtml()) out += c < 128 ? char(c) : '?';
    return out;
  }
};

}  // namespace

// A wrapper can be built around any node, or none. The kind is told only by IsValid, so a caller
// has to ask it before using a rule or image wrapper.
TEST(HtmlDocumentAccessTest, WrappersAreValidOnlyForTheirKind) {
  LiveDocument live(L"<p>t</p><hr><img src=a.gif><table><tr><td>c</td></tr></table>");
  IHtmlNode* p = live.First(L"P");
  EXPECT_FALSE(CHtmlNode().IsValid());
  EXPECT_FALSE(CHtmlElement(nullptr).IsValid());
  EXPECT_FALSE(CHtmlElement(p->FirstChild()).IsValid());  // a text node is no element
  EXPECT_TRUE(CHtmlElement(p).IsValid());
  EXPECT_FALSE(CHtmlRule(p).IsValid());
  EXPECT_TRUE(CHtmlRule(live.First(L"HR")).IsValid());
  EXPECT_TRUE(CHtmlParagraph(p).IsValid());
  EXPECT_TRUE(CHtmlImage(live.First(L"IMG")).IsValid());
  EXPECT_FALSE(CHtmlImage(p).IsValid());
  EXPECT_TRUE(live.doc.IsValid());
  EXPECT_FALSE(CHtmlDocument().IsValid());
  // A copy keeps the node alive after the document let go of it.
  CHtmlElement kept(p);
  CHtmlElement copy = kept;
  // TRUE takes the children along: the text "t" still hangs under the removed P, while P itself
  // has no parent any more.
  EXPECT_TRUE(copy.RemoveNode(TRUE));
  EXPECT_EQ(copy.GetNode()->FirstChild()->Data(), L"t");
  EXPECT_FALSE(copy.GetParentElement().IsValid());
}

TEST(HtmlDocumentAccessTest, SelectedElementOfACaretAndOfAPicture) {
  LiveDocument live(L"<p>ab<b>cd</b></p><p><img src=x.gif></p>");
  HtmlDocument* layer = live.Layer();
  IHtmlNode* bold = live.First(L"B");
  layer->SetCaret({bold->FirstChild(), 1});
  // The argument decides whether a caret counts: FALSE wants a real selection, TRUE also accepts a
  // caret and gives the element around it.
  EXPECT_FALSE(live.doc.GetSelectedElement(FALSE).IsValid());  // a mere caret
  CHtmlElement atCaret = live.doc.GetSelectedElement(TRUE);
  ASSERT_TRUE(atCaret.IsValid());
  EXPECT_EQ(atCaret.GetNode(), bold);
  // Extending from offset 1 to 2 selects the "d" of "cd". From then on even FALSE finds the B
  // around it.
  layer->ExtendSelection({bold->FirstChild(), 2});
  EXPECT_EQ(live.doc.GetSelectedElement(FALSE).GetNode(), bold);
  // Here the picture itself is the selection, so the answer is IMG and not the paragraph that
  // holds it.
  layer->SelectElement(live.First(L"IMG"));
  EXPECT_EQ(live.doc.GetSelectedElement(FALSE).GetNode(), live.First(L"IMG"));
  // Pasting over the picture puts the HTML in its place.
  EXPECT_TRUE(live.doc.PasteHtml("<I>pic</I>"));
  // Only the IMG was replaced. Its paragraph stays, and so does the first paragraph where the
  // earlier selection stood.
  EXPECT_EQ(live.Body(), "<P>ab<B>cd</B></P><P><I>pic</I></P>");
  EXPECT_EQ(live.doc.CountElementsByTag("IMG"), 0);
}

TEST(HtmlDocumentAccessTest, ElementCallsChangeTheDocument) {
  LiveDocument live(L"<p id=one>t</p>");
  CHtmlElement p(live.First(L"P"));
  struct Place {
    // The two flags together name the place: inside puts the HTML within P, otherwise beside it,
    // and before picks the near or the far end. TRUE, FALSE thus gives a sibling ahead of P.
    BOOL before, inside;
    const char* body;
  } places[] = {
      {TRUE, TRUE, "<P id=one><B>n</B>t</P>"},
      {FALSE, TRUE, "<P id=one>t<B>n</B></P>"},
      {TRUE, FALSE, "<B>n</B><P id=one>t</P>"},
      {FALSE, FALSE, "<P id=one>t</P><B>n</B>"},
  };
  for (const Place& place : places) {
    // Each place gets a fresh document, so that one insertion doesn't show up in the next expected
    // body.
    LiveDocument each(L"<p id=one>t</p>");
    EXPECT_TRUE(CHtmlElement(each.First(L"P")).InsertHtml("<b>n</b>", place.before, place.inside));
    EXPECT_EQ(each.Body(), place.body);
  }
  EXPECT_TRUE(p.SetAttribute("align", "center"));
  // The source wrote id in lower case, so this removal also shows that attribute names match
  // whatever their case.
  EXPECT_TRUE(p.RemoveAttribute("ID"));
  EXPECT_FALSE(p.RemoveAttribute("id"));  // no longer there
  // The new SPAN goes after the existing content: the body below shows it behind the "t".
  CHtmlElement span = p.CreateChild("SPAN");
  ASSERT_TRUE(span.IsValid());
  EXPECT_TRUE(span.SetInnerHtml("<u>u</u>"));
  // Only elements count here: P holds the text "t" and the SPAN, yet the count is 1.
  EXPECT_EQ(p.GetChildCount(), 1);
  EXPECT_EQ(live.Body(), "<P align=center>t<SPAN><U>u</U></SPAN></P>");
  // The previous element sibling skips text and comments.
  EXPECT_TRUE(p.InsertHtml("<hr><!-- c -->text", TRUE, FALSE));
  // Between HR and P now stand a comment and the text "text"; the walk passes both. HR has nothing
  // before it, and its answer is an invalid wrapper.
  EXPECT_EQ(CHtmlNode(live.First(L"P")).GetPreviousSiblingElement().GetNode(), live.First(L"HR"));
  EXPECT_FALSE(CHtmlNode(live.First(L"HR")).GetPreviousSiblingElement().IsValid());
  EXPECT_TRUE(CHtmlElement(live.First(L"HR")).SetOuterHtml("<BR>"));
  EXPECT_EQ(live.doc.CountElementsByTag("BR"), 1);
  platform::web::HtmlCollection* all = nullptr;
  // The optional second argument also hands out the collection. The caller owns that reference,
  // hence the Release at the end.
  EXPECT_EQ(live.doc.CountElementsByTag("P", &all), 1);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(GetCollectionItem(all, 0).GetNode(), live.First(L"P"));
  // An index past the end gives an invalid wrapper, not an error, so IsValid is the check for
  // running off the list.
  EXPECT_FALSE(GetCollectionItem(all, 1).IsValid());
  all->Release();
}

TEST(HtmlDocumentAccessTest, ParagraphAlignAndRuleProperties) {
  LiveDocument live(L"<p align=CENTER>a</p><p align=middle>b</p><p>c</p><hr>");
  std::vector<IHtmlNode*> ps = live.Layer()->Root()->ElementsByTag(L"P");
  // GetAlign returns 1 to 4 for left, right, center and justify. Case doesn't matter, so CENTER is
  // 3; an unknown word such as "middle" gives -1, and a missing attribute 0.
  EXPECT_EQ(CHtmlParagraph(ps[0]).GetAlign(), 3);
  EXPECT_EQ(CHtmlParagraph(ps[1]).GetAlign(), -1);
  EXPECT_EQ(CHtmlParagraph(ps[2]).GetAlign(), 0);
  CHtmlParagraph third(ps[2]);
  const char* names[] = {"left", "right", "center", "justify"};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_TRUE(third.SetAlign(i));
    // The name is plain ASCII, so widening it byte by byte gives the same word. Index i - 1 turns
    // the 1-based alignment into an array position.
    EXPECT_EQ(ps[2]->GetAttribute(L"align"), std::wstring(names[i - 1], names[i - 1] + strlen(names[i - 1])));
    EXPECT_EQ(third.GetAlign(), i);
  }
  EXPECT_TRUE(third.SetAlign(9));  // anything else removes the alignment
  EXPECT_FALSE(ps[2]->HasAttribute(L"align"));

  CHtmlRule rule(live.First(L"HR"));
  // This HR has no attributes at all, so these are the defaults: shaded, size 2, width 100%.
  EXPECT_TRUE(rule.IsShaded());
  EXPECT_EQ(rule.GetProperty(1), "2");
  EXPECT_EQ(rule.GetProperty(2), "100%");
  EXPECT_TRUE(rule.SetShaded(FALSE));
  EXPECT_FALSE(rule.IsShaded());
  EXPECT_TRUE(rule.SetProperty(0, "#ff0000"));
  EXPECT_TRUE(rule.SetProperty(1, "4"));
  EXPECT_TRUE(rule.SetProperty(2, "50%"));
  // Property 0 is the colour, 1 the size and 2 the width; any index beyond them is refused, as 3
  // is here.
  EXPECT_FALSE(rule.SetProperty(3, "x"));
  // The colour reads back in upper case, while the document's HTML below keeps it as it was
  // written.
  EXPECT_EQ(rule.GetProperty(0), "#FF0000");
  EXPECT_NE(live.Body().Find("<HR noshade=\"\" color=#ff0000 size=4 width=50%>"), -1);
}

TEST(HtmlDocumentAccessTest, StylePropertiesByIndex) {
  LiveDocument live(L"<html><head><style>P { margin-top: 0px }</style></head><body><table><tr><td>x</td></tr></table></body></html>");
  CHtmlElement table(live.First(L"TABLE"));
  CHtmlStyle inlineStyle = table.GetStyle();
  EXPECT_TRUE(inlineStyle.SetProperty(kStyleBackgroundColor, "#00FF00"));
  EXPECT_TRUE(inlineStyle.SetProperty(kStyleMarginLeft, "3px"));
  EXPECT_FALSE(inlineStyle.SetProperty(kStyleBorderCollapse, "collapse"));  // only the second interface takes it
  // An index with no property behind it is refused with FALSE.
  EXPECT_FALSE(inlineStyle.SetProperty(20, "x"));
  // The same element's style is reached in two parts, and each takes only its own indices: this
  // one accepts border-collapse but refuses the colour.
  CHtmlStyle second(live.First(L"TABLE"), CHtmlStyle::Style2Part);
  EXPECT_TRUE(second.SetProperty(kStyleBorderCollapse, "collapse"));
  EXPECT_FALSE(second.SetProperty(kStyleColor, "red"));
  // Both parts write to the same inline style, so the raw node shows the values from each.
  EXPECT_EQ(live.First(L"TABLE")->GetStyleProperty(L"border-collapse"), L"collapse");
  EXPECT_EQ(live.First(L"TABLE")->GetStyleProperty(L"margin-left"), L"3px");
  // A rule's style takes the first ten indices only.
  CHtmlStyle ruleStyle(live.Layer()->StyleSheet(0)->Rule(0));
  EXPECT_TRUE(ruleStyle.SetProperty(kStyleFontSize, "12px"));
  EXPECT_FALSE(ruleStyle.SetProperty(kStyleMarginTop, "1px"));
  // The change made through the rule reaches the style sheet's text in the document's own HTML.
  EXPECT_NE(live.Layer()->Html().find(L"FONT-SIZE: 12px"), std::wstring::npos);
  // A style bound to nothing refuses the property and stays invalid.
  EXPECT_FALSE(CHtmlStyle().SetProperty(0, "red"));
  EXPECT_FALSE(CHtmlStyle().IsValid());
}

TEST(HtmlDocumentAccessTest, LoadedTextKeepsChineseAndReadsBack) {
  LiveDocument live(L"");
  EXPECT_TRUE(live.doc.SetHtml("<HTML><HEAD></HEAD><BODY><P>中文 &amp; text</P></BODY></HTML>"));
  IHtmlNode* p = live.First(L"P");
  // The narrow text was converted from the code page, and the parser turned &amp; into a plain
  // ampersand. GetHtml below reverses both steps and gives the very text that went in.
  EXPECT_EQ(p->FirstChild()->Data(), std::wstring(L"\x4E2D\x6587 & text"));
  CString html = live.doc.GetHtml();
  EXPECT_EQ(html, "<HTML><HEAD></HEAD><BODY><P>中文 &amp; text</P></BODY></HTML>");
  // The mode word counts in any case: "on" here, "On" in LiveDocument.
  live.Layer()->SetDesignMode(L"on");
  EXPECT_TRUE(live.doc.IsDesignMode());
  live.Layer()->SetDesignMode(L"Off");
  EXPECT_FALSE(live.doc.IsDesignMode());
  EXPECT_FALSE(CHtmlDocument().SetHtml("<P>x</P>"));
}

TEST(HtmlDocumentAccessTest, SourceWindowIsARichEditThatGoesWithItsObject) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
  HWND source = nullptr;
  {
    CHtmlSourceEdit edit;
    ASSERT_TRUE(edit.Create(0, WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 200, 100), &parent, 1234));
    // The handle is kept outside the scope because the object is gone by the time IsWindow asks
    // about it.
    source = edit.GetSafeHwnd();
    char className[64] = {};
    GetClassName(source, className, sizeof className);
    EXPECT_STREQ(className, "RichEdit20A");
    edit.SetWindowText("<P>x</P>");
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, "<P>x</P>");
  }
  EXPECT_FALSE(IsWindow(source));  // the object took its window along
  // The parent goes only after the check above, so the source window cannot have vanished merely
  // because its parent did.
  parent.DestroyWindow();
}
