// The information page's title strip, its requests and answers, the user-defined entries, the
// server menu, the list mode and the keys: what a user of the information page sees and what the
// page asks the servers.
#include <cstring>

#include "PagesFixture.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "foundation/IniAccess.h"
#include "globals/Messages.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "uikit/SettingsListBox.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "pageframe/PageFrameLinks.h"
#include "pageframe/ScopedHostRoles.h"
#include "pages/TitleStrip.h"
#include "pages/ViewInfo.h"

namespace {

CFrameWnd* g_infoFrame = nullptr;
CFrameWnd* InfoFrame() { return g_infoFrame; }

InfoItem Title(int date, int time, const char* title, BYTE big5 = 0) {
  InfoItem item{};
  item.nDate = date;
  item.nKey2 = time;
  strncpy(item.szTitle, title, sizeof item.szTitle - 1);
  strncpy(item.szFileName, "f10\\a.txt", sizeof item.szFileName - 1);
  reinterpret_cast<BYTE*>(&item)[199] = big5;
  return item;
}

class InfoTitlesTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    ASSERT_TRUE(MakeSampleMarkets(3));
    m_stock = FindStock("600000", 0x1101, FIND_CODE | FIND_NO_DEFAULT, FALSE);
    ASSERT_NE(m_stock, nullptr);
    // SrvA is the only information server (the sample has a local one of its own).
    ::DeleteFile(Win("Setting\\infopath.ini").c_str());
    WriteProfileStringValue("SrvA", "上证F10资讯路径", "list/%s.txt;text/%s", Win("Setting\\infopath.ini").c_str());
    SaveInfoServerSelection("SrvA", FALSE);
    GetPageLayerServices().activeFrame = InfoFrame;
  }
  void TearDown() override {
    GetPageLayerServices().activeFrame = nullptr;
    GetPageLayerServices().runInfoProviderSettings = nullptr;
    g_infoFrame = nullptr;
    SaveInfoServerSelection("", FALSE);
    PagesTest::TearDown();
  }
  CViewInfo* MakeInfo() {
    CQvDoc* doc = MakePage(1, RUNTIME_CLASS(CViewInfo), &m_frame);
    g_infoFrame = m_frame;
    CViewInfo* view = static_cast<CViewInfo*>(ViewOf(doc, 0));
    view->OnInitialUpdate();
    return view;
  }
  // The page's stock becomes 600000 (an F10 page, content 96).
  void ShowStock(CViewInfo* view) {
    BYTE entry[4 + sizeof(CodeInfo)] = {};
    std::memcpy(entry + 4, &m_stock->m_code, sizeof(CodeInfo));
    view->SetTargetStock(entry, 0, 0, nullptr);
  }
  // A complete answer of the current serial.
  struct Answer {
    std::string bytes;
    CommNotice notice{};
    CommNotice* Notice() {
      notice.nSize = COMMNOTICE_SIZE;
      notice.nEvent = 32;
      notice.nStage = 4;
      notice.pData = reinterpret_cast<BYTE*>(bytes.data());
      notice.nReceived = notice.nTotal = (int)bytes.size();
      return &notice;
    }
  };
  static Answer ListAnswer(const std::vector<InfoItem>& items, const char* key = "%sF10资讯路径") {
    Answer answer;
    answer.bytes.assign(420, '\0');
    const WORD type = 0x502;
    std::memcpy(&answer.bytes[0], &type, 2);
    answer.bytes[2] = NextRequestSerial(0);
    std::strncpy(&answer.bytes[32], key, 127);
    const int size = (int)(items.size() * sizeof(InfoItem));
    std::memcpy(&answer.bytes[416], &size, 4);
    for (const InfoItem& item : items) answer.bytes.append(reinterpret_cast<const char*>(&item), sizeof item);
    return answer;
  }
  static Answer TextAnswer(WORD type, const std::string& text, int statedLength) {
    Answer answer;
    answer.bytes.assign(420, '\0');
    std::memcpy(&answer.bytes[0], &type, 2);
    answer.bytes[2] = NextRequestSerial(0);
    std::memcpy(&answer.bytes[416], &statedLength, 4);
    answer.bytes += text;
    return answer;
  }
  static WORD TypeOf(const std::string& packet) {
    WORD type = 0;
    std::memcpy(&type, packet.data(), 2);
    return type;
  }
  static CString TextOf(CWnd* window) {
    CString text;
    if (window) window->GetWindowText(text);
    return text;
  }

  const CStockInfo* m_stock = nullptr;
  CTestPageFrame* m_frame = nullptr;
};

TEST_F(InfoTitlesTest, TheStripHasTheServerButtonOnlyWithMoreThanOneServer) {
  {
    CViewInfo* view = MakeInfo();
    ASSERT_NE(view->GetTitleStrip(), nullptr);
    EXPECT_EQ(view->GetPathKey(), CString("%sF10资讯路径"));
    CMenu menu;
    ASSERT_TRUE(view->BuildServerMenu(menu));
    EXPECT_EQ(menu.GetMenuItemCount(), 3);  // one server, a separator and the settings
  }
  WriteProfileStringValue("SrvB", "上证F10资讯路径", "g/%s.txt", Win("Setting\\infopath.ini").c_str());
  CViewInfo* view = MakeInfo();
  CMenu menu;
  ASSERT_TRUE(view->BuildServerMenu(menu));
  ASSERT_EQ(menu.GetMenuItemCount(), 4);
  CString text;
  menu.GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text, CString("1、SrvA"));
  EXPECT_TRUE(menu.GetMenuState(0, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_FALSE(menu.GetMenuState(1, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_EQ(menu.GetMenuItemID(3), 1024u);
  // Choosing the second server makes it current and asks for the titles again.
  ShowStock(view);
  m_frame->m_sent.clear();
  view->OnServerChoice(2);
  EXPECT_EQ(GetCurrentInfoServer(), CString("SrvB"));
  ASSERT_EQ(m_frame->m_sent.size(), 1u);
  EXPECT_EQ(TypeOf(m_frame->m_sent[0].bytes), 0x502);
  // The settings dialog cancelled changes nothing; confirmed, the titles are asked again.
  GetPageLayerServices().runInfoProviderSettings = [] { return FALSE; };
  view->OnServerChoice(1024);
  EXPECT_EQ(m_frame->m_sent.size(), 1u);
  GetPageLayerServices().runInfoProviderSettings = [] { return TRUE; };
  view->OnServerChoice(1024);
  EXPECT_EQ(m_frame->m_sent.size(), 2u);
}

TEST_F(InfoTitlesTest, ANewStockAsksForItsTitlesAndTheAnswerFillsTheStripAndOpensTheFirst) {
  CViewInfo* view = MakeInfo();
  BYTE entry[4 + sizeof(CodeInfo)] = {};
  std::memcpy(entry + 4, &m_stock->m_code, sizeof(CodeInfo));
  EXPECT_EQ(view->SetTargetStock(entry, 1, 0, nullptr), 1);
  ASSERT_EQ(m_frame->m_sent.size(), 1u);
  EXPECT_EQ(TypeOf(m_frame->m_sent[0].bytes), 0x502);
  EXPECT_EQ(m_frame->m_sent[0].kind, 1);
  EXPECT_EQ(view->GetPageTitle(), CString(m_stock->m_szName));

  Answer answer = ListAnswer({Title(20240901, 0, "公司概况"), Title(20240902, 0, "财务分析")});
  view->OnCommData(0, (LPARAM)answer.Notice());
  CTitleStrip* strip = view->GetTitleStrip();
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(strip->GetItemCount(), 2);
  EXPECT_EQ(strip->GetCurSel(), 0);
  // The first title is opened: its text is asked for.
  ASSERT_EQ(m_frame->m_sent.size(), 2u);
  const std::string& request = m_frame->m_sent[1].bytes;
  EXPECT_EQ(TypeOf(request), 0x503);
  EXPECT_EQ(std::string(request.data() + 164), "公司概况");

  // Its text answer shows in the text window; an answer of another serial is dropped.
  Answer text = TextAnswer(0x503, "公司成立于1999年", 16);
  view->OnCommData(0, (LPARAM)text.Notice());
  EXPECT_EQ(TextOf(view->GetTextWindow()), CString("公司成立于1999年"));
  Answer stale = TextAnswer(0x503, "旧的", 4);
  stale.bytes[2] = (char)(stale.bytes[2] + 1);
  view->OnCommData(0, (LPARAM)stale.Notice());
  EXPECT_EQ(TextOf(view->GetTextWindow()), CString("公司成立于1999年"));
}

// A stock without information of the page's kind: the page says so in words, a list page (信息地雷)
// folding its empty list away for them, and a stock whose market no source names too.
TEST_F(InfoTitlesTest, AStockWithoutInformationIsToldInWords) {
  for (const DWORD content : {DWORD(96), DWORD(101)}) {
    SCOPED_TRACE(content);
    CViewInfo* view = MakeInfo();
    StockItemInfo item = *view->GetItem();
    item.flags = content;
    view->SetItem(&item);
    ShowStock(view);
    if (content == 101) view->FoldTabList(0);
    Answer empty = ListAnswer({});
    view->OnCommData(0, (LPARAM)empty.Notice());
    EXPECT_EQ(TextOf(view->GetTextWindow()), CString(kNoInformationText));
    CRect rect;
    view->GetTextWindow()->GetWindowRect(&rect);
    EXPECT_GT(rect.Height(), 0);
    // Titles that come later replace the words.
    Answer titles = ListAnswer({Title(1, 0, "公司概况")});
    view->OnCommData(0, (LPARAM)titles.Notice());
    EXPECT_EQ(view->GetTitleItems().GetSize(), 1);
  }
  // Shenzhen has no F10 source here: nothing is asked and the page says so at once.
  CViewInfo* view = MakeInfo();
  const CStockInfo* shenzhen = FindStock("000001", 0x1201, FIND_CODE | FIND_NO_DEFAULT, FALSE);
  ASSERT_NE(shenzhen, nullptr);
  BYTE entry[4 + sizeof(CodeInfo)] = {};
  std::memcpy(entry + 4, &shenzhen->m_code, sizeof(CodeInfo));
  m_frame->m_sent.clear();
  view->SetTargetStock(entry, 1, 0, nullptr);
  EXPECT_TRUE(m_frame->m_sent.empty());
  EXPECT_EQ(TextOf(view->GetTextWindow()), CString(kNoInformationText));
}

// F10 over a page with no stock in front (a ranking page) opens the page on no stock: it asks
// nothing and says how to fill it, not a blank pane; a stock given then replaces the words.
TEST_F(InfoTitlesTest, APageOpenedWithoutAStockSaysHowToFillIt) {
  CViewInfo* view = MakeInfo();
  BYTE entry[4 + sizeof(CodeInfo)] = {};
  m_frame->m_sent.clear();
  view->SetTargetStock(entry, 1, 0, nullptr);
  EXPECT_TRUE(m_frame->m_sent.empty());
  EXPECT_EQ(TextOf(view->GetTextWindow()), CString(kNoStockText));
  ShowStock(view);
  view->Redraw();
  EXPECT_FALSE(m_frame->m_sent.empty()) << "the stock's titles were not asked for";
  Answer titles = ListAnswer({Title(1, 0, "公司概况")});
  view->OnCommData(0, (LPARAM)titles.Notice());
  Answer text = TextAnswer(0x503, "公司成立于1999年", 16);
  view->OnCommData(0, (LPARAM)text.Notice());
  EXPECT_EQ(TextOf(view->GetTextWindow()), CString("公司成立于1999年"));
}

TEST_F(InfoTitlesTest, TextAnswersAreReadOnlyWithinWhatArrived) {
  CViewInfo* view = MakeInfo();
  const struct {
    int stated;
    const char* text;
    const char* shown;
  } cases[] = {
      {4, "abcdef", "abcd"},
      {1000, "abc", "abc"},   // a length past the answer reads what came
      {-5, "xyz", "xyz"},
      {0, "abc", ""},
  };
  for (const auto& c : cases) {
    Answer answer = TextAnswer(0x504, c.text, c.stated);
    view->OnCommData(0, (LPARAM)answer.Notice());
    EXPECT_EQ(TextOf(view->GetTextWindow()), CString(c.shown)) << c.stated;
  }
  // Too short to hold a text: nothing changes.
  Answer cut = TextAnswer(0x504, "", 0);
  cut.bytes.resize(300);
  view->GetTextWindow()->SetWindowText("kept");
  view->OnCommData(0, (LPARAM)cut.Notice());
  EXPECT_EQ(TextOf(view->GetTextWindow()), CString("kept"));
}

TEST_F(InfoTitlesTest, ARememberedTitleBeyondTheNewCountSelectsTheFirst) {
  CViewInfo* view = MakeInfo();
  ShowStock(view);
  Answer three = ListAnswer({Title(1, 0, "a"), Title(2, 0, "b"), Title(3, 0, "c")});
  view->OnCommData(0, (LPARAM)three.Notice());
  CTitleStrip* strip = view->GetTitleStrip();
  ASSERT_NE(strip, nullptr);
  // The user chooses the third title: it is remembered and opened.
  TitleStripHit hit{STRIP_HIT_TAB, 2};
  TitleStripNotice notice{STRIP_CHOSEN, strip->GetWnd(), &hit};
  m_frame->m_sent.clear();
  EXPECT_EQ(view->SendMessage(g_nMsgChangeActiveTab, 2, (LPARAM)&notice), 1);
  ASSERT_EQ(m_frame->m_sent.size(), 1u);
  EXPECT_EQ(std::string(m_frame->m_sent[0].bytes.data() + 164), "c");
  // The same stock's titles again keep the choice.
  Answer again = ListAnswer({Title(1, 0, "a"), Title(2, 0, "b"), Title(3, 0, "c")});
  view->OnCommData(0, (LPARAM)again.Notice());
  EXPECT_EQ(strip->GetCurSel(), 2);
  // Fewer titles: the first, and the choice is forgotten only when there is more than one.
  Answer one = ListAnswer({Title(1, 0, "a")});
  view->OnCommData(0, (LPARAM)one.Notice());
  EXPECT_EQ(strip->GetCurSel(), 0);
  Answer back = ListAnswer({Title(1, 0, "a"), Title(2, 0, "b"), Title(3, 0, "c")});
  view->OnCommData(0, (LPARAM)back.Notice());
  EXPECT_EQ(strip->GetCurSel(), 2);
  Answer two = ListAnswer({Title(1, 0, "a"), Title(2, 0, "b")});
  view->OnCommData(0, (LPARAM)two.Notice());
  EXPECT_EQ(strip->GetCurSel(), 0);
  view->OnCommData(0, (LPARAM)back.Notice());
  EXPECT_EQ(strip->GetCurSel(), 0);

  // Clicks that choose nothing open nothing.
  m_frame->m_sent.clear();
  TitleStripHit none{STRIP_HIT_NONE, -1};
  TitleStripNotice click{STRIP_CLICK, strip->GetWnd(), &none};
  EXPECT_EQ(view->SendMessage(g_nMsgChangeActiveTab, (WPARAM)-1, (LPARAM)&click), 0);
  TitleStripNotice chosenNone{STRIP_CHOSEN, strip->GetWnd(), &none};
  EXPECT_EQ(view->SendMessage(g_nMsgChangeActiveTab, (WPARAM)-1, (LPARAM)&chosenNone), 0);
  EXPECT_TRUE(m_frame->m_sent.empty());
}

TEST_F(InfoTitlesTest, InformationModeTwoBecomesOneOnTheFirstTitleOpening) {
  CViewInfo* view = MakeInfo();
  ShowStock(view);
  view->SetInfoKind(2);
  m_frame->m_sent.clear();
  Answer answer = ListAnswer({Title(1, 0, "a"), Title(2, 0, "b")});
  view->OnCommData(0, (LPARAM)answer.Notice());
  EXPECT_EQ(view->GetInfoKind(), 1);
  EXPECT_EQ(view->IsWebMode(), 1);
  EXPECT_EQ(view->GetTitleStrip()->GetCurSel(), -1);
  EXPECT_TRUE(m_frame->m_sent.empty());
}

TEST_F(InfoTitlesTest, AnHtmlTextOfASelectedTitleIsWrittenWithItsCharacterSet) {
  m_folder.MakeFolder("html");
  CViewInfo* view = MakeInfo();
  ShowStock(view);
  Answer answer = ListAnswer({Title(1, 0, "港股资料", 1), Title(2, 0, "b")});
  view->OnCommData(0, (LPARAM)answer.Notice());
  view->ShowInfoPage("<p>正文</p>", -1, nullptr);
  std::string page = m_folder.Read("html/96.htm");
  EXPECT_EQ(page.rfind("<HEAD><meta http-equiv=Content-Type content=text/html;charset=BIG5>", 0), 0u) << page;
  view->GetTitleStrip()->SetCurSel(1, FALSE);
  view->ShowInfoPage("<p>正文</p>", -1, nullptr);
  page = m_folder.Read("html/28490.htm");  // shown, the page is a browser page
  EXPECT_EQ(page.rfind("<HEAD><meta http-equiv=Content-Type content=text/html;charset=gb2312>", 0), 0u) << page;
  // A plain text on a page without information mode takes the strip away.
  view->ShowInfoPage("纯文本", -1, nullptr);
  EXPECT_EQ(view->GetTitleStrip(), nullptr);
  EXPECT_EQ(TextOf(view->GetTextWindow()), CString("纯文本"));
}

TEST_F(InfoTitlesTest, AWebInformationPathOpensTheStocksPageInsteadOfAsking) {
  const struct {
    const char* value;
    BOOL web;
    const char* address;
  } cases[] = {
      {"HTTP://info.example/%S/f10", TRUE, "HTTP://info.example/600000/f10"},
      {"http://info.example/f10", FALSE, ""},
      {"f10/%s.txt", FALSE, ""},
  };
  for (const auto& c : cases) {
    WriteProfileStringValue("SrvA", "上证F10资讯路径", c.value, Win("Setting\\infopath.ini").c_str());
    CViewInfo* view = MakeInfo();
    ShowStock(view);
    view->GetItem()->flags = 96;
    SHORT length = 0;
    BYTE* packet = view->BuildRequests(nullptr, 1, &length, nullptr, nullptr);
    EXPECT_EQ(packet == nullptr, c.web != FALSE) << c.value;
    delete[] packet;
    EXPECT_EQ(view->IsWebMode(), c.web ? 1 : 0) << c.value;
    if (c.web) {
      EXPECT_EQ(view->GetWebView()->GetAddress(), CString(c.address));
    }
  }
}

TEST_F(InfoTitlesTest, UserDefinedEntriesOpenAddressesOrAskForTheirText) {
  const std::string file = Win("Setting\\userdefinfo.ini");
  WriteProfileStringValue("自定义", "公司网站", "1,http://www.example.com/", file.c_str());
  WriteProfileStringValue("自定义", "行业研究", "0,research\\a.txt", file.c_str());
  WriteProfileStringValue("自定义", "公告", "notice\\b.txt", file.c_str());
  const struct {
    int content;
    BOOL web;
    const char* path;  // of the 0x504 request
    const char* title;
  } cases[] = {
      {28514, TRUE, nullptr, "公司网站"},
      {28515, FALSE, "research\\a.txt", "行业研究"},
      {28516, FALSE, "notice\\b.txt", "公告"},
  };
  for (const auto& c : cases) {
    CViewInfo* view = MakeInfo();
    view->GetItem()->flags = c.content;
    SHORT length = 0;
    BYTE* packet = view->BuildRequests(nullptr, 1, &length, nullptr, nullptr);
    EXPECT_EQ(view->GetPageTitle(), CString(c.title));
    if (c.web) {
      EXPECT_EQ(packet, nullptr);
      EXPECT_EQ(view->IsWebMode(), 1);
      EXPECT_EQ(view->GetWebView()->GetAddress(), CString("http://www.example.com/"));
    } else {
      ASSERT_NE(packet, nullptr) << c.content;
      const std::string bytes(reinterpret_cast<const char*>(packet), (size_t)length);
      EXPECT_EQ(TypeOf(bytes), 0x504);
      EXPECT_EQ(std::string(bytes.data() + 228), c.path);
      EXPECT_EQ(view->IsWebMode(), 0);
    }
    delete[] packet;
  }
  // An entry past the file's entries asks nothing.
  CViewInfo* view = MakeInfo();
  view->GetItem()->flags = 28600;
  SHORT length = 0;
  EXPECT_EQ(view->BuildRequests(nullptr, 1, &length, nullptr, nullptr), nullptr);
}

TEST_F(InfoTitlesTest, AListBoxStripFoldsAwayForTheContentAndSpreadsAgain) {
  CViewInfo* view = MakeInfo();
  CTitleStrip* strip = view->GetTitleStrip();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(view->FoldTabList(1), 0);  // not a list box
  StockItemInfo item = *view->GetItem();
  item.flags = 101;
  view->SetItem(&item);
  ASSERT_TRUE(strip->IsListMode());
  ASSERT_NE(strip->GetListBox(), nullptr);
  CRect page, rect;
  view->GetPageRect(&page);
  EXPECT_EQ(view->FoldTabList(0), 1);
  strip->GetWnd()->GetWindowRect(&rect);
  view->ScreenToClient(&rect);
  EXPECT_EQ(rect, page);
  view->GetTextWindow()->GetWindowRect(&rect);
  EXPECT_EQ(rect.Height(), 0);
  EXPECT_EQ(view->FoldTabList(1), 1);
  strip->GetWnd()->GetWindowRect(&rect);
  EXPECT_EQ(rect.Height(), 0);
  view->GetTextWindow()->GetWindowRect(&rect);
  view->ScreenToClient(&rect);
  EXPECT_EQ(rect, page);
  // A line chosen in the list opens its title and folds the list.
  ShowStock(view);
  view->FoldTabList(0);
  Answer answer = ListAnswer({Title(1, 0, "a"), Title(2, 0, "b")});
  view->OnCommData(0, (LPARAM)answer.Notice());
  m_frame->m_sent.clear();
  struct {
    int32_t code;
    CWnd* bar;
  } listNotice{STRIP_CHOSEN, strip->GetWnd()};
  EXPECT_EQ(view->SendMessage(g_nMsgChangeActiveTab, 1, (LPARAM)&listNotice), 1);
  ASSERT_EQ(m_frame->m_sent.size(), 1u);
  EXPECT_EQ(std::string(m_frame->m_sent[0].bytes.data() + 164), "b");
  strip->GetWnd()->GetWindowRect(&rect);
  EXPECT_EQ(rect.Height(), 0);
  // The list finds the view it lies in, and the view folds on its notice.
  view->FoldTabList(0);
  auto* list = dynamic_cast<CQvListBoxIndex*>(strip->GetListBox());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->FindInfoViewAncestor(), view);
  EXPECT_EQ(view->SendMessage(g_nMsgFoldTabList, 1), 1);
  strip->GetWnd()->GetWindowRect(&rect);
  EXPECT_EQ(rect.Height(), 0);
}

TEST_F(InfoTitlesTest, KeysGoToTheirPlaces) {
  CViewInfo* view = MakeInfo();
  // The frame's wizard key (repeat 4096, no flags) switches the information mode on.
  view->OnKeyDown('A', 4096, 0);
  EXPECT_EQ(view->GetInfoKind(), 1);
  EXPECT_EQ(::GetFocus(), view->GetTextWindow()->m_hWnd);
  // The frame's Tab goes to a shown strip.
  view->SetInfoKind(0);
  view->Layout();
  EXPECT_TRUE(view->GetTitleStrip()->GetWnd()->GetStyle() & WS_VISIBLE);
}

TEST_F(InfoTitlesTest, TheInformationBrowsersListShowsNewestFirstAndAsksForTheChosenText) {
  CViewInfo* view = MakeInfo();
  CPtrArray items;
  InfoItem older = Title(20240901, 93000, "旧闻"), newer = Title(20240902, 80000, "新闻"), undated = Title(0, 0, "无日期");
  items.Add(&older);
  items.Add(&undated);
  items.Add(&newer);
  InfoListDocument list;
  list.name = "%s分时资讯路径";
  list.current = &older;
  list.code = &m_stock->m_code;
  list.titleItems = &items;
  list.listTitle = "实时解盘";
  list.listPathFile = "infopath.ini";
  view->ShowInfoDocument(list);
  ASSERT_TRUE(view->IsListMode());
  CListCtrl* lines = view->GetListView();
  ASSERT_NE(lines, nullptr);
  EXPECT_TRUE(lines->GetStyle() & WS_VISIBLE);
  EXPECT_FALSE(view->GetTextWindow()->GetStyle() & WS_VISIBLE);
  ASSERT_EQ(lines->GetItemCount(), 3);
  EXPECT_EQ(lines->GetItemText(0, 0), CString("2024年09月02日08:00:00   新闻"));
  EXPECT_EQ(lines->GetItemText(1, 0), CString("2024年09月01日09:30:00   旧闻"));
  EXPECT_EQ(lines->GetItemText(2, 0), CString("无日期"));
  EXPECT_EQ(items[0], &newer);  // the caller's array is put in that order
  EXPECT_EQ(lines->GetItemState(1, LVIS_SELECTED), (UINT)LVIS_SELECTED);
  EXPECT_EQ(view->GetPageTitle(), CString(m_stock->m_szName) + "-资讯信息");

  // Choosing a line asks for its text.
  lines->SetSelectionMark(0);
  EXPECT_EQ(view->OnListActivate(0x203, (LPARAM)lines->GetItemData(0)), 0);
  EXPECT_EQ(view->OnListActivate(0x204, (LPARAM)lines->GetItemData(0)), -1);
  EXPECT_EQ(view->OnListActivate(0x203, 0), -1);

  // Link records: their own order, and a secret tree's link goes as kind 5.
  InfoItemRecord links[2] = {};
  links[0].item = Title(20240101, 0, "链接一");
  links[0].code = m_stock->m_code;
  strcpy(links[0].szLink, "%sF10资讯路径;SrvA; ;secrettree.ini");
  links[1].item = Title(20250101, 0, "链接二");
  links[1].code = m_stock->m_code;
  strcpy(links[1].szLink, "%sF10资讯路径;SrvA; ;infopath.ini");
  WriteProfileStringValue("SrvA", "上证F10资讯路径", "s/%s;t/%s", Win("Setting\\secrettree.ini").c_str());
  InfoListDocument linked;
  linked.name = "%sF10资讯路径";
  linked.links = links;
  linked.linkCount = 2;
  linked.title = "链接";
  view->ShowInfoDocument(linked);
  ASSERT_EQ(lines->GetItemCount(), 2);
  EXPECT_EQ(lines->GetItemText(0, 0), CString("2024年01月01日   链接一"));
  EXPECT_EQ(view->GetPageTitle(), CString("链接"));
  m_frame->m_sent.clear();
  lines->SetSelectionMark(0);
  view->OnListActivate(0x203, (LPARAM)lines->GetItemData(0));
  lines->SetSelectionMark(1);
  view->OnListActivate(0x203, (LPARAM)lines->GetItemData(1));
  ASSERT_EQ(m_frame->m_sent.size(), 2u);
  EXPECT_EQ(m_frame->m_sent[0].kind, 5);
  EXPECT_EQ(m_frame->m_sent[1].kind, 1);

  // Date groups, newest date first, each group's titles in order.
  auto* early = new InfoDateGroup;
  early->nDate = 20230101;
  early->items.Add(new InfoItem(Title(20230101, 0, "早")));
  auto* late = new InfoDateGroup;
  late->nDate = 20240101;
  late->items.Add(new InfoItem(Title(20240101, 0, "晚一")));
  late->items.Add(new InfoItem(Title(20240101, 0, "晚二")));
  CPtrList groups;
  groups.AddTail(early);
  groups.AddTail(late);
  InfoListDocument dated;
  dated.name = "%s盘后资讯路径";
  dated.dateGroups = &groups;
  view->ShowInfoDocument(dated);
  ASSERT_EQ(lines->GetItemCount(), 3);
  EXPECT_NE(lines->GetItemText(0, 0).Find("晚一"), -1);
  EXPECT_NE(lines->GetItemText(1, 0).Find("晚二"), -1);
  EXPECT_NE(lines->GetItemText(2, 0).Find("早"), -1);
  FreeInfoDateGroups(groups);

  // Escape gives the page back to the content; a double click brings the list again.
  view->OnKeyDown(VK_RETURN, 1, 0);
  EXPECT_FALSE(lines->GetStyle() & WS_VISIBLE);
  view->OnLButtonDblClk(0, CPoint(5, 5));
  EXPECT_TRUE(lines->GetStyle() & WS_VISIBLE);
}

TEST_F(InfoTitlesTest, ExportAndTheEndOfAPreviewUseTheTextWindow) {
  CViewInfo* view = MakeInfo();
  view->ShowInfoPage("导出的文字", -1, nullptr);
  EXPECT_EQ(view->Export(Win("out.txt").c_str(), 2, 0), 1);
  EXPECT_EQ(m_folder.Read("out.txt"), std::string("导出的文字"));
  EXPECT_EQ(view->Export(Win("out.txt").c_str(), 3, 0), 0);
  EXPECT_EQ(view->SendMessage(g_nMsgPrintOnPrint, 0, 0), 0);
  EXPECT_FALSE(view->IsPrinting());
}

// The main caption names what the page shows: the stock's name once its titles are asked for,
// "浏览器" on a browser page, and on a fundamentals page its stock ("基本面分析" without one).
class CCaptionHost : public CMainWindowHost {
 public:
  void UpdateMainWindowTitle(const CString& text) override { m_captions.push_back(text); }
  std::vector<CString> m_captions;
};

TEST_F(InfoTitlesTest, TheMainCaptionFollowsThePage) {
  CCaptionHost host;
  ScopedHostRoles<CMainWindowHost> bound(&host);
  CViewInfo* view = MakeInfo();
  ASSERT_FALSE(host.m_captions.empty());
  EXPECT_EQ(host.m_captions.back(), CString("信息浏览"));
  ShowStock(view);
  view->GetItem()->flags = 96;
  view->Redraw();
  EXPECT_EQ(host.m_captions.back(), CString(m_stock->m_szName));
  view->OpenInfoItem("http://www.example.com/", 1);
  EXPECT_EQ(host.m_captions.back(), CString("浏览器"));
  view->SetStyle(0x20000, 0);
  view->OnCompanyInfo(0);
  EXPECT_EQ(host.m_captions.back(), CString(m_stock->m_szName));
  std::memcpy(view->GetItem()->code.szCode, "999999", 6);
  view->OnCompanyInfo(0);
  EXPECT_EQ(host.m_captions.back(), CString("基本面分析"));
}

// A list-box page of intraday ('i' and '$' after-hours) information reads its lists by its own key.
TEST_F(InfoTitlesTest, ListBoxPagesReadTheListsOfTheirOwnKey) {
  CViewInfo* view = MakeInfo();
  StockItemInfo item = *view->GetItem();
  item.flags = 101;
  view->SetItem(&item);
  ASSERT_TRUE(view->GetTitleStrip()->IsListMode());
  BYTE entry[4 + sizeof(CodeInfo)] = {};
  std::memcpy(entry + 4, &m_stock->m_code, sizeof(CodeInfo));
  const char after = '$', trend = 'x';
  view->SetTargetStock(entry, 0, (INT_PTR)&trend, nullptr);
  EXPECT_EQ(view->GetPathKey(), CString("%s分时资讯路径"));
  view->SetTargetStock(entry, 0, (INT_PTR)&after, nullptr);
  EXPECT_EQ(view->GetPathKey(), CString("%s盘后资讯路径"));
  Answer lists = ListAnswer({Title(1, 0, "a"), Title(2, 0, "b")}, "%s盘后资讯路径");
  view->OnCommData(0, (LPARAM)lists.Notice());
  ASSERT_NE(view->GetTitleStrip(), nullptr);
  EXPECT_EQ(view->GetTitleStrip()->GetItemCount(), 2);
  EXPECT_EQ(view->GetTitleStrip()->GetListBox()->GetCount(), 2);
}

CFrameWnd* g_infoTemplatePage = nullptr;
CFrameWnd* InfoTemplatePage(int pageId, int, INT_PTR, const void*) { return pageId == 28491 ? g_infoTemplatePage : nullptr; }

// An item shown on the information page: a stand-alone information view takes it itself; any other
// view hands it to the information page.
TEST_F(InfoTitlesTest, AnInformationItemGoesToTheInformationPage) {
  CViewInfo* info = MakeInfo();
  StockItemInfo item = *info->GetItem();
  item.flags = 101;
  EXPECT_EQ(info->ShowInfoItem(&item), 1);
  EXPECT_EQ((int)info->GetItem()->flags, 101);
  EXPECT_TRUE(info->GetTitleStrip()->IsListMode());

  CViewInfo* page = MakeInfo();
  CTestPageFrame* infoFrame = m_frame;
  CViewCutPage* other = ViewOf(MakePage(1), 0);
  g_infoTemplatePage = infoFrame;
  GetPageLayerServices().openTemplatePage = InfoTemplatePage;
  g_infoFrame = m_frames.back();  // another page is the active one
  item.flags = 96;
  EXPECT_EQ(other->ShowInfoItem(&item), 1);
  EXPECT_EQ((int)page->GetItem()->flags, 96);
  EXPECT_NE((int)other->GetItem()->flags, 96);
  GetPageLayerServices().openTemplatePage = nullptr;
  g_infoTemplatePage = nullptr;
}

}  // namespace
