#include "charts/kline/DrawTechKLine.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>
#include <memory>
#include <optional>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "charts/kline/CutTechAnalysis.h"
#include "charts/kline/DevicePixels.h"
#include "charts/kline/KLineBars.h"
#include "charts/kline/PlotRows.h"
#include "charts/kline/TechAnalysisObj.h"
#include "chartbase/ChartDC.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/ColumnCurve.h"
#include "chartbase/ColumnStrokes.h"
#include "chartbase/CostDistribution.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "formula/FormulaLine.h"
#include "formula/QvDataSource.h"
#include "market/ExRights.h"
#include "mfc/GdiObject.h"
#include "win32/PenPixels.h"
#include "companions/RecvSend/PacketTypes.h"

IMPLEMENT_DYNCREATE(CDrawTechKLine, CQvMinuteFigure)

namespace {

const float kOrdinaryWidths[KLINE_ZOOM_LEVELS] = {0.01f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 40, 50, 60, 70, 80};
const float kWideWidths[KLINE_ZOOM_LEVELS] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 123, 140, 150, 160, 170, 180};

enum : int { kUpLine = 41, kDownLine = 42, kUpFill = 43, kDownFill = 44, kGridVert = 88, kGridHorz = 87 };
// Marks take the title's colour item (information, selection hints), and the rise and fall colours
// (memos, ex-rights).
enum : int { kMarkInfo = 46, kMarkMemo = kDownLine, kMarkExRights = kUpLine, kMarkHint = kMarkInfo };

COLORREF TechColourOf(int id, COLORREF fallback) {
  ColorSetting* e = PainterColor(id);
  return e ? e->color : fallback;
}

// A value, not one of the two markers of a missing one.
constexpr auto IsPlotValue = PlotRows::IsValue;

// Painter style bits of the value axis: left labels and margin, or right ones.
constexpr DWORD kLeftAxis = 0x10010, kRightAxis = 0x40040;
constexpr DWORD kBaseStyle = 0x20000 | 0x100 | 0x10000 | 0x40000;
// The figure draws its own price scale; cleared, the first pane's figures use the percentage axis.
constexpr DWORD kPriceAxis = 0x2000000;

}  // namespace

float ZoomBarWidth(int level, BOOL wide) {
  level = std::clamp(level, 0, KLINE_ZOOM_LEVELS - 1);
  return wide ? kWideWidths[level] : kOrdinaryWidths[level];
}

float ZoomBodyWidth(float w, int level, BOOL wide) {
  if (wide) return std::max(1.0f, w - 0.25f * w);
  if (w > 3) return std::max(1.0f, w - 0.25f * w);
  if (level == 0) return w;
  return w - 1;
}

CDrawTechKLine::CDrawTechKLine() = default;

CDrawTechKLine::CDrawTechKLine(const RECT* area, LPCSTR name, int zoomLevel, const CDrawTechKLine* source)
    : CQvMinuteFigure(area) {
  Init(name, zoomLevel, source);
}

CDrawTechKLine::CDrawTechKLine(const RECT* area, int axisValue, int zoomLevel) : CQvMinuteFigure(area) {
  if (axisValue == -1) {
    // The fixed time axis: no indicator object, zoom level 0.
    m_bFixedAxis = TRUE;
    m_pPainter->style = kBaseStyle | kPriceAxis;
    m_nZoomLevel = 0;
    return;
  }
  Init("", zoomLevel, nullptr);
}

CDrawTechKLine::~CDrawTechKLine() { delete m_pTechObj; }

float CDrawTechKLine::GetFixedPointX(int index) const {
  return index >= 0 && index < (int)m_barX.size() ? m_barX[index] : -1.0f;
}

void CDrawTechKLine::RecalcFixedAxis() {
  // N points spread over the plot: x(i) = left + 1 + i·step + 0.5, step = (width − 2) / (N − 1).
  m_barX.clear();
  m_barColumn.clear();
  ++m_nColumnsVersion;
  m_gridX.clear();
  const int n = m_nBarCount;
  if (n < 1) {
    m_nVisibleCount = 0;
    m_fBarWidth = 0;
    return;
  }
  const int left = m_rcPlot.left, right = m_rcPlot.right;
  const float step = (float)(right - left - 2) / (float)std::max(n - 1, 1);
  m_nVisibleCount = n;
  m_fBarWidth = step;
  m_barX.resize(n);
  for (int i = 0; i < n; ++i) {
    float x = left + 1 + i * step + 0.5f;
    if (x >= right) x = (float)(right - 1);
    m_barX[i] = x;
  }
  KeepBarColumns();
  SetPointXs(m_barX);
  m_nPointCount = n;
  // Grid columns of the stock's points per column; a remainder of more than one point is a column too.
  int k = m_nPointsPerColumn;
  const int columns = n / k + (n % k > 1 ? 1 : 0);
  if (columns > 0) {
    k = n / columns;
    m_gridX.push_back(left);
    for (int i = k; i < n; i += k) m_gridX.push_back((int)m_barX[i]);
    m_gridX.push_back(right);
  }
  if (m_pPainter) m_pPainter->SetColumnCount(columns);
  m_nCursorBar = 0;
  m_nFirstBar = 0;
}

void CDrawTechKLine::Init(LPCSTR name, int zoomLevel, const CDrawTechKLine* source) {
  m_nRowHeight = 54;
  m_pTechObj = CreateTechObj(name, FALSE);
  m_pTechObj->m_pFigure = this;
  if (!m_pTechObj->IsMainChart()) m_pTechObj->PrepareFormula(name, FORMULA_KIND_TECH);
  m_nRows = m_pTechObj->m_nRows;
  if (source) {
    m_nCursorBar = source->m_nCursorBar;
    m_nLastCursor = source->m_nLastCursor;
    m_nPendingFirstBar = source->m_nFirstBar;
  }
  m_pPainter->style = kBaseStyle | kPriceAxis;
  SetZoomLevel(zoomLevel);
}

void CDrawTechKLine::SetTechObj(CTechAnalysisObj* object) {
  if (object == m_pTechObj) return;
  delete m_pTechObj;
  m_pTechObj = object;
  if (m_pTechObj) {
    m_pTechObj->m_pFigure = this;
    m_pTechObj->ResizeData(m_nBarCount);
    m_nRows = m_pTechObj->m_nRows;
  }
}

void CDrawTechKLine::SetSelected(int value) {
  if (!m_pTechObj) return;
  const BOOL changed = (m_pTechObj->m_nSelected != 0) != (value != 0);
  m_pTechObj->m_nSelected = value;
  if (changed) RepaintFigure();
}

// ---- data

void CDrawTechKLine::SetBarCount(int n) {
  m_nBarCount = std::max(0, n);
  if (n == 0) m_nCursorBar = -1;
  if (m_pTechObj) m_pTechObj->ResizeData(m_nBarCount);
}

void CDrawTechKLine::SetKLineData(const KLineRecord* bars, int count, int kind) {
  if (count <= 0) return;
  m_pKLineData = bars;
  if (m_nCursorBar >= count) m_nCursorBar = -1;
  const BOOL changed = count != m_nBarCount;
  if (changed) SetBarCount(count);
  if (changed) {
    if (m_nPendingFirstBar < 0) {
      m_nFirstBar = std::max(0, count - m_nVisibleCount);
    } else if (count - m_nVisibleCount >= m_nPendingFirstBar) {
      m_nFirstBar = m_nPendingFirstBar;
      m_nPendingFirstBar = -1;
    }
  }
  RecalAxisScalePos();
  if (kind == PACKET_QUOTE_PUSH && count - m_nFirstBar > m_nVisibleCount) SetFirstBar(count - m_nVisibleCount);
  Recompute();
}

void CDrawTechKLine::Recompute() {
  if (!m_pTechObj || !m_pKLineData || m_nBarCount <= 0) return;
  int out = 0;
  m_pTechObj->Evaluate(m_pKLineData, 0, m_nBarCount, &out, this);
  RecalcRange();
}

int CDrawTechKLine::SetFirstBar(int first) {
  first = std::clamp(first, 0, std::max(0, m_nBarCount - std::max(1, m_nVisibleCount)));
  if (first == m_nFirstBar) return 0;
  m_nFirstBar = first;
  RecalcRange();
  return 1;
}

void CDrawTechKLine::SetCursorBar(int bar) {
  m_nCursorBar = bar >= 0 && bar < m_nBarCount ? bar : -1;
  if (m_nCursorBar < 0) return;
  if (m_nCursorBar < m_nFirstBar)
    SetFirstBar(m_nCursorBar);
  else if (m_nCursorBar >= m_nFirstBar + m_nVisibleCount)
    SetFirstBar(m_nCursorBar - m_nVisibleCount + 1);
}

// ---- zoom and axis

int CDrawTechKLine::SetZoomLevel(int level) {
  if (level < 0 || level >= KLINE_ZOOM_LEVELS) return 0;
  m_nZoomLevel = level;
  m_fBarWidth = ZoomBarWidth(level, m_bWideBars);
  m_fBodyWidth = ZoomBodyWidth(m_fBarWidth, level, m_bWideBars);
  RecalAxisScalePos();
  return 1;
}

void CDrawTechKLine::SetPercentAxis(BOOL on) {
  if (m_bPercentAxis == on) return;
  m_bPercentAxis = on;
  if (m_pPainter) m_pPainter->style = on ? (m_pPainter->style & ~kPriceAxis) : (m_pPainter->style | kPriceAxis);
  RecalcRange();
}

void CDrawTechKLine::SetTimeAxis(BOOL on) {
  m_bTimeAxis = on;
  RecalAxisScalePos();
}

void CDrawTechKLine::PlaceWithTimeAxis(const RECT& area, BOOL timeAxis) {
  m_bTimeAxis = timeAxis;
  // A move works the scale out anew; a figure left where it was still takes its axis.
  if (!MoveTo(&area, nullptr)) RecalAxisScalePos();
}

int CDrawTechKLine::GetTimeAxisHeight() const { return m_bTimeAxis && m_pPainter ? m_pPainter->margins.bottom : 0; }

void CDrawTechKLine::RecalAxisScalePos() {
  if (!m_pPainter || ::IsRectEmpty(&m_rcArea)) return;
  const BOOL endedAtNewest = EndsAtNewestBar();
  CChartPainter& p = *m_pPainter;
  p.style &= ~(kLeftAxis | kRightAxis | 0x80000u);
  p.style |= kBaseStyle & ~(kLeftAxis | kRightAxis);
  p.style |= GetPublicData()->TestSwitch(0x100000) ? kRightAxis : kLeftAxis;
  if (m_bTimeAxis) p.style |= 0x80000;
  // The margins only measure texts: a memory context does, without showing the screen first.
  if (HDC measure = ::CreateCompatibleDC(nullptr)) {
    p.CalcMarginsOnly(CDC::FromHandle(measure));
    ::DeleteDC(measure);
  }
  // Room for the title line above the plot.
  p.SetPlotRect(RECT{m_rcArea.left, m_rcArea.top + KLINE_TITLE_HEIGHT, m_rcArea.right, m_rcArea.bottom});
  m_rcPlot = p.GetPlotRect();
  if (m_bFixedAxis) {
    RecalcFixedAxis();
    return;
  }
  const int left = m_rcPlot.left, right = m_rcPlot.right;
  if (m_nZoomLevel == 0) {
    // The level that fits the bars: they share the plot's width; the right margin every level
    // keeps leaves the oldest few out, reached by scrolling.
    const int count = m_nBarCount > 0 ? m_nBarCount : 2;
    m_fBarWidth = (float)(right - left - 2) / count;
    m_fBodyWidth = m_fBarWidth - 1;
  }
  m_nVisibleCount = m_fBarWidth > 0 ? (int)((right - left - 2) / m_fBarWidth * 0.96) : 0;
  m_barX.clear();
  m_barColumn.clear();
  ++m_nColumnsVersion;
  m_nPointCount = 0;
  if (m_nVisibleCount < 1) return;
  if (m_fBodyWidth > 1 && ((int)m_fBodyWidth) % 2 == 0) m_fBodyWidth -= 1;
  std::vector<float> xs(m_nVisibleCount);
  xs[0] = left + 2 + (int)m_fBodyWidth / 2;
  for (int i = 1; i < m_nVisibleCount; ++i) xs[i] = xs[i - 1] + m_fBarWidth;
  m_barX = xs;
  KeepBarColumns();
  SetPointXs(xs);
  m_nPointCount = m_nVisibleCount;
  // Rows of the grid.
  const int height = m_rcPlot.bottom - m_rcPlot.top;
  const int rows = std::max(1, height / std::max(1, m_nRowHeight));
  p.SetRowCountAndTicks(rows);
  // K-line figures have no grid columns: their vertical lines are the period separators.
  p.SetColumnCount(0);
  if (ColorSetting* v = PainterColor(kGridVert)) (void)v;
  // The cursor stays in view.
  if (!m_bCentredView) {
    int first = endedAtNewest ? KeepNewestBarShown() : m_nFirstBar;
    if (m_nCursorBar >= 0 && m_nCursorBar >= first + m_nVisibleCount) first = m_nCursorBar - m_nVisibleCount + 1;
    if (first + m_nVisibleCount > m_nBarCount) first = std::max(0, m_nBarCount - m_nVisibleCount);
    m_nFirstBar = std::max(0, first);
  }
  RecalcRange();
}

// A view that ended at the newest bar keeps it at the right edge when the width changes (a right
// panel opening or closing beside the chart), unless that would push the cursor out on the left.
BOOL CDrawTechKLine::EndsAtNewestBar() const {
  return m_nVisibleCount > 0 && m_nBarCount > 0 && m_nFirstBar + m_nVisibleCount >= m_nBarCount;
}

int CDrawTechKLine::KeepNewestBarShown() const {
  const int first = std::max(0, m_nBarCount - m_nVisibleCount);
  return m_nCursorBar >= 0 && m_nCursorBar < first ? m_nCursorBar : first;
}

void CDrawTechKLine::KeepBarColumns() {
  m_barColumn.resize(m_barX.size());
  ++m_nColumnsVersion;
  m_bColumnLeftOfZero = false;
  for (size_t i = 0; i < m_barX.size(); ++i) {
    m_barColumn[i] = (int)m_barX[i];
    m_bColumnLeftOfZero |= m_barColumn[i] < 0;
  }
}

int CDrawTechKLine::GetBarX(int index) const {
  // An absolute point outside the points has no x on a fixed axis either.
  if (m_bFixedAxis && (index < 0 || index >= m_nBarCount)) return -1;
  const int rel = index - m_nFirstBar;
  if (rel < 0 || rel >= (int)m_barColumn.size() || rel >= m_nVisibleCount) return -1;
  return m_barColumn[rel];
}

int CDrawTechKLine::HitTestBar(int x) const {
  if (m_barX.empty() || m_fBarWidth <= 0) return -1;
  const int rel = (int)std::floor((x - m_barX[0] + m_fBarWidth / 2) / m_fBarWidth);
  if (rel < 0 || rel >= m_nVisibleCount) return -1;
  const int bar = m_nFirstBar + rel;
  return bar < m_nBarCount ? bar : -1;
}

FigureValue CDrawTechKLine::LinePointToValue(int x, int y) {
  FigureValue v{0.0, 0.0};
  if (!m_barX.empty() && m_fBarWidth > 0)
    v.index = m_nFirstBar + std::floor((x - m_barX[0] + m_fBarWidth / 2) / m_fBarWidth);
  const int top = m_rcPlot.top, bottom = m_rcPlot.bottom;
  if (bottom > top) v.value = m_dLow + (double)(bottom - y) * (m_dHigh - m_dLow) / (bottom - top);
  return v;
}

POINT CDrawTechKLine::LineValueToPoint(double bar, double value) {
  if (m_barX.empty() || m_fBarWidth <= 0) return POINT{-1, -1};
  const double rel = bar - m_nFirstBar;
  const bool shown = rel >= 0 && rel < (double)m_barX.size() && rel == std::floor(rel);
  const double x = shown ? m_barX[(size_t)rel] : m_barX[0] + rel * m_fBarWidth;
  // Far bars (a date not yet turned into a bar) stay far off the plot, never wrapped around.
  return POINT{(int)std::clamp(std::floor(x), -1.0e6, 1.0e6), PlotY(value, m_dLow, m_dHigh)};
}

int CDrawTechKLine::ValueToYIn(double value, double low, double high) const {
  return std::clamp(PlotY(value, low, high), m_rcPlot.top, m_rcPlot.bottom);
}

namespace {

// Bar i closes up: above its open, or at it and not below the previous close (the painter's rule,
// read straight from the bars: a dense chart asks it of every bar twice a paint).
inline bool ClosesUp(const KLineRecord* bars, int i) {
  const int open = bars[i].nOpen, close = bars[i].nClose, previous = i > 0 ? bars[i - 1].nClose : close;
  // Without branches: up and down bars come mixed.
  return (close > open) | ((close == open) & (close >= previous));
}

inline int KLinePlotRow(double value, double low, double high, int top, int bottom) {
  return PlotRows(low, high, top, bottom)(value);
}

}  // namespace

int CDrawTechKLine::PlotY(double value, double low, double high) const {
  return KLinePlotRow(value, low, high, m_rcPlot.top, m_rcPlot.bottom);
}

int CDrawTechKLine::ValueToY(double value) const { return ValueToYIn(value, m_dLow, m_dHigh); }

// ---- value range

void CDrawTechKLine::RecalcRange() {
  if (!m_pTechObj || m_nBarCount <= 0) {
    m_dHigh = -2147483648.0;
    m_dLow = 2147483647.0;
    return;
  }
  m_pTechObj->Calc(this, m_nFirstBar, std::min(m_nBarCount, m_nFirstBar + m_nVisibleCount), 1);
  m_dPercentBase = 0;
  m_dLow = GetScaleMin();
  m_dHigh = GetScaleMax();
  auto* page = dynamic_cast<CCutTechAnalysis*>(m_pOwner);
  if (m_bPercentAxis && page && m_pTechObj->IsMainChart() && m_pKLineData) {
    double base = 0;
    const int end = std::min(m_nBarCount, m_nFirstBar + m_nVisibleCount);
    for (int i = m_nFirstBar; i < end && base <= 0; ++i) base = m_pKLineData[i].nClose;
    m_dPercentBase = base;
    if (base > 0) {
      page->CalcPercentRange();
      m_dLow = base * (1 + page->GetPercentMin() / 100);
      m_dHigh = base * (1 + page->GetPercentMax() / 100);
    }
  }
  if (IsPlotValue(m_dLow) && IsPlotValue(m_dHigh) && m_dHigh + m_dTopShift > m_dLow + m_dBottomShift) {
    m_dHigh += m_dTopShift;
    m_dLow += m_dBottomShift;
  }
  if (m_wFlags & 8) std::swap(m_dLow, m_dHigh);
  m_dRowValue = m_nRows > 0 ? (m_dHigh - m_dLow) / m_nRows : 0;
  SetValueRange(m_dLow, m_dHigh);
}

double CDrawTechKLine::GetScaleMin() {
  // Drawn over another figure: on that figure's scale as it stands (its percentage axis included).
  if (m_pScaleLead && m_pScaleLead != this)
    return IsPlotValue(m_pScaleLead->m_dLow) ? m_pScaleLead->m_dLow : m_pScaleLead->GetScaleMin();
  double low = m_pTechObj ? m_pTechObj->GetLow() : 0;
  if (m_pTechObj && !m_pTechObj->IsMainChart() && (m_pTechObj->m_nType & (FORMULA_KIND_EXPLORER | FORMULA_KIND_SYSTEM | FORMULA_KIND_KCOLOR)))
    return low;
  return IsPlotValue(low) ? low : 0;
}

double CDrawTechKLine::GetScaleMax() {
  if (m_pScaleLead && m_pScaleLead != this)
    return IsPlotValue(m_pScaleLead->m_dHigh) ? m_pScaleLead->m_dHigh : m_pScaleLead->GetScaleMax();
  double high = m_pTechObj ? m_pTechObj->GetHigh() : 0;
  return IsPlotValue(high) ? high : 0;
}

BOOL CDrawTechKLine::HasRange() const { return IsPlotValue(m_dLow) && IsPlotValue(m_dHigh) && m_dLow != m_dHigh; }

BOOL CDrawTechKLine::IsOnValueAxis(int x, int y) const {
  if (y < m_rcPlot.top || y > m_rcPlot.bottom) return FALSE;
  return GetPublicData()->TestSwitch(0x100000) ? x > m_rcPlot.right && x < m_rcArea.right
                                               : x >= m_rcArea.left && x < m_rcPlot.left;
}

void CDrawTechKLine::BeginScaleDrag() {
  const int height = m_rcPlot.bottom - m_rcPlot.top;
  m_dDragPerPixel = height > 0 && IsPlotValue(m_dLow) && IsPlotValue(m_dHigh) ? std::fabs(m_dHigh - m_dLow) / height : 0;
}

void CDrawTechKLine::DragScale(int pixels) {
  if (m_dDragPerPixel <= 0) return;
  // Dragging down takes in more values: the moving bound goes outwards.
  const double shift = pixels * m_dDragPerPixel;
  if (GetPublicData()->TestSwitch(0x40))
    m_dBottomShift = -shift;
  else
    m_dTopShift = shift;
  RecalcRange();
}

void CDrawTechKLine::ResetScaleDrag() {
  m_dTopShift = m_dBottomShift = m_dDragPerPixel = 0;
  RecalcRange();
}

void CDrawTechKLine::SetFlipped(BOOL on) {
  m_wFlags = on ? (m_wFlags | 8) : (m_wFlags & ~8);
  RecalcRange();
}

BOOL CDrawTechKLine::GetBarPrices(int i, double* open, double* close, double* previousClose) {
  if (!m_pKLineData || i < 0 || i >= m_nBarCount) return FALSE;
  *open = m_pKLineData[i].nOpen;
  *close = m_pKLineData[i].nClose;
  *previousClose = i > 0 ? m_pKLineData[i - 1].nClose : m_pKLineData[i].nClose;
  return TRUE;
}

const void* CDrawTechKLine::GetDataObjectValue(int which) {
  if (which != 0) return m_pSource;
  return m_nBarCount > 0 ? m_pKLineData : nullptr;
}

const KLineRecord* CDrawTechKLine::GetLineBars(int* count, int* period) {
  WORD code = 0;
  SHORT multiplier = 1;
  PeriodToBlock(m_nPeriod, 10, &code, &multiplier);
  if (count) *count = m_nBarCount;
  // Days count by their period code; merged periods carry the multiplier in the high byte.
  if (period) *period = code | (multiplier > 1 ? multiplier << 8 : 0);
  return m_nBarCount > 0 ? m_pKLineData : nullptr;
}

int CDrawTechKLine::GetHighLow(int first, int end, int* low) const {
  int high = 0, lo = 0;
  bool any = false;
  for (int i = std::max(0, first); m_pKLineData && i < end && i < m_nBarCount; ++i) {
    const KLineRecord& b = m_pKLineData[i];
    if (b.nTime == 0 || b.nHigh == 0x7FFFFFFF || b.nLow == 0x7FFFFFFF) continue;
    high = any ? std::max(high, b.nHigh) : b.nHigh;
    lo = any ? std::min(lo, b.nLow) : b.nLow;
    any = true;
  }
  if (low) *low = lo;
  return high;
}

int CDrawTechKLine::GetFirstBarOpen() const {
  for (int i = m_nFirstBar; m_pKLineData && i < m_nBarCount; ++i)
    if (m_pKLineData[i].nTime != 0 && m_pKLineData[i].nOpen != 0x7FFFFFFF) return m_pKLineData[i].nOpen;
  return 0x7FFFFFFF;
}

// ---- drawing

void CDrawTechKLine::Draw(CDC* dc, const RECT*) {
  if (!dc || !m_pPainter || !IsShown()) return;
  CChartDC chartDc(dc);
  CChartPainter& p = *m_pPainter;
  p.BeginPaint(&chartDc);
  if (m_pScaleLead && m_pScaleLead != this && IsPlotValue(m_pScaleLead->m_dLow) && IsPlotValue(m_pScaleLead->m_dHigh)) {
    m_dLow = m_pScaleLead->m_dLow;
    m_dHigh = m_pScaleLead->m_dHigh;
  }
  const BOOL main = m_pTechObj && m_pTechObj->IsMainChart();
  const int unit = main ? std::max(1, m_nUnit) : 1;
  if (HasRange())
    // The percent labels count from the price that sits at 0 % of the page's range.
    p.SetValueRange(m_dLow, m_dHigh, -1.0, main ? (m_dPercentBase > 0 ? m_dPercentBase : GetFirstBarOpen()) : 0, main ? unit : (m_nUnit > 0 ? m_nUnit : 1),
                    m_nDecimals, -1);
  else
    p.SetValueRange(0, 0, -1.0, 0, 1, 0, -1);
  if (!m_bNoAxes) {
    p.DrawGrid();
    p.DrawFrameAndScales(FALSE);
    // After the grid: a pane whose grid fills its plot would hide them.
    if (GetPublicData()->TestSwitch(4)) DrawPeriodSeparators(&chartDc);
  }
  if (main) DrawCostDistribution();
  p.EndPaint();
  p.BeginPaint(&chartDc);
  if (m_pTechObj) {
    // An indicator unfit for the period draws no lines; its title says why (once).
    if (!m_pTechObj->IsUnfitForPeriod(m_nPeriod) && m_nBarCount > 0 && m_pTechObj->m_bHasData) {
      // A replay draws only the bars it has reached.
      const int end = m_replay.active ? std::min(m_nBarCount, m_replay.start + m_replay.position) : m_nBarCount;
      const int count = std::min(m_nVisibleCount, end - m_nFirstBar);
      if (count > 0) m_pTechObj->DrawLines(&chartDc, this, m_nFirstBar, count);
    }
  }
  if (m_pTechObj && m_pTechObj->IsMainChart() && !m_bNoAxes) DrawBarMarks(&chartDc);
  m_drawnLines.DrawLines(&chartDc, nullptr);
  DrawTitleLine(&chartDc);
  p.EndPaint();
}

void CDrawTechKLine::DrawBarMarks(CDC* dc) {
  auto* page = dynamic_cast<CCutTechAnalysis*>(m_pOwner);
  if (!page || !dc || !m_pKLineData || m_nVisibleCount <= 0) return;
  CStockInfo* stock = page->GetStock();
  CExRightsList* exRights = stock ? GetExRightsList(&stock->m_code) : nullptr;
  // The stock's ex-rights days, sorted.
  std::vector<UINT>& days = m_exRightsDays;
  days.clear();
  for (INT_PTR k = 0; exRights && k < exRights->GetSize(); ++k)
    if (const ExRightsItem* e = exRights->GetAt(k)) days.push_back((UINT)e->nDay);
  std::sort(days.begin(), days.end());
  // Bars come in time order: the days are walked beside them, not searched for each of thousands
  // of bars (from the start again where a bar comes before the last one).
  size_t day = 0;
  UINT last = 0;
  auto hasExRights = [&](UINT date) {
    if (date < last) day = 0;
    last = date;
    while (day < days.size() && days[day] < date) ++day;
    return day < days.size() && days[day] == date;
  };
  const int end = std::min(m_nBarCount, m_nFirstBar + m_nVisibleCount);
  CBrush mine(TechColourOf(kMarkInfo, RGB(255, 255, 0))), memo(TechColourOf(kMarkMemo, RGB(0, 255, 255))),
      exright(TechColourOf(kMarkExRights, RGB(255, 0, 255))), hint(TechColourOf(kMarkHint, RGB(255, 255, 0)));
  CPen none(PS_NULL, 0, RGB(0, 0, 0));
  CPen* oldPen = dc->SelectObject(&none);
  CBrush* oldBrush = dc->SelectObject(&mine);
  // Marks sit in the zones their tips answer: information at the top, memos, selection hints and
  // ex-rights at the bottom.
  int from = m_nFirstBar, to = end;
  const int* const column = ShownBarColumns(from, to);
  for (int i = from; i < to; ++i) {
    const int x = column[i];
    if (x < 0) continue;
    const DWORD marks = (DWORD)m_pKLineData[i].nReserved1;
    if (marks & 0x0001) {
      const POINT down[3] = {{x - 4, m_rcPlot.top + 2}, {x + 5, m_rcPlot.top + 2}, {x, m_rcPlot.top + 10}};
      dc->SelectObject(&mine);
      dc->Polygon(down, 3);
    }
    if (marks & 0x0400) {
      dc->SelectObject(&memo);
      dc->Rectangle(x - 3, m_rcPlot.bottom - 28, x + 4, m_rcPlot.bottom - 21);
    }
    if (marks & 0x0100) {
      const POINT diamond[4] = {{x, m_rcPlot.bottom - 16}, {x + 4, m_rcPlot.bottom - 12}, {x, m_rcPlot.bottom - 8},
                                {x - 4, m_rcPlot.bottom - 12}};
      dc->SelectObject(&hint);
      dc->Polygon(diamond, 4);
    }
    if (hasExRights((UINT)m_pKLineData[i].nTime)) {
      const POINT up[3] = {{x, m_rcPlot.bottom - 12}, {x + 5, m_rcPlot.bottom - 3}, {x - 4, m_rcPlot.bottom - 3}};
      dc->SelectObject(&exright);
      dc->Polygon(up, 3);
    }
  }
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

void CDrawTechKLine::DrawPeriodSeparators(CDC* dc) {
  auto* page = dynamic_cast<CCutTechAnalysis*>(m_pOwner);
  if (!page || !dc || m_nVisibleCount <= 0) return;
  CPen pen(PS_SOLID, 1, TechColourOf(kGridVert, RGB(0, 0, 168)));
  CPen* old = dc->SelectObject(&pen);
  const int step = std::max(1, (int)m_fBarWidth);
  const int end = std::min(m_nBarCount, m_nFirstBar + m_nVisibleCount);
  int previousX = -100000;
  for (int bar = m_nFirstBar; bar < end;) {
    const int at = page->GetNextPeriodStart(bar);
    if (at < 0 || at >= end) break;
    const int x = GetBarX(at);
    if (x >= 0 && x - previousX >= 20) {
      dc->MoveTo(x, m_rcPlot.top);
      dc->LineTo(x, m_rcPlot.bottom);
      previousX = x;
    }
    bar = std::max(at + 1, bar + step);
  }
  dc->SelectObject(old);
}

int CDrawTechKLine::DrawCostDistribution() {
  CPublicData* settings = GetPublicData();
  if (m_nPeriod != 6 || !settings->TestSwitch(0x400000) || !settings->TestSwitch(0x200000)) return 0;
  if (!m_pKLineData || m_nBarCount <= 0 || !HasRange() || IsFlipped()) return 0;
  CostCalcInput input;
  input.bars = m_pKLineData;
  input.count = m_nBarCount;
  input.index = m_nCursorBar >= 0 ? m_nCursorBar : m_nBarCount - 1;
  input.valueMin = m_dLow;
  input.valueMax = m_dHigh;
  input.plotHeight = m_rcPlot.bottom - m_rcPlot.top;
  const FormulaValue capital = m_pSource ? m_pSource->GetCapitalValue() : FormulaValue();
  input.shareCapital = capital.value > 0 && capital.value < 2147483647.0 ? capital.value : -1;
  CostCalcResult result{};
  result.fallbackLookback = 120;  // without the share capital: the last half year of bars
  RebuildColorSteps();
  if (!CalcCostDistribution(input, &result)) return 0;
  return m_pPainter->DrawCostDistribution(&result, GetCostColorSteps(), m_rcArea, input.shareCapital);
}

int CDrawTechKLine::DrawTitleLine(CDC* dc) {
  if (!IsShown() || !m_pTechObj) return 0;
  const int cursor = m_nCursorBar >= 0 ? m_nCursorBar : m_nBarCount - 1;
  // A figure drawn over another one writes its title after the other's.
  CDrawTechKLine* before = m_pTitleAfter ? m_pTitleAfter : m_pScaleLead;
  // In a figure group the painter itself writes after the group's previous title; a stock's name
  // there keeps a space from the values before it.
  m_nTitleOffset = before && before != this && m_pTechObj->IsMainChart() ? 8 : 0;
  if (before && before != this && m_pPainter && !m_pPainter->FindFigureGroup(this))
    m_nTitleOffset = std::max(0, before->GetTitleRight() - m_pPainter->GetPlotRect().left + 4);
  m_nTitleRight = m_pTechObj->DrawTitle(dc, this, cursor, m_nUnit, m_nDecimals, 0, m_nTitleOffset);
  m_nTitleEnd = m_nTitleRight;
  m_nLastCursor = m_nCursorBar;
  return m_nTitleRight;
}

void CDrawTechKLine::DrawReferenceLine(CDC* dc, double value) {
  if (!dc || !IsPlotValue(value) || !HasRange()) return;
  const int y = ValueToY(value * m_dValueScale);
  CPen pen(PS_DOT, 1, TechColourOf(kGridHorz, RGB(0, 0, 168)));
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(m_rcPlot.left, y);
  dc->LineTo(m_rcPlot.right, y);
  dc->SelectObject(old);
}

// Bars [first, end) fall more than one to a pixel column somewhere: more bars than columns.
bool CDrawTechKLine::SharesColumns(int first, int end) const {
  return end - first > 1 && GetBarX(end - 1) - GetBarX(first) < end - first - 1;
}

const int* CDrawTechKLine::ShownBarColumns(int& first, int& end) const {
  first = std::max({first, m_nFirstBar, 0});
  end = std::min(end, m_nFirstBar + std::min((int)m_barColumn.size(), m_nVisibleCount));
  return m_barColumn.data() - m_nFirstBar;
}

bool CDrawTechKLine::KeepsApart(int first, int end, int width) const {
  int previous = -1;
  for (int i = first; i < end; ++i) {
    const int x = GetBarX(i);
    if (x < 0) continue;
    if (previous >= 0 && x - previous < width) return false;
    previous = x;
  }
  return true;
}

void CDrawTechKLine::DrawFormulaLine(CDC* dc, FormulaLine* line, int first, int count, double, double, int) {
  if (!dc || !line || !line->values || !HasRange()) return;
  // A value beyond the scale runs off the plot; it is not laid along its edge.
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(m_rcPlot.left, m_rcPlot.top, m_rcPlot.right, m_rcPlot.bottom + 1);
  DrawFormulaLineClipped(dc, line, first, count);
  dc->RestoreDC(saved);
}

const int* CDrawTechKLine::RowsOf(const FormulaLine* line, int from, int to, const int* column) {
  if (to <= from) return nullptr;
  if (m_rows.size() < (size_t)(to - from)) m_rows.resize((size_t)(to - from));
  const PlotRows rows(m_dLow, m_dHigh, m_rcPlot.top, m_rcPlot.bottom);
  // A bar left of the picture breaks the curve as a missing value does.
  rows.Fill(line->values + from, m_bColumnLeftOfZero ? column + from : nullptr, to - from, m_dValueScale, m_rows.data());
  return m_rows.data() - from;
}

void CDrawTechKLine::DrawFormulaLineClipped(CDC* dc, FormulaLine* line, int first, int count) {
  const PlotRows ValueToY(m_dLow, m_dHigh, m_rcPlot.top, m_rcPlot.bottom);
  const DWORD style = line->style;
  const int end = std::min({first + count, line->count, m_nBarCount});
  const int half = std::max(0, (int)m_fBodyWidth / 2);
  const int zeroY = ValueToY(std::clamp(0.0, std::min(m_dLow, m_dHigh), std::max(m_dLow, m_dHigh)));
  // Only shown bars have an x: sticks and curve run over those, their rows worked out once (a line
  // of thousands of bars is redrawn at every paint).
  int from = first, to = end;
  const int* const column = ShownBarColumns(from, to);
  // The line's rows, worked out when first wanted (a curve drawn again from its kept runs wants none).
  const int* rowOf = nullptr;
  auto rows = [&] {
    if (!rowOf) rowOf = RowsOf(line, from, to, column);
    return rowOf;
  };
  // Under a scaling mapping, the lines of a one-pixel copy pen go to the DC as device pixels,
  // each column and row mapped once; wider and styled pens take their logical points.
  const CDevicePixels* const device = PixelsOf(dc);
  // The shown bars' device columns and the line's device rows, worked out once when wanted.
  const int* deviceColumn = nullptr;
  const int* deviceRow = nullptr;
  auto toDevice = [&] {
    if (deviceColumn || to <= from) return;
    rows();
    // The columns are every line's: mapped again only when they or the mapping change.
    const DeviceColumnsKey key{device->Generation(), m_nColumnsVersion, m_nFirstBar};
    if (!(key == m_deviceColumnsKey) || m_deviceColumns.size() != m_barColumn.size()) {
      m_deviceColumns.resize(m_barColumn.size());
      device->Columns(m_barColumn.data(), (int)m_barColumn.size(), m_deviceColumns.data());
      m_deviceColumnsKey = key;
    }
    const size_t n = (size_t)(to - from);
    if (m_deviceLine.size() < n) m_deviceLine.resize(n);
    device->Rows(rowOf + from, (int)n, PlotRows::kNoRow, m_deviceLine.data());
    deviceColumn = m_deviceColumns.data() - m_nFirstBar, deviceRow = m_deviceLine.data() - from;
  };
  if (style & (1 | 2 | 4 | 8)) {
    CPen plain(PS_SOLID, 1, line->pen.color), up(PS_SOLID, 1, TechColourOf(kUpLine, RGB(255, 60, 60))),
        down(PS_SOLID, 1, TechColourOf(kDownLine, RGB(0, 255, 230)));
    CBrush downFill(TechColourOf(kDownFill, RGB(0, 255, 230)));
    CPen* old = dc->SelectObject(&plain);
    // Sticks narrower than a pixel apart are gathered by pixel column.
    const bool byColumn = s_bReducesLines && ((style & 4) == 0 || half == 0) && SharesColumns(first, end) &&
                          !dc->IsPrinting() && dc->GetROP2() == R2_COPYPEN;
    // Sticks each in columns of their own: gathered by pen.
    const bool wide = (style & 4) && half > 0;
    const bool apart =
        s_bReducesLines && !byColumn && !dc->IsPrinting() && KeepsApart(first, end, wide ? 2 * half + 1 : 1);
    // Gathered one-pixel sticks go as device pixels; wider ones are mapped when they are drawn.
    const CDevicePixels* const pixels = (byColumn || (apart && !wide)) ? device : nullptr;
    const CDevicePixels* const mapsWide = apart && wide ? device : nullptr;
    const int baseY = (style & 4) ? m_rcPlot.bottom : zeroY, base = pixels ? pixels->Y(baseY) : baseY;
    const bool ownBars = m_pPainter->GetOwner() == this && m_pKLineData;
    // Sticks gathered by pixel column, or apart under the page view's mapping, are kept with what
    // they were worked out from (volume sticks' colours from the figure's own bars).
    KeptDrawing* kept = nullptr;
    bool same = false;
    const bool keepsApart = apart && (pixels || mapsWide);
    if ((byColumn || keepsApart) && to > from && ((style & 4) == 0 || ownBars)) {
      const CDevicePixels* const mapped = pixels ? pixels : mapsWide;
      const KeptDrawing::Inputs inputs{line,
                                       (int)style,
                                       from,
                                       to,
                                       m_dValueScale,
                                       m_dLow,
                                       m_dHigh,
                                       m_rcPlot.top,
                                       m_rcPlot.bottom,
                                       m_bColumnLeftOfZero,
                                       mapped != nullptr,
                                       DeviceColumnsKey{mapped ? mapped->Generation() : 0, m_nColumnsVersion, m_nFirstBar},
                                       byColumn,
                                       wide ? half : 0};
      const size_t valueCount = (size_t)(to - from);
      const int barsFrom = std::max(from - 1, 0);
      const KLineRecord* const barFrom = (style & 4) ? m_pKLineData + barsFrom : nullptr;
      const size_t barCount = (style & 4) ? (size_t)(to - barsFrom) : 0;
      kept = &KeptDrawingOf(line, (int)style);
      same = kept->Holds(inputs, line->values + from, valueCount, barFrom, barCount);
      if (!same) kept->Keep(inputs, line->values + from, valueCount, barFrom, barCount), kept->barStrokes.Clear();
    }
    if (!same) {
      rows();
      if (pixels) toDevice();
    }
    const bool keptApart = kept && !byColumn;
    CColumnStrokes& columns = kept && byColumn ? kept->strokes : m_columns;
    CBarStrokes& bars = keptApart ? kept->barStrokes : m_bars;
    auto risingAt = [&](int i) { return ownBars ? ClosesUp(m_pKLineData, i) : (bool)m_pPainter->IsUpBar(i); };
    if (byColumn && !same) {
      // Thousands of sticks a paint: a loop of their own, the pen told apart once. A device row is
      // missing where its logical row is.
      const int* const xs = pixels ? deviceColumn : column;
      const int* const ys = pixels ? deviceRow : rowOf;
      const FormulaValue* const values = line->values;
      const double scale = m_dValueScale;
      columns.Reserve((size_t)std::max(0, to - from));
      if (style & 4) {
        for (int i = from; i < to; ++i)
          if (ys[i] != PlotRows::kNoRow) columns.AddLine(xs[i], base, ys[i], risingAt(i) ? 1 : 2);
      } else if (style & 2) {
        for (int i = from; i < to; ++i)
          if (ys[i] != PlotRows::kNoRow) columns.AddLine(xs[i], base, ys[i], values[i].value * scale >= 0 ? 1 : 2);
      } else {
        for (int i = from; i < to; ++i)
          if (ys[i] != PlotRows::kNoRow) columns.AddLine(xs[i], base, ys[i], 0);
      }
    }
    for (int i = byColumn || same ? to : from; i < to; ++i) {
      const int y = rowOf[i];
      if (y == PlotRows::kNoRow) continue;
      const int x = column[i];
      const double v = line->values[i].value * m_dValueScale;
      if (apart) {
        if (wide) {
          const BOOL rising = risingAt(i);
          const RECT body{x - half, y, x + half + 1, m_rcPlot.bottom};
          if (rising) {
            bars.Line(1, POINT{body.left, body.bottom - 1}, POINT{body.left, body.top});
            bars.Line(1, POINT{body.left, body.top}, POINT{body.right - 1, body.top});
            bars.Line(1, POINT{body.right - 1, body.top}, POINT{body.right - 1, body.bottom});
          } else {
            bars.Fill(0, body);
          }
          continue;
        }
        const int pen = (style & 4) ? (risingAt(i) ? 1 : 2) : (style & 2) ? (v >= 0 ? 1 : 2) : 0;
        if (pixels) bars.Line(pen, POINT{deviceColumn[i], base}, POINT{deviceColumn[i], deviceRow[i]});
        else bars.Line(pen, POINT{x, base}, POINT{x, y});
        continue;
      }
      if (style & 4) {
        // Volume sticks: from the plot bottom, up and down bars in their colours.
        const BOOL rising = risingAt(i);
        dc->SelectObject(rising ? &up : &down);
        if (half > 0) {
          RECT body{x - half, y, x + half + 1, m_rcPlot.bottom};
          if (rising) {
            dc->MoveTo(body.left, body.bottom - 1);
            dc->LineTo(body.left, body.top);
            dc->LineTo(body.right - 1, body.top);
            dc->LineTo(body.right - 1, body.bottom);
          } else {
            dc->FillRect(&body, &downFill);
          }
        } else {
          dc->MoveTo(x, m_rcPlot.bottom);
          dc->LineTo(x, y);
        }
        continue;
      }
      if (style & 2) dc->SelectObject(v >= 0 ? &up : &down);
      dc->MoveTo(x, zeroY);
      dc->LineTo(x, y);
    }
    POINT at{0, 0};
    const bool moves = mapsWide && bars.End(&at);
    {
      std::optional<PixelScope> scope;
      if ((pixels || mapsWide) && (kept || !columns.IsEmpty() || !bars.IsEmpty())) scope.emplace(dc);
      CPen* pens[] = {&plain, &up, &down};
      if (same && !keptApart) columns.DrawAgain(dc, pens);
      else if ((kept && !keptApart) || !columns.IsEmpty()) columns.Flush(dc, pens);
      if (keptApart || !bars.IsEmpty()) {
        CPen* pens[] = {&plain, &up, &down};
        CBrush* brushes[] = {&downFill, nullptr, nullptr};
        std::optional<CPen> inside;
        if (mapsWide) inside.emplace(PS_SOLID, 1, TechColourOf(kDownFill, RGB(0, 255, 230)));
        CPen* insides[] = {inside ? &*inside : nullptr, nullptr, nullptr};
        if (!keptApart) {
          bars.Flush(dc, pens, brushes, mapsWide, insides);
        } else {
          if (same) bars.DrawAgain(dc, pens, brushes, insides);
          else bars.FlushKept(dc, pens, brushes, mapsWide, insides);
          // Where Flush leaves lines drawn from device points.
          POINT end{0, 0};
          if (!mapsWide && bars.End(&end)) dc->MoveTo(end.x, end.y);
        }
      }
    }
    if (moves) dc->MoveTo(at.x, at.y);
    dc->SelectObject(old);
    if (!(style & 8)) return;
  }
  // A curve through the valid values; a missing value breaks it.
  CPen pen(line->pen.penStyle >= 0 ? line->pen.penStyle : PS_SOLID, std::max(1, line->pen.penWidth), line->pen.color);
  CPen* old = dc->SelectObject(&pen);
  const bool plainPen = s_bReducesLines && line->pen.penStyle <= 0 && line->pen.penWidth <= 1 && !dc->IsPrinting() &&
                        dc->GetROP2() == R2_COPYPEN;
  const CDevicePixels* const pixels = plainPen ? device : nullptr;
  std::optional<PixelScope> scope;
  if (pixels && to > from) {
    // A curve under the page view's mapping: a dense one's runs, or a sparse one's device points,
    // are kept with all they were worked out from, and drawn again while none of that has changed
    // (a repaint, a cursor step).
    const bool dense = SharesColumns(from, to);
    KeptDrawing::Inputs inputs{line,          -1,        from, to, m_dValueScale, m_dLow, m_dHigh, m_rcPlot.top,
                               m_rcPlot.bottom, m_bColumnLeftOfZero, true,
                               DeviceColumnsKey{device->Generation(), m_nColumnsVersion, m_nFirstBar}};
    inputs.dense = dense;
    if (!dense) inputs.left = m_rcPlot.left, inputs.right = m_rcPlot.right;
    const size_t valueCount = (size_t)(to - from);
    KeptDrawing& kept = KeptDrawingOf(line, -1);
    const bool same = kept.Holds(inputs, line->values + from, valueCount, nullptr, 0);
    if (!same) toDevice(), kept.Keep(inputs, line->values + from, valueCount, nullptr, 0);
    scope.emplace(dc);
    if (dense && same) {
      kept.curve.DrawAgain(dc);
    } else if (dense) {
      kept.curve.Draw(dc, from, to, [&](int i, int& x, int& y) {
        x = deviceColumn[i], y = deviceRow[i];
        return y != PlotRows::kNoRow;
      });
    } else {
      // The valid values' points, a missing value breaking the curve into pieces of two or more.
      if (!same) {
        kept.points.clear(), kept.counts.clear();
        DWORD held = 0;
        for (int i = from; i < to; ++i) {
          if (deviceRow[i] == PlotRows::kNoRow) {
            if (held == 1) kept.points.pop_back();
            if (held > 1) kept.counts.push_back(held);
            held = 0;
            continue;
          }
          kept.points.push_back(POINT{deviceColumn[i], deviceRow[i]});
          ++held;
        }
        if (held == 1) kept.points.pop_back();
        if (held > 1) kept.counts.push_back(held);
        // The pieces' pixels, walked once: those inside the plot's device rectangle (and a margin
        // for rounding), which holds every paint's clip.
        const int x0 = device->X(m_rcPlot.left), x1 = device->X(m_rcPlot.right);
        const int y0 = device->Y(m_rcPlot.top), y1 = device->Y(m_rcPlot.bottom + 1);
        const RECT keep{std::min(x0, x1) - 2, std::min(y0, y1) - 2, std::max(x0, x1) + 2, std::max(y0, y1) + 2};
        kept.pixels.clear(), kept.wild.clear();
        const POINT* piece = kept.points.data();
        for (const DWORD n : kept.counts) platform::PolylinePixels(piece, n, keep, kept.pixels, kept.wild), piece += n;
        kept.wildCounts.assign(kept.wild.size() / 2, 2);
      }
      if (!kept.pixels.empty()) platform::PenPixels(dc->GetSafeHdc(), kept.pixels.data(), kept.pixels.size());
      if (!kept.wildCounts.empty()) dc->PolyPolyline(kept.wild.data(), kept.wildCounts.data(), (int)kept.wildCounts.size());
    }
    scope.reset();
    dc->SelectObject(old);
    return;
  }
  rows();
  if (pixels) toDevice(), scope.emplace(dc);
  // A solid one-pixel copy pen over a curve denser than the columns, in pixels already: each value
  // goes straight into its column's run of rows, one line a column.
  if (plainPen && SharesColumns(from, to) && dc->GetMapMode() == MM_TEXT) {
    m_columnCurve.Draw(dc, from, to, [&](int i, int& x, int& y) {
      x = column[i], y = rowOf[i];
      return y != PlotRows::kNoRow;
    });
    dc->SelectObject(old);
    return;
  }
  // The points go into a buffer kept between paints.
  if (m_curve.size() < (size_t)std::max(0, to - from)) m_curve.resize((size_t)(to - from));
  POINT* const points = m_curve.data();
  int held = 0;
  auto flush = [&] {
    if (held > 1) dc->Polyline(points, held);
    held = 0;
  };
  for (int i = from; i < to; ++i) {
    if (rowOf[i] == PlotRows::kNoRow) {
      flush();
      continue;
    }
    points[held++] = pixels ? POINT{deviceColumn[i], deviceRow[i]} : POINT{column[i], rowOf[i]};
  }
  flush();
  scope.reset();
  dc->SelectObject(old);
}

namespace {

// What a kept drawing holds of its inputs: a line's values without their extensions (8 bytes of
// 16), and a bar's stamp and four prices (20 bytes of 40), packed. Values go in whole blocks of
// four as 0, 2, 1, 3: the order the wide compare below reads them in.
constexpr size_t kKeptBarBytes = 20;
constexpr size_t kKeptBarSlack = 12;  // the wide compare reads 32 bytes from each kept bar's 20

// Where value i of n is kept: the values after the last whole block keep their order.
size_t KeptValueAt(size_t i, size_t n) {
  static constexpr size_t kBlock[4] = {0, 2, 1, 3};
  return i < (n & ~size_t{3}) ? (i & ~size_t{3}) | kBlock[i & 3] : i;
}

void KeepValueBits(const FormulaValue* values, size_t n, double* kept) {
  for (size_t i = 0; i < n; ++i) kept[KeptValueAt(i, n)] = values[i].value;
}

void KeepBarFields(const KLineRecord* bars, size_t n, unsigned char* kept) {
  for (size_t i = 0; i < n; ++i) std::memcpy(kept + kKeptBarBytes * i, &bars[i], kKeptBarBytes);
  std::memset(kept + kKeptBarBytes * n, 0, kKeptBarSlack);
}

// Bit for bit, as the values were kept (a changed NaN is a change).
bool SameValueBitsPlain(const FormulaValue* values, size_t n, const double* kept) {
  for (size_t i = 0; i < n; ++i)
    if (std::memcmp(&values[i].value, &kept[KeptValueAt(i, n)], sizeof(double)) != 0) return false;
  return true;
}

bool SameBarFieldsPlain(const KLineRecord* bars, size_t n, const unsigned char* kept) {
  for (size_t i = 0; i < n; ++i)
    if (std::memcmp(kept + kKeptBarBytes * i, &bars[i], kKeptBarBytes) != 0) return false;
  return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Every paint compares every kept value and bar: four values or one bar in a few instructions.
// Values i to i + 3 against their kept bits: values 0 and 1, then 2 and 3, with their
// extensions, whose lanes' low halves are values 0, 2, 1, 3.
__attribute__((target("avx2"), always_inline)) inline __m256i ValueBlockDiff(const FormulaValue* values, const double* kept,
                                                                              size_t i) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + i));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + i + 2));
  return _mm256_xor_si256(_mm256_unpacklo_epi64(a, b), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept + i)));
}

__attribute__((target("avx2"))) bool SameValueBitsWide(const FormulaValue* values, size_t n, const double* kept) {
  __m256i diff = _mm256_setzero_si256(), more = _mm256_setzero_si256();
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    diff = _mm256_or_si256(diff, _mm256_or_si256(ValueBlockDiff(values, kept, i), ValueBlockDiff(values, kept, i + 4)));
    more = _mm256_or_si256(more, _mm256_or_si256(ValueBlockDiff(values, kept, i + 8), ValueBlockDiff(values, kept, i + 12)));
  }
  for (; i + 4 <= n; i += 4) diff = _mm256_or_si256(diff, ValueBlockDiff(values, kept, i));
  diff = _mm256_or_si256(diff, more);
  return _mm256_testz_si256(diff, diff) && SameValueBitsPlain(values + i, n - i, kept + i);
}

// A bar's first 32 bytes (its record is 40) against its 20 kept ones and what follows them.
__attribute__((target("avx2"), always_inline)) inline __m256i BarDiff(const KLineRecord* bars, const unsigned char* kept,
                                                                       size_t i) {
  return _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bars + i)),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept + kKeptBarBytes * i)));
}

__attribute__((target("avx2"))) bool SameBarFieldsWide(const KLineRecord* bars, size_t n, const unsigned char* kept) {
  __m256i diff = _mm256_setzero_si256(), more = _mm256_setzero_si256();
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    diff = _mm256_or_si256(diff, _mm256_or_si256(BarDiff(bars, kept, i), BarDiff(bars, kept, i + 1)));
    more = _mm256_or_si256(more, _mm256_or_si256(BarDiff(bars, kept, i + 2), BarDiff(bars, kept, i + 3)));
  }
  for (; i < n; ++i) diff = _mm256_or_si256(diff, BarDiff(bars, kept, i));
  // The differences gathered, then only those of the first 20 bytes looked at.
  diff = _mm256_and_si256(_mm256_or_si256(diff, more), _mm256_setr_epi32(-1, -1, -1, -1, -1, 0, 0, 0));
  return _mm256_testz_si256(diff, diff);
}

bool HasWideCompare() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
}
#else
bool SameValueBitsWide(const FormulaValue* values, size_t n, const double* kept) {
  return SameValueBitsPlain(values, n, kept);
}
bool SameBarFieldsWide(const KLineRecord* bars, size_t n, const unsigned char* kept) {
  return SameBarFieldsPlain(bars, n, kept);
}
bool HasWideCompare() { return false; }
#endif

}  // namespace

bool CDrawTechKLine::KeptDrawing::Holds(const Inputs& now, const FormulaValue* valueFrom, size_t valueCount,
                                        const KLineRecord* barFrom, size_t barCount) const {
  if (!(inputs == now) || values.size() != valueCount || bars.size() != (barCount ? kKeptBarBytes * barCount + kKeptBarSlack : 0))
    return false;
  const bool wide = HasWideCompare();
  return (valueCount == 0 || (wide ? SameValueBitsWide : SameValueBitsPlain)(valueFrom, valueCount, values.data())) &&
         (barCount == 0 || (wide ? SameBarFieldsWide : SameBarFieldsPlain)(barFrom, barCount, bars.data()));
}

void CDrawTechKLine::KeptDrawing::Keep(const Inputs& now, const FormulaValue* valueFrom, size_t valueCount,
                                       const KLineRecord* barFrom, size_t barCount) {
  inputs = now;
  values.resize(valueCount);
  KeepValueBits(valueFrom, valueCount, values.data());
  bars.resize(barCount ? kKeptBarBytes * barCount + kKeptBarSlack : 0);
  if (barCount) KeepBarFields(barFrom, barCount, bars.data());
}

CDrawTechKLine::KeptDrawing& CDrawTechKLine::KeptDrawingOf(const FormulaLine* line, int look) {
  for (auto& kept : m_kept)
    if (kept->inputs.line == line && kept->inputs.look == look) return *kept;
  // A figure draws a handful of lines; lines made anew (a formula changed) start the list again.
  if (m_kept.size() >= kKeptDrawings) m_kept.clear();
  m_kept.push_back(std::make_unique<KeptDrawing>());
  m_kept.back()->inputs.line = line, m_kept.back()->inputs.look = look;
  return *m_kept.back();
}

const CDevicePixels* CDrawTechKLine::PixelsOf(CDC* dc) {
  if (!s_bReducesLines || dc->IsPrinting() || dc->GetROP2() != R2_COPYPEN) return nullptr;
  const int rows = m_rcPlot.bottom - m_rcPlot.top;
  return m_device.Take(dc, m_rcPlot.left - 1, m_rcPlot.right + 1, m_rcPlot.top - rows, m_rcPlot.bottom + rows) ? &m_device
                                                                                                              : nullptr;
}

BOOL CDrawTechKLine::s_bReducesLines = TRUE;

void CDrawTechKLine::DrawBars(CDC* dc, int first, int count, int kind, int) {
  if (!dc || !m_pKLineData || !HasRange()) return;
  CChartPainter& p = *m_pPainter;
  const BOOL own = m_overlayColour != CLR_INVALID;
  CPen upPen(PS_SOLID, 1, own ? m_overlayColour : TechColourOf(kUpLine, RGB(255, 60, 60))),
      downPen(PS_SOLID, 1, own ? m_overlayColour : TechColourOf(kDownLine, RGB(0, 255, 230)));
  const COLORREF downColour = own ? m_overlayColour : TechColourOf(kDownFill, RGB(0, 255, 230));
  CBrush upBrush(TechColourOf(kUpFill, 0)), downBrush(downColour);
  const int half = std::max(0, (int)m_fBodyWidth / 2);
  GlyphState state;
  std::vector<POINT> closes;
  const int end = std::min(first + count, m_nBarCount);
  // Candles narrower than a pixel: a wick and a two-column body each, gathered by pixel column.
  CDC* painted = p.GetDC();
  const bool byColumn = half == 0 && SharesColumns(first, end) && kind != CHART_KIND_CLOSE_LINE && kind != CHART_KIND_OHLC &&
                        kind != CHART_KIND_TOWER && painted && !painted->IsPrinting() &&
                        painted->GetROP2() == R2_COPYPEN;
  // Candles each in columns of their own (a wick and a body 2 * half + 2 columns wide): gathered by pen.
  const bool apart = !byColumn && kind != CHART_KIND_CLOSE_LINE && kind != CHART_KIND_OHLC && kind != CHART_KIND_TOWER &&
                     painted && !painted->IsPrinting() && painted->GetROP2() == R2_COPYPEN &&
                     KeepsApart(first, end, 2 * half + 2);
  const bool ownBars = p.GetOwner() == this;
  std::vector<PendingBody>& pending = m_pending;
  pending.clear();
  int waiting = INT_MIN;  // the column whose bodies' second columns wait
  int from = first, to = end;
  const int* const column = ShownBarColumns(from, to);
  // Candles gathered by pixel column are kept with what they were worked out from (each bar's
  // colour from its close and the close before).
  // What kept candles were worked out from: by pixel column (dense) or apart, with their bodies' width.
  const auto candleInputs = [&](const CDevicePixels* pixels, bool dense, int bodyHalf) {
    return KeptDrawing::Inputs{nullptr,
                               -2 - kind,
                               from,
                               to,
                               1.0,
                               m_dLow,
                               m_dHigh,
                               m_rcPlot.top,
                               m_rcPlot.bottom,
                               false,
                               pixels != nullptr,
                               DeviceColumnsKey{pixels ? pixels->Generation() : 0, m_nColumnsVersion, m_nFirstBar},
                               dense,
                               bodyHalf};
  };
  KeptDrawing* kept = nullptr;
  if (byColumn && ownBars && to > from && s_bReducesLines) {
    const CDevicePixels* const pixels = PixelsOf(painted);
    const KeptDrawing::Inputs inputs = candleInputs(pixels, true, 0);
    const int barsFrom = std::max(from - 1, 0);
    const size_t barCount = (size_t)(to - barsFrom);
    kept = &KeptDrawingOf(nullptr, -2 - kind);
    if (kept->Holds(inputs, nullptr, 0, m_pKLineData + barsFrom, barCount)) {
      std::optional<PixelScope> scope;
      if (pixels) scope.emplace(painted);
      CPen* pens[] = {&upPen, &downPen};
      kept->strokes.DrawAgain(painted, pens);
      return;
    }
    kept->Keep(inputs, nullptr, 0, m_pKLineData + barsFrom, barCount);
  }
  // Candles apart under the page view's mapping are kept the same way, with their bodies' width.
  KeptDrawing* keptApart = nullptr;
  bool sameApart = false;
  if (apart && ownBars && to > from && s_bReducesLines) {
    if (const CDevicePixels* const pixels = PixelsOf(painted)) {
      const KeptDrawing::Inputs inputs = candleInputs(pixels, false, half);
      const int barsFrom = std::max(from - 1, 0);
      const size_t barCount = (size_t)(to - barsFrom);
      keptApart = &KeptDrawingOf(nullptr, -2 - kind);
      sameApart = keptApart->Holds(inputs, nullptr, 0, m_pKLineData + barsFrom, barCount);
      if (!sameApart) keptApart->Keep(inputs, nullptr, 0, m_pKLineData + barsFrom, barCount), keptApart->barStrokes.Clear();
    }
  }
  CBarStrokes& bars = keptApart ? keptApart->barStrokes : m_bars;
  if (sameApart) from = to;  // nothing to work out: the kept strokes are drawn again below
  CColumnStrokes& columns = kept ? kept->strokes : m_columns;
  // The four prices' rows of every shown bar, in one pass.
  if (to > from) {
    if (m_rows.size() < 4 * (size_t)(to - from)) m_rows.resize(4 * (size_t)(to - from));
    PlotRows(m_dLow, m_dHigh, m_rcPlot.top, m_rcPlot.bottom).FillBars(m_pKLineData + from, to - from, m_rows.data());
  }
  if (byColumn) {
    // The candle's lines: the wick, then the body's outline down both of its columns. They go in
    // column by column, each column's in the order they are drawn (no sort): the bodies' second
    // columns wait for the bars of the next column and go in before them. Thousands of bars a
    // paint: a loop of their own.
    columns.Reserve(2 * (size_t)std::max(0, to - from));
    for (int i = from; i < to; ++i) {
      const KLineRecord& b = m_pKLineData[i];
      const int x = column[i];
      if (x < 0 || b.nTime == 0 || b.nHigh == 0x7FFFFFFF) continue;
      const int pen = (ownBars ? ClosesUp(m_pKLineData, i) : (bool)p.IsUpBar(i)) ? 0 : 1;
      const int* const r = &m_rows[4 * (size_t)(i - from)];
      const int top = std::min(r[0], r[3]), bottom = std::max(r[0], r[3]);
      if (x != waiting) {
        for (const PendingBody& q : pending) columns.Add(waiting + 1, q.top, q.bottom, q.pen);
        pending.clear();
        waiting = x;
      }
      // The wick and the body's first column are one stroke where they meet (as they do unless a
      // price lies outside the bar's range).
      const WickRows wick(r[1], r[2]);
      if (wick.Meets(top, bottom)) {
        columns.Add(x, std::min(wick.top, top), std::max(wick.bottom, bottom), pen);
      } else {
        columns.AddLine(x, r[1], r[2], pen);
        columns.Add(x, top, bottom, pen);
      }
      pending.push_back(PendingBody{top, bottom, pen});
    }
  }
  for (int i = byColumn ? to : from; i < to; ++i) {
    const KLineRecord& b = m_pKLineData[i];
    const int x = column[i];
    if (x < 0 || b.nTime == 0 || b.nHigh == 0x7FFFFFFF) continue;
    const BOOL up = ownBars ? ClosesUp(m_pKLineData, i) : p.IsUpBar(i);
    const int* const r = &m_rows[4 * (size_t)(i - from)];
    const int openY = r[0], highY = r[1], lowY = r[2], closeY = r[3];
    const RECT body{x - half, std::min(openY, closeY), x + half + 1, std::max(openY, closeY)};
    if (apart) {
      bars.Candle(up, x, highY, lowY, body);
      continue;
    }
    switch (kind) {
      case CHART_KIND_CLOSE_LINE:
        closes.push_back(POINT{x, closeY});
        break;
      case CHART_KIND_OHLC:
        p.DrawOhlcBar(up, x, highY, lowY, body, &upPen, &downPen);
        break;
      case CHART_KIND_TOWER:
        p.DrawTowerBar(state, up, body, &upPen, &downPen);
        break;
      default:
        p.DrawCandle(up, x, highY, lowY, body, &upPen, &upBrush, &downPen, &downBrush);
        break;
    }
  }
  for (const PendingBody& q : pending) columns.Add(waiting + 1, q.top, q.bottom, q.pen);
  if (kept || keptApart || !columns.IsEmpty() || !bars.IsEmpty()) {
    // Under a scaling mapping the gathered strokes' ends go to the DC as device pixels, each
    // mapped once by the tables, and the bodies' insides as columns of pens of their colours.
    const CDevicePixels* const pixels = PixelsOf(painted);
    POINT at{0, 0};
    const bool moves = bars.End(&at);
    {
      std::optional<PixelScope> scope;
      if (pixels) scope.emplace(painted);
      if (kept || !columns.IsEmpty()) {
        CPen* pens[] = {&upPen, &downPen};
        columns.Flush(painted, pens, pixels);
      }
      if (keptApart || !bars.IsEmpty()) {
        CPen* pens[] = {&upPen, &downPen, nullptr};
        CBrush* brushes[] = {&upBrush, &downBrush, nullptr};
        std::optional<CPen> upInside, downInside;
        if (pixels) upInside.emplace(PS_SOLID, 1, TechColourOf(kUpFill, 0)), downInside.emplace(PS_SOLID, 1, downColour);
        CPen* insides[] = {upInside ? &*upInside : nullptr, downInside ? &*downInside : nullptr, nullptr};
        if (sameApart) bars.DrawAgain(painted, pens, brushes, insides);
        else if (keptApart) bars.FlushKept(painted, pens, brushes, pixels, insides);
        else bars.Flush(painted, pens, brushes, pixels, insides);
      }
    }
    if (pixels && moves) painted->MoveTo(at.x, at.y);
  }
  if (closes.size() > 1) {
    CPen pen(PS_SOLID, 1, TechColourOf(30, RGB(255, 255, 255)));
    CPen* old = dc->SelectObject(&pen);
    dc->Polyline(closes.data(), (int)closes.size());
    dc->SelectObject(old);
  }
}

// ---- cursor texts, zoom requests

BOOL CDrawTechKLine::GetDataText(CString& title, CString& body, CString& date, int bar, int) {
  title.Empty(), body.Empty(), date.Empty();
  if (!m_pTechObj || !m_pKLineData || bar < 0 || bar >= m_nBarCount) return FALSE;
  const KLineRecord& b = m_pKLineData[bar];
  const int decimals = std::clamp((int)m_nDecimals, 0, 6);
  CString valueFormat, line;
  const UINT stamp = (UINT)b.nTime;
  const UINT shownDate = stamp > 100000000u ? stamp % 1000000u : stamp;
  date.Format("%u", stamp);
  if (m_pTechObj->IsMainChart()) {
    title = m_pTechObj->m_Label.displayName.IsEmpty() ? m_pTechObj->m_Label.name : m_pTechObj->m_Label.displayName;
    valueFormat.Format("%%s%%-10.%dlf  \r\n", decimals);
    const double unit = m_nUnit > 0 ? m_nUnit : 1000;
    line.Format("日   期:  %u \r\n", shownDate);
    body += line;
    const struct {
      const char* caption;
      int value;
    } prices[4] = {{"开   盘: ", b.nOpen}, {"最   高: ", b.nHigh}, {"最   低: ", b.nLow}, {"收   盘: ", b.nClose}};
    for (const auto& p : prices) {
      line.Format(valueFormat, p.caption, p.value / unit);
      body += line;
    }
    line.Format("%s%u  \r\n", "成交量: ", (unsigned)b.nVolume);
    body += line;
    // Amounts are kept in thousands: a tenth of them is the amount in 万.
    line.Format(valueFormat, "成交额(万): ", b.nAmount / 10.0);
    body += line;
    CString change;
    const int previous = bar > 0 ? m_pKLineData[bar - 1].nClose : 0;
    if (previous > 0) change.Format("%.2f%%", (b.nClose - previous) * 100.0 / previous);
    line.Format("%s%s  \r\n", "涨跌幅: ", (LPCSTR)change);
    body += line;
    line.Format("%s%s  \r\n", "换手率: ", "");
    body += line;
    body = body.Left(body.GetLength() - 2);
    return TRUE;
  }
  title.Format("%s 指标", (LPCSTR)m_pTechObj->m_Label.name);
  valueFormat.Format("%%s:%%-10.%dlf ", decimals);
  for (int i = 0; i < m_pTechObj->GetLineCount(); ++i) {
    FormulaLine* l = m_pTechObj->GetOutputLine(i);
    if (!l || !l->values || bar >= l->count) continue;
    const double v = l->values[bar].value;
    if (!IsPlotValue(v)) continue;
    line.Format(valueFormat, (LPCSTR)l->name, v);
    body += line;
  }
  return TRUE;
}

CString CDrawTechKLine::GetValueText(int y) const {
  CString text;
  if (y < m_rcPlot.top || y > m_rcPlot.bottom || m_rcPlot.bottom <= m_rcPlot.top || !IsPlotValue(m_dLow) ||
      !IsPlotValue(m_dHigh))
    return text;
  const double value = m_dLow + (m_rcPlot.bottom - y) * (m_dHigh - m_dLow) / (m_rcPlot.bottom - m_rcPlot.top);
  const BOOL main = m_pTechObj && m_pTechObj->IsMainChart();
  // On the percentage axis the tag reads as the axis does.
  if (main && m_dPercentBase > 0) {
    text.Format("%.2f%%", (value - m_dPercentBase) * 100.0 / m_dPercentBase);
    return text;
  }
  const double unit = main ? (m_nUnit > 0 ? m_nUnit : 1000) : 1;
  text.Format("%.*f", std::clamp((int)m_nDecimals, 0, 6), value / unit);
  return text;
}

BOOL CDrawTechKLine::GetMarkTip(int bar, int x, int y, CString& title, CString& text) {
  auto* page = dynamic_cast<CCutTechAnalysis*>(m_pOwner);
  if (!page || !m_pTechObj || !m_pTechObj->IsMainChart() || !m_pKLineData || bar < 0 || bar >= m_nBarCount)
    return FALSE;
  const int barX = GetBarX(bar);
  if (barX < 0 || x < barX - 8 || x > barX + 8) return FALSE;
  if (y >= m_rcPlot.top && y < m_rcPlot.top + 16) {
    // Information mines: this bar's, else the first of its neighbours.
    const KLineInfoMark* mark = page->GetBarInfoMark(bar);
    for (int i = std::max(0, bar - 3); !mark && i <= bar + 2 && i < m_nBarCount; ++i) mark = page->GetBarInfoMark(i);
    if (!mark) return FALSE;
    title.Empty();
    text.Empty();
    CString line;
    for (size_t i = 0; i < mark->titles.size(); ++i) {
      CString t = mark->titles[i];
      t.Trim();
      line.Format("%i、%s", (int)i + 1, (LPCSTR)t);
      if (i) text += "\r\n";
      text += line;
    }
    return TRUE;
  }
  if (y >= m_rcPlot.bottom - 34 && y < m_rcPlot.bottom - 17) {
    const CString memo = page->GetMemoText((int)m_pKLineData[bar].nTime);
    if (memo.IsEmpty()) return FALSE;
    title = "备忘录提示";
    text = memo;
    return TRUE;
  }
  if (y >= m_rcPlot.bottom - 17 && y < m_rcPlot.bottom) {
    CStockInfo* stock = page->GetStock();
    CExRightsList* list = stock ? GetExRightsList(&stock->m_code) : nullptr;
    auto exRightsOf = [&](int i) -> const ExRightsItem* {
      for (INT_PTR k = 0; list && k < list->GetSize(); ++k)
        if (const ExRightsItem* e = list->GetAt(k); e && (UINT)e->nDay == (UINT)m_pKLineData[i].nTime) return e;
      return nullptr;
    };
    auto hinted = [&](int i) { return ((DWORD)m_pKLineData[i].nReserved1 & 0x0100) != 0; };
    // A bar with both marks answers for itself; else the first marked bar around it.
    int from = std::max(0, bar - 3), to = std::min(bar + 2, m_nBarCount - 1);
    if (hinted(bar) && exRightsOf(bar)) from = to = bar;
    for (int i = from; i <= to; ++i) {
      if (hinted(i)) {
        title = "选股提示";
        text = page->GetSelectionHintText(i);
        return TRUE;
      }
      const ExRightsItem* e = exRightsOf(i);
      if (!e) continue;
      const UINT date = (UINT)m_pKLineData[i].nTime;
      title = "除权日提示";
      text.Format("%04d年%02d月%02d日除权(每十股:", date / 10000, date / 100 % 100, date % 100);
      CString part;
      if (e->fBonus != 0) part.Format("送%.3f股,", e->fBonus * 10), text += part;
      if (e->fRights != 0) part.Format("配%.3f股,", e->fRights * 10), text += part;
      if (e->fPrice != 0) part.Format("配股价%.3f,", e->fPrice), text += part;
      if (e->fCash != 0) part.Format("红利%.3f元", e->fCash * 10), text += part;
      if (text.Right(1) == ",") text = text.Left(text.GetLength() - 1);
      text += ")";
      return TRUE;
    }
  }
  return FALSE;
}

int CDrawTechKLine::ApplyZoomRequest(int kind, float count, float value) {
  const int plotWidth = m_rcPlot.right - m_rcPlot.left - 2;
  const float largest = m_bWideBars ? 180.0f : 80.0f;
  float width;
  if (kind == 1 || kind == 2) {
    width = kind == 1 ? (count >= 1 ? plotWidth / count : 0) : count;
  } else if (kind == 3 || kind == 4) {
    const int shown = std::max(1, std::min(m_nVisibleCount, m_nBarCount - m_nFirstBar));
    width = count / shown + m_fBarWidth;
  } else {
    RecalAxisScalePos();
    return 0;
  }
  if (!(width > 0) || width > largest || width == m_fBarWidth) return 0;
  m_fBarWidth = width;
  float body = width - 1;
  if (body > 3) body = (float)(int)(0.75f * body);
  if (body >= width) body = width - 1;
  m_fBodyWidth = std::max(1.0f, body);
  // A width between the levels: the level tables no longer apply.
  m_nZoomLevel = KLINE_ZOOM_LEVELS;
  const int cursor = (int)value;
  if (kind != 1 && cursor >= 0 && cursor < m_nBarCount) m_nCursorBar = cursor;
  RecalAxisScalePos();
  // A selection ends at the right edge: its last bar stays in view.
  if (kind == 1 && cursor >= 0) SetFirstBar(std::min(cursor, m_nBarCount - 1) - m_nVisibleCount + 1);
  return 1;
}

BOOL CDrawTechKLine::MakeSelectionZoom(int x0, int x1, BYTE* kind, float* count, float* last) const {
  if (m_fBarWidth >= (m_bWideBars ? 180.0f : 80.0f) || m_nBarCount <= 0) return FALSE;
  int a = HitTestBar(x0), b = HitTestBar(x1);
  const int lastShown = std::min(m_nBarCount, m_nFirstBar + m_nVisibleCount) - 1;
  if (a < 0) a = x0 < m_rcPlot.left + 2 ? m_nFirstBar : lastShown;
  if (b < 0) b = x1 < m_rcPlot.left + 2 ? m_nFirstBar : lastShown;
  if (a > b) std::swap(a, b);
  if (b - a + 1 < 2) return FALSE;
  if (kind) *kind = 1;
  if (count) *count = (float)(b - a + 1);
  if (last) *last = (float)b;
  return TRUE;
}

int CDrawTechKLine::GetExtraBars() const {
  int longest = 0;
  auto* page = dynamic_cast<CCutTechAnalysis*>(m_pOwner);
  for (int i = 0; page && i < page->GetPaneCount(); ++i)
    for (CDrawTechKLine* f : page->GetPane(i)) {
      CTechAnalysisObj* o = f->GetTechObj();
      if (!o) continue;
      const int p = o->GetMaxParam();
      if (p < 360) longest = std::max(longest, p);
    }
  return m_nVisibleCount + longest;
}

void CDrawTechKLine::DrawPane(CDC* dc, const RECT&) {
  auto* page = dynamic_cast<CCutTechAnalysis*>(GetOwner());
  const BOOL picture = page && page->PaintsFromDragPicture(dc);
  if (!picture) Draw(dc, nullptr);
  if (page && page->GetFigureCount() > 0 && page->GetFigure(page->GetFigureCount() - 1) == this) {
    if (!picture) page->Draw(dc, nullptr);
    page->FinishDragPaint(dc, picture);
  }
}

BOOL CDrawTechKLine::GetOwnBand(RECT* band) {
  auto* page = dynamic_cast<CCutTechAnalysis*>(GetOwner());
  if (!page || !band || !IsShown()) return FALSE;
  int below = INT_MIN;  // the row under the panes before this one
  for (int i = 0; i < page->GetPaneCount(); ++i) {
    const auto& figures = page->GetPane(i);
    const auto first = std::find_if(figures.begin(), figures.end(), [](CDrawTechKLine* f) { return f->IsShown(); });
    if (first == figures.end()) continue;
    CRect area;
    (*first)->GetAreaRect(&area);
    area.NormalizeRect();
    if (*first == this) {
      *band = RECT{area.left, std::max<int>(area.top, below), area.right + 1, area.bottom + 1};
      return band->top < band->bottom;
    }
    below = std::max<int>(below, area.bottom + 1);
  }
  return FALSE;
}

void CDrawTechKLine::DrawOneLine(CDC* dc, CDrawnLine* line) {
  if (!dc || !line || !IsShown()) return;
  CChartDC chartDc(dc);
  // As inside the painter's pass that draws the lines with the figure.
  const int mode = chartDc.SetBkMode(TRANSPARENT);
  m_drawnLines.DrawLine(&chartDc, line, nullptr);
  chartDc.SetBkMode(mode);
}

// ---- replay and the centred snapshot

int CDrawTechKLine::BeginReplay() {
  if (m_nBarCount <= 0 || m_nVisibleCount <= 0) return 0;
  m_replay = KLineReplay{};
  m_replay.active = TRUE;
  m_replay.start = 0;
  m_replay.end = std::min(m_nBarCount, m_nFirstBar + m_nVisibleCount);
  m_replay.savedWidth = m_fBarWidth;
  m_nFirstBar = 0;
  // The replay shows its bars at zoom level 6 from the first bar on.
  SetZoomLevel(6);
  m_nFirstBar = 0;
  m_replay.first = 0;
  RecalcRange();
  RepaintFigure();
  return 1;
}

int CDrawTechKLine::StepReplay(int n) {
  if (!m_replay.active) return 0;
  const int position = std::clamp(m_replay.position + n, 0, m_replay.end - m_replay.start);
  if (position == m_replay.position) return 0;
  m_replay.position = position;
  const int v = m_replay.start + position;
  if (v - m_replay.first > m_nVisibleCount) {
    m_replay.first = v - m_nVisibleCount;
    m_nFirstBar = std::clamp(m_replay.first, 0, std::max(0, m_nBarCount - 1));
  }
  if (m_pTechObj && m_pKLineData && v > m_replay.first) m_pTechObj->Calc(this, m_replay.first, v, 1);
  RepaintFigure();
  return 1;
}

int CDrawTechKLine::EndReplay() {
  if (!m_replay.active) return 0;
  // Back at the saved width as a level of the table (a width of 40 comes back at level 16).
  const int level = std::clamp((int)std::lround(m_replay.savedWidth), 0, KLINE_ZOOM_LEVELS - 1);
  m_replay = KLineReplay{};
  SetZoomLevel(level);
  SetFirstBar(m_nBarCount - m_nVisibleCount);
  RepaintFigure();
  return 1;
}

BOOL CDrawTechKLine::GetReplayBarDate(int index, SYSTEMTIME* date) const {
  const int bar = m_replay.start + index;
  if (!date || !m_pKLineData || bar < 0 || bar >= m_nBarCount) return FALSE;
  const UINT stamp = (UINT)m_pKLineData[bar].nTime;
  *date = SYSTEMTIME{};
  if (m_nPeriod >= 1 && m_nPeriod <= 5) {
    date->wYear = (WORD)(stamp / 100000000u + 1990);
    date->wMonth = (WORD)(stamp / 1000000u % 100), date->wDay = (WORD)(stamp / 10000u % 100);
    date->wHour = (WORD)(stamp / 100u % 100), date->wMinute = (WORD)(stamp % 100);
  } else {
    date->wYear = (WORD)(stamp / 10000), date->wMonth = (WORD)(stamp / 100 % 100), date->wDay = (WORD)(stamp % 100);
  }
  return TRUE;
}

int CDrawTechKLine::FindReplayBar(const SYSTEMTIME& date) const {
  if (!m_pKLineData || m_replay.end <= m_replay.start) return -1;
  const BOOL minutes = m_nPeriod >= 1 && m_nPeriod <= 5;
  const long long wanted = minutes ? (long long)(date.wYear - 1990) * 100000000LL + date.wMonth * 1000000LL +
                                         date.wDay * 10000LL + date.wHour * 100LL + date.wMinute
                                   : date.wYear * 10000LL + date.wMonth * 100LL + date.wDay;
  int best = -1;
  long long bestDistance = 0;
  for (int i = m_replay.start; i < m_replay.end && i < m_nBarCount; ++i) {
    const long long distance = std::llabs((long long)(UINT)m_pKLineData[i].nTime - wanted);
    if (best < 0 || distance < bestDistance) best = i, bestDistance = distance;
  }
  return best < 0 ? -1 : best - m_replay.start;
}

void CDrawTechKLine::DrawCentredSnapshot(CDC* dc, int bar, const RECT& rect) {
  if (!dc || !m_pPainter || bar < 0 || bar >= m_nBarCount || ::IsRectEmpty(&rect)) return;
  const RECT area = m_rcArea;
  const float barWidth = m_fBarWidth, bodyWidth = m_fBodyWidth;
  const int level = m_nZoomLevel, first = m_nFirstBar;
  const DWORD style = m_pPainter->style;
  // The view centred on the bar at zoom level 8, drawn into the rectangle; then all as it was.
  m_bCentredView = 1;
  m_pPainter->style |= 0x8000000;
  m_rcArea = rect;
  SetZoomLevel(8);
  m_nFirstBar = std::clamp(bar - (m_nVisibleCount - 1) / 2, 0, std::max(0, m_nBarCount - 1));
  RecalcRange();
  Draw(dc, nullptr);
  const int x = GetBarX(bar);
  if (x >= 0) {
    CPen pen(PS_DOT, 1, RGB(255, 255, 0));
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(x, rect.top);
    dc->LineTo(x, rect.bottom);
    dc->SelectObject(old);
  }
  m_bCentredView = 0;
  m_pPainter->style = style;
  m_rcArea = area;
  m_nZoomLevel = level;
  m_fBarWidth = barWidth;
  m_fBodyWidth = bodyWidth;
  m_nFirstBar = first;
  RecalAxisScalePos();
  m_nFirstBar = first;
  RecalcRange();
}
