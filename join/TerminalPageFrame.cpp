#include "join/TerminalPageFrame.h"

#include "app/DlgToolBarBase.h"
#include "info/service/ServiceHub.h"
#include "app/MainFrm.h"
#include "tabs/SectorMenus.h"
#include "tabs/TableBaseWnd.h"
#include "join/RightPanelBar.h"
#include "join/SectorAlarmHost.h"
#include "tabs/ViewNewSplit.h"
#include "join/TerminalJoin.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "companions/RecvSend/CommNotice.h"
#include "chartbase/RequestBatch.h"
#include "charts/kline/CutTechAnalysis.h"
#include "market/StockFind.h"
#include "pageframe/FrameKeys.h"
#include "pages/CutPageBox.h"
#include "pages/ViewCutPage.h"
#include "resources/Resource.h"

IMPLEMENT_DYNCREATE(CTerminalPageFrame, CChildFrame)

BEGIN_MESSAGE_MAP(CTerminalPageFrame, CChildFrame)
  ON_WM_MDIACTIVATE()
  ON_UPDATE_COMMAND_UI(ID_RANKING_ITEMS_FIRST, ShowRankingMenuFor)
END_MESSAGE_MAP()

void CTerminalPageFrame::ShowRankingMenuFor(CCmdUI* ui) {
  // Only a menu is filled in place; the item of a tool bar has nothing to hold the rankings.
  if (ui && ui->m_pMenu && !ui->m_pSubMenu) ShowRankingMenu(0, 0, this, ui);
}

namespace {

struct OneWordTarget {
  int category;
};

constexpr int kTargetShanghaiA = 26203;
constexpr int kTargetTechPage = 30013;
constexpr UINT kCommandTechPage = 30012;  // 技术分析 F5
constexpr UINT kCommandBack = 30009;      // 返回 Esc
constexpr UINT kCommandCrossHair = 29801; // 十字光标
constexpr DWORD kSwitchCrossHair = 0x200;
constexpr WORD kPageRightBar = 4096;

CViewCutPage* PageViewOf(CQvChildFrame* frame) { return DYNAMIC_DOWNCAST(CViewCutPage, frame->GetCutPageView()); }

CCutTechAnalysis* KLinePaneOf(CViewCutPage* view) {
  return view ? dynamic_cast<CCutTechAnalysis*>(view->GetCurrentPane()) : nullptr;
}

// A chart the technical page shows on a stock (its K-line or its intraday chart), null for none.
CCutBase* StockChartOf(CViewCutPage* view) {
  CCutBase* pane = view ? view->GetCurrentPane() : nullptr;
  return pane && pane->GetStock() ? pane : nullptr;
}

// The view a chart command is for: the frame's active view, which a click on a view makes it (so
// a pane of a several-stocks page takes the command of the menu it showed), else the page view.
CViewCutPage* ChartViewOf(CQvChildFrame* frame) {
  auto* active = DYNAMIC_DOWNCAST(CViewCutPage, frame->GetActiveView());
  if (active && ::IsWindow(active->m_hWnd) && KLinePaneOf(active)) return active;
  return PageViewOf(frame);
}

}  // namespace

int KLinePeriodOfCommand(UINT id) {
  static const int kPeriods[] = {KPERIOD_MIN1, KPERIOD_MIN5,  KPERIOD_MIN15, KPERIOD_MIN30,
                                 KPERIOD_MIN60, KPERIOD_DAY, KPERIOD_WEEK, KPERIOD_MONTH};
  return id >= 29844 && id <= 29851 ? kPeriods[id - 29844] : 0;
}

CTerminalPageFrame::CTerminalPageFrame() = default;
CTerminalPageFrame::~CTerminalPageFrame() {
  // The box's window went with the frame's children.
  delete m_pBox;
}

int CTerminalPageFrame::NotifyPageBar(int kind, CStockInfo* entry) {
  auto* bar = dynamic_cast<CDlgToolBarBase*>(GetPageBar(kPageRightBar));
  if (!bar || !::IsWindow(bar->m_hWnd)) return 0;
  const CodeInfo* code = entry ? &entry->m_code : nullptr;
  bar->OnPageKindChanged(2, kind, code);
  bar->OnPageChanged(code ? code->wMarketType : 0, code);
  return 1;
}

void CTerminalPageFrame::ShowPageRightBar(BOOL show, int) {
  // A page with a right bar of its own has had it told through its right column.
  if (GetPageBar(kPageRightBar)) return;
  terminal::ShowRightBarOfPage(this, show);
}

CCutPageBox* CTerminalPageFrame::GetCutPageBox() {
  if (m_pBox && ::IsWindow(m_pBox->m_hWnd)) return m_pBox;
  if (!::IsWindow(m_hWnd)) return nullptr;
  delete m_pBox;
  m_pBox = new CCutPageBox(nullptr, TRUE);
  if (!m_pBox->Create(this, this)) {
    delete m_pBox;
    m_pBox = nullptr;
  } else {
    // Sizing shows the new box; it stays hidden until a view gives it values.
    m_pBox->Show(FALSE);
  }
  return m_pBox;
}

void CTerminalPageFrame::SyncViewPanel(CView* view, int flag) {
  auto* page = DYNAMIC_DOWNCAST(CViewCutPage, view ? view : GetCutPageView());
  if (!page || !::IsWindow(page->m_hWnd)) return;
  page->SyncPeerPanel(page->GetPageKind(), nullptr, flag, page);
}

void CTerminalPageFrame::SetPageDescriptor(const PageSetting* page, int registerOpen) {
  if (!page) return;
  if (page != &m_page) m_page.CopyFrom(*page);
  PageFrameDescriptor descriptor;
  descriptor.strName = m_page.m_strName;
  descriptor.nPageId = m_page.m_nPageId;
  descriptor.nMenuId = m_page.m_nMenuId;
  descriptor.nMainMenuId = m_page.m_nMainMenuId;
  descriptor.nToolbarId = m_page.m_nToolbarId;
  descriptor.strGroup.Format("%d", m_page.m_nGroup);
  CQvChildFrame::SetPageDescriptor(&descriptor, registerOpen && !m_page.m_strName.IsEmpty());
  if (!::IsWindow(m_hWnd)) return;
  UpdatePageTitle();
  // A technical page opened by name without a stock would be an empty page: once the opening is
  // done it takes the current stock.
  if (m_page.m_nPageId == -1 && !StockChartOf(PageViewOf(this))) PostMessage(WM_COMMAND, kCommandTechPage, 1);
}

void CTerminalPageFrame::UpdatePageTitle() {
  const CString name = GetShownPageName();
  if (!name.IsEmpty()) SetTitle("[" + name + "]");
  if (::IsWindow(m_hWnd)) OnUpdateFrameTitle(TRUE);
}

CString CTerminalPageFrame::GetShownPageName() {
  CString name = m_page.m_strName;
  if (m_page.m_nPageId != -1 || !::IsWindow(m_hWnd)) return name;
  // The charts name themselves in brackets ("[分时走势]").
  if (CCutBase* chart = StockChartOf(PageViewOf(this))) {
    CString shown = chart->GetDisplayName();
    if (shown.GetLength() > 2 && shown[0] == '[' && shown[shown.GetLength() - 1] == ']')
      name = shown.Mid(1, shown.GetLength() - 2);
  }
  return name;
}

CPtrArray* CTerminalPageFrame::GetPageViews() {
  if (GetViewList().GetSize() > 0) return const_cast<CPtrArray*>(&GetViewList());
  m_singleViewList.RemoveAll();
  if (CView* view = GetCutPageView()) m_singleViewList.Add(view);
  return &m_singleViewList;
}

void CTerminalPageFrame::RefreshRequests() {
  // The view may show another chart now (F5, 分时走势): the title follows it.
  if (m_page.m_nPageId == -1 && GetTitle() != "[" + GetShownPageName() + "]") {
    UpdatePageTitle();
    if (CMainFrame* main = GetMainFrame()) main->RedrawCaption(this, nullptr);
  }
  if (!IsPageLoadingGuardSet()) return;
  const int serial = (BYTE)NextRequestSerial(1);
  CPtrArray receivers, packets;
  CShortArray lengths;
  if (GetPageStyle() == PAGE_STYLE_TABSPLIT) {
    CollectRequests(&receivers, serial, &packets, &lengths);
  } else if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(GetCutPageView())) {
    void* extra = nullptr;
    SHORT length = 0;
    BYTE* main = link->CollectPageRequests(&extra, serial, &length, &receivers, &packets, &lengths);
    if (main && length > 0) {
      packets.InsertAt(0, main);
      lengths.InsertAt(0, length);
    } else {
      delete[] main;
    }
    if (extra) receivers.Add(extra);
  }
  // The stocks the page shows go with its requests: their quotes are pushed while it shows them.
  if (packets.GetSize() > 0) SendRequestBatch(serial, &packets, &lengths, &receivers, 1, this);
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
}

int CTerminalPageFrame::IsFromLocalLink(const CommNotice* notice) {
  return notice && IsLocalDiskSender(notice->nSender) ? 1 : 0;
}

int CTerminalPageFrame::RefreshView(void*, int) {
  RefreshRequests();
  return 1;
}

void CTerminalPageFrame::SetPageTarget(const void* target, int, int, INT_PTR) {
  if (!target) return;
  const int category = static_cast<const OneWordTarget*>(target)->category;
  CViewCutPage* view = PageViewOf(this);
  if (!view) return;
  if (category == kTargetShanghaiA) {
    if (m_page.m_strName.IsEmpty()) {
      m_page.m_strName = "动态显示牌";
      m_page.m_nPageId = 26201;
      SetPageDescriptor(&m_page, 1);
    }
    StockItemInfo item;
    item.category = 130;
    item.flags = 0x8100;
    item.code.wMarketType = 0x1101;
    // The chart host's stock change shows charts only: a report target goes to the page's table.
    view->SetItem(&item);
    view->ShowMainReport(0);
    view->RecalcLayout(CRect(0, 0, 0, 0), -1);
  } else if (category == kTargetTechPage) {
    if (m_page.m_strName.IsEmpty()) {
      m_page.m_strName = "技术分析";
      m_page.m_nPageId = -1;
      SetPageDescriptor(&m_page, 1);
    }
    if (!StockChartOf(view)) PostMessage(WM_COMMAND, kCommandTechPage, 1);
  }
}

CString CTerminalPageFrame::GetListedName(const CString& registered) {
  if (!registered.IsEmpty()) return registered;
  CViewCutPage* view = PageViewOf(this);
  const CString shown = view ? view->GetTableState() : CString();
  return shown.IsEmpty() ? GetTitle() : shown;
}

BOOL CTerminalPageFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* context) {
  if (!CChildFrame::OnCreateClient(lpcs, context)) return FALSE;
  // The broker service's end of the answers lives once there is a page frame to hear them.
  EnsureServiceHub();
  if (!GetSingleView())
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
      if (auto* view = DYNAMIC_DOWNCAST(CViewCutPage, child)) {
        AttachViewToDocument(view, FALSE);
        break;
      }
  return TRUE;
}

// ---- the split page frame

IMPLEMENT_DYNCREATE(CChildFrameSplit, CTerminalPageFrame)

BEGIN_MESSAGE_MAP(CChildFrameSplit, CTerminalPageFrame)
  ON_WM_PAINT()
  ON_WM_RBUTTONDOWN()
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

CChildFrameSplit::~CChildFrameSplit() { delete m_pInertView; }

BOOL CChildFrameSplit::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* context) {
  if (!CTerminalPageFrame::OnCreateClient(lpcs, context)) return FALSE;
  for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
    if (child->IsKindOf(RUNTIME_CLASS(CViewNewSplit))) m_pInertView = static_cast<CView*>(child);
  return TRUE;
}

// Paints nothing, but through BeginPaint: that also serves the frame's pending caption paint,
// which a bare ValidateRect leaves due, so WM_PAINT came back without end.
void CChildFrameSplit::OnPaint() { CPaintDC dc(this); }

BOOL CTerminalPageFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  CViewCutPage* view = PageViewOf(this);
  if (id == kCommandTechPage) {
    if (lParam == 1 && StockChartOf(view)) return TRUE;  // the page got its stock meanwhile
    CTableBaseWnd* table = view ? DYNAMIC_DOWNCAST(CTableBaseWnd, view->GetTableWnd()) : nullptr;
    terminal::OpenStockKLinePage(table ? table->GetFocusStock() : nullptr);
    return TRUE;
  }
  if (id == ID_DAYS_TODAY && (lParam == 27 || (lParam >= 57 && lParam <= 59))) {
    // The cost distribution strip's buttons carry their key (Esc: the settings; 57-59: the colour
    // sets) where a control would carry its window.
    ExecuteCommand(id, (void*)lParam);
    return TRUE;
  }
  if (id == kCommandBack) {
    // A chart page goes back to the page it was opened from (the report keeps its row).
    terminal::ActivatePreviousPage();
    return TRUE;
  }
  if (id == ID_TREND_CHART && view && view->IsTablePage()) {
    // 分时走势 over a report opens the row bar's stock on the intraday page, as F5 does.
    CTableBaseWnd* table = DYNAMIC_DOWNCAST(CTableBaseWnd, view->GetTableWnd());
    if (terminal::OpenStockTrendChart(table ? table->GetFocusStock() : nullptr)) return TRUE;
  }
  if (const int period = KLinePeriodOfCommand(id)) {
    CViewCutPage* chartView = ChartViewOf(this);
    if (CCutTechAnalysis* pane = KLinePaneOf(chartView)) {
      pane->ChangePeriod(period);
      chartView->Invalidate(FALSE);
      RefreshRequests();
      return TRUE;
    }
    // A page without a K-line chart (a report, the intraday page) shows the period on the
    // technical-analysis page, switched to its current stock first: the row bar's on a report.
    CTableBaseWnd* table = view ? DYNAMIC_DOWNCAST(CTableBaseWnd, view->GetTableWnd()) : nullptr;
    CStockInfo* stock = table ? table->GetFocusStock() : nullptr;
    if (!stock && view) stock = view->GetStock();
    if (terminal::OpenStockKLinePage(stock, period)) return TRUE;
  }
  return CChildFrame::OnCommand(wParam, lParam);
}

BOOL CTerminalPageFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (id == ID_SECTOR_INDEX_SETTINGS && !info) {
    if (code == (int)CN_UPDATE_COMMAND_UI) static_cast<CCmdUI*>(extra)->Enable(TRUE);
    if (code == CN_COMMAND) terminal::RunSectorIndexSettings(this);
    return code == (int)CN_UPDATE_COMMAND_UI || code == CN_COMMAND;
  }
  const BOOL handled = CChildFrame::OnCmdMsg(id, code, extra, info);
  if (handled && code == CN_COMMAND && !info && id == kCommandCrossHair) SyncCrossHair();
  // The right bar shows a stock's information: over a page without a stock page (a report) the
  // switch would show nothing, so it is grayed there.
  if (handled && code == (int)CN_UPDATE_COMMAND_UI && !info && id == ID_RIGHT_BAR && PageViewOf(this) &&
      !terminal::PageTakesRightPanel(PageViewOf(this)))
    static_cast<CCmdUI*>(extra)->Enable(FALSE);
  return handled;
}

void CTerminalPageFrame::SyncCrossHair() {
  CViewCutPage* view = PageViewOf(this);
  CCutTechAnalysis* pane = KLinePaneOf(view);
  if (!pane) return;
  const BOOL wanted = GetPublicData()->TestSwitch(kSwitchCrossHair);
  if (wanted == pane->IsCrossHairOn()) return;
  // The arrow key shows the cross-hair on the last bar in view, Esc puts it away.
  pane->OnKeyDown(wanted ? VK_RIGHT : VK_ESCAPE, 1, 0, view);
  view->Invalidate(FALSE);
}

void CTerminalPageFrame::OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated) {
  CChildFrame::OnMDIActivate(activate, activated, deactivated);
  if (activate)
    terminal::NotePageActivated(m_hWnd);
  else
    terminal::NotePageLeft(this);
}

BOOL CTerminalPageFrame::PreTranslateMessage(MSG* msg) {
  // Characters typed over a report go to the keyboard wizard of the page, not into the grid.
  if (msg->message == WM_CHAR) {
    CViewCutPage* view = PageViewOf(this);
    CPageTable* table = view && view->IsTablePage() ? GetPageTable(view->GetTableWnd()) : nullptr;
    CWnd* grid = table ? table->GetTableGrid() : nullptr;
    if (grid && msg->hwnd == grid->m_hWnd && !WizardTextOfFrameChar((UINT)msg->wParam).IsEmpty() &&
        msg->wParam >= 0x20 && msg->wParam < 0x7F) {
      SendMessage(WM_CHAR, msg->wParam, msg->lParam);
      return TRUE;
    }
  }
  // Esc on a chart page leaves it for the page before it, once the chart has no use for the key
  // (the cross-hair takes it first). Report pages give Esc to their grid.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    CViewCutPage* view = PageViewOf(this);
    CCutBase* pane = view && !view->IsTablePage() ? StockChartOf(view) : nullptr;
    if (pane) {
      // A shown cursor (and its cross-hair) is put away first; the next Esc leaves the page.
      if (pane->GetCursorBar() >= 0)
        view->HandleViewKey(VK_ESCAPE, 1, 0);
      else
        SendMessage(WM_COMMAND, kCommandBack, 0);
      return TRUE;
    }
    // Other pages (information, rankings) go back along the same road, not to the next window.
    if (view && !view->IsTablePage()) {
      SendMessage(WM_COMMAND, kCommandBack, 0);
      return TRUE;
    }
  }
  // Period keys reach the page's K-line pane, which asks for the new period's bars.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_F8) {
    CViewCutPage* view = PageViewOf(this);
    if (CCutTechAnalysis* pane = KLinePaneOf(view)) {
      pane->HandleKey(VK_F8, 0, 0);
      view->Invalidate(FALSE);
      RefreshRequests();
      return TRUE;
    }
  }
  return CChildFrame::PreTranslateMessage(msg);
}
