#pragma once
// What the page frame and its page commands ask of the program around them, one small interface
// per role. The program binds the roles it has at start-up (BindHost); a role left unbound
// answers with the defaults below, which stand for a terminal without that part, so the commands
// that need it are grayed or do nothing. A new hook goes into the role it serves.
#include <cstddef>
#include <vector>

#include "mfc/Afx.h"
#include "mfc/Collections.h"

class CQvChildFrame;
class CProgressWindowLink;
class CStockInfo;
class CView;
class CControlBar;
class CFrameWnd;
class CSplitterWnd;
class CCmdUI;
struct CodeInfo;
struct CommNotice;
struct FormulaPluginRequest;
struct InfoDownloadOperation;
struct KeyboardWizardEntry;

using CShortArray = CArray<SHORT, SHORT>;

// ---- binding

template <class Role>
struct HostRoleSlot {
  static inline Role* bound = nullptr;
};

// The role's bound host, else the role's own defaults.
template <class Role>
Role& Host() {
  static Role fallback;
  Role* bound = HostRoleSlot<Role>::bound;
  return bound ? *bound : fallback;
}

// The host stays the caller's; null puts the defaults back.
template <class Role>
void BindHost(Role* host) {
  HostRoleSlot<Role>::bound = host;
}

// Binds one object in each of the roles named: a part of the program (or a test's fake) that
// answers for several roles. Null puts their defaults back.
template <class... Roles, class Object>
void BindHostRoles(Object* host) {
  (BindHost<Roles>(host), ...);
}
template <class... Roles>
void BindHostRoles(std::nullptr_t) {
  (BindHost<Roles>(nullptr), ...);
}

template <class Role>
bool IsHostBound() {
  return HostRoleSlot<Role>::bound != nullptr;
}

// A role's default that stands for a part of the terminal not built yet writes once to the run
// log that the call `what` (role and method) did nothing, so a user's "nothing happened" can be
// traced. Later calls of the same default stay quiet.
void NoteMissingPart(const char* what);

// ---- page registry: the page definitions, the pages a command opens, saving and closing pages

class CPageRegistryHost {
public:
  virtual ~CPageRegistryHost() = default;
  // Whether OpenPageCommand opens the command's page.
  virtual BOOL HasPageCommand(UINT) { return FALSE; }
  // The pages a command opens with the page's stocks (29856, 29857, 29899, 30054, 30062, the
  // report-analysis commands).
  virtual BOOL OpenPageCommand(UINT, CQvChildFrame*) { return FALSE; }
  virtual void RunMenuPageCommand(LPCSTR) { NoteMissingPart("CPageRegistryHost::RunMenuPageCommand"); }
  // The style switch: the main frame drops its page tab bar; every page but the one kept closes;
  // the page opener opens a page by name with a stock (the name the registry links to the stock
  // for a registered page).
  virtual void BeginStyleSwitch() {}
  virtual void CloseOtherPages(CQvChildFrame*) {}
  virtual CQvChildFrame* OpenPageWithStock(CQvChildFrame*, LPCSTR, const CodeInfo*) { return nullptr; }
  virtual CString ResolveLinkedPageName(LPCSTR name, const CodeInfo*) { return name; }
  // Every page name (sections of the page file), and whether a page reads and is shown in the main
  // menu, with its hot key. The page dialog's opener for a name.
  virtual int GetPageNames(CStringArray&) { return 0; }
  virtual BOOL ReadMenuPage(LPCSTR, BOOL& inMenu, CString& hotKey) { return inMenu = FALSE, hotKey.Empty(), FALSE; }
  virtual CQvChildFrame* ShowOpenPageDialog(LPCSTR, BOOL) { return nullptr; }
  // Whether the page chooser exists (ShowOpenPageDialog with an empty name); 打开/删除 is grayed
  // without it.
  virtual BOOL HasOpenPageDialog() { return FALSE; }
  // The page's document saves its page file: SAVE_PAGE_PLAIN also writes the page's definition to
  // the registry and registers its hot key again; SAVE_PAGE_AND_CLOSE closes the page once saved.
  // -1 when the page has no document, else whether it was saved.
  virtual int SavePage(CQvChildFrame*, int) { return -1; }
  // One of the built-in page names (their pages are not saved from the menu).
  virtual BOOL IsBuiltInPageName(LPCSTR) { return FALSE; }
  // The page of a stock (the grid layer's stock page opener); null when none opened.
  virtual CQvChildFrame* OpenStockPage(CStockInfo*) { return nullptr; }
  // The technical-analysis page's view changes to the stock.
  virtual void ShowStockOnView(CView*, CStockInfo*) {}
  // The active items of a page view (CollectActiveItem); their number.
  virtual int CollectActiveItems(CView*, CPtrArray&) { return NoteMissingPart("CPageRegistryHost::CollectActiveItems"), 0; }
};

// ---- page registry: the page templates of the document manager

class CPageTemplateHost {
public:
  virtual ~CPageTemplateHost() = default;
  // Opens (or with create 0 finds) the page of a template; null when none.
  virtual CWnd* OpenTemplatePage(int, BOOL) { return nullptr; }
  // Whether a page template of that id is registered.
  virtual BOOL HasTemplate(int) { return FALSE; }
  // The splitter of a page split into web panes (the data search page): the page splitter in the
  // given colour setting with a white border; null when the host has none (a plain one serves).
  virtual CSplitterWnd* MakePageSplitter(int) { return nullptr; }
};

// ---- dialogs: the dialogs and windows of other folders a command or a figure opens

class CDialogHost {
public:
  virtual ~CDialogHost() = default;
  // A dialog, tool window or setting of another folder for the command; FALSE when the host has
  // none. These defaults open the dialogs of the layers below the page frame: the memo browser
  // and the screen capture.
  virtual BOOL RunDialogCommand(UINT id, CQvChildFrame* frame);
  // Whether RunDialogCommand can open the command's dialog (also the settings sheet, the password
  // and tips dialogs); the frame grays the items of the commands whose dialog is missing, so that
  // a command never silently does nothing. A host that adds dialogs answers for them.
  virtual BOOL HasDialogCommand(UINT id);
  // The dialogs and windows a figure asks its page view for (interval statistics, the K-line data
  // editor, advanced ex-rights, the drawn-line list, the right panel's web view), with the
  // figure's object: TRUE with the answer when the host opened one, FALSE when it has none
  // (HasDialogCommand then grays the entries that lead there).
  virtual BOOL RunFigureDialog(UINT, void*, CView*, INT_PTR*) { return FALSE; }
  // Tracks a popup menu at the cursor with the right-button flag; the chosen item reaches the
  // owner as a command.
  virtual void TrackPopupAtCursor(CMenu* popup, CWnd* owner);
  // The job dialogs of "Compile Data" with their payload: 1 the sector dialog (mode 0x40), 2 the
  // range dialog.
  virtual void RunJobDialog(int, LPARAM) {}
  virtual void ShowDailyTips() { NoteMissingPart("CDialogHost::ShowDailyTips"); }
  // The password dialog: the 192-byte record (user, old and new password, already scrambled).
  virtual BOOL RunPasswordDialog(const CString&, BYTE*) { return NoteMissingPart("CDialogHost::RunPasswordDialog"), FALSE; }
  // The multi-period dialog when its option is set; FALSE when cancelled.
  virtual BOOL ConfirmMultiPeriod() { return TRUE; }
  // The history window's date dialog, preset to the date; FALSE when not confirmed.
  virtual BOOL ChooseHistoryDate(int&) { return NoteMissingPart("CDialogHost::ChooseHistoryDate"), FALSE; }
  // The large-order class dialog over the two bounds (hundreds of lots); IDOK when they changed.
  virtual int EditLargeOrderClasses(CWnd*, SHORT*, SHORT*) { return IDCANCEL; }
  // The bid/ask detail's date dialog, preset to the date (YYYYMMDD); FALSE when not confirmed.
  virtual BOOL ChooseBidAskDate(CWnd*, int&) { return FALSE; }
  // The file the user chooses in the open-file dialog (filter "Text|*.txt||"); empty when cancelled.
  virtual CString ChooseOpenFile(LPCSTR filter);
  // The add-to-sector dialog of a selection result grid.
  virtual void ShowAddToBlockDialog(CWnd*) {}
  // The sector wizard, given the class and sector chosen (empty texts when none): whether there
  // is one, and TRUE when the user finished it.
  virtual BOOL HasSectorWizard() { return FALSE; }
  // The sector type dialog over the parent: TRUE on OK, with "全部板块股" or the class chosen.
  virtual BOOL ChooseSectorClass(CWnd*, CString&) { return FALSE; }
  virtual BOOL RunSectorWizard(CWnd*, LPCSTR, LPCSTR) { return FALSE; }
  // A new progress window (null when the host has none).
  virtual CProgressWindowLink* CreateProgressWindow(CWnd*) {
    return NoteMissingPart("CDialogHost::CreateProgressWindow"), nullptr;
  }
  // The user's answer to a message box (IDOK, IDYES ...).
  virtual int Ask(LPCSTR text, LPCSTR caption, UINT type);
};

// ---- settings: the settings sheet, templates and profiles of the settings layer

class CSettingsHost {
public:
  virtual ~CSettingsHost() = default;
  // The system settings sheet opened at a page position (0-8).
  virtual int ShowSystemSettingsSheet(CQvChildFrame*, int) { return 0; }
  // Whether the sheet above can be shown: its commands are grayed without it.
  virtual BOOL HasSettingsSheet() { return FALSE; }
  // Applies the named colour and font templates; the colour templates' names and the current one.
  virtual void ApplyColorFontTemplate(const CString&, const CString&) {}
  virtual int GetColorTemplateNames(CStringArray&, CString&) { return 0; }
  // The display settings' resource-keyed profile text; the application's external programs.
  virtual CString ReadResourceProfile(UINT, LPCSTR) { return CString(); }
  virtual BOOL GetExternalProgram(int, CString&, CString&, CString&, CString&) { return FALSE; }
  // Opens a local document (the help file) with the program the desktop has for it.
  virtual void OpenDocument(LPCSTR) {}
  // The related-pages dialog for an owner (its name, its id) over the pages (names, ids) of the
  // active page; the relation is kept with the page. IDOK when confirmed.
  virtual int ShowRelatedPagesDialog(CWnd*, LPCSTR, int, const CStringArray&, const CDWordArray&) { return 0; }
  virtual BOOL HasRelatedPagesDialog() { return FALSE; }
};

// ---- bars: the main frame's bars switched by command and their visibility

class CBarSwitchHost {
public:
  virtual ~CBarSwitchHost() = default;
  // FALSE for a command whose window belongs to a part this host does not have: its menu entry is
  // grayed rather than doing nothing.
  virtual BOOL CanRunCommand(UINT) { return TRUE; }
  // Main-frame bars by command: main tool bar, drawing bar, status bar, function-group bar.
  virtual void ToggleBar(UINT) {}
  // Shows or hides the ticker: its new visibility, -1 without ticker or status window.
  virtual int ToggleTicker() { return NoteMissingPart("CBarSwitchHost::ToggleTicker"), -1; }
  virtual void DestroyPageTabBar() {}
  virtual void SetFullScreen(BOOL) {}
  virtual void NotifyTopTitle(UINT) { NoteMissingPart("CBarSwitchHost::NotifyTopTitle"); }
  // Visibility of the main frame's bars by command (also the right bar); -1 when missing.
  virtual int IsBarVisible(UINT) { return -1; }
  // The ticker and the status bar: -1 when missing.
  virtual int IsTickerVisible() { return -1; }
  virtual int IsStatusBarVisible() { return -1; }
};

// ---- bars: the main frame's docked bars a page frame reaches

class CDockBarHost {
public:
  virtual ~CDockBarHost() = default;
  // Control bars of the main frame by id (4099 hypertext status, 4101 information tree, 4103
  // trading bar); null when absent.
  virtual CControlBar* GetBar(UINT) { return nullptr; }
  // Receivers of bar 4103 that wait for answers, and the codes it shows.
  virtual void CollectBarReceivers(CPtrArray&) { NoteMissingPart("CDockBarHost::CollectBarReceivers"); }
  virtual void CollectBarCodes(CPtrArray&) { NoteMissingPart("CDockBarHost::CollectBarCodes"); }
  // The main window takes docked bars on every side (a page frame asks as it is created).
  virtual void EnableMainFrameDocking() {}
  // The main frame's docked function bar and its second dock bar; null when absent.
  virtual CControlBar* GetFunctionDockBar() { return nullptr; }
  virtual CControlBar* GetSecondDockBar() { return nullptr; }
  // The function-group bar (4096) of a page without a page style, for its view; null when the
  // host has none. The frame keeps it in its bar map and destroys it with itself.
  virtual CControlBar* CreateFunctionGroupBar(CFrameWnd*, CView*) {
    return NoteMissingPart("CDockBarHost::CreateFunctionGroupBar"), nullptr;
  }
};

// ---- status strip: the status window, its index panels, alarm pane and prompts

class CStatusStripHost {
public:
  virtual ~CStatusStripHost() = default;
  virtual void SetConnectionIndicator(float) {}
  // The status window's index codes (up to four).
  virtual int LoadIndexPanels(CPtrArray&) { return 0; }
  // The status window: whether it exists, one index's values of an index answer (0x0A02), then
  // the whole answer (its breadth).
  virtual BOOL HasStatusWindow() { return FALSE; }
  virtual void DrawIndexPanel(const CodeInfo&, const BYTE* /*values*/, int /*size*/) {}
  virtual void TakeIndexSummary(const BYTE* /*answer*/, int /*length*/) {}
  // The alarm pane of the status bar (it takes "Compile Data" 0 and 1); null without one.
  virtual HWND GetAlarmPane() { return nullptr; }
  // Whether the scrolling-news ticker exists.
  virtual BOOL HasTicker() { return FALSE; }
  virtual void ShowPromptText(const CString&) {}
  // The notice window (created without parent and shown) and the information pop-up with a title
  // and a text.
  virtual void ShowNoticeWindow() {}
  virtual void ShowInfoPrompt(const CString&, const CString&) { NoteMissingPart("CStatusStripHost::ShowInfoPrompt"); }
};

// ---- data: the windows outside the pages that take answers or name codes to watch

class CDataWindowHost {
public:
  virtual ~CDataWindowHost() = default;
  // Windows that show watched codes (the alarm list, the ticker): each is asked with
  // "Compile Data" 7 and a code array to fill.
  virtual void CollectWatchWindows(CPtrArray&) {}
  // The A/H comparison list's codes.
  virtual void CollectComparisonCodes(CPtrArray&) { NoteMissingPart("CDataWindowHost::CollectComparisonCodes"); }
  virtual HWND GetRelayWindow() { return nullptr; }
  // After the page's views and bar: the information browser, the alarm list, the joint-analysis
  // and broker-list dialogs take the answer, in that order (the history window after them).
  virtual void DispatchToToolWindows(CommNotice*, WPARAM) {}
  // Queues packets as one job of the download-template window; FALSE when that window is absent
  // (the packets stay the caller's).
  virtual BOOL AddDownloadJob(CPtrArray&, CShortArray&, int) { return NoteMissingPart("CDataWindowHost::AddDownloadJob"), FALSE; }
  // Entries of the formula data source's external DLL list ("name.dll:..." or "name.dll").
  virtual void GetExternDllEntries(CStringArray&) { NoteMissingPart("CDataWindowHost::GetExternDllEntries"); }
};

// ---- main window: its caption, menus, mode and the keys it hands on

class CMainWindowHost {
public:
  virtual ~CMainWindowHost() = default;
  virtual BOOL IsClosing() { return FALSE; }
  // The main frame's mode word: bit 2 keeps page frames' own frames, bit 16 skins their captions.
  virtual int GetMainFrameMode() { return 0; }
  // The page's market menus by the main menu id.
  virtual void BuildMarketMenus(int) {}
  // The main frame's builders of the information-item menus, for their placeholders in a popup
  // being opened.
  virtual void BuildInfoItemMenu(CCmdUI*) {}
  // The main frame's template lists in place of the colour and font placeholders.
  virtual void UpdateTemplateMenu(CCmdUI*, UINT) {}
  virtual void UpdateMainWindowTitle(const CString&) {}
  virtual void PublishCaption(const CString&) {}
  // Hands a key to the current view of the active page; 0 without a page view.
  virtual int SendToActivePageView(UINT, WPARAM, LPARAM) { return 0; }
  // The keyboard wizard of the formula library: text typed, the owner's rectangle and flags.
  virtual HWND OpenKeyboardWizard(const CString&, const RECT&, WORD, HWND) { return nullptr; }
};

// ---- program update: the update check and the hand-over to a running program

class CProgramUpdateHost {
public:
  virtual ~CProgramUpdateHost() = default;
  // Starts the program-update check; TRUE once it has been started in this run.
  virtual void StartUpdateCheck() { NoteMissingPart("CProgramUpdateHost::StartUpdateCheck"); }
  virtual BOOL IsUpdateCheckStarted() { return FALSE; }
  // The user asked for the check: a current version is then reported rather than passed over.
  virtual void MarkUpdateCheckAsked() {}
  virtual BOOL IsUpdateRunning() { return FALSE; }
  // The program closes without asking the user first (before a program update).
  virtual void ClearExitConfirmation() {}
  // Brings the main window of a running program to the front.
  virtual BOOL ActivateProgramWindow(DWORD) { return FALSE; }
};

// ---- jobs: the calculation layer's formula and report jobs

class CJobHost {
public:
  virtual ~CJobHost() = default;
  // The stock range of a job record (its count), the start of a formula job for an owner window
  // (1 when started) and the quote request of the range.
  virtual int FillStockRange(const void*) { return 0; }
  virtual int StartFormulaCalc(const void*, HWND) { return 0; }
  virtual BYTE* BuildRangeQuoteRequest(int, SHORT*, HWND) {
    return NoteMissingPart("CJobHost::BuildRangeQuoteRequest"), nullptr;
  }
  // Stops the running formula job.
  virtual void StopFormulaCalc() {}
  // The global stock range built from a job's stock list; null when there is none.
  virtual const CPtrArray* FillStockRangeList(const void*) { return nullptr; }
  // The report-column worker: its start for an owner window (1 when started), its stop, and the
  // synchronous exchange calculation.
  virtual int StartReportCalc(const void*, HWND) { return 0; }
  virtual void StopReportCalc() {}
  virtual LRESULT ExchangeCalc(const void*) { return 0; }
  // The indicator groups a scope names (their number, -1 when none could be read), and their end.
  virtual int ReadIndicatorGroups(const void*, CPtrArray&) { return NoteMissingPart("CJobHost::ReadIndicatorGroups"), -1; }
  virtual void DestroyIndicatorGroups(CPtrArray&) {}
  // The dates (YYYYMMDD) on which the last condition selection held for a stock, and the text of
  // its conditions; FALSE when it kept none for the stock.
  virtual BOOL GetSelectionHints(const CodeInfo&, std::vector<int>&, CString&) { return FALSE; }
};

// ---- alarms: the alarm list window, its settings and sounds

class CAlarmHost {
public:
  virtual ~CAlarmHost() = default;
  // The alarm list window, created when needed (null when the host has none); its settings sheet.
  virtual HWND EnsureAlarmListWindow() { return nullptr; }
  virtual void ShowAlarmSettings(HWND) {}
  // The alarm manager's option to pop the alarm list up.
  virtual BOOL IsAlarmPopupOn() { return FALSE; }
  virtual void PlayAlarmSound(LPCSTR) {}
  virtual void StopAlarmSound() {}
};

// ---- formula plug-in: the formula library's windows

class CFormulaPluginHost {
public:
  virtual ~CFormulaPluginHost() = default;
  virtual HWND OpenFormulaPlugin(const FormulaPluginRequest&) { return nullptr; }
  // Whether the formula plug-in is loaded, and the order of its keyboard wizard's entries.
  virtual BOOL HasFormulaPlugin() { return FALSE; }
  virtual void SetKeyboardWizardOrder(const std::vector<KeyboardWizardEntry>&) {
    NoteMissingPart("CFormulaPluginHost::SetKeyboardWizardOrder");
  }
  virtual void OpenFormulaCompile(HWND) {}
};

// ---- information: the information server's site, downloads and research reports

class CInfoSiteHost {
public:
  virtual ~CInfoSiteHost() = default;
  // The download engine of the information server; FALSE without it.
  virtual BOOL RunDownloadOperation(const InfoDownloadOperation&) { return FALSE; }
  // Host and path of the information site "资讯站点" of the server list; FALSE when unknown.
  virtual BOOL FindInfoSite(CString&, CString&) { return FALSE; }
  // The research-report window shows a search request (display mode 3).
  virtual void ShowResearchReport(const void*) {}
};

// ---- right panel: the grid containers that fill some panes of the right-hand view

class CRightPaneHost {
public:
  virtual ~CRightPaneHost() = default;
  // Whether the pane command (40030-40034) has a container; without one its menu entry is grayed.
  virtual BOOL HasRightPane(int) { return FALSE; }
  // A new container window of the pane command, a child of the view with the command as id.
  virtual CWnd* CreateRightPane(int, CWnd*) { return nullptr; }
  // The container shows the stock.
  virtual void SetRightPaneStock(CWnd*, CStockInfo*) {}
};

// ---- right panel tabs: the strip of one-character page tabs under the right-hand view

class CRightTabHost {
public:
  virtual ~CRightTabHost() = default;
  // The view's strip, a hidden child of the view; null without one.
  virtual CWnd* CreateRightTabs(CWnd*) { return nullptr; }
  // Rebuilds the strip for the kind of page shown beside it and the stock's market (index flag:
  // a domestic index); the height the strip needs, 0 when it has no tabs.
  virtual int ShowRightTabs(CWnd*, BOOL, int, int) { return 0; }
  // The page id of a tab, -1 for none; and the tab of a page made current (added at the end for
  // a named page the strip lacks).
  virtual int RightTabPage(CWnd*, int) { return -1; }
  virtual void SelectRightTab(CWnd*, int) {}
};

// ---- page bars: the bars of the tabs layer that a page frame docks in itself

class CPageBarHost {
public:
  virtual ~CPageBarHost() = default;
  // Opens or closes the page's information tab bar (4097), made and kept in the frame's bar
  // table on first use; FALSE when the host has none.
  virtual BOOL ToggleInfoTabBar(CQvChildFrame*) { return FALSE; }
  // A copy of the split views' content menu (insertable contents) that the caller owns; null
  // when there is none.
  virtual HMENU BuildContentMenu() { return nullptr; }
};

// Every role, with the part of the terminal it serves: the service-slot list is made from it.
#define QV_HOST_ROLES(X)                        \
  X(CPageRegistryHost, "page registry")        \
  X(CPageTemplateHost, "page registry")        \
  X(CDialogHost, "dialogs")                    \
  X(CSettingsHost, "dialogs")                  \
  X(CBarSwitchHost, "bars")                    \
  X(CDockBarHost, "bars")                      \
  X(CStatusStripHost, "status strip")          \
  X(CDataWindowHost, "data")                   \
  X(CMainWindowHost, "main window")            \
  X(CProgramUpdateHost, "program update")      \
  X(CJobHost, "jobs")                          \
  X(CAlarmHost, "alarms")                      \
  X(CFormulaPluginHost, "formula plug-in")     \
  X(CInfoSiteHost, "information")              \
  X(CRightPaneHost, "right panel")             \
  X(CRightTabHost, "tab strips")               \
  X(CPageBarHost, "tab strips")

// Every role method whose role body stands for a part of the terminal that is not there (the
// slot list shows which of them the bound hosts still leave so). The dialog host's command
// dialogs, menu tracking, file chooser and question are left out: their role bodies do the work.
#define QV_HOST_ROLE_METHODS(X) \
  X(CPageRegistryHost, HasPageCommand) \
  X(CPageRegistryHost, OpenPageCommand) \
  X(CPageRegistryHost, RunMenuPageCommand) \
  X(CPageRegistryHost, BeginStyleSwitch) \
  X(CPageRegistryHost, CloseOtherPages) \
  X(CPageRegistryHost, OpenPageWithStock) \
  X(CPageRegistryHost, ResolveLinkedPageName) \
  X(CPageRegistryHost, GetPageNames) \
  X(CPageRegistryHost, ReadMenuPage) \
  X(CPageRegistryHost, ShowOpenPageDialog) \
  X(CPageRegistryHost, HasOpenPageDialog) \
  X(CPageRegistryHost, SavePage) \
  X(CPageRegistryHost, IsBuiltInPageName) \
  X(CPageRegistryHost, OpenStockPage) \
  X(CPageRegistryHost, ShowStockOnView) \
  X(CPageRegistryHost, CollectActiveItems) \
  X(CPageTemplateHost, OpenTemplatePage) \
  X(CPageTemplateHost, HasTemplate) \
  X(CDialogHost, RunFigureDialog) \
  X(CDialogHost, RunJobDialog) \
  X(CDialogHost, ShowDailyTips) \
  X(CDialogHost, RunPasswordDialog) \
  X(CDialogHost, ConfirmMultiPeriod) \
  X(CDialogHost, ChooseHistoryDate) \
  X(CDialogHost, EditLargeOrderClasses) \
  X(CDialogHost, ChooseBidAskDate) \
  X(CDialogHost, ShowAddToBlockDialog) \
  X(CDialogHost, HasSectorWizard) \
  X(CDialogHost, ChooseSectorClass) \
  X(CDialogHost, RunSectorWizard) \
  X(CDialogHost, CreateProgressWindow) \
  X(CSettingsHost, ShowSystemSettingsSheet) \
  X(CSettingsHost, HasSettingsSheet) \
  X(CSettingsHost, ApplyColorFontTemplate) \
  X(CSettingsHost, GetColorTemplateNames) \
  X(CSettingsHost, ReadResourceProfile) \
  X(CSettingsHost, GetExternalProgram) \
  X(CSettingsHost, OpenDocument) \
  X(CSettingsHost, ShowRelatedPagesDialog) \
  X(CSettingsHost, HasRelatedPagesDialog) \
  X(CBarSwitchHost, CanRunCommand) \
  X(CBarSwitchHost, ToggleBar) \
  X(CBarSwitchHost, ToggleTicker) \
  X(CBarSwitchHost, DestroyPageTabBar) \
  X(CBarSwitchHost, SetFullScreen) \
  X(CBarSwitchHost, NotifyTopTitle) \
  X(CBarSwitchHost, IsBarVisible) \
  X(CBarSwitchHost, IsTickerVisible) \
  X(CBarSwitchHost, IsStatusBarVisible) \
  X(CDockBarHost, GetBar) \
  X(CDockBarHost, CollectBarReceivers) \
  X(CDockBarHost, CollectBarCodes) \
  X(CDockBarHost, EnableMainFrameDocking) \
  X(CDockBarHost, GetFunctionDockBar) \
  X(CDockBarHost, GetSecondDockBar) \
  X(CDockBarHost, CreateFunctionGroupBar) \
  X(CStatusStripHost, SetConnectionIndicator) \
  X(CStatusStripHost, LoadIndexPanels) \
  X(CStatusStripHost, HasStatusWindow) \
  X(CStatusStripHost, DrawIndexPanel) \
  X(CStatusStripHost, TakeIndexSummary) \
  X(CStatusStripHost, GetAlarmPane) \
  X(CStatusStripHost, HasTicker) \
  X(CStatusStripHost, ShowPromptText) \
  X(CStatusStripHost, ShowNoticeWindow) \
  X(CStatusStripHost, ShowInfoPrompt) \
  X(CDataWindowHost, CollectWatchWindows) \
  X(CDataWindowHost, CollectComparisonCodes) \
  X(CDataWindowHost, GetRelayWindow) \
  X(CDataWindowHost, DispatchToToolWindows) \
  X(CDataWindowHost, AddDownloadJob) \
  X(CDataWindowHost, GetExternDllEntries) \
  X(CMainWindowHost, IsClosing) \
  X(CMainWindowHost, GetMainFrameMode) \
  X(CMainWindowHost, BuildMarketMenus) \
  X(CMainWindowHost, BuildInfoItemMenu) \
  X(CMainWindowHost, UpdateTemplateMenu) \
  X(CMainWindowHost, UpdateMainWindowTitle) \
  X(CMainWindowHost, PublishCaption) \
  X(CMainWindowHost, SendToActivePageView) \
  X(CMainWindowHost, OpenKeyboardWizard) \
  X(CProgramUpdateHost, StartUpdateCheck) \
  X(CProgramUpdateHost, IsUpdateCheckStarted) \
  X(CProgramUpdateHost, MarkUpdateCheckAsked) \
  X(CProgramUpdateHost, IsUpdateRunning) \
  X(CProgramUpdateHost, ClearExitConfirmation) \
  X(CProgramUpdateHost, ActivateProgramWindow) \
  X(CJobHost, FillStockRange) \
  X(CJobHost, StartFormulaCalc) \
  X(CJobHost, BuildRangeQuoteRequest) \
  X(CJobHost, StopFormulaCalc) \
  X(CJobHost, FillStockRangeList) \
  X(CJobHost, StartReportCalc) \
  X(CJobHost, StopReportCalc) \
  X(CJobHost, ExchangeCalc) \
  X(CJobHost, ReadIndicatorGroups) \
  X(CJobHost, DestroyIndicatorGroups) \
  X(CJobHost, GetSelectionHints) \
  X(CAlarmHost, EnsureAlarmListWindow) \
  X(CAlarmHost, ShowAlarmSettings) \
  X(CAlarmHost, IsAlarmPopupOn) \
  X(CAlarmHost, PlayAlarmSound) \
  X(CAlarmHost, StopAlarmSound) \
  X(CFormulaPluginHost, OpenFormulaPlugin) \
  X(CFormulaPluginHost, HasFormulaPlugin) \
  X(CFormulaPluginHost, SetKeyboardWizardOrder) \
  X(CFormulaPluginHost, OpenFormulaCompile) \
  X(CInfoSiteHost, RunDownloadOperation) \
  X(CInfoSiteHost, FindInfoSite) \
  X(CInfoSiteHost, ShowResearchReport) \
  X(CRightPaneHost, HasRightPane) \
  X(CRightPaneHost, CreateRightPane) \
  X(CRightPaneHost, SetRightPaneStock) \
  X(CRightTabHost, CreateRightTabs) \
  X(CRightTabHost, ShowRightTabs) \
  X(CRightTabHost, RightTabPage) \
  X(CRightTabHost, SelectRightTab) \
  X(CPageBarHost, ToggleInfoTabBar) \
  X(CPageBarHost, BuildContentMenu)
