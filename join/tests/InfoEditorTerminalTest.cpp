// An item's whole road against the information station: written in the publishing dialog's
// editor (a heading, bold text, a 3x3 table with a merged cell, a picture), published with an
// attachment, reviewed in the maintenance dialog, and read back in the information browser with
// the same text and structure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "info/browse/InfoPageView.h"
#include "info/editor/HtmlDocument.h"
#include "info/editor/HtmlText.h"
#include "info/editor/InfoModify.h"
#include "info/web/InfoSend.h"
#include "join/tests/TerminalTest.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "resources/Resource.h"
#include "testing/ModalWatch.h"
#include "win32/web/HtmlDocument.h"

namespace qs = quoteserver_testing;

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

class InfoEditorTerminalTest : public terminal_testing::TerminalTest {
 protected:
  InfoEditorTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayAfternoon) {}
  platform::ModalWatch modals{platform::ModalWatch::Ending::Ok};

  void TearDown() override {
    if (CDlgZarnetDataBrowse* browser = GetInfoBrowser()) browser->DestroyWindow();
    if (CInfoModify* modify = GetInfoModifyDialog()) modify->DestroyWindow();
    TerminalTest::TearDown();
    info.Stop();
    station.Stop();
  }
  void StartAll() {
    // The station's reviewed items of category 1 as a column of the information menu.
    WriteProfileStringValue("财经资讯", "资讯发布", "1\\1;1\\%s;html", folder.Windows("Setting\\InfoTree.ini").c_str());
    ASSERT_TRUE(qs::StartStationForTerminal(station, terminal_testing::StationTree()));
    info.SetExtraArgs({"--point-terminal", folder.LinuxPath()});
    ASSERT_TRUE(info.Start(terminal_testing::StationTree(), 0, 0, 30000, QV_INFOSERVER_PATH));
    const CString ini = CString(folder.Windows("Setting\\Merowlind.ini").c_str());
    WriteProfileStringValue("UserData", "InfoRights", "10000000", ini);
    WriteProfileStringValue("UserData", "InfoAuthor", "8", ini);
    WriteProfileStringValue("UserData", "InfoAuthorName", "审核员", ini);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); }));
    ASSERT_TRUE(WaitFor([&] { return info.LoginCount(2000) > 0; }, 2000));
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
  qs::QuoteServerProcess station, info;
};

}  // namespace

TEST(InfoEditorOutlineTest, TheOutlineSeesStructureNotSpelling) {
  EXPECT_EQ(Outline("<p>a <b>b</b></p>"), Outline("<P>a\r\n<B>b</B></P>"));
  EXPECT_NE(Outline("<p>a <b>b</b></p>"), Outline("<p>a b</p>"));
  EXPECT_NE(Outline("<td colspan=2>x</td>"), Outline("<td>x</td>"));
  EXPECT_EQ(Outline("<HTML><BODY><td colSpan=\"2\">x</td></BODY></HTML>"), Outline("<td colspan=2>x</td>"));
}

TEST_F(InfoEditorTerminalTest, AnItemIsPublishedReviewedAndReadBackInTheBrowser) {
  StartAll();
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
    if (part[0] == '<') EXPECT_NE(std::find(outline.begin(), outline.end(), part), outline.end()) << part << "\n" << published;
  const std::vector<std::string> heading = Outline("午后市场观察");
  EXPECT_NE(std::find(outline.begin(), outline.end(), heading[0]), outline.end()) << published;
  send->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEND_SUBMIT, BN_CLICKED));
  ASSERT_TRUE(WaitFor([&] { return !send->IsAwaitingAcknowledgement(); })) << "no acknowledgement";
  std::vector<std::string> items = StationItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0], "1001:0:1");

  // 审核界面: the reviewer's dialog lists the item, shows its body and fetches its attachment.
  send->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEND_REVIEW, BN_CLICKED));
  Settle();
  CInfoModify* modify = GetInfoModifyDialog();
  ASSERT_NE(modify, nullptr) << "the maintenance dialog did not open";
  modify->messageHook = [](const CString&, UINT) { return IDYES; };
  ASSERT_TRUE(WaitFor([&] {
    return modify->ShownEntry() && modify->Attachments().size() == 1 && modify->Attachments()[0]->IsDownloaded() &&
           !modify->IsDownloadingAll();
  })) << "the item and its attachment never came: categories "
         << modify->SendDlgItemMessage(IDC_MOD_CATEGORY, CB_GETCOUNT) << ", entries " << modify->Entries().size()
         << ", shown " << (modify->ShownEntry() != nullptr) << ", attachments " << modify->Attachments().size();
  EXPECT_EQ(Outline((LPCSTR)modify->GetBodyHtml()), outline);
  Settle();
  Shot("maintenance-dialog");

  modify->ItemList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  modify->DoItemCommand(IDC_MOD_REVIEW);
  ASSERT_TRUE(WaitFor([&] { return StationItems().size() == 2; })) << "no reviewed copy reached the station";
  items = StationItems();
  EXPECT_EQ(items[0], "1001:5:1") << "the submitted item is voided by its reviewed copy";
  EXPECT_EQ(items[1], "1002:1:1") << "the copy is reviewed and carries the attachment";
  Settle();
  Shot("maintenance-reviewed");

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
  ASSERT_TRUE(WaitFor([&] {
    BOOL html = FALSE;
    return browser->GetPageView() && browser->GetPageView()->GetPageText(&html).Find("<TABLE") >= 0;
  })) << "the item's text never came";
  BOOL html = FALSE;
  const std::string read = (LPCSTR)browser->GetPageView()->GetPageText(&html);
  EXPECT_EQ(Outline(read), outline) << read;
  Settle();
  Shot("browser-published-item");
}
