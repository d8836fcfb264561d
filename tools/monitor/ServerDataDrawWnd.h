#pragma once
// The monitor's curve window: pages of lines over one time axis, one page shown at a time as
// lines or sticks, with time labels under the plot and value labels at its left. Dragging
// scrolls a zoomed page; a click or the arrow keys set a cursor whose values go to the parent
// with WM_USER+100. In message mode only a text is shown.
#include <memory>
#include <vector>

#include "mfc/Afx.h"
#include "tools/monitor/CurvePainter.h"

#define SERVER_DATA_DRAW_CLASS "ServerDataDraw"
constexpr UINT WM_SERVER_DATA_CURSOR = WM_USER + 100;
// The class both curve windows are made of, registered once per process.
void RegisterServerDataDrawClass();
// The zoom factor stops here: beyond it one sample spans far more than a screen.
constexpr int SERVER_DATA_MAX_ZOOM = 1024;

// One line of a page: values stored multiplied by the scale factor.
struct CurveLine {
  int factor = 1;
  COLORREF colour = 0xFAC864;
  std::vector<int32_t> values;
};

enum ServerDataValueFormat { VALUE_FORMAT_BYTES = 0, VALUE_FORMAT_INTEGER = 1 };
enum ServerDataDrawKind { DRAW_KIND_LINES = 1, DRAW_KIND_STICKS = 2 };

class CServerDataPage {
 public:
  CServerDataPage(int n, const int32_t* times, const std::vector<CurveLine>& lines, RECT plot, int valueFormat);
  // Places the samples for the zoom and the plot rectangle.
  void Layout(int zoom, RECT plot);
  void SetScroll(int scroll) { m_scroll = scroll; }
  void Draw(CDC* dc, int kind);
  // The index of the sample at (x, y) with its values (divided by the factors) appended; -1 when
  // outside the plot or right of the last sample.
  int HitTest(POINT point, std::vector<int32_t>& values, int32_t* time) const;
  // The samples drawn: the first one and how many.
  void VisibleRange(int* first, int* count) const;
  double Step() const { return m_step; }

  int m_rows = 4, m_columns = 6;
  int m_max = 0, m_min = 0;
  int m_count = 0;
  std::vector<int32_t> m_times;
  std::vector<CurvePoint> m_points;
  std::vector<CurveLine> m_lines;
  RECT m_plot{0, 0, 0, 0};
  int m_zoom = 1, m_scroll = 0;
  CCurvePainter m_painter;
  int m_valueFormat = VALUE_FORMAT_INTEGER;

 private:
  double m_step = 0;
};

class CServerDataDrawWnd : public CWnd {
  DECLARE_DYNAMIC(CServerDataDrawWnd)

 public:
  CServerDataDrawWnd();
  ~CServerDataDrawWnd() override;

  BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style);
  void ClearPages();
  void AddPage(int n, const int32_t* times, const std::vector<CurveLine>& lines, int valueFormat);
  void SetPage(int index, int kind);
  void UpdateLabels();
  void SetMessage(int mode, LPCSTR text);
  void Zoom(BOOL zoomIn);
  void SetMouseMode(int mode);
  BOOL PreTranslateMessage(MSG* msg) override;

  struct TimeLabel {
    int x;
    int32_t time;
  };
  struct ValueLabel {
    int y;
    COLORREF colour;
    int value;
  };

  // State the dialog and tests read.
  int GetPageCount() const { return (int)m_pages.size(); }
  CServerDataPage* GetPage(int i) const { return i >= 0 && i < GetPageCount() ? m_pages[i].get() : nullptr; }
  int GetCurrentPage() const { return m_current; }
  int GetDrawKind() const { return m_kind; }
  int GetZoom() const { return m_zoom; }
  int GetScroll() const { return m_scroll; }
  BOOL IsMessageMode() const { return m_messageMode; }
  const CString& GetMessageText() const { return m_message; }
  BOOL IsCursorShown() const { return m_cursorShown; }
  const std::vector<int32_t>& GetCursorValues() const { return m_cursorValues; }
  const std::vector<int32_t>& GetIntervals() const { return m_intervals; }
  const std::vector<TimeLabel>& GetTimeLabels() const { return m_timeLabels; }
  const std::vector<ValueLabel>& GetValueLabels() const { return m_valueLabels; }
  RECT GetPlotRect() const { return m_plot; }
  // The text of a value label in a page's format.
  static CString FormatValueLabel(int value, int format);

 protected:
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnPaint();
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  void ComputeRects();
  void ComputeTimeLabels();
  void ComputeValueLabels();
  // Asks every page for the point; on a hit sends the cursor values to the parent and shows the cursor.
  bool HitAndNotify(POINT point);
  void SpreadScroll();

  std::vector<std::unique_ptr<CServerDataPage>> m_pages;
  int m_current = 0;
  int m_kind = DRAW_KIND_LINES;
  int m_sampleCount = -1;
  std::vector<int32_t> m_intervals;
  int m_zoom = 1, m_scroll = 0;
  RECT m_client{0, 0, 0, 0}, m_plot{0, 0, 0, 0};
  POINT m_lastMouse{0, 0};
  std::vector<int32_t> m_cursorValues;
  int32_t m_cursorTime = -1;
  BOOL m_cursorShown = FALSE;
  int m_cursorX = -1, m_cursorY = 0;
  int m_mouseMode = 0;
  BOOL m_messageMode = FALSE;
  CString m_message;
  HCURSOR m_cursors[3] = {nullptr, nullptr, nullptr};
  CFont m_smallFont, m_bigFont;
  std::vector<TimeLabel> m_timeLabels;
  std::vector<ValueLabel> m_valueLabels;
  int m_labelLines = 0;
};
