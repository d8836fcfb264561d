// The "信息树浏览" page with its embedded information browser, and the information tree's own
// requests: the stock query of a kind-7 item and the list request of the selected item.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/DlgToolBarInfoTree.h"
#include "companions/RecvSend/CommNotice.h"
#include "companions/RecvSend/PacketTypes.h"
#include "display/Desktop.h"
#include "foundation/FileRoutines.h"
#include "foundation/InfoPaths.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "foundation/InfoRecords.h"
#include "foundation/RequesterIds.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "info/browse/InfoPageView.h"
#include "info/web/InfoTreeDisp.h"
#include "info/web/NewsTreeCtrl.h"
#include "market/tests/MarketFixture.h"

namespace {

class InfoTreePageTest : public MarketTest {
 protected:
  void SetUp() override {
    MarketTest::SetUp();
    ASSERT_TRUE(m_host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0));
  }
  void TearDown() override {
    if (::IsWindow(m_host.m_hWnd)) m_host.DestroyWindow();
    platform::desktop::Pump();
    MarketTest::TearDown();
  }
  // The information tree page in the host window, after its first initial update; null when it
  // could not be made.
  CInfoTreeDisp* OpenPage() {
    auto* page = new CInfoTreeDisp;
    if (!page->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 480, 360), &m_host, 1, nullptr)) {
      delete page;  // a window never made does not delete its object
      return nullptr;
    }
    page->OnInitialUpdate();
    return page;
  }
  CWnd m_host;
};

TEST_F(InfoTreePageTest, ThePageEmbedsOneBrowserFormThatFillsItAndGoesWithIt) {
  CInfoTreeDisp* page = OpenPage();
  ASSERT_NE(page, nullptr);
  CDlgZarnetDataBrowse* browser = page->GetBrowser();
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->IsPageForm());
  EXPECT_EQ(browser->GetParent(), page);
  EXPECT_EQ(browser->m_pOwnerPage, page);
  EXPECT_EQ(browser->GetStyle() & WS_CHILD, (DWORD)WS_CHILD);
  page->OnInitialUpdate();
  EXPECT_EQ(page->GetBrowser(), browser) << "a second initial update makes no second browser";
  CRect client, placed;
  page->GetClientRect(&client);
  browser->GetWindowRect(&placed);
  page->ScreenToClient(&placed);
  EXPECT_EQ(placed, client);
  page->MoveWindow(0, 0, 300, 200);
  page->GetClientRect(&client);
  browser->GetWindowRect(&placed);
  page->ScreenToClient(&placed);
  EXPECT_EQ(placed, client) << "the form follows the page's size";
  // The text view's Back asks the form whether it is the page's: the page form answers, the
  // floating browser does not (it closes instead).
  EXPECT_EQ(browser->SendMessage(WM_USER + 10, IDD_INFO_BROWSER_FORM, 0), (LRESULT)IDD_INFO_BROWSER_FORM);
  const HWND form = browser->m_hWnd;
  page->DestroyWindow();
  EXPECT_FALSE(::IsWindow(form));
}

// No station sends this page a tree of its own: until a list comes the empty page says so in words
// and names where the station's columns are; a list shown takes the words away.
TEST_F(InfoTreePageTest, TheEmptyPageSaysWhyAndAListReplacesTheWords) {
  CInfoTreeDisp* page = OpenPage();
  ASSERT_NE(page, nullptr);
  CDlgZarnetDataBrowse* browser = page->GetBrowser();
  ASSERT_NE(browser, nullptr);
  ASSERT_NE(browser->GetPageView(), nullptr);
  BOOL html = TRUE;
  CString words = browser->GetPageView()->GetPageText(&html);
  EXPECT_FALSE(html);
  EXPECT_NE(words.Find("没有为本页发来信息树"), -1) << (LPCSTR)words;
  EXPECT_NE(words.Find("“资讯”菜单"), -1) << (LPCSTR)words;

  std::vector<BYTE> record(256, 0);
  auto* title = reinterpret_cast<InfoTitle*>(record.data());
  std::strcpy(title->szTitle, "交易所公告");
  CPtrArray titles;
  titles.Add(title);
  InfoListSource list;
  list.sourceName = "公告";
  list.titles = &titles;
  list.mode = INFO_MODE_QUIET;
  browser->ShowInfoList(list);
  EXPECT_EQ(browser->GetTitleList().GetItemCount(), 1);
  EXPECT_EQ(browser->GetPageView()->GetPageText(nullptr).Find("没有为本页发来信息树"), -1);
  page->DestroyWindow();
}

TEST_F(InfoTreePageTest, AStockQueryNamesItsItemAndTravelsOnTheQuotesConnection) {
  NewsTreeItem record;
  record.kind = NEWS_ITEM_QUERY;
  record.name = "市盈率<20";
  record.parameter = 0x01020304;
  WORD length = 0;
  BYTE* packet = CNewsTreeCtrl::BuildItemQuery(&record, 0x37, &length);
  ASSERT_NE(packet, nullptr);
  const size_t text = std::strlen("市盈率<20");
  // 20 bytes of head and count, then 8-byte units holding value, length, text and a zero.
  const size_t units = (text + 9 + 7) / 8;
  EXPECT_EQ(length, 20 + 8 * units);
  WORD type = 0;
  DWORD requester = 0, value = 0, textLength = 0;
  std::memcpy(&type, packet, 2);
  std::memcpy(&requester, packet + 4, 4);
  std::memcpy(&value, packet + 20, 4);
  std::memcpy(&textLength, packet + 24, 4);
  EXPECT_EQ(type, 0x0506);
  EXPECT_EQ(packet[2], 0x37);
  EXPECT_EQ(FindRequester(requester), &record) << "the answer finds the item it asked for";
  EXPECT_EQ(value, 0x01020304u);
  EXPECT_EQ(textLength, text);
  EXPECT_EQ(std::string((const char*)packet + 28, text), "市盈率<20");
  delete[] packet;
  EXPECT_EQ(CNewsTreeCtrl::BuildItemQuery(nullptr, 1, &length), nullptr);
  EXPECT_EQ(length, 0);
}

TEST_F(InfoTreePageTest, TheSelectedItemAsksOnlyWhenItIsAListAndAPageIsOpen) {
  auto* tree = new CNewsTreeCtrl;
  ASSERT_TRUE(tree->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &m_host, 7));
  HTREEITEM item = tree->InsertUniqueItem("资讯", "公告", NEWS_ITEM_LIST, "公司-公告", FALSE);
  ASSERT_NE(item, nullptr);
  WORD length = 99;
  void* stock = nullptr;
  EXPECT_EQ(tree->MakeItemRequest(&stock, 5, &length), nullptr) << "nothing selected and nothing remembered";
  EXPECT_EQ(length, 0);
  tree->SelectItem(item);
  length = 99;
  EXPECT_EQ(tree->MakeItemRequest(&stock, 5, &length), nullptr) << "no page frame to ask for";
  EXPECT_EQ(length, 0);
  tree->DestroyWindow();
  delete tree;
}

// The information tree bar's "资讯" page is the information tree control: its leaves carry the
// records that say what opening them does, and a rebuild on a new tree file frees the old ones.
TEST_F(InfoTreePageTest, TheInfoBarsTreeIsTheInformationTreeWithItsRecords) {
  struct Binding {
    Binding() { BindNewsTreeToInfoBar(TRUE); }
    ~Binding() { BindNewsTreeToInfoBar(FALSE); }
  } binding;
  const std::string file = "[公司-研究]\r\n报告=r1;url\r\n无类型=m2;\r\n坏值=nosemicolon\r\n[公司]\r\n公告=a1;info\r\n";
  ASSERT_TRUE(WriteFileWhole(GetSpecialPath(SF_SETTING) + "InfoTree.ini", file.data(), file.size()));
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "info", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 400)));
  CMapWordToPtr bars(10);
  CDlgToolBarInfoTree* bar = CDlgToolBarInfoTree::CreateInfoTreeBar(frame, &bars);
  ASSERT_NE(bar, nullptr);
  auto* tree = dynamic_cast<CNewsTreeCtrl*>(bar->GetInfoTree());
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->m_nMode, 3);
  const struct {
    const char* text;
    BYTE kind;
    const char* name;
  } leaves[] = {{"报告", NEWS_ITEM_PAGE, "r1"}, {"无类型", NEWS_ITEM_BROWSER, "m2"}, {"公告", NEWS_ITEM_LIST, "a1"}};
  auto check = [&] {
    for (const auto& leaf : leaves) {
      NewsTreeItem* record = tree->GetRecord(tree->FindChildItem(leaf.text, nullptr));
      ASSERT_NE(record, nullptr) << leaf.text;
      EXPECT_EQ(record->kind, leaf.kind) << leaf.text;
      EXPECT_EQ(record->name, CString(leaf.name)) << leaf.text;
    }
    EXPECT_EQ(tree->FindChildItem("坏值", nullptr), nullptr);
  };
  check();
  ASSERT_NE(bar->AddTreeItem("", "收藏一", 4, "t1", ""), nullptr);
  // An entry another window adds carries the tree's own record, so that opening it shows what it
  // names: a result file's records for kind 5, the list it names for the others.
  ASSERT_NE(bar->AddTreeItem("我的检索", "结果一", NEWS_ITEM_FAVOURITES, "C:\\search\\结果一.fav", ""), nullptr);
  {
    NewsTreeItem* added = tree->GetRecord(tree->FindChildItem("收藏一", nullptr));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->kind, NEWS_ITEM_LIST);
    EXPECT_EQ(added->name, CString("t1"));
    NewsTreeItem* result = tree->GetRecord(tree->FindChildItem("结果一", nullptr));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->kind, NEWS_ITEM_FAVOURITES);
    EXPECT_EQ(result->section, CString("C:\\search\\结果一.fav"));
    HTREEITEM folder = tree->FindChildItem("我的检索", nullptr);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(tree->GetParentItem(tree->FindChildItem("结果一", nullptr)), folder);
    bar->DeleteTreeItem("我的检索", "结果一");
    EXPECT_EQ(tree->FindChildItem("结果一", nullptr), nullptr);
  }
  // A complete tree-file notice rebuilds the tree; the user's folder stays.
  BYTE answer[64] = {};
  const WORD type = PACKET_FILE;
  std::memcpy(answer, &type, 2);
  CommNotice notice{};
  notice.nStage = 4;
  notice.pData = answer;
  notice.nReceived = sizeof answer;
  bar->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  check();
  EXPECT_NE(tree->FindChildItem("收藏一", nullptr), nullptr);
  bar->DestroyWindow();
  delete bar;
  frame->DestroyWindow();
  platform::desktop::Pump();
}

// A browser form of a page polls for its special list under its own requester: the answer shows
// in the form itself, and no floating browser is opened for it.
TEST_F(InfoTreePageTest, TheFormsOwnListAnswerShowsInTheForm) {
  CInfoTreeDisp* page = OpenPage();
  ASSERT_NE(page, nullptr);
  CDlgZarnetDataBrowse* form = page->GetBrowser();
  ASSERT_NE(form, nullptr);
  const char* titles[] = {"第一条", "第二条", "第三条"};
  constexpr int kCount = 3;
  std::vector<BYTE> answer(sizeof(InfoRequest) + kCount * sizeof(InfoItem), 0);
  const WORD type = 0x0502;
  const DWORD requester = GetRequesterId(form);
  std::memcpy(answer.data(), &type, 2);
  std::memcpy(answer.data() + 4, &requester, 4);
  const CString link = BuildInfoLink("%s特色资讯路径", "资讯", "公告", "InfoTree.ini");
  std::memcpy(answer.data() + 32, (LPCSTR)link, link.GetLength());
  const int listSize = kCount * (int)sizeof(InfoItem);
  std::memcpy(answer.data() + 416, &listSize, 4);
  for (int i = 0; i < kCount; ++i) {
    InfoItem item{};
    item.nDate = 20261216;
    item.nKey2 = i + 1;
    std::strcpy(item.szTitle, titles[i]);
    std::memcpy(answer.data() + sizeof(InfoRequest) + i * sizeof(InfoItem), &item, sizeof item);
  }
  CommNotice notice{};
  notice.nStage = 4;
  notice.pData = answer.data();
  notice.nReceived = (int)answer.size();
  EXPECT_TRUE(DispatchToInfoBrowser(&notice, 0));
  EXPECT_EQ(form->GetTitleList().GetItemCount(), kCount);
  EXPECT_EQ(GetInfoBrowser(), nullptr) << "the floating browser stays closed";
  // Another requester's list is not the form's.
  const DWORD stranger = requester + 1000;
  std::memcpy(answer.data() + 4, &stranger, 4);
  EXPECT_FALSE(DispatchToInfoBrowser(&notice, 0));
  page->DestroyWindow();
  // A form that is gone takes nothing.
  std::memcpy(answer.data() + 4, &requester, 4);
  EXPECT_FALSE(DispatchToInfoBrowser(&notice, 0));
  EXPECT_EQ(GetInfoBrowser(), nullptr);
}

}  // namespace
