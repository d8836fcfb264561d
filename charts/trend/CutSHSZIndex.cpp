/*
 * Stacks two index pages in one pane, each a CCutMajorIndexTrend without the leading line, for
 * reference indices looked up by category. The constructor adds both or neither, and RecalcLayout
 * gives each one half of the pane; what the two share is left to CCutIndexGroup.
 */
#include "charts/trend/CutSHSZIndex.h"

#include "chartbase/PaneFactory.h"
#include "chartbase/QvViewObj.h"
#include "market/StockFind.h"

IMPLEMENT_DYNCREATE(CCutSHSZIndex, CCutIndexGroup)

namespace {

// The reference indices of the two markets: the Shanghai composite and the Shenzhen component.
constexpr int kShanghaiCategory = 17;
constexpr int kShenzhenCategory = 27;

}  // namespace

CCutSHSZIndex::CCutSHSZIndex() { SetDisplayName("[大盘-上证深证走势]"); }

CCutSHSZIndex::CCutSHSZIndex(CQvViewObj* host) : CCutIndexGroup(host) {
  SetDisplayName("[大盘-上证深证走势]");
  CStockInfo* shanghai = GetReferenceIndexStock(kShanghaiCategory);
  CStockInfo* shenzhen = GetReferenceIndexStock(kShenzhenCategory);
  // Without either index the page stays empty and asks nothing.
  if (!shanghai || !shenzhen) return;
  for (CStockInfo* stock : {shanghai, shenzhen}) AddIndexPage(new CCutMajorIndexTrend(m_pHost, stock, FALSE));
}

int CCutSHSZIndex::RecalcLayout(const RECT* rect, CQvViewObj* host, int) {
  if (!rect) return 0;
  if (host) m_pHost = host;
  m_rcArea = *rect;
  if (!IsReady()) return 1;
  // An odd row goes to the lower half: for a pane from 0 to 401 the split falls at 200, leaving
  // 200 rows above and 201 below.
  const int middle = rect->top + (rect->bottom - rect->top) / 2;
  const RECT halves[2] = {{rect->left, rect->top, rect->right, middle}, {rect->left, middle, rect->right, rect->bottom}};
  for (int i = 0; i < 2; ++i) m_pages[(size_t)i]->RecalcLayout(&halves[i], m_pHost, 0);
  return 1;
}

// ---- page table

namespace {

CCutBase* CreateDefaultSHSZIndex() { return new CCutSHSZIndex; }
// The stock named in the arguments plays no part, as the constructor finds its own two indices.
CCutBase* CreateSHSZIndex(const PaneCreateArgs& args) { return new CCutSHSZIndex(args.pHost); }

}  // namespace

void RegisterSHSZIndexPage() {
  PaneClassEntry entry;
  entry.createDefault = CreateDefaultSHSZIndex;
  entry.create = CreateSHSZIndex;
  RegisterPaneClass(PANE_SHSZ_INDEX, entry);
}
