#include "charts/trend/CutMulIndex.h"

#include <algorithm>
#include <cstring>

#include "chartbase/PaneFactory.h"
#include "chartbase/QvViewObj.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "market/StockList.h"

IMPLEMENT_DYNCREATE(CCutMulIndex, CCutIndexGroup)

namespace {

// The classified indices start after the market's composite and its two share-class indices.
constexpr int kFirstClassified = 3;
// A list entry that is no classified index of its own.
constexpr char kLeftOut[] = "2D01";

// One index of the page: its line alone, titled with its name.
class CMulIndexPane : public CCutMajorIndexTrend {
 public:
  CMulIndexPane(CQvViewObj* host, CStockInfo* stock) : CCutMajorIndexTrend(host, stock, FALSE) {
    SetSubFigureType(TREND_SUB_NONE, FALSE);
  }
  int OnLButtonDblClk(UINT, int, int, CWnd*) override { return 0; }

 protected:
  void BuildTitleTabs(std::vector<TitleTab>& tabs) const override {
    tabs.push_back({m_pStock ? m_pStock->GetName() : CString(), TrendColour(6, RGB(255, 255, 0))});
  }
};

BOOL IsLeftOut(const CStockInfo* stock) {
  const CString code = CString(stock->m_code.szCode, (int)strnlen(stock->m_code.szCode, sizeof stock->m_code.szCode)).Trim();
  return code.CompareNoCase(kLeftOut) == 0;
}

}  // namespace

CCutMulIndex::CCutMulIndex() { SetDisplayName("[大盘-分类指数走势]"); }

CCutMulIndex::CCutMulIndex(CQvViewObj* host, CStockInfo* stock) : CCutIndexGroup(host) {
  SetDisplayName("[大盘-分类指数走势]");
  if (!stock) return;
  const WORD type = stock->m_code.wMarketType;
  CStockList* list = GetMarketList((WORD)(type & 0xFFF0));
  if (!list) return;
  const int first = GetStockTypeFirstIndex(type);
  for (int i = std::max(0, first) + kFirstClassified; i < list->GetCount() && GetIndexCount() < kIndices; ++i) {
    CStockInfo* entry = list->GetStock(i);
    if (!entry || entry->GetName().Trim().IsEmpty() || IsLeftOut(entry)) continue;
    AddIndexPage(new CMulIndexPane(m_pHost, entry));
  }
}

int CCutMulIndex::RecalcLayout(const RECT* rect, CQvViewObj* host, int) {
  if (!rect) return 0;
  if (host) m_pHost = host;
  m_rcArea = *rect;
  const int w = (rect->right - rect->left) / 3, h = (rect->bottom - rect->top) / 2;
  for (int i = 0; i < GetIndexCount(); ++i) {
    const int row = i / 3, column = i % 3;
    RECT r{rect->left + column * w, rect->top + row * h, rect->left + (column + 1) * w, rect->top + (row + 1) * h};
    // The last column and row take what the division left.
    if (column == 2) r.right = rect->right;
    if (row == 1) r.bottom = rect->bottom;
    m_pages[(size_t)i]->RecalcLayout(&r, m_pHost, 0);
  }
  return 1;
}

// ---- page table

namespace {

CCutBase* CreateDefaultMulIndex() { return new CCutMulIndex; }

CCutBase* CreateMulIndex(const PaneCreateArgs& args) {
  // The market of the page's category (Shanghai 24, Shenzhen 33) whatever the item named before.
  CStockInfo* reference = GetReferenceIndexStock(args.nCategory);
  return new CCutMulIndex(args.pHost, reference ? reference : args.pStock);
}

}  // namespace

void RegisterMulIndexPage() {
  PaneClassEntry entry;
  entry.createDefault = CreateDefaultMulIndex;
  entry.create = CreateMulIndex;
  RegisterPaneClass(PANE_MUL_INDEX, entry);
}
