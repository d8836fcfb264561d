#pragma once
// The drawing kit every time-series figure owns: value ranges, margins and plot area, references
// to the display settings' colours, grid and scale divisions, and the DC of the paint pass under
// way; with the operations that draw frames, grids, scales, marks, titles and bar glyphs.
#include "mfc/Afx.h"
#include "formula/ColorSetting.h"

class CChartDC;
class CFont;
class CostColorSteps;
struct CostCalcResult;
struct FormulaValueExt;
class CQvBase;
class CQvMinuteFigure;
struct FormulaLine;

// The int32 marks of a missing value in every series the painter is given.
constexpr int PAINTER_INVALID_HIGH = 0x7FFFFFFF;
constexpr int PAINTER_INVALID_LOW = (int)0x80000000;

// Null-terminated lists of pointers; 0 as soon as one points at a missing-value mark.
int AllValuesValid(const int* first, ...);
int AllDoublesValid(const double* first, ...);
int AllFloatsValid(const float* first, ...);

// A pixel from a real number, truncated; values no int can hold are pinned, NaN gives 0.
int TruncPixel(double v);

BOOL LineIntersection(double a, double b, double c, double d, double e, double f, double g, double h, double* x,
                      double* y);
BOOL PointNearEnds(POINT p, POINT a, POINT b);
BOOL PointNearSegment(POINT p, POINT a, POINT b);

// A candidate margin: only the size feeds the margins.
struct MarginSpec {
  int size = 0;
  int second = 0;
  int third = 0;
};

// One entry of a title strip or legend: its own copy of the text, and the value drawn after it (0:
// none).
struct LegendItem {
  CString name;
  double value = 0;
  COLORREF color = 0;
  short decimals = 0;
  BYTE flags = 0;  // 1 arrow before the value, 2 highlighted name
};

// Builds an item in `storage` (raw memory the caller releases with the item's destructor) from its
// five parts; the item keeps its own copy of the text. The item.
LegendItem* CopyTrendDayItem(void* storage, CString text, double value, int color, short decimals, char flags);

// What the bar glyphs keep across the bars of one pass.
struct GlyphState {
  int mode = -1;
  int upper = 0;
  int lower = 0;
  int nextColumn = -1;
  int lastRow = -1;
  double threshold = 0;
  void Reset() { *this = GlyphState(); }
};

// The argument record of the indicator title line.
struct IndicatorTitleArgs {
  struct Indicator {
    CString firstName, secondName, paramText;
    WORD flags = 0;
    COLORREF titleColor = 0;
  };
  CQvMinuteFigure* figure = nullptr;
  const Indicator* indicator = nullptr;
  FormulaLine* const* lines = nullptr;  // null: name and parameters only
  int lineCount = 0;
  int index = -1;
  int unused = 0;
  int decimals = 0;
  int markFlags = 0;
  int frameFlags = 0;
  int figureFlags = 0;
  int offset = 0;
};

// One position of a formula's output list: the third pointer is its drawing output.
struct FormulaOutputTriple {
  void* first;
  void* second;
  FormulaValueExt* output;
};
// The current value and the range of bars of a formula output pass.
struct FormulaOutputRange {
  double current;
  int start;
  int count;
};

// What the bar renderer reads of a figure's technical-analysis object.
class CBarSignalSource {
 public:
  virtual ~CBarSignalSource() = default;
  // Bit 0 hidden; 2 icons; 4 buy and sell marks; 8 colours the bars; 0x20000000 and bit 31 highlight.
  virtual DWORD GetSignalFlags() = 0;
  virtual BOOL DeclinesSignals() { return FALSE; }
  virtual int GetSignalLineCount() = 0;
  virtual FormulaLine* GetSignalLine(int i) = 0;
};

// Chart kinds: the command ids of the chart-style menu.
enum : int {
  CHART_KIND_CANDLE = 28724,
  CHART_KIND_CLOSE_LINE = 28725,
  CHART_KIND_OHLC = 28726,
  CHART_KIND_TOWER = 28727,
  CHART_KIND_WIDE = 28728,
  CHART_KIND_POINT_FIGURE = 28731,
};

// One bar for DrawBarWithSignals.
struct BarSignalRecord {
  int chartKind = CHART_KIND_CANDLE;
  int eventFlag = -1;              // not negative: the bar's event icons are drawn
  const BYTE* barData = nullptr;   // marker and event bytes first
  CQvBase* group = nullptr;        // the figure group of the chart's indicators
  BOOL up = TRUE;
  RECT body{0, 0, 0, 0};
  int dataPosition = 0;
  int x = 0, highY = 0, lowY = 0;
  RECT column{0, 0, 0, 0};
  CPen* pen1 = nullptr;
  CBrush* brush1 = nullptr;
  CPen* pen2 = nullptr;
  CBrush* brush2 = nullptr;
};

// One drawing output of a formula for DrawFormulaShape: kind in flags[0], small code in flags[1],
// hollow byte in flags[2], extension mode in flags[3], the factor in number.
struct FormulaShapeArgs {
  COLORREF colour = 0;
  POINT a{0, 0}, b{0, 0};
  double barValue = 0;
  const FormulaValueExt* shape = nullptr;
  int suppress = 0;
  int spacing = 1;
  float barPosition = 0;
  POINT c{0, 0}, d{0, 0};
  LPCSTR text = nullptr;
};

// "流通盘：..." of a tradable share capital; "-" when it is negative (unknown).
CString FormatTradableShares(double value);
// The contrast colour: the inverse of the settings' first colour entry.
COLORREF PainterContrastColor();

class CChartPainter {
 public:
  CChartPainter();
  explicit CChartPainter(CQvMinuteFigure* owner);
  virtual ~CChartPainter();
  CChartPainter(const CChartPainter&) = delete;
  CChartPainter& operator=(const CChartPainter&) = delete;

  // ---- virtual operations, in slot order
  virtual bool SetDataWindow(double x0, double y0, double x1, double y1) = 0;
  virtual void DrawBottomScale();
  virtual void DrawLeftScale();
  virtual void DrawRightScale();
  virtual void DrawLeftScaleCentred();
  virtual void DrawRightScaleCentred();
  virtual void DrawGrid();
  virtual void Hook1() {}
  virtual void Hook2() {}
  virtual void DrawLine(int x1, int y1, int x2, int y2, int width, int penStyle);
  virtual int HitTestShape(int flags, POINT point, RECT rect, int index);
  virtual void DrawLegendLine(int unused, COLORREF textColor, int row, LPCSTR text);
  virtual void DrawImageCurve(const double* xs, const double* ys, const int* images, int count, int start,
                              const ColorSetting* entry);
  virtual void Hook3(INT_PTR) {}
  virtual POINT* ValueToPoint(POINT* out, double x, double y);

  // ---- data model and paint pass
  void Init();
  void SetFigureLists(CPtrArray* children, CPtrArray* groups) {
    siblingFigures = children;
    figureGroups = groups;
  }
  CQvMinuteFigure* GetOwner() const { return owner; }
  void BeginPaint(CChartDC* paintDc);
  void EndPaint();
  void FillBackground();
  void DrawBorder(const ColorSetting& entry, int inset);
  ColorSetting GetGridVertColor() const { return **gridVertColor; }
  ColorSetting GetBorderColor() const { return **borderColor; }
  ColorSetting GetTickColor() const { return **tickColor; }
  ColorSetting GetScaleTextColor() const { return **scaleTextColor; }
  ColorSetting GetTitleColor() const { return **titleColor; }
  void DrawScales();
  void DrawRightSideScale();
  void FillMarginStrip(int side);
  void SetMarkRect(int left, int top, int right, int bottom, CQvBase* self, int mode);
  void ClearMarkRect();
  RECT GetMarkButtonRect() const;
  RECT GetMarkRect() const { return markRect; }
  CQvBase* FindFigureGroup(CQvBase* figure = nullptr) const;
  BOOL IsInFirstGroup() const;
  CQvBase* FindAdjacentShownFigure(CQvBase* figure, BOOL forward) const;
  CQvBase* FindAdjacentFigure(CQvBase* figure, BOOL forward) const;
  BOOL IsUpBar(int i) const;
  // One of the owner's data-object values (which != 0: the second); null without owner or data.
  const void* GetOwnerDataValue(int which) const;
  void SetTextAlign(int h, int v) {
    textAlignH = h;
    textAlignV = v;
  }
  CChartDC* GetDC() const { return dc; }

  // ---- scale model
  void SetValueRange(double min, double max, double step, double reference, int divisor, int decimals, int option,
                     int ignored = 0);
  void SetHorizontalRange(double min, double max, double step, double origin, int divisor, int decimals, int option,
                          int ignored = 0);
  void SetMargins(int left, int top, int right, int bottom);
  void SetMarginSpec(int size, int second, int third, int side);
  MarginSpec* GetMarginSpec(int side);
  void SetPlacement(double left, double top, double right, double bottom);
  void SetTextGaps(BYTE left, BYTE top, BYTE right, BYTE bottom);
  void SetPlotRect(RECT rect);
  void SetPrintRect(HDC printer, RECT rect);
  bool SetLogDataWindow(double x0, double y0, double x1, double y1);
  void SetScaleKind(int kind) { scaleKind = kind; }
  BOOL IsScaleKind(int kind) const { return scaleKind == kind; }
  int ValueToPixel(double v) const;
  void SetColumnCount(int n) {
    gridColumns = n;
    tickColumns = n * ticksPerColumn;
  }
  void SetRowCountAndTicks(int n) {
    gridRows = n;
    tickRows = n * ticksPerRow;
  }
  void SetRowCount(int n) { gridRows = n; }
  void SetGridColumnCount(int n) { gridColumns = n; }
  RECT GetPlotRect() const;
  RECT GetOuterRect() const { return outerRect; }
  RECT GetTitleStripRect() const;
  RECT GetMarginRect(DWORD side) const;
  int CalcPercentLabelWidth(CDC* measureDc);

  // ---- drawing primitives
  void DrawGridLine(int x1, int y1, int x2, int y2, signed char step, const ColorSetting* entry);
  void DrawFrame(int left, int top, int right, int bottom);
  void DrawCross(POINT p, int d);
  void DrawCircle(int x, int y, int r);
  void DrawDisc(int x, int y, int r);
  void DrawGradientRect(int left, int top, int right, int bottom, const ColorSetting& entry);
  void DrawCircleAt(POINT p, int r) { DrawCircle(p.x, p.y, r); }
  void AddGridValue(double value, BOOL clear);
  void DrawLabelBox(int rows);
  void DrawTextAt(int x, int y, double angle, LPCSTR text, int ignored1 = 0, int options = 0, int ignored2 = 0);
  // As DrawTextAt, for a text of n bytes whose extent the caller has measured in the selected font.
  void DrawTextSized(int x, int y, double angle, LPCSTR text, int n, CSize extent, int options = 0);
  void DrawSignalMark(int x, int y, int kind, int size, LPCSTR text);
  void DrawScaleUnitText(LPCSTR text, BOOL atBottom);
  void DrawGridPlain();
  void DrawAxisLines(BOOL fullWidthBottom);
  void DrawFrameAndScales(BOOL fullWidthBottom);
  RECT GetTitleButtonStrip(int mode) const;
  int HitTestTitleButtons(int x, int y, int flags) const;
  void DrawTitleButtons(int flags);
  void DrawBarEventIcons(int x, int y, int ignored, const BYTE* bar);
  int DrawTitleTabs(const LegendItem* items, int count);
  int DrawLegend(const LegendItem* const* items);

  // ---- fonts and skin bitmaps
  static CFont* GetScaleFont(int kind);
  int SetFontHeight(int kind);
  static LOGFONT& SharedLogFont();
  void DrawCentredCaption(LPCSTR text, BOOL low);
  void DrawSideCaption(LPCSTR text, int side);
  static CString GetModuleFolder();
  static CString GetFacePath(int style);
  static CString GetImagesPath(LPCSTR name, int style);
  static int DrawBitmapFile(CDC* target, int x, int y, LPCSTR name, int style, int mode);
  static int DrawNumberedBitmap(CDC* target, int x, int y, int number, int style, int mode);

  // ---- scales and labels
  static void FormatValue(int decimals, CString& text, double value);
  void ShowTimeLabel(int position, CString& text, BOOL last);
  int MeasureMaxLabel(CDC* measureDc, BOOL wantLength);
  void SyncLabelWidths(CDC* measureDc);
  int CursorValueText(CString* text, int unused, POINT point);
  void MeasureSampleTexts(CDC* measureDc);
  RECT CalcMargins(int* heightPair, int flags, CDC* measureDc);
  void CalcMarginsOnly(CDC* measureDc);
  static void GetScaleUnitText(CString& text, double unit);

  // ---- bar glyphs
  void DrawCandle(BOOL up, int x, int highY, int lowY, RECT body, CPen* upPen, CBrush* upBrush, CPen* downPen,
                  CBrush* downBrush);
  void DrawOhlcBar(BOOL up, int x, int highY, int lowY, RECT body, CPen* upPen, CPen* downPen);
  void DrawWideCandle(BOOL up, int x, int highY, int lowY, RECT body, CPen* upPen, CPen* downPen, double total,
                      DWORD weight);
  void DrawVolumeBox(GlyphState& state, BOOL up, int highY, int lowY, RECT body, CPen* upPen, CPen* downPen,
                     double total, DWORD weight);
  void DrawVolumeCandle(GlyphState& state, BOOL up, int highY, int lowY, RECT body, CPen* upPen, CPen* downPen,
                        double total, DWORD weight);
  void DrawCloseLine(GlyphState& state, BOOL up, int x, RECT body, CPen* upPen, CPen* downPen);
  void DrawTowerBar(GlyphState& state, BOOL up, RECT body, CPen* upPen, CPen* downPen);
  void DrawReversalBox(GlyphState& state, BOOL up, RECT body, CPen* upPen, CPen* downPen);
  void DrawPointFigureColumn(BOOL up, int x, int highY, int lowY, RECT body, CPen* upPen, CPen* downPen);
  // An OHLC bar in the colour a colouring indicator of the owner gives the bar, then its event icons.
  void DrawColouredOhlcBar(BOOL up, int x, int highY, int lowY, RECT body, CPen* upPen, CPen* downPen, int barIndex,
                           const BYTE* barFlags);

  // ---- formula outputs, signal bars, cursor tags, cost distribution
  // 1 when handled or nothing to draw, 0 when no output applies.
  int DrawFormulaOutput(const ColorSetting& colour, int offset, const FormulaOutputRange& range, int index,
                        int barX, const FormulaOutputTriple* list, int count);
  int DrawBarWithSignals(const BarSignalRecord& bar);
  void DrawCursorValueTags(int x, int secondY, int firstY, CQvMinuteFigure* figure, const double* first,
                           const double* second);
  // 1 when it drew, 0 for a buffer that is not valid; shareCapital < 0 when unknown.
  int DrawCostDistribution(const CostCalcResult* result, const CostColorSteps* steps, RECT area,
                           double shareCapital);
  // How much of the figure area's bottom the text block of the layered schemes takes at most
  // (its layer boxes over its four lines; 0 in the plain scheme), and how far the rows reach
  // below the plot: a figure that keeps its picture clear of its texts leaves both under the plot.
  static int CostTextBlockHeight(CDC* dc);
  static int CostRowsBelowPlot();
  void DrawFormulaShape(const FormulaShapeArgs& args);

  // ---- indicator title line
  int DrawIndicatorTitle(const IndicatorTitleArgs& args);

  // ---- state kept for the figure groups and the page
  int SetModeValue(int value) { return m_nMode = value; }
  int GetModeValue() const { return m_nMode; }

  // ---- fields
  RECT plotRect{0, 0, 0, 0};
  BYTE keepDc = 0;
  BYTE printing = 0;
  int savedBkMode = 0;
  int printScale = 8;
  DWORD style = 0x50010;
  short lineIndex = -1;
  double valueMin = 0, valueMax = 0, valueStep = 1.0, referenceValue = 0;
  int valueDivisor = 1, valueDecimals = 0, valueOption = 0;
  CArray<double, double> gridValues;
  double axisMin = 0, axisMax = 0, axisStep = 1.0, axisOrigin = 0;
  int axisDivisor = 1, axisDecimals = 0, axisOption = 0;
  // Each cell refers to an entry of the display settings, so a scheme change shows at once.
  ColorSetting** backgroundColor = nullptr;
  ColorSetting** gridVertColor = nullptr;
  ColorSetting** gridHorzColor = nullptr;
  ColorSetting** borderColor = nullptr;
  ColorSetting** tickColor = nullptr;
  ColorSetting** scaleTextColor = nullptr;
  ColorSetting** titleColor = nullptr;
  double xUnitsPerPixel = 0, yUnitsPerPixel = 0;
  double dataX0 = 0, dataY0 = 0, dataX1 = 0, dataY1 = 0;
  double placeLeft = 0, placeTop = 0, placeRight = 1, placeBottom = 1;
  int plotMinSide = 0;
  int textAlignH = 0;
  int textAlignV = 0;
  BYTE hideRightScale = 0;
  int scaleKind = 0;
  RECT margins{0, 0, 0, 0};
  MarginSpec marginSpecs[4];
  CPtrArray* siblingFigures = nullptr;
  CPtrArray* figureGroups = nullptr;
  CQvMinuteFigure* owner = nullptr;
  RECT outerRect{0, 0, 0, 0};
  RECT areaRect{0, 0, 0, 0};
  CChartDC* dc = nullptr;
  POINT lastPoint{0, 0};
  RECT markRect{0, 0, 0, 0};
  struct PlotBox {
    int left, right, top, bottom, width, height;
  } plotBox{0, 0, 0, 0, 0, 0};
  int tickColumns = 50, tickRows = 50;
  int gridColumns = 10, gridRows = 10;
  BYTE leftTextGap = 3, topTextGap = 3, rightTextGap = 3, bottomTextGap = 4;
  int ticksPerColumn = 5, ticksPerRow = 5;
  int labelCacheA = 0, labelCacheB = 0;
  int m_nMode = 0;

 protected:
  void DrawOrderSizeChart(const FormulaValueExt* out);
  // Owner option bit 0: the owner draws its own frame and plain grid.
  BOOL OwnerOptionSet() const;
  BOOL HasPlainOwner() const { return owner != nullptr && !OwnerOptionSet(); }
  CFont* SelectScaleFont(int kind);
  void DrawPlainScale(BOOL left);
  double UnitForScale(int space);
};

// The concrete painter: figures and the server-load monitor windows build this one.
class CTimeChartPainter : public CChartPainter {
 public:
  CTimeChartPainter() = default;
  explicit CTimeChartPainter(CQvMinuteFigure* owner) : CChartPainter(owner) {}
  bool SetDataWindow(double x0, double y0, double x1, double y1) override;
  int HitTestShape(int flags, POINT point, RECT rect, int index) override;
  virtual POINT* ValueToPointF(POINT* out, float x, float y) { return ValueToPoint(out, x, y); }
  virtual void PointToValue(POINT point, float* outX, float* outY);
};

// Colour and font entries of the display settings by id, registered or kept as members.
ColorSetting* PainterColor(int id);
// The colour of a settings item by its number; the fallback when the settings lack it.
COLORREF PainterColorOr(int id, COLORREF fallback);
