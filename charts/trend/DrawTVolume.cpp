/*
 * Draws the traded volume as one vertical bar per minute, scaled to the largest volume. SetData
 * keeps pointers into the data block, which must therefore outlive later paints, and sets m_dTop,
 * which the bars, the axis labels and ExchangeParams share. Volumes are held as delivered and
 * divided by m_nVolumeUnit for text alone.
 */
#include "charts/trend/DrawTVolume.h"

#include <algorithm>
#include <cmath>

#include "charts/trend/CutStockTrend.h"
#include "charts/trend/DrawTStockTrend.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/QvViewObj.h"
#include "mfc/GdiObject.h"

// The top four bits are compared as a whole: 0x8101 gives the second word, 0x9101 does not.
LPCSTR VolumeLegendWord(WORD market) { return (market & 0xF000) == 0x8000 ? "跳动量   " : "成交量   "; }

// The step is chosen before rounding: 9999 stays as it is, 12345 becomes 1.2万, and 99999999
// becomes 10000.0万, not 1.00亿.
CString ScaledVolumeText(double value) {
  CString text;
  if (std::fabs(value) >= 1e8)
    text.Format("%.2f亿", value / 1e8);
  else if (std::fabs(value) >= 1e4)
    text.Format("%.1f万", value / 1e4);
  else
    text.Format("%.0f", value);
  return text;
}

CDrawTVolume::CDrawTVolume() : CTrendFigure("[分时成交量]") {}

void CDrawTVolume::SetData(const TrendFigureData& data) {
  m_nCount = std::min(data.Count, m_nCapacity);
  if (data.Count <= 0) {
    m_dTop = 0;
    m_pVolumes = nullptr;
    m_pPoints = nullptr;
    m_nCount = 0;
    return;
  }
  m_pVolumes = data.SeriesCount >= 1 ? static_cast<const int*>(data.Series[0]) : nullptr;
  m_pPoints = data.SeriesCount == 2 ? static_cast<const MinutePoint*>(data.Series[1]) : nullptr;
  // A block that continues the day keeps the maximum so far; one from point 0 starts again, so the
  // scale can also shrink.
  double maximum = data.Start != 0 ? std::trunc(m_dTop) : 0;
  for (int i = std::max(0, data.Start); m_pVolumes && i < m_nCount; ++i)
    if (m_pVolumes[i] != TREND_INVALID) maximum = std::max<double>(maximum, m_pVolumes[i]);
  m_dTop = maximum;
  m_dBottom = 0;
}

int CDrawTVolume::ExchangeParams(void* params, int set) {
  auto* r = static_cast<TrendAxisParams*>(params);
  if (!r) return 0;
  if (!set) {
    r->Reference = (int)m_dTop;
    return 1;
  }
  // The marker leaves the top as it is; the figure is redrawn either way.
  if (r->Reference != TREND_INVALID) m_dTop = r->Reference;
  if (m_pHost) m_pHost->RedrawObject(this);
  return 1;
}

void CDrawTVolume::ScaleTexts(double value, CString& left, CString& right, COLORREF& colour) const {
  left = ScaledVolumeText(value / m_nVolumeUnit);
  right = left;
  colour = TrendColour(25, RGB(204, 204, 0));
}

void CDrawTVolume::DrawContent(CDC* dc) {
  if (!m_pVolumes || m_nCount <= 0 || m_dTop <= 0) return;
  CPen up(PS_SOLID, 1, TrendColour(34, RGB(255, 255, 84)));
  CPen down(PS_SOLID, 1, TrendColour(33, RGB(0, 255, 255)));
  CPen* old = dc->SelectObject(&up);
  CPen* current = &up;
  const int h = m_rcPlotArea.bottom - m_rcPlotArea.top;
  const int base = m_rcPlotArea.bottom - 1;
  const int end = std::min(m_nCount, m_nFirst + m_nShown);
  for (int i = m_nFirst; i < end; ++i) {
    const int v = m_pVolumes[i];
    if (v <= 0 || v == TREND_INVALID) continue;
    // The bar covers height + 1 pixels, since LineTo leaves out its end point. With h 100 and a
    // top of 1000, volume 1000 gives height 99 and fills the plot, volume 5 gives one pixel, and
    // volume 4 gives -1 and is skipped.
    const int height = ClampToInt(v * (double)h / m_dTop + 0.5) - 1;
    if (height < 0) continue;
    // The first shown bar is compared with nothing, which also keeps i - 1 from going below 0; it
    // takes the rising pen, as an unchanged price does.
    const BOOL fell = m_pPoints && i > m_nFirst && m_pPoints[i].Value < m_pPoints[i - 1].Value;
    CPen* want = fell ? &down : &up;
    if (want != current) {
      dc->SelectObject(want);
      current = want;
    }
    const int x = PointX(i);
    dc->MoveTo(x, base);
    dc->LineTo(x, base - height - 1);
  }
  dc->SelectObject(old);
}

void CDrawTVolume::DrawTitleLine(CDC* dc) {
  const WORD market = m_pPage && m_pPage->GetStock() ? m_pPage->GetStock()->m_code.wMarketType : 0;
  // The returned x is the right end of the word, where the value is then written.
  int x = DrawLegendText(dc, m_rcPlotArea.left + 2, VolumeLegendWord(market), TrendColour(25, RGB(204, 204, 0)));
  const int at = m_nCursor >= 0 && m_nCursor < m_nCount ? m_nCursor : m_nCount - 1;
  if (at >= 0 && m_pVolumes) {
    CString text;
    text.Format("%s", (LPCSTR)ScaledVolumeText((double)m_pVolumes[at] / m_nVolumeUnit));
    DrawLegendText(dc, x, text, TrendColour(13, RGB(0, 196, 196)));
  }
}
