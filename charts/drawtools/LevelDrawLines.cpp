/*
 * Draws price levels between two points and lets the user drag them; the golden-section, band and
 * percentage tools differ just in their constructor arguments. Two numberings run through the
 * code: GetSegment and DrawShape keep level n at i = n + 3, while handles start their levels at
 * m_nFirstLevelHandle, which is 3 or 4. Levels are fractions of the distance from the first point
 * to the second, and a slot of zero or less is unused.
 */
#include "charts/drawtools/LevelDrawLines.h"

#include <algorithm>

#include "chartbase/MinuteFigure.h"
#include "charts/drawtools/TrendDrawLines.h"
#include "mfc/DC.h"

namespace {

// The view's option that leaves the level labels out.
constexpr int kNoLevelLabels = 0x200000;

}  // namespace

CLevelDrawLine::CLevelDrawLine(const RECT* rect, CQvBase* figure, int command, int firstLevelHandle, BOOL percentLabels,
                               BOOL labelFirst)
    : CUserDrawLine(rect, figure),
      m_nFirstLevelHandle(firstLevelHandle),
      m_bPercentLabels(percentLabels),
      m_bLabelFirst(labelFirst) {
  InitTool(command);
  InitLevels(m_dLevels);
}

int CLevelDrawLine::LevelOfHandle(int i) const {
  const int level = i - m_nFirstLevelHandle;
  return level >= 0 && level < DRAWLINE_LEVELS && m_dLevels[level] > 0 ? level : -1;
}

// The shift of the second anchor stays in the line, so asking for a segment can change the figure.
CLineSegment CLevelDrawLine::GetSegment(int i) {
  // Both points on one bar: the levels still need a direction.
  if (m_anchors[0].position == m_anchors[1].position) m_anchors[1].position += 1;
  const DrawLineValueRect v = GetValues();
  double y;
  if (i == 1)
    y = v.y1;
  else if (i == 2)
    y = v.y2;
  else if (i >= 3 && i <= 14 && m_dLevels[i - 3] > 0)
    y = v.y1 + m_dLevels[i - 3] * (v.y2 - v.y1);
  else
    return CLineSegment();
  // With values 10 and 20, level 0.382 gives 13.82 and level 1.618 gives 26.18, beyond the second
  // point.
  return ClipValueSegment(v.x1, y, v.x2, y, m_nStyle);
}

void CLevelDrawLine::DrawShape(CDC* dc) {
  const BOOL labels = !m_bBanding && !(m_pFigure && m_pFigure->TestHostMode(kNoLevelLabels));
  const COLORREF oldColour = dc->SetTextColor(m_pen.colour);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  // For a tool whose levels start at handle 4 the count is one more than its segments: a band with
  // 3 levels counts 6, and the sixth comes back empty and is skipped.
  for (int i = 1; i <= GetHandleCount(); ++i) {
    const CLineSegment s = GetSegment(i);
    if (s.IsEmpty()) continue;
    auto label = [&] {
      if (!labels || i <= 2) return;
      const int left = std::min(s.m_x1, s.m_x2);
      RECT box{left, s.m_y1 - 20, left + 60, s.m_y1};
      dc->DrawText(LevelText(m_dLevels[i - 3], m_bPercentLabels), &box, 0);
    };
    if (m_bLabelFirst) label();
    DrawSegment(dc, s);
    if (!m_bLabelFirst) label();
  }
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColour);
}

POINT CLevelDrawLine::GetHandlePoint(int i) {
  if (i == 1 || i == 2) return CUserDrawLine::GetHandlePoint(i);
  const int level = LevelOfHandle(i);
  if (level < 0) return POINT{-1, -1};
  const DrawLineValueRect v = GetValues();
  const CLineSegment diagonal = ClipValueSegment(v.x1, v.y1, v.x2, v.y2, 0);
  const double y = v.y1 + m_dLevels[level] * (v.y2 - v.y1);
  const CLineSegment across = ClipValueSegment(v.x1, y, v.x2, y, 0);
  POINT p;
  // Intersect treats both lines as endless, so HitTest checks that the crossing lies on the
  // diagonal; level 1.618 fails it.
  if (diagonal.IsEmpty() || across.IsEmpty() || !diagonal.Intersect(across, &p) || !diagonal.HitTest(p.x, p.y))
    return POINT{-1, -1};
  return p;
}

HCURSOR CLevelDrawLine::GetHandleCursor(int code) {
  if (code == 1 || code == 2) return ::LoadCursor(nullptr, IDC_SIZENWSE);
  if (code == 3) return ::LoadCursor(nullptr, IDC_ARROW);
  if (m_nFirstLevelHandle == 3) return ::LoadCursor(nullptr, IDC_SIZEALL);
  if (code < 0) return ::LoadCursor(nullptr, IDC_SIZEALL);
  return LevelOfHandle(code) >= 0 ? ::LoadCursor(nullptr, IDC_SIZENS) : nullptr;
}

int CLevelDrawLine::MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR flags) {
  if (code == 1 || code == 2 || code < 0) return CUserDrawLine::MoveHandle(code, x, y, view, flags);
  // The golden section moves as a whole by any other part.
  if (m_nFirstLevelHandle == 3) {
    const RECT r = DraggedBody(x, y);
    return MoveTo(&r, view);
  }
  const int level = LevelOfHandle(code);
  const int t = m_rcArea.top, b = m_rcArea.bottom;
  if (level < 0 || t == b || y <= std::min(t, b) || y >= std::max(t, b)) return 0;
  // The strict bounds above keep the fraction between 0 and 1, so a drag cannot turn the level
  // into an unused slot. With t = 100 and b = 300, y = 150 gives 0.25; the signs cancel when t is
  // the larger.
  m_dLevels[level] = (double)(t - y) / (t - b);
  InvalidateFigure();
  return 1;
}

void CLevelDrawLine::SerializeTool(CArchive& ar) { SerializeLevels(ar, m_dLevels); }

void CLevelDrawLine::CopyToolFrom(const CUserDrawLine& source) {
  // The cast is unchecked: the source must be a level line too.
  const auto& line = static_cast<const CLevelDrawLine&>(source);
  for (int i = 0; i < DRAWLINE_LEVELS; ++i) m_dLevels[i] = line.m_dLevels[i];
}
