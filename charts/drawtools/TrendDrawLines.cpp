/*
 * Turns two stored chart points into a segment, a full line, a set of parallels or a rectangle.
 * Segments and rectangle edges start from the values and go through ClipValueSegment; the
 * parallels are built in pixels from m_rcArea, which therefore has to match the values before they
 * are asked for. A drag changes the points or, for a parallel, its distance or level. A line that
 * cannot be shown is passed on as an empty segment, which DrawSegment skips.
 */
#include "charts/drawtools/TrendDrawLines.h"

#include <algorithm>
#include <cmath>

#include "chartbase/MinuteFigure.h"
#include "mfc/Archive.h"
#include "mfc/DC.h"

void DrawSegment(CDC* dc, const CLineSegment& s) {
  if (s.IsEmpty()) return;
  dc->MoveTo(s.m_x1, s.m_y1);
  dc->LineTo(s.m_x2, s.m_y2);
}

CLineSegment RectEdgeSegment(CUserDrawLine& line, int i, int style) {
  const DrawLineValueRect v = line.GetValues();
  // Edge i starts at the corner where the rectangle tool has its handle i, and each edge ends
  // where the next begins; even numbers have no edge.
  switch (i) {
    case 1:
      return line.ClipValueSegment(v.x1, v.y1, v.x2, v.y1, style);
    case 3:
      return line.ClipValueSegment(v.x2, v.y1, v.x2, v.y2, style);
    case 5:
      return line.ClipValueSegment(v.x2, v.y2, v.x1, v.y2, style);
    case 7:
      return line.ClipValueSegment(v.x1, v.y2, v.x1, v.y1, style);
    default:
      return CLineSegment();
  }
}

// ---- segment and straight line

CSegmentDrawLine::CSegmentDrawLine(const RECT* rect, CQvBase* figure, int command) : CUserDrawLine(rect, figure) {
  InitTool(command);
}

CLineSegment CSegmentDrawLine::GetSegment(int) {
  const DrawLineValueRect v = GetValues();
  return ClipValueSegment(v.x1, v.y1, v.x2, v.y2, m_nStyle);
}

void CSegmentDrawLine::DrawShape(CDC* dc) { DrawSegment(dc, GetSegment(1)); }

// ---- parallel lines

CParallelDrawLine::CParallelDrawLine(const RECT* rect, CQvBase* figure) : CUserDrawLine(rect, figure) {
  InitTool(30086);
  InitLevels(m_dLevels);
}

POINT CParallelDrawLine::GetHandlePoint(int i) {
  if (i == 1 || i == 2) return CUserDrawLine::GetHandlePoint(i);
  // Handle 3 lies at m_nBaseDistance and handles 4 to 15 at multiples of it: a distance of 20 with
  // 1.5 in m_dLevels[0] puts handle 4 at 30 pixels. A level of 0 or less has no handle, which (-1,
  // -1) reports.
  double wanted = 0;
  if (i == 3)
    wanted = m_nBaseDistance;
  else if (i >= 4 && i <= 15 && m_dLevels[i - 4] > 0)
    wanted = m_nBaseDistance * m_dLevels[i - 4];
  else
    return POINT{-1, -1};
  // The distance and the levels come from a file: a parallel far beyond any screen stays there
  // (off the chart), with the point arithmetic inside the int range.
  constexpr double kFarthest = 1000000.0;
  const int distance = (int)std::clamp(wanted, -kFarthest, kFarthest);
  const POINT first{m_rcArea.left, m_rcArea.top};
  const CLineEquation base(m_rcArea.left, m_rcArea.top, m_rcArea.right, m_rcArea.bottom);
  // Walking along the perpendicular through the first point keeps this distance from the base line
  // however it slopes.
  const POINT p = base.Perpendicular(&first).PointAtDistance(distance);
  const RECT chart = GetChartRect();
  // PtInRect leaves out the right and bottom edges; the extra pixel lets a handle sit on the
  // chart's last column and row.
  const RECT inside{chart.left, chart.top, chart.right + 1, chart.bottom + 1};
  return ::PtInRect(&inside, p) ? p : POINT{-1, -1};
}

HCURSOR CParallelDrawLine::GetHandleCursor(int code) {
  if (code == 1 || code == 2 || code < 0) return CUserDrawLine::GetHandleCursor(code);
  return ::LoadCursor(nullptr, IDC_SIZENS);
}

int CParallelDrawLine::MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR flags) {
  const RECT chart = GetChartRect();
  const RECT inside{chart.left, chart.top, chart.right + 1, chart.bottom + 1};
  if (!::PtInRect(&inside, POINT{x, y})) return 0;
  if (code == 1 || code == 2 || code < 0) return CUserDrawLine::MoveHandle(code, x, y, view, flags);
  if (!m_pFigure || !view) return 0;
  const CLineEquation base(m_rcArea.left, m_rcArea.top, m_rcArea.right, m_rcArea.bottom);
  if (code == 3) {
    // The levels are multiples of this distance, so their parallels move along with handle 3.
    m_nBaseDistance = base.SignedDistance(x, y);
    InvalidateFigure();
    return 1;
  }
  if (code >= 4 && code <= 15 && m_dLevels[code - 4] > 0 && m_nBaseDistance != 0) {
    // A drag to 30 pixels from the base line with a distance of 20 gives the level 1.5. The
    // condition above keeps a zero distance out of this division.
    m_dLevels[code - 4] = (double)base.SignedDistance(x, y) / m_nBaseDistance;
    InvalidateFigure();
    return 1;
  }
  return 0;
}

int CParallelDrawLine::MoveTo(const RECT* rect, CMoveNotifyTarget* view) {
  if (!rect || ::EqualRect(rect, &m_rcArea) || !view || !m_pFigure) return 0;
  // Called once while the line still has its old place and again after the points have changed.
  InvalidateFigure();
  TakeScreenRect(*rect, FALSE);
  // The points snap to their bars.
  RefreshAreaFromValues();
  InvalidateFigure();
  return 1;
}

CLineSegment CParallelDrawLine::GetSegment(int i) {
  const DrawLineValueRect v = GetValues();
  if (i == 1 || i == 2) return ClipValueSegment(v.x1, v.y1, v.x2, v.y2, m_nStyle);
  const POINT h = GetHandlePoint(i);
  // A parallel whose handle is off the chart is not drawn at all.
  if (h.x == -1 && h.y == -1) return CLineSegment();
  const CLineEquation base(m_rcArea.left, m_rcArea.top, m_rcArea.right, m_rcArea.bottom);
  POINT a{}, b{};
  // Parallels always span the plot.
  if (CLineEquation(h.x, h.y, base.GetSlope()).IntersectRect(GetPlotRect(), &a, &b) != 2) return CLineSegment();
  return CLineSegment(a.x, a.y, b.x, b.y);
}

void CParallelDrawLine::DrawShape(CDC* dc) {
  for (int i = 1; i <= GetHandleCount(); ++i) DrawSegment(dc, GetSegment(i));
}

void CParallelDrawLine::SerializeTool(CArchive& ar) {
  SerializeLevels(ar, m_dLevels);
  if (ar.IsStoring())
    ar << m_nBaseDistance;
  else
    ar >> m_nBaseDistance;
}

void CParallelDrawLine::CopyToolFrom(const CUserDrawLine& source) {
  const auto& line = static_cast<const CParallelDrawLine&>(source);
  for (int i = 0; i < DRAWLINE_LEVELS; ++i) m_dLevels[i] = line.m_dLevels[i];
  m_nBaseDistance = line.m_nBaseDistance;
}

// ---- rectangle

CRectDrawLine::CRectDrawLine(const RECT* rect, CQvBase* figure) : CUserDrawLine(rect, figure) { InitTool(30095); }

POINT CRectDrawLine::GetHandlePoint(int i) {
  const RECT& r = m_rcArea;
  // Half the signed width is added to the left side, so swapped sides work too: left 100 and right
  // 40 give 70.
  const int mx = r.left + (r.right - r.left) / 2, my = r.top + (r.bottom - r.top) / 2;
  switch (i) {
    case 1: return POINT{r.left, r.top};
    case 2: return POINT{mx, r.top};
    case 3: return POINT{r.right, r.top};
    case 4: return POINT{r.right, my};
    case 5: return POINT{r.right, r.bottom};
    case 6: return POINT{mx, r.bottom};
    case 7: return POINT{r.left, r.bottom};
    case 8: return POINT{r.left, my};
    default: return POINT{-1, -1};
  }
}

HCURSOR CRectDrawLine::GetHandleCursor(int code) {
  switch (code) {
    case 1: case 5: return ::LoadCursor(nullptr, IDC_SIZENWSE);
    case 2: case 6: return ::LoadCursor(nullptr, IDC_SIZENS);
    case 3: case 7: return ::LoadCursor(nullptr, IDC_SIZENESW);
    case 4: case 8: return ::LoadCursor(nullptr, IDC_SIZEWE);
    default: return code < 0 ? ::LoadCursor(nullptr, IDC_SIZEALL) : nullptr;
  }
}

int CRectDrawLine::MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR) {
  RECT r = m_rcArea;
  // Each handle changes just the sides it touches, so a drag past the opposite side hands MoveTo a
  // rectangle with swapped sides.
  switch (code) {
    case 1: r.left = x, r.top = y; break;
    case 2: r.top = y; break;
    case 3: r.right = x, r.top = y; break;
    case 4: r.right = x; break;
    case 5: r.right = x, r.bottom = y; break;
    case 6: r.bottom = y; break;
    case 7: r.left = x, r.bottom = y; break;
    case 8: r.left = x; break;
    default:
      // Zero and codes above 8 move nothing; a negative code drags the whole rectangle.
      if (code >= 0) return 0;
      r = DraggedBody(x, y);
  }
  return MoveTo(&r, view);
}

CLineSegment CRectDrawLine::GetSegment(int i) { return RectEdgeSegment(*this, i, m_nStyle); }

void CRectDrawLine::DrawShape(CDC* dc) {
  for (int i = 1; i <= 7; i += 2) DrawSegment(dc, GetSegment(i));
}
