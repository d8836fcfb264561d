// How the main window is built and how it ends: the window class, the creation steps, closing
// with the optional question, the UI state and the termination of the own process.
#include <vector>

#include "app/AppResources.h"
#include "app/CaptionSkins.h"
#include "app/CorvanexApp.h"
#include "app/MainFrameBars.h"
#include "app/MainFrm.h"
#include "app/MainFrmMenus.h"
#include "app/PageFrameLink.h"
#include "app/ProcessFinder.h"
#include "app/QvControlApp.h"
#include "app/TopTitleBar.h"
#include "chartbase/PublicData.h"
#include "docking/CommandManager.h"
#include "docking/UiMenuControlBar.h"
#include "docking/PaintManager.h"
#include "docking/PaintManagerXP.h"
#include "foundation/IniAccess.h"
#include "foundation/MemoryRoutines.h"
#include "win32/ProcessApi.h"

namespace {

constexpr char kMainFrameClass[] = "CQvMainFrame";
BOOL g_bClassRegistered = FALSE;
BYTE g_bStartTimerStarted = 0;
constexpr int kOptionCloseQuestion = 26211;

// Closing releases everything in order and ends the message loop, so pages, settings and files
// being written by workers finish; the own process is never terminated from here.
BOOL NoTermination(DWORD) { return FALSE; }
BOOL (*g_pfnTerminateOwnProcess)(DWORD) = NoTermination;

}  // namespace

void* (*g_pfnQvAlloc)(int, SIZE_T) = nullptr;
BOOL (*g_pfnQvFree)(void*) = nullptr;

void SetOwnProcessTerminator(BOOL (*terminate)(DWORD)) {
  g_pfnTerminateOwnProcess = terminate ? terminate : NoTermination;
}

BOOL ForceExitProcess(DWORD processId) { return TerminateProcessById(processId); }

void RegisterMainFrameClass() {
  if (g_bClassRegistered) return;
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kMainFrameClass;
  if (!AfxRegisterClass(&wc)) AfxThrowResourceException();
  g_bClassRegistered = TRUE;
}

CMainFrame::CMainFrame() : m_barTable(10) {
  // A main window made after an earlier one closed (a restart in the same process) is not closing,
  // from the first message of its creation on: the size and frame messages read the flag before
  // WM_CREATE comes.
  g_bAppClosing = FALSE;
  RegisterMainFrameClass();
  m_pSideBar = nullptr;
  m_wStyleFlags = 0;
  GetPaintManagerHolder().SetPaintManagerClass(RUNTIME_CLASS(CUiPaintManagerOffice2003));
  memset(&m_wndPlacement, 0, sizeof m_wndPlacement);
  m_wndPlacement.length = sizeof m_wndPlacement;
}

CMainFrame::~CMainFrame() {
  ReleaseMainFrameBars(this);
  if (m_pTopTitle && ::IsWindow(AfxHwndOf(m_pTopTitle))) m_pTopTitle->DestroyWindow();
  delete m_pTopTitle;
}

BOOL CMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  if (!Create(kMainFrameClass, m_strTitle, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCE(nIDResource), 0,
              pContext))
    return FALSE;
  m_hMenuDefault = ::GetMenu(m_hWnd);
  m_hAccelTable = app::LoadMainAccelerators();
  if (!pContext) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  return TRUE;
}

BOOL CMainFrame::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
  HMENU menu = nullptr;
  if (lpszMenuName) {
    // The main menu of the domestic markets, whatever resource the caller names.
    const int variant = MainMenuVariantId(IDR_MAIN_MENU_BASE, 0x1000);
    menu = ::LoadMenu(AfxGetResourceHandle(), variant != -1 ? MAKEINTRESOURCE(variant) : lpszMenuName);
    if (!menu) {
      PostNcDestroy();
      return FALSE;
    }
  }
  m_strTitle = lpszWindowName;
  // The default rectangle lets the system place and size the window.
  const BOOL byDefault = rect.left == (LONG)CW_USEDEFAULT;
  const int cx = byDefault ? (int)CW_USEDEFAULT : (int)(rect.right - rect.left);
  const int cy = byDefault ? (int)CW_USEDEFAULT : (int)(rect.bottom - rect.top);
  if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, cx, cy,
                pParentWnd ? AfxHwndOf(pParentWnd) : nullptr, menu, pContext)) {
    if (menu) ::DestroyMenu(menu);
    return FALSE;
  }
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  if (!g_bStartTimerStarted) {
    g_bStartTimerStarted = 1;
    SetTimer((UINT_PTR)this + MAIN_TIMER_START, 1000, nullptr);
  }
  SetupFrame();
  GetCommandManager()->EnsureProfile(GetUiProfileName(), m_hWnd);
  if (!CreateMainToolBar()) return -1;
  if (SetupMenuBar() == -1) return -1;
  CreateTopTitleBar();
  SetStyleFlags(GetStartStyleFlags());
  if (GetPageTabLink().attachTabManager) GetPageTabLink().attachTabManager(this);
  // The formula values allocate through the program's routines once the main window exists.
  g_pfnQvAlloc = AllocZero;
  g_pfnQvFree = FreeBlock;
  LoadUiState();
  return 0;
}

void CMainFrame::SetupFrame() {
  LoadTitlePrefix(TRUE);
  RegisterQuickHideHotKey();
  if (AfxGetApp()) {
    HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_MAINFRAME));
    if (icon) {
      SendMessage(WM_SETICON, ICON_BIG, (LPARAM)icon);
      SendMessage(WM_SETICON, ICON_SMALL, (LPARAM)icon);
    }
  }
  if (GetToolBarDialogLink().createToolBarDialog) GetToolBarDialogLink().createToolBarDialog(this, 4099);
}

BOOL CMainFrame::CreateMainToolBar() { return CreateMainToolBarWindow(this, IDR_MAIN_TOOLBAR); }

int CMainFrame::SetupMenuBar() {
  InstallMenuBarHooks(this);
  if (!CreateMainMenuBar(this)) return -1;
  const int hidden = ReadProfileIntDefault("选项", "是否显示菜单条", 0, GetFilterMenuCfgPath());
  if (hidden != 0) {
    // A bar hidden by choice stays an MDI multi-row bar and drops its deferred follow and rebuild.
    SetMainMenuBarOptions(this, CUiMenuControlBar::MdiFrame | CUiMenuControlBar::MultiRowLayout);
    ShowMainMenuBar(this, FALSE);
  }
  return 0;
}

int CMainFrame::CreateTopTitleBar() {
  m_pTopTitle = new CMainFrmTopTitle(0, "TopTitleButton.cfg");
  if (m_pTopTitle->Create(this, IDD_TOP_TITLE_BAR, 0x2830 | WS_VISIBLE, IDD_TOP_TITLE_BAR) && m_pTopTitle->IsEmpty())
    ShowControlBar(m_pTopTitle, FALSE, FALSE);  // an empty strip would only take room
  return 1;
}

void CMainFrame::OnSize(UINT nType, int cx, int cy) {
  if (g_bAppClosing) return;
  CMDIFrameWnd::OnSize(nType, cx, cy);
}

void CMainFrame::OnClose() {
  if (COptionItem* option = GetPublicData()->GetOptionItem(kOptionCloseQuestion)) {
    const HWND self = m_hWnd;
    if (atoi(option->text) != 0 &&
        ::MessageBox(m_hWnd, "是否退出系统？", "提示", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
      return;
    // The session ended while the question was open: the window is closed already.
    if (!::IsWindow(self) || m_bClosing) return;
  }
  CloseTerminal();
}

LRESULT CMainFrame::OnEndSessionMessage(WPARAM ending, LPARAM) {
  // Nobody is there to answer a question; the program closes as on 退出 and ends.
  if (ending && !m_bClosing) CloseTerminal();
  return 0;
}

void CMainFrame::CloseTerminal() {
  m_bClosing = TRUE;
  RemoveTabManager();
  KillTimer((UINT_PTR)this);
  // The open pages are recorded while their frames still show them.
  BOOL saved = !GetOpenPageLink().saveOpenPages || GetOpenPageLink().saveOpenPages();
  g_bAppClosing = TRUE;
  saved = SaveUiState() && saved;
  // The orderly exit of the application never runs once the process ends itself, so the chart
  // setting it would store is stored here.
  saved = SaveExRightsMode() && saved;
  // Each file was written beside the old one and put in its place: what failed kept its old file.
  if (!saved) TellExitSaveFailed();
  if (g_pfnTerminateOwnProcess(::GetCurrentProcessId())) return;

  // Termination failed: release in order and end the message loop.
  delete m_pSideBar;
  m_pSideBar = nullptr;
  ShowWindow(SW_HIDE);
  if (GetOpenPageLink().hideFloatingWindow) GetOpenPageLink().hideFloatingWindow();
  if (GetOpenPageLink().clearPageNameMap) GetOpenPageLink().clearPageNameMap();
  for (POSITION pos = m_barTable.GetStartPosition(); pos;) {
    WORD id = 0;
    void* bar = nullptr;
    m_barTable.GetNextAssoc(pos, id, bar);
    if (bar && GetToolBarDialogLink().releaseToolBarDialog) GetToolBarDialogLink().releaseToolBarDialog(static_cast<CWnd*>(bar));
  }
  m_barTable.RemoveAll();
  ::UnregisterHotKey(m_hWnd, ID_QUICK_HIDE_HOTKEY);
  const HWND self = m_hWnd;
  const BOOL mainWindow = AfxGetApp() && AfxGetApp()->m_pMainWnd == this;
  CFrameWnd::OnClose();  // destroys the window and this object
  // The modules go after the pages: a closing page still answers what its jobs sent it and
  // reads the column catalogue, the data files and the connection sites while it does.
  if (GetOpenPageLink().shutdownModules) GetOpenPageLink().shutdownModules();
  // The application's main window gone: the message loop ends and the application exits.
  if (mainWindow && !::IsWindow(self)) ::PostQuitMessage(0);
}

int CloseAllPageFrames(CWnd* keep) {
  g_bClosingAllPages = 1;
  HWND keepWnd = keep ? AfxHwndOf(keep) : nullptr;
  CMainFrame* main = GetMainFrame();
  std::vector<HWND> targets;
  if (main && main->m_hWndMDIClient) {
    for (HWND child = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      targets.push_back(child);
  } else if (GetOpenPageLink().forEachOpenPage) {
    GetOpenPageLink().forEachOpenPage([](HWND page, void* data) { static_cast<std::vector<HWND>*>(data)->push_back(page); },
                                       &targets);
  }
  for (HWND frame : targets) {
    if (frame == keepWnd || !::IsWindow(frame)) continue;
    if (main && frame == main->m_hWnd) continue;
    ::SendMessage(frame, WM_CLOSE, 0, 0);
  }
  g_bClosingAllPages = 0;
  return 1;
}
