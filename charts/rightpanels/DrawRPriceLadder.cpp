/*
 * Sums traded volume by price and paints it as horizontal bars on both sides of a middle line,
 * sells to the right and buys to the left. Answers and pushes reach OnCommData, which turns them
 * into ticks; TakeTicks sorts each into a side and PlaceLevel adds it to m_levels, kept from the
 * highest price down. AfterDataChange then finds the largest volume and the price range and asks
 * for a repaint. Draw derives the scale from these and records where each level was painted, which
 * mouse and key selection later rely on.
 */
#include "charts/rightpanels/DrawRPriceLadder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "foundation/NumberConvert.h"

#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/RequesterIds.h"
#include "charts/rightpanels/DrawRStockInfo.h"
#include "charts/rightpanels/DrawRTable.h"
#include "charts/rightpanels/PanelRecords.h"
#include "companions/RecvSend/CommNotice.h"
#include "market/Packets.h"
#include "formula/ColorSetting.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "mfc/DC.h"
#include "mfc/GdiObject.h"

namespace {

constexpr int kMinPlotHeight = 54;
constexpr int kMinPlotWidth = 72;
constexpr int kOutside = 9;  // the grid reaches this far past the plot

// Zero or a negative n gives 1; 9 is the largest n whose power still fits an int.
int Pow10(int n) {
  int p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

void DrawText(CDC* dc, const CString& text, RECT rect, UINT format, COLORREF colour) {
  dc->SetTextColor(colour);
  dc->DrawText(text, &rect, format | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace

CDrawRPriceLadder::CDrawRPriceLadder(const RECT* area, int left, int top, int right, int bottom) : CQvDrawObj(area) {
  m_margins = RECT{left, top, right, bottom};
  FitPlot();
  if (!GetPublicData()->TestStyleBits(0x1)) m_nStyle &= ~0x400;
  CStockInfo none;
  // The qualified call runs the base version alone, so no units or decimals are looked up for the
  // empty code.
  CQvDrawObj::SetStock(&none);
  SetDisplayName("[个股-右小图价]");
}

// ---- the stock and the data

void CDrawRPriceLadder::SetStock(CStockInfo* stock) {
  if (!stock) return;
  CQvDrawObj::SetStock(stock);
  // Units are held at 1 or more because the label, header and scale code divides by them.
  m_nPriceUnit = std::max(1, GetPriceUnitOfCode(&stock->m_code));
  m_nDecimals = GetDisplayDecimals(&stock->m_code);
  m_nVolumeUnit = std::max(1, GetHandSize(&stock->m_code));
  if (MarketCategory(stock->m_code.wMarketType) == 0x2000)
    m_nStyle &= ~0x400;
  else
    m_nStyle |= 0x400;
}

// Empties the levels but leaves m_dwLastCumVolume alone; a caller that starts a day afresh must
// zero it as well, or the first tick is counted only from the old total.
void CDrawRPriceLadder::Clear(BOOL notify) {
  const BOOL had = !m_levels.empty();
  m_levels.clear();
  m_levels.reserve(100);
  if (had && notify) RedrawSelf();
}

void CDrawRPriceLadder::RedrawSelf() {
  m_rcPrev = m_rcArea;
  if (m_pHost) m_pHost->RedrawObject(this);
}

// Adds a trade to its price, creating the level if needed, so prices stay unique and in falling
// order. Side -1 is a sell, 1 a buy and 0 goes half to each: a volume of 300 adds 150 to both
// sums.
void CDrawRPriceLadder::PlaceLevel(int price, int volume, int side) {
  // Highest price first: the first level not above the price is its place.
  auto at = std::lower_bound(m_levels.begin(), m_levels.end(), price,
                             [](const PriceLevel& level, int p) { return level.nPrice > p; });
  if (at == m_levels.end() || at->nPrice != price) at = m_levels.insert(at, PriceLevel{price, 0, 0});
  // The sums saturate: a station's volumes can add up beyond the int range.
  const double share = side == 0 ? volume / 2 : volume;
  if (side <= 0) at->nSellVolume = TruncateToInt(at->nSellVolume + share);
  if (side >= 0) at->nBuyVolume = TruncateToInt(at->nBuyVolume + share);
}

// Sorts ticks into levels. With fullDay the ticks replace what is held; otherwise they continue
// from the last cumulative volume seen. A reference of 0 means the stock's previous close.
void CDrawRPriceLadder::TakeTicks(const TickItem* ticks, int count, BOOL fullDay, int reference) {
  if (count <= 0 || !m_pStock) return;
  m_nPriceUnit = std::max(1, GetPriceUnitOfCode(&m_pStock->m_code));
  m_nDecimals = GetDisplayDecimals(&m_pStock->m_code);
  m_nRefPrice = reference ? reference : m_pStock->m_nPrevClose;
  if (fullDay) {
    m_dwLastCumVolume = 0;
    Clear(FALSE);
  }
  // Hong Kong ticks carry their own volume; the others the day's volume so far.
  const BOOL own = MarketCategory(m_pStock->m_code.wMarketType) == 0x2000;
  for (int i = 0; i < count; ++i) {
    TickItem t;
    memcpy(&t, ticks + i, sizeof t);
    if (t.dwVolume == 0) continue;
    // Totals of 1000 and then 1300 make a trade of 300. The same tick received again gives 0 and
    // is skipped, whereas a volume that is the tick's own counts in full each time.
    const long long v = own ? (long long)t.dwVolume : (long long)t.dwVolume - (long long)m_dwLastCumVolume;
    // Stored before the test below, so a total that drops becomes the new base for the ticks after
    // it.
    m_dwLastCumVolume = t.dwVolume;
    if (v <= 0) continue;
    const int volume = (int)std::min<long long>(v, 0x7FFFFFFF);
    int side;
    // The bid is tested first, so a trade where bid and ask are equal counts as a sell. Between
    // the two the nearer one decides: price 1002 with bid 1000 and ask 1003 is a buy, and an exact
    // middle is split.
    if (t.nPrice == t.nBuyPrice)
      side = -1;
    else if (t.nPrice == t.nSellPrice)
      side = 1;
    else {
      const long long toBid = std::llabs((long long)t.nPrice - t.nBuyPrice);
      const long long toAsk = std::llabs((long long)t.nPrice - t.nSellPrice);
      side = toBid == toAsk ? 0 : toBid < toAsk ? -1 : 1;
    }
    PlaceLevel(t.nPrice, volume, side);
  }
  AfterDataChange();
}

// The smallest half range of the price scale, in raw price units. With unit 1000 and 2 decimals
// one displayed tick is 10, so 10 rows give 5 * 10 = 50. It uses the row count of the latest grid.
int CDrawRPriceLadder::PriceStep() const {
  // One price tick per half row count at least, so a one-price day still has a scale.
  const int half = m_nRowCount / 2;
  if (m_nDecimals < 1) return half;
  const int top = TruncateToInt(m_nRefPrice + (double)m_nPriceUnit / Pow10(m_nDecimals) * half + 0.5);
  return TruncateToInt((double)top - m_nRefPrice);
}

// Must run after m_levels changes: bar lengths are fractions of m_nMaxVolume, and the scale
// reaches equally far above and below the reference price, by the distance of the farthest level.
void CDrawRPriceLadder::AfterDataChange() {
  m_nMaxVolume = 0;
  long long range = 0;
  for (const PriceLevel& level : m_levels) {
    m_nMaxVolume = std::max({m_nMaxVolume, level.nSellVolume, level.nBuyVolume});
    range = std::max(range, std::llabs((long long)level.nPrice - m_nRefPrice));
  }
  // The cap keeps even twice the half range within an int.
  m_nHalfRange = (int)std::min<long long>(std::max<long long>(range, PriceStep()), 0x3FFFFFFF);
  RebuildGrid();
  RedrawSelf();
}

// ---- the grid

void CDrawRPriceLadder::FitPlot() {
  m_rcPlot = RECT{m_rcArea.left + m_margins.left, m_rcArea.top + m_margins.top, m_rcArea.right - m_margins.right,
                  m_rcArea.bottom - m_margins.bottom};
  // Margins wider than the area leave an empty plot instead of a negative width or height, which
  // RebuildGrid would divide into negative counts.
  if (m_rcPlot.right < m_rcPlot.left) m_rcPlot.right = m_rcPlot.left;
  if (m_rcPlot.bottom < m_rcPlot.top) m_rcPlot.bottom = m_rcPlot.top;
}

// On each axis either the count or the spacing is the given value, and the other is derived by
// whole division. The line positions are then spread over the full plot, so the remainder of that
// division leaves no gap at the end.
void CDrawRPriceLadder::RebuildGrid() {
  const int width = m_rcPlot.right - m_rcPlot.left, height = m_rcPlot.bottom - m_rcPlot.top;
  if (m_bColumnCountFixed)
    m_nColumnSpacing = m_nColumnCount > 0 ? width / m_nColumnCount : 0;
  else
    m_nColumnCount = m_nColumnSpacing > 0 ? width / m_nColumnSpacing : 0;
  if (m_bRowCountFixed)
    m_nRowSpacing = m_nRowCount > 0 ? height / m_nRowCount : 0;
  else
    m_nRowCount = m_nRowSpacing > 0 ? height / m_nRowSpacing : 0;
  m_columnLineXs.clear();
  m_rowLineYs.clear();
  if (m_nColumnCount > 0) {
    float x = (float)m_rcPlot.left;
    const float step = (float)width / (float)m_nColumnCount;
    // Stepping in fractions and rounding each line spreads the remainder: width 100 in 3 columns
    // gives offsets 0, 33, 67 and 100. The last line is set to the edge itself, so rounding drift
    // can't move it.
    for (int i = 0; i <= m_nColumnCount; ++i, x += step)
      m_columnLineXs.push_back(i == m_nColumnCount ? m_rcPlot.right : (int)(x + 0.5f));
  }
  if (m_nRowCount > 0) {
    // Rows are built from the bottom up, so index 0 is the lowest price; DrawPriceLabels and
    // DrawBars count on this order.
    float y = (float)m_rcPlot.bottom;
    const float step = (float)height / (float)m_nRowCount;
    for (int i = 0; i <= m_nRowCount; ++i, y -= step) m_rowLineYs.push_back(i == m_nRowCount ? m_rcPlot.top : (int)(y + 0.5f));
  }
}

// Without fixed, the count is only a starting point, because RebuildGrid derives it again from the
// spacing: 30 rows in a height of 100 give spacing 3 and so 33 rows.
void CDrawRPriceLadder::SetRowCount(int rows, BOOL fixed) {
  m_nRowCount = rows;
  m_nRowSpacing = rows > 0 ? (m_rcPlot.bottom - m_rcPlot.top) / rows : 0;
  m_bRowCountFixed = fixed;
  RebuildGrid();
}

void CDrawRPriceLadder::SetRowSpacing(int spacing) {
  m_nRowSpacing = spacing;
  m_bRowCountFixed = FALSE;
  RebuildGrid();
}

void CDrawRPriceLadder::SetColumnSpacing(int spacing) {
  m_nColumnSpacing = spacing;
  m_bColumnCountFixed = FALSE;
  RebuildGrid();
}

void CDrawRPriceLadder::SetColumnCount(int columns, BOOL fixed) {
  m_nColumnCount = columns;
  m_nColumnSpacing = columns > 0 ? (m_rcPlot.right - m_rcPlot.left) / columns : 0;
  m_bColumnCountFixed = fixed;
  RebuildGrid();
}

int CDrawRPriceLadder::MoveTo(const RECT* rect, CMoveNotifyTarget* notify) {
  if (!CQvDrawObj::MoveTo(rect, notify)) return 0;
  // The plot must follow the new area before the grid is rebuilt, as the line positions are taken
  // from it.
  FitPlot();
  m_rcPrev = m_rcArea;
  RebuildGrid();
  return 1;
}

// ---- drawing

CString CDrawRPriceLadder::PriceText(int value, int unit, int decimals) {
  CString text;
  if (unit < 1) unit = 1;
  if (decimals <= 0) {
    text.Format("%ld", (long)(value / unit));
    return text;
  }
  const int scale = Pow10(decimals);
  // The remainder is taken from the absolute value, so a negative price gets no second minus sign
  // after the point.
  long long fraction = std::llabs((long long)value) % unit;
  // Scales the remainder to the shown decimals and cuts, without rounding. Value 12345 with unit
  // 1000 and 2 decimals has remainder 345, divided by 10 to 34, giving "12.34"; value 123 with
  // unit 10 has 3, multiplied by 10 to 30, giving "12.30".
  fraction = unit < scale ? fraction * (scale / unit) : fraction / (unit / scale);
  text.Format("%d.%0*lld", value / unit, decimals, fraction);
  return text;
}

void CDrawRPriceLadder::Draw(CDC* dc, const RECT* clip) {
  if (!dc) return;
  dc->SetBkMode(TRANSPARENT);
  // The background is filled before the check for levels, so in this style a ladder that has
  // become empty also erases its old bars.
  if (m_nStyle & LADDER_COMPACT) {
    // Never smaller than a few rows and columns.
    m_rcPlot.bottom = std::max<int>(m_rcPlot.bottom, m_rcPlot.top + kMinPlotHeight);
    m_rcPlot.right = std::max<int>(m_rcPlot.right, m_rcPlot.left + kMinPlotWidth);
    m_rcArea.bottom = std::max<int>(m_rcArea.bottom, m_rcPlot.bottom + m_margins.bottom);
    m_rcArea.right = std::max<int>(m_rcArea.right, m_rcPlot.right + m_margins.right);
    if (m_pHost)
      m_pHost->FillBackground(dc, m_rcArea);
    else
      dc->FillSolidRect(&m_rcArea, *PanelColour(PANEL_BACKGROUND));
  }
  if (m_levels.empty()) {
    m_nStyle |= LADDER_EMPTY;
    return;
  }
  m_nStyle &= ~LADDER_EMPTY;
  RECT meet;
  if (clip && !IntersectRect(&meet, clip, &m_rcArea)) return;
  if (m_nStyle & LADDER_FRAMED) {
    m_rcPlot.bottom = std::max<int>(m_rcPlot.bottom, m_rcPlot.top + kMinPlotHeight);
    m_rcPlot.right = std::max<int>(m_rcPlot.right, m_rcPlot.left + kMinPlotWidth);
    dc->FillSolidRect(&m_rcArea, *PanelColour(PANEL_BACKGROUND));
    CPen frame(PS_SOLID, 2, *PanelColour(PANEL_FRAME));
    CPen* old = dc->SelectObject(&frame);
    CBrush* oldBrush = static_cast<CBrush*>(dc->SelectStockObject(NULL_BRUSH));
    dc->Rectangle(&m_rcArea);
    dc->SelectObject(oldBrush);
    dc->SelectObject(old);
  }
  // Each paint starts again from the preferred spacing, dropping the fixed counts the previous
  // paint may have set, so the grid follows a changed size.
  m_nRowSpacing = 18, m_nColumnSpacing = 36;
  m_bRowCountFixed = m_bColumnCountFixed = FALSE;
  RebuildGrid();
  // A plot too small for one row or column stops here; the code below divides by both counts and
  // indexes the line lists.
  if (m_nRowCount <= 0 || m_nColumnCount <= 0 || m_rowLineYs.empty() || m_columnLineXs.empty()) return;
  // A middle row line and a middle column line.
  if (m_nRowCount % 2) SetRowCount(m_nRowCount + 1, TRUE);
  if (m_nColumnCount % 2) SetColumnCount(m_nColumnCount + 1, TRUE);
  m_rcPrev = m_rcArea;
  const double minimum = (double)m_nPriceUnit / Pow10(m_nDecimals);
  // The rows share the full range, but none covers less than one displayed tick. A half range of
  // 120 over 12 rows gives 20 a row, so reference 10000 puts the top at 10120 and the bottom at
  // 9880.
  m_dRowPriceStep = std::max(2.0 * m_nHalfRange / m_nRowCount, minimum);
  m_nTopPrice = TruncateToInt(m_nRefPrice + (m_nRowCount / 2) * m_dRowPriceStep + 0.5);
  m_nBottomPrice = TruncateToInt(m_nRefPrice - (m_nRowCount / 2) * m_dRowPriceStep + 0.5);
  // A 140th of the plot height, raised to the next of 1, 2, 3, 5 or 7: height 560 gives 4 and so
  // 5. Values above 7 stay as they are.
  int bar = std::max(1, (int)(m_rcPlot.bottom - m_rcPlot.top) / 140);
  for (int step : {1, 2, 3, 5, 7})
    if (bar <= step) {
      bar = step;
      break;
    }
  m_nBarHeight = bar;
  m_dColumnVolumeStep = 2.0 * m_nMaxVolume / m_nColumnCount;
  // The order matters: DrawPriceLabels sets the row prices from which DrawBars places its bars,
  // and DrawBars sets the level positions and last index that DrawSelection needs. The bars also
  // have to lie over the grid.
  DrawGrid(dc);
  DrawPriceLabels(dc);
  DrawVolumeLabels(dc);
  DrawBars(dc);
  DrawSelection(dc);
  DrawHeader(dc);
}

void CDrawRPriceLadder::DrawGrid(CDC* dc) {
  const COLORREF colour = *PanelColour(PANEL_GRID);
  CPen solid(PS_SOLID, m_nPenWidth, colour);
  CPen dotted(PS_DOT, 1, colour);
  CPen* old = dc->SelectObject(&solid);
  for (int y : m_rowLineYs) dc->MoveTo(m_rcPlot.left, y), dc->LineTo(m_rcPlot.right, y);
  for (int y : {m_rcPlot.top - kOutside, m_rcPlot.bottom + kOutside}) dc->MoveTo(m_rcPlot.left, y), dc->LineTo(m_rcPlot.right, y);
  const int middle = m_nColumnCount / 2;
  for (int i = 0; i <= m_nColumnCount; ++i) {
    dc->SelectObject(i % 2 == 0 || i == middle ? &solid : &dotted);
    const int x = m_columnLineXs[i];
    dc->MoveTo(x, m_rcPlot.top - kOutside), dc->LineTo(x, m_rcPlot.bottom + kOutside);
  }
  dc->SelectObject(&solid);
  // One more line on each side of the middle thickens the axis where sells and buys meet.
  for (int dx : {-m_nPenWidth, m_nPenWidth}) {
    const int x = m_columnLineXs[middle] + dx;
    dc->MoveTo(x, m_rcPlot.top - kOutside), dc->LineTo(x, m_rcPlot.bottom + kOutside);
  }
  // The old pen goes back before the local pens are destroyed, since a GDI pen should not be
  // deleted while selected.
  dc->SelectObject(old);
}

void CDrawRPriceLadder::DrawPriceLabels(CDC* dc) {
  m_rowPrices.assign(m_nRowCount + 1, 0);
  const int middle = m_nRowCount / 2;
  double e = m_nRefPrice - m_nRowCount * m_dRowPriceStep * 0.5;
  const TEXTMETRIC metrics = [&] {
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    return tm;
  }();
  for (int i = 0; i <= m_nRowCount; ++i, e += m_dRowPriceStep) {
    const int value = TruncateToInt(e + 0.5);
    // Stored before negative prices are skipped: such a row shows no label, yet DrawBars still
    // needs the bottom row's price.
    m_rowPrices[i] = value;
    if (value / m_nPriceUnit < 0 || value < 0) continue;
    const int item = i < middle ? PANEL_DOWN : i == middle ? PANEL_LEVEL : PANEL_UP;
    const int y = m_rowLineYs[i];
    const RECT rect{m_rcArea.left, y - metrics.tmHeight / 2 - 1, m_rcPlot.left - (m_nDecimals > 0 ? 3 : 2),
                    y + metrics.tmHeight / 2 + 1};
    DrawText(dc, PriceText(value, m_nPriceUnit, m_nDecimals), rect, DT_RIGHT | DT_VCENTER, *PanelColour(item));
  }
}

void CDrawRPriceLadder::DrawVolumeLabels(CDC* dc) {
  const int middle = m_nColumnCount / 2;
  for (int i = 0; i <= m_nColumnCount; i += 2) {
    const double x = i == 0 || i == m_nColumnCount ? (double)m_nMaxVolume / m_nVolumeUnit
                                                   : std::fabs(i * m_dColumnVolumeStep - m_nMaxVolume) / m_nVolumeUnit;
    CString text;
    text.Format("%ld", (long)std::trunc(x + 0.5));
    const CSize size = dc->GetTextExtent(text);
    const int cx = m_columnLineXs[i];
    const RECT rect{cx - size.cx / 2 - 1, m_rcPlot.bottom + 13, cx + size.cx / 2 + 2, m_rcPlot.bottom + 13 + size.cy};
    DrawText(dc, text, rect, DT_CENTER | DT_TOP, i == middle ? RGB(255, 255, 255) : *PanelColour(PANEL_TOP_TITLE));
  }
}

void CDrawRPriceLadder::DrawBars(CDC* dc) {
  // Both lists run parallel to m_levels and describe the latest paint; the selection line and
  // LevelAtY read them.
  m_levelYs.assign(m_levels.size(), 0);
  m_levelPricesShown.assign(m_levels.size(), 0);
  m_nLastLevelIndex = (int)m_levels.size() - 1;
  if (m_nTopPrice == m_nBottomPrice) return;
  const int middle = m_columnLineXs[m_nColumnCount / 2];
  const int width = m_rcPlot.right - m_rcPlot.left;
  const double rowHeight = (double)(m_rcPlot.bottom - m_rcPlot.top) / m_nRowCount;
  for (size_t i = 0; i < m_levels.size(); ++i) {
    const PriceLevel& level = m_levels[i];
    // Between the row lines by the price's distance from the bottom line's price.
    const double rows = (level.nPrice - (double)m_rowPrices[0]) / m_dRowPriceStep;
    int y = (int)std::lround(m_rcPlot.bottom - rows * rowHeight);
    // Keeps a bar for a level at the very edge of the scale inside the plot's border lines.
    y = std::clamp<int>(y, m_rcPlot.top + m_nPenWidth, m_rcPlot.bottom - m_nPenWidth);
    const int top = y - m_nBarHeight / 2, bottom = std::max(top + 1, top + m_nBarHeight);
    // Outline, fill and the line along the top are all of the one colour: one fill draws them.
    auto bar = [&](int left, int right, int item) {
      // A tiny volume would give a bar of no or negative width; it still gets one pixel, so the
      // level remains visible.
      if (right <= left) right = left + 1;
      RECT rect{left, top, right, bottom};
      dc->FillSolidRect(&rect, *PanelColour(item));
    };
    // The largest volume fills half the plot: at width 200, half the maximum reaches 50 pixels
    // from the middle. Testing for more than 0 also rules out dividing by a maximum of 0.
    if (level.nSellVolume > 0)
      bar(middle + 2, middle + (int)((double)width * level.nSellVolume / (2.0 * m_nMaxVolume)), PANEL_DOWN);
    if (level.nBuyVolume > 0)
      bar(middle - (int)((double)width * level.nBuyVolume / (2.0 * m_nMaxVolume)), middle - 2, PANEL_UP);
    m_levelYs[i] = (top + bottom) / 2;
    m_levelPricesShown[i] = level.nPrice;
  }
}

void CDrawRPriceLadder::DrawSelection(CDC* dc) {
  if (!m_bSelecting || m_levelYs.empty()) return;
  // The level count may have shrunk since the selection was made, so the index is brought back
  // into range before use.
  m_nSelectedLevel = std::clamp(m_nSelectedLevel, 0, m_nLastLevelIndex);
  const ColorSetting* cursor = GetPublicData()->GetColorItem(PANEL_CURSOR_LINE);
  const COLORREF colour = cursor ? cursor->color : RGB(128, 128, 128);
  const int style = cursor && cursor->penStyle > 0 ? cursor->penStyle : PS_SOLID;
  CPen pen(style, cursor && cursor->penWidth > 0 ? cursor->penWidth : 1, colour);
  CPen* old = dc->SelectObject(&pen);
  const int mode = dc->SetROP2(R2_XORPEN);
  const int y = m_levelYs[m_nSelectedLevel];
  dc->MoveTo(m_rcPlot.left + 1, y), dc->LineTo(m_rcPlot.right - 1, y);
  dc->SetROP2(mode);
  dc->SelectObject(old);
}

void CDrawRPriceLadder::DrawHeader(CDC* dc) {
  const BOOL framed = (m_nStyle & LADDER_FRAMED) != 0;
  const int left = framed ? m_rcPlot.left : m_rcArea.left + 10;
  const int right = framed ? m_rcPlot.right : m_rcArea.right;
  const int bottom = m_rcPlot.top - kOutside;
  if (bottom <= m_rcArea.top || right <= left) return;
  static const char* const kFramed[3] = {"价位:", "买量:", "卖量:"};
  static const char* const kCompact[3] = {"价:", "卖:", "买:"};
  const int width = (right - left) / 3;
  const PriceLevel* selected = nullptr;
  if (m_bSelecting && m_nSelectedLevel >= 0 && m_nSelectedLevel < (int)m_levels.size()) selected = &m_levels[m_nSelectedLevel];
  for (int k = 0; k < 3; ++k) {
    const RECT column{left + k * width, m_rcArea.top, left + (k + 1) * width, bottom};
    DrawText(dc, (framed ? kFramed : kCompact)[k], column, DT_LEFT | DT_VCENTER, *PanelColour(PANEL_FIXED_TEXT));
    if (!m_bSelecting) continue;
    RECT value = column;
    value.right -= 4;
    CString text;
    int item;
    if (k == 0) {
      const int price = selected ? selected->nPrice : 0;
      text = PriceText(price, m_nPriceUnit, m_nDecimals);
      // Compared as shown: at display precision.
      const int scale = std::max(1, m_nPriceUnit / Pow10(std::max(0, m_nDecimals)));
      const int shown = price / scale, reference = m_nRefPrice / scale;
      item = shown > reference ? PANEL_UP : shown < reference ? PANEL_DOWN : PANEL_LEVEL;
    } else {
      const int volume = selected ? (k == 1 ? selected->nBuyVolume : selected->nSellVolume) : 0;
      text.Format("%ld", (long)(volume / m_nVolumeUnit));
      item = k == 1 ? PANEL_UP : PANEL_DOWN;
    }
    DrawText(dc, text, value, DT_RIGHT | DT_VCENTER, *PanelColour(item));
  }
}

// ---- input

int CDrawRPriceLadder::LevelAtY(int y) const {
  const int span = m_rcPlot.bottom - m_rcPlot.top;
  if (span <= 0 || m_levelPricesShown.empty()) return -1;
  const int price =
      (int)((double)(m_rcPlot.bottom - y) / span * ((double)m_nTopPrice - m_nBottomPrice) + m_nBottomPrice);
  // Levels run from the highest price down; the nearer end of the enclosing pair wins.
  for (size_t i = 0; i + 1 < m_levelPricesShown.size(); ++i) {
    const int high = m_levelPricesShown[i], low = m_levelPricesShown[i + 1];
    if (price <= high && price >= low) return high - price <= price - low ? (int)i : (int)i + 1;
  }
  // A single level forms no pair, so it is hit only at exactly its own price.
  return m_levelPricesShown.size() == 1 && price == m_levelPricesShown[0] ? 0 : -1;
}

// Selecting is a side effect: apart from a handle found by the base class the result is 0, even
// when a level was picked. A click that meets no level keeps the earlier selection.
int CDrawRPriceLadder::HitTestHandle(int x, int y, CQvViewObj* host, int click, INT_PTR extra) {
  if (const int handle = CQvDrawObj::HitTestHandle(x, y, host, click, extra)) return handle;
  const POINT point{x, y};
  if (!click || !PtInRect(&m_rcArea, point)) return 0;
  const int level = LevelAtY(y);
  if (level >= 0) {
    m_nSelectedLevel = level;
    m_bSelecting = TRUE;
  }
  RedrawSelf();
  return 0;
}

int CDrawRPriceLadder::OnLButtonDown(UINT, int x, int y, CWnd*) {
  const POINT point{x, y};
  if (!IsShown() || !PtInRect(&m_rcArea, point)) return 0;
  HitTestHandle(x, y, m_pHost, 1, 0);
  return 1;
}

// Moves the selection through the levels of the latest paint. Index 0 is the highest price, so Up
// lowers the index, and both arrows wrap around at the ends. Escape ends the selection.
int CDrawRPriceLadder::OnKeyDown(UINT key, UINT, UINT, CQvViewObj*) {
  const int last = m_nLastLevelIndex;
  BOOL used = FALSE;
  switch (key) {
    case VK_ESCAPE:
      used = m_bSelecting;
      m_bSelecting = FALSE;
      break;
    case VK_END:
    case VK_HOME:
      if (m_bSelecting) {
        m_nSelectedLevel = key == VK_END ? last : 0;
        used = TRUE;
      }
      break;
    case VK_UP:
      if (m_bSelecting)
        m_nSelectedLevel = m_nSelectedLevel <= 0 ? last : m_nSelectedLevel - 1;
      else if (last != 0)
        m_bSelecting = TRUE, m_nSelectedLevel = last;
      used = TRUE;
      break;
    case VK_DOWN:
      if (m_bSelecting)
        m_nSelectedLevel = m_nSelectedLevel >= last ? 0 : m_nSelectedLevel + 1;
      else if (last != 0)
        m_bSelecting = TRUE, m_nSelectedLevel = 0;
      used = TRUE;
      break;
    default:
      break;
  }
  RedrawSelf();
  return used ? 1 : 0;
}

int CDrawRPriceLadder::OnMouseWheel(UINT, SHORT delta, int x, int y) {
  const POINT point{x, y};
  if (!PtInRect(&m_rcArea, point)) return 0;
  // A wheel notch is 120 units and acts as one arrow key press; a smaller movement changes nothing
  // but is still reported as handled.
  const int notches = delta / 120;
  for (int i = 0; i < std::abs(notches); ++i) OnKeyDown(notches > 0 ? VK_UP : VK_DOWN, 0, 0, m_pHost);
  return 1;
}

// Takes the index unchecked and does not start selecting; DrawSelection brings it into range once
// a selection is active.
void CDrawRPriceLadder::SetSelectedLevel(int index) {
  m_nSelectedLevel = index;
  RedrawSelf();
}

// ---- requests and answers

BYTE* CDrawRPriceLadder::MakeRequests(const CodeInfo*, int serial, SHORT* length, INT_PTR, INT_PTR, CPtrArray*,
                                      CArray<SHORT, SHORT>*) {
  if (length) *length = 0;
  if (!m_pStock || m_pStock->m_code.wMarketType == 0) return nullptr;
  // In history mode the old levels go at once, while in live mode they stay on view until the
  // answer replaces them.
  if (m_nStyle & LADDER_HISTORY) {
    Clear(FALSE);
    return NewHistoryTickRequest(serial, this, m_pStock->m_code, 0, length);
  }
  return NewCodeRequest(ANSWER_LADDER_TICKS, serial, this, m_pStock->m_code, length);
}

int CDrawRPriceLadder::OnCommData(CommNotice* notice, CWnd*) {
  if (!notice || notice->nStage != COMM_STAGE_COMPLETE || !notice->pData || notice->nReceived < 16 || !m_pStock ||
      m_pStock->m_code.wMarketType == 0 || !IsCurrentAnswer(notice->pData))
    return 0;
  const BYTE* data = notice->pData;
  const int received = notice->nReceived;
  WORD type;
  memcpy(&type, data, 2);
  const BOOL history = (m_nStyle & LADDER_HISTORY) != 0;
  switch (type) {
    case ANSWER_PUSH_QUOTES: {
      // The quote is passed on as a single tick carrying the day's volume so far, from which
      // TakeTicks takes the increase. That doesn't suit category 0x2000, whose tick volumes are
      // added whole.
      if (history || MarketCategory(m_pStock->m_code.wMarketType) == 0x2000) return 0;
      const BYTE* record = nullptr;
      if (FindQuoteRecords(data, received, &record, m_pStock, nullptr, 0) < 0 || !record) return 0;
      // The best bid and ask lie where the market's layout keeps them.
      const WORD category = MarketCategory(m_pStock->m_code.wMarketType);
      const int askAt = category == 0x4000 || category == 0x5000 ? 32 : 64;
      // The record must reach the end of the ask price: 100 bytes with the ask at 64, or 68 with
      // it at 32.
      if (GetQuoteRecordSize(record) < 32 + askAt + 4) return 0;
      const BYTE* body = record + 32;
      TickItem tick{};
      memcpy(&tick.nPrice, body + 12, 4);
      memcpy(&tick.dwVolume, body + 16, 4);
      memcpy(&tick.nBuyPrice, body + 24, 4);
      memcpy(&tick.nSellPrice, body + askAt, 4);
      TakeTicks(&tick, 1, FALSE, m_nRefPrice);
      return 1;
    }
    case ANSWER_LADDER_TICKS:
    case ANSWER_HISTORY_TICKS: {
      // Rejects the answer type of the other mode: live ticks while showing history, and history
      // ticks while live.
      if ((type == ANSWER_LADDER_TICKS) == history || received < 20) return 0;
      if (!IsSameCode(reinterpret_cast<const CodeInfo*>(data + 8), &m_pStock->m_code)) return 0;
      int count;
      memcpy(&count, data + 16, 4);
      // The stated count is limited to the whole ticks that were received, which also bounds the
      // copy below.
      count = std::clamp(count, 0, (received - 20) / (int)sizeof(TickItem));
      Clear(FALSE);
      m_dwLastCumVolume = 0;
      // TakeTicks returns at once for a count of 0, so the emptied ladder has to be repainted
      // here.
      if (count == 0) {
        RedrawSelf();
        return 1;
      }
      std::vector<TickItem> ticks((size_t)count);
      memcpy(ticks.data(), data + 20, sizeof(TickItem) * (size_t)count);
      TakeTicks(ticks.data(), count, TRUE, history ? HistoryPrevClose() : 0);
      return 1;
    }
    case ANSWER_PUSH_TICKS: {
      if (history) return 0;
      const BYTE* ticks = nullptr;
      const int count = FindPushedTicks(data, received, m_pStock->m_code, &ticks);
      if (count <= 0) return 0;
      std::vector<TickItem> copy((size_t)count);
      memcpy(copy.data(), ticks, sizeof(TickItem) * (size_t)count);
      // Pushed ticks add to the levels already held and keep the present reference price, so the
      // scale stays centred where it was.
      TakeTicks(copy.data(), count, FALSE, m_nRefPrice);
      return 1;
    }
    default:
      return 0;
  }
}
