// The web view's command addresses, the HTML dialog's packets, form checks and stored answers,
// the "file" links' paths, and the browser history and shortcut files of the favourites dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/Desktop.h"
#include "globals/Messages.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "info/web/QvDialogFavHis.h"
#include "info/web/QvHtmlDlg.h"
#include "info/web/QvHtmlView.h"
#include "market/tests/MarketFixture.h"

namespace {

// Adds nothing to MarketTest; its own name groups these tests as one gtest suite, and gtest builds
// a fresh fixture object for each of them.
class HtmlCommandTest : public MarketTest {};

// The two-letters-per-byte code of the pages' express commands, written out plainly.
std::string Letters(const std::string& bytes) {
  // The low half of a byte goes first, then the high half: 'a' is 0x61 and becomes "BG", so "abc"
  // becomes "BGCGDG". The loop variable is unsigned because a Chinese byte above 0x7F would
  // otherwise shift to a negative number and leave the letters A to P.
  std::string out;
  for (unsigned char b : bytes) {
    out += char('A' + (b & 0x0F));
    out += char('A' + (b >> 4));
  }
  return out;
}

TEST_F(HtmlCommandTest, CommandNamesAndParametersComeFromTheirPlacesInTheAddress) {
  struct Name {
    const char* url;
    const char* name;
  } const names[] = {
      {"http://h/a.htm?TevHttpConnectCommand=&x=1", "TevHttpConnectCommand"},
      {"http://h/a.htm?TevAddUsrCommand=1&user=a", "TevAddUsrCommand="},
      {"http://h/a.htm?TevAddUsrCommand=&user=a", "TevAddUsrCommand"},  // no add-user command
      {"http://h/a.htm?TevHttpConnectCommand=", ""},                    // one "&"-token only
      {"http://h/a.htm&x=1", ""},                                       // no "?"
  };
  // The expected names fit the text between "?" and the first "&" less its last character. That is
  // why "TevAddUsrCommand=1" keeps its "=" while "TevAddUsrCommand=" loses it, and why a number in
  // that place is what marks an add-user command.
  for (const Name& n : names) EXPECT_EQ(CQvHtmlView::GetCommandName(n.url), CString(n.name)) << n.url;
  struct Param {
    const char* url;
    const char* keyword;
    // With '-' the rows expect whatever follows the keyword, found without regard to case; with
    // '?' they expect the text after the last "?", and the keyword is left empty.
    char mode;
    const char* param;
  } const params[] = {
      {"http://h/x.htm?TevExpressCommand-600000", "TevExpressCommand", '-', "-600000"},
      {"http://h/x.htm?tevexpresscommandABC", "TevExpressCommand", '-', "ABC"},
      {"http://h/x.htm?TevExpressCommand", "TevExpressCommand", '-', ""},
      {"http://h/TevExpressCommandAB", "TevExpressCommand", '-', "AB"},  // the last "/" without "?"
      {"http://h/x.htm?Tev", "TevExpressCommand", '-', ""},
      {"http://h/x.htm?a=1?user=b&password=c", "", '?', "user=b&password=c"},
      {"no anchor here", "", '?', ""},
  };
  // "?Tev" is shorter than the keyword and must give an empty parameter, not a partial match. In
  // the address with two "?" the first query, "a=1", is dropped and the user and password part
  // remains.
  for (const Param& p : params)
    EXPECT_EQ(CQvHtmlView::GetCommandParam(p.url, p.keyword, p.mode), CString(p.param)) << p.url;
}

TEST_F(HtmlCommandTest, FileLinksStayInsideTheProgramFolder) {
  const CString dir = GetProgramDir();
  // The full-width question mark of a link becomes a plain "?", and in the next check a forward
  // slash becomes a backslash, before the program folder is put in front.
  EXPECT_EQ(ProgramFileOfLink("SelfMenu\\a？b.htm"), dir + "SelfMenu\\a?b.htm");
  EXPECT_EQ(ProgramFileOfLink("html/page.htm"), dir + "html\\page.htm");
  // "a\..\..\x" goes down one folder and up two, so it ends outside although it starts inside;
  // looking at the beginning of the link would not be enough. Drive paths, rooted paths and an
  // empty link are answered with an empty string too.
  for (const char* outside : {"..\\x.exe", "a\\..\\..\\x", "c:\\windows\\x", "\\x", ""})
    EXPECT_EQ(ProgramFileOfLink(outside), CString("")) << outside;
}

TEST_F(HtmlCommandTest, ExpressPacketsCarryOneSlotPerDecodedPart) {
  const std::string first = "abc", third = "股票";
  // The doubled "&" makes an empty part between the two texts, so the parameter has three parts
  // but two that decode to something.
  const CString parameter = ("TevExpressCommand" + Letters(first) + "&&" + Letters(third)).c_str();
  const std::vector<BYTE> packet = BuildExpressCommandPacket(parameter);
  const int n = 3;
  // The size follows the number of parts, the empty one included: 3 * 260 + 280 = 1060 bytes.
  ASSERT_EQ(packet.size(), (size_t)(n * 260 + 280));
  WORD type;
  int count;
  std::memcpy(&type, packet.data(), 2);
  std::memcpy(&count, packet.data() + 16, 4);
  EXPECT_EQ(type, 9);
  EXPECT_EQ(count, n);
  // Slots begin at byte 20 and are 260 bytes apart. Building a string from the pointer stops at
  // the first zero, so this also shows that the slot's text is terminated.
  EXPECT_EQ(std::string((const char*)packet.data() + 20), first);
  EXPECT_EQ(std::string((const char*)packet.data() + 20 + 260), third) << "the empty part takes no slot";
  // Two slots are filled, which end at 20 + 520 = 540; bytes 540 to 1059 must be zero, so that
  // nothing undefined is sent.
  for (size_t i = 20 + 2 * 260; i < packet.size(); ++i) ASSERT_EQ(packet[i], 0) << i;
  // The serial byte counts up from packet to packet.
  const std::vector<BYTE> next = BuildExpressCommandPacket(parameter);
  // The sum is cut back to a byte because the serial wraps: after 255 comes 0, and a comparison as
  // int would then fail.
  EXPECT_EQ((BYTE)(packet[2] + 1), next[2]);
}

TEST_F(HtmlCommandTest, AddAccountPacketFieldsTheirDefaultsAndTheirLimits) {
  struct Case {
    const char* parameter;
    BYTE department, limit, overtime;
  } const cases[] = {
      {"TevAddUsrCommand=2&user=a&password=b&limit=3&overtime=30", 2, 3, 30},
      {"TevAddUsrCommand&user=a&limit&overtime", 0xFF, 1, 5},
      {"user=a", 0, 0, 0},
      {"TevAddUsrCommand=258&limit=300", 2, 44, 0},  // a byte each
  };
  // A key that stands without "=" gets a default (0xFF, 1 and 5), while a key that is absent
  // leaves 0. Larger numbers keep their low byte: 258 is 0x102 and gives 2, 300 is 0x12C and gives
  // 44.
  for (const Case& c : cases) {
    const std::vector<BYTE> packet = BuildAddAccountPacket(c.parameter);
    ASSERT_EQ(packet.size(), 190u);
    EXPECT_EQ(packet[18], c.department) << c.parameter;
    EXPECT_EQ(packet[56], c.limit) << c.parameter;
    EXPECT_EQ(packet[57], c.overtime) << c.parameter;
  }
  const std::vector<BYTE> packet =
      BuildAddAccountPacket("TevAddUsrCommand=1&user=abcdefghijklmnopqrst&password=pw&comment=hello");
  WORD type;
  std::memcpy(&type, packet.data(), 2);
  EXPECT_EQ(type, 0x0B30);
  // The user field runs from byte 23 to 38 and the password starts right behind it at 39. The
  // twenty-letter name fills all sixteen bytes, so it must be read with a length; reading up to a
  // zero would run on into the password.
  EXPECT_EQ(std::string((const char*)packet.data() + 23, 16), "abcdefghijklmnop") << "16 bytes, not terminated";
  EXPECT_EQ(std::string((const char*)packet.data() + 39), "pw");
  EXPECT_EQ(std::string((const char*)packet.data() + 62), "hello");
}

TEST_F(HtmlCommandTest, TheAddAccountFormIsCheckedAsItsPageWouldHaveChecked) {
  struct Case {
    const char* parameter;
    const char* message;
  } const cases[] = {
      {"TevAddUsrCommand=1&user=&password=a&checkpassword=a&limit=1&overtime=5", "请输入用户名称！"},
      {"TevAddUsrCommand=1&user=u&password=&checkpassword=a&limit=1&overtime=5", "请输入密码！"},
      {"TevAddUsrCommand=1&user=u&password=a&checkpassword=&limit=1&overtime=5", "请输入确认密码！"},
      {"TevAddUsrCommand=1&user=u&password=a&checkpassword=a&limit=&overtime=5", "请输入同时最大登录数！"},
      {"TevAddUsrCommand=1&user=u&password=a&checkpassword=a&limit=1", "请输入最大超时（分）！"},
      {"TevAddUsrCommand=1&user=u&password=a&checkpassword=b&limit=1&overtime=5", "密码不一致，请重新输入密码！"},
      {"TevAddUsrCommand=1&user=u&password=a&checkpassword=a&limit=1&overtime=5&comment=", ""},
  };
  // Every row but the last has one thing wrong, so its message can come from that field alone. The
  // fifth row lacks "overtime" altogether and is treated like an empty value. An empty comment is
  // allowed, and an accepted form gives an empty message.
  for (const Case& c : cases) EXPECT_EQ(CheckAddAccountForm(c.parameter), CString(c.message)) << c.parameter;
}

// An answer block: type, count at 16, then entries of a 260-byte name, a size, the data and a byte.
std::string AnswerBlock(WORD type, int count, const std::vector<std::pair<std::string, std::string>>& entries) {
  // Starting from twenty zero bytes leaves the places between the type and the count at zero. The
  // count is a parameter of its own, not taken from the entries, so that a test can announce more
  // entries than it supplies.
  std::string block(20, '\0');
  std::memcpy(&block[0], &type, 2);
  std::memcpy(&block[16], &count, 4);
  for (const auto& [name, data] : entries) {
    // The name is padded with zeros to 260 bytes; a longer name would overrun the copy below. An
    // entry takes 260 + 4 + data + 1 bytes, so "a.htm" with its 8 bytes of data takes 273.
    std::string entry(260, '\0');
    std::memcpy(&entry[0], name.data(), name.size());
    const int size = (int)data.size();
    entry.append((const char*)&size, 4);
    entry += data;
    // This closing byte is not counted in the size before the data, so a reader has to step over
    // it to reach the next entry.
    entry += '\0';
    block += entry;
  }
  return block;
}

TEST_F(HtmlCommandTest, AnswerFilesAreStoredInTheirFolderWhateverNamesTheServerGives) {
  const CString folder = GetSpecialPath(SF_SELFTEMP);
  const std::string two = AnswerBlock(8, 2, {{"a.htm", "<p>a</p>"}, {"b.htm", "bb"}});
  std::vector<CString> written = StoreHtmlDialogAnswer((const BYTE*)two.data(), two.size(), folder);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0], folder + "a.htm");
  std::vector<BYTE> data;
  ASSERT_TRUE(ReadWholeFile(written[1], data));
  // Reading back exactly "bb" shows that the byte closing the entry is not stored as part of the
  // file.
  EXPECT_EQ(std::string(data.begin(), data.end()), "bb");
  // The same name again gets a counter; a path is no name.
  written = StoreHtmlDialogAnswer((const BYTE*)two.data(), two.size(), folder);
  ASSERT_EQ(written.size(), 2u);
  // The first call left "a.htm" in the folder, so the counter goes between name and extension and
  // the earlier file is not overwritten.
  EXPECT_EQ(written[0], folder + "a1.htm");
  const std::string escape = AnswerBlock(9, 1, {{"..\\..\\evil.exe", "x"}});
  written = StoreHtmlDialogAnswer((const BYTE*)escape.data(), escape.size(), folder);
  ASSERT_EQ(written.size(), 1u);
  // The data is still stored, but under a fixed substitute name inside the folder. The check below
  // makes sure that no file was created in the program folder under the name given.
  EXPECT_EQ(written[0], folder + "临时.tmp");
  EXPECT_EQ(::GetFileAttributes(GetProgramDir() + "evil.exe"), INVALID_FILE_ATTRIBUTES);
  // Counts and sizes beyond what arrived stop the reading.
  const std::string lying = AnswerBlock(8, 1000, {{"c.htm", "c"}});
  // One whole entry is there, and it is stored although the block announces 1000; reading ends
  // where the bytes end.
  EXPECT_EQ(StoreHtmlDialogAnswer((const BYTE*)lying.data(), lying.size(), folder).size(), 1u);
  std::string cut = AnswerBlock(8, 1, {{"d.htm", "dddd"}});
  // Three bytes less take away the closing byte and two of the four data bytes. The size still
  // says 4, so the entry is incomplete and no file may be written for it.
  cut.resize(cut.size() - 3);
  EXPECT_TRUE(StoreHtmlDialogAnswer((const BYTE*)cut.data(), cut.size(), folder).empty());
  // Ten bytes are less than the twenty-byte head, so not even the count at byte 16 may be read.
  EXPECT_TRUE(StoreHtmlDialogAnswer((const BYTE*)two.data(), 10, folder).empty());
}

TEST_F(HtmlCommandTest, HistoryKeepsTheNewestVisitOfEachAddressAndNoPasswords) {
  RecordBrowseHistory("http://a/1.htm", "一");
  RecordBrowseHistory("http://a/2.htm", "");
  RecordBrowseHistory("http://a/1.htm", "一again");
  RecordBrowseHistory("http://a/add.htm?TevAddUsrCommand=1&user=u&password=secret", "x");
  RecordBrowseHistory("about:blank", "");
  const std::vector<HistoryEntry> history = LoadBrowseHistory();
  // Five visits leave two entries: the third replaces the first, taking its place at the front
  // with the newer title, and neither the add-user address nor "about:blank" is recorded.
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].address, CString("http://a/1.htm"));
  EXPECT_EQ(history[0].title, CString("一again"));
  EXPECT_EQ(history[1].address, CString("http://a/2.htm"));
  std::vector<BYTE> bytes;
  ASSERT_TRUE(ReadWholeFile(BrowseHistoryPath(), bytes));
  // The raw bytes of the file are searched, not the loaded entries, so a password would be noticed
  // even in a part that loading skips.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("secret"), std::string::npos);
}

TEST_F(HtmlCommandTest, ShortcutsGiveTheirBaseAddressFirst) {
  const CString folder = GetSpecialPath(SF_SETTING);
  struct Case {
    const char* text;
    const char* url;
  } const cases[] = {
      {"[DEFAULT]\r\nBASEURL=http://base/\r\n[InternetShortcut]\r\nURL=http://url/\r\n", "http://base/"},
      {"[InternetShortcut]\r\nURL=http://url/\r\n", "http://url/"},
      {"[Other]\r\nURL=http://no/\r\n", ""},
  };
  int i = 0;
  for (const Case& c : cases) {
    CString path;
    // Each case gets a file of its own through the counter, so no case can read what an earlier
    // one left.
    path.Format("%sshortcut%d.url", (LPCSTR)folder, i++);
    ASSERT_TRUE(WriteFileWhole(path, c.text, std::strlen(c.text)));
    // BASEURL wins over URL when both are there. A URL line counts under [InternetShortcut]; under
    // another section it is ignored.
    EXPECT_EQ(GetShortcutUrl(path), CString(c.url)) << c.text;
  }
}

TEST_F(HtmlCommandTest, TheHtmlDialogIsOneWindowShowingTheAddAccountForm) {
  CQvHtmlDlg* dialog = ShowHtmlDialog(SW_SHOWNORMAL);
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(dialog->GetView(), nullptr);
  EXPECT_EQ(dialog->GetTabs().GetItemCount(), 1);
  // The page arrives while messages are pumped, so the title is awaited for at most 200 rounds.
  // The loop itself doesn't fail when they run out; the comparison after it does.
  for (int i = 0; i < 200 && dialog->GetView()->GetLocationName() != CString("添加账户"); ++i) platform::desktop::Pump();
  EXPECT_EQ(dialog->GetView()->GetLocationName(), CString("添加账户"));
  // The pointer must be the same as before, which shows that the call reuses the existing dialog
  // even when it is asked to hide it.
  EXPECT_EQ(ShowHtmlDialog(SW_HIDE), dialog) << "a second call hides the same dialog";
  EXPECT_FALSE(dialog->IsWindowVisible());
  dialog->DestroyWindow();
  // Pending messages are handled before the check that the dialog is no longer registered;
  // afterwards GetHtmlDialog must not return a stale pointer.
  platform::desktop::Pump();
  EXPECT_EQ(GetHtmlDialog(), nullptr);
}

// Typing in a page reaches the terminal's stock-code entry, except into the page's own text
// fields: a hosted form can be filled in.
TEST_F(HtmlCommandTest, CharactersTypedIntoAFieldStayWithThePage) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  // The view is never deleted here. It is a child window of the host, and destroying the host at
  // the end of the test takes it down as well.
  auto* view = new CQvHtmlView;
  view->m_pHost = &host;
  ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host, 1, nullptr));
  // Without a margin the field covers the top left corner, so a click at (10, 10) hits it. The
  // paragraph's margin of 100 pixels leaves (10, 200) well below the field.
  view->LoadHtml("<html><body style=\"margin:0\"><input type=\"text\" name=\"user\" style=\"width:300px;height:30px\">"
                 "<p style=\"margin-top:100px\">正文</p></body></html>");
  platform::desktop::Pump();
  HWND browser = view->GetBrowserWindow()->m_hWnd;
  auto click = [&](int x, int y) {
    ::SendMessage(browser, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessage(browser, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    platform::desktop::Pump();
  };
  // The message is built by hand and passed straight to PreTranslateMessage. The same one is used
  // after both clicks, so the different answers can come only from where the click put the focus.
  // TRUE means that the message was handled and must not go on to the browser.
  MSG typed{browser, WM_CHAR, 'a', 0};
  click(10, 10);
  EXPECT_FALSE(view->PreTranslateMessage(&typed)) << "the field takes the character";
  click(10, 200);
  EXPECT_TRUE(view->PreTranslateMessage(&typed)) << "elsewhere the character is the terminal's";
  MSG right{browser, WM_RBUTTONDOWN, 0, 0};
  EXPECT_TRUE(view->PreTranslateMessage(&right)) << "no context menu in a hosted page";
  host.DestroyWindow();
}

}  // namespace

namespace {

std::vector<CString> TreeTexts(CTreeCtrl& tree) {
  std::vector<CString> texts;
  // Walks the siblings of the first root item and doesn't go down into folders, so an opened
  // folder's contents would not show up here.
  for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item)) texts.push_back(tree.GetItemText(item));
  return texts;
}

TEST_F(HtmlCommandTest, TheFavouritesDialogListsFoldersThenShortcutsByNameAndTheHistoryNewestFirst) {
  const CString folder = GetSpecialPath(SF_SETTING) + "Favorites\\";
  // "b" is created before "A", so the order expected below cannot be just the order of creation.
  for (const char* sub : {"b", "A"}) CreatePathFolders(folder + sub + "\\", TRUE);
  const std::string shortcut = "[InternetShortcut]\r\nURL=http://x/\r\n";
  ASSERT_TRUE(WriteFileWhole(folder + "x.url", shortcut.data(), shortcut.size()));
  ASSERT_TRUE(WriteFileWhole(folder + "A\\inner.URL", shortcut.data(), shortcut.size()));
  RecordBrowseHistory("http://old/", "旧");
  RecordBrowseHistory("http://new/", "");
  CQvDialogFavHis* dialog = ShowFavouritesDialog(nullptr, folder);
  ASSERT_NE(dialog, nullptr);
  CQvDirTreeCtrl& tree = dialog->GetTree();
  // Shortcuts are shown without their extension, and "x" stands after both folders.
  EXPECT_EQ(TreeTexts(tree), (std::vector<CString>{"A", "b", "x"}));
  HTREEITEM a = tree.GetRootItem();
  EXPECT_TRUE(tree.ItemHasChildren(a)) << "a folder with a shortcut can be opened";
  EXPECT_FALSE(tree.ItemHasChildren(tree.GetNextSiblingItem(a))) << "an empty folder cannot";
  HTREEITEM x = tree.GetNextSiblingItem(tree.GetNextSiblingItem(a));
  // The item's text has lost ".url", but its path must still have it, or the shortcut could not be
  // read from the tree.
  EXPECT_EQ(tree.GetFullPath(x), folder + "x.url");
  EXPECT_EQ(GetShortcutUrl(tree.GetFullPath(x)), CString("http://x/"));
  // The children are looked up after the folder is expanded. The file's extension is in capitals,
  // "inner.URL", and must still be recognised and cut from the text.
  tree.ExpandFolder(a);
  platform::desktop::Pump();
  HTREEITEM inner = tree.GetChildItem(a);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(tree.GetItemText(inner), CString("inner"));
  // The high word of the parameter is zero, which is BN_CLICKED, so this has the same effect as
  // pressing the button. The same tree is then filled with the history.
  dialog->SendMessage(WM_COMMAND, IDC_FAV_SHOW_HISTORY, 0);
  EXPECT_EQ(TreeTexts(tree), (std::vector<CString>{"http://new/", "旧"})) << "a title-less entry shows its address";
  dialog->DestroyWindow();
  platform::desktop::Pump();
}

}  // namespace

namespace {

// A dialog-like host: answers clicks from a list and hears of completed documents.
class ClickHost : public CWnd, public CHtmlCommandHost {
 public:
  std::vector<CString> clicks;
  std::vector<CString> express, addUser;
  int completed = 0;
  CString refuse;  // the address answered nonzero
  int RunExpressCommand(LPCSTR parameter) override {
    express.push_back(parameter);
    return 0;
  }
  void RunAddUserCommand(LPCSTR parameter) override { addUser.push_back(parameter); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgHtmlClickUrl) {
      // A completed document comes as the same message with its own id in both parameters. This
      // must be tested first, because lParam is then a number and not a pointer to an address.
      if (wParam == g_nMsgHtmlClickUrl && (UINT)lParam == g_nMsgHtmlClickUrl) {
        ++completed;
        return 0;
      }
      const CString url = reinterpret_cast<LPCSTR>(lParam);
      clicks.push_back(url);
      // A nonzero answer makes the view cancel the navigation; zero lets it go on to its own
      // handling of commands.
      return url == refuse ? 1 : 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(HtmlCommandTest, AHostHearsClicksOtherThanItsStartAddressAndTheViewRunsItsCommands) {
  ClickHost host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
  auto* view = new CQvHtmlView;
  // Host and start address are set before the window is created and the first page is loaded,
  // since that first navigation already has to be compared with them.
  view->m_pHost = &host;
  view->m_strStartUrl = "about:blank";
  ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host, 1, nullptr));
  view->OnInitialUpdate();
  platform::desktop::Pump();
  EXPECT_TRUE(host.clicks.empty()) << "the start address asks nobody";
  struct Case {
    const char* url;
    BOOL cancelled;
  } const cases[] = {
      {"ABOUT:BLANK", FALSE},  // the start address in other letters
      {"http://h/refused.htm", TRUE},
      {"http://h/x.htm?TevExpressCommandAB", TRUE},
      {"http://h/f.htm?TevAddUsrCommand=1&user=a&password=b", TRUE},
      {"http://h/f.htm?TevDownIndexCommand=&x", TRUE},
      {"http://h/plain.htm", FALSE},
  };
  host.refuse = "http://h/refused.htm";
  for (const Case& c : cases) {
    CByteArray post;
    // Reset for every case, so TRUE can come only from the call below and not from the case
    // before.
    BOOL cancel = FALSE;
    view->OnBeforeNavigate2(c.url, 0, nullptr, post, nullptr, &cancel);
    EXPECT_EQ(cancel, c.cancelled) << c.url;
  }
  // Six addresses were tried and one was the start address. The three commands are among the five:
  // the host is asked first, and its zero answer lets the view run them and cancel the navigation.
  EXPECT_EQ(host.clicks.size(), 5u) << "every address but the start one was offered to the host";
  ASSERT_EQ(host.express.size(), 1u);
  // The express parameter arrives without the command's name and still in its letters, while the
  // add-user parameter below keeps everything from its name onwards.
  EXPECT_EQ(host.express[0], CString("AB"));
  ASSERT_EQ(host.addUser.size(), 1u);
  EXPECT_EQ(host.addUser[0], CString("TevAddUsrCommand=1&user=a&password=b"));
  view->LoadHtml("<p>x</p>");
  for (int i = 0; i < 100 && host.completed == 0; ++i) platform::desktop::Pump();
  EXPECT_GT(host.completed, 0) << "a completed document is announced with the message's own id";
  host.DestroyWindow();
}

}  // namespace
