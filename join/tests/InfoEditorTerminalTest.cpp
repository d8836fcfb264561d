// An item's whole road against the information station, as a user takes it: 资讯 > 发表地雷 from
// the menu bar, the item typed into the editor with the keys, its words made bold, a picture and a
// 3x3 table with a merged cell put in with the toolbar, published with an attachment, reviewed in
// the maintenance dialog (审核界面), and read back through the information menu's column with the
// same text and structure as the station stored it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "info/browse/InfoPageView.h"
#include "display/Desktop.h"
#include "info/editor/HtmlDocument.h"
#include "info/editor/HtmlEditor.h"
#include "info/editor/HtmlEditorPane.h"
#include "info/editor/HtmlText.h"
#include "info/editor/HyperProperties.h"
#include "info/editor/InfoModify.h"
#include "info/web/InfoSend.h"
#include "join/tests/InfoStationTerminalTest.h"
#include "join/tests/TrackedMenuChooser.h"
#include "resources/Resource.h"
#include "win32/web/HtmlDocument.h"
#include "win32/web/HtmlMarkup.h"

namespace {

// The item as its author writes it, through the editor's document: a heading, a paragraph with
// bold text, a 3x3 table whose first row has a cell merged over two columns, and a picture.
CString WriteItemInEditorDocument() {
  using platform::web::HtmlDocument;
  using platform::web::HtmlNode;
  HtmlDocument* layer = HtmlDocument::Create();
  CHtmlDocument document;
  document.Attach(layer, nullptr);
  HtmlNode* body = layer->Body();
  auto add = [&](HtmlNode* parent, const char* tag, const char* text) {
    HtmlNode* element = layer->CreateElement(HtmlWide(tag));
    HtmlNode* placed = parent->AppendChild(element);
    if (text && *text) {
      HtmlNode* words = layer->CreateTextNode(HtmlWide(text));
      placed->AppendChild(words);
      words->Release();
    }
    element->Release();
    return placed;
  };
  add(body, "H1", "午后市场观察");
  HtmlNode* paragraph = add(body, "P", "成交");
  add(paragraph, "B", "温和放大");
  HtmlNode* tail = layer->CreateTextNode(HtmlWide("，券商走强。"));
  paragraph->AppendChild(tail);
  tail->Release();
  HtmlNode* table = add(body, "TABLE", nullptr);
  table->SetAttribute(L"border", L"1");
  static const char* const kCells[3][3] = {{"合并", "c", nullptr}, {"a", "b", "c"}, {"1", "2", "3"}};
  for (long r = 0; r < 3; ++r) {
    HtmlNode* row = table->InsertRow(-1);
    for (int c = 0; c < 3 && kCells[r][c]; ++c) {
      HtmlNode* cell = row->InsertCell(-1);
      cell->SetInnerText(HtmlWide(kCells[r][c]));
      if (r == 0 && c == 0) cell->SetAttribute(L"colSpan", L"2");
    }
  }
  HtmlNode* picture = add(add(body, "P", nullptr), "IMG", nullptr);
  picture->SetAttribute(L"src", L"http://127.0.0.1/chart.gif");
  return document.GetHtml();
}

// The outline of a piece of HTML, read with a plain scan: each element as "<name" with its
// colspan, each run of text with its spaces collapsed. Document wrappers are left out.
std::vector<std::string> Outline(const std::string& html) {
  std::vector<std::string> out;
  std::string text;
  auto flush = [&] {
    std::string collapsed;
    for (char c : text) {
      if (std::isspace((unsigned char)c)) {
        if (!collapsed.empty() && collapsed.back() != ' ') collapsed += ' ';
      } else {
        collapsed += c;
      }
    }
    while (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
    if (!collapsed.empty()) out.push_back(collapsed);
    text.clear();
  };
  for (size_t i = 0; i < html.size();) {
    if (html[i] != '<') {
      text += html[i++];
      continue;
    }
    flush();
    const size_t end = html.find('>', i);
    if (end == std::string::npos) break;
    std::string tag = html.substr(i + 1, end - i - 1);
    i = end + 1;
    for (char& c : tag) c = (char)std::tolower((unsigned char)c);
    if (tag.empty() || tag[0] == '!' || tag[0] == '/') continue;
    const std::string name = tag.substr(0, tag.find_first_of(" \t\r\n/"));
    if (name == "html" || name == "head" || name == "body" || name == "meta" || name == "title" || name == "tbody") continue;
    std::string item = "<" + name;
    const size_t span = tag.find("colspan=");
    if (span != std::string::npos) item += " colspan=" + tag.substr(span + 8, tag.find_first_of(" >", span + 8) - span - 8);
    if (name == "img") item += tag.find("chart.gif") != std::string::npos ? " chart.gif" : " ?";
    out.push_back(item);
  }
  flush();
  for (std::string& s : out) {
    // Quotes around attribute values are a matter of writing, not of structure.
    std::string plain;
    for (char c : s)
      if (c != '"') plain += c;
    s = plain;
  }
  return out;
}

class InfoEditorTerminalTest : public terminal_testing::InfoStationTerminalTest {
 protected:
  void StartAll() {
    // The station's reviewed items of category 1 as a column of the information menu.
    WriteProfileStringValue("财经资讯", "资讯发布", "1\\1;1\\%s;html", folder.Windows("Setting\\InfoTree.ini").c_str());
    StartStations();
    if (HasFatalFailure()) return;
    const CString ini = CString(folder.Windows("Setting\\Merowlind.ini").c_str());
    WriteProfileStringValue("UserData", "InfoRights", "10000000", ini);
    WriteProfileStringValue("UserData", "InfoAuthor", "8", ini);
    WriteProfileStringValue("UserData", "InfoAuthorName", "审核员", ini);
    StartLoggedIn();
  }
  // The station's items as "<id>:<state>:<attachments>".
  std::vector<std::string> StationItems() {
    std::vector<std::string> items;
    const std::string line = info.Control("items", "items ");
    size_t at = line.find(' ', 6);
    while (at != std::string::npos) {
      const size_t next = line.find(' ', at + 1);
      items.push_back(line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
      at = next;
    }
    return items;
  }
  // The station's stored body of an item, from its first tag on (the attachment entries before it
  // are not HTML).
  std::string StationBody(int id) {
    const std::string line = info.Control("body " + std::to_string(id), "body ");
    const size_t at = line.find(' ', 5);
    std::string bytes;
    for (size_t i = at == std::string::npos ? line.size() : at + 1; i + 1 < line.size(); i += 2)
      bytes += (char)std::stoi(line.substr(i, 2), nullptr, 16);
    // The attachments' entries follow the document.
    const size_t tag = bytes.find('<'), end = bytes.find("</HTML>");
    if (tag == std::string::npos) return std::string();
    return bytes.substr(tag, end == std::string::npos ? std::string::npos : end + 7 - tag);
  }

  // The station's notice of this login comes a second after it, in the middle of the screen and
  // over the dialog: the user waits for it and closes it before typing (a click there would land
  // in the notice, and the typing with it).
  void CloseTheNoticeOverTheDialog() {
    WaitFor([] {
      const HWND notice = ::FindWindow(nullptr, "提示：");
      return notice && ::IsWindowVisible(notice);
    }, 2000);
    DismissPrompt();
    // The window the notice's thread activated takes its focus only when this thread has handled
    // the activation: a click before that would lose the focus to it.
    WaitFor([] { return ::GetActiveWindow() && ::GetFocus(); }, 2000);
    Settle();
  }
  // A click into an editor, as a user clicks again when the first click came before the window
  // activated by the notice's thread took the focus: typing goes where the caret shows.
  void ClickInto(CWnd* window) {
    auto focusedInside = [&] {
      const HWND focus = ::GetFocus();
      return focus && (focus == window->m_hWnd || ::IsChild(window->m_hWnd, focus));
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
      ClickOn(window);
      if (WaitFor(focusedInside, 500)) return;
    }
    ADD_FAILURE() << "the editor never took the focus from a click";
  }
  // A click on a window's control, as the mouse gives it.
  void ClickOn(CWnd* window) {
    CRect rc;
    window->GetClientRect(&rc);
    platform::desktop::ClickClient(window->m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
    Settle();
  }
  // A click on a toolbar button; a menu it opens is chosen from by `entry`. The bar's menus tell
  // their owner nothing while they wait: the menu loop's message filter sees them, woken by a timer.
  void ClickButton(CHyperToolBar& bar, UINT id, const char* entry = nullptr) {
    HHOOK hook = nullptr;
    if (entry) {
      terminal_testing::g_chooseInMenu = entry;
      s_menuChosen = false;
      hook = ::SetWindowsHookEx(WH_MSGFILTER, MenuFilter, nullptr, ::GetCurrentThreadId());
      bar.SetTimer(0x7E57, 20, nullptr);
    }
    CRect rc;
    bar.GetItemRect(bar.CommandToIndex(id), rc);
    platform::desktop::ClickClient(bar.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
    Settle();
    if (entry) {
      bar.KillTimer(0x7E57);
      ::UnhookWindowsHookEx(hook);
      EXPECT_TRUE(s_menuChosen) << entry;
    }
  }
  static LRESULT CALLBACK MenuFilter(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_MENU && !s_menuChosen) {
      if (HWND popup = ::FindWindow("#32768", nullptr)) {
        s_menuChosen = true;
        terminal_testing::ChooseInTrackedMenu(popup);
      }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline bool s_menuChosen = false;
  void Type(const char* utf8) {
    platform::desktop::TypeText(std::string_view(utf8));
    Settle();
  }
  // Each key is taken before the next comes (Shift is read as the key arrives).
  void Press(UINT vk, int times = 1, bool shift = false) {
    if (shift) {
      platform::desktop::KeyDown(VK_SHIFT);
      Settle();
    }
    for (int i = 0; i < times; ++i) {
      platform::desktop::PressKey(vk);
      Settle();
    }
    if (shift) platform::desktop::KeyUp(VK_SHIFT);
    Settle();
  }

  // 审核界面, opened by `open`: the reviewer's dialog lists the item, shows its body with the
  // published outline and fetches its attachment.
  CInfoModify* OpenReviewOfTheItem(const std::function<void()>& open, const std::vector<std::string>& outline) {
    open();
    CInfoModify* modify = GetInfoModifyDialog();
    EXPECT_NE(modify, nullptr) << "the maintenance dialog did not open";
    if (!modify) return nullptr;
    modify->messageHook = [](const CString&, UINT) { return IDYES; };
    EXPECT_TRUE(WaitFor([&] {
      return modify->ShownEntry() && modify->Attachments().size() == 1 && modify->Attachments()[0]->IsDownloaded() &&
             !modify->IsDownloadingAll();
    })) << "the item and its attachment never came: categories "
        << modify->SendDlgItemMessage(IDC_MOD_CATEGORY, CB_GETCOUNT) << ", entries " << modify->Entries().size()
        << ", shown " << (modify->ShownEntry() != nullptr) << ", attachments " << modify->Attachments().size();
    EXPECT_EQ(Outline((LPCSTR)modify->GetBodyHtml()), outline);
    Settle();
    Shot("maintenance-dialog");
    return modify;
  }
  // The item's page in the information browser, with the published outline.
  void ExpectTheItemReadIn(CDlgZarnetDataBrowse* browser, const std::vector<std::string>& outline) {
    ASSERT_TRUE(WaitFor([&] {
      BOOL html = FALSE;
      return browser->GetPageView() && browser->GetPageView()->GetPageText(&html).Find("<TABLE") >= 0;
    })) << "the item's text never came";
    BOOL html = FALSE;
    const std::string read = (LPCSTR)browser->GetPageView()->GetPageText(&html);
    EXPECT_EQ(Outline(read), outline) << read;
  }
  // 审核发布 on the listed item, through `review`: the submitted item is voided by a reviewed copy
  // that carries the attachment.
  void ExpectReviewedCopy(CInfoModify* modify, const std::function<void()>& review) {
    modify->ItemList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    review();
    ASSERT_TRUE(WaitFor([&] { return StationItems().size() == 2; })) << "no reviewed copy reached the station";
    const std::vector<std::string> items = StationItems();
    EXPECT_EQ(items[0], "1001:5:1") << "the submitted item is voided by its reviewed copy";
    EXPECT_EQ(items[1], "1002:1:1") << "the copy is reviewed and carries the attachment";
    Settle();
    Shot("maintenance-reviewed");
  }
};

// The caret's table cell in the editor's document as (row, column), or (-1, -1) outside a table.
std::pair<long, long> CaretCell(CHtmlEditor* editor) {
  platform::web::HtmlDocument* doc = editor->Document().GetDocument();
  for (platform::web::HtmlNode* n = doc ? doc->Focus().node : nullptr; n; n = n->ParentNode())
    if (n->IsElement() && n->Is(L"TD") && n->ParentNode()) return {n->ParentNode()->RowIndex(), n->CellIndex()};
  return {-1, -1};
}

int Count(const std::vector<std::string>& outline, const std::string& part) {
  return (int)std::count(outline.begin(), outline.end(), part);
}

TEST(InfoEditorOutlineTest, TheOutlineSeesStructureNotSpelling) {
  EXPECT_EQ(Outline("<p>a <b>b</b></p>"), Outline("<P>a\r\n<B>b</B></P>"));
  EXPECT_NE(Outline("<p>a <b>b</b></p>"), Outline("<p>a b</p>"));
  EXPECT_NE(Outline("<td colspan=2>x</td>"), Outline("<td>x</td>"));
  EXPECT_EQ(Outline("<HTML><BODY><td colSpan=\"2\">x</td></BODY></HTML>"), Outline("<td colspan=2>x</td>"));
}

TEST_F(InfoEditorTerminalTest, AnItemTypedInTheEditorIsPublishedReviewedAndReadThroughTheMenu) {
  StartAll();
  ASSERT_FALSE(HasFatalFailure());
  modals.step = [](HWND modal, const std::string& caption, int visit) {
    if (visit > 0) return false;
    if (caption == "表格属性") {
      ::SetDlgItemText(modal, IDC_TABLE_ROWS, "3");
      ::SetDlgItemText(modal, IDC_TABLE_COLUMNS, "3");
    } else if (caption == "图片") {
      ::SetDlgItemText(modal, 1001, "http://127.0.0.1/chart.gif");
    } else {
      return false;
    }
    ::SendMessage(modal, WM_COMMAND, IDOK, 0);
    return true;
  };
  // 资讯 > 发表地雷: the publishing dialog with its editor and toolbar.
  ASSERT_TRUE(ChooseMenuEntry("资讯(&I)", "发表地雷"));
  CInfoSend* send = GetLastInfoSend();
  ASSERT_NE(send, nullptr);
  auto* pane = dynamic_cast<CHtmlEditorPane*>(send->EditorPane());
  ASSERT_NE(pane, nullptr) << "no HTML editor in the publishing dialog";
  ASSERT_TRUE(WaitFor([&] { return pane->IsReady() != 0; }));
  CHtmlEditor* editor = pane->Editor();
  CHyperToolBar& bar = pane->ToolBar();
  CWnd* view = editor->GetBrowserWindow();
  ASSERT_NE(view, nullptr);

  send->SetDlgItemText(IDC_SEND_TITLE, "午后市场观察");

  // The text typed, its middle words chosen with Shift and the arrows and made bold.
  CloseTheNoticeOverTheDialog();
  ClickInto(view);
  Type("Volume rose strongly, brokers led.");
  Press(VK_HOME);
  Press(VK_RIGHT, 12);
  Press(VK_RIGHT, 8, true);
  ClickButton(bar, ID_HYPER_BOLD);
  EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONCHECKED, ID_HYPER_BOLD)) << "the bold button shows the bold words";
  Press(VK_END);
  Press(VK_RETURN);
  // A picture from the image button's address box, then a table of 3x3 from the table menu.
  ClickButton(bar, ID_HYPER_IMAGE);
  Press(VK_RETURN);
  ClickButton(bar, ID_HYPER_TABLE_MENU, "插入表格\tCtrl + T");
  // Up the laid-out lines into the table's first row, and left to its first cell.
  // Outside the table the caret goes toward it (up from below, down from above).
  auto toFirstCell = [&](UINT outside) {
    for (int i = 0; i < 12 && CaretCell(editor) != std::make_pair(0L, 0L); ++i) {
      const long row = CaretCell(editor).first;
      Press(row < 0 ? outside : row > 0 ? VK_UP : VK_LEFT);
    }
    return CaretCell(editor) == std::make_pair(0L, 0L);
  };
  ASSERT_TRUE(toFirstCell(VK_UP)) << (LPCSTR)editor->Document().GetHtml();
  // The first cell merged with the next from the table menu.
  ClickButton(bar, ID_HYPER_TABLE_MENU, "合并单元格");
  ASSERT_TRUE(toFirstCell(VK_DOWN)) << (LPCSTR)editor->Document().GetHtml();
  // Tab goes from cell to cell.
  const char* const cells[] = {"merged", "c", "a", "b", "c", "1", "2", "3"};
  for (size_t i = 0; i < std::size(cells); ++i) {
    if (i > 0) Press(VK_TAB);
    Type(cells[i]);
  }
  EXPECT_TRUE(modals.met.size() >= 2 && modals.Captions()[0] == "图片" && modals.Captions()[1] == "表格属性")
      << modals.Captions().size();
  for (const auto& modal : modals.met) EXPECT_NE(modal.caption, "Error") << modal.text;
  Settle();
  Shot("editor-typed-item");

  ASSERT_TRUE(send->AddAttachment("note.txt", std::vector<BYTE>{'o', 'k', '!'}));
  Settle();
  // What the editor holds is what is published and what every later step must show again.
  const CString published = send->GetBodyText();
  const std::vector<std::string> outline = Outline((LPCSTR)published);
  ClickOn(send->GetDlgItem(IDC_SEND_SUBMIT));
  ASSERT_TRUE(WaitFor([&] { return !send->IsAwaitingAcknowledgement(); })) << "no acknowledgement";
  std::vector<std::string> items = StationItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0], "1001:0:1");

  // The stored HTML, read with a plain scan: the typed words around the bold ones, the picture,
  // three rows of cells of which the first spans two columns, the cells' words in order.
  const std::string stored = StationBody(1001);
  const std::vector<std::string> parts = Outline(stored);
  EXPECT_EQ(parts, outline) << stored;
  const auto bold = std::find(parts.begin(), parts.end(), "<b");
  ASSERT_NE(bold, parts.end()) << stored;
  ASSERT_TRUE(bold != parts.begin() && bold + 2 < parts.end()) << stored;
  // The space key types plain spaces between words, so the sentence wraps in a reader's page.
  EXPECT_EQ(*(bold - 1), "Volume rose");
  EXPECT_EQ(*(bold + 1), "strongly");
  EXPECT_EQ(*(bold + 2), ", brokers led.");
  EXPECT_EQ(Count(parts, "<img chart.gif"), 1) << stored;
  EXPECT_EQ(Count(parts, "<table"), 1);
  EXPECT_EQ(Count(parts, "<tr"), 3);
  EXPECT_EQ(Count(parts, "<td") + Count(parts, "<td colspan=2"), 8) << stored;
  EXPECT_EQ(Count(parts, "<td colspan=2"), 1) << stored;
  std::vector<std::string> words;
  for (auto at = std::find(parts.begin(), parts.end(), "<table"); at != parts.end(); ++at) {
    if ((*at)[0] == '<') continue;
    std::string word = *at;  // the cell's typed words beside the place holder it was made with
    for (size_t nbsp = word.find("&nbsp;"); nbsp != std::string::npos; nbsp = word.find("&nbsp;")) word.erase(nbsp, 6);
    words.push_back(word);
  }
  EXPECT_EQ(words, std::vector<std::string>(std::begin(cells), std::end(cells))) << stored;

  // 审核界面: the reviewer's dialog lists the item, shows its body and fetches its attachment.
  CInfoModify* modify = OpenReviewOfTheItem([&] { ClickOn(send->GetDlgItem(IDC_SEND_REVIEW)); }, outline);
  ASSERT_NE(modify, nullptr);
  ExpectReviewedCopy(modify, [&] { ClickOn(modify->GetDlgItem(IDC_MOD_REVIEW)); });
  ASSERT_FALSE(HasFatalFailure());

  // 资讯 > 财经资讯 > 资讯发布: the menu's list request goes to the information station, which keeps
  // the published items, and its first item opens in the information browser.
  ASSERT_TRUE(ChooseMenuEntry("资讯(&I)", "资讯发布"));
  ASSERT_TRUE(WaitFor([&] { return GetInfoBrowser() && GetInfoBrowser()->GetPageView(); })) << "no browser opened";
  CDlgZarnetDataBrowse* browser = GetInfoBrowser();
  browser->KillTimer(1025);
  ExpectTheItemReadIn(browser, outline);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(browser->GetTitleList().GetItemCount(), 1) << "only the reviewed copy is for readers";
  Settle();
  Shot("browser-published-item");
}

// The same road with the item built through the editor's document, read back in a browser dialog
// opened on the column.
TEST_F(InfoEditorTerminalTest, AnItemIsPublishedReviewedAndReadBackInTheBrowser) {
  StartAll();
  ASSERT_FALSE(HasFatalFailure());
  // 发表地雷: the author writes the item and sends it with an attachment.
  terminal_testing::ActivePage()->SendMessage(WM_COMMAND, ID_INFO_PUBLISH);
  Settle();
  CInfoSend* send = GetLastInfoSend();
  ASSERT_NE(send, nullptr);
  send->SetDlgItemText(IDC_SEND_TITLE, "午后市场观察");
  const CString written = WriteItemInEditorDocument();
  send->SetBodyText(written);
  ASSERT_TRUE(send->AddAttachment("note.txt", std::vector<BYTE>{'o', 'k', '!'}));
  Settle();
  // What is published is the editor's document (its clean-up may restyle a heading): that is what
  // every later step must show again. What was written is there: the heading's words, the bold
  // words, the merged cell, the picture.
  const CString published = send->GetBodyText();
  const std::vector<std::string> outline = Outline((LPCSTR)published);
  for (const std::string& part : Outline("<b>x</b><td colspan=2>y</td><img src=chart.gif>"))
    if (part[0] == '<') { EXPECT_NE(std::find(outline.begin(), outline.end(), part), outline.end()) << part << "\n" << published; }
  const std::vector<std::string> heading = Outline("午后市场观察");
  EXPECT_NE(std::find(outline.begin(), outline.end(), heading[0]), outline.end()) << published;
  send->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEND_SUBMIT, BN_CLICKED));
  ASSERT_TRUE(WaitFor([&] { return !send->IsAwaitingAcknowledgement(); })) << "no acknowledgement";
  std::vector<std::string> items = StationItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0], "1001:0:1");

  // 审核界面: the reviewer's dialog lists the item, shows its body and fetches its attachment.
  CInfoModify* modify = OpenReviewOfTheItem(
      [&] {
        send->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEND_REVIEW, BN_CLICKED));
        Settle();
      },
      outline);
  ASSERT_NE(modify, nullptr);
  ExpectReviewedCopy(modify, [&] { modify->DoItemCommand(IDC_MOD_REVIEW); });
  ASSERT_FALSE(HasFatalFailure());

  // 资讯发布 (a column of the information menu) in the information browser: the browser asks the
  // information station for the column's list, then for the item.
  CPtrArray none;
  InfoListSource column;
  column.sourceName = "%s特色资讯路径";
  column.sourceFile = "资讯发布";
  column.sourceKey = "财经资讯";
  column.treeFile = "InfoTree.ini";
  column.windowTitle = "资讯发布";
  column.titles = &none;
  CDlgZarnetDataBrowse* browser = ShowInfoBrowserDialog(AfxGetMainWnd(), column);
  ASSERT_NE(browser, nullptr);
  browser->SendMessage(WM_TIMER, 1025);
  ASSERT_TRUE(WaitFor([&] { return GetInfoBrowser() && GetInfoBrowser()->GetTitleList().GetItemCount() > 0; }))
      << "the browser's list never came";
  browser = GetInfoBrowser();
  EXPECT_EQ(browser->GetTitleList().GetItemCount(), 1) << "only the reviewed copy is for readers";
  browser->KillTimer(1025);
  browser->OpenRow(0);
  ExpectTheItemReadIn(browser, outline);
  ASSERT_FALSE(HasFatalFailure());
  Settle();
  Shot("browser-published-item");
}

// What an input method composes (Chinese) comes as double-byte characters through the dialog to the
// editor's page.
TEST_F(InfoEditorTerminalTest, ChineseTypedInThePublishingDialogsEditorLandsWhole) {
  StartAll();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(ChooseMenuEntry("资讯(&I)", "发表地雷"));
  CInfoSend* send = GetLastInfoSend();
  ASSERT_NE(send, nullptr);
  auto* pane = dynamic_cast<CHtmlEditorPane*>(send->EditorPane());
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(WaitFor([&] { return pane->IsReady() != 0; }));
  CHtmlEditor* editor = pane->Editor();
  CloseTheNoticeOverTheDialog();
  ClickInto(editor->GetBrowserWindow());
  platform::desktop::TypeText(u8"券商领涨ok");
  Settle();
  platform::web::HtmlDocument* doc = editor->Document().GetDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_NE(std::wstring::npos, doc->Body()->InnerText().find(L"券商领涨ok"))
      << platform::web::WideToUtf8(doc->Body()->InnerText());
  send->SendMessage(WM_CLOSE);
  Settle();
}

}  // namespace
