/*
 * Plots series of lines over one time axis, with zoom, scrolling and a cursor line, and paints the
 * selected series. SetData fixes the sample count that AddSeries pads its lines to, so it has to
 * come first. A new width goes through ComputeTotalWidth, EnsureCursorVisible and ComputeVisible
 * in that order; scrolling needs just the last. ComputeVisible fixes the samples in view and has
 * ComputeScale fit the lines to a common height. That multiplies the stored values in place, so
 * NotifyParent divides by the line's factor before it sends them to the parent.
 */
#include "tools/monitor/MultiDrawLineWnd.h"

#include <algorithm>
#include <cmath>

#include "chartbase/ChartDC.h"
#include "uikit/MemoryPaintDC.h"

namespace {

constexpr COLORREF kMultiMessageBack = RGB(220, 240, 220);
constexpr COLORREF kMultiMessageText = RGB(150, 85, 215);
constexpr COLORREF kMultiFrameRed = 0x0000FF;
constexpr COLORREF kMultiGridGrey = RGB(100, 100, 100);
constexpr int kMultiLabelStrip = 38;   // black strip under the value labels
constexpr int kMultiLabelRight = 37;   // value labels end here
constexpr int kMultiLabelGap = 12;  // each further line's labels sit this much higher

// Holds a product one short of the int32 limits on both sides, so that a clamped value can't turn
// into 0x7FFFFFFF, the marker AddSeries pads with.
int32_t ClampToInt(int64_t v) { return (int32_t)std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX - 1); }

CString FormatLocal(int32_t seconds, int kind) {
  const CTime t((__time64_t)seconds);
  CString text;
  if (kind == CURVE_TEXT_DATE)
    text.Format("%d-%02d-%02d", t.GetYear(), t.GetMonth(), t.GetDay());
  else if (kind == CURVE_TEXT_DAY_TIME)
    text.Format("%2d日%02d:%02d", t.GetDay(), t.GetHour(), t.GetMinute());
  else
    text.Format("%02d:%02d:%02d", t.GetHour(), t.GetMinute(), t.GetSecond());
  return text;
}

// G, M or K by the steps given, else the integer.
CString FormatWithUnits(int32_t v, double giga, double mega, double kilo) {
  CString text;
  // The tests are strict: with 1024 as the step, 1536 gives 1.5K while 1024 itself stays a plain
  // number. Zero and negative values fall through to the integer too.
  if (v / giga > 1)
    text.Format("%.1fG", v / giga);
  else if ((float)v / mega > 1)
    text.Format("%.1fM", (float)v / mega);
  else if ((float)v / kilo > 1)
    text.Format("%.1fK", (float)v / kilo);
  else
    text.Format("%d", v);
  return text;
}

}  // namespace

CString ValueFormatter(int32_t v, int kind) {
  CString text;
  switch (kind) {
    case CURVE_TEXT_CHINESE_UNITS: {
      const float x = (float)(v * 1e-8);
      if (x > 1)
        text.Format("%.1f亿", x);
      else if (v * 0.0001 > 1)
        text.Format("%.1f万", v * 0.0001);
      else
        text.Format("%d", v);
      return text;
    }
    case CURVE_TEXT_DECIMAL_UNITS:
      return FormatWithUnits(v, 1e9, 1e6, 1e3);
    case CURVE_TEXT_BINARY_UNITS:
      return FormatWithUnits(v, 1073741824.0, 1048576.0, 1024.0);
    case CURVE_TEXT_NONE:
      return text;
    case CURVE_TEXT_DATE:
    case CURVE_TEXT_DAY_TIME:
    case CURVE_TEXT_TIME:
      return FormatLocal(v, kind);
    case CURVE_TEXT_PERCENT:
      text.Format("%d%%", v);
      return text;
    default:
      text.Format("%d", v);
      return text;
  }
}

void ScaleRounder(int kind, int32_t* maximum, int32_t* minimum) {
  // Works in 64 bits so that rounding up near the int32 limit can't overflow before ClampToInt. An
  // integer maximum of 200 becomes 220, a percentage of 87 becomes 90 and 90 becomes 100, and a
  // binary or plain 100 becomes 128: the last two rules step up even from an exact multiple, which
  // leaves room above the curve. A minimum of 0 puts negative values below the scale.
  const int64_t max = *maximum;
  switch (kind) {
    case CURVE_TEXT_INTEGER:
    case CURVE_TEXT_CHINESE_UNITS:
    case CURVE_TEXT_DECIMAL_UNITS:
      *minimum = 0;
      *maximum = ClampToInt((int64_t)(max * 1.1));
      break;
    case CURVE_TEXT_PERCENT:
      *minimum = 0;
      *maximum = ClampToInt(max - max % 10 + 10);
      break;
    case CURVE_TEXT_BINARY_UNITS:
    case CURVE_TEXT_PLAIN:
      *minimum = 0;
      *maximum = ClampToInt(max - max % 64 + 64);
      break;
    default:
      break;
  }
  if (*maximum < *minimum) *maximum = *minimum;
}

// ---- series

void CurveSeries::ComputeScale(int first, int last) {
  // An empty range leaves the factors, the recorded range and the scale as they are, so values and
  // factors still match.
  if (first > last) return;
  // The values hold the factors of the last range: back to the line's own values first.
  if (scaledLast >= scaledFirst)
    for (CurveLine& line : lines) {
      if (line.factor == 1) continue;
      const int end = std::min(scaledLast, (int)line.values.size() - 1);
      for (int i = std::max(0, scaledFirst); i <= end; ++i)
        if (!IsMissingValue(line.values[i])) line.values[i] /= line.factor;
    }
  // The recorded range has to be the one multiplied below: the next call and NotifyParent divide
  // exactly these samples.
  scaledFirst = first;
  scaledLast = last;
  int32_t overall = -1;
  size_t reference = 0;
  std::vector<int32_t> maxima(lines.size(), -1);
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::vector<int32_t>& values = lines[k].values;
    const int end = std::min(last, (int)values.size() - 1);
    for (int i = first; i <= end; ++i)
      if (!IsMissingValue(values[i])) maxima[k] = std::max(maxima[k], values[i]);
    if (maxima[k] > overall) overall = maxima[k], reference = k;
  }
  int32_t minimum = overall;
  for (size_t k = 0; k < lines.size(); ++k) {
    CurveLine& line = lines[k];
    // With maxima of 1000 and 300 the second line gets 1000 / 300 = 3 and peaks at 900; with 600
    // the whole division gives 1 and the line stays as it is. The test for 0 or less keeps a line
    // of zeros from dividing by zero.
    line.factor = (k == reference || maxima[k] <= 0) ? 1 : overall / maxima[k];
    const int end = std::min(last, (int)line.values.size() - 1);
    for (int i = first; i <= end; ++i) {
      int32_t& v = line.values[i];
      if (IsMissingValue(v)) continue;
      // factor * own maximum stays within the overall maximum; only negative values can run over.
      v = ClampToInt((int64_t)v * line.factor);
      minimum = std::min(minimum, v);
    }
  }
  scaleMax = overall;
  scaleMin = minimum;
  ScaleRounder(valueTextKind, &scaleMax, &scaleMin);
}

// ---- window

IMPLEMENT_DYNAMIC(CMultiDrawLineWnd, CWnd)

BEGIN_MESSAGE_MAP(CMultiDrawLineWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  ON_WM_SIZE()
END_MESSAGE_MAP()

CMultiDrawLineWnd::CMultiDrawLineWnd() {
  m_labelFont.CreateFont(-10, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  m_messageFont.CreateFont(-18, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  RegisterServerDataDrawClass();
}

CMultiDrawLineWnd::~CMultiDrawLineWnd() {
  m_series.clear();
  if (m_hWnd) DestroyWindow();
}

BOOL CMultiDrawLineWnd::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style) {
  if (!CWnd::Create(SERVER_DATA_DRAW_CLASS, "", style, rect, parent, id)) return FALSE;
  ComputeRects();
  m_plotWidth = m_plot.right - m_plot.left;
  for (int k = 0; k < 3; ++k) m_cursors[k] = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(3017 + k));
  return TRUE;
}

void CMultiDrawLineWnd::ComputeRects() {
  GetClientRect(&m_client);
  // Leaves 39 pixels on the left for value labels, 19 below for time labels and 1 at the top and
  // right for the frame: a client area of 400 by 200 gives a plot from (39, 1) to (399, 181).
  m_plot = RECT{m_client.left + 39, m_client.top + 1, m_client.right - 1, m_client.bottom - 19};
}

void CMultiDrawLineWnd::ComputeTotalWidth() {
  // In fit mode zoom 1 lays the whole data set over the plot and zoom 2 makes it twice as wide.
  // Otherwise samples have a fixed width: 500 samples at zoom 2 and 3 pixels take 3000 pixels. The
  // result is cut to INT32_MAX, since positions are kept as int.
  const int64_t width = m_fitMode ? (int64_t)m_zoom * m_plotWidth : (int64_t)m_sampleCount * m_zoom * m_pixelsPerSample;
  m_totalWidth = (int)std::min<int64_t>(width, INT32_MAX);
}

void CMultiDrawLineWnd::SetData(int count, const int32_t* times, int timeTextKind) {
  m_sampleCount = times ? std::max(count, 0) : 0;
  m_times.assign(times, times + m_sampleCount);
  m_timeTextKind = timeTextKind;
  // Zoom and fit mode carry over to the new data. Series added before keep their old length, and
  // DrawSeries passes over lines too short for the view. No repaint is requested here.
  m_scroll = 0;
  m_cursorIndex = 0;
  m_cursorX = 0;
  ComputeTotalWidth();
  ComputeVisible(TRUE);
}

void CMultiDrawLineWnd::SetUpPainter(CCurvePainter& painter) const {
  painter.AddStyle(0x800 | 0x4000 | 0x10000 | 0x20000 | 0x40000 | 0x80000);
  painter.SetCurveNameLabels(FALSE);
  painter.keepDc = 0;
  painter.SetMargins(0, 0, 0, 0);
  // Six columns and four rows match the steps of BuildTimeLabels and BuildValueLabels; change them
  // together or labels and grid lines part.
  painter.SetGridColumnCount(6);
  painter.SetRowCount(4);
  painter.SetHorizontalRange(0, m_sampleCount, 1.0, 0.0, 1, 0, 0);
}

void CMultiDrawLineWnd::PlacePainter(CCurvePainter& painter) const {
  painter.SetDataRange(0, 0, m_plotWidth, m_plot.bottom - m_plot.top);
  painter.SetMargins(0, 0, 0, 0);
  painter.SetPlotRect(m_plot);
}

void CMultiDrawLineWnd::AddSeries(const std::vector<CurveLine>& lines, int drawKind, int valueTextKind) {
  auto series = std::make_unique<CurveSeries>();
  series->drawKind = drawKind;
  series->valueTextKind = valueTextKind;
  // The lines are copied because ComputeScale multiplies values in place; the caller's data stays
  // as it was.
  series->lines = lines;
  // Each line holds a value per sample; a short line is padded with missing values.
  for (CurveLine& line : series->lines) line.values.resize(m_sampleCount, 0x7FFFFFFF);
  series->painter = std::make_unique<CCurvePainter>();
  SetUpPainter(*series->painter);
  series->ComputeScale(0, m_sampleCount - 1);
  PlacePainter(*series->painter);
  m_series.push_back(std::move(series));
}

void CMultiDrawLineWnd::Clear() {
  m_series.clear();
  m_cursorIndex = 0;
  m_cursorX = 0;
}

void CMultiDrawLineWnd::RemoveSeries(int index) {
  if (IsValidSeriesIndex(index)) m_series.erase(m_series.begin() + index);
}

void CMultiDrawLineWnd::SelectSeries(int index) {
  m_selected = index;
  if (m_hWnd) Invalidate();
}

void CMultiDrawLineWnd::SetMessage(BOOL on, LPCSTR text) {
  m_messageMode = on;
  if (text && *text) m_message = text;
  if (m_hWnd) Invalidate();
}

void CMultiDrawLineWnd::Zoom(BOOL out) {
  if (m_messageMode) return;
  if (out) {
    if (m_zoom < 2) return;
    m_zoom /= 2;
  } else {
    // Stops once about four samples or fewer fill the view. In fit mode the quotient equals the
    // zoom: 100 samples give a limit of 25, so 16 still goes to 32 and 32 is refused. The width
    // test also prevents a division by zero.
    if (m_plotWidth <= 0 || m_totalWidth / m_plotWidth >= m_sampleCount / 4) return;
    m_zoom *= 2;
  }
  // The order matters: EnsureCursorVisible places the scroll by the new total width, and
  // ComputeVisible needs both.
  ComputeTotalWidth();
  EnsureCursorVisible();
  ComputeVisible(TRUE);
  if (m_hWnd) Invalidate();
}

void CMultiDrawLineWnd::SetFitMode(BOOL fit) {
  if (fit == m_fitMode) return;
  m_fitMode = fit;
  ComputeTotalWidth();
  EnsureCursorVisible();
  ComputeVisible(TRUE);
  if (m_hWnd) Invalidate();
}

BOOL CMultiDrawLineWnd::SetPixelsPerSample(int n) {
  if (n <= 0 || (int64_t)m_zoom * n * 4 >= m_plotWidth) return FALSE;
  m_pixelsPerSample = n;
  if (!m_fitMode) {
    ComputeTotalWidth();
    EnsureCursorVisible();
    ComputeVisible(TRUE);
  }
  return TRUE;
}

void CMultiDrawLineWnd::SetMouseMode(int mode) {
  if (mode == m_mouseMode) return;
  m_mouseMode = mode;
  m_cursorShown = FALSE;
}

int CMultiDrawLineWnd::XToIndex(int x) const {
  // x counts from the plot's left edge. With 100 samples over 400 pixels and no scroll, x 10 gives
  // 100 * 10 / 400 = 2, rounded down. Without samples the result is 0, which is no valid index
  // then, so callers check the count first.
  if (m_sampleCount <= 0 || m_totalWidth <= 0) return 0;
  const int64_t p = (int64_t)m_scroll + x;
  if (p >= m_totalWidth) return m_sampleCount - 1;
  return (int)std::max<int64_t>(0, (int64_t)m_sampleCount * p / m_totalWidth);
}

int CMultiDrawLineWnd::IndexToX(int index) const {
  if (m_sampleCount <= 0) return 0;
  return (int)((double)m_totalWidth * index / m_sampleCount - m_scroll);
}

void CMultiDrawLineWnd::ComputeVisible(BOOL force) {
  if (m_sampleCount <= 0 || m_totalWidth <= 0) {
    m_firstVisible = m_visibleCount = 0;
    m_visibleX.clear();
    return;
  }
  const int64_t count = m_sampleCount, total = m_totalWidth;
  // One sample past the right edge is included so the curve runs out of the plot instead of ending
  // inside it. With 1000 samples over 4000 pixels, a plot of 400 and a scroll of 200, first is 50
  // and last is 601 * 1000 / 4000 + 1 = 151, so 102 samples are in view.
  const int first = (int)std::min<int64_t>(count - 1, std::max<int64_t>(0, m_scroll * count / total));
  const int last = (int)std::min<int64_t>(count - 1, (m_plotWidth + (int64_t)m_scroll + 1) * count / total + 1);
  const int visible = std::max(0, last - first + 1);
  const bool same = first == m_firstVisible && visible == m_visibleCount;
  m_firstVisible = first;
  m_visibleCount = visible;
  // The x places move with every scroll step even when the same samples stay in view.
  m_visibleX.assign(visible, CurvePoint{0, 0});
  const double step = (double)total / count;
  // The part of the first sample that is scrolled off: with 4 pixels per sample and a scroll of
  // 202, sample 50 starts at 200, so it is placed 2 pixels left of the plot.
  const double shift = std::max(0.0, m_scroll - step * first);
  for (int i = 0; i < visible; ++i) m_visibleX[i].x = (float)(m_plot.left + i * step - shift);
  if (same && !force) return;
  // Series that aren't shown are scaled too, because SelectSeries just repaints.
  for (auto& series : m_series) series->ComputeScale(first, last);
}

void CMultiDrawLineWnd::ScrollToCursor(int index) {
  if (m_sampleCount <= 0) return;
  m_cursorIndex = std::clamp(index, 0, m_sampleCount - 1);
  const double x = (double)m_totalWidth * m_cursorIndex / m_sampleCount;
  const int d = (int)x - m_scroll;
  // Inside the plot the view stays and the line moves. Otherwise the view scrolls just far enough
  // to put the sample on the nearer edge: plot 400, scroll 0 and x 450 give m_cursorX 400 and
  // scroll 50.
  if (d >= 0 && d <= m_plotWidth) {
    m_cursorX = (int)(x - m_scroll);
    return;
  }
  m_cursorX = d < 0 ? 0 : m_plotWidth;
  m_scroll = (int)x - m_cursorX;
  ComputeVisible(FALSE);
}

void CMultiDrawLineWnd::EnsureCursorVisible() {
  if (m_sampleCount <= 0) return;
  const double x = (double)m_cursorIndex * m_totalWidth / m_sampleCount;
  if (m_totalWidth <= m_plotWidth || m_plotWidth <= 0) {
    m_scroll = 0;
  } else {
    // Picks whole pages: with a plot of 400, a total of 2000 and x 950 the page is 2, the scroll
    // 800 and the cursor lands at 150. The cap below keeps the last page filled.
    m_scroll = (int)(x / m_plotWidth) * m_plotWidth;
    m_scroll = std::min(m_scroll, m_totalWidth - m_plotWidth);
  }
  m_cursorX = (int)(x - m_scroll);
}

void CMultiDrawLineWnd::NotifyParent() {
  if (m_cursorIndex < 0 || m_cursorIndex >= m_sampleCount) return;
  const int i = m_cursorIndex;
  std::vector<int32_t> values;
  for (const auto& series : m_series)
    for (const CurveLine& line : series->lines) {
      const int32_t v = i < (int)line.values.size() ? line.values[i] : 0x7FFFFFFF;
      // Only the scaled range holds multiplied values.
      const bool scaled = i >= series->scaledFirst && i <= series->scaledLast && !IsMissingValue(v);
      values.push_back(scaled ? v / line.factor : v);
    }
  values.push_back(i > 0 ? m_times[i] - m_times[i - 1] : 0);
  SetFocus();
  // The values go out in the order series and lines were added, then the seconds since the
  // previous sample. SendMessage returns after the parent has handled them; they lie in a local
  // vector, so a parent that needs them longer has to copy them.
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_SERVER_DATA_CURSOR, (WPARAM)values.data(), (LPARAM)m_times[i]);
}

std::vector<AxisLabel> CMultiDrawLineWnd::BuildTimeLabels() const {
  std::vector<AxisLabel> labels;
  if (m_sampleCount <= 0) return labels;
  const int step = m_plotWidth / 6;
  for (int i = 0; i <= 6; ++i) {
    const int x = i * step;
    const int64_t p = (int64_t)m_scroll + x;
    if (p > m_totalWidth) break;
    const int index = XToIndex(x);
    AxisLabel label;
    label.position = x;
    label.value = m_times[index];
    label.text = ValueFormatter(label.value, m_timeTextKind);
    labels.push_back(label);
  }
  return labels;
}

std::vector<AxisLabel> CMultiDrawLineWnd::BuildValueLabels() const {
  std::vector<AxisLabel> labels;
  const CurveSeries* series = GetSeries(m_selected);
  if (!series) return labels;
  const int height = m_plot.bottom - m_plot.top;
  // The subtraction is done in 64 bits because minimum and maximum may lie far apart. The whole
  // step loses the remainder, so the top label takes scaleMax itself: 0 to 90 gives 0, 22, 44, 66
  // and 90.
  const int step = (int)(((int64_t)series->scaleMax - series->scaleMin) / 4);
  const int lines = (int)series->lines.size();
  for (int g = 0; g < lines; ++g) {
    const CurveLine& line = series->lines[g];
    for (int j = 0; j <= 4; ++j) {
      const double value = j == 4 ? series->scaleMax : series->scaleMin + (double)j * step;
      AxisLabel label;
      label.colour = line.colour;
      // Undoes the line's factor, so labels show its own units: with factor 2 the scale value 220
      // is labelled 110.
      label.value = (int32_t)(value * (1.0 / std::max(1, line.factor)));
      label.position = m_plot.bottom - (j * height) / 4 - kMultiLabelGap * g;
      if (j == 4) label.position += kMultiLabelGap;
      if (lines == 1) label.position -= kMultiLabelGap;
      label.text = ValueFormatter(label.value, series->valueTextKind);
      labels.push_back(label);
    }
  }
  return labels;
}

BOOL CMultiDrawLineWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CMultiDrawLineWnd::DrawSeries(CDC* dc, CurveSeries& series) {
  CCurvePainter& painter = *series.painter;
  painter.SetBackgroundColour(RGB(0, 0, 0));
  painter.SetGridColours(kMultiGridGrey, kMultiGridGrey);
  CChartDC chart(dc);
  // The black ground of the plot in one solid fill. The painter's own fill (style 0x800) draws the
  // same pixels as a rectangle through the layer's general shape path, which builds masks of the
  // whole plot on every repaint.
  dc->FillSolidRect(&m_plot, RGB(0, 0, 0));
  // BeginPaint alone sees the style without 0x800; the bit is put back at once, so the painter
  // keeps the style SetUpPainter gave it.
  painter.style &= ~0x800;
  painter.BeginPaint(&chart);
  painter.style |= 0x800;
  painter.DrawGridPlain();
  if (series.scaleMin < series.scaleMax && m_visibleCount > 0)
    for (const CurveLine& line : series.lines) {
      // The painter is handed m_visibleCount values from m_firstVisible on; a shorter line would
      // be read past its end.
      if ((int)line.values.size() < m_firstVisible + m_visibleCount) continue;
      const ColorSetting attr(line.colour, -1, 0);
      const int32_t* values = line.values.data() + m_firstVisible;
      if (series.drawKind == SERIES_DRAW_STICKS)
        painter.DrawSticks(0, m_visibleX.data(), values, values, m_visibleCount, series.scaleMax, series.scaleMin,
                           attr, attr);
      else
        painter.DrawCurve(0, m_visibleX.data(), values, m_visibleCount, series.scaleMax, series.scaleMin, attr);
    }
  painter.EndPaint();
}

void CMultiDrawLineWnd::DrawLabels(CDC* dc) {
  CFont* oldFont = dc->SelectObject(&m_labelFont);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kMultiFrameRed);
  for (const AxisLabel& label : BuildTimeLabels()) dc->TextOut(label.position + 38, m_plot.bottom + 3, label.text);
  for (const AxisLabel& label : BuildValueLabels()) {
    dc->SetTextColor(label.colour);
    const CSize size = dc->GetTextExtent(label.text);
    dc->TextOut(kMultiLabelRight - size.cx, label.position, label.text);
  }
  dc->SelectObject(oldFont);
}

void CMultiDrawLineWnd::OnPaint() {
  // Constructed before the early returns: BeginPaint validates the window, and without it Windows
  // would keep sending WM_PAINT.
  CPaintDC paint(this);
  if (m_messageMode) {
    CMemoryPaintDC memory(&paint);
    CFont* old = memory.SelectObject(&m_messageFont);
    memory.FillSolidRect(&m_client, kMultiMessageBack);
    memory.SetBkMode(TRANSPARENT);
    memory.SetTextColor(kMultiMessageText);
    RECT box = m_client;
    memory.DrawText(m_message, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    memory.SelectObject(old);
    return;
  }
  if (!IsValidSeriesIndex(m_selected) || m_sampleCount < 1) return;
  CMemoryPaintDC memory(&paint);
  DrawSeries(&memory, *m_series[m_selected]);
  CBrush red(kMultiFrameRed);
  RECT frame{m_plot.left - 1, m_plot.top - 1, m_plot.right + 1, m_plot.bottom + 1};
  memory.FrameRect(&frame, &red);
  if (m_cursorShown && m_cursorX >= 0) {
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* old = memory.SelectObject(&white);
    memory.MoveTo(m_plot.left + m_cursorX, m_plot.top);
    memory.LineTo(m_plot.left + m_cursorX, m_plot.bottom);
    memory.SelectObject(old);
  }
  // Comes after the curves, because the first visible sample may lie left of the plot, and before
  // the labels, which are written onto this strip. Its 38 pixels end just short of the frame.
  memory.FillSolidRect(m_client.left, m_client.top, kMultiLabelStrip, m_client.bottom - m_client.top, RGB(0, 0, 0));
  DrawLabels(&memory);
}

void CMultiDrawLineWnd::OnLButtonDown(UINT, CPoint point) {
  if (m_messageMode || m_mouseMode != 0 || !::PtInRect(&m_plot, point)) return;
  if ((int64_t)m_scroll + (point.x - m_plot.left) >= m_totalWidth) return;
  ScrollToCursor(XToIndex(point.x - m_plot.left));
  NotifyParent();
  m_cursorShown = TRUE;
  m_mouseMode = 3;
  m_lastMouse = point;
  SetCapture();
  Invalidate();
}

void CMultiDrawLineWnd::OnLButtonUp(UINT, CPoint) {
  if (m_mouseMode == 3 || m_mouseMode == 4) m_mouseMode = 0;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CMultiDrawLineWnd::OnMouseMove(UINT, CPoint point) {
  if (m_mouseMode == 3 && m_totalWidth > m_plotWidth) {
    // Moving the mouse 10 pixels left raises the scroll by 10, within the range where the plot
    // stays filled. The distance is from the last move, not from the click, so m_lastMouse is
    // updated below even at the limits and turning back takes effect at once.
    const int offset = std::clamp(m_lastMouse.x - point.x + m_scroll, 0, m_totalWidth - m_plotWidth);
    if (offset != m_scroll) {
      m_scroll = offset;
      // The line stays on the screen; the samples move under it.
      m_cursorIndex = XToIndex(m_cursorX);
      ComputeVisible(FALSE);
      NotifyParent();
      Invalidate();
    }
  }
  m_lastMouse = point;
}

BOOL CMultiDrawLineWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  // Modes 1, 2, 3 show the cursors 3019, 3018, 3017.
  if (m_mouseMode >= 1 && m_mouseMode <= 3 && m_cursors[3 - m_mouseMode]) {
    ::SetCursor(m_cursors[3 - m_mouseMode]);
    return TRUE;
  }
  return CWnd::OnSetCursor(wnd, hitTest, message);
}

void CMultiDrawLineWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (type != SIZE_RESTORED && type != SIZE_MAXIMIZED && type != SIZE_MAXSHOW) return;
  ComputeRects();
  m_plotWidth = m_plot.right - m_plot.left + 1;
  ComputeTotalWidth();
  EnsureCursorVisible();
  ComputeVisible(TRUE);
  for (auto& series : m_series) PlacePainter(*series->painter);
}

BOOL CMultiDrawLineWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN || msg->hwnd != m_hWnd) return CWnd::PreTranslateMessage(msg);
  // The owning dialog never sees these while the curves have the focus.
  if (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) return TRUE;
  if (m_sampleCount < 2 || !m_cursorShown || (msg->wParam != VK_LEFT && msg->wParam != VK_RIGHT))
    return CWnd::PreTranslateMessage(msg);
  // At the first and last sample the clamp can leave the index unchanged: nothing is sent or
  // redrawn then, but the key still counts as handled, so the dialog doesn't move the focus.
  const int index = std::clamp(m_cursorIndex + (msg->wParam == VK_LEFT ? -1 : 1), 0, m_sampleCount - 1);
  if (index != m_cursorIndex) {
    ScrollToCursor(index);
    NotifyParent();
    Invalidate();
  }
  return TRUE;
}
