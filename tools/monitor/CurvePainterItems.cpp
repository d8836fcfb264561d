// Price bars and indicator lines of the curve painter, and the hit tests of what they drew.
#include <algorithm>
#include <cstring>

#include "chartbase/ChartDC.h"
#include "formula/FormulaValue.h"
#include "localdata/Records.h"
#include "tools/monitor/CurvePainter.h"

namespace {

// Negative styles, INDICATOR_BOX_PEN_STYLE among them, are no GDI pen styles and become a solid
// pen.
int PenStyleOf(const LineDrawAttr& attr) { return attr.penStyle < 0 ? PS_SOLID : attr.penStyle; }

bool ValidBar(const KLineRecord& r) { return !IsMissingValue(r.nTime) && r.nTime != 0 && !IsMissingValue(r.nClose); }

// A byte comparison is enough because RECT is four LONGs without padding.
bool SameRect(const RECT& a, const RECT& b) { return memcmp(&a, &b, sizeof a) == 0; }

// Two pens and two brushes, one pair selected at a time; the DC's own come back at the end.
class RiseFallTools {
 public:
  RiseFallTools(CDC* dc, const LineDrawAttr& rising, const LineDrawAttr& falling, COLORREF risingBrush,
                COLORREF fallingBrush)
      : m_dc(dc),
        m_risingPen(PenStyleOf(rising), rising.penWidth, rising.color),
        m_fallingPen(PenStyleOf(falling), falling.penWidth, falling.color),
        m_risingBrush(risingBrush),
        m_fallingBrush(fallingBrush) {
    // The rising pair is selected first to agree with m_rising, which starts as true; otherwise
    // the first Choose(true) would return early with the wrong tools in the DC.
    m_oldPen = dc->SelectObject(&m_risingPen);
    m_oldBrush = dc->SelectObject(&m_risingBrush);
  }
  // The body runs before the member pens and brushes are destroyed, so none of them is still
  // selected when its GDI object is deleted.
  ~RiseFallTools() {
    m_dc->SelectObject(m_oldPen);
    m_dc->SelectObject(m_oldBrush);
  }
  // Selects again only when the choice changes.
  void Choose(bool rising) {
    if (rising == m_rising) return;
    m_rising = rising;
    m_dc->SelectObject(rising ? &m_risingPen : &m_fallingPen);
    m_dc->SelectObject(rising ? &m_risingBrush : &m_fallingBrush);
  }
  CPen* Pen(bool rising) { return rising ? &m_risingPen : &m_fallingPen; }
  CBrush* Brush(bool rising) { return rising ? &m_risingBrush : &m_fallingBrush; }

 private:
  CDC* m_dc;
  CPen m_risingPen, m_fallingPen;
  CBrush m_risingBrush, m_fallingBrush;
  CPen* m_oldPen;
  CBrush* m_oldBrush;
  bool m_rising = true;
};

}  // namespace

// Scales linearly and does not clamp: with min 100, max 300 and a plot 100 high, 250 gives 75 and
// 50 gives -25. An empty range gives 0, where CurveHeight gives -1.
int CCurvePainter::ValueHeight(double v, double max, double min) const {
  if (max == min) return 0;
  return TruncPixel((v - min) * plotBox.height / (max - min));
}

// Callers pass their loop index as id and read the result as 1 for a hit and 2 for an order to
// stop searching.
int CCurvePainter::HitTestRect(int flags, POINT point, RECT rect, int id, const void*, int) {
  // The base conversion keeps -1 corners as they are.
  return HitTestShape(flags, point, rect, id);
}

// Records are indexed absolutely and points relative to start, so points needs an entry for each
// bar from start up to the clipped end.
void CCurvePainter::DrawCandles(DWORD styleFlags, const CurvePoint* points, const KLineRecord* records,
                                int recordCount, int start, int n, int barWidth, int32_t max, int32_t min,
                                const LineDrawAttr& rising, const LineDrawAttr& falling, COLORREF risingBrush,
                                COLORREF fallingBrush, int figureId) {
  if (!dc || !points || !records || n < 1 || recordCount < 1 || start < 0 || start >= recordCount) return;
  const int end = std::min(start + n, recordCount);
  RiseFallTools tools(dc, rising, falling, risingBrush, fallingBrush);
  const float gap = plotBox.width / 10.0f;
  float lastMark = -1e9f;
  int highest = -1, lowest = -1;
  RECT previous{-1, -1, -1, -1};
  int previousX = INT32_MIN, previousHigh = 0, previousLow = 0;
  for (int i = start; i < end; ++i) {
    const KLineRecord& r = records[i];
    if (!ValidBar(r)) continue;
    const float offsetX = points[i - start].x - plotBox.left;
    const POINT open = OffsetToPoint(offsetX, (float)ValueHeight(r.nOpen, max, min));
    const POINT high = OffsetToPoint(offsetX, (float)ValueHeight(r.nHigh, max, min));
    const POINT low = OffsetToPoint(offsetX, (float)ValueHeight(r.nLow, max, min));
    const POINT close = OffsetToPoint(offsetX, (float)ValueHeight(r.nClose, max, min));
    // Device y grows downward, so the smaller y is the top of the body whichever way the bar went.
    // Halving is in whole pixels: a width of 5 spans x - 2 to x + 2.
    RECT body{high.x - barWidth / 2, std::min(open.y, close.y), high.x + barWidth / 2, std::max(open.y, close.y)};
    // When the price bars are the current curve, which HitTestItems can make them, marks are set
    // along the highs, more than a tenth of the plot width apart.
    if (lineIndex == CURVE_ID_PRICE_BARS)
      DrawSpacedMark(offsetX, (float)ValueHeight(r.nHigh, max, min), gap, &lastMark);
    // The bar before start is consulted too, so the first drawn bar gets the same colour wherever
    // the drawn range begins. Without a valid predecessor the bar's own open stands in.
    const int32_t previousClose = i > 0 && ValidBar(records[i - 1]) ? records[i - 1].nClose : r.nOpen;
    bool up;
    // Here only the step between closes counts: a rise of 1 gives 100 > 3 and is up, an equal
    // close is not. The 64-bit difference cannot overflow. In the last case a bar with open and
    // close both 500 falls after a close of 510, and rises when it has no predecessor.
    if (figureId == FIGURE_POINT_AND_FIGURE)
      up = ((int64_t)r.nClose - previousClose) * 100 > 3;
    else if (owner)
      up = IsUpBar(i);
    else
      up = r.nClose != r.nOpen ? r.nClose > r.nOpen : r.nClose >= previousClose;
    // Bars that fall on the same pixels as the last one are drawn once.
    if (!(SameRect(body, previous) && high.x == previousX && high.y == previousHigh && low.y == previousLow))
      DrawCandle(up, high.x, high.y, low.y, body, tools.Pen(true), tools.Brush(true), tools.Pen(false),
                 tools.Brush(false));
    previous = body;
    previousX = high.x, previousHigh = high.y, previousLow = low.y;
    // Strict comparisons keep the earliest bar among equal extremes.
    if (highest < 0 || r.nHigh > records[highest].nHigh) highest = i;
    if (lowest < 0 || r.nLow < records[lowest].nLow) lowest = i;
  }
  // The first valid bar sets highest and lowest together, so testing one of them covers both.
  if ((styleFlags & CURVE_NO_EXTREME_LABELS) || highest < 0) return;
  for (const auto& [index, value] : {std::pair{highest, records[highest].nHigh}, std::pair{lowest, records[lowest].nLow}}) {
    CString text;
    // The lower bound of 1 keeps an unset divisor from dividing by zero; a value of 12345 with
    // divisor 100 is formatted from 123.45.
    FormatValue(valueDecimals, text, (double)value / std::max(1, valueDivisor));
    const POINT p = OffsetToPoint(points[index - start].x - plotBox.left, (float)ValueHeight(value, max, min));
    DrawTextAt(p.x, p.y, 0, text);
  }
}

// Chooses one of three ways to draw, tested in this order: drawing functions, sticks or boxes,
// then lines. The first two return when done, so their flags override the line and mark flags.
void CCurvePainter::DrawIndicator(DWORD styleFlags, const CurvePoint* points, const FormulaValue* values, int count,
                                  int start, int n, double max, double min, const IndicatorLineArgs& line) {
  if ((styleFlags & CURVE_HIDDEN) || !dc || !points || !values || n < 1 || start < 0 || start >= count) return;
  const int end = std::min(start + n, count);
  const DWORD f = line.flags;
  RiseFallTools tools(dc, line.rising, line.falling, line.risingBrush, line.fallingBrush);
  // Takes an absolute value index, which must lie in [start, end) because points begins at start.
  auto pointOf = [&](int i, double v) {
    return OffsetToPoint(points[i - start].x - plotBox.left, (float)ValueHeight(v, max, min));
  };
  if (f & INDICATOR_DRAWING_FUNCTIONS) {
    for (int i = start; i < end; ++i) {
      const FormulaValue& v = values[i];
      if (v.IsInvalid()) continue;
      const POINT a = pointOf(i, v.value);
      const FormulaValueExt* ext = v.ext;
      const BYTE kind = ext ? ext->flags[0] : 0;
      if (ext && kind == 2) {
        int16_t ahead;
        // The distance sits at an odd offset in the byte array, so it is copied out instead of
        // read through a cast pointer. It is signed and may point back.
        memcpy(&ahead, &ext->flags[1], 2);
        const int j = i + ahead;
        // A line whose other end lies outside the drawn range is dropped, since no x is known for
        // it. With start 100, end 200 and i 150, a distance of 20 reaches 170 and is drawn; 60 is
        // not.
        if (j >= start && j < end) {
          const POINT b = pointOf(j, ext->number);
          dc->MoveTo(a.x, a.y);
          dc->LineTo(b.x, b.y);
        }
      } else if (!ext || kind == 9 || kind == 10 || kind == 13 || kind == 14 || kind == 19) {
        // Both ends of the shape start at the value's own point. Values with a kind not listed
        // here draw nothing.
        FormulaShapeArgs shape;
        shape.colour = line.rising.color;
        shape.a = shape.b = a;
        shape.shape = ext;
        shape.barValue = v.value;
        DrawFormulaShape(shape);
      }
    }
    return;
  }
  // The raw style has to be tested, as the pens already hold it converted to solid.
  const bool boxPen = line.rising.penStyle == INDICATOR_BOX_PEN_STYLE;
  if ((f & (INDICATOR_STICKS | INDICATOR_BOXES)) || boxPen) {
    const int zeroHeight = ValueHeight(0, max, min);
    RECT previous{-1, -1, -1, -1};
    for (int i = start; i < end; ++i) {
      const FormulaValue& v = values[i];
      if (v.IsInvalid()) continue;
      bool up;
      // Sticks alone go by the sign of the value, boxes alone by the bar's direction when there is
      // an owner. With both flags either one suffices, so a negative value on a rising bar still
      // gets the rising tools.
      if ((f & INDICATOR_STICKS) && !(f & INDICATOR_BOXES))
        up = v.value >= 0;
      else if (f & INDICATOR_STICKS)
        up = v.value >= 0 || (owner ? IsUpBar(i) : false);
      else if (f & INDICATOR_BOXES)
        up = owner ? IsUpBar(i) : v.value >= 0;
      else
        up = v.value >= 0;
      tools.Choose(up);
      const POINT top = pointOf(i, v.value);
      const POINT zero = OffsetToPoint(points[i - start].x - plotBox.left, (float)zeroHeight);
      if ((f & INDICATOR_STICKS) && !(f & INDICATOR_BOXES) && !boxPen) {
        const RECT stick{top.x, top.y, top.x, zero.y};
        // Neighbours that land on the same pixels are drawn once; only the item drawn last is
        // compared.
        if (SameRect(stick, previous)) continue;
        previous = stick;
        dc->MoveTo(top.x, top.y);
        dc->LineTo(zero.x, zero.y);
        continue;
      }
      const int x = top.x + line.itemOffset * line.itemStep;
      // The right edge is counted from the left one, which keeps odd widths whole: width 5 at x
      // 100 spans 98 to 103. Values below zero have their point under the zero line, hence the min
      // and max.
      RECT box{x - line.itemWidth / 2, std::min(top.y, zero.y), x - line.itemWidth / 2 + line.itemWidth,
               std::max(top.y, zero.y)};
      if (SameRect(box, previous)) continue;
      previous = box;
      // A box without height or width is drawn as a line along the side it has left, so a value on
      // the zero line still shows.
      if (box.top == box.bottom) {
        dc->MoveTo(box.left, box.top);
        dc->LineTo(box.right, box.top);
      } else if (box.left == box.right) {
        dc->MoveTo(box.left, box.top);
        dc->LineTo(box.left, box.bottom);
      } else {
        dc->Rectangle(&box);
      }
    }
    return;
  }
  // Lines: each pair of consecutive values, as a mark at the earlier point or a segment.
  const bool marks = (f & (INDICATOR_MARK_SIGNAL | INDICATOR_MARK_WIDE | INDICATOR_MARK_DOT)) != 0;
  // Drawing happens when the next valid value arrives, so the last value of a run gets no mark,
  // and a value alone between two invalid ones leaves nothing.
  bool havePrevious = false;
  POINT last{0, 0};
  for (int i = start; i < end; ++i) {
    const FormulaValue& v = values[i];
    if (v.IsInvalid()) {
      havePrevious = false;
      continue;
    }
    const POINT p = pointOf(i, v.value);
    if (havePrevious) {
      // The first mark flag set in this order wins, and a mark replaces the segment.
      if (f & INDICATOR_MARK_SIGNAL)
        DrawSignalMark(last.x, last.y, 1, 4, "");
      else if (f & INDICATOR_MARK_WIDE)
        DrawSignalMark(last.x, last.y, 8, line.itemWidth, "");
      else if (f & INDICATOR_MARK_DOT)
        DrawSignalMark(last.x, last.y, 0x80, 1, "");
      else if (!marks && !(f & INDICATOR_NO_SEGMENTS)) {
        dc->MoveTo(last.x, last.y);
        dc->LineTo(p.x, p.y);
      }
    }
    last = p;
    havePrevious = true;
  }
}

// Tests the bodies, open to close, in the offsets HitTestRect expects: y is a height above the
// plot's bottom, not a device row. The result is an index into records, not into points.
int CCurvePainter::HitTestItems(DWORD styleFlags, POINT point, const CurvePoint* points, int pointCount,
                                const KLineRecord* records, int count, int start, int itemWidth, int32_t max,
                                int32_t min) {
  if (!points || !records || count <= 0 || pointCount <= 0 || start < 0 || start >= count) return -1;
  const int end = std::min(count, start + pointCount);
  for (int i = start; i < end; ++i) {
    const KLineRecord& r = records[i];
    if (!ValidBar(r)) continue;
    const int left = (int)(points[i - start].x - plotBox.left) - itemWidth / 2;
    const RECT rect{left, ValueHeight(r.nOpen, max, min), left + itemWidth, ValueHeight(r.nClose, max, min)};
    const int hit = HitTestRect(INDICATOR_BOXES, point, rect, i);
    if (hit == 2) return -1;
    if (hit == 1) {
      // DrawCandles reads this to decide on its marks, so a hit changes the next drawing unless
      // the style forbids it.
      if (!(styleFlags & CURVE_KEEP_CURRENT)) lineIndex = CURVE_ID_PRICE_BARS;
      return i;
    }
  }
  return -1;
}

// Rebuilds each item's outline as offsets and returns the first index hit. The flags are tested in
// a fixed order, bar range before boxes, sticks, points and lines, and the first match decides the
// shape.
int CCurvePainter::HitTestIndicator(DWORD styleFlags, POINT point, const CurvePoint* points, int pointCount,
                                    const FormulaValue* values, int count, int start, double max, double min,
                                    const IndicatorLineArgs& line, const KLineRecord* records) {
  if ((styleFlags & CURVE_HIDDEN) || !points || !values || count <= 0 || pointCount <= 0 || start < 0 ||
      start >= count)
    return -1;
  const DWORD f = line.flags;
  const int end = std::min(count, start + pointCount);
  const int w = line.itemWidth;
  const int zero = ValueHeight(0, max, min);
  bool havePrevious = false;
  POINT previous{0, 0};
  for (int i = start; i < end; ++i) {
    const FormulaValue& v = values[i];
    if (v.IsInvalid()) {
      havePrevious = false;
      continue;
    }
    const int x = (int)(points[i - start].x - plotBox.left);
    const POINT here{x, ValueHeight(v.value, max, min)};
    // Each shape as (flags, rectangle); a rectangle with flags 4 is an area, else a segment.
    RECT shapes[2];
    // Two entries suffice: only the point style adds a second shape, the segment from the previous
    // value.
    int shapeFlags[2] = {0, 0};
    int shapeCount = 0;
    if (f & INDICATOR_BAR_RANGE) {
      if (!records || records[i].nHigh == 0 || records[i].nLow == 0) continue;
      shapes[0] = RECT{x - w / 2, ValueHeight(records[i].nHigh, max, min), x - w / 2 + w,
                       ValueHeight(records[i].nLow, max, min)};
      shapeFlags[0] = INDICATOR_BOXES;
      shapeCount = 1;
    } else if (f & (INDICATOR_BOXES | INDICATOR_OFFSET_BARS)) {
      const int shifted = (f & INDICATOR_OFFSET_BARS) ? x + line.itemOffset * line.itemStep : x;
      // When min is above zero the zero line falls below the plot, so the base is raised to the
      // bottom: min 100, max 300 and height 200 give -100, which becomes 0. It also keeps a base
      // of -1 from being taken for a special corner.
      shapes[0] = RECT{shifted - w / 2, here.y, shifted - w / 2 + w, std::max(0, zero)};
      shapeFlags[0] = INDICATOR_BOXES;
      shapeCount = 1;
    } else if (f & (INDICATOR_STICKS | INDICATOR_LINE_STICKS)) {
      shapes[0] = RECT{x, here.y, x, zero};
      shapeCount = 1;
    } else if (f & INDICATOR_POINTS) {
      shapes[0] = RECT{x, here.y, x, here.y};
      shapeCount = 1;
      if (havePrevious) shapes[shapeCount++] = RECT{previous.x, previous.y, x, here.y};
    } else if (havePrevious) {
      const bool marks = (f & (INDICATOR_MARK_SIGNAL | INDICATOR_MARK_WIDE | INDICATOR_MARK_DOT)) != 0;
      // A mark is tested at the earlier point, where DrawIndicator puts it, yet the index reported
      // is that of the later value. The first value after a gap has no shape here.
      shapes[0] = marks ? RECT{previous.x, previous.y, previous.x, previous.y} : RECT{previous.x, previous.y, x, here.y};
      shapeCount = 1;
    }
    // Updated after the shapes are built, since they still need the earlier point.
    previous = here;
    havePrevious = true;
    for (int k = 0; k < shapeCount; ++k) {
      const int hit = HitTestRect(shapeFlags[k], point, shapes[k], i);
      if (hit == 2) return -1;
      if (hit == 1) {
        if (!(styleFlags & CURVE_KEEP_CURRENT)) lineIndex = (short)line.id;
        return i;
      }
    }
  }
  return -1;
}
