/*
 * Runs the intraday page of a stock: it asks for data, turns answers and pushes into one minute or
 * tick series, and feeds that series to the stacked figures. SetStockRecord resets everything
 * through RebuildForStock; OnDelayTimer then sends what MakeRequests builds, TakeAnswer sorts the
 * replies by packet type, and FeedFigures passes the result on. The style bits (tick, embedded,
 * history day, several days) decide which request is made and which answers are accepted. Derived
 * pages replace single steps, so the order in which these virtual methods run matters to them.
 */
#include "charts/trend/CutStockTrend.h"

#include "chartbase/FigureSplitter.h"

#include <algorithm>
#include <cstring>

#include "foundation/RunLog.h"
#include "pages/QvDoc.h"
#include "mfc/Archive.h"
#include "charts/kline/KLineCombination.h"
#include "charts/trend/DrawTOverlayTrend.h"
#include "charts/trend/DrawTSubFigures.h"
#include "charts/trend/DrawTVolume.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/PaneFactory.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/RequesterIds.h"
#include "chartbase/SettingsFiles.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/InfoItems.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/Packets.h"
#include "market/Records.h"

IMPLEMENT_DYNCREATE(CCutStockTrend, CCutBase)

int GetMarketTrendConstant(const CStockInfo* stock) {
  // The step between axis marks, chosen from the market word: 0x4005 gives 120 because only its
  // last digit is masked off, while 0x4010 falls through to 30. A missing stock counts as the 30
  // case, so callers need no null test.
  if (!stock) return 30;
  const WORD w = stock->m_code.wMarketType;
  if ((w & 0xFFF0) == 0x4000) return 120;
  if ((w >> 12) == 8) return 240;
  if ((w >> 12) == 5) return w == 0x5900 ? 120 : 240;
  return 30;
}

BOOL HidesAverageLine(WORD market) {
  const int top = market >> 12;
  return market != 0x5900 && (top == 5 || top == 8);
}

// Tests the first and last hex digits only, so 0x1109 and 0x1209 both pass, whatever the two
// digits between them.
BOOL IsEtfMarket(WORD market) { return (market & 0xF000) == 0x1000 && (market & 0xF) == 9; }

BOOL IsExchangeIndexType(WORD market) {
  const int kind = market & 0xF;
  // The second digit must be set: 0x1100 and 0x110E pass, 0x1000 and 0x1101 do not.
  // RebuildForStock uses the result to count index volumes in units of 1.
  return (market >> 12) == 1 && (market & 0x0F00) != 0 && (kind == 0 || kind == 0xE);
}

CCutStockTrend::CCutStockTrend() { SetDisplayName("[分时走势]"); }

CCutStockTrend::CCutStockTrend(CQvViewObj* host, CStockInfo* stock, int styleBits, int subFigureKind)
    : CCutBase(nullptr, host) {
  SetDisplayName("[分时走势]");
  SetStyleBits(styleBits | 1);
  // Set before CreateFigures, which checks the kind and replaces one that is out of range or not
  // meant for an embedded page.
  m_nSubKind = subFigureKind;
  CreateFigures();
  if (stock) SetStockRecord(stock);
}

// Takes no stock on purpose of order: virtual calls made while this constructor runs would not
// reach the derived class. A derived page calls SetStockRecord from its own constructor, as
// CCutMajorIndexTrend does.
CCutStockTrend::CCutStockTrend(CQvViewObj* host, CDrawTStockTrend* priceFigure) : CCutBase(nullptr, host) {
  SetDisplayName("[分时走势]");
  SetStyleBits(1);
  CreateFigures(priceFigure);
}

CCutStockTrend::~CCutStockTrend() { CCutBase::DeleteContents(); }

// Creates the figures once for the life of the page; later only their visibility and areas change.
// The order of the add calls is also the painting order, on which IsLastPaintedFigure depends. A
// null argument means the usual price figure.
void CCutStockTrend::CreateFigures(CDrawTStockTrend* priceFigure) {
  auto add = [&](CTrendFigure* figure) {
    figure->SetPage(this);
    figure->SetHost(m_pHost);
    figure->SetOwner(this);
    CCutBase::AddFigure(figure);
    if (m_pHost) m_pHost->AddPane(figure);
  };
  m_pPrice = priceFigure ? priceFigure : new CDrawTStockTrend;
  add(m_pPrice);
  m_pVolume = new CDrawTVolume;
  add(m_pVolume);
  m_pRatio = new CDrawTVolumeRatio;
  add(m_pRatio);
  m_pInterest = new CDrawTOpenInterest;
  add(m_pInterest);
  m_pEtf = new CDrawTStockTrend;
  m_pEtf->SetDisplayName("[ETF走势]");
  add(m_pEtf);
  m_pForce = new CDrawTBuySellForce;
  add(m_pForce);
  // The bars between the price and the volumes (0x10000) and between the volumes and the
  // sub-figure (0x10001): dragging one moves the split.
  for (CFigureSplitter*& bar : m_splitters) {
    bar = new CFigureSplitter(SplitterCreate{RECT{0, 0, 0, 0}, m_pHost, this});
    AddBar(bar);
  }
  if (TestStyle(TrendStyleEmbedded)) m_nSubKind = TREND_SUB_VOLUME;
  if (m_nSubKind < TREND_SUB_BUY_SELL || m_nSubKind > TREND_SUB_ETF) m_nSubKind = TREND_SUB_VOLUME;
}

// Returns -1 without a stock, 0 when the record equals the shown one, and 1 after a rebuild. Whole
// records are compared, so the same code with another previous close also counts as a change.
// Callers use the 1 to decide whether new data must be requested.
int CCutStockTrend::SetStockRecord(CStockInfo* stock) {
  if (!stock) return -1;
  if (m_pStock && memcmp(m_pStock, stock, sizeof(CStockInfo)) == 0) {
    if (m_pHost) m_pHost->OnPaneActivated(this, m_pStock, 0);
    return 0;
  }
  // An overlaid stock becomes the page's own: its overlay goes (the old stock comes back as one at
  // the next switch).
  const BOOL pending = m_bPendingOverlay;
  // The pending flag was read above, before this call, so an overlay remembered now is not applied
  // by the same switch but waits for the next one.
  if (FindOverlay(stock)) RememberOverlay(stock);
  // Another stock is shown on its one day.
  if (TestStyle(TrendStyleMultiDay)) {
    m_days.clear();
    m_nPrevDays = 0;
    m_bAskCurrentDay = FALSE;
    ClearStyleBits(TrendStyleMultiDay);
  }
  SetStock(stock);
  if (m_pPrice) m_pPrice->SetStock(stock);
  const WORD market = stock->m_code.wMarketType;
  // Futures open on their open interest.
  if ((market >> 12) == 4 || (market >> 12) == 5) {
    // An embedded page keeps its volumes even for futures. In the other direction, a stock that is
    // no future cannot keep the open interest and gets the volume ratio.
    if (!TestStyle(TrendStyleEmbedded)) m_nSubKind = TREND_SUB_OPEN_INTEREST;
  } else if (m_nSubKind == TREND_SUB_OPEN_INTEREST) {
    m_nSubKind = TREND_SUB_VOLUME_RATIO;
  }
  // Only an ETF has ETF lines.
  if (m_nSubKind == TREND_SUB_ETF && !IsEtfMarket(market)) m_nSubKind = TREND_SUB_VOLUME_RATIO;
  RebuildForStock();
  if (pending) ApplyPendingOverlay();
  return 1;
}

// Brings the page to the empty state of its stock. Units, capacity and the cleared series come
// first, because the figures then take their capacity, formats and data from them. Nothing is
// requested here; that is left to the caller.
void CCutStockTrend::RebuildForStock() {
  if (!m_pStock) return;
  const CodeInfo& code = m_pStock->m_code;
  m_nDecimals = GetDisplayDecimals(&code);
  // Kept at 1 or more because prices are divided by it, as in the label width of RecalcLayout.
  m_nPriceUnit = std::max(1, GetPriceUnitOfCode(&code));
  m_stock = TrendStockContext{};
  m_stock.market = code.wMarketType;
  m_stock.prevClose = m_pStock->m_nPrevClose;
  m_stock.avgVolume = m_pStock->m_nAvgVolume;
  const int minutes = GetDayMinuteCount(code.wMarketType);
  // A market without a known day length gets 241 points, so the series and the axis still have a
  // size.
  m_nPointsPerDay = minutes > 0 ? minutes : 241;
  m_nVolumeUnit = std::max(1, GetHandSizeEx(&code, nullptr));
  if (IsExchangeIndexType(code.wMarketType)) m_nVolumeUnit = 1;
  m_stock.handSize = m_nVolumeUnit;
  m_series.SetCapacity(TestStyle(TrendStyleTick) ? std::max(1, m_nPointsPerDay) : m_nPointsPerDay);
  m_series.Clear();
  // The cursor described a minute of the stock or day shown before: its values go with it, or the
  // side table would stay up with its rows emptied.
  m_nCursor = -1;
  m_crossHair = POINT{-1, -1};
  HideCursorValues();
  m_currentDay = TrendDayRecord{};
  m_bRequested = FALSE;
  // The information list belongs to the stock and its day.
  m_infoList.clear();
  m_mineGroups.clear();
  m_bInfoListReceived = FALSE;
  m_nTipMinute = -1;
  // The date of the market's current day is put in first and then replaced on a history page by
  // the chosen day. MakeRequests sends this header date when it asks for a history day, so it has
  // to be set after the record was cleared.
  if (TestStyle(TrendStyleEmbedded | TrendStyleNoMenu)) {
    const MarketInfo* info = GetMarketInfoOfMarket(code.wMarketType);
    m_currentDay.head.Date = info ? info->nDate : 0;
  }
  if (TestStyle(TrendStyleHistoryDay)) m_currentDay.head.Date = m_nHistoryDate;
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (auto* f = dynamic_cast<CTrendFigure*>(m_figures[i])) {
      f->SetCapacity(m_series.Capacity());
      f->SetCursorPoint(-1);
    }
  m_pPrice->SetValueFormat(m_nPriceUnit, m_nDecimals);
  m_pPrice->SetPreClose(m_stock.prevClose);
  m_pVolume->SetVolumeUnit(m_nVolumeUnit);
  m_pForce->SetValueFormat(m_nVolumeUnit, 0);
  m_pEtf->SetValueFormat(m_nPriceUnit, m_nDecimals);
  m_pEtf->SetPreClose(m_stock.prevClose);
  // Comes after the capacity is set, as the ETF lines are sized by it, and before the feed, so the
  // ETF figure does not receive the former stock's values.
  ResetEtfLines();
  FeedFigures(0);
  m_nZoomLevel = -1;
  StepZoom(0);
  Relayout();
}

void CCutStockTrend::GetPriceFormat(int* unit, int* decimals) const {
  if (unit) *unit = m_nPriceUnit;
  if (decimals) *decimals = m_nDecimals;
}

// ---- figures

CTrendSubFigure* CCutStockTrend::GetSubFigure() const {
  // Null stands for the kinds without a figure of this type: volumes alone, no lower figures, and
  // the ETF lines. The ETF figure is of the price figure's class, so RecalcLayout picks it
  // separately.
  switch (m_nSubKind) {
    case TREND_SUB_BUY_SELL: return m_pForce;
    case TREND_SUB_VOLUME_RATIO: return m_pRatio;
    case TREND_SUB_OPEN_INTEREST: return m_pInterest;
    default: return nullptr;
  }
}

CTrendFigure* CCutStockTrend::GetLowerFigure() const {
  // Goes from the bottom of the page upwards. RecalcLayout shows at most one of the first four, so
  // their order among themselves does not matter; the volumes and then the price figure are what
  // remains.
  if (m_pEtf && m_pEtf->IsShown()) return m_pEtf;
  if (m_pForce && m_pForce->IsShown()) return m_pForce;
  if (m_pRatio && m_pRatio->IsShown()) return m_pRatio;
  if (m_pInterest && m_pInterest->IsShown()) return m_pInterest;
  if (m_pVolume && m_pVolume->IsShown()) return m_pVolume;
  return m_pPrice;
}

BOOL CCutStockTrend::IsLastPaintedFigure(const CTrendFigure* figure) const {
  // The view paints the shown figures in the order they were added.
  const CQvBase* last = nullptr;
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (m_figures[i] && m_figures[i]->IsShown()) last = m_figures[i];
  return last == figure;
}

int CCutStockTrend::GetAxisStep() const {
  // Several days are divided and labelled day by day.
  if (TestStyle(TrendStyleMultiDay) && !TestStyle(TrendStyleTick) && m_nPointsPerDay > 0) return m_nPointsPerDay;
  return GetMarketTrendConstant(m_pStock);
}

void CCutStockTrend::OnPriceStepChanged(CDrawTStockTrend* figure) {
  // The ETF figure is of the same class as the price figure, so the pointer test keeps its step
  // from changing the page's scale.
  if (figure == m_pPrice && m_byAxisMode == TREND_AXIS_PRICE) m_dAxisScale = figure->GetStep();
}

// Hands the series to every figure, with start as the first changed point; 0 means everything is
// new. The price figure goes before the overlays because both work on m_dAxisScale.
void CCutStockTrend::FeedFigures(int start) {
  const int count = m_series.Count();
  const BOOL average = !HidesAverageLine(m_stock.market) && !IsForexMarket(m_stock.market);
  const void* priceSeries[2] = {m_series.Points(), average ? m_series.Averages() : nullptr};
  TrendFigureData price;
  price.Count = count;
  price.Start = start;
  price.PreClose = m_stock.prevClose;
  // The quote describes the current day, so its high and low are left out when the page shows
  // another day, several days or ticks.
  if (count > 0 && !TestStyle(TrendStyleHistoryDay | TrendStyleMultiDay | TrendStyleTick)) {
    price.High = ReadInt32(m_currentDay.head.Quote + 4);
    price.Low = ReadInt32(m_currentDay.head.Quote + 8);
  }
  price.SeriesCount = average ? 2 : 1;
  price.Series = priceSeries;
  // The shared percent scale is the widest of the page's and its overlays' lines.
  if (start == 0 && m_byAxisMode == TREND_AXIS_PERCENT) m_dAxisScale = 0;
  m_pPrice->SetTrendData(price, &m_dAxisScale);
  FeedOverlays(start);
  FeedVolumeFigure(start);
  FeedSubFigures(start);
  FeedEtfFigure(start);  RefreshIndicators();
}

void CCutStockTrend::FeedEtfFigure(int start) {
  const int count = m_series.Count();
  const void* series[3] = {m_series.Points(), m_series.Averages(), &m_etfLines};
  TrendFigureData etf;
  etf.Count = count;
  etf.Start = start;
  etf.PreClose = m_stock.prevClose;
  etf.SeriesCount = 3;
  etf.Series = series;
  // The scale is a local one, so the ETF lines do not widen the percent scale the price figure
  // shares with the overlays.
  double scale = 0;
  m_pEtf->SetTrendData(etf, &scale);
}

void CCutStockTrend::ResetEtfLines() {
  m_etfLines.AddLines({ETF_LINE_PRICE, ETF_LINE_IOPV, -1});
  m_etfLines2.AddLines({ETF_LINE_COST1, -1});
  m_etfLines2.SetShownIds(ETF_LINE_PRICE, ETF_LINE_IOPV, -1, -1);
  // The lines are added before they are sized and emptied, so the new ones get their room too.
  // ToggleEtfLine and Serialize keep the same order.
  m_etfLines.ResizeLines(m_series.Capacity());
  m_etfLines2.ResizeLines(m_series.Capacity());
  m_etfLines.ClearLines();
  m_etfLines2.ClearLines();
}

void CCutStockTrend::ToggleEtfLine(SHORT id) {
  if (id < 0 || id >= ETF_LINE_COUNT) return;
  // A line that could be removed was shown and is now gone; otherwise it is added with room for
  // the whole day. The request at the end is needed because the ETF packet asks for lines by id,
  // so an added line has no values until its answer comes.
  if (!m_etfLines.RemoveLine(id)) {
    m_etfLines.AddLine(id);
    m_etfLines.ResizeLines(m_series.Capacity());
  }
  FeedEtfFigure(0);
  RepaintPage();
  OnDelayTimer();
}

void CCutStockTrend::ShowEtfLines(BOOL on) {
  // Only switching on needs an ETF. Switching off works for any stock and leaves the volume ratio
  // as the sub-figure.
  if (on && (!m_pStock || !IsEtfMarket(m_pStock->m_code.wMarketType))) return;
  // Not through SetSubFigureType: that one keeps kind 52 for the page records.
  m_nSubKind = on ? TREND_SUB_ETF : TREND_SUB_VOLUME_RATIO;
  FeedFigures(0);
  Relayout();
  if (on) OnDelayTimer();
}

void CCutStockTrend::FeedVolumeFigure(int start) {
  const void* volumeSeries[2] = {m_series.Volumes(), m_series.Points()};
  TrendFigureData volume;
  volume.Count = m_series.Count();
  volume.Start = start;
  volume.SeriesCount = 2;
  volume.Series = volumeSeries;
  m_pVolume->SetData(volume);
}

// Feeds all three sub-figures, including the hidden ones. One block is reused for them, so its
// series count must be raised to 2 before the force figure, which takes a buy and a sell series,
// and must still be 1 for the others.
void CCutStockTrend::FeedSubFigures(int start) {
  const int count = m_series.Count();
  const void* ratio[1] = {m_series.VolumeRatios()};
  const void* force[2] = {m_series.BuyForces(), m_series.SellForces()};
  const void* interest[1] = {m_series.OpenInterests()};
  TrendFigureData block;
  block.Count = count;
  block.Start = start;
  block.SeriesCount = 1;
  block.Series = ratio;
  m_pRatio->SetData(block);
  block.Series = interest;
  m_pInterest->SetData(block);
  block.SeriesCount = 2;
  block.Series = force;
  m_pForce->SetData(block);
}

// ---- layout

int CCutStockTrend::RecalcLayout(const RECT* rect, CQvViewObj* host, int keep) {
  if (!rect) return 0;
  if (host) m_pHost = host;
  m_rcArea = *rect;
  if (!m_pPrice) return 1;
  // The volume area can be switched off in the profile.
  const BOOL volumeShown = ::GetPrivateProfileInt("是否显示成交量图", "是否显示", 1, GetProfileIniPath()) != 0;
  const int kind = volumeShown ? m_nSubKind : TREND_SUB_NONE;
  CTrendFigure* sub = kind == TREND_SUB_NONE ? nullptr : kind == TREND_SUB_ETF ? (CTrendFigure*)m_pEtf : GetSubFigure();
  // Read before the visibility changes below, since keeping the volumes' share makes sense only if
  // the same sub-figure was already there.
  const BOOL subWasShown = sub && sub->IsShown() && m_pVolume->IsShown();
  for (CTrendFigure* f : std::initializer_list<CTrendFigure*>{m_pRatio, m_pInterest, m_pEtf, m_pForce})
    f->SetShown(f == sub, nullptr);
  m_pVolume->SetShown(kind != TREND_SUB_NONE, nullptr);
  // The price band is as wide as its labels need, at least the usual width: a contract priced in
  // tens of thousands lost its first digit. A page embedded in a narrow pane keeps both scales,
  // each band exactly as wide as its labels.
  CString price;
  const int close = m_stock.prevClose > 0 ? m_stock.prevClose : m_pStock ? m_pStock->m_nPrevClose : 0;
  // The sample label stands a fifth above the previous close, to leave room for a rise. A close of
  // 12340 with a unit of 1000 and two decimals is measured as "14.81".
  price.Format("%.*f", m_nDecimals, std::max(1.0, close * 1.2) / std::max(1, m_nPriceUnit));
  const int labels = std::max(m_pPrice->LabelWidth(price), m_pPrice->LabelWidth("888.8万")) + 6;
  int left = std::max(TREND_SCALE_WIDTH, labels), right = TREND_SCALE_WIDTH;
  if (TestStyle(TrendStyleEmbedded) && rect->right - rect->left < 8 * TREND_SCALE_WIDTH) {
    left = labels;
    right = m_pPrice->LabelWidth("-10.00%") + 5;
  }
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (auto* f = dynamic_cast<CTrendFigure*>(m_figures[i])) f->SetScaleWidths(left, right);
  const int height = rect->bottom - rect->top;
  RECT r = *rect;
  if (kind == TREND_SUB_NONE) {
    m_pPrice->SetTimeAxis(TRUE);
    m_pPrice->MoveTo(&r, nullptr);
  } else {
    // Of 600 rows the price takes 400 when only the volumes follow. With a sub-figure it takes
    // 360, and the other 240 are halved into 120 for each of the two.
    int priceBottom = rect->top + height * 2 / 3;
    if (sub) priceBottom = rect->top + height * 3 / 5;
    RECT old;
    m_pPrice->GetArea(&old);
    // The old height is scaled by the change of the whole page: a price figure of 300 rows out of
    // 600 gets 200 when the page shrinks to 400. The old area must be read before MoveTo replaces
    // it, and the 0.5 rounds to the nearest row.
    if (keep && old.bottom > old.top && m_rcPrev.bottom > m_rcPrev.top)
      priceBottom = rect->top + (int)((double)(old.bottom - old.top) * height / (m_rcPrev.bottom - m_rcPrev.top) + 0.5);
    m_pPrice->SetTimeAxis(FALSE);
    r.bottom = priceBottom;
    m_pPrice->MoveTo(&r, nullptr);
    RECT v{rect->left, priceBottom, rect->right, rect->bottom};
    if (sub) {
      v.bottom = priceBottom + (rect->bottom - priceBottom) / 2;
      // The volumes keep their share too when the sub-figure was there already.
      RECT oldVolume;
      m_pVolume->GetArea(&oldVolume);
      // The same scaling for the volumes, but at least 10 rows above the page's bottom are left to
      // the sub-figure.
      if (keep && subWasShown && oldVolume.bottom > oldVolume.top && m_rcPrev.bottom > m_rcPrev.top)
        v.bottom = std::min((int)rect->bottom - 10, priceBottom + (int)((double)(oldVolume.bottom - oldVolume.top) * height /
                                                                         (m_rcPrev.bottom - m_rcPrev.top) + 0.5));
    }
    m_pVolume->SetTimeAxis(sub == nullptr);
    m_pVolume->MoveTo(&v, nullptr);
    if (sub) {
      RECT s{rect->left, v.bottom, rect->right, rect->bottom};
      sub->SetTimeAxis(TRUE);
      sub->MoveTo(&s, nullptr);
    }
  }
  // Must follow the MoveTo calls, as each bar takes its place from the bottom edge of the figure
  // above it.
  PlaceSplitters(kind, sub);
  PlaceOverlays();
  // Layout changes the price rows and so the price scale.
  StepZoom(0);
  // Stored last, because the shares above are measured against the area of the layout before this
  // one.
  m_rcPrev = m_rcArea;
  return 1;
}

void CCutStockTrend::PlaceSplitters(int kind, CTrendFigure* sub) {
  // A shown bar is five rows high around the shared edge: with the upper figure ending at 400 it
  // covers 398 up to 403. A hidden one gets an empty area and no figures, so it cannot keep hold
  // of the pair it divided earlier.
  auto place = [&](CFigureSplitter* bar, CTrendFigure* above, CTrendFigure* below, BOOL shown) {
    if (!bar) return;
    bar->Reset();
    bar->SetHost(m_pHost);
    RECT a;
    above->GetArea(&a);
    const RECT r = shown ? RECT{m_rcArea.left, a.bottom - 2, m_rcArea.right, a.bottom + 3} : RECT{0, 0, 0, 0};
    bar->CQvDrawObj::MoveTo(&r, nullptr);
    bar->SetShown(shown, nullptr);
    if (!shown) return;
    bar->AddFirst(above->GetId());
    bar->AddSecond(below->GetId());
  };
  place(m_splitters[0], m_pPrice, m_pVolume, kind != TREND_SUB_NONE);
  place(m_splitters[1], m_pVolume, sub ? sub : m_pVolume,
        sub && kind != TREND_SUB_VOLUME && kind != TREND_SUB_OPEN_INTEREST && kind != TREND_SUB_NONE);
}

CFigureSplitter* CCutStockTrend::SplitterAt(int x, int y) const {
  const POINT pt{x, y};
  for (CFigureSplitter* bar : m_splitters) {
    RECT r;
    if (bar && bar->IsShown() && ::PtInRect(bar->GetAreaRect(&r), pt)) return bar;
  }
  return nullptr;
}

void CCutStockTrend::Relayout() {
  // Before the first real layout the area is empty and there is nothing to divide. The keep
  // argument is 0, so a split the user dragged goes back to the standard shares.
  if (m_rcArea.right > m_rcArea.left && m_rcArea.bottom > m_rcArea.top) RecalcLayout(&m_rcArea, m_pHost, 0);
  RepaintPage();
}

void CCutStockTrend::RepaintPage() {
  m_dirty.assign(1, m_rcArea);
  if (m_pHost) m_pHost->RedrawObject(this);
}

// Redraws only what a push can have changed when the scales stayed the same: the legend strip
// above each shown plot and the columns from the changed point on. With first = 100 and 120 points
// the columns run from point 99 to point 119.
void CCutStockTrend::RepaintPlots(int first) {
  m_dirty.clear();
  // The line from the point before the first changed one, to the last point's bar.
  const int from = m_pPrice->PointX(std::max(0, first - 1)), to = m_pPrice->PointX(std::max(0, m_series.Count() - 1));
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i) {
    auto* f = dynamic_cast<CTrendFigure*>(m_figures[i]);
    if (!f || !f->IsShown()) continue;
    RECT area;
    f->GetArea(&area);
    const RECT plot = f->GetPlot();
    m_dirty.push_back(RECT{area.left, area.top, area.right, plot.top});
    RECT columns = plot;
    // If the points give no usable range, the whole plot stays in the list. Otherwise a small
    // margin on both sides covers the width of the line and of the last bar, cut at the plot's
    // edges.
    if (from >= 0 && to >= from) {
      columns.left = std::max(plot.left, (LONG)from - 1);
      columns.right = std::min(plot.right, (LONG)to + 2);
    }
    m_dirty.push_back(columns);
  }
  InvalidateDirty();
}

void CCutStockTrend::InvalidateDirty() {
  if (!m_pHost) return;
  for (const RECT& r : m_dirty) {
    // The host redraws objects, not rectangles, so one helper object is moved over each area in
    // turn.
    m_strip.MoveTo(&r, nullptr);
    m_pHost->RedrawObject(&m_strip);
  }
}

void CCutStockTrend::SetSubFigureType(int kind, BOOL request) {
  if (kind == TREND_SUB_ETF) kind = TREND_SUB_VOLUME;
  m_nSubKind = kind;
  FeedSubFigures(0);
  // The new sub-figure was hidden until now and has to be told where the cursor stands.
  if (CTrendSubFigure* sub = GetSubFigure()) sub->SetCursorPoint(m_nCursor);
  Relayout();
  // These two kinds have packets of their own. The volume ratio is taken from the series without a
  // request for it, so showing it costs no traffic.
  if (request && (kind == TREND_SUB_BUY_SELL || kind == TREND_SUB_OPEN_INTEREST)) OnDelayTimer();
}

// ---- the data road

BYTE* CCutStockTrend::MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR type, INT_PTR,
                                   CPtrArray* packets, CArray<SHORT, SHORT>* lengths) {
  if (length) *length = 0;
  const CodeInfo* target = code && code->wMarketType ? code : (m_pStock ? &m_pStock->m_code : nullptr);
  if (!target) return nullptr;
  const DWORD requester = GetRequesterId(this);
  CPtrArray infoPackets;
  CArray<SHORT, SHORT> infoLengths;
  std::vector<BYTE> main;
  std::vector<std::vector<BYTE>> extra;
  if (TestStyle(TrendStyleMultiDay) && !TestStyle(TrendStyleTick)) {
    // The several days: the current day (when asked again) and each previous day not held yet,
    // all in the arrays; no main packet.
    if (!packets || !lengths) return nullptr;
    const WORD dayType = GetDayRequestType(*target);
    std::vector<std::vector<BYTE>> days;
    if (m_bAskCurrentDay) days.push_back(MakeTrendDayRequest(dayType, *target, (BYTE)serial, requester, 0, TRUE));
    // With two days held and four wanted, this asks for the offsets -3 and -4. The null result
    // here does not mean failure; the caller has to look at the arrays.
    for (int i = (int)m_days.size(); i < m_nPrevDays; ++i)
      days.push_back(MakeTrendDayRequest(dayType, *target, (BYTE)serial, requester, -(i + 1), TRUE));
    for (const auto& day : days) {
      BYTE* p = new BYTE[day.size()];
      memcpy(p, day.data(), day.size());
      packets->Add(p);
      lengths->Add((SHORT)day.size());
    }
    m_bRequested = !days.empty();
    return nullptr;
  }
  // The order decides when several bits are set: ticks win over an embedded page, and that over a
  // history day.
  if (TestStyle(TrendStyleTick)) {
    main = MakeTrendRequest(PACKET_TREND_TICKS, *target, (BYTE)serial, requester);
  } else if (TestStyle(TrendStyleEmbedded)) {
    main = MakeTrendDayRequest(GetDayRequestType(*target), *target, (BYTE)serial, requester, 0, FALSE);
  } else if (TestStyle(TrendStyleHistoryDay)) {
    main = MakeTrendDayRequest(GetDayRequestType(*target), *target, (BYTE)serial, requester, m_currentDay.head.Date,
                               FALSE);
  } else {
    const WORD wanted = (WORD)type;
    if (wanted == PACKET_BUY_SELL_FORCE || wanted == PACKET_OPEN_INTEREST || wanted == PACKET_TREND) {
      main = MakeTrendRequest(wanted, *target, (BYTE)serial, requester);
    } else if (wanted == PACKET_TREND_DAY || wanted == PACKET_LEAD_TREND_DAY) {
      return nullptr;  // asked by type only: an empty request
    } else {
      main = MakeTrendRequest(PACKET_TREND, *target, (BYTE)serial, requester);
      if (m_nSubKind == TREND_SUB_BUY_SELL) extra.push_back(MakeTrendRequest(PACKET_BUY_SELL_FORCE, *target, (BYTE)serial, requester));
      // The ETF lines: the ticked ones by id, and those of the second map by its shown ids. The
      // minutes are asked as well, for the price and volume figures above them.
      if (m_nSubKind == TREND_SUB_ETF && wanted == 0)
        for (int mode : {1, 0}) {
          std::vector<BYTE> etf = MakeEtfRequest(mode == 1 ? m_etfLines : m_etfLines2, mode, *target, (BYTE)serial, requester);
          if (!etf.empty()) extra.push_back(std::move(etf));
        }
    }
    if (m_nSubKind == TREND_SUB_OPEN_INTEREST && wanted != PACKET_OPEN_INTEREST && wanted != PACKET_BUY_SELL_FORCE)
      extra.push_back(MakeTrendRequest(PACKET_OPEN_INTEREST, *target, (BYTE)serial, requester));
    // Each overlay asks its own trend, answered to its figure.
    if (wanted == 0)
      for (CDrawTOverlayTrend* o : m_overlays)
        extra.push_back(MakeTrendRequest(PACKET_OVERLAY_TREND, o->GetStock()->m_code, (BYTE)serial, GetRequesterId(o)));
    // The day's information list until it came: its items mark their minutes.
    if (wanted == 0 && !m_bInfoListReceived && m_pHost && packets && lengths && !TestStyle(TrendStyleNoMenu)) {
      CStockInfo* stock = m_pStock;
      m_pHost->MakeInfoRequest(&stock, 0, serial, INFO_KIND_TREND, &infoPackets, &infoLengths);
    }
  }
  if (main.empty()) return nullptr;
  BYTE* request = new BYTE[main.size()];
  memcpy(request, main.data(), main.size());
  if (length) *length = (SHORT)main.size();
  if (packets && lengths) {
    packets->Add(request);
    lengths->Add((SHORT)main.size());
    for (const auto& more : extra) {
      BYTE* p = new BYTE[more.size()];
      memcpy(p, more.data(), more.size());
      packets->Add(p);
      lengths->Add((SHORT)more.size());
    }
    // The information packets were gathered apart so that the page's own trend stays in front of
    // them.
    packets->Append(infoPackets);
    lengths->Append(infoLengths);
  } else {
    for (INT_PTR i = 0; i < infoPackets.GetSize(); ++i) delete[] static_cast<BYTE*>(infoPackets[i]);
  }
  m_bRequested = TRUE;
  return request;
}

// Sends the page's requests as one batch under one serial, taken before the packets are built
// because each of them carries it. The result of MakeRequests is ignored, since the arrays hold
// the same buffer and the loop at the end frees them.
void CCutStockTrend::OnDelayTimer() {
  if (!m_pStock) return;
  CPtrArray packets;
  CShortArray lengths;
  SHORT length = 0;
  const int serial = (BYTE)NextRequestSerial(1);
  MakeRequests(nullptr, serial, &length, 0, 0, &packets, &lengths);
  // The stock's quotes come with the batch's code list, and with them its pushes.
  CPtrArray codes;
  codes.Add(m_pStock);
  // The overlays' quotes are pushed with the page's, and so are those of the page's other panes.
  for (CDrawTOverlayTrend* o : m_overlays) codes.Add(o->GetStock());
  CollectPageStocks(m_pHost, codes);
  if (packets.GetSize()) SendRequestBatch(serial, &packets, &lengths, &codes, BATCH_SEND_NOW | 1, this);
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
}

int CCutStockTrend::OnCommData(CommNotice* notice, CWnd*) {
  // A notice of an earlier stage is ignored, so a partly received answer is never read.
  if (!notice || notice->nStage != COMM_STAGE_COMPLETE || !notice->pData) return 0;
  return TakeAnswer(notice->pData, notice->nReceived);
}

// Sorts an answer by its type and returns 1 if the page took it. Answers that are not under the
// page's own code or requester have to be tried before the general test for both. What passes that
// test fills the series, and the code after the switch then resets zoom and cursor for all types
// together.
int CCutStockTrend::TakeAnswer(const BYTE* data, int received) {
  if (!data || received < (int)sizeof(RequestHead) || !m_pStock || !IsCurrentAnswer(data)) return 0;
  // Overlays come first: their answers carry another stock's code and the overlay's requester id,
  // so the page's own test would turn them away.
  if (TakeOverlayData(data, received)) return 1;
  const RequestHead* head = reinterpret_cast<const RequestHead*>(data);
  const WORD type = head->wType;
  // One push can hold records of several stocks, so it is searched for the page's stock and not
  // judged by the code in its head.
  if (type == PACKET_QUOTE_PUSH) return TakeRealtimePush(data, received);
  if (type == PACKET_ETF_TREND || type == PACKET_ETF_TREND2) return TakeEtfAnswer(data, received);
  const BOOL ownStock = IsSameCode(&head->code, &m_pStock->m_code);
  if (type == PACKET_TICK_PUSH) {
    TickItem tick;
    if (TestStyle(TrendStyleTick | TrendStyleHistoryDay) || !FindPushedTick(data, received, m_pStock->m_code, &tick))
      return 0;
    const int first = m_series.ApplyPushedTick(tick, m_stock);
    if (first < 0) return 0;
    FeedFigures(first);
    RepaintPage();
    return 1;
  }
  if (type == 0x0501 || type == 0x0502) return TakeInfoListAnswer(data, received);
  if (!ownStock || !IsOwnAnswer(data)) return 0;
  int taken = 0;
  switch (type) {
    case PACKET_TREND:
    case PACKET_OVERLAY_TREND: {
      // A trend answer describes the minutes of the current day. On a tick, history or multi-day
      // page it would replace a series of another kind.
      if (TestStyle(TrendStyleTick | TrendStyleHistoryDay | TrendStyleMultiDay)) return 0;
      if (TestStyle(TrendStyleEmbedded) && IsExchangeIndexType(m_stock.market)) return 0;
      TrendAnswerView answer;
      if (!ReadTrendAnswer(data, received, &answer)) return 0;
      memcpy(m_currentDay.head.Quote, answer.quote, sizeof m_currentDay.head.Quote);
      memcpy(m_currentDay.Trade, answer.trade, sizeof m_currentDay.Trade);
      // The unit is worked out again now that a quote is at hand, and must be in m_stock before
      // TakeTrendPoints, which is given that context. Index volumes stay in units of 1.
      m_nVolumeUnit = IsExchangeIndexType(m_stock.market) ? 1 : std::max(1, GetHandSizeEx(&m_pStock->m_code, answer.quote));
      m_stock.handSize = m_nVolumeUnit;
      m_pVolume->SetVolumeUnit(m_nVolumeUnit);
      m_pForce->SetValueFormat(m_nVolumeUnit, 0);
      taken = m_series.TakeTrendPoints(answer, m_stock, m_nPointsPerDay);
      for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
        if (auto* f = dynamic_cast<CTrendFigure*>(m_figures[i])) f->SetCapacity(m_series.Capacity());
      // The minutes have been replaced, so the items of an information list that came earlier must
      // be matched to them again.
      if (!m_infoList.empty()) MarkInfoMineMinutes();
      FeedFigures(0);
      break;
    }
    case PACKET_BUY_SELL_FORCE: {
      TrendValuesView pairs;
      // Each entry holds a buy and a sell value, 8 bytes together; the open interest below has 4
      // bytes per entry.
      if (!ReadTrendValues(data, received, 8, &pairs)) return 0;
      taken = m_series.TakeBuySell(pairs, m_nPointsPerDay);
      FeedSubFigures(0);
      break;
    }
    case PACKET_OPEN_INTEREST: {
      TrendValuesView values;
      if (!ReadTrendValues(data, received, 4, &values)) return 0;
      taken = m_series.TakeOpenInterest(values, m_stock.market == 0x5900, m_nPointsPerDay);
      FeedSubFigures(0);
      break;
    }
    case PACKET_TREND_DAY:
    case PACKET_LEAD_TREND_DAY: {
      if (!TestStyle(TrendStyleEmbedded | TrendStyleMultiDay | TrendStyleHistoryDay)) return 0;
      TrendDayView day;
      if (!ReadTrendDayAnswer(data, received, &day)) return 0;
      m_stock.leadingIndex = type == PACKET_LEAD_TREND_DAY;
      if (TestStyle(TrendStyleMultiDay)) {
        AddDayToMultiDay(day);
        taken = 1;
        break;
      }
      m_currentDay.head = day.header;
      if (TestStyle(TrendStyleHistoryDay) && day.header.Date > 0) m_strTitle = FormatDayTitle(day.header.Date);
      TrendStockContext context = m_stock;
      // A day that names its own previous close is measured against it; a header value below 1
      // leaves the stock's. The choice is written back to m_stock before the feed, so the figures
      // use the same base as the points.
      if (day.header.PrevClose >= 1) context.prevClose = day.header.PrevClose;
      m_series.SetCapacity(m_nPointsPerDay);
      taken = m_series.TakeDay(day, context);
      m_stock.prevClose = context.prevClose;
      FeedFigures(0);
      break;
    }
    case PACKET_TREND_TICKS: {
      if (!TestStyle(TrendStyleTick)) return 0;
      TickAnswerView ticks;
      if (!ReadTickAnswer(data, received, &ticks) || ticks.count <= 0) return 0;
      taken = m_series.TakeTicks(ticks, m_stock);
      for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
        if (auto* f = dynamic_cast<CTrendFigure*>(m_figures[i])) f->SetCapacity(m_series.Capacity());
      FeedFigures(0);
      break;
    }
    default:
      return 0;
  }
  m_nZoomLevel = -1;
  StepZoom(0);
  // A shorter series can leave the cursor behind the last point. With 50 points a cursor at 80
  // moves to 49.
  if (m_nCursor >= m_series.Count()) SetCursor(m_series.Count() - 1, -1);
  RepaintPage();
  return taken >= 0 ? 1 : 0;
}

int CCutStockTrend::TakeRealtimePush(const BYTE* data, int received) {
  // A push only continues a series that an answer has begun, so nothing is taken before the first
  // point exists. A history page stands still.
  if (TestStyle(TrendStyleHistoryDay) || m_series.Count() < 1) return 0;
  const BYTE* record = nullptr;
  if (FindQuoteRecords(data, received, &record, m_pStock, nullptr, 0) < 0 || !record) return 0;
  // The record must lie inside what was received.
  if (record < data || record >= data + received) return 0;
  // The size the record claims is cut to the bytes that really arrived, so a truncated record is
  // not read past the buffer.
  const int size = std::min<int>(GetQuoteRecordSize(record), (int)(data + received - record));
  RealtimeRecord r;
  if (!ReadRealtimeRecord(record, size, &r)) return 0;
  memcpy(m_currentDay.head.Quote, r.quote, sizeof m_currentDay.head.Quote);
  memcpy(m_currentDay.Trade, r.trade, sizeof m_currentDay.Trade);
  const int oldCount = m_series.Count();
  int first;
  if (TestStyle(TrendStyleTick)) {
    first = m_series.ApplyRealtimeTick(r, m_stock);
    if (first >= 0 && m_series.Capacity() != m_pPrice->GetCapacity())
      for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
        if (auto* f = dynamic_cast<CTrendFigure*>(m_figures[i])) f->SetCapacity(m_series.Capacity());
  } else {
    // On a multi-day page the current day lies at the end of the series. With room for 1205 points
    // and 241 minutes a day, its first minute is at 964.
    const int offset = TestStyle(TrendStyleMultiDay) ? m_series.Capacity() - GetDayMinuteCount(m_stock.market) : 0;
    first = m_series.ApplyRealtime(r, m_stock, offset);
  }
  if (first < 0) return 0;
  // A new minute may be the one an item was published at.
  if (!m_infoList.empty() && m_series.Count() > oldCount) MarkInfoMineMinutes();
  // The scales are noted before the feed because feeding may change them; the comparison below
  // then tells whether the whole page must be painted.
  const double top = m_pPrice->GetTop(), bottom = m_pPrice->GetBottom(), volumes = m_pVolume->GetMaximum();
  CTrendSubFigure* sub = GetSubFigure();
  const double subTop = sub ? sub->GetMaximum() : 0, subBottom = sub ? sub->GetMinimum() : 0;
  // The feed begins no later than the point that was last before the push. With 100 old points and
  // a first change at 102 it starts at 99, so the line stays joined across the gap.
  FeedFigures(std::max(0, std::min(first, oldCount - 1)));
  // The tip is renewed only when the cursor stands on the newest point, the one a push can change
  // under it.
  if (m_nCursor >= 0 && m_nCursor >= oldCount - 1) ShowCursorTip();
  // The scales stay as they were in most pushes: only the plots and legends change then.
  const BOOL kept = top == m_pPrice->GetTop() && bottom == m_pPrice->GetBottom() && volumes == m_pVolume->GetMaximum() &&
                    (!sub || (subTop == sub->GetMaximum() && subBottom == sub->GetMinimum()));
  if (kept)
    RepaintPlots(std::max(0, std::min(first, oldCount - 1)));
  else
    RepaintPage();
  return 1;
}

// ---- page file

namespace {

constexpr int kMaxSavedEtfLines = 64;
void RefusePageRecord(CArchive& ar, LPCSTR why) {
  // Does not return: the exception ends the reading, so the callers need no further test after it.
  WriteErrorReport("DrawBaseLib", "CutStockTrend", __LINE__, why);
  AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
}

}  // namespace

void CCutStockTrend::Serialize(CArchive& ar) {
  CCutBase::Serialize(ar);
  // Records before version 3 hold no formulas, so neither the writing nor the reading side may
  // touch those fields then. Both sides must keep the same order and widths: an int count, the ids
  // as WORD, then a flag for each formula.
  const BOOL withFormulas = GetPageFileVersion() >= 3;
  if (ar.IsStoring()) {
    SHORT ids[ETF_LINE_COUNT];
    const int count = m_etfLines.GetLineIds(ids, ETF_LINE_COUNT);
    ar << count;
    for (int i = 0; i < count; ++i) ar << (WORD)ids[i];
    if (!withFormulas) return;
    for (const FigureFormula& f : m_figureFormulas) {
      ar << (int)!f.name.IsEmpty();
      if (!f.name.IsEmpty()) ar << f.name << f.kind;
    }
    return;
  }
  // The whole record is read before anything changes.
  int count = 0;
  ar >> count;
  // The count comes from the file and drives the loop, so it is limited before any id is read.
  if (count < 0 || count > kMaxSavedEtfLines) RefusePageRecord(ar, "页面文件ETF线数错误");
  std::vector<SHORT> ids;
  for (int i = 0; i < count; ++i) {
    WORD id = 0;
    ar >> id;
    // An id outside the known lines is read and dropped, which keeps the position in the archive
    // right without refusing the page.
    if (id < ETF_LINE_COUNT) ids.push_back((SHORT)id);
  }
  FigureFormula formulas[5];
  if (withFormulas)
    for (FigureFormula& f : formulas) {
      int carried = 0;
      ar >> carried;
      if (!carried) continue;
      ar >> f.name >> f.kind;
      if (!IsSoundName(f.name)) RefusePageRecord(ar, "页面文件分时指标名错误");
    }
  // From here on nothing more is read, so a refused record leaves the ETF lines and formulas as
  // they were.
  for (SHORT id : ids) m_etfLines.AddLine(id);
  m_etfLines.ResizeLines(m_series.Capacity());
  for (int i = 0; i < 5; ++i) m_figureFormulas[i] = formulas[i];
  AttachSavedFormulas();
}

// ---- page table

namespace {

CCutBase* CreateDefaultStockTrend() { return new CCutStockTrend; }

// The host's record names the sub-figure; a new page shows the volume ratio under its volume.
int SubKindOf(const PaneCreateArgs& args) {
  // The sub-figure kind travels in byPeriod; a value outside the accepted range means that none
  // was named.
  const int kind = args.byPeriod;
  return kind >= TREND_SUB_BUY_SELL && kind <= TREND_SUB_OPEN_INTEREST ? kind : TREND_SUB_VOLUME_RATIO;
}

CCutBase* CreateStockTrend(const PaneCreateArgs& args) {
  return new CCutStockTrend(args.pHost, args.pStock, 0, SubKindOf(args));
}

void ReuseStockTrend(CCutBase* pane, const PaneCreateArgs& args) {
  auto* page = dynamic_cast<CCutStockTrend*>(pane);
  if (page && args.pStock) page->SetStockRecord(args.pStock);
}

void SetUpStockTrend(CCutBase* pane, const PaneCreateArgs& args) {
  auto* page = dynamic_cast<CCutStockTrend*>(pane);
  if (!page) return;
  // Only a valid and different kind is applied, because SetSubFigureType lays the page out anew
  // even for the kind already shown.
  const int kind = args.byPeriod;
  if (kind >= TREND_SUB_BUY_SELL && kind <= TREND_SUB_OPEN_INTEREST && kind != page->GetSubFigureKind())
    page->SetSubFigureType(kind, FALSE);
}

}  // namespace

void RegisterStockTrendPage() {
  PaneClassEntry entry;
  entry.createDefault = CreateDefaultStockTrend;
  entry.create = CreateStockTrend;
  entry.reuse = ReuseStockTrend;
  entry.setup = SetUpStockTrend;
  RegisterPaneClass(PANE_STOCK_TREND, entry);
}

// Relies on TakeAnswer for the tests of size and of m_pStock. It checks requester and code itself,
// because TakeAnswer hands ETF packets on before its own test of them.
int CCutStockTrend::TakeEtfAnswer(const BYTE* data, int received) {
  const RequestHead* head = reinterpret_cast<const RequestHead*>(data);
  if (head->dwRequester != GetRequesterId(this) || !IsSameCode(&head->code, &m_pStock->m_code)) return 0;
  EtfAnswerView view;
  if (!ReadEtfAnswer(data, received, &view)) return 0;
  CEtfFieldMap& map = head->wType == PACKET_ETF_TREND ? m_etfLines : m_etfLines2;
  const int capacity = m_series.Capacity();
  map.ResizeLines(capacity);
  // Copies no more points than a line has room for: with 300 points received and a capacity of
  // 241, the last 59 are left out. A line that was unticked after the request has no place in the
  // map and is skipped.
  const int points = std::min(view.points, capacity);
  for (const EtfLineView& line : view.lines)
    if (int* values = map.GetLine(line.id)) memcpy(values, line.values, 4 * (size_t)points);
  FeedEtfFigure(0);
  RepaintPage();
  return 1;
}
