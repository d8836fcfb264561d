#include "charts/trend/CutMulIndex.h"

#include <algorithm>
#include <cstdlib>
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

  // The legend: the index's name, then its last value and its distance from the previous close
  // in the colour of its rise or fall (the name alone before any minute came).
  int DrawTitleLegend(CDC* dc, CDrawTStockTrend* figure, int x) override {
    if (!dc || !figure || !m_pStock) return x;
    RECT area;
    figure->GetArea(&area);
    dc->SetBkMode(TRANSPARENT);
    const CString name = m_pStock->GetName();
    dc->SetTextColor(TrendColour(6, RGB(255, 255, 0)));
    dc->TextOut(x, area.top + 3, name, name.GetLength());
    x += dc->GetTextExtent(name).cx + 8;
    const CString values = GetLegendValues();
    if (values.IsEmpty()) return x;
    const int last = m_series.Points()[m_series.Count() - 1].Value, p = m_stock.prevClose;
    dc->SetTextColor(last < p ? TrendColour(10, RGB(0, 230, 0)) : last == p ? TrendColour(11, RGB(255, 255, 255))
                                                                             : TrendColour(9, RGB(255, 60, 60)));
    dc->TextOut(x, area.top + 3, values, values.GetLength());
    return x + dc->GetTextExtent(values).cx;
  }
  // "last  change" of the legend; empty without minutes.
  CString GetLegendValues() const {
    if (m_series.Count() < 1 || !m_series.Points()) return CString();
    const long long last = m_series.Points()[m_series.Count() - 1].Value, p = m_stock.prevClose;
    CString text;
    text.Format("%.2f  %.2f", last * 0.001, std::llabs(last - p) * 0.001);
    return text;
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

CString CCutMulIndex::GetLegendValues(int i) const {
  const auto* pane = dynamic_cast<const CMulIndexPane*>(GetIndexPage(i));
  return pane ? pane->GetLegendValues() : CString();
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
