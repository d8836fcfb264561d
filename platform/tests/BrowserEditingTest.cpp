// The browser control's editable document: it shows the page the control had, the control draws
// every change of its tree and tells its parent, design mode takes the keys and links, and showing
// another page starts a new document.
#include <gtest/gtest.h>

#include <string>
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
