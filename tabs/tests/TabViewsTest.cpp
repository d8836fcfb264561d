// The tab-hosting views: pages and their tabs, keys, closing, stocks handed down and linked codes,
// the split page's units and their contents, and the page file part.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/Desktop.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "pageframe/ScopedHostRoles.h"
#include "mfc/Afx.h"
#include "resources/Resource.h"
#include "tabs/CoolTab.h"
#include "tabs/QvSplitViewBase.h"
#include "tabs/QvTabManagerView.h"
#include "tabs/tests/TabsSampleTree.h"

namespace desk = platform::desktop;

// A hosted page that remembers the stocks it was handed.
class CRecordingPage : public CViewCutPage {
  DECLARE_DYNCREATE(CRecordingPage)
 public:
  std::vector<std::pair<const void*, DWORD>> handed;
  int SetTargetStock(const void* entry, DWORD flags, INT_PTR, CPtrArray*) override {
    handed.emplace_back(entry, flags);
    return 7;
  }
};
IMPLEMENT_DYNCREATE(CRecordingPage, CViewCutPage)

// A tab-hosting view that counts the notices it sends itself when its last page goes.
class CCountingTabView : public CQvTabManagerView {
  DECLARE_DYNCREATE(CCountingTabView)
 public:
  int lastPageNotices = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TABVIEW_LAST_PAGE_CLOSED) ++lastPageNotices;
    return CQvTabManagerView::WindowProc(message, wParam, lParam);
  }
};
IMPLEMENT_DYNCREATE(CCountingTabView, CQvTabManagerView)

namespace {

struct TabViewTest : ::testing::Test {
  CWnd parent;
  CCountingTabView* view = nullptr;

  void SetUp() override {
    RegisterTabViews();
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 0, 0, 640, 400, nullptr, nullptr));
    view = new CCountingTabView;  // deletes itself with its window
    ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 640, 400), &parent, 1, nullptr));
  }
  void TearDown() override {
    parent.DestroyWindow();
    desk::Pump();
    CQvTabManagerView::ForgetLinkedStocks();
  }
  CRecordingPage* Add(LPCSTR caption, int activate = 1) {
    return static_cast<CRecordingPage*>(view->CreatePageWithTab(RUNTIME_CLASS(CRecordingPage), caption, activate, -1));
  }
  std::string Tabs() {
    std::string out;
    CTevCoolTab* strip = view->GetTabStrip();
    for (int i = 0; strip && i < strip->GetItemCount(); ++i) out += (i ? " " : "") + std::string(strip->GetItemPtr(i)->text);
    return out;
  }
  void Key(UINT key) { view->OnKeyDown(key, 1, 0); }
};

TEST_F(TabViewTest, TabsOfOneCaptionAreNumberedAndOtherCaptionsKeepTheirText) {
  struct Case {
    std::vector<const char*> captions;
    const char* tabs;
  };
  const Case cases[] = {
      {{"新闻", "新闻"}, "新闻:1 新闻:2"},
      {{"新闻", "新闻", "新闻"}, "新闻:1 新闻:2 新闻:3"},
      {{"新闻", "走势", "新闻"}, "新闻:1 走势 新闻:2"},
      // A caption inside a longer one does not cut it ("新" leaves "新闻" alone).
      {{"新闻", "新"}, "新闻 新"},
      {{"新闻:7", "新闻"}, "新闻:1 新闻:2"},
  };
  for (const Case& c : cases) {
    while (view->GetPageCount() > 0) view->ClosePageAt(0);
    for (const char* caption : c.captions) Add(caption);
    EXPECT_EQ(Tabs(), c.tabs);
  }
}

TEST_F(TabViewTest, OnlyTheActivePageIsShownAndTheStripAppearsWithTheSecondTab) {
  CRecordingPage* first = Add("一");
  EXPECT_EQ(view->GetActivePage(), first);
  EXPECT_TRUE(first->IsWindowVisible());
  EXPECT_FALSE(view->GetTabStrip()->IsWindowVisible());
  CRecordingPage* second = Add("二");
  EXPECT_EQ(view->GetActivePage(), second);
  EXPECT_FALSE(first->IsWindowVisible());
  EXPECT_FALSE(first->IsWindowEnabled());
  EXPECT_TRUE(second->IsWindowVisible());
  EXPECT_TRUE(view->GetTabStrip()->IsWindowVisible());
  // The page fills the view above the strip.
  CRect page, strip;
  second->GetWindowRect(&page);
  view->GetTabStrip()->GetWindowRect(&strip);
  EXPECT_EQ(page.bottom, strip.top);
  EXPECT_GT(page.Height(), 300);
  // A page added in the background leaves the active one.
  Add("三", 0);
  EXPECT_EQ(view->GetActivePage(), second);
  // Activating a page by its place marks its tab: the strip is to be painted again.
  CTevCoolTab* tabs = view->GetTabStrip();
  tabs->UpdateWindow();
  ASSERT_FALSE(tabs->GetUpdateRect(nullptr));
  ASSERT_EQ(view->ActivatePageAt(0), 1);
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_TRUE(tabs->GetUpdateRect(nullptr));
}

TEST_F(TabViewTest, PlusAndMinusOfTheKeypadStepThroughTheTabsAndWrap) {
  CRecordingPage* pages[] = {Add("一"), Add("二"), Add("三")};
  Key(VK_ADD);  // from the last tab
  EXPECT_EQ(view->GetActivePage(), pages[0]);
  EXPECT_EQ(view->GetTabStrip()->GetCurSel(), 0);
  Key(VK_SUBTRACT);
  EXPECT_EQ(view->GetActivePage(), pages[2]);
  Key(VK_SUBTRACT);
  EXPECT_EQ(view->GetActivePage(), pages[1]);
}

TEST_F(TabViewTest, ClosingActivatesTheTabBeforeAndTheLastPageLeavesANotice) {
  CRecordingPage* a = Add("一");
  CRecordingPage* b = Add("二");
  CRecordingPage* c = Add("三");
  view->ActivatePageAt(0);
  EXPECT_EQ(view->CloseActivePage(), 1);  // tab 0 closes: the new tab 0 is shown
  EXPECT_EQ(view->GetActivePage(), b);
  EXPECT_EQ(Tabs(), "二 三");
  view->ActivatePageAt(1);
  EXPECT_EQ(view->CloseActivePage(), 1);  // tab 1 closes: tab 0 is shown
  EXPECT_EQ(view->GetActivePage(), b);
  EXPECT_EQ(view->GetPageCount(), 1);
  EXPECT_FALSE(view->GetTabStrip()->IsWindowVisible());
  (void)a;
  (void)c;
  // A double click on the only tab does nothing; closing it leaves the notice.
  CoolTabNotify notice{COOLTAB_DBLCLK, view->GetTabStrip()};
  view->SendMessage(CoolTabChangeMessage(), 0, (LPARAM)&notice);
  EXPECT_EQ(view->GetPageCount(), 1);
  EXPECT_EQ(view->CloseActivePage(), 0);
  EXPECT_EQ(view->GetPageCount(), 0);
  EXPECT_EQ(view->GetActivePage(), nullptr);
  EXPECT_EQ(view->lastPageNotices, 1);
  EXPECT_EQ(Tabs(), "");
}

TEST_F(TabViewTest, TheCloseGroupTabClosesTheActivePage) {
  Add("一");
  CRecordingPage* b = Add("二");
  CoolTabItem close;
  close.image = 0x2000;
  CoolTabNotify notice{COOLTAB_GROUP_CLICK, view->GetTabStrip()};
  EXPECT_EQ(view->SendMessage(CoolTabChangeMessage(), (WPARAM)&close, (LPARAM)&notice), 1);
  EXPECT_EQ(view->GetPageCount(), 1);
  EXPECT_NE(view->GetActivePage(), b);
}

TEST_F(TabViewTest, AStockGoesToEveryPageAndAnIndexOnlyToTheActiveOne) {
  CRecordingPage* hidden = Add("一");
  CRecordingPage* active = Add("二");
  CStockInfo stock, index;
  stock.m_code.wMarketType = 0x1101;
  index.m_code.wMarketType = 0x1100;  // a Shanghai index
  EXPECT_EQ(view->SetTargetStock(&stock, 0x20034, 0, nullptr), 7);
  ASSERT_EQ(hidden->handed.size(), 1u);
  EXPECT_EQ(hidden->handed[0].second, 0x10034u);  // marked as passed down by a container
  ASSERT_EQ(active->handed.size(), 1u);
  EXPECT_EQ(active->handed[0].second, 0x20034u);
  view->SetTargetStock(&index, 1, 0, nullptr);
  EXPECT_EQ(hidden->handed.size(), 1u);
  EXPECT_EQ(active->handed.size(), 2u);
}

struct LinkedStockTest : TabViewTest {
  static inline platform::TempFolder* tree = nullptr;
  static void SetUpTestSuite() { tree = tabs_testing::MakeSampleTree(20); }
  static void TearDownTestSuite() { tabs_testing::DropSampleTree(tree); }
  CStockInfo* Stock(WORD market, const char* code) {
    CodeInfo info{};
    info.wMarketType = market;
    memcpy(info.szCode, code, 6);
    return FindStockByCode(&info, FALSE);
  }
};

TEST_F(LinkedStockTest, CodeLinkageHandsTheActivePageTheLinkedStockBothWays) {
  CStockInfo* sh = Stock(0x1101, "600000");
  CStockInfo* sz = Stock(0x1201, "000001");
  CStockInfo* other = Stock(0x1101, "600004");
  ASSERT_TRUE(sh && sz && other);
  const CString file = GetSpecialPath(SF_SETTING) + "StockToStock.ini";
  WriteProfileStringValue("code", "1101.600000", "1201.000001", file);
  WriteProfileStringValue("code", "1101.999999", "1201.000001", file);  // no such stock: skipped
  EXPECT_EQ(CQvTabManagerView::MapLinkedStock(view, sh), sh);  // linkage off
  view->SetStyle(TABVIEW_CODE_LINKAGE, 0);
  EXPECT_EQ(CQvTabManagerView::MapLinkedStock(view, sh), sz);
  EXPECT_EQ(CQvTabManagerView::MapLinkedStock(view, sz), sh);
  EXPECT_EQ(CQvTabManagerView::MapLinkedStock(view, other), nullptr);
  CRecordingPage* page = Add("一");
  view->SetTargetStock(other, 1, 0, nullptr);
  ASSERT_EQ(page->handed.size(), 1u);
  EXPECT_EQ(page->handed[0].first, nullptr);
}

TEST_F(TabViewTest, TheStripMovesToTheTopAndThePageFileKeepsTheStyle) {
  Add("一");
  Add("二");
  view->UpdateTabStrip(TABVIEW_TABS_TOP);
  CRect strip, page;
  view->GetTabStrip()->GetWindowRect(&strip);
  view->GetActivePage()->GetWindowRect(&page);
  EXPECT_EQ(strip.bottom, page.top);
  EXPECT_TRUE(view->GetTabStrip()->GetStripStyle() & COOLTAB_TOP);

  CMemFile memory;
  {
    CArchive ar(&memory, CArchive::store);
    view->SerializeFigures(ar);
  }
  memory.SeekToBegin();
  view->UpdateTabStrip(TABVIEW_TABS_TOP);
  EXPECT_FALSE(view->TestStyle(TABVIEW_TABS_TOP));
  {
    CArchive ar(&memory, CArchive::load);
    view->SerializeFigures(ar);
  }
  EXPECT_TRUE(view->TestStyle(TABVIEW_TABS_TOP));
}

// ---- units of the split page

struct SplitUnitTest : ::testing::Test {
  CWnd parent;
  CQvSplitViewBase* unit = nullptr;

  void SetUp() override {
    RegisterTabViews();
    BuildContentTable();
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 0, 0, 640, 400, nullptr, nullptr));
    unit = new CQvSplitViewBase;
    ASSERT_TRUE(unit->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 640, 400), &parent, 1, nullptr));
  }
  void TearDown() override {
    parent.DestroyWindow();
    desk::Pump();
  }
};

TEST_F(SplitUnitTest, TheContentTableKeysEachItemByItsOwnCommand) {
  struct Case {
    UINT id;
    const char* caption;
    const char* pageClass;
    int kind;
    DWORD target;
  };
  const Case cases[] = {
      {40533, "走势图", "CViewQuote", 96, 48},       {40536, "日线图", "CViewQuote", 105, 6},
      {40537, "大盘分析", "CViewQuote", 17, 0},      {40586, "浏览器", "CViewInfo", 80, 28490},
      {40541, "报价", "CViewRight", 0, 40000},       {40543, "分价表", "CViewRight", 0, 40002},
      {40566, "报价", "CViewRight", 0, 40021},       // the first item of 股证信息, not a submenu
      {40572, "报价", "CViewRight", 0, 40026},       // the first item of 期货信息
      {40577, "多空统计表", "CViewRight", 0, 40028}, {40581, "走势", "CViewRight", 0, 40003},
  };
  for (const Case& c : cases) {
    ChartTabRecord* item = FindContentItem(c.id);
    ASSERT_NE(item, nullptr) << c.id;
    EXPECT_EQ(item->caption, CString(c.caption)) << c.id;
    ASSERT_NE(item->pageClass, nullptr) << c.id;
    EXPECT_STREQ(item->pageClass->m_lpszClassName, c.pageClass);
    EXPECT_EQ(item->target.category, c.kind) << c.id;
    EXPECT_EQ(item->target.flags, c.target) << c.id;
  }
  EXPECT_EQ(FindContentItem(40596), nullptr);  // a submenu entry opens nothing
  EXPECT_STREQ(FindContentItem(40537)->target.code.szCode, "1A0001");
  // The content menu: 13 entries, submenus first of their kind, each submenu with its items.
  CMenu* content = BuildContentPopupMenu();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->GetMenuItemCount(), 13);
  CString text;
  content->GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text, CString("行情报价表"));
  ASSERT_NE(content->GetSubMenu(0), nullptr);
  EXPECT_EQ(content->GetSubMenu(0)->GetMenuItemID(4), 40595u);
  EXPECT_EQ(content->GetSubMenu(12)->GetMenuItemCount(), 3);  // 外汇信息
  // The unit menu: 返回, the unit operations, then the content menu.
  CMenu* unitMenu = GetUnitMenu();
  ASSERT_NE(unitMenu, nullptr);
  CString first, operations, last;
  unitMenu->GetMenuString(0, first, MF_BYPOSITION);
  unitMenu->GetMenuString(2, operations, MF_BYPOSITION);
  unitMenu->GetMenuString(unitMenu->GetMenuItemCount() - 1, last, MF_BYPOSITION);
  EXPECT_EQ(first, CString("返回\tEsc"));
  EXPECT_EQ(operations, CString("单元操作"));
  EXPECT_EQ(last, CString("插入内容"));
  ASSERT_NE(unitMenu->GetSubMenu(2), nullptr);
  EXPECT_EQ(unitMenu->GetSubMenu(2)->GetMenuItemID(0), (UINT)ID_BOX_INSERT_LEFT);
}

TEST_F(SplitUnitTest, AContentReplacesThePageAndWithCtrlAddsATab) {
  ASSERT_EQ(unit->InsertContent(40536, FALSE), 1);
  CViewCutPage* day = unit->GetSourceView();
  ASSERT_NE(day, nullptr);
  EXPECT_EQ(day->GetItem()->category, 105);
  EXPECT_EQ(unit->InsertContent(40533, FALSE), 1);  // 走势图 replaces 日线图
  EXPECT_EQ(unit->GetPageCount(), 1);
  EXPECT_EQ(unit->GetSourceView()->GetItem()->category, 96);
  EXPECT_EQ(unit->InsertContent(40543, TRUE), 1);  // 分价表 of the right panel as a second tab
  EXPECT_EQ(unit->GetPageCount(), 2);
  CTevCoolTab* strip = unit->GetTabStrip();
  EXPECT_EQ(strip->GetItemPtr(0)->text, CString("走势图"));
  EXPECT_EQ(strip->GetItemPtr(1)->text, CString("价"));  // the short panel name
  EXPECT_EQ(unit->InsertContent(40596, FALSE), 0);
  EXPECT_EQ(unit->InsertContent(12345, FALSE), 0);
  EXPECT_EQ(unit->GetPageCount(), 2);
}

TEST_F(SplitUnitTest, UnitCommandsToggleTheLocksAndCloseThePage) {
  struct Case {
    UINT id;
    int bit;
  };
  const Case cases[] = {{ID_SPLIT_LOCK_UNIT, UNIT_LOCKED},
                        {ID_SPLIT_LOCK_WIDTH, UNIT_WIDTH_LOCKED},
                        {ID_SPLIT_LOCK_HEIGHT, UNIT_HEIGHT_LOCKED},
                        {ID_SPLIT_LINK_CODES, TABVIEW_CODE_LINKAGE}};
  for (const Case& c : cases) {
    unit->OnSplitCommand(c.id, 0, 0);
    EXPECT_TRUE(unit->GetSplitStyle() & c.bit) << c.id;
    unit->OnSplitCommand(c.id, 0, 0);
    EXPECT_FALSE(unit->GetSplitStyle() & c.bit) << c.id;
  }
  unit->OnSplitCommand(ID_SPLIT_LOCK_WIDTH, 0, 0);
  EXPECT_EQ(unit->IsWidthLocked(), 1);
  EXPECT_EQ(unit->IsHeightLocked(), 0);
  EXPECT_EQ(unit->IsSizeLocked(), 1);
  unit->InsertContent(40533, FALSE);
  unit->OnSplitCommand(ID_SPLIT_CLOSE, 0, 0);
  EXPECT_EQ(unit->GetPageCount(), 0);
  EXPECT_EQ(unit->IsSizeLocked(), 0);  // closing releases the size locks
}

TEST_F(SplitUnitTest, TheTitleTextIsTheUnitNumberWhileTheBandIsShown) {
  EXPECT_EQ(unit->GetTitleText(), CString());
  unit->SetStyle(UNIT_TITLE_BAND, 0);
  EXPECT_EQ(unit->GetTitleText(), CString());  // no page: no title
  unit->InsertContent(40533, FALSE);
  CString expected;
  expected.Format("分析单元：%i", (int)unit->GetUnitId());
  EXPECT_EQ(unit->GetTitleText(), expected);
}

TEST_F(SplitUnitTest, ThePageFileKeepsTheShownContentAndTheUnitsStyle) {
  ASSERT_EQ(unit->InsertContent(40536, FALSE), 1);
  unit->OnSplitCommand(ID_SPLIT_LINK_CODES, 0, 0);
  CMemFile memory;
  {
    CArchive ar(&memory, CArchive::store);
    unit->Serialize(ar);
  }
  memory.SeekToBegin();
  auto* copy = new CQvSplitViewBase;
  ASSERT_TRUE(copy->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 200), &parent, 2, nullptr));
  {
    CArchive ar(&memory, CArchive::load);
    copy->Serialize(ar);
  }
  EXPECT_EQ(copy->GetPageCount(), 1);
  ASSERT_NE(copy->GetSourceView(), nullptr);
  EXPECT_STREQ(copy->GetSourceView()->GetRuntimeClass()->m_lpszClassName, "CViewQuote");
  EXPECT_EQ(copy->GetSourceView()->GetItem()->category, 105);
  EXPECT_TRUE(copy->GetSplitStyle() & TABVIEW_CODE_LINKAGE);
  // A unit that shows nothing is written and read back as an empty unit.
  unit->OnSplitCommand(ID_SPLIT_CLOSE, 0, 0);
  CMemFile empty;
  {
    CArchive ar(&empty, CArchive::store);
    unit->Serialize(ar);
  }
  empty.SeekToBegin();
  {
    CArchive ar(&empty, CArchive::load);
    unit->Serialize(ar);
  }
  EXPECT_EQ(unit->GetPageCount(), 0);
}

// 关联设置 keeps a unit's related units under the unit's place in the page (the number the page's
// stock linkage reads and the page file keeps), not under its unit id, which changes every run.
TEST_F(SplitUnitTest, LinkSettingsNameTheUnitByItsPlaceInThePage) {
  struct RecordingSettings : CSettingsHost {
    int owner = -100;
    CString caption;
    int ShowRelatedPagesDialog(CWnd*, LPCSTR name, int id, const CStringArray&, const CDWordArray&) override {
      owner = id;
      caption = name;
      return IDCANCEL;
    }
  } settings;
  ScopedHostRoles<CSettingsHost> bound(&settings);
  // A place other than the unit id, whatever number the process-wide counter gave the unit.
  const int place = (int)unit->GetUnitId() + 1;
  unit->SetUnitIndex(place);
  unit->RunLinkSettings();
  EXPECT_EQ(settings.owner, place);
  CString shown;
  shown.Format("分析单元：%i", (int)unit->GetUnitId());  // the title band's name, as the user sees it
  EXPECT_EQ(settings.caption, shown);
}

// Every tab of a unit is in its page file: the pages behind the other tabs follow the shown one,
// each with its class, target and caption, and what follows the unit's record is read in step.
TEST_F(SplitUnitTest, ThePageFileBringsBackEveryHostedPageWithItsCaption) {
  ASSERT_EQ(unit->InsertContent(40536, FALSE), 1);  // 日线图
  ASSERT_EQ(unit->InsertContent(40533, TRUE), 1);   // 走势图
  ASSERT_EQ(unit->InsertContent(40543, TRUE), 1);   // 分价表 of the right panel, "价"
  ASSERT_EQ(unit->GetPageCount(), 3);
  ASSERT_EQ(unit->ActivatePageAt(0), 1);  // the day chart is the shown page
  auto store = [&](CMemFile& memory) {
    CArchive ar(&memory, CArchive::store);
    unit->Serialize(ar);
    ar << (DWORD)0x5A5A1234;
  };
  CMemFile memory;
  store(memory);
  memory.SeekToBegin();
  auto* copy = new CQvSplitViewBase;
  ASSERT_TRUE(copy->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 200), &parent, 2, nullptr));
  DWORD tail = 0;
  {
    CArchive ar(&memory, CArchive::load);
    copy->Serialize(ar);
    ar >> tail;
  }
  EXPECT_EQ(tail, 0x5A5A1234u);
  ASSERT_EQ(copy->GetPageCount(), 3);
  struct Expected {
    const char* pageClass;
    int kind;
    DWORD id;
    const char* caption;
  };
  // The shown page first (the file keeps no place for it), then the others in tab order.
  const Expected expected[] = {{"CViewQuote", 105, 6, "日线图"}, {"CViewQuote", 96, 48, "走势图"}, {"CViewRight", 0, 40002, "价"}};
  CTevCoolTab* strip = copy->GetTabStrip();
  ASSERT_EQ(strip->GetItemCount(), 3);
  for (int i = 0; i < 3; ++i) {
    auto* page = DYNAMIC_DOWNCAST(CViewCutPage, reinterpret_cast<CWnd*>(strip->GetItemPtr(i)->data));
    ASSERT_NE(page, nullptr) << i;
    EXPECT_STREQ(page->GetRuntimeClass()->m_lpszClassName, expected[i].pageClass) << i;
    EXPECT_EQ(page->GetItem()->category, expected[i].kind) << i;
    EXPECT_EQ(page->GetItem()->flags, expected[i].id) << i;
    EXPECT_EQ(strip->GetItemPtr(i)->text, CString(expected[i].caption)) << i;
    EXPECT_EQ(page->IsWindowVisible() != 0, i == 0) << i;
  }
  EXPECT_EQ(copy->GetSourceView(), reinterpret_cast<CWnd*>(strip->GetItemPtr(0)->data));
  EXPECT_TRUE(copy->GetSplitStyle() & TABVIEW_STRIP_SHOWN);

  // A hosted page of a class the program does not know is refused, not read into the unit.
  CMemFile damaged;
  store(damaged);
  const ULONGLONG size = damaged.GetLength();
  std::vector<BYTE> bytes((size_t)size);
  damaged.SeekToBegin();
  damaged.Read(bytes.data(), (UINT)size);
  const std::string name = "CViewRight";
  auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
  ASSERT_NE(at, bytes.end());
  at[9] = 'X';
  CMemFile patched;
  patched.Write(bytes.data(), (UINT)size);
  patched.SeekToBegin();
  auto* other = new CQvSplitViewBase;
  ASSERT_TRUE(other->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 200), &parent, 3, nullptr));
  int cause = -1;
  try {
    CArchive ar(&patched, CArchive::load);
    other->Serialize(ar);
  } catch (CArchiveException* e) {
    cause = e->m_cause;
    e->Delete();
  }
  EXPECT_EQ(cause, CArchiveException::badClass);
}

// A unit whose width (height) is locked keeps it when the page grows; the other unit takes the
// change, and once unlocked both share it again.
TEST_F(SplitUnitTest, ALockedUnitKeepsItsSizeWhenThePageIsResized) {
  struct Case {
    int mode;
    bool lockSecond;
    UINT lock;
  };
  const Case cases[] = {{BOX_COLUMNS, true, ID_SPLIT_LOCK_WIDTH},
                        {BOX_COLUMNS, false, ID_SPLIT_LOCK_WIDTH},
                        {BOX_ROWS, true, ID_SPLIT_LOCK_HEIGHT},
                        {BOX_ROWS, false, ID_SPLIT_LOCK_HEIGHT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode * 10 + c.lockSecond);
    auto* page = new CQvSplitViewBase;
    ASSERT_TRUE(page->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &parent, 3, nullptr));
    ASSERT_TRUE(page->SplitEvenly(c.mode, RUNTIME_CLASS(CQvSplitViewBase)));
    auto* first = dynamic_cast<CQvSplitViewBase*>(page->GetFirstBox());
    auto* second = dynamic_cast<CQvSplitViewBase*>(page->GetSecondBox());
    ASSERT_TRUE(first && second);
    const bool columns = c.mode == BOX_COLUMNS;
    auto extent = [columns](CWnd* w) {
      CRect r;
      w->GetWindowRect(&r);
      return columns ? r.Width() : r.Height();
    };
    CQvSplitViewBase* locked = c.lockSecond ? second : first;
    CQvSplitViewBase* other = c.lockSecond ? first : second;
    locked->OnSplitCommand(c.lock, 0, 0);
    const int kept = extent(locked), before = extent(other);
    ASSERT_GT(kept, 100);
    page->MoveWindow(0, 0, columns ? 900 : 600, columns ? 400 : 700);
    EXPECT_EQ(extent(locked), kept);
    EXPECT_EQ(extent(other), before + 300);
    page->MoveWindow(0, 0, columns ? 500 : 600, columns ? 400 : 300);
    EXPECT_EQ(extent(locked), kept);
    // Unlocked, the units share the next change.
    locked->OnSplitCommand(c.lock, 0, 0);
    page->MoveWindow(0, 0, columns ? 1000 : 600, columns ? 400 : 800);
    EXPECT_GT(extent(locked), kept);
    page->DestroyWindow();
  }
}

TEST(FlattenMenuTest, EntriesAreListedDepthFirstWithTheirParents) {
  CMenu menu, sub;
  menu.CreatePopupMenu();
  sub.CreatePopupMenu();
  sub.AppendMenu(MF_STRING, 7, "内");
  menu.AppendMenu(MF_STRING, 1, "一");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | MF_GRAYED, 2, "灰");
  menu.AppendMenu(MF_POPUP, (UINT_PTR)sub.Detach(), "子");
  CArray<FlatMenuRecord, const FlatMenuRecord&> out;
  int count = 0;
  ASSERT_EQ(FlattenMenu(out, &count, &menu, 5, TRUE), 1);
  ASSERT_EQ(count, 4);  // the grayed entry is skipped
  EXPECT_STREQ(out[0].text, "一");
  // The record is packed: its fields are read into plain values.
  const int ids[] = {out[0].commandId, out[2].commandId, out[3].commandId};
  const int parents[] = {out[0].parent, out[2].parent, out[3].parent};
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(parents[0], 5);
  EXPECT_STREQ(out[1].text, "-");
  EXPECT_EQ(ids[1], -1);
  EXPECT_EQ(parents[1], -1);
  EXPECT_EQ(ids[2], 7);
  // The submenu is the fourth entry of its menu, separator and skipped entry counted.
  EXPECT_EQ(parents[2], 4);
  EXPECT_EQ(FlattenMenu(out, &count, nullptr, 0, FALSE), 0);
}

}  // namespace
