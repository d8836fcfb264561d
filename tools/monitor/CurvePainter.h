#pragma once
// The time-series drawing kit: curves, vertical sticks, signed sticks and spaced marks over the
// chart painter's scale model. Points are pairs of floats whose first member is the x pixel from
// the client's left; values are int32, and 0x7FFFFFFF and 0x80000000 mark missing ones.
#include <cstdint>

#include "chartbase/ChartPainter.h"
#include "formula/ColorSetting.h"

struct CurvePoint {
  float x, y;
};

// A value the data does not have.
inline bool IsMissingValue(int32_t v) { return v == 0x7FFFFFFF || v == (int32_t)0x80000000; }

// Style flag: a curve goes on flat to the plot's right edge after its last value.
constexpr DWORD CURVE_EXTEND_RIGHT = 0x20000000;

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
