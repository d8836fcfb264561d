/*
 * Keeps sampled lines on pages, draws one page at a time with grid and labels, and reports the
 * sample under the mouse to the parent window. Each page scales and lays out its own copy of the
 * data, while the window holds zoom, scroll and plot area and passes them to all pages to keep
 * them in step. Pages start from the plot area that Create computed, and UpdateLabels is needed
 * once they are added. A click or an arrow key leads to HitAndNotify, which gathers the values of
 * all pages.
 */
#include "tools/monitor/ServerDataDrawWnd.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "chartbase/ChartDC.h"
#include "uikit/MemoryPaintDC.h"

namespace {

constexpr COLORREF kFrameRed = RGB(255, 0, 0);
constexpr COLORREF kMessageBack = RGB(220, 240, 220);
constexpr COLORREF kMessageText = RGB(150, 85, 215);
constexpr int kLabelRight = 37;  // value labels end here
constexpr int kLabelLineGap = 12;

// A missing value passes unscaled. The product is taken in 64 bits and held just inside the int32
// range, so it cannot become 0x7FFFFFFF, the filler for absent samples: 2,000,000,000 times 3
// gives 2,147,483,646.
int32_t ScaledValue(int32_t v, int factor) {
  if (IsMissingValue(v)) return v;
  return (int32_t)std::clamp<int64_t>((int64_t)v * factor, INT32_MIN + 1, INT32_MAX - 1);
}

}  // namespace

// ---- page

CServerDataPage::CServerDataPage(int n, const int32_t* times, const std::vector<CurveLine>& lines, RECT plot,
                                 int valueFormat)
    : m_plot(plot), m_valueFormat(valueFormat) {
  if (n <= 0 || !times) return;
  m_count = n;
  m_times.assign(times, times + n);
  m_lines = lines;
  for (CurveLine& line : m_lines) line.values.resize(n, 0x7FFFFFFF);
  // One scale for all lines: a small line is enlarged by a whole factor.
  std::vector<int32_t> maxima;
  int32_t overall = -1;
  size_t top = 0;
  for (size_t k = 0; k < m_lines.size(); ++k) {
    int32_t m = -1;
    for (int32_t v : m_lines[k].values)
      if (!IsMissingValue(v)) m = std::max(m, v);
    maxima.push_back(m);
    if (m > overall) overall = m, top = k;
  }
  for (size_t k = 0; k < m_lines.size(); ++k) {
    CurveLine& line = m_lines[k];
    // This is overall / maxima[k] rounded down, so the enlarged line never passes the overall
    // maximum: with maxima 1000 and 300 the factor is 700 / 300 + 1 = 3, and the smaller line
    // peaks at 900. Lines without a positive maximum keep factor 1, which also avoids dividing by
    // zero.
    line.factor = (k == top || maxima[k] <= 0) ? 1 : (overall - maxima[k]) / maxima[k] + 1;
    for (int32_t& v : line.values) v = ScaledValue(v, line.factor);
  }
  m_max = overall;
  m_min = overall;
  for (const CurveLine& line : m_lines)
    for (int32_t v : line.values)
      if (!IsMissingValue(v)) m_min = std::min(m_min, v);
  m_points.resize(n);
  Layout(1, plot);
}

void CServerDataPage::Layout(int zoom, RECT plot) {
  m_zoom = zoom;
  m_plot = plot;
  const int width = plot.right - plot.left, height = plot.bottom - plot.top;
  m_painter.AddStyle(0xF4800);
  m_painter.SetDataRange(0, 0, width, height);
  m_painter.SetMargins(0, 0, 0, 0);
  m_painter.SetPlotRect(plot);
  m_painter.SetGridColumnCount(m_columns);
  m_painter.SetRowCount(m_rows);
  m_painter.SetHorizontalRange(0, m_count, 1, 0, 1, 0, 0);
  // The samples span zoom times the plot width: 101 samples over 601 pixels lie 6 pixels apart at
  // zoom 1 and 12.01 at zoom 2. The max keeps a lone sample from dividing by zero.
  m_step = ((double)zoom * width - 1) / std::max(m_count - 1, 1);
  double x = plot.left + 0.5;
  for (int i = 0; i < m_count; ++i, x += m_step) m_points[i] = CurvePoint{(float)x, 0};
}

void CServerDataPage::VisibleRange(int* first, int* count) const {
  // A step of zero or less must leave here, or the search for the right end below would not stop.
  if (m_zoom == 1 || m_step <= 0) {
    *first = 0;
    *count = m_count;
    return;
  }
  const int width = m_plot.right - m_plot.left;
  // b becomes the last sample at or left of the scroll position and m the first one beyond the
  // right edge: with step 12, scroll 100 and width 600 they are 8 and 59, which makes 51 samples
  // if there are that many.
  int b = 0;
  while (b < m_count && (b + 1) * m_step <= m_scroll) ++b;
  int m = b + 2;
  while (m * m_step <= m_scroll + width) ++m;
  *first = b;
  *count = std::max(0, std::min(m - b, m_count - b));
}

void CServerDataPage::Draw(CDC* dc, int kind) {
  if (m_count <= 0) return;
  m_painter.SetBackgroundColour(RGB(0, 0, 0));
  m_painter.SetGridColours(RGB(100, 100, 100), RGB(100, 100, 100));
  CChartDC chart(dc);
  m_painter.BeginPaint(&chart);
  m_painter.DrawGridPlain();
  int first = 0, count = 0;
  VisibleRange(&first, &count);
  const int32_t base = std::min(m_min, 0);
  for (const CurveLine& line : m_lines) {
    if (line.values.empty() || count <= 0) continue;
    const ColorSetting attr(line.colour, -1, 0);
    // Values start at the first visible sample but the points at the plot's left edge, so the
    // picture scrolls by whole samples.
    const int32_t* values = line.values.data() + first;
    if (kind == DRAW_KIND_LINES)
      m_painter.DrawCurve(0, m_points.data(), values, count, m_max, base, attr);
    else if (kind == DRAW_KIND_STICKS)
      m_painter.DrawSticks(0, m_points.data(), values, values, count, m_max, base, attr, attr);
  }
  m_painter.EndPaint();
}

// Finds the first sample at or right of the point and appends one value per line, with the scaling
// undone, so calls for several pages build one list. With the plot at 39, step 6 and no scroll, x
// = 60 gives ceil(20.5 / 6) = 4. Outside the plot nothing is appended; past the last sample each
// line adds -1 and the result is -1.
int CServerDataPage::HitTest(POINT point, std::vector<int32_t>& values, int32_t* time) const {
  if (point.x < m_plot.left || point.x >= m_plot.right || point.y < m_plot.top || point.y >= m_plot.bottom) return -1;
  const double pos = point.x + m_scroll;
  int i = 0;
  if (m_step > 0) {
    i = std::max(0, (int)std::ceil((pos - m_plot.left - 0.5) / m_step));
    while (i > 0 && m_plot.left + 0.5 + (i - 1) * m_step >= pos) --i;
  }
  if (i >= m_count) {
    *time = -1;
    values.insert(values.end(), m_lines.size(), -1);
    return -1;
  }
  *time = m_times[i];
  for (const CurveLine& line : m_lines) values.push_back(line.values[i] / std::max(1, line.factor));
  return i;
}

// ---- window

IMPLEMENT_DYNAMIC(CServerDataDrawWnd, CWnd)

BEGIN_MESSAGE_MAP(CServerDataDrawWnd, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_PAINT()
  ON_WM_SETCURSOR()
  ON_WM_SIZE()
END_MESSAGE_MAP()

void RegisterServerDataDrawClass() {
  // A class that is already registered is left alone, so every constructor may call this. MFC
  // hooks the window when CWnd::Create makes it, so the message map works in spite of
  // DefWindowProc.
  WNDCLASS wc{};
  if (::GetClassInfo(AfxGetInstanceHandle(), SERVER_DATA_DRAW_CLASS, &wc)) return;
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = SERVER_DATA_DRAW_CLASS;
  if (!AfxRegisterClass(&wc)) AfxThrowResourceException();
}

CServerDataDrawWnd::CServerDataDrawWnd() { RegisterServerDataDrawClass(); }

CServerDataDrawWnd::~CServerDataDrawWnd() {
  ClearPages();
  if (m_hWnd) DestroyWindow();
}

BOOL CServerDataDrawWnd::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style) {
  if (!CWnd::Create(SERVER_DATA_DRAW_CLASS, "", style, rect, parent, id)) return FALSE;
  ComputeRects();
  for (int k = 0; k < 3; ++k) m_cursors[k] = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(3017 + k));
  m_smallFont.CreateFont(-10, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0, "Arial");
  m_bigFont.CreateFont(-18, 0, 0, 0, 700, 0, 0, 0, 1, 0, 0, 0, 0, "Arial");
  return TRUE;
}

void CServerDataDrawWnd::ComputeRects() {
  if (m_hWnd) GetClientRect(&m_client);
  // The left margin holds the value labels and the bottom one the time labels: a client area of
  // 640 by 400 leaves a plot of 600 by 380.
  m_plot = RECT{m_client.left + 39, m_client.top + 1, m_client.right - 1, m_client.bottom - 19};
}

void CServerDataDrawWnd::ClearPages() {
  m_pages.clear();
  m_intervals.clear();
  // New pages lay themselves out at zoom 1, so the window has to return to it as well. The sample
  // count of -1 tells the next AddPage to take over its times.
  m_zoom = 1;
  m_scroll = 0;
  m_sampleCount = -1;
}

// Only the first page after ClearPages sets the sample count and the intervals, so all pages must
// share the same times. Times 100, 160, 250 give the intervals 60, 60, 90.
void CServerDataDrawWnd::AddPage(int n, const int32_t* times, const std::vector<CurveLine>& lines, int valueFormat) {
  if (m_sampleCount == -1) {
    m_sampleCount = n;
    m_intervals.clear();
    for (int i = 1; i < n; ++i) m_intervals.push_back(times[i] - times[i - 1]);
    // The first sample repeats the second's interval; a lone sample has none to repeat.
    if (n > 0) m_intervals.insert(m_intervals.begin(), n > 1 ? m_intervals.front() : 0);
  }
  m_pages.push_back(std::make_unique<CServerDataPage>(n, times, lines, m_plot, valueFormat));
}

void CServerDataDrawWnd::SetPage(int index, int kind) {
  if (index < 0 || index >= GetPageCount()) return;
  m_current = index;
  m_kind = kind;
  ComputeValueLabels();
  if (m_hWnd) Invalidate();
}

void CServerDataDrawWnd::UpdateLabels() {
  ComputeTimeLabels();
  ComputeValueLabels();
}

void CServerDataDrawWnd::SetMessage(int mode, LPCSTR text) {
  m_messageMode = mode;
  if (text && *text) m_message = text;
  if (m_hWnd) Invalidate();
}

void CServerDataDrawWnd::SpreadScroll() {
  for (auto& page : m_pages) page->SetScroll(m_scroll);
  ComputeTimeLabels();
}

void CServerDataDrawWnd::Zoom(BOOL zoomIn) {
  if (m_messageMode) return;
  if (!zoomIn) {
    if (m_zoom < 2) return;
    m_zoom /= 2;
  } else {
    if (m_zoom >= SERVER_DATA_MAX_ZOOM) return;
    m_zoom *= 2;
  }
  m_scroll = 0;
  for (auto& page : m_pages) page->Layout(m_zoom, m_plot);
  SpreadScroll();
  if (m_hWnd) Invalidate();
}

void CServerDataDrawWnd::SetMouseMode(int mode) {
  if (mode == m_mouseMode) return;
  m_mouseMode = mode;
  m_cursorShown = FALSE;
}

void CServerDataDrawWnd::ComputeTimeLabels() {
  m_timeLabels.clear();
  CServerDataPage* page = GetPage(m_current);
  if (!page || page->m_count <= 0) return;
  const int width = m_plot.right - m_plot.left;
  const int advance = std::max(1, width / page->m_columns);
  // Each label takes the first sample at or after its target, and the targets advance evenly: 600
  // pixels in 6 columns with samples 40 apart put labels at 0, 120 and 200 for the targets 0, 100
  // and 200.
  double next = m_scroll;
  for (int j = 0; j < page->m_count && (int)m_timeLabels.size() < page->m_columns + 1; ++j) {
    const double p = j * page->Step();
    if (p < next) continue;
    m_timeLabels.push_back(TimeLabel{(int)(p - m_scroll), page->m_times[j]});
    next += advance;
  }
}

void CServerDataDrawWnd::ComputeValueLabels() {
  m_valueLabels.clear();
  m_labelLines = 0;
  CServerDataPage* page = GetPage(m_current);
  if (!page || page->m_count <= 0) return;
  const int rowHeight = (m_plot.bottom - m_plot.top) / page->m_rows;
  const int base = std::min(page->m_min, 0);
  const float unit = (float)((double)page->m_max - base) / page->m_rows;
  // Labels go in line by line, bottom row first, and OnPaint relies on this order. Dividing by the
  // factor gives back real values: with maximum 1000, base 0 and 5 rows, the top label of a line
  // with factor 3 is 1000 / 3 = 333.
  for (const CurveLine& line : page->m_lines)
    for (int r = 0; r <= page->m_rows; ++r)
      m_valueLabels.push_back(ValueLabel{m_plot.bottom - r * rowHeight, line.colour,
                                         (int)(base + r * unit) / std::max(1, line.factor)});
  m_labelLines = (int)page->m_lines.size();
}

CString CServerDataDrawWnd::FormatValueLabel(int value, int format) {
  CString text;
  if (format == VALUE_FORMAT_BYTES) {
    float v = (float)value;
    CString pattern = "%.1f";
    if (v > 1048576) {
      v *= 1.0f / 1048576;
      pattern += "M";
    } else if (v > 1024) {
      v *= 1.0f / 1024;
      pattern += "K";
    }
    text.Format(pattern, v);
  } else if (format == VALUE_FORMAT_INTEGER) {
    text.Format("%d", value);
  }
  return text;
}

void CServerDataDrawWnd::OnPaint() {
  CPaintDC paint(this);
  if (m_messageMode) {
    paint.FillSolidRect(&m_client, kMessageBack);
    CFont* old = paint.SelectObject(&m_bigFont);
    paint.SetTextColor(kMessageText);
    paint.SetBkMode(TRANSPARENT);
    RECT box = m_client;
    paint.DrawText(m_message, &box, DT_CENTER | DT_VCENTER);
    paint.SelectObject(old);
    return;
  }
  CServerDataPage* page = GetPage(m_current);
  if (!page) return;
  CMemoryPaintDC memory(&paint);
  CPen red(PS_SOLID, 1, kFrameRed);
  CPen* oldPen = memory.SelectObject(&red);
  CGdiObject* oldBrush = memory.SelectStockObject(WHITE_BRUSH);
  // The frame comes before the curves because Rectangle also fills its inside.
  memory.Rectangle(m_plot.left - 1, m_plot.top - 1, m_plot.right + 1, m_plot.bottom + 1);
  memory.SelectObject(oldPen);
  if (oldBrush) memory.SelectObject(oldBrush);
  page->Draw(&memory, m_kind);
  if (m_cursorShown && m_cursorX != -1) {
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* old = memory.SelectObject(&white);
    memory.MoveTo(m_cursorX, m_plot.top - 1);
    memory.LineTo(m_cursorX, m_plot.bottom + 1);
    memory.SelectObject(old);
  }
  CFont* oldFont = memory.SelectObject(&m_smallFont);
  memory.SetBkMode(TRANSPARENT);
  memory.SetTextColor(kFrameRed);
  for (const TimeLabel& label : m_timeLabels) {
    const time_t t = label.time;
    struct tm local {};
    localtime_r(&t, &local);
    CString text;
    text.Format("%d日%d:%d", local.tm_mday, local.tm_hour, local.tm_min);
    memory.TextOut(label.x + 38, m_plot.bottom + 3, text);
  }
  const int rows = page->m_rows + 1;
  for (size_t k = 0; k < m_valueLabels.size(); ++k) {
    const ValueLabel& label = m_valueLabels[k];
    const int s = (int)k / rows, r = (int)k % rows;
    int y = label.y - kLabelLineGap * s;
    if (r == rows - 1) y += kLabelLineGap;
    if (m_labelLines == 1) y -= kLabelLineGap;
    const CString text = FormatValueLabel(label.value, page->m_valueFormat);
    memory.SetTextColor(label.colour);
    const CSize size = memory.GetTextExtent(text);
    memory.TextOut(kLabelRight - size.cx, y, text);
  }
  memory.SelectObject(oldFont);
}

bool CServerDataDrawWnd::HitAndNotify(POINT point) {
  m_cursorValues.clear();
  int index = -1;
  int32_t time = -1;
  // Every page appends its values in page order; the index of the last page counts, which works
  // because the pages share their samples.
  for (auto& page : m_pages) index = page->HitTest(point, m_cursorValues, &time);
  if (index < 0) return false;
  m_cursorTime = time;
  m_cursorValues.push_back(index < (int)m_intervals.size() ? m_intervals[index] : 0);
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_SERVER_DATA_CURSOR, (WPARAM)m_cursorValues.data(), (LPARAM)time);
  m_cursorShown = TRUE;
  m_cursorX = point.x;
  m_cursorY = point.y;
  Invalidate();
  return true;
}

// Focus is taken so that the arrow keys reach PreTranslateMessage. Mode 3, the drag, starts even
// when no sample was hit.
void CServerDataDrawWnd::OnLButtonDown(UINT, CPoint point) {
  if (m_messageMode || m_mouseMode != 0 || !::PtInRect(&m_plot, point)) return;
  SetFocus();
  if (!HitAndNotify(point)) m_cursorShown = FALSE;
  m_mouseMode = 3;
  m_lastMouse = point;
}

void CServerDataDrawWnd::OnLButtonUp(UINT, CPoint) {
  if (m_mouseMode == 3 || m_mouseMode == 4) m_mouseMode = 0;
}

void CServerDataDrawWnd::OnMouseMove(UINT, CPoint point) {
  if (m_mouseMode == 3) {
    // At zoom 4 a plot 600 pixels wide can scroll by 1800; at zoom 1 the limit is 0 and a drag
    // moves nothing.
    const int limit = (m_plot.right - m_plot.left) * (m_zoom - 1);
    const int scroll = std::clamp(m_lastMouse.x - point.x + m_scroll, 0, std::max(0, limit));
    if (scroll != m_scroll) {
      m_scroll = scroll;
      SpreadScroll();
      Invalidate();
    }
  }
  m_lastMouse = point;
}

BOOL CServerDataDrawWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (m_mouseMode >= 1 && m_mouseMode <= 3 && m_cursors[3 - m_mouseMode]) {
    ::SetCursor(m_cursors[3 - m_mouseMode]);
    return TRUE;
  }
  return CWnd::OnSetCursor(wnd, hitTest, message);
}

void CServerDataDrawWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (type != SIZE_RESTORED && type != SIZE_MAXIMIZED && type != SIZE_MAXSHOW) return;
  // Scroll and cursor line are in pixels of the old size, so both are reset; the zoom is kept.
  m_scroll = 0;
  ComputeRects();
  for (auto& page : m_pages) {
    page->Layout(m_zoom, m_plot);
    page->SetScroll(0);
  }
  m_cursorShown = FALSE;
  UpdateLabels();
}

BOOL CServerDataDrawWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN) return CWnd::PreTranslateMessage(msg);
  // Enter and Escape stop here, since the dialog would otherwise take them as OK and Cancel.
  if (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) return TRUE;
  if (m_sampleCount < 2 || !m_cursorShown) return CWnd::PreTranslateMessage(msg);
  if (msg->wParam != VK_LEFT && msg->wParam != VK_RIGHT) {
    CWnd::PreTranslateMessage(msg);
    return TRUE;
  }
  const int width = m_plot.right - m_plot.left;
  int step = width * m_zoom / m_sampleCount;
  if (step <= 1) step = 1;
  const int limit = std::max(0, width * (m_zoom - 1));
  m_cursorX += msg->wParam == VK_LEFT ? -step : step;
  // The cursor stays two pixels inside the plot and the rest of the step goes into the scroll:
  // with the plot at 39, a cursor moved to 37 is put at 41 and the scroll drops by 4, but not
  // below 0.
  if (m_cursorX < m_plot.left + 2) {
    m_scroll = std::max(0, m_scroll - (m_plot.left + 2 - m_cursorX));
    m_cursorX = m_plot.left + 2;
  } else if (m_cursorX > m_plot.right - 2) {
    m_scroll = std::min(limit, m_scroll + (m_cursorX - (m_plot.right - 2)));
    m_cursorX = m_plot.right - 2;
  }
  // HitTest reads the scroll kept in the pages, so it must be spread first.
  SpreadScroll();
  HitAndNotify(POINT{m_cursorX, m_cursorY});
  return TRUE;
}
