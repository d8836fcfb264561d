/*
 * Creates, docks, toggles and releases a main frame's menu bar, its main tool bar and a floating
 * tool bar. The menu bar and the floating bar belong to a table entry for each frame, while the
 * main tool bar is one pointer for the whole process. CreateMainMenuBar comes first: it enables
 * the frame's docking, and LoadMainMenuBar fails without the window it makes. ReleaseMainFrameBars
 * destroys the bars of a frame's entry and then drops the entry.
 */
#include "app/MainFrameBars.h"

#include <map>

#include "app/CaptionSkins.h"
#include "app/MainFrm.h"
#include "app/PageFrameLink.h"
#include "docking/UiControlBar.h"
#include "docking/UiMenuControlBar.h"
#include "docking/UiToolControlBar.h"

namespace {

// The main tool bar: a press on a button goes to the page's own tool bar while the page shows no
// chart view, so the page runs the command its way.
class CMainToolBar : public CUiToolControlBar {
public:
  // The command goes out on the press itself and the press is swallowed, so the button does not
  // also run its own click. Expand buttons, entries with id 0 and presses beside the buttons stay
  // with the base class, as do presses when the page names no live target window.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONDOWN) {
      OpenPageLink& link = GetOpenPageLink();
      CFrameWnd* page = GetActiveChildFrame(nullptr);
      HWND pageBar = page && link.pageButtonTarget ? link.pageButtonTarget(page) : nullptr;
      if (pageBar && ::IsWindow(pageBar)) {
        const int index = HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        if (index >= 0 && index < GetButtonCount() && !IsExpandButton(index)) {
          const UINT id = GetButtonID(index);
          if (id != 0) {
            ::SendMessage(pageBar, WM_COMMAND, id, 0);
            return 0;
          }
        }
      }
    }
    return CUiToolControlBar::WindowProc(message, wParam, lParam);
  }
};

struct FrameBars {
  CUiMenuControlBar* menu = nullptr;
  CUiToolControlBar* floating = nullptr;
};

// The key is the frame's address, so an entry must be released before its frame is gone; a later
// frame could get the same address.
std::map<const CMainFrame*, FrameBars>& AllBars() {
  static std::map<const CMainFrame*, FrameBars> bars;
  return bars;
}

CUiToolControlBar* g_pMainToolBar = nullptr;

// The hooks in the form the framework calls them.
int CaptionPaint(CDC* dc, LPRECT rect, int, int, int) { return MenuBarPaintHook(dc, rect, nullptr, nullptr, nullptr); }
int CaptionMouse(CUiToolControlBar* bar, UINT, int x, int y, LPRECT rect, UINT message) {
  return MenuBarCaptionMouseHook(bar, nullptr, x, y, rect, message);
}
int TopButtonsPaint(CDC* dc, LPRECT rect, int, int, int) { return MenuBarTopButtonsPaintHook(dc, rect); }
int TopButtonsMouse(CUiToolControlBar* bar, UINT, int x, int y, LPRECT rect, UINT message) {
  return MenuBarTopButtonsMouseHook(bar, AfxGetMainWnd(), x, y, rect, message);
}

BOOL Live(CMainFrame* frame) { return frame && ::IsWindow(AfxHwndOf(frame)); }

// The bar object can exist before its window, since InstallMainMenuBarHooks makes only the object,
// so both are checked.
CUiMenuControlBar* LiveMenuBar(CMainFrame* frame) {
  CUiMenuControlBar* bar = GetMainMenuBar(frame);
  return bar && ::IsWindow(AfxHwndOf(bar)) ? bar : nullptr;
}

// Destroys the window while the object is still whole, so overridden handlers can still run, then
// nulls the caller's pointer.
void DeleteBar(CUiToolControlBar*& bar) {
  if (!bar) return;
  if (::IsWindow(AfxHwndOf(bar))) bar->DestroyWindow();
  delete bar;
  bar = nullptr;
}

}  // namespace

CUiMenuControlBar* GetMainMenuBar(CMainFrame* frame) {
  auto it = AllBars().find(frame);
  return it == AllBars().end() ? nullptr : it->second.menu;
}

void InstallMainMenuBarHooks(CMainFrame* frame) {
  if (!frame) return;
  FrameBars& bars = AllBars()[frame];
  if (!bars.menu) bars.menu = new CUiMenuControlBar;
  bars.menu->SetHooks(&CaptionPaint, &CaptionMouse, &TopButtonsPaint, &TopButtonsMouse);
}

// A call with a live menu bar window returns TRUE at once. The hooks go in before Create, so they
// are in place for the first paint.
BOOL CreateMainMenuBar(CMainFrame* frame) {
  if (!Live(frame)) return FALSE;
  InstallMainMenuBarHooks(frame);
  CUiMenuControlBar* bar = AllBars()[frame].menu;
  if (::IsWindow(AfxHwndOf(bar))) return TRUE;
  if (!bar->Create(nullptr, frame, IDW_MAIN_MENU_BAR, 0x5000281C)) return FALSE;
  bar->EnableDocking(CBRS_ALIGN_TOP);
  // Both the bar and the frame need docking enabled before DockControlBar can place the bar.
  if (!CUiControlBar::FrameEnableDockingWrap(frame, CBRS_ALIGN_ANY, true)) return FALSE;
  frame->DockControlBar(bar);
  frame->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
  return TRUE;
}

BOOL LoadMainMenuBar(CMainFrame* frame, UINT menuId) {
  CUiMenuControlBar* bar = LiveMenuBar(frame);
  if (!bar) return FALSE;
  if (!bar->LoadMenuResource(menuId)) return FALSE;
  frame->m_hMenuDefault = bar->m_menuDefault.GetSafeHmenu();
  return TRUE;
}

// FromHandle may give a temporary object that MFC deletes in idle time, so callers must not keep
// the pointer.
CMenu* GetMainMenuBarMenu(CMainFrame* frame) {
  CUiMenuControlBar* bar = GetMainMenuBar(frame);
  HMENU menu = bar ? bar->GetCurrentMenu() : nullptr;
  return menu ? CMenu::FromHandle(menu) : nullptr;
}

void ShowMainMenuBar(CMainFrame* frame, BOOL show) {
  CUiMenuControlBar* bar = LiveMenuBar(frame);
  if (bar) frame->ShowControlBar(bar, show, FALSE);
}

void SetMainMenuBarOptions(CMainFrame* frame, BYTE options) {
  if (CUiMenuControlBar* bar = LiveMenuBar(frame)) bar->m_nMenuBarOptions = options;
}

BOOL IsMainMenuBarShown(CMainFrame* frame) {
  CUiMenuControlBar* bar = LiveMenuBar(frame);
  return bar && bar->IsVisible() ? TRUE : FALSE;  // a delayed show or hide counts as done
}

void RedrawMainMenuBar(CMainFrame* frame) {
  if (CUiMenuControlBar* bar = LiveMenuBar(frame)) bar->Invalidate(FALSE);
}

BOOL MainMenuBarDrawsCaption() { return TRUE; }

BOOL MainMenuBarPreTranslate(CMainFrame* frame, MSG* msg) {
  CUiMenuControlBar* bar = LiveMenuBar(frame);
  return bar && msg && bar->PreTranslateFrameMessage(msg) ? TRUE : FALSE;
}

void ReleaseMainFrameBars(CMainFrame* frame) {
  auto it = AllBars().find(frame);
  if (it == AllBars().end()) return;
  // DeleteBar takes a reference to the base pointer type, hence the copy. The entry's own pointer
  // is stale from then until the erase below.
  CUiToolControlBar* menu = it->second.menu;
  DeleteBar(menu);
  DeleteBar(it->second.floating);
  AllBars().erase(it);
  if (g_pMainToolBar && (!::IsWindow(AfxHwndOf(g_pMainToolBar)) || g_pMainToolBar->GetParent() == frame))
    DeleteBar(g_pMainToolBar);
}

// The new bar replaces the old one only after its window and buttons are made, so a failure leaves
// the current tool bar in use.
BOOL CreateMainToolBarWindow(CMainFrame* frame, UINT toolBarId) {
  if (!Live(frame)) return FALSE;
  auto* bar = new CMainToolBar;
  if (!bar->Create(nullptr, frame, IDW_MAIN_TOOL_BAR, 0x4040283C) || !bar->LoadToolBar(toolBarId)) {
    CUiToolControlBar* failed = bar;
    DeleteBar(failed);
    return FALSE;
  }
  if (g_pMainToolBar && g_pMainToolBar != bar) DeleteBar(g_pMainToolBar);
  g_pMainToolBar = bar;
  return TRUE;
}

CUiToolControlBar* GetMainToolBar() { return g_pMainToolBar; }

HWND GetMainToolBarWindow() {
  return g_pMainToolBar && ::IsWindow(AfxHwndOf(g_pMainToolBar)) ? g_pMainToolBar->m_hWnd : nullptr;
}

int MainToolBarCommandToIndex(UINT command) {
  return GetMainToolBarWindow() ? g_pMainToolBar->CommandToIndex(command) : -1;
}

BOOL MainToolBarRemoveButton(int index) {
  return GetMainToolBarWindow() && g_pMainToolBar->RemoveButton(index, true) ? TRUE : FALSE;
}

void ToggleMainToolBar(CMainFrame* frame) {
  CUiToolControlBar* bar = GetMainToolBar();
  if (!Live(frame) || !bar || !::IsWindow(AfxHwndOf(bar))) return;
  // Made hidden and outside the docking; the first showing puts it in its own row under the menu
  // bar, where a tool bar belongs.
  if (bar->m_pDockBar == nullptr) {
    bar->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
    frame->ShowControlBar(bar, TRUE, FALSE);
    return;
  }
  frame->ShowControlBar(bar, !bar->IsVisible(), FALSE);
}

// The first call makes the bar and floats it; the pointer is stored only on success, so the next
// call tries again after a failure. Later calls show or hide it.
void ToggleFloatingToolBar(CMainFrame* frame) {
  if (!Live(frame)) return;
  FrameBars& bars = AllBars()[frame];
  if (!bars.floating) {
    auto* bar = new CUiToolControlBar;
    if (!bar->Create(nullptr, frame, IDW_FLOATING_TOOL_BAR,
                     WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC) ||
        !bar->LoadToolBar(IDR_MAIN_TOOLBAR)) {
      CUiToolControlBar* failed = bar;
      DeleteBar(failed);
      return;
    }
    bar->SetFloatLayout(60, 260);
    bar->EnableDocking(CBRS_ALIGN_ANY);
    CRect client;
    frame->GetWindowRect(&client);
    // GetWindowRect gives screen coordinates, which FloatControlBar expects: a frame at 200, 50
    // puts the bar at 300, 150.
    frame->FloatControlBar(bar, CPoint(client.left + 100, client.top + 100));
    bars.floating = bar;
    return;
  }
  frame->ShowControlBar(bars.floating, !(bars.floating->GetStyle() & WS_VISIBLE), FALSE);
}
