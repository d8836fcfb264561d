#pragma once
// What the page commands ask of the page view and of the main frame. The cut-page view implements
// CPageCommandView beside its window class (the frame finds it by a cross cast); the main frame
// installs a CPageCommandHost for the dialogs, bars and pages that live in other folders. Without
// them the commands that need them do nothing.
#include <vector>

#include "localdata/Records.h"
#include "mfc/Afx.h"

class CQvChildFrame;
struct CodeInfo;
class CStockInfo;
class CView;
struct StockItemInfo;
struct KeyboardWizardEntry;

class CPageCommandView {
public:
  virtual ~CPageCommandView() = default;
  // The first field of the page target (96 intraday, 105 technical analysis, 144, 272 ...), the
  // page kind derived from it (3 intraday, 4 and 5 K-line, 15 ticks) and the period index 1-10.
  virtual int GetPageType() { return 0; }
  virtual int GetPageKind() { return 0; }
  virtual int GetPeriodIndex() { return 0; }
  // The chart host's style: bit 2 or 0x1000000 is a multi-figure layout.
  virtual DWORD GetHostStyle() { return 0; }
  virtual BOOL HasFigure() { return FALSE; }
  virtual BOOL IsAutoSwitching() { return FALSE; }
  virtual void SetAutoSwitchTimer(BOOL) {}
  virtual void NotifyRightColumn(int, int, int) {}
  virtual void HostBack(int) {}
  // Layout units of the page.
  virtual void SplitCurrentBoxColumns(int) {}
  virtual void SplitCurrentBoxRows(int) {}
  virtual void RemoveCurrentBox() {}
  virtual void MaximizeBox() {}
  virtual void SplitEvenly(int) {}
  // The page shows its stock over the given number of days (29858, 29937-29947).
  virtual void SetStockFromCodeDefault(UINT) {}
  // Price adjustment of every pane of a multi-figure layout; the ex-rights records of the current
  // stock reloaded into the view with adjustment on or off; the advanced adjustment dialog.
  virtual void SetAdjustMode(UINT) {}
  virtual void ReloadExRights(BOOL) {}
  virtual void ShowAdvancedAdjust(int) {}
  // The view linked to the chart host, and the table and grid windows of a table page.
  virtual CWnd* GetLinkedView() { return nullptr; }
  virtual CWnd* GetTableWindow() { return nullptr; }
  virtual CWnd* GetGridWindow() { return nullptr; }
  virtual void SetPagingMode(int) {}
  virtual void ExportData() {}
  virtual void ForwardTableCommand(int) {}
  virtual void ApplyColumnCommand(int, int) {}
  virtual void ExportBlockToText() {}
  // The first figure of the quote view takes the command (29881).
  virtual void QuoteFigureCommand(UINT, int) {}

  // The first figure of the chart host takes a command (the star-field chart's options).
  virtual void FigureCommand(UINT, int) {}
  // A figure of the chart host of the class (0xE00); the view is part of a split page.
  virtual BOOL HasFigureOfClass(int) { return FALSE; }
  virtual BOOL IsSplitPart() { return FALSE; }
  // Opens a page target in the report (the special report for page 29856).
  virtual void OpenReportItem(const StockItemInfo&, int, int) {}
  // The current item takes the scope's code (chart host); FALSE without a current item.
  virtual BOOL TakeScopeCode(const CodeInfo&) { return FALSE; }
  // The code's stock overlaid on the chart page (the keyboard wizard's choice with Ctrl held);
  // FALSE when the page takes no overlay.
  virtual BOOL OverlayStock(const CodeInfo&) { return FALSE; }
  // The page view's sector and report switch commands.
  virtual void OnBlockCommand(UINT) {}
  // The finance graphics of the current stock (command 30648); whether the view has them.
  virtual BOOL HasFinanceGraphics() { return FALSE; }
  virtual void ShowFinanceGraphics() {}
  // The tick page's last sector command is checked (page kind 15).

  // ---- command states
  // The view's own update of a command; TRUE when it handled it.
  virtual BOOL UpdateCommand(CCmdUI*) { return FALSE; }
  // The code of the page target, or of the table's current row when the host shows a table.
  virtual BOOL GetCurrentCode(CodeInfo&) { return FALSE; }
  virtual BOOL HasCurrentStock() { return FALSE; }
  // The second field of the page target, and the style of the page's grid (0 without one).
  virtual DWORD GetTargetFlags() { return 0; }
  virtual DWORD GetGridStyle() { return 0; }
  // The grid's paging mode; -2 without a grid.
  virtual int GetPagingMode() { return -2; }
  // The style of the first figure; 0 without one.
  virtual DWORD GetFirstFigureStyle() { return 0; }
  virtual BOOL IsPanning() { return FALSE; }
  // A menu page at its first level.
  virtual BOOL IsAtFirstLevel() { return TRUE; }

  // ---- reports
  // The current item of the chart host; FALSE without one. The page lays itself out again.
  virtual BOOL GetCurrentItem(StockItemInfo&) { return FALSE; }
  // The page takes another page's current item, with the command that opened it.
  virtual void TakeItem(const StockItemInfo&, UINT) {}
  virtual void RefreshLayout() {}
  // The sector the table's owner reports (the report of a sector); FALSE when it reports none.
  virtual BOOL GetTableSectorName(CString&) { return FALSE; }
  // The owner report grid of the table switches to a column group; FALSE without table or grid.
  virtual BOOL SwitchColumnGroup(int) { return FALSE; }
};

// The split views of the split pages (tabs layer): their unit commands and style.
class CSplitViewLink {
public:
  virtual ~CSplitViewLink() = default;
  virtual void OnSplitCommand(UINT id, int, int) = 0;
  // 0x800 locked unit, 0x2000 locked width, 0x4000 locked height, 0x8000 linked codes.
  virtual DWORD GetSplitStyle() { return 0; }
  virtual void RefreshSplit() {}
  // The view that shows the unit's content (the split view itself when it has none of its own).
  virtual CView* GetContentView() { return nullptr; }
  // The content object's own menu at a screen point.
  virtual void ShowContentMenu(CPoint) {}
  // The splitter's state after the unit zoom: whether the floating title bar is pinned (query 0
  // after a click on the pin, 1 after a double click on the bar).
  virtual BOOL IsTitlePinned(int) { return FALSE; }
};

// A progress window of the jobs and installations (the dialog layer's progress dialog).
class CProgressWindowLink {
public:
  virtual ~CProgressWindowLink() = default;
  virtual void SetText(const CString&) = 0;
  virtual void SetPos(float) = 0;
  virtual void SetMode(int) {}
  virtual void Show() {}
  virtual BOOL IsAlive() { return TRUE; }
  // The user's cancel: the window's stop flags are set and it closes.
  virtual void Cancel() {}
  // Destroys the window and deletes this object.
  virtual void Destroy() = 0;
};

// An operation of the download engine ("Download.dll") for the information web server.
struct InfoDownloadOperation {
  CString url;
  CString folder;
  DWORD flag = 1;
  HWND window = nullptr;
  UINT message = 0;
  DWORD value = 1;
  CString programFolder;
  CString targetFolder;
  DWORD code = 0;
  CStringArray names, values;  // the command's parameters
};

// A request of the formula plug-in (CRuziZevDll::OpenExpress).
struct FormulaPluginRequest {
  WORD code = 0;
  LPCSTR title = nullptr;
  DWORD flags = 0;
  CWnd* owner = nullptr;
  BOOL jobSlot = FALSE;  // the result goes to the selection job's slot
};

// Modes of CPageCommandHost::SavePage (those of the page document's save).
enum : int { SAVE_PAGE_PLAIN = 1, SAVE_PAGE_AND_CLOSE = 4 };

class CPageCommandHost {
public:
  virtual ~CPageCommandHost() = default;
  // A dialog, tool window or setting of another folder for the command (dialogs, colour and font
  // templates, defined pages); FALSE when the host has none. This base opens the dialogs of the
  // layers below the page frame: the memo browser (29804) and the screen capture (27191).
  virtual BOOL RunDialogCommand(UINT id, CQvChildFrame* frame);
  // Whether RunDialogCommand can open the command's dialog (also the settings sheet, the password
  // and tips dialogs); the frame grays the items of the commands whose dialog is missing, so that
  // a command never silently does nothing. A host that adds dialogs answers for them.
  virtual BOOL HasDialogCommand(UINT id);
  // The dialogs and windows a figure asks its page view for (28716 interval statistics, 28729
  // the K-line data editor, 30019 advanced ex-rights, 30101 the drawn-line list, 40007 the right
  // panel's web view), with the figure's object: TRUE with the answer when the host opened one,
  // FALSE when it has none (HasDialogCommand then grays the entries that lead there).
  virtual BOOL RunFigureDialog(UINT, void*, CView*, INT_PTR*) { return FALSE; }
  // Whether OpenPageCommand opens the command's page.
  virtual BOOL HasPageCommand(UINT) { return FALSE; }
  // Tracks a popup menu at the cursor with the right-button flag; the chosen item reaches the
  // owner as a command.
  virtual void TrackPopupAtCursor(CMenu* popup, CWnd* owner);
  // FALSE for a command whose window belongs to a part this host does not have: its menu entry is
  // grayed rather than doing nothing.
  virtual BOOL CanRunCommand(UINT) { return TRUE; }
  // The calculation layer: the stock range of a job record (its count), the start of a formula
  // job for an owner window (1 when started) and the quote request of the range.
  virtual int FillStockRange(const void*) { return 0; }
  virtual int StartFormulaCalc(const void*, HWND) { return 0; }
  virtual BYTE* BuildRangeQuoteRequest(int, SHORT*, HWND) { return nullptr; }
  // The alarm list window, created when needed (0x0 when the host has none); its settings sheet.
  virtual HWND EnsureAlarmListWindow() { return nullptr; }
  virtual void ShowAlarmSettings(HWND) {}
  // The alarm manager's option to pop the alarm list up.
  virtual BOOL IsAlarmPopupOn() { return FALSE; }
  // The job dialogs of "Compile Data" with their payload: 1 the sector dialog (mode 0x40), 2 the
  // range dialog.
  virtual void RunJobDialog(int, LPARAM) {}
  // The pages a command opens with the page's stocks (29856, 29857, 29899, 30054, 30062, the
  // report-analysis commands).
  virtual BOOL OpenPageCommand(UINT, CQvChildFrame*) { return FALSE; }
  virtual HWND OpenFormulaPlugin(const FormulaPluginRequest&) { return nullptr; }
  // Whether the formula plug-in is loaded, and the order of its keyboard wizard's entries.
  virtual BOOL HasFormulaPlugin() { return FALSE; }
  virtual void SetKeyboardWizardOrder(const std::vector<KeyboardWizardEntry>&) {}
  virtual void OpenFormulaCompile(HWND) {}
  virtual void RunMenuPageCommand(LPCSTR) {}
  // Main-frame bars by command: 29796 main tool bar, 29797 drawing bar, 29799 status bar, 29884
  // function-group bar.
  virtual void ToggleBar(UINT) {}
  // Shows or hides the ticker: its new visibility, -1 without ticker or status window.
  virtual int ToggleTicker() { return -1; }
  virtual void DestroyPageTabBar() {}
  virtual void SetFullScreen(BOOL) {}
  virtual void ShowDailyTips() {}
  // The password dialog: the 192-byte record (user, old and new password, already scrambled).
  virtual BOOL RunPasswordDialog(const CString&, BYTE*) { return FALSE; }
  // The multi-period dialog of 29852 when its option is set; FALSE when cancelled.
  virtual BOOL ConfirmMultiPeriod() { return TRUE; }
  virtual void NotifyTopTitle(UINT) {}
  // The system settings sheet opened at a page position (0-8).
  virtual int ShowSystemSettingsSheet(CQvChildFrame*, int) { return 0; }
  // The download engine of the information server; FALSE without it.
  virtual BOOL RunDownloadOperation(const InfoDownloadOperation&) { return FALSE; }
  // Host and path of the information site "资讯站点" of the server list; FALSE when unknown.
  virtual BOOL FindInfoSite(CString&, CString&) { return FALSE; }
  // Opens a local document (the help file) with the program the desktop has for it.
  virtual void OpenDocument(LPCSTR) {}
  // The settings layer applies the named colour and font templates.
  virtual void ApplyColorFontTemplate(const CString&, const CString&) {}
  // The style switch: the main frame drops its page tab bar; every page but the one kept closes;
  // the page opener opens a page by name with a stock (the name the registry links to the stock
  // for a registered page).
  virtual void BeginStyleSwitch() {}
  virtual void CloseOtherPages(CQvChildFrame*) {}
  virtual CQvChildFrame* OpenPageWithStock(CQvChildFrame*, LPCSTR, const CodeInfo*) { return nullptr; }
  virtual CString ResolveLinkedPageName(LPCSTR name, const CodeInfo*) { return name; }
  // The page registry: every page name (sections of its file), and whether a page reads and is
  // shown in the main menu, with its hot key. The page dialog's opener for a name.
  virtual int GetPageNames(CStringArray&) { return 0; }
  virtual BOOL ReadMenuPage(LPCSTR, BOOL& inMenu, CString& hotKey) { return inMenu = FALSE, hotKey.Empty(), FALSE; }
  virtual CQvChildFrame* ShowOpenPageDialog(LPCSTR, BOOL) { return nullptr; }
  // The page's document saves its page file: SAVE_PAGE_PLAIN also writes the page's definition to
  // the registry and registers its hot key again; SAVE_PAGE_AND_CLOSE closes the page once saved.
  // -1 when the page has no document, else whether it was saved.
  virtual int SavePage(CQvChildFrame*, int) { return -1; }
  // One of the page registry's built-in page names (their pages are not saved from the menu).
  virtual BOOL IsBuiltInPageName(LPCSTR) { return FALSE; }
  // The colour templates' names and the current one (settings layer).
  virtual int GetColorTemplateNames(CStringArray&, CString&) { return 0; }
  // The page of a stock (the grid layer's stock page opener); null when none opened.
  virtual CQvChildFrame* OpenStockPage(CStockInfo*) { return nullptr; }
  // Visibility of the main frame's bars by command (29796, 29797, 29884, 29974 right bar).
  virtual int IsBarVisible(UINT) { return -1; }
  // The ticker (29798) and status bar (29799): -1 when missing.
  virtual int IsTickerVisible() { return -1; }
  virtual int IsStatusBarVisible() { return -1; }
  // The display settings' resource-keyed profile text; the application's external programs.
  virtual CString ReadResourceProfile(UINT, LPCSTR) { return CString(); }
  virtual BOOL GetExternalProgram(int, CString&, CString&, CString&, CString&) { return FALSE; }
  // The technical-analysis page's view changes to the stock.
  virtual void ShowStockOnView(CView*, CStockInfo*) {}
  // A new progress window (null when the host has none).
  virtual CProgressWindowLink* CreateProgressWindow(CWnd*) { return nullptr; }
  // The formula jobs of the calculation layer: stop the running one.
  virtual void StopFormulaCalc() {}
  virtual void PlayAlarmSound(LPCSTR) {}
  virtual void StopAlarmSound() {}
  // The history window's date dialog, preset to the date; FALSE when not confirmed.
  virtual BOOL ChooseHistoryDate(int&) { return FALSE; }
  // The file the user chooses in the open-file dialog (filter "Text|*.txt||"); empty when cancelled.
  virtual CString ChooseOpenFile(LPCSTR filter);
  // ---- calculation layer (jobs)
  // The global stock range built from a job's stock list; null when there is none.
  virtual const CPtrArray* FillStockRangeList(const void*) { return nullptr; }
  // The report-column worker: its start for an owner window (1 when started), its stop, and the
  // synchronous exchange calculation.
  virtual int StartReportCalc(const void*, HWND) { return 0; }
  virtual void StopReportCalc() {}
  virtual LRESULT ExchangeCalc(const void*) { return 0; }
  // The add-to-sector dialog of a selection result grid.
  virtual void ShowAddToBlockDialog(CWnd*) {}
  // The active items of a page view (CollectActiveItem); their number.
  virtual int CollectActiveItems(CView*, CPtrArray&) { return 0; }
  // The research-report window shows a search request (display mode 3).
  virtual void ShowResearchReport(const void*) {}
  // The indicator groups a scope names (their number, -1 when none could be read), and their end.
  virtual int ReadIndicatorGroups(const void*, CPtrArray&) { return -1; }
  virtual void DestroyIndicatorGroups(CPtrArray&) {}

  // The user's answer to a message box (IDOK, IDYES ...).
  virtual int Ask(LPCSTR text, LPCSTR caption, UINT type);
};

CPageCommandHost& GetPageCommandHost();
// The host stays the caller's; null puts the default back.
void SetPageCommandHost(CPageCommandHost* host);

// What the K-line data editor hands to command 3089: the code and period its bars belong to, and
// the bars (40 bytes each) of the after-hours store.
struct KLineEditRecord {
  static constexpr int kMaxBars = 1 << 20;
  KLinePeriodBlock block{};
  const KLineRecord* bars = nullptr;
  int count = 0;
};

// The page view's sector-menu builder (the pages layer installs it): fills `menu` from the first
// id, or with no menu resolves `id` into the target; the items appended, or 1 when resolved.
using BlockMenuBuilder = int (*)(StockItemInfo* target, CMenu* menu, UINT id, CPtrArray* popups, WORD kind,
                                 LPCSTR checkName, int numbering, LPCSTR section, LPCSTR definitionFile);
void SetBlockMenuBuilder(BlockMenuBuilder builder);
BlockMenuBuilder GetBlockMenuBuilder();

// Set while the frame sends a simulated key or mouse message to a view.
BOOL IsSimulatedInput();
