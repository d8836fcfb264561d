/*
 * Draws a hexagon of numbered rings with month rays and rays for the start date. EnsureLayout
 * computes corners, cell numbers, the highlighted number and the date angle; DrawFigure adds the
 * pan, paints, and records the rectangle of each number it shows. ClickAt tests against those
 * rectangles, so it works on what was last drawn. The parameter dialog works on a copy of price,
 * coefficient and date, and a change there drops the layout and asks for a repaint.
 */
#include "charts/special/DrawGannHexagon.h"

#include <algorithm>
#include <cmath>

#include "chartbase/ChartPainter.h"
#include "chartbase/FigureActions.h"
#include "chartbase/QvViewObj.h"
#include "formula/ColorSetting.h"
#include "mfc/DC.h"
#include "mfc/GdiObject.h"
#include "tools/GannParamDialogs.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kLabelColour = 6;
constexpr int kMarkColours[2] = {9, 32};

double Radians(double degrees) { return degrees * kPi / 180.0; }

// The fallback applies when the painter has no setting for the id.
COLORREF ColourOf(int id, COLORREF fallback) {
  ColorSetting* item = PainterColor(id);
  return item ? item->color : fallback;
}

}  // namespace

CDrawGannHexagon::CDrawGannHexagon(const RECT* area) : CDrawGannBase(area) {
  m_nId = 30075;
  SetDisplayName("[江恩六角]");
}

void CDrawGannHexagon::EnsureLayout() {
  if (m_bLayoutValid || ::IsRectEmpty(&m_rcArea)) return;
  m_bLayoutValid = 1;
  // Up to 10 zoom steps, a scale of 1.0, the narrow font is used; from 11 steps on it is the
  // settings' cell font.
  TakeCellFont(m_nZoomSteps * 0.1 <= 1.0);
  // Adding a half before the cast rounds to the nearest whole number: price 128 with coefficient
  // 0.1 gives 12.8 and highlights 13.
  m_nHighlight = (int)(m_fStartPrice * m_fStep + 0.5f);
  const RECT z = GetZoomedRect();
  if (::IsRectEmpty(&z)) return;
  const int width = z.right - z.left, height = z.bottom - z.top;
  m_ptCentre = POINT{z.left + width / 2, z.top + height / 2};
  m_nRadius = std::min(width, height) / 2;
  for (int n = 1; n <= GANN_RINGS; ++n) {
    // Ring n holds 6n numbers, so the rings inside it hold 3n(n-1) together. Ring 1 has 1 to 6,
    // ring 2 has 7 to 18, and ring 3 starts at 19.
    const int first = 1 + 3 * n * (n - 1);
    const double r = n * m_nRadius / (double)GANN_RINGS;
    POINT corners[6];
    // Corners start at the right and run counter-clockwise; y is subtracted because it grows
    // downwards on the screen.
    for (int k = 0; k < 6; ++k)
      corners[k] = POINT{m_ptCentre.x + (int)(std::cos(Radians(k * 60)) * r), m_ptCentre.y - (int)(std::sin(Radians(k * 60)) * r)};
    for (int s = 0; s < 6; ++s) {
      HexSide& side = m_rings[n - 1].sides[s];
      side.start = corners[s];
      side.end = corners[(s + 1) % 6];
      // Cells are created only when the count is wrong, so the user's marks survive a new layout.
      if ((int)side.cells.size() != n) side.cells.assign(n, HexCell{});
      for (int i = 0; i < n; ++i) {
        HexCell& cell = side.cells[i];
        // In ring 2, side 3 starts with 7 + 3 * 2 + 0 = 13.
        cell.number = first + s * n + i;
        // The low four bits hold the user's mark and are kept; 0x10 is set afresh for the
        // highlighted number.
        cell.flags = (cell.flags & 0x0F) | (cell.number == m_nHighlight ? 0x10 : 0);
      }
    }
  }
  if (m_nStartDate == -1) {
    m_nDateAngle = 0;
  } else {
    const int mmdd = m_nStartDate % 10000;
    // Each month counts as 30 degrees and each day as one, with 21 March at 0: 621 gives 180 + 21
    // - 111 = 90. Early dates come out negative, as 101 gives -80.
    m_nDateAngle = (mmdd / 100) * 30 + mmdd % 100 - 111;
  }
}

// Radius times cos 30° is the distance from the centre to the middle of a side; dividing by the
// cosine of an angle off that middle lengthens it. For radius 300 and a date angle of 20, gp is 10
// and q is 1, so l1 is 276 and l2 is 263.
void CDrawGannHexagon::DateRayLengths(int* l1, int* l2, int* q) const {
  // The remainder keeps the sign of the angle, so -80 gives -20; hence the separate branch for
  // negative values.
  const int g = m_nDateAngle % 60;
  *q = std::abs(g) >= 15 && std::abs(g) <= 45 ? 1 : 0;
  int gp;
  if (g < 0)
    gp = std::abs(g + 30);
  else if (g > 30)
    gp = g - 30;
  else if (g > 0)
    gp = 30 - g;
  else
    gp = 0;
  const double c30 = std::cos(Radians(30));
  *l1 = (int)(m_nRadius * c30 / std::cos(Radians(30 - gp)));
  *l2 = (int)(m_nRadius * c30 / std::cos(Radians(gp)));
}

void CDrawGannHexagon::Ray(CDC* dc, POINT centre, double degrees, int length) {
  dc->MoveTo(centre);
  dc->LineTo(centre.x + (int)(std::cos(Radians(degrees)) * length), centre.y - (int)(std::sin(Radians(degrees)) * length));
}

// Text goes on the side of the point that faces away from the centre, and is centred on an axis
// where the two coordinates match. The returned rectangle later serves as the click target.
RECT CDrawGannHexagon::DrawBeside(CDC* dc, const CString& text, POINT at, POINT centre) {
  const CSize size = dc->GetTextExtent(text);
  RECT r;
  r.left = at.x > centre.x ? at.x : at.x == centre.x ? at.x - size.cx / 2 : at.x - size.cx;
  r.top = at.y < centre.y ? at.y - size.cy : at.y == centre.y ? at.y - size.cy / 2 : at.y;
  r.right = r.left + size.cx;
  r.bottom = r.top + size.cy;
  dc->DrawText(text, &r, DT_SINGLELINE | DT_BOTTOM);
  return r;
}

void CDrawGannHexagon::DrawFigure(CDC* dc) {
  if (m_nRadius <= 0) return;
  CFont* oldFont = m_pCellFont ? dc->SelectObject(m_pCellFont) : nullptr;
  const POINT centre = GetPanOffset();
  CPen frame(PS_SOLID, 1, m_frameColour);
  CPen* oldPen = dc->SelectObject(&frame);
  // Month rays every 30°, each labelled with the 21st of its month.
  const COLORREF oldColour = dc->SetTextColor(ColourOf(kLabelColour, RGB(255, 255, 0)));
  for (int k = 0; k < 12; ++k) {
    // Even rays point at corners and get the full radius; odd ones point at the middle of a side,
    // so radius 300 gives 259.
    const int length = k % 2 == 0 ? m_nRadius : (int)(m_nRadius * std::cos(Radians(30)));
    Ray(dc, centre, k * 30, length);
    const POINT end{centre.x + (int)(std::cos(Radians(k * 30)) * length), centre.y - (int)(std::sin(Radians(k * 30)) * length)};
    CString label;
    // The first ray is month 3; k = 9 gives 0, which is shown as 12.
    const int month = (k + 3) % 12;
    label.Format("21/%d", month == 0 ? 12 : month);
    DrawBeside(dc, label, end, centre);
  }
  // The start date's cross and trines.
  int l1, l2, q;
  DateRayLengths(&l1, &l2, &q);
  CPen cross(PS_SOLID, 2, RGB(30, 116, 162));
  dc->SelectObject(&cross);
  // When q is 1, the rays at 0 and 180 degrees from the date take l2 and the other two l1; when q
  // is 0 it is the other way round.
  for (int i = 0; i < 4; ++i) Ray(dc, centre, i * 90 + m_nDateAngle, ((i % 2 == 0) == (q == 1)) ? l2 : l1);
  CPen trine(PS_SOLID, 2, RGB(255, 255, 0));
  dc->SelectObject(&trine);
  for (int t = 1; t <= 2; ++t) {
    const int u = t * 120 + m_nDateAngle;
    // Adding 60 keeps the remainder in 0 to 59 even for a negative angle. Both rays get the same
    // length, as 120 degrees is two whole sectors.
    const int rest = ((u % 60) + 60) % 60;
    Ray(dc, centre, u, rest < 15 || rest > 45 ? l1 : l2);
  }
  dc->SelectObject(&frame);
  // The rings: numbers along each side, the side drawn after its cells.
  RECT bounds = m_rcArea;
  for (int n = 1; n <= GANN_RINGS; ++n)
    for (HexSide& side : m_rings[n - 1].sides) {
      const POINT a{side.start.x + m_ptPan.x, side.start.y + m_ptPan.y}, b{side.end.x + m_ptPan.x, side.end.y + m_ptPan.y};
      const int count = (int)side.cells.size();
      for (int k = 1; k <= count; ++k) {
        HexCell& cell = side.cells[k - 1];
        // Counting from 1 puts the last number of a side on its end corner; the start corner
        // belongs to the side before. In ring 1 each number sits on a corner.
        const POINT at{a.x + (b.x - a.x) * k / count, a.y + (b.y - a.y) * k / count};
        // Emptied before the skip below, so a number that is not drawn cannot be hit through a
        // rectangle from an earlier draw.
        cell.rect = RECT{0, 0, 0, 0};
        if (!::PtInRect(&bounds, at) || cell.number > GANN_MAX_SHOWN_NUMBER) continue;
        dc->SetTextColor((cell.flags & 0x10) ? RGB(255, 0, 0) : m_textColour);
        CString text;
        text.Format("%d", cell.number);
        RECT r = DrawBeside(dc, text, at, centre);
        ::InflateRect(&r, 1, 1);
        cell.rect = r;
        const int mark = cell.flags & 0x0F;
        if (mark == 1 || mark == 2) {
          CBrush outline(ColourOf(kMarkColours[mark - 1], RGB(255, 0, 255)));
          dc->FrameRect(&r, &outline);
        }
      }
      dc->MoveTo(b);
      dc->LineTo(a);
    }
  dc->SetTextColor(oldColour);
  // The local pens are destroyed on return, so none of them may stay selected.
  dc->SelectObject(oldPen);
  if (oldFont) dc->SelectObject(oldFont);
}

// Each hit moves the mark on from none to 1, to 2 and back to none, leaving the highlight bit
// alone. Where rectangles overlap, the inner ring wins.
int CDrawGannHexagon::ClickAt(POINT point) {
  for (HexRing& ring : m_rings)
    for (HexSide& side : ring.sides)
      for (HexCell& cell : side.cells)
        if (::PtInRect(&cell.rect, point)) {
          const int mark = cell.flags & 0x0F;
          cell.flags = (cell.flags & ~0x0F) | (mark == 1 ? 2 : mark == 2 ? 0 : 1);
          Redraw();
          return 1;
        }
  return 0;
}

CString CDrawGannHexagon::GetTitleText() {
  CString format, text;
  // Formatting runs in two passes: the first puts in the decimals and turns each doubled percent
  // sign into one, so 2 decimals leave %.2f for the second.
  format.Format("江恩六角  起始时间:%%d   起始价格:%%.%df   变换系数:%%.3f", (int)m_nDecimals);
  text.Format(format, m_nStartDate, (double)m_fStartPrice, (double)m_fStep);
  return text;
}

// ---- the parameter dialog

void CDrawGannHexagon::FillParameters(GannHexagonParam* record) const {
  record->startPrice = m_fStartPrice;
  record->coefficient = m_fStep;
  record->date = m_nStartDate;
}

int CDrawGannHexagon::TakeParameters(const GannHexagonParam& record) {
  m_nTime = -1;
  int changed = 0;
  // The comparison is made in float, the member's type, so a price that comes back from the dialog
  // untouched does not count as a change.
  if ((float)record.startPrice != m_fStartPrice) m_fStartPrice = (float)record.startPrice, changed = 1;
  if ((float)record.coefficient != m_fStep) m_fStep = (float)record.coefficient, changed = 1;
  if (record.date != m_nStartDate) m_nStartDate = record.date, changed = 1;
  if (changed) {
    m_bLayoutValid = 0;
    Redraw();
  }
  return changed;
}

int CDrawGannHexagon::EditParameters() {
  GannHexagonParam record;
  FillParameters(&record);
  // The record is taken over only if the dialog call reports success; without a host the result is
  // 0.
  return m_pHost && m_pHost->OpenParamDialog(FIGURE_PARAM_GANN_HEXAGON, &record) ? TakeParameters(record) : 0;
}
