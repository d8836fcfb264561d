#include "app/MainFrameBars.h"

#include "app/MainFrm.h"

namespace {

HMENU g_hHiddenMenu = nullptr;  // the loaded menu while the bar is hidden

}  // namespace

BOOL CreateMainMenuBar(CMainFrame* frame) { return frame != nullptr && ::IsWindow(frame->GetSafeHwnd()); }

BOOL LoadMainMenuBar(CMainFrame* frame, UINT menuId) {
  if (!frame || !::IsWindow(frame->GetSafeHwnd())) return FALSE;
  HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(menuId));
  if (!menu) return FALSE;
  const BOOL shown = IsMainMenuBarShown(frame);
  HMENU old = shown ? ::GetMenu(frame->m_hWnd) : g_hHiddenMenu;
  if (shown) {
    ::SetMenu(frame->m_hWnd, menu);
  } else {
    g_hHiddenMenu = menu;
  }
  frame->m_hMenuDefault = menu;
  if (old && old != menu) ::DestroyMenu(old);
  RedrawMainMenuBar(frame);
  return TRUE;
}

CMenu* GetMainMenuBarMenu(CMainFrame* frame) {
  if (!frame || !::IsWindow(frame->GetSafeHwnd())) return nullptr;
  HMENU menu = IsMainMenuBarShown(frame) ? ::GetMenu(frame->m_hWnd) : g_hHiddenMenu;
  return menu ? CMenu::FromHandle(menu) : nullptr;
}

void ShowMainMenuBar(CMainFrame* frame, BOOL show) {
  if (!frame || !::IsWindow(frame->GetSafeHwnd())) return;
  if (show && g_hHiddenMenu) {
    ::SetMenu(frame->m_hWnd, g_hHiddenMenu);
    g_hHiddenMenu = nullptr;
  } else if (!show && !g_hHiddenMenu) {
    g_hHiddenMenu = ::GetMenu(frame->m_hWnd);
    ::SetMenu(frame->m_hWnd, nullptr);
  }
}

BOOL IsMainMenuBarShown(CMainFrame*) { return g_hHiddenMenu == nullptr; }

void RedrawMainMenuBar(CMainFrame* frame) {
  if (frame && ::IsWindow(frame->GetSafeHwnd())) ::DrawMenuBar(frame->m_hWnd);
}

BOOL MainMenuBarDrawsCaption() { return FALSE; }

BOOL MainMenuBarPreTranslate(CMainFrame*, MSG*) { return FALSE; }

BOOL CreateMainToolBarWindow(CMainFrame*, UINT) { return TRUE; }

HWND GetMainToolBarWindow() { return nullptr; }

int MainToolBarCommandToIndex(UINT) { return -1; }

BOOL MainToolBarRemoveButton(int) { return FALSE; }
