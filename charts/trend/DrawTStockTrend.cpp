/*
 * Draws the intraday price figure and keeps its vertical scale. SetTrendData stores pointers into
 * the caller's arrays, finds the half span around the previous close and turns it into a step per
 * row, and reports the page's shared scale where one is passed. DrawStep then chooses between the
 * own step and that shared scale, and UpdateRange derives the bounds from it, so a change to step,
 * scale, rows or previous close needs UpdateRange before values are placed. The arrays must stay
 * valid while the figure draws.
 */
#include "charts/trend/DrawTStockTrend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "charts/trend/CutStockTrend.h"
#include "charts/trend/EtfFieldMap.h"
#include "charts/trend/TrendSeries.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/QvViewObj.h"
#include "mfc/GdiObject.h"

namespace {

// The largest distance of a positive price from p over [s, e).
long long PriceDeviation(const MinutePoint* points, int s, int e, int p) {
  long long best = 0;
  for (int i = s; points && i < e; ++i)
    if (points[i].Value > 0 && points[i].Value != TREND_INVALID) best = std::max(best, std::llabs((long long)points[i].Value - p));
  return best;
}

// seed != 0: the largest |v - p|, at least seed; seed 0: the largest value (at least 0) minus p.
long long LineDeviation(const int* values, int s, int e, int p, long long seed) {
  // The seed selects the measure. With p 1000 and values 970 and 1020, a seed of 10 gives 30,
  // while seed 0 gives 20. With seed 0 the result is negative if all values lie below p; callers
  // take the larger of it and another span.
  if (seed != 0) {
    long long best = seed;
    for (int i = s; values && i < e; ++i)
      if (values[i] != TREND_INVALID) best = std::max(best, std::llabs((long long)values[i] - p));
    return best;
  }
  long long high = 0;
  for (int i = s; values && i < e; ++i)
    if (values[i] != TREND_INVALID) high = std::max<long long>(high, values[i]);
  return high - p;
}

// The percent scale put aside while the fixed ten-percent scale is on. It is held once for the
// whole program, not per page.
double s_savedScale = 0;
int s_savedFlag = 0;

}  // namespace

CDrawTStockTrend::CDrawTStockTrend() : CTrendFigure("[分时走势]") {}

void CDrawTStockTrend::SetValueFormat(int unit, int decimals) {
  m_nUnit = unit > 0 ? unit : 1000;
  m_nDecimals = decimals >= 0 ? decimals : 2;
}

void CDrawTStockTrend::SetTrendData(const TrendFigureData& data, double* pageScale) {
  m_nCount = std::min(data.Count, m_nCapacity);
  if (data.Count <= 0) {
    m_dStep = 0;
    m_nRange = 0;
    m_nPreClose = 0;
    m_pPoints = nullptr;
    m_pAverage = nullptr;
    m_pEtfLines = nullptr;
    m_nCount = 0;
    if (pageScale) *pageScale = 0;
    UpdateRange();
    return;
  }
  m_pPoints = data.SeriesCount >= 1 ? static_cast<const MinutePoint*>(data.Series[0]) : nullptr;
  m_pAverage = data.SeriesCount >= 2 ? static_cast<const int*>(data.Series[1]) : nullptr;
  m_pEtfLines = data.SeriesCount >= 3 ? static_cast<const CEtfFieldMap*>(data.Series[2]) : nullptr;
  // The fourth series is only a switch: its contents are not read, a non-null pointer makes the
  // average line count towards the span.
  m_bAverageInRange = data.SeriesCount >= 4 && data.Series[3] != nullptr;
  m_nPreClose = data.PreClose;
  const int p = m_nPreClose;
  const int rows = m_nValueRows;
  long long minRange = 0;
  if (m_nDecimals > 0)
    minRange = (long long)(m_nUnit / std::pow(10.0, m_nDecimals) * (rows / 2) + p + 0.5) - p;
  const int s = std::clamp(data.Start, 0, m_nCount), e = m_nCount;
  // Starting from the previous span lets an update pass only its new points; the branches that
  // assign without it measure afresh.
  long long range = m_nRange;
  if (m_pEtfLines) {
    // The lines' own reach: the day's extremes, then every line's highest value.
    range = data.High > 0 && data.Low > 0 ? std::max((long long)data.High - p, (long long)p - data.Low) : 0;
    m_pEtfLines->ForEach([&](SHORT, const EtfLine& line) {
      if (line.Values) range = std::max(range, LineDeviation(line.Values, s, std::min(e, line.Count), p, 0));
    });
  } else if (data.High == data.Low && data.High != 0) {
    range = PriceDeviation(m_pPoints, s, e, p);
    if (m_bAverageInRange) range = LineDeviation(m_pAverage, s, e, p, range);
  } else if (data.High != 0 && data.Low != 0) {
    // Both day extremes are known here, so they widen the span along with the points.
    range = std::max({range, (long long)data.High - p, (long long)p - data.Low, PriceDeviation(m_pPoints, s, e, p)});
  } else {
    range = std::max(range, PriceDeviation(m_pPoints, s, e, p));
    if (m_bAverageInRange) range = LineDeviation(m_pAverage, s, e, p, range);
  }
  range = std::max(range, minRange);
  // The span is computed in 64 bits and capped, so differences from a large previous close cannot
  // overflow the int.
  m_nRange = (int)std::min<long long>(range, INT32_MAX);
  if (rows > 0) m_dStep = 2.0 * m_nRange / rows;
  // In percent mode the page keeps the largest share any figure reported: p 1000, 10 rows and step
  // 10 give 50 / 1000 = 0.05. Price mode stores this figure's step instead, and the ten-percent
  // mode a constant.
  if (pageScale) {
    const TrendAxisMode mode = m_pPage ? m_pPage->GetAxisMode() : TREND_AXIS_PRICE;
    if (mode == TREND_AXIS_PRICE)
      *pageScale = m_dStep;
    else if (mode == TREND_AXIS_PERCENT && p != 0)
      *pageScale = std::max(*pageScale, (std::trunc((rows / 2) * m_dStep + p + 0.5) - p) / p);
    else if (mode == TREND_AXIS_TEN_PERCENT)
      *pageScale = 0.1;
  }
  UpdateRange();
}

void CDrawTStockTrend::OnRowsChanged() {
  if (m_nValueRows > 0) m_dStep = 2.0 * m_nRange / m_nValueRows;
  // The page is told before the bounds are computed, so that a shared scale it changes in response
  // is already the one DrawStep reads.
  if (m_pPage) m_pPage->OnPriceStepChanged(this);
  UpdateRange();
}

double CDrawTStockTrend::DrawStep() const {
  const int half = m_nValueRows / 2;
  // The shared scale is a fraction of the previous close over half the rows: 1000 * 0.05 / 5 = 10
  // a row. Stocks at different prices therefore show equal percentages at equal heights.
  if (m_pPage && m_pPage->GetAxisMode() != TREND_AXIS_PRICE && half > 0) return m_nPreClose * m_pPage->GetAxisScale() / half;
  return m_dStep;
}

void CDrawTStockTrend::UpdateRange() {
  // One row more than half the grid is added on each side: close 1000, 10 rows and step 10 give
  // 940 to 1060.
  const double h = (m_nValueRows / 2 + 1) * DrawStep();
  m_dTop = std::trunc(m_nPreClose + h);
  m_dBottom = std::trunc(m_nPreClose - h);
}

void CDrawTStockTrend::DrawPlain(CDC* dc, CWnd* window) {
  // The bounds without the extra rows apply only around the base call; the usual ones are put back
  // afterwards.
  const double top = m_dTop, bottom = m_dBottom;
  const double h = (m_nValueRows / 2) * DrawStep();
  m_dTop = std::trunc(m_nPreClose + h);
  m_dBottom = std::trunc(m_nPreClose - h);
  CTrendFigure::DrawPlain(dc, window);
  m_dTop = top;
  m_dBottom = bottom;
}

int CDrawTStockTrend::ExchangeParams(void* params, int set) {
  auto* r = static_cast<TrendAxisParams*>(params);
  if (!r) return 0;
  if (!set) {
    r->Step = m_dStep;
    r->Range = m_nRange;
    r->Reference = m_nPreClose;
    return 1;
  }
  // Step and range are taken as given and not matched to each other. A later change of rows
  // computes the step from the range again and replaces a step set here.
  if (r->Step != TREND_INVALID) m_dStep = r->Step;
  if (r->Range != TREND_INVALID) m_nRange = r->Range;
  if (r->Reference != TREND_INVALID) m_nPreClose = r->Reference;
  UpdateRange();
  if (m_pHost) m_pHost->RedrawObject(this);
  return 1;
}

CString CDrawTStockTrend::GetTitleName() const {
  if (m_pPage && m_pPage->TestStyle(TrendStyleTick)) return "[TICK图]";
  return GetDisplayName();
}

void CDrawTStockTrend::SwitchAxisMode(double* scale, BYTE* mode, int newMode) {
  if (!scale || !mode) return;
  // Percent mode at scale 0.05 goes to the fixed 0.1, and the next request 2 brings 0.05 back.
  // Coming from price mode nothing is saved, so the second request 2 returns to price mode with
  // scale 0.
  if (newMode == 2 && *mode == 1) {
    *mode = 2;
    s_savedScale = *scale;
    s_savedFlag = 1;
    *scale = 0.1;
  } else if (newMode == 2 && *mode != 1 && s_savedFlag) {
    *mode = 1;
    *scale = s_savedScale;
    s_savedFlag = 0;
    s_savedScale = 0;
  } else if (*mode == 2) {
    *mode = 0;
    *scale = 0;
  } else {
    *mode = (BYTE)newMode;
    *scale = newMode == 2 ? 0.1 : 0;
  }
}

void CDrawTStockTrend::ScaleTexts(double value, CString& left, CString& right, COLORREF& colour) const {
  const double unit = m_nUnit > 0 ? m_nUnit : 1000;
  left.Format("%.*f", m_nDecimals, value / unit);
  if (m_nPreClose > 0) {
    const double percent = (value - m_nPreClose) * 100.0 / m_nPreClose;
    // Tiny negative percentages would print as "-0.00", so anything that rounds to zero is set to
    // plain zero.
    right.Format("%.2f%%", std::fabs(percent) < 0.005 ? 0.0 : percent);
    // Minus signs stay: the text is a signed number.
  } else {
    right.Empty();
  }
  // The colour compares the rounded value, so a fraction from the axis arithmetic does not tint
  // the label of the previous close.
  const long long v = std::llround(value);
  colour = v > m_nPreClose ? TrendColour(9, RGB(255, 60, 60)) : v < m_nPreClose ? TrendColour(10, RGB(0, 230, 0))
                                                                                 : TrendColour(11, RGB(255, 255, 255));
}

void CDrawTStockTrend::DrawContent(CDC* dc) {
  UpdateRange();
  if (m_nCount <= 0 || !m_pPoints) return;
  // The bars are drawn first so that the lines lie over them.
  if (m_pRiseFall) {
    const int h = m_rcPlotArea.bottom - m_rcPlotArea.top;
    const int base = ValueY(m_nPreClose);
    CPen up(PS_SOLID, 1, TrendColour(9, RGB(255, 60, 60))), down(PS_SOLID, 1, TrendColour(10, RGB(0, 230, 0)));
    CPen* old = dc->SelectObject(&up);
    const int end = std::min(m_nCount, m_nFirst + m_nShown);
    for (int i = m_nFirst; i < end; ++i) {
      const int v = m_pRiseFall[i];
      if (v == 0 || v == TREND_INVALID) continue;
      // A value of 200 fills half the plot: with h 400, a value of 50 gives 50 pixels.
      const int height = ClampToInt(std::fabs((double)v) * h / 2 / 200.0 + 0.5);
      dc->SelectObject(v > 0 ? &up : &down);
      dc->MoveTo(PointX(i), base);
      dc->LineTo(PointX(i), v > 0 ? base - height : base + height);
    }
    // The old pen must return to the context before the two local pens are destroyed.
    dc->SelectObject(old);
  }
  if (m_pEtfLines) {
    DrawEtfLines(dc);
    // A figure with ETF lines shows those alone, without price line, average line or news marks.
    return;
  }
  if (m_pAverage) DrawValueLine(dc, m_pAverage, nullptr, m_nCount, PainterColor(32));
  DrawValueLine(dc, nullptr, m_pPoints, m_nCount, PainterColor(30));
  DrawInfoMarks(dc);
}

void CDrawTStockTrend::DrawEtfLines(CDC* dc) {
  m_pEtfLines->ForEach([&](SHORT, const EtfLine& line) {
    // A line may hold fewer values than the figure has points, so the shorter count limits the
    // drawing.
    if (line.Values && line.Colour) DrawValueLine(dc, line.Values, nullptr, std::min(m_nCount, line.Count), line.Colour);
  });
}

void CDrawTStockTrend::DrawInfoMarks(CDC* dc) {
  // A small diamond in the band at the plot's top over each minute with news items.
  const int end = std::min(m_nCount, m_nFirst + m_nShown);
  const COLORREF colour = TrendColour(13, RGB(255, 255, 0));
  CPen pen(PS_SOLID, 1, colour);
  CBrush brush(colour);
  CPen* oldPen = nullptr;
  CBrush* oldBrush = nullptr;
  for (int i = m_nFirst; i < end; ++i) {
    if (!(m_pPoints[i].Flags & 1)) continue;
    // Pen and brush are selected at the first mark only. oldPen doubles as the sign that this
    // happened, so without marks the context is neither changed nor restored.
    if (!oldPen) {
      oldPen = dc->SelectObject(&pen);
      oldBrush = dc->SelectObject(&brush);
    }
    const int x = PointX(i), y = m_rcPlotArea.top + 8;
    const POINT diamond[4] = {{x, y - 5}, {x + 5, y}, {x, y + 5}, {x - 5, y}};
    dc->Polygon(diamond, 4);
  }
  if (oldPen) {
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
  }
}

void CDrawTStockTrend::DrawTitleLine(CDC* dc) {
  int x = m_rcPlotArea.left + 2;
  // An embedded page's title takes the strip from the left edge: its pane is narrow.
  if (m_pPage && m_pPage->TestStyle(TrendStyleEmbedded)) {
    RECT area;
    GetArea(&area);
    x = area.left + 2;
  }
  if (m_pPage) {
    // With a page the legend is left to it entirely; the figure writes its own name only when it
    // stands alone.
    m_pPage->DrawTitleLegend(dc, this, x);
    return;
  }
  DrawLegendText(dc, x, GetTitleName(), TrendColour(8, RGB(255, 255, 0)));
}
