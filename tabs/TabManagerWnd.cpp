#include "tabs/TabManagerWnd.h"

#include "app/BarServices.h"
#include "app/DlgToolBars.h"
#include "app/MainFrm.h"
#include "app/PageFrameLink.h"
#include "app/Workspaces.h"
#include "chartbase/PublicData.h"
#include "foundation/IniAccess.h"
#include "market/PageFrameState.h"
#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "pages/PageFrameLink.h"
#include "pages/PageSettings.h"
#include "tabs/CoolTab.h"

namespace {

CTabManagerWnd* g_pTabManager = nullptr;
constexpr UINT_PTR kRefreshTimer = 0x7AB1;
constexpr char kCurrentSection[] = "TAB页面分组";
// The flags word of a tab: bit 0 set while its page is not in the current workspace.
constexpr short kNotInWorkspace = 1;

CTevCoolTab* Strip() {
  CTabManagerWnd* manager = CTabManagerWnd::Get();
  CTevCoolTab* strip = manager ? manager->GetTabStrip() : nullptr;
  return strip && ::IsWindow(strip->m_hWnd) ? strip : nullptr;
}

// The tab item behind the notice's item value: an index, or (byPointer) an item of the strip.
CoolTabItem* ItemOf(WPARAM item, BOOL byPointer, int* index = nullptr) {
  CTevCoolTab* strip = Strip();
  if (!strip) return nullptr;
  for (int i = 0; i < strip->GetItemCount(); ++i) {
    CoolTabItem* entry = strip->GetItemPtr(i);
    if (entry && (byPointer ? (WPARAM)entry == item : (WPARAM)i == item)) {
      if (index) *index = i;
      return entry;
    }
  }
  return nullptr;
}

// The page's registry name (the workspace's key), else the name the frame shows.
CString PageNameOf(CFrameWnd* frame) {
  CString name;
  if (CPageFrameLink* link = GetPageFrameLink(frame))
    if (const PageSetting* page = link->GetPageSetting()) name = page->m_strName;
  OpenPageLink& pages = GetOpenPageLink();
  if (name.IsEmpty() && pages.getPageName) name = pages.getPageName(frame);
  if (name.IsEmpty()) frame->GetWindowText(name);
  return name;
}

BOOL IsShownPageFrame(HWND window) {
  CWnd* wnd = window && ::IsWindow(window) ? CWnd::FromHandlePermanent(window) : nullptr;
  return wnd && IsPageFrame(wnd) && ::IsWindowVisible(window);
}

}  // namespace

CTabManagerWnd* CTabManagerWnd::Get() { return g_pTabManager; }

CTabManagerWnd* CTabManagerWnd::Attach(CMainFrame* frame) {
  if (g_pTabManager) return g_pTabManager;
  if (!frame || !::IsWindow(frame->m_hWnd) || !::IsWindow(frame->m_hWndMDIClient)) return nullptr;
  auto* manager = new CTabManagerWnd;
  manager->m_pFrame = frame;
  CDlgToolBarBase* bar = GetOrCreateToolBar(&frame->GetBarTable(), frame, nullptr, BAR_ID_PAGE);
  auto* strip = bar ? DYNAMIC_DOWNCAST(CTevCoolTab, static_cast<CDlgToolBarPage*>(bar)->GetTabStrip()) : nullptr;
  if (!strip || !manager->SubclassWindow(frame->m_hWndMDIClient)) {
    if (bar) RemoveToolBarFromMap(&frame->GetBarTable(), BAR_ID_PAGE, TRUE);
    delete manager;
    return nullptr;
  }
  manager->m_pBar = bar;
  manager->m_pStrip = strip;
  g_pTabManager = manager;
  manager->AddWorkspaceTabs(ReadCurrentWorkspace());
  bar->ShowWindow(SW_SHOW);
  frame->RecalcLayout();
  manager->StartRefreshTimer();
  return manager;
}

void CTabManagerWnd::Remove() {
  CTabManagerWnd* manager = g_pTabManager;
  if (!manager) return;
  manager->Detach();
  delete manager;
}

void CTabManagerWnd::Detach() {
  if (g_pTabManager == this) g_pTabManager = nullptr;
  if (m_nTimer && ::IsWindow(m_hWnd)) ::KillTimer(m_hWnd, m_nTimer);
  m_nTimer = 0;
  m_pStrip = nullptr;
  if (m_pBar && m_pFrame && ::IsWindow(m_pFrame->m_hWnd)) {
    // The bar takes its strip with it.
    RemoveToolBarFromMap(&m_pFrame->GetBarTable(), BAR_ID_PAGE, TRUE);
    if (!m_pFrame->IsClosingTerminal()) m_pFrame->RecalcLayout();
  }
  m_pBar = nullptr;
  if (m_hWnd) UnsubclassWindow();
}

void CTabManagerWnd::ResumeRefresh() {
  if (m_nSuspended > 0) --m_nSuspended;
}

void CTabManagerWnd::StartRefreshTimer() {
  if (!::IsWindow(m_hWnd)) return;
  RefreshTabs();
  m_nTimer = ::SetTimer(m_hWnd, kRefreshTimer, 1000, nullptr);
}

LRESULT CTabManagerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kRefreshTimer) {
    RefreshTabs();
    return 0;
  }
  const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
  // A page made, shown, activated or closed shows on the tabs at once.
  switch (message) {
    case WM_MDIACTIVATE:
    case WM_MDINEXT:
    case WM_MDIDESTROY:
    case WM_PARENTNOTIFY:
      RefreshTabs();
      break;
    default:
      break;
  }
  return result;
}

void CTabManagerWnd::RefreshTabs() {
  CTevCoolTab* strip = m_pStrip;
  if (m_nSuspended > 0 || !strip || !::IsWindow(strip->m_hWnd) || !::IsWindow(m_hWnd)) return;
  const CString workspace = ReadCurrentWorkspace();
  BOOL changed = FALSE;
  // Tabs whose frame went: a workspace page stays as a tab to open again, another goes.
  for (int i = strip->GetItemCount() - 1; i >= 0; --i) {
    CoolTabItem* item = strip->GetItemPtr(i);
    if (!item || item->data == 0 || IsShownPageFrame((HWND)item->data)) continue;
    if (WorkspaceHasPage(workspace, item->text)) {
      item->data = 0;
    } else {
      strip->DeleteItem(i);
    }
    changed = TRUE;
  }
  // A workspace page whose tab went with its frame (a page saved under another name) keeps a tab.
  if (changed) AddWorkspaceTabs(workspace);
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!IsShownPageFrame(child)) continue;
    auto* frame = static_cast<CFrameWnd*>(CWnd::FromHandlePermanent(child));
    const CString name = PageNameOf(frame);
    int index = strip->FindItemByData((LPARAM)child);
    if (index >= 0 && !name.IsEmpty() && strip->GetItemPtr(index)->text != name) {
      // The frame now shows another page (a page saved under a new name, a template page named
      // after it opened): a workspace page's tab stays for its own page, any other tab follows.
      CoolTabItem* item = strip->GetItemPtr(index);
      if (WorkspaceHasPage(workspace, item->text)) {
        // One tab a page: a second tab of the same page goes.
        int same = 0;
        for (int i = 0; i < strip->GetItemCount(); ++i)
          if (strip->GetItemPtr(i) && strip->GetItemPtr(i)->text == item->text) ++same;
        if (same > 1)
          strip->DeleteItem(index);
        else
          item->data = 0;
        index = -1;
      } else if (const int named = strip->FindItemByText(name);
                 named >= 0 && named != index && strip->GetItemPtr(named)->data == 0) {
        // A remembered tab of the page takes the frame; the frame's old tab goes.
        strip->GetItemPtr(named)->data = (LPARAM)child;
        strip->DeleteItem(index);
      } else {
        item->text = name;
      }
      changed = TRUE;
    }
    if (index < 0) {
      // A remembered tab of the same page takes the frame.
      const int named = strip->FindItemByText(name);
      if (named >= 0 && strip->GetItemPtr(named)->data == 0) {
        strip->GetItemPtr(named)->data = (LPARAM)child;
      } else {
        strip->InsertItem(TCIF_TEXT | TCIF_PARAM, strip->GetItemCount(), name.IsEmpty() ? "未知" : (LPCSTR)name, 0,
                          (LPARAM)child, WorkspaceHasPage(workspace, name) ? 0 : kNotInWorkspace);
      }
      changed = TRUE;
    }
  }
  CFrameWnd* active = m_pFrame ? m_pFrame->GetActiveFrame() : nullptr;
  const int current = active && active != m_pFrame ? strip->FindItemByData((LPARAM)active->m_hWnd) : -1;
  if (current != strip->GetCurSel()) {
    strip->SetCurSel(current, TRUE);
    changed = TRUE;
  }
  if (changed) strip->Invalidate(FALSE);
}

int CTabManagerWnd::AddTab(int key, LPCSTR label, HWND window, int flag) {
  CTevCoolTab* strip = m_pStrip;
  if (!strip) return -1;
  if (flag == 1 && window) {
    const int at = strip->FindItemByData((LPARAM)window);
    if (at >= 0) return at;
  }
  const short options = WorkspaceHasPage(ReadCurrentWorkspace(), label) ? 0 : kNotInWorkspace;
  const int at = strip->InsertItem(TCIF_TEXT | TCIF_PARAM, strip->GetItemCount(), label, key, (LPARAM)window, options);
  strip->Invalidate(FALSE);
  return at;
}

namespace {

// The workspace's pages that have a definition (its own line names none), in file order.
void WorkspacePagesWithDefinition(const CString& workspace, CStringArray& pages) {
  pages.RemoveAll();
  if (workspace.IsEmpty()) return;
  CStringArray keys;
  ReadWorkspacePages(workspace, keys);
  PageTemplateLink& templates = GetPageTemplateLink();
  for (int i = 0; i < keys.GetSize(); ++i)
    if (!keys[i].IsEmpty() && (!templates.pageDefinitionExists || templates.pageDefinitionExists(keys[i])))
      pages.Add(keys[i]);
}

}  // namespace

void CTabManagerWnd::AddWorkspaceTabs(const CString& workspace) {
  if (!m_pStrip) return;
  CStringArray pages;
  WorkspacePagesWithDefinition(workspace, pages);
  for (int i = 0; i < pages.GetSize(); ++i)
    if (m_pStrip->FindItemByText(pages[i]) < 0)
      m_pStrip->InsertItem(TCIF_TEXT | TCIF_PARAM, m_pStrip->GetItemCount(), pages[i], 0, 0, 0);
}

BOOL CTabManagerWnd::OpenWorkspace(LPCSTR nameArg, int) {
  const CString name = nameArg ? nameArg : "";
  if (name.IsEmpty() || !m_pStrip) return FALSE;
  PageTemplateLink& templates = GetPageTemplateLink();
  CStringArray pages;
  WorkspacePagesWithDefinition(name, pages);
  if (pages.IsEmpty() || !templates.openPageByName) return FALSE;
  if (CWinApp* app = AfxGetApp()) app->WriteProfileString(kCurrentSection, kCurrentSection, name);
  SuspendRefresh();
  m_pStrip->DeleteAllItems();
  // The first page that opens stays; the pages open before go, so that one page is always up.
  CFrameWnd* first = nullptr;
  for (int i = 0; i < pages.GetSize(); ++i) {
    CFrameWnd* frame = templates.openPageByName(pages[i], 1);
    if (frame && !first) {
      first = frame;
      if (auto* page = DYNAMIC_DOWNCAST(CQvChildFrame, frame)) Host<CPageRegistryHost>().CloseOtherPages(page);
    }
    // A page that cannot open keeps a tab without a frame: a click says why and takes it away.
    m_pStrip->InsertItem(TCIF_TEXT | TCIF_PARAM, m_pStrip->GetItemCount(), pages[i], 0,
                         frame && ::IsWindow(frame->m_hWnd) ? (LPARAM)frame->m_hWnd : 0, 0);
  }
  ResumeRefresh();
  if (first && ::IsWindow(first->m_hWnd)) ::SendMessage(m_hWnd, WM_MDIACTIVATE, (WPARAM)first->m_hWnd, 0);
  RefreshTabs();
  m_pStrip->Invalidate(FALSE);
  return TRUE;
}

// ---- workspace services

int AddPageToCurrentWorkspace(const PageSetting* page) {
  if (!page) return 0;
  const CString workspace = ReadCurrentWorkspace();
  if (workspace.IsEmpty()) return 0;
  return AddPageToWorkspace(workspace, page->m_strName) ? 1 : 0;
}

int RemovePageFromCurrentWorkspace(LPCSTR name) {
  const CString workspace = ReadCurrentWorkspace();
  if (workspace.IsEmpty() || !name) return 0;
  return RemovePageFromWorkspace(workspace, name) ? 1 : 0;
}

int* StaticIntParam(int value) {
  static int slot = 0;
  slot = value;
  return &slot;
}

// ---- links

void BindPageTabBar() {
  PageTabLink& link = GetPageTabLink();
  link.attachTabManager = [](CMainFrame* frame) {
    // The current window style says whether the bar is shown.
    CPublicData* settings = GetPublicData();
    if (settings && (settings->GetCurrentStyle().showTab & 1)) CTabManagerWnd::Attach(frame);
  };
  link.getTabManager = []() -> void* { return CTabManagerWnd::Get(); };
  link.detachTabManager = [](void* manager) {
    if (manager && manager == CTabManagerWnd::Get()) CTabManagerWnd::Remove();
  };
  link.suspendTabRefresh = [] {
    if (CTabManagerWnd* manager = CTabManagerWnd::Get()) manager->SuspendRefresh();
  };
  link.resumeTabRefresh = [] {
    if (CTabManagerWnd* manager = CTabManagerWnd::Get()) manager->ResumeRefresh();
  };
  link.openWorkspace = [](LPCSTR name, int mode) -> BOOL {
    CTabManagerWnd* manager = CTabManagerWnd::Get();
    return manager && manager->OpenWorkspace(name, mode);
  };
  link.getTabItem = [](WPARAM item, BOOL byPointer, CString& name, DWORD& data) -> BOOL {
    CoolTabItem* entry = ItemOf(item, byPointer);
    if (!entry) return FALSE;
    name = entry->text;
    data = (DWORD)entry->data;
    return TRUE;
  };
  link.setTabData = [](WPARAM item, DWORD data) -> BOOL {
    CoolTabItem* entry = ItemOf(item, FALSE);
    if (!entry) return FALSE;
    entry->data = (LPARAM)data;
    if (CTevCoolTab* strip = Strip()) strip->Invalidate(FALSE);
    return TRUE;
  };
  link.deleteTab = [](WPARAM item) {
    if (CTevCoolTab* strip = Strip()) strip->DeleteItem((int)item);
  };
  link.chooseTabByMenu = []() -> int {
    CTevCoolTab* strip = Strip();
    return strip ? (int)strip->ChooseTabByMenu(-1, -1) - 1 : -1;
  };
  link.getPageTab = [](int index, CString& name, HWND& frame) -> BOOL {
    CoolTabItem* entry = ItemOf((WPARAM)index, FALSE);
    if (!entry) return FALSE;
    name = entry->text;
    frame = (HWND)entry->data;
    return TRUE;
  };
  link.markPageTab = [](int index, BOOL inWorkspace) {
    if (CoolTabItem* entry = ItemOf((WPARAM)index, FALSE))
      entry->options = inWorkspace ? (short)(entry->options & ~kNotInWorkspace) : kNotInWorkspace;
  };
  link.renamePageTab = [](int index, LPCSTR name) {
    CoolTabItem* entry = ItemOf((WPARAM)index, FALSE);
    if (!entry) return;
    entry->text = name && *name ? name : "未知";
    if (CTevCoolTab* strip = Strip()) strip->Invalidate(FALSE);
  };
  link.savePageOnTabClose = [](CFrameWnd* frame) {
    // Saved under its page name, then closed once no longer modified.
    if (auto* page = DYNAMIC_DOWNCAST(CQvChildFrame, frame)) Host<CPageRegistryHost>().SavePage(page, 4);
  };
  GetBarServices().createTabStrip = [](CWnd* bar) -> CWnd* {
    // The page commands beside the pages' tabs, and the notice button, which on this bar closes
    // the current tab's page (the main window's reaction to the strip's notice); the order
    // programs and the configured button only when the profile names them.
    DWORD style = COOLTAB_BOTTOM | COOLTAB_LIST_BUTTON | COOLTAB_NOTIFY_BUTTON | COOLTAB_PAGES_BUTTON;
    CStringArray keys;
    if (ReadProfileSectionKeys("外部委托设置", keys, GetAppProfilePath()) && keys.GetSize()) style |= COOLTAB_ORDER_BUTTON;
    if (!ReadProfileStringCopy("TAB添加按钮", "1206", "", GetAppProfilePath()).IsEmpty()) style |= COOLTAB_PHONE_BUTTON;
    CTevCoolTab* strip = CTevCoolTab::Create(bar, style);
    if (strip) strip->SetStripStyle(strip->GetStripStyle() | COOLTAB_DARK);
    return strip;
  };
  PageTemplateLink& templates = GetPageTemplateLink();
  templates.pageDefinitionExists = [](LPCSTR name) -> BOOL {
    CPageSettings* pages = GetPageSettings();
    PageSetting page;
    return pages && name && *name && pages->ReadPage(name, &page) != 0;
  };
  templates.listMenuPages = [](CStringArray& names, CStringArray& hotKeys, CUIntArray& positions) {
    names.RemoveAll();
    hotKeys.RemoveAll();
    positions.RemoveAll();
    CPageSettings* pages = GetPageSettings();
    CStringArray all;
    if (!pages || !pages->ReadSectionNames(all)) return;
    for (int i = 0; i < all.GetSize(); ++i) {
      PageSetting page;
      if (!pages->ReadPage(all[i], &page) || !page.m_bShowInMainMenu) continue;
      names.Add(all[i]);
      hotKeys.Add(page.m_strHotKey);
      positions.Add((UINT)i);
    }
  };
}
