#pragma once
// The frame of one page and the page's data endpoint: it holds the page's views, collects their
// requests and sends them on the connection of their class (or to the local store), takes every
// answer and connection event the main window forwards and hands the answers to its views, its
// bars and the windows registered for broadcasts. The first frame of the process starts the data
// layer. UI thread only.
#include "chartbase/MainDataObject.h"
#include "market/QvChildFrameComm.h"
#include "mfc/MDIFrameWnd.h"
#include "pageframe/PageFrameLinks.h"

class CView;
class CControlBar;
class CSplitterWnd;
class CSplitViewLink;
struct DownloadJob;
struct DownloadOperation;
struct InstallJob;

// Frame flags the page opener sets and clears.
enum : DWORD { PAGEFRAME_FLAG_OPENING = 0x1 };

// Page style of the tab and split pages: their views form the frame's view list.
constexpr int PAGE_STYLE_TABSPLIT = 26043;

class CQvChildFrame : public CMDIChildWnd, public CQvFrameServices {
  DECLARE_DYNCREATE(CQvChildFrame)
public:
  CQvChildFrame();
  ~CQvChildFrame() override;

  // ---- library operations
  void Serialize(CArchive&) override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  void OnUpdateFrameTitle(BOOL) override {}
  CView* GetActiveView() const override { return CMDIChildWnd::GetActiveView(); }

  // ---- views of the page
  CView* GetDataView();
  // The view a stock or code goes to: a split page's unit hands it to the page it shows.
  CView* GetScopeView();
  CView* GetCutPageView();
  CView* GetActiveCutPageView() { return GetCutPageView(); }
  CView* GetCurrentView();
  int SetCurrentView(CView* view);
  void SwitchCurrentView(CView* view);
  void SetActiveView(CView* view, BOOL notify);
  void SetMainView(CView* view);
  void AttachViewToDocument(CView* view, BOOL attach);
  void AddViewToList(CView* view);
  CView* GetSingleView() const { return m_pSingleView; }
  const CPtrArray& GetViewList() const { return *m_pViewList; }
  CPtrArray& GetSplitViews() { return m_splitViews; }
  void SetRememberedView(CView* view) { m_pRememberedView = view; }
  void SetPageStyle(int style) { m_nPageStyle = style; }
  int GetPageStyle() const { return m_nPageStyle; }
  CStockInfo* GetCurrentStock();
  // The outermost cut-page view under the frame that holds the data view (or the first listed
  // view); the search page's first pane (else the single view); the page view of the function
  // groups (bar 4096, else the search page's active pane).
  CView* GetPageView();
  CView* GetSearchPaneView();
  CView* GetFunctionGroupFrame();
  // The search page's splitter, owned by the frame from here on.
  void SetSearchSplitter(CSplitterWnd* splitter);
  // The right column of the search page: 0 hide, 1 show, 2 as last chosen (bar 4096 takes it when
  // the page has one).
  void ShowRightColumn(int mode, int argument);
  // The page view's own requests (the caller's arrays take its packet).
  void MakePageRequests(int serial, SHORT* length, CPtrArray* receivers, CPtrArray* packets, CShortArray* lengths);
  // The function-group frame's view and the data view refresh with code 28704.
  void RefreshFunctionViews();
  // Command 57669: the context-help mode toggles; with Shift the page view takes a click there.
  void OnContextHelp();
  // Print preview and printing are not offered on the multi-stock and menu pages.
  void OnUpdateFileCommands(CCmdUI* ui);
  void OnUpdateFileCommandIds(UINT, CCmdUI* ui) { OnUpdateFileCommands(ui); }
  // Split frames answer TRUE: every view of their split list then takes the page's answers.
  virtual BOOL ViewsFormList() { return FALSE; }
  // The main window's menu follows this page (the template frames set it; nothing here).
  virtual void UpdateFrameMenu(BOOL) {}
  // The name the window menu lists the page by: its registered name, or what its view shows when
  // the page was opened without one (a ranking by quick code, say).
  virtual CString GetListedName(const CString& registered) { return registered; }

  // Every view of the page refreshes its content; the active view fully.
  int RefreshPage();
  // Tells every view of the page view's document about a stock whose values changed; 0 without
  // a document.
  int ForEachDocumentView(CStockInfo* stock);
  // The first page shown in the process lays out its bars and lets the sites reconnect.
  void RecalcLayoutOnce();
  void SetFocusToView();
  void LayoutSearchSplitter();

  // ---- page descriptor and flags
  PageFrameDescriptor* SetPageDescriptor(const PageFrameDescriptor* descriptor, BOOL registerName);
  const PageFrameDescriptor& GetPageDescriptor() const { return m_descriptor; }
  BOOL IsResizeAllowed() const { return m_descriptor.bNoResize == 0; }
  // A page whose tabs a double click does not close: the pages of templates 29856 and -1, and
  // split pages of the protected groups 1 to 20.
  BOOL IsFixedPage() const;
  BOOL IsAutoScale() const { return m_descriptor.bAutoScale; }
  void TogglePageEditMode();
  void SetFlags(DWORD value) { m_dwFlags = value; }
  void AddFlags(DWORD bits) { m_dwFlags |= bits; }
  void ClearFlags(DWORD bits) { m_dwFlags &= ~bits; }
  BOOL TestFlags(DWORD bits) const { return (m_dwFlags & bits) != 0; }
  void DeleteDownloadJob();
  void SetDownloadJob(CObject* job);
  // Bars that belong to this page, by id (4096 function group, 4097 ...).
  CControlBar* GetPageBar(WORD id);
  void SetPageBar(WORD id, CControlBar* bar);

  // ---- requests
  // Asks the page's views for their packets; the packets and lengths (when given) become the
  // caller's. Returns the number of receivers.
  int CollectRequests(CPtrArray* receivers, int serial, CPtrArray* packets, CShortArray* lengths);
  int CollectViewRequests(CPtrArray* receivers, int serial, CPtrArray* packets, CShortArray* lengths);
  // One packet on the connection of its class (0: the class the packet names), else the local
  // store. Flags: 0x2 also serve it locally, 0x100 only locally, 0x400 only a site of the class.
  int SendRequest(const BYTE* packet, int length, int flags, int commClass);
  int SendRequestOnLink(const BYTE* packet, int length, int flags, int commClass);
  int SendOnDataObject(const BYTE* packet, int length) { return SendRequest(packet, length, 4, 0); }
  void RequestPageData();
  // True with a link whose handle is the local store's, or without one while the quotes site has
  // no connection.
  BOOL IsLocalLink(const CCommLink* link);

  // ---- answers
  void DispatchAnswer(CommNotice* notice) override;
  // The information site's notices take the same road as the others.
  BOOL TakesInfoNotices() override { return TRUE; }
  int ApplyStockChanges(const BYTE* answer, int received);
  // A server-switch answer becomes the frame's own sub-code 105 request.
  void PostServerSwitch(const CommNotice* notice);
  void ReconnectQuotesSite();
  void FinishQuotesReconnect();
  void RetryQuotesLink(BOOL retry, CCommLink* link);
  void ResetConnections();

  // ---- the page's data object, through which chart objects, grids and dialogs reach the page
  CMainDataObject& GetDataObject() { return m_data; }
  // A chart host's stock change asks the page to refresh (nothing here).
  virtual int RefreshView(void*, int) { return 0; }

  // The frame's endpoint of the server connections. Tests and the application choose its
  // connection manager; the global one by default.
  CQvChildFrameComm& GetComm() { return m_comm; }
  void SetCommManager(CCommDataManager* manager) { m_comm.SetManager(manager); }
  CCommDataManager* GetCommManager() const { return m_comm.GetManager(); }
  // The 32-bit id the frame's requests carry and its answers echo.
  DWORD GetRequesterId() const { return m_comm.GetRequesterId(); }

  // Registered messages.
  LRESULT OnCommDataMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnInitData(WPARAM, LPARAM) { return 0; }
  LRESULT OnReturnZero(WPARAM, LPARAM) { return 0; }
  LRESULT OnPageNameQuery(WPARAM, LPARAM);
  // "TEV_GET_TEVMAIN": wParam is the message's own id plus a sub-code; any other wParam, and the
  // sub-codes without a result of their own, give the frame's data object.
  virtual LRESULT OnGetTevMain(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnWindowDataExchange(WPARAM wParam, LPARAM lParam);
  // "Compile Data": data queries of the formula library and the companion libraries.
  virtual LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  // The job commands of "Compile Data": progress, alarms, the sector report and re-requests.
  LRESULT OnJobCommand(WPARAM wParam, LPARAM lParam);
  // Starts a stock selection for the job record and owner; 1 when started (with a progress window
  // except for 29864).
  int StartSelection(int command, LPARAM record, HWND owner);
  // The report commands of "Compile Data": formula values, the stock range, the report-column
  // worker, the selection result grid, the sector report and its statistics, report analysis.
  LRESULT OnReportJobCommand(WPARAM wParam, LPARAM lParam);
  // A report-analysis command on the report-analysis page (opened when this page is none).
  LRESULT RunReportAnalysis(UINT command, LPARAM payload);
  LRESULT RunIntervalAnalysis(LPARAM payload);
  // An alarm notice: the receiver's answer decides sound and text; its bit 3.
  LRESULT OnAlarmNotice(const BYTE* payload);
  // "Compile Drag Data": a scope command (0x1000-0x1013) with its scope.
  virtual LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);
  // A scope command on this page: the quick codes 71-76 open information items; the page views'
  // frames act on the rest.
  virtual int ExecuteScopeCommand(int command, const StockScope* scope);
  // Selectors 13, 34 and 41 of a split page: the unit of the source view links its units.
  int LinkUnitsOfSplitPage(int selector, const StockScope* scope);
  class CLinkedUnitsView* FindSourceUnit();
  // 1 routes a scope command, 0 runs it on this page, 29797 opens the drawing tool bar. A drop
  // for the detail or information pages takes the page's stock code into the scope.
  int ClassifyDragTarget(int command, StockScope* scope);
  // The information request of quick code 15 for the page's stock.
  void RequestStockInformation();
  // "DOWNLOAD_QV_MESSAGE" and "TEV_DOWNLOADDATA_MSG" of the download pages and installers.
  virtual LRESULT OnDownloadQvMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnDownloadDataMsg(WPARAM wParam, LPARAM lParam);
  // Hands a file-list job (its operation code set by the caller) to the download engine, which
  // reports to this frame; nothing happens without an engine.
  void StartDownloadJob(DownloadJob* job);
  // Applies a packet the queue hands back (on this thread), then the active page asks again.
  static void ApplyInitPacket(CommNotice* record);
  void OnInitPacketApplied();
  // Runs an installation or generation job on a worker (asking first while one runs); 1 when started.
  int StartBackgroundJob(const InstallJob* job);
  // Installs what the frame's package fetch brought once the engine ended it.
  void InstallFetchedPackages();
  // Command 26106: writes "HqVersion.dat" from the program files' version stamps.
  void OnMakeVersionFile();
  // Starts the downloaded "Setup.EXE" of the program folder when the user agrees, then closes the
  // terminal; 1 when it started.
  int StartDownloadedSetup();
  // "Compile Update Data": the page's views refresh with the update code.
  virtual LRESULT OnCompileUpdateData(WPARAM wParam, LPARAM lParam);
  LRESULT OnInfoDataRequest(WPARAM wParam, LPARAM lParam);
  // "TEV_ALL_MSG_DATA" asked the frame to run the thread's message loop from inside a handler; the
  // frame answers 0 and runs none (a nested loop would return only at WM_QUIT).
  LRESULT OnAllMsgData(WPARAM, LPARAM) { return 0; }
  // "TEV_ALL_MENU_MSG": a sector command of the frame's sector menus with its text shows that
  // sector; 1 when taken.
  LRESULT OnAllMenuMsg(WPARAM wParam, LPARAM lParam);
  // Re-request of the page after the initial data: the page's packets, the status window's and
  // the collected ones in one batch.
  void RequestPageAgain(BOOL withReports);
  // A page that was behind others when the initial packets of a login or reconnection came has not
  // asked the server since: brought to the front, it asks again (once the activation has settled).
  void RequestAgainIfMissedInitialData();
  // Counts the runs of initial packets of this process.
  static int& InitialDataRound();
  // Its information request of the report information path (type 0x502); null when the path
  // file gives no path.
  BYTE* BuildReportInfoRequest(int serial, WORD* length);
  // The status window's requests and the page's collected ones, sent at once.
  void SendStatusAndPageRequests();

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnClose();
  void OnDestroy();
  void OnChar(UINT key, UINT repeat, UINT flags);
  // The next typed character is not a quick-code key: an in-place editor opened on its key-down.
  void SwallowNextChar() { m_bSwallowNextChar = TRUE; }
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnTimer(UINT_PTR id);
  // Timers 8 (update check), 9 (alarm list) and 10 (news and prompt files), once per process.
  void StartFrameTimers();
  void OnPrintPreview();
  void OnPrint();
  void OnNoCommand() {}

  // Run-time menu ranges: open pages, market-class reports, font zoom, window styles.
  void OnPageCommandRange(UINT id);
  // The index trend commands 28464-28489 go to a cut-page view.
  void OnIndexTrendCommand(UINT id);
  // Opens the technical-analysis page with the stock of the view (the data view when null); the new
  // page's data view, or null.
  CView* OpenTechPageForStock(CView* view);
  // The formula, when the store has it, dropped on the active page ("Compile Drag Data" 0x1002).
  void SendFormulaDrop(LPCSTR name, int kind);
  // The indicator drop-down of 28775-28777: the chosen indicator on the technical-analysis page.
  void ChooseListedIndicator(UINT id);
  void OnUpdatePageCommandRange(UINT id, CCmdUI* ui);
  void UpdatePageCommandRangeRules(UINT id, CCmdUI* ui);
  void OnPageMenuCommand(UINT id);
  // 30648 财务图示: the data view's finance graphics of a domestic stock (not an index).
  void OnFinanceChartCommand(UINT id);
  void OnUpdateFinanceChartCommand(CCmdUI* ui);
  void OnUpdateFinanceChartCommandIds(UINT, CCmdUI* ui) { OnUpdateFinanceChartCommand(ui); }
  // The active page's document saves its page file (SAVE_PAGE_PLAIN also writes its definition);
  // "未知错误！" when it has none.
  void SaveCurrentPage(int mode);
  // The split view that holds the focus (null when a splitter or nothing comes first).
  static CSplitViewLink* FindFocusedSplitView();
  // The screen rectangle the main window leaves for page windows: its frame, its docked bars,
  // the status bar, the function-group bar and the information tree taken away.
  void GetPageAreaRect(CRect* area);
  // The page's own context menu ("菜单ID") at the cursor, without item 26151; FALSE without one.
  BOOL ShowPageContextMenu();
  // The split view holding the active view, unless a tab view comes first; null without one.
  CSplitViewLink* FindSplitViewOfActiveView();
  // Opens the current window style's default page; null when none opened.
  virtual CQvChildFrame* OpenStyleDefaultPage();
  // With STYLE_PAGE_THEN_RECONNECT the opened page, after closing the others, finishes the
  // reconnection of the quotes site (FinishQuotesReconnect).
  enum { STYLE_PAGE_THEN_RECONNECT = 1 };
  CQvChildFrame* OpenStyleDefaultPageThen(LPARAM followUp);
  // The page commands 29794-30294.
  void OnPageCommand(UINT id);
  void ToggleFullScreen();
  // Forward, backward and no price adjustment; 29929 walks none, forward, backward.
  void ApplyAdjustment(UINT id);
  void ChoosePeriod(UINT id);
  // The password change request (0x010C) with the dialog's scrambled record.
  void ChangePassword();
  // Copies the kept default colour and font templates back; TRUE when both were copied.
  int RestoreDefaultTemplates();
  // Drops the initial code lists and asks every site for them again.
  void ReinitialiseData();
  // Adds the current stock to the own sector, or removes its first entry there.
  int ToggleOwnSector();
  // True when the alarm list window exists and listens ("Compile Data" 5 answers 1).
  static BOOL IsAlarmListListening();
  // The information downloader fetches into "DownloadDataTemp\" and reports to this frame.
  void StartInfoDownload();
  // Re-applies the link options of the current site and re-reads the common site settings.
  int ResetCommOptions();
  // Imports a text file the user chooses into the sector ("自选股" when none is named).
  int ImportBlockFromText(LPCSTR blockName);
  // Help topics (the local help file, fetched on request), online help and the service centre.
  void OnHelpCommand(UINT id);
  void OnUpdateHelpCommand(CCmdUI* ui);
  // ---- information and service menus
  // A link text "target;kind;..." of the information items and the user's own links; userLink
  // marks the user's own (profile) links, which may name trading programs anywhere.
  void OpenInfoLink(LPCSTR link, LPCSTR name, LPCSTR section, BOOL userLink);
  void OpenServiceLink(LPCSTR link, LPCSTR name, LPCSTR section);
  void OpenStockPoolLink();
  // Ids 28490-28691 and the quick codes -71 to -76.
  void OnInfoCommand(int id);
  void OnInfoCommandRange(UINT id);
  void OnUpdateInfoCommand(CCmdUI* ui);
  void OnUpdateInfoCommandIds(UINT, CCmdUI* ui) { OnUpdateInfoCommand(ui); }
  void OnInfoTreeCommand(UINT id);
  void OnServiceTreeCommand(UINT id);
  void OnUpdateServiceCommand(CCmdUI* ui);
  void OnUpdateServiceCommandIds(UINT, CCmdUI* ui) { OnUpdateServiceCommand(ui); }
  // The items of the online stock information groups ("网上个股资料"), ids from 1.
  static int BuildOnlineStockMenu(CMenu& popup, CStringArray& links, CStringArray& keys);
  // Enables, checks and names the page commands the frame can judge without its page.
  void OnUpdatePageCommand(CCmdUI* ui);
  void UpdatePageCommandRules(CCmdUI* ui);
  // FALSE for a command whose dialog, page or formula plug-in the command host lacks: its items
  // are grayed rather than doing nothing.
  BOOL IsCommandOffered(UINT id);
  void OnUpdateOfferedCommand(CCmdUI* ui);
  void OnUpdateOfferedCommandIds(UINT, CCmdUI* ui) { OnUpdateOfferedCommand(ui); }
  // Opens the page of a template and hands it this page's current item with the command (28791
  // sector hot spots: activated and asked for its data; 28497: laid out again).
  void OpenTemplateWithItem(int templateId, UINT command);
  // The Hong Kong stock types of command 30049 in a popup at the cursor.
  void ShowHkTypePopup();
  void OnUpdatePageCommandIds(UINT, CCmdUI* ui) { OnUpdatePageCommand(ui); }
  // The command entry of panes, figures and the formula plug-in; 1 when the id was handled.
  virtual int ExecuteCommand(UINT id, void* argument);
  // Fills a drop-down's popup with the indicators of "TechList.ini" (ids 1, 2, ...); 1 when built.
  int BuildIndicatorMenu(CMenu* menu, UINT id);
  // Sector commands of the frame; the last one is remembered.
  void OnBlockCommand(UINT id);
  void OnUpdateBlockCommand(CCmdUI* ui);
  void OnUpdateBlockCommandIds(UINT, CCmdUI* ui) { OnUpdateBlockCommand(ui); }
  // The sector definition menus 41223-41437 (block.1 .. block.3) and the system sector menu (26263)
  // are built in place by the page view's sector-menu builder.
  void OnUpdateBlockFileMenu(UINT, CCmdUI* ui);
  void OnBlockFileMenu(UINT) {}
  int GetLastBlockCommand() const { return m_nLastBlockCommand; }
  // Stock-type sub-menus of the Hong Kong and Shanghai/Shenzhen markets.
  void BuildHkTypeMenu(CCmdUI* ui);
  void BuildShSzTypeMenu(CCmdUI* ui);
  // The futures categories and special sectors (30036) and the markets of every class (30037).
  void BuildFuturesSectorMenu(CCmdUI* ui);
  void BuildMarketMenus(CCmdUI* ui);
  // Writes the stocks of a text file of "type code" lines into the sector; the file dialog that
  // chooses it waits for the layer's file dialog.
  int ImportBlockFile(LPCSTR path, LPCSTR blockName);
  void SwitchWindowStyle(int index);

protected:
  // What the frame's endpoint asks of it.
  void StoreAnswerLocally(CommNotice* notice) override;
  BOOL IsLocalDiskSender(int sender) override;
  void OnConnectIndicator(float value) override;
  void ShowPrompt(const CString& text) override;
  // The quote server's word on a password change.
  void ShowTextMessage(const CString& text) override;
  void RefreshStock(CStockInfo* stock) override;
  void OnStockValuesApplied(int units) override;
  void EnqueueInitPacket(const CommNotice& record) override;
  BOOL HasStatusWindow() override { return Host<CStatusStripHost>().HasStatusWindow(); }
  HWND CreateFloatWindow() override;
  void DrawIndexPanel(const CodeInfo& code, const BYTE* values, int size) override {
    Host<CStatusStripHost>().DrawIndexPanel(code, values, size);
  }
  void TakeIndexSummary(CommNotice* notice) override;
  void OpenMarketReport(UINT id);
  // The link's target with the login and the current stock filled in.
  CString FillLink(const CString& target);
  void SendInfoTreeRequest(LPCSTR name, LPCSTR section, LPCSTR file, DWORD requester);
  void LaunchTradingLink(const CStringArray& fields, BOOL userLink);
  void BuildOpenPageMenu(CCmdUI* ui);
  void BuildStyleMenu(CCmdUI* ui);
  void BuildHongKongIndexMenu(CCmdUI* ui);
  // The defined pages shown in the main menu ("%i、%s\t%s", ids 29116 on).
  void BuildPageListMenu(CCmdUI* ui);
  // The axis fields of the star-field chart (29190 X, 29211 Y) with the current one checked.
  void BuildStarFieldAxisMenu(CCmdUI* ui);

  // The data object answers for the frame.
  class CPageData : public CMainDataObject {
  public:
    explicit CPageData(CQvChildFrame* frame) : m_frame(frame) {}
    int RefreshView(void* view, int value) override { return m_frame->RefreshView(view, value); }
    int CollectRequests(void* receivers, void* serial, void* packets, void* lengths) override;
    int CollectViewRequests(void* receivers, void* serial, void* packets, void* lengths) override;
    CWnd* GetOwnerWindow() override { return m_frame; }
    // The page's stock-code table holds entries.
    BOOL HasCodeSlots() const { return m_nSlots > 0; }

  private:
    CQvChildFrame* m_frame;
  };

  CQvChildFrameComm m_comm;
  CPageData m_data;
  CView* m_pSingleView;
  CPtrArray* m_pViewList;
  CView* m_pRememberedView;
  CView* m_pClientView;
  CSplitterWnd* m_pSearchSplitter;
  int m_nRightColumnState;
  int m_nPageStyle;
  CView* m_pCurrentView;
  PageFrameDescriptor m_descriptor;
  int m_nDefaultMenuId;
  int m_nDefaultToolbarId;
  CMapWordToPtr m_bars;
  int m_nLastBlockCommand;
  CStockInfo* m_pCurrentStock;
  CObject* m_pDownloadJob;
  DWORD m_dwFlags;
  CPtrArray m_splitViews;
  BOOL m_bSwallowNextChar;
  BOOL m_bPageAgainPosted = FALSE;  // a re-request after initial packets waits in the queue
  int m_nInitialDataRound;          // the run of initial packets the page last asked again after

  DECLARE_MESSAGE_MAP()
};

// ---- process-wide services of the page frames

// Open-page map: page name to the frame that shows it.
CQvChildFrame* FindOpenPage(LPCSTR name);
CQvChildFrame* RegisterOpenPage(LPCSTR name, CQvChildFrame* frame);
BOOL UnregisterOpenPage(LPCSTR name);
int GetOpenPageCount();
// The names and frames of the open-page map in its iteration order; returns the count.
int GetOpenPages(CStringArray& names, CPtrArray& frames);
// Page history: the last 21 page names shown, newest last.
void AddPageToHistory(CQvChildFrame* frame, LPCSTR name);
void AddFrameToHistory(CQvChildFrame* frame);
// Set by the multi-stock view before it switches pages: the next entry is made once only.
void SetHistoryOneShot(BOOL on);
const CStringArray& GetPageHistory();
void ClearPageHistory();
// Appends the saved stock-screening condition groups (owned by the list); 1 when the whole file
// was read.
int LoadConditionFile(CPtrArray& groups);
// The Hong Kong stock types of the main and growth boards; 0 when a board's block is missing.
int FillHkTypePopup(CMenu* menu);
// The stocks named by "type code ..." lines (CRLF separated) that the stock lists know.
int ParseBlockText(const CString& text, CPtrArray& stocks);
// The add-to-sector items of the page menus: "自选板块" and the user sectors, at most five,
// 26258-26262. 26263 is the system sectors' item, 26264 the sector manager, 26265 on the system
// sectors, so the page view's builder lists no more than ADD_TO_SECTOR_LIMIT of them.
enum : UINT { ADD_TO_SECTOR_FIRST = 26258, ADD_TO_SECTOR_LIMIT = 5 };
inline BOOL IsAddToSectorCommand(UINT id) { return id >= ADD_TO_SECTOR_FIRST && id < ADD_TO_SECTOR_FIRST + ADD_TO_SECTOR_LIMIT; }
// The market menus of a market class: every stock type with a name and stocks under its menu id,
// a new menu column at the first item (columnBreak), separators between the markets and before
// the first item (leadingSeparator, without a column break); "无" when none. The items added.
int AppendMarketMenus(CMenu* menu, int category, BOOL columnBreak, BOOL separators, BOOL leadingSeparator);
// Appends the stock to the sector's file (created when missing); the file's result.
int AddStockToSector(LPCSTR name, CStockInfo* stock);
// Set while every page is being closed at once.
void SetClosingAllPages(BOOL on);
BOOL IsClosingAllPages();

// Starts the data layer once per process; 1 the first time, 0 after.
int StartDataLayer(CWnd* window);
BOOL IsDataLayerStarted();
// Handle of the local store's link, 0 when it is not open.
int GetLocalDiskLinkHandle();
// What makes the floating commentary window for a page frame (null: there is none).
void SetCommentaryWindowMaker(HWND (*maker)(CWnd* frame));
// Tests start each case afresh: the one-time flags, the open-page map and the local link.
void ResetPageFrameGlobals();
// At the main window's close: the local store's files and link, the batch sender and the
// broadcast list are let go.
void ShutdownModules();
void ResetFrameTimersFlag();

// Windows that want every answer ("TEV Comm Data" with the notice).
void RegisterCommDataWindow(CWnd* window);
void UnregisterCommDataWindow(CWnd* window);
void BroadcastCommData(WPARAM wParam, LPARAM lParam);
int GetBroadcastWindowCount();
void ClearBroadcastList();
// The trading date both exchanges share, 0 when they differ or one is missing.
int GetCommonMarketDate();

// Menu ids of the market-class variants of a base menu; -1 for a category without one.
int GetMarketVariantId(int id, int commClass);
int GetCurrentMarketClass(int commClass);
// Page style of a page-open request (kind 130 report, 272 ranking or list).
int GetPageStyleOfRequest(const void* request);
int GetReportKindOfCommand(int commandId);
BOOL IsServerOperatorMode();
// The frame whose window is the main window's active MDI child, else the newest frame.
CQvChildFrame* GetActivePageFrame();

// After a colour or font change every page frame refreshes its page; 0 without a main window.
int ApplyDisplaySettingsToAllWindows();
// 0 top-left, 1 centred, 2 bottom-right of the main window; the size is kept.
void PlaceWindowByMainWindow(CWnd* window, int where);
class CQvViewObj;
BOOL IsSameMarketClassAsView(CQvViewObj* host, const CodeInfo* scopeCode, int kind);
// Minutes after midnight below the opening minute of the Shanghai market.
BOOL IsBeforeMarketOpen(int minutesOfDay);
// The object stored under the key, else the offered one, stored.
void* AddToMapUnlessPresent(CMapStringToPtr& map, LPCSTR key, CObject* object, BOOL deleteDuplicate);
void ResetLayoutOnceFlag();
// 1 while an installation with a progress window runs; installers stop when it reads 0.
int* GetInstallRunningFlag();

// True when "Communication.ini" lists a server of the class with that address and port.
BOOL IsConfiguredServer(LPCSTR address, WORD port, int commClass);
// "Setting\HqVersion.dat" with the [version], [HTTP] and [TCP] entries of every stamped program
// file; its path.
CString BuildVersionFile();
// Server name and address of a connection (the quotes site for null), and the number of sites.
CString GetLinkSiteText(const CCommLink* link);
CString GetLinkServerAddress(const CCommLink* link);
WORD CountEnabledSites();

// "TEV WINDOW DATA EXCHANGE": a code with 0x10000 in bits 16-19 and two values (pointer-sized
// in this build, since code 0x10002 carries a packet's address).
struct WindowExchangeRecord {
  int nCode;
  INT_PTR nFirst;
  INT_PTR nSecond;
};

#pragma pack(push, 1)
// A request for one code: head, count, spare, the code.
struct SingleCodeRequestRecord {
  RequestHead head;
  SHORT nCount;
  SHORT nSpare;
  CodeInfo code;
};
#pragma pack(pop)
static_assert(sizeof(SingleCodeRequestRecord) == 28);
void ClearSingleCodeRequest(SingleCodeRequestRecord* request);

// Index requests of the status window (0x0A02) and of the watch windows (0x0A03 and 0x0201), one
// packet per connection class; the caller owns them.
int MakeStatusBarRequests(CPtrArray& packets, CShortArray& lengths);
int CollectWatchListRequests(CPtrArray& packets, CShortArray& lengths);
