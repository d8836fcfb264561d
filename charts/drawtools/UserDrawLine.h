#pragma once
// The base of the drawing tools: a line the user places on a time-series figure, kept as two
// points in (bar, value) with its pen, open ends, name and tool id. It draws, hit-tests, moves by
// keys and stores itself; each tool adds its shape (GetSegment, DrawShape) and its own fields.
#include "chartbase/DrawnLines.h"
#include "charts/drawtools/LineGeometry.h"

class CQvMinuteFigure;
class CDC;

// Style bits of drawn lines (the chart object's style word).
enum : int {
  DRAWLINE_HANDLES = 0x4,   // the handles are drawn when the line is selected
  DRAWLINE_HIDDEN = 0x8,
  DRAWLINE_OPEN_FIRST = 0x1000,   // runs on beyond the first point to the plot edge
  DRAWLINE_OPEN_SECOND = 0x2000,  // beyond the second point
  DRAWLINE_OPEN_BOTH = 0x3000,
};

// Pen of a line as the file keeps it (a Windows LOGPEN).
#pragma pack(push, 1)
struct DrawLinePen {
  int style = PS_SOLID;
  int width = 1;
  int width2 = 0;  // second width component, always 0
  COLORREF colour = 255;
};
#pragma pack(pop)
static_assert(sizeof(DrawLinePen) == 16);

constexpr int DRAWLINE_LEVELS = 12;
constexpr int DRAWLINE_NAME_BYTES = 32;
constexpr int DRAWLINE_MIN_KEY_STEP = 4;
constexpr int DRAWLINE_MAX_KEY_STEP = 30;
// An x up to this is a bar index; above it a date (right after loading).
constexpr double DRAWLINE_DATE_THRESHOLD = 19491001.0;

class CUserDrawLine : public CDrawnLine {
 public:
  // With a figure, the rectangle's corners become the points and the shown value range is kept.
  CUserDrawLine(const RECT* rect, CQvBase* figure);
  ~CUserDrawLine() override = default;

  // ---- operations of the figure's list
  int HitTestHandle(int x, int y, CQvViewObj* view, int click, INT_PTR flags) override {
    return HitTest(x, y, view, click, flags);
  }
  int Activate(int code, CQvViewObj* view) override { return EditProperties(code, view); }
  HCURSOR GetHandleCursor(int code) override;
  int MoveHandle(int code, int x, int y, CMoveNotifyTarget* view, INT_PTR flags) override;
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* view) override;
  void Draw(CDC* dc, const RECT* clip) override;
  void CopyFrom(const CDrawnLine& source) override;
  void Serialize(CArchive& ar) override;
  int MoveTo(const RECT* rect, CMoveNotifyTarget* view) override;
  BOOL IntersectsRect(const RECT* clip) override;
  void DrawHandles(CDC* dc, int mode, const RECT* clip) override;
  void SetOwner(CQvBase* owner) override;
  int GetHandleCount() override { return 2; }
  POINT GetHandlePoint(int i) override;

  // +i handle i, -i segment i, 0 nothing; sets the drag anchor when no handle is hit.
  virtual int HitTest(int x, int y, CQvViewObj* view, int click, INT_PTR flags);
  virtual int EditProperties(int code, CQvViewObj* view);
  // Segment i on the screen; empty when it does not exist or is not visible.
  virtual CLineSegment GetSegment(int i) = 0;
  virtual void DrawShape(CDC* dc) = 0;
  // An XOR drawing of the shape in the inverted chart colour: drawn twice it leaves no trace.
  virtual void DrawRubberBand(CDC* dc, int penStyle, BOOL withHandles);
  virtual COLORREF GetRubberBandColour();

  // A segment given in values, as the plot shows it (cut at the plot, open ends run to its edge).
  CLineSegment ClipValueSegment(double x1, double y1, double x2, double y2, int style);

  void SetName(LPCSTR text) { SetLineName(text); }
  // The tool's catalogue entry: id, presets and the section of its defaults.
  const struct DrawLineToolInfo* GetToolInfo() const;
  void LoadDefaultPen(LPCSTR key);
  void SaveDefaultPen(LPCSTR key);
  void LoadPercentList(LPCSTR key, double* list, int count);
  void SavePercentList(LPCSTR key, const double* list, int count);

  CQvMinuteFigure* GetFigure() const { return m_pFigure; }
  DrawLineValueRect GetValues() const;
  // Takes the points (and dates) of a value record; the period is not touched.
  void SetValues(const DrawLineValueRect& values);
  const DrawLinePen& GetPen() const { return m_pen; }
  void SetPen(const DrawLinePen& pen) { m_pen = pen; }
  int GetKeyStep() const { return m_nKeyStep; }
  POINT GetDragAnchor() const { return m_ptAnchor; }
  void GetVerticalRange(int* lower, int* upper) const {
    *lower = m_nRangeLower;
    *upper = m_nRangeUpper;
  }

 protected:
  // Tool constructors: the id, its preset open ends and its default pen; with a list, the
  // catalogue's levels replaced by the "Percent" of its section.
  void InitTool(int command);
  void InitLevels(double* levels);
  // The tool's own part of the file record; none in the base.
  virtual void SerializeTool(CArchive&) {}
  // Copies the tool's own fields of a line of the same class.
  virtual void CopyToolFrom(const CUserDrawLine&) {}
  // The screen rectangle becomes the points; with capture the shown value range is kept too.
  void TakeScreenRect(const RECT& rect, BOOL captureRange);
  // The area rectangle from the points.
  void RefreshAreaFromValues();
  // The base move: invalidate, take the rectangle (capturing the range), store it, invalidate.
  int MoveToCapturing(const RECT* rect, CMoveNotifyTarget* view, BOOL captureRange);
  // The first steps of every hit test: the handle within 3 pixels of the point (handles without
  // a position never hit); else the point becomes the drag anchor and the answer is 0.
  int HitHandleOrAnchor(int x, int y);
  // Moves both points by the mouse movement since the drag anchor.
  RECT DraggedBody(int x, int y);
  // The area after handle 1 or 2 or the body (a negative code) went to the mouse; FALSE for any
  // other code.
  BOOL MovedArea(int code, int x, int y, RECT* area);
  void InvalidateFigure();
  BOOL IsSelected() const;
  RECT GetChartRect() const;
  RECT GetPlotRect() const;
  POINT ValueToScreen(double x, double y) const;
  // The font of chart texts; null when the settings have none.
  static CFont* ChartTextFont();
  void SelectChartFont(CDC* dc, CFont** old);
  // Reads a level list from the file part (positive entries first is the writer's business).
  static void SerializeLevels(CArchive& ar, double* levels);
  static int CountLevels(const double* levels);
  // The level's text as "%.2f%%" of the level × 100 or "%.3f".
  static CString LevelText(double level, BOOL percent);

  CQvMinuteFigure* m_pFigure = nullptr;
  double m_dY[2] = {0, 0};
  DrawLinePen m_pen;
  POINT m_ptAnchor{-1, -1};
  int m_nKeyStep = DRAWLINE_MIN_KEY_STEP;
  int m_nRangeLower = 0;
  int m_nRangeUpper = 0;
  // While a rubber band is drawn: texts are left out, they do not undo themselves as XOR lines do.
  BOOL m_bBanding = FALSE;
};

// A copy of a pen with the line's style and colour.
HPEN CreateLinePen(const DrawLinePen& pen);
// The properties sheet of a line on its view ("属性"): pen style, width and colour, the open ends
// of the line tools and the text of a text mark; OK makes the pen the tool's default. 1 when the
// line changed.
int ShowDrawLineProperties(CUserDrawLine* line, CQvViewObj* view);
class CLineStylePage;
void FillLineStylePage(const CUserDrawLine& line, CLineStylePage& page);
void TakeLineStylePage(CUserDrawLine& line, const CLineStylePage& page);
