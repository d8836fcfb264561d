#pragma once
// A curve window of many series over one time axis: each series is a group of lines sharing a
// value scale and a drawing style, one shown at a time. The cursor line follows clicks and the
// arrow keys, a drag scrolls a zoomed axis, and every cursor move sends the parent the values of
// all lines at the cursor (WM_USER+100).
#include <memory>
#include <vector>

#include "mfc/Afx.h"
#include "tools/monitor/CurvePainter.h"
#include "tools/monitor/ServerDataDrawWnd.h"

// Text kinds of the axis labels.
enum CurveTextKind {
  CURVE_TEXT_INTEGER = 0,
  CURVE_TEXT_CHINESE_UNITS = 1,  // 亿 / 万
  CURVE_TEXT_DECIMAL_UNITS = 2,  // G / M / K by 1000
  CURVE_TEXT_NONE = 3,
  CURVE_TEXT_DATE = 4,
  CURVE_TEXT_DAY_TIME = 5,
  CURVE_TEXT_TIME = 6,
  CURVE_TEXT_PERCENT = 7,
  CURVE_TEXT_BINARY_UNITS = 8,  // G / M / K by 1024
  CURVE_TEXT_PLAIN = 9,
};
enum CurveSeriesKind { SERIES_DRAW_CURVES = 0, SERIES_DRAW_STICKS = 1 };

// The text of a value (or of a time, in seconds since 1970) in a text kind.
CString ValueFormatter(int32_t value, int kind);
// Rounds a series' scale outward for its text kind; the maximum never ends below the minimum.
void ScaleRounder(int kind, int32_t* maximum, int32_t* minimum);

// A label built while painting: time labels by x from the plot's left, value labels by y.
struct AxisLabel {
  int position = 0;
  COLORREF colour = 0;
  int32_t value = 0;
  CString text;
};

// A group of lines with one scale: lines other than the largest are multiplied by whole factors
// over the scaled range so that all fill about the same height.
struct CurveSeries {
  std::unique_ptr<CCurvePainter> painter;
  std::vector<CurveLine> lines;
  int drawKind = SERIES_DRAW_CURVES;
  int valueTextKind = CURVE_TEXT_INTEGER;
  int32_t scaleMax = 0;
  int32_t scaleMin = 0;
  int scaledFirst = 0;
  int scaledLast = -1;

  // The scale over samples [first, last]: undoes the factors of the last range, then finds them anew.
  void ComputeScale(int first, int last);
};

class CMultiDrawLineWnd : public CWnd {
  DECLARE_DYNAMIC(CMultiDrawLineWnd)

 public:
  CMultiDrawLineWnd();
  ~CMultiDrawLineWnd() override;

  BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style);
  void SetData(int count, const int32_t* times, int timeTextKind);
  void AddSeries(const std::vector<CurveLine>& lines, int drawKind, int valueTextKind);
  void Clear();
  void RemoveSeries(int index);
  void SelectSeries(int index);
  BOOL IsValidSeriesIndex(int index) const { return index >= 0 && index < (int)m_series.size(); }
  void SetMessage(BOOL on, LPCSTR text);
  void Zoom(BOOL out);
  BOOL GetFitMode() const { return m_fitMode; }
  void SetFitMode(BOOL fit);
  BOOL SetPixelsPerSample(int n);
  void SetMouseMode(int mode);
  int XToIndex(int x) const;
  int IndexToX(int index) const;
  // Places the cursor line on a sample, scrolling when it lies outside the plot.
  void ScrollToCursor(int index);
  // After zoom, fit or size changes: the page of the plot that holds the cursor.
  void EnsureCursorVisible();
  BOOL PreTranslateMessage(MSG* msg) override;

  // The labels of the last paint, and state the owner and tests read.
  std::vector<AxisLabel> BuildTimeLabels() const;
  std::vector<AxisLabel> BuildValueLabels() const;
  int GetSeriesCount() const { return (int)m_series.size(); }
  const CurveSeries* GetSeries(int i) const { return IsValidSeriesIndex(i) ? m_series[i].get() : nullptr; }
  int GetSelectedSeries() const { return m_selected; }
  int GetSampleCount() const { return m_sampleCount; }
  int GetZoom() const { return m_zoom; }
  int GetScrollOffset() const { return m_scroll; }
  int GetTotalWidth() const { return m_totalWidth; }
  int GetPlotWidth() const { return m_plotWidth; }
  RECT GetPlotRect() const { return m_plot; }
  int GetCursorIndex() const { return m_cursorIndex; }
  int GetCursorX() const { return m_cursorX; }
  BOOL IsCursorShown() const { return m_cursorShown; }
  BOOL IsMessageMode() const { return m_messageMode; }
  const CString& GetMessageText() const { return m_message; }
  int GetFirstVisible() const { return m_firstVisible; }
  int GetVisibleCount() const { return m_visibleCount; }
  const CurvePoint* GetVisibleX() const { return m_visibleX.data(); }

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  static void RegisterWindowClass();
  void ComputeRects();
  void ComputeTotalWidth();
  void ComputeVisible(BOOL force);
  void SetUpPainter(CCurvePainter& painter) const;
  void PlacePainter(CCurvePainter& painter) const;
  void NotifyParent();
  void DrawSeries(CDC* dc, CurveSeries& series);
  void DrawLabels(CDC* dc);

  RECT m_client{0, 0, 0, 0};
  RECT m_plot{0, 0, 0, 0};
  int m_plotWidth = 0;
  int m_timeTextKind = CURVE_TEXT_DAY_TIME;
  int m_mouseMode = 0;
  BOOL m_messageMode = FALSE;
  CString m_message;
  int m_pixelsPerSample = 1;
  int m_zoom = 1;
  int m_scroll = 0;
  CFont m_labelFont, m_messageFont;
  BOOL m_fitMode = TRUE;
  int m_sampleCount = 0;
  std::vector<int32_t> m_times;
  int m_cursorIndex = 0;
  int m_cursorX = 0;
  int m_totalWidth = 0;
  BOOL m_cursorShown = FALSE;
  POINT m_lastMouse{0, 0};
  std::vector<std::unique_ptr<CurveSeries>> m_series;
  int m_selected = -1;
  std::vector<CurvePoint> m_visibleX;
  int m_firstVisible = 0;
  int m_visibleCount = 0;
  HCURSOR m_cursors[3] = {nullptr, nullptr, nullptr};
};
