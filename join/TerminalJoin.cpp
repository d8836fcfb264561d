#include "join/TerminalJoin.h"
#include "join/SettingsDialogs.h"
#include "join/PageDefinitionDialogs.h"
#include "join/SettingsToolDialogs.h"
#include "download/UpdateProgramThread.h"
#include "join/SectorAlarmHost.h"
#include "join/SettingsServices.h"
#include "join/ToolDialogServices.h"
#include "join/ServiceClientServices.h"

#include <algorithm>
#include <vector>

#include "app/BarServices.h"
#include "join/InfoBrowseServices.h"
#include "join/InfoEditorServices.h"
#include "join/WebViewServices.h"
#include "join/DownloadServices.h"
#include "info/browse/DlgAutoInfoPrompt.h"
#include "join/InfoModuleServices.h"
#include "app/CaptionSkins.h"
#include "app/CompanionDlls.h"
#include "app/CorvanexApp.h"
#include "app/DlgToolBars.h"
#include "app/FunctionGroupBar.h"
#include "app/DlgPrompt.h"
#include "app/MainFrm.h"
#include "app/PageFrameLink.h"
#include "app/PromptThread.h"
#include "app/QvStatusWnd.h"
#include "download/DataOutput.h"
#include "foundation/DamagedFiles.h"
#include "jobs/alarm/AlarmManager.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "join/OpenPages.h"
#include "pages/QvSplitterWnd.h"
#include "join/RightPanelBar.h"
#include "join/PageTabServices.h"
#include "tabs/TableBaseWndDetail.h"
#include "tabs/QvSplitViewBase.h"
#include "tabs/DialogBarBaseEx.h"
#include "tabs/TabRight.h"
#include "tabs/TabManagerWnd.h"
#include "tabs/TitleCoolTab.h"
#include "join/TerminalCommandHost.h"
#include "join/TerminalPageFrame.h"
#include "charts/trend/CutMajorIndexTrend.h"
#include "charts/trend/CutMajorIndexADLBBI.h"
#include "charts/trend/CutMulIndex.h"
#include "charts/trend/CutSHSZIndex.h"
#include "charts/trend/CutStockTrend.h"
#include "charts/kline/CutTechAnalysis.h"
#include "charts/drawtools/DrawLineCatalogue.h"
#include "charts/special/CutGannAnalysis.h"
#include "charts/special/StarField.h"
#include "chartbase/DrawingUtilities.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/SectorLists.h"
#include "formula/SharedRecords.h"
#include "grid/ctrl/GridDetailKeys.h"
#include "grid/table/ColumnCatalogue.h"
#include "grid/table/QvGridTable.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/SectorIndex.h"
#include "market/CommDataManager.h"
#include "market/StockFind.h"
#include "pageframe/FrameKeys.h"
#include "pageframe/QvChildFrame.h"
#include "pageframe/NoticeFiles.h"
#include "pages/PageSettings.h"
#include "pages/QvDoc.h"
#include "pages/QvDocManager.h"
#include "rightgrids/RightGridContainers.h"
#include "pages/ViewCutPage.h"
#include "pages/ViewFamily.h"
#include "pages/ViewRight.h"
#include "uikit/SettingsListBox.h"
#include "uikit/TevMessageBox.h"
#include "pageframe/HistoryWindow.h"
#include "chartbase/QvViewObjData.h"
#include "join/WebServices.h"
#include "join/HtmlEditorServices.h"

namespace terminal {

namespace {

// "退出时确认": the main frame asks before it closes while it is not 0.
constexpr int kOptionCloseQuestion = 26211;

CTerminalPageFrame* AsPage(CFrameWnd* frame) { return DYNAMIC_DOWNCAST(CTerminalPageFrame, frame); }
CQvChildFrame* AsChildFrame(CFrameWnd* frame) { return DYNAMIC_DOWNCAST(CQvChildFrame, frame); }

// The order in which page frames were last active, oldest first.
std::vector<HWND>& ActivationOrder() {
  static std::vector<HWND> order;
  return order;
}
// Set while Esc takes the user back to a page of the road.
bool g_goingBack = false;

// The stock a technical page opened without one shows: the active page's, else the one of the
// page last left (its report's focus row or its chart), else the default code.
CodeInfo g_lastCode{};

CStockInfo* StockOfPage(CQvChildFrame* frame) {
  auto* view = frame ? DYNAMIC_DOWNCAST(CViewCutPage, frame->GetCutPageView()) : nullptr;
  if (!view) return nullptr;
  if (auto* table = DYNAMIC_DOWNCAST(CTableBaseWnd, view->GetTableWnd()))
    if (CStockInfo* stock = table->GetFocusStock()) return stock;
  return view->GetCurrentPane() ? view->GetStock() : nullptr;
}

CStockInfo* CurrentStock() {
  if (CStockInfo* stock = StockOfPage(GetActivePageFrame())) return stock;
  if (g_lastCode.wMarketType)
    if (CStockInfo* stock = FindStockByCode(&g_lastCode, FALSE)) return stock;
  CodeInfo code{};
  code.wMarketType = 0x1101;
  memcpy(code.szCode, "000001", 6);
  if (CStockInfo* stock = FindStockByCode(&code, FALSE)) return stock;
  // Without the default code in the lists: the first Shanghai A share.
  ReportScope scope;
  scope.first = REPORT_SCOPE_MARKET;
  scope.kind = 0x100;
  scope.code.wMarketType = 0x1101;
  CPtrArray stocks;
  ReportMarketScopeStocks(scope, &stocks, nullptr);
  return stocks.GetSize() > 0 ? static_cast<CStockInfo*>(stocks[0]) : FindStockByCode(&code, TRUE);
}

// The report's rows: a sector's members from its file, a market's stocks from the market tables.
int ReportScopeStocks(const ReportScope& scope, CPtrArray* stocks, int* focusRow) {
  const int list = scope.kind & 0xF00;
  if (list != 0x200 && list != 0x300) return ReportMarketScopeStocks(scope, stocks, focusRow);
  if (focusRow) *focusRow = -1;
  CPublicData* settings = GetPublicData();
  CPtrArray members;
  if (settings) settings->LoadBlockFile(&members, scope.name, FALSE, nullptr, nullptr, nullptr);
  // A sector index's code names the sector its definition holds (the hot-spot page's stocks).
  if (members.GetSize() == 0) AppendSectorIndexStocks(scope.name, &members);
  stocks->Append(members);
  return (int)members.GetSize();
}

// ---- the main frame as the page frames' host

CQvStatusWnd* LiveStatusWindow() {
  CQvStatusWnd* status = GetStatusWindow();
  return status && ::IsWindow(AfxHwndOf(status)) ? status : nullptr;
}

// The main frame in the roles the page frames ask of it; the data windows (alarm list, ticker,
// download templates) keep their defaults until their subsystems come.
class CTerminalHost : public CPageTemplateHost,
                      public CDockBarHost,
                      public CStatusStripHost,
                      public CMainWindowHost,
                      public CProgramUpdateHost {
 public:
  void SetConnectionIndicator(float value) override {
    if (GetStatusStripLink().setConnectionProgress) GetStatusStripLink().setConnectionProgress(value);
  }
  int SendToActivePageView(UINT message, WPARAM wParam, LPARAM lParam) override {
    CQvChildFrame* frame = GetActivePageFrame();
    CView* view = frame ? frame->GetCurrentView() : nullptr;
    if (!view || !::IsWindow(view->m_hWnd)) return 0;
    return (int)view->SendMessage(message, wParam, lParam);
  }
  BOOL IsClosing() override { return g_bAppClosing; }
  void EnableMainFrameDocking() override {
    if (CMainFrame* main = GetMainFrame(); main && ::IsWindow(main->m_hWnd)) main->EnableDocking(CBRS_ALIGN_ANY);
  }
  // The status window's index panels: the codes it shows, the values of each index answered,
  // then the whole answer for the breadth of the two reference indices.
  int LoadIndexPanels(CPtrArray& codes) override {
    CUserDefineIndex* settings = GetUserDefineIndex();
    return settings && LiveStatusWindow() ? (int)settings->CollectCodes(codes) : 0;
  }
  BOOL HasStatusWindow() override { return LiveStatusWindow() != nullptr; }
  BOOL HasTicker() override { return terminal::NewsTickerWindow() != nullptr; }
  void DrawIndexPanel(const CodeInfo& code, const BYTE* values, int size) override {
    if (!values || size < (int)sizeof(IndexQuote)) return;
    IndexQuote quote;
    memcpy(&quote, values, sizeof quote);
    UpdateIndexPanel(&code, &quote);
  }
  void TakeIndexSummary(const BYTE* answer, int length) override {
    if (CQvStatusWnd* status = LiveStatusWindow()) status->UpdateBreadth(answer, length);
  }
  void UpdateMainWindowTitle(const CString& text) override { ::UpdateMainWindowTitle(text, 0); }
  void BuildInfoItemMenu(CCmdUI* ui) override {
    CMainFrame* main = GetMainFrame();
    if (!main || !ui) return;
    if (ui->m_nID == ID_SYSTEM_INFO_MENU) main->OnUpdateSystemInfoMenu(ui);
    else if (ui->m_nID == ID_MAIN_MENU_ADDITIONS) main->OnUpdateMainMenuFromInfoTree(ui);
  }
  // The main frame's mode word (its style flags): bits 2 and 16 shape the page frames' styles.
  int GetMainFrameMode() override {
    CMainFrame* main = GetMainFrame();
    return main ? main->GetStyleFlags() : 0;
  }
  // The main menu of the page's market class.
  void BuildMarketMenus(int menuId) override {
    if (CMainFrame* main = GetMainFrame(); main && ::IsWindow(main->m_hWnd)) main->BuildMarketMenus(menuId);
  }
  void UpdateTemplateMenu(CCmdUI* ui, UINT id) override {
    if (CMainFrame* main = GetMainFrame()) main->OnUpdateTemplateMenu(ui, id);
  }
  void PublishCaption(const CString& caption) override { RegisterClientWindow(caption); }
  HWND OpenKeyboardWizard(const CString& text, const RECT& rect, WORD flags, HWND owner) override {
    if (!g_pRuziZevDll) return nullptr;
    // The wizard's request: the typed text, the placement below the owner, the wizard's request
    // code, the placement flags and the owner window that receives "Compile Drag Data".
    WizardPlacement placement{};
    placement.rect = rect;
    placement.wFlags = flags;
    FormulaSelectInfo info;
    info.first = const_cast<char*>((LPCSTR)text);
    info.second = &placement;
    info.requestCode = 0x600;
    info.third = (void*)(INT_PTR)flags;
    info.fourth = owner;
    return g_pRuziZevDll->OpenExpress(5, &info);
  }
  // The update check runs on its own thread; the user's command reports a current version too.
  void StartUpdateCheck() override {
    // Without an address there is nothing to fetch: the user who asked hears so at once.
    if (GetUpdateAddress().IsEmpty()) {
      if (CUpdateCheck::IsAsked()) Host<CDialogHost>().Ask(kNoUpdateAddressText, "提示", MB_OK | MB_ICONINFORMATION);
      CUpdateCheck::SetAsked(TRUE);
      return;
    }
    StartUpdateCheckThread();
  }
  BOOL IsUpdateCheckStarted() override { return CUpdateCheck::IsAsked(); }
  BOOL IsUpdateRunning() override { return IsUpdateThreadRunning(); }
  void MarkUpdateCheckAsked() override { CUpdateCheck::SetAsked(TRUE); }
  void ClearExitConfirmation() override {
    if (COptionItem* ask = GetPublicData()->GetOptionItem(kOptionCloseQuestion)) ask->text = "0";
  }
  BOOL ActivateProgramWindow(DWORD processId) override {
    struct Search {
      DWORD processId;
      HWND found;
    } search{processId, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD owner = 0;
          ::GetWindowThreadProcessId(window, &owner);
          if (owner != s->processId || !::IsWindowVisible(window) || ::GetParent(window)) return TRUE;
          s->found = window;
          return FALSE;
        },
        (LPARAM)&search);
    if (!search.found) return FALSE;
    if (::IsIconic(search.found)) ::ShowWindow(search.found, SW_RESTORE);
    return ::SetForegroundWindow(search.found);
  }
  CWnd* OpenTemplatePage(int templateId, BOOL create) override {
    CQvDocManager* manager = GetPageDocManager();
    return manager ? manager->ActivatePageOfTemplate(templateId, create, 0, nullptr, 0) : nullptr;
  }
  BOOL HasTemplate(int templateId) override { return LookupPageTemplate(templateId) != nullptr; }
  CSplitterWnd* MakePageSplitter(int colours) override {
    auto* splitter = new CQvSplitterWnd;
    splitter->SetSplitMode(colours, nullptr, 0xFFFFFF);
    return splitter;
  }
  // The main frame's bars by id (the status strip 4099, the order bar 4103 ...).
  CControlBar* GetBar(UINT id) override {
    CMainFrame* main = GetMainFrame();
    return main && ::IsWindow(main->m_hWnd) ? main->GetControlBar(id) : nullptr;
  }
  // The order bar's stocks go with the page requests (its receivers) and the watch list.
  void CollectBarReceivers(CPtrArray& receivers) override {
    CollectOrderBarStocks(GetBar(4103), receivers);
  }
  void CollectBarCodes(CPtrArray& stocks) override {
    CollectOrderBarStocks(GetBar(4103), stocks);
  }
  // The function-group bar on the left and the right information bar: page windows keep clear of
  // them.
  CControlBar* GetFunctionDockBar() override {
    CFunctionGroupBar* bar = GetFunctionGroupBar(FALSE);
    return bar && ::IsWindow(bar->m_hWnd) ? bar : nullptr;
  }
  CControlBar* GetSecondDockBar() override {
    CMainFrame* main = GetMainFrame();
    CDlgToolBarBase* bar = main ? LookupWordMapPtr(&main->GetBarTable(), BAR_ID_RIGHT) : nullptr;
    return bar && ::IsWindow(bar->m_hWnd) ? bar : nullptr;
  }
  // A quote page's function-group bar is the main window's right information bar, which every
  // page shares: the page's chart is linked to it and no bar of the page's own is made.
  CControlBar* CreateFunctionGroupBar(CFrameWnd*, CView* view) override {
    ShowRightPanelFor(DYNAMIC_DOWNCAST(CViewCutPage, view));
    return nullptr;
  }
  // The alarm spot of the status window takes the alarm notices (it draws nothing of them).
  HWND GetAlarmPane() override {
    CQvStatusWnd* status = LiveStatusWindow();
    return status ? status->m_hWnd : nullptr;
  }
  void ShowPromptText(const CString& text) override { ::ShowPromptText(0, text); }
  void ShowInfoPrompt(const CString& title, const CString& code) override { SetInfoPromptSource(title, code); }
  // The server's notice is stored once this call returns: the prompt window reads the stored
  // notice from the next turn of the message loop.
  void ShowNoticeWindow() override {
    ::SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
      ::KillTimer(nullptr, id);
      std::vector<BYTE> data;
      if (ReadWholeFile(GetSpecialPath(SF_SETTING) + "Notice.cfg", data) && !data.empty())
        ::ShowPromptText(0, CString((const char*)data.data(), (int)data.size()));
    });
  }
};

CTerminalHost g_host;

// ---- the shell's hooks

int RegisterTerminalTemplates(CWinApp* app, CDocTemplate** quoteTemplate) {
  if (!app) return 0;
  // A start begins afresh even when an earlier one ran in this process: the page registry is read
  // from this start's program folder, and the station's notice is shown once per start, a second
  // after it came, as in a fresh process.
  ReleasePageSettings();
  ResetNoticeFileState();
  ResetPromptForStart();
  if (!app->m_pDocManager) app->m_pDocManager = new CQvDocManager;
  const int made = CreatePageTemplates(app->m_pDocManager, RUNTIME_CLASS(CQvDoc), RUNTIME_CLASS(CTerminalPageFrame),
                                       RUNTIME_CLASS(CChildFrameSplit));
  if (quoteTemplate) *quoteTemplate = LookupPageTemplate(-1);
  return made + RegisterInfoModuleTemplates(app);
}

BOOL OpenFromReport(IReportTable*, CStockInfo* stock, const CPtrArray&, int key) {
  // Enter opens the stock's K-line page, F5 its intraday chart.
  if (key == VK_F5) return OpenStockTrendChart(stock) != nullptr;
  return OpenStockKLinePage(stock) != nullptr;
}

void BindShellHooks() {
  PageTemplateLink& templates = GetPageTemplateLink();
  OpenPageLink& pages = GetOpenPageLink();
  PageDataLink& data = GetPageDataLink();
  templates.pageFrameClass = RUNTIME_CLASS(CQvChildFrame);
  templates.findClass = [](LPCSTR name) -> CRuntimeClass* { return CRuntimeClass::FromName(name); };
  templates.registerPageTemplate = [](short templateId, CDocTemplate* tmpl) {
    if (auto* page = dynamic_cast<CQvMultiDocTemplate*>(tmpl)) RegisterPageTemplate(templateId, page);
  };
  templates.registerPageTemplates = RegisterTerminalTemplates;
  pages.togglePageEditMode = [](CFrameWnd* page) {
    if (CQvChildFrame* frame = AsChildFrame(page)) frame->TogglePageEditMode();
  };
  data.resetComm = [](CFrameWnd* page) {
    if (CQvChildFrame* frame = AsChildFrame(page)) frame->ResetConnections();
  };
  data.collectViewRequests = [](CFrameWnd* page, LPARAM a, LPARAM b, LPARAM c, LPARAM d) -> int {
    CQvChildFrame* frame = AsChildFrame(page);
    return frame ? frame->CollectViewRequests(reinterpret_cast<CPtrArray*>(a), (int)b, reinterpret_cast<CPtrArray*>(c),
                                              reinterpret_cast<CShortArray*>(d))
                 : 0;
  };
  data.refreshRequests = [](CFrameWnd* page) {
    if (CTerminalPageFrame* frame = AsPage(page)) frame->RefreshRequests();
  };
  pages.getPageName = [](CFrameWnd* page) -> CString {
    if (CTerminalPageFrame* shown = AsPage(page)) return shown->GetShownPageName();
    CQvChildFrame* frame = AsChildFrame(page);
    return frame ? frame->GetPageDescriptor().strName : CString();
  };
  pages.getCaptionTitle = [](CFrameWnd* page) -> CString {
    CTerminalPageFrame* frame = AsPage(page);
    return frame ? frame->GetCaptionTitle() : CString();
  };
  pages.setCaptionTitle = [](CFrameWnd* page, LPCSTR title) {
    if (CTerminalPageFrame* frame = AsPage(page)) frame->SetCaptionTitle(title);
  };
  pages.showCurrentStock = ShowCurrentStockOnNewPage;
  templates.activatePageOfTemplate = [](short templateId, int create, void* parameter, int, int) -> CFrameWnd* {
    CQvDocManager* manager = GetPageDocManager();
    return manager ? manager->ActivatePageOfTemplate(templateId, create, (INT_PTR)parameter, nullptr, 0) : nullptr;
  };
  templates.openPageByName = [](LPCSTR name, int) -> CFrameWnd* {
    CFrameWnd* frame = nullptr;
    if (name && CString(name) == "动态显示牌") return OpenQuoteBoard();
    return OpenPageOrDefault(name, &frame) ? frame : nullptr;
  };
  pages.forEachOpenPage = [](void (*visit)(HWND, void*), void* data) {
    CStringArray names;
    CPtrArray frames;
    GetOpenPages(names, frames);
    for (INT_PTR i = 0; i < frames.GetSize(); ++i)
      if (auto* frame = static_cast<CQvChildFrame*>(frames[i])) visit(frame->m_hWnd, data);
  };
  pages.isClosingAllPages = [](CFrameWnd*) -> BOOL { return IsClosingAllPages(); };
  pages.shutdownModules = [] {
    DestroyToolDialogs();
    terminal::CloseWebServices();
    ShutdownModules();
    ReleaseViewMenus();
    // The connection sites go while the tables that list them are still there (not at exit).
    GetCommDataManager().FreeSites();
  };
  templates.renamePageDefinition = [](LPCSTR from, LPCSTR to) -> BOOL {
    CPageSettings* pages = GetPageSettings();
    return pages && pages->RenamePage(from, to) != 0;
  };
  pages.saveOpenPages = [] { return SaveOpenPages(); };
  pages.restoreOpenPages = [] {
    RestoreOpenPages();
    // The status strip's indices are asked for once the first pages are up (a login or a
    // reconnection asks again).
    if (CQvStatusWnd* status = LiveStatusWindow()) status->SendIndexRequests();
  };
}

void BindStatusBar() {
  BarServices& bars = GetBarServices();
  // The connection menu's 全部重新连接: the quotes site reconnects with reconnection enabled again.
  bars.reconnectAll = [](CWnd* frame) {
    if (CQvChildFrame* page = DYNAMIC_DOWNCAST(CQvChildFrame, frame)) page->ReconnectQuotesSite();
  };
  bars.makeStatusBarRequests = [](CPtrArray* packets, CShortArray* lengths) -> int {
    return packets && lengths ? MakeStatusBarRequests(*packets, *lengths) : 0;
  };
  bars.showDataTip = [](int x, int y, LPCSTR title, LPCSTR text) { ShowDataTip(x, y, title, text); };
  // The bars that show answers (the information tree, the trading bar) hear every one while open.
  bars.registerCommDataWindow = RegisterCommDataWindow;
  bars.unregisterCommDataWindow = UnregisterCommDataWindow;
  // The right bar's panels follow the kind of the active page's chart.
  bars.activePageKind = []() -> int {
    CQvChildFrame* frame = GetActivePageFrame();
    auto* view = frame ? DYNAMIC_DOWNCAST(CViewCutPage, frame->GetCutPageView()) : nullptr;
    return view ? view->GetPageKind() : 0;
  };
}

// The owner-drawn lists read the display settings' colours and fonts (the information lists
// their background, text and highlight), as every chart does.
void BindDisplaySettingLookups() {
  SettingsListServices& lists = GetSettingsListServices();
  lists.getColorItem = [](WORD id, COLORREF* colour, int* penStyle, int* penWidth) -> BOOL {
    CPublicData* settings = GetPublicData();
    const ColorSetting* item = settings ? settings->GetColorItem((short)id) : nullptr;
    if (!item) return FALSE;
    if (colour) *colour = item->color;
    if (penStyle) *penStyle = item->penStyle;
    if (penWidth) *penWidth = item->penWidth;
    return TRUE;
  };
  lists.getFont = [](WORD id) -> HFONT {
    CPublicData* settings = GetPublicData();
    CFontItem* item = settings ? settings->GetFontItem((short)id) : nullptr;
    return item && item->font ? (HFONT)item->font->GetSafeHandle() : nullptr;
  };
}

void BindPageLayer() {
  PageLayerServices& services = GetPageLayerServices();
  services.activeFrame = []() -> CFrameWnd* { return GetActivePageFrame(); };
  services.findOpenPage = [](LPCSTR name) -> CFrameWnd* { return FindOpenPage(name); };
  services.openTemplatePage = [](int pageId, int create, INT_PTR extra, const void* target) -> CFrameWnd* {
    CQvDocManager* manager = GetPageDocManager();
    return manager ? manager->ActivatePageOfTemplate(pageId, create, extra, target, 0) : nullptr;
  };
  services.isAppClosing = []() -> BOOL { return g_bAppClosing; };
  // The analysis units' shared content and copy menus go with the page views' menus at close.
  services.releaseViewMenus = FreeContentMenus;
  services.isClosingAllPages = []() -> BOOL { return IsClosingAllPages(); };
  services.countPageFrames = []() -> int { return GetOpenPageCount(); };
  services.showTimedPrompt = [](LPCSTR text, LPCSTR title) {
    CWnd* main = AfxGetMainWnd();
    TevTimedMessageBox(MB_OK | MB_ICONINFORMATION, text, title, 3000, IDOK, nullptr, main ? main->m_hWnd : nullptr,
                       nullptr);
  };
  // Escape on a restricted keyboard puts the keyboard wizard away.
  services.hideQuickInput = [] {
    if (g_pRuziZevDll) g_pRuziZevDll->HideQuickInput();
  };
  // The keyboard wizard open over a page holds the key lock.
  services.isKeyLocked = []() -> BOOL {
    HWND wizard = g_pRuziZevDll ? g_pRuziZevDll->GetQuickInputWindow() : nullptr;
    return wizard && ::IsWindowVisible(wizard);
  };
  // The trading window comes from the trading library, bound once for the process; without the
  // library command 30018 stays grayed.
  static CTradeDll trade;
  if (trade.Load() && trade.Entry(0))
    services.createTradeWindow = [](HWND view) -> HWND { return trade.CreateTradeWindow(view, 0); };
  // F1 and F2 open the detail report the tab layer chooses for the page's target.
  services.setDetailPageType = [](StockItemInfo* target, UINT key) -> BOOL { return MapDetailKind(target, key); };
  // On a grid row they open the row stock's details through the page in front.
  SetGridDetailKeyHandler([](UINT key, const CodeInfo& code) -> BOOL {
    CQvChildFrame* frame = GetActivePageFrame();
    auto* view = frame ? dynamic_cast<CViewCutPage*>(frame->GetCutPageView()) : nullptr;
    if (!view) return FALSE;
    // The page's own record names the kind: an index's minutes, a day chart's days.
    StockItemInfo record = *view->GetItem();
    record.code = code;
    if (!MapDetailKind(&record, key)) return FALSE;
    view->OpenReportItem(&record, 26023, 1);
    return TRUE;
  });
  // 导出文件: the export dialog names the file and its kind (mode 7 offers text, Excel and
  // picture, mode 4 the picture alone); the page writes it.
  services.runExportDialog = [](int mode, CWnd* parent, CString* path, int* kind) -> BOOL {
    CDataOutput dialog(parent, mode);
    if (dialog.DoModal() != IDOK) return FALSE;
    *path = dialog.m_strFileName;
    *kind = dialog.GetChosenKind();
    return TRUE;
  };
  services.panePeriod = [](CCutBase* pane) -> int {
    auto* kline = dynamic_cast<CCutTechAnalysis*>(pane);
    return kline ? kline->GetPeriod() : 0;
  };
  services.reloadPaneExRights = [](CCutBase* pane, BOOL adjusted) {
    auto* kline = dynamic_cast<CCutTechAnalysis*>(pane);
    if (!kline) return;
    // The adjustment the display settings now choose (their second word: 0x20000 forward,
    // 0x40000 backward).
    CPublicData* settings = GetPublicData();
    int mode = KLINE_EXRIGHTS_NONE;
    if (adjusted && settings->TestSwitch2(KLINE_EXRIGHTS_FORWARD))
      mode = KLINE_EXRIGHTS_FORWARD;
    else if (adjusted && settings->TestSwitch2(KLINE_EXRIGHTS_BACKWARD))
      mode = KLINE_EXRIGHTS_BACKWARD;
    kline->SetExRightsMode(mode);
    kline->RebuildShownBars();
  };
}

}  // namespace

void BindTerminalModules() {
  // Classes found by name only must be linked in and announced.
  AfxClassInit(RUNTIME_CLASS(CTerminalPageFrame));
  AfxClassInit(RUNTIME_CLASS(CTableBaseWnd));
  AfxClassInit(RUNTIME_CLASS(CTableBaseWndDetail));
  AfxClassInit(RUNTIME_CLASS(CTableBaseWndReportAnalysis));
  AfxClassInit(RUNTIME_CLASS(CViewCutPage));
  AfxClassInit(RUNTIME_CLASS(CViewQuote));  // and the rest of the page-view family with it
  RegisterReportGridClasses();
  RegisterKLinePage();
  RegisterStockTrendPage();
  RegisterIndexTrendPage();
  RegisterSHSZIndexPage();
  RegisterMulIndexPage();
  RegisterADLBBIPage();
  RegisterDrawingTools();
  RegisterGannPage();
  RegisterStarFieldPage();
  BindRightPanelBar();
  BindRightTabStrips();
  BindTabsPageBars();
  BindPageTabBar();
  BindTitleCoolTab();
  BindPageTabServices();
  RegisterTabViews();
  RegisterRightGrids();
  BindHost<CPageTemplateHost>(&g_host);
  BindHost<CDockBarHost>(&g_host);
  BindHost<CStatusStripHost>(&g_host);
  BindHost<CMainWindowHost>(&g_host);
  BindHost<CProgramUpdateHost>(&g_host);
  BindCommandHost(GetTerminalCommandHost());
  BindAnalysisReports();
  BindSectorAlarmHost();
  BindSettingsServices();
  BindToolDialogServices();
  BindInfoModule();
  BindInfoBrowse();
  BindWebViews();
  BindInfoEditor();
  BindDownloadServices();
  BindSettingsDialogs();
  BindPageDefinitionDialogs();
  BindSettingsToolDialogs();
  BindServiceClient();
  terminal::BindWebServices();
  BindHtmlEditorServices();
  SetHistoryPaneClasses(RUNTIME_CLASS(CViewQuote), RUNTIME_CLASS(CViewRight));
  // A chart that changes its stock or page hides the history window of the old one.
  SetHideHistoryWindowHook(HideHistoryWindow);
  CQvGridTable::SetOpenStockHandler(OpenFromReport);
  CQvGridTable::SetScopeProvider(ReportScopeStocks);
  BindShellHooks();
  BindStatusBar();
  BindPageLayer();
  BindDisplaySettingLookups();
  BindPromptWindow();
  // A damaged settings or sector file is said in the prompt window, which keeps the program going.
  g_pfnTellDamagedFile = [](const CString& text) { ::ShowPromptText(0, text); };
  // The alarm file is read only when the alarms are; a damaged one is said at start all the same.
  AddDamagedFileCheck(&CQvAlarmManager::CheckFileAtStart);
  // Column records are read one by one as the catalogue is built: a damaged one is found at start.
  AddDamagedFileCheck(&CheckColumnPropertyFile);
  AddDamagedFileCheck(&CheckSectorFilesAtStart);
  // A page tells a refused data file of its stock by the market's data folder.
  g_pfnMarketDataFolder = [](WORD marketType) { return GetMarketFolder(marketType); };
}

CFrameWnd* OpenQuoteBoard() {
  if (CQvChildFrame* open = FindOpenPage("动态显示牌")) {
    open->ActivateFrame(-1);
    return open;
  }
  CQvDocManager* manager = GetPageDocManager();
  CFrameWnd* frame = manager ? manager->ActivatePageOfTemplate(26201, 1, 0, nullptr, 0) : nullptr;
  if (CTerminalPageFrame* page = AsPage(frame)) {
    static const int kBoard = 26203;
    page->SetPageTarget(&kBoard, 0, 0, 0);
    page->RecalcLayoutOnce();
  }
  return frame;
}

namespace {

// Names a technical-analysis page that has no name yet and shows the stock in the given period
// (the period its chart shows when none is given).
CViewCutPage* ShowStockOnTechPage(CTerminalPageFrame* frame, CStockInfo* stock, int period, BOOL intraday = FALSE) {
  if (frame->GetPageSetting()->m_strName.IsEmpty()) {
    PageSetting page;
    page.m_strName = "技术分析";
    page.m_nPageId = -1;
    frame->SetPageDescriptor(&page, 1);
  }
  auto* view = DYNAMIC_DOWNCAST(CViewCutPage, frame->GetCutPageView());
  if (!view) return nullptr;
  if (period <= 0) {
    auto* pane = dynamic_cast<CCutTechAnalysis*>(view->GetCurrentPane());
    period = pane ? pane->GetPeriod() : KPERIOD_DAY;
  }
  StockItemInfo item;
  item.category = IsDomesticIndexType(stock->m_code.wMarketType) ? 36 : 105;
  item.flags = (DWORD)period;
  if (intraday) {
    // The page switch turns an index into its own index page.
    item.category = 96;
    item.flags = 0;
  }
  item.code = stock->m_code;
  view->ChangeStock(&item, 1, 1, 0, 0);
  view->RecalcLayout(CRect(0, 0, 0, 0), -1);
  g_lastCode = stock->m_code;
  return view;
}

}  // namespace

namespace {

// The technical page with the stock on it: its K-line chart, or its intraday chart.
CFrameWnd* OpenStockChart(CStockInfo* stock, int period, BOOL intraday) {
  if (!stock) stock = CurrentStock();
  if (!stock) return nullptr;
  CQvDocManager* manager = GetPageDocManager();
  CFrameWnd* opened = manager ? manager->ActivatePageOfTemplate(-1, 1, 0, nullptr, 0) : nullptr;
  CTerminalPageFrame* frame = AsPage(opened);
  if (!frame) return nullptr;
  CViewCutPage* view = ShowStockOnTechPage(frame, stock, period, intraday);
  if (!view) return nullptr;
  frame->ActivateFrame(-1);
  frame->SetActiveView(view, TRUE);
  view->SetFocus();
  view->Invalidate(FALSE);
  return frame;
}

}  // namespace

CFrameWnd* OpenStockKLinePage(CStockInfo* stock, int period) { return OpenStockChart(stock, period, FALSE); }

CFrameWnd* OpenStockTrendChart(CStockInfo* stock) { return OpenStockChart(stock, 0, TRUE); }

void ShowCurrentStockOnNewPage(CFrameWnd* page) {
  CTerminalPageFrame* frame = AsPage(page);
  CStockInfo* stock = CurrentStock();
  if (!frame || !stock) return;
  if (CViewCutPage* view = ShowStockOnTechPage(frame, stock, 0)) view->Invalidate(FALSE);
}

CStockInfo* StockToCarry(CFrameWnd* from) {
  if (CStockInfo* stock = StockOfPage(AsChildFrame(from))) return stock;
  return CurrentStock();
}

void NotePageLeft(CFrameWnd* frame) {
  if (CStockInfo* stock = StockOfPage(AsChildFrame(frame))) g_lastCode = stock->m_code;
}

void NotePageActivated(HWND frame) {
  // Going back activates a page already on the road: the road stays as it is.
  if (g_goingBack) return;
  std::vector<HWND>& order = ActivationOrder();
  order.erase(std::remove(order.begin(), order.end(), frame), order.end());
  order.push_back(frame);
}

BOOL ActivatePreviousPage() {
  std::vector<HWND>& order = ActivationOrder();
  CQvChildFrame* active = GetActivePageFrame();
  // The page left comes off the road, so that Esc after Esc goes on back the way the user came
  // instead of returning to the page just left.
  if (active) order.erase(std::remove(order.begin(), order.end(), active->m_hWnd), order.end());
  while (!order.empty()) {
    const HWND previous = order.back();
    auto* frame = ::IsWindow(previous) ? DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(previous)) : nullptr;
    if (!frame) {
      order.pop_back();
      continue;
    }
    g_goingBack = true;
    frame->ActivateFrame(-1);
    g_goingBack = false;
    if (CView* view = frame->GetActiveView()) view->SetFocus();
    return TRUE;
  }
  if (CFrameWnd* board = OpenQuoteBoard(); board && board != active) return TRUE;
  return FALSE;
}

}  // namespace terminal

