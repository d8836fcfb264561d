/*
 * Runs a frame window from creation to closing: title, menu, active view, command routing and the
 * layout of bars around the pane. Create and LoadFrame both go through CreateEx, whose WM_CREATE
 * reaches OnCreateHelper; that builds the view, posts the idle prompt and lays out the children.
 * InitialUpdateFrame, called afterwards, picks the first pane as active view if there is none yet.
 * m_pViewActive then steers commands, focus, background erasing, the title and closing. Work put
 * off by the Delay calls waits as bits in m_nIdleFlags until the idle message.
 */
#include "mfc/FrameWnd.h"

#include "mfc/HelpMode.h"

#include "mfc/DC.h"
#include "mfc/Document.h"
#include "mfc/DocTemplate.h"
#include "mfc/Menu.h"
#include "mfc/ThreadState.h"
#include "mfc/View.h"
#include "mfc/WinApp.h"
#include "win32/StringTable.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_ERASEBKGND()
  ON_WM_INITMENUPOPUP()
  ON_WM_ACTIVATE()
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
  ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
  ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
  ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
  ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd()
    : m_pFloatingFrameClass(nullptr), m_dwDockStyle(0), m_bAutoMenuEnable(TRUE), m_nWindow(-1), m_hMenuDefault(nullptr), m_hAccelTable(nullptr), m_nIDHelp(0),
      m_nIdleFlags(0), m_bInRecalcLayout(FALSE), m_pViewActive(nullptr) {}

// The frame owns its accelerator table: whoever sets m_hAccelTable hands the table over and must
// not destroy it as well.
CFrameWnd::~CFrameWnd() {
  if (m_hAccelTable) ::DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // A class named by the caller is kept. The background is a system colour index plus one, the
  // form Windows expects in place of a real brush handle.
  if (cs.lpszClass == nullptr) {
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
  }
  // FWS_PREFIXTITLE puts the document name before the frame's title in
  // UpdateFrameTitleForDocument.
  if (cs.style & FWS_ADDTOTITLE) cs.style |= FWS_PREFIXTITLE;
  // Each frame starts with the sunken edge; CreateView removes it again when the view has one of
  // its own.
  cs.dwExStyle |= WS_EX_CLIENTEDGE;
  return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
  HMENU hMenu = nullptr;
  if (lpszMenuName != nullptr) {
    hMenu = ::LoadMenu(AfxGetResourceHandle(), lpszMenuName);
    if (hMenu == nullptr) {
      // No window exists yet to end the object's life, so it is ended here. PostNcDestroy deletes
      // this, so the frame must be on the heap and the caller must not touch it after this FALSE.
      PostNcDestroy();
      return FALSE;
    }
  }
  // Set before CreateEx, since WM_CREATE and the handlers it runs come before CreateEx returns and
  // may already read the title.
  m_strTitle = lpszWindowName;
  if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, AfxRectWidth(rect),
                AfxRectHeight(rect), AfxHwndOf(pParentWnd), hMenu, (LPVOID)pContext)) {
    if (hMenu) ::DestroyMenu(hMenu);
    return FALSE;
  }
  return TRUE;
}

// The resource string's first part is the frame's title.
CString CFrameWnd::TitleFromResource(UINT nIDResource) {
  CString strFullString;
  if (const char* s = platform::FindString(nIDResource)) strFullString = s;
  int nl = strFullString.Find('\n');
  // With "Editor\nText" Find gives 6 and Left(6) gives "Editor". Without a newline the whole
  // string is the title, and an id with no string gives an empty one.
  return nl >= 0 ? strFullString.Left(nl) : strFullString;
}

// One resource id serves as help id, title string and menu. A menu that fails to load does not
// stop the frame, which is then created without one.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  m_strTitle = TitleFromResource(nIDResource);
  HMENU hMenu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
  m_hMenuDefault = hMenu;
  if (!CreateEx(0, nullptr, m_strTitle, dwDefaultStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                AfxHwndOf(pParentWnd), hMenu, (LPVOID)pContext))
    return FALSE;
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) { return OnCreateHelper(lpcs, (CCreateContext*)lpcs->lpCreateParams); }

int CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // Returning -1 from WM_CREATE makes Windows abandon the window, so a view that cannot be made
  // fails the whole CreateEx. The prompt below is posted, not sent, so that it arrives after
  // creation, when a status bar added by a derived OnCreate exists too.
  if (!OnCreateClient(lpcs, pContext)) return -1;
  // The status bar starts with the idle prompt.
  PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
  // Comes after the client is made: the view is created with an empty rectangle and gets its size
  // here.
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  // A missing context or view class is no error; the frame simply starts without a view.
  if (pContext != nullptr && pContext->m_pNewViewClass != nullptr) {
    if (CreateView(pContext, AFX_IDW_PANE_FIRST) == nullptr) return FALSE;
  }
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  CObject* pObject = pContext->m_pNewViewClass->CreateObject();
  // The class need not be a CView: a CWnd such as a splitter will do. This check is what makes the
  // static_cast below valid.
  if (pObject == nullptr || !pObject->IsKindOf(RUNTIME_CLASS(CWnd))) {
    delete pObject;
    return nullptr;
  }
  CWnd* pView = static_cast<CWnd*>(pObject);
  // The view deletes itself when its window goes, so a failed create needs no delete here.
  if (!pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext)) return nullptr;
  // The view brings the sunken edge, so the frame gives up its own.
  if (pView->GetExStyle() & WS_EX_CLIENTEDGE) ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
  return pView;
}

CDocument* CFrameWnd::GetActiveDocument() {
  CView* pView = GetActiveView();
  return pView != nullptr ? pView->GetDocument() : nullptr;
}

// Notification goes to the old view first, then to the new one. Setting the view that is already
// active does nothing, and bNotify FALSE switches without telling either.
void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
  CView* pViewOld = m_pViewActive;
  if (pViewNew == pViewOld) return;
  // While the old view is being told, the frame has no active view, so code called from there
  // cannot reach the outgoing view through GetActiveView.
  m_pViewActive = nullptr;
  if (pViewOld != nullptr && bNotify) pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
  m_pViewActive = pViewNew;
  if (pViewNew != nullptr && bNotify) pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  CView* pView = nullptr;
  // An active view chosen earlier is left alone; pView then stays null and the activation calls
  // below are skipped.
  if (GetActiveView() == nullptr) {
    // A splitter in the pane's place hands on its own first pane, at any depth.
    HWND hPane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
    while (HWND hInner = hPane != nullptr ? ::GetDlgItem(hPane, AFX_IDW_PANE_FIRST) : nullptr) hPane = hInner;
    CWnd* pWnd = CWnd::FromHandlePermanent(hPane);
    if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CView))) {
      pView = static_cast<CView*>(pWnd);
      // Silent on purpose: the view hears of its activation below, after WM_INITIALUPDATE has let
      // it set itself up.
      SetActiveView(pView, FALSE);
    }
  }
  if (bMakeVisible) {
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    if (pView != nullptr) pView->OnActivateView(TRUE, pView, pView);
    // With a document, -1 lets ActivateFrame choose from the window's present state; without one
    // the frame is shown outright.
    int nCmdShow = -1;
    if (pDoc == nullptr) nCmdShow = SW_SHOW;
    ActivateFrame(nCmdShow);
    if (pView != nullptr) pView->OnActivateView(TRUE, pView, pView);
  }
  if (pDoc != nullptr) pDoc->UpdateFrameCounts();
  // The title comes last because it finds the document through the active view set above.
  OnUpdateFrameTitle(TRUE);
}

// For -1, a hidden frame is shown normally and a minimised one restored. A frame already visible
// and not minimised keeps -1, so it is neither shown again nor brought to the top.
void CFrameWnd::ActivateFrame(int nCmdShow) {
  if (nCmdShow == -1) {
    if (!IsWindowVisible()) nCmdShow = SW_SHOWNORMAL;
    else if (IsIconic()) nCmdShow = SW_RESTORE;
  }
  if (nCmdShow != -1) {
    ShowWindow(nCmdShow);
    BringWindowToTop();
  }
}

void CFrameWnd::RecalcLayout(BOOL) {
  // Moving the children can lead back here through their size messages; the flag drops such nested
  // calls.
  if (m_bInRecalcLayout) return;
  m_bInRecalcLayout = TRUE;
  // Cleared before the layout, so a DelayRecalcLayout made while it runs is kept for the next idle
  // pass.
  m_nIdleFlags &= ~(idleLayout | idleNotify);
  // The id range takes in every bar, the first pane gets what they leave, and m_rectBorder is kept
  // free around that pane.
  RepositionBars(0, 0xffff, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
  m_bInRecalcLayout = FALSE;
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  // Without FWS_ADDTOTITLE the window text is left exactly as it is.
  if ((GetStyle() & FWS_ADDTOTITLE) == 0) return;
  CDocument* pDocument = GetActiveDocument();
  if (bAddToTitle && pDocument != nullptr) UpdateFrameTitleForDocument(pDocument->GetTitle());
  else UpdateFrameTitleForDocument(nullptr);
}

// With title "Editor", document "Notes" and m_nWindow 2 the text is "Notes:2 - Editor", or "Editor
// - Notes:2" without FWS_PREFIXTITLE. An m_nWindow of -1 or 0 adds no number, and a null or empty
// document name leaves the title alone.
void CFrameWnd::UpdateFrameTitleForDocument(LPCSTR lpszDocName) {
  CString title;
  if (GetStyle() & FWS_ADDTOTITLE) {
    if (lpszDocName != nullptr && *lpszDocName) {
      title = lpszDocName;
      if (m_nWindow > 0) {
        CString n;
        n.Format(":%d", m_nWindow);
        title += n;
      }
      title = (GetStyle() & FWS_PREFIXTITLE) ? title + " - " + m_strTitle : m_strTitle + " - " + title;
    } else {
      title = m_strTitle;
    }
  } else {
    title = m_strTitle;
  }
  AfxSetWindowText(m_hWnd, title);
}

// Sent, not posted: the text pointer has to stay valid only until the call returns.
void CFrameWnd::SetMessageText(LPCSTR lpszText) { SendMessage(WM_SETMESSAGESTRING, 0, (LPARAM)lpszText); }
void CFrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, (WPARAM)nID); }

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  // The status bar shows the text; an id gives the first part of its command string.
  CWnd* pBar = GetDlgItem(AFX_IDW_STATUS_BAR);
  if (pBar == nullptr) return 0;
  CString text;
  // Text wins over an id. If both are zero, or the id has no string, text stays empty and the bar
  // is cleared.
  if (lParam != 0) {
    text = (LPCSTR)lParam;
  } else if (wParam != 0) {
    if (const char* s = platform::FindString((UINT)wParam)) text = s;
    // A command string "Saves the file\nSave" shows as "Saves the file".
    int nl = text.Find('\n');
    if (nl >= 0) text = text.Left(nl);
  }
  pBar->SetWindowText(text);
  return 0;
}

// The first taker ends the search by returning TRUE. A non-null pHandlerInfo asks who would handle
// the command, so the help fallback, which acts at once, stays out of such queries and of frames
// that have a parent frame.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // View first, then the frame, then the application.
  CView* pView = GetActiveView();
  if (pView != nullptr && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* pApp = AfxGetApp();
  if (pApp != nullptr && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Context help, when nobody else takes the command: the frame's help mode, then the help
  // context of what was clicked.
  if (nID == ID_CONTEXT_HELP && pHandlerInfo == nullptr && GetParentFrame() == nullptr) {
    if (nCode == (int)CN_UPDATE_COMMAND_UI) {
      // The command is greyed while help mode is already running for this frame.
      static_cast<CCmdUI*>(pExtra)->Enable(!AfxIsFrameInHelpMode(this));
      return TRUE;
    }
    if (nCode == CN_COMMAND) {
      // A context of 0 opens no help, yet the command still counts as handled.
      if (DWORD context = AfxRunFrameHelpMode(this)) WinHelp(context, HELP_CONTEXT);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) { return CWnd::OnCommand(wParam, lParam); }

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    HACCEL hAccel = GetDefaultAccelerator();
    // A key that matches an accelerator has become a command; TRUE keeps it from also being
    // dispatched as a keystroke.
    if (hAccel != nullptr && ::TranslateAccelerator(m_hWnd, hAccel, pMsg)) return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

void CFrameWnd::OnDestroy() {
  // Windows destroys a window's menu together with the window. Taking the default menu off first
  // keeps that handle alive; a different menu in its place goes with the window.
  if (m_hMenuDefault != nullptr && ::GetMenu(m_hWnd) == m_hMenuDefault) ::SetMenu(m_hWnd, nullptr);
  CWnd::OnDestroy();
}

void CFrameWnd::OnClose() {
  CDocument* pDocument = GetActiveDocument();
  CWinApp* pApp = AfxGetApp();
  // The document can veto the close before anything has been changed.
  if (pDocument != nullptr && !pDocument->CanCloseFrame(this)) return;
  if (pApp != nullptr && pApp->m_pMainWnd == this) {
    // Closing the main window ends the application: every document may object first.
    if (!pApp->SaveAllModified()) return;
    pApp->CloseAllDocuments(FALSE);
    if (!::IsWindow(m_hWnd)) return;  // closing the documents took the frame
  }
  if (pDocument != nullptr && pDocument->m_bAutoDelete) {
    // The last frame of a document closes the document, which destroys the frame.
    BOOL bOtherFrame = FALSE;
    POSITION pos = pDocument->GetFirstViewPosition();
    while (pos != nullptr) {
      CView* pView = pDocument->GetNextView(pos);
      // One view under another frame is enough to keep the document open when this frame goes.
      if (pView->GetParentFrame() != this) {
        bOtherFrame = TRUE;
        break;
      }
    }
    if (!bOtherFrame) {
      pDocument->OnCloseDocument();
      // The frame is gone by now, so DestroyWindow below must not be reached.
      return;
    }
    pDocument->PreCloseFrame(this);
  }
  DestroyWindow();
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);  // an MDI child's frame procedure follows its maximised state
  // A minimised frame has no useful client area; the children keep their places until it is
  // restored.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
  // Hands the keyboard on, so that keys reach the view and not the frame around it.
  if (m_pViewActive != nullptr) m_pViewActive->SetFocus();
  else CWnd::OnSetFocus(pOldWnd);
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC) {
  // A view covering the whole client draws it all.
  if (m_pViewActive != nullptr) return TRUE;
  return CWnd::OnEraseBkgnd(pDC);
}

void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CWnd::OnActivate(nState, pWndOther, bMinimized);
  CView* pActiveView = GetActiveView();
  // The view hears of activation, not of its loss, and not while the frame is minimised.
  if (nState != WA_INACTIVE && !bMinimized && pActiveView != nullptr)
    pActiveView->OnActivateFrame(nState, this);
}

void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu) {
  // The system menu is not updated through command handlers.
  if (bSysMenu) return;
  CCmdUI state;
  state.m_pMenu = pMenu;
  state.m_nIndexMax = pMenu->GetMenuItemCount();
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = pMenu->GetMenuItemID((int)state.m_nIndex);
    if (state.m_nID == 0) continue;  // separator
    if (state.m_nID == (UINT)-1) {
      // A popup: its first item's command stands for it.
      state.m_pSubMenu = pMenu->GetSubMenu((int)state.m_nIndex);
      if (state.m_pSubMenu == nullptr || (state.m_nID = state.m_pSubMenu->GetMenuItemID(0)) == 0 ||
          state.m_nID == (UINT)-1)
        continue;
      // FALSE: a popup is not greyed merely because its first command has no handler.
      state.DoUpdate(this, FALSE);
    } else {
      state.m_pSubMenu = nullptr;
      // With m_bAutoMenuEnable on, an item nobody handles is greyed; ids from 0xF000 up are
      // exempt.
      state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
    }
    // Handlers may add or remove items.
    UINT nCount = pMenu->GetMenuItemCount();
    // If the item at index 5 of 8 deletes itself, 7 remain: the index drops to 4 and the loop's
    // increment returns it to 5, where the next item has slid in. The inner loop steps over items
    // still carrying the id just handled, so they are not updated twice.
    if (nCount < state.m_nIndexMax) {
      state.m_nIndex -= (state.m_nIndexMax - nCount);
      while (state.m_nIndex < nCount && pMenu->GetMenuItemID((int)state.m_nIndex) == state.m_nID) state.m_nIndex++;
    }
    // The bound follows the new count, so the loop also fits a menu that has grown.
    state.m_nIndexMax = nCount;
  }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  if (m_nIdleFlags & idleTitle) {
    // Cleared first, so that a title request made during the update waits for the next idle
    // message. RecalcLayout clears the layout bits itself in the same way.
    m_nIdleFlags &= ~idleTitle;
    OnUpdateFrameTitle(TRUE);
  }
  if (m_nIdleFlags & idleLayout) RecalcLayout((m_nIdleFlags & idleNotify) != 0);
  return 0;
}

// ---- layout of bars and the pane that takes the rest

void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlags, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch) {
  // This record goes by pointer from bar to bar. Each takes its strip out of rect, so a later bar
  // sees only what the earlier ones left.
  AFX_SIZEPARENTPARAMS layout{};
  HWND hWndLeftOver = nullptr;
  layout.bStretch = bStretch;
  layout.sizeTotal.cx = layout.sizeTotal.cy = 0;
  if (lpRectClient != nullptr) layout.rect = *lpRectClient;
  else ::GetClientRect(m_hWnd, &layout.rect);
  // A query moves nothing, and the null hDWP tells the bars so. The 8 is a starting size; Windows
  // enlarges the batch when more windows join it.
  if (nFlags != reposQuery) layout.hDWP = ::BeginDeferWindowPos(8);
  else layout.hDWP = nullptr;
  // Children are asked in Z order, so a bar nearer the top takes its edge first; changing that
  // order changes the layout.
  for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild != nullptr; hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
    UINT nIDC = (UINT)::GetDlgCtrlID(hWndChild);
    CWnd* pWnd = CWnd::FromHandlePermanent(hWndChild);
    // The left-over window is only remembered, even when its id lies in the range. Children
    // without a permanent CWnd are passed over.
    if (nIDC == nIDLeftOver) hWndLeftOver = hWndChild;
    else if (nIDC >= nIDFirst && nIDC <= nIDLast && pWnd != nullptr)
      ::SendMessage(hWndChild, WM_SIZEPARENT, 0, (LPARAM)&layout);
  }
  if (nFlags == reposQuery) {
    if (lpRectParam != nullptr) {
      // A stretched query answers with the rectangle left over, an unstretched one with the bars'
      // total size, set at the origin.
      if (bStretch) *lpRectParam = layout.rect;
      else {
        lpRectParam->left = lpRectParam->top = 0;
        lpRectParam->right = layout.sizeTotal.cx;
        lpRectParam->bottom = layout.sizeTotal.cy;
      }
    }
    return;
  }
  if (nIDLeftOver != 0 && hWndLeftOver != nullptr) {
    // lpRectParam holds widths to trim from the four sides here, not a position. If bars leave
    // 0,28,400,280 and each border is 2, the pane gets 2,30,398,278: 396 wide and 248 high.
    if (nFlags == reposExtra && lpRectParam != nullptr) {
      layout.rect.left += lpRectParam->left;
      layout.rect.top += lpRectParam->top;
      layout.rect.right -= lpRectParam->right;
      layout.rect.bottom -= lpRectParam->bottom;
    }
    CRect rc(layout.rect);
    // The returned handle must replace the old one, as it may differ. SWP_NOZORDER keeps the order
    // that the walk above depends on.
    layout.hDWP = ::DeferWindowPos(layout.hDWP, hWndLeftOver, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                                   SWP_NOACTIVATE | SWP_NOZORDER);
  }
  // Applies the collected moves together. The handle is null if the batch could not be built, and
  // then there is nothing to end.
  if (layout.hDWP != nullptr) ::EndDeferWindowPos(layout.hDWP);
}
