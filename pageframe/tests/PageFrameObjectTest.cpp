// The page frame as a window and a record keeper: its caption cannot change, the last page stays
// open, page names register once; quick codes, menu variants, page-target records and the
// server's initial packet.
#include "PageFrameFixture.h"

#include <memory>
#include <vector>

#include "chartbase/MainDataObject.h"
#include "foundation/IniAccess.h"
#include "foundation/InfoPaths.h"
#include "foundation/RunLog.h"
#include "market/CodeListFile.h"
#include "mfc/ControlBar.h"
#include "pageframe/ChildFrame.h"
#include "pageframe/ExternalPrograms.h"
#include "pageframe/FrameCaptionBar.h"
#include "pageframe/FrameKeys.h"
#include "pageframe/FrameUtilities.h"
#include "pageframe/InitPacket.h"
#include "pageframe/LoginRequests.h"
#include "pageframe/NoticeFiles.h"
#include "pageframe/ScopedHostRoles.h"

// Starts each test with a main window, one open page frame and its recording view, all made by the
// inherited SetUp, and adds a shorthand for page descriptors.
class PageFrameObjectTest : public PageFrameTest {
protected:
  // Sets the name alone, so every other field keeps the descriptor's default; a test that needs a
  // page id or group fills it in on the returned copy.
  PageFrameDescriptor Named(const char* name) {
    PageFrameDescriptor d;
    d.strName = name;
    return d;
  }
};

TEST_F(PageFrameObjectTest, TheFirstFrameStartsTheDataLayerAndTheCaptionNeverChanges) {
  EXPECT_TRUE(IsDataLayerStarted());
  EXPECT_NE(GetLocalDiskLinkHandle(), 0);
  EXPECT_NE(GetCommDataManager().GetSiteLink(COMM_CLASS_QUOTES), nullptr);
  EXPECT_NE(GetCommDataManager().GetSiteLink(COMM_CLASS_OUTER), nullptr);
  // The frame opened in SetUp has already started the data layer, so asking again reports 0
  // instead of starting a second one.
  EXPECT_EQ(StartDataLayer(frame), 0);

  char before[64] = {};
  ::GetWindowText(frame->m_hWnd, before, sizeof before);
  // The frame answers WM_SETTEXT itself with 0, where default handling would return TRUE and
  // change the text. Comparing the caption before and after keeps the check independent of what
  // the caption says.
  EXPECT_EQ(frame->SendMessage(WM_SETTEXT, 0, (LPARAM) "changed"), 0);
  char after[64] = {};
  ::GetWindowText(frame->m_hWnd, after, sizeof after);
  EXPECT_STREQ(after, before);
  EXPECT_EQ(frame->GetDataView(), view);
  EXPECT_EQ(frame->GetCutPageView(), view);
}

TEST_F(PageFrameObjectTest, TheLastPageStaysOpenAndTwoRegisteredPagesBothClose) {
  PageFrameDescriptor one = Named("页面一");
  // With TRUE the frame's name goes into the table of open pages, which is what FindOpenPage and
  // GetOpenPageCount look at further down.
  frame->SetPageDescriptor(&one, TRUE);
  // This is the only registered page, so WM_CLOSE must leave its window standing; the same message
  // does close a frame once another registered page exists.
  frame->SendMessage(WM_CLOSE);
  ASSERT_TRUE(::IsWindow(frame->m_hWnd));

  CQvChildFrame* second = OpenFrame();
  ASSERT_NE(second, nullptr);
  // A name already registered for another frame stays with it.
  EXPECT_EQ(RegisterOpenPage("页面一", second), second);
  EXPECT_EQ(FindOpenPage("页面一"), frame);
  PageFrameDescriptor two = Named("页面二");
  second->SetPageDescriptor(&two, TRUE);
  EXPECT_EQ(GetOpenPageCount(), 2);
  // The message returns a pointer to the page name as its result. Comparing it with a std::string
  // compares the characters, not the addresses.
  EXPECT_EQ((LPCSTR)second->SendMessage(WM_APP + 234), std::string("页面二"));

  // A frame that takes another name drops its old one.
  PageFrameDescriptor renamed = Named("页面三");
  second->SetPageDescriptor(&renamed, TRUE);
  EXPECT_EQ(FindOpenPage("页面二"), nullptr);
  EXPECT_EQ(FindOpenPage("页面三"), second);

  // A frame showing a name that another frame holds leaves that registration when it goes.
  CQvChildFrame* third = OpenFrame();
  ASSERT_NE(third, nullptr);
  third->SetPageDescriptor(&one, TRUE);
  // The handle is copied before closing because an MFC frame deletes itself when its window is
  // destroyed; afterwards m_hWnd can no longer be read through the frame pointer.
  HWND thirdWindow = third->m_hWnd;
  third->SendMessage(WM_CLOSE);
  EXPECT_FALSE(::IsWindow(thirdWindow));
  EXPECT_EQ(FindOpenPage("页面一"), frame);

  HWND secondWindow = second->m_hWnd;
  second->SendMessage(WM_CLOSE);
  EXPECT_FALSE(::IsWindow(secondWindow));
  EXPECT_EQ(FindOpenPage("页面三"), nullptr);
  // Only the first page is left in the table, so the next WM_CLOSE is refused again just as it was
  // at the start of the test.
  EXPECT_EQ(GetOpenPageCount(), 1);
  frame->SendMessage(WM_CLOSE);
  EXPECT_TRUE(::IsWindow(frame->m_hWnd));
}

// Tabs of a fixed page are not closed by a double click: the pages of templates 29856 and -1, and
// split pages of the protected groups.
TEST_F(PageFrameObjectTest, FixedPagesAreThoseOfTwoTemplatesAndProtectedSplitPages) {
  // For template 26043 the group decides: 1 and 20 are the ends of the protected range, 0 and 21
  // lie just outside it, and an empty group is not protected. Template -1 is fixed even with group
  // 0, while 30001 is not fixed although its group 5 lies within the range.
  struct Case {
    int pageId;
    const char* group;
    BOOL fixed;
  } cases[] = {{29856, "", TRUE}, {-1, "0", TRUE},     {26043, "1", TRUE},  {26043, "20", TRUE},
               {26043, "0", FALSE}, {26043, "21", FALSE}, {26043, "", FALSE}, {30001, "5", FALSE}};
  for (const Case& c : cases) {
    PageFrameDescriptor d = Named("");
    d.nPageId = c.pageId;
    d.strGroup = c.group;
    frame->SetPageDescriptor(&d, FALSE);
    EXPECT_EQ(frame->IsFixedPage(), c.fixed) << c.pageId << " group " << c.group;
  }
}

TEST_F(PageFrameObjectTest, TabPagesAskEveryListedViewAndHandThemTheArrays) {
  // The style has to be the tab split before any request is collected, since it makes the frame go
  // through its list of views.
  frame->SetPageStyle(PAGE_STYLE_TABSPLIT);
  CPtrArray receivers, packets;
  CShortArray lengths;
  // An empty list and no single view: nothing.
  EXPECT_EQ(frame->CollectRequests(&receivers, 3, &packets, &lengths), 0);
  frame->AttachViewToDocument(view, FALSE);
  // The view copies these 28 bytes into a new array on every ask and reports their number, which
  // is the 28 expected in lengths below.
  view->request = MakeAnswer(0x0201, 9, 28, 0);
  EXPECT_EQ(frame->CollectRequests(&receivers, 3, &packets, &lengths), 1);
  EXPECT_TRUE(view->gotArrays);
  ASSERT_EQ(packets.GetSize(), 1);
  EXPECT_EQ(lengths[0], 28);
  // Without arrays the views name what they show and build no request.
  const int asked = view->asked;
  // The receivers array is not emptied between the calls. It still holds the view added by the
  // first one, and CollectShownStocks adds the view once more, hence 2 and not 1.
  EXPECT_EQ(frame->CollectRequests(&receivers, 3, nullptr, nullptr), 2);
  EXPECT_EQ(view->asked, asked);
  // Each packet was allocated with new[] inside the view and is handed over with the array, so
  // whoever collected the batch must free it with delete[].
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
}

TEST_F(PageFrameObjectTest, QuickCodesNameTheirPagesAndMarkets) {
  // Each row gives the code, whether it is known, and the category, flags and market type the item
  // must hold afterwards. In the two codes above 8500 the top byte of flags is the last two
  // digits: 8503 gives 3 << 24 and 8999 gives 99 << 24, both over 330.
  struct Row {
    int code, found, kind;
    DWORD second;
    WORD market;
  } rows[] = {
      {1, 1, 130, 0x8100, 0x1101}, {9, 1, 130, 0x8100, 0x1206}, {31, 1, 272, 320, 0x120E},
      {69, 1, 272, 320, 0x1206},   {72, 1, 80, 28515, 28513},   {80, 1, 272, 330, 0x1141},
      {8503, 1, 272, (3u << 24) | 330, 0x1103}, {8999, 1, 272, (99u << 24) | 330, 0x1206},
      {8, 0, 0, 0, 0}, {70, 0, 0, 0, 0}, {77, 0, 0, 0, 0}, {88, 0, 0, 0, 0}, {8700, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    // A new item for every row: the zeros expected of unknown codes must come from an item left
    // untouched, not from what the row before wrote.
    StockItemInfo item;
    EXPECT_EQ(TranslateQuickCode(&item, r.code), r.found) << r.code;
    EXPECT_EQ(item.category, r.kind) << r.code;
    EXPECT_EQ(item.flags, r.second) << r.code;
    EXPECT_EQ(item.code.wMarketType, r.market) << r.code;
  }
  EXPECT_EQ(GetPageIdOfQuickCode("0", 0), 30121);
  EXPECT_EQ(GetPageIdOfQuickCode("61", 0), 26201);
  // A leading zero yields the negated number, so "05" becomes -5, while -1 means that no page
  // belongs to the code. A negative result is therefore not always a failure.
  EXPECT_EQ(GetPageIdOfQuickCode("05", 0), -5);
  EXPECT_EQ(GetPageIdOfQuickCode("8", 0), -1);
  // This lands on 29856, one of the two templates whose pages count as fixed whatever their group.
  EXPECT_EQ(GetPageIdOfQuickCode("8503", 0), 29856);
  EXPECT_EQ(GetPageIdOfQuickCode("72", 0), 28691);
  EXPECT_EQ(GetPageIdOfQuickCode("abc", 4101), 26201);

  EXPECT_EQ(WizardTextOfFrameChar('6'), "6");
  EXPECT_EQ(WizardTextOfFrameChar('+'), "");
  MSG keypad{};
  keypad.message = WM_KEYDOWN;
  // Virtual key 101 is the 5 of the number pad. The wizard must be handed the digit "5", not the
  // character whose code is 101.
  keypad.wParam = 101;
  // Stands in for the main window: it keeps the text it was given and returns the owner as the
  // wizard's window, so getting the frame's handle back shows that the host was called with the
  // frame as owner.
  struct Host : CMainWindowHost {
    CString text;
    HWND OpenKeyboardWizard(const CString& t, const RECT&, WORD, HWND owner) override {
      text = t;
      return owner;
    }
  } host;
  // Declared after the host so that it is destroyed first; the binding ends while the host object
  // still exists.
  ScopedHostRoles<CMainWindowHost> bound(&host);
  EXPECT_EQ(OpenKeyboardWizardOnKey(frame, &keypad), frame->m_hWnd);
  EXPECT_EQ(host.text, "5");
  keypad.wParam = VK_F5;
  EXPECT_EQ(OpenKeyboardWizardOnKey(frame, &keypad), nullptr);
}

TEST_F(PageFrameObjectTest, MenuVariantsFollowTheMarketClass) {
  // The variant is the base id plus an offset chosen by the market class: 4096 adds 0, 16384 adds
  // 3 (24310 to 24313) and 0x8000 adds 5 (24100 to 24105). 12288 has no variant of 24310 and gives
  // -1.
  EXPECT_EQ(GetMarketVariantId(24310, 16384), 24313);
  EXPECT_EQ(GetMarketVariantId(24310, 12288), -1);
  EXPECT_EQ(GetMarketVariantId(24111, 4096), 24111);
  EXPECT_EQ(GetMarketVariantId(24100, 0x8000), 24105);
  EXPECT_EQ(GetPageStyleOfRequest(nullptr), -1);
  EXPECT_EQ(GetReportKindOfCommand(29897), 135);
  EXPECT_EQ(GetServerNameOfLoginType(300), "未知");
}

TEST(StockScopeTest, SettersKeepOneKindOfTargetAndTheId) {
  StockScope scope;
  EXPECT_EQ(scope.id, -1);
  scope.id = 7;
  // 300 characters do not fit the title. 255 are kept and the terminator must follow them, or the
  // strlen below would run on past the field.
  const std::string longText(300, 'x');
  scope.SetName(longText.c_str());
  EXPECT_EQ(strlen(scope.title), 255u);
  CodeInfo code{};
  code.wMarketType = 0;
  // Setting a code drops the title set before it. The market type is 0 here, so the code text
  // alone is enough for the scope not to be empty.
  memcpy(code.szCode, "000001", 6);
  scope.SetCode(&code);
  EXPECT_FALSE(scope.HasTitle());
  EXPECT_FALSE(scope.IsEmpty());
  EXPECT_EQ(scope.GetDisplayName(), "000001");
  // Copying from null clears the target but leaves the id alone, so the 7 set at the top survives
  // all three setters.
  scope.CopyFrom(nullptr);
  EXPECT_TRUE(scope.IsEmpty());
  EXPECT_EQ(scope.id, 7);
}

namespace {

// A market block of the initial packet: head, type entries, count, 32-byte stock records.
Packet MarketBlock(WORD type, const char* name, int stocks) {
  // The block head is 32 zeroed bytes: name from 0, market type at 20, number of type entries at
  // 22, date at 24. At most 19 characters of the name are copied, so byte 19 stays zero and ends
  // it.
  Packet block(32, 0);
  strncpy((char*)block.data(), name, 19);
  memcpy(&block[20], &type, 2);
  const SHORT types = 1;
  memcpy(&block[22], &types, 2);
  const int date = 20240105;
  memcpy(&block[24], &date, 4);
  // The single type entry covers all the stocks and uses the market type with its lowest bit set,
  // for example 0x1101 for 0x1100. The records below carry the same value so that they belong to
  // this entry.
  StockTypeInfo entry = MakeTypeEntry("A股", (WORD)(type | 1), 0, stocks);
  block.insert(block.end(), (BYTE*)&entry, (BYTE*)&entry + sizeof entry);
  const int count = stocks;
  block.insert(block.end(), (BYTE*)&count, (BYTE*)&count + 4);
  for (int i = 0; i < stocks; ++i) {
    // A record holds the stock type at 0, six code digits without a terminator at 2 and the name
    // from 8. Codes run upwards from 600000, so every stock in a block is distinct.
    Packet record(32, 0);
    const WORD stockType = (WORD)(type | 1);
    memcpy(&record[0], &stockType, 2);
    char code[16];
    snprintf(code, sizeof code, "%06d", 600000 + i);
    memcpy(&record[2], code, 6);
    strcpy((char*)&record[8], "股票");
    block.insert(block.end(), record.begin(), record.end());
  }
  return block;
}

// The count at byte 16 is passed apart from the blocks, so a test can announce more or fewer
// blocks than it appends. Byte 18 holds the mark that tells a pushed packet from a requested one.
Packet InitPacket(const std::vector<Packet>& blocks, SHORT count, WORD pushed) {
  Packet p = MakeAnswer(0x0101, 0, 20, 0);
  memcpy(&p[16], &count, 2);
  memcpy(&p[18], &pushed, 2);
  for (const Packet& b : blocks) p.insert(p.end(), b.begin(), b.end());
  return p;
}

}  // namespace

TEST_F(PageFrameObjectTest, InitialPacketsFillTheMarketsAndBrokenOnesAreLoggedAndLeftAlone) {
  const std::string log = "Setting/runlog.dat";
  // The middle block has market type 0 and is not taken, but its neighbours are. The log therefore
  // reads 3/2: three blocks announced, two filled.
  Packet pushed = InitPacket({MarketBlock(0x1100, "上海", 2), MarketBlock(0x0000, "无名", 1), MarketBlock(0x1200, "深圳", 1)},
                             3, 1);
  CommNotice notice = DataNotice(pushed, 0);
  ProcessInitPacket(&notice, nullptr, &GetCommDataManager());
  EXPECT_EQ(notice.nStage, 0);
  ASSERT_TRUE(m_folder.Exists(log));
  std::string text = m_folder.Read(log);
  EXPECT_NE(text.find(CString("收到==主推初始化包==市场个数：3").GetString()), std::string::npos);
  EXPECT_NE(text.find(CString("部分(3/2)").GetString()), std::string::npos);
  EXPECT_NE(GetMarketInfoOfMarket(0x1100), nullptr);
  EXPECT_NE(GetMarketInfoOfMarket(0x1200), nullptr);

  // No blocks, a count past the bytes and a block cut short: logged, nothing read past the end.
  struct Case {
    const char* what;
    Packet bytes;
  } broken[] = {
      {"no blocks", InitPacket({MarketBlock(0x1100, "上海", 1)}, 0, 0)},
      {"negative block count", InitPacket({MarketBlock(0x1100, "上海", 1)}, -2, 0)},
      {"more blocks than bytes", InitPacket({MarketBlock(0x1100, "上海", 1)}, 30000, 0)},
      {"block cut short", [] {
         Packet p = InitPacket({MarketBlock(0x1100, "上海", 3)}, 1, 0);
         // Three stocks take 96 bytes of records. Cutting 40 removes the third record and the last
         // 8 bytes of the second, so the block ends in the middle of a record while its count
         // still says 3.
         p.resize(p.size() - 40);
         return p;
       }()},
  };
  for (Case& c : broken) {
    CommNotice n = DataNotice(c.bytes, 0);
    ProcessInitPacket(&n, nullptr, &GetCommDataManager());
    // The stage is 0 after a good packet too, so it cannot tell the two apart; the log line
    // checked after the loop does that.
    EXPECT_EQ(n.nStage, 0) << c.what;
  }
  text = m_folder.Read(log);
  EXPECT_NE(text.find(CString("非法初始化包").GetString()), std::string::npos);
}

TEST_F(PageFrameObjectTest, TheInitRequestNamesTheLocalMarketsOfTheLoginsCategory) {
  // The two markets belong to different categories, and the request must name just one of them
  // although it has room for every local market.
  AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 0)}, {});
  AddTestMarket(0x2100, {MakeTypeEntry("港股", 0x2101, 0, 0)}, {});
  int length = 0;
  BYTE* request = BuildInitRequest(1, 5, &length, 1, 263);
  ASSERT_NE(request, nullptr);
  CWordArray local;
  const int markets = CollectLocalMarketTypes(local);
  // The length grows by 8 bytes for each local market whether or not it is named: two markets
  // would make 36 + 16 = 52 bytes. The number actually named stands at byte 20 and the entries
  // start at byte 24.
  EXPECT_EQ(length, 36 + 8 * markets);
  SHORT units;
  memcpy(&units, request + 20, 2);
  EXPECT_EQ(units, 1);
  WORD first;
  memcpy(&first, request + 24, 2);
  EXPECT_EQ(first, 0x2100);
  delete[] request;
  // With 2 and 258 as the last arguments no market is named, and everything from byte 20 on stays
  // zero. The first request was freed above because the pointer is reused here.
  request = BuildInitRequest(1, 5, &length, 2, 258);
  for (int i = 20; i < length; ++i) EXPECT_EQ(request[i], 0) << i;
  delete[] request;
}

namespace {
// The class is private to this file, so the lookup can only know it by its runtime class name.
// Renaming it would make GetPageStyleOfViewClass fail.
class CViewReport : public CView {
  DECLARE_DYNCREATE(CViewReport)
public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CViewReport, CView)
}  // namespace

TEST(ChildFrameTest, TheViewClassChoosesThePageStyleAndStoredPlacementsAreMovedIntoView) {
  int style = 0, menu = 0, toolbar = 0;
  ASSERT_TRUE(GetPageStyleOfViewClass(RUNTIME_CLASS(CViewReport), &style, &menu, &toolbar));
  EXPECT_EQ(style, 26201);
  EXPECT_EQ(menu, 26019);
  EXPECT_FALSE(GetPageStyleOfViewClass(RUNTIME_CLASS(CView), &style, &menu, &toolbar));

  // When one edge of an axis is out of range the whole axis is replaced, not shifted: {10, -5,
  // 300, 400} gets top 0 and bottom 638 and keeps 10 and 300. The small flag selects the lower
  // limits, 760 by 470 instead of 984 by 638.
  struct Row {
    RECT stored;
    BOOL small;
    RECT expected;
  } rows[] = {
      {{2000, 10, 2500, 400}, FALSE, {0, 10, 984, 400}},
      {{2000, 10, 2500, 400}, TRUE, {0, 10, 760, 400}},
      {{10, -5, 300, 400}, FALSE, {10, 0, 300, 638}},
      {{10, 700, 300, 900}, TRUE, {10, 0, 300, 470}},
      {{10, 20, 300, 400}, FALSE, {10, 20, 300, 400}},
  };
  for (Row& r : rows) {
    // The rectangle is changed in place, so the row's stored value is the result from here on.
    ClampStoredPlacement(r.stored, r.small);
    EXPECT_EQ(r.stored.left, r.expected.left);
    EXPECT_EQ(r.stored.top, r.expected.top);
    EXPECT_EQ(r.stored.right, r.expected.right);
    EXPECT_EQ(r.stored.bottom, r.expected.bottom);
  }
}

namespace {
// The packet of a type in a batch, null when none.
const BYTE* FindPacket(const CPtrArray& packets, WORD type, const char* name = nullptr) {
  // The type is the first word of a packet. The name at byte 24 is read only after the type has
  // matched, because other packets need not hold text there. The pointer returned still belongs to
  // the batch and dies with FreePackets.
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) {
    const BYTE* p = static_cast<const BYTE*>(packets[i]);
    WORD t;
    memcpy(&t, p, 2);
    if (t == type && (!name || strcmp((const char*)p + 24, name) == 0)) return p;
  }
  return nullptr;
}
// The arrays are emptied as well as freed, since the next pass fills the same ones again and stale
// pointers would be deleted twice.
void FreePackets(CPtrArray& packets) {
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
  packets.RemoveAll();
}
}  // namespace

TEST_F(PageFrameObjectTest, LoginRequestsAskForTablesAndArchivesWithTheirStamps) {
  // In this test the local array named main hides the fixture's main window pointer.
  CPtrArray first, main;
  CShortArray firstLengths, mainLengths;
  EXPECT_EQ(MakeLoginRequests(frame, 1, first, firstLengths, main, mainLengths, 0, 267), 0);
  EXPECT_EQ(main.GetSize(), 0);

  // Both downloads exist on disk and have a date in the ini file; those dates are the stamps the
  // requests have to carry.
  m_folder.Write("Setting/sysblock", "x");
  m_folder.Write("Setting/selfBlock.zip", "x");
  m_folder.Write("Setting/Merowlind.ini", "[LastUpdated]\r\nsysblock=20240102\r\nselfBlock.zip=20240101\r\n");
  m_folder.Write("Setting/NegativeIndex.ini", "[SHOWVALUE]\r\nneg1=\r\nneg2=other.ini\r\n");
  // The order of the modes matters: the information server is configured in the second pass and
  // must still be absent in the first, where no 0x0502 packet may appear.
  for (int mode : {0, 2}) {
    if (mode == 2) {
      m_folder.Write("Setting/infopath.ini", "[财汇资讯]\r\n上证报表资讯路径=/r/sh.txt\r\n");
      SaveInfoServerSelection("财汇资讯", FALSE);
    }
    const int firstCount = MakeLoginRequests(frame, 1, first, firstLengths, main, mainLengths, mode, 258);
    // The return value counts the first batch only; the packets in the main batch are not included
    // in it.
    EXPECT_EQ(firstCount, (int)first.GetSize());
    EXPECT_NE(FindPacket(first, 0x0103), nullptr);
    EXPECT_NE(FindPacket(main, 0x0101), nullptr);
    const BYTE* block = FindPacket(main, 0x0806);
    ASSERT_NE(block, nullptr);
    int stamp;
    memcpy(&stamp, block + 20, 4);
    // Mode 2 asks for the block table with stamp 0, as if no copy were held, while the archive
    // below keeps its date 20240101 in both modes.
    EXPECT_EQ(stamp, mode == 2 ? 0 : 20240102) << mode;
    const BYTE* archive = FindPacket(main, 0x0808, "selfBlock.zip");
    ASSERT_NE(archive, nullptr);
    memcpy(&stamp, archive + 20, 4);
    EXPECT_EQ(stamp, 20240101) << mode;
    // The report information path of the information server, once one is configured.
    EXPECT_EQ(FindPacket(main, 0x0502) != nullptr, mode == 2) << mode;
    // Downloaded program code is not fetched on its own.
    EXPECT_EQ(FindPacket(main, 0x0808, "_selfExternDll.zip"), nullptr);
    EXPECT_EQ(FindPacket(main, 0x0708), nullptr);
    // Quotes class bits on every packet.
    for (INT_PTR i = 0; i < main.GetSize(); ++i) EXPECT_EQ((static_cast<BYTE*>(main[i])[3] >> 2) & 7, 1);
    FreePackets(first);
    FreePackets(main);
    firstLengths.RemoveAll();
    mainLengths.RemoveAll();
  }
  // Puts the selection back to empty so that the server chosen in the second pass does not outlive
  // the test.
  SaveInfoServerSelection("", FALSE);
}

TEST_F(PageFrameObjectTest, ExternalDllStampsAreReadOnlyWhereTheFileHoldsThem) {
  m_folder.MakeFolder("ExternDll");
  // The file starts with a distance, here 10, counted from byte 4. The stamp lies 20 bytes past
  // that point, at 4 + 10 + 20 = 34.
  std::string dll(4 + 10 + 285, '\0');
  const int distance = 10;
  memcpy(&dll[0], &distance, 4);
  const DWORD stamp = 0x01020304;
  memcpy(&dll[4 + 10 + 20], &stamp, 4);
  m_folder.Write("ExternDll/calc.dll", dll);
  EXPECT_EQ(GetExternDllStamp("calc.dll"), stamp);
  // The first 100 bytes still contain the stamp at 34, yet the answer must be 0: the reader wants
  // more of the file after the distance than just those four bytes.
  std::string cut = dll.substr(0, 100);
  m_folder.Write("ExternDll/cut.dll", cut);
  EXPECT_EQ(GetExternDllStamp("cut.dll"), 0u);
  std::string far = dll;
  // Adding 24 to this distance passes the largest signed int. The offset must not wrap round to a
  // small or negative value and then be accepted.
  const int away = 0x7FFFFFF0;
  memcpy(&far[0], &away, 4);
  m_folder.Write("ExternDll/far.dll", far);
  EXPECT_EQ(GetExternDllStamp("far.dll"), 0u);
  EXPECT_EQ(GetExternDllStamp("calc.txt"), 0u);
  SHORT length = 0;
  // The request carries the stamp of the local copy at byte 28 and belongs to the caller. An empty
  // name gives null, so there is nothing to free then.
  BYTE* request = MakeExternDllRequest("calc.dll", 0, &length, 13, 9);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(length, 292);
  DWORD carried;
  memcpy(&carried, request + 28, 4);
  EXPECT_EQ(carried, stamp);
  delete[] request;
  EXPECT_EQ(MakeExternDllRequest("", 0, &length, 13, 9), nullptr);
}

TEST_F(PageFrameObjectTest, MenuIniItemsSkipEmptyValuesAndBuffersAreSaved) {
  // The index counts only entries that have a value, and it runs on across sections: 0 is Abc
  // because "empty" is skipped, 1 is the entry of the second section, and 2 is past the end and
  // gives an empty string.
  m_folder.Write("Setting/InfoMenu.ini", "[一]\r\nempty=\r\nAbc=link1\r\n[二]\r\nsecond=link2\r\n");
  CString key, section;
  EXPECT_EQ(FindMenuIniEntry("InfoMenu.ini", 0, &key, &section, nullptr), "link1");
  EXPECT_EQ(key, "Abc");
  EXPECT_EQ(section, "一");
  EXPECT_EQ(FindMenuIniEntry("InfoMenu.ini", 1, &key, &section, nullptr), "link2");
  EXPECT_EQ(FindMenuIniEntry("InfoMenu.ini", 2, &key, &section, nullptr), "");
  // A key name given as the last argument is matched without regard to case, and the section may
  // be null when the caller does not want it.
  EXPECT_EQ(FindMenuIniEntry("InfoMenu.ini", 0, &key, nullptr, "ABC"), "link1");
  EXPECT_EQ(FindSectionEntry("InfoMenu.ini", 0, &key, "二", nullptr), "link2");

  const char bytes[] = "abc";
  // Without a file name the bytes go to temp.txt in the settings folder. The path written is
  // returned, and an empty path says that nothing was saved.
  const CString written = SaveBufferToFile(bytes, 3, "");
  EXPECT_EQ(written, GetSpecialPath(SF_SETTING) + "temp.txt");
  EXPECT_EQ(m_folder.Read("Setting/temp.txt"), "abc");
  EXPECT_EQ(SaveBufferToFile(nullptr, 3, ""), "");

  CodeInfo silver{};
  memcpy(silver.szCode, "XAGUSD", 6);
  silver.wMarketType = 0x8101;
  EXPECT_EQ(GetDisplayPriceDecimals(&silver), 0);
  MinuteStamp stamp;
  // The digits are read in pairs from the right: 07 minutes, 09 hours, day 05, month 3, which
  // prints as 03-05 09:07.
  stamp.value = 3050907;
  EXPECT_EQ(stamp.Format(), "03-05 09:07");
}

namespace {
// A file answer: name at 224, data length at 416, data from 420.
Packet FileAnswer(const char* name, const std::string& data, size_t total = 0) {
  // The answer is padded with zeros up to total, but the length field keeps the real size of the
  // data. For "n" with a total of 500 the packet has 500 bytes and the field says 1.
  Packet p = MakeAnswer(0x0505, 0, std::max<size_t>(420 + data.size(), total), 0);
  strcpy((char*)&p[224], name);
  const int length = (int)data.size();
  memcpy(&p[416], &length, 4);
  memcpy(&p[420], data.data(), data.size());
  return p;
}
}  // namespace

TEST_F(PageFrameObjectTest, NoticeOpensOncePromptsShowOncePerStampAndNewsIsAlwaysKept) {
  // Whether a notice or a prompt has been shown is remembered outside the fixture, so it has to be
  // cleared before the counts below mean anything.
  ResetNoticeFileState();
  m_folder.Write("Setting/Merowlind.ini", "[ScollNew]\r\nScollNewFileName=news.txt\r\n[InfoPrompt]\r\nInfoPromptFileName=prompt.txt\r\n");
  struct Host : CStatusStripHost {
    int notices = 0;
    std::vector<std::string> prompts;
    void ShowNoticeWindow() override { ++notices; }
    void ShowInfoPrompt(const CString& title, const CString& text) override {
      prompts.push_back(std::string(title) + "|" + std::string(text));
    }
  } host;
  ScopedHostRoles<CStatusStripHost> bound(&host);
  Packet news = FileAnswer("news.txt", "n", 500);
  EXPECT_TRUE(HandleNoticeFileAnswer(news.data(), (int)news.size()));  // before any notice: kept too
  // This answer is 420 + 5 = 425 bytes long and is accepted without opening the window; the one
  // padded to 500 bytes does open it, though only the first time.
  Packet shortNotice = FileAnswer("Notice.cfg", "short");
  EXPECT_TRUE(HandleNoticeFileAnswer(shortNotice.data(), (int)shortNotice.size()));
  EXPECT_EQ(host.notices, 0);
  Packet notice = FileAnswer("Notice.cfg", "notice", 500);
  EXPECT_TRUE(HandleNoticeFileAnswer(notice.data(), (int)notice.size()));
  EXPECT_TRUE(HandleNoticeFileAnswer(notice.data(), (int)notice.size()));
  EXPECT_EQ(host.notices, 1);
  EXPECT_TRUE(HandleNoticeFileAnswer(news.data(), (int)news.size()));

  // The text before the semicolon is the stamp. It is empty here, so no prompt is shown.
  Packet noStamp = FileAnswer("prompt.txt", ";http://a");
  EXPECT_FALSE(HandleNoticeFileAnswer(noStamp.data(), (int)noStamp.size()));
  // The stamp "s1" becomes the title and the rest the text. The second delivery carries the same
  // stamp and must not show the prompt again.
  Packet prompt = FileAnswer("prompt.txt", "s1;see http://x");
  EXPECT_FALSE(HandleNoticeFileAnswer(prompt.data(), (int)prompt.size()));
  EXPECT_FALSE(HandleNoticeFileAnswer(prompt.data(), (int)prompt.size()));
  EXPECT_EQ(host.prompts, std::vector<std::string>{"s1|see http://x"});
  EXPECT_EQ(m_folder.Read("Setting/prompt.txt"), "s1;see http://x");
  // A data length past the answer is refused.
  Packet lying = FileAnswer("prompt.txt", "s2;http://y");
  const int huge = 100000;
  memcpy(&lying[416], &huge, 4);
  EXPECT_FALSE(HandleNoticeFileAnswer(lying.data(), (int)lying.size()));
  EXPECT_EQ(host.prompts.size(), 1u);
}

TEST_F(PageFrameObjectTest, ExternalProgramsMustBeLocalFilesAndPluginsLieInTheProgramFolder) {
  EXPECT_EQ(LaunchExternalProgram(nullptr, "", "", ""), 0);
  EXPECT_EQ(LaunchExternalProgram("http://example.com/x.exe", "", "", ""), 0);
  EXPECT_EQ(LaunchExternalProgram("Z:\\nowhere\\x.exe", "", "", ""), 0);
  // Unlike the path above, this file does exist, but it lies outside the program folder.
  platform::TempFolder elsewhere;
  elsewhere.Write("plugin.dll", "MZ");
  EXPECT_EQ(LaunchExternalProgram(elsewhere.Windows("plugin.dll").c_str(), "a", "", "1"), 0);
  m_folder.MakeFolder("ExternDll");
  m_folder.Write("ExternDll/own.DLL", "MZ");
  // A plug-in of the program folder without parameters does nothing.
  EXPECT_EQ(LaunchExternalProgram((GetSpecialPath(SF_EXTERNDLL) + "own.DLL"), nullptr, "", nullptr), 0);

  // The answer is a 20-byte head and two 32-byte records. Only the second, at byte 52, holds the
  // code, so the search has to step past the first; the close sits 8 bytes into the record and is
  // copied to byte 12 of the result.
  Packet answer = MakeAnswer(0x0A02, 0, 20 + 64, 0);
  const SHORT count = 2;
  memcpy(&answer[16], &count, 2);
  CodeInfo code{};
  FillCode(code, 0x1100, "1A0001");
  memcpy(&answer[20 + 32], &code, 8);
  const int close = 3200;
  memcpy(&answer[20 + 32 + 8], &close, 4);
  BYTE record[60] = {};
  EXPECT_EQ(FindIndexQuote(record, &code, answer.data(), (int)answer.size()), 1);
  int copied;
  memcpy(&copied, record + 12, 4);
  EXPECT_EQ(copied, close);
  // A count past the answer reads only what arrived.
  EXPECT_EQ(FindIndexQuote(record, &code, answer.data(), 20 + 32), 0);
}

TEST_F(PageFrameObjectTest, CompileDataAnswersStockQueriesAndRefusesSectorPaths) {
  AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 1)}, {{0x1101, "600000", "浦发银行", "PFYH", 1000}});
  CodeInfo code{};
  FillCode(code, 0x1101, "600000");
  // The meaning of the result depends on the command: a pointer for 19, a small number for 39 and
  // 69, and 0 for commands the frame does not know.
  auto ask = [&](WPARAM command, LPARAM payload) {
    return frame->SendMessage(g_nMsgCompileData, command, payload);
  };
  CStockInfo* stock = reinterpret_cast<CStockInfo*>(ask(19, (LPARAM)&code));
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(stock->GetCode(), "600000");
  EXPECT_EQ(ask(39, 0), 1);
  EXPECT_EQ(ask(69, 0), 2);
  EXPECT_EQ(ask(0x10002, 0), 0);
  EXPECT_EQ(ask(12345, 0), 0);
  // Names with a parent path, a drive, a slash or no characters at all are turned away. Since 0
  // also answers unknown commands, the log line is what shows that the name itself was refused.
  for (const char* name : {"..\\..\\Setting\\Merowlind", "C:\\x", "a/b", ""}) EXPECT_EQ(ask(31, (LPARAM)name), 0) << name;
  EXPECT_NE(m_folder.Read("Setting/runlog.dat").find("sector name refused"), std::string::npos);
}

TEST_F(PageFrameObjectTest, ADisplayChangeRefreshesEveryPageAndWindowsArePlacedOnTheMainWindow) {
  // Only the difference counts, as the view may already have been refreshed while its frame was
  // being opened.
  const int before = view->refreshed;
  EXPECT_EQ(ApplyDisplaySettingsToAllWindows(), 1);
  EXPECT_EQ(view->refreshed, before + 1);
  main->MoveWindow(100, 50, 800, 600);
  // The listener has no log here, so it must not be sent comm data, which it would write through
  // that null pointer.
  CListener tool(nullptr, "tool");
  tool.MoveWindow(0, 0, 200, 100);
  // Mode 1 centres the tool on the main window: (800 - 200) / 2 = 300 and (600 - 100) / 2 = 250
  // from its corner. Mode 2 lines up the lower right corners at 100 + 800 = 900 and 50 + 600 =
  // 650.
  PlaceWindowByMainWindow(&tool, 1);
  CRect rect;
  tool.GetWindowRect(&rect);
  EXPECT_EQ(rect.left, 100 + 300);
  EXPECT_EQ(rect.top, 50 + 250);
  PlaceWindowByMainWindow(&tool, 2);
  tool.GetWindowRect(&rect);
  EXPECT_EQ(rect.right, 900);
  EXPECT_EQ(rect.bottom, 650);
  tool.DestroyWindow();
}

TEST_F(PageFrameObjectTest, CompressedBlocksOfTheDownloadsUnpackWithinTheirAnnouncedSizes) {
  auto unpack = [&](Packet& block) {
    return (const BYTE*)frame->SendMessage(g_nMsgDownloadQv, 1000, (LPARAM)block.data());
  };
  Packet inner = MakeAnswer(0x0A02, 0, 300, 0x33);
  Packet good = MakeCompressed(inner, 300);
  const BYTE* out = unpack(good);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(memcmp(out, inner.data(), inner.size()), 0);
  // One byte less than the data unpacks to is already a mismatch, so the result must be null and
  // not a block cut to 299 bytes.
  Packet wrongSize = MakeCompressed(inner, 299);
  EXPECT_EQ(unpack(wrongSize), nullptr);
  Packet huge = MakeCompressed(inner, 0x7FFFFFFF);
  EXPECT_EQ(unpack(huge), nullptr);
  Packet negative = good;
  // The size at byte 4 is signed; -5 must be refused, not taken for a very large unsigned number.
  const int minus = -5;
  memcpy(&negative[4], &minus, 4);
  EXPECT_EQ(unpack(negative), nullptr);
  EXPECT_EQ(frame->SendMessage(g_nMsgDownloadQv, 5, 0), GetLocalDiskLinkHandle());
  struct Progress {
    int state, total, done;
  } start{0, 3, 0};
  // State 0 starts an installation and returns the address of the running flag, now 1. A state
  // such as 12 gets 0 in place of the address.
  int* running = reinterpret_cast<int*>(frame->SendMessage(g_nMsgDownloadData, 2, (LPARAM)&start));
  ASSERT_EQ(running, GetInstallRunningFlag());
  EXPECT_EQ(*running, 1);
  Progress bad{12, 0, 0};
  EXPECT_EQ(frame->SendMessage(g_nMsgDownloadData, 2, (LPARAM)&bad), 0);
}

TEST_F(PageFrameObjectTest, PeriodTextsChooseTheirChartsAndOnlyWebAddressesAreOpened) {
  // The scope lives on the stack, which is enough because SendMessage returns only after the frame
  // has handled it.
  auto drop = [&](WPARAM command, int id, const char* title) {
    StockScope scope;
    scope.SetName(title);
    scope.id = id;
    return frame->SendMessage(g_nMsgCompileDragData, command, (LPARAM)&scope);
  };
  const CString profile = GetSpecialPath(SF_SETTING) + "Merowlind.ini";
  // A period is a comma, a letter and a number: D is kind 0, M is 1 and S is 2. M15 and D1 have
  // that form too but write nothing, just like an unknown letter, a missing number, a missing
  // comma or a negative number.
  struct Row {
    const char* title;
    int kind, count;  // -1: nothing written
  } rows[] = {{",D3", 0, 3}, {",M7", 1, 7}, {",S30", 2, 30}, {",M15", -1, 0}, {",D1", -1, 0},
              {",X5", -1, 0}, {",D", -1, 0}, {"D3", -1, 0}, {",D-3", -1, 0}};
  for (const Row& r : rows) {
    ::DeleteFile(profile);
    EXPECT_EQ(drop(0x1012, 0, r.title), 0);
    // The profile is deleted before every row, so the default of -1 comes back only when this drop
    // wrote nothing.
    EXPECT_EQ(ReadProfileIntDefault("多日线天数", "多周期类型", -1, profile), r.kind) << r.title;
  }
  EXPECT_EQ(drop(0x1012, 0, ",D999999999999999"), 0);  // bounded, no overflow
  // The result is 0 for accepted drops as well, so the log is what shows that the local program
  // was turned down.
  EXPECT_EQ(drop(0x1009, 2, "C:\\Windows\\notepad.exe"), 0);
  EXPECT_NE(m_folder.Read("Setting/runlog.dat").find("only web addresses"), std::string::npos);
}

TEST_F(PageFrameObjectTest, TheMainMenuFollowsThePageAndReturnsToTheDefaultWhenNoPageFollows) {
  auto* child = new CChildFrame;
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CTestPageView);
  ASSERT_TRUE(child->LoadFrame(5000, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, main, &context));
  CMenu pageMenu, frameMenu, defaultMenu;
  pageMenu.CreateMenu();
  frameMenu.CreateMenu();
  defaultMenu.CreateMenu();
  main->m_hMenuDefault = defaultMenu.m_hMenu;
  // A menu passed in takes precedence. When none is passed, the frame falls back on the one given
  // to SetFrameMenu, as the next call shows.
  child->OnUpdateFrameMenu(TRUE, nullptr, pageMenu.m_hMenu);
  EXPECT_EQ(::GetMenu(main->m_hWnd), pageMenu.m_hMenu);
  child->SetFrameMenu(frameMenu.m_hMenu);
  child->OnUpdateFrameMenu(TRUE, nullptr, nullptr);
  EXPECT_EQ(::GetMenu(main->m_hWnd), frameMenu.m_hMenu);
  // Another page being activated keeps the menu; none restores the default.
  child->OnUpdateFrameMenu(FALSE, frame, nullptr);
  EXPECT_EQ(::GetMenu(main->m_hWnd), frameMenu.m_hMenu);
  child->OnUpdateFrameMenu(FALSE, nullptr, nullptr);
  EXPECT_EQ(::GetMenu(main->m_hWnd), defaultMenu.m_hMenu);
  // A companion library's sub-code 101 puts the page's menu back.
  child->SendMessage(g_nMsgGetTevMain, g_nMsgGetTevMain + 101, 0);
  EXPECT_EQ(::GetMenu(main->m_hWnd), frameMenu.m_hMenu);
  ::SetMenu(main->m_hWnd, nullptr);
  // The menus are destroyed with their CMenu objects at the end of this test, while the main
  // window lives on until TearDown. It must let go of both handles first.
  main->m_hMenuDefault = nullptr;
}

// A main window whose pages have no caption (mode bit 16) gives every page frame a caption strip
// along its top; a double click on it fills the main window's client with the frame and a second
// one puts the frame back. Without the bit there is no strip.
TEST_F(PageFrameObjectTest, PagesWithoutACaptionGetAStripThatTogglesTheirPlace) {
  struct Host : CMainWindowHost {
    int mode = 5;
    int GetMainFrameMode() override { return mode; }
  } host;
  ScopedHostRoles<CMainWindowHost> bound(&host);
  // Runs with mode 5 and with 21, the same value plus bit 16. The mode is set before the frame is
  // created, so that creation already sees it.
  for (int mode : {5, 5 | 16}) {
    SCOPED_TRACE(mode);
    host.mode = mode;
    auto* child = new CChildFrame;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CTestPageView);
    ASSERT_TRUE(child->LoadFrame(5000, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, main, &context));
    CFrameCaptionBar* bar = child->GetCaptionBar();
    if (!(mode & 16)) {
      EXPECT_EQ(bar, nullptr);
      child->DestroyWindow();
      continue;
    }
    ASSERT_NE(bar, nullptr);
    child->MoveWindow(20, 30, 300, 200);
    child->RecalcLayout();
    CRect strip, client;
    bar->GetWindowRect(&strip);
    // The strip's rectangle comes in screen coordinates and the client rectangle starts at 0, 0,
    // so one has to be converted before the tops can be compared.
    child->ScreenToClient(&strip);
    child->GetClientRect(&client);
    EXPECT_EQ(strip.top, client.top);
    EXPECT_EQ(strip.Width(), client.Width());
    EXPECT_GT(strip.Height(), 0);

    // Where the frame lies in the window that holds it.
    CWnd* holder = child->GetParent();
    ASSERT_NE(holder, nullptr);
    auto place = [&] {
      CRect r;
      child->GetWindowRect(&r);
      holder->ScreenToClient(&r);
      return std::vector<LONG>{r.left, r.top, r.right, r.bottom};
    };
    // The move above puts the frame at 20, 30, 320, 230 within its parent; the second double click
    // has to bring back exactly these values.
    const std::vector<LONG> before = place();
    CRect area;
    holder->GetClientRect(&area);
    bar->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(place(), (std::vector<LONG>{area.left, area.top, area.right, area.bottom}));
    bar->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(place(), before);
    child->DestroyWindow();
  }
}

namespace {

// A page view without a page style: its frame has no split client and gets its own bar 4096.
class CViewQuote : public CView {
  DECLARE_DYNCREATE(CViewQuote)
public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CViewQuote, CView)

class CGroupBar : public CControlBar, public CPageBarLink {
public:
  // The bar only remembers the view and does not own it. Handing it back through
  // GetRecordedPageView is how the frame learns which view the bar belongs to.
  explicit CGroupBar(CView* view) : m_view(view) {}
  CView* GetRecordedPageView() override { return m_view; }
  // CControlBar leaves this function pure virtual, so it needs a body even though the bar has no
  // commands to update.
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  CView* m_view;
};

// The host keeps ownership of every bar it makes and gives the frame a bare pointer, so it has to
// outlive the frames that use its bars.
struct CGroupBarHost : CDockBarHost {
  CControlBar* CreateFunctionGroupBar(CFrameWnd* frame, CView* view) override {
    frames.push_back(frame);
    bars.push_back(std::make_unique<CGroupBar>(view));
    return bars.back().get();
  }
  std::vector<CFrameWnd*> frames;
  std::vector<std::unique_ptr<CGroupBar>> bars;
};

}  // namespace

TEST_F(PageFrameObjectTest, APageWithoutStyleGetsItsOwnFunctionGroupBarForItsView) {
  CGroupBarHost host;
  ScopedHostRoles<CDockBarHost> bound(&host);
  auto* quote = new CChildFrame;
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CViewQuote);
  const BOOL created = quote->LoadFrame(5000, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, main, &context);
  // The findings are stored in locals and checked only after the frame is closed. A failed ASSERT
  // leaves the test at once, and the frame would then still be open when the host and its bars are
  // destroyed.
  const size_t bars = host.bars.size();
  CGroupBar* bar = bars ? host.bars[0].get() : nullptr;
  const bool forQuote = bar && bar->m_view && bar->m_view->IsKindOf(RUNTIME_CLASS(CViewQuote));
  const bool kept = created && quote->GetPageBar(4096) == bar && quote->GetFunctionGroupFrame() == (bar ? bar->m_view : nullptr);
  if (created) {
    // The flag is raised around the close, as TearDown does, so that the frame goes without the
    // rule that keeps the last page open, and it is lowered again straight after.
    SetClosingAllPages(TRUE);
    quote->SendMessage(WM_CLOSE);
    SetClosingAllPages(FALSE);
  }
  ASSERT_TRUE(created);
  EXPECT_EQ(bars, 1u);
  EXPECT_TRUE(forQuote);
  EXPECT_TRUE(kept);
}
