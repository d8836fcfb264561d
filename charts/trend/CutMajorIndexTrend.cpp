/*
 * Shows one market index over the trading day by running the stock trend page with its own price
 * figure and its own request. MakeRequests builds the request, and TakeAnswer fills the inherited
 * minute series and, for type 0x0702, the leading line and the rises minus falls. FeedFigures then
 * hands them to the figure, and TakeRealtimePush keeps them current between answers. m_bLeading
 * decides both what is requested and how many lines are fed, so a change of it drops the two extra
 * arrays. The functions at the end tie the page to the pane table.
 */
#include "charts/trend/CutMajorIndexTrend.h"

#include <algorithm>
#include <cstring>

#include "charts/trend/CutIndexGroup.h"
#include "charts/trend/DrawTMajorIndexTrend.h"
#include "charts/trend/DrawTVolume.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/PaneFactory.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/RequesterIds.h"
#include "foundation/InfoItems.h"
#include "market/Records.h"

IMPLEMENT_DYNCREATE(CCutMajorIndexTrend, CCutStockTrend)

CCutMajorIndexTrend::CCutMajorIndexTrend() { SetDisplayName("[大盘-分时走势]"); }

int FormatCodeKeyText(const CodeInfo* source, CodeInfo* target) {
  if (!source || !target) return 0;
  *target = *source;
  // The copy is made before this test, so the target holds a usable code even when 0 is returned.
  // RebuildForStock relies on that and ignores the result.
  if (!IsExchangeIndexType(source->wMarketType)) return 0;
  const CString code(source->szCode, (int)strnlen(source->szCode, sizeof source->szCode));
  const char* mapped = code.CompareNoCase("1A0001") == 0 ? "000001" : code.CompareNoCase("2A01") == 0 ? "399001" : nullptr;
  if (!mapped) return 0;
  // The whole field is zeroed first because only the six characters are copied, without a
  // terminator: "2A01" becomes "399001" followed by zeros.
  memset(target->szCode, 0, sizeof target->szCode);
  memcpy(target->szCode, mapped, 6);
  return 1;
}

CCutMajorIndexTrend::CCutMajorIndexTrend(CQvViewObj* host, CStockInfo* stock, BOOL leading)
    : CCutStockTrend(host, new CDrawTMajorIndexTrend) {
  SetDisplayName("[大盘-分时走势]");
  // The base constructor has stored the figure created above in m_pPrice, so the downcast holds.
  // This pointer and m_bLeading are set before SetStockRecord, whose rebuild ends in this class's
  // FeedFigures; with m_pIndex still null that feed would do nothing.
  m_pIndex = static_cast<CDrawTMajorIndexTrend*>(m_pPrice);
  m_bLeading = leading;
  if (stock) SetStockRecord(stock);
}

// Switches the mode without asking for data. With the arrays empty FeedFigures falls back to the
// single value line, until the answer to a 0x0702 request fills them again.
void CCutMajorIndexTrend::SetLeading(BOOL leading) {
  if (m_bLeading == leading) return;
  m_bLeading = leading;
  m_lead.clear();
  m_riseFall.clear();
  FeedFigures(0);
}

void CCutMajorIndexTrend::RebuildForStock() {
  // Cleared before the base rebuild, which calls the overridden FeedFigures and would otherwise
  // hand the former index's lines to the figure.
  m_lead.clear();
  m_riseFall.clear();
  if (m_pStock) FormatCodeKeyText(&m_pStock->m_code, &m_infoCode);
  CCutStockTrend::RebuildForStock();
  // An index shows no sub-figure: its value line and its volumes.
  m_nSubKind = TREND_SUB_VOLUME;
  // The base rebuild laid the page out with the sub-figure kind it found, so the layout has to run
  // again after the kind is set.
  Relayout();
}

// The returned buffer is the same one that is added to the arrays, so it must be freed once only,
// through the array or through the result. The result is null and the length 0 when neither the
// argument nor the page names a code.
BYTE* CCutMajorIndexTrend::MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR, INT_PTR,
                                        CPtrArray* packets, CArray<SHORT, SHORT>* lengths) {
  if (length) *length = 0;
  const CodeInfo* target = code && code->wMarketType ? code : (m_pStock ? &m_pStock->m_code : nullptr);
  if (!target) return nullptr;
  const std::vector<BYTE> bytes = MakeTrendRequest(GetIndexRequestType(), *target, (BYTE)serial, GetRequesterId(this));
  BYTE* request = new BYTE[bytes.size()];
  memcpy(request, bytes.data(), bytes.size());
  if (length) *length = (SHORT)bytes.size();
  if (packets && lengths) {
    packets->Add(request);
    lengths->Add((SHORT)bytes.size());
    // The day's information list, under the code it comes back with, until it came.
    if (!IsInfoListReceived() && m_pHost && m_pStock && !dynamic_cast<CCutIndexGroup*>(GetOwner())) {
      // The request is made from a copy, so it can name m_infoCode (000001 for 1A0001) while the
      // page's own stock keeps its code.
      CStockInfo asked(*m_pStock);
      asked.m_code = m_infoCode;
      CStockInfo* holder = &asked;
      m_pHost->MakeInfoRequest(&holder, 0, serial, INFO_KIND_TREND, packets, lengths);
    }
  }
  return request;
}

int CCutMajorIndexTrend::TakeAnswer(const BYTE* data, int received) {
  if (!data || received < (int)sizeof(RequestHead) || !m_pStock || !IsCurrentAnswer(data)) return 0;
  const RequestHead* head = reinterpret_cast<const RequestHead*>(data);
  // Pushes are searched for the stock's record and information lists come back under m_infoCode,
  // so both must be handed on before the test against the page's own code.
  if (head->wType == PACKET_QUOTE_PUSH) return TakeRealtimePush(data, received);
  if (head->wType == 0x0501 || head->wType == 0x0502) return TakeInfoListAnswer(data, received);
  if (!TakesIndexAnswer(head->wType)) return 0;
  if (!IsSameCode(&head->code, &m_pStock->m_code) || !IsOwnAnswer(data)) return 0;
  IndexTrendView view;
  if (!ReadIndexTrendAnswer(data, received, &view)) return 0;
  // FeedFigures reads the day's high and low from these bytes, at offsets 4 and 8, so the copy has
  // to precede the feed.
  memcpy(m_currentDay.head.Quote, view.quote, 80);
  m_series.TakeIndexPoints(view, m_stock, m_nPointsPerDay);
  TakeIndexSeries(head->wType, view);
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (auto* f = dynamic_cast<CTrendFigure*>(m_figures[i])) f->SetCapacity(m_series.Capacity());
  // A new answer keeps the zoom the user chose.
  ApplyZoom(std::max(0, m_nZoomLevel), std::max(1, GetMarketTrendConstant(m_pStock)));
  FeedFigures(0);
  RepaintPage();
  return 1;
}

// Runs after TakeIndexPoints, as the count that bounds the loop comes from there. The arrays span
// the whole capacity, not just the answered minutes, so a later push finds room for its minute;
// minutes not reached yet stay 0.
void CCutMajorIndexTrend::TakeIndexSeries(WORD type, const IndexTrendView& view) {
  const int n = m_series.Count();
  if (type == 0x0702) {
    m_lead.assign((size_t)m_series.Capacity(), 0);
    m_riseFall.assign((size_t)m_series.Capacity(), 0);
    SHORT lead = 0;
    for (int i = 0; i < n; ++i) {
      const BYTE* item = view.items + 16 * (size_t)i;
      SHORT l, rises, falls;
      memcpy(&l, item + 8, 2);
      memcpy(&rises, item + 10, 2);
      memcpy(&falls, item + 12, 2);
      // A minute without its own lead keeps the one before.
      if (l != 0 || i == 0) lead = l;
      // Leads of 5, 0, -3 are carried as 5, 5, -3 before the conversion with the previous close.
      // The bar below is signed: 900 rises and 1200 falls give -300.
      m_lead[(size_t)i] = LeadingValue(m_stock.prevClose, lead);
      m_riseFall[(size_t)i] = rises - falls;
    }
  } else {
    m_lead.clear();
    m_riseFall.clear();
  }
}

// Lets the base update the minute and the quote, then adds the two index lines the base knows
// nothing of. The count taken before that call tells later whether the push opened a new minute.
int CCutMajorIndexTrend::TakeRealtimePush(const BYTE* data, int received) {
  const int before = m_series.Count();
  BYTE quote[112];
  memcpy(quote, m_currentDay.head.Quote, sizeof quote);
  if (!CCutStockTrend::TakeRealtimePush(data, received)) return 0;
  // The leading line and the rises minus falls follow the record of the last minute.
  const BYTE* record = nullptr;
  // The base has already taken the push here, so the result is 1 even on a page without a leading
  // line.
  if (m_lead.empty() || FindQuoteRecords(data, received, &record, m_pStock, nullptr, 0) < 0 || !record) return 1;
  RealtimeRecord r;
  const int size = std::min<int>(GetQuoteRecordSize(record), (int)(data + received - record));
  if (!ReadRealtimeRecord(record, size, &r)) return 1;
  const int last = m_series.Count() - 1;
  for (int j = std::max(1, before); j < last; ++j) {
    m_lead[(size_t)j] = m_lead[(size_t)j - 1];
    m_riseFall[(size_t)j] = 0;
  }
  if (last >= 0 && last < (int)m_lead.size()) {
    // A ratio of 0 brings no new lead: a newly opened minute copies the one before, an existing
    // one keeps its value. With before = 100, minute 100 is new and copies minute 99, while
    // another push for minute 99 leaves it alone.
    if (r.leadRatio != 0) m_lead[(size_t)last] = LeadingValue(m_stock.prevClose, r.leadRatio);
    else if (last > 0 && last >= before) m_lead[(size_t)last] = m_lead[(size_t)last - 1];
    m_riseFall[(size_t)last] = r.rises - r.falls;
  }
  // The base fed the figures before the two lines were updated, so they are fed again, from the
  // minute that was last before the push.
  FeedFigures(std::max(0, before - 1));
  return 1;
}

void CCutMajorIndexTrend::FeedFigures(int start) {
  if (!m_pIndex) return;
  const int count = m_series.Count();
  const BOOL leading = m_bLeading && !m_lead.empty();
  const void* series[3] = {m_series.Points(), leading ? m_lead.data() : nullptr, leading ? m_riseFall.data() : nullptr};
  TrendFigureData price;
  price.Count = count;
  price.Start = start;
  price.PreClose = m_stock.prevClose;
  if (count > 0) {
    price.High = ReadInt32(m_currentDay.head.Quote + 4);
    price.Low = ReadInt32(m_currentDay.head.Quote + 8);
  }
  // Without leading data only the first entry counts, so the figure is not told of the null
  // entries behind it.
  price.SeriesCount = leading ? 3 : 1;
  price.Series = series;
  m_pIndex->SetIndexData(price);
  FeedVolumeFigure(start);
}

void CCutMajorIndexTrend::BuildTitleTabs(std::vector<TitleTab>& tabs) const {
  ColorSetting* back = PainterColor(4);
  tabs.push_back({m_pStock ? m_pStock->GetName() : CString(), back ? back->GetInvertedColor() : RGB(255, 255, 255)});
  tabs.push_back({"分时", TrendColour(30, RGB(255, 255, 255))});
  if (m_bLeading) {
    tabs.push_back({"均线", TrendColour(32, RGB(255, 255, 84))});
    tabs.push_back({"领先", TrendColour(9, RGB(255, 60, 60))});
  }
  tabs.push_back({"成交量", TrendColour(25, RGB(204, 204, 0))});
}

void CCutMajorIndexTrend::OnDelayTimer() {
  // A batch of its own would take a new serial, and the answers to the group's other indices
  // would no longer count as current.
  if (auto* group = dynamic_cast<CCutIndexGroup*>(GetOwner())) {
    group->OnDelayTimer();
    return;
  }
  CCutStockTrend::OnDelayTimer();
}

// An unset level (-1) becomes 0 whatever the step. From 7 a step up gives 8 and is refused; from 0
// a step down is raised back to 0, equals the present level and changes nothing.
void CCutMajorIndexTrend::StepZoom(int step) {
  int level = m_nZoomLevel < 0 ? 0 : m_nZoomLevel + step;
  if (level > kMaxZoomLevel) return;
  level = std::max(0, level);
  if (level == m_nZoomLevel) return;
  ApplyZoom(level, std::max(1, GetMarketTrendConstant(m_pStock)));
  RepaintPage();
}

int CCutMajorIndexTrend::OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) {
  switch (key) {
    case VK_UP:
    case VK_DOWN:
      // Up shows fewer minutes wider, Down more. Taken: a key left untaken is offered to the
      // page a second time (after the view's drawn objects), which would zoom twice.
      StepZoom(key == VK_UP ? 1 : -1);
      return 1;
    case VK_TAB:
    case VK_DELETE:
      return 0;
    case VK_PRIOR:
    case VK_NEXT: {
      // The leading pages stay on their composite.
      if (m_bLeading || !m_pHost || !m_pStock) return 0;
      CStockInfo* next = m_pHost->StepStock(m_pStock, key == VK_NEXT);
      // SetStockRecord gives 1 only when the record differs from the shown one, so stepping onto
      // the same index sends no request. The key counts as taken even when there is no neighbour.
      if (next && SetStockRecord(next) > 0) OnDelayTimer();
      return 1;
    }
    case VK_END:
    case VK_HOME:
    case VK_MULTIPLY:
    case VK_DIVIDE:
    case 190:
    case 191:
      // No sub-figures to step through; End and Home only move a shown cursor.
      if (GetCursor() < 0) return 0;
      [[fallthrough]];
    default:
      return CCutStockTrend::OnKeyDown(key, repeat, flags, host);
  }
}

// ---- page table

namespace {

BOOL IsLeadingCategory(int category) { return category == 18 || category == 27; }

CCutBase* CreateDefaultIndexTrend() { return new CCutMajorIndexTrend; }

CCutBase* CreateIndexTrend(const PaneCreateArgs& args) {
  return new CCutMajorIndexTrend(args.pHost, args.pStock, IsLeadingCategory(args.nCategory));
}

void ReuseIndexTrend(CCutBase* pane, const PaneCreateArgs& args) {
  auto* page = dynamic_cast<CCutMajorIndexTrend*>(pane);
  if (!page) return;
  // The mode comes first so that the rebuild for a new stock already works with it. A record equal
  // to the shown one causes no rebuild, and then SetLeading alone has to drop the old lines.
  page->SetLeading(IsLeadingCategory(args.nCategory));
  if (args.pStock) page->SetStockRecord(args.pStock);
}

}  // namespace

void RegisterIndexTrendPage() {
  PaneClassEntry entry;
  entry.createDefault = CreateDefaultIndexTrend;
  entry.create = CreateIndexTrend;
  entry.reuse = ReuseIndexTrend;
  RegisterPaneClass(PANE_INDEX_TREND, entry);
}
