// The page tab strip's notifications to the main window: activate, open or close a tab's page,
// and the tab context menus.
#include "app/MainFrm.h"
#include "app/PageFrameLink.h"
#include "app/Workspaces.h"
#include "mfc/Menu.h"

namespace {

// These two values stand in a tab's data where other tabs hold their page's window handle, or 0
// while the page is not open. They have to be tested before the data is used as a handle.
constexpr DWORD kTabListAll = 0x1000;
constexpr DWORD kTabInert = 0x2000;
// The framework menu tracked in place until a choice, which comes back as the answer and is not
// sent as a command (TPM_RETURNCMD means nothing to the framework's tracker: with it the menu
// returned 0 at once and a later choice was lost).
constexpr UINT kTabMenuTracking = 0xE81;

}  // namespace

// The code decides how the item is read: -3 and -5 look it up with the TRUE flag and know the
// special tabs, others take it as an index, with -1 for the active page. -6 is ignored, and -8
// reaches ActivateTabFrame as the request to hide.
int CMainFrame::OnActiveTabChanged(WPARAM item, int* code) {
  if (!code || *code == -6) return 0;
  void* manager = GetPageTabLink().getTabManager ? GetPageTabLink().getTabManager() : nullptr;
  if (!manager || !GetPageTabLink().getTabItem) return 0;
  const int k = *code;
  CString name;
  DWORD data = 0;
  if (k == -3 || k == -5) {
    if (!item || !GetPageTabLink().getTabItem(item, TRUE, name, data)) return 0;
    if (data == kTabInert) return 1;
    if (data == kTabListAll) {
      const int chosen = GetPageTabLink().chooseTabByMenu ? GetPageTabLink().chooseTabByMenu() : -1;
      if (chosen < 0 || !GetPageTabLink().getTabItem((WPARAM)chosen, FALSE, name, data)) return 0;
      // Finds only windows that already have an MFC object in this thread, so a stale handle gives
      // null. A remembered tab has data 0 and is therefore not opened from this list.
      CWnd* wnd = data ? CWnd::FromHandlePermanent((HWND)(UINT_PTR)data) : nullptr;
      if (!wnd || !IsPageFrame(wnd) || !::IsWindow(wnd->m_hWnd)) return 0;
      ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, (WPARAM)wnd->m_hWnd, 0);
      return 1;
    }
    return ActivateTabFrame((HWND)(UINT_PTR)data, item, k);
  }
  // Index -1: the active page's frame.
  if ((int)item == -1) {
    CFrameWnd* page = GetActiveChildFrame(nullptr);
    return ActivateTabFrame(page ? page->m_hWnd : nullptr, item, k);
  }
  if (!GetPageTabLink().getTabItem(item, FALSE, name, data)) return 0;
  // With code -2 a remembered tab is not opened; it falls through with a null handle, and
  // ActivateTabFrame returns 0.
  if (k != -2 && data == 0) {
    // A remembered tab: its page opens now, or leaves the tabs and the workspace when it cannot.
    if (GetPageTabLink().suspendTabRefresh) GetPageTabLink().suspendTabRefresh();
    // The destructor resumes the refresh on both ways out, after the page opened and after the
    // failure with its message box.
    struct Resume {
      ~Resume() {
        if (GetPageTabLink().resumeTabRefresh) GetPageTabLink().resumeTabRefresh();
      }
    } resume;
    CFrameWnd* opened = GetPageTemplateLink().openPageByName ? GetPageTemplateLink().openPageByName(name, 1) : nullptr;
    if (!opened) {
      CString message;
      message.Format(" 抱歉！ \"%s\" 页面不存在或已经损坏,请重新建立。", (LPCSTR)name);
      AfxMessageBox(message);
      RemovePageFromWorkspace(ReadCurrentWorkspace(), name);
      if (GetPageTabLink().deleteTab) GetPageTabLink().deleteTab(item);
      return 0;
    }
    // From now on the tab carries its frame's handle, so the next notification activates the page
    // instead of opening it again.
    if (GetPageTabLink().setTabData) GetPageTabLink().setTabData(item, (DWORD)(UINT_PTR)opened->m_hWnd);
    return 0;
  }
  return ActivateTabFrame((HWND)(UINT_PTR)data, item, k);
}

int CMainFrame::ActivateTabFrame(HWND page, WPARAM, int code) {
  CWnd* wnd = page ? CWnd::FromHandlePermanent(page) : nullptr;
  // A handle that is null, stale or not a page frame ends here, so the cast below is applied to
  // page frames only.
  if (!wnd || !IsPageFrame(wnd)) return 0;
  auto* frame = static_cast<CFrameWnd*>(wnd);
  if (code == -8) {
    // The last page is never hidden this way.
    if (!GetOpenPageLink().isClosingAllPages || !GetOpenPageLink().isClosingAllPages(frame)) return 0;
    // The view is released and the next page activated while this frame is still visible; hiding
    // comes last, so the activation has already moved on. The frame is hidden, not destroyed.
    frame->SetActiveView(nullptr, TRUE);
    ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 0);
    frame->ShowWindow(SW_HIDE);
    if (GetPageTabLink().savePageOnTabClose) GetPageTabLink().savePageOnTabClose(frame);
    return 1;
  }
  ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, (WPARAM)page, 0);
  if (CFrameWnd* active = GetActiveChildFrame(nullptr))
    if (GetPageDataLink().refreshRequests) GetPageDataLink().refreshRequests(active);
  return 1;
}

int CMainFrame::OnTabPageMenu(int index, int* current) {
  if (!current) return 0;
  // current serves twice: as the value the index is compared with, and as the notification code
  // passed on. The tab is thus handled before its menu opens.
  if (index != *current) OnActiveTabChanged((WPARAM)index, current);
  const BOOL tabBar = GetPageTabLink().getTabManager && GetPageTabLink().getTabManager();
  CPoint at;
  ::GetCursorPos(&at);
  CMenu menu;
  menu.CreatePopupMenu();
  // -7 in both places asks for the workspace menu instead of a page's menu.
  if (index == -7 && *current == -7) {
    CStringArray names;
    ReadWorkspaceNames(names);
    if (!tabBar || BuildWorkspaceTabMenu(menu) == 0) return 0;
    const UINT chosen = TrackFrameworkPopupMenu(this, &menu, at.x, at.y, kTabMenuTracking);
    if (chosen == WORKSPACE_MENU_MANAGE) {
      CWorkMan dialog(this);
      dialog.DoModal();
      return 0;
    }
    // Menu ids count from 1 and the array from 0, so choice 1 opens names[0]. The upper bound also
    // guards against an id with no name behind it.
    if (chosen >= 1 && chosen <= (UINT)names.GetSize() && GetPageTabLink().openWorkspace) {
      GetPageTabLink().openWorkspace(names[chosen - 1], 1);
      return 1;
    }
    return 0;
  }
  CString page;
  HWND frameWnd = nullptr;
  if (!GetPageTabLink().getPageTab || !GetPageTabLink().getPageTab(index, page, frameWnd)) return 0;
  BuildPageTabMenu(menu, page);
  const UINT chosen = TrackFrameworkPopupMenu(this, &menu, at.x, at.y, kTabMenuTracking);
  const CString workspace = ReadCurrentWorkspace();
  CWnd* wnd = frameWnd ? CWnd::FromHandlePermanent(frameWnd) : nullptr;
  // Stays null for a tab whose page is not open; the properties command then returns 0, while
  // adding and removing work from the page name alone.
  CFrameWnd* pageFrame = wnd && IsPageFrame(wnd) ? static_cast<CFrameWnd*>(wnd) : nullptr;
  switch (chosen) {
    case PAGE_MENU_ADD:
      // The tab is marked only once the workspace has accepted the page.
      if (!AddPageToWorkspace(workspace, page)) return 0;
      if (GetPageTabLink().markPageTab) GetPageTabLink().markPageTab(index, TRUE);
      return 1;
    case PAGE_MENU_REMOVE: {
      if (GetPageTabLink().markPageTab) GetPageTabLink().markPageTab(index, FALSE);
      RemovePageFromWorkspace(workspace, page);
      // -8 is the hide request of ActivateTabFrame. Its answer is not used: if the page may not be
      // hidden, it stays open but has still left the workspace.
      int close = -8;
      ActivateTabFrame(frameWnd, (WPARAM)index, close);
      return 1;
    }
    case PAGE_MENU_PROPERTIES: {
      CString oldName, newName;
      if (!pageFrame || !GetPageTemplateLink().editPageProperties || !GetPageTemplateLink().editPageProperties(pageFrame, oldName, newName)) return 0;
      // Names that differ only in case count as unchanged, so neither the workspace nor the tab is
      // updated.
      if (oldName.CompareNoCase(newName) != 0) {
        // The workspace keeps the page under its new name; with no current workspace the file
        // is left alone.
        if (!workspace.IsEmpty() && WorkspaceHasPage(workspace, oldName)) {
          RemovePageFromWorkspace(workspace, oldName);
          AddPageToWorkspace(workspace, newName);
        }
        if (GetPageTabLink().renamePageTab) GetPageTabLink().renamePageTab(index, newName);
      }
      return 1;
    }
    case PAGE_MENU_SAVE_AS:
      // Sent to the active page, not to the frame looked up for this tab; without an active page
      // nothing is sent and the result is still 1.
      if (CFrameWnd* active = GetActiveChildFrame(nullptr)) active->SendMessage(WM_COMMAND, PAGE_MENU_SAVE_AS, 0);
      return 1;
    default: return 0;
  }
}
