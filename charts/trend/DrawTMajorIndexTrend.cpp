/*
 * Scales the index line around the previous close. SetIndexData takes the page's arrays, widens
 * the half span to the farthest valid value, rounds it to a percent and derives the step per row,
 * from which UpdateRange sets the plot's top and bottom. A change of rows repeats only the last
 * two steps. The arrays are kept as pointers, so they must outlive their use by the figure.
 */
#include "charts/trend/DrawTMajorIndexTrend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "charts/trend/CutStockTrend.h"
#include "chartbase/QvViewObj.h"

CDrawTMajorIndexTrend::CDrawTMajorIndexTrend() { SetDisplayName("[大盘-分时走势]"); }

double CDrawTMajorIndexTrend::WholePercentRange(long long range, int p) {
  if (p <= 0 || (range * 10000 / p) % 100 == 0) return (double)range;
  // Range 45 on p 3000 is 1.5 percent: trunc(-1.5) is -1, k becomes 2 and the result 60.
  const double k = 1.0 - std::trunc(range * -100.0 / p);
  return p * k * 0.01;
}

void CDrawTMajorIndexTrend::SetIndexData(const TrendFigureData& data) {
  m_nCount = std::min(data.Count, m_nCapacity);
  if (data.Count <= 0 || data.SeriesCount < 1) {
    m_nCount = 0;
    m_nRange = 0;
    m_dRangeD = 0;
    m_dStep = 0;
    m_pPoints = nullptr;
    m_pAverage = nullptr;
    m_pRiseFall = nullptr;
    UpdateRange();
    return;
  }
  m_pPoints = static_cast<const MinutePoint*>(data.Series[0]);
  m_pAverage = data.SeriesCount > 1 ? static_cast<const int*>(data.Series[1]) : nullptr;
  m_pRiseFall = data.SeriesCount > 2 ? static_cast<const int*>(data.Series[2]) : nullptr;
  m_pEtfLines = nullptr;
  const int oldRange = m_nRange, oldPreClose = m_nPreClose;
  const int p = data.PreClose;
  m_nPreClose = p;
  // Points below the previous close widen the span as those above do: a line below the axis
  // would leave the plot.
  long long range = m_nRange;
  for (int i = std::clamp(data.Start, 0, m_nCount); m_pPoints && i < m_nCount; ++i)
    if (m_pPoints[i].Value > 0 && m_pPoints[i].Value != TREND_INVALID)
      range = std::max(range, std::llabs((long long)m_pPoints[i].Value - p));
  for (int i = std::clamp(data.Start, 0, m_nCount); m_pAverage && i < m_nCount; ++i)
    if (m_pAverage[i] != TREND_INVALID) range = std::max(range, std::llabs((long long)m_pAverage[i] - p));
  m_nRange = (int)std::min<long long>(range, INT32_MAX);
  // m_nRange is the truncated copy of m_dRangeD: 2 percent of 3333 is 66.66 there and 66 here.
  // Rounding again only after a change keeps that fraction.
  if (m_nRange != oldRange || p != oldPreClose || m_dRangeD <= 0) {
    m_dRangeD = std::min(WholePercentRange(m_nRange, p), (double)INT32_MAX);
    m_nRange = (int)m_dRangeD;
  }
  if (m_nValueRows > 0) m_dStep = m_dRangeD * 2 / m_nValueRows;
  UpdateRange();
}

void CDrawTMajorIndexTrend::UpdateRange() {
  // Unlike the base class this adds no spare row: close 3000, 12 rows and step 10 give 2940 to
  // 3060.
  const double half = (m_nValueRows / 2) * DrawStep();
  m_dBottom = std::trunc(m_nPreClose - half + 0.5);
  m_dTop = std::trunc(m_nPreClose + half + 0.5);
}

void CDrawTMajorIndexTrend::OnRowsChanged() {
  if (m_nValueRows > 0) m_dStep = m_dRangeD * 2 / m_nValueRows;
  UpdateRange();
}
