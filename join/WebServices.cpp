// The web side joined to the terminal: the news ticker in the status window, the floating
// commentary window the page frames keep, and the expert bar at the foot of the main window.
#include "join/WebServices.h"

#include "app/BarServices.h"
#include "app/MainFrm.h"
#include "app/QvStatusWnd.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "info/web/DynNewsWnd.h"
#include "info/web/ExpertOnlineStatusBar.h"
#include "info/web/InfoSend.h"
#include "info/web/InfoTreeDisp.h"
#include "info/web/NewsTreeCtrl.h"
#include "info/web/QvFloatWnd.h"
#include "info/web/QvHtmlView.h"
#include "info/web/ViewExportOnline.h"
#include "pageframe/QvChildFrame.h"
#include "resources/Resource.h"

namespace terminal {

namespace {

bool g_makingTicker = false;
CExpertOnlineBar* g_expertBar = nullptr;

// "system"/"滚动条是否显示": 0 hides the ticker, anything else shows it.
BOOL TickerWanted() {
  return ReadProfileIntDefault("system", "滚动条是否显示", 5, GetSpecialPath(SF_SETTING) + "Merowlind.ini") != 0;
}

CQvStatusWnd* LiveStatus() {
  CQvStatusWnd* status = GetStatusWindow();
  return status && ::IsWindow(AfxHwndOf(status)) ? status : nullptr;
}

}  // namespace

CWnd* NewsTickerWindow() {
  if (CDynNewsWnd* ticker = GetFirstDynNewsWindow()) {
    // The expert bar comes with the main window's status strip, once the main window is there.
    if (!g_expertBar && !g_makingTicker && GetMainFrame() && ::IsWindow(GetMainFrame()->m_hWnd)) ExpertOnlineBarWindow();
    return ::IsWindow(ticker->m_hWnd) ? ticker : nullptr;
  }
  CQvStatusWnd* status = LiveStatus();
  if (!status || g_makingTicker) return nullptr;
  g_makingTicker = true;
  CDynNewsWnd* ticker = CreateDynNewsWindow(status, AfxGetMainWnd(), nullptr);
  if (ticker) {
    RegisterCommDataWindow(ticker);
    ticker->ShowWindow(TickerWanted() ? SW_SHOW : SW_HIDE);
  }
  g_makingTicker = false;
  if (ticker) status->RecalcLayout();
  return ticker;
}

int ToggleNewsTicker() {
  CWnd* ticker = NewsTickerWindow();
  CQvStatusWnd* status = LiveStatus();
  if (!ticker || !status) return -1;
  const BOOL show = !ticker->IsWindowVisible();
  ticker->ShowWindow(show ? SW_SHOW : SW_HIDE);
  status->RecalcLayout();
  return show ? 1 : 0;
}

int IsNewsTickerVisible() {
  CWnd* ticker = NewsTickerWindow();
  return ticker ? (ticker->IsWindowVisible() ? 1 : 0) : -1;
}

CWnd* ExpertOnlineBarWindow() {
  if (g_expertBar && ::IsWindow(g_expertBar->m_hWnd)) return g_expertBar;
  CMainFrame* main = GetMainFrame();
  if (!main || !::IsWindow(main->m_hWnd) || g_makingTicker) return nullptr;
  g_makingTicker = true;  // the bar's creation lays the main window out again
  delete g_expertBar;
  g_expertBar = new CExpertOnlineBar;
  if (!g_expertBar->Create(main, WS_CHILD | CBRS_BOTTOM, 0xE820)) {
    delete g_expertBar;
    g_expertBar = nullptr;
    g_makingTicker = false;
    return nullptr;
  }
  g_expertBar->ShowWindow(g_expertBar->m_show ? SW_SHOW : SW_HIDE);
  g_makingTicker = false;
  main->RecalcLayout();
  return g_expertBar;
}

BOOL RunInfoPublish() { return ShowInfoPublishDialog(AfxGetMainWnd()) != nullptr; }

void CloseWebServices() {
  SetExpertClosing(TRUE);
  if (CInfoSend* dialog = GetLastInfoSend()) dialog->DestroyWindow();
  if (g_expertBar) {
    if (::IsWindow(g_expertBar->m_hWnd)) g_expertBar->DestroyWindow();
    delete g_expertBar;
    g_expertBar = nullptr;
  }
  for (CDynNewsWnd* ticker = GetFirstDynNewsWindow(); ticker; ticker = GetFirstDynNewsWindow()) {
    UnregisterCommDataWindow(ticker);
    DestroyDynNewsWindows(ticker);
  }
  // A new start in the same process (the tests) may make its workers again.
  SetExpertClosing(FALSE);
}

namespace {

HWND CreateCommentaryWindow(CWnd* frame) {
  static CTevBaseDialog* window = nullptr;
  if (window && ::IsWindow(window->m_hWnd)) return window->m_hWnd;
  auto* floatWnd = new CQvFloatWnd(IDD_FLOAT_WND, frame, &window);
  window = floatWnd;
  if (!floatWnd->Create(IDD_FLOAT_WND, frame)) {
    window = nullptr;
    delete floatWnd;
    return nullptr;
  }
  return floatWnd->m_hWnd;
}

}  // namespace

void BindWebServices() {
  // The expert page is found by its class name in the information module.
  AfxClassInit(RUNTIME_CLASS(CViewExportOnline));
  // "信息树浏览" pages are made by the class name of their template.
  AfxClassInit(RUNTIME_CLASS(CInfoTreeDisp));
  // So is the main-menu page's HTML view: unknown by name, its template was never made and the
  // page opened on the first template, an empty split page.
  AfxClassInit(RUNTIME_CLASS(CQvHtmlView));
  BindNewsTreeToInfoBar(TRUE);
  BindNewsTreeToInfoModule(TRUE);
  GetBarServices().newsTicker = NewsTickerWindow;
  SetCommentaryWindowMaker(CreateCommentaryWindow);
}

}  // namespace terminal
