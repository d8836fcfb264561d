// The report tab bar on a small sample tree: definitions read field by field, the user's section
// over the installation's, tabs made from them, and a tab switching the report to its market or
// sector (the stocks checked against the market lists and the sector file themselves).
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/tests/TestApp.h"
#include "display/Desktop.h"
#include "foundation/ProgramPaths.h"
#include "foundation/IniAccess.h"
#include "grid/table/QvGridTable.h"
#include "mfc/Archive.h"
#include "mfc/File.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SampleData.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "mfc/Afx.h"
#include "chartbase/SectorLists.h"
#include "tabs/ReportTabs.h"
#include "tabs/SectorMenus.h"
#include "tabs/TableBaseWnd.h"
#include "testing/TempFolder.h"
#include "localdata/tests/SampleTreeCopy.h"

namespace desk = platform::desktop;

namespace {

TEST(ReportTabValueTest, FieldsAreReadInTheirPlaces) {
  struct Case {
    const char* value;
    BOOL ok;
    int type;
    DWORD kind;
    WORD market;
    std::vector<WORD> markets;
    const char* columnSet;
    BOOL group;
    int key;
  };
  const Case cases[] = {
      {"82;8100;1101;股票;1", TRUE, 0x82, 0x8100, 0x1101, {}, "股票", TRUE, 1},
      {"82;8100;1101;股票", TRUE, 0x82, 0x8100, 0x1101, {}, "股票", FALSE, 0},
      {"82;100;5110,5120,5130", TRUE, 0x82, 0x100, 0, {0x5110, 0x5120, 0x5130}, "", FALSE, 0},
      {"82;300", FALSE, 0, 0, 0, {}, "", FALSE, 0},
      {"", FALSE, 0, 0, 0, {}, "", FALSE, 0},
      // An empty field keeps its place: no market and the column set "40"; a group key after an
      // empty column set is kept.
      {"82;300;;40", TRUE, 0x82, 0x300, 0, {}, "40", FALSE, 0},
      {"82;8100;1101;;1", TRUE, 0x82, 0x8100, 0x1101, {}, "", TRUE, 1},
      {"82;8200;1101;;20;", TRUE, 0x82, 0x8200, 0x1101, {}, "", TRUE, 0x20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ReportTabFields fields;
    EXPECT_EQ(ParseReportTabValue(c.value, fields), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(fields.type, c.type);
    EXPECT_EQ(fields.kind, c.kind);
    EXPECT_EQ(fields.market, c.market);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(fields.markets[i], i < (int)c.markets.size() ? c.markets[i] : 0);
    EXPECT_EQ(fields.columnSet, CString(c.columnSet));
    EXPECT_EQ(fields.group, c.group);
    EXPECT_EQ(fields.key, c.key);
  }
  // Thirteen markets: the twelfth is the last kept.
  ReportTabFields many;
  ASSERT_TRUE(ParseReportTabValue("82;100;1,2,3,4,5,6,7,8,9,A,B,C,D", many));
  EXPECT_EQ(many.markets[11], 0xC);
}

struct ReportTabBarTest : ::testing::Test {
  // One sample tree for the suite: making it is the slow part.
  static inline platform::TempFolder* s_folder = nullptr;
  platform::TempFolder& folder = *s_folder;
  CWnd parent;
  CTableBaseWnd* bar = nullptr;

  static void SetUpTestSuite() {
    s_folder = new platform::TempFolder;
    ResetProgramDirCaches();
    InstallStockLookup();
    SampleDataSpec spec;
    spec.stocksPerMarket = 40;
    spec.firstDate = 20241201;
    ASSERT_TRUE(sample_testing::MakeSampleDataOnce(s_folder->LinuxPath(), spec));
    InitLocalDataRoots();
  }
  static void TearDownTestSuite() {
    delete s_folder;
    s_folder = nullptr;
    ResetProgramDirCaches();
    ResetLocalDataRoots();  // they named the folder just removed
  }
  void SetUp() override {
    // Each test brings its own definitions.
    for (const char* name : {"ReportTab.ini", "ReportTabUsr.ini", "FilterMenu.cfg"}) std::remove(folder.Linux(std::string("Setting/") + name).c_str());
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP | WS_VISIBLE, 0, 0, 900, 400, nullptr, nullptr));
  }
  void TearDown() override {
    if (bar && ::IsWindow(bar->m_hWnd)) bar->DestroyWindow();
    delete bar;
    if (::IsWindow(parent.m_hWnd)) parent.DestroyWindow();
    desk::Pump();
  }
  void WriteSetting(const char* name, const std::string& text) { folder.Write(std::string("Setting/") + name, text); }
  void Open(WORD market = 0x1101) {
    StockItemInfo item{};
    item.category = 0x82;
    item.flags = 0x8100;
    item.code.wMarketType = market;
    bar = new CTableBaseWnd;
    ASSERT_TRUE(bar->CreateTable(&item, CRect(0, 0, 900, 400), &parent, 101));
  }
  CTevCoolTab& Strip() { return bar->GetTabStrip(); }
  std::vector<CString> TabTexts() {
    std::vector<CString> out;
    for (int i = 0; i < Strip().GetItemCount(); ++i) out.push_back(Strip().GetItemPtr(i)->text);
    return out;
  }
  void Choose(int index) {
    CRect client;
    Strip().GetClientRect(&client);
    Strip().UpdateWindow();
    const CPoint at = Strip().GetItemPtr(index)->rect.CenterPoint();
    desk::ClickClient(Strip().m_hWnd, at.x, at.y);
    desk::Pump();
  }
  // The codes of the rows of the report.
  std::set<std::string> Rows() {
    auto* grid = dynamic_cast<CQvGridTable*>(bar->GetReport());
    std::set<std::string> codes;
    if (!grid) return codes;
    // The report's row list (its cells are filled as rows come into view).
    CPtrArray& stocks = grid->GetRowStocks();
    for (INT_PTR i = 0; i < stocks.GetSize(); ++i)
      if (auto* stock = static_cast<CStockInfo*>(stocks[i]))
        codes.insert(std::to_string(stock->m_code.wMarketType) + ":" + std::string(stock->m_code.szCode, 6));
    return codes;
  }
  // Every stock of a market type, straight from the market's list.
  std::set<std::string> StocksOf(WORD type) {
    std::set<std::string> codes;
    CStockList* list = GetMarketList((WORD)(type & 0xFFF0));
    for (int i = 0; list && i < list->GetCount(); ++i) {
      CStockInfo* stock = list->GetStock(i);
      if (stock && stock->m_code.wMarketType == type)
        codes.insert(std::to_string(type) + ":" + std::string(stock->m_code.szCode, 6));
    }
    return codes;
  }
};

TEST_F(ReportTabBarTest, TheUsersSectionReplacesTheInstallationsWhenItHasKeys) {
  WriteSetting("ReportTab.ini", "[1000]\n上证A股=82;8100;1101\n深证A股=82;8100;1201\n[2000]\n港股=82;8100;2101\n");
  // A user section without keys hides nothing.
  WriteSetting("ReportTabUsr.ini", "[1000]\n[2000]\n主板=82;8100;2101\n");
  CStringArray keys, values;
  EXPECT_EQ(ReadReportTabSection("1000", keys, values), 2);
  EXPECT_EQ(keys[1], CString("深证A股"));
  EXPECT_EQ(ReadReportTabSection("2000", keys, values), 1);
  EXPECT_EQ(keys[0], CString("主板"));
  // Neither file has it: the terminal's own definitions.
  EXPECT_GT(ReadReportTabSection("4000", keys, values), 0);
  CStringArray sections;
  EXPECT_EQ(ReadReportTabSections(sections), 2);

  // A user's file that cannot be read as sections is never replaced by the installation's.
  const std::string damaged = std::string("\xff\xfe garbage", 10);
  WriteSetting("ReportTabUsr.ini", damaged);
  EXPECT_GT(ReadReportTabSections(sections), 0);
  EXPECT_EQ(folder.Read("Setting/ReportTabUsr.ini"), damaged);
}

TEST_F(ReportTabBarTest, TabsAreMadeFromTheDefinitionsOfTheCategory) {
  WriteSetting("ReportTabUsr.ini",
               "[1000]\n"
               "上证A股=82;8100;1101\n"
               "上证a股=82;8100;1201\n"   // the same text but for letter case: one tab
               "市场名2=82;8100;1202\n"   // the market's own name of kind 2
               "市场名A=82;8100;120A\n"   // a kind the market does not have: no tab
               "板块=82;8200;1101;;20\n"  // a group tab
               "坏的=82\n");
  Open();
  const MarketInfo* info = GetMarketInfo(0x1200);
  ASSERT_NE(info, nullptr);
  const CString kindName = CString(info->szDisplayNames[2], (int)strnlen(info->szDisplayNames[2], 20)).Trim();
  const std::vector<CString> want{"上证A股", kindName};
  EXPECT_EQ(TabTexts(), want);
  ASSERT_EQ(Strip().GetGroupTabCount(), 1);
  EXPECT_EQ(Strip().GetGroupTab(0)->text, CString("板块"));
  EXPECT_EQ(Strip().GetGroupTab(0)->image, 0x20);
  EXPECT_EQ(bar->GetDefinitions().GetSize(), 6);
  // The page's market is shown on its tab.
  EXPECT_EQ(Strip().GetCurSel(), 0);
  EXPECT_EQ(Rows(), StocksOf(0x1101));
}

TEST_F(ReportTabBarTest, ChoosingATabShowsItsMarketOrSector) {
  WriteSetting("ReportTabUsr.ini",
               "[1000]\n上证A股=82;8100;1101\n深证A股=82;8100;1201\n深证B股=82;8100;1202\n我的板块=82;8300;1101\n");
  // The user's sector: two Shenzhen A shares and a Shanghai one.
  const CodeInfo codes[] = {SampleStockCode(0x1200, 3), SampleStockCode(0x1200, 7), SampleStockCode(0x1100, 1)};
  std::string blk("\x78\x03\x00\x00", 4);  // 888
  for (const CodeInfo& c : codes) blk.append(reinterpret_cast<const char*>(&c), sizeof c);
  CFile file;
  ASSERT_TRUE(file.Open(GetSpecialPath(SF_BLOCK) + "我的板块.blk", CFile::modeCreate | CFile::modeWrite));
  file.Write(blk.data(), (UINT)blk.size());
  file.Close();

  Open();
  Choose(1);
  EXPECT_EQ(Strip().GetCurSel(), 1);
  EXPECT_EQ(Rows(), StocksOf(0x1201));
  EXPECT_EQ(bar->GetOwnerRecord()->code.wMarketType, 0x1201);
  Choose(2);
  EXPECT_EQ(Rows(), StocksOf(0x1202));

  Choose(3);
  std::set<std::string> sector;
  for (const CodeInfo& c : codes) sector.insert(std::to_string(c.wMarketType) + ":" + std::string(c.szCode, 6));
  EXPECT_EQ(Rows(), sector);
  EXPECT_EQ(bar->GetOwnerRecord()->GetName(), CString("我的板块"));

  // The page shows a market again: its tab is chosen, not a new one.
  StockItemInfo item{};
  item.category = 0x82;
  item.flags = 0x8100;
  item.code.wMarketType = 0x1201;
  bar->SetTarget(&item, TRUE);
  EXPECT_EQ(Strip().GetCurSel(), 1);
  EXPECT_EQ(Strip().GetItemCount(), 4);
  EXPECT_EQ(Rows(), StocksOf(0x1201));
  // A set no tab has gets the temporary tab, made once and used again.
  item.code.wMarketType = 0x1102;
  bar->SetTarget(&item, TRUE);
  item.code.wMarketType = 0x1103;
  bar->SetTarget(&item, TRUE);
  EXPECT_EQ(Strip().GetItemCount(), 5);
  EXPECT_EQ(Strip().GetCurSel(), 4);
  EXPECT_EQ(Rows(), StocksOf(0x1103));
}

// 29999 on a report page: the current tab's rows become the user's sector named after the tab,
// listed with the user's sectors; adding the same tab again adds nothing twice.
TEST_F(ReportTabBarTest, TheCurrentTabsRowsBecomeASectorOfItsName) {
  WriteSetting("ReportTabUsr.ini", "[1000]\n上证A股=82;8100;1101\n深证B股=82;8100;1202\n");
  Open();
  Choose(1);
  ASSERT_EQ(Strip().GetItemPtr(1)->text, CString("深证B股"));
  EXPECT_EQ(bar->SaveTabAsSector(), 0);
  EXPECT_EQ(bar->SaveTabAsSector(), 0);
  // The sector file: the magic, then one 8-byte code a stock, read plainly.
  std::string bytes;
  CFile saved_file;
  ASSERT_TRUE(saved_file.Open(GetBlockFilePath("深证B股"), CFile::modeRead)) << "no sector file";
  bytes.resize((size_t)saved_file.GetLength());
  if (!bytes.empty()) saved_file.Read(bytes.data(), (UINT)bytes.size());
  saved_file.Close();
  ASSERT_GE(bytes.size(), 4u);
  ASSERT_EQ((bytes.size() - 4) % sizeof(CodeInfo), 0u);
  std::set<std::string> saved;
  for (size_t at = 4; at + sizeof(CodeInfo) <= bytes.size(); at += sizeof(CodeInfo)) {
    CodeInfo code;
    memcpy(&code, bytes.data() + at, sizeof code);
    saved.insert(std::to_string(code.wMarketType) + ":" + std::string(code.szCode, 6));
  }
  EXPECT_EQ(saved, StocksOf(0x1202));
  EXPECT_EQ(saved.size(), (bytes.size() - 4) / sizeof(CodeInfo));
  // Listed among the user's sectors (a key without value).
  CFile definitions;
  ASSERT_TRUE(definitions.Open(GetUserBlockDefPath(), CFile::modeRead));
  std::string text((size_t)definitions.GetLength(), '\0');
  if (!text.empty()) definitions.Read(text.data(), (UINT)text.size());
  definitions.Close();
  const size_t group = text.find(std::string("[") + kUserSectorSection + "]");
  ASSERT_NE(group, std::string::npos);
  EXPECT_NE(text.find("深证B股=", group), std::string::npos);
}

// The bar forwards a row move to its grid: the row list changes as a plain erase and insert
// would change it; a move onto itself, past the list or onto the header row, and a bar without a
// grid, move nothing.
TEST_F(ReportTabBarTest, ARowMoveIsForwardedToTheGrid) {
  CTableBaseWnd bare;
  EXPECT_EQ(bare.ForwardGridQuery(1, 2), 0);
  Open();
  auto* grid = dynamic_cast<CQvGridTable*>(bar->GetReport());
  ASSERT_NE(grid, nullptr);
  CPtrArray& stocks = grid->GetRowStocks();
  ASSERT_GE(stocks.GetSize(), 5);
  std::vector<void*> expected;
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i) expected.push_back(stocks[i]);
  struct Move {
    int from, to;
    int moved;
  };
  const int last = (int)expected.size() - 1;
  const Move moves[] = {{1, 4, 1}, {4, 2, 1}, {last, 1, 1}, {3, 3, 0}, {2, last + 1, 0}, {0, 2, 0}, {-1, 2, 0}};
  for (const Move& m : moves) {
    SCOPED_TRACE(std::to_string(m.from) + "->" + std::to_string(m.to));
    EXPECT_EQ(bar->ForwardGridQuery(m.from, m.to) != 0, m.moved != 0);
    if (m.moved) {
      void* taken = expected[(size_t)m.from];
      expected.erase(expected.begin() + m.from);
      expected.insert(expected.begin() + m.to, taken);
    }
    ASSERT_EQ((size_t)stocks.GetSize(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(stocks[(INT_PTR)i], expected[i]) << "row " << i;
  }
}

// Quotes beside a web page: with "报价是否使用超文本" set, the report makes the web view of the page
// "报价htm" names (once) and gives it the right half of the bar; without it no view is made.
namespace quoteweb {
struct Made {
  CWnd* parent = nullptr;
  UINT id = 0;
  std::string page;
  CWnd* view = nullptr;
};
Made* g_made = nullptr;
CWnd* MakeView(CWnd* parent, UINT id, LPCSTR page) {
  if (!g_made) return nullptr;
  g_made->parent = parent;
  g_made->id = id;
  g_made->page = page ? page : "";
  auto* view = new CWnd;
  if (!view->Create(nullptr, "web", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id)) {
    delete view;
    return nullptr;
  }
  g_made->view = view;
  return view;
}
// Binds the stand-in for the test's span only.
struct Binding {
  explicit Binding(Made* made) {
    g_made = made;
    GetQuoteWebHooks().createQuoteView = MakeView;
  }
  ~Binding() {
    GetQuoteWebHooks().createQuoteView = nullptr;
    g_made = nullptr;
  }
};
}  // namespace quoteweb

TEST_F(ReportTabBarTest, AQuoteWebPageTakesTheRightHalfOfTheReportWhenTheFilterFileAsks) {
  WriteSetting("ReportTabUsr.ini", "[1000]\n上证A股=82;8100;1101\n");
  quoteweb::Made made;
  quoteweb::Binding binding(&made);
  Open();
  EXPECT_EQ(made.view, nullptr);
  EXPECT_FALSE(bar->IsHyperTextQuote());
  bar->DestroyWindow();
  delete bar;
  bar = nullptr;

  WriteSetting("FilterMenu.cfg", "[选项]\n报价是否使用超文本=1\n报价htm=quote.htm\n");
  Open();
  ASSERT_NE(made.view, nullptr);
  EXPECT_EQ(made.parent, bar);
  EXPECT_EQ(made.id, 10163u);
  EXPECT_EQ(made.page, "quote.htm");
  EXPECT_EQ(bar->GetQuoteView(), made.view);
  EXPECT_EQ(bar->GetHtmlPane("other.htm"), made.view);  // made once
  CRect client, web, grid;
  bar->GetClientRect(&client);
  made.view->GetWindowRect(&web);
  bar->ScreenToClient(&web);
  const int half = client.Width() / 2;
  EXPECT_EQ(web, CRect(half, 0, client.right, client.bottom));
  bar->GetReport()->GetTableWnd()->GetWindowRect(&grid);
  bar->ScreenToClient(&grid);
  EXPECT_LE(grid.right, half);
  EXPECT_GT(grid.Width(), 0);
  // The bar's end takes the view with it.
  const HWND view = made.view->m_hWnd;
  bar->DestroyWindow();
  EXPECT_FALSE(::IsWindow(view));
  delete made.view;
}

TEST_F(ReportTabBarTest, RemovingATabFreesItsOwnRecordOnly) {
  // The group tab's record comes first in the record list, before the tabs' own.
  WriteSetting("ReportTabUsr.ini", "[1000]\n板块=82;8200;1101;;20\n上证A股=82;8100;1101\n深证A股=82;8100;1201\n");
  Open();
  ASSERT_EQ(Strip().GetItemCount(), 2);
  EXPECT_EQ(bar->RemoveTab(0), 1);
  EXPECT_EQ(TabTexts(), std::vector<CString>{"深证A股"});
  EXPECT_EQ(bar->GetRecordCount(), 2);
  // The group tab still points at a live record; the remaining tab shows its market.
  auto* group = reinterpret_cast<ReportTabRecord*>(Strip().GetGroupTab(0)->data);
  EXPECT_EQ(CString(group->name), CString("板块"));
  EXPECT_EQ(Rows(), StocksOf(0x1201));
  EXPECT_EQ(bar->RemoveTab(0), 0);  // the last tab stays
}

TEST_F(ReportTabBarTest, SavedDefinitionsChooseTheirSavedTab) {
  Open();
  CStringArray saved;
  saved.Add("上证A股=82;8100;1101=ignored");
  saved.Add("no value");
  saved.Add("深证A股=82;8100;1201");
  StockItemInfo item{};
  item.category = 0x82;
  for (int index : {1, 7}) {
    SCOPED_TRACE(index);
    ASSERT_EQ(bar->LoadTabs(&item, 2, "", &saved, &index), 1);
    EXPECT_EQ(TabTexts(), (std::vector<CString>{"上证A股", "深证A股"}));
    const WORD want = index == 1 ? 0x1201 : 0x1101;  // out of range: the first tab
    EXPECT_EQ(item.code.wMarketType, want);
    EXPECT_EQ(Rows(), StocksOf(want));
  }
  // Definitions of another kind of page are refused and change nothing.
  item.category = 0x83;
  int index = 0;
  EXPECT_EQ(bar->LoadTabs(&item, 2, "", &saved, &index), 0);
  EXPECT_EQ(Strip().GetItemCount(), 2);
}

}  // namespace

namespace {

TEST_F(ReportTabBarTest, TheMarketMenuListsTheKindsThatHaveStocks) {
  AssignStockTypeIds(0x1000);
  const MarketInfo* info = GetMarketInfo(0x1100);
  ASSERT_NE(info, nullptr);
  // Straight from the market information: every named kind with stocks and a command.
  std::vector<std::pair<UINT, CString>> want;
  for (int i = 0; i < info->nTypeCount; ++i) {
    const CString name = CString(info->szDisplayNames[i], (int)strnlen(info->szDisplayNames[i], 20)).Trim();
    if (!name.IsEmpty() && info->types[i].nCount > 0 && info->nMenuIds[i] > 0)
      want.push_back({(UINT)info->nMenuIds[i], name});
  }
  ASSERT_FALSE(want.empty());
  CMenu menu;
  menu.CreatePopupMenu();
  CDWordArray excluded;
  EXPECT_EQ(AppendMarketKindItems(&menu, 0x1100, 0x1101, excluded), 1);
  ASSERT_EQ(menu.GetMenuItemCount(), (int)want.size());
  for (int i = 0; i < (int)want.size(); ++i) {
    CString text;
    menu.GetMenuString(i, text, MF_BYPOSITION);
    EXPECT_EQ(menu.GetMenuItemID(i), want[i].first);
    EXPECT_EQ(text, want[i].second);
    // The current kind is checked.
    const BOOL checked = (menu.GetMenuState(i, MF_BYPOSITION) & MF_CHECKED) != 0;
    EXPECT_EQ(checked, info->types[i].wType == 0x1101) << i;
  }
  // An excluded kind is left out; a market without information gives nothing.
  excluded.Add(0x1101);
  CMenu fewer;
  fewer.CreatePopupMenu();
  AppendMarketKindItems(&fewer, 0x1100, 0x1101, excluded);
  EXPECT_EQ(fewer.GetMenuItemCount(), (int)want.size() - 1);
  EXPECT_EQ(AppendMarketKindItems(&fewer, 0x3300, -1, excluded), 0);

  // A block read from a code list file has no names table: the kinds name themselves.
  MarketInfo* block = GetMarketInfo(0x1100);
  char saved[MAX_STOCK_TYPES][20];
  memcpy(saved, block->szDisplayNames, sizeof saved);
  memset(block->szDisplayNames, 0, sizeof block->szDisplayNames);
  CMenu unnamed;
  unnamed.CreatePopupMenu();
  CDWordArray none;
  AppendMarketKindItems(&unnamed, 0x1100, -1, none);
  memcpy(block->szDisplayNames, saved, sizeof saved);
  ASSERT_EQ(unnamed.GetMenuItemCount(), (int)want.size());
  CString first;
  unnamed.GetMenuString(0, first, MF_BYPOSITION);
  int kind = 0;
  while (kind < MAX_STOCK_TYPES - 1 && block->nMenuIds[kind] != (int)want[0].first) ++kind;
  EXPECT_EQ(first, CString(block->types[kind].szName, (int)strnlen(block->types[kind].szName, 20)).Trim());
}

}  // namespace

namespace {

TEST_F(ReportTabBarTest, TheClassificationMenuSwitchesTabSetsButNeverToAnEmptyOne) {
  WriteSetting("ReportTabUsr.ini", "[1000]\n上证A股=82;8100;1101\n深证A股=82;8100;1201\n[我的]\n深证B股=82;8100;1202\n");
  Open();
  bar->LoadTabSet("我的");
  EXPECT_EQ(TabTexts(), std::vector<CString>{"深证B股"});
  EXPECT_EQ(Rows(), StocksOf(0x1202));
  // The Hong Kong set names its tabs after markets this tree does not have: the strip stays as it was.
  bar->LoadTabSet("2000");
  EXPECT_EQ(TabTexts(), std::vector<CString>{"深证B股"});
  EXPECT_EQ(Strip().GetCurSel(), 0);
  EXPECT_TRUE(Strip().IsWindowVisible());
  EXPECT_EQ(Rows(), StocksOf(0x1202));
}

}  // namespace

namespace {

TEST_F(ReportTabBarTest, TheStartReportOpensOnTheTabTheFilterFileNames) {
  WriteSetting("ReportTabUsr.ini", "[1000]\n上证A股=82;8100;1101\n深证A股=82;8100;1201\n");
  WriteSetting("FilterMenu.cfg", "[启动首页]\n报价类别=1101\n自选版块=深证A股\n");
  Open(0x1101);
  desk::Pump();
  EXPECT_EQ(Strip().GetCurSel(), 1);
  EXPECT_EQ(Rows(), StocksOf(0x1201));
  // Only at the start: showing the start market again later stays on it.
  StockItemInfo item{};
  item.category = 0x82;
  item.flags = 0x8100;
  item.code.wMarketType = 0x1101;
  bar->SetTarget(&item, TRUE);
  desk::Pump();
  EXPECT_EQ(Strip().GetCurSel(), 0);
  EXPECT_EQ(Rows(), StocksOf(0x1101));
}

// The grid scrolls with the bar's own bars (257 below, 258 beside it); the splitter left of the
// horizontal one trades tab room for its width, within twice the row's height and all but 50
// pixels of the bar.
TEST_F(ReportTabBarTest, TheSplitterTradesTabRoomForTheScrollBarWithinItsBounds) {
  WriteSetting("ReportTabUsr.ini", "[1000]\n上证A股=82;8100;1101\n深证A股=82;8100;1201\n");
  parent.MoveWindow(0, 0, 600, 400);
  Open(0x1101);
  bar->MoveWindow(0, 0, 600, 400);
  desk::Pump();
  CWnd* horz = bar->GetDlgItem(257);
  CWnd* vert = bar->GetDlgItem(258);
  ASSERT_NE(horz, nullptr);
  ASSERT_NE(vert, nullptr);
  auto* grid = dynamic_cast<CQvGridCtrl*>(bar->GetTableGrid());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetScrollBarCtrl(SB_HORZ)->m_hWnd, horz->m_hWnd);
  EXPECT_EQ(grid->GetScrollBarCtrl(SB_VERT)->m_hWnd, vert->m_hWnd);
  EXPECT_EQ(bar->GetSheetScrollBar(2, grid), nullptr);
  // The grid's rows set the range of the bar beside it: forty rows do not fit in 400 pixels.
  SCROLLINFO info{sizeof info, SIF_RANGE};
  ASSERT_TRUE(::GetScrollInfo(vert->m_hWnd, SB_CTL, &info));
  EXPECT_GT(info.nMax, 0);
  CRect row(0, 0, 0, 0);
  Strip().CalcTabsRect(0, &row);
  const int rowHeight = row.Height();
  ASSERT_GT(rowHeight, 0);
  auto place = [&](CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    bar->ScreenToClient(&r);
    return r;
  };
  EXPECT_EQ(bar->GetScrollWidth(), 120);
  EXPECT_EQ(place(horz), CRect(480, 400 - rowHeight, 600, 400));
  EXPECT_EQ(place(vert), CRect(584, 0, 600, 400 - rowHeight));
  EXPECT_EQ(place(grid), CRect(0, 0, 584, 400 - rowHeight));
  EXPECT_EQ(place(&Strip()), CRect(0, 400 - rowHeight, 475, 400));
  const CRect splitter = bar->GetSplitterRect();
  EXPECT_EQ(splitter, CRect(475, 400 - rowHeight - 1, 480, 400));

  auto drag = [&](int dx) {
    const CPoint from = bar->GetSplitterRect().CenterPoint();
    CPoint screen = from;
    bar->ClientToScreen(&screen);
    desk::MouseMove(screen.x, screen.y);
    desk::MouseDown();
    desk::Pump();
    desk::MouseMove(screen.x + dx, screen.y);
    desk::Pump();
    desk::MouseUp();
    desk::Pump();
  };
  drag(-1000);  // far left: all but 50 pixels of the bar
  EXPECT_EQ(bar->GetScrollWidth(), 550);
  EXPECT_EQ(place(horz).Width(), 550);
  EXPECT_EQ(place(&Strip()).Width(), 600 - 550 - 5);
  drag(1000);  // far right: twice the row's height
  EXPECT_EQ(bar->GetScrollWidth(), 2 * rowHeight);
  EXPECT_EQ(place(horz).Width(), 2 * rowHeight);
}

// A grid only for the report types; any other type keeps the bar on its placeholder.
TEST_F(ReportTabBarTest, OnlyTheReportTypesGetAGrid) {
  WriteSetting("ReportTabUsr.ini", "[1000]\n上证A股=82;8100;1101\n");
  for (int type : {0x82, 0x84, 0x85, 0x110, 0x83, 0x99, 0x120}) {
    SCOPED_TRACE(type);
    StockItemInfo item{};
    item.category = type;
    item.flags = 0x8100;
    item.code.wMarketType = 0x1101;
    bar = new CTableBaseWnd;
    ASSERT_TRUE(bar->CreateTable(&item, CRect(0, 0, 900, 400), &parent, 101));
    const bool report = type == 0x82 || type == 0x84 || type == 0x85 || type == 0x110;
    EXPECT_EQ(bar->GetReport() != nullptr, report);
    EXPECT_EQ(bar->ShowItem(&item, 0, FALSE), report ? 1 : 0);
    bar->DestroyWindow();
    delete bar;
    bar = nullptr;
  }
}

// Shown for the market kinds (0x8100) the bar lands on its first tab; for the foreign indices
// (0x5110) on the tab "ReportTab.ini" names, and the tab after it goes.
TEST_F(ReportTabBarTest, TheForeignMarketsLandOnTheirTab) {
  WriteSetting("ReportTabUsr.ini", "[1000]\n上证A股=82;8100;1101\n深证A股=82;8100;1201\n深证B股=82;8100;1202\n");
  WriteSetting("ReportTab.ini", "[5000]\n默认外指板块索引=1\n");
  Open(0x1201);
  desk::Pump();
  EXPECT_EQ(Strip().GetCurSel(), 1);
  StockItemInfo item{};
  item.category = 0x82;
  item.flags = 0x100;
  item.code.wMarketType = 0x8100;
  bar->ShowItem(&item, 0, FALSE);
  desk::Pump();
  EXPECT_EQ(Strip().GetCurSel(), 0);
  EXPECT_EQ(Rows(), StocksOf(0x1101));
  const int before = Strip().GetItemCount();
  item.code.wMarketType = 0x5110;
  bar->ShowItem(&item, 0, FALSE);
  desk::Pump();
  EXPECT_EQ(Strip().GetItemCount(), before - 1);
  EXPECT_EQ(Strip().GetItemPtr(1)->text, CString("深证A股"));
  EXPECT_NE(TabTexts()[2], CString("深证B股"));
}

// The tabs' texts and items go into an archive whole and come back onto the tabs there are;
// entries past them are read and dropped, and a cut archive ends the reading quietly.
TEST_F(ReportTabBarTest, TheTabsTextsAndItemsComeBackFromTheArchive) {
  WriteSetting("ReportTabUsr.ini", "[1000]\n上证A股=82;8100;1101\n深证A股=82;8100;1201\n");
  Open(0x1101);
  desk::Pump();
  CMemFile file;
  {
    CArchive out(&file, CArchive::store);
    bar->Serialize(out);
  }
  const ULONGLONG whole = file.GetLength();
  // Another bar with one tab fewer reads them back.
  bar->GetRecordOfTab(1)->item.code.wMarketType = 0x1202;
  TCITEM renamed{};
  renamed.mask = TCIF_TEXT;
  renamed.pszText = const_cast<LPSTR>("改名");
  renamed.cchTextMax = 4;
  Strip().SetItem(1, &renamed);
  file.SeekToBegin();
  {
    CArchive in(&file, CArchive::load);
    bar->Serialize(in);
  }
  EXPECT_EQ(TabTexts(), (std::vector<CString>{"上证A股", "深证A股"}));
  EXPECT_EQ(bar->GetRecordOfTab(1)->item.code.wMarketType, 0x1201);
  // Cut short: what was read stays, nothing throws.
  file.SetLength(whole / 2);
  file.SeekToBegin();
  Strip().SetItem(1, &renamed);
  CArchive cut(&file, CArchive::load);
  EXPECT_NO_THROW(bar->Serialize(cut));
  EXPECT_EQ(Strip().GetItemPtr(0)->text, CString("上证A股"));
}

// The record of an item: a market kind by its market, a sector by its class alone; none found makes
// a record without a tab, except for type 0x83, which takes the first record.
TEST_F(ReportTabBarTest, AnItemFindsTheRecordOfItsTabOrGetsOneWithoutATab) {
  WriteSetting("ReportTabUsr.ini", "[1000]\n上证A股=82;8100;1101\n深证A股=82;8100;1201\n自选股=82;300;;40\n");
  Open(0x1101);
  desk::Pump();
  ASSERT_EQ(Strip().GetItemCount(), 3);
  auto item = [](int type, DWORD kind, WORD market) {
    StockItemInfo it{};
    it.category = type;
    it.flags = kind;
    it.code.wMarketType = market;
    return it;
  };
  const struct {
    StockItemInfo item;
    int index;
    int record;  // the tab whose record is found; -1 a new record, -2 the first record
  } cases[] = {
      {item(0x82, 0x8100, 0x1201), 1, 1},
      {item(0x82, 0x300, 0x1201), 2, 2},
      {item(0x82, 0x8100, 0x1202), -1, -1},
      {item(0x84, 0x8100, 0x1101), -1, -1},
      {item(0x83, 0x8100, 0x2101), -1, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const int records = bar->GetRecordCount();
    int index = 99;
    ReportTabRecord* found = bar->FindOrAddRecord(&c.item, &index, "新");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(index, c.index);
    if (c.record >= 0) {
      EXPECT_EQ(found, bar->GetRecordOfTab(c.record));
      EXPECT_EQ(Strip().GetCurSel(), c.record);
    } else if (c.record == -1) {
      EXPECT_EQ(bar->GetRecordCount(), records + 1);
      EXPECT_STREQ(found->name, "新");
      EXPECT_EQ(Strip().GetItemCount(), 3);
    } else {
      EXPECT_EQ(found, bar->GetRecordOfTab(0));
    }
  }
  EXPECT_EQ(bar->FindOrAddRecord(nullptr, nullptr, ""), nullptr);
  TCITEM tab{};
  tab.mask = TCIF_PARAM;
  EXPECT_EQ(bar->GetTabItem(&tab, -1), 1);
  EXPECT_EQ(bar->GetTabItem(&tab, 3), 0);
  EXPECT_EQ(bar->GetTabItem(nullptr, 0), 0);
}

// A click on a bar that has no grid opens the tab definitions in list mode with the bar's own
// definition lines.
HWND g_definitionDialog = nullptr;
int g_listedTabs = -1;
HHOOK g_idleHook = nullptr;
LRESULT CALLBACK CloseWhenIdle(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->message == WM_ENTERIDLE && sent->wParam == MSGF_DIALOGBOX && !g_definitionDialog) {
    g_definitionDialog = (HWND)sent->lParam;
    g_listedTabs = (int)::SendDlgItemMessage(g_definitionDialog, 10366, LB_GETCOUNT, 0, 0);
    ::PostMessage(g_definitionDialog, WM_COMMAND, IDCANCEL, 0);
  }
  return ::CallNextHookEx(g_idleHook, code, wParam, lParam);
}

TEST_F(ReportTabBarTest, AClickOnABarWithoutAGridOpensItsTabDefinitions) {
  WriteSetting("ReportTabUsr.ini", "[1000]\n上证A股=82;8100;1101\n深证A股=82;8100;1201\n");
  Open(0x1101);
  desk::Pump();
  ASSERT_EQ(bar->GetDefinitions().GetSize(), 2);
  // With its grid the click goes to the bar as usual.
  g_definitionDialog = nullptr;
  g_idleHook = ::SetWindowsHookEx(WH_CALLWNDPROC, CloseWhenIdle, nullptr, ::GetCurrentThreadId());
  bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_EQ(g_definitionDialog, nullptr);
  bar->GetTableGrid()->DestroyWindow();
  ASSERT_EQ(bar->GetReport(), nullptr);
  bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  ::UnhookWindowsHookEx(g_idleHook);
  ASSERT_NE(g_definitionDialog, nullptr);
  EXPECT_EQ(g_listedTabs, 2);
}

}  // namespace

namespace {

struct RankingRecord {
  int column;
  int first, second;
  const char* firstText;
  const char* secondText;
};

// The rankings filled into a menu from its update handler: the placeholder and an earlier build
// give way, numbered entries follow the records (a record without commands takes no number), the
// report's ranking is checked by its direction, a sixteenth record starts a new column, and a
// second build replaces the first instead of adding to it.
TEST(RankingMenuTest, TheRankingsTakeThePlaceOfTheirItemInTheMenu) {
  platform::TempFolder folder;
  CWinApp* app = &TheTestApp();
  const char* saved = app->m_pszProfileName;
  const std::string profile = folder.Windows("Merowlind.ini");
  app->m_pszProfileName = profile.c_str();
  struct Restore {
    CWinApp* app;
    const char* saved;
    ~Restore() { app->m_pszProfileName = saved; }
  } restore{app, saved};
  std::vector<RankingRecord> records = {
      {10057, 27221, 27222, "涨幅排名", "跌幅排名"},
      {10051, 0, 0, "", ""},
      {10060, 0, 27223, "", "量比排名"},
  };
  for (int i = 3; i < 16; ++i) records.push_back({10100 + i, 27221 + 2 * i, 0, "第", ""});
  for (size_t i = 0; i < records.size(); ++i) {
    BYTE record[76] = {};
    memcpy(record, &records[i].column, 4);
    memcpy(record + 4, &records[i].first, 4);
    memcpy(record + 8, &records[i].second, 4);
    strncpy((char*)record + 12, records[i].firstText, 31);
    strncpy((char*)record + 44, records[i].secondText, 31);
    char key[16];
    std::snprintf(key, sizeof key, "%02d", (int)i);
    ASSERT_TRUE(WriteProfileBinary("排名菜单项目", key, record, sizeof record, profile.c_str()));
  }
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 100, "沪深排名");
  menu.AppendMenu(MF_STRING, 27221, "排名");
  menu.AppendMenu(MF_STRING, 200, "板块热点追踪");
  struct Ui : CCmdUI {
  } ui;
  for (int build = 0; build < 2; ++build) {
    ui.m_pMenu = &menu;
    ui.m_nID = 27221;
    ui.m_nIndex = 1;
    // The second build: the report ranks by 量比 from the other direction.
    const int made = build == 0 ? InsertRankingItems(&ui, 10057, 0) : InsertRankingItems(&ui, 10060, 1);
    // Plain walk over the records: the numbered entries, a separator, then the rest.
    std::vector<std::pair<UINT, std::string>> want;
    int number = 1;
    for (const RankingRecord& r : records) {
      if (r.first) want.push_back({(UINT)r.first, std::to_string(number++) + "、" + r.firstText});
      if (r.second) want.push_back({(UINT)r.second, std::to_string(number++) + "、" + r.secondText});
    }
    EXPECT_EQ(made, (int)want.size());
    ASSERT_EQ(menu.GetMenuItemCount(), (int)want.size() + 3) << build;
    EXPECT_EQ(menu.GetMenuItemID(0), 100u);
    for (size_t i = 0; i < want.size(); ++i) {
      CString text;
      menu.GetMenuString((UINT)i + 1, text, MF_BYPOSITION);
      EXPECT_EQ(menu.GetMenuItemID((int)i + 1), want[i].first) << i;
      EXPECT_EQ(std::string(text), want[i].second) << i;
      const UINT state = menu.GetMenuState((UINT)i + 1, MF_BYPOSITION);
      const UINT checkedId = build == 0 ? 27221u : 27223u;
      EXPECT_EQ((state & MF_CHECKED) != 0, want[i].first == checkedId) << build << " " << i;
      // The sixteenth record (its entry is the last of the list) starts a new column.
      EXPECT_EQ((state & MF_MENUBREAK) != 0, i + 1 == want.size()) << i;
    }
    EXPECT_EQ(menu.GetMenuState((UINT)want.size() + 1, MF_BYPOSITION) & MF_SEPARATOR, (UINT)MF_SEPARATOR);
    EXPECT_EQ(menu.GetMenuItemID((int)want.size() + 2), 200u);
    EXPECT_EQ(ui.m_nIndex, (UINT)want.size() + 1);
    EXPECT_EQ(ui.m_nIndexMax, (UINT)menu.GetMenuItemCount());
  }

  // Without the section only the placeholder goes.
  ::WritePrivateProfileString("排名菜单项目", nullptr, nullptr, profile.c_str());
  CMenu empty;
  empty.CreatePopupMenu();
  empty.AppendMenu(MF_STRING, 100, "沪深排名");
  empty.AppendMenu(MF_STRING, 27221, "排名");
  ui.m_pMenu = &empty;
  ui.m_nID = 27221;
  ui.m_nIndex = 1;
  EXPECT_EQ(InsertRankingItems(&ui, -1, 0xFF), 0);
  ASSERT_EQ(empty.GetMenuItemCount(), 1);
  EXPECT_EQ(empty.GetMenuItemID(0), 100u);
}

// The page file's table record: the grid's column set and tab name go out and come back; a
// reader without a grid still reads the record, so what follows it is found.
TEST_F(ReportTabBarTest, ThePageFilesTableRecordKeepsTheGridsColumnSetAndTabName) {
  Open(0x1101);
  desk::Pump();
  auto* grid = dynamic_cast<CQvGridTable*>(bar->GetReport());
  ASSERT_NE(grid, nullptr);
  grid->SetTabName("我的表");
  const CString set = grid->GetCurrentColumnSetName();
  grid->ApplyColumnSet(set);
  CMemFile file;
  {
    CArchive out(&file, CArchive::store);
    bar->SerializeTable(out);
    out << (int)0x5A5A;
  }
  grid->SetTabName("别的");
  file.SeekToBegin();
  {
    CArchive in(&file, CArchive::load);
    bar->SerializeTable(in);
    int marker = 0;
    in >> marker;
    EXPECT_EQ(marker, 0x5A5A);
  }
  EXPECT_EQ(grid->GetTabName(), CString("我的表"));
  EXPECT_EQ(grid->GetCurrentColumnSetName(), set);
  // Without a grid: the byte, the two texts, then the marker.
  file.SeekToBegin();
  CArchive in(&file, CArchive::load);
  BYTE hasGrid = 0;
  in >> hasGrid;
  EXPECT_EQ(hasGrid, 1);
  CQvGridTable::SkipColumns(in);
  int marker = 0;
  in >> marker;
  EXPECT_EQ(marker, 0x5A5A);
}

}  // namespace
