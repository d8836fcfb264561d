#include "tabs/TableBaseWndDetail.h"

#include "globals/Messages.h"
#include "grid/reports/GridAnalysis.h"
#include "grid/reports/GridDetail.h"
#include "pages/SuperTitle.h"
#include "pages/ViewFamily.h"
#include "uikit/TevButton.h"
#include "uikit/TevMessageBox.h"

IMPLEMENT_DYNCREATE(CTableBaseWndDetail, CTableBaseWnd)
IMPLEMENT_DYNCREATE(CTableBaseWndReportAnalysis, CTableBaseWnd)

BEGIN_MESSAGE_MAP(CTableBaseWndDetail, CTableBaseWnd)
  ON_REGISTERED_MESSAGE(g_nMsgRButtonUpActiveTab, OnDetailRButtonUp)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CTableBaseWndReportAnalysis, CTableBaseWnd)
  ON_MESSAGE(WM_USER + 10, OnGridMessage)
END_MESSAGE_MAP()

namespace {

constexpr int kSectorReport = 144;
constexpr UINT kF1 = 0x70, kF2 = 0x71;

const char* DetailName(int code) {
  switch (code) {
    case DETAIL_TICKS: return "成交明细";
    case DETAIL_PRICES: return "分价表";
    case DETAIL_MINUTES: return "一分钟成交明细";
    case DETAIL_DAYS: return "日线成交明细";
    case DETAIL_INDEX_MINUTE: return "大盘一分钟成交明细";
    case DETAIL_INDEX_FIVE: return "大盘五分钟成交明细";
    case DETAIL_ORDERS: return "买卖盘明细";
    default: return "";
  }
}

int NormaliseDetail(int code, BOOL index) {
  if (index) {
    if (code == 97 || code == 99 || code == 100) return 102;
    if (code == 98) return 103;
    return code >= 101 && code <= 103 ? code : 102;
  }
  if (code == 100 || code == 102) return 97;
  if (code == 103) return 98;
  return code >= 97 && code <= 104 ? code : 97;
}

}  // namespace

BOOL IsIndexMarket(WORD type) {
  const int kind = type & 0xF;
  return (type & 0xF000) == 0x1000 && (type & 0x0F00) != 0 && (kind == 0 || kind == 0xE);
}

int MapDetailKind(StockItemInfo* item, UINT key) {
  if (!item || item->category == kSectorReport) return 0;
  const BOOL index = IsIndexMarket(item->code.wMarketType);
  const int code = item->category;
  if (code == 36 || code == 101 || code == 105) {
    if (key == kF2) return item->category = index ? 103 : 98, 1;
    if (key == kF1) return item->category = 101, 1;
  } else {
    if (key == kF2) return item->category = index ? 103 : 98, 1;
    if (key == kF1) return item->category = index ? 102 : 97, 1;
  }
  item->category = NormaliseDetail(code, index);
  return 1;
}

CString DetailTitle(StockItemInfo* item) {
  if (!item) return CString();
  if (item->category != kSectorReport) item->category = NormaliseDetail(item->category, IsIndexMarket(item->code.wMarketType));
  if (item->category == DETAIL_DAYS && (item->code.wMarketType == 0x5900 || item->code.wMarketType == 0x5C00))
    item->category = DETAIL_TICKS;
  return DetailName(item->category);
}

// ---- detail bar

CTableBaseWndDetail::CTableBaseWndDetail() {
  m_bShowTabs = 0;
  m_dwGroupFlags = 0;
}

CString CTableBaseWndDetail::GetItemTitle(const StockItemInfo& item) {
  StockItemInfo copy = item;
  return DetailTitle(&copy);
}

ReportTabRecord* CTableBaseWndDetail::SelectOrAddTab(LPCSTR name, const StockItemInfo* item, int* index) {
  ClearTabs(FALSE);
  return CTableBaseWnd::SelectOrAddTab(name, item, index);
}

int CTableBaseWndDetail::ShowDetailItem(const StockItemInfo* item, int, int, int, BOOL show) {
  if (!item) return 0;
  if (show) ShowItem(item, 0, TRUE);
  // The detail grids take no values of their own: having one is the whole answer.
  return LiveReport() ? 1 : 0;
}

IReportTable* CTableBaseWndDetail::CreateOwnerGrid(const StockItemInfo& itemIn) {
  StockItemInfo item = itemIn;
  const CString name = DetailTitle(&item);
  // The page's title bar names the stock and the report: "name[code]-成交明细".
  if (auto* view = dynamic_cast<CViewTitled*>(GetParent()))
    if (CSuperTitle* bar = view->GetTitleBar(); bar && ::IsWindow(bar->m_hWnd)) bar->SetTitle(name, &item.code);
  // A detail report is made for its kind and stock: another of either brings another grid.
  if (LiveReport() && m_nGridCode == item.category && m_bHasTarget &&
      memcmp(&m_target.code, &item.code, sizeof item.code) == 0)
    return m_pReport;
  // The keyboard stays with the report: the grid that held it goes, the new one takes it.
  const HWND focus = ::GetFocus();
  const BOOL focused = focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
  DropGrid("删除表格错误", 961);
  m_nGridCode = item.category;
  IReportTable* grid = nullptr;
  switch (item.category) {
    case DETAIL_TICKS:
    case DETAIL_MINUTES: grid = new CGridTrendDetail; break;
    case DETAIL_PRICES: grid = new CGridSpread; break;
    case DETAIL_DAYS: grid = new CGridTechDetail; break;
    // A major index's minutes: made by its class name, its folder registers it.
    case DETAIL_INDEX_MINUTE:
    case DETAIL_INDEX_FIVE: grid = CreateReportTable("CGridMajorIndexDetail"); break;
    case DETAIL_ORDERS: grid = CreateReportTable("CGridHisBuySellOrder"); break;
    default: return nullptr;  // kinds without a grid here keep the placeholder
  }
  if (!grid || !AdoptGrid(grid)) return nullptr;
  Relayout();
  if (focused) grid->GetTableWnd()->SetFocus();
  return m_pReport;
}

ReportScope CTableBaseWndDetail::ScopeFor(const StockItemInfo& item) {
  ReportScope scope;
  scope.first = item.category;
  // The period of a daily or minute detail; days when none is given.
  scope.kind = (WORD)((item.flags & 0xFF) ? (item.flags & 0xFF) : 6);
  scope.code = item.code;
  scope.name = item.GetName();
  return scope;
}

UINT CTableBaseWndDetail::CompanionKey(int code, WORD market, CString* text) {
  const BOOL index = IsIndexMarket(market);
  const char* entry = nullptr;
  UINT key = 0;
  switch (code) {
    case DETAIL_TICKS:
    case DETAIL_MINUTES: entry = "分价表", key = kF2; break;
    case DETAIL_PRICES: entry = "成交明细", key = kF1; break;
    case DETAIL_DAYS: entry = index ? "大盘五分钟成交明细" : "分价表", key = kF2; break;
    case DETAIL_INDEX_MINUTE: entry = "大盘五分钟成交明细", key = kF2; break;
    case DETAIL_INDEX_FIVE: entry = "大盘一分钟成交明细", key = kF1; break;
    default: return 0;
  }
  if (text) *text = entry;
  return key;
}

LRESULT CTableBaseWndDetail::OnDetailRButtonUp(WPARAM wParam, LPARAM lParam) {
  OnTabRButtonUp(wParam, lParam);
  ReportTabRecord* record = GetRecordOfTab(m_tabs.GetCurSel());
  CWnd* parent = GetParent();
  if (!record || !parent || !::IsWindow(parent->m_hWnd)) return 0;
  CString text;
  const UINT key = CompanionKey(record->item.category, record->item.code.wMarketType, &text);
  if (!key) return 0;
  CTevMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, key, text);
  CPoint at;
  GetCursorPos(&at);
  const int chosen = menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_RETURNCMD, at.x, at.y, this);
  if (chosen > 0) parent->SendMessage(WM_KEYDOWN, (WPARAM)chosen, 0);
  return 0;
}

// ---- analysis bar

namespace {

CString AnalysisName(const StockItemInfo& item) {
  switch (item.category) {
    case 134: return "指标排列分析";
    case 135: return "强弱报表分析";
    case 136: {
      int kind = 0;
      memcpy(&kind, &item.code, 4);
      switch (kind) {
        case 29913: return "区间分析-涨跌幅度";
        case 29914: return "区间分析-换手率排名";
        case 29915: return "区间分析-量比幅度";
        case 29916: return "区间分析-震荡幅度";
        default: return "阶段排序";
      }
    }
    case 137: return "条件选股结果";
    case 144: return "热门板块分析";
    default: return CString();
  }
}

}  // namespace

LPCSTR HistoryWarningTopic(int code) {
  switch (code) {
    case 134: return "指标排序报价分析";
    case 135: return "强弱排序报价分析";
    case 136: return "阶段排序报价分析";
    default: return nullptr;
  }
}

CTableBaseWndReportAnalysis::CTableBaseWndReportAnalysis() { m_dwGroupFlags = 97; }

CString CTableBaseWndReportAnalysis::GetItemTitle(const StockItemInfo& item) { return AnalysisName(item); }

ReportTabRecord* CTableBaseWndReportAnalysis::SelectOrAddTab(LPCSTR name, const StockItemInfo* item, int* index) {
  ClearTabs(FALSE);
  // An analysis kind shown once takes the group tabs away for good.
  if (item && ((item->category >= 134 && item->category <= 137) || item->category == 144)) m_dwGroupFlags = 0;
  m_tabs.AddGroupTabs(m_dwGroupFlags, nullptr);
  return CTableBaseWnd::SelectOrAddTab(name, item, index);
}

IReportTable* CTableBaseWndReportAnalysis::CreateOwnerGrid(const StockItemInfo& item) {
  if (LiveReport() && m_nGridCode == item.category) return m_pReport;
  // A grid whose calculation cannot be stopped refuses to close: everything stays as it was.
  if (!DropGrid("关闭报表错误", 147)) return nullptr;
  m_nGridCode = item.category;
  // The sector report is made by its class name: its folder registers it.
  IReportTable* grid = item.category == 134   ? new CGridTechSortResult
                       : item.category == 144 ? CreateReportTable("CGridBlockReport")
                       : item.category == 135 ? CreateReportTable("CGridIntensityReport")
                       : item.category == 136 ? CreateReportTable("CGridPhaseReport")
                                              : nullptr;
  if (!grid) return nullptr;  // the other analysis grids are not part of this terminal yet
  if (!AdoptGrid(grid)) return nullptr;
  // The page's title strip starts from this report: its name and range, no dates or status yet.
  auto* analysis = dynamic_cast<CGridReportAnalysisBase*>(grid);
  if (auto* view = dynamic_cast<CViewTitled*>(GetParent()); view && analysis)
    if (CSuperTitle* bar = view->GetTitleBar(); bar && ::IsWindow(bar->m_hWnd)) {
      bar->SetItemText(IDC_TITLE_TIP2, "");
      bar->SetItemText(IDC_TITLE_TIP3, "");
      bar->SetItemText(10058, AnalysisName(item));
      bar->SetItemText(IDC_TITLE_TIP1, analysis->GetRangeText());
      analysis->ShowStatusText();
    }
  Relayout();
  // Results over a range of days are only as good as the days on disk.
  if (LPCSTR topic = HistoryWarningTopic(item.category))
    TevMessageBox(m_hWnd,
                  "为保证计算结果的正确，请确保历史数据的完整。\n如无完整历史数据，则先用数据下载功能下载历史数据!",
                  "提示", MB_ICONEXCLAMATION | TMB_CHECK_NOTIFY, 0, FALSE, topic);
  return LiveReport();
}

ReportScope CTableBaseWndReportAnalysis::ScopeFor(const StockItemInfo& item) {
  ReportScope scope = CTableBaseWnd::ScopeFor(item);
  scope.first = item.category;
  return scope;
}

LRESULT CTableBaseWndReportAnalysis::OnGridMessage(WPARAM wParam, LPARAM lParam) {
  CWnd* grid = GetTableGrid();
  return grid ? grid->SendMessage(WM_USER + 10, wParam, lParam) : 0;
}
