#pragma once
// The requests that figures make of the view that hosts them (menus, side windows, dialogs). A
// page view implements CFigureActionHost beside its chart host; figures reach it through
// RunFigureAction and get 0 from a host without it.
#include "mfc/Afx.h"

class CQvViewObj;
class CStockInfo;

class CFigureActionHost {
 public:
  virtual ~CFigureActionHost() = default;
  // The action's result; 0 for an action the host does not know.
  virtual INT_PTR ExecuteFigureAction(int action, void* object) = 0;
  // The figure object that serves a right-panel command (40003-40041); null when none.
  virtual void* FindFigureObject(int command, INT_PTR argument) { return nullptr; }
};

// What a chart page or figure offers FindFigureObject: the kind of the figure it shows (a
// right-panel command, 0 for none), that figure, and the object of that figure for a command.
class CFigureObjectSource {
 public:
  virtual ~CFigureObjectSource() = default;
  virtual int GetShownFigureKind() { return 0; }
  virtual CObject* GetShownFigure() { return nullptr; }
  virtual void* FindCommandObject(int command, INT_PTR argument) { return nullptr; }
};

// Action 28741 and its objects: the indicator popup, the right information bar switch.
constexpr int FIGURE_ACTION_PANEL = 28741;
constexpr INT_PTR FIGURE_PANEL_INDICATORS = 32;
constexpr INT_PTR FIGURE_PANEL_INFO_BAR = 128;
// Action 40007: a side window of a figure is shown, destroyed or hidden by its kind.
constexpr int FIGURE_ACTION_SIDE_WINDOW = 40007;
struct FigureSideWindow {
  int kind;  // 0 and 3 show, 1 destroys, 4 hides
  CWnd* window;
};

// Action 30018: the trading window follows a rectangle (null hides it).
constexpr int FIGURE_ACTION_TRADE_WINDOW = 30018;
// Action 30019: the advanced ex-rights dialog for the current stock.
constexpr int FIGURE_ACTION_ADVANCED_ADJUST = 30019;
// Action 30010: a link of two texts (title, target) opened by the display settings.
constexpr int FIGURE_ACTION_OPEN_LINK = 30010;
struct FigureLinkTexts {
  CString title;
  CString target;
};
// Actions 26006, 26009 and 26080: the popup menu of that resource at a point.
constexpr int FIGURE_MENU_INDICATOR = 26006;
constexpr int FIGURE_MENU_MAIN_CHART = 26009;
constexpr int FIGURE_MENU_OVERLAY = 26080;
// The dialogs figures ask for: interval statistics, the K-line data editor, the drawn-line list.
constexpr int FIGURE_ACTION_STATISTICS = 28716;
constexpr int FIGURE_ACTION_EDIT_DATA = 28729;
constexpr int FIGURE_ACTION_LINE_LIST = 30101;
// The parameter dialogs of the Gann figures (OpenParamDialog): the square's and the hexagon's record.
constexpr int FIGURE_PARAM_GANN_SQUARE = 112;
constexpr int FIGURE_PARAM_GANN_HEXAGON = 113;
// Action 4109: the broker dialog for a seat picked in a panel (its 4 characters).
constexpr int FIGURE_ACTION_BROKER_SEAT = 0x100D;
// Action 40003: the history window opens the record's day.
constexpr int FIGURE_ACTION_HISTORY = 40003;

// The open-window parameter record of the tool windows (in-process, naturally aligned); the
// history window reads it for action 40003. Cleared whole before it is filled.
struct OpenWindowParam {
  int nCommand;  // 40003 for the history window
  int nDate;     // YYYYMMDD
  int nSpare;
  int* pStep;  // the caller's cursor offset; may be null
  CStockInfo* pStock;
  int nFurther[4];
};

INT_PTR RunFigureAction(CQvViewObj* host, int action, void* object);
