/*
 * Runs the MDI child frame that holds one page, together with the state page frames share: the map
 * of open pages by name, the data-layer flags and the local store's link. Creating a frame starts
 * the data layer if it is not running yet, and request batches then leave through whichever page
 * frame is active. View questions follow one chain: the data view is found from the active or
 * remembered views, the cut-page test narrows it, and the current stock and market class are read
 * from the result. A page name is registered when the descriptor is set and removed when the frame
 * is destroyed while the program runs on.
 */
#include "pageframe/QvChildFrame.h"

#include "chartbase/ChartDC.h"
#include "chartbase/CostDistribution.h"
#include "chartbase/FormerNames.h"
#include "chartbase/FormulaEnvironment.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/SectorLists.h"
#include "companions/RecvSend/LinkSlots.h"
#include "foundation/MarketFilter.h"
#include "foundation/RunLog.h"
#include "formula/QvDataSource.h"
#include "grid/table/ColumnCatalogue.h"
#include "localdata/LocalDiskComm.h"
#include "localdata/MarketIntraday.h"
#include "localdata/MassDataFile.h"
#include "market/CodeListFile.h"
#include "market/CurrentFinance.h"
#include "market/ExRights.h"
#include "market/MarketTable.h"
#include "market/NegativeIndex.h"
#include "market/PageFrameState.h"
#include "market/Pinyin.h"
#include "mfc/ControlBar.h"
#include "mfc/SplitterWnd.h"
#include "mfc/View.h"
#include "pageframe/PageCommands.h"
#include "pageframe/PageFrameUtil.h"
#include "resources/Resource.h"

namespace {

CMapStringToPtr& OpenPages() {
  static CMapStringToPtr pages;
  return pages;
}

BOOL g_dataLayerStarted = FALSE;
BOOL g_firstFrameCreated = FALSE;
BOOL g_closingAllPages = FALSE;
int g_localLinkHandle = 0;
HWND g_dataLayerMainWindow = nullptr;
CQvChildFrame* g_lastFrame = nullptr;
BOOL g_pageLoadingGuard = TRUE;

// The local store's link is opened with connect parameters like any server's; only its window
// and handle slot are read.
ConnectParams& LocalLinkParams() {
  static ConnectParams params{};
  return params;
}
// Zero means the handle's address has no slot yet. ResetPageFrameGlobals leaves this value alone,
// so a data layer started again reuses the slot instead of registering the same address twice.
DWORD g_localSlot = 0;

BOOL IsLiveView(CView* view) { return view && ::IsWindow(view->m_hWnd) && view->IsKindOf(RUNTIME_CLASS(CView)); }

void OpenLocalDiskLink(HWND mainWindow) {
  ConnectParams& params = LocalLinkParams();
  // The clearing also ends both texts: strncpy copies at most size minus one bytes and adds no
  // zero when it fills them, so the last byte left at 0 is the terminator.
  memset(&params, 0, sizeof params);
  strncpy(params.szName, "行情站点信息", sizeof params.szName - 1);
  strncpy((char*)params.reserved128, "Socket/Http/Https", sizeof params.reserved128 - 1);
  params.dwWindow = (DWORD)(UINT_PTR)mainWindow;
  if (!g_localSlot) g_localSlot = companions::RegisterLinkSlot(&g_localLinkHandle);
  params.dwHandleSlot = g_localSlot;
  GetLocalDiskComm().Connect(&params);
}

}  // namespace

BOOL IsPageLoadingGuardSet() { return g_pageLoadingGuard; }
void SetPageLoadingGuard(BOOL set) { g_pageLoadingGuard = set; }

// ---- open-page map

CQvChildFrame* FindOpenPage(LPCSTR name) {
  void* frame = nullptr;
  return name && OpenPages().Lookup(name, frame) ? static_cast<CQvChildFrame*>(frame) : nullptr;
}

// Drops the entry under the frame's present descriptor name, so it must run before the descriptor
// changes. A frame filed as A and registered as B leaves only B in the map. If B already belongs
// to another frame, that entry stays and this frame ends up with none; the return value is the
// frame passed in either way, so it does not tell whether the name was taken.
CQvChildFrame* RegisterOpenPage(LPCSTR name, CQvChildFrame* frame) {
  if (!frame || !name) return frame;
  const CString& current = frame->GetPageDescriptor().strName;
  // Only the frame's own entry goes: a name another frame registered stays with it.
  if (current.CompareNoCase(name) != 0 && FindOpenPage(current) == frame) UnregisterOpenPage(current);
  void* existing = nullptr;
  if (!OpenPages().Lookup(name, existing)) OpenPages().SetAt(name, frame);
  return frame;
}

BOOL UnregisterOpenPage(LPCSTR name) { return name && OpenPages().RemoveKey(name); }
int GetOpenPageCount() { return (int)OpenPages().GetCount(); }

// names[i] and frames[i] belong together. The order is that of the map's hash table, not the order
// in which the pages were opened.
int GetOpenPages(CStringArray& names, CPtrArray& frames) {
  names.RemoveAll();
  frames.RemoveAll();
  for (POSITION pos = OpenPages().GetStartPosition(); pos;) {
    CString name;
    void* frame = nullptr;
    OpenPages().GetNextAssoc(pos, name, frame);
    names.Add(name);
    frames.Add(frame);
  }
  return (int)names.GetSize();
}
void SetClosingAllPages(BOOL on) { g_closingAllPages = on; }
// More than one open page counts as closing all, which is how OnClose lets a page go: with two
// pages registered the count is 2 and either may close, with one left only the flag or the closing
// program lets it through.
BOOL IsClosingAllPages() { return g_closingAllPages || GetOpenPageCount() > 1; }
BOOL IsDataLayerStarted() { return g_dataLayerStarted; }
int GetLocalDiskLinkHandle() { return g_localLinkHandle; }

namespace {
HWND (*g_commentaryWindowMaker)(CWnd*) = nullptr;
}  // namespace

void SetCommentaryWindowMaker(HWND (*maker)(CWnd* frame)) { g_commentaryWindowMaker = maker; }

HWND CQvChildFrame::CreateFloatWindow() { return g_commentaryWindowMaker ? g_commentaryWindowMaker(this) : nullptr; }

void ResetPageFrameGlobals() {
  OpenPages().RemoveAll();
  g_dataLayerStarted = FALSE;
  g_firstFrameCreated = FALSE;
  g_closingAllPages = FALSE;
  if (g_localLinkHandle) GetLocalDiskComm().Disconnect(g_localLinkHandle);
  g_localLinkHandle = 0;
  g_pageLoadingGuard = TRUE;
  ResetFrameTimersFlag();
  ResetLayoutOnceFlag();
  ClearBroadcastList();
}

void ShutdownModules() {
  ForEachMarket([](int, CStockList* list) {
    ReleaseMassDataFile(list, TRUE);
    return false;
  });
  if (g_localLinkHandle) GetLocalDiskComm().Disconnect(g_localLinkHandle);
  g_localLinkHandle = 0;
  SetRequestLinkSender(nullptr);
  ClearBroadcastList();
  ClearColumnCatalogue();
  // The stock lists, finance and ex-rights maps go last, after the batches that name their stocks:
  // a terminal started again in this process reads its own code lists into fresh tables, not into
  // the merged lists of the last connection.
  DestroyRequestTimerWindow();
  ReleaseMarketData();
}

// The MDI window's active child comes first. The frame constructed last stands in when there is no
// MDI main window or its active child is no page frame; it must have a window, and once it is
// destroyed no earlier frame takes its place.
CQvChildFrame* GetActivePageFrame() {
  if (CWnd* main = AfxGetMainWnd()) {
    if (main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) {
      CMDIChildWnd* child = static_cast<CMDIFrameWnd*>(main)->MDIGetActive();
      if (child && ::IsWindow(child->m_hWnd) && child->IsKindOf(RUNTIME_CLASS(CQvChildFrame)))
        return static_cast<CQvChildFrame*>(child);
    }
  }
  return g_lastFrame && ::IsWindow(g_lastFrame->m_hWnd) ? g_lastFrame : nullptr;
}

// ---- data layer

int StartDataLayer(CWnd* window) {
  // The flag is set before the work, so a nested call made during the loading returns 0 at once.
  // Only the call that does the work returns 1; ResetPageFrameGlobals makes the next one work
  // again.
  if (g_dataLayerStarted) return 0;
  g_dataLayerStarted = TRUE;
  LoadPinyinTable();
  // The formula environment with the shared image list of lists, trees and the status strip.
  BuildFormulaEnvironment(GetPublicData(), nullptr);
  CreateSpecialStockLists();
  CreateChartPrintObjects();
  RebuildColorSteps();
  CWnd* main = AfxGetMainWnd();
  g_dataLayerMainWindow = main ? main->m_hWnd : (window ? window->m_hWnd : nullptr);
  // The formulas' questions about a stock go to the main window, which hands them to the active
  // page: it outlives every page frame, so the answers stay there from the first calculation on.
  SetFormulaQueryWindow(g_dataLayerMainWindow);
  OpenLocalDiskLink(g_dataLayerMainWindow);
  // Batches of every window leave through the active page's connections, with the batch's whole
  // flags word: the link's bits and the batch's own do not overlap.
  SetRequestLinkSender([](const BYTE* buffer, int size, int flags, int commClass) {
    CQvChildFrame* frame = GetActivePageFrame();
    return frame ? frame->SendRequestOnLink(buffer, size, flags, commClass) : 0;
  });
  CCommDataManager* manager = &GetCommDataManager();
  if (window && window->IsKindOf(RUNTIME_CLASS(CQvChildFrame))) manager = static_cast<CQvChildFrame*>(window)->GetCommManager();
  manager->CreateSites(g_dataLayerMainWindow, 0, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, FALSE, nullptr);
  LoadCodeListFiles("");
  LoadKnownMarketTypes();
  LoadBlockIndexData(FALSE);
  LoadFormerNames(0);
  OpenAllMassFiles();
  BuildColumnCatalogue();
  LoadCurrentFinance("");
  LoadExRights("");
  LoadNegativeIndexSettings();
  // The market tables take their first record from the local files.
  if (CLocalDiskLink* link = GetLocalDiskComm().FindLink(g_localLinkHandle)) {
    // This needs OpenLocalDiskLink to have run, since FindLink goes by the handle that the link's
    // slot delivers; without a link the step is skipped.
    RequestHead request{};
    request.wType = 257;
    request.byFlags = (BYTE)(1 << 2);
    link->ServeInitRequest(&request);
  }
  return 1;
}

// ---- the frame

IMPLEMENT_DYNCREATE(CQvChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CQvChildFrame, CMDIChildWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_COMMAND(512, OnNoCommand)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnPrintPreview)
  ON_COMMAND(ID_FILE_PRINT, OnPrint)
  ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
  ON_COMMAND_RANGE(ID_FINANCE_CHART_FIRST, ID_FINANCE_CHART_LAST, OnFinanceChartCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_FINANCE_CHART_FIRST, ID_FINANCE_CHART_LAST, OnUpdateFinanceChartCommandIds)
  ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_NEW, ID_FILE_PRINT_PREVIEW, OnUpdateFileCommandIds)
  ON_UPDATE_COMMAND_UI(28637, OnUpdatePageCommand)
  ON_UPDATE_COMMAND_UI(ID_KLINE_RANGE_STATISTICS, OnUpdatePageCommand)
  ON_UPDATE_COMMAND_UI_RANGE(29247, ID_PERIOD_MENU, OnUpdatePageCommandIds)
  ON_UPDATE_COMMAND_UI_RANGE(ID_PAGE_COMMAND_FIRST, ID_PAGE_COMMAND_LAST, OnUpdatePageCommandIds)
  ON_COMMAND_RANGE(ID_PAGE_COMMAND_FIRST, ID_PAGE_COMMAND_LAST, OnPageCommand)
  ON_COMMAND_RANGE(ID_INFO_COMMAND_FIRST, ID_INFO_COMMAND_LAST, OnInfoCommandRange)
  ON_COMMAND_RANGE(30448, 30450, OnHelpCommand)
  ON_COMMAND_RANGE(ID_INDEX_TREND_FIRST, ID_INDEX_TREND_LAST, OnIndexTrendCommand)
  ON_COMMAND(26106, OnMakeVersionFile)
  ON_UPDATE_COMMAND_UI(30449, OnUpdateHelpCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_INFO_COMMAND_FIRST, ID_INFO_COMMAND_LAST, OnUpdateInfoCommandIds)
  ON_COMMAND_RANGE(ID_INFO_TREE_FIRST, ID_INFO_TREE_LAST, OnInfoTreeCommand)
  ON_COMMAND_RANGE(ID_SERVICE_TREE_FIRST, ID_SERVICE_TREE_LAST, OnServiceTreeCommand)
  ON_UPDATE_COMMAND_UI_RANGE(41123, ID_SERVICE_TREE_LAST, OnUpdateServiceCommandIds)
  ON_COMMAND_RANGE(ID_BLOCK_COMMAND_FIRST, ID_BLOCK_COMMAND_LAST, OnBlockCommand)
  ON_UPDATE_COMMAND_UI_RANGE(27818, 27868, OnUpdateBlockCommandIds)
  ON_UPDATE_COMMAND_UI(26233, OnUpdateBlockCommand)
  ON_UPDATE_COMMAND_UI(26263, OnUpdateBlockCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_SERVER_SCREENING, ID_DEFAULT_PAGE, OnUpdateOfferedCommandIds)
  ON_UPDATE_COMMAND_UI(ID_REPORT_FIELD_GROUPS, OnUpdateOfferedCommand)
  ON_UPDATE_COMMAND_UI(28694, OnUpdateOfferedCommand)
  ON_COMMAND_RANGE(ID_BLOCK_FILE_FIRST, ID_BLOCK_FILE_LAST, OnBlockFileMenu)
  ON_UPDATE_COMMAND_UI_RANGE(ID_BLOCK_FILE_FIRST, ID_BLOCK_FILE_LAST, OnUpdateBlockFileMenu)
  ON_UPDATE_COMMAND_UI_RANGE(27321, 27332, OnUpdateBlockCommandIds)
  ON_COMMAND_RANGE(ID_FRAME_LISTS_FIRST, ID_AH_COMPARISON, OnPageCommandRange)
  ON_COMMAND_RANGE(ID_SEND_FEEDBACK, ID_FRAME_LISTS_LAST, OnPageCommandRange)
  ON_COMMAND_RANGE(ID_HK_INDEX_RANGE_FIRST, ID_HK_INDEX_RANGE_LAST, OnPageCommandRange)
  ON_COMMAND_RANGE(ID_PAGE_MENU_FIRST, ID_PAGE_MENU_LAST, OnPageMenuCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_FRAME_LISTS_FIRST, ID_AH_COMPARISON, OnUpdatePageCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_SEND_FEEDBACK, ID_FRAME_LISTS_LAST, OnUpdatePageCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_PAGE_MENU_FIRST, ID_PAGE_MENU_LAST, OnUpdatePageCommandRange)
  ON_UPDATE_COMMAND_UI_RANGE(ID_HK_INDEX_RANGE_FIRST, ID_HK_INDEX_RANGE_LAST, OnUpdatePageCommandRange)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommDataMessage)
  ON_REGISTERED_MESSAGE(g_nMsgTevInitData, OnInitData)
  ON_REGISTERED_MESSAGE(g_nMsgGetTevMain, OnGetTevMain)
  ON_REGISTERED_MESSAGE(g_nMsgWindowDataExchange, OnWindowDataExchange)
  ON_REGISTERED_MESSAGE(g_nMsgCompileData, OnCompileData)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnCompileDragData)
  ON_REGISTERED_MESSAGE(g_nMsgDownloadQv, OnDownloadQvMessage)
  ON_REGISTERED_MESSAGE(g_nMsgDownloadData, OnDownloadDataMsg)
  ON_REGISTERED_MESSAGE(g_nMsgCompileUpdateData, OnCompileUpdateData)
  ON_REGISTERED_MESSAGE(g_nMsgZiXunDataRequest, OnInfoDataRequest)
  ON_REGISTERED_MESSAGE(g_nMsgDownloadDataOther, OnReturnZero)
  ON_REGISTERED_MESSAGE(g_nMsgMenuSelect, OnReturnZero)
  ON_REGISTERED_MESSAGE(g_nMsgStatusBarMsgWndParent, OnReturnZero)
  ON_REGISTERED_MESSAGE(g_nMsgAllMsgData, OnAllMsgData)
  ON_REGISTERED_MESSAGE(g_nMsgAllMenu, OnAllMenuMsg)
  ON_MESSAGE(WM_APP + 234, OnPageNameQuery)
END_MESSAGE_MAP()

CQvChildFrame::CQvChildFrame()
    : m_comm(nullptr, nullptr, this),
      m_data(this),
      m_pSingleView(nullptr),
      m_pViewList(new CPtrArray),
      m_pRememberedView(nullptr),
      m_pClientView(nullptr),
      m_pSearchSplitter(nullptr),
      m_nRightColumnState(-1),
      m_nPageStyle(-1),
      m_pCurrentView(nullptr),
      m_nDefaultMenuId(0),
      m_nDefaultToolbarId(-1),
      m_nLastBlockCommand(0),
      m_pCurrentStock(nullptr),
      m_pDownloadJob(nullptr),
      m_dwFlags(0),
      m_bSwallowNextChar(FALSE),
      m_nInitialDataRound(InitialDataRound()) {
  g_lastFrame = this;
}

CQvChildFrame::~CQvChildFrame() {
  if (g_lastFrame == this) g_lastFrame = nullptr;
  delete m_pViewList;
  m_pViewList = nullptr;
  m_pSingleView = nullptr;
  delete m_pSearchSplitter;
  delete m_pDownloadJob;
  m_splitViews.RemoveAll();
}

LRESULT CQvChildFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Nothing may change a page frame's caption.
  if (message == WM_SETTEXT) return 0;
  return CMDIChildWnd::WindowProc(message, wParam, lParam);
}

BOOL CQvChildFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  if (!pContext || !pContext->m_pNewViewClass) return TRUE;
  CWnd* view = CreateView(pContext, AFX_IDW_PANE_FIRST);
  if (!view) return FALSE;
  view->ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
  m_pClientView = view->IsKindOf(RUNTIME_CLASS(CView)) ? static_cast<CView*>(view) : nullptr;
  return TRUE;
}

int CQvChildFrame::OnCreate(LPCREATESTRUCT lpcs) {
  if (CMDIChildWnd::OnCreate(lpcs) == -1) return -1;
  // m_comm gets the window before StartDataLayer runs, because the first frame's communication
  // manager creates the sites in there.
  m_comm.SetFrameWindow(m_hWnd);
  Host<CDockBarHost>().EnableMainFrameDocking();
  StartDataLayer(this);
  if (!g_firstFrameCreated) {
    // Sub-code 0: the frame finds the main window and loads the page definitions.
    SendMessage(g_nMsgGetTevMain, g_nMsgGetTevMain, 0);
    g_firstFrameCreated = TRUE;
  }
  return 0;
}

void CQvChildFrame::OnClose() {
  // The last page stays: only closing the program or closing every page removes it.
  if (!Host<CMainWindowHost>().IsClosing() && !IsClosingAllPages()) return;
  try {
    CMDIChildWnd::OnClose();
  } catch (...) {
    WritePageFrameError("QvChildFrame", __LINE__, "page frame: closing failed");
  }
}

void CQvChildFrame::OnDestroy() {
  // The entry goes only if it still names this frame, because another frame may hold the same
  // name; while the program closes, the map is left as it is.
  if (!Host<CMainWindowHost>().IsClosing() && FindOpenPage(m_descriptor.strName) == this) UnregisterOpenPage(m_descriptor.strName);
  POSITION pos = m_bars.GetStartPosition();
  while (pos) {
    WORD id;
    void* bar;
    m_bars.GetNextAssoc(pos, id, bar);
    if (CControlBar* b = static_cast<CControlBar*>(bar)) {
      // The docking frame lets go of the bar before its window is destroyed, or it would keep a
      // pointer to a bar without a window. The bar objects themselves are not deleted here.
      if (CFrameWnd* owner = b->GetDockingFrame()) owner->RemoveControlBar(b);
      if (::IsWindow(b->m_hWnd)) b->DestroyWindow();
    }
  }
  m_bars.RemoveAll();
  CMDIChildWnd::OnDestroy();
}

void CQvChildFrame::OnPrintPreview() {
  if (CView* view = GetActiveView()) view->SendMessage(WM_COMMAND, 57609);
}

void CQvChildFrame::OnPrint() {
  if (CView* view = GetActiveView()) view->SendMessage(WM_COMMAND, 57607);
}

// The answer is a pointer into the descriptor's own string: it is good only inside this process
// and only until the page's name changes or the frame goes.
LRESULT CQvChildFrame::OnPageNameQuery(WPARAM, LPARAM) { return (LRESULT)(LPCSTR)m_descriptor.strName; }

// ---- views

CView* CQvChildFrame::GetDataView() {
  // Finds the view that answers for the page. The active view is asked first; a browser or text
  // pane is traced to the view that contains it, and if that is not found the answer is null
  // without trying the remembered views. Any other active view that does not qualify falls through
  // to the remembered view, then the single view.
  CView* active = GetActiveView();
  if (active) {
    if (IsViewKind(active, PageViewKind::InfoBrowser)) {
      CWnd* parent = active->GetParent();
      CWnd* grand = parent ? parent->GetParent() : nullptr;
      return grand && dynamic_cast<CPageViewLink*>(grand) && grand->IsKindOf(RUNTIME_CLASS(CView))
                 ? static_cast<CView*>(grand)
                 : nullptr;
    }
    if (IsViewKind(active, PageViewKind::InfoText)) {
      CWnd* owner = active->GetParent();
      return owner && owner->IsKindOf(RUNTIME_CLASS(CView)) ? static_cast<CView*>(owner) : nullptr;
    }
    if (IsViewKind(active, PageViewKind::Info)) return active;
    if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(active))
      if (!link->IsSideView() || link->GetHostState() == 2) return active;
  }
  // A side view whose host is not in state 2 comes here, so focus in the right-hand panel still
  // leads to the page's own view. If nothing is remembered, the last line returns the side view
  // after all.
  if (m_pRememberedView) return m_pRememberedView;
  if (m_pSingleView) return m_pSingleView;
  return active && dynamic_cast<CPageViewLink*>(active) ? active : nullptr;
}

// For a split unit the content view replaces the unit, provided it is a different view with a live
// window; otherwise the result is that of GetDataView, null included.
CView* CQvChildFrame::GetScopeView() {
  CView* data = GetDataView();
  if (CSplitViewLink* unit = dynamic_cast<CSplitViewLink*>(data))
    if (CView* content = unit->GetContentView(); content && content != data && ::IsWindow(content->m_hWnd))
      return content;
  return data;
}

CView* CQvChildFrame::GetCutPageView() {
  CView* view = GetDataView();
  return view && IsCutPageView(view) ? view : nullptr;
}

CView* CQvChildFrame::GetCurrentView() { return IsLiveView(m_pCurrentView) ? m_pCurrentView : nullptr; }

// Returns 1 only if SetFocus hands back a window that had the focus before, so 0 can also mean
// that no window had it. The base class's SetActiveView is called directly, which passes by the
// child-window check of this class's override.
int CQvChildFrame::SetCurrentView(CView* view) {
  if (view == m_pCurrentView) {
    if (!IsLiveView(view)) return 0;
    CMDIChildWnd::SetActiveView(view, FALSE);
    return ::SetFocus(view->m_hWnd) != nullptr;
  }
  m_pCurrentView = view;
  if (!IsLiveView(view)) {
    CMDIChildWnd::SetActiveView(nullptr, FALSE);
    return 0;
  }
  CMDIChildWnd::SetActiveView(view, FALSE);
  const int result = ::SetFocus(view->m_hWnd) != nullptr;
  // In a tab split every live page view in the list is notified, not just the new current one; the
  // parent is notified only when the list is empty.
  if (m_nPageStyle == PAGE_STYLE_TABSPLIT) {
    if (m_pViewList->GetSize() > 0) {
      for (INT_PTR i = 0; i < m_pViewList->GetSize(); ++i) {
        CView* listed = static_cast<CView*>(m_pViewList->GetAt(i));
        if (IsLiveView(listed) && IsCutPageView(listed))
          if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(listed)) link->OnPageActivation(2);
      }
    } else if (CWnd* parent = view->GetParent()) {
      if (IsCutPageView(parent))
        if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(parent)) link->OnPageActivation(1);
    }
  }
  return result;
}

void CQvChildFrame::SwitchCurrentView(CView* view) {
  // Read before SetCurrentView overwrites it. Both views are then given the new view: the one that
  // finds itself in the argument has become current, the other has lost the place. Nothing is sent
  // on the first selection, when there is no live previous view.
  CView* previous = m_pCurrentView;
  SetCurrentView(view);
  if (view == previous || !IsLiveView(view) || !IsLiveView(previous)) return;
  if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(view)) link->OnCurrentViewChanged(view);
  if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(previous)) link->OnCurrentViewChanged(view);
}

void CQvChildFrame::SetActiveView(CView* view, BOOL notify) {
  if (view && (!::IsWindow(view->m_hWnd) || !::IsChild(m_hWnd, view->m_hWnd))) return;
  CMDIChildWnd::SetActiveView(view, notify);
  if (!view && IsLiveView(m_pCurrentView)) m_pCurrentView = nullptr;
}

void CQvChildFrame::SetMainView(CView* view) {
  // Writes the base class's field directly, so no activation is announced to the views. With the
  // current view cleared, a following SetCurrentView for this same view takes the full path
  // instead of the short one for an unchanged view.
  m_pViewActive = view;
  m_pCurrentView = nullptr;
}

// The first view becomes the single view and is listed, whatever attach says. Later, with attach,
// the new view joins the document of the present single view and takes its place, while the old
// one stays in the list. Without attach a later view changes nothing.
void CQvChildFrame::AttachViewToDocument(CView* view, BOOL attach) {
  if (attach && m_pSingleView) {
    if (CDocument* doc = m_pSingleView->GetDocument()) doc->AddView(view);
    m_pSingleView = nullptr;
  }
  if (!m_pSingleView) {
    m_pSingleView = view;
    AddViewToList(view);
  }
}

void CQvChildFrame::AddViewToList(CView* view) {
  for (INT_PTR i = 0; i < m_pViewList->GetSize(); ++i)
    if (m_pViewList->GetAt(i) == view) return;
  m_pViewList->Add(view);
}

CStockInfo* CQvChildFrame::GetCurrentStock() {
  // The stock is read afresh while a cut page view answers, and its null is kept too; with no such
  // view the last stock found is returned.
  if (CView* view = GetCutPageView())
    if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(view)) m_pCurrentStock = link->GetViewStock();
  return m_pCurrentStock;
}

PageFrameDescriptor* CQvChildFrame::SetPageDescriptor(const PageFrameDescriptor* descriptor, BOOL registerName) {
  if (!descriptor) return &m_descriptor;
  // Registration must come first: RegisterOpenPage finds the old map entry through the name still
  // in m_descriptor, which the next line overwrites.
  if (registerName) RegisterOpenPage(descriptor->strName, this);
  m_descriptor = *descriptor;
  return &m_descriptor;
}

void CQvChildFrame::TogglePageEditMode() {
  m_descriptor.bNoOverwrite = !m_descriptor.bNoOverwrite;
  m_descriptor.bNoResize = !m_descriptor.bNoResize;
  AfxMessageBox(m_descriptor.bNoOverwrite ? "关闭页面设置！" : "打开页面设置！");
}

void CQvChildFrame::DeleteDownloadJob() {
  delete m_pDownloadJob;
  m_pDownloadJob = nullptr;
}

void CQvChildFrame::SetDownloadJob(CObject* job) {
  DeleteDownloadJob();
  m_pDownloadJob = job;
}

CControlBar* CQvChildFrame::GetPageBar(WORD id) {
  void* bar = nullptr;
  return m_bars.Lookup(id, bar) ? static_cast<CControlBar*>(bar) : nullptr;
}

void CQvChildFrame::SetPageBar(WORD id, CControlBar* bar) {
  if (bar)
    m_bars.SetAt(id, bar);
  else
    m_bars.RemoveKey(id);
}

int CQvChildFrame::CPageData::CollectRequests(void* receivers, void* serial, void* packets, void* lengths) {
  return m_frame->CollectRequests(static_cast<CPtrArray*>(receivers), (int)(INT_PTR)serial, static_cast<CPtrArray*>(packets),
                         static_cast<CShortArray*>(lengths));
}

int CQvChildFrame::CPageData::CollectViewRequests(void* receivers, void* serial, void* packets, void* lengths) {
  return m_frame->CollectViewRequests(static_cast<CPtrArray*>(receivers), (int)(INT_PTR)serial,
                             static_cast<CPtrArray*>(packets), static_cast<CShortArray*>(lengths));
}

// ---- process-wide lookups

int GetCurrentMarketClass(int commClass) {
  // Any class but -1 is returned as given. 4096 is 0x1000, so a page without a cut page view
  // counts as that class; otherwise the low 12 bits of the type are dropped, 0x1105 giving 0x1000.
  // No frame or no stock gives 0.
  if (commClass != -1) return commClass;
  CQvChildFrame* frame = GetActivePageFrame();
  if (!frame) return 0;
  if (!frame->GetCutPageView()) return 4096;
  CStockInfo* stock = frame->GetCurrentStock();
  return stock ? (stock->m_code.wMarketType & 0xF000) : 0;
}

int GetMarketVariantId(int id, int commClass) {
  static const int kBases[] = {24100, 24200, 24300, 24310, 24400, 24410, 24500, 24600, 24610};
  BOOL based = FALSE;
  for (int base : kBases) based = based || base == id;
  // Only the listed base ids have variants. 24300 with class 0x4000 becomes 24303, while 24301 is
  // not a base and comes back unchanged.
  if (!based) return id;
  if (commClass == -1) {
    CQvChildFrame* frame = GetActivePageFrame();
    // Without this test a missing frame would make GetCurrentMarketClass answer 0, and the switch
    // would then return -1 instead of the first variant.
    if (!frame || !frame->GetCutPageView()) return id + 1;
    commClass = GetCurrentMarketClass(-1);
  }
  switch (commClass) {
    case 0x1000:
      return id + 1;
    case 0x2000:
      return id + 2;
    case 0x4000:
    case 0x5000:
      return id + 3;
    case 0x8000:
      return id + 5;
    // The class must be bare: a whole market type such as 0x1105 ends here, and so does the 0 of a
    // page without a stock.
    default:
      return -1;
  }
}

int GetPageStyleOfRequest(const void* request) {
  // The first 4 bytes are the kind, and only kind 272 reads the next 4, so such a request needs at
  // least 8 bytes. memcpy lets the packet start at any address.
  if (!request) return -1;
  int kind;
  memcpy(&kind, request, 4);
  if (kind == 130) return 26201;
  if (kind == 272) {
    int second;
    memcpy(&second, (const BYTE*)request + 4, 4);
    return second == 'J' ? 29856 : 26201;
  }
  return -1;
}

int GetReportKindOfCommand(int commandId) {
  // The ranges include both ends, so a command id added between them takes on that range's kind;
  // ids outside every case give -1.
  if (commandId >= (int)ID_SELECT_CONDITION && commandId <= (int)ID_SELECT_PLUGIN) return 137;
  if (commandId == ID_REPORT_INDICATOR_RANK) return 134;
  if (commandId == ID_TRADING_SYSTEM_REVIEW || commandId == ID_REPORT_HOT_SECTORS) return 144;
  if (commandId == ID_REPORT_STRENGTH) return 135;
  if (commandId >= (int)ID_INTERVAL_CHANGE && commandId <= (int)ID_INTERVAL_SWING) return 136;
  return -1;
}

BOOL IsServerOperatorMode() { return FALSE; }

BOOL CQvChildFrame::IsFixedPage() const {
  const int id = m_descriptor.nPageId;
  if (id == 29856 || id == -1) return TRUE;
  // atoi gives 0 for an empty or non-numeric group, which is outside 1 to 20. With page id 26043
  // group 7 is fixed and 21 is not; ids 29856 and -1 were accepted above without a group.
  const int group = atoi(m_descriptor.strGroup);
  return id == 26043 && group >= 1 && group <= 20;
}
