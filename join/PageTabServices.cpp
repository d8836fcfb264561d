// The shell's hooks that the page-tab bar, the market menus and the sector menus answer: page
// commands and market classes of the active page, the market and sector menus of the bars, the
// page frames' own bars and floating window, and the spreading of a linked stock.
#include "join/PageTabServices.h"

#include "app/BarServices.h"
#include "app/CorvanexApp.h"
#include "app/DlgToolBars.h"
#include "app/FunctionGroupBar.h"
#include "app/MainFrm.h"
#include "app/PageFrameLink.h"
#include "chartbase/MainDataObject.h"
#include "join/TerminalJoin.h"
#include "market/Records.h"
#include "pageframe/ChildFrame.h"
#include "pageframe/PageCommands.h"
#include "pageframe/QvChildFrame.h"
#include "pages/BlockMenu.h"
#include "pages/PageFrameLink.h"
#include "pages/QvMiniFrameWnd.h"
#include "tabs/SectorMenus.h"

namespace terminal {

namespace {

CQvChildFrame* AsFrame(CWnd* wnd) { return DYNAMIC_DOWNCAST(CQvChildFrame, wnd); }

// The page frames' floating tool window, hidden wherever it is shown.
void HideFloatingToolWindows() {
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM) -> BOOL {
        CWnd* wnd = CWnd::FromHandlePermanent(window);
        if (wnd && DYNAMIC_DOWNCAST(CQvMiniFrameWnd, wnd) && ::IsWindowVisible(window)) ::ShowWindow(window, SW_HIDE);
        return TRUE;
      },
      0);
}

}  // namespace

void BindPageTabServices() {
  OpenPageLink& pages = GetOpenPageLink();
  // A page without a live chart view takes the main tool bar's presses on its own button bar.
  pages.pageButtonTarget = [](CFrameWnd* page) -> HWND {
    CQvChildFrame* frame = AsFrame(page);
    if (!frame) return nullptr;
    CView* view = frame->GetCutPageView();
    if (view && ::IsWindow(view->m_hWnd)) return nullptr;
    CMapWordToPtr* bars = GetBarServices().barMapOf ? GetBarServices().barMapOf(frame) : nullptr;
    void* bar = nullptr;
    if (!bars || !bars->Lookup(BAR_ID_MAIN, bar) || !bar) return nullptr;
    const HWND window = AfxHwndOf(static_cast<CWnd*>(bar));
    return ::IsWindow(window) ? window : nullptr;
  };
  pages.getPageMarketClass = []() -> WORD {
    const int marketClass = GetCurrentMarketClass(-1);
    return marketClass ? (WORD)marketClass : (WORD)0x1000;
  };
  pages.clearPageNameMap = [] {
    CStringArray names;
    CPtrArray frames;
    GetOpenPages(names, frames);
    for (INT_PTR i = 0; i < names.GetSize(); ++i) UnregisterOpenPage(names[i]);
  };
  pages.hideFloatingWindow = HideFloatingToolWindows;

  BarServices& bars = GetBarServices();
  bars.pageCommand = [](CWnd* frame, UINT command) {
    if (CQvChildFrame* page = AsFrame(frame))
      page->OnPageCommand(command);
    else if (frame && ::IsWindow(frame->m_hWnd))
      frame->SendMessage(WM_COMMAND, command, 0);
  };
  bars.currentMarketClass = []() -> int { return GetCurrentMarketClass(-1); };
  // The main menu follows the market class of the page in front.
  bars.marketClassChanged = [](CWnd* frame) {
    if (auto* page = DYNAMIC_DOWNCAST(CChildFrame, frame))
      page->ApplyPageMenus();
    else if (CMainFrame* main = GetMainFrame())
      main->BuildMarketMenus(26028);
  };
  bars.showMarketMenu = [](CWnd* page, int kind, int x, int y) -> BOOL {
    return page && ShowGroupMarketMenu(page, x, y, kind, 0, "") != 0;
  };
  bars.quotePageWindow = []() -> CWnd* { return OpenQuoteBoard(); };

  FunctionGroupMenus& menus = GetFunctionGroupMenus();
  menus.buildMarketCategoryMenu = [](CMenu* menu, WORD marketType) {
    const CDWordArray none;
    AppendMarketKindItems(menu, marketType, -1, none);
  };
  // The system sectors of "block.def", as the frame's sector menu lists them.
  menus.buildBlockMenu = [](CMenu* menu, UINT firstId, CPtrArray* created) {
    BuildBlockMenu(nullptr, menu, firstId, created, BLOCKMENU_USER, nullptr, 1, nullptr, "block.def");
  };
  SetBlockMenuBuilder(BuildBlockMenu);

  GetPageLayerServices().spreadLinkedStock = [](CWnd* view, int scope, CStockInfo* stock, int viaFrame) {
    if (!view || !stock) return;
    if (viaFrame) {
      CQvChildFrame* frame = AsFrame(view->GetParentFrame());
      if (!frame) return;
      StockScope target;
      target.code = stock->m_code;
      target.SetName(stock->GetName());
      frame->ExecuteScopeCommand(scope, &target);
      return;
    }
    SendToLinkedDataWindow(view, scope, stock, 0, 0, nullptr);
  };
}

}  // namespace terminal
