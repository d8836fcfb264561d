/*
 * Converts between pixels, bar positions and values on a trend plot, draws its label line and runs
 * the mouse drag that selects a range. The conversions share the plot rectangle, the point
 * positions and the range m_dMin to m_dMax, so these must be set before an answer means anything.
 * Setters of the rectangle, the point count and the rows finish with RecalAxisScalePos to keep the
 * scale in step. Drawn lines use the figure as their host for conversions, repainting and the
 * current tool. The series helpers at the end skip missing values when they look for extremes and
 * sums.
 */
#include "chartbase/MinuteFigure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chartbase/ChartPainter.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "formula/QvDataSource.h"
#include "market/Records.h"
#include "mfc/Archive.h"
#include "mfc/GdiObject.h"
#include "mfc/Wnd.h"

IMPLEMENT_DYNCREATE(CQvMinuteFigure, CQvDrawObj)

int g_nLastRecordSearch = 0;

namespace {

// Marks a missing value, and is also the start of a minimum search, as no int lies above it.
constexpr int kInvalid = 0x7FFFFFFF;
// The lowest int, where a maximum search starts; IsMissing counts it as missing too, so the result
// of an empty search reads as missing.
constexpr int kMaxStart = (int)0x80000000;
constexpr double kInvalidValue = 2147483647.0;

// An unknown field number yields the missing marker, so the scans below skip it instead of
// failing.
int BarField(const KLineRecord& bar, int field) {
  switch (field) {
    case 1:
      return bar.nOpen;
    case 2:
      return bar.nHigh;
    case 3:
      return bar.nLow;
    case 4:
      return bar.nClose;
    case 5:
      return (int)bar.nVolume;  // offset 24
    case 6:
      return bar.nAmount;  // offset 20
    default:
      return kInvalid;
  }
}

BOOL IsMissing(int v) { return v == kInvalid || v == kMaxStart; }

}  // namespace

CQvMinuteFigure::CQvMinuteFigure(const RECT* area, const RECT* margins) : CQvDrawObj(area) {
  if (margins) m_rcMargins = *margins;
  if (area) TakePlotRect(*area, m_rcMargins);
  SetStyleBits(8);
  m_ownPainter = std::make_unique<CTimeChartPainter>(this);
  // m_pPainter only borrows the painter; m_ownPainter owns it and frees it with the figure.
  m_pPainter = m_ownPainter.get();
  // The label colour is the chart colour's inverse, so the label shows on any background.
  if (ColorSetting* chart = PainterColor(4)) {
    m_labelColour = *chart;
    m_labelColour.color = chart->GetInvertedColor();
  }
}

CQvMinuteFigure::~CQvMinuteFigure() = default;

// Takes the margins off each side: an area from 0 to 300 with margins of 40 and 10 gives 40 to
// 290. A right or bottom edge below zero collapses that direction to an empty span at 0.
void CQvMinuteFigure::TakePlotRect(const RECT& r, const RECT& m) {
  m_rcPlot = RECT{r.left + m.left, r.top + m.top, r.right - m.right, r.bottom - m.bottom};
  if (m_rcPlot.right < 0) m_rcPlot.left = m_rcPlot.right = 0;
  if (m_rcPlot.bottom < 0) m_rcPlot.top = m_rcPlot.bottom = 0;
}

int CQvMinuteFigure::MoveTo(const RECT* rect, CMoveNotifyTarget* notify) {
  const int moved = CQvDrawObj::MoveTo(rect, notify);
  if (moved) {
    // The plot now fills the whole new rectangle; the margins are taken off only in the
    // constructor.
    TakePlotRect(*rect, RECT{0, 0, 0, 0});
    RecalAxisScalePos();
  }
  return moved;
}

int CQvMinuteFigure::SetFigureRect(const RECT* rect, CQvViewObj* host, int mode) {
  // An empty rectangle leaves the area as it is but still refreshes the scale, and in mode 2
  // reports the figure to the host as moved.
  if (!rect || ::IsRectEmpty(rect)) {
    RecalAxisScalePos();
    if (mode == 2 && host) {
      m_rcPrev = m_rcArea;
      host->OnChildMoved(this);
    }
    return 1;
  }
  // Calls the base class directly, so the plot and scale are worked out once, below; a refused
  // move changes neither.
  if (!CQvDrawObj::MoveTo(rect, host)) return 0;
  TakePlotRect(*rect, RECT{0, 0, 0, 0});
  RecalAxisScalePos();
  return 1;
}

void CQvMinuteFigure::SetPointCount(int count) {
  m_nPointCount = count;
  RecalAxisScalePos();
}

void CQvMinuteFigure::SetRowHeight(int height) {
  m_nRowHeight = height;
  RecalAxisScalePos();
}

void CQvMinuteFigure::SetRows(int count, int value) {
  m_nRows = count;
  m_nRowValue = value;
  // Zero rows keep the old height, which also avoids dividing by zero. The division is whole: 305
  // pixels in 4 rows give 76.
  if (count) m_nRowHeight = (m_rcPlot.bottom - m_rcPlot.top) / count;
  RecalAxisScalePos();
}

// Positions go into the even slots and the odd ones stay 0, so readers use i * 2 and half the
// vector's size.
void CQvMinuteFigure::SetPointXs(const std::vector<float>& xs) {
  m_pointXs.assign(xs.size() * 2, 0.0f);
  for (size_t i = 0; i < xs.size(); ++i) m_pointXs[i * 2] = xs[i];
}

void CQvMinuteFigure::SetScaleYs(const std::vector<float>& ys) {
  m_scaleYs = ys;
  // The count is of gaps, not lines: 5 positions give 4, and GetScaleY therefore accepts indexes 0
  // to 4.
  m_nVertCount = ys.empty() ? 0 : (int)ys.size() - 1;
}

double CQvMinuteFigure::GetPointX(int i) const {
  // The point count and the positions are set separately and can disagree, so both limits are
  // checked.
  if (i < 0 || i >= m_nPointCount || (size_t)i * 2 >= m_pointXs.size()) return -1.0;
  return m_pointXs[(size_t)i * 2];
}

int CQvMinuteFigure::GetScaleY(int i) const {
  if (i < 0 || i > m_nVertCount || (size_t)i >= m_scaleYs.size()) return -1;
  return (int)m_scaleYs[i];
}

int CQvMinuteFigure::IndexAtPoint(int x, int y, int exact) {
  const int n = std::min(m_nPointCount, (int)(m_pointXs.size() / 2));
  // Exact mode gives each point the cell from the previous point up to its own pixel. With points
  // at 10 and 20, pixel 10 belongs to point 0, while 11 to 20 belong to point 1. Only this mode
  // looks at y, and outside all cells the answer is -1.
  if (exact) {
    const POINT pt{x, y};
    int left = m_rcPlot.left;
    for (int i = 0; i < n; ++i) {
      const int right = (int)GetPointX(i) + 1;
      const RECT cell{left, m_rcPlot.top, right, m_rcPlot.bottom};
      if (::PtInRect(&cell, pt)) return i;
      left = (int)GetPointX(i);
    }
    return -1;
  }
  if (n <= 1) return -1;
  // Assumes even spacing over the plot width less 2: 102 pixels and 11 points give a step of 10,
  // so 25 pixels past the first point is index 2. The result is not held below the point count, so
  // callers must check it.
  const double step = (m_rcPlot.right - m_rcPlot.left - 2) / (double)(n - 1);
  if (!(step > 0)) return -1;
  const double x0 = GetPointX(0);
  const int index = (int)((x - x0) / step);
  // The cast rounds toward zero, so 3 pixels left of the first point would give 0; taking 1 off
  // makes it -1.
  return x < x0 ? index - 1 : index;
}

RECT* CQvMinuteFigure::GetRangeRect(RECT* out, int from, int to) {
  *out = m_rcPlot;
  // The end is exclusive, except that an end of 0 or below is used as it stands. The ends may come
  // in either order, and one pixel is added on each side within the plot.
  const int last = to > 0 ? to - 1 : to;
  out->left = std::max((int)m_rcPlot.left, (int)GetPointX(std::min(from, last)) - 1);
  out->right = std::min((int)m_rcPlot.right, (int)GetPointX(std::max(from, last)) + 1);
  return out;
}

FigureValue* CQvMinuteFigure::PointToValue(FigureValue* out, int x, int y) {
  out->index = IndexAtPoint(x, y, 0);
  RECT plot;
  GetPainterPlotRect(&plot);
  const int height = plot.bottom - plot.top;
  if (height == 0) {
    out->value = 0;
  } else if (m_dMin == kInvalidValue || m_dMax == kInvalidValue) {
    out->value = kInvalidValue;
  } else {
    // Linear from the minimum at the bottom: in a range of 100 to 200 on a plot 200 pixels high, a
    // point 150 above the bottom is 175.
    out->value = m_dMin + (double)(plot.bottom - y) / height * (m_dMax - m_dMin);
  }
  return out;
}

POINT* CQvMinuteFigure::ValueToPoint(POINT* out, double barPosition, double value) {
  // A flat range has no scale to place a value on, so both coordinates become -1.
  if (m_dMin == m_dMax) {
    *out = POINT{-1, -1};
    return out;
  }
  const int n = std::min(m_nPointCount, (int)(m_pointXs.size() / 2));
  if (n >= 2) {
    const double step = (m_rcPlot.right - m_rcPlot.left - 2) / (double)(n - 1);
    // The half step aims at the middle of the bar: with a step of 10, bar 2 lies 25 pixels past
    // the first point, which IndexAtPoint turns back into 2.
    out->x = (int)GetPointX(0) + TruncPixel(step * (barPosition + 0.5));
  } else {
    out->x = -1;
  }
  const double span = m_dMax - m_dMin;
  // Tests the whole part of the range, so one narrower than 1 puts the point on the bottom edge.
  if ((long long)span == 0)
    out->y = m_rcPlot.bottom;
  else
    out->y = m_rcPlot.bottom - TruncPixel((value - m_dMin) * (m_rcPlot.bottom - m_rcPlot.top) / span);
  return out;
}

void CQvMinuteFigure::SetTitlePrefix(LPCSTR text) { m_strTitle.Format("%s%i", text ? text : "", (int)m_chSubKind); }

BOOL CQvMinuteFigure::IsTitleVisible() {
  return m_pHost && !m_pHost->TestStyle(1024) && !m_strLabel.IsEmpty();
}

FigureValue CQvMinuteFigure::LinePointToValue(int x, int y) {
  FigureValue v;
  PointToValue(&v, x, y);
  return v;
}

POINT CQvMinuteFigure::LineValueToPoint(double bar, double value) {
  POINT p;
  ValueToPoint(&p, bar, value);
  return p;
}

DrawLineValueRect CQvMinuteFigure::ScreenRectToValues(const RECT& rect, int* lower, int* upper) {
  DrawLineValueRect v;
  const FigureValue a = LinePointToValue(rect.left, rect.top), b = LinePointToValue(rect.right, rect.bottom);
  v.x1 = a.index, v.y1 = a.value, v.x2 = b.index, v.y2 = b.value;
  if (lower || upper) {
    RECT plot;
    GetPainterPlotRect(&plot);
    const FigureValue low = LinePointToValue(plot.left, plot.bottom), high = LinePointToValue(plot.left, plot.top);
    // Values outside the int range become 0, and so does the marker of a range that is not set;
    // converting them directly would be undefined.
    auto whole = [](double d) { return d > -2147483648.0 && d < 2147483647.0 ? (int)d : 0; };
    if (lower) *lower = whole(std::min(low.value, high.value));
    if (upper) *upper = whole(std::max(low.value, high.value));
  }
  return v;
}

RECT CQvMinuteFigure::LinePointToScreen(const DrawLineValueRect& values) {
  const POINT a = LineValueToPoint(values.x1, values.y1), b = LineValueToPoint(values.x2, values.y2);
  return RECT{a.x, a.y, b.x, b.y};
}

RECT* CQvMinuteFigure::GetPainterPlotRect(RECT* out) {
  *out = m_pPainter ? m_pPainter->GetPlotRect() : m_rcPlot;
  return out;
}

// The records are pairs of a float position and an int, 8 bytes each, with at least m_nVertCount
// of them. They are read with memcpy, so the buffer needs no alignment.
int CQvMinuteFigure::FindRecordAtX(const BYTE* records, double step, double x) {
  if (step == 0 || !records || m_nVertCount <= 0) return -1;
  struct Record {
    float x;
    int value;
  };
  static_assert(sizeof(Record) == 8);
  auto at = [records](int i) {
    Record r;
    memcpy(&r, records + (size_t)i * sizeof(Record), sizeof r);
    return r;
  };
  // Starts about one record before the expected one and scans forward. With a step of 10, a first
  // position of 5 and x at 36, it starts at 2, passes 25 and accepts 35, which is within half a
  // step.
  const double start = (x - at(0).x - 1) / step - 1;
  int i = std::isfinite(start) && start > 0 ? (start < m_nVertCount ? (int)start : m_nVertCount) : 0;
  for (; i < m_nVertCount; ++i) {
    const Record r = at(i);
    if (std::fabs(r.x - x) <= std::fabs(step) / 2) {
      g_nLastRecordSearch = i;
      return r.value;
    }
  }
  // After a miss this holds the index where the scan stopped; the early return above leaves it
  // unchanged.
  g_nLastRecordSearch = i;
  return -1;
}

void CQvMinuteFigure::Serialize(CArchive& ar) {
  CQvDrawObj::Serialize(ar);
  // The lines follow the base data in the archive; reading and writing share this order, so
  // changing it breaks stored pages.
  m_drawnLines.Serialize(ar);
}

void CQvMinuteFigure::DeleteContents() {
  m_drawnLines.DestroyAll();
  CQvDrawObj::DeleteContents();
}

void CQvMinuteFigure::Draw(CDC* dc, const RECT*) {
  if (!IsTitleVisible() || !dc || !m_pPainter) return;
  // The label line at the top-left of the plot, in the label colour.
  const RECT plot = m_pPainter->GetPlotRect();
  const COLORREF old = dc->SetTextColor(m_labelColour.color);
  const int mode = dc->SetBkMode(TRANSPARENT);
  // Colour and background mode are put back afterwards, because the device context is shared with
  // whatever draws next.
  dc->TextOut(plot.left + 2, m_rcArea.top + 1, m_strLabel, m_strLabel.GetLength());
  dc->SetBkMode(mode);
  dc->SetTextColor(old);
}

// ---- the host's side of the drawn lines

void CQvMinuteFigure::RepaintFigure() {
  // The figure has not moved, so its previous place is set to the present one before the host is
  // told.
  m_rcPrev = m_rcArea;
  if (m_pHost) m_pHost->OnChildMoved(this);
}

void CQvMinuteFigure::RepaintLine(CDrawnLine* line) {
  HWND window = m_pHost ? m_pHost->GetHostWindow() : nullptr;
  // The narrow repaint is only for the line currently left out of the kept picture; other lines,
  // or a figure without a window, repaint as a whole.
  if (!line || line != m_drawnLines.GetLeftOut() || !window) {
    RepaintFigure();
    return;
  }
  // The page under a dragged line is kept as a picture: only the line's old and new places change.
  RECT change = m_drawnLines.TakeLeftOutChange();
  if (::IsRectEmpty(&change)) return;
  // Converted first and widened second, so the 2 extra pixels are device pixels at each zoom.
  m_pHost->LogicalToDevice(&change);
  ::InflateRect(&change, 2, 2);
  ::InvalidateRect(window, &change, FALSE);
}

int CQvMinuteFigure::GetHostTool() { return m_pHost ? m_pHost->GetDrawTool() : 0; }

void CQvMinuteFigure::SetHostTool(int word) {
  if (m_pHost) m_pHost->SetDrawTool(word);
}

BOOL CQvMinuteFigure::TestHostMode(int flag) { return m_pHost && m_pHost->TestStyle(flag); }

CStockInfo* CQvMinuteFigure::GetHostStock() { return m_pHost ? m_pHost->GetStock() : m_pStock; }

void CQvMinuteFigure::RunHostCommand(int command) {
  // Posted rather than sent, so the command runs after the current handler has returned.
  if (HWND window = m_pHost ? m_pHost->GetHostWindow() : nullptr) ::PostMessage(window, WM_COMMAND, command, 0);
}

void CQvMinuteFigure::ClipCursorToPlot() {
  RECT r;
  if (GetTipScreenRect(&r)) ::ClipCursor(&r);
}

int CQvMinuteFigure::GetTipScreenRect(RECT* out) {
  GetPainterPlotRect(out);
  // Without a window the rectangle stays in plot coordinates and the answer is still 1; a caller
  // that needs screen pixels must check the window itself.
  if (HWND window = m_pHost ? m_pHost->GetHostWindow() : nullptr) {
    // The view may scale its objects' coordinates: the screen wants its pixels.
    m_pHost->LogicalToDevice(out);
    POINT a{out->left, out->top}, b{out->right, out->bottom};
    ::ClientToScreen(window, &a);
    ::ClientToScreen(window, &b);
    *out = RECT{a.x, a.y, b.x, b.y};
  }
  return 1;
}

// ---- value helpers

double CQvMinuteFigure::ToUnits(double value, double* out) const {
  // The value comes back unchanged; the share per row goes to the out parameter, which is left
  // alone when there are no rows.
  if (m_nRows > 0 && out) *out = value / m_nRows;
  return value;
}

void CQvMinuteFigure::SetValueFormat(int unit, int decimals, BOOL cap) {
  m_nUnit = unit;
  m_nDecimals = decimals;
  if (cap && m_nDecimals > 4) m_nDecimals = 4;
}

BOOL CQvMinuteFigure::ContainsName(LPCSTR text) const {
  if (!text || !*text) return FALSE;
  const size_t n = strlen(text);
  LPCSTR s = m_strTitle;
  // Walks whole characters, so a match never starts in the middle of a double-byte one.
  for (size_t i = 0; s[i]; i += (((BYTE)s[i] & 0x80) && s[i + 1]) ? 2 : 1)
    if (strncmp(s + i, text, n) == 0) return TRUE;
  return FALSE;
}

CString CQvMinuteFigure::ValueText(double value) const {
  CString text;
  CChartPainter::FormatValue(m_nDecimals, text, value);
  return text;
}

CString CQvMinuteFigure::ValueText(int value) const { return ValueText((double)value); }

CString CQvMinuteFigure::ValueTextUnsigned(DWORD value) const {
  double v = (double)(int)value;
  // Restores the unsigned value: 0xFFFFFFFF reads as -1, and adding 4294967296 gives 4294967295.
  if ((int)value < 0) v += 4294967296.0;
  return ValueText(v);
}

// ---- series

void CQvMinuteFigure::SeriesMaxMin(const int* values, int start, int end, int* max, int* min) {
  *max = kMaxStart;
  *min = kInvalid;
  // The end is exclusive and the start is not clamped, so it must not be negative. With no usable
  // value, the maximum stays below the minimum, which tells the caller so.
  for (int i = start; values && i < end; ++i) {
    if (IsMissing(values[i])) continue;
    *max = std::max(*max, values[i]);
    *min = std::min(*min, values[i]);
  }
}

void CQvMinuteFigure::SeriesMaxMin(const double* values, int start, int end, double* max, double* min, int* maxAt,
                                   int* minAt) {
  *max = -2147483648.0;
  *min = kInvalidValue;
  if (maxAt) *maxAt = -1;
  if (minAt) *minAt = -1;
  for (int i = start; values && i < end; ++i) {
    const double v = values[i];
    if (v == kInvalidValue || v == -2147483648.0 || std::isnan(v)) continue;
    // The comparison is strict, so among equal extremes the earliest position is reported.
    if (v > *max) *max = v, maxAt ? *maxAt = i : 0;
    if (v < *min) *min = v, minAt ? *minAt = i : 0;
  }
}

void CQvMinuteFigure::BarFieldMaxMin(const KLineRecord* bars, int from, int to, int field, int* max, int* min) {
  *max = kMaxStart;
  *min = kInvalid;
  for (int i = std::max(0, from); bars && i < to; ++i) {
    // A bar with no time is padding, such as FillRightAligned leaves on the left; its zero prices
    // would pull the minimum down to 0.
    if (bars[i].nTime == 0) continue;
    const int v = BarField(bars[i], field);
    if (IsMissing(v)) continue;
    *max = std::max(*max, v);
    *min = std::min(*min, v);
  }
}

double CQvMinuteFigure::BarFieldSum(const KLineRecord* bars, int from, int to, int field) {
  double sum = 0;
  BOOL any = FALSE;
  // Unlike in BarFieldMaxMin, the last index is included.
  for (int i = std::max(0, from); bars && i <= to; ++i) {
    if (bars[i].nTime == 0) continue;
    const int v = BarField(bars[i], field);
    if (IsMissing(v)) continue;
    sum += v;
    any = TRUE;
  }
  // The lowest int means that nothing was added, which keeps an empty range apart from a true sum
  // of 0. Adding in double lets volumes pass the int range.
  return any ? sum : -2147483648.0;
}

int CQvMinuteFigure::BarIndexOfDate(const KLineRecord* bars, int count, int date) {
  for (int i = 0; bars && i < count; ++i)
    if (bars[i].nTime == date) return i;
  // Not found is the count, not -1, so compare the result with the count before using it as an
  // index.
  return count;
}

int CQvMinuteFigure::BarDate(const KLineRecord* bars, int count, int i) {
  return bars && i >= 0 && i < count ? bars[i].nTime : -1;
}

// ---- rubber band

int CQvMinuteFigure::TrackSelection(int mode, int x, int y, BYTE* code) {
  if (mode != 2) mode = 1;
  const BYTE c = code ? *code : 0;
  CQvViewObj* host = m_pHost;
  HWND window = host ? host->GetHostWindow() : nullptr;
  RECT track;
  if (!window || !GetTipScreenRect(&track)) return 0;
  // For these two codes the cursor may also enter the painter's bottom margin, below the plot.
  if (c == 17 || c == 18) {
    GetPainterPlotRect(&track);
    if (m_pPainter) track.bottom += m_pPainter->margins.bottom;
    POINT a{track.left, track.top}, b{track.right, track.bottom};
    ::ClientToScreen(window, &a);
    ::ClientToScreen(window, &b);
    track = RECT{a.x, a.y, b.x, b.y};
  }
  ::SetCapture(window);
  POINT start{x, y}, current{x, y};
  HDC dc = ::GetDC(window);
  ColorSetting* chart = PainterColor(4);
  const COLORREF inverse = chart ? chart->GetInvertedColor() : RGB(255, 255, 255);
  HPEN pen = ::CreatePen(PS_SOLID, 1, inverse);
  HBRUSH brush = ::CreateSolidBrush(inverse);
  // The previous objects are remembered because a pen or brush still selected in a context cannot
  // be deleted at the end.
  HGDIOBJ oldPen = ::SelectObject(dc, pen), oldBrush = ::SelectObject(dc, brush);
  const int oldRop = ::SetROP2(dc, R2_XORPEN);
  // Decided once, before the loop; a style change during the drag does not switch the band on or
  // off.
  const BOOL band = mode == 2 && c != 18 && !host->TestStyle(0x8000);
  RECT last{0, 0, 0, 0};
  BOOL moved = FALSE, cancelled = FALSE, clipped = FALSE, flagged = FALSE;
  const UINT button = mode == 2 ? MK_RBUTTON : MK_LBUTTON;
  MSG msg;
  while (::GetCapture() == window) {
    if (!clipped) {
      ::ClipCursor(&track);
      clipped = TRUE;
    }
    if (::GetMessage(&msg, nullptr, 0, 0) <= 0) break;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      cancelled = TRUE;
      break;
    }
    // During a right drag that passes these tests, the first key or left press reports event 5 and
    // ends the loop; if style 0x8000 was already on, tracking goes on instead. Presses that stay
    // in the loop are swallowed, not dispatched.
    if (msg.message == WM_KEYDOWN || msg.message == WM_LBUTTONDOWN) {
      if (mode == 2 && !(m_wFlags & 2) && c != 18 && QueryFigure(0x10)) {
        if (!host->TestStyle(0x8000)) {
          host->SetStyle(0x8000, 0);
          OnSelectionEvent(2, start.x, start.y, current.x, current.y, 5);
          break;
        }
        host->SetStyle(0x20000, 0);
      }
      continue;
    }
    if (msg.message == WM_MOUSEMOVE) {
      // The signed casts matter: with the mouse captured, positions left of or above the window
      // are negative, and 0xFFFB must read as -5.
      current = POINT{(SHORT)LOWORD(msg.lParam), (SHORT)HIWORD(msg.lParam)};
      RECT r{std::min(start.x, current.x), std::min(start.y, current.y), std::max(start.x, current.x),
             std::max(start.y, current.y)};
      if (current.x != start.x || current.y != 0) moved = TRUE;
      const BOOL held = (msg.wParam & button) != 0;
      const BYTE direct = mode == 2 ? 18 : 17;
      if (c == direct) {
        if (held) {
          OnSelectionEvent(mode, start.x, start.y, current.x, current.y, c);
          // The start moves along, so each event carries only the step since the last one, not the
          // whole drag.
          start = current;
        }
      } else if (band && held) {
        // DrawFocusRect inverts pixels, so drawing the old frame again removes it before the new
        // one appears.
        if (!::IsRectEmpty(&last)) ::DrawFocusRect(dc, &last);
        ::DrawFocusRect(dc, &r);
        last = r;
      } else if (host->TestStyle(0x8000) && moved && held) {
        // Runs once a drag: a right drag announces itself with event 10 before its first event 9.
        if (!flagged) {
          host->SetStyle(0x10000, 0);
          flagged = TRUE;
          if (mode == 2) OnSelectionEvent(2, start.x, start.y, current.x, current.y, 10);
        }
        if (!host->TestStyle(0x20000)) {
          OnSelectionEvent(mode, start.x, start.y, current.x, current.y, mode == 2 ? 9 : 0);
          start = current;
        }
      }
      continue;
    }
    // The release is consumed here and the window does not get it; other messages go on to be
    // dispatched, so painting and timers keep running.
    if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP) break;
    ::DispatchMessage(&msg);
  }
  ::ReleaseCapture();
  // The tool is reset and the cursor freed on each way out of the loop, Escape included.
  SetHostTool(0);
  ::ClipCursor(nullptr);
  int answer = 0;
  if (!cancelled) {
    if (host->TestStyle(0x20000)) OnSelectionEvent(mode, start.x, start.y, current.x, current.y, 6);
    if (host->TestStyle(0x8000)) {
      host->RedrawObject(nullptr);
      ::PostMessage(window, WM_RBUTTONUP, 0, 0);
      // The release posted just before is handled only after this method has returned.
      answer = 1;
    } else if (moved) {
      if (mode == 2) {
        POINT a = start, b = current;
        // Both coordinates are swapped together, so the selection runs from left to right and
        // keeps its slope.
        if (b.x < a.x) std::swap(a, b);
        if (OnSelectionDone(a.x, a.y, b.x, b.y, band ? 13 : 12)) answer = 1;
        if (answer && band && !::IsRectEmpty(&last)) ::DrawFocusRect(dc, &last);
      } else {
        OnSelectionDone(start.x, start.y, current.x, current.y, 0);
      }
    }
  }
  ::SetROP2(dc, oldRop);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
  ::DeleteObject(pen);
  ::DeleteObject(brush);
  ::ReleaseDC(window, dc);
  return answer;
}
