// Every kind of page the page registry names, as a user meets it: opened by its name (the host's
// page dialog road) and, where the keyboard has a road to it, by the keys typed over a page; it
// shows something of the sample tree (not a blank pane), offline and with the quote station
// connected; and it is open again, of the same kind, after the terminal is closed and started.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "chartbase/RequestLinkSender.h"
#include "companions/RecvSend/PacketTypes.h"
#include "display/Desktop.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "charts/trend/CutStockTrend.h"
#include "formulastore/KeyboardWizard.h"
#include "info/web/QvHtmlView.h"
#include "market/StockFind.h"
#include "win32/WebBrowser.h"
#include "pages/ViewFamily.h"
#include "pages/RankingGrid.h"
#include "pages/ViewMulti.h"
#include "rightgrids/GridBlockReport.h"
#include "rightgrids/QvGraphicFinanceView.h"
#include "rightgrids/ViewFinanceAnalysis.h"
#include "pageframe/HostRoles.h"
#include "pages/PageSettings.h"
#include "resources/Resource.h"
#include "settings/TevDlgNewPage.h"
#include "tabs/QvSplitViewBase.h"
#include "testing/PixelCounts.h"
#include "testing/ModalWatch.h"
#include "win32/Clock.h"
#include "win32/RecordingDC.h"

namespace {

namespace qs = quoteserver_testing;

struct PageKindCase {
  const char* name;  // the registry's name
  const char* view;  // the class of the page's main view
  const char* keys;  // typed over a page and Enter; null where no key leads there
  const char* label;
  // What the kind still lacks on the sample (for the lead; the test is skipped until it holds).
  const char* gap = nullptr;
  bool gapOffline = false;  // the gap is the offline sample's: with the station the kind shows its data
  // The kind's view is inert by design (it draws nothing; the views of its frame's list do the
  // work, and a page opened by its name has none): it opens, settles and comes back, nothing more.
  bool drawsNothing = false;
  // The kind is that of the user's own pages: the case saves one under this name and opens that.
  const char* userPage = nullptr;
  // What the kind lacks with the station only (the online test is skipped until it holds).
  const char* gapOnline = nullptr;
  // The kind has nothing to show by design: its page says so in words instead of staying blank.
  bool saysNoData = false;
};

// The seventeen built-in names of the registry (user pages are kept as split pages, 26043).
const PageKindCase kPageKinds[] = {
    {"技术分析", "CViewQuote", "600009", "TechnicalAnalysis"},
    {"动态显示牌", "CViewReport", "3", "QuoteBoard"},
    {"多图组合", "CViewMulti", "81", "MultiChart"},
    {"主菜单", "CQvHtmlView", nullptr, "MainMenu"},
    {"资料浏览", "CViewInfo", "10", "InfoBrowse"},
    {"浏览器", "CViewInfo", nullptr, "Browser"},
    // Nothing hosts a window in it; opened by its name its page holds no pane.
    {"特色资料浏览", "CViewSpecial", nullptr, "SpecialInfo", nullptr, false, false, nullptr, nullptr, true},
    {"明细表", "CViewDetail", nullptr, "DetailTable"},
    {"报表分析", "CViewReportAnalysis", nullptr, "ReportAnalysis"},
    {"财务分析", "CViewFinanceAnalysis", nullptr, "FinanceAnalysis"},
    // The page's own view carries its requests unseen; its content row shows the home page.
    {"数据搜索页面", "CViewSearchContent", nullptr, "DataSearch"},
    {"拆分页面", "CQvSplitViewBase", nullptr, "SplitPage", nullptr, false, false, "我的日线"},
    {"财务图示", "CQvGraphicFinanceView", nullptr, "FinanceGraphics"},
    {"两股对比", "CViewCompare", nullptr, "TwoStockCompare"},
    {"信息树浏览", "CInfoTreeDisp", nullptr, "InfoTree"},
    {"新拆分框架", "CViewNewSplit", nullptr, "NewSplitFrame", nullptr, false, true},
    {"板块热点追踪", "CFLHomeView", nullptr, "SectorHotSpots"},
};

// The first window under `root` (itself included) whose class is `name` or derives from it.
CWnd* FindViewOfClass(CWnd* root, const char* name) {
  if (!root) return nullptr;
  for (CRuntimeClass* c = root->GetRuntimeClass(); c; c = c->m_pBaseClass)
    if (std::string(c->m_lpszClassName) == name) return root;
  for (CWnd* child = root->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
    if (CWnd* found = FindViewOfClass(child, name)) return found;
  return nullptr;
}

// The colours the screen shows inside the window, and how many pixels differ from the most
// common one (its background).
struct Shown {
  size_t colours = 0;
  size_t foreground = 0;
};

Shown ShownIn(CWnd* window) {
  CRect r;
  window->GetWindowRect(&r);
  const platform::ColourCounts counts = platform::CountColours(platform::desktop::Screen(), r);
  return {counts.colours, counts.pixels - counts.mostCommon};
}

// The terminal started with the quote station connected.
class StationTerminalTest : public terminal_testing::TerminalTest {
 protected:
  StationTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayAfternoon) {}
  // `started` runs once the terminal is up, before the login.
  void StartWithStation(qs::QuoteServerProcess& station, const std::function<void()>& started = {}) {
    ASSERT_TRUE(qs::StartStationForTerminal(station, terminal_testing::StationTree()));
    ASSERT_TRUE(Start());
    if (started) started();
    ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); })) << "never logged in";
    // The station's notice comes up over the page at login: closed first, so that what is looked
    // at is the page and not the notice.
    HWND notice = nullptr;
    if (WaitFor([&] { return (notice = ::FindWindow(nullptr, "提示：")) && ::IsWindowVisible(notice); }, 8000)) {
      ::PostMessage(notice, WM_COMMAND, IDOK, 0);
      ASSERT_TRUE(WaitFor([&] { return !::IsWindow(notice); }));
    }
  }
};

class PageKindsTerminalTest : public StationTerminalTest,
                              public ::testing::WithParamInterface<PageKindCase> {
 protected:

  CQvChildFrame* OpenByName(const char* name) {
    CQvChildFrame* frame = Host<CPageRegistryHost>().ShowOpenPageDialog(name, TRUE);
    Settle();
    return frame;
  }

  // The name a user opens the kind by: a user's kind is saved first, as a user does, by 另存为 of a
  // new split page that shows a day chart.
  const char* NameToOpen(const PageKindCase& kind) {
    if (!kind.userPage) return kind.name;
    PageSetting saved;
    if (GetPageSettings()->ReadPage(kind.userPage, &saved) == 1) return kind.userPage;
    app->m_pMainWnd->SendMessage(WM_COMMAND, ID_OPEN_SPLIT_PAGE, 0);
    Settle();
    CTerminalPageFrame* page = terminal_testing::ActivePage();
    auto* unit = page ? dynamic_cast<CQvSplitViewBase*>(page->GetCutPageView()) : nullptr;
    if (!unit || unit->InsertContent(40536, FALSE) != 1) return kind.name;  // 日线图
    Settle();
    platform::ModalWatch modals{platform::ModalWatch::Ending::Escalate};
    modals.step = [&kind](HWND modal, const std::string& caption, int visit) {
      if (caption != "页面另保存为..." || visit != 0) return false;
      ::SetDlgItemText(modal, IDC_NEW_PAGE_NAME, kind.userPage);
      ::SetDlgItemText(modal, IDC_NEW_PAGE_HOTKEY, "WDRX");
      ::PostMessage(modal, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(modal, IDOK));
      return true;
    };
    page->SendMessage(WM_COMMAND, ID_PAGE_SAVE_AS, 0);
    Settle();
    // Another page in front, so that the name has to bring the saved one back.
    OpenByName("动态显示牌");
    return kind.userPage;
  }


  // The active page is of the case's kind and shows something: more than a background and a
  // frame line, over more than a sliver of the view.
  void ExpectShowsItsKind(const PageKindCase& kind, const char* road) {
    SCOPED_TRACE(road);
    CTerminalPageFrame* page = terminal_testing::ActivePage();
    ASSERT_NE(page, nullptr);
    CWnd* view = FindViewOfClass(page, kind.view);
    ASSERT_NE(view, nullptr) << "the page in front holds no " << kind.view << " ("
                             << (LPCSTR)page->GetPageSetting()->m_strName << ")";
    ASSERT_TRUE(view->IsWindowVisible());
    ::UpdateWindow(page->m_hWnd);
    Settle();
    if (kind.drawsNothing) return;
    if (kind.saysNoData) {
      platform::DrawRecorder recorder(view->m_hWnd);
      view->Invalidate(FALSE);
      view->UpdateWindow();
      EXPECT_NE(recorder.FindText("无数据"), nullptr) << "an empty page that does not say so";
      EXPECT_GE(ShownIn(view).colours, 2u) << "the words are not on the screen";
      return;
    }
    CRect client;
    view->GetClientRect(&client);
    const Shown shown = ShownIn(view);
    EXPECT_GE(shown.colours, 3u) << "a blank page";
    EXPECT_GT(shown.foreground, (size_t)client.Width()) << "hardly anything drawn";
  }
};

TEST_P(PageKindsTerminalTest, OpensByNameAndKeysShowsTheSampleAndComesBackAfterARestart) {
  const PageKindCase& kind = GetParam();
  if (kind.gap) GTEST_SKIP() << kind.name << ": " << kind.gap;
  ASSERT_TRUE(Start());
  if (kind.keys) {
    // From the start page, the way a user types it.
    TypeAndEnter(kind.keys);
    ExpectShowsItsKind(kind, "by its keys");
    Shot(std::string(kind.label) + "-keys");
  }
  CQvChildFrame* frame = OpenByName(NameToOpen(kind));
  ASSERT_NE(frame, nullptr) << kind.name << " does not open by its name";
  ASSERT_EQ(frame, GetActivePageFrame());
  ExpectShowsItsKind(kind, "by its name");
  Shot(std::string(kind.label) + "-name");

  // The open pages are kept at the exit and opened again at the next start.
  ASSERT_TRUE(terminal_testing::CloseInProcess(app, [this] { Settle(); }));
  app = nullptr;
  ASSERT_TRUE(Start());
  bool again = false;
  for (CWnd* child = GetMainFrame()->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
    for (CWnd* frameWnd = child->GetWindow(GW_CHILD); frameWnd; frameWnd = frameWnd->GetWindow(GW_HWNDNEXT))
      again = again || FindViewOfClass(frameWnd, kind.view) != nullptr;
  ASSERT_TRUE(again) << kind.name << " is not open after the restart";
  CQvChildFrame* back = OpenByName(NameToOpen(kind));
  ASSERT_NE(back, nullptr);
  ExpectShowsItsKind(kind, "after the restart");
  Shot(std::string(kind.label) + "-restarted");
}

// With the quote station connected: each kind opens by its name and shows the station's data.
TEST_P(PageKindsTerminalTest, OpensAndShowsWithTheStationConnected) {
  const PageKindCase& kind = GetParam();
  if (kind.gap && !kind.gapOffline) GTEST_SKIP() << kind.name << ": " << kind.gap;
  if (kind.gapOnline) GTEST_SKIP() << kind.name << ": " << kind.gapOnline;
  qs::QuoteServerProcess station;
  StartWithStation(station);
  if (HasFatalFailure()) return;
  CQvChildFrame* frame = OpenByName(NameToOpen(kind));
  ASSERT_NE(frame, nullptr) << kind.name;
  WaitFor([] { return false; }, 50);  // the answers to the page's requests
  ExpectShowsItsKind(kind, "online");
  EXPECT_TRUE(terminal_testing::QuotesLoggedIn()) << "the page's requests dropped the connection";
  Shot(std::string(kind.label) + "-online");
}

// Pages of one stock opened by their names take the stock of the page the user came from: the
// comparison shows it, the multi-chart page starts its panes with it, the finance statements are
// its reports (the newest on the left, read here from the local finance file).
class PagesOfTheStockTest : public StationTerminalTest {
 protected:
  CViewCutPage* OpenByName(const char* name) {
    CQvChildFrame* frame = Host<CPageRegistryHost>().ShowOpenPageDialog(name, TRUE);
    Settle();
    return frame ? DYNAMIC_DOWNCAST(CViewCutPage, frame->GetCutPageView()) : nullptr;
  }
  // The technical page of the stock, as typed over a page.
  void GoToStock(const char* code) {
    OpenByName("技术分析");
    TypeAndEnter(code);
  }
  // The stock's reports in its local finance file by date (empty without the file).
  static std::map<int, std::vector<float>> FinanceReports(const CodeInfo& code) {
    std::map<int, std::vector<float>> reports;
    CFile file;
    const CString path = GetLocalDataFileName(&code, DATA_FINANCE, NAME_NORMAL, CString(), nullptr);
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return reports;
    BYTE item[160];
    while (file.Read(item, sizeof item) == sizeof item) {
      int date;
      memcpy(&date, item, 4);
      std::vector<float>& values = reports[date];
      values.resize(39);
      memcpy(values.data(), item + 4, 39 * 4);
    }
    file.Close();
    return reports;
  }
  // The home page (主菜单) in front and its link to the page of that name found on the screen, as
  // the mouse finds it, and clicked; the page in front after it (null when the link opened none).
  CTerminalPageFrame* ClickHomeLink(const char* name) {
    OpenByName("主菜单");
    CTerminalPageFrame* home = terminal_testing::ActivePage();
    auto* html = home ? static_cast<CQvHtmlView*>(FindViewOfClass(home, "CQvHtmlView")) : nullptr;
    if (!html) ADD_FAILURE() << "no home page";
    if (!html) return nullptr;
    ::UpdateWindow(home->m_hWnd);
    Settle();
    IWebBrowser2* browser = html->GetBrowser();
    CWnd* browserWindow = html->GetBrowserWindow();
    if (!browser || !browserWindow) ADD_FAILURE() << "the home page has no browser";
    if (!browser || !browserWindow) return nullptr;
    CRect area;
    browserWindow->GetClientRect(&area);
    POINT link{-1, -1};
    for (int y = 0; y < area.bottom && link.x < 0; y += 3)
      for (int x = 0; x < area.right && link.x < 0; x += 3)
        if (browser->LinkAt(POINT{x, y}).find(name) != std::string::npos) link = POINT{x, y};
    if (link.x < 0) ADD_FAILURE() << "no link to " << name << " on the home page";
    if (link.x < 0) return nullptr;
    platform::desktop::ClickClient(browserWindow->m_hWnd, link.x, link.y);
    Settle();
    CTerminalPageFrame* page = terminal_testing::ActivePage();
    return page == home ? nullptr : page;
  }
};

TEST_F(PagesOfTheStockTest, PagesOpenedByNameShowTheStockOfThePageLeft) {
  ASSERT_TRUE(Start());
  CodeInfo code{};
  code.wMarketType = 0x1101;
  memcpy(code.szCode, "600009", 6);
  ASSERT_NE(FindStockByCode(&code, FALSE), nullptr);
  auto sameCode = [](const CodeInfo& a, const CodeInfo& b) { return memcmp(&a, &b, sizeof a) == 0; };

  GoToStock("600009");
  auto* compare = DYNAMIC_DOWNCAST(CViewCompare, OpenByName("两股对比"));
  ASSERT_NE(compare, nullptr);
  ASSERT_NE(compare->GetStock(), nullptr);
  EXPECT_TRUE(sameCode(compare->GetStock()->m_code, code)) << compare->GetStock()->GetCode();
  EXPECT_EQ(compare->GetItem()->category, 105) << "a share's technical page";

  GoToStock("600009");
  CViewCutPage* multiPage = OpenByName("多图组合");
  // The page's current view is its first pane; the page is their root.
  auto* multi = DYNAMIC_DOWNCAST(CViewMulti, multiPage ? multiPage->GetPageRootView() : nullptr);
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(multi->GetMode(), MULTI_STOCKS);
  ASSERT_GT(multi->GetItemCount(), 1);
  EXPECT_TRUE(sameCode(multi->GetItemCode(multi->GetFirstItem()), code)) << "the first pane shows the stock left";
  ASSERT_GT(multi->GetPanes().GetSize(), 0);
  auto* firstPane = static_cast<CViewCutPage*>(multi->GetPanes()[0]);
  ASSERT_NE(firstPane->GetStock(), nullptr);
  EXPECT_TRUE(sameCode(firstPane->GetStock()->m_code, code));

  GoToStock("600009");
  auto* finance = DYNAMIC_DOWNCAST(CViewFinanceAnalysis, OpenByName("财务分析"));
  ASSERT_NE(finance, nullptr);
  ASSERT_NE(finance->GetShownStock(), nullptr);
  EXPECT_TRUE(sameCode(finance->GetShownStock()->m_code, code));
  ASSERT_TRUE(WaitFor([&] { return !finance->GetTable().dates.empty(); })) << "no statements came";
  // The file's reports by date; the table's columns are the same dates, newest first.
  const std::map<int, std::vector<float>> reports = FinanceReports(code);
  ASSERT_FALSE(reports.empty());
  const FinanceStatementTable& table = finance->GetTable();
  ASSERT_EQ(table.dates.size(), reports.size());
  auto newest = reports.rbegin();
  for (size_t r = 0; r < table.dates.size(); ++r, ++newest) {
    EXPECT_EQ(table.dates[r], newest->first);
    for (int k = 0; k < 39; ++k) EXPECT_DOUBLE_EQ(table.values[r][(size_t)k], newest->second[(size_t)k]) << r << " " << k;
  }
  Shot("finance-analysis-600009");
}

// The home page's link to 财务图示 shows the finance charts of the stock viewed before the home page,
// by its name, and its yearly items from the local finance file.
// 两股对比 keeps its stock group through a change of stock (the K-line page it opens drops the
// view's group), so Page Down goes on through the stocks it was opened with; its chart box is named
// "[图形分析]".
TEST_F(PagesOfTheStockTest, TheComparePageKeepsItsStockGroupThroughAChangeOfStock) {
  ASSERT_TRUE(Start());
  GoToStock("600009");
  auto* compare = DYNAMIC_DOWNCAST(CViewCompare, OpenByName("两股对比"));
  ASSERT_NE(compare, nullptr);
  // The stocks of its market's scope as its group, as a page that pages through them sets it.
  compare->SetStockList(compare->GetItem(), nullptr, -1);
  CPtrArray group;
  group.Copy(*compare->GetStockList());
  ASSERT_GT(group.GetSize(), 3) << "the page opened without stocks to page through";
  StockItemInfo item = *compare->GetItem();
  item.code = static_cast<CStockInfo*>(group[2])->m_code;
  compare->ChangeStock(&item, 1, 1, 0, 0);
  ASSERT_NE(compare->GetStock(), nullptr);
  EXPECT_EQ(memcmp(&compare->GetStock()->m_code, &item.code, sizeof item.code), 0);
  ASSERT_EQ(compare->GetStockList()->GetSize(), group.GetSize()) << "the group went with the change";
  for (INT_PTR i = 0; i < group.GetSize(); ++i) EXPECT_EQ(compare->GetStockList()->GetAt(i), group[i]) << i;
  EXPECT_EQ(compare->StepStock(compare->GetStock(), 1), group[3]);
  ASSERT_NE(compare->GetCurrentPane(), nullptr);
  EXPECT_EQ(compare->GetCurrentPane()->GetDisplayName(), CString("[图形分析]"));
}

TEST_F(PagesOfTheStockTest, TheHomePageLinkToTheFinanceChartsShowsTheStockViewed) {
  ASSERT_TRUE(Start());
  CodeInfo code{};
  code.wMarketType = 0x1101;
  memcpy(code.szCode, "600009", 6);
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  ASSERT_NE(stock, nullptr);
  const CString name = stock->GetName();
  ASSERT_FALSE(name.IsEmpty());
  GoToStock("600009");
  CTerminalPageFrame* page = ClickHomeLink("财务图示");
  ASSERT_NE(page, nullptr) << "the link opened nothing";
  auto* chart = DYNAMIC_DOWNCAST(CQvGraphicFinanceView, page->GetCutPageView());
  ASSERT_NE(chart, nullptr);
  ASSERT_NE(chart->GetShownStock(), nullptr);
  EXPECT_EQ(memcmp(&chart->GetShownStock()->m_code, &code, sizeof code), 0) << chart->GetShownStock()->GetCode();
  EXPECT_EQ(chart->GetCaptionText().Find(name), 0) << (LPCSTR)chart->GetCaptionText();
  EXPECT_NE(chart->GetCaptionText().Find("600009"), -1) << (LPCSTR)chart->GetCaptionText();
  // The local file's years: one item for each year that has a report.
  std::set<int> years;
  for (const auto& [date, values] : FinanceReports(code)) years.insert(date / 10000);
  ASSERT_FALSE(years.empty());
  ASSERT_TRUE(WaitFor([&] { return chart->GetItemCount() > 0; })) << "no finance items came";
  EXPECT_EQ(chart->GetItemCount(), (int)years.size());
  Shot("finance-charts-by-home-link-600009");
}

// Online, the link of the home page (主菜单) to 多图组合 fills every pane with the station's
// minutes, the last one (the pane the right panel follows) as well, and so does going back to the
// page after another.
TEST_F(PagesOfTheStockTest, TheHomePageLinkToTheMultiPageFillsEveryPaneOnline) {
  qs::QuoteServerProcess station;
  StartWithStation(station);
  if (HasFatalFailure()) return;
  GoToStock("600009");
  CTerminalPageFrame* page = ClickHomeLink("多图组合");
  ASSERT_NE(page, nullptr) << "the link opened nothing";
  auto* root = DYNAMIC_DOWNCAST(CViewCutPage, page->GetCutPageView());
  auto* multi = DYNAMIC_DOWNCAST(CViewMulti, root ? root->GetPageRootView() : nullptr);
  ASSERT_NE(multi, nullptr);
  ASSERT_GT(multi->GetPanes().GetSize(), 1);
  auto everyPaneFilled = [&](const char* road) {
    SCOPED_TRACE(road);
    for (INT_PTR k = 0; k < multi->GetPanes().GetSize(); ++k) {
      auto* pane = static_cast<CViewCutPage*>(multi->GetPanes()[k]);
      auto* trend = dynamic_cast<CCutStockTrend*>(pane->GetCurrentPane());
      ASSERT_NE(trend, nullptr) << "pane " << k << " shows no minutes chart";
      WaitFor([&] { return trend->GetCount() > 0; }, 250);
      EXPECT_GT(trend->GetCount(), 0) << "pane " << k << " of " << multi->GetPanes().GetSize() << " is empty ("
                                      << (pane->GetStock() ? pane->GetStock()->GetCode() : "no stock") << ")";
    }
  };
  everyPaneFilled("opened by the link");
  Shot("multi-by-home-link-online");
  // Away and back: the page in front again asks for all of its panes.
  OpenByName("主菜单");
  page->ActivateFrame(-1);
  Settle();
  everyPaneFilled("back to the page");
  EXPECT_TRUE(terminal_testing::QuotesLoggedIn());
}

// 报表分析 by the home page's link names no report: with the station it shows the hot sectors,
// each of the sample's sectors a row, where it showed only 无数据.
TEST_F(PagesOfTheStockTest, TheHomePageLinkToReportAnalysisShowsTheHotSectorsOnline) {
  qs::QuoteServerProcess station;
  StartWithStation(station);
  if (HasFatalFailure()) return;
  CTerminalPageFrame* page = ClickHomeLink("报表分析");
  ASSERT_NE(page, nullptr) << "the link opened nothing";
  auto* view = DYNAMIC_DOWNCAST(CViewReportAnalysis, page->GetCutPageView());
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->IsTablePage()) << "no report on the page";
  auto* report = DYNAMIC_DOWNCAST(CGridBlockReport, terminal_testing::PageGridWindow(page));
  ASSERT_NE(report, nullptr) << "no sector report";
  WaitFor([&] { return report->GetRowCount() - report->GetFixedRowCount() >= 6; }, 20000);
  EXPECT_EQ(report->GetRowCount() - report->GetFixedRowCount(), 6) << "a row for each sample sector";
  EXPECT_TRUE(terminal_testing::QuotesLoggedIn());
  Shot("report-analysis-by-home-link-online");
}

// Codes typed over the home page, whose web page is no data view: a stock opens its chart, a quick
// code its page (the keyboard wizard offers both there).
TEST_F(PagesOfTheStockTest, CodesTypedOverTheHomePageOpenTheirPages) {
  ASSERT_TRUE(Start());
  const struct {
    const char* keys;
    const char* view;
  } cases[] = {{"3", "CViewReport"}, {"81", "CViewMulti"}, {"600009", "CViewQuote"}, {"61", "CViewReport"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    OpenByName("主菜单");
    CTerminalPageFrame* home = terminal_testing::ActivePage();
    ASSERT_NE(home, nullptr);
    ASSERT_NE(FindViewOfClass(home, "CQvHtmlView"), nullptr) << "the home page is not in front";
    home->SetFocus();
    platform::desktop::TypeText(c.keys);
    Settle();
    ASSERT_NE(ruzizev::GetKeyboardWizardPopup(), nullptr) << "no keyboard wizard over the home page";
    platform::desktop::PressKey(VK_RETURN);
    Settle();
    CTerminalPageFrame* page = terminal_testing::ActivePage();
    ASSERT_NE(page, home) << "the code opened nothing";
    EXPECT_NE(FindViewOfClass(page, c.view), nullptr) << "the page in front holds no " << c.view;
  }
}

// Ranking requests (0x0205 parts of the bundles) that leave while the quotes link is logged in; the
// bundles go on as before.
class RankingRequestWatch {
 public:
  RankingRequestWatch() : m_sender(GetRequestLinkSender()) {
    SetRequestLinkSender([this](const BYTE* buffer, int size, int flags, int commClass) {
      if (terminal_testing::QuotesLoggedIn()) m_online += Count(buffer, size);
      return m_sender ? m_sender(buffer, size, flags, commClass) : 0;
    });
  }
  ~RankingRequestWatch() { SetRequestLinkSender(m_sender); }
  int Online() const { return m_online; }

 private:
  static WORD Word(const BYTE* at) { return (WORD)(at[0] | at[1] << 8); }
  // Bundle: type 0x8FFE, the part count at 16, the parts' lengths from 18, then the parts, each
  // behind a 16-byte envelope (0x0904) in the enveloped form.
  static int Count(const BYTE* buffer, int size) {
    if (size < 18 || Word(buffer) != 0x8FFE) return 0;
    const int parts = (SHORT)Word(buffer + 16);
    int at = 18 + 2 * parts, found = 0;
    for (int i = 0; i < parts && 18 + 2 * i + 2 <= size; ++i) {
      const int length = (SHORT)Word(buffer + 18 + 2 * i);
      if (length <= 0 || at + length > size) break;
      const int body = at + (Word(buffer + at) == 0x0904 ? 16 : 0);
      if (body + 2 <= size && Word(buffer + body) == PACKET_RANKING) ++found;
      at += length;
    }
    return found;
  }
  RequestLinkSender m_sender;
  int m_online = 0;
};

// The ranking page (81) kept with the pages: after a restart with the station connected the login
// asks the station for its lists and they hold stocks, not their titles alone, as the page typed
// fresh does; they still hold them after the information page was opened over it and left.
class RankingPageTerminalTest : public StationTerminalTest {
 protected:
  static void CollectGrids(CWnd* root, std::vector<CTevGridTableSpe*>& grids) {
    for (CWnd* child = root->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
      if (auto* grid = dynamic_cast<CTevGridTableSpe*>(child); grid && grid->GetRanking()) grids.push_back(grid);
      CollectGrids(child, grids);
    }
  }
  // The ranking page among the open pages, brought to the front when it is not there and `front`.
  CViewMulti* RankingPage(bool front = true) {
    for (CWnd* child = GetMainFrame()->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
      for (CWnd* frame = child->GetWindow(GW_CHILD); frame; frame = frame->GetWindow(GW_HWNDNEXT)) {
        auto* multi = static_cast<CViewMulti*>(FindViewOfClass(frame, "CViewMulti"));
        if (!multi || !(multi->GetMode() & MULTI_RANKING)) continue;
        if (auto* page = DYNAMIC_DOWNCAST(CQvChildFrame, frame); front && page && page != GetActivePageFrame()) {
          page->ActivateFrame(-1);
          Settle();
        }
        return multi;
      }
    return nullptr;
  }
  // Every list shows stocks below its title.
  void ExpectListsFilled(CViewMulti* multi, const char* road) {
    SCOPED_TRACE(road);
    std::vector<CTevGridTableSpe*> grids;
    CollectGrids(multi, grids);
    ASSERT_EQ(grids.size(), (size_t)RANKING_LISTS);
    for (CTevGridTableSpe* grid : grids) {
      WaitFor([&] { return grid->GetRowCount() > grid->GetFixedRowCount(); }, 250);
      EXPECT_GT(grid->GetRowCount(), grid->GetFixedRowCount())
          << "the list " << (LPCSTR)grid->GetRanking()->title << " holds no stock";
    }
    EXPECT_EQ(grids[1]->GetRanking()->title, CString("5分钟涨幅排名")) << "no answer set the titles";
  }
};

TEST_F(RankingPageTerminalTest, TheRankingPageKeptWithThePagesFillsItsListsAfterARestartWithTheStation) {
  ASSERT_TRUE(Start());
  TypeAndEnter("81");
  ASSERT_NE(RankingPage(), nullptr) << "81 opened no ranking page";
  ASSERT_TRUE(terminal_testing::CloseInProcess(app, [this] { Settle(); }));
  app = nullptr;

  // Its first requests leave before the link is up (the local store answers them, where it has
  // the data); once logged in, the page asks the station.
  qs::QuoteServerProcess station;
  std::unique_ptr<RankingRequestWatch> watch;
  StartWithStation(station, [&] {
    watch = std::make_unique<RankingRequestWatch>();
    // The store's answer starts the page's 5-second refresh, which would ask the station in its
    // time anyway; a store without the lists starts none. Stopped here, the login alone must ask.
    if (CViewMulti* restored = RankingPage(false)) restored->KillTimer((UINT_PTR)restored);
  });
  if (HasFatalFailure()) return;
  // It was in front at the exit, and is again: nothing brings it forward, which asks anew.
  CViewMulti* multi = RankingPage(false);
  ASSERT_NE(multi, nullptr) << "the ranking page is not open after the restart";
  ASSERT_EQ(multi->GetParentFrame(), GetActivePageFrame());
  EXPECT_TRUE(WaitFor([&] { return watch->Online() >= RANKING_LISTS; }, 250))
      << "the lists were not asked of the station after the login";
  ExpectListsFilled(multi, "after the restart");
  Shot("ranking-restarted-online");

  // The information page over it, and Escape twice back to it.
  TypeAndEnter("10");
  platform::desktop::PressKey(VK_ESCAPE);
  Settle();
  platform::desktop::PressKey(VK_ESCAPE);
  Settle();
  multi = RankingPage();
  ASSERT_NE(multi, nullptr);
  ExpectListsFilled(multi, "back from the information page");
  Shot("ranking-back-from-info");
}

std::string PageKindLabel(const ::testing::TestParamInfo<PageKindCase>& info) { return info.param.label; }

INSTANTIATE_TEST_SUITE_P(EveryPageKind, PageKindsTerminalTest, ::testing::ValuesIn(kPageKinds), PageKindLabel);

// The table above names every built-in page the registry knows.
TEST(PageKindsTableTest, NamesEveryBuiltInPageOfTheRegistry) {
  std::set<std::string> listed;
  for (const PageKindCase& kind : kPageKinds) {
    EXPECT_NE(GetSystemPageId(kind.name), 0) << kind.name << " is not a built-in page";
    listed.insert(kind.name);
  }
  CString names;
  IsSystemPageName("", &names);
  // One line per name: "   ( 1)、技术分析".
  const std::string all = (LPCSTR)names, mark = "、";
  int seen = 0;
  for (size_t at = all.find(mark); at != std::string::npos; at = all.find(mark, at + 1)) {
    const size_t begin = at + mark.size(), end = all.find('\r', begin);
    const std::string name = all.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    EXPECT_TRUE(listed.count(name)) << name << " is missing from the table";
    ++seen;
  }
  EXPECT_GT(seen, 0) << "the registry listed no built-in page";
}

}  // namespace
