/*
 * Gives the figures of the intraday page their common geometry and painting. MoveTo and
 * SetTimeAxis lead to Layout, which derives the plot rectangle and the row count; from these and
 * the range m_dBottom..m_dTop, the mapping methods convert between points, values and pixels. Draw
 * paints background, grid with labels, clipped content, title and time axis in that order. An
 * attached indicator can take the place of the content, and its scale then stands in for the range
 * until the paint ends.
 */
#include "charts/trend/TrendFigure.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "charts/trend/CutStockTrend.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/PublicData.h"
#include "charts/kline/TechAnalysisObj.h"
#include "formula/Expression.h"
#include "formula/FormulaLine.h"
#include "formula/QvDataSource.h"
#include "mfc/GdiObject.h"

COLORREF TrendColour(int id, COLORREF fallback) { return PainterColorOr(id, fallback); }

CTrendFigure::CTrendFigure(LPCSTR name) {
  SetDisplayName(name);
  SetStyleBits(1);
}

CTrendFigure::~CTrendFigure() = default;

// ---- the attached indicator

namespace {

// NaN differs from both markers, so isfinite is what keeps it from reaching the pixel conversion.
bool IsIndicatorValue(double v) { return v != FORMULA_INVALID && v != FORMULA_LOWMARK && std::isfinite(v); }

// A reference line ("REFLINE") is drawn as levels, not as a curve through the points.
bool IsReferenceLine(const FormulaLine* line) { return (line->style & 0x80000000u) != 0; }

}  // namespace

// Takes ownership: the indicator held before is dropped, and null detaches it.
void CTrendFigure::AttachIndicator(CTechAnalysisObj* indicator) { m_pIndicator.reset(indicator); }

CString CTrendFigure::GetIndicatorName() const { return m_pIndicator ? m_pIndicator->m_Label.name : CString(); }

BOOL CTrendFigure::IndicatorOverPrices() const {
  CExpression* formula = m_pIndicator ? m_pIndicator->FindFormula() : nullptr;
  return formula && formula->HasStyle(8);
}

void CTrendFigure::ComputeIndicator(CQvDataSource* source) {
  if (!m_pIndicator || !source) return;
  const int bars = source->GetCount();
  // The output is sized before the evaluation; an empty source still resizes it to 0.
  m_pIndicator->ResizeData(bars);
  if (bars > 0) m_pIndicator->EvaluateOver(source, 0, bars, nullptr, nullptr);
}

// Looks at the shown points and adds the reference levels, so a level beyond the curves is still
// on the scale. When nothing valid is found it returns FALSE and leaves both outputs as the caller
// set them.
BOOL CTrendFigure::GetIndicatorRange(double* low, double* high) const {
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (int l = 0; m_pIndicator && l < m_pIndicator->GetLineCount(); ++l) {
    const FormulaLine* line = m_pIndicator->GetOutputLine(l);
    if (!line || !line->values || IsReferenceLine(line)) continue;
    const int end = std::min(line->count, m_nFirst + m_nShown);
    for (int i = std::max(0, m_nFirst); i < end; ++i) {
      const double v = line->values[i].value;
      if (!IsIndicatorValue(v)) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  if (m_pIndicator)
    for (double level : m_pIndicator->GetRefLines()) {
      lo = std::min(lo, level);
      hi = std::max(hi, level);
    }
  // The two start crossed at infinity, so they are still crossed only when no value or level was
  // seen.
  if (lo > hi) return FALSE;
  *low = lo;
  *high = hi;
  return TRUE;
}

// Scale converts formula values to the unit of the figure's range: over prices with unit 1000, a
// value of 12.34 is placed at 12340.
void CTrendFigure::DrawIndicatorLines(CDC* dc, double scale) {
  if (!m_pIndicator || m_dTop <= m_dBottom) return;
  const RECT& p = m_rcPlotArea;
  for (double level : m_pIndicator->GetRefLines()) {
    CPen pen(PS_DOT, 1, TrendColour(25, RGB(204, 204, 0)));
    CPen* old = dc->SelectObject(&pen);
    const int y = ValueY(level * scale);
    dc->MoveTo(p.left, y);
    dc->LineTo(p.right, y);
    dc->SelectObject(old);
  }
  std::vector<POINT> run;
  for (int l = 0; l < m_pIndicator->GetLineCount(); ++l) {
    const FormulaLine* line = m_pIndicator->GetOutputLine(l);
    if (!line || !line->values || IsReferenceLine(line)) continue;
    CPen pen(PS_SOLID, std::max(1, line->pen.penWidth), line->pen.color);
    CPen* old = dc->SelectObject(&pen);
    auto flush = [&]() {
      // Polyline needs two points, so a lone value between gaps is left out here.
      if (run.size() > 1) dc->Polyline(run.data(), (int)run.size());
      run.clear();
    };
    const int end = std::min(line->count, m_nFirst + m_nShown);
    for (int i = std::max(0, m_nFirst); i < end; ++i) {
      const double v = line->values[i].value;
      if (!IsIndicatorValue(v)) {
        flush();
        continue;
      }
      run.push_back(POINT{PointX(i), ValueY(v * scale)});
    }
    // Draws the last run while this line's pen is still selected, and empties it so that the next
    // line does not join on.
    flush();
    dc->SelectObject(old);
  }
}

// Returns the x after the last text. With draw FALSE it just measures, so starting from 0 gives
// the width. The helper reads x by reference, which is how each text begins where the one before
// ended.
int CTrendFigure::DrawIndicatorTitle(CDC* dc, int x, BOOL draw) {
  if (!m_pIndicator) return x;
  auto item = [&](const CString& text, COLORREF colour) {
    return draw ? DrawLegendText(dc, x, text, colour) : x + dc->GetTextExtent(text).cx;
  };
  const KLineLabelInfo& label = m_pIndicator->m_Label;
  x = item((label.displayName.IsEmpty() ? label.name : label.displayName) + label.paramText,
           TrendColour(8, RGB(255, 255, 0)));
  for (int l = 0; l < m_pIndicator->GetLineCount(); ++l) {
    const FormulaLine* line = m_pIndicator->GetOutputLine(l);
    if (!line || !line->values || IsReferenceLine(line) || line->count <= 0) continue;
    // Without a cursor inside the line, the last point is named.
    const int at = m_nCursor >= 0 && m_nCursor < line->count ? m_nCursor : line->count - 1;
    const double v = line->values[at].value;
    CString text;
    if (IsIndicatorValue(v))
      text.Format(" %s:%.2f", (LPCSTR)line->name, v);
    else
      text.Format(" %s:-", (LPCSTR)line->name);
    x = item(text, line->pen.color);
  }
  return x;
}

// A new capacity drops the shown window and shows the whole day again.
void CTrendFigure::SetCapacity(int n) {
  m_nCapacity = std::max(0, n);
  m_nFirst = 0;
  m_nShown = m_nCapacity;
}

// The count is limited with the first point already corrected: capacity 240 with first 230 and
// count 30 shows 10 points. With capacity 0 the count still becomes 1, which is why Draw tests the
// capacity itself.
void CTrendFigure::SetShownPoints(int first, int count) {
  m_nFirst = std::clamp(first, 0, std::max(0, m_nCapacity - 1));
  m_nShown = std::clamp(count, 1, std::max(1, m_nCapacity - m_nFirst));
}

int CTrendFigure::SetArea(RECT rect) { return MoveTo(&rect, nullptr); }

int CTrendFigure::MoveTo(const RECT* rect, CMoveNotifyTarget* notify) {
  const int moved = CQvDrawObj::MoveTo(rect, notify);
  // Must follow the base call, because Layout reads the area it has just set.
  Layout();
  return moved;
}

void CTrendFigure::SetTimeAxis(BOOL on) {
  if (m_bTimeAxis == on) return;
  m_bTimeAxis = on;
  Layout();
}

void CTrendFigure::Layout() {
  RECT area;
  GetArea(&area);
  m_rcPlotArea = RECT{area.left + m_nLeftScale, area.top + (m_bTitleShown ? TREND_TITLE_HEIGHT : 0), area.right - m_nRightScale,
                      area.bottom - (m_bTimeAxis ? TREND_AXIS_HEIGHT : 0)};
  // An area smaller than its margins gives an empty plot, not one with its sides swapped.
  if (m_rcPlotArea.right < m_rcPlotArea.left) m_rcPlotArea.right = m_rcPlotArea.left;
  if (m_rcPlotArea.bottom < m_rcPlotArea.top) m_rcPlotArea.bottom = m_rcPlotArea.top;
  int rows = (m_rcPlotArea.bottom - m_rcPlotArea.top) / TREND_ROW_HEIGHT;
  // An even number lets a grid line fall on the middle: 7 rows become 6.
  if (EvenRows() && rows % 2) rows -= 1;
  m_nValueRows = std::max(0, rows);
  // Comes last, since the sub-figures place their top from the row count set above.
  OnRowsChanged();
}

// Spreads the shown points so that the first lies on the left edge and the last on right - 1. With
// left 50, right 290 and 240 points, the step is one pixel and the last is at 289. Returns -1
// outside the window; a single point is handled apart because it would divide by zero.
int CTrendFigure::PointX(int index) const {
  if (index < m_nFirst || index >= m_nFirst + m_nShown || m_nShown <= 0) return -1;
  const int width = m_rcPlotArea.right - m_rcPlotArea.left - 1;
  if (m_nShown == 1) return m_rcPlotArea.left;
  return m_rcPlotArea.left + (int)((long long)(index - m_nFirst) * width / (m_nShown - 1));
}

int CTrendFigure::PointAtX(int x) const {
  if (x < m_rcPlotArea.left || x >= m_rcPlotArea.right || m_nShown <= 0) return -1;
  const int width = m_rcPlotArea.right - m_rcPlotArea.left - 1;
  if (width <= 0 || m_nShown == 1) return m_nFirst;
  // Half the width is added to round to the nearest point: with width 100 and 11 points, 10 pixels
  // apart, x 14 past the left gives point 1 and x 15 gives point 2.
  const int i = (int)(((long long)(x - m_rcPlotArea.left) * (m_nShown - 1) + width / 2) / width);
  return m_nFirst + std::clamp(i, 0, m_nShown - 1);
}

int CTrendFigure::ValueY(double value) const {
  const int h = m_rcPlotArea.bottom - m_rcPlotArea.top;
  if (m_dTop <= m_dBottom) return m_rcPlotArea.bottom - 1;
  const double y = (value - m_dBottom) * h / (m_dTop - m_dBottom);
  // Clamping before the cast keeps a far value from overflowing an int. Values below the range end
  // at the plot's bottom, and m_dTop or more at top - 1, both one pixel outside, where Draw's
  // clipping cuts them off.
  return m_rcPlotArea.bottom - 1 - (int)std::clamp(y, -1.0, (double)h);
}

// The inverse of ValueY but without its clamp: a y outside the plot gives a value outside the
// range.
double CTrendFigure::ValueAtY(int y) const {
  const int h = m_rcPlotArea.bottom - m_rcPlotArea.top;
  if (h <= 0) return m_dBottom;
  return m_dBottom + (double)(m_rcPlotArea.bottom - 1 - y) * (m_dTop - m_dBottom) / h;
}

// May return null, in which case callers keep the font already selected.
CFont* CTrendFigure::LabelFont() const {
  CPublicData* settings = GetPublicData();
  CFontItem* item = settings->GetFontItem(2003);
  if (!item) item = settings->GetFontMember(2003);
  return item ? item->font : nullptr;
}

// Measures in a memory device context, so a width can be had outside painting. Returns 0 when
// there is no screen context.
int CTrendFigure::LabelWidth(LPCSTR text) const {
  HDC screen = ::GetDC(nullptr);
  if (!screen) return 0;
  int width = 0;
  {
    CDC dc;
    dc.Attach(::CreateCompatibleDC(screen));
    CFont* font = LabelFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    width = dc.GetTextExtent(text, (int)strlen(text)).cx;
    // The font goes back before the context is deleted; Detach then keeps the CDC from deleting it
    // again.
    if (old) dc.SelectObject(old);
    ::DeleteDC(dc.Detach());
  }
  ::ReleaseDC(nullptr, screen);
  return width;
}

void CTrendFigure::ScaleTexts(double value, CString& left, CString& right, COLORREF& colour) const {
  left.Format("%.0f", value);
  // An empty right text tells DrawGrid to leave the right band blank.
  right.Empty();
  colour = TrendColour(25, RGB(204, 204, 0));
}

void CTrendFigure::DrawGrid(CDC* dc) {
  const RECT& p = m_rcPlotArea;
  // Spare rows count twice, once above and once below the value rows.
  const int rows = m_nValueRows + 2 * SpareRows();
  CPen grid(PS_DOT, 1, TrendColour(19, RGB(128, 0, 0)));
  CPen middle(PS_SOLID, 1, TrendColour(31, RGB(128, 0, 0)));
  CPen* old = dc->SelectObject(&grid);
  dc->SetBkMode(TRANSPARENT);
  if (rows > 0) {
    for (int k = 1; k < rows; ++k) {
      const int y = p.bottom - 1 - (int)((long long)(p.bottom - p.top) * k / rows);
      const BOOL centre = SpareRows() && k == rows / 2;
      dc->SelectObject(centre ? &middle : &grid);
      dc->MoveTo(p.left, y);
      dc->LineTo(p.right, y);
    }
  }
  // The half hours of the day.
  dc->SelectObject(&grid);
  const int step = m_pPage ? m_pPage->GetAxisStep() : 30;
  // Starts one step in and stops before the last point, as the frame marks both edges. The test on
  // step prevents an endless loop.
  for (int i = m_nFirst + step; step > 0 && i < m_nFirst + m_nShown - 1; i += step) {
    const int x = PointX(i);
    if (x <= p.left) continue;
    dc->MoveTo(x, p.top);
    dc->LineTo(x, p.bottom);
  }
  CPen frame(PS_SOLID, 1, TrendColour(21, RGB(128, 0, 0)));
  dc->SelectObject(&frame);
  RECT area;
  GetArea(&area);
  dc->MoveTo(p.left - 1, area.top);
  dc->LineTo(p.left - 1, p.bottom);
  dc->LineTo(p.right, p.bottom);
  // LineTo leaves out its end point, so going to area.top - 1 includes the top row.
  dc->LineTo(p.right, area.top - 1);
  dc->MoveTo(area.left, area.top);
  dc->LineTo(area.right, area.top);
  dc->SelectObject(old);
  // Scale labels on the grid lines, clear of the title strip.
  CFont* font = LabelFont();
  CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
  const int textHeight = dc->GetTextExtent("0", 1).cy;
  // Larger than a real y, so the first label passes the spacing test.
  int lastY = 1 << 30;
  const RECT leftBand{area.left, area.top, p.left, area.bottom}, rightBand{p.right, area.top, area.right, area.bottom};
  const BOOL labelsShown = dc->RectVisible(&leftBand) || dc->RectVisible(&rightBand);
  for (int k = 0; labelsShown && rows > 0 && k <= rows; ++k) {
    // The lowest label is lifted to stay inside the figure: the figure below would draw over it.
    const int y = std::min(p.bottom - 1 - (int)((long long)(p.bottom - p.top) * k / rows), (int)area.bottom - 1 - textHeight / 2);
    if (y - textHeight / 2 < p.top - 2 || lastY - y < textHeight) continue;
    if (k == 0 && rows > 2 && SpareRows()) continue;
    // Uses the same share k / rows as the grid line, so that label and line agree.
    const double value = m_dBottom + (m_dTop - m_dBottom) * k / rows;
    CString left, right;
    COLORREF colour;
    if (m_bIndicatorScale) {
      left.Format(std::fabs(value) >= 10000 ? "%.0f" : "%.2f", value);
      right.Empty();
      colour = TrendColour(25, RGB(204, 204, 0));
    } else {
      ScaleTexts(value, left, right, colour);
    }
    dc->SetTextColor(colour);
    // Labels outside what is being painted again are not laid out at all.
    // (Glyphs may reach past their box: the whole row of the band is tested.)
    RECT l{area.left, y - textHeight / 2, p.left - 3, y + textHeight / 2 + 1};
    const RECT leftRow{area.left, l.top - textHeight, p.left, l.bottom + textHeight};
    if (dc->RectVisible(&leftRow)) dc->DrawText(left, &l, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    RECT r{p.right + 3, y - textHeight / 2, area.right, y + textHeight / 2 + 1};
    const RECT rightRow{p.right, r.top - textHeight, area.right, r.bottom + textHeight};
    if (!right.IsEmpty() && r.left < r.right && dc->RectVisible(&rightRow)) dc->DrawText(right, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    // Also set when the label was outside the repainted part, so a partial paint picks the same
    // labels as a full one.
    lastY = y;
  }
  if (oldFont) dc->SelectObject(oldFont);
}

void CTrendFigure::DrawTimeAxis(CDC* dc) {
  if (!m_bTimeAxis || !m_pPage) return;
  const RECT& p = m_rcPlotArea;
  RECT area;
  GetArea(&area);
  CFont* font = LabelFont();
  CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
  dc->SetTextColor(TrendColour(15, RGB(255, 255, 255)));
  dc->SetBkMode(TRANSPARENT);
  const RECT axis{area.left, p.bottom, area.right, area.bottom};
  // At least 1, or the loop below would not end.
  const int step = std::max(1, m_pPage->GetAxisStep());
  int lastRight = -100000;
  if (!dc->RectVisible(&axis)) {
    if (oldFont) dc->SelectObject(oldFont);
    return;
  }
  for (int i = m_nFirst; i < m_nFirst + m_nShown; i += step) {
    const CString text = m_pPage->GetTimeText(i, 2);
    if (text.IsEmpty()) continue;
    const int width = dc->GetTextExtent(text).cx;
    int x = PointX(i) - width / 2;
    // Labels are centred on their point, but those at the ends are pushed back inside the plot.
    x = std::clamp(x, (int)p.left, (int)p.right - width);
    // Keeps 6 pixels between labels: after one ending at 100, a label starting at 105 is dropped
    // and one at 106 is drawn.
    if (x < lastRight + 6) continue;
    dc->TextOut(x, p.bottom + 2, text, text.GetLength());
    lastRight = x + width;
  }
  if (oldFont) dc->SelectObject(oldFont);
}

void CTrendFigure::DrawValueLine(CDC* dc, const int* values, const MinutePoint* points, int count,
                                 const ColorSetting* colour, int width) {
  if ((!values && !points) || count <= 0 || m_dTop <= m_dBottom) return;
  // A negative style in the colour item means a solid pen, and the wider of the two widths wins.
  CPen pen(colour && colour->penStyle >= 0 ? colour->penStyle : PS_SOLID, std::max(width, colour ? colour->penWidth : 1),
           colour ? colour->color : RGB(255, 255, 255));
  CPen* old = dc->SelectObject(&pen);
  const int end = std::min(count, m_nFirst + m_nShown);
  // Runs of valid values as one polyline each.
  std::vector<POINT> run;
  run.reserve((size_t)std::max(0, end - m_nFirst) + 1);
  auto flush = [&]() {
    // Polyline needs two points, so a lone minute gets a second one a pixel to the right and stays
    // visible.
    if (run.size() == 1) run.push_back(POINT{run[0].x + 1, run[0].y});
    if (run.size() > 1) dc->Polyline(run.data(), (int)run.size());
    run.clear();
  };
  for (int i = m_nFirst; i < end; ++i) {
    // The packed point's value is read as a value: a reference to it would be misaligned.
    const int v = values ? values[i] : (int)points[i].Value;
    if (v == TREND_INVALID) {
      flush();
      continue;
    }
    run.push_back(POINT{PointX(i), ValueY(v)});
  }
  flush();
  dc->SelectObject(old);
}

void CTrendFigure::DrawTitleLine(CDC* dc) {
  DrawLegendText(dc, m_rcPlotArea.left + 2, GetDisplayName(), TrendColour(8, RGB(255, 255, 0)));
}

// Returns the x right after the text, so that callers can set the next piece beside it.
int CTrendFigure::DrawLegendText(CDC* dc, int x, LPCSTR text, COLORREF colour) {
  RECT area;
  GetArea(&area);
  dc->SetTextColor(colour);
  dc->SetBkMode(TRANSPARENT);
  const int len = (int)strlen(text);
  dc->TextOut(x, area.top + 3, text, len);
  return x + dc->GetTextExtent(text, len).cx;
}

void CTrendFigure::Draw(CDC* dc, const RECT*) {
  if (!dc || !IsShown()) return;
  RECT area;
  GetArea(&area);
  dc->FillSolidRect(&area, TrendColour(4, RGB(0, 0, 0)));
  if (!m_nEnabled || m_nCapacity <= 0) return;
  if (m_pPage && m_pPage->ShowsNoDayData()) {
    DrawNoData(dc, area);
    return;
  }
  // A formula drawn in place of the figure's lines brings its own scale for this paint; one drawn
  // over the prices keeps the price scale.
  const BOOL overPrices = m_pIndicator && IndicatorOverPrices() && m_pPage &&
                          static_cast<const CTrendFigure*>(m_pPage->GetPriceFigure()) == this;
  const BOOL replaced = m_pIndicator && !overPrices && !m_bPlain;
  // Kept because the indicator's scale overwrites the range for this paint.
  const double top = m_dTop, bottom = m_dBottom;
  if (replaced) {
    double low = 0, high = 1;
    // A flat indicator needs some height: a constant 500 gives 500 to 505, and the margin makes it
    // 499.75 to 505.25. Without valid values the defaults 0 and 1 stay.
    if (GetIndicatorRange(&low, &high) && high <= low) high = low + std::max(1.0, std::fabs(low) * 0.01);
    const double margin = (high - low) * 0.05;
    m_dBottom = low - margin;
    m_dTop = high + margin;
    m_bIndicatorScale = TRUE;
  }
  DrawGrid(dc);
  CFont* font = LabelFont();
  CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
  // Lines stay inside the plot.
  dc->SaveDC();
  dc->IntersectClipRect(&m_rcPlotArea);
  if (!replaced) DrawContent(dc);
  if (m_pIndicator && !m_bPlain) {
    int unit = 1000, decimals = 2;
    // The page is known to exist here, as overPrices requires it.
    if (overPrices) m_pPage->GetPriceFormat(&unit, &decimals);
    DrawIndicatorLines(dc, overPrices ? std::max(1, unit) : 1.0);
  }
  // Lifts the plot's clipping, without which the title and time axis would be cut away.
  dc->RestoreDC(-1);
  // The title stays in its band: a cursor move repaints the band alone.
  const RECT title{area.left, area.top, area.right, m_rcPlotArea.top};
  if (m_bTitleShown && dc->RectVisible(&title)) {
    dc->SaveDC();
    dc->IntersectClipRect(&title);
    if (replaced) {
      DrawIndicatorTitle(dc, m_rcPlotArea.left + 2);
    } else {
      DrawTitleLine(dc);
      // The formula over the prices is named after the page's legend, at the band's right end.
      if (overPrices && !m_bPlain) {
        // A first pass measures the title, and the second draws it ending 4 pixels before the
        // plot's right edge, but not left of the plot.
        const int width = DrawIndicatorTitle(dc, 0, FALSE);
        DrawIndicatorTitle(dc, std::max((int)m_rcPlotArea.left + 2, (int)m_rcPlotArea.right - width - 4));
      }
    }
    dc->RestoreDC(-1);
  }
  DrawTimeAxis(dc);
  if (oldFont) dc->SelectObject(oldFont);
  // Between paints the range has to describe the figure's own data again, since ValueY, ValueAtY
  // and later range updates rely on it.
  if (replaced) {
    m_dTop = top;
    m_dBottom = bottom;
    m_bIndicatorScale = FALSE;
  }
}

// The flag makes Draw leave out the indicator and show the figure's own content and scale; it is
// cleared again for normal paints.
void CTrendFigure::DrawPlain(CDC* dc, CWnd*) {
  m_bPlain = TRUE;
  Draw(dc, nullptr);
  m_bPlain = FALSE;
}

void CTrendFigure::DrawNoData(CDC* dc, const RECT& area) {
  // The price figure names the pane and its stock as with data and says why it is empty; the
  // figures under it stay blank.
  if (!m_pPage || static_cast<const CTrendFigure*>(m_pPage->GetPriceFigure()) != this) return;
  CFont* font = LabelFont();
  CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
  DrawTitleLine(dc);
  RECT text = area;
  // In an area lower than the title strip the text box becomes empty instead of inverted.
  text.top = std::min(area.bottom, area.top + TREND_TITLE_HEIGHT);
  dc->SetTextColor(TrendColour(8, RGB(255, 255, 0)));
  dc->SetBkMode(TRANSPARENT);
  dc->DrawText("无数据", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (oldFont) dc->SelectObject(oldFont);
}

void CTrendFigure::DrawPane(CDC* dc, const RECT&) {
  Draw(dc, nullptr);
  // The cursor lines cross several figures, so they wait for the last painted one; a figure
  // painted later would fill over them.
  if (m_pPage && m_pPage->IsLastPaintedFigure(this)) m_pPage->DrawCursorLines(dc);
}
