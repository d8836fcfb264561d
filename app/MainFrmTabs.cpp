// The page tab strip's notifications to the main window: activate, open or close a tab's page,
// and the tab context menus.
#include "app/MainFrm.h"
#include "app/PageFrameLink.h"

int CMainFrame::OnActiveTabChanged(WPARAM item, int* code) {
  if (!code || *code == -6) return 0;
  PageFrameLink& link = GetPageFrameLink();
  void* manager = link.getTabManager ? link.getTabManager() : nullptr;
  if (!manager) return 0;
  // Index -1: the active page's frame.
  if ((int)item == -1) {
    CFrameWnd* page = GetActiveChildFrame(nullptr);
    return ActivateTabFrame(page ? page->m_hWnd : nullptr, item, *code);
  }
  return 0;
}

int CMainFrame::ActivateTabFrame(HWND page, WPARAM, int code) {
  CWnd* wnd = page ? CWnd::FromHandlePermanent(page) : nullptr;
  if (!wnd || !IsPageFrame(wnd)) return 0;
  PageFrameLink& link = GetPageFrameLink();
  auto* frame = static_cast<CFrameWnd*>(wnd);
  if (code == -8) {
    // The last page is never hidden this way.
    if (!link.isClosingAllPages || !link.isClosingAllPages(frame)) return 0;
    frame->SetActiveView(nullptr, TRUE);
    ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 0);
    frame->ShowWindow(SW_HIDE);
    return 1;
  }
  ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, (WPARAM)page, 0);
  if (CFrameWnd* active = GetActiveChildFrame(nullptr))
    if (link.refreshRequests) link.refreshRequests(active);
  return 1;
}

int CMainFrame::OnTabPageMenu(int index, int* current) {
  if (!current) return 0;
  if (index != *current) OnActiveTabChanged((WPARAM)index, current);
  // The workspace and page menus need the page tab bar, which is not attached yet.
  PageFrameLink& link = GetPageFrameLink();
  return link.getTabManager && link.getTabManager() ? 0 : 0;
}
