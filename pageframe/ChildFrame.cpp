/*
 * Runs the MDI child window that holds one page. Creation looks up the page's style, menu and
 * toolbar by its view class, then lets the base class build the view or builds it here; a search
 * page also gets a splitter with two panes. Activation maximises the frame, sets its descriptor
 * again and gives its view the focus. Bits of the main frame's mode decide borders and caption,
 * and the menu and title work is skipped while the main window is closing. The window's placement
 * is archived as a fixed block of bytes.
 */
#include "pageframe/ChildFrame.h"
#include "pageframe/FrameCaptionBar.h"

#include "foundation/ScreenUtils.h"
#include "mfc/Archive.h"
#include "mfc/SplitterWnd.h"
#include "mfc/View.h"
#include "pageframe/PageFrameUtil.h"

namespace {

// Does not own the frame. It becomes null when that frame is destroyed, even if older frames are
// still open.
CChildFrame* g_lastCreated = nullptr;

// The search page's splitter draws in the right panel's colours; its own page view steps aside
// from the pane id the splitter holds.
constexpr int kSearchSplitterColours = 4;
constexpr UINT kHiddenSearchViewId = AFX_IDW_PANE_FIRST + 0xFF;

// A style of -1 makes OnCreateClient create the view itself instead of leaving it to the base
// class.
struct ViewStyleRow {
  const char* className;
  int style, menuId, toolbarId;
};

// The first row that matches the class or one of its bases wins, so a derived class with a row of
// its own has to stand above its base.
const ViewStyleRow kViewStyles[] = {
    {"CViewNewSplit", 28497, 26018, 26031},        {"CViewCompare", 29899, 26018, 26031},
    {"CViewQuote", -1, 26018, 26031},              {"CViewVOVSmall", -1, 26018, 26031},
    {"CViewReport", 26201, 26019, 26019},          {"CViewMulti", 29856, 26020, 26020},
    {"CViewMenuPage", 30121, 26021, 26021},        {"CQvHtmlView", 30121, 24101, 26021},
    {"CViewInfo", 28491, 26022, 26022},            {"CViewSpecial", 26040, 26022, 7003},
    {"CViewDetail", 26023, 26022, 26023},          {"CViewReportAnalysis", 26024, 26024, 26024},
    {"CQvGraphicFinanceView", 30649, 26022, 26024}, {"CViewFinanceAnalysis", 26025, 26022, 26013},
    {"CFLHomeView", 26043, 26022, 26013},          {"CInfoTreeDisp", 28496, 26022, 26013},
    {"CViewSearch", 26041, 26022, 26013},          {"CQvSplitViewBase", 26043, 26043, 26043},
};

// Walks from the class up through its bases and compares names, which spares this code the headers
// of the view classes. A null class matches nothing.
BOOL IsClassNamed(const CRuntimeClass* rc, LPCSTR name) {
  for (; rc; rc = rc->m_pBaseClass)
    if (rc->m_lpszClassName && strcmp(rc->m_lpszClassName, name) == 0) return TRUE;
  return FALSE;
}

#pragma pack(push, 1)
// These eleven ints are the archived bytes themselves; changing their order or size would make
// existing archives unreadable.
struct StoredPlacement {
  int length, flags, showCmd;
  int minX, minY, maxX, maxY;
  int left, top, right, bottom;
};
#pragma pack(pop)
static_assert(sizeof(StoredPlacement) == 44);

}  // namespace

// Each output is optional, and without a match none is written, so the caller's defaults stand.
BOOL GetPageStyleOfViewClass(const CRuntimeClass* viewClass, int* style, int* menuId, int* toolbarId) {
  for (const ViewStyleRow& row : kViewStyles) {
    if (!IsClassNamed(viewClass, row.className)) continue;
    if (style) *style = row.style;
    if (menuId) *menuId = row.menuId;
    if (toolbarId) *toolbarId = row.toolbarId;
    return TRUE;
  }
  return FALSE;
}

void ClampStoredPlacement(RECT& rect, BOOL smallScreen) {
  const int width = smallScreen ? 800 : 1024, height = smallScreen ? 600 : 768;
  // Only the left edge is tested, and a bad one resets the right edge too: 1500 on the larger
  // screen gives 0 to 984. The top edge below works the same way.
  if (rect.left < 0 || rect.left > width) {
    rect.left = 0;
    rect.right = width - 40;
  }
  if (rect.top < 0 || rect.top > height) {
    rect.top = 0;
    rect.bottom = height - 130;
  }
}

IMPLEMENT_DYNCREATE(CChildFrame, CQvChildFrame)

BEGIN_MESSAGE_MAP(CChildFrame, CQvChildFrame)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_MDIACTIVATE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CChildFrame::CChildFrame() : m_bMaximisedByToggle(0), m_rectRestore(0, 0, 0, 0) { g_lastCreated = this; }

CChildFrame::~CChildFrame() {
  if (g_lastCreated == this) g_lastCreated = nullptr;
  // Either pointer may be null, since the caption bar and the splitter are created only for some
  // frames.
  delete m_pCaptionBar;
  delete m_pSearchSplitter;
}

CChildFrame* CChildFrame::GetLastCreated() { return g_lastCreated; }

int CChildFrame::ClearLastCreated() {
  if (g_lastCreated == this) g_lastCreated = nullptr;
  // The handle is only forgotten here; the menu is not destroyed.
  m_hMenuShared = nullptr;
  return 0;
}

void CChildFrame::Serialize(CArchive& ar) {
  StoredPlacement stored{};
  if (ar.IsStoring()) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(&placement);
    stored = {(int)sizeof(StoredPlacement),  (int)placement.flags,      (int)placement.showCmd,
              placement.ptMinPosition.x,     placement.ptMinPosition.y, placement.ptMaxPosition.x,
              placement.ptMaxPosition.y,     placement.rcNormalPosition.left, placement.rcNormalPosition.top,
              placement.rcNormalPosition.right, placement.rcNormalPosition.bottom};
    ar.Write(&stored, sizeof stored);
    return;
  }
  if (ar.Read(&stored, sizeof stored) != sizeof stored) AfxThrowArchiveException(CArchiveException::endOfFile);
  RECT normal = {stored.left, stored.top, stored.right, stored.bottom};
  ClampStoredPlacement(normal, IsSmallScreen());
  // The block has been read by now, so whatever follows it in the archive stays in step even
  // though a frame without a page keeps its present placement.
  if (m_descriptor.nPageId == -1) return;
  WINDOWPLACEMENT placement{};
  // Windows requires this length, so it is taken from the structure in use and not from the
  // archived value.
  placement.length = sizeof placement;
  placement.flags = (UINT)stored.flags;
  placement.showCmd = (UINT)stored.showCmd;
  placement.ptMinPosition = {stored.minX, stored.minY};
  placement.ptMaxPosition = {stored.maxX, stored.maxY};
  placement.rcNormalPosition = normal;
  if (::IsWindow(m_hWnd)) SetWindowPlacement(&placement);
}

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs) {
  const int mode = Host<CMainWindowHost>().GetMainFrameMode();
  if (mode & 2) {
    // With bit 16 the frame loses its system caption, and OnCreate adds a caption bar of its own
    // in its place.
    if (mode & 16) cs.style &= ~(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    return CQvChildFrame::PreCreateWindow(cs);
  }
  cs.style &= ~(WS_BORDER | WS_THICKFRAME);
  const BOOL result = CQvChildFrame::PreCreateWindow(cs);
  // Set after the base call, so that nothing the base does to the style can take it away again.
  cs.style |= WS_MAXIMIZE;
  return result;
}

BOOL CChildFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
  const CRuntimeClass* viewClass = pContext ? pContext->m_pNewViewClass : nullptr;
  int style = -1, menuId = m_nDefaultMenuId, toolbarId = m_nDefaultToolbarId;
  if (viewClass) GetPageStyleOfViewClass(viewClass, &style, &menuId, &toolbarId);
  m_nPageStyle = style;
  m_nDefaultMenuId = menuId;
  m_nDefaultToolbarId = toolbarId;
  // The splitter is made before the page's own view, and a failure here stops the creation of the
  // whole frame.
  if (viewClass && IsClassNamed(viewClass, "CViewSearch") && !CreateSearchSplitter(pContext)) return FALSE;
  // -1 stands for a class without a row as well as for the rows that list it.
  if (style != -1) {
    if (!CQvChildFrame::OnCreateClient(lpcs, pContext)) return FALSE;
    // The search page's own view carries its requests; the splitter is what fills the page.
    if (m_pSearchSplitter && m_pClientView) {
      m_pClientView->ShowWindow(SW_HIDE);
      // The splitter already has AFX_IDW_PANE_FIRST. MFC's frame layout finds the pane that fills
      // the frame by this id, so a second child must not share it.
      m_pClientView->SetDlgCtrlID(kHiddenSearchViewId);
    }
    return TRUE;
  }
  if (!viewClass) return TRUE;
  CWnd* view = CreateView(pContext, AFX_IDW_PANE_FIRST);
  if (!view) return FALSE;
  // The created window may be something other than a CView; then null is remembered and passed on
  // to the host.
  m_pRememberedView = view->IsKindOf(RUNTIME_CLASS(CView)) ? static_cast<CView*>(view) : nullptr;
  if (CControlBar* bar = Host<CDockBarHost>().CreateFunctionGroupBar(this, m_pRememberedView)) SetPageBar(4096, bar);
  return TRUE;
}

BOOL CChildFrame::CreateSearchSplitter(CCreateContext* pContext) {
  // The pane classes are looked up by name at run time; a name that is not registered gives null,
  // which the chain below treats as failure.
  CRuntimeClass* index = CRuntimeClass::FromName("CViewSearchIndex");
  CRuntimeClass* content = CRuntimeClass::FromName("CViewSearchContent");
  CSplitterWnd* splitter = Host<CPageTemplateHost>().MakePageSplitter(kSearchSplitterColours);
  if (!splitter) splitter = new CSplitterWnd;
  const CSize ideal(100, 100);
  // The chain stops at the first failure, and the splitter window must exist before its panes can
  // be created in it.
  const BOOL made = index && content && splitter->CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST) &&
                    splitter->CreateView(0, 0, index, ideal, pContext) &&
                    splitter->CreateView(1, 0, content, ideal, pContext);
  if (!made) {
    // A failure may come before or after the splitter has a window, hence the test. The member is
    // set only on success, so the destructor cannot delete this splitter a second time.
    if (::IsWindow(splitter->m_hWnd)) splitter->DestroyWindow();
    delete splitter;
    return FALSE;
  }
  splitter->RecalcLayout();
  m_pSearchSplitter = splitter;
  return TRUE;
}

int CChildFrame::OnCreate(LPCREATESTRUCT lpcs) {
  if (CQvChildFrame::OnCreate(lpcs) == -1) return -1;
  // A null icon removes the one the window would otherwise show.
  SendMessage(WM_SETICON, ICON_SMALL, 0);
  SendMessage(WM_SETICON, ICON_BIG, 0);
  if (Host<CMainWindowHost>().GetMainFrameMode() & 16) {
    m_pCaptionBar = new CFrameCaptionBar;
    if (!m_pCaptionBar->Create(this, WS_VISIBLE | CBRS_TOP, IDD_FRAME_CAPTION_BAR)) {
      // A caption bar that cannot be created does not stop the frame; the pointer goes back to
      // null so that the destructor has nothing to delete.
      delete m_pCaptionBar;
      m_pCaptionBar = nullptr;
    }
  }
  return 0;
}

void CChildFrame::OnDestroy() {
  if (!Host<CMainWindowHost>().IsClosing()) {
    // The menus may still be those of the page being closed, so the page that is active now builds
    // its own. The kind is tested first because the active frame may be of another class.
    CQvChildFrame* active = GetActivePageFrame();
    if (active && active != this && active->IsKindOf(RUNTIME_CLASS(CChildFrame)))
      static_cast<CChildFrame*>(active)->ApplyPageMenus();
  }
  CQvChildFrame::OnDestroy();
}

void CChildFrame::ActivateFrame(int) {
  // The requested show command is ignored: a page is shown maximised however it is activated.
  CQvChildFrame::ActivateFrame(SW_SHOWMAXIMIZED);
  // The copy keeps the source apart from the member, in case the call writes m_descriptor while
  // reading its argument.
  const PageFrameDescriptor copy = m_descriptor;
  SetPageDescriptor(&copy, TRUE);
}

void CChildFrame::OnUpdateFrameTitle(BOOL addToTitle) {
  CWnd* main = AfxGetMainWnd();
  // The main frame composes its title first, because the finished text is read back from its
  // window below and published.
  if (main && main->IsKindOf(RUNTIME_CLASS(CFrameWnd))) static_cast<CFrameWnd*>(main)->OnUpdateFrameTitle(addToTitle);
  if (main && addToTitle && (GetStyle() & FWS_ADDTOTITLE)) {
    CString caption;
    main->GetWindowText(caption);
    Host<CMainWindowHost>().PublishCaption(caption);
  }
}

CDocument* CChildFrame::GetActiveDocument() {
  CView* view = GetCutPageView();
  return view ? view->GetDocument() : CQvChildFrame::GetActiveDocument();
}

void CChildFrame::ApplyPageMenus() {
  if (Host<CMainWindowHost>().IsClosing()) return;
  // A descriptor with menu id 0 names no menu of its own and gets 26028.
  Host<CMainWindowHost>().BuildMarketMenus(m_descriptor.nMainMenuId ? m_descriptor.nMainMenuId : 26028);
}

void CChildFrame::ToggleFrameMaximise() {
  CWnd* client = GetParent();
  if (!client) return;
  if (m_bMaximisedByToggle) {
    MoveWindow(m_rectRestore);
    m_bMaximisedByToggle = 0;
    return;
  }
  GetWindowRect(&m_rectRestore);
  // MoveWindow expects a child's position relative to its parent. With the parent's client area at
  // (100, 50), a frame at (130, 90) on the screen is kept as (30, 40).
  client->ScreenToClient(&m_rectRestore);
  CRect area;
  client->GetClientRect(&area);
  MoveWindow(area);
  m_bMaximisedByToggle = 1;
}

void CChildFrame::OnUpdateFrameMenu(BOOL activate, CWnd* activated, HMENU alternate) {
  CMDIFrameWnd* main = GetMDIFrame();
  if (!main || !main->m_hWndMDIClient) return;
  // The menu is the alternate if given, else that of the active document's template on activation,
  // else the frame's own. When the frame is deactivated and no other child takes over, the main
  // window's default menu returns; with a successor only a refresh is sent.
  HMENU menu = alternate;
  if (!menu && activate) {
    CDocument* doc = GetActiveDocument();
    if (doc && doc->GetDocTemplate()) menu = doc->GetDocTemplate()->m_hMenuShared;
  }
  if (!menu) menu = m_hFrameMenu;
  if (!menu) {
    ::SendMessage(main->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
  } else if (activate) {
    ::SendMessage(main->m_hWndMDIClient, WM_MDISETMENU, (WPARAM)menu, (LPARAM)main->GetWindowMenuPopup(menu));
  } else if (!activated) {
    ::SendMessage(main->m_hWndMDIClient, WM_MDISETMENU, (WPARAM)main->m_hMenuDefault, 0);
  } else {
    ::SendMessage(main->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
  }
}

void CChildFrame::OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated) {
  if (!activate) return;
  CQvChildFrame::OnMDIActivate(activate, activated, deactivated);
  // Tested after the base call, so the base's activation work is done even during closing, but no
  // title, focus or data request follows.
  if (Host<CMainWindowHost>().IsClosing()) return;
  Host<CMainWindowHost>().UpdateMainWindowTitle(CString());
  ReactivateCurrentView();
  RequestAgainIfMissedInitialData();
}

void CChildFrame::ReactivateCurrentView() {
  // Cleared and set again, so that the view takes the focus back.
  CView* view = GetCurrentView();
  // With no current view the data view takes its place, and with neither the frame is left as it
  // is.
  if (!view) view = GetDataView();
  if (!view) return;
  SetCurrentView(nullptr);
  SetCurrentView(view);
}
