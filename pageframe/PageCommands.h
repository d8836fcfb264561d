#pragma once
// What the page commands ask of the page view and of the main frame. The cut-page view implements
// CPageCommandView beside its window class (the frame finds it by a cross cast); the main frame
// binds the host roles (HostRoles.h) for the dialogs, bars and pages that live in other folders.
// Without them the commands that need them do nothing.
#include <vector>

#include "localdata/Records.h"
#include "mfc/Afx.h"
#include "pageframe/HostRoles.h"

class CQvChildFrame;
struct CodeInfo;
class CStockInfo;
class CView;
struct StockItemInfo;
struct KeyboardWizardEntry;

class CPageCommandView {
public:
  virtual ~CPageCommandView() = default;
  // The first field of the page target (96 intraday, 105 technical analysis, 144, 272 ...), the
  // page kind derived from it (3 intraday, 4 and 5 K-line, 15 ticks) and the period index 1-10.
  virtual int GetPageType() { return 0; }
  virtual int GetPageKind() { return 0; }
  virtual int GetPeriodIndex() { return 0; }
  // The chart host's style: bit 2 or 0x1000000 is a multi-figure layout.
  virtual DWORD GetHostStyle() { return 0; }
  virtual BOOL HasFigure() { return FALSE; }
  virtual BOOL IsAutoSwitching() { return FALSE; }
  virtual void SetAutoSwitchTimer(BOOL) {}
  virtual void NotifyRightColumn(int, int, int) {}
  virtual void HostBack(int) {}
  // Layout units of the page.
  virtual void SplitCurrentBoxColumns(int) {}
  virtual void SplitCurrentBoxRows(int) {}
  virtual void RemoveCurrentBox() {}
  virtual void MaximizeBox() {}
  virtual void SplitEvenly(int) {}
  // The page shows its stock over the given number of days (29858, 29937-29947).
  virtual void SetStockFromCodeDefault(UINT) {}
  // Price adjustment of every pane of a multi-figure layout; the ex-rights records of the current
  // stock reloaded into the view with adjustment on or off; the advanced adjustment dialog.
  virtual void SetAdjustMode(UINT) {}
  virtual void ReloadExRights(BOOL) {}
  virtual void ShowAdvancedAdjust(int) {}
  // The view linked to the chart host, and the table and grid windows of a table page.
  virtual CWnd* GetLinkedView() { return nullptr; }
  virtual CWnd* GetTableWindow() { return nullptr; }
  virtual CWnd* GetGridWindow() { return nullptr; }
  virtual void SetPagingMode(int) {}
  virtual void ExportData() {}
  virtual void ForwardTableCommand(int) {}
  virtual void ApplyColumnCommand(int, int) {}
  virtual void ExportBlockToText() {}
  // The first figure of the quote view takes the command (29881).
  virtual void QuoteFigureCommand(UINT, int) {}

  // The first figure of the chart host takes a command (the star-field chart's options).
  virtual void FigureCommand(UINT, int) {}
  // A figure of the chart host of the class (0xE00); the view is part of a split page.
  virtual BOOL HasFigureOfClass(int) { return FALSE; }
  virtual BOOL IsSplitPart() { return FALSE; }
  // Opens a page target in the report (the special report for page 29856).
  virtual void OpenReportItem(const StockItemInfo&, int, int) {}
  // The current item takes the scope's code (chart host); FALSE without a current item.
  // The page takes a typed or dropped code: 0 not taken, 1 taken (Enter shows it), 2 taken and shown.
  virtual int TakeScopeCode(const CodeInfo&) { return 0; }
  // The code's stock overlaid on the chart page (the keyboard wizard's choice with Ctrl held);
  // FALSE when the page takes no overlay.
  virtual BOOL OverlayStock(const CodeInfo&) { return FALSE; }
  // The page view's sector and report switch commands.
  virtual void OnBlockCommand(UINT) {}
  // The finance graphics of the current stock (command 30648); whether the view has them.
  virtual BOOL HasFinanceGraphics() { return FALSE; }
  virtual void ShowFinanceGraphics() {}
  // The tick page's last sector command is checked (page kind 15).

  // ---- command states
  // The view's own update of a command; TRUE when it handled it.
  virtual BOOL UpdateCommand(CCmdUI*) { return FALSE; }
  // The code of the page target, or of the table's current row when the host shows a table.
  virtual BOOL GetCurrentCode(CodeInfo&) { return FALSE; }
  virtual BOOL HasCurrentStock() { return FALSE; }
  // The second field of the page target, and the style of the page's grid (0 without one).
  virtual DWORD GetTargetFlags() { return 0; }
  virtual DWORD GetGridStyle() { return 0; }
  // The grid's paging mode; -2 without a grid.
  virtual int GetPagingMode() { return -2; }
  // The style of the first figure; 0 without one.
  virtual DWORD GetFirstFigureStyle() { return 0; }
  virtual BOOL IsPanning() { return FALSE; }
  // A menu page at its first level.
  virtual BOOL IsAtFirstLevel() { return TRUE; }

  // ---- reports
  // The current item of the chart host; FALSE without one. The page lays itself out again.
  virtual BOOL GetCurrentItem(StockItemInfo&) { return FALSE; }
  // The page takes another page's current item, with the command that opened it.
  virtual void TakeItem(const StockItemInfo&, UINT) {}
  virtual void RefreshLayout() {}
  // The sector the table's owner reports (the report of a sector); FALSE when it reports none.
  virtual BOOL GetTableSectorName(CString&) { return FALSE; }
  // The table shows its sector's file again (after an import into it).
  virtual void ReloadTableSector() {}
  // The owner report grid of the table switches to a column group; FALSE without table or grid.
  virtual BOOL SwitchColumnGroup(int) { return FALSE; }
};

// The split views of the split pages (tabs layer): their unit commands and style.
class CSplitViewLink {
public:
  virtual ~CSplitViewLink() = default;
  virtual void OnSplitCommand(UINT id, int, int) = 0;
  // 0x800 locked unit, 0x2000 locked width, 0x4000 locked height, 0x8000 linked codes.
  virtual DWORD GetSplitStyle() { return 0; }
  virtual void RefreshSplit() {}
  // The view that shows the unit's content (the split view itself when it has none of its own).
  virtual CView* GetContentView() { return nullptr; }
  // The content object's own menu at a screen point.
  virtual void ShowContentMenu(CPoint) {}
  // The splitter's state after the unit zoom: whether the floating title bar is pinned (query 0
  // after a click on the pin, 1 after a double click on the bar).
  virtual BOOL IsTitlePinned(int) { return FALSE; }
  // The unit keeps its width (height) when the page's splitter lays its panes out again.
  virtual BOOL IsWidthFixed() { return FALSE; }
  virtual BOOL IsHeightFixed() { return FALSE; }
};

// A progress window of the jobs and installations (the dialog layer's progress dialog).
class CProgressWindowLink {
public:
  virtual ~CProgressWindowLink() = default;
  virtual void SetText(const CString&) = 0;
  virtual void SetPos(float) = 0;
  virtual void SetMode(int) {}
  virtual void Show() {}
  virtual BOOL IsAlive() { return TRUE; }
  // The user's cancel: the window's stop flags are set and it closes.
  virtual void Cancel() {}
  // Destroys the window and deletes this object.
  virtual void Destroy() = 0;
};

// An operation of the download engine ("Download.dll") for the information web server.
struct InfoDownloadOperation {
  CString url;
  CString folder;
  DWORD flag = 1;
  HWND window = nullptr;
  UINT message = 0;
  DWORD value = 1;
  CString programFolder;
  CString targetFolder;
  DWORD code = 0;
  CStringArray names, values;  // the command's parameters
};

// A request of the formula plug-in (CRuziZevDll::OpenExpress).
struct FormulaPluginRequest {
  WORD code = 0;
  LPCSTR title = nullptr;
  DWORD flags = 0;
  CWnd* owner = nullptr;
  BOOL jobSlot = FALSE;  // the result goes to the selection job's slot
};

// Modes of CPageRegistryHost::SavePage (those of the page document's save).
enum : int { SAVE_PAGE_PLAIN = 1, SAVE_PAGE_AND_CLOSE = 4 };

// What the K-line data editor hands to command 3089: the code and period its bars belong to, and
// the bars (40 bytes each) of the after-hours store.
struct KLineEditRecord {
  static constexpr int kMaxBars = 1 << 20;
  KLinePeriodBlock block{};
  const KLineRecord* bars = nullptr;
  int count = 0;
};

// The page view's sector-menu builder (the pages layer installs it): fills `menu` from the first
// id, or with no menu resolves `id` into the target; the items appended, or 1 when resolved.
using BlockMenuBuilder = int (*)(StockItemInfo* target, CMenu* menu, UINT id, CPtrArray* popups, WORD kind,
                                 LPCSTR checkName, int numbering, LPCSTR section, LPCSTR definitionFile);
void SetBlockMenuBuilder(BlockMenuBuilder builder);
BlockMenuBuilder GetBlockMenuBuilder();

// Set while the frame sends a simulated key or mouse message to a view.
BOOL IsSimulatedInput();

// Whether 多日线图 asks for its period first: cleared while a dropped period, whose count is
// already stored, runs the command.
BOOL IsMultiPeriodAsked();
