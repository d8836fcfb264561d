#pragma once
// The time-series drawing kit: curves, vertical sticks, signed sticks and spaced marks over the
// chart painter's scale model. Points are pairs of floats whose first member is the x pixel from
// the client's left; values are int32, and 0x7FFFFFFF and 0x80000000 mark missing ones.
#include <cstdint>

#include "chartbase/ChartPainter.h"
#include "formula/ColorSetting.h"

struct FormulaValue;
struct KLineRecord;

// The line attribute of the drawing operations: colour, pen style field, pen width field.
using LineDrawAttr = ColorSetting;

struct CurvePoint {
  float x, y;
};

// A value the data does not have.
inline bool IsMissingValue(int32_t v) { return v == 0x7FFFFFFF || v == (int32_t)0x80000000; }

// Style flag: a curve goes on flat to the plot's right edge after its last value.
constexpr DWORD CURVE_EXTEND_RIGHT = 0x20000000;
// Style flags of a figure: no value labels on the price bars; hit tests leave the current curve
// alone; the indicator is hidden.
constexpr DWORD CURVE_NO_EXTREME_LABELS = 0x2000;
constexpr DWORD CURVE_KEEP_CURRENT = 0x4000;
constexpr DWORD CURVE_HIDDEN = 0x10000;
// The current curve id of the price bars, and the figure whose bars rise by the close step.
constexpr int CURVE_ID_PRICE_BARS = 241;
constexpr int FIGURE_POINT_AND_FIGURE = 28731;

// Drawing flags of an indicator line.
enum : DWORD {
  INDICATOR_LINE_STICKS = 1,
  INDICATOR_STICKS = 2,
  INDICATOR_BOXES = 4,
  INDICATOR_POINTS = 8,
  INDICATOR_MARK_SIGNAL = 0x10,
  INDICATOR_MARK_WIDE = 0x20,
  INDICATOR_MARK_DOT = 0x40,
  INDICATOR_DRAWING_FUNCTIONS = 0x100,
  INDICATOR_OFFSET_BARS = 0x200,
  INDICATOR_NO_SEGMENTS = 0x8000,
  INDICATOR_BAR_RANGE = 0x40000,
};
// A main pen style that draws the values as boxes.
constexpr int INDICATOR_BOX_PEN_STYLE = -100;

// One indicator line and how it is drawn.
struct IndicatorLineArgs {
  DWORD flags = 0;          // INDICATOR_*
  int id = 0;               // the curve id a hit makes current
  LineDrawAttr rising;      // main attribute: rising pen
  LineDrawAttr falling;
  COLORREF risingBrush = 0, fallingBrush = 0;
  int itemWidth = 1;        // box width in pixels
  int itemOffset = 0;       // boxes shift by offset x step
  int itemStep = 0;
};

class CCurvePainter : public CTimeChartPainter {
 public:
  CCurvePainter();

  // The data range the pixel conversions map from.
  bool SetDataRange(double xMin, double yMin, double xMax, double yMax) { return SetDataWindow(xMin, yMin, xMax, yMax); }
  // x and y as offsets from the plot's left edge and bottom.
  POINT OffsetToPoint(float x, float y);

  // Colour items of the paint pass, kept by the painter.
  void SetBackgroundColour(COLORREF colour);
  void SetGridColours(COLORREF vertical, COLORREF horizontal);
  void SetCurveNameLabels(BOOL on) { m_curveNameLabels = on; }
  void AddStyle(DWORD bits) { style |= bits; }

  // The height in pixels of a value between min and max: curves truncate, sticks round and take
  // one off. -1 when the range is empty.
  int CurveHeight(int32_t v, int32_t max, int32_t min) const;
  int StickHeight(int32_t v, int32_t max, int32_t min) const;

  // A polyline through the consecutive values; a missing value breaks it.
  void DrawCurve(DWORD styleFlags, const CurvePoint* points, const int32_t* values, int count, int32_t max,
                 int32_t min, const ColorSetting& attr, LPCSTR name = nullptr);
  // Vertical sticks from the bottom to each value; the rising pen unless the reference falls.
  void DrawSticks(DWORD styleFlags, const CurvePoint* points, const int32_t* values, const int32_t* reference,
                  int count, int32_t max, int32_t min, const ColorSetting& rising, const ColorSetting& falling);
  // The same with the reference as the int32 at the start of each 10-byte record.
  void DrawSticksByRecord(DWORD styleFlags, const CurvePoint* points, const int32_t* values, const BYTE* records,
                          int count, int32_t max, int32_t min, const ColorSetting& rising, const ColorSetting& falling);
  // Sticks up or down from a baseline (the middle when centred, else the top), len = H * v / scale.
  void DrawSignedSticks(const CurvePoint* points, const int32_t* values, int count, int32_t scale,
                        const ColorSetting& positive, const ColorSetting& negative);
  // A curve over (value, flags) records; flag bit 1 marks a point, spaced marks on request.
  void DrawFlaggedCurve(DWORD styleFlags, const CurvePoint* points, const int32_t* records, int count, int32_t max,
                        int32_t min, const ColorSetting& attr, BOOL spacedMarks, LPCSTR name = nullptr);
  // A mark at (x, y) unless it is within minGap of the last one; 1 when drawn.
  int DrawSpacedMark(float x, float y, float minGap, float* lastX);
  // Price bars of records [start, start + n), points[k] the x of bar start + k; two pens and brushes.
  void DrawCandles(DWORD styleFlags, const CurvePoint* points, const KLineRecord* records, int recordCount, int start,
                   int n, int barWidth, int32_t max, int32_t min, const LineDrawAttr& rising,
                   const LineDrawAttr& falling, COLORREF risingBrush, COLORREF fallingBrush, int figureId = 0);
  // One indicator line of formula values [start, start + n) in its drawing style.
  void DrawIndicator(DWORD styleFlags, const CurvePoint* points, const FormulaValue* values, int count, int start,
                     int n, double max, double min, const IndicatorLineArgs& line);

  // Hit tests of drawn items from `start` on: the index hit, -1 when none (or when the search stops).
  // The rectangle is in offsets from the plot's left and bottom; -1 corners stay -1.
  int HitTestRect(int flags, POINT point, RECT rect, int id, const void* data = nullptr, int extra = 0);
  void Reserved13() {}
  int HitTestItems(DWORD styleFlags, POINT point, const CurvePoint* points, int pointCount, const KLineRecord* records,
                   int count, int start, int itemWidth, int32_t max, int32_t min);
  int HitTestIndicator(DWORD styleFlags, POINT point, const CurvePoint* points, int pointCount,
                       const FormulaValue* values, int count, int start, double max, double min,
                       const IndicatorLineArgs& line, const KLineRecord* records = nullptr);
  // Heights of a price or formula value between min and max as the curves map them.
  int ValueHeight(double v, double max, double min) const;

  // Centring parameter of the signed sticks (0: from the top).
  double m_centre = 0;

 private:
  template <class Reference>
  void DrawSticksWith(const CurvePoint* points, const int32_t* values, Reference reference, int count, int32_t max,
                      int32_t min, const ColorSetting& rising, const ColorSetting& falling);
  // After a curve's last point: the flat run to the right edge and the curve's name.
  void FinishCurve(DWORD styleFlags, const POINT& last, LPCSTR name);

  ColorSetting m_background{RGB(0, 0, 0), 0, 1};
  ColorSetting m_gridVertical{RGB(100, 100, 100), 2, 1};
  ColorSetting m_gridHorizontal{RGB(100, 100, 100), 2, 1};
  BOOL m_curveNameLabels = FALSE;
};
