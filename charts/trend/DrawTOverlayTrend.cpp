/*
 * Keeps a second stock's minute series and draws it as a single line over the price figure.
 * Answers and pushed records go into the series under the context SetStock prepared, so the stock
 * must be set first; Feed then hands the series to the base figure, which also updates the page's
 * shared scale. The selected overlay is one number shared by all instances.
 */
#include "charts/trend/DrawTOverlayTrend.h"

#include <algorithm>

#include "charts/trend/CutStockTrend.h"
#include "charts/trend/TrendPackets.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/QvViewObj.h"
#include "formula/ColorSetting.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/Packets.h"
#include "market/Records.h"
#include "mfc/GdiObject.h"

// Selecting one overlay deselects the others; -1 selects none as long as overlay numbers are not
// negative.
short CDrawTOverlayTrend::s_nSelected = -1;

CDrawTOverlayTrend::CDrawTOverlayTrend() { SetDisplayName("[叠加]"); }

void CDrawTOverlayTrend::SetStock(CStockInfo* stock) {
  if (!stock) return;
  CDrawTStockTrend::SetStock(stock);
  const CodeInfo& code = m_pStock->m_code;
  m_context = TrendStockContext{};
  m_context.market = code.wMarketType;
  m_context.prevClose = m_pStock->m_nPrevClose;
  m_context.avgVolume = m_pStock->m_nAvgVolume;
  // Indexes count volume in single units, and the lower limit of 1 keeps the hand size usable as a
  // divisor.
  m_context.handSize = IsExchangeIndexType(code.wMarketType) ? 1 : std::max(1, GetHandSizeEx(&code, nullptr));
  SetValueFormat(std::max(1, GetPriceUnitOfCode(&code)), GetDisplayDecimals(&code));
  SetPreClose(m_context.prevClose);
  SetDisplayName(m_pStock->GetName());
}

COLORREF CDrawTOverlayTrend::GetLineColour() const { return m_pColour ? m_pColour->color : RGB(255, 255, 255); }

BOOL CDrawTOverlayTrend::TakeTrendAnswer(const BYTE* data, int received, int capacity) {
  TrendAnswerView answer;
  if (!m_pStock || !ReadTrendAnswer(data, received, &answer)) return FALSE;
  m_series.TakeTrendPoints(answer, m_context, capacity);
  return TRUE;
}

int CDrawTOverlayTrend::TakeRealtime(const RealtimeRecord& record) {
  if (m_series.Count() < 1) return -1;
  return m_series.ApplyRealtime(record, m_context, 0);
}

void CDrawTOverlayTrend::Feed(int start, double* pageScale) {
  const void* series[2] = {m_series.Points(), m_series.Averages()};
  TrendFigureData data;
  data.Count = m_series.Count();
  data.Start = start;
  data.PreClose = m_context.prevClose;
  data.SeriesCount = 2;
  data.Series = series;
  SetTrendData(data, pageScale);
}

BOOL CDrawTOverlayTrend::HitTestLabel(int x, int y) {
  RECT area;
  GetArea(&area);
  const RECT box{m_nLabelLeft, area.top, m_nLabelLeft + m_nLabelWidth, area.top + TREND_TITLE_HEIGHT};
  // A press outside the box leaves the current selection alone.
  if (m_nLabelWidth <= 0 || !::PtInRect(&box, POINT{x, y})) return FALSE;
  SetSelected(m_nNumber);
  return TRUE;
}

void CDrawTOverlayTrend::Draw(CDC* dc, const RECT*) {
  if (!dc || !IsShown() || !m_nEnabled || m_nValueRows <= 0 || m_nCapacity < 1) return;
  // The shared scale may have grown since this overlay was fed, so the bounds are taken afresh
  // before each drawing.
  UpdateRange();
  if (m_nCount <= 0 || !m_pPoints) return;
  ColorSetting pen(GetLineColour(), PS_SOLID, IsSelected() ? 2 : 1);
  dc->SaveDC();
  dc->IntersectClipRect(&m_rcPlotArea);
  DrawValueLine(dc, nullptr, m_pPoints, m_nCount, &pen);
  dc->RestoreDC(-1);
}
