/*
 * Adds a third series to the index page and shows it under the index line and the volumes. The
 * kind, set from the category at construction, decides the request type, the figure and the title
 * tab. Answers fill the per-minute series through TakeIndexSeries and pushes extend them through
 * TakeRealtimePush; FeedThirdFigure then hands them to the figure. ADL and long/short values live
 * in vectors here, sized to the capacity of m_series, while the buy and sell forces live in
 * m_series itself.
 */
#include "charts/trend/CutMajorIndexADLBBI.h"

#include <algorithm>
#include <cstring>

#include "charts/trend/DrawTSubFigures.h"
#include "charts/trend/DrawTVolume.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/PaneFactory.h"
#include "chartbase/QvViewObj.h"
#include "market/MarketType.h"
#include "market/Records.h"
#include "market/StockFind.h"

IMPLEMENT_DYNCREATE(CCutMajorIndexADLBBI, CCutMajorIndexTrend)

namespace {

// Fields of an index's pushed record beyond the common ones.
constexpr int kRecordBuyForce = 64, kRecordSellForce = 68, kRecordADL = 92;
// Item fields of the answers: 0x0704 ADL at +8; 0x0705 rises and falls at +10, +12; 0x0706
// buy and sell force at +8, +12.
constexpr int kItemADL = 8, kItemRises = 10, kItemFalls = 12, kItemBuy = 8, kItemSell = 12;

SHORT ReadShort(const BYTE* p) {
  SHORT v;
  memcpy(&v, p, 2);
  return v;
}

}  // namespace

// Only the low 16 bits count: 0x10016 is taken as 22 and gives KIND_LONG_SHORT.
int CCutMajorIndexADLBBI::KindOfCategory(int category) {
  switch (category & 0xFFFF) {
    case 21: case 30: return KIND_ADL;
    case 22: case 31: return KIND_LONG_SHORT;
    case 23: case 32: return KIND_BUY_SELL;
    default: return KIND_NONE;
  }
}

CCutMajorIndexADLBBI::CCutMajorIndexADLBBI() { SetDisplayName("[大盘-分时走势]"); }

CCutMajorIndexADLBBI::CCutMajorIndexADLBBI(CQvViewObj* host, CStockInfo* stock, int category)
    : CCutMajorIndexTrend(host, nullptr, FALSE) {
  m_nKind = KindOfCategory(category);
  // Only these two kinds need a figure of their own; the buy/sell kind shows m_pForce of the base
  // page.
  if (m_nKind == KIND_ADL || m_nKind == KIND_LONG_SHORT) {
    if (m_nKind == KIND_ADL)
      m_pLine = new CDrawTIndexADL;
    else
      m_pLine = new CDrawTIndexLongShort;
    m_pLine->SetPage(this);
    m_pLine->SetHost(m_pHost);
    m_pLine->SetOwner(this);
    CCutBase::AddFigure(m_pLine);
    if (m_pHost) m_pHost->AddPane(m_pLine);
  }
  // The base is built with a null stock and gets the record only here. Virtual calls made in a
  // base constructor do not reach this class, and the kind and m_pLine are not set at that point.
  if (stock) SetStockRecord(stock);
}

WORD CCutMajorIndexADLBBI::GetRequestType() const {
  switch (m_nKind) {
    case KIND_ADL: return 0x0704;
    case KIND_LONG_SHORT: return 0x0705;
    case KIND_BUY_SELL: return 0x0706;
    default: return 0x0703;
  }
}

// Null for KIND_NONE, which has no line; the layout then gives its room to the volumes.
CTrendFigure* CCutMajorIndexADLBBI::GetThirdFigure() const {
  if (m_nKind == KIND_BUY_SELL) return m_pForce;
  return m_pLine;
}

CTrendFigure* CCutMajorIndexADLBBI::GetLowerFigure() const {
  CTrendFigure* third = GetThirdFigure();
  return third && third->IsShown() ? third : CCutMajorIndexTrend::GetLowerFigure();
}

void CCutMajorIndexADLBBI::RebuildForStock() {
  CCutMajorIndexTrend::RebuildForStock();
  // The base runs first, as the size comes from the capacity it leaves in m_series. assign also
  // clears the values of the stock shown before, and max keeps a negative capacity from becoming a
  // huge size.
  m_adl.assign((size_t)std::max(0, m_series.Capacity()), 0);
  m_longShort.assign(m_adl.size(), 0);
  if (m_pForce) m_pForce->SetValueFormat(100, 0);
  FeedThirdFigure(0);
}

void CCutMajorIndexADLBBI::TakeIndexSeries(WORD type, const IndexTrendView& view) {
  const int n = m_series.Count();
  // resize keeps the values already held, unlike the assign in RebuildForStock, so an answer can
  // build on earlier minutes.
  m_adl.resize((size_t)std::max(0, m_series.Capacity()), 0);
  m_longShort.resize(m_adl.size(), 0);
  int* buy = m_series.BuyForces();
  int* sell = m_series.SellForces();
  for (int i = 0; i < n; ++i) {
    const BYTE* item = view.items + (size_t)view.itemSize * i;
    // A minute without its own value repeats the one before (minute 0 keeps what it had).
    switch (type) {
      case 0x0704: {
        // Items of 120, 0 and 135 are stored as 120, 120 and 135.
        const int adl = ReadInt32(item + kItemADL);
        if (adl != 0) m_adl[(size_t)i] = adl;
        else if (i > 0) m_adl[(size_t)i] = m_adl[(size_t)i - 1];
        break;
      }
      case 0x0705:
        // 900 rises and 650 falls store 250; more falls than rises give a negative value.
        m_longShort[(size_t)i] = ReadShort(item + kItemRises) - ReadShort(item + kItemFalls);
        break;
      case 0x0706:
        if (!buy || !sell) break;
        buy[i] = ReadInt32(item + kItemBuy) != 0 || i == 0 ? ReadInt32(item + kItemBuy) : buy[i - 1];
        sell[i] = ReadInt32(item + kItemSell) != 0 || i == 0 ? ReadInt32(item + kItemSell) : sell[i - 1];
        break;
      default:
        break;
    }
  }
}

int CCutMajorIndexADLBBI::TakeRealtimePush(const BYTE* data, int received) {
  // Taken before the base adds minutes, so that the gap up to the pushed minute can be found
  // afterwards.
  const int before = m_series.Count();
  if (!CCutMajorIndexTrend::TakeRealtimePush(data, received)) return 0;
  const BYTE* record = nullptr;
  // From here on the result is 1 even when no third value can be read, because the base has
  // already taken the push.
  if (FindQuoteRecords(data, received, &record, m_pStock, nullptr, 0) < 0 || !record) return 1;
  // The record's stated size is cut to the bytes received, and the field checks below use the cut
  // size, so a short record is not read past its end.
  const int size = std::min<int>(GetQuoteRecordSize(record), (int)(data + received - record));
  RealtimeRecord r;
  if (!ReadRealtimeRecord(record, size, &r)) return 1;
  const int last = m_series.Count() - 1;
  if (last < 0 || last >= (int)m_adl.size()) return 1;
  int* buy = m_series.BuyForces();
  int* sell = m_series.SellForces();
  // Minutes the push skipped: no breadth of their own, the ADL carried on.
  for (int j = std::max(1, before); j < last; ++j) {
    m_adl[(size_t)j] = m_adl[(size_t)j - 1];
    m_longShort[(size_t)j] = 0;
    if (buy && sell) buy[j] = sell[j] = 0;
  }
  // The pushed minute takes the record's breadth (rises minus falls as the answers give it); a
  // record without a value of its own keeps the minute before's, as an answer's item does.
  auto carry = [&](std::vector<int>& series, int value) {
    series[(size_t)last] = value != 0 || last == 0 ? value : series[(size_t)last - 1];
  };
  carry(m_longShort, r.rises - r.falls);
  // A record must reach byte 96 to carry the ADL and byte 72 to carry both forces; a shorter one
  // leaves those series as they are.
  if (size >= kRecordADL + 4) carry(m_adl, ReadInt32(record + kRecordADL));
  if (buy && sell && size >= kRecordSellForce + 4) {
    const int b = ReadInt32(record + kRecordBuyForce), s = ReadInt32(record + kRecordSellForce);
    buy[last] = b != 0 || last == 0 ? b : buy[last - 1];
    sell[last] = s != 0 || last == 0 ? s : sell[last - 1];
  }
  // Starts one minute early, since the push may have changed the last minute already shown.
  FeedThirdFigure(std::max(0, before - 1));
  RepaintPage();
  return 1;
}

void CCutMajorIndexADLBBI::FeedFigures(int start) {
  CCutMajorIndexTrend::FeedFigures(start);
  FeedThirdFigure(start);
}

void CCutMajorIndexADLBBI::FeedThirdFigure(int start) {
  TrendFigureData block;
  block.Count = m_series.Count();
  block.Start = start;
  if (m_pLine) {
    // The pointer array lives only to the end of this branch, so SetData has to be called inside
    // it.
    const void* series[1] = {m_nKind == KIND_ADL ? m_adl.data() : m_longShort.data()};
    block.SeriesCount = 1;
    block.Series = series;
    m_pLine->SetData(block);
  } else if (m_nKind == KIND_BUY_SELL && m_pForce) {
    const void* series[2] = {m_series.BuyForces(), m_series.SellForces()};
    block.SeriesCount = 2;
    block.Series = series;
    m_pForce->SetData(block);
  }
}

int CCutMajorIndexADLBBI::RecalcLayout(const RECT* rect, CQvViewObj* host, int) {
  if (!rect) return 0;
  if (host) m_pHost = host;
  m_rcArea = *rect;
  // Without a price figure the area is still stored and the call counts as done.
  if (!m_pPrice) return 1;
  CTrendFigure* third = GetThirdFigure();
  // Every optional figure but the chosen one is hidden, so none left from the base page is drawn
  // over the others.
  for (CTrendFigure* f : std::initializer_list<CTrendFigure*>{m_pRatio, m_pInterest, m_pForce, m_pLine})
    if (f) f->SetShown(f == third, nullptr);
  m_pVolume->SetShown(TRUE, nullptr);
  // The index over half the page, the volumes a quarter, the third figure the rest.
  const int h = rect->bottom - rect->top;
  RECT price{rect->left, rect->top, rect->right, rect->top + h / 2};
  RECT volume{rect->left, price.bottom, rect->right, third ? price.bottom + h / 4 : rect->bottom};
  m_pPrice->SetTimeAxis(FALSE);
  m_pPrice->MoveTo(&price, nullptr);
  m_pVolume->SetTimeAxis(third == nullptr);
  m_pVolume->MoveTo(&volume, nullptr);
  if (third) {
    RECT rest{rect->left, volume.bottom, rect->right, rect->bottom};
    third->SetTimeAxis(TRUE);
    third->MoveTo(&rest, nullptr);
  }
  StepZoom(0);
  m_rcPrev = m_rcArea;
  return 1;
}

void CCutMajorIndexADLBBI::BuildTitleTabs(std::vector<TitleTab>& tabs) const {
  ColorSetting* back = PainterColor(4);
  tabs.push_back({m_pStock ? m_pStock->GetName() : CString(), back ? back->GetInvertedColor() : RGB(255, 255, 255)});
  tabs.push_back({"分时", TrendColour(30, RGB(255, 255, 255))});
  tabs.push_back({"成交量", TrendColour(25, RGB(204, 204, 0))});
  switch (m_nKind) {
    case KIND_BUY_SELL: tabs.push_back({"买卖力道", TrendColour(27, RGB(204, 204, 0))}); break;
    case KIND_LONG_SHORT: tabs.push_back({"多空指标", TrendColour(29, RGB(204, 204, 0))}); break;
    case KIND_ADL: tabs.push_back({"ADL 指标", TrendColour(28, RGB(204, 204, 0))}); break;
    default: break;
  }
}

int CCutMajorIndexADLBBI::OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) {
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
      // The page stays on its market's composite.
      return 0;
    default:
      return CCutMajorIndexTrend::OnKeyDown(key, repeat, flags, host);
  }
}

// ---- page table

namespace {

// The page shows its market's composite whatever the item named before.
CStockInfo* IndexOfCategory(const PaneCreateArgs& args) {
  // When the category has no reference index, the stock named in the arguments is used.
  CStockInfo* reference = GetReferenceIndexStock(args.nCategory);
  return reference ? reference : args.pStock;
}

// A page made this way has no host, stock or third figure and asks with type 0x0703.
CCutBase* CreateDefaultADLBBI() { return new CCutMajorIndexADLBBI; }

CCutBase* CreateADLBBI(const PaneCreateArgs& args) {
  return new CCutMajorIndexADLBBI(args.pHost, IndexOfCategory(args), args.nCategory);
}

void ReuseADLBBI(CCutBase* pane, const PaneCreateArgs& args) {
  // A pane of another class gives null here and is left untouched.
  auto* page = dynamic_cast<CCutMajorIndexADLBBI*>(pane);
  if (page) page->SetStockRecord(IndexOfCategory(args));
}

}  // namespace

void RegisterADLBBIPage() {
  PaneClassEntry entry;
  entry.createDefault = CreateDefaultADLBBI;
  entry.create = CreateADLBBI;
  entry.reuse = ReuseADLBBI;
  RegisterPaneClass(PANE_ADL_BBI, entry);
}
