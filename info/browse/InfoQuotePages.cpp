/*
 * Chooses the stock and chart category for the module's chart pages before CViewQuote loads them.
 * Each ChangeStock fills a copy of an item, resolves its code to a known stock where it can and
 * passes the copy to the base class. CViewLittleQuote first asks ModulePageIdOf which page it is,
 * since two page ids fix the stock.
 */
#include "info/browse/InfoQuotePages.h"

#include "chartbase/QvViewObj.h"
#include "info/browse/InfoAdvanceViewBase.h"
#include "info/browse/InfoModule.h"
#include "market/StockFind.h"

namespace {
// Categories of the chart host: a stock's trend, an index's trend.
constexpr int kStockTrend = 96;
constexpr int kIndexTrend = 16;
constexpr int kIndexKLine = 36;
constexpr int kKLine = 105;
}  // namespace

int ModulePageIdOf(CWnd* page) {
  for (CWnd* parent = page ? page->GetParent() : nullptr; parent; parent = parent->GetParent())
    if (auto* pane = DYNAMIC_DOWNCAST(CInfoAdvanceViewBase, parent)) return pane->PageIdOf(page);
  return -1;
}

void MakeModuleKLineItem(StockItemInfo* item, int period) {
  item->category = IsDomesticIndexType(item->code.wMarketType) ? kIndexKLine : kKLine;
  // For example, flags 0x12345678 with period 6 become 0x12005600 | 6 | 0x10000 = 0x12015606.
  item->flags = (item->flags & 0xFF00FF00u) | (DWORD)(period & 0xFF) | 0x10000u;
}

IMPLEMENT_DYNCREATE(CViewLittleQuote, CViewQuote)

SHORT CViewLittleQuote::ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) {
  if (!item) return 0;
  const int pageId = ModulePageIdOf(this);
  StockItemInfo target = *item;
  CStockInfo* stock = nullptr;
  // The index pages always show their own index, whatever stock the module has.
  if (pageId == PAGE_SH_INDEX) stock = FindStock("1A0001", 0x1100, FIND_CODE, FALSE);
  if (pageId == PAGE_SZ_INDEX) stock = FindStock("399001", 0x1200, FIND_CODE, FALSE);
  if (!stock) stock = FindStockByCode(&target.code, FALSE);
  if (!stock) stock = FindStock(GetCodeAt8(&target), 0, FIND_CODE, FALSE);
  // A code that no lookup knows goes to the base class as it came, with the caller's own lookUp
  // and category.
  if (!stock) return CViewQuote::ChangeStock(item, lookUp, notify, extra, forceTrend);
  target.code = stock->m_code;
  target.category = IsDomesticIndexType(stock->m_code.wMarketType) ? kIndexTrend : kStockTrend;
  return CViewQuote::ChangeStock(&target, 1, notify, extra, forceTrend);
}

IMPLEMENT_DYNCREATE(CInfoQuote, CViewQuote)

SHORT CInfoQuote::ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) {
  // Starting from the page's own item means that a null argument loads the stock already shown.
  StockItemInfo target = *GetItem();
  if (item) target.code = item->code;
  if (CStockInfo* stock = FindStockByCode(&target.code, FALSE)) target.code = stock->m_code;
  MakeModuleKLineItem(&target, 6);
  return CViewQuote::ChangeStock(&target, 1, notify, extra, forceTrend);
}
