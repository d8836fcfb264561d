#pragma once
// The main frame as the page commands' host, in the roles it has: its bars and full screen, its
// message boxes, the page registry and the pages a command opens, the formula plug-in and the
// calculation jobs. Dialogs this build does not have take the road of a cancelled dialog; the
// roles it does not have (settings, alarms, the information site) keep their defaults.
#include "pageframe/PageCommands.h"

namespace terminal {

// The open-page dialog's request: mode 2 (choose a page) and its caption, kept whole.
struct OpenPageDialogRequest {
  int mode = 2;
  CString caption;
};
OpenPageDialogRequest MakeOpenPageDialogRequest();

class CTerminalCommandHost : public CPageRegistryHost,
                             public CBarSwitchHost,
                             public CDialogHost,
                             public CFormulaPluginHost,
                             public CJobHost {
 public:
  void ToggleBar(UINT id) override;
  BOOL CanRunCommand(UINT id) override;
  int IsBarVisible(UINT id) override;
  int IsStatusBarVisible() override { return IsBarVisible(29799); }
  int ToggleTicker() override;
  int IsTickerVisible() override;
  // A period command marks its button on the main window's top title bar.
  void NotifyTopTitle(UINT id) override;
  void SetFullScreen(BOOL on) override;
  // 页面管理条 switched: the page-tab bar comes or goes with the window style's switch.
  void DestroyPageTabBar() override;
  // A menu-page command string ("kind;parameter") opens its page.
  void RunMenuPageCommand(LPCSTR command) override;
  // A style switch: the main frame takes the switch state and drops its page-tab bar.
  void BeginStyleSwitch() override;
  int Ask(LPCSTR text, LPCSTR caption, UINT type) override;
  void CloseOtherPages(CQvChildFrame* keep) override;
  CQvChildFrame* OpenPageWithStock(CQvChildFrame* from, LPCSTR name, const CodeInfo* code) override;
  // The registry's page for the stock in place of a user page of another group than 2.
  CString ResolveLinkedPageName(LPCSTR name, const CodeInfo* code) override;
  // The stocks a page shows: the focus row's on a table page, else those of its chart panes.
  int CollectActiveItems(CView* view, CPtrArray& items) override;
  int GetPageNames(CStringArray& names) override;
  BOOL ReadMenuPage(LPCSTR name, BOOL& inMenu, CString& hotKey) override;
  CQvChildFrame* ShowOpenPageDialog(LPCSTR name, BOOL makeRequests) override;
  BOOL HasOpenPageDialog() override { return TRUE; }
  int SavePage(CQvChildFrame* frame, int mode) override;
  // The multi-stock page of 多股票组合, 多周期组合 and the own sector's combination.
  BOOL HasPageCommand(UINT id) override;
  BOOL OpenPageCommand(UINT id, CQvChildFrame* from) override;
  BOOL IsBuiltInPageName(LPCSTR name) override;
  CQvChildFrame* OpenStockPage(CStockInfo* stock) override;
  void ShowStockOnView(CView* view, CStockInfo* stock) override;
  // 区间统计: the day's trades of the page's stock.
  BOOL RunDialogCommand(UINT id, CQvChildFrame* frame) override;
  BOOL HasDialogCommand(UINT id) override;
  BOOL RunPasswordDialog(const CString& user, BYTE* record) override;
  void ShowDailyTips() override;
  BOOL ConfirmMultiPeriod() override;
  // The sector, range and picker dialogs of the sector commands and of report windows.
  void RunJobDialog(int kind, LPARAM payload) override;
  int ReadIndicatorGroups(const void* scope, CPtrArray& groups) override;
  void DestroyIndicatorGroups(CPtrArray& groups) override;
  void ShowAddToBlockDialog(CWnd* grid) override;
  BOOL ChooseSectorClass(CWnd* parent, CString& chosen) override;
  BOOL HasSectorWizard() override;
  BOOL RunSectorWizard(CWnd* parent, LPCSTR sectorClass, LPCSTR sector) override;
  // 阶段统计 (28716): the interval statistics of the range the page's user selected.
  BOOL RunFigureDialog(UINT id, void* object, CView* view, INT_PTR* answer) override;
  // 大单级别设置 of the right panel's large-order pane.
  int EditLargeOrderClasses(CWnd* parent, SHORT* lower, SHORT* upper) override;
  // 选择日期 of the bid/ask detail page.
  BOOL ChooseBidAskDate(CWnd* parent, int& date) override;
  BOOL ChooseHistoryDate(int& date) override;
  // The waiting window of the calculation jobs and the sector statistics.
  CProgressWindowLink* CreateProgressWindow(CWnd* owner) override;
  BOOL HasFormulaPlugin() override;
  HWND OpenFormulaPlugin(const FormulaPluginRequest& request) override;
  void OpenFormulaCompile(HWND owner) override;
  // The keyboard wizard lists the markets' stock types in this order.
  void SetKeyboardWizardOrder(const std::vector<KeyboardWizardEntry>& entries) override;
  // The calculation module: a job record of a report grid, or the formula the chooser answered
  // a selection command with.
  int FillStockRange(const void* job) override;
  int StartFormulaCalc(const void* job, HWND owner) override;
  void StopFormulaCalc() override;
  const CPtrArray* FillStockRangeList(const void* list) override;
  int StartReportCalc(const void* list, HWND owner) override;
  void StopReportCalc() override;
  LRESULT ExchangeCalc(const void* request) override;
  // The real-time quotes of the job's stock set, answered to the job owner.
  BYTE* BuildRangeQuoteRequest(int serial, SHORT* length, HWND owner) override;
  BOOL GetSelectionHints(const CodeInfo& code, std::vector<int>& dates, CString& conditions) override;
};

CTerminalCommandHost& GetTerminalCommandHost();
// Binds each role of the host (the program's, or a test's variant of it).
void BindCommandHost(CTerminalCommandHost& host);

}  // namespace terminal
