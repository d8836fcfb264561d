/*
 * Turns the two points of a drawing and its list of levels into line segments or arcs, and lets
 * the mouse move the points or, for the speed lines, a level. For the line tools GetSegment
 * numbers the parts from 1 and works in chart values, which ClipValueSegment turns into a segment;
 * DrawShape runs through those numbers. The arcs take one base segment between the points and
 * derive their shapes from it in pixels.
 */
#include "charts/drawtools/CycleDrawLines.h"

#include <algorithm>
#include <cmath>

#include "chartbase/MinuteFigure.h"
#include "charts/drawtools/TrendDrawLines.h"
#include "mfc/Archive.h"
#include "mfc/DC.h"

namespace {

BOOL InsideChart(const RECT& chart, int x, int y) {
  // PtInRect leaves out the right and bottom edges; the extra 1 lets a point exactly on them count
  // as inside.
  const RECT inside{chart.left, chart.top, chart.right + 1, chart.bottom + 1};
  return ::PtInRect(&inside, POINT{x, y});
}

}  // namespace

// ---- level lists

CLevelListLine::CLevelListLine(const RECT* rect, CQvBase* figure, int command) : CUserDrawLine(rect, figure) {
  InitTool(command);
  InitLevels(m_dLevels);
}

// Entries that are not positive are passed over: with {0.25, 0, 0.5}, Level(2) is 0.5. A k below 1
// or beyond the positive levels gives 0.
double CLevelListLine::Level(int k) const {
  for (int i = 0; i < DRAWLINE_LEVELS; ++i)
    if (m_dLevels[i] > 0 && --k == 0) return m_dLevels[i];
  return 0;
}

POINT CLevelListLine::GetHandlePoint(int i) {
  return i == 1 || i == 2 ? CUserDrawLine::GetHandlePoint(i) : POINT{-1, -1};
}

void CLevelListLine::CopyToolFrom(const CUserDrawLine& source) {
  const auto& line = static_cast<const CLevelListLine&>(source);
  std::copy(line.m_dLevels, line.m_dLevels + DRAWLINE_LEVELS, m_dLevels);
}

void CLevelListLine::DrawTimeLabel(CDC* dc, int x, int bottom, int value) {
  if (m_bBanding) return;
  CString text;
  text.Format("%i", value);
  RECT box{x, bottom - 20, x + 60, bottom};
  const COLORREF old = dc->SetTextColor(m_pen.colour);
  dc->DrawText(text, &box, 0);
  dc->SetTextColor(old);
}

// ---- cycle lines

HCURSOR CCycleDrawLine::GetHandleCursor(int code) {
  if (code == 1 || code == 2 || code < 0) return CUserDrawLine::GetHandleCursor(code);
  return ::LoadCursor(nullptr, IDC_SIZENS);
}

CLineSegment CCycleDrawLine::GetSegment(int i) {
  const DrawLineValueRect v = GetValues();
  double x;
  if (i == 1)
    x = v.x1;
  else if (i == 2)
    x = v.x2;
  else if (i >= 3 && i - 2 < DRAWLINE_LEVELS)
    x = v.x1 + (v.x2 - v.x1) * m_dLevels[i - 2];
  else
    return CLineSegment();
  return ClipValueSegment(x, v.y1, x, v.y2, m_nStyle);
}

void CCycleDrawLine::DrawShape(CDC* dc) {
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  for (int i = 1; i <= LevelCount(); ++i) {
    const CLineSegment s = GetSegment(i);
    if (s.IsEmpty()) continue;
    dc->MoveTo(s.m_x1, s.m_y1);
    dc->LineTo(s.m_x1, s.m_y2);
    const int label = LabelOf(i);
    if (label >= 0) DrawTimeLabel(dc, s.m_x1, std::max(s.m_y1, s.m_y2), label);
  }
  dc->SetBkMode(oldMode);
}

int CCycleDrawLine::LabelOf(int i) {
  if (i != 2) return -1;
  const DrawLineValueRect v = GetValues();
  return std::abs((int)(v.x2 - v.x1));
}

// ---- Fibonacci time lines

void CFibonacciDrawLine::Draw(CDC* dc, const RECT* clip) {
  // With the points one bar apart, a level is itself the distance in bars: level 5 puts its line
  // five bars after the first point, and LabelOf writes 5 there.
  if (m_anchors[1].position != m_anchors[0].position + 1) m_anchors[1].position = m_anchors[0].position + 1;
  CUserDrawLine::Draw(dc, clip);
}

int CFibonacciDrawLine::LabelOf(int i) { return i >= 3 && i <= 11 ? (int)m_dLevels[i - 2] : -1; }

int CFibonacciDrawLine::MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR flags) {
  if (code < 0) return CUserDrawLine::MoveHandle(code, x, y, view, flags);
  if (code != 1 && code != 2) return 0;
  // The handles change only the height: the points keep their bars.
  if (m_anchors[1].position != m_anchors[0].position + 1) m_anchors[1].position = m_anchors[0].position + 1;
  // The area is refreshed after the points were set, so that the rectangle taken from it matches
  // them and only its top or bottom changes.
  RefreshAreaFromValues();
  RECT r = m_rcArea;
  (code == 1 ? r.top : r.bottom) = y;
  return MoveTo(&r, view);
}

// ---- Gann box

HCURSOR CGannFanDrawLine::GetHandleCursor(int code) {
  if (code == 1 || code == 2 || code < 0) return CUserDrawLine::GetHandleCursor(code);
  return ::LoadCursor(nullptr, IDC_ARROW);
}

int CGannFanDrawLine::MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR flags) {
  // A move outside the chart is refused, body drags included; the edges still count as inside.
  if (!InsideChart(GetChartRect(), x, y)) return 0;
  return CUserDrawLine::MoveHandle(code, x, y, view, flags);
}

CLineSegment CGannFanDrawLine::GetSegment(int i) {
  const DrawLineValueRect v = GetValues();
  // For g = 3 the numbers run: 1 to 4 the sides, 5 to 7 horizontals, 8 to 10 verticals, 11 to 13
  // rays to the side at x2, 14 to 16 rays to the side at y2, 17 the diagonal. The last equals
  // GetHandleCount(), so a new group means changing both.
  const int g = LevelCount();
  auto yAt = [&](double l) { return v.y1 + (v.y2 - v.y1) * l; };
  auto xAt = [&](double l) { return v.x1 + (v.x2 - v.x1) * l; };
  if (i == 1) return ClipValueSegment(v.x1, v.y1, v.x2, v.y1, 0);
  if (i == 2) return ClipValueSegment(v.x2, v.y1, v.x2, v.y2, 0);
  if (i == 3) return ClipValueSegment(v.x2, v.y2, v.x1, v.y2, 0);
  if (i == 4) return ClipValueSegment(v.x1, v.y2, v.x1, v.y1, 0);
  if (i >= 5 && i <= g + 4) {
    const double l = Level(i - 4);
    return ClipValueSegment(v.x1, yAt(l), v.x2, yAt(l), 0);
  }
  if (i >= g + 5 && i <= 2 * g + 4) {
    const double l = Level(i - g - 4);
    return ClipValueSegment(xAt(l), v.y1, xAt(l), v.y2, 0);
  }
  if (i >= 2 * g + 5 && i <= 3 * g + 4) return ClipValueSegment(v.x1, v.y1, v.x2, yAt(Level(i - 2 * g - 4)), m_nStyle);
  if (i >= 3 * g + 5 && i <= 4 * g + 4) return ClipValueSegment(v.x1, v.y1, xAt(Level(i - 3 * g - 4)), v.y2, m_nStyle);
  if (i == 4 * g + 5) return ClipValueSegment(v.x1, v.y1, v.x2, v.y2, 0);
  return CLineSegment();
}

void CFanDrawLine::DrawShape(CDC* dc) {
  for (int i = 1; i <= GetHandleCount(); ++i) DrawSegment(dc, GetSegment(i));
}

// ---- speed-resistance lines

HCURSOR CSpeedDrawLine::GetHandleCursor(int code) {
  if (code == 1 || code == 2 || code < 0) return CUserDrawLine::GetHandleCursor(code);
  return nullptr;
}

int CSpeedDrawLine::MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR) {
  RECT r = m_rcArea;
  if (code < 0) {
    r = DraggedBody(x, y);
  } else if (!MovedArea(code, x, y, &r) && code >= 4 && code <= 15 && m_dLevels[code - 4] > 0) {
    const int t = m_rcArea.top, b = m_rcArea.bottom;
    // The height must lie strictly between the edges: the level then stays between 0 and 1 and
    // cannot become 0, which Level() would skip. With edges at 100 and 200, a drag to 125 gives
    // 0.25.
    if (t != b && y > std::min(t, b) && y < std::max(t, b)) {
      m_dLevels[code - 4] = (double)(t - y) / (t - b);
      InvalidateFigure();
    }
  }
  return MoveTo(&r, view);
}

CLineSegment CSpeedDrawLine::GetSegment(int i) {
  const DrawLineValueRect v = GetValues();
  const int g = LevelCount();
  // The numbers follow the Gann box, so with g = 2 only 9, 10 and 13 yield a segment.
  if (i >= 2 * g + 5 && i <= 3 * g + 4)
    return ClipValueSegment(v.x1, v.y1, v.x2, v.y1 + (v.y2 - v.y1) * Level(i - 2 * g - 4), m_nStyle);
  if (i == 4 * g + 5) return ClipValueSegment(v.x1, v.y1, v.x2, v.y2, m_nStyle);
  return CLineSegment();
}

// ---- half ellipse

CArcDrawLine1::CArcDrawLine1(const RECT* rect, CQvBase* figure) : CUserDrawLine(rect, figure) { InitTool(30096); }

CLineSegment CArcDrawLine1::GetSegment(int) {
  const DrawLineValueRect v = GetValues();
  return ClipValueSegment(v.x1, v.y1, v.x2, v.y2, m_nStyle);
}

void CArcDrawLine1::DrawShape(CDC* dc) {
  const CLineSegment s = GetSegment(1);
  if (s.IsEmpty()) return;
  const int dx = s.m_x2 - s.m_x1, dy = s.m_y2 - s.m_y1;
  // Without width there is no ellipse to draw; a vertical line through the first point replaces
  // it.
  if (dx == 0) {
    DrawSegment(dc, CLineSegment(s.m_x1, s.m_y1 - std::abs(dy), s.m_x1, s.m_y1 + std::abs(dy)));
    return;
  }
  // The centre is at (x2, y1): points (100, 200) and (140, 170) give a box from (100, 170) to
  // (180, 230), of which the upper half is drawn.
  const RECT box{s.m_x2 - std::abs(dx), s.m_y1 - std::abs(dy), s.m_x2 + std::abs(dx), s.m_y1 + std::abs(dy)};
  const POINT left{box.left, s.m_y1}, right{box.right, s.m_y1};
  // Arcs run counter-clockwise: left to right passes below the centre, right to left above it.
  if (dy < 0)
    dc->Arc(&box, right, left);
  else
    dc->Arc(&box, left, right);
}

int CArcDrawLine1::HitTest(int x, int y, CQvViewObj*, int, INT_PTR) {
  if (const int handle = HitHandleOrAnchor(x, y)) return handle;
  const CLineSegment s = GetSegment(1);
  if (s.IsEmpty()) return 0;
  const double dx = s.m_x2 - s.m_x1, dy = s.m_y2 - s.m_y1;
  // The ellipse equation is multiplied by both squared half axes, which avoids a division. With dx
  // = dy = 100, e is 1e8 and the tolerance accepts distances from about 95 to 105 pixels.
  const double e = dx * dx * dy * dy;
  const double a = (double)(x - s.m_x2) * (x - s.m_x2) * dy * dy + (double)(y - s.m_y1) * (y - s.m_y1) * dx * dx;
  return e - 10000000.0 < a && a < e + 10000000.0 ? -1 : 0;
}

// ---- concentric half circles

CLineSegment CArcDrawLine2::GetSegment(int i) {
  if (i != 1 && i != 2) return CLineSegment();
  const DrawLineValueRect v = GetValues();
  return ClipValueSegment(v.x1, v.y1, v.x2, v.y2, m_nStyle);
}

void CArcDrawLine2::DrawShape(CDC* dc) {
  const CLineSegment s = GetSegment(1);
  if (s.IsEmpty()) return;
  DrawSegment(dc, s);
  const double dx = s.m_x1 - s.m_x2, dy = s.m_y2 - s.m_y1;
  const int length = (int)std::sqrt(dx * dx + dy * dy);
  for (int i = 0; i < DRAWLINE_LEVELS; ++i) {
    if (!(m_dLevels[i] > 0)) continue;
    const int r = (int)(length * m_dLevels[i]);
    const RECT box{s.m_x1 - r, s.m_y1 - r, s.m_x1 + r, s.m_y1 + r};
    const POINT left{box.left, s.m_y1}, right{box.right, s.m_y1};
    if (s.m_y2 >= s.m_y1)
      dc->Arc(&box, left, right);
    else
      dc->Arc(&box, right, left);
  }
}

int CArcDrawLine2::HitTest(int x, int y, CQvViewObj*, int, INT_PTR) {
  if (const int handle = HitHandleOrAnchor(x, y)) return handle;
  const CLineSegment s = GetSegment(1);
  if (s.IsEmpty()) return 0;
  if (s.HitTest(x, y)) return -1;
  const double l2 = (double)(s.m_x2 - s.m_x1) * (s.m_x2 - s.m_x1) + (double)(s.m_y2 - s.m_y1) * (s.m_y2 - s.m_y1);
  const double h = (double)(x - s.m_x1) * (x - s.m_x1) + (double)(y - s.m_y1) * (y - s.m_y1);
  for (int i = 0; i < 5; ++i) {
    // Squared distances are compared, so no root is needed: for a length of 100 and a level of
    // 0.5, r2 is 2500 and distances of about 48 to 52 hit.
    const double r2 = l2 * m_dLevels[i] * m_dLevels[i];
    if (m_dLevels[i] > 0 && r2 - 200 < h && h < r2 + 200) return -1;
  }
  return 0;
}

int CArcDrawLine2::MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR) {
  RECT r;
  if (!MovedArea(code, x, y, &r)) return 0;
  const double dx = r.right - r.left, dy = r.bottom - r.top;
  m_dHandleDistance = std::sqrt(dx * dx + dy * dy);
  return MoveTo(&r, view);
}

void CArcDrawLine2::SerializeTool(CArchive& ar) {
  CLevelListLine::SerializeTool(ar);
  if (ar.IsStoring()) {
    ar << m_dHandleDistance;
  } else {
    ar >> m_dHandleDistance;
    // A NaN or infinity read from the file is replaced by the default 1.0.
    if (!std::isfinite(m_dHandleDistance)) m_dHandleDistance = 1.0;
  }
}

void CArcDrawLine2::CopyToolFrom(const CUserDrawLine& source) {
  CLevelListLine::CopyToolFrom(source);
  m_dHandleDistance = static_cast<const CArcDrawLine2&>(source).m_dHandleDistance;
}
