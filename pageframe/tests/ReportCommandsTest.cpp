// The report side of "Compile Data" (formula values, the report-column worker, the selection
// result grid, the sector report and its statistics, report analysis), the sector menus built by
// the page view's builder, and the frame services that hand work to other layers.
#include "chartbase/PublicData.h"
#include "formula/FormulaValue.h"
#include "formula/StockItemInfo.h"
#include "grid/reports/GridAnalysis.h"
#include "pageframe/FrameServices.h"
#include "pageframe/PageCommands.h"
#include "pageframe/SectorReport.h"
#include "pageframe/tests/PageFrameFixture.h"

#include <string>
#include <vector>

namespace {

// Sends report commands into a child frame and checks what comes out at the other end. Commands go
// in as Compile(command, payload), as WM_COMMAND, as sub-codes of g_nMsgGetTevMain or as direct
// calls; fake hosts record the resulting calls and supply the answers, and recording windows keep
// the messages they get. The bound hosts, the job state and the menu builder live outside the
// fixture, so TearDown takes them back. Order matters in the sector report test: its window is set
// first, then the list is built, a class is opened, its statistics run, and the end command frees
// it all.
struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A window that records the "Compile Data" and "Compile Drag Data" it is sent and answers with a
// value of the test's choice.
class CRecordingWindow : public CWnd {
public:
  // The window exists once the constructor is done, so m_hWnd can be handed out at once; without a
  // parent it is a popup, as a child window needs one.
  explicit CRecordingWindow(LRESULT answer = 0, CWnd* parent = nullptr) : m_answer(answer) {
    CreateEx(0, AfxRegisterWndClass(0), "", parent ? WS_CHILD : WS_POPUP, CRect(0, 0, 300, 200), parent, 0);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgCompileData) {
      seen.push_back({message, wParam, lParam});
      // The row count is taken during the message, and only if lParam is the current report list,
      // because the list may be freed before the test looks.
      if (wParam == 0 && lParam) {
        if (const SectorReportList* list = GetSectorReportList())
          if ((LPARAM)list == lParam) rowsShown = (int)list->size();
      }
      return m_answer;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<WPARAM> Commands() const {
    std::vector<WPARAM> out;
    for (const Seen& s : seen) out.push_back(s.wParam);
    return out;
  }
  LRESULT m_answer;
  std::vector<Seen> seen;
  // -1 means no list was ever shown, which keeps it apart from an empty list with 0 rows.
  int rowsShown = -1;
};

// A cut-page view with a table and grid: the report-analysis page's view when named so.
class CReportTestView : public CTestPageView, public CPageCommandView {
  DECLARE_DYNCREATE(CReportTestView)
public:
  CWnd* GetTableWindow() override { return table; }
  CWnd* GetGridWindow() override { return grid; }
  BOOL GetCurrentItem(StockItemInfo& item) override {
    // On FALSE the caller's item is left untouched.
    if (!hasItem) return FALSE;
    item = current;
    return TRUE;
  }
  void OpenReportItem(const StockItemInfo& item, int page, int) override {
    opened.push_back(item);
    openedPages.push_back(page);
  }
  void RefreshLayout() override { ++layouts; }
  CStockInfo* GetViewStock() override { return stockForTest; }
  int GetPageKind() override { return 4; }  // a K-line page offers every page command
  // The name is assigned in either case; an empty one answers FALSE, so the page then reports no
  // sector.
  BOOL GetTableSectorName(CString& name) override { return name = sectorName, !sectorName.IsEmpty(); }
  BOOL SwitchColumnGroup(int value) override { return groups.push_back(value), TRUE; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Drag messages are only noted here and still go on to the base view.
    if (message == g_nMsgCompileDragData) drags.push_back({message, wParam, lParam});
    return CTestPageView::WindowProc(message, wParam, lParam);
  }
  // table and grid are borrowed pointers that the view never frees; null means the page has no
  // such window.
  CWnd* table = nullptr;
  CWnd* grid = nullptr;
  BOOL hasItem = FALSE;
  StockItemInfo current{};
  std::vector<StockItemInfo> opened;
  std::vector<int> openedPages, groups;
  int layouts = 0;
  CString sectorName;
  CStockInfo* stockForTest = nullptr;
  std::vector<Seen> drags;
};
IMPLEMENT_DYNCREATE(CReportTestView, CTestPageView)

class CTestReportAnalysisView : public CReportTestView {
  DECLARE_DYNCREATE(CTestReportAnalysisView)
public:
  PageViewKind GetViewKind() const override { return PageViewKind::ReportAnalysis; }
};
IMPLEMENT_DYNCREATE(CTestReportAnalysisView, CReportTestView)

class CReportProgress : public CProgressWindowLink {
public:
  explicit CReportProgress(std::vector<std::string>* log) : m_log(log) {}
  void SetText(const CString& text) override { m_log->push_back(std::string(text)); }
  void SetPos(float value) override { pos = value; }
  // CreateProgressWindow makes the object with new, and this call ends its life; the link must not
  // be used afterwards.
  void Destroy() override { delete this; }
  // Static, so a test can still read the last position after the progress window has deleted
  // itself.
  static inline float pos = -1;
  std::vector<std::string>* m_log;
};

class CReportCommandHost : public CDialogHost, public CJobHost, public CInfoSiteHost, public CAlarmHost {
public:
  CProgressWindowLink* CreateProgressWindow(CWnd*) override { return new CReportProgress(&progress); }
  int FillStockRange(const void*) override { return (int)range.GetSize(); }
  const CPtrArray* FillStockRangeList(const void* list) override {
    rangeLists.push_back(list);
    // Hands out the host's own array, not a copy, so the caller must not free it; an empty range
    // becomes null.
    return range.GetSize() ? &range : nullptr;
  }
  int StartFormulaCalc(const void* job, HWND owner) override {
    jobs.push_back(job);
    owners.push_back(owner);
    if (job && static_cast<const CalcTask*>(job)->flags == 0x4000) task = *static_cast<const CalcTask*>(job);
    return startResult;
  }
  // 1 means the job started; the analysis test sets 0, -1 and -2 to play the refusals.
  int startResult = 1;
  int StartReportCalc(const void* job, HWND owner) override {
    jobs.push_back(job);
    owners.push_back(owner);
    return reportStart;
  }
  void StopReportCalc() override { ++reportStops; }
  // A fixed value that is easy to recognise, so the test can tell that the host's answer came back
  // through command 66.
  LRESULT ExchangeCalc(const void*) override { return 77; }
  void ShowAddToBlockDialog(CWnd* grid) override { addToBlock.push_back(grid); }
  void ShowResearchReport(const void* request) override { research.push_back(request); }
  int ReadIndicatorGroups(const void*, CPtrArray& groups) override {
    // The entry is the host itself, there only to give a group count of 1. DestroyIndicatorGroups
    // therefore counts the entries and must not delete them.
    groups.Add(this);
    return (int)groups.GetSize();
  }
  void DestroyIndicatorGroups(CPtrArray& groups) override { destroyed += (int)groups.GetSize(); }
  CString ChooseOpenFile(LPCSTR) override { return openFile; }
  HWND EnsureAlarmListWindow() override { return alarmList; }
  BOOL IsAlarmPopupOn() override { return alarmPopup; }
  HWND alarmList = nullptr;
  BOOL alarmPopup = FALSE;
  CString openFile;

  CPtrArray range;
  std::vector<const void*> rangeLists, jobs, research;
  std::vector<HWND> owners;
  std::vector<CWnd*> addToBlock;
  std::vector<std::string> progress;
  CalcTask task{};
  int reportStart = 1, reportStops = 0, destroyed = 0;
};

class CReportFrameHost : public CPageTemplateHost, public CStatusStripHost {
public:
  CWnd* OpenTemplatePage(int id, BOOL) override {
    templates.push_back(id);
    // Only template 26024 yields a page; the other ids are recorded and answered with null.
    return id == 26024 ? analysisPage : nullptr;
  }
  HWND GetAlarmPane() override { return alarmPane ? alarmPane->m_hWnd : nullptr; }
  CWnd* analysisPage = nullptr;
  CWnd* alarmPane = nullptr;
  std::vector<int> templates;
};

// The page view's sector-menu builder: records its calls and appends `items` entries.
struct BuilderCall {
  UINT id;
  WORD kind;
  std::string file;
  bool resolve;
};
// The builder is a plain function pointer without a context argument, so its record and its item
// count have to be globals; SetUp resets both.
std::vector<BuilderCall> g_builderCalls;
int g_builderItems = 0;
int FakeBlockMenuBuilder(StockItemInfo* target, CMenu* menu, UINT id, CPtrArray*, WORD kind, LPCSTR, int, LPCSTR,
                         LPCSTR file) {
  g_builderCalls.push_back({id, kind, file ? file : "", menu == nullptr});
  // Without a menu the call is a lookup: the sector's name is written into target and 1 returned,
  // or 0 if there is no target to fill.
  if (!menu) {
    if (!target) return 0;
    strcpy(target->name, "系统甲");
    return 1;
  }
  // Ids run on from the given one, so three items starting at 41223 take 41223 to 41225.
  for (int i = 0; i < g_builderItems; ++i) menu->AppendMenu(MF_STRING, id + i, "sector");
  return g_builderItems;
}

class ReportCommandsTest : public PageFrameTest {
protected:
  // The base comes first because OpenPage needs its main window as parent. The hosts are bound
  // before the page opens, so calls made while it is being created already reach the fakes.
  void SetUp() override {
    PageFrameTest::SetUp();
    BindHostRoles<CDialogHost, CJobHost, CInfoSiteHost, CAlarmHost>(&commandHost);
    BindHostRoles<CPageTemplateHost, CStatusStripHost>(&frameHost);
    page = OpenPage(RUNTIME_CLASS(CReportTestView));
    ASSERT_NE(page, nullptr);
    pageView = static_cast<CReportTestView*>(page->GetActiveView());
    main->MDIActivate(page);
    g_builderCalls.clear();
    g_builderItems = 0;
  }
  // Undoes SetUp in reverse: the job state goes while the hosts are still bound, then the roles
  // are set to null so that no pointer to a member of this fixture outlives it.
  void TearDown() override {
    ResetJobState();
    SetBlockMenuBuilder(nullptr);
    BindHostRoles<CDialogHost, CJobHost, CInfoSiteHost, CAlarmHost>(nullptr);
    BindHostRoles<CPageTemplateHost, CStatusStripHost>(nullptr);
    PageFrameTest::TearDown();
  }
  // The view class travels in the create context and LoadFrame makes the view from it. A failed
  // load gives null, which callers check before using the page.
  CQvChildFrame* OpenPage(CRuntimeClass* viewClass) {
    auto* child = new CQvChildFrame;
    CCreateContext context;
    context.m_pNewViewClass = viewClass;
    if (!child->LoadFrame(5000, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, main, &context)) return nullptr;
    child->InitialUpdateFrame(nullptr, TRUE);
    return child;
  }
  LRESULT Compile(WPARAM command, LPARAM payload) {
    return page->SendMessage(g_nMsgCompileData, command, payload);
  }

  CReportCommandHost commandHost;
  CReportFrameHost frameHost;
  CQvChildFrame* page = nullptr;
  CReportTestView* pageView = nullptr;
};

TEST_F(ReportCommandsTest, FormulaValuesAreCopiedDeeplyAndFreed) {
  FormulaValueExt value;
  value.number = 2.5;
  value.flags[1] = 6;
  // Command 6 answers with the address of a new copy, which belongs to the caller until it is
  // given back through command 7.
  auto* copy = reinterpret_cast<FormulaValueExt*>(Compile(6, (LPARAM)&value));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &value);
  EXPECT_EQ(copy->number, 2.5);
  EXPECT_EQ(copy->flags[1], 6);
  EXPECT_EQ(Compile(7, (LPARAM)copy), 0);  // freed: the sanitizer sees no leak
  // The source keeps its value after the copy is freed, so the two share no storage.
  EXPECT_EQ(value.number, 2.5);
  EXPECT_EQ(Compile(6, 0), 0);
  EXPECT_EQ(Compile(7, 0), 0);
}

TEST_F(ReportCommandsTest, TheReportColumnWorkerStartsStopsAndTellsTheAlarmPane) {
  CRecordingWindow pane;
  frameHost.alarmPane = &pane;
  int job = 0;
  EXPECT_EQ(Compile(25, 0), 0);
  EXPECT_EQ(Compile(25, (LPARAM)&job), 1);
  EXPECT_EQ(commandHost.owners.back(), page->m_hWnd);
  commandHost.reportStart = 2;
  EXPECT_EQ(Compile(25, (LPARAM)&job), 0);  // any answer but 1 is no start

  // Only payload 0 stops the worker; with 5 the stop count stays at 0.
  EXPECT_EQ(Compile(26, 5), 0);
  EXPECT_EQ(commandHost.reportStops, 0);
  EXPECT_EQ(Compile(26, 0), 0);
  EXPECT_EQ(commandHost.reportStops, 1);
  // Five start and stop calls were made by now, but the pane heard command 1 only twice, so
  // refused or ignored calls do not all reach it.
  EXPECT_EQ(pane.Commands(), (std::vector<WPARAM>{1, 1}));

  // The alarm list pops up when asked to or when the alarm manager says so; else the pane hears.
  CRecordingWindow alarms;
  commandHost.alarmList = alarms.m_hWnd;
  // Payload 0 does not ask for the list and the popup switch is off, so the list stays hidden and
  // the pane gets command 0.
  Compile(41, 0);
  EXPECT_FALSE(::IsWindowVisible(alarms.m_hWnd));
  EXPECT_EQ(pane.Commands(), (std::vector<WPARAM>{1, 1, 0}));
  commandHost.alarmPopup = TRUE;
  Compile(41, 0);
  EXPECT_TRUE(::IsWindowVisible(alarms.m_hWnd));
  // Still three messages: when the list pops up, the pane is not told as well.
  EXPECT_EQ(pane.seen.size(), 3u);

  EXPECT_EQ(Compile(66, (LPARAM)&job), 77);
  EXPECT_EQ(Compile(66, 0), 0);
  commandHost.range.Add(&job);
  // The result is the address of the host's array itself, so it stays valid only as long as the
  // host does.
  EXPECT_EQ(Compile(67, (LPARAM)&job), (LRESULT)&commandHost.range);
  EXPECT_EQ(Compile(67, 0), 0);
}

TEST_F(ReportCommandsTest, TheSelectionResultGridFillsTheJobOwnerAndClearsItsRows) {
  CRecordingWindow parent;
  Compile(37, (LPARAM)parent.m_hWnd);
  EXPECT_EQ(::GetDlgItem(parent.m_hWnd, 1001), nullptr);  // no job owner: no grid

  CRecordingWindow owner;
  SetJobOwnerWindow(owner.m_hWnd);
  Compile(37, (LPARAM)parent.m_hWnd);
  HWND gridWindow = ::GetDlgItem(parent.m_hWnd, 1001);
  ASSERT_NE(gridWindow, nullptr);
  CRect client, placed;
  ::GetClientRect(owner.m_hWnd, &client);
  ::GetWindowRect(gridWindow, &placed);
  EXPECT_EQ(placed.Width(), client.Width());
  EXPECT_EQ(placed.Height(), client.Height());
  // FromHandlePermanent finds only a C++ object really attached to the handle, never a temporary
  // wrapper, so the cast tells the grid's true class.
  auto* grid = dynamic_cast<CGridSelectionResult*>(CWnd::FromHandlePermanent(gridWindow));
  ASSERT_NE(grid, nullptr);
  grid->SetRowCount(5);
  Compile(21, 0);
  // Command 21 drops the data rows from the five set above and keeps the fixed ones.
  EXPECT_EQ(grid->GetRowCount(), grid->GetFixedRowCount());
  Compile(8, 0);
  EXPECT_EQ(commandHost.addToBlock, std::vector<CWnd*>{grid});

  // A second grid replaces the first.
  Compile(37, (LPARAM)parent.m_hWnd);
  // Windows may reuse a handle, so a live window under the old number counts as a failure only if
  // it still belongs to the old grid object.
  EXPECT_FALSE(::IsWindow(gridWindow) && CWnd::FromHandlePermanent(gridWindow) == grid);
}

TEST_F(ReportCommandsTest, TheSectorReportListsClassesAndTheStatisticsFillTheClassRow) {
  CStockList* list = AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 2)},
                                   {{0x1101, "600000", "浦发银行", "PFYH", 1000}, {0x1101, "600004", "白云机场", "BYJC", 900}});
  AddStockToSector("银行", list->GetStock(0));
  AddStockToSector("机场", list->GetStock(1));
  // Sections become the report's classes and keys become their sectors: two under the first class,
  // one under the second.
  m_folder.Write("Block/UsrDefblock.def", "[行业]\r\n银行=\r\n机场=\r\n[地区]\r\n..\\银行=\r\n");
  // A sector file outside the sector folder, which a definition key tries to reach.
  m_folder.Write("银行.blk", m_folder.Read("Block/银行.blk"));
  CRecordingWindow window;
  // Command 22 names the window that is told about the report, so it has to come before command 10
  // builds the list.
  Compile(22, (LPARAM)window.m_hWnd);

  Compile(10, 0);
  SectorReportList* report = GetSectorReportList();
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(report->size(), 3u);  // all sectors, then the two classes
  EXPECT_EQ(window.rowsShown, 3);
  EXPECT_STREQ((*report)[0]->name, "所有板块");
  EXPECT_STREQ((*report)[1]->name, "行业");
  EXPECT_TRUE((*report)[1]->children.empty());

  // A class is filled only when command 10 names its index; until then its children are empty.
  // Index 0 is the entry for all sectors, so the file's classes start at 1.
  Compile(10, 1);
  SectorGroup& industry = *(*report)[1];
  ASSERT_EQ(industry.children.size(), 2u);
  EXPECT_STREQ(industry.children[0]->name, "银行");
  ASSERT_EQ(industry.children[0]->stocks.GetSize(), 1);
  EXPECT_EQ(industry.children[0]->stocks[0], list->GetStock(0));
  EXPECT_EQ(window.seen.back().wParam, 2u);
  EXPECT_EQ(window.seen.back().lParam, 1);
  Compile(10, 2);
  ASSERT_EQ((*report)[2]->children.size(), 1u);
  EXPECT_EQ((*report)[2]->children[0]->stocks.GetSize(), 0);  // never read from outside the folder
  // Takes away the message for class 2. Two remain, the list itself and class 1, and the count
  // must still be 2 after the unknown class 9.
  window.seen.pop_back();
  Compile(10, 9);  // no such class: nothing
  EXPECT_EQ(window.seen.size(), 2u);

  // This one column is what later gives the condition its single inner item.
  industry.columns.Add("涨幅");
  commandHost.range.Add(list->GetStock(0));
  commandHost.range.Add(list->GetStock(1));
  Compile(11, 1);
  EXPECT_EQ(commandHost.progress.front(), CString("准备...").GetString());
  const CPtrArray* sectors = GetSectorJobList();
  ASSERT_NE(sectors, nullptr);
  ASSERT_EQ(sectors->GetSize(), 2);
  EXPECT_STREQ(static_cast<TextIntPair*>(sectors->GetAt(1))->text, "机场");
  EXPECT_EQ(static_cast<TextIntPair*>(sectors->GetAt(1))->value, -1);
  // The task points at the job list itself, so that list has to live as long as the calculation
  // runs.
  EXPECT_EQ(commandHost.task.range, sectors);
  EXPECT_EQ(commandHost.owners.back(), page->m_hWnd);
  const CTime now = CTime::GetCurrentTime();
  // The date is packed as year, month and day in decimal: 5 January 2026 becomes 20260105.
  EXPECT_EQ(commandHost.task.endDate, now.GetYear() * 10000 + now.GetMonth() * 100 + now.GetDay());
  ASSERT_NE(commandHost.task.conditions, nullptr);
  ASSERT_EQ(commandHost.task.conditions->items->GetSize(), 1);
  auto* item = static_cast<ConditionItem*>(commandHost.task.conditions->items->GetAt(0));
  ASSERT_EQ(item->items->GetSize(), 1);
  // The class row takes over both stocks of the host's range, although each sector below it holds
  // at most one.
  EXPECT_EQ(industry.stocks.GetSize(), 2);

  // Results: all values but the last make a row, the last a total; progress in per cent.
  SectorResultRecord result;
  // Index 1 puts the bar at 0.5. Index 2 completes the stock stage, so the text changes and the
  // bar returns to 0; index 3 ends the run, and the window gets command 1 with the class index.
  result.index = 1;
  for (double v : {1.0, 2.0, 3.0}) result.values.Add(v);
  Compile(15, (LPARAM)&result);
  ASSERT_EQ(industry.results.size(), 1u);
  EXPECT_EQ(industry.results[0], (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(industry.totals, std::vector<double>{3.0});
  EXPECT_EQ(commandHost.progress.back(), CString("单股计算...").GetString());
  EXPECT_FLOAT_EQ(CReportProgress::pos, 0.5f);
  SectorResultRecord empty;  // no values: progress only
  empty.index = 2;
  Compile(15, (LPARAM)&empty);
  EXPECT_EQ(industry.results.size(), 1u);
  EXPECT_EQ(commandHost.progress.back(), CString("板块统计...").GetString());  // 100: the sector stage
  EXPECT_FLOAT_EQ(CReportProgress::pos, 0.0f);
  SectorResultRecord done;
  done.index = 3;
  Compile(15, (LPARAM)&done);
  EXPECT_EQ(window.seen.back().wParam, 1u);
  EXPECT_EQ(window.seen.back().lParam, 1);

  // Command 12 frees the list, so report and the industry reference are dead from here on and must
  // not be used again.
  Compile(12, 0);
  EXPECT_EQ(GetSectorReportList(), nullptr);
  EXPECT_EQ(GetSectorJobList(), nullptr);
  EXPECT_EQ(GetSectorReportWindow(), nullptr);
  Compile(15, (LPARAM)&result);  // after the end: nothing to fill
}

TEST_F(ReportCommandsTest, ReportAnalysisRunsOnTheAnalysisPagesGridWithItsProgress) {
  CQvChildFrame* analysis = OpenPage(RUNTIME_CLASS(CTestReportAnalysisView));
  ASSERT_NE(analysis, nullptr);
  auto* analysisView = static_cast<CReportTestView*>(analysis->GetActiveView());
  int job = 0;
  // The grid answers a command with its job pointer, here the address of job, so the host can be
  // checked for receiving that very pointer.
  CRecordingWindow table, grid((LRESULT)&job);
  analysisView->table = &table;
  analysisView->grid = &grid;
  frameHost.analysisPage = analysis;

  // Report analysis starts with whatever range the grid's job has.
  EXPECT_EQ(Compile(29913, 42), 1);
  EXPECT_EQ(frameHost.templates, std::vector<int>{26024});
  // Command number and payload reach the grid unchanged, and the answer is what gets started.
  ASSERT_EQ(grid.seen.size(), 1u);
  EXPECT_EQ(grid.seen[0].wParam, 29913u);
  EXPECT_EQ(grid.seen[0].lParam, 42);
  EXPECT_EQ(commandHost.jobs.back(), &job);
  EXPECT_EQ(commandHost.owners.back(), grid.m_hWnd);
  EXPECT_EQ(GetJobOwnerWindow(), grid.m_hWnd);
  EXPECT_EQ(commandHost.progress, std::vector<std::string>{CString("进行中...").GetString()});

  // A job that does not start (busy, no thread): the grid that handed its task hears the end at once.
  for (int refused : {0, -1, -2}) {
    commandHost.startResult = refused;
    grid.seen.clear();
    EXPECT_EQ(Compile(29897, 0), 0);
    // The first message is command 29897 asking for the job; the second is command 5 with 0, which
    // reports the end.
    ASSERT_EQ(grid.seen.size(), 2u);
    EXPECT_EQ(grid.seen[1].wParam, 5u);
    EXPECT_EQ(grid.seen[1].lParam, 0);
  }
  commandHost.startResult = 1;
  // The three refused starts were recorded too, making four jobs; cutting back to one lets the
  // next check show that nothing was added.
  commandHost.jobs.resize(1);

  // A grid without a job starts nothing.
  grid.m_answer = 0;
  grid.seen.clear();
  EXPECT_EQ(Compile(29897, 0), 0);
  EXPECT_EQ(commandHost.jobs.size(), 1u);
  // The grid was asked for its job but gets no end message, as nothing had been handed over.
  EXPECT_EQ(grid.seen.size(), 1u);

  // Interval analysis shows the page's item with the grid command on the analysis page.
  pageView->hasItem = TRUE;
  pageView->current.Clear();
  FillCode(pageView->current.code, 0x1101, "600000");
  // The payload is three ints in a row, and the third carries the grid command.
  struct {
    int a, b, command;
  } interval{0, 0, 29914};
  EXPECT_EQ(Compile(70, (LPARAM)&interval), 0);
  ASSERT_EQ(analysisView->opened.size(), 1u);
  EXPECT_EQ(analysisView->opened[0].category, 136);
  // The grid command rides along in the item's flags, so the analysis page gets the stock and the
  // command together.
  EXPECT_EQ(analysisView->opened[0].flags, 29914u);
  EXPECT_EQ(CString(analysisView->opened[0].code.szCode, 6), "600000");
  EXPECT_EQ(analysisView->openedPages[0], 26024);
  EXPECT_EQ(analysisView->layouts, 1);
  EXPECT_EQ(grid.seen.back().wParam, 29914u);
  EXPECT_EQ(Compile(70, 0), 0);
}

// A grid window that answers the column-group command's update as told.
class CColumnGroupGrid : public CWnd {
public:
  CColumnGroupGrid() { CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0); }
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    if (id == 27442 && code == (int)CN_UPDATE_COMMAND_UI && extra) {
      // TRUE means the command was handled even when it is disabled; that keeps a grayed command
      // apart from one the grid does not know.
      static_cast<CCmdUI*>(extra)->Enable(offers);
      return TRUE;
    }
    return CWnd::OnCmdMsg(id, code, extra, info);
  }
  BOOL offers = FALSE;
};

// "设置显示字段..." runs the grid's column-group command, so it is offered only when the grid
// offers that command: grayed without a grid and while the grid's dialog is missing.
TEST_F(ReportCommandsTest, TheDisplayFieldsEntryFollowsTheGridsColumnGroupCommand) {
  EXPECT_FALSE(page->IsCommandOffered(30033));
  CColumnGroupGrid grid;
  pageView->grid = &grid;
  EXPECT_FALSE(page->IsCommandOffered(30033));
  grid.offers = TRUE;
  EXPECT_TRUE(page->IsCommandOffered(30033));
  CTestCmdUI item;
  item.m_nID = 30033;
  // The menu's update handler has to agree with IsCommandOffered, so both states are checked
  // through it as well.
  page->OnUpdatePageCommand(&item);
  EXPECT_TRUE(item.m_bEnabled);
  grid.offers = FALSE;
  page->OnUpdatePageCommand(&item);
  EXPECT_FALSE(item.m_bEnabled);
  // The grid dies at the end of this test while the page lives until TearDown, so the pointer is
  // cleared first.
  pageView->grid = nullptr;
}

TEST_F(ReportCommandsTest, SectorMenusAreBuiltInPlaceByThePageViewsBuilder) {
  // Built items take the placeholder's place: three of them beside "before" make 4, while zero
  // items leave the placeholder and give 2. Only 26263 numbers its items from another id, 26265.
  struct Case {
    UINT id;
    int items;
    UINT firstId;
    const char* file;
    int expectedCount;  // items in the menu afterwards (the placeholder and one more item)
  } cases[] = {{41223, 3, 41223, "block.1", 4}, {41225, 2, 41225, "block.3", 3},
               {26263, 2, 26265, "block.def", 3}, {41224, 0, 41224, "block.2", 2}};
  // The menu's update of the item at `index`, as a menu pop-up runs it.
  auto update = [&](CMenu& menu, UINT id, UINT index) {
    CCmdUI ui;
    ui.m_nID = id;
    ui.m_pMenu = &menu;
    ui.m_nIndex = index;
    ui.m_nIndexMax = menu.GetMenuItemCount();
    ui.DoUpdate(page, FALSE);
    // A handler that changes the number of items must also correct m_nIndexMax, since the pop-up's
    // loop over the items runs up to it.
    return ui.m_nIndexMax;
  };
  for (const Case& c : cases) {
    for (int withBuilder = 0; withBuilder < 2; ++withBuilder) {
      SetBlockMenuBuilder(withBuilder ? FakeBlockMenuBuilder : nullptr);
      g_builderCalls.clear();
      g_builderItems = c.items;
      CMenu menu;
      menu.CreatePopupMenu();
      menu.AppendMenu(MF_STRING, 1, "before");
      menu.AppendMenu(MF_STRING, c.id, "placeholder");
      const UINT indexMax = update(menu, c.id, 1);
      // Without a builder the menu stays as it was, with both of its items.
      if (!withBuilder) {
        EXPECT_EQ(menu.GetMenuItemCount(), 2) << c.id;
        continue;
      }
      ASSERT_EQ(g_builderCalls.size(), 1u) << c.id;
      EXPECT_EQ(g_builderCalls[0].id, c.firstId);
      EXPECT_EQ(g_builderCalls[0].kind, 0xF1);
      EXPECT_EQ(g_builderCalls[0].file, c.file);
      EXPECT_EQ(menu.GetMenuItemCount(), c.expectedCount) << c.id;
      CString text;
      menu.GetMenuString(1, text, MF_BYPOSITION);
      EXPECT_STREQ(text, c.items ? "sector" : "placeholder") << c.id;
      EXPECT_EQ(indexMax, (UINT)menu.GetMenuItemCount());
    }
  }

  // Add-to-sector picks end at 26262, so 26263 is the system sectors' item whatever its text.
  m_folder.Write("Block/UsrDefblock.def", "[自定义板块]\r\n第六个=\r\n");
  g_builderCalls.clear();
  // The builder set in the loop's last pass is still in place here.
  g_builderItems = 2;
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 26263, "第六个");
  update(menu, 26263, 0);
  ASSERT_EQ(g_builderCalls.size(), 1u);
  EXPECT_EQ(g_builderCalls[0].id, 26265u);
  // The two built items are all there is: the placeholder is gone and this menu had no other
  // entry.
  EXPECT_EQ(menu.GetMenuItemCount(), 2);
}

TEST_F(ReportCommandsTest, ASystemSectorItemTakesThePagesStock) {
  CStockList* list = AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 1)}, {{0x1101, "600000", "浦发银行", "PFYH", 1000}});
  SetBlockMenuBuilder(FakeBlockMenuBuilder);
  page->SendMessage(WM_COMMAND, 26566);  // no stock on the page: nothing written
  EXPECT_TRUE(g_builderCalls.empty());
  pageView->stockForTest = list->GetStock(0);
  page->SendMessage(WM_COMMAND, 26566);
  ASSERT_EQ(g_builderCalls.size(), 1u);
  EXPECT_TRUE(g_builderCalls[0].resolve);
  EXPECT_EQ(g_builderCalls[0].kind, 0xF2);
  CPtrArray stocks;
  // The stock is found under the name the builder wrote into its target, so that answer decided
  // which sector was written.
  EXPECT_EQ(GetPublicData()->LoadBlockFile(&stocks, "系统甲", FALSE, nullptr, nullptr, nullptr), 1);
}

TEST_F(ReportCommandsTest, FrameServicesHandTheirWorkToTheLayersThatOwnIt) {
  // Kept as the reference answer, because sub-code 111 returns the same value for a real request.
  const LRESULT self = page->SendMessage(g_nMsgGetTevMain, 0, 0);

  // Sub-code 4: the column group of the active page's report grid.
  EXPECT_EQ(page->SendMessage(g_nMsgGetTevMain, g_nMsgGetTevMain + 4, 3), 1);
  EXPECT_EQ(pageView->groups, std::vector<int>{3});

  // Sub-code 7: a finished initial-data job leaves the table of running ones.
  int jobA = 0, jobB = 0;
  RegisterInitialDataJob(&jobA);
  RegisterInitialDataJob(&jobB);
  EXPECT_EQ(page->SendMessage(g_nMsgGetTevMain, g_nMsgGetTevMain + 7, (LPARAM)&jobA), 0);
  EXPECT_FALSE(IsInitialDataJobRunning(&jobA));
  EXPECT_TRUE(IsInitialDataJobRunning(&jobB));
  EXPECT_EQ(page->SendMessage(g_nMsgGetTevMain, g_nMsgGetTevMain + 7, 0), 0);
  // The table of running jobs outlives this test while jobB is a local, so its entry is taken out
  // by hand.
  RemoveInitialDataJob(&jobB);

  // Sub-code 111: research reports.
  int request = 0;
  EXPECT_EQ(page->SendMessage(g_nMsgGetTevMain, g_nMsgGetTevMain + 111, 0), -1);
  EXPECT_EQ(page->SendMessage(g_nMsgGetTevMain, g_nMsgGetTevMain + 111, (LPARAM)&request), self);
  EXPECT_EQ(commandHost.research, std::vector<const void*>{&request});

  // Scope 0x1006: the indicator groups go to the page view as 0x1007, then are destroyed.
  StockScope scope;
  scope.SetName("MACD");
  EXPECT_EQ(page->ExecuteScopeCommand(0x1006, &scope), 1);
  ASSERT_EQ(pageView->drags.size(), 1u);
  EXPECT_EQ(pageView->drags[0].wParam, 0x1007u);
  // One group was read and one destroyed, so none is left over after the view has been told.
  EXPECT_EQ(commandHost.destroyed, 1);

  // Command 30066 imports into the sector the page's table reports.
  CStockList* list = AddTestMarket(0x1100, {MakeTypeEntry("A股", 0x1101, 0, 1)}, {{0x1101, "600000", "浦发银行", "PFYH", 1000}});
  // 4353 is 0x1101 in decimal, the market of the only stock added. The second line names no market
  // and a code the test market lacks, so just one stock is imported.
  m_folder.Write("codes.txt", "4353 600000 x\r\n600004\r\n");
  commandHost.openFile = m_folder.Windows("codes.txt").c_str();
  CRecordingWindow table;
  pageView->table = &table;
  pageView->sectorName = "表格板块";
  page->SendMessage(WM_COMMAND, 30066);
  CPtrArray stocks;
  EXPECT_EQ(GetPublicData()->LoadBlockFile(&stocks, "表格板块", FALSE, nullptr, nullptr, nullptr), 1);
  // EXPECT does not stop the test, so the size is checked before the first entry is read.
  EXPECT_EQ(stocks.GetSize() ? stocks[0] : nullptr, list->GetStock(0));
}

TEST_F(ReportCommandsTest, TheDataEditorsBarsReachTheAfterHoursStoreOnlyWhenWhole) {
  ASSERT_NE(GetLocalDiskLinkHandle(), 0);
  KLineRecord bars[2] = {};
  bars[0].nTime = 20260105;
  bars[1].nTime = 20260106;
  KLineEditRecord record;
  record.block.wPeriodCode = 16;
  FillCode(record.block.code, 0x1101, "600000");
  EXPECT_EQ(page->ExecuteCommand(3089, nullptr), 0);
  EXPECT_EQ(page->ExecuteCommand(3089, &record), 0);  // no bars
  record.bars = bars;
  record.count = -4;
  EXPECT_EQ(page->ExecuteCommand(3089, &record), 0);
  // Only two bars exist, so a count above the limit has to be refused before any bar is read.
  record.count = KLineEditRecord::kMaxBars + 1;
  EXPECT_EQ(page->ExecuteCommand(3089, &record), 0);
  // The count now matches the array, and the same record that was refused four times is accepted.
  record.count = 2;
  EXPECT_EQ(page->ExecuteCommand(3089, &record), 1);
}

}  // namespace
