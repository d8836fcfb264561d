/*
 * Draws the small figures that can stand under the volume figure, from the minute series of a data
 * block. SetData stores the point count and the series, then lets Widen grow the range, which
 * PlaceTop turns into the plot's top; painting and label methods read that state later. Apart from
 * open interest, which copies its values, the figures keep pointers into the block, so the block
 * has to stay alive and in place until the next SetData.
 */
#include "charts/trend/DrawTSubFigures.h"

#include <algorithm>
#include <cmath>

#include "charts/trend/CutStockTrend.h"
#include "chartbase/ChartPainter.h"
#include "mfc/GdiObject.h"

// Starts from the range held so far, so points before start need no second look and old extremes
// stay. m_nCount must be set first because it bounds the scan; a null series is passed over. After
// ClearRange the range starts at 0..0 and so takes in zero: values 40 and 70 give 0..70.
BOOL CTrendSubFigure::Widen(const int* const* series, int n, int start) {
  const double oldTop = m_dMax, oldBottom = m_dBottom;
  double top = std::trunc(m_dMax), bottom = m_dBottom;
  for (int k = 0; k < n; ++k)
    for (int i = std::max(0, start); series[k] && i < m_nCount; ++i) {
      const int v = series[k][i];
      // A missing point would otherwise stretch the scale to the marker's value.
      if (v == TREND_INVALID) continue;
      top = std::max<double>(top, v);
      bottom = std::min<double>(bottom, v);
    }
  m_dMax = bottom + std::trunc(top - bottom);
  m_dBottom = bottom;
  PlaceTop();
  return m_dMax != oldTop || m_dBottom != oldBottom;
}

// Divides the range by one row fewer than the grid has and adds one such row on top: 0..100 with 5
// rows gives 25 a row and a top of 125, so the maximum sits on the fourth line. Layout calls this
// again through OnRowsChanged, since a new height changes the row count. With equal maximum and
// minimum the top stays at the maximum, and DrawValueLine then draws nothing.
void CTrendSubFigure::PlaceTop() {
  const double range = m_dMax - m_dBottom;
  m_dTop = m_dMax;
  if (range > 0) m_dTop += range / std::max(1, m_nValueRows - 1);
}

void CTrendSubFigure::ScaleTexts(double value, CString& left, CString& right, COLORREF& colour) const {
  left.Format("%.*f", m_nDecimals, value / std::max(1, m_nUnit));
  right = left;
  colour = TrendColour(27, RGB(204, 204, 0));
}

void CTrendSubFigure::DrawTitleLine(CDC* dc) {
  if (m_nCount <= 0) return;
  DrawLegendText(dc, m_rcPlotArea.left + 2, GetLegendText(), TrendColour(27, RGB(204, 204, 0)));
}

// ---- buy/sell force

CDrawTBuySellForce::CDrawTBuySellForce() : CTrendSubFigure("[买卖力道]") {}

void CDrawTBuySellForce::SetData(const TrendFigureData& data) {
  m_nCount = std::min(data.Count, m_nCapacity);
  if (data.Count <= 0) {
    ClearRange();
    m_pBuy = m_pSell = nullptr;
    m_nCursor = -1;
    m_nCount = 0;
    return;
  }
  m_pBuy = data.SeriesCount >= 1 ? static_cast<const int*>(data.Series[0]) : nullptr;
  m_pSell = data.SeriesCount >= 2 ? static_cast<const int*>(data.Series[1]) : nullptr;
  const int* series[2] = {m_pBuy, m_pSell};
  // Must follow the count and the pointers, as Widen reads both.
  Widen(series, 2, data.Start);
}

CString CDrawTBuySellForce::GetLegendText() const {
  CString text;
  const int at = LegendPoint();
  if (at < 0 || !m_pBuy || !m_pSell) return "买卖力道   ";
  // Both sides are divided before the subtraction, so Diff agrees with the two numbers printed:
  // unit 100 with 250 and 199 shows 2, 1 and 1.
  const long long b = m_pBuy[at] / std::max(1, m_nUnit), s = m_pSell[at] / std::max(1, m_nUnit);
  text.Format("买卖力道    Buy：%lld Sell：%lld Diff：%lld", b, s, b - s);
  return text;
}

void CDrawTBuySellForce::DrawContent(CDC* dc) {
  if (!m_pBuy || !m_pSell || m_nFirst >= m_nCount) return;
  m_differences.assign((size_t)m_nCount, 0);
  // Starting both at 0 keeps the zero line inside the spread even when the differences share one
  // sign. The scan runs to the last point, not to the last shown one.
  long long dmax = 0, dmin = 0;
  for (int i = m_nFirst; i < m_nCount; ++i) {
    m_differences[(size_t)i] = (long long)m_pBuy[i] - m_pSell[i];
    dmax = std::max(dmax, m_differences[(size_t)i]);
    dmin = std::min(dmin, m_differences[(size_t)i]);
  }
  // Equal only when the differences are all 0; the divisions below would then divide by zero.
  if (dmax == dmin) return;
  // The differences as bars from a zero line: a full spread takes half the plot.
  const int h = m_rcPlotArea.bottom - m_rcPlotArea.top;
  const double spread = 2.0 * ((double)dmax - dmin);
  // A quarter of the plot stays free above and below the bars. With h 200 and differences from
  // -100 to 300, the zero line lies 50 + 25 = 75 above the bottom, the tallest bar goes up 75 to
  // 150, and the lowest goes down 25 to 50.
  const int zero = m_rcPlotArea.bottom - (int)(h * 0.25 - h * (double)dmin / ((double)dmax - dmin) * 0.5 + 0.5);
  CPen up(PS_SOLID, 1, TrendColour(9, RGB(255, 60, 60)));
  CPen down(PS_SOLID, 1, TrendColour(10, RGB(0, 230, 0)));
  CPen* old = dc->SelectObject(&up);
  const int end = std::min(m_nCount, m_nFirst + m_nShown);
  for (int i = m_nFirst; i < end; ++i) {
    const long long d = m_differences[(size_t)i];
    if (d == 0) continue;
    const int height = (int)(h * std::fabs((double)d) / spread + 0.5);
    dc->SelectObject(d > 0 ? &up : &down);
    const int x = PointX(i);
    dc->MoveTo(x, zero);
    dc->LineTo(x, d > 0 ? zero - height : zero + height);
  }
  // The pens are destroyed on return, and GDI needs them out of the device context by then.
  dc->SelectObject(old);
  // The lines come after the bars to lie over them, and use the figure's own range, not the scale
  // of the bars.
  DrawValueLine(dc, m_pBuy, nullptr, m_nCount, PainterColor(38));
  DrawValueLine(dc, m_pSell, nullptr, m_nCount, PainterColor(39));
}

// ---- volume ratio

CDrawTVolumeRatio::CDrawTVolumeRatio() : CTrendSubFigure("[量比指标]") {
  m_nUnit = 100;
  m_nDecimals = 2;
}

void CDrawTVolumeRatio::SetData(const TrendFigureData& data) {
  m_nCount = std::min(data.Count, m_nCapacity);
  if (data.Count <= 0) {
    ClearRange();
    m_pRatios = nullptr;
    m_nCursor = -1;
    m_nCount = 0;
    return;
  }
  m_pRatios = data.SeriesCount >= 1 ? static_cast<const int*>(data.Series[0]) : nullptr;
  const int* series[1] = {m_pRatios};
  Widen(series, 1, data.Start);
}

// Ratios are held in hundredths: 123 is shown as 1.23. A missing point is shown as a dash.
CString CDrawTVolumeRatio::GetLegendText() const {
  CString text;
  const int at = LegendPoint();
  if (at < 0 || !m_pRatios) return "量比指标   ";
  if (m_pRatios[at] == TREND_INVALID) return "量比指标    量比：-";
  text.Format("量比指标    量比：%.2f", m_pRatios[at] * 0.01);
  return text;
}

void CDrawTVolumeRatio::ScaleTexts(double value, CString& left, CString& right, COLORREF& colour) const {
  left.Format("%.2f", value / 100.0);
  right = left;
  colour = TrendColour(26, RGB(204, 204, 0));
}

void CDrawTVolumeRatio::DrawContent(CDC* dc) { DrawValueLine(dc, m_pRatios, nullptr, m_nCount, PainterColor(35)); }

// ---- open interest

CDrawTOpenInterest::CDrawTOpenInterest() : CTrendSubFigure("[总持指标]") {}

void CDrawTOpenInterest::SetCapacity(int n) {
  CTrendSubFigure::SetCapacity(n);
  m_interest.assign((size_t)std::max(0, n), 0);
}

void CDrawTOpenInterest::SetData(const TrendFigureData& data) {
  if (data.Count <= 0) {
    m_nCount = 0;
    ClearRange();
    std::fill(m_interest.begin(), m_interest.end(), 0);
    return;
  }
  // Bounded by the own buffer, so the copy below cannot run past it.
  m_nCount = std::min(data.Count, (int)m_interest.size());
  const int* series = data.SeriesCount >= 1 ? static_cast<const int*>(data.Series[0]) : nullptr;
  // Copies from point 0 whatever Start is, so the series must hold the block from its first point.
  if (series) std::copy(series, series + m_nCount, m_interest.begin());
  // A block from point 0 starts the range afresh at its first value instead of at zero: 50000 to
  // 50300 fills the plot, where a range from 0 would flatten the line at the top.
  if (data.Start == 0 && m_nCount > 0) m_dMax = m_dBottom = m_interest[0];
  const int* own[1] = {m_interest.data()};
  Widen(own, 1, data.Start);
}

CString CDrawTOpenInterest::GetLegendText() const {
  CString text;
  const int at = LegendPoint();
  if (at < 0) return "总持指标";
  text.Format("总持指标  总持:%d", m_interest[(size_t)at]);
  return text;
}

void CDrawTOpenInterest::DrawContent(CDC* dc) {
  if (m_interest.empty()) return;
  DrawValueLine(dc, m_interest.data(), nullptr, m_nCount, PainterColor(35));
}

// ---- ADL and long/short

namespace {

// Colour items of the two lines and their axis texts.
constexpr int kAdlLine = 36, kLongShortLine = 37, kAdlText = 28, kLongShortText = 29;

}  // namespace

CDrawTIndexLine::CDrawTIndexLine(Kind kind)
    : CTrendSubFigure(kind == ADL ? "[大盘-ADL指标]" : "[大盘-多空指标]"), m_kind(kind) {}

void CDrawTIndexLine::SetData(const TrendFigureData& data) {
  m_nCount = std::min(data.Count, m_nCapacity);
  if (data.Count <= 0) {
    ClearRange();
    m_pSeries = nullptr;
    m_nCursor = -1;
    m_nCount = 0;
    return;
  }
  m_pSeries = data.SeriesCount >= 1 ? static_cast<const int*>(data.Series[0]) : nullptr;
  const int* series[1] = {m_pSeries};
  Widen(series, 1, data.Start);
}

CString CDrawTIndexLine::GetLegendText() const {
  const char* name = m_kind == ADL ? "ＡＤＬ指标   " : "多空指标   ";
  const int at = LegendPoint();
  if (at < 0 || !m_pSeries) return name;
  CString text;
  // The integer division cuts toward zero: -150 with unit 100 shows -1.
  text.Format("%s%s%d", name, m_kind == ADL ? " ＡＤＬ：" : " 多空：", m_pSeries[at] / std::max(1, m_nUnit));
  return text;
}

void CDrawTIndexLine::ScaleTexts(double value, CString& left, CString& right, COLORREF& colour) const {
  // The base call also writes a colour, so the line's own colour has to be set after it.
  CTrendSubFigure::ScaleTexts(value, left, right, colour);
  colour = TrendColour(m_kind == ADL ? kAdlText : kLongShortText, RGB(204, 204, 0));
}

void CDrawTIndexLine::DrawContent(CDC* dc) {
  // A long/short line without any spread has nothing to show.
  if (!m_pSeries || (m_kind == LONG_SHORT && m_dMax == m_dBottom)) return;
  DrawValueLine(dc, m_pSeries, nullptr, m_nCount, PainterColor(m_kind == ADL ? kAdlLine : kLongShortLine));
}
