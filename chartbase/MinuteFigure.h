#pragma once
// The time-series figure base: the K-line figure and, through it, the intraday, volume and index
// figures. It owns its painter and the lines the user draws on it, keeps the plot rectangle and the
// scale positions of both axes, turns screen points into (bar, value) pairs and back, draws the
// title line and tracks a rubber band.
#include <memory>
#include <vector>

#include "chartbase/DrawnLines.h"
#include "formula/ColorSetting.h"

class CChartPainter;
struct KLineRecord;

// A (bar index, value) pair of a figure.
struct FigureValue {
  double index;
  double value;
};

class CQvMinuteFigure : public CQvDrawObj, public CDrawnLineFigure {
  DECLARE_DYNCREATE(CQvMinuteFigure)

 public:
  // The area and the margins between it and the plot; either may be null.
  explicit CQvMinuteFigure(const RECT* area = nullptr, const RECT* margins = nullptr);
  ~CQvMinuteFigure() override;

  // One past the last bar shown.
  int GetVisibleEnd() const;
  CChartPainter* GetPainter() const { return m_pPainter; }

  // The figure's own painter unless a subclass points it elsewhere.
  CChartPainter* m_pPainter = nullptr;
  WORD m_wFlags = 0;  // bit 1: the cross-hair follows the cursor bar
  int m_nBarCount = 0;
  int m_nShownCount = 0;
  int m_nFirstShown = 0;  // kept by the K-line figures and those derived from them
  int m_nTitleEnd = 0;    // x where the figure's title line ended

  // ---- what the painter asks of its owner; the figures with data override them
  // Bar i's open and close and the previous bar's close; false outside the bars.
  virtual BOOL GetBarPrices(int, double*, double*, double*) { return FALSE; }
  // The time label of a position in format 2, 3 or 4; false without a data object.
  virtual BOOL GetTimeAxisLabel(int, CString&, int) { return FALSE; }
  // The two values of the figure's data object (0: its bars, else its data source); null when the
  // figure keeps none.
  virtual const void* GetDataObjectValue(int) { return nullptr; }
  // Style word of the figure's data object (0x400000, 0x200000: date-only labels).
  virtual DWORD GetDataObjectStyle() { return 0; }
  // Flag bits of the figure's technical-analysis object.
  virtual DWORD GetIndicatorObjectFlags() { return 0; }
  // Whether the figure is the current one of its host (parameter highlight of the title).
  virtual BOOL IsCurrentOfHost() { return FALSE; }
  // The colour the first colouring indicator of the figure's page gives a bar; false for none.
  virtual BOOL GetBarColour(int, COLORREF&) { return FALSE; }

  // ---- the figure's own operations
  // Moves the figure and takes the rectangle as its plot; an empty one recomputes, mode 2 repaints.
  virtual int SetFigureRect(const RECT* rect, CQvViewObj* host, int mode);
  virtual void SetPointCount(int count);
  virtual void SetRowHeight(int height);
  virtual void SetRows(int count, int value);
  // x of horizontal position i; -1.0 outside the positions.
  virtual double GetPointX(int i) const;
  virtual int GetScaleY(int i) const;
  virtual void DrawLines(CDC* dc, const RECT* clip) { m_drawnLines.DrawLines(dc, clip); }
  virtual FigureValue* PointToValue(FigureValue* out, int x, int y);
  virtual POINT* ValueToPoint(POINT* out, double barPosition, double value);
  // Where drawn lines stand: a screen point as (bar of the series, value) and back, beyond the
  // shown bars too. The base takes the positions of the points.
  virtual FigureValue LinePointToValue(int x, int y);
  virtual POINT LineValueToPoint(double bar, double value);
  // The corners of a screen rectangle as a drawn line's points (dates and period 0); with a range,
  // also the shown value range, truncated.
  DrawLineValueRect ScreenRectToValues(const RECT& rect, int* lower = nullptr, int* upper = nullptr);
  // The screen rectangle of a drawn line's two points.
  RECT LinePointToScreen(const DrawLineValueRect& values);
  virtual int IndexAtPoint(int x, int y, int exact) override;
  // Recomputes the scale positions; the concrete figures fill them.
  virtual void RecalAxisScalePos() {}
  virtual RECT* GetRangeRect(RECT* out, int from, int to);
  virtual void SetTitlePrefix(LPCSTR text);
  virtual int SetCurrentLine(CDrawnLine* line, CQvViewObj*, int command, const RECT* rect) {
    return m_drawnLines.SetCurrentLine(line, command, rect);
  }
  virtual int CopyLine(CDrawnLine* line, CQvViewObj*) { return m_drawnLines.CopyLine(line); }
  // The rubber band: a local loop until the button is released; 1 when a selection was taken.
  int TrackSelection(int mode, int x, int y, BYTE* code) override;
  virtual int OnSelectionDone(int, int, int, int, int) { return 0; }
  virtual int OnSelectionHook(INT_PTR) { return 0; }
  virtual void SetLabelText(LPCSTR text) { m_strLabel = text ? text : ""; }
  virtual BOOL IsTitleVisible();
  virtual RECT* GetPainterPlotRect(RECT* out);
  virtual int OnSelectionEvent(int, int, int, int, int, int) { return 0; }
  // The value of the record within half a step of x, searched from where x points; -1 for none.
  virtual int FindRecordAtX(const BYTE* records, double step, double x);
  virtual int QueryFigure(INT_PTR) { return 0; }
  // The data selection words (the second holds selection bits in its top three); null for none.
  virtual DWORD* GetDataSelection() { return nullptr; }

  // ---- overrides
  int MoveTo(const RECT* rect, CMoveNotifyTarget* notify) override;
  void Serialize(CArchive& ar) override;
  void DeleteContents() override;
  HCURSOR GetHandleCursor(int handle) override { return m_drawnLines.GetHandleCursor(handle); }
  void Draw(CDC* dc, const RECT* clip) override;
  int HitTestHandle(int x, int y, CQvViewObj*, int click, INT_PTR extra) override {
    return m_drawnLines.HitTestHandle(x, y, click, extra);
  }
  int MoveHandle(int handle, int x, int y, CMoveNotifyTarget* notify, INT_PTR extra) override {
    return m_drawnLines.MoveHandle(handle, x, y, notify, extra);
  }
  int Activate(int handle, CQvViewObj*) override { return m_drawnLines.Activate(handle); }
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj*) override {
    return m_drawnLines.OnKeyDown(key, repeat, flags);
  }
  // Figures leave right clicks and left presses to the page.
  int OnRButtonDown(UINT, int, int, CWnd*, INT_PTR) override { return 0; }
  int OnRButtonUp(UINT, int, int, CWnd*, INT_PTR) override { return 0; }
  int OnLButtonDown(UINT, int, int, CWnd*) override { return 0; }

  // ---- what the drawn lines ask of their figure
  CQvBase* GetLineFigure() override { return this; }
  CQvViewObj* GetLineHost() override { return m_pHost; }
  void RepaintFigure() override;
  void RepaintLine(CDrawnLine* line) override;
  int GetHostTool() override;
  void SetHostTool(int word) override;
  BOOL TestHostMode(int flag) override;
  CStockInfo* GetHostStock() override;
  void RunHostCommand(int command) override;
  void ClipCursorToPlot() override;
  const KLineRecord* GetLineBars(int*, int*) override { return nullptr; }

  // ---- non-virtual helpers
  double ToUnits(double value, double* out) const;
  void SetValueFormat(int unit, int decimals, BOOL cap);
  RECT GetPlotRect() const { return m_rcPlot; }
  int GetTipScreenRect(RECT* out);
  BOOL ContainsName(LPCSTR text) const;
  CString ValueText(double value) const;
  CString ValueText(int value) const;
  CString ValueTextUnsigned(DWORD value) const;
  CDrawnLineSet& GetDrawnLines() { return m_drawnLines; }
  void SetValueRange(double min, double max) {
    m_dMin = min;
    m_dMax = max;
  }
  double GetValueMin() const { return m_dMin; }
  double GetValueMax() const { return m_dMax; }
  int GetPointCount() const { return m_nPointCount; }
  int GetRowCount() const { return m_nRows; }
  int GetRowHeight() const { return m_nRowHeight; }
  int GetValueUnit() const { return m_nUnit; }
  int GetDecimals() const { return m_nDecimals; }
  const CString& GetTitleText() const { return m_strTitle; }
  const CString& GetLabelText() const { return m_strLabel; }
  // Where the positions go: filled by RecalAxisScalePos of the concrete figures.
  void SetPointXs(const std::vector<float>& xs);
  void SetScaleYs(const std::vector<float>& ys);

  // ---- series operations; all skip the missing-value marks
  static void SeriesMaxMin(const int* values, int start, int end, int* max, int* min);
  static void SeriesMaxMin(const double* values, int start, int end, double* max, double* min, int* maxAt,
                           int* minAt);
  // Field 1 open, 2 high, 3 low, 4 close, 5 amount, 6 volume of bars [from, to).
  static void BarFieldMaxMin(const KLineRecord* bars, int from, int to, int field, int* max, int* min);
  // Sum over [from, to]; 0x80000000 when no bar has a value in the field.
  static double BarFieldSum(const KLineRecord* bars, int from, int to, int field);
  static int BarIndexOfDate(const KLineRecord* bars, int count, int date);
  static int BarDate(const KLineRecord* bars, int count, int i);

 protected:
  // The plot from a rectangle; a negative right or bottom edge collapses that axis to 0.
  void TakePlotRect(const RECT& rect, const RECT& margins);

  CDrawnLineSet m_drawnLines{this};
  double m_dMin = 0.0;
  double m_dMax = 0.0;
  int m_nRowHeight = 18;
  int m_nRows = 0;
  int m_nRowValue = 0;
  int m_nPointCount = 241;
  int m_nVertCount = 0;
  RECT m_rcPlot{0, 0, 0, 0};
  RECT m_rcMargins{0, 0, 0, 0};
  std::vector<float> m_scaleYs;
  std::vector<float> m_pointXs;  // pairs: x pixel, second value
  int m_nUnit = 1000;
  int m_nDecimals = 2;
  CString m_strTitle;
  BYTE m_byLinesInUse = 0;
  CString m_strLabel;
  ColorSetting m_labelColour;
  std::unique_ptr<CChartPainter> m_ownPainter;
};

// Where the last record search stopped.
extern int g_nLastRecordSearch;

// What the figure group asks of a K-line figure.
class CKLineFigureOps {
 public:
  virtual ~CKLineFigureOps() = default;
  // 0 for an ordinary figure.
  virtual BYTE GetSecondaryFlag() = 0;
  virtual int OnKLineEvent(void* target, INT_PTR value, const BYTE* event) = 0;
  // The formula of the figure's indicator and the indicator's flag byte; null / 0 without one.
  virtual class CExpression* GetIndicatorFormula() = 0;
  virtual BYTE GetIndicatorFlag() = 0;
  virtual BOOL HasIndicator() = 0;
};
