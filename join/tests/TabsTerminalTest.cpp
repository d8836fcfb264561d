// The report's tab bar in the running terminal: the start report shows its markets and sectors
// along the bottom, and a click on a tab switches the report to that market or to the user's
// sector.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "chartbase/PublicData.h"
#include "charts/trend/CutStockTrend.h"
#include "display/Desktop.h"
#include "join/TerminalJoin.h"
#include "join/tests/RightPanelQuote.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/SplitPageTest.h"
#include "join/tests/TerminalTest.h"
#include "join/tests/TrackedMenuReader.h"
#include "market/StockFind.h"
#include "localdata/SampleData.h"
#include "market/MarketTable.h"
#include "app/DlgToolBars.h"
#include "app/MainFrm.h"
#include "pages/ViewRight.h"
#include "pages/TitleStrip.h"
#include "pages/ViewInfo.h"
#include "pages/ViewMulti.h"
#include "resources/Resource.h"
#include "docking/UiPopupMenuWnd.h"
#include "tabs/BlockWizard.h"
#include "tabs/DialogBarBaseEx.h"
#include "tabs/TevSplitViewInfo.h"
#include "tabs/QvHtmlManView.h"
#include "tabs/QvSplitViewBase.h"
#include "tabs/TabRight.h"
#include "localdata/KLineFile.h"
#include "localdata/LocalDataPaths.h"
#include "tabs/TabManageSet.h"
#include "tabs/TabManagerWnd.h"
#include "tabs/TableBaseWnd.h"
#include "testing/ModalWatch.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"
#include "win32/RecordingDC.h"

namespace {

using terminal_testing::TrackedMenuReader;



std::string Key(const CodeInfo& code) { return std::to_string(code.wMarketType) + ":" + std::string(code.szCode, 6); }

struct TabsTerminalTest : terminal_testing::SplitPageTest {
  TabsTerminalTest() : SplitPageTest(30, terminal_testing::kSampleDayAfternoon) {}
  // The K-line page of a sample stock, its frame and its chart view.
  void OpenKLineOf(const CodeInfo& code, CTerminalPageFrame*& page, CViewCutPage*& chart) {
    CStockInfo* stock = FindStockByCode(&code, FALSE);
    ASSERT_NE(stock, nullptr);
    ASSERT_NE(terminal::OpenStockKLinePage(stock), nullptr);
    Settle();
    page = terminal_testing::ActivePage();
    ASSERT_NE(page, nullptr);
    chart = terminal_testing::PageView(page);
    ASSERT_NE(chart, nullptr);
  }
  // A code typed on the chart and Enter: the chart turns to that stock.
  void TypeStock(CViewCutPage* chart, const CodeInfo& code) {
    chart->SetFocus();
    platform::desktop::TypeText(std::string(code.szCode, 6));
    Settle();
    platform::desktop::PressKey(VK_RETURN);
    Settle();
    ASSERT_NE(chart->GetStock(), nullptr);
    ASSERT_EQ(CString(chart->GetStock()->m_code.szCode, 6), CString(code.szCode, 6));
  }
  // Shift+Enter on the chart, as a user presses it.
  void ShiftEnter(CViewCutPage* chart) {
    chart->SetFocus();
    platform::desktop::KeyDown(VK_SHIFT);
    platform::desktop::PressKey(VK_RETURN);
    platform::desktop::KeyUp(VK_SHIFT);
    Settle();
  }
  CTableBaseWnd* ReportBar() {
    CViewCutPage* view = terminal_testing::PageView(terminal_testing::ActivePage());
    return view ? DYNAMIC_DOWNCAST(CTableBaseWnd, view->GetTableWnd()) : nullptr;
  }
  // Clicks the tab with the text, as a person would; false when no tab has it.
  bool ClickTab(CTableBaseWnd* bar, const char* text) {
    CTevCoolTab& strip = bar->GetTabStrip();
    const int index = strip.FindItemByText(text);
    if (index < 0) return false;
    strip.EnsureVisible(index);
    strip.UpdateWindow();
    const CPoint at = strip.GetItemPtr(index)->rect.CenterPoint();
    platform::desktop::ClickClient(strip.m_hWnd, at.x, at.y);
    Settle();
    return true;
  }
  std::set<std::string> Rows(CTableBaseWnd* bar) {
    std::set<std::string> rows;
    auto* grid = dynamic_cast<CQvGridTable*>(bar->GetReport());
    for (int row = 1; grid && row < grid->GetRowCount(); ++row)
      if (CStockInfo* stock = grid->GetRowStock(row)) rows.insert(Key(stock->m_code));
    return rows;
  }
  std::set<std::string> StocksOf(WORD type) {
    std::set<std::string> codes;
    CStockList* list = GetMarketList((WORD)(type & 0xFFF0));
    for (int i = 0; list && i < list->GetCount(); ++i)
      if (list->GetStock(i)->m_code.wMarketType == type) codes.insert(Key(list->GetStock(i)->m_code));
    return codes;
  }
};

TEST_F(TabsTerminalTest, TheReportSwitchesThroughItsMarketTabsAndAUserSectorTab) {
  // The user's own sector: three stocks of both markets.
  const CodeInfo mine[] = {SampleStockCode(0x1200, 2), SampleStockCode(0x1100, 5), SampleStockCode(0x1200, 9)};
  std::string blk("\x78\x03\x00\x00", 4);
  for (const CodeInfo& c : mine) blk.append(reinterpret_cast<const char*>(&c), sizeof c);
  folder.MakeFolder("Block");
  CFile file;
  ASSERT_TRUE(file.Open(GetSpecialPath(SF_BLOCK) + "自选板块.blk", CFile::modeCreate | CFile::modeWrite));
  file.Write(blk.data(), (UINT)blk.size());
  file.Close();

  Start();
  CTableBaseWnd* bar = ReportBar();
  ASSERT_NE(bar, nullptr);
  CTevCoolTab& strip = bar->GetTabStrip();
  ASSERT_TRUE(::IsWindowVisible(strip.m_hWnd));
  EXPECT_GE(strip.FindItemByText("沪深A股"), 0);
  EXPECT_GE(strip.FindItemByText("上证A股"), 0);
  EXPECT_GT(strip.GetGroupTabCount(), 0);
  // The strip lies along the bottom of the report, under the grid.
  CRect gridRect, stripRect;
  bar->GetReport()->GetTableWnd()->GetWindowRect(&gridRect);
  strip.GetWindowRect(&stripRect);
  EXPECT_EQ(gridRect.bottom, stripRect.top);
  EXPECT_GT(stripRect.Height(), 10);
  Shot("start-report-tabs");

  ASSERT_TRUE(ClickTab(bar, "深证A股"));
  EXPECT_EQ(strip.GetCurSel(), strip.FindItemByText("深证A股"));
  EXPECT_EQ(Rows(bar), StocksOf(0x1201));
  Shot("shenzhen-a");

  ASSERT_TRUE(ClickTab(bar, "上证B股"));
  EXPECT_EQ(Rows(bar), StocksOf(0x1102));

  ASSERT_TRUE(ClickTab(bar, "自选板块"));
  std::set<std::string> sector;
  for (const CodeInfo& c : mine) sector.insert(Key(c));
  EXPECT_EQ(Rows(bar), sector);
  Shot("own-sector");

  // The page's title follows its tab.
  EXPECT_EQ(terminal_testing::PageView(terminal_testing::ActivePage())->GetItem()->GetName(), CString("自选板块"));
}

// 设置Tab标签: the user's group of tabs is written to the user's file, the bar shows it at once and
// after a restart; 设置商品分类: the wizard's new sector becomes a tab whose rows are its stocks.
TEST_F(TabsTerminalTest, ADefinedTabGroupSurvivesARestartAndTheWizardsSectorBecomesATab) {
  // The dialogs the test opens modally: each gets the script for its caption once, when its loop
  // first waits; any other box is cancelled so that it fails the test instead of hanging it.
  std::map<std::string, std::function<void(HWND)>> scripts;
  platform::ModalWatch modals{platform::ModalWatch::Ending::Cancel};
  modals.step = [&scripts](HWND dialog, const std::string& caption, int visit) {
    if (visit > 0) return true;  // the script's own clicks end it
    auto script = scripts.find(caption);
    if (script == scripts.end()) return false;
    const auto run = script->second;
    scripts.erase(script);
    run(dialog);
    return true;
  };
  Start();
  CTableBaseWnd* bar = ReportBar();
  ASSERT_NE(bar, nullptr);

  // The group of the start market: 深证A股 moves to the front, 上证B股 leaves.
  scripts["定义常用TAB页"] = [](HWND hwnd) {
    auto* dialog = dynamic_cast<CPakTabManageSet*>(CWnd::FromHandlePermanent(hwnd));
    ASSERT_NE(dialog, nullptr);
    const int shenzhen = dialog->m_list.FindStringExact(-1, "深证A股");
    ASSERT_GT(shenzhen, 0);
    dialog->m_list.SetCurSel(shenzhen);
    while (dialog->m_list.GetCurSel() > 0) dialog->MoveSelectedItem(TRUE);
    dialog->m_list.SetCurSel(dialog->m_list.FindStringExact(-1, "上证B股"));
    dialog->OnRemove();
    ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  };
  const int before = bar->GetTabStrip().GetCurSel();
  ASSERT_GE(before, 0);
  const CString shownBefore = bar->GetTabStrip().GetItemPtr(before)->text;
  bar->GetTabStrip().OnMenuCommand(ID_TABSET_DEFINE);
  Settle();
  ASSERT_EQ(modals.met.size(), 1u);
  // The tab shown before the dialog is still the current one.
  EXPECT_EQ(bar->GetTabStrip().GetCurSel(), bar->GetTabStrip().FindItemByText(shownBefore));
  auto texts = [](CTableBaseWnd* b) {
    std::vector<std::string> out;
    for (int i = 0; i < b->GetTabStrip().GetItemCount(); ++i) out.push_back((LPCSTR)b->GetTabStrip().GetItemPtr(i)->text);
    return out;
  };
  const std::vector<std::string> defined = texts(bar);
  ASSERT_FALSE(defined.empty());
  EXPECT_EQ(defined.front(), "深证A股");
  EXPECT_EQ(std::count(defined.begin(), defined.end(), "上证B股"), 0);
  EXPECT_TRUE(ClickTab(bar, "深证A股"));
  EXPECT_EQ(Rows(bar), StocksOf(0x1201));
  Shot("defined-tab-group");

  terminal_testing::CloseInProcess(app, [this] { Settle(); });
  app = nullptr;
  Start();
  bar = ReportBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(texts(bar), defined) << "the group is read back from the user's file";

  // A new sector of three stocks of 上证A股.
  std::set<std::string> chosen;
  scripts["板块向导"] = [&chosen](HWND hwnd) {
    auto* wizard = dynamic_cast<PAKBlockWIZDlg*>(CWnd::FromHandlePermanent(hwnd));
    ASSERT_NE(wizard, nullptr);
    wizard->m_blockPage.OnNewBlock();
    wizard->m_blockPage.SetDlgItemText(10370, "我的板块");
    ASSERT_TRUE(wizard->OnNext());
    PAKBlockPPageT& stocks = wizard->m_stockPage;
    for (int i = 0; i < stocks.m_markets.GetCount(); ++i)
      if (stocks.m_markets.GetItemData(i) == 0x1101) stocks.m_markets.SetCurSel(i);
    stocks.OnMarketChanged();
    for (int n = 0; n < 3 && stocks.m_found.GetCount(); ++n) {
      stocks.m_found.SetCurSel(0);
      auto* stock = static_cast<CStockInfo*>(stocks.m_found.GetItemDataPtr(0));
      chosen.insert(Key(stock->m_code));
      stocks.OnAdd();
    }
    ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  };
  bar->GetTabStrip().OnMenuCommand(ID_TABSET_WIZARD);
  Settle();
  ASSERT_EQ(chosen.size(), 3u);
  CTevCoolTab& strip = bar->GetTabStrip();
  ASSERT_GE(strip.FindItemByText("我的板块"), 0);
  EXPECT_EQ(strip.GetCurSel(), strip.FindItemByText("我的板块"));
  EXPECT_EQ(Rows(bar), chosen);
  Shot("wizard-sector-tab");
  EXPECT_TRUE(scripts.empty()) << "every scripted dialog opened";
}

// The code typed into the keyboard wizard over the page and Enter: the stock's chart, and the right
// panel's view beside it (null without one).
template <class SettleFn>
CViewRight* ShowStockBesideTheRightPanel(const char* code, SettleFn settle) {
  if (CWnd* view = terminal_testing::PageView(terminal_testing::ActivePage())) view->SetFocus();
  platform::desktop::TypeText(code);
  settle();
  platform::desktop::PressKey(VK_RETURN);
  settle();
  void* known = nullptr;
  if (!GetMainFrame()->GetBarTable().Lookup(BAR_ID_RIGHT, known) || !known) return nullptr;
  return DYNAMIC_DOWNCAST(CViewRight, static_cast<CDlgToolBarRight*>(known)->GetView());
}

// Beside a stock's chart the right panel shows its strip of one-character page tabs, the pages of
// the stock's market; a click on a tab shows that page.
TEST_F(TabsTerminalTest, TheRightPanelsStripOffersTheStocksPagesAndAClickShowsOne) {
  Start();
  CViewRight* right = ShowStockBesideTheRightPanel("600009", [this] { Settle(); });
  ASSERT_NE(right, nullptr);
  auto* strip = dynamic_cast<CTabRight*>(right->GetTabWindow());
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(::IsWindowVisible(strip->m_hWnd));
  // A Shanghai stock: ticks, prices, the index, placings, finance, values, in this order.
  std::vector<int> pages;
  for (int i = 0; i < strip->GetItemCount(); ++i) pages.push_back((int)strip->GetItemPtr(i)->data);
  ASSERT_GE(pages.size(), 5u);
  EXPECT_EQ(pages[0], 40001);
  EXPECT_EQ(pages[1], 40002);
  for (int page : {40004, 40032, 40030, 40034}) EXPECT_NE(std::find(pages.begin(), pages.end(), page), pages.end()) << page;
  // The strip lies along the bottom of the panel view.
  CRect view, tabs;
  right->GetWindowRect(&view);
  strip->GetWindowRect(&tabs);
  EXPECT_EQ(tabs.bottom, view.bottom);
  EXPECT_GT(tabs.Height(), 10);

  const int prices = strip->FindItemByWindow(40002);
  strip->UpdateWindow();
  const CPoint at = strip->GetItemPtr(prices)->rect.CenterPoint();
  platform::desktop::ClickClient(strip->m_hWnd, at.x, at.y);
  Settle();
  EXPECT_EQ(right->GetPanelCommand(), 40002);
  EXPECT_EQ(strip->GetCurSel(), prices);
  Shot("right-panel-strip");
}

// A page chosen from the panel's menu that the strip does not offer (买卖盘, 大单) gets its tab, and
// that tab is the current one; + turns on from it.
TEST_F(TabsTerminalTest, APanelChosenFromTheMenuIsTheCurrentTabOfTheStrip) {
  Start();
  CViewRight* right = ShowStockBesideTheRightPanel("600009", [this] { Settle(); });
  ASSERT_NE(right, nullptr);
  auto* strip = dynamic_cast<CTabRight*>(right->GetTabWindow());
  ASSERT_NE(strip, nullptr);
  right->SendMessage(WM_COMMAND, 40034, 0);  // 值, on the strip
  Settle();
  ASSERT_EQ(strip->GetCurSel(), strip->FindItemByWindow(40034));
  for (const auto& [page, name] : {std::pair{40031, "盘"}, std::pair{40033, "单"}}) {
    right->SendMessage(WM_COMMAND, page, 0);
    Settle();
    EXPECT_EQ(right->GetPanelCommand(), page);
    const int tab = strip->FindItemByWindow(page);
    ASSERT_GE(tab, 0) << page;
    EXPECT_EQ(strip->GetItemPtr(tab)->text, CString(name));
    EXPECT_EQ(strip->GetCurSel(), tab) << page;
    EXPECT_EQ(right->GetTabs()[right->GetCurrentTab()], (UINT)page);
  }
  Shot("right-panel-large-orders-tab");
  // + from the last tab wraps to the first, and the strip follows.
  right->SendMessage(WM_KEYDOWN, VK_ADD, 0);
  Settle();
  EXPECT_EQ(right->GetPanelCommand(), (int)right->GetTabs()[0]);
  EXPECT_EQ(strip->GetCurSel(), 0);
}

// 窗口 > 拆分页面: a page of analysis units; a unit takes contents from its menu (the command goes
// through the page frame), hosts a second one in a tab, the page cuts into two units, and the
// browser content shows the tabbed browser view.
TEST_F(TabsTerminalTest, TheSplitPageOpensFromTheWindowMenuAndItsUnitsHostTheirContentsInTabs) {
  Start();
  CWnd* main = app->m_pMainWnd;
  ASSERT_NE(main, nullptr);
  CMenu bar;
  ASSERT_TRUE(bar.LoadMenu(IDR_MAINFRAME));
  CString entry;
  bool listed = false;
  for (int i = 0; i < (int)bar.GetMenuItemCount() && !listed; ++i)
    if (CMenu* popup = bar.GetSubMenu(i)) listed = popup->GetMenuString(ID_OPEN_SPLIT_PAGE, entry, MF_BYCOMMAND) > 0;
  ASSERT_TRUE(listed);
  EXPECT_EQ(entry, CString("拆分页面(&P)"));
  // The user looked at a stock before: the unit's charts show that stock.
  const CodeInfo looked = SampleStockCode(0x1100, 3);
  CStockInfo* stock = FindStockByCode(&looked, FALSE);
  ASSERT_NE(stock, nullptr);
  ASSERT_NE(terminal::OpenStockKLinePage(stock), nullptr);
  Settle();
  main->SendMessage(WM_COMMAND, ID_OPEN_SPLIT_PAGE, 0);
  Settle();
  CTerminalPageFrame* page = terminal_testing::ActivePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetPageStyle(), PAGE_STYLE_TABSPLIT);
  auto* unit = dynamic_cast<CQvSplitViewBase*>(page->GetCutPageView());
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetPageCount(), 0);
  Shot("split-page-empty");
  // A right click on the empty unit opens the unit menu with its 插入内容. The menu tracks in a
  // loop of its own: it is read (and closed) from inside that loop.
  CRect area;
  unit->GetClientRect(&area);
  std::vector<std::string> texts;
  TrackedMenuReader reader([&](CUiPopupMenuWnd* menu) {
    for (int i = 0; i < menu->GetItemCount(); ++i) texts.push_back((LPCSTR)menu->GetItemText(i));
    Shot("unit-menu");
  });
  platform::desktop::ClickClient(unit->m_hWnd, area.CenterPoint().x, area.CenterPoint().y,
                                 platform::desktop::Button::Right);
  terminal_testing::PumpAsProgram(app);
  ASSERT_TRUE(reader.read);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "单元操作"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "插入内容"), texts.end());
  Settle();

  // 插入内容 > 走势图, then 日线图 in its place.
  unit->SetFocus();
  page->SendMessage(WM_COMMAND, 40533, 0);
  Settle();
  ASSERT_EQ(unit->GetPageCount(), 1);
  EXPECT_EQ(unit->GetSourceView()->GetItem()->category, 96);
  EXPECT_EQ(Key(unit->GetSourceView()->GetItem()->code), Key(looked));
  page->SendMessage(WM_COMMAND, 40536, 0);
  Settle();
  ASSERT_EQ(unit->GetPageCount(), 1);
  EXPECT_EQ(unit->GetSourceView()->GetItem()->category, 105);
  // A second content in a tab (Ctrl held): the strip shows; a click on the first tab goes back.
  ASSERT_EQ(unit->InsertContent(40533, TRUE), 1);
  Settle();
  CTevCoolTab* strip = unit->GetTabStrip();
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(strip->IsWindowVisible());
  EXPECT_EQ(strip->GetItemCount(), 2);
  strip->UpdateWindow();
  const CPoint first = strip->GetItemPtr(0)->rect.CenterPoint();
  platform::desktop::ClickClient(strip->m_hWnd, first.x, first.y);
  Settle();
  EXPECT_EQ(unit->GetActiveIndex(), 0);
  EXPECT_EQ(unit->GetSourceView()->GetItem()->category, 105);
  Shot("split-unit-tabs");

  // 右插入 cuts the page: both halves are units.
  unit->SetFocus();
  page->SendMessage(WM_COMMAND, ID_BOX_INSERT_RIGHT, 0);
  Settle();
  CViewCutPage* root = terminal_testing::PageView(page);
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(root->HasSplitter() || unit->HasSplitter());
  CViewCutPage* cut = root->HasSplitter() ? root : unit;
  auto* left = dynamic_cast<CQvSplitViewBase*>(cut->GetFirstBox());
  auto* right = dynamic_cast<CQvSplitViewBase*>(cut->GetSecondBox());
  ASSERT_TRUE(left && right);
  EXPECT_NE(left->GetUnitId(), right->GetUnitId());
  // The cut unit's two pages went into the first half with their tabs.
  EXPECT_EQ(left->GetPageCount(), 2);
  EXPECT_EQ(right->GetPageCount(), 0);
  EXPECT_EQ(cut->GetSourceView(), nullptr);

  // 浏览器 in the new unit: the information view hosts the tabbed browser view.
  CQvSplitViewBase* empty = left->GetPageCount() == 0 ? left : right;
  empty->SetFocus();
  page->SendMessage(WM_COMMAND, 40586, 0);
  Settle();
  auto* info = DYNAMIC_DOWNCAST(CViewInfo, empty->GetActivePage());
  ASSERT_NE(info, nullptr);
  CInfoWebLink* web = info->GetWebView();
  ASSERT_NE(web, nullptr);
  auto* browser = dynamic_cast<CQvHtmlManView*>(web);
  ASSERT_NE(browser, nullptr);
  ASSERT_NE(browser->GetAddressBar(), nullptr);
  EXPECT_EQ(browser->GetBrowserPage(), nullptr);  // no address yet: no page
  // An address typed into the bar and 转到 open the page; the page's title names nothing else.
  const CString file = GetSpecialPath(SF_SETTING) + "start.htm";
  const char html[] = "<html><head><title>本地页</title></head><body><h1>本地页</h1><p>浏览器</p></body></html>";
  CFile out;
  ASSERT_TRUE(out.Open(file, CFile::modeCreate | CFile::modeWrite));
  out.Write(html, sizeof html - 1);
  out.Close();
  CHtmlAddressBar* address = browser->GetAddressBar();
  address->GetCombo()->SetWindowText("file:" + file);
  address->SendMessage(WM_COMMAND, MAKEWPARAM(ID_ADDRESS_GO, BN_CLICKED), (LPARAM)address->GetDlgItem(ID_ADDRESS_GO)->m_hWnd);
  Settle();
  ASSERT_NE(browser->GetBrowserPage(), nullptr);
  EXPECT_EQ(browser->GetTitleText(), CString("本地页"));
  Shot("split-browser");
}

// 关联设置 of a unit: while the related-pages dialog runs every unit shows its title band, this one
// highlighted, and the dialog offers the other units by those titles; afterwards the bands go.
TEST_F(TabsTerminalTest, LinkSettingsOfAUnitNameTheOtherUnitsByTheirTitleBands) {
  Start();
  CTerminalPageFrame* page = nullptr;
  CQvSplitViewBase* unit = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenSplitPage(page, unit));
  // A unit with a content cuts into two.
  ASSERT_EQ(unit->InsertContent(40536, FALSE), 1);
  Settle();
  unit->SetFocus();
  page->SendMessage(WM_COMMAND, ID_BOX_INSERT_RIGHT, 0);
  Settle();
  CViewCutPage* root = terminal_testing::PageView(page);
  ASSERT_NE(root, nullptr);
  CViewCutPage* cut = root->HasSplitter() ? root : unit;
  auto* left = dynamic_cast<CQvSplitViewBase*>(cut->GetFirstBox());
  auto* right = dynamic_cast<CQvSplitViewBase*>(cut->GetSecondBox());
  ASSERT_TRUE(left && right);
  ASSERT_NE(GetUnitMenu(), nullptr);

  std::string caption;
  std::vector<std::string> offered;
  DWORD leftStyle = 0, rightStyle = 0;
  platform::ModalWatch modals{platform::ModalWatch::Ending::Cancel};
  modals.step = [&](HWND hwnd, const std::string& title, int visit) {
    if (visit > 0) return true;
    caption = title;
    leftStyle = (DWORD)left->TestStyle(0xFFFF);
    rightStyle = (DWORD)right->TestStyle(0xFFFF);
    CListBox* list = (CListBox*)CWnd::FromHandle(::GetDlgItem(hwnd, 10004));
    for (int i = 0; list && i < list->GetCount(); ++i) {
      CString text;
      list->GetText(i, text);
      offered.push_back((LPCSTR)text);
    }
    left->UpdateWindow();
    right->UpdateWindow();
    Shot("link-settings");
    ::PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return true;
  };
  left->SetFocus();
  page->SendMessage(WM_COMMAND, ID_SPLIT_LINKS, 0);
  Settle();
  ASSERT_EQ(modals.met.size(), 1u);
  char own[64], other[64];
  std::snprintf(own, sizeof own, "请给\" 分析单元：%i \"设定关联页面", (int)left->GetUnitId());
  std::snprintf(other, sizeof other, "分析单元：%i", (int)right->GetUnitId());
  EXPECT_EQ(caption, own);
  EXPECT_EQ(offered, (std::vector<std::string>{other}));
  EXPECT_EQ(leftStyle & 0x700, 0x700u);
  EXPECT_EQ(rightStyle & 0x700, 0x500u);
  EXPECT_EQ(left->TestStyle(0x700), 0);
  EXPECT_EQ(right->TestStyle(0x700), 0);
}

// A split page whose unit shows a day chart, and the multi-stock page (多图组合), come back after a
// restart showing their stocks' bars.
TEST_F(TabsTerminalTest, ASplitPagesDayChartAndTheMultiChartPageShowTheirStocksAfterARestart) {
  Start();
  const CodeInfo looked = SampleStockCode(0x1100, 3);
  CTerminalPageFrame* tech = nullptr;
  CViewCutPage* chart = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenKLineOf(looked, tech, chart));
  tech->SendMessage(WM_COMMAND, ID_MULTI_STOCK, 0);
  Settle();
  // Every pane of the multi-stock page shows a stock's bars, the first pane the stock looked at.
  auto expectMultiShowsBars = [](CTerminalPageFrame* page, const CodeInfo& first) {
    auto* view = page ? DYNAMIC_DOWNCAST(CViewMulti, page->GetPageView()) : nullptr;
    ASSERT_NE(view, nullptr);
    ASSERT_GT(view->GetPanes().GetSize(), 1);
    for (INT_PTR k = 0; k < view->GetPanes().GetSize(); ++k) {
      SCOPED_TRACE(k);
      auto* pane = static_cast<CViewCutPage*>(view->GetPanes()[k]);
      auto* kline = dynamic_cast<CCutTechAnalysis*>(pane->GetCurrentPane());
      ASSERT_NE(kline, nullptr);
      ASSERT_NE(pane->GetStock(), nullptr);
      EXPECT_TRUE(FindStockByCode(&pane->GetStock()->m_code, FALSE) != nullptr);
      EXPECT_GT(kline->GetShownCount(), 0);
      if (k == 0) { EXPECT_EQ(Key(pane->GetStock()->m_code), Key(first)); }
      platform::DrawRecorder recorder;
      pane->Invalidate(FALSE);
      pane->UpdateWindow();
      EXPECT_EQ(recorder.FindText("无数据"), nullptr);
    }
  };
  CTerminalPageFrame* multi = terminal_testing::ActivePage();
  ASSERT_NE(multi, tech);
  ASSERT_NO_FATAL_FAILURE(expectMultiShowsBars(multi, looked));
  const CString multiName = multi->GetPageSetting()->m_strName;

  // The unit's day chart shows the stock's bars: its own, in its place.
  auto expectUnitShowsBars = [](CQvSplitViewBase* unit, const CodeInfo& code) {
    ASSERT_NE(unit, nullptr);
    ASSERT_EQ(unit->GetPageCount(), 1);
    CViewCutPage* page = unit->GetSourceView();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsWindowVisible());
    auto* kline = dynamic_cast<CCutTechAnalysis*>(page->GetCurrentPane());
    ASSERT_NE(kline, nullptr);
    ASSERT_NE(kline->GetStock(), nullptr);
    EXPECT_EQ(Key(kline->GetStock()->m_code), Key(code));
    EXPECT_GT(kline->GetShownCount(), 0);
    RECT area;
    kline->GetArea(&area);
    CRect client;
    page->GetClientRect(&client);
    EXPECT_GT(area.right - area.left, client.Width() / 2);
    EXPECT_GT(area.bottom - area.top, client.Height() / 2);
  };
  CTerminalPageFrame* split = nullptr;
  CQvSplitViewBase* unit = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenSplitPage(split, unit));
  // 插入内容 > 日线图 from the unit's menu.
  unit->OnSplitCommand(40536, 0, 0);
  Settle();
  ASSERT_NO_FATAL_FAILURE(expectUnitShowsBars(unit, looked));
  const CString splitName = split->GetPageSetting()->m_strName;

  terminal_testing::CloseInProcess(app, [this] { Settle(); });
  app = nullptr;
  Start();
  split = terminal_testing::ActivePage();
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->GetPageSetting()->m_strName, splitName);
  // The unit, or the page it hosts, is the frame's view.
  unit = nullptr;
  for (CWnd* w = split->GetCutPageView(); w && !unit; w = w->GetParent()) unit = dynamic_cast<CQvSplitViewBase*>(w);
  ASSERT_NO_FATAL_FAILURE(expectUnitShowsBars(unit, looked));
  Shot("split-page-restored");

  // The right panel beside the unit's chart shows its stock's quote, not dashes: the stock's code
  // and the last close of its own day file (read plainly).
  auto expectPanelShows = [](const CodeInfo& code) { terminal_testing::ExpectRightPanelShowsQuote(code); };
  {
    SCOPED_TRACE("restored");
    ASSERT_NO_FATAL_FAILURE(expectPanelShows(looked));
  }

  // A code typed over the restored unit and Enter: the unit's day chart shows that stock (it stays a
  // day chart, on this page), and the panel follows it.
  const CodeInfo typed = SampleStockCode(0x1100, 9);
  ASSERT_NE(Key(typed), Key(looked));
  unit->GetSourceView()->SetFocus();
  ShowStockBesideTheRightPanel(std::string(typed.szCode, 6).c_str(), [this] { Settle(); });
  ASSERT_NO_FATAL_FAILURE(expectUnitShowsBars(unit, typed));
  EXPECT_EQ(unit->GetSourceView()->GetItem()->category, 105);
  EXPECT_EQ(terminal_testing::ActivePage(), split);
  {
    SCOPED_TRACE("typed");
    ASSERT_NO_FATAL_FAILURE(expectPanelShows(typed));
  }
  Shot("split-page-typed-code");

  auto* restored = DYNAMIC_DOWNCAST(CTerminalPageFrame, FindOpenPage(multiName));
  ASSERT_NE(restored, nullptr) << (LPCSTR)multiName;
  restored->ActivateFrame(-1);
  Settle();
  ASSERT_NO_FATAL_FAILURE(expectMultiShowsBars(restored, looked));
  {
    SCOPED_TRACE("multi-chart page");
    ASSERT_NO_FATAL_FAILURE(expectPanelShows(looked));
  }
  Shot("multi-page-restored");
}

// A split page cut into two units, one hosting three contents in tabs and the other one, comes
// back whole after a restart: every unit with every page, each page with its class, kind and
// caption, the page that was shown shown again; the page-tab bar names both open pages.
TEST_F(TabsTerminalTest, ASplitPageWithSeveralHostedPagesComesBackWholeAfterARestart) {
  Start();
  const CodeInfo looked = SampleStockCode(0x1100, 3);
  CTerminalPageFrame* tech = nullptr;
  CViewCutPage* chart = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenKLineOf(looked, tech, chart));
  const CString techName = tech->GetPageSetting()->m_strName;
  CTerminalPageFrame* split = nullptr;
  CQvSplitViewBase* unit = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenSplitPage(split, unit));
  unit->SetFocus();
  split->SendMessage(WM_COMMAND, 40536, 0);         // 日线图
  Settle();
  ASSERT_EQ(unit->InsertContent(40533, TRUE), 1);   // 走势图 in a second tab
  ASSERT_EQ(unit->InsertContent(40543, TRUE), 1);   // the panel's 分价表 in a third
  Settle();
  // A click on the first tab, then 右插入: the unit's pages go into the first half with their tabs.
  CTevCoolTab* unitTabs = unit->GetTabStrip();
  ASSERT_NE(unitTabs, nullptr);
  unitTabs->UpdateWindow();
  const CPoint firstTab = unitTabs->GetItemPtr(0)->rect.CenterPoint();
  platform::desktop::ClickClient(unitTabs->m_hWnd, firstTab.x, firstTab.y);
  Settle();
  unit->SetFocus();
  split->SendMessage(WM_COMMAND, ID_BOX_INSERT_RIGHT, 0);
  Settle();
  CViewCutPage* root = terminal_testing::PageView(split);
  ASSERT_NE(root, nullptr);
  CViewCutPage* cut = root->HasSplitter() ? root : unit;
  ASSERT_TRUE(cut->HasSplitter());
  auto* left = dynamic_cast<CQvSplitViewBase*>(cut->GetFirstBox());
  auto* right = dynamic_cast<CQvSplitViewBase*>(cut->GetSecondBox());
  ASSERT_TRUE(left && right);
  ASSERT_EQ(left->ActivatePageAt(1), 1);  // the intraday chart is the one shown
  ASSERT_EQ(right->InsertContent(40533, FALSE), 1);
  Settle();
  ASSERT_EQ(left->GetPageCount(), 3);
  const CString splitName = split->GetPageSetting()->m_strName;
  Shot("split-before-restart");

  terminal_testing::CloseInProcess(app, [this] { Settle(); });
  app = nullptr;
  Start();
  CTerminalPageFrame* restored = DYNAMIC_DOWNCAST(CTerminalPageFrame, FindOpenPage(splitName));
  ASSERT_NE(restored, nullptr) << (LPCSTR)splitName;
  restored->ActivateFrame(-1);
  Settle();
  root = terminal_testing::PageView(restored);
  ASSERT_NE(root, nullptr);
  // The cut box is the page's view or the unit it hosts.
  cut = nullptr;
  for (CWnd* w = root; w && !cut; w = w->GetParent())
    if (auto* view = dynamic_cast<CViewCutPage*>(w); view && view->HasSplitter()) cut = view;
  if (!cut && root->HasSplitter()) cut = root;
  ASSERT_NE(cut, nullptr) << "the page came back uncut";
  left = dynamic_cast<CQvSplitViewBase*>(cut->GetFirstBox());
  right = dynamic_cast<CQvSplitViewBase*>(cut->GetSecondBox());
  ASSERT_TRUE(left && right);
  struct Expected {
    const char* pageClass;
    int kind;
    const char* caption;
  };
  auto expectTabs = [](CQvSplitViewBase* box, std::vector<Expected> expected) {
    ASSERT_EQ(box->GetPageCount(), (int)expected.size());
    CTevCoolTab* strip = box->GetTabStrip();
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->GetItemCount(), (int)expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      auto* page = DYNAMIC_DOWNCAST(CViewCutPage, reinterpret_cast<CWnd*>(strip->GetItemPtr((int)i)->data));
      ASSERT_NE(page, nullptr);
      EXPECT_STREQ(page->GetRuntimeClass()->m_lpszClassName, expected[i].pageClass);
      EXPECT_EQ(page->GetItem()->category, expected[i].kind);
      EXPECT_EQ(strip->GetItemPtr((int)i)->text, CString(expected[i].caption));
      // Only the page that was shown is shown; it is the unit's page.
      EXPECT_EQ(page->IsWindowVisible() != 0, i == 0);
      if (i == 0) { EXPECT_EQ(box->GetSourceView(), page); }
    }
  };
  {
    SCOPED_TRACE("left unit");
    // The page shown comes first; the others follow in their order.
    ASSERT_NO_FATAL_FAILURE(expectTabs(left, {{"CViewQuote", 96, "走势图"}, {"CViewQuote", 105, "日线图"}, {"CViewRight", 0, "价"}}));
    EXPECT_TRUE(left->GetTabStrip()->IsWindowVisible());
  }
  {
    SCOPED_TRACE("right unit");
    ASSERT_NO_FATAL_FAILURE(expectTabs(right, {{"CViewQuote", 96, "走势图"}}));
  }
  // A click on the day chart's tab shows that page, with the stock the unit showed.
  CTevCoolTab* strip = left->GetTabStrip();
  strip->UpdateWindow();
  const CPoint day = strip->GetItemPtr(1)->rect.CenterPoint();
  platform::desktop::ClickClient(strip->m_hWnd, day.x, day.y);
  Settle();
  EXPECT_EQ(left->GetActiveIndex(), 1);
  ASSERT_NE(left->GetSourceView(), nullptr);
  EXPECT_EQ(left->GetSourceView()->GetItem()->category, 105);
  EXPECT_TRUE(left->GetSourceView()->IsWindowVisible());
  // The page-tab bar of the main window names both pages.
  CTabManagerWnd* manager = CTabManagerWnd::Get();
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(manager->GetTabStrip(), nullptr);
  EXPECT_GE(manager->GetTabStrip()->FindItemByText(splitName), 0);
  EXPECT_GE(manager->GetTabStrip()->FindItemByText(techName), 0);
  Shot("split-restored");
}

// 走势图 in a unit before the user chose any stock: the content's own code names no stock of the
// sample, so the page takes the first of the default codes the stock tables know, and shows it.
TEST_F(TabsTerminalTest, AChartInsertedBeforeAnyStockWasChosenShowsTheFirstKnownDefaultStock) {
  Start();
  CTerminalPageFrame* page = nullptr;
  CQvSplitViewBase* unit = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenSplitPage(page, unit));
  unit->SetFocus();
  page->SendMessage(WM_COMMAND, 40533, 0);
  Settle();
  ASSERT_EQ(unit->GetPageCount(), 1);
  CViewCutPage* chart = unit->GetSourceView();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->GetItem()->category, 96);
  // "000001", "0001", "1A0001" in this order: the sample's Shenzhen A share 000001 is the first.
  const CodeInfo expected = SampleStockCode(0x1200, 0);
  ASSERT_EQ(std::string(expected.szCode, 6), "000001");
  ASSERT_NE(chart->GetStock(), nullptr);
  EXPECT_EQ(Key(chart->GetStock()->m_code), Key(expected));
  // The page draws its chart, not a black field: its prices, lines and scales light pixels.
  CRect shown;
  chart->GetWindowRect(&shown);
  const platform::Surface& screen = platform::desktop::Screen();
  long lit = 0;
  for (int y = std::max<int>(shown.top, 0); y < std::min<int>(shown.bottom, screen.height); ++y)
    for (int x = std::max<int>(shown.left, 0); x < std::min<int>(shown.right, screen.width); ++x)
      lit += (screen.pixels[(size_t)y * screen.width + x] & 0xFFFFFF) != 0;
  EXPECT_GT(lit, (long)shown.Width() * shown.Height() / 100);
  Shot("split-trend-before-a-stock");

  // On a code that no table knows the page says that it has nothing to show.
  StockItemInfo unknown = *chart->GetItem();
  memcpy(unknown.code.szCode, "999999", 6);
  unknown.code.wMarketType = 0x1201;
  chart->ChangeStock(&unknown, 1, 1, 0, 0);
  platform::DrawRecorder recorder(chart->m_hWnd);
  chart->Invalidate(FALSE);
  chart->UpdateWindow();
  EXPECT_NE(recorder.FindText("无数据"), nullptr);
  Shot("split-trend-unknown-code");
}

// 信息地雷 (Shift+Enter on a stock's chart) docks the page's information tab bar under the chart:
// its information pages in tabs, following the chart's stock; again it closes the bar.
TEST_F(TabsTerminalTest, ShiftEnterOnAChartDocksTheInformationTabBarThatFollowsTheStock) {
  Start();
  const CodeInfo first = SampleStockCode(0x1100, 3);
  CTerminalPageFrame* page = nullptr;
  CViewCutPage* chart = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenKLineOf(first, page, chart));
  // The chart's right panel (the main window's right bar) stays beside the chart while the bar's
  // information pages come and go under it.
  auto rightBarShown = [] {
    void* right = nullptr;
    auto* main = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd());
    return main && main->GetBarTable().Lookup(BAR_ID_RIGHT, right) && right &&
           static_cast<CWnd*>(right)->IsWindowVisible();
  };
  ASSERT_TRUE(rightBarShown());
  ShiftEnter(chart);
  auto* bar = dynamic_cast<CDialogBarBaseEx*>(page->GetPageBar(BAR_ID_INFO_TAB));
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->IsWindowVisible());
  EXPECT_TRUE(bar->IsOpen());
  CTevSplitViewInfo* view = bar->GetContentView();
  ASSERT_NE(view, nullptr);
  CTevCoolTab* strip = view->GetTabStrip();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->FindItemByText("信息地雷"), 0);
  EXPECT_EQ(strip->FindItemByText("分类资料"), 1);
  EXPECT_TRUE(strip->IsWindowVisible());
  {
    // The bar's operation item is seen: the shared pictures hold none for it, so its caption shows.
    platform::DrawRecorder recorder(strip->m_hWnd);
    CClientDC dc(strip);
    strip->DrawStrip(&dc);
    EXPECT_NE(recorder.FindText("操"), nullptr);
  }
  // Docked at the bottom of the page, under the chart.
  CRect barRect, chartRect;
  bar->GetWindowRect(&barRect);
  chart->GetWindowRect(&chartRect);
  EXPECT_GE(barRect.top, chartRect.bottom);
  EXPECT_GT(barRect.Height(), 100);
  EXPECT_EQ(view->GetLinkedView(), chart);
  auto* mines = DYNAMIC_DOWNCAST(CViewCutPage, view->GetActivePage());
  ASSERT_NE(mines, nullptr);
  EXPECT_EQ(Key(mines->GetItem()->code), Key(first));
  EXPECT_TRUE(rightBarShown());
  Shot("info-tab-bar");

  // The chart turns to another stock: the bar's pages follow it.
  const CodeInfo next = SampleStockCode(0x1100, 5);
  ASSERT_NO_FATAL_FAILURE(TypeStock(chart, next));
  ASSERT_NE(mines->GetStock(), nullptr);
  EXPECT_EQ(Key(mines->GetStock()->m_code), Key(next));
  // A click on 分类资料 shows that page.
  strip->UpdateWindow();
  const CPoint at = strip->GetItemPtr(1)->rect.CenterPoint();
  platform::desktop::ClickClient(strip->m_hWnd, at.x, at.y);
  Settle();
  EXPECT_EQ(view->GetActiveIndex(), 1);
  EXPECT_TRUE(rightBarShown());
  // 分类资料 shows the stock's company information the sample keeps: its titles, the first one
  // opened.
  auto* classified = dynamic_cast<CViewInfo*>(view->GetActivePage());
  ASSERT_NE(classified, nullptr);
  EXPECT_EQ(classified->GetTitleItems().GetSize(), 3);
  ASSERT_NE(classified->GetTextWindow(), nullptr);
  CString shown;
  classified->GetTextWindow()->GetWindowText(shown);
  EXPECT_GE(shown.Find(CString(next.szCode, 6)), 0) << (LPCSTR)shown;
  Shot("info-tab-classified");

  // 信息地雷 again closes the bar to its edge.
  chart->SetFocus();
  page->SendMessage(WM_COMMAND, 29875, 0);
  Settle();
  EXPECT_FALSE(bar->IsOpen());
}

// 信息地雷 shows the stock's titles the first time it opens (they are answered while the bar is
// being made), and opened again over another stock, the titles of the stock now on the page.
TEST_F(TabsTerminalTest, TheInformationTabBarShowsTheTitlesTheFirstTimeAndAgainForTheStockNowShown) {
  Start();
  const CodeInfo first = SampleStockCode(0x1100, 3), next = SampleStockCode(0x1100, 5);
  CTerminalPageFrame* page = nullptr;
  CViewCutPage* chart = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenKLineOf(first, page, chart));
  auto minesPage = [&]() -> CViewInfo* {
    auto* bar = dynamic_cast<CDialogBarBaseEx*>(page->GetPageBar(BAR_ID_INFO_TAB));
    CTevSplitViewInfo* view = bar ? bar->GetContentView() : nullptr;
    return view && view->GetActiveIndex() == 0 ? dynamic_cast<CViewInfo*>(view->GetActivePage()) : nullptr;
  };
  ShiftEnter(chart);
  ASSERT_NE(minesPage(), nullptr);
  EXPECT_EQ(minesPage()->GetTitleItems().GetSize(), 3);
  ShiftEnter(chart);  // closed to its edge
  ASSERT_FALSE(dynamic_cast<CDialogBarBaseEx*>(page->GetPageBar(BAR_ID_INFO_TAB))->IsOpen());
  // Another stock typed on the page, 信息地雷 again.
  ASSERT_NO_FATAL_FAILURE(TypeStock(chart, next));
  ShiftEnter(chart);
  auto* bar = dynamic_cast<CDialogBarBaseEx*>(page->GetPageBar(BAR_ID_INFO_TAB));
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsOpen());
  CViewInfo* mines = minesPage();
  ASSERT_NE(mines, nullptr);
  ASSERT_NE(mines->GetStock(), nullptr);
  EXPECT_EQ(CString(mines->GetStock()->m_code.szCode, 6), CString(next.szCode, 6));
  EXPECT_EQ(mines->GetTitleItems().GetSize(), 3) << "信息地雷 is blank";
  Shot("info-mines-again");
}

// 信息地雷 on the intraday charts of a stock and of an index: Shift+Enter docks the information bar
// and closes it again, and the page command reopens it there.
TEST_F(TabsTerminalTest, ShiftEnterAndThePageCommandOpenTheInformationBarOnIntradayCharts) {
  Start();
  const CodeInfo stockCode = SampleStockCode(0x1100, 3);
  CStockInfo* charts[] = {FindStockByCode(&stockCode, FALSE), FindStock(CString("1A0001"), 0, 1, FALSE)};
  for (CStockInfo* stock : charts) {
    ASSERT_NE(stock, nullptr);
    SCOPED_TRACE(stock->GetName());
    ASSERT_NE(terminal::OpenStockTrendChart(stock), nullptr);
    Settle();
    CTerminalPageFrame* page = terminal_testing::ActivePage();
    CViewCutPage* chart = terminal_testing::PageView(page);
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(dynamic_cast<CCutStockTrend*>(chart->GetCurrentPane()), nullptr) << "not an intraday chart";
    auto barOpen = [&] {
      auto* bar = dynamic_cast<CDialogBarBaseEx*>(page->GetPageBar(BAR_ID_INFO_TAB));
      return bar && bar->IsWindowVisible() && bar->IsOpen();
    };
    // The index's chart may take the page of the stock's chart, with the bar still open.
    if (barOpen()) ShiftEnter(chart);
    ASSERT_FALSE(barOpen());
    ShiftEnter(chart);
    EXPECT_TRUE(barOpen()) << "Shift+Enter did not open 信息地雷";
    ShiftEnter(chart);
    EXPECT_FALSE(barOpen()) << "Shift+Enter did not close it";
    page->SendMessage(WM_COMMAND, 29875, 0);
    Settle();
    EXPECT_TRUE(barOpen()) << "the page command did not reopen it";
    // Its pages are about the stock on the chart, not the one the page showed before.
    auto* bar = dynamic_cast<CDialogBarBaseEx*>(page->GetPageBar(BAR_ID_INFO_TAB));
    auto* mines = bar && bar->GetContentView() ? dynamic_cast<CViewInfo*>(bar->GetContentView()->GetActivePage()) : nullptr;
    ASSERT_NE(mines, nullptr);
    ASSERT_NE(mines->GetStock(), nullptr);
    EXPECT_EQ(memcmp(&mines->GetStock()->m_code, &stock->m_code, sizeof(CodeInfo)), 0);
    Shot("intraday-info-bar");
  }
}

// 信息地雷 under an intraday chart shows the stock's information titles, or, for an index the
// sample keeps none for, says so in words: in the information colours either way, never a blank
// white field.
TEST_F(TabsTerminalTest, InformationMinesUnderAnIntradayChartShowTitlesOrSayThereAreNone) {
  Start();
  const CodeInfo stockCode = SampleStockCode(0x1100, 3);
  const struct {
    CStockInfo* stock;
    bool titles;
  } cases[] = {{FindStockByCode(&stockCode, FALSE), true}, {FindStock(CString("1A0001"), 0, 1, FALSE), false}};
  // Screen pixels are 0x00RRGGBB.
  auto pixelOf = [](COLORREF c) { return (uint32_t)(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c)); };
  const uint32_t back = pixelOf(GetInfoColour(INFO_BACK_COLOUR));
  const uint32_t text = pixelOf(GetInfoColour(INFO_TEXT_COLOUR));
  ASSERT_NE(back, 0xFFFFFFu);
  for (const auto& c : cases) {
    ASSERT_NE(c.stock, nullptr);
    SCOPED_TRACE(c.stock->GetName());
    ASSERT_NE(terminal::OpenStockTrendChart(c.stock), nullptr);
    Settle();
    CTerminalPageFrame* page = terminal_testing::ActivePage();
    CViewCutPage* chart = terminal_testing::PageView(page);
    ASSERT_NE(chart, nullptr);
    auto* bar = dynamic_cast<CDialogBarBaseEx*>(page->GetPageBar(BAR_ID_INFO_TAB));
    if (!bar || !bar->IsWindowVisible() || !bar->IsOpen()) ShiftEnter(chart);
    bar = dynamic_cast<CDialogBarBaseEx*>(page->GetPageBar(BAR_ID_INFO_TAB));
    ASSERT_TRUE(bar && bar->IsOpen());
    auto* mines = dynamic_cast<CViewInfo*>(bar->GetContentView()->GetActivePage());
    ASSERT_NE(mines, nullptr);
    ASSERT_NE(mines->GetStock(), nullptr);
    ASSERT_EQ(memcmp(&mines->GetStock()->m_code, &c.stock->m_code, sizeof(CodeInfo)), 0);
    CString said;
    ASSERT_NE(mines->GetTextWindow(), nullptr);
    mines->GetTextWindow()->GetWindowText(said);
    if (c.titles) {
      EXPECT_GT(mines->GetTitleItems().GetSize(), 0);
      EXPECT_NE(said, CString(kNoInformationText));
    } else {
      EXPECT_EQ(mines->GetTitleItems().GetSize(), 0);
      EXPECT_EQ(said, CString(kNoInformationText));
      EXPECT_TRUE(mines->GetTextWindow()->IsWindowVisible());
    }
    // What the page shows on the screen: the information background with words on it.
    mines->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Settle();
    CRect shown;
    mines->GetWindowRect(&shown);
    ASSERT_GT(shown.Height(), 40);
    const platform::Surface& screen = platform::desktop::Screen();
    long white = 0, background = 0, words = 0, all = 0;
    for (int y = std::max<int>(shown.top, 0); y < std::min<int>(shown.bottom, screen.height); ++y)
      for (int x = std::max<int>(shown.left, 0); x < std::min<int>(shown.right - 20, screen.width); ++x) {
        const uint32_t pixel = screen.pixels[(size_t)y * screen.width + x] & 0xFFFFFF;
        ++all;
        white += pixel == 0xFFFFFF;
        background += pixel == back;
        // Smoothed glyphs: their cores come near the text colour.
        auto near = [](uint32_t a, uint32_t b) {
          for (int shift : {0, 8, 16})
            if (std::abs((int)(a >> shift & 0xFF) - (int)(b >> shift & 0xFF)) > 60) return false;
          return true;
        };
        words += near(pixel, text);
      }
    EXPECT_LT(white, all / 50) << "a white field";
    EXPECT_GT(background, all / 2);
    EXPECT_GT(words, 20) << "no words";
    Shot(c.titles ? "intraday-mines-of-a-stock" : "intraday-mines-of-an-index");
  }
}

}  // namespace
