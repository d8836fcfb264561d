#pragma once
// What the page frame asks of the windows around it that live in other folders: the page views
// (pages/), the main frame (app/) and the page registry's record of a page. The views implement
// CPageViewLink beside their window class; the main frame installs its CPageFrameHost. Without
// them the frame works as for a page of plain views in a terminal without bars.
#include "foundation/CodeInfo.h"
#include "mfc/Afx.h"
#include "mfc/Collections.h"

class CStockInfo;
class CView;
class CControlBar;
class CFrameWnd;
class CCmdUI;
struct CommNotice;

using CShortArray = CArray<SHORT, SHORT>;
// The codes a watch window shows ("Compile Data" 7 fills one).
using CCodeInfoArray = CArray<CodeInfo, const CodeInfo&>;

// The part of a page definition the frame keeps and reads (the page registry's record copies
// itself into it).
struct PageFrameDescriptor {
  CString strName;
  int nPageId = 26043;     // template id; 26043 is every user page kept in a page file
  int nMenuId = 0;         // "菜单ID": the page's context menu
  int nMainMenuId = 0;     // "主菜单ID"
  int nToolbarId = 0;      // "工具条ID"
  int bNoResize = 0;       // "不允许改变窗口大小"
  int bAutoScale = 1;      // "自动缩放"
  int bNoOverwrite = 0;    // "不可覆盖"
  CString strGroup;        // "所属组别"
};

// The views of the layers above that the frame tells apart. Each view class answers its own
// kind; the frame never asks for a class by its name.
enum class PageViewKind {
  Other,
  CutPage,          // the page view itself
  Multi,            // several stocks in panes
  MenuPage,         // a page of menu buttons (no page view)
  Report,           // a market report
  Compare,          // two stocks side by side
  Detail,           // a report with a title bar
  Info,             // information text
  ReportAnalysis,   // report analysis with its grid
  InfoBrowser,      // the information browser's pane
  InfoText,         // the information text window
  FinanceGraphics,  // finance graphics
  TabManager,       // a page of tabbed pages
};

// The kind question alone, for windows that are no page view (the menu page) or that sit
// inside one.
class CViewKindLink {
public:
  virtual ~CViewKindLink() = default;
  virtual PageViewKind GetViewKind() const { return PageViewKind::Other; }
  // The page view and every view built on it (the frame's "data" views).
  virtual BOOL IsCutPageView() const { return FALSE; }
};

// What a page view offers its frame: its requests, its current stock and its refresh. A view
// class derives from this beside CView; the frame finds it by a cross cast.
class CPageViewLink : public CViewKindLink {
public:
  // The view's request packet (the frame takes it); more packets may be appended to the arrays
  // when they are given. Objects that wait for answers go to receivers, or to *extra.
  virtual BYTE* CollectPageRequests(void** extra, int serial, SHORT* length, CPtrArray* receivers,
                                    CPtrArray* packets, CShortArray* lengths) = 0;
  virtual CStockInfo* GetViewStock() { return nullptr; }
  // A side view (the right-hand panel) does not answer for its page unless its host is in state 2.
  virtual BOOL IsSideView() { return FALSE; }
  virtual int GetHostState() { return 0; }
  virtual void RefreshContent(int, int) {}
  virtual void FullRefresh() {}
  // The view became, or stopped being, the page's current view.
  virtual void OnCurrentViewChanged(CView*) {}
  // The activation notice of a tab or split page's views (1 parent, 2 listed view).
  virtual void OnPageActivation(int) {}
  // Answers of the page's stock base values.
  virtual void OnStockValuesChanged(CStockInfo*) {}
};

// What the page's function-group bar (bar 4096 of the frame's bar map) offers the frame: the page
// view it records, and the right column of its search panes.
class CPageBarLink {
public:
  virtual ~CPageBarLink() = default;
  virtual CView* GetRecordedPageView() { return nullptr; }
  virtual void ShowRightColumn(int, int) {}
};

// What the main frame offers the page frames. The application installs its own; the default
// stands for a main window without bars, status window or relay.
class CPageFrameHost {
public:
  virtual ~CPageFrameHost() = default;
  // Control bars of the main frame by id (4099 hypertext status, 4101 information tree, 4103
  // trading bar); null when absent.
  virtual CControlBar* GetBar(UINT) { return nullptr; }
  // Receivers of bar 4103 that wait for answers, and the codes it shows.
  virtual void CollectBarReceivers(CPtrArray&) {}
  virtual void CollectBarCodes(CPtrArray&) {}
  // Windows that show watched codes (the alarm list, the ticker): each is asked with
  // "Compile Data" 7 and a CCodeInfoArray to fill.
  virtual void CollectWatchWindows(CPtrArray&) {}
  virtual void SetConnectionIndicator(float) {}
  // The status window's index codes (up to four), and the A/H comparison list's codes.
  virtual int LoadIndexPanels(CPtrArray&) { return 0; }
  virtual void CollectComparisonCodes(CPtrArray&) {}
  // The status window: whether it exists, one index's values of an index answer (0x0A02), then
  // the whole answer (its breadth).
  virtual BOOL HasStatusWindow() { return FALSE; }
  virtual void DrawIndexPanel(const CodeInfo&, const BYTE* /*values*/, int /*size*/) {}
  virtual void TakeIndexSummary(const BYTE* /*answer*/, int /*length*/) {}
  // Hands a key to the current view of the active page; 0 without a page view.
  virtual int SendToActivePageView(UINT, WPARAM, LPARAM) { return 0; }
  virtual HWND GetRelayWindow() { return nullptr; }
  // The main window takes docked bars on every side (a page frame asks as it is created).
  virtual void EnableMainFrameDocking() {}
  // After the page's views and bar: the information browser, the alarm list, the joint-analysis
  // and broker-list dialogs take the answer, in that order (the history window after them).
  virtual void DispatchToToolWindows(CommNotice*, WPARAM) {}
  virtual BOOL IsClosing() { return FALSE; }
  // The main frame's mode word: bit 2 keeps page frames' own frames, bit 16 skins their captions.
  virtual int GetMainFrameMode() { return 0; }
  // The page's market menus by the main menu id, and the main caption after a page change.
  virtual void BuildMarketMenus(int) {}
  // The main frame's builders of the information-item menus, for their placeholders 28513 and
  // 28573 in a popup being opened.
  virtual void BuildInfoItemMenu(CCmdUI*) {}
  // The main frame's template lists in place of the placeholders 28879 (colours) and 28878 (fonts).
  virtual void UpdateTemplateMenu(CCmdUI*, UINT) {}
  virtual void UpdateMainWindowTitle(const CString&) {}
  virtual void PublishCaption(const CString&) {}
  // Entries of the formula data source's external DLL list ("name.dll:..." or "name.dll").
  virtual void GetExternDllEntries(CStringArray&) {}
  // The notice window (created without parent and shown) and the information pop-up with a title
  // and a text.
  virtual void ShowNoticeWindow() {}
  virtual void ShowInfoPrompt(const CString&, const CString&) {}
  // Queues packets as one job of the download-template window; FALSE when that window is absent
  // (the packets stay the caller's).
  virtual BOOL AddDownloadJob(CPtrArray&, CShortArray&, int) { return FALSE; }
  // Starts the program-update check; TRUE once it has been started in this run.
  virtual void StartUpdateCheck() {}
  virtual BOOL IsUpdateCheckStarted() { return FALSE; }
  virtual BOOL IsUpdateRunning() { return FALSE; }
  // The program closes without asking the user first (before a program update).
  virtual void ClearExitConfirmation() {}
  // Brings the main window of a running program to the front.
  virtual BOOL ActivateProgramWindow(DWORD) { return FALSE; }
  // Whether the scrolling-news ticker exists.
  virtual BOOL HasTicker() { return FALSE; }
  virtual void ShowPromptText(const CString&) {}
  // The keyboard wizard of the formula library: text typed, the owner's rectangle and flags.
  virtual HWND OpenKeyboardWizard(const CString&, const RECT&, WORD, HWND) { return nullptr; }
  // Opens (or with create 0 finds) the page of a template; null when none.
  virtual CWnd* OpenTemplatePage(int, BOOL) { return nullptr; }
  // Whether a page template of that id is registered.
  virtual BOOL HasTemplate(int) { return FALSE; }
  // The alarm pane of the status bar (it takes "Compile Data" 0 and 1); null without one.
  virtual HWND GetAlarmPane() { return nullptr; }
  // The main frame's docked function bar and its second dock bar; null when absent.
  virtual CControlBar* GetFunctionDockBar() { return nullptr; }
  virtual CControlBar* GetSecondDockBar() { return nullptr; }
  // The function-group bar (4096) of a page without a page style, for its view; null when the
  // host has none. The frame keeps it in its bar map and destroys it with itself.
  virtual CControlBar* CreateFunctionGroupBar(CFrameWnd*, CView*) { return nullptr; }
};

CPageFrameHost& GetPageFrameHost();
// The host stays the caller's; null puts the default back.
void SetPageFrameHost(CPageFrameHost* host);

// The page-loading guard: set from the start, cleared while a page file is read. Requests leave
// only while it is set.
BOOL IsPageLoadingGuardSet();
void SetPageLoadingGuard(BOOL set);
