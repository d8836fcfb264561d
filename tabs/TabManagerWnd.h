#pragma once
// The page-tab bar of the main window: one tab per open page frame, and per page of the current
// workspace whose frame is not open yet (its data is 0 until a click opens it). It listens to the
// main window's MDI client, keeps its strip in the page bar (4102) docked at the bottom, and lets
// the strip's notices go to the main frame, which turns them into MDI actions. Workspaces are
// groups of page names in "WindowTab.ini"; the current one is the profile's "TAB页面分组".
#include "mfc/Afx.h"

class CMainFrame;
class CTevCoolTab;
class PageSetting;

class CTabManagerWnd : public CWnd {
 public:
  // The process-wide bar, null when the main window has none.
  static CTabManagerWnd* Get();
  // Makes the bar over the frame's MDI client (nothing when it exists); null when it cannot.
  static CTabManagerWnd* Attach(CMainFrame* frame);
  // Stops the refresh, deletes the strip's bar and lets the MDI client go; the object is deleted.
  static void Remove();

  // Stops its refresh timer, deletes the tab strip and unsubclasses the MDI client.
  void Detach();
  void SuspendRefresh() { ++m_nSuspended; }
  void ResumeRefresh();
  BOOL IsRefreshSuspended() const { return m_nSuspended > 0; }
  // Brings the tabs up to date now and every second after.
  void StartRefreshTimer();
  // The tabs follow the open page frames: new frames get a tab, gone ones lose it (a page of the
  // current workspace keeps its tab without a frame), the active frame's tab is current.
  void RefreshTabs();
  // Closes the open pages and opens the workspace's pages, each as a tab; the name becomes the
  // current workspace. FALSE for an empty name or a workspace that lists no page.
  BOOL OpenWorkspace(LPCSTR name, int flag);
  // A tab without a frame for each page of the workspace that has none yet.
  void AddWorkspaceTabs(const CString& workspace);
  // A tab for the window (flag 1: only when no tab shows it yet); its index.
  int AddTab(int key, LPCSTR label, HWND window, int flag);

  BOOL IsEnabled() const { return m_bEnabled; }
  void SetEnabled(BOOL enabled) { m_bEnabled = enabled; }
  CTevCoolTab* GetTabStrip() const { return m_pStrip; }
  CWnd* GetBar() const { return m_pBar; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CMainFrame* m_pFrame = nullptr;
  CWnd* m_pBar = nullptr;
  CTevCoolTab* m_pStrip = nullptr;
  BOOL m_bEnabled = TRUE;
  int m_nSuspended = 0;
  UINT_PTR m_nTimer = 0;
};

// The page's name into the current workspace (key = value = name); 0 when no workspace is
// current or the line could not be written.
int AddPageToCurrentWorkspace(const PageSetting* page);
// The page's line out of the current workspace; 0 when no workspace is current.
int RemovePageFromCurrentWorkspace(LPCSTR name);
// One process-wide integer: stores the value and answers its address. Every call overwrites it, so
// a caller that needs two such values copies the first before asking for the second.
int* StaticIntParam(int value);

// Fills the page-tab bar's links: the main frame's tab notices, the page bar's strip, the page
// definitions the workspace dialog lists.
void BindPageTabBar();
