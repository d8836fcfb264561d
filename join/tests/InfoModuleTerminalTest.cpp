// The advanced information module and the information manager opened from the 资讯 menu against the
// quote station: the module's four panes with their tabs, the user's favourites in the trees and
// the index page, the trend pages, the quote analysis chart and the comparison tables with the
// financial formula's values; the manager lists the favourites file.
#include "foundation/InfoPaths.h"
#include "foundation/InfoRecords.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "chartbase/MainDataObject.h"
#include "globals/Messages.h"
#include "info/browse/DlgInfoManage.h"
#include "info/browse/InfoAdvanceFrame.h"
#include "info/browse/InfoAdvanceViewBase.h"
#include "info/browse/InfoQuotePages.h"
#include "info/browse/ViewFinancialTable.h"
#include "info/browse/ViewInfoIndex.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "info/browse/ViewTrees.h"
#include "pages/ViewInfo.h"
#include "join/tests/TerminalTest.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "market/StockFind.h"
#include "resources/Resource.h"
#include "tabs/CoolTab.h"
#include "tabs/TabManagerWnd.h"
#include "pages/BrowseWnd.h"
#include "win32/RecordingDC.h"

namespace qs = quoteserver_testing;

namespace {

class InfoModuleTerminalTest : public terminal_testing::TerminalTest {
 protected:
  InfoModuleTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayTrading) {}
  void TearDown() override {
    TerminalTest::TearDown();
    station.Stop();
    info.Stop();
  }
  qs::QuoteServerProcess station, info;

  // A favourites file of items about the sample's stocks.
  static int WriteFavourites() {
    CString path = GetFavoritesFile();
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return 0;
    const char* titles[] = {"浦发银行发布年度业绩快报", "沪市成交放量 银行板块领涨", "公司董事会决议公告"};
    int written = 0;
    for (int i = 0; i < 3; ++i) {
      InfoItemRecord record{};
      record.item.nDate = 20241230 - i;
      record.item.nKey2 = 93000 + i * 100;
      strncpy(record.item.szTitle, titles[i], sizeof record.item.szTitle - 1);
      record.code.wMarketType = 0x1101;
      memcpy(record.code.szCode, "600000", 6);
      strcpy(record.szLink, "%s个股资讯路径;;;infopath.ini");
      file.Write(&record, sizeof record);
      ++written;
    }
    return written;
  }

  static CInfoAdvanceFrame* Module() { return DYNAMIC_DOWNCAST(CInfoAdvanceFrame, GetActivePageFrame()); }
  // What the browser page shows: its text window's text, or in web mode its web view's document.
  static std::string BrowserShows(CViewInfo* browser) {
    if (!browser->IsWebMode()) return (LPCSTR)browser->GetContentText(nullptr);
    CInfoWebLink* web = browser->GetWebView();
    auto* html = web ? web->GetHtmlView() : nullptr;
    IWebBrowser2* control = html ? html->GetBrowser() : nullptr;
    return control ? control->DocumentText() : std::string();
  }
};

// Offline the module's big panes say why they are empty, and the 窗口 menu lists the module by its
// name (no page file names it).
TEST_F(InfoModuleTerminalTest, OfflineTheEmptyPanesSaySoAndTheWindowMenuNamesTheModule) {
  ASSERT_TRUE(Start());
  // From a page with the right panel beside it, whose place the module then takes.
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_SECTOR_HOT_SPOTS, 0);
  Settle();
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_INFO_MODULE, 0);
  Settle();
  CInfoAdvanceFrame* module = Module();
  ASSERT_NE(module, nullptr);
  auto* index = DYNAMIC_DOWNCAST(CViewInfoIndex, module->FindPageByCommand(PAGE_INFO_INDEX, FALSE, FALSE));
  auto* browser = DYNAMIC_DOWNCAST(CViewInfo, module->FindPageByCommand(PAGE_INFO_BROWSE, FALSE, FALSE));
  ASSERT_NE(index, nullptr);
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(index->GetList().GetItemCount(), 0);
  EXPECT_FALSE(index->GetList().IsWindowVisible());
  {
    platform::DrawRecorder recorder;
    index->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    bool said = false;
    for (const auto& call : recorder.Calls(platform::DrawKind::Text)) said = said || call.text == kNoIndexItemsText;
    EXPECT_TRUE(said) << "the empty index draws no words";
  }
  {
    // Below its words the page is its background only: nothing of the page it covered shows.
    Settle();
    CRect page, shown;
    index->GetWindowRect(&page);
    module->GetClientRect(&shown);
    module->ClientToScreen(&shown);
    page &= shown;
    const platform::Surface& screen = platform::desktop::Screen();
    const uint32_t back = screen.pixels[(size_t)(page.bottom - 3) * screen.width + page.left + 3] & 0xFFFFFF;
    int other = 0;
    for (int y = page.top + 40; y < page.bottom; ++y)
      for (int x = page.left; x < std::min<int>(page.right, screen.width); ++x)
        other += (screen.pixels[(size_t)y * screen.width + x] & 0xFFFFFF) != back;
    EXPECT_EQ(other, 0) << "pixels of another page show through the empty index";
  }
  EXPECT_EQ(BrowserShows(browser), kBrowseHintText);
  Shot("module-offline");

  // Its entry in the open-page list of the 窗口 menu.
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, ID_OPEN_PAGE_MENU, "没有打开的页面");
  CCmdUI ui;
  ui.m_nID = ID_OPEN_PAGE_MENU;
  ui.m_nIndex = 0;
  ui.m_pMenu = &menu;
  ui.m_nIndexMax = 1;
  module->OnUpdatePageCommandRange(ID_OPEN_PAGE_MENU, &ui);
  bool listed = false;
  for (int i = 0; i < (int)menu.GetMenuItemCount(); ++i) {
    CString text;
    menu.GetMenuString(i, text, MF_BYPOSITION);
    EXPECT_NE(text.Right(2), "、") << "an entry without a name";
    if (text.Find("、高级资讯") > 0) listed = (menu.GetMenuState(i, MF_BYPOSITION) & MF_CHECKED) != 0;
  }
  EXPECT_TRUE(listed) << "the module is not the checked entry of the list";
}

TEST_F(InfoModuleTerminalTest, TheMenuOpensTheModuleWhosePanesShowFavouritesChartsAndTables) {
  ASSERT_TRUE(qs::StartStationForTerminal(station, terminal_testing::StationTree()));
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); })) << "never logged in";
  ASSERT_EQ(WriteFavourites(), 3);
  ASSERT_TRUE(Offered(ID_INFO_MODULE));
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_INFO_MODULE, 0);
  Settle();
  CInfoAdvanceFrame* module = Module();
  ASSERT_NE(module, nullptr) << "the module is not the active page";
  // Its tab on the main window's page-tab bar carries its name (no page file names it).
  CTabManagerWnd* pageTabs = CTabManagerWnd::Get();
  ASSERT_NE(pageTabs, nullptr);
  ASSERT_NE(pageTabs->GetTabStrip(), nullptr);
  pageTabs->RefreshTabs();
  EXPECT_GE(pageTabs->GetTabStrip()->FindItemByText("高级资讯"), 0);
  EXPECT_LT(pageTabs->GetTabStrip()->FindItemByText("未知"), 0);
  Shot("module-opened");

  // A fresh profile: 秘笈, 走势, 资讯索引 and 资讯浏览 in front.
  struct Front {
    int pane, page;
  } fronts[] = {{MODULE_PANE_LEFT_TOP, PAGE_SECRET_TREE}, {MODULE_PANE_LEFT_BOTTOM, PAGE_LITTLE_TREND},
                {MODULE_PANE_RIGHT_TOP, PAGE_INFO_INDEX}, {MODULE_PANE_RIGHT_BOTTOM, PAGE_INFO_BROWSE}};
  for (const Front& f : fronts) {
    CInfoAdvanceViewBase* pane = module->GetPaneView(f.pane);
    ASSERT_NE(pane, nullptr) << f.pane;
    EXPECT_EQ(pane->GetActivePageId(), f.page) << f.pane;
    EXPECT_TRUE(pane->IsWindowVisible()) << f.pane;
  }
  // The left column of the main splitter keeps 176 pixels.
  int leftColumn = 0, leftMinimum = 0;
  module->GetSplitter(0).GetColumnInfo(0, leftColumn, leftMinimum);
  EXPECT_EQ(leftColumn, 176);

  // The favourites in the tree; opening the file lists its items in the index page, newest first.
  auto* trees = DYNAMIC_DOWNCAST(CViewTrees, module->FindPageByCommand(PAGE_SECRET_TREE, FALSE, FALSE));
  ASSERT_NE(trees, nullptr);
  CTreeCtrl* tree = trees->GetTree();
  ASSERT_NE(tree, nullptr);
  HTREEITEM root = tree->GetRootItem();
  EXPECT_EQ(tree->GetItemText(root), "我的资讯");
  HTREEITEM favourites = tree->GetChildItem(root);
  ASSERT_NE(favourites, nullptr);
  EXPECT_EQ(tree->GetItemText(favourites), "我的收藏");
  HTREEITEM file = tree->GetChildItem(favourites);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(tree->GetItemText(file), "最近收藏");
  tree->SelectItem(file);
  trees->OpenSelected();
  Settle();
  auto* index = DYNAMIC_DOWNCAST(CViewInfoIndex, module->FindPageByCommand(PAGE_INFO_INDEX, FALSE, FALSE));
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(index->GetList().GetItemCount(), 3);
  EXPECT_EQ(index->GetList().GetItemText(0, 0), "2024年12月30日 09:30:00   浦发银行发布年度业绩快报");
  Shot("module-favourites-in-index");

  // The comparison tables with the financial formula: one row per stock of the market, values in
  // the formula's columns.
  module->ApplyFinFormula("MA");
  CInfoAdvanceViewBase* right = module->GetPaneView(MODULE_PANE_RIGHT_BOTTOM);
  auto* same = DYNAMIC_DOWNCAST(CViewFinancialTable, right->FindPage(PAGE_SAME_INDUSTRY, TRUE, TRUE));
  ASSERT_NE(same, nullptr);
  Settle();
  CInfoModuleBaseTable* table = same->GetTable();
  ASSERT_NE(table, nullptr);
  EXPECT_GT(table->GetRowCount(), 5);
  const int nameCol = table->FindColumnById(COL_NAME), firstLine = table->FindColumnById(kFirstFormulaColumn);
  ASSERT_GE(nameCol, 0);
  ASSERT_GE(firstLine, 0);
  EXPECT_FALSE(table->GetItemText(1, nameCol).IsEmpty());
  EXPECT_NE(table->GetItemText(1, firstLine), "-");
  // The date column holds its whole dates ("2024-12-31"), the year's first figure too.
  const int timeCol = table->FindColumnById(COL_TIME);
  ASSERT_GE(timeCol, 0);
  {
    CClientDC dc(table);
    for (int row = 1; row < table->GetRowCount(); ++row) {
      const CString date = table->GetItemText(row, timeCol);
      if (date.IsEmpty()) continue;
      CFont* old = dc.SelectObject(table->GetCellFont(row, timeCol));
      EXPECT_GE(table->GetColumnWidth(timeCol), dc.GetTextExtent(date).cx + 2) << (LPCSTR)date;
      dc.SelectObject(old);
    }
  }
  Shot("module-same-industry");

  // The left column's charts: the Shanghai index page keeps its own index.
  CInfoAdvanceViewBase* bottomLeft = module->GetPaneView(MODULE_PANE_LEFT_BOTTOM);
  CViewCutPage* shanghai = bottomLeft->FindPage(PAGE_SH_INDEX, TRUE, TRUE);
  ASSERT_NE(shanghai, nullptr);
  Settle();
  CStockInfo* shown = shanghai->GetStock();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetCode(), "1A0001");
  CInfoAdvanceViewBase* topRight = module->GetPaneView(MODULE_PANE_RIGHT_TOP);
  ASSERT_NE(topRight->FindPage(PAGE_QUOTE_ANALYSE, TRUE, TRUE), nullptr);
  module->RequestModuleData();
  Settle();
  Shot("module-index-and-quote-analysis");

  // The right pane's button gives it the whole column, and again brings the sibling back.
  InfoModuleOperation op;
  op.lParam = (LPARAM)topRight;
  module->SendMessage(g_nMsgInfoModuleOperate, MODULE_OP_TOGGLE_PANE, (LPARAM)&op);
  Settle();
  EXPECT_FALSE(module->IsPaneShown(MODULE_PANE_RIGHT_BOTTOM));
  {
    // The pane fills its column's splitter; its sibling is hidden there.
    CRect pane, column;
    topRight->GetWindowRect(&pane);
    module->GetSplitter(2).GetWindowRect(&column);
    EXPECT_GE(pane.Height(), column.Height() - 6);
    EXPECT_FALSE(module->GetPaneView(MODULE_PANE_RIGHT_BOTTOM)->IsWindowVisible());
  }
  Shot("module-right-top-maximised");
  module->SendMessage(g_nMsgInfoModuleOperate, MODULE_OP_TOGGLE_PANE, (LPARAM)&op);
  Settle();
  EXPECT_TRUE(module->IsPaneShown(MODULE_PANE_RIGHT_BOTTOM));

  // The information manager lists the favourites file.
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_INFO_MANAGE, 0);
  Settle();
  CWnd* manager = CWnd::FindWindow(nullptr, "信息维护");
  ASSERT_NE(manager, nullptr);
  auto* dialog = DYNAMIC_DOWNCAST(CDlgInfoManage, CWnd::FromHandlePermanent(manager->m_hWnd));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetList().GetItemCount(), 3);
  Shot("information-manager");
  dialog->DestroyWindow();
  Settle();
}

// A tab that brings a tree page forward brings forward the pages it feeds; the frame's drag notices
// reach the module's pages; a catalogue replaced on disk is read again at the next request.
TEST_F(InfoModuleTerminalTest, TreePagesBringTheirPagesForwardAndReadAChangedCatalogueAgain) {
  ASSERT_TRUE(qs::StartStationForTerminal(station, terminal_testing::StationTree()));
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); })) << "never logged in";
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_INFO_MODULE, 0);
  Settle();
  CInfoAdvanceFrame* module = Module();
  ASSERT_NE(module, nullptr);
  CInfoAdvanceViewBase* leftTop = module->GetPaneView(MODULE_PANE_LEFT_TOP);
  CInfoAdvanceViewBase* rightTop = module->GetPaneView(MODULE_PANE_RIGHT_TOP);
  CInfoAdvanceViewBase* rightBottom = module->GetPaneView(MODULE_PANE_RIGHT_BOTTOM);
  ASSERT_TRUE(leftTop && rightTop && rightBottom);
  // 财务 once, so that its formula tree exists (a tree is made with the page's first stock).
  ASSERT_NE(leftTop->FindPage(PAGE_FORMULA_TREE, TRUE, TRUE), nullptr);
  Settle();

  struct Step {
    int treePage, rightTopBefore, rightBottomBefore, rightTopAfter, rightBottomAfter;
  } steps[] = {
      // An information tree: the index and the browser.
      {PAGE_SECRET_TREE, PAGE_QUOTE_ANALYSE, PAGE_SAME_INDUSTRY, PAGE_INFO_INDEX, PAGE_INFO_BROWSE},
      // The formula tree: the graphic analysis, and the chart table unless a table is in front.
      {PAGE_FORMULA_TREE, PAGE_INFO_INDEX, PAGE_INFO_BROWSE, PAGE_GRAPH_ANALYSE, PAGE_FINANCE_ANALYSE},
  };
  for (const Step& step : steps) {
    ASSERT_NE(rightTop->FindPage(step.rightTopBefore, TRUE, TRUE), nullptr);
    ASSERT_NE(rightBottom->FindPage(step.rightBottomBefore, TRUE, TRUE), nullptr);
    ASSERT_NE(leftTop->FindPage(step.treePage, TRUE, TRUE), nullptr);
    Settle();
    EXPECT_EQ(rightTop->GetActivePageId(), step.rightTopAfter) << step.treePage;
    EXPECT_EQ(rightBottom->GetActivePageId(), step.rightBottomAfter) << step.treePage;
  }
  Shot("module-formula-tree-forward");

  // The frame's notice 0x100B asks the formula page again: a comparison table in front stays.
  ASSERT_NE(rightBottom->FindPage(PAGE_SAME_INDUSTRY, TRUE, TRUE), nullptr);
  ASSERT_NE(rightTop->FindPage(PAGE_QUOTE_ANALYSE, TRUE, TRUE), nullptr);
  EXPECT_EQ(module->SendMessage(g_nMsgCompileDragData, 0x100B, 0), 1);
  EXPECT_EQ(rightTop->GetActivePageId(), PAGE_GRAPH_ANALYSE);
  EXPECT_EQ(rightBottom->GetActivePageId(), PAGE_SAME_INDUSTRY);

  // 资讯 shows the sections of "InfoTree.ini"; a section added on disk appears at the next request.
  auto* infoTree = DYNAMIC_DOWNCAST(CViewTrees, leftTop->FindPage(PAGE_INFO_TREE, TRUE, TRUE));
  ASSERT_NE(infoTree, nullptr);
  Settle();
  ASSERT_NE(infoTree->GetTree(), nullptr);
  auto hasSection = [&](LPCSTR name) {
    CTreeCtrl* tree = infoTree->GetTree();
    for (HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextSiblingItem(item))
      if (tree->GetItemText(item) == name) return true;
    return false;
  };
  EXPECT_FALSE(hasSection("新增栏目"));
  EXPECT_FALSE(infoTree->IsCatalogueChanged());
  const CString catalogue = GetSpecialPath(SF_SETTING) + "InfoTree.ini";
  ASSERT_TRUE(WriteProfileStringValue("新增栏目", "公司新闻", "gsxw\\gsxw;gsxw\\%s", catalogue));
  EXPECT_TRUE(infoTree->IsCatalogueChanged());
  module->RequestModuleData();
  Settle();
  EXPECT_TRUE(hasSection("新增栏目"));
  EXPECT_FALSE(infoTree->IsCatalogueChanged());
  Shot("module-catalogue-read-again");

  // A typed code: 走势 comes to the front of the bottom-left pane first.
  CInfoAdvanceViewBase* leftBottom = module->GetPaneView(MODULE_PANE_LEFT_BOTTOM);
  ASSERT_NE(leftBottom->FindPage(PAGE_EXPERT, TRUE, TRUE), nullptr);
  StockScope scope;
  scope.SetName("600000");
  module->SendMessage(g_nMsgCompileDragData, 0x1000, (LPARAM)&scope);
  Settle();
  EXPECT_EQ(leftBottom->GetActivePageId(), PAGE_LITTLE_TREND);
}

// 秘笈's catalogue names an information list; opening its item asks the information station for
// the list, whose titles fill the module's index page, newest first; a line opened there shows
// its text in the browser page.
TEST_F(InfoModuleTerminalTest, ASecretTreeListComesFromTheInformationStationIntoTheIndexPage) {
  ASSERT_TRUE(qs::StartStationForTerminal(station, terminal_testing::StationTree()));
  info.SetExtraArgs({"--point-terminal", folder.LinuxPath()});
  ASSERT_TRUE(info.Start(terminal_testing::StationTree(), 0, 0, 30000, QV_INFOSERVER_PATH)) << "no information station";
  // The catalogue before the module reads it: the news column, by its section and item.
  ASSERT_TRUE(WriteProfileStringValue("财经资讯", "要闻", "news/yaowen.lst;news/%s;html",
                                      GetSpecialPath(SF_SETTING) + "secrettree.ini"));
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); })) << "never logged in";
  ASSERT_TRUE(WaitFor([&] { return info.LoginCount(2000) > 0; }, 2000)) << "the information connection never logged in";

  // What the station holds, read plainly from its tree: the column's titles.
  std::vector<InfoItem> held;
  for (const char* at : {"/InfoData/财经资讯/要闻/yaowen.lst", "/InfoData/要闻/财经资讯/yaowen.lst"}) {
    CFile file;
    if (!file.Open((terminal_testing::StationTree() + at).c_str(), CFile::modeRead | CFile::typeBinary)) continue;
    held.resize((size_t)file.GetLength() / sizeof(InfoItem));
    file.Read(held.data(), (UINT)(held.size() * sizeof(InfoItem)));
    break;
  }
  ASSERT_FALSE(held.empty()) << "the station's tree has no news list";
  const InfoItem* newest = &held[0];
  for (const InfoItem& item : held)
    if ((long long)item.nDate * 1000000 + item.nKey2 > (long long)newest->nDate * 1000000 + newest->nKey2) newest = &item;

  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_INFO_MODULE, 0);
  Settle();
  CInfoAdvanceFrame* module = Module();
  ASSERT_NE(module, nullptr);
  CInfoAdvanceViewBase* leftTop = module->GetPaneView(MODULE_PANE_LEFT_TOP);
  ASSERT_NE(leftTop, nullptr);
  auto* trees = DYNAMIC_DOWNCAST(CViewTrees, leftTop->FindPage(PAGE_SECRET_TREE, TRUE, TRUE));
  ASSERT_NE(trees, nullptr);
  Settle();
  CTreeCtrl* tree = trees->GetTree();
  ASSERT_NE(tree, nullptr);
  HTREEITEM column = nullptr;
  for (HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextSiblingItem(item))
    if (tree->GetItemText(item) == "财经资讯") column = item;
  ASSERT_NE(column, nullptr) << "the catalogue's section is no folder of the tree";
  HTREEITEM leaf = tree->GetChildItem(column);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(tree->GetItemText(leaf), "要闻");
  EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), "我的资讯") << "the user's folders stay first";
  tree->SelectItem(leaf);
  trees->OpenSelected();
  auto* index = DYNAMIC_DOWNCAST(CViewInfoIndex, module->FindPageByCommand(PAGE_INFO_INDEX, FALSE, FALSE));
  ASSERT_NE(index, nullptr);
  ASSERT_TRUE(WaitFor([&] { return index->GetList().GetItemCount() > 0; })) << "the list never came";
  EXPECT_EQ(index->GetList().GetItemCount(), (int)held.size());
  const CString newestTitle(newest->szTitle, (int)strnlen(newest->szTitle, sizeof newest->szTitle));
  EXPECT_EQ(index->GetList().GetItemText(0, 0), CViewInfoIndex::FormatIndexLine(newest->nDate, newest->nKey2, newestTitle));
  EXPECT_EQ(index->GetWindowTitle(), "要闻");
  Shot("module-secret-list-in-index");

  // The first line's text, asked for with the list's own link, shows in the browser page.
  index->GetList().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  index->GetList().SetSelectionMark(0);
  index->SendMessage(WM_USER + 10, 0, index->GetList().GetItemData(0));
  auto* browser = DYNAMIC_DOWNCAST(CViewInfo, module->FindPageByCommand(PAGE_INFO_BROWSE, FALSE, FALSE));
  ASSERT_NE(browser, nullptr);
  // The column's items are whole HTML pages: shown as pages, not as their source.
  ASSERT_TRUE(WaitFor([&] { return BrowserShows(browser).find((LPCSTR)newestTitle) != std::string::npos; }))
      << "the line's text never came";
  EXPECT_EQ(browser->IsWebMode(), 1) << "the page shows as its source";
  EXPECT_EQ(BrowserShows(browser).find("<html>"), std::string::npos);
  Shot("module-secret-item-in-browser");
}

}  // namespace

namespace {

// A code typed over the module (the keyboard helper, Enter) moves the module and its shown pages
// to that stock, as on any stock page; the module stays in front.
TEST_F(InfoModuleTerminalTest, ACodeTypedOverTheModuleMovesItToThatStock) {
  ASSERT_TRUE(Start());
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_INFO_MODULE, 0);
  Settle();
  CInfoAdvanceFrame* module = Module();
  ASSERT_NE(module, nullptr);
  CStockInfo* before = module->GetStock();
  ASSERT_NE(before, nullptr);
  const char* typed = strncmp(before->m_code.szCode, "600009", 6) == 0 ? "600010" : "600009";
  TypeAndEnter(typed);
  Shot("module-after-typing-a-code");
  EXPECT_EQ(Module(), module) << "the module left the front";
  CStockInfo* after = module->GetStock();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(std::string(after->m_code.szCode, 6), typed);
  CPtrArray pages;
  module->CollectActivePages(pages);
  ASSERT_GT(pages.GetSize(), 0);
  for (INT_PTR i = 0; i < pages.GetSize(); ++i) {
    auto* page = static_cast<CViewCutPage*>(pages[i]);
    const int id = ModulePageIdOf(page);
    if (id == PAGE_SH_INDEX || id == PAGE_SZ_INDEX || !page->IsWindowVisible()) continue;
    const StockItemInfo* item = page->GetItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(std::string(item->code.szCode, 6), typed) << "page " << id;
  }
  // The browser page, emptied by the new stock, still says how to fill it.
  auto* browser = DYNAMIC_DOWNCAST(CViewInfo, module->FindPageByCommand(PAGE_INFO_BROWSE, FALSE, FALSE));
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(BrowserShows(browser), kBrowseHintText);
}

}  // namespace
