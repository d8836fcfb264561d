#pragma once
// The K-line figure: one pane of the technical-analysis page showing a stock's bars over a bar
// axis and a value axis. Its indicator object decides what it computes and draws; the figure owns
// the horizontal layout (bar width, shown bars, bar positions), the vertical scale and the order
// of a paint pass.
#include <memory>
#include <vector>

#include "chartbase/BarStrokes.h"
#include "chartbase/ColumnCurve.h"
#include "chartbase/ColumnStrokes.h"
#include "chartbase/MinuteFigure.h"
#include "charts/kline/DevicePixels.h"
#include "pages/PaneDrawing.h"

class CQvDataSource;
class CTechAnalysisObj;
struct FormulaLine;
struct FormulaValue;
struct KLineRecord;

// Figure ids of the page.
enum : int {
  FIGURE_MAIN = 0x20000,
  FIGURE_VOL = 0x20001,
  FIGURE_MACD = 0x20002,
  FIGURE_NET = 0x20003,
  FIGURE_OVERLAY_INDEX = 0x20004,
};
constexpr int KLINE_ZOOM_LEVELS = 17;
// Height of the title line above the plot.
constexpr int KLINE_TITLE_HEIGHT = 14;

// Bar width of a zoom level (0 fits every bar), in the ordinary or the wide table.
float ZoomBarWidth(int level, BOOL wide);
// Body width for a bar width: bodies are narrower than the step.
float ZoomBodyWidth(float barWidth, int level, BOOL wide);

// A page view paints each figure as one of its panes (CPaneDrawing).
class CDrawTechKLine : public CQvMinuteFigure, public CPaneDrawing {
  DECLARE_DYNCREATE(CDrawTechKLine)

 public:
  CDrawTechKLine();
  // A figure showing the indicator of the name ("KLINE" and the other main-chart kinds make a main chart).
  CDrawTechKLine(const RECT* area, LPCSTR name, int zoomLevel, const CDrawTechKLine* source = nullptr);
  // A figure by its axis value: -1 spreads a fixed number of points over the width (the fixed
  // time axis of the intraday figures), without an indicator; any other value is an ordinary
  // figure without a name.
  CDrawTechKLine(const RECT* area, int axisValue, int zoomLevel);
  ~CDrawTechKLine() override;
  BOOL IsFixedAxis() const { return m_bFixedAxis; }
  // Fixed axis: points per grid column (the stock's, by its trading minutes).
  void SetPointsPerColumn(int points) { m_nPointsPerColumn = points > 0 ? points : 30; }
  // Fixed axis: the exact x of a point (-1 outside the points).
  float GetFixedPointX(int index) const;
  // Fixed axis: the x of the grid's vertical lines (left, every column's first point, right).
  const std::vector<int>& GetGridXs() const { return m_gridX; }

  // The page's figure ids (0x20000 the main figure) are the objects' ids.
  void SetFigureId(int id) { m_nId = (UINT)id; }
  int SetArea(RECT rect) override { return MoveTo(&rect, nullptr); }
  // Formula values times this land on the scale (a price unit for curves over the bars).
  void SetValueScale(double scale) { m_dValueScale = scale; }

  // ---- data
  // Takes the page's bars (not owned); kind 0x0A01 keeps the cursor and scrolls to the end.
  void SetKLineData(const KLineRecord* bars, int count, int kind);
  void SetBarCount(int n);
  void SetDataSource(CQvDataSource* source) { m_pSource = source; }
  CQvDataSource* GetDataSource() const { return m_pSource; }
  const KLineRecord* GetBars(int* count) const {
    if (count) *count = m_nBarCount;
    return m_pKLineData;
  }
  int GetBarCount() const { return m_nBarCount; }
  int GetFirstBar() const { return m_nFirstBar; }
  int GetVisibleCount() const { return m_nVisibleCount; }
  int GetCursorBar() const { return m_nCursorBar; }
  // The value range the figure shows.
  void GetShownRange(double* low, double* high) const { *low = m_dLow, *high = m_dHigh; }
  void SetCursorBar(int bar);
  // Keeps the first bar within the bars; 1 when it changed.
  int SetFirstBar(int first);
  // Evaluates the indicator over all bars and ranges it over the shown ones.
  void Recompute();

  // ---- zoom and axis
  int SetZoomLevel(int level);
  int GetZoomLevel() const { return m_nZoomLevel; }
  float GetBarWidth() const { return m_fBarWidth; }
  float GetBodyWidth() const { return m_fBodyWidth; }
  void SetWideBars(BOOL wide) { m_bWideBars = wide; }
  void RecalAxisScalePos() override;
  // x of an absolute bar index; -1 outside the shown bars.
  int GetBarX(int index) const;
  // The absolute bar under x; -1 outside the shown bars.
  int HitTestBar(int x) const;
  // Drawn lines: bars before and after the shown ones continue at the bar width.
  FigureValue LinePointToValue(int x, int y) override;
  POINT LineValueToPoint(double bar, double value) override;
  int ValueToY(double value) const;
  double GetScaleMin();
  double GetScaleMax();
  // The value-axis strip beside the plot (left or right by the display switch).
  BOOL IsOnValueAxis(int x, int y) const;
  // A drag along the value axis: the top bound (the bottom one with "纵向从底部开始缩放") moves by
  // the pixels dragged at the scale the drag began on. BeginScaleDrag keeps that scale.
  void BeginScaleDrag();
  void DragScale(int pixels);
  void ResetScaleDrag();
  BOOL IsScaleDragged() const { return m_dTopShift != 0 || m_dBottomShift != 0; }
  // "坐标翻转": the highest value at the bottom.
  void SetFlipped(BOOL on);
  BOOL IsFlipped() const { return (m_wFlags & 8) != 0; }
  // A scale to draw on: both bounds known and apart (the low above the high when flipped).
  BOOL HasRange() const;
  void RecalcRange();
  // Figures drawn over another one take its value scale (the moving averages over the bars).
  void SetScaleLead(CDrawTechKLine* lead) { m_pScaleLead = lead; }
  // On the percentage axis a main chart is scaled so that its first shown close sits at 0 % of the
  // page's percentage range: stocks overlaid that way compare by their change.
  void SetPercentAxis(BOOL on);
  BOOL IsPercentAxis() const { return m_bPercentAxis; }
  // A figure drawn over others of its pane writes its title after the one before it.
  void SetTitleAfter(CDrawTechKLine* before) { m_pTitleAfter = before; }
  CDrawTechKLine* GetScaleLead() const { return m_pScaleLead; }
  // Painter style of the time-axis strip at the bottom (the page's last pane).
  void SetTimeAxis(BOOL on);
  // Moves the figure and sets its time axis, working the scale out once for both.
  void PlaceWithTimeAxis(const RECT& area, BOOL timeAxis);
  BOOL HasTimeAxis() const { return m_bTimeAxis; }
  int GetTimeAxisHeight() const;
  void SetPeriod(int period) { m_nPeriod = period; }

  // ---- drawing
  void Draw(CDC* dc, const RECT* clip) override;
  // The figure, and after the page's last figure the page's time axis, period label and cursor.
  void DrawPane(CDC* dc, const RECT& area) override;
  // The first shown figure of a pane: the pane's rows from below the pane above it down to its
  // frame's row, which the figures of the pane draw over and no further.
  BOOL GetOwnBand(RECT* band) override;
  // One drawn line alone, as the figure's drawing draws its lines.
  void DrawOneLine(CDC* dc, CDrawnLine* line);
  void DrawFormulaLine(CDC* dc, FormulaLine* line, int first, int count, double high, double low, int lineNumber);
  void DrawReferenceLine(CDC* dc, double value);
  void DrawBars(CDC* dc, int first, int count, int kind, int flags);
  int DrawTitleLine(CDC* dc);
  // Vertical lines where the page starts a new label unit (month, year, day).
  void DrawPeriodSeparators(CDC* dc);
  // The marks of the shown bars: information items, memos and ex-rights days.
  void DrawBarMarks(CDC* dc);
  // The moving cost distribution at the cursor bar, on day charts with the cost switch on.
  int DrawCostDistribution();
  int GetTitleRight() const { return m_nTitleRight; }
  // An overlaid stock's own colour: its candles' outlines and falling bodies (CLR_INVALID: the
  // ordinary rise and fall colours).
  void SetOverlayColour(COLORREF colour) { m_overlayColour = colour; }

  CTechAnalysisObj* GetTechObj() const { return m_pTechObj; }
  // Replaces the indicator object (the old one is deleted).
  void SetTechObj(CTechAnalysisObj* object);
  void SetSelected(int value);
  BOOL GetBarPrices(int i, double* open, double* close, double* previousClose) override;
  const void* GetDataObjectValue(int which) override;
  // The drawn lines anchor to these bars and this period.
  const KLineRecord* GetLineBars(int* count, int* period) override;
  int GetHighLow(int first, int end, int* low) const;

  // ---- cursor texts, zoom requests
  // The data text of a bar (title, body lines, date); FALSE for a bar outside the bars.
  BOOL GetDataText(CString& title, CString& body, CString& date, int bar, int y);
  // The value at a y of the plot in the figure's format; empty outside it.
  CString GetValueText(int y) const;
  // The tip of a mark near the point: information mines in the top strip, ex-rights at the bottom.
  BOOL GetMarkTip(int bar, int x, int y, CString& title, CString& text);
  // Zoom requests: 1 fit count bars, 2 a bar width of count, 3 and 4 widen by a pixel delta; the
  // cursor goes to value.
  int ApplyZoomRequest(int kind, float count, float value);
  // The zoom request of a selection from x0 to x1 (kind 1: its bar count, its last bar); FALSE for
  // fewer than two bars or at the widest bars.
  BOOL MakeSelectionZoom(int x0, int x1, BYTE* kind, float* count, float* last) const;
  // Bars the figure wants for a full view: the visible count plus the longest formula parameter below 360.
  int GetExtraBars() const;
  int GetFirstBarOpen() const;

  // ---- market replay (the replay dialog steps every figure of the page)
  int BeginReplay();
  int StepReplay(int n);
  int EndReplay();
  BOOL IsReplaying() const { return m_replay.active; }
  int GetReplayPosition() const { return m_replay.position; }
  int GetReplayEnd() const { return m_replay.end; }
  // The date of the replay's bar index (minute periods with the time); FALSE outside the bars.
  BOOL GetReplayBarDate(int index, SYSTEMTIME* date) const;
  // The replay's bar index nearest a date, -1 without a replay range.
  int FindReplayBar(const SYSTEMTIME& date) const;
  // The figure drawn into a rectangle at zoom level 8 with the bar in the middle and marked by a
  // dotted line; the figure's own view is left as it was.
  void DrawCentredSnapshot(CDC* dc, int bar, const RECT& rect);

  BYTE m_bNoAxes = 0;
  // FALSE: every stick and curve goes to the DC alone, as logical points (the reference pictures
  // of tests).
  static void SetReducesLines(BOOL on) { s_bReducesLines = on; }

 private:
  void Init(LPCSTR name, int zoomLevel, const CDrawTechKLine* source);
  int ValueToYIn(double value, double low, double high) const;
  // y of a value on the plot's scale, not kept within the plot (drawing clips instead).
  int PlotY(double value, double low, double high) const;
  void DrawFormulaLineClipped(CDC* dc, FormulaLine* line, int first, int count);
  // The plot's device pixels under the DC's scaling mapping, for a one-pixel copy pen; null under
  // MM_TEXT, printing or another raster operation.
  const CDevicePixels* PixelsOf(CDC* dc);
  // The rows of the line's values over shown bars [from, to) (PlotRows::kNoRow where missing),
  // indexed by bar: in a buffer kept between paints.
  const int* RowsOf(const FormulaLine* line, int from, int to, const int* column);
  bool SharesColumns(int first, int end) const;
  // Cuts [first, end) to the bars that have an x; their pixel columns, indexed by bar.
  const int* ShownBarColumns(int& first, int& end) const;
  // The pixel column of each shown bar, from its x.
  void KeepBarColumns();
  // Whether the shown bars reach the newest one; the first bar that keeps it shown at the new width.
  BOOL EndsAtNewestBar() const;
  int KeepNewestBarShown() const;
  // Each shown bar of [first, end) keeps `width` columns from its x clear of the next bar's x.
  bool KeepsApart(int first, int end, int width) const;

  struct KLineReplay {
    BOOL active = FALSE;
    int position = 0, start = 0, end = 0, first = 0;
    float savedWidth = 0;
  };
  KLineReplay m_replay;
  const KLineRecord* m_pKLineData = nullptr;
  CTechAnalysisObj* m_pTechObj = nullptr;
  int m_nFirstBar = 0;
  float m_fBarWidth = 0;
  float m_fBodyWidth = 0;
  int m_nPendingFirstBar = -1;
  int m_nTitleOffset = 0;
  BYTE m_bCentredView = 0;
  int m_nVisibleCount = 0;
  int m_nZoomLevel = 0;
  int m_nCursorBar = -1;
  int m_nLastCursor = -1;
  int m_nTitleRight = 0;
  int m_nPeriod = 6;
  BOOL m_bWideBars = FALSE;
  BOOL m_bTimeAxis = FALSE;
  double m_dHigh = -2147483648.0;
  double m_dLow = 2147483647.0;
  double m_dRowValue = 0;
  std::vector<float> m_barX;  // x of each shown bar
  std::vector<int> m_barColumn;  // and its pixel column
  bool m_bColumnLeftOfZero = false;  // a shown bar's column lies left of the picture
  CQvDataSource* m_pSource = nullptr;
  CDrawTechKLine* m_pScaleLead = nullptr;
  CDrawTechKLine* m_pTitleAfter = nullptr;
  BOOL m_bPercentAxis = FALSE;
  double m_dPercentBase = 0;
  COLORREF m_overlayColour = CLR_INVALID;  // the price at 0 % while on the percentage axis
  double m_dValueScale = 1.0;
  // The scale moved by a drag along the value axis, and the value per pixel the drag began with.
  double m_dTopShift = 0, m_dBottomShift = 0, m_dDragPerPixel = 0;
  BOOL m_bFixedAxis = FALSE;
  int m_nPointsPerColumn = 30;
  std::vector<int> m_gridX;
  // Kept between paints: a chart of thousands of bars fills them again at every repaint.
  CColumnStrokes m_columns;
  CColumnCurve m_columnCurve;
  CDevicePixels m_device;
  static BOOL s_bReducesLines;
  CBarStrokes m_bars;
  struct PendingBody {
    int top, bottom, pen;
  };
  std::vector<PendingBody> m_pending;  // DrawBars' bodies waiting for their second column
  std::vector<UINT> m_exRightsDays;  // DrawBarMarks' buffer
  std::vector<POINT> m_curve;
  // The shown bars' device columns, kept while the columns and the mapping stay, and a line's
  // device rows.
  struct DeviceColumnsKey {
    unsigned generation = 0, version = 0;
    int firstBar = -1;
    bool operator==(const DeviceColumnsKey& o) const {
      return generation == o.generation && version == o.version && firstBar == o.firstBar;
    }
  };
  DeviceColumnsKey m_deviceColumnsKey;
  // A dense curve's column runs or a sparse one's pixels, dense sticks' or candles' visible parts,
  // or candles apart, with what they were worked out from: the scale, plot, columns and mapping,
  // and the line's values and the bars' stamps and prices over the shown bars. A repaint that changes none
  // of these draws them again.
  struct KeptDrawing {
    struct Inputs {
      const FormulaLine* line = nullptr;  // none: the figure's candles
      int look = 0;                       // the line's style, or the candles' kind
      int from = 0, to = 0;
      double scale = 0, low = 0, high = 0;
      int top = 0, bottom = 0;
      bool leftOfZero = false, pixels = false;
      DeviceColumnsKey columns;
      bool dense = false;  // kept by pixel column (runs, strokes), or as points or strokes apart
      int half = 0;        // bars apart: their bodies' columns either side of the bar's
      int left = 0, right = 0;  // a sparse curve's: the plot's sides, which bound its kept pixels
      bool operator==(const Inputs& o) const {
        return line == o.line && look == o.look && from == o.from && to == o.to && scale == o.scale && low == o.low &&
               high == o.high && top == o.top && bottom == o.bottom && leftOfZero == o.leftOfZero && pixels == o.pixels &&
               columns == o.columns && dense == o.dense && half == o.half && left == o.left && right == o.right;
      }
    };
    Inputs inputs;
    std::vector<double> values;        // the values' doubles
    std::vector<unsigned char> bars;   // the fields of the bars the drawing reads
    CColumnCurve curve;
    // A sparse curve's device points, piece after piece, and each piece's count; the pixels they
    // put down, and the segments too long to walk before each paint's clip cuts them (two points each).
    std::vector<POINT> points;
    std::vector<DWORD> counts;
    std::vector<POINT> pixels, wild;
    std::vector<DWORD> wildCounts;
    CColumnStrokes strokes;
    CBarStrokes barStrokes;  // bars or sticks apart
    // Whether it was worked out from these inputs and bytes.
    bool Holds(const Inputs& now, const FormulaValue* valueFrom, size_t valueCount, const KLineRecord* barFrom,
               size_t barCount) const;
    void Keep(const Inputs& now, const FormulaValue* valueFrom, size_t valueCount, const KLineRecord* barFrom,
              size_t barCount);
  };
  static constexpr size_t kKeptDrawings = 16;
  std::vector<std::unique_ptr<KeptDrawing>> m_kept;
  KeptDrawing& KeptDrawingOf(const FormulaLine* line, int look);
  unsigned m_nColumnsVersion = 1;
  std::vector<int> m_deviceColumns;
  std::vector<int> m_deviceLine;
  std::vector<int> m_rows;  // a curve's or the candles' rows, worked out before they are drawn
  void RecalcFixedAxis();
};
