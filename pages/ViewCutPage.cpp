#include "pages/ViewCutPage.h"

#include "foundation/DamagedFiles.h"

#include "chartbase/AnswerRoutes.h"
#include "chartbase/MainDataObject.h"

#include <algorithm>
#include <cstring>

#include "chartbase/ChartPainter.h"
#include "chartbase/QvDrawObj.h"
#include "companions/RecvSend/CommNotice.h"
#include "globals/Messages.h"
#include "market/CommDataManager.h"
#include "market/CommLink.h"
#include "market/StockFind.h"
#include "pages/CutPageBox.h"
#include "pages/PageFrameLink.h"
#include "pages/PageMenus.h"
#include "pages/PageSettings.h"
#include "pages/PageTable.h"
#include "pages/QvDoc.h"
#include "pages/QvSplitterWnd.h"
#include "pageframe/QvChildFrame.h"
#include "resources/Resource.h"

IMPLEMENT_DYNCREATE(CViewCutPage, CQvBaseView)

BEGIN_MESSAGE_MAP(CViewCutPage, CQvBaseView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_SYSKEYDOWN()
  ON_MESSAGE(WM_USER + 102, OnViewMessage102)
  ON_MESSAGE(WM_USER + 104, OnViewMessage104)
  ON_MESSAGE(WM_USER + 105, OnViewMessage105)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnCompileDragData)
  ON_MESSAGE(WM_USER + 103, OnResetBoxes)
  ON_WM_MOUSEWHEEL()
  ON_WM_TIMER()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONDOWN()
  ON_WM_MOUSEACTIVATE()
  ON_MESSAGE(WM_USER + 101, OnPanFigureMessage)
  ON_COMMAND_RANGE(29233, 29243, OnMaGroupCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_KLINE_COMMAND_FIRST, ID_KLINE_COMMAND_LAST, OnUpdateKLineCommand)
  ON_COMMAND(30072, OnDropKLineData)
  ON_COMMAND(30018, OnTradeWindowCommand)
  ON_UPDATE_COMMAND_UI(30018, OnUpdateTradeWindowCommand)
  ON_COMMAND_RANGE(29988, 29990, OnBrokerNameCommand)
  ON_COMMAND_RANGE(28826, 28856, OnFrameFigureCommand)
  ON_COMMAND_RANGE(28857, 28877, OnIndicatorGroupCommand)
  ON_COMMAND_RANGE(28413, 28463, OnPageRangeCommand)
  ON_COMMAND_RANGE(30042, 30043, OnPageRangeCommand)
  ON_COMMAND_RANGE(ID_KLINE_COMMAND_FIRST, ID_KLINE_COMMAND_LAST, OnPageRangeCommand)
  ON_UPDATE_COMMAND_UI_RANGE(28402, 28412, OnUpdateDetailCommand)
  ON_COMMAND_RANGE(ID_INDEX_TREND_FIRST, ID_INDEX_TREND_LAST, OnFigureCommand)
  ON_MESSAGE(WM_USER + 100, OnReportSwitchMessage)
  ON_COMMAND_RANGE(30012, 30013, OnStockPageCommand)
  ON_COMMAND(30024, OnStarFieldCommand)
  ON_COMMAND(ID_INFO_TAB_BAR, OnInfoTabBarCommand)
  ON_COMMAND(30038, OnTickPageCommand)
  ON_COMMAND_RANGE(30074, 30079, OnStockPageCommand)
  ON_COMMAND_RANGE(ID_TREND_VIEW_PRICE, ID_TREND_VIEW_OPEN_INTEREST, OnTrendViewCommand)
  ON_COMMAND(ID_MASS_DATA_WINDOW, ShowMassDataDialog)
  ON_COMMAND_RANGE(40000, 40041, OnPeerPanelCommand)
  ON_UPDATE_COMMAND_UI_RANGE(40000, 40041, OnUpdatePeerPanelCommand)
END_MESSAGE_MAP()

// 信息地雷 (Shift+Enter on a chart tells its view): the page frame opens or closes its
// information tab bar. Called on the frame directly: the frame would route the command back here.
void CViewCutPage::OnInfoTabBarCommand() {
  if (auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, GetParentFrame())) frame->OnPageCommand(ID_INFO_TAB_BAR);
}

CViewCutPage* g_pHotView = nullptr;
BOOL g_bActivationGuard = TRUE;

namespace {

// Boxes nest one record inside the other: a file may not nest them deeper than this.
constexpr int kMaxBoxDepth = 16;
int g_boxDepth = 0;

struct BoxDepthGuard {
  BoxDepthGuard() {
    if (++g_boxDepth > kMaxBoxDepth) {
      --g_boxDepth;
      AfxThrowArchiveException(CArchiveException::badIndex);
    }
  }
  ~BoxDepthGuard() { --g_boxDepth; }
  BoxDepthGuard(const BoxDepthGuard&) = delete;
  BoxDepthGuard& operator=(const BoxDepthGuard&) = delete;
};

int PackSize(int current, int minimum) { return (minimum << 16) | (current & 0xFFFF); }
int CurrentOf(int packed) { return (int)(SHORT)(packed & 0xFFFF); }
int MinimumOf(int packed) { return (int)(SHORT)((unsigned)packed >> 16); }

int FloatBits(float value) {
  int bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

float BitsFloat(int bits) {
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

}  // namespace

CViewCutPage::CViewCutPage() : m_pBoxKey(this) {}

CViewCutPage::~CViewCutPage() {
  if (g_pHotView == this) g_pHotView = nullptr;
  // The peer outlives this view without its link.
  if (m_pPeerView && m_pPeerView->m_pPeerView == this) m_pPeerView->m_pPeerView = nullptr;
  ResetFigures();
  delete m_pMenuItems;
  if (m_bOwnsPageBox) delete m_pPageBox;
}

BOOL CViewCutPage::PreCreateWindow(CREATESTRUCT& cs) {
  cs.dwExStyle = 0;
  return CQvBaseView::PreCreateWindow(cs);
}

int CViewCutPage::OnCreate(LPCREATESTRUCT lpcs) {
  if (CView::OnCreate(lpcs) == -1) return -1;
  // The page's data object is its frame's: stock lists, requests and the default stock go there.
  if (!GetDataObject())
    if (auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, GetParentFrame())) SetDataObject(&frame->GetDataObject());
  return 0;
}

void CViewCutPage::OnInitialUpdate() { SetScrollSizes(MM_TEXT, CSize(0, 0)); }

void CViewCutPage::OnDestroy() {
  ResetFigures();
  KillTimer(29803);
  KillTimer((UINT_PTR)this);
  if (CPageFrameLink* link = GetPageFrameLink(GetPageFrame())) link->SetMainView(nullptr);
  CView::OnDestroy();
}

void CViewCutPage::OnSize(UINT type, int cx, int cy) {
  CScrollView::OnSize(type, cx, cy);
  if (abs(cx) + abs(cy) <= 0 || type == SIZE_MINIMIZED) return;
  int offset = -1;
  PlaceSplitDialog(&offset, CRect(0, 0, cx, cy));
  RecalcLayout(CRect(0, 0, 0, 0), -1);
}

void CViewCutPage::OnSysKeyDown(UINT key, UINT, UINT flags) {
  // Alt+F4 closes the program from every page, as from the report; other Alt keys are page keys.
  if (key == VK_F4 && (flags & KF_ALTDOWN)) {
    Default();
    return;
  }
  SendMessage(WM_KEYDOWN, key, (LPARAM)0xFFFF0000);
}

void CViewCutPage::OnDraw(CDC* pDC) {
  if (IsTablePage()) return;
  // Nothing to show: a box page without its pane, or a page that hosts nothing at all (a page
  // kind this build does not build yet, such as the detail pages).
  if (!GetCurrentPane() && (GetSplitMode() != BOX_PAGE || m_panes.IsEmpty())) {
    DrawNoDataPage(pDC);
    return;
  }
  // A stock page on a code that no table knows (it shows the stand-in record) has nothing to
  // show but empty scales.
  if (HasStockPage())
    if (CStockInfo* stock = GetStock(); stock && !FindStockByCode(&stock->m_code, FALSE)) {
      DrawNoDataPage(pDC);
      return;
    }
  CQvBaseView::OnDraw(pDC);
  DrawRefusedDataFile(pDC);
}

void CViewCutPage::DrawRefusedDataFile(CDC* dc) {
  // A data file of the page's stock that the store refused as damaged: the page shows what it
  // could read, and says in words why the rest is missing.
  CStockInfo* stock = HasStockPage() ? GetStock() : nullptr;
  if (!stock) return;
  const CString path = FindRefusedDataFile(stock->m_code.wMarketType, CString(stock->m_code.szCode, (int)strnlen(stock->m_code.szCode, sizeof stock->m_code.szCode)));
  if (path.IsEmpty()) return;
  CRect client;
  GetClientRect(&client);
  dc->DPtoLP(&client);
  CString text;
  text.Format("数据文件“%s”已损坏，未读入", (LPCSTR)path);
  CRect line(client.left, client.top, client.right, client.top);
  dc->DrawText(text, &line, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  line.right = std::max(line.right, line.left);
  ColorSetting* back = PainterColor(4);
  ColorSetting* colour = PainterColor(46);
  dc->FillSolidRect(&line, back ? back->color : RGB(0, 0, 0));
  const COLORREF oldColour = dc->SetTextColor(colour ? colour->color : RGB(255, 255, 0));
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->DrawText(text, &line, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColour);
}

void CViewCutPage::DrawNoDataPage(CDC* dc) {
  // A page with nothing to show says so, rather than staying black.
  CRect client;
  GetClientRect(&client);
  dc->DPtoLP(&client);  // the view draws in its logical units
  ColorSetting* back = PainterColor(4);
  ColorSetting* text = PainterColor(46);
  dc->FillSolidRect(&client, back ? back->color : RGB(0, 0, 0));
  const COLORREF oldColour = dc->SetTextColor(text ? text->color : RGB(192, 192, 192));
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->DrawText("无数据", &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColour);
}

CFrameWnd* CViewCutPage::GetPageFrame() {
  CFrameWnd* frame = GetParentFrame();
  return GetPageFrameLink(frame) ? frame : nullptr;
}

CDocument* CViewCutPage::GetPageDocument() {
  CFrameWnd* frame = GetPageFrame();
  CView* view = frame ? frame->GetActiveView() : nullptr;
  return view ? view->GetDocument() : nullptr;
}

CCutPageBox* CViewCutPage::GetBoxFrame() {
  if (HasOwnPageBox()) return m_pPageBox;
  CPageFrameLink* link = GetPageFrameLink(GetPageFrame());
  return link ? link->GetBoxFrame() : nullptr;
}

void ReleaseViewMenus() {
  if (auto release = GetPageLayerServices().releaseViewMenus) release();
}

CViewCutPage* CViewCutPage::GetPageRootView() {
  for (CWnd* window = this; window; window = window->GetParent()) {
    CWnd* parent = window->GetParent();
    if (parent && GetPageFrameLink(parent)) return DYNAMIC_DOWNCAST(CViewCutPage, window);
  }
  return nullptr;
}

CViewCutPage* CViewCutPage::RemoveViewByKey(void* key, CPtrArray* views) {
  if (!views) return nullptr;
  for (INT_PTR i = 0; i < views->GetSize(); i++) {
    CViewCutPage* view = static_cast<CViewCutPage*>(views->GetAt(i));
    if (view && view->m_pBoxKey == key) {
      views->RemoveAt(i);
      return view;
    }
  }
  return nullptr;
}

void CViewCutPage::LinkPeerView(CViewCutPage* peer) {
  // Links go both ways: a view that is given up, or that a new link takes, forgets its peer.
  if (m_pPeerView && m_pPeerView != peer && m_pPeerView->m_pPeerView == this) m_pPeerView->m_pPeerView = nullptr;
  if (peer && peer->m_pPeerView && peer->m_pPeerView != this && peer->m_pPeerView->m_pPeerView == peer)
    peer->m_pPeerView->m_pPeerView = nullptr;
  m_pPeerView = peer;
  if (peer) peer->m_pPeerView = this;
}

CQvViewObj* CViewCutPage::GetLinkedHost() { return m_pPeerView; }

void CViewCutPage::ShowHistoryDay(const StockItemInfo& target, CStockInfo* stock) {
  SetMode(2);
  StockItemInfo copy = target;
  if (stock) copy.code = stock->m_code;
  SetItem(&copy);
  ChangeStock(&copy, 1, 1, 0, 0);
  Invalidate(FALSE);
}

namespace {
StockPageSwitchHook g_pageSwitchHook = nullptr;
BOOL g_pageSwitchHeld = FALSE;
}  // namespace

void SetStockPageSwitchHook(StockPageSwitchHook hook) { g_pageSwitchHook = hook; }
void HoldStockPageSwitchHook(BOOL hold) { g_pageSwitchHeld = hold; }

void CViewCutPage::OnPageSwitched(int) {
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
  // The data box showed the page that was left; the new page brings it back on its own cursor.
  if (CCutPageBox* box = GetBoxFrame(); box && ::IsWindow(box->m_hWnd) && box->IsWindowVisible()) box->Show(FALSE);
  if (g_pageSwitchHook && !g_pageSwitchHeld && !IsLinkedView()) g_pageSwitchHook(this);
}

void CViewCutPage::OnActivateView(BOOL activate, CView* activated, CView* deactivated) {
  CQvBaseView::OnActivateView(activate, activated, deactivated);
  // A page brought to the front (the window list, Esc, a restart) sets the main window's bars as
  // a change of its stock does: a report closes the right bar a chart left open, a chart opens it.
  if (activate && m_hWnd && g_pageSwitchHook && !g_pageSwitchHeld && !IsLinkedView()) g_pageSwitchHook(this);
}

int CViewCutPage::HasStockPage() {
  switch (GetPageKind()) {
    case 3: case 4: case 5: case 6: case 7: case 9: case 15: case 17:
      return 1;
    default:
      return 0;
  }
}

int CViewCutPage::IsEmptyBox() { return !IsTablePage() && !GetCurrentPane(); }

int CViewCutPage::HasSplitter() {
  if (!m_pSplitter) return 0;
  if (::IsWindow(m_pSplitter->m_hWnd)) return 1;
  delete m_pSplitter;
  m_pSplitter = nullptr;
  return 0;
}

void CViewCutPage::ResetFigures() {
  DetachTable();
  DestroyTableWindows();
  m_second.RemoveAll();
  RemoveAllPanes(0);
  if (m_pSplitter) {
    if (::IsWindow(m_pSplitter->m_hWnd)) m_pSplitter->DestroyWindow();
    delete m_pSplitter;
    m_pSplitter = nullptr;
  }
  // The child boxes went with the splitter's window.
  m_pFirstBox = m_pSecondBox = nullptr;
}

void CViewCutPage::RelayoutPage(RECT rect, int notify) {
  RecalcLayout(rect, notify);
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

void CViewCutPage::RecalcLayout(RECT rect, int) {
  CRect area(rect);
  if (HasSplitter()) {
    CRect content;
    GetPageRect(&content);
    m_pSplitter->MoveWindow(&content, FALSE);
    m_pSplitter->RecalcLayout();
    return;
  }
  if (CCutBase* page = GetCurrentPane()) {
    if (area.IsRectEmpty()) GetHostPageRect(&area);
    // A chart page places its figures itself (its layout splits the area into panes).
    if (!area.IsRectEmpty()) page->RecalcLayout(&area, this, 0);
    return;
  }
  if (IsTablePage()) {
    if (area.IsRectEmpty()) GetPageRect(&area);
    CRect now;
    m_pTableWnd->GetWindowRect(&now);
    ScreenToClient(&now);
    if (now.right != area.right || now.bottom != area.bottom) m_pTableWnd->MoveWindow(&area, FALSE);
  }
}

// ---- answers and requests

int CViewCutPage::IsTablePage() {
  CWnd* app = AfxGetMainWnd();
  const BOOL closing = GetPageLayerServices().isAppClosing && GetPageLayerServices().isAppClosing();
  (void)app;
  return !closing && m_pTableWnd && ::IsWindow(m_pTableWnd->m_hWnd) && m_pTableWnd->GetParent() == this;
}

CPtrArray* CViewCutPage::GetPageViews() {
  CPageFrameLink* link = GetPageFrameLink(GetDataFrame());
  return link ? link->GetPageViews() : nullptr;
}

LRESULT CViewCutPage::OnCommData(WPARAM, LPARAM lParam) {
  CommNotice* notice = reinterpret_cast<CommNotice*>(lParam);
  try {
    DispatchAnswer(0, notice);
    if (CPtrArray* views = GetPageViews()) {
      const INT_PTR count = views->GetSize();
      for (INT_PTR i = 0; i < count; i++) {
        // A view that left the list while it was served ends the round.
        if (i >= views->GetSize()) AfxThrowInvalidArgException();
        CWnd* window = static_cast<CWnd*>(views->GetAt(i));
        if (!window || window == this || !::IsWindow(window->m_hWnd)) continue;
        if (CViewCutPage* view = DYNAMIC_DOWNCAST(CViewCutPage, window)) view->DispatchAnswer(0, notice);
      }
    }
    if (m_pPeerView) m_pPeerView->DispatchAnswer(0, notice);
  } catch (CException* e) {
    e->Delete();
  }
  return -2;
}

LRESULT CViewCutPage::DispatchAnswer(WPARAM wParam, CommNotice* notice) {
  CCommLink* info = GetCommDataManager().GetSiteLink(3);
  if (notice && info && info->IsHandle(notice->nSender)) {
    // Pushed information: only whole notices, to every figure and the main view's active one.
    if (notice->nStage != 4) return 0;
    if (CCutBase* page = GetCurrentPane())
      for (INT_PTR i = 0; i < page->GetChildren().GetSize(); i++)
        page->GetChildren()[i]->OnPushData(notice, notice->nReceived);
    return 0;
  }
  if (IsTablePage())
    if (CPageTable* table = GetPageTable(m_pTableWnd)) {
      // The report grid takes its answers from the page frame by its requester id; one that
      // reaches the view another way is handed straight down to it.
      CAnswerReceiver* grid = dynamic_cast<CAnswerReceiver*>(table->GetTableGrid());
      if (grid && !WasRoutedTo(notice, grid)) grid->OnRoutedAnswer(notice);
      return 0;
    }
  CCutBase* page = GetCurrentPane();
  if (!page) return -2;
  // The page takes the answer and hands it on to its own figures (or feeds them from the data it
  // keeps); the view offers it only to the shown children the page does not forward to, so no
  // figure applies an answer twice.
  page->OnCommData(notice, this);
  CPtrArray* forwarded = page->GetFigureArray();
  for (INT_PTR i = 0; i < page->GetChildren().GetSize(); i++) {
    CQvBase* figure = page->GetChildren()[i];
    if (!figure || !figure->IsShown()) continue;
    bool byPage = false;
    for (INT_PTR k = 0; forwarded && k < forwarded->GetSize() && !byPage; k++) byPage = forwarded->GetAt(k) == figure;
    if (!byPage) figure->OnCommData(notice, this);
  }
  return -2;
}

BYTE* CViewCutPage::BuildRequests(const CodeInfo* code, int serial, SHORT* length, CPtrArray* packets,
                                  CArray<SHORT, SHORT>* lengths) {
  if (CCutBase* page = GetCurrentPane()) return page->MakeRequests(code, serial, length, 0, 0, packets, lengths);
  if (IsTablePage())
    if (CPageTable* table = GetPageTable(m_pTableWnd)) {
      table->BuildTableRequests(serial, length, packets, lengths);
      return nullptr;
    }
  if (length) *length = 0;
  return nullptr;
}

void CViewCutPage::AddRequestsTo(int serial, CPtrArray& packets, CShortArray& lengths) {
  SHORT length = 0;
  BYTE* packet = BuildRequests(nullptr, serial, &length, &packets, &lengths);
  if (!packet) return;
  if (length > 0) {
    packets.Add(packet);
    lengths.Add(length);
  } else {
    delete[] packet;
  }
}

BYTE* CViewCutPage::CollectPageRequests(void** extra, int serial, SHORT* length, CPtrArray*, CPtrArray* packets,
                                        CShortArray* lengths) {
  if (extra) *extra = GetChartStock();
  CPtrArray own;
  CShortArray ownLengths;
  SHORT mainLength = 0;
  BYTE* main = BuildRequests(nullptr, serial, &mainLength, &own, &ownLengths);
  // The linked panel view beside a chart asks with it.
  if (m_pPeerView && m_pPeerView->IsLinkedView() && !IsLinkedView() && ::IsWindow(m_pPeerView->m_hWnd)) {
    m_pPeerView->AddRequestsTo(serial, own, ownLengths);
  }
  // A pane may list the packet it returns as well: it leaves once.
  for (INT_PTR i = own.GetSize() - 1; i >= 0; --i)
    if (own[i] == main) {
      own.RemoveAt(i);
      ownLengths.RemoveAt(i);
    }
  if (!main && own.GetSize() > 0) {
    main = static_cast<BYTE*>(own[0]);
    mainLength = ownLengths[0];
    own.RemoveAt(0);
    ownLengths.RemoveAt(0);
  }
  for (INT_PTR i = 0; i < own.GetSize(); ++i) {
    if (packets && lengths) {
      packets->Add(own[i]);
      lengths->Add(ownLengths[i]);
    } else {
      delete[] static_cast<BYTE*>(own[i]);
    }
  }
  if (length) *length = main ? mainLength : 0;
  return main;
}

CStockInfo* CViewCutPage::GetViewStock() { return GetStock(); }

CStockInfo* CViewCutPage::GetChartStock() {
  CCutBase* page = GetCurrentPane();
  return page ? page->GetStock() : nullptr;
}

void CViewCutPage::CollectShownStocks(CPtrArray& stocks) {
  if (CStockInfo* stock = GetChartStock()) stocks.Add(stock);
}

void CViewCutPage::FullRefresh() {
  if (CPageFrameLink* link = GetPageFrameLink(GetPageFrame())) link->RefreshRequests();
}

void CViewCutPage::Redraw() {
  if (CCutBase* page = GetCurrentPane()) {
    page->OnDelayTimer();
    Invalidate(FALSE);
  } else if (IsTablePage()) {
    if (CPageTable* table = GetPageTable(m_pTableWnd)) table->RefreshTable(-1, -1, 1, 0);
  }
}

BOOL CViewCutPage::IsFrameCurrentView() {
  CPageFrameLink* link = GetPageFrameLink(GetPageFrame());
  return link && link->GetCurrentView() == this;
}

void CViewCutPage::RefreshContent(int a, int b) {
  if (IsTablePage()) {
    if (CPageTable* table = GetPageTable(m_pTableWnd)) table->RefreshTable(1, 0, 1, 0);
  } else if (CCutBase* page = GetCurrentPane()) {
    const BOOL current = IsFrameCurrentView();
    // The pane reads the first argument as its chart host, not as the window.
    page->OnUpdateData(static_cast<CQvViewObj*>(this), current ? (void*)(INT_PTR)a : nullptr, current ? b : 0);
  }
  if (CWnd* tabs = GetTabWindow(); tabs && ::IsWindow(tabs->m_hWnd) && tabs->IsWindowVisible()) tabs->Invalidate();
  if (HasSplitter() && m_pSplitter->IsWindowVisible()) m_pSplitter->Invalidate();
  // A shown data box shows the refreshed values too.
  if (CCutPageBox* box = GetBoxFrame(); box && ::IsWindow(box->m_hWnd) && box->IsWindowVisible()) box->Invalidate();
}

LRESULT CViewCutPage::OnViewMessage102(WPARAM wParam, LPARAM lParam) {
  CCutBase* page = GetCurrentPane();
  return page ? page->ForwardToChildren(wParam, lParam) : -1;
}

LRESULT CViewCutPage::OnViewMessage104(WPARAM, LPARAM) {
  Redraw();
  return 0;
}

LRESULT CViewCutPage::OnViewMessage105(WPARAM, LPARAM) { return GetParentFrame() == GetActivePageFrameWnd() ? 1 : 0; }

LRESULT CViewCutPage::OnCompileDragData(WPARAM wParam, LPARAM lParam) {
  if (wParam == 0x100F) return 0;
  if (lParam == 0) {
    RefreshContent(0, 0);
    return 0;
  }
  CCutBase* page = GetCurrentPane();
  if (!IsFrameCurrentView() || !page) return 0;
  if (wParam == 0x1007) {
    page->ForwardToChildren(0x1000, lParam);
    return 0;
  }
  DragDataRecord record{(int)sizeof(DragDataRecord), 0, lParam, 0};
  page->ForwardToChildren(wParam, (LPARAM)&record);
  return 0;
}

// ---- the page-file record

void CViewCutPage::SerializeFigures(CArchive& ar) {
  SerializeCurrentPane(ar);
  if (ar.IsStoring()) {
    ar << m_nUnitId;
    if (GetPageFileVersion() >= 4) {
      CPageTable* table = IsTablePage() ? GetPageTable(m_pTableWnd) : nullptr;
      ar << (BYTE)(table ? 1 : 0);
      if (table) table->SerializeTable(ar);
    }
    return;
  }
  ar >> m_nUnitId;
  if (GetPageFileVersion() < 4) return;
  BYTE hasTable = 0;
  ar >> hasTable;
  if (!hasTable) return;
  // A table record has no length: without a table to read it the rest of the file cannot be
  // found, so the file is refused rather than misread.
  CPageTable* table = GetPageTable(m_pTableWnd);
  if (!table) AfxThrowArchiveException(CArchiveException::badSchema);
  table->SerializeTable(ar);
}

CWnd* CViewCutPage::LoadFigurePage(CArchive& ar, int keepTarget) {
  CString name;
  ar >> name;
  return RestoreFigurePage(name, keepTarget, nullptr);
}

CWnd* CViewCutPage::RestoreFigurePage(const CString& name, int keepTarget, BOOL* known) {
  CRuntimeClass* viewClass = name.IsEmpty() ? nullptr : FindViewClassByName(name);
  if (known) *known = viewClass != nullptr;
  if (!viewClass) return nullptr;
  if (IsKindOf(viewClass)) {
    OnInitialUpdate();
    StockItemInfo item = *GetItem();
    if (item.category != 0) ChangeStock(&item, 1, 1, 0, 0);
    RecalcLayout(CRect(0, 0, 0, 0), -1);
    return nullptr;
  }
  return CreateHostedPage(viewClass, "未知", keepTarget == 0);
}

void CViewCutPage::ReadSizesFromSplitter() {
  if (!HasSplitter()) return;
  int current = 0, minimum = 0;
  const int ratio = FloatBits(*m_pSplitter->GetSplitRatio());
  if (GetSplitMode() == BOX_ROWS) {
    m_pSplitter->GetRowInfo(0, current, minimum);
    m_aSplitInfo[1] = PackSize(current, minimum);
    m_pSplitter->GetRowInfo(1, current, minimum);
    m_aSplitInfo[3] = PackSize(current, minimum);
    m_pSplitter->GetColumnInfo(0, current, minimum);
    m_aSplitInfo[2] = PackSize(current, minimum);
    m_aSplitInfo[0] = ratio;
  } else if (GetSplitMode() == BOX_COLUMNS) {
    m_pSplitter->GetRowInfo(0, current, minimum);
    m_aSplitInfo[3] = PackSize(current, minimum);
    m_pSplitter->GetColumnInfo(0, current, minimum);
    m_aSplitInfo[0] = PackSize(current, minimum);
    m_pSplitter->GetColumnInfo(1, current, minimum);
    m_aSplitInfo[2] = PackSize(current, minimum);
    m_aSplitInfo[1] = ratio;
  }
}

void CViewCutPage::ApplySizesToSplitter() {
  if (!HasSplitter()) return;
  const int* v = m_aSplitInfo;
  if (GetSplitMode() == BOX_ROWS) {
    m_pSplitter->SetRowInfo(0, CurrentOf(v[1]), MinimumOf(v[1]));
    m_pSplitter->SetRowInfo(1, CurrentOf(v[3]), MinimumOf(v[3]));
    m_pSplitter->SetColumnInfo(0, CurrentOf(v[2]), MinimumOf(v[2]));
    m_pSplitter->SetSplitRatio(BitsFloat(v[0]));
  } else {
    m_pSplitter->SetRowInfo(0, CurrentOf(v[3]), MinimumOf(v[3]));
    m_pSplitter->SetColumnInfo(0, CurrentOf(v[0]), MinimumOf(v[0]));
    m_pSplitter->SetColumnInfo(1, CurrentOf(v[2]), MinimumOf(v[2]));
    m_pSplitter->SetSplitRatio(BitsFloat(v[1]));
  }
}

CViewCutPage* CViewCutPage::CreateBox(int row, int column, CRuntimeClass* boxClass) {
  // An empty context keeps boxes out of the document: its view count is the page file's.
  CCreateContext context;
  if (!m_pSplitter->CreateView(row, column, boxClass, CSize(0, 0), &context)) return nullptr;
  CViewCutPage* box = DYNAMIC_DOWNCAST(CViewCutPage, m_pSplitter->GetPane(row, column));
  if (box) box->OnInitialUpdate();
  return box;
}

BOOL CViewCutPage::MakeBoxes(int mode, CRuntimeClass* boxClass) {
  if ((mode != BOX_ROWS && mode != BOX_COLUMNS) || !m_hWnd) return FALSE;
  if (!boxClass) boxClass = FindViewClassByName("CQvSplitViewBase");
  if (!boxClass) boxClass = RUNTIME_CLASS(CViewCutPage);
  SetSplitMode(mode);
  m_pSplitter = new CQvSplitterWnd;
  const int rows = mode == BOX_ROWS ? 2 : 1;
  const int columns = mode == BOX_ROWS ? 1 : 2;
  if (!m_pSplitter->CreateStatic(this, rows, columns, 0x50000000, 0xE900)) {
    delete m_pSplitter;
    m_pSplitter = nullptr;
    SetSplitMode(BOX_PAGE);
    return FALSE;
  }
  m_pSplitter->SetSplitMode(SPLITMODE_PAGE, nullptr, 0xFFFFFF);
  m_pFirstBox = CreateBox(0, 0, boxClass);
  m_pSecondBox = mode == BOX_ROWS ? CreateBox(1, 0, boxClass) : CreateBox(0, 1, boxClass);
  CRect content;
  GetPageRect(&content);
  if (mode == BOX_ROWS) {
    m_pSplitter->SetRowInfo(0, content.Height() / 2, 0);
    m_pSplitter->SetRowInfo(1, content.Height() / 2, 0);
    m_pSplitter->SetColumnInfo(0, content.Width(), 0);
  } else {
    m_pSplitter->SetColumnInfo(0, content.Width() / 2, 0);
    m_pSplitter->SetColumnInfo(1, content.Width() / 2, 0);
    m_pSplitter->SetRowInfo(0, content.Height(), 0);
  }
  m_pSplitter->MoveWindow(&content, FALSE);
  m_pSplitter->RecalcLayout();
  return TRUE;
}

void CViewCutPage::StoreBoxes(CArchive& ar) {
  ReadSizesFromSplitter();
  ar << m_aSplitInfo[0] << m_aSplitInfo[1] << m_aSplitInfo[2] << m_aSplitInfo[3];
  ar << (WORD)GetUnitIndex();
  // The reader expects both markers after the sizes of every cut box, splitter or not.
  const BOOL live = HasSplitter();
  CViewCutPage* first = live ? m_pFirstBox : nullptr;
  CViewCutPage* second = live ? m_pSecondBox : nullptr;
  ar << (BYTE)(first ? 1 : 0);
  if (first) first->Serialize(ar);
  ar << (BYTE)(second ? 2 : 0);
  if (second) second->Serialize(ar);
}

void CViewCutPage::LoadBoxes(CArchive& ar) {
  ar >> m_aSplitInfo[0] >> m_aSplitInfo[1] >> m_aSplitInfo[2] >> m_aSplitInfo[3];
  WORD index = 0;
  ar >> index;
  SetUnitIndex((SHORT)index);
  const int mode = GetSplitMode();
  int saved[4];
  std::memcpy(saved, m_aSplitInfo, sizeof(saved));
  // A box already cut is rebuilt from the file, so the records after it are read where they are.
  ResetFigures();
  if (!MakeBoxes(mode)) AfxThrowArchiveException(CArchiveException::generic);
  std::memcpy(m_aSplitInfo, saved, sizeof(saved));
  BYTE marker = 0;
  ar >> marker;
  if (marker) {
    if (!m_pFirstBox) AfxThrowArchiveException(CArchiveException::generic);
    m_pFirstBox->Serialize(ar);
  }
  ar >> marker;
  if (marker) {
    if (!m_pSecondBox) AfxThrowArchiveException(CArchiveException::generic);
    m_pSecondBox->Serialize(ar);
  }
  ApplySizesToSplitter();
  RecalcLayout(CRect(0, 0, 0, 0), -1);
}

void CViewCutPage::Serialize(CArchive& ar) {
  BoxDepthGuard depth;
  if (ar.IsStoring()) {
    if (CViewCutPage* source = GetSourceView()) SetItem(source->GetItem());
    SerializeState(ar);
    const int mode = GetSplitMode();
    if (mode == BOX_PAGE) {
      CViewCutPage* source = GetSourceView();
      CString name = (source ? source : this)->GetRuntimeClass()->m_lpszClassName;
      if (!source && name == "CQvSplitViewBase") name.Empty();
      ar << name;
      SerializeFigures(ar);
      ar << (WORD)GetUnitIndex();
    } else if (mode == BOX_ROWS || mode == BOX_COLUMNS) {
      StoreBoxes(ar);
    }
    return;
  }
  SerializeState(ar);
  const int mode = GetSplitMode();
  if (mode == BOX_PAGE) {
    LoadFigurePage(ar, 0);
    SerializeFigures(ar);
    WORD index = 0;
    ar >> index;
    SetUnitIndex((SHORT)index);
  } else if (mode == BOX_ROWS || mode == BOX_COLUMNS) {
    LoadBoxes(ar);
  } else {
    SetSplitMode(BOX_PAGE);
    ResetFigures();
  }
}

void CViewCutPage::AfterPageLoaded(CPtrArray* views) {
  // A page read cut into boxes lists every box again (in the order the page file numbered them):
  // the answers, the request collection and the related units go by that list.
  if (views && HasSplitter()) RebuildViewList(views);
}

CWnd* CViewCutPage::SerializeHostedPage(CArchive& ar) {
  if (ar.IsStoring()) {
    StockItemInfo target = *GetItem();
    if (CStockInfo* stock = GetStock()) target.code = stock->m_code;
    target.Serialize(ar);
    ar << CString(GetRuntimeClass()->m_lpszClassName);
    SerializeFigures(ar);
    ar << (WORD)GetUnitIndex();
    return nullptr;
  }
  StockItemInfo target;
  target.Serialize(ar);
  CString name;
  ar >> name;
  BOOL known = FALSE;
  CViewCutPage* page = DYNAMIC_DOWNCAST(CViewCutPage, RestoreFigurePage(name, 1, &known));
  // A class the program does not know, other than this view's own, leaves a figure part nobody
  // can read: the file is refused rather than read into this view.
  if (!known && name != GetRuntimeClass()->m_lpszClassName) AfxThrowArchiveException(CArchiveException::badClass);
  // The record of this view's own class is its own: its figure part and unit index are read all
  // the same, so that what follows in the archive is read from its place.
  if (page && page != this) {
    page->SetItem(&target);
    page->ChangeStock(&target, 1, 1, 0, 0);
  } else {
    page = this;
  }
  page->SerializeFigures(ar);
  WORD index = 0;
  ar >> index;
  page->SetUnitIndex((SHORT)index);
  return page;
}
