/*
 * Implements the main frame and the document windows of a multiple document interface. The frame
 * owns an MDI client window, and the children are created, activated and arranged through messages
 * to that client. Commands and keystrokes go to the active child before the frame. When activation
 * changes, the child swaps the frame's menu and has the frame rebuild its title. The client must
 * exist before a child can be created, and the frame's default menu is recorded at that time so
 * that it can return when the last child closes.
 */
#include "mfc/MDIFrameWnd.h"

#include "mfc/DocTemplate.h"
#include "mfc/Document.h"
#include "mfc/Menu.h"
#include "mfc/View.h"
#include "mfc/WinApp.h"
#include "win32/StringTable.h"

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
  ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
  ON_COMMAND_EX(ID_WINDOW_CASCADE, OnMDIWindowCmd)
  ON_COMMAND_EX(ID_WINDOW_TILE_HORZ, OnMDIWindowCmd)
  ON_COMMAND_EX(ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
  ON_COMMAND_EX(ID_WINDOW_ARRANGE, OnMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateMDIWindowCmd)
END_MESSAGE_MAP()

CMDIFrameWnd::CMDIFrameWnd() : m_hWndMDIClient(nullptr) {}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*) {
  CMenu* pMenu = nullptr;
  // Remembered before a child can replace it; OnMDIActivate restores this menu when no child is
  // left.
  if (m_hMenuDefault == nullptr) m_hMenuDefault = ::GetMenu(m_hWnd);
  if (m_hMenuDefault != nullptr) pMenu = CMenu::FromHandle(GetWindowMenuPopup(m_hMenuDefault));
  return CreateClient(lpcs, pMenu);
}

// Creates the client with pWindowMenu as the popup that will list the open children; null leaves
// the list out.
BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu* pWindowMenu) {
  platform::RegisterControlClasses();
  CLIENTCREATESTRUCT ccs;
  ccs.hWindowMenu = pWindowMenu ? (HANDLE)pWindowMenu->m_hMenu : nullptr;
  // The client numbers its children upwards from this ID, so the range above it must stay clear of
  // other commands.
  ccs.idFirstChild = AFX_IDM_FIRST_MDICHILD;
  // The client's style as the class library makes it: 0x56000001 with the border.
  DWORD dwStyle = WS_VISIBLE | WS_CHILD | WS_BORDER | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | MDIS_ALLCHILDSTYLES;
  // Starts with zero size and is given its area later. For a child window the menu argument
  // carries the control ID, hence the cast of AFX_IDW_PANE_FIRST.
  m_hWndMDIClient = ::CreateWindowEx(0, "mdiclient", nullptr, dwStyle, 0, 0, 0, 0, m_hWnd,
                                     (HMENU)(UINT_PTR)AFX_IDW_PANE_FIRST, AfxGetInstanceHandle(), &ccs);
  if (m_hWndMDIClient == nullptr) return FALSE;
  ::BringWindowToTop(m_hWndMDIClient);
  return TRUE;
}

HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar) {
  // The popup that holds the window commands lists the children.
  if (hMenuBar == nullptr) return nullptr;
  int n = ::GetMenuItemCount(hMenuBar);
  // Searches from the right, so when two popups hold window commands the rightmost one wins. With
  // three menus the order is 2, 1, 0.
  for (int i = n - 1; i >= 0; --i) {
    HMENU sub = ::GetSubMenu(hMenuBar, i);
    if (sub == nullptr) continue;
    int m = ::GetMenuItemCount(sub);
    for (int k = 0; k < m; ++k) {
      UINT id = ::GetMenuItemID(sub, k);
      // Separators report 0 and nested popups report (UINT)-1, so both fall outside this range.
      if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_SPLIT) return sub;
    }
  }
  return nullptr;
}

// Null when there is no client, no active child, or a window that is not a permanent CMDIChildWnd.
// Without a client pbMaximized is not written, so callers should set it first.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
  if (m_hWndMDIClient == nullptr) return nullptr;
  HWND h = (HWND)::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, (LPARAM)pbMaximized);
  CWnd* p = CWnd::FromHandlePermanent(h);
  return p != nullptr && p->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)) ? static_cast<CMDIChildWnd*>(p) : nullptr;
}

// Returns the menu that was replaced. The second menu is the popup to which the client adds its
// list of children.
CMenu* CMDIFrameWnd::MDISetMenu(CMenu* pFrameMenu, CMenu* pWindowMenu) {
  HMENU old = (HMENU)::SendMessage(m_hWndMDIClient, WM_MDISETMENU, (WPARAM)AfxHmenuOf(pFrameMenu),
                                   (LPARAM)AfxHmenuOf(pWindowMenu));
  return CMenu::FromHandle(old);
}

// Falls back to the frame itself, so the result is not null even with no child open.
CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* pActive = MDIGetActive();
  return pActive != nullptr ? static_cast<CFrameWnd*>(pActive) : this;
}

// The active child is asked first, so its handler wins over the frame's for the same command.
BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  CMDIChildWnd* pActiveChild = MDIGetActive();
  if (pActiveChild != nullptr && pActiveChild->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// An MDI frame needs DefFrameProc in place of DefWindowProc, because it handles child activation
// from the window list, focus and the sizing of the client.
LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefFrameProc(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

// The order sets priority: the active child's own keys, then MDI keys such as Ctrl+F4 and Ctrl+F6,
// then the frame's.
BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (CMDIChildWnd* pActive = MDIGetActive(); pActive != nullptr && pActive->PreTranslateMessage(pMsg)) return TRUE;
  if (m_hWndMDIClient != nullptr && ::TranslateMDISysAccel(m_hWndMDIClient, pMsg)) return TRUE;
  return CFrameWnd::PreTranslateMessage(pMsg);
}

void CMDIFrameWnd::RecalcLayout(BOOL bNotify) { CFrameWnd::RecalcLayout(bNotify); }

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  // Set beforehand because MDIGetActive may return without writing it.
  BOOL bMaximized = FALSE;
  CMDIChildWnd* pActiveChild = MDIGetActive(&bMaximized);
  CDocument* pDocument = pActiveChild ? pActiveChild->GetActiveDocument() : nullptr;
  // A maximised child's title is shown by the client as "frame - [child]".
  if (bAddToTitle && (GetStyle() & FWS_ADDTOTITLE) && pDocument != nullptr && !bMaximized) {
    // A frame titled App with an active document Doc1 reads "App - Doc1".
    CString title = m_strTitle + " - " + pDocument->GetTitle();
    AfxSetWindowText(m_hWnd, title);
  } else {
    AfxSetWindowText(m_hWnd, m_strTitle);
  }
}

void CMDIFrameWnd::OnWindowNew() {
  // Another frame on the active document.
  CMDIChildWnd* pActiveChild = MDIGetActive();
  CDocument* pDocument = pActiveChild ? pActiveChild->GetActiveDocument() : nullptr;
  if (pDocument == nullptr || pDocument->GetDocTemplate() == nullptr) return;
  CDocTemplate* pTemplate = pDocument->GetDocTemplate();
  // The active child is passed along as the frame to model the new one on. The views get their
  // initial update afterwards, once the frame exists.
  CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDocument, pActiveChild);
  if (pFrame != nullptr) pTemplate->InitialUpdateFrame(pFrame, pDocument);
}

// TRUE ends the routing of the command; FALSE lets other handlers see it.
BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID) {
  switch (nID) {
    case ID_WINDOW_CASCADE: MDICascade(); return TRUE;
    case ID_WINDOW_TILE_HORZ: MDITile(MDITILE_HORIZONTAL); return TRUE;
    case ID_WINDOW_TILE_VERT: MDITile(MDITILE_VERTICAL); return TRUE;
    case ID_WINDOW_ARRANGE: ::SendMessage(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); return TRUE;
    default: return FALSE;
  }
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI) { pCmdUI->Enable(MDIGetActive() != nullptr); }

// ---- children

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_MDIACTIVATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() : m_hMenuShared(nullptr) {}

// Supplies a class just when the caller named none. System colours used as a class brush are given
// as the index plus one.
BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= WS_CHILD;
  if (cs.lpszClass == nullptr)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
  return TRUE;
}

// On the failure paths PostNcDestroy does the cleanup that otherwise follows the window's
// destruction. It may delete the object, so a caller must not use the child after FALSE.
BOOL CMDIChildWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext) {
  // Without an explicit parent the application's main window serves, provided it is an MDI frame.
  if (pParentWnd == nullptr) {
    CWnd* pMain = AfxGetMainWnd();
    if (pMain != nullptr && pMain->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) pParentWnd = static_cast<CMDIFrameWnd*>(pMain);
  }
  if (pParentWnd == nullptr || pParentWnd->m_hWndMDIClient == nullptr) {
    PostNcDestroy();
    return FALSE;
  }
  m_strTitle = lpszWindowName;
  CREATESTRUCT cs{};
  cs.style = (LONG)(dwStyle | WS_CHILD);
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.x = rect.left;
  cs.y = rect.top;
  cs.cx = AfxRectWidth(rect);
  cs.cy = AfxRectHeight(rect);
  cs.hwndParent = pParentWnd->m_hWndMDIClient;
  cs.lpCreateParams = (LPVOID)pContext;
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  MDICREATESTRUCT mcs{};
  mcs.szClass = cs.lpszClass;
  mcs.szTitle = cs.lpszName;
  mcs.hOwner = (HANDLE)AfxGetInstanceHandle();
  // A default x or a zero width makes both values default, letting the client choose the place. A
  // rectangle from x 10 with width 300 passes through unchanged.
  mcs.x = cs.x == (int)CW_USEDEFAULT || cs.cx == 0 ? CW_USEDEFAULT : cs.x;
  mcs.y = cs.y;
  mcs.cx = cs.cx == 0 || cs.x == (int)CW_USEDEFAULT ? CW_USEDEFAULT : cs.cx;
  mcs.cy = cs.cy;
  // The child starts hidden and not maximised; ActivateFrame shows it later.
  mcs.style = (DWORD)cs.style & ~(WS_MAXIMIZE | WS_VISIBLE);
  mcs.lParam = (LPARAM)cs.lpCreateParams;
  // The window is created inside the SendMessage call, so the hook must be set before it to tie
  // the new handle to this object.
  AfxHookWindowCreate(this);
  HWND hWnd = (HWND)::SendMessage(pParentWnd->m_hWndMDIClient, WM_MDICREATE, 0, (LPARAM)&mcs);
  // A hook still pending means no window was attached. The result below comes from a local
  // variable, as the object may be gone by then.
  if (!AfxUnhookWindowCreate()) PostNcDestroy();
  return hWnd != nullptr;
}

// The shared menu is taken from the template before Create, because activation during creation may
// already need it. A parent that is not an MDI frame is passed on as null, and Create then tries
// the main window.
BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  m_strTitle = TitleFromResource(nIDResource);
  if (pContext != nullptr && pContext->m_pNewDocTemplate != nullptr)
    m_hMenuShared = pContext->m_pNewDocTemplate->m_hMenuShared;
  CMDIFrameWnd* pFrame = nullptr;
  if (pParentWnd != nullptr && pParentWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)))
    pFrame = static_cast<CMDIFrameWnd*>(pParentWnd);
  if (!Create(nullptr, m_strTitle, dwDefaultStyle | WS_CHILD, rectDefault, pFrame, pContext)) return FALSE;
  // Sent after creation has succeeded, so the views exist when they are told to load their first
  // contents.
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  return TRUE;
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCT lpcs) {
  // The context rides in the MDI creation record.
  MDICREATESTRUCT* mcs = (MDICREATESTRUCT*)lpcs->lpCreateParams;
  CCreateContext* pContext = mcs ? (CCreateContext*)mcs->lParam : nullptr;
  return OnCreateHelper(lpcs, pContext);
}

// An MDI child is destroyed through its client, which also updates the active child and the window
// list.
BOOL CMDIChildWnd::DestroyWindow() {
  if (m_hWnd == nullptr) return FALSE;
  MDIDestroy();
  return TRUE;
}

// DefMDIChildProc takes the place of DefWindowProc so that maximising, activation and the system
// menu follow MDI rules.
LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefMDIChildProc(m_hWnd, message, wParam, lParam);
}

// The direct parent is the client, so the frame is two levels up. Callers must allow for null.
CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
  CWnd* p = CWnd::FromHandlePermanent(::GetParent(::GetParent(m_hWnd)));
  return p != nullptr && p->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd*>(p) : nullptr;
}

void CMDIChildWnd::ActivateFrame(int nCmdShow) {
  // -1 means keep the present state, except that a hidden child is shown. A visible one is just
  // activated.
  if (nCmdShow == -1 && !IsWindowVisible()) nCmdShow = SW_SHOW;
  if (nCmdShow != -1) ShowWindow(nCmdShow);
  MDIActivate();
}

// Switching from one child to another leaves hMenu null in the child being deactivated, so the
// menu changes once, in the child that becomes active.
void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*) {
  // The active child's document menu replaces the frame's; the last one out gives it back.
  CMDIFrameWnd* pFrame = GetMDIFrame();
  if (pFrame == nullptr) return;
  // Through the client, which moves a maximised child's buttons over and lists the children.
  HMENU hMenu = nullptr;
  if (bActivate) hMenu = m_hMenuShared;
  else if (pActivateWnd == nullptr) hMenu = pFrame->m_hMenuDefault;
  if (hMenu != nullptr && hMenu != ::GetMenu(pFrame->m_hWnd))
    pFrame->MDISetMenu(CMenu::FromHandle(hMenu), CMenu::FromHandle(pFrame->GetWindowMenuPopup(hMenu)));
  CView* pView = GetActiveView();
  if (pView != nullptr) pView->OnActivateView(bActivate, pView, pView);
  pFrame->OnUpdateFrameTitle(TRUE);
}

void CMDIChildWnd::OnSize(UINT nType, int cx, int cy) {
  CFrameWnd::OnSize(nType, cx, cy);
  // Maximised or not, the frame's title shows the document differently.
  if (CMDIFrameWnd* pFrame = GetMDIFrame()) pFrame->OnUpdateFrameTitle(TRUE);
}

// The second window of a document Doc1 reads "Doc1:2", while a window number of 0 adds nothing.
// Without a document the frame's own title is used.
void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  CDocument* pDocument = GetActiveDocument();
  CString title = m_strTitle;
  if (bAddToTitle && pDocument != nullptr) {
    title = pDocument->GetTitle();
    if (m_nWindow > 0) {
      CString n;
      n.Format(":%d", m_nWindow);
      title += n;
    }
  }
  AfxSetWindowText(m_hWnd, title);
  // The frame's title may include the document's name, so it is rebuilt along with the child's.
  if (CMDIFrameWnd* pFrame = GetMDIFrame()) pFrame->OnUpdateFrameTitle(TRUE);
}
