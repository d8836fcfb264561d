// What the page frame's page commands ask of the page view: the page target, the period, the
// current stock, going back and the price adjustment.
#include "chartbase/MainDataObject.h"
#include "foundation/CodeInfo.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "pages/ChartPageOps.h"
#include "pages/PageFrameLink.h"
#include "pages/ViewCutPage.h"
#include "pages/PageTable.h"

int CViewCutPage::GetPageType() { return (int)GetItem()->category; }

int CViewCutPage::GetPeriodIndex() {
  PageLayerServices& services = GetPageLayerServices();
  if (CCutBase* pane = GetCurrentPane(); pane && services.panePeriod)
    if (const int period = services.panePeriod(pane)) return period;
  return GetPeriod();
}

void CViewCutPage::HostBack(int steps) { GoBack(steps); }

void CViewCutPage::ReloadExRights(BOOL on) {
  CCutBase* pane = GetCurrentPane();
  PageLayerServices& services = GetPageLayerServices();
  if (!pane || !services.reloadPaneExRights) return;
  services.reloadPaneExRights(pane, on);
  Invalidate(FALSE);
}

void CViewCutPage::OpenReportItem(const StockItemInfo& target, int templateId, int refresh) {
  StockItemInfo copy = target;
  // The multi-stock page shows a ranking target in its ranking grids.
  if (templateId == 29856)
    OpenSpecialReport(&copy);
  else
    OpenReportItem(&copy, templateId, refresh);
}

int CViewCutPage::TakeScopeCode(const CodeInfo& code) {
  if (!FindStockInfo(&code, 0)) return 0;
  StockItemInfo copy = *GetItem();
  copy.code = code;
  if (IsTablePage()) {
    if (!IsKindOfClassName(this, "CViewDetail")) return 0;
    OpenReportItem(&copy, 26023, 1);
    return 1;
  }
  // A chart in a split page's unit shows the code in its own kind and period (an Enter after it
  // would switch the chart's kind).
  if (!IsSplitPart() || !copy.category) return 0;
  ChangeStock(&copy, 1, 1, 0, 0);
  RecalcLayout(CRect(0, 0, 0, 0), -1);
  Invalidate(FALSE);
  return 2;
}

CWnd* CViewCutPage::GetGridWindow() {
  CPageTable* table = GetPageTable(GetTableWnd());
  return table ? table->GetTableGrid() : nullptr;
}

BOOL CViewCutPage::GetCurrentCode(CodeInfo& code) {
  CStockInfo* stock = IsTablePage() ? GetTableStock() : nullptr;
  if (!stock) stock = GetStock();
  if (stock) {
    code = stock->m_code;
    return TRUE;
  }
  const StockItemInfo* target = GetItem();
  if (!target->code.wMarketType) return FALSE;
  code = target->code;
  return TRUE;
}

BOOL CViewCutPage::OverlayStock(const CodeInfo& code) {
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  if (!stock || !GetCurrentPane()) return FALSE;
  // The same road as a stock dropped on the page.
  FigureMessage message{13, this, stock, nullptr};
  return SendMessage(WM_USER + 101, 0x20000, (LPARAM)&message) != 0;
}

BOOL CViewCutPage::HasCurrentStock() {
  CodeInfo code{};
  return GetCurrentCode(code);
}

DWORD CViewCutPage::GetTargetFlags() { return GetItem()->flags; }
