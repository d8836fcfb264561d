/*
 * Asks a window what kind it is through a cross cast to its kind link, and adds an error-log line
 * and a market-type test.
 */
#include "pageframe/PageFrameUtil.h"

#include "chartbase/QvViewObj.h"
#include "foundation/RunLog.h"
#include "pageframe/PageFrameLinks.h"


PageViewKind ViewKindOf(const CObject* window) {
  const CViewKindLink* link = dynamic_cast<const CViewKindLink*>(window);
  return link ? link->GetViewKind() : PageViewKind::Other;
}

// Without the null test a null window would count as Other, since ViewKindOf answers Other for
// null.
BOOL IsViewKind(const CObject* window, PageViewKind kind) { return window && ViewKindOf(window) == kind; }

BOOL IsCutPageView(const CObject* window) {
  const CViewKindLink* link = dynamic_cast<const CViewKindLink*>(window);
  return link && link->IsCutPageView();
}

void WritePageFrameError(LPCSTR source, int line, LPCSTR description) {
  WriteErrorReport("Corvanex", source, line, description);
}

BOOL IsDomesticStockMarket(WORD marketType) {
  return marketType >= 0x1000 && marketType <= 0x1FFF && !IsDomesticIndexType(marketType);
}
