#pragma once
// Lines the user draws on a time-series figure: the tool table, what a figure uses of a line of the
// drawing tools, and the figure's list of lines with its mouse, key and command handling and the
// ".dawline" file of each stock.
#include "chartbase/QvDrawObj.h"

class CDC;
struct KLineRecord;

// Answer of the figure's mouse entry when its drawn lines took the event.
constexpr int DRAWN_LINES_TOOK_EVENT = -32000;
// The host's drawing-tool word after a line was placed: no tool, 30101 in the high half.
constexpr int DRAWN_LINE_PLACED = 0x75950000;
constexpr int DRAWN_LINE_FIRST_TOOL = 30082;
constexpr int DRAWN_LINE_LAST_TOOL = 30100;
// The menu of a selected line ("属性", "删除", "全部删除").
constexpr int DRAWN_LINE_MENU = 26015;
// Only the K-line page's main figure stores its lines.
constexpr int DRAWN_LINE_FIGURE_ID = 0x20000;

// The two points of a drawn line in (bar, value) and the dates of their bars. The dates and the
// period are set when the line is stored and 0 whenever the points come from the screen.
struct DrawLineValueRect {
  int date1 = 0;
  int period = 0;  // analysis period of the series when stored; 0 any
  int date2 = 0;
  int spare = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
static_assert(sizeof(DrawLineValueRect) == 48);

struct DrawnLineTool {
  int command;
  LPCSTR name;
  int width, height;  // of the rectangle a click places
  int handle;         // the handle the mouse holds right after placing
};
// The tool of a command id; null for anything else.
const DrawnLineTool* FindDrawnLineTool(int command);

// What a figure uses of a line object of the drawing tools.
class CDrawnLine : public CQvDrawObj {
 public:
  struct Anchor {
    double position = 0.0;  // bar position, above 0 when set
    int date = 0;           // date of that bar
  };
  explicit CDrawnLine(const RECT* area) : CQvDrawObj(area) {}

  virtual int HitTestHandle(int x, int y, CQvViewObj* host, int click, INT_PTR extra) = 0;
  virtual HCURSOR GetHandleCursor(int handle) = 0;
  virtual int MoveHandle(int handle, int x, int y, CMoveNotifyTarget* notify, INT_PTR extra) = 0;
  virtual int Activate(int handle, CQvViewObj* host) = 0;
  virtual int OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) = 0;
  virtual void Draw(CDC* dc, const RECT* clip) = 0;
  // Takes over every setting and point of a line of the same tool (its own copies).
  virtual void CopyFrom(const CDrawnLine& source) = 0;

  void SetCommand(int command) { m_nCommand = command; }
  int GetCommand() const { return m_nCommand; }
  void SetLineName(LPCSTR name);
  LPCSTR GetLineName() const { return m_szName; }

  Anchor m_anchors[2];
  int m_nPeriod = 0;  // analysis period drawn in; 0 or below: any period

 protected:
  int m_nCommand = 0;
  char m_szName[33] = {};
};

// The drawing tools make their line objects through this function once they are loaded.
typedef CDrawnLine* (*DrawnLineFactory)(int command, const RECT* rect, CQvBase* figure);
void SetDrawnLineFactory(DrawnLineFactory factory);
// A new line of the tool built on the rectangle for the figure; null for an id that is no tool.
CDrawnLine* CreateDrawLine(int command, const RECT* rect, CQvBase* figure);

// What the drawn lines need of their figure and its host.
class CDrawnLineFigure {
 public:
  virtual ~CDrawnLineFigure() = default;
  virtual CQvBase* GetLineFigure() = 0;
  virtual CQvViewObj* GetLineHost() = 0;
  // The previous rectangle becomes the area, then the host repaints the figure.
  virtual void RepaintFigure() = 0;
  virtual int GetHostTool() = 0;
  virtual void SetHostTool(int word) = 0;
  virtual BOOL TestHostMode(int flag) = 0;
  virtual CStockInfo* GetHostStock() = 0;
  virtual void RunHostCommand(int command) = 0;
  virtual int IndexAtPoint(int x, int y, int exact) = 0;
  virtual int TrackSelection(int mode, int x, int y, BYTE* code) = 0;
  // Clips the cursor to the painter's plot rectangle on the screen.
  virtual void ClipCursorToPlot() = 0;
  // The figure's bar series and its period; null when it has none.
  virtual const KLineRecord* GetLineBars(int* count, int* period) = 0;
};

class CDrawnLineSet {
 public:
  explicit CDrawnLineSet(CDrawnLineFigure* figure) : m_pFigure(figure) {}
  ~CDrawnLineSet();
  CDrawnLineSet(const CDrawnLineSet&) = delete;
  CDrawnLineSet& operator=(const CDrawnLineSet&) = delete;

  int HitTestHandle(int x, int y, int click, INT_PTR extra);
  HCURSOR GetHandleCursor(int handle);
  int MoveHandle(int handle, int x, int y, CMoveNotifyTarget* notify, INT_PTR extra);
  int Activate(int handle);
  int OnKeyDown(UINT key, UINT repeat, UINT flags);
  int LineCommand(int command, const RECT* rect);
  int SetCurrentLine(CDrawnLine* line, int command, const RECT* rect);
  // The view's drawn-line commands: 30102 deletes the lines of the series' period and stores the
  // rest, 30103 properties, 30104 duplicate, 30105 delete, 30106 store, 30107 reload. 0 when
  // the command is not one of them or finds nothing to act on.
  int RunViewCommand(int command, CStockInfo* stock);
  int CopyLine(CDrawnLine* source);
  void DrawLines(CDC* dc, const RECT* clip);
  // While the mouse drags a line its page draws it last, over a picture of everything else:
  // DrawLines leaves it out and DrawLine draws it alone.
  void SetLeftOut(const CDrawnLine* line) { m_pLeftOut = line; }
  const CDrawnLine* GetLeftOut() const { return m_pLeftOut; }
  void DrawLine(CDC* dc, CDrawnLine* line, const RECT* clip);

  // The ".dawline" content: the count, then each line's tool id and its own form. Loading appends.
  void Serialize(CArchive& ar);
  // Stores or loads the lines of a stock (the main figure of the K-line page only).
  int SaveOrLoadDrawLines(CStockInfo* stock, BOOL save);
  // Written whole; a damaged file is refused, logged and kept, and adds no line.
  int SaveToFile(LPCSTR path);
  int LoadFromFile(LPCSTR path);

  BOOL IsSelectedLine(const CDrawnLine* line) const { return line != nullptr && line == m_pSelected; }
  BOOL IsPointOnSelectedLine(int x, int y) const;
  void DeselectIfOutside(int x, int y);
  void DestroyAll();

  int GetCount() const { return (int)m_lines.GetSize(); }
  CDrawnLine* GetAt(int i) const { return (CDrawnLine*)m_lines.GetAt(i); }
  CDrawnLine* GetSelected() const { return m_pSelected; }
  int GetHeldHandle() const { return m_nHeldHandle; }

 private:
  int FindLine(const CDrawnLine* line) const;
  int DeleteSelected();
  CDrawnLine* ReadLine(CArchive& ar);

  CDrawnLineFigure* m_pFigure;
  CPtrArray m_lines;
  CDrawnLine* m_pSelected = nullptr;
  const CDrawnLine* m_pLeftOut = nullptr;
  int m_nHeldHandle = 0;
};

// The drawing-folder file of a stock: the code with its market, "<code>.<market>.dawline". Empty
// when the code holds anything but letters and digits.
CString DrawnLineFilePath(const CStockInfo* stock);
// The file of the former naming, "<code>.dawline", shared by every market's stock of that code.
CString DrawnLineSharedFilePath(const CStockInfo* stock);
