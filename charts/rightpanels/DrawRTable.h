#pragma once
// The text table every right-side panel derives from: cells in one or more side-by-side groups
// of rows, an optional header row and label column, fitted to the rectangle it is given, and
// values coloured by a one-character code in front of each text ('+' up, '-' down, a blank level,
// '~' '`' '^' the three broker colours). Subclasses define rows and columns once (SetupTable) and
// write cell texts as answers arrive.
#include <cstring>
#include <vector>

#include "chartbase/QvDrawObj.h"
#include "market/Records.h"
#include "pages/PaneDrawing.h"

class CDC;
class CFontItem;

// Flag bits of a row or column definition (the low byte is a percentage).
enum : WORD {
  ITEM_STRETCH = 0x100,      // takes the width the other columns leave
  ITEM_SHOWN = 0x200,        // its cells are drawn
  ITEM_PERCENT = 0x400,      // size = percentage of the table
  ITEM_EQUAL = 0x800,        // size = an equal share of the table
  ITEM_MARK_RIGHT = 0x1000,  // a marker glyph right of the value
  ITEM_MARK_LEFT = 0x2000,   // a marker glyph left of the value
  ITEM_KEEP_MINUS = 0x8000,  // only a leading '+' is taken off the value
};

// Style bits of the table (in the chart object's style word).
enum : int {
  TABLE_BANDS = 0x10,
  TABLE_GROUP_BAND = 0x20,
  TABLE_FILL = 0x40,
  TABLE_EDGE_LEFT = 0x100,
  TABLE_EDGE_RIGHT = 0x200,
  TABLE_EDGE_TOP = 0x400,
  TABLE_EDGE_BOTTOM = 0x800,
  TABLE_FIXED_ROWS = 0x1000,
  TABLE_SELECTABLE = 0x2000,
  TABLE_HEADER = 0x4000,
  TABLE_LABELS = 0x8000,
  TABLE_NO_INPUT = 0x800000,  // ignores the mouse and live answers (history pages)
};

// One column or one row.
struct TableItemDef {
  WORD wFlags = ITEM_PERCENT;
  BYTE byTag = 0;
  int nSize = 0;
  int nMinSize = 0;
  char szText[64] = {};
  int nLineStyle = 5;  // 5 no line; 6 inside-frame line
  int nLineWidth = 1;
  int nLineWidthY = 1;
  const COLORREF* pRowLineColour = nullptr;
  const COLORREF* pColumnLineColour = nullptr;
  const COLORREF* pLabelColour = nullptr;
  const COLORREF* pValueColour = nullptr;  // null: by the value's colour code
  WORD wAlign = 0;                        // 0 left, 1 centre, 2 right

  TableItemDef();
  TableItemDef(int size, LPCSTR text, WORD flags, WORD align, const COLORREF* label, const COLORREF* value,
               BYTE tag = 0);
  // A line of the frame's colours under the row (or right of the column).
  TableItemDef& Separated();
  int Percent() const { return (wFlags & 0xFF) <= 100 ? (wFlags & 0xFF) : 0; }
};

struct TableSetup {
  WORD wStyleBits = 0xFFFF;  // ORed into the style; 0xFFFF none
  int nColumns = 1;
  int nRowsPerGroup = 1;
  int nGroups = 1;
  CFontItem* pFont = nullptr;
  int nEdgeStyle = 6;
  int nEdgeWidthX = 1;
  int nEdgeWidthY = 1;
  const COLORREF* pHorizontalEdge = nullptr;
  const COLORREF* pVerticalEdge = nullptr;
  const std::vector<TableItemDef>* columns = nullptr;
  const std::vector<TableItemDef>* rows = nullptr;
  CQvViewObj* pHost = nullptr;
};

// Colour items of the display settings the panels paint with.
enum PanelColourItem : int {
  PANEL_BACKGROUND = 4, PANEL_FIXED_TEXT = 5, PANEL_TOP_TITLE = 8, PANEL_UP = 9, PANEL_DOWN = 10, PANEL_LEVEL = 11,
  PANEL_TOTAL = 12, PANEL_CURRENT = 13, PANEL_GRID = 17, PANEL_FRAME = 21, PANEL_CURSOR_LINE = 55,
};

// The value of a colour item of the display settings, read where it lives so a changed setting
// shows at the next paint; a constant black for an unknown item.
const COLORREF* PanelColour(int item);
CFontItem* PanelFont(int item);
// A table of the panel's font item and frame colours over these columns and rows.
TableSetup PanelTableSetup(int fontItem, const std::vector<TableItemDef>& columns,
                           const std::vector<TableItemDef>& rows, CQvViewObj* host);
// The text of an empty or invalid number (" －").
const CString& InvalidText();

class CDrawRTable : public CQvDrawObj, public CPaneDrawing {
  DECLARE_DYNCREATE(CDrawRTable)

 public:
  CDrawRTable();
  explicit CDrawRTable(const RECT* area);
  ~CDrawRTable() override;

  virtual int SetupTable(const TableSetup& setup);
  virtual void SetStocks(const CStockInfo* records, int count, CQvViewObj* host);
  // Index of the cell whose text holds the point, or -1.
  virtual int HitTestCell(int x, int y, CQvViewObj* host, CString* text, RECT* rect);
  virtual int HoldsCode(const CodeInfo* code);

  int MoveTo(const RECT* rect, CMoveNotifyTarget* notify) override;
  void Serialize(CArchive&) override {}
  int OnLButtonDown(UINT, int, int, CWnd*) override { return 0; }
  int OnMouseMove(UINT flags, int x, int y, CWnd* window) override;
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override;
  void Draw(CDC* dc, const RECT* clip) override;
  int OnKeyDown(UINT key, UINT repeat, UINT flags, CQvViewObj* host) override;
  int Activate(int kind, CQvViewObj* host) override;
  CStockInfo* GetStock() override { return m_stocks.empty() ? nullptr : &m_stocks[0]; }
  void DrawPane(CDC* dc, const RECT& area) override;

  // The area with the height its rows need.
  RECT GetClientRect() const;
  // The width of a text in the table's font (in the host window's DC).
  int MeasureTextWidth(LPCSTR text) const;
  void SetCellText(int column, int row, LPCSTR text);
  CString GetCellText(int column, int row) const;
  CString GetCellText(int index) const;
  BOOL GetCellRect(int column, int row, RECT* out) const;
  int CellToIndex(int column, int row) const;
  void IndexToCell(int index, int* column, int* row) const;
  int SelectCell(int index, CQvViewObj* host);
  void SetScrollPos(int column, int row);
  void GrowRows(int rows);
  void SetHostOnly(CQvViewObj* host) { m_pHost = host; }
  // Scrolls the first shown row by an arrow key (left/right a group at a time); 1 when used.
  int ScrollByKey(UINT key);
  // A wheel notch scrolls a row (up for a turn away); 0 outside the table.
  int ScrollByWheel(SHORT delta, int x, int y);
  void SetUsedRows(int rows) { m_nUsedRows = rows < 0 ? 0 : rows; }
  // One value column (its title sizes it) over these rows in `groups` groups, every row used, in the
  // fixed-text font and the panel's frame colours; no style bits of its own.
  void SetupValueColumn(const std::vector<TableItemDef>& rows, LPCSTR column, WORD columnFlags, WORD align,
                        int groups, CQvViewObj* host);

  int GetColumns() const { return m_nColumns; }
  int GetRowsPerGroup() const { return m_nRowsPerGroup; }
  int GetGroups() const { return m_nGroups; }
  int GetUsedRows() const { return m_nUsedRows; }
  int GetFirstRow() const { return m_nFirstRow; }
  int GetHotCell() const { return m_nHotCell; }
  int GetLabelWidth() const { return m_nLabelWidth; }
  int GetCellCount() const { return (int)m_cells.size(); }
  const std::vector<TableItemDef>& GetRowDefs() const { return m_rowDefs; }
  const std::vector<TableItemDef>& GetColumnDefs() const { return m_columnDefs; }
  void GetSelection(int* column, int* row) const { *column = m_nSelColumn, *row = m_nSelRow; }

 protected:
  // The text rectangle of a cell: narrowed to the text by its alignment; an empty text becomes
  // the invalid-value text in the cells.
  RECT PlaceCellText(const RECT& cell, int index, CDC* dc);
  const TableItemDef* FormatItem(int index) const;
  // Calls visit(index, column, row, cell, item) for each shown cell from the first one on screen,
  // in order, up to the last used row; a visit that returns false ends the walk.
  template <class Visit>
  void WalkShownCells(Visit&& visit) const {
    if (m_nColumns <= 0 || m_nUsedRows <= 0) return;
    const int first = m_nFirstRow * m_nColumns + m_nFirstColumn;
    for (int index = first < 0 ? 0 : first; index < (int)m_cells.size(); ++index) {
      const int row = index / m_nColumns, column = index % m_nColumns;
      if (row >= m_nUsedRows) return;
      RECT cell;
      if (!GetCellRect(column, row, &cell)) return;
      const TableItemDef* item = FormatItem(index);
      if (!item || !(item->wFlags & ITEM_SHOWN)) continue;
      if (!visit(index, column, row, cell, *item)) return;
    }
  }
  RECT InnerRect(const RECT& outer) const;
  RECT OuterRect(const RECT& inner) const;
  void DrawFrame(CDC* dc);
  void Redraw();
  void RedrawCell(int index);
  // A DC of the host's window (or the screen) with the table font selected, for measuring.
  class MeasureDC;
  // A complete, current answer for a table that holds a stock: its bytes, length and type.
  BOOL TakeAnswer(const CommNotice* notice, const BYTE** data, int* received, WORD* type);
  // The value of the row labelled `label` (the first such row; nothing when none is).
  void PutLabelled(LPCSTR label, const CString& text);
  // The stock's record of a 0x0201 answer or 0x0A01 push when its market part holds `body` bytes.
  const BYTE* FindOwnRecord(const BYTE* data, int received, int body);
  // The stock's trade block and the first `body` bytes of its market part from a quote answer, a
  // push or an intraday head of the stock; FALSE when the answer holds none.
  BOOL ReadLiveQuote(const BYTE* data, int received, WORD type, int body, void* trade, void* quote);

  std::vector<CString> m_cells;
  int m_nColumns = 0;
  int m_nRowsPerGroup = 0;
  int m_nUsedRows = 0;
  int m_nGroups = 1;
  int m_nHeaderHeight = 0;
  int m_nLabelWidth = 0;
  int m_nSelColumn = 0;
  int m_nSelRow = 0;
  int m_nFirstColumn = 0;
  int m_nFirstRow = 0;
  std::vector<TableItemDef> m_columnDefs;
  std::vector<TableItemDef> m_rowDefs;
  CFontItem* m_pFont = nullptr;
  int m_nEdgeStyle = 0;
  int m_nEdgeWidthX = 0;
  int m_nEdgeWidthY = 0;
  // Pixels kept free right of right-aligned values (a table whose values end at its frame).
  int m_nValueMargin = 0;
  const COLORREF* m_pHorizontalEdge;
  const COLORREF* m_pVerticalEdge;
  std::vector<CStockInfo> m_stocks;
  int m_nHotCell = -1;
};

// A packet as the batch frees it (delete[]).
template <class Packet>
BYTE* NewPacket(const Packet& packet) {
  BYTE* bytes = new BYTE[sizeof packet];
  memcpy(bytes, &packet, sizeof packet);
  return bytes;
}

// A 28-byte request of one code (quotes, ladder ticks, averages, statistics, queues): head, count 1,
// the code again. The requester is the asking object.
BYTE* NewCodeRequest(WORD type, int serial, const void* requester, const CodeInfo& code, SHORT* length);
// A 44-byte request of a past day's ticks (0x0604): head, count 3, the code, -1, the date (0: the
// day the store takes for the code).
BYTE* NewHistoryTickRequest(int serial, const void* requester, const CodeInfo& code, int date, SHORT* length);
// The ticks of `code` in a pushed tick list (0x0A06: entries of a code, a count and the ticks),
// walked within the bytes received: their count (0 when the code is not there) and where they are.
int FindPushedTicks(const BYTE* data, int received, const CodeInfo& code, const BYTE** ticks);

// Number texts of the panels, each with its colour code in front.
namespace paneltext {
// value / divisor with decimals, signed against base ('+', '-', ' '); zero gives the invalid text.
CString Long(int value, int base, int divisor, int decimals, BYTE flags = 0);
CString Double(double value, int base, int divisor, int decimals, BYTE flags = 0);
CString Unsigned(DWORD value, int divisor, int decimals);
// Hands: above 10^8 in 亿 (2 decimals), above 10^4 in 万 (decimals given), else as is.
CString Hands(double hands, int wanDecimals = 2);
}  // namespace paneltext
