/*
 * Fits a least-squares line to the closing values of a run of bars and derives a band and a
 * channel from it. MoveHandle first moves the two points, then Recalculate runs Fit over the bars
 * between them and writes the results back. Drawing reads the saved value rectangles instead of
 * fitting again, so moved points show in the fitted line once these have been renewed.
 */
#include "charts/drawtools/RegressionDrawLines.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "chartbase/MinuteFigure.h"
#include "charts/drawtools/TrendDrawLines.h"
#include "localdata/Records.h"
#include "mfc/Archive.h"

namespace {

void SerializeValueRect(CArchive& ar, DrawLineValueRect& v) {
  if (ar.IsStoring()) {
    ar << v.x1 << v.y1 << v.x2 << v.y2;
    return;
  }
  ar >> v.x1 >> v.y1 >> v.x2 >> v.y2;
  // A NaN or an infinity in the archive ends the load here, before it can reach the drawing
  // arithmetic.
  if (!(std::isfinite(v.x1) && std::isfinite(v.y1) && std::isfinite(v.x2) && std::isfinite(v.y2)))
    AfxThrowArchiveException(CArchiveException::badIndex);
}

DrawLineValueRect Shifted(DrawLineValueRect v, double by) {
  v.y1 += by;
  v.y2 += by;
  return v;
}

}  // namespace

// ---- the fitted line

CRegressionLine::CRegressionLine(const RECT* rect, CQvBase* figure) : CUserDrawLine(rect, figure) {
  InitTool(30090);
  m_fit = GetValues();
}

BOOL CRegressionLine::Fit(double* slope, double* intercept, int* first, int* last) {
  int count = 0, period = 0;
  const KLineRecord* bars = m_pFigure ? m_pFigure->GetLineBars(&count, &period) : nullptr;
  if (!bars || count <= 0) return FALSE;
  // Positions are clamped before the cast, since converting a double outside the int range is
  // undefined.
  const int i0 = std::max(0, (int)std::clamp(m_anchors[0].position, -1e9, 1e9));
  const int i1 = (int)std::clamp(m_anchors[1].position, -1e9, 1e9);
  if (i1 < 0 || i0 >= i1) {
    // A second point at or before the first, or before bar 0, is put on the first one's position,
    // so a FALSE result can still change the anchors.
    m_anchors[1].position = m_anchors[0].position;
    return FALSE;
  }
  // Bars past the last one are not there to fit: the sums and their count cover the bars that are.
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  int n = 0;
  for (int k = i0; k <= i1 && k < count; ++k) {
    const double x = k - i0, y = bars[k].nClose;
    sx += x, sy += y, sxx += x * x, sxy += x * y, ++n;
  }
  // Closes of 10, 12 and 14 give n 3, sx 3, sy 36, sxx 5 and sxy 40, so d is 6, the slope (120 -
  // 108) / 6 = 2 and the intercept 12 - 1 * 2 = 10.
  const double d = n * sxx - sx * sx;
  if (n < 2 || d == 0) return FALSE;
  *slope = (n * sxy - sx * sy) / d;
  *intercept = sy / n - (sx / n) * *slope;
  *first = i0;
  *last = i1;
  // The last index may lie beyond the final bar, so the line still reaches the second point.
  return TRUE;
}

void CRegressionLine::Recalculate() {
  double v, w;
  int i0, i1;
  if (!Fit(&v, &w, &i0, &i1)) return;
  // The fitted values at the two points' bars.
  m_dY[0] = w;
  m_dY[1] = w + v * (i1 - i0);
}

int CRegressionLine::MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR) {
  RECT r;
  if (!MovedArea(code, x, y, &r)) return 0;
  MoveTo(&r, view);
  Recalculate();
  // A band sets m_fit in its own Recalculate and keeps its corners in m_dY; copying the points
  // here would replace its fitted line with the diagonal between those corners.
  if (typeid(*this) == typeid(CRegressionLine)) m_fit = GetValues();
  return 1;
}

int CRegressionLine::MoveTo(const RECT* rect, CMoveNotifyTarget* view) { return MoveToCapturing(rect, view, FALSE); }

POINT CRegressionLine::GetHandlePoint(int i) {
  const CLineSegment fit = CRegressionLine::GetSegment(1);
  if (fit.IsEmpty()) return CUserDrawLine::GetHandlePoint(i);
  if (i == 1) return POINT{fit.m_x1, fit.m_y1};
  if (i == 2) return POINT{fit.m_x2, fit.m_y2};
  return POINT{0, 0};
}

CLineSegment CRegressionLine::GetSegment(int) { return ClipValueSegment(m_fit.x1, m_fit.y1, m_fit.x2, m_fit.y2, 0); }

void CRegressionLine::DrawShape(CDC* dc) { DrawSegment(dc, GetSegment(1)); }

void CRegressionLine::SerializeTool(CArchive& ar) { SerializeValueRect(ar, m_fit); }

void CRegressionLine::CopyToolFrom(const CUserDrawLine& source) { m_fit = static_cast<const CRegressionLine&>(source).m_fit; }

// ---- band and channel

CRegressionBandLine::CRegressionBandLine(const RECT* rect, CQvBase* figure) : CRegressionLine(rect, figure) {
  InitTool(30091);
}

void CRegressionBandLine::Recalculate() {
  double v, w;
  int i0, i1;
  if (!Fit(&v, &w, &i0, &i1)) return;
  int count = 0, period = 0;
  const KLineRecord* bars = m_pFigure->GetLineBars(&count, &period);
  // Both start at 0, so the fitted line stays within the band. Fitted values of 10, 12 and 14 with
  // highs of 11, 15 and 15 make m_dAbove 3.
  m_dAbove = m_dBelow = 0;
  for (int k = i0; k <= i1 && k < count; ++k) {
    const double fitted = w + v * (k - i0);
    m_dAbove = std::max(m_dAbove, bars[k].nHigh - fitted);
    m_dBelow = std::max(m_dBelow, fitted - bars[k].nLow);
  }
  m_fit = GetValues();
  m_fit.y1 = w;
  m_fit.y2 = w + v * (i1 - i0);
  m_upper = Shifted(m_fit, m_dAbove);
  m_lower = Shifted(m_fit, -m_dBelow);
  // The line's own points are the band's corners.
  m_dY[0] = m_fit.y1 + m_dAbove;
  // For a fit from 10 to 14 with 3 above and 2 below, the corners are 13 at the first point and 12
  // at the second.
  m_dY[1] = m_fit.y2 - m_dBelow;
}

CLineSegment CRegressionBandLine::GetSegment(int i) {
  switch (i) {
    case 1:
      return ClipValueSegment(m_fit.x1, m_fit.y1, m_fit.x2, m_fit.y2, 0);
    case 2:
      // OuterStyle is 0 for the band and m_nStyle for the channel, while the fitted line is
      // clipped with 0 in both.
      return ClipValueSegment(m_upper.x1, m_upper.y1, m_upper.x2, m_upper.y2, OuterStyle());
    case 3:
      return ClipValueSegment(m_lower.x1, m_lower.y1, m_lower.x2, m_lower.y2, OuterStyle());
    default:
      return CLineSegment();
  }
}

void CRegressionBandLine::DrawShape(CDC* dc) {
  for (int i = 1; i <= 3; ++i) {
    const CLineSegment s = GetSegment(i);
    if (s.IsEmpty()) break;
    DrawSegment(dc, s);
  }
}

void CRegressionBandLine::SerializeTool(CArchive& ar) {
  CRegressionLine::SerializeTool(ar);
  if (ar.IsStoring()) {
    ar << m_dAbove << m_dBelow;
  } else {
    ar >> m_dAbove >> m_dBelow;
    if (!std::isfinite(m_dAbove) || !std::isfinite(m_dBelow)) AfxThrowArchiveException(CArchiveException::badIndex);
  }
  SerializeValueRect(ar, m_upper);
  SerializeValueRect(ar, m_lower);
}

void CRegressionBandLine::CopyToolFrom(const CUserDrawLine& source) {
  CRegressionLine::CopyToolFrom(source);
  const auto& band = static_cast<const CRegressionBandLine&>(source);
  m_dAbove = band.m_dAbove, m_dBelow = band.m_dBelow;
  m_upper = band.m_upper, m_lower = band.m_lower;
}

CRegressionChannelLine::CRegressionChannelLine(const RECT* rect, CQvBase* figure) : CRegressionBandLine(rect, figure) {
  InitTool(30092);
}
