// The browser page view: its pages and placeholder pages, the pseudo-address keyword, the
// relation string, its menu on the tab strip, and the favourites kept as ".url" files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "display/Desktop.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "mfc/Afx.h"
#include "tabs/CoolTab.h"
#include "tabs/Favorites.h"
#include "tabs/QvHtmlManView.h"
#include "tabs/QvIEView.h"
#include "tabs/QvSplitViewBase.h"
#include "tabs/tests/BrowserViewFixture.h"
#include "testing/TempFolder.h"
#include "win32/WebBrowser.h"

namespace desk = platform::desktop;
namespace fs = std::filesystem;

namespace {

using BrowserViewTest = BrowserViewFixture;

// The fixture creates the view without a page, so the page pointer is null until the first
// OpenUrl. The title is read after Pump because pending messages must run before the tab caption
// can be relied on.
TEST_F(BrowserViewTest, TheFirstAddressMakesAPageThatTakesThePageTitle) {
  EXPECT_EQ(view->GetBrowserPage(), nullptr);
  view->OpenUrl(Local("a.htm", "<html><head><title>甲页</title></head><body>甲</body></html>").c_str());
  ASSERT_NE(view->GetBrowserPage(), nullptr);
  desk::Pump();
  EXPECT_EQ(Tabs(), "甲页");
  EXPECT_EQ(view->GetTitleText(), CString("甲页"));
  // The address bar shows where the page went.
  CString shown;
  view->GetAddressBar()->GetCombo()->GetWindowText(shown);
  EXPECT_NE(shown.Find("a.htm"), -1);
  // The address already shown, in other letter case, is not loaded again.
  CQvIEView* page = view->GetBrowserPage();
  // Windows paths ignore letter case, so the upper-cased address names the same file. The
  // unchanged page pointer and a count of 1 show that no second page was made for it.
  CString upper = page->GetLocationURL();
  upper.MakeUpper();
  view->OpenUrl(upper);
  EXPECT_EQ(view->GetBrowserPage(), page);
  EXPECT_EQ(view->GetPageCount(), 1);
}

TEST_F(BrowserViewTest, PlaceholderPagesOpenInTheBackgroundUnlessTheOptionOrTheCallerSaysSo) {
  // The message result is the new page's pointer carried in an LRESULT, hence the cast. wParam 1
  // asks for the page to become active; wParam 0 leaves that to the activate option.
  auto* first = reinterpret_cast<CQvIEView*>(view->SendMessage(WM_TABVIEW_LAST_PAGE_CLOSED, 1, 0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(view->GetBrowserPage(), first);
  view->SetActivateNewPages(0);
  auto* background = reinterpret_cast<CQvIEView*>(view->SendMessage(WM_TABVIEW_LAST_PAGE_CLOSED, 0, 0));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(view->GetBrowserPage(), first);
  // Placeholder captions carry a number after the colon, and the background page gets its tab even
  // though it is not the active one.
  EXPECT_EQ(Tabs(), "请稍候……:1|请稍候……:2");
  auto* forced = reinterpret_cast<CQvIEView*>(view->SendMessage(WM_TABVIEW_LAST_PAGE_CLOSED, 1, 0));
  EXPECT_EQ(view->GetBrowserPage(), forced);
  EXPECT_TRUE(view->GetTabStrip()->IsWindowVisible());
  // Closing every page leaves one blank page and hides the strip.
  for (int i = 0; i < 4; ++i) view->CloseActivePage();
  // Three pages exist but four closes were sent, so one close more than there were pages still
  // ends with a count of 1.
  EXPECT_EQ(view->GetPageCount(), 1);
  ASSERT_NE(view->GetBrowserPage(), nullptr);
  EXPECT_FALSE(view->GetTabStrip()->IsWindowVisible());
}

TEST_F(BrowserViewTest, TheKeywordAddressNeverWritesAFileNamedByThePage) {
  view->OpenUrl("about:blank");
  const UINT message = HtmlClickUrlMessage();
  struct Case {
    const char* address;
    LRESULT result;
  };
  // Each address is sent as a click would send it, in lParam, with the expected message result
  // beside it.
  const Case cases[] = {
      {"ZEZOZUZIZOD&x", 1},                               // at the start: the page just stops
      {"xzezozuzizod", 1},                                // at position 1, any letter case
      {"http://example.com/aZEZOZUZIZOD", 0},             // no "&" parts
      {"http://example.com/a&ZEZOZUZIZOD&..\\..\\evil", 1},  // the page is shown, nothing is written
      {"file:c:\\x&ZEZOZUZIZOD&r7", 0},                    // a local page from a web address: refused
  };
  for (const Case& c : cases) EXPECT_EQ(view->SendMessage(message, 0, (LPARAM)c.address), c.result) << c.address;
  // A null address is accepted and answered with 1, like the addresses that were handled.
  EXPECT_EQ(view->SendMessage(message, 0, 0), 1);
  // These checks cover all the cases above. From Setting/OutTxt, the name "..\..\evil" climbs two
  // levels and would land as evil.txt in the program folder itself.
  EXPECT_FALSE(fs::exists(folder.Linux("Setting/OutTxt")));
  EXPECT_FALSE(fs::exists(folder.Linux("evil.txt")));
}

TEST_F(BrowserViewTest, TheRelationStringTakesTheCodeOnlyAtItsPlaceholder) {
  // The zero fill terminates both strings and leaves every other field empty. The relation name
  // sits at offset 256 and its address pattern at 384, so the name has 128 bytes at most.
  BYTE record[640] = {};
  strcpy(reinterpret_cast<char*>(record + 256), "行情");
  strcpy(reinterpret_cast<char*>(record + 384), "http://x/q?a=%25d&code=%s&b=%n");
  view->LoadPageRecord(record);
  EXPECT_EQ(view->GetRelationName(), CString("行情"));
  // Only "%s" is replaced; "%25d" and "%n" come through unchanged. Were the pattern handed to a
  // printf-style call, "%25d" would consume an argument and "%n" would write to memory.
  EXPECT_EQ(view->FormatRelation("600000"), CString("http://x/q?a=%25d&code=600000&b=%n"));
  EXPECT_EQ(view->GetBrowserPage(), nullptr);  // no address in the record: no page
  view->SetRelation("", "http://x/plain");
  // A pattern without the placeholder gives an empty string, not the bare address.
  EXPECT_EQ(view->FormatRelation("600000"), CString());
}

TEST_F(BrowserViewTest, TheStripMenuFollowsThePageAndAnswersOnlyForSizesAndTheOption) {
  view->OpenUrl("about:blank");
  CMenu menu, sizes;
  view->BuildBrowserMenu(menu, sizes);
  // Kept as the baseline for the two-tab menu built at the end of this test.
  const int oneTab = menu.GetMenuItemCount();
  // A page just opened has no history, so the back entry is present but greyed. The close entry is
  // absent altogether, which GetMenuState reports as -1.
  EXPECT_EQ(menu.GetMenuState(BROWSER_MENU_BACK, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
  EXPECT_EQ(menu.GetMenuState(BROWSER_MENU_CLOSE, MF_BYCOMMAND), (UINT)-1);  // one tab: no 关闭
  // The size the page shows carries the check mark (2, the normal size: 中).
  EXPECT_TRUE(sizes.GetMenuState(13, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(sizes.GetMenuState(11, MF_BYCOMMAND) & MF_CHECKED);
  // Each build is paired with this call before the two CMenu objects leave scope. Destroying a
  // menu also destroys the popups attached to it, so a popup must not be left with two owners.
  CQvHtmlManView::ReleaseSizeMenu(menu, sizes);
  EXPECT_EQ(view->RunBrowserMenuChoice(11), 1);
  // Starts at -1 so that the 4 can only have come from the page. Ids run against the zoom values:
  // 11 gives 4 and 13 stands for 2, each being 15 minus the id.
  int zoom = -1;
  view->GetBrowserPage()->ExecWB(OLECMDID_ZOOM, -1, &zoom);
  EXPECT_EQ(zoom, 4);
  const int before = view->GetActivateNewPages();
  EXPECT_EQ(view->RunBrowserMenuChoice(BROWSER_MENU_ACTIVATE_NEW), 1);
  EXPECT_EQ(view->GetActivateNewPages(), !before);
  // The toggle is written to the ini file at once. The default of -1 matches neither 0 nor 1, so a
  // missing key fails the check.
  EXPECT_EQ(ReadProfileIntDefault("TevViewTab", "ActiveNewWnd", -1, GetProfileIniPath()), !before ? 1 : 0);
  EXPECT_EQ(view->RunBrowserMenuChoice(BROWSER_MENU_REFRESH), 0);
  view->SendMessage(WM_TABVIEW_LAST_PAGE_CLOSED, 1, 0);
  CMenu two, twoSizes;
  view->BuildBrowserMenu(two, twoSizes);
  // A second page adds two entries to the menu, the close entry being one of them.
  EXPECT_EQ(two.GetMenuItemCount(), oneTab + 2);
  EXPECT_NE(two.GetMenuState(BROWSER_MENU_CLOSE, MF_BYCOMMAND), (UINT)-1);
  CQvHtmlManView::ReleaseSizeMenu(two, twoSizes);
}

TEST(ContentAddressTest, APageMayOpenWebPagesAndOnlyTheProgramsOwnFiles) {
  platform::TempFolder folder;
  // This test has no fixture, so it clears the cached program paths itself: first to drop another
  // test's folder, and at the end so that later tests do not keep this temporary one.
  ResetProgramDirCaches();
  const CString own = "file:" + GetSpecialPath(SF_SETTING) + "a.htm";
  EXPECT_TRUE(IsAddressAllowedFromContent("http://example.com/"));
  EXPECT_TRUE(IsAddressAllowedFromContent("about:blank"));
  EXPECT_TRUE(IsAddressAllowedFromContent(own));
  EXPECT_FALSE(IsAddressAllowedFromContent("file:/etc/passwd"));
  // This address begins with the permitted folder and then climbs out of it, so comparing prefixes
  // alone would accept it. The next line does the same with the dots percent-encoded, in both
  // letter cases.
  EXPECT_FALSE(IsAddressAllowedFromContent(own + "\\..\\..\\..\\x"));
  EXPECT_FALSE(IsAddressAllowedFromContent(own + "/%2E%2E/%2e%2e/x"));
  EXPECT_FALSE(IsAddressAllowedFromContent("res://x"));
  EXPECT_FALSE(IsAddressAllowedFromContent("javascript:alert(1)"));
  ResetProgramDirCaches();
}

// ---- favourites

struct FavoritesTest : ::testing::Test {
  platform::TempFolder folder;
  void SetUp() override { fs::create_directories(folder.Linux("fav")); }
  // ASCII names: the layer keeps the program's own names in its file-name encoding.
  void Shortcut(const std::string& relative, const char* url) {
    const fs::path path = folder.Linux("fav/" + relative);
    fs::create_directories(path.parent_path());
    // A ".url" file has ini layout, which is why the profile functions can read the address back.
    std::ofstream(path) << "[InternetShortcut]\r\nURL=" << url << "\r\n";
  }
  // The favourites functions take Windows-style paths, while the tests create and check files
  // through the Linux form of the same folder.
  CString Root() { return folder.Windows("fav").c_str(); }
  // The menu as text: "name=id" for items, "[name: ...]" for popups.
  static std::string Walk(CMenu* menu) {
    // Items are read by position because a popup has no command id of its own. A non-null
    // GetSubMenu marks a folder and is walked recursively, giving text such as "[aa: shallow=3]
    // Ant=1".
    std::string out;
    for (int i = 0; i < (int)menu->GetMenuItemCount(); ++i) {
      CString text;
      menu->GetMenuString(i, text, MF_BYPOSITION);
      if (!out.empty()) out += ' ';
      if (CMenu* sub = menu->GetSubMenu(i))
        out += "[" + std::string(text) + ": " + Walk(sub) + "]";
      else
        out += std::string(text) + "=" + std::to_string(menu->GetMenuItemID(i));
    }
    return out;
  }
};

TEST_F(FavoritesTest, FoldersComeFirstAndIdsRunThroughTheWholeTree) {
  Shortcut("bee.url", "http://b/");
  Shortcut("Ant.url", "http://a/");
  Shortcut("Upper.URL", "http://upper/");  // the extension is compared as written
  Shortcut("zz/deep.url", "http://deep/");
  Shortcut("aa/shallow.url", "http://shallow/");
  Shortcut("aa/inner/inside.url", "http://inside/");
  // Folders with no shortcut anywhere below them get no popup, even when they contain another
  // folder.
  fs::create_directories(folder.Linux("fav/empty/inner"));
  std::ofstream(folder.Linux("fav/notes.txt")) << "x";
  CMenu menu;
  menu.CreatePopupMenu();
  CStringArray addresses;
  // Six shortcuts are written, but "Upper.URL" is skipped, which leaves 5; notes.txt does not
  // count either. With 0 passed in, the first id is 1.
  EXPECT_EQ(BuildFavoritesMenu(Root(), 0, &menu, &addresses), 5);
  const std::string walked = Walk(&menu);
  // Folders first and sorted; a folder's own shortcuts before its subfolders' in the numbering.
  EXPECT_EQ(walked.find("[aa: [inner: inside="), 0u) << walked;
  EXPECT_LT(walked.find("[aa:"), walked.find("[zz:"));
  EXPECT_NE(walked.find("] Ant=1 bee=2"), std::string::npos) << walked;
  EXPECT_EQ(walked.find("empty"), std::string::npos);
  EXPECT_EQ(walked.find("Upper"), std::string::npos);
  ASSERT_EQ(addresses.GetSize(), 5);
  // Each id names its address.
  for (const char* name : {"Ant", "bee", "deep", "shallow", "inside"}) {
    const size_t at = walked.find(std::string(name) + "=");
    ASSERT_NE(at, std::string::npos) << name;
    // Skips the name and its "="; atoi then stops at the space or bracket after the digits.
    const int id = atoi(walked.c_str() + at + strlen(name) + 1);
    CString expected = "http://";
    expected += name[0] == 'A' ? "a" : name[0] == 'b' ? "b" : name;
    EXPECT_EQ(addresses[id - 1], expected + "/") << name;
  }
}

TEST_F(FavoritesTest, ADeepOrLoopingTreeStopsAtTheDepthLimit) {
  std::string deep;
  // The path grows on each pass (d0/, d0/d1/, ...) with one shortcut per level, going four levels
  // beyond the limit.
  for (int i = 0; i < kFavoritesMaxDepth + 4; ++i) {
    deep += "d" + std::to_string(i) + "/";
    Shortcut(deep + "x.url", ("http://level/" + std::to_string(i)).c_str());
  }
  std::error_code error;
  // The error_code overload does not throw, so where links cannot be created the deep chain still
  // tests the limit.
  fs::create_directory_symlink(folder.Linux("fav"), folder.Linux("fav/loop"), error);  // back to the top
  CMenu menu;
  menu.CreatePopupMenu();
  CStringArray addresses;
  BuildFavoritesMenu(Root(), 0, &menu, &addresses);
  EXPECT_LE(addresses.GetSize(), kFavoritesMaxEntries);
  // The lower bound shows that the walk did go down to the limit and did not give up early on the
  // deep tree.
  EXPECT_GE(addresses.GetSize(), kFavoritesMaxDepth);
}

TEST_F(FavoritesTest, AFavouriteIsWrittenWholeUnderAPlainFreeName) {
  CString first, second;
  ASSERT_TRUE(WriteFavoriteFile(Root(), "news/..\\board:*?", "http://news/", &first));
  EXPECT_EQ(first, Root() + "\\news..board.url");
  ASSERT_TRUE(WriteFavoriteFile(Root(), "news/..\\board:*?", "http://other/", &second));
  EXPECT_EQ(second, Root() + "\\news..board(2).url");
  CString url;
  // Reading the second file proves that the new address went there under "(2)".
  ReadProfileString("InternetShortcut", "URL", url, second);
  EXPECT_EQ(url, CString("http://other/"));
  // A line break in the address would add a second URL line to the file, so the write is refused,
  // as it is for an empty address.
  EXPECT_FALSE(WriteFavoriteFile(Root(), "x", "http://a/\r\nURL=file:/etc/passwd"));
  EXPECT_FALSE(WriteFavoriteFile(Root(), "x", ""));
  EXPECT_TRUE(fs::exists(folder.Linux("fav/news..board.url")));
  CMenu menu;
  menu.CreatePopupMenu();
  CStringArray addresses;
  // Only the two accepted favourites are listed; the refused writes left no "x.url" behind.
  EXPECT_EQ(BuildFavoritesMenu(Root(), 0, &menu, &addresses), 2);
}

}  // namespace
