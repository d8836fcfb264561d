#pragma once
// The main window: an MDI frame that owns the menu bar and the tool bars, hosts the page frames as
// MDI children and passes every registered request, answer and service message on to the active
// page frame. Companion programs and dialogs know only this window.
#include "mfc/Afx.h"
#include "mfc/MDIFrameWnd.h"

class CControlBar;
class CMainFrmTopTitle;
class CFrameWnd;

// Process-wide state of the main window.
extern BOOL g_bAppClosing;          // set when the main window starts to close
extern BYTE g_bClosingAllPages;     // set while CloseAllPageFrames runs
extern WORD g_nDataTipMaxLines;     // data-tip line limit, from the options
extern WORD g_nDataTipDelay;        // data-tip delay in ms, from the options
// The allocation routines the formula values use, in place once the main window exists.
extern void* (*g_pfnQvAlloc)(int kind, SIZE_T size);
extern BOOL (*g_pfnQvFree)(void* block);
// What closing calls to end the own process; tests put in one that fails, so the orderly
// release runs instead.
void SetOwnProcessTerminator(BOOL (*terminate)(DWORD processId));

enum : UINT {
  IDR_MAINFRAME = 128,
  IDS_VERSION_TEXT = 136,
  IDR_MAIN_MENU_BASE = 24100,
  IDR_MAIN_TOOLBAR = 26151,
  IDD_TOP_TITLE_BAR = 30883,
  IDI_MAINFRAME = 10111,
  ID_HELP_TOPICS = 30448,
  ID_FILE_NEW_FRAME = 57613,
  ID_APP_AGREEMENT = 30451,
  ID_SYSTEM_INFO_MENU = 28513,
  ID_MAIN_MENU_ADDITIONS = 28573,
  ID_SERVICE_TREE_MENU = 41122,
  ID_TEMPLATE_MENU_COLOR = 28879,
  ID_TEMPLATE_MENU_FONT = 28878,
  ID_EXTERNAL_PROGRAMS = 28902,
  ID_OPEN_PAGE_LIST = 29157,  // the page frame fills the open pages in from here
  ID_QUICK_HIDE_HOTKEY = 99998,
  MAIN_TIMER_START = 101,
};

class CMainFrame : public CMDIFrameWnd {
  DECLARE_DYNAMIC(CMainFrame)
public:
  CMainFrame();
  ~CMainFrame() override;

  // MFC virtuals.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
              DWORD dwExStyle = 0, CCreateContext* pContext = nullptr) override;
  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  CFrameWnd* GetActiveFrame() override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  HMENU GetWindowMenuPopup(HMENU hMenuBar) override;
  BOOL CreateClient(LPCREATESTRUCT lpcs, CMenu* pWindowMenu) override { return CreateMdiClient(lpcs, pWindowMenu); }

  // Operations the frame adds; subclasses change behaviour by overriding them.
  virtual void UpdateTitleForDocument(LPCSTR lpszDocName);
  // The page area: a sunken-edged MDI client that takes over the frame's scroll bars.
  virtual BOOL CreateMdiClient(LPCREATESTRUCT lpcs, CMenu* pWindowMenu);
  virtual LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnWindowDataExchange(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnInitDataHook(WPARAM, LPARAM) { return 0; }
  virtual LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnCompileUpdateData(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnDownloadMessage(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnGetTevMain(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnMenuSelectMsg(WPARAM wParam, LPARAM lParam);
  virtual void OnTimer(UINT_PTR nIDEvent);
  virtual int OnActiveTabChanged(WPARAM item, int* code);
  virtual int OnTabPageMenu(int index, int* current);
  virtual void DispatchActivePageAnswers();
  virtual void ResetActivePageComm();
  virtual int MakeActivePageRequests(WPARAM a, LPARAM b, WORD* count, LPARAM d, LPARAM e, LPARAM f, LPARAM g);
  virtual int CollectActivePageViewRequests(LPARAM a, LPARAM b, LPARAM c, LPARAM d);
  virtual int GetRecordCount(const void* record, int, int, int);
  virtual int ReservedQuery(int) { return 0; }

  // Creation steps, in the order WM_CREATE runs them.
  void SetupFrame();
  void LoadTitlePrefix(BOOL bSetText);
  void RegisterQuickHideHotKey();
  BOOL CreateMainToolBar();
  int SetupMenuBar();
  int CreateTopTitleBar();
  void SetStyleFlags(WORD flags);
  void RemoveTabManager();

  // The UI state file: bars and command profile, written whole when the window closes.
  BOOL SaveUiState();  // FALSE when the state file could not be written
  // Reads it back at start; a damaged file is refused whole, logged, and the defaults stay.
  BOOL LoadUiState();

  // Menus.
  int BuildMarketMenus(int nMenuId);
  int SelectToolBar(int, int) { return 0; }
  int RemoveMenuItemByText(CString text, int topIndex, CMenu* menu);
  void OnUpdateTemplateMenu(CCmdUI* pCmdUI, UINT nID);

  // Caption.
  CString GetTitlePrefix() const { return m_strTitlePrefix; }
  void RedrawCaption(CFrameWnd* page, LPCSTR text);
  void PaintFrameBorder(CDC* dc, CRect& rect);
  // Sets the window text the one way the window accepts.
  void SetOwnWindowText(LPCSTR text);

  // The active page frame's tab actions.
  int ActivateTabFrame(HWND page, WPARAM item, int code);

  WORD GetStyleFlags() const { return m_wStyleFlags; }
  BOOL IsClosingTerminal() const { return m_bClosing; }
  CMapWordToPtr& GetBarTable() { return m_barTable; }
  CMainFrmTopTitle* GetTopTitleBar() const { return m_pTopTitle; }

  CMainFrmTopTitle* m_pTopTitle = nullptr;
  WINDOWPLACEMENT m_wndPlacement;
  CControlBar* m_pSideBar = nullptr;
  CMapWordToPtr m_barTable;
  WORD m_wStyleFlags = 0;
  CString m_strTitlePrefix;
  BOOL m_bClosing = FALSE;  // the close road has begun

  // Message handlers.
  int OnCreate(LPCREATESTRUCT lpcs);
  void OnClose();
  // The session ends (the system asks the program to end): the close road without the question.
  LRESULT OnEndSessionMessage(WPARAM ending, LPARAM);
  void CloseTerminal();
  void OnSize(UINT nType, int cx, int cy);
  void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  void OnNcPaint();
  void OnPaint();
  void OnHotKey(UINT nHotKeyId, UINT nKey1, UINT nKey2);
  void OnInitMenu(CMenu* pMenu);
  void OnHelpTopics();
  // The built-in split page: a page of analysis units the user fills through their menus.
  void OnOpenSplitPage();
  void OnForwardCommand();
  LRESULT OnStockCodeMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnTimerMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnDownloadDataMsg(WPARAM wParam, LPARAM lParam);
  LRESULT OnAllMenuMsg(WPARAM wParam, LPARAM lParam);
  LRESULT OnDownloadDataOtherMsg(WPARAM wParam, LPARAM lParam);
  LRESULT OnZiXunDataRequest(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommDataMsg(WPARAM wParam, LPARAM lParam);
  LRESULT OnWindowDataExchangeMsg(WPARAM wParam, LPARAM lParam);
  LRESULT OnCompileDataMsg(WPARAM wParam, LPARAM lParam);
  LRESULT OnCompileUpdateDataMsg(WPARAM wParam, LPARAM lParam);
  LRESULT OnCompileDragDataMsg(WPARAM wParam, LPARAM lParam);
  LRESULT OnDownloadMessageMsg(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetTevMainMsg(WPARAM wParam, LPARAM lParam);
  LRESULT OnMenuSelectMsgMsg(WPARAM wParam, LPARAM lParam);
  LRESULT OnActiveTabChangedMsg(WPARAM wParam, LPARAM lParam);
  LRESULT OnTabPageMenuMsg(WPARAM wParam, LPARAM lParam);
  void OnUpdateSystemInfoMenu(CCmdUI* pCmdUI);
  void OnUpdateMainMenuFromInfoTree(CCmdUI* pCmdUI);
  void OnUpdateServiceTreeMenu(CCmdUI* pCmdUI);
  void OnUpdateTemplateColorMenu(CCmdUI* pCmdUI);
  void OnUpdateExternalPrograms(CCmdUI* pCmdUI);
  void OnUpdateWindowMenu57649(CCmdUI* pCmdUI);

protected:
  // Sends a message on to the active page frame; 0 when there is none.
  LRESULT ForwardToPage(UINT message, WPARAM wParam, LPARAM lParam, BOOL lookupWithFrame);
  DECLARE_MESSAGE_MAP()
};

// The active page frame of the main window (or of the given frame); else the last created page
// frame; null when neither exists.
CFrameWnd* GetActiveChildFrame(CFrameWnd* frame = nullptr);
int CallMainFrameHelper(WORD mask);
// The style flags the main window takes at creation and at a style switch: 5, and 16 when the
// user gave the pages caption strips of their own.
WORD GetStartStyleFlags();
void SetMainFrameStyleFlags(WORD value);
int SendToActivePageView(WPARAM a, LPARAM b, int ignored);
int ShowWindowIfChanged(CWnd* wnd, int nCmdShow);
// Tracks a popup menu for the owner; the chosen command or 0.
UINT TrackFrameworkPopupMenu(CWnd* owner, CMenu* menu, int x, int y, UINT flags);
BOOL ForceExitProcess(DWORD processId);
int CloseAllPageFrames(CWnd* keep);
void RegisterMainFrameClass();
// The main window as a CMainFrame, or null.
CMainFrame* GetMainFrame();
