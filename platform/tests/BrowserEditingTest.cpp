// The browser control's editable document: it shows the page the control had, the control draws
// every change of its tree and tells its parent, design mode takes the keys and links, and showing
// another page starts a new document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "win32/WebBrowser.h"
#include "win32/Windows.h"
#include "win32/controls/ControlSupport.h"
#include "win32/web/HtmlDocument.h"

namespace browserediting {

std::vector<UINT> g_codes;

LRESULT CALLBACK EditHostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY) {
    g_codes.push_back(reinterpret_cast<NMHDR*>(lp)->code);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

struct BrowserEditingTest : ::testing::Test {
  wintest::CleanDesktop clean;
  HWND host = nullptr, view = nullptr;
  IWebBrowser2* browser = nullptr;

  void SetUp() override {
    platform::RegisterControlClasses();
    g_codes.clear();
    WNDCLASS wc{};
    wc.lpfnWndProc = EditHostProc;
    wc.lpszClassName = "BrowserEditingHost";
    RegisterClass(&wc);
    host = CreateWindow("BrowserEditingHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 420, 320, nullptr, nullptr, nullptr, nullptr);
    view = CreateWindow(WC_WEBBROWSER, "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, host, (HMENU)0xE900, nullptr, nullptr);
    browser = platform::WebBrowserOf(view);
    ASSERT_NE(browser, nullptr);
    browser->LoadHtml("<html><body><p>旧的正文</p><a href=\"file:///nowhere.htm\">链接</a></body></html>", "about:blank");
  }
  void TearDown() override { DestroyWindow(host); }

  int Count(UINT code) const { return (int)std::count(g_codes.begin(), g_codes.end(), code); }
};

TEST_F(BrowserEditingTest, TheDocumentHoldsThePageAndEveryChangeIsDrawnAndTold) {
  platform::web::HtmlDocument* doc = browser->EditableDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_NE(std::wstring::npos, doc->Body()->InnerText().find(L"旧的正文"));
  g_codes.clear();
  doc->Body()->SetInnerHtml(L"<P>新的正文</P>");
  EXPECT_NE(std::string::npos, browser->DocumentText().find("新的正文"));
  EXPECT_EQ(std::string::npos, browser->DocumentText().find("旧的正文"));
  EXPECT_GE(Count(WBN_UPDATEUI), 1);
  // The same document while the page stays.
  platform::web::HtmlDocument* again = browser->EditableDocument();
  EXPECT_EQ(doc, again);
  again->Release();
  doc->Release();
}

TEST_F(BrowserEditingTest, ShowingAnotherPageStartsANewDocument) {
  platform::web::HtmlDocument* first = browser->EditableDocument();
  browser->LoadHtml("<html><body><p>第二页</p></body></html>", "about:blank");
  platform::web::HtmlDocument* second = browser->EditableDocument();
  EXPECT_NE(first, second);
  EXPECT_NE(std::wstring::npos, second->Body()->InnerText().find(L"第二页"));
  // The old document no longer drives the control.
  g_codes.clear();
  first->Body()->SetInnerHtml(L"<P>过时</P>");
  EXPECT_EQ(std::string::npos, browser->DocumentText().find("过时"));
  EXPECT_EQ(0, Count(WBN_UPDATEUI));
  first->Release();
  second->Release();
}

TEST_F(BrowserEditingTest, InDesignModeALinkClickNavigatesNowhere) {
  platform::web::HtmlDocument* doc = browser->EditableDocument();
  doc->SetDesignMode(L"On");
  g_codes.clear();
  // Click every place of the page's first lines: none may start a navigation.
  for (int y = 2; y < 60; y += 4) {
    SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, y));
    SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(12, y));
  }
  platform::desktop::Pump();
  EXPECT_EQ(0, Count(WBN_BEFORENAVIGATE2));
  EXPECT_EQ("about:blank", browser->LocationURL());
  doc->Release();
}

}  // namespace browserediting

namespace browserediting {

TEST_F(BrowserEditingTest, AnEditedPageTakesEnterAndTabFromItsDialog) {
  const LRESULT reading = SendMessage(view, WM_GETDLGCODE, 0, 0);
  EXPECT_EQ(0, reading & DLGC_WANTALLKEYS);
  platform::web::HtmlDocument* doc = browser->EditableDocument();
  doc->SetDesignMode(L"On");
  EXPECT_NE(0, SendMessage(view, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
  doc->Release();
}

}  // namespace browserediting

#include "win32/web/HtmlMarkup.h"
#include "win32/web/HtmlPage.h"

namespace browserediting {

struct NoFetchHost : platform::web::PageHost {
  void FollowLink(const std::string&, const std::string&) override {}
  void SubmitForm(const std::string&, const std::string&, const std::string&, bool) override {}
  void RequestImage(const std::string&) override {}
  bool ReadStyleSheet(const std::string&, std::string&) override { return false; }
};

// Design mode with the mouse: the control lays the document's display text out as a page of the
// same width would, so that page tells where words and pictures are.
struct DesignModeMouseTest : BrowserEditingTest {
  platform::web::HtmlDocument* doc = nullptr;
  NoFetchHost pageHost;
  std::unique_ptr<platform::web::HtmlPage> page;

  void SetUp() override {
    BrowserEditingTest::SetUp();
    browser->LoadHtml("<html><body><p>alpha beta</p><p>gamma</p><p><img src=\"file:///nowhere.gif\" width=40 height=30></p></body></html>",
                      "about:blank");
    doc = browser->EditableDocument();
    doc->SetDesignMode(L"On");
    page = std::make_unique<platform::web::HtmlPage>(&pageHost);
    page->Load(platform::web::WideToUtf8(doc->DisplayHtml()), "utf-8", "about:blank");
    RECT client{};
    GetClientRect(view, &client);
    page->Layout(client.right, client.bottom);
  }
  void TearDown() override {
    doc->Release();
    BrowserEditingTest::TearDown();
  }

  POINT At(size_t run, size_t offset) const {
    RECT rc{};
    EXPECT_TRUE(page->EditCaretRect(run, offset, rc));
    return POINT{rc.left, (rc.top + rc.bottom) / 2};
  }
  void Press(POINT pt, WPARAM keys = MK_LBUTTON) { SendMessage(view, WM_LBUTTONDOWN, keys, MAKELPARAM(pt.x, pt.y)); }
  void Release(POINT pt) { SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y)); }
  std::wstring SelectedText() const {
    platform::web::HtmlRange* range = doc->CreateRange();
    std::wstring text = range->Text();
    range->Release();
    return text;
  }
  std::vector<COLORREF> Pixels(const RECT& rc) {
    UpdateWindow(view);
    HDC dc = GetDC(view);
    std::vector<COLORREF> out;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) out.push_back(GetPixel(dc, x, y));
    ReleaseDC(view, dc);
    return out;
  }
};

TEST_F(DesignModeMouseTest, AClickPlacesTheCaretWhichShowsOnlyWithTheFocus) {
  SetFocus(host);
  const POINT beta = At(0, 6);
  Press(beta);
  Release(beta);
  EXPECT_EQ(GetFocus(), view);
  EXPECT_EQ(doc->SelectionType(), platform::web::HtmlSelectionType::None);
  platform::web::HtmlPoint caret = doc->Focus();
  ASSERT_NE(caret.node, nullptr);
  EXPECT_EQ(caret.node->Data(), L"alpha beta");
  EXPECT_EQ(caret.offset, 6u);
  // The caret inverts every pixel of its bar while the window has the focus, none without it.
  RECT bar{};
  ASSERT_TRUE(page->EditCaretRect(0, 6, bar));
  bar.right = bar.left + 1;
  const std::vector<COLORREF> lit = Pixels(bar);
  SetFocus(host);
  InvalidateRect(view, nullptr, FALSE);
  const std::vector<COLORREF> plain = Pixels(bar);
  ASSERT_EQ(lit.size(), plain.size());
  ASSERT_FALSE(lit.empty());
  for (size_t i = 0; i < lit.size(); ++i) EXPECT_EQ(lit[i], plain[i] ^ 0xFFFFFF) << i;
  // Typing goes where the click put the caret.
  SetFocus(view);
  SendMessage(view, WM_CHAR, 'X', 0);
  EXPECT_EQ(doc->Body()->FirstChild()->InnerText(), L"alpha Xbeta");
}

TEST_F(DesignModeMouseTest, DragAndShiftClickExtendTheSelectionWhichIsInverted) {
  const POINT from = At(0, 0), to = At(0, 5);
  Press(from);
  SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  Release(to);
  EXPECT_EQ(SelectedText(), L"alpha");
  // The selected word is drawn inverted: its pixels are the unselected page's, turned over.
  const std::vector<RECT> words = page->EditSelectionRects(0, 0, 0, 5);
  ASSERT_EQ(words.size(), 1u);
  const std::vector<COLORREF> selected = Pixels(words[0]);
  doc->SetCaret(doc->RunPoint(1, 0));
  const std::vector<COLORREF> plain = Pixels(words[0]);
  for (size_t i = 0; i < selected.size(); ++i) EXPECT_EQ(selected[i], plain[i] ^ 0xFFFFFF) << i;
  // Moving without the button held extends nothing.
  Press(from);
  Release(from);
  SendMessage(view, WM_MOUSEMOVE, 0, MAKELPARAM(to.x, to.y));
  EXPECT_EQ(doc->SelectionType(), platform::web::HtmlSelectionType::None);
  // Shift and a click on the next paragraph keep the anchor and move the end.
  Press(At(1, 2), MK_LBUTTON | MK_SHIFT);
  Release(At(1, 2));
  EXPECT_EQ(doc->Anchor().node->Data(), L"alpha beta");
  EXPECT_EQ(doc->Anchor().offset, 0u);
  EXPECT_EQ(doc->Focus().node->Data(), L"gamma");
  EXPECT_EQ(doc->Focus().offset, 2u);
}

TEST_F(DesignModeMouseTest, AClickOnAPictureSelectsItWholeAndFramesIt) {
  size_t control = 99;
  RECT img{};
  platform::web::HtmlCollection* pictures = doc->ElementsByTag(L"IMG");
  const bool indexed = doc->ControlIndex(pictures->Item(0), control);
  pictures->Release();
  ASSERT_TRUE(indexed);
  ASSERT_TRUE(page->EditControlRect(control, img));
  const RECT outside{img.left - 2, (img.top + img.bottom) / 2, img.left - 1, (img.top + img.bottom) / 2 + 1};
  const COLORREF before = Pixels(outside)[0];
  Press(POINT{(img.left + img.right) / 2, (img.top + img.bottom) / 2});
  Release(POINT{(img.left + img.right) / 2, (img.top + img.bottom) / 2});
  ASSERT_EQ(doc->SelectionType(), platform::web::HtmlSelectionType::Control);
  platform::web::HtmlRange* range = doc->CreateRange();
  ASSERT_EQ(range->ControlCount(), 1);
  EXPECT_TRUE(range->ControlItem(0)->Is(L"IMG"));
  range->Release();
  EXPECT_EQ(before, RGB(255, 255, 255));
  EXPECT_EQ(Pixels(outside)[0], RGB(0, 0, 0));
  // A click on text afterwards places a caret again.
  Press(At(1, 1));
  EXPECT_EQ(doc->SelectionType(), platform::web::HtmlSelectionType::None);
  EXPECT_EQ(doc->Focus().node->Data(), L"gamma");
}

// Lines as the page lays them out: a paragraph long enough to wrap in the control's width.
struct DesignModeLinesTest : BrowserEditingTest {
  platform::web::HtmlDocument* doc = nullptr;
  NoFetchHost pageHost;
  std::unique_ptr<platform::web::HtmlPage> page;

  void Show(const char* html) {
    browser->LoadHtml(html, "about:blank");
    doc = browser->EditableDocument();
    doc->SetDesignMode(L"On");
    page = std::make_unique<platform::web::HtmlPage>(&pageHost);
    page->Load(platform::web::WideToUtf8(doc->DisplayHtml()), "utf-8", "about:blank");
    RECT client{};
    GetClientRect(view, &client);
    page->Layout(client.right, client.bottom);
  }
  void TearDown() override {
    if (doc) doc->Release();
    BrowserEditingTest::TearDown();
  }
  RECT Caret(size_t run, size_t offset) const {
    RECT rc{};
    EXPECT_TRUE(page->EditCaretRect(run, offset, rc));
    return rc;
  }
  // The caret's run and offset now.
  std::pair<size_t, size_t> Where() const {
    size_t run = 0, offset = 0;
    EXPECT_TRUE(doc->PointRun(doc->Focus(), run, offset));
    return {run, offset};
  }
  // Worked out with a plain scan: the offsets of a run whose caret stands on the line with this
  // top, and of those the one whose caret is nearest to x.
  size_t NearestOnLine(size_t run, size_t length, int top, int x) const {
    size_t best = SIZE_MAX;
    int distance = 0;
    for (size_t k = 0; k <= length; ++k) {
      RECT rc = Caret(run, k);
      if (rc.top != top) continue;
      if (best == SIZE_MAX || std::abs(rc.left - x) < distance) best = k, distance = std::abs(rc.left - x);
    }
    return best;
  }
  void Key(UINT vk) { SendMessage(view, WM_KEYDOWN, vk, 0); }
};

const char kWrapped[] =
    "<html><body><p>one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen "
    "sixteen seventeen eighteen nineteen twenty twentyone twentytwo twentythree twentyfour</p>"
    "<p>last words</p></body></html>";

TEST_F(DesignModeLinesTest, UpAndDownMoveByLaidOutLineKeepingTheColumn) {
  Show(kWrapped);
  const std::wstring first = doc->Body()->FirstChild()->FirstChild()->Data();
  // The lines of the first paragraph, by the tops of its carets.
  std::vector<int> tops;
  for (size_t k = 0; k <= first.size(); ++k) {
    const int top = Caret(0, k).top;
    if (std::find(tops.begin(), tops.end(), top) == tops.end()) tops.push_back(top);
  }
  ASSERT_GE(tops.size(), 3u) << "the paragraph must wrap for this test";
  const size_t start = 9;  // inside "three", on the first line
  doc->SetCaret(doc->RunPoint(0, start));
  const int column = Caret(0, start).left;
  for (size_t line = 1; line < tops.size(); ++line) {
    Key(VK_DOWN);
    auto [run, offset] = Where();
    EXPECT_EQ(run, 0u) << "line " << line << ": still in the paragraph";
    EXPECT_EQ(offset, NearestOnLine(0, first.size(), tops[line], column)) << "line " << line;
  }
  // Down again leaves the paragraph for the next one's line; Up comes back to the last line at
  // the column first kept, not to the paragraph's start.
  Key(VK_DOWN);
  EXPECT_EQ(Where().first, 1u);
  Key(VK_UP);
  EXPECT_EQ(Where(), std::make_pair(size_t(0), NearestOnLine(0, first.size(), tops.back(), column)));
  for (size_t line = tops.size() - 1; line > 0; --line) Key(VK_UP);
  EXPECT_EQ(Where(), std::make_pair(size_t(0), NearestOnLine(0, first.size(), tops.front(), column)));
  // Up on the first line stays; a key between forgets the column.
  Key(VK_UP);
  EXPECT_EQ(Where(), std::make_pair(size_t(0), NearestOnLine(0, first.size(), tops.front(), column)));
  EXPECT_EQ(doc->SelectionType(), platform::web::HtmlSelectionType::None);
}

TEST_F(DesignModeLinesTest, ADoubleClickSelectsTheWordUnderIt) {
  Show("<html><body><p>alpha beta_2 gamma</p><p>市场观察，今日</p></body></html>");
  struct Case {
    size_t run, offset;
    const wchar_t* word;
  } cases[] = {{0, 8, L"beta_2"}, {0, 0, L"alpha"}, {0, 17, L"gamma"}, {1, 1, L"市场观察"}, {1, 6, L"今日"}};
  for (const Case& c : cases) {
    RECT rc = Caret(c.run, c.offset);
    const POINT at{rc.left + 1, (rc.top + rc.bottom) / 2};
    SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    SendMessage(view, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    // The button held on after the double click drags nothing away from the word.
    SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + 60, at.y));
    SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(at.x + 60, at.y));
    platform::web::HtmlRange* range = doc->CreateRange();
    EXPECT_EQ(range->Text(), c.word) << c.run << ":" << c.offset;
    range->Release();
  }
}

TEST_F(DesignModeLinesTest, ADragPastTheBottomEdgeScrollsAndExtendsTheSelection) {
  std::string html = "<html><body>";
  for (int i = 0; i < 60; ++i) html += "<p>line " + std::to_string(i) + "</p>";
  html += "</body></html>";
  Show(html.c_str());
  RECT client{};
  GetClientRect(view, &client);
  const RECT first = Caret(0, 0);
  SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.left, (first.top + first.bottom) / 2));
  EXPECT_EQ(GetScrollPos(view, SB_VERT), 0);
  SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, client.bottom + 30));
  const int once = GetScrollPos(view, SB_VERT);
  EXPECT_GT(once, 0) << "the page follows the mouse past its edge";
  // Held there, the drag's timer scrolls on.
  SendMessage(view, WM_TIMER, 3, 0);
  SendMessage(view, WM_TIMER, 3, 0);
  const int later = GetScrollPos(view, SB_VERT);
  EXPECT_GT(later, once);
  // The selection reaches the last line in view, which lies past the first screen.
  auto focus = doc->Focus();
  size_t run = 0, offset = 0;
  ASSERT_TRUE(doc->PointRun(focus, run, offset));
  EXPECT_GE(Caret(run, offset).bottom, client.bottom) << "run " << run;
  EXPECT_EQ(doc->Anchor().node->Data(), L"line 0");
  // Back inside, the scrolling stops; the button's release ends the drag.
  SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, client.bottom / 2));
  SendMessage(view, WM_TIMER, 3, 0);
  EXPECT_EQ(GetScrollPos(view, SB_VERT), later);
  SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(20, client.bottom / 2));
}

}  // namespace browserediting

namespace browserediting {

// What an input method composes reaches the page as double-byte characters, lead byte first.
TEST_F(BrowserEditingTest, ChineseTypedAtTheKeyboardLandsInTheDocument) {
  platform::web::HtmlDocument* doc = browser->EditableDocument();
  ASSERT_NE(doc, nullptr);
  doc->SetDesignMode(L"On");
  doc->Body()->SetInnerHtml(L"<P>ab</P>");
  SetFocus(view);
  platform::desktop::TypeText(u8"中文x");
  platform::desktop::Pump();
  EXPECT_NE(std::wstring::npos, doc->Body()->InnerText().find(L"中文x")) << platform::web::WideToUtf8(doc->Body()->InnerText());
  doc->Release();
}

}  // namespace browserediting
