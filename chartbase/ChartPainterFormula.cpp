// What the painter draws of indicator formulas besides curves: special outputs (row histograms,
// rays, gradient backgrounds, the order-size chart), shapes (icons, segments, texts, sticks,
// candles, filled bands), price bars with trade signals, cursor value tags and the cost distribution.
#include <algorithm>
#include <cmath>
#include <climits>
#include <memory>
#include <vector>

#include "chartbase/ChartDC.h"
#include "chartbase/ChartPainter.h"
#include "chartbase/CostDistribution.h"
#include "chartbase/DrawingUtilities.h"
#include "chartbase/FigureGroup.h"
#include "chartbase/MinuteFigure.h"
#include "chartbase/PublicData.h"
#include "formula/FontItem.h"
#include "formula/FormulaLine.h"
#include "foundation/TextCodec.h"
#include "mfc/GdiObject.h"
#include "mfc/ImageList.h"

namespace {

// Marks a missing value in formula data. It is compared with == in this file, so it must stay
// exactly this double.
constexpr double kFormulaInvalid = 2147483647.0;

// A null entry or a negative style falls back to a solid pen.
int PenStyleOf(const ColorSetting* e) { return e && e->penStyle >= 0 ? e->penStyle : PS_SOLID; }

COLORREF ColourOf(int id, COLORREF fallback) {
  ColorSetting* e = PainterColor(id);
  return e ? e->color : fallback;
}

// The colour an output entry carries in its extension; false for an entry without one.
bool EntryColour(const FormulaValue& entry, COLORREF* colour) {
  // On false the caller's colour is left untouched. The number is a double, so it goes through
  // long long before it is narrowed to a DWORD, since converting a double beyond the DWORD range
  // directly is undefined.
  if (!entry.ext) return false;
  *colour = (COLORREF)(DWORD)(long long)entry.ext->number;
  return true;
}

void DrawImage(CDC* dc, int index, int x, int y, UINT state = 0) {
  CImageList* images = GetPublicData()->GetImageList();
  if (images && images->m_hImageList) DrawImageListItem(images, dc, index, x, y, state, RECT{0, 0, 0, 0});
}

// May return null when neither lookup knows the id. SelectGuard then selects nothing and the text
// is drawn in whatever font the dc holds.
CFont* SettingsFont(int id) {
  CPublicData* settings = GetPublicData();
  CFontItem* item = settings->GetFontItem(id);
  if (!item) item = settings->GetFontMember(id);
  return item ? item->font : nullptr;
}

// Selects a GDI object for one scope and puts the old one back at its end. Declare the guard after
// the pen or brush it selects: destruction runs in reverse, so the object is deselected before it
// is deleted. A null object makes the guard do nothing.
class SelectGuard {
 public:
  SelectGuard(CDC* dc, CGdiObject* object) : m_dc(dc), m_old(object ? dc->SelectObject(object) : nullptr) {}
  ~SelectGuard() {
    if (m_old) m_dc->SelectObject(m_old);
  }
  SelectGuard(const SelectGuard&) = delete;
  SelectGuard& operator=(const SelectGuard&) = delete;

 private:
  CDC* m_dc;
  CGdiObject* m_old;
};

// LineTo leaves out its end pixel, so a segment whose ends coincide draws nothing. The current
// position ends up at b, which matters to code that continues a line with LineTo alone.
void Segment(CDC* dc, POINT a, POINT b) {
  dc->MoveTo(a.x, a.y);
  dc->LineTo(b.x, b.y);
}

}  // namespace

// ---- special formula outputs

int CChartPainter::DrawFormulaOutput(const ColorSetting& colour, int offset, const FormulaOutputRange& range,
                                     int index, int barX, const FormulaOutputTriple* list, int count) {
  int end;
  // Returns 1 when the output is dealt with, including input too broken to draw, and 0 when this
  // method did not draw it. The end is one past the last bar: start 100 and count 50 give 150, so
  // the last bar is 149.
  if (__builtin_add_overflow(range.start, range.count, &end) || !list || count <= 0) return 1;
  if (!dc) return 1;
  const FormulaValueExt* last = list[count - 1].output;
  // Widened to long long so that index plus offset cannot overflow. A position outside the list,
  // or one without an output, falls back on the last entry's output.
  const long long k = (long long)index + offset;
  const FormulaValueExt* out = k >= 0 && k < count && list[k].output ? list[k].output : last;
  if (!out) return 0;
  CBrush brush(colour.color);
  SelectGuard brushGuard(dc, &brush);
  const BOOL valid = range.current != kFormulaInvalid;
  const BOOL lastBar = index == end - 1;
  const PlotBox& box = plotBox;
  // The kind comes from the entry picked for this bar, but kinds 9 and 10 take their data from the
  // last entry, so these two are also refused when that entry has no output.
  switch (out->flags[0]) {
    case 9: {
      if (!valid || !last || last->count <= 0 || last->number == 0 || !last->items) return 1;
      const int w3 = box.width / 3;
      // One item takes one pixel row from the top down; items beyond the plot's height are
      // dropped.
      const int rows = std::min(last->count, box.height);
      for (int i = 0; i < rows; ++i) {
        const int y = box.top + i;
        // The longest row reaches a third of the plot when an item equals the number. With a width
        // of 900, number 50 and item 25 the row is 25 / 50 * 300 = 150 pixels, measured from the
        // right edge if flags[1] is set and from the left otherwise.
        const double length = last->items[i].value / last->number * w3;
        if (last->flags[1])
          Segment(dc, POINT{TruncPixel(box.right - length), y}, POINT{box.right, y});
        else
          Segment(dc, POINT{TruncPixel(box.left + length), y}, POINT{box.left, y});
      }
      return 1;
    }
    // A ray from this bar's current value to the right edge. The slope is in pixels of y per pixel
    // of x, and y grows downwards, so a positive slope falls on screen.
    case 10: {
      if (!valid || !last) return 1;
      const double slope = last->number;
      const int y = box.bottom - ValueToPixel(range.current);
      const POINT p1{barX, y}, p2{box.right, y};
      if (slope == 0) {
        Segment(dc, p1, p2);
        return 1;
      }
      // The end is pulled back one pixel at a time until its y lies inside the plot, which keeps
      // the slope intact. With slope 0.5, start y 100, bottom 200 and 300 pixels to the right
      // edge, the ray stops after about 200 pixels.
      int dx = p2.x - p1.x;
      auto endY = [&] { return TruncPixel(slope * dx + p1.y); };
      while (dx > 0 && ((slope > 0 && endY() > box.bottom) || (slope < 0 && endY() < box.top))) --dx;
      Segment(dc, p1, POINT{p1.x + dx, endY()});
      return 1;
    }
    // Reported as handled although nothing is drawn.
    case 13:
      return 1;
    case 14: {
      // The gradient covers the whole plot, so it is painted for the last bar only; the other bars
      // return 0.
      if (!lastBar || out->count != 3 || !out->items) return 0;
      GetPublicData()->FillGradientPolygon(dc, GetPlotRect(), TruncPixel(out->items[2].value),
                                           (float)out->items[1].value, TruncPixel(out->items[0].value));
      return 1;
    }
    case 19: {
      // The count is checked here because DrawOrderSizeChart reads six items without a test of its
      // own.
      if (!lastBar || out->count != 6 || !out->items) return 0;
      DrawOrderSizeChart(out);
      return 1;
    }
    default:
      return 0;
  }
}

void CChartPainter::DrawOrderSizeChart(const FormulaValueExt* out) {
  const PlotBox& box = plotBox;
  // Repaints the plot's interior and so wipes what was drawn there before; the leftmost column and
  // the top row of pixels are spared.
  dc->FillSolidRect(box.left + 1, box.top + 1, box.right - box.left - 1, box.bottom - box.top - 1,
                    ColourOf(4, RGB(0, 0, 0)));
  double values[6], shares[6];
  double smallest = 2147483647.0, largest = -2147483648.0;
  for (int i = 0; i < 6; ++i) {
    values[i] = out->items[i].value;
    smallest = std::min(smallest, values[i]);
    largest = std::max(largest, values[i]);
  }
  for (int p = 0; p < 3; ++p) {
    // Items come in pairs of buy and sell. Values 30 and 10 total 40 and give shares 0.75 and
    // 0.25; a zero total becomes 1 to avoid dividing by zero.
    double total = values[p * 2] + values[p * 2 + 1];
    if (total == 0) total = 1;
    shares[p * 2] = values[p * 2] / total;
    shares[p * 2 + 1] = values[p * 2 + 1] / total;
  }
  SelectGuard fontGuard(dc, SettingsFont(2025));
  const COLORREF oldText = dc->SetTextColor(RGB(255, 255, 0));
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const int H = box.height;
  const int q = ((box.right - box.left) / 2 - box.left) / 3;
  static const char* const kGroups[3] = {"小单", "大单", "全部"};
  static const char* const kLegend[3] = {"小 %.f %.f%%", "大 %.f %.f%%", "全 %.f %.f%%"};
  const int lineHeight = dc->GetTextExtent("A", 1).cy + 2;
  for (int p = 0; p < 3; ++p) {
    const int buyLeft = box.left + q * (p + 1);
    for (int side = 0; side < 2; ++side) {
      const int i = p * 2 + side;
      COLORREF colour;
      // An item without a colour gets neither bar nor label, yet its value has already counted
      // towards the scale and its pair's share.
      if (!EntryColour(out->items[i], &colour)) continue;
      double height;
      // Bars are scaled between the smallest and largest of the six values, not from zero. With
      // values from 10 to 110 and a height of 200, the value 60 gives (60 - 10) * 200 / 100 = 100
      // pixels and the value 10 gives none. Equal values take the other branches, which do not
      // divide.
      if (largest != smallest)
        height = (values[i] - smallest) * H / (largest - smallest);
      else if (smallest == 2147483647.0)
        height = values[i] * H + 0.5;
      else
        height = (values[i] - smallest) * H + 0.5;
      // A bar is 10 pixels wide, so the step of 12 leaves a gap of 2 between buy and sell.
      const int left = buyLeft + side * 12;
      const int top = box.bottom - std::clamp(TruncPixel(height), 0, H);
      dc->FillSolidRect(left, top, 10, box.bottom - top, colour);
      CString share;
      share.Format("%.f%%", shares[i] * 100);
      const int textX = side == 0 ? left - 23 : left + 10 + 10;
      dc->TextOut(textX, top - lineHeight, share, share.GetLength());
    }
    dc->TextOut(buyLeft, box.bottom - lineHeight, kGroups[p], (int)strlen(kGroups[p]));
  }
  // Legend: buy entries left, sell entries right, one row per pair.
  for (int i = 0; i < 6; ++i) {
    COLORREF colour;
    if (!EntryColour(out->items[i], &colour)) continue;
    const int x = box.left + 4 + (i % 2) * (box.width / 2), y = box.top + 4 + (i / 2) * lineHeight;
    dc->FillSolidRect(x, y + 2, lineHeight - 4, lineHeight - 4, colour);
    CString text;
    text.Format(kLegend[i / 2], values[i], shares[i] * 100);
    dc->TextOut(x + lineHeight, y, text, text.GetLength());
  }
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldText);
}

// ---- bars with trade signals

int CChartPainter::DrawBarWithSignals(const BarSignalRecord& bar) {
  if (!dc) return 0;
  GlyphState state;
  // Draws the bar in the style of its chart kind and returns whether that kind is known, so the
  // caller can tell if anything was drawn. Only the candle style uses the brushes.
  auto glyph = [&](CPen* pen1, CBrush* brush1, CPen* pen2, CBrush* brush2) {
    switch (bar.chartKind) {
      case CHART_KIND_CANDLE:
        DrawCandle(bar.up, bar.x, bar.highY, bar.lowY, bar.body, pen1, brush1, pen2, brush2);
        return true;
      case CHART_KIND_CLOSE_LINE:
        DrawCloseLine(state, bar.up, bar.x, bar.body, pen1, pen2);
        return true;
      case CHART_KIND_OHLC:
        DrawOhlcBar(bar.up, bar.x, bar.highY, bar.lowY, bar.body, pen1, pen2);
        return true;
      case CHART_KIND_TOWER:
        DrawTowerBar(state, bar.up, bar.body, pen1, pen2);
        return true;
      case CHART_KIND_WIDE:
        DrawWideCandle(bar.up, bar.x, bar.highY, bar.lowY, bar.body, pen1, pen2, 0, 0);
        return true;
      case CHART_KIND_POINT_FIGURE:
        DrawPointFigureColumn(bar.up, bar.x, bar.highY, bar.lowY, bar.body, pen1, pen2);
        return true;
      default:
        return false;
    }
  };
  // The first flag tells that some source wants to colour bars, the second that a signal really
  // drew this one. Both are needed to choose the final glyph after the loop.
  BOOL colouring = FALSE, coloured = FALSE;
  auto* group = dynamic_cast<CFigureGroup*>(bar.group);
  if (group && group->GetCount() >= 2) {
    for (SHORT g = 0; g < group->GetCount(); ++g) {
      auto* source = dynamic_cast<CBarSignalSource*>(group->GetFigure(g));
      if (!source) continue;
      const DWORD flags = source->GetSignalFlags();
      // Sources that are switched off or decline are skipped before they can set the colouring
      // flag; otherwise they would change how plain bars are drawn.
      if ((flags & 1) || source->DeclinesSignals()) continue;
      if (flags & 8) colouring = TRUE;
      for (int l = 0; l < source->GetSignalLineCount(); ++l) {
        FormulaLine* line = source->GetSignalLine(l);
        if (!line || line->IsEmpty() || !line->HasStyle(0x200000)) continue;
        // A line may hold fewer values than the chart has bars, so the position is checked against
        // its own count.
        if (bar.dataPosition < 0 || bar.dataPosition >= line->count) continue;
        const double v = line->values[bar.dataPosition].value;
        // A signal is any value other than zero and the missing mark.
        if (v == 0 || v == kFormulaInvalid) continue;
        // The bits are tested in order, so 2 wins over 4 and 4 over 8. A source with both 2 and 8
        // draws the icon only, though it has already turned colouring on.
        if (flags & 2) {
          CRgn clip;
          // Limits the icon to an area 11 pixels wide and 13 high just below the bar's low.
          clip.CreateRectRgn(bar.x - 2, bar.lowY, bar.x + 9, bar.lowY + 13);
          dc->SelectClipRgn(&clip);
          DrawImage(dc, 22, bar.x - 1, bar.lowY + 1, (flags & 0x20000000) ? ILD_SELECTED : 0);
          // Passing null removes the clip region, without which the following text, icons and
          // glyphs would be cut to the small rectangle.
          dc->SelectClipRgn(nullptr);
        } else if (flags & 4) {
          SelectGuard font(dc, GetScaleFont(12));
          const COLORREF old = dc->SetTextColor(line->pen.color);
          const UINT state = (flags & 0x80000000u) ? ILD_SELECTED : 0;
          // Only a line named EXITLONG, in any letter case, gives the sell mark above the high.
          // All other names give the buy mark below the low.
          if (line->name.CompareNoCase("EXITLONG") == 0) {
            dc->TextOut(bar.x - 7, bar.highY - 34, "卖", 2);
            DrawImage(dc, 84, bar.x - 9, bar.highY - 17, state);
          } else {
            dc->TextOut(bar.x - 6, bar.lowY + 17, "买", 2);
            DrawImage(dc, 24, bar.x - 6, bar.lowY + 2, state);
          }
          dc->SetTextColor(old);
        } else if (flags & 8) {
          // Point and figure columns are not recoloured, so they reach the fallback after the
          // loop.
          if (bar.chartKind == CHART_KIND_POINT_FIGURE) continue;
          CPen pen(PenStyleOf(&line->pen), line->pen.penWidth, line->pen.color);
          CBrush brush(line->pen.color);
          // The line's pen fills both pen slots, so the outline has the signal colour whether the
          // bar rose or fell. Several firing lines draw over one another, the last on top.
          if (glyph(&pen, bar.brush1, &pen, &brush)) coloured = TRUE;
        }
      }
    }
  }
  // Without a colouring source the bar gets its normal pens. With one that gave no signal here,
  // the second pen serves both directions, so such bars differ from signalled ones. A bar already
  // drawn in a signal colour is not drawn again.
  if (!colouring)
    glyph(bar.pen1, bar.brush1, bar.pen2, bar.brush2);
  else if (!coloured)
    glyph(bar.pen2, bar.brush1, bar.pen2, bar.brush2);
  if (bar.eventFlag >= 0) DrawBarEventIcons(bar.x, plotBox.bottom, 0, bar.barData);
  return 0;
}

// ---- cursor value tags

void CChartPainter::DrawCursorValueTags(int x, int secondY, int firstY, CQvMinuteFigure* figure,
                                        const double* first, const double* second) {
  // The owner's style bit 0x40000 turns the tags off.
  if (!dc || !owner || owner->TestStyle(0x40000)) return;
  (void)figure;
  CPublicData* settings = GetPublicData();
  const BOOL boxed = settings->TestSwitch(1);
  SelectGuard font(dc, GetScaleFont(12));
  // Boxed text sits on a filled background and takes the system's highlight text colour; unboxed
  // text must stand out from the chart itself.
  const COLORREF oldText = dc->SetTextColor(boxed ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : PainterContrastColor());
  CPtrArray* items = settings->GetColorItems();
  const ColorSetting* entry = items->GetSize() > 0 ? (const ColorSetting*)items->GetAt(0) : nullptr;
  CPen pen(PenStyleOf(entry), entry ? entry->penWidth : 1, PainterContrastColor());
  SelectGuard penGuard(dc, &pen);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const PlotBox& box = plotBox;
  // Shared by both tags: once the first is pushed away from the right edge, the second starts from
  // the same shifted position.
  int o = x;
  const double* values[2] = {first, second};
  // The parameters bring the second y before the first, so they are reordered here to match the
  // values.
  const int ys[2] = {firstY, secondY};
  for (int t = 0; t < 2; ++t) {
    if (!values[t]) continue;
    double v = *values[t];
    // A zero divisor means the value is shown unscaled.
    if (valueDivisor != 0) v /= valueDivisor;
    CString text;
    FormatValue(valueDecimals, text, v);
    const CSize size = dc->GetTextExtent(text);
    const int w = size.cx, h = size.cy;
    // This is the text's vertical centre, kept half a line inside the plot. With top 0 and height
    // 12, a point at y 5 moves the centre to 6, so the text spans 0 to 12.
    int d = ys[t] < box.top + h ? box.top + h / 2 : ys[t];
    if (d > box.bottom - h) d = box.bottom - h / 2;
    // With right edge 800, text width 40 and x 790, the start becomes 755 and the connector ends
    // at 760. The equality test below then holds and moves the text left by its width, to 720, so
    // it ends where the connector does.
    if (box.right - w < o) o = box.right - w - 5;
    Segment(dc, POINT{x, ys[t]}, POINT{o + 5, d});
    DrawSignalMark(x, ys[t], 1, 2, nullptr);
    int textX = o + 5;
    if (box.right - w == o + 5) textX -= w;
    if (boxed) dc->FillSolidRect(textX, d - h / 2, w, h, ColourOf(89, RGB(0, 0, 128)));
    dc->TextOut(textX, d - h / 2, text, text.GetLength());
  }
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldText);
}

// ---- cost distribution

namespace {

// The schemes of the display settings' first switch word.
struct CostScheme {
  // The fire scheme takes precedence: with both bits set, active stays false, so later code can
  // treat the two as exclusive.
  BOOL fromRight, fire, active;
  explicit CostScheme(DWORD switches)
      : fromRight((switches & 0x200000) != 0),
        fire((switches & COST_SCHEME_FIRE) != 0),
        active(!fire && (switches & COST_SCHEME_ACTIVE) != 0) {}
  BOOL Layered() const { return fire || active; }
  // The layer boxes the text block may show: "火焰山" counts from 1, "活跃度" from 0, below 11.
  int Boxes() const {
    // The caps of 10 and 11 keep the box number usable as a colour step: fire uses steps 1 to 10,
    // active 0 to 10, and the drawing code guarantees only the first 11.
    const CostDistributionSettings* settings = GetCostDistributionSettings();
    if (fire) return std::min({settings->AgoCount(), COST_LIST_SIZE, 10});
    if (active) return std::min({settings->WithinCount(), COST_LIST_SIZE, 11});
    return 0;
  }
};

// The text block's row height: the height of "A" in its font, and 2.
int CostTextRowHeight(CDC* dc) { return dc->GetTextExtent("A", 1).cy + 2; }

}  // namespace

int CChartPainter::CostTextBlockHeight(CDC* dc) {
  const CostScheme scheme(GetPublicData()->m_switches[0]);
  if (!dc || !scheme.Layered()) return 0;
  // Must be the font DrawCostDistribution uses for the block, or the measured rows would not match
  // the drawn ones. With an "A" 12 pixels high a row is 14, so 10 boxes need (10 + 4) * 14 + 3 =
  // 199 pixels. Boxes left out for a zero percentage still count, so this is the upper limit.
  SelectGuard font(dc, SettingsFont(2025));
  // The highest box's top lies (boxes + 4) rows and 3 pixels above the area's bottom.
  return (scheme.Boxes() + 4) * CostTextRowHeight(dc) + 3;
}

int CChartPainter::CostRowsBelowPlot() {
  // Drawn from the left, the rows start 9 pixels below the plot's top and run its height.
  return CostScheme(GetPublicData()->m_switches[0]).fromRight ? 0 : 9;
}

int CChartPainter::DrawCostDistribution(const CostCalcResult* result, const CostColorSteps* steps, RECT area,
                                        double shareCapital) {
  // Only the flag and the peak are taken from the result. The rows and the statistics come from
  // shared buffers, which must still hold the same calculation.
  if (!result || !result->computed) return 0;
  // Eleven pens are built from steps 0 to 10 below, so fewer steps cannot be drawn.
  if (!dc || !steps || steps->GetCount() < 11) return 0;
  const double (*buffer)[COST_ROWS] = GetCostBuffer();
  const CostStatistics* stats = GetCostStatistics();
  const CostScheme scheme(GetPublicData()->m_switches[0]);
  const BOOL fromRight = scheme.fromRight, fire = scheme.fire, active = scheme.active;
  const BOOL layered = scheme.Layered();
  const PlotBox& box = plotBox;
  const double vmax = result->peak;
  const int x0 = fromRight ? box.right : box.left;
  // The 9 pixels must agree with CostRowsBelowPlot.
  const int top = fromRight ? box.top : box.top + 9;
  // The buffer holds COST_ROWS rows per layer, so a taller plot leaves its lower part empty.
  const int rows = std::clamp(box.height, 0, COST_ROWS);
  const int bands = std::min(steps->GetCount(), COST_LAYERS);
  // From the right the peak spans a third of the plot, from the left its full width. At a width of
  // 900, half the peak gives 150 pixels leftwards or 450 rightwards. A peak that is not positive
  // puts all points on the base line instead of dividing by it.
  auto xOf = [&](double v) {
    if (!(vmax > 0)) return x0;
    return fromRight ? TruncPixel(x0 - v / vmax * (box.width / 3)) : TruncPixel(x0 - v / vmax * (-box.width));
  };
  const int penStyle = PenStyleOf(steps);
  std::vector<std::unique_ptr<CPen>> pens;
  for (int b = 0; b < 11; ++b) {
    const COLORREF colour = steps->GetStep(b)->colour;  // the packed step holds it unaligned
    pens.push_back(std::make_unique<CPen>(penStyle, b == 10 ? 1 : steps->penWidth, colour));
  }
  CPen contrast(PS_SOLID, 1, PainterContrastColor());
  CPen* oldPen = dc->SelectObject(&contrast);

  // One pen per pass over the rows: every row's line of a band goes in one call.
  std::vector<POINT> points;
  std::vector<DWORD> counts;
  // Draws the collected lines with one pen and empties the lists for the next pass. Passes flushed
  // later cover earlier ones, so the order of the calls decides what stays visible.
  auto flush = [&](CPen* pen) {
    if (!counts.empty()) {
      dc->SelectObject(pen);
      dc->PolyPolyline(points.data(), counts.data(), (int)counts.size());
    }
    points.clear();
    counts.clear();
  };
  auto addRow = [&](int i, double v) {
    // Written as a negated test so that NaN is skipped along with zero and negative values.
    if (!(v > 0)) return;
    const int y = top + i;
    points.push_back(POINT{xOf(v), y});
    points.push_back(POINT{x0, y});
    counts.push_back(2);
  };
  const int closeRow = TruncPixel(stats->closeRow);
  // Layer 0 is drawn on one row in three and split at the close: rows with a larger index lie
  // lower on screen and use pen 10, the rest the contrast pen. The other layers then go over it in
  // full, layer 10 with pen 0 because pen 10 is taken.
  if (!active) {
    for (int i = 0; i < rows; i += 3)
      if (i > closeRow) addRow(i, buffer[0][i]);
    flush(pens[10].get());
    for (int i = 0; i < rows; i += 3)
      if (i <= closeRow) addRow(i, buffer[0][i]);
    flush(&contrast);
    for (int b = 1; b < bands; ++b) {
      for (int i = 0; i < rows; ++i) addRow(i, buffer[b][i]);
      flush(pens[b == 10 ? 0 : b].get());
    }
  } else {
    // Highest layer first, so the lower ones stay on top of it. Layer 10 is thinned to one row in
    // three.
    for (int b = bands - 1; b >= 0; --b) {
      for (int i = 0; i < rows; ++i)
        if (b != 10 || i % 3 == 0) addRow(i, buffer[b][i]);
      flush(pens[b].get());
    }
  }
  if (layered) {
    // Outlines the layers along their values. With 11 bands fire outlines 10 down to 1 and leaves
    // out layer 0, while active outlines 9 down to 0 and leaves out layer 10.
    for (int b = bands - 2; b >= 0; --b) {
      const int band = fire ? b + 1 : b;
      if (band >= bands) continue;
      // A row without value ends the polyline under way; each run is one part of one call.
      std::vector<POINT> run;
      auto endRun = [&] {
        // A polyline needs two points, so a lone row gets no outline.
        if (run.size() >= 2) {
          points.insert(points.end(), run.begin(), run.end());
          counts.push_back((DWORD)run.size());
        }
        run.clear();
      };
      for (int i = 0; i < rows; ++i) {
        const double v = buffer[band][i];
        if (!(v > 0)) {
          endRun();
          continue;
        }
        run.push_back(POINT{xOf(v), top + i});
      }
      endRun();
      flush(&contrast);
    }
  }
  // Must come before the return, since the pens are deleted then and must not be selected at that
  // time.
  dc->SelectObject(oldPen);

  if (layered && stats->date != 0) {
    SelectGuard font(dc, SettingsFont(2025));
    const COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const CSize a = dc->GetTextExtent("A", 1);
    const int h = CostTextRowHeight(dc);
    // The boxes are 16 times the width of "A" and end 5 pixels before the right edge. With right
    // 200 and "A" 7 wide they run from 83 to 195; a narrow area stops them at 0.
    const int columnLeft = std::max(0, (int)area.right - 5 - 16 * (int)a.cx), columnRight = area.right - 5;
    const CostDistributionSettings* settings = GetCostDistributionSettings();
    auto box3d = [&](int bottom, int step, const CString& text) {
      RECT r{columnLeft, bottom - h, columnRight, bottom};
      dc->FillSolidRect(&r, steps->GetStep(step)->colour);
      dc->Draw3dRect(&r, PainterContrastColor(), PainterContrastColor());
      dc->TextOut(r.left + 2, r.top + 1, text, text.GetLength());
    };
    CString text;
    const int boxes = scheme.Boxes();
    if (fire) {
      for (int k = 1; k <= boxes; ++k) {
        // The first zero percentage ends the list, so later periods are not shown even if they
        // have a value.
        if (stats->agoPercent[k - 1] == 0) break;
        text.Format("%d天前%.2f%%", settings->agoDays[k - 1], stats->agoPercent[k - 1]);
        // Box 1 takes colour step 1 but list slot 0. Its bottom lies 4 rows and 3 pixels above the
        // area's bottom, just over the four text lines, and further boxes stack upwards.
        box3d(area.bottom - (k + 3) * h - 3, k, text);
      }
    } else {
      for (int k = 0; k < boxes; ++k) {
        if (stats->withinPercent[k] == 0) break;
        text.Format("%d天内%.2f%%", settings->withinDays[k], stats->withinPercent[k]);
        box3d(area.bottom - 4 * h - 3 - k * h, k, text);
      }
    }
    dc->SetTextColor(PainterContrastColor());
    // Room for exactly four lines; the lambda below moves y down after each one. Another line
    // would need a new offset here, in both box positions and in CostTextBlockHeight.
    int y = area.bottom - 4 * h;
    auto line = [&](const CString& s) {
      dc->TextOut(area.left, y, s, s.GetLength());
      y += h;
    };
    text.Format("成本分布日期：%d", stats->date);
    line(text);
    // The ratio is a fraction: 0.25 prints as 25.00% here and 75.00% on the next line.
    text.Format("获利盘：%.2f%%", stats->profitRatio * 100.0);
    line(text);
    text.Format("套牢盘：%.2f%%", (1.0 - stats->profitRatio) * 100.0);
    line(text);
    line(FormatTradableShares(shareCapital));
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
  }
  return 1;
}

CString FormatTradableShares(double value) {
  // The value counts in hundreds, so 5000 gives 50.00万 and 250000 gives 0.25亿. Exactly 10000 still
  // prints in 万, and a negative value prints as a dash.
  CString text;
  if (value < 0)
    text = "流通盘：-";
  else if (value > 10000)
    text.Format("流通盘：%.2f亿", value * 0.000001);
  else
    text.Format("流通盘：%.2f万", value * 0.01);
  return text;
}

// ---- formula shapes

namespace {

// Where the line through a and b meets x, or its top / bottom edge when it would leave the plot.
POINT ExtendTo(POINT a, POINT b, int x, int top, int bottom) {
  // A vertical line has no slope and never meets another x, so it runs to the top for an x on the
  // left and to the bottom otherwise.
  if (b.x == a.x) return POINT{a.x, x < a.x ? top : bottom};
  const double slope = (double)(b.y - a.y) / (b.x - a.x);
  double y = a.y + slope * (x - a.x);
  // Outside the plot the line is solved for x at the edge instead. From (100,100) through
  // (200,150) to x 400, y would be 250; with bottom 200 the result is (300,200). A flat line
  // cannot be solved that way and is moved to the edge.
  if (y < top || y > bottom) {
    const double edge = y < top ? top : bottom;
    if (slope == 0) return POINT{x, TruncPixel(edge)};
    return POINT{TruncPixel(a.x + (edge - a.y) / slope), TruncPixel(edge)};
  }
  return POINT{x, TruncPixel(y)};
}

}  // namespace

void CChartPainter::DrawFormulaShape(const FormulaShapeArgs& s) {
  // Draws one shape, chosen by flags[0]; the other three flags change meaning with the kind. Kinds
  // that set no pen of their own draw with the one selected in the dc, so the caller must select
  // it first.
  if (!dc || !s.shape) return;
  const FormulaValueExt& shape = *s.shape;
  const BYTE kind = shape.flags[0];
  const signed char code = (signed char)shape.flags[1];
  const BYTE hollow = shape.flags[2];
  const signed char mode = (signed char)shape.flags[3];
  const PlotBox& box = plotBox;
  CBrush brush(s.colour);
  SelectGuard brushGuard(dc, &brush);
  const POINT A = s.a, B = s.b;
  switch (kind) {
    case 1: {
      // Icons stop only for a negative value here, while kind 10 stops for any value but zero.
      if (s.suppress < 0) break;
      // A text names a bitmap file, which replaces the numbered icon.
      if (s.text && *s.text) {
        DrawBitmapFile(dc, B.x, B.y, s.text, 0, 0);
        break;
      }
      const int n = code;
      // Codes 1 to 16 run backwards through the images, 1 giving 133 and 16 giving 118, and larger
      // codes share 118. Zero and negative codes count upwards from 106, so -1 gives 107.
      const int image = n >= 1 && n <= 16 ? 134 - n : n > 16 ? 118 : 106 - n;
      DrawImage(dc, image, B.x - 5, B.y);
      break;
    }
    case 2: {
      Segment(dc, A, B);
      // The end handles grow with the print scale, or they would nearly vanish on paper.
      const int half = printing ? 2 * printScale : 2;
      for (POINT p : {A, B}) dc->Rectangle(p.x - half, p.y - half, p.x + half, p.y + half);
      if (mode == 1) Segment(dc, ExtendTo(A, B, box.left, box.top, box.bottom), A);
      if (mode == 2) Segment(dc, B, ExtendTo(A, B, box.right, box.top, box.bottom));
      if (mode == 3)
        Segment(dc, ExtendTo(A, B, box.left, box.top, box.bottom), ExtendTo(A, B, box.right, box.top, box.bottom));
      break;
    }
    case 3: {
      if (!s.text) break;
      CStringArray lines;
      // Lines are separated by a backslash followed by the letter n, two characters, not by a real
      // line break.
      SplitStringByText(s.text, "\\n", lines);
      if (lines.GetSize() == 0) break;
      SelectGuard font(dc, GetScaleFont(12));
      const BOOL boxed = GetPublicData()->TestSwitch(1);
      const COLORREF oldText = dc->SetTextColor(boxed ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : s.colour);
      const int oldMode = dc->SetBkMode(TRANSPARENT);
      int width = 0, lineHeight = 0;
      for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        const CSize size = dc->GetTextExtent(lines[i]);
        width = std::max(width, (int)size.cx);
        lineHeight = std::max(lineHeight, (int)size.cy);
      }
      lineHeight += 1;
      const int height = lineHeight * (int)lines.GetSize();
      int x = B.x + 5;
      int y = B.y;
      // Here y is the centre of the first line. The text is moved below the top, then above the
      // bottom; the final max lets the top win, so a text taller than the plot keeps its first
      // line visible.
      if (y - lineHeight / 2 < box.top) y = box.top + lineHeight / 2;
      if (y + height - lineHeight / 2 > box.bottom) y = box.bottom - height + lineHeight / 2;
      y = std::max(y, box.top + lineHeight / 2);
      // Flipped to the left side, the text ends exactly at the anchor, since x was the anchor plus
      // 5.
      if (x + width > box.right) x -= width + 5;
      if (boxed) dc->FillSolidRect(x, y - lineHeight / 2, width, height, ColourOf(89, RGB(0, 0, 128)));
      for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        dc->TextOut(x, y - lineHeight / 2 + (int)i * lineHeight, lines[i], lines[i].GetLength());
      dc->SetBkMode(oldMode);
      dc->SetTextColor(oldText);
      break;
    }
    // One polyline is spread over several calls: a non-zero code sets the start, zero draws on
    // from the dc's current position. Anything that moves that position in between breaks the
    // line.
    case 4:
      if (code)
        dc->MoveTo(A.x, A.y);
      else
        dc->LineTo(A.x, A.y);
      break;
    case 5: {
      int left = A.x, right = A.x;
      // Code 255 makes the stick as wide as the bar spacing. The cast is needed because the code
      // is held signed, where 255 reads as -1.
      if ((BYTE)code == 255) {
        left = A.x - s.spacing / 2;
        right = A.x + s.spacing / 2;
      } else {
        // The width comes from the first item if there is one, otherwise from the code. Zero
        // leaves left and right equal, so only a line is drawn.
        const double widthValue = shape.count > 0 && shape.items ? shape.items[0].value : code;
        double h = 5 * widthValue;
        if (h != 0) {
          h = std::clamp(h, 5.0, 2000.0);
          // With spacing 9 and width value 4, h is 20, the stick is 3.6 rounded up to 4 and made
          // odd as 5, and the gap is 0.3375 rounded up to 1. Half of their sum is 3, so the stick
          // runs from 3 pixels left of the bar to 3 right.
          int stick = (int)std::ceil(s.spacing * h * 0.02);
          // An odd width lets the stick sit evenly around the bar's centre pixel.
          if (stick >= 3 && stick % 2 == 0) ++stick;
          int gap = (int)std::ceil((50 - h) * s.spacing * 0.00125);
          if (stick <= 1) {
            gap = s.spacing / 2;
            stick = 1;
          }
          const int half = (gap + stick) / 2;
          left = A.x - half;
          right = A.x + half;
        }
      }
      RECT r{left, std::min(A.y, B.y), right, std::max(A.y, B.y)};
      // A hollow stick skips the fill; the outline is drawn in both cases with the current pen.
      if (!hollow) dc->FillSolidRect(&r, s.colour);
      dc->MoveTo(r.left, r.top);
      dc->LineTo(r.right, r.top);
      dc->LineTo(r.right, r.bottom);
      dc->LineTo(r.left, r.bottom);
      dc->LineTo(r.left, r.top);
      break;
    }
    case 6: {
      ColorSetting* e = PainterColor(code == 1 ? 9 : 11);
      CPen pen(PenStyleOf(e), e ? e->penWidth : 1, e ? e->color : RGB(255, 255, 255));
      SelectGuard guard(dc, &pen);
      Segment(dc, A, B);
      DrawSignalMark(A.x, A.y, 8, s.spacing, nullptr);
      break;
    }
    case 7: {
      // Mode 1 opens the trade line with a "B" mark, mode 2 closes it with an "S" mark, and other
      // modes draw the stretch between.
      if (code != 1) break;
      ColorSetting* rise = PainterColor(9);
      CPen wide(PenStyleOf(rise), 2, RGB(0xDB, 0xDB, 0x00)), dashed(3, 0, RGB(0xDB, 0xDB, 0x00));
      if (mode == 1) {
        const COLORREF old = dc->SetTextColor(ColourOf(9, RGB(255, 60, 60)));
        // The line starts one and a half bars before its point: 15 pixels to the left at spacing
        // 10.
        const POINT at{TruncPixel(A.x - 1.5 * s.spacing), A.y};
        DrawSignalMark(at.x, at.y, 0x4000, s.spacing, "B");
        {
          // The inner block ends this guard before the dashed pen is selected for the mark.
          SelectGuard guard(dc, &wide);
          Segment(dc, at, B);
        }
        SelectGuard guard(dc, &dashed);
        DrawSignalMark(at.x, A.y - 5, 256, 4, nullptr);
        dc->SetTextColor(old);
      } else if (mode == 2) {
        const COLORREF old = dc->SetTextColor(ColourOf(10, RGB(0, 230, 0)));
        DrawSignalMark(A.x, A.y, 0x4000, s.spacing, "S");
        SelectGuard guard(dc, &dashed);
        DrawSignalMark(A.x, A.y - 5, 256, 4, nullptr);
        dc->SetTextColor(old);
      } else {
        SelectGuard guard(dc, &wide);
        Segment(dc, A, B);
      }
      break;
    }
    case 8: {
      auto ray = [&](POINT from, POINT through) {
        // The slope comes from the shape, so the second point only sets how far the ray goes
        // sideways; its y is not used.
        const double slope = shape.number;
        const int dx = through.x - from.x;
        POINT end{through.x, TruncPixel(from.y + slope * dx)};
        // Only y is limited, x stays, so a ray cut at the edge is drawn flatter than its slope.
        end.y = std::clamp((int)end.y, box.top, box.bottom);
        Segment(dc, from, end);
        DrawSignalMark(from.x, from.y, 1024, 2, nullptr);
        DrawSignalMark(end.x, end.y, 1024, 2, nullptr);
      };
      // B reflected through A: A (100,50) and B (140,30) give (60,70). Code 1 draws away from B, 2
      // both ways, other codes towards B.
      const POINT mirrored{2 * A.x - B.x, 2 * A.y - B.y};
      if (code == 1)
        ray(A, mirrored);
      else if (code == 2)
        ray(A, mirrored), ray(A, B);
      else
        ray(A, B);
      break;
    }
    case 10: {
      if (s.suppress != 0) break;
      const double slope = shape.number;
      // Only B's x is used; y follows from the slope. If no pixel on the way lies inside the plot,
      // x ends at A and nothing is drawn.
      int x = B.x;
      auto yAt = [&](int px) { return TruncPixel(A.y + slope * (px - A.x)); };
      // Bounded by the plot width: each step moves one pixel towards A.
      while (x != A.x && (yAt(x) < box.top || yAt(x) > box.bottom || x > box.right || x < box.left))
        x += x > A.x ? -1 : 1;
      Segment(dc, A, POINT{x, yAt(x)});
      break;
    }
    case 11: {
      // The items are open, high and low; the close is the bar's own value, so three items are
      // enough.
      if (shape.count < 3 || !shape.items) break;
      const double open = shape.items[0].value, high = shape.items[1].value, low = shape.items[2].value;
      const double close = s.barValue;
      POINT hp, lp, op, cp;
      ValueToPoint(&hp, s.barPosition, high);
      ValueToPoint(&lp, s.barPosition, low);
      ValueToPoint(&op, s.barPosition, open);
      ValueToPoint(&cp, s.barPosition, close);
      RECT body{hp.x - s.spacing / 2, std::min(op.y, cp.y), hp.x + s.spacing / 2, std::max(op.y, cp.y)};
      CPen upPen(PS_SOLID, 1, ColourOf(41, RGB(255, 60, 60))), downPen(PS_SOLID, 1, ColourOf(42, RGB(0, 255, 230)));
      CBrush upBrush(ColourOf(43, 0)), downBrush(ColourOf(44, RGB(0, 255, 230)));
      // An open equal to the close counts as rising.
      DrawCandle(open <= close, hp.x, hp.y, lp.y, body, &upPen, &upBrush, &downPen, &downBrush);
      break;
    }
    case 18: {
      COLORREF fill = s.colour;
      // The first item's value, if present, overrides the shape's colour.
      if (shape.count > 0 && shape.items) fill = (COLORREF)(DWORD)(long long)shape.items[0].value;
      if (code == 1) {
        if (mode == 1)
          DrawNumberedBitmap(dc, B.x, hollow == 0 ? B.y - 20 : B.y, hollow, 0, 0);
        else
          DrawImage(dc, 107 + hollow, A.x, A.y);
        break;
      }
      POINT corners[4];
      if (code == 2) {
        // The band fills from the segment to the top edge when A is level with or above B,
        // otherwise to the bottom. A (10,100) and B (20,80) with bottom 300 add the corners
        // (20,300) and (10,300).
        const int edge = A.y <= B.y ? box.top : box.bottom;
        corners[0] = A, corners[1] = B, corners[2] = POINT{B.x, edge}, corners[3] = POINT{A.x, edge};
      } else if (code == 3 || code == 4) {
        // The corners are joined in this order, so the caller must give them going round the
        // outline.
        corners[0] = A, corners[1] = B, corners[2] = s.c, corners[3] = s.d;
      } else {
        break;
      }
      CBrush fillBrush(fill);
      CPen pen(PS_SOLID, 1, fill);
      // Without items both guards stay idle, and the polygon keeps the brush in the shape's colour
      // and the caller's pen.
      SelectGuard b(dc, shape.count > 0 ? (CGdiObject*)&fillBrush : nullptr);
      SelectGuard p(dc, shape.count > 0 ? (CGdiObject*)&pen : nullptr);
      dc->Polygon(corners, 4);
      break;
    }
    default:
      break;
  }
}
