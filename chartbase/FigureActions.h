#pragma once
// The requests that figures make of the view that hosts them (menus, side windows, dialogs). A
// page view implements CFigureActionHost beside its chart host; figures reach it through
// RunFigureAction and get 0 from a host without it.
#include "mfc/Afx.h"

class CQvViewObj;

class CFigureActionHost {
 public:
  virtual ~CFigureActionHost() = default;
  // The action's result; 0 for an action the host does not know.
  virtual INT_PTR ExecuteFigureAction(int action, void* object) = 0;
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

INT_PTR RunFigureAction(CQvViewObj* host, int action, void* object);
