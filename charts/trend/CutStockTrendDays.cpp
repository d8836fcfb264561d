// The stock intraday page's several days (最近N日分时): the previous days held beside the current
// one in joined arrays, oldest first, each day taking one day's points.
#include <algorithm>

#include "charts/trend/CutStockTrend.h"
#include "charts/trend/DrawTSubFigures.h"
#include "charts/trend/DrawTVolume.h"
#include "market/MarketTable.h"

namespace {

int MarketCurrentDate(WORD market) {
  const MarketInfo* info = GetMarketInfoOfMarket(market);
  return info ? info->nDate : 0;
}

}  // namespace

void CCutStockTrend::ShowOneDay() {
  m_days.clear();
  m_nPrevDays = 0;
  m_bAskCurrentDay = FALSE;
  ClearStyleBits(TrendStyleMultiDay);
  RebuildForStock();
}

void CCutStockTrend::ShowSeveralDays(int prevDays) {
  if (!m_pStock) return;
  RemoveOverlay(OVERLAYS_ALL, nullptr, FALSE);
  m_nPrevDays = std::clamp(prevDays, 1, 11);
  SetStyleBits(TrendStyleMultiDay);
  if (TestStyle(TrendStyleTick)) {
    // From the ticks the current day is asked again as a day of its own.
    ClearStyleBits(TrendStyleTick);
    m_days.clear();
    RebuildForStock();
    m_bAskCurrentDay = TRUE;
  } else {
    m_bAskCurrentDay = FALSE;
  }
  // Fewer days than held: the oldest go, the arrays lose their points.
  const int p = m_nPointsPerDay;
  const int surplus = (int)m_days.size() - m_nPrevDays;
  if (surplus > 0) {
    m_days.erase(m_days.begin(), m_days.begin() + surplus);
    m_series.DropFront(surplus * p);
    for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
      if (auto* f = dynamic_cast<CTrendFigure*>(m_figures[i])) f->SetCapacity(m_series.Capacity());
    FeedFigures(0);
  }
  m_nZoomLevel = -1;
  StepZoom(0);
  RepaintPage();
}

void CCutStockTrend::AddDayToMultiDay(const TrendDayView& day) {
  if (!m_pStock || day.count <= 0) return;
  const int today = MarketCurrentDate(m_stock.market);
  if (today == 0) return;
  const int p = std::max(0, m_nPointsPerDay);
  const int date = day.header.Date < 1 ? today : day.header.Date;
  int g = 0;
  size_t place = 0;
  BOOL held = FALSE;
  for (; place < m_days.size(); ++place) {
    if (m_days[place].head.Date == date) {
      held = TRUE;
      break;
    }
    if (m_days[place].head.Date > date) break;
    g += p;
  }
  if (held) {
    m_days[place].head = day.header;
    m_days[place].head.Date = date;
  } else if (date < today) {
    if ((int)m_days.size() < m_nPrevDays) {
      m_series.InsertGapAt(p, g);
    } else {
      // The oldest day makes room: the days before the new one's place move a day towards the start.
      if (place == 0) return;  // older than every day held: not shown
      m_series.DropFront(p);
      m_series.InsertGapAt(p, g - p);
      m_days.erase(m_days.begin());
      --place;
      g -= p;
    }
    TrendDayRecord record;
    record.head.Date = date;
    record.head.PointCount = 241;
    m_days.insert(m_days.begin() + (std::ptrdiff_t)place, record);
  } else {
    // The current day follows every held day.
    g = (int)m_days.size() * p;
    if (m_series.Capacity() < g + p) m_series.InsertGapAt(g + p - m_series.Capacity(), m_series.Capacity());
    m_currentDay.head = day.header;
    m_currentDay.head.Date = date;
  }
  const int fallback = day.header.PrevClose >= 1 ? day.header.PrevClose : m_stock.prevClose;
  if (m_series.Capacity() < g + std::min(day.count, p)) return;
  m_series.WriteDayAt(day, g, p, fallback, m_stock.market);
  if (date >= today || g + p > m_series.Count()) {
    // The current day ends the shown points where its own points end.
    const int n = std::min(day.count, p);
    m_series.ExtendCount(date >= today ? g + n : g + p);
  }
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (auto* f = dynamic_cast<CTrendFigure*>(m_figures[i])) f->SetCapacity(m_series.Capacity());
  FeedFigures(0);
}
