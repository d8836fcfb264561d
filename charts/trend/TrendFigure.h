#pragma once
// What the intraday figures share: a fixed-capacity minute axis over the plot (one slot per point
// of the day), value rows, the title strip, the scale bands on both sides and the time axis under
// the page's lowest figure. The page view paints each figure as one of its panes.
#include <memory>

#include "chartbase/MinuteFigure.h"
#include "charts/trend/TrendRecords.h"
#include "pages/PaneDrawing.h"

class CCutStockTrend;
class CQvDataSource;
class CTechAnalysisObj;
struct ColorSetting;

// Bands of a figure's area around its plot.
constexpr int TREND_TITLE_HEIGHT = 20;
constexpr int TREND_SCALE_WIDTH = 60;
constexpr int TREND_AXIS_HEIGHT = 18;
constexpr int TREND_ROW_HEIGHT = 28;

class CTrendFigure : public CQvMinuteFigure, public CPaneDrawing {
 public:
  explicit CTrendFigure(LPCSTR name);
  ~CTrendFigure() override;

  // The point slots of the axis (241 by default) and the part of them shown.
  virtual void SetCapacity(int n);
  int GetCapacity() const { return m_nCapacity; }
  void SetShownPoints(int first, int count);
  int GetFirstShown() const { return m_nFirst; }
  int GetShownPoints() const { return m_nShown; }
  // Recomputes the plot, the rows (even with evenRows) and the axis from the area.
  void Layout();
  // The widths of the scale bands beside the plot (a narrow page keeps the left one only).
  void SetScaleWidths(int left, int right) { m_nLeftScale = left, m_nRightScale = right; }
  // The width of a scale label's text in the labels' font.
  int LabelWidth(LPCSTR text) const;
  int SetArea(RECT rect) override;
  int MoveTo(const RECT* rect, CMoveNotifyTarget* notify) override;
  // The page's lowest figure draws the time axis under its plot.
  void SetTimeAxis(BOOL on);
  BOOL HasTimeAxis() const { return m_bTimeAxis; }
  RECT GetPlot() const { return m_rcPlotArea; }
  int GetRows() const { return m_nValueRows; }

  // x of a point index (-1 outside the shown points) and the point nearest an x (-1 outside the plot).
  int PointX(int index) const;
  int PointAtX(int x) const;
  // y of a value between the figure's bottom and top values.
  int ValueY(double value) const;
  double ValueAtY(int y) const;
  double GetTop() const { return m_dTop; }
  double GetBottom() const { return m_dBottom; }

  // The page (owner) and the cursor point whose legend the title shows (-1: the last point).
  void SetPage(CCutStockTrend* page) { m_pPage = page; }
  CCutStockTrend* GetPage() const { return m_pPage; }
  void SetCursorPoint(int index) { m_nCursor = index; }
  int GetCursorPoint() const { return m_nCursor; }
  void SetEnabled(int on) override { m_nEnabled = on; }

  // ---- a formula attached to the figure: its lines are drawn in place of the figure's own, on
  // their own scale, or over them on the price scale for formulas drawn over the prices (style 8)
  // Takes the object; null gives the figure its own lines back.
  void AttachIndicator(CTechAnalysisObj* indicator);
  CTechAnalysisObj* GetIndicator() const { return m_pIndicator.get(); }
  // The attached formula's name, empty for none.
  CString GetIndicatorName() const;
  BOOL IndicatorOverPrices() const;
  // The lines computed over the page's minutes taken as bars (the source's rows).
  void ComputeIndicator(CQvDataSource* source);
  // The lines' lowest and highest values over the shown points; FALSE when none is valid.
  BOOL GetIndicatorRange(double* low, double* high) const;

  // Paints the figure: background, grid, frame, scale labels, lines, title.
  void Draw(CDC* dc, const RECT* clip) override;
  // The figure's own lines whatever formula it carries (a plain picture of the data).
  virtual void DrawPlain(CDC* dc, CWnd* window);
  // The title band shown or not (the plot takes its height when not).
  void SetTitleShown(BOOL on) { m_bTitleShown = on; }
  BOOL IsTitleShown() const { return m_bTitleShown; }
  void DrawPane(CDC* dc, const RECT& area) override;

 protected:
  // The figure's own part: the value range is set; lines and legend.
  virtual void DrawContent(CDC* dc) = 0;
  // The texts of the left and right scale at a grid line's value; right empty for none.
  virtual void ScaleTexts(double value, CString& left, CString& right, COLORREF& colour) const;
  virtual BOOL EvenRows() const { return FALSE; }
  // After the rows changed with the area: the figure's step follows them.
  virtual void OnRowsChanged() {}
  // Grid lines: the spare bands above and below (price figure) or none.
  virtual int SpareRows() const { return 0; }
  // The figure's name and, where the figure has them, the values at the cursor point.
  virtual void DrawTitleLine(CDC* dc);
  void DrawGrid(CDC* dc);
  // In place of scales and lines when the page holds no minutes of its past day.
  void DrawNoData(CDC* dc, const RECT& area);
  void DrawTimeAxis(CDC* dc);
  // A line through int32 values (or through the points' values) from the first shown point.
  void DrawValueLine(CDC* dc, const int* values, const MinutePoint* points, int count, const ColorSetting* colour,
                     int width = 1);
  // Legend items left to right in the title strip; the x where they end.
  int DrawLegendText(CDC* dc, int x, LPCSTR text, COLORREF colour);
  CFont* LabelFont() const;
  // The indicator's lines from the first shown point; values times `scale` land on the figure's axis.
  void DrawIndicatorLines(CDC* dc, double scale);
  // "MACD(12,26,9) DIF:0.12 DEA:0.10", each value in its line's colour, from x; the x where it ends
  // (only measured without `draw`).
  int DrawIndicatorTitle(CDC* dc, int x, BOOL draw = TRUE);

  int m_nEnabled = 1;
  int m_nLeftScale = TREND_SCALE_WIDTH, m_nRightScale = TREND_SCALE_WIDTH;
  int m_nCapacity = 241;
  int m_nFirst = 0;
  int m_nShown = 241;
  int m_nValueRows = 0;
  double m_dTop = 0, m_dBottom = 0;
  RECT m_rcPlotArea{0, 0, 0, 0};
  BOOL m_bTimeAxis = FALSE;
  int m_nCursor = -1;
  CCutStockTrend* m_pPage = nullptr;
  std::unique_ptr<CTechAnalysisObj> m_pIndicator;
  BOOL m_bIndicatorScale = FALSE;  // the scale labels are the indicator's values
  BOOL m_bPlain = FALSE;           // drawing plainly: the formula left out
  BOOL m_bTitleShown = TRUE;
};

// Colour of a settings item by its number; the fallback when the settings lack it.
COLORREF TrendColour(int id, COLORREF fallback);
