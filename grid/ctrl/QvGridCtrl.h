#pragma once
// The owner-drawn grid window every report, ranking and detail list is built on: rows of cell
// objects, fixed header rows and fixed columns, scrolling, a focus cell used as a row cursor,
// selections, sorting, clipboard, keys, text export and a paged layout with column groups.
// Subclasses change behaviour through the virtual hooks, not through message handlers.
#include <climits>
#include <string>
#include <vector>

#include "mfc/Afx.h"
#include "win32/CopyPictures.h"

class CChartDC;
class CPrintDialog;
class CPrintInfo;
class CQvGridColumn;
class CQvColumnDef;
class CStockInfo;

// The grid's title: the display name of a report.
class CGridReportTitle {
 public:
  virtual ~CGridReportTitle() = default;
  virtual void SetDisplayName(LPCSTR text) { m_displayName.Format("%s", text ? text : ""); }
  virtual CString GetDisplayName() const { return m_displayName; }

 protected:
  CString m_displayName;
};

struct CQvCellId {
  int row = -1;
  int col = -1;
  CQvCellId() = default;
  CQvCellId(int r, int c) : row(r), col(c) {}
  bool operator==(const CQvCellId& other) const { return row == other.row && col == other.col; }
  bool operator!=(const CQvCellId& other) const { return !(*this == other); }
};

struct CQvCellRange {
  int minRow = -1, minCol = -1, maxRow = -1, maxCol = -1;
  CQvCellRange() = default;
  CQvCellRange(int r0, int c0, int r1, int c1) : minRow(r0), minCol(c0), maxRow(r1), maxCol(c1) {}
};

// Cell state bits.
enum : int {
  GVIS_SELECTED = 0x2,
  GVIS_FRAMED = 0x4,
  GVIS_READONLY = 0x8,
  GVIS_HIGHLIGHT = 0x20,
  GVIS_MARKED = 0x40,
};

// Item mask bits.
enum : int {
  GVIF_TEXT = 0x1,
  GVIF_DATA = 0x4,
  GVIF_STATE = 0x8,
  GVIF_BKCLR = 0x10,
  GVIF_FGCLR = 0x20,
  GVIF_FORMAT = 0x40,
};

// Style word bits.
enum : DWORD {
  GS_NO_TOP_LINE = 0x1,
  GS_HLINES = 0x2,
  GS_VLINES = 0x4,
  GS_BOTH_LINES = 0x8,
  GS_EDITABLE = 0x10,
  GS_MODIFIED = 0x20,
  GS_DRAGDROP = 0x40,
  GS_LIST_MODE = 0x80,
  GS_LIVE = 0x100,
  GS_SELECTION = 0x200,
  GS_SORT = 0x400,
  GS_WANT_TAB = 0x800,
  GS_FIXED_PLAIN = 0x4000,
  GS_FIXED_RAISED = 0x8000,
  GS_ROW_RESIZE = 0x10000,
  GS_COL_RESIZE = 0x20000,
  GS_NOTIFY = 0x40000,
  GS_EXPAND_COLUMNS = 0x80000,
  GS_LARGE_FONT = 0x100000,
  GS_DEFAULT = 0x27FC1,
};

// Colour word meaning "the grid's own colour".
constexpr COLORREF GRID_DEFAULT_COLOR = 0xFF000000;

class CQvGridCell : public CObject {
 public:
  int m_state = 0;
  // Where a paint last found the cell's two latest looks among the kept pictures, fetched a row
  // ahead of the cell's own paint (a pushed price goes back and forth between a few values).
  uint16_t m_pictureSlots[2] = {0, 0};
  // A box from the cell's top-left. `m_ink` holds every pixel the cell left on screen besides the
  // plain background, known while its paints were copies of its kept pictures; `m_inkGiven` is what
  // the coming paint was given for it after a push, till that paint draws the look foreseen.
  struct InkBox {
    int16_t left = 1, top = 0, right = 0, bottom = 0;  // left > right: not known
    bool Known() const { return left <= right; }
  };
  InkBox m_ink, m_inkGiven;
  CString m_text;
  CString m_text2;
  INT_PTR m_data = 0;  // a 32-bit word on the wire; pointers (stocks, column records) here
  // The number the text was last formatted from: a pushed value that did not change is not
  // formatted again. It holds only while the text is still the one that format wrote.
  struct Source {
    int kind = 0;  // 0 none, 1 an integer, 2 the bits of a float
    int value = 0, base = 0, divisor = 0, decimals = 0;
    char text[20] = {};
    bool operator==(const Source& o) const {
      return kind == o.kind && value == o.value && base == o.base && divisor == o.divisor && decimals == o.decimals;
    }
  } m_source;
};

class CQvGridRow : public CObArray {
 public:
  CQvGridRow() = default;
  explicit CQvGridRow(int columns);
  ~CQvGridRow() override;
  CQvGridCell* Cell(int col) const { return static_cast<CQvGridCell*>(GetAt(col)); }
};

struct CQvGridItem {
  int row = 0;
  int col = 0;
  int* mask = nullptr;  // null: 0x75
  int state = 0;
  int* format = nullptr;  // DrawText flags; null: 0x26
  CString text;
  int unused = 0;
  COLORREF* backColor = nullptr;
  COLORREF* textColor = nullptr;
  INT_PTR data = 0;

  int Mask() const { return mask ? *mask : 0x75; }
  int Format() const { return format ? *format : 0x26; }
};

// One page of the paged layout: list indexes of its first and last entries.
struct GridPage {
  short first;
  short last;
};

// The record a cell writer hands over for a just-changed value: the box fill, text and font.
struct GridHighlightStyle {
  COLORREF fill;
  COLORREF text;
  CFont* font;
};

// Cell kinds of the painters (low word) with a clip limit (high word).
enum : int { CELL_PLAIN = 0, CELL_LAST_ROW = 1, CELL_GROUP_EDGE = 2, CELL_DRAG = 3, CELL_CUT = 5 };

// The one-shot timer of a grid's deferred refresh: kills the timer and refreshes the grid once.
void CALLBACK GridDeferredTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

class CQvGridCtrl : public CWnd, public CGridReportTitle {
  DECLARE_DYNCREATE(CQvGridCtrl)

 public:
  CQvGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
  ~CQvGridCtrl() override;

  // The window of class "TEVGridCtrl"; the control id used, 0 on failure.
  UINT Create(const RECT& rect, CWnd* parent, UINT id, DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  static BOOL RegisterWindowClass();

  // ---- counts and structure ----
  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  int GetFixedRowCount() const { return m_nFixedRows; }
  int GetFixedColumnCount() const { return m_nFixedCols; }
  BOOL SetRowCount(int n);
  BOOL SetColumnCount(int n);
  BOOL SetFixedRowCount(int n);
  BOOL SetFixedColumnCount(int n);
  int InsertRow(LPCSTR text, int before = -1);
  int InsertColumn(int columnId, int before = -1, BOOL resetScroll = TRUE);
  BOOL DeleteRow(int row);
  BOOL DeleteColumn(int col, BOOL reset = TRUE);
  int CopyColumn(int source, int before, BOOL reset);
  virtual BOOL MoveColumn(int from, int to);
  BOOL DeleteNonFixedRows();
  void DeleteAllItems(BOOL reset = TRUE);

  // ---- cells and items ----
  CQvGridCell* GetCell(int row, int col) const;
  // Asks the processor for a row's cells ahead of their use: an answer and its paint walk hundreds
  // of rows whose cells lie scattered over the heap, long gone from the cache since the last push.
  // The cell records first; their texts (`texts`) once the records have come in.
  void PrefetchRow(int row, bool texts) const;
  void PrefetchRowCells(int row) const { PrefetchRow(row, false); }
  void PrefetchRowTexts(int row) const { PrefetchRow(row, true); }
  void PrefetchCellPictures(int row, int col) const;
  BOOL IsValid(int row, int col) const { return row >= 0 && row < m_nRows && col >= 0 && col < m_nCols; }
  BOOL IsValid(const CQvCellId& cell) const { return IsValid(cell.row, cell.col); }
  BOOL IsValidRange(const CQvCellRange& range) const;
  virtual CString GetItemText(int row, int col);
  virtual CString GetItemSecondText(int row, int col);
  virtual INT_PTR GetItemData(int row, int col);
  virtual BOOL SetItemText(int row, int col, LPCSTR text) { return SetItemTextEx(row, col, text, 4, FALSE); }
  BOOL SetItemTextEx(int row, int col, LPCSTR text, int flags, BOOL second);
  BOOL SetItemData(int row, int col, INT_PTR data);
  BOOL SetItemState(int row, int col, int state);
  BOOL GetItem(CQvGridItem* item);
  BOOL GetItemWithColumn(CQvGridItem* item, CQvGridColumn* column, int* format);
  BOOL SetCellFromItem(const CQvGridItem* item);
  BOOL SetCellAt(int row, int col, const CQvGridItem* item);
  virtual void EmptyCell(CQvGridCell* cell, int row, int col);
  int* GetCellStateRef(int row, int col);
  int* GetColumnCellFormat(int row, int col);
  BOOL SetColumnCellFormat(int row, int col, int format);
  virtual CQvGridCell* CreateCell(int row, int col);
  virtual CQvGridCell* CreateCellFromItem(int row, int col, const CQvGridItem* item);
  virtual void ClearNonFixedCells();

  // ---- sizes ----
  int GetRowHeight(int row) const;
  int GetColumnWidth(int col) const;
  BOOL SetRowHeight(int row, int height);
  BOOL SetRowHeights(int height, int first, int end);
  BOOL SetColumnWidth(int col, int width);
  void ApplyCatalogueWidths();
  int GetHeaderAreaHeight();
  int GetFixedRowHeight() const;
  int GetFixedColumnWidth() const;
  int GetVirtualHeight() const;
  int GetVirtualWidth() const;
  virtual int GetHeaderRowHeight(int) { return m_nHeaderHeight; }
  virtual int GetDefaultRowHeight(int) { return m_nDefRowHeight; }
  virtual int GetDefaultColumnWidth(int) { return m_nDefColWidth; }
  int ColumnWidthForId(int columnId);
  // A column's width from its catalogue width in characters ("0" of its font).
  void SetColumnWidthById(int columnId);
  // The averages ("0" of the fixed and the data font) may be given by a caller laying out many.
  void SetColumnWidthByIndex(int col, int fixedAvg = 0, int dataAvg = 0);
  // A column as wide as the text in "A"s of the header font, at least 7 of them.
  void SetColumnWidthForText(int columnId, LPCSTR text);
  BOOL AutoSizeColumn(int col, BOOL reset);
  BOOL AutoSizeRowHeight(int row, BOOL reset);
  void FitColumnsToText(BOOL reset);
  int GetColumnTextWidth(int col, int first, int end, CDC* dc, BOOL reset);
  int AutoSizeRow(int row, CDC* dc);
  BOOL RedrawRowCells(int row);
  void ExpandColumnsToWidth();
  // After re-measured columns: the horizontal range follows their width; nothing is repainted.
  void ResetHorzScrollRange();

  // ---- geometry ----
  void GetGridRect(CRect& rect) const;
  CQvCellId GetTopLeftNonFixedCell();
  int GetTopDataIndex() { return GetTopLeftNonFixedCell().row - 1; }
  int GetVisibleRowCount();
  virtual void GetVisibleNonFixedRange(CQvCellRange& range, CRect* rect = nullptr);
  BOOL GetCellOrigin(int row, int col, CPoint& point);
  BOOL GetCellRect(int row, int col, CRect& rect);
  BOOL IsCellVisible(int row, int col);
  CQvCellId GetCellFromPt(CPoint point, BOOL allowFixed = TRUE);
  virtual BOOL UpdateDataRect();
  void InvalidateGrid(BOOL erase = FALSE);
  void InvalidateGridRect(const RECT& rect, BOOL erase = FALSE);
  // Marks a cell whose value changed, when the grid is live: the next paint draws the marked cells.
  void RedrawCell(int row, int col);
  // Marks a changed cell on screen for the next paint, live grid or not.
  void MarkChangedCell(int row, int col);
  // For what draws on the window outside its paint over a cell: the cell's ink is no longer known.
  void ForgetInk(int row, int col);

  // ---- style ----
  DWORD GetStyleWord() const { return m_dwStyle; }
  void AddStyleFlags(DWORD bits, BOOL redraw);
  void RemoveStyleFlags(DWORD bits) { m_dwStyle &= ~bits; }
  virtual DWORD ResetStyleBits(BOOL apply);
  virtual int GetDefaultStyleBits();
  virtual int GetStyleId() { return 0; }
  COLORREF GetBackgroundColour();
  BOOL HasHostWindow() const;
  // The application-wide large-font setting (0x100000 when on); non-zero stores a new value.
  static DWORD IsLargeFontOn(DWORD newValue = 0);
  void ToggleLargeFont();

  // ---- scrolling, mouse, selection, focus ----
  int GetScrollPos32(int bar, BOOL tracking = FALSE);
  BOOL SetScrollPos32(int bar, int pos, BOOL redraw = TRUE);
  // The vertical bar as it stands, also in the paged layout (where it counts pages).
  int GetScrollPos32Raw(BOOL tracking);
  void SetScrollPosRaw(int pos);
  // Scroll bars of the window around the grid, used instead of the grid's own (null: its own).
  void SetSheetScrollBars(CScrollBar* horz, CScrollBar* vert);
  CScrollBar* GetScrollBarCtrl(int bar) const override;
  // The scroll state of a bar, wherever the bar is.
  BOOL SetBarInfo(int bar, SCROLLINFO* info, BOOL redraw);
  BOOL GetBarInfo(int bar, SCROLLINFO* info);
  virtual void ResetScrollBars();
  virtual BOOL IsVScrollWanted() { return TRUE; }
  virtual BOOL IsHScrollWanted() { return TRUE; }
  void ScrollCellsBy(int targetRow, int targetCol, int stepsLeft, int stepsRight);
  void ScrollToRow(int row, int distance);
  CQvCellId SetFocusCell(int row, int col);
  CQvCellId GetFocusCell() const { return m_focus; }
  void SelectCells(int minRow, int minCol, int maxRow, int maxCol, BOOL forceRedraw);
  void OnSelecting(const CQvCellId& cell);
  void SelectAllCells();
  CQvCellRange GetSelectedCellRange();
  void SetSelectedRange(const CQvCellRange& r, BOOL force) { SelectCells(r.minRow, r.minCol, r.maxRow, r.maxCol, force); }
  void ClearSelectionAndFocus();
  int GetMouseMode() const { return m_nMouseMode; }
  void SetWheelStep(int step) { m_nWheelStep = step; }
  virtual BOOL TrackDrag(UINT flags, int x, int y);
  // The drag feedback window a drag shows (cell and drag area in screen coordinates); the grid
  // destroys it when the drag ends. Without a maker a press on a header is a plain click.
  using DragWindowMaker = CWnd* (*)(const CRect& cell, const CRect& area, CQvGridCtrl* grid, int row, int column,
                                    BOOL rowDrag);
  static void SetDragWindowMaker(DragWindowMaker maker);
  // Ends a sizing or selecting drag without its effect; FALSE when no drag was on.
  BOOL CancelDrag();
  virtual void OnCellButtonClick(UINT flags, int x, int y);
  virtual BOOL CanStartDrag(int, int) { return TRUE; }
  virtual void OnEditCell(int, int, UINT) {}
  virtual BOOL LinkHostWindow() { return FALSE; }
  virtual CWnd* GetHostWindow();
  virtual CWnd* GetHostView() { return GetHostWindow(); }
  virtual void ActivateInHost(CWnd* view);
  virtual void OnScrolled(int, int) {}
  // The refresh that paging keys arm for 50 ms after the last of them: what a scroll does.
  virtual void OnDeferredRefresh(int a, int b) { OnScrolled(a, b); }

  // ---- sorting and clipboard ----
  int GetSortColumn() const { return m_nSortColumn; }
  BOOL GetSortAscending() const { return m_bSortAscending; }
  void SetSortColumn(int col) { m_nSortColumn = (short)col; }
  void SetSortAscending(BOOL on) { m_bSortAscending = on ? 1 : 0; }
  virtual void OnFixedRowClick(const CQvCellId& cell, int direction);
  // A header click's sort state: direction -1 toggles the sort column or makes the clicked one the
  // sort column ascending; 0 or 1 only sets the direction.
  void StepSortState(int col, int direction);
  virtual BOOL OnHeaderClickHook(const CQvCellId&) { return FALSE; }
  BOOL SortTextColumn(int col, int direction, BOOL keepFocus);
  virtual BOOL SortTextItems(int col, int direction, int lo, int hi);
  virtual int CompareItemText(LPCSTR a, LPCSTR b);
  int FindRowOfCell(const CQvGridCell* cell, int col) const;
  virtual BOOL ClearSortColumn(BOOL redraw = TRUE);
  virtual void OnSortColumnChanged() {}
  virtual BOOL IsColumnSortable(int row, int col);
  virtual BOOL IsServerSorted();
  // Sorts the stock list (CStockInfo*, fixed-row placeholders first) by values the terminal
  // computes; the value records, or null.
  struct SortValue {
    CStockInfo* stock;
    double value;
  };
  const SortValue* SortByLocalValues(CPtrArray* stocks, int columnId, int direction);
  double GetCachedValue(int index, const CStockInfo* stock) const;
  int GetLocalSortColumnId() const { return m_sortCache.columnId; }
  void FreeLocalSortOrder();
  // The clipboard bytes of the focus stock (its 8-byte code record); FALSE without one.
  virtual BOOL CreateClipboardData(std::string& bytes);
  virtual void OnEditCopy();
  virtual void OnEditCut();
  virtual void OnEditPaste();
  virtual void OnEditSelectAll();
  virtual BOOL PasteIntoCell(int row, int col, LPCSTR text, int length);
  virtual void ClearSelectedCells();
  BOOL IsCellEditable(int row, int col);

  // ---- drawing ----
  virtual void OnDraw(CDC* dc);
  // Draws every group straight into the DC.
  void DrawWhole(CDC* dc);
  bool m_bFillByBands = false;  // DrawGroup lays the background band by band (one group)
  // The colours every cell asks for, by name a search each: looked up once a paint, and at each
  // call outside one (a cell repainted at once).
  struct CellColors {
    COLORREF back, rise, fall, flat, headerText, fixedText, dynamicText;
  };
  CellColors m_paintColors{};
  bool m_bPaintColors = false;
  CellColors CellColorsNow() const;
  // A data cell's text colour without a highlight: its own, its column's, or its sign's.
  COLORREF PlainDataTextColor(const CQvGridItem& item, char first, CQvGridColumn* column, CQvColumnDef* def,
                              const CellColors& colors) const;
  // The font a group's data rows are drawn in, selected once for them into this DC: a cell in it
  // selects nothing.
  CFont* m_pRowFont = nullptr;
  CDC* m_pRowFontDC = nullptr;
  // Set by a push's paint around one data cell whose place holds the plain background alone (the
  // row's band just laid): the data painter may copy the cell's kept picture there. Taken, and
  // cleared, by the painter's first look.
  bool m_bPictureCell = false;
  CFont* m_pPictureNumberFont = nullptr;
  // The kept pictures' generation when a paint's changed cells found their new looks (the slot
  // kept in each cell): while it holds, the paint copies those slots without looking them up again.
  uint32_t m_foreseenGeneration = 0;
  // A row's kept pictures are copied together, before anything else is drawn over the row (one
  // blit each would cost more than their pixels).
  std::vector<platform::PictureCopy> m_pictureCopies;
  HDC m_pictureCopiesTo = nullptr;
  void QueuePictureCopy(CDC* dc, const platform::PictureCopy& copy);
  // A row of a push's paint that meets nothing but changed cells whose new looks were foreseen
  // lays no band: what is outside a cell's old and new looks is background already, so each cell
  // clears only what its old look leaves outside the new one. Anything else drawn on the row lays
  // the band first, as it would have been.
  struct PendingBand {
    bool pending = false;
    CChartDC* dc = nullptr;
    CRect rect;
    COLORREF color = 0;
  } m_pendingBand;
  std::vector<RECT> m_pictureFills;
  // `edges`: the left edges of the columns on screen from `firstCol` on, and the right of the last.
  bool RowMeetsForeseenCellsAlone(int row, int firstCol, const std::vector<int>& edges,
                                  const std::vector<std::pair<int, int>>& spans) const;
  // `rowEnd`: the row is done, its band (when still owed) is not needed.
  void FlushPictureCopies(bool rowEnd = false);
  virtual void DrawGroup(CChartDC* dc, int dx, int group);
  virtual BOOL DrawHeaderRow(CDC*, const CRect&, CFont*) { return FALSE; }
  virtual BOOL IsHeaderRowDrawnWhole() { return FALSE; }
  virtual BOOL SkipCellText(CDC* dc, int row, int col, const CRect& rect, CQvGridItem* item, CQvGridColumn* column);
  virtual BOOL DrawHeaderCaption(CDC* dc, int row, int col, const CRect& rect, CQvGridItem* item, CQvGridColumn* column);
  virtual BOOL DrawCell(CDC* dc, int row, int col, CRect rect, BOOL erase, int kind, CQvGridColumn* column,
                        CQvColumnDef* def, CFont* font, CFont* numberFont);
  virtual BOOL DrawDataCell(CDC* dc, int row, int col, CRect rect, float, float, BOOL erase, int kind,
                            CQvGridColumn* column, CQvColumnDef* def, CFont* font, CFont* numberFont,
                            const GridHighlightStyle* highlight);
  virtual BOOL DrawDataCellItem(CDC* dc, int row, int col, CRect rect, BOOL erase, int kind, CQvGridColumn* column,
                                CQvColumnDef* def, CFont* font, CFont* numberFont,
                                const GridHighlightStyle* highlight, CQvGridItem* item);
  virtual CFont* GetGridFont(int kind);
  virtual CFont* GetCellFont(int row, int col);
  virtual CFont* GetCustomFont() { return nullptr; }
  virtual CSize GetTextExtent(int row, int col, LPCSTR text, CDC* dc);
  virtual CSize GetCharExtent(int row, int col, int count, CDC* dc);
  virtual CSize GetCellExtent(int row, int col, CDC* dc);
  virtual void RedrawRows(CDC* dc, int first, int last, BOOL select, UINT flags);
  BOOL RepaintCell(int row, int col, CDC* dc, const GridHighlightStyle* highlight);
  // The value drawn as a bar between the minimum and the maximum (the text beside it when asked).
  virtual BOOL DrawBarCell(CDC* dc, int row, int col, CRect rect, BOOL erase, int kind, CQvGridColumn* column,
                           CQvColumnDef* def, CFont* font, CFont* numberFont, const GridHighlightStyle* highlight,
                           CQvGridItem* item, float maximum, float minimum);
  // Whether the point lies on the value text of a price cell; the cell under it goes to `out` anyway.
  virtual BOOL HitTestValueBox(CPoint point, CQvCellId* out);
  // A text's extent in the system message font, made bold when asked.
  CSize GetBoldTextExtent(LPCSTR text, BOOL bold);
  void RedrawVisibleCells();
  virtual void SetCellMarked(int row, int col, BOOL on);
  virtual BOOL SaveAsBitmap(LPCSTR path);

  // ---- keyboard ----
  virtual BOOL CanSwitchColumnSet() { return TRUE; }
  virtual CString GetCurrentColumnSetName() { return CString(); }
  virtual BOOL ApplyColumnSet(LPCSTR) { return FALSE; }
  virtual CStockInfo* GetFocusStock() { return nullptr; }
  virtual CStockInfo* GetListStock(int) { return nullptr; }
  virtual CQvGridColumn* GetColumnRecord(int col);
  virtual CQvGridColumn* FindColumnRecordById(int, int* index) {
    if (index) *index = -1;
    return nullptr;
  }
  virtual BOOL IsColumnPresent(int) { return FALSE; }
  virtual int FindColumnById(int) { return -1; }
  virtual void OnColumnInserted(int, int) {}
  virtual void OnColumnCopied(int, int) {}
  virtual BOOL OnColumnDeleted(int) { return FALSE; }
  virtual void OnColumnsMoved() {}
  virtual BOOL MoveRow(int, int) { return FALSE; }
  virtual void FillRange(const GridPage*) {}
  // Sent "返回" after Esc when nothing was sorted.
  virtual void OnBackCommand();
  virtual CString GetTitleText() { return "报价表"; }
  virtual CString GetHeaderRightText() { return CString(); }

  // ---- column groups and paged layout ----
  void SetPagedLayout(BOOL on) { m_bPaged = on ? 1 : 0; }
  BOOL IsPagedLayout() const { return m_bPaged != 0; }
  // A list shown from its newest entries (the last page when the focus is the last entry, End)
  // is cut from its end: the last page is full and the first takes what is left over.
  void SetLastPageFull(BOOL on) { m_bLastPageFull = on ? 1 : 0; }
  void SetColumnGroups(int count);
  int GetColumnGroupCount() const { return m_nGroups; }
  BOOL SetRowCountGrouped(int listLength, int focusListRow, int flags);
  BOOL AppendToPages(int count);
  void GoToRowPage(int listRow, BOOL find);
  GridPage* GetCurrentPage() const;
  int GetFocusListRow() const;
  virtual void OnPageKey(UINT key);
  void AfterLayoutChange(BOOL refresh);
  void LayOutOwedPages();
  int GetPageCount() const { return m_nPageCount; }
  int GetCurrentPageIndex() const { return m_nCurPage; }
  int GetRowsPerGroup() const { return m_nRowsPerGroup; }
  int GetListLength() const { return m_nListLength; }
  const GridPage* GetPage(int index) const {
    return index >= 0 && index < m_nPageCount ? static_cast<GridPage*>(m_pages[index]) : nullptr;
  }
  void SetPendingFocusRow(int row) { m_nPendingFocusRow = row; }
  const CRect& GetDataRect() const { return m_dataRect; }

  // ---- printing ----
  // Runs a print job with the print dialog.
  void Print();
  // Prints every page on a printer DC (into `output` when given); FALSE when a page failed.
  BOOL PrintTo(CDC* dc, CPrintDialog& dialog, LPCSTR output = nullptr);
  virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
  virtual void OnPrint(CDC* dc, CPrintInfo* info);
  virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
  virtual void PrintColumnHeadings(CDC* dc, CPrintInfo* info);
  virtual void PrintHeader(CDC* dc, CPrintInfo* info);
  virtual void PrintFooter(CDC* dc, CPrintInfo* info);
  // Pages of the last print job begun.
  static int GetPrintPageCount();

  // ---- text ----
  virtual int SaveGridText(LPCSTR path, int kind, int unused = 0);
  BOOL SaveGridTextAs(LPCSTR path);
  // A cell's text as the grid shows it: without its markup, and without the leading sign that only
  // chooses its colour (a fall shown with an arrow keeps its minus).
  CString GetShownText(int row, int col);
  // The columns the grid shows (a column of no width is hidden).
  std::vector<int> GetShownColumns() const;
  virtual void SaveStyleOption(LPCSTR text);

  // Message handlers, reached also by the keyboard and the tests.
  virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnLButtonUp(UINT flags, CPoint point);
  virtual void OnMouseMove(UINT flags, CPoint point);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  virtual void OnRButtonDown(UINT flags, CPoint point);
  virtual void OnRButtonUp(UINT flags, CPoint point);
  virtual void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  virtual void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  virtual void OnChar(UINT ch, UINT repeat, UINT flags);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  void OnTimer(UINT_PTR id);
  void OnSize(UINT type, int cx, int cy);

  // The own-sector code set the painter colours codes by.
  static void ReloadOwnBlockCodes();
  static BOOL IsOwnBlockCode(LPCSTR text);
  static void SetOwnBlockCodes(const CStringArray& codes);

  // Process-wide id counter of Create.
  static UINT& ControlIdCounter();

 private:
  CScrollBar* m_pSheetBars[2] = {nullptr, nullptr};

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnPaint();
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnSettingChange(UINT flags, LPCSTR section);
  BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
  void OnCaptureChanged(CWnd* wnd);
  UINT OnGetDlgCode();
  void PostNcDestroy() override;
  void PreSubclassWindow() override {}

  void UnmarkFocusRow();
  void MarkRow(int row);
  void FreePages();
  void ResizePages(int count);
  void DeletePendingRows();
  void ApplyPagedScrollBars();
  void StepPagesDown();
  void StepPagesUp();
  int VisibleLastRow();
  void CutLastColumn(CRect& rect, int& kind, int group, int groupWidth, BOOL lastGroup);
  int ComputeDefaultStyleBits();
  void DrawInvertedLine(int x0, int y0, int x1, int y1);
  static DragWindowMaker& DragMaker();
  friend void CALLBACK GridDeferredTimerProc(HWND, UINT, UINT_PTR, DWORD);
  // Cells marked by RedrawCell since the last paint, as row << 16 | column; the paint turns them
  // into as few rectangles as it can and draws those alone.
  std::vector<DWORD> m_changedCells;
  bool m_bChangePending = false;  // a marked cell's rectangle is invalidated: a paint comes
  // Set by a table whose data cells are all laid by this control's own data painter (it overrides
  // none of it): a push's paint then passes over the plain cells it only grazes.
  bool m_bPlainDataCells = false;
  // What working out the changed cells' rectangles takes, kept between pushes: a push of hundreds of
  // cells allocates nothing for it.
  struct ChangeScratch {
    std::vector<DWORD> cells;
    std::vector<CRect> rects, runs, merged;
    std::vector<size_t> open;
    std::vector<BYTE> regionData;
    std::vector<DWORD> narrowed;  // the cells given their ink boxes alone, for the paint to check
    struct Narrowed {
      DWORD cell;
      size_t rect;  // its box among the rectangles
      int left, top, bottom;  // the cell's left edge and its row's
    };
    std::vector<Narrowed> narrowedAt;
    std::vector<int> inkLeft, inkRight;  // of each column's boxes
  } m_changeScratch;
  // `inks`: from a paint about to begin, which may take a changed plain cell's old and new ink
  // alone (see NarrowToInk); else every changed cell is taken whole.
  void InvalidateChangedCells(bool inks = false);
  // The rectangles of the sorted cells on screen, as GetCellRect gives them, one pixel wider all
  // round, or their ink boxes.
  void ChangedCellRects(const std::vector<DWORD>& cells, std::vector<CRect>& rects, bool inks);
  // Whether a changed cell's paint may take the box of its ink on screen and of the kept picture of
  // its new look, in place of the whole cell at `rect`; the box, in the client area, into `rect`.
  bool NarrowToInk(int row, int col, CRect& rect);
  // What a data cell may have drawn in a paint: the cell, its edges, a few pixels past its right.
  static CRect InkReach(const CRect& rect);
  // Set around a window paint: the cells it draws otherwise than as kept pictures forget their ink.
  bool m_bWindowPaint = false;
  // The data painter's note of a cell it drew as its kept picture's box, from the cell's top-left.
  void NoteInk(int row, int col, const CRect& rect, const CRect& picture);
  // After a paint: the cells given their ink boxes whose paint drew another look than foreseen are
  // drawn again whole.
  void RepaintUnforeseenInks();
  // What a window paint of a few changed cells draws: the update region's rectangles (in bands
  // sorted by y), set for the paint alone. Empty: the clip box is drawn.
  std::vector<CRect> m_paintRects;
  mutable size_t m_paintBandHint = 0;  // where MeetsPaint found its last band
  // Whether a rectangle of the client area meets the paint (any of the rectangles above).
  bool MeetsPaint(int left, int top, int right, int bottom) const;
  // Whether the paint's rectangles together cover a rectangle of the client area (none: not).
  bool PaintCovers(const CRect& rect) const;
  // The left and right edges of the paint's rectangles meeting the rows from `top` to `bottom`.
  void PaintSpans(int top, int bottom, std::vector<std::pair<int, int>>& spans) const;
  std::vector<CRect>::const_iterator FirstPaintBandBelow(int top) const;
  // Whether the text of a cell, drawn in its text box, may reach into the paint.
  bool TextMeetsPaint(const CRect& textRect, const CString& text) const;

  DECLARE_MESSAGE_MAP()

 public:
  // Fields in declared order.
  DWORD m_dwStyle;
  int m_nRows = 0;
  int m_nFixedRows = 0;
  int m_nCols = 0;
  int m_nFixedCols = 0;
  CDWordArray m_rowHeights;
  CDWordArray m_colWidths;
  int m_nHeaderHeight = 27;
  int m_nDefColWidth = 49;
  int m_nDefRowHeight = 20;
  int m_nVScrollMax = 0;
  int m_nHScrollMax = 0;
  CPtrArray m_rows;  // CQvGridRow*
  struct PendingRows {
    int first = 0, end = 0;
    CPtrArray rows;
  } m_pending;
  int m_nMouseMode = 0;
  CPoint m_downPoint{0, 0};
  CPoint m_lastPoint{0, 0};
  CQvCellId m_clickDown;
  CQvCellId m_selStart;
  CQvCellId m_focus;
  UINT_PTR m_nAutoScrollTimer = 0;
  int m_nAutoScrollInterval = 25;
  UINT_PTR m_nDeleteTimer = 0;
  int m_nResizeRange = 3;
  int m_nWheelStep = 1;
  CMap<DWORD, DWORD, CQvCellId, const CQvCellId&> m_selected;
  CMap<DWORD, DWORD, CQvCellId, const CQvCellId&> m_prevSelected;
  BYTE m_bSortAscending = 0;
  short m_nSortColumn = -1;
  short m_nContextColumn = -1;
  int m_nSortColumnFlags = 0;
  CWnd* m_pHostWnd = nullptr;
  short m_nGroups = 1;
  int m_bPaged = 0;
  // The list row a page layout in progress was asked to show (kNotLayingOut outside one).
  static constexpr int kNotLayingOut = INT_MIN;
  int m_nLayoutFocus = kNotLayingOut;
  // A size change came while the page was behind: the pages are laid out when it next paints in
  // front (a page maximised from behind is resized before it is activated).
  bool m_bLayoutOwed = false;
  // The pages are being laid out for a new size alone: the list and its order stand.
  bool m_bSizeLayout = false;
  int m_bLastPageFull = 0;
  CPtrArray m_pages;  // GridPage*
  int m_nRowsPerGroup = 0;
  int m_nPageCount = 0;
  int m_nCurPage = 0;
  int m_nPendingFocusRow = -1;
  CRect m_dataRect{0, 0, 0, 0};
  int m_nListLength = 0;
  struct SortCache {
    int columnId = -1;
    CPtrArray* list = nullptr;
    SortValue* values = nullptr;
    int count = 0;
    CQvGridCtrl* owner = nullptr;
    int skipped = 0;
    int lastDirection = -1;
  } m_sortCache;
  BYTE m_bAutoDelete = 1;
  UINT_PTR m_nPageTimer = 0;
  CMap<WORD, WORD, CString, LPCSTR> m_headerCaptions;

  static DWORD s_dwLargeFont;
  static BOOL s_bLargeFontRead;
};

// Keys of the selection maps: row in the low 16 bits, column in the high 16 bits.
inline DWORD GridCellKey(int row, int col) { return (DWORD)(row & 0xFFFF) | ((DWORD)(col & 0xFFFF) << 16); }

// Draws a text that may hold "<sub>" and "</sub>" markup.
void DrawTextWithSub(CDC* dc, LPCSTR text, CRect rect, UINT format);
// The text without the two tags.
CString StripSubTags(const CString& text);
// The length of the text once its "<sub>" and "</sub>" tags are taken out.
int TextLengthWithoutSubTags(LPCSTR text);
// Draws a number text of a catalogue column in the rise, fall or unchanged colour.
void DrawSignedValueText(CDC* dc, LPCSTR text, int columnId, CRect rect, UINT format);
