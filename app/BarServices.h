#pragma once
// What the docked bars, the status window and the function-group bar need of the main frame, the
// page frames and the windows of other parts of the terminal. The main frame fills these in when
// it starts (GetBarServices()); a missing entry leaves the bar doing without, as it does when no
// page frame is open.
#include "mfc/Afx.h"

class CUserDefineIndex;
class CStockInfo;
struct CodeInfo;

struct BarServices {
  // The active page frame (GetActiveChildFrame), null when none.
  CWnd* (*activeChildFrame)() = nullptr;
  // The bar table of a frame window (main frame or page frame), null for other windows.
  CMapWordToPtr* (*barMapOf)(CWnd* frame) = nullptr;
  // A page command (29794..30294) on the active page frame; without it WM_COMMAND is sent.
  void (*pageCommand)(CWnd* frame, UINT command) = nullptr;
  // Market class of the active page (0 without a page frame), and the frame's hook for a change.
  int (*currentMarketClass)() = nullptr;
  void (*marketClassChanged)(CWnd* frame) = nullptr;
  // The frame's reconnect-all operation (connection menu entry 200).
  void (*reconnectAll)(CWnd* frame) = nullptr;
  // The status bar's index requests, and the page's own requests added to the batch.
  int (*makeStatusBarRequests)(CPtrArray* packets, CArray<SHORT, SHORT>* lengths) = nullptr;
  void (*collectFrameRequests)(CWnd* frame, CPtrArray* list) = nullptr;
  // The floating data tip of the main window.
  void (*showDataTip)(int x, int y, LPCSTR title, LPCSTR text) = nullptr;
  // The index-bar settings dialog: interval in seconds and the four show flags in and out; 1 on OK.
  int (*editIndexSettings)(CWnd* owner, int* seconds, BYTE showFlags[4], CUserDefineIndex* settings) = nullptr;
  // The modal list of pushed service messages.
  void (*showPromptList)(CWnd* owner) = nullptr;
  // The quote page that takes "Compile Drag Data" from the status bar (opened when missing).
  CWnd* (*quotePageWindow)() = nullptr;
  // The right-hand panel view of the right bar, its removal, and its notices.
  CWnd* (*createRightView)(CWnd* bar) = nullptr;
  void (*destroyRightView)(CWnd* view) = nullptr;
  // Kind of the active page's chart host (0 when none).
  int (*activePageKind)() = nullptr;
  // The page tab strip of the page bar.
  CWnd* (*createTabStrip)(CWnd* bar) = nullptr;
  // The HTML information view of the status tool bar (created in URL mode) and its text.
  CWnd* (*createInfoView)(CWnd* bar, LPCSTR url) = nullptr;
  void (*setInfoViewText)(CWnd* view, LPCSTR text) = nullptr;
  // The news ticker window, when it exists.
  CWnd* (*newsTicker)() = nullptr;
  // Windows that receive every "TEV Comm Data" broadcast.
  void (*registerCommDataWindow)(CWnd* window) = nullptr;
  void (*unregisterCommDataWindow)(CWnd* window) = nullptr;
  // The keyboard wizard for a stock at a screen point, owned by the window.
  void (*openKeyboardWizard)(CWnd* owner, const CodeInfo* code, CPoint point) = nullptr;
  // Shows a stock in the active page's chart view.
  void (*showStockInPage)(CWnd* frame, CStockInfo* stock) = nullptr;
  // The main data object's own requests for these stocks.
  void (*collectMainDataRequests)(CPtrArray* stocks, int serial, CPtrArray* packets, CArray<SHORT, SHORT>* lengths) = nullptr;
  // The user's current login to the information service; FALSE when not logged in.
  BOOL (*infoServiceLogin)(CString& user, CString& password) = nullptr;
  // The market popup menu of a kind for the page at a screen point; TRUE when a choice was made.
  BOOL (*showMarketMenu)(CWnd* page, int kind, int x, int y) = nullptr;
  // The page's information-tree menu service for an item text.
  void (*infoTreeMenu)(CWnd* page, LPCSTR text) = nullptr;
};
BarServices& GetBarServices();

// The active page frame through the services; null when none.
CWnd* BarActiveChildFrame();
// The page command on the active page frame; nothing without one.
void BarPageCommand(UINT command);
