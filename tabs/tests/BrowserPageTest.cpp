// A browser page on its own: tab captions cut without splitting a character, the address filter
// (blocked addresses, the closing and keyword pseudo-addresses), Ctrl+N and Ctrl+Shift+X, the
// local error page for an address that cannot be read, the status text and printing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "chartbase/SettingsFiles.h"
#include "display/Desktop.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "mfc/Afx.h"
#include "tabs/CoolTab.h"
#include "tabs/QvHtmlManView.h"
#include "tabs/QvIEView.h"
#include "tabs/QvSplitViewBase.h"
#include "tabs/tests/BrowserViewFixture.h"
#include "testing/TempFolder.h"
#include "win32/Printing.h"
#include "win32/WebBrowser.h"

namespace desk = platform::desktop;
namespace fs = std::filesystem;

namespace {

struct BrowserPageTest : BrowserViewFixture {
  void TearDown() override {
    // The key table outlives a test, so it is cleared here even when an assertion ended the test
    // early with Ctrl still down.
    SetKeys({});
    BrowserViewFixture::TearDown();
  }
  // Pumps the queue after the navigation so that a local page has loaded and its title has reached
  // the tab before the test looks. The result can be null, which is why callers assert on it.
  CQvIEView* Open(const std::string& address) {
    view->OpenUrl(address.c_str());
    desk::Pump();
    return view->GetBrowserPage();
  }
  // Replaces the whole table: a key not listed is up. The high bit 0x80 marks a key as down, which
  // GetKeyState then reports as a negative value.
  static void SetKeys(std::initializer_list<int> keys) {
    BYTE state[256] = {};
    for (int key : keys) state[key] = 0x80;
    ::SetKeyboardState(state);
  }
  // Hands the message straight to PreTranslateMessage without queueing it, so the result tells
  // whether the page took the key for itself.
  static BOOL Key(CQvIEView* page, UINT message, WPARAM key) {
    MSG msg{page->m_hWnd, message, key, 0, 0, {0, 0}};
    return page->PreTranslateMessage(&msg);
  }
  // Calls the event handler directly, so no navigation follows. The flag starts FALSE, so TRUE can
  // only have been set by the handler.
  static BOOL Cancelled(CQvIEView* page, const char* address) {
    CByteArray post;
    BOOL cancel = FALSE;
    page->OnBeforeNavigate2(address, 0, "", post, "", &cancel);
    return cancel;
  }
};

TEST_F(BrowserPageTest, TabCaptionsAreCutAfterTwentyBytesNeverInsideACharacter) {
  CQvIEView* page = Open("about:blank");
  ASSERT_NE(page, nullptr);
  // The dots come on top of the limit: 21 digits keep 20 and show 23 bytes. In the mixed row a cut
  // at 20 would keep half of 甲, so 19 digits stay and 22 bytes show.
  const struct {
    const char* title;
    const char* shown;
  } cases[] = {
      {"12345678901234567890", "12345678901234567890"},
      {"123456789012345678901", "12345678901234567890..."},
      {"甲乙丙丁戊己庚辛壬癸", "甲乙丙丁戊己庚辛壬癸"},               // 20 bytes of GBK
      {"1234567890123456789甲乙", "1234567890123456789..."},  // the 20th byte leads a character
      {"", ""},
  };
  for (const auto& c : cases) {
    view->SetTabText(page, c.title);
    EXPECT_EQ(Tabs(), c.shown) << c.title;
  }
}

TEST_F(BrowserPageTest, TheFilterBlocksListedAddressesAndActsOnPseudoAddresses) {
  CQvIEView* page = Open("about:blank");
  ASSERT_NE(page, nullptr);
  const std::string blocked = Local("blocked.htm", "<html><body>x</body></html>");
  // The address is the key and the value is the switch, so an entry can be listed and still let
  // its page through, as the second one does.
  WriteProfileStringValue("过滤地址", blocked.c_str(), "1", GetProfileIniPath());
  const std::string zero = Local("zero.htm", "<html><body>x</body></html>");
  WriteProfileStringValue("过滤地址", zero.c_str(), "0", GetProfileIniPath());
  page->SetOwnAddress(blocked.c_str());
  EXPECT_TRUE(Cancelled(page, blocked.c_str()));
  page->SetOwnAddress(zero.c_str());
  EXPECT_FALSE(Cancelled(page, zero.c_str())) << "a listed address with 0 is not blocked";
  EXPECT_TRUE(Cancelled(page, "http://x/aZEZOZUZIZOD")) << "the keyword without parts opens nothing";
  // A second tab, then the closing pseudo-address (in any case, beside the keyword) closes it.
  view->SendMessage(WM_BROWSER_NEW_TAB, 1, 0);
  ASSERT_EQ(view->GetPageCount(), 2);
  CQvIEView* second = view->GetBrowserPage();
  // The page is still inside its own handler at this point, so the count stays at 2 until the
  // queue runs. The pointer to the second page must not be used after that pump.
  EXPECT_TRUE(Cancelled(second, "http://x/closeWindow&ZEZOZUZIZOD&y"));
  EXPECT_EQ(view->GetPageCount(), 2) << "closed through the queue, not at once";
  desk::Pump();
  EXPECT_EQ(view->GetPageCount(), 1);
}

TEST_F(BrowserPageTest, CtrlNOpensTheSamePageInANewTabAndCtrlShiftXClosesIt) {
  CQvIEView* page = Open(Local("n.htm", "<html><head><title>新页</title></head><body>n</body></html>"));
  ASSERT_NE(page, nullptr);
  // Kept before the key press so that the copy's address is compared with the one the first page
  // really reported, not with the path that was asked for.
  const CString location = page->GetLocationURL();
  SetKeys({VK_CONTROL});
  EXPECT_TRUE(Key(page, WM_KEYDOWN, 'N'));
  EXPECT_GE(::GetKeyState(VK_CONTROL), 0) << "Ctrl is released for the rest of the key";
  Key(page, WM_KEYUP, 'N');  // the release finds Ctrl up: it opens nothing more
  desk::Pump();
  ASSERT_EQ(view->GetPageCount(), 2) << "one tab per press";
  auto* copy = DYNAMIC_DOWNCAST(CQvIEView, view->GetPageAt(1));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetLocationURL(), location);
  EXPECT_EQ(Tabs(), "新页|新页");
  SetKeys({VK_CONTROL, VK_SHIFT});
  // This closing takes effect within the call: the count is checked with no pump in between,
  // unlike the closing by pseudo-address.
  EXPECT_TRUE(Key(view->GetBrowserPage(), WM_KEYDOWN, 'X'));
  EXPECT_GE(::GetKeyState(VK_SHIFT), 0);
  EXPECT_EQ(view->GetPageCount(), 1);
  // Without Ctrl the letters are the page's.
  SetKeys({});
  // The page is fetched again because the press above closed one of the two.
  EXPECT_FALSE(Key(view->GetBrowserPage(), WM_KEYDOWN, 'N'));
  EXPECT_EQ(view->GetPageCount(), 1);
}

TEST_F(BrowserPageTest, AnAddressThatCannotBeReadShowsTheLocalErrorPageWhenThereIsOne) {
  CQvIEView* page = Open("about:blank");
  ASSERT_NE(page, nullptr);
  // This file is never written. The same address is tried twice and only default.htm is added in
  // between, so the change of page comes from that file.
  const std::string missing = "file:" + folder.Windows("Setting\\missing.htm");
  // No error page yet: the view stays where it was.
  page->NavigateTo(missing.c_str());
  desk::Pump();
  EXPECT_EQ(page->GetLocationURL().Find("default.htm"), -1);
  Local("default.htm", "<html><head><title>无法打开</title></head><body>err</body></html>");
  page->NavigateTo(missing.c_str());
  desk::Pump();
  EXPECT_NE(page->GetLocationURL().Find("default.htm"), -1);
  EXPECT_EQ(Tabs(), "无法打开");
  // Which errors stand for an unreachable page: the address-level ones, not a server's answer.
  const struct {
    long code;
    BOOL unreachable;
  } codes[] = {{WBE_NOT_FOUND, TRUE}, {WBE_CONNECT, TRUE}, {WBE_TIMEOUT, TRUE}, {(long)0x800C0005, TRUE},
               {(long)0x800C0300, TRUE}, {(long)0x800C0301, FALSE}, {404, FALSE}, {500, FALSE}};
  // The cast to DWORD keeps the low 32 bits, so a code such as 0x800C0005 arrives the same whether
  // long has 32 or 64 bits. The neighbours 0x800C0300 and 0x800C0301 must give different answers.
  for (const auto& c : codes) EXPECT_EQ(IsUnreachablePageError((DWORD)c.code), c.unreachable) << c.code;
}

// The browser page works offline whatever the control started with: a network address is
// refused and the local error page shows; the program's own files still open.
TEST_F(BrowserPageTest, TheBrowserPageWorksOfflineAndShowsTheErrorPageForNetworkAddresses) {
  // The control is made to start online, so the offline state checked below must come from the
  // browser page itself. The switch is shared by all controls and is set back to TRUE before the
  // first assertion can leave the test.
  platform::SetWebBrowsersStartOffline(FALSE);
  Local("default.htm", "<html><head><title>脱机</title></head><body>err</body></html>");
  const std::string own = Local("own.htm", "<html><head><title>本地</title></head><body>ok</body></html>");
  CQvIEView* page = Open(own);
  platform::SetWebBrowsersStartOffline(TRUE);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->GetOffline());
  EXPECT_EQ(Tabs(), "本地");
  page->NavigateTo("http://127.0.0.1:9/page.htm");
  // The refusal may arrive later than one pump, so this polls up to 500 times with 10 ms sleeps,
  // about 5 seconds, and stops as soon as the error page shows.
  for (int i = 0; i < 500 && page->GetLocationURL().Find("default.htm") < 0; ++i) {
    desk::Pump();
    ::Sleep(10);
  }
  EXPECT_NE(page->GetLocationURL().Find("default.htm"), -1) << (LPCSTR)page->GetLocationURL();
  EXPECT_EQ(Tabs(), "脱机");
}

TEST_F(BrowserPageTest, StatusTextIsKeptOnlyWhileItSaysSomethingNew) {
  CQvIEView* page = Open(Local("s.htm", "<html><head><title>标题</title></head><body>s</body></html>"));
  ASSERT_NE(page, nullptr);
  // The rows run on one page in order. The first leaves an address in the status, so the empty
  // result of the second shows that the old text was dropped. The fourth text equals the title of
  // the page opened above.
  const struct {
    const char* text;
    const char* kept;
  } cases[] = {{"http://x/a.htm", "http://x/a.htm"}, {"完毕", ""}, {"正在打开网页 http://x", ""}, {"标题", ""}, {"", ""}};
  for (const auto& c : cases) {
    page->OnStatusTextChange(c.text);
    EXPECT_EQ(page->GetStatus(), CString(c.kept)) << c.text;
  }
}

TEST_F(BrowserPageTest, PrintingPutsThePageIntoADocumentOfTheDefaultPrinter) {
  // The print folder is a global setting, emptied again at the end of the test. It lies in the
  // test's own folder, so the files counted below come from this print alone.
  platform::SetPrintFolder(folder.Linux("prints"));
  fs::create_directories(folder.Linux("prints"));
  CQvIEView* blank = Open("about:blank");
  ASSERT_NE(blank, nullptr);
  std::string body = "<html><head><title>打印</title></head><body>";
  for (int i = 0; i < 30; ++i) body += "<p>第" + std::to_string(i) + "行</p>";
  body += "</body></html>";
  CQvIEView* page = Open(Local("p.htm", body.c_str()));
  ASSERT_TRUE(page->Print());
  int pdfs = 0;
  for (const auto& entry : fs::directory_iterator(folder.Linux("prints"))) {
    std::ifstream file(entry.path(), std::ios::binary);
    // Four zero bytes to start with, so a file too short to fill them cannot match.
    std::string head(4, '\0');
    file.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF") << entry.path();
    pdfs++;
  }
  // The loop checks nothing when the folder is empty, so the count is what proves that something
  // was printed, and that thirty lines went into one document.
  EXPECT_EQ(pdfs, 1);
  platform::SetPrintFolder("");
}

}  // namespace
