#include "join/TerminalCommandHost.h"
#include "join/AdvancedAdjustDialog.h"
#include "join/InfoModuleServices.h"
#include "join/InfoBrowseServices.h"
#include "join/WebViewServices.h"
#include "info/web/QvHtmlView.h"
#include "join/SettingsDialogs.h"
#include "join/PageDefinitionDialogs.h"
#include "join/SettingsToolDialogs.h"
#include "download/DataDownload.h"
#include "download/DataDownloadThread.h"
#include "download/DownloadData.h"
#include "download/ExRightsEditDlg.h"
#include "download/KLineDataEditDlg.h"
#include "chartbase/KLineBarEdit.h"
#include "chartbase/FigureActions.h"
#include "chartbase/MinuteFigure.h"
#include "join/PageSaveAs.h"
#include "pages/ViewMenuPage.h"

#include "app/CompanionDlls.h"
#include "charts/drawtools/DrawToolBar.h"
#include "app/DlgToolBarBase.h"
#include "app/DlgToolBars.h"
#include "app/FunctionGroupBar.h"
#include "app/MainFrameBars.h"
#include "app/MainFrm.h"
#include "app/PageFrameLink.h"
#include "chartbase/PublicData.h"
#include "join/SectorAlarmHost.h"
#include "join/ServiceClientServices.h"
#include "join/TerminalJoin.h"
#include "join/TerminalPageFrame.h"
#include "chartbase/PaneFactory.h"
#include "chartbase/SectorLists.h"
#include "docking/UiControlBar.h"
#include "docking/UiToolControlBar.h"
#include "formula/SharedRecords.h"
#include "globals/Messages.h"
#include "jobs/calc/CalcResults.h"
#include "jobs/calc/ConditionMonitor.h"
#include "jobs/calc/ExchangeCalc.h"
#include "jobs/calc/FormulaCalc.h"
#include "jobs/calc/FormulaSelection.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "pageframe/QvChildFrame.h"
#include "tools/monitor/ServerDataDlg.h"
#include "tools/monitor/ServerDataDlg2.h"
#include "tools/FutureDlg.h"
#include "tools/LineDialogs.h"
#include "pages/PageSettings.h"
#include "pages/QvDoc.h"
#include "pages/QvDocManager.h"
#include "pages/ViewCutPage.h"
#include "grid/table/ReportTableHost.h"
#include "pages/ViewFamily.h"
#include "pages/ViewMulti.h"
#include "rightgrids/QvGraphicFinanceView.h"
#include "rightgrids/ViewFinanceAnalysis.h"
#include "rightgrids/GridBlockReport.h"
#include "rightgrids/GridPhaseReport.h"
#include "settings/ProgressDlg.h"
#include "pageframe/HistoryWindow.h"
#include "tools/HisBuySellDateDlg.h"
#include "tools/MassSettingDlg.h"
#include "globals/Messages.h"
#include "pageframe/PageCommands.h"
#include "uikit/TevMessageBox.h"
#include "resources/Resource.h"
#include "charts/trend/CutStockTrend.h"
#include "tools/AreaStatisticsDlg.h"
#include "tools/DlgChangePassword.h"
#include "tools/DlgInvestCalc.h"
#include "join/ToolDialogServices.h"
#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DrawTechKLine.h"
#include "charts/kline/KLineStatistics.h"
#include "chartbase/SettingsFiles.h"
#include "app/TopTitleBar.h"
#include "chartbase/MainDataObject.h"
#include "foundation/RequesterIds.h"
#include "market/QuoteRequests.h"
#include "pageframe/KeyboardOrder.h"
#include "tabs/TableBaseWnd.h"
#include "grid/table/QvGridTable.h"
#include "join/WebServices.h"

namespace terminal {

namespace {

constexpr UINT kStatusBar = 4099;
constexpr UINT kRightBar = 4096;
constexpr DWORD kFullScreenStyle = 0x80880000;  // popup, border, system menu
constexpr DWORD kWindowStyle = 0xCF0000;        // overlapped window

// The main frame's bar of a command: the main tool bar keeps its command's id.
UINT BarIdOfCommand(UINT command) { return command == ID_VIEW_STATUS ? kStatusBar : command; }

CQvChildFrame* AsFrame(CFrameWnd* frame) { return DYNAMIC_DOWNCAST(CQvChildFrame, frame); }

}  // namespace

OpenPageDialogRequest MakeOpenPageDialogRequest() {
  OpenPageDialogRequest request;
  // The caption is exactly as long as its byte limit: a CString keeps the terminator a bounded
  // byte copy would drop.
  request.caption = CString("打开页面");
  return request;
}

namespace {

// The interval statistics of a page: the K-line kind over the bars of a K-line page (its range
// when given), else the tick kind of the stock's day.
BOOL RunIntervalStatistics(CCutBase* page, CStockInfo* stock, const StatRangeRecord* range, CWnd* parent) {
  auto* kline = dynamic_cast<CCutTechAnalysis*>(page);
  int count = 0;
  const KLineRecord* bars = kline && kline->GetMainFigure() ? kline->GetMainFigure()->GetBars(&count) : nullptr;
  if (kline && bars && count > 0) {
    // Day, week and month bars carry dates; the periods of custom length follow the profile.
    const int period = kline->GetPeriod();
    BOOL dayBased = period >= KPERIOD_DAY && period <= KPERIOD_MONTH;
    if (period < KPERIOD_MIN1 || period > KPERIOD_MONTH)
      dayBased = ::GetPrivateProfileInt("多日线天数", "多周期类型", 0, GetProfileIniPath()) == 0;
    CAreaStatisticsDlg dialog(kline->GetStock() ? kline->GetStock() : stock, bars, count, dayBased, parent);
    if (range) dialog.SetRange(*range);
    dialog.DoModal();
    return TRUE;
  }
  if (!stock) return FALSE;
  CAreaStatisticsDlg dialog(stock, parent);
  if (range) dialog.SetRange(*range);
  dialog.DoModal();
  return TRUE;
}

}  // namespace

BOOL CTerminalCommandHost::RunDialogCommand(UINT id, CQvChildFrame* frame) {
  if (id == ID_INFO_PUBLISH) return terminal::RunInfoPublish();
  if (HasInfoBrowseCommand(id)) return RunInfoBrowseCommand(id, frame);
  if (HasWebViewCommand(id)) return RunWebViewCommand(id, frame);
  if (terminal::HasSettingsDialogCommand(id)) return terminal::RunSettingsDialogCommand(id, frame);
  if (terminal::HasChartSettingsDialogCommand(id)) return terminal::RunChartSettingsDialogCommand(id, frame);
  if (terminal::HasSettingsToolCommand(id)) return terminal::RunSettingsToolCommand(id, frame);
  if (HasSectorDialogCommand(id)) return RunSectorDialogCommand(id, frame);
  if (id == ID_PAGE_SAVE_AS) return terminal::RunPageSaveAs(frame);
  if (id == ID_STOCK_CALCULATOR) return ShowInvestCalculator(frame) != nullptr;
  if (HasToolDialogCommand(id)) return RunToolDialogCommand(id, frame);
  // Each download dialog runs in a thread of its own with its own connection to the data server.
  if (id == ID_DATA_DOWNLOAD) return StartDataDownloadThread(new CDataDownload()) != nullptr;
  if (id == ID_DATA_MAINTENANCE) {
    RunDataMaintenance(frame);
    return TRUE;
  }
  if (id == ID_FINANCE_EXRIGHTS_DATA || id == ID_ADVANCED_ADJUST) {
    // 财务/除权数据 runs the dialog modally; 高级复权 shows the one window that stays open beside the
    // pages. The page's stock when it has one, else the list of stocks to choose from.
    CStockInfo* stock = frame ? frame->GetCurrentStock() : nullptr;
    if (id == ID_FINANCE_EXRIGHTS_DATA) {
      ShowAdvancedAdjustDialog(1, stock, frame);
      return TRUE;
    }
    return ShowAdvancedAdjustDialog(0, stock, AfxGetMainWnd()) != nullptr;
  }
  if (id == ID_SERVER_MONITOR) return ShowServerDataDlg(AfxGetMainWnd()) != nullptr;
  if (id == ID_SERVER_CURVE_MONITOR) return ShowServerDataDlg2(AfxGetMainWnd()) != nullptr;
  if (id == ID_FUTURES_DIALOG)
    return RunFutureBarDialog(frame ? DYNAMIC_DOWNCAST(CViewCutPage, frame->GetCutPageView()) : nullptr, nullptr);
  if (HasInfoModuleCommand(id)) return RunInfoModuleCommand(id, frame);
  if (HasServiceDialogCommand(id)) return RunServiceDialogCommand(id, frame);
  if (id != ID_INTERVAL_STATISTICS) return CDialogHost::RunDialogCommand(id, frame);
  auto* view = frame ? DYNAMIC_DOWNCAST(CViewCutPage, frame->GetCutPageView()) : nullptr;
  return RunIntervalStatistics(view ? view->GetCurrentPane() : nullptr, frame ? frame->GetCurrentStock() : nullptr,
                               nullptr, frame);
}

BOOL CTerminalCommandHost::RunFigureDialog(UINT id, void* object, CView* view, INT_PTR* answer) {
  if (RunToolFigureDialog(id, object, view, answer)) return TRUE;
  if (id == FIGURE_ACTION_SIDE_WINDOW) {
    // 网 of the right panel: the web page made in the page view that shows the panel.
    CWnd* page = CreateRightPanelWebView(view);
    if (answer) *answer = (INT_PTR)page;
    return page != nullptr;
  }
  if (id == FIGURE_ACTION_ADVANCED_ADJUST) {
    // 高级复权 of a chart: the ex-rights of the chart's stock.
    CTevBaseDialog* shown = ShowAdvancedAdjustDialog(0, static_cast<CStockInfo*>(object), AfxGetMainWnd());
    if (answer) *answer = shown ? 1 : 0;
    return shown != nullptr;
  }
  if (id == FIGURE_ACTION_EDIT_DATA) {
    // "修改数据": the bar editor of the chart (modeless, one for the program).
    auto* chart = dynamic_cast<CKLineBarEditTarget*>(static_cast<CQvBase*>(object));
    if (!chart) return FALSE;
    if (answer) *answer = 1;
    return ShowKLineDataEditor(chart, AfxGetMainWnd()) != nullptr;
  }
  if (id == FIGURE_ACTION_BROKER_SEAT) {
    // A broker seat picked in a panel: the seat's 4 characters.
    const int shown = ShowBrokerSeatDialog(GetActivePageFrame(), static_cast<const char*>(object));
    if (answer) *answer = shown;
    return shown > 0;
  }
  if (id == FIGURE_ACTION_LINE_LIST) {
    auto* figure = dynamic_cast<CQvMinuteFigure*>(static_cast<CQvBase*>(object));
    if (!figure) return FALSE;
    CDrawLineListDlg dialog(figure, view);
    dialog.DoModal();
    if (answer) *answer = 1;
    return TRUE;
  }
  if (id != ID_KLINE_RANGE_STATISTICS) return CDialogHost::RunFigureDialog(id, object, view, answer);
  auto* kline = dynamic_cast<CCutTechAnalysis*>(static_cast<CQvBase*>(object));
  if (auto* trend = kline ? nullptr : dynamic_cast<CCutStockTrend*>(static_cast<CQvBase*>(object))) {
    // An intraday page: the day's trades between the first and the last minute it showed.
    const IntervalStatsRecord& shown = trend->GetLastIntervalStats();
    StatRangeRecord range;
    range.tickStart = shown.Time1;
    range.tickEnd = shown.Time2;
    if (answer) *answer = 1;
    return RunIntervalStatistics(trend, trend->GetStock(), &range, view);
  }
  if (!kline) return FALSE;
  // The page kept the selected range's first and last bar times.
  const KLineStatistics& selected = kline->GetLastStatistics();
  StatRangeRecord range;
  range.klineStart = selected.startDate;
  range.klineEnd = selected.endDate;
  if (answer) *answer = 1;
  return RunIntervalStatistics(kline, kline->GetStock(), &range, view);
}

BOOL CTerminalCommandHost::HasDialogCommand(UINT id) {
  return id == ID_INTERVAL_STATISTICS || id == ID_KLINE_RANGE_STATISTICS || id == ID_PAGE_SAVE_AS ||
         id == ID_STOCK_CALCULATOR || id == ID_CHANGE_PASSWORD || id == ID_DATA_DOWNLOAD || id == ID_DATA_MAINTENANCE ||
         id == ID_FINANCE_EXRIGHTS_DATA || id == ID_ADVANCED_ADJUST || id == ID_SERVER_MONITOR || id == FIGURE_ACTION_EDIT_DATA ||
         id == ID_SERVER_CURVE_MONITOR || id == ID_FUTURES_DIALOG || HasSectorDialogCommand(id) || HasToolDialogCommand(id) ||
         HasInfoBrowseCommand(id) || HasInfoModuleCommand(id) || HasWebViewCommand(id) ||
         terminal::HasSettingsDialogCommand(id) || id == ID_DAILY_TIPS ||
         terminal::HasChartSettingsDialogCommand(id) ||
         HasServiceDialogCommand(id) || id == ID_INFO_PUBLISH || terminal::HasSettingsToolCommand(id) ||
         CDialogHost::HasDialogCommand(id);
}

BOOL CTerminalCommandHost::RunPasswordDialog(const CString& user, BYTE* record) {
  return RunChangePasswordDialog(GetActivePageFrame(), user, record);
}

void CTerminalCommandHost::ShowDailyTips() { terminal::ShowDailyTips(); }
BOOL CTerminalCommandHost::ConfirmMultiPeriod() { return terminal::ConfirmMultiPeriod(); }

void CTerminalCommandHost::RunJobDialog(int kind, LPARAM payload) { RunSectorJobDialog(kind, payload); }
int CTerminalCommandHost::ReadIndicatorGroups(const void* scope, CPtrArray& groups) {
  return ReadScopeIndicatorGroups(static_cast<const StockScope*>(scope), groups);
}
void CTerminalCommandHost::DestroyIndicatorGroups(CPtrArray& groups) { FreeScopeIndicatorGroups(groups); }
void CTerminalCommandHost::ShowAddToBlockDialog(CWnd* grid) { terminal::ShowAddToBlockDialog(grid); }
BOOL CTerminalCommandHost::ChooseSectorClass(CWnd* parent, CString& chosen) {
  return terminal::ChooseSectorClass(parent, chosen);
}
BOOL CTerminalCommandHost::HasSectorWizard() { return terminal::HasSectorWizard(); }
BOOL CTerminalCommandHost::RunSectorWizard(CWnd* parent, LPCSTR sectorClass, LPCSTR sector) {
  return terminal::RunSectorWizard(parent, sectorClass, sector);
}

// Every bar and window the menus switch exists in this terminal.
BOOL CTerminalCommandHost::CanRunCommand(UINT) { return TRUE; }

void CTerminalCommandHost::ToggleBar(UINT id) {
  CMainFrame* main = GetMainFrame();
  if (!main) return;
  switch (id) {
    case ID_VIEW_MAIN_TOOLBAR:
      ToggleMainToolBar(main);
      return;
    case ID_VIEW_DRAW_TOOLBAR:
      ToggleDrawToolBar(GetActivePageFrame());
      return;
    case ID_FUNCTION_GROUP_BAR: {
      const BOOL existed = GetFunctionGroupBar(FALSE) != nullptr;
      CFunctionGroupBar* bar = GetFunctionGroupBar(TRUE);
      if (!bar || !::IsWindow(bar->m_hWnd)) return;
      main->ShowControlBar(bar, !(existed && bar->IsWindowVisible()), FALSE);
      return;
    }
    case ID_SHOW_INFO_TREE:
      // The information-tree bar is made on first use and shown; shown already, it is hidden.
      if (CDlgToolBarBase* tree = LookupWordMapPtr(&main->GetBarTable(), BAR_ID_INFO_TREE);
          tree && ::IsWindow(tree->m_hWnd) && tree->IsWindowVisible()) {
        tree->ShowWindow(SW_HIDE);
        main->RecalcLayout();
      } else {
        ShowInformationTreeBar(1);
      }
      return;
    case 29799:
      // The status tool bar lives in the frame's bar table, not its control-bar list: it opens and
      // closes itself.
      if (CDlgToolBarBase* bar = LookupWordMapPtr(&main->GetBarTable(), kStatusBar)) {
        bar->Toggle();
        return;
      }
      [[fallthrough]];
    default:
      CUiControlBar::FrameBarCheck(main, BarIdOfCommand(id), true);
      return;
  }
}

int CTerminalCommandHost::IsBarVisible(UINT id) {
  CMainFrame* main = GetMainFrame();
  if (!main) return -1;
  CWnd* bar = nullptr;
  if (id == ID_VIEW_DRAW_TOOLBAR) return IsDrawToolBarVisible();
  if (id == ID_FUNCTION_GROUP_BAR)
    bar = GetFunctionGroupBar(FALSE);
  else if (id == ID_VIEW_MAIN_TOOLBAR)
    bar = GetMainToolBar();
  else if (CDlgToolBarBase* table = id == 29799 ? LookupWordMapPtr(&main->GetBarTable(), kStatusBar) : nullptr)
    return ::IsWindow(table->m_hWnd) ? (table->IsOpen() ? 1 : 0) : -1;
  else if (id == ID_RIGHT_BAR)
    bar = LookupWordMapPtr(&main->GetBarTable(), kRightBar);
  else
    bar = main->GetControlBar(BarIdOfCommand(id));
  if (!bar || !::IsWindow(bar->m_hWnd)) return -1;
  return bar->IsWindowVisible() ? 1 : 0;
}

void CTerminalCommandHost::SetFullScreen(BOOL on) {
  CMainFrame* main = GetMainFrame();
  if (!main) return;
  if (on) {
    main->ModifyStyle(0xFFFF0000, kFullScreenStyle, SWP_FRAMECHANGED);
    main->ShowWindow(SW_SHOWMAXIMIZED);
    // Full screen keeps the status bar: its "菜单" button is the way back.
    if (IsBarVisible(ID_VIEW_STATUS) == 0) ToggleBar(ID_VIEW_STATUS);
  } else {
    main->ModifyStyle(0xFFFF0000, kWindowStyle, SWP_FRAMECHANGED);
    main->ShowWindow(SW_SHOWNORMAL);
    main->ShowWindow(SW_SHOWMAXIMIZED);
  }
  main->RecalcLayout();
  main->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

int CTerminalCommandHost::Ask(LPCSTR text, LPCSTR caption, UINT type) {
  CWnd* main = AfxGetMainWnd();
  const CString message = text ? text : "";
  // The full-screen notice can be turned off by the user; its answer is remembered.
  LPCSTR topic = message.Find("将切换到全屏状态") == 0 ? "切换到全屏状态" : nullptr;
  return TevMessageBox(main ? main->m_hWnd : nullptr, message, caption, type, 0, FALSE, topic) & 0xFFFF;
}

void CTerminalCommandHost::CloseOtherPages(CQvChildFrame* keep) {
  CloseAllPageFrames(keep);
  // A style switch took the page-tab bar away before the pages closed; the new style's bar comes
  // back over the pages that stay.
  CMainFrame* main = GetMainFrame();
  PageTabLink& tabs = GetPageTabLink();
  if (main && ::IsWindow(main->m_hWnd) && !g_bAppClosing && tabs.getTabManager && !tabs.getTabManager() &&
      tabs.attachTabManager)
    tabs.attachTabManager(main);
}

CQvChildFrame* CTerminalCommandHost::OpenPageWithStock(CQvChildFrame*, LPCSTR name, const CodeInfo* code) {
  CFrameWnd* frame = nullptr;
  if (!name || !OpenPageOrDefault(name, &frame)) return nullptr;
  CQvChildFrame* page = AsFrame(frame);
  if (page && code && code->wMarketType)
    if (CStockInfo* stock = FindStockByCode(code, FALSE)) ShowStockOnView(page->GetCutPageView(), stock);
  return page;
}

int CTerminalCommandHost::GetPageNames(CStringArray& names) {
  names.RemoveAll();
  CPageSettings* settings = GetPageSettings();
  if (settings) settings->ReadSectionNames(names);
  return (int)names.GetSize();
}

BOOL CTerminalCommandHost::ReadMenuPage(LPCSTR name, BOOL& inMenu, CString& hotKey) {
  inMenu = FALSE;
  hotKey.Empty();
  CPageSettings* settings = GetPageSettings();
  PageSetting page;
  if (!settings || !name || !settings->ReadPage(name, &page)) return FALSE;
  inMenu = page.m_bShowInMainMenu != 0;
  hotKey = page.m_strHotKey;
  return TRUE;
}

void CTerminalCommandHost::RunMenuPageCommand(LPCSTR command) {
  if (command && *command) CViewMenuPage::RunMenuCommand(command);
}

void CTerminalCommandHost::BeginStyleSwitch() {
  if (CMainFrame* main = GetMainFrame(); main && ::IsWindow(main->m_hWnd)) main->SetStyleFlags(GetStartStyleFlags());
}

void CTerminalCommandHost::DestroyPageTabBar() {
  CPublicData* settings = GetPublicData();
  CMainFrame* main = GetMainFrame();
  if (!main || !::IsWindow(main->m_hWnd)) return;
  main->RemoveTabManager();
  if (settings && (settings->GetCurrentStyle().showTab & 1) && GetPageTabLink().attachTabManager)
    GetPageTabLink().attachTabManager(main);
}

namespace {
// A compare, multi, finance statements or finance chart page opened by its name without stocks of its own takes
// those of the page the user came from; one that restored its own keeps them. A report analysis page
// without a report shows the hot sectors.
// TRUE when it laid out a multi page, whose panes have asked for their data in one batch (a new
// request round of the page would make their answers stale).
BOOL GiveStocksToOpenedPage(CQvChildFrame* opened, CQvChildFrame* from);
}  // namespace

CQvChildFrame* CTerminalCommandHost::ShowOpenPageDialog(LPCSTR name, BOOL makeRequests) {
  // Without a name the user chooses the page in the page dialog.
  const CString chosen = name && *name ? CString(name) : ChoosePageToOpen();
  if (chosen.IsEmpty()) return nullptr;
  CQvChildFrame* from = GetActivePageFrame();
  CFrameWnd* frame = nullptr;
  if (!OpenPageOrDefault(chosen, &frame)) {
    // The page opener leaves the quote board to its callers.
    if (GetSystemPageId(chosen) != PAGEID_QUOTE_BOARD) return nullptr;
    frame = DYNAMIC_DOWNCAST(CFrameWnd, Host<CPageTemplateHost>().OpenTemplatePage(PAGEID_QUOTE_BOARD, TRUE));
    if (!frame) return nullptr;
  }
  CQvChildFrame* page = AsFrame(frame);
  const BOOL requested = GiveStocksToOpenedPage(page, from);
  if (page && makeRequests && !requested) page->RequestPageData();
  return page;
}

int CTerminalCommandHost::SavePage(CQvChildFrame* frame, int mode) {
  auto* page = DYNAMIC_DOWNCAST(CTerminalPageFrame, frame);
  CView* view = frame ? frame->GetCutPageView() : nullptr;
  auto* doc = view ? DYNAMIC_DOWNCAST(CQvDoc, view->GetDocument()) : nullptr;
  if (!page || !doc) return -1;
  const PageSetting* setting = page->GetPageSetting();
  if (mode == SAVE_PAGE_PLAIN)
    if (CPageSettings* settings = GetPageSettings()) {
      settings->WritePage(setting, FALSE);
      settings->LoadPages(setting);
    }
  return doc->SavePageAs(setting, (SHORT)mode) > 0 ? 1 : 0;
}

namespace {
constexpr int kMultiStockTemplate = 29856;
constexpr int kAnalysisTemplate = 26024;
constexpr int kDataSearchTemplate = 26041;
constexpr int kSectorReportKind = 144;
constexpr int kIndicatorRankingKind = 134;
constexpr int kStrengthReportKind = 135;
constexpr int kIntervalReportKind = 136;

// The analysis page, opened for a report of `from`'s page: the target that page shows (cleared when
// it shows none) and the new page's frame and command view (none when it could not open).
CPageCommandView* OpenAnalysisPage(CQvChildFrame* from, StockItemInfo& target, CQvChildFrame*& frame) {
  target.Clear();
  if (CPageCommandView* source = dynamic_cast<CPageCommandView*>(from ? from->GetCutPageView() : nullptr))
    if (!source->GetCurrentItem(target)) target.Clear();
  frame = AsFrame(DYNAMIC_DOWNCAST(CFrameWnd, Host<CPageTemplateHost>().OpenTemplatePage(kAnalysisTemplate, TRUE)));
  return frame ? dynamic_cast<CPageCommandView*>(frame->GetCutPageView()) : nullptr;
}

// The analysis page showing the indicator ranking, the page's target copied with the ranking's
// kind and the command in the first word of its code; its frame then hears the command with -1
// (nothing chosen yet), as from a cancelled chooser.
BOOL OpenIndicatorRanking(CQvChildFrame* from) {
  StockItemInfo target;
  CQvChildFrame* frame = nullptr;
  CPageCommandView* view = OpenAnalysisPage(from, target, frame);
  if (!view) return FALSE;
  target.category = kIndicatorRankingKind;
  const int command = ID_REPORT_INDICATOR_RANK;
  memcpy(&target.code, &command, sizeof command);
  view->OpenReportItem(target, kAnalysisTemplate, 1);
  view->RefreshLayout();
  frame->ActivateFrame(-1);
  frame->SendMessage(g_nMsgCompileData, ID_REPORT_INDICATOR_RANK, (LPARAM)-1);
  return TRUE;
}
// 强弱分析报表 and 区间分析: the analysis page with the report of the command's kind, the page's target
// copied with the command in the first word of its code; the report then hears the command with -1
// and starts its run. An interval report already shown is ranked again by the new command (-2).
bool IsIntervalCommand(UINT id) { return id >= ID_INTERVAL_CHANGE && id <= ID_INTERVAL_SWING; }
BOOL OpenFunctionReport(UINT command, CQvChildFrame* from) {
  StockItemInfo target;
  CQvChildFrame* frame = nullptr;
  CPageCommandView* view = OpenAnalysisPage(from, target, frame);
  if (!view) return FALSE;
  CWnd* shown = view->GetGridWindow();
  if (IsIntervalCommand(command) && shown && ::IsWindow(shown->m_hWnd) && DYNAMIC_DOWNCAST(CGridPhaseReport, shown)) {
    frame->ActivateFrame(-1);
    shown->SendMessage(g_nMsgCompileData, command, (LPARAM)-2);
    return TRUE;
  }
  target.category = command == ID_REPORT_STRENGTH ? kStrengthReportKind : kIntervalReportKind;
  const int code = (int)command;
  memcpy(&target.code, &code, sizeof code);
  view->OpenReportItem(target, kAnalysisTemplate, 1);
  view->RefreshLayout();
  frame->ActivateFrame(-1);
  CWnd* grid = view->GetGridWindow();
  if (!grid || !::IsWindow(grid->m_hWnd)) return FALSE;
  grid->SendMessage(g_nMsgCompileData, command, (LPARAM)-1);
  return TRUE;
}
// 29919-29921, 29935 and 29936 (时间股票设置 ...): the analysis page's report takes the command.
bool IsAnalysisGridCommand(UINT id) {
  return (id >= ID_ANALYSIS_FORMULA && id <= ID_ANALYSIS_STRENGTH) || id == ID_ANALYSIS_REPORT_FOURTH ||
         id == ID_ANALYSIS_REPORT_FIFTH;
}
BOOL HandAnalysisCommand(UINT id, CQvChildFrame* from) {
  StockItemInfo target;
  CQvChildFrame* frame = nullptr;
  CPageCommandView* view = OpenAnalysisPage(from, target, frame);
  auto* report = view ? DYNAMIC_DOWNCAST(CGridReportAnalysisBase, view->GetGridWindow()) : nullptr;
  if (!report || !::IsWindow(report->m_hWnd)) return FALSE;
  report->OnAnalysisCommand((int)id);
  return TRUE;
}
bool IsMultiStockCommand(UINT id) { return id == ID_MULTI_STOCK || id == ID_MULTI_PERIOD || id == 30062; }

// 热门板块分析: the analysis page with the sector report, whose first run refreshes the sectors.
BOOL OpenSectorReport() {
  auto* frame = AsFrame(DYNAMIC_DOWNCAST(CFrameWnd, Host<CPageTemplateHost>().OpenTemplatePage(kAnalysisTemplate, TRUE)));
  auto* view = frame ? dynamic_cast<CPageCommandView*>(frame->GetCutPageView()) : nullptr;
  if (!view) return FALSE;
  StockItemInfo item;
  item.Clear();
  item.category = kSectorReportKind;
  view->OpenReportItem(item, kAnalysisTemplate, 1);
  view->RefreshLayout();
  frame->ActivateFrame(-1);
  auto* report = DYNAMIC_DOWNCAST(CGridBlockReport, view->GetGridWindow());
  if (!report || !::IsWindow(report->m_hWnd)) return FALSE;
  // A report that has run keeps its rows; 重新计算 in its menu runs it again.
  if (report->GetPendingCommand() == 0) report->SendMessage(g_nMsgCompileData, ID_REPORT_HOT_SECTORS, (LPARAM)-1);
  return TRUE;
}
}  // namespace

namespace {
// 数据搜索页面 with the page target of the page the command came from.
BOOL OpenDataSearchPage(CQvChildFrame* from) {
  auto* source = DYNAMIC_DOWNCAST(CViewCutPage, from ? from->GetCutPageView() : nullptr);
  auto* frame = AsFrame(DYNAMIC_DOWNCAST(CFrameWnd, Host<CPageTemplateHost>().OpenTemplatePage(kDataSearchTemplate, TRUE)));
  if (!frame) return FALSE;
  auto* search = DYNAMIC_DOWNCAST(CViewCutPage, frame->GetCutPageView());
  if (search && source && search != source) *search->GetItem() = *source->GetItem();
  frame->ActivateFrame(-1);
  return TRUE;
}
}  // namespace

namespace {
constexpr int kCompareTemplate = 29899;

CViewCutPage* PageViewOf(CQvChildFrame* frame) {
  return frame ? DYNAMIC_DOWNCAST(CViewCutPage, frame->GetCutPageView()) : nullptr;
}

// The stocks a page opened from `from` takes with it: that page's list.
void CopyStockList(CViewCutPage* source, CViewCutPage* opened, CPtrArray& stocks) {
  if (source && source != opened)
    if (CPtrArray* list = source->GetStockList()) stocks.Copy(*list);
}

// A page of one stock (the technical page) lists none: the stocks of its market, as its report.
void MarketStocksOf(const CStockInfo* stock, CPtrArray& stocks) {
  if (!stock || stocks.GetSize() > 0) return;
  ReportScope scope;
  scope.first = REPORT_SCOPE_MARKET;
  scope.kind = 0x100;
  scope.code.wMarketType = stock->m_code.wMarketType;
  ReportMarketScopeStocks(scope, &stocks, nullptr);
}

// 两股对比 on the stock of the page it was opened from (else the current stock), the technical
// page of an index (36) or a share (105) on day bars, with that page's stocks to page through.
BOOL ShowOnComparePage(CQvChildFrame* frame, CQvChildFrame* from) {
  auto* compare = DYNAMIC_DOWNCAST(CViewCompare, PageViewOf(frame));
  CStockInfo* stock = terminal::StockToCarry(from);
  if (!compare || !stock) return FALSE;
  CPtrArray stocks;
  CopyStockList(PageViewOf(from), compare, stocks);
  StockItemInfo target = *compare->GetItem();
  target.code = stock->m_code;
  target.category = IsDomesticIndexType(stock->m_code.wMarketType) ? 36 : 105;
  const DWORD low = (target.flags & 0xFF06) | 6, high = ((target.flags >> 16) & 0xFF03) | 3;
  target.flags = (high << 16) | low;
  compare->ChangeStock(&target, 1, 1, 0, 0);
  if (stocks.GetSize() > 0) compare->SetStockList(&target, &stocks, -1);
  compare->Invalidate(FALSE);
  return TRUE;
}

// 多图组合 as 多股票组合 of the page it was opened from: its stock first, its stocks in the panes.
BOOL ShowOnMultiPage(CQvChildFrame* frame, CQvChildFrame* from, UINT command) {
  CViewCutPage* multi = PageViewOf(frame);
  if (multi) multi = multi->GetPageRootView();
  if (!multi) return FALSE;
  CViewCutPage* source = PageViewOf(from);
  CPtrArray stocks;
  if (command != 30062) CopyStockList(source, multi, stocks);
  StockItemInfo target;
  target.Clear();
  if (source && source != multi) target = *source->GetItem();
  if (CStockInfo* stock = terminal::StockToCarry(from)) {
    target.code = stock->m_code;
    if (command != 30062) MarketStocksOf(stock, stocks);
  }
  if (command == 30062) {
    target.flags = 0x300;
    memset(target.name, 0, sizeof target.name);
    CopyGbkPrefix(target.name, "自选板块", sizeof target.name);
  }
  multi->ApplyLayoutCommand(RUNTIME_CLASS(CViewMulti), command == 30062 ? ID_MULTI_STOCK : (int)command, (INT_PTR)&target,
                            command == 30062 ? nullptr : &stocks);
  return TRUE;
}

// A multi page that laid out nothing: neither panes of its own (the page file's stocks) nor a ranking.
bool IsEmptyMultiPage(CViewCutPage* view) {
  auto* multi = DYNAMIC_DOWNCAST(CViewMulti, view);
  return multi && multi->GetPanes().GetSize() == 0 && (multi->GetMode() & MULTI_RANKING) == 0;
}

BOOL GiveStocksToOpenedPage(CQvChildFrame* opened, CQvChildFrame* from) {
  CViewCutPage* view = PageViewOf(opened);
  // The current view of a laid-out multi page is one of its panes: the page is its root.
  if (view) view = view->GetPageRootView();
  if (!view) return FALSE;
  if (auto* finance = DYNAMIC_DOWNCAST(CViewFinanceAnalysis, view)) {
    CStockInfo* stock = finance->HasOwnStock() ? nullptr : terminal::StockToCarry(from);
    if (stock) finance->SetStock(stock);
  } else if (auto* chart = DYNAMIC_DOWNCAST(CQvGraphicFinanceView, view)) {
    CStockInfo* stock = chart->HasOwnStock() ? nullptr : terminal::StockToCarry(from);
    if (stock) chart->SetStock(stock, 1);
  } else if (auto* compare = DYNAMIC_DOWNCAST(CViewCompare, view)) {
    if (compare->GetItem()->code.wMarketType == 0 || !compare->GetCurrentPane()) ShowOnComparePage(opened, from);
  } else if (IsEmptyMultiPage(view)) {
    return ShowOnMultiPage(opened, from, ID_MULTI_STOCK);
  } else if (DYNAMIC_DOWNCAST(CViewReportAnalysis, view) && !view->IsTablePage()) {
    // 报表分析 by its name alone names no report: it shows the one that needs no further choice,
    // the hot sectors, rather than an empty page; the menu's reports replace it.
    OpenSectorReport();
  }
  return FALSE;
}
}  // namespace

BOOL CTerminalCommandHost::HasPageCommand(UINT id) {
  if (id == ID_DATA_SEARCH_PAGE) return LookupPageTemplate(kDataSearchTemplate) != nullptr;
  if (id == ID_TWO_STOCK_COMPARISON) return LookupPageTemplate(kCompareTemplate) != nullptr;
  if (id == ID_REPORT_HOT_SECTORS) return LookupPageTemplate(kAnalysisTemplate) != nullptr;
  if (id == ID_REPORT_INDICATOR_RANK || id == ID_REPORT_STRENGTH || IsIntervalCommand(id) || IsAnalysisGridCommand(id))
    return LookupPageTemplate(kAnalysisTemplate) != nullptr;
  if (!IsMultiStockCommand(id) || LookupPageTemplate(kMultiStockTemplate) == nullptr) return FALSE;
  // The several-periods page shows each period on a stock's intraday page (page type 96); without
  // that page its panes would stay black, so the command is not offered.
  if (id == ID_MULTI_PERIOD) return FindPaneClass(PANE_STOCK_TREND) != nullptr;
  return TRUE;
}

BOOL CTerminalCommandHost::OpenPageCommand(UINT id, CQvChildFrame* from) {
  if (id == ID_DATA_SEARCH_PAGE) return OpenDataSearchPage(from);
  if (id == ID_REPORT_HOT_SECTORS) return OpenSectorReport();
  if (id == ID_REPORT_INDICATOR_RANK) return OpenIndicatorRanking(from);
  if (id == ID_REPORT_STRENGTH || IsIntervalCommand(id)) return OpenFunctionReport(id, from);
  if (IsAnalysisGridCommand(id)) return HandAnalysisCommand(id, from);
  if (id == ID_TWO_STOCK_COMPARISON) {
    auto* frame = AsFrame(DYNAMIC_DOWNCAST(CFrameWnd, Host<CPageTemplateHost>().OpenTemplatePage(kCompareTemplate, TRUE)));
    if (!ShowOnComparePage(frame, from)) return FALSE;
    frame->ActivateFrame(-1);
    return TRUE;
  }
  if (!IsMultiStockCommand(id)) return FALSE;
  // The page's stocks go with the command; the own sector's combination takes that sector's.
  auto* frame = AsFrame(DYNAMIC_DOWNCAST(CFrameWnd, Host<CPageTemplateHost>().OpenTemplatePage(kMultiStockTemplate, TRUE)));
  if (!ShowOnMultiPage(frame, from, id)) return FALSE;
  frame->ActivateFrame(-1);
  return TRUE;
}

BOOL CTerminalCommandHost::IsBuiltInPageName(LPCSTR name) { return name && GetSystemPageId(name) != 0; }

CQvChildFrame* CTerminalCommandHost::OpenStockPage(CStockInfo* stock) { return AsFrame(OpenStockKLinePage(stock)); }

void CTerminalCommandHost::ShowStockOnView(CView* view, CStockInfo* stock) {
  auto* page = DYNAMIC_DOWNCAST(CViewCutPage, view);
  if (!page || !stock) return;
  StockItemInfo item = *page->GetItem();
  if (!item.category) item.category = IsDomesticIndexType(stock->m_code.wMarketType) ? 36 : 105;
  item.code = stock->m_code;
  page->ChangeStock(&item, 1, 1, 0, 0);
  page->Invalidate(FALSE);
}

BOOL CTerminalCommandHost::HasFormulaPlugin() { return g_pRuziZevDll != nullptr; }

HWND CTerminalCommandHost::OpenFormulaPlugin(const FormulaPluginRequest& request) {
  if (!g_pRuziZevDll) return nullptr;
  FormulaSelectInfo info;
  info.first = const_cast<char*>(request.title);
  info.requestCode = request.code;
  info.third = (void*)(INT_PTR)request.flags;
  info.fourth = request.owner ? (void*)request.owner->m_hWnd : nullptr;
  // Mode 0: the plug-in's chooser of the request code (mode 5 is its keyboard wizard).
  return g_pRuziZevDll->OpenExpress(0, &info);
}

void CTerminalCommandHost::OpenFormulaCompile(HWND owner) {
  if (g_pRuziZevDll) g_pRuziZevDll->OpenCompile(owner, 0, 0);
}

int CTerminalCommandHost::FillStockRange(const void* job) {
  if (IsLibraryFormula(job)) return PrepareFormulaSelection(job);
  return FillCalcStockSet(static_cast<const CalcTask*>(job));
}

int CTerminalCommandHost::StartFormulaCalc(const void* job, HWND owner) {
  if (IsLibraryFormula(job)) return StartFormulaSelection() == 1 ? 1 : 0;
  const CalcTask* task = terminal::PrepareSectorReportTask(static_cast<const CalcTask*>(job));
  if (task == nullptr) return 0;
  SetCalcTask(task, owner);
  return ::StartFormulaCalc() == 1 ? 1 : 0;
}

void CTerminalCommandHost::StopFormulaCalc() { ::StopFormulaCalc(); }

int CTerminalCommandHost::EditLargeOrderClasses(CWnd* parent, SHORT* lower, SHORT* upper) {
  return RunMassSettingDialog(parent, lower, upper);
}

BOOL CTerminalCommandHost::ChooseBidAskDate(CWnd* parent, int& date) { return RunHisBuySellDateDialog(parent, date); }
// The history window's day: the same date dialog over the history window.
BOOL CTerminalCommandHost::ChooseHistoryDate(int& date) {
  CWnd* history = GetHistoryMainWnd(FALSE);
  return RunHisBuySellDateDialog(history && ::IsWindow(history->m_hWnd) ? history : AfxGetMainWnd(), date);
}

CProgressWindowLink* CTerminalCommandHost::CreateProgressWindow(CWnd* owner) {
  auto* window = new CProgressWindow(owner);
  if (window->IsAlive()) return window;
  delete window;
  return nullptr;
}

const CPtrArray* CTerminalCommandHost::FillStockRangeList(const void* list) {
  // The job module keeps the stocks; the frame gets them as the array it keeps per sector class.
  static CPtrArray stocks;
  stocks.RemoveAll();
  if (list == nullptr) return nullptr;
  const int count = FillCalcStockSetOf(static_cast<const CPtrArray*>(list));
  for (int i = 0; i < count; ++i) stocks.Add(GetCalcStock(i));
  return &stocks;
}

// The monitor list of "Compile Data" 25: the caller's array of monitor entries.
int CTerminalCommandHost::StartReportCalc(const void* list, HWND owner) {
  return StartReportCalcThread(static_cast<std::vector<MonitorEntry*>*>(const_cast<void*>(list)), owner);
}

void CTerminalCommandHost::StopReportCalc() { ::StopReportCalc(); }

LRESULT CTerminalCommandHost::ExchangeCalc(const void* request) {
  return ::ExchangeCalc(static_cast<ExchangeCalcRequest*>(const_cast<void*>(request)));
}

BOOL CTerminalCommandHost::GetSelectionHints(const CodeInfo& code, std::vector<int>& dates, CString& conditions) {
  dates.clear();
  const std::string key(code.szCode, strnlen(code.szCode, sizeof code.szCode));
  // A wildcard hit (a condition without a time series) names no day to mark.
  for (const CalcHit& hit : GetSelectionHitMap().Find(key.c_str()))
    if (!hit.IsWildcard()) dates.push_back(hit.date);
  conditions = GetCalcDescription();
  return !dates.empty();
}

void CTerminalCommandHost::NotifyTopTitle(UINT id) {
  CMainFrame* main = GetMainFrame();
  CMainFrmTopTitle* bar = main ? main->GetTopTitleBar() : nullptr;
  if (bar && ::IsWindow(bar->m_hWnd)) bar->HighlightCommand((int)id);
}

void CTerminalCommandHost::SetKeyboardWizardOrder(const std::vector<KeyboardWizardEntry>& entries) {
  if (!g_pRuziZevDll) return;
  std::vector<KeyboardOrderEntry> records(entries.size());
  CPtrArray list;
  for (size_t i = 0; i < entries.size(); ++i) {
    records[i].firstIndex = entries[i].first;
    records[i].count = entries[i].count;
    records[i].stocks = entries[i].list;
    records[i].marketType = entries[i].type;
    list.Add(&records[i]);
  }
  KeyboardOrderRecord order;
  order.entries = &list;
  FormulaSelectInfo info;
  info.second = &order;
  info.requestCode = 0x0500;
  g_pRuziZevDll->OpenExpress(0, &info);
}

CString CTerminalCommandHost::ResolveLinkedPageName(LPCSTR name, const CodeInfo* code) {
  CPageSettings* settings = GetPageSettings();
  PageSetting page;
  if (!name || !code || !code->wMarketType || !settings || settings->ReadPage(name, &page) != 1 || page.m_nGroup == 2)
    return name;
  StockScope scope;
  scope.SetCode(code);
  PageSetting linked;
  if (!settings->FindPageForStock(&scope, &linked, &page) || linked.m_strName.IsEmpty()) return name;
  return linked.m_strName;
}

int CTerminalCommandHost::CollectActiveItems(CView* view, CPtrArray& items) {
  auto* page = DYNAMIC_DOWNCAST(CViewCutPage, view);
  if (!page || !::IsWindow(page->m_hWnd)) return (int)items.GetSize();
  if (auto* table = dynamic_cast<CTableBaseWnd*>(page->GetTableWnd())) {
    if (CStockInfo* stock = table->GetFocusStock()) items.Add(stock);
  } else {
    CollectPageStocks(page, items);
  }
  return (int)items.GetSize();
}

BYTE* CTerminalCommandHost::BuildRangeQuoteRequest(int serial, SHORT* length, HWND owner) {
  if (length) *length = 0;
  CPtrArray stocks;
  for (int i = 0; i < GetCalcStockCount(); ++i)
    if (CStockInfo* stock = GetCalcStock(i)) stocks.Add(stock);
  // The answer goes to the object behind the owner window, which takes answers by its id.
  CWnd* window = owner ? CWnd::FromHandlePermanent(owner) : nullptr;
  auto* grid = dynamic_cast<CQvGridTable*>(window);
  const DWORD requester = grid ? grid->RequesterId() : window ? GetRequesterId(window) : 0;
  return BuildRealtimeRequest(&stocks, serial, length, requester, nullptr);
}

int CTerminalCommandHost::ToggleTicker() { return ToggleNewsTicker(); }
int CTerminalCommandHost::IsTickerVisible() { return IsNewsTickerVisible(); }

void BindCommandHost(CTerminalCommandHost& host) {
  BindHost<CPageRegistryHost>(&host);
  BindHost<CBarSwitchHost>(&host);
  BindHost<CDialogHost>(&host);
  BindHost<CFormulaPluginHost>(&host);
  BindHost<CJobHost>(&host);
}

CTerminalCommandHost& GetTerminalCommandHost() {
  static CTerminalCommandHost host;
  return host;
}

}  // namespace terminal
