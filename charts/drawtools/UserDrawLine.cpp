/*
 * Keeps a drawn line as two points in chart values and maps them to and from the screen through
 * the figure it belongs to. Mouse and key moves change a copy of the screen rectangle m_rcArea,
 * turn it into values and ask the figure to repaint; Draw goes the other way, rebuilding the
 * rectangle from the values before the tool draws its shape. Without a minute figure there is no
 * geometry. A new tool takes its presets from the catalogue first and the saved settings over
 * them. Storing replaces bar indexes by dates, so a line just loaded holds dates as its x.
 */
#include "charts/drawtools/UserDrawLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>

#include "chartbase/ChartPainter.h"
#include "chartbase/KeptTexts.h"
#include "chartbase/MinuteFigure.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/SettingsFiles.h"
#include "charts/drawtools/DrawLineCatalogue.h"
#include "formula/ColorSetting.h"
#include "formula/FontItem.h"
#include "localdata/Records.h"
#include "mfc/Archive.h"
#include "mfc/DC.h"
#include "mfc/Exceptions.h"

namespace {

// Font of the chart texts: labels of the levels and the text marks.
constexpr int kChartTextFont = 2014;
// The chart colour whose inverse draws rubber bands.
constexpr int kRubberBandColour = 4;
// Pen widths beyond this come only from a damaged file.
constexpr int kMaxPenWidth = 20;
// Values are read through a 127-byte buffer.
constexpr int kMaxListText = 126;

// GetKeyState sets the top bit of its SHORT while the key is down, which makes the result
// negative.
BOOL IsCtrlHeld() { return ::GetKeyState(VK_CONTROL) < 0; }

// Date of a bar as the file keeps it: unsigned, 4294967295 for an index outside the bars.
double StoredX(double x, const KLineRecord* bars, int count, int* date) {
  // An x above the threshold is already a date and passes unchanged, so a line loaded and saved
  // again keeps its dates. With x = 3 the date of bars[3] is stored.
  if (x <= DRAWLINE_DATE_THRESHOLD) {
    const long long i = (long long)x;
    // The DWORD cast keeps the date from turning negative as a double. An index outside the bars
    // gives 4294967295, whose low 32 bits come out as -1 in *date.
    x = i >= 0 && i < count ? (double)(DWORD)bars[i].nTime : 4294967295.0;
  }
  *date = (int)(DWORD)(unsigned long long)(long long)x;
  return x;
}

// The low 32 bits of a stored x, truncated toward zero.
int DateOfStoredX(double x) { return (int)(DWORD)(unsigned long long)(long long)x; }

// Throws instead of returning a failure, so the statements after a refused check in Serialize do
// not run.
void RefuseUnless(bool sound) {
  if (!sound) AfxThrowArchiveException(CArchiveException::badIndex);
}

}  // namespace

// The caller owns the handle and must delete it after selecting it out of its device context.
// width2 plays no part in the pen.
HPEN CreateLinePen(const DrawLinePen& pen) { return ::CreatePen(pen.style, pen.width, pen.colour); }

// The cast gives null for a figure of another kind; the owner is still kept, but the rectangle is
// not turned into values.
CUserDrawLine::CUserDrawLine(const RECT* rect, CQvBase* figure) : CDrawnLine(rect) {
  m_nStyle |= 0x1 | 0x2 | DRAWLINE_HANDLES;
  m_pFigure = dynamic_cast<CQvMinuteFigure*>(figure);
  m_pOwner = figure;
  if (m_pFigure && rect) TakeScreenRect(*rect, TRUE);
}

// m_pFigure must follow the owner, since the conversions between values and screen go through it
// and test it for null.
void CUserDrawLine::SetOwner(CQvBase* owner) {
  CDrawnLine::SetOwner(owner);
  m_pFigure = dynamic_cast<CQvMinuteFigure*>(owner);
}

DrawLineValueRect CUserDrawLine::GetValues() const {
  DrawLineValueRect v;
  v.date1 = m_anchors[0].date;
  v.period = m_nPeriod;
  v.date2 = m_anchors[1].date;
  v.x1 = m_anchors[0].position, v.y1 = m_dY[0];
  v.x2 = m_anchors[1].position, v.y2 = m_dY[1];
  return v;
}

// Leaves m_rcArea as it was; the rectangle catches up when Draw calls RefreshAreaFromValues.
void CUserDrawLine::SetValues(const DrawLineValueRect& v) {
  m_anchors[0].date = v.date1;
  m_anchors[1].date = v.date2;
  m_anchors[0].position = v.x1, m_dY[0] = v.y1;
  m_anchors[1].position = v.x2, m_dY[1] = v.y2;
}

void CUserDrawLine::TakeScreenRect(const RECT& rect, BOOL captureRange) {
  if (!m_pFigure) return;
  // Without captureRange the value range kept from an earlier placing stays in force.
  const DrawLineValueRect v =
      captureRange ? m_pFigure->ScreenRectToValues(rect, &m_nRangeLower, &m_nRangeUpper) : m_pFigure->ScreenRectToValues(rect);
  SetValues(v);
  // Placed anew: on every period and without dates until the next save.
  m_nPeriod = v.period;
}

const DrawLineToolInfo* CUserDrawLine::GetToolInfo() const { return FindDrawLineToolInfo(m_nCommand); }

// The id must be set before GetToolInfo, which looks the entry up by it. The preset bits go in
// before LoadDefaultPen so that saved LeftOpen and RightOpen values can still clear them. An
// unknown id leaves style and pen alone.
void CUserDrawLine::InitTool(int command) {
  m_nCommand = command;
  const DrawLineToolInfo* info = GetToolInfo();
  if (!info) return;
  m_nStyle |= info->preset;
  LoadDefaultPen(info->key);
}

// Needs the id from InitTool. The catalogue's levels are filled in first because LoadPercentList
// leaves the list untouched when nothing is saved.
void CUserDrawLine::InitLevels(double* levels) {
  const DrawLineToolInfo* info = GetToolInfo();
  for (int i = 0; i < DRAWLINE_LEVELS; ++i) levels[i] = info ? info->levels[i] : 0.0;
  if (info) LoadPercentList(info->key, levels, DRAWLINE_LEVELS);
}

// The point (-1, -1) is also what HitHandleOrAnchor and GetDrawnBounds take as "no position".
POINT CUserDrawLine::ValueToScreen(double x, double y) const {
  return m_pFigure ? m_pFigure->LineValueToPoint(x, y) : POINT{-1, -1};
}

void CUserDrawLine::RefreshAreaFromValues() {
  if (m_pFigure) m_rcArea = m_pFigure->LinePointToScreen(GetValues());
}

// This is the figure's own plot rectangle, used for clip tests and handles. GetPlotRect below asks
// for the painter's rectangle, at which ClipValueSegment cuts.
RECT CUserDrawLine::GetChartRect() const { return m_pFigure ? m_pFigure->GetPlotRect() : RECT{0, 0, 0, 0}; }

RECT CUserDrawLine::GetPlotRect() const {
  RECT r{0, 0, 0, 0};
  if (m_pFigure) m_pFigure->GetPainterPlotRect(&r);
  return r;
}

BOOL CUserDrawLine::IsSelected() const { return m_pFigure && m_pFigure->GetDrawnLines().IsSelectedLine(this); }

void CUserDrawLine::InvalidateFigure() {
  if (m_pFigure) m_pFigure->RepaintLine(this);
}

RECT CUserDrawLine::GetDrawnBounds() {
  // Sorts a copy: in m_rcArea left/top is the first point and right/bottom the second, so left may
  // exceed right.
  RECT bounds = m_rcArea;
  if (bounds.left > bounds.right) std::swap(bounds.left, bounds.right);
  if (bounds.top > bounds.bottom) std::swap(bounds.top, bounds.bottom);
  auto add = [&](int x, int y) {
    bounds.left = std::min<int>(bounds.left, x), bounds.right = std::max<int>(bounds.right, x);
    bounds.top = std::min<int>(bounds.top, y), bounds.bottom = std::max<int>(bounds.bottom, y);
  };
  for (int i = 1; i <= GetHandleCount(); ++i) {
    const CLineSegment s = GetSegment(i);
    if (!s.IsEmpty()) add(s.m_x1, s.m_y1), add(s.m_x2, s.m_y2);
    const POINT h = GetHandlePoint(i);
    if (h.x != -1 || h.y != -1) add(h.x, h.y);
  }
  // Labels stand up to 60 pixels right of and 20 above (or below) their line; handles and
  // wide pens a few pixels around.
  const int pen = std::clamp(m_pen.width, 0, 64);
  // With a pen of width 1 the bounds grow by 5 on the left, 65 on the right and 23 above and
  // below.
  return RECT{bounds.left - pen - 4, bounds.top - pen - 22, bounds.right + pen + 64, bounds.bottom + pen + 22};
}

// ---- geometry

CLineSegment CUserDrawLine::ClipValueSegment(double x1, double y1, double x2, double y2, int style) {
  if (!m_pFigure) return CLineSegment();
  POINT s1 = ValueToScreen(x1, y1), s2 = ValueToScreen(x2, y2);
  const RECT plot = GetPlotRect();
  POINT a{}, b{};
  // Fewer than two crossings with the plot leave no stretch to show, so the segment is empty.
  if (CLineEquation(s1.x, s1.y, s2.x, s2.y).IntersectRect(plot, &a, &b) < 2) return CLineSegment();
  // a on the side of the first point, b on the side of the second.
  if ((long long)(s2.x - s1.x) * (b.x - a.x) < 0) std::swap(a.x, b.x);
  // Swapping x and y apart still gives points of the line. With s1 (80,20), s2 (20,80), a (0,100)
  // and b (100,0) both pairs swap, giving a (100,0) and b (0,100). The product is taken in 64 bits
  // so that far-off points do not overflow it.
  if ((long long)(s2.y - s1.y) * (b.y - a.y) < 0) std::swap(a.y, b.y);
  // An open end goes to the plot edge even when its own point lies inside the plot.
  if (style & DRAWLINE_OPEN_FIRST) s1 = a;
  if (style & DRAWLINE_OPEN_SECOND) s2 = b;
  // PtInRect leaves out the right and bottom edges; one pixel more lets points on them count as
  // inside.
  const RECT edges{plot.left, plot.top, plot.right + 1, plot.bottom + 1};
  const BOOL in1 = ::PtInRect(&edges, s1), in2 = ::PtInRect(&edges, s2);
  if (!in1 && !in2) return CLineSegment();
  // The open ends already lie on the edge here, so this cuts back a closed end that is outside.
  if (!in1 && !(style & DRAWLINE_OPEN_FIRST))
    s1 = a;
  else if (!in2 && !(style & DRAWLINE_OPEN_SECOND))
    s2 = b;
  if (!::PtInRect(&edges, s1) || !::PtInRect(&edges, s2)) return CLineSegment();
  return CLineSegment(s1.x, s1.y, s2.x, s2.y);
}

// Compares bounding boxes, not the line itself, so a slanted line can pass although none of its
// pixels fall in the clip.
BOOL CUserDrawLine::IntersectsRect(const RECT* clip) {
  if (TestStyle(DRAWLINE_HIDDEN)) return FALSE;
  const RECT chart = GetChartRect();
  POINT p1{m_rcArea.left, m_rcArea.top}, p2{m_rcArea.right, m_rcArea.bottom};
  // An open end stretches the box to the chart corner away from the other point. In a chart from
  // (0,0) to (1000,600), points (100,100) and (200,50) move the first to (0,600); if the second is
  // open too, it goes to (1000,0) and the box is the whole chart.
  if (TestStyle(DRAWLINE_OPEN_FIRST)) {
    const POINT was = p1;
    p1.x = p2.x < was.x ? chart.right : chart.left;
    p1.y = p2.y < was.y ? chart.bottom : chart.top;
  }
  if (TestStyle(DRAWLINE_OPEN_SECOND)) {
    p2.x = p2.x < p1.x ? chart.left : chart.right;
    p2.y = p2.y < p1.y ? chart.top : chart.bottom;
  }
  // IntersectRect treats a rectangle without width or height as empty. Sorting the corners and
  // growing the box by a pixel keep level and upright lines from being dropped.
  RECT bounds{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x), std::max(p1.y, p2.y)};
  ::InflateRect(&bounds, 1, 1);
  // Without a clip rectangle the figure's whole chart is asked for.
  const RECT c = clip ? *clip : chart;
  const RECT other{std::min(c.left, c.right), std::min(c.top, c.bottom), std::max(c.left, c.right), std::max(c.top, c.bottom)};
  RECT meet;
  return ::IntersectRect(&meet, &bounds, &other);
}

// Handle 1 is the first point and handle 2 the second, whichever lies further left or higher, so
// m_rcArea must not be sorted in place.
POINT CUserDrawLine::GetHandlePoint(int i) {
  if (i == 1) return POINT{m_rcArea.left, m_rcArea.top};
  if (i == 2) return POINT{m_rcArea.right, m_rcArea.bottom};
  return POINT{0, 0};
}

int CUserDrawLine::HitHandleOrAnchor(int x, int y) {
  for (int i = 1; i <= GetHandleCount(); ++i) {
    const POINT h = GetHandlePoint(i);
    if (h.x == -1 && h.y == -1) continue;
    // A square of 7 by 7 pixels around the handle. Where handles overlap, the lower number wins.
    if (x >= h.x - 3 && x <= h.x + 3 && y >= h.y - 3 && y <= h.y + 3) return i;
  }
  m_ptAnchor = POINT{x, y};
  return 0;
}

// Handles are tried before segments because they can lie on a segment's ends, where the segment
// would otherwise take the click. The negative answer is the code that MoveHandle and
// GetHandleCursor take as the body.
int CUserDrawLine::HitTest(int x, int y, CQvViewObj*, int, INT_PTR) {
  if (const int handle = HitHandleOrAnchor(x, y)) return handle;
  // The handle count also limits the segments tried, so a tool with more segments than handles
  // needs its own test.
  const int count = GetHandleCount();
  for (int i = 1; i <= count; ++i) {
    const CLineSegment s = GetSegment(i);
    if (!s.IsEmpty() && s.HitTest(x, y)) return -i;
  }
  return 0;
}

HCURSOR CUserDrawLine::GetHandleCursor(int code) {
  if (code == 1 || code == 2) return ::LoadCursor(nullptr, IDC_SIZENWSE);
  if (code < 0) return ::LoadCursor(nullptr, IDC_SIZEALL);
  return nullptr;
}

// Each call moves the anchor along, so the shift is counted from the last call, not from the
// press. With the anchor at (10,10) the mouse at (15,12) shifts by (5,2), and then (16,12) by
// (1,0). An unset anchor starts at the mouse and shifts nothing.
RECT CUserDrawLine::DraggedBody(int x, int y) {
  RECT r = m_rcArea;
  if (m_ptAnchor.x == -1 && m_ptAnchor.y == -1) m_ptAnchor = POINT{x, y};
  ::OffsetRect(&r, x - m_ptAnchor.x, y - m_ptAnchor.y);
  m_ptAnchor = POINT{x, y};
  return r;
}

BOOL CUserDrawLine::MovedArea(int code, int x, int y, RECT* area) {
  *area = m_rcArea;
  if (code == 1)
    area->left = x, area->top = y;
  else if (code == 2)
    area->right = x, area->bottom = y;
  else if (code < 0)
    *area = DraggedBody(x, y);
  else
    return FALSE;
  return TRUE;
}

// An unknown code returns 0 without touching the line. A body drag advances the drag anchor before
// MoveTo decides whether to accept the rectangle.
int CUserDrawLine::MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR) {
  RECT r;
  return MovedArea(code, x, y, &r) ? MoveTo(&r, view) : 0;
}

int CUserDrawLine::MoveToCapturing(const RECT* rect, CMoveNotifyTarget* view, BOOL captureRange) {
  // An unchanged rectangle answers 0 and causes no repaint. The view is only tested for null here.
  if (!rect || ::EqualRect(rect, &m_rcArea) || !view || !m_pFigure) return 0;
  // The figure is told once while the line has its old area and again when it has the new one, so
  // both places can be repainted.
  InvalidateFigure();
  TakeScreenRect(*rect, captureRange);
  m_rcArea = *rect;
  InvalidateFigure();
  return 1;
}

int CUserDrawLine::MoveTo(const RECT* rect, CMoveNotifyTarget* view) { return MoveToCapturing(rect, view, TRUE); }

// ---- drawing

CFont* CUserDrawLine::ChartTextFont() {
  CPublicData* settings = GetPublicData();
  CFontItem* item = settings ? settings->GetFontItem(kChartTextFont) : nullptr;
  if (!item && settings) item = settings->GetFontMember(kChartTextFont);
  return item ? item->font : nullptr;
}

// *old stays null when no font was selected, and Draw restores a font only when it is set.
void CUserDrawLine::SelectChartFont(CDC* dc, CFont** old) {
  *old = nullptr;
  if (CFont* font = ChartTextFont()) *old = dc->SelectObject(font);
}

void CUserDrawLine::Draw(CDC* dc, const RECT* clip) {
  if (!m_pFigure || !dc) return;
  // Must come before the clip test, which reads m_rcArea; scrolling or zooming may have moved the
  // points on the screen since the last paint.
  RefreshAreaFromValues();
  if (!IntersectsRect(clip)) return;
  CFont* oldFont = nullptr;
  SelectChartFont(dc, &oldFont);
  // The pen lives for this one paint. It is selected out again before DeleteObject, since GDI does
  // not delete a pen still in use by a device context.
  HPEN pen = CreateLinePen(m_pen);
  HGDIOBJ oldPen = ::SelectObject(dc->m_hDC, pen);
  DrawShape(dc);
  ::SelectObject(dc->m_hDC, oldPen);
  ::DeleteObject(pen);
  if (IsSelected()) DrawHandles(dc, 1, clip);
  if (oldFont) dc->SelectObject(oldFont);
}

// Modes 1 to 3 draw alike; any other draws nothing.
void CUserDrawLine::DrawHandles(CDC* dc, int mode, const RECT* clip) {
  if (!dc || !IntersectsRect(clip) || !TestStyle(DRAWLINE_HANDLES) || mode < 1 || mode > 3) return;
  const RECT chart = GetChartRect();
  const RECT inside{chart.left, chart.top, chart.right + 1, chart.bottom + 1};
  for (int i = 1; i <= GetHandleCount(); ++i) {
    const POINT p = GetHandlePoint(i);
    if (!::PtInRect(&inside, p)) continue;
    // Inverts 5 by 5 pixels centred on the handle, so a second call at the same place restores the
    // picture.
    dc->PatBlt(p.x - 2, p.y - 2, 5, 5, DSTINVERT);
  }
}

// White is the fallback because XOR with it inverts whatever lies underneath.
COLORREF CUserDrawLine::GetRubberBandColour() {
  ColorSetting* chart = PainterColor(kRubberBandColour);
  return chart ? chart->GetInvertedColor() : RGB(255, 255, 255);
}

void CUserDrawLine::DrawRubberBand(CDC* dc, int penStyle, BOOL) {
  if (!m_pFigure || !dc) return;
  DrawLinePen pen = m_pen;
  // Style 5 stands for the line's own pen style; other values replace it for the band.
  if (penStyle != 5) pen.style = penStyle;
  pen.colour = GetRubberBandColour();
  HPEN handle = CreateLinePen(pen);
  HGDIOBJ oldPen = ::SelectObject(dc->m_hDC, handle);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const int oldRop = dc->SetROP2(R2_XORPEN);
  // Set just around DrawShape, so that the tool can tell a band from a normal paint.
  m_bBanding = TRUE;
  DrawShape(dc);
  m_bBanding = FALSE;
  dc->SetROP2(oldRop);
  dc->SetBkMode(oldMode);
  ::SelectObject(dc->m_hDC, oldPen);
  ::DeleteObject(handle);
}

// ---- keys

int CUserDrawLine::OnKeyDown(UINT key, UINT, UINT, CQvViewObj*) {
  const int s = m_nKeyStep;
  RECT r = m_rcArea;
  // With Ctrl an arrow key moves the second point alone, otherwise the whole line. At step 4, Ctrl
  // and Right turn a right edge of 200 into 204 and leave the left where it is.
  const BOOL corner = IsCtrlHeld();
  switch (key) {
    case VK_LEFT:
      corner ? (void)(r.right -= s) : (void)::OffsetRect(&r, -s, 0);
      break;
    case VK_UP:
      corner ? (void)(r.bottom -= s) : (void)::OffsetRect(&r, 0, -s);
      break;
    case VK_RIGHT:
      corner ? (void)(r.right += s) : (void)::OffsetRect(&r, s, 0);
      break;
    case VK_DOWN:
      corner ? (void)(r.bottom += s) : (void)::OffsetRect(&r, 0, s);
      break;
    case 107:
    case 187:
      // The step stays between 4 and 30. The key counts as handled even at the limit.
      if (m_nKeyStep < DRAWLINE_MAX_KEY_STEP) ++m_nKeyStep;
      return 1;
    case 109:
    case 189:
      if (m_nKeyStep > DRAWLINE_MIN_KEY_STEP) --m_nKeyStep;
      return 1;
    default:
      return 0;
  }
  // Tested after the step keys, which work without a figure.
  if (!m_pFigure) return 0;
  InvalidateFigure();
  TakeScreenRect(r, TRUE);
  m_rcArea = r;
  InvalidateFigure();
  return 1;
}

// ---- settings of the tools

void CUserDrawLine::LoadDefaultPen(LPCSTR key) {
  CString text;
  // A missing or empty setting counts as not read, so the current value stays.
  auto read = [&](LPCSTR name) { return ReadIniString(key, name, text, nullptr, nullptr) && !text.IsEmpty(); };
  if (read("PenStyle")) {
    const int style = atoi(text);
    // A style out of range is ignored, whereas a width out of range is pulled to the nearest
    // limit.
    if (style >= PS_SOLID && style <= PS_INSIDEFRAME) m_pen.style = style;
  }
  if (read("PenWidth")) {
    m_pen.width = std::clamp(atoi(text), 0, kMaxPenWidth);
    m_pen.width2 = 0;
  }
  // Keeps the low 24 bits, the red, green and blue of a COLORREF: 16777471 becomes 255.
  if (read("PenColor")) m_pen.colour = (COLORREF)(strtoul(text, nullptr, 10) & 0xFFFFFFu);
  // A saved value other than "1" closes the end, even if the tool's preset opened it.
  if (read("LeftOpen")) text == "1" ? (void)(m_nStyle |= DRAWLINE_OPEN_FIRST) : (void)(m_nStyle &= ~DRAWLINE_OPEN_FIRST);
  if (read("RightOpen")) text == "1" ? (void)(m_nStyle |= DRAWLINE_OPEN_SECOND) : (void)(m_nStyle &= ~DRAWLINE_OPEN_SECOND);
}

void CUserDrawLine::SaveDefaultPen(LPCSTR key) {
  CString text;
  text.Format("%d", m_pen.style);
  WriteIniString(key, "PenStyle", text, nullptr, nullptr);
  text.Format("%d", m_pen.width);
  WriteIniString(key, "PenWidth", text, nullptr, nullptr);
  text.Format("%ld", (long)m_pen.colour);
  WriteIniString(key, "PenColor", text, nullptr, nullptr);
  WriteIniString(key, "LeftOpen", TestStyle(DRAWLINE_OPEN_FIRST) ? "1" : "0", nullptr, nullptr);
  WriteIniString(key, "RightOpen", TestStyle(DRAWLINE_OPEN_SECOND) ? "1" : "0", nullptr, nullptr);
}

void CUserDrawLine::LoadPercentList(LPCSTR key, double* list, int count) {
  CString text;
  if (!ReadIniString(key, "Percent", text, nullptr, nullptr) || text.IsEmpty()) return;
  // A list of twelve levels below 10 from SavePercentList fits, at 9 characters each, 108 in all.
  if (text.GetLength() > kMaxListText) text = text.Left(kMaxListText);
  // Cleared once a saved text exists, so that a shorter list does not keep catalogue levels behind
  // its own.
  for (int i = 0; i < count; ++i) list[i] = 0;
  int n = 0, start = 0;
  // "0.382;;0.618;" gives 0.382 and 0.618 in the first two places: the empty pieces between the
  // semicolons and at the end are skipped without using a place.
  while (n < count && start <= text.GetLength()) {
    int end = text.Find(';', start);
    if (end < 0) end = text.GetLength();
    const CString piece = text.Mid(start, end - start);
    start = end + 1;
    if (piece.IsEmpty()) continue;
    // Only positive levels count; a stray word or sign would leave a gap the handles skip.
    const double v = atof(piece);
    if (std::isfinite(v) && v > 0) list[n++] = v;
  }
}

// Writes positive levels with six decimals, 0.382 as "0.382000;". With none the text is empty,
// which LoadPercentList reads as nothing saved, so the catalogue's levels come back.
void CUserDrawLine::SavePercentList(LPCSTR key, const double* list, int count) {
  CString text, piece;
  for (int i = 0; i < count; ++i) {
    if (!(list[i] > 0)) continue;
    piece.Format("%lf;", list[i]);
    text += piece;
  }
  WriteIniString(key, "Percent", text, nullptr, nullptr);
}

int CUserDrawLine::EditProperties(int, CQvViewObj* view) {
  if (!m_pFigure || !view) return 0;
  return ShowDrawLineProperties(this, view);
}

// ---- copies and the file record

void CUserDrawLine::CopyFrom(const CDrawnLine& source) {
  const auto* line = dynamic_cast<const CUserDrawLine*>(&source);
  // The classes must match exactly, because CopyToolFrom is promised a line of its own class.
  // Another kind of line leaves this one unchanged.
  if (!line || typeid(*line) != typeid(*this)) return;
  // Figure, owner and area are not copied: the copy stays with its own figure and gets its area at
  // the next Draw.
  m_nStyle = line->m_nStyle;
  m_pen = line->m_pen;
  m_ptAnchor = line->m_ptAnchor;
  m_nKeyStep = line->m_nKeyStep;
  m_nRangeLower = line->m_nRangeLower;
  m_nRangeUpper = line->m_nRangeUpper;
  m_anchors[0] = line->m_anchors[0];
  m_anchors[1] = line->m_anchors[1];
  m_nPeriod = line->m_nPeriod;
  m_dY[0] = line->m_dY[0];
  m_dY[1] = line->m_dY[1];
  SetLineName(line->GetLineName());
  m_nCommand = line->m_nCommand;
  CopyToolFrom(*line);
}

void CUserDrawLine::Serialize(CArchive& ar) {
  CQvDrawObj::Serialize(ar);
  char name[DRAWLINE_NAME_BYTES];
  if (ar.IsStoring()) {
    double x1 = m_anchors[0].position, x2 = m_anchors[1].position;
    int count = 0, period = 0;
    // Without a figure or bars the positions are written as they stand.
    const KLineRecord* bars = m_pFigure ? m_pFigure->GetLineBars(&count, &period) : nullptr;
    if (bars) {
      // Points are stored on their bars' dates; memory keeps the bar indexes.
      x1 = StoredX(x1, bars, count, &m_anchors[0].date);
      // A period of 0 means the line was placed anew; the first save with bars ties it to the
      // figure's period, in memory too.
      if (m_nPeriod == 0) m_nPeriod = period;
      x2 = StoredX(x2, bars, count, &m_anchors[1].date);
    }
    // The reading branch must take the same fields in the same order and widths, as the record
    // carries no tags.
    ar << m_pen.style << m_pen.width << m_pen.width2 << (unsigned int)m_pen.colour;
    ar << (int)m_ptAnchor.x << (int)m_ptAnchor.y;
    ar << x1 << m_nPeriod << m_dY[0] << x2 << m_dY[1];
    ar << m_nKeyStep;
    std::memcpy(name, m_szName, sizeof name);
    // The name takes its full 32 bytes whatever its length, which keeps the fields after it in
    // place.
    ar.Write(name, sizeof name);
    ar << m_nCommand << m_nRangeLower << m_nRangeUpper;
  } else {
    unsigned int colour = 0;
    int anchorX = 0, anchorY = 0, command = 0;
    ar >> m_pen.style >> m_pen.width >> m_pen.width2 >> colour;
    ar >> anchorX >> anchorY;
    double x1 = 0, x2 = 0;
    ar >> x1 >> m_nPeriod >> m_dY[0] >> x2 >> m_dY[1];
    ar >> m_nKeyStep;
    RefuseUnless(ar.Read(name, sizeof name) == sizeof name);
    ar >> command >> m_nRangeLower >> m_nRangeUpper;
    // A record out of step or with values no drawing gives is refused, not drawn.
    RefuseUnless(std::isfinite(x1) && std::isfinite(x2) && std::isfinite(m_dY[0]) && std::isfinite(m_dY[1]) &&
                 std::fabs(x1) < 1e15 && std::fabs(x2) < 1e15);
    // A line whose tool is already set accepts just its own records; one with id 0 takes the id
    // from the file. The limit on x above also keeps the cast to long long in DateOfStoredX within
    // range.
    RefuseUnless(command == m_nCommand || m_nCommand == 0);
    // Pen and key step are brought into range rather than refused, so a bad look does not cost the
    // whole record.
    if (m_pen.style < PS_SOLID || m_pen.style > PS_INSIDEFRAME) m_pen.style = PS_SOLID;
    m_pen.width = std::clamp(m_pen.width, 0, kMaxPenWidth);
    m_pen.colour = colour;
    m_ptAnchor = POINT{anchorX, anchorY};
    m_nKeyStep = std::clamp(m_nKeyStep, DRAWLINE_MIN_KEY_STEP, DRAWLINE_MAX_KEY_STEP);
    // The 32 bytes may hold no terminating zero, so the length is limited before the text is used.
    SetLineName(std::string(name, strnlen(name, sizeof name)).c_str());
    m_nCommand = command;
    m_anchors[0].position = x1;
    m_anchors[1].position = x2;
    // A stored 20050104.0 gives the date 20050104, and 4294967295 gives -1.
    m_anchors[0].date = DateOfStoredX(x1);
    m_anchors[1].date = DateOfStoredX(x2);
  }
  // The tool's part follows the common fields in both directions, so on reading the pen, points
  // and id are already set.
  SerializeTool(ar);
}

// The record holds twelve doubles without a count. An unusable value becomes 0, which CountLevels
// does not count, and the remaining levels are still read.
void CUserDrawLine::SerializeLevels(CArchive& ar, double* levels) {
  for (int i = 0; i < DRAWLINE_LEVELS; ++i) {
    if (ar.IsStoring()) {
      ar << levels[i];
    } else {
      ar >> levels[i];
      if (!std::isfinite(levels[i]) || std::fabs(levels[i]) > 1e9) levels[i] = 0;
    }
  }
}

int CUserDrawLine::CountLevels(const double* levels) {
  int n = 0;
  for (int i = 0; i < DRAWLINE_LEVELS; ++i)
    if (levels[i] > 0) ++n;
  return n;
}

// A level of 0.618 reads "61.80%" or "0.618". The flag is part of the key, so the two forms of one
// level do not replace each other.
CString CUserDrawLine::LevelText(double level, BOOL percent) {
  // The few ratios of the tools come back at every repaint: their texts are kept by value.
  return KeptText(level, percent ? 1 : 0, [&](CString& text) {
    if (percent)
      text.Format("%.2f%%", level * 100);
    else
      text.Format("%.3f", level);
  });
}
