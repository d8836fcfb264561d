#pragma once
// Operations of a chart page that a page view asks for beyond the chart-object base: the page's
// message operation, its command tests and its context-help topics. Chart pages implement this
// beside their chart-page base; a page without it answers nothing.
#include "mfc/Afx.h"

class CQvViewObj;

constexpr int kPageShowedOwnMenu = -100;

class CChartPageOps {
 public:
  virtual ~CChartPageOps() = default;
  // Pan-mode codes (5 entered, 6 left, with lParam -1) and figure-directed messages.
  virtual int OnPageMessage(WPARAM wParam, LPARAM lParam) { return 0; }
  // A command test of the page for the host (6: the page-pair commands); nonzero enables.
  virtual int TestCommand(CQvViewObj* host, int test, int flag) { return 0; }
  // The help topic of the point in page coordinates; empty when the point has none.
  virtual CString GetHelpTopic(int x, int y) { return CString(); }
  // The page view's context menu at a point in page coordinates: a menu resource id, -1 for none,
  // kPageShowedOwnMenu when the page showed one of its own there.
  virtual int GetContextMenuId(UINT flags, int x, int y) { return -1; }
  // The text of the back item (30009) of the page view's menu; empty keeps the menu's own.
  virtual CString GetMenuTitle() { return CString(); }
  // The page's checks (and the items it does not offer) in the menu the view is about to show.
  virtual void UpdateMenuChecks(CMenu* menu) {}
};

// What a chart page asks of its page view to show a menu of its own figures.
class CChartMenuHost {
 public:
  virtual ~CChartMenuHost() = default;
  // Shows submenu 0 of the menu at the cursor with the page frame as the commands' target;
  // 0 when nothing was shown.
  virtual int TrackContextMenu(CMenu* menu) = 0;
};

// A figure-directed message (lParam of WM_USER+101 without the pan bit).
struct FigureMessage {
  int kind;  // 11-13 carry the view to make hot; 1 and 2 carry a stock entry
  void* view;
  void* payload;
  void* sender;
};

// The pan-mode request in wParam of WM_USER+101.
constexpr WPARAM kPanModeRequest = 0x8000;

// What a page view asks of a K-line page: the state of its menu items and the reload of its
// local data. The K-line page implements this beside its chart-page base.
class CKLinePageOps {
 public:
  virtual ~CKLinePageOps() = default;
  // The main figure's line-type command (28724-28728, 28731), 0 without a main figure.
  virtual int GetMainLineCommand() = 0;
  // 1 when the page shows indicator panes beside its main figure.
  virtual int HasIndicatorPanes() = 0;
  // 1 while the indicator panes are shown (not the main figure alone).
  virtual int AreIndicatorsShown() = 0;
  // Deletes the local data file of the page's stock and period and asks for the data again;
  // 1 when a file was dropped.
  virtual int DropLocalData() = 0;
  // The moving-average group the main figure draws (0 for "MA", 1-9 for "MA1"-"MA9"); -1 when none.
  virtual int GetMaGroupIndex() { return -1; }
  // The period after (step 1) or before (-1) the page's; 1 when it changed.
  virtual int StepPeriod(int step) { return 0; }
  // Hands the day of the bar (-1: the cursor bar) to the cost figures beside the page; the bar
  // used, -1 when the page has none to give.
  virtual int SyncCursorBar(int overlay, int index) { return -1; }
};
