#include "tools/monitor/CurvePainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "chartbase/ChartDC.h"

namespace {

int PenStyle(const ColorSetting& attr) { return attr.penStyle < 0 ? PS_SOLID : attr.penStyle; }

// Selects a pen for its lifetime and gives the old one back.
class CurvePen {
 public:
  CurvePen(CDC* dc, const ColorSetting& attr) : m_dc(dc), m_pen(PenStyle(attr), attr.penWidth, attr.color) {
    m_old = m_dc->SelectObject(&m_pen);
  }
  ~CurvePen() { m_dc->SelectObject(m_old); }

 private:
  CDC* m_dc;
  CPen m_pen;
  CPen* m_old;
};

// The base conversion of (x offset, height) to a device point, for the loops over long series.
// Offsets that rise inside one pixel column keep its x without another division, and the rows of
// the plot's heights come from a table made once per drawing. It gives the points OffsetToPoint gives.
class OffsetMapper {
 public:
  explicit OffsetMapper(const CChartPainter& painter) : m_p(painter) {
    const int height = std::max(0, painter.plotBox.height);
    m_rows.resize((size_t)height + 1);
    for (int h = 0; h <= height; ++h) m_rows[h] = Row(h);
  }
  POINT operator()(float offsetX, int height) {
    if (offsetX != m_lastOffset) {
      if (!(offsetX > m_lastOffset && offsetX < m_columnEnd)) MapX(offsetX);
      m_lastOffset = offsetX;
    }
    return POINT{m_lastX, height >= 0 && height < (int)m_rows.size() ? m_rows[height] : Row(height)};
  }

 private:
  void MapX(float offsetX) {
    m_columnEnd = -1e30;
    if (m_p.xUnitsPerPixel == 0) {
      m_lastX = 0;
      return;
    }
    const double q = ((double)offsetX - m_p.dataX0) / m_p.xUnitsPerPixel;
    m_lastX = TruncPixel(q) + m_p.plotBox.left;
    // Offsets below the next column's start (less a margin for rounding) stay in this column.
    if (m_p.xUnitsPerPixel > 0 && q >= 0 && q < 1e9) {
      const double end = m_p.dataX0 + (std::floor(q) + 1) * m_p.xUnitsPerPixel;
      m_columnEnd = end - std::fabs(end) * 1e-9 - 1e-9;
    }
  }
  int Row(int height) const {
    int y = m_p.yUnitsPerPixel != 0 ? TruncPixel(m_p.plotBox.bottom - ((double)(float)height - m_p.dataY0) / m_p.yUnitsPerPixel) : 0;
    if (y <= m_p.plotBox.top) y = m_p.plotBox.top + 1;
    if (y >= m_p.plotBox.bottom) y = m_p.plotBox.bottom - 1;
    return y;
  }
  const CChartPainter& m_p;
  std::vector<int> m_rows;
  float m_lastOffset = -1e30f;
  double m_columnEnd = -1e30;
  int m_lastX = 0;
};

// trunc((v - min) * H / (max - min) + add) for many values: a multiplication by the ratio, and the
// exact expression only where the product lies too near a whole number to be sure of it.
class HeightMapper {
 public:
  HeightMapper(int plotHeight, int32_t max, int32_t min, double add)
      : m_height(plotHeight), m_min(min), m_range((double)max - min), m_add(add),
        m_ratio(m_range != 0 ? plotHeight / m_range : 0) {}
  int operator()(int32_t v) const {
    const double t = ((double)v - m_min) * m_ratio + m_add;
    if (t >= 0 && t < 1e9) {
      const int whole = (int)t;
      const double fraction = t - whole;
      if (fraction > 1e-6 && fraction < 1 - 1e-6) return whole;
    }
    return (int)(((double)v - m_min) * m_height / m_range + m_add);
  }

 private:
  int m_height;
  int32_t m_min;
  double m_range, m_add, m_ratio;
};

// Two-point lines gathered for one PolyPolyline call: the layer sets up its drawing once for all.
class SegmentBatch {
 public:
  explicit SegmentBatch(CDC* dc) : m_dc(dc) {}
  ~SegmentBatch() { Flush(); }
  // A line to its own start draws nothing.
  void Add(POINT from, POINT to) {
    if (from.x == to.x && from.y == to.y) return;
    m_points.push_back(from);
    m_points.push_back(to);
    m_counts.push_back(2);
  }
  void Flush() {
    if (!m_counts.empty()) m_dc->PolyPolyline(m_points.data(), m_counts.data(), (int)m_counts.size());
    m_points.clear();
    m_counts.clear();
  }

 private:
  CDC* m_dc;
  std::vector<POINT> m_points;
  std::vector<DWORD> m_counts;
};

}  // namespace

CCurvePainter::CCurvePainter() {
  *backgroundColor = &m_background;
  *gridVertColor = &m_gridVertical;
  *gridHorzColor = &m_gridHorizontal;
}

void CCurvePainter::SetBackgroundColour(COLORREF colour) { m_background.color = colour; }

void CCurvePainter::SetGridColours(COLORREF vertical, COLORREF horizontal) {
  m_gridVertical.color = vertical;
  m_gridHorizontal.color = horizontal;
}

POINT CCurvePainter::OffsetToPoint(float x, float y) {
  POINT p{0, 0};
  ValueToPointF(&p, x, y);
  return p;
}

int CCurvePainter::CurveHeight(int32_t v, int32_t max, int32_t min) const {
  if (max == min) return -1;
  return (int)(((double)v - min) * plotBox.height / ((double)max - min));
}

int CCurvePainter::StickHeight(int32_t v, int32_t max, int32_t min) const {
  if (max == min) return -1;
  return (int)(((double)v - min) * plotBox.height / ((double)max - min) + 0.5) - 1;
}

void CCurvePainter::FinishCurve(DWORD styleFlags, const POINT& last, LPCSTR name) {
  if (styleFlags & CURVE_EXTEND_RIGHT) {
    dc->MoveTo(last.x, last.y);
    dc->LineTo(plotBox.right, last.y);
  }
  if (m_curveNameLabels && name && *name) DrawTextAt(last.x, last.y, 0, name);
}

void CCurvePainter::DrawCurve(DWORD styleFlags, const CurvePoint* points, const int32_t* values, int count,
                              int32_t max, int32_t min, const ColorSetting& attr, LPCSTR name) {
  if (!dc || !points || !values || count < 1 || max == min) return;
  CurvePen pen(dc, attr);
  // Many samples share a pixel column when a long series is fitted to the plot. The segments inside
  // one column are vertical and chain end to start, so together they cover one run of rows: that
  // run is drawn as one line. Only a plain one-pixel pen leaves the same pixels that way.
  const bool collapse = PenStyle(attr) == PS_SOLID && attr.penWidth <= 1;
  OffsetMapper map(*this);
  const HeightMapper heightOf(plotBox.height, max, min, 0.0);
  bool previous = false;
  POINT last{0, 0};
  // Rows of the column covered so far; empty while top > bottom.
  int coveredTop = INT32_MAX, coveredBottom = INT32_MIN;
  // The segments go to the DC in one call at the end: each is drawn as MoveTo and LineTo would.
  SegmentBatch segments(dc);
  auto flushColumn = [&]() {
    if (coveredTop <= coveredBottom) segments.Add(POINT{last.x, coveredTop}, POINT{last.x, coveredBottom + 1});
    coveredTop = INT32_MAX, coveredBottom = INT32_MIN;
  };
  for (int i = 0; i < count; ++i) {
    if (IsMissingValue(values[i])) {
      flushColumn();
      previous = false;
      continue;
    }
    const POINT p = map(points[i].x - plotBox.left, heightOf(values[i]));
    if (previous && collapse && p.x == last.x) {
      // The segment last -> p covers its rows except p's own (none when both are one row). Written
      // without branches: the rows of a noisy series go up and down at random.
      int top = std::min(p.y, last.y) + (p.y < last.y), bottom = std::max(p.y, last.y) - (p.y >= last.y);
      const bool some = top <= bottom;
      top = some ? top : INT32_MAX;
      bottom = some ? bottom : INT32_MIN;
      coveredTop = std::min(coveredTop, top);
      coveredBottom = std::max(coveredBottom, bottom);
      last = p;
      continue;
    }
    flushColumn();
    if (previous) segments.Add(last, p);
    last = p;
    previous = true;
  }
  flushColumn();
  segments.Flush();
  if (previous) {
    lastPoint = last;
    FinishCurve(styleFlags, last, name);
  }
}

template <class Reference>
void CCurvePainter::DrawSticksWith(const CurvePoint* points, const int32_t* values, Reference reference, int count,
                                   int32_t max, int32_t min, const ColorSetting& rising, const ColorSetting& falling) {
  if (!dc || !points || !values || min >= max || count <= 0) return;
  CPen risingPen(PenStyle(rising), rising.penWidth, rising.color);
  CPen fallingPen(PenStyle(falling), falling.penWidth, falling.color);
  CPen* old = dc->SelectObject(&risingPen);
  const bool samePens = PenStyle(rising) == PenStyle(falling) && rising.penWidth == falling.penWidth &&
                        rising.color == falling.color;
  bool fallingNow = false;
  // Rows over the base that the sticks drawn in the last column with the current pen cover: a
  // stick that covers no more adds no pixel. A stick of height 1 covers none, one below 1 the base row.
  int drawnX = INT32_MIN, drawnCover = 0;
  OffsetMapper map(*this);
  const HeightMapper stickOf(plotBox.height, max, min, 0.5);
  SegmentBatch sticks(dc);
  for (int i = 0; i < count; ++i) {
    const int32_t x = (int32_t)points[i].x;
    if (IsMissingValue(x) || IsMissingValue(values[i])) continue;
    bool falls = false;
    // Two pens of one attribute draw alike: no switching between them.
    if (reference.present() && i > 0 && !samePens) falls = reference(i) < reference(i - 1);
    if (falls != fallingNow) {
      sticks.Flush();
      dc->SelectObject(falls ? &fallingPen : &risingPen);
      fallingNow = falls;
      drawnX = INT32_MIN;
    }
    if (values[i] == min) continue;
    const int height = stickOf(values[i]) - 1;
    const int cover = height >= 2 ? height - 1 : height == 1 ? 0 : 1;
    const POINT base = map(points[i].x - plotBox.left, 1);
    if (base.x == drawnX && cover <= drawnCover) continue;
    const POINT top = map(points[i].x - plotBox.left, height);
    sticks.Add(base, top);
    drawnCover = base.x == drawnX ? std::max(drawnCover, cover) : cover;
    drawnX = base.x;
  }
  sticks.Flush();
  dc->SelectObject(old);
}

namespace {
struct IntReference {
  const int32_t* values;
  bool present() const { return values != nullptr; }
  int32_t operator()(int i) const { return values[i]; }
};
struct RecordReference {
  const BYTE* records;
  bool present() const { return records != nullptr; }
  int32_t operator()(int i) const {
    int32_t v;
    memcpy(&v, records + 10 * (size_t)i, 4);
    return v;
  }
};
}  // namespace

void CCurvePainter::DrawSticks(DWORD, const CurvePoint* points, const int32_t* values, const int32_t* reference,
                               int count, int32_t max, int32_t min, const ColorSetting& rising,
                               const ColorSetting& falling) {
  DrawSticksWith(points, values, IntReference{reference}, count, max, min, rising, falling);
}

void CCurvePainter::DrawSticksByRecord(DWORD, const CurvePoint* points, const int32_t* values, const BYTE* records,
                                       int count, int32_t max, int32_t min, const ColorSetting& rising,
                                       const ColorSetting& falling) {
  DrawSticksWith(points, values, RecordReference{records}, count, max, min, rising, falling);
}

void CCurvePainter::DrawSignedSticks(const CurvePoint* points, const int32_t* values, int count, int32_t scale,
                                     const ColorSetting& positive, const ColorSetting& negative) {
  if (!dc || !points || !values || count < 0) return;
  CPen up(PenStyle(positive), positive.penWidth, positive.color);
  CPen down(PenStyle(negative), negative.penWidth, negative.color);
  CPen* old = dc->SelectObject(&up);
  const int baseline =
      m_centre != 0 ? plotBox.top - (int)((plotBox.bottom - plotBox.top) * m_centre * -0.5 / m_centre) : plotBox.top;
  for (int i = 0; i < count; ++i) {
    const int32_t v = values[i];
    if (v == 0x7FFFFFFF) continue;
    if (scale == 0) break;
    const int32_t x = (int32_t)points[i].x;
    if (IsMissingValue(x) || v == 0) continue;
    const int len = (int)((double)plotBox.height * v / scale + 0.5);
    dc->SelectObject(v > 0 ? &up : &down);
    dc->MoveTo(x, baseline);
    dc->LineTo(x, v > 0 ? baseline - len - 1 : baseline - len + 1);
  }
  dc->SelectObject(old);
}

int CCurvePainter::DrawSpacedMark(float x, float y, float minGap, float* lastX) {
  if (!lastX || x - *lastX <= minGap) return 0;
  const POINT p = OffsetToPoint(x, y);
  DrawSignalMark(p.x, p.y, 2048, 6, "");
  *lastX = x;
  return 1;
}

void CCurvePainter::DrawFlaggedCurve(DWORD styleFlags, const CurvePoint* points, const int32_t* records, int count,
                                     int32_t max, int32_t min, const ColorSetting& attr, BOOL spacedMarks,
                                     LPCSTR name) {
  if (!dc || !points || !records || count < 1 || max == min) return;
  CurvePen pen(dc, attr);
  bool previous = false;
  POINT last{0, 0};
  float lastMark = -1e9f;
  const float gap = plotBox.width / 10.0f;
  for (int i = 0; i < count; ++i) {
    const int32_t v = records[2 * i];
    if (IsMissingValue(v)) {
      previous = false;
      continue;
    }
    const float offsetX = points[i].x - plotBox.left;
    const float height = (float)CurveHeight(v, max, min);
    const POINT p = OffsetToPoint(offsetX, height);
    if (previous) {
      dc->MoveTo(last.x, last.y);
      dc->LineTo(p.x, p.y);
      if (records[2 * (i - 1) + 1] & 2) DrawSignalMark(last.x, last.y, 8192, 10, "");
    }
    if (spacedMarks) DrawSpacedMark(offsetX, height, gap, &lastMark);
    last = p;
    previous = true;
  }
  if (previous) FinishCurve(styleFlags, last, name);
}
